/*
 * Tests commission payments at two levels. TstCommissionPayments calls the logic directly on a
 * small database with the clock set by hand, so serials and dates can be compared to the digit;
 * TstCheckRakeoff drives the window over the demo venue through its fields and buttons, with
 * handlers answering its dialogs and a recording printer taking its form. An entry goes through
 * the field checks, the approver's login, the stored KF_OpenRakeOff row, the refreshed list and
 * the printed form, in that order. Each test gets a new TestApp from init, which cleanup drops
 * again.
 */
#include "DemoTicketOffice.h"
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestMain.h"
#include "TicketFixture.h"
#include "frontdesk/checkout/CheckoutBillPrinter.h"
#include "services/BusinessDate.h"
#include "ticketdesk/tickets/CheckRakeoff.h"
#include "ticketdesk/tickets/CommissionPayments.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/NumKeypad.h"
#include "app/PubDM.h"
#include "ui/SupervisorAuth.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>

using namespace korvane;
using test::oneRow;
using test::rowsOf;

namespace {

// Together with the 09:05:03.007 set in init this fixes the serials the tests expect: 20261216
// followed by 090503007. The default business date of save() is the same day written as text, so
// the two must be changed together.
const QDate kPaidDay{2026, 12, 16};

// An entry in which just the agent, amount and approver vary, the three fields the checks look at.
// The fixed phone, car, voucher number and memo come back as literals in savedRow, so a change
// here has to be made there too.
CommissionPayments::Entry entryOf(const QString& agent, const QString& amount,
                                  const QString& approver)
{
    // Filled by position: the order must stay that of the members of CommissionPayments::Entry.
    // Most of them are given as text, so two swapped values would still compile and land in each
    // other's columns.
    return {agent, QStringLiteral("13800138001"), QStringLiteral("粤A·D1234"), QStringLiteral("DY01"),
            amount, approver, QStringLiteral("带客6位")};
}

// The names come out in the order of the dataset's rows, so comparing this list checks the sorting
// as well as the selection.
QStringList agents(const Dataset& ds)
{
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.valueAt(r, QStringLiteral("SalerName")).toString();
    return out;
}

// Flattens the pages into one list of item texts. A contains() on it then asks for an item with
// exactly that text, label and unit included, on whichever page it lies.
QStringList texts(const report::PreparedReport& r)
{
    QStringList out;
    for (const auto& page : r.pages)
        for (const auto& item : page.items)
            out << item.text;
    return out;
}

} // namespace

