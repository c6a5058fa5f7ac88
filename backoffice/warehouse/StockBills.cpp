/*
 * Editor windows for the bills that count, move, write off or revalue stock, with the column and
 * picker helpers that other bill editors use too. Each constructor passes the base a bill kind and
 * a logic object, then builds header fields, buttons and grid. A click typically runs a modal
 * picker, writes the choice to the bill through own() and calls binder->refresh() to show it. The
 * requisition and loss editors each serve a second bill, return and consumption, through a
 * constructor that takes the bill code. Where a radio pair mirrors a header field, billShown sets
 * it from the bill.
 */
#include "StockBills.h"

#include "backoffice/config/ItemChooser.h"
#include "report/TFrmRpt_PubReport.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

using namespace warehouse;

namespace {

// One text for the constructors here that set NewWhileEditingText; the return and consumption
// editors get it from the editor they derive from.
const QString kNewWhileEditing = QStringLiteral("请先保存，再新增!");

// The pointer from billKind is dereferenced at once, so the code passed must be one that billKind
// knows.
const BillKind& kindOf(const QString& code)
{
    return *billKind(code);
}

// Text columns are read-only by default, since goods code, name and unit come with the chosen
// goods; memo columns pass false so they can be typed in.
GridColumn text(const char* field, const char* caption, bool readOnly = true)
{
    return textColumn(field, caption, readOnly);
}

// The default is the opposite of text(): numbers can be edited unless true is passed, as for
// SumMoney.
GridColumn number(const char* field, const char* caption, bool readOnly = false)
{
    return numberColumn(field, caption, readOnly);
}

// The grid of the bills that move goods at a unit price with a discount rate.
QList<GridColumn> movingColumns(const char* priceCaption, const char* memoCaption = "备注")
{
    // AgioRate is the discount rate in this grid, while the price adjustment further down shows a
    // new price in the same field. The captions of price and memo vary by bill: a transfer calls
    // the price 成本价, a return calls the memo 原因.
    return {text("GoodsID", "货品编码"),          text("GoodsName", "品名规格"),
            text("UnitID", "单位"),               number("RealNumber", "数量"),
            number("Price", priceCaption),        number("AgioRate", "折扣率"),
            number("SumMoney", "金额", true),     text("memo", memoCaption, false)};
}

// A radio pair above the goods grid.
QGroupBox* radioPair(QWidget* page, const QString& name, const QString& caption,
                     QRadioButton** first, const QString& firstText, QRadioButton** second,
                     const QString& secondText)
{
    // Both buttons have the box as parent, which makes them exclusive in Qt without a button group
    // and leaves their deletion to the box. The first one is checked before the caller can connect
    // to toggled, so building the pair runs no handler.
    auto* box = new QGroupBox(caption, page);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    *first = new QRadioButton(firstText, box);
    *second = new QRadioButton(secondText, box);
    for (QRadioButton* r : {*first, *second}) {
        r->setMinimumHeight(40);
        row->addWidget(r);
    }
    row->addStretch();
    (*first)->setChecked(true);
    // Index 1 makes the box the second item on the page. The cast is unchecked, so the page must
    // have a QVBoxLayout.
    static_cast<QVBoxLayout*>(page->layout())->insertWidget(1, box);
    return box;
}

} // namespace

GridColumn textColumn(const char* field, const char* caption, bool readOnly)
{
    // Field names are plain ASCII, but captions hold Chinese text and have to be read as UTF-8;
    // fromLatin1 would garble them.
    return {QString::fromLatin1(field), QString::fromUtf8(caption), GridColumn::Text, readOnly};
}

GridColumn numberColumn(const char* field, const char* caption, bool readOnly)
{
    // Quantities, prices and rates use the Money column kind too, not amounts alone.
    return {QString::fromLatin1(field), QString::fromUtf8(caption), GridColumn::Money, readOnly, 4};
}

