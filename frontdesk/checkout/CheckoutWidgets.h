// Pieces the checkout folder's touch windows share: the desk grid, the row-number column,
// the captions of tag states and bill kinds, the label that opens the number pad.
#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace korvane {

class AppContext;

// A read-only grid with whole-row selection and finger-high rows.
QTableWidget* checkoutTable(QWidget* parent, const QString& name, const QStringList& headers);
// Sets a cell's text (creating the item).
void checkoutCell(QTableWidget* table, int row, int column, const QString& text);
// " " + the 1-based row number in the first column of every row.
void checkoutRowNumbers(QTableWidget* table);

// "3" "开牌", "4" "结帐", ... "10" "待开牌"; other codes as they are.
QString tagStatusCaption(const QString& code);
// "QD" "签单", "SK" "散客", "TT" "团体", "TS" "团散".
QString billKindCaption(const QString& code);

// A flat button that stands for a label of a touch form.
QPushButton* checkoutLabel(QWidget* parent, const QString& name, const QString& caption);
// The number pad: its text goes into the field unless it returned "n" or nothing.
void checkoutNumberPad(AppContext& ctx, QWidget* parent, QLineEdit* field);

} // namespace korvane
