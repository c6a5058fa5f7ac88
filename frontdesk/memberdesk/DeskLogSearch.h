// The search row of the desk's logs (the points exchanges, the complaints): 日期 from 至
// to, 会员号 and the find button, in the large type of the desk.
#pragma once

#include <QString>

class QDateEdit;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace korvane {

struct DeskLogSearch {
    QDateEdit *start = nullptr, *end = nullptr;
    QLineEdit* cardCode = nullptr;
    QToolButton* find = nullptr;
};

// Puts the row on `page` as the next line of `layout`; the boxes are dtpStart, dtpEnd and
// EdtCardCode, the button `findName`.
DeskLogSearch AddDeskLogSearch(QWidget* page, QVBoxLayout* layout, const QString& findName);

} // namespace korvane
