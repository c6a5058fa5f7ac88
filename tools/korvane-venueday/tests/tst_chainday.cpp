#include "ChainDay.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QSqlQuery>
#include <QTest>

using namespace korvane;
using namespace korvane::venueday;

namespace {

const InvariantResult* findInvariant(const QList<InvariantResult>& all, const QString& name)
{
    for (const InvariantResult& r : all)
        if (r.name == name)
            return &r;
    return nullptr;
}

const QString kCards = QStringLiteral("chain: stored-value card = its ledger over all branches");
const QString kBooks =
    QStringLiteral("chain: each branch's card payments = the head office's charges of that branch");
const QString kKeys = QStringLiteral("chain: every key unique across the chain");

// Two branches' databases and their head office, on the driver under test.
struct ChainDatabases {
    test::TestDatabases first{test::TestDatabases::Empty{}}, second{test::TestDatabases::Empty{}};
    QList<ConnectionSettings> list() const
    {
        return {first.branch(), second.branch(), first.headOffice()};
    }
};

// A quiet chain day of two branches, kept for the checker cases to plant their faults in.
struct SharedChain {
    ChainDatabases dbs;
    ChainResult day;
    Db ho, b1, b2;
    SharedChain()
    {
        ChainOptions o;
        o.databases = dbs.list();
        o.day.guests = 24;
        o.day.stations = 1;
        o.day.seed = 3;
        o.day.cardPayments = 12;
        o.day.countCardReads = 0;
        o.branchDown = false;
        o.headOfficeRestart = false;
        o.races = false;
        day = runChainDay(o);
        ho.open(dbs.first.headOffice());
        b1.open(dbs.first.branch());
        b2.open(dbs.second.branch());
    }
    QString dayText() const
    {
        return QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    }
};

} // namespace

