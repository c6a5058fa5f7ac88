/*
 * Edits one stored-value card over the shared dataset ctx.cwDm().qryMember, with its pictures,
 * personal data and fingerprints. The constructor builds the pages and binds most boxes to fields;
 * FormShow then adds what depends on settings and data, such as card types, module rates and the
 * fingerprint engine, before it appends or loads a card. Passwords and points stay outside the
 * binding and reach StoredCardLogic through its Save struct. An enrolled finger puts its template
 * into the row and its picture into a file that waits for the save. The engine is started in
 * FormShow, stopped in closeEvent, and its template cache is freed in the destructor.
 */
#include "MemberDetail.h"

#include "CardFormLayout.h"
#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "devices/CardReaders.h"
#include "devices/Devices.h"
#include "devices/Fingerprint.h"
#include "devices/VisualCard.h"
#include "services/CardRules.h"
#include "ui/FieldBinder.h"
#include "ui/IdCardScan.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Caption and stored code of isBlankOut: "y" disabled, "n" in use, "g" reported lost, "d" waiting
// to be issued.
const CodeItems kBlankOut{{QStringLiteral("禁用"), QStringLiteral("y")},
                          {QStringLiteral("使用"), QStringLiteral("n")},
                          {QStringLiteral("挂失"), QStringLiteral("g")},
                          {QStringLiteral("待发卡"), QStringLiteral("d")}};
const CodeItems kJiFen{{QStringLiteral("不积分"), QStringLiteral("0")}, {QStringLiteral("参与积分"), QStringLiteral("1")}};
// Name parts of the three fingers, in the order of the finger combo. Index 0 gives the picture
// field ZhiWenOneImg and the template field ZkZhiWenOne, so the order and spelling are tied to the
// columns.
const char* const kFingers[3] = {"One", "Two", "Three"};


// Like the two helpers below, this returns a widget without a parent; it gets its owner when the
// caller puts it into a page's layout.
QComboBox* codeCombo(const QString& name, const CodeItems& items)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    fillCodeCombo(c, items);
    return c;
}

