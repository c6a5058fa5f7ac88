// The quick lookup TFrmOv_QuickStatusFind (状态通道): a technician, a room-bed, a hand-tag or
// the room-beds with a number of free beds, answered as lines in one memo.
// Logic: QuickStatusLogic and the technician board's status text.
#pragma once

#include "QuickStatusLogic.h"
#include "StatusBoardLogic.h"
#include "ui/LogoForm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvane {

class TFrmOv_QuickStatusFind : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_QuickStatusFind(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton *lblWaiter = nullptr, *lblRoom = nullptr, *lblTag = nullptr, *lblFree = nullptr;
    QLineEdit *EdtWaiter = nullptr, *EdtRoom = nullptr, *EdtTag = nullptr, *EdtFree = nullptr;
    QPlainTextEdit* MemoStatus = nullptr;
    QPushButton* btnExit = nullptr;

    // Asks the question of the field.
    void ask(QLineEdit* field);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QuickStatusLogic m_logic;
    StatusBoardLogic m_board;
};

} // namespace korvane
