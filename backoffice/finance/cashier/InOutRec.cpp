/*
 * Edits, executes, prints and lists income and expense documents, with loans handled as a variant
 * of the same editor. The list and its editor share one dataset through InOutRecLogic, and a
 * FieldBinder ties the editor's controls to the current record. After an action changes or moves
 * that record, the editor refreshes the binder and then recomputes which controls a draft or an
 * executed document allows. Saving checks for a refusal first, then either executes the document
 * or posts it as a draft. Pickers write an id and a name into the record, which stays unsaved
 * until then.
 */
#include "InOutRec.h"

#include "QryInFrm.h"
#include "backoffice/warehouse/ProviderWindows.h"
#include "db/ErrorLog.h"
#include "services/CardRules.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"
#include "ui/GridPrint.h"
#include "ui/KuZhaiYaoChoice.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace korvane {

using finance::DocumentKind;
using finance::InOutRecLogic;

namespace {

// Shows the name and keeps the id as item data, which is what currentData() returns later. Adding
// the first item to an empty combo changes its current index, so callers block the combo's signals
// around this.
void fillLookup(QComboBox* combo, Dataset& rows, const QString& id, const QString& name)
{
    combo->clear();
    for (int r = 0; r < rows.rowCount(); ++r)
        combo->addItem(rows.valueAt(r, name).toString(), rows.valueAt(r, id));
}

QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setMinimumHeight(40);
    return e;
}

} // namespace

// ---- editor

TFrmCW_InOutRecDetail::TFrmCW_InOutRecDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : TFrmCW_InOutRecDetail(ctx, mode, ctx.cwDm().qryInOutRec, DocumentKind::InOut, parent)
{
}

// Lets the list pass in its own dataset while the kind stays DocumentKind::InOut; loans call the
// constructor below directly.
TFrmCW_InOutRecDetail::TFrmCW_InOutRecDetail(AppContext& ctx, const QString& mode,
                                             Dataset& documents, QWidget* parent)
    : TFrmCW_InOutRecDetail(ctx, mode, documents, DocumentKind::InOut, parent)
{
}

// The other constructors end here. The logic must be initialised before build() runs, because
// build() binds the controls to logic.documents().
TFrmCW_InOutRecDetail::TFrmCW_InOutRecDetail(AppContext& ctx, const QString& mode,
                                             Dataset& documents, DocumentKind kind, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), Mode(mode), logic(ctx, documents, kind)
{
    // Printing goes through this pointer to the form's own printer member; BtnPrintClick treats a
    // null pointer like a missing printer.
    Printer = &m_systemPrinter;
    build();
}

