/*
 * Provides a query dialog for tickets or coupons and an analysis window with three tabs. The
 * dialog reads Mode when shown, offers the matching page, and on BtnSave stores an unopened Query
 * in result before accepting. The analysis window gives each tab its own Page of inputs, its own
 * grid and its own dataset, so a search on one tab leaves the others' rows alone. Searches pass
 * through filterOf into the functions of korvane::packages; export and print work on the grid of
 * the current tab.
 */
#include "PackageQueryWindows.h"

#include "PackageWidgets.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GridPrint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using packages::Kind;
using tpui::Day;

namespace {

// The shared display format Day is also the one used when the dates are turned into text for the
// filters.
QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(Day);
    d->setCalendarPopup(true);
    d->setMinimumHeight(30);
    return d;
}

// Puts two existing editors side by side as one range field. Both are reparented to the new row,
// which then owns them; the caller's pointers stay valid.
QWidget* between(QWidget* parent, QWidget* from, QWidget* to)
{
    auto* row = new QWidget(parent);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    from->setParent(row);
    to->setParent(row);
    box->addWidget(from);
    box->addWidget(new QLabel(QStringLiteral("—"), row));
    box->addWidget(to);
    return row;
}
} // namespace

// ---------------------------------------------------------------- query dialog

TFrmTP_QryTiaoPiaoInfo::TFrmTP_QryTiaoPiaoInfo(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntQryWin(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmTP_QryTiaoPiaoInfo"));
    setWindowTitle(QStringLiteral("套票套券查询"));
    // The ticket page reuses the tab and group box that already exist, under a new object name and
    // caption. The coupon page further down is created from scratch and becomes tab 1.
    tbTaoPiao = tbFirst;
    tbTaoPiao->setObjectName(QStringLiteral("tbTaoPiao"));
    pgc->setTabText(0, QStringLiteral("套票查询"));
    auto* tp = new QGridLayout(GroupBox7);
    DtpTpFrom = dateEdit(GroupBox7, QStringLiteral("DtpTpFrom"));
    DtpTpTo = dateEdit(GroupBox7, QStringLiteral("DtpTpTo"));
    EdtNoFrom = tpui::edit(GroupBox7, QStringLiteral("EdtNoFrom"));
    EdtNoTo = tpui::edit(GroupBox7, QStringLiteral("EdtNoTo"));
    CmbTpType = tpui::combo(GroupBox7, QStringLiteral("CmbTpType"));
    // Each entry pairs a caption with a code. RgTpMode->code() hands that code to ticketQuery,
    // which compares it with IsSystem, so the codes must match the stored values while captions
    // can change freely.
    RgTpMode = new RadioGroup(QStringLiteral("消费模式"),
                              {{QStringLiteral("現金套票"), QStringLiteral("P1")},
                               {QStringLiteral("商品套票"), QStringLiteral("P2")},
                               {QStringLiteral("商品折扣套票"), QStringLiteral("P3")}},
                              GroupBox7, 3);
    RgTpMode->setObjectName(QStringLiteral("RgTpMode"));
    // These codes are compared with the ticket's own Status column, unlike the mode above, which
    // belongs to the type.
    RgTpStatus = new RadioGroup(QStringLiteral("套票状态"),
                                {{QStringLiteral("待售"), QStringLiteral("0")},
                                 {QStringLiteral("已售"), QStringLiteral("1")},
                                 {QStringLiteral("已用"), QStringLiteral("2")},
                                 {QStringLiteral("作廢"), QStringLiteral("3")}},
                                GroupBox7, 4);
    RgTpStatus->setObjectName(QStringLiteral("RgTpStatus"));
    tpui::place(tp, 0, 0, QStringLiteral("有效日期"), between(GroupBox7, DtpTpFrom, DtpTpTo));
    tpui::place(tp, 1, 0, QStringLiteral("套票编号"), between(GroupBox7, EdtNoFrom, EdtNoTo));
    tpui::place(tp, 2, 0, QStringLiteral("套票类别"), CmbTpType);
    // The radio groups carry their own titles, so they span both grid columns instead of taking a
    // separate label.
    tp->addWidget(RgTpMode, 3, 0, 1, 2);
    tp->addWidget(RgTpStatus, 4, 0, 1, 2);

    tbTaoQuan = new QWidget(pgc);
    tbTaoQuan->setObjectName(QStringLiteral("tbTaoQuan"));
    pgc->addTab(tbTaoQuan, QStringLiteral("套券查询"));
    auto* outer = new QVBoxLayout(tbTaoQuan);
    auto* box = new QGroupBox(tbTaoQuan);
    outer->addWidget(box);
    auto* tq = new QGridLayout(box);
    DtpTqFrom = dateEdit(box, QStringLiteral("DtpTqFrom"));
    DtpTqTo = dateEdit(box, QStringLiteral("DtpTqTo"));
    CmbTqType = tpui::combo(box, QStringLiteral("CmbTqType"));
    RgTqMode = new RadioGroup(QStringLiteral("消费模式"),
                              {{QStringLiteral("現金套券"), QStringLiteral("Q1")},
                               {QStringLiteral("商品套券"), QStringLiteral("Q2")},
                               {QStringLiteral("商品折扣套券"), QStringLiteral("Q3")}},
                              box, 3);
    RgTqMode->setObjectName(QStringLiteral("RgTqMode"));
    // A batch is filtered by letter codes that batchQuery compares with OpMode; they are not
    // interchangeable with the digits used for ticket status.
    RgTqStatus = new RadioGroup(QStringLiteral("套券状态"),
                                {{QStringLiteral("正常"), QStringLiteral("DJ")},
                                 {QStringLiteral("收回"), QStringLiteral("JZ")},
                                 {QStringLiteral("报废"), QStringLiteral("BF")},
                                 {QStringLiteral("销售"), QStringLiteral("XS")}},
                                box, 4);
    RgTqStatus->setObjectName(QStringLiteral("RgTqStatus"));
    tpui::place(tq, 0, 0, QStringLiteral("有效日期"), between(box, DtpTqFrom, DtpTqTo));
    tpui::place(tq, 1, 0, QStringLiteral("套券类别"), CmbTqType);
    tq->addWidget(RgTqMode, 2, 0, 1, 2);
    tq->addWidget(RgTqStatus, 3, 0, 1, 2);
    // The empty row 4 takes up spare height, which keeps the input rows together at the top.
    tq->setRowStretch(4, 1);

    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(620, 420);
}

// Mode has to be set before the dialog is shown, because the visible page is chosen here.
void TFrmTP_QryTiaoPiaoInfo::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    // Clearing first means that closing the dialog without BtnSave leaves an empty Query, which
    // isEmpty() reports, rather than the statement from an earlier use.
    result = {};
    const QDate today = ctx().clock().now().date();
    // The dates are always part of the condition. Left at today on both ends, they match only
    // validity periods that start no earlier and end no later than today.
    for (QDateEdit* d : {DtpTpFrom, DtpTpTo, DtpTqFrom, DtpTqTo})
        d->setDate(today);
    tpui::fillTypeCombo(CmbTpType, packages::loadTypes(ctx().branch(), Kind::TaoPiao), true);
    tpui::fillTypeCombo(CmbTqType, packages::loadTypes(ctx().branch(), Kind::TaoQuan), true);
    // Any Mode other than "TaoQuan", including an empty one, means tickets. BtnSaveClick makes the
    // same distinction, so both tests must change together or the dialog would read the hidden
    // page.
    const bool tickets = Mode != u"TaoQuan";
    pgc->setTabVisible(0, tickets);
    pgc->setTabVisible(1, !tickets);
    pgc->setCurrentIndex(tickets ? 0 : 1);
}

