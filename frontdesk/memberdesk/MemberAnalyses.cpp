/*
 * Collects conditions from the controls, has MemberAnalysisLogic turn them into a statement with
 * parameters, and opens it on a Dataset bound to a read-only grid. The two card lists share a base
 * window that runs the condition dialog and reads its Result once it has closed. The page key
 * links them: the window hands it to the dialog, which shows the matching page and passes the key
 * on to BuildMemberQuery. The card lists read the head office; the bill window reads payments and
 * lines from the branch and uses the head office only to resolve a card.
 */
#include "MemberAnalyses.h"

#include "HeadOfficeReady.h"
#include "app/AppContext.h"
#include "app/PubDM.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GridPrint.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

// Without codes the position becomes the code, so the captions 所有 and 充值卡 get "0" and "1", which
// the callers read back with toInt(). When codes are given there must be one for each caption,
// because both lists are read by the same index.
CodeItems radioItems(const QStringList& captions, const QStringList& codes = {})
{
    CodeItems out;
    for (int i = 0; i < captions.size(); ++i)
        out << CodeItem{captions[i], codes.isEmpty() ? QString::number(i) : codes[i]};
    return out;
}

// The blank first entry carries an empty code and stands for no restriction: BuildMemberQuery adds
// its branch or card type condition only for a code that is not empty. Clearing first keeps a
// second showing of the dialog from doubling the entries.
void fillCodes(QComboBox* box, const memberdesk::CodeNames& list)
{
    box->clear();
    box->addItem(QString(), QString());
    for (const auto& [code, name] : list)
        box->addItem(name, code);
}

QDateEdit* analyseDate(const QString& name)
{
    auto* d = new QDateEdit;
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumHeight(36);
    return d;
}

// The field is a column name or alias returned by the statements, in plain ASCII; the caption is
// Chinese text and has to be decoded as UTF-8.
GridColumn analyseColumn(const char* field, const char* caption, GridColumn::Kind kind = GridColumn::Text)
{
    return {QLatin1String(field), QString::fromUtf8(caption), kind};
}

// The dataset is bound here before it has a database or a statement; the windows set its database
// afterwards and open it when a query runs.
DbGrid* analyseGrid(QWidget* parent, const QString& name, Dataset* ds, const QList<GridColumn>& columns)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setDataset(ds, columns);
    return g;
}

} // namespace

// ---------------------------------------------------------------------------------------

TFrmHY_QryWinHlp::TFrmHY_QryWinHlp(AppContext& ctx, QWidget* parent) : TFrmPub_UntQryWin(ctx, parent)
{
    // Both pages are built up front and FormShow reveals one of them, so the caller can set
    // PageKey after construction.
    setObjectName(QStringLiteral("TFrmHY_QryWinHlp"));
    setWindowTitle(QStringLiteral("会员分析"));
    // removeTab takes the page out of the tab widget without deleting it, so the inherited sheet
    // is hidden as well.
    pgc->removeTab(pgc->indexOf(tbFirst));
    tbFirst->hide();
    // These keys are compared as exact text with PageKey and inside BuildMemberQuery, which
    // returns an empty query for a key it does not know.
    addPage(QStringLiteral("BirthDay"), QStringLiteral("* 生日分析"));
    addPage(QStringLiteral("EndDate"), QStringLiteral("* 到期分析"));
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(520, 460);
}

