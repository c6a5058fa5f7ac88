// The order entry window's state and queries: the party it holds under the soft lock, the
// party's tags and the current tag's lines, the group and item buttons with their pages,
// the search by code, name and pinyin, and adding items through the line builder.
// Used by TFrmOv_BuyItem.
#pragma once

#include "OrderLineBuilder.h"
#include "PagedButtons.h"
#include "frontdesk/rotation/PartyLock.h"

#include <QList>
#include <QVector>

namespace korvane {

class AppContext;
class Db;

// The twelve group buttons T1..T12 of a group page (1..4).
QVector<PageSlot> groupPageSlots(int count, int page);
// The page a group button leads to; the same page when the button is no arrow or leads
// nowhere.
int groupPageAfter(int count, int page, int slot);
// The 48 item buttons D1..D48 of an item page (1..5).
QVector<PageSlot> itemPageSlots(int count, int page);
int itemPageAfter(int count, int page, int slot);

// LIKE pattern for "begins with the text", '!' escaping the wildcards so they are taken
// literally.
QString prefixPattern(const QString& text);
// Typed text as the search takes it: trimmed, full-width letters and digits made plain.
QString normalizedSearchText(const QString& text);

struct FoundItem {
    QString ItemID, ItemName, PinYinMa, ItemTypeFlag, ItemTypeID;
};
// Which module's rows a search offers: the flag column of CY_DishDetail and CK_Goods
// ("isIn" + a module code, never typed text) and the module of the goods' price rows. An
// empty flag column offers rows of every module.
struct ItemOffer {
    QString flagColumn = QStringLiteral("isInSN");
    QString module = QStringLiteral("SN");
};
// Front-desk items and the goods of the machine's bar warehouse whose code, name or pinyin
// begins with the typed text; items first, each kind by code.
QList<FoundItem> searchOrderItems(Db& db, const QString& typed, const QString& warehouse,
                                  const ItemOffer& offer = {});

class BuyItemLogic {
public:
    struct Entry {
        QString key, caption;
    };
    struct TagRow {
        OrderTag tag;
        QString status;
    };
    using Found = FoundItem;

    explicit BuyItemLogic(AppContext& ctx);
    ~BuyItemLogic();

    OrderLineBuilder builder;
    PartyLock lock;

    // The party this window holds locked; empty when none.
    QString heldKtsn;
    QList<TagRow> tags;
    int currentTag = -1;
    QList<QVariantMap> lines;

    QString kind = QStringLiteral("NOR");
    QString groupCode;
    QList<Entry> groups, items;
    int groupPage = 1, itemPage = 1;

    // Takes a party for the window: refusal message, empty when it now holds the party. A
    // refused party leaves the current one current and locked.
    QString takeParty(const QString& ktsn, const QString& tagNumber = {});
    // The tag box: a tag number or hand-card code.
    QString OpenTagForOrdering(const QString& typed);
    // Frees the held party (when this station holds it).
    void releaseParty();

    // Tag list of the held party; the row of the tag number becomes current (the last row
    // when the number is not among them, the first when none is given).
    void loadTags(const QString& tagNumber = {});
    void selectTag(int row);
    const OrderTag* tag() const;
    void loadLines();

    void LoadItemGroups();
    void SelectItemGroup(const QString& key);

    QList<Found> SearchItemsByCode(const QString& text);
    // Adds one unit of a found or button item; true when a line was written. The binding
    // rules run after it.
    bool addFound(const QString& kind, const QString& typeId, const QString& code,
                  Money quantity = Money::fromInt(1));
    // An item button of the current kind: the message to show, empty when fine.
    QString AddItemByCode(const QString& code, bool* added = nullptr);

    Money lineTotal() const;

private:
    AppContext& m_ctx;
};

} // namespace korvane
