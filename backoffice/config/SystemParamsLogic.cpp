/*
 * Holds the parameters in memory as one Sys_System row and one CY_Config row per module code, and
 * writes them back together. open() has to run first, as it loads the rows and adds the absent
 * ones; edits then go into those datasets through setChanged() or directly. save() posts every row
 * in one transaction, copies the venue-wide columns from the stored CY row to the other modules,
 * and reads everything back. If anything in that transaction throws, the datasets return to their
 * unsaved edits and the exception goes on to the caller.
 */
#include "SystemParamsLogic.h"

#include "ConfigRows.h"

namespace korvane::config {

namespace {

const QString kMokuanID = QStringLiteral("MokuanID");

} // namespace

const QStringList& moduleRowCodes()
{
    // Every code used with config() must be listed here, since the constructor makes datasets for
    // these codes alone. The other code lists in this file are subsets of it.
    static const QStringList codes = {"SN", "MZ", "CY", "HT", "YH", "QP", "XMB", "KF", "JSF", "DT"};
    return codes;
}

const QStringList& tabModuleCodes()
{
    // KF has a row but no tab, so pictures set or cleared through this list don't reach the KF
    // row.
    static const QStringList codes = {"SN", "MZ", "QP", "CY", "YH", "HT", "XMB", "JSF", "DT"};
    return codes;
}

const QStringList& venueCopyTargets()
{
    // CY is left out because it is the source of the copy.
    static const QStringList codes = {"SN", "MZ", "HT", "YH", "QP", "KF", "XMB", "DT", "JSF"};
    return codes;
}

const QStringList& venueWideKeys()
{
    // Built once, on first use. The names go straight into SQL text as column names, so each must
    // be an actual column of CY_Config.
    static const QStringList keys = [] {
        QStringList k = {"isCardUseLimit",
                         "isCardUseLimitTimes",
                         "isCardMoneyLimitHint",
                         "CardMoneyLimitHintCash",
                         "isCardLastHint",
                         "CardLastDays",
                         "isCardEndDateHint",
                         "CardEndDateDays",
                         "isCardJiFenHint",
                         "CardJiFenNumber",
                         "isBillFormat",
                         "isPrintToCF",
                         "isOnBill",
                         "isPrintItemSet",
                         "isPrintByCancel",
                         "isPrintToDL",
                         "PdaPrintTime",
                         "isCpPrintPrice",
                         "isDlPrintPrice",
                         "isToDeskCpPrint",
                         "isToDeskDlPrint",
                         "isVisualCard",
                         "VisualCardCom"};
        for (int i = 1; i <= 10; ++i)
            k << QStringLiteral("CardFoot%1").arg(i);
        return k;
    }();
    return keys;
}

SystemParamsLogic::SystemParamsLogic(Db& db) : qrySystem(&db), m_db(db)
{
    qrySystem.setUpdateTarget(QStringLiteral("Sys_System"), {kMokuanID});
    for (const QString& code : moduleRowCodes()) {
        auto ds = std::make_shared<Dataset>(&db);
        ds->setUpdateTarget(QStringLiteral("CY_Config"), {kMokuanID});
        m_config.insert(code, ds);
    }
}

Dataset& SystemParamsLogic::config(const QString& code)
{
    // The code must be in moduleRowCodes(): for an unknown one the lookup yields a null pointer,
    // which is dereferenced here.
    return *m_config.value(code);
}

void SystemParamsLogic::open()
{
    // Pictures chosen but not saved are dropped on a fresh load.
    m_newLogo.clear();
    m_newCover.clear();
    qrySystem.open(QStringLiteral("SELECT * FROM Sys_System WHERE MokuanID = 'CY'"));
    // A missing row is started with just its key, so the fields have something to edit and save()
    // has a row to post.
    if (qrySystem.isEmpty()) {
        qrySystem.append();
        qrySystem.setValue(kMokuanID, QStringLiteral("CY"));
    }
    for (const QString& code : moduleRowCodes()) {
        Dataset& ds = config(code);
        ds.open(QStringLiteral("SELECT * FROM CY_Config WHERE MokuanID = :m"),
                {{QStringLiteral("m"), code}});
        if (ds.isEmpty()) {
            ds.append();
            ds.setValue(kMokuanID, code);
        }
    }
}

void SystemParamsLogic::close()
{
    qrySystem.close();
    for (const QString& code : moduleRowCodes())
        config(code).close();
}

void SystemParamsLogic::putInEdit(Dataset& ds)
{
    if (!ds.isEditing())
        ds.edit();
}

std::optional<QString>
SystemParamsLogic::checkBusinessDays(const QList<QPair<QString, QString>>& visibleTabs)
{
    // Stops at the first unreadable time and returns the tab caption plus the message; nullopt
    // means all passed. Times already rewritten on earlier tabs stay rewritten.
    for (const auto& [code, caption] : visibleTabs) {
        Dataset& ds = config(code);
        const struct {
            const char* field;
            const char* message;
        } checks[] = {{"DayStartTime", "营业日开始时间设置不正确!"},
                      {"DayEndTime", "营业日结束时间设置不正确!"}};
        for (const auto& c : checks) {
            const QString field = QString::fromLatin1(c.field);
            const auto time = readTimeOfDay(ds.text(field));
            if (!time)
                return caption + QString::fromUtf8(c.message);
            // The accepted time is stored in the form readTimeOfDay() returns. A text already in
            // that form leaves the row out of edit.
            if (*time != ds.text(field)) {
                putInEdit(ds);
                ds.setValue(field, *time);
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> SystemParamsLogic::checkVenueName() const
{
    // A name made only of blanks counts as empty.
    if (qrySystem.text(QStringLiteral("HotelName")).trimmed().isEmpty())
        return QStringLiteral("注册公司名称不能为空!");
    return std::nullopt;
}

void SystemParamsLogic::setChanged(Dataset& ds, const QString& field, const QVariant& value)
{
    // An unchanged column stays out of the post, and so out of its conflict check.
    const QVariant now = ds.value(field);
    // Null is compared separately because NULL and an empty value both convert to empty bytes:
    // replacing NULL with "" is a change and gets written, while 5 against "5" is not.
    if (now.isNull() == value.isNull() && now.toByteArray() == value.toByteArray())
        return;
    putInEdit(ds);
    ds.setValue(field, value);
}

void SystemParamsLogic::clearCover()
{
    // Puts a typed null in each tab's row, in memory until save(). save() can't clear a picture by
    // itself, as it takes an empty new picture to mean none was chosen.
    for (const QString& code : tabModuleCodes())
        setChanged(config(code), QStringLiteral("SoftCoverImg"),
                   QVariant(QMetaType::fromType<QByteArray>()));
}

void SystemParamsLogic::copyVenueWideKeys()
{
    // isPrintWithDl must stay last, because its value is replaced below through wanted.last().
    // With 23 named keys and ten CardFoot columns before it, it sits at index 33.
    const QStringList keys = QStringList(venueWideKeys()) << QStringLiteral("isPrintWithDl");
    QSqlQuery q = m_db.query(QStringLiteral("SELECT MokuanID, %1 FROM CY_Config ORDER BY MokuanID")
                                 .arg(keys.join(QStringLiteral(", "))));
    QHash<QString, QVariantList> stored;
    while (q.next()) {
        QVariantList values;
        // Column 0 is MokuanID, so key i is found in column i + 1.
        for (int i = 0; i < keys.size(); ++i)
            values << q.value(i + 1);
        stored.insert(q.value(0).toString(), values);
    }
    q.finish();
    // Without a stored CY row there is nothing to copy, and the other rows keep their values.
    if (!stored.contains(QStringLiteral("CY")))
        return;
    QVariantList wanted = stored.value(QStringLiteral("CY"));
    wanted.last() = QStringLiteral("y"); // isPrintWithDl, outside the CY row
    for (const QString& code : venueCopyTargets()) {
        if (!stored.contains(code))
            continue;
        const QVariantList& has = stored.value(code);
        QStringList sets;
        Params params{{QStringLiteral("m"), code}};
        for (int i = 0; i < keys.size(); ++i) {
            if (has[i].isNull() == wanted[i].isNull() && has[i].toString() == wanted[i].toString())
                continue;
            // Parameters are numbered by key position, so skipped keys leave gaps without harm. If
            // only CardLastDays (index 5) differs, the statement sets "CardLastDays = :p5"; a row
            // with no differences gets no UPDATE.
            sets << keys[i] + QStringLiteral(" = :p") + QString::number(i);
            params.insert(QStringLiteral("p") + QString::number(i), wanted[i]);
        }
        if (!sets.isEmpty())
            m_db.exec(QStringLiteral("UPDATE CY_Config SET %1 WHERE MokuanID = :m")
                          .arg(sets.join(QStringLiteral(", "))),
                      params);
    }
}

void SystemParamsLogic::save()
{
    // Done before the pending edits are captured below, so a failed save restores the new pictures
    // along with the other edits.
    for (const QString& code : tabModuleCodes()) {
        Dataset& ds = config(code);
        if (!m_newLogo.isEmpty())
            setChanged(ds, QStringLiteral("SoftLogoImg"), m_newLogo);
        if (!m_newCover.isEmpty())
            setChanged(ds, QStringLiteral("SoftCoverImg"), m_newCover);
    }
    QList<Dataset*> rows{&qrySystem};
    for (const QString& code : {"SN", "MZ", "CY", "HT", "YH", "QP", "KF", "XMB", "DT", "JSF"})
        rows << &config(code);
    // Captured before any post and in the same order as rows, since the catch block pairs the two
    // lists by index.
    QList<Dataset::PendingEdit> pending;
    for (Dataset* ds : rows)
        pending << ds->pendingEdit();
    try {
        Db::Transaction tx(m_db);
        // The rows are taken first, in key order: the copy reads the stored CY row, and a
        // second back office saving meanwhile waits and then sees this one's keys.
        m_db.lockRows(QStringLiteral("SELECT MokuanID FROM Sys_System ORDER BY MokuanID"));
        m_db.lockRows(QStringLiteral("SELECT MokuanID FROM CY_Config ORDER BY MokuanID"));
        // Only the columns changed here are written, each checked to hold what was read.
        for (Dataset* ds : rows)
            ds->post();
        // Must follow the posts: it reads the CY row from the database, so earlier it would spread
        // the old values.
        copyVenueWideKeys();
        tx.commit();
    } catch (...) {
        // Rolled back: the rows posted before the failure go back into edit as they were.
        for (int i = 0; i < rows.size(); ++i)
            rows[i]->restorePendingEdit(pending[i]);
        throw;
    }
    // Written: the rows are read back, so what the window shows is what is stored.
    m_newLogo.clear();
    // Reached only after the commit; a failed save keeps both chosen pictures for the next
    // attempt.
    m_newCover.clear();
    qrySystem.open();
    for (const QString& code : moduleRowCodes())
        config(code).open();
}

} // namespace korvane::config
