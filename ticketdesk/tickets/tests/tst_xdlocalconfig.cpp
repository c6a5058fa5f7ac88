/*
 * Drives the local settings window through its own controls and checks what each choice does to
 * the row for machine TESTPC and module JSF. The same row is looked at from two sides: row() is
 * the dataset the window edits in memory, and stored() is a direct query on the branch table. A
 * choice shows in the first at once and in the second only after the save button, so the order of
 * choosing, comparing and saving matters. Pickers and prompts are answered and recorded by the
 * test app, so no test waits for a person.
 */
#include "DemoTicketOffice.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/shell/CashDrawer.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "ticketdesk/tickets/TicketMachineRow.h"
#include "ticketdesk/tickets/XdLocalConfig.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace korvane;

// The ticket office's 本机参数 over this computer's held 'JSF' row.
class TstXdLocalConfig : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Declared after app so that it is destroyed first, since the window is built on app's
    // context.
    std::unique_ptr<TFrmXD_LocalConfig> w;

    // A reference to the dataset the window works on, not a copy, and good only while app lives.
    Dataset& row() { return app->ctx().cyDm().qrySys_LocalConfig; }
    // column names come from the test's own table
    QString stored(const QString& column)
    {
        // SQL cannot bind a column name as a parameter, so it is put into the statement text.
        const QVariant v = app->branch().scalar(
            QStringLiteral("SELECT %1 FROM CY_LocalConfig WHERE CurPosName = 'TESTPC'"
                           " AND MokuanID = 'JSF'")
                .arg(column));
        // NULL becomes an empty string, which lets a column that was never set match an empty
        // "before" value.
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    // Finds a control by object name and works it by its visible caption, according to its type.
    // The check macros return from this helper only, so after a failure the calling test still
    // goes on to its next line.
    void choose(const QString& control, const QString& caption)
    {
        QWidget* c = w->findChild<QWidget*>(control);
        QVERIFY2(c, qPrintable(control));
        if (auto* group = qobject_cast<RadioGroup*>(c)) {
            for (QRadioButton* b : group->buttons())
                if (b->text() == caption) {
                    // click() emits clicked() as a real press does, which setChecked() would not.
                    // Returning here skips the QFAIL below.
                    b->click();
                    return;
                }
            QFAIL(qPrintable(QStringLiteral("no button ") + caption));
        } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
            // findText() gives -1 for an unknown caption, and setCurrentIndex(-1) would quietly
            // clear the choice, so the index is checked first.
            const int at = combo->findText(caption);
            QVERIFY2(at >= 0, qPrintable(caption));
            combo->setCurrentIndex(at);
        } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
            // Real key events make the edit emit textEdited(), which setText() does not. Without
            // clear() the typed 3 would join the stored 1 in the copies case.
            edit->clear();
            QTest::keyClicks(edit, caption);
        }
    }

