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

    QString OpenedFrom;
    Dataset qryImage;

    void btnAddClick() override { ShowMemberDetail(QStringLiteral("add")); }
    void btnDelClick() override;
    void DataGridDblClick() override;
    void SpeedButton3Click() { btnQueryClick(); }
    void ShowMemberDetail(const QString& mode);

protected:
    void FormShow() override;
    void FormClose() override;
    void btnQueryClick() override;

private:
    members::StoredCardLogic m_logic;
};

} // namespace korvane
