// The tree of the staff, attendance and payroll windows (TFrmPub_UntHRrightMain), apart
// from the window: a branch, its sub-branches two levels down, and under each branch its
// departments three levels deep. Keys grow three characters a level.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace korvane {

class Db;

struct OrgNode {
    QString name;
    // A branch's HotelID followed by "Corp", a department's DepartmentSN: descendants of
    // the window filter their lists by it.
    QString key;
    bool isBranch = false;
    QList<OrgNode> children; // departments first, then sub-branches, each by key
};

// The branch hotelId and its sub-branches levelsBelow levels down (keys three characters
// longer a level), each branch's children being leavesOf(its HotelID) and then its
// sub-branches, by HotelID. Empty when no such branch; database errors reach the caller.
QList<OrgNode> loadBranchTree(Db& db, const QString& hotelId, int levelsBelow,
                              const std::function<QList<OrgNode>(const QString&)>& leavesOf);

class CorpDepartmentTree {
public:
    explicit CorpDepartmentTree(Db& db) : m_db(db) {}

    // The tree of the branch hotelId (the operator's own): empty when no such branch.
    // Database errors reach the caller.
    QList<OrgNode> load(const QString& hotelId);

private:
    QList<OrgNode> departments(const QString& hotelId, const QString& parentSn, int levels);

    Db& m_db;
};

} // namespace korvane
