// The member analyses of the desk: the birthday and card-expiry statements that the
// condition dialog TFrmHY_QryWinHlp builds (head office), and the member bill analysis
// over the branch's payment rows and bill lines.
#pragma once

#include "backoffice/members/CardQuery.h"

#include <QDate>
#include <QList>
#include <QString>

namespace korvane {

class Dataset;
class Db;

namespace memberdesk {

using members::BuiltQuery;

struct MemberQueryInput {
    QString pageKey; // BirthDay or EndDate
    QDate from, to;
    QString card; // trimmed here
    QString hotelId, cardTypeId; // picked codes; empty adds nothing
    // BirthDay: 0 出生日期 (the whole date), 1 生日 (month and day).
    int birthMode = 1;
    QString sex = QStringLiteral("ALL"); // 男, 女 or ALL
    // EndDate: 0 所有, 1 充值卡, 2 计次卡, 3 积分卡.
    int cardKind = 0;
};

// Empty for an unknown page key. Every typed value and code is a bound value. A "生日"
// range whose start lies after its end in the year (12-20 to 01-10) matches nobody.
BuiltQuery BuildMemberQuery(const MemberQueryInput& in);

// What the expiry window lists on show: stored-value and count cards whose EndDate lies
// from the first of the month to today.
BuiltQuery DefaultExpiryQuery(const QDate& today);

struct BillQueryInput {
    QString card; // 卡号/卡面编号, trimmed here
    QDate from, to;
    int group = 0; // 0 所有, 1 充值卡, 2 挂帐, 3 计次卡
};

// The member payments of the period. A card number is looked up on the head office
// (null: not connected, the number is taken as typed): for 所有 in all three tables.
// A number that names no card lists no payment.
BuiltQuery BuildBillQuery(Db* headOffice, const BillQueryInput& in);

// The pickers' lists, code and name in code order: the branches (HR_Corp) and the card
// kinds (HY_CardType, head office).
using CodeNames = QList<std::pair<QString, QString>>;
CodeNames BranchList(Db& db);
CodeNames CardKindList(Db& headOffice);

// The settled, not cancelled lines of a bill outside set meals, in order.
void OpenBillLines(Dataset& lines, Db& branch, const QString& ktsn);

} // namespace memberdesk
} // namespace korvane
