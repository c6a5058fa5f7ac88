// The desk issue of pre-issued cards (TFrmHY_QianTaiDkFk): a chip number typed or read,
// its pre-issued card found (PreIssuedCardLookup) and handed out in the stored-value
// card editor's activation.
#pragma once

#include "ui/LogoForm.h"

class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmHY_QianTaiDkFk : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmHY_QianTaiDkFk(AppContext& ctx, QWidget* parent = nullptr);

    void FindPreIssuedCard();
    void btnWriteToCardClick(); // 读磁条卡
    void btnReadIcCardClick();
    void btnCloseClick() { close(); }

    QLineEdit* EdtCardCode;
    QPushButton *btnWriteToCard, *btnReadIcCard, *btnClose;

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvane
