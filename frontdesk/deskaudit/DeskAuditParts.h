// Pieces the audit windows of the desk share: read-only grids over datasets, plain lists
// of computed rows, the INI date lock, printing a list under a heading.
#pragma once

#include "db/DatasetModel.h"

#include <QList>
#include <QStringList>

class QDateEdit;
class QTableView;
class QTableWidget;
class QWidget;

namespace korvane {

class AppContext;
class DbGrid;
class TFrmPub_UntLogoForm;

// A read-only grid over the dataset with the columns, in the large type of the desk.
DbGrid* auditGrid(QWidget* parent, const QString& name, Dataset* dataset,
                  QList<GridColumn> columns);
void hideColumns(DbGrid* grid, const QStringList& fields);
// The columns of a bill's payment rows (CY_CheckOutDetail), as the audit windows list them.
QList<GridColumn> paymentColumns();
// A read-only list with the captions; fillTable replaces its rows.
QTableWidget* listTable(QWidget* parent, const QString& name, const QStringList& captions);
void fillTable(QTableWidget* table, const QList<QStringList>& rows);
// Finger-sized tool buttons for a list window's tool panel.
void touchToolButtons(QWidget* panel);
// A date box in "yyyy-MM-dd" with a calendar.
QDateEdit* dateBox(QWidget* parent, const QString& name);
// [Report] isHideQueryDateToCheckor "y": cashiers may not choose another day.
bool queryDateLocked(AppContext& ctx);
// Reads the window's business day. Without one the desk cannot go on: the window closes
// and the program ends, and false is returned.
bool openBusinessDay(TFrmPub_UntLogoForm& window);
// Asks for a printer and prints the grid's rows under the heading lines.
void printList(AppContext& ctx, QWidget* parent, QTableView* grid, const QStringList& heading);

} // namespace korvane
