/*
 * Builds a four-tab editor for finance base data and turns its clicks into calls on the logic
 * object, which holds the datasets and the rules. Two tabs pair a tree with fields bound to the
 * one open row; the other two show a list in a grid. Clicking a node loads its row by the code
 * stored in the item, and CurKmCode and CurZyCode keep that code as the parent for the next add.
 * Where a rule applies, the logic first returns a refusal text, and an empty one means go ahead.
 * Deletes and saves on a tree tab end by rebuilding both trees.
 */
#include "BamOther.h"

#include "db/ErrorLog.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/SubjectPickerLogic.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace korvane {

namespace {

// Adds the nodes depth first: a null parent makes top-level items, and the recursion passes the
// new item down as parent for its children. The node's code goes into Qt::UserRole of column 0,
// which is where FormShow and the click handlers read it back. The tree owns the items, so nothing
// here is freed by hand.
void fillTree(QTreeWidget* tree, const QList<FinanceNode>& nodes, QTreeWidgetItem* parent = nullptr)
{
    for (const FinanceNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.text);
        item->setData(0, Qt::UserRole, n.code);
        fillTree(tree, n.children, item);
    }
}

QTreeWidget* newTree(QWidget* page, const QString& name)
{
    auto* t = new QTreeWidget(page);
    t->setObjectName(name);
    t->setHeaderHidden(true);
    t->setMinimumWidth(320);
    return t;
}

QLineEdit* newEdit(QWidget* page, const QString& name)
{
    auto* e = new QLineEdit(page);
    e->setObjectName(name);
    e->setMinimumHeight(40);
    return e;
}

// The width cap works with word wrap: the long text breaks into lines and the grid beside it,
// added with stretch 1, takes the rest of the row.
QLabel* note(QWidget* page, const QString& text)
{
    auto* l = new QLabel(text, page);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #a00000;"));
    l->setMaximumWidth(260);
    return l;
}

} // namespace

