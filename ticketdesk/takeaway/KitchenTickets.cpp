/*
 * Turns the unsent lines of one bill into kitchen or runner tickets, logs them, prints them and
 * marks the lines sent. The three public print methods differ in the side and grouping they pass
 * to run. It takes the bill's lock, reads the pending lines, composes their texts and commits
 * numbers and log rows; PrintTicketLogs then prints and stores the results in a second
 * transaction. m_side, m_perPart, m_pending, m_tickets and m_printers carry one job between these
 * steps. Each ticket's lineKeys decide which lines may be marked.
 */
#include "KitchenTickets.h"

#include "TakeawayBill.h"
#include "TakeawayRows.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "frontdesk/rotation/PartyLock.h"
#include "services/Guid.h"
#include "services/Pinyin.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace korvane {

namespace {

// Printed as the part's name when a line's part is empty or has no row in the part table.
const QString kNoPart = QStringLiteral("未设出品部");

// A line holds these five columns twice, once per side, so it can be sent to the kitchen and still
// be waiting for the runner.
struct SideColumns {
    const char *print, *part, *outBill, *printEd, *number;
};

SideColumns columnsOf(ProductionSide side)
{
    if (side == ProductionSide::Kitchen)
        return {"isCpPrint", "ProducePartID", "isCpOutBill", "isCpPrintEd", "CpPrintNumber"};
    return {"isDlPrint", "DlProducePartID", "isDlOutBill", "isDlPrintEd", "DlPrintNumber"};
}

// Used to put column names into SQL text. They come from the fixed names in SideColumns and never
// from row data.
QString col(const char* c)
{
    return QString::fromLatin1(c);
}

bool yes(const QVariant& v)
{
    return v.toString().trimmed() == u"y";
}

// The pending quantity of a line: what a cancel withdraws, else what is not yet sent.
Money quantityOf(const QVariantMap& line, const QString& code, ProductionSide side)
{
    // With Number 5 and 3 already sent, 2 are pending; with Number lowered to 2 the result is -1,
    // a reduction. A cancel (code 2) gives back the whole 3 that were sent.
    const Money sent = rowMoney(line, columnsOf(side).number);
    return code == u"2" ? sent : rowMoney(line, "Number") - sent;
}

// A positive amount starts with a space and a negative one with a wide minus sign, so 2 gives "
// 2", 1.5 gives " 1.50" and -1 gives "－1". Zero is a single space and not a digit.
QString quantityText(Money q)
{
    if (q.isZero())
        return QStringLiteral(" ");
    const Money m = q < Money() ? -q : q;
    const bool whole = m.roundedTo(0) == m;
    return (q > Money() ? QStringLiteral(" ") : QStringLiteral("－")) + m.toString(whole ? 0 : 2);
}

// Format 1 puts the unit before the quantity, the others after it. A quantity of zero leaves the
// part empty except for code 13, where the unit itself is the news and is shown behind an arrow.
QString quantityPart(const QVariantMap& line, Money q, const QString& code, const QString& format)
{
    const QString unit = rowText(line, "UnitID");
    if (!q.isZero())
        return format == u"1" ? unit + u' ' + quantityText(q)
                              : quantityText(q) + u' ' + unit + u' ';
    if (code == u"13")
        return QStringLiteral("->") + line.value(QStringLiteral("unitid")).toString() + u' ';
    return {};
}

// Format 3 keeps the name alone here because noteText carries its status and quantity. Formats 1
// and 2 put the quantity after the name, format 0 before it.
QString mainText(const QVariantMap& line, const LineStatus& st, const QString& qp,
                 const QString& format)
{
    const QString name = rowText(line, "DishName");
    if (format == u"3")
        return name;
    if (format == u"1" || format == u"2")
        return st.text + name + u' ' + qp;
    return st.text + qp + name;
}

// The price is for the pending quantity and not the whole line: 2 still to send at 18 with rate
// 0.9 comes to 32.4, even if 3 more went out earlier.
QString priceText(const QVariantMap& line, Money q)
{
    const Money price = rowMoney(line, "Price"), rate = rowMoney(line, "AgioRate");
    return QStringLiteral(" ￥:") + shortNumber(price) + QStringLiteral(" * ") + shortNumber(q) +
           QStringLiteral(" * ") + shortNumber(rate) + QStringLiteral(" = ") +
           shortNumber(q.times(price).times(rate));
}

// The note text of a line whose own notes (or member list) are `notes`.
QString noteText(const QVariantMap& line, const LineStatus& st, Money q, const QString& notes,
                 bool priceFlag, const QString& format)
{
    // The pieces are joined with semicolons because ticketJob and AddPreparationNoteLogs split the
    // note there, giving each piece its own row.
    if (format == u"3") {
        QString t = st.text + quantityText(q) + u' ' + rowText(line, "UnitID");
        if (priceFlag)
            t += u';' + priceText(line, q);
        if (!notes.isEmpty())
            t += u';' + notes;
        return t;
    }
    if (priceFlag)
        return notes.isEmpty() ? priceText(line, q) : notes + u';' + priceText(line, q);
    return notes;
}

// The member entries of a set for one part.
QString memberList(const QVariantMap& set, const QString& setCode,
                   const QList<const QVariantMap*>& members, ProductionSide side)
{
    // A member's Number counts per set, so it is multiplied by the set's. With 3 sets ordered, 2
    // sent and one piece per set both times, 3 - 2 = 1 piece is added.
    const char* sentColumn = columnsOf(side).number;
    const Money setNumber = rowMoney(set, "Number"), setSent = rowMoney(set, sentColumn);
    QStringList entries;
    for (const QVariantMap* m : members) {
        const Money number = rowMoney(*m, "Number"), sent = rowMoney(*m, sentColumn);
        const bool withdrawn = rowText(*m, "isCancel") == u"y" || number.isZero() || setCode == u"2";
        QString mark;
        Money q;
        // A withdrawn member shows what had gone out, sets sent times pieces sent, so the part
        // knows how much to drop. Its notes are left off below.
        if (withdrawn) {
            mark = QStringLiteral(" X)");
            q = setSent.times(sent);
        } else if (!sent.isZero()) {
            // An equal total still gets a mark, since the member is pending for some other change;
            // its zero quantity is then not printed.
            q = setNumber.times(number) - setSent.times(sent);
            mark = q > Money() ? QStringLiteral("加)") : q.isZero() ? QStringLiteral("改)")
                                                                    : QStringLiteral("减)");
        } else {
            q = setNumber.times(number);
        }
        QString e = QStringLiteral("  *") + mark;
        if (!q.isZero())
            e += quantityText(q) + u' ' + rowText(*m, "UnitID") + u' ';
        // The semicolon puts the notes on a row of their own. Where a member has none, join makes
        // two semicolons in a row, and the later split skips the empty piece.
        e += rowText(*m, "DishName") + u';';
        if (!withdrawn)
            e += rowText(*m, "DishMemo");
        entries << e;
    }
    return entries.join(u';');
}

// Any value other than 1, 2 or 3, an empty one included, becomes format 0, so the functions above
// need no case for unknown formats.
QString normalFormat(const QString& f)
{
    return f == u"1" || f == u"2" || f == u"3" ? f : QStringLiteral("0");
}

// The width counts GBK bytes, in which a Chinese character takes two, matching its double width in
// print. At width 8 a two-character name gets four spaces; a longer text is returned uncut.
QString padded(const QString& text, int width)
{
    const qsizetype missing = width - toGbk(text).size();
    return missing > 0 ? text + QString(missing, u' ') : text;
}

} // namespace

