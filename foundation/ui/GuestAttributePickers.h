// Desk pickers of what is recorded about a guest: the surname with a salutation
// (TFrmPub_BaiJiaXing) and one attribute list chosen by the caller (TFrmPub_ClientInfo).
// Both let the operator extend their lists on the spot; Result is empty when given up.
#pragma once

#include "LogoForm.h"

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace korvane {

class DbGrid;
class TCodeEdMlt;

class TFrmPub_BaiJiaXing : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_BaiJiaXing(AppContext& ctx, QWidget* parent = nullptr);

    QString Result;
    QString ChosenSurname;

    QWidget* btnGroup = nullptr;
    QLineEdit* EdtSurname = nullptr;
    QPushButton* BtnAddSurname = nullptr;
    QPushButton* BtnDelSurname = nullptr;
    TCodeEdMlt* EdtSalutation = nullptr;
    QLineEdit* EdtNewSalutation = nullptr;
    QPushButton* BtnAddSalutation = nullptr;
    QPushButton* BtnDelSalutation = nullptr;
    QPushButton* BtnClose = nullptr;
    Dataset qrySurname, qrySalutation;

    QList<QPushButton*> surnameButtons() const { return m_buttons; }

    void BuildSurnameButtons();
    void SurnameClick(QPushButton* button);
    void BtnAddSurnameClick();
    void BtnDelSurnameClick();
    void BtnAddSalutationClick();
    void BtnDelSalutationClick();
    void BtnCloseClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGridLayout* m_grid = nullptr;
    QList<QPushButton*> m_buttons;
};

class TFrmPub_ClientInfo : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_ClientInfo(AppContext& ctx, QWidget* parent = nullptr);

    // Input: the list ("KLY", "KLX", "WaiterOrder", ...)
    QString ItemTypeID;
    QString Result;

    DbGrid* ItemGrid = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnDel = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnClose = nullptr;
    Dataset qryItems;

    void BtnAddClick();
    void BtnDelClick();
    void BtnOkClick();
    void BtnCloseClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvane
