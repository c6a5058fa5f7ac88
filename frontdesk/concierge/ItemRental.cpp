/*
 * Runs the item rental register and its loan editor as a thin layer over ItemRentals. The register
 * turns its search widgets into a filter and opens the editor on its own book, so both windows
 * work on the same current row. In the editor each button first asks the book for a refusal, then
 * takes a confirmation, an amount or both, and only then calls the move. The result goes through
 * showRentalResult(), whose answer is handed to closeWhen(). The book repeats its own checks
 * inside each move, so the questions asked here only spare the operator useless steps.
 */
#include "ItemRental.h"

#include "ui/DbGrid.h"
#include "ui/NumKeypad.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace korvane {

namespace {

// Caption first, stored code second. The codes must match the constants in ItemRentalLogic.cpp,
// and the list serves both the search combo and the grid's status column.
const CodeItems kWpStates{{QStringLiteral("借出"), QStringLiteral("OUT")},
                          {QStringLiteral("归还"), QStringLiteral("IN")},
                          {QStringLiteral("赔偿"), QStringLiteral("PC")},
                          {QStringLiteral("作废"), QStringLiteral("SC")}};

} // namespace

// The dataset is set up on the branch connection before m_rentals takes a reference to it; the
// order comes from the member declarations, not from this list.
TFrmOv_WpInOutGL::TFrmOv_WpInOutGL(AppContext& ctx, QWidget* parent)
    : TFrmOv_RegisterList(ctx, parent, QStringLiteral(">> 物品租借 ")), qryWpInOut(&ctx.branch()),
      m_rentals(qryWpInOut)
{
    setObjectName(QStringLiteral("TFrmOv_WpInOutGL"));
    setWindowTitle(QStringLiteral("物品租借"));
    pgc->setTabText(0, QStringLiteral("物品租借"));

    // The entry for all states is put in front of the real ones and carries an empty code, which
    // filter() passes on as an empty status.
    CbxStatus = addSearchCombo(QStringLiteral("CbxStatus"), QStringLiteral("状态"),
                               CodeItems{{QStringLiteral("全部"), QString()}} + kWpStates);
    EdtGoodsName = addSearchField(QStringLiteral("EdtGoodsName"), QStringLiteral("租借物品"));
    EdtJcDh = addSearchField(QStringLiteral("EdtJcDh"), QStringLiteral("租借单号"));
    EdtRoomID = addSearchField(QStringLiteral("EdtRoomID"), QStringLiteral("锁牌号"));
    EdtLabel = addSearchField(QStringLiteral("EdtLabel"), QStringLiteral("标签号码"));
    EdtOutAuditor = addSearchField(QStringLiteral("EdtOutAuditor"), QStringLiteral("租借经办"));
    EdtInAuditor = addSearchField(QStringLiteral("EdtInAuditor"), QStringLiteral("归还(赔偿)经办"));
    addDateRange(QStringLiteral("OutDate"), QStringLiteral("租借日期"), ChkOutDate, DtpOutFrom,
                 DtpOutTo);

    RegisterGrid->setDataset(
        &qryWpInOut,
        {{QStringLiteral("Status"), QStringLiteral("状态"), GridColumn::Pick, true, 0, kWpStates},
         {QStringLiteral("BiaoQianLabel"), QStringLiteral("标签号码")},
         {QStringLiteral("RoomID"), QStringLiteral("锁牌号|会员号")},
         {QStringLiteral("KTSN"), QStringLiteral("客单号")},
         {QStringLiteral("ClientName"), QStringLiteral("客人姓名")},
         {QStringLiteral("GoodsName"), QStringLiteral("租借物品")},
         {QStringLiteral("WpJiaZhi"), QStringLiteral("物品价值"), GridColumn::Money},
         {QStringLiteral("OutAuditor"), QStringLiteral("租借|经办人")},
         {QStringLiteral("ZhuJieFY"), QStringLiteral("租借|租借费"), GridColumn::Money},
         {QStringLiteral("OutCreateDate"), QStringLiteral("租借|时间")},
         {QStringLiteral("OutOperator"), QStringLiteral("租借|登记人")},
         {QStringLiteral("InAuditor"), QStringLiteral("归还(赔偿)|经办人")},
         {QStringLiteral("PeiChangFY"), QStringLiteral("归还(赔偿)|赔偿费"), GridColumn::Money},
         {QStringLiteral("InCreateDate"), QStringLiteral("归还(赔偿)|时间")},
         {QStringLiteral("InOperator"), QStringLiteral("归还(赔偿)|登记人")},
         {QStringLiteral("DelOperator"), QStringLiteral("作废|操作员")},
         {QStringLiteral("DelDateTime"), QStringLiteral("作废|时间")}});
}