TicketSettings loadTicketSettings(Db& db, const QString& module)
{
    QSqlQuery q = db.query(
        QStringLiteral("SELECT isPrintToCF, isOnBill, isPrintToDL, isBillFormat, isPrintItemSet, "
                       "isCpPrintPrice, isDlPrintPrice FROM CY_Config WHERE MokuanID = :m"),
        {{QStringLiteral("m"), module}});
    TicketSettings s;
    // A module without a configuration row prints with the defaults of TicketSettings.
    if (!q.next())
        return s;
    s.printToKitchen = yes(q.value(0));
    s.onBill = yes(q.value(1));
    s.printToRunner = yes(q.value(2));
    s.billFormat = normalFormat(q.value(3).toString().trimmed());
    s.printItemSet = yes(q.value(4));
    s.kitchenPrice = yes(q.value(5));
    s.runnerPrice = yes(q.value(6));
    return s;
}

// A code that is not in the table gives an empty text. composeLine relies on this to recognise a
// line with nothing to report.
QString LineStatusText(const QString& code)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("1"), QStringLiteral("赠送)")},  {QStringLiteral("2"), QStringLiteral("取消)")},
        {QStringLiteral("3"), QStringLiteral("转菜)")},  {QStringLiteral("4"), QStringLiteral("叫起)")},
        {QStringLiteral("5"), QStringLiteral("起菜)")},  {QStringLiteral("6"), QStringLiteral("急起)")},
        {QStringLiteral("7"), QStringLiteral("追菜)")},  {QStringLiteral("8"), QStringLiteral("加单)")},
        {QStringLiteral("9"), QStringLiteral("减单)")},  {QStringLiteral("10"), QStringLiteral("做法)")},
        {QStringLiteral("11"), QStringLiteral("转台)")}, {QStringLiteral("12"), QStringLiteral("套改)")},
        {QStringLiteral("13"), QStringLiteral("规改)")},
    };
    return texts.value(code.trimmed());
}

