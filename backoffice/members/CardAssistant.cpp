/*
 * Windows for serving member cards at the desk: a main window listing points movements and the
 * service log, an editor for the card services, and a dialog that adds or takes off points. The
 * main window opens the editor with an OpFlag that picks the page to show, and the dialog with no
 * flag. In both pop-ups a card number is typed or read from a reader, looked up, and then saved
 * through the logic object. The editor's log row and the main window's log grid share the data
 * module's qryCardAssistant, so an unfinished row must be cancelled before the editor goes away.
 * Lookups, saves and searches first make sure the head office database is open and stop if it is
 * not.
 */
#include "CardAssistant.h"

#include "app/AppContext.h"
#include "app/PubDM.h"
#include "db/ErrorLog.h"
#include "devices/CardReaders.h"
#include "devices/VisualCard.h"
#include "ui/DbGrid.h"
#include "ui/GridPrint.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using namespace members;

namespace {

// One format for the date editors and for the operation date that the service editor puts into a
// plain text field, so that 5 March 2024 reads 2024-03-05 in both.
const QString kAssistantDateFormat = QStringLiteral("yyyy-MM-dd");

// Readable from a step away at the desk, where this window is also opened.
const char* const kServiceTouchStyle = "QLineEdit, QDateEdit, QPushButton, QRadioButton, QLabel, QToolButton"
                                " { font-size: 16px; } QPushButton { min-height: 44px; min-width: 96px; }"
                                " QToolButton { min-height: 44px; min-width: 64px; }"
                                " QLineEdit, QDateEdit { min-height: 36px; }";

// Builds the radio buttons two to a row and gives each its index in kinds as its group id, which
// svcKindOf turns back into a code. Index 3, for example, lands in row 1, column 1. The list must
// not be empty, because button 0 is checked at the end. The QButtonGroup is no widget and belongs
// to owner, while the returned box has no parent until the caller puts it in a layout.
QGroupBox* svcKindGroup(const QList<ServiceKind>& kinds, QButtonGroup*& group, QWidget* owner)
{
    auto* box = new QGroupBox(QStringLiteral("会员卡类型"));
    box->setObjectName(QStringLiteral("rgpCardType"));
    auto* grid = new QGridLayout(box);
    group = new QButtonGroup(owner);
    for (int i = 0; i < kinds.size(); ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kinds[i].caption));
        r->setObjectName(QStringLiteral("rb") + QLatin1String(kinds[i].code));
        group->addButton(r, i);
        grid->addWidget(r, i / 2, i % 2);
    }
    group->button(0)->setChecked(true);
    return box;
}

// The returned field has no parent; the layout it is added to gives it one.
QLineEdit* svcLineEdit(const QString& name, bool readOnly = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

// Inserts the button before the last item of the panel's layout, so that item stays last and
// buttons made in turn stand in the order of the calls. Without a QHBoxLayout on the panel the
// button is returned unplaced and without a parent.
QPushButton* svcPanelButton(QWidget* panel, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // A click must not take the focus from the input field, since Enter acts on whichever field
    // has it.
    b->setFocusPolicy(Qt::NoFocus);
    if (auto* tools = qobject_cast<QHBoxLayout*>(panel->layout()))
        tools->insertWidget(tools->count() - 1, b);
    return b;
}

// Gives the code of the checked kind. With no group, or with nothing checked (checkedId is -1), it
// falls back to the first kind.
QString svcKindOf(const QList<ServiceKind>& kinds, QButtonGroup* group)
{
    const int i = group ? group->checkedId() : 0;
    return QLatin1String(kinds.value(i < 0 ? 0 : i).code);
}

// Gate for work on head office data: opens the connection or tells the user it cannot be reached.
// Callers just return on false, as the message has already been shown.
bool svcOpenHeadOffice(AppContext& ctx)
{
    if (ctx.pubDm().openHeadOffice())
        return true;
    ctx.prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
    return false;
}

// The frame both pop-ups share: touch sizes, Enter handled by the window itself, 确定 and
// 退出, and the three card-read buttons on the panel.
void svcPopupFrame(TFrmPub_UntPopWin& w, const QString& name, const QString& title, QSize size)
{
    w.setObjectName(name);
    w.setWindowTitle(title);
    w.setStyleSheet(QLatin1String(kServiceTouchStyle));
    w.setEnterMovesFocus(false);
    w.resize(size);
    w.btnDel->hide();
    w.BtnSave->setText(QStringLiteral("确定"));
    w.BtnExit->setText(QStringLiteral("退出"));
}

enum class SvcCardSource { Mag, Ic, Visual };

// Reads a card number into the field and looks it up; a reader that fails has said why.
void svcReadCardNumber(AppContext& ctx, SvcCardSource source, QLineEdit* into,
                       const std::function<void()>& lookup)
{
    // The readers report failure in two ways: the magnetic and IC ones with an empty optional, the
    // visual one with an empty string. Both end up as nullopt here, so a failed read leaves the
    // field as it was and starts no lookup.
    std::optional<QString> number;
    if (source == SvcCardSource::Mag)
        number = ReadMagCardNumber(ctx);
    else if (source == SvcCardSource::Ic)
        number = ReadIcOrRfCardNumber(ctx);
    else if (const QString read = ReadVisualCardNumber(ctx); !read.isEmpty())
        number = read;
    if (!number)
        return;
    into->setText(*number);
    lookup();
}

} // namespace

