// The desk's card-money windows: the stored-value and count-card top-ups
// (TFrmHY_MemberAddMoney, TFrmHY_JiCiCardAddMoney), the card-to-card transfer
// (TFrmHY_CardZhuanZhang) and the hub that lists the month's top-ups (TFrmHY_AddMoney).
// Logic: TopUpLogic.
#pragma once

#include "TopUpLogic.h"
#include "db/Dataset.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korvane {

class DbGrid;
class DeskRegistry;
class FingerprintEngine;

// What the money windows share: the saved flag, the hand-entry rule, the booking fields
// (payment kind, account, summary, date, bill number) and the voucher printer.
class MemberMoneyWindow : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    MemberMoneyWindow(AppContext& ctx, QWidget* parent);
    ~MemberMoneyWindow() override;

    // "y" after a committed save; the hub reads it when the window has closed.
    QString Saved = QStringLiteral("n");
    // The voucher printer: this machine's unless a test gives its own.
    TicketPrinter* Printer = nullptr;
    std::function<QString()> printerName;

    QPushButton* btnHandAudit = nullptr;
    QComboBox* dbCheckoutType = nullptr;
    QLineEdit *dbkuID = nullptr, *dbzhaiyaoID = nullptr, *dbcwDate = nullptr, *dbcwBillID = nullptr;
    QPushButton *btnKeMu = nullptr, *btnZhaiYao = nullptr;

    void btnHandAuditClick();
    void btnKeMuClick();
    void btnZhaiYaoClick();
    memberdesk::HandEntryRule& handEntry() { return *m_rule; }

protected:
    // Watches a card box: Ctrl+C and Ctrl+V are swallowed, the first key is timed, and
    // Enter runs `check` under the hand-entry rule.
    void watchCardBox(QLineEdit* box, std::function<void()> check);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // True when the voucher went to a printer.
    bool printJob(TicketJob job);
    // The reader buttons of a card box; each read puts the number in and runs `check`.
    void addReadButtons(QLineEdit* box, std::function<void()> check, const QString& suffix,
                        bool checkFailedReads);
    QLineEdit* field(const QString& name, bool readOnly = false);
    QPushButton* button(const QString& name, const QString& caption, int width = 120);
    // The booking fields, made where they come in the window's tab order.
    void addBookingFields();
    // Places them from `at` in the window's two columns; the next place.
    int placeBookingFields(QGridLayout* grid, int at, const QString& paymentCaption, const QString& billCaption);
    // Cash preselected, today's date, the bill number and the account the booking starts with.
    void startBooking(const QList<memberdesk::PaymentKind>& kinds, const QString& billId, const QString& keMuId,
                      const QString& keMuName);
    // The save's own check refused: its message (a warning where it is one), and true.
    bool refuseSave(const memberdesk::SaveCheck& problem);

    std::unique_ptr<memberdesk::HandEntryRule> m_rule;
    QString m_keMuId, m_zhaiYaoId;

private:
    QHash<QObject*, std::function<void()>> m_cardBoxes;
    std::unique_ptr<TicketPrinter> m_systemPrinter;
};

// A top-up of one card kind; the two windows differ in their captions and messages.
class CardTopUpWindow : public MemberMoneyWindow {
    Q_OBJECT
public:
    CardTopUpWindow(AppContext& ctx, QWidget* parent, const QString& kind);
    ~CardTopUpWindow() override;

    QLineEdit *EdtCardID = nullptr, *EdtCardName = nullptr, *EdtPersonName = nullptr,
              *EdtOldCardValue = nullptr, *EdtAddMoney = nullptr, *EdtCardValue = nullptr,
              *EdtSalerName = nullptr, *EdtMemo = nullptr;
    QDateEdit* EdtCardEndDate = nullptr;
    QCheckBox* EdtIsInvoice = nullptr;
    QPushButton *btnCheckCard = nullptr, *btnChoiceSaler = nullptr;
    // "读指纹", stored-value cards only, shown when fingerprint cards are in use ("k").
    QPushButton* btnReadFinger = nullptr;

