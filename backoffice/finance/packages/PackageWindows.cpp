/*
 * Implements the windows in which package tickets and coupons are defined, listed, registered and
 * sold. Shared base windows take a Kind that selects captions, queries and modes, and thin
 * subclasses fix the kind and add what differs. The windows collect and check input, hand it to
 * the packages functions for the database work, then reload the datasets their grids show. Dialogs
 * run modally and report back through members read after exec, such as result and saved(). The
 * ticket sale depends on order: the range has to be counted before a sale or refund can be
 * confirmed.
 */
#include "PackageWindows.h"

#include "PackageQueryWindows.h"
#include "PackageWidgets.h"
#include "backoffice/config/ItemChooser.h"
#include "db/ErrorLog.h"
#include "services/SerialNumbers.h"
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
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

using packages::Kind;
using tpui::Day;

namespace {

// A Kind other than TaoPiao counts as coupons throughout this code, so a further value would get
// coupon wording and the coupon sales period.
bool isTickets(Kind k) { return k == Kind::TaoPiao; }
QString word(Kind k) { return isTickets(k) ? QStringLiteral("套票") : QStringLiteral("套券"); }

// The parent owns the label. Word wrap lets a long rule break into lines instead of forcing its
// group wider.
QLabel* note(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #b03a2e;"));
    return l;
}
} // namespace

// ---------------------------------------------------------------- type editor

PackageTypeWindow::PackageTypeWindow(AppContext& ctx, Kind kind, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent),
      m_logic(std::make_unique<packages::PackageTypes>(ctx.branch(), kind, qryType, qryBind2, qryBind3)),
      m_kind(kind)
{
    const QString w = word(kind);
    setWindowTitle(w + QStringLiteral("类别"));
    pgc->setTabText(0, w + QStringLiteral("类别"));
    // Both bind datasets name the same table and the same pair of columns. A binding is identified
    // by type and item together, so one item can be bound under several types.
    qryBind2.setUpdateTarget(QStringLiteral("TPQ_BindItem"),
                             {QStringLiteral("CheckTypeID"), QStringLiteral("BindItemID")});
    qryBind3.setUpdateTarget(QStringLiteral("TPQ_BindItem"),
                             {QStringLiteral("CheckTypeID"), QStringLiteral("BindItemID")});
    // One list feeds both the grid column and the CmbIsSystem combo, so a mode code shows under
    // the same name in both places.
    const CodeItems modeItems = packages::modeNames(kind);

    auto* row = new QHBoxLayout(TabSheet1);
    DBGrid1 = tpui::grid(TabSheet1, QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&qryType, {{QStringLiteral("CheckTypeName"), w + QStringLiteral("类别")},
                                   {QStringLiteral("IsSystem"), QStringLiteral("消费模式"),
                                    GridColumn::Pick, true, 2, modeItems},
                                   {QStringLiteral("SaleValue"), QStringLiteral("销售单价"),
                                    GridColumn::Money}});
    DBGrid1->setMinimumWidth(360);
    row->addWidget(DBGrid1, 2);

    auto* right = new QWidget(TabSheet1);
    auto* rightBox = new QVBoxLayout(right);
    // The column of groups is already inside the page's margins; its own would push the
    // editor past the height the desk's screen leaves a framed window.
    rightBox->setContentsMargins(0, 0, 0, 0);
    row->addWidget(right, 3);
    auto* fields = new QGroupBox(w + QStringLiteral("类别"), right);
    rightBox->addWidget(fields);
    auto* form = new QGridLayout(fields);
    EdtCheckTypeID = tpui::edit(fields, QStringLiteral("EdtCheckTypeID"), true);
    EdtCheckTypeName = tpui::edit(fields, QStringLiteral("EdtCheckTypeName"));
    EdtSaleValue = tpui::edit(fields, QStringLiteral("EdtSaleValue"));
    CmbIsSystem = tpui::combo(fields, QStringLiteral("CmbIsSystem"));
    fillCodeCombo(CmbIsSystem, modeItems);
    CmbIsStop = tpui::combo(fields, QStringLiteral("CmbIsStop"));
    fillCodeCombo(CmbIsStop, {{QStringLiteral("是"), QStringLiteral("y")},
                              {QStringLiteral("否"), QStringLiteral("n")}});
    tpui::place(form, 0, 0, QStringLiteral("类别编码"), EdtCheckTypeID);
    tpui::place(form, 0, 1, QStringLiteral("类别名称"), EdtCheckTypeName);
    tpui::place(form, 1, 0, QStringLiteral("销售单价"), EdtSaleValue);
    tpui::place(form, 1, 1, QStringLiteral("消费模式"), CmbIsSystem);
    tpui::place(form, 2, 0, QStringLiteral("是否停用"), CmbIsStop);

    // Mode 1: the cash value.
    auto* g1 = new QGroupBox(QStringLiteral("1：現金") + w, right);
    g1->setObjectName(QStringLiteral("GrpMode1"));
    rightBox->addWidget(g1);
    auto* l1 = new QHBoxLayout(g1);
    EdtCheckValue1 = tpui::edit(g1, QStringLiteral("EdtCheckValue1"));
    l1->addWidget(new QLabel(QStringLiteral("一张该类型的") + w + QStringLiteral("現金折扣"), g1));
    l1->addWidget(EdtCheckValue1);
    l1->addWidget(new QLabel(QStringLiteral("元"), g1));
    l1->addStretch(1);

    const QList<GridColumn> bindColumns{{QStringLiteral("BindItemTypeFlag"), QStringLiteral("类型")},
                                        {QStringLiteral("BindItemID"), QStringLiteral("项目编码")},
                                        {QStringLiteral("BindItemName"), QStringLiteral("项目名称")}};
    // Builds the group for mode 2 or 3. Grid and buttons come in by reference because the members
    // they refer to are assigned here. The value argument is a pointer to a pointer, so mode 2 can
    // pass nullptr and get neither the cash edit nor the second note. Object names carry the
    // number: n = 3 gives GrpMode3, GrdBind3, btnAddBind3 and EdtCheckValue3.
    auto bindGroup = [&](int n, const QString& caption, const QString& label, Dataset& ds,
                         DbGrid*& grid, QPushButton*& add, QPushButton*& del, QLineEdit** value) {
        auto* g = new QGroupBox(caption, right);
        g->setObjectName(QStringLiteral("GrpMode%1").arg(n));
        rightBox->addWidget(g, 1);
        auto* box = new QVBoxLayout(g);
        auto* what = new QLabel(label, g);
        what->setWordWrap(true);
        box->addWidget(what);
        auto* top = new QHBoxLayout;
        box->addLayout(top);
        if (value) {
            *value = tpui::edit(g, QStringLiteral("EdtCheckValue%1").arg(n));
            (*value)->setMinimumWidth(120);
            top->addWidget(new QLabel(QStringLiteral("折扣現金"), g));
            top->addWidget(*value);
        }
        top->addStretch(1);
        add = tpui::button(g, QStringLiteral("btnAddBind%1").arg(n), QStringLiteral("新增"));
        del = tpui::button(g, QStringLiteral("btnDelBind%1").arg(n), QStringLiteral("删除"));
        top->addWidget(add);
        top->addWidget(del);
        grid = tpui::grid(g, QStringLiteral("GrdBind%1").arg(n));
        grid->setDataset(&ds, bindColumns);
        box->addWidget(grid, 1);
        box->addWidget(note(g, QStringLiteral("* 此类") + w + QStringLiteral("销售单价不能大于表格中任一项目单价")));
        if (value)
            box->addWidget(note(g, QStringLiteral("* 此类") + w + QStringLiteral("折扣现金不能小于表格中任一项目单价")));
    };
    // Both calls have to come before the binder and the connections further down, which use the
    // edit and the buttons created by them.
    bindGroup(2, QStringLiteral("2：商品") + w,
              QStringLiteral("一张该类型的") + w + QStringLiteral("抵消数量为1的下面商品"), qryBind2,
              GrdBind2, btnAddBind2, btnDelBind2, nullptr);
    bindGroup(3, QStringLiteral("3：商品折扣") + w,
              QStringLiteral("一张该类型的") + w + QStringLiteral("现金折扣数量为1的下面商品"), qryBind3,
              GrdBind3, btnAddBind3, btnDelBind3, &EdtCheckValue3);

    // The binder ties the controls to the current row of qryType. That is why the save and delete
    // handlers work on dataset fields and don't collect the values from the edits.
    m_binder = new FieldBinder(&qryType, this);
    m_binder->bindText(EdtCheckTypeID, QStringLiteral("CheckTypeID"));
    m_binder->bindText(EdtCheckTypeName, QStringLiteral("CheckTypeName"), 32);
    m_binder->bindMoney(EdtSaleValue, QStringLiteral("SaleValue"));
    m_binder->bindCombo(CmbIsSystem, QStringLiteral("IsSystem"));
    m_binder->bindCombo(CmbIsStop, QStringLiteral("isStop"));
    m_binder->bindMoney(EdtCheckValue1, QStringLiteral("CheckValue"));
    m_binder->bindMoney(EdtCheckValue3, QStringLiteral("CheckValue"));
    // Both cash-value edits show the one field.
    m_binder->onFieldChanged = [this](const QString& field, const QVariant&) {
        // Modes 1 and 3 keep their amount in the same CheckValue field, so a change made through
        // one edit has to be copied to the other. The remaining fields have a single control each
        // and need no refresh.
        if (field.compare(QStringLiteral("CheckValue"), Qt::CaseInsensitive) == 0)
            m_binder->refresh();
    };

    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnAddBind2, &QPushButton::clicked, this, [this] { guard([this] { btnAddBindClick(2); }); });
    connect(btnDelBind2, &QPushButton::clicked, this, [this] { guard([this] { btnDelBindClick(2); }); });
    connect(btnAddBind3, &QPushButton::clicked, this, [this] { guard([this] { btnAddBindClick(3); }); });
    connect(btnDelBind3, &QPushButton::clicked, this, [this] { guard([this] { btnDelBindClick(3); }); });
    // Moving to another row and reloading the rows are separate signals, and both can change which
    // type is current. Handlers here also call typeChanged directly; a repeated call is cheap
    // because the bind lists are not reloaded for the same type.
    connect(&qryType, &Dataset::rowChanged, this, [this] { guard([this] { typeChanged(); }); });
    connect(&qryType, &Dataset::rowsReset, this, [this] { guard([this] { typeChanged(); }); });
    resize(1100, 680);
}

