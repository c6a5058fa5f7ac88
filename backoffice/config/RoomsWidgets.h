// Touch-sized controls shared by the venue windows (rooms, desks, hand-tags, rules, bar
// items and set meals).
#pragma once

#include "db/CodeItems.h"
#include "db/Dataset.h"
#include "ui/DbGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace korvane::venue {

inline QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumSize(96, 44);
    b->setAutoDefault(false);
    return b;
}

// Named, and tall enough for a finger.
template <class W> W* touchSized(W* w, const QString& name)
{
    w->setObjectName(name);
    w->setMinimumHeight(34);
    return w;
}

inline QLineEdit* edit(QWidget* parent, const QString& name)
{
    return touchSized(new QLineEdit(parent), name);
}

inline QComboBox* combo(QWidget* parent, const QString& name)
{
    return touchSized(new QComboBox(parent), name);
}

inline QCheckBox* check(QWidget* parent, const QString& name, const QString& caption)
{
    return touchSized(new QCheckBox(caption, parent), name);
}

inline DbGrid* grid(QWidget* parent, const QString& name)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(name);
    g->verticalHeader()->setDefaultSectionSize(34);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    return g;
}

// A combo's list from a lookup's rows: each row's name shown for its code, after an empty
// entry when `blankFirst`.
inline CodeItems lookupItems(Dataset& ds, const QString& codeField, const QString& nameField,
                             bool blankFirst = false)
{
    CodeItems items;
    if (blankFirst)
        items.append({QString(), QString()});
    for (int r = 0; r < ds.rowCount(); ++r)
        items.append({ds.valueAt(r, nameField).toString(), ds.valueAt(r, codeField).toString()});
    return items;
}

} // namespace korvane::venue
