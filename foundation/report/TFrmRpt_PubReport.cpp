/*
 * Implements the report preview window, the template editor, and free functions that print, export
 * or design without the preview window. In the window, LoadReport() opens the queries and reads
 * the template, PrepareReport() lays the two out into pages, and the preview widget holds the
 * result, which saving, printing, exporting and searching read back through prepared(). The report
 * code, key and variant must be set before the form is shown, because showing it loads the report.
 * The editor works on the template text with its own live preview and tells the caller through
 * saved() whether to reload.
 */
#include "TFrmRpt_PubReport.h"

#include "ReportPreview.h"

#include "ui/TouchParts.h"
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

using report::ExportKind;
using report::ReportPreview;

namespace {

// The minimum size suits fingers. Without a focus policy a click leaves the keyboard focus where
// it was, for example in the search field.
QPushButton* toolButton(QWidget* parent, QLayout* layout, const QString& name,
                        const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumSize(84, 52);
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
    return b;
}

// Raises small fonts to 13 points and leaves larger ones alone: 9 becomes 13, 16 stays. A font set
// in pixels reports -1 points and becomes 13 as well.
QFont largeFont(QFont f)
{
    f.setPointSize(std::max(f.pointSize(), 13));
    return f;
}

// A null filter means that the file type depends on what can be written at run time;
// exportFilter() decides it.
struct ExportEntry {
    ExportKind kind;
    const char* name;
    const char* caption;
    const char* filter;
};

// The export menu is built from this table and ExportPreparedReport() looks its kind up here, so a
// kind passed to that function must have a row. The rows' order is the menu's order.
const ExportEntry kExports[] = {
    {ExportKind::Bmp, "ActExportBmp", "&Bmp格式", "BMP图片 (*.bmp)"},
    {ExportKind::Jpeg, "ActExportJpg", "&Jpg格式", "JPEG图片 (*.jpg)"},
    {ExportKind::Gif, "ActExportGif", "&Gif格式", nullptr},
    {ExportKind::Html, "ActExportHtml", "&Html格式", "HTML文件 (*.html)"},
    {ExportKind::Pdf, "ActExportPdf", "&Pdf格式", "PDF文件 (*.pdf)"},
    {ExportKind::Spreadsheet, "ActExportExcel", "&Excel格式", "Excel文件 (*.xlsx)"},
    {ExportKind::Document, "ActExportWord", "&Word格式", "ODF文本文档 (*.odt)"},
};

QString exportFilter(const ExportEntry& e)
{
    if (e.filter)
        return QString::fromUtf8(e.filter);
    // Qt writes no GIF; the picture goes out as PNG under the GIF entry.
    return report::gifWriterAvailable() ? QStringLiteral("GIF图片 (*.gif)")
                                        : QStringLiteral("PNG图片 (*.png)");
}

} // namespace

