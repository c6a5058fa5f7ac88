/*
 * Runs the fixed-asset master data: category and list upkeep, the two pickers, the card list with
 * its editor, and the query window. Windows collect input and show messages, while rules and
 * statements come from AssetBaseData, AssetCards and AssetQuery. The card list and the card editor
 * share one dataset of the data module, so the editor changes the row the list stands on and must
 * cancel whatever it does not save. The pickers and the query window are run modally and leave
 * their answer in public fields, which the caller reads after exec. Category trees are refilled
 * from the branch database whenever a window is shown.
 */
#include "AssetWindows.h"

#include "backoffice/warehouse/ProviderWindows.h"
#include "db/ErrorLog.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"
#include "ui/KuZhaiYaoChoice.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {
// In Qt formats MM is the month and mm the minutes, so the case matters. The same format serves
// the date edits, the query input and the check of the entry date.
const QString Day = QStringLiteral("yyyy-MM-dd");


// Grid of caption/control pairs in a framed box.
QGridLayout* formBox(QWidget* parent, QBoxLayout* into, const QString& title)
{
    auto* box = new QGroupBox(title, parent);
    into->addWidget(box, 1);
    // The layout belongs to the new box, so parentWidget() on the result returns that box. Callers
    // use this to create their edits inside it.
    return new QGridLayout(box);
}
} // namespace

// ---------------------------------------------------------------- base data

TFrmZc_Other::TFrmZc_Other(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch(), qryZcType)
{
    setObjectName(QStringLiteral("TFrmZc_Other"));
    setWindowTitle(QStringLiteral("固定资产基础资料"));
    btnAddParent = addToolButton(QStringLiteral("btnAddParent"), QStringLiteral("新增父级固定资产类别"));
    m_typeBinder = new FieldBinder(&qryZcType, this);

    // Page 0 is the tab the base window already has and holds the categories. The simple lists are
    // added behind it, which fixes the rule used below: page n shows list n - 1.
    pgc->setTabText(0, QStringLiteral("固定资产类别"));
    auto* first = new QHBoxLayout(TabSheet1);
    Tv = zcui::tree(TabSheet1, QStringLiteral("Tv"));
    Tv->setHeaderLabel(QStringLiteral("固定资产类别"));
    first->addWidget(Tv);
    QGridLayout* form = formBox(TabSheet1, first, QStringLiteral("新增/编辑"));
    EdtZcTypeCode = zcui::edit(form->parentWidget(), QStringLiteral("EdtZcTypeCode"), true);
    EdtZcTypename = zcui::edit(form->parentWidget(), QStringLiteral("EdtZcTypename"));
    m_typeBinder->bindText(EdtZcTypeCode, QStringLiteral("ZcTypeCode"));
    m_typeBinder->bindText(EdtZcTypename, QStringLiteral("ZcTypename"), 50);
    zcui::place(form, 0, 0, QStringLiteral("资产类别编码"), EdtZcTypeCode);
    zcui::place(form, 1, 0, QStringLiteral("资产类别名称"), EdtZcTypename);
    form->setRowStretch(2, 1);

    // One page per entry of AssetBaseData::lists(). The dataset, grid, two edits and binder are
    // appended in the same pass, so one index finds the matching parts in every container; an
    // entry added to only some of them would shift the rest.
    for (const ZcList& list : AssetBaseData::lists()) {
        auto* page = new QWidget(pgc);
        page->setObjectName(list.pageName);
        pgc->addTab(page, list.caption);
        auto* row = new QHBoxLayout(page);
        // Grid and binder keep the raw address of this dataset. Holding it through a unique_ptr
        // keeps that address stable when the vector grows and moves its elements.
        lists.push_back(std::make_unique<Dataset>());
        DbGrid* g = zcui::grid(page, QStringLiteral("Grid_") + list.pageName);
        g->setDataset(lists.back().get(),
                      {{list.codeField, QStringLiteral("编码"), GridColumn::Text, true},
                       {list.nameField, list.gridTitle, GridColumn::Text, true}});
        row->addWidget(g, 1);
        QGridLayout* f = formBox(page, row, QStringLiteral("新增/编辑"));
        auto* binder = new FieldBinder(lists.back().get(), this);
        QLineEdit* code = zcui::edit(f->parentWidget(), QStringLiteral("EdtCode_") + list.pageName, true);
        QLineEdit* name = zcui::edit(f->parentWidget(), QStringLiteral("EdtName_") + list.pageName);
        binder->bindText(code, list.codeField);
        binder->bindText(name, list.nameField, 50);
        zcui::place(f, 0, 0, QStringLiteral("编码"), code);
        zcui::place(f, 1, 0, QStringLiteral("名称"), name);
        f->setRowStretch(2, 1);
        listGrids.append(g);
        listCodes.append(code);
        listNames.append(name);
        m_listBinders.append(binder);
    }

    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnAddParent, &QToolButton::clicked, this, [this] { guard([this] { btnAddParentClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    // Connected after the pages are added, so building the window does not call pgcChange;
    // FormShow makes the first call itself.
    connect(pgc, &QTabWidget::currentChanged, this,
            [this](int page) { guard([this, page] { pgcChange(page); }); });
    connect(Tv, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guard([this, item] { TvClick(item); }); });
    resize(1000, 620);
}

TFrmZc_Other::~TFrmZc_Other() = default;

void TFrmZc_Other::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    loadTree();
    // The datasets were created in the order of AssetBaseData::lists(), so the same index pairs
    // each one with its description.
    for (size_t i = 0; i < lists.size(); ++i)
        logic.openList(*lists[i], AssetBaseData::lists()[int(i)]);
    pgcChange(0);
}

void TFrmZc_Other::loadTree()
{
    // Refilling the tree resets the selection to the first top-level category, whichever one was
    // current before. With no categories m_current becomes empty. The binder is refreshed last
    // because it shows the row openCategory has just loaded.
    m_current = zcui::fillTree(Tv, LoadGdzcTree(ctx().branch()));
    logic.openCategory(m_current);
    m_typeBinder->refresh();
}

void TFrmZc_Other::pgcChange(int page)
{
    // Only categories form a tree, so the button for a new top-level entry has no use on the list
    // pages.
    btnAddParent->setVisible(page == 0);
}

void TFrmZc_Other::TvClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    // A half-typed category is dropped before another one is loaded into the same dataset.
    // Clicking in the tree therefore discards unsaved input without asking.
    if (qryZcType.isEditing())
        qryZcType.cancel();
    m_current = item->data(0, Qt::UserRole).toString();
    logic.openCategory(m_current);
    m_typeBinder->refresh();
}

