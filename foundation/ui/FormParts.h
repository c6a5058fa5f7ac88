// Named controls for the back-office forms: each at the height its window family asks
// for, a list grid, an edit with its "..." picker, and caption/control pairs in a grid.
#pragma once

#include <QString>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace korvane {

class DbGrid;

namespace formui {

QLineEdit* edit(QWidget* parent, const QString& name, int minHeight, bool readOnly = false);
QComboBox* combo(QWidget* parent, const QString& name, int minHeight);
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int minHeight);
// A grid of whole rows, its last column stretched.
DbGrid* listGrid(QWidget* parent, const QString& name);
// An edit with its picker button "..." beside it, as one control.
QWidget* pickerRow(QLineEdit* edit, QPushButton* button);
// Puts a caption and a control at (row, pair) of a grid of caption/control pairs.
void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control);

} // namespace formui
} // namespace korvane
