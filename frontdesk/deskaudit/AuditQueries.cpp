/*
 * Builds the desk's audit windows: touch forms whose input boxes become query arguments for an
 * AuditQueryLogic, and whose grids are bound to Dataset members. A find or confirm button reads
 * the boxes, the logic reopens a dataset, and the grid bound to it presents the rows. Two windows
 * work as master and detail, where a row change in the upper dataset reloads the lower one. The
 * three line reports share one base form steered by its LineReport value; the other two windows
 * stand alone. FormShow belongs before a search, since it sets the dates that the search uses.
 */
#include "AuditQueries.h"

#include "DeskAuditParts.h"
#include "ui/DbGrid.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Used for the line grid of the cancelled and given reports and for the lines under a cancelled
// tag. The first string of a column is a field name, so it has to appear in kLineColumns, the
// select list behind these grids.
QList<GridColumn> cancelGiveColumns()
{
    using C = GridColumn;
    return {{QStringLiteral("MokuanID"), QStringLiteral("场所")},
            {QStringLiteral("KTSN"), QStringLiteral("开单单号")},
            {QStringLiteral("RoomDetailName"), QStringLiteral("房床/锁牌")},
            {QStringLiteral("DishCardSn"), QStringLiteral("卡单号")},
            {QStringLiteral("DishSN"), QStringLiteral("项目编号")},
            {QStringLiteral("DishName"), QStringLiteral("项目名称")},
            {QStringLiteral("UnitID"), QStringLiteral("单位")},
            {QStringLiteral("Number"), QStringLiteral("数量"), C::Money},
            {QStringLiteral("Price"), QStringLiteral("单价"), C::Money},
            {QStringLiteral("WaiterCode"), QStringLiteral("技师")},
            {QStringLiteral("SalerName"), QStringLiteral("推销员")},
            {QStringLiteral("Operator"), QStringLiteral("下单员")},
            {QStringLiteral("KeyAuditOperator"), QStringLiteral("赠送人")},
            {QStringLiteral("KeyAuditMemo"), QStringLiteral("原因")},
            {QStringLiteral("BuyDishTime"), QStringLiteral("时间")},
            {QStringLiteral("CurPosName"), QStringLiteral("Pos机")}};
}

// The order search lists cancelled, given and ordinary lines together, so the two flags lead the
// row here; the other two reports already filter on one of them. Field names must again be present
// in kLineColumns.
QList<GridColumn> orderSearchColumns()
{
    using C = GridColumn;
    // Pairs a caption with the code held in the column: y reads 是, while n has an empty caption,
    // so flagged rows stand out.
    const CodeItems yes{{QStringLiteral("是"), QStringLiteral("y")},
                        {QString(), QStringLiteral("n")}};
    return {{QStringLiteral("isCancel"), QStringLiteral("取消"), C::Pick, true, 2, yes},
            {QStringLiteral("isGive"), QStringLiteral("赠送"), C::Pick, true, 2, yes},
            {QStringLiteral("RoomDetailSN"), QStringLiteral("锁牌号")},
            {QStringLiteral("DishCardSn"), QStringLiteral("卡单号")},
            {QStringLiteral("DishSN"), QStringLiteral("项目编码")},
            {QStringLiteral("DishName"), QStringLiteral("项目名称")},
            {QStringLiteral("UnitID"), QStringLiteral("单位")},
            {QStringLiteral("Number"), QStringLiteral("数量"), C::Money},
            {QStringLiteral("Price"), QStringLiteral("单价"), C::Money},
            {QStringLiteral("RoomID"), QStringLiteral("位置")},
            {QStringLiteral("WaiterCode"), QStringLiteral("技师")},
            {QStringLiteral("FeeMoney"), QStringLiteral("小费"), C::Money},
            {QStringLiteral("SvrStartTime"), QStringLiteral("起钟")},
            {QStringLiteral("SvrEndTime"), QStringLiteral("落钟")},
            {QStringLiteral("SalerName"), QStringLiteral("推销员")},
            {QStringLiteral("NowShift"), QStringLiteral("类型")},
            {QStringLiteral("Operator"), QStringLiteral("下单员")},
            {QStringLiteral("BuyDishDate"), QStringLiteral("日期")},
            {QStringLiteral("BuyDishTime"), QStringLiteral("时间")},
            {QStringLiteral("DishMemo"), QStringLiteral("备注")}};
}

