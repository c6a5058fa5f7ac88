/*
 * Shows one client's record and history in a tabbed detail window, and a centre window that lists
 * clients by group and opens that detail window. ClientViewWindow builds its pages from a
 * ClientViewShape, so its six subclasses differ just in the shape they pass. The centre takes the
 * key from the chosen row; ShowClientView makes the view for the group, sets Key and runs it as a
 * dialog. FormShow resets the dates, and RefreshView reloads the datasets the grids are bound to.
 * Choosing another bill head reloads the bill lines. Printing and export act on the grid named in
 * FocusedGrid.
 */
#include "ClientInfo.h"

#include "HeadOfficeReady.h"
#include "PlaintVisiter.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"
#include "ui/GridPrint.h"
#include "ui/TouchParts.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using namespace memberdesk;

namespace {

using Fields = QList<std::pair<const char*, const char*>>; // column, caption

// infoPage turns each pair into a caption and a read-only edit, so a new entry here is enough to
// show another column, provided the card record carries it under that name.
const Fields& profileFields()
{
    static const Fields f{{"XingZuo", "星座"},       {"ShuXiang", "属相"},     {"XuXing", "血型"},
                          {"HeightBMI", "身高/体重/身体"}, {"SanWeiDu", "三围"}, {"XuYa", "血压"},
                          {"MaiBo", "脉搏"},         {"QQCode", "QQ号码"},     {"MSNCode", "MSN号码"},
                          {"ZhiYe", "职业"},         {"LifeXiGuan", "生活习惯"}, {"HomePhone", "座机电话"},
                          {"PaperTypeID", "证件类型"}, {"PaperTypeName", "证件号码"}, {"JiGuan", "籍贯"},
                          {"CarCode", "车牌号码"},   {"ChengHu", "喜欢称呼"},   {"XinYang", "信仰"},
                          {"JinJi", "禁忌"},         {"XingQHH", "兴趣爱好"}};
    return f;
}

// The shape is told by its address, not by its content, so the caller has to pass the very object
// that a function such as JiFenCardView returns. A copy would match none of the tests below and
// get the member fields. The order of the pairs is their order on the page.
const Fields& infoFields(const ClientViewShape& s)
{
    static const Fields member{
        {"MemberName", "客户姓名"},  {"CardTypeName", "卡类型"}, {"SumMoney", "卡中现金"},
        {"isBlankOut", "卡状态"},    {"isQianZhangXiaoFei", "欠帐消费"}, {"Phone", "手机号码"},
        {"Address", "地址"},         {"PostCode", "邮编"},       {"Memo", "备注"},
        {"XFSumMoney", "本店累计消费"}, {"QtdXfMoney", "本店累计充值"}, {"SalerName", "推销员"},
        {"GdCardNo", "介绍人卡号"},  {"JiFen", "当前积分"},     {"EndDate", "有效日期"},
        {"CreateDate", "办卡日期"},  {"Birthday", "出生日期"},   {"Sex", "性别"},
        {"CardName", "卡面编号"},    {"PrvRealDate", "最近消费日期"}, {"Operator", "操作员"},
        {"AdviserName", "会籍顾问"}, {"EmailCode", "Email"},     {"isCalJiFenAndAgio", "参与积分"}};
    // One column name can carry another caption per kind of card: SumMoney is the cash on the card
    // in the member list and the total topped up in this one. Merging the lists by column name
    // would lose that.
    static const Fields count{
        {"CardName", "卡面序号"},    {"ClientName", "客户姓名"}, {"CardTypeName", "卡类型"},
        {"CanXfTimes", "卡中次数"},  {"SumMoney", "本店累计充值"}, {"isBlankOut", "卡状态"},
        {"Phone", "手机号码"},       {"Address", "地址"},        {"PostCode", "邮编"},
        {"Memo", "备注"},            {"SalerName", "推销员"},    {"GdCardNo", "介绍人卡号"},
        {"JiFen", "当前积分"},       {"EndDate", "有效日期"},    {"CreateDate", "办卡日期"},
        {"Birthday", "出生日期"},    {"Sex", "性别"},            {"PrvRealDate", "最近消费日期"},
        {"Operator", "操作员"},      {"AdviserName", "会籍顾问"}, {"EmailCode", "Email"},
        {"isCalJiFenAndAgio", "参与积分"}};
    static const Fields points{
        {"ClientName", "客户姓名"},  {"CardTypeName", "卡类型"}, {"isBlankOut", "卡状态"},
        {"Phone", "手机号码"},       {"Address", "地址"},        {"PostCode", "邮编"},
        {"Memo", "备注"},            {"XFSumMoney", "本店累计消费"}, {"SalerName", "推销员"},
        {"GdCardNo", "介绍人卡号"},  {"JiFen", "当前积分"},     {"CreateDate", "办卡日期"},
        {"Birthday", "出生日期"},    {"Sex", "性别"},            {"CardName", "卡面编号"},
        {"PrvRealDate", "最近消费日期"}, {"Operator", "操作员"}, {"AdviserName", "会籍顾问"},
        {"EmailCode", "Email"},      {"isCalJiFenAndAgio", "参与积分"}};
    static const Fields credit{
        {"WldwID", "挂帐单位/个人卡号"}, {"UnitName", "单位/个人姓名"}, {"AgioRate", "折扣率"},
        {"XFSumMoney", "累计消费"},  {"GdCardNo", "担保人"},     {"Linkman", "联系人"},
        {"Fax", "传真"},             {"Address", "地址"},        {"PostCode", "邮编"},
        {"BankName", "开户银行"},    {"MoneyInOut", "开户银行地址"}, {"Shuihao", "税号"},
        {"Memo", "备注"},            {"Birthday", "挂帐个人生日"}, {"MoneyType", "币种"},
        {"BankAccount", "银行帐号"}, {"JiFen", "积分"},          {"isCalJiFenAndAgio", "参与积分"},
        {"Email", "电子邮件"},       {"Phone", "手机号码"},      {"GuazhangMoney", "挂帐金额"},
        {"LimitMoney", "挂帐上限"},  {"CreateDate", "签约日期"}, {"PrvRealDate", "最近消费日期"},
        {"Operator", "操作员"},      {"AdviserName", "会籍顾问"}};
    static const Fields nonMember{
        {"ClientServiceID", "顾客编号"}, {"ClientName", "姓名"},  {"Sex", "性别"},
        {"Birthday", "客户生日"},    {"CreateDateTime", "需要提醒的关键日"}, {"CardNumber", "身份证号"},
        {"ZhiWei", "职位"},          {"ClientServiceType", "客服类型"}, {"ClientLevel", "客户级别"},
        {"Mobile", "手机号码"},      {"Phone", "电话"},          {"Fax", "传真"},
        {"PostCode", "邮编"},        {"Address", "地址"},        {"Email", "邮件地址"},
        {"Memo", "备注"}};
    static const Fields card{
        {"Name", "姓名"},            {"Sex", "性别"},            {"Birthday", "生日"},
        {"CallingCardTypeName", "关系"}, {"Duty", "职位"},       {"CorpName", "公司名称"},
        {"Mobile", "手机"},          {"Phone", "电话"},          {"Fax", "传真"},
        {"Http", "网址"},            {"Postcode", "邮编"},       {"Address", "地址"},
        {"Memo", "备注"},            {"Email", "邮件地址"}};
    if (&s == &JiCiCardView())
        return count;
    if (&s == &JiFenCardView())
        return points;
    if (&s == &GuaZhangView())
        return credit;
    if (&s == &ClientServiceView())
        return nonMember;
    if (&s == &CallingCardView())
        return card;
    // MemberView has no test of its own; it arrives here by matching none of the others, as would
    // a new shape that has not been given a branch.
    return member;
}

// Picks the ledger columns by the address of the shape, as infoFields does. Points cards have a
// short list of their own; the other shapes share one list whose captions and length vary.
QList<GridColumn> ledgerColumns(const ClientViewShape& s)
{
    // Each pair is the text shown and the code stored in OpTypeFlag, so a row holding "CZ" reads
    // as 充值.
    const CodeItems ops{{QStringLiteral("消费"), QStringLiteral("XF")},
                        {QStringLiteral("充值"), QStringLiteral("CZ")},
                        {QStringLiteral("积分"), QStringLiteral("JF")}};
    const GridColumn hotel{QStringLiteral("HotelID"), QStringLiteral("店号")};
    const GridColumn op{QStringLiteral("OpTypeFlag"), QStringLiteral("类型"), GridColumn::Pick, true, 2, ops};
    // Captions are UTF-8 literals and need fromUtf8; the field names are plain ASCII, for which
    // QLatin1String is enough.
    auto money = [](const char* f, const char* c) {
        return GridColumn{QLatin1String(f), QString::fromUtf8(c), GridColumn::Money};
    };
    const GridColumn date{QStringLiteral("CreateDate"), QStringLiteral("日期")};
    const GridColumn who{QStringLiteral("Operator"), QStringLiteral("经手人")};
    if (&s == &JiFenCardView())
        return {hotel, op, money("OldJiFenValue", "前积分"), money("JiFenValue", "加减积分"),
                money("NowJiFenValue", "后积分"), date, who};
    // A count card uses the same value columns as a stored-value card, but they hold numbers of
    // visits, so the captions speak of 次数 and not of an amount.
    const bool times = &s == &JiCiCardView();
    QList<GridColumn> c{hotel, op, money("OldCardValue", times ? "原卡次数" : "原卡中余额"),
                        money("CardValue", times ? "卡增加次数" : "卡中增加金额"),
                        money("NowCardValue", times ? "现卡次数" : "现卡中金额")};
    // Credit accounts go without the ZsCardValue column; it is added in the middle so that the
    // points columns follow it in the other views.
    if (&s != &GuaZhangView())
        c << money("ZsCardValue", times ? "次卡收到金额" : "充值卡优惠金额");
    c << money("JiFenValue", "加减积分") << GridColumn{QStringLiteral("CheckTypeName"), QStringLiteral("结算方式")}
      << date << who;
    return c;
}

// Codes of the card record shown by their captions.
QString shownValue(const QString& column, const QVariant& v)
{
    // The codes are compared after trimming, so a padded "g " in isBlankOut still reads as 挂失. A
    // code that is not known is shown as it is rather than hidden. The column names are compared
    // without case because showInfo passes them in lower case.
    const QString t = v.toString().trimmed();
    if (column.compare(u"isBlankOut", Qt::CaseInsensitive) == 0)
        return t == u"y" ? QStringLiteral("禁用") : t == u"g" ? QStringLiteral("挂失") : t == u"n" ? QStringLiteral("使用") : t;
    if (column.compare(u"isCalJiFenAndAgio", Qt::CaseInsensitive) == 0)
        return t == u"0" ? QStringLiteral("不积分") : t == u"1" ? QStringLiteral("参与积分") : t;
    if (column.compare(u"isQianZhangXiaoFei", Qt::CaseInsensitive) == 0)
        return t == u"y" ? QStringLiteral("是") : t == u"n" ? QStringLiteral("否") : t;
    // Columns without codes keep their text untrimmed.
    return v.toString();
}

// A null image clears the label, so the picture of the client shown before does not stay. Others
// are scaled to the label's minimum size, which is fixed at construction and does not depend on
// the layout being done. In a 240 x 300 label, a 480 x 300 picture becomes 240 x 150.
void showPicture(QLabel* label, const QImage& image)
{
    if (image.isNull())
        label->clear();
    else
        label->setPixmap(QPixmap::fromImage(image.scaled(label->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace

// ---- the views

ClientViewWindow::ClientViewWindow(AppContext& ctx, const ClientViewShape& shape, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx, shape)
{
    setObjectName(QLatin1String(shape.className));
    setWindowTitle(QString::fromUtf8(shape.caption));
    useTouchFont(this);
    resize(1100, 720);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    dtpStart = new QDateEdit(this);
    dtpStart->setObjectName(QStringLiteral("dtpStart"));
    dtpEnd = new QDateEdit(this);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit* d : {dtpStart, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumHeight(44);
    }
    btnFind = new QToolButton(this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setText(QStringLiteral("查询"));
    btnFind->setMinimumSize(100, 44);
    auto* title = new QLabel(QString::fromUtf8(shape.caption), this);
    title->setObjectName(QStringLiteral("lblCaption"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: #1a4f8b;"));
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("日期"), this));
    bar->addWidget(dtpStart);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(dtpEnd);
    bar->addWidget(btnFind);
    layout->addLayout(bar);
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    layout->addWidget(pgc, 1);

    // The record, with its pictures and the personal profile on side tabs for cards.
    auto* basic = new QWidget(pgc);
    basic->setObjectName(QStringLiteral("TabBasic"));
    auto* basicBox = new QVBoxLayout(basic);
    imgPhoto = new QLabel(basic);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgSign = new QLabel(basic);
    imgSign->setObjectName(QStringLiteral("imgSign"));
    // These sizes are also the box that showPicture scales into, so changing them changes the size
    // of the pictures.
    for (QLabel* l : {imgPhoto, imgSign}) {
        l->setMinimumSize(240, 300);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
    }
    // CardImage views get side tabs with both pictures and the profile. The other views show the
    // record directly, with the photo above it for OwnImage and no picture otherwise. Both labels
    // are created in either case and merely hidden when not wanted, so ShowViewImages can fill
    // them without testing for null.
    if (shape.pictures == ClientViewShape::CardImage) {
        auto* side = new QTabWidget(basic);
        side->setObjectName(QStringLiteral("pgcBasic"));
        side->setTabPosition(QTabWidget::West);
        side->addTab(infoPage(infoFields(shape)), QStringLiteral("客户信息"));
        side->addTab(imgPhoto, QStringLiteral("客户照片"));
        side->addTab(imgSign, QStringLiteral("客户签名"));
        side->addTab(infoPage(profileFields()), QStringLiteral("相关信息"));
        basicBox->addWidget(side);
    } else {
        if (shape.pictures == ClientViewShape::OwnImage) {
            // A wider, lower box replaces the 240 x 300 one for these pictures, and it must be set
            // before the first picture is loaded.
            imgPhoto->setMinimumSize(360, 200);
            basicBox->addWidget(imgPhoto, 0, Qt::AlignHCenter);
        } else {
            imgPhoto->hide();
        }
        imgSign->hide();
        basicBox->addWidget(infoPage(infoFields(shape)), 1);
    }
    pgc->addTab(basic, QStringLiteral("* 基本信息"));

    // The optional pages depend on flags of the shape. RefreshView tests the same flags before it
    // opens the matching datasets, so a new optional page needs its test in both places.
    if (shape.ledger) {
        auto* page = new QWidget(pgc);
        grdLedger = addGrid(page, "grdLedger", qryLedger, ledgerColumns(shape));
        for (const GridColumn& c : grdLedger->datasetModel()->columns())
            if (c.kind == GridColumn::Money)
                grdLedger->setFooter(c.field, {GridFooter::Sum});
        // m_titles maps a grid's object name to the heading btnPrintClick prints. The key must
        // equal the name given to addGrid, or the heading comes out empty.
        m_titles.insert(QStringLiteral("grdLedger"), QStringLiteral("充值消费积分明细表"));
        pgc->addTab(page, &shape == &JiFenCardView() ? QStringLiteral("* 积分明细") : QStringLiteral("* 充值消费"));
    }

    auto* bills = new QWidget(pgc);
    auto* split = new QSplitter(bills);
    auto* left = new QWidget(split);
    auto* right = new QWidget(split);
    grdHeads = addGrid(left, "grdHeads", qryHeads,
                       {{QStringLiteral("HotelID"), QStringLiteral("店号")},
                        {QStringLiteral("CKSN"), QStringLiteral("单号")},
                        {QStringLiteral("RealMoney"), QStringLiteral("金额"), GridColumn::Money},
                        {QStringLiteral("BillJiFen"), QStringLiteral("积分"), GridColumn::Money},
                        {QStringLiteral("KeyOperator"), QStringLiteral("审核员")}});
    // Code "n" has an empty caption, so the remark cell stays blank unless the item was given
    // away.
    const CodeItems give{{QStringLiteral("送"), QStringLiteral("y")}, {QString(), QStringLiteral("n")}};
    grdLines = addGrid(right, "grdLines", qryLines,
                       {{QStringLiteral("DishName"), QStringLiteral("项目名称")},
                        {QStringLiteral("UnitID"), QStringLiteral("单位")},
                        {QStringLiteral("Number"), QStringLiteral("数量"), GridColumn::Money},
                        {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money},
                        {QStringLiteral("Operator"), QStringLiteral("下单员")},
                        {QStringLiteral("WaiterCode"), QStringLiteral("技师")},
                        {QStringLiteral("RoomID"), QStringLiteral("位置")},
                        {QStringLiteral("BuyDishDate"), QStringLiteral("时间")},
                        {QStringLiteral("isGive"), QStringLiteral("备注"), GridColumn::Pick, true, 2, give}});
    (new QVBoxLayout(bills))->addWidget(split);
    split->setSizes({460, 620});
    m_titles.insert(QStringLiteral("grdHeads"), QStringLiteral("消费帐单头表"));
    m_titles.insert(QStringLiteral("grdLines"), QStringLiteral("消费帐单项目表"));
    pgc->addTab(bills, QStringLiteral("* 帐单明细"));
    // Moving to another bill head reloads the lines beside it. The work goes through guard since
    // it runs a query from inside a signal handler.
    connect(&qryHeads, &Dataset::rowChanged, this, [this] { guard([this] { showLines(); }); });

    if (shape.introduced) {
        auto* page = new QWidget(pgc);
        grdIntroduced = addGrid(page, "grdIntroduced", qryIntroduced,
                                {{QStringLiteral("CardFaceCode"), QStringLiteral("卡面编号")},
                                 {QStringLiteral("ClientName"), QStringLiteral("客户姓名")},
                                 {QStringLiteral("Sex"), QStringLiteral("性别")},
                                 {QStringLiteral("CardTypeName"), QStringLiteral("类型")},
                                 {QStringLiteral("Birthday"), QStringLiteral("出生日期")},
                                 {QStringLiteral("JiFen"), QStringLiteral("积分"), GridColumn::Money},
                                 {QStringLiteral("Phone"), QStringLiteral("电话")},
                                 {QStringLiteral("Address"), QStringLiteral("地址")},
                                 {QStringLiteral("CreateDate"), QStringLiteral("登记日期")}});
        m_titles.insert(QStringLiteral("grdIntroduced"), QStringLiteral("介绍客户明细表"));
        pgc->addTab(page, QStringLiteral("* 介绍客户"));
    }

    auto* complaints = new QWidget(pgc);
    grdComplaints = addGrid(complaints, "grdComplaints", qryComplaints, PlaintVisiterColumns(false));
    m_titles.insert(QStringLiteral("grdComplaints"), QStringLiteral("客户投诉明细表"));
    pgc->addTab(complaints, QStringLiteral("* 投诉回访"));

    if (shape.exchanges) {
        auto* page = new QWidget(pgc);
        grdExchanges = addGrid(page, "grdExchanges", qryExchanges,
                               {{QStringLiteral("OperateMode"), QStringLiteral("兑换类型")},
                                {QStringLiteral("ItemName"), QStringLiteral("项目名称")},
                                {QStringLiteral("Number"), QStringLiteral("项目数量"), GridColumn::Money},
                                {QStringLiteral("GiveMoney"), QStringLiteral("金额"), GridColumn::Money},
                                {QStringLiteral("OldJiFen"), QStringLiteral("原积分"), GridColumn::Money},
                                {QStringLiteral("JiFen"), QStringLiteral("减积分"), GridColumn::Money},
                                {QStringLiteral("Operator"), QStringLiteral("操作员")},
                                {QStringLiteral("CreateDate"), QStringLiteral("日期")},
                                {QStringLiteral("Memo"), QStringLiteral("备注")}});
        m_titles.insert(QStringLiteral("grdExchanges"), QStringLiteral("积分兑换明细表"));
        pgc->addTab(page, QStringLiteral("* 积分兑换"));
    }

    auto* sent = new QWidget(pgc);
    grdSent = addGrid(sent, "grdSent", qrySent,
                      {{QStringLiteral("ShortMsg"), QStringLiteral("发送内容")},
                       {QStringLiteral("SendDateTime"), QStringLiteral("时间")},
                       {QStringLiteral("SendOperator"), QStringLiteral("操作员")}});
    m_titles.insert(QStringLiteral("grdSent"), QStringLiteral("短信发送明细表"));
    pgc->addTab(sent, QStringLiteral("*已发短信"));
    auto* received = new QWidget(pgc);
    grdReceived = addGrid(received, "grdReceived", qryReceived,
                          {{QStringLiteral("ShortMsg"), QStringLiteral("接收内容")},
                           {QStringLiteral("CreateDateTime"), QStringLiteral("时间")},
                           {QStringLiteral("Operator"), QStringLiteral("操作")}});
    m_titles.insert(QStringLiteral("grdReceived"), QStringLiteral("短信接收明细表"));
    pgc->addTab(received, QStringLiteral("*已收短信"));

    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
}

// Lays the fields out three to a row, each taking two grid columns for caption and edit. Field 4,
// counted from 0, gets row 1, with its caption in column 2 and its edit in column 3. The edits are
// entered in m_info, through which showInfo fills them, so several pages can be built and filled
// together.
QWidget* ClientViewWindow::infoPage(const Fields& fields)
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* grid = new QGridLayout(page);
    int i = 0;
    for (const auto& [column, caption] : fields) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QStringLiteral("Edt") + QLatin1String(column));
        e->setReadOnly(true);
        e->setMinimumHeight(36);
        const int row = i / 3, col = (i % 3) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, col);
        grid->addWidget(e, row, col + 1);
        // The key is the lower-cased column name. showInfo reads the record by this key, which is
        // why it tests for callingcardtypename in lower case.
        m_info.insert(QString::fromLatin1(column).toLower(), e);
        ++i;
    }
    // The stretch goes to a row below the last field, so spare height gathers at the bottom and
    // does not spread the rows. With 20 fields the last row is 6 and the stretch row is 7.
    grid->setRowStretch(i / 3 + 1, 1);
    scroll->setWidget(page);
    return scroll;
}

// Makes a grid over the dataset, puts it on the page and enters it in m_grids. The name must be
// unique within the window, because focusedGrid finds grids by it and the print titles are keyed
// by it. The dataset is passed on by address and filled later by RefreshView.
DbGrid* ClientViewWindow::addGrid(QWidget* page, const char* name, Dataset& ds, const QList<GridColumn>& columns)
{
    auto* grid = new DbGrid(page);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setDataset(&ds, columns);
    // Sends the grid's focus events through eventFilter, which records the grid as the current
    // one.
    grid->installEventFilter(this);
    // The grid's pop-up menu prints and exports that grid.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* print = new QAction(QStringLiteral("打印"), grid);
    auto* exportRows = new QAction(QStringLiteral("导出"), grid);
    grid->addAction(print);
    grid->addAction(exportRows);
    connect(print, &QAction::triggered, this, [this, grid] {
        // The name is set here because the menu belongs to this grid, whichever grid had the focus
        // before; btnPrintClick takes its target from FocusedGrid alone.
        FocusedGrid = grid->objectName();
        guard([this] { btnPrintClick(); });
    });
    connect(exportRows, &QAction::triggered, this, [this, grid] {
        FocusedGrid = grid->objectName();
        guard([this] { btnExportClick(); });
    });
    // A page that already has a vertical layout gets the grid below its other contents, and a page
    // without a layout gets a new one. With a layout of another type the cast gives null and the
    // grid is not placed.
    auto* box = page->layout() ? qobject_cast<QVBoxLayout*>(page->layout()) : new QVBoxLayout(page);
    if (box)
        box->addWidget(grid);
    m_grids << grid;
    return grid;
}

// Notes the grid that gains the focus and passes the event on unchanged. Losing the focus does not
// clear the name, so a click on a button or a date field leaves the last grid as the target.
bool ClientViewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto* g = qobject_cast<DbGrid*>(watched))
            FocusedGrid = g->objectName();
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// Returns null until a grid has been focused or its menu used; printing and export then do
// nothing.
DbGrid* ClientViewWindow::focusedGrid() const
{
    for (DbGrid* g : m_grids)
        if (g->objectName() == FocusedGrid)
            return g;
    return nullptr;
}

// Each showing starts on the first page with both dates at today, so the dated lists open with one
// day's range until the user widens it and searches again. Key must be set before this runs, as
// the refresh reads it.
void ClientViewWindow::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    pgc->setCurrentIndex(0);
    const QDate today = ctx().clock().today();
    dtpStart->setDate(today);
    dtpEnd->setDate(today);
    guard([this] { RefreshView(); });
}

