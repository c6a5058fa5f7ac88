/*
 * Drives the checkout's logic classes against the fixture's database as a cashier's window would
 * and compares what they leave behind. A case seeds parties, lines and deposits, lets a lookup or
 * prepare call find the bills and lock them, chooses tags or rows, and then confirms. These calls
 * answer with a text: empty means done, anything else is the refusal shown to the cashier. After
 * that the rows, lock states and log texts are read back through the fixture. A second desk is
 * played by another lock holder, by a second station context, or by a thread of its own when the
 * order of events has to vary.
 */
#include "CheckoutMovesFixture.h"
#include "DeskTakeover.h"
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "frontdesk/checkout/JoinBillLogic.h"
#include "frontdesk/checkout/ProscenimLogic.h"
#include "frontdesk/checkout/SplitBillLogic.h"
#include "frontdesk/checkout/ZhuanZhangLogic.h"

#include <chrono>
#include <memory>
#include <thread>

using namespace korvane;

// Joins, splits, partial transfers and merge-and-empty: what moves, what stays, the logs,
// and the party locks every move holds.
class TstBillMoves : public QObject {
    Q_OBJECT
    test::CheckoutMovesFixture fx;

    // Bill KPA: 001 002 003 with a line and a deposit each; bill KPB: 101 with one line.
    void twoParties(const QString& statusOf002 = QStringLiteral("3"),
                    const QString& statusOf003 = QStringLiteral("3"))
    {
        // A party text lists tags separated by blanks, each with an optional status after a colon.
        // With 003 emptied and 002 open it becomes "001 002:3 003:6"; here 3 is an open tag and 6
        // an emptied one.
        fx.party("KPA", QStringLiteral("001 002:%1 003:%2").arg(statusOf002, statusOf003));
        fx.party("KPB", "101");
        // Row ids are built from the tag number, so tag 002 owns line L002 and deposit D002. The
        // checks rebuild the ids the same way, so a change of the prefixes has to be made in both
        // places.
        for (const char* t : {"001", "002", "003"}) {
            fx.line("KPA", t, QStringLiteral("L") + t, "30");
            fx.deposit("KPA", t, QStringLiteral("D") + t, "100");
        }
        fx.line("KPB", "101", "L101", "50");
    }


