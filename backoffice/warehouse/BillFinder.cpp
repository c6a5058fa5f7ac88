/*
 * Builds the search window in code, turns its fields into one BillFindConditions, and shows the
 * lines that the logic's find loads into qryBill. FormShow sets the date range and fills three
 * pick lists from the database, so it has to run before the first query. The query button collects
 * the conditions and reloads qryBill. The detail button and a double click on the grid share one
 * path, which opens the report of the bill on qryBill's current row and so depends on what the
 * last query loaded.
 */
#include "BillFinder.h"

#include "report/TFrmRpt_PubReport.h"
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Shows the name and keeps the code as item data, which conditions() reads back through
// currentData. The blank first entry carries an empty code, which find takes as no condition.
// Clearing first keeps a repeated call from doubling the list.
void fillPicks(QComboBox* box, const QList<std::pair<QString, QString>>& rows)
{
    box->clear();
    box->addItem(QString(), QString());
    for (const auto& [code, name] : rows)
        box->addItem(name, code);
}

} // namespace

TFrmCK_BillFind::TFrmCK_BillFind(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCK_BillFind"));
    setWindowTitle(QStringLiteral("单据查询"));
    pgc->setTabText(0, QStringLiteral("单据查询"));
    // The finder changes no bill, so the base window's add, delete and save buttons are hidden.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnQuery = addToolButton(QStringLiteral("btnQuery"), QStringLiteral("查询"));
    btnDetail = addToolButton(QStringLiteral("btnDetail"), QStringLiteral("单据明细"));
    btnReset = addToolButton(QStringLiteral("btnReset"), QStringLiteral("重置"));

    auto* layout = new QVBoxLayout(TabSheet1);
    auto* heading = new QLabel(QStringLiteral(">>仓库业务单据查询"), TabSheet1);
    heading->setObjectName(QStringLiteral("LblHeading"));
    layout->addWidget(heading);
    auto* form = new QGridLayout;
    const auto lineEdit = [this](const QString& name) {
        auto* e = new QLineEdit(TabSheet1);
        e->setObjectName(name);
        return e;
    };
    const auto combo = [this](const QString& name) {
        auto* c = new QComboBox(TabSheet1);
        c->setObjectName(name);
        return c;
    };
    dtpStart = new QDateEdit(TabSheet1);
    dtpStart->setObjectName(QStringLiteral("dtpStart"));
    dtpEnd = new QDateEdit(TabSheet1);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit* d : {dtpStart, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    EdtGoods = lineEdit(QStringLiteral("EdtGoods"));
    EdtAuditor = lineEdit(QStringLiteral("EdtAuditor"));
    EdtYsBillID = lineEdit(QStringLiteral("EdtYsBillID"));
    EdtBillID = lineEdit(QStringLiteral("EdtBillID"));
    CmbGoodsType = combo(QStringLiteral("CmbGoodsType"));
    CmbProvider = combo(QStringLiteral("CmbProvider"));
    CmbProducePart = combo(QStringLiteral("CmbProducePart"));
    CmbStatus = combo(QStringLiteral("CmbStatus"));
    // The order matters: conditions() reads the status by position, 1 for pending and 2 for
    // audited, so a new entry in between would shift the meaning.
    CmbStatus->addItems({QStringLiteral("全部"), QStringLiteral("待审核"), QStringLiteral("已审核")});
    CmbKind = combo(QStringLiteral("CmbKind"));
    // These entries carry no item data. Their text is itself the condition, which billTypesOf
    // compares with the names in the kind table.
    CmbKind->addItems(warehouse::BillFinderLogic::kindNames());
    const QList<std::pair<QString, QWidget*>> fields{
        {QStringLiteral("开始日期"), dtpStart},       {QStringLiteral("结束日期"), dtpEnd},
        {QStringLiteral("单据类型"), CmbKind},        {QStringLiteral("单据状态"), CmbStatus},
        {QStringLiteral("货品编码/货品名称"), EdtGoods}, {QStringLiteral("货品类别"), CmbGoodsType},
        {QStringLiteral("供应商"), CmbProvider},      {QStringLiteral("出品部"), CmbProducePart},
        {QStringLiteral("审核人"), EdtAuditor},       {QStringLiteral("原始单号"), EdtYsBillID},
        {QStringLiteral("单流水号"), EdtBillID}};
    // Four label and field pairs to a row, each taking two grid columns. Index 5, the goods type,
    // lands in row 1 with its label in column 2 and its box in column 3.
    for (int i = 0; i < fields.size(); ++i) {
        form->addWidget(new QLabel(fields[i].first, TabSheet1), i / 4, (i % 4) * 2);
        form->addWidget(fields[i].second, i / 4, (i % 4) * 2 + 1);
    }
    layout->addLayout(form);
    BillGrid = new DbGrid(TabSheet1);
    BillGrid->setObjectName(QStringLiteral("BillGrid"));
    // The first string of each entry is a column name from find's SELECT, so a rename there has to
    // be repeated here. BillType is selected too but has no column; btnDetailClick needs it.
    BillGrid->setDataset(&qryBill,
                         {{QStringLiteral("BillID"), QStringLiteral("流水单号")},
                          {QStringLiteral("YsBillID"), QStringLiteral("原始单号")},
                          {QStringLiteral("BillMemo"), QStringLiteral("单据类型")},
                          {QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
                          {QStringLiteral("GoodsName"), QStringLiteral("货品名称")},
                          {QStringLiteral("UnitID"), QStringLiteral("单位")},
                          {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money},
                          {QStringLiteral("RealNumber"), QStringLiteral("数量"), GridColumn::Money},
                          {QStringLiteral("SumMoney"), QStringLiteral("金额"), GridColumn::Money},
                          {QStringLiteral("WarehouseName"), QStringLiteral("仓库")},
                          {QStringLiteral("CreateDate"), QStringLiteral("制单日期")},
                          {QStringLiteral("Auditor"), QStringLiteral("审核人")}});
    // The quantity column's footer holds only the caption for the sum that stands in the next
    // column.
    BillGrid->setFooter(QStringLiteral("RealNumber"), {GridFooter::Caption, QStringLiteral("金额合计")});
    BillGrid->setFooter(QStringLiteral("SumMoney"), {GridFooter::Sum, {}});
    layout->addWidget(BillGrid, 1);

    connect(btnQuery, &QToolButton::clicked, this, [this] { guard([this] { btnQueryClick(); }); });
    connect(btnDetail, &QToolButton::clicked, this, [this] { guard([this] { btnDetailClick(); }); });
    connect(BillGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { btnDetailClick(); }); });
    connect(btnReset, &QToolButton::clicked, this, [this] { btnResetClick(); });
}