QString QuantityText(double q)
{
    return quantityText(Money::fromDouble(q));
}

LineStatus lineStatus(const QVariantMap& line, ProductionSide side)
{
    const QString status = rowText(line, "Status");
    if (rowText(line, "isGive") != u"y")
        return {status, LineStatusText(status)};
    // Code 1 already says that the line is a gift, and a cancelled gift is reported as cancelled
    // alone. Any other gift gets the mark added, so code 8 reads "加单)/送)" in the kitchen and
    // "加单)(送)" for the runner.
    if (status == u"2" || status == u"1")
        return {status, LineStatusText(status)};
    return {status, LineStatusText(status) +
                        (side == ProductionSide::Kitchen ? QStringLiteral("/送)")
                                                         : QStringLiteral("(送)"))};
}

// Gives no item, one item, or for a set one item per part. The result depends on the arguments
// alone; nothing is read from or written to the database.
QList<TicketItem> composeLine(const QVariantMap& line, const QList<QVariantMap>& pending,
                              ProductionSide side, const TicketSettings& settings)
{
    const SideColumns c = columnsOf(side);
    const QString format = normalFormat(settings.billFormat);
    const bool priceFlag = side == ProductionSide::Kitchen ? settings.kitchenPrice : settings.runnerPrice;
    const LineStatus st = lineStatus(line, side);
    const Money q = quantityOf(line, st.code, side);
    const QString qp = quantityPart(line, q, st.code, format);
    if (rowText(line, "DishTypeFlag") != u"SET") {
        // No status and no quantity means nothing new for the part. The empty result makes run
        // mark the line sent without a ticket. Format 3 does not take this way out.
        if (format != u"3" && st.text.isEmpty() && qp.isEmpty())
            return {};
        return {{rowText(line, c.part), st.code, mainText(line, st, qp, format),
                 noteText(line, st, q, rowText(line, "DishMemo"), priceFlag, format)}};
    }
    // A set goes to each part of its pending members, with that part's members.
    const QString key = rowText(line, "BuyItemLsh");
    // The list keeps the parts in the order their members were read, which the hash would lose.
    // The hash stores pointers into pending, so that list must stay unchanged while they are used.
    QStringList parts;
    QHash<QString, QList<const QVariantMap*>> byPart;
    for (const QVariantMap& m : pending) {
        if (rowText(m, "isItemOfSet") != u"y" || rowText(m, "ParentBuyItemSN") != key)
            continue;
        const QString part = rowText(m, c.part);
        if (!byPart.contains(part))
            parts << part;
        byPart[part].append(&m);
    }
    QList<TicketItem> items;
    for (const QString& part : parts) {
        // With printItemSet the members are left out and the set's own status and quantity go into
        // the main text. Otherwise the main text is the set's name and the note lists the members.
        const QString list =
            settings.printItemSet ? QString() : memberList(line, st.code, byPart.value(part), side);
        const QString main = settings.printItemSet ? mainText(line, st, qp, format)
                                                   : rowText(line, "DishName");
        items.append({part, st.code, main, noteText(line, st, q, list, priceFlag, format)});
    }
    return items;
}

