// Small builders the staff windows share: named controls in labelled form rows, and the
// lookup lists the editors offer.
#pragma once

#include "db/CodeItems.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QGridLayout;
class QLineEdit;
class QAbstractButton;
class QPushButton;
class QWidget;

namespace korvane {

class DbGrid;

namespace hrui {

QLineEdit* edit(QWidget* parent, const QString& name);
QComboBox* combo(QWidget* parent, const QString& name, const CodeItems& items = {});
QDateEdit* date(QWidget* parent, const QString& name);
QCheckBox* check(QWidget* parent, const QString& name, const QString& caption);
QPushButton* button(QWidget* parent, const QString& name, const QString& caption);
DbGrid* grid(QWidget* parent, const QString& name);
// Items whose stored code is the caption itself.
CodeItems names(const QStringList& list);
// Puts a caption and a control at (row, pair) of a grid of caption/control pairs.
void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control);

// The hidden "find an employee" bar of the attendance report and schedule windows:
// number with its picker, name, "含离职", and its 确定/关闭 buttons (after a stretch when
// `stretch`).
struct EmployeeFindBar {
    QWidget* panel = nullptr;
    QLineEdit *number = nullptr, *name = nullptr;
    QPushButton *pick = nullptr, *ok = nullptr, *close = nullptr;
    QCheckBox* withLeft = nullptr;
};
EmployeeFindBar employeeFindBar(QWidget* parent, bool stretch);

// Disables every enabled button of a window for a long run (a collection, the day
// reports) and enables them again at scope exit, so no command starts inside the run.
class CommandsPaused {
public:
    explicit CommandsPaused(QWidget* window);
    ~CommandsPaused();
    CommandsPaused(const CommandsPaused&) = delete;
    CommandsPaused& operator=(const CommandsPaused&) = delete;

private:
    QList<QPointer<QAbstractButton>> m_paused;
};

} // namespace hrui
} // namespace korvane