// Lays out one page from top to bottom, with `row` moved on by each control added. The key is
// appended to the object names because both pages hold the same kinds of control and the names
// would otherwise clash.
void TFrmHY_QryWinHlp::addPage(const QString& key, const QString& caption)
{
    Page p;
    p.sheet = new QWidget;
    p.sheet->setObjectName(QStringLiteral("tb") + key);
    auto* g = new QGridLayout(p.sheet);
    int row = 0;
    auto line = [&](const QString& label, QWidget* w) {
        g->addWidget(new QLabel(label), row, 0);
        g->addWidget(w, row++, 1);
    };
    p.card = new QLineEdit;
    p.card->setObjectName(QStringLiteral("EdtCard_") + key);
    p.card->setMinimumHeight(36);
    line(QStringLiteral("卡号"), p.card);
    p.start = analyseDate(QStringLiteral("dtpStart_") + key);
    p.end = analyseDate(QStringLiteral("dtpEnd_") + key);
    auto* dates = new QHBoxLayout;
    dates->addWidget(p.start);
    dates->addWidget(new QLabel(QStringLiteral("至")));
    dates->addWidget(p.end);
    g->addWidget(new QLabel(QStringLiteral("日期")), row, 0);
    g->addLayout(dates, row++, 1);
    p.hotel = new QComboBox;
    p.hotel->setObjectName(QStringLiteral("EdtHotel_") + key);
    line(QStringLiteral("店名"), p.hotel);
    p.cardType = new QComboBox;
    p.cardType->setObjectName(QStringLiteral("EdtCardType_") + key);
    line(QStringLiteral("卡类型"), p.cardType);
    // Takes the pointer by reference so that it fills the field of `p` itself. A group that a page
    // does not build stays null, and BtnSaveClick relies on that.
    auto radio = [&](RadioGroup*& r, const QString& name, const QString& title, const CodeItems& choices,
                     const QString& preset) {
        r = new RadioGroup(title, choices, nullptr, int(choices.size()));
        r->setObjectName(name + u'_' + key);
        r->setCode(preset);
        g->addWidget(r, row++, 0, 1, 2);
    };
    // The preset "1" is 生日, which compares month and day only; "0" is 出生日期 and compares the whole
    // date of birth.
    if (key == u"BirthDay") {
        radio(p.mode, QStringLiteral("rgMode"), QStringLiteral("分类"),
              radioItems({QStringLiteral("出生日期"), QStringLiteral("生日")}), QStringLiteral("1"));
        // The captions serve as codes here because BuildMemberQuery binds the chosen sex as the
        // value to compare. "ALL" is neither of the two it accepts, so it adds no condition.
        const QStringList sexes{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("ALL")};
        radio(p.sex, QStringLiteral("rgSex"), QStringLiteral("性别"), radioItems(sexes, sexes), QStringLiteral("ALL"));
    } else {
        // The position is the cardKind of the query: 1 for 充值卡, 2 for 计次卡, 3 for 积分卡, and 0 for
        // these three together.
        radio(p.kind, QStringLiteral("rgKind"), QString(),
              radioItems({QStringLiteral("所有"), QStringLiteral("充值卡"), QStringLiteral("计次卡"), QStringLiteral("积分卡")}),
              QStringLiteral("0"));
    }
    g->setRowStretch(row, 1);
    // The hash keeps a copy of the struct, so this has to come after all the control pointers are
    // filled.
    m_pages.insert(key, p);
    pgc->addTab(p.sheet, caption);
}

// PageKey must be set before the dialog is shown. The lists are read from both databases, which is
// why btnQueryClick checks the head office before it runs the dialog.
void TFrmHY_QryWinHlp::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    guard([this] {
        const QDate today = ctx().clock().today();
        // The branch's own register comes first and wins on a shared code: with 01 here and 01 and
        // 02 at the head office, the list becomes 01, 02 with the branch's name for 01.
        memberdesk::CodeNames branches = memberdesk::BranchList(ctx().branch());
        // The chain's other branches are known to the head office's register only.
        for (const auto& chain : memberdesk::BranchList(ctx().headOffice()))
            if (std::none_of(branches.cbegin(), branches.cend(),
                             [&](const auto& own) { return own.first == chain.first; }))
                branches << chain;
        const memberdesk::CodeNames kinds = memberdesk::CardKindList(ctx().headOffice());
        for (Page& p : m_pages) {
            p.start->setDate(today);
            p.end->setDate(today);
            fillCodes(p.hotel, branches);
            fillCodes(p.cardType, kinds);
        }
        // With the tab bar hidden the user cannot switch pages, so the conditions entered belong
        // to the analysis that asked for them.
        pgc->tabBar()->hide();
        for (int i = pgc->count() - 1; i >= 0; --i)
            pgc->setTabVisible(i, false);
        // An unknown key leaves both pages hidden, and BtnSaveClick then returns without closing
        // the dialog.
        if (m_pages.contains(PageKey)) {
            const int index = pgc->indexOf(m_pages[PageKey].sheet);
            pgc->setTabVisible(index, true);
            pgc->setCurrentIndex(index);
        }
    });
}

