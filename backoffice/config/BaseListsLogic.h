// The business base lists: item categories, bar-goods types, room types, reasons, units,
// departments, preparation notes, hand-tag types, cashier shifts and lounge places. A
// save that carries a renamed or recoded entry into the tables that copy it runs with the
// post in one transaction.
#pragma once

#include "db/Dataset.h"

#include <QHash>
#include <QTime>
#include <memory>
#include <optional>

namespace korvane::config {

enum class BaseList {
    MajorType,
    MinorType,
    GoodsType,
    RoomType,
    CancelReason,
    GiveReason,
    Unit,
    DlProducePart,
    ProducePart,
    MemoType,
    Memo,
    HandType,
    BanCi,
    PlaceType,
    Place
};

struct BaseListSpec {
    QString table;
    QString key;
    QString name;
    QString emptyNameMessage; // empty: no name check
};
const BaseListSpec& baseListSpec(BaseList list);

// Next bar-goods type code: "0000" and the greatest 8-character "0000" code's last four
// digits plus one ("00000001" when there is none).
QString NextBarGoodsTypeCode(Db& db);

class BaseListsLogic {
public:
    explicit BaseListsLogic(Db& db);

    Dataset& list(BaseList l) { return *m_lists.value(l); }

    // Opens every list; the minor categories, notes and places follow their parent's
    // current row.
    void open();
    void close();
    void openMinorTypes();
    void openMemos();
    void openPlaces();

    // Appends an entry with the values a new row gets, after saving an entry still being
    // edited (save(), which may refuse or raise: nothing is added then); a refusal's text
    // when the list needs a parent that is missing.
    std::optional<QString> add(BaseList l, const QTime& now, const QString& hotelId);

    // Checks, carries a new name or code into the copying tables and posts, all in one
    // transaction; the message to show when a check refuses. Raises DbError when the
    // write fails: nothing is written then and the row keeps its edits.
    std::optional<QString> save(BaseList l, const QString& hotelId);

    // Why the current entry may not be deleted, or nothing.
    std::optional<QString> deleteRefusal(BaseList l);
    // Deletes the current entry with what goes with it, in one transaction.
    void remove(BaseList l);

    // The code the current row had when it was read.
    QString oldCode(BaseList l) const { return m_oldCode.value(l); }

private:
    bool exists(const QString& table);
    void cascade(BaseList l);
    void afterPost(BaseList l, const QString& hotelId);

    Db& m_db;
    QHash<BaseList, std::shared_ptr<Dataset>> m_lists;
    QHash<BaseList, QString> m_oldCode;
};

} // namespace korvane::config
