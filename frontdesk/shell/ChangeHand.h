// Corrections of an open bill from the check-in page: TFrmSN_ChangeHand (换锁牌) moves a
// bill to another tag, TFrmOv_ModOpenHand (改客单信息) edits the guest data of a party.
// Logic: ChangeHandLogic, ModOpenHandLogic.
#pragma once

#include "ChangeHandLogic.h"
#include "FrontDesk.h"
#include "ui/LogoForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class DbGrid;

class TFrmSN_ChangeHand : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_ChangeHand(AppContext& ctx, QWidget* parent = nullptr);

    // "y" when the tag was changed.
    QString Result;

    QLineEdit* EdtOldHand = nullptr;
    QLineEdit* EdtHand = nullptr;
    QPushButton *LabOldHand = nullptr, *LabHand = nullptr, *BtnOk = nullptr, *BtnExit = nullptr;

    void BtnOkClick();
    void LabelClick(QLineEdit* field);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ChangeHandLogic m_logic;
};

class TFrmOv_ModOpenHand : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    TFrmOv_ModOpenHand(FrontDesk& desk, QWidget* parent = nullptr);

    Dataset qryOpenHand;
    QLineEdit* EdtHandCode = nullptr;
    DbGrid* HandDBGrid = nullptr;
    QLineEdit* EdtLinkman = nullptr;
    QLabel* LabHand = nullptr;
    QComboBox *CmbCardTypeID = nullptr, *CmbCardTypeName = nullptr, *CmbKdType = nullptr;
    QLineEdit* EdtDeliver = nullptr;
    QPushButton *LabLinkman = nullptr, *LabCardTypeID = nullptr, *LabCardTypeName = nullptr,
                *LabDeliver = nullptr, *BtnSurname = nullptr, *BtnExit = nullptr;

    ModOpenHandLogic& logic() { return m_logic; }
    void LoadParty();
    void Pick(const QString& what);

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRow();
    void edited(const QString& field, const QString& value);
    FrontDesk& m_desk;
    ModOpenHandLogic m_logic;
    bool m_showing = false;
};

} // namespace korvane
