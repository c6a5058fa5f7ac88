/*
 * Shows hand-tags in a grid beside a tree of tag types, and edits one tag at a time in a modal
 * dialog. Picking a type stores it in the shared HandTagsLogic and reloads the grid; opening the
 * editor lends it the same logic and the same dataset, so both windows work on one current row.
 * The editor's lookups must be opened before its type combo can be filled and bound. Changes made
 * through the logic reach the widgets only after a binder refresh.
 */
#include "HandTags.h"

#include "ItemEditorParts.h"
#include "RoomsWidgets.h"
#include "ui/FieldBinder.h"

#include <QFormLayout>
#include <QToolButton>

namespace korvane {

TFrmSN_HandBrand::TFrmSN_HandBrand(AppContext& ctx, QWidget* parent)
    : TFrmVenue_TypeList(ctx, parent, QStringLiteral("手牌设置"), QStringLiteral("锁牌类别")),
      logic(ctx.branch(), qryhandBrand)
{
    setObjectName(QStringLiteral("TFrmSN_HandBrand"));
    // The grid keeps the dataset's address, so qryhandBrand has to remain a member that lives as
    // long as the form.
    DBGridWater->setDataset(
        &qryhandBrand,
        {{QStringLiteral("handBrandSN"), QStringLiteral("锁牌号")},
         {QStringLiteral("handBrandName"), QStringLiteral("锁牌名")},
         {QStringLiteral("HandSex"), QStringLiteral("锁牌属性")},
         {QStringLiteral("HandCardCode"), QStringLiteral("感应卡号")},
         {QStringLiteral("isStop"), QStringLiteral("停用"), GridColumn::Check},
         {QStringLiteral("isBindItem"), QStringLiteral("绑定项目"), GridColumn::Check},
         {QStringLiteral("BindItemID"), QStringLiteral("项目编码")},
         {QStringLiteral("BindItemName"), QStringLiteral("项目名称")}});
}

void TFrmSN_HandBrand::FormShow()
{
    TFrmVenue_TypeList::FormShow();
    LoadHandTypeTree();
    ShowhandBrand();
}

void TFrmSN_HandBrand::LoadHandTypeTree()
{
    fillTree(logic.LoadHandTypeTree());
}

void TFrmSN_HandBrand::tvChange(const QString& code)
{
    // ShowhandBrand takes no argument, so the type has to be stored before the reload.
    logic.currentType = code;
    ShowhandBrand();
}

void TFrmSN_HandBrand::ShowDetailForm(const QString& mode)
{
    {
        // The inner block destroys the editor, with its bindings to qryhandBrand, before that
        // dataset is reloaded below. The reload runs whatever way the dialog was closed.
        TFrmSN_HandBrandDetail editor(ctx(), logic, qryhandBrand, mode, this);
        ctx().dialogs().exec(editor);
    }
    ShowhandBrand();
}

TFrmSN_HandBrandDetail::TFrmSN_HandBrandDetail(AppContext& ctx, HandTagsLogic& logic, Dataset& rows,
                                               const QString& mode, QWidget* parent)
    : TFrmVenue_RowEditor(ctx, rows, mode, parent), m_logic(logic)
{
    setObjectName(QStringLiteral("TFrmSN_HandBrandDetail"));
    setWindowTitle(QStringLiteral("锁牌设置"));
    qryHandType.setDb(&ctx.branch());
    addEdit(QStringLiteral("EdthandBrandSN"), QStringLiteral("锁牌号"),
            QStringLiteral("handBrandSN"));
    addEdit(QStringLiteral("EdthandBrandName"), QStringLiteral("锁牌名称"),
            QStringLiteral("handBrandName"));
    // This combo stays empty and unbound until openLookups has read the types.
    cbHandType = venue::combo(TabSheet1, QStringLiteral("cbHandType"));
    form->addRow(QStringLiteral("锁牌类型"), cbHandType);
    cbHandSex = venue::combo(TabSheet1, QStringLiteral("cbHandSex"));
    fillCodeCombo(cbHandSex, {{QStringLiteral("男宾"), QStringLiteral("男宾")},
                              {QStringLiteral("女宾"), QStringLiteral("女宾")}});
    binder->bindCombo(cbHandSex, QStringLiteral("HandSex"));
    form->addRow(QStringLiteral("锁牌属性"), cbHandSex);
    addCheck(QStringLiteral("EdtisStop"), QStringLiteral("停用"), QStringLiteral("isStop"));
    addEdit(QStringLiteral("EdtHandCardCode"), QStringLiteral("感应卡号"),
            QStringLiteral("HandCardCode"));
    dbIsBindItem = addCheck(QStringLiteral("dbIsBindItem"), QStringLiteral("开牌绑定项目下单"),
                            QStringLiteral("isBindItem"));
    EdtBindItemName = addEdit(QStringLiteral("EdtBindItemName"), QStringLiteral("项目名称"),
                              QStringLiteral("BindItemName"));
    EdtBindItemName->setReadOnly(true);
    form->addRow(QString(), btnChoiceItem);
    // Qt emits clicked for user actions but not for setChecked, so a value set from code does not
    // run the handler and blank the item name.
    connect(dbIsBindItem, &QCheckBox::clicked, this, [this] { dbIsBindItemClick(); });
}

void TFrmSN_HandBrandDetail::appendDefaults()
{
    // The editor's own 新增 marks its rows (Memo 'n'); the row made on opening does not.
    m_logic.appendTag(m_shown);
    m_shown = true;
}

void TFrmSN_HandBrandDetail::openLookups()
{
    m_shown = false;
    venue::openHandTypes(qryHandType);
    CodeItems items;
    for (int r = 0; r < qryHandType.rowCount(); ++r)
        items.append({qryHandType.valueAt(r, QStringLiteral("HandTypeName")).toString(),
                      qryHandType.valueAt(r, QStringLiteral("HandTypeID")).toString()});
    // The entries go in before the binding, so the combo already holds the type codes when
    // HandTypeID is attached to it.
    fillCodeCombo(cbHandType, items);
    binder->bindCombo(cbHandType, QStringLiteral("HandTypeID"));
    // Outside "add" mode no row is made on opening, so the first append already counts as the
    // user's own.
    if (Mode != u"add")
        m_shown = true;
}

void TFrmSN_HandBrandDetail::dbIsBindItemClick()
{
    const bool on = dbIsBindItem->isChecked();
    if (!on)
        EdtBindItemName->clear();
    btnChoiceItem->setVisible(on);
}

void TFrmSN_HandBrandDetail::BtnSaveClick()
{
    ctx().prompt().info(m_logic.save());
    // Reads the row back into the widgets, since save works on the data and not on the controls.
    binder->refresh();
}

void TFrmSN_HandBrandDetail::btnChoiceItemClick()
{
    const items::ChosenItem item =
        items::chooseItem(ctx(), this, QStringLiteral("SN"), QStringLiteral("SNBindItem"));
    m_logic.bindItem(item.id, item.name, item.typeFlag);
    binder->refresh();
}

} // namespace korvane
