/*
 * Answers the member-card dialog's questions from two databases: cards, credit customers,
 * passwords, fingerprints and the card ledger come from the head office, pre-authorisations and
 * discount-card kinds from the branch. A lookup turns a number into a CardLookup; its choice part
 * is what gets handed on, and its password fields tell verifyPassword which row to compare and
 * rehash. Without a head office a lookup returns its refusal message and a list comes back empty.
 * Expiry, the daily limit and approvals are separate calls that the lookups here do not make, so
 * the caller has to ask for each one.
 */
#include "CheckByCardLogic.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "services/CardKinds.h"
#include "services/CardRules.h"
#include "services/PasswordHash.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace korvane {

namespace {

// moduleRateColumn can return only these names, because the module code it starts from is a
// setting and the result is used as a column name. A module with its own rate column has to be
// added here, or its cards are read from SNRate.
const char* const kCardRateColumns[] = {"CYRate", "DTRate", "HTRate", "JSFRate", "KFRate",
                                        "MZRate", "QPRate", "SNRate", "YHRate",  "XMBRate"};

// NULL gives an empty string, and so does a column the row does not have, since QSqlRecord then
// returns an invalid value.
QString byCardText(const QSqlRecord& q, const char* field)
{
    const QVariant v = q.value(QLatin1String(field));
    return v.isNull() ? QString() : v.toString();
}

Money byCardMoney(const QSqlRecord& q, const char* field)
{
    return Money::fromVariant(q.value(QLatin1String(field)));
}

// A missing, NULL or blank rate becomes 1, which leaves prices as they are. A stored 0 is a value
// like any other and is not replaced.
Money byCardRate(const QSqlRecord& q, const QString& column)
{
    // Count cards keep one rate for every module.
    const QString c = q.indexOf(column) >= 0 ? column : QStringLiteral("AgioRate");
    const QVariant v = q.value(c);
    return v.isNull() || v.toString().trimmed().isEmpty() ? Money::fromInt(1)
                                                          : Money::fromVariant(v);
}

// "正:" main + "  副:" attached when both are there, else the one there is.
QString byCardJoined(const QString& main, const QString& attached)
{
    if (!main.isEmpty() && !attached.isEmpty())
        return QStringLiteral("正:") + main + QStringLiteral("  副:") + attached;
    return main.isEmpty() ? attached : main;
}

// The credential, the dates and the pictures come from the row the number was found in:
// the attached card's own row, or else the main card's.
void byCardTakeRow(CardLookup& card, const QSqlRecord& row, const char* table, const char* keyColumn,
                   const char* passwordColumn)
{
    // The five password fields must come from the same row: verifyPassword builds its UPDATE from
    // them. Mixing the attached card's password with the main card's key would put the hash on the
    // wrong card or on none.
    card.storedPassword = byCardText(row, passwordColumn);
    card.passwordTable = QLatin1String(table);
    card.passwordColumn = QLatin1String(passwordColumn);
    card.passwordKeyColumn = QLatin1String(keyColumn);
    card.passwordKey = byCardText(row, keyColumn);
    card.endDate = byCardText(row, "EndDate");
    card.createDate = byCardText(row, "CreateDate");
    card.prvRealDate = byCardText(row, "PrvRealDate");
    card.photo = row.value(QStringLiteral("PhotoImg")).toByteArray();
    card.signature = row.value(QStringLiteral("UnderwriteImg")).toByteArray();
}

} // namespace

CheckByCardLogic::CheckByCardLogic(AppContext& ctx) : m_ctx(ctx) {}

bool CheckByCardLogic::openHeadOffice()
{
    // An open connection is reused and opening is tried only when there is none, so every method
    // that needs the head office can ask here first.
    return m_ctx.headOffice().isOpen() || m_ctx.pubDm().openHeadOffice();
}

