// The ticket office's takeaway centre in the demo venue: its dishes and bar drinks, a dish
// that brings a free drink and a soup, a held bill and a bill settled today.
#pragma once

#include <QString>
#include <initializer_list>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

class DemoDay;

void addTakeawayDemoRows(Db& db, const QString& root, const DemoDay& day);

struct TakeawayDemoLine {
    const char *id, *name, *kind, *type, *typeName, *unit;
    int number, price;
    const char* given;
};
// A bill of the ticket office at the demo's seller, with its lines and checkout row;
// status "1" writes it settled in cash. Returns its number.
QString addTakeawayBill(Db& db, const QString& root, const DemoDay& day, const char* status,
                        const char* seat, const char* time,
                        std::initializer_list<TakeawayDemoLine> lines);

} // namespace korvane::dbtool
