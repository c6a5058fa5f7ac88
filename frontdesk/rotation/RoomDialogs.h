// The room-state dialog TFrmSN_ChangeRoomBedHlp (dirty, clean, overnight, engineering) and
// the bed-count dialog TFrmSN_ChangeBedNumber (改占用床位数). Both hand back "y" after a
// change was saved, "n" after a cancel. Logic: RoomDialogsLogic.
#pragma once

#include "RoomDialogsLogic.h"
#include "ui/LogoForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmSN_ChangeRoomBedHlp : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_ChangeRoomBedHlp(AppContext& ctx, QWidget* parent = nullptr);

    QString Kind; // "ZF", "QF", "GYF", "GCF"
    QString Result;

    QPushButton* lblRoom = nullptr;
    QLineEdit* EdtRoom = nullptr;
    QLabel* lblMemo = nullptr;
    QLineEdit* EdtMemo = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

    void OkClick();
    void CancelClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    RoomDialogsLogic m_logic;
};

class TFrmSN_ChangeBedNumber : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_ChangeBedNumber(AppContext& ctx, QWidget* parent = nullptr);

    QString Result;

    QPushButton *lblRoom = nullptr, *lblBeds = nullptr, *lblUsed = nullptr;
    QLineEdit *EdtRoom = nullptr, *EdtBeds = nullptr, *EdtUsed = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

    void ReadRoom();
    void OkClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void roomKeyboard();
    RoomDialogsLogic m_logic;
};

} // namespace korvane
