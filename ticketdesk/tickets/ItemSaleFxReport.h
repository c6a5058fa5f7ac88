// 销售分析表 (TFrmQT_ItemSaleFxReport): the items the ticket office sold over a range of
// business days, by item type or by accounting category, optionally for one sales point,
// as a report in the window. Logic: openItemSales (TicketReportsLogic).
#pragma once

#include "ReportSheet.h"
#include "TicketReportsLogic.h"
#include "ui/RightMain.h"

class QDateEdit;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace korvane {

namespace report {
class ReportPreview;
}

// The by-item-type layout the window shows when ReportFile/JS/ItemSaleDetail.kvr is missing.
QString BuiltInItemSaleTemplate();

class TFrmQT_ItemSaleFxReport : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmQT_ItemSaleFxReport(AppContext& ctx, QWidget* parent = nullptr);

    Dataset RptHead;
    Dataset frVariables;

    QToolButton *BtnDesign = nullptr, *BtnExport = nullptr, *BtnPrint = nullptr;
    QDateEdit* EdtBeginDate = nullptr;
    QDateEdit* EdtEndDate = nullptr;
    QRadioButton* RbItemType = nullptr;
    QRadioButton* RbHeSuanType = nullptr;
    QLineEdit* EdtPosName = nullptr;
    QToolButton* btnSearch = nullptr;
    report::ReportPreview* frxPrv = nullptr;

    const report::PreparedReport& prepared() const { return sheet().prepared(); }
    QString templatePath() const { return sheet().path(); }

    void btnSearchClick();
    void BtnDesignClick();
    void BtnExportClick();
    void BtnPrintClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The template of the chosen grouping.
    const ReportSheet& sheet() const;
    ReportSheet& sheet();
    ReportSheet m_byType, m_byCategory;
};

} // namespace korvane
