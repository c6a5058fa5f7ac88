#include "Race.h"
#include "StationContext.h"
#include "TakeawayFixture.h"
#include "TestMain.h"
#include "frontdesk/ordering/PagedButtons.h"
#include "ticketdesk/takeaway/TakeawayRows.h"

#include <QPushButton>
#include <QTest>
#include <latch>

using namespace korvane;
static QString U(const char* s) { return QString::fromUtf8(s); }

// Ordering at the takeaway centre: what the module offers on the paged buttons and by
// code, the lines with their bound items, and the quantity change.
class TstTakeawayItems : public QObject {
    Q_OBJECT
    test::TakeawayFixture fx;
    std::unique_ptr<TakeawayBillLogic> bill;
    std::unique_ptr<TakeawayItemsLogic> items;

    void open()
    {
        bill = fx.newBill();
        bill->StartNewBill();
        items = std::make_unique<TakeawayItemsLogic>(fx.app->ctx(), *bill);
    }
    QStringList captions(const PagedButtonPanel& p)
    {
        QStringList out;
        for (int i = 0; i < 36; ++i)
            if (QPushButton* b = p.button(i))
                out << b->text();
        return out;
    }
    QString lines()
    {
        return fx.rows(QStringLiteral("SELECT DishSN, Number, isGive, GiveNumber, Memo, Price, "
                                      "DishTypeFlag FROM CY_BuyDish WHERE KTSN = :k ORDER BY "
                                      "ShowOrder"),
                       {{"k", bill->ktsn}});
    }
    // One line of quantity 2, made `minutes` ago, printed to the kitchen or not.
    void lineOf(int minutes, bool printed)
    {
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
        QVERIFY(items->AddItem(QStringLiteral("NOR"), QStringLiteral("WM001")));
        QCOMPARE(items->SetLineQuantity(Money::fromInt(2)), QString());
        if (printed) {
            fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET isCpPrintEd = 'y', isCpOutBill = 'y'"));
            bill->LoadBillLines();
        }
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(12, 0)).addSecs(60 * minutes));
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    void cleanup()
    {
        items.reset();
        bill.reset();
        fx.app.reset();
    }

    void moduleFlags_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("column");
        QTest::newRow("ticket office") << "JSF" << "isInJSF";
        QTest::newRow("counter") << "SN" << "isInSN";
        QTest::newRow("kiosk") << "XMB" << "isInXMB";
        QTest::newRow("no flag") << "ZZ" << "";
    }
    void moduleFlags()
    {
        QFETCH(QString, module);
        QTEST(moduleFlagColumn(module), "column");
    }

    // Nine dish types and three goods types (and two empty pairs, 14): page one holds
    // eleven with T12 the arrow down, page two the twelfth on T1 and T12 the arrow up.
    void typePages()
    {
        for (int i = 3; i <= 9; ++i) {
            const QString t = QStringLiteral("WT%1").arg(i);
            fx.db().exec(QStringLiteral("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, "
                                        "ShowOrder, isStop, isSystem) VALUES (:t, :n, :o, 'n', 'DL')"),
                         {{"t", t}, {"n", U("类") + QString::number(i)}, {"o", i}});
            fx.db().exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, "
                                        "isStop, isInJSF) VALUES (:d, 'x', :t, 'n', 'y')"),
                         {{"d", QStringLiteral("X%1").arg(i)}, {"t", t}});
        }
        // Not offered: a stopped class, a class of another kind, a class without JSF dishes.
        fx.db().exec(QStringLiteral(
            "INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isStop, isSystem) VALUES "
            "('WS1', '停用', 'y', 'DL'), ('WS2', '技师', 'n', 'JS'), ('WS3', '空类', 'n', 'DL')"));
        fx.db().exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, "
                                    "isStop, isInJSF) VALUES ('Y1', 'x', 'WS1', 'n', 'y'), ('Y2', "
                                    "'x', 'WS2', 'n', 'y'), ('Y3', 'x', 'WS3', 'n', 'n')"));
        for (const char* g : {"00010002", "00010003"}) {
            fx.db().exec(QStringLiteral("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, "
                                        "TypeFlag, isStop, ShowOrder) VALUES (:g, :g, 'YJL', 'n', 2)"),
                         {{"g", QString::fromLatin1(g)}});
            fx.db().exec(QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, "
                                        "isWater, isStop, isInJSF) VALUES (:g, 'x', :g, 'y', 'n', 'y')"),
                         {{"g", QString::fromLatin1(g)}});
        }
        open();
        const QList<PagedButtonPanel::Entry> types = items->LoadItemTypes();
        QCOMPARE(types.size(), 14);
        QCOMPARE(types.first().key, QStringLiteral("WM01NOR"));
        QCOMPARE(types.at(9).key, QStringLiteral("00010001WAT"));
        QVERIFY(types.at(12).key.isEmpty() && types.at(13).key.isEmpty());
        PagedButtonPanel panel(counterTypePages(), QStringLiteral("T"), 2);
        panel.setEntries(types);
        QStringList page = captions(panel);
        QCOMPARE(page.mid(0, 2), (QStringList{U("热菜"), U("主食")}));
        QCOMPARE(page.at(10), QStringLiteral("00010002"));
        QCOMPARE(page.at(11), U("▼"));
        panel.touch(11);
        page = captions(panel);
        QCOMPARE(page.at(0), QStringLiteral("00010003"));
        QCOMPARE(page.mid(1, 10), QStringList(10, QString()));
        QCOMPARE(page.at(11), U("▲"));
        panel.touch(11);
        QCOMPARE(panel.page(), 1);
    }

    // 35 items all fit page one (the arrow down leads nowhere); 69 items: page two shows
    // 36 to 69 with both arrows, page three is empty.
    void itemPages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::newRow("35") << 35 << 1;
        QTest::newRow("69") << 69 << 3;
    }
    void itemPages()
    {
        QFETCH(int, count);
        for (int i = 1; i <= count; ++i)
            fx.db().exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, "
                                        "isStop, isInJSF) VALUES (:d, :d, 'WM01', 'n', 'y')"),
                         {{"d", QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))}});
        fx.db().exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price) "
                                    "SELECT DishSN, 'JSF', 1 FROM CY_DishDetail WHERE DishSN LIKE 'P%'"));
        open();
        const auto list = items->LoadTypeDishes(QStringLiteral("WM01"));
        QCOMPARE(list.size(), count + 2); // and the two dishes of the menu
        PagedButtonPanel panel(counterItemPages(), QStringLiteral("D"), 6);
        const auto mine = list.mid(0, count);
        panel.setEntries(mine);
        QCOMPARE(panel.keyAt(0), QStringLiteral("P001"));
        panel.touch(35);
        if (count == 35) {
            QCOMPARE(panel.page(), 1);
            QCOMPARE(panel.keyAt(34), QStringLiteral("P035"));
            return;
        }
        QCOMPARE(panel.page(), 2);
        QCOMPARE(panel.keyAt(0), QStringLiteral("P036"));
        QCOMPARE(panel.keyAt(33), QStringLiteral("P069"));
        QCOMPARE(panel.button(34)->text(), U("▲"));
        QCOMPARE(panel.button(35)->text(), U("▼"));
        panel.touch(35);
        QCOMPARE(panel.page(), 3);
        QVERIFY(panel.keyAt(0).isEmpty());
    }

    // The search by code, pinyin or name: prefixes only, the module's rows, goods with their
    // bar and price rows, '%' and '_' taken as they are.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("none") << "ZZZ" << "";
        QTest::newRow("one by code") << "WM001" << "WM001/NOR";
        QTest::newRow("one by pinyin, any case") << "GBJ" << "WM001/NOR";
        QTest::newRow("several, items first") << "WM" << "WM001/NOR,WM002/NOR,WM003/NOR,WM004/NOR,WM006/NOR";
        QTest::newRow("by name") << U("例汤") << "WM004/NOR";
        QTest::newRow("goods") << "kl" << "YL101/WAT";
        QTest::newRow("not inside a code") << "M00" << "";
        QTest::newRow("another module's dish") << "snpt" << "";
        QTest::newRow("percent") << "%" << "";
        QTest::newRow("underscore") << "WM00_" << "";
        QTest::newRow("quote") << "' OR '1'='1" << "";
    }
    void search()
    {
        QFETCH(QString, typed);
        open();
        QStringList found;
        for (const FoundItem& f : items->SearchItems(typed))
            found << f.ItemID + u'/' + f.ItemTypeFlag;
        QTEST(found.join(u','), "found");
    }

    // The line of a dish takes the module row's price and options; the dish without a module
    // row and the goods of no bar stock make no line.
    void linesFromTheItemRows()
    {
        open();
        QVERIFY(items->AddItem(QStringLiteral("NOR"), QStringLiteral("WM001")));
        QCOMPARE(fx.rows(QStringLiteral("SELECT DishSN, Price, ChengBen, RoomDetailSN, DishCardSn, "
                                        "MokuanID, Status, isCanGive, isCpPrint, ProducePartID, "
                                        "Operator, BuyDishTime, CheckoutDate, RiceMarketName, "
                                        "isWithOut, isNeedRoom FROM CY_BuyDish")),
                 U("WM001/28/3/JSF/JSF/JSF/0/y/y/CP01/孙售票/12:00/2024-03-10/白班/2/y"));
        QVERIFY(!items->AddItem(QStringLiteral("NOR"), QStringLiteral("WM006")));
        QVERIFY(!items->AddItem(QStringLiteral("NOR"), QStringLiteral("WM005")));
        fx.db().exec(QStringLiteral("DELETE FROM CK_GoodsStockByWarehouse"));
        QVERIFY(!items->AddItem(QStringLiteral("WAT"), QStringLiteral("YL101")));
        QCOMPARE(bill->lines.size(), 1);
        QCOMPARE(bill->sums.label(), U(" 笔数:1 应收:28 赠送:0 "));
    }

    // Fried rice brings a free cola and two soups, one level deep (the soup's own binding is
    // not followed, a "Cancel" binding is not used); the last bound line is current.
    void boundItems()
    {
        fx.db().exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET isBindItem = 'y' WHERE DishSN = 'WM004'"));
        fx.bind("B9", "WM004", "NOR", "WM001", "NOR", 1, "Give");
        open();
        QVERIFY(items->AddItem(QStringLiteral("NOR"), QStringLiteral("WM003")));
        QCOMPARE(lines(), U("WM003/1/n/0//18/NOR|YL101/1/y/1/赠送/6/WAT|WM004/2/n/0//5/NOR"));
        QCOMPARE(bill->currentKey(), bill->lines.last().value("buyitemlsh").toString());
        QCOMPARE(bill->sums.receivable, Money::fromInt(28));
        QCOMPARE(bill->sums.gift, Money::fromInt(6));
    }

    // A line and its bound lines are one transaction: a failing bound line leaves none.
    void boundLinesAllOrNothing()
    {
        open();
        // The bound cola's price rows are out of reach after the rice's line is written.
        fx.db().exec(QStringLiteral("ALTER TABLE CK_WaterPrice RENAME TO CK_WaterPriceAway"));
        QVERIFY_THROWS_EXCEPTION(std::exception, items->AddItem(QStringLiteral("NOR"), QStringLiteral("WM003")));
        fx.db().exec(QStringLiteral("ALTER TABLE CK_WaterPriceAway RENAME TO CK_WaterPrice"));
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish")), 0);
        QVERIFY(bill->lines.isEmpty());
    }

    // Free within GNumberMinute of ordering; later, or printed while the module asks it,
    // only with the operator's right or an approval.
    void quantityGate_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QString>("subAudit");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("gate");
        const int free = int(QuantityGate::Free), authorised = int(QuantityGate::Authorised),
                  ask = int(QuantityGate::NeedsApproval);
        QTest::newRow("2 minutes of 5") << 2 << false << "n" << "n" << free;
        QTest::newRow("5 minutes of 5") << 5 << false << "n" << "n" << free;
        QTest::newRow("6 minutes, with the right") << 6 << false << "n" << "y" << authorised;
        QTest::newRow("6 minutes, without") << 6 << false << "n" << "n" << ask;
        QTest::newRow("printed, module asks") << 1 << true << "y" << "n" << ask;
        QTest::newRow("printed, module does not") << 1 << true << "n" << "n" << free;
    }
    void quantityGate()
    {
        QFETCH(int, minutes);
        QFETCH(bool, printed);
        QFETCH(QString, subAudit);
        QFETCH(QString, right);
        fx.settings({QStringLiteral("GNumberMinute=5"), QStringLiteral("isSubNumberAuditOfPrint=") + subAudit});
        open();
        items->operatorCanChangeNumber = right;
        lineOf(minutes, printed);
        QTEST(int(items->quantityGate(*bill->currentLine())), "gate");
    }

    // The new quantity of a line of 2: a printed line is marked changed ("8" more, "9"
    // fewer, "2" none) and leaves the kitchen's list; a line never printed keeps "0".
    void quantity_data()
    {
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("line"); // Number/Status/isCpOutBill
        QTest::newRow("printed, more") << true << "3" << "" << "3/8/n";
        QTest::newRow("printed, fewer") << true << "1" << "" << "1/9/n";
        QTest::newRow("printed, none") << true << "0" << "" << "0/2/n";
        QTest::newRow("not printed, more") << false << "3" << "" << "3/0/n";
        QTest::newRow("not printed, none") << false << "0" << "" << "0/0/n";
        QTest::newRow("same") << true << "2" << "" << "2/0/y";
        QTest::newRow("negative") << false << "-1" << U("数量不能为负数,请重输!") << "2/0/n";
    }
    void quantity()
    {
        QFETCH(bool, printed);
        QFETCH(QString, quantity);
        open();
        lineOf(1, printed);
        QTEST(items->SetLineQuantity(Money::fromString(quantity)), "refusal");
        QTEST(fx.rows(QStringLiteral("SELECT Number, Status, isCpOutBill FROM CY_BuyDish")), "line");
        QCOMPARE(rowMoney(*bill->currentLine(), "Number"),
                 Money::fromVariant(fx.db().scalar(QStringLiteral("SELECT Number FROM CY_BuyDish"))));
    }

    // A given line's given quantity follows its quantity; a set's members leave the
    // kitchen's list, marked changed ("12").
    void givenLineAndSetMembers()
    {
        open();
        QVERIFY(items->AddItem(QStringLiteral("NOR"), QStringLiteral("WM003")));
        bill->selectLine(bill->lines.at(1).value("buyitemlsh").toString());
        QCOMPARE(items->SetLineQuantity(Money::fromInt(4)), QString());
        QCOMPARE(fx.rows(QStringLiteral("SELECT Number, GiveNumber FROM CY_BuyDish WHERE DishSN = 'YL101'")),
                 QStringLiteral("4/4"));
        const QString set = bill->lines.first().value("buyitemlsh").toString();
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET DishTypeFlag = 'SET' WHERE BuyItemLsh = :k"), {{"k", set}});
        fx.db().exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, "
                                    "isItemOfSet, ParentBuyItemSN, isCpOutBill, isDlOutBill, "
                                    "Status, Number) VALUES ('M1', :t, '', 'JSF', 'y', :k, 'y', 'y', '0', 1)"),
                     {{"t", bill->ktsn}, {"k", set}});
        bill->LoadBillLines();
        bill->selectLine(set);
        QCOMPARE(items->SetLineQuantity(Money::fromInt(2)), QString());
        QCOMPARE(fx.rows(QStringLiteral("SELECT isCpOutBill, isDlOutBill, Status FROM CY_BuyDish "
                                        "WHERE BuyItemLsh = 'M1'")),
                 QStringLiteral("n/n/12"));
    }

    // Two stations change one line's quantity from what they read: one change wins, the
    // other is told to look again; the line holds the winner's quantity.
    void twoStationsChangeOneQuantity()
    {
        open();
        QVERIFY(items->AddItem(QStringLiteral("NOR"), QStringLiteral("WM001")));
        const QString ktsn = bill->ktsn;
        // Both have read the line before either writes.
        std::unique_ptr<std::latch> bothRead;
        const auto results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    6,
                    [&](Db&, int station, int) {
                        test::StationContext s(*fx.app, QStringLiteral("ST%1").arg(station));
                        s.ctx().setModuleCode(QStringLiteral("JSF"));
                        TakeawayBillLogic b(s.ctx());
                        b.ktsn = ktsn;
                        b.LoadBillLines();
                        TakeawayItemsLogic i(s.ctx(), b);
                        bothRead->arrive_and_wait();
                        const QString refusal = i.SetLineQuantity(Money::fromInt(5 + station));
                        return refusal.isEmpty() ? QStringLiteral("changed") : refusal;
                    },
                    [&](int) {
                        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET Number = 1"));
                        bothRead = std::make_unique<std::latch>(2);
                    },
                    [&](int) {});
        for (const QStringList& round : results) {
            QCOMPARE(round.count(QStringLiteral("changed")), 1);
            QCOMPARE(round.count(U("该项目已被修改,请重新选择!")), 1);
        }
    }
};

KORVANE_TEST_CLASS(TstTakeawayItems)
#include "tst_takeawayitems.moc"
