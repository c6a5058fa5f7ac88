/*
 * Shows the rooms and tables of the venue in a grid beside a type tree, and edits one of them in a
 * dialog. A single dataset, qryRoomDetail, is handed to the logic, the grid and the editor, so all
 * three work on the same rows. The editor ties its fields to the row through binder; saving and
 * attaching an item go through the logic, after which the binder is refreshed to bring the boxes
 * up to date.
 */
#include "Desks.h"

#include "ItemEditorParts.h"
#include "RoomsWidgets.h"
#include "ui/FieldBinder.h"

#include <QFormLayout>
#include <QLabel>
#include <QToolButton>

namespace korvane {

namespace {

// Takes the code field first but stores each pair as name, then code, the order fillCodeCombo is
// given. An empty dataset yields an empty list.
CodeItems deskLookup(Dataset& ds, const QString& codeField, const QString& nameField)
{
    CodeItems items;
    for (int r = 0; r < ds.rowCount(); ++r)
        items.append({ds.valueAt(r, nameField).toString(), ds.valueAt(r, codeField).toString()});
    return items;
}

} // namespace

TFrmPub_Desktop::TFrmPub_Desktop(AppContext& ctx, QWidget* parent)
    : TFrmVenue_TypeList(ctx, parent, QStringLiteral("厢房台位设置"),
                         QStringLiteral("房间/楼层类别")),
      logic(ctx.branch(), qryRoomDetail)
{
    setObjectName(QStringLiteral("TFrmPub_Desktop"));
    // Each entry pairs a field with its heading; Check and Money choose how flags and amounts are
    // displayed.
    DBGridWater->setDataset(
        &qryRoomDetail,
        {{QStringLiteral("ModuleName"), QStringLiteral("营业场所")},
         {QStringLiteral("RoomDetailSN"), QStringLiteral("房台号")},
         {QStringLiteral("RoomDetailName"), QStringLiteral("房台名")},
         {QStringLiteral("isStop"), QStringLiteral("是否被禁用"), GridColumn::Check},
         {QStringLiteral("RoomMoney"), QStringLiteral("房间费"), GridColumn::Money},
         {QStringLiteral("LowerMoney"), QStringLiteral("最低消费"), GridColumn::Money},
         {QStringLiteral("ServerAgioRate"), QStringLiteral("服务费率"), GridColumn::Money},
         {QStringLiteral("isBindItem"), QStringLiteral("绑定项目"), GridColumn::Check},
         {QStringLiteral("BindItemID"), QStringLiteral("项目编码")},
         {QStringLiteral("BindItemName"), QStringLiteral("项目名称")}});
}

// The base class goes first, then the tree is filled, and last the rows of logic.currentType are
// listed, so the grid follows the type the logic holds.
void TFrmPub_Desktop::FormShow()
{
    TFrmVenue_TypeList::FormShow();
    DishTypeTree();
    ShowRoomItem(logic.currentType);
}

void TFrmPub_Desktop::DishTypeTree()
{
    fillTree(logic.DishTypeTree());
}

// The editor lives on the stack and exists only while the dialog runs. It is given the list's own
// logic and dataset, not copies.
void TFrmPub_Desktop::ShowDetailForm(const QString& mode)
{
    TFrmPub_DesktopDetail editor(ctx(), logic, qryRoomDetail, mode, this);
    ctx().dialogs().exec(editor);
}

// Builds the form from top to bottom, so the order of the calls is the order of the rows on
// screen. The two combos are created empty here and get their entries and bindings in openLookups.
TFrmPub_DesktopDetail::TFrmPub_DesktopDetail(AppContext& ctx, DesksLogic& logic, Dataset& rows,
                                             const QString& mode, QWidget* parent)
    : TFrmVenue_RowEditor(ctx, rows, mode, parent), m_logic(logic)
{
    setObjectName(QStringLiteral("TFrmPub_DesktopDetail"));
    setWindowTitle(QStringLiteral("房台茶座包厢设置"));
    pgc->setTabText(0, QStringLiteral("厢房/台位设置"));
    qryDiningRoom.setDb(&ctx.branch());
    qryMokuan.setDb(&ctx.branch());
    cbDiningRoom = venue::combo(TabSheet1, QStringLiteral("cbDiningRoom"));
    form->addRow(QStringLiteral("房台类型"), cbDiningRoom);
    addEdit(QStringLiteral("EdtRoomDetailSN"), QStringLiteral("房台号"),
            QStringLiteral("RoomDetailSN"));
    form->addRow(QString(), new QLabel(QStringLiteral("*编号要唯一，编号为字母和数字"), TabSheet1));
    addEdit(QStringLiteral("EdtRoomDetailName"), QStringLiteral("房台名"),
            QStringLiteral("RoomDetailName"));
    cbMokuan = venue::combo(TabSheet1, QStringLiteral("cbMokuan"));
    form->addRow(QStringLiteral("营业场所"), cbMokuan);
    addCheck(QStringLiteral("EdtisStop"), QStringLiteral("是否被禁用"), QStringLiteral("isStop"));
    // Each tuple holds object name, label and field. The service rate is bound as money like the
    // two amounts; its label states the limit of 1, but no check is made here.
    for (const auto& [name, label, field] :
         {std::tuple{"EdtServerAgioRate", "服务费率(<=1)", "ServerAgioRate"},
          std::tuple{"EdtRoomMoney", "房间费", "RoomMoney"},
          std::tuple{"EdtLowerMoney", "最低消费", "LowerMoney"}}) {
        QLineEdit* e = venue::edit(TabSheet1, QString::fromLatin1(name));
        binder->bindMoney(e, QString::fromLatin1(field));
        form->addRow(QString::fromUtf8(label), e);
    }
    dbIsBindItem = addCheck(QStringLiteral("dbIsBindItem"), QStringLiteral("开房时绑定项目下单"),
                            QStringLiteral("isBindItem"));
    EdtBindItemName = addEdit(QStringLiteral("EdtBindItemName"), QStringLiteral("项目名称"),
                              QStringLiteral("BindItemName"));
    // The name cannot be typed, so it always comes from the item chooser or is emptied by
    // dbIsBindItemClick.
    EdtBindItemName->setReadOnly(true);
    form->addRow(QString(), btnChoiceItem);
    QCheckBox* dkx = addCheck(QStringLiteral("EdtisDkxControl"),
                              QStringLiteral("启用灯控箱控制灯光"), QStringLiteral("isDkxControl"));
    QLineEdit* light = venue::edit(TabSheet1, QStringLiteral("EdtDkxLightNo"));
    binder->bindInteger(light, QStringLiteral("DkxLightNo"));
    form->addRow(QStringLiteral("本房间对应的灯光电路编号"), light);
    auto* note = new QLabel(
        QStringLiteral(
            "1:服务费率为0.3,表示参加服务费计算的项目费用 X 0.3 = 服务费\n"
            "2:最低消费表示消费总金额小于所在房台的最低消费时,应收金额按最低消费计算\n"
            "3:绑定房台的项目不打印到厨房和传菜部，结帐时不参与赠劵折扣，房间服务费率计算"),
        TabSheet1);
    note->setObjectName(QStringLiteral("MemoNote"));
    note->setWordWrap(true);
    form->addRow(note);
    // clicked is emitted for user clicks but not for setChecked, so filling the boxes from a row
    // does not run the handler and cannot clear a stored item name.
    for (QCheckBox* box : {dbIsBindItem, dkx})
        connect(box, &QCheckBox::clicked, this, [this] { dbIsBindItemClick(); });
}

// Opens both lookup lists, fills the combos and only then binds them, so the entries are already
// there when a row's code has to be matched. The binding works on codes, while the user sees
// names.
void TFrmPub_DesktopDetail::openLookups()
{
    venue::openModules(qryMokuan, {QStringLiteral("CY"), QStringLiteral("QP"), QStringLiteral("HT"),
                                   QStringLiteral("YH")});
    venue::openFloors(qryDiningRoom);
    fillCodeCombo(cbDiningRoom, deskLookup(qryDiningRoom, QStringLiteral("DiningRoomSN"),
                                           QStringLiteral("DiningRoomName")));
    fillCodeCombo(cbMokuan, deskLookup(qryMokuan, QStringLiteral("BusinessType"),
                                       QStringLiteral("BuziTypeName")));
    binder->bindCombo(cbDiningRoom, QStringLiteral("DiningRoomSN"));
    binder->bindCombo(cbMokuan, QStringLiteral("MokuanID"));
}

// Serves both check boxes but reads only dbIsBindItem. Unticking that one empties the item name
// and hides the choice button; ticking it shows the button again and leaves the name as it is.
void TFrmPub_DesktopDetail::dbIsBindItemClick()
{
    const bool on = dbIsBindItem->isChecked();
    if (!on)
        EdtBindItemName->clear();
    btnChoiceItem->setVisible(on);
}

void TFrmPub_DesktopDetail::BtnSaveClick()
{
    // save receives the displayed name of the room type, not its code, and the text it returns is
    // shown to the user whatever it says.
    ctx().prompt().info(m_logic.save(cbDiningRoom->currentText()));
    binder->refresh();
}

void TFrmPub_DesktopDetail::btnChoiceItemClick()
{
    // The module code is the combo's data. With nothing selected the data is an invalid variant,
    // which converts to an empty string and leads to the warning.
    const QString module = cbMokuan->currentData().toString();
    if (module.isEmpty()) {
        ctx().prompt().warn(QStringLiteral("请先选择营业场所!"));
        return;
    }
    // The module decides both which items are offered and the purpose passed along with them, so
    // it has to be settled before the chooser opens.
    const items::ChosenItem item =
        items::chooseItem(ctx(), this, module, DesksLogic::bindPurpose(module));
    // The chosen item's id, name and type flag are handed over together; the refresh then brings
    // the boxes into line with the row.
    m_logic.bindItem(item.id, item.name, item.typeFlag);
    binder->refresh();
}

} // namespace korvane
