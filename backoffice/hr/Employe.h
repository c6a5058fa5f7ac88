// The staff file: the employee list TFrmHR_Employe and the employee editor
// TFrmHR_EmployeDetail over the HR data module's employee query. Logic: EmployeLogic.
#pragma once

#include "EmployeLogic.h"
#include "HrListBase.h"
#include "ui/PopWin.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace korvane {

class FieldBinder;

class TFrmHR_Employe : public HrListWindow {
    Q_OBJECT
public:
    explicit TFrmHR_Employe(AppContext& ctx, QWidget* parent = nullptr);

    EmployeLogic logic;
    QCheckBox* chkAllEmploye = nullptr;

    void btnAddClick() override;
    void btnDelClick() override;
    void btnEditClick() override;
    void TvClick(const QString& node) override;

protected:
    void FormShow() override;

private:
    void openEditor(const QString& mode);
};

class TFrmHR_EmployeDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmHR_EmployeDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);

    QString Mode;
    Dataset& qryEmploye;
    EmployeLogic logic;

    QPushButton *btnNew = nullptr, *btnPrior = nullptr, *btnNext = nullptr;
    QLineEdit *EdtEmployeSN = nullptr, *EdtDepartmentName = nullptr, *EdtShiftCardPwd = nullptr;
    QPushButton* BtnDepartment = nullptr;
    QComboBox *CmbEmployeType = nullptr, *CmbWaiterLevel = nullptr;
    QGroupBox* GrpWaiter = nullptr;
    QTextEdit* EdtJianLi = nullptr;
    QLabel *ImgCard = nullptr, *ImgLife = nullptr;
    QPushButton *BtnLoadCard = nullptr, *BtnClearCard = nullptr, *BtnCameraCard = nullptr;
    QPushButton *BtnLoadLife = nullptr, *BtnClearLife = nullptr, *BtnCameraLife = nullptr;

    void btnNewClick();
    void btnPriorClick();
    void btnNextClick();
    void btnDelClick();
    void BtnSaveClick();
    void BtnDepartmentClick();
    // picture 0 the ID-card photo, 1 the life photo.
    void loadPicture(int picture);
    void clearPicture(int picture);
    void cameraPicture(int picture);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void showRow();
    void showPictures();
    void choosePicture(int picture, const QString& file);
    bool browsing();

    FieldBinder* m_binder = nullptr;
    // Files chosen or captured for the row being edited, per picture; empty: none.
    QString m_files[2];
    bool m_cleared[2] = {false, false};
};

} // namespace korvane