void ClientViewWindow::RefreshView()
{
    const ClientViewShape& s = shape();
    // The views without the check let the first head-office query report the error.
    if (!HeadOfficeReady(ctx(), s.connectionCheck) && s.connectionCheck)
        return;
    const QString from = DateText(dtpStart->date()), to = DateText(dtpEnd->date());
    // The order matters from here on: showInfo reads the card record just opened, and showLines
    // further down reads the current row of the bill heads. The card, its pictures and the
    // introduced clients are not limited by the dates.
    m_logic.openCard(qryCard, Key);
    showInfo();
    ShowViewImages();
    if (s.ledger)
        m_logic.openLedger(qryLedger, Key, from, to);
    m_logic.openBillHeads(qryHeads, Key, from, to);
    // Called directly so that the lines match the new heads without relying on rowChanged being
    // raised by the reopening, for instance when the new range has no bills.
    showLines();
    if (s.introduced)
        m_logic.openIntroduced(qryIntroduced, Key);
    m_logic.openComplaints(qryComplaints, Key, from, to);
    if (s.exchanges)
        m_logic.openExchanges(qryExchanges, Key, from, to);
    m_logic.openSent(qrySent, Key, from, to);
    m_logic.openReceived(qryReceived, Key, from, to);
}

// Fills the edits of both the record and the profile page from the one card row. With no row, each
// edit is given empty text, so nothing remains of the record shown before.
void ClientViewWindow::showInfo()
{
    for (auto it = m_info.cbegin(); it != m_info.cend(); ++it) {
        QVariant v = qryCard.isEmpty() ? QVariant() : qryCard.value(it.key());
        // The type's name is looked up from the row's CallingCardTypeID, and the result replaces
        // whatever the row itself gave.
        if (it.key() == u"callingcardtypename" && !qryCard.isEmpty())
            v = m_logic.callingCardTypeName(qryCard.text(QStringLiteral("CallingCardTypeID")));
        it.value()->setText(shownValue(it.key(), v));
        // Puts the start of a long text in view; setText leaves the cursor at the end.
        it.value()->setCursorPosition(0);
    }
}

