/*
 * Runs the screens for providers and their price-change lists, a picker for a provider or
 * customer, and a purchase price search. A list window lends its dataset to a modal editor and
 * sets Mode first; the editor binds its boxes to that dataset, so both share one current row and
 * nothing is copied back. Rule checks come back as refusal texts that are shown to the user, while
 * database errors arrive as exceptions. In the price editor the header is posted before lines are
 * added, since they are stored under its BillID. The partner picker returns its choice in public
 * fields, where an empty ID means none.
 */
#include "ProviderWindows.h"

#include "report/TFrmRpt_PubReport.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"
#include "ui/GridPrint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

QLineEdit* lineEdit(QWidget* parent, const QString& name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* pushButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Runs f and turns a database error into a log entry under `what` and the message `failed`. It
// returns false only in that case, so callers can leave early and put their success steps after
// it. Other exceptions pass on to the guard around the click handler. A refusal by a business rule
// is not an exception, so it yields true here and callers must check for it themselves.
bool tellProviderFailure(AppContext& ctx, const QString& what, const QString& failed,
                         const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (const DbError& e) {
        LogCaughtError(what, e);
        ctx.prompt().info(failed);
        return false;
    }
}

} // namespace

// ---- provider list

TFrmCK_Provider::TFrmCK_Provider(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryProvider(ctx.ckDm().qryProvider), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCK_Provider"));
    setWindowTitle(QStringLiteral("供应商管理"));
    pgc->setTabText(0, QStringLiteral("供应商管理"));
    // Nothing is edited in the list itself, so the inherited save button has no work to do here.
    BtnSave->hide();
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    ProviderGrid = new DbGrid(TabSheet1);
    ProviderGrid->setObjectName(QStringLiteral("ProviderGrid"));
    ProviderGrid->setDataset(&qryProvider,
                             {{QStringLiteral("ProviderTypeName"), QStringLiteral("供应商类别")},
                              {QStringLiteral("ProviderID"), QStringLiteral("供应商代码")},
                              {QStringLiteral("ProviderName"), QStringLiteral("供应商名")},
                              {QStringLiteral("linkMan"), QStringLiteral("联系人")},
                              {QStringLiteral("Address"), QStringLiteral("地址")},
                              {QStringLiteral("PostCode"), QStringLiteral("邮编")},
                              {QStringLiteral("Handset"), QStringLiteral("手机号码")},
                              {QStringLiteral("Fax"), QStringLiteral("传真")}});
    (new QVBoxLayout(TabSheet1))->addWidget(ProviderGrid);
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnExport, &QToolButton::clicked, this,
            [this] { guard([this] { ExportGrid(ProviderGrid); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        // The constructor's ctx parameter hides the accessor of the same name, and the lambda
        // captures only this. The accessor therefore has to be reached through this->.
        guard(
            [this] { PrintGridWithTitle(this->ctx(), ProviderGrid, QStringLiteral("供应商信息报表")); });
    });
    connect(ProviderGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { btnEditClick(); }); });
}

void TFrmCK_Provider::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.openProviders(qryProvider);
}

// Mode must be set between construction and exec, because the editor reads it in its FormShow:
// "add" appends a row, "mod" stays on the current one.
void TFrmCK_Provider::ShowDetailFrom(const QString& mode)
{
    TFrmCK_ProviderDetail editor(ctx(), qryProvider, this);
    editor.Mode = mode;
    ctx().dialogs().exec(editor);
}

void TFrmCK_Provider::btnAddClick()
{
    ShowDetailFrom(QStringLiteral("add"));
}

void TFrmCK_Provider::btnEditClick()
{
    if (!qryProvider.isEmpty())
        ShowDetailFrom(QStringLiteral("mod"));
}

// The steps run in a fixed order: empty check, rule check, question, delete. The user is not asked
// to confirm a deletion that the rules already forbid.
void TFrmCK_Provider::btnDelClick()
{
    if (qryProvider.isEmpty()) {
        ctx().prompt().info(QStringLiteral("资料库为空，不可删!"));
        return;
    }
    const QString id = qryProvider.text(QStringLiteral("ProviderID"));
    // Its bills and balances would lose their provider.
    const QString refusal = logic.providerDeleteRefusal(id);
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Question))
        return;
    // deleteProvider can fail in two ways: it can throw, which the wrapper reports, or return
    // false, which only this variable carries out of the lambda.
    bool deleted = false;
    if (!tellProviderFailure(ctx(), QStringLiteral("deleting a provider"),
                             QStringLiteral("删除失败!"),
                             [&] { deleted = logic.deleteProvider(id); }))
        return;
    // The text from the first check was empty and cannot explain a false result, so the reason is
    // asked for again.
    if (!deleted) {
        ctx().prompt().info(logic.providerDeleteRefusal(id));
        return;
    }
    // Reached only after the logic has deleted the record by ID, so a refused or failed delete
    // leaves the list untouched.
    qryProvider.forgetCurrentRow();
}

// ---- provider editor

