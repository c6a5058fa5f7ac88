/*
 * Three editor windows built on one bill-editor base: a bar's replenishment request being
 * approved, a branch's request to the head office, and the receipt of that request. Each
 * constructor hands the base a bill kind and a logic object, then dresses the inherited form with
 * header fields, line columns and keys. Clicks go through own() to the logic, which changes the
 * bill, and binder->refresh() then brings the change to the screen. Both head-office editors open
 * the bill kind FDSQ, so a request saved in one is received in the other.
 */
#include "RequestBills.h"

#include "StockBills.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace korvane {

using namespace warehouse;

namespace {

// The requests' quick entry types a quantity only.
void hidePriceEntry(QGroupBox* quick, QLineEdit* price)
{
    // The caption label is found by its text, so it must read exactly 单价; with other wording it
    // would stay visible beside the hidden field.
    price->hide();
    for (QLabel* l : quick->findChildren<QLabel*>())
        if (l->text() == u"单价")
            l->hide();
}

} // namespace


// ---- bar replenishment audit

TFrmCK_WaterGoodsRqAuditDetail::TFrmCK_WaterGoodsRqAuditDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_BillDetail(ctx, *billKind(QStringLiteral("BHSQ")), parent,
                        makeLogic<ReplenishAuditLogic>())
{
    setObjectName(QStringLiteral("TFrmCK_WaterGoodsRqAuditDetail"));
    PageControl1->setTabText(0, QStringLiteral("补货申请审核"));
    PickerWarehouseField = QStringLiteral("WarehouseID"); // the issuing warehouse
    // The approver's name is typed.
    EdtAuditor->setReadOnly(false);
    // findChild looks a label up by object name and gives null for an unknown one, so the names
    // used here must match those the base gave its header labels.
    PanelHead->findChild<QLabel*>(QStringLiteral("LblAuditor"))->setText(QStringLiteral("批准人"));
    PanelHead->findChild<QLabel*>(QStringLiteral("LblCreateDate"))
        ->setText(QStringLiteral("申请日期"));
    PanelHead->findChild<QLabel*>(QStringLiteral("LblOperator"))->setText(QStringLiteral("填单人"));
    addHeaderEdit(QStringLiteral("申请调入仓库"), QStringLiteral("InWarehouseName"),
                  QStringLiteral("EdtInWarehouseName"), true);
    // Captions and field names part ways on this bill: ProviderName carries the POS station and,
    // further down, BzAddress carries the approval time that stampShownBill writes.
    addHeaderEdit(QStringLiteral("Pos站点"), QStringLiteral("ProviderName"),
                  QStringLiteral("EdtProviderName"), true);
    addWarehouseField(QStringLiteral("调出仓库"));
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    addHeaderEdit(QStringLiteral("批准时间"), QStringLiteral("BzAddress"),
                  QStringLiteral("EdtBzAddress"), true);
    // RealNumber is what the bar asked for and LinkNumber what is approved, the reverse of the
    // head-office request. With 12 asked for and 10 approved, a line holds RealNumber 12 and
    // LinkNumber 10.
    setLineColumns({textColumn("GoodsID", "货品编码"), textColumn("GoodsName", "品名规格"),
                    textColumn("UnitID", "单位"), numberColumn("RealNumber", "申请数量"),
                    numberColumn("LinkNumber", "调入数量"), textColumn("memo", "备注", false)});
    hidePriceEntry(GrpQuickEntry, EdtPrice);
    setKey(BtnDelete, QStringLiteral("F3 删除"), Qt::Key_F3);
    setKey(BtnSaveBill, QStringLiteral("F4 审核"), Qt::Key_F4);
    setKey(BtnPrint, QStringLiteral("F5 打印"), Qt::Key_F5);
    setKey(BtnPrior, QStringLiteral("F6 上一单"), Qt::Key_F6);
    setKey(BtnNext, QStringLiteral("F7 下一单"), Qt::Key_F7);
    // These are the buttons refreshKindState hides; key 0 leaves them without a function key, so
    // none competes with the keys assigned above.
    setKey(BtnSum, BtnSum->text(), 0);
    setKey(BtnNew, BtnNew->text(), 0);
    setKey(BtnAudit, BtnAudit->text(), 0);
}