void ClientViewWindow::ShowViewImages()
{
    const ViewImages images = m_logic.ShowViewImages(Key);
    showPicture(imgPhoto, images.photo);
    showPicture(imgSign, images.signature);
}

// Lines are found by the head row's KTSN, although the head grid shows CKSN, so the head query has
// to return both. With no heads open or no row, an empty number is passed, so that the lines are
// reopened for no bill.
void ClientViewWindow::showLines()
{
    m_logic.openBillLines(qryLines, qryHeads.isOpen() && !qryHeads.isEmpty() ? qryHeads.text(QStringLiteral("KTSN"))
                                                                             : QString());
}

void ClientViewWindow::btnPrintClick()
{
    if (DbGrid* g = focusedGrid())
        PrintGridWithTitle(ctx(), g, m_titles.value(g->objectName()));
}

void ClientViewWindow::btnExportClick()
{
    if (DbGrid* g = focusedGrid())
        ExportGrid(g);
}

void ClientViewWindow::FormClose()
{
    // Closes the nine datasets whatever the shape, so close is also called on those of pages this
    // view never built.
    for (Dataset* d : {&qryCard, &qryLedger, &qryHeads, &qryLines, &qryIntroduced, &qryComplaints, &qryExchanges,
                       &qrySent, &qryReceived})
        d->close();
    TFrmPub_UntLogoForm::FormClose();
}

