// The shared report window: the caller sets the report code, the key and (for PD) the
// variant, shows it modally and frees it. It loads the code's data and template, and
// previews, pages, zooms, prints, searches, saves and exports the prepared report; the
// designer edits the template.
#pragma once

#include "PubReport.h"
#include "ReportEngine.h"
#include "ReportExport.h"
#include "ui/LogoForm.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class QPrinter;
class QTimer;

namespace korvane {

namespace report {
class ReportPreview;
}

class TFrmRpt_PubReport : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmRpt_PubReport(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmRpt_PubReport() override;

    // Set by the caller before showing.
    QString ReportCode;
    QString ReportKey;
    QString ReportVariant;

    // Further data sources a caller offers its templates, beside the three fixed ones.
    void addSource(const QString& name, const Dataset* dataset);

    // Loads the data and the template of the code and shows the prepared report (on show).
    void LoadReport();
    // Prepares the loaded template again (after the designer or the page setup).
    void PrepareReport();

    TRpt_PubReportData& data() { return m_data; }
    const report::PreparedReport& prepared() const;
    report::ReportPreview* preview() const { return frPrv; }
    QString templatePath() const;
    const report::ReportData& reportData() const { return m_reportData; }

    // Tool bar handlers.
    void BtnFirstClick();
    void BtnPriorClick();
    void BtnNextClick();
    void BtnLastClick();
    void CbxZoomChange();
    void BtnSaveClick();
    void BtnPageSetupClick();
    void BtnPrintClick();
    void BtnCloseClick();
    void BtnFindClick();
    void BtnFindNextClick();
    void BtnDesignClick();
    void BtnExportClick();
    void ExportTo(report::ExportKind kind);

    // Prints without a dialog to the printer of that name, or the default printer.
    bool PrintTo(const QString& printerName = {});

    QComboBox* CbxZoom = nullptr;
    QLineEdit* EdtFind = nullptr;
    QLabel* LblPage = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void showPageLabel();

    TRpt_PubReportData m_data;
    report::ReportData m_reportData;
    report::ReportTemplate m_template;
    report::ReportPreview* frPrv = nullptr;
    QWidget* PnlFind = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    bool m_pageSetupChosen = false;
    int m_findPage = 0, m_findItem = -1;
};

// For windows that show prepared pages in a preview of their own: print them through the
// print dialog, export them to a file the operator names (errors shown), edit a template
// (true when the designer saved it).
void PrintPreparedReport(AppContext& ctx, QWidget* parent, const report::PreparedReport& prepared);
void ExportPreparedReport(AppContext& ctx, QWidget* parent, const report::PreparedReport& prepared,
                          report::ExportKind kind, const QString& title);
bool DesignReportTemplate(AppContext& ctx, QWidget* parent, const QString& templatePath,
                          const report::ReportData& data);

// The template editor: the template's text beside a live preview of the prepared report;
// "保存" writes the text back to the template file.
class TFrmRpt_ReportDesign : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    TFrmRpt_ReportDesign(AppContext& ctx, const QString& templatePath,
                         const report::ReportData& data, QWidget* parent = nullptr);

    QPlainTextEdit* MemTemplate = nullptr;
    QLabel* LblError = nullptr;
    report::ReportPreview* frDesignPrv = nullptr;

    // Parses the text and prepares it again; a text with errors keeps the last preview.
    void RefreshPreview();
    void BtnSaveClick();
    bool saved() const { return m_saved; }

private:
    QString m_path;
    const report::ReportData& m_data;
    QTimer* m_refresh = nullptr;
    bool m_saved = false;
};

} // namespace korvane
