/*
 * Turns the choices of the HR query dialog into one SELECT and names the dataset it is meant for.
 * The page key drives both: page() finds the table, date column and sort order for build(), and
 * target() maps the same key to a data-module query. build() gathers conditions and their values
 * side by side, so each placeholder in the text has its entry in params.
 */
#include "HrQueryLogic.h"

#include "app/AppContext.h"
#include "services/TextServices.h"

#include <stdexcept>

namespace korvane {

// Tables, date columns and orders go into the SQL as text, so they must remain constants. A new
// page needs a row here and a branch in target().
const QList<HrQueryPage>& HrQueryLogic::pages()
{
    static const QList<HrQueryPage> all{
        {"Employe", "员工查询", "HR_Employe", "WorkDate", "showOrder, EmployeSN"},
        {"kqChuQin", "请假查询", "HR_LeaveDetail", "StartDate", "KqID"},
        {"AwardPunish", "奖惩查询", "HR_AwardPunish", "JcDate", "JcLsh"},
        {"DiaoDong", "调动查询", "HR_DepartmentMove", "CreateDate", "MoveSN"},
        {"LiZhi", "离职查询", "HR_Dimission", "CreateDate", "dimissionSN"},
        {"OverTime", "加班分析", "KQ_OverTime", "JbDate", "JbDate"},
        {"HandWrite", "手工签卡", "KQ_HandWrite", "QkDate", "QkDate"},
    };
    return all;
}

const HrQueryPage* HrQueryLogic::page(const QString& key)
{
    for (const HrQueryPage& p : pages())
        if (p.key == key)
            return &p;
    return nullptr;
}

HrStatement HrQueryLogic::build(const HrQueryInput& in)
{
    const HrQueryPage* pg = page(in.pageKey);
    if (!pg)
        throw std::invalid_argument("unknown HR query page");
    HrStatement st;
    // Both end dates are included, and the range applies to every page; the other conditions join
    // only when filled in.
    QStringList where{pg->dateColumn + QStringLiteral(" >= :dateFrom"),
                      pg->dateColumn + QStringLiteral(" <= :dateTo")};
    st.params.insert(QStringLiteral("dateFrom"), in.from.toString(QStringLiteral("yyyy-MM-dd")));
    st.params.insert(QStringLiteral("dateTo"), in.to.toString(QStringLiteral("yyyy-MM-dd")));
    // Adds a condition only for a value that is not blank after trimming. Each name may be used
    // once per statement, because a second insert under it would replace the first value.
    const auto equal = [&](const QString& column, const QString& value, const QString& name) {
        const QString v = value.trimmed();
        if (v.isEmpty())
            return;
        where << column + QStringLiteral(" = :") + name;
        st.params.insert(name, v);
    };
    const QString who = in.nameOrSn.trimmed();
    // One bound value serves both comparisons. The text must equal the whole number or the whole
    // name; there is no partial match.
    if (!who.isEmpty()) {
        where << QStringLiteral("(EmployeSN = :who OR EmployeName = :who)");
        st.params.insert(QStringLiteral("who"), who);
    }
    // Takes in the departments below the chosen one, whose codes start with its code: "001" also
    // finds "001002".
    if (!in.departmentSn.isEmpty()) {
        where << QStringLiteral("DepartmentSN LIKE :dept ESCAPE '!'");
        st.params.insert(QStringLiteral("dept"), LikeLiteral(in.departmentSn) + u'%');
    }
    if (pg->key == u"Employe") {
        equal(QStringLiteral("ZhiWei"), in.zhiWei, QStringLiteral("zhiWei"));
        equal(QStringLiteral("JiShuZhiCheng"), in.zhiCheng, QStringLiteral("zhiCheng"));
        equal(QStringLiteral("KulturLevel"), in.kulturLevel, QStringLiteral("kultur"));
        equal(QStringLiteral("EmployeTypeName"), in.employeTypeName, QStringLiteral("typeName"));
        equal(QStringLiteral("Zzmm"), in.zzmm, QStringLiteral("zzmm"));
        equal(QStringLiteral("isSaler"), in.isSaler, QStringLiteral("saler"));
        equal(QStringLiteral("isOnline"), in.isOnline, QStringLiteral("online"));
    } else if (pg->key == u"kqChuQin") {
        // The text before the first bracket is the code: "03(病假)" gives "03", and an empty choice
        // adds no condition.
        equal(QStringLiteral("LeaveTypeID"), in.leaveType.section(u'(', 0, 0),
              QStringLiteral("leaveType"));
    } else if (pg->key == u"AwardPunish") {
        equal(QStringLiteral("jcType"), in.jcType, QStringLiteral("jcType"));
    }
    // For kqChuQin with only a leave type chosen this gives: SELECT * FROM HR_LeaveDetail WHERE
    // StartDate >= :dateFrom AND StartDate <= :dateTo AND LeaveTypeID = :leaveType ORDER BY KqID.
    st.sql = QStringLiteral("SELECT * FROM ") + pg->table + QStringLiteral(" WHERE ") +
             where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ") + pg->order;
    return st;
}

// The returned pointer is borrowed: the datasets are members of the data modules reached through
// ctx, so the caller must not delete them.
Dataset* HrQueryLogic::target(AppContext& ctx, const QString& key)
{
    THR_Dm& hr = ctx.hrDm();
    if (key == u"Employe")
        return &hr.qryEmploye;
    if (key == u"kqChuQin")
        return &hr.qryLeave;
    if (key == u"AwardPunish")
        return &hr.qryAwardPunish;
    if (key == u"DiaoDong")
        return &hr.qryDepartmentMove;
    if (key == u"LiZhi")
        return &hr.qryDimission;
    if (key == u"OverTime")
        return &ctx.kqDm().qryOverTime;
    if (key == u"HandWrite")
        return &ctx.kqDm().qryHandWrite;
    return nullptr;
}

} // namespace korvane