// The captions double as filter values: filter() passes the current text on and lineConditions()
// compares it with 是 and 否. Rewording them here alone would silently drop the condition. "All"
// matches neither and so sets no limit; being added first, it is the initial choice.
QComboBox* choiceBox(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems({QStringLiteral("All"), QStringLiteral("是"), QStringLiteral("否")});
    return c;
}

// Gives "yyyy-mm-dd", the form in which the dates are bound to the queries and which dayAfter()
// parses back.
QString isoDate(const QDateEdit* d)
{
    return d->date().toString(Qt::ISODate);
}

} // namespace

// Builds the parts common to the line reports and leaves out what the given report kind does not
// use. Members left out stay null, so code that touches them has to test the pointer or the report
// kind. The derived constructors run afterwards and set the object name, window title and tab
// captions.
TFrmQT_LineReport::TFrmQT_LineReport(AppContext& ctx, LineReport report, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), m_logic(ctx), m_report(report)
{
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    BtnExit->setText(QStringLiteral("退出"));
    BtnQuery = addToolButton(QStringLiteral("BtnQuery"), QStringLiteral("查询"));
    // The order search gets neither button; BtnPrint and BtnExport remain null there.
    if (report != LineReport::OrderSearch) {
        BtnPrint = addToolButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"));
        BtnExport = addToolButton(QStringLiteral("BtnExport"), QStringLiteral("导出"));
        connect(BtnPrint, &QToolButton::clicked, this,
                [this] { guard([this] { BtnPrintClick(); }); });
        connect(BtnExport, &QToolButton::clicked, this,
                [this] { guard([this] { ExportGrid(GridItem); }); });
    }
    connect(BtnQuery, &QToolButton::clicked, this, [this] { guard([this] { BtnQueryClick(); }); });

    PnlSearch = new QGroupBox(QStringLiteral("查询条件"), this);
    PnlSearch->setObjectName(QStringLiteral("PnlSearch"));
    // Creates the box as a child of PnlSearch, which therefore owns and deletes it. PnlSearch must
    // exist before the first call.
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(PnlSearch);
        e->setObjectName(QLatin1String(name));
        e->setMinimumHeight(36);
        return e;
    };
    EdtOperator = field("EdtOperator");
    EdtItem = field("EdtItem");
    EdtHand = field("EdtHand");
    EdtDishCard = field("EdtDishCard");
    EdtWaiter = field("EdtWaiter");
    EdtSaler = field("EdtSaler");
    CbxCheckout = choiceBox(PnlSearch, QStringLiteral("CbxCheckout"));
    EdtStartDate = dateBox(PnlSearch, QStringLiteral("EdtStartDate"));
    EdtEndDate = dateBox(PnlSearch, QStringLiteral("EdtEndDate"));
    BtnOk = touchButton(PnlSearch, QStringLiteral("BtnOk"), QStringLiteral("确定"), 110, 50);
    BtnGiveUp =
        touchButton(PnlSearch, QStringLiteral("BtnGiveUp"), QStringLiteral("放弃"), 110, 50);
    auto* grid = new QGridLayout(PnlSearch);
    int cell = 0;
    // Fills the grid row by row with four caption and input pairs per row, taking eight columns.
    // Cell 6, for example, lands in row 6 / 4 = 1, with its caption in column 2 * 2 = 4 and its
    // input in column 5. The order of the put() calls is thus the order on screen.
    auto put = [&](const char* caption, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), PnlSearch), cell / 4,
                        (cell % 4) * 2);
        grid->addWidget(w, cell / 4, (cell % 4) * 2 + 1);
        ++cell;
    };
    put("下单员", EdtOperator);
    put("项目名", EdtItem);
    put("锁牌号", EdtHand);
    put("卡单号", EdtDishCard);
    put("技师号", EdtWaiter);
    put("推销员", EdtSaler);
    put("结帐否", CbxCheckout);
    // These three inputs exist for the order search alone. In the other reports the pointers stay
    // null, which filter() relies on to leave the matching fields unset.
    if (report == LineReport::OrderSearch) {
        EdtRoom = field("EdtRoom");
        CbxGive = choiceBox(PnlSearch, QStringLiteral("CbxGive"));
        CbxCancel = choiceBox(PnlSearch, QStringLiteral("CbxCancel"));
        put("位置号", EdtRoom);
        put("赠送否", CbxGive);
        put("取消否", CbxCancel);
    }
    put("开始日期", EdtStartDate);
    put("结束日期", EdtEndDate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnGiveUp);
    // Places the buttons below the last input row, across all eight columns. With 9 inputs the row
    // is 9 / 4 + 1 = 3, right under rows 0 to 2; with 12 inputs it is 12 / 4 + 1 = 4 and row 3
    // stays empty.
    grid->addLayout(buttons, cell / 4 + 1, 0, 1, 8);
    PnlSearch->hide();
    // BtnOkClick() is virtual and called at click time, so TFrmQT_CancelItemDetail's override runs
    // although the connection is made in the base constructor.
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    // Giving up just hides the panel. The boxes keep what was typed, and the rows of the previous
    // search stay in the grid.
    connect(BtnGiveUp, &QPushButton::clicked, PnlSearch, &QWidget::hide);

    // Both column sets read the same dataset, as searchLines() selects the same fields for every
    // report kind.
    GridItem =
        auditGrid(TabSheet1, QStringLiteral("GridItem"), &qryItem,
                  report == LineReport::OrderSearch ? orderSearchColumns() : cancelGiveColumns());
    // The footer counts the lines and adds up their quantities; the order search goes without one.
    if (report != LineReport::OrderSearch) {
        GridItem->setFooter(QStringLiteral("DishName"), {GridFooter::Count, {}});
        GridItem->setFooter(QStringLiteral("Number"), {GridFooter::Sum, {}});
    }
    auto* page = new QVBoxLayout(TabSheet1);
    page->addWidget(GridItem, 1);
    // The search panel sits above the pages.
    if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
        outer->insertWidget(1, PnlSearch);
    useTouchFont(this);
    touchToolButtons(Panel1);
    resize(1200, 720);
}

