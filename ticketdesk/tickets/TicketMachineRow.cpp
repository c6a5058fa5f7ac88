#include "TicketMachineRow.h"

#include "db/Dataset.h"
#include "frontdesk/shell/DeskStart.h"

namespace korvane {

const LocalConfigLogic::Defaults& ticketdeskMachineDefaults()
{
    // The ticket office reads a few of these; the others are what the programs of other
    // modules read in their own rows, kept so every row of the computer looks alike. It
    // starts without the customer-service hint, writes empty texts, and adds its own print
    // settings.
    static const LocalConfigLogic::Defaults defaults = [] {
        LocalConfigLogic::Defaults d = sharedDeskMachineDefaults();
        for (auto& [column, value] : d) {
            if (column == u"isClientServiceHint")
                value = QStringLiteral("n");
            // Its empty texts are written as such, not left NULL.
            else if (value.typeId() == QMetaType::QString && value.toString().isNull())
                value = QStringLiteral("");
        }
        d << LocalConfigLogic::Defaults{
            {QStringLiteral("isPrintHandZhuanZhang"), QStringLiteral("n")},
            {QStringLiteral("isNullHandCanXD"), QStringLiteral("n")},
            {QStringLiteral("isPrintShoes"), QStringLiteral("n")},
            {QStringLiteral("isPDAClentPrint"), QStringLiteral("n")},
            {QStringLiteral("isZdSaveBillPrint"), QStringLiteral("n")},
            {QStringLiteral("isExitPrintZd"), QStringLiteral("n")},
            {QStringLiteral("CheckPrintZs"), 1},
        };
        return d;
    }();
    return defaults;
}

void openTicketdeskMachineRow(Dataset& row, const QString& machineName)
{
    LocalConfigLogic(row).openMachineRow(machineName, QLatin1String(TicketdeskModule),
                                         ticketdeskMachineDefaults());
}

} // namespace korvane
