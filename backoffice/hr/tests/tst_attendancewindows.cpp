/*
 * Opens the attendance windows over the demo venue and drives them as a clerk would, by ticking
 * lists, filling the shared datasets and clicking buttons. init() builds a new application and
 * loads the demo before each test function or data row, and cleanup() drops the application again.
 * Outcomes are read in two places: the last prompt shown, and the stored rows fetched with
 * value(). Two tests are table-driven, one for window registration and one for the look of the
 * windows; the others walk through a sequence in which later steps build on the state left by
 * earlier ones.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/app/MainMenu.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/hr/AttendanceConfig.h"
#include "backoffice/hr/AttendanceRecords.h"
#include "backoffice/hr/AttendanceSchedule.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QHash>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane;

// The attendance windows over the demo venue, logged in as its HR clerk.
class TstAttendanceWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Valid only between init() and cleanup(), because it goes through the application that init()
    // creates.
    Db& db() { return app->branch(); }
    // Gives the first value of the query as text. A null QVariant turns into an empty string, so a
    // NULL column and an empty one look the same to the comparisons below.
    QString value(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }
    // The program's day, which the demo was made on.
    QDate today() const { return app->clock.now().date(); }
    // Has the "yyyy-MM" form in which KQ_EmployeBC keys its months in yymm.
    QString thisMonth() const { return today().toString("yyyy-MM"); }

    // Walks the whole tree, nested items included, and compares the key kept under Qt::UserRole in
    // column 0, not the visible text. It returns nullptr when no item has the key; callers use the
    // result directly, so the key must exist in the demo tree.
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& key)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        return nullptr;
    }
    // Finds the row by its leading staff number. The added space ends the number, so "1003" does
    // not match a row that starts with "10031". A number that is not in the list ticks nothing and
    // reports nothing, which then shows up as an unexpected prompt or count in the calling test.
    static void tick(QListWidget* list, const QString& sn)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(sn + " "))
                list->item(i)->setCheckState(Qt::Checked);
    }
    // Runs the pending events after showing, so that layout and queued updates are done before a
    // test reads or clicks the window.
    static void show(QWidget* w)
    {
        w->show();
        QApplication::processEvents();
    }

private slots:
    // The order matters: the clock is set before the demo is loaded, so the demo is made on the
    // program's own day, and the login comes last because its account is looked up in the demo
    // data. The date is the real current date while the time is fixed at 11:20, so tests must
    // derive their months from today() and not write them out.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        const QDateTime now(QDate::currentDate(), QTime(11, 20));
        app->clock.set(now);
        dbtool::VenueInitOptions demo;
        demo.demoMadeAt = now;
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), demo);
        // The insert leaves an existing '001' row as it is, so it works whether or not the row is
        // already there.
        db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '演示温泉会所')"
                  " ON CONFLICT (HotelID) DO NOTHING");
        app->loginAs(value("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0004'"));
    }
    // Destroys the application after each run; init() then starts from a new one.
    void cleanup() { app.reset(); }

    // Pairs a window class with the right its menu entry must carry. MainEntry::NoRight still
    // means a menu entry is expected, while 0 skips the menu check.
    void registeredEntries_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("right"); // 0: opened by another window, not by the menu
        QTest::newRow("parameters") << "TfrmKQ_Config" << 781;
        QTest::newRow("shifts") << "TFrmKQ_BanCi" << 786;
        QTest::newRow("schedules") << "TFrmKQ_PaiBan" << MainEntry::NoRight;
        QTest::newRow("manual punches") << "TFrmKQ_HandWrite" << 784;
        QTest::newRow("overtime") << "TFrmKQ_OverTime" << 782;
        for (const char* c : {"TFrmKQ_BanCiDetail", "TFrmKQ_BanCiQuery", "TFrmKQ_BanCiSelect",
                              "TfrmKQ_PaiBanDetail", "TFrmKQ_GaiBanDetail", "TfrmKQ_HuanBAndetail",
                              "TFrmKQ_HandWriteDetail", "TFrmKQ_OverTimeDetail"})
            QTest::newRow(c) << QString(c) << 0;
    }
    // Looks the class up in a newly filled registry, builds the window through the factory found
    // there and checks that its object name equals the class name. For a window with a menu entry
    // it then compares the right as well.
    void registeredEntries()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, right);
        WindowRegistry registry;
        registerBackofficeWindows(registry);
        const WindowFactory make = registry.lookup(windowClass);
        QVERIFY(make);
        std::unique_ptr<QWidget> w(make(app->ctx(), nullptr));
        QCOMPARE(w->objectName(), windowClass);
        // A window opened by another window has no menu entry to look for, so its test ends here.
        if (right == 0)
            return;
        bool listed = false;
        // The loop does not stop at the first match: if several entries open the same window, each
        // must have the expected right. Entries without a window class are passed over.
        for (const MainEntry& e : mainEntries())
            if (e.windowClass && windowClass == QLatin1String(e.windowClass)) {
                listed = true;
                QCOMPARE(e.right, right);
            }
        QVERIFY(listed);
    }

    // The names steer the branches in screenshots(), which test prefixes and endings. A new name
    // has to fit one of those branches, otherwise neither window is created and there is nothing
    // to show.
    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* n : {"kq_config", "kq_banci", "kq_bancidetail", "kq_banciquery", "kq_banciselect",
                              "kq_paiban", "kq_paibandetail", "kq_gaibandetail", "kq_huanbandetail",
                              "kq_handwrite", "kq_handwritedetail", "kq_overtime", "kq_overtimedetail"})
            QTest::newRow(n) << QString(n);
    }
    // Builds the window that belongs to the name, opening the list before its editor where there
    // is one. It then runs the look check on the editor if it exists and on the list otherwise,
    // and for three lists also compares the rows.
    void screenshots()
    {
        QFETCH(QString, name);
        AppContext& ctx = app->ctx();
        // The editor is declared after the list and is therefore destroyed before it, so the list
        // outlives the editor opened over it.
        std::unique_ptr<QWidget> list, editor;
        const QString bcNo = value("SELECT MIN(Bc_no) FROM KQ_BanCi");
        if (name == "kq_config") {
            editor = std::make_unique<TfrmKQ_Config>(ctx);
        } else if (name.startsWith("kq_banci")) {
            // This prefix covers four names. For plain "kq_banci" none of the inner cases applies,
            // the editor stays empty and the list itself is the window checked.
            list = std::make_unique<TFrmKQ_BanCi>(ctx);
            list->resize(1280, 720);
            show(list.get());
            if (name == "kq_bancidetail")
                editor = std::make_unique<TFrmKQ_BanCiDetail>(ctx, "mod");
            else if (name == "kq_banciquery")
                editor = std::make_unique<TFrmKQ_BanCiQuery>(ctx, bcNo);
            else if (name == "kq_banciselect")
                editor = std::make_unique<TFrmKQ_BanCiSelect>(ctx);
        } else if (name == "kq_paiban") {
            // The typed pointer is kept for access to Tv, which a QWidget pointer does not offer.
            // Ownership passes to the unique_ptr in the next statement.
            auto* w = new TFrmKQ_PaiBan(ctx);
            list.reset(w);
            show(w);
            // Ticks the root by position and the departments by key. The keys are nested by
            // prefix: "001001" and "001002" extend "001".
            w->Tv->topLevelItem(0)->setCheckState(0, Qt::Checked);
            for (const char* k : {"001", "001001", "001002"})
                node(w->Tv, k)->setCheckState(0, Qt::Checked);
        } else if (name == "kq_paibandetail") {
            auto* w = new TfrmKQ_PaiBanDetail(ctx);
            editor.reset(w);
            show(w);
            w->Tv->setCurrentItem(node(w->Tv, "001"));
        } else if (name == "kq_gaibandetail") {
            editor = std::make_unique<TFrmKQ_GaiBanDetail>(ctx, thisMonth(), "1006");
        } else if (name == "kq_huanbandetail") {
            editor = std::make_unique<TfrmKQ_HuanBAndetail>(ctx);
        } else if (name.startsWith("kq_handwrite")) {
            list = std::make_unique<TFrmKQ_HandWrite>(ctx);
            list->resize(1280, 720);
            show(list.get());
            if (name.endsWith("detail"))
                editor = std::make_unique<TFrmKQ_HandWriteDetail>(ctx, "mod");
        } else if (name.startsWith("kq_overtime")) {
            list = std::make_unique<TFrmKQ_OverTime>(ctx);
            list->resize(1280, 720);
            show(list.get());
            if (name.endsWith("detail"))
                editor = std::make_unique<TFrmKQ_OverTimeDetail>(ctx, "mod");
        }
        QWidget* shot = editor ? editor.get() : list.get();
        show(shot);
        const QStringList faults = test::lookFaults(shot, name);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The lists over the demo venue: its three shifts, and this month's punches and
        // overtime by staff number, in the order of their dates.
        const QHash<QString, QPair<QString, QStringList>> demoRows{
            {"kq_banci", {"班次名称", {"早班", "晚班", "夜班"}}},
            {"kq_handwrite", {"工号", {"1003", "1005", "1008"}}},
            {"kq_overtime", {"工号", {"1007", "1004", "1006"}}}};
        // Runs only when the list itself is the subject, since the editors share the name prefix
        // but not the full name. Rows are compared in order, so a changed sort order fails as well
        // as a missing row.
        if (!editor && demoRows.contains(name)) {
            const auto& [header, rows] = demoRows.value(name);
            QCOMPARE(test::gridColumnTexts(list->findChild<DbGrid*>(QStringLiteral("DBGrid1")), header),
                     rows);
        }
    }

    // Next month, days 3 to 5 dragged in the calendar, two of the front desk ticked.
    void manualScheduleFromTheCalendar()
    {
        // Depends on the demo having no schedule for next month: the scheduled list must start
        // empty and the front desk, department 001001, must have at least two people unscheduled.
        TfrmKQ_PaiBanDetail w(app->ctx());
        show(&w);
        w.Tv->setCurrentItem(node(w.Tv, "001001"));
        const QDate next = today().addMonths(1);
        w.dtpMonth->setDate(next);
        const int before = w.unscheduled.list->count();
        QVERIFY(before >= 2);
        QCOMPARE(w.scheduled.list->count(), 0);
        tick(w.unscheduled.list, "1003");
        tick(w.unscheduled.list, "1004");
        Dataset& shifts = app->ctx().kqDm().qryBanCi;
        // Positions the shared shift dataset on the late shift. The row it stands on is the shift
        // that the manual scheduling is expected to write, so it must not be moved before the
        // check below.
        QVERIFY(shifts.locate("Bc_nm", "晚班"));
        const QDate first(next.year(), next.month(), 1);
        for (int d = 3; d <= 5; ++d) {
            // Qt numbers Monday 1 to Sunday 7, so the remainder by 7 turns Sunday into column 0.
            // In a month that starts on a Friday, day 3 gives 5 + 3 - 1 = 7, which is the first
            // column of the second week; the added 1 skips the heading row.
            const int cell = first.dayOfWeek() % 7 + d - 1;
            w.sgCalendar->item(1 + cell / 7, cell % 7)->setSelected(true);
        }
        // An empty cell before day 1 adds nothing.
        if (first.dayOfWeek() % 7 > 0)
            w.sgCalendar->setCurrentCell(1, 0, QItemSelectionModel::Select);
        // Empties the prompt record, so the success text checked next can only come from this
        // click.
        app->prompt.clear();
        w.btnManual->click();
        QCOMPARE(app->prompt.last(), QString("手动排班成功!"));
        const QString month = next.toString("yyyy-MM");
        // For a shift number N the text must be "|NNN|": days 2 and 6 around the dragged range
        // stay empty and days 3 to 5 hold the shift. Those three are read without COALESCE, so a
        // NULL in one would make the whole text NULL and fail the comparison.
        for (const char* sn : {"1003", "1004"})
            QCOMPARE(value("SELECT COALESCE(dbc_no2, '') || '|' || dbc_no3 || dbc_no4 || dbc_no5 || '|'"
                           " || COALESCE(dbc_no6, '') FROM KQ_EmployeBC WHERE yymm = :m AND EmployeSN = :sn",
                           {{"m", month}, {"sn", QString(sn)}}),
                     "|" + QString(shifts.text("Bc_no")).repeated(3) + "|");
        // The two ticked people move from one list to the other, so the sum of both counts stays
        // the same.
        QCOMPARE(w.scheduled.list->count(), 2);
        QCOMPARE(w.unscheduled.list->count(), before - 2);
    }

    // Goes through the editor's prompts in a fixed order, each step relying on the lists as the
    // last one left them. With nothing ticked, copying asks for employees; with 1003 ticked it
    // finds no schedule to copy from. Once everybody is scheduled, a second manual run has nobody
    // left, and deletion first asks for ticks and then empties the list.
    void editorRefusals()
    {
        TfrmKQ_PaiBanDetail w(app->ctx());
        show(&w);
        w.Tv->setCurrentItem(node(w.Tv, "001001"));
        w.dtpMonth->setDate(today().addMonths(1));
        w.btnCopy->click();
        QCOMPARE(app->prompt.last(), QString("请勾选需要排班的员工!"));
        tick(w.unscheduled.list, "1003");
        w.btnCopy->click();
        QCOMPARE(app->prompt.last(), QString("已排班列表没有数据!"));
        w.btnDelScheduled->click();
        QCOMPARE(app->prompt.last(), QString("已排班列表没有数据!"));
        w.unscheduled.all->setChecked(true);
        w.btnManual->click();
        QCOMPARE(app->prompt.last(), QString("手动排班成功!"));
        w.btnManual->click();
        QCOMPARE(app->prompt.last(), QString("未排班列表没有数据!"));
        w.btnDelScheduled->click();
        QCOMPARE(app->prompt.last(), QString("请勾选需要删除的员工!"));
        w.scheduled.all->setChecked(true);
        // The answer has to be set before the click, because click() returns only after its
        // handler has run.
        app->prompt.answer(true);
        w.btnDelScheduled->click();
        QCOMPARE(app->prompt.last(), QString("删除成功!"));
        QCOMPARE(w.scheduled.list->count(), 0);
    }

    // The browser lists the ticked departments' months and exports two rows to a workbook.
    void browserAndExport()
    {
        TFrmKQ_PaiBan w(app->ctx());
        QString opened;
        // Replaces the opening of the exported workbook by noting its path, so the test can
        // inspect the file.
        w.openDocument = [&](const QString& path) { opened = path; };
        show(&w);
        // Nothing is listed until a department is ticked; ticking 001001 then brings its two rows.
        QCOMPARE(w.qryPaiBan.rowCount(), 0);
        node(w.Tv, "001001")->setCheckState(0, Qt::Checked);
        QCOMPARE(w.qryPaiBan.rowCount(), 2);
        QVERIFY(w.sgCalendar->item(0, 0));
        QCOMPARE(w.sgCalendar->item(0, 0)->text(), QString("星期日"));
        w.btnExcel->click();
        // Also fails if no path was handed over, since the size for an empty path is 0.
        QVERIFY(QFileInfo(opened).size() > 0);
        QFile::remove(opened);
        // The change window's picker cancelled: the day loses its shift.
        app->dialogs.on("TFrmKQ_GaiBanDetail", [](QDialog& d) {
            // This handler stands in for the user of the change window. Clicking the first day's
            // button opens the shift picker from inside this handler, so the picker's own handler
            // must also be registered before btnGaiBan is clicked.
            auto& change = static_cast<TFrmKQ_GaiBanDetail&>(d);
            change.show();
            change.dayButtons[0]->click();
            change.BtnSave->click();
            return int(QDialog::Accepted);
        });
        app->dialogs.on("TFrmKQ_BanCiSelect", [](QDialog& d) {
            d.show();
            static_cast<TFrmKQ_BanCiSelect&>(d).BtnExit->click();
            return int(QDialog::Rejected);
        });
        // Selects the employee whose row the change window is to work on.
        QVERIFY(w.qryPaiBan.locate("EmployeSN", "1003"));
        // Gives day 1 a real shift first, so the empty value checked afterwards proves a removal
        // and not a day that was empty from the start.
        db().exec("UPDATE KQ_EmployeBC SET dbc_no1 = (SELECT MIN(Bc_no) FROM KQ_BanCi) WHERE EmployeSN = '1003'");
        w.btnGaiBan->click();
        QCOMPARE(value("SELECT COALESCE(dbc_no1, '') FROM KQ_EmployeBC WHERE yymm = :m AND EmployeSN = '1003'",
                       {{"m", thisMonth()}}),
                 QString());
    }

    // Swaps shifts between two people of one department. The marks X1 and X2 on day 2 make the
    // exchange visible: afterwards 1003 must hold X2 and 1004 must hold X1. The two refusals come
    // first, for no selection and for the same person on both sides.
    void swapWindow()
    {
        db().exec("UPDATE KQ_EmployeBC SET dbc_no2 = 'X1' WHERE EmployeSN = '1003'");
        db().exec("UPDATE KQ_EmployeBC SET dbc_no2 = 'X2' WHERE EmployeSN = '1004'");
        TfrmKQ_HuanBAndetail w(app->ctx());
        show(&w);
        w.Tv->setCurrentItem(node(w.Tv, "001001"));
        w.btnHuanBan->click();
        QCOMPARE(app->prompt.last(), QString("请选择需要换班的员工!"));
        tick(w.left.list, "1003");
        tick(w.right.list, "1003");
        w.btnHuanBan->click();
        QCOMPARE(app->prompt.last(), QString("无需与本人换班,请重新选择!"));
        // Row 0 must be 1003 here. If somebody else came first, 1003 would remain ticked beside
        // 1004.
        w.right.list->item(0)->setCheckState(Qt::Unchecked);
        tick(w.right.list, "1004");
        w.btnHuanBan->click();
        QCOMPARE(app->prompt.last(), QString("换班成功!"));
        QCOMPARE(value("SELECT dbc_no2 FROM KQ_EmployeBC WHERE EmployeSN = '1003'"), QString("X2"));
        QCOMPARE(value("SELECT dbc_no2 FROM KQ_EmployeBC WHERE EmployeSN = '1004'"), QString("X1"));
    }

    // A manual punch typed with a one-digit hour is saved and approved as "HH:mm"; once
    // approved the list refuses to delete it.
    void manualPunchEditor()
    {
        TFrmKQ_HandWrite list(app->ctx());
        show(&list);
        TFrmKQ_HandWriteDetail w(app->ctx(), "add", &list);
        show(&w);
        // The fields are filled through the dataset that the editor shares with the context, not
        // by typing into its controls.
        Dataset& rows = app->ctx().kqDm().qryHandWrite;
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("请选择员工工号!"));
        rows.setValue("EmployeSN", "1003");
        rows.setValue("EmployeName", "吴晓梅");
        rows.setValue("QkTime", "8:05");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        // Keeps the new record's number, which the later queries and the search in the list need.
        const QString id = rows.text("OpLsh");
        QCOMPARE(value("SELECT QkTime FROM KQ_HandWrite WHERE OpLsh = :id", {{"id", id}}), QString("08:05"));
        app->prompt.answer(true);
        w.btnAudit->click();
        QCOMPARE(app->prompt.last(), QString("审核成功!"));
        QVERIFY(!w.btnAudit->isVisible());
        // Shows that the open list knows the new record, and makes it the current row for the
        // deletion that follows.
        QVERIFY(list.rows.locate("OpLsh", id));
        list.btnDel->click();
        QCOMPARE(app->prompt.last(), QString("已经执行,不能删除!"));
        // Reading 'y' back proves two things at once: the approval was stored and the refused
        // deletion left the row in place.
        QCOMPARE(value("SELECT isAudit FROM KQ_HandWrite WHERE OpLsh = :id", {{"id", id}}), QString("y"));
    }

    // Marks the border of the check: 18:00 to 17:59 is refused, while equal times, here 00:00 to
    // 00:00, are saved. The two stored times are joined without a separator, hence "00:0000:00".
    void overtimeEditorRefusesAnEndBeforeTheStart()
    {
        TFrmKQ_OverTime list(app->ctx());
        show(&list);
        TFrmKQ_OverTimeDetail w(app->ctx(), "add", &list);
        show(&w);
        Dataset& rows = app->ctx().kqDm().qryOverTime;
        rows.setValue("EmployeSN", "1003");
        rows.setValue("JbStartTime", "18:00");
        rows.setValue("JbEndTime", "17:59");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("开始时间不能大于结束时间,请重新输入!"));
        rows.setValue("JbStartTime", "00:00");
        rows.setValue("JbEndTime", "00:00");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QCOMPARE(value("SELECT JbStartTime || JbEndTime FROM KQ_OverTime WHERE OpLsh = :id",
                       {{"id", rows.text("OpLsh")}}),
                 QString("00:0000:00"));
    }

    // Starts with an empty parameter table and expects the window to create the single row itself,
    // with the program directory as backup path. It then checks that a refused save leaves the
    // stored row alone and that a later one writes it.
    void parametersWindow()
    {
        db().exec("DELETE FROM KQ_ioConfig");
        TfrmKQ_Config w(app->ctx());
        show(&w);
        QCOMPARE(value("SELECT COUNT(*) FROM KQ_ioConfig"), QString("1"));
        QCOMPARE(w.EdtBackFilePath->text(), app->ctx().programDir());
        w.chkAutoCaiJ->setChecked(true);
        w.findChild<QLineEdit*>("EdtJg_Times")->setText("30");
        // Time 3 is left out on purpose, so the refusal must name number 3 and show empty brackets
        // for its missing value.
        for (int i : {1, 2, 4, 5})
            w.findChild<QLineEdit*>(QString("Edttime%1").arg(i))->setText("08:00");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("时间3[]无效格式,请重新输入!"));
        // The box was ticked before the refused save, so a stored "n" shows that nothing was
        // written in part.
        QCOMPARE(value("SELECT IsAutoCaiJ FROM KQ_ioConfig"), QString("n"));
        w.findChild<QLineEdit*>("Edttime3")->setText("9:30");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        // The typed "9:30" must be stored with two hour digits, which gives "y09:30" together with
        // the ticked box.
        QCOMPARE(value("SELECT IsAutoCaiJ || time3 FROM KQ_ioConfig"), QString("y09:30"));
    }

    // The editor's double-click fills the minutes from the periods; a bad time is refused.
    void shiftEditor()
    {
        TFrmKQ_BanCi list(app->ctx());
        show(&list);
        TFrmKQ_BanCiDetail w(app->ctx(), "add", &list);
        show(&w);
        Dataset& s = app->ctx().kqDm().qryBanCi;
        s.setValue("Bc_nm", "通宵班");
        s.setValue("itime3", "22:00");
        s.setValue("otime3", "06:00");
        // Starts from 0 so that the minutes can only come from the double-click. The period passes
        // midnight: two hours from 22:00 and six up to 06:00 make 480 minutes.
        s.setValue("Bc_times", 0);
        QTest::mouseDClick(w.DBNumberEditEh1, Qt::LeftButton);
        QCOMPARE(s.integer("Bc_times"), 480);
        s.setValue("itime2", "25:00");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("[25:00]无效的时间,请重新输入!"));
        // An empty time is accepted where 25:00 was not, so a shift may leave periods unused.
        s.setValue("itime2", "");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QCOMPARE(value("SELECT Bc_times FROM KQ_BanCi WHERE Bc_nm = '通宵班'"), QString("480"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output included below must come after the
// class definition.
KORVANE_TEST_CLASS(TstAttendanceWindows)
#include "tst_attendancewindows.moc"