    // Bill KA<n> with tag A<n> (line LA<n> of 30, deposit DA<n> of 10) and bill KB<n> with
    // tag B<n> (line LB<n> of 50): what a move takes from and onto.
    void movePair(const QString& n)
    {
        // The suffix goes into every key, so round 3 of a race works on KA3 and KB3 and never
        // meets rows that an earlier round moved or settled.
        fx.party("KA" + n, "A" + n);
        fx.party("KB" + n, "B" + n);
        fx.line("KA" + n, "A" + n, "LA" + n, "30");
        fx.deposit("KA" + n, "A" + n, "DA" + n, "10");
        fx.line("KB" + n, "B" + n, "LB" + n, "50");
    }
    // Every tag, line and payment row of the pair, as a text to compare.
    QString pairRows(const QString& n)
    {
        // Both bills are read together, so a row that goes from one to the other stays in the text
        // with a new bill number, while one that left both bills drops out. Either way the text
        // differs.
        QStringList rows;
        const Params k{{"a", "KA" + n}, {"b", "KB" + n}};
        // Each query sorts by its row key, so unchanged rows give the same text whatever order the
        // database would return them in.
        for (const char* sql :
             {"SELECT YKSN || '/' || KTSN || '/' || Status || '/' || isCheckout FROM CY_OpenDisk "
              "WHERE KTSN IN (:a, :b) ORDER BY YKSN",
              "SELECT BuyItemLsh || '/' || KTSN || '/' || RoomDetailSN || '/' || isCheckOut FROM "
              "CY_BuyDish WHERE KTSN IN (:a, :b) ORDER BY BuyItemLsh",
              "SELECT CheckOutDetailID || '/' || KTSN || '/' || CKSN || '/' || RoomDetailSN FROM "
              "CY_CheckOutDetail WHERE KTSN IN (:a, :b) ORDER BY CheckOutDetailID"})
            fx.db().eachRow(QString::fromUtf8(sql), k,
                            [&](const QSqlQuery& q) { rows << q.value(0).toString(); });
        return rows.join(u' ');
    }
    // A move window of this station: found and held by open(), made by write().
    struct MoveWindow {
        QString kind; // lines, deposits, merge, all
        // The tags to move from and onto. The first also names the rows to move: for "A0" write()
        // picks line LA0 or deposit DA0, the ids movePair() gives them.
        QString a, b;
        // open() fills exactly one of these two, and write() tells by zz which kind of window it
        // has. The object is kept between the two calls because the one that looked the bills up
        // must also make the move and give the locks back.
        std::unique_ptr<ZhuanZhangDetailLogic> zz;
        std::unique_ptr<ZhuanZhangNullHandLogic> nh;
        ZhuanZhangNullHandLogic::Kind nullKind() const
        {
            // Asked only on the branches for "merge" and "all"; any kind other than "merge" comes
            // out as TransferAll.
            return kind == u"merge" ? ZhuanZhangNullHandLogic::Kind::MergeAndEmpty
                                    : ZhuanZhangNullHandLogic::Kind::TransferAll;
        }
        QString open(AppContext& ctx)
        {
            if (kind == u"lines" || kind == u"deposits") {
                zz = std::make_unique<ZhuanZhangDetailLogic>(ctx);
                // The two answers are joined, so the result is empty only if neither lookup
                // refused. Both lookups run even when one of them refuses.
                return zz->lookupFirst(a) + zz->lookupSecond(b);
            }
            nh = std::make_unique<ZhuanZhangNullHandLogic>(ctx);
            return nh->prepare(nullKind(), a, b);
        }
        // The move, then the bills given back as the window does when it closes.
        QString write()
        {
            QString said;
            if (zz) {
                // The id set holds a single row, and the flag says whether it is a deposit or a
                // line: for tag A0 that is DA0 with true, LA0 with false.
                said = zz->transfer(kind == u"deposits", {(kind == u"deposits" ? "D" : "L") + a});
                zz->releaseLocks();
            } else {
                // Must be given the same kind and tags as prepare() in open(), since those are the
                // bills that were looked up and locked.
                said = nh->run(nullKind(), a, b);
                nh->releaseLocks();
            }
            return said;
        }
    };

private Q_SLOTS:
    // Qt Test calls this and cleanup() around each data row, not just each test function, so a row
    // never sees the moves or locks of the one before.
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    void join_data()
    {
        QTest::addColumn<bool>("checkMode");
        QTest::addColumn<QString>("moved"); // "all" or tag numbers
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("message");
        // The state of KPB after the join. A join that took the lock itself leaves it "free"; one
        // started from the checkout leaves the bill held, and the count grows from 1 to 4 because
        // three tags came over.
        QTest::addColumn<QString>("lockOfB");
        QTest::newRow("all tags") << false << "all"
                                  << ""
                                  << ""
                                  << "free";
        QTest::newRow("all tags, from checkout") << true << "all"
                                                 << ""
                                                 << ""
                                                 << "4 DESK1";
        // 001 goes, 002 and 003 stay. 003 is emptied but 002 is still open, so the old bill keeps
        // an open tag and the join is accepted.
        QTest::newRow("some, one open stays") << false << "001"
                                              << "003"
                                              << ""
                                              << "free";
        // The same choice with 002 emptied too: only emptied tags would stay on KPA, which the
        // join refuses.
        QTest::newRow("some, only emptied stay") << false << "001"
                                                 << "002 003"
                                                 << "原单锁牌全部被空牌,须保留原单锁牌有一个未空牌!"
                                                 << "free";
        // The same emptied tags as above, but they go along, so nothing stays behind and the rule
        // about an open tag on the old bill does not apply.
        QTest::newRow("all, every remaining emptied is fine") << true << "all"
                                                              << "002 003"
                                                              << ""
                                                              << "4 DESK1";
    }
    void join()
    {
        QFETCH(bool, checkMode);
        QFETCH(QString, moved);
        QFETCH(QString, emptied);
        QFETCH(QString, message);
        QFETCH(QString, lockOfB);
        twoParties(emptied.contains("002") ? "6" : "3", emptied.contains("003") ? "6" : "3");
        if (checkMode)
            QCOMPARE(fx.mine().lock("KPB"), PartyLockResult::Locked); // the checkout holds it
        {
            // The block ends the join object before rows and locks are read, so the lock states
            // expected below are those after the window's logic is gone.
            JoinBillLogic join(fx.ctx());
            join.checkMode = checkMode;
            QCOMPARE(checkMode ? join.lookupCurrentBill("KPB") : join.lookupCurrent("101"),
                     QString());
            QCOMPARE(join.lookupOld("C001"), QString()); // by its card code
            QCOMPARE(join.old.tags, QStringList({"001", "002", "003"}));
            // The lock text is the number of locked tags and the station. One card code was looked
            // up, yet all three tags of KPA are held: the lock covers the whole party.
            QCOMPARE(fx.lockOf("KPA"), QString("3 DESK1"));
            if (moved == u"all")
                join.moveAllToCurrent();
            else
                join.moveToCurrent(moved);
            QCOMPARE(join.confirm(), message);
        }
        // Any value other than "all" is taken as one tag, here and in moveToCurrent() above, so a
        // data row can name just one tag to move.
        const QStringList tags =
            moved == u"all" ? QStringList{"001", "002", "003"} : QStringList{moved};
        for (const QString& t : {QString("001"), QString("002"), QString("003")}) {
            // For a refused join this is false for all three tags, so the loop then demands that
            // even the chosen tag 001 is still on KPA with its line and deposit.
            const bool wentOver = message.isEmpty() && tags.contains(t);
            const QString bill = wentOver ? "KPB" : "KPA";
            QCOMPARE(fx.ktsnOfTag(t), bill);
            // A line reads as bill, tag and a flag. A join changes the bill alone: L001 goes from
            // KPA/001/n to KPB/001/n and keeps its tag number.
            QCOMPARE(fx.lineOf("L" + t), bill + "/" + t + "/n");
            // A deposit follows its tag, and carries its new bill until the settlement.
            QCOMPARE(fx.depositOf("D" + t), bill + "/" + bill + "/" + t);
        }
        QCOMPARE(fx.lineOf("L101"), QString("KPB/101/n"));
        if (message.isEmpty())
            QCOMPARE(fx.lockOf("KPB"),
                     lockOfB.startsWith("4") && moved != u"all" ? QString("2 DESK1") : lockOfB);
        // Holds for the refused row as well: a join that was turned down must not leave the old
        // bill locked.
        QCOMPARE(fx.lockOf("KPA"), QString("free"));
        // The memo on the moved tag names the bill it came from, not the one it went to. 001 is
        // among the moved tags in each accepted row, so it stands for the others.
        if (message.isEmpty() && tags.contains("001"))
            QCOMPARE(fx.field("SELECT KeyAuditMemo FROM CY_OpenDisk WHERE RoomDetailSN = '001'"),
                     QString("王前台并单:KPA"));
    }

