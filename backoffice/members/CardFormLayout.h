// The pages of the points card and credit customer editors: captioned controls bound to
// their columns, three to a row, and the tab of personal data the two share.
#pragma once

#include "db/CodeItems.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvane {

class FieldBinder;
class RadioGroup;

class CardFormLayout {
public:
    CardFormLayout(QWidget* page, FieldBinder& binder, int perRow = 3);

    QWidget* add(const QString& caption, QWidget* w, int span = 1);
    QLineEdit* text(const QString& caption, const QString& name, const QString& field, bool readOnly = false);
    QLineEdit* money(const QString& caption, const QString& name, const QString& field, bool readOnly = false,
                     int decimals = 2);
    QLineEdit* password(const QString& caption, const QString& name);
    QComboBox* combo(const QString& caption, const QString& name, const QString& field, const CodeItems& items);
    QDateEdit* date(const QString& caption, const QString& name, const QString& field);
    RadioGroup* radio(const QString& caption, const QString& name, const QString& field, const CodeItems& items);
    // A read-only edit with a "..." button beside it (the staff pickers).
    QLineEdit* picker(const QString& caption, const QString& name, const QString& field, const QString& buttonName,
                      QPushButton** button);
    // Starts a new row for what follows.
    void newRow();

    QGridLayout* grid() const { return m_grid; }
    // The caption of the control added last.
    QLabel* lastLabel() const { return m_lastLabel; }
    int row() const { return m_row; }

private:
    QGridLayout* m_grid;
    FieldBinder& m_binder;
    int m_perRow;
    int m_row = 0, m_col = 0;
    QLabel* m_lastLabel = nullptr;
};

// The choices of the star sign and zodiac animal columns.
const QStringList& StarSigns();
const QStringList& ZodiacAnimals();

// The tab "相关信息": star sign, zodiac animal, blood type and the other personal columns.
void BuildPersonalPage(QWidget* page, FieldBinder& binder);

} // namespace korvane
