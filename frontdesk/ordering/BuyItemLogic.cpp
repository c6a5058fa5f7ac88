/*
 * Keeps one party under the soft lock and works on its tags, lines and item buttons. A party is
 * taken first, then loadTags fills the tag list and selectTag points the line builder at one tag
 * and loads its lines; addFound writes through the builder and reads those lines again. heldKtsn
 * and currentTag carry this state between calls, so nothing can be added before a tag is current.
 * On the button side, LoadItemGroups makes keys that SelectItemGroup splits into kind and
 * groupCode, which AddItemByCode passes on to addFound. searchOrderItems stands apart: it gets its
 * warehouse and offer as arguments and touches no party state.
 */
#include "BuyItemLogic.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include "app/AppContext.h"
#include "app/PubDM.h"
#include "db/Db.h"
#include "services/Rights.h"
#include "services/TextServices.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace korvane {

QVector<PageSlot> groupPageSlots(int count, int page)
{
    return pagedSlots(deskGroupPages(), count, page);
}

// The count and page must be the ones the buttons were drawn with, or the slot would be read
// against a different page.
int groupPageAfter(int count, int page, int slot)
{
    return pageAfter(deskGroupPages(), count, page, slot);
}

QVector<PageSlot> itemPageSlots(int count, int page)
{
    return pagedSlots(deskItemPages(), count, page);
}

int itemPageAfter(int count, int page, int slot)
{
    return pageAfter(deskItemPages(), count, page, slot);
}

// The text is escaped before the wildcard is added, so only the final % matches freely: "5%"
// becomes "5!%%". The SQL using the pattern must say ESCAPE '!'.
QString prefixPattern(const QString& text)
{
    return LikeLiteral(text) + u'%';
}

// Compatibility normalization turns full-width "Ａ１" into "A1", so text from a Chinese input method
// finds the same codes as plain typing.
QString normalizedSearchText(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

BuyItemLogic::BuyItemLogic(AppContext& ctx)
    : builder(ctx.branch(), ctx.clock()), lock(ctx.branch(), ctx.clock(), ctx.machineName()),
      m_ctx(ctx)
{
    builder.machine = ctx.machineName();
    builder.module = ctx.moduleCode();
    Dataset& op = ctx.pubDm().qryLogin;
    // The operator is copied once, here. Without an open login row the builder keeps its own
    // defaults for these three fields.
    if (op.isOpen() && !op.isEmpty()) {
        builder.operatorCode = op.text(QStringLiteral("EmployeSN"));
        builder.operatorName = op.text(QStringLiteral("EmployeName"));
        builder.hotelId = op.text(QStringLiteral("HotelID"));
    }
}

BuyItemLogic::~BuyItemLogic() = default;

// Does not touch tags or lines: after a change of party they still show the old one until loadTags
// is called.
QString BuyItemLogic::takeParty(const QString& ktsn, const QString& tagNumber)
{
    Db& db = m_ctx.branch();
    if (!heldKtsn.isEmpty() && ktsn == heldKtsn) {
        // The party held already stays held; only its finance lock refuses it.
        const int finance =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND "
                                     "IsToGo = 'y' AND (:t = '' OR RoomDetailSN = :t)"),
                      {{QStringLiteral("k"), ktsn}, {QStringLiteral("t"), tagNumber}})
                .toInt();
        // With an empty tag number the query counts finance-locked rows of the whole party; with a
        // number, only the rows of that tag.
        return finance > 0 ? PartyLock::message(PartyLockResult::FinanceLocked) : QString();
    }
    // The new party is locked while the old one is still held, so that a refusal below can return
    // without having lost anything.
    PartyLockResult r = lock.lock(ktsn, tagNumber);
    // The cashier window locks a party under this machine's name before it opens us.
    if (r == PartyLockResult::InUse && lock.holder(ktsn) == m_ctx.machineName())
        r = PartyLockResult::Locked;
    if (r == PartyLockResult::NotFound)
        return QStringLiteral("锁牌没开牌,请重输!");
    if (r != PartyLockResult::Locked)
        return PartyLock::message(r);
    // A held party equal to ktsn has returned above, so this can only free a different party, not
    // the one just locked.
    if (!heldKtsn.isEmpty())
        lock.release(heldKtsn);
    heldKtsn = ktsn;
    return {};
}

