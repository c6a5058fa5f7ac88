// The order entry window TFrmOv_BuyItem (下单): the front desk's touch page for ordering to
// a hand-tag of a party held under the soft lock. Group buttons T1..T12, item buttons
// D1..D48, the code box with its choice panel, the tag and line lists. Logic: BuyItemLogic.
#pragma once

#include "BuyItemLogic.h"
#include "LineEditsLogic.h"
#include "devices/TicketPrinter.h"
#include "ui/LogoForm.h"

#include <QVector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace korvane {

class FrontDesk;

class TFrmOv_BuyItem : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_BuyItem(FrontDesk& desk, QWidget* parent = nullptr);
    ~TFrmOv_BuyItem() override;

    // Inputs: both or neither.
    QString HandCode, KTSN;

    BuyItemLogic& logic() { return m_logic; }
    LineEditsLogic& edits() { return m_edits; }

    // The slip printer of timed lines; the system's unless a test or the program sets one.
    TicketPrinter* Printer = nullptr;
    // The technician choice on a line (the dialog's result); the program's dialog unless a
    // test sets another.
    std::function<QString(QVariantMap& line)> chooseTechnician;

    QLineEdit *EdtHand = nullptr, *EdtCode = nullptr, *EdtNumber = nullptr;
    QTableWidget *TagGrid = nullptr, *LineGrid = nullptr, *ChoiceGrid = nullptr;
    QVector<QPushButton*> T, D; // T[0] is T1
    QFrame *PnlChoice = nullptr, *PnlOther = nullptr;
    QPushButton *BtnChoiceOk = nullptr, *BtnChoiceCancel = nullptr, *BtnUp = nullptr,
                *BtnDown = nullptr;
    QPushButton *BtnOther = nullptr, *BtnCheckout = nullptr, *BtnExit = nullptr;
    QPushButton *BtnChangePrice = nullptr, *BtnFee = nullptr, *BtnCancelItem = nullptr,
                *BtnGive = nullptr, *BtnNumber = nullptr, *BtnSaler = nullptr, *BtnWaiter = nullptr;
    QVector<QPushButton*> Other; // BtnOther1..BtnOther10 of the other-operations panel
    QLabel *LblTag = nullptr, *LblTotal = nullptr;
    QLabel* LblStatus = nullptr; // what the last clock command did

    void EdtHandEnter();
    void EdtCodeEnter();
    void ChoiceOkClick();
    void ChoiceCancelClick();
    void GroupClick(int slot);
    void ItemClick(int slot);

    // The current line of the line list; empty when there is none.
    QString currentLineKey() const;
    // Line operations.
    void BtnGiveClick();
    void BtnUndoGiveClick();
    void BtnChangePriceClick();
    void BtnFeeClick();
    void BtnSalerClick();
    void EdtNumberEnter();
    void BtnNumberClick();
    void BtnCancelItemClick();
    void BtnWaiterClick();
    void BtnShiftTypeClick();
    void BtnWaiterItemClick();
    void BtnStartClockClick();
    void BtnStopClockClick();
    void BtnChangeStartClick();
    void BtnChangeEndClick();
    void BtnTimedSlipClick();
    void BtnHandWriteClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QVBoxLayout* root);
    void buildGroupButtons(QHBoxLayout* body);
    QWidget* buildItemButtons(QHBoxLayout* body);
    void buildChoicePanel(QWidget* itemArea);
    void buildOtherPanel(QWidget* itemArea);
    void buildTagPanel(QHBoxLayout* body);
    void wireCommandButtons();
    void wireLineOperations();
    void wireLineDialogs();

    void showGroupPage();
    void showItemPage();
    void showTags();
    void showLines();
    void hideChoice();
    bool addFoundRow(const BuyItemLogic::Found& f);
    void info(const QString& text);
    // Runs a line operation on the current line: nothing without one; shows its message,
    // refreshes the lines when it wrote, and gives the focus back to the code box.
    void onLine(const std::function<EditOutcome(const QString& key)>& op);
    void showOutcome(const EditOutcome& out);
    // False, having said so, when the quantity box holds text that is no quantity.
    bool quantityBoxReadable();
    // Says in the status line that the line's clock was started or stopped.
    void sayClock(const QString& key, const EditOutcome& out, const char* timeColumn,
                  const QString& done);

    FrontDesk& m_desk;
    BuyItemLogic m_logic;
    LineEditsLogic m_edits;
    SystemTicketPrinter m_systemPrinter;
    QString m_keepLine; // the line to keep current when the list is shown again
    QList<BuyItemLogic::Found> m_found;
    bool m_loadingTags = false;
};

// Opens the order window on a bill (the cashier's '+' with a typed tag), or with neither
// to let the operator take a tag inside it. The window takes the party's lock at open
// and gives it back when it closes, however it closes.
void openOrderWindow(FrontDesk& desk, const QString& tag, const QString& ktsn,
                     QWidget* parent = nullptr);

class DeskRegistry;
void registerOrderingWindows(DeskRegistry& registry);

} // namespace korvane
