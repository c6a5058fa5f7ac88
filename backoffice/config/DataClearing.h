// The data-clearing window and the database backup window.
#pragma once

#include "DataClearingLogic.h"
#include "ui/RightMain.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmSys_ClearData : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmSys_ClearData(AppContext& ctx, QWidget* parent = nullptr);

    config::DataClearingLogic logic;
    QComboBox* EdtBuziID = nullptr;
    QDateEdit* EdtStartDate_1 = nullptr;
    QDateEdit* EdtEndDate_1 = nullptr;
    QDateEdit* EdtStartDate_2 = nullptr;
    QDateEdit* EdtEndDate_2 = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnClearCK = nullptr;
    QPushButton* fcShapeBtn2 = nullptr;

    void btnClearClick();
    void btnClearCKClick();
    void fcShapeBtn2Click();

protected:
    void FormShow() override;
};

class TFrmSys_DataBase : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmSys_DataBase(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* edtBackUpDirFile = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    // Where the file goes: [Korvane] BackupDir, or "backup" beside the program.
    QString folder() const;

    void SpeedButton3Click();

protected:
    void FormShow() override;
};

} // namespace korvane
