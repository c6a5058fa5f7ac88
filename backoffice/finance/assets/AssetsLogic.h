// The fixed-asset register: the category tree and its codes, the three base lists, the
// cards with their derived values, the query window's statements, and the change and
// reduction bills with the card rewrite a change makes.
#pragma once

#include "db/Dataset.h"

#include <QDate>
#include <optional>

namespace korvane {

class Db;

struct GdzcNode {
    QString code, caption;
    QList<GdzcNode> children;
};
// The categories of four levels (codes of 3, 6, 9 and 12 characters) under their parents,
// each level by code; deeper rows are not shown.
QList<GdzcNode> LoadGdzcTree(Db& db);

// The code of a new category under parent (empty: a top-level one); nothing when the
// parent already has a child 999.
std::optional<QString> NextCategoryCode(Db& db, const QString& parent);

// One of the base lists of acquisition modes, reduction modes and usage states.
struct ZcList {
    QString pageName, caption, gridTitle, table, codeField, nameField, emptyNameMessage;
};

class AssetBaseData {
public:
    static const QList<ZcList>& lists();

    AssetBaseData(Db& db, Dataset& qryZcType);

    void openCategory(const QString& code);
    // Appends a child of parent with its code; false when the parent is full.
    bool appendCategory(const QString& parent);
    enum class DeleteResult { Deleted, HasChildren, HasCards, Gone };
    DeleteResult deleteCategory(const QString& code);

    void openList(Dataset& rows, const ZcList& list);
    // Code: HotelID + "Sys" + yymmdd + a four-digit daily counter.
    void appendListRow(Dataset& rows, const ZcList& list, const QString& hotelId,
                       const QDate& today);
    // The names of a list for the drop-downs, in code order.
    static QStringList names(Db& db, const QString& table);

    Dataset& qryZcType;

private:
    Db& m_db;
};

// The card editor's derived values; a cost or expected months of 0 give 0.
namespace assetmath {
double residualRate(double residualValue, double cost);
double monthlyRate(double residualRate, int expectedMonths);
} // namespace assetmath

class AssetCards {
public:
    AssetCards(Db& db, Dataset& cards);

    // The cards of exactly this category (the asset list).
    void openCategory(const QString& typeCode);
    // The cards of this category and all below it (the asset picker).
    static void openTree(Dataset& rows, Db& db, const QString& typeCode);

    // Appends a card with its serial number and the defaults of a new card.
    void append(const QString& hotelId, const QString& operatorName, const QDate& today);
    // Net value, monthly rate and monthly amount from the values the row holds.
    void recompute();
    // The first check that fails, as its message; empty when the card may be saved.
    QString check() const;
    // recompute, isTransfer 'n' and post; raises on a failed post, the row stays in edit.
    void save();

    enum class DeleteResult { Deleted, AfterEntryDate, Gone };
    // Only while today is not later than the card's entry date.
    DeleteResult remove(const QDate& today);

    Dataset& cards;

private:
    Db& m_db;
};

// The query window's four modes.
struct AssetQueryInput {
    QString mode; // "Change", "Reduce", "Card", "ZheJiu"
    // Dates "yyyy-mm-dd" or months "yyyy-mm", compared as text.
    QString from, to;
    QString kind, zcCode;
};
struct AssetStatement {
    QString sql;
    Params params;
};
class AssetQuery {
public:
    static bool isMode(const QString& mode);
    // The mode's statement; for "ZheJiu" the log rows (the sums: sums()).
    static AssetStatement build(const AssetQueryInput& input);
    static AssetStatement sums(const AssetQueryInput& input);
};

class AssetBills {
public:
    static const QStringList& changeTypes();

    AssetBills(Db& db, Dataset& bill);

    void openChanges();
    void openReductions();
    // Serial HotelID + "BD" (changes) or "JS" (reductions), amounts 0, dates today.
    void appendChange(const QString& hotelId, const QString& operatorName, const QDate& today);
    void appendReduction(const QString& hotelId, const QString& operatorName, const QDate& today);
    // Sets the picked asset; a change also takes its cost and residual value as "before".
    void pickAsset(const QString& zcCode, const QString& zcName, Money cost, Money residual);

    QString checkChange() const;
    QString checkReduction() const;

    enum class ChangeResult { Saved, ZeroCost };
    // Posts the bill and rewrites its card in one transaction: a failure leaves neither.
    ChangeResult saveChange();
    void saveReduction();

    Dataset& bill;

private:
    Db& m_db;
};

} // namespace korvane
