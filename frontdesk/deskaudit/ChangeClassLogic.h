// The cashier's shift handover sheet of TFrmOv_ChangeClass (收银交班表): the payments,
// card operations and credit charges of a day (or of one shift or cashier), the sheet's
// bill sums (DbHead), its takings per payment kind (DbDetail) and the foot with the card
// top-ups and the grand total. The card ledger lives on the head office and is read there.
#pragma once

#include "db/Dataset.h"
#include "db/Money.h"

namespace korvane {

class AppContext;

struct HandoverFilter {
    QString day;     // "yyyy-mm-dd"
    QString shift;   // BanCiName, empty for the whole day
    QString cashier; // EmployeName, empty for everyone
};

// One payment kind of the sheet: its takings in its own currency and in base currency.
struct HandoverKind {
    QString checkTypeId, checkTypeName;
    Money realMoney, rmbMoney;
    bool foreign = false; // some of its rows carry a rate other than 1
};

struct HandoverTopUp {
    QString cardTypeId, checkTypeName;
    Money cardValue, zsCardValue, rmbMoney; // rmbMoney: what the foot adds, in base currency
    Money handedOver;                       // the money received in the kind's own currency
};

// The payment kind of a card credited from its points: no money came in.
inline constexpr const char* kPointsCreditKind = "JiFenXianJin";

struct HandoverSheet {
    QString banCiName;    // RptBanCiName
    QString operatorName; // RptOperator
    QList<HandoverKind> kinds;
    QList<HandoverTopUp> topUps;
    QList<HandoverTopUp> pointCredits; // cards credited from points: shown, never takings
    Money total;                       // payments and top-ups in base currency
    QString footMemo;            // RptFootMemo
    bool headOfficeRead = false; // the card ledger could be read
};

// The foot of the sheet: the top-up lines, the total, then the cards credited from points
// (outside the total), each line ending in "\n\r".
QString HandoverFootMemo(const QList<HandoverTopUp>& topUps, Money total,
                         const QList<HandoverTopUp>& pointCredits = {});

// What every desk's shift report reads the same way. The filter as bound conditions: on
// payment rows (RiceMarketName) and on rows that name the shift as BanCiName (the card
// ledger, commissions), with the texts the sheet shows ("全天", "全部") when not narrowed.
struct HandoverConditions {
    QString bills, cards; // " AND ..." fragments of fixed text; every value is in params
    Params params;        // :day, :mokuan, :shift, :op
    QString banCiName, operatorName;
};
HandoverConditions HandoverConditionsOf(const HandoverFilter& filter, const QString& module);
// The takings per payment kind of the CY_CheckOutDetail rows of the day and conditions, in
// CheckTypeID order: each kind in its own currency and converted with its rows' rates.
QList<HandoverKind> HandoverKindTakings(Db& db, const HandoverConditions& conditions);
// The kinds as the sheets' DbDetail: CheckTypeID, CheckTypeName, RealMoney, RmbMoney and
// MoneyText (a foreign kind with what it comes to).
void openHandoverKinds(Dataset& detail, Db& db, const QList<HandoverKind>& kinds);
// One foot line: the caption, the amount with two decimals, "\n\r".
QString HandoverFootLine(const QString& caption, Money amount);

class ChangeClassLogic {
public:
    // The window's lists and the sheet's data sets; the card lists live on the head office.
    ChangeClassLogic(AppContext& ctx, Dataset& qryCheckOutDetail, Dataset& qryCardLog,
                     Dataset& qryGuaZhangLog, Dataset& DbHead, Dataset& DbDetail,
                     Dataset& frVariables);
    // Over connections of its own: the branch, the head office (null: none) and the
    // operator's branch code.
    ChangeClassLogic(Db& branch, Db* headOffice, QString hotelId, Dataset& qryCheckOutDetail,
                     Dataset& qryCardLog, Dataset& qryGuaZhangLog, Dataset& DbHead,
                     Dataset& DbDetail, Dataset& frVariables);

    // Builds the lists and the sheet. When the head office cannot be opened the card lists
    // stay closed, the foot leaves the top-ups out and headOfficeRead is false. Raises
    // DbError for a failing branch query.
    HandoverSheet build(const HandoverFilter& filter);
    // The sheet alone (DbHead, DbDetail, the variables and the foot), every figure summed by
    // the database; the lists are left as they are.
    HandoverSheet buildSheet(const HandoverFilter& filter);
    // The three lists alone; false when the head office could not be opened.
    bool openLists(const HandoverFilter& filter);

private:
    bool openHeadOffice();
    Params withHotel(const Params& p) const;

    AppContext* m_ctx = nullptr;
    Db& m_branch;
    Db* m_ho = nullptr;
    QString m_hotel;
    Dataset& m_payments;
    Dataset& m_cards;
    Dataset& m_credit;
    Dataset& m_head;
    Dataset& m_detail;
    Dataset& m_vars;
};

} // namespace korvane