// Creates the controls, lays them out, binds them to the record and connects them, in that order.
// It runs once, from the constructor; the look-ups are filled later, in FormShow.
void TFrmCW_InOutRecDetail::build()
{
    const bool isLoan = loan();
    setObjectName(isLoan ? QStringLiteral("TFrmCW_EmpInOutRecDetail")
                         : QStringLiteral("TFrmCW_InOutRecDetail"));
    setWindowTitle(isLoan ? QStringLiteral("员工借款") : QStringLiteral("业务收支管理"));
    pgc->setTabText(0, isLoan ? QStringLiteral("员工借款") : QStringLiteral("业务收入管理"));
    BtnSave->setText(QStringLiteral("暂存"));
    m_binder = new FieldBinder(&logic.documents(), this);

    auto* page = new QVBoxLayout(TabSheet1);
    auto* marks = new QHBoxLayout;
    LblDraft = new QLabel(QStringLiteral("草稿"), TabSheet1);
    LblDraft->setObjectName(QStringLiteral("LblDraft"));
    LblDraft->setStyleSheet(QStringLiteral("color: #0050a0; font-size: 20px; font-weight: bold;"));
    LblExecuted = new QLabel(QStringLiteral("已审核"), TabSheet1);
    LblExecuted->setObjectName(QStringLiteral("LblExecuted"));
    LblExecuted->setStyleSheet(QStringLiteral("color: #b00000; font-size: 20px; font-weight: bold;"));
    marks->addStretch(1);
    marks->addWidget(LblDraft);
    marks->addWidget(LblExecuted);
    page->addLayout(marks);
    PnlFields = new QWidget(TabSheet1);
    PnlFields->setObjectName(QStringLiteral("PnlFields"));
    page->addWidget(PnlFields, 1);
    auto* g = new QGridLayout(PnlFields);
    int slot = 0;
    // Fills a grid of two fields per row, each taking three columns: caption, control and optional
    // picker button. Slot 5, for example, lands in row 2 with its caption in column 3, its control
    // in column 4 and its button in column 5. The order of the place() calls is therefore the
    // order on screen.
    const auto place = [&](const QString& caption, QWidget* w, QPushButton* button = nullptr) {
        g->addWidget(new QLabel(caption, PnlFields), slot / 2, (slot % 2) * 3);
        g->addWidget(w, slot / 2, (slot % 2) * 3 + 1);
        if (button)
            g->addWidget(button, slot / 2, (slot % 2) * 3 + 2);
        w->setMinimumHeight(40);
        ++slot;
    };
    const auto edit = [&](const QString& name, bool readOnly = false) {
        auto* e = new QLineEdit(PnlFields);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    const auto pick = [&](const QString& name) {
        auto* b = new QPushButton(QStringLiteral("..."), PnlFields);
        b->setObjectName(name);
        b->setMinimumSize(48, 40);
        return b;
    };
    CmbAccount = new QComboBox(PnlFields);
    CmbAccount->setObjectName(QStringLiteral("CmbAccount"));
    // Made read-only, as are the subject, summary, client and operator fields: their values come
    // from the record or a picker and not from typing.
    EdtBillID = edit(QStringLiteral("EdtBillID"), true);
    EdtCreateDate = dateEdit(PnlFields, QStringLiteral("EdtCreateDate"));
    EdtKeMuName = edit(QStringLiteral("EdtKeMuName"), true);
    BtnKeMu = pick(QStringLiteral("BtnKeMu"));
    EdtZhaiYaoName = edit(QStringLiteral("EdtZhaiYaoName"), true);
    BtnZhaiYao = pick(QStringLiteral("BtnZhaiYao"));
    EdtClientName = edit(QStringLiteral("EdtClientName"), true);
    BtnClient = pick(QStringLiteral("BtnClient"));
    EdtSumMoney = edit(QStringLiteral("EdtSumMoney"));
    EdtOperator = edit(QStringLiteral("EdtOperator"), true);
    EdtMemo = edit(QStringLiteral("EdtMemo"));
    EdtAuditor = edit(QStringLiteral("EdtAuditor"));
    EdtYSDH = edit(QStringLiteral("EdtYSDH"));
    EdtAssessor = edit(QStringLiteral("EdtAssessor"));
    EdtAuditDate = dateEdit(PnlFields, QStringLiteral("EdtAuditDate"));
    place(isLoan ? QStringLiteral("支出帐户") : QStringLiteral("收/付款去向"), CmbAccount);
    place(QStringLiteral("单号"), EdtBillID);
    // A loan gets neither this combo nor the payment one further down, so code that uses
    // CmbInOutType or CmbCheckType has to test it for null. Leaving the call out also moves the
    // later fields up one slot, with no gap.
    if (!isLoan) {
        CmbInOutType = new QComboBox(PnlFields);
        CmbInOutType->setObjectName(QStringLiteral("CmbInOutType"));
        place(QStringLiteral("单据类型"), CmbInOutType);
    }
    place(QStringLiteral("填单日期"), EdtCreateDate);
    place(QStringLiteral("记帐科目"), EdtKeMuName, BtnKeMu);
    place(QStringLiteral("摘要"), EdtZhaiYaoName, BtnZhaiYao);
    place(isLoan ? QStringLiteral("员工姓名") : QStringLiteral("往来单位"), EdtClientName, BtnClient);
    place(isLoan ? QStringLiteral("借款金额") : QStringLiteral("收/付款金额(元)"), EdtSumMoney);
    place(QStringLiteral("操作员"), EdtOperator);
    if (!isLoan) {
        CmbCheckType = new QComboBox(PnlFields);
        CmbCheckType->setObjectName(QStringLiteral("CmbCheckType"));
        place(QStringLiteral("收/付款方式"), CmbCheckType);
    }
    place(QStringLiteral("备注"), EdtMemo);
    place(QStringLiteral("经手人"), EdtAuditor);
    place(QStringLiteral("原始单号"), EdtYSDH);
    place(QStringLiteral("审核人"), EdtAssessor);
    place(QStringLiteral("审核日期"), EdtAuditDate);
    // Gives spare height to a row below the last field. An ordinary document ends with slot at 15,
    // so rows 0 to 7 are in use and row 8 stretches; a loan ends at 13, and row 7 stretches.
    g->setRowStretch(slot / 2 + 1, 1);
    // The combos are bound while still empty; FormShow fills them and then refreshes the binder so
    // that they show the record's values.
    m_binder->bindCombo(CmbAccount, QStringLiteral("AccountID"));
    if (CmbInOutType)
        m_binder->bindCombo(CmbInOutType, QStringLiteral("InOutTypeID"));
    if (CmbCheckType)
        m_binder->bindCombo(CmbCheckType, QStringLiteral("CheckTypeID"));
    m_binder->bindText(EdtBillID, QStringLiteral("BillID"));
    m_binder->bindDate(EdtCreateDate, QStringLiteral("CreateDate"));
    m_binder->bindText(EdtKeMuName, QStringLiteral("KeMuName"));
    m_binder->bindText(EdtZhaiYaoName, QStringLiteral("ZhaiYaoName"));
    m_binder->bindText(EdtClientName, QStringLiteral("ClientName"));
    m_binder->bindMoney(EdtSumMoney, QStringLiteral("SumMoney"), 2);
    m_binder->bindText(EdtOperator, QStringLiteral("Operator"));
    m_binder->bindText(EdtMemo, QStringLiteral("Memo"), 200);
    m_binder->bindText(EdtAuditor, QStringLiteral("Auditor"), 50);
    m_binder->bindText(EdtYSDH, QStringLiteral("YSDH"), 32);
    m_binder->bindText(EdtAssessor, QStringLiteral("Assessor"), 50);
    m_binder->bindDate(EdtAuditDate, QStringLiteral("AuditDate"));

    const auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(name);
        b->setMinimumHeight(44);
        return b;
    };
    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("新增"));
    BtnPrior = button(QStringLiteral("BtnPrior"), QStringLiteral("上一张"));
    BtnNext = button(QStringLiteral("BtnNext"), QStringLiteral("下一张"));
    BtnPrint = button(QStringLiteral("BtnPrint"), QStringLiteral("印单"));
    BtnAudit = button(QStringLiteral("BtnAudit"), QStringLiteral("审核"));
    // Each button is inserted at the front, so the list runs backwards: from the start of the bar
    // the result is btnAdd, BtnPrior, BtnNext, BtnPrint, BtnAudit, followed by what the bar
    // already held.
    if (auto* bar = qobject_cast<QBoxLayout*>(Panel1->layout()))
        for (QPushButton* b : {BtnAudit, BtnPrint, BtnNext, BtnPrior, btnAdd})
            bar->insertWidget(0, b);

    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    // Shares the handler of BtnSave; whether the document is executed or kept as a draft depends
    // on the question asked there, not on the button pressed.
    connect(BtnAudit, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnPrior, &QPushButton::clicked, this, [this] { guard([this] { BtnPriorClick(); }); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { guard([this] { BtnNextClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    connect(BtnKeMu, &QPushButton::clicked, this, [this] { guard([this] { BtnPickerClick(true); }); });
    connect(BtnZhaiYao, &QPushButton::clicked, this,
            [this] { guard([this] { BtnPickerClick(false); }); });
    connect(BtnClient, &QPushButton::clicked, this, [this] { guard([this] { BtnClientClick(); }); });
    // Keeps the client button in step with the chosen type while a draft is edited. An executed
    // document is left out, as RefreshDocumentState has hidden the button for it.
    if (CmbInOutType)
        connect(CmbInOutType, &QComboBox::currentIndexChanged, this, [this] {
            if (!logic.executed())
                BtnClient->setVisible(finance::HasCounterpart(CmbInOutType->currentData().toString()));
        });
}

// Brings the look-ups, the record and the controls together each time the window is shown. The
// steps depend on their order: fill the combos, undo any edit that this began, create the new
// document if asked, then refresh.
void TFrmCW_InOutRecDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    logic.openLookups();
    // Remembered before the combos are filled, so that an edit already under way can be told from
    // one that the filling starts.
    const bool wasEditing = logic.documents().isEditing();
    {
        // Filling the look-ups must not write into the document.
        QSignalBlocker a(CmbAccount);
        fillLookup(CmbAccount, logic.qryAccount, QStringLiteral("AccountID"), QStringLiteral("AccountName"));
        if (CmbInOutType) {
            // Blocking this combo also holds back the handler that shows or hides the client
            // button; RefreshDocumentState sets that button at the end.
            QSignalBlocker b(CmbInOutType);
            fillLookup(CmbInOutType, logic.qryInOutType, QStringLiteral("InOutTypeID"),
                       QStringLiteral("InOutTypeName"));
        }
        if (CmbCheckType) {
            QSignalBlocker c(CmbCheckType);
            fillLookup(CmbCheckType, logic.qryCheckType, QStringLiteral("CheckTypeID"),
                       QStringLiteral("CheckTypeName"));
        }
    }
    // Cancels just an edit that began during the filling. It has to come before
    // NewFinanceDocument, or it would throw away the new document as well.
    if (!wasEditing && logic.documents().isEditing())
        logic.documents().cancel();
    // In other modes the record that was current when the window opened stays current.
    if (Mode == u"add")
        logic.NewFinanceDocument();
    m_binder->refresh();
    RefreshDocumentState();
}

// The dataset belongs to the caller and outlives this window, so an open edit left behind would
// carry over into the list.
void TFrmCW_InOutRecDetail::FormClose()
{
    // Closing drops what was not saved.
    if (logic.documents().isEditing())
        logic.documents().cancel();
    TFrmPub_UntPopWin::FormClose();
}

// Sets buttons, marks and fields from the state of the current record. It has to follow each
// change or move of the record, since nothing here watches the dataset.
void TFrmCW_InOutRecDetail::RefreshDocumentState()
{
    // An empty dataset counts as no draft, so fields, delete and save are disabled for it just as
    // for an executed document.
    const bool draft = !logic.documents().isEmpty() && !logic.executed();
    PnlFields->setEnabled(draft);
    btnDel->setEnabled(draft);
    BtnSave->setEnabled(draft);
    LblDraft->setVisible(draft);
    LblExecuted->setVisible(logic.executed());
    // Tests the same right as BtnSaveClick, so a user without it sees no audit button and is not
    // asked the question there.
    BtnAudit->setVisible(draft && HasRight(207));
    const QString type = logic.documents().text(QStringLiteral("InOutTypeID"));
    // A loan has an employee as its client whatever the type field holds; other documents need a
    // type with a counterpart.
    BtnClient->setVisible(draft && (loan() || finance::HasCounterpart(type)));
    // Fields of a disabled panel cannot take the focus, so it is moved for drafts alone.
    if (draft)
        EdtYSDH->setFocus();
}

// Saves the current document in one of two ways: with right 207 and a yes to the question it is
// executed, otherwise it is posted as a draft. Answering no therefore still saves.
void TFrmCW_InOutRecDetail::BtnSaveClick()
{
    Dataset& docs = logic.documents();
    // The button state normally prevents this case; the test also covers a call that arrives by
    // another way.
    if (docs.isEmpty() || logic.executed())
        return;
    // Checked before anything is changed or asked. On a refusal the edit stays open and the typed
    // values remain for correction.
    const QString refusal = logic.saveRefusal();
    if (!refusal.isEmpty()) {
        ctx().prompt().warn(refusal);
        return;
    }
    // Has to run before both ways of saving, since either one may be taken after the question.
    logic.copyNames();
    const QString question = loan() ? QStringLiteral("现在马上要审核出帐吗?")
                                    : QStringLiteral("现在马上要审核出入帐吗?");
    // The right is tested first, so the question is skipped for users who lack it.
    if (HasRight(207) && ctx().prompt().ask(question, Prompt::Icon::Warning)) {
        ExecuteOutcome out;
        try {
            out = logic.execute(ctx().machineName());
        } catch (const DbError& e) {
            // Turns the exception into an ordinary failed outcome, so that errors thrown and
            // errors returned share the handling below.
            out = {ExecuteResult::Failed, e.message()};
        }
        // Done before the outcome is examined, so the window shows the record as it now stands
        // after a failure too.
        m_binder->refresh();
        RefreshDocumentState();
        if (!out.ok()) {
            // Uses the number of the result when no error text came with it: an outcome whose
            // value is 2 is logged as "result 2". The user sees the short message alone.
            LogCaughtError(QStringLiteral("executing finance document"),
                           DbError(out.error.isEmpty() ? QStringLiteral("result %1").arg(int(out.result))
                                                       : out.error));
            ctx().prompt().warn(QStringLiteral("保存失败!"));
            // Ends here without trying to save a draft instead.
            return;
        }
        ctx().prompt().info(QStringLiteral("保存成功!"));
        return;
    }
    try {
        logic.postDraft();
    } catch (const DbError& e) {
        // Returns before the refresh, so the controls are not reloaded and the user can try again.
        LogCaughtError(QStringLiteral("saving a finance document"), e);
        ctx().prompt().warn(QStringLiteral("保存失败!"));
        return;
    }
    m_binder->refresh();
    RefreshDocumentState();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmCW_InOutRecDetail::btnDelClick()
{
    // An empty text means that deletion is allowed; otherwise it holds the reason to show.
    const QString refusal = logic.deleteRefusal();
    if (!refusal.isEmpty()) {
        ctx().prompt().warn(refusal);
        return;
    }
    ConfirmDelete(logic.documents());
    // Runs whatever came of the confirmation. If the last document is gone, the refreshed state
    // disables the fields.
    m_binder->refresh();
    RefreshDocumentState();
}

void TFrmCW_InOutRecDetail::btnAddClick()
{
    // Stops instead of cancelling, unlike the paging buttons: the user is told to save first and
    // nothing typed is lost.
    if (logic.documents().isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再新增!"));
        return;
    }
    logic.NewFinanceDocument();
    m_binder->refresh();
    RefreshDocumentState();
}

void TFrmCW_InOutRecDetail::BtnPriorClick()
{
    // What was typed and not saved is dropped, never posted unchecked.
    if (logic.documents().isEditing())
        logic.documents().cancel();
    // Has to come after the cancel, and the refresh after the move, so that the controls are
    // loaded from the record arrived at.
    logic.documents().prior();
    m_binder->refresh();
    RefreshDocumentState();
}

void TFrmCW_InOutRecDetail::BtnNextClick()
{
    // Follows the same order as BtnPriorClick: drop the open edit, move, then reload the controls
    // and their state.
    if (logic.documents().isEditing())
        logic.documents().cancel();
    logic.documents().next();
    m_binder->refresh();
    RefreshDocumentState();
}

// Builds a voucher from the current record and sends it to the chosen printer. It does not save or
// change the document, and drafts can be printed as well as executed documents.
void TFrmCW_InOutRecDetail::BtnPrintClick()
{
    const Dataset& docs = logic.documents();
    if (docs.isEmpty())
        return;
    // Prefers the text in the combo and falls back to the stored name when the combo is empty or
    // missing. For a loan CmbInOutType is null, so its type name is read from InOutTypeName in the
    // record.
    const auto shown = [&](QComboBox* combo, const char* stored) {
        return combo && !combo->currentText().isEmpty() ? combo->currentText()
                                                        : docs.text(QLatin1String(stored));
    };
    TicketJob job = logic.voucher(shown(CmbInOutType, "InOutTypeName"),
                                  shown(CmbCheckType, "CheckTypeName"),
                                  shown(CmbAccount, "AccountName"));
    // An empty name stands both for a null Printer and for a choice that gave no printer, and the
    // test below handles the two alike.
    job.printer = Printer ? Printer->choose(QString()) : QString();
    if (job.printer.isEmpty()) {
        ctx().prompt().warn(QStringLiteral("本机没有安装打印机,不能印单!"));
        return;
    }
    try {
        Printer->print(job);
    } catch (const std::runtime_error& e) {
        // The log call is given a DbError, as elsewhere in this editor, so the printing error's
        // text is wrapped in one.
        LogCaughtError(QStringLiteral("printing a finance voucher"), DbError(QString::fromUtf8(e.what())));
        ctx().prompt().warn(QStringLiteral("打印失败: ") + QString::fromUtf8(e.what()));
    }
}

// Serves two buttons: true picks the subject (KeMuID, KeMuName), false the summary (ZhaiYaoID,
// ZhaiYaoName). The same flag selects the picker's mode and the fields written, so the two cannot
// drift apart.
void TFrmCW_InOutRecDetail::BtnPickerClick(bool subject)
{
    TFrmCW_KuZhaiYaoChoice picker(ctx(), this);
    picker.Mode = subject ? QStringLiteral("km") : QStringLiteral("zy");
    ctx().dialogs().exec(picker);
    // A choice counts only with both id and name; otherwise the record is left alone and is not
    // put into editing.
    if (picker.ResultID.isEmpty() || picker.ResultName.isEmpty())
        return;
    Dataset& docs = logic.documents();
    // The record may not be in editing yet, as a picker can be the first thing used on it; an edit
    // already open is kept with its values.
    if (!docs.isEditing())
        docs.edit();
    docs.setValue(subject ? QStringLiteral("KeMuID") : QStringLiteral("ZhaiYaoID"), picker.ResultID);
    docs.setValue(subject ? QStringLiteral("KeMuName") : QStringLiteral("ZhaiYaoName"), picker.ResultName);
    // The name fields are read-only and are loaded from the record, so the new value appears
    // through this refresh.
    m_binder->refresh();
}

// Common end of the client pickers. The id and name are written together, so ClientID and the name
// on show refer to the same party.
void TFrmCW_InOutRecDetail::setClient(const QString& id, const QString& name)
{
    // A picker closed without a choice leaves its id empty; the earlier client then stays in
    // place.
    if (id.isEmpty())
        return;
    Dataset& docs = logic.documents();
    if (!docs.isEditing())
        docs.edit();
    docs.setValue(QStringLiteral("ClientID"), id);
    docs.setValue(QStringLiteral("ClientName"), name);
    m_binder->refresh();
}

// Chooses the picker by kind and type: employees for a loan, head office credit customers for
// GZYSK, and the provider and client picker for other types with a counterpart. The results all go
// through setClient.
void TFrmCW_InOutRecDetail::BtnClientClick()
{
    if (loan()) {
        TFrmHR_EmployeChoice picker(ctx(), this);
        ctx().dialogs().exec(picker);
        // A loan's ClientID therefore holds the employee's EmployeSN.
        setClient(picker.EmployeSN, picker.EmployeName);
        return;
    }
    const QString type = logic.documents().text(QStringLiteral("InOutTypeID"));
    if (type == u"GZYSK") {
        // Executing books against the customer's WldwID, so the customer is picked, not typed.
        if (!ctx().pubDm().openHeadOffice()) {
            ctx().prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
            return;
        }
        // This picker reads from the head office database when it is shown, which is why the
        // connection is opened and checked above.
        TFrmCW_GuaZhangChoice picker(ctx(), this);
        ctx().dialogs().exec(picker);
        setClient(picker.ID, picker.Name);
        return;
    }
    if (!finance::HasCounterpart(type))
        return;
    TFrmCK_ChoiceProviderClient picker(ctx(), this);
    // The type id itself serves as the picker's mode, so it must be set before the dialog runs.
    picker.Mode = type;
    ctx().dialogs().exec(picker);
    setClient(picker.ID, picker.Name);
}

// ---- credit-customer picker

TFrmCW_GuaZhangChoice::TFrmCW_GuaZhangChoice(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCW_GuaZhangChoice"));
    setWindowTitle(QStringLiteral("选择挂帐单位"));
    resize(640, 480);
    auto* v = new QVBoxLayout(this);
    CustomerGrid = new QTableWidget(0, 3, this);
    CustomerGrid->setObjectName(QStringLiteral("CustomerGrid"));
    CustomerGrid->setHorizontalHeaderLabels(
        {QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("挂帐金额")});
    CustomerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CustomerGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CustomerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CustomerGrid->horizontalHeader()->setStretchLastSection(true);
    CustomerGrid->verticalHeader()->setDefaultSectionSize(40);
    v->addWidget(CustomerGrid, 1);
    auto* bar = new QHBoxLayout;
    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnExit = new QPushButton(QStringLiteral("退 出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    for (QPushButton* b : {BtnOk, BtnExit}) {
        b->setMinimumHeight(44);
        bar->addWidget(b);
    }
    v->addLayout(bar);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    // A double click acts as OK; the handler reads the table's current row, so the clicked cell's
    // position is not needed.
    connect(CustomerGrid, &QTableWidget::cellDoubleClicked, this,
            [this] { guard([this] { BtnOkClick(); }); });
    // Leaves ID and Name untouched, which setClient takes as no choice when the id is empty.
    connect(BtnExit, &QPushButton::clicked, this, [this] { reject(); });
}

// Loads the customers anew each time the picker is shown; the head office connection must already
// be open.
void TFrmCW_GuaZhangChoice::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    const QList<CreditCustomerRecord> customers = CreditCustomersInUse(ctx().headOffice());
    // The rows must exist before setItem can fill them. The table takes ownership of the items.
    CustomerGrid->setRowCount(int(customers.size()));
    for (int r = 0; r < customers.size(); ++r) {
        const CreditCustomerRecord& c = customers[r];
        CustomerGrid->setItem(r, 0, new QTableWidgetItem(c.wldwId));
        CustomerGrid->setItem(r, 1, new QTableWidgetItem(c.unitName));
        CustomerGrid->setItem(r, 2, new QTableWidgetItem(c.guazhangMoney.toString(2)));
    }
    // With the first row selected, OK works at once. An empty table has no current row, and
    // BtnOkClick then does nothing.
    if (!customers.isEmpty())
        CustomerGrid->selectRow(0);
}

// Copies the id and name from columns 0 and 1 of the current row into the public results, then
// closes the dialog. The amount in column 2 is for display.
void TFrmCW_GuaZhangChoice::BtnOkClick()
{
    const int r = CustomerGrid->currentRow();
    // Without a usable row the dialog stays open.
    if (r < 0 || !CustomerGrid->item(r, 0))
        return;
    ID = CustomerGrid->item(r, 0)->text();
    Name = CustomerGrid->item(r, 1)->text();
    accept();
}

// ---- list

TFrmCW_InOutRec::TFrmCW_InOutRec(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx, ctx.cwDm().qryInOutRec, DocumentKind::InOut)
{
    setObjectName(QStringLiteral("TFrmCW_InOutRec"));
    setWindowTitle(QStringLiteral("收支管理"));
    pgc->setTabText(0, QStringLiteral("收支管理"));
    BtnSave->hide();
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnFind = addToolButton(QStringLiteral("btnFind"), QStringLiteral("查询"));
    auto* row = new QHBoxLayout(TabSheet1);
    auto* typeBox = new QGroupBox(QStringLiteral("收支单据类型"), TabSheet1);
    TvType = new QTreeWidget(typeBox);
    TvType->setObjectName(QStringLiteral("TvType"));
    TvType->setHeaderHidden(true);
    (new QVBoxLayout(typeBox))->addWidget(TvType);
    typeBox->setMaximumWidth(260);
    auto* gridBox = new QGroupBox(QStringLiteral("收支单据明细"), TabSheet1);
    using C = GridColumn;
    // Label first, stored code second: a Status of "n" is listed as 草稿.
    const CodeItems status{{QStringLiteral("审核"), QStringLiteral("y")},
                           {QStringLiteral("草稿"), QStringLiteral("n")}};
    DocGrid = new DbGrid(gridBox);
    DocGrid->setObjectName(QStringLiteral("DocGrid"));
    // The grid shows the logic's dataset, which is also lent to the editor, so both have the same
    // current record.
    DocGrid->setDataset(&logic.documents(),
                        {{QStringLiteral("Status"), QStringLiteral("状态"), C::Pick, true, 0, status},
                         {QStringLiteral("AccountName"), QStringLiteral("出纳帐户")},
                         {QStringLiteral("InOutTypeName"), QStringLiteral("单据类型")},
                         {QStringLiteral("SumMoney"), QStringLiteral("金额"), C::Money, true, 2},
                         {QStringLiteral("KeMuName"), QStringLiteral("科目")},
                         {QStringLiteral("CheckTypeName"), QStringLiteral("结算方式")},
                         {QStringLiteral("ClientName"), QStringLiteral("往来单位")},
                         {QStringLiteral("Assessor"), QStringLiteral("审核员")},
                         {QStringLiteral("AuditDate"), QStringLiteral("审核日期")},
                         {QStringLiteral("ClientID"), QStringLiteral("备注(客户编号)")}});
    (new QVBoxLayout(gridBox))->addWidget(DocGrid);
    row->addWidget(typeBox);
    row->addWidget(gridBox, 1);
    connect(TvType, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* i) { guard([this, i] { TvTypeClick(i); }); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    // Like the button, this opens the dataset's current record and ignores the index that the
    // signal carries.
    connect(DocGrid, &QTableView::doubleClicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        // The parameter ctx hides the method of that name inside the constructor, hence this->.
        guard([this] { PrintGridWithTitle(this->ctx(), DocGrid, QStringLiteral("收支单据明细表")); });
    });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(DocGrid); }); });
}

