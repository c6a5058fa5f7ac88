/*
 * Checks how one business day's payments, checkouts and card records become a shift handover
 * sheet. init() writes a morning and an evening shift plus rows that must stay out, and
 * ChangeClassLogic::build() turns them into a HandoverSheet and fills six datasets. The tests then
 * vary the shift, the cashier, the link to the head office and the clock, and compare sums worked
 * out from the rows of init(). The last one goes through the window as far as a rendered page.
 */
#include "DeskAuditFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "frontdesk/deskaudit/ChangeClass.h"
#include "frontdesk/deskaudit/ChangeClassLogic.h"
#include "report/ReportEngine.h"
#include "services/CardValueOpLog.h"
#include "tools/korvane-db/VenueInit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTest>

using namespace korvane;

// The handover sheet on two shifts with two currencies and card payments: its sums, the
// lists, and the foot with the top-ups.
class TstHandover : public QObject {
    Q_OBJECT
    test::DeskAuditFixture f;
    Db& db() { return f.db(); }
    // Reads the branch from the login dataset, so it can be called only once setUp() has run.
    QString hotel() { return QStringLiteral("") + f.app->ctx().pubDm().qryLogin.text("HotelID"); }

    // The caller owns the six datasets, because the logic object in build() is gone when it
    // returns and the tests still read the rows.
    struct Sets {
        Dataset pay, cards, credit, head, detail, vars;
    };
    // An empty shift or cashier means no restriction. The day is fixed, so a test for another day
    // has to call the logic itself.
    HandoverSheet build(Sets& s, const QString& shift = {}, const QString& cashier = {})
    {
        ChangeClassLogic logic(f.app->ctx(), s.pay, s.cards, s.credit, s.head, s.detail, s.vars);
        return logic.build({"2024-03-10", shift, cashier});
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Morning: cash 300 and 80 US dollars at 6.5; evening: cash 200 by another cashier.
        f.checkout("SN01", "KP01",
                   {{"RiceMarketName", "早班"},
                    {"Operator", "李收银"},
                    {"FeeMoney", 10},
                    {"InvoiceMoney", 300},
                    {"InGiftsMoney", 50}});
        f.payment("SN01", "KP01", "XianJin", "300",
                  {{"RiceMarketName", "早班"}, {"Operator", "李收银"}});
        // The amount is in dollars and the rate turns it into 80 x 6.5 = 520 for the total.
        f.payment("SN01", "KP01", "MeiYuan", "80",
                  {{"RiceMarketName", "早班"},
                   {"Operator", "李收银"},
                   {"ToRmbRate", "6.5"},
                   {"CheckTypeName", "美元"}});
        f.checkout("SN02", "KP02",
                   {{"RiceMarketName", "晚班"}, {"Operator", "赵收银"}, {"FeeMoney", 5}});
        f.payment("SN02", "KP02", "XianJin", "200",
                  {{"RiceMarketName", "晚班"}, {"Operator", "赵收银"}});
        // A payment of the day before: if its 999 shows up in a sum, the date filter has failed.
        f.payment("SN09", "KP09", "XianJin", "999", {{"CheckDate", "2024-03-09"}});
        // Card operations: top-ups of the morning and a credit charge of another branch.
        const QString h = hotel();
        // A stored-value top-up counts as CardValue less ZsCardValue, here 400 - 50 = 350.
        f.cardLog({{"HotelID", h},
                   {"CardTypeID", "IdCard"},
                   {"OpTypeFlag", "CZ"},
                   {"CheckTypeName", "现金"},
                   {"CardValue", 400},
                   {"ZsCardValue", 50},
                   {"BanCiName", "早班"},
                   {"Operator", "李收银"}});
        // Same card type, way of paying and shift as the one above, so the two share one line of
        // the foot: 350 + 150 = 500.
        f.cardLog({{"HotelID", h},
                   {"CardTypeID", "IdCard"},
                   {"OpTypeFlag", "CZ"},
                   {"CheckTypeName", "现金"},
                   {"CardValue", 200},
                   {"ZsCardValue", 50},
                   {"BanCiName", "早班"},
                   {"Operator", "李收银"}});
        // A count card goes the other way: ZsCardValue is what counts, so this adds 120 and the 10
        // is ignored.
        f.cardLog({{"HotelID", h},
                   {"CardTypeID", "JiCiCard"},
                   {"OpTypeFlag", "CZ"},
                   {"CheckTypeName", "现金"},
                   {"CardValue", 10},
                   {"ZsCardValue", 120},
                   {"BanCiName", "晚班"},
                   {"Operator", "赵收银"}});
        // A spending record (XF) appears in the card list but adds nothing to the total or the
        // foot.
        f.cardLog({{"HotelID", h},
                   {"CardTypeID", "IdCard"},
                   {"OpTypeFlag", "XF"},
                   {"CardValue", 88},
                   {"BanCiName", "晚班"},
                   {"Operator", "赵收银"}});
        // A top-up at another branch; its 1000 must reach neither the card list nor the total.
        f.cardLog({{"HotelID", "OTHER"},
                   {"CardTypeID", "IdCard"},
                   {"OpTypeFlag", "CZ"},
                   {"CheckTypeName", "现金"},
                   {"CardValue", 1000},
                   {"BanCiName", "早班"}});
        // The credit list is not limited to the own branch, so this row is listed there, yet its
        // 358 is not part of the total.
        f.cardLog({{"HotelID", "OTHER"},
                   {"CardTypeID", "GuaZhang"},
                   {"OpTypeFlag", "XF"},
                   {"CardValue", 358},
                   {"BanCiName", "早班"}});
    }
    void cleanup() { f.tearDown(); }