// Runs the picker modally and copies its result out. Both output arguments are overwritten even
// when nothing was chosen, so callers pass locals and touch the bill only after a true. A choice
// counts when it has a code; the name may still be empty.
bool PickWarehouse(TFrmPub_UntLogoForm& owner, QString& code, QString& name)
{
    TFrmCK_WarehouseChoice picker(owner.ctx(), &owner);
    owner.ctx().dialogs().exec(picker);
    code = picker.WarehouseID;
    name = picker.WarehouseName;
    return !code.isEmpty();
}

// Keeps the same contract as PickWarehouse, so a caller can switch between the two, as the loss
// editor does.
bool PickProducePart(TFrmPub_UntLogoForm& owner, QString& code, QString& name)
{
    TFrmCY_ChoiceProducePart picker(owner.ctx(), &owner);
    owner.ctx().dialogs().exec(picker);
    code = picker.ProducePartID;
    name = picker.ProducePartName;
    return !code.isEmpty();
}

// ---- stock-take

TFrmCK_GoodsPdDetail::TFrmCK_GoodsPdDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_BillDetail(ctx, kindOf(QStringLiteral("PD")), parent, makeLogic<StockTakeLogic>())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsPdDetail"));
    PageControl1->setTabText(0, QStringLiteral("仓库盘点"));
    NewWhileEditingText = kNewWhileEditing;
    // The place is set by its two buttons only.
    EdtWarehouseName = addHeaderEdit(QStringLiteral("盘点仓"), QStringLiteral("WarehouseName"),
                                     QStringLiteral("EdtWarehouseName"), true);
    btnWarehouseID = addHeaderButton(QStringLiteral("btnWarehouseID"), QStringLiteral("真实仓"),
                                     [this] { btnWarehouseIDClick(); });
    btnChoiceCpb = addHeaderButton(QStringLiteral("btnChoiceCpb"), QStringLiteral("出品仓"),
                                   [this] { btnChoiceCpbClick(); });
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    EdtSumMoney = addHeaderMoney(QStringLiteral("总金额(元)"), QStringLiteral("SumMoney"),
                                 QStringLiteral("EdtSumMoney"), true);
    // The counted stock is typed into OldReturnNumber, next to the book stock in LinkNumber, and
    // RealNumber shows the difference. With 10 on the books and 8 counted, that is a shortage of
    // 2.
    setLineColumns({text("GoodsID", "货品编码"), text("GoodsName", "品名规格"),
                    text("UnitID", "单位"), number("LinkNumber", "帐面库存", true),
                    number("OldReturnNumber", "实际库存"), number("RealNumber", "盈亏数量", true),
                    number("Price", "成本价"), number("SumMoney", "金额", true),
                    text("memo", "备注", false)});
    btnPrintCpdb = addKeyButton(QStringLiteral("btnPrintCpdb"), QStringLiteral("F11 印初盘表"), 0,
                                [this] { btnPrintCpdbClick(); });
    // "F12 审核" works by click only here.
    setKey(BtnAudit, BtnAudit->text(), 0);
}

StockTakeLogic& TFrmCK_GoodsPdDetail::own()
{
    return static_cast<StockTakeLogic&>(logic());
}

// Both place buttons end here. Without a bill, or on an audited one, the choice is dropped.
// hotelId is the company of a chosen warehouse and empty for a production department.
void TFrmCK_GoodsPdDetail::placeChosen(const QString& code, const QString& name,
                                       const QString& hotelId)
{
    if (!logic().hasBill() || logic().isAudited())
        return;
    own().choosePlace(code, name, hotelId);
    binder->refresh();
}

void TFrmCK_GoodsPdDetail::btnWarehouseIDClick()
{
    QString code, name;
    if (PickWarehouse(*this, code, name))
        placeChosen(code, name, own().warehouseCompany(code));
}

