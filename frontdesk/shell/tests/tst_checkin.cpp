/*
 * Runs the check-in, room choice and tag change logic against the branch database and compares the
 * stored rows with literal numbers, names and messages. Before a test, init builds an application
 * with a logged-in operator at DESK1 and a handful of tags, and cleanup destroys it afterwards.
 * The usual path is to load the pending rows, add tags, confirm them under a bill number, then
 * read CY_OpenDisk, CY_BuyDish or SN_RoomDetail back by SQL instead of relying on the logic's own
 * list. Contention tests open a second context on the same databases and interleave the desks by
 * hand, inside the room callback, in racing stations or in a child process that kills itself.
 */
#include "CheckInTestHelp.h"
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "frontdesk/checkout/Settlement.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/rotation/PartyLock.h"
#include "frontdesk/shell/BoundAdmissionLogic.h"
#include "frontdesk/shell/ChangeHandLogic.h"
#include "frontdesk/shell/CheckInLogic.h"
#include "frontdesk/shell/RoomChoiceLogic.h"

#include <QTest>

#include <csignal>
#include <sys/wait.h>

using namespace korvane;

// Check-in, the bound admission line, the room chooser and the change of a tag, over a
// real database and without windows.
class TstCheckIn : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Goes through app, so it may be called only between init and cleanup.
    Db& db() { return app->branch(); }
    // A NULL column comes back as an empty string, so a comparison with QString() cannot tell NULL
    // from ''. Checks that join columns with || need COALESCE, because one NULL part would turn
    // the whole value into NULL and hide the rest.
    QString one(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }

    // Adds the tags and confirms them in one press; the party number.
    QString openParty(const QStringList& tags)
    {
        // The list lives only for this call; the party itself stays in the database. The first
        // refused tag ends the call with an empty string and leaves the tags added before it
        // pending, so a caller that depends on the party should check the result.
        Dataset list;
        CheckInLogic logic(app->ctx(), list);
        logic.setBusinessDay(QStringLiteral("2024-03-10"), QStringLiteral("早班"));
        logic.LoadPendingHands();
        for (const QString& t : tags)
            if (!logic.AddPendingHand(t, {}).isEmpty())
                return {};
        // With the bound admission passed, a tag that has a usable bound item also gets its
        // CY_BuyDish line in this press. No room callback is given, so tests about rooms call
        // Confirm themselves.
        BoundAdmission bound(app->ctx());
        return logic.Confirm({}, QStringLiteral("2024-03-10"), QStringLiteral("早班"), &bound).ktsn;
    }

    // Another desk's program on the same databases.
    std::unique_ptr<AppContext> secondDesk()
    {
        // Takes the clock, prompt and dialogs of the fixture but opens a branch connection of its
        // own, so its transactions are separate from the first desk's. Nobody is logged in here;
        // tests that need an operator at the other desk use otherDesk.
        auto desk = std::make_unique<AppContext>(app->programDir(), app->prompt, app->dialogs,
                                                 app->clock);
        desk->branch().open(app->databases().branch());
        desk->createDataModules();
        return desk;
    }

    // Every tag bound to RM1 (68, needs a room); room R01 carries the bound item RB
    // (120), R02 is plain.
    void boundRoomVenue()
    {
        test::ItemSpec item;
        item.sn = "RM1";
        item.needRoom = "y";
        test::addItem(db(), item);
        test::ItemSpec bound;
        bound.sn = "RB";
        bound.price = "120";
        test::addItem(db(), bound);
        // The arguments after the room code are beds, beds in use, status, massage room, stopped
        // and bound item. R01 therefore starts with two free beds and is the room that swaps the
        // line's item when it is chosen.
        test::addRoom(db(), "R01", 2, 0, "0", "y", "n", "RB");
        test::addRoom(db(), "R02", 2, 0);
        // There is no WHERE, so this binds the tags that exist at this moment. Tags added after
        // this call must be given their bound item when they are created, as the race test does.
        db().exec("UPDATE SN_handBrand SET isBindItem = 'y', BindItemID = 'RM1'");
    }
    // Another desk's program, logged in as this desk's operator.
    std::unique_ptr<test::StationContext> otherDesk()
    {
        // The station name differs from the DESK1 set in init, so the two desks count as different
        // stations, while the operator key is shared and no second operator row is needed.
        auto desk = std::make_unique<test::StationContext>(*app, QStringLiteral("DESK2"));
        desk->loginAs(app->ctx().operatorKey());
        return desk;
    }
    static QString cancelAt(AppContext& desk, const QString& line)
    {
        // Cancels one line at the given desk and turns the changed flag into a word, so that a
        // test can compare the outcome as text next to the other ways a line can move on.
        LineEditsLogic edits(desk);
        edits.businessDate = QStringLiteral("2024-03-10");
        // The cancellation asks for an approval; the hook answers at once with a reason and an
        // approver name in place of a dialog.
        edits.hooks.approve = [](const QString&) {
            KeyAuditResult r;
            r.answer = QStringLiteral("客人不要");
            r.approverName = QStringLiteral("店长");
            return r;
        };
        return edits.CancelLine(line).changed ? QStringLiteral("cancelled") : QStringLiteral("kept");
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        // The order matters: the application is started before an operator is added to it, and the
        // operator must exist before loginAs can use the key that addOperator returns.
        app->start();
        app->loginAs(app->addOperator(QStringLiteral("001"), QStringLiteral("王前台"),
                                      QStringLiteral("pw")));
        app->ctx().setMachineName(QStringLiteral("DESK1"));
        // Each of these tags gets the card code "C" plus its number, so tag 12 can also be entered
        // as C12. None has a bound item; tests that need one set it by UPDATE.
        for (const QString& t : {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"),
                                 QStringLiteral("15"), QStringLiteral("40")})
            test::addHandTag(db(), t, QStringLiteral("C") + t);
        // Tag 99 has no card code and is marked stopped by the last argument. Adding it at
        // check-in is accepted, while changing a party onto it is refused; both rules are tested
        // below.
        test::addHandTag(db(), QStringLiteral("99"), {}, {}, QStringLiteral("y"));
    }
    void cleanup() { app.reset(); }

    // Tags confirmed together share one bill number and get keys of their own; a later
    // press takes the next number of the day; an unticked row stays pending.
    void partySharesBillNumber()
    {
        // The logic works on this dataset, so it is declared first and destroyed last. The test
        // ticks and edits rows through the list just as a grid would.
        Dataset list;
        CheckInLogic logic(app->ctx(), list);
        logic.setBusinessDay(QStringLiteral("2024-03-10"), QStringLiteral("早班"));
        logic.LoadPendingHands();
        QCOMPARE(logic.AddPendingHand(QStringLiteral("12"), {}), QString());
        QCOMPARE(logic.AddPendingHand(QStringLiteral("C13"), {}), QString()); // by card code
        // TT and 携程 are given when the tag is added, and Confirm later replaces them with SK and
        // 美团. The last value, 李, is stored in Deliver and is not touched by the confirmation.
        QCOMPARE(logic.AddPendingHand(
                     QStringLiteral("14"),
                     {QStringLiteral("TT"), QStringLiteral("携程"), {}, QStringLiteral("李")}),
                 QString());
        QCOMPARE(logic.AddPendingHand(QStringLiteral("15"), {}), QString());
        QCOMPARE(list.rowCount(), 4);
        QCOMPARE(one("SELECT RoomDetailSN FROM CY_OpenDisk WHERE HandCardCode = 'C13'"),
                 QString("13"));
        // A pending row has a temporary number of its own: LS, the date 240310 and a four-digit
        // counter. Tag 12 is the first added and gets 0001; tag 15 is the fourth and gets 0004,
        // which is checked again after the confirmation.
        QCOMPARE(one("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '12'"),
                 QString("LS2403100001"));
        // Status 10 marks a pending row and 3 an open one; the other tests count rows by these two
        // values.
        QCOMPARE(one("SELECT Status FROM CY_OpenDisk WHERE RoomDetailSN = '12'"), QString("10"));
        QCOMPARE(one("SELECT Deliver FROM CY_OpenDisk WHERE RoomDetailSN = '14'"), QString("李"));

        // locate makes tag 15 the current row, and edit and setValue act on the current row.
        // Setting isShengxiao to n takes the tick away, so the confirmation below covers three of
        // the four rows.
        QVERIFY(list.locate("RoomDetailSN", "15"));
        list.edit();
        list.setValue("isShengxiao", "n");
        list.post();
        const CheckInResult r =
            logic.Confirm({QStringLiteral("SK"), QStringLiteral("美团"), QStringLiteral("VIP")},
                          QStringLiteral("2024-03-10"), QStringLiteral("早班"), {});
        // The bill number is KP, the business date 240310 and a five-digit counter that starts at
        // 00001 for the day.
        QCOMPARE(r.ktsn, QString("KP24031000001"));
        QCOMPARE(r.confirmed, 3);
        QCOMPARE(
            count("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = 'KP24031000001' AND Status = '3'"),
            3);
        // KTSN is shared by the party while YKSN identifies one tag's row, so three rows must show
        // three different keys under the one bill.
        QCOMPARE(count("SELECT COUNT(DISTINCT YKSN) FROM CY_OpenDisk WHERE KTSN = 'KP24031000001'"),
                 3);
        QCOMPARE(one("SELECT CardTypeID FROM CY_OpenDisk WHERE RoomDetailSN = '14'"),
                 QString("美团"));
        QCOMPARE(one("SELECT isInphase FROM CY_OpenDisk WHERE RoomDetailSN = '14'"), QString("SK"));
        // Confirm reloads the list, so the opened tags are gone and the unticked tag 15 is the row
        // left. It keeps its temporary number until it is confirmed itself.
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.text("KTSN"), QString("LS2403100004"));

        list.edit();
        list.setValue("isShengxiao", "y");
        list.post();
        // The counter moves by one for a press, not by one for a tag: three tags used 00001, and
        // this single tag gets 00002.
        QCOMPARE(logic.Confirm({}, QStringLiteral("2024-03-10"), QStringLiteral("早班"), {}).ktsn,
                 QString("KP24031000002"));
    }

    // Before the day start the party number carries the business date, RealDate the calendar date.
    void billNumberBeforeDayStart()
    {
        // The clock says 10 March 03:30 while the business day handed over is 9 March. As the two
        // dates differ, the checks show which of them each column takes: 240309 in the bill number
        // and OpenDate, 2024-03-10 in RealDate.
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(3, 30)));
        Dataset list;
        CheckInLogic logic(app->ctx(), list);
        logic.setBusinessDay(QStringLiteral("2024-03-09"), QStringLiteral("夜班"));
        logic.LoadPendingHands();
        QCOMPARE(logic.AddPendingHand(QStringLiteral("12"), {}), QString());
        const CheckInResult r =
            logic.Confirm({}, QStringLiteral("2024-03-09"), QStringLiteral("夜班"), {});
        QCOMPARE(r.ktsn, QString("KP24030900001"));
        QCOMPARE(
            one("SELECT RealDate || ' ' || OpenDate || ' ' || RiceMarketName FROM CY_OpenDisk"),
            QString("2024-03-10 2024-03-09 夜班"));
    }

    // A tag typed before the shift changed opens in the day and shift of its confirmation.
    void confirmationDatesThePendingTags()
    {
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(13, 55)));
        Dataset list;
        CheckInLogic logic(app->ctx(), list);
        logic.setBusinessDay(QStringLiteral("2024-03-10"), QStringLiteral("早班"));
        logic.LoadPendingHands();
        QCOMPARE(logic.AddPendingHand(QStringLiteral("12"), {}), QString());
        // The clock passes midnight between the adding and the confirming. A row that kept the
        // values of its adding would still read 2024-03-10 and 早班, so both date columns and the
        // shift have to be written again by Confirm.
        app->clock.set(QDateTime(QDate(2024, 3, 11), QTime(0, 5)));
        QCOMPARE(logic.Confirm({}, QStringLiteral("2024-03-11"), QStringLiteral("夜班"), {}).confirmed,
                 1);
        QCOMPARE(one("SELECT OpenDate || ' ' || CheckoutDate || ' ' || RiceMarketName FROM "
                     "CY_OpenDisk WHERE RoomDetailSN = '12'"),
                 QString("2024-03-11 2024-03-11 夜班"));
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dropTag"); // the tag's row is deleted after it was opened
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << false << "请输入锁牌号!";
        QTest::newRow("unknown") << "77" << false << "该锁牌不存在,请重新输入锁牌号!";
        QTest::newRow("open") << "12" << false << "该锁牌已开,请重新输入锁牌号!";
        QTest::newRow("open by card") << "C12" << false << "该锁牌已开,请重新输入锁牌号!";
        // With the tag's own row deleted, a lookup in SN_handBrand alone would say that the tag
        // does not exist. The expected message shows that an open row is recognised without the
        // tag table.
        QTest::newRow("open, tag row gone") << "12" << true << "该锁牌已开,请重新输入锁牌号!";
        QTest::newRow("pending elsewhere") << "13" << false << "该锁牌已开,请重新输入锁牌号!";
        // An empty message means the tag was accepted.
        QTest::newRow("stopped tag taken") << "99" << false << "";
    }
    void addRefusals()
    {
        QFETCH(QString, text);
        QFETCH(bool, dropTag);
        QFETCH(QString, message);
        // Tag 12 is opened before the case runs, which makes 12 and C12 open. Tag 15 is never used
        // here, and 13 is made pending below.
        QVERIFY(!openParty({QStringLiteral("12")}).isEmpty());
        if (dropTag)
            db().exec(QStringLiteral("DELETE FROM SN_handBrand WHERE handBrandSN = '12'"));
        // Tag 13 goes pending through another logic object with a list of its own. The context is
        // the same, because the refusal depends on the stored row and not on which desk added it.
        Dataset other;
        CheckInLogic desk2(app->ctx(), other);
        desk2.LoadPendingHands();
        QCOMPARE(desk2.AddPendingHand(QStringLiteral("13"), {}), QString());
        Dataset list;
        CheckInLogic logic(app->ctx(), list);
        logic.LoadPendingHands();
        QCOMPARE(logic.AddPendingHand(text, {}), message);
    }

    // The added row joins the list as stored, current and ticked, after the row being
    // edited was saved; rows other desks added meanwhile show at the next load.
    void addedRowJoinsTheList()
    {
        Dataset list;
        CheckInLogic logic(app->ctx(), list);
        logic.setBusinessDay(QStringLiteral("2024-03-10"), QStringLiteral("早班"));
        logic.LoadPendingHands();
        QCOMPARE(logic.AddPendingHand(QStringLiteral("12"), {}), QString());
        // Tag 13 is added through a second list, so it is in the database but not among the rows
        // the first list has loaded.
        Dataset other;
        CheckInLogic desk2(app->ctx(), other);
        desk2.LoadPendingHands();
        QCOMPARE(desk2.AddPendingHand(QStringLiteral("13"), {}), QString());
        // The row of tag 12 is left in edit state with no post. AddPendingHand has to save it
        // before it moves on to the new row, or the typed name would be lost; the SQL check below
        // proves it was stored.
        list.edit();
        list.setValue("Linkman", "张");
        QCOMPARE(logic.AddPendingHand(QStringLiteral("C14"), {}), QString());
        QCOMPARE(one("SELECT Linkman FROM CY_OpenDisk WHERE RoomDetailSN = '12'"), QString("张"));
        // Two rows, not three: adding appends the new row to the list and does not reload it, so
        // tag 13 is still missing here. The new row is also the current one, which the following
        // checks rely on.
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.text("RoomDetailSN"), QString("14"));
        QCOMPARE(list.text("HandCardCode"), QString("C14"));
        QCOMPARE(list.text("isShengxiao"), QString("y"));
        QCOMPARE(list.text("YKSN"), one("SELECT YKSN FROM CY_OpenDisk WHERE RoomDetailSN = '14'"));
        // Read back as stored, the new row is edited like a loaded one.
        list.edit();
        list.setValue("Linkman", "李");
        list.post();
        QCOMPARE(one("SELECT Linkman FROM CY_OpenDisk WHERE RoomDetailSN = '14'"), QString("李"));
        // Only the reload brings in the other list's tag, giving 12, 13 and 14.
        logic.LoadPendingHands();
        QCOMPARE(list.rowCount(), 3);
    }

    // Two desks confirming the same pending tag: one bill, the other desk is told.
    void twoDesksConfirmOneTag()
    {
        test::TestApp& a = *app;
        const std::unique_ptr<AppContext> other = secondDesk();
        AppContext& desk2 = *other;

        Dataset l1, l2;
        // Each logic has its own context and connection, so desk 2 works from a list that desk 1's
        // confirmation does not refresh.
        CheckInLogic d1(a.ctx(), l1), d2(desk2, l2);
        d1.LoadPendingHands();
        QCOMPARE(d1.AddPendingHand(QStringLiteral("12"), {}), QString());
        d2.LoadPendingHands(); // desk 2 sees the same pending row
        QCOMPARE(l2.rowCount(), 1);
        const CheckInResult r1 = d1.Confirm({}, QStringLiteral("2024-03-10"), QString(), {});
        // Desk 2's list still shows tag 12 as pending and ticked. Confirm must check the stored
        // state and report the tag in refused with a count of 0, rather than open it a second time
        // or throw.
        const CheckInResult r2 = d2.Confirm({}, QStringLiteral("2024-03-10"), QString(), {});
        QCOMPARE(r1.confirmed, 1);
        QCOMPARE(r2.confirmed, 0);
        QCOMPARE(r2.refused, QStringList({"12"}));
        QCOMPARE(
            count("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN = '12' AND Status = '3'"),
            1);
        QCOMPARE(one("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '12'"), r1.ktsn);

        // Two pending rows of one tag (added at the same instant at two desks): the second
        // confirmation is refused by the database, not by a read that came too early.
        for (const char* ls : {"LSX1", "LSX2"})
            db().exec(QStringLiteral(
                          "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, Status, MokuanID)"
                          " VALUES (:k, :k, '40', '10', 'SN')"),
                      {{QStringLiteral("k"), QString::fromLatin1(ls)}});
        // The two rows are inserted by SQL because AddPendingHand refuses a tag that is already
        // pending. Both desks load before either unticks a row; a desk loading later would see the
        // other's untick and the two would no longer confirm different rows.
        d1.LoadPendingHands();
        d2.LoadPendingHands();
        QVERIFY(l1.locate("YKSN", "LSX1"));
        l1.edit();
        l1.setValue("isShengxiao", "n");
        l1.post(); // desk 1 confirms LSX2 only
        QVERIFY(l2.locate("YKSN", "LSX2"));
        l2.edit();
        l2.setValue("isShengxiao", "n");
        l2.post(); // desk 2 confirms LSX1 only
        // Desk 1 opens tag 40 through LSX2. Desk 2 then tries LSX1, whose own row is still
        // pending, so a check of that row's status alone would let it pass; the refusal has to
        // come from the tag already being open.
        QCOMPARE(d1.Confirm({}, QStringLiteral("2024-03-10"), QString(), {}).confirmed, 1);
        const CheckInResult late = d2.Confirm({}, QStringLiteral("2024-03-10"), QString(), {});
        QCOMPARE(late.confirmed, 0);
        QCOMPARE(late.refused, QStringList({"40"}));
        QCOMPARE(
            count("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN = '40' AND Status = '3'"),
            1);
        // The unique index itself refuses a second open row of a tag.
        bool refused = false;
        // This UPDATE goes past the logic classes. LSX2 is open for tag 40, so raising LSX1 to
        // status 3 must fail in the database whatever the program checked beforehand.
        try {
            db().exec(QStringLiteral("UPDATE CY_OpenDisk SET Status = '3' WHERE YKSN = 'LSX1'"));
        } catch (const DbError&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // A pending row another desk confirmed since this desk listed it: this desk's edit of
    // the guest, the tick or its own save is refused with the desk's own words, and the
    // other desk's open tag keeps what that desk gave it.
    void pendingEditAfterOtherDeskConfirmed_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("guest") << "guest";
        QTest::newRow("linkman") << "linkman";
        QTest::newRow("tick all") << "tick all";
        // In this case the change is only typed into the list, and Confirm is what tries to save
        // it.
        QTest::newRow("typed, then confirm") << "confirm";
    }
    void pendingEditAfterOtherDeskConfirmed()
    {
        QFETCH(QString, edit);
        test::TestApp& a = *app;
        const std::unique_ptr<AppContext> other = secondDesk();
        AppContext& desk2 = *other;
        Dataset l1, l2;
        CheckInLogic d1(a.ctx(), l1), d2(desk2, l2);
        d1.LoadPendingHands();
        QCOMPARE(d1.AddPendingHand(QStringLiteral("12"), {}), QString());
        // Desk 2 has to load before desk 1 confirms; otherwise its list would be empty and there
        // would be nothing to edit.
        d2.LoadPendingHands();
        QCOMPARE(l2.rowCount(), 1);
        QCOMPARE(d1.Confirm({}, QStringLiteral("2024-03-10"), QString(), {}).confirmed, 1);
        // Taken after the confirmation, so it holds what desk 1 gave the open tag. The same
        // expression is read again at the end, and the two must match.
        const QString before = one("SELECT Linkman || '/' || COALESCE(MemberCode, '') || '/' || "
                                   "isShengxiao FROM CY_OpenDisk WHERE RoomDetailSN = '12'");
        QString refusal;
        try {
            if (edit == u"guest") {
                d2.setGuest(QStringLiteral("张三"), QStringLiteral("M1"), QStringLiteral("K"));
            } else if (edit == u"linkman") {
                d2.setLinkman(QStringLiteral("张三"));
            } else if (edit == u"tick all") {
                // Unticking everything also writes to the rows in the list, so it meets the same
                // refusal as an edit of the guest.
                d2.tickAll(false);
            } else {
                l2.edit();
                l2.setValue(QStringLiteral("Linkman"), QStringLiteral("张三"));
                d2.Confirm({}, QStringLiteral("2024-03-10"), QString(), {});
            }
        } catch (const DbError& e) {
            refusal = e.message();
        }
        // An edit that was not refused leaves refusal empty and fails here, so this line also
        // proves that an exception was thrown.
        QCOMPARE(refusal, QStringLiteral("该单据已被其他站点审核,请刷新!"));
        // A refused row must not stay in edit state, or the next move or post on the list would
        // try to save the same change again.
        QVERIFY(!l2.isEditing());
        QCOMPARE(one("SELECT Linkman || '/' || COALESCE(MemberCode, '') || '/' || isShengxiao "
                     "FROM CY_OpenDisk WHERE RoomDetailSN = '12'"),
                 before);
    }

    void boundLinePrice_data()
    {
        QTest::addColumn<QString>("isAgio");
        QTest::addColumn<QStringList>("specials"); // price:weekday flag:band start:band end
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("tePrice");
        QTest::addColumn<QString>("agio");
        QTest::addColumn<QString>("rate");
        // The clock stands at Sunday 12:00 (Xq1).
        QTest::newRow("item price, discount") << "y" << QStringList() << "68.0000"
                                              << "n"
                                              << "y"
                                              << "0.9000";
        // The item's rate is 0.9 in all the cases, but it counts only when the item allows a
        // discount; otherwise the line carries the full rate 1.0000.
        QTest::newRow("item price, no discount") << "n" << QStringList() << "68.0000"
                                                 << "n"
                                                 << "n"
                                                 << "1.0000";
        // A special price switches the discount off: the item has isAgio y, yet the line gets
        // IsAgio n and rate 1.0000, so the two reductions are not combined.
        QTest::newRow("special now and today")
            << "y" << QStringList{"50:y:11:00:13:00"} << "50.0000"
            << "y"
            << "n"
            << "1.0000";
        // The clock at 12:00 lies in both bands. The first special, 40, has its weekday flag on n
        // and is passed over, so the second, 45, sets the price.
        QTest::newRow("special not today skipped")
            << "y" << QStringList{"40:n:11:30:13:00", "45:y:10:00:14:00"} << "45.0000"
            << "y"
            << "n"
            << "1.0000";
        // The weekday flag is on, but noon is before 13:00, so the item's own price of 68 stays.
        QTest::newRow("special out of band") << "n" << QStringList{"30:y:13:00:15:00"} << "68.0000"
                                             << "n"
                                             << "n"
                                             << "1.0000";
        // The band ends at an earlier time than it starts, so it runs over midnight: 20:00 to
        // 24:00 and 00:00 to 13:00. Noon falls in the second part, and the price is 33.
        QTest::newRow("band over midnight") << "n" << QStringList{"33:y:20:00:13:00"} << "33.0000"
                                            << "y"
                                            << "n"
                                            << "1.0000";
    }
    void boundLinePrice()
    {
        QFETCH(QString, isAgio);
        QFETCH(QStringList, specials);
        QFETCH(QString, price);
        QFETCH(QString, tePrice);
        QFETCH(QString, agio);
        QFETCH(QString, rate);
        test::ItemSpec item;
        item.sn = "MP1";
        item.isAgio = isAgio;
        item.agioRate = "0.9";
        test::addItem(db(), item);
        int n = 0;
        for (const QString& s : specials) {
            // Splitting on the colon also cuts the times, which are joined again below.
            // "50:y:11:00:13:00" gives price 50, flag y, then 11 and 00 for the start and 13 and
            // 00 for the end.
            const QStringList f = s.split(':');
            db().exec(
                QStringLiteral(
                    "INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemTypeFlg, UnitID, MokuanID,"
                    " Price, StartTime, EndTime, Xq1, isUse) VALUES (:k, 'MP1', 'NOR', '张', 'SN',"
                    " :p, :s, :e, :x, 'y')"),
                {{"k", QString::number(++n)},
                 {"p", f[0]},
                 {"x", f[1]},
                 {"s", f[2] + ':' + f[3]},
                 {"e", f[4] + ':' + f[5]}});
        }
        // Only tag 12 is bound, and the party consists of tag 12 alone, so exactly one line is
        // expected; the last check of this test makes sure that no second one follows.
        db().exec("UPDATE SN_handBrand SET isBindItem = 'y', BindItemID = 'MP1' WHERE handBrandSN "
                  "= '12'");
        const QString ktsn = openParty({"12"});
        const QString yksn = one("SELECT YKSN FROM CY_OpenDisk WHERE KTSN = :k", {{"k", ktsn}});
        QSqlQuery q = db().query("SELECT * FROM CY_BuyDish WHERE KTSN = :k", {{"k", ktsn}});
        QVERIFY(q.next());
        // Prices and rates are compared through Money with four decimals, so the result does not
        // depend on how the database formats the number.
        QCOMPARE(Money::fromVariant(q.value("Price")).toString(4), price);
        QCOMPARE(q.value("isTePrice").toString(), tePrice);
        QCOMPARE(q.value("IsAgio").toString(), agio);
        QCOMPARE(Money::fromVariant(q.value("AgioRate")).toString(4), rate);
        QCOMPARE(q.value("DishTypeFlag").toString(), QString("NOR"));
        QCOMPARE(q.value("RoomDetailSN").toString(), QString("12"));
        QCOMPARE(q.value("BusinessDate").toString(), QString("2024-03-10"));
        QCOMPARE(q.value("Operator").toString(), QString("王前台"));
        QCOMPARE(q.value("YKSN").toString(), yksn);
        QVERIFY(!q.next());
    }

    void boundLineTimes_data()
    {
        QTest::addColumn<QString>("typeSn");
        QTest::addColumn<QString>("isTime");
        QTest::addColumn<QString>("needWaiter");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // An item of kind TIM gets its start from the clock but no end, although the item has a
        // length of 90 minutes.
        QTest::newRow("timed item kind") << "TIM"
                                         << "y"
                                         << "n"
                                         << "23:00"
                                         << "";
        // Without the timed flag both times stay empty, and the length is ignored.
        QTest::newRow("not timed") << "MP"
                                   << "n"
                                   << "n"
                                   << ""
                                   << "";
        // When the item needs a technician, the line is stored with 00:00 for both times instead
        // of the clock's 23:00.
        QTest::newRow("technician sets it") << "MP"
                                            << "y"
                                            << "y"
                                            << "00:00"
                                            << "00:00";
        // 23:00 plus 90 minutes is 00:30. Only the time of day is kept, so the end may be smaller
        // than the start.
        QTest::newRow("90 minutes over midnight") << "MP"
                                                  << "y"
                                                  << "n"
                                                  << "23:00"
                                                  << "00:30";
    }
    void boundLineTimes()
    {
        QFETCH(QString, typeSn);
        QFETCH(QString, isTime);
        QFETCH(QString, needWaiter);
        QFETCH(QString, start);
        QFETCH(QString, end);
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(23, 0)));
        test::ItemSpec item;
        item.sn = "SV1";
        item.typeSn = typeSn;
        item.isTime = isTime;
        // The length is the same in all four cases, so the differences come from the item's kind,
        // the timed flag and the technician flag.
        item.timeMuch = 90;
        item.needWaiter = needWaiter;
        test::addItem(db(), item);
        db().exec("UPDATE SN_handBrand SET isBindItem = 'y', BindItemID = 'SV1' WHERE handBrandSN "
                  "= '12'");
        const QString ktsn = openParty({"12"});
        QSqlQuery q = db().query("SELECT SvrStartTime, SvrEndTime FROM CY_BuyDish WHERE KTSN = :k",
                                 {{"k", ktsn}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), start);
        QCOMPARE(q.value(1).toString(), end);
    }

    // No bound item, or one not enabled for SN: no line and no message.
    void boundLineMissing()
    {
        test::ItemSpec off;
        off.sn = "OFF";
        off.inSn = "n";
        test::addItem(db(), off);
        db().exec("UPDATE SN_handBrand SET isBindItem = 'y', BindItemID = 'OFF' WHERE handBrandSN "
                  "= '12'");
        // The party covers both cases at once: tag 12 is bound to an item that is not enabled, and
        // tag 13 has no bound item. The check-in itself must still succeed.
        const QString ktsn = openParty({"12", "13"});
        QVERIFY(!ktsn.isEmpty());
        QCOMPARE(count("SELECT COUNT(*) FROM CY_BuyDish"), 0);
        QCOMPARE(app->prompt.texts(), QStringList());
    }

    // An item that needs a room asks the chooser; giving it up still stores the line.
    void boundLineRoom()
    {
        // Both tags are bound to an item that needs a room, so one press asks the chooser once for
        // each of them.
        test::ItemSpec item;
        item.sn = "RM1";
        item.needRoom = "y";
        test::addItem(db(), item);
        test::addRoom(db(), "R01", 2, 0);
        db().exec("UPDATE SN_handBrand SET isBindItem = 'y', BindItemID = 'RM1' WHERE handBrandSN "
                  "IN ('12', '13')");
        Dataset list;
        CheckInLogic logic(app->ctx(), list);
        logic.LoadPendingHands();
        logic.AddPendingHand("12", {});
        logic.AddPendingHand("13", {});
        BoundAdmission bound(app->ctx());
        test::RecordingRotation rotation;
        int asked = 0;
        const CheckInResult r =
            logic.Confirm({}, "2024-03-10", {}, &bound, [&](Dataset& line) -> QString {
                // The second question is answered with n, as when the cashier closes the chooser.
                // That must not undo the confirmation: tag 13 keeps its line with an empty room.
                if (++asked == 2)
                    return "n";
                Dataset rooms;
                RoomChoiceLogic choice(app->ctx(), rooms);
                // With this set, the chooser writes the room to the stored line itself, which is
                // why the room can be read back by SQL afterwards. takeRoom returns an empty
                // string on success and the message to show on a refusal.
                choice.setSavesLine(true);
                return choice.takeRoom(line, "R01", &rotation).isEmpty() ? "y" : "n";
            });
        QCOMPARE(asked, 2);
        QCOMPARE(one("SELECT RoomID FROM CY_BuyDish WHERE KTSN = :k AND RoomDetailSN = '12'",
                     {{"k", r.ktsn}}),
                 QString("R01"));
        QCOMPARE(one("SELECT RoomID FROM CY_BuyDish WHERE KTSN = :k AND RoomDetailSN = '13'",
                     {{"k", r.ktsn}}),
                 QString());
        // Two tags were asked about but only one took a room, so one of R01's two beds is in use.
        QCOMPARE(count("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R01'"), 1);
        QCOMPARE(rotation.starts, QStringList()); // no technician on the line
    }

    // The room chooser is open on the bound line of tag 12 when another desk settles the
    // bill, cancels the line or gives it a room of its own; the room then chosen here is
    // refused in the desk's words: no bed taken, the line as the other desk left it, the
    // room's bound item not put on it, the technician not moved.
    void roomChosenAfterLineMovedOn_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("roomLeft");
        QTest::addColumn<int>("bedsOfR02");
        // roomLeft and bedsOfR02 describe what the other desk leaves behind. Only the third case
        // changes the room, and it takes one bed in R02.
        QTest::newRow("bill settled at another desk") << "settle" << "" << 0;
        QTest::newRow("line cancelled at another desk") << "cancel" << "" << 0;
        QTest::newRow("room given at another desk") << "room" << "R02" << 1;
    }
    void roomChosenAfterLineMovedOn()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, roomLeft);
        QFETCH(int, bedsOfR02);
        boundRoomVenue();
        Dataset list;
        CheckInLogic logic(app->ctx(), list);
        logic.LoadPendingHands();
        QCOMPARE(logic.AddPendingHand("12", {}), QString());
        BoundAdmission bound(app->ctx());
        test::RecordingRotation rotation;
        const auto desk = otherDesk();
        QString said, other;
        const CheckInResult r =
            logic.Confirm({}, "2024-03-10", {}, &bound, [&](Dataset& line) -> QString {
                // The callback runs after the check-in is committed, so the other desk can already
                // find the line by this key and act on it before this desk chooses.
                const QString key = line.text("BuyItemLsh");
                if (meanwhile == u"settle") {
                    other = test::deskTakesOver(desk->ctx(), "12", true);
                } else if (meanwhile == u"cancel") {
                    other = cancelAt(desk->ctx(), key);
                } else {
                    // The other desk reads the same line over its own connection. The update
                    // target names table and key, so that its choice can be saved to that row.
                    Dataset theirs(&desk->ctx().branch());
                    theirs.setUpdateTarget("CY_BuyDish", {"BuyItemLsh"});
                    theirs.open("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k", {{"k", key}});
                    Dataset rooms;
                    RoomChoiceLogic choice(desk->ctx(), rooms);
                    choice.setSavesLine(true);
                    other = choice.takeRoom(theirs, "R02", nullptr);
                }
                // The line passed in was read before the other desk acted, so the choice here
                // starts from outdated values and must be refused from what is stored now.
                Dataset rooms;
                RoomChoiceLogic choice(app->ctx(), rooms);
                choice.setSavesLine(true);
                said = choice.takeRoom(line, "R01", &rotation);
                return said.isEmpty() ? "y" : "n";
            });
        QCOMPARE(r.confirmed, 1);
        // Makes sure the other desk really got through. An empty text is the success value of
        // takeRoom in the room case.
        QCOMPARE(other, meanwhile == u"settle"   ? QString("settled")
                        : meanwhile == u"cancel" ? QString("cancelled")
                                                 : QString());
        QCOMPARE(said, RoomChoiceLogic::lineMovedOnMessage());
        QCOMPARE(count("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R01'"), 0);
        QCOMPARE(count("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R02'"),
                 bedsOfR02);
        // Joins room and item: "/RM1" when no room was given, "R02/RM1" when the other desk gave
        // one. R02 has no bound item, so RM1 stays in all cases; RB here would mean that the
        // refused choice had still changed the item.
        QCOMPARE(one("SELECT COALESCE(RoomID, '') || '/' || DishSN FROM CY_BuyDish"
                     " WHERE KTSN = :k",
                     {{"k", r.ktsn}}),
                 roomLeft + "/RM1");
        QCOMPARE(rotation.starts, QStringList());
    }

    // The room chooser of one desk against the settlement of the same bill at another, met
    // at once, once the other desk holds the bill, or once it has settled it: a bed is in
    // use exactly when the line holds the room, and a settled bill was paid what its line
    // is priced at (the room's bound item, 120, or the admission, 68).
    void roomChoiceRacesSettlement()
    {
        // This binds only the tags that already exist. The tags T0 to T23 are added afterwards and
        // get RM1 through their own argument.
        boundRoomVenue();
        const int rounds = 24;
        QStringList keys;
        for (int i = 0; i < rounds; ++i)
            test::addHandTag(db(), QStringLiteral("T%1").arg(i), {}, "RM1");
        // Sized in advance, so each round writes its answer to its own place. An empty answer
        // stands for a room that was taken, as with takeRoom.
        QList<QString> chooserSaid(rounds);
        test::Race race(app->databases().branch());
        race.run(
            rounds,
            [&](Db& db, int station, int round) -> QString {
                const QString tag = QStringLiteral("T%1").arg(round);
                const auto desk = otherDesk();
                // Station 1 settles the bill and returns; the code below is run by the other
                // station, which chooses the room.
                if (station == 1)
                    return test::deskTakesOver(desk->ctx(), tag, true);
                // The round number modulo 3 picks the moment: 0 goes at once, 1 waits until the
                // bill is locked, 2 until it is checked out. With 24 rounds, each timing is met
                // eight times.
                const char* waitFor[] = {nullptr, "isLock = 'y'", "isCheckout = 'y'"};
                BoundAdmission bound(desk->ctx());
                bound.ChooseRoom(keys.at(round), [&](Dataset& line) -> QString {
                    if (const char* state = waitFor[round % 3]) {
                        // The wait polls once a millisecond and gives up after 30 seconds, so a
                        // settlement that never reaches the state leads to a failed check rather
                        // than a hanging run.
                        const auto until =
                            std::chrono::steady_clock::now() + std::chrono::seconds(30);
                        while (db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk"
                                                        " WHERE RoomDetailSN = :t AND %1")
                                             .arg(QLatin1String(state)),
                                         {{QStringLiteral("t"), tag}})
                                       .toInt() == 0 &&
                               std::chrono::steady_clock::now() < until)
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    Dataset rooms;
                    RoomChoiceLogic choice(desk->ctx(), rooms);
                    choice.setSavesLine(true);
                    chooserSaid[round] = choice.takeRoom(line, "R01", nullptr);
                    return chooserSaid[round].isEmpty() ? QStringLiteral("y") : QStringLiteral("n");
                });
                return chooserSaid[round];
            },
            [&](int round) {
                // Prepares a round and has to run before its stations, which read keys at the
                // round's index. Beds are set back to zero first; otherwise the counts of earlier
                // rounds would add up, and R01 with its two beds would be full after two
                // successful choices.
                db().exec("UPDATE SN_RoomDetail SET UseBedNumber = 0");
                Dataset list;
                CheckInLogic logic(app->ctx(), list);
                logic.LoadPendingHands();
                QCOMPARE(logic.AddPendingHand(QStringLiteral("T%1").arg(round), {}), QString());
                BoundAdmission bound(app->ctx());
                const QString ktsn = logic.Confirm({}, "2024-03-10", {}, &bound).ktsn;
                // The key is appended, so its position equals the round number only as long as
                // rounds are prepared in order and each adds exactly one key.
                keys << one("SELECT BuyItemLsh FROM CY_BuyDish WHERE KTSN = :k", {{"k", ktsn}});
            },
            [&](int round) {
                const Params k{{"k", keys.at(round)}};
                // Reads room, settled flag and item as one text, for example "R01/y/RB" for a room
                // taken before the bill was settled, or "/y/RM1" for a choice that came too late.
                // The sections are checked one by one below.
                const QString line =
                    one("SELECT COALESCE(RoomID, '') || '/' || isCheckOut || '/' || DishSN"
                        " FROM CY_BuyDish WHERE BuyItemLsh = :k",
                        k);
                const bool took = chooserSaid[round].isEmpty();
                // Losing the race is allowed, but only with this message; another refusal, such as
                // a full room, would point to a wrong bed count.
                if (!took)
                    QCOMPARE(chooserSaid[round], RoomChoiceLogic::lineMovedOnMessage());
                // Room, item and bed must agree with the answer the chooser gave: all three
                // changed after a success, none after a refusal.
                QCOMPARE(line.section(u'/', 0, 0), took ? QString("R01") : QString());
                QCOMPARE(line.section(u'/', 2, 2), took ? QString("RB") : QString("RM1"));
                QCOMPARE(count("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R01'"),
                         took ? 1 : 0);
                // A bill that is not settled has no payment to compare, so the round ends here.
                if (line.section(u'/', 1, 1) != u"y")
                    return;
                // The join goes from the line to its bill and adds up the payments. The bill has a
                // single line, so no payment is counted twice.
                const Money paid = Money::fromVariant(db().scalar(
                    "SELECT SUM(D.RealMoney) FROM CY_CheckOutDetail D JOIN CY_BuyDish L"
                    " ON L.KTSN = D.KTSN WHERE L.BuyItemLsh = :k",
                    k));
                // A taken room puts RB on the line, so the bill must have been paid at 120;
                // without the room it is the admission at 68. Any other sum would mean that the
                // settlement priced a line that changed afterwards.
                QCOMPARE(paid, Money::fromInt(took ? 120 : 68));
            });
    }

    // A desk killed while it confirms a tag with a bound admission line leaves both the open
    // tag and its line, or neither: killed before the commit, nothing is open; killed in the
    // room chooser, which runs after the commit, the line is already stored.
    void killedDuringConfirmation_data()
    {
        QTest::addColumn<bool>("atCommit");
        // The number of open tags expected after the kill. The same number is expected for
        // admission lines, and one minus it for pending rows.
        QTest::addColumn<int>("open");
        QTest::newRow("before the commit") << true << 0;
        QTest::newRow("in the room chooser") << false << 1;
    }
    void killedDuringConfirmation()
    {
        QFETCH(bool, atCommit);
        QFETCH(int, open);
        test::ItemSpec item;
        item.sn = "RM1";
        item.needRoom = "y";
        test::addItem(db(), item);
        db().exec("UPDATE SN_handBrand SET isBindItem = 'y', BindItemID = 'RM1'"
                  " WHERE handBrandSN = '12'");
        {
            // The pending row is stored by the parent. The block ends the parent's list and logic
            // before the child process is started.
            Dataset list;
            CheckInLogic logic(app->ctx(), list);
            logic.LoadPendingHands();
            QCOMPARE(logic.AddPendingHand("12", {}), QString());
        }
        test::TestApp& a = *app;
        const int status = test::inChildProcess([&] {
            // The child builds its own context and connection, because a database connection
            // cannot be used by two processes after a fork.
            AppContext desk(a.programDir(), a.prompt, a.dialogs, a.clock);
            desk.branch().open(a.databases().branch());
            desk.createDataModules();
            Dataset list;
            CheckInLogic logic(desk, list);
            logic.LoadPendingHands();
            // The hook raises the signal just before the commit, while the transaction is still
            // open, so the server has to roll it back. Without the hook the child goes on to the
            // room callback and is killed there.
            if (atCommit)
                logic.setBeforeCommitHook([] { ::raise(SIGKILL); });
            BoundAdmission bound(desk);
            logic.Confirm({}, "2024-03-10", {}, &bound, [](Dataset&) -> QString {
                ::raise(SIGKILL);
                return {};
            });
        });
        // Shows that the child really died at the chosen point. A child that ended normally would
        // mean that neither the hook nor the callback was reached.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN = '12'"
                       " AND Status = '3'"),
                 open);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_BuyDish WHERE RoomDetailSN = '12'"
                       " AND DishSN = 'RM1'"),
                 open);
        // The pending row and the open row exclude each other: a rolled back confirmation leaves
        // tag 12 pending, so the cashier can confirm it again, and a committed one leaves no
        // pending row.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN = '12'"
                       " AND Status = '10'"),
                 1 - open);
    }

    // The server goes away while the cashier chooses the first tag's room, after the commit:
    // the press still hands back the bill it opened (the room choices and the list's reload
    // fail), so the desk goes on with it rather than opening the guests again.
    void serverGoneAfterTheCommit()
    {
        test::ItemSpec item;
        item.sn = "RM1";
        item.needRoom = "y";
        test::addItem(db(), item);
        db().exec("UPDATE SN_handBrand SET isBindItem = 'y', BindItemID = 'RM1'");
        // The connection to be broken belongs to a second desk, so db() keeps working and can read
        // the result afterwards.
        std::unique_ptr<AppContext> desk = secondDesk();
        Dataset list;
        CheckInLogic logic(*desk, list);
        logic.LoadPendingHands();
        QCOMPARE(logic.AddPendingHand("12", {}), QString());
        QCOMPARE(logic.AddPendingHand("13", {}), QString());
        BoundAdmission bound(*desk);
        int asked = 0;
        CheckInResult r;
        try {
            r = logic.Confirm({}, "2024-03-10", {}, &bound, [&](Dataset&) -> QString {
                ++asked;
                // Points the desk at a database name that does not exist. createIfMissing is off
                // so that using the connection fails instead of creating an empty database.
                ConnectionSettings gone = desk->branch().settings();
                gone.database += QStringLiteral("_gone");
                gone.createIfMissing = false;
                desk->branch().configure(gone);
                return {};
            });
        } catch (const DbError& e) {
            QFAIL(qPrintable(QStringLiteral("the committed check-in was reported as failed: ") +
                             e.message()));
        }
        // Both tags have a bound item that needs a room, but with the server gone after the first
        // question the second is not asked.
        QCOMPARE(asked, 1);
        QVERIFY(!r.ktsn.isEmpty());
        QCOMPARE(r.confirmed, 2);
        // The result must still name both tags, in the order they were added, since the desk can
        // no longer read them from its list.
        QCOMPARE(r.openedTags, QStringList({"12", "13"}));
        QCOMPARE(count("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND Status = '3'",
                       {{"k", r.ktsn}}),
                 2);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND DishSN = 'RM1'",
                       {{"k", r.ktsn}}),
                 2);
    }

    void roomRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("needWaiter");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such room") << "R99"
                                      << "n"
                                      << "此房间不存在!";
        QTest::newRow("stopped") << "STOP"
                                 << "n"
                                 << "此房间已经停用!";
        QTest::newRow("full") << "FULL"
                              << "n"
                              << "此房间没有空闲床位!";
        QTest::newRow("dirty for service") << "DIRTY"
                                           << "y"
                                           << "此房床是脏房!";
        QTest::newRow("overnight for service") << "NIGHT"
                                               << "y"
                                               << "此房床是过夜房!";
        QTest::newRow("not a massage room") << "TEA"
                                            << "y"
                                            << "此房床不是桑拿按摩房!";
        // The same dirty room that is refused for a technician's line is accepted for one without;
        // the empty message stands for success.
        QTest::newRow("dirty without technician") << "DIRTY"
                                                  << "n"
                                                  << "";
        // No list is loaded in this test, so with an empty code there is no current room to fall
        // back on.
        QTest::newRow("nothing chosen in an empty list") << ""
                                                         << "n"
                                                         << "请先选择房床!";
    }
    void roomRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, needWaiter);
        QFETCH(QString, message);
        test::addRoom(db(), "STOP", 2, 0, "0", "y", "y");
        // FULL has one bed and that bed is in use. It is the only bed in use before the choice,
        // which the check after a refusal relies on.
        test::addRoom(db(), "FULL", 1, 1);
        test::addRoom(db(), "DIRTY", 2, 0, "88");
        test::addRoom(db(), "NIGHT", 2, 0, "99");
        test::addRoom(db(), "TEA", 2, 0, "0", "n");
        Dataset line(&db());
        // The line is a row of constants and belongs to no table. setSavesLine is not called, so
        // the room is written to the dataset in memory, while the bed and the room's status change
        // in the database.
        line.open("SELECT 'n' AS isNeedWaiter, '' AS RoomID, '' AS NowShift, 'n' AS isTime");
        line.edit();
        line.setValue("isNeedWaiter", needWaiter);
        Dataset rooms;
        RoomChoiceLogic choice(app->ctx(), rooms);
        QCOMPARE(choice.takeRoom(line, code, nullptr), message);
        if (message.isEmpty()) {
            QCOMPARE(line.text("RoomID"), code);
            // Taking a room sets its status to 0: DIRTY starts at 88 and is no longer dirty once a
            // line has moved in.
            QCOMPARE(one("SELECT Status FROM SN_RoomDetail WHERE RoomDetailSN = :r", {{"r", code}}),
                     QString("0"));
            QCOMPARE(count("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = :r",
                           {{"r", code}}),
                     1);
        } else {
            // A refusal must not take a bed, in the refused room or in any other.
            QCOMPARE(count("SELECT SUM(UseBedNumber) FROM SN_RoomDetail"), 1); // only FULL's bed
        }
    }

    // The same room again takes a bed and frees one; an add-clock line keeps its item in a
    // room with a bound item and reaches the rotation as "加钟"; the list offers only free
    // massage rooms to a service line.
    void roomChoiceMoves()
    {
        test::ItemSpec bound;
        bound.sn = "RB";
        bound.price = "120";
        test::addItem(db(), bound);
        // R01 begins with one of two beds in use, which is the bed of the line below, and with
        // status 88, so it is dirty as well.
        test::addRoom(db(), "R01", 2, 1, "88", "y", "n", "RB");
        test::addRoom(db(), "R02", 1, 0);
        test::addRoom(db(), "R03", 1, 1);
        Dataset line(&db());
        // The line already sits in R01, has technician W7 and carries an add-clock kind in
        // NowShift. These three facts decide the bed count, the call to the rotation and whether
        // the item is kept.
        line.open(
            "SELECT 'y' AS isNeedWaiter, 'R01' AS RoomID, '跳牌加钟' AS NowShift, '轮钟' AS "
            "OldShift,"
            " 'y' AS isTime, 'W7' AS WaiterCode, 'G1' AS WaiterGroupID, '10:00' AS SvrStartTime,"
            " '11:00' AS SvrEndTime, '12' AS RoomDetailSN, '足疗' AS DishName, 'SV' AS DishSN");
        Dataset rooms;
        RoomChoiceLogic choice(app->ctx(), rooms);
        QCOMPARE(choice.areas().size(), 1);
        // With true, the list is limited to rooms a service line can use; with false, dirty and
        // full rooms are listed too, which gives all three.
        choice.loadRooms("A1", true);
        QCOMPARE(rooms.rowCount(), 1); // R01 is dirty, R03 full
        QCOMPARE(rooms.text("RoomDetailSN"), QString("R02"));
        choice.loadRooms("A1", false);
        QCOMPARE(rooms.rowCount(), 3);
        // Typed with a technician a dirty room is refused; set it clean and choose it again.
        db().exec("UPDATE SN_RoomDetail SET Status = '0' WHERE RoomDetailSN = 'R01'");
        test::RecordingRotation rotation;
        QCOMPARE(choice.takeRoom(line, "R01", &rotation), QString());
        // One bed taken and one freed: 1 + 1 - 1 leaves 1. Counting only the new bed would give 2.
        QCOMPARE(count("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R01'"), 1);
        QCOMPARE(line.text("DishSN"), QString("SV"));
        // The recorded text holds the old kind 轮钟 and then the new one. The line's 跳牌加钟 is passed
        // on as 加钟, followed by technician, group, times, room, tag and item.
        QCOMPARE(rotation.starts, QStringList({"n|轮钟|加钟|W7|G1|10:00-11:00|R01|12|足疗"}));
        // Without an add-clock kind the room's bound item replaces the line's item.
        line.setValue("NowShift", "轮钟");
        // No rotation is passed this time, so only the change of item is tested. The price goes
        // along with it: RB costs 120, and the line must not keep the price of SV.
        QCOMPARE(choice.takeRoom(line, "R01", nullptr), QString());
        QCOMPARE(line.text("DishSN"), QString("RB"));
        QCOMPARE(Money::fromVariant(line.value("Price")).toString(0), QString("120"));
    }

    // Tag 12 of a party of three moves to tag 40 with its lines only, in one transaction
    // with its log row.
    void changeTagMovesLines()
    {
        test::ItemSpec item;
        item.sn = "MP1";
        test::addItem(db(), item);
        // All tags existing now are bound, so each of the three guests gets a line, and the test
        // can tell the moved line from the two that must stay.
        db().exec("UPDATE SN_handBrand SET isBindItem = 'y', BindItemID = 'MP1'");
        const QString ktsn = openParty({"12", "13", "14"});
        // Tag 41 is added after the UPDATE above, so it has no bound item. Its type T2 is what the
        // check on DiningRoomSN looks for after the move.
        db().exec(
            "INSERT INTO SN_handBrand (handBrandSN, handBrandName, HandTypeID, HandCardCode) VALUES"
            " ('41', '41号', 'T2', 'C41')");
        Dataset pending;
        CheckInLogic desk(app->ctx(), pending);
        desk.LoadPendingHands();
        QCOMPARE(desk.AddPendingHand("41", {}), QString()); // pending, not open: may be taken
        ChangeHandLogic logic(app->ctx());
        const ChangeHandLogic::Check c = logic.changeTag("12", "41");
        QCOMPARE(c.message, QString());
        // Filtered by the bill number, because the pending row of tag 41 has a temporary number of
        // its own and must not be counted.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND RoomDetailSN = '41'",
                       {{"k", ktsn}}),
                 1);
        QCOMPARE(one("SELECT DiningRoomSN FROM CY_OpenDisk WHERE KTSN = :k AND RoomDetailSN = '41'",
                     {{"k", ktsn}}),
                 QString("T2"));
        // The memo keeps the former tag and the operator who made the change, so the move can be
        // traced from the open row itself.
        QCOMPARE(one("SELECT KeyAuditMemo FROM CY_OpenDisk WHERE KTSN = :k AND RoomDetailSN = '41'",
                     {{"k", ktsn}}),
                 QString("原锁牌:12 王前台"));
        QCOMPARE(count("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND RoomDetailSN = '41'",
                       {{"k", ktsn}}),
                 1);
        // The lines of the other two guests are on the same bill, so a move that selected by bill
        // number alone would take them along.
        QCOMPARE(
            count(
                "SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND RoomDetailSN IN ('13', '14')",
                {{"k", ktsn}}),
            2);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_BuyDish WHERE RoomDetailSN = '12'"), 0);
        QCOMPARE(one("SELECT OpMemo FROM Sys_OperateLog WHERE OpTypeID = 'HP'"),
                 QString("锁牌:12 单号:%1 被换锁牌 12->41").arg(ktsn));
    }

    void changeTagRefusals_data()
    {
        QTest::addColumn<QString>("oldTag");
        QTest::addColumn<QString>("newTag");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("message");
        // Both tags are of the same party here; the new tag is refused because it is open,
        // whichever bill it belongs to.
        QTest::newRow("new tag open") << "12"
                                      << "13" << false << "现锁牌处于开牌状态!";
        // A stopped tag and an unknown one give the same message, unlike at check-in, where a
        // stopped tag is accepted.
        QTest::newRow("new tag stopped") << "12"
                                         << "99" << false << "现锁牌不存在或被停用!";
        QTest::newRow("new tag unknown") << "12"
                                         << "77" << false << "现锁牌不存在或被停用!";
        QTest::newRow("old tag not open") << "15"
                                          << "40" << false << "原锁牌未处于开牌状态!";
        QTest::newRow("bill locked") << "12"
                                     << "40" << true << "原锁牌正在下单或结帐,请稍候!";
    }
    void changeTagRefusals()
    {
        QFETCH(QString, oldTag);
        QFETCH(QString, newTag);
        QFETCH(bool, lock);
        QFETCH(QString, message);
        const QString ktsn = openParty({"12", "13"});
        // The lock is set on tag 12's row by SQL, standing for another desk that is ordering or
        // settling at this moment.
        if (lock)
            db().exec("UPDATE CY_OpenDisk SET isLock = 'y' WHERE RoomDetailSN = '12'");
        ChangeHandLogic logic(app->ctx());
        const ChangeHandLogic::Check c = logic.changeTag(oldTag, newTag);
        QCOMPARE(c.message, message);
        // Only the locked bill is reported as a warning, as it may be free again shortly; the
        // other refusals carry no warning.
        QCOMPARE(c.warning, lock);
        QCOMPARE(count("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'HP'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN = '12' AND KTSN = :k",
                       {{"k", ktsn}}),
                 1);
    }

    // A lock set between the check and the change refuses the change and writes nothing.
    void changeTagLockedMeanwhile()
    {
        openParty({"12"});
        ChangeHandLogic logic(app->ctx());
        // A successful check reserves nothing. The lock comes after it, so changeTag has to look
        // at the stored state again instead of relying on the earlier answer.
        QCOMPARE(logic.checkChange("12", "40").message, QString());
        db().exec("UPDATE CY_OpenDisk SET isLock = 'y' WHERE RoomDetailSN = '12'");
        QCOMPARE(logic.changeTag("12", "40").message, QString("原锁牌正在下单或结帐,请稍候!"));
        QCOMPARE(count("SELECT COUNT(*) FROM Sys_OperateLog"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN = '40'"), 0);
    }

    // The modify dialog lists the whole party from any of its tags; a pending tag is not open.
    void modifyParty()
    {
        const QString ktsn = openParty({"12", "13", "14"});
        Dataset pending;
        CheckInLogic desk(app->ctx(), pending);
        desk.LoadPendingHands();
        desk.AddPendingHand("15", {});
        Dataset list;
        ModOpenHandLogic logic(app->ctx(), list);
        // Returns false for tag 15, which is stored but only pending, so the dialog has no party
        // to show.
        QVERIFY(!logic.loadParty("15"));
        QVERIFY(logic.loadParty("13"));
        QCOMPARE(list.rowCount(), 3);
        // The party is listed whole, but the current row is the tag that was asked for, and
        // setField and setGuest write to that row.
        QCOMPARE(list.text("RoomDetailSN"), QString("13"));
        logic.setField("Deliver", "小李");
        logic.setGuest("张先生", "M01", "NorClient");
        // Read by SQL with no separate post, so both setters must have stored their values at
        // once.
        QCOMPARE(one("SELECT Deliver || '/' || Linkman || '/' || CardGroupID FROM CY_OpenDisk "
                     "WHERE RoomDetailSN = '13'"
                     " AND KTSN = :k",
                     {{"k", ktsn}}),
                 QString("小李/张先生/NorClient"));
    }

    // The dialog lists the party as it was; a cashier settles it meanwhile: the settled
    // tag is not written, and the dialog says why.
    void modifySettledParty_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("field") << "field";
        QTest::newRow("guest") << "guest";
        QTest::newRow("typed then closed") << "typed";
    }
    void modifySettledParty()
    {
        QFETCH(QString, what);
        const QString ktsn = openParty({"12", "13"});
        QVERIFY(!ktsn.isEmpty());
        Dataset list;
        ModOpenHandLogic logic(app->ctx(), list);
        // The list is loaded before the settlement, so it still shows the party as open when the
        // edits below are made.
        QVERIFY(logic.loadParty("13"));

        // The settlement runs under the station name that holds the lock, DESK2, so the lock taken
        // here must succeed and env.station must match it.
        QCOMPARE(PartyLock(db(), app->clock, QStringLiteral("DESK2")).lock(ktsn), PartyLockResult::Locked);
        SettleEnv env;
        env.station = QStringLiteral("DESK2");
        env.operatorName = QStringLiteral("王收银");
        env.leaveHandBrand = QStringLiteral("n");
        env.now = [] { return QDateTime(QDate(2024, 3, 10), QTime(21, 5)); };
        SettleRequest rq;
        rq.ktsn = ktsn;
        rq.tag = QStringLiteral("12");
        rq.businessDate = QStringLiteral("2024-03-10");
        rq.shiftName = QStringLiteral("早班");
        rq.billingEndDate = QStringLiteral("2024-03-10");
        rq.billingEndTime = QStringLiteral("21:00");
        // The bill is captured after the lock was taken and before it is settled, so that the
        // request describes the bill as DESK2 saw it.
        rq.snapshot = SnapshotBill(db(), ktsn);
        SettleHooks hooks;
        // Answers the payment question at once, so the bill is settled without a dialog.
        hooks.takePayment = [](const PaymentAsk&) { return QStringLiteral("y"); };
        const SettleResult settled = Settlement(db(), env).SettleBill(rq, hooks);
        // If the settlement failed, the party would still be open and the edits below would
        // rightly be accepted, so success is checked first.
        QCOMPARE(settled.error, QString());
        QVERIFY(settled.settled());

        // Each column has its own COALESCE, since a single NULL would make the whole text NULL and
        // two different rows would compare as equal.
        const QString before = one("SELECT COALESCE(Deliver, '') || '/' || COALESCE(Linkman, '') || '/' || "
                                   "COALESCE(MemberCode, '') FROM CY_OpenDisk WHERE RoomDetailSN = '13' AND KTSN = :k",
                                   {{"k", ktsn}});
        QString refused;
        try {
            if (what == u"field") {
                logic.setField("Deliver", "小李");
            } else if (what == u"guest") {
                logic.setGuest("张先生", "M01", "NorClient");
            } else {
                // The name is only typed into the list; post stands for the closing of the dialog,
                // which saves what is still being edited.
                list.edit();
                list.setValue("Linkman", "张先生");
                logic.post();
            }
        } catch (const DbError& e) {
            refused = QString::fromUtf8(e.what());
        }
        QCOMPARE(refused, QString("该单据已被其他站点审核,请刷新!"));
        // As with the pending list, the refused change must be dropped, so the dialog can be
        // closed without trying to save it again.
        QVERIFY(!list.isEditing());
        QCOMPARE(one("SELECT COALESCE(Deliver, '') || '/' || COALESCE(Linkman, '') || '/' || "
                     "COALESCE(MemberCode, '') FROM CY_OpenDisk WHERE RoomDetailSN = '13' AND KTSN = :k",
                     {{"k", ktsn}}),
                 before);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included here, after the full
// class definition, or its meta-object code would be missing at link time.
KORVANE_TEST_CLASS(TstCheckIn)
#include "tst_checkin.moc"
