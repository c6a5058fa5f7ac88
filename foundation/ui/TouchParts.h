// Small pieces the touch dialogs share: finger-sized buttons that never take the focus
// from the field being typed in, the digit pad, and the big-type style of the desk screens.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

class QBoxLayout;
class QButtonGroup;
class QDateEdit;
class QColor;
class QEvent;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace korvane {

// A push button of at least the given size that leaves the focus where it is.
QPushButton* touchButton(QWidget* parent, const QString& name, const QString& caption,
                         int minWidth = 72, int minHeight = 56);
// Fills the button with a colour (reason and surname buttons).
void setButtonColour(QPushButton* button, const QColor& colour);
// A line edit in the large type of the desks; masked with "*" when asked. Full-width
// characters typed into it (０１４, as a Chinese input method gives them) become the plain
// ones, so tag, card, staff and item numbers are found however they were typed.
QLineEdit* touchField(QWidget* parent, const QString& name, bool masked = false);
// The text with full-width forms (U+FF01..U+FF5E) and the ideographic space made plain.
QString toHalfWidth(const QString& text);
// Makes a box turn full-width characters into plain ones as they are typed.
void acceptFullWidth(QLineEdit* box);
// Large type for a whole dialog.
void useTouchFont(QWidget* window);
// Large type that holds also under a parent's style sheet (the floor station styles its
// main window, and a style sheet above drops the fonts set on a dialog below it).
void useTouchFontStyled(QWidget* window, int pointSize);
// The height of the desk's touch buttons, the least a finger hits surely.
constexpr int kFingerHeight = 56;
// Gives the window's controls the finger height: push and tool buttons, combo, spin and date
// boxes and line edits; tick boxes and radio buttons get indicators a finger can hit.
// For windows built from standard parts (the print dialog) or with desktop-sized fields.
void fingerSizeControls(QWidget* window);
// A desk window that takes the whole screen: shown maximised, so the window manager fits it
// below its title bar; un-maximised it keeps what a 1366x768 desk screen leaves it.
void fillDeskScreen(QWidget* window);

// The filter of a touch list in a tool panel, put into the layout from `at` on (which then
// stands after it): 日期 DtpStart 至 DtpEnd, 经手人 EdtOperatorFilter and BtnQuery 查询.
struct TouchListFilter {
    QDateEdit *start = nullptr, *end = nullptr;
    QLineEdit* operatorName = nullptr;
    QPushButton* query = nullptr;
};
TouchListFilter addTouchListFilter(QWidget* panel, QBoxLayout* tools, int& at);

// A read-only table of whole rows at the desks' row height under the titles, one row
// selected at a time.
QTableWidget* touchTable(QWidget* parent, const QString& name, const QStringList& titles);
// The same, its columns fitted to their contents and the last one filling the rest.
QTableWidget* readOnlyTouchTable(QWidget* parent, const QString& name, const QStringList& titles);

// A key press of Return or Enter.
bool isEnterKeyPress(const QEvent* event);

// The digit pad "btnInputControl": 7 8 9 / 4 5 6 / 1 2 3 / left 0 清除. Its buttons btnKey0 ..
// btnKey9, the left key and btnKeyClear join keys with the digit, KeypadLeft or
// KeypadClear as id.
constexpr int KeypadLeft = 10;
constexpr int KeypadClear = 11;
struct KeypadKey {
    QString name, caption;
};
QWidget* digitKeypad(QWidget* parent, QButtonGroup* keys, const KeypadKey& left, int keyWidth,
                     int keyHeight);
// The one of fields that has the focus; null when none has.
QLineEdit* focusedField(const QWidget* focus, std::initializer_list<QLineEdit*> fields);
// Types a pad key into the field, when there is one: 清除 empties it, the left key adds
// leftText, a digit itself.
void typeKeypadKey(QLineEdit* field, int key, const QString& leftText = QString());

} // namespace korvane
