/*
 * Lets the cashier pick the card or credit customer that a bill is settled or discounted with, and
 * hands the choice back in Result. A number reaches a page by swipe, reader button, fingerprint or
 * approved typing; the lookup fills m_looked and m_choice, which all pages share, so one page's
 * read replaces another's. Confirming runs the check of the page in front, then the common checks,
 * and copies m_choice to Result before accepting. FormShow must run before each use, since it
 * loads the lists, resets the approvals and starts the fingerprint engine; every way out passes
 * through done(), which blanks an unconfirmed Result.
 */
#include "CheckByCard.h"

#include "devices/CardReaders.h"
#include "devices/DeviceErrors.h"
#include "devices/Devices.h"
#include "devices/Fingerprint.h"
#include "devices/VisualCard.h"
#include "services/DataServices.h"
#include "ui/KeyAudit.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// These captions double as keys into CardPage::values, so they must stay identical to the strings
// showLookup and ReadIcClick pass to setValue. A changed caption would leave its label empty
// without any error.
const char* const kByCardMoneyCaptions[] = {"卡中余额", "允许欠帐"};

QLabel* byCardValueLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(160);
    l->setStyleSheet(QStringLiteral("color: #0a3d8f; font-weight: bold;"));
    return l;
}

// Today's date by the application clock, in the text form that commonChecks hands to expired()
// along with the card's end date.
QString byCardNowDate(AppContext& ctx)
{
    return ctx.clock().now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TFrmCY_CheckByCard::TFrmCY_CheckByCard(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCY_CheckByCard"));
    setWindowTitle(QStringLiteral("会员卡：打折＋结帐"));
    // Enter has its own job in the fields here: it ends a swipe, confirms a password or moves from
    // the search box to the grid. eventFilter handles each of these.
    setEnterMovesFocus(false);
    useTouchFont(this);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The three flags choose the money captions, the visit-count captions and the fingerprint
    // button. The recharge card page has money and finger, the points page none of the three, the
    // count page the visit counts alone.
    buildCardPage(IdPage, QStringLiteral("IdCard"), true, false, true);
    PageControl->addTab(IdPage.page, QStringLiteral("F2 充值卡"));

    YhkPage = new QWidget(this);
    YhkPage->setObjectName(QStringLiteral("TabYhk"));
    CmbYhkKind = new QComboBox(YhkPage);
    CmbYhkKind->setObjectName(QStringLiteral("CmbYhkKind"));
    CmbYhkKind->setMinimumHeight(48);
    LblYhkRate = byCardValueLabel(YhkPage, QStringLiteral("LblYhkRate"));
    EdtYhkNo = touchField(YhkPage, QStringLiteral("EdtYhkNo"), true);
    BtnYhkClear =
        touchButton(YhkPage, QStringLiteral("BtnYhkClear"), QStringLiteral("置空"), 110, 56);
    {
        auto* f = new QFormLayout;
        f->addRow(QStringLiteral("优惠卡类别"), CmbYhkKind);
        f->addRow(QStringLiteral("折扣率"), LblYhkRate);
        f->addRow(QStringLiteral("卡号"), EdtYhkNo);
        auto* v = new QVBoxLayout(YhkPage);
        v->addLayout(f);
        auto* b = new QHBoxLayout;
        b->addStretch();
        b->addWidget(BtnYhkClear);
        v->addLayout(b);
        v->addStretch();
    }
    PageControl->addTab(YhkPage, QStringLiteral("F3 优惠卡"));

    buildCardPage(JfPage, QStringLiteral("JiFenCard"), false, false, false);
    PageControl->addTab(JfPage.page, QStringLiteral("F4 积分卡"));

    GzPage = new QWidget(this);
    GzPage->setObjectName(QStringLiteral("TabGuaZhang"));
    GridGuaZhang = new QTableWidget(0, 6, GzPage);
    GridGuaZhang->setObjectName(QStringLiteral("GridGuaZhang"));
    GridGuaZhang->setHorizontalHeaderLabels(
        {QStringLiteral("挂帐客户编号"), QStringLiteral("挂帐客户姓名"), QStringLiteral("折扣率"),
         QStringLiteral("挂帐上限"), QStringLiteral("挂帐总额"), QStringLiteral("消费总额")});
    GridGuaZhang->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridGuaZhang->setSelectionMode(QAbstractItemView::SingleSelection);
    GridGuaZhang->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridGuaZhang->verticalHeader()->setDefaultSectionSize(44);
    GridGuaZhang->horizontalHeader()->setStretchLastSection(true);
    GridGuaZhang->setContextMenuPolicy(Qt::NoContextMenu);
    // The filter makes Enter and "+" confirm the selected customer while the grid has the focus.
    GridGuaZhang->installEventFilter(this);
    (new QVBoxLayout(GzPage))->addWidget(GridGuaZhang);
    PageControl->addTab(GzPage, QStringLiteral("F5 挂帐客户"));

    buildCardPage(JcPage, QStringLiteral("JiCiCard"), false, true, false);
    PageControl->addTab(JcPage.page, QStringLiteral("F6 计次卡"));

    PhotoPage = new QWidget(this);
    PhotoPage->setObjectName(QStringLiteral("TabPhoto"));
    ImgPhoto = new QLabel(PhotoPage);
    ImgPhoto->setObjectName(QStringLiteral("ImgPhoto"));
    ImgSign = new QLabel(PhotoPage);
    ImgSign->setObjectName(QStringLiteral("ImgSign"));
    for (QLabel* l : {ImgPhoto, ImgSign}) {
        l->setMinimumSize(220, 200);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
    }
    {
        auto* h = new QHBoxLayout(PhotoPage);
        h->addWidget(ImgPhoto);
        h->addWidget(ImgSign);
    }
    PageControl->addTab(PhotoPage, QStringLiteral("照片签名"));

    LblGzSearch = new QLabel(QStringLiteral("★挂帐客户"), this);
    LblGzSearch->setObjectName(QStringLiteral("LblGzSearch"));
    EdtGzSearch = touchField(this, QStringLiteral("EdtGzSearch"));
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("+ 确定"), 150, 64);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 放弃"), 150, 64);
    BtnManual =
        touchButton(this, QStringLiteral("BtnManual"), QStringLiteral("F9 手工输卡审核"), 200, 64);

    LblCardHint = new QLabel(this);
    LblCardHint->setObjectName(QStringLiteral("LblCardHint"));
    LblCardHint->setWordWrap(true);
    LblCardHint->setStyleSheet(QStringLiteral("color: #b00000;"));

    for (QLineEdit* f : {EdtYhkNo, EdtGzSearch})
        guardCardField(f);
    CmbYhkKind->setContextMenuPolicy(Qt::NoContextMenu);
    CmbYhkKind->installEventFilter(this);

    // Connected after the tabs are added: QTabWidget emits currentChanged for its first tab, and
    // ShowPage uses widgets, such as the search label, that are created later in this constructor.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) { ShowPage(i); });
    // The activated signal comes from a user's choice alone, so refilling the list in FormShow
    // does not run YhkKindChosen and move the focus.
    connect(CmbYhkKind, &QComboBox::activated, this, [this](int i) { YhkKindChosen(i); });
    connect(BtnYhkClear, &QPushButton::clicked, this, [this] {
        clearResult();
        EdtYhkNo->clear();
        LblYhkRate->clear();
        CmbYhkKind->setFocus();
    });
    // Any edit by hand makes the number unread again, so a swiped number cannot be altered and
    // then confirmed. Setting or clearing the text from code does not emit textEdited.
    connect(EdtYhkNo, &QLineEdit::textEdited, this, [this] { m_yhkRead = false; });
    connect(EdtGzSearch, &QLineEdit::textChanged, this,
            [this](const QString& t) { GzSearchChanged(t); });
    connect(GridGuaZhang, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { guard([this] { BtnOkClick(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    // However the dialog ends, the engine stops capturing for it.
    connect(this, &QDialog::finished, this, [this] { stopFingerprint(); });
    connect(BtnManual, &QPushButton::clicked, this,
            [this] { guard([this] { BtnManualClick(); }); });

    auto* search = new QHBoxLayout;
    search->addWidget(LblGzSearch);
    search->addWidget(EdtGzSearch, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnManual);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(search);
    layout->addWidget(LblCardHint);
    layout->addLayout(buttons);
    resize(860, 640);
}

TFrmCY_CheckByCard::~TFrmCY_CheckByCard()
{
    // Stopped first, so that no capture can arrive while the template cache is being freed. The
    // engine itself belongs to the device layer and is not deleted here.
    stopFingerprint();
    if (m_engine) {
        m_engine->OnCapture = nullptr;
        // The cache is created before initEngine is tried, so it is freed even when the engine
        // never became ready. An exception must not leave a destructor, as that would end the
        // program.
        try {
            m_engine->freeTemplateCache(m_fingerCache);
        } catch (...) {
            LogDeviceFailure(QStringLiteral("freeing the fingerprint template cache"));
        }
    }
}

void TFrmCY_CheckByCard::guardCardField(QLineEdit* field)
{
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->installEventFilter(this);
}

// Builds one card page from the flags. The captions decide which value labels exist, and each
// label is stored under its caption, so the code that fills the page needs no knowledge of which
// kind it is filling.
void TFrmCY_CheckByCard::buildCardPage(CardPage& page, const QString& kind, bool withMoney,
                                       bool withCount, bool withFinger)
{
    page.kind = kind;
    page.page = new QWidget(this);
    page.page->setObjectName(QStringLiteral("Tab") + kind);
    page.EdtCardNo = touchField(page.page, QStringLiteral("Edt%1No").arg(kind), true);
    page.EdtPassword = touchField(page.page, QStringLiteral("Edt%1Password").arg(kind), true);
    guardCardField(page.EdtCardNo);
    guardCardField(page.EdtPassword);
    QStringList captions{QStringLiteral("卡芯编号"), QStringLiteral("卡面编号"),
                         QStringLiteral("客户姓名")};
    if (withMoney)
        captions << QString::fromUtf8(kByCardMoneyCaptions[0])
                 << QString::fromUtf8(kByCardMoneyCaptions[1]);
    if (withCount)
        captions << QStringLiteral("卡中次数") << QStringLiteral("消费总次");
    captions << QStringLiteral("消费总额") << QStringLiteral("卡中积分") << QStringLiteral("折扣率")
             << QStringLiteral("备注") << QStringLiteral("发卡店号") << QStringLiteral("卡有效期")
             << QStringLiteral("上次抵店") << QStringLiteral("发卡时间");
    if (withMoney)
        captions << QStringLiteral("客房预授权");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("卡号"), page.page), 0, 0);
    grid->addWidget(page.EdtCardNo, 0, 1, 1, 3);
    int i = 0;
    // Two caption and value pairs share a row, starting at row 1 under the card number. Index 0
    // goes to row 1, columns 0 and 1; index 1 to row 1, columns 2 and 3; index 2 starts row 2.
    for (const QString& c : std::as_const(captions)) {
        QLabel* v = byCardValueLabel(page.page, QStringLiteral("Lbl%1_%2").arg(kind).arg(i));
        page.values.insert(c, v);
        grid->addWidget(new QLabel(c, page.page), 1 + i / 2, (i % 2) * 2);
        grid->addWidget(v, 1 + i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    // i is now the number of captions, so this row lies below the last of them. The recharge card
    // page has 14, filling rows 1 to 7, and its password goes to row 9; the points page has 11,
    // filling rows 1 to 6, and uses row 8.
    const int passRow = 2 + (i + 1) / 2;
    grid->addWidget(new QLabel(QStringLiteral("密码"), page.page), passRow, 0);
    grid->addWidget(page.EdtPassword, passRow, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* caption) {
        QPushButton* b =
            touchButton(page.page, QStringLiteral("Btn%1%2").arg(kind, QLatin1String(name)),
                        QString::fromUtf8(caption), 120, 56);
        buttons->addWidget(b);
        return b;
    };
    page.BtnMag = button("Mag", "读磁条卡");
    page.BtnVisual = button("Visual", "读可视卡");
    page.BtnIc = button("Ic", "读IC卡");
    if (withFinger)
        page.BtnFinger = button("Finger", "读指纹");
    page.BtnClear = button("Clear", "置空");
    buttons->addStretch();
    auto* v = new QVBoxLayout(page.page);
    v->addLayout(grid);
    v->addLayout(buttons);
    v->addStretch();

    // The handlers keep this pointer for the life of the dialog, so the page passed in must live
    // as long. The constructor passes its own members.
    CardPage* p = &page;
    connect(page.BtnMag, &QPushButton::clicked, this,
            [this, p] { guard([this, p] { ReadMagClick(*p); }); });
    connect(page.BtnIc, &QPushButton::clicked, this,
            [this, p] { guard([this, p] { ReadIcClick(*p); }); });
    connect(page.BtnVisual, &QPushButton::clicked, this,
            [this, p] { guard([this, p] { ReadVisualClick(*p); }); });
    if (page.BtnFinger)
        connect(page.BtnFinger, &QPushButton::clicked, this,
                [this] { guard([this] { ReadFingerClick(); }); });
    connect(page.BtnClear, &QPushButton::clicked, this, [this, p] { ClearPage(*p); });
}

// Prepares the dialog for one use. Mode must be set before this runs, because it decides which
// tabs are offered and which one comes first.
void TFrmCY_CheckByCard::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // A manual entry approval and a confirmation hold for a single showing. Were m_confirmed left
    // true, done() would let a later Result out without its checks.
    m_manualApproved = false;
    m_confirmed = false;
    LblCardHint->clear();
    clearResult();
    m_fingerMatchedId.clear();
    LblGzSearch->hide();
    EdtGzSearch->hide();
    // Offered pages by the mode.
    const QList<QWidget*> all{IdPage.page, YhkPage, JfPage.page, GzPage, JcPage.page, PhotoPage};
    QList<QWidget*> offered;
    if (Mode == u"GuaZhang")
        offered = {GzPage, PhotoPage};
    else if (Mode == u"JiCiCard")
        offered = {JcPage.page, PhotoPage};
    else if (Mode == u"JiFenCard")
        offered = {JfPage.page, PhotoPage};
    else if (Mode == u"IdCard")
        offered = {IdPage.page, PhotoPage};
    else if (Mode == u"NoGuaZhang")
        offered = {IdPage.page, YhkPage, JfPage.page, JcPage.page, PhotoPage};
    else
        offered = all;
    for (QWidget* w : all)
        PageControl->setTabVisible(PageControl->indexOf(w), offered.contains(w));
    PageControl->setCurrentWidget(offered.first());

    m_yhkKinds = m_logic.discountCardKinds();
    CmbYhkKind->clear();
    // The list entries keep the order of m_yhkKinds, since YhkKindChosen and confirmYhk use the
    // list index directly as an index into it.
    for (const DiscountCardKind& k : std::as_const(m_yhkKinds))
        CmbYhkKind->addItem(k.name);
    // Nothing is preselected: the operator has to choose the kind, and confirmYhk refuses index
    // -1.
    CmbYhkKind->setCurrentIndex(-1);
    m_swipeLimit = m_logic.swipeLimitMs();

    m_fingerMode = m_logic.fingerprintMode();
    // An empty mode means no fingerprint use: m_engine is not set up here and ReadFingerClick
    // returns at once.
    if (!m_fingerMode.isEmpty()) {
        m_engine = &ctx().devices().fingerprint();
        m_fingerCache = m_engine->createTemplateCache();
        // Zero means success. On failure the operator is told and the dialog stays usable with
        // cards; m_fingerReady then keeps ReadFingerClick from starting a capture.
        m_fingerReady = m_engine->initEngine() == 0;
        if (!m_fingerReady)
            ctx().prompt().info(QStringLiteral("指纹仪初始化失败!"));
        else
            m_engine->OnCapture = [this](bool ok, const QString& t) {
                if (ok)
                    guard([this, t] { FingerCaptured(t); });
            };
    }
    // Called directly because setCurrentWidget emits no signal when the wanted tab is already in
    // front, and the focus and the customer list would then not be set.
    ShowPage(PageControl->currentIndex());
}

// May be called repeatedly: the finished signal, FormClose and the destructor all come here, and
// m_fingerReady lets the first call alone end the engine.
void TFrmCY_CheckByCard::stopFingerprint()
{
    if (!m_engine || !m_fingerReady)
        return;
    // The callback holds a pointer to this dialog, so it is removed before the engine is ended.
    // The flag drops first as well, so a failing endEngine is not tried again.
    m_engine->OnCapture = nullptr;
    m_fingerReady = false;
    try {
        m_engine->endEngine();
    } catch (...) {
        // The dialog goes on closing; the engine's failure is only logged.
        LogDeviceFailure(QStringLiteral("stopping the fingerprint engine"));
    }
}

void TFrmCY_CheckByCard::FormClose()
{
    stopFingerprint();
    TFrmPub_UntLogoForm::FormClose();
}

void TFrmCY_CheckByCard::ShowPage(int index)
{
    QWidget* w = PageControl->widget(index);
    const bool gz = w == GzPage;
    LblGzSearch->setVisible(gz);
    EdtGzSearch->setVisible(gz);
    if (gz) {
        // The customers are fetched anew each time the page comes to the front, so the limit check
        // works with the amounts read then. Typing in the search box only filters this copy.
        m_customers = m_logic.creditCustomers();
        GzSearchChanged(EdtGzSearch->text());
        GridGuaZhang->setFocus();
        return;
    }
    if (w == YhkPage)
        CmbYhkKind->setFocus();
    else if (w == IdPage.page)
        IdPage.EdtCardNo->setFocus();
    else if (w == JfPage.page)
        JfPage.EdtCardNo->setFocus();
    else if (w == JcPage.page)
        JcPage.EdtCardNo->setFocus();
}

// Rebuilds the grid from the customers that match the text. Row r shows m_shownCustomers[r], and
// confirmCustomer relies on that, so the grid must not be sorted on its own.
void TFrmCY_CheckByCard::GzSearchChanged(const QString& text)
{
    m_shownCustomers = CheckByCardLogic::filterCustomers(m_customers, text);
    GridGuaZhang->setRowCount(int(m_shownCustomers.size()));
    for (int r = 0; r < m_shownCustomers.size(); ++r) {
        const CreditCustomer& c = m_shownCustomers[r];
        const QStringList cells{c.wldwId,
                                c.unitName,
                                c.agioRate.toString(2),
                                c.limitMoney.toString(2),
                                c.guazhangMoney.toString(2),
                                c.xfSumMoney.toString(2)};
        for (int col = 0; col < cells.size(); ++col)
            GridGuaZhang->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    GridGuaZhang->resizeColumnsToContents();
    // The first match is selected at once, so a search followed by Enter twice, first in the box
    // and then in the grid, confirms it.
    if (!m_shownCustomers.isEmpty())
        GridGuaZhang->selectRow(0);
}

void TFrmCY_CheckByCard::YhkKindChosen(int index)
{
    if (index < 0 || index >= m_yhkKinds.size())
        return;
    LblYhkRate->setText(m_yhkKinds[index].agioRate.toString(2));
    EdtYhkNo->setFocus();
}

// A caption the page does not have is skipped. That lets showLookup write the full set for any
// kind: on the points page, for example, the balance finds no label and is dropped.
void TFrmCY_CheckByCard::setValue(CardPage& page, const QString& caption, const QString& text)
{
    if (QLabel* l = page.values.value(caption))
        l->setText(text);
}

// Forgets the card read so far along with its choice and the result. The three go together, as a
// choice left behind without its lookup would belong to no card on screen.
void TFrmCY_CheckByCard::clearResult()
{
    Result.clear();
    m_choice.clear();
    m_looked = CardLookup();
}

// accept() and reject() both end here, as does closing the window, which makes this the last gate
// for Result. The summary "n" tells the caller that no card was chosen.
void TFrmCY_CheckByCard::done(int r)
{
    // However the dialog ends, only a card that passed every check of its kind leaves it.
    if (r != QDialog::Accepted || !m_confirmed) {
        clearResult();
        Result.summary = QStringLiteral("n");
    }
    TFrmPub_UntLogoForm::done(r);
}

// Back to an empty page, ready for the next swipe. Wrong password counts are left alone, so
// clearing a page does not give a card new tries.
void TFrmCY_CheckByCard::ClearPage(CardPage& page)
{
    clearResult();
    page.EdtCardNo->clear();
    page.EdtPassword->clear();
    for (QLabel* l : std::as_const(page.values))
        l->clear();
    // A start time left over from an abandoned entry would make the next swipe look slow.
    m_firstKey.remove(page.EdtCardNo);
    showPictures({}, {});
    page.EdtCardNo->setFocus();
}

void TFrmCY_CheckByCard::showPictures(const QByteArray& photo, const QByteArray& sign)
{
    auto show = [](QLabel* l, const QByteArray& bytes) {
        QPixmap p;
        // Missing bytes and bytes that are no readable image both leave the frame empty, so the
        // previous card's picture never stays beside a new one.
        if (bytes.isEmpty() || !p.loadFromData(bytes)) {
            l->clear();
            return;
        }
        l->setPixmap(p.scaled(l->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    show(ImgPhoto, photo);
    show(ImgSign, sign);
}

// Measures from the first printable key, stored by eventFilter, to Enter. With a limit of 300 ms,
// a number finished after 300 ms passes and one finished after 301 ms fails.
bool TFrmCY_CheckByCard::swipedInTime(QObject* field)
{
    // A number typed at keyboard speed is not a swipe: only a trusted operator or an
    // approved manual entry may type one.
    if (m_logic.operatorTrusted() || m_manualApproved)
        return true;
    // The start time is taken out of the map, so it serves one Enter. Without a start time ms is
    // -1 and the entry fails, as it does if the clock was set back in between.
    const QDateTime first = m_firstKey.take(field);
    const qint64 ms = first.isValid() ? first.msecsTo(ctx().clock().now()) : -1;
    return ms >= 0 && ms <= m_swipeLimit;
}

void TFrmCY_CheckByCard::showWipedHint()
{
    // Said in the dialog, not in a message box: a slow swipe is tried again at once.
    LblCardHint->setText(QStringLiteral("卡号输入超过%1毫秒，不算刷卡，已清除。请重新刷卡；"
                                        "手工输入卡号请先按 F9 手工输卡审核。")
                             .arg(m_swipeLimit));
}

// Handles Enter in a card number field, where the entry speed counts. The reader buttons and the
// fingerprint call LookUpCard directly, since their numbers were not typed.
void TFrmCY_CheckByCard::CardNoEnter(CardPage& page)
{
    if (!swipedInTime(page.EdtCardNo)) {
        ClearPage(page);
        showWipedHint();
        return;
    }
    LookUpCard(page, page.EdtCardNo->text());
}

void TFrmCY_CheckByCard::LookUpCard(CardPage& page, const QString& number)
{
    // swipedInTime returns early for an approved entry and the reader buttons skip it, so the
    // start time may still be stored here.
    m_firstKey.remove(page.EdtCardNo);
    if (number.trimmed().isEmpty()) {
        ClearPage(page);
        return;
    }
    // Counts are kept by kind and number, so the same number on another kind of card is
    // unaffected. Checking the entered number first refuses a blocked card before the lookup.
    if (m_wrongTries.value(page.kind + u':' + number.trimmed()) >= MaxPasswordTries) {
        ctx().prompt().info(QStringLiteral("密码错误次数过多,请重新刷卡!"));
        ClearPage(page);
        return;
    }
    const CardLookup card = m_logic.lookUp(page.kind, number);
    if (!card.found) {
        ctx().prompt().info(card.message);
        ClearPage(page);
        return;
    }
    // Checked again by chip number, because the entered number may differ from it and
    // confirmCardPage counts wrong passwords under the chip number.
    if (m_wrongTries.value(page.kind + u':' + card.chipNo) >= MaxPasswordTries) {
        ctx().prompt().info(QStringLiteral("密码错误次数过多,请重新刷卡!"));
        ClearPage(page);
        return;
    }
    showLookup(page, card);
}

// Makes the card current and shows it. It is not confirmed yet: the password or finger and the
// common checks are still to come.
void TFrmCY_CheckByCard::showLookup(CardPage& page, const CardLookup& card)
{
    m_looked = card;
    m_choice = card.choice;
    // The field now holds the chip number, whatever was entered. confirmCardPage compares the
    // field with it, so a later edit of the number is noticed.
    page.EdtCardNo->setText(card.chipNo);
    page.EdtPassword->clear();
    setValue(page, QStringLiteral("卡芯编号"), card.chipNo);
    setValue(page, QStringLiteral("卡面编号"), card.faceName);
    setValue(page, QStringLiteral("客户姓名"), card.clientName);
    setValue(page, QStringLiteral("卡中余额"), card.choice.balance.toString(2));
    setValue(page, QStringLiteral("允许欠帐"), card.choice.mayOwe);
    setValue(page, QStringLiteral("卡中次数"), card.canXfTimes.toString(0));
    setValue(page, QStringLiteral("消费总次"), card.xfTimes.toString(0));
    setValue(page, QStringLiteral("消费总额"), card.xfSumMoney.toString(2));
    setValue(page, QStringLiteral("卡中积分"), card.jiFen.toString(0));
    setValue(page, QStringLiteral("折扣率"), card.choice.agioRate.toString(2));
    setValue(page, QStringLiteral("备注"), card.memo);
    setValue(page, QStringLiteral("发卡店号"), card.hotelId);
    setValue(page, QStringLiteral("卡有效期"), card.endDate);
    setValue(page, QStringLiteral("上次抵店"), card.prvRealDate);
    setValue(page, QStringLiteral("发卡时间"), card.createDate);
    setValue(page, QStringLiteral("客房预授权"), card.choice.preAuthorised.toString(2));
    showPictures(card.photo, card.signature);
    page.EdtPassword->setFocus();
}

// Null for the discount, customer and photo pages, which have no CardPage behind them.
TFrmCY_CheckByCard::CardPage* TFrmCY_CheckByCard::activeCardPage()
{
    QWidget* w = PageControl->currentWidget();
    if (w == IdPage.page)
        return &IdPage;
    if (w == JfPage.page)
        return &JfPage;
    if (w == JcPage.page)
        return &JcPage;
    return nullptr;
}

bool TFrmCY_CheckByCard::confirmCardPage(CardPage& page)
{
    const QString number = page.EdtCardNo->text().trimmed();
    if (number.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请感应\\刷卡\\输入卡号并回车!"));
        page.EdtCardNo->setFocus();
        return false;
    }
    // The number in the field must be the one looked up, and the lookup must be of this page's
    // kind. This catches a number edited after the read, and a card read on another page since,
    // because m_looked is shared.
    if (!m_looked.found || m_looked.chipNo != number || m_choice.cardKind != page.kind) {
        ctx().prompt().info(QStringLiteral("请重新刷卡!"));
        ClearPage(page);
        return false;
    }
    // In mode "m" a matching finger takes the place of the password, which is then not checked at
    // all. In the other modes a finger merely finds the card and the password is still verified.
    if (page.kind == u"IdCard" && m_fingerMode == u"m") {
        // The finger must be that of this very card, not of one read before it.
        if (m_fingerMatchedId.isEmpty() || m_fingerMatchedId != m_looked.chipNo) {
            ctx().prompt().info(QStringLiteral("指纹不正确,请重读指纹!"));
            page.EdtPassword->setFocus();
            return false;
        }
        return true;
    }
    if (!m_logic.verifyPassword(m_looked, page.EdtPassword->text())) {
        const QString key = page.kind + u':' + m_looked.chipNo;
        // The count belongs to the card and not to the page, so reading the card again does not
        // reset it. If MaxPasswordTries were 3, the first two failures would ask for the password
        // again and the third would clear the page.
        const int tries = m_wrongTries.value(key) + 1;
        m_wrongTries.insert(key, tries);
        if (tries >= MaxPasswordTries) {
            ctx().prompt().info(QStringLiteral("密码错误次数过多,请重新刷卡!"));
            ClearPage(page);
            return false;
        }
        ctx().prompt().info(QStringLiteral("密码不正确,请重输!"));
        page.EdtPassword->clear();
        page.EdtPassword->setFocus();
        return false;
    }
    return true;
}

// Builds the choice from the selected kind and the number read. No lookup takes place, so the rate
// and the names come from the kind and not from a card record.
bool TFrmCY_CheckByCard::confirmYhk()
{
    const int i = CmbYhkKind->currentIndex();
    if (i < 0 || i >= m_yhkKinds.size()) {
        ctx().prompt().info(QStringLiteral("请选择优惠卡!"));
        CmbYhkKind->setFocus();
        return false;
    }
    // The discount is the card's: without a card read there is none to give.
    const bool read = m_yhkRead || m_logic.operatorTrusted() || m_manualApproved;
    if (EdtYhkNo->text().trimmed().isEmpty() || !read) {
        ctx().prompt().info(QStringLiteral("请感应\\刷卡\\输入卡号并回车!"));
        EdtYhkNo->setFocus();
        return false;
    }
    m_choice.clear();
    m_choice.cardNo = EdtYhkNo->text().trimmed();
    m_choice.cardKind = QStringLiteral("YhkCard");
    m_choice.agioRate = m_yhkKinds[i].agioRate;
    m_choice.clientName = m_choice.faceName = m_yhkKinds[i].name;
    return true;
}

// Returns 0 when the customer is accepted, 1 when the dialog should stay open, and 2 when the
// operator answered "no" and it should close.
int TFrmCY_CheckByCard::confirmCustomer()
{
    if (m_shownCustomers.isEmpty()) {
        ctx().prompt().info(QStringLiteral("没有挂帐客户,请先在会员管理中增加挂帐客户!"));
        return 1;
    }
    // With no current row the first one is used; the list was found non-empty above, so it exists.
    const int row = GridGuaZhang->currentRow() < 0 ? 0 : GridGuaZhang->currentRow();
    const CreditCustomer c = m_shownCustomers.value(row);
    // Reaching the limit already refuses: with a limit of 500.00, a customer owing 500.00 is
    // turned away and one owing 499.99 goes on. The amount of the present bill is not part of this
    // test.
    if (c.limitMoney <= c.guazhangMoney) {
        ctx().prompt().info(QStringLiteral("已超出挂帐上限,当前客户不能挂帐结帐!"));
        return 1;
    }
    if (!ctx().prompt().ask(QStringLiteral("当前挂帐客户确认是") + c.unitName +
                                QStringLiteral("吗?"),
                            Prompt::Icon::Warning))
        return 2;
    // A credit customer has no password of his own: charging his account needs approval.
    if (!RequestKeyAudit(ctx(), QStringLiteral("CardAudit"), this).approved())
        return 1;
    // m_choice is filled after the confirmation and the approval, so a refusal leaves the earlier
    // choice as it was.
    m_choice.clear();
    m_choice.cardNo = c.wldwId;
    m_choice.cardKind = QStringLiteral("GuaZhang");
    m_choice.balance = c.guazhangMoney;
    m_choice.available = c.limitMoney;
    m_choice.agioRate = c.agioRate;
    m_choice.clientName = m_choice.faceName = c.unitName;
    m_choice.summary = CheckByCardLogic::creditSummary(c);
    showPictures(c.photo, c.signature);
    return 0;
}

// Runs after the check of the page in front and relies on the m_choice it left. Expiry and the
// daily limit apply to the three looked-up kinds; discount cards and credit customers meet only
// the approval test.
bool TFrmCY_CheckByCard::commonChecks()
{
    const QString kind = m_choice.cardKind;
    const bool card = kind == u"IdCard" || kind == u"JiFenCard" || kind == u"JiCiCard";
    if (card && CheckByCardLogic::expired(m_looked.endDate, byCardNowDate(ctx()))) {
        ctx().prompt().info(QStringLiteral("当前日期大于卡的有效日期!"));
        return false;
    }
    // Going over the daily limit is not final: an approval lets the card through. An expired card
    // has no such way round.
    if (card && m_logic.overDailyLimit(kind, m_choice.cardNo, BusinessDate)) {
        if (!RequestKeyAudit(ctx(), QStringLiteral("CardAudit"), this).approved()) {
            ctx().prompt().info(
                QStringLiteral("一个营业日内,该卡的凭卡打折次数超出了系统设置的次数限制!"));
            return false;
        }
    }
    if (m_logic.needsMainCardApproval(kind) &&
        !RequestKeyAudit(ctx(), QStringLiteral("CardAudit"), this).approved())
        return false;
    // The summary is written last, from the card as looked up. A credit customer already has one
    // from confirmCustomer.
    if (card)
        m_choice.summary = CheckByCardLogic::summary(kind, m_looked);
    return true;
}

// The single way to a filled Result, reached from the button, "+", a double click in the grid and
// Enter in several fields. A failed check returns with the dialog still open, so the operator can
// correct the entry.
void TFrmCY_CheckByCard::BtnOkClick()
{
    QWidget* w = PageControl->currentWidget();
    if (CardPage* page = activeCardPage()) {
        if (!confirmCardPage(*page))
            return;
    } else if (w == YhkPage) {
        if (!confirmYhk())
            return;
    } else if (w == GzPage) {
        const int r = confirmCustomer();
        if (r == 1)
            return;
        if (r == 2) {
            // "No" to the customer: the dialog closes without a card.
            BtnExitClick();
            return;
        }
    } else {
        // The photo page has nothing to confirm, so OK does nothing there.
        return;
    }
    if (!commonChecks())
        return;
    // Both must be set before accept(), which runs done() at once; without m_confirmed the choice
    // just copied would be wiped again.
    Result = m_choice;
    m_confirmed = true;
    accept();
}

void TFrmCY_CheckByCard::BtnExitClick()
{
    clearResult();
    Result.summary = QStringLiteral("n");
    reject();
}

// An approval lifts the swipe timing for the card pages and the discount page alike, until
// FormShow runs again. A refusal changes nothing, and an approval given earlier stays.
void TFrmCY_CheckByCard::BtnManualClick()
{
    if (RequestKeyAudit(ctx(), QStringLiteral("CardAudit"), this).approved()) {
        m_manualApproved = true;
        LblCardHint->setText(QStringLiteral("手工输卡已审核，输入卡号后回车。"));
    }
}

void TFrmCY_CheckByCard::ReadMagClick(CardPage& page)
{
    const std::optional<QString> number = ReadMagCardNumber(ctx());
    // A failed read becomes an empty number, which LookUpCard answers by clearing the page. The
    // previous card therefore does not stay on screen after it.
    page.EdtCardNo->setText(number.value_or(QString()));
    LookUpCard(page, page.EdtCardNo->text());
}

void TFrmCY_CheckByCard::ReadIcClick(CardPage& page)
{
    if (ConfiguredIcReader(ctx()) == 0) {
        ctx().prompt().info(QStringLiteral("请在系统管理的系统设置中配置IC卡读卡器!"));
        return;
    }
    // The previous card is forgotten before the reader is asked, so it cannot be confirmed if
    // reading fails. With no reader configured the return above leaves it in place.
    clearResult();
    setValue(IdPage, QStringLiteral("卡中余额"), QStringLiteral("0"));
    setValue(IdPage, QStringLiteral("允许欠帐"), QStringLiteral("否"));
    const std::optional<QString> number = ReadIcOrRfCardNumber(ctx());
    page.EdtCardNo->setText(number.value_or(QString()).trimmed());
    LookUpCard(page, page.EdtCardNo->text());
}

void TFrmCY_CheckByCard::ReadVisualClick(CardPage& page)
{
    page.EdtCardNo->setText(ReadVisualCardNumber(ctx()));
    LookUpCard(page, page.EdtCardNo->text());
}

// Starts a capture and returns; the result arrives later through OnCapture in FingerCaptured.
void TFrmCY_CheckByCard::ReadFingerClick()
{
    if (m_fingerMode.isEmpty() || !m_engine)
        return;
    // In mode "m" the finger stands for the password of one card, so that card must have been
    // looked up first and its number must still be in the field.
    if (m_fingerMode == u"m" &&
        (!m_looked.found || m_looked.chipNo != IdPage.EdtCardNo->text().trimmed() ||
         m_choice.cardKind != u"IdCard")) {
        ctx().prompt().info(QStringLiteral("请重新刷卡!"));
        ClearPage(IdPage);
        return;
    }
    if (!m_fingerReady)
        return;
    // An enrolment still in progress is cancelled so that the next finger is captured for
    // checking.
    if (m_engine->isRegister())
        m_engine->cancelEnroll();
    m_engine->beginCapture();
}

void TFrmCY_CheckByCard::FingerCaptured(const QString& templateText)
{
    // An earlier match is dropped before anything else, so a second finger that fails cannot
    // profit from the first one's success.
    m_fingerMatchedId.clear();
    if (m_fingerMode.isEmpty() || !m_engine)
        return;
    const QList<FingerCandidate> candidates =
        m_logic.fingerCandidates(m_fingerMode, IdPage.EdtCardNo->text());
    QString matched;
    // The first template that verifies decides, and both loops end there, so the order of the
    // candidates matters if more than one could match.
    for (const FingerCandidate& c : candidates) {
        for (const QString& t : c.templates) {
            if (m_engine->verify(t, templateText)) {
                matched = c.memberId;
                break;
            }
        }
        if (!matched.isEmpty())
            break;
    }
    if (!matched.isEmpty()) {
        PageControl->setCurrentWidget(IdPage.page);
        IdPage.EdtCardNo->setText(matched);
        LookUpCard(IdPage, matched);
        // The match counts once the lookup has succeeded for that same number. A blocked or
        // unknown card clears m_looked in LookUpCard, and the finger is then reported as wrong in
        // mode "m".
        if (m_looked.found && m_looked.chipNo == matched)
            m_fingerMatchedId = matched;
    }
    if (m_fingerMode == u"m")
        ctx().prompt().info(!m_fingerMatchedId.isEmpty() ? QStringLiteral("指纹密码正确!")
                                                         : QStringLiteral("指纹密码错误!"));
}

// Serves the keys that the focused widget did not use. Fields that would take "+" as text are
// covered by eventFilter before it gets this far.
void TFrmCY_CheckByCard::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        BtnExitClick();
        return;
    case Qt::Key_F2:
        PageControl->setCurrentWidget(IdPage.page);
        return;
    case Qt::Key_F3:
        PageControl->setCurrentWidget(YhkPage);
        return;
    case Qt::Key_F4:
        PageControl->setCurrentWidget(JfPage.page);
        return;
    case Qt::Key_F5:
        PageControl->setCurrentWidget(GzPage);
        return;
    case Qt::Key_F6:
        PageControl->setCurrentWidget(JcPage.page);
        return;
    case Qt::Key_F9:
        guard([this] { BtnManualClick(); });
        return;
    case Qt::Key_Plus:
        guard([this] { BtnOkClick(); });
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrow keys pressed elsewhere on the customer page first bring the focus to the grid;
        // from then on the grid moves the selection itself.
        if (PageControl->currentWidget() == GzPage && !GridGuaZhang->hasFocus()) {
            GridGuaZhang->setFocus();
            return;
        }
        break;
    default:
        break;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Sees the keys of the watched fields before they do. Returning true keeps a key from the field,
// which is how "+" confirms without being typed into a number.
bool TFrmCY_CheckByCard::eventFilter(QObject* watched, QEvent* event)
{
    // Qt asks with ShortcutOverride before it sends the key itself. Both are swallowed, so the key
    // works neither as a shortcut nor as an edit command in the field.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Card numbers are swiped, read or typed, never pasted or copied.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
            key->matches(QKeySequence::Cut) ||
            ((key->modifiers() & Qt::ShiftModifier) && key->key() == Qt::Key_Insert)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Plus) {
            guard([this] { BtnOkClick(); });
            return true;
        }
        for (CardPage* page : {&IdPage, &JfPage, &JcPage}) {
            if (watched == page->EdtCardNo) {
                if (isEnterKeyPress(event)) {
                    guard([this, page] { CardNoEnter(*page); });
                    return true;
                }
                // The filter runs before the field takes the key, so an empty text means this is
                // the first character and starts the clock. Keys such as Shift or Backspace give
                // no printable text and do not start it.
                if (page->EdtCardNo->text().isEmpty() && !key->text().isEmpty() &&
                    key->text().at(0).isPrint() && !m_manualApproved)
                    m_firstKey.insert(page->EdtCardNo, ctx().clock().now());
            }
            // Enter after the password confirms, as "+" does.
            if (watched == page->EdtPassword && isEnterKeyPress(event)) {
                guard([this] { BtnOkClick(); });
                return true;
            }
        }
        if (watched == EdtYhkNo) {
            if (isEnterKeyPress(event)) {
                // The discount card is read like any card: a number typed at keyboard
                // speed is cleared, and no discount is given without a card.
                if (!swipedInTime(EdtYhkNo)) {
                    EdtYhkNo->clear();
                    showWipedHint();
                    return true;
                }
                // Set before BtnOkClick because confirmYhk tests it. It also outlasts the start
                // time: if no kind was chosen yet, the operator can pick one and press "+" without
                // swiping again.
                m_yhkRead = true;
                guard([this] { BtnOkClick(); });
                return true;
            }
            if (EdtYhkNo->text().isEmpty() && !key->text().isEmpty() &&
                key->text().at(0).isPrint() && !m_manualApproved)
                m_firstKey.insert(EdtYhkNo, ctx().clock().now());
        }
        if (watched == EdtGzSearch && isEnterKeyPress(event)) {
            GridGuaZhang->setFocus();
            return true;
        }
        if (watched == GridGuaZhang && isEnterKeyPress(event)) {
            guard([this] { BtnOkClick(); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
