/*
 * Collects a short code from on-screen or physical keys and returns it in Result. One string of
 * characters drives both the button grid and the lookup in charButton, and the character buttons
 * append to EdtInput through CharClick. Enter in the field is caught by eventFilter and confirms,
 * while Esc reaching the form gives up. Confirm and GiveUp set Result before closing, so the
 * caller fills Title before showing the dialog and reads Result after it.
 */
#include "OnScreenKeyboard.h"

#include "TouchParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
// The order is the layout and also the index into m_chars: character i sits in row i / 10, column
// i % 10, so Q at index 10 starts row 1 and the minus at index 37 lands in row 3, column 7.
const QString kKeyboardChars = QStringLiteral("1234567890QWERTYUIOPASDFGHJKLZXCVBNM.-");
constexpr int kKeyboardColumns = 10;
} // namespace

TFrmPub_Keyboard::TFrmPub_Keyboard(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_Keyboard"));
    setWindowTitle(QStringLiteral("字符串键盘"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setEnterMovesFocus(false);
    useTouchFont(this);

    EdtInput = touchField(this, QStringLiteral("EdtInput"));
    EdtInput->setMinimumHeight(52);
    EdtInput->installEventFilter(this);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("btnGroup"));
    auto* grid = new QGridLayout(bar);
    grid->setSpacing(5);
    for (int i = 0; i < kKeyboardChars.size(); ++i) {
        const QChar c = kKeyboardChars[i];
        const QString name = c == u'.'   ? QStringLiteral("btnKeyDot")
                             : c == u'-' ? QStringLiteral("btnKeyMinus")
                                         : QStringLiteral("btnKey") + c;
        QPushButton* b = touchButton(bar, name, QString(c), 64, 60);
        connect(b, &QPushButton::clicked, this, [this, c] { guard([this, c] { CharClick(c); }); });
        grid->addWidget(b, i / kKeyboardColumns, i % kKeyboardColumns);
        m_chars << b;
    }
    btnBackspace =
        touchButton(this, QStringLiteral("btnBackspace"), QStringLiteral("← 退格"), 120, 60);
    btnClear = touchButton(this, QStringLiteral("btnClear"), QStringLiteral("清除"), 120, 60);
    btnOk =
        touchButton(this, QStringLiteral("btnOk"), QStringLiteral("  Enter     确定 "), 180, 60);
    btnEsc =
        touchButton(this, QStringLiteral("btnEsc"), QStringLiteral("  Esc      放弃 "), 180, 60);
    connect(btnBackspace, &QPushButton::clicked, this,
            [this] { guard([this] { BackspaceClick(); }); });
    connect(btnClear, &QPushButton::clicked, this, [this] { EdtInput->clear(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { guard([this] { Confirm(); }); });
    connect(btnEsc, &QPushButton::clicked, this, [this] { guard([this] { GiveUp(); }); });
    auto* actions = new QHBoxLayout;
    actions->addWidget(btnBackspace);
    actions->addWidget(btnClear);
    actions->addStretch();
    actions->addWidget(btnOk);
    actions->addWidget(btnEsc);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EdtInput);
    layout->addWidget(bar);
    layout->addLayout(actions);
}

// Lower case is accepted, so q finds the Q button; a character without a button gives null.
QPushButton* TFrmPub_Keyboard::charButton(QChar c) const
{
    const int i = kKeyboardChars.indexOf(c.toUpper());
    return i < 0 ? nullptr : m_chars[i];
}

void TFrmPub_Keyboard::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    setWindowTitle(Title);
    EdtInput->setFocus();
}

// Appends at the end wherever the cursor is, and drops outer spaces first.
void TFrmPub_Keyboard::CharClick(QChar c)
{
    EdtInput->setText(EdtInput->text().trimmed() + c);
}

// AB1 becomes AB. If the field holds only spaces, the trimmed text is empty, left(-1) returns it
// whole, and the field ends up empty.
void TFrmPub_Keyboard::BackspaceClick()
{
    const QString text = EdtInput->text().trimmed();
    if (!EdtInput->text().isEmpty())
        EdtInput->setText(text.left(text.size() - 1));
}

void TFrmPub_Keyboard::Confirm()
{
    if (EdtInput->text().trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("输入不能为空!"));
        EdtInput->setFocus();
        return;
    }
    // Result takes the text as it stands; the trimming above only serves the empty check.
    Result = EdtInput->text();
    accept();
}

void TFrmPub_Keyboard::GiveUp()
{
    // Clearing matters when the same dialog is shown again: an earlier answer must not be taken
    // for a new one.
    Result.clear();
    reject();
}

void TFrmPub_Keyboard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        GiveUp();
        return;
    }
    // Enter outside the edit does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmPub_Keyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtInput && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Focus moves before Confirm, which returns it to the field if the text is refused.
            focusNextChild();
            guard([this] { Confirm(); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
