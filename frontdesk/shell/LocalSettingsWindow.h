// What the desk programs' settings windows of this computer (本机参数) share: the machine
// row TCY_Dm holds for the run, bound to the window's fields, stored by 保存, and the bar
// warehouse picked into it. A change counts at once for the run.
#pragma once

#include "ui/RightMain.h"

namespace korvane {

class Dataset;
class FieldBinder;

class LocalSettingsWindow : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    LocalSettingsWindow(AppContext& ctx, QWidget* parent);
    ~LocalSettingsWindow() override;

    // 保存成功! or 保存失败! with the driver's text logged; a failed row stays in edit.
    void BtnSaveClick();

protected:
    void FormShow() override;
    Dataset& row() const;
    // The warehouse picker TFrmCK_WarehouseChoice; a choice goes into the row's
    // WarehouseID and WarehouseName.
    void pickWarehouse();
    // The value into the row's field, editing the row, and shown.
    void setRowValue(const QString& field, const QVariant& value);

    FieldBinder* m_binder = nullptr;
};

} // namespace korvane
