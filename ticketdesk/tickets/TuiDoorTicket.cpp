/*
 * Takes back printed tickets at the counter: the window gathers ticket, price, count and payment
 * kind and hands them to TicketRefundPosting. Opening it settles the business date first, then
 * loads payment kinds and tickets and preselects the first row of both lists. Changes of ticket,
 * price or count recalculate the money shown. A refund takes a snapshot through input(), and the
 * outcome decides the message, the reset fields and the focus. Ticket and payment kind come from
 * the current rows of the two datasets, so these stay open until FormClose.
 */
#include "TuiDoorTicket.h"

#include "app/Prompt.h"
#include "ui/CodeEdit.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

QLabel* refundCaption(QWidget* parent, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

TFrmQT_TuiDoorTicket::TFrmQT_TuiDoorTicket(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryDoorTicket(&ctx.branch()), qryCheckType(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmQT_TuiDoorTicket"));
    setWindowTitle(QString::fromUtf8("印刷门票退票"));
    // Enter in the price field has its own step to the count, connected below.
    setEnterMovesFocus(false);
    useTouchFont(this);

    // Builds a picker over one of the window's datasets; `field` names the column whose value the
    // edit takes, while the columns are what its drop-down grid lists.
    const auto picker = [this](const char* name, Dataset& ds, const char* field,
                               QList<GridColumn> columns) {
        auto* e = new TCodeEdMlt(this->ctx().prompt(), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumHeight(52);
        e->setCodeQuery(&ds);
        e->setReturnFieldName(QString::fromLatin1(field));
        e->GridColumns = std::move(columns);
        e->GridWidth = 420;
        return e;
    };
    EdtTpMpItem = picker("EdtTpMpItem", qryDoorTicket, "ItemName",
                         {{QStringLiteral("ItemID"), QString::fromUtf8("门票编码")},
                          {QStringLiteral("ItemName"), QString::fromUtf8("门票名称")},
                          {QStringLiteral("Price"), QString::fromUtf8("单价"), GridColumn::Money}});
    EdtCheckType = picker("EdtCheckType", qryCheckType, "CheckTypeName",
                          {{QStringLiteral("CheckTypeName"), QString::fromUtf8("付款方式")}});
    EdtTpPrice = touchField(this, QStringLiteral("EdtTpPrice"));
    EdtTpNumber = touchField(this, QStringLiteral("EdtTpNumber"));
    EdtTpGetMoney = touchField(this, QStringLiteral("EdtTpGetMoney"));
    // Not typed: the amount comes from showMoney() or from the outcome of a refund.
    EdtTpGetMoney->setReadOnly(true);
    // The guest reads the money across the counter.
    EdtTpGetMoney->setStyleSheet(QStringLiteral("QLineEdit { font-size: 22pt; font-weight: bold;"
                                                " color: #a01010; background: #fbf6e8; }"));

    btnOkMpTp = touchButton(this, QStringLiteral("btnOkMpTp"), QString::fromUtf8("[PgDn] 退票"), 190, 76);
    btnClose = touchButton(this, QStringLiteral("btnClose"), QString::fromUtf8("[Esc]关闭"), 190, 76);
    setButtonColour(btnOkMpTp, QColor(0xc0, 0x50, 0x30));
    // setStyleSheet replaces the whole sheet, so the present one is read back and extended;
    // assigning the new rule alone would lose what the button already has.
    btnOkMpTp->setStyleSheet(btnOkMpTp->styleSheet() +
                             QStringLiteral(" QPushButton { color: white; font-weight: bold; }"));

    connect(EdtTpMpItem, &TCodeEdMlt::OnCodeChange, this,
            [this] { guard([this] { EdtTpMpItemChange(); }); });
    // textChanged also fires when code sets the text, so a price filled in from the ticket list
    // recalculates the money just as a typed one does.
    connect(EdtTpPrice, &QLineEdit::textChanged, this, [this] { EdtTpPriceChange(); });
    connect(EdtTpNumber, &QLineEdit::textChanged, this, [this] { EdtTpNumberChange(); });
    connect(EdtTpPrice, &QLineEdit::returnPressed, this, [this] { EdtTpPriceKeyDown(); });
    connect(btnOkMpTp, &QPushButton::clicked, this, [this] { guard([this] { btnOkMpTpClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(12);
    fields->addWidget(refundCaption(this, "门票类型"), 0, 0);
    fields->addWidget(EdtTpMpItem, 0, 1, 1, 3);
    fields->addWidget(refundCaption(this, "单价"), 1, 0);
    fields->addWidget(EdtTpPrice, 1, 1);
    fields->addWidget(refundCaption(this, "退票张数"), 1, 2);
    fields->addWidget(EdtTpNumber, 1, 3);
    fields->addWidget(refundCaption(this, "退金额"), 2, 0);
    fields->addWidget(EdtTpGetMoney, 2, 1, 1, 3);
    fields->addWidget(refundCaption(this, "付款方式"), 3, 0);
    fields->addWidget(EdtCheckType, 3, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(btnOkMpTp);
    actions->addWidget(btnClose);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(18, 18, 18, 18);
    top->setSpacing(16);
    top->addLayout(fields);
    top->addStretch();
    top->addLayout(actions);

    // PgDn and Esc reach the window from any field.
    for (QWidget* w : {static_cast<QWidget*>(EdtTpMpItem), static_cast<QWidget*>(EdtTpPrice),
                       static_cast<QWidget*>(EdtTpNumber), static_cast<QWidget*>(EdtTpGetMoney),
                       static_cast<QWidget*>(EdtCheckType)})
        w->installEventFilter(this);
    resize(760, 480);
}

void TFrmQT_TuiDoorTicket::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Without a business date no refund can be dated: the window closes.
    if (!InitBusinessDate()) {
        // Queued, so the window is rejected from the event loop after FormShow has returned, not
        // in the middle of being shown.
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    guard([this] {
        TicketSaleLists::openPaymentKinds(qryCheckType);
        if (!qryCheckType.isEmpty()) {
            qryCheckType.first();
            EdtCheckType->setCodeText(qryCheckType.text(QStringLiteral("CheckTypeName")));
        }
        // The lists depend on the machine: bar goods are offered from the warehouse named in the
        // environment.
        const TicketSaleEnv env = TicketSalePosting::envOf(ctx(), CurBusinessDate, CurShiftName);
        TicketSaleLists::openTickets(qryDoorTicket, env.warehouseId);
        // An empty ticket list leaves ticket and price blank; input() reports that state to the
        // posting through ticketListEmpty.
        if (!qryDoorTicket.isEmpty()) {
            qryDoorTicket.first();
            EdtTpMpItem->setCodeText(qryDoorTicket.text(QStringLiteral("ItemName")));
            EdtTpPrice->setText(qryDoorTicket.money(QStringLiteral("Price")).toString(2));
        }
        EdtTpNumber->setFocus();
    });
}

void TFrmQT_TuiDoorTicket::FormClose()
{
    qryDoorTicket.close();
    qryCheckType.close();
    TFrmPub_UntLogoForm::FormClose();
}

// Takes the dataset's current row as the chosen ticket. Its list price replaces whatever price was
// typed before, so a special price has to be entered after the ticket is picked.
void TFrmQT_TuiDoorTicket::EdtTpMpItemChange()
{
    if (qryDoorTicket.isEmpty()) {
        ctx().prompt().info(QString::fromUtf8("请在项目管理中设置门票!"));
        return;
    }
    EdtTpPrice->setText(qryDoorTicket.money(QStringLiteral("Price")).toString(2));
    EdtTpNumber->setFocus();
    // Called directly because setText emits textChanged only for a different text: moving between
    // two tickets of the same price would otherwise not recalculate.
    showMoney();
}

// When refundMoney gives nothing, the field may still show the amount of an earlier price and
// count. The refund does not depend on it, since input() passes the price and count texts and not
// this amount.
void TFrmQT_TuiDoorTicket::showMoney()
{
    // Half-typed numbers leave the money as it was.
    if (const std::optional<Money> m =
            TicketRefundPosting::refundMoney(EdtTpPrice->text(), EdtTpNumber->text()))
        EdtTpGetMoney->setText(m->toString(2));
}

void TFrmQT_TuiDoorTicket::EdtTpPriceChange()
{
    showMoney();
}

void TFrmQT_TuiDoorTicket::EdtTpNumberChange()
{
    showMoney();
}

void TFrmQT_TuiDoorTicket::EdtTpPriceKeyDown()
{
    EdtTpNumber->setFocus();
}

// Collects the window's state without judging it: price and count go over as typed text, and the
// posting answers with a message and a focus.
TicketRefundInput TFrmQT_TuiDoorTicket::input() const
{
    TicketRefundInput in;
    in.ticketListEmpty = qryDoorTicket.isEmpty();
    in.ticketText = EdtTpMpItem->text();
    if (!qryDoorTicket.isEmpty()) {
        // Id and kind come from the current row, not from the text in the picker; that text
        // travels separately as ticketText.
        in.itemId = qryDoorTicket.text(QStringLiteral("ItemID"));
        in.lineKind = qryDoorTicket.text(QStringLiteral("ItemTypeFlag"));
    }
    in.priceText = EdtTpPrice->text();
    in.countText = EdtTpNumber->text();
    // With no payment kinds loaded, the payment keeps its default value.
    if (!qryCheckType.isEmpty())
        in.payment = {qryCheckType.text(QStringLiteral("CheckTypeID")),
                      qryCheckType.text(QStringLiteral("CheckTypeName"))};
    return in;
}

void TFrmQT_TuiDoorTicket::btnOkMpTpClick()
{
    // Built anew for each refund, so it works with the business date and shift the window holds at
    // that moment.
    TicketRefundPosting posting(ctx().branch(), ctx().clock(),
                                TicketSalePosting::envOf(ctx(), CurBusinessDate, CurShiftName));
    m_last = posting.refund(input());
    // The posting's own amount, when it gives one, replaces the one shown, before the message box
    // opens.
    if (m_last.money)
        EdtTpGetMoney->setText(m_last.money->toString(2));
    if (!m_last.message.isEmpty())
        ctx().prompt().info(m_last.message);
    // The order matters: setting the count to "0" runs showMoney() through textChanged, and the
    // zero amount written afterwards stands whatever that produced. Ticket, price and payment kind
    // stay for the next guest.
    if (m_last.refunded) {
        EdtTpNumber->setText(QStringLiteral("0"));
        EdtTpGetMoney->setText(Money().toString(2));
    }
    // Done after the message box has closed, so the focus ends in the field the outcome names;
    // None leaves it where it is.
    switch (m_last.focus) {
    case RefundFocus::Price:
        EdtTpPrice->setFocus();
        break;
    case RefundFocus::Count:
        EdtTpNumber->setFocus();
        break;
    case RefundFocus::Money:
        EdtTpGetMoney->setFocus();
        break;
    case RefundFocus::None:
        break;
    }
}

void TFrmQT_TuiDoorTicket::btnCloseClick()
{
    close();
}

// Sees key presses of the five fields before they do. Returning true keeps the field from handling
// PgDn or Esc itself, and keeps the key from reaching the window a second time through its parent.
bool TFrmQT_TuiDoorTicket::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// Serves keys sent to the window itself as well as those eventFilter hands over, so both ways lead
// to the same refund and close.
void TFrmQT_TuiDoorTicket::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        guard([this] { btnOkMpTpClick(); });
        return;
    case Qt::Key_Escape:
        btnCloseClick();
        return;
    default:
        break;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
