#include "TouchParts.h"

#include <QColor>
#include <QLineEdit>
#include <QPushButton>

namespace korvane {

QPushButton* touchButton(QWidget* parent, const QString& name, const QString& caption, int minWidth,
                         int minHeight)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setMinimumSize(minWidth, minHeight);
    return b;
}

void setButtonColour(QPushButton* button, const QColor& colour)
{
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
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    }
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    return e;
}

void useTouchFont(QWidget* window)
{
    QFont f = window->font();
    f.setPointSize(14);
    window->setFont(f);
}

} // namespace korvane
