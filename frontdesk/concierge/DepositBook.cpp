/*
 * Runs the luggage deposit desk: a searchable list of tickets and an editor for one ticket. Both
 * work on the same DepositBook, which sits on the list's qryJiCun, so the editor acts on the
 * record the list is standing on. A ticket with status JC is still held and can be edited; taking
 * back or voiding first asks the book for a refusal, then the user for confirmation, and only then
 * changes the record. The outcome of each change is reported through showRegisterResult().
 */
#include "DepositBook.h"

#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// "寄存单号:<ticket>,确认<verb>吗?"
QString moveQuestion(const DepositBook& book, const char* verb)
{
    // Names the ticket of the book's current row, so a row must be current when this is called.
    // For ticket 15 and the verb "取回" the text is "寄存单号:15,确认取回吗?". The verb arrives as UTF-8
    // bytes and needs fromUtf8() to keep its Chinese characters.
    return QStringLiteral("寄存单号:") + book.rows().text(QStringLiteral("JcDhID")) +
           QStringLiteral(",确认") + QString::fromUtf8(verb) + QStringLiteral("吗?");
}

// Caption and stored code of each state. The search box and the grid's status column share this
// list, so a new state is added here once for both.
const CodeItems kJcStates{{QStringLiteral("寄存"), QStringLiteral("JC")},
                          {QStringLiteral("取回"), QStringLiteral("QH")},
                          {QStringLiteral("作废"), QStringLiteral("SC")}};

} // namespace

// The book is built over the dataset the grid displays, so each search it makes changes the
// visible list directly.
TFrmOv_JiCunBu::TFrmOv_JiCunBu(AppContext& ctx, QWidget* parent)
    : TFrmOv_RegisterList(ctx, parent, QStringLiteral(">> 寄存 ")), qryJiCun(&ctx.branch()),
      m_book(qryJiCun)
{
    setObjectName(QStringLiteral("TFrmOv_JiCunBu"));
    setWindowTitle(QStringLiteral("寄存部"));
    pgc->setTabText(0, QStringLiteral("寄存管理"));
    m_functionKeys = true;
    BtnAppend->setText(QStringLiteral("F2 新增"));
    BtnEdit->setText(QStringLiteral("F3 编辑"));
    BtnQuery->setText(QStringLiteral("F5 查询"));
    BtnExport->setText(QStringLiteral("F6 导出"));
    BtnPrint->setText(QStringLiteral("F7 打印"));
    BtnExit->setText(QStringLiteral("Esc 关闭"));
    BtnTakeBack = addToolButton(QStringLiteral("BtnTakeBack"), QStringLiteral("取回行李"));
    BtnTakeBack->setMinimumSize(96, 56);

    // The list is the shared states with an extra "全部" entry in front. The code travels as the
    // item's data, which is what filter() reads, so the captions may be reworded freely.
    CbxStatus = addSearchCombo(QStringLiteral("CbxStatus"), QStringLiteral("状态"),
                               CodeItems{{QStringLiteral("全部"), QString()}} + kJcStates);
    EdtLabel = addSearchField(QStringLiteral("EdtLabel"), QStringLiteral("标签号"));
    EdtTicket = addSearchField(QStringLiteral("EdtTicket"), QStringLiteral("寄存单号"));
    EdtRoom = addSearchField(QStringLiteral("EdtRoom"), QStringLiteral("房间号"));
    EdtInOperator = addSearchField(QStringLiteral("EdtInOperator"), QStringLiteral("收经办人"));
    EdtOutOperator = addSearchField(QStringLiteral("EdtOutOperator"), QStringLiteral("取经办人"));
    // Each call supplies a check box and two date fields; filter() reads them later, so both
    // ranges must be created here before any search can run.
    addDateRange(QStringLiteral("InDate"), QStringLiteral("收件时间"), ChkInDate, DtpInFrom,
                 DtpInTo);
    addDateRange(QStringLiteral("OutDate"), QStringLiteral("取件时间"), ChkOutDate, DtpOutFrom,
                 DtpOutTo);

    // The status column gets the code list so that it can show a caption in place of the stored
    // code, for example 寄存 for JC.
    const auto states = kJcStates;
    RegisterGrid->setDataset(
        &qryJiCun,
        {{QStringLiteral("Status"), QStringLiteral("状态"), GridColumn::Pick, true, 0, states},
         {QStringLiteral("JcDhID"), QStringLiteral("寄存单号")},
         {QStringLiteral("KTSN"), QStringLiteral("客单号")},
         {QStringLiteral("RoomID"), QStringLiteral("锁牌号")},
         {QStringLiteral("ClientName"), QStringLiteral("客人姓名")},
         {QStringLiteral("JcLabel"), QStringLiteral("标签")},
         {QStringLiteral("CunFangWz"), QStringLiteral("存放位置")},
         {QStringLiteral("PxJs"), QStringLiteral("皮箱件数"), GridColumn::Integer},
         {QStringLiteral("StJs"), QStringLiteral("手提件数"), GridColumn::Integer},
         {QStringLiteral("BgJs"), QStringLiteral("包裹件数"), GridColumn::Integer},
         {QStringLiteral("QtJs"), QStringLiteral("其它件数"), GridColumn::Integer},
         {QStringLiteral("ZdJs"), QStringLiteral("总件数"), GridColumn::Integer},
         {QStringLiteral("WpGuPrice"), QStringLiteral("估价"), GridColumn::Money},
         {QStringLiteral("InOperator"), QStringLiteral("收经办人")},
         {QStringLiteral("InDateTime"), QStringLiteral("收件时间")},
         {QStringLiteral("OutOperator"), QStringLiteral("取经办人")},
         {QStringLiteral("OutDateTime"), QStringLiteral("取件时间")},
         {QStringLiteral("DelCreater"), QStringLiteral("作废操作")},
         {QStringLiteral("DelDateTime"), QStringLiteral("作废时间")},
         {QStringLiteral("WpMemo"), QStringLiteral("备注")}});
    connect(BtnTakeBack, &QToolButton::clicked, this,
            [this] { guard([this] { BtnTakeBackClick(); }); });
}

