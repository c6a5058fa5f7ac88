/*
 * Tests that changing the discount rate, unit price or tip of a billed line either takes effect
 * and is logged, or is refused and leaves the stored values alone. The fixture is rebuilt for each
 * data row with one party and one line on which every edit is permitted, and a row then switches
 * off a single permission or passes an unsuitable value. Two further tests bring in a second desk
 * that settles the same bill, first strictly between the check and the write, then racing the
 * edit. There the stored line and the money paid must agree on which one came first.
 */
#include "CheckoutMovesFixture.h"
#include "DeskTakeover.h"
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "frontdesk/checkout/BillTotals.h"
#include "frontdesk/checkout/CheckoutLineEdits.h"

using namespace korvane;

// The checkout's line edits: item discount, price and tip, their refusals and logs.
class TstCheckoutEdits : public QObject {
    Q_OBJECT
    test::CheckoutMovesFixture fx;

private Q_SLOTS:
    // Qt Test runs this before every data row, so an edit made by one row is never the starting
    // point of the next.
    void init()
    {
        fx.setUp();
        // This is the only line the tests here add before their own bills. The updates below and
        // several later SELECTs have no WHERE clause and rely on that; a second line added here
        // would need them filtered by KTSN.
        fx.party("KPA", "001");
        fx.line("KPA", "001", "L1", "80");
        // Opens every permission at once: discountable down to 0.7, price changeable, technician
        // 3001 assigned with a tip of 10. A data row then closes just one of them, so its refusal
        // can have only that cause.
        fx.db().exec("UPDATE CY_BuyDish SET RoomDetailName = '001号', IsAgio = 'y', "
                     "LowerAgioRate = 0.7, IsMarketPrice = 'y', isNeedWaiter = 'y', WaiterCode = "
                     "'3001', FeeMoney = 10");
        // This desk's checkout holds the bill, as its window does.
        fx.db().exec("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = 'DESK1'");
    }
    // Runs after a failed row too, so the shared fixture is torn down before init sets it up
    // again.
    void cleanup() { fx.tearDown(); }

