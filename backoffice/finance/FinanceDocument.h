// Finance documents (CW_InOutRec): the executed document an audit writes when it moves
// money at once, and the execution of a draft, which posts it on its account and moves
// its counterpart's balance.
#pragma once

#include "AccountPosting.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvane {

class CardPosting;
class Db;

// Who writes a finance row and when.
struct FinanceStamp {
    QString hotelId, hotelName, operatorName;
    QDateTime when;
};

// A document written executed (Status 'y') by the writer that posts it in the same
// transaction.
struct ExecutedDocument {
    QString billId;
    QString typeId, typeName;
    QString keMuId, keMuName;
    bool moneyIn = false;
    Money amount;
    QString accountId, accountName;
    QString checkTypeId, checkTypeName;
    QString clientId, clientName;
};
void InsertExecutedDocument(Db& db, const ExecutedDocument& doc, const FinanceStamp& stamp);

enum class ExecuteResult {
    Executed,
    // No such draft as it was read: gone, executed already, or changed (amount, type,
    // account, subject, counterpart) by another station. Nothing written.
    NotDraft,
    NoSubject, // its subject matches no subject row (or has no direction): nothing written
    Failed,    // a database error; everything rolled back (see `error`)
};
struct ExecuteOutcome {
    ExecuteResult result = ExecuteResult::Failed;
    QString error;
    bool ok() const { return result == ExecuteResult::Executed; }
};

// What an editor shows of a draft: an execution from that editor goes ahead only while
// the document still holds it.
struct DraftAsShown {
    Money amount;
    QString typeId, accountId, keMuId, clientId;
};

// Executes the draft: its status from 'n' to 'y' (once, by an update conditional on the
// status and on the amount, type, account, subject and counterpart it was read with), the
// posting on its account in the subject's direction, and with `counterpart` the
// counterpart's balance by document type (CGYFK provider, CKYSK receivable customer,
// GZYSK credit customer); without it (a loan) a preset InOutMode is kept. The credit customer lives
// on the head office: its change goes first through the card posting keyed by the document, the
// branch after it, and a branch that fails gives the head-office change back. Never raises.
ExecuteOutcome ExecuteFinanceDocument(Db& branch, Db& headOffice, CardPosting& cards,
                                      const QString& billId, const FinanceStamp& stamp,
                                      bool counterpart = true, const QString& station = {},
                                      const std::optional<DraftAsShown>& shown = std::nullopt);

// The head-office ledger key a GZYSK document books under.
QString CreditReceiptKey(const QString& billId);

// What a credit customer owes (GuazhangMoney) or has paid in advance (YFKMoney) moved by
// the booking of `key`, with the row that lets a reversal of the key give it back. In the
// caller's head-office transaction; raises when the customer is gone.
void MoveCreditOwed(Db& ho, const QString& key, const QString& wldwId, Money delta);
void MoveCreditPrepayment(Db& ho, const QString& key, const QString& wldwId, Money delta);

} // namespace korvane
