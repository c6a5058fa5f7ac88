/*
 * Logs an operator in by card or by number and password, together with the shift to work on.
 * Opening the form lists the module's open shifts and preselects one for the current time. Enter
 * in the card field and the confirm button both look the operator up through m_logic and end in
 * finishLogin or loginFailed. Accepting means operator and shift are settled; rejecting means the
 * user left or ran out of tries.
 */
#include "BanCiLogin.h"

#include "DeskServices.h"
#include "ui/BaseWindowParts.h"
#include "ui/CodeEdit.h"
#include "ui/TouchParts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace korvane {

// m_logic is built on qryBanCi, so the class must declare qryBanCi first: members are initialised
// in declaration order.
TFrmBanCiLogo::TFrmBanCiLogo(AppContext& ctx, QWidget* parent)
    : CardPasswordForm(ctx, parent), qryBanCi(&ctx.branch()),
      m_logic(qryBanCi, ctx.pubDm().qryLogin)
{
    setObjectName(QStringLiteral("TFrmBanCiLogo"));
    setWindowTitle(QStringLiteral("登录"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    // Enter in the card field starts a lookup here, so it must not simply move on to the next
    // field.
    setEnterMovesFocus(false);
    useTouchFont(this);

    EdtCardNo = touchField(this, QStringLiteral("EdtCardNo"), true);
    EdtPassWord = touchField(this, QStringLiteral("EdtPassWord"), true);
    for (QLineEdit* e : {EdtCardNo, EdtPassWord})
        e->setMinimumHeight(48);
    EdtBanCiName = new TCodeEdMlt(ctx.prompt(), this);
    EdtBanCiName->setObjectName(QStringLiteral("EdtBanCiName"));
    EdtBanCiName->setMinimumHeight(48);
    EdtBanCiName->setCodeQuery(&qryBanCi);
    EdtBanCiName->setReturnFieldName(QStringLiteral("BanCiName"));
    // The operator picks a shift by its name; the list's keys are the program's.
    EdtBanCiName->GridColumns = {{QStringLiteral("BanCiName"), QString()}};
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("退出"), 120, 56);

    // Must run before the two layout() calls below, which adjust the layout it creates.
    layOutForm(140, 110, 64, 420)->addRow(QStringLiteral("班次"), EdtBanCiName);
    layout()->setContentsMargins(24, 24, 24, 24);
    layout()->setSpacing(14);
    setTabOrder(EdtCardNo, EdtPassWord);
    setTabOrder(EdtPassWord, EdtBanCiName);
}

TFrmBanCiLogo::~TFrmBanCiLogo() = default;

void TFrmBanCiLogo::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    const QString now = ctx().clock().now().toString(QStringLiteral("HH:mm"));
    btnInputControl->setEnabled(
        ReadIniValue(QStringLiteral("Report"), QStringLiteral("isNotInputLoginCode")) != u"y");
    showVenueLogo();

    QString module = ctx().moduleCode();
    // The configured module, where a configuration row is loaded, takes precedence over the
    // context's code. Both checks are needed before reading the field.
    if (ctx().hasDataModules()) {
        Dataset& config = ctx().cyDm().qrySys_Config;
        if (config.isOpen() && !config.isEmpty())
            module = config.text(QStringLiteral("MokuanID"));
    }
    guard([&] {
        const QString shift = preselectShift(m_logic.openShifts(module), now);
        // With no fitting shift the field is left alone, and the operator has to pick one before
        // logging in.
        if (!shift.isEmpty())
            EdtBanCiName->setCodeText(shift);
    });
    EdtCardNo->setFocus();
    if (ctx().hasDataModules()) {
        Dataset& sys = ctx().cyDm().qrySys_System;
        const QString venue = sys.isOpen() && !sys.isEmpty()
                                  ? sys.text(QStringLiteral("HotelName")).trimmed()
                                  : QString();
        if (!venue.isEmpty())
            setWindowTitle(venue);
    }
}

void TFrmBanCiLogo::FormClose()
{
    qryBanCi.close();
    TFrmPub_UntLogoForm::FormClose();
}

// Shared end of both login paths. The shift is checked again because the card path gets here
// without Confirm's check; the form then stays open and no try is lost. The name is stored before
// accept closes the form.
void TFrmBanCiLogo::finishLogin()
{
    const QString shift = EdtBanCiName->text().trimmed();
    if (shift.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请选择班次!"));
        return;
    }
    WriteLocalIni(ctx(), QStringLiteral("BanCiName"), shift);
    accept();
}

void TFrmBanCiLogo::Confirm()
{
    // Checked before the lookup, so a forgotten shift costs no try.
    if (EdtBanCiName->text().trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请选择班次!"));
        return;
    }
    if (m_logic.lookUpByPassword(EdtCardNo->text(), EdtPassWord->text()) ==
        BanCiLoginLogic::Lookup::LoggedIn) {
        finishLogin();
        return;
    }
    loginFailed();
}

void TFrmBanCiLogo::EdtCardNoEnter()
{
    switch (m_logic.lookUpByCard(EdtCardNo->text(), EdtPassWord->text())) {
    case BanCiLoginLogic::Lookup::LoggedIn:
        finishLogin();
        return;
    case BanCiLoginLogic::Lookup::NeedPassword:
    // Nothing has been refused yet, so the focus just moves to the password and no try is counted.
    case BanCiLoginLogic::Lookup::NoNumber:
        EdtPassWord->setFocus();
        return;
    case BanCiLoginLogic::Lookup::NoOperator:
    case BanCiLoginLogic::Lookup::WrongPassword:
        // A quick try is a real attempt, or Enter would guess without limit.
        loginFailed();
        return;
    }
}

void TFrmBanCiLogo::loginFailed()
{
    // A reference into the context, so the count outlives this form and opening it again gives no
    // new tries. With 1 left, the next failure makes it 0 and rejects without a message.
    int& left = ctx().loginTriesLeft();
    --left;
    if (left <= 0) {
        reject();
        return;
    }
    ctx().prompt().info(QStringLiteral("卡号或密码不正确,请重输!"));
    EdtPassWord->setFocus();
}

void TFrmBanCiLogo::BtnExitClick()
{
    reject();
}

} // namespace korvane