// Puts both dates on today and decides whether the user may change them. The order search ignores
// the date lock, so its boxes stay editable.
void TFrmQT_LineReport::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    const QDate today = ctx().clock().now().date();
    EdtStartDate->setDate(today);
    EdtEndDate->setDate(today);
    const bool locked = m_report != LineReport::OrderSearch && queryDateLocked(ctx());
    EdtStartDate->setEnabled(!locked);
    EdtEndDate->setEnabled(!locked);
    // Remembers the day as text while the lock holds; an empty string means the dates are free.
    // filter() goes by this value, so it has to be set again whenever the lock is evaluated.
    m_lockedDay = locked ? today.toString(Qt::ISODate) : QString();
}

// Collects the conditions as typed. Trimming and skipping of blank fields happen later, in
// lineConditions(), so the values may still carry spaces here.
LineFilter TFrmQT_LineReport::filter() const
{
    LineFilter f;
    f.orderOperator = EdtOperator->text();
    f.item = EdtItem->text();
    f.tag = EdtHand->text();
    f.dishCard = EdtDishCard->text();
    f.waiter = EdtWaiter->text();
    f.saler = EdtSaler->text();
    f.settled = CbxCheckout->currentText();
    // Null outside the order search, as are the two boxes tested below.
    if (EdtRoom)
        f.room = EdtRoom->text();
    if (CbxGive)
        f.given = CbxGive->currentText();
    if (CbxCancel)
        f.cancelled = CbxCancel->currentText();
    // Locked dates are the day the window opened on, whatever the boxes hold.
    f.from = m_lockedDay.isEmpty() ? isoDate(EdtStartDate) : m_lockedDay;
    // Same rule as for the start date, so a locked report covers exactly one day.
    f.to = m_lockedDay.isEmpty() ? isoDate(EdtEndDate) : m_lockedDay;
    return f;
}

