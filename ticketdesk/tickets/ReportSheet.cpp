/*
 * Turns a template file and the caller's data into laid-out pages and keeps them for output. The
 * caller fills data and calls show(), which stores the pages in m_prepared. print() and
 * exportDocument() work from those stored pages, so they give what was last shown even if data has
 * changed since. design() edits the file itself, and its result reaches the pages only through
 * another show().
 */
#include "ReportSheet.h"

#include "app/AppContext.h"
#include "app/Prompt.h"
#include "db/ErrorLog.h"
#include "report/ReportExport.h"
#include "report/ReportPreview.h"
#include "report/TFrmRpt_PubReport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace korvane {

ReportSheet::ReportSheet(AppContext& ctx, QString relativePath, QString builtIn, bool builtInShown)
    : m_ctx(ctx), m_relative(std::move(relativePath)), m_builtIn(std::move(builtIn)),
      m_builtInShown(builtInShown)
{
}

QString ReportSheet::path() const
{
    return m_ctx.programFile(m_relative);
}

void ReportSheet::show(report::ReportPreview* preview)
{
    // An empty error text with an empty template is the case in which the built-in layout may
    // stand in. A file that failed with an error is logged and never replaced by it, so a broken
    // template stays noticeable.
    QString error;
    const QString file = path();
    report::ReportTemplate tpl = report::loadTemplateFile(file, &error);
    if (tpl.isEmpty()) {
        if (!error.isEmpty())
            qCWarning(lcKorvaneError, "report template %s: %s", qUtf8Printable(file),
                      qUtf8Printable(error));
        else if (m_builtInShown && !QFile::exists(file))
            report::parseTemplate(m_builtIn, tpl);
        else
            qCWarning(lcKorvaneError, "report template %s is missing", qUtf8Printable(file));
    }
    // The time is stamped on each show(), so a later print carries the time of the layout, not of
    // the printing.
    data.now = m_ctx.clock().now();
    // This runs with an empty template too, which replaces the pages of an earlier search.
    m_prepared = report::prepareReport(tpl, data);
    preview->setReport(m_prepared);
}

void ReportSheet::print(QWidget* parent)
{
    if (m_prepared.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (m_ctx.dialogs().exec(dialog) != QDialog::Accepted)
        return;
    if (!report::printReport(m_prepared, printer))
        m_ctx.prompt().error(QStringLiteral("打印机不能使用,请检查打印机!"));
}

void ReportSheet::exportDocument(QWidget* parent)
{
    if (m_prepared.isEmpty())
        return;
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ReportExportDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("ODF文本文档 (*.odt)"));
    dialog.setDefaultSuffix(report::exportExtension(report::ExportKind::Document));
    if (m_ctx.dialogs().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A failed export is logged and shown here, so a std::exception does not reach the window's
    // click handler.
    try {
        report::exportReport(m_prepared, dialog.selectedFiles().first(),
                             report::ExportKind::Document);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("exporting a report"), e);
        m_ctx.prompt().error(QString::fromUtf8(e.what()));
    }
}

bool ReportSheet::design(QWidget* parent)
{
    const QString file = path();
    if (!QFile::exists(file) && !m_builtIn.isEmpty()) {
        // Opening a file for writing creates the file but not its folders, so the folder has to
        // exist first.
        QDir().mkpath(QFileInfo(file).absolutePath());
        // The file object ends with this block, which closes and flushes it before the designer is
        // given the path. A failed write is logged and the designer still opens.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(m_builtIn.toUtf8()) < 0)
            qCWarning(lcKorvaneError, "writing report template %s: %s", qUtf8Printable(file),
                      qUtf8Printable(out.errorString()));
    }
    TFrmRpt_ReportDesign designer(m_ctx, file, data, parent);
    m_ctx.dialogs().exec(designer);
    return designer.saved();
}

} // namespace korvane
