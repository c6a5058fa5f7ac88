#include "MemberDetail.h"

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

const CodeItems kBlankOut{{QStringLiteral("禁用"), QStringLiteral("y")},
                          {QStringLiteral("使用"), QStringLiteral("n")},
                          {QStringLiteral("挂失"), QStringLiteral("g")},
                          {QStringLiteral("待发卡"), QStringLiteral("d")}};
const CodeItems kJiFen{{QStringLiteral("不积分"), QStringLiteral("0")}, {QStringLiteral("参与积分"), QStringLiteral("1")}};
const QStringList kXingZuo{
    QStringLiteral("白羊座(ARIES) 3.21-4.20"),       QStringLiteral("金牛座(TAURUS)4.21-5.20"),
    QStringLiteral("双子座(GEMINI)5.21-6.20"),       QStringLiteral("巨蟹座(CANER)6.21-7.20"),
    QStringLiteral("狮子座(LEO)7.21-8.20"),          QStringLiteral("处女座(VIRGO)8.21-9.20"),
    QStringLiteral("天秤座(LIBRA)9.21-10.20"),       QStringLiteral("天蝎座(SCORPIO)10.21-11.20"),
    QStringLiteral("射手座(SAGITTARIUS)11.21-12.20"), QStringLiteral("摩羯座(CAPRICORN)12.21-1.20"),
    QStringLiteral("水瓶座(AQUAOIUS)1.21-2.20"),     QStringLiteral("双鱼座(PISCES)2.21-3.20")};
const QStringList kShuXiang{QStringLiteral("鼠"), QStringLiteral("牛"), QStringLiteral("虎"), QStringLiteral("兔"),
                            QStringLiteral("龙"), QStringLiteral("蛇"), QStringLiteral("马"), QStringLiteral("羊"),
                            QStringLiteral("猴"), QStringLiteral("鸡"), QStringLiteral("狗"), QStringLiteral("猪")};
const char* const kFingers[3] = {"One", "Two", "Three"};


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

TFrmHy_MemberDetail::TFrmHy_MemberDetail(AppContext& ctx, QWidget* parent)
    : TFrmHY_CardEditorBase(ctx, QString::fromLatin1(cardkind::IdCard), parent),
      m_logic(ctx.cwDm().qryMember, qryImage), m_binder(new FieldBinder(&ctx.cwDm().qryMember, this))
{
    setObjectName(QStringLiteral("TFrmHy_MemberDetail"));
    setWindowTitle(QStringLiteral("充值卡管理"));
    resize(1000, 700);

    auto* tools = qobject_cast<QHBoxLayout*>(Panel1->layout());
    auto tool = [&](const QString& name, const QString& caption, std::function<void()> f) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, f] { guard(f); });
        if (tools)
            tools->insertWidget(tools->count() - 1, b);
        return b;
    };
    auto* notice = new QLabel(QStringLiteral("  >> 所有的输入不能包含 | 字符 "));
    notice->setObjectName(QStringLiteral("LblNotice"));
    if (tools)
        tools->insertWidget(0, notice);
    btnAdd = tool(QStringLiteral("btnAdd"), QStringLiteral("新增"), [this] { btnAddClick(); });
    btnPre = tool(QStringLiteral("btnPre"), QStringLiteral("F2"), [this] { btnPreClick(); });
    btnNext = tool(QStringLiteral("btnNext"), QStringLiteral("F3"), [this] { btnNextClick(); });
    btnCardScan = tool(QStringLiteral("btnCardScan"), QStringLiteral("F9 身份证扫描"), [this] { btnCardScanClick(); });
    BtnExit->setText(QStringLiteral("Esc 退出"));
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });

    pgc->setTabText(0, QStringLiteral("基本信息"));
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

QString TFrmHy_MemberDetail::chipNumber() const
{
    return EdtCardCode->text().trimmed();
}