class TstChainDay : public QObject {
    Q_OBJECT
    std::unique_ptr<SharedChain> m_chain;

private Q_SLOTS:
    // Each fault planted in a finished chain day (inside transactions rolled back after) is
    // found by the chain invariant that names it; the day as it ran holds all of them.
    void checkerFinds_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("invariant");
        QTest::addColumn<bool>("holds");
        QTest::newRow("the day as it ran") << "" << kCards << true;
        QTest::newRow("the day's books as they ran") << "" << kBooks << true;
        QTest::newRow("the day's keys as they ran") << "" << kKeys << true;
        QTest::newRow("a card's balance off its ledger") << "balance" << kCards << false;
        QTest::newRow("a charge under the other branch's code") << "swap" << kBooks << false;
        QTest::newRow("a charge of no branch of the chain") << "stranger" << kBooks << false;
        QTest::newRow("a charge of another amount than its payment") << "amount" << kBooks << false;
        QTest::newRow("one payment key at both branches") << "key" << kKeys << false;
        QTest::newRow("a branch under the other's code") << "code" << kKeys << false;
    }
    void checkerFinds()
    {
        QFETCH(QString, fault);
        QFETCH(QString, invariant);
        QFETCH(bool, holds);
        if (!m_chain)
            m_chain = std::make_unique<SharedChain>();
        SharedChain& c = *m_chain;
        QCOMPARE(c.day.hotelIds.size(), 2);
        const QString b1 = c.day.hotelIds[0], b2 = c.day.hotelIds[1];
        Db::Transaction hx(c.ho), x1(c.b1), x2(c.b2);
        const QVariantMap day{{"day", c.dayText()}};
        // A card payment of the first branch that its head office charged.
        const QString charge =
            c.ho.scalar("SELECT MIN(CardOpLsh) FROM HY_CardValueOpLog WHERE OpTypeFlag = 'XF' "
                        "AND CardTypeID = 'IdCard' AND CheckoutDate = :day AND HotelID = :h",
                        {{"day", c.dayText()}, {"h", b1}})
                .toString();
        QVERIFY2(!charge.isEmpty(), "the first branch took no card payment");
        if (fault == u"balance")
            c.ho.exec("UPDATE HY_Member SET SumMoney = SumMoney + 1 WHERE MemberID = "
                      "(SELECT CardCode FROM HY_CardValueOpLog WHERE CardOpLsh = :k)",
                      {{"k", charge}});
        else if (fault == u"swap" || fault == u"stranger")
            c.ho.exec("UPDATE HY_CardValueOpLog SET HotelID = :h WHERE CardOpLsh = :k",
                      {{"h", fault == u"swap" ? b2 : QStringLiteral("999")}, {"k", charge}});
        else if (fault == u"amount")
            c.ho.exec("UPDATE HY_CardValueOpLog SET CardValue = CardValue - 1 WHERE CardOpLsh = :k",
                      {{"k", charge}});
        else if (fault == u"key") {
            const QString cash =
                c.b2.scalar("SELECT MIN(CheckOutDetailID) FROM CY_CheckOutDetail WHERE CheckDate "
                            "= :day AND COALESCE(VipType, '') = ''",
                            day)
                    .toString();
            QVERIFY2(!cash.isEmpty(), "the second branch took no cash payment");
            QCOMPARE(c.b2.exec("UPDATE CY_CheckOutDetail SET CheckOutDetailID = :k WHERE "
                               "CheckOutDetailID = :c",
                               {{"k", charge}, {"c", cash}}),
                     1);
        } else if (fault == u"code")
            c.b2.exec("UPDATE Sys_System SET HotelID = :h", {{"h", b1}});
        const QList<InvariantResult> all = checkChainInvariants(
            c.ho, {&c.b1, &c.b2}, c.day.hotelIds, QDate::currentDate().addDays(1));
        const InvariantResult* r = findInvariant(all, invariant);
        QVERIFY(r);
        QVERIFY(r->checked > 0);
        QVERIFY2(r->ok() == holds, qPrintable(r->offends.join(" | ")));
    }

    // A short chain day: two branches of two desks on one head office and the shared cards;
    // cards raced for by desks of both branches (a top-up at one while the other pays, a
    // transfer at one while the other pays from its source), the second branch away while
    // the first works on, the head office away once. Every branch's invariants and the
    // chain's hold at closing.
    void chainDay()
    {
        m_chain.reset();
        ChainDatabases dbs;
        ChainOptions o;
        o.databases = dbs.list();
        o.day.guests = 60;
        o.day.stations = 2;
        o.day.seed = 5;
        o.day.cardPayments = 20;
        o.day.countCardReads = 6;
        o.branchDownMs = 2000;
        o.headOfficeDownMs = 1500;
        const ChainResult r = runChainDay(o);
        printChainResult(r, stdout);
        QCOMPARE(r.hotelIds.size(), 2);
        QVERIFY(r.hotelIds[0] != r.hotelIds[1]);
        const QMap<QString, int>& n = r.chain.counters;
        QCOMPARE(n.value("chain races: top-up against a payment"), 2);
        QCOMPARE(n.value("chain races: transfer against a payment"), 2);
        QCOMPARE(n.value("chain races: top-ups"), 2);
        QVERIFY(n.value("steps at the other branches while one was down") > 0);
        QVERIFY(n.value("cards moved at two or more branches") >= 1);
        for (const DayResult& b : r.branches) {
            QVERIFY2(b.counters.value("bills settled") > 10, qPrintable(b.database));
            for (const InvariantResult& i : b.invariants)
                QVERIFY2(i.ok(), qPrintable(i.name + ": " + i.offends.join(" | ")));
            QVERIFY2(b.violations.isEmpty(), qPrintable(b.violations.join(" | ")));
        }
        for (const QString& name : {kCards, kBooks, kKeys}) {
            const InvariantResult* i = findInvariant(r.chain.invariants, name);
            QVERIFY2(i, qPrintable(name));
            QVERIFY2(i->ok(), qPrintable(name + ": " + i->offends.join(" | ")));
        }
        QVERIFY2(r.chain.violations.isEmpty(), qPrintable(r.chain.violations.join(" | ")));
        QVERIFY(r.ok());
    }
};

KORVANE_TEST_CLASS(TstChainDay)
#include "tst_chainday.moc"
