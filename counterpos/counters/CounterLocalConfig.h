// The counters' settings of this computer (本机参数): the bar warehouse whose goods the
// counter lists and sells, the approval mode and whether the quantity field follows item
// entry, bound to the machine row TCY_Dm holds for the run. A change counts at once for
// the run; 保存 stores it. TFrmDT_LocalConfig is the hall counter's, TFrmXmb_LocalConfig
// the kiosk's: the same window but for one caption and the frame.
#pragma once

#include "frontdesk/shell/LocalSettingsWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class RadioGroup;

class CounterLocalConfig : public LocalSettingsWindow {
    Q_OBJECT
public:
    CounterLocalConfig(AppContext& ctx, const QString& className, const QString& auditCaption,
                       bool framed, QWidget* parent);
    ~CounterLocalConfig() override;

    QLabel* LabelHeader = nullptr;
    QLineEdit* dbWarehouseID = nullptr; // shows WarehouseName
    QPushButton* btnWarehouseID = nullptr;
    RadioGroup* DBRadioGroup7 = nullptr; // KeyOperatorAuditMode
    RadioGroup* DBRadioGroup1 = nullptr; // isEnterNumberInput

    void btnWarehouseIDClick();

private:
};

class TFrmDT_LocalConfig : public CounterLocalConfig {
    Q_OBJECT
public:
    explicit TFrmDT_LocalConfig(AppContext& ctx, QWidget* parent = nullptr);
};

class TFrmXmb_LocalConfig : public CounterLocalConfig {
    Q_OBJECT
public:
    explicit TFrmXmb_LocalConfig(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace korvane
