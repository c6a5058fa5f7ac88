// TFrmSN_LeaveHandBrand (续牌): during a settlement of several tags the cashier ticks the
// tags whose guests stay and go on consuming. The window only collects the ticks; the
// settlement writes them, and opens the continued tags under one new "TKP" bill, inside
// its own transaction (Settlement.h).
#pragma once

#include "Settlement.h"
#include "ui/LogoForm.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace korvane {

class TFrmSN_LeaveHandBrand : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    // tags: the bill's tag rows; emptied tags (Status "6") are not offered. Every tick
    // starts cleared.
    TFrmSN_LeaveHandBrand(AppContext& ctx, const QList<SettleTag>& tags, QWidget* parent = nullptr);

    QTableWidget* GrdHand = nullptr;
    QLabel* LabNote = nullptr;
    QPushButton* BtnOk = nullptr;

    // The YKSN of the ticked tags, in list order (read after the window closed).
    QStringList Continuing;

    void setTicked(int row, bool ticked);
    void BtnOkClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<SettleTag> m_tags;
};

// The continue-hand step of SettleHooks: shows the window modally through the dialog
// runner and answers its ticks.
std::function<QStringList(const QList<SettleTag>&)> LeaveHandBrandChooser(AppContext& ctx,
                                                                          QWidget* parent);

} // namespace korvane
