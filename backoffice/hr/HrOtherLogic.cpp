/*
 * Does the database work of the HR base lists for the window. The constructor ties the company and
 * department datasets to their tables and keys; the open and append methods then work on those two
 * or on a list dataset passed in. New rows are only filled here, and the caller posts them.
 * Deleting a department goes straight to the database, so the caller must reopen its dataset
 * afterwards.
 */
#include "HrOtherLogic.h"

#include "services/SerialNumbers.h"
#include "services/TextServices.h"

namespace korvane {

std::optional<QString> NextDepartmentCode(Db& db, const QString& parent)
{
    return nextTreeCode(db, QStringLiteral("HR_Department"), QStringLiteral("DepartmentSN"), parent);
}

// Built once and kept for the whole run, so references to entries stay valid. The order is a
// contract: the window takes an entry's position as its page offset. The HR_InitData entries share
// one table and are told apart by their last field.
const QList<HrList>& HrOtherLogic::lists()
{
    static const QList<HrList> all{
        {"TabSheet3", "员工类别", "员工类别", "HR_EmployeType", "EmployeTypeID", "EmployeTypeName", {}},
        {"TabSheet4", "请假类型", "请假类别", "HR_LeaveType", "LeaveTypeID", "LeaveTypeName", {}},
        {"TabSheet5", "离职类型", "离职类型", "HR_InitData", "ItemCode", "ItemName", "LZLX"},
        {"TabSheet6", "职位类型", "职位类型", "HR_InitData", "ItemCode", "ItemName", "ZWLX"},
        {"TabSheet7", "员工籍贯", "籍贯", "HR_InitData", "ItemCode", "ItemName", "JiGuan"},
        {"TabSheet8", "文化学历", "文化", "HR_InitData", "ItemCode", "ItemName", "WenHua"},
        {"TabSheet9", "技师长相", "长相", "HR_InitData", "ItemCode", "ItemName", "ZhangXiang"},
        {"TabSheet10", "技师力度", "力度", "HR_InitData", "ItemCode", "ItemName", "LiDu"},
    };
    return all;
}

// Only references are stored, so both datasets and the database must outlive this object.
HrOtherLogic::HrOtherLogic(Db& db, Dataset& corp, Dataset& dept)
    : qryCorp(corp), qryDepartment(dept), m_db(db)
{
    qryCorp.setDb(&db);
    qryDepartment.setDb(&db);
    qryCorp.setUpdateTarget(QStringLiteral("HR_Corp"), {QStringLiteral("HotelID")});
    qryDepartment.setUpdateTarget(QStringLiteral("HR_Department"), {QStringLiteral("DepartmentSN")});
}

QString HrOtherLogic::nextListId(const QString& hotelId, const QDate& today)
{
    return nextSerial(m_db, hotelId + QStringLiteral("Emp"), today, 4);
}

void HrOtherLogic::openList(Dataset& rows, const HrList& list)
{
    rows.setDb(&m_db);
    if (list.table == u"HR_InitData") {
        // Several lists share this table, so the key needs the list code beside the item code, and
        // the query keeps the rows of other lists out.
        rows.setUpdateTarget(list.table, {QStringLiteral("ItemCode"), QStringLiteral("ItemTypeID")});
        rows.open(QStringLiteral("SELECT * FROM HR_InitData WHERE ItemTypeID = :t ORDER BY ItemCode"),
                  {{QStringLiteral("t"), list.itemType}});
    } else {
        rows.setUpdateTarget(list.table, {list.idField});
        // Table and column names cannot be bound as parameters, so they are put into the text and
        // must come from constants such as lists().
        rows.open(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(list.table, list.idField));
    }
}

void HrOtherLogic::appendListRow(Dataset& rows, const HrList& list, const QString& hotelId,
                                 const QDate& today)
{
    const QString id = nextListId(hotelId, today);
    rows.append();
    rows.setValue(list.idField, id);
    rows.setValue(list.nameField, QStringLiteral(""));
    rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    if (!list.itemType.isEmpty())
        rows.setValue(QStringLiteral("ItemTypeID"), list.itemType);
    if (list.table == u"HR_LeaveType")
        rows.setValue(QStringLiteral("isXiu"), QStringLiteral("n"));
}

void HrOtherLogic::openCorp(const QString& hotelId)
{
    qryCorp.close();
    qryCorp.open(QStringLiteral("SELECT * FROM HR_Corp WHERE HotelID = :h"),
                 {{QStringLiteral("h"), hotelId}});
}

void HrOtherLogic::openDepartment(const QString& sn)
{
    qryDepartment.close();
    qryDepartment.open(QStringLiteral("SELECT * FROM HR_Department WHERE DepartmentSN = :d"),
                       {{QStringLiteral("d"), sn}});
}

bool HrOtherLogic::appendDepartment(const QString& parent, const QString& hotelId)
{
    // With no free code the method leaves before touching the dataset.
    const std::optional<QString> code = NextDepartmentCode(m_db, parent);
    if (!code)
        return false;
    if (!qryDepartment.isOpen())
        openDepartment(QString());
    qryDepartment.append();
    qryDepartment.setValue(QStringLiteral("DepartmentSN"), *code);
    qryDepartment.setValue(QStringLiteral("HotelID"), hotelId);
    qryDepartment.setValue(QStringLiteral("DepartmentName"), QStringLiteral(""));
    qryDepartment.setValue(QStringLiteral("BmHlpCode"), QStringLiteral(""));
    return true;
}

HrOtherLogic::DeleteResult HrOtherLogic::deleteDepartment(const QString& sn)
{
    // Sub-department codes begin with their parent's code, so "001%" matches "001", "001002" and
    // "001002005". sn must not be empty, as the pattern would then be "%" and cover every
    // department; btnDelClick returns before that.
    const Params p{{QStringLiteral("p"), LikeLiteral(sn) + u'%'}};
    // The count and the delete share one transaction; the early return leaves it uncommitted, with
    // nothing changed.
    Db::Transaction tx(m_db);
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM HR_Employe WHERE DepartmentSN LIKE :p ESCAPE '!'"),
                    p)
            .toInt() > 0)
        return DeleteResult::HasEmployees;
    m_db.exec(QStringLiteral("DELETE FROM HR_Department WHERE DepartmentSN LIKE :p ESCAPE '!'"), p);
    tx.commit();
    return DeleteResult::Deleted;
}

} // namespace korvane