void TFrmCK_GoodsPdDetail::btnChoiceCpbClick()
{
    QString code, name;
    if (PickProducePart(*this, code, name))
        placeChosen(code, name, {});
}

// The logic changes the lines behind the grid, so the refresh has to follow for them to show.
void TFrmCK_GoodsPdDetail::LoadPlaceStockLines(const QString& place)
{
    own().LoadPlaceStockLines(place);
    binder->refresh();
}

void TFrmCK_GoodsPdDetail::btnPrintCpdbClick()
{
    if (!logic().hasBill())
        return;
    // Totals are worked out only while the bill is open, and before the report runs, so the sheet
    // does not print older sums; an audited bill is left untouched.
    if (!logic().isAudited())
        logic().totals();
    binder->refresh();
    // The sheet is the CPDB variant of report PD, and ReportKey ties it to the bill on screen.
    TFrmRpt_PubReport report(ctx(), this);
    report.ReportCode = QStringLiteral("PD");
    report.ReportVariant = QStringLiteral("CPDB");
    report.ReportKey = qryHead.text(QStringLiteral("BillID"));
    ctx().dialogs().exec(report);
}

// ---- requisition and return

TFrmCK_GoodsNlDetail::TFrmCK_GoodsNlDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_GoodsNlDetail(ctx, QStringLiteral("NL"), parent)
{
}

// Serves both the requisition (NL) and the return (TL). The code settles captions, object name,
// memo heading and whether the goods picker is tied to the warehouse, so a change here has to be
// checked for both bills.
TFrmCK_GoodsNlDetail::TFrmCK_GoodsNlDetail(AppContext& ctx, const QString& code, QWidget* parent)
    : TFrmCK_BillDetail(ctx, kindOf(code), parent, makeLogic<RequisitionLogic>())
{
    const bool back = code == u"TL";
    setObjectName(back ? QStringLiteral("TFrmCK_GoodsTlDetail")
                       : QStringLiteral("TFrmCK_GoodsNlDetail"));
    PageControl1->setTabText(0, back ? QStringLiteral("退料入库") : QStringLiteral("领料出库"));
    NewWhileEditingText = kNewWhileEditing;
    if (back) {
        NoGoodsText = QStringLiteral("货品不存在!");
    } else {
        // A requisition issues what the warehouse holds; goods come back from anywhere.
        PickerWarehouseField = QStringLiteral("WarehouseID");
    }
    addWarehouseField(back ? QStringLiteral("退料仓") : QStringLiteral("领料仓"));
    SpeedButton8 = addButtonField(back ? QStringLiteral("退料部门") : QStringLiteral("领料部门"),
                                  QStringLiteral("DepartmentName"), &EdtDepartmentName,
                                  QStringLiteral("SpeedButton8"), [this] { SpeedButton8Click(); });
    SpeedButton7 = addButtonField(back ? QStringLiteral("退料人") : QStringLiteral("领料人"),
                                  QStringLiteral("LinkOperator"), &EdtLinkOperator,
                                  QStringLiteral("SpeedButton7"), [this] { SpeedButton7Click(); },
                                  back);
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    EdtSumMoney = addHeaderMoney(QStringLiteral("总金额(元)"), QStringLiteral("SumMoney"),
                                 QStringLiteral("EdtSumMoney"), true);
    setLineColumns(movingColumns("单价", back ? "原因" : "备注"));
}

// The unchecked cast holds for the return as well, because both codes build a RequisitionLogic.
RequisitionLogic& TFrmCK_GoodsNlDetail::own()
{
    return static_cast<RequisitionLogic&>(logic());
}

// The first argument of setPlace tells which end of the bill is set: empty for its warehouse, "In"
// for its destination. On a return, choosing one warehouse fills both ends with it; on a
// requisition it fills the first alone.
void TFrmCK_GoodsNlDetail::BtnWarehouseClick()
{
    QString code, name;
    if (!PickWarehouse(*this, code, name))
        return;
    own().setPlace(QString(), code, name);
    // The return's warehouse is its destination too.
    if (own().isReturn())
        own().setPlace(QStringLiteral("In"), code, name);
    binder->refresh();
}