    // The join's lookups: the current bill of the checkout is taken though locked, any
    // other locked bill is refused; status 10 is not found.
    void joinLookups()
    {
        twoParties();
        fx.party("KPC", "201:10");
        QCOMPARE(fx.mine().lock("KPB"), PartyLockResult::Locked);
        JoinBillLogic join(fx.ctx());
        // The lock on KPB belongs to this same station, but without checkMode that makes no
        // difference and the tag is refused as in use.
        QCOMPARE(join.lookupCurrent("101"), QString("该锁牌正在下单或结帐,请稍侯!"));
        QCOMPARE(join.lookupOld("201"), QString("该锁牌没开牌,请重输!"));
        join.checkMode = true;
        QCOMPARE(join.lookupCurrentBill("KPB"), QString());
        // The checkout's own bill cannot be the old bill as well.
        QCOMPARE(join.lookupOld("101"), QString("该锁牌正在下单或结帐,请稍侯!"));
    }

    void split_data()
    {
        QTest::addColumn<bool>("checkMode");
        // Tags for the new bill, separated by blanks. Both bills must end up with at least one
        // tag, and at least one that is not emptied; the refusing rows below break this on one
        // side each.
        QTest::addColumn<QString>("toNew");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("message");
        QTest::newRow("one tag off") << false << "003"
                                     << ""
                                     << "";
        QTest::newRow("one tag off, from checkout") << true << "003"
                                                    << ""
                                                    << "";
        QTest::newRow("nothing chosen") << false << ""
                                        << ""
                                        << "现单锁牌为空!";
        QTest::newRow("every tag chosen") << false << "001 002 003"
                                          << ""
                                          << "原单锁牌为空!";
        // 001 and 002 stay open on the old bill, but the new one would consist of the emptied 003
        // alone.
        QTest::newRow("new side only emptied") << false << "003"
                                               << "003"
                                               << "现单锁牌全部被空牌,不能拆单!";
        // The reverse case: the new bill would get the open tag 001, and the old one would keep
        // just 002 and 003, both emptied.
        QTest::newRow("old side only emptied") << false << "001"
                                               << "002 003"
                                               << "原单锁牌全部被空牌,不能拆单!";
    }
    void split()
    {
        QFETCH(bool, checkMode);
        QFETCH(QString, toNew);
        QFETCH(QString, emptied);
        QFETCH(QString, message);
        twoParties(emptied.contains("002") ? "6" : "3", emptied.contains("003") ? "6" : "3");
        if (checkMode)
            QCOMPARE(fx.mine().lock("KPA"), PartyLockResult::Locked);
        QString newBill;
        {
            SplitBillLogic split(fx.ctx());
            split.checkMode = checkMode;
            // The new bill's number is built from this date, as the KP240310 prefix checked below
            // shows, so it is set before the split is confirmed.
            split.businessDate = "2024-03-10";
            QCOMPARE(checkMode ? split.lookupBill("KPA") : split.lookup("002"), QString());
            // Skipping empty parts matters for the "nothing chosen" row: an empty text then gives
            // no tag at all, where a plain split would give one empty tag to move.
            for (const QString& t : toNew.split(u' ', Qt::SkipEmptyParts))
                split.moveToNew(t);
            QCOMPARE(split.confirm(), message);
            // Copied out because the split object ends with this block, while the number is needed
            // for the checks after it.
            newBill = split.newKtsn;
        }
        // A refused split must not have handed out a bill number, and all three tags must still be
        // on the old bill.
        if (!message.isEmpty()) {
            QVERIFY(newBill.isEmpty());
            for (const char* t : {"001", "002", "003"})
                QCOMPARE(fx.ktsnOfTag(t), QString("KPA"));
            // The checkout held KPA before the split began and goes on holding all three tags
            // after the refusal. A plain split took the lock in its lookup, so none may be left.
            QCOMPARE(fx.lockOf("KPA"), checkMode ? QString("3 DESK1") : QString("free"));
            return;
        }
        // KP followed by the business date as yymmdd: 2024-03-10 gives 240310. What follows the
        // date is not fixed here.
        QVERIFY(newBill.startsWith("KP240310"));
        QCOMPARE(fx.ktsnOfTag("003"), newBill);
        QCOMPARE(fx.ktsnOfTag("001"), QString("KPA"));
        QCOMPARE(fx.lineOf("L003"), newBill + "/003/n");
        QCOMPARE(fx.depositOf("D003"), newBill + "/" + newBill + "/003");
        QCOMPARE(fx.depositOf("D001"), QString("KPA/KPA/001"));
        QCOMPARE(fx.field("SELECT KeyAuditMemo FROM CY_OpenDisk WHERE RoomDetailSN = '003'"),
                 QString("王前台拆单:KPA"));
        // KPA is free even in checkMode, where it was locked before the split started: the
        // checkout's hold passes from the old bill to the new one.
        QCOMPARE(fx.lockOf("KPA"), QString("free"));
        // The checkout goes on with the new bill and holds it; a plain split frees both.
        QCOMPARE(fx.lockOf(newBill), checkMode ? QString("1 DESK1") : QString("free"));
    }

