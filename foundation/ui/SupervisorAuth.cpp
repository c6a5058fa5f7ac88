/*
 * Runs the approval dialog from typed number to result fields. The caller sets AuditCode before
 * showing it, because FormShow opens the candidate accounts for that code. BtnOkClick lets m_logic
 * search them, which leaves qryLogin on the matching row, and approve reads the approver from that
 * row. Refusals go through refuse, which counts them and ends the dialog at the limit.
 */
#include "SupervisorAuth.h"

#include "BaseWindowParts.h"
#include "CancelReason.h"
#include "TouchParts.h"
#include "services/OperatorPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvane {

namespace {

// Shown for an unknown number and for a wrong password alike, since findApprover reports both as
// NotFound.
const QString kAuditNoRight = QStringLiteral("密码不正确或该卡没有该操作权限!");
const QString kAuditNeedPassword = QStringLiteral("密码不正确,请输入密码!");
const QString kAuditNoReason = QStringLiteral("没说明原因");

} // namespace

// m_logic works on this dialog's qryLogin, so the dataset must be declared and constructed before
// it.
TFrmSys_CardAuditLogin::TFrmSys_CardAuditLogin(AppContext& ctx, QWidget* parent)
    : CardPasswordForm(ctx, parent), qryLogin(&ctx.branch()), m_logic(qryLogin)
{
    setObjectName(QStringLiteral("TFrmSys_CardAuditLogin"));
    setWindowTitle(QStringLiteral("审核认证"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setEnterMovesFocus(false);
    useTouchFont(this);

    EdtCardNo = touchField(this, QStringLiteral("EdtCardNo"), true);
    EdtPassWord = touchField(this, QStringLiteral("EdtPassWord"), true);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("退出"), 110, 52);
    layOutForm(110, 96, 60);
}

void TFrmSys_CardAuditLogin::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtCardNo->setFocus();
    showVenueLogo();
    m_logic.openCandidates(AuditCode);
}

void TFrmSys_CardAuditLogin::FormClose()
{
    qryLogin.close();
}

// Counts every refused try, a missing password included. With a limit of 3, the first two put the
// focus back in the given field and the third closes the dialog with n.
void TFrmSys_CardAuditLogin::refuse(const QString& message, QLineEdit* focus)
{
    ++m_failed;
    ctx().prompt().info(message);
    if (m_failed >= MaxFailedTries) {
        // Guessing is limited: the request ends refused.
        AuditResult = QStringLiteral("n");
        AuditOperator.clear();
        AuditAgioRate = 0;
        reject();
        return;
    }
    focus->setFocus();
}

void TFrmSys_CardAuditLogin::BtnOkClick()
{
    // FormClose closes the dataset, so a confirmation outside the shown window has to open the
    // candidates again.
    if (!qryLogin.isOpen())
        m_logic.openCandidates(AuditCode);
    const QString number = EdtCardNo->text().trimmed();
    // An empty number only brings a prompt; it does not count as a failed try.
    if (number.isEmpty()) {
        ctx().prompt().info(QStringLiteral("卡号不能为空!"));
        EdtCardNo->setFocus();
        return;
    }
    const QString password = EdtPassWord->text().trimmed();
    // With a password the number is taken trimmed; without one, as typed.
    const SupervisorAuthLogic::Match match =
        m_logic.findApprover(password.isEmpty() ? EdtCardNo->text() : number, password);
    if (match == SupervisorAuthLogic::Match::NotFound) {
        refuse(kAuditNoRight, EdtCardNo);
        return;
    }
    if (match == SupervisorAuthLogic::Match::NeedPassword) {
        refuse(kAuditNeedPassword, EdtPassWord);
        return;
    }
    if (match == SupervisorAuthLogic::Match::NoPassword) {
        refuse(OperatorNoPasswordMessage(), EdtCardNo);
        return;
    }
    approve();
}

// Call only after findApprover returned Approved, while qryLogin still stands on the approver's
// row. The outputs are filled only once the reason step has passed.
void TFrmSys_CardAuditLogin::approve()
{
    const QString approver = qryLogin.text(QStringLiteral("EmployeName"));
    const QString approverKey = qryLogin.text(QStringLiteral("OpLsh"));
    QString result = QStringLiteral("y");
    double agioRate = 0;
    // The dataset handed over is the program's logged-in row in pubDm, not this dialog's member of
    // the same name.
    if (AuditCode == u"ScreenSet") {
        // The approver takes over the station: rights, log and new rows name them now.
        SupervisorAuthLogic::TakeOverLogin(ctx().pubDm().qryLogin, EdtCardNo->text().trimmed(),
                                           EdtPassWord->text().trimmed(), approverKey);
    } else if (AuditCode == u"AgioRate") {
        // Here the result is the approver's name instead of y, so a caller has to test for n to
        // detect a refusal.
        result = approver;
        agioRate = qryLogin.value(QStringLiteral("AgioRate")).toDouble();
    } else if (SupervisorAuthLogic::isReasonCode(AuditCode)) {
        result = askReason(AuditCode);
    }
    // Leaving the reason picker withdraws the approval even though the password was right.
    if (result == u"n") {
        AuditResult = result;
        AuditOperator.clear();
        AuditOperatorCode.clear();
        AuditAgioRate = 0;
        reject();
        return;
    }
    AuditOperator = approver;
    AuditOperatorCode = qryLogin.text(QStringLiteral("EmployeSN"));
    AuditResult = result;
    AuditAgioRate = agioRate;
    accept();
}

// Each code has its own switch: GiveItem uses isGiveReason, ItemCancel isItemCancelAudit, and
// BillCancel isAllCancelAudit. With the switch off no picker appears and the fixed text is the
// result.
QString TFrmSys_CardAuditLogin::askReason(const QString& code)
{
    Dataset& config = ctx().cyDm().qrySys_Config;
    // A closed or empty configuration counts as switched off, as does any value other than y.
    const auto setting = [&config](const char* field) {
        return config.isOpen() && !config.isEmpty() &&
               config.text(QString::fromLatin1(field)) == u"y";
    };
    if (code == u"GiveItem") {
        if (!setting("isGiveReason"))
            return kAuditNoReason;
        TFrmPub_GiveReason picker(ctx(), this);
        ctx().dialogs().exec(picker);
        return picker.ChosenReason;
    }
    if (!setting(code == u"ItemCancel" ? "isItemCancelAudit" : "isAllCancelAudit"))
        return kAuditNoReason;
    TFrmPub_CancelReason picker(ctx(), this);
    ctx().dialogs().exec(picker);
    return picker.ChosenReason;
}

// Moves on to the password once the number matches a candidate. An unknown number just keeps the
// focus here and is not counted as a failed try; the verdict is left to BtnOkClick.
void TFrmSys_CardAuditLogin::EdtCardNoEnter()
{
    if (!EdtPassWord->text().trimmed().isEmpty()) {
        EdtPassWord->setFocus();
        return;
    }
    if (!qryLogin.isOpen())
        m_logic.openCandidates(AuditCode);
    if (EdtCardNo->text().isEmpty() || m_logic.locateByNumber(EdtCardNo->text()) < 0)
        return;
    // Nobody approves without a password, so a found approver is always asked for one.
    EdtPassWord->setFocus();
}

// Leaving by the button refuses the request without counting a try.
void TFrmSys_CardAuditLogin::BtnExitClick()
{
    AuditResult = QStringLiteral("n");
    AuditAgioRate = 0;
    AuditOperator.clear();
    reject();
}

} // namespace korvane