PackageTypeWindow::~PackageTypeWindow() = default;

void PackageTypeWindow::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    m_logic->openTypes();
    // The direct call brings the edits and bind grids in line with the opened list, whether or not
    // loading it raised a signal.
    typeChanged();
}

// Keeps the right side in step with the current type. The edits are refreshed on each call, but
// the bind lists are loaded only when the type id differs from m_shownType or they aren't open
// yet. Moving from type 03 to 05 loads them for 05; a second signal for 05 refreshes the edits and
// returns. Without a current row the id is empty, and the lists are opened for that empty id.
void PackageTypeWindow::typeChanged()
{
    m_binder->refresh();
    const QString id = qryType.row() >= 0 ? qryType.text(QStringLiteral("CheckTypeID")) : QString();
    // The isOpen test matters when there is no type at all: an empty id would match an m_shownType
    // that is still empty, and the bind datasets would stay closed.
    if (id == m_shownType && qryBind2.isOpen())
        return;
    m_shownType = id;
    m_logic->openBindItems(id);
}

void PackageTypeWindow::btnAddClick()
{
    // An unfinished edit is dropped before the new row is appended, so unsaved changes to the
    // current type are lost when this button is pressed.
    if (qryType.isEditing())
        qryType.cancel();
    m_logic->appendType(ctx().clock().now().date());
    // Refreshes the edits for the appended row and loads the bind lists for its id before the user
    // starts typing the name.
    typeChanged();
    EdtCheckTypeName->setFocus();
}

void PackageTypeWindow::btnDelClick()
{
    // A row still being inserted isn't in the table yet, so cancelling it is the whole deletion.
    // deleteType isn't called, and the bind lists go back to the row that becomes current.
    if (qryType.state() == Dataset::State::Insert) {
        qryType.cancel();
        typeChanged();
        return;
    }
    if (qryType.isEmpty() || qryType.row() < 0)
        return;
    // HasRows means packages of this type still exist; the type is kept and the user is told to
    // delete those first. Gone is treated like Deleted, since either way the type no longer exists
    // and the reload below brings the grid in line.
    switch (m_logic->deleteType(qryType.text(QStringLiteral("CheckTypeID")))) {
    case packages::PackageTypes::DeleteResult::HasRows:
        ctx().prompt().info(QStringLiteral("该先删除该类型下的") + word(m_kind) + u'!');
        return;
    case packages::PackageTypes::DeleteResult::Deleted:
    case packages::PackageTypes::DeleteResult::Gone:
        break;
    }
    m_logic->openTypes();
    typeChanged();
    ctx().prompt().info(QStringLiteral("操作成功!"));
}