// The cast is unchecked and holds because the constructor built the logic as a
// ReplenishAuditLogic; change the two together.
ReplenishAuditLogic& TFrmCK_WaterGoodsRqAuditDetail::own()
{
    return static_cast<ReplenishAuditLogic&>(logic());
}

// Showing an open request already changes its header: keeper, day and time are filled in before
// anything is typed.
void TFrmCK_WaterGoodsRqAuditDetail::billShown()
{
    own().stampShownBill();
}

// The argument is ignored because the buttons stay hidden whether the bill is open or not.
void TFrmCK_WaterGoodsRqAuditDetail::refreshKindState(bool)
{
    // Requests are made at the bar; "F4 审核" is the save that audits.
    for (QWidget* w : {BtnSum, BtnNew, BtnAudit})
        w->hide();
}

// ---- head-office request

TFrmCK_GoodsRqDetail::TFrmCK_GoodsRqDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_BillDetail(ctx, *billKind(QStringLiteral("FDSQ")), parent, makeLogic<GoodsRequestLogic>())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsRqDetail"));
    PageControl1->setTabText(0, QStringLiteral("补货申请"));
    NewWhileEditingText = QStringLiteral("请先保存，再新增!");
    NoGoodsText = QStringLiteral("货品不存在!");
    GoodsControlFlag = QStringLiteral("y");
    PanelHead->findChild<QLabel*>(QStringLiteral("LblCreateDate"))
        ->setText(QStringLiteral("申请日期"));
    addHeaderEdit(QStringLiteral("申请人"), QStringLiteral("BzOperator"), QStringLiteral("EdtBzOperator"));
    // The asking branch sits in the department fields, as fillNewHeader writes them. LimitDate,
    // further down, holds the moment of the request rather than a deadline.
    addHeaderEdit(QStringLiteral("申请公司"), QStringLiteral("DepartmentName"),
                  QStringLiteral("EdtDepartmentName"), true);
    addHeaderEdit(QStringLiteral("送货时间"), QStringLiteral("BzDate"), QStringLiteral("EdtBzDate"));
    addHeaderEdit(QStringLiteral("送货地点"), QStringLiteral("BzAddress"), QStringLiteral("EdtBzAddress"));
    addHeaderEdit(QStringLiteral("联系电话"), QStringLiteral("BzPhone"), QStringLiteral("EdtBzPhone"));
    addHeaderEdit(QStringLiteral("申请时间"), QStringLiteral("LimitDate"),
                  QStringLiteral("EdtLimitDate"), true);
    // Here LinkNumber is the quantity asked for and RealNumber the one received; a new line starts
    // with 1 and 0.
    setLineColumns({textColumn("GoodsID", "货品编码"), textColumn("GoodsName", "品名规格"),
                    textColumn("UnitID", "单位"), numberColumn("LinkNumber", "申请数量"),
                    numberColumn("RealNumber", "实际调入数量"), textColumn("memo", "备注", false)});
    hidePriceEntry(GrpQuickEntry, EdtPrice);
    setKey(BtnNew, QStringLiteral("F3 新增"), Qt::Key_F3);
    setKey(BtnDelete, QStringLiteral("F4 删除"), Qt::Key_F4);
    setKey(BtnSaveBill, QStringLiteral("F5 保存"), Qt::Key_F5);
    setKey(BtnPrint, QStringLiteral("F6 打印"), Qt::Key_F6);
    setKey(BtnPrior, QStringLiteral("F7 上一单"), Qt::Key_F7);
    setKey(BtnNext, QStringLiteral("F8 下一单"), Qt::Key_F8);
    // The hidden buttons lose their keys; BtnNew keeps one, because requests are started in this
    // editor.
    setKey(BtnSum, BtnSum->text(), 0);
    setKey(BtnAudit, BtnAudit->text(), 0);
}

void TFrmCK_GoodsRqDetail::refreshKindState(bool)
{
    BtnSum->hide();
    BtnAudit->hide();
}

