// The attendance-terminal windows: the registry with its device commands, the punch
// collection and the writing of employees' card numbers. Each window has a terminal of
// its own (createAttendanceTerminal) and keeps the numbers of its last connection.
// Logic: MachineRegistry, PunchCollection, CardWritingEmployees.
#pragma once

#include "AttendanceMachines.h"
#include "AttendanceTerminal.h"
#include "ui/HRrightMain.h"
#include "ui/PopWin.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvane {

class DbGrid;
class FieldBinder;

// The terminal grid's columns, shared by the three windows.
void showMachineGrid(DbGrid* grid, Dataset* machines);

class TFrmKQ_ZwjConfig : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    explicit TFrmKQ_ZwjConfig(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryMachine;
    MachineRegistry logic;
    std::unique_ptr<AttendanceTerminal> terminal;
    TerminalLink link;

    DbGrid* DBGrid1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLineEdit *EdtMachineID = nullptr, *EdtMachineName = nullptr, *EdtIPAddress = nullptr,
              *EdtPort = nullptr, *EdtAdministrator = nullptr;
    QComboBox *cmbLinkMode = nullptr, *cmbComNumber = nullptr, *cmbLinkRate = nullptr;
    QPushButton *btnAdd = nullptr, *btnConnect = nullptr, *btnSyncTime = nullptr, *btnClearLog = nullptr,
                *btnClearData = nullptr, *btnRestart = nullptr, *btnReadInfo = nullptr;
    // "用户总数:" ... "序列号:" values, in the order they are read.
    QList<QLabel*> infoValues;

    void btnAddClick();
    void BtnSaveClick();
    void btnDelClick();
    void btnConnectClick();
    void btnSyncTimeClick();
    void btnClearLogClick();
    void btnClearDataClick();
    void btnRestartClick();
    void btnReadInfoClick();
    // Shows the editors of the row's connection kind.
    void layoutLinkMode();

protected:
    void FormShow() override;

private:
    bool haveRow();
    // A row, and the connection made to it; says what is missing otherwise.
    bool connectedToRow();
    void report(bool ok, const QString& success, const QString& failure);
    FieldBinder* m_binder = nullptr;
    QList<QWidget*> m_tcpWidgets, m_serialWidgets;
};

class TFrmKQ_ReadZwjData : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    explicit TFrmKQ_ReadZwjData(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryMachine;
    MachineRegistry logic;
    std::unique_ptr<AttendanceTerminal> terminal;
    TerminalLink link;

    DbGrid* DBGrid1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton *btnConnect = nullptr, *btnCollect = nullptr, *btnClearLog = nullptr;

    void btnConnectClick();
    void btnCollectClick();
    void btnClearLogClick();

protected:
    void FormShow() override;
};

class TFrmKQ_EmployeWriteCard : public TFrmPub_UntHRrightMain {
    Q_OBJECT
public:
    explicit TFrmKQ_EmployeWriteCard(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryMachine;
    MachineRegistry logic;
    CardWritingEmployees employees;
    std::unique_ptr<AttendanceTerminal> terminal;
    TerminalLink link;

    QDateEdit* dtpWorkDate = nullptr;
    QLineEdit* EdtEmployeSN = nullptr;
    QPushButton *btnPickEmploye = nullptr, *btnConnect = nullptr, *btnWriteCard = nullptr;
    DbGrid *DBGridMachine = nullptr, *DBGridEmploye = nullptr;

    void TvChange();
    void btnFindClick();
    void btnConnectClick();
    void btnWriteCardClick();

protected:
    void FormShow() override;

private:
    QString workDate() const;
};

} // namespace korvane