// Up to 26 GBK bytes stay on one row. A longer text is cut after at most 18 bytes and the rest
// goes into a second row whatever its length: 14 Chinese characters, 28 bytes, become 9 and 5.
QStringList cutMainText(const QString& main)
{
    if (toGbk(main).size() <= 26)
        return {main};
    int bytes = 0, cut = 0;
    while (cut < main.size()) {
        // A surrogate pair is measured and moved as one character, so the cut never falls inside
        // it.
        const int width = main.at(cut).isHighSurrogate() && cut + 1 < main.size() ? 2 : 1;
        const int size = int(toGbk(main.mid(cut, width)).size());
        if (bytes + size > 18)
            break;
        bytes += size;
        cut += width;
    }
    return {main.left(cut), main.mid(cut)};
}

// Insert and increment are one statement, so two stations printing at once cannot draw the same
// number. The first ticket of a part on a business date gets 1, and the count starts afresh with
// the next date.
int NextKitchenNumber(Db& db, const QString& businessDate, const QString& part)
{
    // On the connection's prepared statement: a number is drawn for every ticket printed.
    const QVariant number = db.scalar(
        QStringLiteral("INSERT INTO CY_PrintLsh (PrintDate, ProducePartID, LSH) VALUES (:d, :p, 1) "
                       "ON CONFLICT (PrintDate, ProducePartID) DO UPDATE SET LSH = CY_PrintLsh.LSH "
                       "+ 1 RETURNING LSH"),
        {{QStringLiteral("d"), businessDate}, {QStringLiteral("p"), part}});
    // Stopping here keeps a ticket from being logged and printed with number 0.
    if (!number.isValid())
        throw DbError(QStringLiteral("no kitchen number was returned for ") + part);
    return number.toInt();
}

KitchenTicketJobs::KitchenTicketJobs(AppContext& ctx, TicketSettings settings)
    : m_ctx(ctx), m_db(ctx.branch()), m_settings(std::move(settings))
{
}

// Each composed item gets its own ticket, so a set whose members belong to two parts makes two.
KitchenTicketJobs::Outcome KitchenTicketJobs::PrintKitchenTicketsPerLine(TicketPrinter& printer)
{
    return run(ProductionSide::Kitchen, false, printer);
}

KitchenTicketJobs::Outcome KitchenTicketJobs::PrintKitchenTicketsPerPart(TicketPrinter& printer)
{
    return run(ProductionSide::Kitchen, true, printer);
}

KitchenTicketJobs::Outcome KitchenTicketJobs::PrintRunnerTickets(TicketPrinter& printer)
{
    return run(ProductionSide::Runner, true, printer);
}

QString KitchenTicketJobs::partOf(const QVariantMap& line, ProductionSide side) const
{
    return rowText(line, columnsOf(side).part);
}

QList<QVariantMap> KitchenTicketJobs::pendingLines(ProductionSide side)
{
    const SideColumns c = columnsOf(side);
    QList<QVariantMap> rows;
    // A line qualifies if it is meant for this side and not yet sent out. A cancelled one is read
    // only when it was printed before, since a part that never saw the line has nothing to
    // withdraw; a null printed flag counts as not printed. The part comes first in the order,
    // which also sets the order of the tickets.
    m_db.eachRow(
        QStringLiteral("SELECT BuyItemLsh, Number, DishName, UnitID, DishMemo, Price, AgioRate, "
                       "Status, isGive, isCancel, DishTypeFlag, isItemOfSet, ParentBuyItemSN, "
                       "ProducePartID, DlProducePartID, CpPrintNumber, DlPrintNumber FROM "
                       "CY_BuyDish WHERE KTSN = :k AND %1 = 'y' AND %2 = 'n' AND "
                       "(%3 = 'y' OR (COALESCE(%3, 'n') = 'n' AND isCancel = 'n')) ORDER BY %4, "
                       "ShowOrder, BuyItemLsh")
            .arg(col(c.print), col(c.outBill), col(c.printEd), col(c.part)),
        {{QStringLiteral("k"), ktsn}}, [&](const QSqlQuery& q) { rows.append(rowOf(q)); });
    return rows;
}

