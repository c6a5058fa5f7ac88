/*
 * Maintains technician levels and a commission row for each combination of level, service item and
 * booking kind. It works on three datasets owned by the caller: levels and items span the
 * combinations, and the detail dataset shows the rows of the current item. open must run before
 * the other dataset methods. Methods that reload or depend on stored rows post a pending edit
 * first, so that it is neither lost nor overlooked.
 */
#include "WaiterLevelLogic.h"

#include "services/DataServices.h"

namespace korvane {

// Both parts of each pair are copied into the rule rows when these are made, so a changed caption
// here affects new rows only.
const QList<QPair<QString, QString>>& WaiterLevelLogic::bookingKinds()
{
    static const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("LzTp"), QStringLiteral("轮钟/跳牌")},
        {QStringLiteral("CnLp"), QStringLiteral("场内留牌")},
        {QStringLiteral("CwLp"), QStringLiteral("场外留牌")},
        {QStringLiteral("DZ"), QStringLiteral("点钟")},
        {QStringLiteral("CZ"), QStringLiteral("Call钟")},
        {QStringLiteral("LzTpJz"), QStringLiteral("轮钟/跳牌加钟")},
        {QStringLiteral("CnLpJz"), QStringLiteral("场内留牌加钟")},
        {QStringLiteral("CwLpJz"), QStringLiteral("场外留牌加钟")},
        {QStringLiteral("DzJz"), QStringLiteral("点钟加钟")},
        {QStringLiteral("CzJz"), QStringLiteral("CALL钟加钟")}};
    return kinds;
}

// Keeps references, so the three datasets and the database must outlive this object. The item list
// gets no update target because it is only read here.
WaiterLevelLogic::WaiterLevelLogic(Db& db, Dataset& level, Dataset& item, Dataset& detail)
    : qryLevel(level), qryWaiterItem(item), qryDetail(detail), m_db(db)
{
    qryLevel.setDb(&db);
    qryLevel.setUpdateTarget(QStringLiteral("SN_WaiterLevel"), {QStringLiteral("WaiterLevelID")});
    qryWaiterItem.setDb(&db);
    qryDetail.setDb(&db);
    qryDetail.setUpdateTarget(QStringLiteral("SN_WaiterLevelTcDetail"),
                              {QStringLiteral("ShowOrder")});
}

void WaiterLevelLogic::open()
{
    qryLevel.open(QStringLiteral("SELECT * FROM SN_WaiterLevel ORDER BY WaiterLevelID"));
    // An item needing a technician in both MZ and SN matches the join twice; DISTINCT lists it
    // once, so fillRules visits it once.
    qryWaiterItem.open(QStringLiteral(
        "SELECT DISTINCT d.DishSN, d.DishName FROM CY_DishDetail d JOIN CY_DishDetailOfMokuanID m"
        " ON m.DishSN = d.DishSN WHERE m.isNeedWaiter = 'y' AND (d.isInMZ = 'y' OR d.isInSN = 'y')"
        " AND m.MokuanID IN ('MZ', 'SN') ORDER BY d.DishSN"));
    showItemRows();
}

QString WaiterLevelLogic::addLevel(const QTime& now)
{
    // The key search below looks in the table, so a level still being entered must be stored first
    // for its key to count as used.
    if (qryLevel.isEditing())
        qryLevel.post();
    QTime t = now;
    QString key = t.toString(QStringLiteral("HHmmss"));
    // A day has 86400 seconds, which bounds the search. If 235959 is taken, for example, addSecs
    // wraps and 000000 is tried next.
    for (int i = 0; i < 86400; ++i) {
        const bool inUse =
            m_db.scalar(
                    QStringLiteral("SELECT COUNT(*) FROM SN_WaiterLevel WHERE WaiterLevelID = :k"),
                    {{QStringLiteral("k"), key}})
                .toInt() > 0;
        if (!inUse)
            break;
        t = t.addSecs(1);
        key = t.toString(QStringLiteral("HHmmss"));
    }
    // The new row stays pending until saveLevels, fillRules or another addLevel posts it.
    qryLevel.append();
    qryLevel.setValue(QStringLiteral("WaiterLevelID"), key);
    return key;
}