// Result has to be filled before accept(), because the caller reads it as soon as the dialog has
// closed.
void TFrmHY_QryWinHlp::BtnSaveClick()
{
    if (!m_pages.contains(PageKey))
        return;
    const Page p = m_pages.value(PageKey);
    memberdesk::MemberQueryInput in;
    in.pageKey = PageKey;
    in.from = p.start->date();
    in.to = p.end->date();
    in.card = p.card->text();
    in.hotelId = p.hotel->currentData().toString();
    in.cardTypeId = p.cardType->currentData().toString();
    // The expiry page has no mode or sex group and the birthday page no kind group; for those the
    // input keeps its initial value.
    if (p.mode)
        in.birthMode = p.mode->code().toInt();
    if (p.sex)
        in.sex = p.sex->code();
    if (p.kind)
        in.cardKind = p.kind->code().toInt();
    Result = memberdesk::BuildMemberQuery(in);
    accept();
}

// An empty Result is how the caller recognises a cancelled dialog, so it is cleared before the
// inherited exit runs.
void TFrmHY_QryWinHlp::BtnExitClick()
{
    Result = {};
    TFrmPub_UntQryWin::BtnExitClick();
}

// ---------------------------------------------------------------------------------------

MemberAnalyseWindow::MemberAnalyseWindow(AppContext& ctx, QWidget* parent, const QString& pageKey,
                                         const QString& header, const QString& printTitle,
                                         const QList<GridColumn>& columns)
    : TFrmPub_UntRightMain(ctx, parent), m_pageKey(pageKey), m_printTitle(printTitle)
{
    useTouchFont(this);
    // The inherited editing buttons are of no use here, since the lists only display what a query
    // returned.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnQuery = addToolButton(QStringLiteral("btnQuery"), QStringLiteral("查询"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    for (QToolButton* b : {btnQuery, btnPrint, btnExport, BtnExit})
        b->setMinimumSize(100, 56);
    connect(btnQuery, &QToolButton::clicked, this, [this] { guard([this] { btnQueryClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { btnExportClick(); }); });
    pgc->setTabText(0, header);
    DBGrid = analyseGrid(TabSheet1, QStringLiteral("DBGrid"), &qryAnalyse, columns);
    (new QVBoxLayout(TabSheet1))->addWidget(DBGrid);
    // The database must be set before the first open, which comes from a query or, on the expiry
    // list, from FormShow.
    qryAnalyse.setDb(&ctx.headOffice());
    resize(1100, 640);
}

// Checks the head office first because both the dialog's lists and the result come from there. The
// dialog is created anew each time, so conditions from the last query are not carried over.
void MemberAnalyseWindow::btnQueryClick()
{
    if (!HeadOfficeReady(ctx()))
        return;
    TFrmHY_QryWinHlp dlg(ctx(), this);
    dlg.PageKey = m_pageKey;
    ctx().dialogs().exec(dlg);
    // Leaving before the close keeps the list already on screen when the user cancels.
    if (dlg.Result.isEmpty())
        return;
    qryAnalyse.close();
    qryAnalyse.open(dlg.Result.sql, dlg.Result.params);
}

void MemberAnalyseWindow::btnPrintClick()
{
    PrintGridWithTitle(ctx(), DBGrid, m_printTitle);
}

void MemberAnalyseWindow::btnExportClick()
{
    ExportGrid(DBGrid);
}

// The fields are those of the logic's select with expiry on, which adds CardValue and EndDate to
// the columns of the birthday list.
TFrmHY_EndDateAnalyse::TFrmHY_EndDateAnalyse(AppContext& ctx, QWidget* parent)
    : MemberAnalyseWindow(ctx, parent, QStringLiteral("EndDate"), QStringLiteral(">>有效期到期分析  "),
                          QStringLiteral("会员卡到期明细"),
                          {analyseColumn("CardTypeName", "类别"), analyseColumn("CardGroupID", "分组"), analyseColumn("CardName", "卡面编号"),
                           analyseColumn("ClientName", "持卡人"), analyseColumn("Sex", "性别"), analyseColumn("BirthDay", "出生日期"),
                           analyseColumn("Phone", "联系电话"), analyseColumn("CardValue", "余额", GridColumn::Money),
                           analyseColumn("JiFen", "积分", GridColumn::Money), analyseColumn("XFSumMoney", "消费金额", GridColumn::Money),
                           analyseColumn("EndDate", "有效日期"), analyseColumn("CreateDate", "发卡日期"), analyseColumn("AdviserName", "会籍顾问"),
                           analyseColumn("PrvRealDate", "最近抵店")})
{
    setObjectName(QStringLiteral("TFrmHY_EndDateAnalyse"));
    setWindowTitle(QStringLiteral("卡有效期分析"));
}

// Shows a first list without asking for conditions, running from the first of the current month to
// today. When the head office is not ready the window still opens, but nothing is loaded.
void TFrmHY_EndDateAnalyse::FormShow()
{
    MemberAnalyseWindow::FormShow();
    guard([this] {
        if (!HeadOfficeReady(ctx()))
            return;
        const memberdesk::BuiltQuery q = memberdesk::DefaultExpiryQuery(ctx().clock().today());
        qryAnalyse.close();
        qryAnalyse.open(q.sql, q.params);
    });
}

// There is no default query here, so the list stays empty until 查询 is used. CardValue and EndDate
// are missing from the columns because the birthday select does not return them.
TFrmHY_BirthDayAnalyse::TFrmHY_BirthDayAnalyse(AppContext& ctx, QWidget* parent)
    : MemberAnalyseWindow(ctx, parent, QStringLiteral("BirthDay"), QStringLiteral(">>会员生日分析  "),
                          QStringLiteral("会员生日分析表"),
                          {analyseColumn("CardTypeName", "类别"), analyseColumn("CardGroupID", "分组"), analyseColumn("CardName", "卡号"),
                           analyseColumn("ClientName", "持卡人"), analyseColumn("Sex", "性别"), analyseColumn("BirthDay", "出生日期"),
                           analyseColumn("Phone", "联系电话"), analyseColumn("JiFen", "积分", GridColumn::Money),
                           analyseColumn("XFSumMoney", "消费金额", GridColumn::Money), analyseColumn("CreateDate", "发卡日期"),
                           analyseColumn("AdviserName", "会籍顾问"), analyseColumn("PrvRealDate", "最近抵店")})
{
    setObjectName(QStringLiteral("TFrmHY_BirthDayAnalyse"));
    setWindowTitle(QStringLiteral("会员生日查询"));
}

// ---------------------------------------------------------------------------------------

TFrmHY_XiaoFeiAnalyse::TFrmHY_XiaoFeiAnalyse(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmHY_XiaoFeiAnalyse"));
    setWindowTitle(QStringLiteral("会员帐单分析"));
    useTouchFont(this);
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    // Kept without an action, as the desk has always had them.
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出数据"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印表格"));
    for (QToolButton* b : {btnExport, btnPrint, BtnExit})
        b->setMinimumSize(110, 56);
    pgc->setTabText(0, QStringLiteral(">>会员在本店的消费分析 "));
    auto* top = new QVBoxLayout(TabSheet1);
    auto* search = new QHBoxLayout;
    top->addLayout(search);
    EdtCard = new QLineEdit;
    EdtCard->setObjectName(QStringLiteral("EdtCard"));
    EdtCard->setMinimumHeight(40);
    dtpStart = analyseDate(QStringLiteral("dtpStart"));
    dtpEnd = analyseDate(QStringLiteral("dtpEnd"));
    // The position is the index into the group table of BuildBillQuery, so the order must match
    // it. It differs from the dialog's: 2 means 挂帐 here but 计次卡 there.
    rgGroup = new RadioGroup(QStringLiteral("卡类"),
                             radioItems({QStringLiteral("所有"), QStringLiteral("充值卡"), QStringLiteral("挂帐"),
                                    QStringLiteral("计次卡")}),
                             nullptr, 4);
    rgGroup->setObjectName(QStringLiteral("rgGroup"));
    rgGroup->setCode(QStringLiteral("0"));
    btnQuery = new QToolButton;
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnQuery->setText(QStringLiteral("查询"));
    btnQuery->setMinimumSize(100, 48);
    search->addWidget(new QLabel(QStringLiteral("卡号/卡面编号")));
    search->addWidget(EdtCard);
    search->addWidget(new QLabel(QStringLiteral("开始日期")));
    search->addWidget(dtpStart);
    search->addWidget(new QLabel(QStringLiteral("结束日期")));
    search->addWidget(dtpEnd);
    search->addWidget(rgGroup);
    search->addWidget(btnQuery);
    connect(btnQuery, &QToolButton::clicked, this, [this] { guard([this] { btnQueryClick(); }); });

    auto* split = new QSplitter(Qt::Vertical);
    top->addWidget(split, 1);
    // Puts a heading above a grid and adds the pair as one pane of the splitter, so the heading
    // moves with its grid when the panes are resized.
    auto titled = [split](const QString& title, QWidget* w) {
        auto* box = new QWidget;
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(title));
        l->addWidget(w);
        split->addWidget(box);
    };
    CheckGrid = analyseGrid(nullptr, QStringLiteral("CheckGrid"), &qryCheckOut,
                     {analyseColumn("CKSN", "帐单号"), analyseColumn("CheckTypeID", "结算方式编码"), analyseColumn("CheckTypeName", "结算方式名称"),
                      analyseColumn("RealMoney", "金额", GridColumn::Money), analyseColumn("BillJiFen", "积分", GridColumn::Money),
                      analyseColumn("KeyOperator", "收银员"), analyseColumn("RiceMarketName", "班次"), analyseColumn("CheckDate", "营业日"),
                      analyseColumn("CheckoutTime", "结帐时间")});
    titled(QStringLiteral("帐单分析"), CheckGrid);
    // A pick column shows a caption for a stored code: "y" becomes 赠送, while "n" is left blank so
    // that only gifts stand out.
    GridColumn memo = analyseColumn("isGive", "备注", GridColumn::Pick);
    memo.items = {{QStringLiteral("赠送"), QStringLiteral("y")}, {QString(), QStringLiteral("n")}};
    ItemGrid = analyseGrid(nullptr, QStringLiteral("ItemGrid"), &qryBuyDish,
                    {analyseColumn("RoomDetailSN", "锁牌房台"), analyseColumn("DishSN", "项目编号"), analyseColumn("DishName", "项目名称"),
                     analyseColumn("UnitID", "单位"), analyseColumn("Number", "数量", GridColumn::Money),
                     analyseColumn("Price", "单价", GridColumn::Money), analyseColumn("SvrStartTime", "计时项目|起钟"),
                     analyseColumn("SvrEndTime", "计时项目|落钟"), analyseColumn("WaiterCode", "技师"), analyseColumn("NowShift", "类型"),
                     analyseColumn("SalerName", "推销员"), analyseColumn("Operator", "下单员"), analyseColumn("BuyDishDate", "日期"),
                     analyseColumn("BuyDishTime", "时间"), memo});
    titled(QStringLiteral("消费明细"), ItemGrid);
    qryCheckOut.setDb(&ctx.branch());
    qryBuyDish.setDb(&ctx.branch());
    // Moving to another payment row reloads the lower grid, so the lines shown belong to the
    // selected bill.
    connect(&qryCheckOut, &Dataset::rowChanged, this, [this] { guard([this] { ShowBillLines(); }); });
    resize(1180, 700);
}

