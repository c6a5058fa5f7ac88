/*
 * Ties a business type code to the grid that shows its rows, the editor that opens a row and the
 * query that fetches the list. The grid and editor tables are static and looked up by code, while
 * open() builds the query for the caller's Dataset on the branch database. It consults the grid
 * table first and runs no query for a code that neither that table nor the gridless kinds contain.
 * The lists are limited to the operator's part of the HotelID tree. The tables are joined by plain
 * strings, so a new type has to be entered in each one it needs.
 */
#include "AuditCentreLogic.h"

#include "app/AppContext.h"
#include "StockViewsLogic.h"

#include <QHash>

namespace korvane::warehouse {

namespace {

using Columns = QList<std::pair<QString, QString>>;

// Joins up to three pieces per grid: the shared bill head, the kind's own columns and the shared
// tail. The inner with() appends the tail to the kind's columns and the outer one appends that to
// the head, so PurchaseGrid gets 3 + 4 + 2 = 9 columns.
QList<CentreGrid> makeGrids()
{
    // The captions are Chinese text in narrow literals, so they need fromUtf8(); a Latin-1
    // conversion would turn each character into several wrong ones.
    const auto c = [](const char* field, const char* caption) {
        return std::pair{QString::fromUtf8(field), QString::fromUtf8(caption)};
    };
    // The field stays CreateDate whichever caption is passed; the request grids only rename it.
    const auto head = [&](const char* dateCaption = "日期") {
        return Columns{c("BillID", "流水单号"), c("YsBillID", "原始单号"), c("CreateDate", dateCaption)};
    };
    // cols is taken by value, so the append works on a copy, and more is left untouched, which
    // lets one tail close several grids.
    const auto with = [](Columns cols, const Columns& more) {
        cols += more;
        return cols;
    };
    // MaterialReturnGrid spells out its own ending, because CorpName has to stand between these
    // two columns.
    const auto tail = Columns{c("Operator", "制单人"), c("memo", "备注")};
    return {
        {QStringLiteral("PurchaseGrid"),
         with(head(), with({c("ProviderName", "供应商"), c("SumMoney", "应付金额"),
                            c("WarehouseName", "进货仓"), c("LinkOperator", "业务员")},
                           tail))},
        {QStringLiteral("PurchaseReturnGrid"),
         with(head(), with({c("ProviderName", "供应商"), c("SumMoney", "应收金额"),
                            c("WarehouseName", "退货仓"), c("CwTuiKuanMode", "退款方式"),
                            c("BzOperator", "业务员")},
                           tail))},
        {QStringLiteral("TransferGrid"),
         with(head(), with({c("SumMoney", "总金额"), c("WarehouseName", "调出仓"),
                            c("InWarehouseName", "调入仓")},
                           tail))},
        {QStringLiteral("StockTakeGrid"),
         with(head(), with({c("SumMoney", "总金额"), c("WarehouseName", "盘点仓")}, tail))},
        {QStringLiteral("PriceAdjustGrid"), with(head(), with({c("SumMoney", "调价金额")}, tail))},
        {QStringLiteral("MaterialReturnGrid"),
         with(head(), {c("SumMoney", "总金额"), c("WarehouseName", "退料仓"),
                       c("DepartmentName", "退料 部门"), c("LinkOperator", "退料人"),
                       c("Operator", "制单人"), c("CorpName", "公司"), c("memo", "备注")})},
        {QStringLiteral("RequisitionGrid"),
         with(head(), with({c("SumMoney", "总金额"), c("WarehouseName", "领料仓"),
                            c("DepartmentName", "领料部门"), c("LinkOperator", "领料人")},
                           tail))},
        {QStringLiteral("ReplenishGrid"),
         with(head("申请日期"), {c("BzOperator", "申请人"), c("InWarehouseName", "申请调入仓"),
                                 c("memo", "备注")})},
        {QStringLiteral("HeadOfficeRequestGrid"),
         with(head("申请日期"), {c("BzOperator", "申请人"), c("BzDate", "送货日期"),
                                 c("BzPhone", "联系电话"), c("memo", "备注")})},
        {QStringLiteral("LeaveGrid"),
         {c("EmployeSN", "工号"), c("EmployeName", "姓名"), c("CreateDate", "申请日期"),
          c("AuditDate", "批准日期"), c("startDate", "开始日期"), c("startTime", "开始时间"),
          c("EndDate", "结束日期"), c("EndTime", "结束时间"), c("Reason", "请假原因")}},
        {QStringLiteral("AwardGrid"),
         {c("EmployeSN", "工号"), c("EmployeName", "姓名"), c("jcType", "类型"),
          c("JcMoney", "奖惩金额"), c("jcTitle", "奖惩原因"), c("Assessor", "批准人"),
          c("jcDate", "批准日期")}},
        {QStringLiteral("StaffLoanGrid"),
         {c("ClientID", "工号"), c("ClientName", "姓名"), c("AccountName", "出纳帐户"),
          c("SumMoney", "借款金额"), c("KeMuName", "科目"), c("CreateDate", "申请日期"),
          c("Assessor", "审核员"), c("AuditDate", "审核日期")}},
        {QStringLiteral("FinanceGrid"),
         {c("AccountName", "出纳帐户"), c("InOutTypeName", "单据类型"), c("SumMoney", "金额"),
          c("KeMuName", "科目"), c("CheckTypeName", "结算方式"), c("ClientName", "往来单位"),
          c("Assessor", "审核员"), c("AuditDate", "审核日期"), c("ClientID", "往来单位编码")}},
    };
}

// Seventeen types share thirteen grids: CG and ZBD use one, as do NL, BS and XH, and FDSQ and
// FDDB. Each value must equal a name in makeGrids() letter for letter, since the compiler can't
// check the match.
const QHash<QString, QString>& gridsByType()
{
    static const QHash<QString, QString> grids{
        {QStringLiteral("CG"), QStringLiteral("PurchaseGrid")},
        {QStringLiteral("ZBD"), QStringLiteral("PurchaseGrid")},
        {QStringLiteral("CT"), QStringLiteral("PurchaseReturnGrid")},
        {QStringLiteral("DB"), QStringLiteral("TransferGrid")},
        {QStringLiteral("NL"), QStringLiteral("RequisitionGrid")},
        {QStringLiteral("TL"), QStringLiteral("MaterialReturnGrid")},
        {QStringLiteral("BS"), QStringLiteral("RequisitionGrid")},
        {QStringLiteral("XH"), QStringLiteral("RequisitionGrid")},
        {QStringLiteral("PD"), QStringLiteral("StockTakeGrid")},
        {QStringLiteral("TJ"), QStringLiteral("PriceAdjustGrid")},
        {QStringLiteral("BHSQ"), QStringLiteral("ReplenishGrid")},
        {QStringLiteral("FDSQ"), QStringLiteral("HeadOfficeRequestGrid")},
        {QStringLiteral("FDDB"), QStringLiteral("HeadOfficeRequestGrid")},
        {QStringLiteral("EmpBreak"), QStringLiteral("LeaveGrid")},
        {QStringLiteral("EmpJC"), QStringLiteral("AwardGrid")},
        {QStringLiteral("EmpInOut"), QStringLiteral("StaffLoanGrid")},
        {QStringLiteral("CwInOut"), QStringLiteral("FinanceGrid")},
    };
    return grids;
}

// Stock-bill kinds the centre lists without a grid.
bool listedWithoutGrid(const QString& type)
{
    // Of these kinds only CGDD has an entry in editorOf(), so the rows of the others are listed
    // but open nothing. TJ is the reverse case: it has a grid and no editor.
    static const QStringList kinds{QStringLiteral("CGDD"), QStringLiteral("JY"),
                                   QStringLiteral("GH"),   QStringLiteral("XKXS"),
                                   QStringLiteral("SZXS"), QStringLiteral("XSTH"),
                                   QStringLiteral("THSQ"), QStringLiteral("QTPD")};
    return kinds.contains(type);
}

} // namespace

// Both members are references, so the context and its branch database must outlive this object.
AuditCentreLogic::AuditCentreLogic(AppContext& ctx) : m_ctx(ctx), m_db(ctx.branch()) {}

QList<BusinessTypeNode> AuditCentreLogic::types()
{
    QList<BusinessTypeNode> nodes;
    // BusinessType as second sort key keeps the order fixed among types with the same ShowOrder. A
    // type read here is not checked against the tables below, so the tree can hold one that open()
    // then refuses.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT BusinessType, BuziTypeName FROM Sys_BuziType"
                                            " WHERE isStop = 'n' AND isMokuan = 'n'"
                                            " ORDER BY ShowOrder, BusinessType"));
    while (q.next())
        nodes.append({q.value(0).toString(), q.value(1).toString()});
    return nodes;
}

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference.
const QList<CentreGrid>& AuditCentreLogic::grids()
{
    static const QList<CentreGrid> grids = makeGrids();
    return grids;
}

