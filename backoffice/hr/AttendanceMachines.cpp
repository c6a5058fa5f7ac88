/*
 * Opens and fills the list of attendance terminals in KQ_Machine, connects to the one in the
 * current row, writes an employee's card to a terminal and lists the employees to choose from.
 * ConnectTerminal notes in a TerminalLink which machine it tried, and LinkedToCurrent later tells
 * whether the current row is still that one. WriteEmployeeCard opens no link of its own, so the
 * connection has to come first.
 */
#include "AttendanceMachines.h"

#include "AttendanceTerminal.h"
#include "app/AppContext.h"
#include "services/TextServices.h"
#include "ui/BaseWindowParts.h"

namespace korvane {

namespace {

const QString MachineColumns = QStringLiteral(
    "SELECT MachineID, MachineName, LinkMode, IPaddress, ComNumber, LinkRate, MachineTypeID, CaiJiTypeID,"
    " Administrator, HotelID FROM KQ_Machine");
// MachineID is text, so the cast puts 2 before 10; the second key settles the order of 1 and 01.
const QString ByMachineNumber = QStringLiteral(" ORDER BY CAST(MachineID AS INTEGER), MachineID");

bool isWholeNumber(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

MachineRegistry::MachineRegistry(AppContext& ctx) : m_ctx(ctx) {}

// The clause is joined in as it stands, so it must begin with a space or be empty; the callers
// here pass fixed text.
void MachineRegistry::open(Dataset& rows, const QString& where)
{
    rows.setDb(&m_ctx.branch());
    rows.setUpdateTarget(QStringLiteral("KQ_Machine"), {QStringLiteral("MachineID")});
    rows.close();
    rows.open(MachineColumns + where + ByMachineNumber);
}

void MachineRegistry::openAttendance(Dataset& rows)
{
    open(rows, QStringLiteral(" WHERE CaiJiTypeID = '1'"));
}

void MachineRegistry::openCollection(Dataset& rows)
{
    open(rows, QStringLiteral(" WHERE MachineTypeID = 'ZWJ' AND CaiJiTypeID = '1'"));
}

void MachineRegistry::openAll(Dataset& rows)
{
    open(rows, QString());
}

// Starts with the values applyLinkMode gives a TCP machine. MachineID stays blank, which
// checkMachineId refuses, so the user has to enter one.
void MachineRegistry::appendNew(Dataset& rows)
{
    rows.append();
    rows.setValue(QStringLiteral("MachineID"), QString());
    rows.setValue(QStringLiteral("MachineName"), QString());
    rows.setValue(QStringLiteral("LinkMode"), QString::fromLatin1(LinkModeTcp));
    rows.setValue(QStringLiteral("IPaddress"), factoryAddress());
    rows.setValue(QStringLiteral("ComNumber"), QStringLiteral("4370"));
    rows.setValue(QStringLiteral("LinkRate"), QString());
    rows.setValue(QStringLiteral("MachineTypeID"), QStringLiteral("ZWJ"));
    rows.setValue(QStringLiteral("CaiJiTypeID"), QStringLiteral("1"));
    rows.setValue(QStringLiteral("Administrator"), m_ctx.operatorName());
    rows.setValue(QStringLiteral("HotelID"), operatorSetting(m_ctx, QStringLiteral("HotelID")));
}

// ComNumber has two uses: the port number over TCP, a name such as COM1 over a serial line.
// Switching modes therefore replaces it, and clears the field the new mode does not use. A mode
// other than TCP counts as serial.
void MachineRegistry::applyLinkMode(Dataset& rows, const QString& mode)
{
    rows.setValue(QStringLiteral("LinkMode"), mode);
    if (mode == QLatin1String(LinkModeTcp)) {
        rows.setValue(QStringLiteral("IPaddress"), factoryAddress());
        rows.setValue(QStringLiteral("ComNumber"), QStringLiteral("4370"));
        rows.setValue(QStringLiteral("LinkRate"), QString());
    } else {
        rows.setValue(QStringLiteral("LinkRate"), QStringLiteral("115200"));
        rows.setValue(QStringLiteral("ComNumber"), QStringLiteral("COM1"));
        rows.setValue(QStringLiteral("IPaddress"), QString());
    }
}

QString MachineRegistry::checkMachineId(const QString& machineId)
{
    if (machineId.trimmed().isEmpty())
        return QStringLiteral("请输入机号!");
    qint64 n = 0;
    if (!isWholeNumber(machineId, n))
        return QStringLiteral("机号不是有效数值,请重新输入!");
    return {};
}

bool ConnectTerminal(AttendanceTerminal& terminal, const Dataset& rows, TerminalLink& link)
{
    // Noted before the attempt, so a match in LinkedToCurrent tells which machine was tried, not
    // that the connection came about.
    link.machineId = rows.text(QStringLiteral("MachineID")).trimmed();
    if (rows.text(QStringLiteral("LinkMode")) == QLatin1String(LinkModeTcp)) {
        // Over TCP the address picks the terminal and the machine number is fixed at 1; over
        // serial it is the row's MachineID, which toInt turns into 0 if it is no number.
        link.machine = 1;
        return terminal.OpenTcpLink(rows.text(QStringLiteral("IPaddress")).trimmed(),
                                    rows.text(QStringLiteral("ComNumber")).trimmed().toInt());
    }
    link.machine = link.machineId.toInt();
    terminal.CommPort = SerialPortNumber(rows.text(QStringLiteral("ComNumber")));
    return terminal.OpenSerialLink(terminal.CommPort, link.machine,
                                   rows.text(QStringLiteral("LinkRate")).trimmed().toInt());
}

bool LinkedToCurrent(const TerminalLink& link, const Dataset& rows)
{
    return link.tried() && !rows.isEmpty() &&
           link.machineId == rows.text(QStringLiteral("MachineID")).trimmed();
}

CardWrite WriteEmployeeCard(AttendanceTerminal& terminal, int machine, bool haveEmployee,
                            const QString& employeSn, const QString& employeName,
                            const QString& cardNumber)
{
    if (!haveEmployee)
        return CardWrite::NoEmployee;
    if (cardNumber.trimmed().isEmpty())
        return CardWrite::NoCard;
    qint64 card = 0, enroll = 0;
    // Both numbers are parsed before the terminal is touched. The employee number is passed on as
    // a number, so leading zeros are lost: 00123 becomes 123.
    if (!isWholeNumber(cardNumber, card) || !isWholeNumber(employeSn, enroll))
        return CardWrite::Failed;
    // The card number is set first and goes with the user written next, so no other user may be
    // written between the two calls.
    if (!terminal.SetCardForNextUser(0, card))
        return CardWrite::Failed;
    return terminal.WriteDeviceUser(machine, enroll, employeName, QString(), 0, true) ? CardWrite::Written
                                                                                      : CardWrite::Failed;
}

// ---- Card-writing employee list ------------------------------------------------------

void CardWritingEmployees::open(Dataset& rows, const QString& where, Params params,
                                const QString& fromDate, const QString& order)
{
    QString sql = QStringLiteral("SELECT * FROM HR_Employe WHERE ") + where;
    // An empty date sets no lower limit on WorkDate. params is a copy, so the insert does not
    // reach the caller's.
    if (!fromDate.isEmpty()) {
        sql += QStringLiteral(" AND WorkDate >= :from");
        params.insert(QStringLiteral("from"), fromDate);
    }
    rows.setDb(&m_db);
    rows.close();
    rows.open(sql + QStringLiteral(" ORDER BY ") + order, params);
}

void CardWritingEmployees::openBranch(Dataset& rows, const QString& hotelId, const QString& fromDate)
{
    // Matches by prefix, so 01 also finds 0102. LikeLiteral goes with the ESCAPE '!' of the
    // clause.
    open(rows, QStringLiteral("HotelID LIKE :h ESCAPE '!'"), {{QStringLiteral("h"), LikeLiteral(hotelId) + u'%'}},
         fromDate, QStringLiteral("showOrder, EmployeSN"));
}

void CardWritingEmployees::openNode(Dataset& rows, const QString& nodeKey, const QString& fromDate)
{
    // 01Corp is a company, cut to 01 and matched against HotelID; 0103 is matched against
    // DepartmentSN, and the prefix match also brings in departments whose numbers begin with 0103.
    const bool company = nodeKey.endsWith(QStringLiteral("Corp"));
    const QString code = company ? nodeKey.chopped(4) : nodeKey;
    open(rows, (company ? QStringLiteral("HotelID") : QStringLiteral("DepartmentSN")) +
                   QStringLiteral(" LIKE :node ESCAPE '!'"),
         {{QStringLiteral("node"), LikeLiteral(code) + u'%'}}, fromDate, QStringLiteral("showOrder, EmployeSN"));
}

void CardWritingEmployees::openSearch(Dataset& rows, const QString& hotelId, const QString& fromDate,
                                      const QString& employeSn)
{
    QString where = QStringLiteral("HotelID LIKE :h ESCAPE '!'");
    Params p{{QStringLiteral("h"), LikeLiteral(hotelId) + u'%'}};
    // An empty number adds no condition; otherwise the match is exact, unlike the prefix on
    // HotelID.
    if (!employeSn.isEmpty()) {
        where += QStringLiteral(" AND EmployeSN = :sn");
        p.insert(QStringLiteral("sn"), employeSn);
    }
    open(rows, where, p, fromDate, QStringLiteral("EmployeSN"));
}

} // namespace korvane