void TFrmOv_JiCunBu::FormShow()
{
    TFrmOv_RegisterList::FormShow();
    guard([this] {
        resetDateRanges();
        // The opening list is built from a fresh filter and not from the search fields: it holds
        // the tickets with status JC, whatever the status box shows.
        DepositBook::Filter f;
        f.status = QStringLiteral("JC");
        m_book.search(f);
    });
}

DepositBook::Filter TFrmOv_JiCunBu::filter() const
{
    // Copies the search fields as they stand. The dates are always filled in, and inRange and
    // outRange carry the state of the check boxes beside them. Dates go over as "yyyy-MM-dd" text.
    DepositBook::Filter f;
    f.status = CbxStatus->currentData().toString();
    f.inRange = ChkInDate->isChecked();
    f.inFrom = DtpInFrom->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.inTo = DtpInTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.outRange = ChkOutDate->isChecked();
    f.outFrom = DtpOutFrom->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.outTo = DtpOutTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.label = EdtLabel->text();
    f.inOperator = EdtInOperator->text();
    f.outOperator = EdtOutOperator->text();
    f.ticket = EdtTicket->text();
    f.room = EdtRoom->text();
    return f;
}

void TFrmOv_JiCunBu::BtnSearchOkClick()
{
    m_book.search(filter());
}

void TFrmOv_JiCunBu::openEditor(const QString& mode)
{
    // The editor gets the list's own book, not a copy, so what it changes is changed in the list's
    // dataset as well.
    TFrmOv_JiCunBuDetail editor(ctx(), m_book, this);
    // Must be set before exec(), which does not return until the dialog has closed. The callers
    // use "add" for a new ticket and "mod" for the current one.
    editor.Mode = mode;
    ctx().dialogs().exec(editor);
}

void TFrmOv_JiCunBu::BtnAppendClick()
{
    openEditor(QStringLiteral("add"));
}