// Clearing heldKtsn makes a second call do nothing. The tag and line lists stay filled; loadTags
// empties them when no party is held.
void BuyItemLogic::releaseParty()
{
    if (heldKtsn.isEmpty())
        return;
    lock.release(heldKtsn);
    heldKtsn.clear();
}

QString BuyItemLogic::OpenTagForOrdering(const QString& typed)
{
    if (!HasRight(m_ctx, 4))
        return QStringLiteral("没有权限,请与系统管理员联系!");
    const QString text = typed.trimmed();
    // The text is tried both as tag number and as hand-card code. Several rows may match, and only
    // the first is read, so the sort puts the latest opening first, with YKSN settling ties.
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT KTSN, RoomDetailSN, isToGo, isLock FROM CY_OpenDisk WHERE "
                       "isCancel = 'n' AND MokuanID = 'SN' AND isCheckout = 'n' AND Status IN "
                       "('3', '8') AND (RoomDetailSN = :t OR HandCardCode = :t) "
                       "ORDER BY RealDate DESC, OpenTime DESC, YKSN"),
        {{QStringLiteral("t"), text}});
    if (!q.next())
        return QStringLiteral("锁牌没开牌,请重输!");
    const QString ktsn = q.value(0).toString();
    if (q.value(2).toString() == u"y")
        return PartyLock::message(PartyLockResult::FinanceLocked);
    // A locked party is let through when this window holds it or the lock is in this machine's
    // name; takeParty makes the same exception for the machine.
    if (q.value(3).toString() == u"y" && ktsn != heldKtsn &&
        lock.holder(ktsn) != m_ctx.machineName())
        return PartyLock::message(PartyLockResult::InUse);
    // The tag number from the row is passed on, not the typed text, which may be a card code that
    // takeParty's finance check would not match.
    const QString refused = takeParty(ktsn, q.value(1).toString());
    if (!refused.isEmpty())
        return refused;
    loadTags();
    return {};
}

// Everything is emptied before the first return, so with no party or no rows the window shows no
// tag and no lines of an earlier party.
void BuyItemLogic::loadTags(const QString& tagNumber)
{
    tags.clear();
    currentTag = -1;
    lines.clear();
    if (heldKtsn.isEmpty())
        return;
    // Unlike the query in OpenTagForOrdering, this one does not filter on isCheckout or Status, so
    // checked-out tags of the party are listed too, each with its status.
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT KTSN, YKSN, RoomDetailSN, RoomDetailName, DiningRoomSN, "
                       "DishCardSn, OpenTime, Status FROM CY_OpenDisk WHERE isCancel = 'n' AND "
                       "MokuanID = 'SN' AND KTSN = :k ORDER BY RealDate, OpenTime, YKSN"),
        {{QStringLiteral("k"), heldKtsn}});
    while (q.next()) {
        TagRow row;
        // The values go in by position: the first seven selected columns must stay in the order of
        // OrderTag's fields.
        row.tag = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                   q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                   q.value(6).toString()};
        row.status = q.value(7).toString();
        tags.append(row);
    }
    if (tags.isEmpty())
        return;
    int row = 0;
    if (!tagNumber.isEmpty()) {
        // This is the fallback for a number that is not found: with three tags it is row 2, and
        // the loop replaces it only on a match.
        row = int(tags.size()) - 1;
        for (int i = 0; i < tags.size(); ++i)
            if (tags[i].tag.RoomDetailSN == tagNumber) {
                row = i;
                break;
            }
    }
    selectTag(row);
}

// A row outside the list is ignored and the current tag stays. Otherwise the builder's tag changes
// together with currentTag, so new lines go to the tag on show.
void BuyItemLogic::selectTag(int row)
{
    if (row < 0 || row >= tags.size())
        return;
    currentTag = row;
    builder.tag = tags[row].tag;
    loadLines();
}