namespace {

// Holds the bill's lock for as long as the object lives, and gives back only a lock it took
// itself.
class BillHold {
public:
    BillHold(AppContext& ctx, const QString& ktsn)
        : m_lock(ctx.branch(), ctx.clock(), ctx.machineName()), m_ktsn(ktsn)
    {
        QSqlQuery q = ctx.branch().query(
            QStringLiteral("SELECT COUNT(*), MAX(CASE WHEN isLock = 'y' THEN LockPosName END) "
                           "FROM CY_OpenDisk WHERE KTSN = :k"),
            {{QStringLiteral("k"), ktsn}});
        q.next();
        const int rows = q.value(0).toInt();
        const QString holder = q.value(1).toString().trimmed();
        // Ends the read before the lock is taken over the same connection.
        q.finish();
        // A lock this station already holds belongs to the open window, so it is left in place
        // when the job ends.
        if (rows == 0 || holder == m_lock.station())
            return;
        // Refuses when another station holds the bill, and also when one takes it between the read
        // above and this call. The exception leaves run before any line is read.
        if (!holder.isEmpty() || !m_lock.take(ktsn, false))
            throw TakeawayRefusal(TakeawayBillLogic::message(TakeawayBillLogic::Take::HeldElsewhere));
        m_giveBack = true;
    }
    ~BillHold()
    {
        if (!m_giveBack)
            return;
        // An exception leaving a destructor would end the program, so a failed release is logged
        // instead.
        try {
            m_lock.release(m_ktsn);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("giving back the lock of the takeaway bill ") + m_ktsn, e);
        }
    }
    BillHold(const BillHold&) = delete;
    BillHold& operator=(const BillHold&) = delete;

private:
    PartyLock m_lock;
    QString m_ktsn;
    bool m_giveBack = false;
};

} // namespace

