/*
 * The constructor builds seven condition pages in one tab control, and FormShow fills their lists
 * and reveals the single page named by PageKey. BuildQuery reads that page's fields into a
 * CardQueryInput, resolves branch and card type texts to their ids and leaves the built statement
 * in ResultQuery. The caller therefore sets PageKey before showing the dialog and reads the Result
 * members after it was accepted. Fields a page does not offer are null pointers in its Page, and
 * the reading code tests for them.
 */
#include "QryInFrm.h"

#include "app/AppContext.h"
#include "ui/FieldBinder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace korvane {

namespace {

// An item's code is its position, so the order of the captions is part of the contract with
// BuildCardQuery. With 全部, 禁用, 使用, 挂失 the choice 挂失 arrives there as state 3; inserting a caption
// in the middle would shift the later codes.
CodeItems indexed(const QStringList& captions)
{
    CodeItems items;
    for (int i = 0; i < captions.size(); ++i)
        items << CodeItem{captions[i], QString::number(i)};
    return items;
}

// A page without this group yields 0, the same number as the first choice of a group that exists.
int chosen(RadioGroup* g)
{
    return g ? g->code().toInt() : 0;
}

} // namespace

TFrmHY_QryInFrm::TFrmHY_QryInFrm(AppContext& ctx, QWidget* parent) : TFrmPub_UntQryWin(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmHY_QryInFrm"));
    setWindowTitle(QStringLiteral("卡类分析"));
    pgc->removeTab(pgc->indexOf(tbFirst));
    // removeTab takes a page out of the tab control without deleting it, so the inherited page is
    // hidden as well.
    tbFirst->hide();
    addPage(QStringLiteral("Member"), QStringLiteral("* 充值卡"));
    addPage(QStringLiteral("GuaZhang"), QStringLiteral("* 挂帐客户"));
    addPage(QStringLiteral("JiFenCard"), QStringLiteral("* 积分卡"));
    addPage(QStringLiteral("JiCiCard"), QStringLiteral("* 计次卡"));
    addPage(QStringLiteral("AddMoney"), QStringLiteral("* 充值分析"));
    addPage(QStringLiteral("tbHYFX"), QStringLiteral("* 会员分析"));
    addPage(QStringLiteral("EmpCardFx"), QStringLiteral("* 员工卡"));
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

// One builder serves all pages; the key decides which fields are made and how they are captioned.
// A new key needs its branches here and must also be understood by BuildCardQuery.
void TFrmHY_QryInFrm::addPage(const QString& key, const QString& title)
{
    Page p;
    p.sheet = new QWidget;
    // This key already carries the prefix, which would otherwise be doubled to "tbtbHYFX"; Member
    // becomes "tbMember".
    p.sheet->setObjectName(key == QLatin1String("tbHYFX") ? key : QStringLiteral("tb") + key);
    auto* grid = new QGridLayout(p.sheet);
    int row = 0;
    auto line = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption), row, 0);
        // The row advances with the second widget, so caption and field share one row and the next
        // call starts below them.
        grid->addWidget(w, row++, 1);
    };
    auto named = [&](QWidget* w, const QString& stem) {
        // The key keeps object names apart between pages that have the same field: EdtCard_Member
        // and EdtCard_JiCiCard.
        w->setObjectName(stem + u'_' + key);
        return w;
    };
    const bool ledger = key == QLatin1String("AddMoney") || key == QLatin1String("tbHYFX");
    const bool emp = key == QLatin1String("EmpCardFx");
    // AddMoney also counts as a ledger page, so its own caption has to be tested before the
    // general one.
    const QString dateCaption = key == QLatin1String("GuaZhang") ? QStringLiteral("登记日期")
                                : key == QLatin1String("AddMoney") ? QStringLiteral("充值日期")
                                : ledger || emp                    ? QStringLiteral("日期")
                                                                   : QStringLiteral("办卡日期");
    p.start = new QDateEdit;
    p.end = new QDateEdit;
    for (QDateEdit* d : {p.start, p.end}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    named(p.start, QStringLiteral("EdtStartDate"));
    named(p.end, QStringLiteral("EdtEndDate"));
    line(dateCaption, p.start);
    line(QStringLiteral("至"), p.end);
    // Customers on account are searched by name and branch, without a card number or card type.
    if (key != QLatin1String("GuaZhang")) {
        p.card = new QLineEdit;
        named(p.card, QStringLiteral("EdtCard"));
        line(emp ? QStringLiteral("卡号") : QStringLiteral("卡面卡芯编号"), p.card);
    }
    p.name = new QLineEdit;
    named(p.name, QStringLiteral("EdtName"));
    line(emp ? QStringLiteral("员工姓名") : key == QLatin1String("GuaZhang") ? QStringLiteral("单位名称")
                                                                             : QStringLiteral("客户姓名"),
         p.name);
    if (emp) {
        p.handler = new QLineEdit;
        named(p.handler, QStringLiteral("EdtHandler"));
        line(QStringLiteral("经手人"), p.handler);
    } else {
        p.hotel = new QComboBox;
        // The box accepts free text, so it can hold a name that does not exist; BuildQuery checks
        // it.
        p.hotel->setEditable(true);
        named(p.hotel, QStringLiteral("EdtHotel"));
        line(QStringLiteral("店名"), p.hotel);
    }
    if (!emp && key != QLatin1String("GuaZhang")) {
        p.cardType = new QComboBox;
        p.cardType->setEditable(true);
        named(p.cardType, QStringLiteral("EdtCardType"));
        line(QStringLiteral("卡类型"), p.cardType);
    }
    // Takes the Page's pointer by reference to fill it in, and preselects the first item so that a
    // group has a valid code from the start.
    auto radio = [&](RadioGroup*& g, const QString& stem, const QString& caption, const QStringList& items) {
        g = new RadioGroup(caption, indexed(items), nullptr, int(items.size()));
        named(g, stem);
        g->setCode(QStringLiteral("0"));
        grid->addWidget(g, row++, 0, 1, 2);
    };
    if (key == QLatin1String("Member") || key == QLatin1String("JiFenCard") || key == QLatin1String("JiCiCard"))
        radio(p.state, QStringLiteral("RgState"), QStringLiteral("卡状态"),
              {QStringLiteral("全部"), QStringLiteral("禁用"), QStringLiteral("使用"), QStringLiteral("挂失")});
    if (ledger)
        radio(p.branchRule, QStringLiteral("RgBranchRule"), QString(),
              {QStringLiteral("以发卡店为准"), QStringLiteral("以消费店为准")});
    if (key == QLatin1String("AddMoney"))
        radio(p.kind, QStringLiteral("RgKind"), QString(),
              {QStringLiteral("所有"), QStringLiteral("充值卡充值"), QStringLiteral("计次卡充值"),
               QStringLiteral("挂帐结算"), QStringLiteral("预发卡充值")});
    // The kind codes differ from those of the AddMoney page: 1 means 计次卡 here but 充值卡充值 there.
    // They can be read only together with the page key.
    if (key == QLatin1String("tbHYFX")) {
        radio(p.operation, QStringLiteral("RgOperation"), QStringLiteral("操作"),
              {QStringLiteral("所有"), QStringLiteral("充值"), QStringLiteral("消费"), QStringLiteral("积分")});
        radio(p.kind, QStringLiteral("RgKind"), QString(),
              {QStringLiteral("充值卡"), QStringLiteral("计次卡"), QStringLiteral("挂帐客户"), QStringLiteral("积分卡"),
               QStringLiteral("预发卡充值")});
    }
    if (emp)
        radio(p.operation, QStringLiteral("RgOperation"), QString(),
              {QStringLiteral("所有"), QStringLiteral("充值"), QStringLiteral("消费"), QStringLiteral("上钟")});
    p.query = new QPushButton(QStringLiteral("查询"));
    named(p.query, QStringLiteral("BtnQuery"));
    // This button builds the query and leaves the dialog open, whereas BtnSave also accepts it.
    connect(p.query, &QPushButton::clicked, this, [this] { guard([this] { BuildQuery(); }); });
    grid->addWidget(p.query, row++, 1, Qt::AlignRight);
    grid->setRowStretch(row, 1);
    // The map stores a copy of the pointers, so the page is inserted after its last field has been
    // made.
    m_pages.insert(key, p);
    pgc->addTab(p.sheet, title);
}

