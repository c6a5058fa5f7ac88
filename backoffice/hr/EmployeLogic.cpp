/*
 * Turns a dataset of HR_Employe rows into an editable staff list and keeps the tables that repeat
 * an employee's data in step with it. One dataset, held by reference, carries the state: openList
 * fills it, appendNew adds a row to it, check reads the pending row and save posts it. save does
 * not call check, so a caller has to run check first and stop on a non-empty message. Deleting
 * works from the staff number alone and leaves the dataset untouched, so a list on screen keeps
 * the deleted row until it is opened again.
 */
#include "EmployeLogic.h"

#include "app/AppContext.h"
#include "services/PasswordHash.h"
#include "services/TextServices.h"
#include "ui/BaseWindowParts.h"

namespace korvane {

namespace {
// Builds the text for an SQL IN list from busyStates, here "1,3,4,6,88,99,118", so the delete
// below and callers of busyStates share one set of states.
QString busyList()
{
    QStringList s;
    for (int v : EmployeLogic::busyStates())
        s << QString::number(v);
    return s.join(u',');
}
} // namespace

const QList<int>& EmployeLogic::busyStates()
{
    static const QList<int> states{1, 3, 4, 6, 88, 99, 118};
    return states;
}

EmployeLogic::EmployeLogic(AppContext& ctx, Dataset& qryEmploye) : m_ctx(ctx), m_rows(qryEmploye)
{
    // Posted rows go to HR_Employe and are found again by EmployeSN, which is one reason check
    // refuses a changed number on a stored row.
    m_rows.setUpdateTarget(QStringLiteral("HR_Employe"), {QStringLiteral("EmployeSN")});
}

void EmployeLogic::openList(const QString& node, bool withLeft)
{
    QString where;
    Params p;
    // Three kinds of node end in two filters. An empty node takes the operator's own HotelID,
    // "01Corp" loses its last four characters and becomes the HotelID pattern "01%", and a plain
    // "0203" becomes the DepartmentSN pattern "0203%", which also finds longer codes such as
    // "020301".
    if (node.isEmpty() || node.endsWith(QStringLiteral("Corp"))) {
        where = QStringLiteral("HotelID LIKE :code ESCAPE '!'");
        const QString hotel =
            node.isEmpty() ? operatorSetting(m_ctx, QStringLiteral("HotelID")) : node.chopped(4);
        p.insert(QStringLiteral("code"), LikeLiteral(hotel) + u'%');
    } else {
        where = QStringLiteral("DepartmentSN LIKE :code ESCAPE '!'");
        p.insert(QStringLiteral("code"), LikeLiteral(node) + u'%');
    }
    // Appended to either filter, so it must stay after the branch; appendNew sets isOnline to 'y',
    // which keeps new employees in the default list.
    if (!withLeft)
        where += QStringLiteral(" AND isOnline = 'y'");
    m_rows.close();
    m_rows.open(QStringLiteral("SELECT * FROM HR_Employe WHERE ") + where +
                    QStringLiteral(" ORDER BY showOrder, EmployeSN"),
                p);
}

void EmployeLogic::appendNew()
{
    // The condition 1=2 selects no rows but still gives the dataset its columns, which append and
    // the setValue calls below need when no list was opened.
    if (!m_rows.isOpen())
        m_rows.open(QStringLiteral("SELECT * FROM HR_Employe WHERE 1=2"));
    m_rows.append();
    const auto set = [this](const char* f, const QVariant& v) {
        m_rows.setValue(QLatin1String(f), v);
    };
    for (const char* f : {"DepartmentSN", "DepartmentName", "WaiterLevelID", "WaiterLiDu",
                          "WaiterLooks", "KulturLevel", "JiGuan", "Memo"})
        set(f, QString(QLatin1String("")));
    set("Sex", QStringLiteral("女"));
    set("Marriage", QStringLiteral("未婚"));
    set("Nation", QStringLiteral("汉"));
    set("Zzmm", QStringLiteral("团员"));
    set("showOrder", 0);
    for (const char* f : {"isWaiter", "isSaler", "isFrock", "isZhuXu", "isSheBao", "isVipWaiter"})
        set(f, QStringLiteral("n"));
    set("isOnline", QStringLiteral("y"));
    for (const char* f : {"DepositaMoney", "VipWaiterTzFee", "VipWaiterJzFee"})
        set(f, Money().toSqlValue());
    set("WorkDate", m_ctx.clock().now().date().toString(QStringLiteral("yyyy-MM-dd")));
    set("WaiterRoomID", QStringLiteral("0001"));
    set("HotelID", operatorSetting(m_ctx, QStringLiteral("HotelID")));
    set("CardImage", QVariant());
    set("LifePicture", QVariant());
}

// The tests run in order and the first failure supplies the message. A number made only of blanks
// counts as missing, because it is trimmed before the test.
QString EmployeLogic::check() const
{
    if (m_rows.text(QStringLiteral("EmployeTypeID")).isEmpty())
        return QStringLiteral("请选择员工类别!");
    if (m_rows.text(QStringLiteral("EmployeSN")).trimmed().isEmpty())
        return QStringLiteral("请输入工号!");
    if (m_rows.text(QStringLiteral("DepartmentName")).isEmpty())
        return QStringLiteral("请选择部门!");
    // Payroll, rotation, attendance and operator rows key on the staff number.
    if (m_rows.state() == Dataset::State::Edit) {
        // Only a row in Edit state has a stored number to compare with; a row being inserted may
        // take any non-blank one. The comparison is exact, so even an added blank counts as a
        // change.
        const Dataset::PendingEdit pending = m_rows.pendingEdit();
        const int i = m_rows.fieldIndex(QStringLiteral("EmployeSN"));
        if (pending.original.value(i).toString() != m_rows.text(QStringLiteral("EmployeSN")))
            return QStringLiteral("已保存员工的工号不能修改!");
    }
    return {};
}

// Empty texts keep their place, so the result always holds at least five blanks. The level name
// comes in as an argument because it is the text shown in the editor, not a column read from the
// row.
QString EmployeLogic::technicianMemo(const Dataset& row, const QString& levelName)
{
    return QStringList{row.text(QStringLiteral("JiGuan")), row.text(QStringLiteral("WaiterLooks")),
                       row.text(QStringLiteral("WaiterLiDu")), levelName,
                       row.text(QStringLiteral("Memo")), row.text(QStringLiteral("KulturLevel"))}
        .join(u' ');
}

void EmployeLogic::save(const Extras& x)
{
    // Saving an untouched row is allowed: it is put into edit here, so that there is a pending
    // edit to copy and to post.
    if (!m_rows.isEditing())
        m_rows.edit();
    // Copied before the first setValue, so a failed save can bring back the row as the user left
    // it, without the picture, password and name values written below.
    const Dataset::PendingEdit pending = m_rows.pendingEdit();
    Db& db = m_ctx.branch();
    try {
        Db::Transaction tx(db);
        // Three cases: no value leaves the stored picture alone, an empty array clears the column
        // to NULL, and bytes replace it. The life picture follows the same rule.
        if (x.cardImage)
            m_rows.setValue(QStringLiteral("CardImage"),
                            x.cardImage->isEmpty() ? QVariant() : QVariant(*x.cardImage));
        if (x.lifePicture)
            m_rows.setValue(QStringLiteral("LifePicture"),
                            x.lifePicture->isEmpty() ? QVariant() : QVariant(*x.lifePicture));
        // Only the hash reaches the row, and a blank entry leaves the present one unchanged.
        if (!x.shiftCardPassword.isEmpty())
            m_rows.setValue(QStringLiteral("ShiftCardPwd"), passwords::hash(x.shiftCardPassword));
        m_rows.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
        m_rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
        m_rows.setValue(QStringLiteral("WaiterLevelName"), x.levelName);
        m_rows.setValue(QStringLiteral("EmployeTypeName"), x.typeName);
        m_rows.post();

        const QString sn = m_rows.text(QStringLiteral("EmployeSN"));
        // Anything but "y", an empty field included, is stored as 'n'.
        const QString isWaiter =
            m_rows.text(QStringLiteral("isWaiter")) == u"y" ? QStringLiteral("y") : QStringLiteral("n");
        // One statement, so two stations saving one employee never both insert; the
        // pay-item columns of an existing row stay as they are.
        db.exec(QStringLiteral(
                    "INSERT INTO GZ_BaseStandard (EmployeSN, EmployeName, DepartmentSN,"
                    " DepartmentName, EmployeTypeID, EmployeTypeName, BankAccount, isWaiter,"
                    " isBackup, isTransfer) VALUES (:sn, :name, :dept, :deptName, :type,"
                    " :typeName, :bank, :waiter, 'n', 'n') ON CONFLICT (EmployeSN) DO UPDATE SET"
                    " EmployeName = excluded.EmployeName, DepartmentSN = excluded.DepartmentSN,"
                    " DepartmentName = excluded.DepartmentName,"
                    " EmployeTypeID = excluded.EmployeTypeID,"
                    " EmployeTypeName = excluded.EmployeTypeName,"
                    " BankAccount = excluded.BankAccount, isWaiter = excluded.isWaiter,"
                    " isBackup = 'n', isTransfer = 'n'"),
                {{QStringLiteral("sn"), sn},
                 {QStringLiteral("name"), EmptyIfNull(m_rows.text(QStringLiteral("EmployeName")))},
                 {QStringLiteral("dept"), EmptyIfNull(m_rows.text(QStringLiteral("DepartmentSN")))},
                 {QStringLiteral("deptName"),
                  EmptyIfNull(m_rows.text(QStringLiteral("DepartmentName")))},
                 {QStringLiteral("type"), EmptyIfNull(m_rows.text(QStringLiteral("EmployeTypeID")))},
                 {QStringLiteral("typeName"), EmptyIfNull(x.typeName)},
                 {QStringLiteral("bank"), EmptyIfNull(m_rows.text(QStringLiteral("BankAccount")))},
                 {QStringLiteral("waiter"), isWaiter}});

        // Every value other than 男 is written as 女, so the roster and rotation rows hold one of
        // just these two.
        const QString sex = m_rows.text(QStringLiteral("Sex")) == u"男" ? QStringLiteral("男")
                                                                         : QStringLiteral("女");
        const QString name = EmptyIfNull(m_rows.text(QStringLiteral("EmployeName")));
        const QString memo = technicianMemo(m_rows, x.levelName);
        // For an employee without roster rows this updates nothing, and the query after it then
        // yields no groups, so the rotation table is left alone too.
        db.exec(QStringLiteral("UPDATE SN_WaiterGroupBanCi SET Sex = :sex, WaiterName = :name,"
                               " WaiterMemo = :memo WHERE WaiterCode = :sn"),
                {{QStringLiteral("sex"), sex},
                 {QStringLiteral("name"), name},
                 {QStringLiteral("memo"), memo},
                 {QStringLiteral("sn"), sn}});
        // Sorting by group first puts a group's rows next to each other, which the loop relies on.
        // The inner join drops roster rows whose shift is not in Sys_BanCi; a group with only such
        // rows gets no rotation update.
        QSqlQuery roster = db.query(
            QStringLiteral("SELECT b.WaiterGroupID, c.BanCiName FROM SN_WaiterGroupBanCi b"
                           " JOIN Sys_BanCi c ON c.BanCiID = b.WaiterBanCiID"
                           " WHERE b.WaiterCode = :sn ORDER BY b.WaiterGroupID, b.WaiterBanCiID"),
            {{QStringLiteral("sn"), sn}});
        // The last roster row of a group names the group's memo.
        QList<QPair<QString, QString>> groups;
        while (roster.next()) {
            const QString group = roster.value(0).toString();
            // Comparing with the last entry is enough in sorted input. Rows (A, Early), (A, Late),
            // (B, Early) give (A, Late) and (B, Early).
            if (!groups.isEmpty() && groups.last().first == group)
                groups.last().second = roster.value(1).toString();
            else
                groups.append({group, roster.value(1).toString()});
        }
        // Unlike the roster memo, the rotation memo starts with the shift name, so each group
        // needs its own UPDATE.
        for (const auto& [group, shift] : groups)
            db.exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET Sex = :sex, WaiterName = :name,"
                                   " WaiterMemo = :memo WHERE WaiterCode = :sn"
                                   " AND WaiterGroupID = :group"),
                    {{QStringLiteral("sex"), sex},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("memo"), shift + u' ' + memo},
                     {QStringLiteral("sn"), sn},
                     {QStringLiteral("group"), group}});
        tx.commit();
    } catch (...) {
        // The transaction object lives inside the try block, so it is already destroyed when the
        // pending edit is put back. The bare throw then passes the same exception on to the
        // caller.
        m_rows.restorePendingEdit(pending);
        throw;
    }
}

