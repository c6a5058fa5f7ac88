/*
 * Opens, creates, saves and deletes points cards through a dataset that the caller owns and shares
 * with its windows. The open methods set the update target before loading rows, AppendNewCard adds
 * a row with defaults, and SaveCard passes that row and its picture row to SaveCardRow. Deleting
 * bypasses the dataset with direct SQL in a transaction and afterwards removes the row from the
 * dataset. The free functions are the checks a caller runs before SaveCard, which does not call
 * them itself.
 */
#include "PointsCardLogic.h"

#include "services/CardRules.h"

#include <QSqlQuery>

namespace korvane::members {

namespace {
// Used for the update target and the empty open; the SQL texts and the face number check spell the
// table name out, so a rename has to touch both.
const QString kPointsTable = QStringLiteral("HY_JFAgioCardDetail");
} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. AppendNewCard fills the same columns that the save check tests.
const QStringList& PointsRateColumns()
{
    static const QStringList columns{QStringLiteral("AgioRate"), QStringLiteral("SNRate"), QStringLiteral("MZRate"),
                                     QStringLiteral("CYRate"),   QStringLiteral("HTRate"), QStringLiteral("YHRate"),
                                     QStringLiteral("QPRate"),   QStringLiteral("XMBRate"), QStringLiteral("JSFRate"),
                                     QStringLiteral("DTRate"),   QStringLiteral("KFRate")};
    return columns;
}

// A column that is missing or null passes. Text is trimmed and parsed, other types are converted
// directly. Both ends are allowed: 0, 0.85 and 1 pass, while 8.5 or -0.1 is refused.
QString RateProblem(const Dataset& row, const QStringList& columns)
{
    for (const QString& c : columns) {
        if (!row.hasField(c) || row.isNull(c))
            continue;
        const QVariant v = row.value(c);
        bool ok = true;
        const Money rate = v.typeId() == QMetaType::QString ? Money::fromString(v.toString().trimmed(), &ok)
                                                            : Money::fromVariant(v);
        if (!ok || rate < Money() || rate > Money::fromInt(1))
            return QStringLiteral("折扣率必须在0到1之间!");
    }
    return {};
}

// Empty or mismatched input is reported before the database is asked, so the face number lookup
// runs with all four fields filled.
QString PointsSaveCheck(Db& ho, const CardSaveInput& in, bool isNew, bool isEditing)
{
    const QString missing = MissingOrMismatched({{in.faceNo, QStringLiteral("请输入卡面编号!")},
                                                 {in.chipNo, QStringLiteral("请输入卡芯编号!")},
                                                 {in.holder, QStringLiteral("请输入客户姓名!")},
                                                 {in.cardTypeId, QStringLiteral("请选择卡类型!")}},
                                                in);
    if (!missing.isEmpty())
        return missing;
    if ((isNew || isEditing) && FaceNumberTaken(ho, QStringLiteral("HY_JFAgioCardDetail"), QStringLiteral("CardCode"),
                                                in.faceNo, in.chipNo, isNew))
        return QStringLiteral("卡面编号重复,请重输!");
    return {};
}

// Keeps references, so both datasets must outlive this object.
PointsCardLogic::PointsCardLogic(Dataset& qryCard, Dataset& qryImage) : m_card(qryCard), m_image(qryImage) {}

void PointsCardLogic::OpenList(const QString& hotelId)
{
    OpenQuery(
        QStringLiteral("SELECT * FROM HY_JFAgioCardDetail WHERE HotelID = :h ORDER BY CardCode"),
        {{QStringLiteral("h"), hotelId}});
}

// The rows are closed before the new target and query are set. CardCode is the key by which
// changed rows are written back.
void PointsCardLogic::OpenQuery(const QString& sql, const Params& params)
{
    m_card.close();
    m_card.setUpdateTarget(kPointsTable, {QStringLiteral("CardCode")});
    m_card.open(sql, params);
}

void PointsCardLogic::OpenEmpty()
{
    m_card.close();
    m_card.setUpdateTarget(kPointsTable, {QStringLiteral("CardCode")});
    m_card.openEmpty(kPointsTable);
}

// The chip number is proposed from the clock: 5 March 2024, 14:07:09 gives "240305140709", so two
// cards started in the same second get the same proposal. The end date is 365 days on, not a
// calendar year: 2023-03-05 leads to 2024-03-04 because of the leap day.
void PointsCardLogic::AppendNewCard(const SaveStamp& stamp, const QDateTime& now)
{
    // The condition 1 = 2 yields the columns without rows. If the dataset is already open, the new
    // row joins the rows it holds.
    if (!m_card.isOpen())
        OpenQuery(QStringLiteral("SELECT * FROM HY_JFAgioCardDetail WHERE 1 = 2"), {});
    m_card.append();
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    auto set = [&](const char* f, const QVariant& v) { m_card.setValue(QString::fromLatin1(f), v); };
    set("CardCode", now.toString(QStringLiteral("yyMMddHHmmss")));
    for (const char* f : {"JiFen", "XFSumMoney", "QtdXfMoney", "QtdJiFen"})
        set(f, 0);
    // 1 is the highest rate RateProblem accepts, so an untouched new card passes that check.
    for (const QString& c : PointsRateColumns())
        m_card.setValue(c, 1);
    set("Sex", QStringLiteral("男"));
    set("Birthday", today);
    set("PaperTypeID", QStringLiteral("身份证"));
    set("isCalJiFenAndAgio", QStringLiteral("1"));
    set("isBlankOut", QStringLiteral("n"));
    set("CreateDate", today);
    set("EndDate", now.date().addDays(365).toString(QStringLiteral("yyyy-MM-dd")));
    set("Operator", stamp.operatorName);
    set("HotelID", stamp.hotelId);
    set("HotelName", stamp.hotelName);
    set("MokuanID", stamp.mokuanId);
    set("CalTimes", 1);
    set("isAttach", QStringLiteral("n"));
    set("isTransfer", QStringLiteral("n"));
    set("isBackup", QStringLiteral("n"));
}

CardSaveOutcome PointsCardLogic::SaveCard(const Save& s)
{
    return SaveCardRow(m_card, m_image,
                       {QStringLiteral("CardCode"), QStringLiteral("CardPassword"),
                        QString::fromLatin1(cardkind::JiFenCard)},
                       s);
}

// Null points count as 0, and a negative balance holds the card as well. For an unknown chip
// number the count is 0 and the result false, which leaves DeleteCard to answer Gone.
bool PointsCardLogic::HoldsValue(const QString& chipNo)
{
    return m_card.db()
               ->scalar(QStringLiteral("SELECT COUNT(*) FROM HY_JFAgioCardDetail WHERE CardCode = :c AND "
                                       "(COALESCE(JiFen, 0) <> 0 OR EXISTS (SELECT 1 FROM HY_CardValueOpLog WHERE "
                                       "CardCode = :c AND CardTypeID = 'JiFenCard'))"),
                        {{QStringLiteral("c"), chipNo}})
               .toInt() > 0;
}

PointsCardLogic::DeleteOutcome PointsCardLogic::DeleteCard(const QString& chipNo)
{
    Db& ho = *m_card.db();
    const Params p{{QStringLiteral("c"), chipNo}};
    Db::Transaction tx(ho);
    // The condition is the delete's own: points or a movement booked since the list was
    // read keep the card.
    const int n = ho.exec(QStringLiteral("DELETE FROM HY_JFAgioCardDetail WHERE CardCode = :c "
                                         "AND COALESCE(JiFen, 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
                                         "HY_CardValueOpLog WHERE CardCode = :c AND CardTypeID = 'JiFenCard')"),
                          p);
    // The statement cannot tell why it deleted nothing, so a second query does: a card still
    // present was kept by the condition, otherwise it is gone. Both ways out skip the commit.
    if (n != 1) {
        const bool exists =
            ho.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_JFAgioCardDetail WHERE CardCode = :c"), p).toInt() > 0;
        return exists ? DeleteOutcome::HoldsValue : DeleteOutcome::Gone;
    }
    // Runs in the same transaction after the card is deleted, so a refused card keeps its picture.
    ho.exec(QStringLiteral("DELETE FROM HY_CardImage WHERE CardCode = :c AND CardGroupID = 'JiFenCard'"), p);
    tx.commit();
    // The dataset follows after the commit, so an error thrown earlier leaves the row on display.
    // locate is needed because forgetCurrentRow acts on the current row, which may be another
    // card.
    if (m_card.locate(QStringLiteral("CardCode"), chipNo))
        m_card.forgetCurrentRow();
    return DeleteOutcome::Deleted;
}

} // namespace korvane::members