// value() gives an empty string for a missing key. The result alone therefore can't tell a
// gridless kind from an unknown one; open() needs listedWithoutGrid() for that.
QString AuditCentreLogic::gridOf(const QString& type)
{
    return gridsByType().value(type);
}

// The pointer leads into a static table that is not changed after it is built, so it stays valid
// and must not be deleted. Entries without a third value keep onRow false and are opened by bill
// number.
const CentreEditor* AuditCentreLogic::editorOf(const QString& type)
{
    static const QHash<QString, CentreEditor> editors{
        {QStringLiteral("BHSQ"), {QStringLiteral("TFrmCK_WaterGoodsRqAuditDetail"), 162}},
        {QStringLiteral("FDSQ"), {QStringLiteral("TFrmCK_GoodsRqAuditDetail"), 162}},
        {QStringLiteral("FDDB"), {QStringLiteral("TFrmCK_GoodsFdDbDetail"), 111}},
        {QStringLiteral("EmpBreak"), {QStringLiteral("TFrmHR_LeaveDetail"), 707, true}},
        {QStringLiteral("EmpInOut"), {QStringLiteral("TFrmCW_EmpInOutRecDetail"), 202, true}},
        {QStringLiteral("EmpJC"), {QStringLiteral("TFrmHR_AwardPunishDetail"), 402, true}},
        {QStringLiteral("CwInOut"), {QStringLiteral("TFrmCW_InOutRecDetail"), 202, true}},
        {QStringLiteral("CGDD"), {QStringLiteral("TFrmCK_GoodsOrderDetail"), 103}},
        {QStringLiteral("CG"), {QStringLiteral("TFrmCK_GoodsCgDetail"), 103}},
        {QStringLiteral("CT"), {QStringLiteral("TFrmCK_GoodsCtDetail"), 103}},
        {QStringLiteral("ZBD"), {QStringLiteral("TFrmCK_GoodsZbdDetail"), 103}},
        {QStringLiteral("PD"), {QStringLiteral("TFrmCK_GoodsPdDetail"), 112}},
        {QStringLiteral("NL"), {QStringLiteral("TFrmCK_GoodsNlDetail"), 105}},
        {QStringLiteral("TL"), {QStringLiteral("TFrmCK_GoodsTlDetail"), 105}},
        {QStringLiteral("DB"), {QStringLiteral("TFrmCK_GoodsDbDetail"), 111}},
        {QStringLiteral("BS"), {QStringLiteral("TFrmCK_GoodsBsDetail"), 105}},
        {QStringLiteral("XH"), {QStringLiteral("TFrmCK_GoodsXhDetail"), 105}},
    };
    // value() would return a copy, whose address could not be handed out, and would hide a missing
    // type behind a default entry.
    const auto it = editors.constFind(type);
    return it == editors.constEnd() ? nullptr : &it.value();
}

