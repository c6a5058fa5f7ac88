/*
 * Holds the back office menu as constant tables and answers small questions about them. An entry's
 * slash-separated path is the key to its place: the last part is its caption, the first decides
 * between group bar and menu, and the whole prefix finds its parent menu's object name. The tables
 * refer to one another by these exact captions, paths and object names, so a rename in one must be
 * repeated in the others and in ModuleVisibility, which also works with these object names. The
 * accessors hand out views of the tables, never copies.
 */
#include "MainMenu.h"

namespace korvane {

namespace {

using Opens = MainEntry::Opens;
// Local copy of the constant, so that the rows below can give it unqualified in the right column.
// It is -1, distinct from the right numbers in the table, which are all positive.
constexpr int NoRight = MainEntry::NoRight;

// Menu entries in menu order, then the group items in group order.
const MainEntry kEntries[] = {
    {"会员管理/充值卡管理", "btnCzk", 800, "TFrmHY_Member", Opens::Docked},
    {"会员管理/充值卡预发卡", "btnYuFaKa", 800, "TFrmHY_TiQianYuFaKa", Opens::ModalUndocked},
    {"会员管理/充值副卡管理", "btnFuKa", 801, "TFrmHY_AttachCard", Opens::Docked},
    {"会员管理/积分卡管理", "btnJiFenCard", 804, "TFrmHY_JFAgioCard", Opens::Docked},
    {"会员管理/挂失积分换卡", "btnCardGsJf", 806, "TFrmHY_CardAssistant", Opens::Docked},
    {"会员管理/挂帐客户管理", "btnGuaZhuang", 805, "TFrmHY_Guazhang", Opens::Docked},
    {"会员管理/会员规则资料", "btnCardOther", 803, "TFrmHY_Other", Opens::Docked},
    {"套票套券/套票类别", "btnTaoPiaoType", 880, "TFrmTP_TaoPiaoType", Opens::Docked},
    {"套票套券/套票管理", "btnTaoPiaoGL", 881, "TFrmTP_TaoPiao", Opens::Docked},
    {"套票套券/套券类别", "btnTaoQuanType", 882, "TFrmTP_TaoQuanType", Opens::Docked},
    {"套票套券/套券管理", "btnTaoQuanGL", 883, "TFrmTP_TaoQuan", Opens::Docked},
    {"套票套券/查询分析", "btnFindTpTq", 884, "TFrmTP_TaoPiaoChaXun", Opens::Docked},
    {"人事管理/员工档案", "btnEmpInfo", 401, "TFrmHR_Employe", Opens::Docked},
    {"人事管理/员工请假", "btnKqBreak", 787, "TFrmHR_Leave", Opens::Docked},
    {"人事管理/员工奖惩", "btnEmpJC", 402, "TFrmHR_AwardPunish", Opens::Docked},
    {"人事管理/员工变动", "btnEmpMove", 403, "TFrmHR_DepartmentMove", Opens::Docked},
    {"人事管理/员工离职", "btnEmpLeave", 404, "TFrmHR_Dimission", Opens::Docked},
    {"人事管理/基础资料", "btnEmpIni", 406, "TFrmHR_Other", Opens::Docked},
    {"考勤管理/考勤制度", "btnKqConfig", 781, "TfrmKQ_Config", Opens::Modal},
    {"考勤管理/卡钟管理/指纹机设置", "btnKqZwjConfig", 783, "TFrmKQ_ZwjConfig", Opens::Modal},
    {"考勤管理/卡钟管理/指纹机数据采集", "btnKqZwjData", 785, "TFrmKQ_ReadZwjData", Opens::Modal},
    {"考勤管理/卡钟管理/考勤ID卡向考勤机写卡", "btnKqKqjData", NoRight, "TFrmKQ_EmployeWriteCard",
     Opens::Docked},
    {"考勤管理/班制类型", "btnKqBanCi", 786, "TFrmKQ_BanCi", Opens::Docked},
    {"考勤管理/排班管理", "btnKqPb", NoRight, "TFrmKQ_PaiBan", Opens::Docked},
    {"考勤管理/手工签卡", "btnKqHandWrite", 784, "TFrmKQ_HandWrite", Opens::Docked},
    {"考勤管理/员工加班", "btnKqAddWord", 782, "TFrmKQ_OverTime", Opens::Docked},
    {"考勤管理/考勤记录", "btnShuaKaLog", NoRight, "TFrmKQ_HistoryLog", Opens::Docked},
    {"考勤管理/考勤分析/考勤明细", "btnKqCardNo", 788, "TFrmKQ_QryReportLog", Opens::Modal},
    {"考勤管理/考勤分析/考勤汇总", "btnKqCardCode", 788, "TFrmKQ_HuiZongReport", Opens::Modal, 0,
     true},
    {"工资管理/工资制度", "btnGzConfig", 685, "TFrmGZ_Config", Opens::Modal, 0, true},
    {"工资管理/基本工资", "btnGzBase", 682, "TFrmGZ_BaseStandard", Opens::Docked},
    {"工资管理/工资发放", "btnGzFaFang", 683, "TFrmGZ_PutoutByMonth", Opens::Docked},
    {"工资管理/银行代发", "btnGzBank", 684, "TFrmGZ_BankPutoutByMonth", Opens::Docked},
    {"工资管理/基础资料", "btnGzIni", 681, "TFrmGZ_ItemExpression", Opens::Docked},
    {"仓库管理/采购管理/采购订单", "btnCGDD", 103, "TFrmCK_GoodsOrderDetail", Opens::Modal},
    {"仓库管理/采购管理/采购入库", "btnXKCG", 103, "TFrmCK_GoodsCgDetail", Opens::Modal},
    {"仓库管理/采购管理/采购退货", "btnCGTH", 103, "TFrmCK_GoodsCtDetail", Opens::Modal},
    {"仓库管理/采购管理/采购直拨单", "btnCkZbd", 103, "TFrmCK_GoodsZbdDetail", Opens::Modal},
    {"仓库管理/库存管理/仓库调拨", "btnCkDiaoBo", 111, "TFrmCK_GoodsDbDetail", Opens::Modal},
    {"仓库管理/库存管理/部门消耗", "btnCkSHRK", 105, "TFrmCK_GoodsXhDetail", Opens::Modal},
    {"仓库管理/库存管理/部门报损", "btnCKBS", 105, "TFrmCK_GoodsBsDetail", Opens::Modal},
    {"仓库管理/库存管理/库存盘点", "btnKCPD", 112, "TFrmCK_GoodsPdDetail", Opens::Modal},
    {"仓库管理/库存管理/领料出库", "btnNLCK", 105, "TFrmCK_GoodsNlDetail", Opens::Modal},
    {"仓库管理/库存管理/退料入库", "btnTLCK", 105, "TFrmCK_GoodsTlDetail", Opens::Modal},
    {"仓库管理/库存管理/库存调价", "btnKCTJ", 113, "TFrmCK_GoodsTjDetail", Opens::Modal},
    {"仓库管理/库存管理/库存报警", "btnKCBJ", 160, "TFrmCK_StockpileAlert", Opens::Docked},
    {"仓库管理/分仓库存", "btnFCKC", 116, "TFrmCK_StockpileByWarehouse", Opens::Docked},
    {"仓库管理/货品库存", "btnHPKC", 116, "TFrmCK_Stockpile", Opens::Docked},
    {"仓库管理/单据查询", "btnCkFindBill", 161, "TFrmCK_BillFind", Opens::Docked},
    {"仓库管理/价格查询", "N1", 161, "TFrmCK_GoodsPriceAnalyse", Opens::Modal},
    {"仓库管理/基础资料/货品类别", "btnGoodsType", 115, "TFrmCK_GoodsType", Opens::Docked},
    {"仓库管理/基础资料/货品定义", "btnGoodsInfo", 115, "TFrmCK_GoodsDefine", Opens::Docked},
    {"仓库管理/基础资料/仓库等设置", "btnCkOther", 119, "TFrmCK_Other", Opens::Docked},
    {"仓库管理/基础资料/供应商管理", "btnProvider", 118, "TFrmCK_Provider", Opens::Docked},
    {"仓库管理/基础资料/供应商价格定义", "btnProviderPrice", 118, "TFrmCK_ProviderPrice",
     Opens::Docked},
    {"固定资产/资产登记", "btnZcAdd", 301, "TFrmZc_Card", Opens::Docked},
    {"固定资产/资产减少", "btnZcSub", 303, "TFrmZc_Reduce", Opens::Docked},
    {"固定资产/资产变动", "btnZcMove", 302, "TFrmZc_Change", Opens::Docked},
    {"固定资产/计提折旧", "btnZcZheJiu", 305, "AccrueMonthlyDepreciation", Opens::Modal},
    {"固定资产/折旧明细", "btnZcJeJiuDetail", 305, "TFrmZc_ZcZheJiu", Opens::Docked},
    {"固定资产/基础资料", "btnZcIni", 304, "TFrmZc_Other", Opens::Docked},
    {"出纳管理/出纳帐户", "btnCwAccout", 201, "TFrmCW_Account", Opens::Docked},
    {"出纳管理/应 收 款", "btnYSK", 203, "TFrmCW_Gathering", Opens::Docked},
    {"出纳管理/应 付 款", "btnYFK", 204, "TFrmCW_Playment", Opens::Docked},
    {"出纳管理/员工借款", "btnCwEmpOut", 202, "TFrmCW_EmpInOutRec", Opens::Docked},
    {"出纳管理/收支管理", "btnCwInOut", 202, "TFrmCW_InOutRec", Opens::Docked},
    {"出纳管理/日记帐薄", "btnCwBook", 205, "TFrmCW_BookOfAccount", Opens::Docked},
    {"出纳管理/基础资料", "btnCwIni", 206, "TFrmCW_BamOther", Opens::Docked},
    {"系统管理/营业场所", "btnVersion", NoRight, "TFrmSys_MokuanVersion", Opens::ModulesDialog},
    {"系统管理/个性设置", "btnPersonInfo", NoRight, "TFrmSys_ModPersonInfo", Opens::Modal},
    {"系统管理/清机管理", "btnClearData", NoRight, "TFrmSys_ClearData", Opens::Docked},
    {"系统管理/系统设置", "btnSysConfig", 71, "TFrmZel_System", Opens::Docked},
    {"系统管理/权限设置", "btnQuanXian", 2, "TFrmZel_Popedom", Opens::Docked},
    {"系统管理/数据备份", "btnDataBase", 72, "TFrmSys_DataBase", Opens::Docked},
    {"系统退出", "btnExit", NoRight, nullptr, Opens::Exit},

    {"日常业务/仓库流程", "grpCkWorkFlow", NoRight, "TFrmCK_WorkFlow", Opens::Docked},
    {"日常业务/应 收 款", "grpCwGathering", 203, "TFrmCW_Gathering", Opens::Docked},
    {"日常业务/应 付 款", "grpCwPlayment", 204, "TFrmCW_Playment", Opens::Docked},
    {"日常业务/单据审核中心", "grpBzNotAuitBill", NoRight, "TFrmHC_BzNotAuitBill", Opens::Docked},
    {"日常业务/核算出品成本", "grpCheckCpbChengBen", 6888, "TFrmCK_CheckCpbChengBen", Opens::Modal},
    {"营业后台/普通营业项目", "grpNorItem", 21, "TFrmPub_NorItem", Opens::Docked},
    {"营业后台/库存营业项目", "grpWaterItem", 23, "TFrmPub_WaterItem", Opens::Docked},
    {"营业后台/套餐套菜项目", "grpTaoCaiItem", 271, "TFrmPub_TaoCaiItem", Opens::Docked},
    {"营业后台/时段特价项目", "grpPushItem", 22, "TFrmPub_PushItem", Opens::Modal},
    {"营业后台/计时计价项目", "grpQpItemDetail", 26, "TFrmQp_ItemDetail", Opens::Docked},
    {"营业后台/储物柜与锁牌", "grpHandBrand", 517, "TFrmSN_HandBrand", Opens::Docked},
    {"营业后台/推拿沐足房床", "grpRoomSet", 24, "TFrmSN_RoomSet", Opens::Docked, MainTag::RoomSet},
    {"营业后台/房台茶座设置", "grpDesktop", 905, "TFrmPub_Desktop", Opens::Docked,
     MainTag::Desktop},
    {"营业后台/项目配料设置", "grpDishNum", 16, "TFrmCY_DishNum", Opens::Modal},
    {"营业后台/营业基础资料", "grpCyOther", 25, "TFrmCY_Other", Opens::Docked},
    {"营业规则/技师级别提成", "grpWaiterlevelRule", 518, "TFrmSN_WaiterlevelRule", Opens::Docked},
    {"营业规则/温泉排钟规则", "grpWaiterOrderRule", 518, "TFrmOv_WaiterOrderRule", Opens::Docked,
     MainTag::SpaRule},
    {"营业规则/沐足消费规则", "grpMzConsumeRule", 518, "TFrmMz_ConsumeRule", Opens::Docked,
     MainTag::FootConsumeRule},
    {"营业规则/沐足排钟规则", "grpMzWaiterOrderRule", 518, "TFrmMz_WaiterOrderRule", Opens::Docked,
     MainTag::FootOrderRule},
};

// These captions decide what counts as a group item: an entry belongs to the group bar exactly
// when the first part of its path equals one of them. A top-level menu must therefore not share a
// caption with a group, or its entries would all be taken for group items. The object name
// RzGroupRule is also written out in ModuleVisibility, which hides that whole group.
const NamedPart kGroups[] = {
    {"日常业务", "RCGroup"},
    {"营业后台", "HTGroup"},
    {"营业规则", "RzGroupRule"},
};

// Menus and sub-menus by path; they appear in the order the entries first name them.
const NamedPart kMenus[] = {
    {"会员管理", "mnuHuiYuan"},
    {"套票套券", "mnuTaoPiao"},
    {"人事管理", "mnuRenShi"},
    {"考勤管理", "mnuKaoQin"},
    {"考勤管理/卡钟管理", "mnuKqKaZhong"},
    {"考勤管理/考勤分析", "mnuKqFenXi"},
    {"工资管理", "mnuGongZi"},
    {"仓库管理", "mnuCangKu"},
    {"仓库管理/采购管理", "mnuCkCaiGou"},
    {"仓库管理/库存管理", "mnuCkKuCun"},
    {"仓库管理/基础资料", "mnuCkJiChu"},
    {"固定资产", "mnuZiChan"},
    {"出纳管理", "mnuChuNa"},
    {"系统管理", "mnuXiTong"},
};

// Entries of the stopped back-office functions.
const QList<FunctionEntries> kFunctionEntries = {
    {"AKQGL", {"mnuKaoQin"}},
    {"AGZGL", {"mnuGongZi"}},
    {"ACKGL",
     {"mnuCangKu", "btnYFK", "grpCkWorkFlow", "grpCwPlayment", "grpCheckCpbChengBen",
      "grpWaterItem", "grpDishNum"}},
    {"AZCGL", {"mnuZiChan"}},
};

} // namespace

// Takes the text after the last slash, so "仓库管理/采购管理/采购订单" gives "采购订单". A path without a slash is
// its own caption, as with "系统退出". Because the slash is the separator, a caption cannot contain
// one. Spaces inside a caption, as in "应 收 款", are kept.
QString MainEntry::caption() const
{
    return QString::fromUtf8(path).section(u'/', -1);
}

// Looks only at the first path part, since the same caption can occur on both sides: "日常业务/应 收 款"
// is a group item, while "出纳管理/应 收 款" is a menu entry, although both name the window
// TFrmCW_Gathering.
bool MainEntry::inGroupBar() const
{
    // Section 0 to 0 is the text before the first slash, or the whole path when there is none;
    // "系统退出" is thus compared as it stands, matches no group and counts as a menu entry.
    const QString top = QString::fromUtf8(path).section(u'/', 0, 0);
    for (const NamedPart& g : kGroups) {
        if (top == QString::fromUtf8(g.caption))
            return true;
    }
    return false;
}

// The span points into a constant array that lives as long as the program, so callers may keep it,
// and pointers to its elements, without copying. The order is part of the contract, because menu
// items and group items follow it.
std::span<const MainEntry> mainEntries()
{
    return kEntries;
}

// Groups come in the same order as their items in the entry table: 日常业务, 营业后台, 营业规则.
std::span<const NamedPart> mainGroups()
{
    return kGroups;
}

// Each sub-menu stands after the menu that contains it, so a reader going front to back meets the
// parent first. A new sub-menu needs a row here with its full path, or menuObjectName finds no
// name for it.
std::span<const NamedPart> mainMenus()
{
    return kMenus;
}

// Unlike the plain arrays, this list is built at run time during static initialisation, so it must
// not be read from the static initialiser of another source file. Hiding a menu by name, such as
// mnuKaoQin, stands for the entries below it; items elsewhere, such as btnYFK under 出纳管理, have to
// be listed singly.
const QList<FunctionEntries>& stoppedFunctionEntries()
{
    return kFunctionEntries;
}

// Compares the full path, not just the last caption, because sub-menu captions repeat entry
// captions: "仓库管理/基础资料" gives mnuCkJiChu, while "基础资料" alone gives nothing.
QString menuObjectName(const QString& path)
{
    for (const NamedPart& m : kMenus) {
        if (path == QString::fromUtf8(m.caption))
            return QString::fromLatin1(m.objectName);
    }
    // Group captions and paths of single entries also end here, since only menus are searched; the
    // caller has to expect an empty name.
    return {};
}

} // namespace korvane