// Collects who, where and when for a service: hotel and operator from the login row, station and
// time from the context. Without an open login row the first three stay empty, while station and
// time are still filled. It is taken afresh at each use, so the time in a save is that of the save
// and not that of opening the window.
ServiceStamp CardServiceStamp(AppContext& ctx)
{
    const Dataset& login = ctx.pubDm().qryLogin;
    ServiceStamp s;
    if (login.isOpen() && !login.isEmpty()) {
        s.hotelId = login.text(QStringLiteral("HotelID"));
        s.hotelName = login.text(QStringLiteral("HotelName"));
        s.operatorName = login.text(QStringLiteral("EmployeName"));
    }
    s.station = ctx.machineName();
    s.at = ctx.clock().now();
    return s;
}

// ---- service editor

TFrmHY_CardAssistantDetail::TFrmHY_CardAssistantDetail(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent),
      m_logic(ctx.branch(), ctx.headOffice(), ctx.cwDm().qryCardAssistant)
{
    // The frame comes first, then the tool buttons, then the pages. The hint label goes in by the
    // same count() - 1 rule as the buttons and so ends up to the right of them.
    svcPopupFrame(*this, QStringLiteral("TFrmHY_CardAssistantDetail"), QStringLiteral("卡类会籍管理"),
                  QSize(900, 560));
    btnReadMag = svcPanelButton(Panel1, QStringLiteral("btnReadMag"), QStringLiteral(">> 读磁条卡"));
    btnReadIc = svcPanelButton(Panel1, QStringLiteral("btnReadIc"), QStringLiteral(">> 读IC卡"));
    btnReadVisual = svcPanelButton(Panel1, QStringLiteral("btnReadVisual"), QStringLiteral(">> 读可视卡"));
    auto* hint = new QLabel(QStringLiteral(">> 所有的输入不能包含 | 字符 "));
    hint->setObjectName(QStringLiteral("lblHint"));
    if (auto* tools = qobject_cast<QHBoxLayout*>(Panel1->layout()))
        tools->insertWidget(tools->count() - 1, hint);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnReadMag, &QPushButton::clicked, this, [this] { guard([this] { btnReadMagClick(); }); });
    connect(btnReadIc, &QPushButton::clicked, this, [this] { guard([this] { btnReadIcClick(); }); });
    connect(btnReadVisual, &QPushButton::clicked, this,
            [this] { guard([this] { btnReadVisualClick(); }); });

    // The base window's own tab is not used here. removeTab does not delete the page, so it is
    // hidden as well; the service pages then take its place.
    pgc->removeTab(pgc->indexOf(TabSheet1));
    TabSheet1->hide();
    for (const ServicePage& p : ServicePages())
        buildPage(p);
}

