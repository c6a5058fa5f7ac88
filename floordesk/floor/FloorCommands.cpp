/*
 * Supplies the fixed list of commands from which the floor window builds its button column and the
 * "其它" menu, and against which it matches keys. Row order is screen order, and the Menu row must
 * stand ahead of the inMenu rows: buildCommands creates the drop-down when it meets that row and
 * skips entries that come earlier.
 */
#include "FloorCommands.h"

#include <Qt>

namespace korvane {

namespace {

using D = FloorCommand::Does;
// With this right CommandClick makes no rights check; needsPresence still applies on its own.
constexpr int None = FloorCommand::NoRight;

// Keys other than 0 must differ, as keyPressEvent runs the first row that matches. The two flags
// before the last are read for Modal rows: "5 调牌下单" needs the operator present and right 4, then
// opens its window with the gate closed and refreshes afterwards.
constexpr FloorCommand commands[] = {
    {"+ 离 开 ", "btnLogin", Qt::Key_Plus, false, None, nullptr, D::Login, nullptr, nullptr,
     false, false, false},
    {"2 查技师", "btnWaiterStatus", Qt::Key_2, true, None, nullptr, D::Modal,
     "TFrmSN_WaiterStatus", nullptr, true, true, false},
    {"4 散客派工", "btnAdd", Qt::Key_4, true, 19, nullptr, D::WalkIn, nullptr, nullptr, false,
     true, false},
    {"5 调牌下单", "btnXiaoDan", Qt::Key_5, true, 4, nullptr, D::Modal, "TFrmOv_TnXiaoDan",
     nullptr, true, true, false},
    {"6 技师预约", "btnWaiterYuYue", Qt::Key_6, true, 15, nullptr, D::Modal,
     "TFrmOv_WaiterDaoPai", nullptr, true, true, false},
    {"7 锁牌留言", "btnLeaveHandLog", Qt::Key_7, true, 37, "没有权限!请与系统管理员联系!",
     D::Modal, "TFrmSN_LeaveHandLog", nullptr, true, true, false},
    {"8 刷 新 ", "btnShuXinStatus", Qt::Key_8, false, None, nullptr, D::Refresh, nullptr,
     nullptr, false, true, false},
    {"[A]状态通道", "btnQuickFindStatus", Qt::Key_A, true, None, nullptr, D::Modal,
     "TFrmOv_QuickStatusFind", nullptr, true, true, false},
    {"[B] 清 房", "btnClearRoom", Qt::Key_B, true, 703, nullptr, D::RoomState, nullptr, "QF",
     false, true, false},
    {"[C] 脏 房", "btnZangFang", Qt::Key_C, true, 703, nullptr, D::RoomState, nullptr, "ZF",
     false, true, false},
    {"[D] 过夜房", "btnGyFang", Qt::Key_D, true, 703, nullptr, D::RoomState, nullptr, "GYF",
     false, true, false},
    {"[E]操作监控", "btnKeyOperate", Qt::Key_E, false, None, nullptr, D::Modal,
     "TFrmQT_KeyOperateLog", nullptr, false, false, false},
    {"[P]消费核单", "btnXiaoFeiHd", Qt::Key_P, true, None, nullptr, D::Modal,
     "TFrmOv_XiaoFeiChaDan", nullptr, true, false, false},
    {"其它", "btnOther", 0, false, None, nullptr, D::Menu, nullptr, nullptr, false, false,
     false},
    {"Esc 退出", "btnExit", Qt::Key_Escape, true, None, nullptr, D::Exit, nullptr, nullptr,
     false, false, false},
    {"技师评估", "btnTouShuSzFx", 0, true, 702, nullptr, D::Modal, "TFrmSN_WaiterAppraise",
     nullptr, true, false, true},
    {"异常解锁", "btnUnLock", 0, true, 907, nullptr, D::Modal, "TFrmSN_ExceptUnLockHand",
     nullptr, true, false, true},
    {"改房床数", "btnChangeBedNumber", 0, true, 703, nullptr, D::Modal,
     "TFrmSN_ChangeBedNumber", nullptr, true, true, true},
    {"工  程  房", "MenuItem3", 0, true, 703, nullptr, D::RoomState, nullptr, "GCF", false,
     true, true},
    {"个性设置", "btnPersonInfo", 0, true, None, nullptr, D::Modal, "TFrmSys_ModPersonInfo",
     nullptr, true, false, true},
    {"本机参数", "btnLocalConfig", 0, true, 14, nullptr, D::Modal, "TFrmOv_MzConfig", nullptr,
     true, false, true},
    {"本机打印机", "btnPrintConfig", 0, true, 12, nullptr, D::Modal, "TFrmCY_ProducePrn",
     nullptr, true, false, true},
};

} // namespace

std::span<const FloorCommand> floorCommands()
{
    // The span views the static array without copying it, so references to its rows, such as those
    // the click handlers capture, stay valid for the whole run.
    return commands;
}

} // namespace korvane
