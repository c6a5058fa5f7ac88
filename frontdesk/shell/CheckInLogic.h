// Opening hand-tags at the check-in page: pending rows (status 10) under a temporary
// serial, confirmed together (status 3) under one party bill number. Used by
// TFrmOv_OpenHand.
#pragma once

#include "BoundAdmissionLogic.h"
#include "db/Dataset.h"

#include <functional>

namespace korvane {

class AppContext;

// Bill kinds of the check-in drop-down, by index.
QStringList checkInBillKinds();        // "QD", "SK", "TT", "TS"
QStringList checkInBillKindCaptions(); // "QD 签单", "SK  散客", ...

// What the page has chosen for the next added or confirmed rows; an empty source or type
// leaves the row's value as it is.
struct CheckInChoices {
    QString billKind = QStringLiteral("SK");
    QString source;
    QString type;
    QString saler;
};

struct CheckInResult {
    bool ran = false;       // false: the list was empty, nothing happened
    QString ktsn;           // the party bill number drawn
    int confirmed = 0;      // rows opened by this press
    QStringList refused;    // tags already open (shown with "处于开牌状态!")
    QString cursorTag;      // the tag under the list's cursor when the press began
    QStringList openedTags; // tags opened, in list order
};

class CheckInLogic {
public:
    // qryOpenHand is the page's pending list; this class opens and edits it.
    CheckInLogic(AppContext& ctx, Dataset& qryOpenHand);

    // The business date and shift of the page, stamped on the rows it adds.
    void setBusinessDay(const QString& date, const QString& shift)
    {
        m_businessDate = date;
        m_shiftName = shift;
    }

    // Every pending row of module SN of every desk, oldest first.
    void LoadPendingHands();
    // The message to show; empty when the tag was added (and is the current row).
    QString AddPendingHand(const QString& text, const CheckInChoices& choices);

    // Whether the tag (number or card code) has an open row (status 3 or 8).
    bool tagIsOpen(const QString& tag);

    // Confirms the ticked rows under one new party number, in one transaction with the
    // number and the admission line `bound` adds for each opened tag with a bound item
    // (none without `bound`): a tag is never open without its charge. A line whose item
    // needs a room asks `chooseRoom` after the commit. A committed check-in is returned even
    // when the room choice or the list's reload after it fails (logged).
    CheckInResult Confirm(const CheckInChoices& choices, const QString& businessDate,
                          const QString& shiftName, BoundAdmission* bound,
                          const BoundAdmission::RoomChooser& chooseRoom = {});

    // Tests only: called inside the confirmation's transaction just before its commit.
    void setBeforeCommitHook(std::function<void()> hook) { m_beforeCommit = std::move(hook); }

    // Saves the edit of the current pending row; a row another desk confirmed or removed
    // meanwhile is refused with "该单据已被其他站点审核,请刷新!" and the edit dropped.
    void postPending();
    // Deletes the current pending row.
    void removeCurrent();
    // Ticks ('y') or unticks ('n') every row.
    void tickAll(bool on);
    void setBoundItem(const QString& itemId, const QString& itemName, const QString& kind);
    void setGuest(const QString& name, const QString& code, const QString& kind);
    void setLinkman(const QString& name);

private:
    AppContext& m_ctx;
    Dataset& m_list;
    QString m_businessDate, m_shiftName;
    std::function<void()> m_beforeCommit;
};

} // namespace korvane
