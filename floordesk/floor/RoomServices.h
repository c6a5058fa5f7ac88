// The services a full room holds, reached from its button on the floor board: the floor
// ends one when the guest leaves the bed (落钟), which gives the bed back and the
// technician to his queue.
#pragma once

#include "FloorBoardLogic.h"
#include "ui/LogoForm.h"

class QPushButton;
class QTableWidget;

namespace korvane {

class TFrmSN_RoomServices : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    TFrmSN_RoomServices(AppContext& ctx, FloorBoardLogic& board, const QString& room,
                        QWidget* parent = nullptr);

    QString Result = QStringLiteral("n"); // "y" once a service was ended
    QTableWidget* GrdServices = nullptr;
    QPushButton* BtnEnd = nullptr;
    QPushButton* BtnExit = nullptr;

    void EndClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();

    FloorBoardLogic& m_board;
    QString m_room;
    QList<FloorBoardLogic::RoomService> m_services;
};

} // namespace korvane
