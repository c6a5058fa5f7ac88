#include "MemberCardBalance.h"

#include "app/AppContext.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// One correction: the ledger rows of one kind (and flag and branch) summed per card and
// compared with up to two stored columns of the card table.
struct BalanceCorrection {
    const char* table;
    const char* key;
    const char* kind;
    const char* flag; // nullptr: every flag
    bool thisBranch;  // only the rows written at the operator's branch
    const char* columns[2];
    const char* sums[2];
    const char* companion; // set along with the first column, e.g. "QtdXfMoney = 0"
};

const BalanceCorrection kBalanceCorrections[] = {
    {"HY_Member",
     "MemberID",
     "IdCard",
     nullptr,
     false,
     {"SumMoney", "JiFen"},
     {"SUM(COALESCE(CardValue, 0))", "SUM(COALESCE(JiFenValue, 0))"},
     nullptr},
    {"HY_Member",
     "MemberID",
     "IdCard",
     "XF",
     true,
     {"XFSumMoney", nullptr},
     {"-SUM(COALESCE(CardValue, 0))", nullptr},
     nullptr},
    {"HY_Member",
     "MemberID",
     "IdCard",
     "CZ",
     true,
     {"QtdXfMoney", nullptr},
     {"SUM(COALESCE(CardValue, 0))", nullptr},
     nullptr},
    {"HY_JFAgioCardDetail",
     "CardCode",
     "JiFenCard",
     "XF",
     true,
     {"XFSumMoney", nullptr},
     {"SUM(COALESCE(CardValue, 0))", nullptr},
     "QtdXfMoney = 0"},
    {"HY_JFAgioCardDetail",
     "CardCode",
     "JiFenCard",
     nullptr,
     false,
     {"JiFen", nullptr},
     {"SUM(COALESCE(JiFenValue, 0))", nullptr},
     nullptr},
    {"HY_JiCiCardDetail",
     "CardCode",
     "JiCiCard",
     nullptr,
     false,
     {"CanXfTimes", "JiFen"},
     {"SUM(COALESCE(CardValue, 0))", "SUM(COALESCE(JiFenValue, 0))"},
     nullptr},
    {"HY_JiCiCardDetail",
     "CardCode",
     "JiCiCard",
     "CZ",
     true,
     {"SumMoney", nullptr},
     {"SUM(COALESCE(ZsCardValue, 0))", nullptr},
     nullptr},
    {"HY_QianYueKF",
     "WldwID",
     "GuaZhang",
     "XF",
     false,
     {"GuazhangMoney", "JiFen"},
     {"SUM(COALESCE(CardValue, 0) + COALESCE(GzCheckMoney, 0))", "SUM(COALESCE(JiFenValue, 0))"},
     nullptr},
    {"HY_QianYueKF",
     "WldwID",
     "GuaZhang",
     "XF",
     false,
     {"XFSumMoney", nullptr},
     {"SUM(COALESCE(CardValue, 0))", nullptr},
     nullptr},
};

void runCorrection(Db& ho, const BalanceCorrection& c, const QString& branch)
{
    const int n = c.columns[1] ? 2 : 1;
    QString sums;
    QString stored;
    for (int i = 0; i < n; ++i) {
        sums += QStringLiteral(", %1 AS S%2").arg(QLatin1String(c.sums[i])).arg(i);
        stored += QStringLiteral(", C.%1 AS V%2").arg(QLatin1String(c.columns[i])).arg(i);
    }
    QString where = QStringLiteral("CardTypeID = :kind");
    Params params{{QStringLiteral("kind"), QLatin1String(c.kind)}};
    if (c.flag) {
        where += QStringLiteral(" AND OpTypeFlag = :flag");
        params.insert(QStringLiteral("flag"), QLatin1String(c.flag));
    }
    if (c.thisBranch) {
        where += QStringLiteral(" AND HotelID = :hotel");
        params.insert(QStringLiteral("hotel"), branch);
    }
    const QString key = QLatin1String(c.key);
    const QString sql =
        QStringLiteral("SELECT C.%1 AS CardKey%2%3 FROM %4 C JOIN (SELECT CardCode%5 FROM "
                       "HY_CardValueOpLog WHERE %6 GROUP BY CardCode) G ON G.CardCode = C.%1 "
                       "ORDER BY C.%1")
            .arg(key, stored,
                 QStringLiteral(", G.S0") + (n == 2 ? QStringLiteral(", G.S1") : QString()),
                 QLatin1String(c.table), sums, where);

    QString update = QStringLiteral("UPDATE %1 SET ").arg(QLatin1String(c.table));
    for (int i = 0; i < n; ++i)
        update += QStringLiteral("%1%2 = :v%3")
                      .arg(i ? QStringLiteral(", ") : QString(), QLatin1String(c.columns[i]))
                      .arg(i);
    if (c.companion)
        update += QStringLiteral(", ") + QLatin1String(c.companion);
    update += QStringLiteral(", isTransfer = 'n', isBackup = 'n' WHERE %1 = :k").arg(key);

    // Read all differences first: the updates then never run under an open cursor.
    QList<Params> corrections;
    QSqlQuery q = ho.query(sql, params);
    while (q.next()) {
        bool differs = false;
        Params values{{QStringLiteral("k"), q.value(QStringLiteral("CardKey"))}};
        for (int i = 0; i < n; ++i) {
            const QVariant storedValue = q.value(QStringLiteral("V%1").arg(i));
            const Money sum = Money::fromVariant(q.value(QStringLiteral("S%1").arg(i)));
            differs = differs || storedValue.isNull() || Money::fromVariant(storedValue) != sum;
            values.insert(QStringLiteral("v%1").arg(i), sum.toSqlValue());
        }
        if (differs)
            corrections << values;
    }
    q.finish();
    for (const Params& values : corrections)
        ho.exec(update, values);
}

} // namespace

void BalanceMemberCards(AppContext& ctx)
{
    if (!ctx.headOffice().isOpen() && !ctx.pubDm().openHeadOffice())
        return;
    const Dataset& login = ctx.pubDm().qryLogin;
    const QString branch =
        login.isOpen() && !login.isEmpty() ? login.text(QStringLiteral("HotelID")) : QString();
    Db& ho = ctx.headOffice();
    for (const BalanceCorrection& c : kBalanceCorrections)
        runCorrection(ho, c, branch);
}

} // namespace korvane