void TFrmOv_WpInOutGL::FormShow()
{
    TFrmOv_RegisterList::FormShow();
    // The window opens on the loans still out. This filter is built by hand and not read from the
    // widgets, so the search fields have no say until the operator presses search.
    guard([this] {
        resetDateRanges();
        ItemRentals::Filter f;
        f.status = QStringLiteral("OUT");
        m_rentals.search(f);
    });
}

// Takes the widgets as they stand. Both dates are filled in even when the box is unchecked,
// because search() looks at them only if dateRange is set.
ItemRentals::Filter TFrmOv_WpInOutGL::filter() const
{
    ItemRentals::Filter f;
    f.status = CbxStatus->currentData().toString();
    f.dateRange = ChkOutDate->isChecked();
    // Year first with leading zeros, so 5 March 2024 becomes 2024-03-05.
    f.from = DtpOutFrom->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.to = DtpOutTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.goods = EdtGoodsName->text();
    f.loan = EdtJcDh->text();
    f.room = EdtRoomID->text();
    f.label = EdtLabel->text();
    f.outAuditor = EdtOutAuditor->text();
    f.inAuditor = EdtInAuditor->text();
    return f;
}

void TFrmOv_WpInOutGL::BtnSearchOkClick()
{
    m_rentals.search(filter());
}

// Mode has to be set before exec(), while the editor is not yet running. The editor is a local
// that borrows m_rentals, a member of this window, so the book outlives it.
void TFrmOv_WpInOutGL::BtnAppendClick()
{
    TFrmOv_WpInOutDetail editor(ctx(), m_rentals, this);
    editor.Mode = QStringLiteral("add");
    ctx().dialogs().exec(editor);
}