private Q_SLOTS:
    // Runs before each test and each data row, so no case sees another's edits. The machine row is
    // opened before the window is built, so the window has a row to show.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->ctx().setModuleCode(QStringLiteral("JSF"));
        app->start();
        openTicketdeskMachineRow(row(), QStringLiteral("TESTPC"));
        w = std::make_unique<TFrmXD_LocalConfig>(app->ctx());
        w->show();
    }
    void cleanup()
    {
        // The window goes before the app whose context it uses.
        w.reset();
        app.reset();
    }

    void layout()
    {
        QCOMPARE(w->LabelHeader->text(), QStringLiteral(">>本机系统变量设置，只对本计算机有效 "));
        QVERIFY(w->btnAdd->isHidden());
        QVERIFY(w->btnDel->isHidden());
        QCOMPARE(w->pgc->count(), 2);
        QCOMPARE(w->pgc->tabText(0), QStringLiteral("设置一"));
        QCOMPARE(w->pgc->tabText(1), QStringLiteral("设置二"));
        QCOMPARE(w->pgc->widget(1), w->TabSheet2);
        QVERIFY(w->TabSheet2->isAncestorOf(w->WarehouseName));
        QVERIFY(w->TabSheet2->isAncestorOf(w->CashboxProgram));
        QVERIFY(w->WarehouseName->isReadOnly());
        QCOMPARE(w->ReportFormat->code(), QStringLiteral("75"));
        // currentText() is the caption, while the row holds the port in lower case, as the com1
        // and com3 codes below show.
        QCOMPARE(w->ClientShowCom->currentText(), QStringLiteral("COM1"));
    }

    // What each control stores: the code, never the caption; held at once, written by 保存.
    void storedCodes_data()
    {
        // The control name is also the column name, so one string finds the widget, the held field
        // and the stored value.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("code");
        QTest::newRow("port") << "ClientShowCom" << "com1" << "COM3" << "com3";
        // An empty "before" means the row is used as init() opened it, and the table must still
        // read empty until the save.
        QTest::newRow("display") << "ClientShowType" << "" << "川田科技DIY-POS PD-LED8"
                                 << "DIYPOSPDLED8";
        QTest::newRow("paper A5") << "ReportFormat" << "75" << "帐单纸宽度为A5(148mm)" << "A5";
        QTest::newRow("paper 114") << "ReportFormat" << "75" << "帐单纸宽度为114mm" << "114";
        // These two rows go opposite ways, so a control that wrote one fixed code would fail one
        // of them.
        QTest::newRow("signer") << "KeyOperatorAuditMode" << "0" << "签字审核模式" << "1";
        QTest::newRow("authority") << "KeyOperatorAuditMode" << "1" << "权限审核模式" << "0";
        QTest::newRow("amount received") << "isAutoWriteGetMoney" << "n" << "是" << "y";
        QTest::newRow("pole display") << "isClientShow" << "n" << "是" << "y";
        QTest::newRow("cash drawer") << "isCashbox" << "n" << "是" << "y";
        QTest::newRow("quantity field") << "isEnterNumberInput" << "y" << "否" << "n";
        QTest::newRow("copies") << "CheckPrintZs" << "1" << "3" << "3";
    }
    void storedCodes()
    {
        QFETCH(QString, control);
        QFETCH(QString, before);
        QFETCH(QString, caption);
        QFETCH(QString, code);
        // The old value is posted to the row first, then the window is shown again so that it
        // opens on that value.
        if (!before.isEmpty()) {
            row().edit();
            row().setValue(control, before);
            row().post();
            w->hide();
            w->show();
        }
        choose(control, caption);
        // For the port case the held row reads com3 here while the table still reads com1; only
        // the click on BtnSave brings the table to com3.
        QCOMPARE(row().text(control).trimmed(), code);
        QCOMPARE(stored(control), before);
        QTest::mouseClick(w->BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(stored(control), code);
    }

    void warehousePicker_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kept");
        // The last column is the id and name expected afterwards. 001/主吧 is the pair seeded below,
        // so the other two cases expect no change.
        QTest::newRow("chosen") << "002" << "前台吧台" << "002/前台吧台";
        QTest::newRow("cancelled") << "" << "" << "001/主吧";
        // The picker is accepted here, yet an id without a name must be ignored just as a
        // cancelled choice is.
        QTest::newRow("no name") << "003" << "" << "001/主吧";
    }
    void warehousePicker()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, kept);
        row().edit();
        row().setValue(QStringLiteral("WarehouseID"), QStringLiteral("001"));
        row().setValue(QStringLiteral("WarehouseName"), QStringLiteral("主吧"));
        row().post();
        // Stands in for the user: it fills the picker's public fields and returns the dialog
        // result, with an empty id meaning cancel. The cast relies on the registered name being
        // that of the class.
        app->dialogs.on(QStringLiteral("TFrmCK_WarehouseChoice"), [&](QDialog& d) {
            auto& picker = static_cast<TFrmCK_WarehouseChoice&>(d);
            picker.WarehouseID = id;
            picker.WarehouseName = name;
            return id.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        QTest::mouseClick(w->BtnWarehouse, Qt::LeftButton);
        QCOMPARE(app->dialogs.shown, QStringList{QStringLiteral("TFrmCK_WarehouseChoice")});
        QCOMPARE(row().text(QStringLiteral("WarehouseID")) + u'/' +
                     row().text(QStringLiteral("WarehouseName")),
                 kept);
        // Takes what follows the slash, so 002/前台吧台 gives 前台吧台.
        QCOMPARE(w->WarehouseName->text(), kept.section(u'/', 1));
        // A cancelled picker leaves the row as it was, not even in edit.
        QCOMPARE(row().isEditing(), kept != u"001/主吧");
    }

    // The file dialog opens on the drivers folder the drawer starts programs from.
    void drawerProgramDialog()
    {
        const QString drivers = CashDrawer(app->ctx()).driversDir();
        QVERIFY(QDir().mkpath(drivers));
        // Nothing creates this file; the test compares only its path.
        const QString program = QDir(drivers).filePath(QStringLiteral("opendrawer.exe"));
        QString openedOn;
        // Captured by reference, so one handler serves both rounds: it cancels first, then picks
        // the program once this is set to true.
        bool choose = false;
        app->dialogs.on(QStringLiteral("CashboxProgramDialog"), [&](QDialog& d) {
            auto& dialog = static_cast<QFileDialog&>(d);
            openedOn = dialog.directory().absolutePath();
            if (!choose)
                return int(QDialog::Rejected);
            dialog.selectFile(program);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(w->BtnCashboxProgram, Qt::LeftButton);
        QCOMPARE(openedOn, QDir(drivers).absolutePath());
        QCOMPARE(row().text(QStringLiteral("CashboxProgram")), QString());
        QVERIFY(!row().isEditing());

        choose = true;
        QTest::mouseClick(w->BtnCashboxProgram, Qt::LeftButton);
        QCOMPARE(row().text(QStringLiteral("CashboxProgram")), program);
        QCOMPARE(w->CashboxProgram->text(), program);
    }

    // A save that fails says so and keeps what the operator chose, ready to save again.
    void failedSaveKeepsTheValues()
    {
        choose(QStringLiteral("ReportFormat"), QStringLiteral("帐单纸宽度为A4(210mm)"));
        choose(QStringLiteral("ClientShowCom"), QStringLiteral("COM2"));
        // With the table row gone the save has nothing to update, which forces the failure while
        // the dataset still holds both choices.
        app->branch().exec(QStringLiteral("DELETE FROM CY_LocalConfig"));
        QTest::mouseClick(w->BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("保存失败!")});
        QVERIFY(row().isEditing());
        QCOMPARE(row().text(QStringLiteral("ReportFormat")), QStringLiteral("A4"));
        QCOMPARE(w->ReportFormat->code(), QStringLiteral("A4"));
        QCOMPARE(w->ClientShowCom->currentText(), QStringLiteral("COM2"));

        // The row is back (another start made it again): the same values save now.
        Dataset again(&app->branch());
        // Opening through a second dataset puts the table row back without touching the window's
        // own dataset and its unsaved edits.
        openTicketdeskMachineRow(again, QStringLiteral("TESTPC"));
        QTest::mouseClick(w->BtnSave, Qt::LeftButton);
        // The list still starts with the failure message, so only the last entry is compared.
        QCOMPARE(app->prompt.texts().last(), QStringLiteral("保存成功!"));
        QCOMPARE(stored(QStringLiteral("ReportFormat")), QStringLiteral("A4"));
        QCOMPARE(stored(QStringLiteral("ClientShowCom")), QStringLiteral("com2"));
    }

    void screenshots()
    {
        // The window from init() must go before its app is replaced by a fresh one for the demo
        // data.
        w.reset();
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app);
        w = std::make_unique<TFrmXD_LocalConfig>(app->ctx());
        // The desk's screen, which the window fills maximised.
        w->setWindowState(Qt::WindowNoState);
        w->resize(1366, 768);
        w->show();
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("ticketdesk_localconfig_1")));
        w->pgc->setCurrentIndex(1);
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("ticketdesk_localconfig_2")));
        QVERIFY(test::fitsDeskScreen(w.get()));
    }
};

KORVANE_TEST_CLASS(TstXdLocalConfig)
#include "tst_xdlocalconfig.moc"
