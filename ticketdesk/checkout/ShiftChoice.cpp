/*
 * Lets the cashier pick a business date and one of the module's shifts. The caller fills
 * BusinessDate and ShiftName, runs the dialog and reads ChosenDate and ChosenShift if Answer is
 * "y". Showing the window loads the shift names into m_shifts, and OK checks the entered name
 * against that same list. The choice is only handed back, so the caller has to apply it.
 */
#include "ShiftChoice.h"

#include "db/Db.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

TFrmPub_ChoiceBanCi::TFrmPub_ChoiceBanCi(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_ChoiceBanCi"));
    setWindowTitle(QStringLiteral("重结帐：选择营业日或班次"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EdtBuziDate = new QDateEdit(this);
    EdtBuziDate->setObjectName(QStringLiteral("EdtBuziDate"));
    EdtBuziDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EdtBuziDate->setCalendarPopup(true);
    EdtBuziDate->setMinimumHeight(48);
    EdtBanCiName = new QComboBox(this);
    EdtBanCiName->setObjectName(QStringLiteral("EdtBanCiName"));
    // Editable so that FormShow can show the current shift even when the list lacks it; btnOKClick
    // therefore has to check the text.
    EdtBanCiName->setEditable(true);
    EdtBanCiName->setMinimumHeight(48);
    form->addRow(QStringLiteral("营业日期"), EdtBuziDate);
    form->addRow(QStringLiteral("收银班次"), EdtBanCiName);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btnOK = touchButton(this, QStringLiteral("btnOK"), QStringLiteral("Enter 确定"), 140, 60);
    btnClose = touchButton(this, QStringLiteral("btnClose"), QStringLiteral("Esc 放弃"), 140, 60);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { guard([this] { btnOKClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    resize(420, 240);
}

void TFrmPub_ChoiceBanCi::FormShow()
{
    guard([this] {
        m_shifts = ModuleShifts(ctx().branch(), ctx().moduleCode());
        EdtBanCiName->clear();
        EdtBanCiName->addItems(m_shifts);
    });
    EdtBuziDate->setDate(QDate::fromString(BusinessDate, QStringLiteral("yyyy-MM-dd")));
    // Must follow addItems, which selects the first shift and would otherwise replace the current
    // one.
    EdtBanCiName->setEditText(ShiftName);
    EdtBuziDate->setFocus();
}

void TFrmPub_ChoiceBanCi::btnOKClick()
{
    const QString shift = EdtBanCiName->currentText().trimmed();
    // An empty shift leaves the window open without a message.
    if (shift.isEmpty())
        return;
    // A shift the module does not have would put the takings under a name no shift
    // report finds.
    if (!m_shifts.contains(shift)) {
        ctx().prompt().info(QStringLiteral("收银班次\"%1\"不存在,请从列表中选择!").arg(shift));
        EdtBanCiName->setFocus();
        return;
    }
    ChosenShift = shift;
    ChosenDate = EdtBuziDate->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Set once both outputs are filled, and cleared by btnCloseClick, so the caller can rely on
    // "y".
    Answer = QStringLiteral("y");
    accept();
}

void TFrmPub_ChoiceBanCi::btnCloseClick()
{
    Answer.clear();
    reject();
}

void TFrmPub_ChoiceBanCi::keyPressEvent(QKeyEvent* event)
{
    // Goes through btnCloseClick so that Answer is cleared as with the button.
    if (event->key() == Qt::Key_Escape) {
        btnCloseClick();
        return;
    }
    // Enter neither moves nor confirms: only the OK button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
