/*
 * Turns the window's taps, keys and fingerprint captures into calls of m_logic and shows what
 * comes back. A search leaves its result in m_found, from which btnDetailClick takes the key for
 * the member's view; changing the card type empties it. The password change reads the number box
 * afresh instead of using m_found. The fingerprint engine is started in FormShow and stopped in
 * FormClose, its template cache is released in the destructor, and a recognised finger ends in the
 * same btnFindClick as a typed number.
 */
#include "FindCardInfo.h"

#include "ClientInfo.h"
#include "HeadOfficeReady.h"
#include "app/DataModules.h"
#include "devices/Devices.h"
#include "devices/Fingerprint.h"
#include "ui/TouchParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

using memberdesk::LookupKind;
using memberdesk::PasswordChange;

TFrmCs_FindCardInfo::TFrmCs_FindCardInfo(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCs_FindCardInfo"));
    setWindowTitle(QStringLiteral("会员查卡--->只有充值卡或计次卡才能修改密码"));
    useTouchFont(this);
    // Enter in the card number is connected to the search below, so it must not be spent on moving
    // the focus.
    setEnterMovesFocus(false);
    auto* top = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    cbCardType = new QComboBox(this);
    cbCardType->setObjectName(QStringLiteral("cbCardType"));
    // The order of these captions must follow LookupKind, because kind() casts the index: 计次卡 at
    // index 1 is JiCiCard.
    cbCardType->addItems({QStringLiteral("充值卡"), QStringLiteral("计次卡"), QStringLiteral("积分卡"),
                          QStringLiteral("员工卡")});
    cbCardType->setMinimumHeight(56);
    EdtCardCode = touchField(this, QStringLiteral("EdtCardCode"));
    // Without an input method the keystrokes go straight into the box instead of being composed
    // first.
    EdtCardCode->setAttribute(Qt::WA_InputMethodEnabled, false);
    EdtPassword = touchField(this, QStringLiteral("EdtPassword"), true);
    EdtNewPassword = touchField(this, QStringLiteral("EdtNewPassword"), true);
    EdtNewPasswordOk = touchField(this, QStringLiteral("EdtNewPasswordOk"), true);
    int row = 0;
    for (const auto& [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"卡类型", cbCardType}, {"卡号", EdtCardCode}, {"密码", EdtPassword},
             {"新密码", EdtNewPassword}, {"新密码确认", EdtNewPasswordOk}}) {
        left->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        left->addWidget(w, row++, 1);
    }
    keys = new QButtonGroup(this);
    left->addWidget(digitKeypad(this, keys, {QStringLiteral("btnKeyBack"), QStringLiteral("←")}, 96, 72), row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    btnFind = touchButton(this, QStringLiteral("btnFind"), QStringLiteral("查询"), 110, 64);
    btnModPwd = touchButton(this, QStringLiteral("btnModPwd"), QStringLiteral("改密码"), 110, 64);
    btnDetail = touchButton(this, QStringLiteral("btnDetail"), QStringLiteral("明细"), 110, 64);
    btnFinger = touchButton(this, QStringLiteral("btnFinger"), QStringLiteral(" 读指纹  "), 110, 64);
    btnClose = touchButton(this, QStringLiteral("btnClose"), QStringLiteral("9 关闭"), 110, 64);
    for (QPushButton* b : {btnFind, btnModPwd, btnDetail, btnFinger, btnClose})
        buttons->addWidget(b);
    left->addLayout(buttons, row, 0, 1, 2);
    top->addLayout(left);
    memInfo = new QPlainTextEdit(this);
    memInfo->setObjectName(QStringLiteral("memInfo"));
    memInfo->setReadOnly(true);
    memInfo->setMinimumWidth(420);
    memInfo->setStyleSheet(QStringLiteral("color: #0000ff; font-weight: bold; font-size: 22px;"));
    top->addWidget(memInfo, 1);
    resize(1000, 640);

    connect(cbCardType, &QComboBox::currentIndexChanged, this, [this] { guard([this] { cbCardTypeChange(); }); });
    connect(EdtCardCode, &QLineEdit::returnPressed, this, [this] { guard([this] { btnFindClick(); }); });
    connect(btnFind, &QPushButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    connect(btnModPwd, &QPushButton::clicked, this, [this] { guard([this] { btnModPwdClick(); }); });
    connect(btnDetail, &QPushButton::clicked, this, [this] { guard([this] { btnDetailClick(); }); });
    connect(btnFinger, &QPushButton::clicked, this, [this] { guard([this] { btnFingerClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    connect(keys, &QButtonGroup::idClicked, this, [this](int id) { keyClick(id); });
}

TFrmCs_FindCardInfo::~TFrmCs_FindCardInfo()
{
    // A cache number below zero means FormShow made no cache. The handler goes first because its
    // lambda holds this window's pointer. Nothing may be thrown out of a destructor, as that would
    // end the program.
    if (m_cache >= 0) {
        try {
            ctx().devices().fingerprint().OnCapture = nullptr;
            ctx().devices().fingerprint().freeTemplateCache(m_cache);
        } catch (...) { // the engine's own failures at the end are of no use to anyone
        }
    }
}

// The setting is read from the open system dataset at each call; a closed or empty dataset counts
// as not in use.
bool TFrmCs_FindCardInfo::fingerprintsInUse() const
{
    const Dataset& sys = ctx().cyDm().qrySys_System;
    return sys.isOpen() && !sys.isEmpty() && sys.text(QStringLiteral("isLsMemberInFd")).trimmed() == u"k";
}

void TFrmCs_FindCardInfo::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    if (fingerprintsInUse()) {
        FingerprintEngine& engine = ctx().devices().fingerprint();
        m_cache = engine.createTemplateCache();
        // The handler is in place before the engine starts, so a capture has somewhere to go as
        // soon as the engine runs.
        engine.OnCapture = [this](bool ok, const QString& t) { guard([&] { FingerCapture(ok, t); }); };
        // initEngine reports success as 0. On failure m_engineActive stays false, which makes
        // btnFingerClick start no capture and FormClose skip endEngine; the rest of the window
        // still works.
        m_engineActive = engine.initEngine() == 0;
        if (!m_engineActive)
            ctx().prompt().warn(QStringLiteral("指纹仪初始化失败!"));
    }
    {
        // Moving to index 0 would run cbCardTypeChange by signal only if another index was
        // current. Blocking the signal and calling it by hand below runs it exactly once in either
        // case.
        const QSignalBlocker quiet(cbCardType);
        cbCardType->setCurrentIndex(0);
    }
    cbCardTypeChange();
    EdtCardCode->setFocus();
}

LookupKind TFrmCs_FindCardInfo::kind() const
{
    // An empty selection has index -1, which is raised to 0 and so read as Member.
    return LookupKind(qMax(0, cbCardType->currentIndex()));
}

void TFrmCs_FindCardInfo::cbCardTypeChange()
{
    memInfo->clear();
    // The old result must go with the old kind: btnDetailClick pairs m_found.key with the kind now
    // chosen, and a key from one table means nothing in another's view.
    m_found = {};
    const LookupKind k = kind();
    btnModPwd->setVisible(k == LookupKind::Member || k == LookupKind::JiCiCard);
    if (k != LookupKind::JiFenCard)
        btnDetail->setVisible(k != LookupKind::Staff);
}

void TFrmCs_FindCardInfo::btnFindClick()
{
    // Both buttons stay hidden until a card is found, so an unreachable head office or an unknown
    // number leaves nothing to act on.
    btnDetail->hide();
    btnModPwd->hide();
    const LookupKind k = kind();
    // Staff cards are read from the branch database, so they can be looked up while the head
    // office is unreachable.
    if (k != LookupKind::Staff && !HeadOfficeReady(ctx()))
        return;
    m_found = m_logic.search(k, EdtCardCode->text());
    if (!m_found.found) {
        ctx().prompt().warn(QStringLiteral("卡不存在!"));
        return;
    }
    if (k != LookupKind::Staff) {
        btnDetail->show();
        // Points cards have a detail view but no password to change, so for them this button
        // remains hidden.
        btnModPwd->setVisible(k != LookupKind::JiFenCard);
    }
    for (const QString& line : m_found.lines)
        memInfo->appendPlainText(line);
}

void TFrmCs_FindCardInfo::btnDetailClick()
{
    if (!HeadOfficeReady(ctx()))
        return;
    if (!m_found.found) {
        ctx().prompt().warn(QStringLiteral("请先点查询按钮!"));
        return;
    }
    // The entries are indexed by LookupKind: Member 0 gives IdCard, JiFenCard 2 gives JiFenCard.
    // Staff is 3, past the end, and the bound check below opens no view for it.
    static const char* groups[] = {"IdCard", "JiCiCard", "JiFenCard"};
    const int k = int(kind());
    if (k <= 2)
        ShowClientView(ctx(), QLatin1String(groups[k]), m_found.key, this);
}

void TFrmCs_FindCardInfo::btnModPwdClick()
{
    const LookupKind k = kind();
    if (k != LookupKind::Member && k != LookupKind::JiCiCard)
        return;
    if (!HeadOfficeReady(ctx()))
        return;
    // Filled in by the logic only for the Ambiguous result, where it holds the whole warning text.
    QString ambiguous;
    switch (m_logic.changePassword(k, EdtCardCode->text(), EdtPassword->text(), EdtNewPassword->text(),
                                   EdtNewPasswordOk->text(), &ambiguous)) {
    case PasswordChange::NoCard:
        ctx().prompt().warn(QStringLiteral("此会员卡不存在!"));
        break;
    case PasswordChange::Ambiguous:
        ctx().prompt().warn(ambiguous);
        break;
    case PasswordChange::WrongOld:
        ctx().prompt().warn(QStringLiteral("旧密码不正确!"));
        break;
    case PasswordChange::Mismatch:
        ctx().prompt().warn(QStringLiteral("新密码两次输入不一样!"));
        break;
    case PasswordChange::EmptyNew:
        ctx().prompt().warn(QStringLiteral("新密码不能为空!"));
        EdtNewPassword->setFocus();
        break;
    case PasswordChange::Changed:
        break;
    }
}

void TFrmCs_FindCardInfo::keyClick(int id)
{
    // The keypad types into whichever box has the window's focus, which requires that a tap on a
    // key leaves the focus where it was. With the focus elsewhere the tap is ignored.
    QWidget* f = focusWidget();
    QLineEdit* field = nullptr;
    for (QLineEdit* e : {EdtCardCode, EdtPassword, EdtNewPassword})
        if (f == e)
            field = e;
    if (!field)
        return;
    const QString text = field->text().trimmed();
    if (id == KeypadClear)
        field->clear();
    else if (id == KeypadLeft)
        field->setText(text.left(qMax(0, int(text.size()) - 1)));
    else
        field->setText(text + QString::number(id));
}

void TFrmCs_FindCardInfo::btnFingerClick()
{
    if (!fingerprintsInUse()) {
        ctx().prompt().warn(QStringLiteral("本场不支持指纹会员卡!"));
        return;
    }
    // This only starts the capture. The result arrives later through OnCapture, which calls
    // FingerCapture.
    if (m_engineActive)
        ctx().devices().fingerprint().beginCapture();
}

void TFrmCs_FindCardInfo::FingerCapture(bool actionResult, const QString& templateText)
{
    if (!actionResult || templateText.isEmpty() || !HeadOfficeReady(ctx()))
        return;
    // The captured template is compared with the stored ones, and a finger that matches none is
    // passed over without a message.
    const QString member = m_logic.memberOfFinger(ctx().devices().fingerprint(), templateText);
    if (member.isEmpty())
        return;
    // A fingerprint belongs to a stored-value member, whatever kind was chosen.
    if (kind() != LookupKind::Member)
        cbCardType->setCurrentIndex(int(LookupKind::Member));
    // If the kind had to be switched above, cbCardTypeChange has already run and cleared the
    // previous result. The member's key then goes into the number box, and the search finds it
    // because it compares the key column as well as the face number.
    EdtCardCode->setText(member);
    btnFindClick();
}

void TFrmCs_FindCardInfo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // The 9 key is the shortcut shown on the close button. In the boxes and the drop-down it is
    // ordinary input, so the focus decides.
    if (event->text() == u"9") {
        QWidget* f = focusWidget();
        const bool typing = f == cbCardType || f == EdtCardCode || f == EdtPassword || f == EdtNewPassword ||
                            f == EdtNewPasswordOk;
        if (!typing) {
            close();
            return;
        }
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

void TFrmCs_FindCardInfo::FormClose()
{
    // The engine is stopped before its handler is removed, and the flag is cleared so that a
    // second close does not stop it again. The template cache stays until the destructor.
    if (fingerprintsInUse() && m_engineActive) {
        FingerprintEngine& engine = ctx().devices().fingerprint();
        engine.endEngine();
        engine.OnCapture = nullptr;
        m_engineActive = false;
    }
    TFrmPub_UntLogoForm::FormClose();
}

} // namespace korvane
