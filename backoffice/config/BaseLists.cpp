#include "BaseLists.h"

#include "services/DataServices.h"
#include "services/SilentAbort.h"
#include "ui/DbGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using config::BaseList;

namespace {

GridColumn edit(const char* field, const QString& caption, GridColumn::Kind kind = GridColumn::Text)
{
    return {QString::fromLatin1(field), caption, kind, false};
}
GridColumn shown(const char* field, const QString& caption)
{
    return {QString::fromLatin1(field), caption};
}

// Tabs whose lists come in pairs have their own buttons; the base window's act on the
// others, by tab index.
const QList<BaseList> kTabLists = {
    BaseList::MajorType,  BaseList::GoodsType, BaseList::RoomType,      BaseList::CancelReason,
    BaseList::GiveReason, BaseList::Unit,      BaseList::DlProducePart, BaseList::ProducePart,
    BaseList::MemoType,   BaseList::HandType,  BaseList::BanCi,         BaseList::PlaceType};

} // namespace

TFrmCY_Other::TFrmCY_Other(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCY_Other"));
    setWindowTitle(QStringLiteral("营业基础资料"));
    pgc->setTabText(0, QStringLiteral("营业基础资料"));
    pgcLists = new QTabWidget(TabSheet1);
    pgcLists->setObjectName(QStringLiteral("pgcLists"));
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(pgcLists);

    pgcLists->addTab(twoListTab(BaseList::MajorType,
                                {edit("DishTypeSN", QStringLiteral("编码(2位)")),
                                 edit("DishTypeName", QStringLiteral("大类名称")),
                                 edit("ShowOrder", QStringLiteral("排序"), GridColumn::Integer),
                                 edit("isStop", QStringLiteral("停用"), GridColumn::Check)},
                                BaseList::MinorType,
                                {edit("DishTypeSN", QStringLiteral("编码(2位)")),
                                 edit("DishTypeName", QStringLiteral("小类名称")),
                                 edit("ShowOrder", QStringLiteral("排序"), GridColumn::Integer),
                                 edit("isStop", QStringLiteral("停用"), GridColumn::Check)},
                                {"新增大类", "保存", "删除", "新增小类", "保存", "删除"}),
                     QStringLiteral("1：普通项目类型"));
    pgcLists->addTab(listTab(BaseList::GoodsType,
                             {shown("GoodsTypeID", QStringLiteral("类别编码")),
                              edit("GoodsTypeName", QStringLiteral("类别名称")),
                              edit("ShowOrder", QStringLiteral("排列顺序"), GridColumn::Integer),
                              edit("isStop", QStringLiteral("是否停用"), GridColumn::Check)}),
                     QStringLiteral("2：库存项目类型"));
    pgcLists->addTab(listTab(BaseList::RoomType,
                             {edit("DiningRoomSN", QStringLiteral("类型编码(点菜宝要求2位长度)")),
                              edit("DiningRoomName", QStringLiteral("房台类型")),
                              edit("ShowOrder", QStringLiteral("排列顺序"), GridColumn::Integer)}),
                     QStringLiteral("3：房台床位类型"));
    pgcLists->addTab(
        listTab(BaseList::CancelReason, {edit("ReasonID", QStringLiteral("取消原因编码")),
                                         edit("cancelReason", QStringLiteral("取消原因"))}),
        QStringLiteral("4：下单取消原因"));
    pgcLists->addTab(
        listTab(BaseList::GiveReason, {shown("GiveReasonID", QStringLiteral("赠送原因编码")),
                                       edit("GiveReasonName", QStringLiteral("赠送原因"))}),
        QStringLiteral("5：下单赠送原因"));
    pgcLists->addTab(listTab(BaseList::Unit, {shown("UnitID", QStringLiteral("单位编码")),
                                              edit("UnitName", QStringLiteral("单位名称"))}),
                     QStringLiteral("6：项目单位"));
    pgcLists->addTab(
        listTab(BaseList::DlProducePart, {shown("DlProducePartID", QStringLiteral("传菜部编码")),
                                          edit("DlProducePartName", QStringLiteral("传菜部名称"))}),
        QStringLiteral("7：传菜部"));
    pgcLists->addTab(
        listTab(BaseList::ProducePart, {shown("producePartID", QStringLiteral("出品部编码")),
                                        edit("producePartName", QStringLiteral("出品部名称"))}),
        QStringLiteral("8：出品部"));
    pgcLists->addTab(
        twoListTab(BaseList::MemoType, {edit("DishMemoTypeName", QStringLiteral("做法类别"))},
                   BaseList::Memo,
                   {edit("isMoney", QStringLiteral("收费"), GridColumn::Check),
                    edit("DishMemoSN", QStringLiteral("做法编码(3位)")),
                    edit("DishMemo", QStringLiteral("项目具体做法")),
                    edit("Price", QStringLiteral("单价"), GridColumn::Money),
                    edit("isAgio", QStringLiteral("折扣"), GridColumn::Check),
                    edit("AgioRate", QStringLiteral("缺省折扣率"), GridColumn::Money),
                    edit("LowerAgioRate", QStringLiteral("最低折扣率"), GridColumn::Money),
                    edit("ChengBen", QStringLiteral("成本"), GridColumn::Money)},
                   {"新增类", "保存类", "删除类", "新增项目做法", "保存项目做法", "删除项目做法"}),
        QStringLiteral("9：项目做法"));
    pgcLists->addTab(
        listTab(BaseList::HandType, {shown("HandTypeID", QStringLiteral("锁牌类型编码")),
                                     edit("HandTypeName", QStringLiteral("锁牌类型名称"))}),
        QStringLiteral("10：锁牌类型"));
    pgcLists->addTab(listTab(BaseList::BanCi,
                             {edit("MokuanID", QStringLiteral("营业场所")),
                              edit("BanCiName", QStringLiteral("收银班次名称")),
                              edit("StartTime", QStringLiteral("开始时间")),
                              edit("EndTime", QStringLiteral("结束时间")),
                              edit("ShowOrder", QStringLiteral("排列顺序"), GridColumn::Integer)}),
                     QStringLiteral("11：收银班次"));
    pgcLists->addTab(
        twoListTab(
            BaseList::PlaceType, {edit("PlaceTypeName", QStringLiteral("休闲区域名称"))},
            BaseList::Place, {edit("PlaceName", QStringLiteral("休闲区传菜位置名称"))},
            {"新增区域", "保存区域", "删除区域", "新增传菜位置", "保存传菜位置", "删除传菜位置"}),
        QStringLiteral("12：休闲区传菜位置"));

    // The detail lists follow their master's current row.
    auto follow = [this](BaseList master, std::function<void()> reload) {
        connect(&logic.list(master), &Dataset::rowChanged, this, [this, reload] { guard(reload); });
    };
    follow(BaseList::MajorType, [this] { logic.openMinorTypes(); });
    follow(BaseList::MemoType, [this] { logic.openMemos(); });
    follow(BaseList::PlaceType, [this] { logic.openPlaces(); });

    connect(pgcLists, &QTabWidget::currentChanged, this, [this](int i) { pgcChange(i); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

DbGrid* TFrmCY_Other::makeGrid(BaseList list, QList<GridColumn> columns, QWidget* parent)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(config::baseListSpec(list).table + QStringLiteral("Grid") +
                     (list == BaseList::MinorType ? QStringLiteral("XL") : QString()));
    g->setErrorHandler([this](const QString& m) { ctx().prompt().error(m); });
    g->setDataset(&logic.list(list), std::move(columns));
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grids.insert(list, g);
    return g;
}

QWidget* TFrmCY_Other::listTab(BaseList list, QList<GridColumn> columns)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->addWidget(makeGrid(list, std::move(columns), w));
    return w;
}

QWidget* TFrmCY_Other::twoListTab(BaseList master, QList<GridColumn> masterColumns, BaseList detail,
                                  QList<GridColumn> detailColumns, const QStringList& buttons)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    const BaseList lists[2] = {master, detail};
    QList<GridColumn> cols[2] = {std::move(masterColumns), std::move(detailColumns)};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(w);
        auto* v = new QVBoxLayout(box);
        auto* row = new QHBoxLayout;
        for (int b = 0; b < 3; ++b) {
            auto* btn = new QPushButton(buttons[i * 3 + b], box);
            const QString name =
                QStringLiteral("btn%1_%2")
                    .arg(config::baseListSpec(lists[i]).table)
                    .arg(QStringList({"Add", "Save", "Del"})[b]) +
                (lists[i] == BaseList::MinorType ? QStringLiteral("XL") : QString());
            btn->setObjectName(name);
            btn->setMinimumHeight(40);
            tabButtons.insert(name, btn);
            const BaseList target = lists[i];
            connect(btn, &QPushButton::clicked, this, [this, b, target] {
                guard([this, b, target] {
                    if (b == 0)
                        addTo(target);
                    else if (b == 1)
                        saveList(target);
                    else
                        deleteFrom(target);
                });
            });
            row->addWidget(btn);
        }
        row->addStretch();
        v->addLayout(row);
        v->addWidget(makeGrid(lists[i], cols[i], box));
        l->addWidget(box, i == 0 ? 2 : 3);
    }
    return w;
}

