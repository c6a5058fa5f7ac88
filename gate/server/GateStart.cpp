/*
 * Brings the gate server to the point where its settings row can be read. startGateserver sets the
 * module code, connects to the branch database, creates the data modules and opens this machine's
 * row, handing over gateMachineDefaults for a new one. The order matters, since each database step
 * relies on the one before it, and a failed connection or row ends the start with false.
 */
#include "GateStart.h"

#include "app/AppContext.h"
#include "gate/controller/GateLinkSettings.h"
#include "services/DataServices.h"
#include "ui/DBconfig.h"

#include <QDir>
#include <QStandardPaths>

namespace korvane {

LocalConfigLogic::Defaults gateMachineDefaults()
{
    LocalConfigLogic::Defaults d;
    auto all = [&d](const QStringList& columns, const QVariant& value) {
        for (const QString& c : columns)
            d.append({c, value});
    };
    all({"WarehouseID", "WarehouseName", "CashboxProgram", "ZfPrintName", "CheckPrintName",
         "ClientShowType", "ServiceEndVoiveFile", "LedType", "KdBillPrintName", "WaiterOnDutyWavFile"},
        QString(""));
    all({"BuyItemWinStyle", "CheckOutWinStyle"}, QStringLiteral("qlhksd.rdiv"));
    // Flags are stored as the text "y" or "n", which is what readGateSettings compares. A new row
    // therefore starts with both card prompts silent.
    all({"isCashbox", "isAutoWriteGetMoney", "isClientShow", "isTimeAlert", "isInfoOnComputer",
         "isRefurbishInfoOnLedTime", "isNullWaiterInfoOnLed", "isAduioCard", "isPrintToZF",
         "isCalItemMoney", "isServiceEndVoiceHint", "isLocalVoice", "isInfoOnLed", "isPhoneHint",
         "isWaiterOnDutyWav", "isAutoWriteSaler", "isOpenRoomCalTime", "isPrintCGDAfterXd",
         "isPrintWaiterPFD", "isLocalCpPrint", "isCheckOfYingDan", "isSkFaileVoice", "isSkSuccessVoice"},
        QStringLiteral("n"));
    all({"isEnterNumberInput", "isAutoClear", "isExitAfterCheck", "isYinDanVisible", "isShowAllEmp",
         "isLeaveHandBrand", "isClientServiceHint", "isCheckItemOrder", "isServiceEndHint",
         "isHideWaiterNoTimeRecord", "isAutoConfimWaiter", "isPrtCGDAfterChangeWaiter", "isRemoteID",
         "isRemoteTmk"},
        QStringLiteral("y"));
    all({"isAuditMode", "KeyOperatorAuditMode"}, QStringLiteral("0"));
    all({"WaiterOnDutyWavFormat"}, QStringLiteral("1"));
    all({"iSpeechType"}, QStringLiteral("4"));
    all({"ReportFormat"}, QStringLiteral("114"));
    all({"ClientShowCom", "isRemoteIDCom", "isRemoteTmkCom"}, QStringLiteral("com1"));
    all({"MpCheckTimeMode"}, QStringLiteral("d"));
    all({"iVoivePunctuation"}, 0);
    all({"RefurbishInfoFrequency", "iVoiveTimes"}, 1);
    all({"NullWaiterInfoOnLedTime", "RefurbishInfoOnLedTime", "RefurbishPhoneFrequency"}, 2);
    all({"AlertNumber", "RefurbishFrequency", "RefurbishWaitorFrequency", "InfoOnLedTime",
         "PhoneAlertNumber"},
        5);
    all({"WaiterStatusShuaXinRate", "OpenRoomOverTimeMuch", "QzfRoomSxPl", "OpenHandSxPl"}, 30);
    all({"NullWaiterRoomSxPl", "WorkWaiterRoomSxPl"}, 60);
    // With MpCheckTimeMode at "d" above, tickets are matched by day, and these 72 hours play no
    // part until the mode is changed.
    all({"CheckTimeInHours"}, 72);
    all({"iVoiceRate", "iVoiceVolume"}, -1);
    return d;
}

QString gateInstanceLockPath()
{
    // The fixed name makes a second process with the same temp folder arrive at the same file.
    // Only the path is built here; taking the lock is left to the caller.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QStringLiteral("KVVoiceCardGather.lock"));
}

bool startGateserver(AppContext& ctx)
{
    ctx.setModuleCode(QStringLiteral("JSF"));
    gate::protectPlainLinkKey(ctx);
    // Installed before connect, so that it is in place if connect needs to ask. It holds ctx by
    // reference, so ctx must outlive the callback.
    ctx.pubDm().askConnectionSettings = [&ctx](const QString&) {
        TFrmPub_UntDBconfig settings(ctx, nullptr, TFrmPub_UntDBconfig::Scope::BranchOnly);
        return ctx.dialogs().exec(settings) == QDialog::Accepted;
    };
    if (!ctx.pubDm().connect())
        return false;
    ctx.createDataModules();
    try {
        LocalConfigLogic(ctx.cyDm().qrySys_LocalConfig)
            .openMachineRow(ctx.machineName(), QStringLiteral("JSF"), gateMachineDefaults());
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("opening this computer's gate settings row"), e);
        ctx.prompt().error(e.message());
        return false;
    }
    return true;
}

} // namespace korvane
