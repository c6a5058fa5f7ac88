#include "ItemChooser.h"

#include "ui/DbGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

QPushButton* chooserButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(110, 52);
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("font-size: 16px;"));
    return b;
}

void addChooserTree(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<ChooserNode>& nodes)
{
    for (const ChooserNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.caption);
        item->setData(0, Qt::UserRole, n.data);
        addChooserTree(item, tree, n.children);
    }
}

void styleChooserGrid(DbGrid* grid)
{
    grid->setStyleSheet(QStringLiteral("font-size: 16px;"));
    grid->verticalHeader()->setDefaultSectionSize(40);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
}

} // namespace

TFrmCY_DishChoice::TFrmCY_DishChoice(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCY_DishChoice"));
    setWindowTitle(QStringLiteral("选择营业项目"));
    setEnterMovesFocus(false);
    resize(900, 600);
    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->header()->hide();
    tv->setStyleSheet(QStringLiteral("font-size: 16px;"));
    DataGrid = new DbGrid(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    styleChooserGrid(DataGrid);
    BtnOk = chooserButton(this, "BtnOk", QStringLiteral(" + 确定"));
    BtnCancel = chooserButton(this, "BtnCancel", QStringLiteral(" Esc 取消"));
    btnNext = chooserButton(this, "btnNext", QStringLiteral("↓"));
    btnPrv = chooserButton(this, "btnPrv", QStringLiteral("↑"));
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { guard([this] { BtnCancelClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] {
        if (m_logic)
            m_logic->list.next();
    });
    connect(btnPrv, &QPushButton::clicked, this, [this] {
        if (m_logic)
            m_logic->list.prior();
    });
    connect(tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* i) { guard([this, i] { tvChange(i); }); });
    connect(DataGrid, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnOkClick(); }); });

    auto* split = new QSplitter(this);
    split->addWidget(tv);
    split->addWidget(DataGrid);
    split->setStretchFactor(1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrv);
    buttons->addWidget(btnNext);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
}

TFrmCY_DishChoice::~TFrmCY_DishChoice() = default;

void TFrmCY_DishChoice::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    m_logic = std::make_unique<ItemChooserLogic>(ctx(), Purpose, MokuanID);
    MokuanID = m_logic->module();
    const QList<ChooserNode> tree = m_logic->loadTree();
    tv->blockSignals(true);
    tv->clear();
    addChooserTree(nullptr, tv, tree);
    tv->expandAll();
    tv->blockSignals(false);
    ItemTypeFlg = m_logic->kind;
    DataGrid->setDataset(
        &m_logic->list, {{QStringLiteral("ItemID"), QStringLiteral("项目编码")},
                         {QStringLiteral("ItemName"), QStringLiteral("项目名称")},
                         {QStringLiteral("UnitID"), QStringLiteral("单位")},
                         {QStringLiteral("MokuanID"), QStringLiteral("营业场所")},
                         {QStringLiteral("ItemPrice"), QStringLiteral("单价"), GridColumn::Money}});
    DataGrid->setColumnWidth(1, 260);
}

void TFrmCY_DishChoice::tvChange(QTreeWidgetItem* item)
{
    if (!item || !m_logic)
        return;
    m_logic->select(item->data(0, Qt::UserRole).toString());
    ItemTypeFlg = m_logic->kind;
}

void TFrmCY_DishChoice::BtnOkClick()
{
    if (!m_logic || m_logic->list.isEmpty())
        return;
    Dataset& l = m_logic->list;
    QString unit = l.text(QStringLiteral("UnitID"));
    if (l.text(QStringLiteral("isPriceByUnit")) == u"y") {
        TFrmCY_BuyPriceByUnit units(ctx(), this);
        units.MokuanID = l.text(QStringLiteral("MokuanID"));
        units.DishSN = l.text(QStringLiteral("ItemID"));
        units.DishTypeFlag = QStringLiteral("NOR");
        units.DishName = l.text(QStringLiteral("ItemName"));
        ctx().dialogs().exec(units);
        if (units.UnitID.isEmpty() || units.UnitID == u"n")
            return;
        unit = units.UnitID;
    }
    ItemID = l.text(QStringLiteral("ItemID"));
    ItemName = l.text(QStringLiteral("ItemName"));
    UnitID = unit;
    MokuanID = l.text(QStringLiteral("MokuanID"));
    bool ok = false;
    ItemPrice = l.value(QStringLiteral("ItemPrice")).toDouble(&ok);
    if (!ok)
        ItemPrice = 0;
    ItemTypeFlg = m_logic->kind;
    accept();
}

void TFrmCY_DishChoice::BtnCancelClick()
{
    ItemID.clear();
    ItemName.clear();
    reject();
}