// Builds the page of one service and files it in m_pages under its flag. The new-card fields are
// made for BuKa alone and the new expiry date for EndDate alone. Elsewhere those pointers are
// never assigned, so they must start out null in Page: saving, writing cards and the Enter key
// test them to tell which page they are on.
void TFrmHY_CardAssistantDetail::buildPage(const ServicePage& p)
{
    Page page;
    const QString flag = QLatin1String(p.opFlag);
    const bool replacing = flag == QLatin1String(cardservice::BuKa);
    const bool expiry = flag == QLatin1String(cardservice::EndDate);
    page.sheet = new QWidget;
    page.sheet->setObjectName(flag);
    auto* grid = new QGridLayout(page.sheet);
    grid->addWidget(svcKindGroup(ServiceKinds(), page.kinds, page.sheet), 0, 0, 1, 4);
    int row = 1;
    // Places a caption and its field side by side. Column 0 leaves row unchanged so that a call
    // with column 2 can fill the right half, and that second call moves to the next row. A field
    // that stands alone on the left therefore needs its own ++row after it, or the next one would
    // land on top of it.
    auto add = [&](const QString& caption, QWidget* w, int col = 0) {
        grid->addWidget(new QLabel(caption), row, col);
        grid->addWidget(w, row, col + 1);
        if (col)
            ++row;
    };
    page.EdtCardCode = svcLineEdit(QStringLiteral("EdtCardCode"));
    // Turns off the right-click menu of the line edit, with its copy and paste entries.
    page.EdtCardCode->setContextMenuPolicy(Qt::NoContextMenu);
    if (replacing) {
        add(QStringLiteral("原卡的卡面编号/卡芯编号"), page.EdtCardCode);
        ++row;
        page.EdtNewCardCode = svcLineEdit(QStringLiteral("EdtNewCardCode"));
        page.EdtNewCardName = svcLineEdit(QStringLiteral("EdtNewCardName"));
        add(QStringLiteral("新卡的卡芯编号"), page.EdtNewCardCode);
        add(QStringLiteral("新卡的卡面编号"), page.EdtNewCardName, 2);
    } else {
        add(QStringLiteral("卡面编号/卡芯编号"), page.EdtCardCode);
        ++row;
    }
    page.EdtClientName = svcLineEdit(QStringLiteral("EdtClientName"), true);
    page.EdtEndDate = svcLineEdit(QStringLiteral("EdtEndDate"), true);
    add(QStringLiteral("持卡人"), page.EdtClientName);
    add(expiry ? QStringLiteral("原有效期") : QStringLiteral("卡有效期"), page.EdtEndDate, 2);
    // On the expiry page the operation date is fixed to the day FormShow fills in. On the other
    // pages it can be typed over.
    page.EdtCreateDate = svcLineEdit(QStringLiteral("EdtCreateDate"), expiry);
    add(QString::fromUtf8(p.dateLabel), page.EdtCreateDate);
    page.EdtOperator = svcLineEdit(QStringLiteral("EdtOperator"), true);
    add(QStringLiteral("操作员"), page.EdtOperator, 2);
    if (expiry) {
        page.EdtNewEndDate = new QDateEdit;
        page.EdtNewEndDate->setObjectName(QStringLiteral("EdtNewEndDate"));
        page.EdtNewEndDate->setDisplayFormat(kAssistantDateFormat);
        page.EdtNewEndDate->setCalendarPopup(true);
        add(QStringLiteral("现有效期"), page.EdtNewEndDate);
        ++row;
    }
    page.EdtMemo = svcLineEdit(QStringLiteral("EdtMemo"));
    grid->addWidget(new QLabel(QStringLiteral("备注说明")), row, 0);
    grid->addWidget(page.EdtMemo, row, 1, 1, 3);
    // Moves past the memo so that the button row, if there is one, and the stretch get rows of
    // their own. On the BuKa page the memo is in row 5, the buttons in row 6 and the stretch in
    // row 7; on a plain page the memo is in row 4 and the stretch in row 5.
    ++row;
    if (replacing) {
        auto* media = new QHBoxLayout;
        auto* ic = new QPushButton(QStringLiteral("补卡写IC卡"));
        ic->setObjectName(QStringLiteral("btnWriteIc"));
        auto* mag = new QPushButton(QStringLiteral("补卡写磁条卡"));
        mag->setObjectName(QStringLiteral("btnWriteMag"));
        connect(ic, &QPushButton::clicked, this, [this] { guard([this] { btnWriteIcClick(); }); });
        connect(mag, &QPushButton::clicked, this, [this] { guard([this] { btnWriteMagClick(); }); });
        media->addWidget(ic);
        media->addWidget(mag);
        media->addStretch();
        grid->addLayout(media, row++, 0, 1, 4);
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    pgc->addTab(page.sheet, QString::fromUtf8(p.caption));
    // Page is stored as a copy, so this must come after all its pointers are set. The widgets
    // themselves belong to the sheet, which the tab control now holds.
    m_pages.insert(flag, page);
}

// Reads the radio buttons of the page in use; every page has its own group, so a choice made on
// one does not carry over to another.
QString TFrmHY_CardAssistantDetail::kind()
{
    return svcKindOf(ServiceKinds(), page().kinds);
}

// Prepares the one page that OpFlag names, so the caller has to set OpFlag before the window is
// shown. It also starts the log row that the save will complete or that cancelLogRow drops.
void TFrmHY_CardAssistantDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // An unknown or unset flag falls back to GuaShi. This has to happen before page() is used, as
    // a page exists just for the flags listed in ServicePages.
    if (!ServicePageOf(OpFlag))
        OpFlag = QString::fromLatin1(cardservice::GuaShi);
    // All pages exist from the constructor on. Hiding the other tabs keeps the user from switching
    // to a service that does not match OpFlag.
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        pgc->setTabVisible(pgc->indexOf(it->sheet), it.key() == OpFlag);
    Page& p = page();
    pgc->setCurrentWidget(p.sheet);
    const ServiceStamp stamp = CardServiceStamp(ctx());
    p.EdtCreateDate->setText(stamp.at.date().toString(kAssistantDateFormat));
    p.EdtOperator->setText(stamp.operatorName);
    // Proposes one year from today. QDate::addYears stays within the month, so 29 February 2024
    // gives 28 February 2025.
    if (p.EdtNewEndDate)
        p.EdtNewEndDate->setDate(stamp.at.date().addYears(1));
    // An already open connection is used as it is, and an unreachable one just means that no row
    // is begun. A database error is logged and shown, but the window stays open; BtnSaveClick
    // checks the connection again.
    try {
        if (ctx().headOffice().isOpen() || ctx().pubDm().openHeadOffice())
            m_logic.BeginLogRow(OpFlag, stamp);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("卡类会籍管理"), e);
        ctx().prompt().error(e.message());
    }
    p.EdtCardCode->setFocus();
}

// Drops the log row begun in FormShow if it is still being inserted. The state test makes repeated
// calls harmless and leaves a dataset that is merely browsing alone. Without this the pending row
// would stay in qryCardAssistant, which the main window's log grid displays.
void TFrmHY_CardAssistantDetail::cancelLogRow()
{
    Dataset& log = ctx().cwDm().qryCardAssistant;
    if (log.isOpen() && log.state() == Dataset::State::Insert)
        log.cancel();
}

// Covers a window that is destroyed without having gone through done() or FormClose().
TFrmHY_CardAssistantDetail::~TFrmHY_CardAssistantDetail()
{
    cancelLogRow();
}

// QDialog passes both accept() and reject() through done(), so this one place catches 确定, 退出 and
// Esc. The row is cancelled before the base class ends the dialog.
void TFrmHY_CardAssistantDetail::done(int result)
{
    cancelLogRow();
    TFrmPub_UntPopWin::done(result);
}

void TFrmHY_CardAssistantDetail::FormClose()
{
    cancelLogRow();
    TFrmPub_UntPopWin::FormClose();
}

bool TFrmHY_CardAssistantDetail::headOfficeOpen()
{
    return svcOpenHeadOffice(ctx());
}

