// The attendance report windows over the ticked departments: the daily report that
// computes the day rows it lists, the monthly summary with its month detail, and the
// punch log with its report template. Logic: AttendanceReportLogic, DayReport.
#pragma once

#include "AttendanceReportLogic.h"
#include "DayReport.h"
#include "report/ReportEngine.h"
#include "ui/HRrightMain.h"
#include "ui/PopWin.h"

#include <QStyledItemDelegate>

class QCheckBox;
class QHBoxLayout;
class QVBoxLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace korvane {

class DbGrid;

namespace report {
class ReportPreview;
}

// Frame of the report windows: the range ("日期"/"月份" ... "至"), the find box shown by
// "查询" with "工号", "姓名" and the employee picker, the ticked tree whose every change
// runs Query(), and a grid with "导出数据".
class KqReportWindow : public TFrmPub_UntHRrightMain {
    Q_OBJECT
public:
    KqReportWindow(AppContext& ctx, bool months, QWidget* parent);

    QDateEdit *dtpFrom = nullptr, *dtpTo = nullptr;
    QWidget* pnlFind = nullptr;
    QLineEdit *EdtEmployeSN = nullptr, *EdtEmployeName = nullptr;
    QCheckBox* chkLeft = nullptr;
    QPushButton *btnFindOk = nullptr, *btnFindClose = nullptr, *btnPickEmploye = nullptr;
    QToolButton* btnExport = nullptr;
    DbGrid* DBGrid1 = nullptr;

    virtual void Query() = 0;
    ReportFilter filter() const;

protected:
    void FormShow() override;
    // "确定" in the find box; by default the query.
    virtual void btnFindOkClick() { Query(); }
    QHBoxLayout* rangeRow = nullptr;
    QVBoxLayout* body = nullptr;

private:
    bool m_months;
};

// Red text for the abnormal day rows of a grid over day rows.
class AbnormalDayDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit AbnormalDayDelegate(DbGrid* grid);
    bool isRed(int viewRow) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DbGrid* m_grid;
};

// The box shown while day reports are computed.
class TFrmKQ_Progress : public QWidget {
    Q_OBJECT
public:
    explicit TFrmKQ_Progress(QWidget* parent = nullptr);
    QLabel *lblCaption = nullptr, *lblTotal = nullptr, *lblDone = nullptr;
    QProgressBar *pbAnimate = nullptr, *pbProgress = nullptr;
    void start(const QString& date, int total);
    void advance(int done);
    void stop();
};

class TFrmKQ_QryReportLog : public KqReportWindow {
    Q_OBJECT
public:
    explicit TFrmKQ_QryReportLog(AppContext& ctx, QWidget* parent = nullptr);

    AttendanceReportLogic logic;
    Dataset qryReportLog;
    QCheckBox *chkLate = nullptr, *chkEarly = nullptr, *chkAbsent = nullptr;
    TFrmKQ_Progress* FrmProgress = nullptr;
    AbnormalDayDelegate* redRows = nullptr;
    QList<QLabel*> detailValues;
    int computed = 0; // day rows computed by the last run

    void Query() override;
    // Computes the day rows of the range for the ticked departments.
    void BuildReports();
    void DBGrid1DblClick();

protected:
    void btnFindOkClick() override;

private:
    void showDetail();
};

class TFrmKQ_HuiZongReport : public KqReportWindow {
    Q_OBJECT
public:
    explicit TFrmKQ_HuiZongReport(AppContext& ctx, QWidget* parent = nullptr);

    AttendanceReportLogic logic;
    Dataset qryHuiZong;

    void Query() override;
    void DBGrid1DblClick();
};

class TFrmKQ_ReportLogQuery : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmKQ_ReportLogQuery(AppContext& ctx, const QString& yymm, const QString& employeSn,
                          QWidget* parent = nullptr);

    AttendanceReportLogic logic;
    Dataset qryReportLog;
    DbGrid* DBGrid1 = nullptr;

protected:
    void FormShow() override;

private:
    QString m_yymm, m_sn;
};

class TFrmKQ_HistoryLog : public KqReportWindow {
    Q_OBJECT
public:
    explicit TFrmKQ_HistoryLog(AppContext& ctx, QWidget* parent = nullptr);

    AttendanceReportLogic logic;
    Dataset qryHistoryLog;
    QToolButton *btnMode = nullptr, *btnDesign = nullptr;
    QStackedWidget* pages = nullptr;
    report::ReportPreview* frPrv = nullptr;

    void Query() override;
    void btnModeClick();
    void btnDesignClick();
    QString templatePath() const;
    bool previewShown() const;

private:
    void loadReport();
    report::ReportData m_data;
    report::ReportTemplate m_template;
};

} // namespace korvane