void WaiterLevelLogic::saveLevels()
{
    if (qryLevel.isEditing())
        qryLevel.post();
}

void WaiterLevelLogic::deleteLevel()
{
    if (qryLevel.isEmpty())
        return;
    // A level not yet posted has no database row, so dropping the pending row is enough.
    if (qryLevel.state() == Dataset::State::Insert) {
        qryLevel.cancel();
        return;
    }
    // Rule rows and level go in one transaction, so a level is not left without its rules, nor
    // rules without their level.
    Db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM SN_WaiterLevelTcDetail WHERE WaiterLevelID = :l"),
              {{QStringLiteral("l"), qryLevel.text(QStringLiteral("WaiterLevelID"))}});
    qryLevel.remove();
    tx.commit();
    showItemRows();
}

void WaiterLevelLogic::showItemRows()
{
    if (qryDetail.isEditing())
        qryDetail.post();
    // The LEFT JOIN keeps a rule row visible even when its level is not found; only the name is
    // then missing.
    qryDetail.open(
        QStringLiteral("SELECT t.*, l.WaiterLevelName FROM SN_WaiterLevelTcDetail t"
                       " LEFT JOIN SN_WaiterLevel l ON l.WaiterLevelID = t.WaiterLevelID"
                       " WHERE t.ItemCode = :i ORDER BY t.ShowOrder"),
        {{QStringLiteral("i"),
          qryWaiterItem.isEmpty() ? QString() : qryWaiterItem.text(QStringLiteral("DishSN"))}});
}

// Two levels and three items without rules give 2 x 3 x 10 = 60 new rows, all with commission 0.
// If one of those pairs already has rows, 50 are made.
int WaiterLevelLogic::fillRules()
{
    if (qryLevel.isEditing())
        qryLevel.post();
    int made = 0;
    Db::Transaction tx(m_db);
    for (int l = 0; l < qryLevel.rowCount(); ++l) {
        const QString level = qryLevel.valueAt(l, QStringLiteral("WaiterLevelID")).toString();
        for (int i = 0; i < qryWaiterItem.rowCount(); ++i) {
            const QString item = qryWaiterItem.valueAt(i, QStringLiteral("DishSN")).toString();
            const Params key{{QStringLiteral("l"), level}, {QStringLiteral("i"), item}};
            // A single existing row is enough to skip the pair. This keeps amounts already
            // entered, and an incomplete set is not topped up.
            if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SN_WaiterLevelTcDetail WHERE"
                                           " WaiterLevelID = :l AND ItemCode = :i"),
                            key)
                    .toInt() > 0)
                continue;
            for (const auto& [id, name] : bookingKinds()) {
                Params p = key;
                p.insert(QStringLiteral("s"), id);
                p.insert(QStringLiteral("n"), name);
                m_db.exec(QStringLiteral("INSERT INTO SN_WaiterLevelTcDetail (WaiterLevelID,"
                                         " ItemCode, ItemTypeFlg, SvrShiftID, SvrShiftName,"
                                         " LevelMoney, isBackup, isTransfer) VALUES (:l, :i,"
                                         " 'NOR', :s, :n, 0, 'n', 'n')"),
                          p);
                ++made;
            }
        }
    }
    tx.commit();
    // The selection ends on the last item, and the rows shown afterwards are that item's.
    if (!qryWaiterItem.isEmpty())
        qryWaiterItem.last();
    showItemRows();
    return made;
}

void WaiterLevelLogic::writeSwitch(bool on)
{
    m_db.exec(QStringLiteral("UPDATE CY_Config SET isWaiterLevelTc = :v"),
              {{QStringLiteral("v"), on ? QStringLiteral("y") : QStringLiteral("n")}});
}

// Only the SN row is asked, which suffices because writeSwitch gives all rows the same value.
// Anything but "y" counts as off.
bool WaiterLevelLogic::levelCommissionOn()
{
    return m_db.scalar(
                   QStringLiteral("SELECT isWaiterLevelTc FROM CY_Config WHERE MokuanID = 'SN'"))
               .toString() == u"y";
}

} // namespace korvane
