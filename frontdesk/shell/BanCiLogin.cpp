#include "BanCiLogin.h"

#include "DeskServices.h"
#include "ui/BaseWindowParts.h"
#include "ui/CodeEdit.h"
#include "ui/TouchParts.h"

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

constexpr int kShiftKeyOk = 10;
constexpr int kShiftKeyClear = 11;

bool isShiftLoginEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TFrmBanCiLogo::TFrmBanCiLogo(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryBanCi(&ctx.branch()),
      m_logic(qryBanCi, ctx.pubDm().qryLogin)
{
    setObjectName(QStringLiteral("TFrmBanCiLogo"));
    setWindowTitle(QStringLiteral("登录"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    setEnterMovesFocus(false);
    useTouchFont(this);

    SoftLogoImg = new QLabel(this);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    SoftLogoImg->setFixedSize(420, 140);
    SoftLogoImg->setAlignment(Qt::AlignCenter);

    EdtCardNo = touchField(this, QStringLiteral("EdtCardNo"), true);
    EdtPassWord = touchField(this, QStringLiteral("EdtPassWord"), true);
    for (QLineEdit* e : {EdtCardNo, EdtPassWord}) {
        e->installEventFilter(this);
        e->setMinimumHeight(48);
    }
    EdtBanCiName = new TCodeEdMlt(ctx.prompt(), this);
    EdtBanCiName->setObjectName(QStringLiteral("EdtBanCiName"));
    EdtBanCiName->setMinimumHeight(48);
    EdtBanCiName->setCodeQuery(&qryBanCi);
    EdtBanCiName->setReturnFieldName(QStringLiteral("BanCiName"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("工号卡号"), EdtCardNo);
    fields->addRow(QStringLiteral("密码"), EdtPassWord);
    fields->addRow(QStringLiteral("班次"), EdtBanCiName);

    btnInputControl = new QWidget(this);
    btnInputControl->setObjectName(QStringLiteral("btnInputControl"));
    auto* pad = new QGridLayout(btnInputControl);
    pad->setContentsMargins(0, 0, 0, 0);
    m_keys = new QButtonGroup(this);
    struct Key {
        int id;
        const char* name;
        const char* caption;
    };
    // Three columns filled top to bottom: 7 4 1 确定 | 8 5 2 0 | 9 6 3 清除.
    const Key keys[] = {
        {7, "btnKey7", "7"}, {8, "btnKey8", "8"},
        {9, "btnKey9", "9"}, {4, "btnKey4", "4"},
        {5, "btnKey5", "5"}, {6, "btnKey6", "6"},
        {1, "btnKey1", "1"}, {2, "btnKey2", "2"},
        {3, "btnKey3", "3"}, {kShiftKeyOk, "btnKeyOk", "确定"},
        {0, "btnKey0", "0"}, {kShiftKeyClear, "btnKeyClear", "清除"},
    };
    for (int i = 0; i < 12; ++i) {
        QPushButton* b = touchButton(btnInputControl, QString::fromLatin1(keys[i].name),
                                     QString::fromUtf8(keys[i].caption), 110, 64);
        pad->addWidget(b, i / 3, i % 3);
        m_keys->addButton(b, keys[i].id);
    }
    connect(m_keys, &QButtonGroup::idClicked, this,
            [this](int id) { guard([this, id] { btnInputControlClick(id); }); });

    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("退出"), 120, 56);
    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addWidget(SoftLogoImg, 0, Qt::AlignHCenter);
    layout->addLayout(fields);
    layout->addWidget(btnInputControl);
    layout->addWidget(BtnExit, 0, Qt::AlignRight);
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
    showLogo();

    QString module = ctx().moduleCode();
    if (ctx().hasDataModules()) {
        Dataset& config = ctx().cyDm().qrySys_Config;
        if (config.isOpen() && !config.isEmpty())
            module = config.text(QStringLiteral("MokuanID"));
    }
    guard([&] {
        const QString shift = preselectShift(m_logic.openShifts(module), now);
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

void TFrmBanCiLogo::showLogo()
{
    const QPixmap logo = venueLogo(ctx());
    if (logo.isNull()) {
        SoftLogoImg->clear();
        return;
    }
    SoftLogoImg->setPixmap(
        logo.scaled(SoftLogoImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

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
    int& left = ctx().loginTriesLeft();
    --left;
    if (left <= 0) {
        reject();
        return;
    }
    ctx().prompt().info(QStringLiteral("卡号或密码不正确,请重输!"));
    EdtPassWord->setFocus();
}

QLineEdit* TFrmBanCiLogo::focusedField() const
{
    QWidget* f = focusWidget();
    if (f == EdtCardNo)
        return EdtCardNo;
    if (f == EdtPassWord)
        return EdtPassWord;
    return nullptr;
}

void TFrmBanCiLogo::btnInputControlClick(int key)
{
    if (key == kShiftKeyOk) {
        Confirm();
        return;
    }
    QLineEdit* field = focusedField();
    if (!field)
        return;
    if (key == kShiftKeyClear)
        field->clear();
    else
        field->setText(field->text() + QString::number(key));
}

void TFrmBanCiLogo::BtnExitClick()
{
    reject();
}

void TFrmBanCiLogo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmBanCiLogo::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EdtCardNo || watched == EdtPassWord) && isShiftLoginEnter(event)) {
        if (watched == EdtCardNo)
            guard([this] { EdtCardNoEnter(); });
        else
            guard([this] { Confirm(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
