// The foot-massage consumption rules: the switches and amounts of the MZ settings row and
// the item lists of CY_ConsumeRule.
#pragma once

#include "db/Dataset.h"

namespace korvane {

class ConsumeRulesLogic {
public:
    // The three lists: "GiveTeJia", "GiveTeJiaItem", "AddItemTime".
    ConsumeRulesLogic(Db& db, Dataset& qryConfig, Dataset& qryGiveTeJia, Dataset& qryGiveItem,
                      Dataset& qryAddItem);

    void open();
    void close();
    Dataset& list(const QString& ruleType);
    // Appends a row from the item chooser's result; nothing for an empty item.
    void addItem(const QString& ruleType, const QString& code, const QString& name,
                 const QString& kind, const QString& unit);
    // The first failed check, empty when the rules may be saved.
    QString checkSave() const;
    // Checks, then posts the three lists and the MZ row; the message.
    QString save();

    Dataset& qryConfig;

private:
    Db& m_db;
    Dataset& m_give;
    Dataset& m_giveItem;
    Dataset& m_addItem;
};

} // namespace korvane
