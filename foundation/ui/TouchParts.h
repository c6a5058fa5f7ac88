// Small pieces the touch dialogs share: finger-sized buttons that never take the focus
// from the field being typed in, and the big-type style of the desk screens.
#pragma once

#include <QString>

class QColor;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvane {

// A push button of at least the given size that leaves the focus where it is.
QPushButton* touchButton(QWidget* parent, const QString& name, const QString& caption,
                         int minWidth = 72, int minHeight = 56);
// Fills the button with a colour (reason and surname buttons).
void setButtonColour(QPushButton* button, const QColor& colour);
// A line edit in the large type of the desks; masked with "*" when asked.
QLineEdit* touchField(QWidget* parent, const QString& name, bool masked = false);
// Large type for a whole dialog.
void useTouchFont(QWidget* window);

} // namespace korvane