void TFrmHy_MemberDetail::buildBasicPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    int row = 0, col = 0;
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
    CmbCardType = new QComboBox;
    CmbCardType->setObjectName(QStringLiteral("CmbCardType"));
    add(QStringLiteral("卡类型"), CmbCardType);
    add(QStringLiteral("卡状态"), codeCombo(QStringLiteral("CmbBlankOut"), kBlankOut));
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
    auto picker = [&](const QString& caption, const QString& name, const QString& field, const QString& button,
                      std::function<void()> f) {
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        auto* e = edit(name, true);
        b.bindText(e, field);
        auto* btn = new QPushButton(QStringLiteral("..."));
        btn->setObjectName(button);
        btn->setFixedWidth(36);
        connect(btn, &QPushButton::clicked, this, [this, f] { guard(f); });
        h->addWidget(e);
        h->addWidget(btn);
        add(caption, box);
        return e;
    };
    EdtSalerName = picker(QStringLiteral("推销员"), QStringLiteral("EdtSalerName"), QStringLiteral("SalerName"),
                          QStringLiteral("btnChoiceSaler"), [this] { btnChoiceSalerClick(); });
    EdtAdviserName = picker(QStringLiteral("会籍顾问"), QStringLiteral("EdtAdviserName"), QStringLiteral("AdviserName"),
                            QStringLiteral("btnAdviserName"), [this] { btnAdviserNameClick(); });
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
        const int r = row + 1 + i / 3, c = i % 3;
        grid->addWidget(label, r, c * 2);
        grid->addWidget(RateEdits[i], r, c * 2 + 1);
    }
    auto* media = new QHBoxLayout;
    auto medium = [&](QPushButton*& b, const QString& name, const QString& caption, std::function<void()> f) {
        b = new QPushButton(caption);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, f] { guard(f); });
        media->addWidget(b);
    };
    medium(btnWriteToCard, QStringLiteral("btnWriteToCard"), QStringLiteral("写磁条卡(SJE金牌磁条读写器)"),
           [this] { btnWriteToCardClick(); });
    medium(btnIcWrite, QStringLiteral("btnIcWrite"), QStringLiteral("写IC卡(明华RD/RF IC读卡机)"),
           [this] { btnIcWriteClick(); });
    medium(btnVisualCard, QStringLiteral("btnVisualCard"), QStringLiteral("写可视卡(Star TCP300)    "),
           [this] { btnVisualCardClick(); });
    grid->addLayout(media, row + 5, 0, 1, 6);
    grid->setRowStretch(row + 6, 1);
}

void TFrmHy_MemberDetail::buildPersonPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    int n = 0;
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
    auto text = [&](const QString& caption, const QString& field) {
        auto* e = edit(QStringLiteral("Edt") + field);
        b.bindText(e, field);
        place(caption, e);
    };
    combo(QStringLiteral("星座"), QStringLiteral("CmbXingZuo"), QStringLiteral("XingZuo"), kXingZuo);
    combo(QStringLiteral("属相"), QStringLiteral("CmbShuXiang"), QStringLiteral("ShuXiang"), kShuXiang);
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

bool TFrmHy_MemberDetail::fingerprintsOn() const
{
    Dataset& sys = ctx().cyDm().qrySys_System;
    const QString v = sys.isOpen() ? sys.text(QStringLiteral("isLsMemberInFd")) : QString();
    return v == QLatin1String("m") || v == QLatin1String("k");
}

bool TFrmHy_MemberDetail::inEdit() const
{
    return ctx().cwDm().qryMember.isEditing();
}

