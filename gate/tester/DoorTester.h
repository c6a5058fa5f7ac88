// The door-controller tester's one window: a technician opens a port, picks a controller
// by its address and runs single commands, reads and monitors its records, downloads
// holidays, time slices, cards and passwords, and runs the automatic test on one
// controller after another. Every result is a line of the result list.
//
// The controller calls block until the answer or the link's timeout, on the window's
// thread: a command runs to its end before the next event, as the buttons (disabled
// while it runs) promise the technician, and the timeout bounds the wait.
#pragma once

#include "TesterSettings.h"
#include "TesterTexts.h"
#include "ui/LogoForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTimer;
class QTreeWidget;

namespace korvane {

namespace gate {
class LinkDoorController;
}

class TFrmTest : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    // program.Ini, Cards.Ini and the key file of their protected values are in ctx's
    // program folder.
    explicit TFrmTest(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmTest() override;

    // Left part.
    QLineEdit* TxtEquptAddr = nullptr;
    QLineEdit* TxtValue = nullptr;
    QLineEdit* TxtCommName = nullptr;
    QLineEdit* TxtAddNum = nullptr;
    QLabel* LblTime = nullptr;
    QListWidget* LstValue = nullptr;
    QComboBox* CmbDoorPort = nullptr;
    QComboBox* CmbEquptType = nullptr;
    QPushButton* CmdPort = nullptr;
    QPushButton* CmdClosePort = nullptr;
    QPushButton* CmdGetAddr = nullptr;
    QPushButton* CmdReadST = nullptr;
    QPushButton* CmdWriteST = nullptr;
    QPushButton* CmdOpenDoor = nullptr;
    QPushButton* CmdWriteAddr = nullptr;
    QPushButton* CmdFormat = nullptr;
    QPushButton* CmdOpenDoorTime = nullptr;
    QPushButton* CmdSearchEqupt = nullptr;
    QPushButton* CmdReadSRF = nullptr;
    QCheckBox* ChkReaordAll = nullptr;
    QPushButton* CmdWatch = nullptr;
    QPushButton* CmdGetRecordCount = nullptr;
    QPushButton* CmdBeginRead = nullptr;
    QPushButton* CmdClear = nullptr;
    QPushButton* CmdExit = nullptr;
    QPushButton* CmdExtend = nullptr;
    // Automatic test.
    QCheckBox* ChkCreatAddr = nullptr;
    QCheckBox* ChkWriteTime = nullptr;
    QCheckBox* ChkMemorizer = nullptr;
    QCheckBox* ChkOpenDoorBut = nullptr;
    QCheckBox* ChkCompareTime = nullptr;
    QCheckBox* ChkReadData = nullptr;
    QCheckBox* ChkDoorState = nullptr;
    QCheckBox* ChkReaderPor = nullptr;
    QCheckBox* ChkOutPort = nullptr;
    QCheckBox* ChkNext = nullptr;
    QLineEdit* TxtTestCard = nullptr;
    QPushButton* CmdBeginTest = nullptr;
    // Tab panel.
    QWidget* PnlTabs = nullptr;
    QTabBar* TabSet = nullptr;
    QList<QWidget*> TabPanels;
    QDateEdit* DtpHoliday = nullptr;
    QComboBox* CmbHolidayLength = nullptr;
    QCheckBox* ChkEveryYear = nullptr;
    QTreeWidget* LstHoliday = nullptr;
    QPushButton* CmdHolidayClear = nullptr;
    QPushButton* CmdHolidayAdd = nullptr;
    QPushButton* CmdHolidayDown = nullptr;
    QComboBox* CmbWeekday = nullptr;
    QList<QComboBox*> CmbSliceBegin; // hour, minute of slices 1-4
    QList<QComboBox*> CmbSliceEnd;
    QPushButton* CmdSliceAdd = nullptr;
    QPushButton* CmdSliceDown = nullptr;
    QLineEdit* TxtCard = nullptr;
    QLineEdit* TxtPassword = nullptr;
    QDateEdit* DtpValid = nullptr;
    QCheckBox* ChkHoliday = nullptr;
    QCheckBox* ChkTimeLimit = nullptr;
    QCheckBox* ChkExtraPassword = nullptr;
    QTreeWidget* LstCards = nullptr;
    QPushButton* CmdCardAdd = nullptr;
    QPushButton* CmdCardClear = nullptr;
    QPushButton* CmdCardDown = nullptr;
    QLineEdit* TxtDoorPassword = nullptr;
    QTreeWidget* LstPasswords = nullptr;
    QPushButton* CmdPasswordAdd = nullptr;
    QPushButton* CmdPasswordDown = nullptr;
    QPushButton* CmdGetTimePise = nullptr;
    QPushButton* cmdReadNew = nullptr;
    QPushButton* CmdGetRecordInfo = nullptr;
    QTreeWidget* LstFileInfo = nullptr;
    QLineEdit* txtRecordIndex = nullptr;
    QPushButton* CmdGetIndexRecord = nullptr;
    QLineEdit* txtSetNewRecordCount = nullptr;
    QPushButton* CmdSetNewCount = nullptr;
    QPushButton* CmdReset = nullptr;
    QPushButton* CmdCloseFireBuzzer = nullptr;
    QPushButton* CmdGetDoorState = nullptr;
    QCheckBox* ChkAnnunciator = nullptr;
    QCheckBox* ChkFireHost = nullptr;
    QPushButton* CmdAnnunciatorOut = nullptr;
    QPushButton* CmdSetOverTime = nullptr;
    QPushButton* CmdAddCard = nullptr;
    QPushButton* CmdDeleteCard = nullptr;
    QPushButton* CmdSelectCard = nullptr;
    QCheckBox* ChkTimeAlarm = nullptr;
    QPushButton* CmdTimeAlarm = nullptr;
    QCheckBox* ChkDoorAlarm = nullptr;
    QPushButton* CmdDoorAlarm = nullptr;
    // Timers.
    QTimer* TmrShowTime = nullptr;
    QTimer* TmrWatch = nullptr;
    QTimer* TmrReadLog = nullptr;
    QTimer* TrmAutTest = nullptr;

    // Handlers (the buttons call them; tests may too).
    void CmdPortClick();
    void CmdClosePortClick();
    void CmdGetAddrClick();
    void CmdReadSTClick();
    void CmdWriteSTClick();
    void CmdOpenDoorClick();
    void CmdWriteAddrClick();
    void CmdFormatClick();
    void CmdOpenDoorTimeClick();
    void CmdSearchEquptClick();
    void CmdResetClick();
    void CmdCloseFireBuzzerClick();
    void CmdGetDoorStateClick();
    void CmdAnnunciatorOutClick();
    void CmdSetOverTimeClick();
    void CmdReadSRFClick();
    void CmdWatchClick();
    void CmdGetRecordCountClick();
    void CmdGetTimePiseClick();
    void CmdBeginReadClick();
    void cmdReadNewClick();
    void CmdGetRecordInfoClick();
    void CmdGetIndexRecordClick();
    void CmdSetNewCountClick();
    void CmdExtendClick();
    void CmdHolidayAddClick();
    void CmdHolidayDownClick();
    void CmdSliceAddClick();
    void CmdSliceDownClick();
    void CmdCardAddClick();
    void CmdCardClearClick();
    void CmdCardDownClick();
    void CmdPasswordAddClick();
    void CmdPasswordDownClick();
    void CmdAddCardClick();
    void CmdDeleteCardClick();
    void CmdSelectCardClick();
    void CmdTimeAlarmClick();
    void CmdDoorAlarmClick();
    void CmdBeginTestClick();
    void TabSetChange(int index);
    void TmrWatchTimer();
    void TmrReadLogTimer();
    void TrmAutTestTimer();

    // What the window holds.
    int deviceAddress() const { return m_address; }
    int lastResult() const { return m_lastResult; }
    bool succeeded() const { return m_success; }
    bool extended() const { return m_extended; }
    doortester::EquptType equptType() const;
    QStringList lines() const;
    // How many controllers the automatic test has run.
    int autoTestRuns() const { return m_autoRuns; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLeft(QWidget* host);
    void buildTabs(QWidget* host);
    void readSettings();
    void writeOption(const QString& section, const QString& key, bool on);
    void openPort(int port);
    void add(const QString& line);
    void addAll(const QStringList& lines);
    void toValueAndList(const QString& line);
    void begin();
    void end();
    void enableCommands(bool on);
    bool dv2046() const;
    bool withRetry(const std::function<void()>& command);
    void readLog();
    void showRecords(const QStringList& rows);
    void loadWeekday(int day);
    void loadCardsIni();
    void saveOnClose();
    void stopAutoTest();
    bool hasListedCard(const QString& card) const;
    bool cardNumber(const QString& text, quint32& card);

    std::unique_ptr<gate::LinkDoorController> m_dev;
    QList<QWidget*> m_commands; // everything enabled with an open port
    doortester::WeekSlices m_week;
    int m_address = 0;
    QString m_equptKey;
    bool m_hasDeviceInfo = false;
    int m_lastResult = 0;
    bool m_success = false;
    bool m_portOpen = false;
    bool m_running = false;
    bool m_testMode = false;
    // Cards.Ini's entries the start could not read, written back on close.
    QList<doortester::UnreadCard> m_unreadCards;
    bool m_silent = false;
    bool m_extended = true;
    qint16 m_clockCounter = 0;
    int m_autoRuns = 0;
    int m_weekday = 0;
};

} // namespace korvane
