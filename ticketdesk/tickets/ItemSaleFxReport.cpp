/*
 * Runs a sales report window: two dates, a grouping choice and a till name form a filter, one
 * query fills a dataset, and the result is previewed, designed, exported or printed. Two report
 * sheets, one per grouping, are bound in the constructor to the same two datasets, so a search
 * refills those datasets and then shows the sheet that sheet() picks from the radio buttons.
 * Opening the window sets both dates to the current business date and runs the first search, so
 * the commands have a result to work on.
 */
#include "ItemSaleFxReport.h"

#include "app/AppContext.h"
#include "frontdesk/deskaudit/DeskAuditParts.h"
#include "frontdesk/deskaudit/ValueRows.h"
#include "report/ReportPreview.h"
#include "services/BusinessDate.h"
#include "services/TextServices.h"
#include "ui/TouchParts.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

// Layout for the by-type sheet. The dataset and field names in the brackets must match the names
// bound in the constructor and the columns of RptHead. The column widths 24+44+12+17+22+22+22+23
// add up to 186, which is the A4 width of 210 less the two side margins of 12. Each x is the sum
// of the widths before it, so changing one width means shifting the later columns in the header,
// data, subtotal and total bands alike.
QString BuiltInItemSaleTemplate()
{
    // The XML declaration must be the very first text, so nothing may stand between the opening
    // bracket and it. The raw string ends at the first closing bracket followed directly by a
    // double quote, so that pair must not occur inside the template.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- 项目分类明细表 -->
<report name="项目分类明细表" font="WenQuanYi Micro Hei">
  <page size="A4" margins="12,10,12,10"/>
  <band type="reportTitle" height="18">
    <text x="0" y="0" w="186" h="9" size="15" bold="true" align="center">项目分类明细表</text>
    <text x="0" y="10" w="186" h="6" size="9">[frVariables."RptLeftStr"]</text>
  </band>
  <band type="pageHeader" height="7">
    <text x="0" y="0" w="24" h="7" size="9" bold="true" align="center" frame="all" fill="#e8e8e8">项目编码</text>
    <text x="24" y="0" w="44" h="7" size="9" bold="true" align="center" frame="all" fill="#e8e8e8">项目名称</text>
    <text x="68" y="0" w="12" h="7" size="9" bold="true" align="center" frame="all" fill="#e8e8e8">单位</text>
    <text x="80" y="0" w="17" h="7" size="9" bold="true" align="center" frame="all" fill="#e8e8e8">数量</text>
    <text x="97" y="0" w="22" h="7" size="9" bold="true" align="center" frame="all" fill="#e8e8e8">总金额</text>
    <text x="119" y="0" w="22" h="7" size="9" bold="true" align="center" frame="all" fill="#e8e8e8">赠送金额</text>
    <text x="141" y="0" w="22" h="7" size="9" bold="true" align="center" frame="all" fill="#e8e8e8">折扣金额</text>
    <text x="163" y="0" w="23" h="7" size="9" bold="true" align="center" frame="all" fill="#e8e8e8">实际金额</text>
  </band>
  <band type="groupHeader" height="7" source="RptHead" field="DishTypeName">
    <text x="0" y="0.5" w="186" h="6" size="10" bold="true" frame="all" fill="#f2f2f2">项目类别：[RptHead."DishTypeName"]</text>
  </band>
  <band type="masterData" height="6.5" source="RptHead">
    <text x="0" y="0" w="24" h="6.5" size="9" align="left" frame="all">[RptHead."DishSN"]</text>
    <text x="24" y="0" w="44" h="6.5" size="9" align="left" frame="all">[RptHead."DishName"]</text>
    <text x="68" y="0" w="12" h="6.5" size="9" align="center" frame="all">[RptHead."UnitID"]</text>
    <text x="80" y="0" w="17" h="6.5" size="9" align="right" frame="all" format="0.00">[RptHead."SumNumber"]</text>
    <text x="97" y="0" w="22" h="6.5" size="9" align="right" frame="all" format="0.00">[RptHead."TotalMoney"]</text>
    <text x="119" y="0" w="22" h="6.5" size="9" align="right" frame="all" format="0.00">[RptHead."GiveMoney"]</text>
    <text x="141" y="0" w="22" h="6.5" size="9" align="right" frame="all" format="0.00">[RptHead."AgioMoney"]</text>
    <text x="163" y="0" w="23" h="6.5" size="9" align="right" frame="all" format="0.00">[RptHead."RealMoney"]</text>
  </band>
  <band type="groupFooter" height="7" source="RptHead" field="DishTypeName">
    <text x="0" y="0" w="80" h="7" size="9" bold="true" align="right" frame="all">小计</text>
    <text x="80" y="0" w="17" h="7" size="9" bold="true" align="right" frame="all" format="0.00">[SUM(RptHead."SumNumber")]</text>
    <text x="97" y="0" w="22" h="7" size="9" bold="true" align="right" frame="all" format="0.00">[SUM(RptHead."TotalMoney")]</text>
    <text x="119" y="0" w="22" h="7" size="9" bold="true" align="right" frame="all" format="0.00">[SUM(RptHead."GiveMoney")]</text>
    <text x="141" y="0" w="22" h="7" size="9" bold="true" align="right" frame="all" format="0.00">[SUM(RptHead."AgioMoney")]</text>
    <text x="163" y="0" w="23" h="7" size="9" bold="true" align="right" frame="all" format="0.00">[SUM(RptHead."RealMoney")]</text>
  </band>
  <band type="reportSummary" height="7">
    <text x="0" y="0" w="80" h="7" size="9" bold="true" align="right" frame="all">总计</text>
    <text x="80" y="0" w="17" h="7" size="9" bold="true" align="right" frame="all" format="0.00">[SUM(RptHead."SumNumber")]</text>
    <text x="97" y="0" w="22" h="7" size="9" bold="true" align="right" frame="all" format="0.00">[SUM(RptHead."TotalMoney")]</text>
    <text x="119" y="0" w="22" h="7" size="9" bold="true" align="right" frame="all" format="0.00">[SUM(RptHead."GiveMoney")]</text>
    <text x="141" y="0" w="22" h="7" size="9" bold="true" align="right" frame="all" format="0.00">[SUM(RptHead."AgioMoney")]</text>
    <text x="163" y="0" w="23" h="7" size="9" bold="true" align="right" frame="all" format="0.00">[SUM(RptHead."RealMoney")]</text>
  </band>
  <band type="pageFooter" height="8">
    <line x="0" y="1" w="186" h="0" lineWidth="0.2"/>
    <text x="0" y="2" w="93" h="5" size="8" format="yyyy-MM-dd HH:mm">打印时间: [DateTime]</text>
    <text x="93" y="2" w="93" h="5" size="8" align="right">[Page]/[TotalPages]</text>
  </band>
</report>
)");
}

