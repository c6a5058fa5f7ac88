// The order entry window TFrmOv_BuyItem (下单): the front desk's touch page for ordering to
// a hand-tag of a party held under the soft lock. Group buttons T1..T12, item buttons
// D1..D48, the code box with its choice panel, the tag and line lists. Logic: BuyItemLogic.
#pragma once

#include "BuyItemLogic.h"
#include "ui/LogoForm.h"

#include <QVector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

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

    QLineEdit *EdtHand = nullptr, *EdtCode = nullptr, *EdtNumber = nullptr;
    QTableWidget *TagGrid = nullptr, *LineGrid = nullptr, *ChoiceGrid = nullptr;
    QVector<QPushButton*> T, D; // T[0] is T1
    QFrame *PnlChoice = nullptr, *PnlOther = nullptr;
    QPushButton *BtnChoiceOk = nullptr, *BtnChoiceCancel = nullptr, *BtnUp = nullptr,
                *BtnDown = nullptr;
    QPushButton *BtnOther = nullptr, *BtnCheckout = nullptr, *BtnExit = nullptr;
    QLabel *LblTag = nullptr, *LblTotal = nullptr;

    void EdtHandEnter();
    void EdtCodeEnter();
    void ChoiceOkClick();
    void ChoiceCancelClick();
    void GroupClick(int slot);
    void ItemClick(int slot);

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showGroupPage();
    void showItemPage();
    void showTags();
    void showLines();
    void hideChoice();
    bool addFoundRow(const BuyItemLogic::Found& f);
    void info(const QString& text);

    FrontDesk& m_desk;
    BuyItemLogic m_logic;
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
