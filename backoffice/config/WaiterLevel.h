// Technician level commission: levels, their commission per service item and kind of
// booking, and the switch of every settings row. Logic: WaiterLevelLogic.
#pragma once

#include "WaiterLevelLogic.h"
#include "ui/RightMain.h"

class QCheckBox;
class QGroupBox;
class QTabWidget;

namespace korvane {

class DbGrid;

class TFrmSN_WaiterlevelRule : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmSN_WaiterlevelRule(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryLevel, qryWaiterItem, qryDetail;
    WaiterLevelLogic logic;
    DbGrid* LevelGrid = nullptr;
    DbGrid* ItemGrid = nullptr;
    DbGrid* DetailGrid = nullptr;
    QGroupBox* DetailBox = nullptr;
    QCheckBox* EdtisWaiterLevelTc = nullptr;
    QWidget* TabSheet2 = nullptr;

    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void pgcChange(int page);
    void qryWaiterItemAfterScroll();

protected:
    void FormShow() override;
    void FormClose() override;
};

} // namespace korvane
