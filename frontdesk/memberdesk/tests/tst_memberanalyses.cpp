/*
 * Checks the member analyses on a small set of cards whose dates sit right at or beside the limits
 * of the ranges queried. init() builds the same cards at the head office before each data row,
 * with the clock fixed at 2026-03-20, so expected names and default periods can be written down by
 * hand. Some tests build a query through BuildMemberQuery, BuildBillQuery or BuildCardLogSummaries
 * and compare its result; others open the window and drive its query dialog through a registered
 * handler. Cards and the card log live at the head office, bills and their lines in the branch,
 * and a bill query with a card number goes through both.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "app/PubDM.h"
#include "backoffice/members/QryInFrm.h"
#include "db/Dataset.h"
#include "frontdesk/memberdesk/CardLogAnalyse.h"
#include "frontdesk/memberdesk/CardLogReportLogic.h"
#include "frontdesk/memberdesk/MemberAnalyses.h"
#include "frontdesk/memberdesk/MemberAnalysisLogic.h"
#include "report/ReportPreview.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QLineEdit>
#include <QTest>

using namespace korvane;
using namespace korvane::memberdesk;

// The member analyses over a few cards of every kind on two branches: the birthday and
// expiry statements, the member bill window and the card log summaries.
class TstMemberAnalyses : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    QString hotel; // the operator's branch

    Db& db() { return app->branch(); }
    Db& ho() { return app->ctx().headOffice(); }

    // Puts an expected list into the order names() uses, by character code, so the data rows can
    // list people in any order. Empty parts are skipped, so an empty expectation equals an empty
    // result.
    static QString sorted(const QString& list)
    {
        QStringList l = list.split(u',', Qt::SkipEmptyParts);
        l.sort();
        return l.join(u',');
    }
    // Runs a built query and joins the holders' names, sorted. Repeated names are kept, so a card
    // returned twice by the union makes the comparison fail.
    static QString names(Db& db, const BuiltQuery& q)
    {
        QStringList out;
        QSqlQuery r = db.query(q.sql, q.params);
        while (r.next())
            out << r.value(QStringLiteral("ClientName")).toString();
        out.sort();
        return out.join(u',');
    }
    // A birthday query with just the dates and mode set. The callback runs last, so a test can add
    // a condition or override what was set here. Mode 1 compares month and day, mode 0 the full
    // date.
    QString birthdays(const QString& from, const QString& to, int mode, const std::function<void(MemberQueryInput&)>& more = {})
    {
        MemberQueryInput in;
        in.pageKey = QStringLiteral("BirthDay");
        in.from = QDate::fromString(from, Qt::ISODate);
        in.to = QDate::fromString(to, Qt::ISODate);
        in.birthMode = mode;
        if (more)
            more(in);
        return names(ho(), BuildMemberQuery(in));
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The windows take "today" from this clock: the expiry window ends its period here and the
        // bill window starts on it.
        app->clock.set(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        const QString op = app->addOperator(QStringLiteral("0101"), QStringLiteral("王前台"), QStringLiteral("pw"), {666});
        db().exec(QStringLiteral("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('H1', '总店'), ('H2', '东湖分店')"));
        // The branch is put on the account before the login, and the tests take their branch from
        // the login row read after it.
        db().exec(QStringLiteral("UPDATE Sys_Account SET HotelID = 'H1'"));
        app->loginAs(op);
        hotel = app->ctx().pubDm().qryLogin.text(QStringLiteral("HotelID"));
        // The head office connection must be open before the inserts below go through ho().
        QVERIFY(app->ctx().pubDm().openHeadOffice());
        // name, branch, kind, sex, birthday, face, chip, expiry
        ho().exec(QStringLiteral(
            "INSERT INTO HY_Member (MemberID, CardName, MemberName, HotelID, CardTypeID, CardTypeName, Sex, Birthday, "
            "EndDate, SumMoney) VALUES "
            "('M1', 'F001', '张一', 'H1', 'VIP', '金卡', '男', '1980-03-15', '2026-03-05', 500), "
            "('M2', 'F002', '李二', 'H2', 'VIP', '金卡', '女', '1992-05-10', '2026-04-30', 80), "
            "('M3', 'F003', '王三', 'H1', 'PT', '银卡', '男', '1975-03-14', '2026-02-20', 0), "
            "('M4', 'F004', '赵四', 'H1', 'PT', '银卡', '女', '1988-05-11', '', 0), "
            "('M5', 'F005', '陈五', 'H1', 'VIP', '金卡', '男', '2000-12-25', '2026-03-01', 0), "
            "('M6', 'F006', '周六', 'H2', 'PT', '银卡', '男', '1990-01-05', '2026-03-20', 0)"));
        // Count cards, points cards and credit customers live in tables of their own, with other
        // column names than HY_Member: UnitName for the credit customer, for one, who has neither
        // sex nor card kind nor end date here.
        ho().exec(QStringLiteral(
            "INSERT INTO HY_JiCiCardDetail (CardCode, CardName, ClientName, HotelID, CardTypeID, CardTypeName, Sex, "
            "Birthday, EndDate, CanXfTimes) VALUES ('J1', 'C101', '孙七', 'H2', 'VIP', '金卡', '女', '1985-04-01', "
            "'2026-03-10', 8)"));
        ho().exec(QStringLiteral(
            "INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, ClientName, HotelID, CardTypeID, CardTypeName, Sex, "
            "Birthday, EndDate) VALUES ('P1', 'D201', '吴八', 'H1', 'PT', '银卡', '男', '1970-04-30', '2026-03-12')"));
        ho().exec(QStringLiteral(
            "INSERT INTO HY_QianYueKF (WldwID, UnitName, HotelID, Birthday) VALUES ('G1', '华美公司', 'H1', "
            "'1999-03-20')"));
    }
    void cleanup() { app.reset(); }

    // "生日" compares month and day within one year; "出生日期" the whole date.
    void birthdayRanges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("found");
        // 12-25 and 01-05 would both fall into these weeks, but with the year dropped the start,
        // 12-20, lies after the end, 01-10, and no birthday satisfies both limits.
        QTest::newRow("12-20 to 01-10: nobody") << "2026-12-20" << "2027-01-10" << 1 << "";
        // Both ends count: 张一 on 03-15 and 李二 on 05-10 are in, while 王三 on 03-14 and 赵四 on 05-11
        // miss by one day.
        QTest::newRow("03-15 to 05-10, any year")
            << "2026-03-15" << "2026-05-10" << 1 << "华美公司,吴八,孙七,张一,李二";
        QTest::newRow("March") << "2026-03-01" << "2026-03-31" << 1 << "华美公司,张一,王三";
        QTest::newRow("05-10 to 05-11") << "2026-05-10" << "2026-05-11" << 1 << "李二,赵四";
        QTest::newRow("one day") << "2026-12-25" << "2026-12-25" << 1 << "陈五";
        // With full dates the year decides: 1980, 1985, 1988 and 1990 are inside, 1975 and 1992
        // are not, whatever the month.
        QTest::newRow("出生日期") << "1980-01-01" << "1990-12-31" << 0 << "孙七,张一,周六,赵四";
    }
    void birthdayRanges()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, mode);
        QFETCH(QString, found);
        QCOMPARE(birthdays(from, to, mode), sorted(found));
    }

    // Each condition holds for every select of the union, not for one date case only.
    void birthdayConditionsRestrictEveryCard_data()
    {
        QTest::addColumn<QString>("hotelId");
        QTest::addColumn<QString>("cardType");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("found");
        // The period is the whole year by month and day, which admits everybody with a birthday,
        // so the condition under test alone decides who is left.
        QTest::newRow("branch") << "H2" << "" << "ALL" << "" << "孙七,周六,李二";
        QTest::newRow("card kind") << "" << "VIP" << "ALL" << "" << "孙七,张一,李二,陈五";
        QTest::newRow("sex") << "" << "" << "女" << "" << "孙七,李二,赵四";
        // The blanks around the number are trimmed before it is compared.
        QTest::newRow("face number") << "" << "" << "ALL" << " F002 " << "李二";
        QTest::newRow("chip number of a count card") << "" << "" << "ALL" << "J1" << "孙七";
        QTest::newRow("credit customer by name") << "" << "" << "ALL" << "华美公司" << "华美公司";
        // 华美公司 belongs to H1 too, but without a sex it drops out as soon as one is asked for; 赵四
        // drops out as a woman.
        QTest::newRow("credit customers keep no sex") << "H1" << "" << "男" << "" << "吴八,张一,王三,陈五";
        // The quotes are part of the text compared. Were the text spliced into the SQL instead of
        // bound, the condition would hold for everybody and the list would be full.
        QTest::newRow("typed text is a value") << "" << "" << "ALL" << "' OR '1'='1" << "";
    }
    void birthdayConditionsRestrictEveryCard()
    {
        QFETCH(QString, hotelId);
        QFETCH(QString, cardType);
        QFETCH(QString, sex);
        QFETCH(QString, card);
        QFETCH(QString, found);
        const QString got = birthdays("2026-01-01", "2026-12-31", 1, [&](MemberQueryInput& in) {
            in.hotelId = hotelId;
            in.cardTypeId = cardType;
            in.sex = sex;
            in.card = card;
        });
        QCOMPARE(got, sorted(found));
    }

    // Expiry in March 2026. 陈五 expires on the first day of the range and is included, 王三 (02-20)
    // and 李二 (04-30) are outside, and 赵四 has no end date and is never listed. The kind selects one
    // table of cards, 0 stands for all of them.
    void expiryWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("found");
        QTest::newRow("所有") << 0 << "" << "吴八,孙七,张一,陈五,周六";
        QTest::newRow("充值卡") << 1 << "" << "张一,陈五,周六";
        QTest::newRow("计次卡") << 2 << "" << "孙七";
        QTest::newRow("积分卡") << 3 << "" << "吴八";
        QTest::newRow("one card") << 0 << "D201" << "吴八";
    }
    void expiryWindow()
    {
        QFETCH(int, kind);
        QFETCH(QString, card);
        QFETCH(QString, found);
        MemberQueryInput in;
        in.pageKey = QStringLiteral("EndDate");
        in.from = QDate(2026, 3, 1);
        in.to = QDate(2026, 3, 31);
        in.cardKind = kind;
        in.card = card;
        QCOMPARE(names(ho(), BuildMemberQuery(in)), sorted(found));
    }

    // On show: stored-value and count cards from the first of the month to today.
    void expiryWindowOnShowAndCancel()
    {
        TFrmHY_EndDateAnalyse w(app->ctx());
        w.show();
        QCOMPARE(w.qryAnalyse.rowCount(), 4); // 张一, 陈五, 周六, 孙七
        // 吴八's card expires on 03-12, inside the period, so it is missing because of its kind:
        // points cards are not part of what the window shows at first. 周六 expires today and is
        // counted.
        QVERIFY(!w.qryAnalyse.locate(QStringLiteral("ClientName"), QStringLiteral("吴八")));
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("member_enddate_analyse")));
        // The dialog is given a start in 2020 and then cancelled. Had the date been taken over,
        // 王三's card, expired on 2026-02-20, would make it five rows, so four proves that
        // cancelling changes nothing.
        app->dialogs.on(QStringLiteral("TFrmHY_QryWinHlp"), [](QDialog& d) {
            d.show();
            auto& q = static_cast<TFrmHY_QryWinHlp&>(d);
            q.page(QStringLiteral("EndDate")).start->setDate(QDate(2020, 1, 1));
            return int(QDialog::Rejected);
        });
        w.btnQueryClick();
        QCOMPARE(w.qryAnalyse.rowCount(), 4);
    }

    // Unlike the expiry window, this one opens empty and waits for a query. The dialog has to
    // offer the birthday page and hide the expiry page.
    void birthdayWindowQueries()
    {
        TFrmHY_BirthDayAnalyse w(app->ctx());
        w.show();
        QCOMPARE(w.qryAnalyse.rowCount(), 0);
        app->dialogs.on(QStringLiteral("TFrmHY_QryWinHlp"), [](QDialog& d) {
            // Shown first because isVisible() of a page is false as long as its window is hidden.
            d.show();
            auto& q = static_cast<TFrmHY_QryWinHlp&>(d);
            const auto p = q.page(QStringLiteral("BirthDay"));
            // A test macro cannot return from this lambda, which yields an int. Rejecting the
            // dialog instead leaves the list empty, and the row count after the click fails the
            // test.
            if (!p.sheet->isVisible() || q.page(QStringLiteral("EndDate")).sheet->isVisible())
                return int(QDialog::Rejected);
            p.start->setDate(QDate(2026, 3, 1));
            p.end->setDate(QDate(2026, 3, 31));
            q.BtnSaveClick();
            return int(QDialog::Accepted);
        });
        w.btnQueryClick();
        // 张一, 王三 and 华美公司, born in three different years: the dialog starts out comparing month
        // and day.
        QCOMPARE(w.qryAnalyse.rowCount(), 3);
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("member_birthday_analyse")));
    }

    // Payments by group and card; a card that names nothing lists nothing.
    void billWindow_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("bills");
        // Groups are 0 for all, 1 stored value, 2 credit and 3 count cards. B5 has no card and B6
        // lies before the period, so neither appears even under "all".
        QTest::newRow("所有") << 0 << "" << true << "B1,B2,B3,B4";
        QTest::newRow("充值卡") << 1 << "" << true << "B1,B4";
        QTest::newRow("挂帐") << 2 << "" << true << "B2";
        QTest::newRow("计次卡") << 3 << "" << true << "B3";
        // Payments store the card's key, not what is printed on it: F001 must first be resolved to
        // M1 at the head office. B6 is also M1's but was paid on 03-01, outside the period.
        QTest::newRow("face number") << 1 << "F001" << true << "B1";
        QTest::newRow("credit customer by name") << 2 << "华美公司" << true << "B2";
        QTest::newRow("所有 with a card") << 0 << "C101" << true << "B3";
        QTest::newRow("unknown card") << 0 << "NOPE" << true << "";
        // F001 exists, but as a stored-value card. Under the credit group it resolves to nothing,
        // and the result has to be empty rather than unfiltered.
        QTest::newRow("card of another group") << 2 << "F001" << true << "";
        // Without a head office there is nothing to resolve the text with, so it is compared with
        // the stored key itself, and M2 finds B4.
        QTest::newRow("offline: as typed") << 0 << "M2" << false << "B4";
    }
    void billWindow()
    {
        QFETCH(int, group);
        QFETCH(QString, card);
        QFETCH(bool, connected);
        QFETCH(QString, bills);
        db().exec(QStringLiteral(
            "INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, CKSN, VipType, VipID, RealMoney, CheckDate) VALUES "
            "('D1', 'K1', 'B1', 'IdCard', 'M1', 100, '2026-03-20'), ('D2', 'K2', 'B2', 'GuaZhang', 'G1', 50, "
            "'2026-03-20'), ('D3', 'K3', 'B3', 'JiCiCard', 'J1', 1, '2026-03-19'), ('D4', 'K4', 'B4', 'IdCard', 'M2', "
            "30, '2026-03-20'), ('D5', 'K5', 'B5', '', '', 20, '2026-03-20'), ('D6', 'K6', 'B6', 'IdCard', 'M1', 10, "
            "'2026-03-01')"));
        BillQueryInput in;
        in.group = group;
        in.card = card;
        in.from = QDate(2026, 3, 19);
        in.to = QDate(2026, 3, 20);
        // The head office, or a null pointer when offline, is used to resolve the card; the
        // finished query then runs on the branch, where the payments are.
        const BuiltQuery q = BuildBillQuery(connected ? &ho() : nullptr, in);
        // The typed card must reach the query as a parameter and not appear in its text. Every
        // string contains the empty string, so a control character that is not in the SQL takes
        // its place when no card is given.
        QVERIFY(!q.sql.contains(card.isEmpty() ? QStringLiteral("\x01") : card));
        QStringList got;
        QSqlQuery r = db().query(q.sql, q.params);
        while (r.next())
            got << r.value(QStringLiteral("CKSN")).toString();
        got.sort();
        QCOMPARE(got.join(u','), bills);
    }

    // A payment row shows the lines of its bill (through CY_CheckOut), an empty list none.
    void billWindowShowsTheBillsLines()
    {
        db().exec(QStringLiteral("INSERT INTO CY_CheckOut (CKSN, KTSN, isCheckOut) VALUES ('B1', 'K1', 'y')"));
        db().exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, CKSN, VipType, VipID, "
                                 "RealMoney, CheckDate) VALUES ('D1', 'K1', 'B1', 'IdCard', 'M1', 100, '2026-03-20')"));
        // Of the five lines two are shown: 足疗 and the free 果盘. The cancelled line, the one inside
        // a set and the line of another bill, K2, are left out.
        db().exec(QStringLiteral(
            "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishName, Number, Price, isCheckOut, isItemOfSet, isCancel, "
            "isGive) VALUES ('L1', 'K1', '足疗', 1, 98, 'y', 'n', 'n', 'n'), ('L2', 'K1', '果盘', 1, 0, 'y', 'n', "
            "'n', 'y'), ('L3', 'K1', '退单', 1, 20, 'y', 'n', 'y', 'n'), ('L4', 'K1', '套餐内', 1, 0, 'y', 'y', "
            "'n', 'n'), ('L5', 'K2', '别单', 1, 5, 'y', 'n', 'n', 'n')"));
        TFrmHY_XiaoFeiAnalyse w(app->ctx());
        w.show();
        QCOMPARE(w.dtpStart->date(), QDate(2026, 3, 20));
        w.btnQueryClick();
        QCOMPARE(w.qryCheckOut.rowCount(), 1);
        QCOMPARE(w.qryBuyDish.rowCount(), 2);
        QCOMPARE(w.qryBuyDish.text(QStringLiteral("DishName")), QStringLiteral("足疗"));
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("member_xiaofei_analyse")));
        w.EdtCard->setText(QStringLiteral("NOPE"));
        w.btnQueryClick();
        // The lines of B1 were on display before, so this also proves that the lower list is
        // emptied when no payment is left, and does not keep the last bill.
        QCOMPARE(w.qryCheckOut.rowCount(), 0);
        QCOMPARE(w.qryBuyDish.rowCount(), 0);
    }

    // Two branches' cards: only this branch's count, opening lines only where rows exist
    // before the period, closing lines from 0, count-card money in the payment block.
    void cardLogSummaries()
    {
        const QString other = QStringLiteral("OTHER");
        // A9 lies after the period, the B rows belong to another branch and C1 is a credit
        // customer; each would change a figure below if it were counted. For count cards the value
        // column holds times and the bonus column the money paid.
        const char* rows[][9] = {
            // key, issuing branch, kind, op, pay kind, value, points, bonus, date
            {"A1", "", "IdCard", "CZ", "现金", "1000", "0", "100", "2026-02-01"},
            {"A2", "", "IdCard", "XF", "", "-300", "30", "0", "2026-02-10"},
            {"A3", "", "IdCard", "CZ", "现金", "550", "0", "50", "2026-03-05"},
            {"A4", "", "IdCard", "CZ", "银行卡", "200", "0", "0", "2026-03-06"},
            {"A5", "", "IdCard", "XF", "", "-120.5", "12", "0", "2026-03-07"},
            {"A6", "", "JiCiCard", "CZ", "现金", "10", "0", "880", "2026-03-08"},
            {"A7", "", "JiCiCard", "XF", "", "-2", "0", "0", "2026-03-09"},
            {"A8", "", "JiFenCard", "JF", "", "0", "25", "0", "2026-03-09"},
            {"A9", "", "IdCard", "CZ", "现金", "5000", "0", "0", "2026-04-01"},
            {"B1", "OTHER", "IdCard", "CZ", "现金", "777", "0", "0", "2026-03-05"},
            {"B2", "OTHER", "JiFenCard", "JF", "", "0", "99", "0", "2026-01-05"},
            {"C1", "", "GuaZhang", "CZ", "现金", "66", "0", "0", "2026-03-05"},
        };
        for (const auto& r : rows)
            ho().exec(QStringLiteral("INSERT INTO HY_CardValueOpLog (CardOpLsh, FkHotelID, HotelID, CardTypeID, "
                                     "OpTypeFlag, CheckTypeName, CardValue, JiFenValue, ZsCardValue, CheckoutDate) "
                                     "VALUES (:k, :fk, :fk, :t, :o, :c, :v, :j, :z, :d)"),
                      {{QStringLiteral("k"), QString::fromUtf8(r[0])},
                       {QStringLiteral("fk"), *r[1] ? other : hotel},
                       {QStringLiteral("t"), QString::fromUtf8(r[2])},
                       {QStringLiteral("o"), QString::fromUtf8(r[3])},
                       {QStringLiteral("c"), QString::fromUtf8(r[4])},
                       {QStringLiteral("v"), QString::fromUtf8(r[5])},
                       {QStringLiteral("j"), QString::fromUtf8(r[6])},
                       {QStringLiteral("z"), QString::fromUtf8(r[7])},
                       {QStringLiteral("d"), QString::fromUtf8(r[8])}});
        const CardLogSummary s = BuildCardLogSummaries(ho(), hotel, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
        // Opening: 1000 - 300 = 700. The top-ups of the period are 550 + 200 = 750, of which 50 is
        // bonus, so 700 and 50 are shown apart. Closing takes everything up to the end: 700 + 750
        // - 120.5 = 1329.5, and 30 + 12 = 42 points.
        QCOMPARE(s[0], QStringLiteral("充值卡(以发卡店为准):\n    上期消费结存:700\n    上期积分结存:30\n"
                                      "    本期充值:700\n    本期优惠:50\n    本期消费:120.5\n    本期积分:12\n"
                                      "本期消费结存:1329.5\n本期积分结存:42"));
        // No count card row precedes March, so there are no opening lines. 10 times bought less 2
        // used leaves 8, and the 880 received comes from the bonus column.
        QCOMPARE(s[1], QStringLiteral("计次卡(以发卡店为准):\n本期增加次数:10\n本期实收金额:880\n本期消费次数:2\n"
                                      "    本期积分:0\n本期消费结存:8\n本期积分结存:0"));
        // The other branch's 99 points from January would add an opening line here if the branch
        // were ignored.
        QCOMPARE(s[2], QStringLiteral("积分卡(以发卡店为准):\n    本期积分:25\n本期积分结存:25"));
        // Money really received: cash is 550 - 50 bonus + 880 for the count card = 1380. The 5000
        // of April, the other branch's 777 and the credit customer's 66 stay out.
        QCOMPARE(s[3], QStringLiteral("充值方式(以发卡店为准):\n    现金:1380\n    银行卡:200"));
    }

    // Window show: the grid tab, no rows, the headings; a query fills grid and report; a
    // missing template leaves the preview empty and the grid filled.
    void cardLogWindow_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::newRow("template") << true;
        QTest::newRow("missing template") << false;
    }
    void cardLogWindow()
    {
        QFETCH(bool, withTemplate);
        ho().exec(QStringLiteral("INSERT INTO HY_CardValueOpLog (CardOpLsh, FkHotelID, HotelID, HotelName, CardTypeID, "
                                 "CardGroupName, CardFaceID, ClientName, OpTypeFlag, CheckTypeName, CardValue, "
                                 "ZsCardValue, CheckoutDate, CreateDate, Operator) VALUES (:k, :h, :h, '总店', 'IdCard', "
                                 "'金卡', 'F001', '张一', 'CZ', '现金', 1000, 100, '2026-03-20', '2026-03-20', '王前台')"),
                  {{QStringLiteral("k"), QStringLiteral("L1")}, {QStringLiteral("h"), hotel}});
        // The report is looked for under the application's program directory, which here belongs
        // to the test. The template is copied there from the build's output, or left out on
        // purpose for the second data row.
        if (withTemplate) {
            const QString src = QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QStringLiteral("../bin/ReportFile/YingYe/CardOpLogDetail.kvr"));
            QVERIFY(QFileInfo::exists(src));
            QVERIFY(QDir().mkpath(app->programDir() + QStringLiteral("/ReportFile/YingYe")));
            QVERIFY(QFile::copy(src, app->programDir() + QStringLiteral("/ReportFile/YingYe/CardOpLogDetail.kvr")));
        }
        TFrmHY_CardLogAnalyse w(app->ctx());
        w.show();
        QCOMPARE(w.pgc->currentWidget(), w.tbFormat2);
        QCOMPARE(w.RptHead.rowCount(), 0);
        // Before a query the summary blocks already carry their headings, without figures.
        QCOMPARE(w.FootMemo[0], QStringLiteral("充值卡(以发卡店为准):"));
        // A cancelled dialog must not start the query. Registering a handler for the same dialog
        // again, as below, replaces this one.
        app->dialogs.on(QStringLiteral("TFrmHY_QryInFrm"), [](QDialog&) { return int(QDialog::Rejected); });
        w.btnQueryClick();
        QCOMPARE(w.RptHead.rowCount(), 0);
        app->dialogs.on(QStringLiteral("TFrmHY_QryInFrm"), [](QDialog& d) {
            d.show();
            auto& q = static_cast<TFrmHY_QryInFrm&>(d);
            const auto p = q.page(QStringLiteral("tbHYFX"));
            // Just the start is set; the end stays at the dialog's default, the clock's
            // 2026-03-20, as the date line of the report shows further down.
            p.start->setDate(QDate(2026, 3, 1));
            q.BtnSaveClick();
            return int(QDialog::Accepted);
        });
        w.btnQueryClick();
        QCOMPARE(w.RptHead.rowCount(), 1);
        QCOMPARE(w.RptRightStr, QStringLiteral("日期:2026-03-01 至 2026-03-20"));
        // 1000 credited less 100 bonus gives 900 received.
        QVERIFY(w.FootMemo[3].endsWith(QStringLiteral("现金:900")));
        // The page count tells the two rows apart: one page with the template, none without. The
        // grid is filled in both, and the missing template raises no message box.
        QCOMPARE(w.frPrv->pageCount(), withTemplate ? 1 : 0);
        QVERIFY(app->prompt.texts().isEmpty());
        if (withTemplate) {
            w.pgc->setCurrentWidget(w.tbFormat1);
            QVERIFY(test::saveScreenshot(&w, QStringLiteral("card_log_analyse_report")));
            w.pgc->setCurrentWidget(w.tbFormat2);
            QVERIFY(test::saveScreenshot(&w, QStringLiteral("card_log_analyse_grid")));
        }
    }
};

// As with any Q_OBJECT class defined in a .cpp file, the moc output is included after it, at the
// end.
KORVANE_TEST_CLASS(TstMemberAnalyses)
#include "tst_memberanalyses.moc"
