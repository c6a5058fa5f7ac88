/*
 * Keeps the book of cash take-outs in CY_OpenXFK: entries are checked, stored as 'QTKD' rows and
 * listed again. search() fills the dataset handed in by the window, so the grid and the voucher
 * read the same rows. save() does not call refusal(); the caller must run it first and store only
 * when it returns an empty string. A saved row shows up in the list only after another search().
 */
#include "CashTakeOutLogic.h"

#include "app/AppContext.h"
#include "services/Guid.h"

namespace korvane {

CashTakeOut::CashTakeOut(AppContext& ctx, Dataset& qryOpenXFK) : m_ctx(ctx), m_list(qryOpenXFK)
{
    m_list.setDb(&ctx.branch());
}

ClockKeyFormat CashTakeOut::keyFormat()
{
    return {QString(), QStringLiteral("HHmmsszzz"), 1};
}

void CashTakeOut::search(const QString& from, const QString& to, const QString& operatorName)
{
    Params p{{QStringLiteral("m"), m_ctx.moduleCode()},
             {QStringLiteral("f"), from},
             {QStringLiteral("t"), to}};
    QString sql =
        QStringLiteral("SELECT * FROM CY_OpenXFK WHERE MokuanID = :m AND HandTypeID = 'QTKD'"
                       " AND CreateDate BETWEEN :f AND :t");
    const QString op = operatorName.trimmed();
    if (!op.isEmpty()) {
        sql += QStringLiteral(" AND Operator = :o");
        p.insert(QStringLiteral("o"), op);
    }
    m_list.open(sql + QStringLiteral(" ORDER BY CreateDate, CreateTime, KTSN"), p);
}

QString CashTakeOut::refusal(const Entry& e)
{
    if (e.takenBy.trimmed().isEmpty())
        return QStringLiteral("请输入取款人!");
    bool ok = false;
    // The flag catches text that is no amount and the comparison catches zero and negatives, so an
    // amount left at "0" is refused.
    const Money amount = Money::fromString(e.amount.trimmed(), &ok);
    if (!ok || amount <= Money())
        return QStringLiteral("请输入取走现金!");
    return {};
}

QString CashTakeOut::save(const Entry& e, const QString& businessDate, const QString& shiftName)
{
    // The clock is read once, so creation date, creation time and the first number tried all
    // belong to the same moment.
    const QDateTime now = m_ctx.clock().now();
    Dataset& login = m_ctx.pubDm().qryLogin;
    const QString hotel =
        login.isOpen() && !login.isEmpty() ? login.text(QStringLiteral("HotelID")) : QString();
    Params p{{QStringLiteral("id"), NewGuidKey()},
             {QStringLiteral("hand"), e.takenBy.trimmed()},
             {QStringLiteral("hotel"), hotel},
             {QStringLiteral("m"), m_ctx.moduleCode()},
             {QStringLiteral("money"), Money::fromString(e.amount.trimmed()).toSqlValue()},
             {QStringLiteral("op"), m_ctx.operatorName()},
             {QStringLiteral("cd"), now.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("ct"), now.toString(QStringLiteral("HH:mm"))},
             {QStringLiteral("bd"), businessDate},
             {QStringLiteral("shift"), shiftName},
             {QStringLiteral("pos"), m_ctx.machineName()},
             {QStringLiteral("memo"), e.memo}};
    // The number is the time of day only, so the same moment of another day (or another
    // station) may hold it: move on until the unique index takes it.
    QDateTime at = now;
    // At 14:05:09.120 the first try is 140509120 and, if that is taken, the next is 140509121. A
    // thousand tries span one second, after which the save fails. Only the number moves on;
    // CreateDate and CreateTime keep the original moment.
    for (int attempt = 0; attempt < 1000; ++attempt, at = at.addMSecs(1)) {
        const QString ktsn = clockKey(keyFormat(), at);
        p.insert(QStringLiteral("k"), ktsn);
        const int stored = m_ctx.branch().exec(
            QStringLiteral(
                "INSERT INTO CY_OpenXFK (OpLsh, KTSN, HandCode, HotelID, MokuanID, HandTypeID,"
                " DepositMoney, CheckTypeID, CheckTypeName, ToRmbRate, Operator, CreateDate,"
                " CreateTime, OpenDate, CheckoutDate, BanCiName, isCheckout, CheckOperator,"
                " BankCardNo, CurPosName, Memo) VALUES (:id, :k, :hand, :hotel, :m, 'QTKD',"
                " :money, 'XianJin', '现金', 1, :op, :cd, :ct, :bd, :bd, :shift, 'n', '', '',"
                " :pos, :memo) ON CONFLICT (KTSN) DO NOTHING"),
            p);
        // A number already in use makes the insert do nothing and report no stored row, which
        // sends the loop on.
        if (stored == 1)
            return ktsn;
    }
    throw DbError(QStringLiteral("no free take-out number"));
}

} // namespace korvane
