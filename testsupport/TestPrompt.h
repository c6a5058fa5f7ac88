// Test doubles of the program's outside world: a prompt that records every message and
// answers questions from a script, a dialog runner that hands each dialog to a handler
// instead of running an event loop, and a clock the test sets.
#pragma once

#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/Prompt.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <functional>

namespace korvane::test {

class RecordingPrompt : public Prompt {
public:
    struct Entry {
        QString text;
        Icon icon;
        bool question;
        QString title = Prompt::title();
    };
    void show(const QString& text, Icon icon) override
    {
        entries << Entry{text, icon, false};
        if (whileShown)
            whileShown(text);
    }
    void showTitled(const QString& text, Icon icon, const QString& title) override
    {
        entries << Entry{text, icon, false, title};
        if (whileShown)
            whileShown(text);
    }
    // Answers the scripted replies in order; with none left, answers No and marks the
    // question unexpected so a test can see it.
    bool ask(const QString& text, Icon icon) override;

    void answer(bool yes) { m_answers << yes; }
    QStringList texts() const;
    QString last() const { return entries.isEmpty() ? QString() : entries.last().text; }
    void clear()
    {
        entries.clear();
        m_answers.clear();
        unexpectedQuestions = 0;
    }

    QList<Entry> entries;
    int unexpectedQuestions = 0;
    // Runs while a message is on the screen, as an operator who leaves it there for a
    // while: what the program does meanwhile goes on (or not) inside it.
    std::function<void(const QString& text)> whileShown;

private:
    QList<bool> m_answers;
};

class ScriptedDialogs : public DialogRunner {
public:
    using Handler = std::function<int(QDialog&)>;
    // Handler for dialogs of this object name (or, failing that, this class name).
    void on(const QString& name, Handler h) { m_handlers.insert(name, std::move(h)); }
    int exec(QDialog& dialog) override;
    QStringList shown; // object names of every dialog shown, in order

private:
    QMap<QString, Handler> m_handlers;
};

class FakeClock : public Clock {
public:
    QDateTime now() const override { return m_now; }
    // A window's business-date set-up follows the database server's clock, which is the
    // wall's; a test that walks a day on its own clock turns followsServer off.
    void setLocalTime(const QDateTime& t) override
    {
        if (followsServer)
            m_now = t;
        ++localTimeSets;
    }
    bool followsServer = true;
    void set(const QDateTime& t) { m_now = t; }
    int localTimeSets = 0;

private:
    QDateTime m_now = QDateTime(QDate(2024, 3, 10), QTime(12, 0));
};

} // namespace korvane::test