QLineEdit* edit(const QString& name, bool readOnly = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QDateEdit* dateEdit(const QString& name)
{
    auto* d = new QDateEdit;
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// Returns no value when no outcome was reached: nothing to delete, a "no", no head office or a
// database error. Otherwise the caller gets the outcome itself and can tell a card that was kept
// from one that went. Only a real delete is logged.
std::optional<members::StoredCardLogic::DeleteOutcome> DeleteStoredCard(TFrmPub_UntLogoForm& window,
                                                                        members::StoredCardLogic& logic, Dataset& rows)
{
    AppContext& ctx = window.ctx();
    if (rows.isEmpty() || rows.state() == Dataset::State::Insert)
        return std::nullopt;
    if (!ctx.prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return std::nullopt;
    // Tested after the question and before the edit is cancelled, so an unreachable head office
    // costs the operator no input.
    if (!ctx.pubDm().openHeadOffice()) {
        ctx.prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
        return std::nullopt;
    }
    // The log text is put together now, while the row is still there to read; it is written only
    // after the delete.
    const QString chip = rows.text(QStringLiteral("MemberID"));
    const QString memo = QStringLiteral("卡芯编号:") + chip + u' ' + QStringLiteral("卡面编号:") +
                         rows.text(QStringLiteral("CardName")) + u' ' + QStringLiteral("客户姓名:") +
                         rows.text(QStringLiteral("MemberName")) + QStringLiteral(" 充值卡被删除");
    rows.cancel();
    members::StoredCardLogic::DeleteOutcome outcome;
    try {
        outcome = logic.DeleteCard(chip);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("deleting a stored-value card"), e);
        ctx.prompt().info(QStringLiteral("删除失败!"));
        return std::nullopt;
    }
    // The card is kept because it has a balance, points, consumption or a supplementary card; the
    // outcome still goes back so that the editor stays open.
    if (outcome == members::StoredCardLogic::DeleteOutcome::HoldsValue)
        ctx.prompt().info(QStringLiteral("该卡有余额、积分、消费记录或副卡,不能删除!"));
    if (outcome == members::StoredCardLogic::DeleteOutcome::Deleted)
        window.WriteOperateLog(QStringLiteral("HK"), memo, QStringLiteral("充值卡"));
    return outcome;
}

TFrmHy_MemberDetail::TFrmHy_MemberDetail(AppContext& ctx, QWidget* parent)
    : TFrmHY_CardEditorBase(ctx, QString::fromLatin1(cardkind::IdCard), parent),
      m_logic(ctx.cwDm().qryMember, qryImage), m_binder(new FieldBinder(&ctx.cwDm().qryMember, this))
{
    setObjectName(QStringLiteral("TFrmHy_MemberDetail"));
    setWindowTitle(QStringLiteral("充值卡管理"));
    resize(1000, 700);
    // An edit of a stored card stays in the list's rows when the editor closes.
    setCloseKeepsEdits(true);
    buildToolbar(QStringLiteral("  >> 所有的输入不能包含 | 字符 "), true, QStringLiteral("Esc 退出"));

    pgc->setTabText(0, QStringLiteral("基本信息"));
    // The tabs are added in the order in which they appear, and the binder is shared by the basic
    // and personal pages, so one refresh covers both.
    buildBasicPage(TabSheet1);
    addPicturePage(QStringLiteral("客户照片"), false);
    addPicturePage(QStringLiteral("客户签名"), true);
    auto* person = new QWidget;
    person->setObjectName(QStringLiteral("TabSheet4"));
    buildPersonPage(person);
    pgc->addTab(person, QStringLiteral("相关信息"));
    auto* finger = new QWidget;
    finger->setObjectName(QStringLiteral("TabSheet5"));
    buildFingerPage(finger);
    pgc->addTab(finger, QStringLiteral("会员指纹"));
}

TFrmHy_MemberDetail::~TFrmHy_MemberDetail()
{
    // The cache exists only if FormShow created it. An exception must not leave a destructor, so a
    // failure to free it is logged and goes no further.
    if (m_fpCache) {
        try {
            ctx().devices().fingerprint().freeTemplateCache(m_fpCache);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("freeing the fingerprint cache"), e);
        }
    }
}

Dataset& TFrmHy_MemberDetail::cardRows()
{
    return ctx().cwDm().qryMember;
}

// Reads the box and not the row, so a number typed but not yet saved is already used for the
// fingerprint file and the visual card.
QString TFrmHy_MemberDetail::chipNumber() const
{
    return EdtCardCode->text().trimmed();
}

void TFrmHy_MemberDetail::buildBasicPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    int row = 0, col = 0;
    // Places three caption and field pairs in a row, which makes six grid columns. The seventh
    // field, for example, lands in row 2, columns 0 and 1. The counters row and col live on after
    // the last field and position the rates below.
    auto add = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
        if (++col == 3) {
            col = 0;
            ++row;
        }
        return w;
    };
    FieldBinder& b = *m_binder;
    EdtCardCode = edit(QStringLiteral("EdtCardCode"));
    EdtCardCode->setContextMenuPolicy(Qt::NoContextMenu);
    b.bindText(EdtCardCode, QStringLiteral("MemberID"), 32);
    add(QStringLiteral("卡芯编号"), EdtCardCode);
    EdtCardName = edit(QStringLiteral("EdtCardName"));
    b.bindText(EdtCardName, QStringLiteral("CardName"), 32);
    add(QStringLiteral("卡面编号"), EdtCardName);
    EdtMemberName = edit(QStringLiteral("EdtMemberName"));
    b.bindText(EdtMemberName, QStringLiteral("MemberName"), 50);
    add(QStringLiteral("客户姓名"), EdtMemberName);
    // The card type is not bound here: its items come from the database, so FormShow fills the
    // combo and hands over the binder at that point.
    CmbCardType = new QComboBox;
    CmbCardType->setObjectName(QStringLiteral("CmbCardType"));
    add(QStringLiteral("卡类型"), CmbCardType);
    add(QStringLiteral("卡状态"), codeCombo(QStringLiteral("CmbBlankOut"), kBlankOut));
    // The lookup works only after add, because putting the combo into the grid is what makes it a
    // child of the page.
    b.bindCombo(page->findChild<QComboBox*>(QStringLiteral("CmbBlankOut")), QStringLiteral("isBlankOut"));
    auto* jf = codeCombo(QStringLiteral("CmbCalJiFen"), kJiFen);
    b.bindCombo(jf, QStringLiteral("isCalJiFenAndAgio"));
    add(QStringLiteral("参与积分"), jf);
    auto* qz = codeCombo(QStringLiteral("CmbQianZhang"), PlainCodeItems({QStringLiteral("是"), QStringLiteral("否")}));
    b.bindCombo(qz, QStringLiteral("isQianZhangXiaoFei"));
    add(QStringLiteral("欠帐消费"), qz);
    auto* sex = codeCombo(QStringLiteral("CmbSex"), PlainCodeItems({QStringLiteral("男"), QStringLiteral("女")}));
    b.bindCombo(sex, QStringLiteral("Sex"));
    add(QStringLiteral("性别"), sex);
    // Creates, binds and places a text box in one go; ro makes it display-only for values that the
    // operator must not type.
    auto text = [&](const QString& caption, const QString& name, const QString& field, bool ro = false) {
        auto* e = edit(name, ro);
        b.bindText(e, field);
        add(caption, e);
        return e;
    };
    auto date = [&](const QString& caption, const QString& name, const QString& field) {
        auto* d = dateEdit(name);
        b.bindDate(d, field);
        add(caption, d);
    };
    date(QStringLiteral("出生日期"), QStringLiteral("EdtBirthday"), QStringLiteral("Birthday"));
    text(QStringLiteral("手机号码"), QStringLiteral("EdtPhone"), QStringLiteral("Phone"));
    text(QStringLiteral("地址"), QStringLiteral("EdtAddress"), QStringLiteral("Address"));
    text(QStringLiteral("邮编"), QStringLiteral("EdtPostCode"), QStringLiteral("PostCode"));
    text(QStringLiteral("Email"), QStringLiteral("EdtEmailCode"), QStringLiteral("EmailCode"));
    text(QStringLiteral("备注"), QStringLiteral("EdtMemo"), QStringLiteral("Memo"));
    // Neither password box is bound to a field. What is typed goes to the check and to SaveCard,
    // and never lands in the row through the binder.
    EdtPassword = edit(QStringLiteral("EdtPassword"));
    EdtPassword->setEchoMode(QLineEdit::Password);
    add(QStringLiteral("充值卡密码"), EdtPassword);
    EdtRepeatPassword = edit(QStringLiteral("EdtRepeatPassword"));
    EdtRepeatPassword->setEchoMode(QLineEdit::Password);
    add(QStringLiteral("充值卡确认密码"), EdtRepeatPassword);
    date(QStringLiteral("办卡日期"), QStringLiteral("EdtCreateDate"), QStringLiteral("CreateDate"));
    date(QStringLiteral("开始日期"), QStringLiteral("EdtStartDate"), QStringLiteral("CreateDate"));
    date(QStringLiteral("有效日期"), QStringLiteral("EdtEndDate"), QStringLiteral("EndDate"));
    text(QStringLiteral("介绍人卡号"), QStringLiteral("EdtGdCardNo"), QStringLiteral("GdCardNo"));
    auto* paper = codeCombo(QStringLiteral("CmbPaperType"), PlainCodeItems(CardPaperTypes()));
    b.bindCombo(paper, QStringLiteral("PaperTypeID"));
    add(QStringLiteral("证件类型"), paper);
    text(QStringLiteral("证件号码"), QStringLiteral("EdtPaperTypeName"), QStringLiteral("PaperTypeName"));
    // The name box is read-only, so the person can be changed only through the "..." button, which
    // opens the choice.
    auto picker = [&](const QString& caption, const QString& name, const QString& field, const QString& button,
                      std::function<void()> f) {
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        auto* e = edit(name, true);
        b.bindText(e, field);
        QPushButton* btn = makeButton(button, QStringLiteral("..."), f);
        btn->setFixedWidth(36);
        h->addWidget(e);
        h->addWidget(btn);
        add(caption, box);
        return e;
    };
    EdtSalerName = picker(QStringLiteral("推销员"), QStringLiteral("EdtSalerName"), QStringLiteral("SalerName"),
                          QStringLiteral("btnChoiceSaler"), [this] { btnChoiceSalerClick(); });
    EdtAdviserName = picker(QStringLiteral("会籍顾问"), QStringLiteral("EdtAdviserName"), QStringLiteral("AdviserName"),
                            QStringLiteral("btnAdviserName"), [this] { btnAdviserNameClick(); });
    // Balance and total top-ups are shown read-only, as they are not entered by hand in this
    // window.
    auto* money = edit(QStringLiteral("EdtSumMoney"), true);
    b.bindMoney(money, QStringLiteral("SumMoney"));
    add(QStringLiteral("卡中现金"), money);
    // Points are shown from the row but never written into it: a change is a movement.
    EdtJiFen = edit(QStringLiteral("EdtJiFen"), true);
    add(QStringLiteral("当前积分"), EdtJiFen);
    auto* total = edit(QStringLiteral("EdtQtdXfMoney"), true);
    b.bindMoney(total, QStringLiteral("QtdXfMoney"));
    add(QStringLiteral("累计充值"), total);
    text(QStringLiteral("最近消费日期"), QStringLiteral("EdtPrvRealDate"), QStringLiteral("PrvRealDate"), true);
    text(QStringLiteral("操作员"), QStringLiteral("EdtOperator"), QStringLiteral("Operator"), true);
    // Ten rate editors are created hidden, because the active modules are not known yet; bindRates
    // later shows and binds as many as there are modules. The labels get the page as parent at
    // once, so they can be found by name.
    for (int i = 1; i <= 10; ++i) {
        auto* label = new QLabel(QStringLiteral("折扣率"), page);
        label->setObjectName(QStringLiteral("LblRate%1").arg(i));
        auto* e = edit(QStringLiteral("EdtRate%1").arg(i));
        e->setToolTip(QStringLiteral("<=1"));
        label->hide();
        e->hide();
        RateEdits << e;
    }
    // Rate editors sit in rows of their own below the fields.
    for (int i = 0; i < 10; ++i) {
        QLabel* label = page->findChild<QLabel*>(QStringLiteral("LblRate%1").arg(i + 1));
        // Three to a row, starting one row below the last field row: the tenth editor (i = 9) goes
        // to row + 4, column pair 0.
        const int r = row + 1 + i / 3, c = i % 3;
        grid->addWidget(label, r, c * 2);
        grid->addWidget(RateEdits[i], r, c * 2 + 1);
    }
    auto* media = new QHBoxLayout;
    for (QPushButton* b : makeMediumWriters(QStringLiteral("写可视卡(Star TCP300)    ")))
        media->addWidget(b);
    // The ten rates end in row + 4, so row + 5 is the first free one. More rate editors would need
    // this number and the stretch row moved down.
    grid->addLayout(media, row + 5, 0, 1, 6);
    grid->setRowStretch(row + 6, 1);
}