void TFrmTP_QryTiaoPiaoInfo::BtnSaveClick()
{
    // The filters are filled by position and their fields are all QString, so a swapped pair would
    // still compile. Keep the order of BatchFilter (dates, type, mode, opMode) and of TicketFilter
    // (dates, numbers, type, mode, status).
    if (Mode == u"TaoQuan")
        result = packages::batchQuery({DtpTqFrom->date().toString(Day), DtpTqTo->date().toString(Day),
                                       tpui::comboId(CmbTqType), RgTqMode->code(), RgTqStatus->code()});
    else
        result = packages::ticketQuery({DtpTpFrom->date().toString(Day), DtpTpTo->date().toString(Day),
                                        EdtNoFrom->text(), EdtNoTo->text(), tpui::comboId(CmbTpType),
                                        RgTpMode->code(), RgTpStatus->code()});
    // Comes after result is filled, so a caller that sees the dialog accepted can read the
    // finished statement.
    accept();
}

// ---------------------------------------------------------------- analysis

TFrmTP_TaoPiaoChaXun::TFrmTP_TaoPiaoChaXun(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryUse(&ctx.branch()), qrySale(&ctx.branch()),
      qryTicketUse(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmTP_TaoPiaoChaXun"));
    setWindowTitle(QStringLiteral("套票套券查询分析"));
    // The window only reads data, so the inherited buttons for adding, deleting and saving are
    // hidden, and export and print are added.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));

    // Builds one tab: a row of inputs above a grid, with the widgets stored in page for later
    // searches. The prefix keeps object names distinct, for example "UseFrom" and "SaleFrom". The
    // grid receives the address of ds, so the dataset must outlive the lambda call; the ones
    // passed here are members of the window.
    auto build = [&](QWidget* tab, const QString& prefix, const QString& dateCaption,
                     const QString& typeCaption, bool withOperator, Page& page, Dataset& ds,
                     const QList<GridColumn>& columns) {
        auto* box = new QVBoxLayout(tab);
        auto* panel = new QGroupBox(tab);
        box->addWidget(panel);
        auto* row = new QHBoxLayout(panel);
        page.from = dateEdit(panel, prefix + QStringLiteral("From"));
        page.to = dateEdit(panel, prefix + QStringLiteral("To"));
        page.type = tpui::combo(panel, prefix + QStringLiteral("Type"));
        page.type->setMinimumWidth(160);
        row->addWidget(new QLabel(dateCaption, panel));
        row->addWidget(page.from);
        row->addWidget(new QLabel(QStringLiteral("—"), panel));
        row->addWidget(page.to);
        row->addWidget(new QLabel(typeCaption, panel));
        row->addWidget(page.type);
        // Only the sales tab asks for an operator. On the other pages the pointer is not assigned,
        // which is why filterOf tests it before reading.
        if (withOperator) {
            page.operatorName = tpui::edit(panel, prefix + QStringLiteral("Operator"));
            row->addWidget(new QLabel(QStringLiteral("经手人"), panel));
            row->addWidget(page.operatorName);
        }
        page.search = tpui::button(panel, prefix + QStringLiteral("Search"), QStringLiteral("查询"));
        row->addWidget(page.search);
        row->addStretch(1);
        page.grid = tpui::grid(tab, prefix + QStringLiteral("Grid"));
        page.grid->setDataset(&ds, columns);
        // The stretch factor gives the grid the remaining height, while the input panel keeps its
        // natural size.
        box->addWidget(page.grid, 1);
    };

    // The first tab already exists as TabSheet1 and the next two are appended. The resulting order
    // use, sale, ticketUse is the one btnExportClick and btnPrintClick index by, so a tab inserted
    // between them requires changing both arrays.
    pgc->setTabText(0, QStringLiteral(">> 套票套券消费分析"));
    // The column names refer to fields of CY_CheckOutDetail, which openUse reads with SELECT *; a
    // renamed table field must be renamed here too.
    build(TabSheet1, QStringLiteral("Use"), QStringLiteral("结帐日期"), QStringLiteral("套票套券类别"), false,
          use, qryUse,
          {{QStringLiteral("CKSN"), QStringLiteral("结帐单号")},
           {QStringLiteral("CheckTypeName"), QStringLiteral("结算方式")},
           {QStringLiteral("VipPriorValue"), QStringLiteral("张数"), GridColumn::Integer},
           {QStringLiteral("RealMoney"), QStringLiteral("结算金额"), GridColumn::Money},
           {QStringLiteral("KeyOperator"), QStringLiteral("收银员")},
           {QStringLiteral("CheckDate"), QStringLiteral("营业日期")},
           {QStringLiteral("RiceMarketName"), QStringLiteral("班次")}});
    use.grid->setFooter(QStringLiteral("VipPriorValue"), {GridFooter::Sum, QString()});
    use.grid->setFooter(QStringLiteral("RealMoney"), {GridFooter::Sum, QString()});

    auto* saleTab = new QWidget(pgc);
    saleTab->setObjectName(QStringLiteral("TabSale"));
    pgc->addTab(saleTab, QStringLiteral(">> 套票套券销售分析"));
    // Passing true adds the operator input, which openSales turns into a condition on Operator
    // when it is not blank.
    build(saleTab, QStringLiteral("Sale"), QStringLiteral("销售日期"), QStringLiteral("套票套券类别"), true,
          sale, qrySale,
          {{QStringLiteral("ClientName"), QStringLiteral("套券类型")},
           {QStringLiteral("ClientLinkValue"), QStringLiteral("套券张数"), GridColumn::Integer},
           {QStringLiteral("SumMoney"), QStringLiteral("销售金额"), GridColumn::Money},
           {QStringLiteral("CheckTypeName"), QStringLiteral("结算方式")},
           {QStringLiteral("AccountName"), QStringLiteral("收款去向")},
           {QStringLiteral("CreateDate"), QStringLiteral("日期")},
           {QStringLiteral("Operator"), QStringLiteral("经手人")}});
    sale.grid->setFooter(QStringLiteral("ClientName"), {GridFooter::Caption, QStringLiteral("小计")});
    sale.grid->setFooter(QStringLiteral("ClientLinkValue"), {GridFooter::Sum, QString()});
    sale.grid->setFooter(QStringLiteral("SumMoney"), {GridFooter::Sum, QString()});

    auto* ticketTab = new QWidget(pgc);
    ticketTab->setObjectName(QStringLiteral("TabTicketUse"));
    pgc->addTab(ticketTab, QStringLiteral(">> 套票消费明细"));
    build(ticketTab, QStringLiteral("Ticket"), QStringLiteral("结帐日期"), QStringLiteral("套票类别"), false,
          ticketUse, qryTicketUse,
          {{QStringLiteral("CKSN"), QStringLiteral("结帐单号")},
           {QStringLiteral("CheckTypeName"), QStringLiteral("套票类型")},
           {QStringLiteral("VipID"), QStringLiteral("套票编号")},
           {QStringLiteral("VipPage"), QStringLiteral("套票张数"), GridColumn::Integer},
           {QStringLiteral("SumAgioValue"), QStringLiteral("折扣金额"), GridColumn::Money},
           {QStringLiteral("SumCheckValue"), QStringLiteral("结帐金额"), GridColumn::Money},
           {QStringLiteral("CheckoutDate"), QStringLiteral("营业日期")},
           {QStringLiteral("BanCiName"), QStringLiteral("班次")},
           {QStringLiteral("CreateDateTime"), QStringLiteral("时间")},
           {QStringLiteral("Operator"), QStringLiteral("收银员")}});
    ticketUse.grid->setFooter(QStringLiteral("CKSN"), {GridFooter::Caption, QStringLiteral("小计")});
    // Count and sum answer different questions here: two rows with VipPage 1 and 2 give a count of
    // 2 under CheckTypeName and a sum of 3 under VipPage.
    ticketUse.grid->setFooter(QStringLiteral("CheckTypeName"), {GridFooter::Count, QString()});
    ticketUse.grid->setFooter(QStringLiteral("VipPage"), {GridFooter::Sum, QString()});
    ticketUse.grid->setFooter(QStringLiteral("SumAgioValue"), {GridFooter::Sum, QString()});
    ticketUse.grid->setFooter(QStringLiteral("SumCheckValue"), {GridFooter::Sum, QString()});

    connect(use.search, &QPushButton::clicked, this, [this] { guard([this] { searchUse(); }); });
    connect(sale.search, &QPushButton::clicked, this, [this] { guard([this] { searchSale(); }); });
    connect(ticketUse.search, &QPushButton::clicked, this, [this] { guard([this] { searchTicketUse(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { btnExportClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    resize(1100, 640);
}

// Inputs are filled before the searches run, because filterOf reads its values straight from the
// widgets.
void TFrmTP_TaoPiaoChaXun::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    pgc->setCurrentIndex(0);
    const QDate today = ctx().clock().now().date();
    // With both ends on today, the inclusive bounds select a single business day.
    for (Page* p : {&use, &sale, &ticketUse}) {
        p->from->setDate(today);
        p->to->setDate(today);
    }
    Db& db = ctx().branch();
    tpui::fillTypeCombo(use.type, packages::loadAllTypes(db), true);
    tpui::fillTypeCombo(sale.type, packages::loadAllTypes(db), true);
    // This tab offers only ticket types, in line with openTicketUse, which falls back to the P
    // codes when no type is chosen. The other two tabs cover tickets and coupons.
    tpui::fillTypeCombo(ticketUse.type, packages::loadTypes(db, Kind::TaoPiao), true);
    // Each tab is loaded up front, so switching tabs shows rows without pressing its search button
    // first.
    searchUse();
    searchSale();
    searchTicketUse();
}

// Converts a page's inputs to the text values the queries bind. A page without an operator field
// yields an empty name, which adds no condition. The values are positional and must follow
// AnalysisFilter: from, to, typeId, operatorName.
packages::AnalysisFilter TFrmTP_TaoPiaoChaXun::filterOf(const Page& page) const
{
    return {page.from->date().toString(Day), page.to->date().toString(Day), tpui::comboId(page.type),
            page.operatorName ? page.operatorName->text() : QString()};
}

// Opens qryUse again with the current inputs; the operator in the filter is not used by openUse.
void TFrmTP_TaoPiaoChaXun::searchUse()
{
    packages::openUse(qryUse, filterOf(use));
}

// The one search in which operatorName takes effect.
void TFrmTP_TaoPiaoChaXun::searchSale()
{
    packages::openSales(qrySale, filterOf(sale));
}

// Reads CY_CheckOutTpTq rather than the payment table behind searchUse, so its rows carry the
// ticket number in VipID.
void TFrmTP_TaoPiaoChaXun::searchTicketUse()
{
    packages::openTicketUse(qryTicketUse, filterOf(ticketUse));
}

// Exports the grid of the visible tab as last searched; inputs changed since then have no effect
// until the search is run again.
void TFrmTP_TaoPiaoChaXun::btnExportClick()
{
    const Page* pages[] = {&use, &sale, &ticketUse};
    ExportGrid(pages[pgc->currentIndex()]->grid);
}

void TFrmTP_TaoPiaoChaXun::btnPrintClick()
{
    // pages and titles are parallel arrays indexed by the tab position: index 1 prints the sale
    // grid under the second title. A new tab needs an entry in both, at the same place.
    const Page* pages[] = {&use, &sale, &ticketUse};
    const QString titles[] = {QStringLiteral("套票套券消费明细表"), QStringLiteral("套票套券销售明细表"),
                              QStringLiteral("套票结帐明细表")};
    const int i = pgc->currentIndex();
    PrintGridWithTitle(ctx(), pages[i]->grid, titles[i]);
}

} // namespace korvane