// The payment logic without its window. The entry goes straight to save() or refusal(), so the
// approver's login plays no part here and the confirmed name is simply passed in.
class TstCommissionPayments : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    // One dataset for the whole class: search() fills it from the database of the current app, and
    // cleanup closes it before that app goes.
    Dataset list;
    Db& db() { return app->branch(); }

    // Reads the payment kind afresh at each call, so a test that changes CW_CheckoutType first
    // sees its change in the stored row. The approver to be stored is the separate argument, not
    // the entry's own field, which is why tests can leave that field empty.
    QString save(const CommissionPayments::Entry& e, const QString& businessDate = QStringLiteral("2026-12-16"))
    {
        return CommissionPayments(app->ctx(), list)
            .save(e, QStringLiteral("经理甲"), CommissionPayments::paymentKind(db()), businessDate,
                  QStringLiteral("白班"));
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->ctx().setModuleCode(QStringLiteral("JSF"));
        app->start();
        app->ctx().setMachineName(QStringLiteral("TICKET1"));
        // Down to the millisecond, because the serial uses all of it. Whole seconds would leave
        // the last three digits at 000 and not show that they are taken from the clock.
        app->clock.set(QDateTime(kPaidDay, QTime(9, 5, 3, 7)));
        // The group row and the link from XianJin to it are what fill CheckGroupID and
        // CheckGroupName of a payment. XianJin itself is already in the new database; this update
        // just gives it the group and the second name that savedRow expects.
        db().exec(QStringLiteral("INSERT INTO KF_OtherDetail (ItemTypeID, ItemID, ItemName) VALUES"
                                 " ('JZLX', '01', '现金类')"));
        db().exec(QStringLiteral("UPDATE CW_CheckoutType SET CheckGroupID = '01', CheckTypeEnID ="
                                 " 'Cash' WHERE CheckTypeID = 'XianJin'"));
        // The login comes last, with the operator it needs just added. The name given here is the
        // one savedRow finds in the Operator column.
        app->loginAs(app->addOperator(QStringLiteral("0006"), QStringLiteral("孙售票"),
                                      QStringLiteral("pw"), {5}));
    }
    void cleanup()
    {
        // Closed before app.reset(), as the open dataset still belongs to a database of that app.
        list.close();
        app.reset();
    }

    // The three checks in their order; the first that fails answers.
    void checks_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("approver");
        QTest::addColumn<QString>("message");
        // This row fails all three checks at once, so it is the order that decides which message
        // comes. The two spaces show that a blank name counts as empty.
        QTest::newRow("agent empty") << "  " << "0" << "" << "请输入提佣人!";
        // The approver is missing here too, yet the amount answers: it is checked before him.
        QTest::newRow("amount 0") << "刘师傅" << "0" << "" << "请输入佣金金额!";
        QTest::newRow("amount -5") << "刘师傅" << "-5" << "经理甲" << "请输入佣金金额!";
        QTest::newRow("amount empty") << "刘师傅" << " " << "经理甲" << "请输入佣金金额!";
        // A number with other text behind it is refused as a whole; the leading 5 is not taken for
        // the amount.
        QTest::newRow("amount not a number") << "刘师傅" << "5元" << "经理甲" << "请输入佣金金额!";
        QTest::newRow("approver empty") << "刘师傅" << "60" << " " << "请输入审核人!";
        // An empty message means the entry is accepted.
        QTest::newRow("passes") << "刘师傅" << "60" << "经理甲" << "";
    }
    void checks()
    {
        QFETCH(QString, agent);
        QFETCH(QString, amount);
        QFETCH(QString, approver);
        QFETCH(QString, message);
        QCOMPARE(CommissionPayments::refusal(entryOf(agent, amount, approver)), message);
    }

    // Every column as written, the serial made of the clock's digits one after the other.
    void savedRow()
    {
        // The spaces around the name go before it is stored: SalerName below is expected without
        // them.
        const QString opLsh = save(entryOf(QStringLiteral(" 刘师傅 "), QStringLiteral("60"), {}));
        // Eight digits of date, six of time and three of milliseconds: 20261216, 090503 and 007
        // make 17 digits. KTSN below is the same serial without its date, nine digits.
        QCOMPARE(opLsh, QStringLiteral("20261216090503007"));
        const QString hotel = app->ctx().pubDm().qryLogin.text(QStringLiteral("HotelID"));
        // The map stands in parentheses because the preprocessor would otherwise split the macro's
        // arguments at its commas. Amount is given as an int and so compared as money, the other
        // columns as text, where a NULL agrees with an expected empty string. As oneRow is empty
        // unless there is exactly one row, a second payment would fail here too.
        COMPARE_COLUMNS(
            oneRow(db(), QStringLiteral("SELECT * FROM KF_OpenRakeOff")),
            (QVariantMap{{"OpLsh", opLsh}, {"HotelID", hotel}, {"GKTSN", ""}, {"KTSN", "090503007"},
                         {"RoomID", ""}, {"SalerCode", ""}, {"SalerName", "刘师傅"},
                         {"CarCode", "粤A·D1234"}, {"Phone", "13800138001"},
                         {"CheckTypeID", "XianJin"}, {"CheckTypeEnID", "Cash"},
                         {"CheckTypeName", "现金"}, {"CheckGroupID", "01"},
                         {"CheckGroupName", "现金类"}, {"Amount", 60}, {"YSDH", "DY01"},
                         {"CheckOperator", "经理甲"}, {"Operator", "孙售票"}, {"MokuanID", "JSF"},
                         {"BanCiName", "白班"}, {"BusinessDate", "2026-12-16"},
                         {"CreateDateTime", "2026-12-16 09:05"}, {"UpdateLog", ""},
                         {"isAudit", "n"}, {"Auditor", ""}, {"AuditDate", ""},
                         {"CurPosName", "TICKET1"}, {"Memo", "带客6位"}, {"isTransfer", "n"},
                         {"isBackup", "n"}}));
    }

    // Cash paid out without the station's business day or shift is refused, nothing stored.
    void refusedWithoutDayOrShift_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("shift");
        // Each row leaves out one of the two values and keeps the other, so that either one
        // missing is shown to be enough for a refusal.
        QTest::newRow("no shift") << "2026-12-16"
                                  << "";
        QTest::newRow("no business date") << "" << QStringLiteral("白班");
    }
    void refusedWithoutDayOrShift()
    {
        QFETCH(QString, day);
        QFETCH(QString, shift);
        CommissionPayments logic(app->ctx(), list);
        // The entry, approver and kind are those of a payment that otherwise succeeds, so the
        // DbError can come just from the missing day or shift.
        QVERIFY_THROWS_EXCEPTION(
            DbError, logic.save(entryOf(QStringLiteral("刘师傅"), QStringLiteral("60"), {}),
                                QStringLiteral("经理甲"), CommissionPayments::paymentKind(db()),
                                day, shift));
        QCOMPARE(test::rowsOf(db(), QStringLiteral("KF_OpenRakeOff")), 0);
    }

    // Without a cash kind of the deposit kinds the kind's columns stay empty.
    void noCashKind()
    {
        // XianJin is the kind the other tests are paid in. Once it is no deposit kind,
        // paymentKind() finds no cash kind, and the payment is still stored instead of being
        // refused.
        db().exec(QStringLiteral("UPDATE CW_CheckoutType SET isDeposit = 'n' WHERE CheckTypeID = 'XianJin'"));
        save(entryOf(QStringLiteral("刘师傅"), QStringLiteral("60"), {}));
        COMPARE_COLUMNS(oneRow(db(), QStringLiteral("SELECT * FROM KF_OpenRakeOff")),
                        (QVariantMap{{"CheckTypeID", ""}, {"CheckTypeName", ""}, {"CheckGroupName", ""}}));
    }

    // The time part repeats every day: the same moment a day later takes the next
    // millisecond rather than a number in use.
    void timeKeyRepeatsNextDay()
    {
        save(entryOf(QStringLiteral("刘师傅"), QStringLiteral("60"), {}));
        // The full serials would differ by their date anyway; it is KTSN that would clash,
        // 090503007 on both days. The second payment therefore moves on to 008, and its full
        // serial moves with it.
        app->clock.set(QDateTime(kPaidDay.addDays(1), QTime(9, 5, 3, 7)));
        QCOMPARE(save(entryOf(QStringLiteral("陈导游"), QStringLiteral("80"), {})),
                 QStringLiteral("20261217090503008"));
    }

    // Two stations saving in one millisecond of the clock: two payments, two numbers.
    void sameMillisecond()
    {
        // The login and the payment kind are read once before the race, so the stations compete
        // over nothing but the saving.
        const QString opLsh = app->ctx().pubDm().qryLogin.text(QStringLiteral("OpLsh"));
        const RakeoffPaymentKind kind = CommissionPayments::paymentKind(db());
        const QList<QStringList> results =
            test::Race(app->databases().branch(), 2).run(5, [&](Db&, int s, int) {
                // Each station has a context, a login and a dataset of its own, named TICKET1 and
                // TICKET2 from s 0 and 1. The payment goes through that context, so the connection
                // the race hands over stays unnamed.
                test::StationContext station(*app, QStringLiteral("TICKET%1").arg(s + 1));
                station.loginAs(opLsh);
                Dataset rows;
                return CommissionPayments(station.ctx(), rows)
                    .save(entryOf(QStringLiteral("刘师傅"), QStringLiteral("60"), {}),
                          QStringLiteral("经理甲"), kind, QStringLiteral("2026-12-16"),
                          QStringLiteral("白班"));
            });
        QSet<QString> serials;
        for (const QStringList& round : results)
            for (const QString& r : round) {
                // The ten payments differ in their milliseconds alone: a number in use is passed
                // by a step of one, so the 14 digits down to the second stay those of the clock,
                // and three more make 17.
                QVERIFY2(r.startsWith(u"20261216090503"), qPrintable(r));
                QCOMPARE(r.size(), 17);
                serials.insert(r);
            }
        // Five rounds of two stations give ten payments. The set drops repeated serials, so a size
        // of 10 means that none was given out twice; the row count then shows that all were
        // stored.
        QCOMPARE(serials.size(), 10);
        QCOMPARE(rowsOf(db(), QStringLiteral("KF_OpenRakeOff")), 10);
        // KTSN is counted on its own because it lacks the date and so is the narrower of the two
        // numbers.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT KTSN) FROM KF_OpenRakeOff")).toInt(), 10);
    }

    // The list by the computer's calendar date and, when given, the operator.
    void listByDatesAndOperator_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QStringList>("expected");
        // The day runs from 00:00, which takes in the second row. The first row, 23:59 the evening
        // before, stays out, and so does the last one, which lies on this very day but belongs to
        // module SN.
        QTest::newRow("one day") << "2026-12-15" << "2026-12-15" << "" << QStringList{"乙", "丙"};
        QTest::newRow("two days") << "2026-12-15" << "2026-12-16" << "" << QStringList{"乙", "丙", "丁"};
        // The end date covers its whole day: a payment at 23:59 is still found, though its stamp
        // as text is longer and sorts after the bare date.
        QTest::newRow("last minute of the day") << "2026-12-14" << "2026-12-14" << "" << QStringList{"甲"};
        // The dates take in all four payments of this module, so the name alone narrows them to
        // one. The spaces around it are ignored.
        QTest::newRow("by operator") << "2026-12-14" << "2026-12-16" << " 钱售票 " << QStringList{"丙"};
        QTest::newRow("none") << "2026-12-17" << "2026-12-20" << "" << QStringList{};
    }
    void listByDatesAndOperator()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, operatorName);
        QFETCH(QStringList, expected);
        const struct {
            const char *agent, *created, *op, *module;
        } rows[] = {{"甲", "2026-12-14 23:59", "孙售票", "JSF"},
                    {"乙", "2026-12-15 00:00", "孙售票", "JSF"},
                    {"丙", "2026-12-15 18:30", "钱售票", "JSF"},
                    {"丁", "2026-12-16 08:00", "孙售票", "JSF"},
                    {"别处", "2026-12-15 12:00", "孙售票", "SN"}};
        int n = 0;
        // Inserted in the order of their times, with 1 to 5 as both serial and KTSN, so each row
        // has numbers of its own and the expected lists follow the same order.
        for (const auto& r : rows)
            db().exec(QStringLiteral("INSERT INTO KF_OpenRakeOff (OpLsh, KTSN, SalerName,"
                                     " CreateDateTime, Operator, MokuanID, Amount) VALUES (:l, :l,"
                                     " :a, :c, :o, :m, 10)"),
                      {{QStringLiteral("l"), QString::number(++n)},
                       {QStringLiteral("a"), QString::fromUtf8(r.agent)},
                       {QStringLiteral("c"), QString::fromLatin1(r.created)},
                       {QStringLiteral("o"), QString::fromUtf8(r.op)},
                       {QStringLiteral("m"), QString::fromLatin1(r.module)}});
        CommissionPayments(app->ctx(), list).search(from, to, operatorName);
        QCOMPARE(agents(list), expected);
    }

    // Paid at 01:30 before a 06:00 day start: the business day is yesterday, the stamp
    // today; the list of today shows it, the list of yesterday does not.
    void afterMidnight()
    {
        app->clock.set(QDateTime(kPaidDay, QTime(1, 30)));
        // Half past one lies before the day start of 06:00, so this gives 2026-12-15 while the
        // clock already says the 16th. The stored row below must carry both dates.
        const QString businessDate =
            BusinessDay(app->clock.now(), QStringLiteral("06:00")).toString(u"yyyy-MM-dd");
        save(entryOf(QStringLiteral("刘师傅"), QStringLiteral("60"), {}), businessDate);
        COMPARE_COLUMNS(oneRow(db(), QStringLiteral("SELECT * FROM KF_OpenRakeOff")),
                        (QVariantMap{{"BusinessDate", "2026-12-15"},
                                     {"CreateDateTime", "2026-12-16 01:30"}}));
        CommissionPayments payments(app->ctx(), list);
        payments.search(QStringLiteral("2026-12-16"), QStringLiteral("2026-12-16"), {});
        QCOMPARE(agents(list), QStringList{QStringLiteral("刘师傅")});
        // The same dataset is searched again, so the row of the first search must be gone as well.
        payments.search(QStringLiteral("2026-12-15"), QStringLiteral("2026-12-15"), {});
        QVERIFY(list.isEmpty());
    }
};

