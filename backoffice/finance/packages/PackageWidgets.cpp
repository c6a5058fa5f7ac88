/*
 * Supplies the small parts the package windows are built from: thin wrappers over formui, loaders
 * that fill trees and combos, and readers for the operator, the clock and the venue. The loaders
 * store an id as item data beside the visible name, and comboId and selectId depend on that
 * pairing. No state is kept here between calls; it lives in the widgets and in AppContext.
 */
#include "PackageWidgets.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
#include "ui/FormParts.h"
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
    return formui::edit(parent, name, 30, readOnly);
}

QComboBox* combo(QWidget* parent, const QString& name)
{
    return formui::combo(parent, name, 30);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    return formui::button(parent, name, caption, 34);
}

DbGrid* grid(QWidget* parent, const QString& name)
{
    return formui::listGrid(parent, name);
}

QWidget* pickerRow(QLineEdit* edit, QPushButton* button)
{
    return formui::pickerRow(edit, button);
}

void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control)
{
    formui::place(grid, row, pair, caption, control);
}

QString fillTypeTree(QTreeWidget* tree, const QList<packages::TypeRow>& types)
{
    tree->clear();
    for (const packages::TypeRow& t : types) {
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, t.name);
        item->setData(0, Qt::UserRole, t.id);
    }
    // The tree was cleared first, so having no top-level item means the type list was empty, and
    // types.first() below needs at least one type.
    if (tree->topLevelItemCount() == 0)
        return {};
    tree->setCurrentItem(tree->topLevelItem(0));
    return types.first().id;
}

void fillTypeCombo(QComboBox* combo, const QList<packages::TypeRow>& types, bool blank)
{
    combo->clear();
    // The first item added to an empty combo becomes current, so with blank the combo starts on an
    // empty id and comboId reports no choice.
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
    // An id that isn't listed gives -1 from findData, which deselects everything; comboId then
    // returns an empty string.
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
    // Opens the settings when they are closed and tries again while they hold no row.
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
    // The name decides whether a choice was made, so both edits change together or not at all.
    if (picker.ResultName.isEmpty())
        return;
    id->setText(picker.ResultID);
    name->setText(picker.ResultName);
}

} // namespace korvane::tpui