// The view classes add nothing but their shape. Each passes the object returned by its view
// function on by reference, which keeps the address tests in infoFields and ledgerColumns working.
TFrmCs_MemberFx::TFrmCs_MemberFx(AppContext& ctx, QWidget* parent) : ClientViewWindow(ctx, MemberView(), parent) {}
TFrmCs_JiCiCardFx::TFrmCs_JiCiCardFx(AppContext& ctx, QWidget* parent) : ClientViewWindow(ctx, JiCiCardView(), parent) {}
TFrmCs_JiFenCardFx::TFrmCs_JiFenCardFx(AppContext& ctx, QWidget* parent)
    : ClientViewWindow(ctx, JiFenCardView(), parent)
{
}
TFrmCs_GuaZhangFx::TFrmCs_GuaZhangFx(AppContext& ctx, QWidget* parent) : ClientViewWindow(ctx, GuaZhangView(), parent) {}
TFrmCs_ClientServiceFx::TFrmCs_ClientServiceFx(AppContext& ctx, QWidget* parent)
    : ClientViewWindow(ctx, ClientServiceView(), parent)
{
}
TFrmCs_CallingCardFx::TFrmCs_CallingCardFx(AppContext& ctx, QWidget* parent)
    : ClientViewWindow(ctx, CallingCardView(), parent)
{
}

