/*
 * Holds the rules and SQL for the attendance parameters, the shifts, and the manual punch and
 * overtime records. The logic classes work on a Dataset passed in by the caller and keep a
 * reference to it, so that dataset has to outlive them. The usual path is open or append, then a
 * check that returns the first message or an empty string, then save, which brings the times to
 * HH:mm and posts. save does not call the check itself, so callers must do that first.
 */
#include "AttendanceLogic.h"

#include "app/AppContext.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"
#include "ui/BaseWindowParts.h"

namespace korvane {

namespace {

QString today(AppContext& ctx)
{
    return ctx.clock().now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool isTime(const QString& text)
{
    return normalizeTimeOfDay(text).has_value();
}

// Every given time of the row as "HH:mm"; a text that is no time stays as typed (the
// checks refused it before).
void normalizeTimes(Dataset& rows, const QStringList& fields)
{
    for (const QString& f : fields)
        if (const std::optional<QString> t = normalizeTimeOfDay(rows.text(f)); t && *t != rows.text(f))
            rows.setValue(f, *t);
}

} // namespace

// ---- Parameters -----------------------------------------------------------------

KqConfigLogic::KqConfigLogic(AppContext& ctx, Dataset& r) : row(r), m_ctx(ctx)
{
    row.setDb(&ctx.branch());
    row.setUpdateTarget(QStringLiteral("KQ_ioConfig"), {QStringLiteral("ConfigID")});
}

void KqConfigLogic::open()
{
    // The key is fixed, so a second station creating the row at the same time adds none.
    m_ctx.branch().exec(QStringLiteral("INSERT INTO KQ_ioConfig (ConfigID, BackFilePath) VALUES (1, :path)"
                                       " ON CONFLICT (ConfigID) DO NOTHING"),
                        {{QStringLiteral("path"), m_ctx.programDir()}});
    row.close();
    row.open(QStringLiteral("SELECT * FROM KQ_ioConfig ORDER BY ConfigID LIMIT 1"));
    row.edit();
}

QString KqConfigLogic::check() const
{
    // Unless the flag is y nothing else is tested, so incomplete times can be kept while timed
    // collection is off.
    if (row.text(QStringLiteral("IsAutoCaiJ")) != u"y")
        return {};
    if (row.text(QStringLiteral("Jg_Times")).trimmed().isEmpty())
        return QStringLiteral("间隔时间不能为空,请重新输入!");
    for (int i = 1; i <= 5; ++i) {
        const QString t = row.text(QStringLiteral("time%1").arg(i));
        if (!isTime(t))
            return QStringLiteral("时间%1[").arg(i) + t + QStringLiteral("]无效格式,请重新输入!");
    }
    return {};
}

bool KqConfigLogic::save(int formatIndex)
{
    if (!row.isEditing())
        return false;
    // The format box is not bound to the row, so its index comes in as a parameter and is stored
    // as text before the post.
    row.setValue(QStringLiteral("BackFileFormat"), QString::number(formatIndex));
    normalizeTimes(row, {"time1", "time2", "time3", "time4", "time5"});
    row.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    row.post();
    return true;
}

// ---- Shifts ---------------------------------------------------------------------

KqShiftLogic::KqShiftLogic(AppContext& ctx, Dataset& s) : shifts(s), m_ctx(ctx)
{
    shifts.setDb(&ctx.branch());
    // Bc_no is both the key for updates and a field the user may change, which is why check
    // compares it with its original value.
    shifts.setUpdateTarget(QStringLiteral("KQ_BanCi"), {QStringLiteral("Bc_no")});
}

const QStringList& KqShiftLogic::timeFields()
{
    // The order is relied on: shiftMinutes reads on and off times as pairs at 2n and 2n + 1.
    static const QStringList f{"itime1", "otime1", "itime2", "otime2", "itime3", "otime3"};
    return f;
}

void KqShiftLogic::openAll()
{
    shifts.close();
    shifts.open(QStringLiteral("SELECT * FROM KQ_BanCi ORDER BY Bc_no"));
}

void KqShiftLogic::openOne(const QString& bcNo)
{
    shifts.close();
    shifts.open(QStringLiteral("SELECT * FROM KQ_BanCi WHERE Bc_no = :bc_no"), {{QStringLiteral("bc_no"), bcNo}});
}

void KqShiftLogic::appendShift()
{
    // Drawn before the append, so a failure to get a number leaves the dataset without a half-made
    // row.
    const QString no = NextSerialToday(m_ctx, QStringLiteral("BanCI"));
    if (!shifts.isOpen())
        openAll();
    shifts.append();
    shifts.setValue(QStringLiteral("Bc_no"), no);
    shifts.setValue(QStringLiteral("Bc_nm"), QStringLiteral(""));
    // Eight hours, 8 * 60 minutes, until the user types another figure or has it worked out from
    // the periods.
    shifts.setValue(QStringLiteral("Bc_times"), 480);
    for (const QString& f : timeFields())
        shifts.setValue(f, QStringLiteral(""));
    for (const char* f : {"lit1", "lit2", "lit3", "lot1", "lot2", "lot3", "ispass", "isTransfer", "isBackup"})
        shifts.setValue(QLatin1String(f), QStringLiteral("n"));
    shifts.setValue(QStringLiteral("HotelID"), operatorSetting(m_ctx, QStringLiteral("HotelID")));
}

QString KqShiftLogic::check()
{
    const QString no = shifts.text(QStringLiteral("Bc_no")).trimmed();
    if (no.isEmpty())
        return QStringLiteral("请输入班次编号!");
    if (shifts.text(QStringLiteral("Bc_nm")).trimmed().isEmpty())
        return QStringLiteral("请输入班次名称!");
    for (const QString& f : timeFields()) {
        // A blank time passes, since a shift may use fewer than three periods.
        const QString t = shifts.text(f);
        if (!t.trimmed().isEmpty() && !isTime(t))
            return u'[' + t + QStringLiteral("]无效的时间,请重新输入!");
    }
    // Every reader finds a shift by its number, so a second shift of one number is refused.
    const QString original = shifts.state() == Dataset::State::Edit
                                 ? shifts.pendingEdit().original.value(shifts.fieldIndex("Bc_no")).toString()
                                 : QString();
    // An unchanged number is skipped, or the row would find itself and block its own save.
    // Renumbering shift 5 to 7 runs the query for 7. For an appended row original is empty, so the
    // query runs for the number given.
    if (no != original &&
        m_ctx.branch().scalar(QStringLiteral("SELECT COUNT(*) FROM KQ_BanCi WHERE Bc_no = :no"),
                              {{QStringLiteral("no"), no}}).toInt() > 0)
        return QStringLiteral("班次编号[") + no + QStringLiteral("]已存在,请重新输入!");
    return {};
}

void KqShiftLogic::save()
{
    // check looked for duplicates of the trimmed number, so the trimmed number is what has to be
    // stored.
    shifts.setValue(QStringLiteral("Bc_no"), shifts.text(QStringLiteral("Bc_no")).trimmed());
    normalizeTimes(shifts, timeFields());
    shifts.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    shifts.post();
}

// Sums up to three periods from the six texts. A period with a blank side adds nothing, and
// value() returns an empty string past the end, so a short list works too. Periods one and two are
// plain differences and may come out negative. Period three wraps past midnight: 22:00 to 06:00 is
// 360 - 1320 + 1440 = 480. Equal times there give 1440, a full day, but 0 in the first two.
std::optional<int> KqShiftLogic::shiftMinutes(const QStringList& t)
{
    int sum = 0;
    for (int n = 0; n < 3; ++n) {
        const QString on = t.value(2 * n).trimmed(), off = t.value(2 * n + 1).trimmed();
        if (on.isEmpty() || off.isEmpty())
            continue;
        // One bad time voids the whole sum, so a partial figure is not taken for the shift's
        // length.
        if (!isTime(on) || !isTime(off))
            return std::nullopt;
        const int a = TimeToMinutes(on), b = TimeToMinutes(off);
        sum += (n < 2 || a < b) ? b - a : b - a + 1440;
    }
    return sum;
}

std::optional<int> KqShiftLogic::shiftMinutes() const
{
    QStringList t;
    for (const QString& f : timeFields())
        t << shifts.text(f);
    return shiftMinutes(t);
}

// ---- Manual punches and overtime ------------------------------------------------

const HrRecordKind& KqRecordLogic::handWrites()
{
    // Static, because KqRecordLogic keeps the kind by reference; a temporary would be gone after
    // its constructor.
    static const HrRecordKind k{"KQ_HandWrite", "OpLsh", "QkDate", true};
    return k;
}

const HrRecordKind& KqRecordLogic::overTimes()
{
    static const HrRecordKind k{"KQ_OverTime", "OpLsh", "JbDate", true};
    return k;
}

KqRecordLogic::KqRecordLogic(AppContext& ctx, Dataset& ds, const HrRecordKind& kind)
    : records(ctx, ds, kind), rows(ds), m_ctx(ctx), m_kind(kind)
{
}

void KqRecordLogic::append(const QString& code, const QList<QPair<QString, QVariant>>& values)
{
    const QString hotel = operatorSetting(m_ctx, QStringLiteral("HotelID"));
    // The hotel setting goes in front of the code, so punches (QK) and overtime (JB) ask for their
    // numbers under different names.
    const QString id = NextSerialToday(m_ctx, hotel + code);
    // The condition 1=2 matches no row: it opens the table's columns for the append without
    // loading records.
    if (!rows.isOpen())
        rows.open(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(m_kind.table));
    rows.append();
    const QList<QPair<QString, QVariant>> common{
        {"OpLsh", id},          {"EmployeSN", ""},     {"EmployeName", ""}, {"HotelID", ""},
        {"DepartmentSN", ""},   {"DepartmentName", ""}, {"memo", ""},        {"CreateDate", today(m_ctx)},
        {"Operator", m_ctx.operatorName()}, {"isAudit", "n"}, {"Auditor", ""}, {"AuditDate", ""},
        {"isTransfer", "n"},    {"isBackup", "n"}};
    for (const auto& [f, v] : common + values)
        rows.setValue(f, v);
}

void KqRecordLogic::appendHandWrite()
{
    const QString now = m_ctx.clock().now().time().toString(QStringLiteral("HH:mm"));
    append(QStringLiteral("QK"), {{"QkTypeID", QStringLiteral("模拟打卡")},
                                  {"QkDate", today(m_ctx)},
                                  {"QkTime", now}});
}

void KqRecordLogic::appendOverTime()
{
    // The end starts at the start, so a record saved untouched is a valid one of 0 minutes.
    const QString now = m_ctx.clock().now().time().toString(QStringLiteral("HH:mm"));
    append(QStringLiteral("JB"), {{"JbTypeID", QStringLiteral("普通加班")},
                                  {"JbDate", today(m_ctx)},
                                  {"JbStartTime", now},
                                  {"JbEndTime", now},
                                  {"TaoPiaoNumber", 0}});
}

QString KqRecordLogic::checkHandWrite() const
{
    const auto t = [this](const char* f) { return rows.text(QLatin1String(f)).trimmed(); };
    if (t("EmployeSN").isEmpty())
        return QStringLiteral("请选择员工工号!");
    if (t("QkTypeID").isEmpty())
        return QStringLiteral("请选择签卡类型!");
    if (t("QkDate").isEmpty())
        return QStringLiteral("请输入签卡日期!");
    if (t("QkTime").isEmpty())
        return QStringLiteral("请输入签卡时间!");
    // The length test holds the text to the full ten characters of yyyy-MM-dd, and the parse
    // refuses days that do not exist, such as 2023-02-30.
    if (!isTime(t("QkTime")) || t("QkDate").size() != 10 ||
        !QDate::fromString(t("QkDate"), QStringLiteral("yyyy-MM-dd")).isValid())
        return QStringLiteral("签卡日期/时间格式不正确!");
    return {};
}

QString KqRecordLogic::checkOverTime() const
{
    const auto t = [this](const char* f) { return rows.text(QLatin1String(f)).trimmed(); };
    if (t("EmployeSN").isEmpty())
        return QStringLiteral("请选择员工工号!");
    if (t("JbTypeID").isEmpty())
        return QStringLiteral("请选择加班类型!");
    if (t("JbDate").isEmpty())
        return QStringLiteral("请输入加班日期!");
    if (t("JbStartTime").isEmpty())
        return QStringLiteral("请输入开始时间!");
    if (!isTime(t("JbStartTime")))
        return QStringLiteral("无效的开始时间,请重新输入!");
    if (t("JbEndTime").isEmpty())
        return QStringLiteral("请输入结束时间!");
    if (!isTime(t("JbEndTime")))
        return QStringLiteral("无效的结束时间,请重新输入!");
    // Both texts were found to be times above, so they can be compared as minutes. Equal times
    // pass as 0 minutes. An end past midnight is refused: 22:00 to 01:00 compares 60 with 1320.
    if (TimeToMinutes(t("JbEndTime")) < TimeToMinutes(t("JbStartTime")))
        return QStringLiteral("开始时间不能大于结束时间,请重新输入!");
    return {};
}

void KqRecordLogic::normalize()
{
    // Whatever is not a manual punch is treated as overtime, so a third kind would need its own
    // branch.
    if (m_kind.table == u"KQ_HandWrite")
        normalizeTimes(rows, {QStringLiteral("QkTime")});
    else
        normalizeTimes(rows, {QStringLiteral("JbStartTime"), QStringLiteral("JbEndTime")});
}

void KqRecordLogic::save()
{
    if (!rows.isEditing())
        return;
    normalize();
    rows.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    records.savePlain();
}

void KqRecordLogic::approve()
{
    // Typed but unsaved values go in with the approval, in their stored form.
    if (rows.isEditing())
        normalize();
    records.approve();
}

} // namespace korvane
