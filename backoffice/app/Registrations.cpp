/*
 * Fills the window registry with a way to create each back office window under its class name, so
 * that the menu table and other windows can open it by a string. Registration creates no window:
 * factories run later, with the context and parent of that moment. Windows that need more than
 * these two get a lambda supplying the extra arguments. A second table holds editors that work on
 * a caller's dataset, and registryOpener joins both tables for the two windows that open others by
 * name. registerBackofficeWindows runs all the groups.
 */
#include "Registrations.h"

#include "WindowRegistry.h"
#include "backoffice/config/BarItems.h"
#include "backoffice/config/BaseLists.h"
#include "backoffice/config/ConsumeRules.h"
#include "backoffice/config/Desks.h"
#include "backoffice/config/HandTags.h"
#include "backoffice/config/DataClearing.h"
#include "backoffice/config/ItemWindows.h"
#include "backoffice/config/MokuanVersion.h"
#include "backoffice/config/Popedom.h"
#include "backoffice/config/Rooms.h"
#include "backoffice/config/RotationRules.h"
#include "backoffice/config/SetMeals.h"
#include "backoffice/config/SystemParams.h"
#include "backoffice/config/WaiterLevel.h"
#include "backoffice/members/AttachCard.h"
#include "backoffice/members/CardAssistant.h"
#include "backoffice/members/CreditCustomer.h"
#include "backoffice/members/MemberList.h"
#include "backoffice/members/MemberRules.h"
#include "backoffice/members/PointsCard.h"
#include "backoffice/members/PreIssue.h"
#include "backoffice/finance/assets/AssetBillWindows.h"
#include "backoffice/finance/assets/AssetWindows.h"
#include "backoffice/finance/assets/Depreciation.h"
#include "backoffice/finance/packages/CouponWindows.h"
#include "backoffice/finance/packages/PackageQueryWindows.h"
#include "backoffice/hr/AttendanceConfig.h"
#include "backoffice/hr/AttendanceRecords.h"
#include "backoffice/hr/AttendanceReports.h"
#include "backoffice/hr/AttendanceSchedule.h"
#include "backoffice/hr/AttendanceTerminals.h"
#include "backoffice/hr/Employe.h"
#include "backoffice/hr/HrOther.h"
#include "backoffice/hr/HrRecords.h"
#include "backoffice/warehouse/AuditCentre.h"
#include "backoffice/warehouse/BillFinder.h"
#include "backoffice/warehouse/GoodsWindows.h"
#include "backoffice/warehouse/ProviderWindows.h"
#include "backoffice/warehouse/PurchaseBills.h"
#include "backoffice/finance/CashAccounts.h"
#include "backoffice/finance/cashier/BamOther.h"
#include "backoffice/finance/cashier/BookOfAccount.h"
#include "backoffice/finance/cashier/EmpInOutRec.h"
#include "backoffice/finance/cashier/QryInFrm.h"
#include "backoffice/finance/Gathering.h"
#include "backoffice/finance/Playment.h"
#include "backoffice/warehouse/RequestBills.h"
#include "backoffice/warehouse/StockBills.h"
#include "backoffice/warehouse/StockViews.h"
#include "backoffice/warehouse/WorkFlow.h"
#include "backoffice/hr/Payroll.h"
#include "services/MemberCardBalance.h"
#include "ui/PersonalSettings.h"

