/*
 * Keeps the operator rows in one editable dataset, while their rights are read and written
 * directly in SQL, with OpLsh as the link between the two. open() has to come first; a new row
 * from appendOperator then stays unposted until saveOperator has checked it. Saving rights is a
 * separate call with its own transaction, so an operator's row and its rights are not stored
 * together.
 */
#include "PopedomLogic.h"

#include "ConfigRows.h"
#include "services/Guid.h"
#include "services/OperatorPassword.h"
#include "services/PasswordHash.h"

#include <algorithm>

namespace korvane::config {

namespace {
const QString kOpLsh = QStringLiteral("OpLsh");
// Each of these columns starts at 'n' on a new operator. saveOperator reads isAgioAudit again and
// lets a rate other than 1 stand only while that flag is 'y'.
const QStringList kFlags = {"isNorAudit",        "isKeyAudit",  "XdhChangeItemNumber",
                            "isChangeTime",      "isZhongFang", "isGiveItemAudit",
                            "isChangBanCiAudit", "ReCheckout",  "isCardTimesAuit",
                            "GetItemMoney",      "isAgioAudit", "SubToAgio"};
} // namespace

QStringList PopedomLogic::stoppedFunctions()
{
    QStringList codes;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT BusinessType FROM Sys_BuziType WHERE isMokuan "
                                            "= 'y' AND isStop = 'y' ORDER BY BusinessType"));
    while (q.next())
        codes << q.value(0).toString().trimmed();
    return codes;
}

PopedomLogic::PopedomLogic(Db& db) : qryAccount(&db), m_db(db)
{
    qryAccount.setUpdateTarget(QStringLiteral("Sys_Account"), {kOpLsh});
}

void PopedomLogic::open()
{
    qryAccount.open(QStringLiteral("SELECT * FROM Sys_Account ORDER BY EmployeSN, OpLsh"));
}

QSet<int> PopedomLogic::rightsOf(const QString& opLsh)
{
    // A set, so a module id held under two edition codes counts once.
    QSet<int> ids;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ModuleID FROM Sys_popedom WHERE OpLsh = :k"
                                            " ORDER BY ModuleID"),
                             {{QStringLiteral("k"), opLsh}});
    while (q.next())
        ids.insert(q.value(0).toInt());
    return ids;
}

void PopedomLogic::saveRights(const QString& opLsh, const QSet<int>& ids)
{
    // A set has no fixed order: {5, 3, 4} is written as 3, 4, 5. An empty set inserts nothing and
    // leaves the operator without "Bam" rows.
    QList<int> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    // The old rows go before the new ones come; without the transaction a failed insert would
    // leave the operator with only part of its rights.
    Db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM Sys_popedom WHERE OpLsh = :k AND MokuanID = :m"),
              {{QStringLiteral("k"), opLsh}, {QStringLiteral("m"), QStringLiteral("Bam")}});
    for (int id : sorted)
        m_db.exec(QStringLiteral("INSERT INTO Sys_popedom (PopedomSN, OpLsh, MokuanID, ModuleID)"
                                 " VALUES (:p, :k, :m, :id)"),
                  {{QStringLiteral("p"), NewGuidKey()},
                   {QStringLiteral("k"), opLsh},
                   {QStringLiteral("m"), QStringLiteral("Bam")},
                   {QStringLiteral("id"), id}});
    tx.commit();
}

void PopedomLogic::appendOperator(const QString& hotelId)
{
    qryAccount.append();
    qryAccount.setValue(kOpLsh, NewGuidKey());
    qryAccount.setValue(QStringLiteral("HotelID"), hotelId);
    qryAccount.setValue(QStringLiteral("isStop"), QStringLiteral("n"));
    for (const QString& f : kFlags)
        qryAccount.setValue(f, QStringLiteral("n"));
    qryAccount.setValue(QStringLiteral("AgioRate"), 1);
    qryAccount.setValue(QStringLiteral("UpLimit"), 0);
}

PopedomLogic::SaveResult PopedomLogic::saveOperator(const QString& typedPassword)
{
    if (qryAccount.text(QStringLiteral("EmployeSN")).trimmed().isEmpty())
        return SaveResult::NoStaffNo;
    if (qryAccount.text(QStringLiteral("EmployeName")).trimmed().isEmpty())
        return SaveResult::NoName;
    // The approval dialog trims what is typed, so blanks alone would be an empty password.
    if (typedPassword.trimmed().isEmpty() &&
        (!typedPassword.isEmpty() || OperatorHasNoPassword(qryAccount)))
        return SaveResult::NoPassword;
    // Comes after the checks, so a refusal does not put a browsed row into edit. A typed password
    // may be the only change, and then nothing else has started the edit.
    if (!qryAccount.isEditing())
        qryAccount.edit();
    if (qryAccount.text(QStringLiteral("isAgioAudit")).trimmed() != u"y")
        qryAccount.setValue(QStringLiteral("AgioRate"), 1);
    // With an empty box the Password field is left alone, so the stored hash survives the post.
    if (!typedPassword.isEmpty())
        qryAccount.setValue(QStringLiteral("Password"), passwords::hash(typedPassword));
    try {
        qryAccount.post();
    } catch (const DbError& e) {
        if (isUniqueViolation(e))
            return SaveResult::Duplicate;
        throw;
    }
    return SaveResult::Saved;
}

void PopedomLogic::deleteOperator()
{
    // Read before remove(), while the row being deleted is still the current one.
    const QString key = qryAccount.text(kOpLsh);
    Db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM Sys_popedom WHERE OpLsh = :k"),
              {{QStringLiteral("k"), key}});
    qryAccount.remove();
    tx.commit();
}

} // namespace korvane::config
