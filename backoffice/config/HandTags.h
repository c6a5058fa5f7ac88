// Hand-tags: the docked list TFrmSN_HandBrand and its editor TFrmSN_HandBrandDetail.
// Logic: HandTagsLogic (RoomsLogic.h).
#pragma once

#include "Rooms.h"

namespace korvane {

class TFrmSN_HandBrand : public TFrmVenue_TypeList {
    Q_OBJECT
public:
    explicit TFrmSN_HandBrand(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryhandBrand;
    // The constructor hands qryhandBrand to logic, so the dataset must stay declared above it to
    // be built first.
    HandTagsLogic logic;

    void LoadHandTypeTree();
    void ShowhandBrand() { logic.ShowhandBrand(); }
    void ShowDetailForm(const QString& mode) override;
    void tvChange(const QString& code) override;

protected:
    void FormShow() override;
    // Gives the base form the same dataset that the grid shows and the editor changes.
    Dataset& rows() override { return qryhandBrand; }
};

class TFrmSN_HandBrandDetail : public TFrmVenue_RowEditor {
    Q_OBJECT
public:
    TFrmSN_HandBrandDetail(AppContext& ctx, HandTagsLogic& logic, Dataset& rows,
                           const QString& mode, QWidget* parent = nullptr);

    Dataset qryHandType;
    QComboBox* cbHandType = nullptr;
    QComboBox* cbHandSex = nullptr;
    QCheckBox* dbIsBindItem = nullptr;
    QLineEdit* EdtBindItemName = nullptr;

    void BtnSaveClick() override;
    void btnChoiceItemClick() override;
    void dbIsBindItemClick();

protected:
    void appendDefaults() override;
    void openLookups() override;

private:
    // Borrowed from the list form, which also owns the edited dataset; the editor must not outlive
    // either.
    HandTagsLogic& m_logic;
    // False only until the row made on opening has been appended; appendTag receives it to tell
    // that row from later ones.
    bool m_shown = false;
};

} // namespace korvane
