#include "ZelFiliale.h"

#include "WindowRegistry.h"
#include "ui/BaseWindowParts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

using Opens = MainEntry::Opens;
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
    {"仓库管理/单据查询", "btnCkFindBill", 161, "TFrmCK_BillFind", Opens::Modal},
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
    {"固定资产/计提折旧", "btnZcZheJiu", 305, nullptr, Opens::Depreciation},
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
    {"营业后台/推拿沐足房床", "grpRoomSet", 24, "TFrmSN_RoomSet", Opens::Docked, 2001},
    {"营业后台/房台茶座设置", "grpDesktop", 905, "TFrmPub_Desktop", Opens::Docked, 8888},
    {"营业后台/项目配料设置", "grpDishNum", 16, "TFrmCY_DishNum", Opens::Modal},
    {"营业后台/营业基础资料", "grpCyOther", 25, "TFrmCY_Other", Opens::Docked},
    {"营业规则/技师级别提成", "grpWaiterlevelRule", 518, "TFrmSN_WaiterlevelRule", Opens::Docked},
    {"营业规则/温泉排钟规则", "grpWaiterOrderRule", 518, "TFrmOv_WaiterOrderRule", Opens::Docked,
     654987},
    {"营业规则/沐足消费规则", "grpMzConsumeRule", 518, "TFrmMz_ConsumeRule", Opens::Docked, 852369},
    {"营业规则/沐足排钟规则", "grpMzWaiterOrderRule", 518, "TFrmMz_WaiterOrderRule", Opens::Docked,
     369258},
};

struct NamedPart {
    const char* caption;
    const char* objectName;
};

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
struct FunctionEntries {
    const char* code;
    QStringList objectNames;
};

const QList<FunctionEntries> kFunctionEntries = {
    {"AKQGL", {"mnuKaoQin"}},
    {"AGZGL", {"mnuGongZi"}},
    {"ACKGL",
     {"mnuCangKu", "btnYFK", "grpCkWorkFlow", "grpCwPlayment", "grpCheckCpbChengBen",
      "grpWaterItem", "grpDishNum"}},
    {"AZCGL", {"mnuZiChan"}},
};

constexpr int kTagRoomSet = 2001;
constexpr int kTagDesktop = 8888;
constexpr int kTagSpaRule = 654987;
constexpr int kTagFootConsumeRule = 852369;
constexpr int kTagFootOrderRule = 369258;

constexpr int kLeftPanelWidth = 200;

QString menuObjectName(const QString& path)
{
    for (const NamedPart& m : kMenus) {
        if (path == QString::fromUtf8(m.caption))
            return QString::fromLatin1(m.objectName);
    }
    return {};
}

} // namespace

QString MainEntry::caption() const
{
    return QString::fromUtf8(path).section(u'/', -1);
}

bool MainEntry::inGroupBar() const
{
    const QString top = QString::fromUtf8(path).section(u'/', 0, 0);
    for (const NamedPart& g : kGroups) {
        if (top == QString::fromUtf8(g.caption))
            return true;
    }
    return false;
}

std::span<const MainEntry> mainEntries()
{
    return kEntries;
}

TFrmZelFiliale::TFrmZelFiliale(AppContext& ctx, const WindowRegistry& registry, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryTmp(&ctx.branch()), m_registry(registry),
      m_accrueMonthlyDepreciation(registry.accrueMonthlyDepreciation)
{
    setObjectName(QStringLiteral("TFrmZelFiliale"));
    setWindowTitle(QStringLiteral("后台管理"));
    setWindowFlags(Qt::Window);
    // Docked windows are children of this window: they decide what Enter does in them.
    setEnterMovesFocus(false);
    qryTmp.setObjectName(QStringLiteral("qryTmp"));
    BalanceMemberCards = registry.balanceMemberCards;

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildLeftPanel(this);
    layout->addWidget(LeftPanel);

    // The hot spot folds the left bar away and back.
    auto* hotSpot = new QToolButton(this);
    hotSpot->setObjectName(QStringLiteral("LeftPanelHotSpot"));
    hotSpot->setArrowType(Qt::LeftArrow);
    hotSpot->setAutoRaise(true);
    hotSpot->setFocusPolicy(Qt::NoFocus);
    hotSpot->setFixedWidth(12);
    hotSpot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(hotSpot, &QToolButton::clicked, this, [this, hotSpot] {
        LeftPanel->setVisible(LeftPanel->isHidden());
        hotSpot->setArrowType(LeftPanel->isHidden() ? Qt::RightArrow : Qt::LeftArrow);
    });
    layout->addWidget(hotSpot);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    buildTopPanel(right);
    rightLayout->addWidget(Panel1);
    MainPanel = new QWidget(right);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    m_dockLayout = new QVBoxLayout(MainPanel);
    m_dockLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(MainPanel, 1);
    layout->addWidget(right, 1);

    createEntries();
    attachToolMenu();
    updateEnabled();
    resize(1280, 800);
}

TFrmZelFiliale::~TFrmZelFiliale()
{
    // Docked windows go first: they may still reach the main window while closing.
    CloseDocked();
}

void TFrmZelFiliale::showAsMainWindow()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    showFullScreen();
}