// The pointer leads into the tags list, so it must not be kept across loadTags, which clears and
// refills that list.
const OrderTag* BuyItemLogic::tag() const
{
    return currentTag >= 0 && currentTag < tags.size() ? &tags[currentTag].tag : nullptr;
}

// Cancelled lines and lines flagged isItemOfSet are left out, so lineTotal does not count them
// either.
void BuyItemLogic::loadLines()
{
    lines.clear();
    const OrderTag* t = tag();
    if (!t)
        return;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT * FROM CY_BuyDish WHERE KTSN = :k AND RoomDetailSN = :t AND "
                       "isCancel = 'n' AND MokuanID = 'SN' AND isItemOfSet = 'n' "
                       "ORDER BY ShowOrder"),
        {{QStringLiteral("k"), t->KTSN}, {QStringLiteral("t"), t->RoomDetailSN}});
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord rec = q.record();
        // Map keys are case-sensitive and databases differ in the case of the column names they
        // report, so the names are stored in small letters. Readers must ask for "isgive", not
        // "isGive".
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toLower(), q.value(i));
        lines.append(row);
    }
}

// Adds price times number over the loaded lines, skipping given ones: 2 at 30 plus a given one at
// 15 makes 60. It reads no database, so it is only as fresh as the last loadLines.
Money BuyItemLogic::lineTotal() const
{
    Money total;
    for (const QVariantMap& l : lines) {
        if (l.value(QStringLiteral("isgive")).toString() == u"y")
            continue;
        const Money price = Money::fromVariant(l.value(QStringLiteral("price")));
        const Money number = Money::fromVariant(l.value(QStringLiteral("number")));
        total += price.times(number);
    }
    return total;
}

// Each key is the group's code followed by a three-letter kind, which SelectItemGroup cuts off
// again. The EXISTS conditions keep out groups that have no running item offered in this module.
void BuyItemLogic::LoadItemGroups()
{
    groups.clear();
    Db& db = m_ctx.branch();
    QSqlQuery d = db.query(QStringLiteral(
        "SELECT T.DishTypeSN, T.DishTypeName FROM CY_DishType T WHERE T.isStop = 'n' AND "
        "EXISTS (SELECT 1 FROM CY_DishDetail D WHERE D.DishTypeSN = T.DishTypeSN AND "
        "D.isInSN = 'y' AND D.isStop = 'n') ORDER BY T.ShowOrder, T.DishTypeSN"));
    while (d.next())
        groups.append({d.value(0).toString() + QStringLiteral("NOR"), d.value(1).toString()});
    QSqlQuery g = db.query(QStringLiteral(
        "SELECT T.GoodsTypeID, T.GoodsTypeName FROM CK_GoodsType T WHERE T.TypeFlag = 'YJL' AND "
        "LENGTH(T.GoodsTypeID) > 4 AND T.isStop = 'n' AND EXISTS (SELECT 1 FROM CK_Goods G "
        "WHERE G.GoodsTypeID = T.GoodsTypeID AND G.isInSN = 'y' AND G.isStop = 'n') "
        "ORDER BY T.ShowOrder, T.GoodsTypeID"));
    while (g.next())
        groups.append({g.value(0).toString() + QStringLiteral("WAT"), g.value(1).toString()});
    // The timed group is added without looking for items, so it is there even when its item list
    // will be empty.
    groups.append({QStringLiteral("TIMTIM"), QStringLiteral("计时计价")});
}

