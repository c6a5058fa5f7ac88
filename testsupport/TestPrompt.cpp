/*
 * Answers questions and runs dialogs from what a test queued or registered beforehand, and records
 * both so the test can check them afterwards.
 */
#include "TestPrompt.h"

namespace korvane::test {

bool RecordingPrompt::ask(const QString& text, Icon icon)
{
    entries << Entry{text, icon, true};
    if (m_answers.isEmpty()) {
        ++unexpectedQuestions;
        return false;
    }
    return m_answers.takeFirst();
}

QStringList RecordingPrompt::texts() const
{
    QStringList r;
    for (const Entry& e : entries)
        r << e.text;
    return r;
}

int ScriptedDialogs::exec(QDialog& dialog)
{
    const QString name = dialog.objectName();
    shown << name;
    auto it = m_handlers.find(name);
    if (it == m_handlers.end()) {
        // With no handler under the object name, the class name is tried without its namespace:
        // korvane::TFrmXD_Checkout is looked up as TFrmXD_Checkout.
        QString cls = QString::fromLatin1(dialog.metaObject()->className());
        it = m_handlers.find(cls.section(QStringLiteral("::"), -1));
    }
    if (it == m_handlers.end())
        return QDialog::Rejected;
    int result = (*it)(dialog);
    dialog.setResult(result);
    return result;
}

} // namespace korvane::test