void TFrmOv_WpInOutGL::BtnEditClick()
{
    // Without rows there is no current loan for the refusal check or the editor to work on.
    if (qryWpInOut.isEmpty())
        return;
    // A returned, compensated or voided loan is answered with a message and the editor is not
    // opened. Loans that are out, or whose status is still empty, go through.
    if (const QString r = m_rentals.editRefusal(); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    TFrmOv_WpInOutDetail editor(ctx(), m_rentals, this);
    editor.Mode = QStringLiteral("edit");
    ctx().dialogs().exec(editor);
}

// ---------------------------------------------------------------------------------------

TFrmOv_WpInOutDetail::TFrmOv_WpInOutDetail(AppContext& ctx, ItemRentals& rentals, QWidget* parent)
    : TFrmOv_RegisterEditor(ctx, rentals, parent), m_rentals(rentals)
{
    setObjectName(QStringLiteral("TFrmOv_WpInOutDetail"));
    setWindowTitle(QStringLiteral("物品租借"));
    pgc->setTabText(0, QStringLiteral("租借单"));
    // A loan is stored by its moves only.
    btnDel->hide();
    BtnSave->hide();
    BtnLend = addButton(QStringLiteral("BtnLend"), QStringLiteral("借出"));
    BtnReturn = addButton(QStringLiteral("BtnReturn"), QStringLiteral("归还"));
    BtnCompensate = addButton(QStringLiteral("BtnCompensate"), QStringLiteral("赔偿"));
    BtnVoid = addButton(QStringLiteral("BtnVoid"), QStringLiteral("作废"));

    addField(QStringLiteral("EdtJcDh"), QStringLiteral("租借单号"), QStringLiteral("JcDh"), true);
    // Bound to no column: showState() fills it with the caption, so the operator sees 借出 and not
    // the stored OUT.
    EdtStatus = addField(QStringLiteral("EdtStatus"), QStringLiteral("状态"), QString(), true);
    addField(QStringLiteral("EdtBiaoQianLabel"), QStringLiteral("标签号码"),
             QStringLiteral("BiaoQianLabel"));
    addField(QStringLiteral("EdtRoomID"), QStringLiteral("锁牌号"), QStringLiteral("RoomID"));
    addField(QStringLiteral("EdtKTSN"), QStringLiteral("客单号"), QStringLiteral("KTSN"));
    addField(QStringLiteral("EdtClientName"), QStringLiteral("客人姓名"),
             QStringLiteral("ClientName"));
    EdtGoodsName = addField(QStringLiteral("EdtGoodsName"), QStringLiteral("租借物品"),
                            QStringLiteral("GoodsName"));
    addNumberField(QStringLiteral("EdtWpJiaZhi"), QStringLiteral("物品价值"),
                   QStringLiteral("WpJiaZhi"), true);
    addNumberField(QStringLiteral("EdtZhuJieFY"), QStringLiteral("租借费用"),
                   QStringLiteral("ZhuJieFY"), true, true);
    addNumberField(QStringLiteral("EdtPeiChangFY"), QStringLiteral("赔偿费用"),
                   QStringLiteral("PeiChangFY"), true, true);
    addField(QStringLiteral("EdtOutAuditor"), QStringLiteral("租借经办"),
             QStringLiteral("OutAuditor"));
    addField(QStringLiteral("EdtOutOperator"), QStringLiteral("租借登记人"),
             QStringLiteral("OutOperator"), true);
    addField(QStringLiteral("EdtOutCreateDate"), QStringLiteral("租借时间"),
             QStringLiteral("OutCreateDate"), true);
    addField(QStringLiteral("EdtInAuditor"), QStringLiteral("归还(赔偿)经办人"),
             QStringLiteral("InAuditor"), true);
    addField(QStringLiteral("EdtInOperator"), QStringLiteral("归还(赔偿)登记人"),
             QStringLiteral("InOperator"), true);
    addField(QStringLiteral("EdtInCreateDate"), QStringLiteral("归还(赔偿)时间"),
             QStringLiteral("InCreateDate"), true);
    addField(QStringLiteral("EdtDelOperator"), QStringLiteral("作废操作员"),
             QStringLiteral("DelOperator"), true);
    addField(QStringLiteral("EdtDelDateTime"), QStringLiteral("作废时间"),
             QStringLiteral("DelDateTime"), true);
    addField(QStringLiteral("EdtMemo"), QStringLiteral("备注"), QStringLiteral("Memo"), false, 2);

    connect(BtnLend, &QPushButton::clicked, this, [this] { guard([this] { BtnLendClick(); }); });
    connect(BtnReturn, &QPushButton::clicked, this,
            [this] { guard([this] { BtnReturnClick(); }); });
    connect(BtnCompensate, &QPushButton::clicked, this,
            [this] { guard([this] { BtnCompensateClick(); }); });
    connect(BtnVoid, &QPushButton::clicked, this, [this] { guard([this] { BtnVoidClick(); }); });
}

void TFrmOv_WpInOutDetail::startRecord()
{
    // start() appends the new row and makes it current, so it comes before anything the operator
    // types. The focus then goes to the item name, one of the two fields lendRefusal() insists on.
    m_rentals.start(ctx().operatorName(), ctx().clock().now());
    EdtGoodsName->setFocus();
}

void TFrmOv_WpInOutDetail::showState()
{
    const QString s = m_rentals.status();
    // Fields are open for a loan not yet lent (empty status) and for one that is out. With IN, PC,
    // SC or an unknown code the whole panel is locked.
    PnlFields->setEnabled(s.isEmpty() || s == u"OUT");
    EdtStatus->setText(ItemRentals::statusCaption(s));
}

void TFrmOv_WpInOutDetail::keyPressEvent(QKeyEvent* event)
{
    // Escape is handled here and does not reach the base editor. Other keys are passed on.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    TFrmOv_RegisterEditor::keyPressEvent(event);
}

// The result of exec() is not looked at: only the text left in the pad decides. Blank text, "n"
// and anything Money cannot parse all give nothing, and the callers then stop without touching the
// loan. "0" is a real amount and differs from giving up, so a loan can be free of charge. A
// negative amount passes here and is refused later by lend() or compensate().
std::optional<Money> TFrmOv_WpInOutDetail::padAmount()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    const QString text = pad.InputText.trimmed();
    if (text.isEmpty() || text == u"n")
        return std::nullopt;
    bool ok = false;
    const Money m = Money::fromString(text, &ok);
    if (!ok)
        return std::nullopt;
    return m;
}

