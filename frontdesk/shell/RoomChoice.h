// The room and bed chooser TFrmSN_ChoiceRoomHlp (选房间床位): gives one order line a
// room-bed, picked from an area's list or typed. Logic: RoomChoiceLogic.
#pragma once

#include "RoomChoiceLogic.h"
#include "ui/LogoForm.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;

class TFrmSN_ChoiceRoomHlp : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    // The line is edited in place and posted by the caller.
    TFrmSN_ChoiceRoomHlp(AppContext& ctx, Dataset& line, QWidget* parent = nullptr);

    // Inputs.
    QString Mode;
    RotationPort* rotation = nullptr;
    RoomChoiceLogic::CommissionRate commission;
    // 'y' after a room was taken or "稍后选", 'n' after "放 弃", else empty.
    QString Result;

    Dataset qryRoom;
    QTreeWidget* tv = nullptr;
    DbGrid* RoomGrid = nullptr;
    QLineEdit* EdtRoomID = nullptr;
    QPushButton *LabelRoom = nullptr, *BtnOk = nullptr, *btnNext = nullptr, *BtnExit = nullptr;

    RoomChoiceLogic& logic() { return m_logic; }
    void BtnOkClick();
    void btnNextClick();
    void BtnExitClick();
    void LabelRoomClick();
    void tvChange(QTreeWidgetItem* item);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dataset& m_line;
    RoomChoiceLogic m_logic;
    QString m_area;
};

} // namespace korvane
