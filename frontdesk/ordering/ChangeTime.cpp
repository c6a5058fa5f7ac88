/*
 * Asks for a date and a time for one order line and hands them to ChangeTimeLogic. One base form
 * serves both dialogs: m_end picks the captions and decides between changeStart and changeEnd. The
 * caller sets BuyItemLsh before showing the form and reads Saved afterwards. A message from the
 * logic keeps the dialog open for another try; an outcome without one closes it.
 */
#include "ChangeTime.h"

#include "app/Clock.h"
#include "ui/TouchParts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

TFrmCY_ChangeTimeBase::TFrmCY_ChangeTimeBase(AppContext& ctx, bool end, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx), m_end(end)
{
    // Enter in the time box confirms the dialog through eventFilter, so it must not move the
    // focus.
    setEnterMovesFocus(false);
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    DtpDate = new QDateEdit(this);
    DtpDate->setObjectName(QStringLiteral("DtpDate"));
    DtpDate->setCalendarPopup(true);
    DtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DtpDate->setMinimumHeight(48);
    EdtTime = touchField(this, QStringLiteral("EdtTime"));
    // The mask fixes digits and colon but not their range: 29:70 fits it, which is why the logic
    // tests the text again.
    EdtTime->setInputMask(QStringLiteral("90:00;_"));
    EdtTime->setMaxLength(5);
    form->addRow(end ? QStringLiteral("结束日期") : QStringLiteral("开始日期"), DtpDate);
    form->addRow(end ? QStringLiteral("结束时间") : QStringLiteral("开始时间"), EdtTime);
    root->addLayout(form);
    LblHelp =
        new QLabel(QStringLiteral("时间格式为 HH:mm(24小时制),例如三点二十分写作 03:20"), this);
    LblHelp->setObjectName(QStringLiteral("LblHelp"));
    LblHelp->setWordWrap(true);
    root->addWidget(LblHelp);
    auto* keys = new QHBoxLayout;
    btnOK = touchButton(this, QStringLiteral("btnOK"), QStringLiteral("PgDn 确定"), 140, 60);
    btnCancel = touchButton(this, QStringLiteral("btnCancel"), QStringLiteral("Esc 取消"), 140, 60);
    keys->addWidget(btnOK);
    keys->addWidget(btnCancel);
    root->addLayout(keys);
    useTouchFont(this);
    EdtTime->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, [this] { guard([&] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Starts from today and 00:00, not from the line's stored clock, so the user enters both parts of
// the new moment.
void TFrmCY_ChangeTimeBase::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    DtpDate->setDate(ctx().clock().today());
    EdtTime->setText(QStringLiteral("00:00"));
    EdtTime->setFocus();
}

void TFrmCY_ChangeTimeBase::btnOKClick()
{
    const EditOutcome r = m_end ? m_logic.changeEnd(BuyItemLsh, DtpDate->date(), EdtTime->text())
                                : m_logic.changeStart(BuyItemLsh, DtpDate->date(), EdtTime->text());
    if (!r.message.isEmpty()) {
        ctx().prompt().info(r.message);
        return;
    }
    Saved = r.changed;
    accept();
}

void TFrmCY_ChangeTimeBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown) {
        guard([&] { btnOKClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Returning true consumes the key, so it reaches neither the line edit nor the dialog's own Enter
// handling and btnOKClick runs once. This depends on the installEventFilter call in the
// constructor.
bool TFrmCY_ChangeTimeBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtTime && isEnterKeyPress(event)) {
        guard([&] { btnOKClick(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

TFrmCY_ChangeStartTime::TFrmCY_ChangeStartTime(AppContext& ctx, QWidget* parent)
    : TFrmCY_ChangeTimeBase(ctx, false, parent)
{
    setObjectName(QStringLiteral("TFrmCY_ChangeStartTime"));
    setWindowTitle(QStringLiteral("改起始时间"));
}

TFrmCY_ChangeEndTime::TFrmCY_ChangeEndTime(AppContext& ctx, QWidget* parent)
    : TFrmCY_ChangeTimeBase(ctx, true, parent)
{
    setObjectName(QStringLiteral("TFrmCY_ChangeEndTime"));
    setWindowTitle(QStringLiteral("改结束时间"));
}

} // namespace korvane