TFrmRpt_PubReport::TFrmRpt_PubReport(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_data(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmRpt_PubReport"));
    setWindowTitle(QStringLiteral("报表预览"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setEnterMovesFocus(false);
    setFont(largeFont(font()));
    if (const QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(6, 4, 6, 4);
    // Connects a button to a member function, with the call running inside guard() like the form's
    // other handlers.
    auto click = [this](QPushButton* b, void (TFrmRpt_PubReport::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guard([this, handler] { (this->*handler)(); }); });
    };
    click(toolButton(bar, tools, QStringLiteral("BtnFirst"), QStringLiteral("首页")),
          &TFrmRpt_PubReport::BtnFirstClick);
    click(toolButton(bar, tools, QStringLiteral("BtnPrior"), QStringLiteral("上页")),
          &TFrmRpt_PubReport::BtnPriorClick);
    click(toolButton(bar, tools, QStringLiteral("BtnNext"), QStringLiteral("下页")),
          &TFrmRpt_PubReport::BtnNextClick);
    click(toolButton(bar, tools, QStringLiteral("BtnLast"), QStringLiteral("末页")),
          &TFrmRpt_PubReport::BtnLastClick);
    LblPage = new QLabel(bar);
    LblPage->setObjectName(QStringLiteral("LblPage"));
    LblPage->setMinimumWidth(120);
    LblPage->setAlignment(Qt::AlignCenter);
    tools->addWidget(LblPage);
    CbxZoom = new QComboBox(bar);
    CbxZoom->setObjectName(QStringLiteral("CbxZoom"));
    CbxZoom->setMinimumSize(110, 52);
    // CbxZoomChange() reads these texts back: the three words by exact match, the others as a
    // number followed by one character. A new entry has to fit one of the two forms.
    CbxZoom->addItems({QStringLiteral("300%"), QStringLiteral("250%"), QStringLiteral("200%"),
                       QStringLiteral("175%"), QStringLiteral("150%"), QStringLiteral("125%"),
                       QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"),
                       QStringLiteral("25%"), QStringLiteral("10%"), QStringLiteral("页宽"),
                       QStringLiteral("全页"), QStringLiteral("多页")});
    CbxZoom->setCurrentText(QStringLiteral("100%"));
    tools->addWidget(CbxZoom);
    // textActivated comes from a choice by the user, not from setCurrentText(), so LoadReport()
    // can reset the box without setting off this handler.
    connect(CbxZoom, &QComboBox::textActivated, this,
            [this] { guard([this] { CbxZoomChange(); }); });
    click(toolButton(bar, tools, QStringLiteral("BtnSave"), QStringLiteral("保存")),
          &TFrmRpt_PubReport::BtnSaveClick);
    click(toolButton(bar, tools, QStringLiteral("BtnPageSetup"), QStringLiteral("打印设置")),
          &TFrmRpt_PubReport::BtnPageSetupClick);
    click(toolButton(bar, tools, QStringLiteral("BtnPrint"), QStringLiteral("打印")),
          &TFrmRpt_PubReport::BtnPrintClick);
    click(toolButton(bar, tools, QStringLiteral("BtnFind"), QStringLiteral("查找")),
          &TFrmRpt_PubReport::BtnFindClick);
    click(toolButton(bar, tools, QStringLiteral("BtnDesign"), QStringLiteral("报表设计")),
          &TFrmRpt_PubReport::BtnDesignClick);
    click(toolButton(bar, tools, QStringLiteral("BtnExport"), QStringLiteral("导出")),
          &TFrmRpt_PubReport::BtnExportClick);
    tools->addStretch();
    click(toolButton(bar, tools, QStringLiteral("BtnClose"), QStringLiteral("关闭")),
          &TFrmRpt_PubReport::BtnCloseClick);
    top->addWidget(bar);

    PnlFind = new QWidget(this);
    PnlFind->setObjectName(QStringLiteral("PnlFind"));
    auto* find = new QHBoxLayout(PnlFind);
    find->setContentsMargins(6, 2, 6, 2);
    find->addWidget(new QLabel(QStringLiteral("查找内容:"), PnlFind));
    EdtFind = new QLineEdit(PnlFind);
    EdtFind->setObjectName(QStringLiteral("EdtFind"));
    EdtFind->setMinimumHeight(44);
    find->addWidget(EdtFind, 1);
    click(toolButton(PnlFind, find, QStringLiteral("BtnFindNext"), QStringLiteral("查找下一个")),
          &TFrmRpt_PubReport::BtnFindNextClick);
    connect(EdtFind, &QLineEdit::returnPressed, this,
            [this] { guard([this] { BtnFindNextClick(); }); });
    // Another search text starts again at the top: item -1 plus the step of one in
    // BtnFindNextClick() gives item 0 of page 0.
    connect(EdtFind, &QLineEdit::textChanged, this, [this] {
        m_findPage = 0;
        m_findItem = -1;
    });
    PnlFind->hide();
    top->addWidget(PnlFind);

    frPrv = new ReportPreview(this);
    frPrv->setObjectName(QStringLiteral("frPrv"));
    top->addWidget(frPrv, 1);
    connect(frPrv, &ReportPreview::pageChanged, this, [this] { showPageLabel(); });

    // These names are what template expressions refer to, as in [frxDbHead."BillID"], so renaming
    // one breaks the templates using it. The queries are still closed here; LoadReport() opens
    // them before the pages are prepared.
    m_reportData.add(QStringLiteral("frxDbHead"), &m_data.qryHead);
    m_reportData.add(QStringLiteral("frxDbDetail"), &m_data.qryDetail);
    // Without data modules there is no system table to offer, so frDbSystem is then not
    // registered.
    if (ctx.hasDataModules())
        m_reportData.add(QStringLiteral("frDbSystem"), &ctx.cyDm().qrySys_System);
    // The preview has not emitted pageChanged yet, so the label gets its first text here.
    showPageLabel();
}

TFrmRpt_PubReport::~TFrmRpt_PubReport() = default;

void TFrmRpt_PubReport::addSource(const QString& name, const Dataset* dataset)
{
    m_reportData.add(name, dataset);
}

const report::PreparedReport& TFrmRpt_PubReport::prepared() const
{
    return frPrv->report();
}

// Empty when no template belongs to the report code and variant; callers have to allow for that.
QString TFrmRpt_PubReport::templatePath() const
{
    const QString rel = TRpt_PubReportData::templateFile(ReportCode, ReportVariant);
    return rel.isEmpty() ? QString() : ctx().programFile(rel);
}

void TFrmRpt_PubReport::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    LoadReport();
}

// Dropping the pages also clears the page label, since setReport() emits pageChanged with -1. The
// queries are closed so that the next showing reads fresh data.
void TFrmRpt_PubReport::FormClose()
{
    frPrv->setReport({});
    m_data.qryHead.close();
    m_data.qryDetail.close();
    TFrmPub_UntLogoForm::FormClose();
}

// Reloads everything: data, template, pages and zoom. PrepareReport() alone is enough when only
// the template or the paper has changed.
void TFrmRpt_PubReport::LoadReport()
{
    // The old pages go first, so they are not left on view if opening the data below fails.
    frPrv->setReport({});
    if (ctx().hasDataModules()) {
        Dataset& sys = ctx().cyDm().qrySys_System;
        // The system table is shared through the data module and may be open already; it is opened
        // here if needed and left open by this form.
        if (!sys.isOpen())
            sys.open();
    }
    m_data.open(ReportCode, ReportKey);
    // A missing or unreadable template is an empty preview, without a message.
    QString error;
    m_template = report::loadTemplateFile(templatePath(), &error);
    if (!error.isEmpty())
        qWarning("report template %s: %s", qPrintable(templatePath()), qPrintable(error));
    PrepareReport();
    CbxZoom->setCurrentText(QStringLiteral("100%"));
    // Resetting the box does not change the preview, so the factor is set as well; this also
    // leaves any fitted or multi-page mode.
    frPrv->setZoom(1.0);
}

// Lays out the open data with the current template. Nothing is read again from the database or the
// template file by this function itself, so the page setup can call it for new paper.
void TFrmRpt_PubReport::PrepareReport()
{
    // A copy, so that the chosen paper does not overwrite the template's own sizes, which
    // BtnPageSetupClick() still reads.
    report::ReportTemplate tpl = m_template;
    if (m_pageSetupChosen && m_printer) {
        // The page chosen in the page setup replaces the template's.
        const QPageLayout layout = m_printer->pageLayout();
        // fullRect() is the whole sheet with the orientation applied: A4 in landscape gives 297 x
        // 210. Template lengths are millimetres, hence the unit.
        const QRectF full = layout.fullRect(QPageLayout::Millimeter);
        const QMarginsF m = layout.margins(QPageLayout::Millimeter);
        tpl.pageWidth = full.width();
        tpl.pageHeight = full.height();
        tpl.marginLeft = m.left();
        tpl.marginTop = m.top();
        tpl.marginRight = m.right();
        tpl.marginBottom = m.bottom();
    }
    // Set before the layout, so that the pages are prepared with the time of this run and not of
    // an earlier one.
    m_reportData.now = ctx().clock().now();
    frPrv->setReport(report::prepareReport(tpl, m_reportData));
    // The search position indexes the old pages and has no meaning in the new ones.
    m_findPage = 0;
    m_findItem = -1;
}

// Pages count from 0 inside and from 1 on screen: page 0 of 3 reads 第1页/共3页. Without pages the
// label is empty.
void TFrmRpt_PubReport::showPageLabel()
{
    LblPage->setText(
        frPrv->pageCount() == 0
            ? QString()
            : QStringLiteral("第%1页/共%2页").arg(frPrv->page() + 1).arg(frPrv->pageCount()));
}

// The four page buttons do no range checks of their own. setPage() limits the number, so going
// back from page 0 asks for -1 and stays on 0, and it ignores the call when there are no pages.
void TFrmRpt_PubReport::BtnFirstClick()
{
    frPrv->setPage(0);
}
void TFrmRpt_PubReport::BtnPriorClick()
{
    frPrv->setPage(frPrv->page() - 1);
}
void TFrmRpt_PubReport::BtnNextClick()
{
    frPrv->setPage(frPrv->page() + 1);
}
void TFrmRpt_PubReport::BtnLastClick()
{
    frPrv->setPage(frPrv->pageCount() - 1);
}

void TFrmRpt_PubReport::CbxZoomChange()
{
    const QString text = CbxZoom->currentText();
    if (text == u"页宽") {
        frPrv->setZoomMode(ReportPreview::ZoomMode::PageWidth);
    } else if (text == u"全页") {
        frPrv->setZoomMode(ReportPreview::ZoomMode::WholePage);
    } else if (text == u"多页") {
        frPrv->setZoomMode(ReportPreview::ZoomMode::MultiPage);
    } else {
        bool ok = false;
        // Drops the percent sign before converting: "75%" becomes 75 and then the factor 0.75.
        const double percent = text.left(text.size() - 1).toDouble(&ok);
        if (ok && percent > 0)
            frPrv->setZoom(percent / 100.0);
    }
}

void TFrmRpt_PubReport::BtnSaveClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ReportSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("预览报表文件 (*.kvp)"));
    // Added when the user types a name without an extension: "march" is saved as march.kvp.
    dialog.setDefaultSuffix(QStringLiteral("kvp"));
    if (ctx().dialogs().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    QFile f(path);
    // Opening and writing fail into the same branch: the log gets the system's reason, the user a
    // message with the path.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !prepared().save(f)) {
        qWarning("saving the prepared report to %s: %s", qPrintable(path),
                 qPrintable(f.errorString()));
        ctx().prompt().error(QStringLiteral("无法写入文件 %1").arg(path));
    }
}

