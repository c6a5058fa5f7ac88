// The service item swap dialog TFrmSN_ChoiceWaiterItem (换服务项目): the services that need
// a technician in a grid; the chosen one replaces the line's item. Logic:
// ChoiceWaiterItemLogic.
#pragma once

#include "ChoiceWaiterItemLogic.h"
#include "ui/LogoForm.h"

class QPushButton;
class QTableWidget;

namespace korvane {

class TFrmSN_ChoiceWaiterItem : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_ChoiceWaiterItem(AppContext& ctx, QWidget* parent = nullptr);

    QString BuyItemLsh;
    bool Saved = false;

    QTableWidget* Grid = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

    void btnOkClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ChoiceWaiterItemLogic m_logic;
    QList<ChoiceWaiterItemLogic::Candidate> m_items;
};

} // namespace korvane
