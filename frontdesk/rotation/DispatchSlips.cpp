/*
 * Builds the two slips of a dispatch as numbered text rows and sends them to a chosen printer.
 * Each print method first reloads the rotation settings into m_settings, which the position text,
 * the body rows and the seat printer choice then read. The dispatch slip goes out first and may
 * trigger the seat slip, depending on this machine's configuration and the VIP setting. The two
 * slips differ in their heading rows and share the body.
 */
#include "DispatchSlips.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include "app/Clock.h"
#include "db/Db.h"

namespace korvane {

namespace {

const QString Dashes = QString(52, u'-');
QString slipText(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

DispatchSlips::DispatchSlips(Db& db, Clock& clock, TicketPrinter& printer, QString machine,
                             QString moduleCode)
    : m_db(db), m_clock(clock), m_printer(printer), m_machine(std::move(machine)),
      m_module(std::move(moduleCode))
{
}

QString DispatchSlips::localSetting(const char* column)
{
    return MachineSetting(m_db, m_machine, m_module, QLatin1String(column));
}

QString DispatchSlips::dispatchPrinter(const QString& machine, const OrderLine& line)
{
    // The printer is found through the rest room the technician belongs to, among the rows set up
    // for the given machine. When no row matches, choose() receives an empty name.
    const QString name =
        m_db.scalar(QStringLiteral("SELECT p.PrnName FROM SN_WaiterRoomPrn p JOIN HR_Employe e ON "
                                   "e.WaiterRoomID = p.WaiterRoomID JOIN SN_WaiterRoom r ON "
                                   "r.WaiterRoomID = p.WaiterRoomID WHERE p.CurMachine = :m "
                                   "AND e.EmployeSN = :w"),
                    {{QStringLiteral("m"), machine}, {QStringLiteral("w"), line.WaiterCode}})
            .toString();
    return m_printer.choose(name);
}

QString DispatchSlips::seatPrinter(const OrderLine& line)
{
    QString name;
    // Relies on m_settings being loaded already, which PrintSeatSlip does. The shared row is
    // looked up by the station on the order line, the fallback by this object's own machine.
    if (m_settings.isLmZfRule != QLatin1String("n"))
        name = m_db.scalar(QStringLiteral("SELECT PrnName FROM SN_WaiterRoomPrn WHERE CurMachine = "
                                          ":m AND WaiterRoomID = 'SYSTEMZF'"),
                           {{QStringLiteral("m"), line.CurPosName}})
                   .toString();
    else
        name = localSetting("WaiterPFDPrintName");
    return m_printer.choose(name);
}

QString DispatchSlips::positionText(const OrderLine& line) const
{
    // Other modules get the bare label, so the row still appears on the slip.
    if (m_settings.moduleCode == QLatin1String("SN"))
        return slipText("位置:") + line.RoomID;
    if (m_settings.moduleCode == QLatin1String("MZ"))
        return slipText("位置:") + line.RoomDetailName;
    return slipText("位置:");
}

QList<TicketLine> DispatchSlips::bodyLines(const OrderLine& line, int row) const
{
    QList<TicketLine> out;
    // For these two shift values the slip shows the shift held before, since NowShift then names
    // only the keeping of the place.
    const bool kept = line.NowShift == slipText("留牌") || line.NowShift == slipText("留牌加钟");
    out << TicketLine{row++, 12, slipText("类型:") + (kept ? line.OldShift : line.NowShift)};
    // Row numbers advance only when a row is added, so skipped rows leave no gap. From row 5 with
    // both optional rows the closing dashes land on 10; without the dish name they land on 9.
    if (m_settings.moduleCode == QLatin1String("SN") && !line.RoomDetailSN.isEmpty())
        out << TicketLine{row++, 12, slipText("锁牌:") + line.RoomDetailSN};
    if (!line.DishName.isEmpty())
        out << TicketLine{row++, 12, slipText("项目:") + line.DishName};
    out << TicketLine{row++, 12, slipText("操作:") + m_operator};
    out << TicketLine{
        row++, 12, slipText("印单:") + m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm"))};
    out << TicketLine{row++, 12, Dashes};
    return out;
}

void DispatchSlips::PrintDispatchSlip(const QString& machine, const OrderLine& line,
                                      const QString& vip)
{
    // Must come before the rows are built: positionText and bodyLines read the module code from
    // here.
    m_settings = RotationSettings::load(m_db, m_module);
    TicketJob job;
    job.title = slipText("印派工单");
    job.printer = dispatchPrinter(machine, line);
    job.lines << TicketLine{0, 0, Dashes}
              << TicketLine{1, 15, slipText("单号:") + QString::number(line.ShowOrder)}
              << TicketLine{3, 12, slipText("工号:") + line.WaiterCode}
              << TicketLine{4, 12, positionText(line)};
    job.lines << bodyLines(line, 5);
    m_printer.print(job);
    // The switch is read for m_machine, not for the machine argument that picked the dispatch
    // printer. A VIP dispatch loses its seat slip only when isVipPrintPFD is exactly "n"; for any
    // other vip value that setting is ignored.
    if (localSetting("isPrintWaiterPFD") == QLatin1String("y") &&
        (vip != QLatin1String("y") || m_settings.isVipPrintPFD != QLatin1String("n")))
        PrintSeatSlip(line);
}

void DispatchSlips::PrintSeatSlip(const OrderLine& line)
{
    // Loaded again because this method is also called on its own, without a dispatch slip before
    // it.
    m_settings = RotationSettings::load(m_db, m_module);
    TicketJob job;
    job.title = slipText("印领位单");
    job.printer = seatPrinter(line);
    job.lines << TicketLine{0, 0, Dashes} << TicketLine{1, 15, positionText(line)}
              << TicketLine{3, 12, slipText("工号:") + line.WaiterCode};
    job.lines << bodyLines(line, 4);
    m_printer.print(job);
}

} // namespace korvane