// Takes over buttons, panel and tab sheet that the base window has already built. The two sheets
// differ in their layout path, and only the by-type one is given the built-in template.
TFrmQT_ItemSaleFxReport::TFrmQT_ItemSaleFxReport(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent),
      m_byType(ctx, QStringLiteral("ReportFile/JS/ItemSaleDetail.kvr"), BuiltInItemSaleTemplate(),
               true),
      m_byCategory(ctx, QStringLiteral("ReportFile/JS/ItemHeSuanTypeDetail.kvr"), QString())
{
    setObjectName(QStringLiteral("TFrmQT_ItemSaleFxReport"));
    setWindowTitle(QStringLiteral("销售分析表"));
    // Three base buttons get new captions and object names, so a lookup by object name has to use
    // the new ones.
    btnAdd->setText(QStringLiteral("设计"));
    btnAdd->setObjectName(QStringLiteral("BtnDesign"));
    btnDel->setText(QStringLiteral("导出"));
    btnDel->setObjectName(QStringLiteral("BtnExport"));
    BtnSave->setText(QStringLiteral("打印"));
    BtnSave->setObjectName(QStringLiteral("BtnPrint"));
    BtnExit->setText(QStringLiteral("退出"));
    // Second names for the same widgets, not new buttons.
    BtnDesign = btnAdd;
    BtnExport = btnDel;
    BtnPrint = BtnSave;

    EdtBeginDate = dateBox(Panel1, QStringLiteral("EdtBeginDate"));
    EdtEndDate = dateBox(Panel1, QStringLiteral("EdtEndDate"));
    RbItemType = new QRadioButton(QStringLiteral("按项目类别"), Panel1);
    RbItemType->setObjectName(QStringLiteral("RbItemType"));
    RbHeSuanType = new QRadioButton(QStringLiteral("按核算类别"), Panel1);
    RbHeSuanType->setObjectName(QStringLiteral("RbHeSuanType"));
    // The group keeps the two choices exclusive, which lets sheet() and the search test RbItemType
    // alone.
    auto* grouping = new QButtonGroup(this);
    grouping->addButton(RbItemType);
    grouping->addButton(RbHeSuanType);
    // Without a preset choice neither button would be checked, and sheet() would fall through to
    // the by-category sheet.
    RbItemType->setChecked(true);
    EdtPosName = new QLineEdit(Panel1);
    EdtPosName->setObjectName(QStringLiteral("EdtPosName"));
    EdtPosName->setMinimumSize(120, 44);
    btnSearch = new QToolButton(Panel1);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setText(QStringLiteral("查询"));
    // Relies on the base window giving Panel1 a horizontal box layout; the inputs are appended
    // after whatever it already holds.
    auto* search = qobject_cast<QHBoxLayout*>(Panel1->layout());
    search->addSpacing(16);
    // The list order is the order on screen from left to right. The element type is spelled out
    // because the entries are pointers to different widget classes, from which no common type
    // would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{
             new QLabel(QStringLiteral("营业日"), Panel1), EdtBeginDate,
             new QLabel(QStringLiteral("至"), Panel1), EdtEndDate, RbItemType, RbHeSuanType,
             new QLabel(QStringLiteral("Pos机"), Panel1), EdtPosName, btnSearch})
        search->addWidget(w);

    frxPrv = new report::ReportPreview(TabSheet1);
    frxPrv->setObjectName(QStringLiteral("frxPrv"));
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frxPrv);
    pgc->tabBar()->hide();

    // Both sheets point at the same member datasets, so one search serves either of them without
    // binding again.
    for (ReportSheet* s : {&m_byType, &m_byCategory}) {
        s->data.add(QStringLiteral("RptHead"), &RptHead);
        s->data.add(QStringLiteral("frVariables"), &frVariables);
    }
    // The click methods carry no guard of their own; the wrapping happens here and in FormShow, so
    // a new caller has to add it too.
    connect(btnSearch, &QToolButton::clicked, this, [this] { guard([this] { btnSearchClick(); }); });
    connect(BtnDesign, &QToolButton::clicked, this, [this] { guard([this] { BtnDesignClick(); }); });
    connect(BtnExport, &QToolButton::clicked, this, [this] { guard([this] { BtnExportClick(); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    // The minimum widths are set after these calls so that they have the last word.
    useTouchFont(this);
    touchToolButtons(Panel1);
    // Two-character captions: narrower commands keep the row of inputs on a 1366 screen.
    for (QToolButton* b : {BtnDesign, BtnExport, BtnPrint, BtnExit})
        b->setMinimumWidth(88);
    resize(1280, 720);
}

// The choice is read from the radio button on each call and not stored, so design, export and
// print act on whatever is checked at that moment.
const ReportSheet& TFrmQT_ItemSaleFxReport::sheet() const
{
    return RbItemType->isChecked() ? m_byType : m_byCategory;
}

// Must make the same test as the const overload, or the two would name different sheets.
ReportSheet& TFrmQT_ItemSaleFxReport::sheet()
{
    return RbItemType->isChecked() ? m_byType : m_byCategory;
}

namespace {

// The sales lines carry the business date: after midnight, until the day starts, today's
// sales are still the day before's. Without a readable day start, the calendar date.
QDate businessToday(AppContext& ctx)
{
    // The clock is read once, so the day-start test and the fallback date refer to the same
    // instant even around midnight.
    const QDateTime now = ctx.clock().now();
    // The order matters: cyDm() is reached only once the data modules are known to exist.
    if (!ctx.hasDataModules() || ctx.cyDm().qrySys_Config.isEmpty())
        return now.date();
    // With a day start of 06:00, 02:30 on the 10th gives the 9th and 06:30 gives the 10th. A text
    // that yields no time leaves dayStart empty, and the calendar date is used.
    const auto dayStart =
        normalizeTimeOfDay(ctx.cyDm().qrySys_Config.text(QStringLiteral("DayStartTime")));
    return dayStart ? BusinessDay(now, *dayStart) : now.date();
}

} // namespace

// Each showing resets both dates, replacing a range chosen earlier, while the grouping and the
// till name stay. The dates are set before the search because the search reads them from the
// fields.
void TFrmQT_ItemSaleFxReport::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    const QDate today = businessToday(ctx());
    EdtBeginDate->setDate(today);
    EdtEndDate->setDate(today);
    guard([this] { btnSearchClick(); });
}

void TFrmQT_ItemSaleFxReport::keyPressEvent(QKeyEvent* event)
{
    // Returns after closing, so the base window does not handle Escape as well.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFrmPub_UntRightMain::keyPressEvent(event);
}

// Gathers the filter from the fields, refills both datasets, then shows the sheet.
void TFrmQT_ItemSaleFxReport::btnSearchClick()
{
    ItemSalesFilter f;
    f.grouping = RbItemType->isChecked() ? ItemSalesFilter::Grouping::ItemType
                                         : ItemSalesFilter::Grouping::AccountingCategory;
    // Dates travel as yyyy-MM-dd text, whatever format the date boxes display.
    f.from = EdtBeginDate->date().toString(Qt::ISODate);
    f.to = EdtEndDate->date().toString(Qt::ISODate);
    // Passed on as typed; a blank box gives an empty string.
    f.posName = EdtPosName->text();
    // Fills RptHead and returns the heading text, so it has to run before the heading row is
    // built.
    const QString left = openItemSales(RptHead, ctx().branch(), f);
    // One row with one column, which the template prints under the title. It is rebuilt on every
    // search so that the heading belongs to the rows below it.
    openValueRows(frVariables, ctx().branch(), {QStringLiteral("RptLeftStr")}, {{left}});
    // Comes last because the sheet draws from the two datasets; shown earlier, it would present
    // the previous search.
    sheet().show(frxPrv);
}

void TFrmQT_ItemSaleFxReport::BtnDesignClick()
{
    // A true result reruns the whole search, query included, to redraw the preview; otherwise the
    // preview stays as it is.
    if (sheet().design(this))
        btnSearchClick();
}

void TFrmQT_ItemSaleFxReport::BtnExportClick()
{
    // Runs no query: the sheet works from the datasets as the last search left them.
    sheet().exportDocument(this);
}

void TFrmQT_ItemSaleFxReport::BtnPrintClick()
{
    // Like the export, uses the rows already loaded, so edited dates or a new till name count only
    // after another search.
    sheet().print(this);
}

} // namespace korvane
