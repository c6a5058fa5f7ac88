// The technician board TFrmSN_WaiterStatus (技师排钟): one big button per technician of the
// chosen group, coloured by his state, with the shift-card swipe field and the status of
// one technician. Logic: StatusBoardLogic, WaiterSwipes.
#pragma once

#include "StatusBoardLogic.h"
#include "WaiterRotation.h"
#include "ui/LogoForm.h"

#include <QList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class TFrmSN_WaiterStatus : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_WaiterStatus(AppContext& ctx, QWidget* parent = nullptr);

    QString CurrentGroupID;
    QList<BoardEntry> BoardEntries;
    int BoardCount = 0;
    bool RefreshEnabled = false;
    BoardPager pager;
    BoardSettings settings;

    QTreeWidget* tvGroup = nullptr;
    QGroupBox* boxBoard = nullptr;
    QList<QPushButton*> buttons; // D1 .. D56
    QList<QPushButton*> legendButtons;
    QPushButton *btnRefresh = nullptr, *btnExit = nullptr, *btnUp = nullptr, *btnDown = nullptr;
    QPushButton* lblWaiterCode = nullptr;
    QLineEdit* EdtWaiterCode = nullptr;
    QPlainTextEdit* MemoStatus = nullptr;
    QLabel* lblSwipe = nullptr;
    QLineEdit* EdtSwipe = nullptr;
    QPlainTextEdit* MemoSwipe = nullptr;
    QLabel* lblHint = nullptr;
    QTimer* WaiterTimer = nullptr;

    void BuildWaiterBoard();
    void ShowWaiterBoardPage(int page);
    void PaintWaiterButton(int slot, const QString& key, const QString& caption);
    void WaiterStatusText(const QString& code);
    void TimerRoutine();
    void RefreshClick();
    void SwipeEnter();
    void groupChanged(QTreeWidgetItem* item);
    void pageDown();
    void pageUp();
    StatusBoardLogic& logic() { return m_logic; }

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StatusBoardLogic m_logic;
    // Kept across refreshes, so its settings are read again only when they change.
    WaiterRotation m_engine;
};

} // namespace korvane
