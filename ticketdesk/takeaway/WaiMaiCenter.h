// The takeaway centre TFrmWm_WaiMaiCenter ("外卖"): the ticket office's touch window for
// counter and takeaway bills of no hand-tag, always on one bill. Type buttons T1..T12,
// item buttons D1..D36, the code, quantity and seat fields, the line grid and the column
// of commands. Logic: TakeawayBillLogic (the bill), TakeawayItemsLogic (ordering),
// TakeawayLineEditsLogic (line edits) and KitchenTicketJobs (kitchen and runner tickets).
#pragma once

#include "KitchenTickets.h"
#include "TakeawayBill.h"
#include "TakeawayItems.h"
#include "TakeawayLineEdits.h"
#include "TakeawayPorts.h"
#include "devices/TicketPrinter.h"
#include "ui/LogoForm.h"

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korvane {

class DeskRegistry;
class PagedButtonPanel;

class TFrmWm_WaiMaiCenter : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmWm_WaiMaiCenter(AppContext& ctx, QWidget* parent = nullptr,
                                 TakeawayPorts ports = {});
    ~TFrmWm_WaiMaiCenter() override;

    TakeawayBillLogic& bill() { return *m_bill; }
    TakeawayItemsLogic& items() { return *m_items; }
    TakeawayLineEditsLogic& edits() { return *m_edits; }

    // The kitchen and runner printers; the machine's print system when not set.
    TicketPrinter* Printer = nullptr;

    // The command column, top to bottom.
    QPushButton *btnGetCheckBill = nullptr, *btnNoCheck = nullptr, *btnAddBill = nullptr,
                *btnItemCancel = nullptr, *btnModPrice = nullptr, *btnChangNumber = nullptr,
                *btnBillCancel = nullptr, *btnPrintAudit = nullptr, *btnItemAgio = nullptr,
                *btnGiveItem = nullptr, *btnCheckout = nullptr, *btnClose = nullptr;
    PagedButtonPanel *TypePanel = nullptr, *ItemPanel = nullptr;
    QLineEdit *EdtItemCode = nullptr, *EdtChangeNumber = nullptr, *EdtDishCardSn = nullptr;
    QPushButton *btnCardZuoHao = nullptr, *btnItemMemo = nullptr, *btnCpbPrint = nullptr;
    QLabel* LabelMoneyHint = nullptr;
    QTableWidget* BuyitemGrid = nullptr;
    QGroupBox* GboxItem = nullptr;
    QTableWidget* ChoiceItemDbGrid = nullptr;
    QPushButton *btnUpItem = nullptr, *btnDownItem = nullptr, *btnChoiceItem = nullptr,
                *btnCancelItem = nullptr;

    // The result of the last AskAuthorisation or AskCancelReason, and of AskNumber.
    QString AuditOperator, AuditMemo;
    double InputNumber = 0;
    QString InputNumberText;
    QString CurKind = QStringLiteral("NOR");

    void StartNewBill();
    void OpenBillRow(bool anyModule = false);
    void OpenBillHeadRow();
    void LoadBillLines();
    void SumTakeawayBill();
    void AskAuthorisation(const QString& kind);
    void AskCancelReason();
    void AskNumber();
    bool CancelWholeBill();

    void SelectItemType(const QString& key, int page);
    void AddItemByButton(const QString& code);

    void btnNoCheckClick();
    void btnGetCheckBillClick();
    void btnAddBillClick();
    void btnBillCancelClick();
    void btnCheckoutClick();
    void btnCloseClick();
    void btnChangNumberClick();
    void btnCpbPrintClick();
    void PrintKitchenTicketsPerLine();
    void PrintKitchenTicketsPerPart();
    void PrintRunnerTickets();

    void btnItemCancelClick();
    void btnGiveItemClick();
    void btnPrintAuditClick();
    void btnModPriceClick();
    void btnItemAgioClick();
    void btnCardZuoHaoClick();
    void btnItemMemoClick();
    // The employee picker: the chosen name, empty when abandoned.
    QString ChooseSalesman();
    // The preparation-notes dialog on the line: its result.
    QString OpenPreparationNotes(const QString& buyItemLsh);
    void EdtItemCodeEnter();
    void EdtChangeNumberEnter();
    void btnChoiceItemClick();
    void btnCancelItemClick();

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildCommands();
    void showBill();
    void showLines();
    void hideChoice();
    bool accepted() const;
    // May the current line's quantity change now (asking for approval when it must)?
    bool quantityAllowed();
    // A quantity above what a desk sells at once is taken only when confirmed.
    bool confirmQuantity(Money quantity);
    void runProduction();
    void runTicketJob(KitchenTicketJobs::Outcome (KitchenTicketJobs::*job)(TicketPrinter&));
    // The current line when the bill has lines; else none (the command does nothing).
    const QVariantMap* editedLine() const;
    // Runs a bill command; a refusal of the bill's writes is shown as a warning.
    void command(void (TFrmWm_WaiMaiCenter::*handler)());
    bool ownsWidget(const QObject* watched) const;

    TakeawayPorts m_ports;
    std::unique_ptr<TakeawayBillLogic> m_bill;
    std::unique_ptr<TakeawayItemsLogic> m_items;
    std::unique_ptr<TakeawayLineEditsLogic> m_edits;
    SystemTicketPrinter m_systemPrinter;
    QList<FoundItem> m_found;
    bool m_started = false;
    bool m_filling = false;
};

// The takeaway centre and its two bill lists, for the ticket office's registry.
void registerTakeawayWindows(DeskRegistry& registry, TakeawayPorts ports = {});

} // namespace korvane
