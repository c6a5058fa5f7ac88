/*
 * Checks how names are turned into pinyin codes, from text and from raw GBK bytes, and checks the
 * lookup table behind it. The table of cases pairs a name, option flags and a maximum length with
 * the expected code. The coverage test walks the two-byte codes directly, so a damaged table shows
 * up even where no sample name touches it.
 */
#include "TestMain.h"
#include "services/Pinyin.h"
#include "services/PinyinTable.h"

#include <QTest>

using namespace korvane;

class TstPinyin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");
        // Flags are bits that can be added: 1 gives whole syllables instead of initials, 2 puts
        // "?" for characters without a reading, 4 keeps single bytes such as the hyphen.
        QTest::newRow("initials") << "足浴按摩" << 0 << 255 << "ZYAM";
        QTest::newRow("whole syllables") << "足浴按摩" << 1 << 255 << "ZUYUANMO";
        QTest::newRow("letters and digits kept") << "VIP包间2" << 0 << 255 << "VIPBJ2";
        QTest::newRow("letters kept, whole") << "VIP包间2" << 1 << 255 << "VIPBAOJIAN2";
        QTest::newRow("hyphen dropped") << "茶-1" << 0 << 255 << "C1";
        QTest::newRow("keep every single byte") << "茶-1" << 4 << 255 << "C-1";
        QTest::newRow("brackets without reading") << "【特价】鱼" << 0 << 255 << "TJY";
        QTest::newRow("brackets marked") << "【特价】鱼" << 2 << 255 << "?TJ?Y";
        QTest::newRow("full-width small letter keeps case") << "ａ号" << 0 << 255 << "aH";
        QTest::newRow("full-width digit") << "１２房" << 0 << 255 << "12F";
        QTest::newRow("circled number") << "①号" << 0 << 255 << "1H";
        QTest::newRow("bracketed twenty") << "⒇" << 0 << 255 << "20";
        QTest::newRow("greek letter upper-cased") << "β型" << 0 << 255 << "BX";
        QTest::newRow("cut initials") << "足浴按摩" << 0 << 2 << "ZY";
        // The limit counts characters of the result, so ZUYUANMO is cut to ZU.
        QTest::newRow("cut inside a syllable") << "足浴按摩" << 1 << 2 << "ZU";
        // -1 has all bits set, yet any options are ignored and the result is empty.
        QTest::newRow("negative flags") << "足浴按摩" << -1 << 255 << "";
        // 3 is 1 plus 2, but these brackets vanish without the "?" that the square ones get.
        QTest::newRow("full-width brackets dropped") << "精油（大）" << 3 << 255 << "JINGYOUDA";
        QTest::newRow("lower case letters upper-cased") << "abc" << 0 << 255 << "ABC";
        QTest::newRow("u with diaeresis as v") << "绿茶" << 1 << 255 << "LVCHA";
        QTest::newRow("one reading a character") << "中长行" << 1 << 255 << "ZHONGZHANGHANG";
        QTest::newRow("character outside GBK") << "😀茶" << 4 << 255 << "?C";
        QTest::newRow("empty") << "" << 0 << 255 << "";
    }
    void codes()
    {
        QFETCH(QString, name);
        QFETCH(int, flags);
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        QCOMPARE(GetPinyinCode(name, flags, maxLength), expected);
    }

    // The table covers the everyday characters and leaves the symbol rows empty.
    void tableCoverage()
    {
        int level1 = 0, symbols = 0;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                // Rows start at lead byte 0x81 and columns at trail byte 0x40. Code 0xB0A1 is thus
                // row 47, column 97.
                const int entry =
                    pinyin::kReadingIndex[(lead - 0x81) * pinyin::kTrailCount + (trail - 0x40)];
                // 0 means no reading; other values index kSyllables, which is why the loop below
                // starts at 1.
                QVERIFY(entry >= 0 && entry <= pinyin::kSyllableCount);
                if (entry && lead >= 0xA1 && lead <= 0xA9)
                    ++symbols;
                if (entry && lead >= 0xB0 && lead <= 0xD7 && trail >= 0xA1)
                    ++level1;
            }
        }
        QCOMPARE(symbols, 0);
        // 3755 codes of the first level (0xD7FA-0xD7FE are empty)
        QVERIFY2(level1 >= 3740, qPrintable(QString::number(level1)));
        for (int i = 1; i <= pinyin::kSyllableCount; ++i) {
            const QByteArray s(pinyin::kSyllables[i]);
            // Six letters are needed for syllables such as zhuang.
            QVERIFY(s.size() >= 1 && s.size() <= 6);
            for (char c : s)
                QVERIFY(c >= 'a' && c <= 'z');
        }
    }

    void gbkBytesWalkedAsGiven()
    {
        // 0xFF has no reading; a lone lead byte at the end is a single-byte character.
        QCOMPARE(GetPinyinCodeGbk(QByteArray("\xD7\xE3\xFF\xA1", 4), 2, 255), QStringLiteral("Z?"));
        // Without flag 4 the leftover lead byte is dropped.
        QCOMPARE(GetPinyinCodeGbk(QByteArray("A\xD7", 2), 0, 255), QStringLiteral("A"));
    }
};

KORVANE_TEST_CLASS(TstPinyin)
#include "tst_pinyin.moc"
