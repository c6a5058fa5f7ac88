/*
 * Finds the special price in force at a moment and holds the editing logic for special prices and
 * timed items. The lookup lets SQL filter by item, module and weekday, then compares the time
 * bands in minutes in memory. TimedItemsLogic ties five datasets together by DishSN: open() loads
 * the items, LoadTimedItemRows follows the current one, and save() posts all five in one
 * transaction. loadedCode carries the stored code between these calls, so that a failed save can
 * reread the rows under the code the database still has.
 */
#include "PriceLogic.h"

#include "ItemCatalog.h"
#include "app/AppContext.h"
#include "app/DataModules.h"
#include "services/DataServices.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"

namespace korvane {

// Wednesday is day 3, so 3 % 7 + 1 gives "Xq4"; Sunday, day 7, wraps to 0 + 1 and gives "Xq1".
QString weekdayColumn(const QDate& date)
{
    // Qt numbers Monday 1 … Sunday 7; the columns run from Sunday.
    return QStringLiteral("Xq%1").arg(date.dayOfWeek() % 7 + 1);
}

namespace {

// Minutes of a band's "HH:mm" (an hour of one digit too); -1 for text that is no time.
int bandMinutes(const QString& text)
{
    const std::optional<QString> t = normalizeTimeOfDay(text);
    // The fixed slices rely on the normalized form having two digits on both sides: "8:05" becomes
    // "08:05", then 8 * 60 + 5 = 485.
    return t ? t->left(2).toInt() * 60 + t->right(2).toInt() : -1;
}

bool minuteInBand(int minute, int start, int end)
{
    // Has to come first: with a start of -1 and an end of 600 the next test would hold the whole
    // morning.
    if (start < 0 || end < 0)
        return false;
    // Equal start and end fall in here and hold nothing, since no minute is both at least 600 and
    // below 600.
    if (start <= end)
        return start <= minute && minute < end;
    // A band over midnight, such as 22:00 to 02:00, is 1320 to 120: minute 1380 passes the first
    // half, minute 60 the second, and 120 is already outside.
    return minute >= start || minute < end;
}

} // namespace

bool timeInBand(const QString& time, const QString& start, const QString& end)
{
    const int minute = bandMinutes(time);
    // The test for a valid time is needed because -1 lies below any end and would count as inside
    // a band that runs over midnight.
    return minute >= 0 && minuteInBand(minute, bandMinutes(start), bandMinutes(end));
}

std::optional<SpecialPrice> findSpecialPrice(Db& db, const QString& itemCode, const QString& kind,
                                             const QString& module, const QDateTime& at)
{
    const QString day = weekdayColumn(at.date());
    // Seconds are dropped, so 13:59:59 is minute 839 and still inside a band that ends at 14:00.
    const int minute = at.time().hour() * 60 + at.time().minute();
    // The weekday column comes from the fixed list Xq1 … Xq7, never from input. Bands are
    // compared in minutes here, not as text: a band typed "8:00" must not hold 07:00.
    QSqlQuery q = db.query(
        QStringLiteral(
            "SELECT TePriceLsh, Price, JzPrice, UnitID, StartTime, EndTime, CASE WHEN MokuanID ="
            " :m THEN 0 ELSE 1 END AS Own FROM CY_PushItem WHERE ItemCode = :c AND ItemTypeFlg ="
            " :k AND (MokuanID = :m OR MokuanID = 'ALL') AND isUse = 'y' AND %1 = 'y'"
            " ORDER BY Own, TePriceLsh")
            .arg(day),
        {{QStringLiteral("c"), itemCode},
         {QStringLiteral("k"), kind},
         {QStringLiteral("m"), module}});
    std::optional<SpecialPrice> best;
    int bestOwn = 0, bestStart = -1;
    // Columns are read by position, so the SELECT list and the indexes in this loop have to change
    // together: 4 and 5 are the band, 6 is Own.
    while (q.next()) {
        const int start = bandMinutes(q.value(4).toString());
        if (!minuteInBand(minute, start, bandMinutes(q.value(5).toString())))
            continue;
        // The module's own row before an "ALL" row, then the band that started last.
        const int own = q.value(6).toInt();
        // Own is 0 for the module's row and 1 for "ALL". At 13:00 the module's rows from 08:00 and
        // 12:00 both match; 720 is above 480, so the second replaces the first, and an "ALL" row
        // from 12:30 is then skipped because 1 > 0. Equal starts are skipped too, which leaves the
        // lowest TePriceLsh in place, as the query sorts by it.
        if (best && (own > bestOwn || (own == bestOwn && start <= bestStart)))
            continue;
        best = SpecialPrice{q.value(0).toString(), Money::fromVariant(q.value(1)),
                            Money::fromVariant(q.value(2)), q.value(3).toString()};
        bestOwn = own;
        bestStart = start;
    }
    // Empty when no row's band holds the minute.
    return best;
}

SpecialPricesLogic::SpecialPricesLogic(AppContext& ctx) : qryPushItem(&ctx.branch()), m_ctx(ctx)
{
    qryPushItem.setUpdateTarget(QStringLiteral("CY_PushItem"), {QStringLiteral("TePriceLsh")});
}

void SpecialPricesLogic::open()
{
    qryPushItem.close();
    // Reads specials of every module, including those with isUse off, so that they can be edited
    // and switched on again.
    qryPushItem.open(QStringLiteral("SELECT * FROM CY_PushItem ORDER BY TePriceLsh"));
}

void SpecialPricesLogic::post()
{
    // With no edit pending there is nothing to normalize or write, so calling this on a browsed
    // row does nothing.
    if (!qryPushItem.isEditing())
        return;
    // Stored as "HH:mm", so every reader compares one form; text that is no time is kept
    // as typed.
    for (const QString field : {QStringLiteral("StartTime"), QStringLiteral("EndTime")}) {
        const QString typed = qryPushItem.text(field);
        const std::optional<QString> time = normalizeTimeOfDay(typed);
        // The field is set only when its text changes, as from "8:00" to "08:00".
        if (time && *time != typed)
            qryPushItem.setValue(field, *time);
    }
    qryPushItem.post();
}

CodeItems SpecialPricesLogic::moduleNames()
{
    Dataset& modules = m_ctx.cyDm().qryMokuan;
    // The module list belongs to a shared data module and has to be opened before its rows are
    // counted.
    m_ctx.cyDm().openMokuan();
    CodeItems names;
    // Each pair is the name first and the code second. Only the code is trimmed, since it is the
    // part that gets compared.
    for (int r = 0; r < modules.rowCount(); ++r)
        names.append({modules.valueAt(r, QStringLiteral("BuziTypeName")).toString(),
                      modules.valueAt(r, QStringLiteral("BusinessType")).toString().trimmed()});
    return names;
}

void SpecialPricesLogic::add(const QString& module, const QString& code, const QString& name,
                             const QString& kind, const QString& unit)
{
    // Drawn before the append, so a failure to get a number leaves no half-filled row behind.
    const QString lsh = NextSerialToday(m_ctx, QStringLiteral("TePrice"));
    qryPushItem.append();
    // A new special is in use but ticked only for Xq6 and Xq7, which weekdayColumn gives for
    // Friday and Saturday. Both prices start at 0, and the row stays unposted until post().
    const QVariantMap v{
        {"MokuanID", module},   {"TePriceLsh", lsh},  {"ItemCode", code}, {"ItemName", name},
        {"ItemTypeFlg", kind},  {"UnitID", unit},     {"Price", 0},       {"JzPrice", 0},
        {"isUse", "y"},         {"Xq1", "n"},         {"Xq2", "n"},       {"Xq3", "n"},
        {"Xq4", "n"},           {"Xq5", "n"},         {"Xq6", "y"},       {"Xq7", "y"},
        {"StartTime", "00:00"}, {"EndTime", "23:59"},
    };
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        qryPushItem.setValue(it.key(), it.value());
}

TimedItemsLogic::TimedItemsLogic(AppContext& ctx)
    : qryItem(&ctx.branch()), qryInQP(&ctx.branch()), qryPriceOfHour(&ctx.branch()),
      qryPriceOfTime(&ctx.branch()), qryItemLastTime(&ctx.branch()), m_ctx(ctx)
{
    qryItem.setUpdateTarget(QStringLiteral("CY_DishDetail"), {QStringLiteral("DishSN")});
    // Keyed by both columns, because one item can have a row for each module.
    qryInQP.setUpdateTarget(QStringLiteral("CY_DishDetailOfMokuanID"),
                            {QStringLiteral("DishSN"), QStringLiteral("MokuanID")});
    // Bands have a key of their own, so their DishSN can be rewritten when the item gets another
    // code.
    qryPriceOfHour.setUpdateTarget(QStringLiteral("Qp_ItemPriceOfHour"),
                                   {QStringLiteral("ItemTimeID")});
    qryPriceOfTime.setUpdateTarget(QStringLiteral("Qp_ItemPriceOfTime"),
                                   {QStringLiteral("ItemTimeID")});
    qryItemLastTime.setUpdateTarget(QStringLiteral("Qp_ItemLastTime"), {QStringLiteral("DishSN")});
}

void TimedItemsLogic::open()
{
    qryItem.close();
    qryItem.open(
        QStringLiteral("SELECT * FROM CY_DishDetail WHERE DishTypeSN = 'TIM' ORDER BY DishSN"));
    LoadTimedItemRows();
}

void TimedItemsLogic::LoadTimedItemRows()
{
    const QString code = qryItem.row() >= 0 ? qryItem.text(QStringLiteral("DishSN")) : QString();
    // While a row is being inserted its DishSN is only typed text that no stored row has yet, so
    // loadedCode stays empty.
    loadedCode = qryItem.state() == Dataset::State::Insert ? QString() : code;
    const Params p{{QStringLiteral("sn"), code}};
    for (Dataset* ds : {&qryInQP, &qryPriceOfHour, &qryPriceOfTime, &qryItemLastTime})
        ds->close();
    // The sort puts the item's "QP" row ahead of those of the other modules.
    qryInQP.open(QStringLiteral("SELECT * FROM CY_DishDetailOfMokuanID WHERE DishSN = :sn ORDER "
                                "BY CASE WHEN MokuanID = 'QP' THEN 0 ELSE 1 END, MokuanID"),
                 p);
    qryPriceOfHour.open(QStringLiteral("SELECT * FROM Qp_ItemPriceOfHour WHERE DishSN = :sn "
                                       "ORDER BY StartHour, ItemTimeID"),
                        p);
    qryPriceOfTime.open(QStringLiteral("SELECT * FROM Qp_ItemPriceOfTime WHERE DishSN = :sn "
                                       "ORDER BY StartTime, ItemTimeID"),
                        p);
    qryItemLastTime.open(QStringLiteral("SELECT * FROM Qp_ItemLastTime WHERE DishSN = :sn"), p);
}

void TimedItemsLogic::addItem()
{
    const QString hotel = items::venueValue(m_ctx, QStringLiteral("HotelID"));
    // A new item has no stored code; clearing it keeps a failed save from going back to the item
    // shown before.
    loadedCode.clear();
    qryItem.append();
    // DishSN stays blank here and in the rows below until save() writes the typed code into them.
    // Of the module switches only isInQP is on, to match the one module row appended further down.
    const QVariantMap item{
        {"DishSN", ""},
        {"DishName", ""},
        {"HotelID", hotel},
        {"DishTypeSN", "TIM"},
        {"DishTypeName", "计时计价类"},
        {"UnitID", "小时"},
        {"Chengben", 0},
        {"isCanCleft", "n"},
        {"isStop", "n"},
        {"isZdControl", "n"},
        {"isTransfer", "n"},
        {"isBackup", "n"},
        {"memo", ""},
        {"isInQP", "y"},
        {"isInCY", "n"},
        {"isInSN", "n"},
        {"isInMR", "n"},
        {"isInJSF", "n"},
        {"isInYH", "n"},
        {"isInHT", "n"},
        {"isInKF", "n"},
        {"isInXMB", "n"},
        {"isInDT", "n"},
        {"isInMZ", "n"},
    };
    for (auto it = item.cbegin(); it != item.cend(); ++it)
        qryItem.setValue(it.key(), it.value());

    // Empties the four dependent datasets by rerunning their own SQL without a code. The text
    // comes from LoadTimedItemRows, so open() must have run before an item can be added.
    for (Dataset* ds : {&qryInQP, &qryPriceOfHour, &qryPriceOfTime, &qryItemLastTime}) {
        ds->close();
        ds->open(ds->sql(), {{QStringLiteral("sn"), QString()}});
    }
    qryInQP.append();
    // isPriceByUnit starts at "s", so checkSave asks for no hour bands until it is changed to "m".
    const QVariantMap qp{
        {"DishSN", ""},          {"HotelID", hotel},
        {"MokuanID", "QP"},      {"Price", 0},
        {"IsAgio", "y"},         {"AgioRate", 1},
        {"LowerAgioRate", 0},    {"IsMarketPrice", "n"},
        {"isGive", "n"},         {"IsWithOut", "2"},
        {"WithOutNumber", 0},    {"isTeaItem", "n"},
        {"isPhone", "n"},        {"isEpiboly", "n"},
        {"isMulDemo", "n"},      {"isPriceByUnit", "s"},
        {"JzPrice", 0},          {"IsTime", "y"},
        {"TimeMuch", 0},         {"isPercent", "n"},
        {"PercentAge", 0},       {"DzPercentage", 0},
        {"KzPercentage", 0},     {"JzPercentage", 0},
        {"DzJzPercentage", 0},   {"KzJzPercentage", 0},
        {"CnLpPercentage", 0},   {"CwLpPercentage", 0},
        {"CnLpJzPercentage", 0}, {"CwLpJzPercentage", 0},
        {"IsNeedRoom", "y"},     {"IsNeedWaiter", "n"},
        {"ProducePartID", ""},   {"DlProducePartID", ""},
        {"isCpPrint", "n"},      {"isDlPrint", "n"},
        {"isSaleTc", "n"},       {"SaleTcMoney", 0},
        {"isServerMoney", "n"},  {"isGifts", "n"},
        {"isJoinLowerXF", "y"},  {"isShowImg", "n"},
        {"isJiFen", "y"},
    };
    for (auto it = qp.cbegin(); it != qp.cend(); ++it)
        qryInQP.setValue(it.key(), it.value());

    // The time rules are a single row per item, appended with every switch at "n". The two band
    // datasets stay empty; their rows come from addHourBand and addTimeBand.
    qryItemLastTime.append();
    const QVariantMap last{
        {"DishSN", ""},          {"isLowerHourByTime", "n"},
        {"LowerHourByTime", 0},  {"isHighHourByTime", "n"},
        {"HighHourByTime", 0},   {"GiveMinuteFlg", "n"},
        {"GiveMinute", 0},       {"isCalMinuteMode", "0"},
        {"CalMinuteFlg_1", "n"}, {"CalMinute_10", 0},
        {"CalMinuteFlg_2", "n"}, {"CalMinute_20", 0},
        {"CalMinute_21", 0},     {"CalMinuteFlg_3", "n"},
        {"CalMinute_30", 0},
    };
    for (auto it = last.cbegin(); it != last.cend(); ++it)
        qryItemLastTime.setValue(it.key(), it.value());
}

QString TimedItemsLogic::checkSave(const QString& code, const QString& name)
{
    if (code.trimmed().isEmpty())
        return QStringLiteral("请输入项目编码!");
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入项目名称!");
    // The limits are compared only when both are switched on, so a leftover number behind an off
    // switch blocks nothing. A minimum of 3 with a maximum of 2 is refused; 2 and 2 passes.
    if (qryItemLastTime.row() >= 0 &&
        qryItemLastTime.text(QStringLiteral("isLowerHourByTime")) == u"y" &&
        qryItemLastTime.text(QStringLiteral("isHighHourByTime")) == u"y" &&
        qryItemLastTime.integer(QStringLiteral("LowerHourByTime")) >
            qryItemLastTime.integer(QStringLiteral("HighHourByTime")))
        return QStringLiteral("最低时长大于最高时长,不符逻辑!");
    // Pricing by "m" takes its prices from the hour bands, so at least one is required.
    if (qryInQP.row() >= 0 && qryInQP.text(QStringLiteral("isPriceByUnit")) == u"m" &&
        qryPriceOfHour.isEmpty())
        return QStringLiteral("请输入每个小时段的单价!");
    return {};
}

void TimedItemsLogic::stampCode(const QString& code)
{
    // A changed code takes the bands, the time rules and the module row along.
    for (Dataset* bands : {&qryPriceOfHour, &qryPriceOfTime}) {
        // The loop moves the current row, so the position is kept and put back afterwards.
        const int keep = bands->row();
        for (int r = 0; r < bands->rowCount(); ++r) {
            bands->setRow(r);
            // A row with the right code is skipped unless it is in edit; a pending one goes on and
            // is posted here.
            if (bands->text(QStringLiteral("DishSN")) == code && !bands->isEditing())
                continue;
            bands->edit();
            bands->setValue(QStringLiteral("DishSN"), code);
            bands->post();
        }
        if (keep >= 0 && keep < bands->rowCount())
            bands->setRow(keep);
    }
    // These rows are left in edit after the change; save() posts them once the item itself is
    // posted.
    for (Dataset* ds : {&qryItemLastTime, &qryInQP}) {
        if (ds->row() < 0 || ds->text(QStringLiteral("DishSN")) == code)
            continue;
        ds->edit();
        ds->setValue(QStringLiteral("DishSN"), code);
    }
}

QString TimedItemsLogic::save(const QString& code, const QString& name)
{
    const QString refused = checkSave(code, name);
    if (!refused.isEmpty())
        return refused;
    const QString newCode = code.trimmed();
    // Captured before anything is posted, because posting ends the edits and a rollback would
    // otherwise lose what the user typed.
    QList<items::PendingRow> pending;
    for (Dataset* ds : {&qryItem, &qryPriceOfHour, &qryPriceOfTime, &qryItemLastTime, &qryInQP})
        pending << items::capture(*ds);
    // The stored code of the item, before this save.
    const QString oldCode = loadedCode;
    try {
        Db::Transaction tx(m_ctx.branch());
        // The code is written only when the item row is being edited. stampCode goes first, and
        // the posts it makes for the bands fall under the same transaction.
        if (qryItem.isEditing()) {
            stampCode(newCode);
            qryItem.setValue(QStringLiteral("DishSN"), newCode);
            qryItem.post();
        }
        for (Dataset* ds : {&qryPriceOfHour, &qryPriceOfTime, &qryItemLastTime, &qryInQP})
            ds->post();
        tx.commit();
    } catch (const DbError& e) {
        // The transaction object is out of scope by now, so its uncommitted posts are undone
        // before the datasets are read again below.
        LogCaughtError(QStringLiteral("saving timed item %1").arg(newCode), e);
        Dataset* item = &qryItem;
        const Params old{{QStringLiteral("sn"), oldCode}};
        for (const items::PendingRow& p : pending) {
            Dataset* ds = p.dataset;
            // The item list is reread as a whole and the row found again by its stored code; for a
            // new item the search answers false, since there is no stored row to find.
            if (ds == item)
                items::restore(
                    p, [item] { item->refresh(); },
                    [item, oldCode] {
                        return !oldCode.isEmpty() &&
                               item->locate(QStringLiteral("DishSN"), oldCode);
                    });
            else
                items::restore(
                    p,
                    [ds, old] {
                        // The dependent rows are reread under the old code, because the new one
                        // was never committed.
                        ds->close();
                        ds->open(ds->sql(), old);
                    },
                    [] { return false; });
        }
        return QStringLiteral("保存失败!");
    }
    // Set only after the commit, so the next failed save goes back to this code.
    loadedCode = newCode;
    return QStringLiteral("保存成功!");
}

QString TimedItemsLogic::deleteItem()
{
    if (qryItem.row() < 0)
        return {};
    // The code is taken while the item is still the current row; all four deletes below use it.
    const Params p{{QStringLiteral("sn"), qryItem.text(QStringLiteral("DishSN"))}};
    Db& db = m_ctx.branch();
    try {
        Db::Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM Qp_ItemPriceOfHour WHERE DishSN = :sn"), p);
        db.exec(QStringLiteral("DELETE FROM Qp_ItemPriceOfTime WHERE DishSN = :sn"), p);
        db.exec(QStringLiteral("DELETE FROM Qp_ItemLastTime WHERE DishSN = :sn"), p);
        db.exec(QStringLiteral("DELETE FROM CY_DishDetailOfMokuanID WHERE DishSN = :sn"), p);
        qryItem.remove();
        tx.commit();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("deleting a timed item"), e);
        return QStringLiteral("删除失败!");
    }
    // After the removal another item may be current, so the bands, rules and module rows are
    // loaded for that one.
    LoadTimedItemRows();
    return QStringLiteral("删除成功!");
}

QString TimedItemsLogic::addHourBand()
{
    const QString id = NextSerialToday(m_ctx, QStringLiteral("RF"));
    qryPriceOfHour.append();
    qryPriceOfHour.setValue(QStringLiteral("ItemTimeID"), id);
    // Takes the item's code as it stands now; if it is blank or changes later, stampCode corrects
    // it during the save. No hours or price are filled in.
    qryPriceOfHour.setValue(QStringLiteral("DishSN"), qryItem.text(QStringLiteral("DishSN")));
    return id;
}

QString TimedItemsLogic::addTimeBand()
{
    // Uses the same "RF" series as the hour bands, although the two kinds of band live in separate
    // tables.
    const QString id = NextSerialToday(m_ctx, QStringLiteral("RF"));
    qryPriceOfTime.append();
    qryPriceOfTime.setValue(QStringLiteral("ItemTimeID"), id);
    qryPriceOfTime.setValue(QStringLiteral("DishSN"), qryItem.text(QStringLiteral("DishSN")));
    qryPriceOfTime.setValue(QStringLiteral("Price"), 0);
    return id;
}

} // namespace korvane