void TFrmZelFiliale::buildLeftPanel(QWidget* parent)
{
    LeftPanel = new QWidget(parent);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setFixedWidth(kLeftPanelWidth);
    LeftPanel->setAttribute(Qt::WA_StyledBackground);
    LeftPanel->setStyleSheet(
        QStringLiteral("#LeftPanel { background: #e8eef5; }"
                       "QToolButton[groupHeader=\"true\"] { font-weight: bold; background: #4a6f99;"
                       " color: white; border: none; padding: 6px; text-align: left; }"
                       "QPushButton { text-align: left; padding: 5px 5px 5px 24px; border: none; }"
                       "QPushButton:hover { background: #cfdcec; }"
                       "QPushButton:disabled { color: #9aa3ad; }"));
    auto* v = new QVBoxLayout(LeftPanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    SoftLogoImg = new QLabel(LeftPanel);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    SoftLogoImg->setScaledContents(true);
    SoftLogoImg->setAlignment(Qt::AlignCenter);
    SoftLogoImg->setFixedHeight(110);
    v->addWidget(SoftLogoImg);

    auto* scroll = new QScrollArea(LeftPanel);
    scroll->setObjectName(QStringLiteral("RzGroupBar1"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RzGroupBar1 = scroll;
    auto* bar = new QWidget(scroll);
    bar->setObjectName(QStringLiteral("RzGroupBarContents"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#RzGroupBarContents { background: #e8eef5; }"));
    auto* groups = new QVBoxLayout(bar);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(2);
    for (const NamedPart& g : kGroups) {
        auto* group = new QWidget(bar);
        group->setObjectName(QString::fromLatin1(g.objectName));
        group->setProperty("caption", QString::fromUtf8(g.caption));
        auto* gl = new QVBoxLayout(group);
        gl->setContentsMargins(0, 0, 0, 0);
        gl->setSpacing(0);
        auto* header = new QToolButton(group);
        header->setObjectName(QString::fromLatin1(g.objectName) + QStringLiteral("Header"));
        header->setProperty("groupHeader", true);
        header->setText(QString::fromUtf8(g.caption));
        header->setCheckable(true);
        header->setChecked(true);
        header->setArrowType(Qt::DownArrow);
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        header->setFocusPolicy(Qt::NoFocus);
        auto* items = new QWidget(group);
        auto* il = new QVBoxLayout(items);
        il->setContentsMargins(0, 2, 0, 4);
        il->setSpacing(0);
        connect(header, &QToolButton::toggled, items, [header, items](bool open) {
            items->setVisible(open);
            header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
        gl->addWidget(header);
        gl->addWidget(items);
        groups->addWidget(group);
        m_groupItems.insert(QString::fromUtf8(g.caption), items);
        if (g.objectName == std::string_view("RCGroup"))
            RCGroup = group;
        else if (g.objectName == std::string_view("HTGroup"))
            HTGroup = group;
        else
            RzGroupRule = group;
    }
    groups->addStretch();
    scroll->setWidget(bar);
    v->addWidget(scroll, 1);
}

void TFrmZelFiliale::buildTopPanel(QWidget* parent)
{
    Panel1 = new QWidget(parent);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAttribute(Qt::WA_StyledBackground);
    // The drop-down arrow of a menu button would sit on its caption; the menu opens on click.
    Panel1->setStyleSheet(
        QStringLiteral("#Panel1 { background: #f7f9fc; border-bottom: 1px solid #c5d0dc; }"
                       "#TopToolBar { border: none; background: transparent; spacing: 2px; }"
                       "#TopToolBar QToolButton { padding: 8px 10px; font-size: 10.5pt; }"
                       "#TopToolBar QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* h = new QHBoxLayout(Panel1);
    h->setContentsMargins(4, 4, 16, 4);

    ToolMenu = new QMenu(this);
    ToolMenu->setObjectName(QStringLiteral("ToolMenu"));
    TopToolBar = new QToolBar(Panel1);
    TopToolBar->setObjectName(QStringLiteral("TopToolBar"));
    TopToolBar->setMovable(false);
    TopToolBar->setFloatable(false);
    TopToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    h->addWidget(TopToolBar, 1);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    LabelHotelName = new QLabel(Panel1);
    LabelHotelName->setObjectName(QStringLiteral("LabelHotelName"));
    LabelHotelName->setAlignment(Qt::AlignCenter);
    QFont big = LabelHotelName->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    LabelHotelName->setFont(big);
    LabelOperator = new QLabel(Panel1);
    LabelOperator->setObjectName(QStringLiteral("LabelOperator"));
    LabelOperator->setAlignment(Qt::AlignCenter);
    labels->addWidget(LabelHotelName);
    labels->addWidget(LabelOperator);
    h->addLayout(labels);
}

void TFrmZelFiliale::createEntries()
{
    for (const MainEntry& e : kEntries) {
        QObject* item = e.inGroupBar() ? addGroupItem(e) : addMenuEntry(e);
        item->setObjectName(QString::fromLatin1(e.objectName));
        if (e.tag != 0)
            item->setProperty("tag", e.tag);
        m_entries.append({&e, item});
    }
    for (QWidget* items : std::as_const(m_groupItems))
        static_cast<QVBoxLayout*>(items->layout())->addStretch();
}

QObject* TFrmZelFiliale::addMenuEntry(const MainEntry& entry)
{
    const QString path = QString::fromUtf8(entry.path);
    const int cut = path.lastIndexOf(u'/');
    QMenu* menu = cut < 0 ? ToolMenu : menuFor(path.left(cut));
    auto* action = new QAction(entry.caption(), menu);
    menu->addAction(action);
    if (entry.hidden)
        action->setVisible(false);
    connect(action, &QAction::triggered, this,
            [this, &entry] { guard([this, &entry] { EntryClick(entry); }); });
    return action;
}

QObject* TFrmZelFiliale::addGroupItem(const MainEntry& entry)
{
    QWidget* items = m_groupItems.value(QString::fromUtf8(entry.path).section(u'/', 0, 0));
    auto* button = new QPushButton(entry.caption(), items);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    items->layout()->addWidget(button);
    if (entry.hidden)
        button->hide();
    connect(button, &QPushButton::clicked, this,
            [this, &entry] { guard([this, &entry] { EntryClick(entry); }); });
    return button;
}

QMenu* TFrmZelFiliale::menuFor(const QString& path)
{
    if (QMenu* m = m_menus.value(path))
        return m;
    const int cut = path.lastIndexOf(u'/');
    QMenu* parentMenu = cut < 0 ? ToolMenu : menuFor(path.left(cut));
    auto* menu = new QMenu(path.mid(cut + 1), parentMenu);
    menu->setObjectName(menuObjectName(path));
    parentMenu->addMenu(menu);
    m_menus.insert(path, menu);
    return menu;
}

void TFrmZelFiliale::attachToolMenu()
{
    TopToolBar->clear();
    const QList<QAction*> tops = ToolMenu->actions();
    for (QAction* a : tops) {
        if (!a->isVisible())
            continue;
        TopToolBar->addAction(a);
        if (auto* b = qobject_cast<QToolButton*>(TopToolBar->widgetForAction(a))) {
            b->setObjectName(a->menu() ? a->menu()->objectName() + QStringLiteral("Button")
                                       : a->objectName() + QStringLiteral("Button"));
            b->setPopupMode(QToolButton::InstantPopup);
        }
    }
}

void TFrmZelFiliale::updateEnabled()
{
    for (const auto& [entry, item] : std::as_const(m_entries)) {
        bool enabled = true;
        if (entry->opens == Opens::Depreciation)
            enabled = bool(m_accrueMonthlyDepreciation);
        else if (entry->windowClass)
            enabled = m_registry.contains(QString::fromLatin1(entry->windowClass));
        if (auto* action = qobject_cast<QAction*>(item))
            action->setEnabled(enabled);
        else if (auto* widget = qobject_cast<QWidget*>(item))
            widget->setEnabled(enabled);
    }
}

void TFrmZelFiliale::setAccrueMonthlyDepreciation(std::function<bool(AppContext&)> routine)
{
    m_accrueMonthlyDepreciation = std::move(routine);
    updateEnabled();
}

void TFrmZelFiliale::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    LoadLogo();
    ApplyModuleVisibility();
    m_ready = true;
    DeleteCardImages();

    Dataset& venue = ctx().cyDm().qrySys_System;
    const QString hotel = venue.isOpen() ? venue.text(QStringLiteral("HotelName")) : QString();
    LabelHotelName->setText(QStringLiteral(" ★ ") + hotel + QStringLiteral(" ★ "));
    LabelOperator->setText(ctx().operatorName());

    // The head office may be unreachable; the window works without it.
    if (!ctx().headOffice().isOpen())
        ctx().pubDm().openHeadOffice();
    const QString balance =
        ReadIniValue(QStringLiteral("Member"), QStringLiteral("isBalanceMemberJiFenValue"));
    if (ctx().headOffice().isOpen() && balance == u"y" && BalanceMemberCards) {
        try {
            BalanceMemberCards(ctx());
        } catch (...) {
        }
    }
}

void TFrmZelFiliale::LoadLogo()
{
    // A null pixmap clears the label, which is also the answer to an unreadable picture.
    SoftLogoImg->setPixmap(venueLogo(ctx()));
}

void TFrmZelFiliale::ApplyModuleVisibility()
{
    ctx().cyDm().openMokuan();

    qryTmp.open(QStringLiteral("SELECT BusinessType, isStop FROM Sys_BuziType "
                               "WHERE isMokuan = 'y' OR BusinessType IN ('FDSQ', 'FDPD') "
                               "ORDER BY BusinessType"));
    for (int r = 0; r < qryTmp.rowCount(); ++r) {
        if (qryTmp.valueAt(r, QStringLiteral("isStop")).toString().trimmed() != u"y")
            continue;
        const QString code = qryTmp.valueAt(r, QStringLiteral("BusinessType")).toString().trimmed();
        for (const FunctionEntries& f : kFunctionEntries) {
            if (code == QLatin1String(f.code)) {
                for (const QString& name : f.objectNames)
                    hideEntry(name);
            }
        }
    }
    attachToolMenu();

    qryTmp.open(QStringLiteral("SELECT BusinessType, isStop FROM Sys_BuziType "
                               "WHERE isMokuan = 'm' AND BusinessType IN ('SN', 'MZ') "
                               "ORDER BY BusinessType"));
    bool spaStopped = false;
    bool footStopped = false;
    for (int r = 0; r < qryTmp.rowCount(); ++r) {
        if (qryTmp.valueAt(r, QStringLiteral("isStop")).toString().trimmed() != u"y")
            continue;
        if (qryTmp.valueAt(r, QStringLiteral("BusinessType")).toString().trimmed() == u"SN") {
            hideTagged(kTagSpaRule);
            spaStopped = true;
        } else {
            hideTagged(kTagFootConsumeRule);
            hideTagged(kTagFootOrderRule);
            footStopped = true;
        }
    }
    if (spaStopped && footStopped) {
        RzGroupRule->hide();
        hideTagged(kTagRoomSet);
    }

    qryTmp.open(QStringLiteral("SELECT COUNT(*) AS N FROM Sys_BuziType "
                               "WHERE isStop = 'n' AND isMokuan = 'm' "
                               "AND BusinessType IN ('CY', 'HT', 'YH', 'QP')"));
    if (qryTmp.integer(QStringLiteral("N")) == 0)
        hideTagged(kTagDesktop);
    qryTmp.close();
}

void TFrmZelFiliale::hideEntry(const QString& objectName)
{
    QObject* item = findChild<QObject*>(objectName);
    if (auto* menu = qobject_cast<QMenu*>(item))
        menu->menuAction()->setVisible(false);
    else if (auto* action = qobject_cast<QAction*>(item))
        action->setVisible(false);
    else if (auto* widget = qobject_cast<QWidget*>(item))
        widget->hide();
}

void TFrmZelFiliale::hideTagged(int tag)
{
    for (const auto& [entry, item] : std::as_const(m_entries)) {
        if (entry->tag == tag)
            hideEntry(item->objectName());
    }
}

void TFrmZelFiliale::EntryClick(const MainEntry& entry)
{
    if (entry.right != NoRight && !CheckRight(entry.right))
        return;
    const QString windowClass = QString::fromLatin1(entry.windowClass);
    switch (entry.opens) {
    case Opens::Docked:
        OpenDocked(windowClass);
        break;
    case Opens::Modal:
        OpenModal(windowClass);
        break;
    case Opens::ModalUndocked:
        CloseDocked();
        OpenModal(windowClass);
        break;
    case Opens::ModulesDialog:
        OpenModal(windowClass);
        ApplyModuleVisibility();
        break;
    case Opens::Depreciation:
        if (!m_accrueMonthlyDepreciation)
            return;
        if (m_accrueMonthlyDepreciation(ctx()))
            ctx().prompt().warn(QStringLiteral("本期计提折旧成功!"));
        else
            ctx().prompt().warn(QStringLiteral("本期已经计提折旧!"));
        break;
    case Opens::Exit:
        if (ctx().prompt().ask(QStringLiteral("关闭系统确认?"), Prompt::Icon::None))
            close();
        break;
    }
}

void TFrmZelFiliale::OpenDocked(const QString& windowClass)
{
    if (!m_ready)
        return;
    m_ready = false;
    struct ReadyAgain {
        bool& ready;
        ~ReadyAgain() { ready = true; }
    } readyAgain{m_ready};

    CloseDocked();
    guard([&] {
        const WindowFactory factory = m_registry.lookup(windowClass);
        if (!factory)
            return;
        TFrmPub_UntLogoForm* w = factory(ctx(), MainPanel);
        if (!w)
            return;
        // A child widget, not a window of its own; it frees itself when it closes, which
        // leaves the panel empty.
        w->setParent(MainPanel, Qt::Widget);
        w->setWindowState(Qt::WindowNoState);
        w->setAttribute(Qt::WA_DeleteOnClose);
        m_dockLayout->addWidget(w);
        m_docked = w;
        w->show();
    });
}

void TFrmZelFiliale::CloseDocked()
{
    QPointer<TFrmPub_UntLogoForm> w = m_docked;
    m_docked = nullptr;
    if (!w)
        return;
    // A window that fails or refuses to close is freed all the same.
    try {
        w->close();
    } catch (...) {
    }
    delete w.data();
}

void TFrmZelFiliale::OpenModal(const QString& windowClass)
{
    const WindowFactory factory = m_registry.lookup(windowClass);
    if (!factory)
        return;
    // The dialog may free itself on close; the guard frees it otherwise, also on errors.
    struct FreeAfter {
        QPointer<TFrmPub_UntLogoForm> w;
        ~FreeAfter() { delete w.data(); }
    } dialog{factory(ctx(), this)};
    if (dialog.w)
        ctx().dialogs().exec(*dialog.w);
}

void TFrmZelFiliale::DeleteCardImages()
{
    // On a worker so that start-up never waits for the folder; nothing is reported. Only
    // the folder's own files: sub-folders hold pictures that are kept.
    const QString dir = ctx().tempImageDir();
    QThreadPool::globalInstance()->start([dir] {
        const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& f : files) {
            if (f.suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
                QFile::remove(f.absoluteFilePath());
        }
    });
}

} // namespace korvane
