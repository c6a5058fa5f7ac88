// The technician reservations: the list TFrmOv_WaiterDaoPai (">>技师预约 ") and the editor
// TFrmSN_WaiterDaoPaiDetail ("技师预约"). Logic: WaiterReservationLogic.
#pragma once

#include "WaiterReservationLogic.h"
#include "db/Dataset.h"
#include "ui/RightMain.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace korvane {

class DbGrid;

// Editor run by the list for one entry. Set Mode and Key before it is shown: FormShow reads them,
// and it changes Mode from "mod" to "add" when the row is gone. Use a new object for each entry,
// since Result and the disabled state of EdtWaiter are not reset.
class TFrmSN_WaiterDaoPaiDetail : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    TFrmSN_WaiterDaoPaiDetail(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs: "add" or "mod", and the row key for "mod".
    QString Mode = QStringLiteral("add");
    // OpLsh of the reservation to edit; not used in mode "add".
    qint64 Key = 0;
    // "CN", "CW" or "CZ". Change it through setOrderType(), or the buttons show another kind than
    // the one that is saved.
    QString OrderType = QStringLiteral("CW");
    // "y" after a save.
    QString Result;

    Dataset qryFind;
    // The window owns its widgets through the Qt parent link, so these pointers must not be
    // deleted.
    QLineEdit *EdtWaiter = nullptr, *EdtSnHand = nullptr, *EdtRoom = nullptr, *EdtPhone = nullptr,
              *EdtClient = nullptr, *EdtItem = nullptr, *EdtDuty = nullptr, *EdtMemo = nullptr,
              *EdtJieDai = nullptr, *EdtRealArrive = nullptr, *EdtCreate = nullptr,
              *EdtOperator = nullptr;
    QTimeEdit* TimeOrder = nullptr;
    QPushButton *LabelWaiter = nullptr, *btnPlus = nullptr, *btnClear = nullptr,
                *LabelSnHand = nullptr, *LabelRoom = nullptr, *LabelClient = nullptr,
                *LabelMemo = nullptr, *LabelDuty = nullptr, *LabelJieDai = nullptr,
                *LabelItem = nullptr;
    QPushButton *btnCN = nullptr, *btnCW = nullptr, *btnCZ = nullptr, *btnFind = nullptr,
                *btnSave = nullptr, *btnExit = nullptr;
    DbGrid* GridFind = nullptr;

    void setOrderType(const QString& type);
    void FindClick();
    void PhoneEnter();
    void SaveClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildFields();
    void buildCaptionButtons();
    void buildCommandButtons();
    void wireCommandButtons();
    void wirePickers();
    void wireEnterKeys();
    void layOut();
    QString pickEmployee();
    WaiterReservationLogic m_logic;
};

// List of the pending reservations, filtered by the beginning of the technician code and of the
// room-bed. Edit, delete and dispatch act on the current row of qryList and do nothing when it is
// empty.
class TFrmOv_WaiterDaoPai : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmOv_WaiterDaoPai(AppContext& ctx, QWidget* parent = nullptr);

    // Opens the quick dispatch with the reservation's order type, room-bed and
    // technician; returns its result ("y" saved). Wired by the program.
    std::function<QString(const QString& orderType, const QString& hand, const QString& waiter)>
        QuickDispatch;

    Dataset qryList;
    DbGrid* Grid = nullptr;
    QPushButton *LabelWaiter = nullptr, *LabelHand = nullptr;
    QLineEdit *EdtWaiter = nullptr, *EdtHand = nullptr;
    QToolButton *btnEdit = nullptr, *btnDispatch = nullptr;

    void reload();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void DispatchClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WaiterReservationLogic m_logic;
};

} // namespace korvane
