#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/ItemWindows.h"
#include "tools/korvane-db/ItemDemo.h"
#include "ui/DbGrid.h"
#include "ui/GoodsPickers.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace korvane;

// The ingredients window over the demo catalogue: the snacks class holds two items that
// take stock (XC001, XC002); every path that leaves a recipe row writes it as "保存" does.
class TstIngredients : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<TFrmCY_DishNum> w;
    QString picked = "G1";
    Db& db() { return app->branch(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    QStringList messages() const { return app->prompt.texts(); }

    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // "增加" with the good the picker will return.
    void add(const QString& goods)
    {
        picked = goods;
        click(w->SpeedButton1);
    }
    void chooseUnit(const QString& keyId)
    {
        const int i = w->cbUnit->findData(keyId);
        QVERIFY(i >= 0);
        w->cbUnit->setCurrentIndex(i);
    }
    QTreeWidgetItem* classNode(const QString& data)
    {
        for (QTreeWidgetItemIterator it(w->tv); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == data)
                return *it;
        return nullptr;
    }
    void showSnacks()
    {
        QTreeWidgetItem* snacks = classNode("06NOR");
        QVERIFY(snacks);
        w->tv->setCurrentItem(snacks);
        QCOMPARE(w->logic.qryItemDetail.rowCount(), 2);
        QCOMPARE(w->logic.qryItemDetail.text("DishSN"), QString("XC001"));
    }
    // The stored recipe rows of an item: good, unit conversion, unit.
    QString stored(const QString& item)
    {
        QStringList out;
        QSqlQuery q = db().query("SELECT GoodsID, KeyID, KeyUnitName FROM CY_DishDatum WHERE"
                                 " ItemID = :i ORDER BY GoodsID, OpLsh",
                                 {{"i", item}});
        while (q.next())
            out << q.value(0).toString() + u'/' + q.value(1).toString() + u'/' +
                       q.value(2).toString();
        return out.join(u' ');
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        loadItemDemoRows(db(), QStringLiteral("H01"));
        db().exec("UPDATE CY_DishDetail SET isCanCleft = 'y' WHERE DishSN = 'XC001'");
        for (const char* g : {"G1", "G2"})
            db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, UnitID) VALUES (:g, :n, '公斤')",
                      {{"g", g}, {"n", QString("料") + g}});
        app->dialogs.on("TFrmCK_GoodsChoice", [this](QDialog& d) {
            static_cast<TFrmCK_GoodsChoice&>(d).GoodsID = picked;
            return int(QDialog::Accepted);
        });
        w = std::make_unique<TFrmCY_DishNum>(app->ctx());
        w->show();
        showSnacks();
        // A stored row to move to.
        add("G2");
        chooseUnit("UT0001");
        click(w->SpeedButton3);
        QCOMPARE(messages(), QStringList{"保存成功!"});
        QCOMPARE(stored("XC001"), QString("G2/UT0001/公斤"));
        app->prompt.clear();
    }
    void cleanup()
    {
        w.reset();
        app.reset();
    }

    // A row added without a unit is refused by every path that would leave it, with the
    // save's message: nothing without a unit is stored, and the row stays to be given one.
    void rowWithoutUnitIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* path : {"增加 again", "another recipe row", "another item",
                                 "another class", "closing the window"})
            QTest::newRow(path) << QString(path);
    }
    void rowWithoutUnitIsRefused()
    {
        QFETCH(QString, path);
        add("G1");
        QVERIFY(w->logic.qryDishDatum.isEditing());
        if (path == u"增加 again")
            add("G2");
        else if (path == u"another recipe row")
            w->DatumGrid->setCurrentIndex(w->DatumGrid->model()->index(0, 0));
        else if (path == u"another item")
            w->ItemGrid->setCurrentIndex(w->ItemGrid->model()->index(1, 0));
        else if (path == u"another class")
            w->tv->setCurrentItem(classNode("05NOR"));
        else
            w->close();
        QCOMPARE(messages(), QStringList{"请输入配料单位!"});
        QCOMPARE(stored("XC001"), QString("G2/UT0001/公斤"));
        QVERIFY(w->logic.qryDishDatum.isEditing());
        QCOMPARE(w->logic.qryDishDatum.text("GoodsID"), QString("G1"));
        QCOMPARE(w->logic.qryItemDetail.text("DishSN"), QString("XC001"));
        QVERIFY(w->isVisible());
        // Given a unit, the row is written by the same path.
        app->prompt.clear();
        chooseUnit("UT0002");
        click(w->SpeedButton3);
        QCOMPARE(messages(), QStringList{"保存成功!"});
        QCOMPARE(stored("XC001"), QString("G1/UT0002/公斤 G2/UT0001/公斤"));
    }

    // A unit chosen in the box and the row left by another path than "保存": the row is
    // stored with the unit of its conversion, as the save stores it.
    void chosenUnitIsStoredByEveryPath_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* path : {"增加 again", "another recipe row", "another item"})
            QTest::newRow(path) << QString(path);
    }
    void chosenUnitIsStoredByEveryPath()
    {
        QFETCH(QString, path);
        add("G1");
        chooseUnit("UT0002");
        if (path == u"增加 again")
            add("G2");
        else if (path == u"another recipe row")
            w->DatumGrid->setCurrentIndex(w->DatumGrid->model()->index(0, 0));
        else
            w->ItemGrid->setCurrentIndex(w->ItemGrid->model()->index(1, 0));
        QCOMPARE(messages(), QStringList());
        QCOMPARE(stored("XC001"), QString("G1/UT0002/公斤 G2/UT0001/公斤"));
        QCOMPARE(count("SELECT COUNT(*) FROM CY_DishDatum WHERE isTransfer = 'n' AND ItemID = "
                       "'XC001'"),
                 2);
    }
};

KORVANE_TEST_CLASS(TstIngredients)
#include "tst_ingredients.moc"
