// The tester's texts: what it downloads must be what the controller expects to the
// character, and what it reads back is decoded only when it is well formed.
#include "gate/tester/TesterTexts.h"
#include "testsupport/TestMain.h"

#include <QRandomGenerator>
#include <QTest>

using namespace korvane::doortester;

namespace {
// Record of card 6213120 at reader 2, 2026-12-16 03:04:05, with the given event code.
QString record(const QString& code, const QString& card = QStringLiteral("005ECE00"))
{
    // Two digits of code, twelve of time, eight of card and four of reader make 26. The time runs
    // from the seconds up to the year, so 05 04 03 16 12 26 reads 03:04:05 on 2026-12-16. The card
    // is hexadecimal: 005ECE00 is 6213120.
    return code + QStringLiteral("050403161226") + card + QStringLiteral("0002");
}
} // namespace

// Qt Test calls the slot ending in _data first, then runs the slot without the suffix once per
// row. Q_OBJECT in a .cpp file is the reason for the .moc include at the end.
class TstTesterTexts : public QObject {
    Q_OBJECT
private slots:
    void recordLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line"); // empty: no record
        QTest::newRow("code 01") << record(QStringLiteral("01"))
                                 << "0007>   合法读卡  2026-12-16 03:04:05  0006213120    0002";
        // A code without a text of its own is still a valid record: the line shows its number in
        // place of a kind.
        QTest::newRow("code 8 unknown")
            << record(QStringLiteral("08"))
            << "0007>   未知类型 -> 8  2026-12-16 03:04:05  0006213120    0002";
        // Code 0D is told apart by its card: with card zero it is the alarm, with card 6213120 in
        // the next row it is the end of one.
        QTest::newRow("alarm") << record(QStringLiteral("0D"), QStringLiteral("00000000"))
                               << "0007>   报警  2026-12-16 03:04:05  0000000000    0002";
        QTest::newRow("alarm ends") << record(QStringLiteral("0D"))
                                    << "0007>   解除报警  2026-12-16 03:04:05  0006213120    0002";
        // The largest card needs all 32 bits unsigned and fills the ten-digit column: FFFFFFFF is
        // 4294967295.
        QTest::newRow("full 32-bit card")
            << record(QStringLiteral("17"), QStringLiteral("FFFFFFFF"))
            << "0007>   破门\\超时  2026-12-16 03:04:05  4294967295    0002";
        // One character less than the 26 of a record, and in the next row one more: the length
        // must match exactly.
        QTest::newRow("short") << record(QStringLiteral("01")).left(25) << QString();
        QTest::newRow("long") << record(QStringLiteral("01")) + u'0' << QString();
        // The length is right and 1A would pass as hexadecimal, but it stands in the day's place
        // and the time is made of decimal digits.
        QTest::newRow("letter in the date")
            << QStringLiteral("010504031A1226005ECE000002") << QString();
        QTest::newRow("no hex card")
            << record(QStringLiteral("01"), QStringLiteral("005ECG00")) << QString();
        // The sign keeps the length at 26, so the decoder has to refuse the character itself; a
        // general number parser could read it as minus one.
        QTest::newRow("sign in the code") << record(QStringLiteral("-1")) << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void recordLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        const std::optional<Record> r = decodeRecord(text);
        // Decoding must succeed exactly when the row expects a line, so a refused good record
        // fails here as well as an accepted bad one.
        QCOMPARE(bool(r), !line.isEmpty());
        if (r)
            QCOMPARE(recordLine(7, *r), line);
    }

    void eventKinds()
    {
        // The argument is the number, not the record's digits: 20 here would stand as 14 in a
        // record. Minus one has a text too, though no record can carry it, since a sign is
        // refused.
        QCOMPARE(GetRecordCodeStr(-1), QStringLiteral("远程开门"));
        QCOMPARE(GetRecordCodeStr(20), QStringLiteral("消防报警"));
        QCOMPARE(GetRecordCodeStr(24), QStringLiteral("未知类型 -> 24"));
        // The card value is wider than 32 bits on purpose of both checks below. For code 22 its
        // two lowest bytes are shown in binary: 02 gives 00000010 and 81 gives 10000001.
        korvane::gate::CardEvent e{22, 3, 1, 0x1FFFF0281ull, QTime(8, 9, 10), QDate(2026, 12, 16)};
        QCOMPARE(monitorLine(e),
                 QStringLiteral("22 门磁报警 0003  2026-12-16 08:09:10  00000010  10000001"));
        // With code 1 the same value is a card number cut to its low 32 bits: FFFF0281 is
        // 4294902401. The event's third value, 1, now appears as 0001.
        e.code = 1;
        QCOMPARE(monitorLine(e),
                 QStringLiteral("01 合法读卡 0003  2026-12-16 08:09:10  4294902401    0001"));
    }

    void downloadTexts_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        const QDate jan5(2025, 1, 5);
        // The three layouts differ in width. A has six card digits and the full date, B eight card
        // digits and only year and month, C eight door digits, eight card digits, the full date
        // and a password part.
        const CardTexts t = cardTexts(6213120, jan5, true, true, false, 0);
        QTest::newRow("card A") << t.a << "FF5ECE0025010511";
        QTest::newRow("card B") << t.b << "FF005ECE00250111";
        // After the two flags 11 comes 0 for no password, and the six password places are filled
        // with F.
        QTest::newRow("card C, no password") << t.c << "FFFFFFFF005ECE00250105110FFFFFF";
        // 4294967294 is FFFFFFFE, which does not fit six digits, so text A grows from 16 to 18
        // characters instead of losing the top of the number. The first flag is false here, which
        // turns 11 into 01.
        const CardTexts p = cardTexts(4294967294u, jan5, false, true, true, 42);
        QTest::newRow("card A, eight digits") << p.a << "FFFFFFFFFE25010501";
        // The password switch is 1 and 42 is padded with zeros to six digits, 000042.
        QTest::newRow("card C, password") << p.c << "FFFFFFFFFFFFFFFE250105011000042";
        // These three rows fix which layout each type is sent; a mix-up would give the controller
        // a text of the wrong width.
        QTest::newRow("card type M takes C") << cardText(p, EquptType::Dv2046M) << p.c;
        QTest::newRow("card type L takes B") << cardText(p, EquptType::Dv2046L) << p.b;
        QTest::newRow("card series takes A") << cardText(p, EquptType::Dv2046) << p.a;
        // A holiday that returns every year has 00 for its year: 00, 05, 01 and then the last
        // argument, 3. The next row keeps its year, 26.
        QTest::newRow("holiday every year") << holidayCode(QDate(2026, 5, 1), true, 3) << "0005013";
        QTest::newRow("holiday morning") << holidayCode(QDate(2026, 10, 1), false, 1) << "2610011";
        // The lock number comes first and the seconds third, both as two decimal digits. Taking
        // the first text here and the last one below pins the list's ends at locks 1 and 5.
        QTest::newRow("door-hold 9 s, lock 1") << lockPortTexts(9).first() << "01020904";
        QTest::newRow("door-hold 99 s, lock 5") << lockPortTexts(99).last() << "05029904";
        // Only this type's text holds the password, 135790, between the 80 and the closing 01; the
        // two rows below pass an empty one.
        QTest::newRow("single card M")
            << singleCardText(EquptType::Dv2046M, 6213120, QStringLiteral("135790"))
            << "FFFFFFFF005ECE00F910088013579001";
        QTest::newRow("single card L")
            << singleCardText(EquptType::Dv2046L, 6213120, {}) << "FF005ECE00F91080";
        QTest::newRow("single card series")
            << singleCardText(EquptType::Dv2046, 6213120, {}) << "FF5ECE00F9100880";
        QTest::newRow("door password") << passwordCode(1234) << "FF001234";
    }

    void downloadTexts()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void timeSlices()
    {
        // The week's first index is the day, counted from Monday, and the second is the slice, so
        // slice 2 is index 1.
        WeekSlices week = defaultWeekSlices();
        week[0][1] = {QStringLiteral("1200"), QStringLiteral("1330")}; // Monday, slice 2
        const QStringList texts = timeSliceTexts(week);
        // Eight groups of eight texts: text g * 8 opens group g with its number, counted from 01,
        // and the seven after it are the days.
        QCOMPARE(texts.size(), 64);
        for (const QString& t : texts)
            QCOMPARE(t.size(), 32);
        QCOMPARE(texts[0], QStringLiteral("01") + QString(30, u'0'));
        QCOMPARE(texts[7 * 8], QStringLiteral("08") + QString(30, u'0'));
        // The texts start the week on Sunday while the slices start it on Monday, so Monday's
        // index 0 lands in text 2. A slice is eight digits, start then end, and unused ones are
        // zeros.
        QCOMPARE(texts[1], QStringLiteral("00002359") + QString(24, u'0'));         // Sunday
        QCOMPARE(texts[2], QStringLiteral("0000235912001330") + QString(16, u'0')); // Monday
        // The slices given fill the first group alone. Counting t from 1 skips the text with the
        // group's number, which is not all zeros.
        for (int g = 1; g < 8; ++g)
            for (int t = 1; t < 8; ++t)
                QCOMPARE(texts[g * 8 + t], QString(32, u'0'));
    }

    void cardRecords_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines"); // empty: no record
        // The year's place holds F9, which is 79 with the top bit set; it reads back as 2079 with
        // holidays 1, whereas 25 in the rows below gives 2025 with holidays 0. The password in the
        // text must come out as asterisks.
        QTest::newRow("M test card")
            << int(EquptType::Dv2046M) << "FFFFFFFF005ECE00F910088013579001"
            << QStringList{"查询卡成功：6213120",
                           "门权限：FFFFFFFF 有效期：2079年10月08日 时间组：一 节假日有效：1",
                           "卡片：6213120 的密码 -> ******->启用附加密码！"};
        // This layout has no day, so the line ends the date at the month.
        QTest::newRow("L test card")
            << int(EquptType::Dv2046L) << "FF005ECE00F91080"
            << QStringList{"查询卡成功：6213120",
                           "门权限：FF 有效期：2079年10月 时间组：一 节假日有效：1"};
        QTest::newRow("series, no holidays, group 3")
            << int(EquptType::Dv2046) << "035ECE0025010520"
            << QStringList{"查询卡成功：6213120",
                           "门权限：03 有效期：2025年01月05日 时间组：三 节假日有效：0"};
        // The last two digits pick the time group: 80 is group one and 20 group three. With 03 the
        // record still decodes and only the group is reported as wrong.
        QTest::newRow("series, odd group")
            << int(EquptType::Dv2046) << "FF5ECE0025010503"
            << QStringList{"查询卡成功：6213120",
                           "门权限：FF 有效期：2025年01月05日 时间组：错误 节假日有效：0"};
        // A frozen card gives a single line without doors, date or password. The text differs from
        // the test card in its first eight digits, now zero, and its last two.
        QTest::newRow("M frozen") << int(EquptType::Dv2046M) << "00000000005ECE00F910088013579000"
                                  << QStringList{"查询卡成功：6213120 此卡已被冻结"};
        QTest::newRow("M short") << int(EquptType::Dv2046M) << "FFFFFFFF005ECE00F9100880135790"
                                 << QStringList();
        QTest::newRow("L long") << int(EquptType::Dv2046L) << "FF005ECE00F9108000" << QStringList();
        QTest::newRow("series short")
            << int(EquptType::Dv2046) << "FF5ECEF9100880" << QStringList();
        // The length is the right 16, so it is the space that must be refused.
        QTest::newRow("not hex") << int(EquptType::Dv2046) << "FF5ECE00F91008 0" << QStringList();
    }

    void cardRecords()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        const std::optional<CardRecord> r = decodeCardRecord(text, EquptType(type));
        QCOMPARE(bool(r), !lines.isEmpty());
        if (r)
            QCOMPARE(cardRecordLines(*r, EquptType(type)), lines);
        // An empty place reads as all F at the type's full length; 16 of them are too few for the
        // 32 of this type.
        QVERIFY(isEmptyCardRecord(QString(32, u'F'), EquptType::Dv2046M));
        QVERIFY(!isEmptyCardRecord(QString(16, u'F'), EquptType::Dv2046M));
    }

    void fileInfoAndDoorState()
    {
        // The parts add up to 44 characters: 2, 6, 12 and four times 6. The counts are
        // hexadecimal, so 0007D0 is 2000 and 00005A is 90, while the twelve digits of the date are
        // kept as text.
        const QString info = QStringLiteral("07") + QStringLiteral("0007D0") +
                             QStringLiteral("261216143000") + QStringLiteral("000064") +
                             QStringLiteral("00000A") + QStringLiteral("00005A") +
                             QStringLiteral("000064");
        const std::optional<FileInfo> f = decodeFileInfo(info);
        QVERIFY(f);
        QCOMPARE(f->maxRecords, 2000);
        QCOMPARE(f->changed, QStringLiteral("261216143000"));
        QCOMPARE(f->total, 100);
        QCOMPARE(f->fresh, 10);
        QCOMPARE(f->breakPoint, 90);
        QCOMPARE(f->last, 100);
        QVERIFY(!decodeFileInfo(info.left(43)));
        // Position 22 lies in the total, which starts at 20.
        QVERIFY(!decodeFileInfo(QString(info).replace(22, 1, u'Z')));
        QVERIFY(!decodeFileInfo(QString(info).replace(10, 1, u'A'))); // the date is decimal

        // The last four digits count: 01 is the door byte and 81 the alarm byte, each shown as
        // eight bits.
        QCOMPARE(doorStateLine(QStringLiteral("00000181")),
                 QStringLiteral("门状态：00000001；报警状态：10000001"));
        // Four digits are enough, and small letters are accepted.
        QCOMPARE(doorStateLine(QStringLiteral("ff00")),
                 QStringLiteral("门状态：11111111；报警状态：00000000"));
        QVERIFY(!doorStateLine(QStringLiteral("open")));
        QVERIFY(!doorStateLine(QStringLiteral("123456789")));
        QVERIFY(!doorStateLine(QString()));
    }

    // Texts from a faulty or hostile controller: random, cut and mutated ones never crash
    // a decoder (this test runs under the sanitizers) and decode only at their length.
    void decodersTakeAnyText()
    {
        // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
        QRandomGenerator rng(6813);
        // Besides hexadecimal digits in both cases there are signs, a space, a line break and
        // characters outside ASCII, which a decoder could trip over.
        const QString alphabet = QStringLiteral("0123456789ABCDEFabcdefXYZ -+\n\u00e9\u4e2d");
        const QStringList seeds{
            record(QStringLiteral("01")), QStringLiteral("FFFFFFFF005ECE00F910088013579001"),
            QStringLiteral("FF5ECE00F9100880"), QStringLiteral("070007D0261216143000000064")};
        for (int i = 0; i < 20000; ++i) {
            QString t;
            // Odd passes damage a well-formed text and even ones build a text from nothing.
            if (i % 2) {
                t = seeds[i % seeds.size()];
                const int edits = rng.bounded(1, 4);
                for (int e = 0; e < edits && !t.isEmpty(); ++e)
                    t[rng.bounded(int(t.size()))] = alphabet[rng.bounded(int(alphabet.size()))];
                // The bound is exclusive, so the cut runs from 0 to one past the length, and the
                // two largest values leave the text whole.
                t = t.left(rng.bounded(int(t.size()) + 2));
            } else {
                const int n = rng.bounded(60);
                for (int k = 0; k < n; ++k)
                    t += alphabet[rng.bounded(int(alphabet.size()))];
            }
            // Damage can leave a text valid, so success is allowed; what is checked is that it
            // came at the right length and can be printed.
            if (const auto r = decodeRecord(t)) {
                QCOMPARE(t.size(), 26);
                QVERIFY(recordLine(1, *r).startsWith(QStringLiteral("0001>   ")));
            }
            for (EquptType type : {EquptType::Dv2046, EquptType::Dv2046L, EquptType::Dv2046M}) {
                if (const auto r = decodeCardRecord(t, type)) {
                    QVERIFY(t.size() == 32 || type != EquptType::Dv2046M);
                    QVERIFY(!cardRecordLines(*r, type).isEmpty());
                }
            }
            if (const auto f = decodeFileInfo(t))
                QVERIFY(t.size() >= 44 && f->changed.size() == 12);
            (void)doorStateLine(t);
        }
    }
};

KORVANE_TEST_CLASS(TstTesterTexts)
#include "tst_testertexts.moc"
