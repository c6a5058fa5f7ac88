// The data-clearing window and the database backup window.
#pragma once

#include "DataClearingLogic.h"
#include "ui/RightMain.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class TCodeEdMlt;

class TFrmSys_ClearData : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmSys_ClearData(AppContext& ctx, QWidget* parent = nullptr);

    config::DataClearingLogic logic;
    // The active modules; choosing one in the venue box makes it the current row.
    Dataset qryBuziType;
    TCodeEdMlt* EdtBuziID = nullptr;
    // The chosen module's code, or empty when the box names none.
    QString chosenModule();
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
    // The venue box's drop-down lists the modules by name only.
    bool eventFilter(QObject* watched, QEvent* event) override;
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
