// The look-up of the desk issue (TFrmHY_QianTaiDkFk): the stored-value card of a chip
// number, opened on the member rows the card editor works on.
#pragma once

#include <QString>

namespace korvane {
class Dataset;
}

namespace korvane::memberdesk {

enum class PreIssuedCard {
    Missing,       // no card of that chip number
    AlreadyIssued, // the card is out (in use, lost, disabled)
    Waiting,       // pre-issued: the editor may hand it out
};

// Opens qryMember (update target HY_Member) on the card of the chip number.
PreIssuedCard OpenPreIssuedCard(Dataset& qryMember, const QString& chipNo);

} // namespace korvane::memberdesk
