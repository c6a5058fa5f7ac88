// The in-room order window TFrmOv_TnXiaoDan ("调牌下单"): a hand-tag is called up and its
// bill locked, items are ordered from the kind and item pages or by code, the lines of
// this call-up are edited, and the finish frees the bill and prints the tickets still
// owed. Logic: TnXiaoDanLogic; line edits: LineEditsLogic.
#pragma once

#include "TnXiaoDanLogic.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "ui/LogoForm.h"

#include <QList>
#include <QVariantMap>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace korvane {

class ChangeItemMemoLogic;
class TFrmSN_ChoiceJsHlp;

class TFrmOv_TnXiaoDan : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_TnXiaoDan(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmOv_TnXiaoDan() override;

    // The ticket printer; the system's unless the program or a test sets one.
    TicketPrinter* Printer = nullptr;

    QPushButton* LabelHandCode = nullptr;
    QLineEdit* EdtHandCode = nullptr;
    QLabel *LabelOpenInfo = nullptr, *LabelOperator = nullptr, *LabelItemInfo = nullptr;
    QPushButton* btnRptPopMenu = nullptr;
    QList<QPushButton*> T, D; // T1..T12, D1..D48
    QLineEdit *EdtChangeNumber = nullptr, *EdtItemCode = nullptr;
    QTableWidget* BuyitemGrid = nullptr;
    QGroupBox* GboxItem = nullptr;
    QTableWidget* ChoiceItemDbGrid = nullptr;
    QPushButton *btnUpItem = nullptr, *btnDownItem = nullptr, *btnChoiceItem = nullptr,
                *btnCancelItem = nullptr, *btnLockScreen = nullptr;
    QWidget* FunOtherOperate = nullptr;
    QPushButton *btnChangeShift = nullptr, *btnChangeWaiter = nullptr, *btnChangeRoom = nullptr,
                *btnChangeItem = nullptr, *btnWaiterFeeMoney = nullptr, *btnCancelLine = nullptr,
                *btnGiveItem = nullptr, *btnChoiceItemSaler = nullptr, *btnChangeNumber = nullptr,
                *btnExit = nullptr;
    QPushButton *btnChangePlace = nullptr, *btnChangePrice = nullptr, *btnItemMemo = nullptr,
                *btnHandWrite = nullptr;

    TnXiaoDanLogic& logic() { return m_logic; }
    LineEditsLogic& edits() { return m_edits; }

    void LoadHandTag(const QString& text);
    void LabelHandCodeClick();
    void LoadKindList();
    void ShowKindPage(int page);
    void SelectItemKind(const QString& hint);
    void ShowItemPage(int page);
    void AddItemFromButton(const QString& code);
    void EdtItemCodeEnter();
    void btnChoiceItemClick();
    void btnCancelItemClick();
    void EdtChangeNumberEnter();
    void btnLockScreenClick();
    void btnExitClick();
    void btnCancelLineClick();
    void btnChangeNumberClick();
    void btnGiveItemClick();
    void btnWaiterFeeMoneyClick();
    void btnChoiceItemSalerClick();
    void btnChangePriceClick();
    void btnChangeWaiterClick();
    void btnChangeShiftClick();
    void btnChangeItemClick();
    void btnChangePlaceClick();
    void btnHandWriteClick();
    void btnItemMemoClick();
    void btnChangeRoomClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void kindClicked(int slot);
    void itemClicked(int slot);
    void showLines();
    void showTotals();
    void showChoices(const QList<FoundItem>& found);
    void hideChoices();
    bool needTag();
    void onLine(const std::function<EditOutcome(const QString& key)>& op);
    void showOutcome(const EditOutcome& out);
    void finishMessages(const QStringList& messages);

    TnXiaoDanLogic m_logic;
    LineEditsLogic m_edits;
    SystemTicketPrinter m_systemPrinter;
    QList<FoundItem> m_found;
    // The technician dialog of the line being added: its rotation moves are written with
    // the line.
    std::unique_ptr<TFrmSN_ChoiceJsHlp> m_pendingWaiter;
    // The preparation notes confirmed for the line being added, written with it.
    std::unique_ptr<ChangeItemMemoLogic> m_pendingNotes;
    void dropPending();
};

} // namespace korvane
