/*
 * Runs a login window made of a number field, a password field and an on-screen digit pad.
 * CardPasswordForm owns the layout and the key routing and passes Enter, the pad's confirm key and
 * Esc to virtual handlers; TFrmCardLogo makes its widgets, calls layOutForm and answers those
 * handlers. An attempt goes through SetUser, which keeps the details of a failure, and a failure
 * that counts goes on to loginFailed. The counter of tries lives in AppContext and nothing here
 * resets it, so a second login window goes on with what the first one left.
 */
#include "CardLogo.h"

#include "BaseWindowParts.h"
#include "LoginLookup.h"
#include "TouchParts.h"
#include "services/OperatorPassword.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Masks with "*". A style sheet would do the same but builds a style-sheet style, which
// costs the login a noticeable part of its start.
class StarMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QLineEdit* maskedField(QWidget* parent, const QString& name, QStyle* maskStyle)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setStyle(maskStyle);
    e->setEchoMode(QLineEdit::Password);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    return e;
}

} // namespace

// ---- number and password form

QFormLayout* CardPasswordForm::layOutForm(int logoHeight, int keyWidth, int keyHeight,
                                          int logoWidth)
{
    SoftLogoImg = new QLabel(this);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    SoftLogoImg->setFixedSize(logoWidth, logoHeight);
    SoftLogoImg->setAlignment(Qt::AlignCenter);

    // The filter is what brings Enter to EdtCardNoEnter and EdtPassWordEnter; without it the key
    // would fall through to keyPressEvent, which drops it.
    EdtCardNo->installEventFilter(this);
    EdtPassWord->installEventFilter(this);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("工号卡号"), EdtCardNo);
    fields->addRow(QStringLiteral("密码"), EdtPassWord);

    // The digit goes to the field being typed in, so the keypad never takes the focus.
    m_keys = new QButtonGroup(this);
    btnInputControl = digitKeypad(
        this, m_keys, {QStringLiteral("btnKeyOk"), QStringLiteral("确定")}, keyWidth, keyHeight);
    connect(m_keys, &QButtonGroup::idClicked, this,
            [this](int id) { guard([this, id] { btnInputControlClick(id); }); });

    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SoftLogoImg, 0, Qt::AlignHCenter);
    layout->addLayout(fields);
    layout->addWidget(btnInputControl);
    layout->addWidget(BtnExit, 0, Qt::AlignRight);
    return fields;
}

void CardPasswordForm::showVenueLogo()
{
    const QPixmap logo = venueLogo(ctx());
    if (logo.isNull()) {
        SoftLogoImg->clear();
        return;
    }
    // The picture is fitted into the label without distortion: in the login's 360 by 120 label a
    // 600 by 400 logo becomes 180 by 120.
    SoftLogoImg->setPixmap(
        logo.scaled(SoftLogoImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CardPasswordForm::btnInputControlClick(int key)
{
    if (key == KeypadLeft) {
        Confirm();
        return;
    }
    typeKeypadKey(focusedField(focusWidget(), {EdtCardNo, EdtPassWord}), key);
}

void CardPasswordForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        BtnExitClick();
        return;
    }
    // Enter outside the two fields does nothing, not even press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool CardPasswordForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EdtCardNo || watched == EdtPassWord) && isEnterKeyPress(event)) {
        if (watched == EdtCardNo)
            guard([this] { EdtCardNoEnter(); });
        else
            guard([this] { EdtPassWordEnter(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// ---- the login

TFrmCardLogo::TFrmCardLogo(AppContext& ctx, QWidget* parent) : CardPasswordForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCardLogo"));
    setWindowTitle(QStringLiteral("登录"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    // Enter belongs to the two fields alone.
    setEnterMovesFocus(false);

    // QWidget::setStyle does not take ownership, so the window is made the parent and deletes the
    // style; one instance serves both fields.
    auto* maskStyle = new StarMaskStyle;
    maskStyle->setParent(this);
    EdtCardNo = maskedField(this, QStringLiteral("EdtCardNo"), maskStyle);
    EdtPassWord = maskedField(this, QStringLiteral("EdtPassWord"), maskStyle);
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    // A push button in a dialog is auto-default unless told otherwise and would then answer Enter.
    BtnExit->setAutoDefault(false);
    layOutForm(120, 64, 44);
    // focusNextChild in the two Enter handlers steps along this chain, from the number to the
    // password and on to the exit button.
    setTabOrder(EdtCardNo, EdtPassWord);
    setTabOrder(EdtPassWord, BtnExit);
}

void TFrmCardLogo::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtCardNo->setFocus();
    // Only the value "y" turns the pad off, and the two fields still take keys from a keyboard or
    // a reader.
    btnInputControl->setEnabled(
        ReadIniValue(QStringLiteral("Report"), QStringLiteral("isNotInputLoginCode")) != u"y");
    showVenueLogo();
    if (ctx().hasDataModules()) {
        Dataset& sys = ctx().cyDm().qrySys_System;
        // A venue not yet named keeps "登录" rather than an empty title bar.
        const QString venue =
            sys.isOpen() ? sys.text(QStringLiteral("HotelName")).trimmed() : QString();
        if (!venue.isEmpty())
            setWindowTitle(venue);
    }
}

// The lookup object ends with this call, so its two findings are copied into members:
// EdtCardNoEnter reads m_candidates and loginFailed reads m_noPassword. Both describe the latest
// call only, so SetUser must run before either is used.
bool TFrmCardLogo::SetUser()
{
    LoginLookup lookup(ctx().pubDm().qryLogin);
    const bool found = lookup.find(EdtCardNo->text(), EdtPassWord->text());
    m_candidates = lookup.candidates();
    m_noPassword = lookup.noPassword();
    return found;
}

void TFrmCardLogo::Confirm()
{
    if (SetUser()) {
        accept();
        return;
    }
    loginFailed();
}

void TFrmCardLogo::loginFailed()
{
    // A reference, so the decrement changes the context's own counter. Starting from 3, the first
    // two failures show a message and go back to the password field; the third reaches 0 and
    // rejects without a message.
    int& left = ctx().loginTriesLeft();
    --left;
    if (left <= 0) {
        reject();
        return;
    }
    ctx().prompt().info(m_noPassword ? OperatorNoPasswordMessage()
                                     : QStringLiteral("工号卡号或密码不正确,请重输!"));
    EdtPassWord->setFocus();
}

// Tries to log in with whatever the password field holds at that moment. A known number with an
// empty password that is not accepted costs no try and just moves on to the password; a number
// with no candidates costs one at once, and so does a wrong password already typed.
void TFrmCardLogo::EdtCardNoEnter()
{
    focusNextChild();
    if (SetUser()) {
        accept();
        return;
    }
    // The quick try is a real attempt unless it only lacked the password, so it cannot be
    // used to guess without limit.
    if (m_candidates == 0 || !EdtPassWord->text().isEmpty()) {
        loginFailed();
        return;
    }
    EdtPassWord->setFocus();
}

void TFrmCardLogo::EdtPassWordEnter()
{
    focusNextChild();
    Confirm();
}

void TFrmCardLogo::BtnExitClick()
{
    reject();
}

} // namespace korvane