// Looks the number up among cards of the chosen kind and shows holder and expiry date. When
// several cards match, the first one is shown.
void TFrmHY_CardAssistantDetail::Lookup()
{
    if (!headOfficeOpen())
        return;
    Page& p = page();
    const QList<CardRecord> cards = m_logic.Lookup(kind(), p.EdtCardCode->text());
    if (cards.isEmpty()) {
        ctx().prompt().info(QStringLiteral("不存在该卡!"));
        return;
    }
    const CardRecord& c = cards.first();
    // The holder's name is in a different column depending on the kind, so the column is asked for
    // by the kind of the record found. The converted name is a temporary that lives to the end of
    // this statement; its constData() pointer must not be kept.
    p.EdtClientName->setText(c.text(CardHolderColumn(c.kind).toLatin1().constData()));
    p.EdtEndDate->setText(c.text("EndDate"));
}

// Gathers the page into a request and lets m_logic.Save decide. When it refuses, its message is
// shown and the window stays open with the input intact. After a successful save the visual card
// is brought up to date where the service calls for it, and then the window closes.
void TFrmHY_CardAssistantDetail::BtnSaveClick()
{
    if (!headOfficeOpen())
        return;
    Page& p = page();
    ServiceRequest rq;
    rq.opFlag = OpFlag;
    rq.kind = kind();
    rq.number = p.EdtCardCode->text();
    // The pointers are null on pages without these fields, so the request keeps its defaults
    // there.
    if (p.EdtNewCardCode) {
        rq.newChip = p.EdtNewCardCode->text();
        rq.newFace = p.EdtNewCardName->text();
    }
    // Goes over as the text in the field; the new expiry date is the one date here that comes from
    // a date editor.
    rq.createDate = p.EdtCreateDate->text();
    rq.memo = p.EdtMemo->text();
    if (p.EdtNewEndDate)
        rq.newEndDate = p.EdtNewEndDate->date();
    const ServiceStamp stamp = CardServiceStamp(ctx());
    const ServiceResult r = m_logic.Save(rq, stamp);
    if (!r.saved()) {
        ctx().prompt().info(r.message);
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
    // Just a replacement or a new expiry date touches the visual card, and then only if visual
    // cards are in use and the save returned the card. An empty text means there is nothing to put
    // on it.
    const bool replacing = OpFlag == QLatin1String(cardservice::BuKa);
    if ((replacing || OpFlag == QLatin1String(cardservice::EndDate)) && VisualCardInUse(ctx()) &&
        r.card.found) {
        const QString text = VisualCardText(ctx(), ServiceCardBody(rq.kind, r.card, stamp.at.date()));
        // The card printer's faults are its own; the service is stored either way.
        if (!text.isEmpty()) {
            // A replacement is printed for the new chip number, while a changed expiry date
            // rewrites the card in hand.
            if (replacing)
                PrintVisualCard(ctx(), rq.newChip.trimmed(), text);
            else
                WriteVisualCard(ctx(), text);
        }
    }
    accept();
}

void TFrmHY_CardAssistantDetail::btnReadMagClick()
{
    svcReadCardNumber(ctx(), SvcCardSource::Mag, page().EdtCardCode, [this] { Lookup(); });
}

void TFrmHY_CardAssistantDetail::btnReadIcClick()
{
    svcReadCardNumber(ctx(), SvcCardSource::Ic, page().EdtCardCode, [this] { Lookup(); });
}

void TFrmHY_CardAssistantDetail::btnReadVisualClick()
{
    svcReadCardNumber(ctx(), SvcCardSource::Visual, page().EdtCardCode, [this] { Lookup(); });
}

// What happens depends on the configured reader. With 1 the typed chip number is written to the
// card. With 2 nothing is written: the serial is read from the card and becomes the new chip
// number, replacing what was in the field. Any other setting does nothing.
void TFrmHY_CardAssistantDetail::btnWriteIcClick()
{
    Page& p = page();
    // The field exists on the BuKa page alone, which is also the page that has this button.
    if (!p.EdtNewCardCode)
        return;
    const int reader = ConfiguredIcReader(ctx());
    if (reader == 1) {
        const QString chip = p.EdtNewCardCode->text().trimmed();
        if (chip.isEmpty()) {
            ctx().prompt().warn(QStringLiteral("请输入新卡的卡芯编号!"));
            return;
        }
        WriteIcCardNumber(ctx(), chip);
    } else if (reader == 2) {
        if (const std::optional<QString> serial = ReadRfCardNumber(ctx()))
            p.EdtNewCardCode->setText(*serial);
    }
}

// Needs the new chip number typed in first. A failed write is reported and can simply be tried
// again, as neither the page nor the log row is changed.
void TFrmHY_CardAssistantDetail::btnWriteMagClick()
{
    Page& p = page();
    if (!p.EdtNewCardCode)
        return;
    if (p.EdtNewCardCode->text().trimmed().isEmpty()) {
        ctx().prompt().warn(QStringLiteral("请输入新卡的卡芯编号!"));
        return;
    }
    if (!WriteMagCardNumber(ctx(), p.EdtNewCardCode->text()))
        ctx().prompt().warn(QStringLiteral("写卡失败,请重写!"));
}

// Enter looks the card up when the focus is in the card number. On the BuKa page it walks through
// the new card's fields instead: chip, face number, date, memo. From the chip number (index 0) it
// goes to index 1; at the memo (index 3) there is no next field and the focus stays. Enter is
// never handed to the base class, so it cannot press a default button and save by accident, for
// instance when a reader ends its input with Enter.
void TFrmHY_CardAssistantDetail::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        Page& p = page();
        QWidget* f = focusWidget();
        if (f == p.EdtCardCode) {
            guard([this] { Lookup(); });
            return;
        }
        if (p.EdtNewCardCode) {
            const QList<QWidget*> order{p.EdtNewCardCode, p.EdtNewCardName, p.EdtCreateDate, p.EdtMemo};
            const int at = order.indexOf(f);
            if (at >= 0 && at + 1 < order.size()) {
                order[at + 1]->setFocus();
                return;
            }
        }
        return; // Enter does not move on in this editor
    }
    TFrmPub_UntPopWin::keyPressEvent(event);
}

