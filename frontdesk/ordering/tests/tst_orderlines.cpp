/*
 * Checks how items become order lines: which price a line gets, what binding rules do to lines
 * already on the order, who may hold a party, what a search finds and how groups and items fall
 * onto pages. A test first writes settings, items and specials into the fixture's database, then
 * opens a tag, adds items through the logic and compares the stored lines as text. Opening a tag
 * takes the lock of its whole party, so the pricing and binding tests open tag 001 before they add
 * anything. The paging tests call free functions and need no tag.
 */
#include "OrderingFixture.h"
#include "TestMain.h"

using namespace korvane;

// The order-line builder's pricing and columns, the binding rules, the party lock of the
// order window and the item search.
class TstOrderLines : public QObject {
    Q_OBJECT
    test::OrderingFixture fx;
    // Shortcut to the builder, used where a test hangs its own answers on the callbacks that
    // otherwise ask the user.
    OrderLineBuilder& b() { return fx.logic->builder; }

    // Opens tag 001 the way the order window does. An empty string means success, any other text
    // is the refusal shown to the user, and afterwards the party is locked for this station.
    void takeTag001()
    {
        QCOMPARE(fx.logic->OpenTagForOrdering("001"), QString());
        QVERIFY(fx.logic->tag());
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so rows don't
    // see each other's lines, locks or specials. XM01 carries a 0.9 discount so that the pricing
    // rows can tell a discountable price from a special one.
    void init()
    {
        fx.setUp();
        fx.dish("XM01", "足浴", "100", "isAgio=y AgioRate=0.9");
    }
    void cleanup() { fx.tearDown(); }

    // 2024-03-08 is a Friday, 03-09 Saturday, 03-10 Sunday.
    void pricing_data()
    {
        // The setting that picks the time a special is matched against: "y" takes the time of
        // ordering, "n" the opening time of the tag, and "c" turns specials off.
        QTest::addColumn<QString>("teJia");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("openTime");
        QTest::addColumn<QStringList>("specials");
        QTest::addColumn<QString>("expected"); // Price/isTePrice/IsAgio/AgioRate/UnitID

        // What a line looks like when no special applies: the list price of 100, still open to the
        // 0.9 discount, in the item's normal unit.
        const QString plain = "100/n/y/0.9/位";
        QTest::newRow("no special") << "y"
                                    << "2024-03-08"
                                    << "12:00"
                                    << "09:00" << QStringList{} << plain;
        // 12:00 lies in 10:00-14:00 and Friday is Xq6, so the price is 60. The line also turns to
        // IsAgio n and rate 1, otherwise the discount would cut the special again to 54.
        QTest::newRow("band holds, special wins over discount")
            << "y"
            << "2024-03-08"
            << "12:00"
            << "09:00" << QStringList{"10:00-14:00 Xq6 60"} << "60/y/n/1/特价位";
        // The band holds its start but not its end: at exactly 14:00 the price is back to 100.
        QTest::newRow("end is exclusive") << "y"
                                          << "2024-03-08"
                                          << "14:00"
                                          << "09:00" << QStringList{"10:00-14:00 Xq6 60"} << plain;
        // A start later than the end means the band runs over midnight, so 23:30 is inside
        // 22:00-02:00.
        QTest::newRow("across midnight, Friday night")
            << "y"
            << "2024-03-08"
            << "23:30"
            << "09:00" << QStringList{"22:00-02:00 Xq6 30"} << "30/y/n/1/特价位";
        // 01:00 is still inside the band by the clock, but the weekday comes from the current date
        // and not from the evening the band began. The 9th is a Saturday, Xq7, which this special
        // doesn't list.
        QTest::newRow("after midnight the weekday is Saturday")
            << "y"
            << "2024-03-09"
            << "01:00"
            << "09:00" << QStringList{"22:00-02:00 Xq6 30"} << plain;
        // The same moment as the row before, with Xq7 added to the list: to cover a whole Friday
        // night a special has to name Saturday too.
        QTest::newRow("after midnight with Saturday on")
            << "y"
            << "2024-03-09"
            << "01:00"
            << "09:00" << QStringList{"22:00-02:00 Xq6,Xq7 30"} << "30/y/n/1/特价位";
        // Weekdays count from Sunday as 1, so on Sunday the 10th the Monday special (Xq2, 50) is
        // passed over and the Xq1 one gives 40.
        QTest::newRow("Xq1 is Sunday")
            << "y"
            << "2024-03-10"
            << "12:00"
            << "09:00" << QStringList{"00:00-23:59 Xq2 50", "00:00-23:59 Xq1 40"}
            << "40/y/n/1/特价位";
        // Both bands hold 12:00, but the first is for Thursday. A special that fails on its
        // weekday must not end the search, and the second one gives 80.
        QTest::newRow("off today, next one on")
            << "y"
            << "2024-03-08"
            << "12:00"
            << "09:00" << QStringList{"11:00-13:00 Xq5 70", "11:00-13:00 Xq6 80"}
            << "80/y/n/1/特价位";
        // With an exclusive end 12:00-12:00 is empty, and it must not be read as a band of a full
        // day over midnight.
        QTest::newRow("start equals end holds no time")
            << "y"
            << "2024-03-08"
            << "12:00"
            << "09:00" << QStringList{"12:00-12:00 Xq6 10"} << plain;
        // With "n" the 14:55 opening is matched, so the guest keeps 55 although the order at 15:20
        // comes after the band.
        QTest::newRow("opening time prices the band")
            << "n"
            << "2024-03-08"
            << "15:20"
            << "14:55" << QStringList{"14:00-15:00 Xq6 55"} << "55/y/n/1/特价位";
        // The reverse case: the order at 14:30 is inside the band, the opening time is not, and
        // only the latter counts.
        QTest::newRow("opening time outside the band")
            << "n"
            << "2024-03-08"
            << "14:30"
            << "15:05" << QStringList{"14:00-15:00 Xq6 55"} << plain;
        // Hours may be typed without a leading zero. Compared as text, "8:00" sorts after "12:00",
        // so the band would seem to run over midnight and would wrongly hold 07:00. The expected
        // 100 demands a comparison by clock time.
        QTest::newRow("band typed 8:00-12:00, ordered at 07:00")
            << "y"
            << "2024-03-08"
            << "07:00"
            << "06:00" << QStringList{"8:00-12:00 Xq6 45"} << plain;
        QTest::newRow("band typed 8:00-12:00, ordered at 09:00")
            << "y"
            << "2024-03-08"
            << "09:00"
            << "06:00" << QStringList{"8:00-12:00 Xq6 45"} << "45/y/n/1/特价位";
        // Ordering and opening time both lie in the band here, so only the flag can explain the
        // price of 100.
        QTest::newRow("flag c: no specials at all")
            << "c"
            << "2024-03-08"
            << "12:00"
            << "12:00" << QStringList{"10:00-14:00 Xq6 60"} << plain;
    }
    // Sets everything a price depends on, the flag, the specials, the opening time and the clock,
    // before the tag is opened, and then adds the one item.
    void pricing()
    {
        QFETCH(QString, teJia);
        QFETCH(QString, date);
        QFETCH(QString, now);
        QFETCH(QString, openTime);
        QFETCH(QStringList, specials);
        QFETCH(QString, expected);
        fx.config("TeJiaFlag", teJia);
        // In none of the rows do two specials match at once, so these rows don't settle which of
        // two matching ones would win.
        for (const QString& s : specials)
            fx.special("XM01", s);
        // There is no WHERE, so this changes the opening time of each open tag, 001 among them.
        fx.db().exec("UPDATE CY_OpenDisk SET OpenTime = :o", {{"o", openTime}});
        fx.at(date, now);
        takeTag001();
        QVERIFY(fx.logic->addFound("NOR", "XM", "XM01"));
        // The fixture joins the columns of a line with slashes and the lines with blanks. One
        // extra or missing line therefore fails the comparison as well.
        QCOMPARE(fx.lines("Price, isTePrice, IsAgio, AgioRate, UnitID"), expected);
    }

    // Goods are priced like items but must also have a stock row in the warehouse of this machine.
    // The special is for Sunday only and no date is set here, so the test relies on the fixture's
    // default day being a Sunday.
    void goodsPricing()
    {
        fx.goods("YL01", "啤酒", "12");
        fx.goods("YL02", "红酒", "300", false);
        fx.special("YL01", "00:00-23:59 Xq1 8", "WAT");
        fx.config("TeJiaFlag", "y");
        takeTag001();
        QVERIFY(fx.logic->addFound("WAT", "0001000001", "YL01"));
        QVERIFY(!fx.logic->addFound("WAT", "0001000001", "YL02")); // no stock row in BAR1
        // The warehouse changes after the tag was opened. YL01 is now refused because its stock
        // row belongs to BAR1, which shows that the warehouse is looked up when an item is added.
        fx.db().exec("UPDATE CY_LocalConfig SET WarehouseID = 'BAR2'");
        QVERIFY(!fx.logic->addFound("WAT", "0001000001", "YL01"));
        // A single line is expected: the two refused goods must leave nothing behind.
        QCOMPARE(fx.lines("DishSN, DishTypeFlag, Price, isTePrice, WarehouseID, Status, "
                          "KeyAuditOperator"),
                 QString("YL01/WAT/8/y/BAR1/0/"));
    }

    // The pricing mode of a timed item decides whether the price is known when ordering. With "s"
    // the line keeps 88, with "m" and "t" it starts at 0 and a note says why, and another value
    // keeps the price and writes no note.
    void timedNotes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("s") << "s"
                           << "88/每小时价格相同/s";
        QTest::newRow("m") << "m"
                           << "0/每小时价格不同/m";
        QTest::newRow("t") << "t"
                           << "0/每个时段的价格不同/t";
        QTest::newRow("other") << "n"
                               << "88//n";
    }
    void timedNotes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        fx.dish("TM01", "棋牌房", "88", "isPriceByUnit=" + mode, "TIM");
        // A special never applies to a timed item.
        fx.special("TM01", "00:00-23:59 Xq1 1");
        // Sunday is on, the band covers nearly the whole day and specials are enabled, so nothing
        // but the kind of item can keep the price of 1 away.
        fx.config("TeJiaFlag", "y");
        takeTag001();
        // The item is looked up with the kind NOR, yet its line has to come out with the flag TIM,
        // as compared below.
        QVERIFY(fx.logic->addFound("NOR", "TIM", "TM01"));
        QCOMPARE(fx.lines("Price, DishMemo, isMulPrice"), expected);
        QCOMPARE(fx.lines("DishTypeSN, DishTypeFlag, Status, SvrStartTime, isNeedRoom, "
                          "ProducePartID"),
                 QString("TIM/TIM/1/00:00/y/TIM"));
    }

    // A service that needs no technician runs from now; end hours wrap at midnight.
    void serviceTimes()
    {
        // Two units of 30 minutes make 60, so a start at 23:40 ends at 00:40. The end is kept as a
        // bare clock time without a date.
        fx.dish("XM02", "泡池", "30", "isTime=y TimeMuch=30");
        fx.at("2024-03-10", "23:40");
        takeTag001();
        QVERIFY(fx.logic->builder.AddDishLine("XM02", Money::fromInt(2), "n"));
        QCOMPARE(fx.lines("SvrStartTime, SvrEndTime, Status, isZFAudio, Number"),
                 QString("23:40/00:40/0/y/2"));
    }

    // A service left without a technician is dropped after the "ItemCancel" event.
    void serviceNeedsTechnician()
    {
        // The chooser's answer decides the fate of the line. On "n" addFound returns false, the
        // cancel event fires once and no line is stored; on "y" the line is kept.
        fx.dish("XM03", "推拿", "168", "isNeedWaiter=y isTime=y TimeMuch=60");
        takeTag001();
        int cancelled = 0;
        b().itemCancelled = [&](const QVariantMap& l) {
            ++cancelled;
            QCOMPARE(l.value("DishSN").toString(), QString("XM03"));
        };
        QString answer = "n";
        // The chooser gets the line by reference and writes the technician into it, and the
        // builder stores what it finds there.
        b().chooseWaiter = [&](QVariantMap& l) {
            if (answer == "y")
                l["WaiterCode"] = "011";
            return answer;
        };
        QVERIFY(!fx.logic->addFound("NOR", "XM", "XM03"));
        QCOMPARE(cancelled, 1);
        QCOMPARE(fx.lines("DishSN"), QString());
        // The lambda captured this variable by reference, so changing it switches the chooser to
        // accepting.
        answer = "y";
        QVERIFY(fx.logic->addFound("NOR", "XM", "XM03"));
        QCOMPARE(fx.lines("DishSN, Status, WaiterCode, isZFInform"), QString("XM03/2/011/y"));
    }

    // Two ways to a salesman on the line. XM04 pays a sales commission and gets the operator at
    // the desk, 0101, by the automatic setting; XM05 requires a choice and gets the answer of the
    // chooser.
    void salesman()
    {
        fx.dish("XM04", "精油", "50", "isSaleTc=y SaleTcMoney=5");
        fx.dish("XM05", "果盘", "20", "isChoiceSaler=y");
        fx.db().exec("UPDATE CY_LocalConfig SET isAutoWriteSaler = 'y'");
        b().chooseSaler = [] { return std::pair<QString, QString>{"0202", "张推销"}; };
        takeTag001();
        QVERIFY(fx.logic->addFound("NOR", "XM", "XM04"));
        QVERIFY(fx.logic->addFound("NOR", "XM", "XM05"));
        // The commission comes from the item and not from the salesman: 5 for XM04, 0 for XM05,
        // which has none set.
        QCOMPARE(fx.lines("SalerCode, SalerName, SaleTcMoney"),
                 QString("0101/王前台/5 0202/张推销/0"));
    }

    // Give and sale add lines; cancel turns lines of the tag into give-aways, splitting
    // the last one.
    void bindRules()
    {
        // Adding TC01 runs the rules bound to it. They are entered after the tag is opened but
        // before the item is added, which is when they are needed.
        fx.dish("TC01", "套餐", "300", "isBindItem=y");
        fx.dish("CH01", "茶水", "10", "isGive=n");
        fx.goods("YL01", "啤酒", "12");
        int n = 0;
        // Stores one rule of TC01. The running number B1, B2 and so on keeps two otherwise equal
        // rules apart, which the doubled give rule below depends on.
        auto rule = [&](const QString& op, const QString& kind, const QString& code,
                        const QString& q) {
            fx.db().exec(
                "INSERT INTO CY_ItemBindDetail (BindLsh, ItemCode, ItemTypeFlag, "
                "BindItemID, BindItemTypeFlag, BindNumber, BindOpFlag, MokuanID) VALUES "
                "(:l, 'TC01', 'NOR', :c, :k, :q, :op, 'SN')",
                {{"l", QString("B%1").arg(++n)}, {"c", code}, {"k", kind}, {"q", q}, {"op", op}});
        };
        takeTag001();
        QVERIFY(fx.logic->builder.AddDishLine("XM01", Money::fromInt(2), "n"));
        QVERIFY(fx.logic->builder.AddDishLine("XM01", Money::fromInt(5), "n"));
        // A line that is a gift already must not be used up by the cancel rule, although it is the
        // same item.
        QVERIFY(fx.logic->builder.AddDishLine("XM01", Money::fromInt(1), "y")); // given already
        rule("Cancel", "NOR", "XM01", "3");
        rule("Give", "NOR", "CH01", "1");
        rule("Give", "NOR", "CH01", "1");
        rule("Sale", "WAT", "YL01", "2");
        rule("Give", "NOR", "NOPE", "1"); // skipped without a word
        // An operation that is none of Cancel, Give and Sale adds no line.
        rule("Swap", "NOR", "CH01", "1");
        QVERIFY(fx.logic->addFound("NOR", "XM", "TC01"));
        // The cancel rule wants 3. The line of 2 becomes a gift whole, leaving 1, so the line of 5
        // is cut to a gift of 1 and its other 4 go to a new line after TC01. The older gift stays
        // as it was. Each give rule then adds its own tea line, and the sale adds 2 beers at no
        // gift.
        QCOMPARE(fx.lines("DishSN, Number, GiveNumber, isGive, isCanGive, Memo, KeyAuditOperator"),
                 QString("XM01/2/2/y/y/绑送/绑送 XM01/1/1/y/y/绑送/绑送 XM01/1/1/y/n/赠送/ "
                         "TC01/1/0/n/n// XM01/4/0/n/n// CH01/1/1/y/n/赠送/ CH01/1/1/y/n/赠送/ "
                         "YL01/2/0/n/n//"));
        // The binding mark must be cleared afterwards, or the next ordinary item would be handled
        // as part of this bundle.
        QCOMPARE(fx.logic->builder.bind.isBindItem, QString("n"));

        // Only given, cancelled or component lines left: a cancel rule changes nothing.
        fx.db().exec("UPDATE CY_BuyDish SET isCancel = 'y' WHERE DishSN = 'XM01' AND isGive = 'n'");
        // Keeps the cancel rule alone, so a second TC01 can add only its own line.
        fx.db().exec("DELETE FROM CY_ItemBindDetail WHERE BindOpFlag <> 'Cancel'");
        const QString before = fx.lines("DishSN, Number, isGive");
        QVERIFY(fx.logic->addFound("NOR", "XM", "TC01"));
        QCOMPARE(fx.lines("DishSN, Number, isGive"), before + " TC01/1/n");
    }

    // A split whose rest can no longer be ordered leaves the line whole.
    void bindSplitKeepsQuantity()
    {
        // Taking 1 out of 3 needs a new line for the other 2. As that line is refused, the gift
        // must not be made either, or the guest's quantity would drop from 3 to 1.
        fx.dish("TC01", "套餐", "300", "isBindItem=y");
        fx.db().exec("INSERT INTO CY_ItemBindDetail (BindLsh, ItemCode, ItemTypeFlag, BindItemID, "
                     "BindItemTypeFlag, BindNumber, BindOpFlag, MokuanID) VALUES ('B1', 'TC01', "
                     "'NOR', 'XM01', 'NOR', 1, 'Cancel', 'SN')");
        takeTag001();
        QVERIFY(fx.logic->builder.AddDishLine("XM01", Money::fromInt(3), "n"));
        // The item is stopped only after its line exists, so that the order fails at the split and
        // not at the first add.
        fx.db().exec("UPDATE CY_DishDetail SET isStop = 'y' WHERE DishSN = 'XM01'");
        QVERIFY(fx.logic->addFound("NOR", "XM", "TC01"));
        QCOMPARE(fx.lines("DishSN, Number, isGive"), QString("XM01/3/n TC01/1/n"));
    }

    // Another station holds the party: refused; released on leaving and on switching.
    void partyLock()
    {
        // A second party is needed further down, to see the lock move from KP1 to KP2.
        fx.openTags("KP2", {"121"});
        // The lock knows its holder by the station name, so an object named DESK2 on the same
        // database acts as the other desk.
        PartyLock other(fx.db(), fx.app->clock, "DESK2");
        QCOMPARE(other.lock("KP1"), PartyLockResult::Locked);
        // Tag 002 belongs to KP1 as well: the lock covers the party, so each of its tags is
        // refused while DESK2 holds it. A refusal leaves nothing held here.
        QCOMPARE(fx.logic->OpenTagForOrdering("002"), QString("锁牌正在下单或结帐,请稍侯!"));
        QVERIFY(fx.logic->heldKtsn.isEmpty());
        QVERIFY(other.release("KP1"));

        QCOMPARE(fx.logic->OpenTagForOrdering("C002"), QString()); // by the hand-card code
        QCOMPARE(fx.logic->tags.size(), 2);
        // The card of tag 002 was typed, but the current tag is 001, because opening loads the
        // whole party and starts from its earliest tag.
        QCOMPARE(fx.logic->tag()->RoomDetailSN, QString("001")); // the earliest opened tag
        QCOMPARE(other.lock("KP1"), PartyLockResult::InUse);
        // The station's own lock must not shut it out when it calls up the same party again.
        QCOMPARE(fx.logic->OpenTagForOrdering("001"), QString()); // the same party again
        QCOMPARE(fx.logic->lock.holder("KP1"), QString("DESK1"));

        // The mark refuses KP2 with a message of its own. The station must not give up KP1 until
        // the new party is really taken, otherwise a failed switch would leave the user without a
        // lock.
        fx.db().exec("UPDATE CY_OpenDisk SET isToGo = 'y' WHERE KTSN = 'KP2'");
        QCOMPARE(fx.logic->OpenTagForOrdering("121"), QString("锁牌被加锁,请到总台解锁!"));
        QCOMPARE(fx.logic->heldKtsn, QString("KP1")); // the current party stays locked
        fx.db().exec("UPDATE CY_OpenDisk SET isToGo = 'n'");
        // With the mark gone the switch succeeds, and the old lock is released in the same step.
        QCOMPARE(fx.logic->OpenTagForOrdering("121"), QString());
        QCOMPARE(fx.logic->lock.holder("KP1"), QString());
        QCOMPARE(fx.logic->lock.holder("KP2"), QString("DESK1"));
        fx.logic->releaseParty();
        // Counts locked tags of all parties, so a lock left on any tag would show.
        QCOMPARE(fx.field("SELECT COUNT(*) FROM CY_OpenDisk WHERE isLock = 'y'"), QString("0"));

        QCOMPARE(fx.logic->OpenTagForOrdering("999"), QString("锁牌没开牌,请重输!"));
        // The operator gets an empty list of rights. The logic is built anew after the login, so
        // that it works for this operator, and the refusal comes although 001 is open and free.
        fx.app->loginAs(fx.app->addOperator("0102", "无权限", "pw", {}));
        fx.makeLogic();
        QCOMPARE(fx.logic->OpenTagForOrdering("001"), QString("没有权限,请与系统管理员联系!"));
    }

    // Typed text is data: quotes, wildcards, long text, emoji; full-width digits are digits.
    void searchHostile_data()
    {
        // Expected results are listed in the order found, separated by blanks: matches by code
        // first, then goods matched by pinyin.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code prefix") << "Q"
                                     << "Q%1 QA1 YL03";
        QTest::newRow("code and pinyin, small letters") << "q"
                                                        << "Q%1 QA1 YL03";
        // If the percent sign worked as a wildcard, QA1 would be found too. YA1 and ZA-like
        // neighbours play no part here.
        QTest::newRow("percent is literal") << "Q%"
                                            << "Q%1";
        QTest::newRow("underscore is literal") << "Y_"
                                               << "Y_1";
        QTest::newRow("bang is literal") << "Z!"
                                         << "Z!1";
        QTest::newRow("quote") << "O'"
                               << "O'B";
        // The text must arrive as a bound value. It finds nothing, and the items are counted after
        // each search.
        QTest::newRow("sql text") << "'; DROP TABLE CY_BuyDish; --"
                                  << "";
        QTest::newRow("10 KB") << QString(10240, u'A') << "";
        QTest::newRow("emoji") << QString::fromUtf8("🍺") << "";
        // Full-width digits, as an input method may produce them, are turned into plain ones
        // before searching and so find the code 012.
        QTest::newRow("full-width digits") << QString::fromUtf8("０１２") << "012";
        QTest::newRow("pinyin lower case") << "pj"
                                           << "YL01";
        QTest::newRow("name prefix") << QString::fromUtf8("足") << "XM01";
        // Blank input finds nothing, although an empty prefix would fit each item.
        QTest::newRow("blank") << "   "
                               << "";
    }
    void searchHostile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        for (const char* code : {"Q%1", "QA1", "Y_1", "YA1", "Z!1", "O'B", "012"})
            fx.dish(code, QString("项目") + code, "1");
        fx.goods("YL01", "啤酒", "12", true, "PJ");
        fx.goods("YL09", "白酒", "12", false, "PJ"); // not in this machine's bar
        fx.goods("YL03", "青岛", "12", true, "QD");  // found by pinyin, after the items
        QStringList found;
        for (const auto& f : fx.logic->SearchItemsByCode(typed))
            found << f.ItemID;
        QCOMPARE(found.join(' '), expected);
        // Seven codes from the loop and XM01 from init make 8, so the search has neither removed
        // nor added items.
        QCOMPARE(fx.field("SELECT COUNT(*) FROM CY_DishDetail"), QString("8"));
    }

    // Twelve keys are shown. Page 1 has 11 groups and a next key, a middle page 10 groups between
    // back and next, and the closing page up to 11 groups and a back key. Of 23 groups, page 1
    // shows 1-11, page 2 shows 12-21 and page 3 the last two.
    void groupPages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expected"); // entries, then the T11 and T12 kinds

        QTest::newRow("1 of 5") << 5 << 1 << "1-5 . >";
        QTest::newRow("1 of 23") << 23 << 1 << "1-11 e >";
        // Exactly 11 groups are left after page 1, so they fit with the back key alone. With one
        // more, as in the next row, the page needs a next key and shows only 10.
        QTest::newRow("2 of 22") << 22 << 2 << "12-22 e <";
        QTest::newRow("2 of 23") << 23 << 2 << "12-21 < >";
        QTest::newRow("3 of 23") << 23 << 3 << "22-23 . <";
        QTest::newRow("3 of 33") << 33 << 3 << "22-31 < >";
        // Page 4 closes the paging whatever the count: 11, 10, 10 and 11 groups make 42, and the
        // last key leads back.
        QTest::newRow("4 of 50") << 50 << 4 << "32-42 e <";
    }
    void groupPages()
    {
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(QString, expected);
        const QVector<PageSlot> s = groupPageSlots(count, page);
        QCOMPARE(s.size(), 12);
        int first = 0, last = 0;
        // Entries are numbered from 1, so 0 can stand for "none seen yet" and shows up as 0 on a
        // page without entries.
        for (const PageSlot& p : s)
            if (p.kind == PageSlot::Entry) {
                first = first ? first : p.entry;
                last = p.entry;
            }
        auto kindOf = [](const PageSlot& p) {
            return p.kind == PageSlot::Entry  ? "e"
                   : p.kind == PageSlot::Back ? "<"
                   : p.kind == PageSlot::Next ? ">"
                                              : ".";
        };
        // Slots 10 and 11 are the last two keys, and what they hold tells a first, middle and
        // closing page apart.
        QCOMPARE(QString("%1-%2 %3 %4").arg(first).arg(last).arg(kindOf(s[10]), kindOf(s[11])),
                 expected);
    }

    // The arguments are the number of groups, the current page and the index of the pressed key.
    // Key 11 means next on page 2 of 23 but back on page 3, so the navigation must follow the same
    // layout as the slots. A group key, like index 3, leaves the page as it is.
    void groupNavigation()
    {
        QCOMPARE(groupPageAfter(23, 1, 11), 2);
        QCOMPARE(groupPageAfter(11, 1, 11), 1); // nothing after the 11th group
        QCOMPARE(groupPageAfter(23, 2, 10), 1);
        QCOMPARE(groupPageAfter(23, 2, 11), 3);
        QCOMPARE(groupPageAfter(23, 3, 11), 2);
        QCOMPARE(groupPageAfter(50, 4, 11), 3);
        QCOMPARE(groupPageAfter(23, 2, 3), 2);
    }

    // The same scheme with 48 keys: 47 items on page 1, 46 on a middle page. Two pages hold 47 +
    // 46 = 93 items, and with exactly 93 the second page still offers next, which leads to an
    // empty page 3 with only a back key. Page 5 closes the paging at item 232.
    void itemPages()
    {
        auto range = [](int count, int page) {
            const QVector<PageSlot> s = itemPageSlots(count, page);
            int first = 0, last = 0;
            for (const PageSlot& p : s)
                if (p.kind == PageSlot::Entry) {
                    first = first ? first : p.entry;
                    last = p.entry;
                }
            // The kinds are printed as numbers, so changing the order of the enum changes these
            // expectations.
            return QString("%1-%2 %3%4")
                .arg(first)
                .arg(last)
                .arg(int(s[46].kind))
                .arg(int(s[47].kind));
        };
        // Kinds: 0 blank, 1 entry, 2 back, 3 next.
        QCOMPARE(range(93, 1), QString("1-47 13"));
        QCOMPARE(range(93, 2), QString("48-93 23"));
        QCOMPARE(range(93, 3), QString("0-0 02"));
        QCOMPARE(range(92, 2), QString("48-92 02"));
        QCOMPARE(range(300, 5), QString("186-232 12"));
        QCOMPARE(itemPageAfter(93, 2, 47), 3);
        QCOMPARE(itemPageAfter(93, 2, 46), 1);
        QCOMPARE(itemPageAfter(47, 1, 47), 1);
        QCOMPARE(itemPageAfter(48, 1, 47), 2);
    }

    // A group's key is its type followed by its kind. Item groups come first in their show order,
    // then goods, then timed items.
    void groupsAndItems()
    {
        // KONG would lead by its show order but has no items, so it must be missing from the
        // groups. The goods type 0001 added below has no goods of its own and is left out
        // likewise.
        fx.db().exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, ShowOrder) VALUES "
                     "('XM', '服务项目', 2), ('CY', '餐饮', 1), ('KONG', '无项目', 0)");
        fx.db().exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, ShowOrder) VALUES ('TIM', "
                     "'计时', 9)");
        fx.dish("CY01", "炒饭", "20", {}, "CY");
        fx.dish("TM01", "棋牌房", "88", "isPriceByUnit=s", "TIM");
        // The timed group lists its item even with this flag off.
        fx.db().exec("UPDATE CY_DishDetail SET isInSN = 'n' WHERE DishSN = 'TM01'");
        fx.db().exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag, ShowOrder) "
                     "VALUES ('0001000001', '酒水', 'YJL', 1), ('0001', '顶层', 'YJL', 0)");
        fx.goods("YL01", "啤酒", "12");
        fx.logic->LoadItemGroups();
        QStringList keys;
        for (const auto& g : fx.logic->groups)
            keys << g.key;
        QCOMPARE(keys.join(' '), QString("CYNOR XMNOR 0001000001WAT TIMTIM"));
        // A kind without a type in front names no group, so the list stays empty.
        fx.logic->SelectItemGroup("WAT");
        QVERIFY(fx.logic->items.isEmpty());
        fx.logic->SelectItemGroup("0001000001WAT");
        QCOMPARE(fx.logic->items.value(0).key, QString("YL01"));
        fx.logic->SelectItemGroup("TIMTIM");
        QCOMPARE(fx.logic->items.value(0).key, QString("TM01"));
        // Without an open tag there is no party to order for, and the code is refused before
        // anything is added.
        QCOMPARE(fx.logic->AddItemByCode("TM01"), QString("请先输入锁牌号调单!"));
        takeTag001();
        bool added = false;
        QCOMPARE(fx.logic->AddItemByCode("TM01", &added), QString());
        QVERIFY(added);
        QCOMPARE(fx.logic->lines.size(), 1);
        // The maps in lines use lower-case column names, unlike the one handed to the cancel event
        // above.
        QCOMPARE(fx.logic->lines[0].value("dishtypeflag").toString(), QString("TIM"));
    }
};

// The class is declared in a source file, so the moc output for its Q_OBJECT has to be included
// here at the end.
KORVANE_TEST_CLASS(TstOrderLines)
#include "tst_orderlines.moc"
