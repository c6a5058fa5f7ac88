/*
 * Fills, saves and deletes credit customers in HY_QianYueKF through a dataset that the windows own
 * and show. Opening sets the update target along with the query, so later saves know their table
 * and key. A new customer is only a row in the dataset until SaveCustomer hands it to SaveCardRow,
 * while DeleteCustomer goes straight to the database and adjusts the dataset after its commit.
 */
#include "CreditCustomerLogic.h"

#include "PointsCardLogic.h"
#include "services/CardRules.h"

namespace korvane::members {

namespace {
// Used as the update target; the statements below spell the table name out themselves, so a rename
// has to touch both.
const QString kCreditTable = QStringLiteral("HY_QianYueKF");
} // namespace

// The name is tested first, so with both wrong the operator hears about the name. Blanks alone
// count as no name.
QString CreditSaveCheck(const QString& name, const Dataset& row)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入单位/个人名称!");
    return RateProblem(row, {QStringLiteral("AgioRate")});
}

// Both datasets are held by reference and must outlive this object.
CreditCustomerLogic::CreditCustomerLogic(Dataset& qryGuazhang, Dataset& qryImage)
    : m_rows(qryGuazhang), m_image(qryImage)
{
}

// HotelID must equal hotelId exactly. The two conditions match what AppendNewCustomer writes, so a
// new customer is found again when the list reopens.
void CreditCustomerLogic::OpenList(const QString& hotelId)
{
    OpenQuery(QStringLiteral("SELECT * FROM HY_QianYueKF WHERE HotelID = :h AND MokuanID = 'Bam' "
                             "ORDER BY WldwID"),
              {{QStringLiteral("h"), hotelId}});
}

void CreditCustomerLogic::OpenQuery(const QString& sql, const Params& params)
{
    m_rows.close();
    // WldwID is the key by which changed rows are written back, so any query passed in has to
    // select it.
    m_rows.setUpdateTarget(kCreditTable, {QStringLiteral("WldwID")});
    m_rows.open(sql, params);
}

void CreditCustomerLogic::AppendNewCustomer(const SaveStamp& stamp, const QDateTime& now)
{
    // The condition 1 = 2 returns no rows but does bring the columns, which the append below
    // needs.
    if (!m_rows.isOpen())
        OpenQuery(QStringLiteral("SELECT * FROM HY_QianYueKF WHERE 1 = 2"), {});
    m_rows.append();
    // The date fields take this text form, while the proposed card number runs on from year to
    // second in twelve digits: a customer begun at 14:05:07 gets one ending in 140507.
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    auto set = [&](const char* f, const QVariant& v) { m_rows.setValue(QString::fromLatin1(f), v); };
    set("WldwID", now.toString(QStringLiteral("yyMMddHHmmss")));
    set("AgioRate", 1);
    // YFKMoney is not set here and may be null in a new row; the delete allows for that with
    // COALESCE.
    for (const char* f : {"LimitMoney", "GuazhangMoney", "XFSumMoney", "JiFen", "QtdXfMoney", "QtdJiFen"})
        set(f, 0);
    set("isCalJiFenAndAgio", QStringLiteral("1"));
    set("CreateDate", today);
    set("Birthday", today);
    set("MoneyType", QStringLiteral("人民币"));
    set("CardTypeID", QString::fromLatin1(cardkind::GuaZhang));
    set("CardTypeName", QStringLiteral("挂帐客户"));
    set("PaperTypeID", QStringLiteral("身份证"));
    set("Operator", stamp.operatorName);
    set("HotelID", stamp.hotelId);
    set("CalTimes", 1);
    set("isAttach", QStringLiteral("n"));
    // The list and the checkouts show only customers of this system that are in use.
    set("MokuanID", QStringLiteral("Bam"));
    set("isBlankOut", QStringLiteral("n"));
    set("isTransfer", QStringLiteral("n"));
    set("isBackup", QStringLiteral("n"));
}

CardSaveOutcome CreditCustomerLogic::SaveCustomer(const Save& s)
{
    CardRowSave row;
    row.chipNo = s.cardNo;
    row.pictures = s.pictures;
    // A customer is an account: no written card, type or password of its own.
    return SaveCardRow(m_rows, m_image, {QStringLiteral("WldwID"), QString(), QString::fromLatin1(cardkind::GuaZhang)},
                       row);
}

CreditCustomerLogic::DeleteOutcome CreditCustomerLogic::DeleteCustomer(const QString& wldwId)
{
    Db& ho = *m_rows.db();
    const Params p{{QStringLiteral("k"), wldwId}};
    Db::Transaction tx(ho);
    // Not the amounts shown when the list opened: a charge booked or an advance paid since
    // keeps the customer.
    const int n = ho.exec(QStringLiteral("DELETE FROM HY_QianYueKF WHERE WldwID = :k AND COALESCE(GuazhangMoney, 0) = 0"
                                         " AND COALESCE(YFKMoney, 0) = 0"),
                          p);
    // Anything but exactly one deleted row ends before the commit. The count then tells a customer
    // kept by its amounts (still there) from one that no longer exists.
    if (n != 1) {
        const bool exists = ho.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_QianYueKF WHERE WldwID = :k"), p).toInt() > 0;
        return exists ? DeleteOutcome::OwesMoney : DeleteOutcome::Gone;
    }
    // Limited to the credit group, so a picture row of another card kind with the same number
    // survives. The row count is not checked, as a customer need not have pictures.
    ho.exec(QStringLiteral("DELETE FROM HY_CardImage WHERE CardCode = :k AND CardGroupID = 'GuaZhang'"), p);
    tx.commit();
    // The dataset follows only after the commit, so a failed delete leaves the list as it was.
    if (m_rows.locate(QStringLiteral("WldwID"), wldwId))
        m_rows.forgetCurrentRow();
    return DeleteOutcome::Deleted;
}

} // namespace korvane::members