// The department's number, name and kind are written together. "HRBM" marks a department chosen in
// this picker, where the loss editor writes "CPBM" or "CKBM" for its own places.
void TFrmCK_GoodsNlDetail::SpeedButton8Click()
{
    TFrmHR_DepartmentChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.DepartmentSN.isEmpty())
        return;
    own().setHeader({{QStringLiteral("DepartmentSN"), picker.DepartmentSN},
                     {QStringLiteral("DepartmentName"), picker.DepartmentName},
                     {QStringLiteral("isProduce"), QStringLiteral("HRBM")}});
    binder->refresh();
}

// The employee's number only tells whether someone was chosen; the bill stores the name.
void TFrmCK_GoodsNlDetail::SpeedButton7Click()
{
    TFrmHR_EmployeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.EmployeSN.isEmpty())
        return;
    own().setHeader({{QStringLiteral("LinkOperator"), picker.EmployeName}});
    binder->refresh();
}

// All that sets the return apart follows from the code TL handed to the requisition's constructor.
TFrmCK_GoodsTlDetail::TFrmCK_GoodsTlDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_GoodsNlDetail(ctx, QStringLiteral("TL"), parent)
{
}

// ---- transfer

TFrmCK_GoodsDbDetail::TFrmCK_GoodsDbDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_BillDetail(ctx, kindOf(QStringLiteral("DB")), parent, makeLogic<TransferLogic>())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsDbDetail"));
    PageControl1->setTabText(0, QStringLiteral("仓库调拨"));
    NewWhileEditingText = kNewWhileEditing;
    PickerWarehouseField = QStringLiteral("WarehouseID"); // what the source holds
    setKey(BtnSaveBill, QStringLiteral("F6 暂存"), Qt::Key_F6);
    // Either end of a transfer can be a warehouse or a production department, so each has a name
    // field and two buttons. The four click handlers differ in the picker they open and in the
    // prefix they give setPlace.
    EdtWarehouseName = addHeaderEdit(QStringLiteral("调出仓"), QStringLiteral("WarehouseName"),
                                     QStringLiteral("EdtWarehouseName"), true);
    btnWarehouseID = addHeaderButton(QStringLiteral("btnWarehouseID"), QStringLiteral("真实仓"),
                                     [this] { btnWarehouseIDClick(); });
    SpeedButton2 = addHeaderButton(QStringLiteral("SpeedButton2"), QStringLiteral("出品仓"),
                                   [this] { SpeedButton2Click(); });
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    EdtInWarehouseName = addHeaderEdit(QStringLiteral("调入仓"), QStringLiteral("InWarehouseName"),
                                       QStringLiteral("EdtInWarehouseName"), true);
    SpeedButton7 = addHeaderButton(QStringLiteral("SpeedButton7"), QStringLiteral("真实仓"),
                                   [this] { SpeedButton7Click(); });
    SpeedButton4 = addHeaderButton(QStringLiteral("SpeedButton4"), QStringLiteral("出品仓"),
                                   [this] { SpeedButton4Click(); });
    EdtSumMoney = addHeaderMoney(QStringLiteral("总金额(元)"), QStringLiteral("SumMoney"),
                                 QStringLiteral("EdtSumMoney"), true);
    setLineColumns(movingColumns("成本价"));
}

TransferLogic& TFrmCK_GoodsDbDetail::own()
{
    return static_cast<TransferLogic&>(logic());
}

// The empty prefix sets the source. A warehouse that comes back without a name is not taken, and
// the form is refreshed only once setPlace has accepted the place.
void TFrmCK_GoodsDbDetail::btnWarehouseIDClick()
{
    QString code, name;
    if (PickWarehouse(*this, code, name) && !name.isEmpty() && own().setPlace({}, code, name))
        binder->refresh();
}

