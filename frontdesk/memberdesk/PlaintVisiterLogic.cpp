/*
 * Keeps the complaint and follow-up rows of Cs_ClientPlaintVisiter at the head office, from
 * opening a list to posting a row. The open and search methods bind the caller's Dataset to the
 * head office and name OpLsh as the key its updates go by. InitNewComplaint then appends a row
 * with a free key, FillComplaintClient looks up a client for applyClient to write into it,
 * saveProblem tests it and post stores it. The rows live in the caller's Dataset, so the class
 * itself holds nothing but the context.
 */
#include "PlaintVisiterLogic.h"

#include "app/AppContext.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "services/CardRules.h"
#include "services/CardValueOpLog.h"
#include "services/HeadOfficeSerials.h"

#include <QDate>
#include <QRegularExpression>
#include <memory>

namespace korvane::memberdesk {

namespace {

const QString Table = QStringLiteral("Cs_ClientPlaintVisiter");

// Gives an empty text when nobody is logged in, so a new record can still be built, then with a
// blank branch and operator.
QString complaintLoginText(AppContext& ctx, const char* column)
{
    const Dataset& login = ctx.pubDm().qryLogin;
    return login.isOpen() && !login.isEmpty() ? login.text(QLatin1String(column)) : QString();
}

// LIKE with the text's own wildcards and the escape character taken literally.
QString likeContains(const QString& text)
{
    // The backslash is doubled first; done last, it would also double the backslashes just put
    // before % and _. For example 50% becomes %50\%%, which finds the text 50% anywhere in the
    // column.
    QString s = text;
    s.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + s + u'%';
}

} // namespace

// Needs both tests: 2024-2-3 fails the shape, while 2024-02-30 has the right shape but is no day
// of the calendar. Spaces around the date fail too, so callers trim first.
bool IsDateText(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return shape.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

PlaintVisiterLogic::PlaintVisiterLogic(AppContext& ctx) : m_ctx(ctx) {}

void PlaintVisiterLogic::openOpen(Dataset& log)
{
    log.setDb(&m_ctx.headOffice());
    log.open(QStringLiteral("SELECT * FROM Cs_ClientPlaintVisiter WHERE isAudit = 'n' ORDER BY CreateDate, OpLsh"));
    log.setUpdateTarget(Table, {QStringLiteral("OpLsh")});
}

void PlaintVisiterLogic::openSearch(Dataset& log, const QString& from, const QString& to, const QString& client)
{
    // Both limits are bound as text, and BETWEEN includes them. The order of dates holds because
    // yyyy-mm-dd sorts as text just as it does by time.
    log.setDb(&m_ctx.headOffice());
    QString sql = QStringLiteral("SELECT * FROM Cs_ClientPlaintVisiter WHERE CreateDate BETWEEN :f AND :t");
    Params p{{QStringLiteral("f"), from}, {QStringLiteral("t"), to}};
    if (!client.isEmpty()) {
        // Letter case aside, alike on both databases.
        sql += QStringLiteral(" AND (LOWER(CardFaceID) LIKE :c ESCAPE '\\' OR LOWER(CardCode) LIKE :c ESCAPE '\\' "
                              "OR LOWER(ClientName) LIKE :c ESCAPE '\\')");
        // The pattern is lowered here and the columns by LOWER in the statement; both sides must
        // stay so for the match to ignore case. One bound value serves all three comparisons.
        p.insert(QStringLiteral("c"), likeContains(client.toLower()));
    }
    log.open(sql + QStringLiteral(" ORDER BY CreateDate, OpLsh"), p);
    log.setUpdateTarget(Table, {QStringLiteral("OpLsh")});
}

// Takes the time by value, so moving it on leaves the caller's clock reading as it was. The key is
// merely free at the moment of the query, not reserved; post deals with one taken afterwards.
QString PlaintVisiterLogic::freeKey(Db& ho, const QString& hotelId, QDateTime at)
{
    for (;;) {
        const QString key = CardOpLshFor(hotelId, at);
        // The statement selects the constant 1, so a valid result means that a row holds the key
        // and an invalid one that none does.
        if (!ho.scalar(QStringLiteral("SELECT 1 FROM Cs_ClientPlaintVisiter WHERE OpLsh = :k"),
                       {{QStringLiteral("k"), key}})
                 .isValid())
            return key;
        at = at.addMSecs(1);
    }
}

void PlaintVisiterLogic::InitNewComplaint(Dataset& log)
{
    const QString hotel = complaintLoginText(m_ctx, "HotelID");
    // The append puts the Dataset into insert state, which post later reads to tell a new row from
    // an edited one. Nothing reaches the table until then.
    log.append();
    log.setValue(QStringLiteral("OpLsh"), freeKey(m_ctx.headOffice(), hotel, m_ctx.clock().now()));
    log.setValue(QStringLiteral("CreateDate"), m_ctx.clock().today().toString(QStringLiteral("yyyy-MM-dd")));
    log.setValue(QStringLiteral("Operator"), complaintLoginText(m_ctx, "EmployeName"));
    log.setValue(QStringLiteral("CpTypeID"), QStringLiteral("投诉"));
    // These columns start out blank so that the editor shows no leftovers; saveProblem later
    // insists on ClientName and Title among them.
    for (const char* c : {"CardCode", "CardFaceID", "ClientName", "CardGroupID", "Phone", "WaiterCode",
                          "WaiterName", "Title", "Auditor", "AuditDate", "Memo"})
        log.setValue(QLatin1String(c), QString());
    // The value n is what openOpen selects by, so the new record stays among the open matters
    // until it is marked as handled.
    log.setValue(QStringLiteral("isAudit"), QStringLiteral("n"));
    log.setValue(QStringLiteral("HotelID"), hotel);
    log.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    log.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
}

ComplaintClient PlaintVisiterLogic::FillComplaintClient(const QString& group, const QString& chosenCode,
                                                        const QString& chosenName)
{
    // Returns `found` false for an unknown group as well as for a key its table lacks; the group
    // is filled in regardless, so callers must test `found` and not the group.
    ComplaintClient c;
    c.group = group;
    if (group == u"NorClient" || group == u"CallCard") {
        c.found = true;
        c.cardCode = c.cardFace = chosenCode;
        c.clientName = chosenName;
        return c;
    }
    // Card code, card name and holder of each card table; names from the program only.
    const char *table = nullptr, *key = nullptr, *face = nullptr, *name = nullptr;
    if (group == QLatin1String(cardkind::IdCard))
        table = "HY_Member", key = "MemberID", face = "CardName", name = "MemberName";
    else if (group == QLatin1String(cardkind::JiFenCard))
        table = "HY_JFAgioCardDetail", key = "CardCode", face = "CardName", name = "ClientName";
    else if (group == QLatin1String(cardkind::JiCiCard))
        table = "HY_JiCiCardDetail", key = "CardCode", face = "CardName", name = "ClientName";
    else if (group == QLatin1String(cardkind::GuaZhang))
        table = "HY_QianYueKF", key = "WldwID", face = "WldwID", name = "UnitName";
    else
        return c;
    // Table and column names cannot be bound, so they are put into the text from the constants
    // above, while the chosen code is bound. For GuaZhang the key and the face are the same
    // column, so both fields get the same value.
    QSqlQuery q = m_ctx.headOffice().query(
        QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 = :k")
            .arg(QLatin1String(key), QLatin1String(face), QLatin1String(name), QLatin1String(table)),
        {{QStringLiteral("k"), chosenCode}});
    if (q.next()) {
        c.found = true;
        c.cardCode = q.value(0).toString();
        c.cardFace = q.value(1).toString();
        c.clientName = q.value(2).toString();
    }
    return c;
}

void PlaintVisiterLogic::applyClient(Dataset& log, const ComplaintClient& client)
{
    // A failed look-up leaves the client already in the row untouched instead of blanking it.
    if (!client.found)
        return;
    log.setValue(QStringLiteral("CardCode"), client.cardCode);
    log.setValue(QStringLiteral("CardFaceID"), client.cardFace);
    log.setValue(QStringLiteral("ClientName"), client.clientName);
    log.setValue(QStringLiteral("CardGroupID"), client.group);
}

// Reports the first problem found, in the order client, title, date of entry, date of handling.
// The last may be blank, since an open matter has none yet.
QString PlaintVisiterLogic::saveProblem(const Dataset& log)
{
    if (log.text(QStringLiteral("ClientName")).trimmed().isEmpty())
        return QStringLiteral("请输入投诉或回访客户!");
    if (log.text(QStringLiteral("Title")).trimmed().isEmpty())
        return QStringLiteral("请输入投诉或回访标题!");
    if (!IsDateText(log.text(QStringLiteral("CreateDate")).trimmed()))
        return QStringLiteral("登记日期不正确,请按 yyyy-mm-dd 输入!");
    const QString audit = log.text(QStringLiteral("AuditDate")).trimmed();
    if (!audit.isEmpty() && !IsDateText(audit))
        return QStringLiteral("处理或审核日期不正确,请按 yyyy-mm-dd 输入!");
    return {};
}

void PlaintVisiterLogic::post(Dataset& log)
{
    // A row that is merely being shown must enter edit state before its values can be set; a new
    // row is already in insert state and keeps it.
    if (!log.isEditing())
        log.edit();
    // saveProblem judged the trimmed dates, so the trimmed text is what must be stored; a leading
    // space would upset the text comparison in openSearch.
    log.setValue(QStringLiteral("CreateDate"), log.text(QStringLiteral("CreateDate")).trimmed());
    log.setValue(QStringLiteral("AuditDate"), log.text(QStringLiteral("AuditDate")).trimmed());
    log.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    log.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    // An edited row keeps its key, so it needs no new serial and is posted directly.
    if (log.state() != Dataset::State::Insert) {
        log.post();
        return;
    }
    Db& ho = m_ctx.headOffice();
    const QString hotel = complaintLoginText(m_ctx, "HotelID");
    // The time is shared through a pointer so that copies of the draw function go on from the same
    // moment. Each draw moves it on a millisecond, so a repeated draw starts its search later than
    // the one before.
    auto at = std::make_shared<QDateTime>(m_ctx.clock().now());
    // Drawn only when another station took the row's own key meanwhile.
    const SerialDraw draw = [&ho, hotel, at]() {
        const QString k = PlaintVisiterLogic::freeKey(ho, hotel, *at);
        *at = at->addMSecs(1);
        return k;
    };
    PostUnderFreeSerial(log, ho, draw, QStringLiteral("OpLsh"));
}

} // namespace korvane::memberdesk
