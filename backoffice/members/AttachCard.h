// Attached cards: the list (TFrmHY_AttachCard) and the editor (TFrmHY_AttachCardDetail)
// over TCW_Dm.qryAttachCard; reads and writes are AttachCardLogic's.
#pragma once

#include "CardEditorBase.h"
#include "CardListBase.h"

class QComboBox;
class QLineEdit;

namespace korvane {

class FieldBinder;

class TFrmHY_AttachCardDetail : public TFrmHY_CardEditorBase {
    Q_OBJECT
public:
    explicit TFrmHY_AttachCardDetail(AppContext& ctx, QWidget* parent = nullptr);

    void btnAddClick() override;
    void BtnSaveClick() override;
    void btnDelClick() override;
    void btnCardScanClick() override;
    // False (after its message) when no stored-value card has the main chip number.
    bool btnCheckSuperCardClick();
    void btnIcWriteClick() override;
    void btnVisualCardClick() override;
    void SpeedButton3Click(); // 读磁条卡
    void SpeedButton4Click(); // 读可视卡
    void btnReadIcCardClick();
    void InitNewAttachCard();
    void LoadAttachCardImages();

    QLineEdit *EdtCardCode, *EdtSupCardCode, *EdtCardName, *EdtClientName, *EdtPassword, *EdtRepeatPassword;
    QComboBox* CmbCardType;

protected:
    void FormShow() override;
    void FormClose() override;
    Dataset& cardRows() override;
    void showCurrentCard() override { LoadAttachCardImages(); }
    QString chipNumber() const override;

private:
    void setMainChip(const QString& number);

    members::AttachCardLogic m_logic;
    FieldBinder* m_binder;
};

class TFrmHY_AttachCard : public CardListWindow {
    Q_OBJECT
public:
    explicit TFrmHY_AttachCard(AppContext& ctx, QWidget* parent = nullptr);

    void btnDelClick() override;
    void ShowEditor(const QString& mode) override;

protected:
    void FormShow() override;

private:
    members::AttachCardLogic m_logic;
};

// Confirms, deletes the current attached card and then logs the delete ("HK"); false
// when nothing was deleted.
bool DeleteAttachedCard(TFrmPub_UntLogoForm& window, members::AttachCardLogic& logic, Dataset& rows);

} // namespace korvane