// Fills the tree and opens the first type's documents for the current month. With no types in the
// tree, no documents are opened here.
void TFrmCW_InOutRec::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    TvType->clear();
    // Passing true leaves out the types that other windows write, so this list offers the ones
    // entered here.
    for (const finance::TypeNode& t : finance::InOutTypeNodes(ctx().branch(), true)) {
        auto* item = new QTreeWidgetItem(TvType, {t.name});
        item->setData(0, Qt::UserRole, t.id);
    }
    if (TvType->topLevelItemCount() > 0) {
        TvType->setCurrentItem(TvType->topLevelItem(0));
        // Called directly because setCurrentItem does not emit itemClicked.
        TvTypeClick(TvType->topLevelItem(0));
    }
}

// Loads the current month's documents of the clicked type. The month comes from the clock at the
// time of the click, so a window left open past the month's end moves on with the next click.
void TFrmCW_InOutRec::TvTypeClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    CurTypeID = item->data(0, Qt::UserRole).toString();
    logic.openMonth(CurTypeID, ctx().clock().today());
}

void TFrmCW_InOutRec::btnAddClick()
{
    // Taken first, since the editor can add, delete and page through records in the dataset the
    // list shows.
    const InOutRecLogic::View view = logic.view();
    TFrmCW_InOutRecDetail editor(ctx(), QStringLiteral("add"), logic.documents(), this);
    ctx().dialogs().exec(editor);
    logic.restore(view);
}

