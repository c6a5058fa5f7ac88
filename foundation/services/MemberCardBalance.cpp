#include "MemberCardBalance.h"
#include "CardKinds.h"

#include "app/AppContext.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// One correction: the ledger rows of one kind (and flag) summed per card and compared with
// up to two stored columns of the card table. Every branch's rows count: the card tables
// are the head office's, shared by all branches, and every movement at any branch keeps
// these totals, so a sum of one branch's rows would flip them with each branch's start.
struct BalanceCorrection {
    const char* kind; // the card table by CardKindTableFor
    const char* flag; // nullptr: every flag
    const char* columns[2];
    const char* sums[2];
    const char* companion; // set along with the first column, e.g. "QtdXfMoney = 0"
};

const BalanceCorrection kBalanceCorrections[] = {
    {"IdCard",
     nullptr,
     {"SumMoney", "JiFen"},
     {"SUM(COALESCE(CardValue, 0))", "SUM(COALESCE(JiFenValue, 0))"},
     nullptr},
    {"IdCard", "XF", {"XFSumMoney", nullptr}, {"-SUM(COALESCE(CardValue, 0))", nullptr}, nullptr},
    {"IdCard", "CZ", {"QtdXfMoney", nullptr}, {"SUM(COALESCE(CardValue, 0))", nullptr}, nullptr},
    {"JiFenCard",
     "XF",
     {"XFSumMoney", nullptr},
     {"SUM(COALESCE(CardValue, 0))", nullptr},
     "QtdXfMoney = 0"},
    {"JiFenCard", nullptr, {"JiFen", nullptr}, {"SUM(COALESCE(JiFenValue, 0))", nullptr}, nullptr},
    {"JiCiCard",
     nullptr,
     {"CanXfTimes", "JiFen"},
     {"SUM(COALESCE(CardValue, 0))", "SUM(COALESCE(JiFenValue, 0))"},
     nullptr},
    {"JiCiCard", "CZ", {"SumMoney", nullptr}, {"SUM(COALESCE(ZsCardValue, 0))", nullptr}, nullptr},
    {"GuaZhang",
     "XF",
     {"GuazhangMoney", "JiFen"},
     {"SUM(COALESCE(CardValue, 0) + COALESCE(GzCheckMoney, 0))", "SUM(COALESCE(JiFenValue, 0))"},
     nullptr},
    {"GuaZhang", "XF", {"XFSumMoney", nullptr}, {"SUM(COALESCE(CardValue, 0))", nullptr}, nullptr},
};

// The card's stored columns as read with the sums, for the conditional write.
struct CardTotals {
    QVariant key;
    QVariant stored[2];
    Money sums[2];
};

class Correction {
public:
    Correction(Db& ho, const BalanceCorrection& c) : m_ho(ho), m_c(c)
    {
        const CardKindTable* t = CardKindTableFor(QLatin1String(c.kind));
        if (!t)
            throw DbError(QStringLiteral("no card table for the kind %1").arg(c.kind));
        m_n = c.columns[1] ? 2 : 1;
        const QString key = QLatin1String(t->key);
        QString sums;
        QString stored;
        for (int i = 0; i < m_n; ++i) {
            sums += QStringLiteral(", %1 AS S%2").arg(QLatin1String(c.sums[i])).arg(i);
            stored += QStringLiteral(", C.%1 AS V%2").arg(QLatin1String(c.columns[i])).arg(i);
        }
        QString where = QStringLiteral("CardTypeID = :kind");
        m_params.insert(QStringLiteral("kind"), QLatin1String(c.kind));
        if (c.flag) {
            where += QStringLiteral(" AND OpTypeFlag = :flag");
            m_params.insert(QStringLiteral("flag"), QLatin1String(c.flag));
        }
        // One statement reads the stored columns and the ledger's sums together, so they
        // agree with each other: a payment commits its card row and its ledger row at once.
        const QString select =
            QStringLiteral("SELECT C.%1 AS CardKey%2%3 FROM %4 C JOIN (SELECT CardCode%5 FROM "
                           "HY_CardValueOpLog WHERE %6 %7GROUP BY CardCode) G ON G.CardCode = "
                           "C.%1 ")
                .arg(key, stored,
                     QStringLiteral(", G.S0") + (m_n == 2 ? QStringLiteral(", G.S1") : QString()),
                     QLatin1String(t->table), sums, where);
        m_all = select.arg(QString()) + QStringLiteral("ORDER BY C.%1").arg(key);
        m_one = select.arg(QStringLiteral("AND CardCode = :k ")) +
                QStringLiteral("WHERE C.%1 = :k").arg(key);
        m_table = QLatin1String(t->table);
        m_key = key;
    }

