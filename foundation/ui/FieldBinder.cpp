/*
 * Keeps input controls and the current row of a dataset in step. Each bind method registers a
 * function that shows the field and connects the control's change signal to write. Dataset signals
 * lead to refresh, which runs those functions with m_loading set, so that showing a value is not
 * taken for typing. In the other direction write puts the row into edit state when needed and sets
 * m_writing, which stops the refresh its own change would cause.
 */
#include "FieldBinder.h"

#include "db/Money.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>

namespace korvane {

RadioGroup::RadioGroup(const QString& title, const CodeItems& items, QWidget* parent, int columns)
    : QGroupBox(title, parent), m_items(items), m_group(new QButtonGroup(this))
{
    auto* layout = new QGridLayout(this);
    columns = std::max(1, columns);
    m_group->setExclusive(true);
    // The button's id is its index in m_items, which is how a toggled id leads back to a code.
    // With two columns, index 3 lands in row 1, column 1.
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i].first, this);
        m_buttons << b;
        m_group->addButton(b, i);
        layout->addWidget(b, i / columns, i % columns);
    }
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // The signal also fires for the button being switched off, so only the one switched on
        // reports. m_setting keeps setCode from reporting a choice nobody made.
        if (on && !m_setting)
            Q_EMIT codeChanged(m_items[id].second);
    });
}

QString RadioGroup::code() const
{
    const int id = m_group->checkedId();
    return id >= 0 ? m_items[id].second : QString();
}

// Spaces around the code are ignored. An unknown code leaves no button checked, and code() then
// returns an empty string.
void RadioGroup::setCode(const QString& code)
{
    m_setting = true;
    const QString wanted = code.trimmed();
    int found = -1;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].second == wanted)
            found = i;
    if (found >= 0) {
        m_buttons[found]->setChecked(true);
    } else {
        // An exclusive group keeps one button checked; open it to clear them all.
        m_group->setExclusive(false);
        for (QRadioButton* b : std::as_const(m_buttons))
            b->setChecked(false);
        m_group->setExclusive(true);
    }
    m_setting = false;
}

QRadioButton* RadioGroup::button(const QString& code) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].second == code)
            return m_buttons[i];
    return nullptr;
}

// Fill the combo before binding it: the first item added to an empty combo normally becomes
// current, and a bound combo would write that code into the field.
void fillCodeCombo(QComboBox* combo, const CodeItems& items)
{
    combo->clear();
    for (const CodeItem& item : items)
        combo->addItem(item.first, item.second);
}

FieldBinder::FieldBinder(Dataset* dataset, QObject* parent) : QObject(parent), m_dataset(dataset)
{
    connect(m_dataset, &Dataset::rowChanged, this, &FieldBinder::refresh);
    connect(m_dataset, &Dataset::rowsReset, this, &FieldBinder::refresh);
    connect(m_dataset, &Dataset::closed, this, &FieldBinder::refresh);
    // A field set by code (or a cancelled edit) shows at once; a control's own write does
    // not echo back into it while the operator types.
    connect(m_dataset, &Dataset::rowDataChanged, this, [this] {
        if (!m_writing)
            refresh();
    });
}

FieldBinder::~FieldBinder() = default;

void FieldBinder::add(QWidget* w, const QString& field, std::function<void(const QVariant&)> show)
{
    m_bindings.append({w, field, std::move(show)});
    m_loading = true;
    m_bindings.last().show(m_dataset->value(field));
    m_loading = false;
}

