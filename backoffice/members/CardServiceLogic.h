// The card service on the head office: the look-up by chip or face number, the state
// operations (loss, reactivation, disabling, re-enabling), the expiry change and the
// replacement of a card by a new one, each with its row of the service log
// (HY_CardAssistant), and the texts printed for them. Used by TFrmHY_CardAssistantDetail.
#pragma once

#include "db/Dataset.h"
#include "services/CardPosting.h"
#include "services/CardRules.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvane {
class Db;
}

namespace korvane::members {

namespace cardservice {
inline constexpr const char* GuaShi = "GuaShi";   // report loss
inline constexpr const char* JiHuo = "JiHuo";     // reactivate after loss
inline constexpr const char* BuKa = "BuKa";       // replace
inline constexpr const char* JinYong = "JinYong"; // disable
inline constexpr const char* JieJing = "JieJing"; // re-enable
inline constexpr const char* EndDate = "EndDate"; // change the expiry
} // namespace cardservice

// One operation's page: its caption, date label and the name the service log lists.
struct ServicePage {
    const char* opFlag;
    const char* caption;
    const char* dateLabel;
    const char* listName;
};
const QList<ServicePage>& ServicePages();
const ServicePage* ServicePageOf(const QString& opFlag);

// The card kinds of the service pages in the order of their radio group.
struct ServiceKind {
    const char* code;
    const char* caption;    // on the pages
    const char* listName;   // in the service log list
};
const QList<ServiceKind>& ServiceKinds();

// Who serves and when.
struct ServiceStamp {
    QString hotelId, hotelName, operatorName, station;
    QDateTime at;
};

struct ServiceRequest {
    QString opFlag, kind;
    QString number; // the page's card number; for a replacement the old card's
    QString newChip, newFace;
    QString createDate, memo;
    QDate newEndDate; // expiry change
};

enum class ServiceStatus {
    Saved,
    BranchPending, // saved; the branch's payments follow the new number later
    NoNumber,
    NoOldNumber,
    NoNewChip,
    BadDate,
    NotFound,
    Ambiguous,
    NewChipInUse,
    PreIssued,
    Changed, // the card changed under the replacement; nothing written
    Duplicate,
    Failed,
};

struct ServiceResult {
    ServiceStatus status = ServiceStatus::Failed;
    QString message; // what the operator is told
    QString error;   // the driver's text of a failure
    CardRecord card; // after a save: the card as stored (a replacement: the new card)
    bool saved() const
    {
        return status == ServiceStatus::Saved || status == ServiceStatus::BranchPending;
    }
};

// The receipt text kept in PrintLog.
QString ServiceReceiptText(const QString& opFlag, const QString& operatorName, const QDateTime& at,
                           const QString& oldNumber, const QString& newChip, const QString& holder);
// The body lines of the rewritable card's text for a card of the kind as stored.
QStringList ServiceCardBody(const QString& kind, const CardRecord& card, const QDate& today);
// A number as the card texts show it: "120", "12.5".
QString PlainNumber(const Money& m);

class CardServiceLogic {
public:
    // log: the service log rows the window lists (TCW_Dm.qryCardAssistant), on `ho`.
    CardServiceLogic(Db& branch, Db& ho, Dataset& log);

    // The cards of the kind whose chip or face number is the number as entered.
    QList<CardRecord> Lookup(const QString& kind, const QString& number);
    // Appends the operation's new row to the log (opened empty when it is closed).
    void BeginLogRow(const QString& opFlag, const ServiceStamp& stamp);
    // Checks the request, then carries the operation out in one head-office transaction
    // with its log row; a replacement then moves the branch's payments.
    ServiceResult Save(const ServiceRequest& rq, const ServiceStamp& stamp);

    CardPosting& posting() { return m_posting; }
    // Tests only: called once the card is found, before anything is written ("found"), and
    // after each write of a replacement ("newCard", "oldCard", "attached", "images",
    // "ledger", "log"); a throw fails it there.
    void setStepHook(std::function<void(const QString& step)> hook) { m_step = std::move(hook); }

private:
    void step(const char* name)
    {
        if (m_step)
            m_step(QLatin1String(name));
    }
    ServiceResult check(const ServiceRequest& rq, CardRecord& card);
    void stateChange(const ServiceRequest& rq, const CardRecord& card, const ServiceStamp& stamp,
                     ServiceResult& out);
    // The replacement's head-office writes; false (with out's status) when refused.
    bool replace(const ServiceRequest& rq, const CardRecord& card, const ServiceStamp& stamp,
                 ServiceResult& out);
    void postLog(const ServiceRequest& rq, const QString& cardName, const QString& memo,
                 const QString& printLog, const ServiceStamp& stamp);

    Db& m_branch;
    Db& m_ho;
    Dataset& m_log;
    CardPosting m_posting;
    std::function<void(const QString&)> m_step;
};

} // namespace korvane::members
