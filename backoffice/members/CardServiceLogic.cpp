/*
 * Carries out the card services: loss, reactivation, disabling, re-enabling, a new end date and
 * replacement by a new card. Save() first runs check(), which finds the one card without writing,
 * then goes to stateChange() for a changed column or to replace() for a new card. Both end in
 * postLog(), which posts the edit that BeginLogRow() started in the shared m_log dataset. A
 * failure after check() puts that edit back, so the operator's row is not lost. The upper part
 * holds the rules per kind, the lists of choices and the printed texts.
 */
#include "CardServiceLogic.h"

#include "backoffice/config/ConfigRows.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "services/Guid.h"
#include "services/TextServices.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace korvane::members {

namespace {

const QString kServiceDateFormat = QStringLiteral("yyyy-MM-dd");

// Copied from the old card to its replacement wherever the kind's table has the column.
const char* const kReplacementCopies[] = {
    "Phone", "Address", "PostCode", "Sex", "Birthday", "CardTypeID", "CardTypeName",
    "CreateDate", "EndDate", "StartDate", "HotelID", "HotelName", "SalerCode", "SalerName",
    "PrvRealDate", "AdviserCode", "AdviserName", "XingZuo", "ShuXiang", "XuXing", "HeightBMI",
    "SanWeiDu", "XuYa", "MaiBo", "ClientTypeID", "ClientTypeName", "QQCode", "MSNCode",
    "EmailCode", "Fax", "ZhiYe", "PaperTypeID", "PaperTypeName", "HomePhone", "LifeXiGuan",
    "JiGuan", "CarCode", "ChengHu", "XinYang", "JinJi", "XingQHH", "isAttach", "MokuanID",
    "PhotoImg", "UnderwriteImg", "ZkZhiWenOne", "ZkZhiWenTwo", "ZkZhiWenThree", "ZkZhiWenFour",
    // The member keeps the discounts of every module on the new card.
    "SNRate", "MZRate", "CYRate", "HTRate", "YHRate", "QPRate", "XMBRate", "JSFRate", "DTRate",
    "KFRate"};

// One entry per kind of card for replace(): which columns go along, which are emptied on the old
// card and how the move is recorded. A name in copied that the table lacks is skipped; a name in
// zeroed goes straight into the UPDATE and must exist.
struct KindRules {
    const char* kind;
    // Copied as they stand; the value and points the card rules move are not among them.
    QStringList copied;
    // Emptied on the old card besides the value and points the card rules move.
    QStringList zeroed;
    // Sets the old card's AgioRate to 1. The new card has taken the rate from the old row by then,
    // as AgioRate is also in copied.
    bool agioToOne;
    const char* oldBill; // CKSN of the old card's ledger row
    const char* newBill;
    bool cash;           // CheckTypeID "XianJin"
    bool branchPayments; // CY_CheckOutDetail rows under VipType = kind
};

// The totals the balancing derives from a card's own ledger rows (XFSumMoney, QtdXfMoney)
// stay with the old card, whose rows they sum; the replacement copies them.
const KindRules& replacementRules(const QString& kind)
{
    static const KindRules rules[] = {
        {"IdCard",
         {"MemberName", "MemberPassword", "RepeatPassword", "AgioRate", "XFSumMoney",
          "isQianZhangXiaoFei", "isCalJiFenAndAgio", "GdCardNo", "CalTimes", "QtdXfMoney",
          "QtdJiFen"},
         {"CalTimes", "QtdJiFen"},
         true, "补卡", "补卡", true, true},
        {"JiFenCard",
         {"ClientName", "CardPassword", "RepeatPassword", "AgioRate", "XFSumMoney",
          "isCalJiFenAndAgio", "GdCardNo", "CalTimes", "QtdXfMoney", "QtdJiFen"},
         {"CalTimes", "QtdJiFen", "QtdXfMoney"},
         true, "补卡", "积分卡换卡", false, false},
        {"FuCard",
         {"ClientName", "SupCardCode", "SupCardName", "CardMode", "Password", "RepeatPassword"},
         {},
         false, "", "", false, false},
        {"JiCiCard",
         {"ClientName", "CardPassword", "RepeatPassword", "XfTimes", "SumMoney",
          "isCalJiFenAndAgio", "AgioRate", "isZheKouKa", "XFSumMoney", "GdCardNo", "CalTimes",
          "QtdXfMoney", "QtdJiFen"},
         {"XfTimes", "XFSumMoney", "CalTimes", "QtdJiFen", "QtdXfMoney"},
         true, "计次卡补卡", "计次卡换卡", true, true},
    };
    for (const KindRules& r : rules) {
        if (kind == QLatin1String(r.kind))
            return r;
    }
    return rules[0];
}

bool isServiceKind(const QString& kind)
{
    for (const ServiceKind& k : ServiceKinds()) {
        if (kind == QLatin1String(k.code))
            return true;
    }
    return false;
}

// Needs card.kind, which chooses the column. The converted name is a temporary that lives until
// text() returns.
QString chipOf(const CardRecord& card)
{
    return card.text(CardChipColumn(card.kind).toLatin1().constData());
}

// Looks only at the chip column, so a face number does not match. With forUpdate the row stays
// locked until the surrounding transaction ends, so call it inside one. Without a row the card
// comes back with found and kind at their defaults.
CardRecord readServiceCard(Db& ho, const QString& kind, const QString& chip, bool forUpdate)
{
    CardRecord card;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = :c")
                            .arg(CardTableOf(kind), CardChipColumn(kind));
    const Params p{{QStringLiteral("c"), chip}};
    QSqlQuery q = forUpdate ? ho.selectForUpdate(sql, p) : ho.query(sql, p);
    if (q.next()) {
        card.found = true;
        card.kind = kind;
        card.row = q.record();
    }
    q.finish();
    return card;
}

// The parse alone rejects a 30 February; the length test also insists on the padded ten
// characters. Blanks around the text are ignored here, and postLog() trims them before it writes.
bool isServiceDate(const QString& text)
{
    const QString t = text.trimmed();
    return t.size() == 10 && QDate::fromString(t, kServiceDateFormat).isValid();
}

} // namespace

