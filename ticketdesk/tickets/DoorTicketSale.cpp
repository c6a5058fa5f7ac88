/*
 * Runs the counter window for selling door tickets, in a printed, a barcode and an ID-card form
 * that share one class and differ by m_kind. Opening it loads the sources, payment kinds and
 * tickets, and each ticket row gets a lettered button. Choosing a button sets the CurItem fields,
 * and ApplyTicketChoice turns them into a price, an amount due and the change. The edit fields
 * hold the state of the sale: input gathers them and TicketSalePosting does the selling. Keys pass
 * through the event filter first, so letters and PgDn work from within the fields.
 */
#include "DoorTicketSale.h"

#include "app/DeskQuantity.h"
#include "app/Prompt.h"
#include "db/DbError.h"
#include "db/ErrorLog.h"
#include "ui/CodeEdit.h"
#include "ui/GuestAttributePickers.h"
#include "ui/TouchParts.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

QString txt(const char* s)
{
    return QString::fromUtf8(s);
}

// Blank and unreadable text both give nullopt, which lets callers tell "no number yet" from a
// typed zero.
std::optional<Money> typed(const QLineEdit* field)
{
    const QString t = field->text().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    if (!ok)
        return std::nullopt;
    return m;
}

QString shown(Money m)
{
    return m.toString(2);
}

// The letter of a ticket button: A..U (either case) give 0..20, anything else -1.
int letterIndex(const QString& text)
{
    // Keys without text, such as the arrows, arrive as an empty string and are turned away here
    // along with longer text.
    if (text.size() != 1)
        return -1;
    const QChar c = text.at(0).toUpper();
    if (c < u'A' || c > u'U')
        return -1;
    return c.unicode() - u'A';
}

