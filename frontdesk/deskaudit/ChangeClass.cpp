/*
 * Lets a cashier's takings be queried by day, shift and cashier, previewed as a slip and printed.
 * BtnFindClick turns the three inputs into a HandoverFilter, m_logic fills the window's six data
 * sets and returns the sheet, and prepare() merges the data sets with the template into
 * m_prepared, which both the preview and the printer use. The grids show the same data sets
 * directly, so one find refreshes every tab. FormShow has to fill the inputs first, and printing
 * does nothing until a find has produced a report. The designer edits the template file that the
 * next find loads.
 */
#include "ChangeClass.h"

#include "BillAuditLogic.h"
#include "DeskAuditParts.h"
#include "report/ReportExport.h"
#include "report/ReportPreview.h"
#include "report/TFrmRpt_PubReport.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

// Serves both as the fallback layout and as the first content of the file the designer opens. The
// bracketed names must match the data set names registered in m_data and the fields
// ChangeClassLogic opens. Widths add up to 69, the page's 75 less two margins of 3, and the amount
// lines split that into 30 + 39. MoneyText has no number format because it arrives as finished
// text, possibly with a converted amount in brackets.
QString BuiltInHandoverTemplate()
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="收银交班表" font="WenQuanYi Micro Hei">
  <page width="75" height="160" margins="3,4,3,4"/>
  <band type="reportTitle" height="44">
    <text x="0" y="0" w="69" h="7" size="13" bold="true" align="center">收银交班表</text>
    <text x="0" y="9" w="69" h="5" size="9">营业日：[frVariables."RptCheckDate"]</text>
    <text x="0" y="14" w="69" h="5" size="9">班次：[frVariables."RptBanCiName"]</text>
    <text x="0" y="19" w="69" h="5" size="9">收银员：[frVariables."RptOperator"]</text>
    <text x="0" y="25" w="30" h="4.5" size="9">收回赠券：</text>
    <text x="30" y="25" w="39" h="4.5" size="9" align="right" format="0.00">[DbHead."InGiftsMoney"]</text>
    <text x="0" y="29.5" w="30" h="4.5" size="9">送出赠券：</text>
    <text x="30" y="29.5" w="39" h="4.5" size="9" align="right" format="0.00">[DbHead."OutGiftsMoney"]</text>
    <text x="0" y="34" w="30" h="4.5" size="9">发票：</text>
    <text x="30" y="34" w="39" h="4.5" size="9" align="right" format="0.00">[DbHead."InvoiceMoney"]</text>
    <text x="0" y="38.5" w="30" h="4.5" size="9">小费：</text>
    <text x="30" y="38.5" w="39" h="4.5" size="9" align="right" format="0.00">[DbHead."FeeMoney"]</text>
  </band>
  <band type="masterData" height="5" source="DbDetail">
    <text x="0" y="0" w="30" h="5" size="9">[DbDetail."CheckTypeName"]：</text>
    <text x="30" y="0" w="39" h="5" size="9" align="right">[DbDetail."MoneyText"]</text>
  </band>
  <band type="reportSummary" height="40">
    <text x="0" y="1.5" w="69" h="36" size="9" wrap="true">[frVariables."RptFootMemo"]</text>
  </band>
</report>
)");
}

