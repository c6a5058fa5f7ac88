// Ticket packages and coupons over the branch database: their types (payment kinds with a
// package or coupon mode) and bound items, the numbered tickets, the coupon batches, and
// the sales and refunds that move a cash account. Windows: PackageWindows, CouponWindows.
#pragma once

#include "db/CodeItems.h"
#include "db/DbError.h"
#include "db/Money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace korvane {

class Dataset;
class Db;

namespace packages {

// Ticket packages (modes P1..P3) or coupons (Q1..Q3).
enum class Kind { TaoPiao, TaoQuan };

QStringList modes(Kind kind);
CodeItems modeNames(Kind kind);
// "TaoPiao" / "TaoQuan": the finance document type and the journal's type id.
QString kindId(Kind kind);

// The most tickets one registration may create.
constexpr qint64 MaxRangeTickets = 100000;

// Who writes and when: the operator's login row and the moment.
struct Stamp {
    QString operatorName, hotelId, hotelName;
    QDateTime when;
};

class PackageTypes {
public:
    // The window's datasets: the type list and the two bound-item grids.
    PackageTypes(Db& db, Kind kind, Dataset& types, Dataset& bindFirst, Dataset& bindSecond);

    Kind kind() const { return m_kind; }
    void openTypes();
    // Reloads both grids for the type (empty: both empty).
    void openBindItems(const QString& typeId);
    // A new type row in the list's dataset, with its id from the "Tp" counter.
    void appendType(const QDate& today);
    // Posts the edited or added type; a goods mode (P2, Q2) keeps 0 as cash value.
    void postType();

    enum class DeleteResult { Deleted, HasRows, Gone };
    // The type, and its bound items with it, unless tickets or batches refer to it.
    DeleteResult deleteType(const QString& typeId);

    // Appends a bound item to the grid of `mode`; false (row dropped) when the type has
    // the item already.
    bool addBindItem(Dataset& grid, const QString& typeId, const QString& mode,
                     const QString& itemId, const QString& itemName, const QString& itemFlag);

private:
    Db& m_db;
    Kind m_kind;
    Dataset& m_types;
    Dataset& m_bindFirst;
    Dataset& m_bindSecond;
};

struct TypeRow {
    QString id, name, mode;
    Money saleValue;
};
// The types of a kind, by id; `includeStopped` false leaves out stopped ones.
QList<TypeRow> loadTypes(Db& db, Kind kind, bool includeStopped = true);
QList<TypeRow> loadAllTypes(Db& db);

// ---------------------------------------------------------------- tickets

struct TicketRange {
    QString startNo, endNo, typeId, startDate, endDate;
};
struct RegisterOutcome {
    // Why nothing was registered (the message to show); empty otherwise.
    QString refusal;
    int registered = 0;
    QStringList present; // numbers skipped because they exist
};
// Registers one ticket or a numbered range in one transaction, skipping the numbers
// already present. Raises DbError on a database failure (nothing written).
RegisterOutcome registerTickets(Db& db, const TicketRange& range, const QString& hotelId,
                                const Stamp& stamp);

// The grid of tickets for sale of a type.
void openTicketsForSale(Dataset& ds, const QString& typeId);
// False: the ticket is not for sale (any more).
bool deleteTicketForSale(Db& db, const QString& ticketId);

// ---------------------------------------------------------------- sales

struct Totals {
    int count = 0;
    Money amount;
};
// Tickets of the type in the range (text comparison, both ends) with status "0" for a
// sale or "1" for a refund, with their type's sale price; a refund's figures negative.
Totals ticketTotals(Db& db, const QString& typeId, const QString& from, const QString& to,
                    bool refund);

// A sale document as the sale window fills it.
struct SaleDocument {
    QString billId;
    QString typeId, typeName, typeMode;
    QString startNo, endNo; // tickets only
    int count = 0;
    Money amount;
    QString accountId, accountName, checkTypeId, checkTypeName;
    QString keMuId, keMuName, zhaiYaoId, zhaiYaoName;
    QString createDate; // "yyyy-mm-dd"
    QString businessDate, shiftName;
};

enum class SaleResult { Done, TicketsChanged };
// 销售确定 (refund false) or 退票确定 (refund true): the tickets change status only from the
// one the totals counted and their number must equal the count; then the document and its
// posting. All in one transaction; TicketsChanged writes nothing. DbError: nothing written.
SaleResult confirmTicketSale(Db& db, const SaleDocument& doc, bool refund, const Stamp& stamp);

// The coupon sale: document, posting and a sold batch in one transaction.
void confirmCouponSale(Db& db, const SaleDocument& doc, const QString& hotelId,
                       const Stamp& stamp);

// Sale documents of the kind whose CreateDate begins with the prefix (month or day).
void openSalesOf(Dataset& ds, Kind kind, const QString& createPrefix);
struct SalesSearch {
    QString from, to; // AuditDate range
    QString typeMode; // empty: any mode of the kind
    QString operatorName;
};
void searchSales(Dataset& ds, Kind kind, const SalesSearch& search);

// What a new sale document starts with: the first cash account and payment kind.
struct SaleDefaults {
    QString accountId, accountName, checkTypeId, checkTypeName;
};
SaleDefaults saleDefaults(Db& db);
struct Choice {
    QString id, name;
};
QList<Choice> cashAccounts(Db& db);
QList<Choice> salePaymentKinds(Db& db);

// ---------------------------------------------------------------- coupons

// All batches of a type, by number; the batch dataset is editable.
void openBatches(Dataset& ds, const QString& typeId);
// Coupons on hand: registered batches less sold and scrapped ones.
Money couponsOnHand(Db& db, const QString& typeId);
// A new registered batch in the dataset.
void appendBatch(Dataset& ds, Db& db, const QString& typeId, const QString& hotelId,
                 const Stamp& stamp);
// Registered and scrapped batches may be edited and deleted.
bool batchEditable(const QString& opMode);
// Saves the batch being added or edited. A batch read sold or taken back, or sold or gone
// since it was read, raises BatchNotEditable with the edit dropped; any other failure
// raises as Dataset::post does.
void postBatch(Dataset& ds);
class BatchNotEditable : public DbError {
public:
    BatchNotEditable();
};
// False: the batch is sold or gone.
bool deleteEditableBatch(Db& db, const QString& batchId);

} // namespace packages
} // namespace korvane