// Closes rows before judging the type, so a refusal can't leave the previous type's documents on
// show.
bool AuditCentreLogic::open(Dataset& rows, const QString& type)
{
    rows.close();
    // Both tests are needed: CGDD has no grid but passes as a listed kind, while a code found in
    // neither table is refused.
    if (gridOf(type).isEmpty() && !listedWithoutGrid(type))
        return false;
    const QString hotel = operatorHotelId(m_ctx);
    Params p{{QStringLiteral("HotelLen"), int(hotel.size())}, {QStringLiteral("HotelID"), hotel}};
    // Compares only as many characters as the operator's own id has: with "01" the rows of "01"
    // and "0102" match and those of "02" don't.
    const QString own = QStringLiteral(" SUBSTR(HotelID, 1, :HotelLen) = :HotelID");
    // Seven characters, such as "2024-03", to be compared with the first seven of CreateDate.
    const QString month = m_ctx.clock().today().toString(QStringLiteral("yyyy-MM"));
    rows.setDb(&m_db);
    if (type == u"EmpBreak") {
        // The types with an update target are the same four whose editors work on the centre's
        // current row, so their lists name the table and key of that row. Bill lists need none, as
        // their editors get the bill number.
        rows.setUpdateTarget(QStringLiteral("HR_LeaveDetail"), {QStringLiteral("KqID")});
        rows.open(QStringLiteral("SELECT * FROM HR_LeaveDetail WHERE") + own +
                      QStringLiteral(" AND isAudit = 'n' ORDER BY EmployeSN, KqID"),
                  p);
    } else if (type == u"EmpJC") {
        rows.setUpdateTarget(QStringLiteral("HR_AwardPunish"), {QStringLiteral("JcLsh")});
        rows.open(QStringLiteral("SELECT * FROM HR_AwardPunish WHERE") + own +
                      QStringLiteral(" AND isAudit = 'n' ORDER BY EmployeSN, JcLsh"),
                  p);
    } else if (type == u"EmpInOut" || type == u"CwInOut") {
        rows.setUpdateTarget(QStringLiteral("CW_InOutRec"), {QStringLiteral("BillID")});
        p.insert(QStringLiteral("Month"), month);
        // YGJK is the one kind EmpInOut takes and is among the nine that CwInOut leaves out, so no
        // record appears in both lists.
        const QString kinds =
            type == u"EmpInOut"
                ? QStringLiteral(" AND InOutTypeID = 'YGJK'")
                : QStringLiteral(" AND InOutTypeID NOT IN ('CGFK', 'CGTXK', 'CKSK', 'GZSK', 'IdCard',"
                                 " 'JiCiCard', 'XSTXK', 'YGJK', 'YGJC')");
        rows.open(QStringLiteral("SELECT * FROM CW_InOutRec WHERE") + own +
                      QStringLiteral(" AND SUBSTR(CreateDate, 1, 7) = :Month") + kinds +
                      QStringLiteral(" ORDER BY CreateDate, BillID"),
                  p);
    } else {
        // The two directions of a branch transfer are one type here.
        const bool branch = type == u"FDDB";
        // The query has two placeholders for every kind; an ordinary type fills both with itself,
        // so CG searches IN ('CG', 'CG').
        p.insert(QStringLiteral("T1"), branch ? QStringLiteral("FDBR") : type);
        p.insert(QStringLiteral("T2"), branch ? QStringLiteral("FDBC") : type);
        // The left join keeps a bill whose hotel has no HR_Corp row, with CorpName null. HotelID
        // occurs in both tables, so the condition is written out here with its alias instead of
        // using own.
        rows.open(QStringLiteral("SELECT A.*, C.HotelName AS CorpName FROM CK_GoodsChange A"
                                 " LEFT JOIN HR_Corp C ON C.HotelID = A.HotelID"
                                 " WHERE A.BillType IN (:T1, :T2)"
                                 " AND SUBSTR(A.HotelID, 1, :HotelLen) = :HotelID"
                                 " AND A.isAudit = 'n' ORDER BY A.BillID"),
                  p);
    }
    return true;
}

} // namespace korvane::warehouse