const QList<ServicePage>& ServicePages()
{
    static const QList<ServicePage> pages{
        {cardservice::GuaShi, "卡挂失", "挂失日期", "卡挂失"},
        {cardservice::JiHuo, "挂失激活", "激活日期", "卡挂失激活"},
        {cardservice::BuKa, "补卡", "补卡日期", "补卡"},
        {cardservice::JinYong, "卡禁用", "禁用日期", "卡禁用"},
        {cardservice::JieJing, "卡解禁", "解禁日期", "卡解禁"},
        {cardservice::EndDate, "改有效期", "操作日期", "有效期"},
    };
    return pages;
}

// The pointer goes into a static list that does not change, so it stays valid for the rest of the
// program. Null marks an unknown flag, which check() relies on to refuse the request.
const ServicePage* ServicePageOf(const QString& opFlag)
{
    for (const ServicePage& p : ServicePages()) {
        if (opFlag == QLatin1String(p.opFlag))
            return &p;
    }
    return nullptr;
}

const QList<ServiceKind>& ServiceKinds()
{
    static const QList<ServiceKind> kinds{
        {cardkind::IdCard, "充值卡", "充值卡"},
        {cardkind::JiFenCard, "积分卡", "积分卡"},
        {cardkind::FuCard, "充值卡副卡", "副卡"},
        {cardkind::JiCiCard, "计次卡", "计次卡"},
    };
    return kinds;
}