EmployeLogic::DeleteResult EmployeLogic::remove(const QString& sn)
{
    return removeEmploye(m_ctx.branch(), sn);
}

// Needs only a database and a number, so it can be used without a dataset. Each return before the
// commit leaves the deletes made so far uncommitted.
EmployeLogic::DeleteResult EmployeLogic::removeEmploye(Db& db, const QString& sn)
{
    Db::Transaction tx(db);
    const Params p{{QStringLiteral("sn"), sn}};
    // Deleting only the idle rows and then looking for what is left keeps a technician
    // whom a desk dispatches meanwhile: that desk's change either lands first and stays,
    // or waits for this delete and finds no row.
    db.exec(QStringLiteral("DELETE FROM SN_WaiterGroupOrder WHERE WaiterCode = :sn"
                           " AND SvrStatus NOT IN (%1)")
                .arg(busyList()),
            p);
    // Whatever survives the delete above blocks the removal. That includes a row whose SvrStatus
    // is NULL, since NOT IN is not true for NULL.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM SN_WaiterGroupOrder WHERE WaiterCode = :sn"),
                  p)
            .toInt() > 0)
        return DeleteResult::Busy;
    db.exec(QStringLiteral("DELETE FROM SN_WaiterGroupBanCi WHERE WaiterCode = :sn"), p);
    db.exec(QStringLiteral("DELETE FROM GZ_BaseStandard WHERE EmployeSN = :sn"), p);
    const int n = db.exec(QStringLiteral("DELETE FROM HR_Employe WHERE EmployeSN = :sn"), p);
    // The employee row goes last and its count decides the result: with no such employee, the
    // roster and base-salary deletes are not committed either.
    if (n == 0)
        return DeleteResult::Missing;
    tx.commit();
    return DeleteResult::Deleted;
}

} // namespace korvane
