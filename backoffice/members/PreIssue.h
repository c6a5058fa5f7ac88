// The back office's pre-issue of stored-value cards (TFrmHY_TiQianYuFaKa): one card after
// the other with a card type and a prepaid value, its number on the chosen medium; reads
// and writes are PreIssueLogic's.
#pragma once

#include "PreIssueLogic.h"
#include "ui/LogoForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvane {

class RadioGroup;

class TFrmHY_TiQianYuFaKa : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmHY_TiQianYuFaKa(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryCardType;

    void btnOKClick();
    void btnCloseClick() { close(); }
    void EdtKaJieZhiClick();
    // Enter in the amount received: the card value by the card type's bonus tiers.
    void EdtAddMoneyKeyDown();

    RadioGroup* EdtKaJieZhi;
    QComboBox* CmbCardType;
    QLineEdit *EdtCardCode, *EdtAddMoney, *EdtCardValue;
    QPushButton *btnOK, *btnClose;

    members::PreIssueLogic& logic() { return m_logic; }

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The chip number the medium yields or the operator typed; nothing after a message.
    std::optional<QString> writeMedium(const QString& typedChip);
    bool chipTyped() const;

    members::PreIssueLogic m_logic;
};

} // namespace korvane
