/*
 * Works out the object names to hide by putting three queries on Sys_BuziType, one after another,
 * through the same scratch dataset. Stopped functions hide the names listed for them in the menu
 * table, stopped SN and MZ modules hide entries by tag, and the last query hides the desk entry
 * when none of four modules is running. Each query's rows must be read before the next one opens.
 */
#include "ModuleVisibility.h"

#include "MainMenu.h"
#include "db/Dataset.h"

namespace korvane {

namespace {

// A null flag reads as an empty string and so counts as not stopped; padding around the value is
// ignored.
bool stoppedAt(const Dataset& q, int row)
{
    return q.valueAt(row, QStringLiteral("isStop")).toString().trimmed() == u"y";
}

QString codeAt(const Dataset& q, int row)
{
    return q.valueAt(row, QStringLiteral("BusinessType")).toString().trimmed();
}

} // namespace

QStringList ModuleVisibility::hiddenEntries()
{
    QStringList hidden;
    auto hide = [&](const QString& name) {
        if (!hidden.contains(name))
            hidden.append(name);
    };
    // Tag 0 must not be passed: it is the default, so it would hide all untagged entries.
    auto hideTagged = [&](int tag) {
        for (const MainEntry& e : mainEntries()) {
            if (e.tag == tag)
                hide(QString::fromLatin1(e.objectName));
        }
    };
    // The local guard closes the dataset on return and also when a query throws.
    Dataset& q = m_qryTmp;
    struct CloseAfter {
        Dataset& q;
        ~CloseAfter() { q.close(); }
    } closeAfter{q};

    q.open(QStringLiteral("SELECT BusinessType, isStop FROM Sys_BuziType"
                          " WHERE isMokuan = 'y' OR BusinessType IN ('FDSQ', 'FDPD')"
                          " ORDER BY BusinessType"));
    for (int r = 0; r < q.rowCount(); ++r) {
        if (!stoppedAt(q, r))
            continue;
        // A stopped code without a row in the table hides nothing.
        for (const FunctionEntries& f : stoppedFunctionEntries()) {
            if (codeAt(q, r) == QLatin1String(f.code)) {
                for (const QString& name : f.objectNames)
                    hide(name);
            }
        }
    }

    q.open(QStringLiteral("SELECT BusinessType, isStop FROM Sys_BuziType"
                          " WHERE isMokuan = 'm' AND BusinessType IN ('SN', 'MZ')"
                          " ORDER BY BusinessType"));
    bool spaStopped = false;
    bool footStopped = false;
    for (int r = 0; r < q.rowCount(); ++r) {
        if (!stoppedAt(q, r))
            continue;
        // The query admits only SN and MZ, so the else branch means MZ.
        if (codeAt(q, r) == u"SN") {
            hideTagged(MainTag::SpaRule);
            spaStopped = true;
        } else {
            hideTagged(MainTag::FootConsumeRule);
            hideTagged(MainTag::FootOrderRule);
            footStopped = true;
        }
    }
    // With only one of the two stopped, the group and the room entry stay, because the other
    // module still needs them.
    if (spaStopped && footStopped) {
        hide(QStringLiteral("RzGroupRule"));
        hideTagged(MainTag::RoomSet);
    }

    q.open(QStringLiteral("SELECT COUNT(*) AS N FROM Sys_BuziType"
                          " WHERE isStop = 'n' AND isMokuan = 'm'"
                          " AND BusinessType IN ('CY', 'HT', 'YH', 'QP')"));
    // The count is also 0 when the four modules have no rows at all.
    if (q.integer(QStringLiteral("N")) == 0)
        hideTagged(MainTag::Desktop);
    return hidden;
}

} // namespace korvane
