// Item rentals (KF_FwWpInOut): searching the loans, starting one, and its moves: new ->
// lent 'OUT'; new or lent -> returned 'IN', compensated 'PC' or voided 'SC'. The fee and
// the compensation stay on the loan row for the cashier to collect: nothing here posts
// them to the guest's bill (the posting flags stay 'n', the serials empty). Used by
// TFrmOv_WpInOutGL and TFrmOv_WpInOutDetail.
#pragma once

#include "RegisterBook.h"

namespace korvane {

class ItemRentals : public RegisterBook {
public:
    struct Filter {
        QString status; // empty: every state
        bool dateRange = false;
        QString from, to; // "yyyy-MM-dd" of OutCreateDate, inclusive
        QString goods, loan, room, label, outAuditor, inAuditor;
    };

    explicit ItemRentals(Dataset& qryWpInOut);

    static ClockKeyFormat numberFormat();
    static QString statusCaption(const QString& status);

    void search(const Filter& filter);
    void start(const QString& operatorName, const QDateTime& now);

    QString editRefusal() const;
    QString lendRefusal() const;
    QString returnRefusal() const; // returning and compensating
    QString voidRefusal() const;
    static QString movedMessage(const QString& status);

    Result lend(Money fee);
    Result giveBack(const QString& operatorName, const QDateTime& now);
    Result compensate(Money amount, const QString& operatorName, const QDateTime& now);
    Result voidLoan(const QString& operatorName, const QDateTime& now);
};

} // namespace korvane