QString CheckByCardLogic::moduleRateColumn() const
{
    // The module in the loaded configuration row wins over the program's own code, which stays in
    // use only when no such row is available.
    QString module = m_ctx.moduleCode();
    if (m_ctx.hasDataModules()) {
        const Dataset& config = m_ctx.cyDm().qrySys_Config;
        if (config.isOpen() && !config.isEmpty())
            module = config.text(QStringLiteral("MokuanID")).trimmed();
    }
    // The column name comes from a setting: only the card tables' own rate columns.
    const QString column = module + QStringLiteral("Rate");
    // Case is ignored but the list's own spelling is returned: a setting of "cy" becomes "cyRate"
    // and comes back as "CYRate".
    for (const char* c : kCardRateColumns) {
        if (column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return QLatin1String(c);
    }
    // A module outside the list, or a blank one that leaves just "Rate", ends up here.
    return QStringLiteral("SNRate");
}

CardLookup CheckByCardLogic::lookUp(const QString& kind, const QString& number)
{
    // Every kind other than IdCard goes on to lookUpDetailCard, which refuses whatever is not
    // JiFenCard or JiCiCard.
    if (kind == u"IdCard")
        return lookUpIdCard(number);
    return lookUpDetailCard(kind, number);
}

CardLookup CheckByCardLogic::lookUpJiFenCard(const QString& number)
{
    return lookUpDetailCard(QStringLiteral("JiFenCard"), number);
}

CardLookup CheckByCardLogic::lookUpJiCiCard(const QString& number)
{
    return lookUpDetailCard(QStringLiteral("JiCiCard"), number);
}

// The number is tried as an attached card first and as a stored-value card second. Through an
// attached card the money, rate, points and type still come from the main card, while password,
// dates and pictures come from the attached card's row.
CardLookup CheckByCardLogic::lookUpIdCard(const QString& number)
{
    CardLookup card;
    // The refusal is set up front so that each early return below carries it; it is cleared once a
    // card is found.
    card.message = QStringLiteral("充值卡中无此卡或被挂失或被禁用!");
    const QString n = number.trimmed();
    if (n.isEmpty() || !openHeadOffice())
        return card;
    Db& ho = m_ctx.headOffice();
    const QString rate = moduleRateColumn();
    const AttachedCardRecord viaCard = FindAttachedCardInUse(ho, n);
    const bool viaAttached = viaCard.attached.found;
    // When the attached card is found but its main card is not, the lookup is refused; the number
    // is not tried again as a main card.
    const CardRecord found = viaAttached ? viaCard.main : FindCardInUse(ho, cardkind::IdCard, n);
    if (!found.found)
        return card;
    // Both references point into the local records above, which therefore have to live to the end
    // of the method. The attached row is read only when viaAttached is true.
    const QSqlRecord& main = found.row;
    const QSqlRecord& attached = viaCard.attached.row;

    card.found = true;
    card.message.clear();
    card.chipNo = byCardText(main, "MemberID");
    card.hotelId = byCardText(main, "HotelID");
    card.memo = byCardText(main, "Memo");
    card.xfSumMoney = byCardMoney(main, "XFSumMoney");
    card.jiFen = byCardMoney(main, "JiFen");
    CardChoice& c = card.choice;
    // The card number handed on is the main card's MemberID even when the attached card was
    // presented, so both name one account. The attached card's own code goes into attachedCard.
    c.cardNo = card.chipNo;
    c.cardKind = QStringLiteral("IdCard");
    c.mayOwe = byCardText(main, "isQianZhangXiaoFei");
    // Pre-authorisations are not taken off here. With a SumMoney of 500 and 100 pre-authorised,
    // available stays 500 and preAuthorised says 100; whoever offers an amount has to subtract.
    c.balance = c.available = byCardMoney(main, "SumMoney");
    c.agioRate = byCardRate(main, rate);
    c.cardTypeId = byCardText(main, "CardTypeID");
    c.points = card.jiFen;
    if (viaAttached) {
        card.faceName =
            byCardJoined(byCardText(main, "CardName"), byCardText(attached, "CardName"));
        card.clientName =
            byCardJoined(byCardText(main, "MemberName"), byCardText(attached, "ClientName"));
        c.attachedCard = byCardText(attached, "CardCode");
        byCardTakeRow(card, attached, "HY_AttachCard", "CardCode", "Password");
    } else {
        card.faceName = byCardText(main, "CardName");
        card.clientName = byCardText(main, "MemberName");
        const CardKindTable& t = *CardKindTableFor(QStringLiteral("IdCard"));
        byCardTakeRow(card, main, t.table, t.key, t.password);
    }
    c.clientName = card.clientName;
    c.faceName = card.faceName;
    // Asked with the main card's MemberID, so an attached card sees what is held against the
    // account it draws on.
    c.preAuthorised = preAuthorised(card.chipNo);
    return card;
}

// Points cards and count cards share this path; CardKindTable supplies the column names in which
// they differ. No attached card is looked for, so the credential and the pictures come from the
// card's own row.
CardLookup CheckByCardLogic::lookUpDetailCard(const QString& kind, const QString& number)
{
    CardLookup card;
    const bool count = kind == u"JiCiCard";
    card.message = count ? QStringLiteral("计次卡中无此卡或被挂失或被禁用!")
                         : QStringLiteral("积分卡中无此卡或被挂失或被禁用!");
    const QString n = number.trimmed();
    // The kind test has to stay ahead of CardKindTableFor, whose result is dereferenced without a
    // further check.
    if (n.isEmpty() || (kind != u"JiCiCard" && kind != u"JiFenCard") || !openHeadOffice())
        return card;
    const CardKindTable& t = *CardKindTableFor(kind);
    const QString table = QLatin1String(t.table);
    const QString key = QLatin1String(t.key);
    const CardRecord found = FindCardInUse(m_ctx.headOffice(), kind, n);
    if (!found.found)
        return card;
    const QSqlRecord& q = found.row;
    card.found = true;
    card.message.clear();
    card.chipNo = q.value(key).toString();
    card.faceName = q.value(QLatin1String(t.faceName)).toString();
    card.clientName = q.value(QLatin1String(t.holderName)).toString();
    card.hotelId = byCardText(q, "HotelID");
    card.memo = byCardText(q, "Memo");
    card.endDate = byCardText(q, "EndDate");
    card.createDate = byCardText(q, "CreateDate");
    card.prvRealDate = byCardText(q, "PrvRealDate");
    card.xfSumMoney = byCardMoney(q, "XFSumMoney");
    card.jiFen = byCardMoney(q, "JiFen");
    if (count) {
        card.canXfTimes = byCardMoney(q, "CanXfTimes");
        card.xfTimes = byCardMoney(q, "XfTimes");
    }
    card.storedPassword = q.value(QLatin1String(t.password)).toString();
    card.passwordTable = table;
    card.passwordColumn = QLatin1String(t.password);
    card.passwordKeyColumn = key;
    // The password row is addressed by the key value just read, not by the number typed, since
    // that may have been another of the card's numbers.
    card.passwordKey = card.chipNo;
    card.photo = q.value(QStringLiteral("PhotoImg")).toByteArray();
    card.signature = q.value(QStringLiteral("UnderwriteImg")).toByteArray();
    CardChoice& c = card.choice;
    c.cardNo = card.chipNo;
    c.cardKind = kind;
    // For a count card the balance is the number of times left, not money, and for a points card
    // it is zero. billRateGiven relies on this: 12 times left counts as a card that still holds
    // something.
    c.balance = count ? card.canXfTimes : Money();
    c.agioRate = byCardRate(q, moduleRateColumn());
    c.cardTypeId = byCardText(q, "CardTypeID");
    c.clientName = card.clientName;
    c.faceName = card.faceName;
    c.points = card.jiFen;
    return card;
}

// Adds up the member's rows flagged 'y' in this branch; a member without any gets zero. It needs
// only the branch database, not the head office.
Money CheckByCardLogic::preAuthorised(const QString& memberId)
{
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT Amount FROM KF_OpenAccredit WHERE YuShouQuan = 'y' AND "
                       "CheckModeID = 'HY' AND BankCardCode = :c ORDER BY AccreditID"),
        {{QStringLiteral("c"), memberId}});
    Money sum;
    while (q.next())
        sum += Money::fromVariant(q.value(0));
    return sum;
}

