// The floor station's main window (TFrmOv_LouMian): the room and bed board of 49 buttons
// with its hall bar and pages, the three side lists, the legend and the floor's commands
// (FloorCommands), each typed as a key anywhere in the window. A timer refreshes the board;
// the refresh gate holds the timer off while a dialog of the window is open.
#pragma once

#include "FloorBoardLogic.h"
#include "FloorCommands.h"
#include "db/Dataset.h"
#include "ui/LogoForm.h"

#include <QList>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;

namespace korvane {

class FrontDesk;

class TFrmOv_LouMian : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_LouMian(FrontDesk& desk, QWidget* parent = nullptr);
    ~TFrmOv_LouMian() override;

    // Frameless over the whole screen, as the program runs it.
    void showAsMainWindow();

    // The wait before each refresh reads the board, in milliseconds.
    int RefreshDelayMs = 1000;

    // Window state.
    bool isPresent() const { return m_present; }
    bool refreshGateOpen() const { return m_gate; }
    QString HallFilter = QStringLiteral("all");
    int CurrentPage = 1;
    QList<FloorRoomEntry> RoomEntries;
    QString MachineName;
    QString DialogResult;

    // Controls.
    QLabel* SoftLogoImg = nullptr;
    QLabel* LabelOperator = nullptr;
    QLabel* LabelBzDate = nullptr;
    QWidget* HallBar = nullptr;
    QButtonGroup* btnHandGroup = nullptr;
    QButtonGroup* ItemPancelChoice = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QTimer* RefurbishRoomTimerAlert = nullptr;
    // Single shot: the wait of RefreshDelayMs between a refresh's start and its reads.
    QTimer* RefreshDelay = nullptr;
    QWidget* ToDoPanel = nullptr; // "待确认" with its "取消"
    QPushButton* btnCancel = nullptr;
    QTableView* grdWaitStart = nullptr;
    QTableView* grdToDo = nullptr;
    QTableView* grdDaoPai = nullptr;
    QMenu* PopOther = nullptr;
    Dataset qryWaitStart, qryToDo, qryDaoPai;

    QPushButton* roomButton(int number) const; // 1..49
    static const FloorCommand* command(const QString& objectName);
    // A command whose window no later build has registered yet is shown disabled.
    bool commandAvailable(const FloorCommand& command) const;

    void BuildRoomStatusList();
    void ShowRoomPage(int page);
    void PaintRoomButton(int number, const QString& code, const QString& text);
    void LoadFloorSideGrids();
    void OpenWalkInDispatch(const QString& room);
    // A full room's running services, to end them.
    void OpenRoomServices(const QString& room);
    void ChangeRoomState(const QString& code);

    // Starts the refresh: its wait, or the reads at once without one. A refresh already
    // waiting is not started again.
    void RefurbishRoomTimerAlertTimer();
    // The wait's end: reads the board unless the gate closed meanwhile.
    void RefreshDelayTimer();
    void btnShuXinStatusClick();
    void btnHandGroupChange(QAbstractButton* button);
    void ItemPancelChoiceChange(int number);
    void btnUpClick();
    void btnDownClick();
    void btnCancelClick();
    void btnLoginClick();
    void CommandClick(const FloorCommand& command);
    // Statements the board's reads have sent since the window opened.
    int boardQueryCount() const { return m_board.queryCount(); }

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildCommands();
    QWidget* buildLegend();
    QWidget* buildBoard();
    QWidget* buildSideLists();
    void buildHallBar();
    void showLabels();
    void showLogo();
    void runModal(const FloorCommand& command);
    void roomStateDialog(const QString& code);

    FrontDesk& m_desk;
    FloorBoardLogic m_board;
    QHBoxLayout* m_hallLayout = nullptr;
    QList<QPushButton*> m_rooms;
    bool m_present = false;
    bool m_gate = false;
};

} // namespace korvane
