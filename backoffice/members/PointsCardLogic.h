// Reads and writes of the points and discount card list and editor over
// TCW_Dm.qryJFAgioCardDetail: the save checks, the card row with its picture row in one
// head-office transaction, points typed into the editor as a "JF" movement, and the delete
// that a card with points or ledger rows refuses.
#pragma once

#include "StoredCardLogic.h"

#include <QStringList>

namespace korvane::members {

// The discount columns of a points card: AgioRate and one per module code.
const QStringList& PointsRateColumns();
// "" when every rate column of the current row lies within 0..1, else the refusal.
QString RateProblem(const Dataset& row, const QStringList& columns);

// The first failing check of a points card's save, or empty; `isNew` and `isEditing`
// describe the card row.
QString PointsSaveCheck(Db& ho, const CardSaveInput& in, bool isNew, bool isEditing);

class PointsCardLogic {
public:
    // qryCard: the shared card rows (update target HY_JFAgioCardDetail); qryImage: the
    // shown card's picture row.
    PointsCardLogic(Dataset& qryCard, Dataset& qryImage);

    // The cards of the operator's branch (its code is matched as contained text, bound).
    void OpenList(const QString& hotelId);
    void OpenQuery(const QString& sql, const Params& params);
    // No rows: the card being issued is the only one.
    void OpenEmpty();
    void AppendNewCard(const SaveStamp& stamp, const QDateTime& now);

    using Save = CardRowSave;
    // A refusal or failure leaves both rows in edit as they were.
    CardSaveOutcome SaveCard(const Save& s);

    // The card holds points or has ledger rows, so it may not be deleted.
    bool HoldsValue(const QString& chipNo);
    enum class DeleteOutcome { Deleted, HoldsValue, Gone };
    // Refused while the card holds points or has ledger rows; the picture row goes with it.
    DeleteOutcome DeleteCard(const QString& chipNo);

private:
    Dataset& m_card;
    Dataset& m_image;
};

} // namespace korvane::members
