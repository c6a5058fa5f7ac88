// The room chooser TFrmPub_TransferToKF ("客房代收"): the occupied rooms and group bills of
// the hotel room module, the selected room's details and guest picture; "PgDn 确定" asks
// and answers the chosen room or group, "Esc 放弃" answers "n". Logic: TransferToKFLogic.
#pragma once

#include "TransferToKFLogic.h"
#include "ui/LogoForm.h"

#include <QHash>
#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace korvane {

class TFrmPub_TransferToKF : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_TransferToKF(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmPub_TransferToKF() override;

    // Read by the checkout window after the chooser closed.
    RoomTransferChoice Choice;

    QTabWidget* pgcMain = nullptr;
    QWidget *tsRoom = nullptr, *tsGroup = nullptr;
    QLabel* LblRoomID = nullptr;
    QLineEdit* EdtRoomID = nullptr;
    QTableWidget *grdRoom = nullptr, *grdGroup = nullptr;
    QLabel* ImgGuest = nullptr;
    // The selected room's details by column name: RoomID, CheckTypeID, BankName, ….
    QHash<QString, QLabel*> details;
    QPushButton *btnOK = nullptr, *btnClose = nullptr;

    // The rooms the filter leaves, in grid order.
    QList<QVariantMap> shownRooms() const;
    const QList<QVariantMap>& groups() const { return m_groups; }

    void EdtRoomIDChange();
    void btnOKClick();
    void btnCloseClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildRoomsPage();
    void buildGroupPage();
    void buildDetails(QWidget* parent, QGridLayout* grid);
    void fillRooms();
    void showRoom(int row);

    std::unique_ptr<TransferToKFLogic> m_logic;
    QList<QVariantMap> m_rooms, m_groups;
    QList<int> m_shown;
    QMap<QString, QString> m_banks, m_guarantees, m_kinds;
    bool m_opened = false;
};

} // namespace korvane
