/*
 * Drives the card-money windows as a desk clerk would, with simulated swipes, typed amounts, save
 * keys and button clicks, then checks prompts, balances, ledger rows and printed vouchers. Qt runs
 * init() and cleanup() around each data row, so every row starts from a newly set up desk. Dialogs
 * are answered by handlers registered with the application's dialog runner, and a handler has to
 * be in place before the click or key that opens its dialog. Vouchers land in one shared recording
 * printer that usePrinter() empties and attaches, so job counts run from the latest usePrinter()
 * call. The last test swaps the fixture's data for the demo venue and saves pictures of the
 * windows.
 */
#include "MemberDeskFixture.h"
#include "backoffice/finance/AccountPosting.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "backoffice/members/QryInFrm.h"
#include "devices/Devices.h"
#include "devices/Fingerprint.h"
#include "devices/VisualCard.h"
#include "frontdesk/deskaudit/ChangeClassLogic.h"
#include "frontdesk/memberdesk/CardLogReportLogic.h"
#include "frontdesk/memberdesk/MemberDeskWindows.h"
#include "frontdesk/shell/DeskCommands.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "tools/korvane-db/VenueInit.h"
#include "services/CardPosting.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

using namespace korvane;

// The card-money windows driven by their keys and buttons, the hub's wiring, and their
// pictures over the demo venue.
class TstMemberDeskWindows : public QObject {
    Q_OBJECT
    test::MemberDeskFixture f;
    // Shared by all windows of a test and held by them as a plain pointer; as a member of the test
    // object it outlives the windows, which are locals of the test methods.
    RecordingTicketPrinter printer;

    // A template because it relies only on the window having the members Printer and printerName,
    // which lets one helper serve the hub and the separate top-up, count-card and transfer
    // windows.
    template <class W> void usePrinter(W& w)
    {
        // Clearing here means a later check of one job counts only what was printed since this
        // call, even when an earlier window in the same test has already printed.
        printer.jobs.clear();
        w.Printer = &printer;
        // A fixed printer name takes the place of any lookup on the machine, so the tests do not
        // depend on installed printers.
        w.printerName = [] { return QStringLiteral("POS58"); };
    }
    // A card reader types the number and Enter at once.
    static void swipe(QLineEdit* box, const QString& number)
    {
        // The key clicks go straight to the box, and no clock change happens between the digits
        // and Enter. handEntryNeedsApproval() moves the clock between the two to get the opposite
        // case.
        box->setFocus();
        QTest::keyClicks(box, number);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The hub's next stored-value top-up: 400 onto M002, saved by PgDn.
    void topUpM002WhenOpened()
    {
        // The handler runs in place of the dialog's own modal loop: it shows the window, works it
        // by keys and hands its result back to whoever opened it. The lambda captures nothing,
        // which works because swipe() is static. It attaches no recording printer, so this top-up
        // leaves printer.jobs alone.
        f.app->dialogs.on("TFrmHY_MemberAddMoney", [](QDialog& d) {
            auto& w = static_cast<TFrmHY_MemberAddMoney&>(d);
            w.show();
            swipe(w.EdtCardID, "M002");
            w.EdtAddMoney->setText("400");
            QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
            QTest::keyClick(&w, Qt::Key_PageDown);
            return w.result();
        });
    }

private Q_SLOTS:
    // Runs before every test function and again before every data row, so balances changed by one
    // row never reach the next.
    void init()
    {
        f.setUpDesk();
        // Voucher printing is on by default here; a row that needs it off, such as "no voucher",
        // overwrites the setting before it opens its window.
        f.setSystem("isPrintImg = 'y', HotelName = '云泉会所'");
    }
    // Also takes down the application that screenshots() puts in the fixture, since that test
    // stores it in the same place.
    void cleanup() { f.tearDown(); }

    // Checks both halves of the wiring: the registry must know the window class, and the index of
    // commands must offer it under right 802. Either half alone would leave the hub unreachable or
    // unguarded by the expected right.
    void hubIsTheMemberPageEntry()
    {
        DeskRegistry registry;
        registerMemberDeskWindows(registry);
        QVERIFY(registry.contains("TFrmHY_AddMoney"));
        bool listed = false;
        // Entries may have no window class, so the pointer is tested before it is wrapped for the
        // comparison.
        for (const DeskCommand& c : csIndexEntries())
            if (c.windowClass && QLatin1String(c.windowClass) == u"TFrmHY_AddMoney") {
                // The flag keeps the loop from passing without having checked anything: if no
                // entry names the hub, the QCOMPARE on the right never runs and only the check
                // after the loop fails.
                listed = true;
                QCOMPARE(c.right, 802);
            }
        QVERIFY(listed);
    }

    // Swipe, Enter in the amount, PgDn: booked, voucher printed, the window closed saved.
    void topUpByKeys()
    {
        TFrmHY_MemberAddMoney w(f.ctx());
        usePrinter(w);
        w.show();
        swipe(w.EdtCardID, "M001");
        QCOMPARE(w.EdtPersonName->text(), QString("林雅婷"));
        w.EdtAddMoney->setText("1200");
        QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
        // 1200 received credits 1360, a bonus of 160. Enter in the amount is what fills this box.
        QCOMPARE(w.EdtCardValue->text(), QString("1360.00"));
        QTest::keyClick(w.EdtCardValue, Qt::Key_Return);
        // Enter in the credited amount works the other way and fills in the money to receive. The
        // two directions are not inverses: 1200 gives 1360, but 1360 gives back 1192.
        QCOMPARE(w.EdtAddMoney->text(), QString("1192.00"));
        // The received amount is typed again because the step back has replaced it with 1192;
        // Enter then restores the credit of 1360 before the save.
        w.EdtAddMoney->setText("1200");
        QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(f.app->prompt.last(), QString("操作成功!"));
        QCOMPARE(w.Saved, QString("y"));
        // The opening balance of 500 plus the credited 1360 gives 1860: the card takes the bonus
        // too, while the voucher below shows the 1200 received.
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(1860));
        QCOMPARE(printer.jobs.size(), 1);
        QVERIFY(printer.jobs[0].texts().contains("收到金额:1200.00"));
        QVERIFY(printer.jobs[0].texts().contains("持卡姓名:林雅婷"));
    }

