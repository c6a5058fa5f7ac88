/*
 * Drives the staff windows through their own buttons and fields, then checks what the user is told
 * and what reached the database. Before a test or a data row runs, a new application is started,
 * loaded with the demo venue and logged in; afterwards it is thrown away, so changed rows don't
 * carry over. Questions and dialogs are answered by replies and handlers that must be set before
 * the click that needs them, since a click runs its whole action before returning. Lists and the
 * editors opened from them share the datasets in hrDm, so placing the current row with locate
 * decides which record an editor or a delete works on. The audit tests pass the editor a dataset
 * of their own instead.
 */
#include "Screenshots.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/app/MainMenu.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/hr/Employe.h"
#include "backoffice/hr/EmployeLogic.h"
#include "backoffice/hr/HrOther.h"
#include "backoffice/hr/HrRecords.h"
#include "backoffice/hr/QryInFrm.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"

#include <QComboBox>
#include <QHash>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QImage>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane;

// The staff windows over the demo venue, logged in as its HR clerk.
class TstHrWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // The demo venue's records of each list: days before today and staff number, in the
    // order of their dates.
    const QHash<QString, QList<QPair<int, QString>>> demoMonthRows{
        {"hr_awardpunish",
         {{26, "2002"}, {21, "3102"}, {17, "1003"}, {12, "3005"}, {8, "1006"}, {4, "2001"}, {1, "3103"}}},
        {"hr_leave",
         {{27, "3006"}, {22, "1004"}, {18, "3010"}, {14, "2101"}, {9, "3103"}, {5, "2002"}, {2, "3012"}}},
        {"hr_departmentmove", {{10, "1006"}}},
        {"hr_dimission", {{6, "3102"}}}};

    // The reference belongs to the application made in init, so it must not be kept past cleanup.
    Db& db() { return app->branch(); }
    // Results come back as text, so counts are compared with "0" or "1" in quotes. A NULL or a
    // missing row gives an empty string, which lets one comparison catch both.
    QString value(const QString& sql) { return db().scalar(sql).toString(); }

    // Walks the whole tree, children included, and compares the key stored in column 0 under
    // Qt::UserRole, not the text shown. Gives nullptr when the key is absent, so callers check the
    // result before using it.
    QTreeWidgetItem* node(QTreeWidget* tree, const QString& key)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        return nullptr;
    }

