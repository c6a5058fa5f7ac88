/*
 * Turns a tap on a reason button or a line typed into the field into ChosenReason and closes the
 * dialog. The base class does the work; the two derived classes pass a ReasonKind and set
 * captions, and that kind picks the reason list, the first focus and the texts that may close the
 * window. The buttons are rebuilt by FormShow, and ChosenReason is written before the dialog
 * accepts or rejects, so a caller reads it once the dialog has ended.
 */
#include "CancelReason.h"

#include "TouchParts.h"

#include <QColor>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
constexpr int kReasonsPerRow = 8;
// pale cream of the reason buttons
const QColor kReasonColour(0xDA, 0xFF, 0xFB);
} // namespace

TFrmPub_ReasonPicker::TFrmPub_ReasonPicker(AppContext& ctx, ReasonKind kind, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_kind(kind)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Enter has its own meaning here: eventFilter takes it in the text field and keyPressEvent
    // swallows it elsewhere.
    setEnterMovesFocus(false);
    useTouchFont(this);

    btnGroup = new QWidget(this);
    btnGroup->setObjectName(QStringLiteral("btnGroup"));
    btnGroup->setFocusPolicy(Qt::StrongFocus);
    m_grid = new QGridLayout(btnGroup);
    m_grid->setSpacing(6);

    EdtInputTxt = touchField(this, QStringLiteral("EdtInputTxt"));
    EdtInputTxt->installEventFilter(this);
    auto* input = new QFormLayout;
    input->addRow(QStringLiteral("输入原因"), EdtInputTxt);

    btnClose = touchButton(this, QStringLiteral("btnClose"), QString(), 140, 56);
    connect(btnClose, &QPushButton::clicked, this, [this] { guard([this] { btnCloseClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(btnGroup, 1);
    layout->addLayout(input);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    setMinimumWidth(900);
}

TFrmPub_CancelReason::TFrmPub_CancelReason(AppContext& ctx, QWidget* parent)
    : TFrmPub_ReasonPicker(ctx, ReasonKind::Cancel, parent)
{
    setObjectName(QStringLiteral("TFrmPub_CancelReason"));
    setWindowTitle(QStringLiteral("选择取消原因"));
    btnClose->setText(QStringLiteral("[Esc] 放弃"));
}

TFrmPub_GiveReason::TFrmPub_GiveReason(AppContext& ctx, QWidget* parent)
    : TFrmPub_ReasonPicker(ctx, ReasonKind::Give, parent)
{
    setObjectName(QStringLiteral("TFrmPub_GiveReason"));
    setWindowTitle(QStringLiteral("选择赠送原因"));
    btnClose->setText(QStringLiteral("Esc 放弃"));
}

QList<QPushButton*> TFrmPub_ReasonPicker::reasonButtons() const
{
    return m_buttons;
}

void TFrmPub_ReasonPicker::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // The buttons of an earlier show go first, so reopening the window does not stack a second
    // set; deleting a widget also takes it out of m_grid.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    const QStringList reasons = LoadReasons(ctx().branch(), m_kind);
    for (int i = 0; i < reasons.size(); ++i) {
        QPushButton* b =
            touchButton(btnGroup, QStringLiteral("btnReason%1").arg(i + 1), reasons[i], 96, 64);
        setButtonColour(b, kReasonColour);
        connect(b, &QPushButton::clicked, this,
                [this, b] { guard([this, b] { btnGroupClick(b->text()); }); });
        // The quotient is the row and the remainder the column: with 8 per row the tenth reason (i
        // = 9) lands in row 1, column 1.
        m_grid->addWidget(b, i / kReasonsPerRow, i % kReasonsPerRow);
        m_buttons << b;
    }
    if (m_kind == ReasonKind::Cancel)
        btnGroup->setFocus();
    else
        EdtInputTxt->setFocus();
}

// An empty text never closes. A button that reads "n" closes the Give picker but not the Cancel
// picker; closesOnTyped has it the other way round.
bool TFrmPub_ReasonPicker::closesOnChosen(const QString& reason) const
{
    if (reason.isEmpty())
        return false;
    return m_kind == ReasonKind::Give || reason != u"n";
}

bool TFrmPub_ReasonPicker::closesOnTyped(const QString& reason) const
{
    if (reason.isEmpty())
        return false;
    return m_kind == ReasonKind::Cancel || reason != u"n";
}

void TFrmPub_ReasonPicker::btnGroupClick(const QString& caption)
{
    // Stored before the check, so a text that does not close the window still replaces the earlier
    // value.
    ChosenReason = caption.trimmed();
    if (closesOnChosen(ChosenReason))
        accept();
}

void TFrmPub_ReasonPicker::EdtInputTxtEnter()
{
    // The focus moves on before the text is judged, so after a refused entry it is no longer in
    // the field.
    focusNextChild();
    ChosenReason = EdtInputTxt->text().trimmed();
    if (closesOnTyped(ChosenReason))
        accept();
}

void TFrmPub_ReasonPicker::btnCloseClick()
{
    ChosenReason = QStringLiteral("n");
    reject();
}

void TFrmPub_ReasonPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        btnCloseClick();
        return;
    }
    // Enter that no child has used ends here, so it cannot press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmPub_ReasonPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtInputTxt && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard([this] { EdtInputTxtEnter(); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