// The module is found as in moduleRateColumn, but it is bound as a value here and not used as a
// column name, so it needs no list of permitted names. An unknown module simply yields no kinds.
QList<DiscountCardKind> CheckByCardLogic::discountCardKinds()
{
    QString module = m_ctx.moduleCode();
    if (m_ctx.hasDataModules() && m_ctx.cyDm().qrySys_Config.isOpen() &&
        !m_ctx.cyDm().qrySys_Config.isEmpty())
        module = m_ctx.cyDm().qrySys_Config.text(QStringLiteral("MokuanID"));
    QList<DiscountCardKind> kinds;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT YHKName, AgioRate FROM HY_YHK WHERE MokuanID = :m ORDER BY YHKID"),
        {{QStringLiteral("m"), module}});
    while (q.next())
        kinds << DiscountCardKind{q.value(0).toString(), Money::fromVariant(q.value(1))};
    return kinds;
}

// An empty list can mean either that no customer is in use or that the head office could not be
// reached; the caller cannot tell the two apart from the result.
QList<CreditCustomer> CheckByCardLogic::creditCustomers()
{
    QList<CreditCustomer> list;
    if (!openHeadOffice())
        return list;
    for (const CreditCustomerRecord& r : CreditCustomersInUse(m_ctx.headOffice())) {
        CreditCustomer c;
        c.wldwId = r.wldwId;
        c.unitName = r.unitName;
        c.agioRate = r.agioRate;
        c.limitMoney = r.limitMoney;
        c.guazhangMoney = r.guazhangMoney;
        c.xfSumMoney = r.xfSumMoney;
        c.photo = r.photo;
        c.signature = r.signature;
        list << c;
    }
    return list;
}