private slots:
    // Qt Test calls this before each data row as well as before each plain test, so rows of one
    // table can't see each other's changes.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The day is the real current one and only the time is fixed. The demo rows are placed by
        // days before today, so a clock on another day would move them out of the month the lists
        // show.
        app->clock.set(QDateTime(QDate::currentDate(), QTime(11, 20)));
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        // The venue's own company row, which a new venue gets before the demo rows.
        db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '演示温泉会所')"
                  " ON CONFLICT (HotelID) DO NOTHING");
        // The login takes the account's key, not the staff number, so the key is looked up here,
        // after the demo rows are loaded. Number 0004 is the logged-in clerk, which is why later
        // queries for a victim employee leave it out.
        app->loginAs(value("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0004'"));
    }
    // Windows are locals of the test functions and are gone by now, so none of them outlives the
    // context it was built on.
    void cleanup() { app.reset(); }

    // The back office's entries open the staff windows the program registers, behind
    // their rights.
    void registeredEntries_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("right");
        QTest::newRow("staff file") << "TFrmHR_Employe" << 401;
        QTest::newRow("leave") << "TFrmHR_Leave" << 787;
        QTest::newRow("awards") << "TFrmHR_AwardPunish" << 402;
        QTest::newRow("transfers") << "TFrmHR_DepartmentMove" << 403;
        QTest::newRow("dimissions") << "TFrmHR_Dimission" << 404;
        QTest::newRow("base lists") << "TFrmHR_Other" << 406;
    }
    // Two tables must agree: the registry has to know how to build the window class, and the menu
    // has to list the same class under the expected right. A window missing from either one fails
    // here.
    void registeredEntries()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, right);
        WindowRegistry registry;
        registerBackofficeWindows(registry);
        // The lookup result is tested before it is called, so an unregistered class fails the test
        // rather than crashing it.
        const WindowFactory make = registry.lookup(windowClass);
        QVERIFY(make);
        std::unique_ptr<QWidget> w(make(app->ctx(), nullptr));
        QCOMPARE(w->objectName(), windowClass);
        // The comparison in the loop runs only on a match. Without this flag a class that the menu
        // doesn't list would pass with nothing compared.
        bool listed = false;
        // An entry may have a null windowClass, so the pointer is tested before it is wrapped for
        // the comparison. The loop doesn't stop at the first match, so a class listed twice must
        // have the same right both times.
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
        // The name does more than label the picture: its beginning selects the window to build and
        // the ending "detail" asks for the editor on top of the list.
        for (const char* n : {"hr_employe", "hr_employedetail", "hr_other", "hr_qryinfrm",
                              "hr_awardpunish", "hr_awardpunishdetail", "hr_leave",
                              "hr_leavedetail", "hr_departmentmove", "hr_departmentmovedetail",
                              "hr_dimission", "hr_dimissiondetail"})
            QTest::newRow(n) << QString(n);
    }
    // Builds the list, and for a detail name its editor too, then runs the look checks on the
    // front one. Record lists are also compared with the demo rows of the current month.
    void screenshots()
    {
        QFETCH(QString, name);
        AppContext& ctx = app->ctx();
        // Locals are destroyed in reverse order, so the editor declared second goes before the
        // list whose rows it works on.
        std::unique_ptr<QWidget> list, editor;
        // Handling the pending events after show lets layout and painting take place before the
        // window is inspected.
        const auto show = [](QWidget* w) {
            w->show();
            QApplication::processEvents();
        };
        if (name == "hr_employe" || name == "hr_employedetail") {
            list = std::make_unique<TFrmHR_Employe>(ctx);
            list->resize(1280, 720);
            show(list.get());
            if (name == "hr_employedetail") {
                // The editor's constructor takes no staff number. It works on the dataset's
                // current row, so the row has to be placed before the editor is built.
                ctx.hrDm().qryEmploye.locate("EmployeSN", "2002");
                editor = std::make_unique<TFrmHR_EmployeDetail>(ctx, "mod");
            }
        } else if (name == "hr_other") {
            auto* w = new TFrmHR_Other(ctx);
            list.reset(w);
            w->resize(1280, 720);
            show(w);
            w->pgc->setCurrentIndex(1);
        } else if (name == "hr_qryinfrm") {
            // This dialog needs no list behind it, so list stays null and the checks below must
            // not touch it for this name.
            editor = std::make_unique<TFrmHR_QryInFrm>(ctx, "Employe");
        } else if (name.startsWith("hr_awardpunish")) {
            list = std::make_unique<TFrmHR_AwardPunish>(ctx);
            list->resize(1280, 720);
            show(list.get());
            if (name.endsWith("detail"))
                editor = std::make_unique<TFrmHR_AwardPunishDetail>(ctx, "mod");
        } else if (name.startsWith("hr_leave")) {
            list = std::make_unique<TFrmHR_Leave>(ctx);
            list->resize(1280, 720);
            show(list.get());
            if (name.endsWith("detail"))
                editor = std::make_unique<TFrmHR_LeaveDetail>(ctx, "mod");
        } else if (name.startsWith("hr_departmentmove")) {
            list = std::make_unique<TFrmHR_DepartmentMove>(ctx);
            list->resize(1280, 720);
            show(list.get());
            if (name.endsWith("detail"))
                editor = std::make_unique<TFrmHR_DepartmentMoveDetail>(ctx);
        } else if (name.startsWith("hr_dimission")) {
            list = std::make_unique<TFrmHR_Dimission>(ctx);
            list->resize(1280, 720);
            show(list.get());
            if (name.endsWith("detail"))
                editor = std::make_unique<TFrmHR_DimissionDetail>(ctx);
        }
        // When both windows exist the editor is the one examined; the list was shown only to give
        // it rows.
        QWidget* shot = editor ? editor.get() : list.get();
        show(shot);
        const QStringList faults = test::lookFaults(shot, name);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // A record list shows this month's rows of the demo, by staff number.
        if (!editor && demoMonthRows.contains(name)) {
            // With today on the 15th, the award offsets 26, 21 and 17 fall in the month before and
            // are dropped, while 12, 8, 4 and 1 give the 3rd, 7th, 11th and 14th. The expected
            // column is then 3005, 1006, 2001, 3103. On the 1st no award is expected at all.
            const QDate today = app->ctx().clock().now().date();
            QStringList expected;
            for (const auto& [daysAgo, sn] : demoMonthRows.value(name))
                if (const QDate d = today.addDays(-daysAgo);
                    d.year() == today.year() && d.month() == today.month())
                    expected << sn;
            auto* grid = list->findChild<DbGrid*>(QStringLiteral("DBGrid1"));
            // Lists are compared element by element, so the order counts too: the grid has to show
            // the rows oldest first, as they stand in demoMonthRows.
            QCOMPARE(test::gridColumnTexts(grid, QStringLiteral("工号")), expected);
        }
        if (name == "hr_employe") {
            const QStringList staff =
                test::gridColumnTexts(list->findChild<DbGrid*>(QStringLiteral("DBGrid1")),
                                      QStringLiteral("工号"));
            // Only the presence of these four is required, so the demo venue can gain staff
            // without breaking this test. The number doubles as the failure message, telling which
            // one is absent.
            for (const char* sn : {"1003", "2001", "2002", "3005"})
                QVERIFY2(staff.contains(QLatin1String(sn)), sn);
        }
    }

    // The list's delete keeps a technician in service with his rotation rows, and takes
    // an idle one with all of them.
    void listDeleteFollowsTheEditorsRules()
    {
        // A non-zero SvrStatus marks the technician as busy. The demo rows are changed directly,
        // with no window involved, before the list is opened.
        db().exec("UPDATE SN_WaiterGroupOrder SET SvrStatus = 1 WHERE WaiterCode = '2001'");
        TFrmHR_Employe w(app->ctx());
        w.show();
        Dataset& rows = app->ctx().hrDm().qryEmploye;
        QVERIFY(rows.locate("EmployeSN", "2001"));
        // The reply to the coming question is set first, because the click asks it and carries on
        // with the delete before it returns.
        app->prompt.answer(true);
        w.btnDel->click();
        // The user agreed to the delete, so the refusal comes from the technician's status and not
        // from the answer.
        QCOMPARE(app->prompt.last(), QString("该技师在上钟或被预约,不能删除!"));
        QCOMPARE(value("SELECT COUNT(*) FROM SN_WaiterGroupOrder WHERE WaiterCode = '2001'"), "1");
        // Takes the lowest staff number among technicians of venue 001 who have a shift row and no
        // rotation row with a non-zero status. Requiring the shift row makes the later count of 0
        // in SN_WaiterGroupBanCi mean that something was removed.
        const QString idle = value(
            "SELECT MIN(e.EmployeSN) FROM HR_Employe e WHERE e.isWaiter = 'y' AND e.HotelID = '001'"
            " AND EXISTS (SELECT 1 FROM SN_WaiterGroupBanCi b WHERE b.WaiterCode = e.EmployeSN)"
            " AND NOT EXISTS (SELECT 1 FROM SN_WaiterGroupOrder o WHERE o.WaiterCode = e.EmployeSN"
            " AND o.SvrStatus <> 0)");
        // MIN over no rows is NULL and arrives as an empty string, so a demo venue without such a
        // technician stops the test here.
        QVERIFY(!idle.isEmpty());
        QVERIFY(rows.locate("EmployeSN", idle));
        app->prompt.answer(true);
        w.btnDel->click();
        QCOMPARE(app->prompt.last(), QString("删除成功!"));
        // Each string holds a table and its staff number column, and both land in %1. The delete
        // has to clear four tables, though the staff number is called WaiterCode in two of them.
        for (const char* t : {"HR_Employe WHERE EmployeSN", "GZ_BaseStandard WHERE EmployeSN",
                              "SN_WaiterGroupOrder WHERE WaiterCode", "SN_WaiterGroupBanCi WHERE WaiterCode"})
            QCOMPARE(value(QString("SELECT COUNT(*) FROM %1 = '%2'").arg(t, idle)), "0");
    }

    // The editor's delete: a reserved technician stays; once idle he goes with his rows.
    void editorDeleteRefusedWhileReserved()
    {
        // Only one of the technician's two rotation rows is set to reserved. That is enough to
        // refuse the delete, and the count of 2 below shows that the idle row wasn't removed
        // either.
        db().exec("UPDATE SN_WaiterGroupOrder SET SvrStatus = 4 WHERE WaiterCode = '2003'"
                  " AND WaiterGroupID = 'SNQ02'");
        TFrmHR_Employe list(app->ctx());
        list.show();
        QVERIFY(app->ctx().hrDm().qryEmploye.locate("EmployeSN", "2003"));
        TFrmHR_EmployeDetail w(app->ctx(), "mod", &list);
        w.show();
        app->prompt.answer(true);
        w.btnDel->click();
        QCOMPARE(app->prompt.last(), QString("该技师在上钟或被预约,不能删除!"));
        QCOMPARE(value("SELECT COUNT(*) FROM SN_WaiterGroupOrder WHERE WaiterCode = '2003'"), "2");
        // Clears the status on both rows, since a single busy one would refuse the delete again.
        // The same editor is then used for the second try, so it has to read the status anew.
        db().exec("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0 WHERE WaiterCode = '2003'");
        app->prompt.answer(true);
        w.btnDel->click();
        QCOMPARE(app->prompt.last(), QString("删除成功!"));
        // After a successful delete the editor has no record left to show and closes by itself;
        // the test doesn't close it.
        QVERIFY(!w.isVisible());
        QCOMPARE(value("SELECT COUNT(*) FROM HR_Employe WHERE EmployeSN = '2003'"), "0");
        QCOMPARE(value("SELECT COUNT(*) FROM SN_WaiterGroupOrder WHERE WaiterCode = '2003'"), "0");
    }

    // 查询 opens the dialog through the frame, and its statement replaces the list: here
    // the employees who left; then a tree node narrows the list.
    void queryReplacesTheList()
    {
        TFrmHR_Employe w(app->ctx());
        w.show();
        Dataset& rows = app->ctx().hrDm().qryEmploye;
        QCOMPARE(rows.rowCount(), 39); // the one who left is not listed
        // The handler stands in for the user while the dialog is open. It is found by the dialog's
        // name, and the cast relies on that name belonging to this class.
        app->dialogs.on("TFrmHR_QryInFrm", [](QDialog& d) {
            auto& q = static_cast<TFrmHR_QryInFrm&>(d);
            q.show();
            auto& page = q.pages.first();
            // The lower date is put far back so that the date range doesn't shut out the employee
            // looked for.
            page.dtpFrom->setDate(QDate(2000, 1, 1));
            // The entry is found by its stored code "n" and not by its caption, so a reworded
            // caption doesn't matter here.
            page.CmbOnline->setCurrentIndex(page.CmbOnline->findData("n"));
            q.BtnSave->click();
            // The click on BtnSave has already set the dialog's result; passing it on makes the
            // caller see the same outcome as from a real run.
            return int(q.result());
        });
        w.btnFind->click();
        QCOMPARE(app->dialogs.shown.last(), QString("TFrmHR_QryInFrm"));
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.text("EmployeSN"), QString("3102"));
        QTreeWidgetItem* spa = node(w.Tv, "002001001");
        QVERIFY(spa);
        // The signal is emitted directly, with no mouse event. The count goes from 1 to 20, so the
        // node's filter takes the place of the dialog's statement: added to it, it could leave one
        // row at most.
        emit w.Tv->itemClicked(spa, 0);
        QCOMPARE(rows.rowCount(), 20);
    }

    // A new employee typed into the editor is saved with the base-salary row; his staff
    // number is closed to change from then on.
    void editorSavesANewEmployee()
    {
        TFrmHR_Employe list(app->ctx());
        list.show();
        // The department is filled in through the chooser, so this handler has to be in place
        // before BtnDepartment is clicked below.
        app->dialogs.on("TFrmHR_DepartmentChoice", [](QDialog& d) {
            auto& p = static_cast<TFrmHR_DepartmentChoice&>(d);
            p.DepartmentSN = "003";
            p.DepartmentName = "餐饮部";
            return int(QDialog::Accepted);
        });
        TFrmHR_EmployeDetail w(app->ctx(), "add", &list);
        w.show();
        QVERIFY(!w.EdtEmployeSN->isReadOnly());
        // Saving the untouched form shows that the employee type is demanded. The editor stays
        // usable after the refusal, and the same window is filled in and saved next.
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("请选择员工类别!"));
        w.CmbEmployeType->setCurrentIndex(w.CmbEmployeType->findText("正式工"));
        w.EdtEmployeSN->setText("7001");
        w.findChild<QLineEdit*>("EdtEmployeName")->setText("林新");
        w.BtnDepartment->click();
        w.EdtShiftCardPwd->setText("1234");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        // Three columns are checked in one string. In SQL, joining with a NULL gives NULL, so a
        // single unset column would turn the whole result empty. The venue number 001 was never
        // typed; the save supplies it.
        QCOMPARE(value("SELECT DepartmentName || EmployeTypeName || HotelID FROM HR_Employe"
                       " WHERE EmployeSN = '7001'"),
                 "餐饮部正式工001");
        QCOMPARE(value("SELECT EmployeName FROM GZ_BaseStandard WHERE EmployeSN = '7001'"), "林新");
        // The card password is stored as an Argon2 hash, not as the typed 1234. A hash can't be
        // compared with a fixed text, so only its prefix is checked.
        QVERIFY(value("SELECT ShiftCardPwd FROM HR_Employe WHERE EmployeSN = '7001'").startsWith("$argon2"));
        QVERIFY(w.EdtEmployeSN->isReadOnly());
        // The field is emptied after the save, so neither the typed password nor its hash stays on
        // screen.
        QVERIFY(w.EdtShiftCardPwd->text().isEmpty());
    }

    // A loaded photo is stored as its JPEG bytes on save; a new record after it starts
    // without pictures and stores none.
    void photosFollowTheRow()
    {
        const QString file = QDir(app->programDir()).filePath("card.jpg");
        QImage picture(64, 48, QImage::Format_RGB32);
        // JPEG loses detail, so the stored picture is later recognised by its size of 64 by 48 and
        // not by its pixels.
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file, "JPEG"));
        TFrmHR_Employe list(app->ctx());
        list.show();
        QVERIFY(app->ctx().hrDm().qryEmploye.locate("EmployeSN", "1001"));
        app->dialogs.on("OpenPictureDialog", [&](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(file);
            return int(QDialog::Accepted);
        });
        TFrmHR_EmployeDetail w(app->ctx(), "mod", &list);
        w.show();
        // The employee starts without a card picture, so the pixmap found after loading can only
        // come from the chosen file.
        QVERIFY(w.ImgCard->pixmap().isNull());
        w.BtnLoadCard->click();
        QVERIFY(!w.ImgCard->pixmap().isNull());
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QImage stored;
        QVERIFY(stored.loadFromData(
            db().scalar("SELECT CardImage FROM HR_Employe WHERE EmployeSN = '1001'").toByteArray(),
            "JPEG"));
        QCOMPARE(stored.size(), QSize(64, 48));
        // The other picture was never loaded and must stay NULL; saving one picture doesn't write
        // an empty value into the other column.
        QVERIFY(db().scalar("SELECT LifePicture FROM HR_Employe WHERE EmployeSN = '1001'").isNull());

        // The same editor goes on to a new record. Card picture data left over from employee 1001
        // would be stored under 7002, which the last check of this test rules out.
        w.btnNew->click();
        QVERIFY(w.ImgCard->pixmap().isNull());
        w.CmbEmployeType->setCurrentIndex(w.CmbEmployeType->findText("正式工"));
        w.EdtEmployeSN->setText("7002");
        app->dialogs.on("TFrmHR_DepartmentChoice", [](QDialog& d) {
            auto& p = static_cast<TFrmHR_DepartmentChoice&>(d);
            p.DepartmentSN = "005";
            p.DepartmentName = "仓库";
            return int(QDialog::Accepted);
        });
        w.BtnDepartment->click();
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QVERIFY(db().scalar("SELECT CardImage FROM HR_Employe WHERE EmployeSN = '7002'").isNull());
    }

    // The pending-audit centre opens the leave editor on its own row, and the approval
    // closes it there.
    void leaveApprovedForTheAuditCentre()
    {
        Dataset centre(&db());
        // Ordering by the key makes the first pending leave the same one on every run. The editor
        // works on this dataset's current row instead of the shared leave list.
        centre.open("SELECT * FROM HR_LeaveDetail WHERE isAudit = 'n' ORDER BY KqID");
        QVERIFY(!centre.isEmpty());
        const QString id = centre.text("KqID");
        TFrmHR_LeaveDetail w(app->ctx(), "DBXAudit", centre);
        w.show();
        app->prompt.answer(true);
        w.btnAudit->click();
        QCOMPARE(app->prompt.last(), QString("审核成功!"));
        // Flag and day are read as one string, such as "y2026-03-05" for an approval on that day.
        // The day comes from the application's clock.
        QCOMPARE(db().scalar("SELECT isAudit || AuditDate FROM HR_LeaveDetail WHERE KqID = :k",
                             {{"k", id}}).toString(),
                 "y" + app->clock.now().date().toString("yyyy-MM-dd")); // the day it was approved
        QVERIFY(!w.BtnSave->isEnabled());
        QVERIFY(!w.btnDel->isEnabled());
        // The button is disabled, so click() would do nothing. Calling the handler directly shows
        // that it refuses an approved leave on its own account.
        w.btnDelClick();
        // This text ends in a full-width exclamation mark, while the award list's refusal ends in
        // a plain one. The comparison is exact, so the two can't be swapped.
        QCOMPARE(app->prompt.last(), QString("已经执行,不能删除！"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM HR_LeaveDetail WHERE KqID = :k", {{"k", id}}).toInt(), 1);
    }

    // The approval takes the leave as the editor shows it, through the checks of a save:
    // the dates picked and the times typed reach the database, the times as "HH:mm".
    void editedLeaveApprovedAsShown_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("approved as shown") << "8:30"
                                           << "9:05"
                                           << "审核成功!";
        // Compared as plain text, "10:00" would sort before "9:05" and pass. The refusal expected
        // here shows that the hours are compared by their value.
        QTest::newRow("checked as a save") << "10:00"
                                           << "9:05"
                                           << "开始时间不能大于结束时间,请重新输入!";
    }
    void editedLeaveApprovedAsShown()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        Dataset centre(&db());
        centre.open("SELECT * FROM HR_LeaveDetail WHERE isAudit = 'n' ORDER BY KqID");
        QVERIFY(!centre.isEmpty());
        const QString id = centre.text("KqID");
        // One day after the stored start, so the date picked differs from the one in the database
        // and finding it there proves that it was written.
        const QDate day = QDate::fromString(centre.text("StartDate"), "yyyy-MM-dd").addDays(1);
        QVERIFY(day.isValid());
        TFrmHR_LeaveDetail w(app->ctx(), "DBXAudit", centre);
        w.show();
        // A click, unlike setChecked, also runs what the window has attached to the button's
        // clicked signal. The choice is stored as LeaveState 1, checked at the end.
        w.rbHour->click();
        w.dtpStartDate->setDate(day);
        // Both dates are the same day, which leaves the order of the two times to decide whether
        // the leave is accepted.
        w.dtpEndDate->setDate(day);
        w.EdtStartTime->setText(start);
        w.EdtEndTime->setText(end);
        app->prompt.answer(true);
        w.btnAudit->click();
        QCOMPARE(app->prompt.last(), message);
        QSqlQuery q =
            db().query("SELECT isAudit, LeaveState, StartDate, EndDate, StartTime, EndTime"
                       " FROM HR_LeaveDetail WHERE KqID = :k",
                       {{"k", id}});
        QVERIFY(q.next());
        // For the refused row it is enough that the leave is still unapproved; the stored values
        // below apply only to the approved one.
        if (message != u"审核成功!") {
            QCOMPARE(q.value(0).toString(), QString("n"));
            return;
        }
        const QString shown = day.toString("yyyy-MM-dd");
        // The typed "8:30" and "9:05" come back with a leading zero, as "08:30" and "09:05".
        QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}),
                 QStringList({"y", "1", shown, shown, "08:30", "09:05"}));
    }

    // 打印 prints the list's rows under its title, here into a PDF file.
    void printsTheList()
    {
        TFrmHR_Leave w(app->ctx());
        w.show();
        const QString pdf = QDir(app->programDir()).filePath("leave.pdf");
        // Sends the output to a file by changing the dialog's printer before accepting, so no real
        // printer is needed.
        app->dialogs.on("PrintDialog", [&](QDialog& d) {
            QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        w.btnPrintGrid->click();
        // The size of a file that doesn't exist is 0, so this fails both when nothing was printed
        // and when the file is next to empty.
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    // The approver's 审核 posts the award and closes the row; the list then refuses to
    // delete it.
    void awardApprovedFromTheEditor()
    {
        // The list shows the month of the award's date, which early in a month is the last.
        app->clock.set(QDateTime(QDate::fromString(value("SELECT JcDate FROM HR_AwardPunish WHERE"
                                                         " jcTitle = '协助培训新人'").left(10),
                                                   "yyyy-MM-dd"),
                                 QTime(11, 20)));
        // Built after the clock is moved, because the list picks its month from the clock;
        // otherwise locate might not find the award.
        TFrmHR_AwardPunish list(app->ctx());
        list.show();
        Dataset& rows = app->ctx().hrDm().qryAwardPunish;
        QVERIFY(rows.locate("jcTitle", "协助培训新人"));
        TFrmHR_AwardPunishDetail w(app->ctx(), "mod", &list);
        w.show();
        // A widget counts as visible only once its window is shown, so this check has to come
        // after show.
        QVERIFY(w.btnAudit->isVisible());
        const QString cash("SELECT YeMoney FROM CW_Account WHERE AccountID = '080000001'");
        // The balance is read before the approval, so the test depends on the difference of 100
        // and not on the demo venue's starting amount.
        const double before = value(cash).toDouble();
        app->prompt.answer(true);
        w.btnAudit->click();
        QCOMPARE(app->prompt.last(), QString("审核成功!"));
        QCOMPARE(w.lblStamp->text(), QString("已审核"));
        QVERIFY(!w.BtnSave->isEnabled());
        // The award of 100 is paid out of the front desk's cash.
        QCOMPARE(value(cash).toDouble(), before - 100.0);
        w.close();
        list.btnDel->click();
        QCOMPARE(app->prompt.last(), QString("已经执行,不能删除!"));
    }

    // Another station saves over the row an approver has on screen, in a field the
    // approver did not touch: 审核 is refused, nothing is approved or paid, and the
    // editor keeps showing what it showed.
    void approvalRefusedWhenTheRowChanged_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("saved");
        QTest::newRow("award amount") << "HR_AwardPunish" << "JcMoney" << "500";
        QTest::newRow("award reason") << "HR_AwardPunish" << "jcTitle" << "另一站点改过";
        QTest::newRow("leave reason") << "HR_LeaveDetail" << "Reason" << "另一站点改过";
        QTest::newRow("leave end") << "HR_LeaveDetail" << "EndDate" << "2031-01-31";
    }
    // The order of steps is the point: the editor loads the row, the other station saves over it,
    // and only then is the approval tried. Saving before the editor opened would give it the new
    // row and nothing to refuse.
    void approvalRefusedWhenTheRowChanged()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, saved);
        const bool award = table == "HR_AwardPunish";
        // The record kind supplies the name of the key column, so one body serves both tables in
        // the queries below.
        const HrRecordKind& kind = award ? HrRecordsLogic::awards() : HrRecordsLogic::leaves();
        Dataset centre(&db());
        // Names the table and key that this dataset writes back to; the statement it opens is put
        // together at run time.
        centre.setUpdateTarget(table, {kind.key});
        // Awards are limited to those paid out at once, since only for them does an unchanged cash
        // balance show that the approval was stopped.
        centre.open(QString("SELECT * FROM %1 WHERE isAudit = 'n'%2 ORDER BY %3")
                        .arg(table, award ? " AND JcMode = '立即发放'" : "", kind.key));
        QVERIFY(!centre.isEmpty());
        const QString id = centre.text(kind.key);
        std::unique_ptr<HrRecordEditor> w;
        if (award)
            w = std::make_unique<TFrmHR_AwardPunishDetail>(app->ctx(), "DBXAudit", centre);
        else
            w = std::make_unique<TFrmHR_LeaveDetail>(app->ctx(), "DBXAudit", centre);
        w->show();
        // The leave editor has no amount field, so the pointer is null there and both uses of it
        // are guarded.
        auto* amount = w->findChild<QLineEdit*>("EdtJcMoney");
        const QString shown = amount ? amount->text() : QString();
        // Sums the money of all accounts, so a payment out of any one of them would show,
        // whichever account the award names.
        const QString cash("SELECT SUM(YeMoney) FROM CW_Account");
        const QString cashBefore = value(cash);

        // The other station's editor saves the row as 暂存 does.
        test::StationContext station(*app, "PC2");
        // The second station logs in as the same operator, so the refusal depends on the changed
        // row and not on who changed it.
        station.loginAs(app->ctx().operatorKey());
        Dataset theirs(&station.ctx().branch());
        HrRecordsLogic other(station.ctx(), theirs, kind);
        theirs.open(QString("SELECT * FROM %1 WHERE %2 = :id").arg(table, kind.key), {{"id", id}});
        theirs.edit();
        theirs.setValue(column, saved);
        other.savePlain();

        app->prompt.answer(true);
        w->findChild<QPushButton*>("btnAudit")->click();
        // The approver never touched the changed column, so the check has to cover the row as it
        // was loaded and not just the fields edited here.
        QCOMPARE(app->prompt.last(), QString("该记录已被其他站点修改,请核查!"));
        const QString where = QString(" FROM %1 WHERE %2 = :id").arg(table, kind.key);
        QCOMPARE(db().scalar("SELECT isAudit" + where, {{"id", id}}).toString(), QString("n"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount WHERE LinkBillID = :id",
                             {{"id", id}}).toInt(), 0);
        QCOMPARE(value(cash), cashBefore);
        // In the first data row the database now holds 500, yet the field must still show the
        // amount from before: a refusal doesn't reload the editor.
        if (amount)
            QCOMPARE(amount->text(), shown);
        QCOMPARE(w->lblStamp->text(), QString("未审核"));
    }

    // An employee deleted after the editor picked them: the save of the transfer or the
    // dimission is refused and no record is written.
    void recordRefusedForADeletedEmployee_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("transfer") << "HR_DepartmentMove";
        QTest::newRow("dimission") << "HR_Dimission";
    }
    void recordRefusedForADeletedEmployee()
    {
        QFETCH(QString, table);
        // Picks an employee in service who is not a technician, since a busy technician couldn't
        // be deleted, and not the logged-in clerk. Name and department are read now because the
        // chooser must still hand them over as they were.
        QSqlQuery e = db().query("SELECT EmployeSN, EmployeName, HotelID, DepartmentSN, DepartmentName"
                                 " FROM HR_Employe WHERE isOnline = 'y' AND isWaiter <> 'y' AND"
                                 " EmployeSN <> '0004' AND DepartmentSN <> '' AND"
                                 " DepartmentName <> '' ORDER BY EmployeSN LIMIT 1");
        QVERIFY(e.next());
        QStringList picked;
        for (int i = 0; i < 5; ++i)
            picked << e.value(i).toString();
        // Ends the read once the five values are copied, before the same table is written to.
        e.finish();
        const QString sn = picked[0];
        app->dialogs.on("TFrmHR_EmployeChoice", [&](QDialog& d) {
            auto& picker = static_cast<TFrmHR_EmployeChoice&>(d);
            picker.EmployeSN = sn;
            picker.EmployeName = picked[1];
            picker.HotelID = picked[2];
            picker.DepartmentSN = picked[3];
            picker.DepartmentName = picked[4];
            return int(QDialog::Accepted);
        });
        const bool transfer = table == "HR_DepartmentMove";
        // The editor is opened inside btnAddClick further down, so this handler runs there: it
        // picks the employee, deletes them from another station and then saves.
        app->dialogs.on(transfer ? "TFrmHR_DepartmentMoveDetail" : "TFrmHR_DimissionDetail",
                        [&](QDialog& d) {
                            d.show();
                            d.findChild<QPushButton*>("BtnEmploye")->click();
                            // Another station deletes the employee meanwhile.
                            test::StationContext station(*app, "PC2");
                            // On failure QCOMPARE leaves with a plain return, which a lambda
                            // returning int can't contain. The inner lambda returns nothing and is
                            // called at once; a failed comparison is recorded, and the outer
                            // handler goes on.
                            [&] {
                                QCOMPARE(EmployeLogic::removeEmploye(station.ctx().branch(), sn),
                                         EmployeLogic::DeleteResult::Deleted);
                            }();
                            // Buttons are found by object name, so the same handler serves the
                            // transfer and the dimission editor.
                            d.findChild<QPushButton*>("BtnSave")->click();
                            return int(QDialog::Rejected);
                        });
        const int before = db().scalar("SELECT COUNT(*) FROM " + table).toInt();
        std::unique_ptr<HrRecordList> list;
        if (transfer)
            list = std::make_unique<TFrmHR_DepartmentMove>(app->ctx());
        else
            list = std::make_unique<TFrmHR_Dimission>(app->ctx());
        list->show();
        list->btnAddClick();
        // The message is the last one after the list's add has finished, so nothing was reported
        // as saved later on.
        QCOMPARE(app->prompt.last(), QString("该员工已被删除,保存失败!"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM " + table).toInt(), before);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM HR_Employe WHERE EmployeSN = :sn", {{"sn", sn}}).toInt(), 0);
    }

    // The dimission's approval and leaving dates are date fields: blank on a new dimission
    // and stored empty until picked, stored as the date picked, shown back as dates.
    void dimissionDatesAreDateFields()
    {
        // The chosen employee has to be in service with a department filled in, as the chooser's
        // handler passes these values straight to the new dimission.
        QSqlQuery e = db().query("SELECT EmployeSN, EmployeName, HotelID, DepartmentSN, DepartmentName"
                                 " FROM HR_Employe WHERE isOnline = 'y' AND isWaiter <> 'y' AND"
                                 " EmployeSN <> '0004' AND DepartmentSN <> '' AND"
                                 " DepartmentName <> '' ORDER BY EmployeSN LIMIT 1");
        QVERIFY(e.next());
        QStringList picked;
        for (int i = 0; i < 5; ++i)
            picked << e.value(i).toString();
        e.finish();
        app->dialogs.on("TFrmHR_EmployeChoice", [&](QDialog& d) {
            auto& picker = static_cast<TFrmHR_EmployeChoice&>(d);
            picker.EmployeSN = picked[0];
            picker.EmployeName = picked[1];
            picker.HotelID = picked[2];
            picker.DepartmentSN = picked[3];
            picker.DepartmentName = picked[4];
            return int(QDialog::Accepted);
        });
        const QDate leaving(2026, 12, 31);
        // The texts are carried out of the handler and compared later, because the QCOMPARE macro
        // can't be used directly in a lambda returning int.
        QString shownBlank, shownAfterPick;
        app->dialogs.on("TFrmHR_DimissionDetail", [&](QDialog& d) {
            auto& w = static_cast<TFrmHR_DimissionDetail&>(d);
            w.show();
            // The bar keeps the two fields apart, so "|" alone means that both are blank. The
            // comparison trims the result because a blank date field may show a space.
            shownBlank = w.dtpAuditDate->text() + "|" + w.dtpLeaveDate->text();
            w.BtnEmploye->click();
            // Only the leaving date is picked. The approval date stays untouched, so one save
            // covers both a picked field and an unpicked one.
            w.dtpLeaveDate->setDate(leaving);
            shownAfterPick = w.dtpLeaveDate->text();
            w.BtnSave->click();
            return int(QDialog::Rejected);
        });
        TFrmHR_Dimission list(app->ctx());
        list.show();
        list.btnAddClick();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QCOMPARE(shownBlank.trimmed(), QString("|"));
        QCOMPARE(shownAfterPick, QString("2026-12-31"));
        // COALESCE makes NULL and an empty string look alike, so either counts as not picked. The
        // leaving date is read as it is and must be exactly the date chosen.
        QSqlQuery r = db().query("SELECT COALESCE(AuditDate, ''), LeaveDate FROM HR_Dimission WHERE"
                                 " EmployeSN = :sn",
                                 {{"sn", picked[0]}});
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toString(), QString());
        QCOMPARE(r.value(1).toString(), QString("2026-12-31"));
        r.finish();

        // Opened again, the stored dimission shows its dates in the fields.
        Dataset& rows = app->ctx().hrDm().qryDimission;
        QVERIFY(rows.locate("EmployeSN", picked[0]));
        TFrmHR_DimissionDetail w(app->ctx(), &list);
        w.show();
        QCOMPARE(w.dtpLeaveDate->text(), QString("2026-12-31"));
        QCOMPARE(w.dtpAuditDate->text().trimmed(), QString());
        // Filling the date fields from the stored row must not pass for a user's change, or merely
        // opening a dimission would leave the dataset in edit.
        QVERIFY(!rows.isEditing());
    }

    // 前项/后项 store the row left through the save's checks and write: a new row with
    // no employee stays unsaved and the editor stays on it; a filled one is saved as
    // 暂存 saves it, unapproved.
    void awardMovesSaveThroughTheSave()
    {
        TFrmHR_AwardPunish list(app->ctx());
        list.show();
        Dataset& rows = app->ctx().hrDm().qryAwardPunish;
        const int before = db().scalar("SELECT COUNT(*) FROM HR_AwardPunish").toInt();
        TFrmHR_AwardPunishDetail w(app->ctx(), "add", &list);
        w.show();
        // Opening the editor with "add" has already started a new row in the shared dataset; the
        // moves below act on that row.
        QCOMPARE(rows.state(), Dataset::State::Insert);
        w.btnPrior->click();
        QCOMPARE(app->prompt.last(), QString("请选择员工!"));
        // Still in Insert, so the refused move neither dropped the new row nor left it for
        // another.
        QCOMPARE(rows.state(), Dataset::State::Insert);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM HR_AwardPunish").toInt(), before);
        // The values go straight into the dataset and not through the editor's fields, so the move
        // has to save what the row holds.
        rows.setValue("EmployeSN", value("SELECT EmployeSN FROM HR_Employe WHERE EmployeSN <> '0004'"
                                         " ORDER BY EmployeSN LIMIT 1"));
        rows.setValue("jcTitle", "按时完成盘点");
        rows.setValue("AccountID", value("SELECT AccountID FROM CW_Account ORDER BY AccountID LIMIT 1"));
        // The key is read before the move, since afterwards the dataset may stand on another row.
        const QString id = rows.text("JcLsh");
        w.btnPrior->click();
        QCOMPARE(rows.state(), Dataset::State::Browse);
        // Both flags are read as one string, and "nn" means neither approved nor transferred:
        // moving away saves the row without approving it.
        QCOMPARE(db().scalar("SELECT isAudit || isTransfer FROM HR_AwardPunish WHERE JcLsh = :id",
                             {{"id", id}}).toString(),
                 QString("nn"));
    }
};

// The class is defined in this source file, so its generated moc code is included below, where the
// definition is already known.
KORVANE_TEST_CLASS(TstHrWindows)
#include "tst_hrwindows.moc"
