// Manual punches and overtime: month lists on the HR list frame and their pop-up editors,
// both kinds built alike. Logic: KqRecordLogic.
#pragma once

#include "AttendanceLogic.h"
#include "HrRecords.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmKQ_HandWrite : public HrRecordList {
    Q_OBJECT
public:
    explicit TFrmKQ_HandWrite(AppContext& ctx, QWidget* parent = nullptr);
    void btnAddClick() override;
    void btnEditClick() override;
};

class TFrmKQ_OverTime : public HrRecordList {
    Q_OBJECT
public:
    explicit TFrmKQ_OverTime(AppContext& ctx, QWidget* parent = nullptr);
    void btnAddClick() override;
    void btnEditClick() override;
};

// What the two editors share; the kinds differ in their fields, texts and checks.
class KqRecordEditor : public HrRecordEditor {
    Q_OBJECT
public:
    struct Texts {
        QString navigateRefusal, auditQuestion;
    };
    KqRecordEditor(AppContext& ctx, Dataset& rows, const HrRecordKind& kind, const QString& mode,
                   Texts texts, QWidget* parent);

    KqRecordLogic kq;
    QPushButton *btnNew = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnAudit = nullptr;
    QPushButton* BtnEmploye = nullptr;
    QDateEdit* dtpCreateDate = nullptr;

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
    virtual void appendRecord() = 0;
    virtual QString check() const = 0;
    // The date editors into the row before a save, and back from it.
    virtual void takeDates();
    virtual void fillDates();
    QLineEdit* textField(QWidget* parent, const char* field, bool readOnly = false);
    // The employee's number, name and department in the first rows of the form.
    void addEmployeeRows(QGridLayout* g);
    void wireButtons();
    void editOnDateChange(QDateEdit* d);

    Texts m_texts;
};

class TFrmKQ_HandWriteDetail : public KqRecordEditor {
    Q_OBJECT
public:
    TFrmKQ_HandWriteDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);
    QComboBox* CmbQkType = nullptr;
    QLineEdit *EdtQkDate = nullptr, *EdtQkTime = nullptr;

protected:
    void appendRecord() override { kq.appendHandWrite(); }
    QString check() const override { return kq.checkHandWrite(); }
};

class TFrmKQ_OverTimeDetail : public KqRecordEditor {
    Q_OBJECT
public:
    TFrmKQ_OverTimeDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);
    QComboBox* CmbJbType = nullptr;
    QDateEdit* dtpJbDate = nullptr;
    QLineEdit *EdtJbStartTime = nullptr, *EdtJbEndTime = nullptr;

protected:
    void appendRecord() override { kq.appendOverTime(); }
    QString check() const override { return kq.checkOverTime(); }
    void takeDates() override;
    void fillDates() override;
};

} // namespace korvane
