// Special prices by band of the day and weekday, and the timed-price items with their
// hour bands, time bands and time rules.
#pragma once

#include "db/CodeItems.h"
#include "db/Dataset.h"

#include <QDateTime>
#include <optional>

namespace korvane {

class AppContext;

struct SpecialPrice {
    QString lsh; // TePriceLsh
    Money price;
    Money jzPrice;
    QString unit;
};

// The special price in force for an item ordered in a module at a moment: the row of the
// item and kind, for the module or "ALL", in use, ticked for the weekday (Xq1 Sunday …
// Xq7 Saturday), whose band holds the time (start inclusive, end exclusive; a start later
// than the end runs over midnight). Overlapping bands: the module's own row before an
// "ALL" row, then the band that started last, then the key.
std::optional<SpecialPrice> findSpecialPrice(Db& db, const QString& itemCode, const QString& kind,
                                             const QString& module, const QDateTime& at);
// The weekday column for a date ("Xq1" for Sunday).
QString weekdayColumn(const QDate& date);
// Whether "HH:mm" lies in the band, compared in minutes ("8:00" reads as 08:00); a band
// that is no time holds nothing.
bool timeInBand(const QString& time, const QString& start, const QString& end);

class SpecialPricesLogic {
public:
    explicit SpecialPricesLogic(AppContext& ctx);
    Dataset qryPushItem;
    void open();
    // Posts the row being edited, its band times brought to "HH:mm".
    void post();
    // The active modules' names by code, for the module column.
    CodeItems moduleNames();
    // Appends a special for a chooser result (module, code, name, kind, unit).
    void add(const QString& module, const QString& code, const QString& name, const QString& kind,
             const QString& unit);

private:
    AppContext& m_ctx;
};

class TimedItemsLogic {
public:
    explicit TimedItemsLogic(AppContext& ctx);

    Dataset qryItem, qryInQP, qryPriceOfHour, qryPriceOfTime, qryItemLastTime;
    // The stored code of the current item (empty for a new one).
    QString loadedCode;

    void open();
    // The module rows, bands and time rules of the current item.
    void LoadTimedItemRows();
    // A new timed item with its "QP" row and time rules.
    void addItem();
    // The first refusal of the save; empty when the item may be saved. `code` and `name`
    // are the texts of the code and name boxes.
    QString checkSave(const QString& code, const QString& name);
    // Posts what is pending in one transaction; the message to show.
    QString save(const QString& code, const QString& name);
    // Deletes the current item with its rows in one transaction; the message to show.
    QString deleteItem();
    QString addHourBand();
    QString addTimeBand();

private:
    void stampCode(const QString& code);
    AppContext& m_ctx;
};

} // namespace korvane
