// The finance query dialog ("查询"): documents ("收支查询", mode "inOutRec") or journal lines
// ("日记帐查询", mode "RiJiZhang"). Logic: QryInFrmLogic.
#pragma once

#include "QryInFrmLogic.h"
#include "ui/QryWin.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace korvane {

class TFrmCW_QryInFrm : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    TFrmCW_QryInFrm(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);

    QString Mode;
    // Output: the search of the visible page, empty when closed without searching.
    finance::FinanceSearch Result;

    QWidget* tbInOut = nullptr;
    QWidget* tbJournal = nullptr;
    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    QComboBox* CmbType = nullptr;
    QComboBox* CmbAccount = nullptr;
    QComboBox* CmbCheckType = nullptr;
    QLineEdit* EdtClient = nullptr;
    QDateEdit* JournalFrom = nullptr;
    QDateEdit* JournalTo = nullptr;
    QComboBox* CmbJournalAccount = nullptr;

    void BtnSaveClick();

protected:
    void FormShow() override;
    void BtnExitClick() override;
};

} // namespace korvane
