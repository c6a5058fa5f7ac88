// The numbered module rights of the rights window: its 143 boxes, page by page.
#include "RightCatalog.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace korvane::config {

namespace {

using Item = std::pair<const char16_t*, QList<int>>;

// Appends one box per item in the order given, all with the same page and group. The order
// matters, because the window keeps its check boxes in catalogue order.
void addGroup(QList<RightBox>& boxes, const QString& page, const QString& group,
              std::initializer_list<Item> items)
{
    for (const Item& item : items)
        boxes.append({page, group, QString::fromUtf16(item.first), item.second});
}

// Builds the whole catalogue in display order. The ids are what Sys_popedom stores as ModuleID, so
// a caption can be reworded freely, while a changed id would cut operators off from the rights
// they already hold.
QList<RightBox> buildBoxes()
{
    // Each page caption is defined once and shared by its groups, so boxes of one page carry
    // exactly the same text.
    const QString front = QStringLiteral("(一)前台权限");
    const QString backOne = QStringLiteral("(二)后台权限");
    const QString backTwo = QStringLiteral("(三)后台权限");
    const QString warehouse = QStringLiteral("(四)仓库权限");
    const QString reports = QStringLiteral("(五)报表权限");

    QList<RightBox> boxes;
    // The groups below add up to 143 boxes. The number only reserves space; a box more or less
    // still works.
    boxes.reserve(143);
    // An empty group caption marks boxes that stand directly on the page. Two entries here share
    // one caption and differ only by id, 2000 and 2003, so a caption alone cannot identify a
    // right.
    addGroup(boxes, front, QString(),
             {{u"开牌/开台/开房", {3}},
              {u"前台或楼面下单", {4}},
              {u"收银结帐/门票销售", {5}},
              {u"手写单", {6}},
              {u"收银：异常清房台", {8}},
              {u"技师预约取消/房台预订取消/门票退票/手工入场", {9}},
              {u"下单：修改套餐", {11}},
              {u"出品部打印机设置", {12}},
              {u"收银：财务锁单", {13}},
              {u"本机参数", {14}},
              {u"房台预订/技师预约", {15}},
              {u"推拿沐足：VIP派工+VIP下单", {17}},
              {u"推拿沐足：楼面派工通知", {18}},
              {u"推拿沐足：下单派工+团体派工", {19}},
              {u"改卡单号", {20}},
              {u"空牌先走，后走者买单", {27}},
              {u"收取押金", {28}},
              {u"锁牌转帐", {29}},
              {u"保险箱", {30}},
              {u"物品寄存", {31}},
              {u"锁牌留言", {37}},
              {u"改助手公共信息", {38}},
              {u"物品租借", {41}},
              {u"失(拾)物管理", {42}},
              {u"前台：修改项目单价", {270}},
              {u"推拿沐足：技师小费", {519}},
              {u"换锁牌/换房台/换房床", {520}},
              {u"开单：并单/拆单/组合", {706}},
              {u"灯控箱开灯清房/开关控制", {901}},
              {u"前台：单项买单", {902}},
              {u"前台吧台存酒", {903}},
              {u"外卖登记下单结帐", {904}},
              {u"普通项目出品沽清", {906}},
              {u"开单：异常解锁", {907}},
              // beside the label "非会员客户："
              {u"新增/编辑/删除", {2000}},
              // beside the label "名片管理："
              {u"新增/编辑/删除", {2003}},
              {u"印暂结单", {8888}}});
    // Group captions differ from each other across all pages, which the window needs because it
    // looks its group boxes up by caption alone.
    addGroup(boxes, front, QStringLiteral("钟房权限"),
             {{u"技师排钟/上钟控制", {7}},
              {u"技师休假销假/报走/报到/加班报到/加班报走", {10}},
              {u"技师分组分班/队列班次资料设置/技师休闲室与生活照设置", {602}},
              {u"技师请假销假", {677}},
              {u"钟房上钟控制权限", {701}},
              {u"投诉管理/技师评估", {702}},
              {u"异常处理(房态异常/技师状态异常)/清房/脏房/改占用床数", {703}}});
    // Ids do not follow the pages: 905 belongs here, while its neighbours 901 to 904, 906 and 907
    // are front-desk rights.
    addGroup(boxes, backOne, QStringLiteral("营业后台"),
             {{u"普通营业项目设置", {21}},
              {u"时段特价项目设置", {22}},
              {u"库存类商品设置", {23}},
              {u"桑拿沐足房床设置", {24}},
              {u"营业基础资料", {25}},
              {u"计时计价项目设置", {26}},
              {u"套餐套菜设置", {271}},
              {u"桑拿锁牌设置", {517}},
              {u"厢房台位设置", {905}}});
    // The run from 781 to 788 has a gap at 787, which is ticked under personnel together with 789.
    addGroup(boxes, backOne, QStringLiteral("考勤管理"),
             {{u"考勤制度", {781}},
              {u"加班登记", {782}},
              {u"考勤机设置", {783}},
              {u"手工签卡", {784}},
              {u"考勤数据采集", {785}},
              {u"班制设置", {786}},
              {u"员工考勤卡管理", {788}}});
    addGroup(boxes, backOne, QStringLiteral("套票套券"),
             {{u"套票类别", {880}},
              {u"套票管理/套票销售", {881}},
              {u"套券类别", {882}},
              {u"套券管理/套券销售", {883}},
              {u"套票套券消费查詢分析", {884}}});
    // Ungrouped boxes again, as on the first page; the page caption is what keeps the two sets
    // apart.
    addGroup(boxes, backOne, QString(),
             {{u"项目配料设置", {16}},
              {u"消费规则/提成制度/技师等级/排钟规则", {518}},
              {u"出品部成本核算", {6888}}});
    // Id 2 is the right for rights management itself.
    addGroup(boxes, backTwo, QStringLiteral("系统管理"),
             {{u"权限管理", {2}},
              {u"投入使用前的清机", {70}},
              {u"系统设置", {71}},
              {u"数据库备份", {72}},
              {u"清除部分营业数据", {991}},
              {u"清除仓库的测试数据", {992}}});
    addGroup(boxes, backTwo, QStringLiteral("会员管理"),
             {{u"充值卡/充值副卡管理", {800}},
              {u"卡类充值中补印充值单", {801}},
              {u"卡类充值管理", {802}},
              {u"会员基础资料", {803}},
              {u"积分卡管理", {804}},
              {u"挂帐客户管理", {805}},
              {u"卡挂失积分等", {806}},
              {u"计次卡管理", {808}},
              {u"前台卡类发卡", {999}},
              {u"积分兑换", {1999}}});
    // The last box carries two ids, 207 and 900, so one tick stands for both. The caption for 206
    // also appears under the member group with id 803; they are separate rights.
    addGroup(boxes, backTwo, QStringLiteral("出纳管理"),
             {{u"出纳帐户设置", {201}},
              {u"收支管理/员工借款", {202}},
              {u"应收款", {203}},
              {u"应付款", {204}},
              {u"日记流水帐薄", {205}},
              {u"会员基础资料", {206}},
              {u"收支/员工借款/员工奖惩审核", {207, 900}}});
    // Entering and approving are separate rights: 402 and 407 for rewards and penalties, 787 and
    // 789 for leave.
    addGroup(boxes, backTwo, QStringLiteral("人事管理"),
             {{u"员工档案管理", {401}},
              {u"员工奖惩管理", {402}},
              {u"员工变动管理", {403}},
              {u"员工离职管理", {404}},
              {u"人事基础资料", {406}},
              {u"员工奖惩审核", {407}},
              {u"员工请假管理", {787}},
              {u"员工请假审核", {789}}});
    addGroup(boxes, backTwo, QStringLiteral("工资管理"),
             {{u"工资项目定义", {681}},
              {u"基准工资设置", {682}},
              {u"每月工资发放", {683}},
              {u"银行代发工资", {684}},
              {u"工资制度", {685}}});
    addGroup(boxes, backTwo, QStringLiteral("固定资产管理"),
             {{u"资产登记", {301}},
              {u"资产变动", {302}},
              {u"资产减少", {303}},
              {u"基础资料设置", {304}},
              {u"计提折旧/折旧明细", {305}}});
    addGroup(boxes, warehouse, QStringLiteral("库存管理"),
             {{u"采购订单、采购管理、部门直拨单、采购退货", {103}},
              {u"领料出库、部门报损、部门消耗、退料入库", {105}},
              {u"仓库调拨", {111}},
              {u"仓库盘点/吧台盘点", {112}},
              {u"库存调价", {113}},
              {u"货品类别设置/货品设置", {115}},
              {u"货品库存/分仓库存/吧台库存", {116}},
              {u"供应商设置、供应商价格定义", {118}},
              {u"仓库、货品单位等资料设置", {119}},
              {u"库存报警", {160}},
              {u"吧台食品申请/分店货品申请/酒水拆分", {162}}});
    // The approval counterparts of the stock group above: 106 approves the documents of 103, 107
    // those of 105, 125 the transfers of 111, 126 the price changes of 113 and 127 the stocktakes
    // of 112.
    addGroup(boxes, warehouse, QStringLiteral("仓库审核权限"),
             {{u"采购订单、采购管理、部门直拨单、采购退货审核", {106}},
              {u"领料出库、部门报损、部门消耗、退料入库审核", {107}},
              {u"仓库调拨、吧台补货、总店货品收货审核", {125}},
              {u"库存调价审核", {126}},
              {u"仓库盘点、吧台盘点审核", {127}}});
    // Four of these five boxes hold a pair of ids, such as 73 and 132. Code that reads or stores a
    // tick has to go through the whole list and not just its first id.
    addGroup(boxes, warehouse, QStringLiteral("仓库分析"),
             {{u"供应商供货汇总、供应商供货明细", {73, 132}},
              {u"仓库库存汇总表、出品部库存分析表", {75, 134}},
              {u"货品采购汇总、货品采购明细", {76, 135}},
              {u"组织部门领料分析、员工领料分析", {78, 137}},
              {u"单据查询、货品最近进价、货品价格分析", {161}}});
    addGroup(boxes, reports, QStringLiteral("营业分析"),
             {{u"开单取消表/开单单据核查表", {32}},
              {u"项目销售月汇总对比分析", {33}},
              {u"酒吧夜总会客人存酒分析", {36}},
              {u"项目分类汇总/明细/销售排行/做法加收/套菜出品/做法加收", {80}},
              {u"下单取消/赠送项目分析", {82}},
              {u"部门工资汇总表/工资发放签名表/人员类别工资汇总表", {99}}});
    // Ids 676 here and 677 in the first page's group are neighbours by number only; one is a
    // cashier report, the other technicians' leave.
    addGroup(boxes, reports, QStringLiteral("财务分析"),
             {{u"结帐虚收审核/明细表", {39}},
              {u"技师业绩相关的所有分析报表", {50}},
              {u"结帐单据核查表/重结帐监控表/信用卡结帐明细表", {88}},
              {u"营业日报表/营业场所分析/营业综合分析/营业额对比分析", {89}},
              {u"员工推销提成分析/服务员下单业绩分析", {92}},
              {u"会员相关的所有分析报表", {666}},
              {u"收银交班表/收银员日报表/收银帐单简明表", {676}}});
    return boxes;
}

} // namespace

// Returns a reference to the one shared list, so callers can keep it or point into it for as long
// as the program runs.
const QList<RightBox>& rightBoxes()
{
    // Built at the first call and then reused; the language makes sure that this happens only
    // once, even with several threads.
    static const QList<RightBox> boxes = buildBoxes();
    return boxes;
}

// Flattens the boxes into plain ids. As five boxes carry two ids each, 143 boxes give 148 ids.
QList<int> allModuleIds()
{
    QList<int> ids;
    for (const RightBox& box : rightBoxes())
        ids += box.ids;
    // The sort has to come first, because std::unique drops only equal neighbours. It also turns
    // page order into number order, so the result begins with 2, 3, 4.
    std::sort(ids.begin(), ids.end());
    // No id occurs twice in the tables above, so this removes nothing now; it keeps the result
    // free of repeats if two boxes ever share an id.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace korvane::config
