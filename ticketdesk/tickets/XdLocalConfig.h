// The ticket office's settings of this computer (TFrmXD_LocalConfig, 本机参数): the bar
// warehouse sales take goods from, the approval mode, the receipt paper and copies, the
// checkout's amount received, the pole display and the cash drawer, bound to the machine
// row TCY_Dm holds for the run. A change counts at once for the run; 保存 stores it.
// Logic: LocalConfigLogic (the held row), CashDrawer (the drivers folder).
#pragma once

#include "frontdesk/shell/LocalSettingsWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class RadioGroup;

class TFrmXD_LocalConfig : public LocalSettingsWindow {
    Q_OBJECT
public:
    explicit TFrmXD_LocalConfig(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmXD_LocalConfig() override;

    QLabel* LabelHeader = nullptr;
    QWidget* TabSheet2 = nullptr;
    RadioGroup* isEnterNumberInput = nullptr;
    RadioGroup* KeyOperatorAuditMode = nullptr;
    RadioGroup* ReportFormat = nullptr;
    QLineEdit* CheckPrintZs = nullptr;
    RadioGroup* isAutoWriteGetMoney = nullptr;
    RadioGroup* isClientShow = nullptr;
    QComboBox* ClientShowType = nullptr;
    QComboBox* ClientShowCom = nullptr;
    QLineEdit* WarehouseName = nullptr;
    QPushButton* BtnWarehouse = nullptr;
    RadioGroup* isCashbox = nullptr;
    QLineEdit* CashboxProgram = nullptr;
    QPushButton* BtnCashboxProgram = nullptr;

    // The warehouse picker TFrmCK_WarehouseChoice.
    void BtnWarehouseClick();
    // The file dialog CashboxProgramDialog, on the drivers folder the drawer starts from.
    void BtnCashboxProgramClick();

private:
    void buildFirstTab();
    void buildSecondTab();

};

} // namespace korvane
