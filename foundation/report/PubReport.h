// The data and the template of each report code of the shared report window: which rows
// the head and detail sources hold, and which template file under ReportFile/ lays them
// out. Plain logic over the branch connection, tested without windows.
#pragma once

#include "db/Dataset.h"

#include <QStringList>

namespace korvane {

class TRpt_PubReportData {
public:
    explicit TRpt_PubReportData(Db& db);

    Dataset qryHead;
    Dataset qryDetail;

    // Every report code the window knows.
    static QStringList reportCodes();
    // The module codes the item and bar-goods price lists accept.
    static QStringList moduleCodes();

    // Template file of the code, relative to the program folder
    // ("ReportFile/CK/CG.kvr"); empty for an unknown code.
    static QString templateFile(const QString& code, const QString& variant);

    // Opens qryHead and qryDetail for the code; the key is always a bound parameter. An
    // unknown code, or a Dish or Water key that is not a module code, leaves both empty.
    // Raises DbError when a query fails.
    void open(const QString& code, const QString& key);

private:
    Db& m_db;
};

} // namespace korvane
