// The program's prompt: a message box titled "提示" over the active window.
#pragma once

#include "app/Prompt.h"

namespace korvane {

class MessageBoxPrompt : public Prompt {
public:
    void show(const QString& text, Icon icon) override;
    bool ask(const QString& text, Icon icon = Icon::None) override;
};

} // namespace korvane
