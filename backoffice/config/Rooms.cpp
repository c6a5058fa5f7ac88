/*
 * Builds the windows in which rooms and beds are listed by type and edited, along with the base
 * frames for a type list and a row editor. The list and its modal editor work on one shared
 * dataset, so the editor changes the list's current row directly and has to cancel whatever is
 * left unsaved. Clicks run inside guard and reach a handler, which leaves the SQL and the save
 * rules to RoomsLogic. When the list is shown the tree is filled first, since that fixes the
 * current type, and the rows are opened after it.
 */
#include "Rooms.h"

#include "ItemEditorParts.h"
#include "RoomsWidgets.h"
#include "services/DataServices.h"
#include "ui/FieldBinder.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

// ---- the list frame ----

TFrmVenue_TypeList::TFrmVenue_TypeList(AppContext& ctx, QWidget* parent, const QString& page,
                                       const QString& treeCaption)
    : TFrmPub_UntRightMain(ctx, parent)
{
    setWindowTitle(page);
    pgc->setTabText(0, page);
    BtnEdit = addToolButton(QStringLiteral("BtnEdit"), QStringLiteral("编辑"));
    // The inherited save button is hidden because BtnSaveClick serves the 编辑 button and a double
    // click in the grid here, and opens the editor.
    BtnSave->hide();
    tv = new QTreeWidget(TabSheet1);
    tv->setObjectName(QStringLiteral("tv"));
    tv->header()->hide();
    DBGridWater = venue::grid(TabSheet1, QStringLiteral("DBGridWater"));
    auto* treeBox = new QGroupBox(treeCaption, TabSheet1);
    (new QVBoxLayout(treeBox))->addWidget(tv);
    auto* split = new QSplitter(TabSheet1);
    split->addWidget(treeBox);
    split->addWidget(DBGridWater);
    split->setStretchFactor(1, 4);
    (new QVBoxLayout(TabSheet1))->addWidget(split);

    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(DBGridWater, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnSaveClick(); }); });
    // A null item names no type, so it is passed over. The code handed to tvChange is the one
    // fillTree stored under Qt::UserRole.
    connect(tv, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            guard([this, item] { tvChange(item->data(0, Qt::UserRole).toString()); });
    });
}

// Signals stay blocked during the rebuild, so selecting the first item does not call tvChange. The
// caller must open the rows itself, as FormShow does after RoomTypeTree; the logic has by then set
// currentType to the same first node. With no nodes the tree is left without a current item.
void TFrmVenue_TypeList::fillTree(const QList<venue::TypeNode>& nodes)
{
    tv->blockSignals(true);
    tv->clear();
    for (const venue::TypeNode& n : nodes) {
        auto* item = new QTreeWidgetItem(tv);
        item->setText(0, n.name);
        item->setData(0, Qt::UserRole, n.code);
    }
    tv->expandAll();
    if (tv->topLevelItemCount() > 0)
        tv->setCurrentItem(tv->topLevelItem(0));
    tv->blockSignals(false);
}

void TFrmVenue_TypeList::BtnSaveClick()
{
    if (!rows().isEmpty())
        ShowDetailForm(QStringLiteral("mod"));
}

void TFrmVenue_TypeList::btnDelClick()
{
    if (rows().isEmpty())
        return;
    // An empty text lets the deletion go on to the question, while any other text is shown and
    // ends it. The base class refuses nothing; the room list answers with RoomsLogic::removeCheck.
    if (const QString refusal = deleteRefusal(); !refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    ConfirmDelete(rows());
}

// ---- the editor frame ----

TFrmVenue_RowEditor::TFrmVenue_RowEditor(AppContext& ctx, Dataset& rows, const QString& mode,
                                         QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), Mode(mode), m_rows(rows)
{
    resize(720, 620);
    setStyleSheet(QStringLiteral("QWidget { font-size: 15px; }"));
    auto* tools = qobject_cast<QHBoxLayout*>(Panel1->layout());
    SpeedButton2 = venue::button(Panel1, QStringLiteral("SpeedButton2"), QStringLiteral("新增"));
    SpeedButton4 = venue::button(Panel1, QStringLiteral("SpeedButton4"), QStringLiteral("上一条"));
    SpeedButton5 = venue::button(Panel1, QStringLiteral("SpeedButton5"), QStringLiteral("下一条"));
    tools->insertWidget(0, SpeedButton2);
    tools->insertWidget(1, SpeedButton4);
    tools->insertWidget(2, SpeedButton5);
    // Created here but given no place in the layout: the derived constructor has to add it to its
    // form, as the room editor does below the item name.
    btnChoiceItem =
        venue::button(this, QStringLiteral("btnChoiceItem"), QStringLiteral("选择项目"));
    binder = new FieldBinder(&m_rows, this);
    form = new QFormLayout(TabSheet1);
    form->setVerticalSpacing(8);

    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton2Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton4Click(); }); });
    connect(SpeedButton5, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton5Click(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnChoiceItem, &QPushButton::clicked, this,
            [this] { guard([this] { btnChoiceItemClick(); }); });
}

