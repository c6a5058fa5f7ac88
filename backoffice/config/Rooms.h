// Rooms and beds: the docked list TFrmSN_RoomSet and its editor TFrmSN_RoomSetDetail, and
// the frames the desk and hand-tag windows share with them: a list of one type's rows
// under a type tree, and a modal editor working on the list's own dataset. Logic:
// RoomsLogic, DesksLogic, HandTagsLogic (RoomsLogic.h).
#pragma once

#include "RoomsLogic.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;
class FieldBinder;
class RadioGroup;

// A docked list: type tree `tv` beside the grid `DBGridWater` of the chosen type's rows.
class TFrmVenue_TypeList : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    TFrmVenue_TypeList(AppContext& ctx, QWidget* parent, const QString& page,
                       const QString& treeCaption);

    QTreeWidget* tv = nullptr;
    DbGrid* DBGridWater = nullptr;
    QToolButton* BtnEdit = nullptr;

    void fillTree(const QList<venue::TypeNode>& nodes);
    virtual void ShowDetailForm(const QString& mode) = 0;
    void btnAddClick() { ShowDetailForm(QStringLiteral("add")); }
    void BtnSaveClick();
    // Deletes the grid's current row after "要删除该记录吗?".
    void btnDelClick();

    virtual void tvChange(const QString& code) = 0;

protected:
    virtual Dataset& rows() = 0;
    // The reason a row may not be deleted; empty when it may.
    virtual QString deleteRefusal() { return {}; }
};

// A modal editor of the list's current row, with 新增, previous and next.
class TFrmVenue_RowEditor : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmVenue_RowEditor(AppContext& ctx, Dataset& rows, const QString& mode, QWidget* parent);
    ~TFrmVenue_RowEditor() override;

    QString Mode;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QPushButton* btnChoiceItem = nullptr;

    void SpeedButton2Click();
    void SpeedButton4Click() { moveRow(-1); }
    void SpeedButton5Click() { moveRow(1); }
    virtual void BtnSaveClick() = 0;
    virtual void btnChoiceItemClick() = 0;
    void btnDelClick();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    virtual void appendDefaults() = 0;
    virtual QString refuseNew() const { return QStringLiteral("请先保存，再新增!"); }
    virtual void openLookups() {}
    void moveRow(int step);

    QLineEdit* addEdit(const QString& name, const QString& label, const QString& field);
    QCheckBox* addCheck(const QString& name, const QString& caption, const QString& field);
    QFormLayout* form = nullptr;
    FieldBinder* binder = nullptr;
    Dataset& m_rows;
};

class TFrmSN_RoomSet : public TFrmVenue_TypeList {
    Q_OBJECT
public:
    explicit TFrmSN_RoomSet(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryRoomDetail;
    RoomsLogic logic;

    void RoomTypeTree();
    void ShowRoomDetail() { logic.ShowRoomDetail(); }
    void ShowDetailForm(const QString& mode) override;
    void tvChange(const QString& code) override;

protected:
    void FormShow() override;
    Dataset& rows() override { return qryRoomDetail; }
    QString deleteRefusal() override { return logic.removeCheck(); }
};

class TFrmSN_RoomSetDetail : public TFrmVenue_RowEditor {
    Q_OBJECT
public:
    TFrmSN_RoomSetDetail(AppContext& ctx, RoomsLogic& logic, const QString& mode,
                         QWidget* parent = nullptr);

    Dataset qryFloor, qryMokuan;
    QComboBox* cbFloor = nullptr;
    QComboBox* cbMokuan = nullptr;
    RadioGroup* rgUse = nullptr;
    QLineEdit* EdtBindItemName = nullptr;

    void BtnSaveClick() override;
    void btnChoiceItemClick() override;
    void AppendRoomDefaults() { m_logic.AppendRoomDefaults(); }

protected:
    void appendDefaults() override { AppendRoomDefaults(); }
    QString refuseNew() const override { return QStringLiteral("请先保存，再新增项目!"); }
    void openLookups() override;

private:
    RoomsLogic& m_logic;
};

} // namespace korvane
