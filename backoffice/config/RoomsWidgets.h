// Touch-sized controls shared by the venue windows (rooms, desks, hand-tags, rules, bar
// items and set meals).
#pragma once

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

inline QLineEdit* edit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumHeight(34);
    return e;
}

inline QComboBox* combo(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumHeight(34);
    return c;
}

inline QCheckBox* check(QWidget* parent, const QString& name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setMinimumHeight(34);
    return c;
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

} // namespace korvane::venue