QString TFrmCY_Other::hotelId()
{
    return ctx().pubDm().qryLogin.text(QStringLiteral("HotelID"));
}

void TFrmCY_Other::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.open();
    pgcLists->setCurrentIndex(0);
    pgcChange(0);
}

void TFrmCY_Other::FormClose()
{
    logic.close();
    TFrmPub_UntRightMain::FormClose();
}

BaseList TFrmCY_Other::currentList() const
{
    return kTabLists.value(pgcLists->currentIndex(), BaseList::GoodsType);
}

void TFrmCY_Other::pgcChange(int index)
{
    const bool own = index == 0 || index == 8 || index == 11;
    for (QToolButton* b : {btnAdd, btnDel, BtnSave})
        b->setEnabled(!own);
}

void TFrmCY_Other::btnAddClick()
{
    addTo(currentList());
}

void TFrmCY_Other::btnDelClick()
{
    deleteFrom(currentList());
}

void TFrmCY_Other::BtnSaveClick()
{
    saveList(currentList());
}

void TFrmCY_Other::addTo(BaseList list)
{
    if (const auto refusal = logic.add(list, ctx().clock().now().time(), hotelId())) {
        ctx().prompt().info(*refusal);
        return;
    }
    if (DbGrid* g = grids.value(list))
        g->setFocus();
}

