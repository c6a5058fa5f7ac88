/*
 * Runs the cashier shift handover window. The constructor relabels the base window's buttons, adds
 * the filter fields and puts a slip preview and a grid of payment rows on two tabs. FormShow needs
 * a business day before it fills the shift and cashier lists. A search turns the fields into a
 * filter and has m_logic build the takings; the logic, the slip and the grid share the same
 * datasets, so one search serves both tabs.
 */
#include "JsChangeClass.h"

#include "app/AppContext.h"
#include "frontdesk/deskaudit/DeskAuditParts.h"
#include "report/ReportPreview.h"
#include "ui/CodeEdit.h"
#include "ui/DbGrid.h"
#include "ui/TouchParts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

// The slip is laid out for a 75 wide page with side margins of 3, which leaves the 69 used as full
// width; the two detail columns split it as 30 + 39. The names in square brackets must match the
// dataset names the constructor registers with m_sheet, and the fields in those datasets.
QString BuiltInShiftTakingsTemplate()
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- 收银交班表 -->
<report name="收银交班表" font="WenQuanYi Micro Hei">
  <page width="75" height="140" margins="3,4,3,4"/>
  <band type="reportTitle" height="27">
    <text x="0" y="0" w="69" h="7" size="13" bold="true" align="center">收银交班表</text>
    <line x="0" y="8" w="69" h="0" lineWidth="0.3"/>
    <text x="0" y="9" w="69" h="5" size="9">营业日：[frVariables."RptCheckDate"]</text>
    <text x="0" y="14" w="69" h="5" size="9">班次：[frVariables."RptBanCiName"]</text>
    <text x="0" y="19" w="69" h="5" size="9">收银员：[frVariables."RptOperator"]</text>
    <line x="0" y="25" w="69" h="0" lineWidth="0.2"/>
  </band>
  <band type="masterData" height="5" source="DbDetail">
    <text x="0" y="0" w="30" h="5" size="9">[DbDetail."CheckTypeName"]：</text>
    <text x="30" y="0" w="39" h="5" size="9" align="right">[DbDetail."MoneyText"]</text>
  </band>
  <band type="reportSummary" height="24">
    <line x="0" y="0.5" w="69" h="0" lineWidth="0.3"/>
    <text x="0" y="1.5" w="69" h="14" size="10" bold="true" wrap="true">[frVariables."RptFootMemo"]</text>
    <text x="0" y="17" w="69" h="5" size="8" format="yyyy-MM-dd HH:mm">打印时间：[DateTime]</text>
  </band>
</report>
)");
}

