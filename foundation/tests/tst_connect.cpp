/*
 * Checks how connection settings travel from Korvane.ini into the program: parsing, password
 * protection, the settings window, and the start that opens the databases. Tests that need only
 * the ini build a Program around a temporary folder, while tests that need real databases build a
 * TestApp and often alter its data through a separate Db first. The subject is then run through
 * readSettings, the window's buttons, connect() or startProgram(). Results are read from the ini
 * bytes, the open datasets, and the recording prompt and dialogs, which stand in for what a user
 * would see. Databases must be altered before the start that is meant to notice the change.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "app/ProgramStart.h"
#include "db/SchemaRunner.h"
#include "app/StoredSecret.h"
#include "ui/DBconfig.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;
using korvane::test::TestApp;

// The connect step, the connection settings window and the start every program shares.
class TstConnect : public QObject {
    Q_OBJECT

    // A program folder without databases, for what only touches Korvane.ini.
    struct Program {
        // Declaration order matters: ctx is built from the folder path and holds on to the three
        // test doubles, so it must be constructed after them and destroyed before them.
        QTemporaryDir dir;
        test::RecordingPrompt prompt;
        test::ScriptedDialogs dialogs;
        test::FakeClock clock;
        AppContext ctx{dir.path(), prompt, dialogs, clock};

        QString iniPath() const { return dir.filePath(QStringLiteral("Korvane.ini")); }
        // Replaces the whole file. The QFile closes on return, so the bytes are on disk before
        // anything reads them. A failed QVERIFY leaves only this helper and marks the test as
        // failed; the calling test goes on.
        void writeIni(const QByteArray& bytes)
        {
            QFile f(iniPath());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        // A file that cannot be opened gives an empty array, the same as an empty file, so compare
        // against known content rather than testing for emptiness.
        QByteArray iniBytes() const
        {
            QFile f(iniPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
    };

    // Takes the same inputs the program has, including the key file, so a protected password comes
    // back in plain text.
    static ConnectionSettings settingsOf(AppContext& ctx, const QString& section)
    {
        return TPubDM::readSettings(ctx.ini(), section, ctx.programDir(), ctx.secretKeyFile());
    }

    // Finds the first line for the key in any case and returns it as spelled in the file, so
    // callers can check the spelling too. The '=' keeps a longer key with the same beginning from
    // matching. Sections are ignored: when both hold the key, the earlier one wins.
    static QByteArray iniLine(const QByteArray& file, const QByteArray& key)
    {
        for (const QByteArray& line : file.split('\n')) {
            if (line.toLower().startsWith(key.toLower() + '='))
                return line.trimmed();
        }
        return {};
    }

private Q_SLOTS:
    // Qt Test calls this before readSettings and runs that test once for each row. The values of a
    // row must follow the order and types of the columns, and the QFETCH names must equal the
    // column names.
    void readSettings_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database"); // "{dir}" stands for the program folder
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("integrated");
        // The common part of the PostgreSQL rows. It always carries a user and password, so a row
        // that expects them empty shows that they were dropped, not that they were missing.
        const QByteArray pg = "dbdriver=postgres\ndbname=Spa\ndbUserID=kv\ndbPassword=pw\n";
        // With LinkMode=NT the login comes from the operating system, so kv and pw from the
        // section must not reach the settings.
        QTest::newRow("NT: operating-system login") << pg + "dbserver=db1\nLinkMode=NT\n"
                                                    << "postgres"
                                                    << "db1" << 0 << "Spa"
                                                    << ""
                                                    << "" << true;
        // Keys match in any case but this value does not: a lower-case nt leaves the login with
        // user and password.
        QTest::newRow("nt is not NT") << pg + "dbserver=db1\nLinkMode=nt\n"
                                      << "postgres"
                                      << "db1" << 0 << "Spa"
                                      << "kv"
                                      << "pw" << false;
        QTest::newRow("no LinkMode") << pg + "dbserver=db1\n"
                                     << "postgres"
                                     << "db1" << 0 << "Spa"
                                     << "kv"
                                     << "pw" << false;
        QTest::newRow("host:port") << pg + "dbserver=10.0.0.5:5433\n"
                                   << "postgres"
                                   << "10.0.0.5" << 5433 << "Spa"
                                   << "kv"
                                   << "pw" << false;
        QTest::newRow("host,port") << pg + "dbserver=10.0.0.5,5433\n"
                                   << "postgres"
                                   << "10.0.0.5" << 5433 << "Spa"
                                   << "kv"
                                   << "pw" << false;
        // A server that is a folder path must come through whole, with no part of it taken for a
        // port.
        QTest::newRow("socket folder") << pg + "dbserver=/var/run/postgresql\n"
                                       << "postgres"
                                       << "/var/run/postgresql" << 0 << "Spa"
                                       << "kv"
                                       << "pw" << false;
        // The driver's value is also accepted in mixed case: Postgres in the file comes back from
        // driverText as postgres.
        QTest::newRow("keys in any case")
            << QByteArray("DBDRIVER=Postgres\nDBSERVER=db1\nDBNAME=Spa\nDBUSERID=kv\n"
                          "DBPASSWORD=pw\n")
            << "postgres"
            << "db1" << 0 << "Spa"
            << "kv"
            << "pw" << false;
        // Without dbdriver the section means SQLite. A relative dbname is resolved against the
        // program folder, not the working directory, and the user is dropped although dbUserID is
        // set.
        QTest::newRow("sqlite by default, relative to the program")
            << QByteArray("dbname=data/branch.db\ndbUserID=kv\n") << "sqlite"
            << "" << 0 << "{dir}/data/branch.db"
            << ""
            << "" << false;
        QTest::newRow("sqlite absolute path")
            << QByteArray("dbdriver=sqlite\ndbname=/srv/korvane/branch.db\n") << "sqlite"
            << "" << 0 << "/srv/korvane/branch.db"
            << ""
            << "" << false;
        // An empty dbname stays empty. If it were joined to the program folder like other relative
        // paths, the folder itself would pass for a database.
        QTest::newRow("empty section") << QByteArray() << "sqlite"
                                       << "" << 0 << ""
                                       << ""
                                       << "" << false;
    }
    void readSettings()
    {
        QFETCH(QByteArray, section);
        QFETCH(QString, driver);
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, integrated);
        Program p;
        // The section before it holds a dbname that must not leak through, which shows up best in
        // the empty section row. The file says Korvane and the read asks for korvane, so section
        // names have to match in any case.
        p.writeIni("[Other]\ndbname=wrong\n[Korvane]\n" + section);
        const ConnectionSettings s = settingsOf(p.ctx, QStringLiteral("korvane"));
        QCOMPARE(ConnectionSettings::driverText(s.driver), driver);
        QCOMPARE(s.server, server);
        QCOMPARE(s.port, port);
        // The temporary folder differs on every run, so the placeholder is filled in here and not
        // in the data rows.
        QCOMPARE(s.database,
                 QString(database).replace(QStringLiteral("{dir}"), p.ctx.programDir()));
        QCOMPARE(s.user, user);
        QCOMPARE(s.password, password);
        QCOMPARE(s.integratedLogin, integrated);
    }

    void storedSecret_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("result");
        QTest::newRow("round trip") << "s3cret"
                                    << ""
                                    << "s3cret";
        // Covers text outside ASCII together with characters that could be mistaken for ini syntax
        // or separators.
        QTest::newRow("Chinese and symbols") << "密码;=,\\"
                                             << ""
                                             << "密码;=,\\";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // From here on the stored value or its key is spoiled. The expected result is an empty
        // password, never garbage or the stored text itself.
        QTest::newRow("tampered") << "s3cret"
                                  << "tamper"
                                  << "";
        QTest::newRow("cut short") << "s3cret"
                                   << "truncate"
                                   << "";
        QTest::newRow("key file missing") << "s3cret"
                                          << "no key"
                                          << "";
        QTest::newRow("key of another installation") << "s3cret"
                                                     << "other key"
                                                     << "";
    }
    void storedSecret()
    {
        QFETCH(QString, password);
        QFETCH(QString, damage);
        QFETCH(QString, result);
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(QStringLiteral("Korvane.key"));
        // The folder starts out empty, so protecting the password also has to create the key file;
        // the later steps that remove it rely on that.
        QString stored = secrets::protect(password, keyFile);
        QVERIFY(secrets::isProtected(stored));
        // Every string contains the empty string, so the check would fail for the empty password
        // row.
        if (!password.isEmpty())
            QVERIFY(!stored.contains(password));
        QVERIFY(!(QFile::permissions(keyFile) & (QFile::ReadGroup | QFile::ReadOther)));
        if (damage == u"tamper") {
            // The stored text is the 7 characters of "kvenc1:" followed by Base64. The box is
            // decoded, the lowest bit of its last byte is flipped, and it is encoded again, so the
            // text stays well formed and only the content check can reject it.
            QByteArray box = QByteArray::fromBase64(stored.mid(7).toLatin1());
            box[box.size() - 1] = char(box[box.size() - 1] ^ 1);
            stored = stored.left(7) + QString::fromLatin1(box.toBase64());
        } else if (damage == u"truncate") {
            // Drops the second half of the text, as an incomplete copy by hand would.
            stored.chop(stored.size() / 2);
        } else if (damage == u"no key") {
            QVERIFY(QFile::remove(keyFile));
        } else if (damage == u"other key") {
            QVERIFY(QFile::remove(keyFile));
            // Only the side effect counts: with the old key gone, this call writes a new one to
            // the same path. The protected value it returns is not needed.
            secrets::protect(QStringLiteral("x"), keyFile); // a new installation's key
        }
        QCOMPARE(secrets::unprotect(stored, keyFile), result);
        // A value left in plain text by hand is the password itself.
        QCOMPARE(secrets::unprotect(password, keyFile), password);
    }

    void settingsWindowShowsTheIni()
    {
        Program p;
        // The branch password is stored protected and the head office one in plain text, so one
        // window has to cope with both forms. Protecting uses the context's own key file,
        // otherwise the window could not read the value back.
        const QString branchPw = secrets::protect(QStringLiteral("b-pw"), p.ctx.secretKeyFile());
        p.writeIni("[Korvane]\ndbserver=10.0.0.5\ndbname=Spa\ndbUserID=kv\ndbPassword=" +
                   branchPw.toLatin1() +
                   "\nLinkMode=NT\n[zongdian]\nDBSERVER=hq\nDBNAME=总店\ndbuserid=hq\n"
                   "dbpassword=plain\nLinkMode=NT\n");
        // The constructor fills the fields, so they can be read without showing the window.
        TFrmPub_UntDBconfig w(p.ctx);
        QCOMPARE(w.windowTitle(), QStringLiteral("连接数据库服务器参数配置"));
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        // Branch fields come first, then head office, and the lists are compared as a whole, so a
        // value that lands in the wrong field or group is caught.
        const QStringList shown{w.EdtSvrName->text(),    w.EdtDBName->text(),
                                w.EdtUserName->text(),   w.EdtPassWord->text(),
                                w.EdtZdSvrName->text(),  w.EdtZdDBName->text(),
                                w.EdtZdUserName->text(), w.EdtZdPassWord->text()};
        QCOMPARE(shown,
                 QStringList({"10.0.0.5", "Spa", "kv", "b-pw", "hq", "总店", "hq", "plain"}));
        QCOMPARE(w.EdtPassWord->echoMode(), QLineEdit::Password);
        QCOMPARE(w.EdtZdPassWord->echoMode(), QLineEdit::Password);
        // Widgets carry their member name as object name, which also makes the failure message at
        // the end of this test readable.
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("EdtZdDBName")), w.EdtZdDBName);

        // findChildren follows the order of the object tree, not the position on screen. Creating
        // the widgets in another order, or adding a label or group box, changes these lists.
        QStringList groups, labels;
        for (auto* g : w.findChildren<QGroupBox*>())
            groups << g->title();
        for (auto* l : w.findChildren<QLabel*>())
            labels << l->text();
        QCOMPARE(groups, QStringList({"营业数据库", "总店数据库"}));
        const QStringList common{"数据库名称:", "数据库的帐号:", "数据库的密码:"};
        QCOMPARE(labels, QStringList{"营业数据库服务器IP地址或域名:"} + common +
                             QStringList{"总店数据库服务器IP地址或域名:"} + common);
        QVERIFY(w.MemoNote->isReadOnly());
        QCOMPARE(w.MemoNote->toPlainText(),
                 QStringLiteral("   1、SQLite数据库:数据库名称填写数据库文件的路径,服务器与帐号可不填\n\n"
                                "   2、PostgreSQL数据库:先安装好PostgreSQL服务器,再用korvane-db创建该软件的数据库"));
        QCOMPARE(w.BtnOk->text(), QStringLiteral("确定"));
        QCOMPARE(w.BtnClose->text(), QStringLiteral("关闭"));
        // LinkMode is set by hand only.
        for (auto* e : w.findChildren<QLineEdit*>())
            QVERIFY2(e->text() != u"NT", qPrintable(e->objectName()));
    }

    void settingsWindowSaves()
    {
        Program p;
        // Has a comment line, two keys the window does not edit, no password and no head office
        // section. A save must keep the first two and add the rest.
        const QByteArray before = "; set up by the installer\n"
                                  "[Korvane]\ndbserver=old\ndbname=Spa\ndbUserID=kv\n"
                                  "LinkMode=NT\ndbdriver=postgres\n";
        p.writeIni(before);
        // Both windows below get the same edits, so the button alone decides whether the file
        // changes.
        auto fill = [](TFrmPub_UntDBconfig& w) {
            w.EdtSvrName->setText(QStringLiteral("10.0.0.9:5433"));
            w.EdtDBName->setText(QStringLiteral("营业库"));
            w.EdtUserName->setText(QStringLiteral("op"));
            w.EdtPassWord->setText(QStringLiteral("b-pw"));
            w.EdtZdSvrName->setText(QStringLiteral("hq"));
            w.EdtZdDBName->setText(QStringLiteral("HQ"));
            w.EdtZdUserName->setText(QStringLiteral("hq-user"));
            w.EdtZdPassWord->setText(QStringLiteral("h-pw"));
        };
        {
            TFrmPub_UntDBconfig w(p.ctx);
            fill(w);
            w.BtnClose->click();
            QCOMPARE(w.result(), int(QDialog::Rejected));
            // A QDialog reports Rejected from the beginning, so the unchanged bytes are what
            // proves that closing wrote nothing.
            QCOMPARE(p.iniBytes(), before);
        }
        {
            TFrmPub_UntDBconfig w(p.ctx);
            fill(w);
            w.BtnOk->click();
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        const QByteArray after = p.iniBytes();
        // Existing keys are replaced where they stand and keep their spelling, as dbUserID shows.
        // The server is stored as typed, port included; it is split only on reading.
        QVERIFY(after.startsWith("; set up by the installer\n[Korvane]\ndbserver=10.0.0.9:5433\n"
                                 "dbname=营业库\ndbUserID=op\nLinkMode=NT\ndbdriver=postgres\n"));
        // New keys are written in lower case; LinkMode is never added.
        QVERIFY(iniLine(after, "dbpassword").startsWith("dbpassword=kvenc1:"));
        QVERIFY(after.contains("[ZongDian]\ndbpassword=kvenc1:"));
        QVERIFY(after.contains("\ndbuserid=hq-user\ndbserver=hq\ndbname=HQ\n"));
        // The hyphen is not in the standard Base64 alphabet, so neither password can turn up by
        // chance inside a protected value.
        QVERIFY(!after.contains("b-pw") && !after.contains("h-pw"));
        // The one occurrence is the line that was already in [Korvane], so the new [ZongDian]
        // section received none.
        QCOMPARE(after.count("LinkMode"), 1);

        const ConnectionSettings branch = settingsOf(p.ctx, QStringLiteral("Korvane"));
        QCOMPARE(branch.server, QStringLiteral("10.0.0.9"));
        QCOMPARE(branch.port, 5433);
        QCOMPARE(branch.database, QStringLiteral("营业库"));
        QVERIFY(branch.integratedLogin);
        // A new window has only the file to go by, so this shows that both passwords survive
        // protecting and reading back.
        TFrmPub_UntDBconfig again(p.ctx);
        QCOMPARE(again.EdtPassWord->text(), QStringLiteral("b-pw"));
        QCOMPARE(again.EdtZdPassWord->text(), QStringLiteral("h-pw"));
        QVERIFY(p.prompt.entries.isEmpty());
    }

    // A password typed into dbPassword by hand works, and the next save hides it.
    void plainPasswordBecomesProtected()
    {
        Program p;
        p.writeIni("[Korvane]\ndbdriver=postgres\ndbserver=db1\ndbname=Spa\ndbUserID=kv\n"
                   "dbPassword=s3cret\n");
        QCOMPARE(settingsOf(p.ctx, QStringLiteral("Korvane")).password, QStringLiteral("s3cret"));
        TFrmPub_UntDBconfig w(p.ctx);
        QCOMPARE(w.EdtPassWord->text(), QStringLiteral("s3cret"));
        // Nothing was edited: confirming the window is enough to protect the password. The
        // existing key keeps its spelling dbPassword, unlike a newly added one.
        w.BtnOk->click();
        QVERIFY(iniLine(p.iniBytes(), "dbPassword").startsWith("dbPassword=kvenc1:"));
        QVERIFY(!p.iniBytes().contains("s3cret"));
        QCOMPARE(settingsOf(p.ctx, QStringLiteral("Korvane")).password, QStringLiteral("s3cret"));
    }

    void settingsWindowWriteFailure()
    {
        Program p;
        // A folder where the file should be: no user, not even root, can write it.
        QVERIFY(QDir(p.dir.path()).mkdir(QStringLiteral("Korvane.ini")));
        TFrmPub_UntDBconfig w(p.ctx);
        // The window must be visible first, or the later check that it stayed open after the
        // failed save would mean nothing.
        w.show();
        w.EdtSvrName->setText(QStringLiteral("db1"));
        w.BtnOk->click();
        QCOMPARE(p.prompt.entries.size(), 1);
        QCOMPARE(p.prompt.entries.first().icon, Prompt::Icon::Error);
        QVERIFY(p.prompt.last().startsWith(QStringLiteral("保存配置文件失败")));
        QVERIFY(w.isVisible());
        // Still the initial result: a failed save must not accept the dialog, so the user keeps
        // the typed values and can try again.
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    void headOfficeDoesNotStopStart_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("database");
        QTest::newRow("empty section") << ""
                                       << "";
        // A usable driver with a database that does not exist, so the failure comes from opening
        // it and not from missing settings.
        QTest::newRow("wrong database") << test::driverName() << "kv_no_such_db";
    }
    void headOfficeDoesNotStopStart()
    {
        QFETCH(QString, driver);
        QFETCH(QString, database);
        TestApp app;
        // Overwrites the section TestApp has set up, so that no working head office server or
        // database name is left over.
        app.ctx().ini().writeStrings(QStringLiteral("ZongDian"),
                                     {{QStringLiteral("dbdriver"), driver},
                                      {QStringLiteral("dbserver"), QString()},
                                      {QStringLiteral("dbname"), database},
                                      {QStringLiteral("dbUserID"), QString()}});
        QVERIFY(startProgram(app.ctx()));
        QVERIFY(app.dialogs.shown.isEmpty());
        QVERIFY(!app.ctx().headOffice().isOpen());
        // The windows that need it find out when they open it.
        QVERIFY(!app.ctx().pubDm().openHeadOffice());
    }

    void startupOpensTheSettingsRows()
    {
        TestApp app;
        QVERIFY(startProgram(app.ctx()));
        QVERIFY(app.dialogs.shown.isEmpty());
        // The counterpart of headOfficeDoesNotStopStart: with the section as TestApp writes it,
        // the head office opens on request.
        QVERIFY(app.ctx().pubDm().openHeadOffice());
        TCY_Dm& cy = app.ctx().cyDm();
        QCOMPARE(cy.qrySys_Config.rowCount(), 1);
        QCOMPARE(cy.qrySys_Config.text(QStringLiteral("MokuanID")), QStringLiteral("SN"));
        QCOMPARE(cy.qrySys_Config.text(QStringLiteral("DayStartTime")), QStringLiteral("06:00"));
        // Only the two settings rows: the business modules and the machine row stay closed.
        QVERIFY(!cy.qryMokuan.isOpen());
        QVERIFY(!cy.qrySys_LocalConfig.isOpen());
        QVERIFY(!app.ctx().pubDm().qryLogin.isOpen());
    }

    void startupWithoutSnConfigRow()
    {
        TestApp app;
        {
            // The block ends this separate connection before the start, so the program opens a
            // database that nobody else is working on.
            Db db;
            db.open(app.databases().branch());
            db.exec(QStringLiteral("DELETE FROM CY_Config WHERE MokuanID = :m"),
                    {{QStringLiteral("m"), QStringLiteral("SN")}});
        }
        QVERIFY(startProgram(app.ctx()));
        Dataset& config = app.ctx().cyDm().qrySys_Config;
        // A missing row is not an error: the dataset is open but empty, and text() gives an empty
        // string where startupOpensTheSettingsRows gets 06:00. The system row is loaded
        // regardless.
        QVERIFY(config.isOpen());
        QVERIFY(config.isEmpty());
        QCOMPARE(config.text(QStringLiteral("DayStartTime")), QString());
        QVERIFY(!app.ctx().cyDm().qrySys_System.isEmpty());
    }

    void startupTakesTheFirstSystemRow()
    {
        TestApp app;
        {
            // Added after the seeded row but first by key: only ORDER BY puts it first.
            Db db;
            db.open(app.databases().branch());
            db.exec(QStringLiteral("INSERT INTO Sys_System (MokuanID, HotelName) VALUES (:m, :n)"),
                    {{QStringLiteral("m"), QStringLiteral("AA")},
                     {QStringLiteral("n"), QStringLiteral("第二家")}});
        }
        QVERIFY(startProgram(app.ctx()));
        Dataset& sys = app.ctx().cyDm().qrySys_System;
        // The start loads every system row and leaves the cursor on the first by key, here AA.
        QCOMPARE(sys.rowCount(), 2);
        QCOMPARE(sys.row(), 0);
        QCOMPARE(sys.text(QStringLiteral("MokuanID")), QStringLiteral("AA"));
        QCOMPARE(sys.text(QStringLiteral("HotelName")), QStringLiteral("第二家"));
    }

    // A database that connects but lacks the venue's tables: the error is shown and the
    // program stops instead of running on without settings.
    void startupOnDatabaseWithoutTables()
    {
        // Declared before app so that it is destroyed after it: the database outlives the program
        // that has it open.
        test::TestDatabases empty{test::TestDatabases::Empty{}};
        TestApp app;
        // Only the database name changes; driver and server stay as TestApp set them, so the
        // connection itself succeeds.
        app.ctx().ini().writeString(QStringLiteral("Korvane"), QStringLiteral("dbname"),
                                    empty.branch().database);
        QVERIFY(!startProgram(app.ctx()));
        // The connection settings are right, so the user is shown an error and not the settings
        // window.
        QVERIFY(app.dialogs.shown.isEmpty());
        QCOMPARE(app.prompt.entries.size(), 1);
        QCOMPARE(app.prompt.entries.first().icon, Prompt::Icon::Error);
    }

    // A database the start cannot bring up to date (here: made by a newer release) is
    // named in an error and ends the program; no settings window is offered for it.
    void branchUpgradeFailureEndsStart()
    {
        TestApp app;
        {
            Db db;
            db.open(app.databases().branch());
            // Version 99 lies above SchemaRunner::CurrentVersion, so no upgrade step can lead from
            // it to the version this program expects.
            db.exec(QStringLiteral("INSERT INTO Sys_SchemaVersion (Version, AppliedAt)"
                                   " VALUES (99, '2030-01-01 00:00:00')"));
        }
        bool asked = false;
        // The assignment also returns true, as if the user had confirmed new settings. If the
        // start did ask, asked would record it.
        app.ctx().pubDm().askConnectionSettings = [&](const QString&) { return asked = true; };
        QVERIFY(!startProgram(app.ctx()));
        QVERIFY(!asked);
        // A failed upgrade must leave nothing half started: no connection marked as good, the
        // branch closed again and no data modules created.
        QVERIFY(!app.ctx().pubDm().ConnectOk);
        QVERIFY(!app.ctx().branch().isOpen());
        QVERIFY(!app.ctx().hasDataModules());
        QCOMPARE(app.prompt.entries.size(), 1);
        QCOMPARE(app.prompt.entries.first().icon, Prompt::Icon::Error);
        // The message has to name the version that was found, so the user can tell why the
        // database was refused.
        QVERIFY2(app.prompt.last().startsWith(QStringLiteral("门店数据库升级失败")) &&
                     app.prompt.last().contains(QStringLiteral("99")),
                 qPrintable(app.prompt.last()));
    }

    void headOfficeUpgradeFailureIsShownOnce()
    {
        TestApp app;
        {
            Db db;
            db.open(app.databases().headOffice());
            db.exec(QStringLiteral("INSERT INTO Sys_SchemaVersion (Version, AppliedAt)"
                                   " VALUES (99, '2030-01-01 00:00:00')"));
        }
        QVERIFY(startProgram(app.ctx()));
        QVERIFY(app.prompt.entries.isEmpty()); // the head office opens on first use
        // The first attempt to open runs into the newer version, shows the error and remembers the
        // failure, which headOfficeUpgradeFailed() then reports.
        QVERIFY(!app.ctx().pubDm().openHeadOffice());
        QVERIFY(app.ctx().pubDm().headOfficeUpgradeFailed());
        QVERIFY(!app.ctx().headOffice().isOpen());
        QCOMPARE(app.prompt.entries.size(), 1);
        QCOMPARE(app.prompt.entries.first().icon, Prompt::Icon::Error);
        QVERIFY2(app.prompt.last().startsWith(QStringLiteral("总店数据库升级失败")),
                 qPrintable(app.prompt.last()));
        // The second attempt fails as well but adds no message: the count stays at 1, so windows
        // may try again without repeating the error.
        QVERIFY(!app.ctx().pubDm().openHeadOffice());
        QCOMPARE(app.prompt.entries.size(), 1);
    }

    // An up-to-date database runs no step and records nothing at start.
    void upToDateDatabasesStartAsTheyAre()
    {
        TestApp app;
        // Counts the recorded versions over a connection of its own, so it works before the
        // program has opened anything and does not disturb the connections under test.
        auto versions = [](const ConnectionSettings& settings) {
            Db db;
            db.open(settings);
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Sys_SchemaVersion")).toInt();
        };
        const int branchRows = versions(app.databases().branch());
        const int headRows = versions(app.databases().headOffice());
        QVERIFY(startProgram(app.ctx()));
        QVERIFY(app.ctx().pubDm().openHeadOffice());
        QCOMPARE(SchemaRunner::version(app.ctx().branch()), SchemaRunner::CurrentVersion);
        QCOMPARE(SchemaRunner::version(app.ctx().headOffice()), SchemaRunner::CurrentVersion);
        // The version alone would not show a step that was recorded twice; the unchanged row count
        // does.
        QCOMPARE(versions(app.databases().branch()), branchRows);
        QCOMPARE(versions(app.databases().headOffice()), headRows);
        QVERIFY(app.prompt.entries.isEmpty());
    }

    // A start analyzes a database without statistics, and no other; as a run closes, the
    // tables it used that have grown far past their statistics are analyzed again.
    void statisticsWithoutAnalyzingEveryStart()
    {
        // The test reads sqlite_stat1, a table that only SQLite has.
        if (test::driverUnderTest() != DbDriver::Sqlite)
            QSKIP("PostgreSQL gathers its own statistics");
        TestApp app;
        // Inserts the numbers 1 to %1 in a single statement. The key k is left out, so SQLite
        // assigns it and the statement can run again on the same table.
        const QString rows = QStringLiteral(
            "INSERT INTO TstGrowth (v) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
            "SELECT i + 1 FROM n WHERE i < %1) SELECT i FROM n");
        {
            Db db;
            db.open(app.databases().branch());
            // SQLite keeps its ANALYZE results in sqlite_stat1; without that table the next start
            // sees a database that has no statistics.
            db.exec(QStringLiteral("DROP TABLE IF EXISTS sqlite_stat1"));
            db.exec(QStringLiteral("CREATE TABLE TstGrowth (k INTEGER PRIMARY KEY, v INTEGER)"));
            // The statistics are looked up by index name further down, so the table needs this
            // index.
            db.exec(QStringLiteral("CREATE INDEX TstGrowth_v ON TstGrowth (v)"));
            db.exec(rows.arg(10));
        }
        // The stat column is text that begins with the number of rows in the index, such as "10 1"
        // for ten different values. The part before the first space is therefore the table size as
        // of the last analysis.
        auto analyzedRows = [&] {
            Db db;
            db.open(app.databases().branch());
            return db
                .scalar(QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE idx = 'TstGrowth_v'"))
                .toString()
                .section(u' ', 0, 0);
        };
        // One full program run. The context is local, so leaving the lambda closes the databases,
        // and that is when grown tables are analyzed. Calling startProgram on a context that
        // outlives the lambda would miss that step.
        auto run = [&](bool usesTheTable) {
            test::RecordingPrompt prompt;
            test::ScriptedDialogs dialogs;
            AppContext ctx(app.programDir(), prompt, dialogs, app.clock);
            QVERIFY(startProgram(ctx));
            if (usesTheTable)
                ctx.branch().scalar(QStringLiteral("SELECT k FROM TstGrowth WHERE v = 5"));
        };
        // No statistics exist yet, so the start itself analyzes, even though this run does not use
        // the table.
        run(false);
        QCOMPARE(analyzedRows(), QStringLiteral("10"));
        {
            Db db;
            db.open(app.databases().branch());
            // Brings the table from 10 to 410 rows, 41 times what the statistics say.
            db.exec(rows.arg(400));
        }
        // Statistics exist now, so the start leaves them alone, and closing skips a table the run
        // did not use. The outdated 10 remains.
        run(false);
        QCOMPARE(analyzedRows(), QStringLiteral("10"));
        // The same growth, but this run queries the table, so closing analyzes it and the count
        // becomes 410.
        run(true);
        QCOMPARE(analyzedRows(), QStringLiteral("410"));
    }

    void plainPasswordStillConnects()
    {
        TestApp app;
        // The test server trusts local logins, so any password gets in: what is checked is
        // that a plain value, and the protected one after a save, still reach the driver.
        app.ctx().ini().writeString(QStringLiteral("Korvane"), QStringLiteral("dbPassword"),
                                    QStringLiteral("s3cret"));
        QVERIFY(app.ctx().pubDm().connect());
        {
            TFrmPub_UntDBconfig w(app.ctx());
            // connect() has already protected the value in the ini, as
            // plainPasswordProtectedAtStart shows, so the window gets this text by unprotecting
            // it, and saving must protect it again.
            QCOMPARE(w.EdtPassWord->text(), QStringLiteral("s3cret"));
            w.BtnOk->click();
        }
        QVERIFY(secrets::isProtected(
            app.ctx().ini().readString(QStringLiteral("Korvane"), QStringLiteral("dbpassword"))));
        QVERIFY(startProgram(app.ctx()));
        QVERIFY(app.dialogs.shown.isEmpty());
        // Checked for PostgreSQL only, since an SQLite database is opened by its path and has no
        // login.
        if (test::driverUnderTest() == DbDriver::Postgres)
            QCOMPARE(app.ctx().branch().settings().password, QStringLiteral("s3cret"));
    }

    // A password typed into Korvane.ini by hand is protected by the first start, in both
    // sections; the program still connects with it and the settings window still shows it.
    void plainPasswordProtectedAtStart()
    {
        TestApp app;
        app.ctx().ini().writeString(QStringLiteral("Korvane"), QStringLiteral("dbPassword"),
                                    QStringLiteral("s3cret"));
        // Written under a lower-case key, while the loop below reads dbPassword in both sections.
        app.ctx().ini().writeString(QStringLiteral("ZongDian"), QStringLiteral("dbpassword"),
                                    QStringLiteral("hq-s3cret"));
        // connect() alone does the protecting, and it covers the head office section although that
        // database has not been opened.
        QVERIFY(app.ctx().pubDm().connect());
        QFile file(app.ctx().ini().path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The text s3cret is also part of hq-s3cret, so this single check covers both passwords.
        QVERIFY(!bytes.contains("s3cret"));
        for (const auto& [section, plain] :
             {std::pair{QStringLiteral("Korvane"), QStringLiteral("s3cret")},
              std::pair{QStringLiteral("ZongDian"), QStringLiteral("hq-s3cret")}}) {
            const QString stored = app.ctx().ini().readString(section, QStringLiteral("dbPassword"));
            QVERIFY(secrets::isProtected(stored));
            QCOMPARE(secrets::unprotect(stored, app.ctx().secretKeyFile()), plain);
        }
        // The key is a file of its own beside the program, readable by its owner only.
        QCOMPARE(QFile::permissions(app.ctx().secretKeyFile()) &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        if (test::driverUnderTest() == DbDriver::Postgres)
            QCOMPARE(app.ctx().branch().settings().password, QStringLiteral("s3cret"));
        TFrmPub_UntDBconfig w(app.ctx());
        QCOMPARE(w.EdtPassWord->text(), QStringLiteral("s3cret"));
        QCOMPARE(w.EdtZdPassWord->text(), QStringLiteral("hq-s3cret"));
        // A second start finds nothing left to protect and changes nothing.
        QVERIFY(app.ctx().pubDm().connect());
        QFile again(app.ctx().ini().path());
        QVERIFY(again.open(QIODevice::ReadOnly));
        // Compares the whole file with the bytes read after the first connect, so a value
        // protected anew or a moved line would show.
        QCOMPARE(again.readAll(), bytes);
    }

    void reconnectAfterDrop_data()
    {
        QTest::addColumn<bool>("headOffice");
        QTest::newRow("branch") << false;
        QTest::newRow("head office") << true;
    }
    void reconnectAfterDrop()
    {
        QFETCH(bool, headOffice);
        // The test ends a server process, which only PostgreSQL has.
        if (test::driverUnderTest() != DbDriver::Postgres)
            QSKIP("an embedded database has no connection to drop");
        TestApp app;
        QVERIFY(startProgram(app.ctx()));
        QVERIFY(app.ctx().pubDm().openHeadOffice());
        Db& db = headOffice ? app.ctx().headOffice() : app.ctx().branch();
        // Identifies the server process behind this connection; a different number later proves
        // that a new connection was made.
        const QVariant pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()"));
        {
            // A second connection ends the first one from outside, so db is not told and finds out
            // only with its next statement.
            Db other;
            other.open(test::postgresServer(db.settings().database));
            // The 5000 makes the server wait up to five seconds for the process to end and return
            // true only once it has. Without waiting, the next statement could still reach the old
            // process.
            QVERIFY(other
                        .scalar(QStringLiteral("SELECT pg_terminate_backend(:p, 5000)"),
                                {{QStringLiteral("p"), pid}})
                        .toBool());
        }
        // The statement that finds the connection gone runs again on the reopened one.
        QCOMPARE(db.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        QVERIFY(db.scalar(QStringLiteral("SELECT pg_backend_pid()")) != pid);
        // The reopened connection must lead back to its own database, not to that of the other
        // section.
        QCOMPARE(db.settings().database, headOffice ? app.databases().headOffice().database
                                                    : app.databases().branch().database);
    }
};

// The moc include below has to stay, because a class with Q_OBJECT is defined in this .cpp file
// and its generated code must be compiled along with it.
KORVANE_TEST_CLASS(TstConnect)
#include "tst_connect.moc"
