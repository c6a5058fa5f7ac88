// The cashier window TFrmOv_Proscenim (收银): the open tags of one hand type, the tag box
// (Enter = checkout, '+' = ordering) and the tool bar of the desk's hand-tag operations.
// Logic: ProscenimLogic.
#pragma once

#include "ProscenimLogic.h"
#include "ui/LogoForm.h"

#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace korvane {

class FrontDesk;

class TFrmOv_Proscenim : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_Proscenim(FrontDesk& desk, QWidget* parent = nullptr);
    ~TFrmOv_Proscenim() override;

    Dataset qryHand;

    ProscenimLogic& logic() { return m_logic; }
    QString currentHandType() const { return m_logic.currentType; }
    // "y" when the dialog that just closed changed bills.
    QString LastResult;

    QVector<QPushButton*> HandTypeButtons;
    QPushButton *BtnJoin = nullptr, *BtnSplit = nullptr, *BtnMonitor = nullptr,
                *BtnDeposit = nullptr, *BtnUnlock = nullptr, *BtnCwLock = nullptr,
                *BtnBills = nullptr, *BtnKongHand = nullptr, *BtnLeaveWord = nullptr,
                *BtnNullHand = nullptr, *BtnTransfer = nullptr, *BtnExit = nullptr,
                *BtnRefresh = nullptr, *BtnOrder = nullptr;
    QLineEdit* EdtHand = nullptr;
    QLabel *LblDay = nullptr, *LblFooter = nullptr;
    QTableWidget* DbGridHand = nullptr;
    QTimer* TmrRefresh = nullptr;

    // A timer tick: the list again and the sweep; what is being typed stays.
    void TmrRefreshTimer();
    // " 刷新" and the hand-type buttons: as a tick, and the tag box starts empty.
    void BtnRefreshClick();
    void HandTypeClick(int index);
    // Enter (checkout) or '+' (ordering) in the tag box.
    void EdtHandEnter(bool checkout);
    void GridDoubleClick(int row);
    void BtnOrderClick();

    // The commands of the tool bar by their key (Qt::Key_F2 .. Qt::Key_F12).
    void runCommand(int key);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHandTypes();
    void loadList();
    void showList();
    void sweep();
    void openBill(const CashierTag& tag, bool checkout);
    void runRegistered(const QString& windowClass);
    void runLeaveWords(const CashierTag& tag);
    void focusBox(bool clear);

    FrontDesk& m_desk;
    ProscenimLogic m_logic;
    QWidget* m_typeBar = nullptr;
};

} // namespace korvane