TFrmCK_ProviderDetail::TFrmCK_ProviderDetail(AppContext& ctx, Dataset& providers, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), qryProvider(providers), logic(ctx)
{
    // The editor works on the caller's dataset, so its previous and next buttons also move the
    // current row of the list behind it.
    setObjectName(QStringLiteral("TFrmCK_ProviderDetail"));
    setWindowTitle(QStringLiteral("供应商管理"));
    pgc->setTabText(0, QStringLiteral("供应商信息"));
    auto* grid = new QGridLayout(TabSheet1);
    m_binder = new FieldBinder(&qryProvider, this);
    // Describes one labelled box. Adding an entry to the table below creates the box, its label,
    // its place in the grid, its binding and its entry in edits.
    struct F {
        const char* field;
        const char* label;
        bool money;
        bool readOnly;
    };
    const F fields[] = {{"ProviderID", "供应商ID", false, true},
                        {"ProviderName", "供应商名", false, false},
                        {"linkMan", "联系人", false, false},
                        {"Handset", "手机号码", false, false},
                        {"Fax", "传真", false, false},
                        {"Email", "电子邮件", false, false},
                        {"http", "网址", false, false},
                        {"bankName", "开户行", false, false},
                        {"OpenUserName", "开户名称", false, false},
                        {"bankAccount", "银行帐号", false, false},
                        {"Address", "地址", false, false},
                        {"PostCode", "邮编", false, false},
                        {"createDate", "建交日期", false, false},
                        {"memo", "备注", false, false},
                        {"NowMoney", "期初应付(元)", true, false},
                        {"BuyMoney", "交易金额(元)", true, true},
                        {"BuyTimes", "交易次数", false, true},
                        {"CreditMoney", "信任额度(元)", true, false}};
    int i = 0;
    EdtProviderTypeName = new QComboBox(TabSheet1);
    EdtProviderTypeName->setObjectName(QStringLiteral("EdtProviderTypeName"));
    grid->addWidget(new QLabel(QStringLiteral("供应商类别"), TabSheet1), 0, 0);
    grid->addWidget(EdtProviderTypeName, 0, 1);
    // Slot 0 already holds the category combo box, so the loop starts at 1.
    i = 1;
    for (const F& f : fields) {
        // The field name is plain ASCII and also forms the object name, as in EdtBuyTimes. The
        // labels hold Chinese text and therefore need fromUtf8.
        const QString field = QString::fromLatin1(f.field);
        QLineEdit* e = lineEdit(TabSheet1, QStringLiteral("Edt") + field, f.readOnly);
        edits.insert(field, e);
        // Two fields share a row, each with a label column and a box column. ProviderID with i = 1
        // gets row 0, columns 2 and 3; ProviderName with i = 2 starts row 1 at columns 0 and 1.
        const int row = i / 2, col = (i % 2) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), TabSheet1), row, col);
        grid->addWidget(e, row, col + 1);
        // BuyTimes is picked out by name because the table has a flag for money but none for whole
        // numbers.
        if (f.money)
            m_binder->bindMoney(e, field, 2);
        else if (field == u"BuyTimes")
            m_binder->bindInteger(e, field);
        else
            m_binder->bindText(e, field);
        ++i;
    }
    // After 18 fields i is 19, so 19 / 2 + 1 = 10 is the row just below the last used one, row 9.
    // It takes up the spare height and keeps the boxes together at the top.
    grid->setRowStretch(i / 2 + 1, 1);
    btnAdd = pushButton(Panel1, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    BtnPrior = pushButton(Panel1, QStringLiteral("BtnPrior"), QStringLiteral("上一条"));
    BtnNext = pushButton(Panel1, QStringLiteral("BtnNext"), QStringLiteral("下一条"));
    // Each button is inserted at position 0 and pushes the earlier ones along, so the list is
    // written backwards: the bar begins with add, previous, next. If the panel has a layout that
    // is not a box layout, the cast gives null and the buttons are not placed.
    if (auto* bar = qobject_cast<QBoxLayout*>(Panel1->layout()))
        for (QPushButton* b : {BtnNext, BtnPrior, btnAdd})
            bar->insertWidget(0, b);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnPrior, &QPushButton::clicked, this, [this] { guard([this] { BtnPriorClick(); }); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { guard([this] { BtnNextClick(); }); });
}

// The order matters: the category choices are filled before they are bound, the dataset is open
// before a row is appended, and the refresh comes last so that the boxes show the row finally
// chosen.
void TFrmCK_ProviderDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // Without the clear, a second show would list each category twice.
    EdtProviderTypeName->clear();
    // The blank entry offers an empty category; whether that may be stored is up to saveProvider.
    EdtProviderTypeName->addItem(QString(), QStringLiteral(""));
    for (const QString& t : logic.providerTypeNames())
        EdtProviderTypeName->addItem(t, t);
    m_binder->bindCombo(EdtProviderTypeName, QStringLiteral("ProviderTypeName"));
    // The provider list has normally opened the dataset already. This covers a caller that has
    // not.
    if (!qryProvider.isOpen())
        logic.openProviders(qryProvider);
    if (Mode == u"add")
        logic.appendProvider(qryProvider);
    m_binder->refresh();
}

// saveProvider answers in two ways. A database error is reported by the wrapper and ends the
// method before the refresh; a broken rule comes back as text, and an empty text means the record
// was saved.
void TFrmCK_ProviderDetail::BtnSaveClick()
{
    QString refusal;
    if (!tellProviderFailure(ctx(), QStringLiteral("saving a provider"),
                             QStringLiteral("保存失败!"),
                             [&] { refusal = logic.saveProvider(qryProvider); }))
        return;
    ctx().prompt().info(refusal.isEmpty() ? QStringLiteral("保存成功!") : refusal);
    m_binder->refresh();
}

void TFrmCK_ProviderDetail::btnAddClick()
{
    // A pending edit or an unsaved new row has to be saved first, so that the append does not
    // start on top of it.
    if (qryProvider.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再新增!"));
        return;
    }
    logic.appendProvider(qryProvider);
    m_binder->refresh();
}

