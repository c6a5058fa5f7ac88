/*
 * Runs line commands on a real takeaway window and checks what reaches the database, the prompts
 * and the printer. A test usually writes its settings and dialog answers, calls open(), enters a
 * dish with type(), rewrites columns of that line with lineColumns() and then presses the
 * command's key or button. The outcome is read back through line() as one slash-separated string,
 * so a single comparison covers all the columns a command may touch. Scripted dialogs return
 * Accepted even when abandoned; what counts is the field they leave behind. The race over the gift
 * limit bypasses the window and calls the logic classes from two stations.
 */
#include "Race.h"
#include "StationContext.h"
#include "TakeawayFixture.h"
#include "TestMain.h"
#include "ticketdesk/takeaway/TakeawayLineEdits.h"
#include "ticketdesk/takeaway/ChangeItemMemo.h"
#include "ticketdesk/takeaway/TakeawayRows.h"
#include "ticketdesk/takeaway/WaiMaiCenter.h"
#include "ui/CancelReason.h"
#include "ui/EmployeePicker.h"
#include "ui/NumKeypad.h"
#include "ui/SupervisorAuth.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <latch>

using namespace korvane;
static QString U(const char* s) { return QString::fromUtf8(s); }

// The takeaway centre's line commands, driven through the window with the dialogs
// scripted: cancel with its approvals and the cancel printed at once, give with the daily
// limit, discount, price, salesperson, the seat number and the notes refusals.
class TstTakeawayLineEdits : public QObject {
    Q_OBJECT
    test::TakeawayFixture fx;
    // The window keeps a plain pointer to this recorder, so it is declared before w and outlives
    // it. open() assigns a new value to the same object, which empties the recorded jobs without
    // moving the address.
    RecordingTicketPrinter printer;
    // Built on the context of fx.app, so it has to go before the app does; cleanup() keeps that
    // order.
    std::unique_ptr<TFrmWm_WaiMaiCenter> w;

