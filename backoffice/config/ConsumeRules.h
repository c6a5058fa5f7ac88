// Foot-massage consumption rules: three pages of switches, amounts and item lists.
// Logic: ConsumeRulesLogic.
#pragma once

#include "ConsumeRulesLogic.h"
#include "ui/RightMain.h"

namespace korvane {

// Only pointers to these are held here, so forward declarations are enough.
class DbGrid;
class FieldBinder;

class TFrmMz_ConsumeRule : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmMz_ConsumeRule(AppContext& ctx, QWidget* parent = nullptr);

    // Must stay declared before logic: members are constructed in this order, and logic's
    // constructor already configures these datasets through the references it keeps.
    Dataset qryConfig, qryGiveTeJia, qryGiveTeJiaItem, qryAddItemTime;
    ConsumeRulesLogic logic;
    DbGrid* GridGiveTeJia = nullptr;
    DbGrid* GridGiveTeJiaItem = nullptr;
    DbGrid* GridAddItemTime = nullptr;

    void BtnSaveClick();
    // The strings are the RuleTypeID values stored in CY_ConsumeRule, and
    // ConsumeRulesLogic::list() picks the dataset by them, so both sides must spell them alike.
    void btnAdd1Click() { addFromChooser(QStringLiteral("GiveTeJia")); }
    void btnAdd2Click() { addFromChooser(QStringLiteral("GiveTeJiaItem")); }
    void btnAdd3Click() { addFromChooser(QStringLiteral("AddItemTime")); }
    void btnDelete1Click() { deleteFrom(QStringLiteral("GiveTeJia")); }
    void btnDelete2Click() { deleteFrom(QStringLiteral("GiveTeJiaItem")); }
    void btnDelete3Click() { deleteFrom(QStringLiteral("AddItemTime")); }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void addFromChooser(const QString& ruleType);
    void deleteFrom(const QString& ruleType);
    // Created in the constructor with the form as its Qt parent, which deletes it.
    FieldBinder* m_binder = nullptr;
};

} // namespace korvane