void TFrmZc_Other::addCategory(const QString& parent)
{
    // An empty parent asks for a top-level category, otherwise the new one goes under the given
    // code. On a false result there is no new row to show, so the edits and the focus stay as they
    // are.
    if (!logic.appendCategory(parent)) {
        ctx().prompt().info(QStringLiteral("该类别下已有999个子类别,不能再新增!"));
        return;
    }
    m_typeBinder->refresh();
    EdtZcTypename->setFocus();
}

void TFrmZc_Other::btnAddClick()
{
    const int page = pgc->currentIndex();
    if (page == 0) {
        addCategory(m_current);
        return;
    }
    // The category page has no entry in the lists, hence the shift by one: page 1 uses index 0 of
    // the datasets, the descriptions, the binders and the name edits.
    const int i = page - 1;
    logic.appendListRow(*lists[size_t(i)], AssetBaseData::lists()[i], zcui::hotelOf(ctx()),
                        ctx().clock().now().date());
    m_listBinders[i]->refresh();
    listNames[i]->setFocus();
}

void TFrmZc_Other::btnAddParentClick()
{
    addCategory(QString());
}

void TFrmZc_Other::btnDelClick()
{
    const int page = pgc->currentIndex();
    if (page > 0) {
        ConfirmDelete(*lists[size_t(page - 1)]);
        return;
    }
    // A category still being inserted has never been stored. Cancelling the insert is enough, so
    // neither the question nor the checks for children and cards apply.
    if (qryZcType.state() == Dataset::State::Insert) {
        qryZcType.cancel();
        m_typeBinder->refresh();
        return;
    }
    if (qryZcType.isEmpty()) {
        ctx().prompt().info(QStringLiteral("资料库为空，不可删!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    // The category goes only if it has neither subcategories nor cards. Each refusal has its own
    // message and returns at once, leaving tree and row untouched.
    switch (logic.deleteCategory(qryZcType.text(QStringLiteral("ZcTypeCode")))) {
    case AssetBaseData::DeleteResult::HasChildren:
        ctx().prompt().info(QStringLiteral("该类别下有子类别,不能删除!"));
        return;
    case AssetBaseData::DeleteResult::HasCards:
        ctx().prompt().info(QStringLiteral("该类别下有固定资产,不能删除!"));
        return;
    case AssetBaseData::DeleteResult::Deleted:
    // Gone is treated like Deleted: in both cases the category should vanish from view, so both
    // leave the switch and reload the tree.
    case AssetBaseData::DeleteResult::Gone:
        break;
    }
    loadTree();
}

void TFrmZc_Other::BtnSaveClick()
{
    const int page = pgc->currentIndex();
    // Both kinds of page share this save path and differ only in dataset, name field and message.
    // On page 3, for example, dataset 2 and description 2 are used.
    Dataset& ds = page == 0 ? qryZcType : *lists[size_t(page - 1)];
    if (ds.isEmpty())
        return;
    const QString name = page == 0 ? QStringLiteral("ZcTypename")
                                   : AssetBaseData::lists()[page - 1].nameField;
    // The name is trimmed for the test only, so a name made of blanks is refused while the stored
    // text keeps the blanks typed around it.
    if (ds.text(name).trimmed().isEmpty()) {
        ctx().prompt().info(page == 0 ? QStringLiteral("请输入资产类别名称!")
                                      : AssetBaseData::lists()[page - 1].emptyNameMessage);
        return;
    }
    PostWithMessage(ds);
    // A dataset still editing after the post was not stored. Reloading the tree then would replace
    // the typed name, so that happens only after the edit has ended. The list pages have no tree
    // to bring up to date.
    if (page == 0 && !ds.isEditing())
        loadTree();
}

// ---------------------------------------------------------------- category picker

TFrmZc_ZcTypeChoice::TFrmZc_ZcTypeChoice(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmZc_ZcTypeChoice"));
    setWindowTitle(QStringLiteral("固定资产类别"));
    auto* box = new QVBoxLayout(this);
    Tv = zcui::tree(this, QStringLiteral("Tv"));
    Tv->setHeaderLabel(QStringLiteral("固定资产类别"));
    box->addWidget(Tv, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = zcui::button(this, QStringLiteral("BtnOk"), QStringLiteral("确定"));
    BtnExit = zcui::button(this, QStringLiteral("BtnExit"), QStringLiteral("退出"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnExit);
    box->addLayout(buttons);
    connect(Tv, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guard([this, item] { TvClick(item); }); });
    // Selects the item under the cursor first and then confirms, so the result is the
    // double-clicked category even if another was chosen before.
    connect(Tv, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        guard([this, item] {
            TvClick(item);
            BtnOkClick();
        });
    });
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });
    resize(360, 480);
}

void TFrmZc_ZcTypeChoice::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    m_code = zcui::fillTree(Tv, LoadGdzcTree(ctx().branch()));
    m_caption.clear();
}

