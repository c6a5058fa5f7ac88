/*
 * Starts the ticket office in a fresh TestApp for each test and compares what the start leaves in
 * CY_LocalConfig, both in the table and in the dataset the program keeps open. The tests of
 * existing rows take a snapshot with storedRow, call openTicketdeskRows again and expect the same
 * text back. Another test races two connections to create one row, and the last answers the login
 * dialog from a scripted handler.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/shell/BanCiLogin.h"
#include "ticketdesk/app/Program.h"
#include "ticketdesk/app/Startup.h"

#include <QTest>

using namespace korvane;

// The ticket office's start up to the login: module 'JSF', this computer's 'JSF' row
// with the ticket office's defaults, the login over the 'JSF' shifts.
class TstTicketdeskStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Computer name and module together pick the row, so a result above 1 means that a start added
    // a duplicate.
    int machineRows(const QString& pos, const QString& module)
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_LocalConfig WHERE CurPosName = :p"
                                   " AND MokuanID = :m"),
                    {{QStringLiteral("p"), pos}, {QStringLiteral("m"), module}})
            .toInt();
    }
    // Every column of a stored row, as text ("<null>" for NULL).
    QStringList storedRow(const QString& pos, const QString& module)
    {
        Dataset ds(&app->branch());
        ds.open(QStringLiteral("SELECT * FROM CY_LocalConfig WHERE CurPosName = :p AND MokuanID = :m"),
                {{QStringLiteral("p"), pos}, {QStringLiteral("m"), module}});
        QStringList values;
        // Each value carries its column name, so a failed comparison shows which column changed.
        // NULL gets its own text because an empty string would otherwise look the same.
        for (const QString& f : ds.fieldNames())
            values << f + u'=' + (ds.isNull(f) ? QStringLiteral("<null>") : ds.text(f));
        return values;
    }

private Q_SLOTS:
    // QTest calls this before each data row too, so each column of the defaults is checked on a
    // first start of its own.
    void init() { app = std::make_unique<test::TestApp>(); }
    void cleanup() { app.reset(); }

    // The new row carries the ticket office's own values, also where the column's own
    // default differs or is empty.
    void firstStartWritesTheDefaults_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("key") << "CurPosName" << "TESTPC";
        QTest::newRow("module") << "MokuanID" << "JSF";
        QTest::newRow("paper") << "ReportFormat" << "75";
        QTest::newRow("approval") << "KeyOperatorAuditMode" << "0";
        QTest::newRow("port") << "ClientShowCom" << "com1";
        QTest::newRow("copies, empty column default") << "CheckPrintZs" << "1";
        QTest::newRow("reminders off, column says y") << "isClientServiceHint" << "n";
        QTest::newRow("window style") << "CheckOutWinStyle" << "qlhksd.rdiv";
        QTest::newRow("voice rate") << "iVoiceRate" << "-1";
        QTest::newRow("voice times") << "iVoiveTimes" << "1";
        QTest::newRow("refresh") << "RefurbishInfoFrequency" << "1";
        QTest::newRow("wav format") << "WaiterOnDutyWavFormat" << "1";
        QTest::newRow("no column default 1") << "isExitPrintZd" << "n";
        QTest::newRow("no column default 2") << "isPDAClentPrint" << "n";
        QTest::newRow("no column default 3") << "isNullHandCanXD" << "n";
        // The value is empty but must not be NULL; the test checks isNull before it compares the
        // text.
        QTest::newRow("warehouse") << "WarehouseName" << "";
    }
    void firstStartWritesTheDefaults()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QVERIFY(startTicketdesk(app->ctx()));
        QCOMPARE(machineRows(QStringLiteral("TESTPC"), QStringLiteral("JSF")), 1);
        // This is the dataset the start left open, so the check covers what the program will work
        // with and not only what the table holds.
        Dataset& row = app->ctx().cyDm().qrySys_LocalConfig;
        QCOMPARE(row.rowCount(), 1);
        QVERIFY2(!row.isNull(column), qPrintable(column));
        const QString stored = row.text(column).trimmed();
        // Numbers are compared by value where both sides parse, so a stored 1.00 matches the
        // expected 1. Texts such as com1, n or the empty warehouse don't parse and are compared as
        // text.
        bool storedNumber = false, wantedNumber = false;
        const double s = stored.toDouble(&storedNumber);
        const double n = value.toDouble(&wantedNumber);
        if (storedNumber && wantedNumber)
            QCOMPARE(s, n);
        else
            QCOMPARE(stored, value);
    }

    // Module 'JSF' throughout: its settings row, and only the active modules.
    void startsAsTheTicketOffice()
    {
        QVERIFY(startTicketdesk(app->ctx()));
        TCY_Dm& cy = app->ctx().cyDm();
        QCOMPARE(app->ctx().moduleCode(), QStringLiteral("JSF"));
        QCOMPARE(cy.qrySys_Config.rowCount(), 1);
        QCOMPARE(cy.qrySys_Config.text(QStringLiteral("MokuanID")), QStringLiteral("JSF"));
        QVERIFY(cy.qryMokuan.isOpen() && !cy.qryMokuan.isEmpty());
        QVERIFY(cy.qrySys_System.isOpen());
    }

    void secondStartWritesNothing()
    {
        QVERIFY(startTicketdesk(app->ctx()));
        // Both values differ from the defaults of 75 and 1, so a second pass that wrote the
        // defaults again would show in the snapshot.
        app->branch().exec(QStringLiteral("UPDATE CY_LocalConfig SET ReportFormat = 'A4',"
                                          " CheckPrintZs = 2 WHERE MokuanID = 'JSF'"));
        const QStringList before = storedRow(QStringLiteral("TESTPC"), QStringLiteral("JSF"));
        openTicketdeskRows(app->ctx());
        QCOMPARE(storedRow(QStringLiteral("TESTPC"), QStringLiteral("JSF")), before);
        QCOMPARE(machineRows(QStringLiteral("TESTPC"), QStringLiteral("JSF")), 1);
        // The dataset has to be read anew: the first start left it at 75, and A4 is only in the
        // table since the update.
        QCOMPARE(app->ctx().cyDm().qrySys_LocalConfig.text(QStringLiteral("ReportFormat")),
                 QStringLiteral("A4"));
    }

    // A row from before lacks values the defaults would give; nothing is filled in, and
    // the front desk's row of the same computer stays as it was.
    void existingRowsAreUsedUnchanged()
    {
        QVERIFY(startTicketdesk(app->ctx()));
        // The start has already made its own row; it goes first so that the two rows inserted
        // below are the only ones.
        app->branch().exec(QStringLiteral("DELETE FROM CY_LocalConfig"));
        // CheckPrintZs and isExitPrintZd are NULL where a new row would get 1 and n, and
        // isClientServiceHint is y where it would get n. Filling in or resetting any of them
        // changes the snapshot.
        app->branch().exec(QStringLiteral(
            "INSERT INTO CY_LocalConfig (CurPosName, MokuanID, ReportFormat, CheckPrintZs,"
            " isExitPrintZd, isClientServiceHint) VALUES ('TESTPC', 'JSF', '58', NULL, NULL, 'y')"));
        // The same computer name under another module: a lookup by name alone could pick up or
        // change this row.
        app->branch().exec(QStringLiteral(
            "INSERT INTO CY_LocalConfig (CurPosName, MokuanID, ReportFormat, WarehouseID,"
            " isCashbox) VALUES ('TESTPC', 'SN', '82', '002', 'y')"));
        // Taken after the inserts, so that values the database itself gave to the unnamed columns
        // are part of the comparison.
        const QStringList jsf = storedRow(QStringLiteral("TESTPC"), QStringLiteral("JSF"));
        const QStringList sn = storedRow(QStringLiteral("TESTPC"), QStringLiteral("SN"));
        openTicketdeskRows(app->ctx());
        QCOMPARE(storedRow(QStringLiteral("TESTPC"), QStringLiteral("JSF")), jsf);
        QCOMPARE(storedRow(QStringLiteral("TESTPC"), QStringLiteral("SN")), sn);
        Dataset& row = app->ctx().cyDm().qrySys_LocalConfig;
        QCOMPARE(row.text(QStringLiteral("ReportFormat")), QStringLiteral("58"));
        // The NULLs must reach the open dataset as NULL too, not replaced by defaults on the way.
        QVERIFY(row.isNull(QStringLiteral("CheckPrintZs")));
        QVERIFY(row.isNull(QStringLiteral("isExitPrintZd")));
        QCOMPARE(row.text(QStringLiteral("isClientServiceHint")), QStringLiteral("y"));
    }

    // Two ticket offices of one computer name starting at the same moment make one row,
    // and neither start fails.
    void twoStartsAtOnce()
    {
        QVERIFY(startTicketdesk(app->ctx()));
        // Two workers over 30 rounds, each on the connection handed to it. Each worker reports its
        // row count as text, so a wrong count shows up in the results.
        const QList<QStringList> results =
            test::Race(app->databases().branch(), 2)
                .run(
                    30,
                    [](Db& db, int, int) {
                        Dataset row(&db);
                        openTicketdeskMachineRow(row, QStringLiteral("RACEPC"));
                        return row.rowCount() == 1 ? QStringLiteral("ok")
                                                   : QStringLiteral("rows: %1").arg(row.rowCount());
                    },
                    [&](int) {
                        // The row has to be gone before a round begins; with one left over, both
                        // workers would merely find it and nothing would race.
                        app->branch().exec(
                            QStringLiteral("DELETE FROM CY_LocalConfig WHERE CurPosName = 'RACEPC'"));
                    },
                    [&](int round) {
                        // A failing QVERIFY2 returns from this lambda only, but QTest still
                        // records the failure; the message gives the round.
                        QVERIFY2(machineRows(QStringLiteral("RACEPC"), QStringLiteral("JSF")) == 1,
                                 qPrintable(QString::number(round)));
                    });
        // 2 workers times 30 rounds give 60 results, and each one must be ok.
        QCOMPARE(test::Race::count(results, QStringLiteral("ok")), 60);
        // The row left by the last round carries the ticket office's default of 1 copy, so the row
        // made under the race is a complete one.
        QCOMPARE(app->branch()
                     .scalar(QStringLiteral("SELECT CheckPrintZs FROM CY_LocalConfig WHERE"
                                            " CurPosName = 'RACEPC'"))
                     .toInt(),
                 1);
    }

    // The login lists the ticket office's shifts; leaving it keeps the row the start made.
    void loginOverTheTicketShiftsAndCancelled()
    {
        QVERIFY(startTicketdesk(app->ctx()));
        app->branch().exec(QStringLiteral(
            "INSERT INTO Sys_BanCi (BanCiID, MokuanID, BanCiName, StartTime, EndTime, ShowOrder)"
            " VALUES ('T1', 'JSF', '售票白班', '08:00', '20:00', 1)"));
        QStringList shifts;
        // The handler must be registered before loginTicketdesk runs. It is found by the dialog's
        // class name, which is what the unchecked cast below relies on.
        app->dialogs.on(QStringLiteral("TFrmBanCiLogo"), [&](QDialog& d) {
            auto& login = static_cast<TFrmBanCiLogo&>(d);
            login.show();
            for (int i = 0; i < login.qryBanCi.rowCount(); ++i) {
                // text reads the current row, so the loop has to move the dataset before each
                // read.
                login.qryBanCi.setRow(i);
                shifts << login.qryBanCi.text(QStringLiteral("BanCiName"));
            }
            login.hide();
            // Rejected stands for the user leaving the login, and loginTicketdesk must then return
            // false.
            return int(QDialog::Rejected);
        });
        QVERIFY(!loginTicketdesk(app->ctx()));
        // An exact match of the whole list: a shift of another module among them would fail it as
        // well as a missing one.
        QCOMPARE(shifts, QStringList{QStringLiteral("售票白班")});
        QCOMPARE(machineRows(QStringLiteral("TESTPC"), QStringLiteral("JSF")), 1);
    }
};

KORVANE_TEST_CLASS(TstTicketdeskStartup)
#include "tst_ticketdeskstartup.moc"