// Each call puts both dates back to today by the context's clock and refills the three lists,
// which returns their selection to the blank entry.
void TFrmCK_BillFind::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    dtpStart->setDate(ctx().clock().today());
    dtpEnd->setDate(ctx().clock().today());
    fillPicks(CmbProvider, logic.providers());
    fillPicks(CmbProducePart, logic.productionDepartments());
    fillPicks(CmbGoodsType, logic.goodsTypes());
}

// Typed texts are passed on as they are, since find trims them and skips the blank ones.
warehouse::BillFindConditions TFrmCK_BillFind::conditions() const
{
    using Status = warehouse::BillFindConditions::Status;
    warehouse::BillFindConditions c;
    c.from = dtpStart->date();
    c.to = dtpEnd->date();
    c.goods = EdtGoods->text();
    c.goodsType = CmbGoodsType->currentData().toString();
    c.provider = CmbProvider->currentData().toString();
    c.department = CmbProducePart->currentData().toString();
    c.auditor = EdtAuditor->text();
    c.originalBillId = EdtYsBillID->text();
    c.billId = EdtBillID->text();
    // Any index other than 1 or 2, including -1 for no selection, means bills of either status.
    c.status = CmbStatus->currentIndex() == 1   ? Status::Pending
               : CmbStatus->currentIndex() == 2 ? Status::Audited
                                                : Status::All;
    c.kind = CmbKind->currentText();
    return c;
}

void TFrmCK_BillFind::btnQueryClick()
{
    logic.find(qryBill, conditions());
}

void TFrmCK_BillFind::btnDetailClick()
{
    // Before the first query the dataset is closed, and a query may find nothing. Either way there
    // is no current row to take a bill from, so the click does nothing.
    if (!qryBill.isOpen() || qryBill.isEmpty())
        return;
    TFrmRpt_PubReport report(ctx(), this);
    // The template follows from the bill's type and the key is the bill number, so every line of
    // one bill opens the same report. Both are set before the dialog runs.
    report.ReportCode =
        warehouse::BillFinderLogic::reportCodeOf(qryBill.text(QStringLiteral("BillType")));
    report.ReportKey = qryBill.text(QStringLiteral("BillID"));
    ctx().dialogs().exec(report);
}

// Index 0 is the blank entry in each of these four boxes, so none of them limits the next query.
// No query is run here, and the grid keeps its rows.
void TFrmCK_BillFind::btnResetClick()
{
    for (QComboBox* c : {CmbKind, CmbGoodsType, CmbProvider, CmbProducePart})
        c->setCurrentIndex(0);
    for (QLineEdit* e : {EdtGoods, EdtAuditor, EdtYsBillID, EdtBillID})
        e->clear();
}

} // namespace korvane
