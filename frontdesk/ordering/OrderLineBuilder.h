// Turns an item, a quantity and a give-away choice into a complete new order line of the
// current hand-tag: finds the item, copies its settings, prices it by module, weekday and
// band of the day, asks for the technician and the salesman where the item wants them and
// writes the row. Also applies the item's binding rules (give, sell, turn into give-aways).
#pragma once

#include "db/Money.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace korvane {

class Clock;
class Db;

// The hand-tag lines are billed to.
struct OrderTag {
    QString KTSN, YKSN, RoomDetailSN, RoomDetailName, DiningRoomSN, DishCardSn, OpenTime;
    bool isEmpty() const { return KTSN.isEmpty(); }
};

// What the binding rules need of the item the builder found last.
struct BindState {
    QString kind; // "NOR" dish and timed items, "WAT" goods
    QString code;
    QString isBindItem = QStringLiteral("n");
};

// The band time of the specials: the moment of ordering ("y"), none at all ("c"), else the
// time the tag was opened. The weekday is always today's.
enum class SpecialTimeRule { OrderTime, NoSpecials, OpenTime };
SpecialTimeRule specialTimeRule(const QString& teJiaFlag);

// Adds minutes to "HH:mm", hours taken modulo 24.
QString addMinutesMod24(const QString& time, int minutes);

class OrderLineBuilder {
public:
    OrderLineBuilder(Db& db, Clock& clock);

    // Context, set by the window.
    OrderTag tag;
    QString businessDate, shiftName, machine, module = QStringLiteral("SN");
    QString operatorCode, operatorName, hotelId;
    // The name the window's last picker or approval returned.
    QString lastChosenName;

    // The technician choice in dispatch mode on the new row (edited in place); its result,
    // empty or "n" when no technician was chosen. Unset: no technician.
    std::function<QString(QVariantMap& line)> chooseWaiter;
    // The rotation's "ItemCancel" event for a service line dropped without technician.
    std::function<void(const QVariantMap& line)> itemCancelled;
    // The staff picker: staff number and name, both empty when nobody was chosen.
    std::function<std::pair<QString, QString>()> chooseSaler;
    // The room choice on a new line that needs a room (edited in place): it writes the
    // room into RoomID and takes no bed; the insert takes the bed after the line, in the
    // line's transaction. Empty or "n" drops the line. Unset: the line waits for its room.
    std::function<QString(QVariantMap& line)> chooseRoom;
    // Runs inside the transaction that writes the new line, just before the insert: the
    // writes the dialogs decided go in with the line or not at all.
    std::function<void(const QVariantMap& line)> beforeInsert;
    // The preparation notes of a new dish line whose item asks for them (isMulDemo), after
    // its other dialogs; empty or "n" drops the line. Unset: no notes are asked.
    std::function<QString(const QVariantMap& line)> chooseNotes;
    // Runs inside the line's transaction right after its insert (the notes it was given).
    std::function<void(const QVariantMap& line)> afterInsert;
    // Status of a new line that needs a technician.
    QString serviceLineStatus = QStringLiteral("2");
    // Timed items priced only by this module's row (else the module's row first).
    bool timedItemsOwnModule = false;

    bool AddDishLine(const QString& code, Money quantity, const QString& give);
    bool AddTimedItemLine(const QString& code, Money quantity, const QString& give);
    bool AddGoodsLine(const QString& goodsCode, Money quantity, const QString& give);

    // Runs the rules of the item the last successful builder call found, then clears the
    // state; lines the rules add apply no rules of their own.
    void ApplyItemBindRules();

    BindState bind;
    // Key of the line the last successful call wrote.
    QString lastLineKey;

private:
    struct Settings {
        QString teJiaFlag, warehouseId, isAutoWriteSaler;
    };
    Settings settings();
    QVariantMap baseLine(const QString& give, Money quantity);
    QString bandTime(SpecialTimeRule rule) const;
    // Prices the line: a special of the band and weekday (no discount), else the item's
    // price and discount. `kind` is the special-price kind of the item (NOR, WAT).
    struct ListPrice {
        QString unit;
        Money price;
        bool agio = false;
        Money agioRate;
    };
    void applyPrice(QVariantMap& line, const QString& itemId, const QString& kind,
                    const QString& module, const QString& teJiaFlag, const ListPrice& list);
    // The line a call would write, its dialogs asked; false when there is none.
    bool prepareDishLine(const QString& code, Money quantity, const QString& give,
                         QVariantMap& out);
    bool prepareGoodsLine(const QString& goodsCode, Money quantity, const QString& give,
                          QVariantMap& out);
    bool insert(QVariantMap& line);
    void cancelRule(const QString& kind, const QString& code, Money quantity);

    Db& m_db;
    Clock& m_clock;
};

} // namespace korvane