// The field belongs to parent, while the list stays with the caller: the field is handed only its
// address. ChosenInPicker later reads the list and the return field name back from the field, so
// both must be set here.
TCodeEdMlt* ShiftReportPicker(AppContext& ctx, QWidget* parent, const char* name, Dataset& list,
                              const QString& field, QList<GridColumn> columns)
{
    auto* e = new TCodeEdMlt(ctx.prompt(), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumSize(160, 44);
    e->setCodeQuery(&list);
    e->setReturnFieldName(field);
    e->GridColumns = std::move(columns);
    e->GridWidth = 300;
    return e;
}

// The field's text only tells whether something is chosen; the value comes from the list's current
// row. A text of two blanks is trimmed to nothing and gives an empty result, whatever row is
// current.
QString ChosenInPicker(const TCodeEdMlt* field)
{
    const Dataset* list = field->CodeQuery();
    // The null test stands before isOpen() and isEmpty(), which need a list to ask. A list that
    // was never opened counts as no choice.
    if (field->text().trimmed().isEmpty() || !list || !list->isOpen() || list->isEmpty())
        return {};
    return list->text(field->ReturnFieldName());
}

// The datasets are declared before m_logic in the class, so they already exist when their
// references are passed to it here. Keep that order when adding members.
TFrmJs_ChangeClass::TFrmJs_ChangeClass(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent),
      m_logic(ctx.branch(), qryCheckOutDetail, DbDetail, frVariables),
      m_sheet(ctx, QStringLiteral("ReportFile/CW/JsChangeClass.kvr"), BuiltInShiftTakingsTemplate())
{
    setObjectName(QStringLiteral("TFrmJs_ChangeClass"));
    setWindowTitle(QStringLiteral("收银交班表"));
    // The base window's four buttons under this window's captions.
    btnAdd->setText(QStringLiteral("设计"));
    // The object names change along with the captions, so a lookup or style rule by name must use
    // the new ones.
    btnAdd->setObjectName(QStringLiteral("BtnDesign"));
    btnDel->setText(QStringLiteral("打印"));
    btnDel->setObjectName(QStringLiteral("BtnPrint"));
    BtnSave->setText(QStringLiteral("导出"));
    BtnSave->setObjectName(QStringLiteral("BtnExport"));
    BtnExit->setText(QStringLiteral("退出"));
    // Second names for the same three buttons, not new ones: a change made through BtnDesign also
    // shows on btnAdd.
    BtnDesign = btnAdd;
    BtnPrint = btnDel;
    BtnExport = BtnSave;

    EdtCheckDate = dateBox(Panel1, QStringLiteral("EdtCheckDate"));
    // Inside the constructor the parameter ctx hides the method of that name, hence this->ctx() in
    // the lambda.
    const auto picker = [this](const char* name, Dataset& list, const QString& field,
                               QList<GridColumn> columns) {
        return ShiftReportPicker(this->ctx(), Panel1, name, list, field, std::move(columns));
    };
    EdtBanCiName = picker("EdtBanCiName", qryBanCi, QStringLiteral("BanCiName"),
                          {{QStringLiteral("BanCiName"), QStringLiteral("班次")}});
    EdtChecker = picker("EdtChecker", qryOperator, QStringLiteral("EmployeName"),
                        {{QStringLiteral("EmployeSN"), QStringLiteral("工号")},
                         {QStringLiteral("EmployeName"), QStringLiteral("姓名")}});
    btnSearch = new QToolButton(Panel1);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setText(QStringLiteral("查询"));
    // Relies on the base window having given Panel1 a horizontal layout; for any other kind the
    // cast yields null and the next line would fail.
    auto* search = qobject_cast<QHBoxLayout*>(Panel1->layout());
    search->addSpacing(16);
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("营业日"), Panel1),
                                                      EdtCheckDate,
                                                      new QLabel(QStringLiteral("班次"), Panel1),
                                                      EdtBanCiName,
                                                      new QLabel(QStringLiteral("收银员"), Panel1),
                                                      EdtChecker, btnSearch})
        search->addWidget(w);

    // The slip takes over the tab the base window already has at index 0. BtnPrintClick tests for
    // that index, so the slip must stay first.
    pgc->setTabText(0, QStringLiteral("交班小票"));
    frxPrv = new report::ReportPreview(TabSheet1);
    frxPrv->setObjectName(QStringLiteral("frxPrv"));
    auto* sheetLayout = new QVBoxLayout(TabSheet1);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(frxPrv);

    using C = GridColumn;
    // The grid reads qryCheckOutDetail directly, the dataset m_logic was given, so it needs no
    // filling of its own after a search.
    GridCheckOutDetail = auditGrid(pgc, QStringLiteral("GridCheckOutDetail"), &qryCheckOutDetail,
                                   {{QStringLiteral("KTSN"), QStringLiteral("流水单号")},
                                    {QStringLiteral("CheckTypeName"), QStringLiteral("结算方式")},
                                    {QStringLiteral("RealMoney"), QStringLiteral("结算金额"), C::Money},
                                    {QStringLiteral("CheckoutTime"), QStringLiteral("时间")},
                                    {QStringLiteral("YSDH"), QStringLiteral("收据单号")},
                                    {QStringLiteral("RiceMarketName"), QStringLiteral("班次")},
                                    {QStringLiteral("Operator"), QStringLiteral("收银员")},
                                    {QStringLiteral("CurPosName"), QStringLiteral("收银机")},
                                    {QStringLiteral("Memo"), QStringLiteral("备注")}});
    // The caption stands under the payment kind so that it comes just before the sum under the
    // amount column.
    GridCheckOutDetail->setFooter(QStringLiteral("CheckTypeName"),
                                  {GridFooter::Caption, QStringLiteral("小计")});
    GridCheckOutDetail->setFooter(QStringLiteral("RealMoney"), {GridFooter::Sum, {}});
    pgc->addTab(GridCheckOutDetail, QStringLiteral("结算明细"));

    connect(btnSearch, &QToolButton::clicked, this, [this] { guard([this] { btnSearchClick(); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    connect(BtnDesign, &QToolButton::clicked, this, [this] { guard([this] { BtnDesignClick(); }); });
    connect(BtnExport, &QToolButton::clicked, this, [this] { guard([this] { BtnExportClick(); }); });
    // These are the names the template uses in its band source and its bracketed fields; renaming
    // one here means changing the templates too.
    m_sheet.data.add(QStringLiteral("DbDetail"), &DbDetail);
    m_sheet.data.add(QStringLiteral("frVariables"), &frVariables);
    useTouchFont(this);
    touchToolButtons(Panel1);
    resize(1280, 720);
}

// Without a business day the rest is skipped: the date keeps its initial value and the two lists
// are not opened here.
void TFrmJs_ChangeClass::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    guard([this] {
        if (!openBusinessDay(*this))
            return;
        // CurBusinessDate has to be an ISO date such as 2024-05-31; btnSearchClick turns the
        // chosen date back into the same form.
        EdtCheckDate->setDate(QDate::fromString(CurBusinessDate, Qt::ISODate));
        // The ticket office's own shifts: its payment rows carry them.
        ShiftTakingsLogic::openShifts(qryBanCi, ctx().branch(), ctx().moduleCode());
        ShiftTakingsLogic::openCashiers(qryOperator, ctx().branch());
    });
}

void TFrmJs_ChangeClass::keyPressEvent(QKeyEvent* event)
{
    // A child window of the ticket office: Esc closes it as it closes the dialogs.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFrmPub_UntRightMain::keyPressEvent(event);
}

void TFrmJs_ChangeClass::btnSearchClick()
{
    ShiftTakingsFilter f;
    f.module = QStringLiteral("JSF");
    f.day = EdtCheckDate->date().toString(Qt::ISODate);
    // An empty shift or cashier leaves the takings unrestricted by it, so a search with both
    // fields blank covers the whole day.
    f.shift = ChosenInPicker(EdtBanCiName);
    f.cashier = ChosenInPicker(EdtChecker);
    f.lessCommissions = true;
    // The build comes before the show because the slip is prepared from the datasets the build
    // fills.
    m_takings = m_logic.build(f);
    m_sheet.show(frxPrv);
}

void TFrmJs_ChangeClass::BtnPrintClick()
{
    // Prints what is in front: the slip on the first tab, otherwise the payment rows as a titled
    // list.
    if (pgc->currentIndex() == 0)
        m_sheet.print(this);
    else
        printList(ctx(), this, GridCheckOutDetail, {QStringLiteral("收银收款明细表"), QString()});
}

void TFrmJs_ChangeClass::BtnDesignClick()
{
    // An accepted design is shown by running the search again, but only if one was run before. The
    // rerun reads the fields afresh, so a date changed since the last search takes effect as well.
    if (m_sheet.design(this) && qryCheckOutDetail.isOpen())
        btnSearchClick();
}

void TFrmJs_ChangeClass::BtnExportClick()
{
    // Exports the payment rows whichever tab is in front; the slip itself is not exported.
    ExportGrid(GridCheckOutDetail);
}

} // namespace korvane