// The base constructor has to run first, because the body uses its pgc, TabSheet1 and buttons at
// once. The logic member must exist before the binders and grids too, as they are given the
// addresses of its datasets.
TFrmCW_BamOther::TFrmCW_BamOther(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCW_BamOther"));
    setWindowTitle(QStringLiteral("基础资料"));
    btnAdd->setText(QStringLiteral("新增子类"));
    btnAddParent = addToolButton(QStringLiteral("btnAddParent"), QStringLiteral("新增父类"));
    pgc->setTabText(0, QStringLiteral("记帐科目"));

    // Subjects: the tree beside the current subject's fields.
    TvKm = newTree(TabSheet1, QStringLiteral("TvKm"));
    auto* kmRow = new QHBoxLayout(TabSheet1);
    kmRow->addWidget(TvKm);
    auto* kmFields = new QGridLayout;
    kmRow->addLayout(kmFields, 1);
    // The binder works on the address of logic.qryKm, so opening another subject keeps the same
    // dataset; followSubject then calls refresh to bring the new row into the fields.
    m_kmBinder = new FieldBinder(&logic.qryKm, this);
    EdtKeMuID = newEdit(TabSheet1, QStringLiteral("EdtKeMuID"));
    EdtKeMuName = newEdit(TabSheet1, QStringLiteral("EdtKeMuName"));
    ChkIsLastNode = new QCheckBox(QStringLiteral("是否是记帐明细"), TabSheet1);
    ChkIsLastNode->setObjectName(QStringLiteral("ChkIsLastNode"));
    ChkKmStop = new QCheckBox(QStringLiteral("是否停用"), TabSheet1);
    ChkKmStop->setObjectName(QStringLiteral("ChkKmStop"));
    RgYeFxFlag = new RadioGroup(QStringLiteral("余额方向"),
                                {{QStringLiteral("贷方科目(收入)"), QStringLiteral("in")},
                                 {QStringLiteral("借方科目(支出)"), QStringLiteral("out")}},
                                TabSheet1, 2);
    RgYeFxFlag->setObjectName(QStringLiteral("RgYeFxFlag"));
    kmFields->addWidget(new QLabel(QStringLiteral("记帐科目代码"), TabSheet1), 0, 0);
    kmFields->addWidget(EdtKeMuID, 0, 1);
    kmFields->addWidget(new QLabel(QStringLiteral("记帐科目名称"), TabSheet1), 1, 0);
    kmFields->addWidget(EdtKeMuName, 1, 1);
    kmFields->addWidget(ChkIsLastNode, 2, 1);
    kmFields->addWidget(RgYeFxFlag, 3, 1);
    kmFields->addWidget(ChkKmStop, 4, 1);
    kmFields->setRowStretch(5, 1);
    m_kmBinder->bindText(EdtKeMuID, QStringLiteral("KeMuID"), 32);
    m_kmBinder->bindText(EdtKeMuName, QStringLiteral("KeMuName"), 64);
    m_kmBinder->bindCheck(ChkIsLastNode, QStringLiteral("isLastNode"));
    m_kmBinder->bindCheck(ChkKmStop, QStringLiteral("isStop"));
    m_kmBinder->bindRadio(RgYeFxFlag, QStringLiteral("YeFxFlag"));
    // The balance direction is shown just for subjects ticked as posting detail. This signal
    // covers the user's clicks; followSubject sets the visibility itself, because toggled is not
    // emitted when a newly loaded row has the same tick as the last one.
    connect(ChkIsLastNode, &QCheckBox::toggled, RgYeFxFlag, &QWidget::setVisible);

    // Summary phrases.
    auto* zyPage = new QWidget(pgc);
    // Tabs must be added in the order of the Page enum: subjects is the existing tab 0, then
    // summaries 1, types 2 and kinds 3. The handlers compare pgc->currentIndex() with those
    // values, so a tab inserted in between would send add, delete and save to the wrong dataset.
    pgc->addTab(zyPage, QStringLiteral("摘要记录"));
    TvZy = newTree(zyPage, QStringLiteral("TvZy"));
    auto* zyRow = new QHBoxLayout(zyPage);
    zyRow->addWidget(TvZy);
    auto* zyFields = new QGridLayout;
    zyRow->addLayout(zyFields, 1);
    m_zyBinder = new FieldBinder(&logic.qryZy, this);
    EdtZhaiYaoID = newEdit(zyPage, QStringLiteral("EdtZhaiYaoID"));
    // The summary code is the tree key itself, issued by NextBaseDataCode from the parent's code.
    // Typing over it would move the row to another place in the tree, so it is shown but not
    // edited. A subject differs: its KeMuID is typed in, while its tree key KeMuTreeID has no
    // field here.
    EdtZhaiYaoID->setReadOnly(true);
    EdtZhaiYaoName = newEdit(zyPage, QStringLiteral("EdtZhaiYaoName"));
    zyFields->addWidget(new QLabel(QStringLiteral("摘要信息代码"), zyPage), 0, 0);
    zyFields->addWidget(EdtZhaiYaoID, 0, 1);
    zyFields->addWidget(new QLabel(QStringLiteral("摘要信息"), zyPage), 1, 0);
    zyFields->addWidget(EdtZhaiYaoName, 1, 1);
    zyFields->setRowStretch(2, 1);
    m_zyBinder->bindText(EdtZhaiYaoID, QStringLiteral("ZhaiYaoID"));
    m_zyBinder->bindText(EdtZhaiYaoName, QStringLiteral("ZhaiYaoName"), 100);

    using C = GridColumn;
    // Document types: the system's names and ids stay as they are.
    auto* typePage = new QWidget(pgc);
    pgc->addTab(typePage, QStringLiteral("收支单据类别"));
    TypeGrid = new DbGrid(typePage);
    TypeGrid->setObjectName(QStringLiteral("TypeGrid"));
    TypeGrid->setDataset(&logic.qryInOutType,
                         {{QStringLiteral("InOutTypeID"), QStringLiteral("收支单据类别代码"), C::Text, false},
                          {QStringLiteral("InOutTypeName"), QStringLiteral("收支单据类别名称"), C::Text, false},
                          {QStringLiteral("ShowOrder"), QStringLiteral("排序"), C::Integer, false},
                          {QStringLiteral("isStop"), QStringLiteral("是否停用"), C::Check, false},
                          {QStringLiteral("Memo"), QStringLiteral("备注"), C::Text, false}});
    // Returns true to let the edit through. On a row whose isSystem is "y" the id and name are
    // refused with a warning, while order, stop flag and memo can still be changed.
    TypeGrid->setCellValidator([this](const QString& field, const QVariant&) {
        if (!finance::BamOtherLogic::systemRow(logic.qryInOutType, QStringLiteral("isSystem")) ||
            (field != u"InOutTypeName" && field != u"InOutTypeID"))
            return true;
        this->ctx().prompt().warn(QStringLiteral("系统定义,不能修改!"));
        return false;
    });
    auto* typeRow = new QHBoxLayout(typePage);
    typeRow->addWidget(TypeGrid, 1);
    typeRow->addWidget(note(typePage, QStringLiteral(
        "说明: CGYFK 采购预付款、CKYSK 销售预收款、CGFK 采购付款、CGTXK 采购退货退现款、"
        "CKSK 销售收款、GZSK 挂帐收款、IdCard 充值卡充值、JiCiCard 计次卡充值为系统默认类型,"
        "千万不能修改!\n* 收支类别代码不能重复")));

    // Payment kinds: the system's kinds keep their codes and names.
    auto* kindPage = new QWidget(pgc);
    pgc->addTab(kindPage, QStringLiteral("结算方式"));
    KindGrid = new DbGrid(kindPage);
    KindGrid->setObjectName(QStringLiteral("KindGrid"));
    KindGrid->setDataset(&logic.qryCheckType,
                         {{QStringLiteral("CheckTypeID"), QStringLiteral("结帐代码")},
                          {QStringLiteral("CheckTypeName"), QStringLiteral("结帐中文名"), C::Text, false},
                          {QStringLiteral("CheckTypeEnID"), QStringLiteral("英文代码"), C::Text, false},
                          {QStringLiteral("CheckTypeEnName"), QStringLiteral("英文名称"), C::Text, false},
                          {QStringLiteral("ShowOrder"), QStringLiteral("序号"), C::Integer, false},
                          {QStringLiteral("ToRmbRate"), QStringLiteral("对RMB汇率"), C::Money, false, 4},
                          {QStringLiteral("isWaiBi"), QStringLiteral("外币?"), C::Check, false},
                          {QStringLiteral("isBankCard"), QStringLiteral("信用卡?"), C::Check, false},
                          {QStringLiteral("isDeposit"), QStringLiteral("押金?"), C::Check, false},
                          {QStringLiteral("isStop"), QStringLiteral("停用?"), C::Check, false},
                          {QStringLiteral("Memo"), QStringLiteral("备注"), C::Text, false}});
    KindGrid->setCellValidator([this](const QString& field, const QVariant&) {
        // The fields a system row keeps fixed. Besides the codes and names this includes the
        // deposit flag; rate, order, card and currency flags, stop flag and memo stay editable.
        // The list is static, so it is built on the first check and reused.
        static const QStringList locked{QStringLiteral("CheckTypeID"), QStringLiteral("isDeposit"),
                                        QStringLiteral("IsSystem"), QStringLiteral("CheckTypeName"),
                                        QStringLiteral("CheckTypeEnName"), QStringLiteral("CheckTypeEnID")};
        if (!finance::BamOtherLogic::systemRow(logic.qryCheckType, QStringLiteral("IsSystem")) ||
            !locked.contains(field))
            return true;
        this->ctx().prompt().warn(QStringLiteral("系统定义,不能修改!"));
        return false;
    });
    auto* kindRow = new QHBoxLayout(kindPage);
    kindRow->addWidget(KindGrid, 1);
    kindRow->addWidget(note(kindPage, QStringLiteral(
        "说明: GuaZhang(挂帐)、QianDan(签单)、IdCard(充值卡)、JiCiCard(计次卡)、PaoDan(跑单)、"
        "JinLiCan(经理餐)、XianJin(现金)七种为系统默认结算方式,千万不能修改!\n"
        "结算方式代码不能重复,必须以字母开头(否则结帐会出错),系统使用后不能再修改!")));

    connect(pgc, &QTabWidget::currentChanged, this, [this](int p) { showPage(p); });
    // The handlers run inside guard, so an exception they let through, such as a DbError from a
    // refusal query, passes guard before it could reach Qt's signal code. The flag tells the two
    // add buttons apart: false adds below the current node, true adds at the top level.
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(false); }); });
    connect(btnAddParent, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(true); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(TvKm, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* i) { guard([this, i] { TvKmClick(i); }); });
    connect(TvZy, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* i) { guard([this, i] { TvZyClick(i); }); });
}

