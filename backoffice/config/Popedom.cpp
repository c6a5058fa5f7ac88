/*
 * Maintains operators on one page and their rights on a second, with the add, delete and save
 * buttons serving both. Operator fields are bound to the current row of qryAccount, and logic does
 * the checking and storing; the save button, the add button and leaving an edited row all pass
 * through saveOperator. The rights page is built from the catalogue of right boxes, each carrying
 * the module ids it stands for. Choosing an operator in the tree sets m_current and ticks the
 * boxes from the stored ids, and saving collects the ids of the ticked boxes again.
 */
#include "Popedom.h"

#include "RightCatalog.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The caption is what the user sees; the code, y or n, is what the bound field holds.
CodeItems popedomYesNo()
{
    return {{QStringLiteral("是"), QStringLiteral("y")},
            {QStringLiteral("否"), QStringLiteral("n")}};
}

// Taken by position as the rights pages are created, so the order must follow the first appearance
// of each page in the catalogue. There are five names, hence at most five different pages.
const char* const kPageObjectNames[] = {"TabSheet3", "TabSheet8", "TabSheet5", "tbACKGL",
                                        "TabSheet4"};

} // namespace

TFrmZel_Popedom::TFrmZel_Popedom(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch()), qryAccount(logic.qryAccount)
{
    setObjectName(QStringLiteral("TFrmZel_Popedom"));
    setWindowTitle(QStringLiteral("权限设置"));
    // Has to exist before buildOperatorPage, which binds its edits and radio groups through it.
    m_binder = new FieldBinder(&qryAccount, this);
    pgc->setTabText(0, QStringLiteral("操作员"));
    buildOperatorPage();
    buildRightsPage();
    connect(pgc, &QTabWidget::currentChanged, this,
            [this](int i) { guard([this, i] { pgcChange(i); }); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

void TFrmZel_Popedom::buildOperatorPage()
{
    DBGridEh1 = new DbGrid(TabSheet1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // An empty message stands for a failure the user has already been told about; the row poster
    // below throws one to hold the list where it is.
    DBGridEh1->setErrorHandler([this](const QString& m) {
        if (!m.isEmpty())
            ctx().prompt().info(m);
    });
    // Moving off an operator being edited saves it as "保存" does (checks, password hash,
    // rate); refused, the list stays on it.
    DBGridEh1->setRowPoster([this] {
        // Told already by the save: the grid only stays.
        if (!saveOperator(false))
            throw DbError(QString());
    });
    DBGridEh1->setDataset(&qryAccount,
                          {{QStringLiteral("EmployeSN"), QStringLiteral("工号")},
                           {QStringLiteral("EmployeName"), QStringLiteral("姓名")},
                           {QStringLiteral("AuditKaHao"), QStringLiteral("卡号")},
                           {QStringLiteral("isStop"), QStringLiteral("停用"), GridColumn::Check}});
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The staff number of a listed operator changes only through the employee choice.
    connect(&qryAccount, &Dataset::rowChanged, this, [this] {
        // A row being inserted is left out, because the number of a new operator may still be
        // typed; btnAddClick enables the edit for that.
        if (qryAccount.state() != Dataset::State::Insert)
            DbEmployeSN->setEnabled(false);
    });

    auto* edits = new QWidget(TabSheet1);
    auto* form = new QGridLayout(edits);
    // Each edit takes two grid columns, its label at col and itself at col + 1. That is why the
    // second pair in a row starts at column 2.
    auto edit = [&](const QString& name, const QString& caption, int row, int col) {
        auto* e = new QLineEdit(edits);
        e->setObjectName(name);
        form->addWidget(new QLabel(caption, edits), row, col);
        form->addWidget(e, row, col + 1);
        return e;
    };
    DbEmployeSN = edit(QStringLiteral("DbEmployeSN"), QStringLiteral("工号"), 0, 0);
    DbEmployeName = edit(QStringLiteral("DbEmployeName"), QStringLiteral("姓名"), 0, 2);
    DbAuditKaHao = edit(QStringLiteral("DbAuditKaHao"), QStringLiteral("卡号"), 1, 0);
    EdtPassword = edit(QStringLiteral("EdtPassword"), QStringLiteral("密码"), 1, 2);
    EdtPassword->setEchoMode(QLineEdit::Password);
    EdtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    btnChoiceEmp = new QPushButton(QStringLiteral("选择员工"), edits);
    btnChoiceEmp->setObjectName(QStringLiteral("btnChoiceEmp"));
    form->addWidget(btnChoiceEmp, 0, 4);
    connect(btnChoiceEmp, &QPushButton::clicked, this,
            [this] { guard([this] { btnChoiceEmpClick(); }); });
    m_binder->bindText(DbEmployeSN, QStringLiteral("EmployeSN"), 32);
    m_binder->bindText(DbEmployeName, QStringLiteral("EmployeName"), 50);
    m_binder->bindText(DbAuditKaHao, QStringLiteral("AuditKaHao"), 50);

    auto* flags = new QWidget(TabSheet1);
    auto* flagGrid = new QGridLayout(flags);
    const struct {
        const char* field;
        QString caption;
    } yn[] = {
        {"isStop", QStringLiteral("停用")},
        {"isKeyAudit", QStringLiteral("有挂帐、签单、跑单审核权限")},
        {"XdhChangeItemNumber", QStringLiteral("有前台修改项目数量权限")},
        {"isChangeTime", QStringLiteral("有前台计时项目改起落钟权限")},
        {"isZhongFang", QStringLiteral("有跳牌/留牌/Call钟/点钟审核权限,有换服务项目权限")},
        {"isGiveItemAudit", QStringLiteral("有赠送项目权限")},
        {"isChangBanCiAudit", QStringLiteral("有结帐界面改班次权限")},
        {"ReCheckout", QStringLiteral("有收银重结帐")},
        {"isCardTimesAuit",
         QStringLiteral("会员卡充值消费卡芯编号手工输入审核,卡一个营业日内超过次数后审核权限")},
        {"GetItemMoney", QStringLiteral("有单项买单审核权限")}};
    int n = 0;
    // Kept out of the table above because it has three codes, not two: n for none, s for single
    // items, y for items, tokens and whole orders.
    auto* cancel = new RadioGroup(QStringLiteral("下单取消权限"),
                                  {{QStringLiteral("没有权限"), QStringLiteral("n")},
                                   {QStringLiteral("单项取消"), QStringLiteral("s")},
                                   {QStringLiteral("单项/单牌/整单取消"), QStringLiteral("y")}},
                                  flags, 3);
    cancel->setObjectName(QStringLiteral("dbrisNorAudit"));
    m_binder->bindRadio(cancel, QStringLiteral("isNorAudit"));
    flagGrid->addWidget(cancel, 0, 0, 1, 2);
    // The cancel group fills both cells of row 0, so counting starts at 2. The first flag lands at
    // row 2 / 2 = 1, column 0, the next at row 1, column 1, and the tenth (n = 11) at row 5,
    // column 1.
    n = 2;
    for (const auto& f : yn) {
        auto* g = new RadioGroup(f.caption, popedomYesNo(), flags, 2);
        // The object name is built from the field, so isStop gives dbrisStop. Renaming a field in
        // the table renames its control too.
        g->setObjectName(QStringLiteral("dbr") + QString::fromLatin1(f.field));
        m_binder->bindRadio(g, QString::fromLatin1(f.field));
        flagGrid->addWidget(g, n / 2, n % 2);
        ++n;
    }
    auto* agio = new QGroupBox(QStringLiteral("打折权限"), flags);
    auto* agioGrid = new QGridLayout(agio);
    dbrIsAgioAudit = new RadioGroup(QStringLiteral("是否有打折权限"), popedomYesNo(), agio, 2);
    dbrIsAgioAudit->setObjectName(QStringLiteral("dbrIsAgioAudit"));
    m_binder->bindRadio(dbrIsAgioAudit, QStringLiteral("isAgioAudit"));
    dbAgioRate = new QLineEdit(agio);
    dbAgioRate->setObjectName(QStringLiteral("dbAgioRate"));
    m_binder->bindMoney(dbAgioRate, QStringLiteral("AgioRate"), 2);
    // The rate is the amount due divided by the total, so 1 means no reduction. Taking the
    // discount right away therefore puts the rate back to 1.
    connect(dbrIsAgioAudit, &RadioGroup::codeChanged, this, [this](const QString& code) {
        if (code == u"n")
            dbAgioRate->setText(QStringLiteral("1"));
    });
    DbUpLimit = new QLineEdit(agio);
    DbUpLimit->setObjectName(QStringLiteral("DbUpLimit"));
    m_binder->bindMoney(DbUpLimit, QStringLiteral("UpLimit"), 2);
    agioGrid->addWidget(dbrIsAgioAudit, 0, 0, 1, 2);
    agioGrid->addWidget(new QLabel(QStringLiteral("最低折扣率限制(<=1)"), agio), 1, 0);
    agioGrid->addWidget(dbAgioRate, 1, 1);
    agioGrid->addWidget(new QLabel(QStringLiteral("**的一个营业日内项目赠送额：(元)"), agio), 2, 0);
    agioGrid->addWidget(DbUpLimit, 2, 1);
    auto* note = new QLabel(
        QStringLiteral("1:打折权限（如优惠卡折扣、总金额折扣率、折扣现金、抹零）\n"
                       "2:整单折扣率=应收金额 / 总金额;折扣审核人的最低折扣率不能低于整单折扣率 "),
        agio);
    note->setWordWrap(true);
    agioGrid->addWidget(note, 3, 0, 1, 2);
    // After ten flags n is 12, which gives row 7. The extra 1 matters for an odd number of flags:
    // with eleven, n would be 13 and the last flag would sit in row 6, where n / 2 alone would
    // place this box as well.
    flagGrid->addWidget(agio, n / 2 + 1, 0, 1, 2);

    auto* right = new QScrollArea(TabSheet1);
    // Created without a parent; the scroll area takes ownership in setWidget.
    auto* rightContent = new QWidget;
    auto* rightLayout = new QVBoxLayout(rightContent);
    rightLayout->addWidget(edits);
    rightLayout->addWidget(flags);
    rightLayout->addStretch();
    right->setWidgetResizable(true);
    right->setWidget(rightContent);
    auto* layout = new QHBoxLayout(TabSheet1);
    layout->addWidget(DBGridEh1, 2);
    layout->addWidget(right, 4);
}

void TFrmZel_Popedom::buildRightsPage()
{
    // pgcChange and the three button handlers recognise this page by index 1, so it has to remain
    // the second tab.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(TabSheet2, QStringLiteral("操作员权限"));
    tv = new QTreeWidget(TabSheet2);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    connect(tv, &QTreeWidget::currentItemChanged, this, [this] { guard([this] { tvChange(); }); });
    PgcDetail = new QTabWidget(TabSheet2);
    PgcDetail->setObjectName(QStringLiteral("PgcDetail"));
    QHash<QString, QGridLayout*> pageGrids;
    QHash<QString, QGridLayout*> groupGrids;
    QHash<QString, int> pageCounts, groupCounts;
    // One pass over the catalogue creates pages and groups when their first box turns up, so tabs
    // and frames appear in catalogue order.
    for (const config::RightBox& box : config::rightBoxes()) {
        if (!m_pageNames.contains(box.page)) {
            auto* content = new QWidget;
            auto* grid = new QGridLayout(content);
            auto* area = new QScrollArea;
            area->setObjectName(QString::fromLatin1(kPageObjectNames[m_pageNames.size()]));
            area->setWidgetResizable(true);
            area->setWidget(content);
            PgcDetail->addTab(area, box.page);
            // A far row that takes all spare height, which keeps the boxes and groups packed at
            // the top of the page.
            grid->setRowStretch(1000, 1);
            pageGrids.insert(box.page, grid);
            m_pageNames << box.page;
        }
        QGridLayout* pageGrid = pageGrids.value(box.page);
        QWidget* host = pageGrid->parentWidget();
        QGridLayout* target = pageGrid;
        // Loose boxes are counted under the page name and a bar, grouped ones under page, bar and
        // group. Each block therefore fills its own grid from the first cell.
        QString countKey = box.page + u'|';
        if (!box.group.isEmpty()) {
            const QString key = box.page + u'|' + box.group;
            if (!groupGrids.contains(key)) {
                auto* frame = new QGroupBox(box.group, host);
                frame->setObjectName(QStringLiteral("grp") + box.group);
                // Keyed by the group name alone, as FormShow looks it up when hiding. A name used
                // on two pages would not tell the two frames apart.
                rightGroups.insert(box.group, frame);
                auto* g = new QGridLayout(frame);
                groupGrids.insert(key, g);
                // Groups below the loose boxes of the page, the full width.
                pageGrid->addWidget(frame, 100 + int(groupGrids.size()), 0, 1, 3);
            }
            target = groupGrids.value(key);
            countKey = key;
            // The frame becomes the parent of its boxes, so hiding a group hides everything in it.
            host = target->parentWidget();
        }
        // Two boxes share a caption and are told apart by the label beside them.
        QString caption = box.caption;
        if (box.ids == QList<int>{2000})
            caption = QStringLiteral("非会员客户：") + caption;
        else if (box.ids == QList<int>{2003})
            caption = QStringLiteral("名片管理：") + caption;
        auto* check = new QCheckBox(caption, host);
        QStringList ids;
        for (int id : box.ids)
            ids << QString::number(id);
        // Joins the ids, so a box for 12 and 13 would be named chk12_13.
        check->setObjectName(QStringLiteral("chk") + ids.join(u'_'));
        // The only link between a box and the rights it stands for; showing, saving and hiding all
        // read this property.
        check->setProperty("moduleIds", QVariant::fromValue(box.ids));
        // A new key starts at 0 and three boxes go in a row: the fifth box of a block has at = 4
        // and is put in row 1, column 1.
        const int at = groupCounts[countKey]++;
        target->addWidget(check, at / 3, at % 3);
        rightBoxes << check;
    }
    Q_UNUSED(pageCounts);
    auto* layout = new QHBoxLayout(TabSheet2);
    layout->addWidget(tv, 1);
    layout->addWidget(PgcDetail, 4);
}

QWidget* TFrmZel_Popedom::rightsPage(int index) const
{
    return PgcDetail->widget(index);
}

void TFrmZel_Popedom::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    PgcDetail->setCurrentIndex(0);
    // The tree is filled from the rows of qryAccount, so the data must be open before it is
    // loaded.
    logic.open();
    LoadOperatorTree();
    // Rights of switched-off back-office functions are hidden; they keep their state.
    const QStringList stopped = logic.stoppedFunctions();
    for (const QString& code : stopped) {
        // Looks for the id among all the ids of a box, so a box standing for several modules is
        // hidden as soon as one of them matches.
        auto hideBox = [this](int id) {
            for (QCheckBox* b : std::as_const(rightBoxes))
                if (b->property("moduleIds").value<QList<int>>().contains(id))
                    b->hide();
        };
        // Groups and the warehouse tab are found by their Chinese titles, which must match the
        // catalogue text exactly. The contains test comes first because value() gives a null
        // pointer for an unknown title.
        if (code == u"AKQGL" && rightGroups.contains(QStringLiteral("考勤管理")))
            rightGroups.value(QStringLiteral("考勤管理"))->hide();
        else if (code == u"AGZGL")
            hideBox(99);
        else if (code == u"ACKGL") {
            PgcDetail->setTabVisible(m_pageNames.indexOf(QStringLiteral("(四)仓库权限")), false);
            hideBox(23);
        } else if (code == u"AZCGL" && rightGroups.contains(QStringLiteral("固定资产管理")))
            rightGroups.value(QStringLiteral("固定资产管理"))->hide();
    }
}

void TFrmZel_Popedom::FormClose()
{
    logic.close();
    TFrmPub_UntRightMain::FormClose();
}

// Rebuilds the tree and selects the first operator that has a name; rows without one are left out.
// With no named operator m_current stays empty, which clears all the boxes and makes the rights
// save do nothing.
void TFrmZel_Popedom::LoadOperatorTree()
{
    // Clearing the tree and setting the current item would otherwise run tvChange in the middle of
    // the rebuild. The rights are shown once, at the end.
    const QSignalBlocker block(tv);
    tv->clear();
    m_current.clear();
    for (int r = 0; r < qryAccount.rowCount(); ++r) {
        const QString name = qryAccount.valueAt(r, QStringLiteral("EmployeName")).toString();
        if (name.isEmpty())
            continue;
        auto* item = new QTreeWidgetItem(tv, {name});
        const QString key = qryAccount.valueAt(r, QStringLiteral("OpLsh")).toString().trimmed();
        // The trimmed key travels with the item, and tvChange reads it back; names are only for
        // display and need not be unique.
        item->setData(0, Qt::UserRole, key);
        if (m_current.isEmpty()) {
            m_current = key;
            tv->setCurrentItem(item);
        }
    }
    ShowOperatorRights(m_current);
}

void TFrmZel_Popedom::ShowOperatorRights(const QString& opLsh)
{
    // Without an operator no rights are looked up and every box ends up unticked.
    const QSet<int> held = opLsh.isEmpty() ? QSet<int>() : logic.rightsOf(opLsh);
    for (QCheckBox* b : std::as_const(rightBoxes)) {
        bool on = false;
        // One held id is enough to tick the box. For a box with ids 5 and 6 and an operator
        // holding only 5, the box is ticked, and a later save passes on both.
        for (int id : b->property("moduleIds").value<QList<int>>())
            on = on || held.contains(id);
        b->setChecked(on);
    }
}

// Goes through the boxes of all pages, not just the visible one. Hidden boxes count too, so ticks
// loaded for a stopped function are passed on with the rest.
void TFrmZel_Popedom::SaveOperatorRights(const QString& opLsh)
{
    // A set, so an id that belongs to two ticked boxes is passed on once.
    QSet<int> ids;
    for (QCheckBox* b : std::as_const(rightBoxes))
        if (b->isChecked())
            for (int id : b->property("moduleIds").value<QList<int>>())
                ids.insert(id);
    logic.saveRights(opLsh, ids);
}

// Ticks that were not saved are replaced by the stored rights of the operator chosen now; nothing
// is written here.
void TFrmZel_Popedom::tvChange()
{
    QTreeWidgetItem* item = tv->currentItem();
    // No current item leaves m_current and the boxes as they were.
    if (!item)
        return;
    m_current = item->data(0, Qt::UserRole).toString();
    ShowOperatorRights(m_current);
}

// Relabels the shared buttons for the page shown. Entering the rights page also reloads the tree,
// so operators added or renamed on the first page appear, and the selection returns to the first
// of them.
void TFrmZel_Popedom::pgcChange(int index)
{
    if (index == 1) {
        btnAdd->setText(QStringLiteral("全选|"));
        btnDel->setText(QStringLiteral("反选|"));
        LoadOperatorTree();
    } else {
        btnAdd->setText(QStringLiteral("新增|"));
        btnDel->setText(QStringLiteral("删除|"));
    }
}

void TFrmZel_Popedom::btnAddClick()
{
    if (pgc->currentIndex() == 1) {
        // Only the detail tab in front is affected. Boxes inside a group frame are not direct
        // children of the page, which is why ancestry is tested and not the parent. The ticks are
        // stored only when the save button is pressed.
        QWidget* page = rightsPage(PgcDetail->currentIndex());
        for (QCheckBox* b : std::as_const(rightBoxes))
            if (page->isAncestorOf(b))
                b->setChecked(true);
        return;
    }
    // An operator still being edited is saved first, with the save's checks.
    if (qryAccount.isEditing() && !saveOperator(false))
        return;
    // Comes after the pending operator has been saved; if that save is refused, no new row is
    // started. The new operator gets the HotelID of the current login.
    logic.appendOperator(ctx().pubDm().qryLogin.text(QStringLiteral("HotelID")));
    // Text left in the box would be handed to logic as the new operator's password at the next
    // save.
    EdtPassword->clear();
    // The rowChanged handler disables this edit for listed operators, so it is enabled again once
    // the new row exists.
    DbEmployeSN->setEnabled(true);
    DbEmployeSN->setFocus();
}

void TFrmZel_Popedom::btnDelClick()
{
    if (pgc->currentIndex() == 1) {
        QWidget* page = rightsPage(PgcDetail->currentIndex());
        for (QCheckBox* b : std::as_const(rightBoxes))
            if (page->isAncestorOf(b))
                b->setChecked(false);
        return;
    }
    if (qryAccount.isEmpty())
        return;
    // Names the staff number in the question; any answer but yes leaves the row in place.
    if (!ctx().prompt().ask(QStringLiteral("工号:") + qryAccount.text(QStringLiteral("EmployeSN")) +
                                QStringLiteral(",确认要删除录吗?"),
                            Prompt::Icon::Warning))
        return;
    logic.deleteOperator();
}

void TFrmZel_Popedom::BtnSaveClick()
{
    if (pgc->currentIndex() == 1) {
        // Without a named operator there is nobody whose rights could be written.
        if (m_current.isEmpty())
            return;
        // Success is reported only after saveRights has returned. A database error is logged and
        // answered with a general message, and the ticks stay on screen for another try.
        try {
            SaveOperatorRights(m_current);
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("saving an operator's rights"), e);
            ctx().prompt().info(QStringLiteral("保存失败!"));
            return;
        }
        ctx().prompt().info(QStringLiteral("保存成功!"));
        return;
    }
    // A negative row means there is no current operator to save.
    if (qryAccount.row() < 0)
        return;
    saveOperator(true);
}

// Hands the typed password to logic, turns the result into a message and returns true only for
// Saved. Only the save button passes tellSaved as true; adding an operator and leaving a row save
// without a success message, yet refusals are told in every case.
bool TFrmZel_Popedom::saveOperator(bool tellSaved)
{
    using R = config::PopedomLogic::SaveResult;
    R result;
    try {
        result = logic.saveOperator(EdtPassword->text());
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving an operator"), e);
        ctx().prompt().error(e.message());
        return false;
    }
    switch (result) {
    case R::NoStaffNo:
        ctx().prompt().info(QStringLiteral("请输入工号!"));
        return false;
    case R::NoName:
        ctx().prompt().info(QStringLiteral("请输入姓名!"));
        return false;
    case R::NoPassword:
        ctx().prompt().info(QStringLiteral("请输入密码!"));
        EdtPassword->setFocus();
        return false;
    case R::Duplicate:
        ctx().prompt().info(QStringLiteral("工号重复,保存失败!"));
        return false;
    case R::Saved:
        // Emptied after a save so that the same text is not passed along with the next operator's.
        EdtPassword->clear();
        if (tellSaved)
            ctx().prompt().info(QStringLiteral("保存成功!"));
        return true;
    }
    return false;
}

void TFrmZel_Popedom::btnChoiceEmpClick()
{
    TFrmHR_EmployeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    // An empty number or the code n counts as no choice. Without a current row there is nothing to
    // fill in.
    if (picker.EmployeSN.isEmpty() || picker.EmployeSN == u"n" || qryAccount.row() < 0)
        return;
    // A row already being inserted or edited keeps its state; only a row at rest is put into edit
    // first. The three values below then wait in the row until the operator is saved.
    if (!qryAccount.isEditing())
        qryAccount.edit();
    qryAccount.setValue(QStringLiteral("EmployeSN"), picker.EmployeSN);
    qryAccount.setValue(QStringLiteral("AuditKaHao"), picker.ShiftCardCode);
    qryAccount.setValue(QStringLiteral("EmployeName"), picker.EmployeName);
}

} // namespace korvane
