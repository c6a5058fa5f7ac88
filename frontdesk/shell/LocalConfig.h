// This computer's settings page (TFrmOv_LocalConfig, 本机参数): bill paper, copies, bar
// warehouse, approval mode, pole display and cash drawer of the open machine row. A change
// takes effect at once for the run and is stored by 保存. Logic: LocalConfigLogic.
#pragma once

#include "LocalSettingsWindow.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class RadioGroup;

class TFrmOv_LocalConfig : public LocalSettingsWindow {
    Q_OBJECT
public:
    explicit TFrmOv_LocalConfig(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmOv_LocalConfig() override;

    QLabel* LabelHeader = nullptr;
    RadioGroup* ReportFormat = nullptr;
    QLineEdit* CheckPrintZs = nullptr;
    QLineEdit* WarehouseName = nullptr;
    QPushButton* BtnWarehouse = nullptr;
    RadioGroup* KeyOperatorAuditMode = nullptr;
    RadioGroup* isClientShow = nullptr;
    QComboBox* ClientShowType = nullptr;
    QComboBox* ClientShowCom = nullptr;
    RadioGroup* isCashbox = nullptr;
    QLineEdit* CashboxProgram = nullptr;
    QPushButton* BtnCashboxProgram = nullptr;

    // The file dialog of the drawer program; tests replace it.
    std::function<QString()> chooseCashboxProgram;

    void BtnWarehouseClick();
    void BtnCashboxProgramClick();

private:
};

} // namespace korvane