QList<CreditCustomer> CheckByCardLogic::filterCustomers(const QList<CreditCustomer>& all,
                                                        const QString& text)
{
    // Works on the list passed in and keeps its order, so narrowing a search needs no new query.
    // The text may stand anywhere in either field: "12" finds the WldwID "A125".
    QList<CreditCustomer> shown;
    const QString t = text.trimmed();
    for (const CreditCustomer& c : all) {
        if (t.isEmpty() ? !c.wldwId.isEmpty()
                        : c.unitName.contains(t, Qt::CaseInsensitive) ||
                              c.wldwId.contains(t, Qt::CaseInsensitive))
            shown << c;
    }
    return shown;
}

// The typed text is trimmed before it is compared or hashed, so spaces around a password never
// matter. The stored value is compared as it is.
bool CheckByCardLogic::verifyPassword(const CardLookup& card, const QString& typed)
{
    const QString t = typed.trimmed();
    if (passwords::isHashed(card.storedPassword))
        return passwords::verifyHash(card.storedPassword, t);
    // The table and column names below cannot be bound, so they are put into the statement as
    // text; they come from the lookup, never from what was typed. The CardLookup itself keeps the
    // plain value, so checking the same lookup twice succeeds twice, and once the row is hashed
    // the second update finds nothing to change.
    if (card.storedPassword != t)
        return false;
    // The plain value goes; only a row still holding it is changed.
    if (!card.passwordTable.isEmpty() && openHeadOffice())
        m_ctx.headOffice().exec(
            QStringLiteral("UPDATE %1 SET %2 = :h WHERE %3 = :k AND %2 = :p")
                .arg(card.passwordTable, card.passwordColumn, card.passwordKeyColumn),
            {{QStringLiteral("h"), passwords::hash(t)},
             {QStringLiteral("k"), card.passwordKey},
             {QStringLiteral("p"), card.storedPassword}});
    // The answer rests on the comparison alone. If the head office cannot be opened the password
    // still counts as right, and hashing waits for the next use.
    return true;
}

bool CheckByCardLogic::expired(const QString& endDate, const QString& today)
{
    // Text order matches date order only while both sides are zero-padded year-month-day:
    // unpadded, "9" would sort after "10". The comparison is strict, so a card still works on its
    // end date and is expired from the next day.
    return endDate.trimmed().isEmpty() || endDate.trimmed() < today;
}