void TFrmCK_ProviderDetail::btnDelClick()
{
    // A row in Insert state has no stored record to delete. It is dropped by moving to another row
    // or by closing the window, both of which cancel it.
    if (qryProvider.isEmpty() || qryProvider.state() == Dataset::State::Insert)
        return;
    const QString id = qryProvider.text(QStringLiteral("ProviderID"));
    const QString refusal = logic.providerDeleteRefusal(id);
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Question))
        return;
    // As in the list window, false means the logic declined although the first check passed, so
    // the reason is fetched again.
    if (logic.deleteProvider(id))
        qryProvider.forgetCurrentRow();
    else
        ctx().prompt().info(logic.providerDeleteRefusal(id));
    m_binder->refresh();
}

// Moving discards unsaved input without asking, because cancel runs first; a new row that was
// never saved is dropped altogether. The refresh then fills the boxes from the row arrived at.
void TFrmCK_ProviderDetail::BtnPriorClick()
{
    if (qryProvider.isEditing())
        qryProvider.cancel();
    qryProvider.prior();
    m_binder->refresh();
}

// Gives up pending input in the same way as BtnPriorClick, so a change must be saved before moving
// on.
void TFrmCK_ProviderDetail::BtnNextClick()
{
    if (qryProvider.isEditing())
        qryProvider.cancel();
    qryProvider.next();
    m_binder->refresh();
}

void TFrmCK_ProviderDetail::FormClose()
{
    // The dataset outlives this window, so a pending edit must end here or the caller's row would
    // be left in edit state.
    if (qryProvider.isEditing())
        qryProvider.cancel();
    TFrmPub_UntPopWin::FormClose();
}

// ---- price lists

TFrmCK_ProviderPrice::TFrmCK_ProviderPrice(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCK_ProviderPrice"));
    setWindowTitle(QStringLiteral("供应商价格定义"));
    pgc->setTabText(0, QStringLiteral("供应商货品变价单"));
    BtnSave->hide();
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    PriceGrid = new DbGrid(TabSheet1);
    PriceGrid->setObjectName(QStringLiteral("PriceGrid"));
    PriceGrid->setDataset(&qryPrice,
                          {{QStringLiteral("ProviderID"), QStringLiteral("供应商编号")},
                           {QStringLiteral("ProviderName"), QStringLiteral("供应商名称")},
                           {QStringLiteral("BzOperator"), QStringLiteral("业务员")},
                           {QStringLiteral("StartDate"), QStringLiteral("开始日期")},
                           {QStringLiteral("EndDate"), QStringLiteral("结束日期")},
                           {QStringLiteral("YsBillID"), QStringLiteral("原始单号")},
                           {QStringLiteral("memo"), QStringLiteral("备注")},
                           {QStringLiteral("CreateDate"), QStringLiteral("建立日期")},
                           {QStringLiteral("Operator"), QStringLiteral("操作员")}});
    (new QVBoxLayout(TabSheet1))->addWidget(PriceGrid);
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(PriceGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { btnEditClick(); }); });
}

void TFrmCK_ProviderPrice::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // The editor makes the same call when it has to open the lists itself, so the two should be
    // kept alike.
    logic.openPriceLists(qryPrice, ctx().clock().today().toString(QStringLiteral("yyyy-MM-dd")));
}

// The editor appends a new list in its FormShow when it finds "add", so Mode has to be in place
// before exec.
void TFrmCK_ProviderPrice::ShowDetailFrom(const QString& mode)
{
    TFrmCK_ProviderPriceDetail editor(ctx(), qryPrice, this);
    editor.Mode = mode;
    ctx().dialogs().exec(editor);
}

void TFrmCK_ProviderPrice::btnAddClick()
{
    ShowDetailFrom(QStringLiteral("add"));
}

void TFrmCK_ProviderPrice::btnEditClick()
{
    if (!qryPrice.isEmpty())
        ShowDetailFrom(QStringLiteral("mod"));
}

void TFrmCK_ProviderPrice::btnDelClick()
{
    if (qryPrice.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("真的要删除该变价单吗?"), Prompt::Icon::Warning))
        return;
    // The BillID is taken before the delete, and the row leaves the dataset only once the logic
    // has succeeded. Unlike for providers, no rule check comes before the question.
    const QString id = qryPrice.text(QStringLiteral("BillID"));
    if (!tellProviderFailure(ctx(), QStringLiteral("deleting a price list"),
                             QStringLiteral("删除失败!"), [&] { logic.deletePriceList(id); }))
        return;
    qryPrice.forgetCurrentRow();
    ctx().prompt().info(QStringLiteral("删除成功!"));
}

// ---- price-list editor

