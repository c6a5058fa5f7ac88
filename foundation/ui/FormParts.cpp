/*
 * Builds plain Qt controls for forms and arranges them in rows and grids. The makers create a
 * control under the given parent, set its object name and a few shared properties, and return it;
 * the parent then owns it. The two layout helpers take controls that already exist and give them a
 * place.
 */
#include "FormParts.h"

#include "DbGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvane::formui {

QLineEdit* edit(QWidget* parent, const QString& name, int minHeight, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumHeight(minHeight);
    e->setReadOnly(readOnly);
    return e;
}

QComboBox* combo(QWidget* parent, const QString& name, int minHeight)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumHeight(minHeight);
    return c;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int minHeight)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumHeight(minHeight);
    // Inside a QDialog a push button is auto-default unless told otherwise, so Enter in another
    // control could press it.
    b->setAutoDefault(false);
    return b;
}

DbGrid* listGrid(QWidget* parent, const QString& name)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(name);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setDefaultSectionSize(26);
    return g;
}

// The row takes over the edit's current parent, so that parent is read before the edit moves into
// the row. Both controls end up owned by the row, and the caller places only the returned widget.
QWidget* pickerRow(QLineEdit* edit, QPushButton* button)
{
    auto* row = new QWidget(edit->parentWidget());
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    edit->setParent(row);
    button->setParent(row);
    button->setMaximumWidth(40);
    box->addWidget(edit);
    box->addWidget(button);
    return row;
}

// Each pair spans two grid columns: pair 0 uses columns 0 and 1, pair 1 uses columns 2 and 3.
void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control)
{
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, pair * 2);
    grid->addWidget(control, row, pair * 2 + 1);
}

} // namespace korvane::formui