void TFrmCW_InOutRec::btnEditClick()
{
    // Without a current record there is nothing to edit, so the click is ignored.
    if (logic.documents().isEmpty())
        return;
    const InOutRecLogic::View view = logic.view();
    // The mode "mod" keeps the current record, whereas "add" would create a new one as the editor
    // is shown.
    TFrmCW_InOutRecDetail editor(ctx(), QStringLiteral("mod"), logic.documents(), this);
    ctx().dialogs().exec(editor);
    logic.restore(view);
}

void TFrmCW_InOutRec::btnDelClick()
{
    // Same check as in the editor: a non-empty text is the reason why the current document may not
    // be deleted, and the confirmation is then skipped.
    const QString refusal = logic.deleteRefusal();
    if (!refusal.isEmpty()) {
        ctx().prompt().warn(refusal);
        return;
    }
    ConfirmDelete(logic.documents());
}

// Runs the query composed in the find dialog in place of the month's list. The tree's type has no
// part in it, and a click on a node goes back to the month.
void TFrmCW_InOutRec::btnFindClick()
{
    TFrmCW_QryInFrm dlg(ctx(), QStringLiteral("inOutRec"), this);
    ctx().dialogs().exec(dlg);
    // With no query to run, the documents on show are left as they are.
    if (dlg.Result.isEmpty())
        return;
    logic.documents().close();
    logic.documents().open(dlg.Result.sql, dlg.Result.params);
}

} // namespace korvane
