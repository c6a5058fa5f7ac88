/*
 * Builds the counters' cashier handover window and runs its search, print and design buttons.
 * Showing the window sets the business day and fills the shift and cashier lists; a search then
 * turns the chosen values into a filter, lets m_logic build the takings and has m_sheet draw them
 * in the preview. The logic is handed the same dataset members that the grid and the report sheet
 * read, so a search has to build before it shows.
 */
#include "YjChangeClass.h"

#include "app/AppContext.h"
#include "frontdesk/deskaudit/DeskAuditParts.h"
#include "report/ReportPreview.h"
#include "ticketdesk/tickets/JsChangeClass.h"
#include "ui/CodeEdit.h"
#include "ui/DbGrid.h"
#include "ui/TouchParts.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

// The datasets are declared ahead of m_logic and m_sheet in the class, so they are constructed
// before both and destroyed after both. Keep that order when adding members.
TFrmYJ_ChangeClass::TFrmYJ_ChangeClass(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent),
      m_logic(ctx.branch(), qryCheckOutDetail, DbDetail, frVariables),
      m_sheet(ctx, QStringLiteral("ReportFile/CW/XFDChangeClass.kvr"), BuiltInShiftTakingsTemplate())
{
    setObjectName(QStringLiteral("TFrmYJ_ChangeClass"));
    setWindowTitle(QStringLiteral("收银交班表"));
    // The base window's add and delete buttons are reused here as design and print. BtnDesign and
    // BtnPrint are second pointers to these same widgets, so hiding or disabling one name affects
    // the other.
    btnAdd->setText(QStringLiteral("设计"));
    btnAdd->setObjectName(QStringLiteral("BtnDesign"));
    btnDel->setText(QStringLiteral("打印"));
    btnDel->setObjectName(QStringLiteral("BtnPrint"));
    BtnSave->hide();
    BtnExit->setText(QStringLiteral("退出"));
    BtnDesign = btnAdd;
    BtnPrint = btnDel;

    EdtCheckDate = dateBox(Panel1, QStringLiteral("EdtCheckDate"));
    // Written as this->ctx() because the plain name ctx is the constructor's parameter here, which
    // the lambda does not capture.
    const auto picker = [this](const char* name, Dataset& list, const QString& field,
                               QList<GridColumn> columns) {
        return ShiftReportPicker(this->ctx(), Panel1, name, list, field, std::move(columns));
    };
    EdtBanCiName = picker("EdtBanCiName", qryBanCi, QStringLiteral("BanCiName"),
                          {{QStringLiteral("BanCiName"), QStringLiteral("班次")}});
    EdtChecker = picker("EdtChecker", qryOperator, QStringLiteral("EmployeName"),
                        {{QStringLiteral("EmployeSN"), QStringLiteral("工号")},
                         {QStringLiteral("EmployeName"), QStringLiteral("姓名")}});
    EdtPosName = new QLineEdit(Panel1);
    EdtPosName->setObjectName(QStringLiteral("EdtPosName"));
    EdtPosName->setMinimumSize(150, 44);
    btnSearch = new QToolButton(Panel1);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setText(QStringLiteral("查询"));
    // Panel1 must already carry a horizontal box layout from the base window; for any other layout
    // the cast gives null and the next call has nothing to work on.
    auto* search = qobject_cast<QHBoxLayout*>(Panel1->layout());
    search->addSpacing(16);
    for (QWidget* w : std::initializer_list<QWidget*>{
             new QLabel(QStringLiteral("营业日"), Panel1), EdtCheckDate,
             new QLabel(QStringLiteral("班次"), Panel1), EdtBanCiName,
             new QLabel(QStringLiteral("收银员"), Panel1), EdtChecker,
             new QLabel(QStringLiteral("Pos机名"), Panel1), EdtPosName, btnSearch})
        search->addWidget(w);

    pgc->setTabText(0, QStringLiteral("交班小票"));
    frxPrv = new report::ReportPreview(TabSheet1);
    frxPrv->setObjectName(QStringLiteral("frxPrv"));
    auto* sheetLayout = new QVBoxLayout(TabSheet1);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(frxPrv);

    using C = GridColumn;
    // Bound straight to qryCheckOutDetail, so it needs no filling of its own after a search. The
    // first column has no field name because it shows the row number.
    GridCheckOutDetail = auditGrid(pgc, QStringLiteral("GridCheckOutDetail"), &qryCheckOutDetail,
                                   {{QString(), QStringLiteral("序号"), C::RowNumber},
                                    {QStringLiteral("RoomDetailSN"), QStringLiteral("锁牌号")},
                                    {QStringLiteral("MokuanID"), QStringLiteral("场所")},
                                    {QStringLiteral("CheckTypeName"), QStringLiteral("结算方式")},
                                    {QStringLiteral("RealMoney"), QStringLiteral("结算金额"), C::Money},
                                    {QStringLiteral("ToRmbRate"), QStringLiteral("汇率"), C::Money},
                                    {QStringLiteral("CheckoutTime"), QStringLiteral("时间")},
                                    {QStringLiteral("YSDH"), QStringLiteral("收据单号")},
                                    {QStringLiteral("RiceMarketName"), QStringLiteral("班次")},
                                    {QStringLiteral("Operator"), QStringLiteral("收银员")},
                                    {QStringLiteral("CurPosName"), QStringLiteral("收银机")},
                                    {QStringLiteral("Memo"), QStringLiteral("备注")}});
    GridCheckOutDetail->setFooter(QStringLiteral("MokuanID"), {GridFooter::Count, {}});
    pgc->addTab(GridCheckOutDetail, QStringLiteral("结算明细"));

    // The guard sits in the connection, not in the handlers, so code that calls btnSearchClick()
    // directly runs without it.
    connect(btnSearch, &QToolButton::clicked, this, [this] { guard([this] { btnSearchClick(); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    connect(BtnDesign, &QToolButton::clicked, this, [this] { guard([this] { BtnDesignClick(); }); });
    m_sheet.data.add(QStringLiteral("DbDetail"), &DbDetail);
    m_sheet.data.add(QStringLiteral("frVariables"), &frVariables);
    useTouchFont(this);
    touchToolButtons(Panel1);
    resize(1366, 720);
}

// Without an open business day the date keeps its initial value and both pick lists stay unfilled.
// The shifts are those of module SN, the same module the search filters by.
void TFrmYJ_ChangeClass::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    guard([this] {
        if (!openBusinessDay(*this))
            return;
        EdtCheckDate->setDate(QDate::fromString(CurBusinessDate, Qt::ISODate));
        ShiftTakingsLogic::openShifts(qryBanCi, ctx().branch(), QStringLiteral("SN"));
        ShiftTakingsLogic::openCashiers(qryOperator, ctx().branch());
    });
}

// Build runs first because it works on the datasets the sheet is then shown from; the result is
// also kept for takings().
void TFrmYJ_ChangeClass::btnSearchClick()
{
    ShiftTakingsFilter f;
    f.module = QStringLiteral("SN");
    f.day = EdtCheckDate->date().toString(Qt::ISODate);
    // The lists' current rows, as the code fields leave them; typed text does not search.
    f.shift = ChosenInPicker(EdtBanCiName);
    f.cashier = ChosenInPicker(EdtChecker);
    f.posName = EdtPosName->text();
    m_takings = m_logic.build(f);
    m_sheet.show(frxPrv);
}

// Does not search again, so filter fields changed since the last search have no effect on what the
// sheet prints.
void TFrmYJ_ChangeClass::BtnPrintClick()
{
    m_sheet.print(this);
}

// After a design that reports success the search is repeated so that the preview uses the new
// layout, but only if the detail list is open. Otherwise designing before the first search would
// start a search nobody asked for.
void TFrmYJ_ChangeClass::BtnDesignClick()
{
    if (m_sheet.design(this) && qryCheckOutDetail.isOpen())
        btnSearchClick();
}

} // namespace korvane