void PackageTypeWindow::BtnSaveClick()
{
    if (qryType.isEmpty() || qryType.row() < 0)
        return;
    // The test trims the field, so a name made only of spaces is refused as well.
    if (qryType.text(QStringLiteral("CheckTypeName")).trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请输入类型名称!"));
        EdtCheckTypeName->setFocus();
        return;
    }
    try {
        // The id is copied before saving because reopening the list can change the current row.
        // locate then goes back to the saved type, and typeChanged shows its bindings. The success
        // message comes last, so it appears only when both the save and the reload went through.
        const QString id = qryType.text(QStringLiteral("CheckTypeID"));
        m_logic->postType();
        m_logic->openTypes();
        qryType.locate(QStringLiteral("CheckTypeID"), id);
        typeChanged();
        ctx().prompt().info(QStringLiteral("保存成功!"));
    } catch (const DbError& e) {
        // The database's own error goes to the log, while the user sees a short message. Only
        // DbError is handled here; other exceptions leave the method.
        LogCaughtError(QStringLiteral("保存类别"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
    }
}

void PackageTypeWindow::btnAddBindClick(int grid)
{
    // The edit is read-only and shows the id of the current row, so an empty one means there is no
    // type to bind to. The check runs before the picker opens, which spares the user a choice that
    // couldn't be stored.
    const QString typeId = EdtCheckTypeID->text().trimmed();
    if (typeId.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先点击工具栏的新增按钮!"));
        return;
    }
    TFrmCY_DishChoice picker(ctx(), this);
    picker.Purpose = QStringLiteral("TaoPiao");
    ctx().dialogs().exec(picker);
    // Closed without a choice: nothing to bind.
    if (picker.ItemID.isEmpty())
        return;
    Dataset& ds = grid == 2 ? qryBind2 : qryBind3;
    // The array counts from zero while grid carries the mode number: grid 2 takes element 1 and
    // grid 3 takes element 2, so grid has to be 2 or 3. A false result means the item is already
    // bound, and the user is told so.
    if (!m_logic->addBindItem(ds, typeId, packages::modes(m_kind)[grid - 1], picker.ItemID,
                              picker.ItemName, picker.ItemTypeFlg))
        ctx().prompt().info(QStringLiteral("绑定项目编码重复!"));
}

void PackageTypeWindow::btnDelBindClick(int grid)
{
    Dataset& ds = grid == 2 ? qryBind2 : qryBind3;
    // Removal acts on the current row, so it is skipped when the grid is empty or no row is
    // selected.
    if (ds.isEmpty() || ds.row() < 0)
        return;
    ds.remove();
}

// Only fixes the kind and the object name; the behaviour comes from PackageTypeWindow. The name is
// set here because the shared constructor serves both kinds.
TFrmTP_TaoPiaoType::TFrmTP_TaoPiaoType(AppContext& ctx, QWidget* parent)
    : PackageTypeWindow(ctx, Kind::TaoPiao, parent)
{
    setObjectName(QStringLiteral("TFrmTP_TaoPiaoType"));
}

TFrmTP_TaoQuanType::TFrmTP_TaoQuanType(AppContext& ctx, QWidget* parent)
    : PackageTypeWindow(ctx, Kind::TaoQuan, parent)
{
    setObjectName(QStringLiteral("TFrmTP_TaoQuanType"));
}

// ---------------------------------------------------------------- list window

PackageListWindow::PackageListWindow(AppContext& ctx, Kind kind, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryList(&ctx.branch()), qrySale(&ctx.branch()), m_kind(kind)
{
    const QString w = word(kind);
    setWindowTitle(w + QStringLiteral("管理"));
    // Registering and selling each save from their own dialog, so the inherited save button gets
    // no handler in this window and is hidden.
    BtnSave->hide();
    btnFind = addToolButton(QStringLiteral("btnFind"), QStringLiteral("查询"));
    btnSale = addToolButton(QStringLiteral("btnSale"), QStringLiteral("销售"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));

    pgc->setTabText(0, w + QStringLiteral("登记"));
    auto* first = new QHBoxLayout(TabSheet1);
    TvType = new QTreeWidget(TabSheet1);
    TvType->setObjectName(QStringLiteral("TvType"));
    TvType->setHeaderLabel(w + QStringLiteral("类别"));
    TvType->setMaximumWidth(260);
    first->addWidget(TvType);
    GrpList = new QGroupBox(TabSheet1);
    GrpList->setObjectName(QStringLiteral("GrpList"));
    first->addWidget(GrpList, 1);
    auto* listBox = new QVBoxLayout(GrpList);
    // Only the grid is created here. The dataset and columns are attached by the subclass, as the
    // TFrmTP_TaoPiao constructor does.
    DBGrid1 = tpui::grid(GrpList, QStringLiteral("DBGrid1"));
    listBox->addWidget(DBGrid1);

    TabSheet2 = new QWidget(pgc);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(TabSheet2, w + QStringLiteral("销售"));
    auto* second = new QVBoxLayout(TabSheet2);
    auto* search = new QGroupBox(TabSheet2);
    second->addWidget(search);
    auto* sb = new QHBoxLayout(search);
    // Both date edits come from one helper, so they share the display format and the pop-up
    // calendar. The format matches the text btnSearchClick sends.
    auto makeDate = [&](const QString& name) {
        auto* d = new QDateEdit(search);
        d->setObjectName(name);
        d->setDisplayFormat(Day);
        d->setCalendarPopup(true);
        d->setMinimumHeight(30);
        return d;
    };
    DtpFrom = makeDate(QStringLiteral("DtpFrom"));
    DtpTo = makeDate(QStringLiteral("DtpTo"));
    CmbSaleType = tpui::combo(search, QStringLiteral("CmbSaleType"));
    CmbSaleType->setMinimumWidth(160);
    EdtOperator = tpui::edit(search, QStringLiteral("EdtOperator"));
    btnSearch = tpui::button(search, QStringLiteral("btnSearch"), QStringLiteral("查询"));
    sb->addWidget(new QLabel(QStringLiteral("销售日期"), search));
    sb->addWidget(DtpFrom);
    sb->addWidget(new QLabel(QStringLiteral("—"), search));
    sb->addWidget(DtpTo);
    sb->addWidget(new QLabel(w + QStringLiteral("类别"), search));
    sb->addWidget(CmbSaleType);
    sb->addWidget(new QLabel(QStringLiteral("经手人"), search));
    sb->addWidget(EdtOperator);
    sb->addWidget(btnSearch);
    sb->addStretch(1);
    DBGridSale = tpui::grid(TabSheet2, QStringLiteral("DBGridSale"));
    // ClientName is captioned by kind: for tickets the column is headed as the ticket number, for
    // coupons as the coupon type. The other columns are the same for both.
    DBGridSale->setDataset(&qrySale,
                           {{QStringLiteral("ClientName"), isTickets(kind) ? QStringLiteral("套票编号")
                                                                          : QStringLiteral("套券类型")},
                            {QStringLiteral("ClientLinkValue"), w + QStringLiteral("张数"), GridColumn::Integer},
                            {QStringLiteral("SumMoney"), QStringLiteral("销售金额"), GridColumn::Money},
                            {QStringLiteral("CheckTypeName"), QStringLiteral("结算方式")},
                            {QStringLiteral("AccountName"), QStringLiteral("收款去向")},
                            {QStringLiteral("CreateDate"), QStringLiteral("日期")},
                            {QStringLiteral("Operator"), QStringLiteral("经手人")}});
    // The footer labels the first column and adds up the counts and amounts, so the totals follow
    // whatever period or search is loaded.
    DBGridSale->setFooter(QStringLiteral("ClientName"), {GridFooter::Caption, QStringLiteral("小计")});
    DBGridSale->setFooter(QStringLiteral("ClientLinkValue"), {GridFooter::Sum, QString()});
    DBGridSale->setFooter(QStringLiteral("SumMoney"), {GridFooter::Sum, QString()});
    second->addWidget(DBGridSale, 1);

    connect(TvType, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guard([this, item] { TvTypeClick(item); }); });
    connect(pgc, &QTabWidget::currentChanged, this, [this](int page) { pgcChange(page); });
    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    // The ticket window supplies the body of btnSaleClick. Connecting it in the shared constructor
    // works because the lambda makes the call only on a click, when the whole object exists.
    connect(btnSale, &QToolButton::clicked, this, [this] { guard([this] { btnSaleClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { btnExportClick(); }); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { guard([this] { btnSearchClick(); }); });
    resize(1100, 640);
}

void PackageListWindow::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    const QList<packages::TypeRow> types = packages::loadTypes(ctx().branch(), m_kind);
    // fillTypeTree selects the first type and returns its id, so the list opened below matches the
    // highlighted node and the group title. This has to run before openList, which reads m_type.
    // With no types, m_type and the title are both empty.
    m_type = tpui::fillTypeTree(TvType, types);
    GrpList->setTitle(types.isEmpty() ? QString() : types.first().name);
    // The sale search picks a mode: one entry per type, its mode as the data.
    CmbSaleType->clear();
    // The blank entry carries an empty mode, which is what btnSearchClick sends when no type was
    // picked. Types that share a mode send the same value, whichever name was chosen.
    CmbSaleType->addItem(QString(), QString());
    for (const packages::TypeRow& t : types)
        CmbSaleType->addItem(t.name, t.mode);
    const QDate today = ctx().clock().now().date();
    // Both ends of the search start on today, yet the first sales list doesn't use them:
    // openSalesOfPeriod sets its own period. For tickets the month therefore stays in the grid
    // until the search button is pressed.
    DtpFrom->setDate(today);
    DtpTo->setDate(today);
    openList();
    openSalesOfPeriod();
    pgc->setCurrentIndex(0);
    // QTabWidget signals only a real change of tab. When the first tab is already current,
    // setCurrentIndex raises nothing, so the buttons have to be set by this call.
    pgcChange(0);
}

void PackageListWindow::openSalesOfPeriod()
{
    // The length of the text sets the period. On 17 May 2024 tickets pass 2024-05, and coupons
    // pass 2024-05-17.
    const QDate today = ctx().clock().now().date();
    // Packages list the month's sales, coupons the day's.
    packages::openSalesOf(qrySale, m_kind,
                          today.toString(isTickets(m_kind) ? QStringLiteral("yyyy-MM") : Day));
}

void PackageListWindow::TvTypeClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The id is kept because more than one method needs it: openList loads the tickets of this
    // type, and btnAddClick preselects it in the registration dialog.
    m_type = item->data(0, Qt::UserRole).toString();
    GrpList->setTitle(item->text(0));
    openList();
}

void PackageListWindow::showFirstTabButtons(bool first)
{
    // Adding, deleting and finding act on the register, selling belongs to the sales tab. Print
    // and export aren't switched here because they choose their grid from the current tab.
    btnAdd->setVisible(first);
    btnDel->setVisible(first);
    btnFind->setVisible(first);
    btnSale->setVisible(!first);
}

void PackageListWindow::pgcChange(int page)
{
    showFirstTabButtons(page == 0);
}

void PackageListWindow::btnFindClick()
{
    TFrmTP_QryTiaoPiaoInfo dialog(ctx(), this);
    // Has to be set before exec: it tells the dialog which kind it is querying.
    dialog.Mode = packages::kindId(m_kind);
    ctx().dialogs().exec(dialog);
    if (dialog.result.isEmpty())
        return;
    // The found rows replace the type's list in the same dataset, while m_type and the tree keep
    // their selection. The next openList, for instance after a click on a type, brings the plain
    // list back.
    qryList.open(dialog.result.sql, dialog.result.params);
}

void PackageListWindow::btnSearchClick()
{
    // Replaces the rows of qrySale, the dataset openSalesOfPeriod also fills, so a later confirmed
    // sale puts the period's list back in place of the search. Without a chosen type or operator,
    // empty texts are passed on.
    packages::searchSales(qrySale, m_kind,
                          {DtpFrom->date().toString(Day), DtpTo->date().toString(Day),
                           CmbSaleType->currentData().toString(), EdtOperator->text()});
}

void PackageListWindow::btnPrintClick()
{
    // The tab decides both grid and title: for tickets the title is 套票明细表 on the first tab and
    // 套票销售明细表 on the second.
    const bool first = pgc->currentIndex() == 0;
    PrintGridWithTitle(ctx(), first ? static_cast<QTableView*>(DBGrid1) : DBGridSale,
                       word(m_kind) + (first ? QStringLiteral("明细表") : QStringLiteral("销售明细表")));
}

void PackageListWindow::btnExportClick()
{
    // Chooses the grid the same way as printing does, so both act on the tab the user is looking
    // at.
    ExportGrid(pgc->currentIndex() == 0 ? static_cast<QTableView*>(DBGrid1) : DBGridSale);
}

TFrmTP_TaoPiao::TFrmTP_TaoPiao(AppContext& ctx, QWidget* parent)
    : PackageListWindow(ctx, Kind::TaoPiao, parent)
{
    setObjectName(QStringLiteral("TFrmTP_TaoPiao"));
    // Status is stored as a code and shown by name, so code that reads the dataset, such as
    // btnDelClick, has to compare with "0" and not with 待售.
    DBGrid1->setDataset(&qryList, {{QStringLiteral("TaoPiaoID"), QStringLiteral("套票编号")},
                                   {QStringLiteral("Status"), QStringLiteral("状态"), GridColumn::Pick,
                                    true, 2,
                                    {{QStringLiteral("待售"), QStringLiteral("0")},
                                     {QStringLiteral("已售"), QStringLiteral("1")},
                                     {QStringLiteral("已用"), QStringLiteral("2")},
                                     {QStringLiteral("作廢"), QStringLiteral("3")}}},
                                   {QStringLiteral("StartDateTime"), QStringLiteral("开始日期")},
                                   {QStringLiteral("EndDateTime"), QStringLiteral("结束日期")},
                                   {QStringLiteral("Operator"), QStringLiteral("登记员")},
                                   {QStringLiteral("CreateDateTime"), QStringLiteral("登记时间")}});
    DBGrid1->setFooter(QStringLiteral("TaoPiaoID"), {GridFooter::Caption, QStringLiteral("张数")});
    DBGrid1->setFooter(QStringLiteral("Status"), {GridFooter::Count, QString()});
    // Add and delete are connected here and not in the shared constructor because the handlers are
    // this class's own.
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
}

void TFrmTP_TaoPiao::openList()
{
    packages::openTicketsForSale(qryList, m_type);
}

void TFrmTP_TaoPiao::btnAddClick()
{
    // The dialog receives qryList itself and refreshes it after a registration, so nothing has to
    // be reloaded once it closes. TypeID has to be set before exec, because the dialog's FormShow
    // selects it in the type combo.
    TFrmTP_TaoPiaoDetail dialog(ctx(), qryList, this);
    dialog.Mode = QStringLiteral("add");
    dialog.TypeID = m_type;
    ctx().dialogs().exec(dialog);
}

void TFrmTP_TaoPiao::btnDelClick()
{
    if (qryList.isEmpty() || qryList.row() < 0)
        return;
    // Only a ticket still waiting to be sold may go; sold, used and void ones are kept. This
    // status comes from the loaded row, so it is as recent as the last load of the list.
    if (qryList.text(QStringLiteral("Status")) != u"0") {
        ctx().prompt().info(QStringLiteral("不是待售状态,不能删除!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("确认要删除吗?"), Prompt::Icon::Question))
        return;
    // Stays false both when the function reports that nothing was deleted and when the database
    // throws, so both cases reach the same message. Only the exception is logged.
    bool deleted = false;
    try {
        deleted = packages::deleteTicketForSale(ctx().branch(), qryList.text(QStringLiteral("TaoPiaoID")));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("删除套票"), e);
    }
    if (!deleted)
        ctx().prompt().info(QStringLiteral("删除失败!"));
    // Runs after a failure too, so the grid shows the table's present state in either case.
    qryList.refresh();
}

void TFrmTP_TaoPiao::btnSaleClick()
{
    TFrmTP_TaoPiaoSaleDetail dialog(ctx(), this);
    // Passes on the date this window already has. The sale window asks for a business date only
    // when it receives an empty one.
    dialog.CurBusinessDate = CurBusinessDate;
    ctx().dialogs().exec(dialog);
    // A confirmed sale or refund touches both the sales and the tickets, so both lists are
    // reloaded. Closing the dialog without one leaves the grids, including a search result, as
    // they were.
    if (dialog.saved()) {
        openSalesOfPeriod();
        openList();
    }
}

// ---------------------------------------------------------------- registration

TFrmTP_TaoPiaoDetail::TFrmTP_TaoPiaoDetail(AppContext& ctx, Dataset& tickets, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), m_tickets(tickets)
{
    setObjectName(QStringLiteral("TFrmTP_TaoPiaoDetail"));
    setWindowTitle(QStringLiteral("套票登记"));
    btnDel->hide();
    pgc->setTabText(0, QStringLiteral("套票登记"));
    auto* form = new QGridLayout(TabSheet1);
    EdtStartNo = tpui::edit(TabSheet1, QStringLiteral("EdtStartNo"));
    EdtEndNo = tpui::edit(TabSheet1, QStringLiteral("EdtEndNo"));
    const QString hint = QStringLiteral("编号要唯一，编号为数字，不能是字母和中文,并要求套票编号的位数相同");
    EdtStartNo->setToolTip(hint);
    EdtEndNo->setToolTip(hint);
    auto* numbers = new QWidget(TabSheet1);
    auto* nb = new QHBoxLayout(numbers);
    nb->setContentsMargins(0, 0, 0, 0);
    nb->addWidget(EdtStartNo);
    nb->addWidget(new QLabel(QStringLiteral("—"), numbers));
    nb->addWidget(EdtEndNo);
    CmbType = tpui::combo(TabSheet1, QStringLiteral("CmbType"));
    EdtStartDate = tpui::edit(TabSheet1, QStringLiteral("EdtStartDate"));
    EdtEndDate = tpui::edit(TabSheet1, QStringLiteral("EdtEndDate"));
    EdtStartDate->setToolTip(QStringLiteral("日期格式為:yyyy-mm-dd"));
    EdtEndDate->setToolTip(QStringLiteral("日期格式為:yyyy-mm-dd"));
    tpui::place(form, 0, 0, QStringLiteral("套票编号"), numbers);
    tpui::place(form, 1, 0, QStringLiteral("套票类别"), CmbType);
    tpui::place(form, 2, 0, QStringLiteral("开始日期"), EdtStartDate);
    tpui::place(form, 3, 0, QStringLiteral("结束日期"), EdtEndDate);
    auto* hintLabel = new QLabel(hint, TabSheet1);
    hintLabel->setWordWrap(true);
    form->addWidget(hintLabel, 4, 0, 1, 2);
    form->setRowStretch(5, 1);
    btnAdd = new QPushButton(QStringLiteral("新增"), Panel1);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    // In a QDialog, Enter can press an auto-default button. Without this line, Enter in an edit
    // could trigger btnAdd and wipe the numbers just typed.
    btnAdd->setAutoDefault(false);
    // Position 0 puts the button before the existing ones. If the panel has no horizontal layout
    // the insertion is skipped, and the button stays a plain child of the panel.
    if (auto* bar = qobject_cast<QHBoxLayout*>(Panel1->layout()))
        bar->insertWidget(0, btnAdd);
    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(520, 320);
}

void TFrmTP_TaoPiaoDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // The combo has to be filled before selectId can find TypeID in it. There is no blank entry,
    // and an id that isn't listed leaves the combo without a selection.
    tpui::fillTypeCombo(CmbType, packages::loadTypes(ctx().branch(), Kind::TaoPiao), false);
    tpui::selectId(CmbType, TypeID);
    // Opening the dialog uses the same reset as the button, so the first range and the later ones
    // start from identical values.
    btnAddClick();
}

// Prepares the form for another range. The numbers are cleared and the dates run from today to 30
// days later, for example 2024-05-01 to 2024-05-31. The type isn't touched, so several ranges of
// one type can be entered in a row.
void TFrmTP_TaoPiaoDetail::btnAddClick()
{
    const QDate today = ctx().clock().now().date();
    EdtStartNo->clear();
    EdtEndNo->clear();
    EdtStartDate->setText(today.toString(Day));
    EdtEndDate->setText(today.addDays(30).toString(Day));
    EdtStartNo->setFocus();
}

void TFrmTP_TaoPiaoDetail::BtnSaveClick()
{
    packages::RegisterOutcome out;
    try {
        // The edits are passed as raw text; no check is made in this window. The answer comes back
        // in three ways: a DbError, a refusal text that rejects the request, or an outcome whose
        // present list names the numbers reported as not saved.
        out = packages::registerTickets(ctx().branch(),
                                        {EdtStartNo->text(), EdtEndNo->text(), tpui::comboId(CmbType),
                                         EdtStartDate->text(), EdtEndDate->text()},
                                        tpui::venueHotelId(ctx()), tpui::stampOf(ctx()));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("套票登记"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    // After a refusal the dialog stays open with the input in place, so the user can correct it
    // and save again.
    if (!out.refusal.isEmpty()) {
        ctx().prompt().info(out.refusal);
        return;
    }
    // The list belongs to the window that opened this dialog, and refreshing applies only to an
    // open dataset. It runs before the messages, so the new tickets are already loaded when the
    // user reads them.
    if (m_tickets.isOpen())
        m_tickets.refresh();
    // An empty end number, or one equal to the start, means one ticket: 0005 alone and 0005 to
    // 0005 are the same request. A fully saved range is confirmed with a message, while a saved
    // single ticket shows only in the list. Numbers in present are reported in both cases.
    const bool single = EdtEndNo->text().trimmed().isEmpty()
                        || EdtEndNo->text().trimmed() == EdtStartNo->text().trimmed();
    if (!out.present.isEmpty())
        ctx().prompt().info(out.present.join(QStringLiteral("、")) + QStringLiteral(" 保存失败!"));
    else if (!single)
        ctx().prompt().info(QStringLiteral("保存成功!"));
}

// ---------------------------------------------------------------- sale windows

PackageSaleWindow::PackageSaleWindow(AppContext& ctx, Kind kind, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_kind(kind)
{
    setWindowTitle(word(kind) + QStringLiteral("销售"));
    // The controls are created here without a layout; the subclass places them in its own form and
    // adds the ones it alone needs.
    CmbType = tpui::combo(this, QStringLiteral("CmbType"));
    EdtBillID = tpui::edit(this, QStringLiteral("EdtBillID"), true);
    EdtCount = tpui::edit(this, QStringLiteral("EdtCount"));
    EdtSumMoney = tpui::edit(this, QStringLiteral("EdtSumMoney"));
    CmbAccount = tpui::combo(this, QStringLiteral("CmbAccount"));
    CmbCheckType = tpui::combo(this, QStringLiteral("CmbCheckType"));
    EdtKeMuID = tpui::edit(this, QStringLiteral("EdtKeMuID"), true);
    // The id edits stay hidden and travel with the visible names: pickSubject fills each pair
    // together, and document() reads both.
    EdtKeMuID->hide();
    EdtKeMuName = tpui::edit(this, QStringLiteral("EdtKeMuName"), true);
    EdtZhaiYaoID = tpui::edit(this, QStringLiteral("EdtZhaiYaoID"), true);
    EdtZhaiYaoID->hide();
    EdtZhaiYaoName = tpui::edit(this, QStringLiteral("EdtZhaiYaoName"), true);
    btnKeMu = tpui::button(this, QStringLiteral("btnKeMu"), QStringLiteral("..."));
    btnZhaiYao = tpui::button(this, QStringLiteral("btnZhaiYao"), QStringLiteral("..."));
    EdtCreateDate = tpui::edit(this, QStringLiteral("EdtCreateDate"), true);
    BtnExit = tpui::button(this, QStringLiteral("BtnExit"), QStringLiteral("退出"));
    connect(btnKeMu, &QPushButton::clicked, this, [this] {
        // Inside this constructor the plain name ctx means the parameter, which the lambda doesn't
        // capture, so the method has to be called through this.
        guard([this] { tpui::pickSubject(this->ctx(), this, QStringLiteral("km"), EdtKeMuID, EdtKeMuName); });
    });
    connect(btnZhaiYao, &QPushButton::clicked, this, [this] {
        guard([this] {
            tpui::pickSubject(this->ctx(), this, QStringLiteral("zy"), EdtZhaiYaoID, EdtZhaiYaoName);
        });
    });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void PackageSaleWindow::FormShow()
{
    // Without a business date nothing may be sold: the window closes with the message the
    // date service showed.
    if (CurBusinessDate.isEmpty() && !InitBusinessDate()) {
        // The return is needed as well as reject, because the rest would still load lists and take
        // a bill number for a window that is closing.
        reject();
        return;
    }
    EnsureBusinessDate();
    Db& db = ctx().branch();
    // Kept besides the combo because a combo entry holds only id and name, while document() also
    // needs the type's mode.
    m_types = packages::loadTypes(db, m_kind, false);
    // The blank first entry makes the user choose: the totals and the confirmation both refuse an
    // empty type id.
    tpui::fillTypeCombo(CmbType, m_types, true);
    tpui::fillChoices(CmbAccount, packages::cashAccounts(db));
    tpui::fillChoices(CmbCheckType, packages::salePaymentKinds(db));
    const packages::SaleDefaults d = packages::saleDefaults(db);
    // The defaults can be selected only after the combos are filled. A default that isn't in the
    // list leaves its combo without a selection, and checkCommon then asks for one.
    tpui::selectId(CmbAccount, d.accountId);
    tpui::selectId(CmbCheckType, d.checkTypeId);
    // The clock is read once, so the bill number and the displayed date can't fall on different
    // days around midnight.
    const QDateTime now = ctx().clock().now();
    EdtBillID->setText(nextSerial(db, QStringLiteral("SZ"), now.date(), 4));
    EdtCreateDate->setText(now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // Zero stands for "not counted yet"; the ticket window refuses to confirm while it is there.
    EdtCount->setText(QStringLiteral("0"));
    EdtSumMoney->setText(QStringLiteral("0.00"));
    // The subject is preset, so the subject check passes unless the name is emptied; the picker
    // can replace it. No summary is set here, and checkCommon doesn't require one.
    EdtKeMuID->setText(QStringLiteral("00010030"));
    EdtKeMuName->setText(QStringLiteral("套票套券销售"));
}

// Looks the combo's id up in m_types and returns a copy of the row. A default row with an empty id
// stands for "nothing chosen", which callers detect with id.isEmpty(). The extra test on id keeps
// the blank entry from matching a type whose own id is empty.
packages::TypeRow PackageSaleWindow::chosenType() const
{
    const QString id = tpui::comboId(CmbType);
    for (const packages::TypeRow& t : m_types)
        if (t.id == id && !id.isEmpty())
            return t;
    return {};
}

// Returns the message of the first check that fails, in the order subject, account, payment kind,
// or an empty text when all pass. The last two messages come from the caller because a sale and a
// refund word them differently.
QString PackageSaleWindow::checkCommon(const QString& accountMessage, const QString& kindMessage) const
{
    if (EdtKeMuName->text().trimmed().isEmpty())
        return QStringLiteral("请选择科目!");
    if (tpui::comboId(CmbAccount).isEmpty())
        return accountMessage;
    if (tpui::comboId(CmbCheckType).isEmpty())
        return kindMessage;
    return {};
}

// Collects the fields common to a sale and leaves the ticket numbers for confirm to add. It
// doesn't validate: a count that isn't a number becomes 0 through toInt, so the checks have to run
// first. A displayed 2024-05-17 09:30 is stored as 2024-05-17.
packages::SaleDocument PackageSaleWindow::document() const
{
    packages::SaleDocument d;
    // Looked up once, so id, name and mode come from the same row.
    const packages::TypeRow t = chosenType();
    d.billId = EdtBillID->text();
    d.typeId = t.id;
    d.typeName = t.name;
    d.typeMode = t.mode;
    d.count = EdtCount->text().trimmed().toInt();
    d.amount = Money::fromString(EdtSumMoney->text().trimmed());
    d.accountId = tpui::comboId(CmbAccount);
    d.accountName = CmbAccount->currentText();
    d.checkTypeId = tpui::comboId(CmbCheckType);
    d.checkTypeName = CmbCheckType->currentText();
    d.keMuId = EdtKeMuID->text();
    d.keMuName = EdtKeMuName->text();
    d.zhaiYaoId = EdtZhaiYaoID->text();
    d.zhaiYaoName = EdtZhaiYaoName->text();
    // The document's date column holds the day; the time shows on screen only.
    d.createDate = EdtCreateDate->text().left(10);
    d.businessDate = CurBusinessDate;
    d.shiftName = CurShiftName;
    return d;
}

TFrmTP_TaoPiaoSaleDetail::TFrmTP_TaoPiaoSaleDetail(AppContext& ctx, QWidget* parent)
    : PackageSaleWindow(ctx, Kind::TaoPiao, parent)
{
    setObjectName(QStringLiteral("TFrmTP_TaoPiaoSaleDetail"));
    EdtStartNo = tpui::edit(this, QStringLiteral("EdtStartNo"));
    EdtEndNo = tpui::edit(this, QStringLiteral("EdtEndNo"));
    // The count is written only by the totals and the resets, never typed, so a value other than 0
    // shows that a count took place. The amount remains editable.
    EdtCount->setReadOnly(true);
    btnSaleTotal = tpui::button(this, QStringLiteral("btnSaleTotal"), QStringLiteral("销售->合计套票张数和应收金额"));
    btnRefundTotal = tpui::button(this, QStringLiteral("btnRefundTotal"), QStringLiteral("退票->合计套票张数和应付金额"));
    btnSaleOk = tpui::button(this, QStringLiteral("btnSaleOk"), QStringLiteral("销售确定"));
    btnRefundOk = tpui::button(this, QStringLiteral("btnRefundOk"), QStringLiteral("退票确定"));

    auto* box = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    box->addLayout(form);
    auto* range = new QWidget(this);
    auto* rb = new QHBoxLayout(range);
    rb->setContentsMargins(0, 0, 0, 0);
    EdtStartNo->setParent(range);
    EdtEndNo->setParent(range);
    rb->addWidget(EdtStartNo);
    rb->addWidget(new QLabel(QStringLiteral("---"), range));
    rb->addWidget(EdtEndNo);
    tpui::place(form, 0, 0, QStringLiteral("业务单号"), EdtBillID);
    tpui::place(form, 0, 1, QStringLiteral("日期"), EdtCreateDate);
    tpui::place(form, 1, 0, QStringLiteral("套票类型"), CmbType);
    tpui::place(form, 1, 1, QStringLiteral("套票编号从"), range);
    tpui::place(form, 2, 0, QStringLiteral("套票张数"), EdtCount);
    tpui::place(form, 2, 1, QStringLiteral("销售/退票金额"), EdtSumMoney);
    tpui::place(form, 3, 0, QStringLiteral("收款/付款去向"), CmbAccount);
    tpui::place(form, 3, 1, QStringLiteral("收款/付款方式"), CmbCheckType);
    tpui::place(form, 4, 0, QStringLiteral("记帐科目"), tpui::pickerRow(EdtKeMuName, btnKeMu));
    tpui::place(form, 4, 1, QStringLiteral("摘要"), tpui::pickerRow(EdtZhaiYaoName, btnZhaiYao));
    auto* totals = new QHBoxLayout;
    box->addLayout(totals);
    totals->addWidget(btnSaleTotal);
    totals->addWidget(btnRefundTotal);
    auto* buttons = new QHBoxLayout;
    box->addLayout(buttons);
    buttons->addStretch(1);
    buttons->addWidget(btnSaleOk);
    buttons->addWidget(btnRefundOk);
    buttons->addWidget(BtnExit);
    // Enter walks start, end, amount.
    setTabOrder(EdtStartNo, EdtEndNo);
    setTabOrder(EdtEndNo, EdtSumMoney);

    connect(btnSaleTotal, &QPushButton::clicked, this, [this] { guard([this] { btnTotalClick(false); }); });
    connect(btnRefundTotal, &QPushButton::clicked, this, [this] { guard([this] { btnTotalClick(true); }); });
    connect(btnSaleOk, &QPushButton::clicked, this, [this] { guard([this] { btnSaleOkClick(); }); });
    connect(btnRefundOk, &QPushButton::clicked, this, [this] { guard([this] { btnRefundOkClick(); }); });
    // The type and both numbers define what was counted, so a change to any of them resets the
    // count. textEdited reacts to typing but not to setText.
    connect(CmbType, &QComboBox::currentIndexChanged, this, [this] { rangeEdited(); });
    connect(EdtStartNo, &QLineEdit::textEdited, this, [this] { rangeEdited(); });
    connect(EdtEndNo, &QLineEdit::textEdited, this, [this] { rangeEdited(); });
    resize(760, 360);
}

// Forces a new count before confirming. If 0001 to 0010 gave 10 tickets and the end is changed to
// 0020, the count drops to 0 and confirm refuses, instead of going on with 10. The amount stays on
// screen until the next count overwrites it.
void TFrmTP_TaoPiaoSaleDetail::rangeEdited()
{
    EdtCount->setText(QStringLiteral("0"));
}

// Counts the range and fills count and amount, for a sale or for a refund. The type and both
// numbers are required, even for one ticket; the registration dialog, by contrast, accepts an
// empty end number.
void TFrmTP_TaoPiaoSaleDetail::btnTotalClick(bool refund)
{
    if (chosenType().id.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请选择套票类型!"));
        return;
    }
    if (EdtStartNo->text().trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请输入套票开始编号!"));
        return;
    }
    if (EdtEndNo->text().trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请输入套票结束编号!"));
        return;
    }
    const packages::Totals t = packages::ticketTotals(ctx().branch(), chosenType().id,
                                                      EdtStartNo->text().trimmed(),
                                                      EdtEndNo->text().trimmed(), refund);
    // Range edits reset the count through textEdited and the combo's signal, so writing these two
    // edits doesn't trigger a reset. A result of 0 leaves confirm blocked.
    EdtCount->setText(QString::number(t.count));
    EdtSumMoney->setText(t.amount.toString(2));
}

void TFrmTP_TaoPiaoSaleDetail::btnSaleOkClick()
{
    confirm(false);
}

void TFrmTP_TaoPiaoSaleDetail::btnRefundOkClick()
{
    confirm(true);
}

// Shared path for sale and refund: check the input, build the document, write it, then close. The
// checks form one chain, so the user sees a single message at a time, in the order the fields are
// filled in.
void TFrmTP_TaoPiaoSaleDetail::confirm(bool refund)
{
    QString refusal;
    if (chosenType().id.isEmpty())
        refusal = QStringLiteral("请选择套票类型!");
    else if (EdtStartNo->text().trimmed().isEmpty())
        refusal = QStringLiteral("请输入套票开始编号!");
    else if (EdtEndNo->text().trimmed().isEmpty())
        refusal = QStringLiteral("请输入套票结束编号!");
    else if (refund)
        refusal = checkCommon(QStringLiteral("请选择收款/付款去向!"), QStringLiteral("请选择收款/付款方式!"));
    else
        refusal = checkCommon(QStringLiteral("请选择收款去向!"), QStringLiteral("请选择收款方式!"));
    // A refund pays out money, so it too needs the tickets counted first.
    if (refusal.isEmpty() && EdtCount->text().trimmed().toInt() == 0)
        refusal = QStringLiteral("请点击销售或退票按钮!");
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    packages::SaleDocument d = document();
    // Trimmed as in btnTotalClick, so the range confirmed is written exactly like the range
    // counted.
    d.startNo = EdtStartNo->text().trimmed();
    d.endNo = EdtEndNo->text().trimmed();
    const QString failed = refund ? QStringLiteral("退票失败!") : QStringLiteral("套票销售失败!");
    try {
        if (packages::confirmTicketSale(ctx().branch(), d, refund, tpui::stampOf(ctx()))
            != packages::SaleResult::Done) {
            // A result other than Done and a DbError end alike: the same message, the window still
            // open and the input intact for another try. Only the exception leaves an entry in the
            // log.
            ctx().prompt().info(failed);
            return;
        }
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("套票销售"), e);
        ctx().prompt().info(failed);
        return;
    }
    // Set before accept() because the list window reads saved() once exec returns and reloads only
    // when it is true. The failure paths above return before reaching this line.
    m_saved = true;
    ctx().prompt().info(refund ? QStringLiteral("退票成功!") : QStringLiteral("套票销售成功!"));
    accept();
}

} // namespace korvane