void TFrmHy_MemberDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    if (!InitBusinessDate()) {
        // The service told the operator which setting is wrong; this window cannot save.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    guard([this] {
        members::StoredCardLogic::OpenCardTypes(qryCardType);
        CmbCardType->clear();
        CmbCardType->addItem(QString(), QString());
        for (int r = 0; r < qryCardType.rowCount(); ++r)
            CmbCardType->addItem(qryCardType.valueAt(r, QStringLiteral("CardTypeName")).toString(),
                                 qryCardType.valueAt(r, QStringLiteral("CardTypeID")));
        m_binder->bindCombo(CmbCardType, QStringLiteral("CardTypeID"));
        pgc->setCurrentIndex(0);
        if (fingerprintsOn()) {
            FingerprintEngine& fp = ctx().devices().fingerprint();
            EdtZhiWenTypeClick();
            m_fpCache = fp.createTemplateCache();
            if (fp.initEngine() != 0)
                ctx().prompt().info(QStringLiteral("指纹仪初始化失败!"));
            else
                m_fpRunning = true;
            fp.OnCapture = [this](bool ok, const QString& t) { guard([&] { fingerCaptured(ok, t); }); };
        }
        if (ReadIniValue(QStringLiteral("Member"), QStringLiteral("isCardCodeShow")) != QLatin1String("y"))
            EdtCardCode->setEchoMode(QLineEdit::Password);
        if (ReadIniValue(QStringLiteral("Member"), QStringLiteral("isCardFaceCodeHide")) == QLatin1String("y")) {
            EdtCardName->setEnabled(false);
            EdtCardName->setStyleSheet(QStringLiteral("background-color: rgb(221, 255, 255);"));
        }
        m_pointsEditable = ReadIniValue(QStringLiteral("Member"), QStringLiteral("isJiFenReadOnly")) == QLatin1String("n");
        EdtJiFen->setReadOnly(!m_pointsEditable);
        EdtJiFen->setStyleSheet(m_pointsEditable ? QStringLiteral("background-color: white;") : QString());
        if (OpenedFrom == QLatin1String("Pre") && EditMode == QLatin1String("add")) {
            btnPre->hide();
            btnNext->hide();
            m_logic.OpenEmpty();
        }
        if (EditMode == QLatin1String("add"))
            InitNewMemberCard();
        else
            LoadCardImages();
        if (ActivatePreIssued == QLatin1String("y"))
            m_logic.BeginActivation();
        bindRates();
        m_binder->refresh();
    });
}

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
    m_logic.AppendNewCard(saveStamp(), ctx().clock().now());
    m_binder->refresh();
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
    if (pgc->currentIndex() == 0)
        EdtMemberName->setFocus();
    loadCardImages();
    showCard();
}

void TFrmHy_MemberDetail::showCard()
{
    Dataset& m = ctx().cwDm().qryMember;
    EdtJiFen->setText(m.isEmpty() ? QString() : m.money(QStringLiteral("JiFen")).toString(2));
    EdtPassword->clear();
    EdtRepeatPassword->clear();
    EdtCardCode->setReadOnly(m.state() != Dataset::State::Insert);
    for (int k = 0; k < 3; ++k) {
        const QByteArray bytes = qryImage.isOpen()
                                     ? qryImage.value(QStringLiteral("ZhiWen%1Img").arg(QLatin1String(kFingers[k]))).toByteArray()
                                     : QByteArray();
        ShowPicture(ZhiWenImg[k], bytes);
    }
}

void TFrmHy_MemberDetail::BtnSaveClick()
{
    if (!headOfficeOpen())
        return;
    Dataset& m = ctx().cwDm().qryMember;
    members::CardSaveInput in{EdtMemberName->text(), EdtCardName->text(), EdtCardCode->text(),
                              CmbCardType->currentData().toString(), EdtPassword->text(),
                              EdtRepeatPassword->text(), {}};
    const QString refusal =
        members::MemberSaveCheck(ctx().headOffice(), in, m.state() == Dataset::State::Insert,
                                 m.state() == Dataset::State::Edit);
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        if (refusal == QLatin1String("请输入客户姓名!"))
            EdtMemberName->setFocus();
        else if (refusal == QLatin1String("请选择卡类型!"))
            CmbCardType->setFocus();
        else if (refusal == QLatin1String("两次密码输入不等,请重输!"))
            EdtRepeatPassword->setFocus();
        else if (refusal == QLatin1String("卡面编号重复,请重输!"))
            EdtCardName->setFocus();
        return;
    }
    members::StoredCardLogic::Save s;
    s.chipNo = EdtCardCode->text();
    s.password = EdtPassword->text();
    s.repeat = EdtRepeatPassword->text();
    s.cardTypeName = CmbCardType->currentText();
    s.cardWritten = CardWritten == QLatin1String("y");
    if (m_pointsEditable) {
        bool number = false;
        const QString typedText = EdtJiFen->text().trimmed();
        const Money typed = Money::fromString(typedText, &number);
        if (!typedText.isEmpty() && !number) {
            ctx().prompt().info(QStringLiteral("积分不是数字,请重输!"));
            EdtJiFen->setFocus();
            return;
        }
        s.points = typed;
    }
    s.pictures = pendingPictures();
    s.activate = ActivatePreIssued == QLatin1String("y");
    s.stamp = saveStamp();
    members::CardSaveOutcome outcome;
    try {
        outcome = m_logic.SaveCard(s);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a stored-value card"), e);
        ctx().prompt().info(QStringLiteral("保存失败:") + e.message());
        return;
    }
    switch (outcome) {
    case members::CardSaveOutcome::Saved:
        if (s.activate)
            ActivatePreIssued = QStringLiteral("n");
        resetPictures();
        showCard();
        ctx().prompt().info(QStringLiteral("保存成功!"));
        return;
    case members::CardSaveOutcome::DuplicateKey:
        ctx().prompt().info(QStringLiteral("保存失败,卡号重复!"));
        return;
    case members::CardSaveOutcome::FaceNumberTaken:
        ctx().prompt().info(QStringLiteral("卡面编号重复,请重输!"));
        EdtCardName->setFocus();
        return;
    case members::CardSaveOutcome::PointsBelowZero:
        ctx().prompt().info(QStringLiteral("积分不能小于0,请重输!"));
        EdtJiFen->setFocus();
        return;
    default:
        ctx().prompt().info(QStringLiteral("保存失败,该卡已被其他站点修改,请退出后重新打开!"));
        return;
    }
}

