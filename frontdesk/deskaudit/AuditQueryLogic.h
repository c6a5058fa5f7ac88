// The read-only searches of the desk's audit windows: cancelled and given-away lines and
// the free order search (TFrmQT_CancelItemDetail, TFrmQT_GiveItemDetail,
// TFrmQT_XiaoFeiXiaDanHeCha), cancelled tags, the key-operation log (TFrmQT_KeyOperateLog)
// and the re-settled bills with their log (TFrmQT_ReCheckBill).
#pragma once

#include "db/Dataset.h"
#include "db/Money.h"

#include <QList>
#include <QPair>

namespace korvane {

class AppContext;

enum class LineReport { Cancelled, Given, OrderSearch };

// The search panel; empty fields add nothing. Choices: "All", "是", "否".
struct LineFilter {
    QString orderOperator, item, tag, dishCard, waiter, saler, room;
    QString settled = QStringLiteral("All"), given = QStringLiteral("All"),
            cancelled = QStringLiteral("All");
    QString from, to; // "yyyy-mm-dd", inclusive
};

struct LineSums {
    int lines = 0;
    Money number, money; // Σ Number, Σ Price × Number
};

// The entries of the key-operation log's type list: caption and OpTypeID (empty: any).
QList<QPair<QString, QString>> KeyOperationTypes();

class AuditQueryLogic {
public:
    explicit AuditQueryLogic(AppContext& ctx);
    // Over a connection of its own, for the given module.
    AuditQueryLogic(Db& db, QString moduleCode);

    void searchLines(Dataset& lines, LineReport report, const LineFilter& filter);
    // The count and sums of the same search, summed by the database.
    LineSums lineSums(LineReport report, const LineFilter& filter);
    // Cancelled tags opened in the date range, in this module, by opening time.
    void cancelledTags(Dataset& tags, const QString& from, const QString& to);
    // The lines of a bill (set members left out), in order; none for an empty bill number.
    void billLines(Dataset& lines, const QString& ktsn);
    // Log rows of this module written from `from` to `to` inclusive; an empty type: all.
    void keyOperations(Dataset& log, const QString& type, const QString& from, const QString& to);
    // Bills of the module settled more than once on the day, and one bill's log rows.
    void reSettledBills(Dataset& bills, const QString& day);
    void reCheckoutLog(Dataset& log, const QString& cksn);

private:
    QString lineConditions(LineReport report, const LineFilter& f, Params& p) const;
    Db& m_db;
    QString m_module;
};

} // namespace korvane