    // An input method's full-width digits are the amount they show, not their code points.
    void topUpTypedInFullWidth()
    {
        TFrmHY_MemberAddMoney w(f.ctx());
        usePrinter(w);
        w.show();
        swipe(w.EdtCardID, "M001");
        // The same amount as in topUpByKeys(), so the credit of 1360, the balance of 1860 and the
        // voucher's plain digits must come out the same.
        w.EdtAddMoney->setText("１２００");
        QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
        QCOMPARE(w.EdtCardValue->text(), QString("1360.00"));
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(f.app->prompt.last(), QString("操作成功!"));
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(1860));
        QCOMPARE(printer.jobs.size(), 1);
        QVERIFY(printer.jobs[0].texts().contains("收到金额:1200.00"));
    }

    SimulatedVisualCard* useVisualCard()
    {
        // The context's device set takes ownership of the simulator, and the raw pointer is kept
        // only to put cards on it and read what was printed. It must not be deleted or used after
        // another visual card has been set.
        auto sim = std::make_unique<SimulatedVisualCard>();
        SimulatedVisualCard* raw = sim.get();
        f.ctx().devices().setVisualCard(std::move(sim));
        f.setConfig("isVisualCard = 'y', CardFoot1 = '云泉会所'");
        return raw;
    }

    // The card is read from the rewritable-card device, and rewritten after the voucher;
    // without a voucher it keeps what it shows.
    void rewritableCard_data()
    {
        QTest::addColumn<QString>("printImg");
        // Tells whether the card's face must show the new balance afterwards; both rows still
        // expect the top-up itself to be saved.
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("voucher printed") << "y" << true;
        QTest::newRow("no voucher") << "n" << false;
    }
    void rewritableCard()
    {
        QFETCH(QString, printImg);
        QFETCH(bool, rewritten);
        f.setSystem("isPrintImg = '" + printImg + "'");
        // The device and its setting are in place before the window is constructed, and the card
        // already lies on the reader when the read button is clicked.
        SimulatedVisualCard* card = useVisualCard();
        card->putCard("M001");
        TFrmHY_MemberAddMoney w(f.ctx());
        usePrinter(w);
        w.show();
        QTest::mouseClick(w.findChild<QPushButton*>("btnReadVisual"), Qt::LeftButton);
        QCOMPARE(w.EdtPersonName->text(), QString("林雅婷"));
        w.EdtAddMoney->setText("400");
        QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.Saved, QString("y"));
        // 500 on the card plus 400, which earns no bonus, makes 900. The negative row matters as
        // much: with vouchers off the same text must be absent although the money was booked.
        QCOMPARE(card->printed().contains("充后金额:900\n\r"), rewritten);
        if (rewritten)
            QVERIFY(card->printed().startsWith("云泉会所\n\r\n\r客户姓名:林雅婷\n\r"));
    }

    // A withdrawal needs a supervisor; refused, nothing moves.
    void withdrawalNeedsApproval_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::newRow("refused") << false;
        QTest::newRow("approved") << true;
    }
    void withdrawalNeedsApproval()
    {
        QFETCH(bool, approve);
        // The fixture's answer to the supervisor question is set before the window can ask it.
        f.approve = approve;
        TFrmHY_MemberAddMoney w(f.ctx());
        w.show();
        swipe(w.EdtCardID, "M001");
        w.EdtAddMoney->setText("-200");
        QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
        // A negative amount gets no bonus tier in either direction: -200 received is -200
        // credited.
        QCOMPARE(w.EdtCardValue->text(), QString("-200.00"));
        QTest::keyClick(&w, Qt::Key_PageDown);
        // Expected in both rows: approval is asked for exactly once, and a refusal does not lead
        // to a second question.
        QCOMPARE(f.approvals, 1);
        QCOMPARE(f.app->prompt.last(), approve ? QString("操作成功!") : QString("充值卡退款未经审核,不能操作!"));
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(approve ? 300 : 500));
        // The account starts at zero, so an approved withdrawal leaves it at -200 while the card
        // goes from 500 to 300. Refused, both stay at 0 and 500.
        QCOMPARE(f.accountBalance("IdCard"), Money::fromInt(approve ? -200 : 0));
    }

    // A typed bill number another document's book line holds: refused with a message
    // before the card moves, nothing left for a later completion to take back; another
    // number then books once.
    void typedBillNumberInUse_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("an earlier top-up's number") << "top-up";
        QTest::newRow("a book line keyed by it") << "book line";
    }
    void typedBillNumberInUse()
    {
        QFETCH(QString, holder);
        QString number;
        // The number is taken in one of two ways: by a complete top-up on the other card, or by a
        // book line alone that no card movement belongs to. The second shows that the check must
        // look at the book and not only at top-ups.
        if (holder == u"top-up") {
            TFrmHY_MemberAddMoney first(f.ctx());
            usePrinter(first);
            first.show();
            swipe(first.EdtCardID, "M002");
            first.EdtAddMoney->setText("400");
            QTest::keyClick(first.EdtAddMoney, Qt::Key_Return);
            // Read while the window is still open for entry: the number stands in the box before
            // the save, and PgDn then books under it.
            number = first.dbcwBillID->text().trimmed();
            QTest::keyClick(&first, Qt::Key_PageDown);
            QCOMPARE(f.app->prompt.last(), QString("操作成功!"));
        } else {
            // The movement is posted inside a transaction, and the journal number it returns
            // becomes the number in use. Without the commit the posting would be rolled back and
            // the number would be free again.
            Db::Transaction tx(f.db());
            AccountMovement a;
            a.accountId = "IdCard";
            a.amount = Money::fromInt(50);
            a.journalCode = "RJZ";
            a.when = f.app->clock.now();
            number = PostSystemAccountMovement(f.db(), {"IdCard", "充值卡", "充值卡充值消费", "", "",
                                                        a.when.date()},
                                               a)
                         .journalId;
            tx.commit();
        }
        // Taken after the holder was booked, because that has already moved the account. The
        // checks below compare against these values instead of fixed sums.
        const Money card = f.cardBalance("M001"), account = f.accountBalance("IdCard");
        TFrmHY_MemberAddMoney w(f.ctx());
        usePrinter(w);
        w.show();
        swipe(w.EdtCardID, "M001");
        w.EdtAddMoney->setText("300");
        QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
        // Typed over the number the window had, after the amount has been worked out and just
        // before the save.
        w.dbcwBillID->setText(number);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(f.app->prompt.last(), QString("充值单号已被使用,请重新输入!"));
        QCOMPARE(w.Saved, QString("n"));
        // A refusal must leave no pending posting for this station. The next line also runs the
        // completion, which must find nothing to do; otherwise the refused 300 could reach the
        // card later.
        QCOMPARE(PendingCardPostings(f.db(), f.ctx().machineName()), 0);
        QCOMPARE(CompletePendingCardPostings(f.db(), f.ho(), f.ctx().machineName()), 0);
        QCOMPARE(f.cardBalance("M001"), card);
        QCOMPARE(f.accountBalance("IdCard"), account);

        // The same window goes on after the refusal with its card and amount kept; only the number
        // changes. The suffix makes a number that nothing has used yet.
        w.dbcwBillID->setText(number + "A");
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(f.app->prompt.last(), QString("操作成功!"));
        QCOMPARE(f.cardBalance("M001"), card + Money::fromInt(300));
        QCOMPARE(f.accountBalance("IdCard"), account + Money::fromInt(300));
        // An empty string means that the card and its account tell the same story after the
        // refusal and the second attempt together.
        QCOMPARE(f.disagreement("M001", "IdCard"), QString());
        QCOMPARE(PendingCardPostings(f.db(), f.ctx().machineName()), 0);
    }

    // Typed by hand: Enter after the swipe limit does nothing until a supervisor approves.
    void handEntryNeedsApproval()
    {
        TFrmHY_MemberAddMoney w(f.ctx());
        w.show();
        w.EdtCardID->setFocus();
        QTest::keyClicks(w.EdtCardID, "M001");
        // Two seconds pass on the test clock between the typed number and Enter, which is too slow
        // for a card reader. No real waiting is involved.
        f.app->clock.set(f.app->clock.now().addMSecs(2000));
        QTest::keyClick(w.EdtCardID, Qt::Key_Return);
        // Enter is ignored silently: no holder is shown and no prompt appears.
        QVERIFY(w.EdtPersonName->text().isEmpty());
        QVERIFY(f.app->prompt.entries.isEmpty());
        QTest::keyClick(&w, Qt::Key_PageDown);
        // PgDn gets no further than the missing amount, so the ignored Enter has not opened a way
        // to save either.
        QCOMPARE(f.app->prompt.last(), QString("请输入收到金额!"));
        f.approve = true;
        QTest::mouseClick(w.btnHandAudit, Qt::LeftButton);
        QCOMPARE(f.approvals, 1);
        // The number is still in the box, so after approval a plain Enter looks it up, with no
        // need to type it faster.
        QTest::keyClick(w.EdtCardID, Qt::Key_Return);
        QCOMPARE(w.EdtPersonName->text(), QString("林雅婷"));
    }

    void countTopUpByKeys()
    {
        TFrmHY_JiCiCardAddMoney w(f.ctx());
        usePrinter(w);
        w.show();
        swipe(w.EdtCardID, "C001");
        QCOMPARE(w.EdtOldCardValue->text(), QString("8"));
        w.EdtAddMoney->setText("100");
        QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
        // On a count card the money does not determine the number of visits, so Enter moves on to
        // the count box and the clerk types the count.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.EdtCardValue));
        w.EdtCardValue->setText("10");
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(f.app->prompt.last(), QString("操作成功!"));
        // 8 visits before plus the 10 typed make 18, read back from the card's detail row in the
        // head office database and not from the window.
        QCOMPARE(f.hoMoney("SELECT CanXfTimes FROM HY_JiCiCardDetail WHERE CardCode = 'C001'"), Money::fromInt(18));
        QCOMPARE(printer.jobs.size(), 1);
        QVERIFY(printer.jobs[0].texts().contains("充后次数:18"));
    }

    // The latest ledger row of a card, as the handover reads it.
    QString ledgerRow(const QString& card)
    {
        // Rows whose number begins with OPEN belong to the fixture's opening balances and are
        // skipped, so only a movement made by the test can be found. The highest CardOpLsh counts
        // as the latest.
        QSqlQuery q =
            f.ho().query("SELECT CheckoutDate, BanCiName, CheckTypeName, ToRmbRate, "
                         "CardValue - ZsCardValue FROM HY_CardValueOpLog WHERE CardCode = :c "
                         "AND CardOpLsh NOT LIKE 'OPEN%' ORDER BY CardOpLsh DESC LIMIT 1",
                         {{"c", card}});
        if (!q.next())
            return {};
        // Joined into one string so that a single comparison covers day, shift, kind, rate and
        // money without bonus, for example "2024-03-10/夜班/现金/1.0000/400.00". With no row the
        // result is empty and matches no expectation.
        return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           Money::fromVariant(q.value(3)).toString(4),
                           Money::fromVariant(q.value(4)).toString(2)}
            .join(u'/');
    }
    HandoverSheet handover(const QString& day, const QString& shift)
    {
        // Working datasets for the logic object; they have to exist before it and live until
        // build() has returned the finished sheet by value.
        Dataset pay, cards, credit, head, detail, vars;
        return ChangeClassLogic(f.ctx(), pay, cards, credit, head, detail, vars)
            .build({day, shift, {}});
    }
    // Swipe, the kind picked, the amount and Enter, PgDn.
    void topUpOf(TFrmHY_MemberAddMoney& w, const QString& card, const QString& kind,
                 const QString& received)
    {
        swipe(w.EdtCardID, card);
        // Looks the kind up by its code, not by the name on display. A failed QVERIFY2 leaves only
        // this helper, with the test already marked as failed, and the caller carries on to its
        // own checks.
        const int i = w.dbCheckoutType->findData(kind);
        QVERIFY2(i >= 0, qPrintable(kind));
        w.dbCheckoutType->setCurrentIndex(i);
        // The amount follows the kind, so that Enter works out the credit with the right rate: 100
        // in dollars at 7 reaches the tier of 500, 100 in cash does not.
        w.EdtAddMoney->setText(received);
        QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
        QTest::keyClick(&w, Qt::Key_PageDown);
    }

    // Money handed over in a kind: the row keeps the kind, its rate and the station's day
    // and shift; the bonus, the account and its book, the handover and the card log report
    // take the money in yuan, converted once; the voucher and its reprint show what the
    // guest handed over.
    void topUpInAKindBooksOnceInYuan_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("bonus"); // ZsCardValue; a count card's money as handed over
        QTest::addColumn<QString>("yuan");  // what came in, in yuan
        QTest::newRow("cash") << "M001"
                              << "XianJin"
                              << "现金"
                              << "1.0000"
                              << "0"
                              << "100";
        // 100 dollars are 700 yuan, the tier of 500 adds 50: 750 credited.
        QTest::newRow("dollars at 7") << "M001"
                                      << "MeiYuan"
                                      << "美元"
                                      << "7.0000"
                                      << "50"
                                      << "700";
        // 100 at 0.9125 is 91.25 yuan. A rate cut to two decimals would give 91.00, so this row
        // guards the precision of the stored rate and of the conversion.
        QTest::newRow("a rate of four decimals") << "M001"
                                                 << "GangBi"
                                                 << "港币"
                                                 << "0.9125"
                                                 << "0"
                                                 << "91.25";
        QTest::newRow("a kind without a rate") << "M001"
                                               << "NoRate"
                                               << "代金券"
                                               << "1.0000"
                                               << "0"
                                               << "100";
        QTest::newRow("count card in dollars") << "C001"
                                               << "MeiYuan"
                                               << "美元"
                                               << "7.0000"
                                               << "100"
                                               << "700";
    }
    void topUpInAKindBooksOnceInYuan()
    {
        QFETCH(QString, card);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(QString, bonus);
        QFETCH(QString, yuan);
        const bool count = card == "C001";
        const QString account = count ? "JiCiCard" : "IdCard";
        // This kind is added here for the row with four decimals; the other kinds in the table are
        // expected to exist in the fixture.
        f.db().exec(
            "INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ToRmbRate, IsSystem, isStop) "
            "VALUES ('GangBi', '港币', 0.9125, 'n', 'n')");
        // The shift name comes from the station's own settings file, and the ledger row and the
        // handover are later looked up by it.
        f.ctx().ini().writeString("Report", "BanCiName", "早班");
        // Puts the station on the server's time, so that both agree on the day the top-up belongs
        // to.
        f.app->clock.set(f.ho().serverNow());
        QString day;
        if (count) {
            TFrmHY_JiCiCardAddMoney w(f.ctx());
            usePrinter(w);
            w.show();
            swipe(w.EdtCardID, card);
            w.dbCheckoutType->setCurrentIndex(w.dbCheckoutType->findData(kind));
            w.EdtAddMoney->setText("100");
            QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
            w.EdtCardValue->setText("10");
            QTest::keyClick(&w, Qt::Key_PageDown);
            // Copied out because the window is destroyed at the end of this block, while the
            // ledger, handover and report checks below still need its business day.
            day = w.CurBusinessDate;
        } else {
            TFrmHY_MemberAddMoney w(f.ctx());
            usePrinter(w);
            w.show();
            topUpOf(w, card, kind, "100");
            day = w.CurBusinessDate;
        }
        QCOMPARE(f.app->prompt.last(), QString("操作成功!"));
        QSqlQuery q = f.ho().query("SELECT CheckoutDate, BanCiName, CheckTypeName, ToRmbRate, "
                                   "ZsCardValue, CardValue - ZsCardValue, FkHotelID FROM "
                                   "HY_CardValueOpLog WHERE CardCode = :c AND CardOpLsh NOT LIKE "
                                   "'OPEN%'",
                                   {{"c", card}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), day);
        QCOMPARE(q.value(1).toString(), QString("早班"));
        QCOMPARE(q.value(2).toString(), name);
        QCOMPARE(Money::fromVariant(q.value(3)).toString(4), rate);
        QCOMPARE(Money::fromVariant(q.value(4)), Money::fromString(bonus));
        // Left out for the count card: there ZsCardValue holds the money handed over, so the
        // difference of the two columns is not the money received.
        if (!count)
            QCOMPARE(Money::fromVariant(q.value(5)), Money::fromString(yuan));
        // Has to be read before the next call to next(), which moves the query off the row. That
        // call then proves there is exactly one new row, so nothing was booked twice.
        const QString issuer = q.value(6).toString();
        QVERIFY(!q.next());
        // The account balance and the sum of its book lines are checked separately; both must
        // equal the converted amount. For dollars that is 700, where 100 would mean no conversion
        // and 4900 a second one.
        QCOMPARE(f.accountBalance(account), Money::fromString(yuan));
        QCOMPARE(f.bookSum(account), Money::fromString(yuan));

        // Copied now because usePrinter() clears the jobs further down. value(0) yields an empty
        // job if nothing was printed, so the checks fail with a message instead of reading past
        // the end.
        const QStringList voucher = printer.jobs.value(0).texts();
        QVERIFY2(voucher.contains(count ? "收到金额:100" : "收到金额:100.00"), qPrintable(voucher.join('|')));
        if (!count)
            QVERIFY2(voucher.contains("优惠金额:" + Money::fromString(bonus).toString(2)),
                     qPrintable(voucher.join('|')));
        QVERIFY(voucher.contains("结算方式:" + name));

        const HandoverSheet sheet = handover(day, "早班");
        QCOMPARE(sheet.topUps.size(), 1);
        QCOMPARE(sheet.topUps[0].rmbMoney, Money::fromString(yuan));
        // The foot lists each kind in its own money, here always 100.00, with (J) marking count
        // cards and (C) stored-value cards. The total below it is in yuan.
        QVERIFY2(sheet.footMemo.contains((count ? "   (J)" : "   (C)") + name + ":100.00\n\r"),
                 qPrintable(sheet.footMemo));
        QVERIFY2(sheet.footMemo.contains("合计:" + Money::fromString(yuan).toString(2)),
                 qPrintable(sheet.footMemo));

        const memberdesk::CardLogSummary log = memberdesk::BuildCardLogSummaries(f.ho(), issuer, day, day);
        const QStringList lines = count ? QStringList{"本期实收金额:" + yuan}
                                        : QStringList{"    本期充值:" + yuan, "    本期优惠:" + bonus};
        // Stored-value cards are summed up in text 0 and count cards in text 1; text 3 lists the
        // money by kind. The lines are compared whole, so a longer amount that merely begins with
        // the expected digits does not pass.
        for (const QString& line : lines)
            QVERIFY2(log[count ? 1 : 0].split('\n').contains(line), qPrintable(log[count ? 1 : 0]));
        QVERIFY2(log[3].split('\n').contains("    " + name + ":" + yuan), qPrintable(log[3]));

        // The hub's reprint of the row prints what was handed over, as the voucher did.
        f.app->loginAs(f.app->addOperator("0102", "赵主管", "pw", {801, 802}));
        // The operator with right 801 is logged in before the hub opens, since the reprint depends
        // on it. Attaching the printer again empties it, so the one job found below is the
        // reprint.
        TFrmHY_AddMoney hub(f.ctx());
        usePrinter(hub);
        hub.show();
        QVERIFY(hub.qryCardValue.locate("CardCode", card));
        QTest::mouseClick(hub.btnDel, Qt::LeftButton);
        QCOMPARE(printer.jobs.size(), 1);
        QVERIFY2(printer.jobs[0].texts().contains("收到金额:100.00"),
                 qPrintable(printer.jobs[0].texts().join('|')));
    }

    // After midnight, before the day start, a top-up belongs to the day before, whatever
    // the date box says: its row, its book line and the handover of that day.
    void topUpAfterMidnight()
    {
        f.setConfig("DayStartTime = '06:00'");
        f.ctx().ini().writeString("Report", "BanCiName", "夜班");
        // Windows take over the server's time when they open, which would wipe out the fixed time
        // set on the next line; switching that off keeps 00:30.
        f.app->clock.followsServer = false;
        f.app->clock.set(QDateTime(QDate(2024, 3, 11), QTime(0, 30)));
        TFrmHY_MemberAddMoney w(f.ctx());
        usePrinter(w);
        w.show();
        // The date box shows the calendar day, 11 March. At 00:30 with a day start of 06:00 the
        // business day is still 10 March, and the row, the book line and the handover must all use
        // that one.
        QCOMPARE(w.dbcwDate->text(), QString("2024-03-11"));
        // A date that fits neither the calendar day nor the business day: if the box had any
        // influence, 15 March would show up in the checks.
        w.dbcwDate->setText("2024-03-15");
        topUpOf(w, "M001", "XianJin", "400");
        QCOMPARE(f.app->prompt.last(), QString("操作成功!"));
        QCOMPARE(ledgerRow("M001"), QString("2024-03-10/夜班/现金/1.0000/400.00"));
        QCOMPARE(f.db()
                     .scalar("SELECT CreateDate FROM CW_BookOfAccount WHERE AccountID = 'IdCard'")
                     .toString(),
                 QString("2024-03-10"));
        QCOMPARE(handover("2024-03-10", "夜班").total, Money::fromInt(400));
        QVERIFY(handover("2024-03-11", "").topUps.isEmpty());
    }

    // "+" in whichever field has the focus saves the transfer after the source card's
    // password, and types nothing; three wrong passwords refuse it.
    void transferByKeys_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("field");
        QTest::newRow("right password") << QStringList{"123456"} << true << "EdtTransferMoney";
        QTest::newRow("second try") << QStringList{"1", "123456"} << true << "EdtTransferMoney";
        // The right password comes fourth on purpose: it must never be asked for, so a window that
        // allowed one more try would move the money and fail the row.
        QTest::newRow("three wrong")
            << QStringList{"1", "2", "3", "123456"} << false << "EdtTransferMoney";
        QTest::newRow("from the memo") << QStringList{"123456"} << true << "EdtMemo";
        QTest::newRow("from the target card box")
            << QStringList{"123456"} << true << "EdtAddCardID";
    }
    void transferByKeys()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, moved);
        QFETCH(QString, field);
        int asked = 0;
        f.app->dialogs.on("CardPasswordDialog", [&](QDialog& d) {
            // Counts each question and answers with the next entry of the list; value() gives an
            // empty string once the list runs out, so an extra question shows up in the count and
            // not as a crash.
            static_cast<QInputDialog&>(d).setTextValue(typed.value(asked++));
            return int(QDialog::Accepted);
        });
        TFrmHY_CardZhuanZhang w(f.ctx());
        usePrinter(w);
        w.show();
        swipe(w.EdtCardID, "M001");
        swipe(w.EdtAddCardID, "M002");
        w.EdtTransferMoney->setText("300");
        QTest::keyClick(&w, Qt::Key_PageDown); // does nothing here
        // PgDn saves in the top-up windows but not here; that no password was asked for shows that
        // no transfer was started.
        QCOMPARE(asked, 0);
        auto* focused = w.findChild<QLineEdit*>(field);
        QVERIFY(focused);
        focused->setFocus();
        // Remembered to show that the plus sign is taken as a command before the field can insert
        // it, whichever field has the focus.
        const QString before = focused->text();
        QTest::keyClick(focused, Qt::Key_Plus);
        QCOMPARE(focused->text(), before);
        QCOMPARE(w.Saved, moved ? QString("y") : QString("n"));
        // 500 less the 300 transferred is 200; after three wrong passwords the card keeps its 500.
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(moved ? 200 : 500));
        QCOMPARE(asked, moved ? typed.size() : 3);
        QCOMPARE(printer.jobs.size(), moved ? 1 : 0);
        // Both rows belong to the station's day and shift.
        QCOMPARE(f.ho()
                     .scalar("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CheckoutDate = :d AND "
                             "BanCiName = :s AND CardOpLsh NOT LIKE 'OPEN%'",
                             {{"d", w.CurBusinessDate}, {"s", w.CurShiftName}})
                     .toInt(),
                 moved ? 2 : 0);
        QVERIFY(!w.CurShiftName.isEmpty());
    }

    // The hub opens the top-up through the program's dialog runner and lists the saved row;
    // the reprint asks for right 801.
    void hubTopUpAndReprint()
    {
        // The top-up window takes the server's clock when it opens: the list follows it.
        const QDateTime now = f.ho().serverNow();
        // The fixture's row is moved to the same day as the clock, so that the hub's list holds
        // exactly that one row before the top-up.
        f.app->clock.set(now);
        f.ho().exec("UPDATE HY_CardValueOpLog SET CreateDate = :d WHERE CardOpLsh = 'OPEN1'",
                    {{"d", now.date().toString("yyyy-MM-dd")}});
        TFrmHY_AddMoney hub(f.ctx());
        usePrinter(hub);
        hub.show();
        QCOMPARE(hub.qryCardValue.rowCount(), 1);
        topUpM002WhenOpened();
        QTest::mouseClick(hub.btnAdd, Qt::LeftButton);
        QCOMPARE(f.app->prompt.last(), QString("操作成功!"));
        QCOMPARE(hub.qryCardValue.rowCount(), 2);

        // Puts the cursor on the row just saved, since the reprint works on the current row.
        hub.qryCardValue.last();
        QTest::mouseClick(hub.btnDel, Qt::LeftButton);
        QCOMPARE(f.app->prompt.last(), QString("没有权限,请与系统管理员联系!"));
        // Zero covers the refused reprint. The top-up's own voucher is not counted here, because
        // its window was opened without the recording printer.
        QCOMPARE(printer.jobs.size(), 0);
        f.app->loginAs(f.app->addOperator("0102", "赵主管", "pw", {801, 802}));
        QTest::mouseClick(hub.btnDel, Qt::LeftButton);
        QCOMPARE(printer.jobs.size(), 1);
        // 100 on M002 before plus the 400 topped up: the reprint shows the balance as of that row.
        QVERIFY(printer.jobs[0].texts().contains("充后金额:500.00"));
    }

    // "打印" prints the grid under its title with the print time at the left and the page
    // count and number at the right of every page's foot, read back from the page.
    void hubPrintsItsGridWithTheFooter()
    {
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        f.app->clock.followsServer = false;
        // Fixed to the second, since the footer is compared with its exact time; the row is dated
        // in the same month so that the hub lists it.
        f.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(14, 7, 9)));
        f.ho().exec("UPDATE HY_CardValueOpLog SET CreateDate = '2024-03-05', CardFaceID = 'F001' "
                    "WHERE CardOpLsh = 'OPEN1'");
        TFrmHY_AddMoney hub(f.ctx());
        hub.show();
        QCOMPARE(hub.qryCardValue.rowCount(), 1);
        const QString pdf = QDir(f.app->programDir()).filePath("hub.pdf");
        // Accepts the print dialog after turning its printer to a PDF file, so the normal print
        // path runs without a real printer.
        f.app->dialogs.on("PrintDialog", [&](QDialog& d) {
            QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(hub.btnPrintTable, Qt::LeftButton);
        QProcess text;
        text.start(pdftotext, {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        QCOMPARE(text.exitCode(), 0);
        QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split('\n');
        // The text ends in blank lines and a form feed per page. They are dropped so that the last
        // line left is the page's foot.
        while (!lines.isEmpty() && lines.last().trimmed().remove('\f').isEmpty())
            lines.removeLast();
        QVERIFY(lines.join('\n').contains("会员卡充值消费明细"));
        QVERIFY(lines.join('\n').contains("F001"));
        const QString foot = lines.last().trimmed();
        // The gap of at least two blanks shows that the two halves stand apart at the left and
        // right edge and were not printed as one text.
        QVERIFY2(QRegularExpression("^打印时间: 2024年3月10日 14:07:09\\s{2,}共\\s*1\\s*页\\s+第\\s*1\\s*页$")
                     .match(foot)
                     .hasMatch(),
                 qPrintable(foot));
    }

    // A finger on the reader finds the card of its enrolled template and checks it; a
    // disabled card's finger ends in the card check's refusal.
    void fingerprintIdentify_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("finger");
        QTest::addColumn<QString>("holder");  // shown after the capture
        QTest::addColumn<QString>("message"); // last prompt
        QTest::newRow("finger of a card") << "k" << true << "F-CHEN" << "陈志强" << "";
        QTest::newRow("second enrolled finger") << "k" << true << "F-CHEN2" << "陈志强" << "";
        QTest::newRow("finger of a disabled card") << "k" << true << "F-LIN" << "" << "本卡不存在或停用!";
        QTest::newRow("finger nobody enrolled") << "k" << true << "F-NONE" << "" << "";
        QTest::newRow("engine does not start") << "k" << false << "F-CHEN" << "" << "指纹仪初始化失败!";
        QTest::newRow("fingerprint cards not in use") << "m" << true << "F-CHEN" << "" << "";
    }
    void fingerprintIdentify()
    {
        QFETCH(QString, mode);
        QFETCH(bool, connected);
        QFETCH(QString, finger);
        QFETCH(QString, holder);
        QFETCH(QString, message);
        f.setSystem("isLsMemberInFd = '" + mode + "'");
        f.ho().exec("UPDATE HY_Member SET ZkZhiWenOne = :a WHERE MemberID = 'M001'",
                    {{"a", SimulatedFingerprint::templateOf("F-LIN")}});
        f.ho().exec("UPDATE HY_Member SET isBlankOut = 'y' WHERE MemberID = 'M001'");
        // The first template of M002 is only blanks and the enrolled ones sit in the second and
        // third field, so the search must pass over a blank field and look at all three.
        f.ho().exec("UPDATE HY_Member SET ZkZhiWenOne = '  ', ZkZhiWenThree = :b WHERE MemberID = 'M002'",
                    {{"b", SimulatedFingerprint::templateOf("F-CHEN2")}});
        f.ho().exec("UPDATE HY_Member SET ZkZhiWenTwo = :a WHERE MemberID = 'M002'",
                    {{"a", SimulatedFingerprint::templateOf("F-CHEN")}});
        auto engine = std::make_unique<SimulatedFingerprint>();
        SimulatedFingerprint* fp = engine.get();
        fp->connected = connected;
        // Starts in enrolling mode so that the switch to identifying can be seen: a click on the
        // read button has to clear the flag. If the engine does not start, the flag stays set.
        fp->enrolling = true;
        f.ctx().devices().setFingerprint(std::move(engine));
        {
            TFrmHY_MemberAddMoney w(f.ctx());
            w.show();
            QCOMPARE(w.btnReadFinger->isVisibleTo(&w), mode == "k");
            if (mode == "k") {
                QTest::mouseClick(w.btnReadFinger, Qt::LeftButton);
                QCOMPARE(fp->enrolling, !connected); // the next finger is identified
            }
            // Also done when the button is hidden and was never clicked: with fingerprint cards
            // not in use, a finger on the reader must have no effect.
            fp->placeFinger(finger);
            QCOMPARE(w.EdtPersonName->text(), holder);
            // With no prompt shown there is no last entry to read, so an empty string stands for
            // "no message".
            QCOMPARE(f.app->prompt.entries.isEmpty() ? QString() : f.app->prompt.last(), message);
            if (!holder.isEmpty())
                QCOMPARE(w.EdtCardID->text(), QString("M002"));
            w.reject();
            // Closing the window must stop the reader. The engine belongs to the device set and
            // not to the window, so it would otherwise keep running after the window has gone.
            QVERIFY(!fp->running());
        }
        // The count-card window has no fingerprint.
        TFrmHY_JiCiCardAddMoney c(f.ctx());
        c.show();
        QVERIFY(!c.findChild<QPushButton*>("btnReadFinger"));
    }

    // "查询" lists what the card analysis dialog's top-up page selects; the next saved
    // top-up brings back the month's list.
    void hubFilterUntilTheNextReload()
    {
        const QDateTime now = f.ho().serverNow();
        f.app->clock.set(now);
        const QString today = now.date().toString("yyyy-MM-dd");
        // All opening rows get today's date so that the month's list shows the three of them
        // whatever day the test runs.
        f.ho().exec("UPDATE HY_CardValueOpLog SET CreateDate = :d, CheckoutDate = :d",
                    {{"d", today}});
        TFrmHY_AddMoney hub(f.ctx());
        usePrinter(hub);
        hub.show();
        QCOMPARE(hub.qryCardValue.rowCount(), 3);
        // First a cancelled dialog: the list must stay as it is. The handler registered further
        // down under the same name then answers the second click.
        f.app->dialogs.on("TFrmHY_QryInFrm", [](QDialog&) { return int(QDialog::Rejected); });
        QTest::mouseClick(hub.btnFind, Qt::LeftButton);
        QCOMPARE(hub.qryCardValue.rowCount(), 3);
        QString page;
        f.app->dialogs.on("TFrmHY_QryInFrm", [&page](QDialog& d) {
            auto& q = static_cast<TFrmHY_QryInFrm&>(d);
            // Kept for the check after the click: it shows that the hub opened the analysis dialog
            // on its top-up page.
            page = q.PageKey;
            q.show();
            q.page("AddMoney").kind->buttons().at(2)->click(); // 计次卡充值
            q.BtnSaveClick();
            return d.result();
        });
        QTest::mouseClick(hub.btnFind, Qt::LeftButton);
        QCOMPARE(page, QString("AddMoney"));
        QCOMPARE(hub.qryCardValue.rowCount(), 1);
        QCOMPARE(hub.qryCardValue.text("CardOpLsh"), QString("OPEN3"));

        topUpM002WhenOpened();
        QTest::mouseClick(hub.btnAdd, Qt::LeftButton);
        // The three opening rows plus the new one. If the filter were still in force, the
        // stored-value top-up would be missing and only count cards would be listed.
        QCOMPARE(hub.qryCardValue.rowCount(), 4);
    }

    void screenshots()
    {
        // The desk made by init() is taken down first, because the demo venue needs an application
        // and databases of its own. cleanup() later takes down the replacement.
        f.tearDown();
        f.app = std::make_unique<test::TestApp>();
        f.app->start();
        f.app->clock.set(QDateTime(QDate::currentDate(), QTime(11, 20)));
        dbtool::loadDemoVenue(f.db(), f.ho(), {});
        // The settings were loaded when the application started, before the demo data came in;
        // without the refresh the windows would work with the earlier values.
        f.ctx().cyDm().qrySys_Config.refresh();
        f.app->loginAs(f.app->addOperator("0101", "王前台", "pw", {801, 802}));
        {
            // Each window lives in its own block and is gone before the next one opens, so no
            // picture shows the state or focus of another.
            TFrmHY_AddMoney hub(f.ctx());
            hub.show();
            hub.resize(1366, 700);
            QVERIFY(test::saveScreenshot(&hub, "memberdesk-topup-hub"));
        }
        {
            TFrmHY_MemberAddMoney w(f.ctx());
            w.resize(1000, 640);
            w.show();
            swipe(w.EdtCardID, "8000001");
            w.EdtAddMoney->setText("1000");
            // Enter fills in the credited amount, so the picture shows a worked-out top-up;
            // nothing is saved, and the later windows find the card unchanged.
            QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
            QVERIFY(test::saveScreenshot(&w, "memberdesk-topup"));
        }
        {
            TFrmHY_JiCiCardAddMoney w(f.ctx());
            w.resize(1000, 640);
            w.show();
            swipe(w.EdtCardID, "8200001");
            QVERIFY(test::saveScreenshot(&w, "memberdesk-counttopup"));
        }
        {
            TFrmHY_CardZhuanZhang w(f.ctx());
            w.resize(1000, 640);
            w.show();
            swipe(w.EdtCardID, "8000001");
            swipe(w.EdtAddCardID, "8000002");
            QVERIFY(test::saveScreenshot(&w, "memberdesk-transfer"));
        }
    }
};

// The class is defined in a .cpp file, so the moc output is included at the end, where the full
// class definition is already known.
KORVANE_TEST_CLASS(TstMemberDeskWindows)
#include "tst_memberdeskwindows.moc"
