/*
 * Builds the trees and row lists from which warehouses, goods types and goods are picked. The tree
 * loaders read a table in code order into flat pairs of code and name, then nest these by
 * recursion on code length and prefix. The list openers assemble SQL around bound parameters and
 * leave the result open in the caller's Dataset, closing whatever it held before. Apart from the
 * database reference nothing is kept between calls, so the methods need no particular order.
 */
#include "GoodsPickersLogic.h"

#include "db/Dataset.h"
#include "services/TextServices.h"

namespace korvane {

namespace {

// Characters a warehouse code gains per level. With the level limit it decides which codes can be
// placed: one of 4 or 12 characters fits no level and stays out of the tree.
constexpr int kWarehouseStep = 3;
constexpr int kWarehouseLevels = 3;
// The same scheme for goods types, where the limit is 4 * 4 = 16 characters.
constexpr int kTypeStep = 4;
constexpr int kTypeLevels = 4;
constexpr int kSubBranchLevels = 2;

// LIKE pattern matching the text literally anywhere; '!' escapes the wildcards.
QString goodsContainsPattern(const QString& text)
{
    // The query lowers its columns, so the text is lowered too; otherwise "AB" would find nothing
    // where LIKE minds letter case.
    return LikeContaining(text.toLower());
}

} // namespace

QList<OrgNode> GoodsPickersLogic::LoadWarehouseTree(const QString& operatorHotelId)
{
    // The callback supplies the warehouses of a branch by its id, at the cost of one query per
    // call.
    return loadBranchTree(m_db, operatorHotelId, kSubBranchLevels,
                          [this](const QString& id) { return warehouses(id); });
}

QList<OrgNode> GoodsPickersLogic::warehouses(const QString& hotelId)
{
    // One read of the branch's warehouses, placed by code: each level under the node
    // whose code its own begins with.
    QList<std::pair<QString, QString>> rows;
    {
        // The braces end the query before the tree is built, which needs only the copied rows.
        QSqlQuery q =
            m_db.query(QStringLiteral("SELECT WarehouseID, WarehouseName FROM CK_Warehouse"
                                      " WHERE HotelID = :HotelID ORDER BY WarehouseID"),
                       {{QStringLiteral("HotelID"), hotelId}});
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString()});
    }
    // A std::function, because the lambda has to call itself by name. It captures by reference and
    // so must not outlive this call.
    const std::function<QList<OrgNode>(const QString&, int)> level = [&](const QString& parent,
                                                                         int depth) {
        QList<OrgNode> nodes;
        // Ends the recursion: depth 4 would ask for 12-character codes.
        if (depth > kWarehouseLevels)
            return nodes;
        const int len = depth * kWarehouseStep;
        for (const auto& [code, name] : rows) {
            // Under parent "001" at depth 2 the length is 6, so "001002" is taken and "002001" is
            // not. At depth 1 the empty parent is a prefix of every code. A code whose parent row
            // is missing is never reached, nor is anything below it.
            if (code.size() == len && code.startsWith(parent)) {
                OrgNode node{name, code, false, {}};
                node.children = level(code, depth + 1);
                nodes.append(node);
            }
        }
        return nodes;
    };
    return level(QString(), 1);
}

std::optional<PickedWarehouse> GoodsPickersLogic::findWarehouse(const QString& helpCode,
                                                                const QString& warehouseId)
{
    // A help code takes precedence and warehouseId is then ignored. Neither query is limited to a
    // branch; when several rows match, the one with the lowest WarehouseID is returned.
    QSqlQuery q = helpCode.isEmpty()
                      ? m_db.query(QStringLiteral("SELECT HotelID, WarehouseID, WarehouseName"
                                                  " FROM CK_Warehouse WHERE WarehouseID = :id"
                                                  " ORDER BY WarehouseID"),
                                   {{QStringLiteral("id"), warehouseId}})
                      : m_db.query(QStringLiteral("SELECT HotelID, WarehouseID, WarehouseName"
                                                  " FROM CK_Warehouse WHERE CkHlpCode = :code"
                                                  " ORDER BY WarehouseID"),
                                   {{QStringLiteral("code"), helpCode}});
    if (!q.next())
        return std::nullopt;
    return PickedWarehouse{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

// Picks the direct children of parent out of the flat rows and recurses for theirs. Siblings keep
// the order of the rows, so the callers' ORDER BY settles the order in the tree.
QList<GoodsTypeNode> GoodsPickersLogic::typeChildren(const QList<std::pair<QString, QString>>& rows,
                                                     const QString& parent)
{
    QList<GoodsTypeNode> nodes;
    // The level follows from the parent's length: an empty parent looks for 4 characters, "0001"
    // for 8. A 16-character parent gives 20, which is over the limit and ends the recursion.
    const int len = int(parent.size()) + kTypeStep;
    if (len > kTypeLevels * kTypeStep)
        return nodes;
    for (const auto& [code, name] : rows) {
        if (code.size() == len && code.startsWith(parent)) {
            GoodsTypeNode node{name, code, {}};
            node.children = typeChildren(rows, code);
            nodes.append(node);
        }
    }
    return nodes;
}

QList<GoodsTypeNode> GoodsPickersLogic::LoadGoodsTypeTree(const QString& mode)
{
    QList<std::pair<QString, QString>> rows;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT GoodsTypeID, GoodsTypeName FROM CK_GoodsType ORDER BY GoodsTypeID"));
    while (q.next()) {
        const QString code = q.value(0).toString();
        // Leaving out the root is enough to hide its whole branch: codes below "0000" stay in
        // rows, but typeChildren reaches them only through their parent.
        if (mode == u"PL" && code.size() == kTypeStep && code == u"0000")
            continue;
        rows.append({code, q.value(1).toString()});
    }
    return typeChildren(rows, QString());
}

QList<GoodsTypeNode> GoodsPickersLogic::LoadTypeChoiceTree(const QString& mode)
{
    QList<std::pair<QString, QString>> rows;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT GoodsTypeID, GoodsTypeName, isStop, TypeFlag "
                                            "FROM CK_GoodsType ORDER BY GoodsTypeID"));
    while (q.next()) {
        const QString code = q.value(0).toString();
        // Only top-level rows are tested; a rejected one takes its subtree with it, since
        // typeChildren never descends into it. A flag other than exactly "n", NULL included,
        // counts as stopped.
        if (code.size() == kTypeStep) {
            if (q.value(2).toString() != u"n")
                continue;
            if (mode == u"CK" && q.value(3).toString() == u"YJL")
                continue;
        }
        rows.append({code, q.value(1).toString()});
    }
    return typeChildren(rows, QString());
}