QString PlainNumber(const Money& m)
{
    QString s = m.toString(4);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

QString ServiceReceiptText(const QString& opFlag, const QString& operatorName, const QDateTime& at,
                           const QString& oldNumber, const QString& newChip, const QString& holder)
{
    QString title;
    if (opFlag == QLatin1String(cardservice::GuaShi))
        title = QStringLiteral("卡挂失凭证");
    else if (opFlag == QLatin1String(cardservice::JiHuo))
        title = QStringLiteral("卡激活凭证");
    else if (opFlag == QLatin1String(cardservice::JinYong))
        title = QStringLiteral("卡禁用凭证");
    else if (opFlag == QLatin1String(cardservice::JieJing))
        title = QStringLiteral("卡解禁凭证");
    else if (opFlag == QLatin1String(cardservice::BuKa))
        title = QStringLiteral("补卡凭证;补卡日期:") + at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                QStringLiteral(";原芯卡号:") + oldNumber + QStringLiteral(";新芯卡号:") + newChip +
                QStringLiteral(";持卡姓名:") + holder;
    return title + QStringLiteral(";操 作 员:") + operatorName + QStringLiteral(";客户签字:");
}

QStringList ServiceCardBody(const QString& kind, const CardRecord& card, const QDate& today)
{
    const QString stars(23, u'*');
    QStringList body{QStringLiteral("会员卡种:") + card.text("CardTypeName"),
                     QStringLiteral("卡面编号:") + card.text("CardName")};
    const bool attached = kind == QLatin1String(cardkind::FuCard);
    // An attached card prints 0 for points and money without a look at its row. For other kinds
    // the figures before and after are equal, since these services deduct nothing.
    const QString points = attached ? QStringLiteral("0") : PlainNumber(card.money("JiFen"));
    body << QStringLiteral("原有积分:") + points << QStringLiteral("本次扣减:0")
         << QStringLiteral("累计积分:") + points << QString() << stars << QString();
    if (kind == QLatin1String(cardkind::IdCard) || attached) {
        const QString money = attached ? QStringLiteral("0") : PlainNumber(card.money("SumMoney"));
        body << QStringLiteral("卡中原值:") + money << QStringLiteral("本次消费:0")
             << QStringLiteral("当前余额:") + money;
    } else if (kind == QLatin1String(cardkind::JiCiCard)) {
        body << QStringLiteral("卡中次数:") + PlainNumber(card.money("CanXfTimes"));
    }
    body << QStringLiteral("操作日期:") + today.toString(kServiceDateFormat)
         << QStringLiteral("卡有效期:") + card.text("EndDate");
    return body;
}

CardServiceLogic::CardServiceLogic(Db& branch, Db& ho, Dataset& log)
    : m_branch(branch), m_ho(ho), m_log(log)
{
}

QList<CardRecord> CardServiceLogic::Lookup(const QString& kind, const QString& number)
{
    return FindCardsByNumber(m_ho, kind, number);
}

// Starts a fresh edit in m_log with defaults. postLog() later overwrites them from the request and
// the stamp, all but the OpLsh given here.
void CardServiceLogic::BeginLogRow(const QString& opFlag, const ServiceStamp& stamp)
{
    if (!m_log.isOpen()) {
        m_log.setDb(&m_ho);
        // A condition that is never true brings the columns without rows. A dataset that is
        // already open keeps its rows and gets the new one appended.
        m_log.open(QStringLiteral("SELECT * FROM HY_CardAssistant WHERE 1 = 0"));
    }
    m_log.setUpdateTarget(QStringLiteral("HY_CardAssistant"), {QStringLiteral("OpLsh")});
    if (m_log.isEditing())
        m_log.cancel();
    m_log.append();
    m_log.setValue(QStringLiteral("OpLsh"), NewGuidKey());
    m_log.setValue(QStringLiteral("HotelID"), stamp.hotelId);
    m_log.setValue(QStringLiteral("CardCode"), QString());
    m_log.setValue(QStringLiteral("CardTypeID"), QString::fromLatin1(cardkind::IdCard));
    m_log.setValue(QStringLiteral("CreateDate"), stamp.at.date().toString(kServiceDateFormat));
    m_log.setValue(QStringLiteral("OpFlag"), opFlag);
    m_log.setValue(QStringLiteral("Operator"), stamp.operatorName);
    m_log.setValue(QStringLiteral("OldCardCode"), QString());
    m_log.setValue(QStringLiteral("Memo"), QString());
}

// Writes nothing and returns Saved when the service may go ahead. The tests of the typed fields
// come before the look-up, so incomplete input never reaches the database. card is filled once
// exactly one card matches, even if a later test refuses.
ServiceResult CardServiceLogic::check(const ServiceRequest& rq, CardRecord& card)
{
    ServiceResult out;
    const bool replacing = rq.opFlag == QLatin1String(cardservice::BuKa);
    const auto refuse = [&](ServiceStatus s, const QString& message) {
        out.status = s;
        out.message = message;
        return out;
    };
    if (!ServicePageOf(rq.opFlag) || !isServiceKind(rq.kind))
        return refuse(ServiceStatus::Failed, QStringLiteral("未知的卡类操作!"));
    if (replacing) {
        if (rq.number.trimmed().isEmpty())
            return refuse(ServiceStatus::NoOldNumber, QStringLiteral("请输入原卡的卡面编号/卡芯编号!"));
        if (rq.newChip.trimmed().isEmpty())
            return refuse(ServiceStatus::NoNewChip, QStringLiteral("请输入新卡的卡芯编号!"));
    } else if (rq.number.trimmed().isEmpty()) {
        return refuse(ServiceStatus::NoNumber, QStringLiteral("请输入卡面编号/卡芯编号!"));
    }
    // The log lists and searches by this date as text: a typing error would hide the row.
    if (rq.opFlag != QLatin1String(cardservice::EndDate) && !isServiceDate(rq.createDate))
        return refuse(ServiceStatus::BadDate, QStringLiteral("日期格式不正确,请按yyyy-mm-dd输入日期!"));
    // A new end date is logged under the stamp's day instead of createDate, so the typed date goes
    // unchecked for it and the chosen end date is tested instead.
    if (rq.opFlag == QLatin1String(cardservice::EndDate) && !rq.newEndDate.isValid())
        return refuse(ServiceStatus::BadDate, QStringLiteral("请选择现有效期!"));

    const QList<CardRecord> cards = Lookup(rq.kind, rq.number);
    if (cards.isEmpty())
        return refuse(ServiceStatus::NotFound, QStringLiteral("此卡不存在!"));
    if (cards.size() > 1)
        return refuse(ServiceStatus::Ambiguous, AmbiguousCardsText(cards));
    card = cards.first();
    // A pre-issued card is put into use only by its issue at the desk, with its value.
    const bool putsInUse = rq.opFlag == QLatin1String(cardservice::JiHuo) ||
                           rq.opFlag == QLatin1String(cardservice::JieJing);
    if (putsInUse && card.text("isBlankOut") == QString(QChar::fromLatin1(cardstate::PreIssued)))
        return refuse(ServiceStatus::PreIssued, QStringLiteral("此卡是待发的预发卡,请到前台发卡!"));
    if (replacing) {
        const QString newChip = rq.newChip.trimmed();
        // An early answer without a lock; replace() asks again inside its transaction, because
        // another station can take the number in between.
        if (readServiceCard(m_ho, rq.kind, newChip, false).found)
            return refuse(ServiceStatus::NewChipInUse,
                          QStringLiteral("新卡的卡号(卡芯编号)重复,请重输新卡号(卡芯编号)!"));
    }
    out.status = ServiceStatus::Saved;
    return out;
}

// Called as the last write of a service and before the commit, so that the change and its log row
// stand or fall together.
void CardServiceLogic::postLog(const ServiceRequest& rq, const QString& cardName,
                               const QString& memo, const QString& printLog,
                               const ServiceStamp& stamp)
{
    if (!m_log.isEditing())
        BeginLogRow(rq.opFlag, stamp);
    const bool replacing = rq.opFlag == QLatin1String(cardservice::BuKa);
    m_log.setValue(QStringLiteral("HotelID"), stamp.hotelId);
    m_log.setValue(QStringLiteral("Operator"), stamp.operatorName);
    m_log.setValue(QStringLiteral("OpFlag"), rq.opFlag);
    m_log.setValue(QStringLiteral("CardTypeID"), rq.kind);
    // For a replacement the log's card is the new chip and the old number goes to OldCardCode;
    // otherwise the number stands as it was typed, chip or face.
    m_log.setValue(QStringLiteral("CardCode"), replacing ? rq.newChip.trimmed() : rq.number);
    m_log.setValue(QStringLiteral("OldCardCode"), replacing ? rq.number : QString());
    m_log.setValue(QStringLiteral("CardName"), cardName);
    m_log.setValue(QStringLiteral("CreateDate"),
                   rq.opFlag == QLatin1String(cardservice::EndDate) ? stamp.at.date().toString(kServiceDateFormat)
                                                                   : rq.createDate.trimmed());
    m_log.setValue(QStringLiteral("Memo"), memo);
    m_log.setValue(QStringLiteral("PrintLog"), printLog);
    m_log.post();
}

// Writes either the new end date or the state letter and reports Saved only after the commit. The
// return before it undoes the transaction, and Save() then restores the pending log edit.
void CardServiceLogic::stateChange(const ServiceRequest& rq, const CardRecord& card,
                                   const ServiceStamp& stamp, ServiceResult& out)
{
    const QString table = CardTableOf(rq.kind);
    const QString chipColumn = CardChipColumn(rq.kind);
    const QString chip = chipOf(card);
    QString memo = rq.memo;
    Db::Transaction tx(m_ho);
    // The card was found before this transaction: deleted since, it is refused as not found
    // and no log row tells of a service it never had.
    int written = 0;
    if (rq.opFlag == QLatin1String(cardservice::EndDate)) {
        // Locks the row and reads the end date that is about to be overwritten, so the memo does
        // not repeat an older value from the look-up.
        const CardRecord now = readServiceCard(m_ho, rq.kind, chip, true);
        const QString newEnd = rq.newEndDate.toString(kServiceDateFormat);
        written = m_ho.exec(QStringLiteral("UPDATE %1 SET EndDate = :e, isBackup = 'n', "
                                           "isTransfer = 'n' WHERE %2 = :c")
                                .arg(table, chipColumn),
                            {{QStringLiteral("e"), newEnd}, {QStringLiteral("c"), chip}});
        memo = QStringLiteral("原有效期:") + now.text("EndDate") + QStringLiteral("-->现有效期:") + newEnd;
    } else {
        // The default serves reactivation and re-enabling; only loss and disabling choose another
        // state.
        char state = cardstate::InUse;
        if (rq.opFlag == QLatin1String(cardservice::GuaShi))
            state = cardstate::Lost;
        else if (rq.opFlag == QLatin1String(cardservice::JinYong))
            state = cardstate::Disabled;
        written = m_ho.exec(QStringLiteral("UPDATE %1 SET isBlankOut = :s, isBackup = 'n', "
                                           "isTransfer = 'n' WHERE %2 = :c")
                                .arg(table, chipColumn),
                            {{QStringLiteral("s"), QString(QChar::fromLatin1(state))},
                             {QStringLiteral("c"), chip}});
    }
    if (written != 1) {
        out.status = ServiceStatus::NotFound;
        out.message = QStringLiteral("此卡不存在!");
        return;
    }
    postLog(rq, card.text("CardName"), memo,
            ServiceReceiptText(rq.opFlag, stamp.operatorName, stamp.at, QString(), QString(), QString()),
            stamp);
    tx.commit();
    out.card = readServiceCard(m_ho, rq.kind, chip, false);
    out.status = ServiceStatus::Saved;
}

// Runs inside the caller's transaction on m_ho and does not commit. False means that out says why
// and the caller must roll back, since rows may already be written by then. The order is new row,
// old row, attached cards, picture, movement of value and points, log.
bool CardServiceLogic::replace(const ServiceRequest& rq, const CardRecord& found,
                               const ServiceStamp& stamp, ServiceResult& out)
{
    const KindRules& rules = replacementRules(rq.kind);
    const QString table = CardTableOf(rq.kind);
    const QString chipColumn = CardChipColumn(rq.kind);
    const QString oldChip = chipOf(found);
    const QString newChip = rq.newChip.trimmed();
    const QString newFace = rq.newFace.trimmed();
    const QString holderColumn = CardHolderColumn(rq.kind);

    // Taken first: a payment on the old card waits for the replacement, or went before it.
    const CardRecord old = readServiceCard(m_ho, rq.kind, oldChip, true);
    if (!old.found) {
        out.status = ServiceStatus::NotFound;
        out.message = QStringLiteral("此卡不存在!");
        return false;
    }
    if (readServiceCard(m_ho, rq.kind, newChip, false).found) {
        out.status = ServiceStatus::NewChipInUse;
        out.message = QStringLiteral("新卡的卡号(卡芯编号)重复,请重输新卡号(卡芯编号)!");
        return false;
    }

    // columns and values run in parallel: entry i of values is what the SELECT yields for column
    // i. These six are set anew; the new card starts with state 'n', its own face number and a
    // memo that names the old card.
    QStringList columns{chipColumn, QStringLiteral("CardName"), QStringLiteral("isBlankOut"),
                        QStringLiteral("Memo"), QStringLiteral("isTransfer"),
                        QStringLiteral("isBackup")};
    QStringList values{QStringLiteral(":newChip"), QStringLiteral(":newFace"), QStringLiteral("'n'"),
                       QStringLiteral(":memo"), QStringLiteral("'n'"), QStringLiteral("'n'")};
    QStringList copied;
    for (const char* c : kReplacementCopies)
        copied << QLatin1String(c);
    copied << holderColumn << rules.copied;
    // A name can stand in the common list, in the kind's list and as the holder column; an INSERT
    // that named it twice would fail.
    copied.removeDuplicates();
    for (const QString& c : std::as_const(copied)) {
        // The loaded row tells which columns this kind's table has, so one common list serves all
        // kinds. The test against columns keeps the values set above from being joined by copies.
        if (old.row.contains(c) && !columns.contains(c, Qt::CaseInsensitive)) {
            columns << c;
            values << c;
        }
    }
    // A copied column is its own SELECT expression, so only the four bound values travel as
    // parameters. The copy has to be made while the old row is still full; the UPDATE that empties
    // it comes afterwards.
    m_ho.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4 = :old")
                  .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                       chipColumn),
              {{QStringLiteral("newChip"), newChip},
               {QStringLiteral("newFace"), newFace},
               {QStringLiteral("memo"), QStringLiteral("原卡") + old.text("CardName") + u';' +
                                            old.text("Memo")},
               {QStringLiteral("old"), oldChip}});
    step("newCard");

    // The value and points reach the new card only through the card rules below.
    const CardKindTable* ledgerKind = CardKindTableFor(rq.kind);
    if (ledgerKind) {
        QStringList empty{QStringLiteral("JiFen = 0")};
        // A kind without a value column only has its points cleared. The amounts must be 0 here
        // because the later movement adds to them: a copied 50 plus an arriving 50 would leave
        // 100.
        if (ledgerKind->value)
            empty << QLatin1String(ledgerKind->value) + QStringLiteral(" = 0");
        m_ho.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :c")
                      .arg(table, empty.join(QStringLiteral(", ")), chipColumn),
                  {{QStringLiteral("c"), newChip}});
    }

    // 'g' is the state that the query dialog lists as 挂失. The value and points are not touched by
    // this UPDATE, because the movement below still has to find them as they were read.
    QStringList set{QStringLiteral("isBlankOut = 'g'"), QStringLiteral("Memo = :memo"),
                    QStringLiteral("isBackup = 'n'"), QStringLiteral("isTransfer = 'n'")};
    for (const QString& c : rules.zeroed)
        set << c + QStringLiteral(" = 0");
    if (rules.agioToOne)
        set << QStringLiteral("AgioRate = 1");
    m_ho.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :c")
                  .arg(table, set.join(QStringLiteral(", ")), chipColumn),
              {{QStringLiteral("memo"), QStringLiteral("补卡:") + newFace}, {QStringLiteral("c"), oldChip}});
    step("oldCard");

    // Attached cards point to their main card by its chip and face number, so they follow it to
    // the new card.
    if (rq.kind == QLatin1String(cardkind::IdCard))
        m_ho.exec(QStringLiteral("UPDATE HY_AttachCard SET SupCardCode = :n, SupCardName = :f, "
                                 "isBackup = 'n', isTransfer = 'n' WHERE SupCardCode = :o"),
                  {{QStringLiteral("n"), newChip}, {QStringLiteral("f"), newFace},
                   {QStringLiteral("o"), oldChip}});
    step("attached");
    const Params image{{QStringLiteral("n"), newChip},
                       {QStringLiteral("o"), oldChip},
                       {QStringLiteral("k"), rq.kind}};
    if (m_ho.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardImage WHERE CardCode = :o AND "
                                   "CardGroupID = :k"),
                    image)
            .toInt() > 0) {
        // A picture row left behind for the new number belongs to no card (none had it).
        m_ho.exec(QStringLiteral("DELETE FROM HY_CardImage WHERE CardCode = :n AND CardGroupID = :k"),
                  image);
        // The picture row is renumbered, not copied, so the old number keeps none. The delete
        // comes first, or two rows could stand under the new number.
        m_ho.exec(QStringLiteral("UPDATE HY_CardImage SET CardCode = :n, isBackup = 'n', "
                                 "isTransfer = 'n' WHERE CardCode = :o AND CardGroupID = :k"),
                  image);
    }
    step("images");

    if (ledgerKind) {
        // Both amounts come from the locked row, and what leaves the old card is exactly what
        // arrives on the new one. With 120.50 and 30 points, leave moves -120.50 and -30, arrive
        // +120.50 and +30. A kind without a value column moves points alone.
        const Money value = ledgerKind->value ? old.money(ledgerKind->value) : Money();
        const Money points = old.money("JiFen");
        // Not a top-up: rows of "CZ" would enter the totals the balancing sums by flag, and
        // balancing after a replacement would rewrite the new card's carried totals.
        CardMovement leave;
        leave.kind = rq.kind;
        leave.cardCode = oldChip;
        leave.opType = QString::fromLatin1(cardop::Points);
        leave.value = -value;
        leave.points = -points;
        leave.expectValue = value;
        leave.expectPoints = points;
        leave.overdraft = Overdraft::Allow;
        // The old card was set to 'g' above, so a movement that demands a card in use would be
        // refused.
        leave.mustBeInUse = false;
        leave.key = NewGuidKey();
        leave.billNo = QString::fromUtf8(rules.oldBill);
        leave.memo = QStringLiteral("补卡:新卡面号") + newFace;
        leave.businessDate = stamp.at.date().toString(kServiceDateFormat);
        leave.hotelId = stamp.hotelId;
        leave.hotelName = stamp.hotelName;
        leave.mokuanId = QStringLiteral("MZ");
        leave.operatorName = stamp.operatorName;
        leave.at = stamp.at;
        if (rules.cash)
            leave.ledger = {{QStringLiteral("CheckTypeID"), QStringLiteral("XianJin")},
                            {QStringLiteral("CheckTypeName"), QStringLiteral("现金")}};
        if (MoveCardValue(m_ho, leave).status != MoveStatus::Done) {
            out.status = ServiceStatus::Changed;
            out.message = QStringLiteral("原卡的余额或积分刚被改变,请重新补卡!");
            return false;
        }
        // Starts as a copy, so kind, flag, date, branch and payment fields match on both rows. The
        // expectations belong to the old card's amounts and are cleared, and the key is new
        // because each ledger row needs its own.
        CardMovement arrive = leave;
        arrive.cardCode = newChip;
        arrive.value = value;
        arrive.points = points;
        arrive.expectValue.reset();
        arrive.expectPoints.reset();
        arrive.key = NewGuidKey();
        arrive.billNo = QString::fromUtf8(rules.newBill);
        arrive.memo = QStringLiteral("补卡:旧卡面号") + old.text("CardName");
        // The new card was inserted in this same transaction, so a refusal is no normal case to
        // explain to the operator. It is raised as an error, which Save() turns into a failed
        // result.
        if (MoveCardValue(m_ho, arrive).status != MoveStatus::Done)
            throw DbError(QStringLiteral("补卡: 新卡 %1 未写入").arg(newChip));
        step("ledger");
    }

    postLog(rq, newFace, QStringLiteral("原卡:") + rq.number,
            ServiceReceiptText(rq.opFlag, stamp.operatorName, stamp.at, rq.number, newChip,
                               old.text(holderColumn.toLatin1().constData())),
            stamp);
    step("log");
    return true;
}

