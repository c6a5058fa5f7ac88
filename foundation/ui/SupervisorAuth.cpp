#include "SupervisorAuth.h"

#include "BaseWindowParts.h"
#include "CancelReason.h"
#include "TouchParts.h"
#include "services/OperatorPassword.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kAuditKeyOk = 10;
constexpr int kAuditKeyClear = 11;
const QString kAuditNoRight = QStringLiteral("密码不正确或该卡没有该操作权限!");
const QString kAuditNeedPassword = QStringLiteral("密码不正确,请输入密码!");
const QString kAuditNoReason = QStringLiteral("没说明原因");

bool auditIsEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TFrmSys_CardAuditLogin::TFrmSys_CardAuditLogin(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryLogin(&ctx.branch()), m_logic(qryLogin)
{
    setObjectName(QStringLiteral("TFrmSys_CardAuditLogin"));
    setWindowTitle(QStringLiteral("审核认证"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setEnterMovesFocus(false);
    useTouchFont(this);

    SoftLogoImg = new QLabel(this);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    SoftLogoImg->setFixedSize(360, 110);
    SoftLogoImg->setAlignment(Qt::AlignCenter);

    EdtCardNo = touchField(this, QStringLiteral("EdtCardNo"), true);
    EdtPassWord = touchField(this, QStringLiteral("EdtPassWord"), true);
    EdtCardNo->installEventFilter(this);
    EdtPassWord->installEventFilter(this);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("工号卡号"), EdtCardNo);
    fields->addRow(QStringLiteral("密码"), EdtPassWord);

    btnInputControl = new QWidget(this);
    btnInputControl->setObjectName(QStringLiteral("btnInputControl"));
    auto* pad = new QGridLayout(btnInputControl);
    pad->setContentsMargins(0, 0, 0, 0);
    m_keys = new QButtonGroup(this);
    const int ids[12] = {7, 8, 9, 4, 5, 6, 1, 2, 3, kAuditKeyOk, 0, kAuditKeyClear};
    for (int i = 0; i < 12; ++i) {
        const int id = ids[i];
        const QString caption = id == kAuditKeyOk      ? QStringLiteral("确定")
                                : id == kAuditKeyClear ? QStringLiteral("清除")
                                                       : QString::number(id);
        const QString name = id == kAuditKeyOk      ? QStringLiteral("btnKeyOk")
                             : id == kAuditKeyClear ? QStringLiteral("btnKeyClear")
                                                    : QStringLiteral("btnKey%1").arg(id);
        QPushButton* b = touchButton(btnInputControl, name, caption, 96, 60);
        pad->addWidget(b, i / 3, i % 3);
        m_keys->addButton(b, id);
    }
    connect(m_keys, &QButtonGroup::idClicked, this,
            [this](int id) { guard([this, id] { btnInputControlClick(id); }); });

    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("退出"), 110, 52);
    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SoftLogoImg, 0, Qt::AlignHCenter);
    layout->addLayout(fields);
    layout->addWidget(btnInputControl);
    layout->addWidget(BtnExit, 0, Qt::AlignRight);
}

void TFrmSys_CardAuditLogin::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtCardNo->setFocus();
    const QPixmap logo = venueLogo(ctx());
    if (logo.isNull())
        SoftLogoImg->clear();
    else
        SoftLogoImg->setPixmap(
            logo.scaled(SoftLogoImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_logic.openCandidates(AuditCode);
}

void TFrmSys_CardAuditLogin::FormClose()
{
    qryLogin.close();
}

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
    if (!qryLogin.isOpen())
        m_logic.openCandidates(AuditCode);
    const QString number = EdtCardNo->text().trimmed();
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
    approve();
}

void TFrmSys_CardAuditLogin::approve()
{
    const QString approver = qryLogin.text(QStringLiteral("EmployeName"));
    const QString approverKey = qryLogin.text(QStringLiteral("OpLsh"));
    QString result = QStringLiteral("y");
    double agioRate = 0;
    if (AuditCode == u"ScreenSet") {
        // The approver takes over the station: rights, log and new rows name them now.
        SupervisorAuthLogic::TakeOverLogin(ctx().pubDm().qryLogin, EdtCardNo->text().trimmed(),
                                           EdtPassWord->text().trimmed(), approverKey);
    } else if (AuditCode == u"AgioRate") {
        result = approver;
        agioRate = qryLogin.value(QStringLiteral("AgioRate")).toDouble();
    } else if (SupervisorAuthLogic::isReasonCode(AuditCode)) {
        result = askReason(AuditCode);
    }
    if (result == u"n") {
        AuditResult = result;
        AuditOperator.clear();
        AuditAgioRate = 0;
        reject();
        return;
    }
    AuditOperator = approver;
    AuditResult = result;
    AuditAgioRate = agioRate;
    accept();
}

QString TFrmSys_CardAuditLogin::askReason(const QString& code)
{
    Dataset& config = ctx().cyDm().qrySys_Config;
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
    if (CheckOperatorPassword(*qryLogin.db(), qryLogin, QString())) {
        BtnOkClick();
        return;
    }
    EdtPassWord->setFocus();
}

QLineEdit* TFrmSys_CardAuditLogin::focusedField() const
{
    QWidget* f = focusWidget();
    if (f == EdtCardNo)
        return EdtCardNo;
    if (f == EdtPassWord)
        return EdtPassWord;
    return nullptr;
}

void TFrmSys_CardAuditLogin::btnInputControlClick(int key)
{
    if (key == kAuditKeyOk) {
        BtnOkClick();
        return;
    }
    QLineEdit* field = focusedField();
    if (!field)
        return;
    if (key == kAuditKeyClear)
        field->clear();
    else
        field->setText(field->text() + QString::number(key));
}

void TFrmSys_CardAuditLogin::BtnExitClick()
{
    AuditResult = QStringLiteral("n");
    AuditAgioRate = 0;
    AuditOperator.clear();
    reject();
}

void TFrmSys_CardAuditLogin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        BtnExitClick();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmSys_CardAuditLogin::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EdtCardNo || watched == EdtPassWord) && auditIsEnter(event)) {
        if (watched == EdtCardNo)
            guard([this] { EdtCardNoEnter(); });
        else
            guard([this] { BtnOkClick(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