    void run()
    {
        // Read all differences first: the updates then never run under an open cursor.
        QList<CardTotals> differing;
        QSqlQuery q = m_ho.query(m_all, m_params);
        while (q.next()) {
            const CardTotals card = totals(q);
            if (differs(card))
                differing << card;
        }
        q.finish();
        for (const CardTotals& card : std::as_const(differing))
            correct(card);
    }

private:
    CardTotals totals(const QSqlQuery& q) const
    {
        CardTotals t;
        t.key = q.value(QStringLiteral("CardKey"));
        for (int i = 0; i < m_n; ++i) {
            t.stored[i] = q.value(QStringLiteral("V%1").arg(i));
            t.sums[i] = Money::fromVariant(q.value(QStringLiteral("S%1").arg(i)));
        }
        return t;
    }
    bool differs(const CardTotals& t) const
    {
        for (int i = 0; i < m_n; ++i) {
            if (t.stored[i].isNull() || Money::fromVariant(t.stored[i]) != t.sums[i])
                return true;
        }
        return false;
    }

    // Writes the sums only while the card still holds what was read with them; a card that
    // moved in between (a payment, a top-up) is read again and corrected from the new sums.
    void correct(CardTotals card)
    {
        for (int attempt = 0; attempt < MaxRereads; ++attempt) {
            Db::Transaction tx(m_ho);
            QString set;
            QStringList asRead;
            Params p{{QStringLiteral("k"), card.key}};
            for (int i = 0; i < m_n; ++i) {
                const QString column = QLatin1String(m_c.columns[i]);
                set += QStringLiteral("%1%2 = :v%3")
                           .arg(i ? QStringLiteral(", ") : QString(), column)
                           .arg(i);
                p.insert(QStringLiteral("v%1").arg(i), card.sums[i].toSqlValue());
                const QVariant& o = card.stored[i];
                if (o.isNull()) {
                    asRead << column + QStringLiteral(" IS NULL");
                } else if (o.typeId() == QMetaType::Double || o.typeId() == QMetaType::Float) {
                    // SQLite keeps NUMERIC as a double: compare to the fourth decimal.
                    asRead << QStringLiteral("ABS(%1 - :o%2) < 0.00005").arg(column).arg(i);
                    p.insert(QStringLiteral("o%1").arg(i), o);
                } else {
                    asRead << QStringLiteral("%1 = :o%2").arg(column).arg(i);
                    p.insert(QStringLiteral("o%1").arg(i), o);
                }
            }
            if (m_c.companion)
                set += QStringLiteral(", ") + QLatin1String(m_c.companion);
            const int changed = m_ho.exec(
                QStringLiteral("UPDATE %1 SET %2, isTransfer = 'n', isBackup = 'n' WHERE %3 = :k "
                               "AND %4")
                    .arg(m_table, set, m_key, asRead.join(QStringLiteral(" AND "))),
                p);
            if (changed == 1) {
                tx.commit();
                return;
            }
            Params one = m_params;
            one.insert(QStringLiteral("k"), card.key);
            QSqlQuery again = m_ho.query(m_one, one);
            if (!again.next())
                return; // the card or its ledger rows are gone: nothing to correct
            card = totals(again);
            again.finish();
            tx.commit();
            if (!differs(card))
                return;
        }
        throw DbError(QStringLiteral("card %1 of %2 kept changing while it was balanced")
                          .arg(card.key.toString(), m_table));
    }

    static constexpr int MaxRereads = 20;
    Db& m_ho;
    const BalanceCorrection& m_c;
    int m_n = 1;
    Params m_params;
    QString m_all, m_one, m_table, m_key;
};

} // namespace

void BalanceMemberCards(AppContext& ctx)
{
    if (!ctx.headOffice().isOpen() && !ctx.pubDm().openHeadOffice())
        return;
    const Dataset& login = ctx.pubDm().qryLogin;
    const QString branch =
        login.isOpen() && !login.isEmpty() ? login.text(QStringLiteral("HotelID")) : QString();
    BalanceMemberCards(ctx.headOffice(), branch);
}

void BalanceMemberCards(Db& ho, const QString& /*branch*/)
{
    for (const BalanceCorrection& c : kBalanceCorrections)
        Correction(ho, c).run();
}

} // namespace korvane