// Goes on only if check() returned Saved; out then carries the result of the step that follows. A
// DbError inside the try block is logged and comes back as Duplicate or Failed, while one from the
// look-ups of check() runs before that block and reaches the caller.
ServiceResult CardServiceLogic::Save(const ServiceRequest& rq, const ServiceStamp& stamp)
{
    CardRecord card;
    ServiceResult out = check(rq, card);
    if (out.status != ServiceStatus::Saved)
        return out;
    // Posting ends the edit even if the transaction is undone afterwards, so a copy is kept to
    // give the operator's row back.
    const Dataset::PendingEdit pending = m_log.pendingEdit();
    try {
        step("found");
        if (rq.opFlag != QLatin1String(cardservice::BuKa)) {
            stateChange(rq, card, stamp, out);
            if (!out.saved())
                m_log.restorePendingEdit(pending);
            return out;
        }
        const KindRules& rules = replacementRules(rq.kind);
        const QString newChip = rq.newChip.trimmed();
        if (!rules.branchPayments) {
            Db::Transaction tx(m_ho);
            if (!replace(rq, card, stamp, out)) {
                m_log.restorePendingEdit(pending);
                return out; // rolled back with the transaction
            }
            tx.commit();
            out.status = ServiceStatus::Saved;
        } else {
            CardNumberChangeRequest change;
            change.kind = rq.kind;
            change.oldCode = chipOf(card);
            change.newCode = newChip;
            change.station = stamp.station;
            change.hotelId = stamp.hotelId;
            // The head-office part goes in as a callback that fills out and tells by its result
            // whether to go on; payments kept at the branch are the posting's part.
            change.headOffice = [&](Db&) { return replace(rq, card, stamp, out); };
            const PostingOutcome done = m_posting.changeCardNumber(m_branch, m_ho, change);
            switch (done.status) {
            case PostingStatus::Posted:
                out.status = ServiceStatus::Saved;
                break;
            // Treated as a replacement that took place: the pending log edit is not restored, the
            // new card is read below, and error carries the reason the branch is still open.
            case PostingStatus::BranchPending:
                out.status = ServiceStatus::BranchPending;
                out.error = done.error;
                break;
            case PostingStatus::Refused:
                m_log.restorePendingEdit(pending);
                return out; // replace() said why
            default:
                throw DbError(done.error);
            }
        }
        out.card = readServiceCard(m_ho, rq.kind, newChip, false);
        return out;
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("卡类会籍管理"), e);
        m_log.restorePendingEdit(pending);
        out = ServiceResult();
        out.error = e.message();
        // The look-ups for the new chip cannot see a card written after them, so a clash may first
        // show as a unique violation; it gets its own status and message.
        if (config::isUniqueViolation(e)) {
            out.status = ServiceStatus::Duplicate;
            out.message = QStringLiteral("保存失败,卡号重复!");
        } else {
            out.status = ServiceStatus::Failed;
            out.message = QStringLiteral("保存失败!") + e.message();
        }
        return out;
    }
}

} // namespace korvane::members
