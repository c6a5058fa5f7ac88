#include "CardLogo.h"

#include "BaseWindowParts.h"
#include "LoginLookup.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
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

constexpr int kKeyOk = 10;
constexpr int kKeyClear = 11;

bool isEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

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

TFrmCardLogo::TFrmCardLogo(AppContext& ctx, QWidget* parent) : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCardLogo"));
    setWindowTitle(QStringLiteral("登录"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    // Enter belongs to the two fields alone.
    setEnterMovesFocus(false);

    SoftLogoImg = new QLabel(this);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    SoftLogoImg->setFixedSize(360, 120);
    SoftLogoImg->setAlignment(Qt::AlignCenter);

    auto* maskStyle = new StarMaskStyle;
    maskStyle->setParent(this);
    EdtCardNo = maskedField(this, QStringLiteral("EdtCardNo"), maskStyle);
    EdtPassWord = maskedField(this, QStringLiteral("EdtPassWord"), maskStyle);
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
    struct Key {
        int id;
        const char* name;
        QString caption;
    };
    const Key keys[] = {
        {7, "btnKey7", QStringLiteral("7")}, {8, "btnKey8", QStringLiteral("8")},
        {9, "btnKey9", QStringLiteral("9")}, {4, "btnKey4", QStringLiteral("4")},
        {5, "btnKey5", QStringLiteral("5")}, {6, "btnKey6", QStringLiteral("6")},
        {1, "btnKey1", QStringLiteral("1")}, {2, "btnKey2", QStringLiteral("2")},
        {3, "btnKey3", QStringLiteral("3")}, {kKeyOk, "btnKeyOk", QStringLiteral("确定")},
        {0, "btnKey0", QStringLiteral("0")}, {kKeyClear, "btnKeyClear", QStringLiteral("清除")},
    };
    for (int i = 0; i < 12; ++i) {
        auto* b = new QPushButton(keys[i].caption, btnInputControl);
        b->setObjectName(QString::fromLatin1(keys[i].name));
        // The digit goes to the field being typed in, so the keypad must never take focus.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(64, 44);
        pad->addWidget(b, i / 3, i % 3);
        m_keys->addButton(b, keys[i].id);
    }
    connect(m_keys, &QButtonGroup::idClicked, this,
            [this](int id) { guard([this, id] { btnInputControlClick(id); }); });

    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setAutoDefault(false);
    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SoftLogoImg, 0, Qt::AlignHCenter);
    layout->addLayout(fields);
    layout->addWidget(btnInputControl);
    layout->addWidget(BtnExit, 0, Qt::AlignRight);
    setTabOrder(EdtCardNo, EdtPassWord);
    setTabOrder(EdtPassWord, BtnExit);
}

void TFrmCardLogo::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtCardNo->setFocus();
    btnInputControl->setEnabled(
        ReadIniValue(QStringLiteral("Report"), QStringLiteral("isNotInputLoginCode")) != u"y");
    showLogo();
    if (ctx().hasDataModules()) {
        Dataset& sys = ctx().cyDm().qrySys_System;
        // A venue not yet named keeps "登录" rather than an empty title bar.
        const QString venue =
            sys.isOpen() ? sys.text(QStringLiteral("HotelName")).trimmed() : QString();
        if (!venue.isEmpty())
            setWindowTitle(venue);
    }
}

void TFrmCardLogo::showLogo()
{
    const QPixmap logo = venueLogo(ctx());
    if (logo.isNull()) {
        SoftLogoImg->clear();
        return;
    }
    SoftLogoImg->setPixmap(
        logo.scaled(SoftLogoImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool TFrmCardLogo::SetUser()
{
    LoginLookup lookup(ctx().pubDm().qryLogin);
    const bool found = lookup.find(EdtCardNo->text(), EdtPassWord->text());
    m_candidates = lookup.candidates();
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
    int& left = ctx().loginTriesLeft();
    --left;
    if (left <= 0) {
        reject();
        return;
    }
    ctx().prompt().info(QStringLiteral("工号卡号或密码不正确,请重输!"));
    EdtPassWord->setFocus();
}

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

QLineEdit* TFrmCardLogo::focusedField() const
{
    QWidget* f = focusWidget();
    if (f == EdtCardNo)
        return EdtCardNo;
    if (f == EdtPassWord)
        return EdtPassWord;
    return nullptr;
}

void TFrmCardLogo::btnInputControlClick(int key)
{
    if (key == kKeyOk) {
        Confirm();
        return;
    }
    QLineEdit* field = focusedField();
    if (!field)
        return;
    if (key == kKeyClear)
        field->clear();
    else
        field->setText(field->text() + QString::number(key));
}

void TFrmCardLogo::BtnExitClick()
{
    reject();
}

void TFrmCardLogo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    // Enter outside the two fields does nothing, not even press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmCardLogo::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EdtCardNo || watched == EdtPassWord) && isEnterKey(event)) {
        if (watched == EdtCardNo)
            guard([this] { EdtCardNoEnter(); });
        else
            guard([this] { EdtPassWordEnter(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
