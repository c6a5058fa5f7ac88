// The attendance parameters window and the shift windows: list, editor, viewer and picker.
// Logic: KqConfigLogic, KqShiftLogic.
#pragma once

#include "AttendanceLogic.h"
#include "ui/PopWin.h"
#include "ui/QryWin.h"
#include "ui/RightMain.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvane {

class DbGrid;
class FieldBinder;

class TfrmKQ_Config : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    explicit TfrmKQ_Config(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryConfig;
    KqConfigLogic logic;
    QCheckBox* chkAutoCaiJ = nullptr;
    QComboBox* cmbBackFileFormat = nullptr;
    QLineEdit *EdtBackFilePath = nullptr, *EdtBackupPath = nullptr;
    QPushButton *btnBackFilePath = nullptr, *btnBackupPath = nullptr;

    void BtnSaveClick();

protected:
    void FormShow() override;

private:
    FieldBinder* m_binder = nullptr;
};

// The shift grid's columns, shared by the list and the schedule editor.
void showShiftGrid(DbGrid* grid, Dataset* shifts);

class TFrmKQ_BanCi : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmKQ_BanCi(AppContext& ctx, QWidget* parent = nullptr);

    KqShiftLogic logic;
    DbGrid* DBGrid1 = nullptr;

    void btnAddClick();
    void btnEditClick();
    void btnDelClick();

protected:
    void FormShow() override;
};

class TFrmKQ_BanCiDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmKQ_BanCiDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);

    QString Mode;
    KqShiftLogic logic;
    QLineEdit* DBNumberEditEh1 = nullptr; // the shift minutes

    void BtnSaveClick();
    // Fills the shift minutes from the periods' times.
    void DBNumberEditEh1DblClick();

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldBinder* m_binder = nullptr;
};

class TFrmKQ_BanCiQuery : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    TFrmKQ_BanCiQuery(AppContext& ctx, const QString& bcNo, QWidget* parent = nullptr);
    Dataset qryBanCi;

protected:
    void FormShow() override;

private:
    QString m_bcNo;
    FieldBinder* m_binder = nullptr;
};

class TFrmKQ_BanCiSelect : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    explicit TFrmKQ_BanCiSelect(AppContext& ctx, QWidget* parent = nullptr);

    // In and out: the chosen shift's number and name.
    QString BcNo, BcName;
    Dataset qryBanCi;
    DbGrid* DBGrid1 = nullptr;

    void BtnSaveClick();
    void BtnExitClick() override;

protected:
    void FormShow() override;
};

} // namespace korvane
