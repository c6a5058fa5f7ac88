// The quick dispatch TFrmOv_QuickBuyRoom ("散客下单---快速派工"): one service line on an
// open hand-tag with its technician, room-bed and slip in one step. The reservation list
// opens it with the reservation's order kind ("CN", "CW", "CZ"), room-bed and technician;
// the floor station with the kind "LM" and the room clicked. Logic: QuickBuyRoomLogic.
#pragma once

#include "QuickBuyRoomLogic.h"
#include "db/Dataset.h"
#include "devices/TicketPrinter.h"
#include "frontdesk/rotation/WaiterRotation.h"
#include "ui/LogoForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class DbGrid;

class TFrmOv_QuickBuyRoom : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_QuickBuyRoom(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs.
    QString RoomBed, OrderKind, HandBrand, WaiterCode;
    // 'n' on opening; 'y' once an order was placed, and after Esc.
    QString Result = QStringLiteral("n");
    QString ShiftKind = QStringLiteral("轮钟");
    QString AdminCode, AdminName;
    bool MultiPerson = false; // "是否多飞"
    TicketPrinter* Printer = nullptr;

    Dataset qryRoom, qryItem, qryWaiter;
    QLineEdit *EdtHandCode = nullptr, *EdtRoomCode = nullptr, *EdtItemCode = nullptr,
              *EdtWaiterCode = nullptr, *EdtAdminor = nullptr;
    QComboBox* EdtWaiterGroupName = nullptr;
    DbGrid *ChoiceBedGrid = nullptr, *ChoiceItemDbGrid = nullptr, *WaiterGrid = nullptr;
    QPushButton *btnLunZhong = nullptr, *btnDianZhong = nullptr, *btnTiaoPai = nullptr,
                *btnLiuPai = nullptr, *btnCallZhong = nullptr, *btnYes = nullptr, *btnNo = nullptr;
    QPushButton *btnChoiceAdminor = nullptr, *btnOK = nullptr, *btnContinue = nullptr,
                *btnClose = nullptr, *btnBbWaiter = nullptr;
    QPushButton *LabelHandCode = nullptr, *LabelBed = nullptr, *LabelItemCode = nullptr,
                *LabelWaiter = nullptr;
    QLabel* LabBalance = nullptr;

    void setShiftKind(const QString& kind);
    void setMulti(bool on);
    // Validates and orders; true when the line was written.
    bool Order();
    void btnOKClick();
    void btnContinueClick();
    void btnCloseClick();
    void btnChoiceAdminorClick();
    void btnBbWaiterClick();
    void EdtHandCodeEnter();
    void EdtRoomCodeEnter();
    void EdtItemCodeEnter();
    void EdtWaiterCodeEnter();
    // The item code came from the number pad.
    void LabelItemCodeChosen();
    void loadWaiters();
    QString currentGroup() const;
    QuickBuyRoomLogic& logic() { return m_logic; }

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildEntryBoxes();
    void buildLists();
    void buildShiftButtons();
    void buildCommandButtons();
    void wireEntryBoxes();
    void wireLists();
    void wireKeypads();
    void layOut();

    void takeRoom();
    void focusBox(const QString& box);
    bool approve(QuickOrder& order);

    SystemTicketPrinter m_systemPrinter;
    WaiterRotation m_engine;
    QuickBuyRoomLogic m_logic;
};

} // namespace korvane
