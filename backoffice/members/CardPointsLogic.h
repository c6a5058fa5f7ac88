// Points by hand on the head office: the adjustment of one card (TFrmHY_AddReduceJiFen),
// the reset of every card of a kind to no points, and the two lists of the card service
// window (TFrmHY_CardAssistant): the points rows of the branch and the service log.
#pragma once

#include "CardServiceLogic.h"

#include <QDate>
#include <functional>

namespace korvane::members {

// The kinds of the adjustment's radio group.
const QList<ServiceKind>& AdjustKinds();

struct PointsAdjustRequest {
    QString kind, number;
    QString change; // "加减积分" as typed
    QString billNo; // the row's CKSN, taken when the row was started
    QDate createDate;
    QString memo;
};

enum class AdjustStatus { Done, NoNumber, NotFound, Ambiguous, NotANumber };

struct PointsAdjustResult {
    AdjustStatus status = AdjustStatus::NotFound;
    QString message;
    MoveResult move; // the card's points before and after, from the update itself
};

// The rewritable card's body after an adjustment: the points as the look-up showed them,
// the change as typed, the card's new points and the row's date.
QStringList AdjustCardBody(const QString& kind, const CardRecord& card, const QString& shownPoints,
                           const QString& change, const Money& nowPoints, const QDate& createDate);

// The reset's kinds in their order, with the question asked for each.
struct ResetKind {
    const char* kind;
    const char* question;
};
const QList<ResetKind>& ResetKinds();

class CardPointsLogic {
public:
    explicit CardPointsLogic(Db& ho) : m_ho(ho) {}

    QList<CardRecord> Lookup(const QString& kind, const QString& number);
    // One "JF" row and the card's points moved by it, in one transaction. No bound: the
    // points may go below nothing.
    PointsAdjustResult Adjust(const PointsAdjustRequest& rq, const ServiceStamp& stamp);

    // Every card of the kind with points, in any state and branch, to no points: one
    // transaction per card, each conditional on the points it read (a card changed in
    // between is read again). A database error stops the reset and reaches the caller;
    // the cards reset before it stay reset. Returns the cards reset.
    int ResetCardPoints(const QString& kind, const ServiceStamp& stamp);

    // The branch's points rows from `from` to `to` ("yyyy-mm-dd", inclusive), by card
    // number, face number or holder when `card` is set.
    void SearchPoints(Dataset& rows, const QString& hotelId, const QDate& from, const QDate& to,
                      const QString& card);
    // The service log of every branch by date, by chip or face number when `card` is set.
    void SearchServiceLog(Dataset& rows, const QDate& from, const QDate& to, const QString& card);

    // Tests only: called for each card of the reset before its transaction (false) and
    // before its commit (true); a throw fails it there.
    void setResetHook(std::function<void(const QString& cardCode, bool inTransaction)> hook)
    {
        m_resetHook = std::move(hook);
    }

private:
    Db& m_ho;
    std::function<void(const QString&, bool)> m_resetHook;
};

} // namespace korvane::members
