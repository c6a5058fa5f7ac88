// The date bar the cashier's lists share: 日期 DateFrom 至 DateTo and BtnSearch 查询, at
// the height of the back office's list fields, put at the end of a row.
#pragma once

class QDateEdit;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace korvane {

struct CashierDateBar {
    QDateEdit *from = nullptr, *to = nullptr;
    QPushButton* search = nullptr;
};
CashierDateBar addCashierDateBar(QWidget* parent, QHBoxLayout* row);

} // namespace korvane