// Changes are dropped while values are being shown, and when the dataset is closed or has no
// current row.
void FieldBinder::write(const QString& field, const QVariant& value)
{
    if (m_loading || !m_dataset->isOpen() || m_dataset->row() < 0)
        return;
    if (!m_dataset->isEditing()) {
        // Nothing typed that differs: the row stays in browse.
        if (m_dataset->value(field).toString() == value.toString() &&
            !m_dataset->value(field).isNull())
            return;
        m_dataset->edit();
    }
    m_writing = true;
    // The flag is reset on an exception too; left set, it would stop later field changes from
    // showing. onFieldChanged runs only after the value is stored.
    try {
        m_dataset->setValue(field, value);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    if (onFieldChanged)
        onFieldChanged(field, value);
}

void FieldBinder::refresh()
{
    m_loading = true;
    // Without a current row the controls get a null value, which blanks the text boxes.
    for (const Binding& b : std::as_const(m_bindings))
        if (b.widget)
            b.show(m_dataset->row() >= 0 ? m_dataset->value(b.field) : QVariant());
    m_loading = false;
}

void FieldBinder::bindText(QLineEdit* edit, const QString& field, int maxLength)
{
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    add(edit, field, [edit](const QVariant& v) { edit->setText(v.toString()); });
    // textChanged also fires when code sets the text, so such text reaches the field too.
    connect(edit, &QLineEdit::textChanged, this,
            [this, field](const QString& text) { write(field, text); });
}

namespace {

// A key that would make the box's number one no amount holds is not taken: the box never
// shows an amount other than the one its field keeps.
class AmountRangeValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Invalid makes the line edit refuse the key. Everything else is Acceptable, so half-typed
        // text may stay in the box.
        return Money::isBeyondRange(input) ? Invalid : Acceptable;
    }
};

} // namespace

void FieldBinder::bindMoney(QLineEdit* edit, const QString& field, int decimals)
{
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setValidator(new AmountRangeValidator(edit));
    add(edit, field, [edit, decimals](const QVariant& v) {
        edit->setText(v.isNull() ? QString() : Money::fromVariant(v).toString(decimals));
    });
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
        // An empty box stores a default Money, not null. Text that does not parse is not written,
        // and the field keeps its last amount.
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            write(field, QVariant::fromValue(Money()));
            return;
        }
        bool ok = false;
        const Money m = Money::fromString(t, &ok);
        if (ok)
            write(field, QVariant::fromValue(m));
    });
}

void FieldBinder::bindInteger(QLineEdit* edit, const QString& field)
{
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    add(edit, field, [edit](const QVariant& v) {
        edit->setText(v.isNull() ? QString() : QString::number(v.toLongLong()));
    });
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
        const QString t = text.trimmed();
        // An empty box stores 0. Text that toInt rejects, such as a lone "-", is not written.
        bool ok = t.isEmpty();
        const int n = ok ? 0 : t.toInt(&ok);
        if (ok)
            write(field, n);
    });
}

void FieldBinder::bindDate(QDateEdit* edit, const QString& field)
{
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    add(edit, field, [edit](const QVariant& v) {
        // Only the first ten characters are read, so a time after the date is ignored. A value
        // that is no date shows as the least date.
        const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        edit->setDate(d.isValid() ? d : edit->minimumDate());
    });
    // An edit that shows its least date as a blank text stands for a date not given yet.
    connect(edit, &QDateEdit::dateChanged, this, [this, edit, field](const QDate& d) {
        const bool blank = !edit->specialValueText().isEmpty() && d == edit->minimumDate();
        write(field, blank ? QString() : d.toString(QStringLiteral("yyyy-MM-dd")));
    });
}

void FieldBinder::bindCheck(QCheckBox* box, const QString& field, const QString& on,
                            const QString& off)
{
    // Any value other than the on code, null included, shows as unchecked.
    add(box, field,
        [box, on](const QVariant& v) { box->setChecked(v.toString().trimmed() == on); });
    connect(box, &QCheckBox::toggled, this,
            [this, field, on, off](bool checked) { write(field, checked ? on : off); });
}

void FieldBinder::bindCombo(QComboBox* combo, const QString& field)
{
    add(combo, field, [combo](const QVariant& v) {
        // An unknown code gives index -1 and an empty selection; the handler below ignores -1, so
        // the field keeps that code.
        combo->setCurrentIndex(combo->findData(v.toString().trimmed()));
    });
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, field](int index) {
        if (index >= 0)
            write(field, combo->itemData(index).toString());
    });
}

void FieldBinder::bindRadio(RadioGroup* group, const QString& field)
{
    add(group, field, [group](const QVariant& v) { group->setCode(v.toString()); });
    connect(group, &RadioGroup::codeChanged, this,
            [this, field](const QString& code) { write(field, code); });
}

} // namespace korvane
