// Desks and booths: the docked list TFrmPub_Desktop and its editor TFrmPub_DesktopDetail.
// Logic: DesksLogic (RoomsLogic.h).
#pragma once

#include "Rooms.h"

namespace korvane {

class TFrmPub_Desktop : public TFrmVenue_TypeList {
    Q_OBJECT
public:
    explicit TFrmPub_Desktop(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryRoomDetail;
    // qryRoomDetail is declared ahead of logic, so it is constructed first and destroyed last;
    // keep that order if logic is built on the dataset.
    DesksLogic logic;

    void DishTypeTree();
    void ShowRoomItem(const QString& type) { logic.ShowRoomItem(type); }
    void ShowDetailForm(const QString& mode) override;
    // A node picked in the tree passes its code straight to logic.ShowRoomItem as the type to
    // list.
    void tvChange(const QString& code) override { ShowRoomItem(code); }

protected:
    void FormShow() override;
    Dataset& rows() override { return qryRoomDetail; }
};

class TFrmPub_DesktopDetail : public TFrmVenue_RowEditor {
    Q_OBJECT
public:
    TFrmPub_DesktopDetail(AppContext& ctx, DesksLogic& logic, Dataset& rows, const QString& mode,
                          QWidget* parent = nullptr);

    Dataset qryDiningRoom, qryMokuan;
    QComboBox* cbDiningRoom = nullptr;
    QComboBox* cbMokuan = nullptr;
    QCheckBox* dbIsBindItem = nullptr;
    QLineEdit* EdtBindItemName = nullptr;

    void BtnSaveClick() override;
    void btnChoiceItemClick() override;
    void dbIsBindItemClick();
    void AppendDeskDefaults() { m_logic.AppendDeskDefaults(); }

protected:
    // The base editor's hook for a new row ends in the shared logic, so defaults are not set in
    // the form itself.
    void appendDefaults() override { AppendDeskDefaults(); }
    void openLookups() override;

private:
    // Held by reference, not owned: the DesksLogic given to the constructor must outlive this
    // editor.
    DesksLogic& m_logic;
};

} // namespace korvane
