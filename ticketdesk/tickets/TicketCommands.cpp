/*
 * Keeps the main window's buttons and menu entries in one constant array, handed out whole or
 * searched by object name. An entry belongs to a menu purely by text: its first field repeats the
 * objectName of a tool button. The array lasts as long as the program, so the span and the
 * pointers given out stay valid.
 */
#include "TicketCommands.h"

#include <cstring>

namespace korvane {

namespace {

using Opens = TicketCommand::Opens;
constexpr int NoRight = TicketCommand::NoRight;

// Order matters, as it is the order of the buttons and of the entries within a menu. Renaming a
// button's objectName means changing its entries too: btnShiWuGL is repeated in four of them.
// Entries that leave out the last field get no separator.
const TicketCommand kMain[] = {
    {"", "系统", "btnClientServiceGL", NoRight, nullptr, Opens::Menu, true},
    {"", "售票", "btnQianTai", NoRight, nullptr, Opens::Menu, true},
    {"", "退票", "ToolButton1", 9, "TFrmQT_TuiDoorTicket", Opens::Modal, true},
    {"", "外卖", "btnMaiWai", 904, "TFrmWm_WaiMaiCenter", Opens::Child, true},
    {"", "分析", "btnShiWuGL", NoRight, nullptr, Opens::Menu, true},
    {"", "锁屏", "btnLock", NoRight, "TFrmSys_MulAudioPicShow", Opens::LockScreen, true},
    {"", " 退出", "btnExit", NoRight, nullptr, Opens::Exit},

    {"btnClientServiceGL", "佣金管理", "btnRongJinGL", 5, "TFrmPub_CheckRakeoff", Opens::Modal},
    {"btnClientServiceGL", "临时取钞", "btnLsQc", 5, "TFrmPub_CheckDeposit", Opens::Modal},
    {"btnClientServiceGL", "客服提醒", "btnClientServer", NoRight, "TFrmCs_TodayAwoke",
     Opens::Modal},
    {"btnClientServiceGL", "会员查卡", "btnFindCard", NoRight, "TFrmCs_FindCardInfo", Opens::Modal},
    {"btnClientServiceGL", "本机参数", "btnLocalconfig", 14, "TFrmXD_LocalConfig",
     Opens::OwnWindow},
    {"btnClientServiceGL", "个性设置", "btnPersonInfo", NoRight, "TFrmSys_ModPersonInfo",
     Opens::Modal},
    {"btnClientServiceGL", "本机打印机", "btnLocalPrint", 12, "TFrmCY_ProducePrn", Opens::Modal},

    {"btnQianTai", "印刷门票销售", "btnXiaoDan", 5, "TFrmQT_SaleDoorTicket", Opens::Modal},
    {"btnQianTai", "条码门票打印销售", "btnDmMp", 5, "TFrmQT_TMDoorMpXs", Opens::Modal},
    {"btnQianTai", "ID卡门票感应销售", "btnIdMp", 5, "TFrmQT_IdDoorMpXs", Opens::Modal},

    {"btnShiWuGL", "收银交班表", "btnChangeClass", 676, "TFrmJs_ChangeClass", Opens::Child},
    {"btnShiWuGL", "客流量分析", "btnClientFx", NoRight, "TFrmQT_ClientFluxFx", Opens::Child},
    {"btnShiWuGL", "销售分析表", "btnItemSaleFx", 80, "TFrmQT_ItemSaleFxReport", Opens::Child},
    {"btnShiWuGL", "待验票明细", "btnNoYanPiao", NoRight, "TFrmJs_NotYanPiaoDetail", Opens::Child},
};

} // namespace

std::span<const TicketCommand> ticketMainCommands()
{
    return kMain;
}

const TicketCommand* ticketCommand(const char* objectName)
{
    // The comparison is exact, including case, so "btnLsQc" is found and "btnlsqc" is not. The
    // name must not be null, and object names have to stay unique because the first match wins.
    for (const TicketCommand& c : kMain)
        if (std::strcmp(c.objectName, objectName) == 0)
            return &c;
    return nullptr;
}

} // namespace korvane
