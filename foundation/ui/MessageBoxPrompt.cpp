#include "MessageBoxPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>

namespace korvane {

static QMessageBox::Icon messageBoxIcon(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Error:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    case Prompt::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, Prompt::Icon icon,
                                            QMessageBox::StandardButtons buttons, QWidget* parent,
                                            const QString& title)
{
    auto box = std::make_unique<QMessageBox>(messageBoxIcon(icon), title, text, buttons, parent);
    // A short text with Chinese buttons makes a box narrower than its title bar needs; the
    // window manager would cut the title. Room for the title, the window's icon and its
    // close button; QMessageBox keeps no minimum width of its own, so a spacer holds it.
    const int titleWidth = box->fontMetrics().horizontalAdvance(title);
    const int minWidth = titleWidth + 160;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(minWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // The desks answer it on a touch screen, as they press their own large buttons.
    for (QAbstractButton* b : box->buttons())
        b->setMinimumSize(kMessageButtonSize);
    // A question may let money through ("实收金额…过大,确认是否继续?"): a reflex Enter or Esc
    // answers No, and only a deliberate press of 是 goes ahead.
    if (buttons & QMessageBox::No) {
        box->setDefaultButton(QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
    }
    return box;
}

static int runMessageBox(const QString& text, Prompt::Icon icon,
                         QMessageBox::StandardButtons buttons)
{
    return makeMessageBox(text, icon, buttons, QApplication::activeWindow())->exec();
}

void MessageBoxPrompt::show(const QString& text, Icon icon)
{
    runMessageBox(text, icon, QMessageBox::Ok);
}

void MessageBoxPrompt::showTitled(const QString& text, Icon icon, const QString& title)
{
    makeMessageBox(text, icon, QMessageBox::Ok, QApplication::activeWindow(), title)->exec();
}

bool MessageBoxPrompt::ask(const QString& text, Icon icon)
{
    return runMessageBox(text, icon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace korvane