    void open()
    {
        printer = RecordingTicketPrinter();
        printer.printers = {QStringLiteral("厨房打印机"), QStringLiteral("传菜打印机")};
        w = std::make_unique<TFrmWm_WaiMaiCenter>(fx.app->ctx(), nullptr);
        // Set before the window is shown and used, so that print jobs land in the recorder, where
        // tests read their text, colour and strike-out.
        w->Printer = &printer;
        w->show();
    }
    // Enters an item as an operator would, by code and Return. The tests rely on the new line then
    // being the current one, because key0(), lineColumns() and line() all work on the current
    // line.
    void type(const QString& code)
    {
        w->EdtItemCode->setFocus();
        w->EdtItemCode->setText(code);
        QTest::keyClick(w->EdtItemCode, Qt::Key_Return);
    }
    // The key goes to the code field, where the operator's focus normally is, so the test also
    // shows that the command key is not swallowed by the edit.
    void key(int k) { QTest::keyClick(w->EdtItemCode, Qt::Key(k), Qt::NoModifier); }
    // Asks the window afresh at each call. Once a command has removed the line from the bill this
    // no longer names it, so a test that needs the line afterwards must save the key first, as
    // cancel() does.
    QString key0() const { return w->bill().currentKey(); }
    // Sets columns of the current line in the database and shows it again.
    void lineColumns(const QString& assignments)
    {
        // The assignments are pasted into the statement as they stand and must not be empty, or
        // the SQL is malformed; that is why callers with an optional column set test it first.
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET ") + assignments +
                         QStringLiteral(" WHERE BuyItemLsh = :k"),
                     {{"k", key0()}});
        // The reload brings the window's copy in step with the database. Without it the next
        // command would work from old values and could be refused as a line changed by another
        // station.
        w->LoadBillLines();
    }
    // A copy of the current line hanging from it: a set member or a note's charge line.
    QString dependent(const QString& name, bool member)
    {
        // The copy is taken from the database at the moment of the call, so columns set on the
        // parent later do not reach it. The new row is not loaded here either; callers follow with
        // lineColumns(), which reloads the bill.
        QSqlQuery q = fx.db().query(QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k"),
                                    {{"k", key0()}});
        // QVERIFY leaves its function with a plain return, which does not compile in a function
        // returning QString, hence the void lambda. A failure is recorded but does not stop this
        // function.
        [&] { QVERIFY(q.next()); }();
        QVariantMap l = rowOf(q);
        // Ends the read before the insert runs on the same database.
        q.finish();
        const QString k = QStringLiteral("DEP") + name;
        // The key is made from the name alone, so two dependents within one test need different
        // names.
        l.insert("buyitemlsh", k);
        l.insert("parentbuyitemsn", key0());
        // The two flags are opposites: member true gives a set member (y/n), false a charge line
        // (n/y). Both kinds point to the parent through parentbuyitemsn.
        l.insert("isitemofset", member ? "y" : "n");
        l.insert("isaddmemo", member ? "n" : "y");
        l.insert("dishname", name);
        l.insert("ischeckout", "n");
        insertRow(fx.db(), QStringLiteral("CY_BuyDish"), l, {QStringLiteral("showorder")});
        return k;
    }
    // Without a key it reads the current line. Empty columns leave nothing between the slashes, so
    // "0/n///n" means that the third and fourth columns are blank.
    QString line(const QString& columns, const QString& key = {})
    {
        return fx.rows(QStringLiteral("SELECT ") + columns +
                           QStringLiteral(" FROM CY_BuyDish WHERE BuyItemLsh = :k"),
                       {{"k", key.isEmpty() ? key0() : key}});
    }
    // Answers the keypad with both the text and its number. Empty text also converts to 0, so only
    // InputText tells a keypad left without typing from a typed "0"; the price and discount rows
    // depend on that difference.
    void keypad(const QString& text)
    {
        fx.app->dialogs.on("TFrmPub_NumberKeyboard", [text](QDialog& d) {
            auto& pad = static_cast<TFrmPub_NumberKeyboard&>(d);
            pad.InputText = text;
            pad.InputValue = text.toDouble();
            return int(QDialog::Accepted);
        });
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // A limit high enough for ordinary gifts; the tests of the limit build on this 1000 or set
        // their own.
        fx.db().exec(QStringLiteral("UPDATE Sys_Account SET UpLimit = 1000"));
        // Logging in comes after the account update, so the session starts from the changed row.
        // cancel() and give() log in again after their own updates for the same reason.
        fx.app->loginAs(fx.seller);
    }
    void cleanup()
    {
        // The window goes first, since it was created with the context of the app that is dropped
        // next.
        w.reset();
        fx.app.reset();
    }

    // Line cancel: who approves and why by the module's switches and the operator's own
    // right, what is written, what an abandoned dialog leaves, and kitchen printing: a
    // kitchen line not yet printed needs nobody and owes the kitchen nothing; a printed one
    // asks, stays owed and prints its cancel at once when the module says so.
    void cancel_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("printedFirst"); // F7 before the cancel
        QTest::addColumn<QString>("norAudit");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("written"); // Status/isCancel/approver/reason/isCpOutBill
        QTest::addColumn<QString>("cancelTicket"); // the item printed at once
        // The position of entries matters: cancel() reads the first one to learn whether a reason
        // is asked, and the last one of the kitchen list is replaced further down.
        const QStringList neither{"isItemCancelAudit=n", "isItemCancel=n", "isPrintToCF=n"};
        const QStringList approver{"isItemCancelAudit=n", "isItemCancel=y", "isPrintToCF=n"};
        const QStringList reason{"isItemCancelAudit=y", "isItemCancel=n", "isPrintToCF=n"};
        const QStringList both{"isItemCancelAudit=y", "isItemCancel=y", "isPrintToCF=n"};
        // Approval is switched on here, yet the unprinted kitchen line expects no dialog while the
        // printed one does, so the two rows together show that printing decides.
        const QStringList kitchen{"isItemCancelAudit=n", "isItemCancel=y", "isPrintToCF=y",
                                  "isOnBill=n", "isPrintByCancel=y"};
        QTest::newRow("no reason, no approver")
            << neither << false << "n" << true << "" << U("2/y/孙售票/没说明原因/y") << "";
        QTest::newRow("no reason, approver, own right")
            << approver << false << "y" << true << "" << U("2/y/孙售票/没说明原因/y") << "";
        QTest::newRow("no reason, approver asked") << approver << false << "n" << true
                                                   << "TFrmSys_CardAuditLogin"
                                                   << U("2/y/王经理/没说明原因/y") << "";
        QTest::newRow("reason, no approver") << reason << false << "n" << true
                                             << "TFrmPub_CancelReason" << U("2/y/孙售票/上错菜/y") << "";
        QTest::newRow("reason, approver, own right") << both << false << "y" << true
                                                     << "TFrmPub_CancelReason"
                                                     << U("2/y/孙售票/上错菜/y") << "";
        // When both are required only the approval dialog appears, and it supplies the reason as
        // well as the approver.
        QTest::newRow("reason and approver") << both << false << "n" << true << "TFrmSys_CardAuditLogin"
                                             << U("2/y/王经理/上错菜/y") << "";
        // Nothing may be written: status 0, not cancelled, approver and reason blank, isCpOutBill
        // still n.
        QTest::newRow("reason abandoned") << reason << false << "n" << false << "TFrmPub_CancelReason"
                                          << "0/n///n" << "";
        QTest::newRow("approval abandoned") << approver << false << "n" << false
                                            << "TFrmSys_CardAuditLogin" << "0/n///n" << "";
        QTest::newRow("kitchen line not printed")
            << kitchen << false << "n" << true << "" << U("2/y/孙售票/没说明原因/y") << "";
        QTest::newRow("kitchen line printed, cancel printed at once")
            << kitchen << true << "n" << true << "TFrmSys_CardAuditLogin"
            << U("2/y/王经理/没说明原因/y") << U("取消) 1 份 宫保鸡丁");
        QStringList later = kitchen;
        // Replaces isPrintByCancel, which must therefore stay the last entry. The only differences
        // expected are that no ticket comes out at once and that isCpOutBill stays n, leaving the
        // cancel for the next job.
        later.last() = QStringLiteral("isPrintByCancel=n");
        QTest::newRow("kitchen line printed, cancel with the next job")
            << later << true << "n" << true << "TFrmSys_CardAuditLogin"
            << U("2/y/王经理/没说明原因/n") << "";
    }
    void cancel()
    {
        QFETCH(QStringList, settings);
        QFETCH(bool, printedFirst);
        QFETCH(QString, norAudit);
        QFETCH(bool, answered);
        fx.settings(settings);
        fx.settings({"isPrintToDL=n", "isBillFormat=0", "isCpPrintPrice=n"});
        fx.productionParts();
        fx.db().exec(QStringLiteral("UPDATE Sys_Account SET isNorAudit = :n"), {{"n", norAudit}});
        fx.app->loginAs(fx.seller);
        fx.app->dialogs.on("TFrmPub_CancelReason", [answered](QDialog& d) {
            // An abandoned dialog is told by the reason "n", not by the dialog's return code.
            static_cast<TFrmPub_CancelReason&>(d).ChosenReason = answered ? U("上错菜") : "n";
            return int(QDialog::Accepted);
        });
        // True when the module wants a reason; the scripted approval then returns a chosen reason,
        // otherwise the default text for none given.
        const bool audit = settings.first().endsWith(u'y');
        QString kind;
        fx.app->dialogs.on("TFrmSys_CardAuditLogin", [&](QDialog& d) {
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            kind = a.AuditCode;
            a.AuditResult = answered ? (audit ? U("上错菜") : U("没说明原因")) : "n";
            a.AuditOperator = answered ? U("王经理") : QString();
            return int(QDialog::Accepted);
        });
        open();
        type(QStringLiteral("WM001"));
        // Saved before F8, because a cancelled line leaves the bill and key0() would no longer
        // find it.
        const QString k = key0();
        if (printedFirst) {
            w->btnCpbPrint->click();
            QCOMPARE(printer.jobs.size(), 1);
            // Drops the order's own ticket, so that any job found after F8 is the cancel.
            printer.jobs.clear();
        }
        fx.app->dialogs.shown.clear();
        key(Qt::Key_F8);
        QFETCH(QString, dialog);
        // Compares the whole list, so a second dialog or an unexpected one fails the row too.
        QCOMPARE(fx.app->dialogs.shown, dialog.isEmpty() ? QStringList{} : QStringList{dialog});
        if (!dialog.isEmpty() && dialog != u"TFrmPub_CancelReason")
            QCOMPARE(kind, QStringLiteral("ItemCancel"));
        QTEST(line(QStringLiteral("Status, isCancel, KeyAuditOperator, KeyAuditMemo, isCpOutBill"), k),
              "written");
        QFETCH(QString, cancelTicket);
        // The item is the fifth line of the job, index 4. value() gives an empty line when the job
        // is shorter, so a missing line shows as a mismatch and not as a crash.
        QCOMPARE(printer.jobs.isEmpty() ? QString() : printer.jobs.first().lines.value(4).text,
                 cancelTicket);
        if (!cancelTicket.isEmpty()) {
            QCOMPARE(printer.jobs.first().lines.value(4).color, QColor(Qt::red));
            QVERIFY(printer.jobs.first().lines.value(4).strikeOut);
            QCOMPARE(line(QStringLiteral("isCpOutBill"), k), QStringLiteral("y"));
        }
        // The bill on screen must agree with the database: the line is gone after a cancel and
        // still there after an abandoned one.
        QCOMPARE(w->bill().lines.size(), answered ? 0 : 1);
    }

    // Home cancels too; the note's charge line and the set's members go with the line, in
    // the same transaction.
    void cancelTakesDependents()
    {
        fx.settings({"isItemCancelAudit=n", "isItemCancel=n", "isPrintToCF=n"});
        open();
        type(QStringLiteral("WM001"));
        // Both dependents are made before the reload in lineColumns(), so the window knows of them
        // when the parent is cancelled.
        const QString member = dependent(U("例汤"), true), charge = dependent(U("加辣"), false);
        lineColumns(QStringLiteral("DishTypeFlag = 'SET', isCpPrintEd = 'y', isDlPrintEd = 'y'"));
        key(Qt::Key_Home);
        // The position name is checked as well, which shows that the dependents get the cancel's
        // full record and not just the flag.
        QCOMPARE(line(QStringLiteral("Status, isCancel, CurPosName"), charge), U("2/y/TICKET1"));
        QCOMPARE(line(QStringLiteral("Status, isCancel, isCpOutBill, isDlOutBill, CurPosName"), member),
                 U("2/y/n/n/TICKET1"));
        QCOMPARE(w->bill().lines.size(), 0);
    }

    // A line another station changed since this one read it is refused as a whole.
    void cancelOfALineChangedMeanwhile()
    {
        fx.settings({"isItemCancelAudit=n", "isItemCancel=n"});
        open();
        type(QStringLiteral("WM001"));
        const QString member = dependent(U("例汤"), true);
        lineColumns(QStringLiteral("DishTypeFlag = 'SET'"));
        // Written directly and not through lineColumns(), so the window still holds the old
        // quantity while the database has 4. That gap is what the cancel has to notice.
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET Number = 4 WHERE BuyItemLsh = :k"), {{"k", key0()}});
        key(Qt::Key_F8);
        QCOMPARE(fx.app->prompt.last(), U("该项目已被修改,请重新选择!"));
        QCOMPARE(line(QStringLiteral("isCancel")), QStringLiteral("n"));
        // The set member must stay too, since a refusal after a partial write would leave the set
        // broken.
        QCOMPARE(line(QStringLiteral("isCancel"), member), QStringLiteral("n"));
    }

    // Give: its refusals, the approval and reason dialogs, the approver's daily limit, the
    // discount taken back and the set's members given with the set.
    void give_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("line");   // columns set first
        QTest::addColumn<QString>("answer"); // of the dialog asked, "" none
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("written"); // Status/isGive/GiveNumber/AgioRate/Memo/approver/reason
        const QStringList plain{"isGiveAudit=n", "isGiveReason=n"};
        // The 0.8 is the discount give() puts on the line beforehand; seeing it again proves that
        // a refused gift did not reset the rate.
        const QString unchanged = QStringLiteral("0/n/0/0.8///");
        // The line has quantity 2 at rate 0.8, so a gift sets GiveNumber to 2 and the rate back to
        // 1. Its value of 2 × 28 = 56 on top of the 400 given earlier stays under 1000.
        QTest::newRow("given, discount taken back")
            << plain << "" << "" << "" << U("1/y/2/1/赠送/孙售票/没说明原因");
        QTest::newRow("settled") << plain << "isCheckOut = 'y'" << "" << U("所选项目已结帐!") << unchanged;
        QTest::newRow("not givable") << plain << "isCanGive = 'n'" << "" << U("所选项目不能赠送!") << unchanged;
        QTest::newRow("already given") << plain << "isGive = 'y'" << "" << U("所选项目已赠送!")
                                       << "0/y/0/0.8///";
        // Two at 600 on top of the earlier 400 exceed 1000 whether the 0.8 rate is counted (1360)
        // or not (1600).
        QTest::newRow("over the daily limit") << plain << "Price = 600" << "" << U("大于日赠送额度,不能操作!")
                                              << unchanged;
        QTest::newRow("reason asked") << QStringList{"isGiveAudit=n", "isGiveReason=y"} << ""
                                      << U("送朋友") << "" << U("1/y/2/1/赠送/孙售票/送朋友");
        QTest::newRow("reason abandoned") << QStringList{"isGiveAudit=n", "isGiveReason=y"} << ""
                                          << "n" << "" << unchanged;
        QTest::newRow("approver") << QStringList{"isGiveAudit=y", "isGiveReason=y"} << "" << U("老客户")
                                  << "" << U("1/y/2/1/赠送/王经理/老客户");
        QTest::newRow("approval abandoned") << QStringList{"isGiveAudit=y", "isGiveReason=y"} << ""
                                            << "n" << "" << unchanged;
    }
    void give()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, answer);
        fx.settings(settings);
        // Takes away the operator's own right to give, so the rows with isGiveAudit=y really reach
        // the approval dialog.
        fx.db().exec(QStringLiteral("UPDATE Sys_Account SET isGiveItemAudit = 'n'"));
        fx.app->loginAs(fx.seller);
        // 孙售票 gave 400 today already; his limit is 1000.
        fx.db().exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, Number, "
                                    "Price, isGive, isCancel, isItemOfSet, CheckoutDate, "
                                    "KeyAuditOperator, MokuanID) VALUES ('OLD1', 'KOLD', 'WM002', "
                                    "'鱼香肉丝', 1, 400, 'y', 'n', 'n', :d, '孙售票', 'JSF')"),
                     {{"d", fx.day}});
        fx.app->dialogs.on("TFrmPub_GiveReason", [answer](QDialog& d) {
            static_cast<TFrmPub_GiveReason&>(d).ChosenReason = answer;
            return int(QDialog::Accepted);
        });
        QString kind;
        fx.app->dialogs.on("TFrmSys_CardAuditLogin", [&](QDialog& d) {
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            kind = a.AuditCode;
            a.AuditResult = answer;
            a.AuditOperator = answer == u"n" ? QString() : U("王经理");
            return int(QDialog::Accepted);
        });
        open();
        type(QStringLiteral("WM001"));
        // The same day as the earlier gift's CheckoutDate, so that the two are added up against
        // one daily limit.
        w->bill().businessDate = fx.day;
        // Copied while the line still has quantity 1. The parent is raised to 2 afterwards, which
        // is why the member's expected GiveNumber is 1 and the parent's 2.
        const QString set = dependent(U("例汤"), true);
        lineColumns(QStringLiteral("Number = 2, AgioRate = 0.8, DishTypeFlag = 'SET'"));
        QFETCH(QString, line);
        if (!line.isEmpty())
            lineColumns(line);
        // Clears earlier messages, so the text compared can only come from F12.
        fx.app->prompt.entries.clear();
        key(Qt::Key_F12);
        QTEST(fx.app->prompt.last(), "told");
        if (settings.first().endsWith(u'y'))
            QCOMPARE(kind, QStringLiteral("GiveItem"));
        QTEST(this->line(QStringLiteral("Status, isGive, GiveNumber, AgioRate, Memo, KeyAuditOperator, "
                                        "KeyAuditMemo")),
              "written");
        // Judged by the memo and not by isGive, because the "already given" row starts with isGive
        // = 'y' although no gift is made in it.
        const bool given = this->line(QStringLiteral("Memo")) == U("赠送");
        QCOMPARE(this->line(QStringLiteral("isGive, GiveNumber, isCanGive"), set),
                 given ? QStringLiteral("y/1/y") : QStringLiteral("n/0/y"));
    }

    // Two stations give a line of 60 each under one approver whose day allows 100: one
    // give passes, the other is refused, whatever the order.
    void twoStationsGiveUnderOneLimit()
    {
        fx.settings({"isGiveAudit=n", "isGiveReason=n"});
        // One gift of 60 fits into 100, two make 120, so exactly one of the pair can pass.
        fx.db().exec(QStringLiteral("UPDATE Sys_Account SET UpLimit = 100"));
        QStringList bills;
        for (int i = 0; i < 2; ++i) {
            auto b = fx.newBill();
            b->StartNewBill();
            TakeawayItemsLogic items(fx.app->ctx(), *b);
            QVERIFY(items.AddItem(QStringLiteral("NOR"), QStringLiteral("WM001")));
            bills << b->ktsn;
        }
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET Price = 60"));
        // A latch can be used only once, so each round gets a new one in the reset step below.
        std::unique_ptr<std::latch> bothRead;
        const auto results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    4,
                    [&](Db&, int station, int) {
                        // Each station has its own context and login, but both log in as the same
                        // seller and name the same approver, so they draw on one limit.
                        test::StationContext s(*fx.app, QStringLiteral("ST%1").arg(station));
                        s.ctx().setModuleCode(QStringLiteral("JSF"));
                        s.loginAs(fx.seller);
                        TakeawayBillLogic b(s.ctx());
                        b.businessDate = fx.day;
                        b.ktsn = bills.value(station);
                        b.LoadBillLines();
                        TakeawayLineEditsLogic edits(s.ctx(), b);
                        // Both stations have loaded their lines before either gives. Without the
                        // wait one could finish before the other starts, and the round would test
                        // no overlap.
                        bothRead->arrive_and_wait();
                        const QString r = edits.GiveLine(b.lines.value(0), U("孙售票"), U("没说明原因"));
                        return r.isEmpty() ? QStringLiteral("given") : r;
                    },
                    [&](int) {
                        // Undoes the previous round's gift; otherwise its 60 would still count
                        // against the limit and the line would already be given.
                        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET isGive = 'n', Status = '0', "
                                                    "GiveNumber = 0, KeyAuditOperator = ''"));
                        bothRead = std::make_unique<std::latch>(2);
                    });
        for (const QStringList& round : results) {
            // Counting the outcomes leaves open which station wins, and an unexpected message from
            // either one fails the round.
            QCOMPARE(round.count(QStringLiteral("given")), 1);
            QCOMPARE(round.count(U("大于日赠送额度,不能操作!")), 1);
        }
    }

    // Discount: the bounds 1 and LowerAgioRate are accepted, beyond them refused; lines
    // that take no discount are refused before the keypad.
    void discount_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("rate");
        QTest::newRow("1") << "" << "1" << "" << "1";
        QTest::newRow("the lowest rate") << "" << "0.6" << "" << "0.6";
        // Just under the 0.6 floor; the line keeps the 0.9 it started with.
        QTest::newRow("below it") << "" << "0.5" << U("折扣率不能低于最低折扣率!") << "0.9";
        QTest::newRow("above 1") << "" << "1.2" << U("折扣率不能大于1!") << "0.9";
        QTest::newRow("keypad left") << "" << "" << "" << "0.9";
        // The 0.7 typed in this and the next two rows lies within the bounds, so the refusal can
        // only come from the line's own state.
        QTest::newRow("no discount") << "IsAgio = 'n'" << "0.7" << U("所选项目不允许折扣!") << "0.9";
        QTest::newRow("given") << "isGive = 'y'" << "0.7" << U("所选项目为赠送!") << "0.9";
        QTest::newRow("settled") << "isCheckOut = 'y'" << "0.7" << U("所选项目已结帐!") << "0.9";
    }
    void discount()
    {
        QFETCH(QString, typed);
        keypad(typed);
        open();
        type(QStringLiteral("WM001"));
        // Operator is blanked so that a write by the command shows. The starting rate 0.9 differs
        // from the rates accepted in the table, so a change can be told from no change.
        lineColumns(QStringLiteral("IsAgio = 'y', LowerAgioRate = 0.6, AgioRate = 0.9, Operator = ''"));
        QFETCH(QString, line);
        if (!line.isEmpty())
            lineColumns(line);
        w->btnPrintAudit->click();
        QTEST(fx.app->prompt.last(), "told");
        QTEST(this->line(QStringLiteral("AgioRate")), "rate");
        // The operator must be recorded exactly when the rate has changed: a refused or abandoned
        // discount leaves both columns alone.
        QCOMPARE(this->line(QStringLiteral("Operator")).isEmpty(), this->line("AgioRate") == u"0.9");
    }

    // Price: a market-price line with right 270 takes any price from 0 up.
    void price_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("market");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("price");
        // Zero is a valid price and must not be mistaken for a keypad left without input.
        QTest::newRow("0") << true << "y" << "0" << "" << "0";
        QTest::newRow("new price") << true << "y" << "32.5" << "" << "32.5";
        QTest::newRow("below 0") << true << "y" << "-1" << U("项目单价不能小于0!") << "28";
        QTest::newRow("no right") << false << "y" << "0" << U("没有权限,请与系统管理员联系!") << "28";
        QTest::newRow("fixed price") << true << "n" << "0" << U("所选项目不许改单价!") << "28";
    }
    void price()
    {
        QFETCH(bool, right);
        QFETCH(QString, market);
        QFETCH(QString, typed);
        // The right is a row in the database, added before the window opens; rows without it keep
        // the price 28.
        if (right)
            fx.db().exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, ModuleID) VALUES "
                                        "('P270', :o, 270)"),
                         {{"o", fx.seller}});
        keypad(typed);
        open();
        type(QStringLiteral("WM001"));
        lineColumns(QStringLiteral("isMarketPrice = '") + market + u'\'');
        key(Qt::Key_F6);
        QTEST(fx.app->prompt.last(), "told");
        QTEST(line(QStringLiteral("Price")), "price");
    }

    // F11: the salesperson picked is written with the operator; abandoned, nothing.
    void salesperson_data()
    {
        QTest::addColumn<QString>("saleTc");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("written"); // SalerName/Operator
        QTest::newRow("picked") << "y" << U("李推销") << U("李推销/孙售票");
        QTest::newRow("abandoned") << "y" << "" << "/";
        QTest::newRow("no commission") << "n" << U("李推销") << "/";
    }
    void salesperson()
    {
        QFETCH(QString, saleTc);
        QFETCH(QString, picked);
        fx.app->dialogs.on("TFrmHR_EmployeChoice", [picked](QDialog& d) {
            auto& p = static_cast<TFrmHR_EmployeChoice&>(d);
            // An abandoned choice is scripted as a blank number and name.
            p.EmployeSN = picked.isEmpty() ? QString() : QStringLiteral("E07");
            p.EmployeName = picked;
            return int(QDialog::Accepted);
        });
        open();
        type(QStringLiteral("WM001"));
        // Both columns start blank, so an expected "/" means the command wrote nothing. In the "no
        // commission" row a name is scripted all the same, which shows that the refusal wins.
        lineColumns(QStringLiteral("Operator = '', SalerName = '', isSaleTc = '") + saleTc + u'\'');
        key(Qt::Key_F11);
        QCOMPARE(fx.app->prompt.last(), saleTc == u"y" ? QString() : U("所选项目不允许推销提成!"));
        QTEST(line(QStringLiteral("SalerName, Operator")), "written");
    }

    // Page Down: the seat typed goes to the bill row, its lines and its checkout row; the
    // same text as shown writes nothing.
    void seat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // bill/line/checkout
        QTest::newRow("new seat") << "12" << "12/12/12";
        // The window shows 7 while the tables hold "old", so "old" surviving proves that nothing
        // was written, not that the same value was written again.
        QTest::newRow("unchanged") << "7" << "old/old/old";
        QTest::newRow("keypad left") << "" << "old/old/old";
    }
    void seat()
    {
        QFETCH(QString, typed);
        keypad(typed);
        open();
        type(QStringLiteral("WM001"));
        w->btnCheckout->click(); // the bill and its checkout row are stored
        // Marks all three tables with a value that is neither shown nor typed, so each one reveals
        // whether the command reached it.
        fx.db().exec(QStringLiteral("UPDATE CY_OpenDisk SET DishCardSn = 'old'"));
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET DishCardSn = 'old'"));
        fx.db().exec(QStringLiteral("UPDATE CY_CheckOut SET DishCardSn = 'old'"));
        w->EdtDishCardSn->setText(QStringLiteral("7"));
        key(Qt::Key_PageDown);
        const Params k{{"k", w->bill().ktsn}};
        // The inner joins need a row in each table; were the checkout row missing, the result
        // would be empty and the comparison would fail.
        QTEST(fx.rows(QStringLiteral("SELECT O.DishCardSn, B.DishCardSn, C.DishCardSn FROM CY_OpenDisk O "
                                     "JOIN CY_BuyDish B ON B.KTSN = O.KTSN JOIN CY_CheckOut C ON "
                                     "C.KTSN = O.KTSN WHERE O.KTSN = :k"),
                      k),
              "stored");
        QCOMPARE(w->EdtDishCardSn->text(), typed.isEmpty() ? QStringLiteral("7") : typed);
    }

    // F4: a note's charge line and a set are refused; any other line opens the dialog.
    void notes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("told");
        QTest::newRow("charge line") << "isAddMemo = 'y'" << U("所选项目是做法加收,不能选做法!");
        QTest::newRow("set") << "DishTypeFlag = 'SET'" << U("所选项目是套菜,请点击[修改套菜]加做法!");
        QTest::newRow("dish") << "isAddMemo = 'n'" << "";
    }
    void notes()
    {
        QFETCH(QString, line);
        QString asked;
        fx.app->dialogs.on("TFrmPub_ChangeItemMemo", [&](QDialog& d) {
            auto& n = static_cast<TFrmPub_ChangeItemMemo&>(d);
            // Records what the window hands to the dialog before it runs. It stays empty if the
            // dialog never opens.
            asked = n.MokuanID + u'/' + n.ItemKind + u'/' + n.BuyItemLsh;
            n.Result = QStringLiteral("y");
            return int(QDialog::Accepted);
        });
        open();
        type(QStringLiteral("WM001"));
        lineColumns(line);
        key(Qt::Key_F4);
        QTEST(fx.app->prompt.last(), "told");
        // Ties the two outcomes together: a refusal means the dialog was not opened, and no
        // message means it was opened for the current line.
        QCOMPARE(asked, fx.app->prompt.last().isEmpty()
                            ? QStringLiteral("JSF/NorItem/") + key0()
                            : QString());
    }
};

KORVANE_TEST_CLASS(TstTakeawayLineEdits)
#include "tst_takeawaylineedits.moc"
