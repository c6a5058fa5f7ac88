// The log of complaints and follow-up visits (Cs_ClientPlaintVisiter, head office): the
// open matters, the search by date and client, a new record's values, the client a
// picked client fills in, the save's checks and the post under a free key. The desk's
// log window and the floor's technician appraisal share it through the editor.
#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

class AppContext;
class Dataset;
class Db;

namespace memberdesk {

// The client a complaint names, as FillComplaintClient found it.
struct ComplaintClient {
    bool found = false;
    QString cardCode, cardFace, clientName, group;
};

class PlaintVisiterLogic {
public:
    explicit PlaintVisiterLogic(AppContext& ctx);

    // Records not yet handled, oldest first.
    void openOpen(Dataset& log);
    // Every record registered from `from` to `to` ("yyyy-mm-dd", inclusive), handled or
    // not; a non-empty `client` keeps the records whose face number, card code or client
    // name contains it, taken literally, letter case aside.
    void openSearch(Dataset& log, const QString& from, const QString& to, const QString& client);

    // Appends the new record's row: key, today, the operator, type 投诉, open.
    void InitNewComplaint(Dataset& log);
    // The client of the group and key in its own table (NorClient and CallCard: the key
    // and the picked name, no look-up); not found leaves `found` false.
    ComplaintClient FillComplaintClient(const QString& group, const QString& chosenCode,
                                        const QString& chosenName);
    // Writes a found client into the current row (in edit or insert).
    static void applyClient(Dataset& log, const ComplaintClient& client);

    // The save's refusal, empty when the row may be posted.
    static QString saveProblem(const Dataset& log);
    // Posts the current row with the upload flags reset; a new row whose key another
    // station took meanwhile moves on to the next free moment.
    void post(Dataset& log);

    // A key the table does not hold: the branch, yymmdd and HHmmsszzz, moved on a
    // millisecond while taken.
    static QString freeKey(Db& ho, const QString& hotelId, QDateTime at);

private:
    AppContext& m_ctx;
};

// "yyyy-mm-dd" of a real day.
bool IsDateText(const QString& text);

} // namespace memberdesk
} // namespace korvane