void TFrmHy_MemberDetail::btnDelClick()
{
    Dataset& m = ctx().cwDm().qryMember;
    if (m.isEmpty() || m.state() == Dataset::State::Insert)
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    if (!headOfficeOpen())
        return;
    const QString chip = m.text(QStringLiteral("MemberID"));
    const QString memo = QStringLiteral("卡芯编号:") + chip + u' ' + QStringLiteral("卡面编号:") +
                         m.text(QStringLiteral("CardName")) + u' ' + QStringLiteral("客户姓名:") +
                         m.text(QStringLiteral("MemberName")) + QStringLiteral(" 充值卡被删除");
    m.cancel();
    members::StoredCardLogic::DeleteOutcome outcome;
    try {
        outcome = m_logic.DeleteCard(chip);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("deleting a stored-value card"), e);
        ctx().prompt().info(QStringLiteral("删除失败!"));
        return;
    }
    if (outcome == members::StoredCardLogic::DeleteOutcome::HoldsValue) {
        ctx().prompt().info(QStringLiteral("该卡有余额、积分、消费记录或副卡,不能删除!"));
        return;
    }
    if (outcome == members::StoredCardLogic::DeleteOutcome::Deleted)
        WriteOperateLog(QStringLiteral("HK"), memo, QStringLiteral("充值卡"));
    accept();
}

void TFrmHy_MemberDetail::btnAddClick()
{
    if (inEdit()) {
        ctx().prompt().info(QStringLiteral("请先保存,再新增!"));
        return;
    }
    InitNewMemberCard();
}

void TFrmHy_MemberDetail::btnPreClick()
{
    browseCards(false);
}

void TFrmHy_MemberDetail::btnNextClick()
{
    browseCards(true);
}

void TFrmHy_MemberDetail::btnCardScanClick()
{
    scanIdCard(cardkind::IdCard, *m_binder);
}

void TFrmHy_MemberDetail::btnWriteToCardClick()
{
    if (refuseWrittenCard())
        return;
    writeMagCard(chipNumber());
}

void TFrmHy_MemberDetail::btnIcWriteClick()
{
    if (refuseWrittenCard())
        return;
    const int kind = ConfiguredIcReader(ctx());
    if (kind == 0) {
        ctx().prompt().info(QStringLiteral("请在系统管理的系统设置中配置IC卡读卡器!"));
        return;
    }
    if (kind == 1 && chipNumber().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请输入卡号!"));
        return;
    }
    if (EdtMemberName->text().trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先输入客户姓名!"));
        return;
    }
    if (EdtCardName->text().trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先输卡面编号!"));
        return;
    }
    if (CmbCardType->currentData().toString().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先选择卡类型!"));
        return;
    }
    const std::optional<QString> number = writeIcCard(chipNumber(), cardRows().state() != Dataset::State::Insert);
    if (number && *number != chipNumber()) {
        Dataset& m = ctx().cwDm().qryMember;
        m.edit();
        m.setValue(QStringLiteral("MemberID"), *number);
        m_binder->refresh();
    }
}

