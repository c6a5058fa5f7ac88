// The finance query dialog's searches without the dialog: documents by date and the
// chosen names, journal lines by date and account. Window: QryInFrm.h.
#pragma once

#include "db/Db.h"

#include <QDate>
#include <QStringList>

namespace korvane::finance {

// A search the caller runs on its own dataset; empty when none was made.
struct FinanceSearch {
    QString sql;
    Params params;
    bool isEmpty() const { return sql.isEmpty(); }
};

struct InOutConditions {
    QDate from, to;
    // Empty: not a condition.
    QString typeName, accountName, checkTypeName, client;
};
FinanceSearch InOutSearch(const InOutConditions& c);

struct JournalConditions {
    QDate from, to;
    QString accountName;
};
FinanceSearch JournalSearch(const JournalConditions& c);

// The dialog's choice lists.
QStringList CheckTypeNames(Db& db);
QStringList AccountNames(Db& db);
QStringList InOutTypeNames(Db& db);

} // namespace korvane::finance