    memberdesk::TopUpLogic& logic() { return m_logic; }

    void btnCheckCardClick();
    void EdtCardIDKeyDown();
    void CalcBonusCredit();
    void EdtCardValueKeyDown();
    void btnChoiceSalerClick();
    void BtnSaveClick();
    void btnReadFingerClick();
    // The vouchers after a save; true when one went to a printer.
    bool PrintTopUpSlip(const memberdesk::TopUpRecord& record);
    bool PrintCountTopUpSlip(const memberdesk::TopUpRecord& record);
    // The engine captured a finger: the card whose enrolled finger it is gets checked.
    void FingerCaptured(const QString& templateText);

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    memberdesk::TopUpForm form() const;
    void showCard(const memberdesk::LoadedCard& card);
    void startFingerprint();
    void stopFingerprint();
    memberdesk::TopUpLogic m_logic;
    FingerprintEngine* m_engine = nullptr;
    int m_fingerCache = 0;
    bool m_fingerReady = false;
    QString m_salerCode;
    bool m_recalc = false;
};

class TFrmHY_MemberAddMoney : public CardTopUpWindow {
    Q_OBJECT
public:
    explicit TFrmHY_MemberAddMoney(AppContext& ctx, QWidget* parent = nullptr);
};

class TFrmHY_JiCiCardAddMoney : public CardTopUpWindow {
    Q_OBJECT
public:
    explicit TFrmHY_JiCiCardAddMoney(AppContext& ctx, QWidget* parent = nullptr);
};

class TFrmHY_CardZhuanZhang : public MemberMoneyWindow {
    Q_OBJECT
public:
    explicit TFrmHY_CardZhuanZhang(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit *EdtCardID = nullptr, *EdtCardName = nullptr, *EdtPersonName = nullptr,
              *EdtOldCardValue = nullptr, *EdtAddCardID = nullptr, *EdtAddCardName = nullptr,
              *EdtAddPersonName = nullptr, *EdtAddOldCardValue = nullptr,
              *EdtTransferMoney = nullptr, *EdtMemo = nullptr;
    QPushButton *btnCheckCard = nullptr, *btnAddCheckCard = nullptr;
    // Asks the source card's password; the answer is the typed text, empty when cancelled.
    std::function<QString()> askPassword;

    memberdesk::TransferLogic& logic() { return m_logic; }

    void btnCheckCardClick();
    void btnAddCheckCardClick();
    void BtnSaveClick();
    bool PrintTransferSlip(const memberdesk::TransferLogic::Saved& saved);

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The boxes of one side of the transfer.
    struct CardBoxes {
        QLineEdit *number, *face, *holder, *value;
    };
    // The card a check found, or `missing` with the focus back in its number box.
    void showCheckedCard(const memberdesk::LoadedCard& c, const QString& missing, const CardBoxes& boxes,
                         QLineEdit* next);
    bool passwordGiven();
    memberdesk::TransferLogic m_logic;
    bool m_passwordOk = false;
};

class TFrmHY_AddMoney : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmHY_AddMoney(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryCardValue;
    DbGrid* MemberDBGrid = nullptr;
    QToolButton *btnJiCiCard = nullptr, *btnTransfer = nullptr, *btnFind = nullptr,
                *btnPrintTable = nullptr;
    TicketPrinter* Printer = nullptr;
    std::function<QString()> printerName;

    void ReloadTopUpList();
    void btnAddClick();
    void btnJiCiCardClick();
    void btnTransferClick();
    void btnDelClick();
    // The card analysis dialog's top-up page filters the list until its next reload.
    void btnFindClick();
    void btnPrintTableClick();
    void BtnSaveClick();
    memberdesk::TopUpRecord currentRow() const;

protected:
    void FormShow() override;

private:
    bool headOfficeOpen();
    template <class Window> void openTopUp(bool approval);
    std::unique_ptr<TicketPrinter> m_systemPrinter;
};

void registerMemberDeskWindows(DeskRegistry& registry);

} // namespace korvane
