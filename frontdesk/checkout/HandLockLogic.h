// The two hand-tag lock dialogs' queries: the abnormal unlock (TFrmSN_ExceptUnLockHand)
// that frees a party bill a stopped station left locked, and the finance lock
// (TFrmOv_CwLockHand) ticked per tag. The soft lock itself is PartyLock's.
#pragma once

#include "db/Dataset.h"
#include "frontdesk/rotation/PartyLock.h"

#include <optional>

namespace korvane {

class AppContext;

struct UnlockTarget {
    QString ktsn, tag;
    QString holder; // station holding the bill, empty when it is free
    QString since;  // "yyyy-MM-dd HH:mm:ss" of the lock
    bool locked() const { return !holder.isEmpty() || !since.isEmpty(); }
};

class HandLockLogic {
public:
    // qryHand: the finance-lock list of the window.
    HandLockLogic(AppContext& ctx, Dataset& qryHand);

    // The open row (status 3, 6 or 8) whose tag number (first) or card code is the text.
    std::optional<UnlockTarget> findForUnlock(const QString& text);
    // A lock of another station may still be in use there: the operator is asked first.
    bool needsQuestion(const UnlockTarget& target) const;
    static QString question(const UnlockTarget& target);
    // Frees every row of the bill and writes the operation-log row, in one transaction.
    // Returns the rows freed; raises DbError.
    int unlock(const UnlockTarget& target);

    // Lists the open tags (status 3 or 8) of the tag's bill; false when the tag is not open.
    bool loadFinanceBill(const QString& tag);
    // Ticks or clears the finance lock of a listed row (posted when the row is left).
    void setFinanceLock(int row, bool on);
    // Posts a pending tick.
    void post();

private:
    AppContext& m_ctx;
    Dataset& m_list;
    PartyLock m_lock;
};

} // namespace korvane