// A reversal's CardOpLsh is that of the payment it takes back plus "R". The first NOT EXISTS drops
// payments that have a reversal, the second drops the reversal rows themselves: from "7", "8" and
// "8R" only "7" is counted.
int CheckByCardLogic::usesOn(const QString& kind, const QString& cardCode,
                             const QString& businessDate)
{
    if (!openHeadOffice())
        return 0;
    // A payment taken back by its reversal is no use of the card.
    return m_ctx.headOffice()
        .scalar(QStringLiteral(
                    "SELECT COUNT(*) FROM HY_CardValueOpLog A WHERE A.CheckoutDate = :d AND "
                    "A.CardTypeID = :k AND A.CardCode = :c AND A.OpTypeFlag = 'XF' AND NOT EXISTS "
                    "(SELECT 1 FROM HY_CardValueOpLog R WHERE R.CardOpLsh = A.CardOpLsh || 'R') "
                    "AND NOT EXISTS (SELECT 1 FROM HY_CardValueOpLog O WHERE O.CardOpLsh || 'R' "
                    "= A.CardOpLsh)"),
                {{QStringLiteral("d"), businessDate},
                 {QStringLiteral("k"), kind},
                 {QStringLiteral("c"), cardCode}})
        .toInt();
}

bool CheckByCardLogic::overDailyLimit(const QString& kind, const QString& cardCode,
                                      const QString& businessDate)
{
    if (kind != u"IdCard" && kind != u"JiFenCard" && kind != u"JiCiCard")
        return false;
    // This guard must come before cyDm(), which is used only when the data modules exist.
    if (!m_ctx.hasDataModules())
        return false;
    const Dataset& config = m_ctx.cyDm().qrySys_Config;
    if (!config.isOpen() || config.isEmpty() ||
        config.text(QStringLiteral("isCardUseLimit")).trimmed() != u"y")
        return false;
    const int limit = config.integer(QStringLiteral("isCardUseLimitTimes"));
    const int uses = usesOn(kind, cardCode, businessDate);
    // The uses counted are the earlier ones. With a limit of 3, two uses let the card through and
    // three stop it. Asking for at least one use keeps a limit of 0 from blocking a card not yet
    // used that day; 0 therefore works like 1.
    return uses >= 1 && uses >= limit;
}

int CheckByCardLogic::swipeLimitMs() const
{
    bool ok = false;
    // Only text that is a whole number counts: "250" is taken, while an empty entry or "250ms"
    // gives 300. Zero and negative numbers are returned as they stand.
    const int v =
        ReadIniString(m_ctx, QStringLiteral("Member"), QStringLiteral("CardOpMaxMilliSeconds"))
            .trimmed()
            .toInt(&ok);
    return ok ? v : 300;
}

bool CheckByCardLogic::operatorTrusted() const
{
    // Without a loaded login row the operator counts as not trusted, so the approval remains
    // necessary.
    const Dataset& login = m_ctx.pubDm().qryLogin;
    return login.isOpen() && !login.isEmpty() &&
           login.text(QStringLiteral("isCardTimesAuit")).trimmed() == u"y";
}

bool CheckByCardLogic::needsMainCardApproval(const QString& kind) const
{
    // Points cards never need this approval. For the other two kinds the setting is read only when
    // the operator is not trusted.
    if (kind != u"IdCard" && kind != u"JiCiCard")
        return false;
    return !operatorTrusted() &&
           ReadIniValue(m_ctx, QStringLiteral("Member"), QStringLiteral("isNeedZhuKaAudit"))
                   .trimmed() == u"y";
}

// Any value other than "m" or "k" is turned into an empty string, so callers need to test only for
// empty. fingerCandidates accepts the same two modes.
QString CheckByCardLogic::fingerprintMode() const
{
    if (!m_ctx.hasDataModules())
        return {};
    const Dataset& sys = m_ctx.cyDm().qrySys_System;
    if (!sys.isOpen() || sys.isEmpty())
        return {};
    const QString m = sys.text(QStringLiteral("isLsMemberInFd")).trimmed();
    return m == u"m" || m == u"k" ? m : QString();
}

