/*
 * Builds two date fields and a search button, appends them to the caller's row and hands back
 * pointers to them; setting the dates and connecting the button are left to the caller.
 */
#include "CashierParts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace korvane {

CashierDateBar addCashierDateBar(QWidget* parent, QHBoxLayout* row)
{
    // One lambda makes both fields, so they differ in nothing but their object name.
    const auto date = [parent](const QString& name) {
        auto* d = new QDateEdit(parent);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setMinimumHeight(40);
        return d;
    };
    CashierDateBar bar;
    bar.from = date(QStringLiteral("DateFrom"));
    bar.to = date(QStringLiteral("DateTo"));
    bar.search = new QPushButton(QStringLiteral("查询"), parent);
    bar.search->setObjectName(QStringLiteral("BtnSearch"));
    bar.search->setMinimumHeight(40);
    row->addWidget(new QLabel(QStringLiteral("日期"), parent));
    row->addWidget(bar.from);
    row->addWidget(new QLabel(QStringLiteral("至"), parent));
    row->addWidget(bar.to);
    row->addWidget(bar.search);
    // The stretch takes up spare width, so the fields stay together instead of spreading along the
    // row.
    row->addStretch(1);
    return bar;
}

} // namespace korvane
