// The two transfer dialogs of the cashier window: the partial transfer
// TFrmOv_ZhuanZhangDetail (锁牌转帐) and the merge-and-empty TFrmOv_ZhuanZhangNullHand
// (空牌转帐). Logic: ZhuanZhangDetailLogic and ZhuanZhangNullHandLogic.
#pragma once

#include "ZhuanZhangLogic.h"
#include "ui/LogoForm.h"

#include <QSet>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace korvane {

class TFrmOv_ZhuanZhangDetail : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_ZhuanZhangDetail(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmOv_ZhuanZhangDetail() override;

    QLineEdit *EdtFirstHand = nullptr, *EdtSecondHand = nullptr, *EdtCount = nullptr,
              *EdtMoney = nullptr;
    QLabel *LblFirstInfo = nullptr, *LblSecondInfo = nullptr;
    QRadioButton *RbItems = nullptr, *RbDeposits = nullptr;
    QStackedWidget* PgGrids = nullptr;
    QTableWidget *GrdItems = nullptr, *GrdPayments = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

    ZhuanZhangDetailLogic& logic() { return m_logic; }
    // The lines ticked for the move, by key; kept here and nowhere in the database.
    const QSet<QString>& chosen() const { return m_chosen; }
    bool depositsMode() const;

    void EdtFirstHandEnter();
    void EdtSecondHandEnter();
    void ModeChange();
    // Ticks or clears a line of the grid shown, as a click on its box does.
    void setTicked(int row, bool on);
    void BtnOkClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showGrids();
    void showCounters();
    static QString tagInfo(const TransferTag& t);

    ZhuanZhangDetailLogic m_logic;
    QSet<QString> m_chosen;
    bool m_filling = false;
};

class TFrmOv_ZhuanZhangNullHand : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_ZhuanZhangNullHand(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmOv_ZhuanZhangNullHand() override;

    // "y" after a merge-and-empty.
    QString Result = QStringLiteral("n");

    QPushButton *LabFirst = nullptr, *LabSecond = nullptr;
    QLineEdit *EdtFirst = nullptr, *EdtSecond = nullptr;
    QPushButton *BtnMerge = nullptr, *BtnTransferAll = nullptr, *BtnCancel = nullptr;

    // The voucher printer; the system's unless a test puts its own in.
    void setPrinter(TicketPrinter* printer) { m_printer = printer; }

    void BtnMergeClick();
    void BtnTransferAllClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool move(ZhuanZhangNullHandLogic::Kind kind);

    ZhuanZhangNullHandLogic m_logic;
    std::unique_ptr<TicketPrinter> m_system;
    TicketPrinter* m_printer = nullptr;
};

} // namespace korvane