void TFrmCK_GoodsDbDetail::SpeedButton2Click()
{
    QString code, name;
    if (PickProducePart(*this, code, name) && own().setPlace({}, code, name))
        binder->refresh();
}

// The "In" prefix aims the same call at the destination, shown as InWarehouseName.
void TFrmCK_GoodsDbDetail::SpeedButton7Click()
{
    QString code, name;
    if (PickWarehouse(*this, code, name) && own().setPlace(QStringLiteral("In"), code, name))
        binder->refresh();
}

void TFrmCK_GoodsDbDetail::SpeedButton4Click()
{
    QString code, name;
    if (PickProducePart(*this, code, name) && own().setPlace(QStringLiteral("In"), code, name))
        binder->refresh();
}

// ---- loss and consumption

TFrmCK_GoodsBsDetail::TFrmCK_GoodsBsDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_GoodsBsDetail(ctx, QStringLiteral("BS"), parent)
{
}

// Serves both loss (BS) and consumption (XH). A consumption bill takes its place from the
// production departments alone, so it gets no radio pair, and code that uses RbProduce must first
// make sure the pair exists.
TFrmCK_GoodsBsDetail::TFrmCK_GoodsBsDetail(AppContext& ctx, const QString& code, QWidget* parent)
    : TFrmCK_BillDetail(ctx, kindOf(code), parent, makeLogic<LossLogic>())
{
    const bool consumption = code == u"XH";
    setObjectName(consumption ? QStringLiteral("TFrmCK_GoodsXhDetail")
                              : QStringLiteral("TFrmCK_GoodsBsDetail"));
    PageControl1->setTabText(0, QStringLiteral("领料出库"));
    NewWhileEditingText = kNewWhileEditing;
    // What the place holds; every goods while the bill has no place yet.
    PickerWarehouseField = QStringLiteral("WarehouseID");
    EdtWarehouseName = addHeaderEdit(consumption ? QStringLiteral("出品部门")
                                                 : QStringLiteral("报损部门"),
                                     QStringLiteral("WarehouseName"),
                                     QStringLiteral("EdtWarehouseName"), true);
    SpeedButton8 = addHeaderButton(QStringLiteral("SpeedButton8"), QStringLiteral("选择..."),
                                   [this] { SpeedButton8Click(); });
    SpeedButton7 = addButtonField(consumption ? QStringLiteral("报单人") : QStringLiteral("报损人"),
                                  QStringLiteral("LinkOperator"), &EdtLinkOperator,
                                  QStringLiteral("SpeedButton7"), [this] { SpeedButton7Click(); });
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    EdtSumMoney = addHeaderMoney(QStringLiteral("总金额(元)"), QStringLiteral("SumMoney"),
                                 QStringLiteral("EdtSumMoney"), true);
    setLineColumns(movingColumns("单价"));
    if (!consumption) {
        // Only RbProduce needs a connection: the pair is exclusive, so its toggled(false) means
        // that the warehouse button was chosen.
        radioPair(TabSheet1, QStringLiteral("RgPlaceKind"), QStringLiteral("报损部门"), &RbProduce,
                  QStringLiteral("出品部"), &RbWarehouse, QStringLiteral("仓库库位"));
        // Switching by hand changes only what the next choice of a place stores.
        connect(RbProduce, &QRadioButton::toggled, this, [this](bool produce) {
            own().placeKind = produce ? QStringLiteral("CPBM") : QStringLiteral("CKBM");
        });
    }
}

LossLogic& TFrmCK_GoodsBsDetail::own()
{
    return static_cast<LossLogic&>(logic());
}

