// Every message the operator sees goes through here, titled "提示". Tests install a
// recording prompt that answers questions from a script.
#pragma once

#include <QString>
#include <QtGlobal>

namespace korvane {

class Prompt {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~Prompt() = default;
    virtual void show(const QString& text, Icon icon) = 0;
    // Yes/No question; true for Yes. No is the default and the Esc answer, so a careless
    // Enter neither lets money through nor stops what nobody watches.
    virtual bool ask(const QString& text, Icon icon = Icon::None) = 0;
    // A message whose box bears a title of its own ("警告") in place of "提示".
    virtual void showTitled(const QString& text, Icon icon, const QString& title)
    {
        Q_UNUSED(title);
        show(text, icon);
    }

    void info(const QString& text) { show(text, Icon::Information); }
    void warn(const QString& text) { show(text, Icon::Warning); }
    void error(const QString& text) { show(text, Icon::Error); }

    static QString title() { return QStringLiteral("提示"); }
};

} // namespace korvane
