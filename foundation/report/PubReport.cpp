/*
 * Maps a report code to a template path and to the queries that fill the head and detail datasets.
 * Two code lists, for warehouse bills and for reprints, each stand for a whole group that shares a
 * folder and a pair of queries; the remaining codes are handled one by one. The listing, the
 * template path and the queries branch on the code separately, so a new single code has to be
 * added to all three. Codes are compared with exact case.
 */
#include "PubReport.h"

#include <QHash>

namespace korvane {

namespace {

// Membership here decides three things at once: the code is listed, its template is CK/ plus the
// code, and its rows come from CK_GoodsChange and its detail table. Adding a code to the list is
// therefore enough to support another bill of this kind.
const QStringList& warehouseBillCodes()
{
    static const QStringList codes{
        QStringLiteral("CG"),   QStringLiteral("CT"),   QStringLiteral("XH"),
        QStringLiteral("NL"),   QStringLiteral("TL"),   QStringLiteral("BS"),
        QStringLiteral("DB"),   QStringLiteral("PD"),   QStringLiteral("TJ"),
        QStringLiteral("CGDD"), QStringLiteral("ZBD"),  QStringLiteral("FDDB"),
        QStringLiteral("FDSQ"), QStringLiteral("BHSQ"), QStringLiteral("THSQ"),
        QStringLiteral("QTPD"), QStringLiteral("JY"),   QStringLiteral("GH"),
        QStringLiteral("XKXS"), QStringLiteral("SZXS"), QStringLiteral("XSTH")};
    return codes;
}

// These codes share the CW/ folder and the check-out queries; the template name is the code
// itself, so each one still has its own layout.
const QStringList& reprintCodes()
{
    static const QStringList codes{
        QStringLiteral("SnRePrintCheckBill"), QStringLiteral("CyRePrintCheckBill"),
        QStringLiteral("MzRePrintCheckBill"), QStringLiteral("XmbRePrintCheckBill")};
    return codes;
}

// The module columns are fixed text chosen by the code, never built from the key.
const QHash<QString, QString>& moduleColumns()
{
    // A key that is absent here yields an empty column name, which open() turns into a query
    // without rows. The keys have to match the list in moduleCodes(), which is kept apart because
    // a hash has no fixed order.
    static const QHash<QString, QString> columns{{QStringLiteral("CY"), QStringLiteral("isInCY")},
                                                 {QStringLiteral("YH"), QStringLiteral("isInYH")},
                                                 {QStringLiteral("HT"), QStringLiteral("isInHT")},
                                                 {QStringLiteral("QP"), QStringLiteral("isInQP")},
                                                 {QStringLiteral("MZ"), QStringLiteral("isInMZ")},
                                                 {QStringLiteral("SN"), QStringLiteral("isInSN")},
                                                 {QStringLiteral("JSF"), QStringLiteral("isInJSF")},
                                                 {QStringLiteral("DT"), QStringLiteral("isInDT")},
                                                 {QStringLiteral("KF"), QStringLiteral("isInKF")},
                                                 {QStringLiteral("XMB"), QStringLiteral("isInXMB")},
                                                 {QStringLiteral("MR"), QStringLiteral("isInMR")}};
    return columns;
}

// This text ends before any WHERE, so a caller appends either a WHERE or an ORDER BY, with a
// leading space.
const QString kItemBarColumns = QStringLiteral(
    "SELECT DishSN, pinyinma AS Pinyinma, DishName, UnitID, DishTypeSN, DishTypeName "
    "FROM CY_DishDetail");
// The WHERE is already part of this text, so a further condition must be appended with AND.
const QString kWaterBarColumns = QStringLiteral(
    "SELECT GoodsID, GoodsName, GoodsTypeID, GoodsTypeName, UnitID, pinyinma AS Pinyinma "
    "FROM CK_Goods WHERE isWater = 'y'");

} // namespace

// The connection is held by reference and has to outlive this object.
TRpt_PubReportData::TRpt_PubReportData(Db& db) : qryHead(&db), qryDetail(&db), m_db(db) {}

QStringList TRpt_PubReportData::reportCodes()
{
    // This is a copy of the static list; appending to it detaches the copy and leaves the shared
    // list unchanged.
    QStringList codes = warehouseBillCodes();
    codes << QStringLiteral("GYSGoodsPrice") << QStringLiteral("OneNorItemBar")
          << QStringLiteral("NorItemBar") << QStringLiteral("OneWaterItemBar")
          << QStringLiteral("WaterItemBar") << QStringLiteral("DishNum") << QStringLiteral("Dish")
          << QStringLiteral("Water");
    codes << reprintCodes();
    return codes;
}

QStringList TRpt_PubReportData::moduleCodes()
{
    return {QStringLiteral("CY"),  QStringLiteral("YH"), QStringLiteral("HT"),
            QStringLiteral("QP"),  QStringLiteral("MZ"), QStringLiteral("SN"),
            QStringLiteral("JSF"), QStringLiteral("DT"), QStringLiteral("KF"),
            QStringLiteral("XMB"), QStringLiteral("MR")};
}

// The variant matters for PD alone: PD with CPDB gives ReportFile/CK/CPDB.kvr, and PD with another
// variant gives ReportFile/CK/PD.kvr.
QString TRpt_PubReportData::templateFile(const QString& code, const QString& variant)
{
    static const QHash<QString, QString> items{
        {QStringLiteral("DishNum"), QStringLiteral("CY/DishNum")},
        {QStringLiteral("Dish"), QStringLiteral("CY/DishDetail")},
        {QStringLiteral("Water"), QStringLiteral("CY/Water")},
        {QStringLiteral("OneNorItemBar"), QStringLiteral("CY/OneDishDetailBar")},
        {QStringLiteral("OneWaterItemBar"), QStringLiteral("CY/OneWaterBar")},
        {QStringLiteral("NorItemBar"), QStringLiteral("CY/DishDetailBar")},
        {QStringLiteral("WaterItemBar"), QStringLiteral("CY/WaterBar")},
        {QStringLiteral("GYSGoodsPrice"), QStringLiteral("CK/GYSGoodsPrice")}};
    QString name;
    // PD is also in the warehouse list, so it has to be tested first; otherwise the variant would
    // be ignored.
    if (code == u"PD")
        name = variant == u"CPDB" ? QStringLiteral("CK/CPDB") : QStringLiteral("CK/PD");
    else if (warehouseBillCodes().contains(code))
        name = QStringLiteral("CK/") + code;
    else if (reprintCodes().contains(code))
        name = QStringLiteral("CW/") + code;
    else
        name = items.value(code);
    if (name.isEmpty())
        return {};
    return QStringLiteral("ReportFile/") + name + QStringLiteral(".kvr");
}

void TRpt_PubReportData::open(const QString& code, const QString& key)
{
    // Several codes open only the head. Closing both datasets first keeps detail rows of an
    // earlier report from showing up under the new one.
    qryHead.close();
    qryDetail.close();
    const Params byKey{{QStringLiteral("key"), key}};
    if (warehouseBillCodes().contains(code)) {
        qryHead.open(QStringLiteral("SELECT * FROM CK_GoodsChange WHERE BillID = :key"), byKey);
        qryDetail.open(QStringLiteral("SELECT * FROM CK_GoodsChangeDetail WHERE BillID = :key "
                                      "ORDER BY ShowOrder"),
                       byKey);
    } else if (code == u"GYSGoodsPrice") {
        qryHead.open(QStringLiteral("SELECT * FROM CK_ProviderPrice WHERE BillID = :key"), byKey);
        qryDetail.open(QStringLiteral("SELECT * FROM CK_ProviderPriceDetail WHERE BillID = :key "
                                      "ORDER BY ShowOrder"),
                       byKey);
    } else if (code == u"OneNorItemBar") {
        qryHead.open(kItemBarColumns + QStringLiteral(" WHERE DishSN = :key"), byKey);
    } else if (code == u"NorItemBar") {
        // The list reports cover the whole table, so the key is not used here.
        qryHead.open(kItemBarColumns + QStringLiteral(" ORDER BY DishTypeSN, DishSN"));
    } else if (code == u"OneWaterItemBar") {
        qryHead.open(kWaterBarColumns + QStringLiteral(" AND GoodsID = :key"), byKey);
    } else if (code == u"WaterItemBar") {
        qryHead.open(kWaterBarColumns + QStringLiteral(" ORDER BY GoodsTypeID, GoodsID"));
    } else if (code == u"DishNum") {
        // Rows flagged NOR take name and price from the dishes, rows flagged WAT from the goods.
        // Both halves must keep the same columns in the same order, and the closing ORDER BY sorts
        // the combined result. The inner joins drop a row whose item no longer exists in its
        // table.
        qryHead.open(QStringLiteral(
            "SELECT r.ItemID, d.DishName AS DishName, d.Price AS Price, r.GoodsID, r.GoodsName, "
            "r.KeyUnitName, r.MatchNum, r.OpLsh FROM CY_DishDatum r "
            "JOIN CY_DishDetail d ON d.DishSN = r.ItemID WHERE r.ItemTypeFlag = 'NOR' "
            "UNION ALL "
            "SELECT r.ItemID, g.GoodsName AS DishName, g.Price AS Price, r.GoodsID, r.GoodsName, "
            "r.KeyUnitName, r.MatchNum, r.OpLsh FROM CY_DishDatum r "
            "JOIN CK_Goods g ON g.GoodsID = r.ItemID WHERE r.ItemTypeFlag = 'WAT' "
            "ORDER BY ItemID, GoodsID, OpLsh"));
    } else if (code == u"Dish" || code == u"Water") {
        const bool dish = code == u"Dish";
        // Just the looked-up column name enters the SQL text, while the key itself is bound as the
        // MokuanID. For Dish with key CY the filter becomes d.isInCY = 'y'.
        const QString column = moduleColumns().value(key);
        // A key that is no module code: the same columns, no rows. The item's own key
        // columns are selected again last, so a missing module row leaves them filled.
        const QString where = column.isEmpty()
                                  ? QStringLiteral("1 = 0")
                                  : (dish ? QStringLiteral("d.") : QStringLiteral("g.")) + column +
                                        QStringLiteral(" = 'y'");
        // The MokuanID test belongs to the join condition. In the WHERE it would remove the items
        // that have no row for this module, which the LEFT JOIN is there to keep.
        if (dish)
            qryHead.open(QStringLiteral("SELECT d.*, m.*, d.DishSN AS DishSN, d.HotelID AS HotelID "
                                        "FROM CY_DishDetail d "
                                        "LEFT JOIN CY_DishDetailOfMokuanID m "
                                        "ON m.DishSN = d.DishSN AND m.MokuanID = :key WHERE ") +
                             where + QStringLiteral(" ORDER BY d.DishTypeSN, d.DishSN"),
                         byKey);
        else
            qryHead.open(QStringLiteral("SELECT g.*, w.*, g.GoodsID AS GoodsID, "
                                        "g.isStop AS isStop FROM CK_Goods g "
                                        "LEFT JOIN CK_WaterPrice w "
                                        "ON w.GoodsID = g.GoodsID AND w.MokuanID = :key WHERE ") +
                             where + QStringLiteral(" ORDER BY g.GoodsTypeID, g.GoodsID"),
                         byKey);
    } else if (reprintCodes().contains(code)) {
        // One KTSN may match several check-out rows; CKSN gives them a stable order.
        qryHead.open(QStringLiteral("SELECT * FROM CY_CheckOut WHERE KTSN = :key ORDER BY CKSN"),
                     byKey);
        // A timed line billed by bands carries its exact money in ItemCheckMoney;
        // every other line is its price times its quantity.
        qryDetail.open(QStringLiteral("SELECT b.*, CASE WHEN b.DishTypeFlag = 'TIM' "
                                      "AND b.isMulPrice IN ('s', 'm', 't') "
                                      "AND b.ItemCheckMoney <> 0 THEN b.ItemCheckMoney "
                                      "ELSE b.Price * b.Number END AS LineMoney "
                                      "FROM CY_BuyDish b WHERE b.KTSN = :key "
                                      "AND isCancel = 'n' AND isItemOfSet = 'n' "
                                      "AND isCheckOut = 'y' ORDER BY ShowOrder"),
                       byKey);
    }
}

} // namespace korvane