void TFrmHy_MemberDetail::buildPersonPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    int n = 0;
    // Two pairs to a row, counted by n: with n = 5 the field goes to row 2, columns 2 and 3.
    auto place = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption), n / 2, (n % 2) * 2);
        grid->addWidget(w, n / 2, (n % 2) * 2 + 1);
        ++n;
    };
    FieldBinder& b = *m_binder;
    auto combo = [&](const QString& caption, const QString& name, const QString& field, const QStringList& items) {
        auto* c = codeCombo(name, PlainCodeItems(items));
        b.bindCombo(c, field);
        place(caption, c);
    };
    // The object name is "Edt" plus the field name, so HeightBMI becomes EdtHeightBMI.
    auto text = [&](const QString& caption, const QString& field) {
        auto* e = edit(QStringLiteral("Edt") + field);
        b.bindText(e, field);
        place(caption, e);
    };
    combo(QStringLiteral("星座"), QStringLiteral("CmbXingZuo"), QStringLiteral("XingZuo"), StarSigns());
    combo(QStringLiteral("属相"), QStringLiteral("CmbShuXiang"), QStringLiteral("ShuXiang"), ZodiacAnimals());
    combo(QStringLiteral("血型"), QStringLiteral("CmbXuXing"), QStringLiteral("XuXing"),
          {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("AB"), QStringLiteral("O")});
    text(QStringLiteral("身高/体重/身体"), QStringLiteral("HeightBMI"));
    text(QStringLiteral("三围"), QStringLiteral("SanWeiDu"));
    text(QStringLiteral("血压"), QStringLiteral("XuYa"));
    text(QStringLiteral("脉搏"), QStringLiteral("MaiBo"));
    text(QStringLiteral("QQ号码"), QStringLiteral("QQCode"));
    text(QStringLiteral("MSN号码"), QStringLiteral("MSNCode"));
    text(QStringLiteral("职业"), QStringLiteral("ZhiYe"));
    text(QStringLiteral("生活习惯"), QStringLiteral("LifeXiGuan"));
    text(QStringLiteral("座机电话"), QStringLiteral("HomePhone"));
    // The paper type and number are also on the basic page and bound to the same fields. The
    // suffix 2 keeps the object names distinct, so a lookup by name stays unambiguous.
    combo(QStringLiteral("证件类型"), QStringLiteral("CmbPaperType2"), QStringLiteral("PaperTypeID"), CardPaperTypes());
    auto* paperNo = edit(QStringLiteral("EdtPaperTypeName2"));
    b.bindText(paperNo, QStringLiteral("PaperTypeName"));
    place(QStringLiteral("证件号码"), paperNo);
    text(QStringLiteral("籍贯"), QStringLiteral("JiGuan"));
    text(QStringLiteral("车牌号码"), QStringLiteral("CarCode"));
    text(QStringLiteral("喜欢称呼"), QStringLiteral("ChengHu"));
    text(QStringLiteral("信仰"), QStringLiteral("XinYang"));
    text(QStringLiteral("禁忌"), QStringLiteral("JinJi"));
    text(QStringLiteral("兴趣爱好"), QStringLiteral("XingQHH"));
    grid->setRowStretch(n / 2 + 1, 1);
}

