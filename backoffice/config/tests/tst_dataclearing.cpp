/*
 * Checks the clearing of business data, the wiping of warehouse data and the database backup
 * through the windows TFrmSys_ClearData and TFrmSys_DataBase. Before each test, init stores three
 * days for two modules, which makes six rows in each of two tables. A test chooses a module and a
 * date range, sets the reply to the coming question and clicks a button. What survived is then
 * read with days() or count(). The reply has to be set before the click, as the question is asked
 * while the click is handled.
 */
#include "ConfigTestHelp.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/ConfigRows.h"
#include "backoffice/config/DataClearing.h"
#include "ui/CodeEdit.h"
#include "ui/DbGrid.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

using namespace korvane;

// Three days of order lines and checkouts in two modules.
class TstDataClearing : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    int count(const QString& sql) { return app->branch().scalar(sql).toInt(); }
    void addDay(const QString& day, const QString& module)
    {
        // The key joins module and day, such as SN2025-03-01, and the suffixes L and C mark the
        // order line and the checkout. A second call with the same module and day would repeat
        // these keys.
        Db& db = app->branch();
        const QString k = module + day;
        db.exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, MokuanID, BusinessDate) VALUES (:l, :k, "
                ":m, :d)",
                {{"l", k + "L"}, {"k", k}, {"m", module}, {"d", day}});
        db.exec(
            "INSERT INTO CY_CheckOut (CKSN, KTSN, MokuanID, CheckoutDate) VALUES (:c, :k, :m, :d)",
            {{"c", k + "C"}, {"k", k}, {"m", module}, {"d", day}});
    }
    QStringList days(const QString& table, const QString& column)
    {
        // Each entry reads like "SN 2025-03-01", sorted by module and then by day, so MZ comes
        // before SN in the expected lists. The date column is a parameter because the two tables
        // name it differently.
        QStringList r;
        QSqlQuery q = app->branch().query(
            QStringLiteral("SELECT MokuanID, %1 FROM %2 ORDER BY MokuanID, %1").arg(column, table));
        while (q.next())
            r << q.value(0).toString() + u' ' + q.value(1).toString();
        return r;
    }
    // Chooses a module in the venue box's drop-down, as the operator does; an empty code
    // leaves the box empty.
    static void choose(TFrmSys_ClearData& w, const QString& module)
    {
        if (module.isEmpty())
            return;
        w.EdtBuziID->ButtonClick();
        QVERIFY(w.EdtBuziID->dropDown()->isVisible());
        QVERIFY(w.EdtBuziID->dropDown()->ChoiceDbGrid->isColumnHidden(1)); // names only
        // locate moves the data set behind the drop-down to the wanted module, and choose() then
        // takes the current row. The order of the two matters.
        QVERIFY(w.qryBuziType.locate("BusinessType", module));
        w.EdtBuziID->dropDown()->choose();
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The date also sets the file name that the backup window proposes, 2025-03-02.dat.
        app->clock.set(QDateTime(QDate(2025, 3, 2), QTime(10, 0)));
        app->branch().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '云泉')");
        // The operator is logged in with rights of his own, which the "no right" case of refusals
        // takes away again.
        app->loginAs(app->addOperator("0001", "管理员", "pw", {991, 992}));
        for (const QString& d : {"2025-03-01", "2025-03-02", "2025-03-03"}) {
            addDay(d, "SN");
            addDay(d, "MZ");
        }
    }
    void cleanup() { app.reset(); }

    // The business tables the clearing knows, each once, and those installed here.
    void businessTableList()
    {
        QStringList names;
        for (const config::BusinessTable& t : config::businessTables())
            names << t.table;
        // The order is compared as well as the names, so moving a table within the list fails the
        // test.
        QCOMPARE(names,
                 QStringList({"CY_CheckOutDetail", "CY_CheckOut", "CY_BuyDish", "CY_OpenDisk"}));
        config::DataClearingLogic logic(app->branch());
        for (const config::BusinessTable& t : logic.installedBusinessTables())
            QVERIFY(config::tableExists(app->branch(), t.table));
    }

    // Clearing one day of one module leaves the other days and the other module.
    void clearOneDay()
    {
        TFrmSys_ClearData w(app->ctx());
        w.show();
        choose(w, "SN");
        // Both ends of the range are included: the same date in both boxes clears exactly that one
        // day.
        w.EdtStartDate_1->setDate(QDate(2025, 3, 2));
        w.EdtEndDate_1->setDate(QDate(2025, 3, 2));
        app->prompt.answer(true);
        QTest::mouseClick(w.btnClear, Qt::LeftButton);
        // Just two prompts may appear, the question and then the closing message.
        QCOMPARE(app->prompt.texts(),
                 QStringList({"删除当前营业数据库中的该时间段的数据,您要继续吗?", "清机结束!"}));
        // Five of the six rows remain. Only SN on 2025-03-02 is gone, and the checkouts below must
        // show the same picture.
        QCOMPARE(days("CY_BuyDish", "BusinessDate"),
                 QStringList({"MZ 2025-03-01", "MZ 2025-03-02", "MZ 2025-03-03", "SN 2025-03-01",
                              "SN 2025-03-03"}));
        QCOMPARE(days("CY_CheckOut", "CheckoutDate"),
                 QStringList({"MZ 2025-03-01", "MZ 2025-03-02", "MZ 2025-03-03", "SN 2025-03-01",
                              "SN 2025-03-03"}));
        // The run leaves one log entry of type DEL, although it deleted from more than one table.
        QCOMPARE(count("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'DEL'"), 1);
    }

    // A day that cannot be cleared stops the run and is named; that day keeps every row,
    // the days before it stay cleared.
    void failingDayStops()
    {
        // Only the checkout of the second day refuses to be deleted. Its order line could be
        // deleted, so finding it still there shows that a day is cleared as a whole or not at all.
        test::refuseWrites(app->branch(), "CY_CheckOut", "DELETE", "CheckoutDate", "2025-03-02");
        TFrmSys_ClearData w(app->ctx());
        w.show();
        choose(w, "SN");
        w.EdtStartDate_1->setDate(QDate(2025, 3, 1));
        w.EdtEndDate_1->setDate(QDate(2025, 3, 3));
        app->prompt.answer(true);
        QTest::mouseClick(w.btnClear, Qt::LeftButton);
        // Only the beginning with the day is compared; what follows it is left open.
        QVERIFY(app->prompt.last().startsWith("清机失败:2025-03-02"));
        // The first day is gone, the second was kept, and the third was not reached because the
        // run stopped.
        QCOMPARE(days("CY_BuyDish", "BusinessDate").filter("SN"),
                 QStringList({"SN 2025-03-02", "SN 2025-03-03"}));
        QCOMPARE(days("CY_CheckOut", "CheckoutDate").filter("SN"),
                 QStringList({"SN 2025-03-02", "SN 2025-03-03"}));
    }

    void venueBox_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("shown");
        QTest::newRow("spa") << "SN"
                             << "温泉水疗";
        QTest::newRow("foot massage") << "MZ"
                                      << "沐足推拿";
    }
    // The venue box lists the active modules by name and clears the chosen one's data.
    void venueBox()
    {
        QFETCH(QString, module);
        QFETCH(QString, shown);
        // QP is stopped before the window is constructed, so the venue box must not contain it.
        // AKQGL is not touched by this test and must be left out all the same.
        app->branch().exec("UPDATE Sys_BuziType SET isStop = 'y' WHERE BusinessType = 'QP'");
        TFrmSys_ClearData w(app->ctx());
        w.show();
        QVERIFY(!w.qryBuziType.locate("BusinessType", "QP"));
        QVERIFY(!w.qryBuziType.locate("BusinessType", "AKQGL"));
        choose(w, module);
        // The box shows the module's name while chosenModule() returns its code, and the clearing
        // works by that code.
        QCOMPARE(w.EdtBuziID->CodeText(), shown);
        QCOMPARE(w.chosenModule(), module);
        w.EdtStartDate_1->setDate(QDate(2025, 3, 1));
        w.EdtEndDate_1->setDate(QDate(2025, 3, 3));
        app->prompt.answer(true);
        QTest::mouseClick(w.btnClear, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString("清机结束!"));
        QCOMPARE(days("CY_BuyDish", "BusinessDate").filter(module).size(), 0);
        // Of the six order lines the three of the chosen module go, and the three of the other
        // module stay.
        QCOMPARE(days("CY_BuyDish", "BusinessDate").size(), 3);
    }

    void refusals_data()
    {
        // The end date is fixed at 2 March, so a startDay of 3 lies after it and 1 does not. Each
        // row breaks one condition and meets the others.
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("startDay");
        QTest::addColumn<QString>("message");
        QTest::newRow("no right") << false << "SN" << 1 << "没有权限!请与系统管理员联系!";
        QTest::newRow("no module") << true << "" << 1 << "请选营业场所!";
        QTest::newRow("start after end") << true << "SN" << 3 << "开始日期不能大于结束日期!";
    }
    // Refusals come before the question, and nothing is deleted.
    void refusals()
    {
        QFETCH(bool, right);
        QFETCH(QString, module);
        QFETCH(int, startDay);
        QFETCH(QString, message);
        // The rights are deleted after init has logged the operator in, but before the window is
        // constructed.
        if (!right)
            app->branch().exec("DELETE FROM Sys_popedom");
        TFrmSys_ClearData w(app->ctx());
        w.show();
        choose(w, module);
        w.EdtStartDate_1->setDate(QDate(2025, 3, startDay));
        w.EdtEndDate_1->setDate(QDate(2025, 3, 2));
        QTest::mouseClick(w.btnClear, Qt::LeftButton);
        // A single prompt means that the refusal came without the question. No reply was set for
        // one.
        QCOMPARE(app->prompt.texts(), QStringList({message}));
        // Three days for two modules make six order lines, so all of them are still there.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_BuyDish"), 6);
    }

    // History of the date range and the warehouse's test data.
    void historyAndWarehouseWipe()
    {
        Db& db = app->branch();
        // B1 lies inside the range cleared below and B2 a month before it, each with one detail
        // row dated the same as its bill.
        db.exec("INSERT INTO CK_GoodsChange (BillID, BillType, CreateDate) VALUES ('B1', 'CG', "
                "'2025-03-01')");
        db.exec("INSERT INTO CK_GoodsChange (BillID, BillType, CreateDate) VALUES ('B2', 'CG', "
                "'2025-02-01')");
        db.exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, CreateDate) VALUES ('L1', 'B1', "
                "'2025-03-01')");
        db.exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, CreateDate) VALUES ('L2', 'B2', "
                "'2025-02-01')");
        // The figures agree with each other, 5 at 3.5 making 17.5, and none is zero, so the wipe
        // must change all three.
        db.exec("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice, SumMoney) "
                "VALUES ('G1', '青岛', 5, 3.5, 17.5)");
        TFrmSys_ClearData w(app->ctx());
        w.show();
        // The warehouse history has its own pair of date boxes and needs no module to be chosen.
        w.EdtStartDate_2->setDate(QDate(2025, 3, 1));
        w.EdtEndDate_2->setDate(QDate(2025, 3, 31));
        app->prompt.answer(true);
        QTest::mouseClick(w.btnClearCK, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString("清机结束!"));
        // B1 has been cleared and B2 remains. The detail rows must match, with L2 left over.
        QCOMPARE(app->branch().scalar("SELECT BillID FROM CK_GoodsChange").toString(),
                 QString("B2"));
        QCOMPARE(app->branch().scalar("SELECT OpLsh FROM CK_GoodsChangeDetail").toString(),
                 QString("L2"));
        // The wipe is a separate run and gets its own reply. It takes no account of the dates: B2,
        // which the range had spared, is deleted as well.
        app->prompt.answer(true);
        QTest::mouseClick(w.fcShapeBtn2, Qt::LeftButton);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChangeDetail"), 0);
        // The goods entry itself stays. Only its quantity, average price and total are set to
        // zero.
        QCOMPARE(count("SELECT COUNT(*) FROM CK_Goods WHERE RealNumber = 0 AND NowAvgPrice = 0 AND "
                       "SumMoney = 0"),
                 1);
    }

    // The backup is a database: a copy the driver opens (SQLite) or a dump the restore
    // tool reads (PostgreSQL); the target must be a plain name in the backup folder.
    void backupOpensAsDatabase()
    {
        TFrmSys_DataBase w(app->ctx());
        w.show();
        // The proposed name is the day on the test clock.
        QCOMPARE(w.edtBackUpDirFile->text(), QString("2025-03-02.dat"));
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"数据库备份成功!"}));
        const QString file = QDir(w.folder()).filePath("2025-03-02.dat");
        QVERIFY(QFile::exists(file));
        if (app->branch().driver() == DbDriver::Sqlite) {
            {
                // The inner block ends the life of the connection object and the query before
                // removeDatabase is called. Qt warns that the connection is still in use if either
                // of them still exists then.
                QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "backupcheck");
                copy.setDatabaseName(file);
                QVERIFY(copy.open());
                QSqlQuery q(copy);
                QVERIFY(q.exec("SELECT COUNT(*) FROM CY_BuyDish"));
                QVERIFY(q.next());
                // The copy has to contain the six order lines from init, so an empty but valid
                // database would not pass.
                QCOMPARE(q.value(0).toInt(), 6);
            }
            QSqlDatabase::removeDatabase("backupcheck");
        } else {
            QProcess restore;
            // With --list the tool prints the contents of the dump without restoring anything. The
            // table name is looked for in lower case because PostgreSQL folds unquoted names.
            restore.start(QStandardPaths::findExecutable("pg_restore"), {"--list", file});
            QVERIFY(restore.waitForFinished(60000));
            QCOMPARE(restore.exitCode(), 0);
            QVERIFY(QString::fromUtf8(restore.readAllStandardOutput()).contains("cy_buydish"));
        }
        // A way out of the folder, an absolute path, a name with a leading dash and an empty name
        // must each be refused with one prompt.
        for (const QString bad : {"../x.dat", "/tmp/x.dat", "-x", ""}) {
            // Earlier prompts are removed so that the count of one belongs to this name alone.
            app->prompt.clear();
            w.edtBackUpDirFile->setText(bad);
            QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
            QCOMPARE(app->prompt.texts().size(), 1);
            QVERIFY(app->prompt.last() != "数据库备份成功!");
        }
    }

    void screenshots()
    {
        TFrmSys_ClearData w(app->ctx());
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 640);
        w.show();
        choose(w, "SN");
        QVERIFY(test::saveScreenshot(&w, "data-clearing"));
        // The drop-down is a widget of its own and gets its own picture. It is hidden again before
        // the backup window is shown.
        w.EdtBuziID->ButtonClick();
        QVERIFY(test::saveScreenshot(w.EdtBuziID->dropDown(), "data-clearing-venues"));
        QVERIFY(w.EdtBuziID->dropDown()->ChoiceDbGrid->model()->rowCount() > 0);
        w.EdtBuziID->dropDown()->hide();
        TFrmSys_DataBase b(app->ctx());
        b.setWindowState(Qt::WindowNoState);
        b.resize(1024, 400);
        b.show();
        QVERIFY(test::saveScreenshot(&b, "database-backup"));
        // The window must not have grown beyond the size it was given, or the layout would need
        // more room than 1024 by 400.
        QCOMPARE(b.size(), QSize(1024, 400));
    }
};

KORVANE_TEST_CLASS(TstDataClearing)
#include "tst_dataclearing.moc"