namespace korvane {

// Each window here has an entry in the menu table, whose windowClass must equal the string given
// here, letter case included. The compiler checks the type in the angle brackets but not the
// string, so a misspelt name shows only when the entry is used.
void registerConfigWindows(WindowRegistry& registry)
{
    registry.registerWindow<TFrmSys_MokuanVersion>(QStringLiteral("TFrmSys_MokuanVersion"));
    registry.registerWindow<TFrmZel_System>(QStringLiteral("TFrmZel_System"));
    registry.registerWindow<TFrmOv_WaiterOrderRule>(QStringLiteral("TFrmOv_WaiterOrderRule"));
    registry.registerWindow<TFrmMz_WaiterOrderRule>(QStringLiteral("TFrmMz_WaiterOrderRule"));
    registry.registerWindow<TFrmCY_Other>(QStringLiteral("TFrmCY_Other"));
    registry.registerWindow<TFrmSys_ClearData>(QStringLiteral("TFrmSys_ClearData"));
    registry.registerWindow<TFrmSys_DataBase>(QStringLiteral("TFrmSys_DataBase"));
    registry.registerWindow<TFrmZel_Popedom>(QStringLiteral("TFrmZel_Popedom"));
    registry.registerWindow<TFrmPub_NorItem>(QStringLiteral("TFrmPub_NorItem"));
    registry.registerWindow<TFrmCY_DishNum>(QStringLiteral("TFrmCY_DishNum"));
    registry.registerWindow<TFrmPub_PushItem>(QStringLiteral("TFrmPub_PushItem"));
    registry.registerWindow<TFrmQp_ItemDetail>(QStringLiteral("TFrmQp_ItemDetail"));
    registry.registerWindow<TFrmPub_WaterItem>(QStringLiteral("TFrmPub_WaterItem"));
    registry.registerWindow<TFrmPub_TaoCaiItem>(QStringLiteral("TFrmPub_TaoCaiItem"));
    registry.registerWindow<TFrmSN_RoomSet>(QStringLiteral("TFrmSN_RoomSet"));
    registry.registerWindow<TFrmPub_Desktop>(QStringLiteral("TFrmPub_Desktop"));
    registry.registerWindow<TFrmSN_HandBrand>(QStringLiteral("TFrmSN_HandBrand"));
    registry.registerWindow<TFrmSN_WaiterlevelRule>(QStringLiteral("TFrmSN_WaiterlevelRule"));
    registry.registerWindow<TFrmMz_ConsumeRule>(QStringLiteral("TFrmMz_ConsumeRule"));
}

// Warehouse catalogue: goods, warehouses, providers and their prices.
void registerWarehouseCatalogWindows(WindowRegistry& registry)
{
    // The first six have entries in the menu table. The two after them,
    // TFrmCK_ChoiceProviderClient and TFrmCK_ProviderPriceDetail, have none and can be reached
    // only by code that knows their names.
    registry.registerWindow<TFrmCK_GoodsType>(QStringLiteral("TFrmCK_GoodsType"));
    registry.registerWindow<TFrmCK_GoodsDefine>(QStringLiteral("TFrmCK_GoodsDefine"));
    registry.registerWindow<TFrmCK_Other>(QStringLiteral("TFrmCK_Other"));
    registry.registerWindow<TFrmCK_Provider>(QStringLiteral("TFrmCK_Provider"));
    registry.registerWindow<TFrmCK_ProviderPrice>(QStringLiteral("TFrmCK_ProviderPrice"));
    registry.registerWindow<TFrmCK_GoodsPriceAnalyse>(QStringLiteral("TFrmCK_GoodsPriceAnalyse"));
    registry.registerWindow<TFrmCK_ChoiceProviderClient>(QStringLiteral("TFrmCK_ChoiceProviderClient"));
    registry.registerWindow<TFrmCK_ProviderPriceDetail>(QStringLiteral("TFrmCK_ProviderPriceDetail"));
    // Stock bills and requests; the pending-audit centre sets ShowBillID before showing.
    registry.registerWindow<TFrmCK_GoodsPdDetail>(QStringLiteral("TFrmCK_GoodsPdDetail"));
    registry.registerWindow<TFrmCK_GoodsNlDetail>(QStringLiteral("TFrmCK_GoodsNlDetail"));
    registry.registerWindow<TFrmCK_GoodsTlDetail>(QStringLiteral("TFrmCK_GoodsTlDetail"));
    registry.registerWindow<TFrmCK_GoodsDbDetail>(QStringLiteral("TFrmCK_GoodsDbDetail"));
    registry.registerWindow<TFrmCK_GoodsBsDetail>(QStringLiteral("TFrmCK_GoodsBsDetail"));
    registry.registerWindow<TFrmCK_GoodsXhDetail>(QStringLiteral("TFrmCK_GoodsXhDetail"));
    // Not in the menu table, like the three request windows that follow; the bills around them are
    // menu entries as well.
    registry.registerWindow<TFrmCK_GoodsFdDbDetail>(QStringLiteral("TFrmCK_GoodsFdDbDetail"));
    registry.registerWindow<TFrmCK_GoodsTjDetail>(QStringLiteral("TFrmCK_GoodsTjDetail"));
    registry.registerWindow<TFrmCK_WaterGoodsRqAuditDetail>(
        QStringLiteral("TFrmCK_WaterGoodsRqAuditDetail"));
    registry.registerWindow<TFrmCK_GoodsRqDetail>(QStringLiteral("TFrmCK_GoodsRqDetail"));
    registry.registerWindow<TFrmCK_GoodsRqAuditDetail>(QStringLiteral("TFrmCK_GoodsRqAuditDetail"));
    // Purchases, and the cash accounts they pay from.
    registry.registerWindow<TFrmCK_GoodsOrderDetail>(QStringLiteral("TFrmCK_GoodsOrderDetail"));
    // Has no menu entry of its own, unlike the order, purchase, direct-issue and return bills
    // beside it.
    registry.registerWindow<TFrmCK_ChoiceCGOrder>(QStringLiteral("TFrmCK_ChoiceCGOrder"));
    registry.registerWindow<TFrmCK_GoodsCgDetail>(QStringLiteral("TFrmCK_GoodsCgDetail"));
    registry.registerWindow<TFrmCK_GoodsZbdDetail>(QStringLiteral("TFrmCK_GoodsZbdDetail"));
    registry.registerWindow<TFrmCK_GoodsCtDetail>(QStringLiteral("TFrmCK_GoodsCtDetail"));
    registry.registerWindow<TFrmCW_Account>(QStringLiteral("TFrmCW_Account"));
    // Receivables and payables; the workflow diagram opens the payables by this name too.
    registry.registerWindow<TFrmCW_Gathering>(QStringLiteral("TFrmCW_Gathering"));
    // The checkout and add windows of this block are missing from the menu table; only
    // TFrmCW_Gathering and TFrmCW_Playment are there, each both as a menu entry and as a group
    // item.
    registry.registerWindow<TFrmHY_GuazhangCheckout>(QStringLiteral("TFrmHY_GuazhangCheckout"));
    registry.registerWindow<TFrmCW_GatheringAdd>(QStringLiteral("TFrmCW_GatheringAdd"));
    registry.registerWindow<TFrmCW_Playment>(QStringLiteral("TFrmCW_Playment"));
    registry.registerWindow<TFrmCW_CsCheckout>(QStringLiteral("TFrmCW_CsCheckout"));
    // A lambda is needed because the constructor also takes a dataset. It is fetched from the
    // finance data module of the context passed at opening, so nothing here depends on a context
    // existing at registration.
    registry.registerWindow(QStringLiteral("TFrmCW_AccountDetail"), [](AppContext& ctx, QWidget* p) {
        return new TFrmCW_AccountDetail(ctx, ctx.cwDm().qryAccount, p);
    });
    // The cashier's base data, documents, journal and loans. Opened by name (the
    // pending-audit centre) the editors work on the current row of the finance data
    // module's document query, in mode "DBXAudit".
    registry.registerWindow<TFrmCW_BamOther>(QStringLiteral("TFrmCW_BamOther"));
    registry.registerWindow<TFrmCW_InOutRec>(QStringLiteral("TFrmCW_InOutRec"));
    registry.registerWindow<TFrmCW_EmpInOutRec>(QStringLiteral("TFrmCW_EmpInOutRec"));
    registry.registerWindow<TFrmCW_BookOfAccount>(QStringLiteral("TFrmCW_BookOfAccount"));
    // Opening by name fixes the extra argument to "inOutRec"; a caller that needs another value
    // has to construct the window itself, since a registry factory receives only the context and
    // the parent.
    registry.registerWindow(QStringLiteral("TFrmCW_QryInFrm"), [](AppContext& ctx, QWidget* p) {
        return new TFrmCW_QryInFrm(ctx, QStringLiteral("inOutRec"), p);
    });
    // This form passes no dataset. The same class name also stands in rowEditors, where the caller
    // supplies both mode and rows; which of the two constructors runs depends on the table the
    // opener consults. The loan editor below follows the same pattern.
    registry.registerWindow(QStringLiteral("TFrmCW_InOutRecDetail"), [](AppContext& ctx, QWidget* p) {
        return new TFrmCW_InOutRecDetail(ctx, QStringLiteral("DBXAudit"), p);
    });
    registry.registerWindow(QStringLiteral("TFrmCW_EmpInOutRecDetail"), [](AppContext& ctx, QWidget* p) {
        return new TFrmCW_EmpInOutRecDetail(ctx, QStringLiteral("DBXAudit"), p);
    });
    // The editors work on the rows of the warehouse data module, as their lists do.
    registry.registerWindow(QStringLiteral("TFrmCK_GoodsDefineDetail"), [](AppContext& ctx, QWidget* p) {
        return new TFrmCK_GoodsDefineDetail(ctx, ctx.ckDm().qryGoods, p);
    });
    registry.registerWindow(QStringLiteral("TFrmCK_ProviderDetail"), [](AppContext& ctx, QWidget* p) {
        return new TFrmCK_ProviderDetail(ctx, ctx.ckDm().qryProvider, p);
    });
}

namespace {

// The editors the pending-audit centre opens on its own current row in mode "DBXAudit".
using RowEditorFactory = std::function<TFrmPub_UntLogoForm*(AppContext&, const QString& mode,
                                                            Dataset& rows, QWidget* parent)>;
// Built on the first call and then shared, as a function-local static; C++ guarantees that this
// happens once even with several threads. Nothing changes the table afterwards. The key must equal
// the class name the caller asks for, and the factory passes mode and rows on to the editor
// unchanged.
const QHash<QString, RowEditorFactory>& rowEditors()
{
    static const QHash<QString, RowEditorFactory> editors{
        {QStringLiteral("TFrmHR_LeaveDetail"),
         [](AppContext& ctx, const QString& mode, Dataset& rows, QWidget* p) {
             // The editor gets the caller's dataset by reference through the factory, so the rows
             // must stay alive while the editor may use them. This editor and
             // TFrmHR_AwardPunishDetail are not registered by name in this file, so they can be
             // opened only with rows.
             return new TFrmHR_LeaveDetail(ctx, mode, rows, p);
         }},
        {QStringLiteral("TFrmHR_AwardPunishDetail"),
         [](AppContext& ctx, const QString& mode, Dataset& rows, QWidget* p) {
             return new TFrmHR_AwardPunishDetail(ctx, mode, rows, p);
         }},
        {QStringLiteral("TFrmCW_InOutRecDetail"),
         [](AppContext& ctx, const QString& mode, Dataset& rows, QWidget* p) {
             // Uses the constructor with rows, whereas the registry entry of the same name leaves
             // them out and fixes the mode to "DBXAudit".
             return new TFrmCW_InOutRecDetail(ctx, mode, rows, p);
         }},
        {QStringLiteral("TFrmCW_EmpInOutRecDetail"),
         [](AppContext& ctx, const QString& mode, Dataset& rows, QWidget* p) {
             return new TFrmCW_EmpInOutRecDetail(ctx, mode, rows, p);
         }},
    };
    return editors;
}

// Bundles three callables: open by name, open on given rows, and ask whether a name is known. They
// are matched by position, so their order must not change. Two of them hold a reference to the
// registry, which therefore has to outlive the opener and any window that keeps it.
WindowOpener registryOpener(const WindowRegistry& registry)
{
    return {[&registry](AppContext& ctx, const QString& cls, QWidget* parent) {
                // The lookup happens when a window is requested, not when the opener is made, so
                // windows registered later are found too. A null result can mean an unknown name,
                // but also a factory that opens no window, such as AccrueMonthlyDepreciation; the
                // third callable tells these apart.
                const WindowFactory factory = registry.lookup(cls);
                return factory ? factory(ctx, parent) : nullptr;
            },
            [](AppContext& ctx, const QString& cls, const QString& mode, Dataset& rows,
               QWidget* parent) -> TFrmPub_UntLogoForm* {
                // For an unknown key, value() returns an empty function. It has to be tested
                // before the call, because calling an empty std::function throws
                // std::bad_function_call; the caller gets a null pointer instead.
                const RowEditorFactory factory = rowEditors().value(cls);
                return factory ? factory(ctx, mode, rows, parent) : nullptr;
            },
            [&registry](const QString& cls, bool onRows) {
                // The flag must match the way the window will be opened. TFrmHR_LeaveDetail is
                // found with onRows true, TFrmCK_GoodsPdDetail with onRows false, and
                // TFrmCW_InOutRecDetail with either.
                return onRows ? rowEditors().contains(cls) : registry.contains(cls);
            }};
}

} // namespace

// Stock views, the bill finder, the cost run, and the two windows that open the others
// by class name through this registry.
void registerWarehouseViewWindows(WindowRegistry& registry)
{
    // These five take no extra arguments; the cost run among them is opened from the group bar,
    // the others from the warehouse menu.
    registry.registerWindow<TFrmCK_StockpileAlert>(QStringLiteral("TFrmCK_StockpileAlert"));
    registry.registerWindow<TFrmCK_Stockpile>(QStringLiteral("TFrmCK_Stockpile"));
    registry.registerWindow<TFrmCK_StockpileByWarehouse>(QStringLiteral("TFrmCK_StockpileByWarehouse"));
    registry.registerWindow<TFrmCK_BillFind>(QStringLiteral("TFrmCK_BillFind"));
    registry.registerWindow<TFrmCK_CheckCpbChengBen>(QStringLiteral("TFrmCK_CheckCpbChengBen"));
    // The factory is stored in the registry and refers back to that same object. The registry must
    // therefore stay where it is: in a copied or moved registry, this factory would still look
    // names up in the original.
    registry.registerWindow(QStringLiteral("TFrmHC_BzNotAuitBill"),
                            [&registry](AppContext& ctx, QWidget* p) {
                                // A new opener is made for each window. It carries little more
                                // than a reference to the registry, while the row editors come
                                // from the shared static table.
                                return new TFrmHC_BzNotAuitBill(ctx, registryOpener(registry), p);
                            });
    // The same back reference as above, with the same condition on the registry's lifetime.
    registry.registerWindow(QStringLiteral("TFrmCK_WorkFlow"), [&registry](AppContext& ctx, QWidget* p) {
        return new TFrmCK_WorkFlow(ctx, registryOpener(registry), p);
    });
}

// Fixed assets; the depreciation run opens no window, only its message.
void registerAssetWindows(WindowRegistry& registry)
{
    registry.registerWindow<TFrmZc_Card>(QStringLiteral("TFrmZc_Card"));
    registry.registerWindow<TFrmZc_Reduce>(QStringLiteral("TFrmZc_Reduce"));
    registry.registerWindow<TFrmZc_Change>(QStringLiteral("TFrmZc_Change"));
    registry.registerWindow<TFrmZc_ZcZheJiu>(QStringLiteral("TFrmZc_ZcZheJiu"));
    registry.registerWindow<TFrmZc_Other>(QStringLiteral("TFrmZc_Other"));
    // The name is not a class but stands in the menu table's windowClass column like one, so the
    // entry btnZcZheJiu starts the run through the ordinary opening path. Whoever calls this
    // factory must accept a null result as a normal outcome.
    registry.registerWindow(QStringLiteral("AccrueMonthlyDepreciation"),
                            [](AppContext& ctx, QWidget*) -> TFrmPub_UntLogoForm* {
                                // Runs to its end before the factory returns, so the work is
                                // already done when the caller sees the null pointer.
                                RunMonthlyDepreciation(ctx);
                                return nullptr;
                            });
}

// Ticket packages and coupons; the registration windows open only from their lists.
void registerPackageWindows(WindowRegistry& registry)
{
    // The first five are the entries of the 套票套券 menu; the three after them have no entry in the
    // menu table.
    registry.registerWindow<TFrmTP_TaoPiaoType>(QStringLiteral("TFrmTP_TaoPiaoType"));
    registry.registerWindow<TFrmTP_TaoPiao>(QStringLiteral("TFrmTP_TaoPiao"));
    registry.registerWindow<TFrmTP_TaoQuanType>(QStringLiteral("TFrmTP_TaoQuanType"));
    registry.registerWindow<TFrmTP_TaoQuan>(QStringLiteral("TFrmTP_TaoQuan"));
    registry.registerWindow<TFrmTP_TaoPiaoChaXun>(QStringLiteral("TFrmTP_TaoPiaoChaXun"));
    registry.registerWindow<TFrmTP_TaoPiaoSaleDetail>(QStringLiteral("TFrmTP_TaoPiaoSaleDetail"));
    registry.registerWindow<TFrmTP_TaoQuanSaleDetail>(QStringLiteral("TFrmTP_TaoQuanSaleDetail"));
    registry.registerWindow<TFrmTP_QryTiaoPiaoInfo>(QStringLiteral("TFrmTP_QryTiaoPiaoInfo"));
}

// Attendance. The schedule windows have no right of their own: the main window opens the
// browser for every operator, and the browser opens the rest.
void registerAttendanceWindows(WindowRegistry& registry)
{
    // This name and two of the schedule windows below begin with "Tfrm", not "TFrm". The menu
    // table spells TfrmKQ_Config the same way, and the two spellings must stay equal.
    registry.registerWindow<TfrmKQ_Config>(QStringLiteral("TfrmKQ_Config"));
    registry.registerWindow<TFrmKQ_BanCi>(QStringLiteral("TFrmKQ_BanCi"));
    registry.registerWindow<TFrmKQ_BanCiSelect>(QStringLiteral("TFrmKQ_BanCiSelect"));
    // Opened by name, the editor starts in mode "add"; a factory has no parameter through which a
    // caller could ask for another mode. The hand-signing and overtime editors below are
    // registered in the same way.
    registry.registerWindow(QStringLiteral("TFrmKQ_BanCiDetail"), [](AppContext& ctx, QWidget* p) {
        return new TFrmKQ_BanCiDetail(ctx, QStringLiteral("add"), p);
    });
    registry.registerWindow(QStringLiteral("TFrmKQ_BanCiQuery"), [](AppContext& ctx, QWidget* p) {
        // Bc_no is read from the attendance data module's query at the moment of opening, so the
        // caller must have placed that query on the wanted row first. A later move to another row
        // does not change the text already passed.
        return new TFrmKQ_BanCiQuery(ctx, ctx.kqDm().qryBanCi.text(QStringLiteral("Bc_no")), p);
    });
    registry.registerWindow<TFrmKQ_PaiBan>(QStringLiteral("TFrmKQ_PaiBan"));
    registry.registerWindow<TfrmKQ_PaiBanDetail>(QStringLiteral("TfrmKQ_PaiBanDetail"));
    registry.registerWindow<TfrmKQ_HuanBAndetail>(QStringLiteral("TfrmKQ_HuanBAndetail"));
    registry.registerWindow(QStringLiteral("TFrmKQ_GaiBanDetail"), [](AppContext& ctx, QWidget* p) {
        return new TFrmKQ_GaiBanDetail(ctx, QString(), QString(), p);
    });
    registry.registerWindow<TFrmKQ_HandWrite>(QStringLiteral("TFrmKQ_HandWrite"));
    registry.registerWindow<TFrmKQ_OverTime>(QStringLiteral("TFrmKQ_OverTime"));
    registry.registerWindow(QStringLiteral("TFrmKQ_HandWriteDetail"), [](AppContext& ctx, QWidget* p) {
        return new TFrmKQ_HandWriteDetail(ctx, QStringLiteral("add"), p);
    });
    registry.registerWindow(QStringLiteral("TFrmKQ_OverTimeDetail"), [](AppContext& ctx, QWidget* p) {
        return new TFrmKQ_OverTimeDetail(ctx, QStringLiteral("add"), p);
    });
    // The terminal, card-writing and report windows from here on all have entries in the menu
    // table. TFrmKQ_HuiZongReport is registered although its entry is marked hidden there, so
    // opening it by name does not depend on the entry being visible.
    registry.registerWindow<TFrmKQ_ZwjConfig>(QStringLiteral("TFrmKQ_ZwjConfig"));
    registry.registerWindow<TFrmKQ_ReadZwjData>(QStringLiteral("TFrmKQ_ReadZwjData"));
    registry.registerWindow<TFrmKQ_EmployeWriteCard>(QStringLiteral("TFrmKQ_EmployeWriteCard"));
    registry.registerWindow<TFrmKQ_QryReportLog>(QStringLiteral("TFrmKQ_QryReportLog"));
    registry.registerWindow<TFrmKQ_HuiZongReport>(QStringLiteral("TFrmKQ_HuiZongReport"));
    registry.registerWindow<TFrmKQ_HistoryLog>(QStringLiteral("TFrmKQ_HistoryLog"));
}

// Registers everything in one go and must run before the first window is opened by name. The order
// of the groups does not matter for windows that open each other, because names are looked up only
// on opening. A new window needs its line in one of the groups, and a row in the menu table if
// operators are to reach it from there.
void registerBackofficeWindows(WindowRegistry& registry)
{
    registerConfigWindows(registry);
    // Staff.
    registry.registerWindow<TFrmHR_Employe>(QStringLiteral("TFrmHR_Employe"));
    registry.registerWindow<TFrmHR_Leave>(QStringLiteral("TFrmHR_Leave"));
    registry.registerWindow<TFrmHR_AwardPunish>(QStringLiteral("TFrmHR_AwardPunish"));
    registry.registerWindow<TFrmHR_DepartmentMove>(QStringLiteral("TFrmHR_DepartmentMove"));
    registry.registerWindow<TFrmHR_Dimission>(QStringLiteral("TFrmHR_Dimission"));
    registry.registerWindow<TFrmHR_Other>(QStringLiteral("TFrmHR_Other"));
    registerAttendanceWindows(registry);
    registerWarehouseCatalogWindows(registry);
    registerWarehouseViewWindows(registry);
    registerAssetWindows(registry);
    registerPackageWindows(registry);
    // Payroll windows, the five that the 工资管理 menu names. TFrmGZ_Config is registered like the
    // rest although its menu entry is marked hidden.
    registry.registerWindow<TFrmGZ_ItemExpression>(QStringLiteral("TFrmGZ_ItemExpression"));
    registry.registerWindow<TFrmGZ_BaseStandard>(QStringLiteral("TFrmGZ_BaseStandard"));
    registry.registerWindow<TFrmGZ_PutoutByMonth>(QStringLiteral("TFrmGZ_PutoutByMonth"));
    registry.registerWindow<TFrmGZ_BankPutoutByMonth>(QStringLiteral("TFrmGZ_BankPutoutByMonth"));
    registry.registerWindow<TFrmGZ_Config>(QStringLiteral("TFrmGZ_Config"));
    registry.registerWindow<TFrmSys_ModPersonInfo>(QStringLiteral("TFrmSys_ModPersonInfo"));
    // Member administration.
    registry.registerWindow<TFrmHY_Other>(QStringLiteral("TFrmHY_Other"));
    registry.registerWindow<TFrmHY_Member>(QStringLiteral("TFrmHY_Member"));
    registry.registerWindow<TFrmHY_AttachCard>(QStringLiteral("TFrmHY_AttachCard"));
    registry.registerWindow<TFrmHY_CardAssistant>(QStringLiteral("TFrmHY_CardAssistant"));
    registry.registerWindow<TFrmHY_JFAgioCard>(QStringLiteral("TFrmHY_JFAgioCard"));
    registry.registerWindow<TFrmHY_Guazhang>(QStringLiteral("TFrmHY_Guazhang"));
    registry.registerWindow<TFrmHY_TiQianYuFaKa>(QStringLiteral("TFrmHY_TiQianYuFaKa"));
    // Not a window but a callback kept in the registry, which lets code that knows only the
    // registry start the balancing without including the service. Assigning it runs nothing, and
    // it replaces any callback set earlier.
    registry.balanceMemberCards = [](AppContext& ctx) { BalanceMemberCards(ctx); };
}

} // namespace korvane
