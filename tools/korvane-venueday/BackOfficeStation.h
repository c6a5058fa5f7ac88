// The back office in the venue's day: two back-office computers started by the back
// office's own start-up, working as the day goes on through the logic their windows call:
// a purchase and a requisition audited on one while the other still shows them, a
// stock-take of the bar, the recipe consumption of what has been sold so far, credit
// customers' receipts (one with an advance, one killed inside its two-database commit and
// finished by the next start), an advance booked by a finance document, and at closing
// each desk's shift handover.
#pragma once

#include "DayVenue.h"
#include "app/AppContext.h"
#include "db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>

namespace korvane::venueday {

struct DayShared;
class StationEnv;

// Rows the back office needs in the venue: its two computers' operator.
void prepareBackOffice(Db& branch, const DayVenue& venue);
QString backOfficeOperator();
QStringList backOfficeStations();

// A back-office program's environment: its own Korvane.ini, a fake clock, logged in as
// the day's accountant; started by startBackoffice, as the program starts.
class BackOfficeEnv {
public:
    BackOfficeEnv(const DayDatabases& dbs, const QString& name, const QString& password,
                  const QDateTime& start);
    ~BackOfficeEnv();
    BackOfficeEnv(const BackOfficeEnv&) = delete;
    BackOfficeEnv& operator=(const BackOfficeEnv&) = delete;
    AppContext& ctx() { return *m_ctx; }
    Db& db() { return m_ctx->branch(); }
    Db& headOffice() { return m_ctx->headOffice(); }
    void setTime(const QDateTime& t);
    QString name() const { return m_name; }

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    std::unique_ptr<AppContext> m_ctx;
    QString m_name;
};

class BackOffice {
public:
    explicit BackOffice(DayShared& day);
    ~BackOffice();
    // The day's work, paced by the stations' progress; once the stations are done
    // (`stationsDone`), each desk's shift handover, and it returns.
    void run(const std::atomic<bool>& stationsDone);

private:
    void closing();
    void purchase();
    void requisition();
    void stockTake();
    void consumption();
    void receipts();
    void killedReceipt();
    void advanceDocument();
    // The killed computer started again: its start left nothing pending.
    void restartedAfterKill();
    // Runs one task; a database error is retried on a fresh start up to three times.
    void task(const char* what, const std::function<void()>& work);
    void setMinute(double progress);

    DayShared& m_day;
    std::unique_ptr<BackOfficeEnv> m_a, m_b;
    double m_progress = 0;
    bool m_killed = false;
    int m_pendingAtKill = 0;
};

// The back-office process killed inside a credit receipt's commit: at the branch commit
// (the head office's half committed) it prints "in-transaction <backend pid>" and waits
// on stdin until it is killed.
struct ReceiptVictimArgs {
    DayDatabases dbs;
    QString station, password, customer, customerName;
    Money amount;
    QDateTime at;
};
QStringList receiptVictimArguments(const ReceiptVictimArgs& args);
ReceiptVictimArgs receiptVictimFromArguments(const QStringList& args);
int runReceiptVictim(const ReceiptVictimArgs& args);

} // namespace korvane::venueday