// ---- points dialog

TFrmHY_AddReduceJiFen::TFrmHY_AddReduceJiFen(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), m_logic(ctx.headOffice())
{
    // Unlike the service editor, this dialog keeps the base window's first tab and builds its
    // single page on it.
    svcPopupFrame(*this, QStringLiteral("TFrmHY_AddReduceJiFen"),
                  QStringLiteral("积分管理   >> 所有的输入不能包含 | 字符"), QSize(860, 480));
    btnAdd = svcPanelButton(Panel1, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    btnReadMag = svcPanelButton(Panel1, QStringLiteral("btnReadMag"), QStringLiteral(">> 读磁条卡"));
    btnReadIc = svcPanelButton(Panel1, QStringLiteral("btnReadIc"), QStringLiteral(">> 读IC卡"));
    btnReadVisual = svcPanelButton(Panel1, QStringLiteral("btnReadVisual"), QStringLiteral(">> 读可视卡"));
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnReadMag, &QPushButton::clicked, this, [this] { guard([this] { btnReadMagClick(); }); });
    connect(btnReadIc, &QPushButton::clicked, this, [this] { guard([this] { btnReadIcClick(); }); });
    connect(btnReadVisual, &QPushButton::clicked, this,
            [this] { guard([this] { btnReadVisualClick(); }); });

    pgc->setTabText(0, QStringLiteral("加减积分"));
    auto* grid = new QGridLayout(TabSheet1);
    grid->addWidget(svcKindGroup(AdjustKinds(), kinds, this), 0, 0, 1, 4);
    int row = 1, col = 0;
    // Fills the grid from left to right, two caption and field pairs to a row: pair 0 takes
    // columns 0 and 1, pair 1 takes columns 2 and 3. The order of the calls is thus the order on
    // screen.
    auto add = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
        if (++col == 2) {
            col = 0;
            ++row;
        }
    };
    EdtCardCode = svcLineEdit(QStringLiteral("EdtCardCode"));
    // The chip number is shown as dots, and in this mode QLineEdit does not let it be copied
    // either.
    EdtCardCode->setEchoMode(QLineEdit::Password);
    EdtCardCode->setContextMenuPolicy(Qt::NoContextMenu);
    add(QStringLiteral("卡芯编号"), EdtCardCode);
    EdtOldJiFen = svcLineEdit(QStringLiteral("EdtOldJiFen"), true);
    add(QStringLiteral("原积分"), EdtOldJiFen);
    EdtClientName = svcLineEdit(QStringLiteral("EdtClientName"), true);
    add(QStringLiteral("持卡人"), EdtClientName);
    EdtCardName = svcLineEdit(QStringLiteral("EdtCardName"), true);
    add(QStringLiteral("卡面编号"), EdtCardName);
    EdtEndDate = svcLineEdit(QStringLiteral("EdtEndDate"), true);
    add(QStringLiteral("卡有效期"), EdtEndDate);
    EdtJiFenValue = svcLineEdit(QStringLiteral("EdtJiFenValue"));
    add(QStringLiteral("加减积分"), EdtJiFenValue);
    EdtCreateDate = new QDateEdit;
    EdtCreateDate->setObjectName(QStringLiteral("EdtCreateDate"));
    EdtCreateDate->setDisplayFormat(kAssistantDateFormat);
    EdtCreateDate->setCalendarPopup(true);
    add(QStringLiteral("操作日期"), EdtCreateDate);
    EdtOperator = svcLineEdit(QStringLiteral("EdtOperator"), true);
    add(QStringLiteral("操作员"), EdtOperator);
    EdtMemo = svcLineEdit(QStringLiteral("EdtMemo"));
    // The eight fields above fill rows 1 to 4 and leave row at 5, so the memo goes to row 6 and
    // row 5 stays empty. A ninth field would take the left half of row 5 without colliding with
    // the memo.
    grid->addWidget(new QLabel(QStringLiteral("备注说明")), ++row, 0);
    grid->addWidget(EdtMemo, row, 1, 1, 3);
    grid->setRowStretch(row + 1, 1);
}

QString TFrmHY_AddReduceJiFen::kind()
{
    return svcKindOf(AdjustKinds(), kinds);
}

// Opening the dialog is the same as pressing 新增, so it starts with a fresh bill number and blank
// fields.
void TFrmHY_AddReduceJiFen::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    guard([this] { btnAddClick(); });
}

// Starts a new entry: bill number, first card kind, empty fields, today's date and the operator
// logged in. BillNo then stays the same until the next start, so a save that was refused is
// retried under the same number.
void TFrmHY_AddReduceJiFen::btnAddClick()
{
    // Every start takes a number, also when the row is never stored.
    BillNo = NextSerialToday(QStringLiteral("JF"));
    m_card = CardRecord();
    kinds->button(0)->setChecked(true);
    for (QLineEdit* e : {EdtCardCode, EdtMemo, EdtJiFenValue, EdtOldJiFen, EdtClientName, EdtCardName,
                         EdtEndDate})
        e->clear();
    const ServiceStamp stamp = CardServiceStamp(ctx());
    EdtCreateDate->setDate(stamp.at.date());
    EdtOperator->setText(stamp.operatorName);
    EdtCardCode->setFocus();
}