// Runs no query; it opens the panel with the earlier entries still in place. The search itself
// starts from BtnOkClick().
void TFrmQT_LineReport::BtnQueryClick()
{
    PnlSearch->show();
    EdtOperator->setFocus();
}

// The panel is hidden after the search has returned. If searchLines() throws, that step is skipped
// and the conditions stay on screen to be corrected.
void TFrmQT_LineReport::BtnOkClick()
{
    m_logic.searchLines(qryItem, m_report, filter());
    PnlSearch->hide();
}

void TFrmQT_LineReport::BtnPrintClick()
{
    // printHeading() is virtual, so the derived window supplies the heading while the printing
    // itself is shared.
    printList(ctx(), this, GridItem, printHeading());
}

// Escape closes the window and is not passed on; other keys keep the base form's handling.
void TFrmQT_LineReport::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFrmPub_UntRightMain::keyPressEvent(event);
}

// Extends the line report with a second page: cancelled tags above, the lines of the selected tag
// below. The first page, the search panel and the toolbar come from the base constructor, which
// has finished before this body runs.
TFrmQT_CancelItemDetail::TFrmQT_CancelItemDetail(AppContext& ctx, QWidget* parent)
    : TFrmQT_LineReport(ctx, LineReport::Cancelled, parent)
{
    setObjectName(QStringLiteral("TFrmQT_CancelItemDetail"));
    setWindowTitle(QStringLiteral("取消监控表"));
    pgc->setTabText(0, QStringLiteral("项目取消"));
    TabSheet2 = new QWidget(pgc);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    GridOpenDisk = auditGrid(TabSheet2, QStringLiteral("GridOpenDisk"), &qryOpenDisk,
                             {{QStringLiteral("MokuanID"), QStringLiteral("场所")},
                              {QStringLiteral("KTSN"), QStringLiteral("开单单号")},
                              {QStringLiteral("RoomDetailName"), QStringLiteral("房床/锁牌")},
                              {QStringLiteral("DishCardSn"), QStringLiteral("卡单号")},
                              {QStringLiteral("Linkman"), QStringLiteral("客户姓名")},
                              {QStringLiteral("RiceMarketName"), QStringLiteral("班次")},
                              {QStringLiteral("RealDate"), QStringLiteral("日期")},
                              {QStringLiteral("OpenTime"), QStringLiteral("时间")},
                              {QStringLiteral("Operator"), QStringLiteral("开单员")},
                              {QStringLiteral("Deliver"), QStringLiteral("销售员")},
                              {QStringLiteral("KeyAuditOperator"), QStringLiteral("取消人")},
                              {QStringLiteral("KeyAuditMemo"), QStringLiteral("原因")},
                              {QStringLiteral("Memo"), QStringLiteral("备注")},
                              {QStringLiteral("CurPosName"), QStringLiteral("Pos机")}});
    BoxOpenDiskItem = new QGroupBox(QStringLiteral("房床号:"), TabSheet2);
    BoxOpenDiskItem->setObjectName(QStringLiteral("BoxOpenDiskItem"));
    // Takes the same columns as the first page, because billLines() selects the same field list as
    // searchLines().
    GridOpenDiskItem = auditGrid(BoxOpenDiskItem, QStringLiteral("GridOpenDiskItem"),
                                 &qryOpenDiskItem, cancelGiveColumns());
    auto* box = new QVBoxLayout(BoxOpenDiskItem);
    box->addWidget(GridOpenDiskItem);
    auto* page = new QVBoxLayout(TabSheet2);
    page->addWidget(GridOpenDisk, 1);
    page->addWidget(BoxOpenDiskItem, 1);
    pgc->addTab(TabSheet2, QStringLiteral("开单取消"));
    // Moving to another tag reloads the lower grid, which ties the detail to the current row
    // without a button.
    connect(&qryOpenDisk, &Dataset::rowChanged, this,
            [this](int) { guard([this] { showTagLines(); }); });
}

// The base version goes first, because it sets the dates and the lock that BtnOkClick() depends
// on.
void TFrmQT_CancelItemDetail::FormShow()
{
    TFrmQT_LineReport::FormShow();
    guard([this] { InitBusinessDate(); });
    // Opens on the second page, the cancelled tags; page 0 holds the cancelled lines.
    pgc->setCurrentIndex(1);
}