TFrmCK_ProviderPriceDetail::TFrmCK_ProviderPriceDetail(AppContext& ctx, Dataset& lists,
                                                       QWidget* parent)
    : TFrmPub_UntDoubleTable(ctx, parent), qryHead(lists), logic(ctx)
{
    // Two datasets work together here: qryHead is walked list by list, and qryLines holds the
    // lines of the current BillID. Code that moves to another header row must call reloadLines as
    // well.
    setObjectName(QStringLiteral("TFrmCK_ProviderPriceDetail"));
    setWindowTitle(QStringLiteral("供应商货品变价单"));
    PageControl1->setTabText(0, QStringLiteral("供应商货品变价单"));
    // This window has separate buttons for deleting a line and a whole list, so the single
    // inherited delete button is hidden.
    btnDel->hide();
    BtnSave->setText(QStringLiteral("F6 保存"));
    BtnExit->setText(QStringLiteral("Esc 退出"));
    // The captions name the function keys that keyPressEvent maps to these buttons, so a caption
    // and its key must be changed together.
    BtnAddGoods = addPanelTool(QStringLiteral("BtnAddGoods"), QStringLiteral("F1 加货"));
    BtnDelGoods = addPanelTool(QStringLiteral("BtnDelGoods"), QStringLiteral("F2 减货"));
    BtnNew = addPanelTool(QStringLiteral("BtnNew"), QStringLiteral("F4 新增"));
    BtnDelBill = addPanelTool(QStringLiteral("BtnDelBill"), QStringLiteral("F5 删除"));
    BtnPrint = addPanelTool(QStringLiteral("BtnPrint"), QStringLiteral("F7 打印"));
    BtnPrior = addPanelTool(QStringLiteral("BtnPrior"), QStringLiteral("上一单"));
    BtnNext = addPanelTool(QStringLiteral("BtnNext"), QStringLiteral("下一单"));

    auto* page = new QVBoxLayout(TabSheet1);
    auto* head = new QGridLayout;
    EdtBillID = lineEdit(TabSheet1, QStringLiteral("EdtBillID"), true);
    EdtProviderName = lineEdit(TabSheet1, QStringLiteral("EdtProviderName"), true);
    BtnProvider = pushButton(TabSheet1, QStringLiteral("BtnProvider"), QStringLiteral("..."));
    EdtStartDate = lineEdit(TabSheet1, QStringLiteral("EdtStartDate"));
    EdtEndDate = lineEdit(TabSheet1, QStringLiteral("EdtEndDate"));
    EdtBzOperator = new QComboBox(TabSheet1);
    EdtBzOperator->setObjectName(QStringLiteral("EdtBzOperator"));
    EdtYsBillID = lineEdit(TabSheet1, QStringLiteral("EdtYsBillID"));
    EdtMemo = lineEdit(TabSheet1, QStringLiteral("EdtMemo"));
    auto* provider = new QHBoxLayout;
    provider->addWidget(EdtProviderName, 1);
    provider->addWidget(BtnProvider);
    // Places a label and its field side by side, so c counts pairs of columns: row 1 with c = 2
    // uses columns 4 and 5. A layout, when given, takes the place of the widget, so w may then be
    // null.
    const auto put = [&](int r, int c, const QString& label, QWidget* w, QLayout* l = nullptr) {
        head->addWidget(new QLabel(label, TabSheet1), r, c * 2);
        if (l)
            head->addLayout(l, r, c * 2 + 1);
        else
            head->addWidget(w, r, c * 2 + 1);
    };
    put(0, 0, QStringLiteral("单号"), EdtBillID);
    put(0, 1, QStringLiteral("供应商"), nullptr, provider);
    put(0, 2, QStringLiteral("业务员"), EdtBzOperator);
    put(1, 0, QStringLiteral("开始日期"), EdtStartDate);
    put(1, 1, QStringLiteral("结束日期"), EdtEndDate);
    put(1, 2, QStringLiteral("原始单号"), EdtYsBillID);
    put(2, 0, QStringLiteral("备注"), EdtMemo);
    page->addLayout(head);
    auto* quick = new QGroupBox(QStringLiteral("★快捷输入"), TabSheet1);
    auto* q = new QHBoxLayout(quick);
    // The two quick-entry boxes are not bound to a dataset. Their text takes effect only when
    // Enter reaches eventFilter, which passes it to EdtGoodsEnter or EdtPriceEnter.
    EdtGoods = lineEdit(quick, QStringLiteral("EdtGoods"));
    EdtPrice = lineEdit(quick, QStringLiteral("EdtPrice"));
    q->addWidget(new QLabel(QStringLiteral("编码/拼音码/品名"), quick));
    q->addWidget(EdtGoods, 2);
    q->addWidget(new QLabel(QStringLiteral("单价"), quick));
    q->addWidget(EdtPrice, 1);
    page->addWidget(quick);
    LineGrid = new DbGrid(TabSheet1);
    LineGrid->setObjectName(QStringLiteral("LineGrid"));
    LineGrid->setDataset(&qryLines, {{QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
                                     {QStringLiteral("GoodsName"), QStringLiteral("品名规格")},
                                     {QStringLiteral("InUnitID"), QStringLiteral("单位")},
                                     {QStringLiteral("InPrice"), QStringLiteral("单价"),
                                      GridColumn::Money, false, 4},
                                     {QStringLiteral("LowInNumber"), QStringLiteral("最小进货数量"),
                                      GridColumn::Money, false, 4}});
    // The grid's callback for posting a line. Lines are stored one at a time as they are entered,
    // and the save button only posts one that is still being edited.
    LineGrid->setRowPoster([this] { qryLines.post(); });
    page->addWidget(LineGrid, 1);

    m_binder = new FieldBinder(&qryHead, this);
    m_binder->bindText(EdtBillID, QStringLiteral("BillID"));
    m_binder->bindText(EdtProviderName, QStringLiteral("ProviderName"));
    m_binder->bindText(EdtStartDate, QStringLiteral("StartDate"), 10);
    m_binder->bindText(EdtEndDate, QStringLiteral("EndDate"), 10);
    m_binder->bindText(EdtYsBillID, QStringLiteral("YsBillID"), 50);
    m_binder->bindText(EdtMemo, QStringLiteral("memo"), 200);
    EdtGoods->installEventFilter(this);
    EdtPrice->installEventFilter(this);

    connect(BtnProvider, &QPushButton::clicked, this,
            [this] { guard([this] { BtnProviderClick(); }); });
    connect(BtnAddGoods, &QPushButton::clicked, this,
            [this] { guard([this] { BtnAddGoodsClick(); }); });
    // A double-click opens the goods picker to add another line; it does not edit the line that
    // was clicked.
    connect(LineGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { BtnAddGoodsClick(); }); });
    connect(BtnDelGoods, &QPushButton::clicked, this,
            [this] { guard([this] { BtnDelGoodsClick(); }); });
    connect(BtnNew, &QPushButton::clicked, this, [this] { guard([this] { BtnNewClick(); }); });
    connect(BtnDelBill, &QPushButton::clicked, this,
            [this] { guard([this] { BtnDelBillClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    connect(BtnPrior, &QPushButton::clicked, this, [this] { guard([this] { move(-1); }); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { guard([this] { move(1); }); });
}

// Serves callers that have no dataset to lend. Only a reference to m_ownLists is passed on, which
// the language allows before the member is constructed; the other constructor builds all members
// before its body uses qryHead. FormShow then opens the dataset.
TFrmCK_ProviderPriceDetail::TFrmCK_ProviderPriceDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_ProviderPriceDetail(ctx, m_ownLists, parent)
{
}

void TFrmCK_ProviderPriceDetail::FormShow()
{
    TFrmPub_UntDoubleTable::FormShow();
    // The names are loaded afresh at each show and bound afterwards, so that the stored clerk can
    // be found among the items. Opening, appending and loading the lines follow in this order
    // because each step needs the one before.
    EdtBzOperator->clear();
    EdtBzOperator->addItem(QString(), QStringLiteral(""));
    for (const QString& n : logic.clerkNames())
        EdtBzOperator->addItem(n, n);
    m_binder->bindCombo(EdtBzOperator, QStringLiteral("BzOperator"));
    if (!qryHead.isOpen())
        logic.openPriceLists(qryHead, ctx().clock().today().toString(QStringLiteral("yyyy-MM-dd")));
    if (Mode == u"add")
        logic.appendPriceList(qryHead);
    reloadLines();
}

// Brings the line grid and the header boxes in step with the current header row. Without it, the
// grid would go on showing the lines of the list that was left.
void TFrmCK_ProviderPriceDetail::reloadLines()
{
    logic.openPriceLines(qryLines,
                         qryHead.isEmpty() ? QString() : qryHead.text(QStringLiteral("BillID")));
    m_binder->refresh();
}

// Does nothing when no header change is pending, so callers need not test the state first.
void TFrmCK_ProviderPriceDetail::postHeader()
{
    if (qryHead.isEditing())
        qryHead.post();
}

void TFrmCK_ProviderPriceDetail::BtnProviderClick()
{
    TFrmCK_ChoiceProviderClient picker(ctx(), this);
    // The picker reads Mode when it is shown, to choose between its provider and customer pages,
    // so it is set before exec.
    picker.Mode = QStringLiteral("CGYFK");
    ctx().dialogs().exec(picker);
    if (picker.ID.isEmpty())
        return;
    // A newly appended header is already being edited and must stay in that state. Only a stored
    // row at rest has to be switched to editing before its values are set.
    if (!qryHead.isEditing())
        qryHead.edit();
    // Code and name are set together, because the checks before adding goods look at the name to
    // tell whether a provider was chosen.
    qryHead.setValue(QStringLiteral("ProviderID"), picker.ID);
    qryHead.setValue(QStringLiteral("ProviderName"), picker.Name);
    m_binder->refresh();
}

// Adds a line for goodsId under the current list. An unsaved header is posted first, as the line
// would otherwise refer to a BillID that is not yet stored. Unknown goods give a message and
// false; a database error is not caught here and reaches the caller's guard.
bool TFrmCK_ProviderPriceDetail::AddPriceLine(const QString& goodsId)
{
    postHeader();
    if (!logic.AddPriceLine(qryLines, qryHead.text(QStringLiteral("BillID")), goodsId)) {
        ctx().prompt().info(QStringLiteral("该货品不存在!"));
        return false;
    }
    return true;
}

void TFrmCK_ProviderPriceDetail::BtnAddGoodsClick()
{
    // Checked before postHeader, so that trying to add goods does not store a header without a
    // provider.
    if (qryHead.text(QStringLiteral("ProviderName")).trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先选择供应商!"));
        return;
    }
    postHeader();
    TFrmCK_GoodsChoice picker(ctx(), this);
    picker.Mode = QStringLiteral("0");
    ctx().dialogs().exec(picker);
    if (!picker.GoodsID.isEmpty())
        AddPriceLine(picker.GoodsID);
}

// Turns the typed text into a goods line. One match is taken at once, several open the chooser,
// and none leaves `goods` empty, so the box is cleared and nothing is added.
void TFrmCK_ProviderPriceDetail::EdtGoodsEnter()
{
    const QString text = EdtGoods->text().trimmed();
    if (text.isEmpty())
        return;
    if (qryHead.text(QStringLiteral("ProviderName")).trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先选择供应商!"));
        return;
    }
    Dataset hits(&ctx().branch());
    GoodsPickersLogic(ctx().branch()).openGoodsByText(hits, text, {});
    QString goods;
    if (hits.rowCount() == 1) {
        goods = hits.text(QStringLiteral("GoodsID"));
    } else if (hits.rowCount() > 1) {
        TFrmCK_GoodsChoiceByPinYingMa picker(ctx(), this);
        // GoodsID goes in as the search text and comes back as the choice, so a value that is
        // unchanged after exec is read as no choice.
        picker.GoodsID = text;
        ctx().dialogs().exec(picker);
        if (picker.GoodsID != text)
            goods = picker.GoodsID;
    }
    EdtGoods->clear();
    if (!goods.isEmpty() && AddPriceLine(goods)) {
        // The 1 is only a suggestion, selected so that typing replaces it. It is written to the
        // line when Enter is pressed in the price box; leaving the box by other means stores
        // nothing.
        EdtPrice->setText(QStringLiteral("1"));
        EdtPrice->setFocus();
        EdtPrice->selectAll();
    }
}

// Writes the price to whichever line is current in qryLines, which need not be the one added last.
// An empty box or an empty list changes nothing, but the focus still returns to the goods box for
// the next entry.
void TFrmCK_ProviderPriceDetail::EdtPriceEnter()
{
    const Money price = Money::fromString(EdtPrice->text().trimmed());
    if (!qryLines.isEmpty() && !EdtPrice->text().trimmed().isEmpty()) {
        // A line already being edited keeps its other pending changes, which are posted together
        // with the price.
        if (!qryLines.isEditing())
            qryLines.edit();
        qryLines.setValue(QStringLiteral("InPrice"), price.toSqlValue());
        qryLines.post();
    }
    EdtPrice->clear();
    EdtGoods->setFocus();
}

// Removes the current line without a question; only deleting the whole list asks first.
void TFrmCK_ProviderPriceDetail::BtnDelGoodsClick()
{
    if (qryLines.isEmpty())
        return;
    if (qryLines.isEditing())
        qryLines.cancel();
    qryLines.remove();
}

void TFrmCK_ProviderPriceDetail::BtnNewClick()
{
    // Appending moves qryHead to a new row, so pending header input has to be saved before. The
    // reload afterwards keeps the previous list's lines from staying in the grid.
    if (qryHead.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再新增!"));
        return;
    }
    logic.appendPriceList(qryHead);
    reloadLines();
}

void TFrmCK_ProviderPriceDetail::BtnDelBillClick()
{
    if (qryHead.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("真的要删除该变价单吗?"), Prompt::Icon::Warning))
        return;
    // Must be read before cancel, which ends the Insert state. For a list that was never saved,
    // cancelling its row is enough, so the delete and forgetCurrentRow are skipped.
    const bool stored = qryHead.state() != Dataset::State::Insert;
    if (qryHead.isEditing())
        qryHead.cancel();
    const QString id = qryHead.text(QStringLiteral("BillID"));
    if (stored &&
        !tellProviderFailure(ctx(), QStringLiteral("deleting a price list"),
                             QStringLiteral("删除失败!"), [&] { logic.deletePriceList(id); }))
        return;
    if (stored)
        qryHead.forgetCurrentRow();
    ctx().prompt().info(QStringLiteral("删除成功!"));
    // The list on display is gone in both cases, so the window closes. After a failed delete the
    // method has already returned and the window stays open.
    close();
}

void TFrmCK_ProviderPriceDetail::BtnSaveClick()
{
    // The header is checked before anything is written, so a refused list stays pending with the
    // user's input in place.
    const QString refusal = warehouse::ProvidersLogic::priceListSaveRefusal(qryHead);
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    if (!tellProviderFailure(ctx(), QStringLiteral("saving a price list"),
                             QStringLiteral("保存失败!"), [this] {
                                 // The header goes first, as in AddPriceLine. If posting it
                                 // throws, the line is not attempted and stays in edit state for
                                 // another try.
                                 postHeader();
                                 if (qryLines.isEditing())
                                     qryLines.post();
                             }))
        return;
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmCK_ProviderPriceDetail::BtnPrintClick()
{
    if (qryHead.isEmpty())
        return;
    TFrmRpt_PubReport report(ctx(), this);
    // The report window gets only a report code and the BillID, both before exec; the values on
    // screen are not handed to it.
    report.ReportCode = QStringLiteral("GYSGoodsPrice");
    report.ReportKey = qryHead.text(QStringLiteral("BillID"));
    ctx().dialogs().exec(report);
}

// Moves one list back (-1) or forward (1). While the header has pending changes it does nothing,
// unlike the provider editor, which drops them and moves.
void TFrmCK_ProviderPriceDetail::move(int step)
{
    if (qryHead.isEditing())
        return;
    // Stops at both ends. With 3 lists, row 2 and step 1 give 2 >= 2 and return, and row 0 with
    // step -1 gives 0 <= 0 and returns. With no lists the upper limit is -1, so a forward step
    // from row 0 stops too.
    if (step < 0 ? qryHead.row() <= 0 : qryHead.row() >= qryHead.rowCount() - 1)
        return;
    qryHead.setRow(qryHead.row() + step);
    reloadLines();
}

// A function key clicks the matching button, so keyboard and mouse run the same guarded handler,
// and a disabled button ignores its key too. Handled keys do not reach the base class.
void TFrmCK_ProviderPriceDetail::keyPressEvent(QKeyEvent* event)
{
    const std::pair<int, QPushButton*> keys[] = {
        {Qt::Key_F1, BtnAddGoods}, {Qt::Key_F2, BtnDelGoods}, {Qt::Key_F4, BtnNew},
        {Qt::Key_F5, BtnDelBill},  {Qt::Key_F6, BtnSave},     {Qt::Key_F7, BtnPrint},
        {Qt::Key_Escape, BtnExit}};
    for (const auto& [key, b] : keys)
        if (event->key() == key) {
            b->click();
            return;
        }
    TFrmPub_UntDoubleTable::keyPressEvent(event);
}

// Sees key presses in the quick-entry boxes before the boxes do. Returning true swallows Enter, so
// it can neither move the focus nor set off another button; everything else goes on to the base
// class.
bool TFrmCK_ProviderPriceDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter, so
        // both are tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EdtGoods)
                guard([this] { EdtGoodsEnter(); });
            else if (watched == EdtPrice)
                guard([this] { EdtPriceEnter(); });
            return true;
        }
    }
    return TFrmPub_UntDoubleTable::eventFilter(watched, event);
}

void TFrmCK_ProviderPriceDetail::FormClose()
{
    // Only pending input is cancelled. Lines and headers posted earlier stay stored, so closing
    // the window does not undo goods already added.
    if (qryLines.isEditing())
        qryLines.cancel();
    if (qryHead.isEditing())
        qryHead.cancel();
    TFrmPub_UntDoubleTable::FormClose();
}

// ---- partner picker

TFrmCK_ChoiceProviderClient::TFrmCK_ChoiceProviderClient(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx.branch())
{
    // Callers set Mode, run the dialog and then read ID, Name, Phone and Address. Both pages are
    // built here, and FormShow leaves visible only the one that fits Mode.
    setObjectName(QStringLiteral("TFrmCK_ChoiceProviderClient"));
    setWindowTitle(QStringLiteral("选择往来单位"));
    // Enter has its own meaning in this dialog, handled in eventFilter, so the form's habit of
    // moving the focus with it is switched off.
    setEnterMovesFocus(false);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    layout->addWidget(pgc, 1);
    // Builds one tab. box and grid are references to the member pointers, so the lambda fills
    // those in; name yields object names such as EdtProvider and ProviderGrid.
    const auto page = [&](const QString& caption, const QString& label, QLineEdit*& box,
                          QTableWidget*& grid, const QStringList& headers, const QString& name) {
        auto* w = new QWidget(pgc);
        auto* v = new QVBoxLayout(w);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, w));
        box = lineEdit(w, QStringLiteral("Edt") + name);
        row->addWidget(box, 1);
        v->addLayout(row);
        grid = new QTableWidget(0, int(headers.size()), w);
        grid->setObjectName(name + QStringLiteral("Grid"));
        grid->setHorizontalHeaderLabels(headers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->verticalHeader()->hide();
        v->addWidget(grid, 1);
        pgc->addTab(w, caption);
        box->installEventFilter(this);
        grid->installEventFilter(this);
        // Each change of the text rebuilds the grid from m_rows, which FormShow has loaded, so
        // typing does not load the partners again.
        connect(box, &QLineEdit::textChanged, this, [this](const QString& t) { filter(t); });
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { BtnOkClick(); });
    };
    // The order of these two calls makes providers tab 0 and customers tab 1, which FormShow
    // relies on.
    page(QStringLiteral("供应商"), QStringLiteral("★供应商定位"), EdtProvider, ProviderGrid,
         {QStringLiteral("供应商类型"), QStringLiteral("供应商代码"), QStringLiteral("供应商名称")},
         QStringLiteral("Provider"));
    page(QStringLiteral("客户"), QStringLiteral("★客户定位"), EdtClient, ClientGrid,
         {QStringLiteral("客户代码"), QStringLiteral("客户名称")}, QStringLiteral("Client"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = pushButton(this, QStringLiteral("BtnOk"), QStringLiteral("Enter 确定"));
    BtnClose = pushButton(this, QStringLiteral("BtnClose"), QStringLiteral("Esc 关闭"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
}

// Mode alone decides which grid counts, not the current tab. It must not change while the dialog
// is open, or m_shown would be read against the other grid.
QTableWidget* TFrmCK_ChoiceProviderClient::grid() const
{
    return warehouse::PartnerPickerLogic::customers(Mode) ? ClientGrid : ProviderGrid;
}

void TFrmCK_ChoiceProviderClient::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    const bool customers = warehouse::PartnerPickerLogic::customers(Mode);
    pgc->setTabVisible(0, !customers);
    pgc->setTabVisible(1, customers);
    pgc->setCurrentIndex(customers ? 1 : 0);
    // A failed load is reported and leaves m_rows as it was, which is empty on a first show. The
    // dialog still opens and can be closed as usual.
    try {
        m_rows = m_logic.load(Mode);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("loading the business partners"), e);
        ctx().prompt().error(e.message());
    }
    filter({});
    (customers ? EdtClient : EdtProvider)->setFocus();
}

// m_shown holds positions in m_rows, one for each grid row and in the same order. If it is {2, 5},
// grid row 1 shows m_rows[5], and BtnOkClick goes the same way to find the partner again. Sorting
// the grid on its own would break this link.
void TFrmCK_ChoiceProviderClient::filter(const QString& text)
{
    m_shown = warehouse::PartnerPickerLogic::filter(m_rows, text);
    QTableWidget* g = grid();
    const bool customers = g == ClientGrid;
    g->setRowCount(int(m_shown.size()));
    for (int r = 0; r < m_shown.size(); ++r) {
        const warehouse::Partner& p = m_rows[m_shown[r]];
        // The cells must follow the headers set in the constructor: two columns for customers,
        // three for providers with the type in front.
        const QStringList cells =
            customers ? QStringList{p.id, p.name} : QStringList{p.type, p.id, p.name};
        for (int c = 0; c < cells.size(); ++c)
            g->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    g->resizeColumnsToContents();
    // The top row is selected after each filtering, so Enter in the search box and Enter again in
    // the grid take the first match.
    if (!m_shown.isEmpty())
        g->selectRow(0);
}

void TFrmCK_ChoiceProviderClient::BtnOkClick()
{
    const int r = grid()->currentRow();
    // currentRow is -1 when no row is current, as in an empty grid. The dialog then stays open and
    // the result fields are left alone.
    if (r < 0 || r >= m_shown.size())
        return;
    const warehouse::Partner& p = m_rows[m_shown[r]];
    ID = p.id;
    Name = p.name;
    Phone = p.phone;
    Address = p.address;
    accept();
}

// The fields are emptied because BtnProviderClick judges by ID and not by the dialog's return
// value; a choice left from an earlier run would count as a new one.
void TFrmCK_ChoiceProviderClient::BtnCloseClick()
{
    ID.clear();
    Name.clear();
    Phone.clear();
    Address.clear();
    reject();
}

// Enter works in two steps: in a search box it moves to the grid, and in the grid it confirms.
// Escape closes the dialog from either. Other keys pass on, so the grid keeps its arrow-key
// navigation.
bool TFrmCK_ChoiceProviderClient::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EdtProvider || watched == EdtClient)
                grid()->setFocus();
            else
                BtnOkClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            BtnCloseClick();
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// ---- purchase price history

TFrmCK_GoodsPriceAnalyse::TFrmCK_GoodsPriceAnalyse(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsPriceAnalyse"));
    setWindowTitle(QStringLiteral("价格查询"));
    setEnterMovesFocus(false);
    resize(1000, 600);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("货品采购价格查询"), this);
    auto* f = new QGridLayout(box);
    EdtGoods = lineEdit(box, QStringLiteral("EdtGoods"));
    EdtStartDate = new QDateEdit(box);
    EdtStartDate->setObjectName(QStringLiteral("EdtStartDate"));
    EdtEndDate = new QDateEdit(box);
    EdtEndDate->setObjectName(QStringLiteral("EdtEndDate"));
    for (QDateEdit* d : {EdtStartDate, EdtEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    EdtProvider = new QComboBox(box);
    EdtProvider->setObjectName(QStringLiteral("EdtProvider"));
    EdtAuditor = lineEdit(box, QStringLiteral("EdtAuditor"));
    f->addWidget(new QLabel(QStringLiteral("货品编码/货品名称"), box), 0, 0);
    f->addWidget(EdtGoods, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("开始日期"), box), 0, 2);
    f->addWidget(EdtStartDate, 0, 3);
    f->addWidget(new QLabel(QStringLiteral("结束日期"), box), 0, 4);
    f->addWidget(EdtEndDate, 0, 5);
    f->addWidget(new QLabel(QStringLiteral("供应商"), box), 1, 0);
    f->addWidget(EdtProvider, 1, 1);
    f->addWidget(new QLabel(QStringLiteral("审核人"), box), 1, 2);
    f->addWidget(EdtAuditor, 1, 3);
    BtnFind = pushButton(box, QStringLiteral("BtnFind"), QStringLiteral("查询"));
    BtnBill = pushButton(box, QStringLiteral("BtnBill"), QStringLiteral("单据明细"));
    BtnExit = pushButton(box, QStringLiteral("BtnExit"), QStringLiteral("退出"));
    f->addWidget(BtnFind, 1, 4);
    f->addWidget(BtnBill, 1, 5);
    f->addWidget(BtnExit, 1, 6);
    layout->addWidget(box);
    PriceGrid = new DbGrid(this);
    PriceGrid->setObjectName(QStringLiteral("PriceGrid"));
    // BillType and BillID are not among the columns, yet BtnBillClick reads them from the row, so
    // the search query must go on returning them.
    PriceGrid->setDataset(
        &qryPrice,
        {{QStringLiteral("BillMemo"), QStringLiteral("单据类型")},
         {QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
         {QStringLiteral("GoodsName"), QStringLiteral("货品名称")},
         {QStringLiteral("UnitID"), QStringLiteral("单位")},
         {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money, true, 4},
         {QStringLiteral("RealNumber"), QStringLiteral("数量"), GridColumn::Money, true, 4},
         {QStringLiteral("CreateDate"), QStringLiteral("制单日期")},
         {QStringLiteral("Auditor"), QStringLiteral("审核人")}});
    layout->addWidget(PriceGrid, 1);
    connect(BtnFind, &QPushButton::clicked, this, [this] { guard([this] { BtnFindClick(); }); });
    connect(BtnBill, &QPushButton::clicked, this, [this] { guard([this] { BtnBillClick(); }); });
    connect(PriceGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { BtnBillClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TFrmCK_GoodsPriceAnalyse::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Both dates start at today by the application clock, so the range first offered is a single
    // day.
    EdtStartDate->setDate(ctx().clock().today());
    EdtEndDate->setDate(ctx().clock().today());
    EdtProvider->clear();
    // The blank entry carries an empty ID, which is what the search receives when no provider is
    // chosen.
    EdtProvider->addItem(QString(), QString());
    // The name is displayed and the ID is kept as item data, so providers with equal names stay
    // distinct.
    for (const auto& [id, name] : logic.providers())
        EdtProvider->addItem(name, id);
}

void TFrmCK_GoodsPriceAnalyse::BtnFindClick()
{
    // The criteria are five strings matched by position: goods, start date, end date, provider ID,
    // auditor. Two of them swapped would still compile.
    logic.search(qryPrice, {EdtGoods->text().trimmed(),
                            EdtStartDate->date().toString(QStringLiteral("yyyy-MM-dd")),
                            EdtEndDate->date().toString(QStringLiteral("yyyy-MM-dd")),
                            EdtProvider->currentData().toString(), EdtAuditor->text().trimmed()});
}

void TFrmCK_GoodsPriceAnalyse::BtnBillClick()
{
    // Before the first search the dataset is not open, so a click on the bill button or the empty
    // grid must end here.
    if (!qryPrice.isOpen() || qryPrice.isEmpty())
        return;
    TFrmRpt_PubReport report(ctx(), this);
    // The row's own BillType serves as the report code, so the report follows the kind of bill,
    // and BillID picks the single bill.
    report.ReportCode = qryPrice.text(QStringLiteral("BillType"));
    report.ReportKey = qryPrice.text(QStringLiteral("BillID"));
    ctx().dialogs().exec(report);
}

} // namespace korvane
