/*
 * Works the attendance windows through their buttons and looks for the outcome in the last prompt,
 * the database and the simulated terminals. init() first sets the clock, then loads the demo data
 * and the device files for that same moment, and logs in last, because the account comes from the
 * demo. A window accepts terminal commands only after its own btnConnect has linked it to the
 * chosen row, so most tests connect before anything else. The closing test brings one window per
 * case into a typical state and checks its look.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/app/MainMenu.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/hr/AttendanceReports.h"
#include "backoffice/hr/AttendanceTerminals.h"
#include "report/ReportPreview.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane;

// The terminal and attendance report windows over the demo venue and its simulated
// terminals, logged in as its HR clerk.
class TstAttendanceTerminalWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    Db& db() { return app->branch(); }
    QString value(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }
    // Made anew on each call, so a check after a command does not depend on an object created
    // before that command.
    SimulatedTerminals sims() { return SimulatedTerminals(QDir(app->programDir()).filePath("SimTerminals.json")); }
    // Terminals are looked up by their link, here the transport, address and port of the entrance.
    QJsonObject entrance() { return sims().terminal("tcp:192.168.1.201:4370"); }
    // The program's day, which the demo and its terminals were made on.
    QDate today() const { return app->clock.now().date(); }

    // Handles the pending show and layout events, so the checks on visibility and looks find the
    // window laid out.
    static void show(QWidget* w)
    {
        w->show();
        QApplication::processEvents();
    }
    // Sets parents and children one by one, so it does not depend on the tree passing a tick down.
    static void tickAll(QTreeWidget* tree)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            (*it)->setCheckState(0, Qt::Checked);
    }
    // Brings the report template from the build's bin folder into this test's own program folder.
    // The target folder is made first because QFile::copy does not create it, and since the copy
    // also refuses to overwrite, one call per case is the limit. A failed check returns from this
    // helper only, not from the calling test.
    void copyPunchLogTemplate()
    {
        const QString src = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../bin/ReportFile/KQ/员工签卡次数统计.kvr"));
        const QString dst = app->ctx().programFile(QStringLiteral("ReportFile/KQ/员工签卡次数统计.kvr"));
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QVERIFY(QFile::copy(src, dst));
    }

private slots:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The demo's punches are of the month's days gone by: a demo made on the 1st has none.
        const QDate day = QDate::currentDate();
        // Moves the first two days of a month on to the 3rd: on the 1st 2 days are added, on the
        // 2nd 1, from the 3rd on none. At 12:20 the morning's punches are already in the past.
        const QDateTime now(day.addDays(qMax(0, 3 - day.day())), QTime(12, 20));
        app->clock.set(now);
        dbtool::VenueInitOptions demo;
        // The demo, the device files and the clock share one moment. If they differed, today()
        // would not find the punches waiting on the terminals.
        demo.demoMadeAt = now;
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), demo);
        dbtool::writeDemoDeviceFiles(app->programDir(), now.date());
        // A row that the demo already brought for this key is kept as it is.
        db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '演示温泉会所')"
                  " ON CONFLICT (HotelID) DO NOTHING");
        app->loginAs(value("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0004'"));
    }
    void cleanup() { app.reset(); }

    void registeredEntries_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("right");
        QTest::newRow("registry") << "TFrmKQ_ZwjConfig" << 783;
        QTest::newRow("collection") << "TFrmKQ_ReadZwjData" << 785;
        QTest::newRow("card writing") << "TFrmKQ_EmployeWriteCard" << MainEntry::NoRight;
        QTest::newRow("daily report") << "TFrmKQ_QryReportLog" << 788;
        QTest::newRow("summary") << "TFrmKQ_HuiZongReport" << 788;
        QTest::newRow("punch log") << "TFrmKQ_HistoryLog" << MainEntry::NoRight;
    }
    // A window has to be reachable in two ways: the registry makes it from its class name, and the
    // main entries list it with the expected right. The object name must equal the class name.
    void registeredEntries()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, right);
        WindowRegistry registry;
        registerBackofficeWindows(registry);
        const WindowFactory make = registry.lookup(windowClass);
        QVERIFY(make);
        // Made without a parent, so the pointer here is what frees it.
        std::unique_ptr<QWidget> w(make(app->ctx(), nullptr));
        QCOMPARE(w->objectName(), windowClass);
        bool listed = false;
        // Entries that open no window have a null class and are passed over. The listed flag
        // catches a class with no entry, which the loop alone would let through.
        for (const MainEntry& e : mainEntries())
            if (e.windowClass && windowClass == QLatin1String(e.windowClass)) {
                listed = true;
                QCOMPARE(e.right, right);
            }
        QVERIFY(listed);
    }

    // The number is trimmed before it is judged: two blanks count as empty, and " 7 " is stored as
    // 7. Number 1 is already taken by the demo's entrance terminal.
    void registrySave_data()
    {
        QTest::addColumn<QString>("machineId");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "  " << "请输入机号!";
        QTest::newRow("not a number") << "3a" << "机号不是有效数值,请重新输入!";
        QTest::newRow("taken") << "1" << "保存失败!";
        QTest::newRow("saved") << " 7 " << "保存成功!";
    }
    void registrySave()
    {
        QFETCH(QString, machineId);
        QFETCH(QString, message);
        TFrmKQ_ZwjConfig w(app->ctx());
        show(&w);
        w.btnAdd->click();
        QCOMPARE(app->prompt.last(), QString("请先保存，再新增!")); // the first row is in edit
        // Drops the open edit; otherwise the second add would be refused like the first.
        w.qryMachine.cancel();
        w.btnAdd->click();
        // A new row starts with the factory address and the logged-in operator as its
        // administrator.
        QCOMPARE(w.qryMachine.text("IPaddress"), MachineRegistry::factoryAddress());
        QCOMPARE(w.qryMachine.text("Administrator"), app->ctx().operatorName());
        // Typed as key presses, because QLineEdit emits textEdited for typing but not for setText.
        QTest::keyClicks(w.EdtMachineID, machineId);
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), message);
        if (message == "保存成功!")
            QCOMPARE(value("SELECT MachineName FROM KQ_Machine WHERE MachineID = '7'"), QString(""));
    }

    // The kind list sets the kind's defaults and shows its editors.
    void registryLinkMode()
    {
        TFrmKQ_ZwjConfig w(app->ctx());
        show(&w);
        w.cmbLinkMode->setCurrentText(LinkModeSerial);
        // QComboBox emits activated only when a user chooses an item, not when code sets the text,
        // so the choice is signalled by hand.
        emit w.cmbLinkMode->activated(w.cmbLinkMode->currentIndex());
        QCOMPARE(w.qryMachine.text("ComNumber"), QString("COM1"));
        QCOMPARE(w.qryMachine.text("LinkRate"), QString("115200"));
        // Changing to serial also empties the network address, so the row does not keep settings
        // of both kinds.
        QCOMPARE(w.qryMachine.text("IPaddress"), QString());
        QVERIFY(w.cmbComNumber->isVisible());
        QVERIFY(!w.EdtIPAddress->isVisible());
    }

    // Connect, read the counters and clear everything on the demo's network terminal.
    void registryCommands()
    {
        TFrmKQ_ZwjConfig w(app->ctx());
        show(&w);
        // A command before connecting must end in the prompt to connect.
        w.btnSyncTime->click();
        QCOMPARE(app->prompt.last(), QString("请先连接考勤机!"));
        w.btnConnect->click();
        QCOMPARE(app->prompt.last(), QString("连接成功!"));
        w.btnReadInfo->click();
        // The first value agrees with the 4 users found on the entrance terminal further down.
        QCOMPARE(w.infoValues[0]->text(), QString("4"));
        QCOMPARE(w.infoValues[2]->text(), QString("5"));
        QCOMPARE(w.infoValues[4]->text(), QString("7"));
        QCOMPARE(w.infoValues[8]->text(), QString("KVF3002026001"));
        // The answer is set before the click because the question is asked during it. Declined,
        // all 4 users must remain; accepted, none.
        app->prompt.answer(false);
        w.btnClearData->click();
        QCOMPARE(entrance().value("users").toArray().size(), 4);
        app->prompt.answer(true);
        w.btnClearData->click();
        QCOMPARE(app->prompt.last(), QString("1号机清除数据成功!"));
        QCOMPARE(entrance().value("users").toArray().size(), 0);
    }

    // A command goes to the terminal its message names: connected to the entrance (1), the
    // kitchen's row (2) chosen in the grid is refused until it is connected itself, and
    // then only its own punches are cleared.
    void commandGoesToTheNamedTerminal_data()
    {
        QTest::addColumn<bool>("collectionWindow");
        QTest::newRow("registry") << false;
        QTest::newRow("collection") << true;
    }
    void commandGoesToTheNamedTerminal()
    {
        QFETCH(bool, collectionWindow);
        // With clearing after collection switched on, the collection window disables its own clear
        // button, as collectionWindow() shows. The setting is changed before the windows are made.
        db().exec("UPDATE KQ_ioConfig SET IsClear = 'n'");
        TFrmKQ_ZwjConfig registry(app->ctx());
        TFrmKQ_ReadZwjData collection(app->ctx());
        // The two window classes are different types, so one side is cast to give the conditional
        // a common type.
        QWidget* shown = collectionWindow ? static_cast<QWidget*>(&collection) : &registry;
        DbGrid* grid = collectionWindow ? collection.DBGrid1 : registry.DBGrid1;
        Dataset& rows = collectionWindow ? collection.qryMachine : registry.qryMachine;
        QPushButton* connectButton = collectionWindow ? collection.btnConnect : registry.btnConnect;
        QPushButton* clear = collectionWindow ? collection.btnClearLog : registry.btnClearLog;
        show(shown);
        // Counts the punches held by the terminal itself, which shows where a clear really went,
        // whatever the prompt says.
        const auto records = [this](const QString& link) {
            return sims().terminal(link).value("records").toArray().size();
        };
        const QString kitchen = SimulatedTerminals::serialLink("/dev/ttyS0");
        const QString door = SimulatedTerminals::tcpLink("192.168.1.201", 4370);
        QCOMPARE(records(door), 5);
        QCOMPARE(records(kitchen), 2);
        connectButton->click();
        QCOMPARE(app->prompt.last(), QString("连接成功!"));
        // Choosing the second grid row has to move the dataset along, since the row there decides
        // which terminal a command names.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QCOMPARE(rows.text("MachineID"), QString("2"));
        // The link still belongs to the entrance here. The clear has to be refused, not sent down
        // the open link, so the entrance keeps its 5 punches.
        clear->click();
        QCOMPARE(app->prompt.last(), QString("请先连接考勤机!"));
        QCOMPARE(records(door), 5);
        // Connecting again moves the link to terminal 2. After that the clear empties the
        // kitchen's 2 punches and leaves the entrance's 5 alone.
        connectButton->click();
        QCOMPARE(app->prompt.last(), QString("连接成功!"));
        clear->click();
        QCOMPARE(app->prompt.last(), QString("2号机清除考勤记录成功!"));
        QCOMPARE(records(kitchen), 0);
        QCOMPARE(records(door), 5);
    }

    // While the collection runs, every command of its window is disabled and no event loop
    // runs (its import holds the write lock); afterwards the commands are back.
    void collectionPausesTheWindow()
    {
        TFrmKQ_ReadZwjData w(app->ctx());
        show(&w);
        w.btnConnect->click();
        QCOMPARE(app->prompt.last(), QString("连接成功!"));
        // Covers all push buttons of the window, not a chosen few, so a button added later is
        // checked as well.
        const QList<QPushButton*> commands = w.findChildren<QPushButton*>();
        // Some buttons are disabled before the run, such as the clear button under the demo's
        // settings. The run therefore has to restore the earlier states, not simply enable
        // everything.
        QList<bool> enabledBefore;
        for (QPushButton* b : commands)
            enabledBefore << b->isEnabled();
        bool loopRan = false, lineSeen = false, commandLive = false;
        QTimer::singleShot(0, &w, [&] { loopRan = true; });
        // The memo gains its lines while the collection is running, so each change is a look
        // inside it. Emptying the memo also emits the signal and is not counted.
        connect(w.Memo1, &QPlainTextEdit::textChanged, &w, [&] {
            if (w.Memo1->toPlainText().isEmpty())
                return;
            lineSeen = true;
            for (QPushButton* b : commands)
                commandLive = commandLive || b->isEnabled();
            QVERIFY2(!loopRan, "an event loop ran inside the collection");
        });
        w.btnCollect->click();
        // Without a single line the checks in the slot would not have run, and the two that follow
        // would prove nothing.
        QVERIFY(lineSeen);
        QVERIFY(!commandLive);
        QVERIFY(!loopRan);
        QVERIFY(w.Memo1->toPlainText().contains("正在导入数据库..."));
        QList<bool> enabledAfter;
        for (QPushButton* b : commands)
            enabledAfter << b->isEnabled();
        QCOMPARE(enabledAfter, enabledBefore);
    }

    // The window's own terminal, from [Devices]: the morning's punches reach the log, the
    // garbled one error.Log, and the terminal is cleared.
    void collectionWindow()
    {
        TFrmKQ_ReadZwjData w(app->ctx());
        show(&w);
        QVERIFY(!w.btnClearLog->isEnabled()); // the demo clears after each collection
        w.btnCollect->click();
        QCOMPARE(app->prompt.last(), QString("请先连接考勤机!"));
        w.btnConnect->click();
        QCOMPARE(app->prompt.last(), QString("连接成功!"));
        // The demo already has punches in the log, so the growth is measured and not the total.
        const int before = value("SELECT COUNT(*) FROM KQ_HistoryLog").toInt();
        w.btnCollect->click();
        const QString memo = w.Memo1->toPlainText();
        // Of the 5 punches read, 1 is garbled and 4 are stored, which is why the log grows by
        // exactly 4.
        QVERIFY2(memo.contains("共采集数据[5]条,错误数据[1]条,成功[4]条"), qPrintable(memo));
        QVERIFY(memo.contains("1号机清机成功!"));
        QCOMPARE(value("SELECT COUNT(*) FROM KQ_HistoryLog").toInt(), before + 4);
        QCOMPARE(value("SELECT COUNT(*) FROM KQ_HistoryLog WHERE MachineNo = '1' AND EmployeSN = '1007'"
                       " AND SKDateTime = :t",
                       {{"t", today().toString("yyyy-MM-dd") + " 08:03:05"}}),
                 QString("1"));
        QVERIFY(QFile::exists(QDir(app->programDir()).filePath("KQData/error.Log")));
        // The terminal ends up empty, the garbled punch included, although that one did not reach
        // the log.
        QCOMPARE(entrance().value("records").toArray().size(), 0);
    }

    // With timed collection on, the refusal comes at connecting. No link is made, so collecting
    // then fails with the ordinary prompt to connect.
    void collectionRefusedWhenTimed()
    {
        db().exec("UPDATE KQ_ioConfig SET IsAutoCaiJ = 'y'");
        TFrmKQ_ReadZwjData w(app->ctx());
        show(&w);
        w.btnConnect->click();
        QCOMPARE(app->prompt.last(), QString("已启用定时采集,无需手动采集!"));
        w.btnCollect->click();
        QCOMPARE(app->prompt.last(), QString("请先连接考勤机!"));
    }

    // The serial terminal takes a user with the employee's card.
    void cardWritingWindow()
    {
        // The work date is set to today because dtpWorkDate stays as the window opens it;
        // screenshots() moves that field five years back instead.
        db().exec("UPDATE HR_Employe SET ShiftCardCode = '5100099', WorkDate = :d WHERE EmployeSN = '1007'",
                  {{"d", today().toString("yyyy-MM-dd")}});
        TFrmKQ_EmployeWriteCard w(app->ctx());
        show(&w);
        w.EdtEmployeSN->setText("1007");
        w.btnFind->click();
        QCOMPARE(w.DBGridEmploye->dataset()->rowCount(), 1);
        w.btnWriteCard->click();
        QCOMPARE(app->prompt.last(), QString("写入失败!")); // not connected
        // Rows count from 0, so this is the second terminal, the serial one, as the machine number
        // of the link confirms below.
        w.qryMachine.setRow(1);
        w.btnConnect->click();
        QCOMPARE(app->prompt.last(), QString("连接成功!"));
        QCOMPARE(w.link.machine, 2);
        w.btnWriteCard->click();
        QCOMPARE(app->prompt.last(), QString("写入成功!"));
        // The new user is expected at the end of the list. QJsonValue::toInt gives 0 for text, so
        // number and card have to be stored as JSON numbers.
        const QJsonArray users = sims().terminal("serial:/dev/ttyS0").value("users").toArray();
        QCOMPARE(users.last().toObject().value("enroll").toInt(), 1007);
        QCOMPARE(users.last().toObject().value("card").toInt(), 5100099);
    }

    // The punch log switches to its report, prepared from the template.
    void punchLogReport()
    {
        // The template has to be in place before the window prepares its report.
        copyPunchLogTemplate();
        TFrmKQ_HistoryLog w(app->ctx());
        show(&w);
        // Going back 40 days takes in the whole current month, where the demo's punches lie.
        w.dtpFrom->setDate(today().addDays(-40));
        tickAll(w.Tv);
        QVERIFY(w.qryHistoryLog.rowCount() > 0);
        // The report already has pages while the grid is still showing; the mode button only
        // switches the view. Designing is possible in the preview alone.
        QVERIFY(w.frPrv->pageCount() > 0);
        QVERIFY(!w.btnDesign->isEnabled());
        w.btnMode->click();
        QVERIFY(w.previewShown());
        QVERIFY(w.btnDesign->isEnabled());
        w.btnMode->click();
        QVERIFY(!w.previewShown());
        // The caption names the mode in use, here the grid again.
        QCOMPARE(w.btnMode->text(), QString("表格模式"));
    }

    // The name picks the window, and an ending such as _info or _report asks for a further state
    // of the same window.
    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* n : {"kq_zwjconfig", "kq_zwjconfig_info", "kq_readzwjdata", "kq_employewritecard",
                              "kq_qryreportlog", "kq_huizongreport", "kq_reportlogquery", "kq_historylog",
                              "kq_historylog_report"})
            QTest::newRow(n) << QString(n);
    }
    void screenshots()
    {
        QFETCH(QString, name);
        AppContext& ctx = app->ctx();
        std::unique_ptr<QWidget> w;
        const QDate day = today();
        if (name.startsWith("kq_zwjconfig")) {
            auto* c = new TFrmKQ_ZwjConfig(ctx);
            // The pointer takes the window over at once, so a check that fails later still frees
            // it.
            w.reset(c);
            show(c);
            if (name.endsWith("info")) {
                c->pgc->setCurrentIndex(1);
                c->btnConnect->click();
                c->btnReadInfo->click();
            }
        } else if (name == "kq_readzwjdata") {
            auto* c = new TFrmKQ_ReadZwjData(ctx);
            w.reset(c);
            show(c);
            c->btnConnect->click();
            c->btnCollect->click();
        } else if (name == "kq_employewritecard") {
            auto* c = new TFrmKQ_EmployeWriteCard(ctx);
            w.reset(c);
            show(c);
            c->dtpWorkDate->setDate(day.addYears(-5));
            c->btnFind->click();
        } else if (name == "kq_qryreportlog") {
            auto* c = new TFrmKQ_QryReportLog(ctx);
            w.reset(c);
            show(c);
            // Goes back 4 days at most and not past the 1st: on the 3rd the range starts 2 days
            // earlier, on the 20th it starts on the 16th.
            c->dtpFrom->setDate(day.addDays(-qMin(day.day() - 1, 4)));
            tickAll(c->Tv);
            c->btnFindOk->click();
        } else if (name == "kq_huizongreport" || name == "kq_reportlogquery") {
            // The summary adds up day rows, so the daily report has to compute some first. Both
            // the summary and the month view it leads to depend on this run.
            TFrmKQ_QryReportLog daily(ctx);
            show(&daily);
            daily.dtpFrom->setDate(day.addDays(-qMin(day.day() - 1, 4)));
            tickAll(daily.Tv);
            daily.btnFindOk->click();
            daily.close();
            auto* c = new TFrmKQ_HuiZongReport(ctx);
            show(c);
            tickAll(c->Tv);
            if (name == "kq_reportlogquery") {
                QVERIFY(c->qryHuiZong.rowCount() > 0);
                // Month and employee come from the summary's current row, so the new window is
                // made before the summary is deleted.
                w = std::make_unique<TFrmKQ_ReportLogQuery>(ctx, c->qryHuiZong.text("yymm"),
                                                            c->qryHuiZong.text("EmployeSN"));
                delete c;
                show(w.get());
            } else {
                w.reset(c);
            }
        } else {
            copyPunchLogTemplate();
            auto* c = new TFrmKQ_HistoryLog(ctx);
            w.reset(c);
            show(c);
            c->dtpFrom->setDate(day.addDays(-qMin(day.day() - 1, 4)));
            tickAll(c->Tv);
            if (name.endsWith("report"))
                c->btnMode->click();
            // The demo's front desk punches on the days gone by of the month; over three
            // days or more every one of them has.
            if (name == "kq_historylog" && day.day() > 3) {
                // An employee has a row for each punch, so repeats are removed. Both lists are
                // then sorted the same way, which leaves only the question of who appears.
                QStringList shown = test::gridColumnTexts(c->DBGrid1, QStringLiteral("员工"));
                shown.removeDuplicates();
                shown.sort();
                QStringList staff{"1003(吴晓梅)", "1004(郑丽)", "1005(孙佳)", "1006(钱小雨)",
                                  "1007(冯志强)", "1008(陈明)"};
                staff.sort();
                QCOMPARE(shown, staff);
            }
        }
        // All faults go into one message, so a single run shows everything wrong with a window.
        const QStringList faults = test::lookFaults(w.get(), name);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

KORVANE_TEST_CLASS(TstAttendanceTerminalWindows)
#include "tst_attendanceterminalwindows.moc"