// The printer object is kept, so the paper and printer chosen here are still set when
// BtnPrintClick() opens its dialog.
void TFrmRpt_PubReport::BtnPageSetupClick()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Until a choice has been accepted, the dialog starts from the template's page each time.
    // After that it must not be filled again, or the user's choice would be lost.
    if (!m_pageSetupChosen) {
        // FuzzyMatch lets a size close to a standard one count as that paper, so 210 x 297 shows
        // up as A4 and not as a custom size.
        m_printer->setPageSize(QPageSize(QSizeF(m_template.pageWidth, m_template.pageHeight),
                                         QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
        m_printer->setPageMargins(QMarginsF(m_template.marginLeft, m_template.marginTop,
                                            m_template.marginRight, m_template.marginBottom),
                                  QPageLayout::Millimeter);
    }
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    if (ctx().dialogs().exec(dialog) != QDialog::Accepted)
        return;
    // Set after acceptance only, so cancelling leaves the pages in the template's format. It is
    // not reset by LoadReport(), so the choice also holds for later loads in this form.
    m_pageSetupChosen = true;
    PrepareReport();
}

void TFrmRpt_PubReport::BtnPrintClick()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    fingerSizeControls(&dialog);
    // Without pages the count is 0; the lower limit of 1 keeps the range valid.
    dialog.setMinMax(1, std::max(1, frPrv->pageCount()));
    if (ctx().dialogs().exec(dialog) != QDialog::Accepted)
        return;
    if (!report::printReport(prepared(), *m_printer))
        ctx().prompt().error(QStringLiteral("打印机不能使用,请检查打印机!"));
}

