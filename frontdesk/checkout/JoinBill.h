// The group join TFrmOv_HandJoinBill (团体并单) and the group split TFrmOv_HandSpiltBill
// (团体拆单). Logic: JoinBillLogic and SplitBillLogic.
#pragma once

#include "JoinBillLogic.h"
#include "SplitBillLogic.h"
#include "ui/LogoForm.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvane {

class TFrmOv_HandJoinBill : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_HandJoinBill(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmOv_HandJoinBill() override;

    // Inputs: the current bill (may be empty), its tag to show, "Check" from the checkout.
    QString KTSN, HandCode, Flag;
    // "y" joined, "n" left.
    QString Result = QStringLiteral("n");

    QLineEdit *EdtCurHand = nullptr, *EdtOldHand = nullptr;
    QListWidget *LstCurHand = nullptr, *LstOldHand = nullptr;
    QPushButton *BtnMove = nullptr, *BtnMoveAll = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr;

    JoinBillLogic& logic() { return m_logic; }

    void EdtCurHandEnter();
    void EdtOldHandEnter();
    void BtnMoveClick();
    void BtnMoveAllClick();
    void BtnOkClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLists();
    void found(QLineEdit* field);

    JoinBillLogic m_logic;
};

class TFrmOv_HandSpiltBill : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_HandSpiltBill(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmOv_HandSpiltBill() override;

    QString KTSN, HandCode, Flag;
    QString Result = QStringLiteral("n");
    // The new bill after a split.
    QString NewKTSN;

    QLineEdit* EdtHand = nullptr;
    QListWidget *LstOldHand = nullptr, *LstNewHand = nullptr;
    QPushButton *BtnToNew = nullptr, *BtnToOld = nullptr, *BtnAllToNew = nullptr,
                *BtnAllToOld = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr;

    SplitBillLogic& logic() { return m_logic; }

    void EdtHandEnter();
    void BtnOkClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLists();

    SplitBillLogic m_logic;
};

} // namespace korvane
