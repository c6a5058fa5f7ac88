// The service item swap: a line being served takes over another service's identity,
// prices, flags and duration while it keeps its technician, room, tag and times; the
// technician's rotation row shows the new item. Used by TFrmSN_ChoiceWaiterItem.
#pragma once

#include "LineEditsLogic.h"

#include <QList>
#include <QString>

namespace korvane {

class AppContext;

class ChoiceWaiterItemLogic {
public:
    explicit ChoiceWaiterItemLogic(AppContext& ctx);

    struct Candidate {
        QString DishSN, DishName, DishTypeName;
        Money Price, JzPrice;
        int TimeMuch = 0;
        Money ShiftNumber;
    };
    // The front desk's services that need a technician, by code.
    QList<Candidate> candidates();

    // The dialog's title for the line.
    QString caption(const QString& key);

    // Swaps the line to the item: the line, the bed it frees, the log row and the
    // technician's rotation row in one transaction.
    EditOutcome swap(const QString& key, const QString& dishSN);

private:
    AppContext& m_ctx;
};

} // namespace korvane
