// What the takeaway centre's two bill lists read: the module's unsettled bills (with the
// seat filter over the rows loaded), and the settled bills of this operator and business
// date or of any checkout number, with their top-level lines. Both lists only read.
// Used by TFrmXD_NoCheckBill and TFrmXD_GetCheckBill.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace korvane {

class Db;

// Bills of the module with Status "0" or "3", neither cancelled nor settled, by number.
QList<QVariantMap> loadUnsettledBills(Db& db, const QString& module);
// The rows (indexes) whose DishCardSn contains the text; every row for an empty text.
QList<int> rowsWithSeat(const QList<QVariantMap>& rows, const QString& text);

class SettledBillLookup {
public:
    SettledBillLookup(Db& db, QString module, QString operatorName, QString businessDate);

    // This operator's settled bills of the business date, by checkout number.
    QList<QVariantMap> loadDay();
    // The settled bill of the module with exactly this checkout number, of any date and
    // operator.
    QList<QVariantMap> findByNumber(const QString& cksn);
    // The bill's lines without set members.
    QList<QVariantMap> linesOf(const QString& ktsn);
    // A bill another operator settled, or one of another business date, is taken up for
    // re-checkout only with an approval.
    bool needsApproval(const QVariantMap& bill) const;

private:
    Db& m_db;
    QString m_module, m_operator, m_date;
};

} // namespace korvane