// The window over the demo venue: the approver's confirmation, the form and where it
// went, the list.
class TstCheckRakeoff : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }

    // The window prints from a template in the program folder, which for a test is the app's own.
    // The template is taken from the build's bin folder, found relative to the test program.
    // QFile::copy creates no folders, hence the mkpath, and overwrites nothing, so the template
    // must not be there yet.
    void copyTemplate()
    {
        const QString src = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../bin/ReportFile/YingYe/CwRakeoffMoney.kvr"));
        const QString dst = app->ctx().programFile(TFrmPub_CheckRakeoff::templateFile());
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QVERIFY(QFile::copy(src, dst));
    }
    // The approver types his staff number and password at the supervisor login.
    void approverTypes(const QStringList& passwords)
    {
        // The handler runs later, inside the click on save, so it captures the passwords by value.
        // It shows the dialog itself, since isVisible() is how it learns that a confirmation or
        // the last allowed attempt has closed it; the passwords left over are then not typed.
        app->dialogs.on(QStringLiteral("TFrmSys_CardAuditLogin"), [=](QDialog& d) {
            auto& auth = static_cast<TFrmSys_CardAuditLogin&>(d);
            auth.show();
            for (const QString& p : passwords) {
                if (!auth.isVisible())
                    break;
                auth.EdtCardNo->setText(QStringLiteral("0009"));
                auth.EdtPassWord->setText(p);
                auth.BtnOkClick();
            }
            return auth.result();
        });
    }
    // The caller holds the window as a local, so it is destroyed at the end of the test and before
    // cleanup drops the app whose context it uses.
    std::unique_ptr<TFrmPub_CheckRakeoff> openWindow()
    {
        auto w = std::make_unique<TFrmPub_CheckRakeoff>(app->ctx());
        w->show();
        return w;
    }
    // The approver typed here is deliberately not the one who logs in as 0009, so a test can tell
    // which of the two names was stored.
    void fill(TFrmPub_CheckRakeoff& w)
    {
        w.EdtSalerName->setText(QStringLiteral("黄师傅"));
        w.EdtPhone->setText(QStringLiteral("13600136003"));
        w.EdtCarCode->setText(QStringLiteral("粤B·T5678"));
        w.EdtYSDH->setText(QStringLiteral("DY0200"));
        w.EdtAmount->setText(QStringLiteral("88"));
        w.EdtCheckOperator->setText(QStringLiteral("王某"));
        w.EdtMemo->setText(QStringLiteral("带客8位"));
    }
    // The demo venue brings payments of its own, so tests compare this count before and after
    // instead of expecting a fixed number.
    int payments() { return rowsOf(db(), QStringLiteral("KF_OpenRakeOff")); }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app);
        copyTemplate();
        // 吴经理 (0009) alone approves payouts.
        db().exec(QStringLiteral("UPDATE Sys_Account SET isKeyAudit = 'n'"));
        // Added between the two updates: the first takes the right from all the demo's accounts,
        // the second finds this one by its number and grants it. The password is the one
        // approverTypes() enters for a confirmation.
        app->addOperator(QStringLiteral("0009"), QStringLiteral("吴经理"), QStringLiteral("p9"));
        db().exec(QStringLiteral("UPDATE Sys_Account SET isKeyAudit = 'y' WHERE EmployeSN = '0009'"));
    }
    void cleanup() { app.reset(); }

    // The approver confirms; the stored name is his, not the text typed in the field.
    void paymentOnARecordingPrinter()
    {
        // Declared before the window, which keeps a pointer to it, and therefore destroyed after
        // it.
        RecordingBillPrinter printer;
        auto w = openWindow();
        w->setPrinter(&printer);
        QCOMPARE(w->EdtOperator->text(), QStringLiteral("孙售票"));
        // The window took the server's time for its clock.
        QCOMPARE(w->EdtTime->text(), app->clock.now().toString(QStringLiteral("HH:mm")));
        QVERIFY(!w->EdtOperator->isEnabled());
        const int before = w->qryRakeoff.rowCount();
        fill(*w);
        // Has to be set up before the click: saving opens the login dialog and waits for its
        // answer within that click.
        approverTypes({QStringLiteral("p9")});
        w->BtnSave->click();
        QCOMPARE(app->dialogs.shown, QStringList{QStringLiteral("TFrmSys_CardAuditLogin")});
        // Success is the first message and the note about the printer the last, checked further
        // down: the payment is reported as done before the form is printed.
        QCOMPARE(app->prompt.texts().first(), QStringLiteral("操作成功!"));
        const QString opLsh = db().scalar(QStringLiteral("SELECT OpLsh FROM KF_OpenRakeOff WHERE"
                                                         " YSDH = 'DY0200'")).toString();
        QCOMPARE(opLsh.size(), 17);
        QCOMPARE(opLsh.left(8), app->clock.now().toString(QStringLiteral("yyyyMMdd")));
        // The serial without its first eight digits must be the KTSN. The business date is taken
        // from the window, not the calendar, as the test may run between midnight and the start of
        // the business day.
        COMPARE_COLUMNS(oneRow(db(), QStringLiteral("SELECT * FROM KF_OpenRakeOff WHERE SalerName = '黄师傅'"
                                                    " AND YSDH = 'DY0200'")),
                        (QVariantMap{{"KTSN", opLsh.mid(8)}, {"CheckOperator", "吴经理"}, {"Amount", 88},
                                     {"Operator", "孙售票"}, {"CurPosName", "TICKET1"},
                                     {"BusinessDate", w->CurBusinessDate}}));
        // The emptied name and the amount of 0 also guard against paying twice: another press of
        // save would be refused by the first check.
        for (QLineEdit* e : {w->EdtSalerName, w->EdtPhone, w->EdtCarCode, w->EdtYSDH,
                             w->EdtCheckOperator, w->EdtMemo})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(w->EdtAmount->text(), QStringLiteral("0"));
        // The list is read again after the save and stands on the new payment, which is what the
        // serial of its current row shows.
        QCOMPARE(w->qryRakeoff.rowCount(), before + 1);
        QCOMPARE(w->qryRakeoff.text(QStringLiteral("OpLsh")), opLsh);
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs.first().title, QStringLiteral("佣金单-") + opLsh);
        QCOMPARE(printer.jobs.first().pages, 1);
        QCOMPARE(app->prompt.last(), QStringLiteral("佣金单已送打印机: "));
        // The fields are empty by now, so these lines must come from the saved payment: 88 is
        // printed as 88.00, and the approver is the one who confirmed.
        const QStringList lines = texts(w->prepareForm());
        QVERIFY2(lines.contains(QStringLiteral("佣金金额: 88.00 元")), qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(QStringLiteral("提佣人: 黄师傅")));
        QVERIFY(lines.contains(QStringLiteral("审核人: 吴经理")));
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("TFrmPub_CheckRakeoff")));
        w->pgc->setCurrentIndex(1);
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("TFrmPub_CheckRakeoff-list")));
    }

    // Three wrong passwords refuse: nothing is paid and the fields stay for another try.
    void wrongPasswordThreeTimes()
    {
        RecordingBillPrinter printer;
        auto w = openWindow();
        w->setPrinter(&printer);
        fill(*w);
        const int before = payments();
        // The fourth password is the right one. It must not be reached, because the dialog closes
        // after the third wrong one; if it stayed open, the payment would go through and the count
        // below would differ.
        approverTypes({QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("x3"),
                       QStringLiteral("p9")});
        w->BtnSave->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("审核人未确认,佣金未支付!"));
        QCOMPARE(payments(), before);
        QVERIFY(printer.jobs.isEmpty());
        QCOMPARE(w->EdtSalerName->text(), QStringLiteral("黄师傅"));
        QCOMPARE(w->EdtCheckOperator->text(), QStringLiteral("王某"));
    }

    // A refused entry never asks the approver.
    void refusedEntryAsksNobody()
    {
        auto w = openWindow();
        fill(*w);
        // All else in the entry is valid, so the amount alone stops it. The list of shown dialogs
        // must stay empty, as the check comes before the approver's login.
        w->EdtAmount->setText(QStringLiteral("-5"));
        w->BtnSave->click();
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("请输入佣金金额!")});
        QVERIFY(app->dialogs.shown.isEmpty());
    }

    // A save that fails shows the driver's text and keeps the fields.
    void failedSaveKeepsTheFields()
    {
        auto w = openWindow();
        fill(*w);
        approverTypes({QStringLiteral("p9")});
        // Renamed after the window has opened, since opening it already reads the list from this
        // table. The approver still confirms, and it is the insert that fails. The name is put
        // back before the checks, so a failed check leaves the table in place.
        db().exec(QStringLiteral("ALTER TABLE KF_OpenRakeOff RENAME TO X_Rakeoff"));
        w->BtnSave->click();
        db().exec(QStringLiteral("ALTER TABLE X_Rakeoff RENAME TO KF_OpenRakeOff"));
        QVERIFY2(app->prompt.last().startsWith(QStringLiteral("佣金支付失败: ")),
                 qPrintable(app->prompt.last()));
        QCOMPARE(app->prompt.entries.last().icon, Prompt::Icon::Error);
        QCOMPARE(w->EdtSalerName->text(), QStringLiteral("黄师傅"));
        QCOMPARE(w->EdtAmount->text(), QStringLiteral("88"));
    }

    // A machine without a printer keeps the form as a PDF in PrintOut/ and says so.
    void noPrinterGivesAPdf()
    {
        // With a default printer the form would really be printed and no PDF made, so the test has
        // nothing to look at there.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        auto w = openWindow();
        fill(*w);
        approverTypes({QStringLiteral("p9")});
        w->BtnSave->click();
        QVERIFY2(w->lastPrinted.startsWith(app->ctx().programFile(QStringLiteral("PrintOut"))),
                 qPrintable(w->lastPrinted));
        QVERIFY(w->lastPrinted.endsWith(QStringLiteral(".pdf")));
        QVERIFY(QFileInfo(w->lastPrinted).size() > 0);
        QCOMPARE(app->prompt.last(), QStringLiteral("本机没有打印机,佣金单已保存为:\n") + w->lastPrinted);
    }

    // The number pad and the employee picker fill their fields; cancelling leaves them.
    void padAndPicker_data()
    {
        QTest::addColumn<QString>("returned");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("approver");
        QTest::newRow("values") << "66.5" << "66.5" << "吴经理";
        // Both dialogs report a cancel by the text "n", not by their result: the handlers below
        // return Accepted either way. The fields must then keep their starting values, 0 and
        // empty.
        QTest::newRow("cancelled") << "n" << "0" << "";
    }
    void padAndPicker()
    {
        QFETCH(QString, returned);
        QFETCH(QString, amount);
        QFETCH(QString, approver);
        auto w = openWindow();
        app->dialogs.on(QStringLiteral("TFrmPub_NumberKeyboard"), [=](QDialog& d) {
            static_cast<TFrmPub_NumberKeyboard&>(d).InputText = returned;
            return int(QDialog::Accepted);
        });
        app->dialogs.on(QStringLiteral("TFrmHR_EmployeChoice"), [=](QDialog& d) {
            // An empty expected approver marks the cancelled row, where the picker hands back the
            // "n" instead of a name.
            static_cast<TFrmHR_EmployeChoice&>(d).EmployeName = approver.isEmpty() ? returned : approver;
            return int(QDialog::Accepted);
        });
        w->BtnAmount->click();
        w->BtnCheckOperator->click();
        QCOMPARE(w->EdtAmount->text(), amount);
        QCOMPARE(w->EdtCheckOperator->text(), approver);
    }

    // The list of the demo's week, by the dates and the "经手人" field.
    void listOfTheWeek()
    {
        // The demo made in the afternoon: the list goes by the computer's date, and after
        // midnight today's payment still lies on the day before.
        app.reset();
        // The demo from init is dropped first and a new one made with its clock held at 15:00
        // today. The form's template is not copied again, as nothing is printed here.
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app, QDateTime(QDate::currentDate(), QTime(15, 0)));
        auto w = openWindow();
        // The window opens on today alone, which holds one of the demo's payments.
        QCOMPARE(w->qryRakeoff.rowCount(), 1);
        // Six days back and today make seven days, and with one payment a day seven rows, whose
        // amounts the footer adds up to 650.00.
        w->DtpStart->setDate(app->clock.today().addDays(-6));
        w->BtnQuery->click();
        QCOMPARE(w->qryRakeoff.rowCount(), 7);
        QCOMPARE(w->RakeoffGrid->datasetModel()->footerText(1), QStringLiteral("650.00"));
        w->EdtOperatorFilter->setText(QStringLiteral("钱售票"));
        w->BtnQuery->click();
        QVERIFY(w->qryRakeoff.isEmpty());
    }
};

// The test classes use Q_OBJECT inside a .cpp, so the moc output included below has to follow
// them: it needs their full definitions.
KORVANE_TEST_CLASS(TstCommissionPayments)
KORVANE_TEST_CLASS(TstCheckRakeoff)
#include "tst_commission.moc"