GoodsRequestLogic& TFrmCK_GoodsRqDetail::own()
{
    return static_cast<GoodsRequestLogic&>(logic());
}

// A false from saveRequest is a database error already logged, and the user gets the failure text.
// BillAudited is not caught here: it leaves the method before the refresh and the message.
void TFrmCK_GoodsRqDetail::BtnSaveBillClick()
{
    // The request is never audited here: the receipt does that.
    if (!logic().hasBill() || logic().isAudited())
        return;
    const bool saved = own().saveRequest();
    binder->refresh();
    showBillInfo(saved ? QStringLiteral("保存成功!") : QStringLiteral("保存失败!"));
}

// ---- head-office receipt

TFrmCK_GoodsRqAuditDetail::TFrmCK_GoodsRqAuditDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_BillDetail(ctx, *billKind(QStringLiteral("FDSQ")), parent, makeLogic<GoodsReceiptLogic>())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsRqAuditDetail"));
    setWindowTitle(QStringLiteral("分店向总店申请货品后收货入库审核"));
    PageControl1->setTabText(0, QStringLiteral("收货入库"));
    GoodsControlFlag = QStringLiteral("y");
    addHeaderEdit(QStringLiteral("供应商"), QStringLiteral("ProviderName"),
                  QStringLiteral("EdtProviderName"), true);
    addHeaderEdit(QStringLiteral("申请公司"), QStringLiteral("DepartmentName"),
                  QStringLiteral("EdtDepartmentName"), true);
    // Both buttons beside this field fill it: one picks a warehouse, the other a production
    // department.
    EdtWarehouseName = addHeaderEdit(QStringLiteral("进货仓"), QStringLiteral("WarehouseName"),
                                     QStringLiteral("EdtWarehouseName"), true);
    btnWarehouseID = addHeaderButton(QStringLiteral("btnWarehouseID"), QStringLiteral("真实仓"),
                                     [this] { btnWarehouseIDClick(); });
    btnChoiceCpb = addHeaderButton(QStringLiteral("btnChoiceCpb"), QStringLiteral("出品仓"),
                                   [this] { btnChoiceCpbClick(); });
    addHeaderEdit(QStringLiteral("送货时间"), QStringLiteral("BzDate"), QStringLiteral("EdtBzDate"));
    EdtSumMoney = addHeaderMoney(QStringLiteral("总金额(元)"), QStringLiteral("SumMoney"),
                                 QStringLiteral("EdtSumMoney"), true);
    // LinkNumber is still the quantity asked for, and what arrived goes into RealNumber; price and
    // amount join them, which the request editor leaves out.
    setLineColumns({textColumn("GoodsID", "货品编码"), textColumn("GoodsName", "品名规格"),
                    textColumn("UnitID", "单位"), numberColumn("LinkNumber", "申请数量"),
                    numberColumn("RealNumber", "实际调入数量"), numberColumn("Price", "单价"),
                    numberColumn("SumMoney", "金额", true), textColumn("memo", "备注", false)});
    BtnNew->hide();
    setKey(BtnNew, BtnNew->text(), 0);
}

GoodsReceiptLogic& TFrmCK_GoodsRqAuditDetail::own()
{
    return static_cast<GoodsReceiptLogic&>(logic());
}

// BtnNew is hidden again at each bill shown, so that it stays away even if the base's refresh
// brings it back; this editor works on existing requests only.
void TFrmCK_GoodsRqAuditDetail::billShown()
{
    own().stampShownBill();
    BtnNew->hide();
}

// The steps run in order: a cancelled picker leaves the header alone, and the form is refreshed
// only if the logic took the place. The false marks a warehouse, so isProduce becomes "n".
void TFrmCK_GoodsRqAuditDetail::btnWarehouseIDClick()
{
    QString code, name;
    if (PickWarehouse(*this, code, name) && own().setReceivingPlace(code, name, false))
        binder->refresh();
}

// The same path with true, which sets isProduce to "CPBM".
void TFrmCK_GoodsRqAuditDetail::btnChoiceCpbClick()
{
    QString code, name;
    if (PickProducePart(*this, code, name) && own().setReceivingPlace(code, name, true))
        binder->refresh();
}

} // namespace korvane