void BuyItemLogic::SelectItemGroup(const QString& key)
{
    // A bare "NOR" or "WAT" is a key with an empty group code; it is ignored and the current group
    // stays.
    if (key.trimmed().isEmpty() || key == u"NOR" || key == u"WAT")
        return;
    // For example "0102WAT" gives kind "WAT" and group "0102", and "TIMTIM" gives "TIM" twice. The
    // key needs at least three characters, as chopped(3) requires.
    kind = key.right(3);
    groupCode = key.chopped(3);
    items.clear();
    // The new group may have fewer pages than the last one, so paging starts over.
    itemPage = 1;
    Db& db = m_ctx.branch();
    QSqlQuery q;
    if (kind == u"NOR") {
        q = db.query(QStringLiteral("SELECT A.DishSN, A.DishName FROM CY_DishDetail A JOIN "
                                    "CY_DishDetailOfMokuanID B ON B.DishSN = A.DishSN WHERE "
                                    "A.DishTypeSN = :g AND A.isStop = 'n' AND A.isInSN = 'y' AND "
                                    "B.MokuanID = 'SN' ORDER BY A.DishSN"),
                     {{QStringLiteral("g"), groupCode}});
    } else if (kind == u"WAT") {
        // The warehouse is a setting of this machine and module, so the same group can show other
        // goods at another station.
        const QString warehouse = MachineSetting(db, m_ctx.machineName(), m_ctx.moduleCode(),
                                                 QStringLiteral("WarehouseID"));
        // The inner joins drop goods that have no stock row in this warehouse or no price row for
        // this module.
        q = db.query(
            QStringLiteral("SELECT A.GoodsID, A.GoodsName FROM CK_Goods A JOIN "
                           "CK_GoodsStockByWarehouse B ON B.GoodsID = A.GoodsID JOIN CK_WaterPrice "
                           "C ON C.GoodsID = A.GoodsID WHERE A.GoodsTypeID = :g AND A.isWater = "
                           "'y' AND A.isStop = 'n' AND A.isInSN = 'y' AND C.MokuanID = 'SN' AND "
                           "B.WarehouseID = :w ORDER BY A.GoodsID"),
            {{QStringLiteral("g"), groupCode}, {QStringLiteral("w"), warehouse}});
    } else {
        // Any kind other than NOR and WAT ends up here, and groupCode is not used.
        q = db.query(QStringLiteral("SELECT DishSN, DishName FROM CY_DishDetail WHERE DishTypeSN "
                                    "= 'TIM' AND isStop = 'n' ORDER BY DishSN"));
    }
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toString()});
}

