// The check-in page TFrmOv_OpenHand (开牌): pending tags typed or scanned one after
// another, confirmed together under one party bill number, with the bound admission
// line of each tag. Logic: CheckInLogic, BoundAdmission.
#pragma once

#include "CheckInLogic.h"
#include "FrontDesk.h"
#include "db/Money.h"
#include "ui/LogoForm.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class DbGrid;
class TCodeEdMlt;

// A client picked for a guest name.
struct PickedClient {
    QString name, code, kind;
};

// The dialogs of later desk subsystems the page opens; each program registers what it
// has (an empty entry opens nothing).
struct CheckInDialogs {
    // The deposit dialog: amount, the tag under the cursor, the party bill number.
    std::function<void(FrontDesk&, QWidget*, Money, const QString&, const QString&)> deposit;
    std::function<void(FrontDesk&, QWidget*)> joinBills, splitBill;
};
CheckInDialogs& checkInDialogs();

// The client picker the program registered as "TFrmCs_ChoiceClient", shown with no
// ChoiceMode; nothing when none is registered or nothing was chosen.
std::optional<PickedClient> ChooseClient(FrontDesk& desk, QWidget* parent);

class TFrmOv_OpenHand : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    TFrmOv_OpenHand(FrontDesk& desk, QWidget* parent = nullptr);
    ~TFrmOv_OpenHand() override;

    Dataset qryOpenHand, qryComeFrom, qryClientType;

    DbGrid* HandDBGrid = nullptr;
    QLineEdit* EdtOpenHandCode = nullptr;
    QLabel* LblStatus = nullptr; // what the last 确定 did
    QLineEdit* EdtLinkman = nullptr;
    TCodeEdMlt* EdtCardTypeID = nullptr;
    TCodeEdMlt* EdtCardTypeName = nullptr;
    QLineEdit* EdtSalerName = nullptr;
    QComboBox* EdtKdType = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr, *BtnChangeHand = nullptr,
                *BtnModOpenHand = nullptr, *BtnJoin = nullptr, *BtnSplit = nullptr,
                *BtnBindItem = nullptr, *BtnUnselect = nullptr, *BtnSelectAll = nullptr,
                *BtnSurname = nullptr, *BtnClose = nullptr;
    QPushButton *LabOpenHandCode = nullptr, *LabLinkman = nullptr, *LabCardTypeID = nullptr,
                *LabCardTypeName = nullptr, *LabSalerName = nullptr;

    CheckInLogic& logic() { return m_logic; }

    void LoadPendingHands();
    void AddPendingHand(const QString& text);
    void BtnOkClick();
    void BtnCancelClick();
    void BtnChangeHandClick();
    void BtnModOpenHandClick();
    void BtnJoinClick();
    void BtnSplitClick();
    void BtnBindItemClick();
    void SelectAll(bool on);
    void BtnSurnameClick();
    void LabOpenHandCodeClick();
    void LabLinkmanClick();
    void LabAttributeClick(bool source);
    void LabSalerNameClick();
    void BtnCloseClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CheckInChoices choices() const;
    void showCurrentGuest();
    FrontDesk& m_desk;
    CheckInLogic m_logic;
};

} // namespace korvane
