// What the member rule window (TFrmHY_Other) reads and writes: anonymous discount cards,
// points and coupon brackets, card types with their bonus tiers, card-sale commission
// tiers, member-price items and type discounts, and the member keys of the program's own
// CY_Config row. Each save and the copy of the member keys into every module row are one
// transaction: a save that fails copies nothing and keeps the operator's edits.
#pragma once

#include "CardTypeRules.h"
#include "db/DbError.h"

#include <QString>

namespace korvane {

class AppContext;
class Dataset;

namespace members {

// A rule row refused by its range check; the text is for the operator.
class RuleRefused : public DbError {
public:
    using DbError::DbError;
};

enum class RuleTab { Yhk = 0, JiFen, Gifts, CardType, TcRate, Items, Agio };

struct SaveOutcome {
    enum Kind { Saved, Refused, Failed } kind = Saved;
    QString message; // "保存成功!", the refusal, or "保存失败!"
    QString error;   // driver text of a failure
    bool ok() const { return kind == Saved; }
};

class MemberRulesLogic {
public:
    // The datasets belong to the window, which shows them; the logic opens and writes
    // them. qryConfig is the program's own CY_Config row.
    MemberRulesLogic(AppContext& ctx, Dataset& qryConfig, Dataset& qryYHK, Dataset& qryJiFen,
                     Dataset& qryGifts, Dataset& qryCardType, Dataset& qryZsRate,
                     Dataset& qryTcRate, Dataset& qryTypeItem, Dataset& qryTypeAgio);

    Dataset& rows(RuleTab tab);
    Dataset& config() { return m_config; }
    QString module() const;

    void open();
    void close();
    // The current card type changed: items and discounts being edited are posted, the
    // bonus tier being edited too (an operator's tier is not dropped), then the type's
    // rows are read again.
    void loadTypeDetails();

    // A new row with its defaults (keys drawn now; a card type's key is checked again at
    // its save).
    void append(RuleTab tab);
    SaveOutcome save(RuleTab tab);
    // Deletes the current card type with its rules; false when there was none.
    bool deleteCardType();
    // Adds a member-price item of the current type and stores it at once; a row that
    // cannot be stored is dropped again and the error raised.
    void addItem(const QString& module, const QString& code, const QString& name,
                 const QString& unit, const QString& kind);
    // The bonus tier grid's navigator: a new tier of the current type, the current tier
    // deleted, the tier being edited stored (range check, key, type).
    void appendTier();
    void deleteTier();
    void postTier();
    // Runs the synchronisation and shows the last card type's rules.
    int syncDiscounts();
    // Posts a row of the item or discount grid (moving off it, or on closing), after its
    // range check; raises with the refusal.
    void postGridRow(RuleTab tab);
    // Every rule row still being edited, in the window's closing order; raises at the
    // first that cannot be stored (it stays in edit).
    void postAllForClosing();

private:
    QString hotelId() const;
    void postRow(RuleTab tab);
    void postCardType();

    AppContext& m_ctx;
    Dataset& m_config;
    Dataset& m_yhk;
    Dataset& m_jiFen;
    Dataset& m_gifts;
    Dataset& m_cardType;
    Dataset& m_zsRate;
    Dataset& m_tcRate;
    Dataset& m_items;
    Dataset& m_agio;
};

} // namespace members
} // namespace korvane