void TFrmHy_MemberDetail::buildFingerPage(QWidget* page)
{
    auto* box = new QVBoxLayout(page);
    auto* images = new QHBoxLayout;
    // The three labels must exist before the combo is connected, since its handler shows and hides
    // them.
    for (int k = 0; k < 3; ++k) {
        ZhiWenImg[k] = new QLabel;
        ZhiWenImg[k]->setObjectName(QStringLiteral("ZhiWen%1Img").arg(QLatin1String(kFingers[k])));
        ZhiWenImg[k]->setFixedSize(200, 240);
        ZhiWenImg[k]->setFrameShape(QFrame::Box);
        images->addWidget(ZhiWenImg[k]);
    }
    box->addLayout(images);
    auto* row = new QHBoxLayout;
    EdtZhiWenType = new QComboBox;
    EdtZhiWenType->setObjectName(QStringLiteral("EdtZhiWenType"));
    EdtZhiWenType->addItems({QStringLiteral("指纹一"), QStringLiteral("指纹二"), QStringLiteral("指纹三")});
    // Connected after the items are added, so filling the combo does not trigger the handler;
    // FormShow makes the first call itself.
    connect(EdtZhiWenType, &QComboBox::currentIndexChanged, this, [this] { EdtZhiWenTypeClick(); });
    btnRecond = new QPushButton(QStringLiteral("登记(同一手指按两次指纹)"));
    btnRecond->setObjectName(QStringLiteral("btnRecond"));
    connect(btnRecond, &QPushButton::clicked, this, [this] { guard([this] { btnRecondClick(); }); });
    row->addWidget(EdtZhiWenType);
    row->addWidget(btnRecond);
    row->addStretch();
    box->addLayout(row);
    box->addStretch();
}

