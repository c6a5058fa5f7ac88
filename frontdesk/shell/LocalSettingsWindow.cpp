/*
 * Edits one shared machine row through bound widgets. FormShow copies the row into the fields,
 * setRowValue and pickWarehouse write to it and refresh the binder, and BtnSaveClick posts it.
 * row() hands out a reference, so a pending edit lives in the shared dataset, not in the window.
 */
#include "LocalSettingsWindow.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "services/DataServices.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"

namespace korvane {

LocalSettingsWindow::LocalSettingsWindow(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent)
{
    m_binder = new FieldBinder(&row(), this);
}

LocalSettingsWindow::~LocalSettingsWindow() = default;

Dataset& LocalSettingsWindow::row() const
{
    return ctx().cyDm().qrySys_LocalConfig;
}

void LocalSettingsWindow::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    m_binder->refresh();
}

void LocalSettingsWindow::BtnSaveClick()
{
    PostWithMessage(row());
}

void LocalSettingsWindow::setRowValue(const QString& field, const QVariant& value)
{
    Dataset& r = row();
    // An edit already open is kept, so several changes gather until one save posts them.
    if (!r.isEditing())
        r.edit();
    r.setValue(field, value);
    m_binder->refresh();
}

void LocalSettingsWindow::pickWarehouse()
{
    QString id, name;
    {
        TFrmCK_WarehouseChoice picker(ctx(), this);
        ctx().dialogs().exec(picker);
        id = picker.WarehouseID;
        name = picker.WarehouseName;
    }
    // An empty text or "n" in either value leaves the row untouched, so id and name change
    // together.
    const auto given = [](const QString& v) { return !v.isEmpty() && v != u"n"; };
    if (!given(id) || !given(name))
        return;
    Dataset& r = row();
    if (!r.isEditing())
        r.edit();
    r.setValue(QStringLiteral("WarehouseID"), id);
    r.setValue(QStringLiteral("WarehouseName"), name);
    m_binder->refresh();
}

} // namespace korvane
