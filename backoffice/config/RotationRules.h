// The technician rotation-rule windows of the spa (row SN) and foot-massage (row MZ)
// modules: four pages of keys bound to the module's settings row.
#pragma once

#include "RotationRulesLogic.h"
#include "ui/RightMain.h"

class QTabWidget;

namespace korvane {

class FieldBinder;

class TFrmPub_WaiterOrderRule : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    TFrmPub_WaiterOrderRule(AppContext& ctx, const QString& moduleCode, QWidget* parent);

    config::RotationRulesLogic logic;
    Dataset& qrySys_Config;
    QTabWidget* pgcRules = nullptr;

    void BtnSaveClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    FieldBinder* m_binder = nullptr;
};

class TFrmOv_WaiterOrderRule : public TFrmPub_WaiterOrderRule {
    Q_OBJECT
public:
    explicit TFrmOv_WaiterOrderRule(AppContext& ctx, QWidget* parent = nullptr);
};

class TFrmMz_WaiterOrderRule : public TFrmPub_WaiterOrderRule {
    Q_OBJECT
public:
    explicit TFrmMz_WaiterOrderRule(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace korvane
