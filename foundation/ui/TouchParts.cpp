/*
 * Builds the large controls of the touch windows and holds the rules for typing into them. Widgets
 * are created under the parent passed in, which then owns them; the functions keep no state
 * between calls. The keys of a digitKeypad report through the caller's button group as ids,
 * focusedField picks the box to fill, and typeKeypadKey changes its text. That chain depends on
 * touchButton making keys that leave the focus alone. Typed text takes another path:
 * acceptFullWidth hooks a box to toHalfWidth.
 */
#include "TouchParts.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QLabel>
#include <QDateEdit>
#include <QBoxLayout>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QTableWidget>

namespace korvane {

QPushButton* touchButton(QWidget* parent, const QString& name, const QString& caption, int minWidth,
                         int minHeight)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With a focus policy that took clicks, pressing a pad key would move the focus off the field,
    // and focusedField would then find none.
    b->setFocusPolicy(Qt::NoFocus);
    // An auto-default button in a dialog is clicked by Enter, so Enter typed in a field could set
    // off an unrelated button.
    b->setAutoDefault(false);
    b->setMinimumSize(minWidth, minHeight);
    return b;
}

void setButtonColour(QPushButton* button, const QColor& colour)
{
    // Replaces any sheet the button had. A styled background loses the native pressed look, so a
    // darker shade stands in for it: darker(120) divides the brightness by 1.2, turning #f0f0f0
    // into #c8c8c8.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid "
                                         "#8a8a8a; border-radius: 4px; padding: 4px; }"
                                         "QPushButton:pressed { background-color: %2; }")
                              .arg(colour.name(), colour.darker(120).name()));
}

QLineEdit* touchField(QWidget* parent, const QString& name, bool masked)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumHeight(40);
    if (masked) {
        e->setEchoMode(QLineEdit::Password);
        // 42 is the character code of "*".
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    }
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    acceptFullWidth(e);
    return e;
}

QString toHalfWidth(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // The full-width block runs in the same order as plain 0x21..0x7E, so one offset converts
        // it: ４ is U+FF14, and FF14 - FF01 + 21 = 34, the plain 4. The ideographic space lies
        // outside the block and needs its own case. The length does not change, which
        // acceptFullWidth relies on for the cursor.
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFF01 + 0x21));
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    return out;
}

void acceptFullWidth(QLineEdit* box)
{
    // textEdited reports the user's edits but not setText, so the setText below does not call this
    // handler again. For the same reason text set by code is not converted. The box is also the
    // context object, so the connection ends with it.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const QString plain = toHalfWidth(text);
        if (plain == text)
            return;
        // One character for one: the cursor stays where it was.
        const int at = box->cursorPosition();
        // setText moves the cursor to the end, which is why its position is read before and
        // restored after.
        box->setText(plain);
        box->setCursorPosition(at);
    });
}

void useTouchFont(QWidget* window)
{
    QFont f = window->font();
    f.setPointSize(14);
    window->setFont(f);
}

void useTouchFontStyled(QWidget* window, int pointSize)
{
    QFont f = window->font();
    f.setPointSize(pointSize);
    window->setFont(f);
    // Added to the existing sheet, so rules the window already has stay; the font alone would give
    // way to a parent's sheet.
    window->setStyleSheet(window->styleSheet() +
                          QStringLiteral("QWidget { font-size: %1pt; }").arg(pointSize));
}

void fingerSizeControls(QWidget* window)
{
    // Reaches nested children too, but only those that exist now; controls added later keep their
    // size.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Tick boxes and radio buttons are QAbstractButtons as well, so they must be tested before
        // the general branch or their indicators would stay small.
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            w->setMinimumHeight(kFingerHeight);
            w->setStyleSheet(w->styleSheet() +
                             QStringLiteral("%1::indicator { width: 36px; height: 36px; }")
                                 .arg(qobject_cast<QCheckBox*>(w) ? u"QCheckBox"
                                                                  : u"QRadioButton"));
        } else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                   qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w)) {
            // The line edit inside a combo or spin box grows with its box.
            if (!qobject_cast<QComboBox*>(w->parentWidget()) &&
                !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                w->setMinimumHeight(kFingerHeight);
        }
    }
}