// m_rows refers to the list's dataset, which must outlive the editor. Cancelling here also covers
// a dialog that ends without a close event, as happens with QDialog's accept and reject.
TFrmVenue_RowEditor::~TFrmVenue_RowEditor()
{
    // Closing without 保存 keeps nothing.
    if (m_rows.isEditing())
        m_rows.cancel();
}

// Ties the new edit to its field and appends it as a form row, so the order of the calls in a
// constructor is the order on screen.
QLineEdit* TFrmVenue_RowEditor::addEdit(const QString& name, const QString& label,
                                        const QString& field)
{
    QLineEdit* e = venue::edit(TabSheet1, name);
    binder->bindText(e, field);
    form->addRow(label, e);
    return e;
}

QCheckBox* TFrmVenue_RowEditor::addCheck(const QString& name, const QString& caption,
                                         const QString& field)
{
    QCheckBox* c = venue::check(TabSheet1, name, caption);
    binder->bindCheck(c, field);
    form->addRow(QString(), c);
    return c;
}

// The order matters: the lookups fill and bind the combos, then mode add appends a row with its
// defaults, and the refresh comes last so the widgets show the row as it now stands. With another
// mode, such as mod, the list's current row is edited.
void TFrmVenue_RowEditor::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    openLookups();
    if (Mode == u"add")
        appendDefaults();
    binder->refresh();
}

void TFrmVenue_RowEditor::closeEvent(QCloseEvent* event)
{
    if (m_rows.isEditing())
        m_rows.cancel();
    TFrmPub_UntPopWin::closeEvent(event);
}

void TFrmVenue_RowEditor::SpeedButton2Click()
{
    if (m_rows.isEditing()) {
        ctx().prompt().info(refuseNew());
        return;
    }
    appendDefaults();
    binder->refresh();
}

// Refuses to leave a row with a pending edit. A target outside the rows leaves the position alone:
// with 5 rows, row 4 plus 1 gives 5 and row 0 minus 1 gives -1, and neither is set.
void TFrmVenue_RowEditor::moveRow(int step)
{
    if (m_rows.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再操作!"));
        return;
    }
    const int target = m_rows.row() + step;
    if (target >= 0 && target < m_rows.rowCount())
        m_rows.setRow(target);
    binder->refresh();
}

void TFrmVenue_RowEditor::btnDelClick()
{
    if (m_rows.row() < 0)
        return;
    // A row still being inserted has never been posted, so cancelling is enough to drop it, and no
    // question is asked.
    if (m_rows.state() == Dataset::State::Insert) {
        m_rows.cancel();
        binder->refresh();
        return;
    }
    ConfirmDelete(m_rows);
    binder->refresh();
}

// ---- rooms and beds ----

TFrmSN_RoomSet::TFrmSN_RoomSet(AppContext& ctx, QWidget* parent)
    : TFrmVenue_TypeList(ctx, parent, QStringLiteral("房间设置"), QStringLiteral("房床类型")),
      logic(ctx.branch(), qryRoomDetail)
{
    // qryRoomDetail is declared before logic in the class and has to stay so, because the
    // constructor of logic already sets the database and the update table on it.
    setObjectName(QStringLiteral("TFrmSN_RoomSet"));
    // ModuleName and UseName are aliases from the query in RoomsLogic::ShowRoomDetail, so renaming
    // one there means renaming it here too.
    DBGridWater->setDataset(
        &qryRoomDetail,
        {{QStringLiteral("ModuleName"), QStringLiteral("营业场所")},
         {QStringLiteral("RoomDetailSN"), QStringLiteral("房床号")},
         {QStringLiteral("RoomDetailName"), QStringLiteral("房床名")},
         {QStringLiteral("DiningRoomName"), QStringLiteral("类型名")},
         {QStringLiteral("BedNumber"), QStringLiteral("床位数"), GridColumn::Integer},
         {QStringLiteral("isPhone"), QStringLiteral("到钟电话催钟"), GridColumn::Check},
         {QStringLiteral("Phone"), QStringLiteral("电话")},
         {QStringLiteral("UseName"), QStringLiteral("用途")},
         {QStringLiteral("isStop"), QStringLiteral("是否停用"), GridColumn::Check}});
}

// RoomTypeTree sets the currentType that ShowRoomDetail filters by, so these two calls cannot be
// swapped.
void TFrmSN_RoomSet::FormShow()
{
    TFrmVenue_TypeList::FormShow();
    RoomTypeTree();
    ShowRoomDetail();
}

void TFrmSN_RoomSet::RoomTypeTree()
{
    fillTree(logic.RoomTypeTree());
}

void TFrmSN_RoomSet::tvChange(const QString& code)
{
    logic.currentType = code;
    ShowRoomDetail();
}

// The editor is a local object, so its destructor runs on leaving this method and drops an edit
// that was not saved. It shares the logic, and through it the dataset, with the list.
void TFrmSN_RoomSet::ShowDetailForm(const QString& mode)
{
    TFrmSN_RoomSetDetail editor(ctx(), logic, mode, this);
    ctx().dialogs().exec(editor);
}

