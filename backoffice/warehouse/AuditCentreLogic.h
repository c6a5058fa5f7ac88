// The pending-audit centre without its window: the business types of its tree, the
// documents of a type that wait for their audit, and the editor (with its right) that
// opens them. Window: AuditCentre.h.
#pragma once

#include "db/Dataset.h"

namespace korvane {
class AppContext;
}

namespace korvane::warehouse {

struct BusinessTypeNode {
    QString type, name;
};

// A grid of the centre: its object name and its columns (field, caption).
struct CentreGrid {
    QString name;
    QList<std::pair<QString, QString>> columns;
};

// How the document of a type is opened: the editor's class and right, and whether it is
// handed the bill number or works on the centre's current row in mode "DBXAudit".
struct CentreEditor {
    QString windowClass;
    int right = 0;
    bool onRow = false;
};

class AuditCentreLogic {
public:
    explicit AuditCentreLogic(AppContext& ctx);

    // The types of the tree: not stopped, no module, by ShowOrder.
    QList<BusinessTypeNode> types();

    static const QList<CentreGrid>& grids();
    // The name of the type's grid; empty for a type listed without one or not understood.
    static QString gridOf(const QString& type);
    // Null for a type whose documents open nothing.
    static const CentreEditor* editorOf(const QString& type);

    // Opens the type's list into rows (some kinds are listed without a grid); false, rows
    // closed, for a type the centre does not understand.
    bool open(Dataset& rows, const QString& type);

private:
    AppContext& m_ctx;
    Db& m_db;
};

} // namespace korvane::warehouse
