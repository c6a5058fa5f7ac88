// The cashier window's queries (TFrmOv_Proscenim): the hand types, the list of open tags
// of a type, the lookup of a typed tag, the party lock around checkout and ordering, the
// refresh sweep of abandoned order lines and the leave words of a bill.
#pragma once

#include "db/Dataset.h"
#include "frontdesk/rotation/PartyLock.h"

#include <QDate>
#include <QList>

namespace korvane {

class AppContext;

struct HandTypeEntry {
    QString id, name;
};

// A tag found for checkout or ordering, or the message that refuses it.
struct CashierTag {
    QString ktsn, yksn, tag;
    QString message;
    bool found() const { return message.isEmpty() && !ktsn.isEmpty(); }
};

class ProscenimLogic {
public:
    // qryHand: the window's list of open tags.
    ProscenimLogic(AppContext& ctx, Dataset& qryHand);

    QString currentType;

    QList<HandTypeEntry> handTypes();
    // The open tags (status 3, 6, 8) of the current type, by tag number.
    void loadList();

    // Deletes this station's order lines of this module left without a bill or a line
    // number; returns how many. Lines of other stations or modules are theirs to finish.
    int sweepAbandonedLines();

    // Timer period from RefurbishFrequency (minutes; two minutes when 0 or less).
    static int refreshIntervalMs(const QVariant& refurbishFrequency);
    int refreshIntervalMs();

    // An open tag (status 3 or 8) by tag number (first) or card code.
    CashierTag findTag(const QString& text);
    // The listed row's tag, by bill and tag number, under the same conditions.
    CashierTag findRow(const QString& ktsn, const QString& tag);

    // Takes the whole bill for this station: empty when held now, else the message.
    QString lockBill(const CashierTag& tag);
    void releaseBill(const QString& ktsn);

    // Leave words on the bill or the tag row, settled ones included.
    int leaveWordCount(const CashierTag& tag);

    // "yyyy-mm-dd 星期X 早班 " for the panel at the right of the tool bar.
    static QString dayPanelText(const QString& businessDate, const QDate& pcDate,
                                const QString& shiftName);

    PartyLock& lock() { return m_lock; }

private:
    CashierTag fromQuery(QSqlQuery& q);

    AppContext& m_ctx;
    Dataset& m_list;
    PartyLock m_lock;
};

} // namespace korvane