void TFrmHY_QryInFrm::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    guard([this] {
        const QDate today = ctx().clock().now().date();
        QStringList hotels, types;
        // The branch's own names come first and need no head office. If that cannot be opened, the
        // dialog still lists them, while the card type list stays empty.
        hotels = members::BranchNames(ctx().branch());
        if (ctx().pubDm().openHeadOffice()) {
            // The chain's other branches are known to the head office's register only.
            for (const QString& name : members::BranchNames(ctx().headOffice()))
                if (!hotels.contains(name))
                    hotels << name;
            types = members::CardTypeNames(ctx().headOffice());
        }
        for (Page& p : m_pages) {
            // Each showing starts with a range of one day, today. Texts and radio choices are not
            // reset here.
            p.start->setDate(today);
            p.end->setDate(today);
            if (p.hotel) {
                p.hotel->clear();
                // The leading empty entry stands for no condition, since BuildQuery skips a blank
                // text.
                p.hotel->addItem(QString());
                p.hotel->addItems(hotels);
            }
            if (p.cardType) {
                p.cardType->clear();
                p.cardType->addItem(QString());
                p.cardType->addItems(types);
            }
        }
        for (int i = pgc->count() - 1; i >= 0; --i)
            pgc->setTabVisible(i, false);
        // The test comes before the brackets because QHash would insert an empty page for an
        // unknown key, with a null sheet. For such a key no tab is shown.
        if (m_pages.contains(PageKey)) {
            const int index = pgc->indexOf(m_pages[PageKey].sheet);
            pgc->setTabVisible(index, true);
            pgc->setCurrentIndex(index);
        }
    });
}

