/*
 * Lets an operator enter one amount by touch or keyboard and hands it back in InputValue and
 * InputText. Each pad button sends a short code to pressKey, which edits EdtInputNumber or ends
 * the dialog. Keys typed in the field pass through eventFilter first, and keyPressEvent deals with
 * Enter and Esc that reach the form. Confirm and GiveUp write the results before closing, so a
 * caller sets InputValue beforehand and reads both afterwards.
 */
#include "NumKeypad.h"

#include "TouchParts.h"
#include "db/Money.h"

#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

TFrmPub_NumberKeyboard::TFrmPub_NumberKeyboard(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_NumberKeyboard"));
    setWindowTitle(QStringLiteral("数字键盘"));
    // The flags ask for a title bar without a close button, which steers the operator to Enter or
    // Esc, where the result fields are set.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Enter confirms here through eventFilter, so the base form's own handling of it is switched
    // off.
    setEnterMovesFocus(false);
    useTouchFont(this);

    EdtInputNumber = touchField(this, QStringLiteral("EdtInputNumber"));
    EdtInputNumber->setMinimumHeight(52);
    QFont big = EdtInputNumber->font();
    big.setPointSize(22);
    EdtInputNumber->setFont(big);
    EdtInputNumber->installEventFilter(this);

    btnGroup = new QWidget(this);
    btnGroup->setObjectName(QStringLiteral("btnGroup"));
    auto* grid = new QGridLayout(btnGroup);
    grid->setSpacing(6);
    struct PadKey {
        const char* key;
        const char* name;
        QString caption;
        int row, column;
    };
    // columns of the pad: 7 4 1 . | 8 5 2 0 | 9 6 3 - | Enter, clear, Esc
    const PadKey keys[] = {
        {"7", "btnKey7", QStringLiteral("7"), 0, 0},
        {"4", "btnKey4", QStringLiteral("4"), 1, 0},
        {"1", "btnKey1", QStringLiteral("1"), 2, 0},
        {".", "btnKeyDot", QStringLiteral("."), 3, 0},
        {"8", "btnKey8", QStringLiteral("8"), 0, 1},
        {"5", "btnKey5", QStringLiteral("5"), 1, 1},
        {"2", "btnKey2", QStringLiteral("2"), 2, 1},
        {"0", "btnKey0", QStringLiteral("0"), 3, 1},
        {"9", "btnKey9", QStringLiteral("9"), 0, 2},
        {"6", "btnKey6", QStringLiteral("6"), 1, 2},
        {"3", "btnKey3", QStringLiteral("3"), 2, 2},
        {"-", "btnKeyMinus", QStringLiteral("-"), 3, 2},
        {"ok", "btnKeyOk", QStringLiteral(" Enter  确定"), 0, 3},
        {"clear", "btnKeyClear", QStringLiteral(" * 清除"), 1, 3},
        {"esc", "btnKeyEsc", QStringLiteral("Esc 放弃"), 2, 3},
    };
    for (const PadKey& k : keys) {
        QPushButton* b = touchButton(btnGroup, QString::fromLatin1(k.name), k.caption, 96, 64);
        // The key code is copied into the handler because the table is local and gone once the
        // constructor returns.
        const QString which = QString::fromLatin1(k.key);
        connect(b, &QPushButton::clicked, this,
                [this, which] { guard([this, which] { pressKey(which); }); });
        grid->addWidget(b, k.row, k.column);
        m_keys.insert(which, b);
    }
    btnBackspace =
        touchButton(btnGroup, QStringLiteral("btnBackspace"), QStringLiteral("←"), 96, 64);
    connect(btnBackspace, &QPushButton::clicked, this,
            [this] { guard([this] { pressKey(QStringLiteral("back")); }); });
    grid->addWidget(btnBackspace, 3, 3);
    m_keys.insert(QStringLiteral("back"), btnBackspace);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EdtInputNumber);
    layout->addWidget(btnGroup);
}

// Returns null for a code that has no button, since QHash::value falls back to a default pointer.
QPushButton* TFrmPub_NumberKeyboard::key(const QString& which) const
{
    return m_keys.value(which);
}

// An InputValue of 12.5 is proposed as 12.50, while 0 counts as no proposal and leaves the field
// empty.
void TFrmPub_NumberKeyboard::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtInputNumber->setText(InputValue != 0 ? QString::number(InputValue, 'f', 2) : QString());
    EdtInputNumber->setFocus();
    // The proposal is taken or typed over: a digit replaces it rather than extending it.
    EdtInputNumber->selectAll();
}

// Digits and the dot go at the end of the text, wherever the cursor is, unless the whole text is
// selected, in which case they replace it. With the proposal 12.50 selected, 7 gives 7 and a
// following 5 gives 75, because setText drops the selection. Minus goes in front instead, so 12
// becomes -12.
void TFrmPub_NumberKeyboard::pressKey(const QString& which)
{
    const QString text = EdtInputNumber->text().trimmed();
    if (which == u"ok")
        Confirm();
    else if (which == u"esc")
        GiveUp();
    else if (which == u"clear")
        EdtInputNumber->clear();
    else if (which == u"-")
        EdtInputNumber->setText(QStringLiteral("-") + EdtInputNumber->text());
    else if (which == u"back") {
        if (!text.isEmpty())
            EdtInputNumber->setText(text.left(text.size() - 1));
    } else if (EdtInputNumber->hasSelectedText() &&
               EdtInputNumber->selectedText() == EdtInputNumber->text())
        EdtInputNumber->setText(which);
    else
        EdtInputNumber->setText(text + which);
}

void TFrmPub_NumberKeyboard::Confirm()
{
    const QString text = EdtInputNumber->text().trimmed();
    if (text.isEmpty()) {
        ctx().prompt().info(QStringLiteral("输入不能为空!"));
        EdtInputNumber->setFocus();
        return;
    }
    // Read as an amount is read, so an input method's full-width digits count as digits.
    bool ok = false;
    const Money value = Money::fromString(text, &ok);
    if (!ok) {
        ctx().prompt().info(QStringLiteral("输入不合法!"));
        EdtInputNumber->setFocus();
        return;
    }
    // Both results are set only after the text has parsed, so a refused entry leaves them as they
    // were and the pad open. The cast to double before dividing keeps the fraction that a
    // whole-number division would lose.
    InputText = text;
    InputValue = double(value.units()) / double(Money::Scale);
    accept();
}

// The text n marks giving up, because InputValue 0 alone would look the same as a confirmed zero.
void TFrmPub_NumberKeyboard::GiveUp()
{
    InputText = QStringLiteral("n");
    InputValue = 0;
    reject();
}

void TFrmPub_NumberKeyboard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        guard([this] { GiveUp(); });
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmPub_NumberKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w))) {
            auto* k = static_cast<QKeyEvent*>(event);
            // "*" clears wherever it is typed instead of being entered
            if (k->text() == u"*") {
                EdtInputNumber->clear();
                return true;
            }
            if (w == EdtInputNumber && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                // Focus moves on before Confirm runs, because Confirm puts it back in the field
                // when it refuses the text; the other order would undo that.
                focusNextChild();
                guard([this] { Confirm(); });
                return true;
            }
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