// The order matters: the trees must be filled before their first nodes can supply the starting
// codes, and the codes must be known before the two rows are opened. With an empty tree the code
// stays empty, no row is opened, and the first add creates a top-level node.
void TFrmCW_BamOther::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.openTypes();
    logic.openCheckTypes();
    loadTrees();
    // "新增子类" before any click adds under the first top-level node.
    CurKmCode = TvKm->topLevelItemCount() ? TvKm->topLevelItem(0)->data(0, Qt::UserRole).toString()
                                          : QString();
    CurZyCode = TvZy->topLevelItemCount() ? TvZy->topLevelItem(0)->data(0, Qt::UserRole).toString()
                                          : QString();
    logic.openSubject(CurKmCode);
    logic.openSummary(CurZyCode);
    followSubject();
    m_zyBinder->refresh();
    // Called directly because currentChanged does not fire for the tab that is already showing.
    showPage(pgc->currentIndex());
}

// Clearing a tree deletes its items, so an item pointer kept from before is dead afterwards. That
// is why the window remembers codes and not items. The new items start collapsed, hence expandAll
// after each fill.
void TFrmCW_BamOther::loadTrees()
{
    TvKm->clear();
    fillTree(TvKm, LoadSubjectTree(ctx().branch(), true));
    TvKm->expandAll();
    TvZy->clear();
    fillTree(TvZy, LoadSummaryTree(ctx().branch()));
    TvZy->expandAll();
}