// Loads the card whose points are to change and moves on to the amount field. With an empty number
// it just puts the focus back, without a message. The first match is taken if there are several.
void TFrmHY_AddReduceJiFen::Lookup()
{
    if (!svcOpenHeadOffice(ctx()))
        return;
    if (EdtCardCode->text().isEmpty()) {
        EdtCardCode->setFocus();
        return;
    }
    const QList<CardRecord> cards = m_logic.Lookup(kind(), EdtCardCode->text());
    if (cards.isEmpty()) {
        ctx().prompt().info(QStringLiteral("不存在该卡!"));
        EdtCardCode->setFocus();
        return;
    }
    m_card = cards.first();
    EdtClientName->setText(m_card.text(CardHolderColumn(m_card.kind).toLatin1().constData()));
    EdtOldJiFen->setText(PlainNumber(m_card.money("JiFen")));
    EdtCardName->setText(m_card.text("CardName"));
    EdtEndDate->setText(m_card.text("EndDate"));
    EdtJiFenValue->setFocus();
}

// Sends the amount as typed and leaves the checking to m_logic.Adjust. Any status other than Done
// shows the message and keeps the dialog open. On Done the visual card is rewritten first, then
// success is reported and the dialog closes.
void TFrmHY_AddReduceJiFen::BtnSaveClick()
{
    if (!svcOpenHeadOffice(ctx()))
        return;
    PointsAdjustRequest rq;
    rq.kind = kind();
    rq.number = EdtCardCode->text();
    rq.change = EdtJiFenValue->text();
    rq.billNo = BillNo;
    rq.createDate = EdtCreateDate->date();
    rq.memo = EdtMemo->text();
    const PointsAdjustResult r = m_logic.Adjust(rq, CardServiceStamp(ctx()));
    if (r.status != AdjustStatus::Done) {
        ctx().prompt().info(r.message);
        return;
    }
    if (VisualCardInUse(ctx())) {
        // The card is read again after the change for the text on the visual card. The old points
        // are those shown on screen since the lookup, and the new total comes from the result of
        // the adjustment. If the card is not found or the text is empty, the write is skipped and
        // the adjustment still counts as done.
        const QList<CardRecord> cards = m_logic.Lookup(rq.kind, rq.number);
        if (!cards.isEmpty()) {
            const QString text = VisualCardText(
                ctx(), AdjustCardBody(rq.kind, cards.first(), EdtOldJiFen->text(), rq.change.trimmed(),
                                      r.move.nowPoints, rq.createDate));
            if (!text.isEmpty())
                WriteVisualCard(ctx(), text);
        }
    }
    ctx().prompt().info(QStringLiteral("操作成功!"));
    accept();
}

void TFrmHY_AddReduceJiFen::btnReadMagClick()
{
    svcReadCardNumber(ctx(), SvcCardSource::Mag, EdtCardCode, [this] { Lookup(); });
}

void TFrmHY_AddReduceJiFen::btnReadIcClick()
{
    svcReadCardNumber(ctx(), SvcCardSource::Ic, EdtCardCode, [this] { Lookup(); });
}

void TFrmHY_AddReduceJiFen::btnReadVisualClick()
{
    svcReadCardNumber(ctx(), SvcCardSource::Visual, EdtCardCode, [this] { Lookup(); });
}

// Leads Enter from the card number through the amount and the date to the memo; the first of these
// steps is made by Lookup, which sets the focus itself. At the memo Enter does nothing, so storing
// takes a press on 确定. The base class never sees the key.
void TFrmHY_AddReduceJiFen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* f = focusWidget();
        if (f == EdtCardCode)
            guard([this] { Lookup(); });
        else if (f == EdtJiFenValue)
            EdtCreateDate->setFocus();
        else if (f == EdtCreateDate || (f && f->parent() == EdtCreateDate))
            EdtMemo->setFocus();
        return;
    }
    TFrmPub_UntPopWin::keyPressEvent(event);
}

// ---- card service window

