/*
 * Builds a log window's search row and hands back pointers to its boxes and button. The widgets
 * are children of the page, which deletes them, so the returned struct owns nothing. No dates are
 * set and no signals connected here; the caller does both.
 */
#include "DeskLogSearch.h"

#include "ui/TouchParts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

DeskLogSearch AddDeskLogSearch(QWidget* page, QVBoxLayout* layout, const QString& findName)
{
    DeskLogSearch s;
    auto* row = new QHBoxLayout;
    s.start = new QDateEdit(page);
    s.start->setObjectName(QStringLiteral("dtpStart"));
    s.end = new QDateEdit(page);
    s.end->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit* d : {s.start, s.end}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumHeight(44);
    }
    s.cardCode = touchField(page, QStringLiteral("EdtCardCode"));
    s.find = new QToolButton(page);
    s.find->setObjectName(findName);
    s.find->setText(QStringLiteral("查询"));
    s.find->setMinimumSize(100, 44);
    row->addWidget(new QLabel(QStringLiteral("日期"), page));
    row->addWidget(s.start);
    row->addWidget(new QLabel(QStringLiteral("至"), page));
    row->addWidget(s.end);
    row->addWidget(new QLabel(QStringLiteral("会员号"), page));
    // The stretch of 1 gives spare width to the card number, while the dates and the button keep
    // their size.
    row->addWidget(s.cardCode, 1);
    row->addWidget(s.find);
    layout->addLayout(row);
    return s;
}

} // namespace korvane
