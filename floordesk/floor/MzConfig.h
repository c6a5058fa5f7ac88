// The floor settings window (TFrmOv_MzConfig): this computer's settings row in two pages
// and, on the second, the dispatch-slip printer of each technicians' rest room.
#pragma once

#include "MzConfigLogic.h"
#include "db/Dataset.h"
#include "ui/LogoForm.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvane {

class DbGrid;
class FieldBinder;
class RadioGroup;

class TFrmOv_MzConfig : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_MzConfig(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmOv_MzConfig() override;

    // The installed printers the two printer lists offer; filled from the system.
    QStringList Printers;
    // The sound-file dialog; empty when it was left.
    std::function<QString()> chooseSoundFile;

    QString MachineName;
    Dataset qryWaiterRoomPrn;

    QLabel* LabelHeader = nullptr;
    QTabWidget* pgc = nullptr;
    RadioGroup *isAutoWriteSaler = nullptr, *KeyOperatorAuditMode = nullptr,
               *isHideWaiterNoTimeRecord = nullptr, *isServiceEndHint = nullptr,
               *isServiceEndVoiceHint = nullptr, *isPrintWaiterPFD = nullptr,
               *isPrintCGDAfterXd = nullptr, *isPrtCGDAfterChangeWaiter = nullptr,
               *isAutoConfimWaiter = nullptr;
    QLineEdit *WarehouseName = nullptr, *NullWaiterRoomSxPl = nullptr,
              *WorkWaiterRoomSxPl = nullptr, *OpenHandSxPl = nullptr, *QzfRoomSxPl = nullptr,
              *WaiterStatusShuaXinRate = nullptr, *RefurbishWaitorFrequency = nullptr,
              *AlertNumber = nullptr, *ServiceEndVoiveFile = nullptr;
    QComboBox* WaiterPFDPrintName = nullptr;
    DbGrid* PrnGrid = nullptr;
    QComboBox* cbWaiterRoom = nullptr;
    QComboBox* cbPrnName = nullptr;
    QPushButton *btnWarehouseID = nullptr, *SpeedButton3 = nullptr, *SpeedButton2 = nullptr,
                *SpeedButton4 = nullptr, *SpeedButton5 = nullptr, *BtnSave = nullptr,
                *BtnExit = nullptr;

    void btnWarehouseIDClick();
    void SpeedButton3Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void BtnSaveClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Dataset& row() const;
    QWidget* pageOne();
    QWidget* pageTwo();
    void showPrinterRow();
    void editPrinterRow();

    MzConfigLogic m_logic;
    FieldBinder* m_binder = nullptr;
    bool m_showing = false;
};

} // namespace korvane