KitchenTicketJobs::Outcome KitchenTicketJobs::run(ProductionSide side, bool perPart,
                                                  TicketPrinter& printer)
{
    // State of the previous job is dropped first, so its tickets and printer rows cannot slip into
    // this one.
    m_side = side;
    m_perPart = perPart;
    m_tickets.clear();
    m_printers.reset();
    // The whole job runs under the bill's lock, so no other station reads the same pending
    // lines and sends them a second time. A bill not stored yet has no lock and is this
    // window's alone; a lock the job found free is given back when it ends.
    const BillHold hold(m_ctx, ktsn);
    // Read after the lock is held; lines read earlier could already have been sent by another
    // station. The pointers in top refer to this list, which must not change until the job is
    // over.
    m_pending = pendingLines(side);
    Outcome out;
    QList<const QVariantMap*> top;
    for (const QVariantMap& l : m_pending)
        if (rowText(l, "isItemOfSet") != u"y")
            top.append(&l);
    if (top.isEmpty())
        return out;
    out.pending = true;
    // Nothing is written or marked without a printer row: the lines wait for the next job.
    m_printers = producePrinterRows(m_db, m_ctx.machineName(),
                                    side == ProductionSide::Kitchen ? TicketKind::Kitchen : TicketKind::Bar);
    if (m_printers->isEmpty()) {
        out.noPrinter = true;
        return out;
    }
    QHash<QString, QString> names;
    {
        QSqlQuery q = m_db.query(side == ProductionSide::Kitchen
                                     ? QStringLiteral("SELECT ProducePartID, ProducePartName FROM "
                                                      "CY_ProducePart ORDER BY ProducePartID")
                                     : QStringLiteral("SELECT DlProducePartID, DlProducePartName "
                                                      "FROM CY_DlProducePart ORDER BY DlProducePartID"));
        while (q.next())
            names.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    }
    auto nameOf = [&names](const QString& part) { return names.value(part, kNoPart); };

    QSet<QString> carried;
    {
        // Numbers, log rows and the marks of lines without a ticket are committed together.
        // Printing starts after the commit, so a slow printer keeps no transaction open.
        Db::Transaction tx(m_db);
        if (perPart) {
            // One ticket per part of the pending lines, set members counted, sets not.
            QStringList parts;
            for (const QVariantMap& l : m_pending) {
                const QString part = partOf(l, side);
                // A set prints at its members' parts, so its own part must not open a ticket.
                if (rowText(l, "DishTypeFlag") != u"SET" && !parts.contains(part))
                    parts << part;
            }
            for (const QString& part : parts)
                addTicket(nameOf(part), part);
        }
        for (const QVariantMap* l : top) {
            const QString key = rowText(*l, "BuyItemLsh");
            for (const TicketItem& item : composeLine(*l, m_pending, side, m_settings)) {
                if (perPart)
                    AddTicketLine(item.note, item.main, item.code, item.part);
                else
                    AddTicketLogWithLine(item.note, item.main, item.code, nameOf(item.part), item.part);
                // The loop runs on to the last match on purpose of grouping: per part there is a
                // single ticket, and per line the last one of the part is the one just added.
                Ticket* t = nullptr;
                for (Ticket& each : m_tickets)
                    if (each.part == item.part)
                        t = &each;
                if (!t)
                    continue;
                t->lineKeys << key;
                // Pending members travel with their set, but each is tied to the ticket of its own
                // part, so a printer failure at one part does not hold back the members of
                // another.
                for (const QVariantMap& m : m_pending)
                    if (rowText(m, "ParentBuyItemSN") == key && rowText(m, "isItemOfSet") == u"y" &&
                        partOf(m, side) == item.part)
                        t->lineKeys << rowText(m, "BuyItemLsh");
                carried.unite(QSet<QString>(t->lineKeys.begin(), t->lineKeys.end()));
            }
        }
        // What no ticket carries (left out, nothing changed for the part) is sent already.
        QList<QVariantMap> nothingToSend;
        // Without this mark such a line would be read again by every later job.
        for (const QVariantMap& l : m_pending)
            if (!carried.contains(rowText(l, "BuyItemLsh")))
                nothingToSend.append(l);
        markSent(side, nothingToSend);
        tx.commit();
    }
    PrintTicketLogs(side, printer);
    out.tickets = m_tickets;
    return out;
}

// The reference points into m_tickets and must not be kept past the next ticket added, which may
// move the elements.
KitchenTicketJobs::Ticket& KitchenTicketJobs::AddTicketLogWithLine(const QString& note,
                                                                   const QString& main,
                                                                   const QString& code,
                                                                   const QString& partName,
                                                                   const QString& part)
{
    addTicket(partName, part);
    AddTicketLine(note, main, code, part);
    return m_tickets.last();
}

// The log row starts as not printed, with an empty time; PrintTicketLogs finds it again by LogLsh
// and fills in both. The number is drawn in the transaction run has open.
void KitchenTicketJobs::addTicket(const QString& partName, const QString& part)
{
    Ticket t;
    t.logLsh = NewGuidKey();
    t.part = part;
    t.partName = partName;
    t.number = NextKitchenNumber(m_db, businessDate, part);
    m_db.exec(QStringLiteral("INSERT INTO CY_PrintLog (LogLsh, PrintLsh, KTSN, DishCardSn, "
                             "RoomDetailName, PersonNumber, ProducePartID, ProducePartName, "
                             "Operator, PrintType, PrintTime, isPrintEd) VALUES (:l, :n, :k, :s, "
                             ":s, '0', :p, :pn, :o, :t, '', 'n')"),
              {{QStringLiteral("l"), t.logLsh},
               {QStringLiteral("n"), t.number},
               {QStringLiteral("k"), ktsn},
               {QStringLiteral("s"), seat},
               {QStringLiteral("p"), part},
               {QStringLiteral("pn"), partName},
               {QStringLiteral("o"), operatorName},
               {QStringLiteral("t"), m_side == ProductionSide::Kitchen ? QStringLiteral("CP")
                                                                       : QStringLiteral("DL")}});
    m_tickets.append(t);
}

