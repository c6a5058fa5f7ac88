// The group split (TFrmOv_HandSpiltBill): tags of one party bill move onto a new bill with
// a fresh "KP" number, their lines and payments along. Moves with MoveTagToBill.
#pragma once

#include "JoinBillLogic.h"

namespace korvane {

class SplitBillLogic {
public:
    explicit SplitBillLogic(AppContext& ctx);
    ~SplitBillLogic();

    // Opened by the checkout window, which holds the bill's lock and goes on with the new
    // bill afterwards.
    bool checkMode = false;
    // The business date the new bill number is drawn for.
    QString businessDate;

    BillSide bill;       // 原单锁牌
    QStringList newTags; // 现单锁牌
    QString newKtsn;     // after a split

    QString lookup(const QString& text);
    QString lookupBill(const QString& ktsn);

    void moveToNew(const QString& tag);
    void moveToOld(const QString& tag);
    void moveAllToNew();
    void moveAllToOld();

    // "PgDn 确定": the message to show, empty when split (newKtsn is then set).
    QString confirm();

    void releaseLocks();

private:
    AppContext& m_ctx;
    PartyLock m_lock;
};

} // namespace korvane
