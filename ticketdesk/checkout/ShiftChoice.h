// The business date and shift chooser (TFrmPub_ChoiceBanCi, "重结帐：选择营业日或班次"):
// the ticket-office checkout opens it after the "ChangeBanCi" approval. It writes nothing.
#pragma once

#include "ShiftChoiceLogic.h"
#include "ui/LogoForm.h"

class QComboBox;
class QDateEdit;
class QPushButton;

namespace korvane {


class TFrmPub_ChoiceBanCi : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_ChoiceBanCi(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs.
    QString ShiftName, BusinessDate;
    // Outputs: "y" after OK, empty after Esc.
    QString Answer, ChosenShift, ChosenDate;

    QDateEdit* EdtBuziDate = nullptr;
    QComboBox* EdtBanCiName = nullptr;
    QPushButton *btnOK = nullptr, *btnClose = nullptr;

    void btnOKClick();
    void btnCloseClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList m_shifts;
};

} // namespace korvane
