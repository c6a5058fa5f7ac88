// The room and bed board TFrmSN_RoomStatus (房床状态): one panel per room-bed, coloured by
// what runs in it, 110 to a page, with the filters and the room-state dialogs.
// Logic: RoomBoardLogic.
#pragma once

#include "RoomBoardLogic.h"
#include "StatusBoardLogic.h"
#include "ui/LogoForm.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace korvane {

class TFrmSN_RoomStatus : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_RoomStatus(AppContext& ctx, QWidget* parent = nullptr);

    // "Edit" from the front desk's main window.
    QString Mode;
    QList<RoomRow> rooms;
    BoardPager pager{RoomBoardLogic::PageSize};

    QList<QFrame*> panels; // btnR1 .. btnR110
    QList<QLabel*> labels; // LabelR1 .. LabelR110
    QList<QLabel*> captions;
    QComboBox* cbxFilter = nullptr;
    QComboBox* cbxRoomType = nullptr;
    QCheckBox* chkScroll = nullptr;
    QPushButton *btnRefresh = nullptr, *btnClose = nullptr, *btnFind = nullptr, *btnUp = nullptr,
                *btnDown = nullptr, *btnZF = nullptr, *btnQF = nullptr, *btnGYF = nullptr,
                *btnGCF = nullptr, *btnBeds = nullptr;
    QLabel* lblClock = nullptr;
    QFrame* findBox = nullptr;
    QPushButton* lblFind = nullptr;
    QLineEdit* EdtFindRoom = nullptr;
    QPlainTextEdit* MemoFind = nullptr;
    QTimer* RefurbishRoomTimerAlert = nullptr;

    void LoadRoomBoard(const QString& filter, const QString& roomType = {});
    void ApplyFilter();
    void BuildRoomBoard();
    void OpenRoomStateDialog(const QString& kind);
    void OpenBedCountDialog();
    void ShowLastRoomService();
    void pageDown();
    void pageUp();
    RoomBoardLogic& logic() { return m_logic; }

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's parts, in the order it builds them.
    QScrollArea* buildRoomPanels();
    void buildControls();
    void buildFindBox();
    void buildTimers();
    void wireCommands();
    void layOut(QScrollArea* rooms);

    RoomBoardLogic m_logic;
};

} // namespace korvane
