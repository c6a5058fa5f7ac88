/*
 * Describes the desk's commands as three constant arrays and hands each out as a span over static
 * storage, so a caller may keep the span without copying rows. A row's windowClass is the key
 * under which DeskRegistry finds the window's factory, and Opens tells the caller how to show the
 * result. Nothing here checks a right or a registration; that is left to the code that reads the
 * rows.
 */
#include "DeskCommands.h"

#include <Qt>

namespace korvane {

namespace {

using Opens = DeskCommand::Opens;
// The value is -1, which no right number in the tables uses, so it cannot be mistaken for a real
// right.
constexpr int NoRight = DeskCommand::NoRight;

// Eight tool-bar rows come first. The three Menu rows among them are tied to their entries only by
// text: "客服", "其它" and "系统" appear as a caption there and again as where below, so a renamed
// caption must change in both places. Menu and Exit rows have a null windowClass, which
// deskCommandAvailable takes as available.
const DeskCommand kMain[] = {
    {"", "开牌", "btnOpenHand", 0, 3, "TFrmOv_OpenHand", Opens::Page},
    {"", "收银", "btnProscenim", 0, NoRight, "TFrmOv_Proscenim", Opens::Page},
    {"", "会员", "btnCsIndex", 0, NoRight, "TFrmOv_CsIndex", Opens::Page},
    {"", "客服", "btnKeFu", 0, NoRight, nullptr, Opens::Menu},
    {"", "其它", "btnOther", 0, NoRight, nullptr, Opens::Menu},
    {"", "报表", "btnRptIndex", 0, 3, "TFrmOv_RptIndex", Opens::Page},
    {"", "系统", "btnSystem", 0, NoRight, nullptr, Opens::Menu},
    {"", "退出", "btnExit", Qt::Key_Escape, NoRight, nullptr, Opens::Exit},

    {"客服", "技师预约", "mnuWaiterDaoPai", 0, 15, "TFrmOv_WaiterDaoPai", Opens::Modal},
    {"客服", "寄  存  部", "mnuJiCunBu", 0, 31, "TFrmOv_JiCunBu", Opens::Page},
    {"客服", "会员查卡", "mnuFindCardInfo", 0, NoRight, "TFrmCs_FindCardInfo", Opens::Modal},
    {"客服", "客服提醒", "mnuTodayAwoke", 0, NoRight, "TFrmCs_TodayAwoke", Opens::Modal},
    {"客服", "物品租借", "mnuWpInOutGL", 0, 41, "TFrmOv_WpInOutGL", Opens::Page},
    {"客服", "拾物管理", "mnuLostWpGL", 0, 42, "TFrmOv_LostWpGL", Opens::Page},

    {"其它", "临时取钞", "mnuCheckDeposit", 0, 5, "TFrmPub_CheckDeposit", Opens::Modal},
    {"其它", "状态通道", "mnuQuickStatusFind", 0, NoRight, "TFrmOv_QuickStatusFind", Opens::Modal},
    {"其它", "技师状态", "mnuWaiterStatus", 0, NoRight, "TFrmSN_WaiterStatus", Opens::Modal},
    {"其它", "快速派钟", "mnuQuickBuyRoom", 0, NoRight, "TFrmOv_QuickBuyRoom", Opens::Modal},
    {"其它", "房床状态", "mnuRoomStatus", 0, NoRight, "TFrmSN_RoomStatus", Opens::Modal},

    {"系统", "离机屏保", "mnuLockScreen", Qt::Key_F12, NoRight, "TFrmSys_MulAudioPicShow",
     Opens::LockScreen},
    {"系统", "个性设置", "mnuModPersonInfo", 0, NoRight, "TFrmSys_ModPersonInfo",
     Opens::ClosePageModal},
    {"系统", "本机参数", "mnuLocalConfig", 0, 14, "TFrmOv_LocalConfig", Opens::Page},
    {"系统", "本机打印机", "mnuProducePrn", 0, 12, "TFrmCY_ProducePrn", Opens::Modal},
    {"系统", "商品库存", "mnuStockpileByWater", 0, 116, "TFrmCK_StockpileByWater", Opens::Modal},
    {"系统", "商品申请", "mnuWaterGoodsRq", 0, 162, "TFrmCK_WaterGoodsRq", Opens::Modal},
    {"系统", "商品盘点", "mnuWaterPdDetail", 0, 112, "TFrmCK_WaterPdDetail", Opens::Modal},
};

// Rows of one group stand together. The class names mix "TFrmHY_" and "TFrmHy_"; the registry
// compares case, so a window must be registered with exactly the spelling used in its row.
const DeskCommand kCsIndex[] = {
    {"卡类管理", "* 调卡发卡", "btnQianTaiDkFk", 0, 999, "TFrmHY_QianTaiDkFk", Opens::Modal},
    {"卡类管理", "* 充值卡发卡", "btnMemberDetail", 0, 999, "TFrmHy_MemberDetail", Opens::Modal},
    {"卡类管理", "* 充值副卡发卡", "btnAttachCardDetail", 0, 999, "TFrmHY_AttachCardDetail",
     Opens::Modal},
    {"卡类管理", "* 积分卡发卡", "btnJFAgioCardDetail", 0, 999, "TFrmHY_JFAgioCardDetail",
     Opens::Modal},
    {"卡类管理", "* 卡类充值", "btnAddMoney", 0, 802, "TFrmHY_AddMoney", Opens::Docked},
    {"卡类管理", "* 挂失积分", "btnCardAssistant", 0, 806, "TFrmHY_CardAssistant", Opens::Docked},
    {"卡类管理", "* 积分兑换", "btnJiFenProductLog", 0, 1999, "TFrmCs_JiFenProductLog",
     Opens::Docked},
    {"会员分析", "* 名片管理", "btnCallingCard", 0, 2003, "TFrmHY_CallingCard", Opens::Docked},
    {"会员分析", "* 投诉回访", "btnPlaintVisiterLog", 0, 702, "TFrmCs_PlaintVisiterLog",
     Opens::Docked},
    {"会员分析", "* 非会员客户", "btnClientService", 0, 2000, "TFrmHY_ClientService",
     Opens::Docked},
    {"会员分析", "* 会员生日查询", "btnBirthDayAnalyse", 0, NoRight, "TFrmHY_BirthDayAnalyse",
     Opens::Modal},
    {"会员分析", "* 卡有效期分析", "btnEndDateAnalyse", 0, NoRight, "TFrmHY_EndDateAnalyse",
     Opens::Modal},
    {"会员分析", "* 客户综合分析", "btnClientInfoCenter", 0, NoRight, "TFrmCs_ClientInfoCenter",
     Opens::Docked},
};

// Docked and Modal rows are mixed here, and runDeskModal does not look at Opens, so the caller has
// to choose by that field before opening a window.
const DeskCommand kRptIndex[] = {
    {"营业分析", "* 收银交班表", "btnChangeClass", 0, NoRight, "TFrmOv_ChangeClass", Opens::Docked},
    {"营业分析", "* 取消监控表", "btnCancelItemDetail", 0, NoRight, "TFrmQT_CancelItemDetail",
     Opens::Modal},
    {"营业分析", "* 赠送监控表", "btnGiveItemDetail", 0, NoRight, "TFrmQT_GiveItemDetail",
     Opens::Modal},
    {"营业分析", "* 重结帐监控", "btnReCheckBill", 0, 88, "TFrmQT_ReCheckBill", Opens::Docked},
    {"营业分析", "* 关键操作监控", "btnKeyOperateLog", 0, NoRight, "TFrmQT_KeyOperateLog",
     Opens::Docked},
    {"营业分析", "* 充值消费积分", "btnCardLogAnalyse", 0, 666, "TFrmHY_CardLogAnalyse",
     Opens::Modal},
    {"营业分析", "* 会员帐单分析", "btnXiaoFeiAnalyse", 0, 666, "TFrmHY_XiaoFeiAnalyse",
     Opens::Modal},
    {"营业分析", "* 库存销售明细", "btnKuCunItemSaleFx", 0, NoRight, "TFrmPub_KuCunItemSaleFx",
     Opens::Docked},
    {"营业分析", "* 消费下单核查", "btnXiaoFeiXiaDanHeCha", 0, NoRight, "TFrmQT_XiaoFeiXiaDanHeCha",
     Opens::Modal},
};

} // namespace

// The span takes its length from the array, so a new row needs no count changed elsewhere.
std::span<const DeskCommand> mainCommands()
{
    return kMain;
}

std::span<const DeskCommand> csIndexEntries()
{
    return kCsIndex;
}

std::span<const DeskCommand> rptIndexEntries()
{
    return kRptIndex;
}

} // namespace korvane