TFrmHY_CardAssistant::TFrmHY_CardAssistant(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryJiFen(&ctx.headOffice()), m_logic(ctx.headOffice())
{
    // Builds the service buttons, then one tab for the points movements and one for the service
    // log, each with its own filter bar above a grid. The base window's add, delete and save
    // buttons are hidden, since changes are made in the pop-ups.
    setObjectName(QStringLiteral("TFrmHY_CardAssistant"));
    setWindowTitle(QStringLiteral("挂失积分换卡"));
    setStyleSheet(QLatin1String(kServiceTouchStyle));
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnEndDate = addToolButton(QStringLiteral("btnEndDate"), QStringLiteral("改有效期"));
    btnAddReduceJiFen = addToolButton(QStringLiteral("btnAddReduceJiFen"), QStringLiteral("加减积分"));
    btnResetJiFen = addToolButton(QStringLiteral("btnResetJiFen"), QStringLiteral("积分归零"));
    btnGuaShi = addToolButton(QStringLiteral("btnGuaShi"), QStringLiteral("卡挂失"));
    btnJiHuo = addToolButton(QStringLiteral("btnJiHuo"), QStringLiteral("挂失激活"));
    btnBuKa = addToolButton(QStringLiteral("btnBuKa"), QStringLiteral("补卡"));
    btnJinYong = addToolButton(QStringLiteral("btnJinYong"), QStringLiteral("卡禁用"));
    btnJieJing = addToolButton(QStringLiteral("btnJieJing"), QStringLiteral("卡解禁"));
    // 导出 and 打印 stand after 退出.
    auto* tools = qobject_cast<QHBoxLayout*>(Panel1->layout());
    // Places a button by its distance from BtnExit: with BtnExit at index 5, 导出 goes to 6 and 打印
    // to 7. 导出 has to be made first for the two to stand side by side in that order. Panel1 must
    // have a QHBoxLayout, as tools is used without a test.
    auto after = [&](const QString& name, const QString& caption) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(name);
        b->setText(caption);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        tools->insertWidget(tools->indexOf(BtnExit) + (name == QLatin1String("btnExport") ? 1 : 2), b);
        return b;
    };
    btnExport = after(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnPrint = after(QStringLiteral("btnPrint"), QStringLiteral("打印"));

    // The flag is captured as a pointer and turned into a string on the click, so it must point to
    // text that outlives the window, such as the cardservice constants.
    const auto serviceButton = [this](QToolButton* b, const char* flag) {
        connect(b, &QToolButton::clicked, this,
                [this, flag] { guard([this, flag] { OpenService(QString::fromLatin1(flag)); }); });
    };
    serviceButton(btnEndDate, cardservice::EndDate);
    serviceButton(btnGuaShi, cardservice::GuaShi);
    serviceButton(btnJiHuo, cardservice::JiHuo);
    serviceButton(btnBuKa, cardservice::BuKa);
    serviceButton(btnJinYong, cardservice::JinYong);
    serviceButton(btnJieJing, cardservice::JieJing);
    connect(btnAddReduceJiFen, &QToolButton::clicked, this,
            [this] { guard([this] { btnAddReduceJiFenClick(); }); });
    connect(btnResetJiFen, &QToolButton::clicked, this, [this] { guard([this] { btnResetJiFenClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { btnExportClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });

    // Builds card number, date range and 查询 button for one tab, hands the new fields back through
    // the reference parameters, and returns the layout so that the grid can be added below. The
    // suffix keeps the object names of the two tabs apart, for example DateStartJiFen and
    // DateStartAssistant. The search function is copied into the connection, because the parameter
    // is gone by the time of a click.
    auto filterBar = [this](QWidget* sheet, const QString& suffix, QLineEdit*& card, QDateEdit*& from,
                            QDateEdit*& to, std::function<void()> search) {
        auto* box = new QVBoxLayout(sheet);
        auto* bar = new QHBoxLayout;
        bar->addWidget(new QLabel(QStringLiteral("卡号")));
        card = svcLineEdit(QStringLiteral("EdtCard") + suffix);
        card->setMaximumWidth(240);
        bar->addWidget(card);
        bar->addWidget(new QLabel(QStringLiteral("日期")));
        for (QDateEdit** d : {&from, &to}) {
            *d = new QDateEdit;
            (*d)->setDisplayFormat(kAssistantDateFormat);
            (*d)->setCalendarPopup(true);
            bar->addWidget(*d);
        }
        from->setObjectName(QStringLiteral("DateStart") + suffix);
        to->setObjectName(QStringLiteral("DateEnd") + suffix);
        auto* go = new QPushButton(QStringLiteral("查询"));
        go->setObjectName(QStringLiteral("btnSearch") + suffix);
        connect(go, &QPushButton::clicked, this, [this, search] { guard(search); });
        bar->addWidget(go);
        bar->addStretch();
        box->addLayout(bar);
        return box;
    };

    pgc->setTabText(0, QStringLiteral("卡加减积分"));
    QVBoxLayout* points = filterBar(TabSheet1, QStringLiteral("JiFen"), EdtJiFenCard, DateJiFenStart,
                                    DateJiFenEnd, [this] { SearchJiFen(); });
    GridJiFen = new DbGrid;
    GridJiFen->setObjectName(QStringLiteral("GridJiFen"));
    GridJiFen->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridJiFen->setDataset(&qryJiFen, {{QStringLiteral("HotelID"), QStringLiteral("店号")},
                                      {QStringLiteral("CardFaceID"), QStringLiteral("卡名/卡面编号")},
                                      {QStringLiteral("ClientName"), QStringLiteral("持卡人")},
                                      {QStringLiteral("OldJiFenValue"), QStringLiteral("原先积分"), GridColumn::Money},
                                      {QStringLiteral("JiFenValue"), QStringLiteral("加减积分"), GridColumn::Money},
                                      {QStringLiteral("NowJiFenValue"), QStringLiteral("现在积分"), GridColumn::Money},
                                      {QStringLiteral("CreateDate"), QStringLiteral("日期")},
                                      {QStringLiteral("Operator"), QStringLiteral("操作员")},
                                      {QStringLiteral("Memo"), QStringLiteral("说明")}});
    points->addWidget(GridJiFen);

    auto* logSheet = new QWidget;
    logSheet->setObjectName(QStringLiteral("TabSheet2"));
    QVBoxLayout* log = filterBar(logSheet, QStringLiteral("Assistant"), EdtAssistantCard,
                                 DateAssistantStart, DateAssistantEnd, [this] { SearchAssistant(); });
    // Pairs of name and code for the two Pick columns, so that the grid shows readable names for
    // the stored codes. They come from the same lists the editor is built from, so a new service
    // or kind shows up in both.
    CodeItems kindNames, opNames;
    for (const ServiceKind& k : ServiceKinds())
        kindNames.append({QString::fromUtf8(k.listName), QLatin1String(k.code)});
    for (const ServicePage& p : ServicePages())
        opNames.append({QString::fromUtf8(p.listName), QLatin1String(p.opFlag)});
    GridAssistant = new DbGrid;
    GridAssistant->setObjectName(QStringLiteral("GridAssistant"));
    GridAssistant->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This grid sits on the data module's shared dataset, the one the service editor adds its log
    // row to, whereas the points grid has a query of the window's own.
    GridAssistant->setDataset(&ctx.cwDm().qryCardAssistant,
                              {{QStringLiteral("HotelID"), QStringLiteral("店号")},
                               {QStringLiteral("CardTypeID"), QStringLiteral("卡类型"), GridColumn::Pick, true, 2, kindNames},
                               {QStringLiteral("CardName"), QStringLiteral("卡面编号")},
                               {QStringLiteral("CardCode"), QStringLiteral("卡号(卡芯编号)")},
                               {QStringLiteral("OpFlag"), QStringLiteral("操作"), GridColumn::Pick, true, 2, opNames},
                               {QStringLiteral("CreateDate"), QStringLiteral("日期")},
                               {QStringLiteral("Operator"), QStringLiteral("操作员")},
                               {QStringLiteral("Memo"), QStringLiteral("说明")}});
    log->addWidget(GridAssistant);
    pgc->addTab(logSheet, QStringLiteral("卡挂失补卡"));
    // Both grids are for viewing; a cell edit would write into the datasets past the logic
    // classes.
    for (DbGrid* g : {GridJiFen, GridAssistant}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    }
}

// Sets all four dates to today before searching, because the searches read them; the window thus
// opens on today's entries.
void TFrmHY_CardAssistant::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    const QDate today = ctx().clock().now().date();
    for (QDateEdit* d : {DateJiFenStart, DateJiFenEnd, DateAssistantStart, DateAssistantEnd})
        d->setDate(today);
    // Checked once up front: each search makes the same check, so an unreachable head office would
    // otherwise be reported twice.
    if (!svcOpenHeadOffice(ctx()))
        return;
    guard([this] {
        SearchJiFen();
        SearchAssistant();
    });
}

// Cancels an edit still pending before closing the shared log dataset, and does both before the
// base class closes the window.
void TFrmHY_CardAssistant::FormClose()
{
    Dataset& log = ctx().cwDm().qryCardAssistant;
    if (log.isEditing())
        log.cancel();
    log.close();
    TFrmPub_UntRightMain::FormClose();
}

// Narrows the points list to the hotel of the login as well as to the dates and card number.
void TFrmHY_CardAssistant::SearchJiFen()
{
    if (!svcOpenHeadOffice(ctx()))
        return;
    m_logic.SearchPoints(qryJiFen, CardServiceStamp(ctx()).hotelId, DateJiFenStart->date(),
                         DateJiFenEnd->date(), EdtJiFenCard->text());
}

// Unlike the points search, this one passes no hotel, so the filter is the date range and card
// number alone.
void TFrmHY_CardAssistant::SearchAssistant()
{
    if (!svcOpenHeadOffice(ctx()))
        return;
    m_logic.SearchServiceLog(ctx().cwDm().qryCardAssistant, DateAssistantStart->date(),
                             DateAssistantEnd->date(), EdtAssistantCard->text());
}

// OpFlag is set between construction and exec because the editor's FormShow reads it to choose the
// page. No new search follows, as the log grid is on the very dataset the editor works with.
void TFrmHY_CardAssistant::OpenService(const QString& opFlag)
{
    TFrmHY_CardAssistantDetail dlg(ctx(), this);
    dlg.OpFlag = opFlag;
    ctx().dialogs().exec(dlg);
}

// The inner block destroys the dialog before the list is searched again. The search also runs
// after 退出, where it just shows the same rows.
void TFrmHY_CardAssistant::btnAddReduceJiFenClick()
{
    {
        TFrmHY_AddReduceJiFen dlg(ctx(), this);
        ctx().dialogs().exec(dlg);
    }
    SearchJiFen();
}

// Goes through the card kinds one by one and sets the points of a kind to zero after the same
// question has been answered yes twice. A no to the first question skips the second and goes on to
// the next kind. After a database error the loop ends, and kinds already reset are not undone
// here. The points list is searched again in either case.
void TFrmHY_CardAssistant::btnResetJiFenClick()
{
    if (!svcOpenHeadOffice(ctx()))
        return;
    for (const ResetKind& k : ResetKinds()) {
        const QString question = QString::fromUtf8(k.question);
        if (!ctx().prompt().ask(question, Prompt::Icon::Question) ||
            !ctx().prompt().ask(question, Prompt::Icon::Question))
            continue;
        try {
            m_logic.ResetCardPoints(QLatin1String(k.kind), CardServiceStamp(ctx()));
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("积分归零"), e);
            ctx().prompt().error(e.message());
            break; // the later kinds are not asked
        }
    }
    SearchJiFen();
}

// Tab 0 is the points list and the other tab is the service log. btnPrintClick picks its title by
// the same index, so the two must change together if tabs are moved.
DbGrid* TFrmHY_CardAssistant::activeGrid() const
{
    return pgc->currentIndex() == 0 ? GridJiFen : GridAssistant;
}

void TFrmHY_CardAssistant::btnExportClick()
{
    ExportGrid(activeGrid());
}

void TFrmHY_CardAssistant::btnPrintClick()
{
    // The parentheses around the choice of title matter: + binds tighter than ?:, so without them
    // the line break would be added to the second title alone.
    PrintGridWithTitle(ctx(), activeGrid(),
                       (pgc->currentIndex() == 0 ? QStringLiteral("卡积分加减明细表")
                                                 : QStringLiteral("卡挂失补失明细表")) +
                           u'\n');
}

} // namespace korvane