void TFrmZc_ZcTypeChoice::TvClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    m_code = item->data(0, Qt::UserRole).toString();
    m_caption = item->text(0);
}

void TFrmZc_ZcTypeChoice::BtnOkClick()
{
    // m_code is empty when the tree has no categories, since fillTree then returns an empty
    // string. The window stays open in that case.
    if (m_code.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先选择一个类别!"));
        return;
    }
    // The public fields are filled only on confirmation. Until then the choice lives in m_code and
    // m_caption, so browsing the tree does not alter what the caller will read.
    ZcTypeCode = m_code;
    ZcTypename = m_caption;
    accept();
}

void TFrmZc_ZcTypeChoice::BtnExitClick()
{
    // Results are cleared as well as rejecting, because callers look at the fields after exec and
    // not at the dialog's return code.
    ZcTypeCode.clear();
    ZcTypename.clear();
    reject();
}

// ---------------------------------------------------------------- asset picker

TFrmZc_ZcChoice::TFrmZc_ZcChoice(AppContext& ctx, QWidget* parent) : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmZc_ZcChoice"));
    setWindowTitle(QStringLiteral("固定资产选择"));
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Tv = zcui::tree(this, QStringLiteral("Tv"));
    Tv->setHeaderLabel(QStringLiteral("固定资产类别结构"));
    row->addWidget(Tv);
    ZcGrid = zcui::grid(this, QStringLiteral("ZcGrid"));
    // The grid shows two columns, but BtnOkClick also reads category and amounts from the row, so
    // the statement behind openTree has to deliver those fields too.
    ZcGrid->setDataset(&qryZc, {{QStringLiteral("ZcCode"), QStringLiteral("固定资产编号")},
                                {QStringLiteral("ZcName"), QStringLiteral("固定资产名称")}});
    row->addWidget(ZcGrid, 1);
    box->addLayout(row, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOk = zcui::button(this, QStringLiteral("BtnOk"), QStringLiteral("+ 确定"));
    BtnExit = zcui::button(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 退出"));
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnExit);
    box->addLayout(buttons);
    connect(Tv, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guard([this, item] { TvClick(item); }); });
    connect(ZcGrid, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 480);
}

void TFrmZc_ZcChoice::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // The inner call fills the tree and yields the first top-level code, which opens the asset
    // list at once. The grid thus starts with that category and not blank.
    AssetCards::openTree(qryZc, ctx().branch(), zcui::fillTree(Tv, LoadGdzcTree(ctx().branch())));
}

void TFrmZc_ZcChoice::TvClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    AssetCards::openTree(qryZc, ctx().branch(), item->data(0, Qt::UserRole).toString());
}

void TFrmZc_ZcChoice::BtnOkClick()
{
    // Reached by button, double-click and the plus key alike, so the test for a current row sits
    // here. Without a row nothing happens and the window stays open.
    if (!qryZc.isOpen() || qryZc.isEmpty())
        return;
    // The values are copied out of the row, so the caller does not depend on qryZc once the picker
    // has closed.
    ZcCode = qryZc.text(QStringLiteral("ZcCode"));
    ZcName = qryZc.text(QStringLiteral("ZcName"));
    ZcTypeCode = qryZc.text(QStringLiteral("ZcTypeCode"));
    ZcTypename = qryZc.text(QStringLiteral("ZcTypename"));
    ZcRzYz = qryZc.money(QStringLiteral("ZcRzYz"));
    YjJcz = qryZc.money(QStringLiteral("YjJcz"));
    accept();
}

void TFrmZc_ZcChoice::keyPressEvent(QKeyEvent* event)
{
    // Matches the caption of the OK button. The event is accepted and not passed on; other keys go
    // to the base class, which keeps its own handling of Esc.
    if (event->key() == Qt::Key_Plus) {
        event->accept();
        guard([this] { BtnOkClick(); });
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// ---------------------------------------------------------------- asset list

TFrmZc_Card::TFrmZc_Card(AppContext& ctx, QWidget* parent)
    : AssetListWindow(ctx, ctx.ckDm().qryZcCardDetail, QStringLiteral("Card"),
                      QStringLiteral("固定资产清单明细表"), parent),
      logic(ctx.branch(), ctx.ckDm().qryZcCardDetail)
{
    setObjectName(QStringLiteral("TFrmZc_Card"));
    setWindowTitle(QStringLiteral("资产登记"));
    pgc->setTabText(0, QStringLiteral("资产清单"));
    auto* row = new QHBoxLayout(TabSheet1);
    Tv = zcui::tree(TabSheet1, QStringLiteral("Tv"));
    Tv->setHeaderLabel(QStringLiteral("固定资产类别结构树"));
    row->addWidget(Tv);
    GrpCards = new QGroupBox(TabSheet1);
    GrpCards->setObjectName(QStringLiteral("GrpCards"));
    (new QVBoxLayout(GrpCards))->addWidget(DBGrid1);
    row->addWidget(GrpCards, 1);
    DBGrid1->setDataset(&rows, {{QStringLiteral("ZcCode"), QStringLiteral("资产编号")},
                                {QStringLiteral("ZcName"), QStringLiteral("资产名称")},
                                {QStringLiteral("Specs"), QStringLiteral("规格型号")},
                                {QStringLiteral("Accountdate"), QStringLiteral("入帐日期")},
                                {QStringLiteral("ZJKeMuName"), QStringLiteral("累计折旧科目")},
                                {QStringLiteral("YjUseMonth"), QStringLiteral("预计使用月份"),
                                 GridColumn::Integer},
                                {QStringLiteral("YjJczRate"), QStringLiteral("预计净残值率")}});
    connect(Tv, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guard([this, item] { TvClick(item); }); });
}

void TFrmZc_Card::FormShow()
{
    AssetListWindow::FormShow();
    m_current = zcui::fillTree(Tv, LoadGdzcTree(ctx().branch()));
    // topLevelItem(0) is null when there are no categories, and the title then consists of the
    // fixed suffix alone. With a first category 车辆 it reads 车辆资产卡片.
    QTreeWidgetItem* top = Tv->topLevelItem(0);
    GrpCards->setTitle((top ? top->text(0) : QString()) + QStringLiteral("资产卡片"));
    logic.openCategory(m_current);
}

void TFrmZc_Card::TvClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    m_current = item->data(0, Qt::UserRole).toString();
    GrpCards->setTitle(item->text(0) + QStringLiteral("资产卡片"));
    // Loads the category into the same dataset the query window fills, so a click in the tree
    // replaces an earlier query result.
    logic.openCategory(m_current);
}