// One confirmation refreshes both pages for the same days. The tags take just the date range from
// the filter; operator, item, waiter and the other boxes narrow the first page alone.
void TFrmQT_CancelItemDetail::BtnOkClick()
{
    TFrmQT_LineReport::BtnOkClick();
    const LineFilter f = filter();
    m_logic.cancelledTags(qryOpenDisk, f.from, f.to);
    // Called directly so that the lower grid matches the new list without depending on a row
    // change being signalled.
    showTagLines();
}

// Reads the current row of qryOpenDisk and loads the lines that share its KTSN. It serves the row
// change signal as well as BtnOkClick().
void TFrmQT_CancelItemDetail::showTagLines()
{
    // The row is read only if the dataset is open and holds something. Otherwise the title is
    // cleared and billLines() gets an empty number, which replaces the lines of the tag shown
    // before.
    const bool has = qryOpenDisk.isOpen() && !qryOpenDisk.isEmpty();
    BoxOpenDiskItem->setTitle(has ? QStringLiteral("房床号:") +
                                        qryOpenDisk.text(QStringLiteral("RoomDetailName"))
                                  : QString());
    m_logic.billLines(qryOpenDiskItem, has ? qryOpenDisk.text(QStringLiteral("KTSN")) : QString());
}

// Puts the window's business date in front of the caption as a single heading line.
QStringList TFrmQT_CancelItemDetail::printHeading() const
{
    return {CurBusinessDate + QStringLiteral("取消明细")};
}

// Differs from the base by the Given kind and its captions; search, date lock, printing and export
// are inherited unchanged.
TFrmQT_GiveItemDetail::TFrmQT_GiveItemDetail(AppContext& ctx, QWidget* parent)
    : TFrmQT_LineReport(ctx, LineReport::Given, parent)
{
    setObjectName(QStringLiteral("TFrmQT_GiveItemDetail"));
    setWindowTitle(QStringLiteral("赠送监控表"));
    pgc->setTabText(0, QStringLiteral("赠送项目明细"));
}

QStringList TFrmQT_GiveItemDetail::printHeading() const
{
    return {QStringLiteral("赠送项目明细")};
}

// The OrderSearch kind adds room, given and cancelled inputs, keeps the dates free and, in
// lineConditions(), drops the limit to one module.
TFrmQT_XiaoFeiXiaDanHeCha::TFrmQT_XiaoFeiXiaDanHeCha(AppContext& ctx, QWidget* parent)
    : TFrmQT_LineReport(ctx, LineReport::OrderSearch, parent)
{
    setObjectName(QStringLiteral("TFrmQT_XiaoFeiXiaDanHeCha"));
    setWindowTitle(QStringLiteral("消费下单核查"));
    pgc->setTabText(0, QStringLiteral("消费下单核查"));
}

