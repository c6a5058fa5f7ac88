#include "DataServices.h"

#include "SilentAbort.h"
#include "app/AppContext.h"

namespace korvane {

namespace {

const QString kNothingToDelete = QStringLiteral("资料库为空，不可删!");
const QString kBillAudited = QStringLiteral("单据为执行状态，不能删除!");
const QString kChangedElsewhere = QStringLiteral("该记录已被其他站点修改,请核查!");

} // namespace

void PostWithMessage(AppContext& ctx, Dataset& dataset)
{
    try {
        if (!dataset.isEditing())
            dataset.edit();
        dataset.post();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving"), e);
        ctx.prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    ctx.prompt().info(QStringLiteral("保存成功!"));
}

void ExecSqlWithMessage(AppContext& ctx, const QString& sql, const Params& params,
                        const QString& show)
{
    const bool report = show == u"y";
    // Silent callers carry a changed name into the tables that copy it; a failure there
    // must still be traceable afterwards.
    auto failed = [&](const QString& error) {
        qCWarning(lcKorvaneSql, "command failed: %s [%s]", qPrintable(error), qPrintable(sql));
        if (report)
            ctx.prompt().info(QStringLiteral("操作失败!"));
    };
    try {
        ctx.branch().exec(sql, params);
    } catch (const DbError& e) {
        failed(e.message());
        return;
    } catch (const std::exception& e) {
        failed(QString::fromLocal8Bit(e.what()));
        return;
    }
    if (report)
        ctx.prompt().info(QStringLiteral("操作成功!"));
}

void ConfirmDelete(AppContext& ctx, Dataset& dataset)
{
    if (dataset.isEmpty()) {
        ctx.prompt().info(kNothingToDelete);
        return;
    }
    if (!ctx.prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::None))
        throw SilentAbort{};
    dataset.remove();
}

bool DeleteWarehouseBill(AppContext& ctx, Dataset& header)
{
    if (header.isEmpty()) {
        ctx.prompt().info(kNothingToDelete);
        return false;
    }
    if (header.text(QStringLiteral("isAudit")).trimmed() == u"y") {
        ctx.prompt().info(kBillAudited);
        return false;
    }
    if (!ctx.prompt().ask(QStringLiteral("要删除该单据吗?"), Prompt::Icon::Warning))
        return false;
    // A bill added and never saved has no row yet: deleting it is dropping it.
    if (header.state() == Dataset::State::Insert) {
        header.cancel();
        return true;
    }
    Db& db = header.db() ? *header.db() : ctx.branch();
    const Params bill{{QStringLiteral("BillID"), header.value(QStringLiteral("BillID"))}};
    bool deleted = false;
    bool audited = false;
    {
        // Lines without their header (or a header without lines) would unbalance stock.
        // The header goes first and only while unaudited: a station auditing the bill
        // meanwhile has posted its stock, or waits and then finds the bill gone.
        Db::Transaction tx(db);
        if (db.exec(QStringLiteral("DELETE FROM CK_GoodsChange WHERE BillID = :BillID"
                                   " AND COALESCE(isAudit, 'n') <> 'y'"),
                    bill) == 1) {
            db.exec(QStringLiteral("DELETE FROM CK_GoodsChangeDetail WHERE BillID = :BillID"),
                    bill);
            tx.commit();
            deleted = true;
        } else {
            audited = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CK_GoodsChange"
                                               " WHERE BillID = :BillID"),
                                bill)
                          .toInt() > 0;
        }
    }
    if (!deleted) {
        ctx.prompt().info(audited ? kBillAudited : kChangedElsewhere);
        return false;
    }
    header.refresh();
    return true;
}

} // namespace korvane