    void edits_data()
    {
        QTest::addColumn<QString>("edit"); // agio, price, fee
        // Empty when the line stays as init seeded it.
        QTest::addColumn<QString>("line"); // column=value applied first
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // the column after, "" when unchanged
        QTest::newRow("discount") << "agio"
                                  << ""
                                  << "0.8"
                                  << ""
                                  << "0.8";
        // 0.5 lies within 0 to 1 but under the seeded floor of 0.7, so the floor message is
        // expected; the 0.8 of the row above clears both limits.
        QTest::newRow("discount below the floor") << "agio"
                                                  << ""
                                                  << "0.5"
                                                  << "不能小于所选项目的最低折扣率!"
                                                  << "";
        // Out of range altogether, which has a message of its own, distinct from the one about the
        // floor.
        QTest::newRow("discount above one") << "agio"
                                            << ""
                                            << "1.2"
                                            << "折扣率不能小于0或大于1!"
                                            << "";
        QTest::newRow("discount of a give-away") << "agio"
                                                 << "isGive=y"
                                                 << "0.8"
                                                 << "所选项目是赠送!"
                                                 << "";
        QTest::newRow("no discount on the item") << "agio"
                                                 << "IsAgio=n"
                                                 << "0.8"
                                                 << "所选项目不允许打折!"
                                                 << "";
        QTest::newRow("price") << "price"
                               << ""
                               << "66"
                               << ""
                               << "66";
        QTest::newRow("negative price") << "price"
                                        << ""
                                        << "-1"
                                        << "项目单价不能小于0!"
                                        << "";
        QTest::newRow("fixed price") << "price"
                                     << "IsMarketPrice=n"
                                     << "66"
                                     << "所选项目不允许改单价!"
                                     << "";
        QTest::newRow("tip") << "fee"
                             << ""
                             << "20"
                             << ""
                             << "20";
        QTest::newRow("negative tip") << "fee"
                                      << ""
                                      << "-5"
                                      << "服务小费不能小于0!"
                                      << "";
        // Nothing follows the equals sign, so the seeded technician 3001 is replaced by an empty
        // code before the tip is tried.
        QTest::newRow("tip without technician") << "fee"
                                                << "WaiterCode="
                                                << "20"
                                                << "所选项目未指定技师,不能操作!"
                                                << "";
    }
    void edits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, line);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // Splits a setting such as "isGive=y" into the column isGive and the value y. A column
        // name cannot be a bound parameter, so it goes into the SQL text while the value is bound.
        if (!line.isEmpty())
            fx.db().exec(QString("UPDATE CY_BuyDish SET %1 = :v").arg(line.section('=', 0, 0)),
                         {{"v", line.section('=', 1)}});
        CheckoutLineEdits edits(fx.ctx());
        const QString column = edit == "agio" ? "AgioRate" : edit == "price" ? "Price" : "FeeMoney";
        // Read after the row's own setting is applied and before the edit, so it is the value a
        // refused edit must leave behind.
        const QString before = fx.field(QString("SELECT %1 FROM CY_BuyDish").arg(column));
        // The first of two steps: ask whether the line may be edited at all, before any value is
        // known. An empty string means yes, otherwise it is the message for the cashier.
        QString got = edit == "agio"    ? edits.canChangeAgio("L1")
                      : edit == "price" ? edits.canChangePrice("L1")
                                        : edits.canChangeFee("L1");
        // The value is tried only when the first step let the line through. Either step may supply
        // the message, and the row does not say which.
        if (got.isEmpty()) {
            const Money v = Money::fromString(value);
            got = edit == "agio"    ? edits.setAgio("L1", v)
                  : edit == "price" ? edits.setPrice("L1", v)
                                    : edits.setFee("L1", v);
        }
        QCOMPARE(got, message);
        const Money after =
            Money::fromString(fx.field(QString("SELECT %1 FROM CY_BuyDish").arg(column)));
        // Compared as Money, so a difference in text such as 0.8 against 0.80 does not fail the
        // row.
        QCOMPARE(after, Money::fromString(stored.isEmpty() ? before : stored));
        // The seeded price is 80 and the row sets 66, so the log must show both, with two
        // decimals. The discount row has no log text checked.
        if (message.isEmpty() && edit == "price")
            QCOMPARE(fx.logText("JG"), QString("001号的项目L1项目单价80.00->66.00"));
        if (message.isEmpty() && edit == "fee")
            QCOMPARE(fx.logText("XF"), QString("001号的项目L1项目,3001小费10.00->20.00"));
        // A refusal must leave no trace in either log.
        if (!message.isEmpty())
            QCOMPARE(fx.logRows("JG") + fx.logRows("XF"), 0);
    }

    // The line's bill settled at another desk after this window opened it: each edit is
    // refused and the line keeps what the settlement billed.
    void editAfterOtherDeskSettled_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("discount") << "agio";
        QTest::newRow("price") << "price";
        QTest::newRow("tip") << "fee";
        QTest::newRow("bill discount") << "bill";
    }
    void editAfterOtherDeskSettled()
    {
        QFETCH(QString, edit);
        CheckoutLineEdits edits(fx.ctx());
        // These checks pass while the bill is still open, which puts the window in the state of
        // having been told yes. The bill discount has no such check here, so its row compares an
        // empty string with itself.
        QCOMPARE(edit == "agio"    ? edits.canChangeAgio("L1")
                 : edit == "price" ? edits.canChangePrice("L1")
                 : edit == "fee"   ? edits.canChangeFee("L1")
                                   : QString(),
                 QString());
        // The second desk logs in as the same operator, so the two differ by station and not by
        // user.
        test::StationContext desk(*fx.app, QStringLiteral("DESK2"));
        desk.loginAs(fx.ctx().operatorKey());
        QCOMPARE(test::deskTakesOver(desk.ctx(), QStringLiteral("001"), true),
                 QStringLiteral("settled"));
        // Joins the three editable columns and the settled flag into one text, so a single
        // comparison covers them all. It is read after the settlement, which makes it the line as
        // billed.
        const QString columns = "SELECT AgioRate || '/' || Price || '/' || FeeMoney || '/' || "
                                "isCheckOut FROM CY_BuyDish";
        const QString before = fx.field(columns);
        // One value serves all four edits: 0.8 as a rate, price or tip differs from what the line
        // holds, so a write that slipped through would show.
        const Money v = Money::fromString("0.8");
        // The refusal comes as an exception here, not as a returned message. QString::number only
        // gives the last branch the same type as the others.
        QVERIFY_THROWS_EXCEPTION(OrderBillMovedOn,
                                 edit == "agio"    ? edits.setAgio("L1", v)
                                 : edit == "price" ? edits.setPrice("L1", v)
                                 : edit == "fee"
                                     ? edits.setFee("L1", v)
                                     : QString::number(ApplyBillDiscountRate(
                                           fx.db(), "KPA", v, fx.ctx().machineName())));
        QCOMPARE(fx.field(columns), before);
        QCOMPARE(fx.logRows("JG") + fx.logRows("XF"), 0);
    }

    // An edit of this window and another desk's settlement of the bill at the same moment:
    // whatever the order, the edit either stands and was paid for, or was refused and the
    // line is as the settlement billed it; a settlement refused leaves the bill open with
    // the edit on it.
    void editAgainstSettlement_data() { editAfterOtherDeskSettled_data(); }
    void editAgainstSettlement()
    {
        QFETCH(QString, edit);
        const QString column = edit == "agio" || edit == "bill" ? "AgioRate"
                               : edit == "price"                ? "Price"
                                                                : "FeeMoney";
        // Each value is one the edit accepts and differs from the seeded 1, 80 or 10, so the
        // stored column alone tells whether the edit happened.
        const Money value = Money::fromString(edit == "agio" || edit == "bill" ? "0.8"
                                              : edit == "price" ? "66"
                                                                : "20");
        const QString op = fx.ctx().operatorKey();
        // Builds a separate bill from a short name: "R3" gives party KR3, tag R3 and line LR3.
        // Many bills exist side by side, so these updates filter by KTSN, unlike those in init.
        const auto bill = [&](const QString& name) {
            fx.party("K" + name, name);
            fx.line("K" + name, name, "L" + name, "80");
            fx.db().exec("UPDATE CY_BuyDish SET RoomDetailName = :n, IsAgio = 'y', LowerAgioRate = "
                         "0.7, IsMarketPrice = 'y', isNeedWaiter = 'y', WaiterCode = '3001', "
                         "FeeMoney = 10 WHERE KTSN = :k",
                         {{"n", name + "号"}, {"k", "K" + name}});
            fx.db().exec(
                "UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = 'DESK1' WHERE KTSN = :k",
                {{"k", "K" + name}});
        };
        // Runs the edit as the station of the given context and reduces the outcome to a word:
        // "edited", "refused" when either exception reports that the line or bill moved on, or
        // else the message itself.
        const auto editLine = [&](AppContext& ctx, const QString& lsh) {
            CheckoutLineEdits edits(ctx);
            try {
                if (edit == "bill") {
                    // Line LR3 belongs to party KR3, so swapping the first letter finds the bill.
                    ApplyBillDiscountRate(ctx.branch(), "K" + lsh.mid(1), value,
                                          ctx.machineName());
                    return QStringLiteral("edited");
                }
                const QString refused = edit == "agio"    ? edits.setAgio(lsh, value)
                                        : edit == "price" ? edits.setPrice(lsh, value)
                                                          : edits.setFee(lsh, value);
                return refused.isEmpty() ? QStringLiteral("edited") : refused;
            } catch (const LineChangedError&) {
                return QStringLiteral("refused");
            } catch (const OrderBillMovedOn&) {
                return QStringLiteral("refused");
            }
        };
        // A bill without payments sums to 0 instead of NULL.
        const auto paid = [&](const QString& name) {
            return Money::fromString(fx.field("SELECT COALESCE(SUM(RealMoney), 0) FROM "
                                              "CY_CheckOutDetail WHERE KTSN = :k",
                                              {{"k", "K" + name}}));
        };
        // What the desk takes for the line as it was and as edited, one after the other.
        bill("B0");
        // Both amounts are measured by really settling a bill, not worked out here, so the rounds
        // below hold whatever the pricing rules are.
        QCOMPARE(test::deskTakesOver(fx.ctx(), "B0", true), QStringLiteral("settled"));
        bill("B1");
        QCOMPARE(editLine(fx.ctx(), "LB1"), QStringLiteral("edited"));
        QCOMPARE(test::deskTakesOver(fx.ctx(), "B1", true), QStringLiteral("settled"));
        const Money asWas = paid("B0"), asEdited = paid("B1");

        const int rounds = 10;
        // Sized before the race, since each station writes its own slot by round number.
        QStringList said(rounds), desk(rounds);
        test::Race(fx.app->databases().branch(), 2)
            .run(
                rounds,
                [&](Db&, int station, int round) {
                    const QString name = QStringLiteral("R%1").arg(round);
                    // Station 1 settles as DESK2 and the other edits as DESK1, the desk holding
                    // the lock. Each opens its own context within the round and leaves the Db it
                    // is handed unused.
                    if (station == 1) {
                        test::StationContext other(*fx.app, QStringLiteral("DESK2"));
                        other.loginAs(op);
                        return desk[round] = test::deskTakesOver(other.ctx(), name, true);
                    }
                    test::StationContext mine(*fx.app, QStringLiteral("DESK1"));
                    mine.loginAs(op);
                    return said[round] = editLine(mine.ctx(), "L" + name);
                },
                [&](int round) { bill(QStringLiteral("R%1").arg(round)); },
                [&](int round) {
                    const QString name = QStringLiteral("R%1").arg(round);
                    const Params k{{"k", "K" + name}};
                    const Money now = Money::fromString(fx.field(
                        QString("SELECT %1 FROM CY_BuyDish WHERE KTSN = :k").arg(column), k));
                    const bool settled =
                        fx.field("SELECT isCheckOut FROM CY_BuyDish WHERE KTSN = :k", k) == u"y";
                    // Any other text, such as a refusal message, fails the round and is printed.
                    QVERIFY2(said[round] == u"edited" || said[round] == u"refused",
                             qPrintable(said[round]));
                    // A refused edit must leave the seeded value: rate 1, price 80 or tip 10.
                    QCOMPARE(now, said[round] == u"edited"
                                      ? value
                                      : Money::fromString(edit == "agio" || edit == "bill"
                                                              ? "1"
                                                          : edit == "price" ? "80"
                                                                            : "10"));
                    const QString seen = said[round] + u'/' + desk[round] + u'/' +
                                         paid(name).toString(2) + u'/' + asWas.toString(2) + u'/' +
                                         asEdited.toString(2);
                    // The payment must match the line as it now stands. A price of 66 stored
                    // beside a payment taken for 80 would mean the two interleaved.
                    if (desk[round] == u"settled") {
                        QVERIFY(settled);
                        QVERIFY2(paid(name) == (said[round] == u"edited" ? asEdited : asWas),
                                 qPrintable(seen));
                    } else {
                        // Refused because the line changed under it: the bill stays open.
                        QVERIFY2(!settled, qPrintable(seen));
                        // One side must win: a refused settlement is accepted only if the edit
                        // went through, so both being refused fails the round.
                        QCOMPARE(said[round], QStringLiteral("edited"));
                    }
                });
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// after it.
KORVANE_TEST_CLASS(TstCheckoutEdits)
#include "tst_checkoutedits.moc"
