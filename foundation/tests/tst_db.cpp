// The database layer on the driver under test: bound values, transactions, datasets
// writing through their update target, and the grid model over a dataset.
#include "TestDatabase.h"
#include "TestMain.h"
#include "db/DatasetModel.h"

#include <QTest>
#include <memory>

using namespace korvane;

class TstDb : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabases> dbs;
    std::unique_ptr<Db> db;

    void fill()
    {
        db->exec("INSERT INTO T_Item (ItemID, ItemName, Price, isStop, GroupID) VALUES "
                 "('A1', '温泉', 88, 'n', 'G1'), ('B2', '桑拿', 68.5, 'y', 'G1'), "
                 "('C3', '足浴', 128, 'n', 'G2')");
    }

private Q_SLOTS:
    void init()
    {
        dbs = std::make_unique<test::TestDatabases>(test::TestDatabases::Empty{});
        db = std::make_unique<Db>();
        db->open(dbs->branch());
        db->exec("CREATE TABLE T_Item (ItemID VARCHAR(32) NOT NULL PRIMARY KEY, "
                 "ItemName VARCHAR(50), Price NUMERIC(18,4), isStop CHAR(1) DEFAULT 'n', "
                 "GroupID VARCHAR(10))");
        db->exec("CREATE TABLE T_Group (GroupID VARCHAR(10) NOT NULL PRIMARY KEY, GroupName "
                 "VARCHAR(50))");
        db->exec("INSERT INTO T_Group VALUES ('G1', '水疗'), ('G2', '足疗')");
    }
    void cleanup()
    {
        db.reset();
        dbs.reset();
    }

    // Quotes, Chinese text and the same parameter twice travel as values, never as SQL.
    void boundValues()
    {
        const QString evil = QStringLiteral("x'); DROP TABLE T_Item; --");
        db->exec("INSERT INTO T_Item (ItemID, ItemName) VALUES (:id, :name)",
                 {{"id", "Q1"}, {"name", evil}});
        QCOMPARE(
            db->scalar("SELECT ItemName FROM T_Item WHERE ItemID = :id", {{"id", "Q1"}}).toString(),
            evil);
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item WHERE ItemID = :v OR ItemName = :v",
                            {{"v", "Q1"}})
                     .toInt(),
                 1);
        QVERIFY(!db->scalar("SELECT ItemID FROM T_Item WHERE ItemID = :id", {{"id", "none"}})
                     .isValid());
    }

    void errorsCarryTheDriverText()
    {
        try {
            db->exec("SELECT NoSuchColumn FROM T_Item");
            QFAIL("no error raised");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
            QCOMPARE(e.sql(), QString("SELECT NoSuchColumn FROM T_Item"));
        }
    }

    void transactionRollsBackUnlessCommitted()
    {
        {
            Db::Transaction tx(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('R1')");
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 0);
        try {
            Db::Transaction tx(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('R2')");
            {
                Db::Transaction inner(*db);
                db->exec("INSERT INTO T_Item (ItemID) VALUES ('R2')"); // duplicate key
                inner.commit();
            }
            tx.commit();
        } catch (const DbError&) {
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 0);
        {
            Db::Transaction tx(*db);
            db->exec("INSERT INTO T_Item (ItemID) VALUES ('R3')");
            tx.commit();
        }
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 1);
    }

    void serverNowIsNow()
    {
        QDateTime t = db->serverNow();
        QVERIFY(t.isValid());
        QVERIFY(qAbs(t.secsTo(QDateTime::currentDateTime())) < 120);
    }

    // SQLite stores NUMERIC as a double; totals must still come out exact.
    void moneySumsExactly()
    {
        for (int i = 0; i < 10; ++i)
            db->exec("INSERT INTO T_Item (ItemID, Price) VALUES (:id, :p)",
                     {{"id", QString("M%1").arg(i)},
                      {"p", QVariant::fromValue(Money::fromString("0.1"))}});
        QCOMPARE(Money::fromVariant(db->scalar("SELECT SUM(Price) FROM T_Item")),
                 Money::fromInt(1));
    }

    void datasetFieldsAreCaseBlind()
    {
        fill();
        Dataset ds(db.get());
        ds.open("SELECT I.*, G.GroupName FROM T_Item I JOIN T_Group G ON G.GroupID = I.GroupID "
                "ORDER BY I.ItemID");
        QCOMPARE(ds.rowCount(), 3);
        QCOMPARE(ds.text("itemname"), QString("温泉"));
        QCOMPARE(ds.text("ITEMNAME"), QString("温泉"));
        QCOMPARE(ds.money("Price"), Money::fromInt(88));
        QVERIFY(ds.locate("ItemID", "C3"));
        QCOMPARE(ds.text("GroupName"), QString("足疗"));
        QVERIFY(!ds.locate("ItemID", "Z9"));
        QCOMPARE(ds.row(), 2);
    }

    // A joined column is shown but never written back to the update target.
    void datasetAppendAndEditWriteTheTarget()
    {
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT I.*, G.GroupName FROM T_Item I JOIN T_Group G ON G.GroupID = I.GroupID "
                "ORDER BY I.ItemID");
        ds.append();
        ds.setValue("ItemID", "D4");
        ds.setValue("ItemName", "搓背");
        ds.setValue("GroupID", "G2");
        ds.setValue("GroupName", "ignored");
        ds.post();
        QCOMPARE(db->scalar("SELECT isStop FROM T_Item WHERE ItemID = 'D4'").toString(),
                 QString("n"));

        QVERIFY(ds.locate("ItemID", "B2"));
        ds.edit();
        ds.setValue("Price", QVariant::fromValue(Money::fromString("70.25")));
        ds.post();
        QCOMPARE(Money::fromVariant(db->scalar("SELECT Price FROM T_Item WHERE ItemID = 'B2'")),
                 Money::fromString("70.25"));

        ds.edit();
        ds.setValue("ItemName", "changed");
        ds.cancel();
        QCOMPARE(ds.text("ItemName"), QString("桑拿"));
        QCOMPARE(db->scalar("SELECT ItemName FROM T_Item WHERE ItemID = 'B2'").toString(),
                 QString("桑拿"));
    }

    void movingOffAnEditedRowPostsIt()
    {
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        ds.edit();
        ds.setValue("ItemName", "温泉2");
        ds.next();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(db->scalar("SELECT ItemName FROM T_Item WHERE ItemID = 'A1'").toString(),
                 QString("温泉2"));
    }

    void removeAndVanishedRows()
    {
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        ds.remove();
        QCOMPARE(ds.rowCount(), 2);
        QCOMPARE(ds.text("ItemID"), QString("B2"));
        QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_Item").toInt(), 2);

        // Another station deleted the row meanwhile: the edit must not report success.
        db->exec("DELETE FROM T_Item WHERE ItemID = 'B2'");
        ds.edit();
        ds.setValue("ItemName", "x");
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
    }

    void readOnlyDatasetRefusesToPost()
    {
        fill();
        Dataset ds(db.get());
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        ds.edit();
        ds.setValue("ItemName", "x");
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
    }

    void modelSortsAndEdits()
    {
        fill();
        Dataset ds(db.get());
        ds.setUpdateTarget("T_Item", {"ItemID"});
        ds.open("SELECT * FROM T_Item ORDER BY ItemID");
        DatasetModel model(&ds, {{"ItemID", "编号"},
                                 {"Price", "价格", GridColumn::Money},
                                 {"isStop", "停用", GridColumn::Check, false}});
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("价格"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("68.50"));

        model.cycleSort(1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("B2"));
        model.cycleSort(1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("C3"));
        model.cycleSort(1);
        QCOMPARE(model.sortColumn(), -1);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("A1"));

        QCOMPARE(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(model.setData(model.index(0, 2), Qt::Checked, Qt::CheckStateRole));
        ds.post();
        QCOMPARE(db->scalar("SELECT isStop FROM T_Item WHERE ItemID = 'A1'").toString(),
                 QString("y"));
        QCOMPARE(model.columnSum(1), Money::fromString("284.5"));
    }
};

KORVANE_TEST_CLASS(TstDb)
#include "tst_db.moc"