    void wholeDayTotalsEachCurrency()
    {
        Sets s;
        const HandoverSheet sheet = build(s);
        QVERIFY(sheet.headOfficeRead);
        // With no shift or cashier chosen the sheet prints "whole day" and "all" in place of the
        // names.
        QCOMPARE(sheet.banCiName, QStringLiteral("全天"));
        QCOMPARE(sheet.operatorName, QStringLiteral("全部"));
        // One entry for each way of paying, not for each payment: the cash of both shifts is
        // merged into 300 + 200 = 500.
        QCOMPARE(sheet.kinds.size(), 2);
        QCOMPARE(sheet.kinds[0].checkTypeName, QStringLiteral("美元"));
        // realMoney stays in the currency that was paid, rmbMoney is the converted amount that
        // goes into the total.
        QCOMPARE(sheet.kinds[0].realMoney, Money::fromInt(80));
        QCOMPARE(sheet.kinds[0].rmbMoney, Money::fromInt(520));
        QCOMPARE(sheet.kinds[1].realMoney, Money::fromInt(500));
        // 500 cash + 520 from dollars + (400 - 50) + (200 - 50) stored value + 120 count card.
        QCOMPARE(sheet.total, Money::fromInt(1640));
        // The lines list only the top-ups, but the closing sum covers the payments too: 1020 + 500
        // + 120. Each line ends in \n\r, in that order, and the comparison is exact.
        QCOMPARE(sheet.footMemo,
                 QStringLiteral("卡类充值:\n\r   (C)现金:500.00\n\r   (J)现金:120.00\n\r"
                                "合计:1640.00\n\r"));
        // The heads of both checkouts are added up, 10 + 5; only SN01 has an invoice amount.
        QCOMPARE(s.head.money("FeeMoney"), Money::fromInt(15));
        QCOMPARE(s.head.money("InvoiceMoney"), Money::fromInt(300));
        // A foreign currency shows its own amount with the converted one in brackets.
        QCOMPARE(s.detail.text("MoneyText"), QStringLiteral("80.00 (折合520.00)"));
        QCOMPARE(s.pay.rowCount(), 3);
        QCOMPARE(s.cards.rowCount(), 4);  // this branch's stored-value and count cards
        QCOMPARE(s.credit.rowCount(), 1); // credit charges of every branch
        QCOMPARE(s.vars.text("RptFootMemo"), sheet.footMemo);
    }

    void oneShiftOrCashier_data()
    {
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<int>("payments");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("banci");
        // Morning: 300 cash + 520 from dollars + 500 of stored value = 1320. Evening: 200 cash +
        // 120 for the count card = 320.
        QTest::newRow("morning") << "早班"
                                 << "" << 2 << "1320.00"
                                 << "早班";
        QTest::newRow("evening") << "晚班"
                                 << "" << 1 << "320.00"
                                 << "晚班";
        // This cashier worked only the evening, so the sum is the same 320, but the shift was left
        // open and the sheet still says whole day.
        QTest::newRow("cashier") << ""
                                 << "赵收银" << 1 << "320.00"
                                 << "全天";
    }
    void oneShiftOrCashier()
    {
        QFETCH(QString, shift);
        QFETCH(QString, cashier);
        QFETCH(int, payments);
        QFETCH(QString, total);
        QFETCH(QString, banci);
        Sets s;
        const HandoverSheet sheet = build(s, shift, cashier);
        QCOMPARE(s.pay.rowCount(), payments);
        QCOMPARE(sheet.total.toString(2), total);
        QCOMPARE(sheet.banCiName, banci);
    }

