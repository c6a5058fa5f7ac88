/*
 * Drives the payroll windows through their own widgets over a freshly loaded demo venue, then
 * checks the result in the database, in the prompts and on disk. Qt Test runs init() before each
 * test function and each data row, so a test may change tables with plain SQL without touching the
 * next one. A typical test prepares rows, builds a window on the stack, shows it, acts on it and
 * reads the tables back with value(). Answers to questions are set before the click that raises
 * them, because click() returns only when the handler has finished.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/app/MainMenu.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/hr/Payroll.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace korvane;

// The payroll windows over the demo venue.
class TstPayrollWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    Db& db() { return app->branch(); }
    QString value(const QString& sql) { return db().scalar(sql).toString(); }
    // Pending events are processed before returning, so the caller can read or click widgets
    // straight after the call.
    void show(QWidget* w)
    {
        w->resize(1280, 720);
        w->show();
        QApplication::processEvents();
    }

private slots:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The demo is made at the clock's time, so its payroll month is the one the windows
        // open at any hour (before dawn the business day is still yesterday's).
        const QDateTime now(QDate::currentDate(), QTime(11, 20));
        app->clock.set(now);
        dbtool::VenueInitOptions demo;
        demo.demoMadeAt = now;
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), demo);
        // The venue's own company row, which a new venue gets before the demo rows.
        db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '演示温泉会所')"
                  " ON CONFLICT (HotelID) DO NOTHING");
        // loginAs() is given the account's OpLsh, which is looked up here from the staff number.
        app->loginAs(value("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0004'"));
    }
    void cleanup() { app.reset(); }

    void registeredEntries_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("right");
        QTest::newRow("pay items") << "TFrmGZ_ItemExpression" << 681;
        QTest::newRow("base salaries") << "TFrmGZ_BaseStandard" << 682;
        QTest::newRow("monthly payroll") << "TFrmGZ_PutoutByMonth" << 683;
        QTest::newRow("bank file") << "TFrmGZ_BankPutoutByMonth" << 684;
        QTest::newRow("policy") << "TFrmGZ_Config" << 685;
    }
    // Three places must agree on a window: the registry has a factory under its class name, the
    // built widget carries that name as its object name, and the main menu lists it with the
    // expected right.
    void registeredEntries()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, right);
        WindowRegistry registry;
        registerBackofficeWindows(registry);
        const WindowFactory make = registry.lookup(windowClass);
        // A failed lookup ends the test here, before the factory is called.
        QVERIFY(make);
        std::unique_ptr<QWidget> w(make(app->ctx(), nullptr));
        QCOMPARE(w->objectName(), windowClass);
        bool listed = false;
        // The loop goes on after a match, so every menu entry for the class must carry the right.
        // Entries without a window class are skipped, and `listed` catches the case where none
        // matched.
        for (const MainEntry& e : mainEntries())
            if (e.windowClass && windowClass == QLatin1String(e.windowClass)) {
                listed = true;
                QCOMPARE(e.right, right);
            }
        QVERIFY(listed);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* n : {"gz_itemexpression", "gz_basestandard", "gz_putoutbymonth",
                              "gz_bankputoutbymonth", "gz_config"})
            QTest::newRow(n) << QString(n);
    }
    void screenshots()
    {
        QFETCH(QString, name);
        AppContext& ctx = app->ctx();
        std::unique_ptr<QWidget> w;
        // A name without its own branch falls through to the policy window, so a new row in the
        // data function also needs a branch here.
        if (name == "gz_itemexpression")
            w = std::make_unique<TFrmGZ_ItemExpression>(ctx);
        else if (name == "gz_basestandard")
            w = std::make_unique<TFrmGZ_BaseStandard>(ctx);
        else if (name == "gz_putoutbymonth")
            w = std::make_unique<TFrmGZ_PutoutByMonth>(ctx);
        else if (name == "gz_bankputoutbymonth")
            w = std::make_unique<TFrmGZ_BankPutoutByMonth>(ctx);
        else
            w = std::make_unique<TFrmGZ_Config>(ctx);
        // The policy window is shown at its own size, while the others are resized to 1280 by 720.
        if (name == "gz_config")
            w->show();
        else
            show(w.get());
        QApplication::processEvents();
        // Over the demo venue: the base list holds the technicians too, the month's payroll
        // the salaried staff only.
        const QStringList staff = test::gridColumnTexts(w->findChild<DbGrid*>(QStringLiteral("DBGrid1")),
                                                        QStringLiteral("工号"));
        if (name == "gz_basestandard")
            for (const char* sn : {"1003", "1005", "2002"})
                QVERIFY2(staff.contains(QLatin1String(sn)), sn);
        // The cast gives null for the other windows, so this block runs for the monthly payroll
        // alone.
        if (auto* m = qobject_cast<TFrmGZ_PutoutByMonth*>(w.get())) {
            for (const char* sn : {"1003", "1005"})
                QVERIFY2(staff.contains(QLatin1String(sn)), sn);
            QVERIFY(!staff.contains(QStringLiteral("2002")));
            // The totals are worked out before lookFaults() examines the window, so the check
            // covers the window with them in place.
            m->btnTotalClick();
        }
        QApplication::processEvents();
        const QStringList faults = test::lookFaults(w.get(), name);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The grid's columns are the used items, titled with their names.
    void gridColumnsFromItems()
    {
        TFrmGZ_BaseStandard w(app->ctx());
        show(&w);
        const auto& cols = w.DBGrid1->datasetModel()->columns();
        QStringList titles;
        for (const GridColumn& c : cols)
            titles << c.caption;
        // Two fixed columns, staff number and name, come first and the items follow, so the first
        // item is column 2.
        QCOMPARE(titles, QStringList({"工号", "姓名", "基本工资", "推销提成", "迟到扣款"}));
        db().exec("UPDATE GZ_Item SET IsUse = 'n' WHERE FieldName = '推销提成'");
        // setText() does not emit textEdited, so the signal is emitted by hand to start the search
        // as typing would.
        w.EdtFindSN->setText("10");
        emit w.EdtFindSN->textEdited("10");
        // The window was already open when the item was switched off. The search has to rebuild
        // the columns too: five less the unused one leaves four.
        QCOMPARE(w.DBGrid1->datasetModel()->columns().size(), 4);
        for (int r = 0; r < w.qryBase.rowCount(); ++r)
            QVERIFY(w.qryBase.valueAt(r, "EmployeSN").toString().contains("10"));
    }

    // An amount typed into the grid is posted the window's way when the row is left.
    void gridEditPostsTheRow()
    {
        // Both flags start as 'y' in all rows, so an "nn" below can only come from posting the
        // edited row.
        db().exec("UPDATE GZ_BaseStandard SET isTransfer = 'y', isBackup = 'y'");
        TFrmGZ_BaseStandard w(app->ctx());
        show(&w);
        // The number comes from the dataset's current record while the edit goes to model row 0,
        // so the test relies on the window opening on its first row.
        const QString sn = w.qryBase.text("EmployeSN");
        // Amounts are stored in a column named by the item's FieldCode, not by its title.
        const QString code = value("SELECT FieldCode FROM GZ_Item WHERE FieldName = '推销提成'");
        DatasetModel* m = w.DBGrid1->datasetModel();
        QVERIFY(m->setData(m->index(0, 3), "88.5", Qt::EditRole));
        // Column 3 is the second item, after number, name and base salary. Moving to row 1 leaves
        // the edited row, and that is what posts it.
        w.DBGrid1->setCurrentIndex(m->index(1, 3));
        QApplication::processEvents();
        QCOMPARE(value("SELECT isTransfer || isBackup FROM GZ_BaseStandard WHERE EmployeSN = '" + sn + "'"), "nn");
        QCOMPARE(value("SELECT " + code + " FROM GZ_BaseStandard WHERE EmployeSN = '" + sn + "'").toDouble(), 88.5);
    }

    // The lock follows the current row: a system item disables the name box and refuses deletion,
    // and moving to an ordinary item enables the box again.
    void systemItemLocked()
    {
        db().exec("UPDATE GZ_Item SET IsSystem = 'y' WHERE FieldName = '基本工资'");
        TFrmGZ_ItemExpression w(app->ctx());
        show(&w);
        QVERIFY(w.qryItem.locate("FieldName", "基本工资"));
        QApplication::processEvents();
        QVERIFY(!w.EdtFieldName->isEnabled());
        w.btnDel->click();
        QCOMPARE(app->prompt.last(), "系统定义基本工资项目,不能删除!");
        QVERIFY(w.qryItem.locate("FieldName", "推销提成"));
        QVERIFY(w.EdtFieldName->isEnabled());
    }

    // Deleting an item asks first: No keeps it and its amounts.
    void deleteAsksFirst()
    {
        TFrmGZ_ItemExpression w(app->ctx());
        show(&w);
        QVERIFY(w.qryItem.locate("FieldName", "迟到扣款"));
        const QString code = w.qryItem.text("FieldCode");
        app->prompt.answer(false);
        w.btnDel->click();
        QCOMPARE(app->prompt.unexpectedQuestions, 0);
        QCOMPARE(value("SELECT COUNT(*) FROM GZ_Item WHERE FieldName = '迟到扣款'"), "1");
        // This reads the item's own column, so it holds only if the column and the amount in it
        // both survived the No.
        QCOMPARE(value("SELECT " + code + " FROM GZ_BaseStandard WHERE EmployeSN = '1003'").toDouble(), 50.0);
        app->prompt.answer(true);
        w.btnDel->click();
        QCOMPARE(app->prompt.last(), "删除成功!");
        QCOMPARE(value("SELECT COUNT(*) FROM GZ_Item WHERE FieldName = '迟到扣款'"), "0");
    }

    // A month already generated is rebuilt only after Yes.
    void regenerationAsks()
    {
        TFrmGZ_PutoutByMonth w(app->ctx());
        show(&w);
        const QString year = w.EdtYear->text(), month = w.EdtMonth->text();
        const QString sn = w.qryPutout.text("EmployeSN");
        const QString code = value("SELECT FieldCode FROM GZ_Item WHERE FieldName = '基本工资'");
        // The marker 1 tells the two answers apart: it must still be there after No, and a rebuilt
        // salary must be above it after Yes.
        db().exec("UPDATE GZ_PutoutByMonth SET " + code + " = 1 WHERE EmployeSN = :sn", {{"sn", sn}});
        app->prompt.answer(false);
        w.btnGenerate->click();
        QCOMPARE(app->prompt.entries.last().text, "该月份的工资已经生成过,是否重新生成?");
        QCOMPARE(value("SELECT " + code + " FROM GZ_PutoutByMonth WHERE EmployeSN = '" + sn + "'").toDouble(), 1.0);
        app->prompt.answer(true);
        w.btnGenerate->click();
        QCOMPARE(app->prompt.unexpectedQuestions, 0);
        QVERIFY(value("SELECT " + code + " FROM GZ_PutoutByMonth WHERE EmployeSN = '" + sn + "'").toDouble() > 1.0);
        // The rebuilt month has as many rows as there are base rows with isWaiter 'n', so
        // technicians get none.
        QCOMPARE(value("SELECT COUNT(*) FROM GZ_PutoutByMonth WHERE ByYear = '" + year + "' AND ByMonth = '" + month + "'"),
                 value("SELECT COUNT(*) FROM GZ_BaseStandard WHERE isWaiter = 'n'"));
        // A month typed as a single digit is refused with the format message.
        w.EdtMonth->setText("1");
        w.btnGenerate->click();
        QCOMPARE(app->prompt.last(), "月份格式不正确!");
    }

    void bankFileWrittenOrNot_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    // A cancelled save dialog writes no file anywhere.
    void bankFileWrittenOrNot()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString path = dir.filePath("bank.txt");
        const QString old = QDir::currentPath();
        // The working directory becomes the temporary one, so a file written under a bare default
        // name would land where the test looks for it.
        QDir::setCurrent(dir.path());
        // The path is selected even when the dialog is rejected, so in the cancelled row only the
        // dialog's result keeps the file from being written.
        app->dialogs.on("BankFileSaveDialog", [&](QDialog& d) {
            auto& fd = static_cast<QFileDialog&>(d);
            fd.selectFile(path);
            return accept ? QDialog::Accepted : QDialog::Rejected;
        });
        TFrmGZ_BankPutoutByMonth w(app->ctx());
        show(&w);
        w.LstAvailable->setCurrentRow(w.LstAvailable->count() - 1);
        w.findChild<QPushButton*>("btnOne")->click();
        // One column is chosen, yet the header expected below has four names, so the window
        // supplies the other three itself.
        QCOMPARE(w.LstChosen->count(), 1);
        w.CmbSeparator->setCurrentIndex(2);
        w.btnMakeFile->click();
        QDir::setCurrent(old);
        QCOMPARE(QFile::exists(path), accept);
        QVERIFY(!QFile::exists(dir.filePath("银行代发工资.txt")));
        if (accept) {
            QCOMPARE(app->prompt.last(), "银行代发工资文档输出成功!");
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray first = f.readLine();
            // readLine() keeps the line end, so this checks the GB18030 encoding, the comma and
            // the CRLF together.
            QCOMPARE(QStringDecoder("GB18030").decode(first), QString("工号,当前日期,工资帐号,实发工资\r\n"));
        }
    }

    void policyWindowCreatesItsRow()
    {
        // With the row gone, a save that merely updated would leave the count below at 0.
        db().exec("DELETE FROM Gz_Config");
        TFrmGZ_Config w(app->ctx());
        w.show();
        QApplication::processEvents();
        auto* edit = w.findChild<QLineEdit*>("EdtCalGzStartHour0");
        QVERIFY(edit);
        edit->setText("3");
        emit edit->textEdited("3");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), "保存成功!");
        QCOMPARE(value("SELECT COUNT(*) FROM Gz_Config WHERE CalGzStartHour0 = 3"), "1");
    }
};

KORVANE_TEST_CLASS(TstPayrollWindows)
#include "tst_payrollwindows.moc"
