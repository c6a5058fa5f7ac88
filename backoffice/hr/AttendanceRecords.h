// Manual punches and overtime: month lists on the HR list frame and their pop-up editors,
// both kinds built alike. Logic: KqRecordLogic.
#pragma once

#include "AttendanceLogic.h"
#include "HrRecords.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;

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
class KqRecordEditor : public HrBrowseEditor {
    Q_OBJECT
public:
    KqRecordEditor(AppContext& ctx, Dataset& rows, const HrRecordKind& kind, const QString& mode,
                   const QString& moveRefusal, const QString& auditQuestion, QWidget* parent);

    KqRecordLogic kq;

    void BtnSaveClick() override;
    void btnAuditClick() override;

protected:
    virtual QString check() const = 0;
    // The employee's number, name and department in the first rows of the form.
    void addEmployeeRows(QGridLayout* g);

    QString m_auditQuestion;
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
