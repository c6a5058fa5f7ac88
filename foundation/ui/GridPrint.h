// Printing what a grid shows, for the lists whose 打印 prints their grid.
#pragma once

#include <QString>

class QTableView;

namespace korvane {

class AppContext;

// Asks for the printer (through the dialog runner), then prints the grid's rows under the
// title, with the print time and page numbers below each page.
void PrintGridWithTitle(AppContext& ctx, QTableView* grid, const QString& title);

} // namespace korvane