void TFrmZc_Card::openEditor(const QString& mode)
{
    // The editor gets only the mode. It finds the card through the shared dataset: "mod" works on
    // the row the list stands on, and "add" appends a new one.
    TFrmZc_CardDetail editor(ctx(), mode, this);
    ctx().dialogs().exec(editor);
}

void TFrmZc_Card::btnAddClick()
{
    openEditor(QStringLiteral("add"));
}

void TFrmZc_Card::btnEditClick()
{
    if (rows.isOpen() && !rows.isEmpty())
        openEditor(QStringLiteral("mod"));
}

void TFrmZc_Card::btnDelClick()
{
    if (!rows.isOpen() || rows.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    // Whether the card may still go is decided in the logic, which is given today's date from the
    // application clock. The list only reports the refusal; after any other result there is
    // nothing further to tell.
    if (logic.remove(ctx().clock().now().date()) == AssetCards::DeleteResult::AfterEntryDate)
        ctx().prompt().info(QStringLiteral("当前日期大于入帐日期,不能删除!"));
}

// ---------------------------------------------------------------- card editor

TFrmZc_CardDetail::TFrmZc_CardDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), Mode(mode), qryZcCardDetail(ctx.ckDm().qryZcCardDetail),
      logic(ctx.branch(), ctx.ckDm().qryZcCardDetail)
{
    setObjectName(QStringLiteral("TFrmZc_CardDetail"));
    setWindowTitle(QStringLiteral("固定资产卡"));
    m_binder = new FieldBinder(&qryZcCardDetail, this);
    // The branch database is read during construction, for the names offered in the two combos
    // below.
    Db& db = ctx.branch();

    pgc->setTabText(0, QStringLiteral("基本信息"));
    auto* basic = new QGridLayout(TabSheet1);
    // Creates an edit and binds it to its field in one step, so no text field of the card can be
    // placed without its binding.
    const auto edit = [&](QWidget* page, const char* name, const char* field, bool ro = false) {
        QLineEdit* e = zcui::edit(page, QString::fromLatin1(name), ro);
        m_binder->bindText(e, QString::fromLatin1(field));
        return e;
    };
    // Stores the button through the given pointer, which means BtnZcType and the others are set
    // only once their place calls have run. The connects further down rely on that.
    const auto picker = [&](QLineEdit* e, QPushButton** button, const char* name) {
        *button = zcui::button(e->parentWidget(), QString::fromLatin1(name), QStringLiteral("..."));
        return zcui::pickerRow(e, *button);
    };
    EdtCardCode = edit(TabSheet1, "EdtCardCode", "CardCode");
    EdtZcCode = edit(TabSheet1, "EdtZcCode", "ZcCode");
    EdtZcName = edit(TabSheet1, "EdtZcName", "ZcName");
    // Read-only because the name goes with an ID or code in another field. Only the picker changes
    // it, and it writes both together.
    EdtZcTypename = edit(TabSheet1, "EdtZcTypename", "ZcTypename", true);
    EdtSpecs = edit(TabSheet1, "EdtSpecs", "Specs");
    EdtSetupPlace = edit(TabSheet1, "EdtSetupPlace", "SetupPlace");
    EdtProduceArea = edit(TabSheet1, "EdtProduceArea", "ProduceArea");
    EdtMaker = edit(TabSheet1, "EdtMaker", "Maker");
    EdtProviderName = edit(TabSheet1, "EdtProviderName", "ProviderName", true);
    EdtAccountdate = edit(TabSheet1, "EdtAccountdate", "Accountdate");
    EdtAccountdate->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    EdtKeMuName = edit(TabSheet1, "EdtKeMuName", "KeMuName", true);
    EdtZJKeMuName = edit(TabSheet1, "EdtZJKeMuName", "ZJKeMuName", true);
    EdtDepartmentName = edit(TabSheet1, "EdtDepartmentName", "DepartmentName", true);
    CmbAddMode = zcui::combo(TabSheet1, QStringLiteral("CmbAddMode"),
                             AssetBaseData::names(db, QStringLiteral("ZC_AddMode")));
    CmbUseStatus = zcui::combo(TabSheet1, QStringLiteral("CmbUseStatus"),
                               AssetBaseData::names(db, QStringLiteral("ZC_UseStatus")));
    m_binder->bindCombo(CmbAddMode, QStringLiteral("addModeName"));
    m_binder->bindCombo(CmbUseStatus, QStringLiteral("UseStatusName"));
    zcui::place(basic, 0, 0, QStringLiteral("卡片编号"), EdtCardCode);
    zcui::place(basic, 0, 1, QStringLiteral("固定资产编号"), EdtZcCode);
    zcui::place(basic, 1, 0, QStringLiteral("固定资产名称"), EdtZcName);
    zcui::place(basic, 1, 1, QStringLiteral("类别名称"), picker(EdtZcTypename, &BtnZcType, "BtnZcType"));
    zcui::place(basic, 2, 0, QStringLiteral("规格型号"), EdtSpecs);
    zcui::place(basic, 2, 1, QStringLiteral("存放位置"), EdtSetupPlace);
    zcui::place(basic, 3, 0, QStringLiteral("产地"), EdtProduceArea);
    zcui::place(basic, 3, 1, QStringLiteral("制造商"), EdtMaker);
    zcui::place(basic, 4, 0, QStringLiteral("供应商"), picker(EdtProviderName, &BtnProvider, "BtnProvider"));
    zcui::place(basic, 4, 1, QStringLiteral("入帐日期"), EdtAccountdate);
    zcui::place(basic, 5, 0, QStringLiteral("增加方式"), CmbAddMode);
    zcui::place(basic, 5, 1, QStringLiteral("使用状况"), CmbUseStatus);
    zcui::place(basic, 6, 0, QStringLiteral("资产科目"), picker(EdtKeMuName, &BtnKeMu, "BtnKeMu"));
    zcui::place(basic, 6, 1, QStringLiteral("累计折旧科目"), picker(EdtZJKeMuName, &BtnZJKeMu, "BtnZJKeMu"));
    zcui::place(basic, 7, 0, QStringLiteral("使用部门"),
                picker(EdtDepartmentName, &BtnDepartment, "BtnDepartment"));
    basic->setRowStretch(8, 1);

    auto* zjPage = new QWidget(pgc);
    zjPage->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(zjPage, QStringLiteral("折旧信息"));
    auto* zj = new QGridLayout(zjPage);
    // This combo stores the visible name as its value, while CmbZcZjMode below stores the codes
    // "0" and "1". Renaming an entry here changes what is written to the card; renaming one there
    // does not.
    CmbZcZjType = zcui::combo(zjPage, QStringLiteral("CmbZcZjType"),
                              {QStringLiteral("不计提折旧"), QStringLiteral("平均年限法")});
    CmbZcZjMode = new QComboBox(zjPage);
    CmbZcZjMode->setObjectName(QStringLiteral("CmbZcZjMode"));
    CmbZcZjMode->setMinimumHeight(28);
    fillCodeCombo(CmbZcZjMode, {{QStringLiteral("按原值和预计使用期间计提折旧"), QStringLiteral("0")},
                                {QStringLiteral("按净值和剩余使用期间计提折旧"), QStringLiteral("1")}});
    m_binder->bindCombo(CmbZcZjType, QStringLiteral("ZcZjType"));
    m_binder->bindCombo(CmbZcZjMode, QStringLiteral("ZcZjMode"));
    const auto money = [&](const char* name, const char* field, bool ro = false) {
        QLineEdit* e = zcui::edit(zjPage, QString::fromLatin1(name), ro);
        m_binder->bindMoney(e, QString::fromLatin1(field));
        return e;
    };
    EdtZcRzYz = money("EdtZcRzYz", "ZcRzYz");
    EdtZcLjZj = money("EdtZcLjZj", "ZcLjZj");
    // The net value is derived from original value and accumulated depreciation in valueEntered,
    // so it is not open for typing.
    EdtZcJz = money("EdtZcJz", "ZcJz", true);
    EdtYjJcz = money("EdtYjJcz", "YjJcz");
    EdtYjJczRate = edit(zjPage, "EdtYjJczRate", "YjJczRate");
    EdtYjUseMonth = zcui::edit(zjPage, QStringLiteral("EdtYjUseMonth"));
    m_binder->bindInteger(EdtYjUseMonth, QStringLiteral("YjUseMonth"));
    EdtUseMonth = zcui::edit(zjPage, QStringLiteral("EdtUseMonth"));
    m_binder->bindInteger(EdtUseMonth, QStringLiteral("UseMonth"));
    EdtMonthZjRate = edit(zjPage, "EdtMonthZjRate", "MonthZjRate", true);
    EdtMonthZjE = money("EdtMonthZjE", "MonthZjE", true);
    zcui::place(zj, 0, 0, QStringLiteral("折旧方法"), CmbZcZjType);
    zcui::place(zj, 0, 1, QStringLiteral("折旧依据"), CmbZcZjMode);
    zcui::place(zj, 1, 0, QStringLiteral("入帐原值"), EdtZcRzYz);
    zcui::place(zj, 1, 1, QStringLiteral("累计折旧"), EdtZcLjZj);
    zcui::place(zj, 2, 0, QStringLiteral("净值"), EdtZcJz);
    zcui::place(zj, 2, 1, QStringLiteral("预计净残值"), EdtYjJcz);
    zcui::place(zj, 3, 0, QStringLiteral("预计残值率"), EdtYjJczRate);
    zcui::place(zj, 3, 1, QStringLiteral("预计使用月份"), EdtYjUseMonth);
    zcui::place(zj, 4, 0, QStringLiteral("已计提月份"), EdtUseMonth);
    zcui::place(zj, 4, 1, QStringLiteral("月折旧率"), EdtMonthZjRate);
    zcui::place(zj, 5, 0, QStringLiteral("月折旧额"), EdtMonthZjE);
    // The caption label was created inside place, so it is fetched back from its grid cell: row 5,
    // column 0, left of the edit. If the monthly amount moves to another row, this position has to
    // move with it.
    LblMonthZjE = qobject_cast<QLabel*>(zj->itemAtPosition(5, 0)->widget());
    LblMonthZjE->setObjectName(QStringLiteral("LblMonthZjE"));
    zj->setRowStretch(6, 1);

    auto* extra = new QWidget(pgc);
    extra->setObjectName(QStringLiteral("TabSheet3"));
    pgc->addTab(extra, QStringLiteral("附属设备"));

    // These five edits drive derived figures. The filter lets eventFilter see Enter in them; an
    // edit that gets a calculation of its own must be added here, in eventFilter and in
    // valueEntered.
    for (QLineEdit* e : {EdtZcRzYz, EdtZcLjZj, EdtYjJcz, EdtYjJczRate, EdtYjUseMonth})
        e->installEventFilter(this);
    // Connected only now because showMode touches LblMonthZjE and EdtMonthZjE. Filling the combo
    // above already changes its index, and at that point neither of them had been created.
    connect(CmbZcZjMode, &QComboBox::currentIndexChanged, this, [this] { showMode(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnZcType, &QPushButton::clicked, this, [this] { guard([this] { BtnZcTypeClick(); }); });
    connect(BtnProvider, &QPushButton::clicked, this, [this] { guard([this] { BtnProviderClick(); }); });
    connect(BtnKeMu, &QPushButton::clicked, this, [this] { guard([this] { BtnKeMuClick(false); }); });
    connect(BtnZJKeMu, &QPushButton::clicked, this, [this] { guard([this] { BtnKeMuClick(true); }); });
    connect(BtnDepartment, &QPushButton::clicked, this, [this] { guard([this] { BtnDepartmentClick(); }); });
    resize(820, 460);
}

void TFrmZc_CardDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // The new row must exist before the binder is refreshed, otherwise the edits would show the
    // card the list stood on. In any other mode that current card is what gets edited.
    if (Mode == u"add")
        logic.append(zcui::hotelOf(ctx()), zcui::operatorOf(ctx()), ctx().clock().now().date());
    m_binder->refresh();
    // Runs after the refresh, since the visibility depends on the depreciation basis the binder
    // has just put into the combo.
    showMode();
}

// The dataset is also the list's and stays open after this window, so an edit left pending would
// carry on there.
void TFrmZc_CardDetail::FormClose()
{
    // Leaving without 保存 keeps nothing of what was typed.
    if (qryZcCardDetail.isEditing())
        qryZcCardDetail.cancel();
    TFrmPub_UntPopWin::FormClose();
}

void TFrmZc_CardDetail::showMode()
{
    // The monthly amount and its caption show only for basis "0", calculation from the original
    // value. They are merely hidden for "1"; the field keeps its content.
    const bool cost = CmbZcZjMode->currentData().toString() == u"0";
    LblMonthZjE->setVisible(cost);
    EdtMonthZjE->setVisible(cost);
}

void TFrmZc_CardDetail::set(const QString& field, const QVariant& value)
{
    // Starts an edit only when none is running, so several calls in a row collect in one edit.
    // Nothing is posted here; the values wait for BtnSaveClick or are dropped by FormClose.
    if (!qryZcCardDetail.isEditing())
        qryZcCardDetail.edit();
    qryZcCardDetail.setValue(field, value);
}

bool TFrmZc_CardDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* field = qobject_cast<QLineEdit*>(watched);
        // Both the main Enter key and the one on the keypad count. The event is not consumed:
        // after the calculation it goes on to the base class, so the usual handling of Enter still
        // takes place.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && field &&
            (field == EdtZcRzYz || field == EdtZcLjZj || field == EdtYjJcz ||
             field == EdtYjJczRate || field == EdtYjUseMonth))
            guard([this, field] { valueEntered(field); });
    }
    return TFrmPub_UntPopWin::eventFilter(watched, event);
}

