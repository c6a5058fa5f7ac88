#include "PackageWidgets.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
#include "ui/KuZhaiYaoChoice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace korvane::tpui {

QLineEdit* edit(QWidget* parent, const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumHeight(30);
    e->setReadOnly(readOnly);
    return e;
}

QComboBox* combo(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumHeight(30);
    return c;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumHeight(34);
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

QWidget* pickerRow(QLineEdit* edit, QPushButton* button)
{
    auto* row = new QWidget(edit->parentWidget());
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    edit->setParent(row);
    button->setParent(row);
    button->setMaximumWidth(40);
    box->addWidget(edit);
    box->addWidget(button);
    return row;
}

void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control)
{
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, pair * 2);
    grid->addWidget(control, row, pair * 2 + 1);
}

QString fillTypeTree(QTreeWidget* tree, const QList<packages::TypeRow>& types)
{
    tree->clear();
    for (const packages::TypeRow& t : types) {
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, t.name);
        item->setData(0, Qt::UserRole, t.id);
    }
    if (tree->topLevelItemCount() == 0)
        return {};
    tree->setCurrentItem(tree->topLevelItem(0));
    return types.first().id;
}

void fillTypeCombo(QComboBox* combo, const QList<packages::TypeRow>& types, bool blank)
{
    combo->clear();
    if (blank)
        combo->addItem(QString(), QString());
    for (const packages::TypeRow& t : types)
        combo->addItem(t.name, t.id);
}

void fillChoices(QComboBox* combo, const QList<packages::Choice>& choices)
{
    combo->clear();
    for (const packages::Choice& c : choices)
        combo->addItem(c.name, c.id);
}

QString comboId(QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

void selectId(QComboBox* combo, const QString& id)
{
    combo->setCurrentIndex(combo->findData(id));
}

packages::Stamp stampOf(AppContext& ctx)
{
    return {operatorSetting(ctx, QStringLiteral("EmployeName")),
            operatorSetting(ctx, QStringLiteral("HotelID")),
            operatorSetting(ctx, QStringLiteral("HotelName")), ctx.clock().now()};
}

QString venueHotelId(AppContext& ctx)
{
    if (!ctx.hasDataModules())
        return {};
    Dataset& sys = ctx.cyDm().qrySys_System;
    if (!sys.isOpen() || sys.isEmpty())
        sys.open();
    return sys.isEmpty() ? QString() : sys.text(QStringLiteral("HotelID")).trimmed();
}

void pickSubject(AppContext& ctx, QWidget* parent, const QString& mode, QLineEdit* id,
                 QLineEdit* name)
{
    TFrmCW_KuZhaiYaoChoice picker(ctx, parent);
    picker.Mode = mode;
    ctx.dialogs().exec(picker);
    if (picker.ResultName.isEmpty())
        return;
    id->setText(picker.ResultID);
    name->setText(picker.ResultName);
}

} // namespace korvane::tpui
