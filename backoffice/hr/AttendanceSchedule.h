// The schedule windows: the browser with its calendar and spreadsheet export, the editor
// that schedules, copies and deletes months of many employees, the day-by-day change
// window and the swap of two employees' months. Logic: ScheduleLogic.
#pragma once

#include "ScheduleLogic.h"
#include "ui/HRrightMain.h"
#include "ui/PopWin.h"

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace korvane {

class DbGrid;

// The keys of the ticked nodes in tree order (a department's DepartmentSN, a branch's
// HotelID followed by "Corp"), for DepartmentCondition.
QStringList CheckedDepartmentList(QTreeWidget* tree);
// Gives every node an unticked box and opens the tree.
void MakeTreeCheckable(QTreeWidget* tree);

class TFrmKQ_PaiBan : public TFrmPub_UntHRrightMain {
    Q_OBJECT
public:
    explicit TFrmKQ_PaiBan(AppContext& ctx, QWidget* parent = nullptr);

    ScheduleLogic logic;
    Dataset qryPaiBan;
    DbGrid* DBGrid1 = nullptr;
    QTableWidget* sgCalendar = nullptr;
    QDateEdit *dtpFrom = nullptr, *dtpTo = nullptr;
    QWidget* pnlFind = nullptr;
    QLineEdit *EdtEmployeSN = nullptr, *EdtEmployeName = nullptr;
    QCheckBox* chkLeft = nullptr;
    QPushButton *btnFindOk = nullptr, *btnFindClose = nullptr, *btnPickEmploye = nullptr;
    QToolButton *btnGaiBan = nullptr, *btnHuanBan = nullptr, *btnExcel = nullptr;
    // Opens a written file with the desktop's handler.
    std::function<void(const QString& path)> openDocument;

    void Query();
    void showCalendar();
    void btnAddClick();
    void btnDelClick();
    void btnGaiBanClick();
    void btnHuanBanClick();
    void btnExcelClick();

protected:
    void FormShow() override;
};

// What the two tree dialogs share: a ticked list of employees with a tick-all box above.
struct ScheduleList {
    QListWidget* list = nullptr;
    QCheckBox* all = nullptr;
    QLabel* count = nullptr;
    QList<ScheduleLine> lines;
    void fill(const QList<ScheduleLine>& rows, const QString& countCaption);
    QList<ScheduleLine> ticked() const;
};

class TfrmKQ_PaiBanDetail : public TFrmPub_UntHRrightMain {
    Q_OBJECT
public:
    explicit TfrmKQ_PaiBanDetail(AppContext& ctx, QWidget* parent = nullptr);

    ScheduleLogic logic;
    QDateEdit* dtpMonth = nullptr;
    DbGrid* DBGridBanCi = nullptr;
    QTableWidget* sgCalendar = nullptr;
    ScheduleList unscheduled, scheduled;
    QToolButton *btnManual = nullptr, *btnCopy = nullptr, *btnDelScheduled = nullptr;

    QString month() const;
    void reloadLists();
    void layoutCalendar();
    void btnManualClick();
    void btnCopyClick();
    void btnDelScheduledClick();

protected:
    void FormShow() override;

private:
    QString node() const;
};

class TFrmKQ_GaiBanDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmKQ_GaiBanDetail(AppContext& ctx, const QString& yymm, const QString& employeSn,
                        QWidget* parent = nullptr);

    ScheduleLogic logic;
    Dataset qryEmployeBC;
    QList<QLabel*> dayLabels;
    QList<QLineEdit*> dayEdits;
    QList<QPushButton*> dayButtons;

    void dayButtonClick(int day);
    void BtnSaveClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QString m_yymm, m_sn;
    QLabel* m_title = nullptr;
};

class TfrmKQ_HuanBAndetail : public TFrmPub_UntHRrightMain {
    Q_OBJECT
public:
    explicit TfrmKQ_HuanBAndetail(AppContext& ctx, QWidget* parent = nullptr);

    ScheduleLogic logic;
    QDateEdit *dtpLeft = nullptr, *dtpRight = nullptr;
    ScheduleList left, right;
    QToolButton* btnHuanBan = nullptr;

    void reloadLists();
    void btnHuanBanClick();

protected:
    void FormShow() override;
};

} // namespace korvane
