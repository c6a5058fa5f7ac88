/*
 * Builds the controls that the staff windows put in their forms and grids. The builders pass fixed
 * sizes, 28 for fields and 30 for buttons, so rows from different windows line up, and each
 * control gets the object name its caller gives. Most of them hand over to formui; the date field
 * and the check box are made directly. The find bar is put together from the same builders, and
 * CommandsPaused works on a finished window, holding its buttons disabled for one scope.
 */
#include "HrWidgets.h"

#include "ui/DbGrid.h"
#include "ui/FormParts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvane::hrui {

QLineEdit* edit(QWidget* parent, const QString& name)
{
    return formui::edit(parent, name, 28);
}

QComboBox* combo(QWidget* parent, const QString& name, const CodeItems& items)
{
    auto* c = formui::combo(parent, name, 28);
    // The first half of a pair is shown and the second is kept as the entry's data.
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
    return formui::button(parent, name, caption, 30);
}

DbGrid* grid(QWidget* parent, const QString& name)
{
    return formui::listGrid(parent, name);
}

void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control)
{
    formui::place(grid, row, pair, caption, control);
}

// The panel belongs to parent and the controls to the panel, so the returned struct only points at
// them and may be copied freely.
EmployeeFindBar employeeFindBar(QWidget* parent, bool stretch)
{
    EmployeeFindBar bar;
    bar.panel = new QWidget(parent);
    bar.panel->setObjectName(QStringLiteral("pnlFind"));
    auto* find = new QHBoxLayout(bar.panel);
    find->setContentsMargins(0, 0, 0, 0);
    bar.number = edit(bar.panel, QStringLiteral("EdtEmployeSN"));
    bar.pick = button(bar.panel, QStringLiteral("btnPickEmploye"), QStringLiteral("..."));
    bar.pick->setMaximumWidth(48);
    bar.name = edit(bar.panel, QStringLiteral("EdtEmployeName"));
    bar.withLeft = check(bar.panel, QStringLiteral("chkLeft"), QStringLiteral("含离职"));
    bar.ok = button(bar.panel, QStringLiteral("btnFindOk"), QStringLiteral("确定"));
    bar.close = button(bar.panel, QStringLiteral("btnFindClose"), QStringLiteral(" 关闭"));
    find->addWidget(new QLabel(QStringLiteral("工号"), bar.panel));
    find->addWidget(bar.number);
    find->addWidget(bar.pick);
    find->addWidget(new QLabel(QStringLiteral("姓名"), bar.panel));
    find->addWidget(bar.name);
    find->addWidget(bar.withLeft);
    if (stretch)
        find->addStretch();
    find->addWidget(bar.ok);
    find->addWidget(bar.close);
    // Starts hidden; the caller shows it and connects its buttons.
    bar.panel->hide();
    return bar;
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
    // The search covers nested children too. Only buttons enabled now are recorded, so one that
    // was already disabled stays disabled afterwards.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->isEnabled()) {
            b->setEnabled(false);
            m_paused << b;
        }
    }
}

CommandsPaused::~CommandsPaused()
{
    // A button destroyed during the run leaves a null QPointer and is skipped.
    for (const QPointer<QAbstractButton>& b : m_paused)
        if (b)
            b->setEnabled(true);
}

} // namespace korvane::hrui
