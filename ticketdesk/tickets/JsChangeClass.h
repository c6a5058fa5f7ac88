// 收银交班表 of the ticket office (TFrmJs_ChangeClass): one business day's takings by
// payment kind, for a shift and a cashier when chosen, less the commissions paid out, as
// a handover sheet and as the list of payment rows. Logic: ShiftTakingsLogic.
#pragma once

#include "ReportSheet.h"
#include "ShiftTakingsLogic.h"
#include "db/DatasetModel.h"
#include "ui/RightMain.h"

class QDateEdit;
class QToolButton;

namespace korvane {

class DbGrid;
class TCodeEdMlt;
namespace report {
class ReportPreview;
}

// The layout the template editor starts from when ReportFile/CW/JsChangeClass.kvr is
// missing.
QString BuiltInShiftTakingsTemplate();

// The shift or cashier code field of a shift report over its list.
TCodeEdMlt* ShiftReportPicker(AppContext& ctx, QWidget* parent, const char* name, Dataset& list,
                              const QString& field, QList<GridColumn> columns);

// The picker's shift or cashier: the list's current row when the field holds text and
// the list rows; empty otherwise.
QString ChosenInPicker(const TCodeEdMlt* field);

class TFrmJs_ChangeClass : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmJs_ChangeClass(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryBanCi;
    Dataset qryOperator;
    Dataset qryCheckOutDetail;
    Dataset DbDetail;
    Dataset frVariables;

    QToolButton *BtnDesign = nullptr, *BtnPrint = nullptr, *BtnExport = nullptr;
    QDateEdit* EdtCheckDate = nullptr;
    TCodeEdMlt* EdtBanCiName = nullptr;
    TCodeEdMlt* EdtChecker = nullptr;
    QToolButton* btnSearch = nullptr;
    report::ReportPreview* frxPrv = nullptr;
    DbGrid* GridCheckOutDetail = nullptr;

    const ShiftTakings& takings() const { return m_takings; }
    const report::PreparedReport& prepared() const { return m_sheet.prepared(); }
    QString templatePath() const { return m_sheet.path(); }

    void btnSearchClick();
    void BtnPrintClick();
    void BtnDesignClick();
    void BtnExportClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ShiftTakingsLogic m_logic;
    ReportSheet m_sheet;
    ShiftTakings m_takings;
};

} // namespace korvane
