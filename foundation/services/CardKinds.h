// The card kinds of the head office and the tables that hold them, and the one writer of
// the card ledger (HY_CardValueOpLog). Every unit that reads or changes a card by its kind
// goes through CardKindTableFor, so a kind is named and mapped once.
#pragma once

#include "db/Money.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace korvane {

class Db;

struct CardKindTable {
    const char* kind;       // IdCard, JiFenCard, JiCiCard, GuaZhang
    const char* table;      // HY_Member, HY_JFAgioCardDetail, HY_JiCiCardDetail, HY_QianYueKF
    const char* key;        // the card's number in the ledger's CardCode
    const char* faceName;   // the ledger's CardFaceID
    const char* holderName; // the ledger's ClientName
    // The running value the ledger's CardValue moves (balance, uses, debt); nullptr for a
    // points card, which carries none.
    const char* value;
    const char* password; // nullptr: the kind has no password of its own
};

// The table of a kind; GiveCard (a card handed out with a value) is booked as IdCard.
// nullptr for any other kind.
const CardKindTable* CardKindTableFor(const QString& kind);

// "SELECT HotelID, CardTypeID, CardTypeName, <face> AS CardName, <holder> AS HolderName,
// JiFen, <value or 0> AS CardValue FROM <table> WHERE <key> = :code"
QString CardRowSql(const CardKindTable& t);

// One ledger row. The card columns (FkHotelID, face, holder, group, the values before and
// after) are filled from the card row as it stands by FillFromCard.
struct CardLedgerRow {
    QString key; // CardOpLsh
    QString kind, opType, billNo, cardCode, memo;
    Money cardValue, jiFenValue; // the movement as booked
    Money bonus;                 // ZsCardValue
    // Further columns by name (KeMuID, CheckTypeID, SalerCode, SaleTcMoney, ZhaiYaoID ...);
    // a name that is not a ledger column raises.
    QVariantMap extra;
    QString hotelId, hotelName, mokuanId, operatorName;
    QString createDate, createTime; // "yyyy-MM-dd", "HH:mm"
    QString businessDate, shiftName;

    QString fkHotelId, faceName, holderName, groupId, groupName;
    Money nowCardValue, nowJiFenValue;
};

// Reads the card row of row.kind and row.cardCode (taken for the rest of the transaction
// when one is open) and fills the card columns, deriving "before" from the movement.
// False when no such card exists.
bool FillLedgerRowFromCard(Db& ho, CardLedgerRow& row);

enum class LedgerKeyTaken { Raise, Skip };
// Appends the row; true when it was written. With Skip a key already in the ledger
// writes nothing and gives false; with Raise it raises (and dooms the transaction).
bool InsertCardLedgerRow(Db& ho, const CardLedgerRow& row,
                         LedgerKeyTaken taken = LedgerKeyTaken::Raise);

// The one way a ledger row is added. A row with a key (a document's: the payment row, a
// top-up's key taken at opening) is written under it and raises when the key is in use;
// a row without one gets CardOpLshFor(row.hotelId, at), moved on a millisecond at a time
// while another row holds it. Returns the key written.
QString AppendCardLedgerRow(Db& ho, CardLedgerRow& row, const QDateTime& at);

} // namespace korvane
