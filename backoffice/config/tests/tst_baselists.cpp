#include "ConfigTestHelp.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/BaseLists.h"
#include "ui/DbGrid.h"

#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace korvane;
using config::BaseList;

class TstBaseLists : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    QString scalar(const QString& sql, const Params& p = {})
    {
        return app->branch().scalar(sql, p).toString();
    }
    // Types a value into a column of the grid's current row, as the operator does.
    static void type(TFrmCY_Other& w, BaseList list, const QString& field, const QVariant& value)
    {
        DbGrid* g = w.grids.value(list);
        DatasetModel* m = g->datasetModel();
        int column = -1;
        for (int c = 0; c < m->columns().size(); ++c)
            if (m->columns()[c].field == field)
                column = c;
        QVERIFY2(column >= 0, qPrintable(field));
        const int row = m->viewRow(m->dataset()->row());
        QVERIFY(m->setData(m->index(row, column), value, Qt::EditRole));
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        app->clock.set(QDateTime(QDate(2025, 3, 1), QTime(9, 41, 5, 120)));
        Db& db = app->branch();
        db.exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag, ShowOrder) VALUES "
                "('0000', '酒水', 'YJL', 0)");
        db.exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag, ShowOrder) VALUES "
                "('00000001', '啤酒', 'YJL', 1)");
        db.exec("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName) VALUES "
                "('G1', '青岛', '00000001', '啤酒')");
        db.exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isSystem, ShowOrder) VALUES "
                "('A1', '足疗', 'DL', 1)");
        db.exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isSystem, ParentDishTypeSN, "
                "ShowOrder) VALUES ('A101', '中式', 'XL', 'A1', 1)");
        db.exec("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, DishTypeName) VALUES "
                "('D1', '足浴', 'A1', '足疗')");
    }
    void cleanup() { app.reset(); }

    // A rename reaches the goods in the same save; when the save fails, neither the type
    // nor its goods change and the operator hears so.
    void renameCascadeAllOrNothing()
    {
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(1);
        QCOMPARE(w.logic.list(BaseList::GoodsType).rowCount(), 1);
        type(w, BaseList::GoodsType, "GoodsTypeName", "洋酒");
        test::refuseWrites(app->branch(), "CK_GoodsType", "UPDATE", "GoodsTypeID", "00000001");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"保存失败!"}));
        QCOMPARE(scalar("SELECT GoodsTypeName FROM CK_Goods WHERE GoodsID = 'G1'"),
                 QString("啤酒"));
        QCOMPARE(scalar("SELECT GoodsTypeName FROM CK_GoodsType WHERE GoodsTypeID = '00000001'"),
                 QString("啤酒"));
        QVERIFY(w.logic.list(BaseList::GoodsType).isEditing());

        const QString drop = app->branch().driver() == DbDriver::Sqlite
                                 ? "DROP TRIGGER kv_refuse_ck_goodstype_update"
                                 : "DROP TRIGGER kv_refuse_ck_goodstype_update ON CK_GoodsType";
        app->branch().exec(drop);
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QCOMPARE(scalar("SELECT GoodsTypeName FROM CK_Goods WHERE GoodsID = 'G1'"),
                 QString("洋酒"));
    }

    // Recoding a major category moves its minor categories and its items in one save.
    void recodeMajorCategory()
    {
        TFrmCY_Other w(app->ctx());
        w.show();
        QCOMPARE(w.logic.list(BaseList::MinorType).rowCount(), 1);
        type(w, BaseList::MajorType, "DishTypeSN", "B1");
        type(w, BaseList::MajorType, "DishTypeName", "推拿");
        QTest::mouseClick(w.tabButtons.value("btnCY_DishType_Save"), Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList());
        QCOMPARE(scalar("SELECT ParentDishTypeSN FROM CY_DishType WHERE DishTypeSN = 'A101'"),
                 QString("B1"));
        QCOMPARE(scalar("SELECT DishTypeSN || DishTypeName FROM CY_DishDetail WHERE DishSN = 'D1'"),
                 QString("B1推拿"));
        // Deleting is refused while minor categories or items use it.
        QTest::mouseClick(w.tabButtons.value("btnCY_DishType_Del"), Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString("先删除完该类型下的小类!"));
    }

    // Codes made of the time of day move on past codes already taken.
    void timeCodesAreFree()
    {
        app->branch().exec("INSERT INTO Sys_Unit (UnitID, UnitName) VALUES ('094105120', '份')");
        app->branch().exec("INSERT INTO Sys_Unit (UnitID, UnitName) VALUES ('094105121', '瓶')");
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(5);
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        QCOMPARE(w.logic.list(BaseList::Unit).text("UnitID"), QString("094105122"));
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"请输入单位名称!"}));
        type(w, BaseList::Unit, "UnitName", "壶");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QCOMPARE(scalar("SELECT UnitName FROM Sys_Unit WHERE UnitID = '094105122'"), QString("壶"));
    }

    void barGoodsCodes_data()
    {
        QTest::addColumn<QString>("greatest");
        QTest::addColumn<QString>("next");
        QTest::newRow("first") << ""
                               << "00000001";
        QTest::newRow("0009") << "00000009"
                              << "00000010";
        QTest::newRow("0999") << "00000999"
                              << "00001000";
    }
    void barGoodsCodes()
    {
        QFETCH(QString, greatest);
        QFETCH(QString, next);
        Db& db = app->branch();
        db.exec("DELETE FROM CK_Goods");
        db.exec("DELETE FROM CK_GoodsType");
        if (!greatest.isEmpty())
            db.exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag) VALUES (:c, "
                    "'x', 'YJL')",
                    {{"c", greatest}});
        // Longer codes of the same root are not bar-goods types of this level.
        db.exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag) VALUES "
                "('000099990001', 'y', 'YJL')");
        QCOMPARE(config::NextBarGoodsTypeCode(db), next);
    }

    void cashierShiftTimes_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("colon") << "8:30"
                               << "17:00"
                               << "保存成功!";
        QTest::newRow("full stop") << "8.30"
                                   << "17:00"
                                   << "开始时间输入不正确!";
        QTest::newRow("bad end") << "08:30"
                                 << "17:60"
                                 << "结束时间输入不正确!";
    }
    void cashierShiftTimes()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(10);
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        type(w, BaseList::BanCi, "BanCiName", "夜宵班");
        type(w, BaseList::BanCi, "StartTime", start);
        type(w, BaseList::BanCi, "EndTime", end);
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({message}));
        const QString stored = scalar("SELECT StartTime FROM Sys_BanCi WHERE BanCiName = '夜宵班'");
        QCOMPARE(stored, QString(message == "保存成功!" ? "08:30" : ""));
    }

    // A production department has a warehouse of its own, renamed with it.
    void productionDepartmentWarehouse()
    {
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(7);
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        const QString code = w.logic.list(BaseList::ProducePart).text("producePartID");
        type(w, BaseList::ProducePart, "producePartName", "厨房");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(
            scalar(
                "SELECT WarehouseName || isProducePartCK FROM CK_Warehouse WHERE WarehouseID = :c",
                {{"c", code}}),
            QString("厨房y"));
        type(w, BaseList::ProducePart, "producePartName", "西厨");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(
            scalar("SELECT WarehouseName FROM CK_Warehouse WHERE WarehouseID = :c", {{"c", code}}),
            QString("西厨"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM CK_Warehouse"), QString("1"));
    }

    // Notes need a group; deleting a group asks and takes its notes along.
    void notesAndGroups()
    {
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(8);
        QVERIFY(!w.btnAdd->isEnabled());
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemo_Add"), Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"请先增做法类别!"}));
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemoType_Add"), Qt::LeftButton);
        type(w, BaseList::MemoType, "DishMemoTypeName", "口味");
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemoType_Save"), Qt::LeftButton);
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemo_Add"), Qt::LeftButton);
        type(w, BaseList::Memo, "DishMemo", "少辣");
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemo_Save"), Qt::LeftButton);
        QCOMPARE(scalar("SELECT isPublic || isMoney || DishMemo FROM CY_DishMemo"),
                 QString("yn少辣"));
        app->prompt.answer(true);
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemoType_Del"), Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString("要删除该做法类别和该类别下的做法吗?"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM CY_DishMemo"), QString("0"));
        QCOMPARE(w.logic.list(BaseList::Memo).rowCount(), 0);
    }

    void screenshot()
    {
        QString out = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
        if (out.isEmpty())
            out = QDir(QCoreApplication::applicationDirPath()).filePath("../screenshots");
        QVERIFY(QDir().mkpath(out));
        TFrmCY_Other w(app->ctx());
        w.setWindowState(Qt::WindowNoState);
        w.resize(1280, 800);
        w.show();
        QVERIFY(w.grab().save(QDir(out).filePath("base-lists.png")));
    }
};

KORVANE_TEST_CLASS(TstBaseLists)
#include "tst_baselists.moc"
