// Rooms and beds (SN_RoomDetail), desks and booths (CY_RoomDetail) and hand-tags
// (SN_handBrand): the type lists of their trees, the rows of one type, the defaults of a
// new row, the save checks and the delete rules. The windows hand in the dataset their
// grid shows; the editors work on that same dataset.
#pragma once

#include "db/Dataset.h"

#include <QPair>

namespace korvane {

class AppContext;

namespace venue {

struct TypeNode {
    QString code, name;
};
using CodeNames = QList<QPair<QString, QString>>;

// Sets several fields of the current row, putting it into edit first when needed.
void setFields(Dataset& ds, const QVariantMap& values);
// Binds the chosen item to the current row: isBindItem 'y' and the item's code, name and
// kind.
void bindItem(Dataset& ds, const QString& id, const QString& name, const QString& kind);
// The active business modules among `codes` (Sys_BuziType 'm', not stopped), by ShowOrder.
CodeNames activeModulesOf(Db& db, const QStringList& codes);
// Every business module code with its name, for the grids' module column.
QString moduleName(Db& db, const QString& code);
// The editors' lookup lists: floors (CY_DiningRoom) by ShowOrder; the active business
// modules among `codes` as full rows; the hand-tag types by code.
void openFloors(Dataset& ds);
void openModules(Dataset& ds, const QStringList& codes);
void openHandTypes(Dataset& ds);

} // namespace venue

class RoomsLogic {
public:
    explicit RoomsLogic(Db& db, Dataset& qryRoomDetail);

    // Every room type; the first becomes current.
    QList<venue::TypeNode> RoomTypeTree();
    QString currentType;
    void ShowRoomDetail();

    void AppendRoomDefaults();
    // The first failed check's message, empty when the row may be saved.
    QString checkSave() const;
    // Checks, then posts the row; the message to show.
    QString save();
    // Refuses (returns the reason) a room that holds an open bill or a booked bed;
    // otherwise deletes the current row and returns empty.
    QString removeCheck() const;
    void remove();
    void bindItem(const QString& id, const QString& name, const QString& kind);

    Dataset& rows() { return m_rows; }

private:
    Db& m_db;
    Dataset& m_rows;
};

class DesksLogic {
public:
    explicit DesksLogic(Db& db, Dataset& qryRoomDetail);

    // Types whose name is not blank; the first becomes current.
    QList<venue::TypeNode> DishTypeTree();
    QString currentType;
    void ShowRoomItem(const QString& type);

    void AppendDeskDefaults();
    QString checkSave() const;
    // `typeText` is what the type box shows; copied into DiningRoomName.
    QString save(const QString& typeText);
    void remove();
    void bindItem(const QString& id, const QString& name, const QString& kind);
    // The chooser purpose of a module ("CYBindItem", ...).
    static QString bindPurpose(const QString& module);

private:
    Db& m_db;
    Dataset& m_rows;
};

class HandTagsLogic {
public:
    explicit HandTagsLogic(Db& db, Dataset& qryhandBrand);

    QList<venue::TypeNode> LoadHandTypeTree();
    QString currentType;
    void ShowhandBrand();

    // Defaults of "add" (editor opening) and of "新增" (Memo 'n' besides).
    void appendTag(bool fromNewButton);
    QString checkSave() const;
    QString save();
    void remove();
    void bindItem(const QString& id, const QString& name, const QString& kind);
    // Another tag whose number or card code equals this tag's card code, or whose card
    // code equals this tag's number (the desks accept either).
    bool duplicateCode() const;

private:
    Db& m_db;
    Dataset& m_rows;
    QString m_storedKey;
};

} // namespace korvane