void TFrmCY_Other::saveList(BaseList list)
{
    std::optional<QString> refusal;
    try {
        refusal = logic.save(list, hotelId());
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a base list"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    if (refusal) {
        ctx().prompt().info(*refusal);
        return;
    }
    if (list == BaseList::Place)
        logic.openPlaces();
    // Item categories save without a message, as they always have.
    if (list != BaseList::MajorType && list != BaseList::MinorType)
        ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmCY_Other::deleteFrom(BaseList list)
{
    Dataset& ds = logic.list(list);
    if (ds.isEmpty() && list != BaseList::CancelReason && list != BaseList::GiveReason &&
        list != BaseList::Unit && list != BaseList::DlProducePart &&
        list != BaseList::ProducePart && list != BaseList::BanCi && list != BaseList::RoomType &&
        list != BaseList::HandType)
        return;
    if (const auto refusal = logic.deleteRefusal(list)) {
        ctx().prompt().info(*refusal);
        return;
    }
    switch (list) {
    case BaseList::MemoType:
        if (!ctx().prompt().ask(QStringLiteral("要删除该做法类别和该类别下的做法吗?"),
                                Prompt::Icon::Warning))
            return;
        break;
    case BaseList::PlaceType:
        if (!ctx().prompt().ask(QStringLiteral("要删除该区域和该区域下的传菜位置吗?"),
                                Prompt::Icon::Warning))
            return;
        break;
    case BaseList::MajorType:
    case BaseList::MinorType:
    case BaseList::GoodsType:
    case BaseList::Memo:
    case BaseList::Place:
        break;
    default:
        if (ds.isEmpty()) {
            ConfirmDelete(ds); // tells the operator there is nothing to delete
            return;
        }
        if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
            return;
        break;
    }
    logic.remove(list);
}

} // namespace korvane