// The system setting turns fingerprints on with "m" or "k". Any other value, or a settings dataset
// that is not open, means off.
bool TFrmHy_MemberDetail::fingerprintsOn() const
{
    Dataset& sys = ctx().cyDm().qrySys_System;
    const QString v = sys.isOpen() ? sys.text(QStringLiteral("isLsMemberInFd")) : QString();
    return v == QLatin1String("m") || v == QLatin1String("k");
}

// The order matters: card types and number settings are ready before a card is appended or loaded,
// and rates are bound last, just ahead of the refresh that fills them.
void TFrmHy_MemberDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    if (!InitBusinessDate()) {
        // The service told the operator which setting is wrong; this window cannot save.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    guard([this] {
        fillCardTypes(CmbCardType, *m_binder);
        pgc->setCurrentIndex(0);
        // The cache is created before the engine starts and is freed by the destructor even when
        // the start fails. m_fpRunning is set only after a successful start, so closeEvent does
        // not stop an engine that never ran.
        if (fingerprintsOn()) {
            FingerprintEngine& fp = ctx().devices().fingerprint();
            EdtZhiWenTypeClick();
            m_fpCache = fp.createTemplateCache();
            if (fp.initEngine() != 0)
                ctx().prompt().info(QStringLiteral("指纹仪初始化失败!"));
            else
                m_fpRunning = true;
            // The callback holds this window, so FormClose has to take it out again before the
            // window is gone.
            fp.OnCapture = [this](bool ok, const QString& t) { guard([&] { fingerCaptured(ok, t); }); };
        }
        applyNumberSettings({EdtCardCode}, EdtCardName);
        // The points box has no field binding, so it needs this setup of its own.
        setUpPointsBox(EdtJiFen);
        // A card added from "Pre" has no list behind it: there is nothing to step through, and the
        // card is appended to an empty dataset.
        if (OpenedFrom == QLatin1String("Pre") && EditMode == QLatin1String("add")) {
            btnPre->hide();
            btnNext->hide();
            m_logic.OpenEmpty();
        }
        if (EditMode == QLatin1String("add"))
            InitNewMemberCard();
        else
            LoadCardImages();
        // Activation starts once the card is loaded. The same flag is read again by BtnSaveClick,
        // which passes it on as s.activate.
        if (ActivatePreIssued == QLatin1String("y"))
            m_logic.BeginActivation();
        bindRates();
        m_binder->refresh();
    });
}