void TFrmHy_MemberDetail::btnVisualCardClick()
{
    if (refuseWrittenCard())
        return;
    const QStringList checks[] = {
        {chipNumber(), QStringLiteral("请先输入卡号!")},
        {EdtCardName->text().trimmed(), QStringLiteral("请先输入卡面编号!")},
        {EdtMemberName->text().trimmed(), QStringLiteral("请先输入客户姓名!")},
        {CmbCardType->currentData().toString(), QStringLiteral("请先选择卡类型!")}};
    for (const QStringList& c : checks)
        if (c[0].isEmpty()) {
            ctx().prompt().info(c[1]);
            return;
        }
    // A venue without the card printer has nothing to drive.
    if (!VisualCardInUse(ctx()))
        return;
    Dataset& m = ctx().cwDm().qryMember;
    const QString points = m.money(QStringLiteral("JiFen")).toString(2);
    const QString money = m.money(QStringLiteral("SumMoney")).toString(2);
    const QStringList body{QStringLiteral("客户姓名:") + EdtMemberName->text().trimmed(),
                           QStringLiteral("会员卡种:") + CmbCardType->currentText(),
                           QStringLiteral("卡面编号:") + EdtCardName->text().trimmed(),
                           QStringLiteral("原有积分:0"),
                           QStringLiteral("本次积分:") + points,
                           QStringLiteral("累计积分:") + points,
                           QString(23, u'*'),
                           QStringLiteral("卡中原值:") + money,
                           QStringLiteral("本次消费:0"),
                           QStringLiteral("当前余额:") + money,
                           QStringLiteral("发卡日期:") + m.text(QStringLiteral("CreateDate")),
                           QStringLiteral("卡有效期:") + m.text(QStringLiteral("EndDate"))};
    CardWritten = PrintVisualCard(ctx(), chipNumber(), VisualCardText(ctx(), body)) ? QStringLiteral("y")
                                                                                     : QStringLiteral("n");
}

void TFrmHy_MemberDetail::EdtZhiWenTypeClick()
{
    for (int k = 0; k < 3; ++k)
        ZhiWenImg[k]->setVisible(k == EdtZhiWenType->currentIndex());
}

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
    if (!m_enrolling || !ok || templateText.isEmpty())
        return;
    FingerprintEngine& fp = ctx().devices().fingerprint();
    // The same finger twice: the first press is kept, the second must match it.
    if (m_firstCapture.isEmpty()) {
        m_firstCapture = templateText;
        fp.beginCapture();
        return;
    }
    const QString first = std::exchange(m_firstCapture, QString());
    m_enrolling = false;
    if (!fp.verify(first, templateText))
        return;
    const int k = EdtZhiWenType->currentIndex();
    const QString file = members::CardImageFile(ctx().tempImageDir(), chipNumber(), QLatin1String(kFingers[k]));
    if (file.isEmpty())
        return;
    Dataset& m = ctx().cwDm().qryMember;
    m.edit();
    m.setValue(QStringLiteral("ZkZhiWen") + QLatin1String(kFingers[k]), templateText);
    // The engine gives a template, not a picture: the enrolment leaves a card of the finger.
    QImage img(200, 240, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.drawText(img.rect(), Qt::AlignCenter, EdtZhiWenType->currentText() + QStringLiteral("\n已登记"));
    p.end();
    QDir().mkpath(ctx().tempImageDir());
    if (img.save(file, "JPG")) {
        pictures().fingerFiles[k] = file;
        QFile f(file);
        ShowPicture(ZhiWenImg[k], f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
}

void TFrmHy_MemberDetail::closeEvent(QCloseEvent* event)
{
    if (m_fpRunning) {
        try {
            ctx().devices().fingerprint().endEngine();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("stopping the fingerprint engine"), e);
        }
        m_fpRunning = false;
    }
    Dataset& m = ctx().cwDm().qryMember;
    if (m.state() == Dataset::State::Insert)
        m.cancel();
    TFrmHY_CardEditorBase::closeEvent(event);
}

void TFrmHy_MemberDetail::FormClose()
{
    if (fingerprintsOn())
        ctx().devices().fingerprint().OnCapture = nullptr;
    TFrmHY_CardEditorBase::FormClose();
    qryCardType.close();
}

} // namespace korvane
