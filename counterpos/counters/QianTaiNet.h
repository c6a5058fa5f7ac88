// The counters' one working window: an operator calls up an open hand-tag (locking its
// bill against every other station), orders items and bar goods onto it from paged touch
// buttons or by code, edits the lines with the function keys and releases the tag. The
// hall counter (TFrmDTQianTaiNet) and the kiosk (TFrmXmbQianTaiNet) are this window over
// their CounterVariant. Logic: CounterLogic.
#pragma once

#include "CounterLogic.h"
#include "ui/LogoForm.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace korvane {

class FrontDesk;

// One command of the command column or the menu, with the tests it makes first.
struct CounterCommand {
    const char* caption;
    const char* objectName;
    int key;        // Qt::Key, 0 for none
    bool presence;  // "请先登录!" while away
    bool tag;       // "请先输入锁牌号调单!" with no tag
    int right;      // -1: none
    bool inMenu;
    bool hallOnly;
    const char* windowClass; // menu entries: the window opened
};
// The commands of the variant, column first, then the menu, in their order.
QList<CounterCommand> counterCommands(const CounterVariant& variant);

class CounterWindow : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    CounterWindow(FrontDesk& desk, const CounterVariant& variant, QWidget* parent);
    ~CounterWindow() override;

    void showAsMainWindow();

    CounterLogic& logic() { return *m_logic; }
    bool isPresent() const { return m_present; }
    // Where the tickets go; the machine's print system until then.
    void setPrinter(TicketPrinter& printer) { m_logic->setPrinter(printer); }

    // Controls.
    QWidget* TitlePanel = nullptr;
    QPushButton* LabelHandCode = nullptr;
    QLineEdit* EdtHandCode = nullptr;
    QLabel* LabelOpenInfo = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnRptPopMenu = nullptr;
    QLabel* LabelOperator = nullptr;
    QMenu* RptPopMenu = nullptr;
    QWidget* ButtonTab = nullptr;
    PagedButtonPanel* btnLeftButtom = nullptr; // T1..T12
    PagedButtonPanel* btnClientItem = nullptr; // D1..D36
    QLineEdit* EdtItemCode = nullptr;
    QLineEdit* EdtChangeNumber = nullptr;
    QPushButton* btnCardZuoHao = nullptr; // hall only
    QLineEdit* EdtDishCardSn = nullptr;   // hall only
    QLabel* LabelItemInfo = nullptr;
    QTableWidget* BuyitemGrid = nullptr;
    QWidget* GboxItem = nullptr;
    QTableWidget* ChoiceItemDbGrid = nullptr;
    QPushButton *btnDownItem = nullptr, *btnUpItem = nullptr, *btnChoiceItem = nullptr,
                *btnCancelItem = nullptr;

    // Operations.
    void LoadHandTag(const QString& text);
    void ReleaseHandTag();
    void RefreshHandTotals();
    void SelectItemType(const QString& key, int page);
    void AddItemByButton(const QString& id);
    QString currentLineKey() const;
    void selectLine(int row);

    // Handlers.
    void EdtHandCodeEnter();
    void LabelHandCodeClick();
    void EdtItemCodeEnter();
    void btnChoiceItemClick();
    void btnCancelItemClick();
    void EdtChangeNumberEnter();
    void btnLoginClick();
    void btnCardZuoHaoClick();
    void runCommand(const QString& objectName);

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildCommands();
    void showLines();
    void showOperator();
    void showChoice(const QList<FoundItem>& found);
    void hideChoice();
    void addFound(const FoundItem& item);
    void afterRelease(const ProducePrintReport& report);
    bool passes(const CounterCommand& c);
    bool hasLine();
    void focusTag();
    QString askNumber();
    // The commands.
    void modPrice();
    void giveItem();
    void choiceSaler();
    void itemMemo();
    void addYaJin();
    void chaDan();
    void handWrite();
    void openWindow(const CounterCommand& c);
    void editLineNotes(const QString& key);
    bool windowAvailable(const char* windowClass) const;

    FrontDesk& m_desk;
    const CounterVariant& m_variant;
    std::unique_ptr<TicketPrinter> m_printer;
    std::unique_ptr<CounterLogic> m_logic;
    bool m_present = true;
    QList<FoundItem> m_found;
    QString m_enterNumber = QStringLiteral("y");
};

class TFrmDTQianTaiNet : public CounterWindow {
    Q_OBJECT
public:
    explicit TFrmDTQianTaiNet(FrontDesk& desk, QWidget* parent = nullptr);
};

class TFrmXmbQianTaiNet : public CounterWindow {
    Q_OBJECT
public:
    explicit TFrmXmbQianTaiNet(FrontDesk& desk, QWidget* parent = nullptr);
};

} // namespace korvane