// Brings the pair in line with the bill shown. Any isProduce other than "CKBM", a blank one
// included, counts as a production department, which is also how the pair starts out.
void TFrmCK_GoodsBsDetail::billShown()
{
    if (!RbProduce)
        return;
    const bool produce = qryHead.text(QStringLiteral("isProduce")) != u"CKBM";
    (produce ? RbProduce : RbWarehouse)->setChecked(true);
    // toggled fires only when a button's state changes. The first production bill finds RbProduce
    // already checked and triggers nothing, so placeKind has to be set here as well.
    own().placeKind = produce ? QStringLiteral("CPBM") : QStringLiteral("CKBM");
}

void TFrmCK_GoodsBsDetail::SpeedButton8Click()
{
    QString code, name;
    // The consumption test must come first: that editor has no radio pair, and the || stops before
    // RbProduce is touched.
    const bool produce = own().isConsumption() || RbProduce->isChecked();
    if (!(produce ? PickProducePart(*this, code, name) : PickWarehouse(*this, code, name)))
        return;
    own().setPlace({}, code, name);
    // The kind is stored along with the place because the code alone does not tell which picker it
    // came from; billShown reads the kind back to set the pair.
    own().setHeader({{QStringLiteral("isProduce"),
                      produce ? QStringLiteral("CPBM") : QStringLiteral("CKBM")}});
    binder->refresh();
}

void TFrmCK_GoodsBsDetail::SpeedButton7Click()
{
    TFrmHR_EmployeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.EmployeSN.isEmpty())
        return;
    own().setHeader({{QStringLiteral("LinkOperator"), picker.EmployeName}});
    binder->refresh();
}

// The code XH selects the consumption side of the loss editor: its own captions, production
// departments as places and no radio pair.
TFrmCK_GoodsXhDetail::TFrmCK_GoodsXhDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_GoodsBsDetail(ctx, QStringLiteral("XH"), parent)
{
}

// ---- branch transfer

TFrmCK_GoodsFdDbDetail::TFrmCK_GoodsFdDbDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_BillDetail(ctx, kindOf(QStringLiteral("FDBR")), parent, makeLogic<BranchTransferLogic>())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsFdDbDetail"));
    PageControl1->setTabText(0, QStringLiteral("领料出库"));
    NewWhileEditingText = kNewWhileEditing;
    GoodsControlFlag = QStringLiteral("y");
    PickerWarehouseField = QStringLiteral("WarehouseID");
    SpeedButton8 =
        addButtonField(QStringLiteral("仓库"), QStringLiteral("WarehouseName"), &EdtWarehouseName,
                       QStringLiteral("SpeedButton8"), [this] { SpeedButton8Click(); });
    addHeaderEdit(QStringLiteral("送货人"), QStringLiteral("BzOperator"), QStringLiteral("EdtBzOperator"));
    addHeaderEdit(QStringLiteral("送货时间"), QStringLiteral("BzDate"), QStringLiteral("EdtBzDate"));
    addHeaderEdit(QStringLiteral("店名"), QStringLiteral("DepartmentName"),
                  QStringLiteral("EdtDepartmentName"));
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    EdtSumMoney = addHeaderMoney(QStringLiteral("总金额(元)"), QStringLiteral("SumMoney"),
                                 QStringLiteral("EdtSumMoney"), true);
    setLineColumns(movingColumns("单价"));
    radioPair(TabSheet1, QStringLiteral("RgType"), QStringLiteral("类型"), &RbOut,
              QStringLiteral("出库"), &RbIn, QStringLiteral("入库"));
    // Both buttons toggle at every switch, so only RbIn is connected and the handler runs once;
    // incoming is its new state. The connection follows radioPair, whose initial check therefore
    // does not reach it.
    connect(RbIn, &QRadioButton::toggled, this,
            [this](bool incoming) { guard([this, incoming] { RgTypeClick(incoming); }); });
}

BranchTransferLogic& TFrmCK_GoodsFdDbDetail::own()
{
    return static_cast<BranchTransferLogic&>(logic());
}