QLabel* caption(QWidget* parent, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// m_kind is set in the initialiser list because buildControls already branches on it.
TicketSaleWindow::TicketSaleWindow(AppContext& ctx, TicketSaleKind kind, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryDoorTicket(&ctx.branch()),
      qryCheckType(&ctx.branch()), qryComeFrom(&ctx.branch()), qryClientType(&ctx.branch()),
      m_kind(kind)
{
    // The number fields and the pickers act on Enter themselves.
    setEnterMovesFocus(false);
    useTouchFont(this);
    buildControls();
    // Within the ticket office's 1366 x 768 screens.
    resize(1260, 700);
}

// Only the ID-card form creates EdtCardCode and RzIdCardCheck. Code shared by the three forms must
// test these pointers before using them.
void TicketSaleWindow::buildControls()
{
    const bool idCard = m_kind == TicketSaleKind::IdCard;
    CheckBoxEditBtnGroup = new QWidget(this);
    CheckBoxEditBtnGroup->setObjectName(QStringLiteral("CheckBoxEditBtnGroup"));
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    auto* buttons = new QGridLayout(CheckBoxEditBtnGroup);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    // The button's id equals the ticket's row in qryDoorTicket and the offset of its letter. With
    // three to a line, id 7 is btnMp8 in the third line, second column.
    for (int i = 0; i < ButtonCount; ++i) {
        QPushButton* b = touchButton(CheckBoxEditBtnGroup, QStringLiteral("btnMp%1").arg(i + 1),
                                     QString(), 200, 62);
        b->setCheckable(true);
        b->setStyleSheet(QStringLiteral(
            "QPushButton { text-align: left; padding-left: 2px; background: #eef3f8;"
            " border: 1px solid #8aa0b8; border-radius: 6px; }"
            " QPushButton:checked { background: #2f7fc1; color: white; }"));
        m_group->addButton(b, i);
        buttons->addWidget(b, i / 3, i % 3);
        ticketButtons << b;
    }
    // Matches FormShow, which takes the first ticket of the list.
    ticketButtons.first()->setChecked(true);
    // The group reports clicks but not setChecked, which is why chooseButton has to take the
    // ticket itself.
    connect(m_group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
        guard([this, b] { takeButtonTicket(static_cast<QPushButton*>(b)); });
    });

    EdtXsPrice = touchField(this, QStringLiteral("EdtXsPrice"));
    EdtXsPrice->setFocusPolicy(Qt::ClickFocus);
    EdtXsNumber = touchField(this, QStringLiteral("EdtXsNumber"));
    EdtXsRealMoney = touchField(this, QStringLiteral("EdtXsRealMoney"));
    // The amount due and the change are worked out by the window, so the operator cannot type in
    // them.
    EdtXsRealMoney->setEnabled(false);
    EdtXsGetMoney = touchField(this, QStringLiteral("EdtXsGetMoney"));
    EdtXsLtMoney = touchField(this, QStringLiteral("EdtXsLtMoney"));
    EdtXsLtMoney->setEnabled(false);
    EdtAgioRate = touchField(this, QStringLiteral("EdtAgioRate"));
    EdtAgioRate->setEnabled(false);
    // The amounts are read by the guest across the counter.
    for (QLineEdit* e : {EdtXsRealMoney, EdtXsLtMoney})
        e->setStyleSheet(QStringLiteral("QLineEdit { font-size: 20pt; font-weight: bold;"
                                        " color: #a01010; background: #fbf6e8; }"));
    for (QLineEdit* e : {EdtAgioRate, EdtXsNumber})
        e->setStyleSheet(QStringLiteral("QLineEdit:disabled { color: #303030; }"));
    // A hidden field for the listed client-type price; priceChanged reads it as the base of the
    // discount rate.
    EdtOldPrice = touchField(this, QStringLiteral("EdtOldPrice"));
    EdtOldPrice->hide();
    if (idCard) {
        // The count is the number of cards read; the money field is reached by F12.
        EdtXsNumber->setEnabled(false);
        EdtXsNumber->setReadOnly(true);
        EdtXsPrice->setAttribute(Qt::WA_InputMethodEnabled, false);
    } else {
        // Tab skips the money field here; it is reached by a click or by the code's setFocus
        // calls, mainly after the count has been entered.
        EdtXsGetMoney->setFocusPolicy(Qt::ClickFocus);
    }

    // Builds a picker over one dataset. The field argument names the column whose value the picker
    // returns, and the columns describe its drop-down list.
    const auto picker = [this](const char* name, Dataset& ds, const char* field,
                               QList<GridColumn> columns) {
        auto* e = new TCodeEdMlt(ctx().prompt(), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumHeight(48);
        e->setCodeQuery(&ds);
        e->setReturnFieldName(QString::fromLatin1(field));
        e->GridColumns = std::move(columns);
        e->GridWidth = 260;
        return e;
    };
    EdtCheckType = picker("EdtCheckType", qryCheckType, "CheckTypeName",
                          {{QStringLiteral("CheckTypeName"), txt("付款方式")}});
    EdtCardTypeName = picker("EdtCardTypeName", qryClientType, "UnitID",
                             {{QStringLiteral("UnitID"), txt("客类型")},
                              {QStringLiteral("Price"), txt("单价"), GridColumn::Money}});
    EdtCardTypeID = picker("EdtCardTypeID", qryComeFrom, "ItemName",
                           {{QStringLiteral("ItemName"), txt("客来源")}});
    LabelComeFrom = touchButton(this, QStringLiteral("LabelComeFrom"), txt("客来源"), 96, 48);
    LabelComeFrom->setFlat(true);
    LabelComeFrom->setStyleSheet(
        QStringLiteral("QPushButton { color: #1d5fa8; text-decoration: underline; }"));

    btnOkMpXs = touchButton(this, QStringLiteral("btnOkMpXs"), txt("PgDn 售票"), 180, 72);
    btnClose = touchButton(this, QStringLiteral("btnClose"), txt("Esc 关闭"), 180, 72);
    setButtonColour(btnOkMpXs, QColor(0x3f, 0x9a, 0x5a));
    // setStyleSheet replaces the whole sheet, so the existing text is put in front to keep what
    // the button already had.
    btnOkMpXs->setStyleSheet(btnOkMpXs->styleSheet() +
                             QStringLiteral(" QPushButton { color: white; font-weight: bold; }"));
    connect(btnOkMpXs, &QPushButton::clicked, this, [this] { guard([this] { btnOkMpXsClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(LabelComeFrom, &QPushButton::clicked, this,
            [this] { guard([this] { LabelComeFromClick(); }); });

    // The shown money may leave what an amount holds while a price is typed.
    connect(EdtXsPrice, &QLineEdit::textChanged, this, [this] { guard([this] { priceChanged(); }); });
    connect(EdtXsPrice, &QLineEdit::returnPressed, this, [this] { EdtXsGetMoney->setFocus(); });
    // An ID-card count is never typed, so that form has no Enter step on this field.
    if (!idCard)
        connect(EdtXsNumber, &QLineEdit::returnPressed, this,
                [this] { guard([this] { EdtXsNumberEnter(); }); });
    connect(EdtXsGetMoney, &QLineEdit::returnPressed, this,
            [this] { guard([this] { EdtXsGetMoneyEnterKey(); }); });
    // A new row in the client-type list reprices the sale. ApplyTicketChoice silences this through
    // m_clientTypeReaction while it reloads the list.
    connect(&qryClientType, &Dataset::rowChanged, this, [this] { guard([this] { clientTypeScrolled(); }); });

    QGridLayout* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    // row moves on with the last widget of each line, so the two card lines push the rest down in
    // the ID-card form only.
    int row = 0;
    if (idCard) {
        EdtCardCode = touchField(this, QStringLiteral("EdtCardCode"));
        RzIdCardCheck = new QListWidget(this);
        RzIdCardCheck->setObjectName(QStringLiteral("RzIdCardCheck"));
        RzIdCardCheck->setFocusPolicy(Qt::NoFocus);
        RzIdCardCheck->setMinimumHeight(150);
        // Strips stray end characters as they arrive; Enter then adds the card to the list.
        connect(EdtCardCode, &QLineEdit::textChanged, this, [this] { cardCodeChanged(); });
        connect(EdtCardCode, &QLineEdit::returnPressed, this,
                [this] { guard([this] { EdtCardCodeEnter(); }); });
        fields->addWidget(caption(this, "ID卡号"), row, 0);
        fields->addWidget(EdtCardCode, row++, 1, 1, 3);
        fields->addWidget(RzIdCardCheck, row++, 0, 1, 4);
    }
    fields->addWidget(caption(this, "单价"), row, 0);
    fields->addWidget(EdtXsPrice, row, 1);
    fields->addWidget(caption(this, idCard ? "张数" : "门票张数"), row, 2);
    fields->addWidget(EdtXsNumber, row++, 3);
    fields->addWidget(caption(this, "应收"), row, 0);
    fields->addWidget(EdtXsRealMoney, row, 1);
    fields->addWidget(caption(this, idCard ? "实收[F12]" : "实收"), row, 2);
    fields->addWidget(EdtXsGetMoney, row++, 3);
    fields->addWidget(caption(this, "找零"), row, 0);
    fields->addWidget(EdtXsLtMoney, row, 1);
    fields->addWidget(caption(this, "折扣率"), row, 2);
    fields->addWidget(EdtAgioRate, row++, 3);
    fields->addWidget(caption(this, "付款方式"), row, 0);
    fields->addWidget(EdtCheckType, row++, 1, 1, 3);
    fields->addWidget(caption(this, "客类型"), row, 0);
    fields->addWidget(EdtCardTypeName, row, 1);
    fields->addWidget(LabelComeFrom, row, 2, Qt::AlignRight);
    fields->addWidget(EdtCardTypeID, row++, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(btnOkMpXs);
    actions->addWidget(btnClose);

    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addStretch();
    right->addLayout(actions);

    auto* ticketBox = new QVBoxLayout;
    QLabel* title = caption(this, "门票类型");
    title->setAlignment(Qt::AlignLeft);
    ticketBox->addWidget(title);
    ticketBox->addWidget(CheckBoxEditBtnGroup);
    ticketBox->addStretch();

    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(12, 12, 12, 12);
    top->setSpacing(16);
    top->addLayout(ticketBox, 3);
    top->addLayout(right, 2);

    // The window sees the keys before its fields: letters choose tickets from anywhere.
    for (QWidget* w : {static_cast<QWidget*>(EdtXsPrice), static_cast<QWidget*>(EdtXsNumber),
                       static_cast<QWidget*>(EdtXsGetMoney), static_cast<QWidget*>(EdtCheckType),
                       static_cast<QWidget*>(EdtCardTypeName), static_cast<QWidget*>(EdtCardTypeID),
                       static_cast<QWidget*>(EdtCardCode)})
        if (w)
            w->installEventFilter(this);
}

void TicketSaleWindow::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Without a business date the office cannot date a single sale: the program ends
    // (after the service's own message), the window finishing its opening meanwhile.
    if (!InitBusinessDate())
        QCoreApplication::exit(1);
    // The order counts: the sale environment is read after InitBusinessDate has run, its warehouse
    // selects the tickets, and the buttons are filled from those tickets before one is applied.
    guard([this] {
        TicketSaleLists::openClientSources(qryComeFrom);
        TicketSaleLists::openPaymentKinds(qryCheckType);
        // The first payment kind is preselected, and the field's text is set from the same row so
        // that the two agree.
        if (!qryCheckType.isEmpty()) {
            qryCheckType.first();
            EdtCheckType->setCodeText(qryCheckType.text(QStringLiteral("CheckTypeName")));
        }
        m_machine = ctx().machineName();
        const TicketSaleEnv env = TicketSalePosting::envOf(ctx(), CurBusinessDate, CurShiftName);
        TicketSaleLists::openTickets(qryDoorTicket, env.warehouseId);
        fillButtons();
        // With no tickets the CurItem fields stay as they were; ApplyTicketChoice then finds no
        // match and leaves the fields alone.
        if (!qryDoorTicket.isEmpty()) {
            qryDoorTicket.first();
            CurItemID = qryDoorTicket.text(QStringLiteral("ItemID"));
            CurItemName = qryDoorTicket.text(QStringLiteral("ItemName"));
            CurItemTypeFlag = qryDoorTicket.text(QStringLiteral("ItemTypeFlag"));
        }
        ApplyTicketChoice();
    });
}

void TicketSaleWindow::FormClose()
{
    for (Dataset* ds : {&qryDoorTicket, &qryCheckType, &qryComeFrom, &qryClientType})
        ds->close();
    TFrmPub_UntLogoForm::FormClose();
}

void TicketSaleWindow::fillButtons()
{
    // Button i mirrors row i. Buttons beyond the last row are blanked completely, including the
    // key, so that a click on one cannot bring back an old ticket; rows beyond the last button get
    // none.
    for (int i = 0; i < ButtonCount; ++i) {
        QPushButton* b = ticketButtons[i];
        if (i >= qryDoorTicket.rowCount()) {
            b->setText(QString());
            b->setToolTip(QString());
            b->setProperty("helpKeyword", QString());
            continue;
        }
        const QVariant name = qryDoorTicket.valueAt(i, QStringLiteral("ItemName"));
        // Row 2 with a fixed price of 50 reads "[C] name 50.00". The price is added only when
        // isPriceByUnit is "n", since a ticket priced by client type has no single price to show.
        QString text = QStringLiteral("       [%1] %2").arg(QChar(u'A' + i), name.toString());
        if (qryDoorTicket.valueAt(i, QStringLiteral("isPriceByUnit")).toString() == u"n")
            text += u' ' +
                    Money::fromVariant(qryDoorTicket.valueAt(i, QStringLiteral("Price"))).toString(2);
        b->setText(text);
        b->setToolTip(name.toString());
        // Item id and type flag travel on the button as one key, such as T01#NOR, which
        // takeButtonTicket splits again. The tool tip carries the bare name in the same way.
        b->setProperty("helpKeyword",
                       qryDoorTicket.valueAt(i, QStringLiteral("ItemID")).toString() + u'#' +
                           qryDoorTicket.valueAt(i, QStringLiteral("ItemTypeFlag")).toString());
    }
}

void TicketSaleWindow::takeButtonTicket(QPushButton* button)
{
    const QString key = button->property("helpKeyword").toString();
    // The split is at the first '#': T01#NOR gives T01 and NOR. A blank button has no '#', so the
    // id and flag become empty and no ticket matches.
    const qsizetype hash = key.indexOf(u'#');
    CurItemName = button->toolTip();
    CurItemID = hash < 0 ? key : key.left(hash);
    CurItemTypeFlag = hash < 0 ? QString() : key.mid(hash + 1);
    ApplyTicketChoice();
}

// The keyboard's way to a ticket. An index outside the buttons is ignored; otherwise the button is
// checked for display and its ticket taken, as a click would do.
void TicketSaleWindow::chooseButton(int index)
{
    if (index < 0 || index >= ButtonCount)
        return;
    ticketButtons[index]->setChecked(true);
    guard([this, index] { takeButtonTicket(ticketButtons[index]); });
}

// Brings the form in line with CurItemID and CurItemTypeFlag: it finds the ticket's row, loads its
// price, recomputes the amounts, decides whether the price may be edited and puts the focus where
// the sale goes on. It ends early, with the amounts untouched, when the ticket is not in the list.
void TicketSaleWindow::ApplyTicketChoice()
{
    qryClientType.close();
    // Reopening the client-type list can signal row changes. Without this switch
    // clientTypeScrolled would write prices while the fields are still being filled. Both ways out
    // of the method turn it on again.
    m_clientTypeReaction = false;
    // Id and type flag must both match, so an id that occurs under two flags still finds the right
    // row.
    int match = -1;
    for (int r = 0; r < qryDoorTicket.rowCount(); ++r)
        if (qryDoorTicket.valueAt(r, QStringLiteral("ItemID")).toString() == CurItemID &&
            qryDoorTicket.valueAt(r, QStringLiteral("ItemTypeFlag")).toString() == CurItemTypeFlag) {
            match = r;
            break;
        }
    if (match < 0) {
        m_clientTypeReaction = true;
        return;
    }
    // The reads below take their values from the current row, so it has to be set first.
    qryDoorTicket.setRow(match);
    // Only NOR items marked "y" in isPriceByUnit take their price from the client-type list;
    // others use the price on the ticket row.
    const bool byClientType = CurItemTypeFlag == u"NOR" &&
                              qryDoorTicket.text(QStringLiteral("isPriceByUnit")) == u"y";
    if (!byClientType) {
        // A client type belongs to the ticket priced by it; another ticket must not carry it.
        EdtCardTypeName->setCodeText(QString());
        EdtXsPrice->setText(shown(qryDoorTicket.money(QStringLiteral("Price"))));
    } else {
        TicketSaleLists::openClientTypePrices(qryClientType, CurItemID);
        if (qryClientType.isEmpty()) {
            EdtCardTypeName->setCodeText(QString());
            // No client-type prices means a price of 0.00, which EdtXsNumberEnter turns away with
            // a message.
            EdtOldPrice->setText(shown(Money()));
            EdtXsPrice->setText(shown(Money()));
        } else {
            qryClientType.first();
            const Money p = qryClientType.money(QStringLiteral("Price"));
            // The old price goes in before the new one: setting EdtXsPrice fires priceChanged,
            // which compares it with this field. In the reverse order the rate would be taken
            // against the previous ticket's price.
            EdtOldPrice->setText(shown(p));
            EdtXsPrice->setText(shown(p));
            EdtCardTypeName->setCodeText(qryClientType.text(QStringLiteral("UnitID")));
        }
    }
    // A price of 50 and a count of 3 make 150 due; 200 taken gives 50.00 change. With the money
    // field blank the change shows -150.00, the amount still to pay. A blank count makes 0 due.
    const Money price = typed(EdtXsPrice).value_or(Money());
    const std::optional<Money> count = typed(EdtXsNumber);
    const Money due = count ? price.times(*count) : Money();
    EdtXsRealMoney->setText(shown(due));
    const std::optional<Money> taken = typed(EdtXsGetMoney);
    EdtXsLtMoney->setText(shown(taken ? *taken - due : -due));
    // Only a market-price ticket lets the operator type a price; the grey background marks the
    // others as fixed.
    const bool market = qryDoorTicket.text(QStringLiteral("IsMarketPrice")) == u"y";
    EdtXsPrice->setEnabled(market);
    EdtXsPrice->setStyleSheet(market ? QStringLiteral("QLineEdit { background: white; }")
                                     : QStringLiteral("QLineEdit { background: #e4e4e4;"
                                                      " color: #303030; }"));
    // Written after the price fields so that it replaces the rate priceChanged may have worked out
    // while they were being filled.
    EdtAgioRate->setText(QStringLiteral("100.00%"));
    focusField(m_kind == TicketSaleKind::IdCard ? SaleFocus::CardCode : SaleFocus::Count);
    m_clientTypeReaction = true;
}

void TicketSaleWindow::priceChanged()
{
    // Half-typed numbers are ignored until they read.
    const std::optional<Money> old = typed(EdtOldPrice);
    const std::optional<Money> price = typed(EdtXsPrice);
    // A price of 60 against an old price of 80 gives 60 x 100 / 80 = 75.00%. An old price of zero
    // is skipped, as it cannot be divided by.
    if (old && price && *old != Money())
        EdtAgioRate->setText(price->times(Money::fromInt(100)).dividedBy(*old).toString(2) +
                             u'%');
    const std::optional<Money> count = typed(EdtXsNumber);
    // Sends the operator to the count if it is still missing. The visibility test holds this back
    // while the window is not shown, and ID-card sales are exempt because their count comes from
    // the cards.
    if (m_kind != TicketSaleKind::IdCard && (!count || *count <= Money()) && EdtXsNumber->isVisible())
        EdtXsNumber->setFocus();
    if (old && price && count)
        EdtXsRealMoney->setText(shown(price->times(*count)));
    const std::optional<Money> taken = typed(EdtXsGetMoney);
    // Read back from the field so that the change follows the amount due written just above.
    const std::optional<Money> due = typed(EdtXsRealMoney);
    if (taken && due)
        EdtXsLtMoney->setText(shown(*taken - *due));
}

void TicketSaleWindow::clientTypeScrolled()
{
    // Ignores signals sent while ApplyTicketChoice is reloading and those that come with a closed
    // or empty list, where there is no price to read.
    if (!m_clientTypeReaction || !qryClientType.isOpen() || qryClientType.isEmpty())
        return;
    const Money p = qryClientType.money(QStringLiteral("Price"));
    // The old price again goes first, because setting the price triggers the rate calculation in
    // priceChanged.
    EdtOldPrice->setText(shown(p));
    EdtXsPrice->setText(shown(p));
}

void TicketSaleWindow::LabelComeFromClick()
{
    TFrmPub_ClientInfo info(ctx(), this);
    info.ItemTypeID = QStringLiteral("KLY");
    ctx().dialogs().exec(info);
    // An empty result or "n" counts as no choice and leaves the present source in place.
    if (!info.Result.isEmpty() && info.Result != u"n")
        EdtCardTypeID->setCodeText(info.Result);
}

// Checks run in the order of what the operator can act on: a ticket list, then a price, then the
// count. Only a confirmed positive count works out the amount due and moves on to the money field.
void TicketSaleWindow::EdtXsNumberEnter()
{
    if (qryDoorTicket.isEmpty()) {
        ctx().prompt().info(txt("请在项目管理中设置门票!"));
        return;
    }
    const std::optional<Money> price = typed(EdtXsPrice);
    if (!price || *price <= Money()) {
        ctx().prompt().info(txt("请在项目管理中设置门票单价!"));
        // A fixed price field is disabled and cannot take the focus, so it is left out.
        if (EdtXsPrice->isEnabled())
            EdtXsPrice->setFocus();
        return;
    }
    const std::optional<Money> count = typed(EdtXsNumber);
    if (count && *count > Money()) {
        // A declined quantity stays in the field, selected, so that typing replaces it.
        if (!ConfirmDeskQuantity(ctx().prompt(), *count)) {
            EdtXsNumber->selectAll();
            EdtXsNumber->setFocus();
            return;
        }
        // The text itself is remembered, so the sale does not ask again for the same count;
        // changing "3" to "30" afterwards makes btnOkMpXsClick ask once more.
        m_confirmedCount = EdtXsNumber->text();
        EdtXsRealMoney->setText(shown(price->times(*count)));
        EdtXsGetMoney->setFocus();
    } else {
        // Blank, unreadable, zero and negative counts all end up as 0, with the focus kept here.
        EdtXsNumber->setText(QStringLiteral("0"));
        EdtXsNumber->setFocus();
    }
}

// Runs when the money field gains the focus and sends it back while there is no positive count, so
// the count or a card comes before the money.
void TicketSaleWindow::moneyEntered()
{
    const std::optional<Money> count = typed(EdtXsNumber);
    if (!count || *count <= Money())
        focusField(m_kind == TicketSaleKind::IdCard ? SaleFocus::CardCode : SaleFocus::Count);
}

// Enter here only checks the entry and shows the change; the sale itself waits for PgDn or the
// button.
void TicketSaleWindow::EdtXsGetMoneyEnterKey()
{
    const bool idCard = m_kind == TicketSaleKind::IdCard;
    const std::optional<Money> count = typed(EdtXsNumber);
    if (!count || *count <= Money()) {
        ctx().prompt().info(txt(idCard ? "请输入ID卡号!" : "请输入销售门票张数!"));
        focusField(idCard ? SaleFocus::CardCode : SaleFocus::Count);
        return;
    }
    const std::optional<Money> taken = typed(EdtXsGetMoney);
    if (taken && *taken > Money()) {
        // An unreadable amount due counts as zero. With 200 taken and 150 due the change is 50.00;
        // too little money shows as a negative change and is not refused at this point.
        const Money due = typed(EdtXsRealMoney).value_or(Money());
        EdtXsLtMoney->setText(shown(*taken - due));
        EdtXsGetMoney->setFocus();
        return;
    }
    ctx().prompt().info(txt("请输入实收金额!"));
    // An ID-card count is already settled by the cards, so the operator stays at the money. The
    // other forms return to the count, from which Enter leads to the money field again.
    if (idCard)
        EdtXsGetMoney->setFocus();
    else
        EdtXsNumber->setFocus();
}

void TicketSaleWindow::cardCodeChanged()
{
    // A reader's end mark, or a ticket letter that also chose its button.
    const QString t = EdtCardCode->text();
    // There is no last character to look at in an empty text. This also ends the repetition,
    // because setText below fires this handler again: "12A+" becomes "12A" and then "12".
    if (t.isEmpty())
        return;
    const QChar last = t.back();
    if (QStringLiteral("*/+-").contains(last) || letterIndex(QString(last)) >= 0)
        EdtCardCode->setText(t.left(t.size() - 1));
}

void TicketSaleWindow::EdtCardCodeEnter()
{
    const QString t = EdtCardCode->text().trimmed();
    // Enter on a blank field adds nothing and just keeps the field ready.
    if (!t.isEmpty()) {
        // The gate looks a card up by "00" and eight digits; any other text never admits.
        const std::optional<QString> number = IdCardTicketNumber(t);
        if (!number) {
            ctx().prompt().info(txt("ID卡号只能是0到4294967295的数字!"));
            EdtCardCode->selectAll();
            EdtCardCode->setFocus();
            return;
        }
        // A card read twice must be sold once, so its converted number is compared with those
        // already listed. A repeat is dropped silently and the field cleared.
        bool known = false;
        for (int i = 0; i < RzIdCardCheck->count(); ++i)
            known = known || RzIdCardCheck->item(i)->text().trimmed() == *number;
        if (!known) {
            RzIdCardCheck->addItem(*number);
            // The count is the length of the list. Changing EdtXsNumber triggers no recalculation,
            // so the amount due is worked out here: three cards at 50 give 150.00.
            const int n = RzIdCardCheck->count();
            EdtXsNumber->setText(QString::number(n));
            EdtXsRealMoney->setText(
                shown(typed(EdtXsPrice).value_or(Money()).times(Money::fromInt(n))));
        }
    }
    EdtCardCode->clear();
    EdtCardCode->setFocus();
}

// Takes a snapshot of the form as typed, without parsing the numbers or judging them, so that
// posting.sell receives the same text the operator sees.
TicketSaleInput TicketSaleWindow::input() const
{
    TicketSaleInput in;
    in.kind = m_kind;
    in.ticketListEmpty = qryDoorTicket.isEmpty();
    in.lineKind = CurItemTypeFlag;
    in.itemId = CurItemID;
    in.itemName = CurItemName;
    in.priceText = EdtXsPrice->text();
    in.countText = EdtXsNumber->text();
    in.takenText = EdtXsGetMoney->text();
    in.paymentListEmpty = qryCheckType.isEmpty();
    // The payment goes along twice: as the field's text and as the id and name of the list's
    // current row.
    in.paymentText = EdtCheckType->text();
    if (!qryCheckType.isEmpty())
        in.payment = {qryCheckType.text(QStringLiteral("CheckTypeID")),
                      qryCheckType.text(QStringLiteral("CheckTypeName"))};
    in.clientType = EdtCardTypeName->text();
    in.clientSource = EdtCardTypeID->text();
    in.clientTypePricesShown = qryClientType.isOpen() && !qryClientType.isEmpty();
    // ApplyTicketChoice left the list on the current ticket's row.
    in.pricedByClientType = !qryDoorTicket.isEmpty() && qryDoorTicket.row() >= 0 &&
                            CurItemTypeFlag == u"NOR" &&
                            qryDoorTicket.text(QStringLiteral("isPriceByUnit")) == u"y";
    // The pointer is null outside the ID-card form, where cards and cardFieldText stay at their
    // defaults. The card field's text is passed as well, so a card typed but not yet entered is
    // visible to the posting.
    if (RzIdCardCheck) {
        for (int i = 0; i < RzIdCardCheck->count(); ++i)
            in.cards << RzIdCardCheck->item(i)->text().trimmed();
        in.cardFieldText = EdtCardCode->text();
    }
    return in;
}

// The single route to a sale, for both the button and PgDn: confirm the count if needed, collect
// the input, sell, then show the outcome and prepare the next sale.
void TicketSaleWindow::btnOkMpXsClick()
{
    // The cards read make an ID-card sale's count; a typed count is confirmed once.
    if (m_kind != TicketSaleKind::IdCard && EdtXsNumber->text() != m_confirmedCount) {
        const std::optional<Money> count = typed(EdtXsNumber);
        // Text that is not a number has nothing to confirm and goes on to posting.sell as typed.
        if (count && !ConfirmDeskQuantity(ctx().prompt(), *count)) {
            EdtXsNumber->selectAll();
            EdtXsNumber->setFocus();
            return;
        }
        m_confirmedCount = EdtXsNumber->text();
    }
    const TicketSaleInput in = input();
    // Built anew for each sale, so the business date, the shift and the rest of the environment
    // are those of this moment.
    TicketSalePosting posting(ctx().branch(), ctx().clock(),
                              TicketSalePosting::envOf(ctx(), CurBusinessDate, CurShiftName));
    m_last = posting.sell(in);
    // Amounts are overwritten only when the result carries them; otherwise the operator's view
    // stays as it was.
    if (m_last.due)
        EdtXsRealMoney->setText(shown(*m_last.due));
    if (m_last.change)
        EdtXsLtMoney->setText(shown(*m_last.change));
    if (!m_last.message.isEmpty())
        ctx().prompt().info(m_last.message);
    // Only a completed sale clears the form; after a refusal the entries remain for correction.
    // The ticket, price, client type and payment kind are kept for the next guest.
    if (m_last.sold) {
        m_confirmedCount.clear(); // the next sale's count is confirmed anew
        const QString zero = shown(Money());
        // The barcode window empties its count; the others show 0.
        EdtXsNumber->setText(m_kind == TicketSaleKind::Barcode ? QString() : QStringLiteral("0"));
        EdtXsRealMoney->setText(zero);
        EdtXsGetMoney->setText(zero);
        EdtXsLtMoney->setText(zero);
        if (RzIdCardCheck) {
            RzIdCardCheck->clear();
            EdtCardCode->clear();
        }
    }
    // The result names the field to continue in, after success and refusal alike.
    focusField(m_last.focus);
}

void TicketSaleWindow::btnCloseClick()
{
    close();
}

// Passes over a target that cannot take the focus: a disabled price field, or the card field in
// the forms that have none. The focus then stays where it is.
void TicketSaleWindow::focusField(SaleFocus focus)
{
    switch (focus) {
    case SaleFocus::Count:
        EdtXsNumber->setFocus();
        break;
    case SaleFocus::Money:
        EdtXsGetMoney->setFocus();
        break;
    case SaleFocus::Price:
        if (EdtXsPrice->isEnabled())
            EdtXsPrice->setFocus();
        break;
    case SaleFocus::CardCode:
        if (EdtCardCode)
            EdtCardCode->setFocus();
        break;
    case SaleFocus::None:
        break;
    }
}

// The return value tells keyPressEvent whether the key has been used up or should go on to the
// base window.
bool TicketSaleWindow::letterKey(const QString& text)
{
    const int i = letterIndex(text);
    if (i < 0)
        return false;
    chooseButton(i);
    return true;
}

// Sees keys before the input fields do. PgDn and Esc, plus F12 in the ID-card form, go straight to
// the window's handler; ticket letters choose a button and still pass through.
bool TicketSaleWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_Escape ||
            (key->key() == Qt::Key_F12 && m_kind == TicketSaleKind::IdCard)) {
            // Returning true keeps the key from the field. Otherwise a field that ignored it would
            // pass it up to the window, and PgDn could start a second sale.
            keyPressEvent(key);
            return true;
        }
        // The letter still reaches the field.
        letterKey(key->text());
    } else if (event->type() == QEvent::FocusIn && watched == EdtXsGetMoney) {
        // Hooked to the arrival of the focus, so it covers a click, Enter in another field and F12
        // alike.
        moneyEntered();
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// Serves keys handed over by eventFilter and those that reach the window from widgets without the
// filter, such as the ticket buttons.
void TicketSaleWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        guard([this] { btnOkMpXsClick(); });
        return;
    case Qt::Key_Escape:
        btnCloseClick();
        return;
    case Qt::Key_F12:
        if (m_kind == TicketSaleKind::IdCard) {
            EdtXsGetMoney->setFocus();
            return;
        }
        break;
    default:
        if (letterKey(event->text()))
            return;
        break;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// The printed, barcode and ID-card windows add only their kind, object name and title; their
// differences in behaviour come from tests of m_kind in the base class and from what the posting
// does with it.
TFrmQT_SaleDoorTicket::TFrmQT_SaleDoorTicket(AppContext& ctx, QWidget* parent)
    : TicketSaleWindow(ctx, TicketSaleKind::Printed, parent)
{
    setObjectName(QStringLiteral("TFrmQT_SaleDoorTicket"));
    setWindowTitle(txt("散客售票-->印刷门票,入场人工验票"));
}

TFrmQT_TMDoorMpXs::TFrmQT_TMDoorMpXs(AppContext& ctx, QWidget* parent)
    : TicketSaleWindow(ctx, TicketSaleKind::Barcode, parent)
{
    setObjectName(QStringLiteral("TFrmQT_TMDoorMpXs"));
    setWindowTitle(txt("条码门票打印销售"));
}

TFrmQT_IdDoorMpXs::TFrmQT_IdDoorMpXs(AppContext& ctx, QWidget* parent)
    : TicketSaleWindow(ctx, TicketSaleKind::IdCard, parent)
{
    setObjectName(QStringLiteral("TFrmQT_IdDoorMpXs"));
    setWindowTitle(txt("ID卡门票感应销售"));
}

} // namespace korvane
