#include "TicketMachineRow.h"

#include "db/Dataset.h"

namespace korvane {

const LocalConfigLogic::Defaults& ticketdeskMachineDefaults()
{
    // The ticket office reads a few of these; the others are what the programs of other
    // modules read in their own rows, kept so every row of the computer looks alike.
    static const LocalConfigLogic::Defaults defaults{
        {QStringLiteral("WarehouseID"), QStringLiteral("")},
        {QStringLiteral("WarehouseName"), QStringLiteral("")},
        {QStringLiteral("BuyItemWinStyle"), QStringLiteral("qlhksd.rdiv")},
        {QStringLiteral("CheckOutWinStyle"), QStringLiteral("qlhksd.rdiv")},
        {QStringLiteral("isCashbox"), QStringLiteral("n")},
        {QStringLiteral("CashboxProgram"), QStringLiteral("")},
        {QStringLiteral("isAuditMode"), QStringLiteral("0")},
        {QStringLiteral("KeyOperatorAuditMode"), QStringLiteral("0")},
        {QStringLiteral("isAutoWriteGetMoney"), QStringLiteral("n")},
        {QStringLiteral("ReportFormat"), QStringLiteral("75")},
        {QStringLiteral("isEnterNumberInput"), QStringLiteral("y")},
        {QStringLiteral("isAutoClear"), QStringLiteral("y")},
        {QStringLiteral("isClientShow"), QStringLiteral("n")},
        {QStringLiteral("isExitAfterCheck"), QStringLiteral("y")},
        {QStringLiteral("isYinDanVisible"), QStringLiteral("y")},
        {QStringLiteral("ZfPrintName"), QStringLiteral("")},
        {QStringLiteral("isTimeAlert"), QStringLiteral("n")},
        {QStringLiteral("CheckPrintName"), QStringLiteral("")},
        {QStringLiteral("ClientShowType"), QStringLiteral("")},
        {QStringLiteral("ClientShowCom"), QStringLiteral("com1")},
        {QStringLiteral("ServiceEndVoiveFile"), QStringLiteral("")},
        {QStringLiteral("LedType"), QStringLiteral("")},
        {QStringLiteral("KdBillPrintName"), QStringLiteral("")},
        {QStringLiteral("isInfoOnComputer"), QStringLiteral("n")},
        {QStringLiteral("isRefurbishInfoOnLedTime"), QStringLiteral("n")},
        {QStringLiteral("isNullWaiterInfoOnLed"), QStringLiteral("n")},
        {QStringLiteral("NullWaiterInfoOnLedTime"), 2},
        {QStringLiteral("NullWaiterRoomSxPl"), 60},
        {QStringLiteral("WorkWaiterRoomSxPl"), 60},
        {QStringLiteral("isAduioCard"), QStringLiteral("n")},
        {QStringLiteral("iSpeechType"), QStringLiteral("4")},
        {QStringLiteral("iVoiceRate"), -1},
        {QStringLiteral("iVoiceVolume"), -1},
        {QStringLiteral("iVoivePunctuation"), 0},
        {QStringLiteral("iVoiveTimes"), 1},
        {QStringLiteral("isPrintToZF"), QStringLiteral("n")},
        {QStringLiteral("isShowAllEmp"), QStringLiteral("y")},
        {QStringLiteral("isLeaveHandBrand"), QStringLiteral("y")},
        {QStringLiteral("RefurbishFrequency"), 5},
        {QStringLiteral("RefurbishInfoFrequency"), 1},
        {QStringLiteral("AlertNumber"), 5},
        {QStringLiteral("RefurbishWaitorFrequency"), 5},
        {QStringLiteral("isClientServiceHint"), QStringLiteral("n")},
        {QStringLiteral("isCheckItemOrder"), QStringLiteral("y")},
        {QStringLiteral("isCalItemMoney"), QStringLiteral("n")},
        {QStringLiteral("isServiceEndHint"), QStringLiteral("y")},
        {QStringLiteral("isServiceEndVoiceHint"), QStringLiteral("n")},
        {QStringLiteral("isLocalVoice"), QStringLiteral("n")},
        {QStringLiteral("isInfoOnLed"), QStringLiteral("n")},
        {QStringLiteral("RefurbishInfoOnLedTime"), 2},
        {QStringLiteral("InfoOnLedTime"), 5},
        {QStringLiteral("isPhoneHint"), QStringLiteral("n")},
        {QStringLiteral("RefurbishPhoneFrequency"), 2},
        {QStringLiteral("PhoneAlertNumber"), 5},
        {QStringLiteral("isWaiterOnDutyWav"), QStringLiteral("n")},
        {QStringLiteral("WaiterOnDutyWavFile"), QStringLiteral("")},
        {QStringLiteral("WaiterOnDutyWavFormat"), QStringLiteral("1")},
        {QStringLiteral("WaiterStatusShuaXinRate"), 30},
        {QStringLiteral("isAutoWriteSaler"), QStringLiteral("n")},
        {QStringLiteral("isHideWaiterNoTimeRecord"), QStringLiteral("y")},
        {QStringLiteral("isOpenRoomCalTime"), QStringLiteral("n")},
        {QStringLiteral("OpenRoomOverTimeMuch"), 30},
        {QStringLiteral("isPrintCGDAfterXd"), QStringLiteral("n")},
        {QStringLiteral("isPrintWaiterPFD"), QStringLiteral("n")},
        {QStringLiteral("isAutoConfimWaiter"), QStringLiteral("y")},
        {QStringLiteral("isPrtCGDAfterChangeWaiter"), QStringLiteral("y")},
        {QStringLiteral("isLocalCpPrint"), QStringLiteral("n")},
        {QStringLiteral("isCheckOfYingDan"), QStringLiteral("n")},
        {QStringLiteral("QzfRoomSxPl"), 30},
        {QStringLiteral("OpenHandSxPl"), 30},
        {QStringLiteral("isPrintHandZhuanZhang"), QStringLiteral("n")},
        {QStringLiteral("isNullHandCanXD"), QStringLiteral("n")},
        {QStringLiteral("isPrintShoes"), QStringLiteral("n")},
        {QStringLiteral("isPDAClentPrint"), QStringLiteral("n")},
        {QStringLiteral("isZdSaveBillPrint"), QStringLiteral("n")},
        {QStringLiteral("isExitPrintZd"), QStringLiteral("n")},
        {QStringLiteral("CheckPrintZs"), 1},
    };
    return defaults;
}

void openTicketdeskMachineRow(Dataset& row, const QString& machineName)
{
    LocalConfigLogic(row).openMachineRow(machineName, QLatin1String(TicketdeskModule),
                                         ticketdeskMachineDefaults());
}

} // namespace korvane