void TFrmZc_CardDetail::valueEntered(QLineEdit* field)
{
    if (qryZcCardDetail.isEmpty())
        return;
    // Typed figures are read as amounts, so full-width digits count as digits.
    const auto typed = [](const QLineEdit* e) {
        // units() counts steps of 1/Scale, so dividing by Scale gives the plain number back. The
        // cast to double keeps the decimals in the division.
        return Money::fromString(e->text()).units() / double(Money::Scale);
    };
    const Money cost = Money::fromString(EdtZcRzYz->text());
    const double costValue = cost.units() / double(Money::Scale);
    // Each branch updates only what derives from the edit that was confirmed. Net value is
    // original value less accumulated depreciation: 10000 and 2500 give 7500. The sources are the
    // texts on screen, not the dataset.
    if (field == EdtZcRzYz || field == EdtZcLjZj) {
        set(QStringLiteral("ZcJz"), (cost - Money::fromString(EdtZcLjZj->text())).toSqlValue());
    } else if (field == EdtYjJcz) {
        set(QStringLiteral("YjJczRate"), assetmath::residualRate(typed(EdtYjJcz), costValue));
    } else if (field == EdtYjJczRate) {
        set(QStringLiteral("YjJcz"),
            Money::fromDouble(costValue * typed(EdtYjJczRate)).toSqlValue());
    } else if (field == EdtYjUseMonth) {
        // The rate is multiplied by the original value, so it is a fraction and not a percentage:
        // a monthly rate of 0.008 on 10000 gives 80. The months are read with toInt, which returns
        // 0 for text that is not a whole number.
        const double rate =
            assetmath::monthlyRate(typed(EdtYjJczRate), EdtYjUseMonth->text().toInt());
        set(QStringLiteral("MonthZjRate"), rate);
        set(QStringLiteral("MonthZjE"), Money::fromDouble(rate * costValue).toSqlValue());
    }
    // Brings the derived values, so far only in the dataset, into their edits.
    m_binder->refresh();
}

