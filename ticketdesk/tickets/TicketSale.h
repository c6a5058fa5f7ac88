// Door-ticket sales: the lists the three sale windows offer and the posting of a sale.
// A sale is one branch transaction: the ticket rows in CY_OpenDisk (written settled, not
// yet validated), one order line, the settled head and its payment row, and the stock-out
// of a bar-goods ticket. Printed tickets are one row per sale; barcode tickets one row
// per code; ID-card tickets one row per card.
#pragma once

#include "db/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class AppContext;
class Clock;
class Dataset;
class Db;

enum class TicketSaleKind { Printed, Barcode, IdCard };

// A typed number; nothing for empty or unreadable text.
std::optional<Money> TypedAmount(const QString& text);

// The kind tag and caption a window stamps on its rows ("YSMP" / "印刷门票" ...).
QString TicketKindTag(TicketSaleKind kind);
QString TicketKindCaption(TicketSaleKind kind);

// One ticket the windows offer: an item ("NOR") or a bar goods ("WAT").
struct DoorTicket {
    QString itemId;
    QString itemName;
    Money price;
    QString isMarketPrice;
    QString isPriceByUnit;
    QString pinyin;
    QString lineKind;
    QString typeId;
};

struct TicketPaymentKind {
    QString checkTypeId;
    QString checkTypeName;
};

struct ClientTypePrice {
    QString unitId;
    Money price;
};

// What the windows list, opened into their datasets. Only what the posting can sell: items
// of the ticket office marked as door tickets; bar goods with a ticket-office price marked
// as a door ticket and a stock row in this machine's warehouse.
namespace TicketSaleLists {
// qryDoorTicket: ItemID, ItemName, Price, IsMarketPrice, isPriceByUnit, Pinyinma,
// ItemTypeFlag ("NOR" / "WAT"), ItemTypeID; items first, then goods.
void openTickets(Dataset& ds, const QString& warehouseId);
// qryCheckType: CheckTypeID, CheckTypeName.
void openPaymentKinds(Dataset& ds);
// qryComeFrom: ItemCode, ItemName.
void openClientSources(Dataset& ds);
// qryClientType: UnitID, Price of the item's per-client-type prices.
void openClientTypePrices(Dataset& ds, const QString& dishSn);

QList<DoorTicket> tickets(Db& db, const QString& warehouseId);
} // namespace TicketSaleLists

// The card number an ID-card reader typed, in the form the gate looks it up by: "00" and
// the card's number in at least eight decimal digits. Nothing for text that is not a card
// number (0 to 4294967295, leading zeros allowed).
std::optional<QString> IdCardTicketNumber(const QString& typed);

// Where the window puts the focus after a refusal.
enum class SaleFocus { None, Count, Money, Price, CardCode };

// What the window holds at the moment of the sale.
struct TicketSaleInput {
    TicketSaleKind kind = TicketSaleKind::Printed;
    bool ticketListEmpty = false;
    QString lineKind; // "NOR" or "WAT" of the current ticket
    QString itemId;
    QString itemName;
    QString priceText;
    QString countText; // printed and barcode; the ID-card count is the number of cards
    QString takenText;
    bool paymentListEmpty = false;
    QString paymentText; // the payment-kind field
    TicketPaymentKind payment;
    QString clientType;   // EdtCardTypeName
    QString clientSource; // EdtCardTypeID
    bool clientTypePricesShown = false; // the client-type price list is open and has rows
    bool pricedByClientType = false;    // the ticket's isPriceByUnit is "y"
    QStringList cards;   // ID-card numbers, already in the gate's form
    QString cardFieldText; // ID card: the text left in the card field
};

struct TicketSaleOutcome {
    bool sold = false;
    QString message; // shown in a box titled "提示"; empty when sold
    SaleFocus focus = SaleFocus::None;
    // The amount due and the change as the window shows them after the checks.
    std::optional<Money> due;
    std::optional<Money> change;
    QString ktsn;
    QString cksn;
    QStringList codes; // barcode tickets: the codes drawn (kept even when the sale failed)
};

// Who sells, where, and on which business day.
struct TicketSaleEnv {
    QString hotelId;          // Sys_System
    QString moduleId;         // the ticket office's CY_Config row ("JSF")
    QString warehouseId;      // this machine's stock-out warehouse
    QString machineName;
    QString operatorName;
    QString operatorHotelId;
    QString businessDate;     // "yyyy-mm-dd"
    QString shiftName;
};

class TicketSalePosting {
public:
    TicketSalePosting(Db& db, Clock& clock, TicketSaleEnv env);
    // The environment of the program's context: its settings rows, login, business date.
    static TicketSaleEnv envOf(AppContext& ctx, const QString& businessDate,
                               const QString& shiftName);

    // The window's checks in their order, then the posting. Refusals and failures come
    // back with their message; a failure writes nothing ("销票失败!", logged with its
    // driver text). Never raises.
    TicketSaleOutcome sell(const TicketSaleInput& in);

    // The building blocks, inside the sale's transaction (bill key and second key made).
    struct LineContext {
        TicketSaleKind kind;
        QString ktsn;
        QString yksn;
        Money price;
        QString clientType;
        QString clientSource;
        bool clientTypePricesShown = false;
        QString saleNumber; // ParentBuyItemSN
    };
    bool AddTicketItemLine(const LineContext& c, const QString& itemId, const QString& give,
                           Money quantity);
    bool AddTicketGoodsLine(const LineContext& c, const QString& goodsId, const QString& give,
                            Money quantity);
    void StockOutTicketGoods(const QString& goodsId, Money price, Money quantity);
    // Writes the first bill row under a key no other sale holds: the clock's key, or the
    // next free millisecond. Returns the key.
    QString claimBillKey(const TicketSaleInput& in, const QString& roomNumber, Money price,
                         int persons, const QDateTime& now);
    // The settled head (its checkout number drawn now; returned) and its payment row.
    QString writeHead(const TicketSaleInput& in, const QString& ktsn, Money due, Money count,
                      const QDateTime& now);
    // Raises when the environment has no business date or shift: money without them
    // would be missing from the shift's handover.
    void writePayment(const TicketSaleInput& in, const QString& ktsn, const QString& cksn,
                      Money due, const QDateTime& now);
    // The refusal of money without its business date or shift, empty when both are set.
    QString unstampedRefusal() const;

private:
    std::optional<TicketSaleOutcome> checks(const TicketSaleInput& in, Money* price,
                                            Money* count, Money* taken) const;
    bool addLine(const LineContext& c, const QString& lineKind, const QString& itemId,
                 const QString& give, Money quantity);
    // Ticket rows `first`, `first`+1, ... of the sale, one per room number, in as few
    // statements as fit; returns how many were written (a row whose second key is taken
    // is not). Row 1's second key is "K" + the bill key, row n's "K<key>-n".
    int writeBillRows(const TicketSaleInput& in, const QString& ktsn, int first,
                      const QStringList& roomNumbers, Money price, int persons,
                      const QDateTime& now);

    Db& m_db;
    Clock& m_clock;
    TicketSaleEnv m_env;
};

} // namespace korvane