void TFrmCY_DishChoice::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Plus) {
        guard([this] { BtnOkClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        BtnCancelClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

TFrmCY_BuyPriceByUnit::TFrmCY_BuyPriceByUnit(AppContext& ctx, QWidget* parent)
    : QDialog(parent), qryPrice(&ctx.branch()), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrmCY_BuyPriceByUnit"));
    setWindowTitle(QStringLiteral("项目多单位"));
    resize(520, 420);
    DataGrid = new DbGrid(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    styleChooserGrid(DataGrid);
    BtnOk = chooserButton(this, "BtnOk", QStringLiteral("Enter 确定"));
    BtnCancel = chooserButton(this, "BtnCancel", QStringLiteral("Esc 取消"));
    btnArrUp = chooserButton(this, "btnArrUp", QStringLiteral("↓"));
    btnArrDown = chooserButton(this, "btnArrDown", QStringLiteral("↑"));
    auto run = [this](const std::function<void()>& f) {
        try {
            f();
        } catch (const DbError& e) {
            m_ctx.prompt().error(e.message());
        }
    };
    connect(BtnOk, &QPushButton::clicked, this, [this, run] { run([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(btnArrUp, &QPushButton::clicked, this, [this] { qryPrice.next(); });
    connect(btnArrDown, &QPushButton::clicked, this, [this] { qryPrice.prior(); });
    connect(DataGrid, &QAbstractItemView::doubleClicked, this,
            [this, run] { run([this] { BtnOkClick(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnArrDown);
    buttons->addWidget(btnArrUp);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DataGrid, 1);
    layout->addLayout(buttons);
}

void TFrmCY_BuyPriceByUnit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    try {
        FormShow();
    } catch (const DbError& e) {
        m_ctx.prompt().error(e.message());
    }
}

void TFrmCY_BuyPriceByUnit::FormShow()
{
    if (MokuanID.trimmed().isEmpty())
        MokuanID = m_ctx.moduleCode();
    openPricesByUnit(qryPrice, MokuanID, DishSN, DishTypeFlag);
    DataGrid->setDataset(&qryPrice,
                         {{QStringLiteral("UnitID"), QStringLiteral("单位")},
                          {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money}});
    setWindowTitle(QStringLiteral("【") + DishName + QStringLiteral("】不同单位的价格明细"));
    DataGrid->setFocus();
}

void TFrmCY_BuyPriceByUnit::BtnOkClick()
{
    if (qryPrice.isEmpty()) {
        m_ctx.prompt().info(QStringLiteral("后台项目设置不正确!"));
        return;
    }
    UnitID = qryPrice.text(QStringLiteral("UnitID"));
    ChengBen = qryPrice.money(QStringLiteral("ChengBen"));
    Price = qryPrice.money(QStringLiteral("Price"));
    accept();
}

void TFrmCY_BuyPriceByUnit::BtnCancelClick()
{
    UnitID.clear();
    ChengBen = Money();
    Price = Money();
    reject();
}

void TFrmCY_BuyPriceByUnit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        try {
            BtnOkClick();
        } catch (const DbError& e) {
            m_ctx.prompt().error(e.message());
        }
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        BtnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

TFrmCY_ChoiceProducePart::TFrmCY_ChoiceProducePart(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryProducePart(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCY_ChoiceProducePart"));
    setWindowTitle(QStringLiteral("选择出品部门"));
    resize(460, 420);
    DataGrid = new DbGrid(this);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    styleChooserGrid(DataGrid);
    BtnOk = chooserButton(this, "BtnOk", QStringLiteral("确定"));
    BtnClose = chooserButton(this, "BtnClose", QStringLiteral("关闭"));
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
    connect(DataGrid, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnOkClick(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DataGrid, 1);
    layout->addLayout(buttons);
}

void TFrmCY_ChoiceProducePart::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    openProduceParts(qryProducePart);
    DataGrid->setDataset(&qryProducePart,
                         {{QStringLiteral("producePartID"), QStringLiteral("出品部编码")},
                          {QStringLiteral("producePartName"), QStringLiteral("出品部名称")}});
}

void TFrmCY_ChoiceProducePart::BtnOkClick()
{
    if (qryProducePart.isEmpty()) {
        ctx().prompt().info(QStringLiteral("资料为空!"));
        return;
    }
    ProducePartID = qryProducePart.text(QStringLiteral("producePartID"));
    ProducePartName = qryProducePart.text(QStringLiteral("producePartName"));
    accept();
}

void TFrmCY_ChoiceProducePart::BtnCloseClick()
{
    ProducePartID.clear();
    ProducePartName.clear();
    reject();
}

} // namespace korvane
