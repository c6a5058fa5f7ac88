// The concierge's deposit book (KF_WpJiCun): searching the tickets, starting one, and its
// moves held 'JC' -> taken back 'QH' or voided 'SC'. Used by TFrmOv_JiCunBu and
// TFrmOv_JiCunBuDetail.
#pragma once

#include "RegisterBook.h"

namespace korvane {

class DepositBook : public RegisterBook {
public:
    struct Filter {
        QString status; // empty: every state
        bool inRange = false;
        QString inFrom, inTo; // "yyyy-MM-dd", inclusive
        bool outRange = false;
        QString outFrom, outTo;
        QString label, inOperator, outOperator, ticket, room;
    };

    // qryJiCun is the register's grid.
    explicit DepositBook(Dataset& qryJiCun);

    static ClockKeyFormat numberFormat();
    static QString statusCaption(const QString& status);

    // Tickets of the filter by number.
    void search(const Filter& filter);

    // A new held ticket started now by the operator.
    void start(const QString& operatorName, const QDateTime& now);

    // Refusals for the current row; empty when allowed.
    QString editRefusal() const;
    QString moveRefusal() const; // taking back and voiding
    QString saveRefusal() const;
    // What to tell when another station moved the row to `status`.
    static QString movedMessage(const QString& status);

    Result save();
    // keepTyped: a 取经办人 and 取件时间 already typed stay (the editor); the register
    // always writes the operator and now.
    Result takeBack(const QString& operatorName, const QDateTime& now, bool keepTyped);
    Result voidTicket(const QString& operatorName, const QDateTime& now);
};

} // namespace korvane