    void noTopUpShowsOnlyTheTotal()
    {
        // Without top-ups their heading goes as well, not just the lines.
        QCOMPARE(HandoverFootMemo({}, Money::fromInt(500)), QStringLiteral("合计:500.00\n\r"));
    }

    // Without the head office the sheet still sums the branch's payments.
    void headOfficeDown()
    {
        // The link is closed before the new settings go in, so that build() has to connect again
        // and fails. Both the path and the address lead nowhere.
        f.app->ctx().headOffice().close();
        ConnectionSettings bad = f.app->ctx().headOffice().settings();
        bad.database = QStringLiteral("/nonexistent/dir/ho.db");
        bad.server = QStringLiteral("127.0.0.1:1");
        f.app->ctx().headOffice().configure(bad);
        Sets s;
        const HandoverSheet sheet = build(s);
        QVERIFY(!sheet.headOfficeRead);
        // 300 + 520 + 200 = 1020: the 620 of top-ups is missing, and headOfficeRead is what tells
        // the reader so.
        QCOMPARE(sheet.total, Money::fromInt(1020));
        QVERIFY(!s.cards.isOpen());
    }

    // A card payment of the evening shift taken after midnight: the card list of that
    // business day and shift shows it, the next day's does not.
    void cardPaymentAfterMidnight()
    {
        // The operation below carries only the code M77, so the F77 expected in the list has to
        // come from this member row.
        f.ho().exec("INSERT INTO HY_Member (MemberID, CardName, HotelID, CardTypeID, SumMoney, "
                    "JiFen) VALUES ('M77', 'F77', :h, 'IdCard', 500, 0)",
                    {{"h", hotel()}});
        // The clock stands on the 11th while the operation's business date is the 10th; the test
        // proves something only while the two differ.
        f.app->clock.set(QDateTime(QDate(2024, 3, 11), QTime(1, 30)));
        CardValueOp op;
        op.billNo = "SN02";
        op.cardCode = "M77";
        op.kind = "IdCard";
        op.opType = "XF";
        // Spending is written as a negative value, and the list shows it with its sign.
        op.cardValue = Money::fromInt(-60);
        op.businessDate = "2024-03-10";
        op.shiftName = "晚班";
        QVERIFY(WriteCardValueOpLog(f.app->ctx(), op));
        QStringList evening;
        {
            Sets s;
            build(s, "晚班");
            for (int r = 0; r < s.cards.rowCount(); ++r)
                evening << s.cards.valueAt(r, "CardFaceID").toString() + u'/' +
                               Money::fromVariant(s.cards.valueAt(r, "CardValue")).toString(2);
        }
        // Looks for one entry and not for the whole list, because init() also wrote evening card
        // records.
        QVERIFY2(evening.contains("F77/-60.00"), qPrintable(evening.join(", ")));
        Sets next;
        // Calls the logic directly because the helper build() always asks for the 10th.
        ChangeClassLogic logic(f.app->ctx(), next.pay, next.cards, next.credit, next.head,
                               next.detail, next.vars);
        logic.build({"2024-03-11", QString(), QString()});
        // No row at all: the list goes by the business date, not by the time at which the record
        // was written.
        QCOMPARE(next.cards.rowCount(), 0);
    }

    void windowOverTheDemoVenue()
    {
        // The demo is loaded on top of the rows of init(), which stay on 2024-03-10; the clock
        // then leaves that day.
        dbtool::loadDemoVenue(db(), f.ho(), {});
        f.app->clock.set(QDateTime::currentDateTime());
        // The demo's cashier, of the venue's own branch.
        f.app->loginAs(f.field("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0002'"));
        TFrmOv_ChangeClass w(f.app->ctx());
        w.show();
        QVERIFY(w.CbxBanCi->count() >= 3);
        // Called directly in place of a click. It builds the sheet and its pages, so the checks on
        // both must come after it.
        w.BtnFindClick();
        QVERIFY(!w.prepared().isEmpty());
        QVERIFY(w.qryCheckOutDetail.rowCount() >= 3);
        QVERIFY(w.sheet().footMemo.contains(QStringLiteral("(C)现金:500.00")));
        QVERIFY(test::saveScreenshot(&w, "shift-handover"));
        // pages.first() needs at least one page; the QVERIFY on prepared() above ends the test
        // before this line if there is none.
        QImage page = report::renderPage(w.prepared().pages.first(), 150);
        QVERIFY(page.save(QDir(test::screenshotDir()).filePath("shift-handover-sheet.png")));
    }
};

KORVANE_TEST_CLASS(TstHandover)
#include "tst_handover.moc"