// The data sets are declared before m_logic in the class, so they exist when it takes references
// to them and are destroyed after it.
TFrmOv_ChangeClass::TFrmOv_ChangeClass(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent),
      m_logic(ctx, qryCheckOutDetail, qryCardLog, qryGuaZhangLog, DbHead, DbDetail, frVariables)
{
    setObjectName(QStringLiteral("TFrmOv_ChangeClass"));
    setWindowTitle(QStringLiteral("收银交班表"));
    // Nothing is edited in this window, so the inherited add, delete and save buttons are hidden
    // and only the exit button is kept.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    BtnFind = addToolButton(QStringLiteral("BtnFind"), QStringLiteral("查询"));
    BtnPrint = addToolButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"));
    BtnDesign = addToolButton(QStringLiteral("BtnDesign"), QStringLiteral("设计"));
    BtnExit->setText(QStringLiteral("退出"));

    EdtCheckDate = dateBox(this, QStringLiteral("EdtCheckDate"));
    CbxBanCi = new QComboBox(this);
    CbxBanCi->setObjectName(QStringLiteral("CbxBanCi"));
    CbxBanCi->setMinimumWidth(140);
    CbxOperator = new QComboBox(this);
    CbxOperator->setObjectName(QStringLiteral("CbxOperator"));
    CbxOperator->setMinimumWidth(200);
    // One common height for the three inputs; for the date box it replaces the 40 set by
    // dateBox().
    for (QWidget* w : std::initializer_list<QWidget*>{EdtCheckDate, CbxBanCi, CbxOperator})
        w->setMinimumHeight(kFingerHeight);

    pgc->setTabText(0, QStringLiteral("交班小票"));
    frPrv = new report::ReportPreview(TabSheet1);
    frPrv->setObjectName(QStringLiteral("frPrv"));
    auto* sheetLayout = new QVBoxLayout(TabSheet1);
    auto* inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(QStringLiteral("营业日"), TabSheet1));
    inputs->addWidget(EdtCheckDate);
    inputs->addWidget(new QLabel(QStringLiteral("班次"), TabSheet1));
    inputs->addWidget(CbxBanCi);
    inputs->addWidget(new QLabel(QStringLiteral("收银员"), TabSheet1));
    inputs->addWidget(CbxOperator);
    inputs->addStretch();
    // Adding the row to the sheet's layout also moves the three inputs, created as children of the
    // window, under TabSheet1.
    sheetLayout->addLayout(inputs);
    sheetLayout->addWidget(frPrv, 1);

    using C = GridColumn;
    // KTSN is put in front of the shared payment columns. Every field named here has to be in the
    // SELECT list of openLists().
    GridCheckOutDetail = auditGrid(
        pgc, QStringLiteral("GridCheckOutDetail"), &qryCheckOutDetail,
        QList<GridColumn>{{QStringLiteral("KTSN"), QStringLiteral("开牌单号")}} + paymentColumns());
    // This footer counts rows; the money is summed on the slip instead, where each payment's rate
    // is applied.
    GridCheckOutDetail->setFooter(QStringLiteral("MokuanID"), {GridFooter::Count, {}});
    pgc->addTab(GridCheckOutDetail, QStringLiteral("结算明细"));

    GridCardLog =
        auditGrid(pgc, QStringLiteral("GridCardLog"), &qryCardLog,
                  {{QStringLiteral("OpTypeFlag"), QStringLiteral("操作")},
                   {QStringLiteral("CardFaceID"), QStringLiteral("卡面编号")},
                   {QStringLiteral("ClientName"), QStringLiteral("持卡客户")},
                   {QStringLiteral("OldCardValue"), QStringLiteral("原卡金额/次数"), C::Money},
                   {QStringLiteral("OldJiFenValue"), QStringLiteral("原卡积分"), C::Money},
                   {QStringLiteral("CardValue"), QStringLiteral("卡增加金额"), C::Money},
                   {QStringLiteral("NowCardValue"), QStringLiteral("现卡中金额/次数"), C::Money},
                   {QStringLiteral("ZsCardValue"), QStringLiteral("充值优惠/次卡充值"), C::Money},
                   {QStringLiteral("JiFenValue"), QStringLiteral("卡加减积分"), C::Money},
                   {QStringLiteral("NowCardValue"), QStringLiteral("现卡金额/次数"), C::Money},
                   {QStringLiteral("NowJiFenValue"), QStringLiteral("现卡积分"), C::Money},
                   {QStringLiteral("CreateDate"), QStringLiteral("日期")},
                   {QStringLiteral("CreateTime"), QStringLiteral("时间")},
                   {QStringLiteral("Operator"), QStringLiteral("经手人")},
                   {QStringLiteral("Memo"), QStringLiteral("备注")}});
    // Footers are attached by field name, so each name must also appear in the column list above.
    for (const char* f : {"OldCardValue", "OldJiFenValue", "CardValue", "NowCardValue",
                          "ZsCardValue", "JiFenValue", "NowJiFenValue"})
        GridCardLog->setFooter(QLatin1String(f), {GridFooter::Sum, {}});
    pgc->addTab(GridCardLog, QStringLiteral("卡充值消费明细"));

    GridGuaZhang =
        auditGrid(pgc, QStringLiteral("GridGuaZhang"), &qryGuaZhangLog,
                  {{QStringLiteral("OpTypeFlag"), QStringLiteral("操作")},
                   {QStringLiteral("CardFaceID"), QStringLiteral("挂帐编号")},
                   {QStringLiteral("ClientName"), QStringLiteral("挂帐客户")},
                   {QStringLiteral("OldCardValue"), QStringLiteral("原挂帐"), C::Money},
                   {QStringLiteral("CardValue"), QStringLiteral("本次挂帐"), C::Money},
                   {QStringLiteral("NowCardValue"), QStringLiteral("现挂帐"), C::Money},
                   {QStringLiteral("JiFenValue"), QStringLiteral("卡加减积分"), C::Money},
                   {QStringLiteral("CreateDate"), QStringLiteral("日期")},
                   {QStringLiteral("CreateTime"), QStringLiteral("时间")},
                   {QStringLiteral("Operator"), QStringLiteral("经手人")},
                   {QStringLiteral("Memo"), QStringLiteral("备注")}});
    for (const char* f : {"OldCardValue", "CardValue", "NowCardValue", "JiFenValue"})
        GridGuaZhang->setFooter(QLatin1String(f), {GridFooter::Sum, {}});
    pgc->addTab(GridGuaZhang, QStringLiteral("挂帐明细"));

    // The handlers run inside guard because build() can raise DbError, and an exception must not
    // escape from a slot into Qt's event loop.
    connect(BtnFind, &QToolButton::clicked, this, [this] { guard([this] { BtnFindClick(); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    connect(BtnDesign, &QToolButton::clicked, this,
            [this] { guard([this] { BtnDesignClick(); }); });
    // These names are the ones the template's brackets and band source refer to. Registering once
    // is enough, since every find reopens the same objects.
    m_data.add(QStringLiteral("DbHead"), &DbHead);
    m_data.add(QStringLiteral("DbDetail"), &DbDetail);
    m_data.add(QStringLiteral("frVariables"), &frVariables);
    useTouchFont(this);
    touchToolButtons(Panel1);
    resize(1100, 720);
}

QString TFrmOv_ChangeClass::templatePath() const
{
    // Loading and designing both take the path from here, so the designer edits the very file that
    // the next find reads.
    return ctx().programFile(QStringLiteral("ReportFile/CW/BamChangeClass.kvr"));
}

void TFrmOv_ChangeClass::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    guard([this] {
        // On failure openBusinessDay has already closed the window and asked the application to
        // end, so the inputs are left unfilled.
        if (!openBusinessDay(*this))
            return;
        EdtCheckDate->setDate(QDate::fromString(CurBusinessDate, Qt::ISODate));
        CbxBanCi->clear();
        // The blank first entry stands for the whole day: HandoverConditionsOf adds no shift
        // condition for an empty text. Clearing first keeps a second show from doubling the
        // entries.
        CbxBanCi->addItem(QString());
        CbxBanCi->addItems(DeskShiftNames(ctx().branch()));
        CbxOperator->clear();
        CbxOperator->addItem(QString());
        // The entry shows staff code and name, but its data is the name alone, which is what the
        // Operator columns are compared with. Code 07 with name A reads "07 A" and filters by "A".
        // The blank entry has no data, which gives an empty text and so every cashier.
        for (const auto& [staff, name] : DeskCashiers(ctx().branch()))
            CbxOperator->addItem(staff + u' ' + name, name);
    });
}

void TFrmOv_ChangeClass::BtnFindClick()
{
    HandoverFilter f;
    f.day = EdtCheckDate->date().toString(Qt::ISODate);
    f.shift = CbxBanCi->currentText();
    f.cashier = CbxOperator->currentData().toString();
    m_sheet = m_logic.build(f);
    // Only a warning: the branch's figures are still complete, so the slip is shown without card
    // top-ups.
    if (!m_sheet.headOfficeRead)
        ctx().prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
    QString error;
    // Read again on every find, so a layout just saved in the designer takes effect. An empty
    // template falls back to the built-in one, with a log entry only when the loader gave a
    // reason.
    m_template = report::loadTemplateFile(templatePath(), &error);
    if (m_template.isEmpty()) {
        if (!error.isEmpty())
            qCWarning(lcKorvaneError, "handover template: %s", qUtf8Printable(error));
        report::parseTemplate(BuiltInHandoverTemplate(), m_template);
    }
    prepare();
}

// Needs m_template loaded and the data sets filled. The result is kept in m_prepared so that
// printing gives exactly what the preview shows.
void TFrmOv_ChangeClass::prepare()
{
    // Taken anew for each slip, so the report's time is that of its preparation and not of the
    // window's opening.
    m_data.now = ctx().clock().now();
    m_prepared = report::prepareReport(m_template, m_data);
    frPrv->setReport(m_prepared);
    pgc->setCurrentIndex(0);
}

// Prints the slip of the last find without querying again; inputs changed since then have no
// effect until the next find.
void TFrmOv_ChangeClass::BtnPrintClick()
{
    if (m_prepared.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (ctx().dialogs().exec(dialog) != QDialog::Accepted)
        return;
    if (!report::printReport(m_prepared, printer))
        ctx().prompt().error(QStringLiteral("打印机不能使用,请检查打印机!"));
}

void TFrmOv_ChangeClass::BtnDesignClick()
{
    const QString path = templatePath();
    // The designer works on a file, so a missing one is first written from the built-in layout. An
    // existing file is left as it is.
    if (!QFile::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(BuiltInHandoverTemplate().toUtf8());
    }
    TFrmRpt_ReportDesign designer(ctx(), path, m_data, this);
    ctx().dialogs().exec(designer);
    // Runs the whole find again, which reloads the template and also queries with whatever the
    // inputs hold now. Without a save the preview stays unchanged.
    if (designer.saved())
        BtnFindClick();
}

} // namespace korvane
