// The takeaway centre's ordering: which items and bar goods a module offers (by its flag
// column), the type and item lists of the paged buttons, the code search, the order lines
// with their bound items, and the quantity change with its free-or-authorised rule.
// Used by TFrmWm_WaiMaiCenter over the bill of TakeawayBillLogic.
#pragma once

#include "db/Money.h"
#include "frontdesk/ordering/BuyItemLogic.h"
#include "frontdesk/ordering/PagedButtons.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <span>

namespace korvane {

class AppContext;
class Db;
class TakeawayBillLogic;

// The module code and the column of CY_DishDetail and CK_Goods that offers a row to it.
struct ModuleFlag {
    const char* module;
    const char* column;
};
std::span<const ModuleFlag> moduleFlags();
// The flag column of the module; empty for a module of no flag (then no module condition
// applies at all).
QString moduleFlagColumn(const QString& module);

// What a quantity change needs before it is made.
enum class QuantityGate { Free, Authorised, NeedsApproval };

class TakeawayItemsLogic {
public:
    TakeawayItemsLogic(AppContext& ctx, TakeawayBillLogic& bill);

    const QString module, flagColumn;
    QString warehouse;
    QString operatorCanChangeNumber; // the login row's XdhChangeItemNumber

    // Item types ("<code>NOR"), then goods types ("<code>WAT"), then two empty pairs.
    QList<PagedButtonPanel::Entry> LoadItemTypes();
    QList<PagedButtonPanel::Entry> LoadTypeDishes(const QString& typeCode);
    QList<PagedButtonPanel::Entry> LoadTypeGoods(const QString& typeCode);
    QList<FoundItem> SearchItems(const QString& typed);

    // One line written to the current bill (inside the caller's transaction when it has
    // one) and appended as the current line; false when no item row is found.
    bool AddTakeawayItemLine(const QString& code, Money quantity, const QString& give);
    bool AddTakeawayGoodsLine(const QString& code, Money quantity, const QString& give);
    // The bound items of the last item added, one level deep.
    void AddBoundItemLines();
    // One unit of the item with its bound lines, in one transaction, and the sums; false
    // when no line was made.
    bool AddItem(const QString& kind, const QString& code);

    QuantityGate quantityGate(const QVariantMap& line) const;
    // The current line's new quantity: an empty text when done, else the refusal. The
    // line and its set members change in one write, conditional on the quantity read.
    QString SetLineQuantity(Money quantity);

private:
    QVariantMap commonLine(Money quantity, const QString& give) const;
    QString flagCondition(const QString& alias) const;
    void appendLine(const QVariantMap& line);

    AppContext& m_ctx;
    Db& m_db;
    TakeawayBillLogic& m_bill;
    struct Last {
        QString code, kind, bindFlag;
    } m_last;
};

} // namespace korvane
