/*
 * Fills, checks, saves, approves and deletes the current row of a Dataset it shares with the
 * caller, for four record kinds that differ in table, key, month column and whether approval locks
 * a row. A new row starts in an append method, is tested by the matching check method and is then
 * written by a save or an approval. Writes that must succeed together go through
 * postInTransaction(), which puts the pending edit back when anything throws. Approvals are also
 * conditional on the row as it was read. The month list keeps its base statement in m_sql and
 * m_params, so each tree filter starts again from the whole list.
 */
#include "HrRecordsLogic.h"

#include "app/AppContext.h"
#include "backoffice/finance/AccountPosting.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"
#include "ui/BaseWindowParts.h"

namespace korvane {

namespace {
// approveAward() treats a jcType other than this exact text as a penalty, so the stored value and
// this constant must stay the same.
const QString Award = QStringLiteral("奖励");
// The one JcMode that moves money: checkAward() then demands an account, and approveAward() then
// writes the finance records.
const QString PaidAtOnce = QStringLiteral("立即发放");
} // namespace

HrRowChanged::HrRowChanged() : DbError(QStringLiteral("该记录已被其他站点修改,请核查!")) {}

HrEmployeGone::HrEmployeGone() : DbError(QStringLiteral("该员工已被删除,保存失败!")) {}

const HrRecordKind& HrRecordsLogic::awards()
{
    // Awards are listed by JcDate, the day of the award, while the other three kinds go by
    // CreateDate.
    static const HrRecordKind k{"HR_AwardPunish", "JcLsh", "JcDate", true};
    return k;
}
const HrRecordKind& HrRecordsLogic::leaves()
{
    static const HrRecordKind k{"HR_LeaveDetail", "KqID", "CreateDate", true};
    return k;
}
const HrRecordKind& HrRecordsLogic::transfers()
{
    static const HrRecordKind k{"HR_DepartmentMove", "MoveSN", "CreateDate", false};
    return k;
}
const HrRecordKind& HrRecordsLogic::dimissions()
{
    static const HrRecordKind k{"HR_Dimission", "dimissionSN", "CreateDate", false};
    return k;
}

// Binds the shared dataset to this kind's table and key, so a second logic built on the same rows
// redirects their updates. The kind is kept by reference and must outlive the object, as the four
// static ones do.
HrRecordsLogic::HrRecordsLogic(AppContext& ctx, Dataset& ds, const HrRecordKind& kind)
    : rows(ds), m_ctx(ctx), m_kind(kind)
{
    rows.setDb(&ctx.branch());
    rows.setUpdateTarget(kind.table, {kind.key});
}

// Year first and zero-padded, so these dates sort as text in calendar order. The month range and
// the date check of a leave rely on that.
QString HrRecordsLogic::today() const
{
    return m_ctx.clock().now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

void HrRecordsLogic::openMonth()
{
    // The first seven characters are year and month. The "-31" bound also serves shorter months:
    // as text it sorts after "-28" or "-30", so no month length has to be worked out.
    const QString month = today().left(7);
    rows.close();
    rows.open(QStringLiteral("SELECT * FROM %1 WHERE %2 >= :monthFrom AND %2 <= :monthTo"
                             " ORDER BY %2, %3")
                  .arg(m_kind.table, m_kind.monthColumn, m_kind.key),
              {{QStringLiteral("monthFrom"), month + QStringLiteral("-01")},
               {QStringLiteral("monthTo"), month + QStringLiteral("-31")}});
    // Without this, filter() would go on narrowing the statement taken before this month was
    // opened.
    takeStatement();
}

void HrRecordsLogic::takeStatement()
{
    m_sql = rows.sql();
    m_params = rows.params();
}

// Reopens the rows for one tree node. "01Corp" loses its last four characters and matches HotelID
// LIKE '01%', while "0102" matches DepartmentSN LIKE '0102%', which takes in the longer codes
// below it.
void HrRecordsLogic::filter(const QString& node)
{
    // No statement has been taken yet, so there is nothing to narrow and the rows stay as they
    // are.
    if (m_sql.isEmpty())
        return;
    rows.close();
    // An empty node drops the filter by running the remembered statement unchanged.
    if (node.isEmpty()) {
        rows.open(m_sql, m_params);
        return;
    }
    const bool company = node.endsWith(QStringLiteral("Corp"));
    // A copy, so that hrNode does not stay behind in the parameters of the base statement.
    Params p = m_params;
    p.insert(QStringLiteral("hrNode"), LikeLiteral(company ? node.chopped(4) : node) + u'%');
    // The base statement becomes a subquery, whatever conditions it has, and the order is stated
    // again outside because a subquery's own order is not guaranteed. One arg() call with all the
    // values substitutes in a single pass, so a "%2" inside the base statement is not mistaken for
    // a placeholder.
    rows.open(QStringLiteral("SELECT * FROM (%1) f WHERE f.%2 LIKE :hrNode ESCAPE '!'"
                             " ORDER BY f.%3, f.%4")
                  .arg(m_sql,
                       company ? QStringLiteral("HotelID") : QStringLiteral("DepartmentSN"),
                       m_kind.monthColumn, m_kind.key),
              p);
    // A later filter narrows the statement the list was given, not this one.
    rows.setSql(m_sql, m_params);
}

// For a kind that is not audited the answer is false without reading isAudit, even though
// appendDimission() fills that column.
bool HrRecordsLogic::isApproved() const
{
    return m_kind.audited && rows.text(QStringLiteral("isAudit")) == u"y";
}

bool HrRecordsLogic::deleteCurrent()
{
    if (rows.isEmpty())
        return false;
    // A row still being inserted has not reached the table, so cancelling the insert is the whole
    // delete.
    if (rows.state() == Dataset::State::Insert) {
        rows.cancel();
        return true;
    }
    // Transfers and dimissions have no approval lock, so the dataset deletes them directly.
    if (!m_kind.audited) {
        rows.remove();
        return true;
    }
    if (isApproved())
        return false;
    // Conditional on the state, so a row another station approved meanwhile stays.
    const int n = m_ctx.branch().exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = :k AND isAudit = 'n'").arg(m_kind.table, m_kind.key),
        {{QStringLiteral("k"), rows.text(m_kind.key)}});
    // No row matched: it was approved or deleted elsewhere since it was read. It stays in the
    // dataset and the caller gets false.
    if (n == 0)
        return false;
    // The statement above has already deleted the record, so the dataset only has to drop its
    // copy.
    rows.forgetCurrentRow();
    return true;
}

// Runs the writes of one save as a unit. The callback sets fields, posts the row and does any
// further SQL on the branch database; an exception from any of these undoes them all and is passed
// on.
void HrRecordsLogic::postInTransaction(const std::function<void()>& after)
{
    if (!rows.isEditing())
        rows.edit();
    // Taken before the callback runs, so the fields it sets, such as isAudit 'y', are also undone
    // on failure and the user's own input survives for another try.
    const Dataset::PendingEdit pending = rows.pendingEdit();
    try {
        Db::Transaction tx(m_ctx.branch());
        after();
        tx.commit();
    } catch (...) {
        // The transaction object was destroyed uncommitted on leaving the try block, so the
        // database side is finished before the row gets its pending edit back.
        rows.restorePendingEdit(pending);
        throw;
    }
}

void HrRecordsLogic::postAsShown()
{
    // The guard columns belong to the shared dataset. They are widened to every field for this one
    // post and must be put back on each way out, or later ordinary saves would be checked against
    // the whole row too.
    const QStringList guards = rows.guardColumns();
    rows.setGuardColumns(rows.fieldNames());
    try {
        rows.post();
    } catch (const StaleRow&) {
        // Only a stale row becomes HrRowChanged; other errors pass through unchanged below.
        rows.setGuardColumns(guards);
        throw HrRowChanged();
    } catch (...) {
        rows.setGuardColumns(guards);
        throw;
    }
    rows.setGuardColumns(guards);
}

void HrRecordsLogic::refuseApproved()
{
    // The edit has to be open before the pending edit is read, since the original values come from
    // there.
    if (!rows.isEditing())
        rows.edit();
    // A new row has no original state that could have been approved.
    if (rows.state() == Dataset::State::Insert)
        return;
    // The state as read decides, and the post below is conditional on it.
    const Dataset::PendingEdit pending = rows.pendingEdit();
    // Looks at the value as read, not the current one, so a change made to isAudit in this edit
    // has no influence. Anything but "n", an empty value included, counts as approved.
    if (pending.original.value(rows.fieldIndex(QStringLiteral("isAudit"))).toString() != u"n")
        throw DbError(QStringLiteral("该单据已经审核"));
}

// Saves without approving; a row that is not being edited is left alone. The approval test comes
// before the first setValue, so a refused row keeps its fields as they were.
void HrRecordsLogic::savePlain()
{
    if (!rows.isEditing())
        return;
    if (m_kind.audited && rows.state() == Dataset::State::Edit &&
        rows.value(QStringLiteral("isAudit")) != QVariant(QStringLiteral("n")))
        throw DbError(QStringLiteral("已经执行的单据不能修改!"));
    rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    // Only leave requests get the isBackup flag and have their times rewritten here.
    if (m_kind.table == u"HR_LeaveDetail") {
        rows.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
        normaliseLeaveTimes();
    }
    // The upload flag marks the row changed, so the update is conditional on the
    // approval state it was read with.
    if (m_kind.audited && rows.state() == Dataset::State::Edit)
        rows.setValue(QStringLiteral("isAudit"), QStringLiteral("n"));
    rows.post();
}

void HrRecordsLogic::appendAward()
{
    const QString hotel = operatorSetting(m_ctx, QStringLiteral("HotelID"));
    const QString id = NextSerialToday(m_ctx, hotel + QStringLiteral("JC"));
    // With no list open, a query that matches nothing still supplies the table's columns for the
    // new row.
    if (!rows.isOpen())
        rows.open(QStringLiteral("SELECT * FROM HR_AwardPunish WHERE 1=2"));
    rows.append();
    const QString me = m_ctx.operatorName();
    // The row starts as a reward paid at once in cash, but without employee, title or account, so
    // checkAward() refuses it until these are filled in.
    const QList<QPair<QString, QVariant>> values{
        {"JcLsh", id},          {"jcType", Award},          {"JcMoney", Money().toSqlValue()},
        {"JcDate", today()},    {"Assessor", me},           {"JcMode", PaidAtOnce},
        {"AccountName", ""},    {"AccountID", ""},          {"KeMuID", "00030003"},
        {"KeMuName", "员工奖励"}, {"ZhaiYaoID", ""},          {"ZhaiYaoName", ""},
        {"CheckTypeID", "XianJin"}, {"CheckTypeName", "现金"}, {"Operator", me},
        {"CreateDate", today()}, {"isAudit", "n"},          {"isTransfer", "n"},
        {"EmployeSN", ""},      {"jcTitle", ""},            {"memo", ""}};
    for (const auto& [f, v] : values)
        rows.setValue(f, v);
}

// Returns the message of the first failed check, or an empty string when the row may be saved. A
// title of blanks alone counts as missing.
QString HrRecordsLogic::checkAward() const
{
    if (rows.text(QStringLiteral("EmployeSN")).isEmpty())
        return QStringLiteral("请选择员工!");
    if (rows.text(QStringLiteral("jcTitle")).trimmed().isEmpty())
        return QStringLiteral("请输入奖惩原因!");
    if (rows.text(QStringLiteral("JcMode")) == PaidAtOnce &&
        rows.text(QStringLiteral("AccountID")).isEmpty())
        return QStringLiteral("请选择收支帐户!");
    return {};
}

// Unlike approve(), this writes no Auditor or AuditDate; the row's Assessor goes into the finance
// record as its auditor.
void HrRecordsLogic::approveAward()
{
    refuseApproved();
    postInTransaction([this] {
        Db& db = m_ctx.branch();
        rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
        // Posted as the first write, conditional on the whole row as shown: a row
        // approved or changed by another station raises here, before anything is paid.
        rows.setValue(QStringLiteral("isAudit"), QStringLiteral("y"));
        postAsShown();
        // Leaves only the callback: postInTransaction() still commits, so an award with another
        // JcMode is approved without a payment.
        if (rows.text(QStringLiteral("JcMode")) != PaidAtOnce)
            return;
        const bool award = rows.text(QStringLiteral("jcType")) == Award;
        const QString hotel = operatorSetting(m_ctx, QStringLiteral("HotelID"));
        const QString hotelName = operatorSetting(m_ctx, QStringLiteral("HotelName"));
        const QDateTime now = m_ctx.clock().now();
        const Money amount = rows.money(QStringLiteral("JcMoney"));
        const QString jcLsh = rows.text(QStringLiteral("JcLsh"));
        AccountMovement m;
        m.accountId = rows.text(QStringLiteral("AccountID"));
        // A reward takes money out of the account and a penalty brings it in.
        m.moneyIn = !award;
        m.amount = amount;
        m.typeId = QStringLiteral("YGJC");
        m.typeName = QStringLiteral("员工奖惩");
        m.opLog = QStringLiteral("员工奖惩,单号:") + jcLsh;
        // Ties the account movement to the award by its serial number.
        m.linkBillId = jcLsh;
        m.journalCode = hotel + QStringLiteral("RJZ");
        m.hotelId = hotel;
        m.hotelName = hotelName;
        m.operatorName = m_ctx.operatorName();
        m.when = now;
        const PostedMovement posted = PostAccountMovement(db, m);
        // The second finance record, in the same transaction as the movement. Direction and
        // subject follow jcType, not the row's KeMuID: a reward is written as "out" with 00030003,
        // a penalty as "in" with 00030004. The account name is the one returned by the posting.
        db.exec(QStringLiteral(
                    "INSERT INTO CW_InOutRec (BillID, HotelID, HotelName, CreateDate, SumMoney,"
                    " Operator, Auditor, Status, InOutTypeID, InOutTypeName, ClientLinkValue,"
                    " KeMuID, KeMuName, ZhaiYaoID, ZhaiYaoName, BkSumMoney, InOutMode, ClientID,"
                    " ClientName, AccountID, AccountName, CheckTypeID, CheckTypeName, isBackup,"
                    " isTransfer) VALUES (:id, :hotel, :hotelName, :date, :sum, :op, :auditor,"
                    " 'y', 'YGJC', '员工奖惩', 0, :kemu, :kemuName, '', '', 0, :mode, :client,"
                    " :clientName, :acc, :accName, 'XianJin', '现金', 'n', 'n')"),
                {{QStringLiteral("id"), nextSerial(db, hotel + QStringLiteral("SZ"), now.date(), 4)},
                 {QStringLiteral("hotel"), hotel},
                 {QStringLiteral("hotelName"), hotelName},
                 {QStringLiteral("date"), today()},
                 {QStringLiteral("sum"), amount.toSqlValue()},
                 {QStringLiteral("op"), EmptyIfNull(rows.text(QStringLiteral("Operator")))},
                 {QStringLiteral("auditor"), EmptyIfNull(rows.text(QStringLiteral("Assessor")))},
                 {QStringLiteral("kemu"), award ? QStringLiteral("00030003") : QStringLiteral("00030004")},
                 {QStringLiteral("kemuName"), award ? QStringLiteral("员工奖励") : QStringLiteral("员工惩罚")},
                 {QStringLiteral("mode"), award ? QStringLiteral("out") : QStringLiteral("in")},
                 {QStringLiteral("client"), rows.text(QStringLiteral("EmployeSN"))},
                 {QStringLiteral("clientName"), EmptyIfNull(rows.text(QStringLiteral("EmployeName")))},
                 {QStringLiteral("acc"), m.accountId},
                 {QStringLiteral("accName"), posted.accountName}});
    });
}

void HrRecordsLogic::appendLeave()
{
    const QString hotel = operatorSetting(m_ctx, QStringLiteral("HotelID"));
    const QString id = NextSerialToday(m_ctx, hotel + QStringLiteral("QJ"));
    if (!rows.isOpen())
        rows.open(QStringLiteral("SELECT * FROM HR_LeaveDetail WHERE 1=2"));
    rows.append();
    const QDateTime now = m_ctx.clock().now();
    const QString time = now.time().toString(QStringLiteral("HH:mm"));
    // The default span is one day at the current time: a request made at 09:15 on the 31st ends at
    // 09:15 on the 1st. LeaveState "0" means that checkLeave() does not look at the times.
    const QList<QPair<QString, QVariant>> values{
        {"KqID", id},
        {"EmployeSN", ""},
        {"LeaveTypeID", ""},
        {"LeaveState", "0"},
        {"StartDate", today()},
        {"EndDate", now.date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"))},
        {"StartTime", time},
        {"EndTime", time},
        {"Reason", ""},
        {"memo", ""},
        {"CreateDate", today()},
        {"Operator", m_ctx.operatorName()},
        {"isAudit", "n"},
        {"isComeBack", "n"},
        {"isBackup", "n"},
        {"isTransfer", "n"},
        {"isWaiter", "n"}};
    for (const auto& [f, v] : values)
        rows.setValue(f, v);
}

QPair<QString, QString> HrRecordsLogic::checkLeave() const
{
    const QString tip = QStringLiteral("提示"), save = QStringLiteral("保存");
    // Fields are compared trimmed, so one holding only blanks counts as empty.
    const auto t = [this](const char* f) { return rows.text(QLatin1String(f)).trimmed(); };
    if (t("EmployeSN").isEmpty())
        return {QStringLiteral("请选择员工工号!"), tip};
    if (t("LeaveTypeID").isEmpty())
        return {QStringLiteral("请选择请假类型!"), tip};
    if (t("Reason").isEmpty())
        return {QStringLiteral("请输入请假事由!"), tip};
    if (t("StartDate").isEmpty())
        return {QStringLiteral("请输入开始日期!"), tip};
    // Text comparison is enough for year-first dates. An empty end date would sort before every
    // start, so it is left to the next check, which gives the fitting message.
    if (!t("EndDate").isEmpty() && t("StartDate") > t("EndDate"))
        return {QStringLiteral("开始日期不能大于结束日期,请重新输入!"), tip};
    if (t("EndDate").isEmpty())
        return {QStringLiteral("请输入结束日期!"), tip};
    // Only leave by the hour, state "1", goes on to the time checks.
    if (t("LeaveState") != u"1")
        return {};
    // The times are compared without their dates, so both must lie on the same day.
    if (t("StartDate") != t("EndDate"))
        return {QStringLiteral("[按时请]状态下,请假日期不能跨天,请重新输入!"), save};
    if (t("StartTime").isEmpty())
        return {QStringLiteral("请输入开始时间!"), tip};
    const std::optional<QString> start = normalizeTimeOfDay(t("StartTime"));
    if (!start)
        return {QStringLiteral("无效的开始时间,请重新输入!"), save};
    if (t("EndTime").isEmpty())
        return {QStringLiteral("请输入结束时间!"), tip};
    const std::optional<QString> end = normalizeTimeOfDay(t("EndTime"));
    if (!end)
        return {QStringLiteral("无效的结束时间,请重新输入!"), save};
    // Compared as minutes of the day: "9:30" to "10:00" is 570 against 600 and passes. Equal times
    // pass too.
    if (TimeToMinutes(*start) > TimeToMinutes(*end))
        return {QStringLiteral("开始时间不能大于结束时间,请重新输入!"), save};
    return {};
}

// A time that cannot be read stays as typed. That can happen for leave by the day, whose times are
// not checked.
void HrRecordsLogic::normaliseLeaveTimes()
{
    for (const QString& f : {QStringLiteral("StartTime"), QStringLiteral("EndTime")})
        if (const std::optional<QString> t = normalizeTimeOfDay(rows.text(f)))
            rows.setValue(f, *t);
}

QPair<QString, QString> HrRecordsLogic::approveLeave()
{
    const QPair<QString, QString> problem = checkLeave();
    if (!problem.first.isEmpty())
        return problem;
    if (!rows.isEditing())
        rows.edit();
    // These fields must be set before approve(), which posts the whole row in one go.
    normaliseLeaveTimes();
    rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    rows.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    approve();
    return {};
}

void HrRecordsLogic::approve()
{
    refuseApproved();
    // The approval fields are set inside the callback, after the pending edit was remembered, so a
    // failed post does not leave the row looking approved.
    postInTransaction([this] {
        rows.setValue(QStringLiteral("isAudit"), QStringLiteral("y"));
        rows.setValue(QStringLiteral("Auditor"), m_ctx.operatorName());
        rows.setValue(QStringLiteral("AuditDate"), today());
        postAsShown();
    });
}

// Both EmployeSN and NewDepartmentSN start empty, and checkTransfer() refuses the row until they
// are chosen.
void HrRecordsLogic::appendTransfer(const QString& departmentSn)
{
    const QString hotel = operatorSetting(m_ctx, QStringLiteral("HotelID"));
    const QString id = NextSerialToday(m_ctx, hotel + QStringLiteral("BMYD"));
    if (!rows.isOpen())
        rows.open(QStringLiteral("SELECT * FROM HR_DepartmentMove WHERE 1=2"));
    rows.append();
    rows.setValue(QStringLiteral("MoveSN"), id);
    rows.setValue(QStringLiteral("DepartmentSN"), departmentSn);
    rows.setValue(QStringLiteral("CreateDate"), today());
    rows.setValue(QStringLiteral("EmployeSN"), QStringLiteral(""));
    rows.setValue(QStringLiteral("NewDepartmentSN"), QStringLiteral(""));
}

void HrRecordsLogic::appendDimission(const QString& departmentSn, const QString& departmentName)
{
    const QString hotel = operatorSetting(m_ctx, QStringLiteral("HotelID"));
    const QString id = NextSerialToday(m_ctx, hotel + QStringLiteral("LZ"));
    if (!rows.isOpen())
        rows.open(QStringLiteral("SELECT * FROM HR_Dimission WHERE 1=2"));
    rows.append();
    rows.setValue(QStringLiteral("dimissionSN"), id);
    rows.setValue(QStringLiteral("DepartmentSN"), departmentSn);
    rows.setValue(QStringLiteral("DepartmentName"), departmentName);
    rows.setValue(QStringLiteral("DimissionType"), QStringLiteral("合同期满"));
    rows.setValue(QStringLiteral("CreateDate"), today());
    // Filled in for the table only; this kind is not audited, so neither savePlain() nor
    // deleteCurrent() consults it.
    rows.setValue(QStringLiteral("isAudit"), QStringLiteral("n"));
    rows.setValue(QStringLiteral("EmployeSN"), QStringLiteral(""));
}

QString HrRecordsLogic::checkTransfer() const
{
    if (rows.text(QStringLiteral("EmployeSN")).isEmpty())
        return QStringLiteral("请输入员工工号!");
    if (rows.text(QStringLiteral("NewDepartmentSN")).isEmpty())
        return QStringLiteral("请选择新部门!");
    return {};
}

QString HrRecordsLogic::checkDimission() const
{
    if (rows.text(QStringLiteral("EmployeSN")).isEmpty())
        return QStringLiteral("请输入工号!");
    if (rows.text(QStringLiteral("DimissionType")).isEmpty())
        return QStringLiteral("请选择离职性质!");
    return {};
}

// Posts the transfer first and then copies the new department and type to the employee. The caller
// runs checkTransfer() beforehand, as nothing here tests for an empty employee or department.
void HrRecordsLogic::saveTransfer(const QString& newTypeId, const QString& newTypeName)
{
    postInTransaction([&] {
        rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
        rows.setValue(QStringLiteral("NewEmployeTypeID"), newTypeId);
        rows.setValue(QStringLiteral("NewEmployeTypeName"), newTypeName);
        rows.post();
        // Names and type may be unset, and a null string would be bound as SQL NULL, hence
        // EmptyIfNull.
        updateEmploye(QStringLiteral("DepartmentSN = :dept, DepartmentName = :deptName,"
                                     " EmployeTypeID = :type, EmployeTypeName = :typeName"),
                      {{QStringLiteral("dept"), rows.text(QStringLiteral("NewDepartmentSN"))},
                       {QStringLiteral("deptName"),
                        EmptyIfNull(rows.text(QStringLiteral("NewDepartmentName")))},
                       {QStringLiteral("type"), EmptyIfNull(newTypeId)},
                       {QStringLiteral("typeName"), EmptyIfNull(newTypeName)}});
    });
}

// The caller passes the SET list as SQL text with the values for its placeholders; the name "sn"
// is taken by the WHERE clause. It must run inside postInTransaction(), or the exception would not
// undo the record already posted.
void HrRecordsLogic::updateEmploye(const QString& set, Params params)
{
    params.insert(QStringLiteral("sn"), rows.text(QStringLiteral("EmployeSN")));
    // An employee deleted since the picker found them takes the record back with it.
    if (m_ctx.branch().exec(QStringLiteral("UPDATE HR_Employe SET ") + set +
                                QStringLiteral(", isTransfer = 'n' WHERE EmployeSN = :sn"),
                            params) != 1)
        throw HrEmployeGone();
}

void HrRecordsLogic::saveDimission()
{
    postInTransaction([&] {
        rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
        rows.post();
        // The employee is kept and only marked as no longer online. Memo is replaced, not
        // extended, by today's date followed directly by the dimission type.
        updateEmploye(QStringLiteral("isOnline = 'n', Memo = :memo"),
                      {{QStringLiteral("memo"), today() + rows.text(QStringLiteral("DimissionType"))}});
    });
}

QPair<QString, QString> HrRecordsLogic::employeType(const QString& sn)
{
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT EmployeTypeID, EmployeTypeName FROM HR_Employe WHERE EmployeSN = :sn"),
        {{QStringLiteral("sn"), sn}});
    // An unknown staff number gives a pair of empty strings, not an error.
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

// Always gives "y" or "n": whatever is not exactly "y" is turned into "n", so the result can be
// stored as a flag directly.
QString HrRecordsLogic::employeIsWaiter(const QString& sn)
{
    return m_ctx.branch()
                       .scalar(QStringLiteral("SELECT isWaiter FROM HR_Employe WHERE EmployeSN = :sn"),
                               {{QStringLiteral("sn"), sn}})
                       .toString() == u"y"
               ? QStringLiteral("y")
               : QStringLiteral("n");
}

} // namespace korvane