// Maps a client group code to its view. The codes are the ones the client picker uses and are
// compared with case. An unknown code gives null, which the caller has to test. The caller owns
// the view even when a parent is given.
std::unique_ptr<ClientViewWindow> MakeClientView(AppContext& ctx, const QString& group, QWidget* parent)
{
    if (group == u"IdCard")
        return std::make_unique<TFrmCs_MemberFx>(ctx, parent);
    if (group == u"JiCiCard")
        return std::make_unique<TFrmCs_JiCiCardFx>(ctx, parent);
    if (group == u"JiFenCard")
        return std::make_unique<TFrmCs_JiFenCardFx>(ctx, parent);
    if (group == u"GuaZhang")
        return std::make_unique<TFrmCs_GuaZhangFx>(ctx, parent);
    if (group == u"NorClient")
        return std::make_unique<TFrmCs_ClientServiceFx>(ctx, parent);
    if (group == u"CallCard")
        return std::make_unique<TFrmCs_CallingCardFx>(ctx, parent);
    return nullptr;
}

// Returns without a message when the group has no view. Key is set before exec because the window
// loads its data when it is shown. The view is destroyed on return, and Qt then takes it off the
// parent's list of children, so it is not deleted twice.
void ShowClientView(AppContext& ctx, const QString& group, const QString& key, QWidget* parent)
{
    std::unique_ptr<ClientViewWindow> view = MakeClientView(ctx, group, parent);
    if (!view)
        return;
    view->Key = key;
    ctx.dialogs().exec(*view);
}

