// The shift-kind change dialog TFrmSN_ChangeShiftType (换上钟类型) on an order line that has
// its technician: six kind buttons, the approval of a requested kind, save and cancel.
// Logic: ChangeShiftTypeLogic.
#pragma once

#include "ChangeShiftTypeLogic.h"
#include "ui/LogoForm.h"

#include <QVector>

class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmSN_ChangeShiftType : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_ChangeShiftType(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs: the line (CY_BuyDish.BuyItemLsh) and whether to leave the rotation rows.
    QString BuyItemLsh;
    QString SkipRotation = QStringLiteral("y");
    // True after a save.
    bool Saved = false;

    QVector<QPushButton*> Kinds; // F1 轮钟 .. F6 加钟
    QPushButton *BtnAudit = nullptr, *btnOK = nullptr, *btnCancel = nullptr;
    QLineEdit* EdtAuditor = nullptr;

    QString chosenKind() const;
    void choose(const QString& kind);
    void BtnAuditClick();
    void btnOKClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ChangeShiftTypeLogic m_logic;
    ChangeShiftTypeLogic::Approval m_approval;
};

} // namespace korvane
