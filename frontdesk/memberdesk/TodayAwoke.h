// Today's reminders TFrmCs_TodayAwoke: five lists of the members to contact today, the
// tabs whose switch is off hidden. The front desk opens it at start and from "客服提醒";
// the ticket office links it too. Logic: TodayAwokeLogic.
#pragma once

#include "TodayAwokeLogic.h"
#include "db/Dataset.h"
#include "ui/RightMain.h"

namespace korvane {

class DbGrid;

class TFrmCs_TodayAwoke : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCs_TodayAwoke(AppContext& ctx, QWidget* parent = nullptr);

    // In the tabs' order: birthdays, balances, lost clients, expiry, points.
    Dataset qryBirthday, qryMoney, qryLost, qryEndDate, qryJiFen;
    QList<DbGrid*> grids;

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    memberdesk::TodayAwokeLogic m_logic;
};

} // namespace korvane
