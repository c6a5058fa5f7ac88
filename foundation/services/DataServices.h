// Saving, running and deleting with the standard messages every window shows.
#pragma once

#include "db/Db.h"
#include "db/ErrorLog.h"

namespace korvane {

class AppContext;
class Dataset;

// Posts the current row (putting a browsing dataset into edit first) and tells the
// operator "保存成功!" or "保存失败!" (the failure logged with its driver text); a failed
// row keeps its unposted changes. Never raises.
void PostWithMessage(AppContext& ctx, Dataset& dataset);

// Runs one data-changing command on the branch database. With show "y" the outcome is
// shown; otherwise the operator sees nothing and a failure goes to the log (korvane.sql).
// Never raises.
void ExecSqlWithMessage(AppContext& ctx, const QString& sql, const Params& params,
                        const QString& show);

// Asks before deleting the current row; raises SilentAbort when the operator says No.
// An empty dataset gets the message and no question. Database errors reach the caller.
void ConfirmDelete(AppContext& ctx, Dataset& dataset);

// Deletes the current unaudited CK_GoodsChange bill with its CK_GoodsChangeDetail lines
// in one transaction, after asking; true when it was deleted. The dataset is re-read
// afterwards, so it shows the bill gone. A bill another station audited or deleted since
// it was read is left as it is and the operator told so (the dataset is not re-read).
// Database errors reach the caller, nothing deleted.
bool DeleteWarehouseBill(AppContext& ctx, Dataset& header);

} // namespace korvane