void TFrmZc_CardDetail::BtnZcTypeClick()
{
    TFrmZc_ZcTypeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    // An empty name counts as nothing chosen and leaves the card as it was. That covers the exit
    // button, which clears the picker's fields, as well as closing the window.
    if (picker.ZcTypename.isEmpty())
        return;
    set(QStringLiteral("ZcTypeCode"), picker.ZcTypeCode);
    set(QStringLiteral("ZcTypename"), picker.ZcTypename);
    m_binder->refresh();
}

void TFrmZc_CardDetail::BtnProviderClick()
{
    TFrmCK_ChoiceProviderClient picker(ctx(), this);
    // The mode has to be set before exec, since the picker is finished by the time exec returns.
    picker.Mode = QStringLiteral("CGYFK");
    ctx().dialogs().exec(picker);
    // ID and name are written as a pair or not at all, so the card cannot show one provider and
    // refer to another.
    if (picker.ID.isEmpty())
        return;
    set(QStringLiteral("ProviderID"), picker.ID);
    set(QStringLiteral("ProviderName"), picker.Name);
    m_binder->refresh();
}

void TFrmZc_CardDetail::BtnKeMuClick(bool zj)
{
    // One picker serves both accounts. The flag chooses the target pair: true writes the
    // accumulated depreciation account, false the asset account.
    TFrmCW_KuZhaiYaoChoice picker(ctx(), this);
    picker.Mode = QStringLiteral("km");
    ctx().dialogs().exec(picker);
    if (picker.ResultID.isEmpty())
        return;
    set(zj ? QStringLiteral("ZJKeMuID") : QStringLiteral("KeMuID"), picker.ResultID);
    set(zj ? QStringLiteral("ZJKeMuName") : QStringLiteral("KeMuName"), picker.ResultName);
    m_binder->refresh();
}