void GoodsPickersLogic::openGoods(Dataset& list, const QString& typeCode,
                                  const QString& controlFlag, const QString& warehouseId,
                                  const QString& mode)
{
    // This one decision governs both the RealNumber column and the join. They must agree, because
    // alias B exists only when the join is added.
    const bool byWarehouse = !warehouseId.isEmpty() && mode != u"d";
    QString sql =
        QStringLiteral("SELECT A.GoodsID, A.GoodsName, A.Price, A.GoodsTypeID,"
                       " A.GoodsTypeName, %1 AS RealNumber, A.UnitID, A.pinyinma,"
                       " A.ChengBen, A.NowAvgPrice, A.NowBuyPrice, A.isStop, A.isZdControl"
                       " FROM CK_Goods A")
            .arg(byWarehouse ? QStringLiteral("B.RealNumber") : QStringLiteral("A.RealNumber"));
    Params params;
    if (byWarehouse) {
        // An inner join, so goods without a row for this warehouse drop out, while a row with
        // stock 0 stays.
        sql += QStringLiteral(" JOIN CK_GoodsStockByWarehouse B ON B.GoodsID = A.GoodsID"
                              " AND B.WarehouseID = :WarehouseID");
        params.insert(QStringLiteral("WarehouseID"), warehouseId);
    }
    sql += QStringLiteral(" WHERE A.isStop = 'n'");
    if (!typeCode.isEmpty()) {
        // A prefix comparison brings in the subtypes: "0001" gives TypeLen 4 and matches both
        // "0001" and "00010002". An empty type code sets no limit on the type.
        sql += QStringLiteral(" AND SUBSTR(A.GoodsTypeID, 1, :TypeLen) = :TypeID");
        params.insert(QStringLiteral("TypeLen"), int(typeCode.size()));
        params.insert(QStringLiteral("TypeID"), typeCode);
    }
    if (controlFlag == u"y")
        sql += QStringLiteral(" AND A.isZdControl = 'y'");
    sql += QStringLiteral(" ORDER BY A.GoodsID");
    list.close();
    list.open(sql, params);
}

void GoodsPickersLogic::openGoodsByText(Dataset& list, const QString& text,
                                        const QString& controlFlag)
{
    // The parentheses hold the three alternatives together; without them the isStop condition
    // would apply only to the last. One named parameter serves all three places.
    QString sql = QStringLiteral(
        "SELECT GoodsID, GoodsName, Price, GoodsTypeID, GoodsTypeName, RealNumber, UnitID, pinyinma"
        " FROM CK_Goods WHERE (LOWER(pinyinma) LIKE :pattern ESCAPE '!'"
        " OR LOWER(GoodsID) LIKE :pattern ESCAPE '!' OR LOWER(GoodsName) LIKE :pattern ESCAPE '!')"
        " AND isStop = 'n'");
    if (controlFlag == u"y")
        sql += QStringLiteral(" AND isZdControl = 'y'");
    sql += QStringLiteral(" ORDER BY GoodsID");
    list.close();
    list.open(sql, {{QStringLiteral("pattern"), goodsContainsPattern(text)}});
}

void GoodsPickersLogic::openStockByWarehouse(Dataset& list, const QString& goodsId,
                                             const QString& operatorHotelId)
{
    list.close();
    // The branch is matched by prefix: operator branch "01" gives HotelLen 2 and takes in
    // warehouses of "01" and "0102".
    list.open(QStringLiteral("SELECT A.GoodsID, A.GoodsName, A.GoodsTypeID, A.GoodsTypeName,"
                             " A.Price, A.UnitID, B.RealNumber, C.WarehouseName"
                             " FROM CK_GoodsStockByWarehouse B"
                             " JOIN CK_Goods A ON A.GoodsID = B.GoodsID"
                             " JOIN CK_Warehouse C ON C.WarehouseID = B.WarehouseID"
                             " WHERE B.GoodsID = :GoodsID AND B.RealNumber <> 0"
                             " AND SUBSTR(C.HotelID, 1, :HotelLen) = :HotelID"
                             " ORDER BY A.GoodsID, C.WarehouseID"),
              {{QStringLiteral("GoodsID"), goodsId},
               {QStringLiteral("HotelLen"), int(operatorHotelId.size())},
               {QStringLiteral("HotelID"), operatorHotelId}});
}

bool GoodsPickersLogic::passesFilter(const Dataset& list, int row, const QString& field,
                                     const QString& text)
{
    const QString value = list.valueAt(row, field).toString();
    // The empty text needs its own case, because contains() is true for every value when the text
    // is empty.
    if (text.isEmpty())
        return !value.isEmpty();
    return value.contains(text, Qt::CaseInsensitive);
}

} // namespace korvane
