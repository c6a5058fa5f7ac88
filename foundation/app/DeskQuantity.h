// A quantity no desk sells at once (a slip of the finger, a code typed into the quantity):
// the operator confirms it as the payment dialog confirms a huge amount, No by default.
#pragma once

#include "app/Prompt.h"
#include "db/Money.h"

#include <QString>

namespace korvane {

inline constexpr int LargestDeskQuantity = 999;

inline QString LargeQuantityQuestion(Money quantity)
{
    QString shown = quantity.toString(4);
    while (shown.endsWith(u'0'))
        shown.chop(1);
    if (shown.endsWith(u'.'))
        shown.chop(1);
    return QStringLiteral("数量%1过大,确认是否继续?").arg(shown);
}

// True when the quantity may be taken: a usual one, or a large one the operator confirmed.
inline bool ConfirmDeskQuantity(Prompt& prompt, Money quantity)
{
    if (quantity <= Money::fromInt(LargestDeskQuantity))
        return true;
    return prompt.ask(LargeQuantityQuestion(quantity), Prompt::Icon::Warning);
}

} // namespace korvane
