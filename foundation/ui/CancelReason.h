// The touch pickers of a cancel reason (TFrmPub_CancelReason) and of a give-away reason
// (TFrmPub_GiveReason): a button per configured reason, or a typed one. ChosenReason is
// "n" when the operator gave up, empty when the window closed without either.
#pragma once

#include "LogoForm.h"
#include "ReasonLogic.h"

class QButtonGroup;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmPub_ReasonPicker : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    QString ChosenReason;

    QWidget* btnGroup = nullptr;
    QLineEdit* EdtInputTxt = nullptr;
    QPushButton* btnClose = nullptr;

    // The reason buttons, in list order.
    QList<QPushButton*> reasonButtons() const;

    void btnGroupClick(const QString& caption);
    void EdtInputTxtEnter();
    void btnCloseClick();

protected:
    TFrmPub_ReasonPicker(AppContext& ctx, ReasonKind kind, QWidget* parent);
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The two pickers differ only in which text counts as giving up.
    bool closesOnChosen(const QString& reason) const;
    bool closesOnTyped(const QString& reason) const;

    ReasonKind m_kind;
    QGridLayout* m_grid = nullptr;
    QList<QPushButton*> m_buttons;
};

class TFrmPub_CancelReason : public TFrmPub_ReasonPicker {
    Q_OBJECT
public:
    explicit TFrmPub_CancelReason(AppContext& ctx, QWidget* parent = nullptr);
};

class TFrmPub_GiveReason : public TFrmPub_ReasonPicker {
    Q_OBJECT
public:
    explicit TFrmPub_GiveReason(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace korvane