    // The bill the join or split took is freed by the abnormal unlock and taken by another
    // desk before the move is confirmed: the move is refused and no tag goes over.
    void moveAfterOtherDeskTookBill_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("join") << "join";
        QTest::newRow("split") << "split";
    }
    void moveAfterOtherDeskTookBill()
    {
        QFETCH(QString, move);
        twoParties();
        // A lock holder named DESK2 on the fixture's own connection and clock. One thread is
        // enough here, because the steps of the two desks follow in a fixed order.
        PartyLock desk(fx.db(), fx.app->clock, "DESK2");
        QString said;
        if (move == u"join") {
            JoinBillLogic join(fx.ctx());
            QCOMPARE(join.lookupCurrent("101"), QString());
            QCOMPARE(join.lookupOld("C001"), QString());
            join.moveAllToCurrent();
            // A count above zero proves that the lookup really had locked the bill. Without that
            // check the case could pass with no lock ever lost.
            QVERIFY(desk.unlockAll("KPA") > 0);
            QCOMPARE(desk.lock("KPA"), PartyLockResult::Locked);
            said = join.confirm();
        } else {
            SplitBillLogic split(fx.ctx());
            split.businessDate = "2024-03-10";
            QCOMPARE(split.lookup("002"), QString());
            split.moveToNew("003");
            // The same takeover for the split, again between choosing the tag and confirming, so
            // the loss of the lock can only show in confirm().
            QVERIFY(desk.unlockAll("KPA") > 0);
            QCOMPARE(desk.lock("KPA"), PartyLockResult::Locked);
            said = split.confirm();
        }
        QCOMPARE(said, QString("该单据已被其他站点审核,请刷新!"));
        for (const char* t : {"001", "002", "003"}) {
            QCOMPARE(fx.ktsnOfTag(t), QString("KPA"));
            QCOMPARE(fx.lineOf(QString("L") + t), QString("KPA/") + t + "/n");
        }
        // The refused move must also leave the new holder alone: its clean-up may not free KPA
        // just because this station once had it locked.
        QCOMPARE(fx.lockOf("KPA"), QString("3 DESK2"));
    }

    // A bill another station holds is refused by every move, and nothing of it changes.
    void lockedBillRefusesEveryMove_data()
    {
        // The name picks both the logic to call and the side that is locked. Names starting with
        // f8 run merge-and-empty, those with f9 transfer-all.
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("message");
        QTest::newRow("join, old bill") << "join-old"
                                        << "该锁牌正在下单或结帐,请稍侯!";
        QTest::newRow("join, current bill") << "join-current"
                                            << "该锁牌正在下单或结帐,请稍侯!";
        QTest::newRow("split") << "split"
                               << "该锁牌正在下单或结帐,请稍侯!";
        QTest::newRow("partial transfer, first tag") << "zz-first"
                                                     << "该锁牌正在下单或结帐,请稍侯!";
        QTest::newRow("partial transfer, second tag") << "zz-second"
                                                      << "该锁牌正在下单或结帐,请稍侯!";
        QTest::newRow("merge and empty, first") << "f8-first"
                                                << "原锁牌正在下单或结帐,请稍候!";
        QTest::newRow("merge and empty, target") << "f8-second"
                                                 << "目标锁牌正在下单或结帐,请稍候!";
        QTest::newRow("transfer all, first") << "f9-first"
                                             << "原锁牌正在下单或结帐,请稍候!";
        QTest::newRow("cashier") << "cashier"
                                 << "锁牌正在下单或结帐,请稍侯!";
    }
    void lockedBillRefusesEveryMove()
    {
        QFETCH(QString, move);
        QFETCH(QString, message);
        twoParties();
        // The bill DESK2 holds follows from the case name: "zz-second" and "join-current" lock
        // KPB, while "f9-first", "split" and "cashier" lock KPA.
        const bool holdB = move.endsWith("second") || move == u"join-current";
        const QString held = holdB ? "KPB" : "KPA";
        QCOMPARE(fx.other().lock(held), PartyLockResult::Locked);
        QString got;
        if (move == u"join-old" || move == u"join-current") {
            JoinBillLogic join(fx.ctx());
            got = move == u"join-old" ? join.lookupOld("001") : join.lookupCurrent("101");
        } else if (move == u"split") {
            SplitBillLogic split(fx.ctx());
            got = split.lookup("001");
        } else if (move.startsWith("zz")) {
            ZhuanZhangDetailLogic zz(fx.ctx());
            if (move == u"zz-first") {
                got = zz.lookupFirst("001");
                // A refused lookup must not list the lines either, or the cashier could choose
                // from a bill that another desk is working on.
                QVERIFY(zz.items.isEmpty());
            } else {
                // This takes KPA for DESK1 before the second lookup is refused. The check at the
                // end wants KPA free again, although this branch never calls releaseLocks().
                QCOMPARE(zz.lookupFirst("001"), QString());
                got = zz.lookupSecond("101");
            }
        } else if (move.startsWith("f8") || move.startsWith("f9")) {
            ZhuanZhangNullHandLogic nh(fx.ctx());
            got = nh.prepare(move.startsWith("f8") ? ZhuanZhangNullHandLogic::Kind::MergeAndEmpty
                                                   : ZhuanZhangNullHandLogic::Kind::TransferAll,
                             "001", "101");
            nh.releaseLocks();
        } else {
            Dataset list;
            ProscenimLogic cashier(fx.ctx(), list);
            // The cashier finds the bill by tag 002, while the other desk locked it by bill
            // number; the refusal must come all the same.
            got = cashier.lockBill(cashier.findTag("002"));
        }
        QCOMPARE(got, message);
        // The holder keeps its lock, and the other bill is left free.
        QCOMPARE(fx.lockOf(held), held == u"KPA" ? QString("3 DESK2") : QString("1 DESK2"));
        QCOMPARE(fx.lockOf(holdB ? "KPA" : "KPB"), QString("free"));
        QCOMPARE(fx.ktsnOfTag("001"), QString("KPA"));
        QCOMPARE(fx.lineOf("L001"), QString("KPA/001/n"));
    }

    // A line another station changes while the transfer dialog is open is logged and
    // summed as it moved, not as the dialog listed it.
    void transferLogsWhatMoved()
    {
        twoParties();
        // Price 30, quantity 2, so the dialog lists 60.00. The other station raises the quantity
        // to 3, and the log must then say 3.00 and 90.00.
        fx.line("KPA", "001", "L001b", "30", "2");
        using namespace std::chrono_literals;
        QStringList logs;
        // Holds the transferring station back until the other one has written its change, so the
        // dialog never opens before the update has begun.
        test::Gate changed;
        const QList<QStringList> results = test::Race(fx.app->databases().branch(), 2)
            .run(
                3,
                [&](Db& own, int station, int) {
                    if (station == 1) { // the other station, changing the quantity
                        // The gate opens while the update is written but not committed, and the
                        // pause keeps it so for 300 ms. The lookups and the transfer of the other
                        // thread thus run into a change still under way.
                        Db::Transaction tx(own);
                        own.exec("UPDATE CY_BuyDish SET Number = 3 WHERE BuyItemLsh = 'L001b'");
                        changed.open();
                        std::this_thread::sleep_for(300ms);
                        tx.commit();
                        return QString();
                    }
                    if (!changed.wait())
                        return QStringLiteral("the other station never wrote");
                    test::StationContext st(*fx.app, QStringLiteral("DESK2"));
                    ZhuanZhangDetailLogic zz(st.ctx());
                    // Any refusal is returned with the result of the transfer, so a round that
                    // never got as far as moving the line fails the comparison instead of passing
                    // unnoticed.
                    const QString refused = zz.lookupFirst("001") + zz.lookupSecond("101");
                    const QString done = zz.transfer(false, {"L001b"});
                    zz.releaseLocks();
                    return refused + done;
                },
                [&](int) {
                    // Each round needs the gate shut again and the line back on 001 with quantity
                    // 2, since the round before moved it to KPB. The log is emptied so that the
                    // text read afterwards holds one transfer only.
                    changed.reset();
                    fx.db().exec("UPDATE CY_BuyDish SET Number = 2, KTSN = 'KPA', RoomDetailSN "
                                 "= '001' WHERE BuyItemLsh = 'L001b'");
                    fx.db().exec("DELETE FROM Sys_OperateLog");
                },
                [&](int) { logs << fx.logText("ZZ"); });
        // One list per round with one answer per station; both must be empty.
        for (const QStringList& round : results)
            QCOMPARE(round, QStringList({QString(), QString()}));
        for (const QString& log : std::as_const(logs))
            QCOMPARE(log, QString("转消费:客单KPA,锁牌001的1笔记录,金额90.00转帐到客单KPB,锁牌101-->"
                                  "项目L001b 3.00位;"));
    }

    void partialTransfer_data()
    {
        QTest::addColumn<bool>("deposits");
        QTest::addColumn<QString>("log");
        // 2 pieces at 30 make 60.00. The log names the item and quantity for a line, but the
        // payment kind and amount for a deposit.
        QTest::newRow("consumption")
            << false
            << "转消费:客单KPA,锁牌001的1笔记录,金额60.00转帐到客单KPB,锁牌101-->项目L001b 2.00位;";
        QTest::newRow("deposits")
            << true
            << "转消费:客单KPA,锁牌001的1笔记录,金额100.00转帐到客单KPB,锁牌101-->现金=100.00;";
    }
    void partialTransfer()
    {
        QFETCH(bool, deposits);
        QFETCH(QString, log);
        twoParties();
        fx.line("KPA", "001", "L001b", "30", "2");
        ZhuanZhangDetailLogic zz(fx.ctx());
        QCOMPARE(zz.lookupFirst("001"), QString());
        QCOMPARE(zz.lookupSecond("101"), QString());
        // Both whole bills are held while the lines are chosen.
        QCOMPARE(fx.lockOf("KPA"), QString("3 DESK1"));
        QCOMPARE(fx.lockOf("KPB"), QString("1 DESK1"));
        // The locks cover whole bills, but the lists cover the first tag alone: L001 and L001b,
        // and the one deposit D001. The rows of 002 and 003 are not offered.
        QCOMPARE(zz.items.size(), 2);
        QCOMPARE(zz.payments.size(), 1);
        // The same set type carries line ids or deposit ids; the flag passed with it decides
        // which, in total() as well as in transfer().
        const QSet<QString> chosen{deposits ? "D001" : "L001b"};
        QCOMPARE(zz.check("001", "101", 1), QString());
        QCOMPARE(zz.question(1, zz.total(deposits, chosen)),
                 deposits ? QString("确认将001的\n1笔记录,金额100.00\n转帐到:101吗?")
                          : QString("确认将001的\n1笔记录,金额60.00\n转帐到:101吗?"));
        QCOMPARE(zz.transfer(deposits, chosen), QString());
        QCOMPARE(fx.logText("ZZ"), log);
        if (deposits) {
            // Unlike a join, a partial transfer changes the tag as well: the deposit leaves 001
            // and now belongs to 101 on KPB.
            QCOMPARE(fx.depositOf("D001"), QString("KPB/KPB/101"));
            QCOMPARE(fx.lineOf("L001b"), QString("KPA/001/n"));
        } else {
            // Moved lines never keep a selection mark.
            QCOMPARE(fx.lineOf("L001b"), QString("KPB/101/n"));
            // The memo keeps where the line came from, tag and bill, because the line itself now
            // carries only its new ones.
            QCOMPARE(fx.field("SELECT Memo FROM CY_BuyDish WHERE BuyItemLsh = 'L001b'"),
                     QString("001(KPA)转消费"));
            QCOMPARE(fx.depositOf("D001"), QString("KPA/KPA/001"));
        }
        QCOMPARE(fx.lineOf("L001"), QString("KPA/001/n"));
        zz.releaseLocks();
        QCOMPARE(fx.lockOf("KPA"), QString("free"));
        QCOMPARE(fx.lockOf("KPB"), QString("free"));
    }

    void partialTransferChecks_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing chosen") << "001"
                                        << "101" << 0 << "请选择转帐记录!";
        // The lookup accepts a card code, but check() compares the text in the box with the tag
        // number it found: "C001" is not "001", so the cashier has to enter the number.
        QTest::newRow("found by card code") << "C001"
                                            << "101" << 1 << "请在第一个锁牌号输入框输入并回车!";
        QTest::newRow("second by card code") << "001"
                                             << "C101" << 1 << "请在第二个锁牌号输入框输入并回车!";
        QTest::newRow("the same tag twice") << "001"
                                            << "001" << 1 << "两个锁牌号相同,请重输!";
    }
    void partialTransferChecks()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, count);
        QFETCH(QString, message);
        twoParties();
        ZhuanZhangDetailLogic zz(fx.ctx());
        QCOMPARE(zz.lookupFirst(first), QString());
        // For the row with the same tag twice, KPA is already locked by the first lookup. This one
        // must still succeed, so that check() can give the more exact message.
        QCOMPARE(zz.lookupSecond(second), QString());
        QCOMPARE(zz.check(first, second, count), message);
        // Enter again on a loaded tag reloads it rather than refusing it as locked.
        QCOMPARE(zz.lookupFirst(first), QString());
    }

    void mergeAndEmpty()
    {
        twoParties();
        ZhuanZhangNullHandLogic nh(fx.ctx());
        using Kind = ZhuanZhangNullHandLogic::Kind;
        QCOMPARE(nh.prepare(Kind::MergeAndEmpty, "002", "101"), QString());
        QCOMPARE(fx.lockOf("KPA"), QString("3 DESK1"));
        QCOMPARE(fx.lockOf("KPB"), QString("1 DESK1"));
        // The clock is moved after prepare() and before run(), so the 14:05 in the memos and the
        // leave time can only come from the move itself.
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(14, 5)));
        QCOMPARE(nh.run(Kind::MergeAndEmpty, "002", "101"), QString());
        nh.releaseLocks();
        QCOMPARE(fx.lockOf("KPB"), QString("free"));
        // The named tag gets status 6 and a leave time, and still goes to the target's bill.
        QCOMPARE(fx.field("SELECT Status || '/' || KTSN || '/' || KeyAuditMemo || '/' || "
                          "LeaveDateTime FROM CY_OpenDisk WHERE RoomDetailSN = '002'"),
                 QString("6/KPB/2024-03-10 14:05 王前台空牌/2024-03-10 14:05"));
        // The rest of the party comes along too: 001 was never named, yet it is now on KPB, still
        // open and with the memo of a merge instead of an emptying.
        QCOMPARE(fx.field("SELECT Status || '/' || KTSN || '/' || KeyAuditMemo FROM CY_OpenDisk "
                          "WHERE RoomDetailSN = '001'"),
                 QString("3/KPB/2024-03-10 14:05 王前台并单"));
        // The emptied tag's lines stay under its number but belong to the target's bill.
        QCOMPARE(fx.lineOf("L002"), QString("KPB/002/n"));
        QCOMPARE(fx.depositOf("D003"), QString("KPB/KPB/003"));
        QCOMPARE(fx.logText("KP"), QString("锁牌:002;单号:KPA并单空牌留给锁牌101;单号:KPB买单"));
        QCOMPARE(fx.field("SELECT OpReason FROM Sys_OperateLog WHERE OpTypeID = 'KP'"),
                 QString("转帐"));
        const TicketJob v = nh.voucher(Kind::MergeAndEmpty, "002", "101");
        QCOMPARE(v.title, QString("锁牌转帐单"));
        // The remark is the fifth text of the voucher. value() gives an empty string if there are
        // fewer, so a shorter voucher fails the comparison and does not read past the end.
        QCOMPARE(v.texts().value(4), QString("    备注:002 留给 101 买单,并空牌"));
    }

    // The move window found and took both bills; the cashier then frees one and another
    // desk takes or settles it: the move is refused with nothing of either bill changed.
    void moveAfterBillMovedOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("side"); // the bill the other desk takes: first, target
        // True lets the other desk settle the bill it took, false only has it hold the lock. The
        // move must be refused in both cases.
        QTest::addColumn<bool>("settle");
        QTest::newRow("lines, first settled") << "lines" << "first" << true;
        QTest::newRow("lines, target taken") << "lines" << "target" << false;
        QTest::newRow("deposits, first taken") << "deposits" << "first" << false;
        QTest::newRow("deposits, target settled") << "deposits" << "target" << true;
        QTest::newRow("merge, first settled") << "merge" << "first" << true;
        QTest::newRow("merge, target settled") << "merge" << "target" << true;
        QTest::newRow("transfer all, first taken") << "all" << "first" << false;
        QTest::newRow("transfer all, target settled") << "all" << "target" << true;
    }
    void moveAfterBillMovedOn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, side);
        QFETCH(bool, settle);
        movePair("0");
        MoveWindow w{kind, "A0", "B0", {}, {}};
        QCOMPARE(w.open(fx.ctx()), QString());
        test::StationContext desk(*fx.app, QStringLiteral("DESK2"));
        // Both desks work under the same operator, so they differ by station name and not by who
        // is logged in.
        desk.loginAs(fx.ctx().operatorKey());
        QCOMPARE(test::deskTakesOver(desk.ctx(), side == u"first" ? "A0" : "B0", settle),
                 settle ? QStringLiteral("settled") : QStringLiteral("held"));
        // Taken after the other desk has acted, so its settlement is already part of the text.
        // What differs afterwards could come only from the refused move.
        const QString before = pairRows("0");
        QCOMPARE(w.write(), QStringLiteral("该单据已被其他站点审核,请刷新!"));
        QCOMPARE(pairRows("0"), before);
        // The three log types the moves write: ZZ for a partial transfer, KP for merge-and-empty,
        // ZD for transfer-all. A refused move leaves none of them.
        QCOMPARE(fx.logRows("ZZ") + fx.logRows("KP") + fx.logRows("ZD"), 0);
    }

    // A move onto a bill that another desk settles at the same moment: in any order the
    // settled bill has nothing open on it and was paid what its lines come to; a refused
    // move left the first bill as it was.
    void moveAgainstSettlement_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("lines") << "lines";
        QTest::newRow("deposits") << "deposits";
        QTest::newRow("merge") << "merge";
        QTest::newRow("transfer all") << "all";
    }
    void moveAgainstSettlement()
    {
        QFETCH(QString, kind);
        const QString op = fx.ctx().operatorKey();
        const int rounds = 8;
        // Sized ahead so that each station fills the slot of its own round: said is written by the
        // moving station, desk by the settling one, and both are read once the round is over.
        QStringList said(rounds), desk(rounds);
        test::Meeting opened(2);
        test::Race(fx.app->databases().branch(), 2)
            .run(
                rounds,
                [&](Db&, int station, int round) {
                    const QString n = QString::number(round);
                    if (station == 1) {
                        test::StationContext other(*fx.app, QStringLiteral("DESK2"));
                        other.loginAs(op);
                        // Waits until the move's window has looked up its bills. The settlement
                        // then competes with the write and the release of the locks, not with the
                        // lookup.
                        if (!opened.arrive())
                            return desk[round] = QStringLiteral("the move never opened");
                        return desk[round] = test::deskTakesOver(other.ctx(), "B" + n, true);
                    }
                    test::StationContext mine(*fx.app, QStringLiteral("DESK1"));
                    mine.loginAs(op);
                    MoveWindow w{kind, "A" + n, "B" + n, {}, {}};
                    const QString refused = w.open(mine.ctx());
                    // Arrives even if open() was refused, because the other station is waiting for
                    // it.
                    opened.arrive();
                    return said[round] = refused.isEmpty() ? w.write() : refused;
                },
                [&](int round) {
                    opened.reset();
                    movePair(QString::number(round));
                },
                [&](int round) {
                    const QString n = QString::number(round);
                    const Params b{{"b", "KB" + n}};
                    const QString seen = said[round] + u'|' + desk[round] + u'|' + pairRows(n);
                    QVERIFY2(said[round].isEmpty() ||
                                 said[round] == u"该单据已被其他站点审核,请刷新!",
                             qPrintable(seen));
                    // The desk finds the bill still held by the move's window (a merged tag
                    // goes over with its lock) or settles it.
                    QVERIFY2(desk[round] == u"settled" || desk[round] == u"in use",
                             qPrintable(seen));
                    // The desk was turned away, so nothing came between the window and its move,
                    // which must have gone through. The bill is still unsettled, so the checks
                    // below do not apply.
                    if (desk[round] != u"settled") {
                        QVERIFY2(said[round].isEmpty(), qPrintable(seen));
                        return;
                    }
                    // A tag or line that reached the bill after its settlement would still be
                    // marked "n" here and never be paid.
                    QVERIFY2(fx.field("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :b AND "
                                      "isCheckout = 'n'",
                                      b) == u"0",
                             qPrintable(seen));
                    QVERIFY2(fx.field("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :b AND "
                                      "isCheckOut = 'n'",
                                      b) == u"0",
                             qPrintable(seen));
                    // If line LA came over before the settlement, 50 + 30 = 80 must be paid; if
                    // not, 50. A moved deposit of 10 counts as paid, so the settlement then adds
                    // only 40 to reach 50.
                    const Money billed = Money::fromString(fx.field(
                        "SELECT SUM(Price * Number) FROM CY_BuyDish WHERE KTSN = :b", b));
                    const Money paid = Money::fromString(fx.field(
                        "SELECT SUM(RealMoney) FROM CY_CheckOutDetail WHERE KTSN = :b", b));
                    QVERIFY2(paid == billed, qPrintable(seen));
                    if (!said[round].isEmpty())
                        QVERIFY2(fx.lineOf("LA" + n) == "KA" + n + "/A" + n + "/n",
                                 qPrintable(seen));
                });
    }

    void transferAll()
    {
        twoParties();
        // A second line on the same tag, so that moving a single line would not be enough to pass.
        fx.line("KPA", "002", "L002b", "12");
        ZhuanZhangNullHandLogic nh(fx.ctx());
        using Kind = ZhuanZhangNullHandLogic::Kind;
        QCOMPARE(nh.prepare(Kind::TransferAll, "002", "002"), QString("原锁牌与目标锁牌不能相同!"));
        QCOMPARE(nh.prepare(Kind::TransferAll, "009", "101"),
                 QString("原锁牌未处于开牌状态,不能操作!"));
        QCOMPARE(nh.prepare(Kind::TransferAll, "002", "109"), QString("目标锁牌未开牌,不能操作!"));
        // The refusal above was about the target, after the first bill had been locked, and that
        // lock stays. The next prepare() must therefore accept a bill this station already holds.
        QCOMPARE(fx.lockOf("KPA"), QString("3 DESK1"));
        QCOMPARE(nh.prepare(Kind::TransferAll, "002", "101"), QString());
        QCOMPARE(nh.run(Kind::TransferAll, "002", "101"), QString());
        nh.releaseLocks();
        QCOMPARE(fx.lockOf("KPA"), QString("free"));
        // Here the lines take the target's tag number as well as its bill, whereas merge-and-empty
        // leaves them under their old number.
        QCOMPARE(fx.lineOf("L002"), QString("KPB/101/n"));
        QCOMPARE(fx.lineOf("L002b"), QString("KPB/101/n"));
        QCOMPARE(fx.field("SELECT Memo FROM CY_BuyDish WHERE BuyItemLsh = 'L002'"),
                 QString("002转单"));
        // The tag stays open on its bill, with its deposit.
        QCOMPARE(fx.field("SELECT Status || KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '002'"),
                 QString("3KPA"));
        QCOMPARE(fx.depositOf("D002"), QString("KPA/KPA/002"));
        QCOMPARE(fx.logText("ZD"), QString("锁牌:002;单号:KPA全部转单给锁牌101;单号:KPB买单"));
    }
};

// The Q_OBJECT class is declared in a source file and not in a header, so its generated moc code
// has to be included at the end of this one.
KORVANE_TEST_CLASS(TstBillMoves)
#include "tst_billmoves.moc"
