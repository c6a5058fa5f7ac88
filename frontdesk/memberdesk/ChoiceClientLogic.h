// The client picker's lists: one tab per client group, each over its head-office table,
// and which tabs a caller's ChoiceMode shows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace korvane {

class Db;
class Dataset;

namespace memberdesk {

struct PickerTab {
    const char* caption;
    const char* group; // the client group code the pick returns
    const char* table;
    const char* key;  // ChosenCode
    const char* name; // ChosenName
    QList<std::pair<const char*, const char*>> columns; // field, caption
};
// The six tabs in their order.
const QList<PickerTab>& PickerTabs();

struct PickerLayout {
    QStringList groups; // the tabs shown, in their order
    QString active;     // the tab shown first
    bool headers = true;
};
PickerLayout PickerLayoutFor(const QString& choiceMode);

// Every row of the tab's table, by its key.
void OpenPickerList(Db& ho, Dataset& list, const PickerTab& tab);

} // namespace memberdesk
} // namespace korvane