void TFrmZc_CardDetail::BtnDepartmentClick()
{
    TFrmHR_DepartmentChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    // The department brings its branch along, so picking one can also replace the HotelID that a
    // new card received from the logged-in operator in FormShow.
    if (picker.DepartmentSN.isEmpty())
        return;
    set(QStringLiteral("HotelID"), picker.HotelID);
    set(QStringLiteral("DepartmentSN"), picker.DepartmentSN);
    set(QStringLiteral("DepartmentName"), picker.DepartmentName);
    m_binder->refresh();
}

void TFrmZc_CardDetail::BtnSaveClick()
{
    if (qryZcCardDetail.isEmpty())
        return;
    // The logic's check speaks first, and the date is tested only if it found nothing, so the user
    // gets one message at a time.
    QString message = logic.check();
    // The entry date is typed as free text and needs a check of its own: 2023-02-30 is refused
    // because no such day exists. An empty date passes this test.
    const QString day = qryZcCardDetail.text(QStringLiteral("Accountdate")).trimmed();
    if (message.isEmpty() && !day.isEmpty() && !QDate::fromString(day, Day).isValid())
        message = QStringLiteral("请输入正确的入帐日期(yyyy-mm-dd)!");
    if (!message.isEmpty()) {
        ctx().prompt().info(message);
        return;
    }
    try {
        logic.save();
    } catch (const std::exception& e) {
        // The details go to the error log and the user sees a plain message. Returning before the
        // refresh keeps the typed values on screen for another attempt.
        LogCaughtError(QStringLiteral("saving an asset card"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    // The window stays open after saving, so the edits are reloaded to show the row as it now
    // stands in the dataset.
    m_binder->refresh();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmZc_CardDetail::btnDelClick()
{
    if (qryZcCardDetail.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    // A card still being inserted was never stored, so cancelling it replaces the deletion and the
    // entry date rule does not come into play.
    if (qryZcCardDetail.state() == Dataset::State::Insert) {
        qryZcCardDetail.cancel();
        m_binder->refresh();
        return;
    }
    // Typed but unsaved changes are dropped first, so the removal, including its date rule, works
    // from the stored card and not from a date just typed.
    if (qryZcCardDetail.isEditing())
        qryZcCardDetail.cancel();
    if (logic.remove(ctx().clock().now().date()) == AssetCards::DeleteResult::AfterEntryDate) {
        ctx().prompt().info(QStringLiteral("当前日期大于入帐日期,不能删除!"));
        return;
    }
    // After the deletion the edits show whatever row the dataset stands on now.
    m_binder->refresh();
}

// ---------------------------------------------------------------- query window

namespace {
// What distinguishes the modes on screen: page becomes the tab's object name and the captions
// label the inputs. kindCaption is empty for ZheJiu, which has no kind to choose.
struct ModePage {
    QString mode, page, caption, fromCaption, toCaption, kindCaption;
};
const QList<ModePage>& modePages()
{
    // Built once and kept for the life of the program, so the constructor may hold a pointer to an
    // entry.
    static const QList<ModePage> all{
        {"Change", "tbChange", "资产变动查询", "开始日期", "结束日期", "变动类型"},
        {"Reduce", "tbReduce", "资产减少查询", "开始日期", "结束日期", "减少方式"},
        {"Card", "tbCard", "资产清单查询", "入帐开始日期", "入帐结束日期", "增加方式"},
        {"ZheJiu", "tbZheJiu", "计提折旧查询", "开始月份", "结束月份", ""},
    };
    return all;
}
} // namespace

TFrmZc_QryInFrm::TFrmZc_QryInFrm(AppContext& ctx, const QString& mode, QWidget* parent)
    : TFrmPub_UntQryWin(ctx, parent), Mode(mode)
{
    setObjectName(QStringLiteral("TFrmZc_QryInFrm"));
    setWindowTitle(QStringLiteral("查询窗体"));
    // Refused before any lookup, because the page pointer below is used without a further test.
    // Every mode that isMode accepts therefore needs an entry in modePages.
    if (!AssetQuery::isMode(mode))
        throw std::invalid_argument("unknown asset query mode");
    const ModePage* page = nullptr;
    for (const ModePage& p : modePages())
        if (p.mode == mode)
            page = &p;
    tbFirst->setObjectName(page->page);
    pgc->setTabText(0, page->caption);
    auto* grid = new QGridLayout(GroupBox7);
    // Depreciation is queried by month, the other modes by day. Only one pair of inputs is
    // created, and FormShow and input() tell the cases apart by whether dtpStart is set.
    if (mode == u"ZheJiu") {
        EdtStartMonth = zcui::edit(GroupBox7, QStringLiteral("EdtStartMonth"));
        EdtEndMonth = zcui::edit(GroupBox7, QStringLiteral("EdtEndMonth"));
        // The mask fixes the form to four digits, a dash and two digits, as in 2006-05, so the
        // month can be handed on as text.
        for (QLineEdit* e : {EdtStartMonth, EdtEndMonth})
            e->setInputMask(QStringLiteral("9999-99"));
        EdtStartMonth->setText(QStringLiteral("2006-05"));
        EdtEndMonth->setText(QStringLiteral("2008-12"));
        zcui::place(grid, 0, 0, page->fromCaption, EdtStartMonth);
        zcui::place(grid, 0, 1, page->toCaption, EdtEndMonth);
    } else {
        dtpStart = new QDateEdit(GroupBox7);
        dtpEnd = new QDateEdit(GroupBox7);
        dtpStart->setObjectName(QStringLiteral("dtpStart"));
        dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
        for (QDateEdit* d : {dtpStart, dtpEnd}) {
            d->setDisplayFormat(Day);
            d->setCalendarPopup(true);
            d->setMinimumHeight(28);
        }
        zcui::place(grid, 0, 0, page->fromCaption, dtpStart);
        zcui::place(grid, 0, 1, page->toCaption, dtpEnd);
        // Holds just a blank entry for now; FormShow fills in the kinds that belong to the mode.
        CmbKind = zcui::combo(GroupBox7, QStringLiteral("CmbKind"), {QString()});
        zcui::place(grid, 1, 0, page->kindCaption, CmbKind);
    }
    // Common to all modes and placed in row 2 in each case; for depreciation row 1 simply stays
    // empty.
    EdtZcCode = zcui::edit(GroupBox7, QStringLiteral("EdtZcCode"));
    zcui::place(grid, 2, 0, QStringLiteral("固定资产编号"), EdtZcCode);
    grid->setRowStretch(3, 1);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(560, 260);
}

void TFrmZc_QryInFrm::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    // The month inputs keep the values set in the constructor; only the day inputs are preset
    // here.
    if (!dtpStart)
        return;
    // The month so far.
    const QDate today = ctx().clock().now().date();
    // On 17 March the range runs from 1 March to 17 March. Today comes from the application clock,
    // not from the system date directly.
    dtpStart->setDate(QDate(today.year(), today.month(), 1));
    dtpEnd->setDate(today);
    CmbKind->clear();
    // The blank entry comes first and so is the preselected one. Left alone, it gives an empty
    // kind in input().
    CmbKind->addItem(QString(), QString());
    // Change types are a list supplied by AssetBills, while the other two come from tables of the
    // branch database. The last branch can only mean Card, since ZheJiu has already returned
    // above.
    const QStringList kinds =
        Mode == u"Change" ? AssetBills::changeTypes()
        : Mode == u"Reduce" ? AssetBaseData::names(ctx().branch(), QStringLiteral("ZC_ReduceMode"))
                            : AssetBaseData::names(ctx().branch(), QStringLiteral("ZC_AddMode"));
    for (const QString& k : kinds)
        CmbKind->addItem(k, k);
}

AssetQueryInput TFrmZc_QryInFrm::input() const
{
    AssetQueryInput in;
    in.mode = Mode;
    // Turns either pair of inputs into the same text fields from and to: full days such as
    // 2024-03-01, or months such as 2024-03. For months kind keeps its default.
    if (dtpStart) {
        in.from = dtpStart->date().toString(Day);
        in.to = dtpEnd->date().toString(Day);
        in.kind = CmbKind->currentData().toString();
    } else {
        in.from = EdtStartMonth->text();
        in.to = EdtEndMonth->text();
    }
    in.zcCode = EdtZcCode->text();
    return in;
}

void TFrmZc_QryInFrm::BtnSaveClick()
{
    // The input is read once, so the statement and the sums are built from identical conditions.
    const AssetQueryInput in = input();
    Result = AssetQuery::build(in);
    if (Mode == u"ZheJiu")
        Sums = AssetQuery::sums(in);
    // Callers test Applied after exec, so it is set only once Result is complete. If building the
    // statement throws, it stays unset and the window is not accepted.
    Applied = true;
    accept();
}

} // namespace korvane
