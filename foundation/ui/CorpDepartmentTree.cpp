/*
 * Builds the tree of branches and departments by walking keys whose length tells the level.
 * loadBranchTree reads the top branch, childBranches recurses through the sub-branches, and each
 * branch asks the caller's callback for its own leaves. CorpDepartmentTree supplies departments()
 * as that callback, which recurses over DepartmentSN in the same way. Both recursions stop when a
 * level count, lowered by one per step, reaches zero.
 */
#include "CorpDepartmentTree.h"

#include "db/Db.h"

namespace korvane {

namespace {

constexpr int kKeyStep = 3;
constexpr int kBranchLevelsBelow = 2;
constexpr int kDepartmentLevels = 3;

using LeavesOf = std::function<QList<OrgNode>(const QString&)>;

// The suffixed key cannot serve as a parent key in the queries, so callers recurse with the bare
// HotelID: 001 gives the key 001Corp.
OrgNode branchNode(const QString& id, const QString& name)
{
    return {name, id + QStringLiteral("Corp"), true, {}};
}

QList<OrgNode> childBranches(Db& db, const QString& parentId, int levels, const LeavesOf& leavesOf)
{
    if (levels == 0)
        return {};
    // Rows are copied out so that this query is gone before the loop below runs further ones.
    QList<std::pair<QString, QString>> rows;
    {
        // The prefix test alone would also match the parent itself and its deeper descendants; the
        // exact length keeps just the next level. For parent 001 it wants length 6, so 001002 is
        // taken while 001 and 001002003 are not.
        QSqlQuery q = db.query(QStringLiteral("SELECT HotelID, HotelName FROM HR_Corp"
                                              " WHERE SUBSTR(HotelID, 1, :ParentLen) = :ParentID"
                                              " AND LENGTH(HotelID) = :ChildLen ORDER BY HotelID"),
                               {{QStringLiteral("ParentLen"), int(parentId.size())},
                                {QStringLiteral("ParentID"), parentId},
                                {QStringLiteral("ChildLen"), int(parentId.size()) + kKeyStep}});
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString()});
    }
    QList<OrgNode> nodes;
    for (const auto& [id, name] : rows) {
        OrgNode node = branchNode(id, name);
        node.children = leavesOf(id);
        node.children += childBranches(db, id, levels - 1, leavesOf);
        nodes.append(node);
    }
    return nodes;
}

} // namespace

QList<OrgNode> loadBranchTree(Db& db, const QString& hotelId, int levelsBelow,
                              const LeavesOf& leavesOf)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT HotelID, HotelName FROM HR_Corp"
                                          " WHERE HotelID = :HotelID ORDER BY HotelID"),
                           {{QStringLiteral("HotelID"), hotelId}});
    if (!q.next())
        return {};
    const QString id = q.value(0).toString();
    OrgNode top = branchNode(id, q.value(1).toString());
    top.children = leavesOf(id);
    top.children += childBranches(db, id, levelsBelow, leavesOf);
    return {top};
}

QList<OrgNode> CorpDepartmentTree::load(const QString& hotelId)
{
    return loadBranchTree(m_db, hotelId, kBranchLevelsBelow, [this](const QString& id) {
        return departments(id, {}, kDepartmentLevels);
    });
}

QList<OrgNode> CorpDepartmentTree::departments(const QString& hotelId, const QString& parentSn,
                                               int levels)
{
    if (levels == 0)
        return {};
    // The first level has no parent key to match (an empty one would be bound as NULL).
    const QString sql =
        parentSn.isEmpty()
            ? QStringLiteral("SELECT DepartmentSN, DepartmentName FROM HR_Department"
                             " WHERE HotelID = :HotelID AND LENGTH(DepartmentSN) = :ChildLen"
                             " ORDER BY DepartmentSN")
            : QStringLiteral("SELECT DepartmentSN, DepartmentName FROM HR_Department"
                             " WHERE HotelID = :HotelID"
                             " AND SUBSTR(DepartmentSN, 1, :ParentLen) = :ParentSN"
                             " AND LENGTH(DepartmentSN) = :ChildLen ORDER BY DepartmentSN");
    // An empty parentSn gives length 3, the top departments; parent 001 gives length 6.
    Params params{{QStringLiteral("HotelID"), hotelId},
                  {QStringLiteral("ChildLen"), int(parentSn.size()) + kKeyStep}};
    if (!parentSn.isEmpty()) {
        params.insert(QStringLiteral("ParentLen"), int(parentSn.size()));
        params.insert(QStringLiteral("ParentSN"), parentSn);
    }
    QList<OrgNode> nodes;
    {
        QSqlQuery q = m_db.query(sql, params);
        while (q.next())
            nodes.append({q.value(1).toString(), q.value(0).toString(), false, {}});
    }
    // A department key has no suffix, so it goes straight back in as the parent; being at least
    // three characters long, it never falls into the first-level query again.
    for (OrgNode& node : nodes)
        node.children = departments(hotelId, node.key, levels - 1);
    return nodes;
}

} // namespace korvane