// Gives each module, in the order returned, one of the prepared editors; modules beyond the tenth
// get none. The field name is the module's businessType followed by "Rate", so a module XX needs a
// column XXRate in the row.
void TFrmHy_MemberDetail::bindRates()
{
    const QList<members::RateModule> modules = members::RateModules(ctx().branch());
    for (int i = 0; i < modules.size() && i < 10; ++i) {
        QLabel* label = findChild<QLabel*>(QStringLiteral("LblRate%1").arg(i + 1));
        label->setText(modules[i].name + QStringLiteral("折扣率"));
        label->show();
        RateEdits[i]->show();
        m_binder->bindMoney(RateEdits[i], modules[i].businessType + QStringLiteral("Rate"));
    }
}

void TFrmHy_MemberDetail::InitNewMemberCard()
{
    pgc->setCurrentIndex(0);
    // The new row must be current before the refresh and the picture loading, which both read from
    // it.
    m_logic.AppendNewCard(saveStamp(), ctx().clock().now());
    m_binder->refresh();
    // With the setting at "r" the chip number cannot be typed and the focus goes to the face
    // number instead. The box is enabled again otherwise, because the window may be reused for
    // several new cards.
    if (ReadIniValue(QStringLiteral("Member"), QStringLiteral("isCardCodeChange")) == QLatin1String("r")) {
        EdtCardCode->setEnabled(false);
        EdtCardName->setFocus();
    } else {
        EdtCardCode->setEnabled(true);
        EdtCardCode->setFocus();
    }
    LoadCardImages();
}

void TFrmHy_MemberDetail::LoadCardImages()
{
    // The name box gets the focus only while its page is in front; on another page the operator's
    // place is kept.
    if (pgc->currentIndex() == 0)
        EdtMemberName->setFocus();
    loadCardImages();
    showCard();
}

// Used after loading and also after a save, where the boxes are shown anew without loading the
// pictures again.
void TFrmHy_MemberDetail::showCard()
{
    showCardBoxes({EdtCardCode}, EdtPassword, EdtRepeatPassword);
    for (int k = 0; k < 3; ++k) {
        // Without an open picture dataset the finger gets empty bytes, so no field is read from a
        // closed dataset.
        const QByteArray bytes = qryImage.isOpen()
                                     ? qryImage.value(QStringLiteral("ZhiWen%1Img").arg(QLatin1String(kFingers[k]))).toByteArray()
                                     : QByteArray();
        ShowPicture(ZhiWenImg[k], bytes);
    }
}