void TFrmCW_BamOther::showPage(int page)
{
    // The two lists have no levels, so there the add button loses its "child" wording and the
    // parent button is disabled.
    const bool tree = page == PageSubjects || page == PageSummaries;
    btnAdd->setText(tree ? QStringLiteral("新增子类") : QStringLiteral("新增"));
    btnAddParent->setEnabled(tree);
}

// Brings the subject fields in line with the row in qryKm; call it after that row has been opened,
// added or saved. The refresh comes first because the last line reads the check box it fills. A
// locked subject loses just its code and name fields; the stop and detail boxes stay usable.
void TFrmCW_BamOther::followSubject()
{
    m_kmBinder->refresh();
    const bool locked = logic.subjectLocked();
    EdtKeMuID->setEnabled(!locked);
    EdtKeMuName->setEnabled(!locked);
    RgYeFxFlag->setVisible(ChkIsLastNode->isChecked());
}

void TFrmCW_BamOther::TvKmClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // Remembered before loading, so the next "新增子类" goes under the node just clicked.
    CurKmCode = item->data(0, Qt::UserRole).toString();
    logic.openSubject(CurKmCode);
    followSubject();
}

void TFrmCW_BamOther::TvZyClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    CurZyCode = item->data(0, Qt::UserRole).toString();
    logic.openSummary(CurZyCode);
    m_zyBinder->refresh();
}

void TFrmCW_BamOther::afterTreeAdd(QLineEdit* focus)
{
    // Enabling has to come before setFocus, since a disabled widget cannot take the focus.
    focus->setEnabled(true);
    focus->setFocus();
}

