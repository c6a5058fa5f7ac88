// The bill finder's query without its window: the lines of the stock bills of every kind
// that meet the chosen conditions. Window: BillFinder.h.
#pragma once

#include "db/Dataset.h"

#include <QDate>

namespace korvane::warehouse {

struct BillFindConditions {
    QDate from, to;
    QString goods;         // code or name begins with it
    QString goodsType;     // exactly this type
    QString provider;
    QString department;    // a production department on either side of the bill
    QString auditor, originalBillId, billId;
    enum class Status { All, Pending, Audited } status = Status::All;
    QString kind;          // an entry of kindNames(); empty: every kind
};

class BillFinderLogic {
public:
    explicit BillFinderLogic(Db& db) : m_db(db) {}

    // The entries of "单据类型", the empty one first.
    static QStringList kindNames();
    // The BillTypes an entry selects; empty for the empty entry.
    static QStringList billTypesOf(const QString& kindName);

    // The report template a bill of that BillType prints with.
    static QString reportCodeOf(const QString& billType);

    void find(Dataset& lines, const BillFindConditions& c);

    // The pick lists, code and name, by code.
    QList<std::pair<QString, QString>> providers();
    QList<std::pair<QString, QString>> productionDepartments();
    QList<std::pair<QString, QString>> goodsTypes();

private:
    QList<std::pair<QString, QString>> pairs(const QString& sql);

    Db& m_db;
};

} // namespace korvane::warehouse
