// The two lock dialogs of the cashier window: the abnormal unlock TFrmSN_ExceptUnLockHand
// (异常解锁) and the finance lock TFrmOv_CwLockHand (财务锁). Logic: HandLockLogic.
#pragma once

#include "HandLockLogic.h"
#include "ui/LogoForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korvane {

class TFrmSN_ExceptUnLockHand : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_ExceptUnLockHand(AppContext& ctx, QWidget* parent = nullptr);

    // "y" when a bill was unlocked, "n" when the dialog was left.
    QString Result = QStringLiteral("n");

    QPushButton *LabHand = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr;
    QLineEdit* EdtHand = nullptr;
    QLabel* LblLockInfo = nullptr;

    void BtnOkClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dataset m_unused;
    HandLockLogic m_logic;
};

class TFrmOv_CwLockHand : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_CwLockHand(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryHand;

    QPushButton *LabHand = nullptr, *BtnExit = nullptr;
    QLineEdit* EdtHand = nullptr;
    QTableWidget* DbGridHand = nullptr;

    void EdtHandEnter();
    // Ticks or clears the finance lock of a listed row, as a click on its box does.
    void setTicked(int row, bool on);

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showList();

    HandLockLogic m_logic;
    bool m_filling = false;
};

} // namespace korvane