bool TFrmHY_QryInFrm::BuildQuery()
{
    if (!m_pages.contains(PageKey))
        return false;
    const Page p = m_pages.value(PageKey);
    members::CardQueryInput in;
    in.pageKey = PageKey;
    in.from = p.start->date();
    in.to = p.end->date();
    in.cardText = p.card ? p.card->text() : QString();
    in.nameText = p.name->text();
    in.handler = p.handler ? p.handler->text() : QString();
    const QString hotelText = p.hotel ? p.hotel->currentText().trimmed() : QString();
    if (!hotelText.isEmpty()) {
        // The local register is asked first, and the head office only for a name it lacks and only
        // if that connection is already open.
        std::optional<QString> id = members::BranchOfText(ctx().branch(), hotelText);
        if (!id && ctx().headOffice().isOpen())
            id = members::BranchOfText(ctx().headOffice(), hotelText);
        // A refusal returns before ResultQuery is assigned, so the result of an earlier successful
        // build stays in place.
        if (!id) {
            ctx().prompt().info(QStringLiteral("店名不存在,请重新选择!"));
            p.hotel->setFocus();
            return false;
        }
        in.hotelId = *id;
    }
    const QString typeText = p.cardType ? p.cardType->currentText().trimmed() : QString();
    if (!typeText.isEmpty()) {
        const std::optional<QString> id = members::CardTypeOfText(ctx().headOffice(), typeText);
        if (!id) {
            ctx().prompt().info(QStringLiteral("卡类型不存在,请重新选择!"));
            p.cardType->setFocus();
            return false;
        }
        in.cardTypeId = *id;
    }
    in.state = chosen(p.state);
    in.branchRule = chosen(p.branchRule);
    in.kind = chosen(p.kind);
    in.operation = chosen(p.operation);
    ResultQuery = members::BuildCardQuery(in);
    // The other pages leave these members as they were, so a caller should read the dates for
    // these two pages and the branch for tbHYFX alone.
    if (PageKey == QLatin1String("tbHYFX") || PageKey == QLatin1String("EmpCardFx")) {
        ResultStartDate = in.from.toString(QStringLiteral("yyyy-MM-dd"));
        ResultEndDate = in.to.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (PageKey == QLatin1String("tbHYFX"))
        ResultHotelID = in.hotelId;
    return true;
}

void TFrmHY_QryInFrm::BtnSaveClick()
{
    // After a refused condition the dialog stays open with the focus on the field to correct.
    if (BuildQuery())
        accept();
}

} // namespace korvane
