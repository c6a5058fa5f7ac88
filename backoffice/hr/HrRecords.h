// The HR record lists (awards, transfers, dimissions, leave) of one month and their
// editors. Logic: HrRecordsLogic. The award and leave editors also serve the
// pending-audit centre in mode "DBXAudit" over the centre's current row.
#pragma once

#include "HrListBase.h"
#include "HrRecordsLogic.h"
#include "ui/PopWin.h"

class QComboBox;
class QGridLayout;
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
// stamp of the row's state, the employee picker and closing without saving.
class HrRecordEditor : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    HrRecordEditor(AppContext& ctx, Dataset& rows, const HrRecordKind& kind, const QString& mode,
                   QWidget* parent);

    QString Mode;
    Dataset& rows;
    HrRecordsLogic logic;
    QLabel* lblStamp = nullptr;
    QPushButton* BtnEmploye = nullptr;

protected:
    void FormClose() override;
    // Employee picker: false when closed without a choice.
    bool pickEmployee(QString* sn, QString* name, QString* hotel, QString* dept, QString* deptName);
    // Picks an employee into the row's employee fields (editing it); false when closed without
    // one, or, with named, when the one picked lacks a name or a department.
    bool takeEmployee(bool named = false);
    QPushButton* addTool(const QString& name, const QString& caption, int at);
    void showStamp();
    // An edit named "Edt" + field, bound to the row's field.
    QLineEdit* textField(QWidget* parent, const char* field, bool readOnly = false);
    // A bound field with its "..." picker button beside it, as one cell of a form.
    QWidget* withPicker(QWidget* parent, const char* field, bool readOnly, const QString& buttonName,
                        QPushButton** button, int buttonWidth = 40);
    // The employee's number (with BtnEmploye), name and department in the first rows of the form.
    void addEmployeeRows(QGridLayout* g, const QString& numberCaption, int buttonWidth = 40);

    FieldBinder* m_binder = nullptr;
};

// An editor that pages through the month's records with "新增", "前项", "后项" and "审核":
// the award, leave, punch and overtime editors.
class HrBrowseEditor : public HrRecordEditor {
    Q_OBJECT
public:
    // What a move is refused with while the row is being edited.
    struct MoveRefusals {
        QString prior, next;
    };
    HrBrowseEditor(AppContext& ctx, Dataset& rows, const HrRecordKind& kind, const QString& mode,
                   MoveRefusals refusals, QWidget* parent);

    QPushButton *btnNew = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnAudit = nullptr;
    QDateEdit* dtpCreateDate = nullptr;

    void btnNewClick();
    void btnPriorClick();
    void btnNextClick();
    virtual void btnDelClick();
    virtual void BtnSaveClick() = 0;
    virtual void btnAuditClick() = 0;
    virtual void BtnEmployeClick();
    virtual void setState();

protected:
    void FormShow() override;
    virtual void appendRecord() = 0;
    // Whether the editor may move off the row; refuses with the text while it is edited.
    virtual bool mayLeaveRow(const QString& refusal);
    // The date editors into the row before a save, and back from it.
    virtual void takeDates();
    virtual void fillDates();
    // A date picked on a browsed record starts its edit, as typing in a field does.
    void editOnDateChange(QDateEdit* d);
    // The tool buttons and BtnEmploye to their handlers, and the editor's size.
    void wireButtons();

    MoveRefusals m_refusals;
};

class TFrmHR_AwardPunishDetail : public HrBrowseEditor {
    Q_OBJECT
public:
    TFrmHR_AwardPunishDetail(AppContext& ctx, const QString& mode, Dataset& rows,
                             QWidget* parent = nullptr);
    // On the award list's rows.
    TFrmHR_AwardPunishDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);

    QPushButton *BtnKeMu = nullptr, *BtnZhaiYao = nullptr;
    QComboBox *CmbjcType = nullptr, *CmbJcMode = nullptr, *CmbAccount = nullptr;
    QGroupBox* GrpAccount = nullptr;
    QTextEdit* Edtmemo = nullptr;

    void btnDelClick() override;
    void BtnSaveClick() override;
    // An award is approved by its save, when the user may approve.
    void btnAuditClick() override { BtnSaveClick(); }
    void BtnKeMuClick(bool subject);
    void setState() override;

protected:
    void FormShow() override;
    void appendRecord() override { logic.appendAward(); }
    // Saves a row being edited as "暂存" does before the editor moves off it; false (and
    // told why) when it may not be saved.
    bool mayLeaveRow(const QString& refusal) override;
};

class TFrmHR_LeaveDetail : public HrBrowseEditor {
    Q_OBJECT
public:
    TFrmHR_LeaveDetail(AppContext& ctx, const QString& mode, Dataset& rows,
                       QWidget* parent = nullptr);
    TFrmHR_LeaveDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);

    QComboBox* CmbLeaveType = nullptr;
    QLineEdit *EdtStartTime = nullptr, *EdtEndTime = nullptr;
    QDateEdit *dtpStartDate = nullptr, *dtpEndDate = nullptr;
    QRadioButton *rbDay = nullptr, *rbHour = nullptr;

    void BtnSaveClick() override;
    void btnAuditClick() override;
    void BtnEmployeClick() override;
    void setState() override;

protected:
    void appendRecord() override { logic.appendLeave(); }
    void fillDates() override;
    void takeDates() override;
};

class TFrmHR_DepartmentMoveDetail : public HrRecordEditor {
    Q_OBJECT
public:
    explicit TFrmHR_DepartmentMoveDetail(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton* BtnNewDepartment = nullptr;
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

    QComboBox* CmbDimissionType = nullptr;
    QDateEdit *dtpAuditDate = nullptr, *dtpLeaveDate = nullptr;

    void BtnEmployeClick();
    void BtnSaveClick();
    void btnDelClick();
};

} // namespace korvane
