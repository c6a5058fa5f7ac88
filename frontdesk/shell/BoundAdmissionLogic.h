// The bound admission line of a newly opened hand-tag: the tag's bound item ordered on
// its bill as an ordinary order line, priced as the order window would price it now.
#pragma once

#include "backoffice/config/PriceLogic.h"
#include "db/Dataset.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <optional>

namespace korvane {

class AppContext;

// "HH:mm" plus minutes, wrapped at 24 hours.
QString addMinutesToTime(const QString& time, int minutes);

// The service times of a line: start and end for the item's kind, timing and technician.
struct ServiceTimes {
    QString start, end;
};
ServiceTimes boundServiceTimes(const QString& dishTypeSn, const QString& isTime,
                               const QString& isNeedWaiter, int timeMuch, int number,
                               const QString& now);

class BoundAdmission {
public:
    // Opens the room chooser on the stored new line; returns its result text. The chooser
    // saves the line with the bed it takes, in one transaction
    // (RoomChoiceLogic::setSavesLine).
    using RoomChooser = std::function<QString(Dataset& line)>;

    // The row of a tag just opened on its bill, as its line copies it.
    struct OpenedTag {
        QString ktsn, yksn, tag, tagName, diningRoom, shift, dishCard, pos, openDate, itemId;
        // The CY_OpenDisk columns it is read from, for a SELECT or RETURNING list, and
        // the row of a statement that selected them.
        static QString columns();
        static OpenedTag read(const QString& ktsn, const QSqlQuery& row);
    };
    // One confirmation's lines: each bound item and its special price read once, every
    // line priced at the instant the confirmation began.
    struct Press {
        explicit Press(const QDateTime& at) : now(at) {}
        struct Item {
            bool enabled = false; // false: missing, or not enabled for SN
            QSqlRecord row;
            std::optional<SpecialPrice> special;
        };
        QDateTime now;
        QHash<QString, Item> items;
    };

    explicit BoundAdmission(AppContext& ctx);

    // Adds the bound item of tag `tag` on bill `ktsn` as one order line. Nothing when the
    // tag's row or its item (enabled for SN) is missing. Returns the new line's key.
    // Database errors reach the caller; the line is then not stored.
    QString AddBoundItem(const QString& ktsn, const QString& tag,
                         const RoomChooser& chooseRoom = {});

    // AddBoundItem in two halves, so the line can join the transaction that opens its tag
    // while the room chooser, a dialog, runs after the commit. The first stores the line
    // without a room; *needsRoom tells whether its item needs one.
    QString InsertBoundItem(const QString& ktsn, const QString& tag, bool* needsRoom);
    // The same for a row the caller has just written, within one press.
    QString InsertBoundItem(const OpenedTag& bill, Press& press, bool* needsRoom);
    // Lets the chooser take a room for the stored line; nothing more is written here (the
    // line was stored without a room).
    void ChooseRoom(const QString& lineKey, const RoomChooser& chooseRoom);

private:
    const Press::Item& item(Press& press, const QString& itemId);
    AppContext& m_ctx;
};

} // namespace korvane