namespace {

// The search's text for so many code and pinyin variants (values :lo<k>, :hi<k>, :p<k>,
// numbered over the codes, then the pinyins, then the name; the same in both tables).
QString searchText(qsizetype codes, qsizetype pinyins, bool byName, const QString& flagColumn,
                   bool pg)
{
    // Called once per table with that table's column names. The numbering restarts at 0 each time,
    // so both halves of the UNION read the same bound values.
    auto conditions = [&](const QString& code, const QString& name, const QString& pinyin) {
        static const QString hidden = QStringLiteral(
            "(%1 >= (SELECT CAST(:lo%2 AS VARCHAR)) AND %1 < (SELECT CAST(:hi%2 AS VARCHAR)) "
            "AND %1 LIKE (SELECT CAST(:p%2 AS VARCHAR)) ESCAPE '!')");
        static const QString bare =
            QStringLiteral("(%1 >= :lo%2 AND %1 < :hi%2 AND %1 LIKE :p%2 ESCAPE '!')");
        // With two codes, three pinyins and the name, the codes get 0 and 1, the pinyins 2 to 4
        // and the name 5. bind in searchOrderItems must count in this same order, or a column
        // would be compared with another column's text.
        QStringList c;
        int k = 0;
        for (qsizetype i = 0; i < codes; ++i)
            c << (pg ? hidden : bare).arg(code).arg(k++);
        for (qsizetype i = 0; i < pinyins; ++i)
            c << (pg ? hidden : bare).arg(pinyin).arg(k++);
        if (byName)
            c << (pg ? hidden : bare).arg(name).arg(k++);
        return u'(' + c.join(QStringLiteral(" OR ")) + u')';
    };
    // An empty flag column also removes the :mod condition from the goods half, which is why the
    // caller binds mod only when there is a flag.
    const QString flag =
        flagColumn.isEmpty() ? QString() : QStringLiteral(" AND %1 = 'y'").arg(flagColumn);
    const QString items =
        QStringLiteral("SELECT DishSN, DishName, pinyinma, 'NOR', DishTypeSN FROM CY_DishDetail "
                       "WHERE %1 AND isStop = 'n'%2")
            .arg(conditions(QStringLiteral("DishSN"), QStringLiteral("DishName"),
                            QStringLiteral("pinyinma")),
                 flag);
    // EXISTS tests the stock and price rows without joining them, so several price rows do not
    // repeat a goods row.
    const QString goods =
        QStringLiteral("SELECT A.GoodsID, A.GoodsName, A.pinyinma, 'WAT', A.GoodsTypeID FROM "
                       "CK_Goods A WHERE %1 AND A.isWater = 'y' AND A.isStop = 'n'%2 AND EXISTS "
                       "(SELECT 1 FROM CK_GoodsStockByWarehouse B WHERE B.GoodsID = A.GoodsID "
                       "AND B.WarehouseID = :w) AND EXISTS (SELECT 1 FROM CK_WaterPrice C WHERE "
                       "C.GoodsID = A.GoodsID%3)")
            .arg(conditions(QStringLiteral("A.GoodsID"), QStringLiteral("A.GoodsName"),
                            QStringLiteral("A.pinyinma")),
                 flag.isEmpty() ? QString()
                                : QStringLiteral(" AND A.") + flagColumn + QStringLiteral(" = 'y'"),
                 flag.isEmpty() ? QString()
                 : pg           ? QStringLiteral(" AND C.MokuanID = (SELECT CAST(:mod AS VARCHAR))")
                                : QStringLiteral(" AND C.MokuanID = :mod"));
    // Column 4 is the kind and "NOR" sorts before "WAT", which puts items ahead of goods; column 1
    // then sorts by code.
    return items + QStringLiteral(" UNION ") + goods + QStringLiteral(" ORDER BY 4, 1");
}

} // namespace

QList<FoundItem> searchOrderItems(Db& db, const QString& typed, const QString& warehouse,
                                  const ItemOffer& offer)
{
    QList<FoundItem> out;
    const QString t = normalizedSearchText(typed);
    if (t.isEmpty())
        return out;
    // Each condition is a range over the column (which its index serves) narrowed by the
    // literal prefix. Codes are tried as typed and in capitals, pinyin also in small
    // letters. Pinyin keeps a name's letters and digits, so a name is only searched by
    // itself when the text holds something else (Chinese, spaces, signs); that search
    // alone reads every row.
    //
    // A table's conditions are joined by OR, which both databases read as one pass over
    // several index ranges; the goods' bar and price rows are looked up per goods found,
    // never walked. The text depends only on how many case variants differ (a handful of
    // texts, each built and prepared once and kept). PostgreSQL reads the values through
    // sub-selects, so it estimates every search alike and keeps one plan per text rather
    // than planning each search anew, which cost more than running it; SQLite plans when it
    // prepares, so it takes them as they are.
    bool plain = true;
    // One character outside ASCII letters and digits is enough to switch on the name search.
    for (const QChar c : t)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            plain = false;
    // The flag is a column name: only one of the fixed "isIn" columns gets into the text.
    static const QRegularExpression flagName(QStringLiteral("^isIn[A-Z]{2,3}$"));
    // The column name is pasted into the SQL text and cannot be bound as a value, so anything but
    // the fixed form is refused before any text is built.
    if (!offer.flagColumn.isEmpty() && !flagName.match(offer.flagColumn).hasMatch())
        throw std::invalid_argument("not a module flag column");
    // Drops repeats and keeps the order of first appearance. "12" leaves one code and one pinyin,
    // "ab1" two of each, and "Ab" two codes and three pinyins.
    auto variants = [](const QStringList& list) {
        QStringList out;
        for (const QString& v : list)
            if (!out.contains(v))
                out << v;
        return out;
    };
    const QStringList codes = variants({t, t.toUpper()});
    const QStringList pinyins = variants({t, t.toUpper(), t.toLower()});
    const bool pg = db.driver() == DbDriver::Postgres;

    Params p{{QStringLiteral("w"), warehouse}};
    if (!offer.flagColumn.isEmpty())
        p.insert(QStringLiteral("mod"), offer.module);
    int k = 0;
    // For "A1" this binds A1 as lower bound, A1 followed by the highest Unicode code point as
    // upper bound, and A1% as pattern. k advances once per call, so the order of the calls below
    // fixes the numbers.
    auto bind = [&](const QString& text) {
        const QString n = QString::number(k++);
        p.insert(QStringLiteral("lo") + n, text);
        p.insert(QStringLiteral("hi") + n, text + QString::fromUcs4(U"\U0010FFFF"));
        p.insert(QStringLiteral("p") + n, prefixPattern(text));
    };
    for (const QString& v : codes)
        bind(v);
    for (const QString& v : pinyins)
        bind(v);
    if (!plain)
        bind(t);

    // One cache per thread, so no lock is needed.
    thread_local QHash<QString, QString> texts;
    // The key must hold everything searchText depends on; a missing part would hand back SQL whose
    // placeholders do not fit the bound values. "ab1" with the default offer on SQLite gives "2 2
    // 0 isInSN 0".
    const QString key = QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(codes.size())
                            .arg(pinyins.size())
                            .arg(int(!plain))
                            .arg(offer.flagColumn)
                            .arg(int(pg));
    auto it = texts.constFind(key);
    if (it == texts.constEnd())
        it = texts.insert(key,
                          searchText(codes.size(), pinyins.size(), !plain, offer.flagColumn, pg));
    db.eachRow(*it, p, [&](const QSqlQuery& q) {
        // Filled by position, so FoundItem's fields and the five selected columns must keep the
        // same order.
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString()});
    });
    return out;
}

