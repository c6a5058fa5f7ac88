// Builders the package and coupon windows share: named controls, caption/control rows,
// the type tree and combos, the operator's stamp, and the sale windows' common parts.
#pragma once

#include "PackagesLogic.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace korvane {

class AppContext;
class DbGrid;

namespace tpui {
inline const QString Day = QStringLiteral("yyyy-MM-dd");

QLineEdit* edit(QWidget* parent, const QString& name, bool readOnly = false);
QComboBox* combo(QWidget* parent, const QString& name);
QPushButton* button(QWidget* parent, const QString& name, const QString& caption);
DbGrid* grid(QWidget* parent, const QString& name);
QWidget* pickerRow(QLineEdit* edit, QPushButton* button);
void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control);

// One node per type (id in Qt::UserRole); the first is current. Returns its id.
QString fillTypeTree(QTreeWidget* tree, const QList<packages::TypeRow>& types);
// Type names with their ids as item data, after an empty item when `blank`.
void fillTypeCombo(QComboBox* combo, const QList<packages::TypeRow>& types, bool blank);
void fillChoices(QComboBox* combo, const QList<packages::Choice>& choices);
QString comboId(QComboBox* combo);
void selectId(QComboBox* combo, const QString& id);

// The logged-in operator and the moment, as sales and registrations record them.
packages::Stamp stampOf(AppContext& ctx);
// The venue's own id, from the settings row.
QString venueHotelId(AppContext& ctx);

// Opens the subject (mode "km") or summary (mode "zy") picker; a choice fills the two
// edits, a cancelled pick leaves them.
void pickSubject(AppContext& ctx, QWidget* parent, const QString& mode, QLineEdit* id,
                 QLineEdit* name);
} // namespace tpui

} // namespace korvane
