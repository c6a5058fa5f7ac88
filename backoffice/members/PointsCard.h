// Points and discount cards: the list (TFrmHY_JFAgioCard) and the editor
// (TFrmHY_JFAgioCardDetail) over TCW_Dm.qryJFAgioCardDetail; reads and writes are
// PointsCardLogic's.
#pragma once

#include "CardEditorBase.h"
#include "CardListBase.h"
#include "PointsCardLogic.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace korvane {

class FieldBinder;

class TFrmHY_JFAgioCardDetail : public TFrmHY_CardEditorBase {
    Q_OBJECT
public:
    explicit TFrmHY_JFAgioCardDetail(AppContext& ctx, QWidget* parent = nullptr);

    void btnAddClick() override;
    void BtnSaveClick() override;
    void btnDelClick() override;
    void btnCardScanClick() override;
    void btnIcWriteClick() override;
    void btnVisualCardClick() override;
    void InitNewPointsCard();
    void LoadCardImages();

    QLineEdit *EdtCardCode, *EdtCardName, *EdtClientName, *EdtPassword, *EdtRepeatPassword, *EdtJiFen;
    QComboBox* CmbCardType;
    QList<QLabel*> RateLabels;
    QList<QLineEdit*> RateEdits;

protected:
    void FormShow() override;
    void FormClose() override;
    Dataset& cardRows() override;
    void showCurrentCard() override { LoadCardImages(); }
    QString chipNumber() const override;

private:
    void bindRates();
    void showCard();

    members::PointsCardLogic m_logic;
    FieldBinder* m_binder;
};

class TFrmHY_JFAgioCard : public CardListWindow {
    Q_OBJECT
public:
    explicit TFrmHY_JFAgioCard(AppContext& ctx, QWidget* parent = nullptr);

    void btnDelClick() override;
    void ShowEditor(const QString& mode) override;
    void OpenList(const QString& sql, const Params& params);

protected:
    void FormShow() override;
    void btnQueryClick() override;

private:
    members::PointsCardLogic m_logic;
};

// Refuses a card with points or ledger rows, confirms, deletes the current points card
// with its picture row and then logs the delete ("HK"); false when nothing was deleted.
bool DeletePointsCard(TFrmPub_UntLogoForm& window, members::PointsCardLogic& logic, Dataset& rows);

} // namespace korvane