// ---- the centre

TFrmCs_ClientInfoCenter::TFrmCs_ClientInfoCenter(AppContext& ctx, QWidget* parent) : TFrmPub_UntRightMain(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCs_ClientInfoCenter"));
    setWindowTitle(QStringLiteral("客户综合分析"));
    useTouchFont(this);
    // The buttons come from the base form and get other tasks here: btnAdd opens the detail view,
    // btnDel prints and BtnSave exports. Their handlers keep the button names, so btnDelClick
    // deletes nothing.
    btnAdd->setText(QStringLiteral("明细"));
    btnDel->setText(QStringLiteral("打印"));
    BtnSave->setText(QStringLiteral("导出"));
    auto* search = new QWidget(this);
    auto* row = new QHBoxLayout(search);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(new QLabel(QStringLiteral("查询"), search));
    EdtCardCode = touchField(search, QStringLiteral("EdtCardCode"));
    EdtCardCode->setMaximumWidth(360);
    row->addWidget(EdtCardCode);
    row->addStretch();
    // Puts the search row just above the tabs. If pgc is not directly in that layout, indexOf
    // gives -1 and insertWidget appends the row at the end.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(box->indexOf(pgc), search);
    const QList<CentreTab>& tabs = CentreTabs();
    for (int i = 0; i < tabs.size(); ++i) {
        // The first page is the base form's own TabSheet1; the others are added behind it. Page,
        // grid, qryLists entry and CentreTabs entry share the index i, and the handlers below rely
        // on that. qryLists therefore needs an entry for each tab.
        QWidget* page = i == 0 ? TabSheet1 : new QWidget(pgc);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        if (i > 0)
            pgc->addTab(page, QString());
        pgc->setTabText(i, QString::fromUtf8(tabs[i].caption));
        QList<GridColumn> columns;
        for (const InfoColumn& c : tabs[i].columns) {
            GridColumn g{QLatin1String(c.field), QString::fromUtf8(c.caption)};
            g.kind = c.kind == InfoColumn::Money ? GridColumn::Money
                     : c.kind == InfoColumn::Integer ? GridColumn::Integer
                                                     : GridColumn::Text;
            columns << g;
        }
        auto* grid = new DbGrid(page);
        grid->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setDataset(&qryLists[i], columns);
        // Hidden columns are put into the grid and then hidden, not left out, so that index c
        // means the same column in the tab's list and in the grid.
        for (int c = 0; c < tabs[i].columns.size(); ++c)
            if (tabs[i].columns[c].kind == InfoColumn::Hidden)
                grid->setColumnHidden(c, true);
        if (tabs[i].footer) {
            // The first two columns carry the caption and the row count, so a tab with a footer
            // needs at least two columns. The sums are set afterwards, on the money and integer
            // columns.
            grid->setFooter(columns[0].field, {GridFooter::Caption, QStringLiteral("小计")});
            grid->setFooter(columns[1].field, {GridFooter::Count});
            for (const GridColumn& c : columns)
                if (c.kind == GridColumn::Money || c.kind == GridColumn::Integer)
                    grid->setFooter(c.field, {GridFooter::Sum});
        }
        (new QVBoxLayout(page))->addWidget(grid);
        grids << grid;
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { btnAddClick(); }); });
    }
    connect(EdtCardCode, &QLineEdit::textChanged, this, [this] { EdtCardCodeChange(); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

void TFrmCs_ClientInfoCenter::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // When the head office is not ready the lists stay as they are; btnAddClick tests isOpen for
    // that reason.
    if (!HeadOfficeReady(ctx(), true))
        return;
    guard([this] {
        for (int i = 0; i < CentreTabs().size(); ++i)
            OpenCentreList(ctx().headOffice(), qryLists[i], CentreTabs()[i]);
        // Text still in the search field from an earlier showing is applied again, with searches
        // built over the newly opened rows.
        EdtCardCodeChange();
    });
}

// Filters the lists of all tabs, not just the one shown, so changing tabs needs no new search.
// Empty text removes the filter. It runs at each change of the text and catches errors list by
// list, which is why its connection does without guard.
void TFrmCs_ClientInfoCenter::EdtCardCodeChange()
{
    const QString text = EdtCardCode->text();
    for (int i = 0; i < grids.size(); ++i) {
        DatasetModel* model = grids[i]->datasetModel();
        try {
            if (text.isEmpty()) {
                model->setRowFilter({});
                continue;
            }
            // The model keeps the filter after this function returns, so the lambda shares
            // ownership of the search object and holds its own copy of the text.
            auto search = std::make_shared<PrefixSearch>(qryLists[i], CentreTabs()[i].search);
            model->setRowFilter([search, text](int row) { return search->keeps(row, text); });
        } catch (const std::exception& e) {
            // One list that cannot be filtered shows all its rows; the others go on.
            LogCaughtError(QStringLiteral("客户综合分析查询"), e);
            model->setRowFilter({});
        }
    }
}

// Counts the rows the grid's model offers under the current search, not those of the dataset.
int TFrmCs_ClientInfoCenter::shownRows(int tab) const
{
    return grids[tab]->datasetModel()->rowCount();
}

// Opens the detail view for the current row of the tab shown, from the button or a double click.
// Nothing happens without a tab, with a list that is not open, or when the search leaves no rows.
void TFrmCs_ClientInfoCenter::btnAddClick()
{
    const int i = pgc->currentIndex();
    if (i < 0 || !qryLists[i].isOpen() || shownRows(i) == 0)
        return;
    const CentreTab& tab = CentreTabs()[i];
    // The grid's row number counts shown rows, so datasetRow turns it into a row of the dataset.
    // If the search leaves dataset rows 2, 5 and 9, grid row 1 means row 5. Without a current row,
    // row() is -1 and qMax picks the first one shown.
    const int row = grids[i]->datasetModel()->datasetRow(qMax(0, grids[i]->currentIndex().row()));
    const QString key = qryLists[i].valueAt(row, QLatin1String(tab.key)).toString();
    ShowClientView(ctx(), QLatin1String(tab.group), key, this);
}

// Prints the list of the tab shown under that tab's own title; currentIndex is -1 when there is no
// tab.
void TFrmCs_ClientInfoCenter::btnDelClick()
{
    const int i = pgc->currentIndex();
    if (i >= 0)
        PrintGridWithTitle(ctx(), grids[i], QString::fromUtf8(CentreTabs()[i].printTitle));
}

void TFrmCs_ClientInfoCenter::BtnSaveClick()
{
    const int i = pgc->currentIndex();
    if (i >= 0)
        ExportGrid(grids[i]);
}

void TFrmCs_ClientInfoCenter::FormClose()
{
    for (Dataset& d : qryLists)
        d.close();
    TFrmPub_UntRightMain::FormClose();
}

} // namespace korvane
