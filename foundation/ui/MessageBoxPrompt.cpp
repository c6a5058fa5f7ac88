#include "MessageBoxPrompt.h"

#include <QApplication>
#include <QMessageBox>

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

static int runMessageBox(const QString& text, Prompt::Icon icon,
                         QMessageBox::StandardButtons buttons)
{
    QMessageBox box(messageBoxIcon(icon), Prompt::title(), text, buttons,
                    QApplication::activeWindow());
    return box.exec();
}

void MessageBoxPrompt::show(const QString& text, Icon icon)
{
    runMessageBox(text, icon, QMessageBox::Ok);
}

bool MessageBoxPrompt::ask(const QString& text, Icon icon)
{
    return runMessageBox(text, icon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace korvane
