// The stored-value card editor (TFrmHy_MemberDetail) over the shared card rows
// TCW_Dm.qryMember; its reads and writes are StoredCardLogic's.
#pragma once

#include "CardEditorBase.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvane {

class FieldBinder;

class TFrmHy_MemberDetail : public TFrmHY_CardEditorBase {
    Q_OBJECT
public:
    explicit TFrmHy_MemberDetail(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmHy_MemberDetail() override;

    // 'y': the pre-issued card shown is handed out.
    QString ActivatePreIssued;

    void btnAddClick() override;
    void BtnSaveClick() override;
    void btnDelClick() override;
    void btnCardScanClick() override;
    void btnIcWriteClick() override;
    void btnVisualCardClick() override;
    void btnRecondClick();
    void EdtZhiWenTypeClick();
    void InitNewMemberCard();
    void LoadCardImages();

    QLineEdit *EdtCardCode, *EdtCardName, *EdtMemberName, *EdtPassword, *EdtRepeatPassword, *EdtJiFen,
        *EdtSalerName, *EdtAdviserName;
    QComboBox *CmbCardType, *EdtZhiWenType;
    QPushButton* btnRecond;
    QLabel* ZhiWenImg[3];
    QList<QLineEdit*> RateEdits;

protected:
    void FormShow() override;
    void FormClose() override;
    Dataset& cardRows() override;
    void showCurrentCard() override { LoadCardImages(); }
    QString chipNumber() const override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildBasicPage(QWidget* page);
    void buildPersonPage(QWidget* page);
    void buildFingerPage(QWidget* page);
    void bindRates();
    void showCard();
    void fingerCaptured(bool ok, const QString& templateText);
    bool fingerprintsOn() const;

    members::StoredCardLogic m_logic;
    FieldBinder* m_binder;
    int m_fpCache = 0;
    bool m_fpRunning = false;
    bool m_enrolling = false;
    QString m_firstCapture;
};

// Confirms, deletes the current stored-value card with its picture row unless it holds
// money, points, ledger rows or attached cards, and then logs the delete ("HK"); nothing
// when no delete was tried.
std::optional<members::StoredCardLogic::DeleteOutcome> DeleteStoredCard(TFrmPub_UntLogoForm& window,
                                                                        members::StoredCardLogic& logic, Dataset& rows);

} // namespace korvane