void TFrmCK_GoodsFdDbDetail::billShown()
{
    // Without the blocker, showing a bill of the other direction would look like a click, and
    // RgTypeClick would change a bill that was merely opened. Blocking RbIn is enough, as it is
    // the only button connected, and the block ends with the method.
    const QSignalBlocker quiet(RbIn);
    (own().isIncoming() ? RbIn : RbOut)->setChecked(true);
}

// Reached by the user's own switch only, since billShown silences the signal. The direction is
// part of the bill, so it changes only while the bill is open.
void TFrmCK_GoodsFdDbDetail::RgTypeClick(bool incoming)
{
    if (!logic().hasBill() || logic().isAudited())
        return;
    own().setIncoming(incoming);
    binder->refresh();
}

void TFrmCK_GoodsFdDbDetail::SpeedButton8Click()
{
    QString code, name;
    if (PickWarehouse(*this, code, name) && own().setPlace({}, code, name))
        binder->refresh();
}

// ---- price adjustment

TFrmCK_GoodsTjDetail::TFrmCK_GoodsTjDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_BillDetail(ctx, kindOf(QStringLiteral("TJ")), parent, makeLogic<PriceAdjustLogic>())
{
    setObjectName(QStringLiteral("TFrmCK_GoodsTjDetail"));
    PageControl1->setTabText(0, QStringLiteral("库存调价"));
    NewWhileEditingText = kNewWhileEditing;
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    // Fields have other meanings here: RealNumber is the book stock, Price the old weighted price
    // and AgioRate the new one. Ten in stock going from 3 to 4 are held as RealNumber 10, Price 3
    // and AgioRate 4, and only the 4 can be typed.
    setLineColumns({text("GoodsID", "货品编码"), text("GoodsName", "品名规格"),
                    text("UnitID", "单位"), number("RealNumber", "帐面库存", true),
                    number("Price", "原加权价", true), number("AgioRate", "现加权价"),
                    number("SumMoney", "调价金额", true)});
    // The quick entry types the new price only.
    EdtQuantity->hide();
    // The labels are matched by exact text. The one for quantity disappears with its field, and
    // the one for price takes the caption of the grid's new-price column.
    for (QLabel* l : GrpQuickEntry->findChildren<QLabel*>()) {
        if (l->text() == u"数量")
            l->hide();
        if (l->text() == u"单价")
            l->setText(QStringLiteral("现加权价"));
    }
}

// Quick entry goes round from goods to price and back. If the goods were not added, the focus
// stays on the goods field; if they were, it moves to the price, preset to 1 and selected so that
// typing replaces it.
void TFrmCK_GoodsTjDetail::quickEntryDone(bool added)
{
    EdtGoodsText->clear();
    if (!added) {
        EdtGoodsText->setFocus();
        return;
    }
    EdtPrice->setText(QStringLiteral("1"));
    EdtPrice->setFocus();
    EdtPrice->selectAll();
}

// The second half of the round started in quickEntryDone. Whether or not setLinePrice takes the
// price, the field is cleared and the focus returns to the goods field; only a price that was
// taken refreshes the form. With no lines to price, a message is shown and the typed text stays.
void TFrmCK_GoodsTjDetail::EdtPriceEnter()
{
    if (!logic().hasLines()) {
        showBillInfo(QStringLiteral("货品记录集为空!"));
        return;
    }
    if (logic().setLinePrice(EdtPrice->text()))
        binder->refresh();
    EdtPrice->clear();
    EdtGoodsText->setFocus();
}

// The base's printing is reached only with a bill on screen; otherwise a message takes its place.
void TFrmCK_GoodsTjDetail::BtnPrintClick()
{
    if (!logic().hasBill()) {
        showBillInfo(QStringLiteral("资料为空!"));
        return;
    }
    TFrmCK_BillDetail::BtnPrintClick();
}

} // namespace korvane