// The path is check, collect, save. MemberSaveCheck refuses bad input first, then the unbound
// values are gathered into the Save struct, and runSave carries out the write. Every return before
// runSave leaves the card unsaved and the window open.
void TFrmHy_MemberDetail::BtnSaveClick()
{
    if (!headOfficeOpen())
        return;
    Dataset& m = ctx().cwDm().qryMember;
    members::CardSaveInput in{EdtMemberName->text(), EdtCardName->text(), EdtCardCode->text(),
                              CmbCardType->currentData().toString(), EdtPassword->text(),
                              EdtRepeatPassword->text(), {}};
    // The check is told whether the row is being inserted or edited, as a new card and a changed
    // one are two cases for it.
    const QString refusal =
        members::MemberSaveCheck(ctx().headOffice(), in, m.state() == Dataset::State::Insert,
                                 m.state() == Dataset::State::Edit);
    if (!refusal.isEmpty()) {
        // The boxes are matched by the exact refusal text, so a message reworded in
        // MemberSaveCheck must be changed here too or its box is no longer found.
        showRefusal(refusal, {{QStringLiteral("请输入客户姓名!"), EdtMemberName},
                              {QStringLiteral("请选择卡类型!"), CmbCardType},
                              {QStringLiteral("两次密码输入不等,请重输!"), EdtRepeatPassword},
                              {QStringLiteral("卡面编号重复,请重输!"), EdtCardName}});
        return;
    }
    members::StoredCardLogic::Save s;
    s.chipNo = EdtCardCode->text();
    s.password = EdtPassword->text();
    s.repeat = EdtRepeatPassword->text();
    s.cardTypeName = CmbCardType->currentText();
    // Tells the logic whether the card itself has been written in this window; the flag is the
    // text "y".
    s.cardWritten = CardWritten == QLatin1String("y");
    // The typed points are read here because they have no binding; input that cannot be accepted
    // stops the save before anything is written.
    if (!readTypedPoints(s.points))
        return;
    s.pictures = pendingPictures();
    s.activate = ActivatePreIssued == QLatin1String("y");
    s.stamp = saveStamp();
    // Both lambdas hold s by reference, so they may run only during this call. The second one
    // clears the activation flag, so that a further save in the same window is an ordinary one.
    const auto outcome = runSave(
        QStringLiteral("saving a stored-value card"), [&] { return m_logic.SaveCard(s); },
        [&] {
            if (s.activate)
                ActivatePreIssued = QStringLiteral("n");
            showCard();
        },
        QStringLiteral("保存失败,卡号重复!"));
    // The face number can be taken by another card between the check above and the write, so this
    // outcome needs its own focus.
    if (outcome == members::CardSaveOutcome::FaceNumberTaken)
        EdtCardName->setFocus();
}

void TFrmHy_MemberDetail::btnDelClick()
{
    const std::optional<members::StoredCardLogic::DeleteOutcome> outcome =
        DeleteStoredCard(*this, m_logic, ctx().cwDm().qryMember);
    // Any outcome other than HoldsValue closes the editor, since the card is then no longer there
    // to edit. No value at all, after a "no" or an error, keeps it open.
    if (outcome && *outcome != members::StoredCardLogic::DeleteOutcome::HoldsValue)
        accept();
}

void TFrmHy_MemberDetail::btnAddClick()
{
    if (!refuseUnsaved(QStringLiteral("请先保存,再新增!")))
        InitNewMemberCard();
}

void TFrmHy_MemberDetail::btnCardScanClick()
{
    scanIdCard(cardkind::IdCard, *m_binder);
}

void TFrmHy_MemberDetail::btnIcWriteClick()
{
    // Pairs of a value and the message for when it is empty: name, face number and card type are
    // needed before a chip number is written into MemberID.
    icWriteInto({{EdtMemberName->text(), QStringLiteral("请先输入客户姓名!")},
                 {EdtCardName->text(), QStringLiteral("请先输卡面编号!")},
                 {CmbCardType->currentData().toString(), QStringLiteral("请先选择卡类型!")}},
                QStringLiteral("MemberID"), *m_binder);
}

void TFrmHy_MemberDetail::btnVisualCardClick()
{
    // The chip number comes first in the list of required values; the printed lines are built by
    // the lambda from the boxes and the current row.
    printVisualCard({{chipNumber(), QStringLiteral("请先输入卡号!")},
                     {EdtCardName->text(), QStringLiteral("请先输入卡面编号!")},
                     {EdtMemberName->text(), QStringLiteral("请先输入客户姓名!")},
                     {CmbCardType->currentData().toString(), QStringLiteral("请先选择卡类型!")}},
                    [this] {
                        Dataset& m = ctx().cwDm().qryMember;
                        const QString points = m.money(QStringLiteral("JiFen")).toString(2);
                        // The same balance is printed as original value and as current balance,
                        // with 0 as the amount spent, because issuing a card is not a sale.
                        const QString money = m.money(QStringLiteral("SumMoney")).toString(2);
                        return VisualCardPointsLines(EdtMemberName->text(), CmbCardType->currentText(),
                                                     EdtCardName->text(), points)
                               << QStringList{QStringLiteral("卡中原值:") + money,
                                           QStringLiteral("本次消费:0"),
                                           QStringLiteral("当前余额:") + money,
                                           QStringLiteral("发卡日期:") + m.text(QStringLiteral("CreateDate")),
                                           QStringLiteral("卡有效期:") + m.text(QStringLiteral("EndDate"))};
                    });
}