// Prints the pages already prepared, without a dialog or message, so the report must have been
// loaded first. An empty name means the default printer. It uses a printer object of its own and
// leaves the one from the page setup alone; the caller has to act on a false result.
bool TFrmRpt_PubReport::PrintTo(const QString& printerName)
{
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                    : QPrinterInfo::printerInfo(printerName);
    // Covers both an unknown name and a system without a default printer.
    if (info.isNull()) {
        qWarning("no printer %s",
                 qPrintable(printerName.isEmpty() ? QStringLiteral("(default)") : printerName));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return report::printReport(prepared(), printer);
}

void TFrmRpt_PubReport::BtnCloseClick()
{
    close();
}

void TFrmRpt_PubReport::BtnFindClick()
{
    PnlFind->show();
    EdtFind->setFocus();
    // With the old text selected, typing replaces it, while pressing the button again repeats the
    // search.
    EdtFind->selectAll();
}

void TFrmRpt_PubReport::BtnFindNextClick()
{
    const QString needle = EdtFind->text();
    if (needle.isEmpty())
        return;
    // Starts one item after the last hit, so the same one is not found again at once. After a hit
    // on page 2, item 5, the search goes on from page 2, item 6; find() moves both variables to
    // the next hit.
    int page = m_findPage, item = m_findItem + 1;
    if (!prepared().find(needle, page, item)) {
        // From the top once more, then give up.
        page = 0;
        item = 0;
        // m_findItem below 0 means that the search has just run from the top, so a second pass
        // would find nothing new. Otherwise it wraps round, and a text that occurs once is found
        // at the same place again.
        if (m_findItem < 0 || !prepared().find(needle, page, item)) {
            frPrv->setMark(-1, -1);
            ctx().prompt().info(QStringLiteral("没有找到\"%1\"!").arg(needle));
            return;
        }
    }
    m_findPage = page;
    m_findItem = item;
    frPrv->setMark(page, item);
}

void TFrmRpt_PubReport::BtnDesignClick()
{
    const QString path = templatePath();
    if (path.isEmpty())
        return;
    // The designer receives this report's data sources, so its preview shows the same bill as this
    // window.
    TFrmRpt_ReportDesign designer(ctx(), path, m_reportData, this);
    ctx().dialogs().exec(designer);
    // Judged by what was saved and not by how the dialog was closed. The data is unchanged, so new
    // pages from the reread template are enough and the zoom stays.
    if (designer.saved()) {
        QString error;
        m_template = report::loadTemplateFile(path, &error);
        PrepareReport();
    }
}

void TFrmRpt_PubReport::BtnExportClick()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ExportMenu"));
    for (const ExportEntry& e : kExports) {
        QAction* a = menu.addAction(QString::fromUtf8(e.caption));
        a->setObjectName(QString::fromLatin1(e.name));
        const ExportKind kind = e.kind;
        connect(a, &QAction::triggered, this,
                [this, kind] { guard([this, kind] { ExportTo(kind); }); });
    }
    // Blocks until the menu closes. The chosen action runs ExportTo() from within this call, so
    // the local menu is still alive then.
    menu.exec(QCursor::pos());
}

