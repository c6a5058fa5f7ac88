// Controls bound to the fields of a Dataset's current row, as data-aware edits are: the
// controls show the row (and follow it as it moves or is re-read), and a change made in a
// control puts the dataset into edit and writes the field. What is stored is the code
// ('y'/'n', a digit, a letter code), never the caption shown.
#pragma once

#include "db/CodeItems.h"
#include "db/Dataset.h"

#include <QGroupBox>
#include <QList>
#include <QPair>
#include <QPointer>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace korvane {

// A framed group of radio buttons that stands for one stored code. Buttons are laid out
// in `columns` columns and named `<objectName>_<index>` when the group has a name.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const CodeItems& items, QWidget* parent = nullptr,
               int columns = 1);

    // Empty when no button is checked.
    QString code() const;
    // A code that is not in the list unchecks every button.
    void setCode(const QString& code);
    QList<QRadioButton*> buttons() const { return m_buttons; }
    QRadioButton* button(const QString& code) const;
    const CodeItems& items() const { return m_items; }

Q_SIGNALS:
    // Only when the operator (or a test clicking a button) changes the choice.
    void codeChanged(const QString& code);

private:
    CodeItems m_items;
    QList<QRadioButton*> m_buttons;
    QButtonGroup* m_group = nullptr;
    bool m_setting = false;
};

// Fills a combo box with captions, keeping each code as the item's data.
void fillCodeCombo(QComboBox* combo, const CodeItems& items);

class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(Dataset* dataset, QObject* parent = nullptr);
    ~FieldBinder() override;

    Dataset* dataset() const { return m_dataset; }

    // Plain text, stored as typed (maxLength 0 leaves the edit's own limit).
    void bindText(QLineEdit* edit, const QString& field, int maxLength = 0);
    // A money amount (Money, shown with `decimals` places); an empty box stores 0, text
    // that is not a number stores nothing until it is one.
    void bindMoney(QLineEdit* edit, const QString& field, int decimals = 2);
    // A whole number; the same rules as money.
    void bindInteger(QLineEdit* edit, const QString& field);
    // A date stored as "yyyy-MM-dd" text. An edit given a special value text shows a
    // missing date at its least date and stores the least date as an empty text.
    void bindDate(QDateEdit* edit, const QString& field);
    // Ticked stores `on`, unticked `off`; the box is ticked only for `on`.
    void bindCheck(QCheckBox* box, const QString& field, const QString& on = QStringLiteral("y"),
                   const QString& off = QStringLiteral("n"));
    // A combo filled with fillCodeCombo (or any combo whose item data are the codes).
    void bindCombo(QComboBox* combo, const QString& field);
    void bindRadio(RadioGroup* group, const QString& field);

    // Shows the current row again in every control.
    void refresh();
    // False while the binder itself is filling the controls.
    bool isLoading() const { return m_loading; }

    // Told after a control wrote a field (field, stored value).
    std::function<void(const QString&, const QVariant&)> onFieldChanged;

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        std::function<void(const QVariant&)> show;
    };
    void add(QWidget* w, const QString& field, std::function<void(const QVariant&)> show);
    void write(const QString& field, const QVariant& value);

    Dataset* m_dataset;
    QList<Binding> m_bindings;
    bool m_loading = false;
    bool m_writing = false;
};

} // namespace korvane
