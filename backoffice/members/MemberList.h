// The back office's list of stored-value cards (TFrmHY_Member) over TCW_Dm.qryMember,
// read through StoredCardLogic; its editor is TFrmHy_MemberDetail on the same rows.
#pragma once

#include "CardListBase.h"
#include "StoredCardLogic.h"

namespace korvane {

class TFrmHY_Member : public CardListWindow {
    Q_OBJECT
public:
    explicit TFrmHY_Member(AppContext& ctx, QWidget* parent = nullptr);

    void btnDelClick() override;
    void SpeedButton3Click() { btnQueryClick(); }
    void ShowEditor(const QString& mode) override;

protected:
    void FormShow() override;
    void btnQueryClick() override;

private:
    members::StoredCardLogic m_logic;
};

} // namespace korvane