void KitchenTicketJobs::AddTicketLine(const QString& note, const QString& main,
                                      const QString& code, const QString& part)
{
    // Takes the last ticket of the part, the same choice run makes, so the item and the line keys
    // land on the same ticket. Without a ticket for the part nothing is written.
    Ticket* t = nullptr;
    for (Ticket& each : m_tickets)
        if (each.part == part)
            t = &each;
    if (!t)
        return;
    Ticket::Item item{NewGuidKey(), code, main, note};
    m_db.exec(QStringLiteral("INSERT INTO CY_PrintDetailLog (OpLsh, LogLsh, ItemSatus, "
                             "ItemPrintInfo, ItemDemo, isPrintEd) VALUES (:o, :l, :c, :m, :d, 'n')"),
              {{QStringLiteral("o"), item.opLsh},
               {QStringLiteral("l"), t->logLsh},
               {QStringLiteral("c"), code},
               {QStringLiteral("m"), main},
               {QStringLiteral("d"), note}});
    AddPreparationNoteLogs(item.opLsh, note);
    t->items.append(item);
}

// Writes one row per piece of the note: "少辣;不要葱" gives two, an empty note none.
void KitchenTicketJobs::AddPreparationNoteLogs(const QString& opLsh, const QString& note)
{
    if (note.trimmed().isEmpty())
        return;
    for (const QString& segment : note.split(u';', Qt::SkipEmptyParts))
        m_db.exec(QStringLiteral("INSERT INTO CY_PrintDetailZuoFaLog (KwLsh, OpLsh, ItemDemo) "
                                 "VALUES (:k, :o, :d)"),
                  {{QStringLiteral("k"), NewGuidKey()},
                   {QStringLiteral("o"), opLsh},
                   {QStringLiteral("d"), segment}});
}

// Lays out the rows in memory and leaves the tables and the printer alone. The title joins the
// part's key and the ticket number.
TicketJob KitchenTicketJobs::ticketJob(const Ticket& t, ProductionSide side, int pointSize,
                                       const QDateTime& now) const
{
    TicketJob job;
    job.title = t.part + u';' + QString::number(t.number);
    job.bold = false;
    job.bodyPointSize = pointSize;
    job.evenRows = true;
    job.leftMargin = 10;
    // The smaller point size gets a narrower first column. The width is in GBK bytes, as padded
    // counts them.
    const int width = pointSize == 14 ? 8 : 7;
    const QString number = QString::number(t.number);
    auto add = [&job, pointSize](const QString& text, bool cancelled = false) {
        TicketLine l;
        // The row number is the count of rows so far, so rows run from 0 without gaps.
        l.row = int(job.lines.size());
        l.pointSize = pointSize;
        l.text = text;
        if (cancelled) {
            l.color = QColor(Qt::red);
            l.strikeOut = true;
        }
        job.lines.append(l);
    };
    add(QStringLiteral("卡号:") + padded(seat, width) + QStringLiteral("厨号:") + number);
    add(QStringLiteral("员工:") + padded(operatorName, width) + QStringLiteral("部门:") + t.partName);
    // The moment the ticket came out, by the clock: after midnight the business day is the
    // day before, the kitchen's clock is not.
    add(QStringLiteral("时间:") + now.toString(QStringLiteral("MM-dd HH:mm:ss")));
    add(QString(31, u'-'));
    // Tickets that gather several lines get two blank rows after each item to keep them apart; a
    // kitchen ticket for a single line does not need them.
    const bool spaced = side == ProductionSide::Runner || m_perPart;
    for (const Ticket::Item& item : t.items) {
        const bool cancelled = item.code == u"2";
        for (const QString& part : cutMainText(item.main))
            add(part, cancelled);
        for (const QString& segment : item.note.split(u';', Qt::SkipEmptyParts))
            add(segment, cancelled);
        if (spaced) {
            add({});
            add({});
        }
    }
    return job;
}