// On the tree tabs an empty parent asks for a top-level code. With CurKmCode "0001" and no
// children yet, the child button yields "00010001", while the parent button yields the next free
// four-digit code. CurKmCode does not move to the new row until it is saved, so a second click
// still adds under the same parent.
void TFrmCW_BamOther::btnAddClick(bool parentLevel)
{
    switch (pgc->currentIndex()) {
    case PageSubjects: {
        const QString refusal = logic.addSubject(parentLevel ? QString() : CurKmCode);
        if (!refusal.isEmpty()) {
            ctx().prompt().warn(refusal);
            return;
        }
        followSubject();
        EdtKeMuID->setEnabled(true);
        afterTreeAdd(EdtKeMuName);
        return;
    }
    case PageSummaries: {
        const QString refusal = logic.addSummary(parentLevel ? QString() : CurZyCode);
        if (!refusal.isEmpty()) {
            ctx().prompt().warn(refusal);
            return;
        }
        m_zyBinder->refresh();
        afterTreeAdd(EdtZhaiYaoName);
        return;
    }
    case PageTypes:
        if (!parentLevel)
            logic.addType();
        return;
    case PageKinds:
        if (!parentLevel)
            logic.addCheckType();
        return;
    }
}

// Picks the dataset and its refusal by tab, then leaves the question and the delete to
// ConfirmDelete. The default branch stands for the payment kinds.
void TFrmCW_BamOther::btnDelClick()
{
    QString refusal;
    Dataset* rows = nullptr;
    switch (pgc->currentIndex()) {
    case PageSubjects:
        rows = &logic.qryKm;
        refusal = logic.subjectDeleteRefusal();
        break;
    case PageSummaries:
        rows = &logic.qryZy;
        refusal = logic.summaryDeleteRefusal();
        break;
    case PageTypes:
        rows = &logic.qryInOutType;
        refusal = finance::BamOtherLogic::typeDeleteRefusal(*rows);
        break;
    default:
        rows = &logic.qryCheckType;
        refusal = finance::BamOtherLogic::checkTypeDeleteRefusal(*rows);
        break;
    }
    if (!refusal.isEmpty()) {
        ctx().prompt().warn(refusal);
        return;
    }
    ConfirmDelete(*rows);
    // No result is read from ConfirmDelete, so the trees are rebuilt whether or not a row went.
    // The grids need no such step, as they show their datasets directly.
    if (rows == &logic.qryKm || rows == &logic.qryZy) {
        loadTrees();
        followSubject();
        m_zyBinder->refresh();
    }
}

// Runs in three steps: refusal check, save, then reload of the trees. Subjects and document types
// have a check before saving; summaries and payment kinds have none, and their codes are settled
// inside the save itself. The type check is skipped when no edit is open, so pressing save on an
// idle list brings no complaint.
void TFrmCW_BamOther::BtnSaveClick()
{
    const int page = pgc->currentIndex();
    if (page == PageSubjects) {
        const QString refusal = logic.subjectSaveRefusal();
        if (!refusal.isEmpty()) {
            ctx().prompt().warn(refusal);
            return;
        }
    } else if (page == PageTypes && logic.qryInOutType.isEditing()) {
        const QString refusal = logic.typeSaveRefusal();
        if (!refusal.isEmpty()) {
            ctx().prompt().warn(refusal);
            return;
        }
    }
    try {
        switch (page) {
        case PageSubjects:
            logic.saveSubject();
            break;
        case PageSummaries:
            logic.saveSummary();
            break;
        case PageTypes:
            logic.saveType();
            break;
        default:
            logic.saveCheckType();
            break;
        }
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving finance base data"), e);
        ctx().prompt().warn(QStringLiteral("保存失败!"));
        return;
    }
    // Read the code back after the save, not before: a new row may have been moved on because its
    // code was taken, for instance from "00010002" to "00010003". The saved node then becomes the
    // parent for the next add.
    if (page == PageSubjects || page == PageSummaries) {
        if (page == PageSubjects)
            CurKmCode = logic.qryKm.text(QStringLiteral("KeMuTreeID"));
        else
            CurZyCode = logic.qryZy.text(QStringLiteral("ZhaiYaoID"));
        loadTrees();
        followSubject();
        m_zyBinder->refresh();
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

} // namespace korvane
