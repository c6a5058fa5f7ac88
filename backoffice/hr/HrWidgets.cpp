#include "HrWidgets.h"

#include "ui/DbGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvane::hrui {

QLineEdit* edit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumHeight(28);
    return e;
}

QComboBox* combo(QWidget* parent, const QString& name, const CodeItems& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumHeight(28);
    for (const CodeItem& item : items)
        c->addItem(item.first, item.second);
    return c;
}

QDateEdit* date(QWidget* parent, const QString& name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumHeight(28);
    return d;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumHeight(30);
    b->setAutoDefault(false);
    return b;
}

DbGrid* grid(QWidget* parent, const QString& name)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(name);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setDefaultSectionSize(26);
    return g;
}

void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control)
{
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, pair * 2);
    grid->addWidget(control, row, pair * 2 + 1);
}

CodeItems names(const QStringList& list)
{
    CodeItems items;
    for (const QString& n : list)
        items.append({n, n});
    return items;
}

CommandsPaused::CommandsPaused(QWidget* window)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->isEnabled()) {
            b->setEnabled(false);
            m_paused << b;
        }
    }
}

CommandsPaused::~CommandsPaused()
{
    for (const QPointer<QAbstractButton>& b : m_paused)
        if (b)
            b->setEnabled(true);
}

} // namespace korvane::hrui
