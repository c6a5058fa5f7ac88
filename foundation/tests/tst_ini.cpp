/*
 * Checks that ini files are read correctly and that a write changes nothing else, down to the
 * bytes on disk. Each test gets a fresh temporary folder; it usually writes raw bytes there, opens
 * an IniFile on the path, then compares the value read or the whole file after a write. Functions
 * with a twin ending in _data run once per row of it, and Qt Test calls init before each row, so
 * no row sees another's file.
 */
#include "TestMain.h"
#include "TestPrompt.h"
#include "app/AppContext.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;

class TstIni : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    QString iniPath() const { return dir->filePath(QStringLiteral("Korvane.ini")); }
    // Truncate drops any earlier content, and without the Text flag the line ends reach the disk
    // exactly as given, on Windows too. The file closes when f goes out of scope, so the bytes are
    // written before an IniFile opens it.
    void writeFile(const QByteArray& bytes)
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray fileBytes() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // GB18030 extends GBK, so the characters used here get the same bytes as in a GBK file. The
    // encoding has to be asked for by name, since QStringConverter's enum has no entry for it.
    static QByteArray gbk(const QString& text)
    {
        QStringEncoder enc("GB18030");
        return enc.encode(text);
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void caseBlindNames_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("as written") << "Korvane"
                                    << "dbPassword";
        QTest::newRow("lower case") << "korvane"
                                    << "dbpassword";
        QTest::newRow("upper case") << "KORVANE"
                                    << "DBPASSWORD";
        QTest::newRow("mixed") << "kOrVaNe"
                               << "DbPaSsWoRd";
    }
    void caseBlindNames()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        writeFile("[Korvane]\r\ndbPassword=secret\r\n");
        IniFile ini(iniPath());
        QCOMPARE(ini.readString(section, key), QStringLiteral("secret"));
        QVERIFY(ini.hasKey(section, key));

        // Writing through another spelling replaces the same key, it does not add one.
        ini.writeString(section, key, QStringLiteral("other"));
        // Comparing the whole file shows that the spelling on disk wins: written as KORVANE and
        // DBPASSWORD, the line still reads dbPassword=other, under [Korvane] and with its CRLF.
        QCOMPARE(fileBytes(), QByteArray("[Korvane]\r\ndbPassword=other\r\n"));
    }

    void missingKeyDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fileExists");
        // The missing file needs its own flag, because empty content could also mean a file of
        // zero bytes. The other rows have a file that lacks the section, or has it with a
        // different key.
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("no section") << QByteArray("[Other]\nLinkMode=NT\n") << true;
        QTest::newRow("no key") << QByteArray("[Report]\nBanCiName=x\n") << true;
    }
    void missingKeyDefaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, fileExists);
        if (fileExists)
            writeFile(content);
        test::RecordingPrompt prompt;
        test::ScriptedDialogs dialogs;
        test::FakeClock clock;
        AppContext ctx(dir->path(), prompt, dialogs, clock);
        const QString section = QStringLiteral("Report");
        const QString key = QStringLiteral("isNotInputLoginCode");
        QCOMPARE(ReadIniString(ctx, section, key), QString());
        QCOMPARE(ReadIniValue(ctx, section, key), QStringLiteral("n"));
        // An empty value is a value: only a missing key reads as "n".
        ctx.ini().writeString(section, key, QString());
        QCOMPARE(ReadIniValue(ctx, section, key), QString());
    }

    void rawValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("value");
        // These rows pin down that a value is plain text. An ini reader such as QSettings would
        // take backslashes as escapes and commas as list separators, and would strip the quotes.
        QTest::newRow("backslashes") << QByteArray("v=C:\\POS\\Data") << "C:\\POS\\Data";
        QTest::newRow("commas") << QByteArray("v=a,b, c") << "a,b, c";
        QTest::newRow("equals in value") << QByteArray("v=x=y") << "x=y";
        QTest::newRow("semicolon in value") << QByteArray("v=a;b") << "a;b";
        QTest::newRow("quotes kept") << QByteArray("v=\"q\"") << "\"q\"";
        // Blanks are trimmed at both ends of key and value, while the one inside "a,b, c" above
        // stays.
        QTest::newRow("blanks around") << QByteArray("  v  =  10.0.0.5  ") << "10.0.0.5";
        QTest::newRow("utf-8 text") << QByteArray("v=早班") << QString::fromUtf8("早班");
    }
    void rawValues()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, value);
        writeFile("[S]\n" + line + "\n");
        IniFile ini(iniPath());
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("v")), value);

        // What is written comes back unchanged, too.
        ini.writeString(QStringLiteral("S"), QStringLiteral("w"), value);
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("w")), value);
    }

    void writeKeepsOtherLines_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        // A file with the things a rewrite could lose: comments, blanks around an equals sign, an
        // empty line, GBK bytes and a line that is no entry at all. The expected results reuse the
        // same bytes, so converting the file to UTF-8 on the way would fail the test.
        const QByteArray file = "; venue settings\r\n"
                                "[Korvane]\r\n"
                                "; the server room PC\r\n"
                                "dbserver = 10.0.0.5\r\n"
                                "dbname=Spa\r\n"
                                "LinkMode=NT\r\n"
                                "\r\n"
                                "[Report]\r\n"
                                "BanCiName=" +
                                gbk(QStringLiteral("早班")) +
                                "\r\n"
                                "just a note\r\n"
                                "; last words\r\n";
        QByteArray replaced = file;
        replaced.replace("dbname=Spa", "dbname=New");
        QTest::newRow("existing key") << file << "Korvane"
                                      << "DBNAME" << replaced;
        // A new key goes after LinkMode=NT and before the empty line, so the gap between the
        // sections stays where it was.
        QByteArray added = file;
        added.replace("LinkMode=NT\r\n", "LinkMode=NT\r\ndbuserid=New\r\n");
        QTest::newRow("new key after the section's last entry") << file << "korvane"
                                                                << "dbuserid" << added;
        // A new section is set off by an empty line and uses the CRLF of the file. In the empty
        // file below it gets neither: no leading gap, and a plain LF.
        QTest::newRow("new section at the end")
            << file << "ZongDian"
            << "dbname" << file + "\r\n[ZongDian]\r\ndbname=New\r\n";
        // The last line x=1 has no line end, so one must be added first; otherwise the result
        // would be x=1y=New.
        QTest::newRow("no trailing line end") << QByteArray("[A]\nx=1") << "A"
                                              << "y" << QByteArray("[A]\nx=1\ny=New\n");
        QTest::newRow("key after an unparsable line") << QByteArray("[A]\nbroken\nx=1\n") << "A"
                                                      << "x" << QByteArray("[A]\nbroken\nx=New\n");
        // The three mark bytes must stay in front and must not count as part of the header, or
        // section A would not be found and a second one would be appended.
        QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF[A]\nx=1\n") << "A"
                                              << "x" << QByteArray("\xEF\xBB\xBF[A]\nx=New\n");
        QTest::newRow("empty file") << QByteArray() << "A"
                                    << "x" << QByteArray("[A]\nx=New\n");
    }
    void writeKeepsOtherLines()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        writeFile(before);
        IniFile ini(iniPath());
        ini.writeString(section, key, QStringLiteral("New"));
        QCOMPARE(fileBytes(), after);
        QCOMPARE(ini.readString(section, key), QStringLiteral("New"));
    }

    void writeCreatesTheFile()
    {
        IniFile ini(iniPath());
        QVERIFY(!ini.exists());
        ini.writeStrings(QStringLiteral("Korvane"),
                         {{QStringLiteral("dbserver"), QStringLiteral("h")},
                          {QStringLiteral("dbname"), QStringLiteral("d")}});
        // Both keys come under one header, in the order given. With no file to take the line ends
        // from, they are LF.
        QCOMPARE(fileBytes(), QByteArray("[Korvane]\ndbserver=h\ndbname=d\n"));
    }

    void writeFailureRaises()
    {
        // The parent folder does not exist, so the write cannot create the file. The constructor
        // stands outside the macro: opening such a path must not throw, writing must.
        IniFile ini(dir->filePath(QStringLiteral("no-such-folder/Korvane.ini")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ini.writeString(QStringLiteral("A"), QStringLiteral("x"), "1"));
    }

    // Files edited by hand over the years; none of them may stop a program from starting.
    void malformedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Korvane]\r\ndbname=Spa\r\n") << "Korvane"
            << "dbname"
            << "Spa";
        QTest::newRow("duplicate sections merge")
            << QByteArray("[Korvane]\ndbname=Spa\n[Report]\nx=1\n[KORVANE]\ndbserver=h\n")
            << "Korvane"
            << "dbserver"
            << "h";
        QTest::newRow("duplicate key: the first counts")
            << QByteArray("[Korvane]\ndbname=first\ndbname=second\n") << "Korvane"
            << "dbname"
            << "first";
        // 营业 in GBK happens to be valid UTF-8 as well; 早班 in GBK is not.
        QTest::newRow("GBK bytes that pass as UTF-8")
            << "[Report]\r\nBanCiName=" + gbk(QStringLiteral("营业")) + "\r\n"
            << "Report"
            << "BanCiName" << QStringLiteral("营业");
        // 早班 encodes as D4 E7 B0 E0: D4 opens a two-byte UTF-8 sequence, but E7 cannot continue
        // it. 营业 above is D3 AA D2 B5, two well-formed sequences, so checking for valid UTF-8 is
        // not enough to tell the encodings apart.
        QTest::newRow("GBK bytes")
            << "[Report]\r\nBanCiName=" + gbk(QStringLiteral("早班")) + "\r\n"
            << "Report"
            << "BanCiName" << QStringLiteral("早班");
        QTest::newRow("1 MB line") << "[A]\nlong=" + QByteArray(1 << 20, 'x') + "\nafter=ok\n"
                                   << "A"
                                   << "after"
                                   << "ok";
        QTest::newRow("no trailing newline") << QByteArray("[Korvane]\ndbname=Spa") << "Korvane"
                                             << "dbname"
                                             << "Spa";
        QTest::newRow("key without equals")
            << QByteArray("[Korvane]\nLinkMode\ndbname=Spa\n") << "Korvane"
            << "LinkMode"
            << "";
        // The header without its bracket opens no section. If it did, the first dbname would count
        // and the answer would be Spa instead of ok.
        QTest::newRow("section without bracket")
            << QByteArray("[Korvane\ndbname=Spa\n[Korvane]\ndbname=ok\n") << "Korvane"
            << "dbname"
            << "ok";
        QTest::newRow("binary garbage") << QByteArray("\xff\xfe[\n=\n]]\n") << "Korvane"
                                        << "dbname"
                                        << "";
    }
    void malformedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        writeFile(content);
        IniFile ini(iniPath());
        QCOMPARE(ini.readString(section, key), value);
        // Writing into such a file keeps it readable.
        ini.writeString(QStringLiteral("Korvane"), QStringLiteral("dbuserid"),
                        QStringLiteral("sa"));
        QCOMPARE(ini.readString(QStringLiteral("korvane"), QStringLiteral("DBUSERID")),
                 QStringLiteral("sa"));
        // The first value is read again after the rewrite, so text that changed encoding or lost
        // its section on the way shows up here.
        QCOMPARE(ini.readString(section, key), value);
    }
};

KORVANE_TEST_CLASS(TstIni)
#include "tst_ini.moc"
