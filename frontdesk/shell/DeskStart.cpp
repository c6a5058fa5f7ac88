/*
 * Takes a desk program from launch to an open settings row. startDeskProgram installs the
 * connection window, runs the common start and then calls openDeskRows, which settles the module
 * first and opens this computer's row for it second. The row stays open in the shared data module
 * afterwards, so later windows reach it through the context. sharedDeskMachineDefaults supplies
 * the values for a row that has to be created.
 */
#include "DeskStart.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "app/ProgramStart.h"
#include "app/PubDM.h"
#include "db/DbError.h"
#include "db/ErrorLog.h"
#include "ui/DBconfig.h"

namespace korvane {

// The module id found here selects the machine row, so the row cannot be opened before the module
// is settled. Nothing is caught here; startDeskProgram turns a DbError into a failed start.
void openDeskRows(AppContext& ctx, const LocalConfigLogic::Defaults& machineDefaults)
{
    TCY_Dm& cy = ctx.cyDm();
    cy.openMokuan();
    QString module = ctx.moduleCode();
    // A closed or empty configuration dataset leaves the program's own module code in place, so a
    // machine row can still be found or created.
    if (cy.qrySys_Config.isOpen() && !cy.qrySys_Config.isEmpty())
        module = cy.qrySys_Config.text(QStringLiteral("MokuanID"));
    // The LocalConfigLogic object is a temporary that holds only a reference; the opened row lives
    // in cy.qrySys_LocalConfig and outlasts it.
    LocalConfigLogic(cy.qrySys_LocalConfig)
        .openMachineRow(ctx.machineName(), module, machineDefaults);
}

bool startDeskProgram(AppContext& ctx, const LocalConfigLogic::Defaults& machineDefaults)
{
    // Set before startProgram, so that it is in place when the connection is made. The handler
    // ignores its text argument and answers true only when the window was accepted. It stays in
    // pubDm and holds ctx by reference, so ctx must outlive it.
    ctx.pubDm().askConnectionSettings = [&ctx](const QString&) {
        TFrmPub_UntDBconfig settings(ctx);
        return ctx.dialogs().exec(settings) == QDialog::Accepted;
    };
    if (!startProgram(ctx))
        return false;
    try {
        openDeskRows(ctx, machineDefaults);
    } catch (const DbError& e) {
        // Logged with its context before the prompt, which shows only the message. Other exception
        // types are not caught here.
        LogCaughtError(QStringLiteral("opening this computer's settings row"), e);
        ctx.prompt().error(e.message());
        return false;
    }
    return true;
}

const LocalConfigLogic::Defaults& sharedDeskMachineDefaults()
{
    // Built once, on the first call. openMachineRow checks each name and binds its value by
    // position: WarehouseID is :d0 and ReportFormat, the tenth entry, is :d9. A column listed
    // twice would make the INSERT fail. Where the settings page offers a choice, the value must be
    // one of its codes: "75" is its 75 mm bill, "com1" its COM1 port. A changed value reaches
    // newly created rows only.
    static const LocalConfigLogic::Defaults defaults{
        {QStringLiteral("WarehouseID"), QString()},
        {QStringLiteral("WarehouseName"), QString()},
        {QStringLiteral("BuyItemWinStyle"), QStringLiteral("qlhksd.rdiv")},
        {QStringLiteral("CheckOutWinStyle"), QStringLiteral("qlhksd.rdiv")},
        {QStringLiteral("isCashbox"), QStringLiteral("n")},
        {QStringLiteral("CashboxProgram"), QString()},
        {QStringLiteral("isAuditMode"), QStringLiteral("0")},
        {QStringLiteral("KeyOperatorAuditMode"), QStringLiteral("0")},
        {QStringLiteral("isAutoWriteGetMoney"), QStringLiteral("n")},
        {QStringLiteral("ReportFormat"), QStringLiteral("75")},
        {QStringLiteral("isEnterNumberInput"), QStringLiteral("y")},
        {QStringLiteral("isAutoClear"), QStringLiteral("y")},
        {QStringLiteral("isClientShow"), QStringLiteral("n")},
        {QStringLiteral("isExitAfterCheck"), QStringLiteral("y")},
        {QStringLiteral("isYinDanVisible"), QStringLiteral("y")},
        {QStringLiteral("ZfPrintName"), QString()},
        {QStringLiteral("isTimeAlert"), QStringLiteral("n")},
        {QStringLiteral("CheckPrintName"), QString()},
        {QStringLiteral("ClientShowType"), QString()},
        {QStringLiteral("ClientShowCom"), QStringLiteral("com1")},
        {QStringLiteral("ServiceEndVoiveFile"), QString()},
        {QStringLiteral("LedType"), QString()},
        {QStringLiteral("KdBillPrintName"), QString()},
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
        {QStringLiteral("isClientServiceHint"), QStringLiteral("y")},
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
        {QStringLiteral("WaiterOnDutyWavFile"), QString()},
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
    };
    return defaults;
}

} // namespace korvane
