#include "MemberDeskFixture.h"
#include "StationContext.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "backoffice/members/MemberDetail.h"
#include "backoffice/members/QryInFrm.h"
#include "backoffice/members/StoredCardLogic.h"
#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/checkout/CheckoutRecords.h"
#include "frontdesk/memberdesk/MemberAnalyses.h"
#include "services/Operators.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

using namespace korvane;

// A card's road across two branches of one head office, each station working on its own
// branch database: issued at A, topped up at B, paid with at A, transferred at B.
class TstChainRoad : public QObject {
    Q_OBJECT
    test::MemberDeskFixture f;
    std::unique_ptr<test::TestDatabases> m_west;
    std::unique_ptr<test::StationContext> m_b;

    AppContext& a() { return f.ctx(); }
    AppContext& b() { return m_b->ctx(); }

    // The card's ledger: kind, branch, amount.
    QStringList ledger(const QString& card)
    {
        QStringList out;
        QSqlQuery q = f.ho().query("SELECT OpTypeFlag, HotelID, CardValue FROM HY_CardValueOpLog "
                                   "WHERE CardCode = :c ORDER BY CreateDate, CreateTime, CardOpLsh",
                                   {{"c", card}});
        while (q.next())
            out << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' +
                       Money::fromVariant(q.value(2)).toString(2);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f.setUpDesk();
        f.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
        // Branch A is 001; its cashier works there.
        f.db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '东湖店')");
        f.db().exec("UPDATE Sys_Account SET HotelID = '001'");
        f.app->loginAs(f.operatorKey);
        f.ho().exec("INSERT INTO HY_CardType (CardTypeID, CardTypeName, HotelID) VALUES ('VIP', "
                    "'金卡', '001')");
        // The head office's register of the chain's branches, as korvane-db join keeps it.
        f.ho().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '东湖店'), "
                    "('002', '西山店')");
        // Branch B, 002, on a database of its own and the same head office.
        m_west = std::make_unique<test::TestDatabases>();
        m_b = std::make_unique<test::StationContext>(*f.app, "WEST1", m_west->branch());
        b().headOffice().open(f.ho().settings());
        b().branch().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('002', '西山店')");
        b().branch().exec("UPDATE Sys_System SET HotelID = '002', HotelName = '西山店'");
        m_b->loginAs(createOperator(b().branch(), {"0201", "西山前台", "", "pw", "002", {4, 5, 28}}));
    }
    void cleanup()
    {
        m_b.reset();
        m_west.reset();
        f.tearDown();
    }

    void cardRoad()
    {
        // Issued at A through the card editor.
        {
            TFrmHy_MemberDetail w(a());
            w.EditMode = "add";
            w.show();
            w.EdtCardCode->setText("R001");
            w.EdtCardName->setText("R-001");
            w.EdtMemberName->setText("何思远");
            w.CmbCardType->setCurrentIndex(w.CmbCardType->findText("金卡"));
            w.BtnSaveClick();
            QCOMPARE(f.app->prompt.last(), QString("保存成功!"));
        }
        QCOMPARE(f.ho().scalar("SELECT HotelID FROM HY_Member WHERE MemberID = 'R001'").toString(),
                 QString("001"));

        // Topped up at B.
        {
            memberdesk::TopUpLogic topUp(b(), "IdCard");
            topUp.open();
            QVERIFY(topUp.checkCard("R001").found);
            memberdesk::TopUpForm form = f.form("R001", "1000", "1000");
            form.cksn = topUp.cksn();
            QCOMPARE(topUp.saveProblem(form).message, QString());
            const auto saved = topUp.save(form);
            QVERIFY2(saved.ok(), qPrintable(saved.message));
        }

        // Paid with at A.
        f.billAtCheckout("KP1", "001");
        PaymentRequest rq;
        rq.row = CheckoutRecords::newRow(a(), "KP1", "001", "2024-03-10", "早班");
        rq.row.checkTypeId = rq.row.checkTypeName = "IdCard";
        rq.row.realMoney = Money::fromInt(100);
        rq.row.vipType = rq.card.cardKind = "IdCard";
        rq.row.vipId = rq.card.cardNo = "R001";
        const PaymentOutcome paid = CardPayment(a()).pay(rq);
        QVERIFY2(paid.ok(), qPrintable(paid.message));

        // Transferred at B, part of it to another card of the chain.
        {
            f.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(11, 0)));
            memberdesk::TransferLogic transfer(b());
            transfer.open();
            QVERIFY(transfer.checkSource("R001").found);
            QVERIFY(transfer.checkTarget("M002").found);
            const memberdesk::TransferForm form{"R001",       "M002", "300", "XianJin", "00010008",
                                                "充值卡充值", "",     "",    "2024-03-10",
                                                transfer.sourceCksn(), "2024-03-10", "早班"};
            QCOMPARE(transfer.saveProblem(form).message, QString());
            const auto saved = transfer.save(form);
            QVERIFY2(saved.ok, qPrintable(saved.message));
        }

        // Each movement names the branch that made it; the card holds what its ledger sums.
        QStringList road = ledger("R001");
        road.sort();
        QCOMPARE(road, QStringList({"CZ 002 -300.00", "CZ 002 1000.00", "XF 001 -100.00"}));
        QCOMPARE(f.cardBalance("R001").toString(2), QString("600.00"));
        QCOMPARE(f.ledgerSum("R001").toString(2), QString("600.00"));
        QVERIFY(ledger("M002").contains("CZ 002 300.00"));
        // Branch A's books hold its payment, branch B's none of it.
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE VipID = 'R001'").toInt(), 1);
        QCOMPARE(b().branch().scalar("SELECT COUNT(*) FROM CY_CheckOutDetail").toInt(), 0);

        // The month's top-ups are of all branches, told apart by 店号; the card list of
        // the back office is the operator's branch's.
        QStringList hotels;
        QSqlQuery q = b().headOffice().query(memberdesk::MonthListSql(),
                                             memberdesk::MonthListParams(QDate(2024, 3, 10)));
        while (q.next())
            if (q.value("CardCode").toString() == u"R001")
                hotels << q.value("HotelID").toString();
        QVERIFY2(hotels.contains("002"), qPrintable(hotels.join(u' ')));
        for (const auto& [ctx, sees] : {std::pair{&a(), true}, std::pair{&b(), false}}) {
            Dataset cards(&ctx->headOffice()), image(&ctx->headOffice());
            members::StoredCardLogic list(cards, image);
            list.OpenList(ctx->pubDm().qryLogin.text("HotelID"));
            QCOMPARE(cards.locate("MemberID", "R001"), sees);
        }
        // The card analysis at B reaches A among the chain's branches: the movements of the
        // cards A issued, wherever they were made.
        TFrmHY_QryInFrm query(b());
        query.PageKey = "tbHYFX";
        query.show();
        query.page("tbHYFX").hotel->setEditText("东湖店");
        query.BtnSaveClick();
        QVERIFY2(m_b->prompt.texts().isEmpty(), qPrintable(m_b->prompt.texts().join(u' ')));
        QCOMPARE(query.ResultHotelID, QString("001"));
        QStringList found;
        QSqlQuery rows = f.ho().query(query.ResultQuery.sql, query.ResultQuery.params);
        while (rows.next())
            found << rows.value("CardCode").toString() + u' ' + rows.value("HotelID").toString();
        found.sort();
        QCOMPARE(found, QStringList({"R001 001", "R001 002", "R001 002"}));
        // So does the desk's reminder query.
        TFrmHY_QryWinHlp reminders(b());
        reminders.PageKey = "BirthDay";
        reminders.show();
        QComboBox* branchBox = reminders.page("BirthDay").hotel;
        QVERIFY(branchBox->findText("东湖店") > 0);
        QCOMPARE(branchBox->itemData(branchBox->findText("东湖店")).toString(), QString("001"));
    }
};

KORVANE_TEST_CLASS(TstChainRoad)
#include "tst_chainroad.moc"
