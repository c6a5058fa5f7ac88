// Creating an operator row with its rights, as the venue set-up, the demo venue and the
// tests need it. The rights window edits existing operators through its own datasets.
#pragma once

#include <QList>
#include <QString>

namespace korvane {

class Db;

struct NewOperator {
    QString staffNo;
    QString name;
    QString cardNo;
    QString password; // stored as its hash
    QString hotelId;
    QList<int> rights; // module ids, written as 'Bam' rights rows
};

// Inserts an active operator and its rights rows; returns the operator's key.
QString createOperator(Db& db, const NewOperator& op);

} // namespace korvane
