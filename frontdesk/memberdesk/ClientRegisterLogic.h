// The two client registers of the desk, the non-member clients (HY_ClientService with
// their types in HY_InitInfo 'FHY') and the business cards (HY_CallingCard with
// HY_CallingCardType): a type tree, the rows of the current type, the types' own list,
// and the editor's checks and posts. Both live on the head office; their keys are the
// branch's daily serials that no branch sharing the head office holds yet.
#pragma once

#include "services/HeadOfficeSerials.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace korvane {

class AppContext;
class Dataset;
class Db;

namespace memberdesk {

// What tells one register from the other; every name is the program's own.
struct RegisterLayout {
    const char* typeTable;  // HY_InitInfo, HY_CallingCardType
    const char* typeKey;    // InfoCode, CallingCardTypeID
    const char* typeName;   // InfoName, CallingCardTypeName
    const char* typeFilter; // fixed condition on the type table ("InfoTypeID = 'FHY'"), or ""
    const char* rowTable;   // HY_ClientService, HY_CallingCard
    const char* rowKey;     // ClientServiceID, CardCode
    const char* rowName;    // ClientName, Name
    const char* rowType;    // ClientTypeID, CallingCardTypeID
    const char* rowSerial;  // CS, MP
    const char* noName;     // the editor's refusals
    const char* noType;
    const char* typeInUse;
};
const RegisterLayout& NonMemberClients();
const RegisterLayout& BusinessCards();

// The counter code of the non-member clients, shared with the technician reservation's.
inline constexpr const char* ClientSerialCode = "CS";
// The counter code of both kinds of type.
inline constexpr const char* TypeSerialCode = "MPType";

struct TypeNode {
    QString code, name;
};

enum class TypeDelete { Deleted, InUse, Gone };

class ClientRegisterLogic {
public:
    ClientRegisterLogic(AppContext& ctx, const RegisterLayout& layout);
    const RegisterLayout& layout() const { return m_layout; }

    // Every type row, by key, editable in the types grid.
    void openTypes(Dataset& types);
    // The types with a name, in the order read: the tree's nodes and the editor's choice.
    static QList<TypeNode> typeNodes(const Dataset& types, const RegisterLayout& layout);
    // The rows of one type, by key.
    void openRows(Dataset& rows, const QString& typeCode);

    // A new type row with its key and a blank name.
    void appendType(Dataset& types);
    void postType(Dataset& types);
    // Deletes the type unless a row files under it; the test and the delete are one
    // statement, so a row added meanwhile by another station keeps its type.
    TypeDelete deleteType(const QString& code);

    // A new row with its key (shown before the save) and the values given.
    void appendRow(Dataset& rows, const QVariantMap& values);
    // The editor's refusal, empty when the row may be saved.
    QString saveProblem(const Dataset& rows, const QList<TypeNode>& types) const;
    // Posts the row; a new row's key is moved on when another branch has taken it.
    void postRow(Dataset& rows);

    // The branch's next serial of the code today, free on the head office's table.
    SerialDraw serials(const char* code);
    QString hotelId() const;
    QString today() const;

private:
    AppContext& m_ctx;
    const RegisterLayout& m_layout;
};

} // namespace memberdesk
} // namespace korvane
