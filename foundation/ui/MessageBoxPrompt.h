// The program's prompt: a message box titled "提示" over the active window.
#pragma once

#include "app/Prompt.h"

#include <QMessageBox>
#include <QSize>
#include <memory>

namespace korvane {

// A message box's buttons are at least this large: a finger's press on a desk's touch
// screen.
inline constexpr QSize kMessageButtonSize{100, 44};

// The box the prompt shows, not yet run: title "提示", the standard buttons (in Chinese
// once installQtTranslations ran) at kMessageButtonSize, and at least as wide as a title
// bar that shows the whole title next to its window buttons. A question's default and
// Esc answer is No.
std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, Prompt::Icon icon,
                                            QMessageBox::StandardButtons buttons, QWidget* parent,
                                            const QString& title = Prompt::title());

class MessageBoxPrompt : public Prompt {
public:
    void show(const QString& text, Icon icon) override;
    bool ask(const QString& text, Icon icon = Icon::None) override;
    void showTitled(const QString& text, Icon icon, const QString& title) override;
};

} // namespace korvane