// Has its inputs in view above the grid instead of in a hidden panel. Choosing another type
// searches at once, while a changed date waits for BtnFind.
TFrmQT_KeyOperateLog::TFrmQT_KeyOperateLog(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmQT_KeyOperateLog"));
    setWindowTitle(QStringLiteral("关键操作监控"));
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    BtnExit->setText(QStringLiteral("退出"));
    BtnFind = addToolButton(QStringLiteral("BtnFind"), QStringLiteral("查询"));
    BtnPrint = addToolButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"));
    BtnExport = addToolButton(QStringLiteral("BtnExport"), QStringLiteral("导出"));
    pgc->setTabText(0, QStringLiteral("关键操作监控"));
    CbxType = new QComboBox(TabSheet1);
    CbxType->setObjectName(QStringLiteral("CbxType"));
    // The caption is what the user sees; the code travels as item data and is read back through
    // currentData(). The list is filled before the index signal is connected, so filling it starts
    // no search.
    for (const auto& [caption, code] : KeyOperationTypes())
        CbxType->addItem(caption, code);
    EdtStartDate = dateBox(TabSheet1, QStringLiteral("EdtStartDate"));
    EdtEndDate = dateBox(TabSheet1, QStringLiteral("EdtEndDate"));
    GridLog = auditGrid(TabSheet1, QStringLiteral("GridLog"), &qryLog,
                        {{QStringLiteral("OpMemo"), QStringLiteral("操作日志")},
                         {QStringLiteral("Operator"), QStringLiteral("操作员")},
                         {QStringLiteral("CurPosName"), QStringLiteral("Pos机")},
                         {QStringLiteral("CreateDate"), QStringLiteral("时间")}});
    GridLog->setFooter(QStringLiteral("Operator"), {GridFooter::Count, {}});
    auto* inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(QStringLiteral("类型"), TabSheet1));
    inputs->addWidget(CbxType);
    inputs->addWidget(new QLabel(QStringLiteral("日期"), TabSheet1));
    inputs->addWidget(EdtStartDate);
    inputs->addWidget(new QLabel(QStringLiteral("至"), TabSheet1));
    inputs->addWidget(EdtEndDate);
    inputs->addStretch();
    auto* page = new QVBoxLayout(TabSheet1);
    page->addLayout(inputs);
    page->addWidget(GridLog, 1);
    connect(BtnFind, &QToolButton::clicked, this, [this] { guard([this] { BtnFindClick(); }); });
    connect(CbxType, &QComboBox::currentIndexChanged, this, [this](int) {
        // Holds back searches until FormShow() has set the dates and the type.
        if (m_ready)
            guard([this] { BtnFindClick(); });
    });
    // The lambda writes this->ctx() because the constructor's parameter ctx hides the method of
    // that name.
    connect(BtnPrint, &QToolButton::clicked, this, [this] {
        guard(
            [this] { printList(this->ctx(), this, GridLog, {QStringLiteral("关键操作监控表")}); });
    });
    connect(BtnExport, &QToolButton::clicked, this,
            [this] { guard([this] { ExportGrid(GridLog); }); });
    useTouchFont(this);
    touchToolButtons(Panel1);
    setGeometry(0, 45, 1024, 720);
}

// Resets the inputs without searching on the first showing, so the log stays unfilled until the
// user asks for it.
void TFrmQT_KeyOperateLog::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    const QDate today = ctx().clock().now().date();
    EdtStartDate->setDate(today);
    EdtEndDate->setDate(today);
    CbxType->setCurrentIndex(0);
    // Set last: on the first run, setting the index above must not trigger a query. If the method
    // runs again the flag is already true, and a reset from another type does search, by then with
    // today's dates in the boxes.
    m_ready = true;
}

// Both dates count in full, as keyOperations() searches up to the day after the end date. A type
// without a code brings back all kinds.
void TFrmQT_KeyOperateLog::BtnFindClick()
{
    m_logic.keyOperations(qryLog, CbxType->currentData().toString(), isoDate(EdtStartDate),
                          isoDate(EdtEndDate));
}