void fillDeskScreen(QWidget* window)
{
    window->resize(1366, 728);
    // setWindowState replaces the whole set of flags, so the maximised flag is joined to the
    // current ones.
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

bool isEnterKeyPress(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast is valid only after the type test above. Key_Enter is the one on the numeric pad.
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QWidget* digitKeypad(QWidget* parent, QButtonGroup* keys, const KeypadKey& left, int keyWidth,
                     int keyHeight)
{
    auto* pad = new QWidget(parent);
    pad->setObjectName(QStringLiteral("btnInputControl"));
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    // Listed row by row, three to a row: index 10 holds digit 0 and lands in row 10 / 3 = 3,
    // column 10 % 3 = 1.
    const int ids[12] = {7, 8, 9, 4, 5, 6, 1, 2, 3, KeypadLeft, 0, KeypadClear};
    for (int i = 0; i < 12; ++i) {
        const int id = ids[i];
        const QString caption = id == KeypadLeft    ? left.caption
                                : id == KeypadClear ? QStringLiteral("清除")
                                                    : QString::number(id);
        const QString name = id == KeypadLeft    ? left.name
                             : id == KeypadClear ? QStringLiteral("btnKeyClear")
                                                 : QStringLiteral("btnKey%1").arg(id);
        QPushButton* b = touchButton(pad, name, caption, keyWidth, keyHeight);
        grid->addWidget(b, i / 3, i % 3);
        keys->addButton(b, id);
    }
    return pad;
}

QLineEdit* focusedField(const QWidget* focus, std::initializer_list<QLineEdit*> fields)
{
    for (QLineEdit* e : fields) {
        if (focus == e)
            return e;
    }
    return nullptr;
}

void typeKeypadKey(QLineEdit* field, int key, const QString& leftText)
{
    // Lets a caller pass on the null that focusedField returns when no field has the focus.
    if (!field)
        return;
    // Keys add at the end wherever the cursor stands: "12" and key 0 give "120". Since setText is
    // used, textChanged fires but textEdited does not.
    if (key == KeypadClear)
        field->clear();
    else if (key == KeypadLeft)
        field->setText(field->text() + leftText);
    else
        field->setText(field->text() + QString::number(key));
}

TouchListFilter addTouchListFilter(QWidget* panel, QBoxLayout* tools, int& at)
{
    // Each insertion moves the caller's index on by one; the seven widgets take at from 2 to 9,
    // for example.
    const auto add = [&](QWidget* w) { tools->insertWidget(at++, w); };
    TouchListFilter f;
    add(new QLabel(QStringLiteral("日期"), panel));
    f.start = new QDateEdit(panel);
    f.start->setObjectName(QStringLiteral("DtpStart"));
    f.end = new QDateEdit(panel);
    f.end->setObjectName(QStringLiteral("DtpEnd"));
    for (QDateEdit* d : {f.start, f.end}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumHeight(44);
    }
    add(f.start);
    add(new QLabel(QStringLiteral("至"), panel));
    add(f.end);
    add(new QLabel(QStringLiteral("经手人"), panel));
    f.operatorName = touchField(panel, QStringLiteral("EdtOperatorFilter"));
    f.operatorName->setMaximumWidth(140);
    add(f.operatorName);
    f.query = touchButton(panel, QStringLiteral("BtnQuery"), QStringLiteral("查询"), 96);
    add(f.query);
    return f;
}

QTableWidget* touchTable(QWidget* parent, const QString& name, const QStringList& titles)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setColumnCount(int(titles.size()));
    g->setHorizontalHeaderLabels(titles);
    g->verticalHeader()->setVisible(false);
    // The row header is hidden but still sets the height of the rows.
    g->verticalHeader()->setDefaultSectionSize(40);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setMinimumSectionSize(36);
    return g;
}

QTableWidget* readOnlyTouchTable(QWidget* parent, const QString& name, const QStringList& titles)
{
    QTableWidget* g = touchTable(parent, name, titles);
    // In this mode neither the user nor setColumnWidth can change a column's width.
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace korvane
