// The statements of the warehouse bill query window: one page of filters per mode,
// built from fixed fragments with every value bound. Used by TFrmCK_QryFrm.
#pragma once

#include "db/Db.h"

namespace korvane {

struct BuiltQuery {
    QString sql;
    Params params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// What the pages hold. Empty boxes add no condition; picker slots hold ids.
struct BillQueryFilters {
    QString startDate, endDate; // "yyyy-MM-dd", inclusive
    QString warehouseId;        // shared warehouse slot (the sending one on the transfer page)
    QString warehouseName;
    QString inWarehouseId; // receiving warehouse of the transfer page
    QString departmentId;
    QString goodsTypeId;
    QString invoiceType, bzOperator, handler, billId, ysBillId, provider, goodsName, linkOperator;
    // "全部单据" (or empty), "草稿单据", "生效单据"
    QString auditState;
    // the kind chosen on an analysis page ("采购入库", "直拨入库", "采购退货", "现款销售",
    // "赊帐销售", "销售退货"); empty for all
    QString kindChoice;
};

// The page object name a mode shows, empty for a mode without a page.
QString billQueryPage(const QString& mode);
// The caption of the transfer page for its modes.
QString billQueryTransferCaption(const QString& mode);

class BillQueryLogic {
public:
    // The search of the mode; empty for a mode without a page.
    BuiltQuery build(const QString& mode, const BillQueryFilters& f);
    // Names for the client (true) or provider filter, by name; raises DbError.
    static QStringList partnerNames(Db& db, bool clients);
    // Beside the stock analysis: the opening balances, the stocktake results and the caption.
    BuiltQuery openingQuery, stocktakeQuery;
    QString warehouseCaption;

private:
    BuiltQuery billSearch(const QString& mode, const QString& page, const BillQueryFilters& f);
    BuiltQuery analysis(const QString& mode, const BillQueryFilters& f);
    BuiltQuery requisitions(const QString& mode, const BillQueryFilters& f);
    BuiltQuery stock(const BillQueryFilters& f);
};

} // namespace korvane