// Only the picture of the chosen finger is visible; the combo index is the index into ZhiWenImg.
void TFrmHy_MemberDetail::EdtZhiWenTypeClick()
{
    for (int k = 0; k < 3; ++k)
        ZhiWenImg[k]->setVisible(k == EdtZhiWenType->currentIndex());
}

// Starts an enrolment that fingerCaptured completes with two presses. An enrolment still open in
// the engine is cancelled and the kept first press dropped, so that presses of two attempts are
// never paired.
void TFrmHy_MemberDetail::btnRecondClick()
{
    if (!fingerprintsOn()) {
        ctx().prompt().info(QStringLiteral("请在系统设置内设置支持指纹会员卡!"));
        return;
    }
    FingerprintEngine& fp = ctx().devices().fingerprint();
    if (fp.isRegister())
        fp.cancelEnroll();
    m_firstCapture.clear();
    m_enrolling = true;
    fp.beginCapture();
}

void TFrmHy_MemberDetail::fingerCaptured(bool ok, const QString& templateText)
{
    // Captures outside an enrolment are ignored. A bad capture returns with the state unchanged,
    // so a first press already taken is still kept.
    if (!m_enrolling || !ok || templateText.isEmpty())
        return;
    FingerprintEngine& fp = ctx().devices().fingerprint();
    // The same finger twice: the first press is kept, the second must match it.
    if (m_firstCapture.isEmpty()) {
        m_firstCapture = templateText;
        fp.beginCapture();
        return;
    }
    // The first press is taken out and the enrolment ended before the comparison. Two presses that
    // do not match therefore store nothing, and the operator has to press the button again.
    const QString first = std::exchange(m_firstCapture, QString());
    m_enrolling = false;
    if (!fp.verify(first, templateText))
        return;
    const int k = EdtZhiWenType->currentIndex();
    // The file name is built from the chip number and the finger. If none results, the method
    // stops before the row is touched, so no template is stored without its picture file being
    // possible.
    const QString file = members::CardImageFile(ctx().tempImageDir(), chipNumber(), QLatin1String(kFingers[k]));
    if (file.isEmpty())
        return;
    Dataset& m = ctx().cwDm().qryMember;
    // The template goes into the row as a pending edit and reaches the database with the next
    // save. The second finger, for example, uses ZkZhiWenTwo.
    m.edit();
    m.setValue(QStringLiteral("ZkZhiWen") + QLatin1String(kFingers[k]), templateText);
    // The engine gives a template, not a picture: the enrolment leaves a card of the finger.
    QImage img(200, 240, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is painted white before the text is drawn.
    img.fill(Qt::white);
    QPainter p(&img);
    p.drawText(img.rect(), Qt::AlignCenter, EdtZhiWenType->currentText() + QStringLiteral("\n已登记"));
    p.end();
    // The folder may not exist yet, and saving the image does not create it.
    QDir().mkpath(ctx().tempImageDir());
    // The file is registered for the save only once it has really been written. If writing fails,
    // the template stays in the row and the old picture on screen.
    if (img.save(file, "JPG")) {
        pictures().fingerFiles[k] = file;
        QFile f(file);
        ShowPicture(ZhiWenImg[k], f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
}

void TFrmHy_MemberDetail::closeEvent(QCloseEvent* event)
{
    // A failure to stop the engine is logged and the window closes all the same. The flag is then
    // cleared, so a second close event does not stop the engine again.
    if (m_fpRunning) {
        try {
            ctx().devices().fingerprint().endEngine();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("stopping the fingerprint engine"), e);
        }
        m_fpRunning = false;
    }
    TFrmHY_CardEditorBase::closeEvent(event);
}

void TFrmHy_MemberDetail::FormClose()
{
    // Removes the callback set in FormShow; a capture arriving later would otherwise call into a
    // window that no longer exists.
    if (fingerprintsOn())
        ctx().devices().fingerprint().OnCapture = nullptr;
    TFrmHY_CardEditorBase::FormClose();
}

} // namespace korvane