void TFrmRpt_PubReport::ExportTo(ExportKind kind)
{
    // The template's file name without its last suffix serves as the title: sale.xml gives "sale".
    ExportPreparedReport(ctx(), this, prepared(), kind, QFileInfo(templatePath()).completeBaseName());
}

// For pages that are already prepared. It starts from a fresh printer object, so nothing chosen in
// a preview form's page setup carries over.
void PrintPreparedReport(AppContext& ctx, QWidget* parent, const report::PreparedReport& prepared)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    fingerSizeControls(&dialog);
    dialog.setMinMax(1, std::max(1, prepared.pageCount()));
    if (ctx.dialogs().exec(dialog) != QDialog::Accepted)
        return;
    if (!report::printReport(prepared, printer))
        ctx.prompt().error(QStringLiteral("打印机不能使用,请检查打印机!"));
}

void ExportPreparedReport(AppContext& ctx, QWidget* parent, const report::PreparedReport& prepared,
                          report::ExportKind kind, const QString& title)
{
    // A kind without a row in kExports would leave this null, and the filter below needs the
    // entry.
    const ExportEntry* entry = nullptr;
    for (const ExportEntry& e : kExports)
        if (e.kind == kind)
            entry = &e;
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExportSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(exportFilter(*entry));
    // The suffix follows from the kind, so a name typed without one still gets the right
    // extension.
    dialog.setDefaultSuffix(report::exportExtension(kind));
    if (ctx.dialogs().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Export failures arrive as exceptions. Their text is shown to the user as it is, so it is
    // read as UTF-8 to keep Chinese characters intact.
    try {
        report::exportReport(prepared, dialog.selectedFiles().first(), kind, title);
    } catch (const std::exception& e) {
        qWarning("report export: %s", e.what());
        ctx.prompt().error(QString::fromUtf8(e.what()));
    }
}

// Returns whether the template was saved, so that the caller knows to load it again. An empty path
// opens nothing and counts as not saved.
bool DesignReportTemplate(AppContext& ctx, QWidget* parent, const QString& templatePath,
                          const report::ReportData& data)
{
    if (templatePath.isEmpty())
        return false;
    TFrmRpt_ReportDesign designer(ctx, templatePath, data, parent);
    ctx.dialogs().exec(designer);
    return designer.saved();
}

// ---------------------------------------------------------------------------------------

TFrmRpt_ReportDesign::TFrmRpt_ReportDesign(AppContext& ctx, const QString& templatePath,
                                           const report::ReportData& data, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_path(templatePath), m_data(data)
{
    setObjectName(QStringLiteral("TFrmRpt_ReportDesign"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(templatePath).fileName()));
    setEnterMovesFocus(false);
    setFont(largeFont(font()));
    if (const QScreen* s = QGuiApplication::primaryScreen())
        resize(s->availableGeometry().size() * 0.9);

    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* save = toolButton(this, bar, QStringLiteral("BtnSave"), QStringLiteral("保存"));
    auto* closeButton = toolButton(this, bar, QStringLiteral("BtnClose"), QStringLiteral("关闭"));
    LblError = new QLabel(this);
    LblError->setObjectName(QStringLiteral("LblError"));
    LblError->setStyleSheet(QStringLiteral("color:#b00000"));
    bar->addWidget(LblError, 1);
    top->addLayout(bar);

    auto* split = new QSplitter(this);
    MemTemplate = new QPlainTextEdit(split);
    MemTemplate->setObjectName(QStringLiteral("MemTemplate"));
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(11);
    MemTemplate->setFont(mono);
    MemTemplate->setLineWrapMode(QPlainTextEdit::NoWrap);
    frDesignPrv = new ReportPreview(split);
    frDesignPrv->setObjectName(QStringLiteral("frDesignPrv"));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    top->addWidget(split, 1);

    // A file that cannot be opened leaves the editor empty, so a new template can be typed in and
    // saved under this path. The text goes in before textChanged is connected and so does not
    // start the timer.
    QFile f(templatePath);
    if (f.open(QIODevice::ReadOnly))
        MemTemplate->setPlainText(QString::fromUtf8(f.readAll()));

    m_refresh = new QTimer(this);
    // Each edit restarts the wait, so the pages are laid out once typing pauses. With keys at 0,
    // 200 and 350 ms the preview refreshes at 750 ms.
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(400);
    connect(m_refresh, &QTimer::timeout, this, [this] { guard([this] { RefreshPreview(); }); });
    connect(MemTemplate, &QPlainTextEdit::textChanged, m_refresh, qOverload<>(&QTimer::start));
    connect(save, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    // Closing does not save, and edits since the last save are dropped. The dialog result is the
    // same either way, which is why callers ask saved().
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // The first preview is drawn directly, because the timer waits for an edit.
    RefreshPreview();
}

void TFrmRpt_ReportDesign::RefreshPreview()
{
    report::ReportTemplate tpl;
    QString error;
    // Half-typed text often does not parse. The message names the line, and the last good pages
    // stay on view until the text is valid again.
    if (!report::parseTemplate(MemTemplate->toPlainText(), tpl, &error)) {
        LblError->setText(error);
        return;
    }
    LblError->clear();
    // setReport() goes back to the first page, so the page is remembered across it. setPage()
    // limits it if the report got shorter: page 4 of five becomes page 1 of two. The lower limit
    // of 0 covers a preview that had no pages.
    const int page = std::max(frDesignPrv->page(), 0);
    frDesignPrv->setReport(report::prepareReport(tpl, m_data));
    frDesignPrv->setPage(page);
}

// Writes the text as typed, whether or not it parses; a template that does not parse loads as an
// empty one.
void TFrmRpt_ReportDesign::BtnSaveClick()
{
    // The template's folder need not exist yet, and opening a file for writing does not create it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile f(m_path);
    // QFile buffers its output, so an error such as a full disk may not show until flush();
    // without that check the save could be reported as done too early.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(MemTemplate->toPlainText().toUtf8()) < 0 || !f.flush()) {
        qWarning("saving template %s: %s", qPrintable(m_path), qPrintable(f.errorString()));
        ctx().prompt().error(QStringLiteral("保存失败!"));
        return;
    }
    // Stays set for the life of the dialog, so one successful save is enough for the caller to
    // reload, even if a later one fails.
    m_saved = true;
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

} // namespace korvane
