// The HR record lists (awards, transfers, dimissions, leave) of one month and their
// editors. Logic: HrRecordsLogic. The award and leave editors also serve the
// pending-audit centre in mode "DBXAudit" over the centre's current row.
#pragma once

#include "HrListBase.h"
#include "HrRecordsLogic.h"
#include "ui/PopWin.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace korvane {

class FieldBinder;

// A month list of one record kind; the tree filters its rows.
class HrRecordList : public HrListWindow {
    Q_OBJECT
public:
    HrRecordList(AppContext& ctx, Dataset& rows, const HrRecordKind& kind, const QString& queryKey,
                 const QString& printTitle, QWidget* parent);

    HrRecordsLogic logic;

    void btnDelClick() override;
    void TvClick(const QString& node) override;

protected:
    void FormShow() override;
    void queryApplied() override;
};

class TFrmHR_AwardPunish : public HrRecordList {
    Q_OBJECT
public:
    explicit TFrmHR_AwardPunish(AppContext& ctx, QWidget* parent = nullptr);
    void btnAddClick() override;
    void btnEditClick() override;
};

class TFrmHR_Leave : public HrRecordList {
    Q_OBJECT
public:
    explicit TFrmHR_Leave(AppContext& ctx, QWidget* parent = nullptr);
    void btnAddClick() override;
    void btnEditClick() override;
};

class TFrmHR_DepartmentMove : public HrRecordList {
    Q_OBJECT
public:
    explicit TFrmHR_DepartmentMove(AppContext& ctx, QWidget* parent = nullptr);
    void btnAddClick() override;
    void btnEditClick() override;
};

class TFrmHR_Dimission : public HrRecordList {
    Q_OBJECT
public:
    explicit TFrmHR_Dimission(AppContext& ctx, QWidget* parent = nullptr);
    void btnAddClick() override;
    void btnEditClick() override;
};

// What the four editors share: the list's (or the centre's) rows, the binder, the
// stamp of the row's state and closing without saving.
class HrRecordEditor : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    HrRecordEditor(AppContext& ctx, Dataset& rows, const HrRecordKind& kind, const QString& mode,
                   QWidget* parent);

    QString Mode;
    Dataset& rows;
    HrRecordsLogic logic;
    QLabel* lblStamp = nullptr;

protected:
    void FormClose() override;
    // Employee picker: false when closed without a choice.
    bool pickEmployee(QString* sn, QString* name, QString* hotel, QString* dept, QString* deptName);
    QPushButton* addTool(const QString& name, const QString& caption, int at);
    void showStamp();

    FieldBinder* m_binder = nullptr;
};

class TFrmHR_AwardPunishDetail : public HrRecordEditor {
    Q_OBJECT
public:
    TFrmHR_AwardPunishDetail(AppContext& ctx, const QString& mode, Dataset& rows,
                             QWidget* parent = nullptr);
    // On the award list's rows.
    TFrmHR_AwardPunishDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);

    QPushButton *btnNew = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnAudit = nullptr;
    QPushButton *BtnEmploye = nullptr, *BtnKeMu = nullptr, *BtnZhaiYao = nullptr;
    QComboBox *CmbjcType = nullptr, *CmbJcMode = nullptr, *CmbAccount = nullptr;
    QGroupBox* GrpAccount = nullptr;
    QTextEdit* Edtmemo = nullptr;

    void btnNewClick();
    void btnPriorClick();
    void btnNextClick();
    void btnDelClick();
    void BtnSaveClick();
    void BtnEmployeClick();
    void BtnKeMuClick(bool subject);
    void setState();

protected:
    void FormShow() override;

private:
    // Saves a row being edited as "暂存" does before the editor moves off it; false (and
    // told why) when it may not be saved.
    bool savePending();
};

class TFrmHR_LeaveDetail : public HrRecordEditor {
    Q_OBJECT
public:
    TFrmHR_LeaveDetail(AppContext& ctx, const QString& mode, Dataset& rows,
                       QWidget* parent = nullptr);
    TFrmHR_LeaveDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);

    QPushButton *btnNew = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnAudit = nullptr;
    QPushButton* BtnEmploye = nullptr;
    QComboBox* CmbLeaveType = nullptr;
    QLineEdit *EdtStartTime = nullptr, *EdtEndTime = nullptr;
    QDateEdit *dtpCreateDate = nullptr, *dtpStartDate = nullptr, *dtpEndDate = nullptr;
    QRadioButton *rbDay = nullptr, *rbHour = nullptr;

    void btnNewClick();
    void btnPriorClick();
    void btnNextClick();
    void btnDelClick();
    void BtnSaveClick();
    void btnAuditClick();
    void BtnEmployeClick();
    void setState();

protected:
    void FormShow() override;

private:
    void fillDates();
    void takeDates();
};

class TFrmHR_DepartmentMoveDetail : public HrRecordEditor {
    Q_OBJECT
public:
    explicit TFrmHR_DepartmentMoveDetail(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton *BtnEmploye = nullptr, *BtnNewDepartment = nullptr;
    QComboBox* CmbNewType = nullptr;

    void BtnEmployeClick();
    void BtnNewDepartmentClick();
    void BtnSaveClick();
    void btnDelClick();

protected:
    void FormShow() override;
};

class TFrmHR_DimissionDetail : public HrRecordEditor {
    Q_OBJECT
public:
    explicit TFrmHR_DimissionDetail(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton* BtnEmploye = nullptr;
    QComboBox* CmbDimissionType = nullptr;

    void BtnEmployeClick();
    void BtnSaveClick();
    void btnDelClick();
};

} // namespace korvane