void TFrmOv_JiCunBu::BtnEditClick()
{
    // With no rows there is no ticket to edit and the click is ignored without a message; a ticket
    // that may not be edited gets the book's reason instead.
    if (qryJiCun.isEmpty())
        return;
    if (const QString r = m_book.editRefusal(); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    openEditor(QStringLiteral("mod"));
}

void TFrmOv_JiCunBu::BtnTakeBackClick()
{
    if (qryJiCun.isEmpty())
        return;
    // The refusal comes before the question, so nobody is asked to confirm a move that the book
    // would turn down.
    if (const QString r = m_book.moveRefusal(); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    if (!ctx().prompt().ask(moveQuestion(m_book, "取回"), Prompt::Icon::Warning))
        return;
    const auto result = m_book.takeBack(ctx().operatorName(), ctx().clock().now(), false);
    // When the take-back did not go through, the row may still be in edit state with its new
    // values. Cancelling drops them, so the list does not keep showing a change that was not
    // stored. The isEditing() test skips this when no edit is open.
    if (!showRegisterResult(ctx(), m_book, result, QStringLiteral("取回操作失败!"),
                            QStringLiteral("寄存单号重复,保存失败!"), &DepositBook::movedMessage) &&
        qryJiCun.isEditing())
        qryJiCun.cancel();
}

// ---------------------------------------------------------------------------------------

TFrmOv_JiCunBuDetail::TFrmOv_JiCunBuDetail(AppContext& ctx, DepositBook& book, QWidget* parent)
    : TFrmOv_RegisterEditor(ctx, book, parent), m_deposits(book)
{
    setObjectName(QStringLiteral("TFrmOv_JiCunBuDetail"));
    setWindowTitle(QStringLiteral("寄存管理"));
    pgc->setTabText(0, QStringLiteral("寄存单"));
    btnDel->hide();
    BtnTakeBack = addButton(QStringLiteral("BtnTakeBack"), QStringLiteral("取回行李"));
    BtnVoid = addButton(QStringLiteral("BtnVoid"), QStringLiteral("作 废"));

    EdtJcDhID =
        addField(QStringLiteral("EdtJcDhID"), QStringLiteral("寄存单号"), QStringLiteral("JcDhID"));
    // Filled by showState() with a caption made from the status code, unlike its neighbours, which
    // are tied to a column.
    EdtStatus = addField(QStringLiteral("EdtStatus"), QStringLiteral("当前状态"), QString(), true);
    EdtJcLabel =
        addField(QStringLiteral("EdtJcLabel"), QStringLiteral("标签"), QStringLiteral("JcLabel"));
    addField(QStringLiteral("EdtRoomID"), QStringLiteral("锁牌号"), QStringLiteral("RoomID"));
    addField(QStringLiteral("EdtKTSN"), QStringLiteral("客单号"), QStringLiteral("KTSN"));
    addField(QStringLiteral("EdtClientName"), QStringLiteral("客户姓名"),
             QStringLiteral("ClientName"));
    addField(QStringLiteral("EdtCunFangWz"), QStringLiteral("存放位置"),
             QStringLiteral("CunFangWz"));
    addNumberField(QStringLiteral("EdtWpGuPrice"), QStringLiteral("估价"),
                   QStringLiteral("WpGuPrice"), true);
    addNumberField(QStringLiteral("EdtPxJs"), QStringLiteral("皮箱件数"), QStringLiteral("PxJs"),
                   false);
    addNumberField(QStringLiteral("EdtStJs"), QStringLiteral("手提件数"), QStringLiteral("StJs"),
                   false);
    addNumberField(QStringLiteral("EdtBgJs"), QStringLiteral("包裹件数"), QStringLiteral("BgJs"),
                   false);
    addNumberField(QStringLiteral("EdtQtJs"), QStringLiteral("其它件数"), QStringLiteral("QtJs"),
                   false);
    addNumberField(QStringLiteral("EdtZdJs"), QStringLiteral("总件数"), QStringLiteral("ZdJs"),
                   false);
    addField(QStringLiteral("EdtInOperator"), QStringLiteral("收经办人"),
             QStringLiteral("InOperator"));
    addField(QStringLiteral("EdtInCreater"), QStringLiteral("收登记人"),
             QStringLiteral("InCreater"), true);
    addField(QStringLiteral("EdtInDateTime"), QStringLiteral("寄存时间"),
             QStringLiteral("InDateTime"), true);
    EdtOutOperator = addField(QStringLiteral("EdtOutOperator"), QStringLiteral("取经办人"),
                              QStringLiteral("OutOperator"));
    addField(QStringLiteral("EdtOutCreater"), QStringLiteral("取登记人"),
             QStringLiteral("OutCreater"), true);
    EdtOutDateTime = addField(QStringLiteral("EdtOutDateTime"), QStringLiteral("取件时间"),
                              QStringLiteral("OutDateTime"));
    addField(QStringLiteral("EdtDelCreater"), QStringLiteral("作废操作员"),
             QStringLiteral("DelCreater"), true);
    addField(QStringLiteral("EdtDelDateTime"), QStringLiteral("作废时间"),
             QStringLiteral("DelDateTime"), true);
    addField(QStringLiteral("EdtWpMemo"), QStringLiteral("备注"), QStringLiteral("WpMemo"), false,
             2);

    // The second page: further notes.
    auto* notesPage = new QWidget;
    notesPage->setObjectName(QStringLiteral("TabSheet2"));
    auto* notesLayout = new QVBoxLayout(notesPage);
    auto* notes = new QLineEdit(notesPage);
    notes->setObjectName(QStringLiteral("EdtHlpMemo"));
    notes->setMinimumHeight(44);
    binder()->bindText(notes, QStringLiteral("HlpMemo"));
    notesLayout->addWidget(new QLabel(QStringLiteral("其它说明"), notesPage));
    notesLayout->addWidget(notes);
    notesLayout->addStretch();
    pgc->addTab(notesPage, QStringLiteral("其它说明"));

    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnTakeBack, &QPushButton::clicked, this,
            [this] { guard([this] { BtnTakeBackClick(); }); });
    connect(BtnVoid, &QPushButton::clicked, this, [this] { guard([this] { BtnVoidClick(); }); });
}

void TFrmOv_JiCunBuDetail::startRecord()
{
    // The new ticket is started with the current operator and time before the focus moves to the
    // label, the first thing to be typed.
    m_deposits.start(ctx().operatorName(), ctx().clock().now());
    EdtJcLabel->setFocus();
}

void TFrmOv_JiCunBuDetail::showState()
{
    // Only a ticket with status JC can be changed. For one already taken back, status QH, both
    // pages are disabled and the caption still shows its state. The buttons are not touched here;
    // the take-back and void handlers ask moveRefusal() themselves.
    const bool held = m_deposits.status() == u"JC";
    PnlFields->setEnabled(held);
    // Tab 1 is the notes page added in the constructor. It lies outside PnlFields, so it has to be
    // locked separately; a tab inserted before it would shift this index.
    pgc->widget(1)->setEnabled(held);
    EdtStatus->setText(DepositBook::statusCaption(m_deposits.status()));
}

void TFrmOv_JiCunBuDetail::BtnSaveClick()
{
    const auto result = m_deposits.save();
    // The success message appears only when the result was accepted; otherwise
    // showRegisterResult() has dealt with the failure.
    if (showRegisterResult(ctx(), m_deposits, result, QStringLiteral("寄存单号重复,保存失败!"),
                           QStringLiteral("寄存单号重复,保存失败!"), &DepositBook::movedMessage))
        ctx().prompt().info(QStringLiteral("保存成功!"));
    // Runs after success and failure alike, so the locks and the caption follow the status the
    // record has now.
    showState();
}

void TFrmOv_JiCunBuDetail::BtnTakeBackClick()
{
    // The refusal and the question are both worked out before the call; a false answer leaves the
    // ticket untouched.
    if (!confirmMove(m_deposits.moveRefusal(), moveQuestion(m_deposits, "取回")))
        return;
    const auto result = m_deposits.takeBack(ctx().operatorName(), ctx().clock().now(), true);
    // The outcome decides whether the editor closes, while BtnSaveClick() has no such step and
    // just refreshes the state.
    closeWhen(showRegisterResult(ctx(), m_deposits, result, QStringLiteral("取回操作失败!"),
                                 QStringLiteral("寄存单号重复,保存失败!"),
                                 &DepositBook::movedMessage));
}

void TFrmOv_JiCunBuDetail::BtnVoidClick()
{
    // Voiding asks the same moveRefusal() as taking back, so a ticket that may not be taken back
    // may not be voided either. A change to that rule affects both actions.
    if (!confirmMove(m_deposits.moveRefusal(), moveQuestion(m_deposits, "作废")))
        return;
    const auto result = m_deposits.voidTicket(ctx().operatorName(), ctx().clock().now());
    closeWhen(showRegisterResult(ctx(), m_deposits, result, QStringLiteral("作废操作失败!"),
                                 QStringLiteral("寄存单号重复,保存失败!"),
                                 &DepositBook::movedMessage));
}

} // namespace korvane
