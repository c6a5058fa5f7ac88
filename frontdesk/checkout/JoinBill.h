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

// What the join and the split share: the bill they start from, PgDn as 确定, no work on a
// day that cannot be read, and the tags' locks given back on close.
class HandBillForm : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    using TFrmPub_UntLogoForm::TFrmPub_UntLogoForm;

    // Inputs: the current bill (may be empty), its tag to show, "Check" from the checkout.
    QString KTSN, HandCode, Flag;
    // "y" done, "n" left.
    QString Result = QStringLiteral("n");

    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

    virtual void BtnOkClick() = 0;

protected:
    // False, and the dialog closes, when the business day cannot be read.
    bool openDay();
    virtual void releaseLocks() = 0;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TFrmOv_HandJoinBill : public HandBillForm {
    Q_OBJECT
public:
    explicit TFrmOv_HandJoinBill(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmOv_HandJoinBill() override;

    QLineEdit *EdtCurHand = nullptr, *EdtOldHand = nullptr;
    QListWidget *LstCurHand = nullptr, *LstOldHand = nullptr;
    QPushButton *BtnMove = nullptr, *BtnMoveAll = nullptr;

    JoinBillLogic& logic() { return m_logic; }

    void EdtCurHandEnter();
    void EdtOldHandEnter();
    void BtnMoveClick();
    void BtnMoveAllClick();
    void BtnOkClick() override;

protected:
    void FormShow() override;
    void releaseLocks() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLists();
    void found(QLineEdit* field);

    JoinBillLogic m_logic;
};

class TFrmOv_HandSpiltBill : public HandBillForm {
    Q_OBJECT
public:
    explicit TFrmOv_HandSpiltBill(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmOv_HandSpiltBill() override;

    // The new bill after a split.
    QString NewKTSN;

    QLineEdit* EdtHand = nullptr;
    QListWidget *LstOldHand = nullptr, *LstNewHand = nullptr;
    QPushButton *BtnToNew = nullptr, *BtnToOld = nullptr, *BtnAllToNew = nullptr,
                *BtnAllToOld = nullptr;

    SplitBillLogic& logic() { return m_logic; }

    void EdtHandEnter();
    void BtnOkClick() override;

protected:
    void FormShow() override;
    void releaseLocks() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLists();

    SplitBillLogic m_logic;
};

} // namespace korvane