// Mode "m" reads the one row with the given MemberID. Mode "k" ignores the number and loads every
// member with isBlankOut 'n', templates included, so its cost grows with the table.
QList<FingerCandidate> CheckByCardLogic::fingerCandidates(const QString& mode,
                                                          const QString& number)
{
    QList<FingerCandidate> list;
    if ((mode != u"m" && mode != u"k") || !openHeadOffice())
        return list;
    const QString cols = QStringLiteral("MemberID, ZkZhiWenOne, ZkZhiWenTwo, ZkZhiWenThree");
    QSqlQuery q =
        mode == u"m" ? m_ctx.headOffice().query(
                           QStringLiteral("SELECT %1 FROM HY_Member WHERE MemberID = :n").arg(cols),
                           {{QStringLiteral("n"), number.trimmed()}})
                     : m_ctx.headOffice().query(
                           QStringLiteral(
                               "SELECT %1 FROM HY_Member WHERE isBlankOut = 'n' ORDER BY MemberID")
                               .arg(cols));
    while (q.next()) {
        FingerCandidate c;
        c.memberId = q.value(0).toString();
        // Fields are read by position: 0 is the MemberID and 1 to 3 are the templates, so the
        // order in cols must not change. A member without templates is still listed, with an empty
        // template list.
        for (int i = 1; i <= 3; ++i) {
            const QString t = q.value(i).toString().trimmed();
            if (!t.isEmpty())
                c.templates << t;
        }
        list << c;
    }
    return list;
}

// The wording follows the kind passed in, not the card's own cardKind. A stored-value card shows
// balance and pre-authorisation side by side: 500 and 100 appear as two figures, not as 400.
// Another kind gives an empty text.
QString CheckByCardLogic::summary(const QString& kind, const CardLookup& card)
{
    const CardChoice& c = card.choice;
    if (kind == u"IdCard")
        return QStringLiteral("充值卡->原余额:") + c.balance.toString(2) +
               QStringLiteral(" 预授权:") + c.preAuthorised.toString(2) + QStringLiteral(" 卡号:") +
               c.faceName + QStringLiteral(" 客名:") + c.clientName;
    if (kind == u"JiCiCard")
        return QStringLiteral("计次卡->原次数:") + card.canXfTimes.toString(0) +
               QStringLiteral(" 卡号:") + c.faceName + QStringLiteral(" 客名:") + c.clientName;
    if (kind == u"JiFenCard")
        return QStringLiteral("积分卡->原积分:") + card.jiFen.toString(0) +
               QStringLiteral(" 卡号:") + c.faceName + QStringLiteral(" 客名:") + c.clientName;
    return {};
}

bool CheckByCardLogic::billRateGiven(const QString& rule, const CardChoice& card)
{
    // Rules "e" and "b" look only at stored-value and count cards; anything else chosen gives its
    // rate unless the rule is "y". With 50 left on a card, "e" withholds the rate and "b" grants
    // it; with 0 left it is the other way round.
    const bool stored = card.cardKind == u"IdCard" || card.cardKind == u"JiCiCard";
    if (rule == u"y")
        return false;
    if (rule == u"e" && stored && card.balance > Money())
        return false;
    if (rule == u"b" && stored && card.balance <= Money())
        return false;
    return true;
}

bool CheckByCardLogic::billRateGiven(const CardChoice& card) const
{
    return billRateGiven(
        ReadIniValue(m_ctx, QStringLiteral("Member"), QStringLiteral("isNotAgioAtCheck")), card);
}

QString CheckByCardLogic::creditSummary(const CreditCustomer& c)
{
    return QStringLiteral("客名--->") + c.unitName + QStringLiteral(" 挂帐上限:") +
           c.limitMoney.toString(2) + QStringLiteral(" 已挂帐:") + c.guazhangMoney.toString(2);
}

} // namespace korvane