// Lists bills settled more than once for a single business day, with the log of the selected bill
// beneath. It offers no print or export button.
TFrmQT_ReCheckBill::TFrmQT_ReCheckBill(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmQT_ReCheckBill"));
    setWindowTitle(QStringLiteral("重结帐监控"));
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    BtnExit->setText(QStringLiteral("退出"));
    BtnFind = addToolButton(QStringLiteral("BtnFind"), QStringLiteral("查询"));
    pgc->setTabText(0, QStringLiteral("重结帐帐单"));
    EdtCheckDate = dateBox(TabSheet1, QStringLiteral("EdtCheckDate"));
    using C = GridColumn;
    GridCheckOut =
        auditGrid(TabSheet1, QStringLiteral("GridCheckOut"), &qryCheckOut,
                  {{QStringLiteral("MokuanID"), QStringLiteral("场所")},
                   {QStringLiteral("CheckOutTimes"), QStringLiteral("次数"), C::Integer},
                   {QStringLiteral("KTSN"), QStringLiteral("开单单号")},
                   {QStringLiteral("CKSN"), QStringLiteral("结帐单号")},
                   {QStringLiteral("DishCardSn"), QStringLiteral("卡单号")},
                   {QStringLiteral("RoomDetailName"), QStringLiteral("房床/锁牌")},
                   {QStringLiteral("SumMoney"), QStringLiteral("总金额"), C::Money},
                   {QStringLiteral("AgioZsSumMoney"), QStringLiteral("折扣赠送"), C::Money},
                   {QStringLiteral("AgioPercent"), QStringLiteral("单折扣率"), C::Money},
                   {QStringLiteral("ReceivedMoney"), QStringLiteral("实收金额"), C::Money},
                   {QStringLiteral("Operator"), QStringLiteral("收银员")},
                   {QStringLiteral("OpenDeskTime"), QStringLiteral("开单时间")},
                   {QStringLiteral("CheckoutTime"), QStringLiteral("结帐时间")}});
    // Adds up counts and amounts. AgioPercent is left out because it is a rate per bill, and rates
    // do not add up to a meaningful total.
    for (const char* f : {"CheckOutTimes", "SumMoney", "AgioZsSumMoney", "ReceivedMoney"})
        GridCheckOut->setFooter(QLatin1String(f), {GridFooter::Sum, {}});
    GridLog = auditGrid(TabSheet1, QStringLiteral("GridLog"), &qryReCheckLog,
                        {{QStringLiteral("Operator"), QStringLiteral("收银员")},
                         {QStringLiteral("OpLog"), QStringLiteral("重结帐日志")},
                         {QStringLiteral("CreateDateTime"), QStringLiteral("时间")},
                         {QStringLiteral("BanCiName"), QStringLiteral("班次")},
                         {QStringLiteral("CurPosName"), QStringLiteral("收银点")}});
    auto* inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(QStringLiteral("营业日"), TabSheet1));
    inputs->addWidget(EdtCheckDate);
    inputs->addStretch();
    auto* page = new QVBoxLayout(TabSheet1);
    page->addLayout(inputs);
    page->addWidget(new QLabel(QStringLiteral("重结帐帐单"), TabSheet1));
    page->addWidget(GridCheckOut, 3);
    page->addWidget(new QLabel(QStringLiteral("重结帐日志"), TabSheet1));
    page->addWidget(GridLog, 2);
    connect(BtnFind, &QToolButton::clicked, this, [this] { guard([this] { BtnFindClick(); }); });
    // Selecting another bill loads its log through showLog().
    connect(&qryCheckOut, &Dataset::rowChanged, this,
            [this](int) { guard([this] { showLog(); }); });
    useTouchFont(this);
    touchToolButtons(Panel1);
    resize(1200, 720);
}

// Unlike the other audit windows, this one searches as soon as it is shown. If openBusinessDay()
// returns false, the date box is left alone and no query runs.
void TFrmQT_ReCheckBill::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    guard([this] {
        if (!openBusinessDay(*this))
            return;
        // The box has to hold the business day before BtnFindClick() below, which reads the box
        // when the dates are not locked.
        EdtCheckDate->setDate(QDate::fromString(CurBusinessDate, Qt::ISODate));
        EdtCheckDate->setEnabled(!queryDateLocked(ctx()));
        BtnFindClick();
    });
}

// Under the date lock the business date wins over the box, so the result does not depend on the
// box being disabled. The lock is checked anew on each search. With no business date known, the
// box is used even when locked.
void TFrmQT_ReCheckBill::BtnFindClick()
{
    const QString day = queryDateLocked(ctx()) && !CurBusinessDate.isEmpty()
                            ? CurBusinessDate
                            : isoDate(EdtCheckDate);
    m_logic.reSettledBills(qryCheckOut, day);
    // Reloads the log for the new list, so that it cannot go on showing a bill from the previous
    // search.
    showLog();
}

// Follows the current bill by its CKSN. Without a bill the log is queried with an empty number, so
// the former bill's entries do not linger.
void TFrmQT_ReCheckBill::showLog()
{
    const bool has = qryCheckOut.isOpen() && !qryCheckOut.isEmpty();
    m_logic.reCheckoutLog(qryReCheckLog,
                          has ? qryCheckOut.text(QStringLiteral("CKSN")) : QString());
}

} // namespace korvane