namespace {

// "标签号码:<label>,确认<verb>吗?"
QString moveQuestion(const ItemRentals& rentals, const char* verb)
{
    // For label 12 and the verb 归还 this reads 标签号码:12,确认归还吗? The verb arrives as a plain char
    // string and is decoded as UTF-8, so this source must be compiled with UTF-8 literals.
    return QStringLiteral("标签号码:") + rentals.rows().text(QStringLiteral("BiaoQianLabel")) +
           QStringLiteral(",确认") + QString::fromUtf8(verb) + QStringLiteral("吗?");
}

bool showRentalResult(AppContext& ctx, ItemRentals& rentals, const RegisterBook::Result& r,
                      const QString& fail)
{
    // Both failure texts are the same here. movedMessage is passed as a function so that the
    // shared helper can word a changed status in rental terms.
    return showRegisterResult(ctx, rentals, r, fail, fail, &ItemRentals::movedMessage);
}

} // namespace

// The refusal is asked before the pad opens, so nobody types a fee for a loan that cannot be lent.
// There is no confirmation question: leaving the pad without an amount is the way to back out.
// lend() asks the same refusal again before it writes.
void TFrmOv_WpInOutDetail::BtnLendClick()
{
    if (const QString r = m_rentals.lendRefusal(); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    const std::optional<Money> fee = padAmount();
    if (!fee)
        return;
    closeWhen(
        showRentalResult(ctx(), m_rentals, m_rentals.lend(*fee), QStringLiteral("借出操作失败!")));
}

void TFrmOv_WpInOutDetail::BtnReturnClick()
{
    // Takes both the refusal and the question; on false nothing has been written. The question
    // text is built in either case, since arguments are evaluated before the call.
    if (!confirmMove(m_rentals.returnRefusal(), moveQuestion(m_rentals, "归还")))
        return;
    closeWhen(showRentalResult(ctx(), m_rentals,
                               m_rentals.giveBack(ctx().operatorName(), ctx().clock().now()),
                               QStringLiteral("归还操作失败!")));
}

void TFrmOv_WpInOutDetail::BtnCompensateClick()
{
    // Compensation closes the loan just as a return does, so it shares returnRefusal(). Only the
    // verb in the question differs.
    if (!confirmMove(m_rentals.returnRefusal(), moveQuestion(m_rentals, "赔偿")))
        return;
    // The amount is asked after the confirmation, which gives the operator a second chance to
    // stop: an empty pad leaves the loan as it was.
    const std::optional<Money> amount = padAmount();
    if (!amount)
        return;
    // The clock is read after the pad has closed, so the recorded time is that of the move and not
    // of the click.
    closeWhen(showRentalResult(
        ctx(), m_rentals, m_rentals.compensate(*amount, ctx().operatorName(), ctx().clock().now()),
        QStringLiteral("赔偿操作失败!")));
}

void TFrmOv_WpInOutDetail::BtnVoidClick()
{
    // voidRefusal() insists on a label number, the same one the question quotes, so the question
    // is never meant for an unlabelled loan.
    if (!confirmMove(m_rentals.voidRefusal(), moveQuestion(m_rentals, "作废")))
        return;
    closeWhen(showRentalResult(ctx(), m_rentals,
                               m_rentals.voidLoan(ctx().operatorName(), ctx().clock().now()),
                               QStringLiteral("作废操作失败!")));
}

} // namespace korvane
