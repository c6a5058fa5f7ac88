// TFrmCY_CheckByCard ("会员卡：打折＋结帐"): the cashier names the card or customer a bill
// is discounted by or paid with, from the keyboard (typed or swiped), a card reader, the
// visual card or a fingerprint; the dialog checks it and hands it back in Result. It
// writes nothing. Logic: CheckByCardLogic. Result holds a card only after every check of
// its kind passed (credential, expiry, daily use, approvals) and "+ 确定" closed the
// dialog; Esc, closing the window, "No" to the credit customer and "置空" leave it empty.
//
//   TFrmCY_CheckByCard dlg(ctx, this);
//   dlg.BusinessDate = businessDate;  dlg.Mode = "";   // "" all pages; IdCard, JiFenCard,
//   ctx.dialogs().exec(dlg);                            // JiCiCard, GuaZhang, NoGuaZhang
//   if (dlg.Result.chosen()) { rate = dlg.Result.agioRate; card to charge = dlg.Result; }
#pragma once

#include "CheckByCardLogic.h"
#include "ui/LogoForm.h"

#include <QDateTime>
#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace korvane {

class FingerprintEngine;

class TFrmCY_CheckByCard : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCY_CheckByCard(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmCY_CheckByCard() override;

    // Inputs
    QString BusinessDate;
    QString Mode;
    // Output: the card chosen and confirmed; an empty kind when none (rate 1, summary "n").
    CardChoice Result;

    // One card page (stored-value, points, count card).
    struct CardPage {
        QString kind;
        QWidget* page = nullptr;
        QLineEdit* EdtCardNo = nullptr;
        QLineEdit* EdtPassword = nullptr;
        QHash<QString, QLabel*> values; // by caption
        QPushButton *BtnMag = nullptr, *BtnVisual = nullptr, *BtnIc = nullptr, *BtnFinger = nullptr,
                    *BtnClear = nullptr;
    };

    QTabWidget* PageControl = nullptr;
    CardPage IdPage, JfPage, JcPage;
    QWidget *YhkPage = nullptr, *GzPage = nullptr, *PhotoPage = nullptr;
    QComboBox* CmbYhkKind = nullptr;
    QLabel* LblYhkRate = nullptr;
    QLineEdit* EdtYhkNo = nullptr;
    QPushButton* BtnYhkClear = nullptr;
    QTableWidget* GridGuaZhang = nullptr;
    QLabel* LblGzSearch = nullptr;
    QLineEdit* EdtGzSearch = nullptr;
    QLabel *ImgPhoto = nullptr, *ImgSign = nullptr;
    QPushButton *BtnOk = nullptr, *BtnExit = nullptr, *BtnManual = nullptr;
    // Why a typed number was wiped and how to type one; the manual entry once approved.
    QLabel* LblCardHint = nullptr;

    CheckByCardLogic& logic() { return m_logic; }
    bool manualEntryApproved() const { return m_manualApproved; }
    bool fingerprintMatched() const { return !m_fingerMatchedId.isEmpty(); }
    // The card looked up and shown, not yet confirmed.
    const CardLookup& lookedUp() const { return m_looked; }

    void done(int r) override;

    // Handlers
    void CardNoEnter(CardPage& page);
    void LookUpCard(CardPage& page, const QString& number);
    void BtnOkClick();
    void BtnExitClick();
    void ClearPage(CardPage& page);
    void BtnManualClick();
    void ReadMagClick(CardPage& page);
    void ReadIcClick(CardPage& page);
    void ReadVisualClick(CardPage& page);
    void ReadFingerClick();
    void FingerCaptured(const QString& templateText);
    void ShowPage(int index);
    void YhkKindChosen(int index);
    void GzSearchChanged(const QString& text);

    static constexpr int MaxPasswordTries = 3;

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCardPage(CardPage& page, const QString& kind, bool withMoney, bool withCount,
                       bool withFinger);
    void showLookup(CardPage& page, const CardLookup& card);
    void showPictures(const QByteArray& photo, const QByteArray& sign);
    void clearResult();
    CardPage* activeCardPage();
    bool confirmCardPage(CardPage& page);
    bool confirmYhk();
    // 0: closed with the customer, 1: refused (stay), 2: answered No (close as before)
    int confirmCustomer();
    bool commonChecks();
    void guardCardField(QLineEdit* field);
    void setValue(CardPage& page, const QString& caption, const QString& text);
    void stopFingerprint();
    bool swipedInTime(QObject* field);
    void showWipedHint();

    CheckByCardLogic m_logic;
    CardLookup m_looked;
    CardChoice m_choice; // what "+ 确定" hands back once its checks pass
    bool m_confirmed = false;
    QList<CreditCustomer> m_customers, m_shownCustomers;
    QList<DiscountCardKind> m_yhkKinds;
    bool m_manualApproved = false;
    bool m_yhkRead = false;
    QString m_fingerMatchedId;
    QString m_fingerMode;
    FingerprintEngine* m_engine = nullptr;
    int m_fingerCache = 0;
    bool m_fingerReady = false;
    int m_swipeLimit = 300;
    QHash<QObject*, QDateTime> m_firstKey;
    QHash<QString, int> m_wrongTries;
};

} // namespace korvane