void KitchenTicketJobs::PrintTicketLogs(ProductionSide side, TicketPrinter& printer)
{
    // The rows the job read before it wrote anything, else this machine's rows now.
    const QList<ProducePrinterRow> rows =
        m_printers ? *m_printers
                   : producePrinterRows(m_db, m_ctx.machineName(),
                                        side == ProductionSide::Kitchen ? TicketKind::Kitchen : TicketKind::Bar);
    // The stored rows serve one printing, so a later call reads the printers afresh.
    m_printers.reset();
    if (rows.isEmpty())
        return;
    // The first printer row decides the text size for all tickets of the job, even if a ticket
    // then goes to another printer.
    const int pointSize = rows.first().paperSize == u"0" ? 14 : 12;
    // One moment is taken for the whole job, so the time on paper and the time in the log agree.
    const QDateTime now = m_ctx.clock().now();
    for (Ticket& t : m_tickets) {
        TicketJob job = ticketJob(t, side, pointSize, now);
        job.printer = chooseProducePrinter(rows, t.part, printer).printer;
        // A failed ticket is recorded as such; the next ticket is tried all the same.
        try {
            printer.print(job);
            t.printed = true;
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("printing the ticket ") + job.title + QStringLiteral(" on ") +
                               job.printer,
                           e);
            t.printed = false;
        }
    }
    // A line goes out when every ticket that carries it came out.
    QSet<QString> failed;
    for (const Ticket& t : m_tickets)
        if (!t.printed)
            failed.unite(QSet<QString>(t.lineKeys.begin(), t.lineKeys.end()));
    QList<QVariantMap> sent;
    for (const QVariantMap& l : m_pending) {
        const QString key = rowText(l, "BuyItemLsh");
        if (failed.contains(key))
            continue;
        // Lines on no ticket are passed over; run has marked them already.
        for (const Ticket& t : m_tickets)
            if (t.printed && t.lineKeys.contains(key)) {
                sent.append(l);
                break;
            }
    }
    const QString time = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    Db::Transaction tx(m_db);
    // Failed tickets are updated too: they keep "n" and get the time of the attempt.
    for (const Ticket& t : m_tickets)
        m_db.exec(QStringLiteral("UPDATE CY_PrintLog SET PrintTime = :t, isPrintEd = :p WHERE "
                                 "LogLsh = :l"),
                  {{QStringLiteral("t"), time},
                   {QStringLiteral("p"), t.printed ? QStringLiteral("y") : QStringLiteral("n")},
                   {QStringLiteral("l"), t.logLsh}});
    markSent(side, sent);
    tx.commit();
}

void KitchenTicketJobs::markSent(ProductionSide side, const QList<QVariantMap>& lines)
{
    const SideColumns c = columnsOf(side);
    // The sent quantity becomes the line's full Number and not the difference, so a line of 5 with
    // 3 sent before now stores 5 and has 0 pending. The same value in the condition leaves the row
    // alone if its Number has changed since.
    const QString sql =
        QStringLiteral("UPDATE CY_BuyDish SET %1 = 'y', %2 = 'y', %3 = :n WHERE BuyItemLsh = :k "
                       "AND %1 = 'n' AND Number = :n AND Status = :s AND isCancel = :c")
            .arg(col(c.outBill), col(c.printEd), col(c.number));
    // Only as it was read: a line changed meanwhile stays pending with its change.
    for (const QVariantMap& l : lines)
        m_db.exec(sql, {{QStringLiteral("n"), rowMoney(l, "Number").toSqlValue()},
                        {QStringLiteral("k"), rowText(l, "BuyItemLsh")},
                        {QStringLiteral("s"), l.value(QStringLiteral("status")).toString()},
                        {QStringLiteral("c"), l.value(QStringLiteral("iscancel")).toString()}});
}

} // namespace korvane