void TFrmHY_XiaoFeiAnalyse::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    const QDate today = ctx().clock().today();
    dtpStart->setDate(today);
    dtpEnd->setDate(today);
}

// The head office is consulted only when a card was entered; a search by date and group alone
// needs just the branch. If it is not ready, `ho` stays null and the entered text is compared
// directly with the bill's stored VipID.
void TFrmHY_XiaoFeiAnalyse::btnQueryClick()
{
    memberdesk::BillQueryInput in;
    in.card = EdtCard->text();
    in.from = dtpStart->date();
    in.to = dtpEnd->date();
    in.group = rgGroup->code().toInt();
    Db* ho = nullptr;
    if (!in.card.trimmed().isEmpty() && HeadOfficeReady(ctx(), false))
        ho = &ctx().headOffice();
    const memberdesk::BuiltQuery q = memberdesk::BuildBillQuery(ho, in);
    qryCheckOut.close();
    qryCheckOut.open(q.sql, q.params);
    // Called directly as well, so that the lower grid is brought up to date even when the new
    // result has no row to move to.
    ShowBillLines();
}

void TFrmHY_XiaoFeiAnalyse::ShowBillLines()
{
    // Opening the table empty clears the lines of the previous bill while the dataset stays open.
    if (qryCheckOut.isEmpty()) {
        qryBuyDish.close();
        qryBuyDish.openEmpty(QStringLiteral("CY_BuyDish"));
        return;
    }
    // BillKTSN is not a column of the payment table; BuildBillQuery adds it to each row so that
    // the lines can be found here.
    memberdesk::OpenBillLines(qryBuyDish, ctx().branch(), qryCheckOut.text(QStringLiteral("BillKTSN")));
}

} // namespace korvane