TFrmSN_RoomSetDetail::TFrmSN_RoomSetDetail(AppContext& ctx, RoomsLogic& logic, const QString& mode,
                                           QWidget* parent)
    : TFrmVenue_RowEditor(ctx, logic.rows(), mode, parent), m_logic(logic)
{
    setObjectName(QStringLiteral("TFrmSN_RoomSetDetail"));
    setWindowTitle(QStringLiteral("推拿房床与非独立营业内的餐台茶座设置"));
    qryFloor.setDb(&ctx.branch());
    qryMokuan.setDb(&ctx.branch());
    addEdit(QStringLiteral("EdtRoomDetailSN"), QStringLiteral("房床号"),
            QStringLiteral("RoomDetailSN"));
    QLineEdit* beds = venue::edit(TabSheet1, QStringLiteral("EdtBedNumber"));
    binder->bindInteger(beds, QStringLiteral("BedNumber"));
    form->addRow(QStringLiteral("床位数"), beds);
    cbFloor = venue::combo(TabSheet1, QStringLiteral("cbFloor"));
    form->addRow(QStringLiteral("房床类型"), cbFloor);
    addEdit(QStringLiteral("EdtRoomDetailName"), QStringLiteral("房床名"),
            QStringLiteral("RoomDetailName"));
    addCheck(QStringLiteral("EdtisStop"), QStringLiteral("是否停用"), QStringLiteral("isStop"));
    cbMokuan = venue::combo(TabSheet1, QStringLiteral("cbMokuan"));
    form->addRow(QStringLiteral("营业场所"), cbMokuan);
    rgUse = new RadioGroup(QStringLiteral("房床用途"),
                           {{QStringLiteral("按摩沐足"), QStringLiteral("y")},
                            {QStringLiteral("餐台茶座"), QStringLiteral("n")}},
                           TabSheet1, 2);
    rgUse->setObjectName(QStringLiteral("rgUse"));
    binder->bindRadio(rgUse, QStringLiteral("isSNRoomBed"));
    form->addRow(rgUse);
    addCheck(QStringLiteral("EdtisPhone"), QStringLiteral("到钟电话催钟"),
             QStringLiteral("isPhone"));
    addEdit(QStringLiteral("EdtPhone"), QStringLiteral("房间电话号码"), QStringLiteral("Phone"));
    addCheck(QStringLiteral("EdtisBindItem"), QStringLiteral("房间绑定项目下单"),
             QStringLiteral("isBindItem"));
    EdtBindItemName = addEdit(QStringLiteral("EdtBindItemName"), QStringLiteral("项目名称"),
                              QStringLiteral("BindItemName"));
    // The name arrives through btnChoiceItem together with the item's id and type flag; typing it
    // by hand would part it from them.
    EdtBindItemName->setReadOnly(true);
    form->addRow(QString(), btnChoiceItem);
    addCheck(QStringLiteral("EdtisDkxControl"), QStringLiteral("启用灯控箱控制灯光"),
             QStringLiteral("isDkxControl"));
    QLineEdit* light = venue::edit(TabSheet1, QStringLiteral("EdtDkxLightNo"));
    binder->bindInteger(light, QStringLiteral("DkxLightNo"));
    form->addRow(QStringLiteral("本房间对应的灯光电路编号"), light);
}

// Each combo is filled before it is bound, so the code held in the row has an entry to match. The
// combos carry codes as their data; the type's name is written to the row by RoomsLogic::save.
void TFrmSN_RoomSetDetail::openLookups()
{
    venue::openFloors(qryFloor);
    venue::openModules(qryMokuan, {QStringLiteral("SN"), QStringLiteral("MZ")});
    fillCodeCombo(cbFloor, venue::lookupItems(qryFloor, QStringLiteral("DiningRoomSN"),
                                              QStringLiteral("DiningRoomName")));
    fillCodeCombo(cbMokuan, venue::lookupItems(qryMokuan, QStringLiteral("BusinessType"),
                                               QStringLiteral("BuziTypeName")));
    binder->bindCombo(cbFloor, QStringLiteral("DiningRoomSN"));
    binder->bindCombo(cbMokuan, QStringLiteral("MokuanID"));
}

// save returns a text for success, refusal and failure alike, so it is shown in each case. The
// refresh then brings in fields that save itself changed, such as a cleared item binding.
void TFrmSN_RoomSetDetail::BtnSaveClick()
{
    ctx().prompt().info(m_logic.save());
    binder->refresh();
}

// Anything but MZ in the combo, including no selection, chooses from the SN items. If the result
// has an empty id or name, bindItem leaves the row as it was.
void TFrmSN_RoomSetDetail::btnChoiceItemClick()
{
    const QString module =
        cbMokuan->currentData().toString() == u"MZ" ? QStringLiteral("MZ") : QStringLiteral("SN");
    const items::ChosenItem item =
        items::chooseItem(ctx(), this, module, QStringLiteral("SNMZBindItem"));
    m_logic.bindItem(item.id, item.name, item.typeFlag);
    binder->refresh();
}

} // namespace korvane