// Uses the default offer, so only rows flagged isInSN are found, and goods also need an SN price
// row.
QList<BuyItemLogic::Found> BuyItemLogic::SearchItemsByCode(const QString& text)
{
    Db& db = m_ctx.branch();
    const QString warehouse =
        MachineSetting(db, m_ctx.machineName(), m_ctx.moduleCode(), QStringLiteral("WarehouseID"));
    return searchOrderItems(db, text, warehouse);
}

bool BuyItemLogic::addFound(const QString& itemKind, const QString& typeId, const QString& code,
                            Money quantity)
{
    const OrderTag* t = tag();
    if (!t)
        return false;
    builder.tag = *t;
    bool added = false;
    // The search labels every CY_DishDetail row NOR, so a timed item found that way is known only
    // by its type TIM. This test must come before the plain NOR branch, or it would be written as
    // an ordinary dish.
    if (itemKind == u"TIM" || (itemKind == u"NOR" && typeId == u"TIM"))
        added = builder.AddTimedItemLine(code, quantity, QStringLiteral("n"));
    else if (itemKind == u"NOR")
        added = builder.AddDishLine(code, quantity, QStringLiteral("n"));
    else if (itemKind == u"WAT")
        added = builder.AddGoodsLine(code, quantity, QStringLiteral("n"));
    // The binding rules run only after a written line. The lines are reloaded afterwards so that
    // they include whatever the rules changed.
    if (added)
        builder.ApplyItemBindRules();
    loadLines();
    return added;
}

// An empty message does not mean a line was written: a blank code or a refused item also returns
// one. A caller that needs to know must pass added, which is set to false before the first return.
QString BuyItemLogic::AddItemByCode(const QString& code, bool* added)
{
    if (added)
        *added = false;
    if (!tag())
        return QStringLiteral("请先输入锁牌号调单!");
    if (code.trimmed().isEmpty())
        return {};
    const bool ok = addFound(kind, kind == u"TIM" ? QStringLiteral("TIM") : groupCode, code);
    if (added)
        *added = ok;
    return {};
}

} // namespace korvane
