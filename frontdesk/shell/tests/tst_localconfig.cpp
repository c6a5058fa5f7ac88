/*
 * Checks how a computer's settings row is created, edited on its page and used by the cash drawer.
 * LocalConfigLogic::openMachineRow() opens a dataset on the row for a computer name and module,
 * and inserts the row with defaults when there is none. The tests compare that dataset with what
 * the table holds, read separately by SQL. Page and drawer work on the one shared dataset
 * qrySys_LocalConfig, so the row has to be opened before either is used, and a change posted there
 * reaches them without being passed on.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/shell/CashDrawer.h"
#include "frontdesk/shell/LocalConfig.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "db/DbError.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace korvane;

// This computer's settings row: created once with the defaults, kept as saved.
class TstMachineRow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Counts in the table itself, so the result does not depend on what a Dataset holds in memory.
    int rows(const QString& pos, const QString& module)
    {
        return app->branch()
            .scalar(
                QStringLiteral(
                    "SELECT COUNT(*) FROM CY_LocalConfig WHERE CurPosName = :p AND MokuanID = :m"),
                {{QStringLiteral("p"), pos}, {QStringLiteral("m"), module}})
            .toInt();
    }

private Q_SLOTS:
    // Opens no machine row, because creating it is what these tests are about.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
    }
    void cleanup() { app.reset(); }

    void defaults_data()
    {
        // The type of the value also picks the comparison in defaults(): a string is compared as
        // text, an int as a number, and an invalid QVariant means the column must be null.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value"); // invalid: stays unset
        QTest::newRow("ReportFormat") << "ReportFormat" << QVariant("75");
        QTest::newRow("KeyOperatorAuditMode") << "KeyOperatorAuditMode" << QVariant("0");
        QTest::newRow("isCashbox") << "isCashbox" << QVariant("n");
        QTest::newRow("CashboxProgram") << "CashboxProgram" << QVariant("");
        QTest::newRow("ClientShowCom") << "ClientShowCom" << QVariant("com1");
        QTest::newRow("isEnterNumberInput") << "isEnterNumberInput" << QVariant("y");
        QTest::newRow("isLeaveHandBrand") << "isLeaveHandBrand" << QVariant("y");
        QTest::newRow("RefurbishFrequency") << "RefurbishFrequency" << QVariant(5);
        QTest::newRow("isClientServiceHint") << "isClientServiceHint" << QVariant("y");
        QTest::newRow("WaiterStatusShuaXinRate") << "WaiterStatusShuaXinRate" << QVariant(30);
        QTest::newRow("isPrtCGDAfterChangeWaiter") << "isPrtCGDAfterChangeWaiter" << QVariant("y");
        QTest::newRow("NullWaiterRoomSxPl") << "NullWaiterRoomSxPl" << QVariant(60);
        QTest::newRow("BuyItemWinStyle") << "BuyItemWinStyle" << QVariant("qlhksd.rdiv");
        QTest::newRow("iSpeechType") << "iSpeechType" << QVariant("4");
        QTest::newRow("iVoiceRate") << "iVoiceRate" << QVariant(-1);
        QTest::newRow("OpenRoomOverTimeMuch") << "OpenRoomOverTimeMuch" << QVariant(30);
        QTest::newRow("CheckPrintZs unset") << "CheckPrintZs" << QVariant();
        QTest::newRow("WaiterPFDPrintName unset") << "WaiterPFDPrintName" << QVariant();
        QTest::newRow("ticket office column unset") << "isExitPrintZd" << QVariant();
    }
    void defaults()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        Dataset& row = app->ctx().cyDm().qrySys_LocalConfig;
        // The table has no row for this computer yet, so this call inserts one and leaves the
        // dataset on it.
        LocalConfigLogic(row).openMachineRow(QStringLiteral("TESTPC"), QStringLiteral("SN"));
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(row.text(QStringLiteral("CurPosName")), QStringLiteral("TESTPC"));
        if (!value.isValid()) {
            QVERIFY(row.isNull(column));
        } else if (value.typeId() == QMetaType::Int) {
            // Compared as double, so that it does not matter which numeric type the database
            // returns for the column.
            QCOMPARE(row.value(column).toDouble(), value.toDouble());
        } else {
            QCOMPARE(row.text(column), value.toString());
        }
    }

    // Another module's row of this computer does not count; a saved row is kept; a second
    // program whose look found no row creates none beside the first one's.
    void createdOnce()
    {
        // Same computer but module JSF. If the lookup went by computer name alone, the next call
        // would find this row and report 58 instead of the default 75.
        app->branch().exec(
            QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, ReportFormat)"
                           " VALUES ('TESTPC', 'JSF', '58')"));
        Dataset& row = app->ctx().cyDm().qrySys_LocalConfig;
        LocalConfigLogic logic(row);
        logic.openMachineRow(QStringLiteral("TESTPC"), QStringLiteral("SN"));
        QCOMPARE(row.text(QStringLiteral("ReportFormat")), QStringLiteral("75"));
        row.edit();
        row.setValue(QStringLiteral("ReportFormat"), QStringLiteral("A4"));
        // Writes the edit to the table, which the second dataset below depends on.
        logic.save();

        // A separate dataset stands for another program on the same computer. It must find the
        // saved A4 and not go back to the default 75.
        Dataset other(&app->branch());
        LocalConfigLogic(other).openMachineRow(QStringLiteral("TESTPC"), QStringLiteral("SN"));
        QCOMPARE(other.text(QStringLiteral("ReportFormat")), QStringLiteral("A4"));
        QCOMPARE(rows(QStringLiteral("TESTPC"), QStringLiteral("SN")), 1);
        QCOMPARE(rows(QStringLiteral("TESTPC"), QStringLiteral("JSF")), 1);

        // The floor station started at the same moment and saw no row either.
        app->branch().exec(
            QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID) VALUES (:p, 'SN')"
                           " ON CONFLICT (CurPosName, MokuanID) DO NOTHING"),
            {{QStringLiteral("p"), QStringLiteral("TESTPC")}});
        // The insert above met the existing key and did nothing, so there is still one row. ON
        // CONFLICT with these two columns works only with a unique index or constraint over them.
        QCOMPARE(rows(QStringLiteral("TESTPC"), QStringLiteral("SN")), 1);
        // The skipped insert must not have touched the saved values either.
        Dataset third(&app->branch());
        LocalConfigLogic(third).openMachineRow(QStringLiteral("TESTPC"), QStringLiteral("SN"));
        QCOMPARE(third.text(QStringLiteral("ReportFormat")), QStringLiteral("A4"));
    }

    // A program's own defaults go into a new row only; a name that is no plain column
    // name never reaches the statement.
    void programDefaults()
    {
        // Both values differ from the general defaults, 58 against 75 and 2 against -1, so the
        // checks show that the program's own defaults win in a new row.
        const LocalConfigLogic::Defaults floor{{QStringLiteral("ReportFormat"), QStringLiteral("58")},
                                               {QStringLiteral("iVoiceRate"), 2}};
        Dataset& row = app->ctx().cyDm().qrySys_LocalConfig;
        LocalConfigLogic(row).openMachineRow(QStringLiteral("TESTPC"), QStringLiteral("SN"), floor);
        QCOMPARE(row.text(QStringLiteral("ReportFormat")), QStringLiteral("58"));
        QCOMPARE(row.value(QStringLiteral("iVoiceRate")).toInt(), 2);

        // The row exists now, so the default A4 passed here is ignored and 58 stays.
        Dataset again(&app->branch());
        LocalConfigLogic(again).openMachineRow(
            QStringLiteral("TESTPC"), QStringLiteral("SN"),
            {{QStringLiteral("ReportFormat"), QStringLiteral("A4")}});
        QCOMPARE(again.text(QStringLiteral("ReportFormat")), QStringLiteral("58"));

        // A column name cannot be bound as a parameter the way a value can, so it has to be
        // checked before it becomes part of the SQL. The call throws DbError, and the count below
        // shows that no row was left behind for OTHERPC.
        Dataset bad(&app->branch());
        QVERIFY_THROWS_EXCEPTION(
            DbError, LocalConfigLogic(bad).openMachineRow(
                         QStringLiteral("OTHERPC"), QStringLiteral("SN"),
                         {{QStringLiteral("ReportFormat) VALUES ('x'); --"), QStringLiteral("1")}}));
        QCOMPARE(rows(QStringLiteral("OTHERPC"), QStringLiteral("SN")), 0);
    }
};

// The page 本机参数 over the open machine row, and the cash drawer it configures.
class TstLocalConfigPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Declared after app, so it is destroyed first; it is built on app's context.
    std::unique_ptr<TFrmOv_LocalConfig> page;

    Dataset& row() { return app->ctx().cyDm().qrySys_LocalConfig; }
    // Reads the column from the table and not from the dataset, which lets a test tell a value in
    // memory from a saved one. The column name goes into the SQL text, so pass only fixed names.
    QString stored(const QString& column)
    {
        return app->branch()
            .scalar(
                QStringLiteral(
                    "SELECT %1 FROM CY_LocalConfig WHERE CurPosName = 'TESTPC' AND MokuanID = 'SN'")
                    .arg(column))
            .toString();
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // Must come before the page is made, since the page shows the row this call opens.
        LocalConfigLogic(row()).openMachineRow(QStringLiteral("TESTPC"), QStringLiteral("SN"));
        page = std::make_unique<TFrmOv_LocalConfig>(app->ctx());
        page->show();
    }
    void cleanup()
    {
        page.reset();
        app.reset();
    }

    // Follows one value through both places: after the click the dataset has A5 and the table
    // still 75, and after the save button both have A5.
    void showsTheRowAndSaves()
    {
        QCOMPARE(page->ReportFormat->code(), QStringLiteral("75"));
        QCOMPARE(page->LabelHeader->text(),
                 QStringLiteral(">>本机系统变量设置，只对本计算机有效 "));
        // There is one row for each computer and module, so the page offers neither adding nor
        // deleting.
        QVERIFY(page->btnAdd->isHidden());
        QVERIFY(page->btnDel->isHidden());
        QCOMPARE(page->pgc->tabText(page->pgc->indexOf(page->TabSheet1)), QStringLiteral("设置一"));
        page->ReportFormat->button(QStringLiteral("A5"))->click();
        page->isCashbox->button(QStringLiteral("y"))->click();
        // Takes effect for the run at once, stored only by 保存.
        QCOMPARE(row().text(QStringLiteral("ReportFormat")), QStringLiteral("A5"));
        QCOMPARE(stored(QStringLiteral("ReportFormat")), QStringLiteral("75"));
        QTest::mouseClick(page->BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(stored(QStringLiteral("ReportFormat")), QStringLiteral("A5"));
        QCOMPARE(stored(QStringLiteral("isCashbox")), QStringLiteral("y"));
    }

    void warehousePicker_data()
    {
        // The column kept holds the expected id and name joined by a slash, such as W9/吧台仓.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kept");
        QTest::newRow("chosen") << "W9"
                                << "吧台仓"
                                << "W9/吧台仓";
        QTest::newRow("cancelled") << ""
                                   << ""
                                   << "W1/主吧";
        // This picker is closed as accepted but returns n for both fields, which has to count as
        // no choice.
        QTest::newRow("gave up") << "n"
                                 << "n"
                                 << "W1/主吧";
    }
    void warehousePicker()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, kept);
        // Starts from a known warehouse, so that a cancelled choice can be seen to leave W1 in
        // place.
        row().edit();
        row().setValue(QStringLiteral("WarehouseID"), QStringLiteral("W1"));
        row().setValue(QStringLiteral("WarehouseName"), QStringLiteral("主吧"));
        row().post();
        // Fills in the picker as a user would. An empty id gives Rejected; the other two cases
        // give Accepted, so the page cannot go by the dialog result alone.
        app->dialogs.on(QStringLiteral("TFrmCK_WarehouseChoice"), [&](QDialog& d) {
            auto& picker = static_cast<TFrmCK_WarehouseChoice&>(d);
            picker.WarehouseID = id;
            picker.WarehouseName = name;
            return id.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        page->BtnWarehouseClick();
        QCOMPARE(row().text(QStringLiteral("WarehouseID")) + u'/' +
                     row().text(QStringLiteral("WarehouseName")),
                 kept);
        // The label must follow the row. section() takes the part after the slash, so W9/吧台仓 gives
        // 吧台仓.
        QCOMPARE(page->WarehouseName->text(), kept.section(u'/', 1));
    }

    void cashboxProgramFromTheFileDialog()
    {
        // The function replaces the file dialog, so the test runs without a user.
        page->chooseCashboxProgram = [] { return QStringLiteral("/opt/drawer/open.exe"); };
        page->BtnCashboxProgramClick();
        QCOMPARE(page->CashboxProgram->text(), QStringLiteral("/opt/drawer/open.exe"));
        // An empty path stands for a cancelled dialog; the program chosen before has to stay.
        page->chooseCashboxProgram = [] { return QString(); };
        page->BtnCashboxProgramClick();
        QCOMPARE(row().text(QStringLiteral("CashboxProgram")),
                 QStringLiteral("/opt/drawer/open.exe"));
    }

    // Only an executable file inside the drivers folder is started, as it is named, with
    // no arguments.
    void cashDrawer_data()
    {
        // The mark @drivers stands for the full path of the drivers folder, which is known only at
        // run time and is filled in by cashDrawer().
        QTest::addColumn<QString>("isCashbox");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("started");
        QTest::newRow("bare name") << "y"
                                   << "open-drawer" << true;
        QTest::newRow("full path inside") << "y"
                                          << "@drivers/open-drawer" << true;
        QTest::newRow("drawer off") << "n"
                                    << "open-drawer" << false;
        QTest::newRow("empty") << "y"
                               << "" << false;
        QTest::newRow("missing") << "y"
                                 << "nothing-here" << false;
        QTest::newRow("not executable") << "y"
                                        << "readme.txt" << false;
        QTest::newRow("climbs out") << "y"
                                    << "../outside" << false;
        // An existing program on a Unix system, refused because of where it is.
        QTest::newRow("elsewhere") << "y"
                                   << "/bin/sh" << false;
        // The whole setting is taken as one file name. No such file exists, so nothing is started,
        // although open-drawer alone would be.
        QTest::newRow("command line") << "y"
                                      << "open-drawer --all; rm -rf x" << false;
        QTest::newRow("folder") << "y"
                                << "sub" << false;
    }
    void cashDrawer()
    {
        QFETCH(QString, isCashbox);
        QFETCH(QString, setting);
        QFETCH(bool, started);
        const QDir dir(app->programDir());
        QVERIFY(dir.mkpath(QStringLiteral("drivers/sub")));
        // Writes a small script and, if asked, adds the owner's execute permission to those the
        // file already has.
        const auto makeFile = [](const QString& path, bool executable) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            if (executable)
                f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        };
        makeFile(dir.filePath(QStringLiteral("drivers/open-drawer")), true);
        // Lies in the right folder, so only the missing execute permission can be the reason for
        // refusing it.
        makeFile(dir.filePath(QStringLiteral("drivers/readme.txt")), false);
        // Executable and one level above drivers, which is where ../outside leads. Its refusal
        // therefore comes from the place and not from the permission.
        makeFile(dir.filePath(QStringLiteral("outside")), true);
        QString value = setting;
        value.replace(QStringLiteral("@drivers"), dir.filePath(QStringLiteral("drivers")));
        // Posting to the shared dataset is enough here; the drawer gets its settings through the
        // same context and nothing is saved from the page.
        row().edit();
        row().setValue(QStringLiteral("isCashbox"), isCashbox);
        row().setValue(QStringLiteral("CashboxProgram"), value);
        row().post();

        QStringList launched;
        CashDrawer drawer(app->ctx());
        // Takes the place of starting a process: it notes the program and reports success, so that
        // no test runs anything.
        drawer.setLauncher([&](const QString& program) {
            launched << program;
            return true;
        });
        QCOMPARE(drawer.open(), started);
        // Checked besides the return value, so that a refused setting is known not to have reached
        // the launcher at all.
        QCOMPARE(launched.size(), started ? 1 : 0);
        // Both the bare name and the full path must arrive as the same canonical path, absolute
        // and with links resolved.
        if (started)
            QCOMPARE(
                launched.first(),
                QFileInfo(dir.filePath(QStringLiteral("drivers/open-drawer"))).canonicalFilePath());
    }
};

// Both test classes are defined in this .cpp file, so the one .moc file included below carries the
// meta-object code of both.
KORVANE_TEST_CLASS(TstMachineRow)
KORVANE_TEST_CLASS(TstLocalConfigPage)
#include "tst_localconfig.moc"
