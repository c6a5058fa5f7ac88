/*
 * Presents the lost-and-found cases in two windows: a register with search controls and a grid,
 * and an editor that adds, changes, claims, voids or deletes one case. Both work through one
 * LostFound and its dataset, so the editor acts on the register's current row and holds no copy of
 * it. A search gathers the controls into a LostFound::Filter, which LostFound turns into the
 * query. In the editor, a claim, void or delete first passes a refusal check and a question;
 * LostFound then stamps and posts the row, and the returned Result decides which message appears
 * and whether the window closes.
 */
#include "LostFound.h"

#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace korvane {

namespace {

// Caption and stored code of the two kinds. The search combo, the grid column and the editor's
// combo share this list; LostFound::kindCaption() repeats the same pairs, so a new kind has to be
// added in both places.
const CodeItems kSwKinds{{QStringLiteral("失物"), QStringLiteral("SW")},
                         {QStringLiteral("拾物"), QStringLiteral("JD")}};
// Caption and stored code of the states. The codes must stay equal to the kSw constants in
// LostFoundLogic.cpp: the search filters by the codes given here, while claim(), voidCase() and
// deleteCase() write the ones defined there.
const CodeItems kSwStates{{QStringLiteral("登记"), QStringLiteral("DJ")},
                          {QStringLiteral("认领"), QStringLiteral("OK")},
                          {QStringLiteral("作废"), QStringLiteral("ZF")},
                          {QStringLiteral("删除"), QStringLiteral("SC")}};

} // namespace

// Builds the search controls and the grid columns, without querying anything; the first rows are
// read in FormShow().
TFrmOv_LostWpGL::TFrmOv_LostWpGL(AppContext& ctx, QWidget* parent)
    : TFrmOv_RegisterList(ctx, parent, QStringLiteral(">> 失(拾)物管理 ")), qryLost(&ctx.branch()),
      m_cases(qryLost)
{
    setObjectName(QStringLiteral("TFrmOv_LostWpGL"));
    setWindowTitle(QStringLiteral("拾物管理"));
    pgc->setTabText(0, QStringLiteral("失(拾)物管理"));

    // The "all" entry carries an empty code, which a Filter takes as no restriction, so filter()
    // needs no special case for it.
    const CodeItems all{{QStringLiteral("全部"), QString()}};
    CbxKind = addSearchCombo(QStringLiteral("CbxKind"), QStringLiteral("类型"), all + kSwKinds);
    CbxStatus =
        addSearchCombo(QStringLiteral("CbxStatus"), QStringLiteral("状态"), all + kSwStates);
    EdtSwTitle = addSearchField(QStringLiteral("EdtSwTitle"), QStringLiteral("失(拾)物名称"));
    EdtSwOperator = addSearchField(QStringLiteral("EdtSwOperator"), QStringLiteral("失物人"));
    EdtRlOperator = addSearchField(QStringLiteral("EdtRlOperator"), QStringLiteral("认领人"));
    EdtRlAuditor = addSearchField(QStringLiteral("EdtRlAuditor"), QStringLiteral("认领经手人"));
    EdtClOperator = addSearchField(QStringLiteral("EdtClOperator"), QStringLiteral("作废经手人"));
    // The check box and the two date edits passed here are the ones filter() reads, so both ranges
    // must be set up before a search can run.
    addDateRange(QStringLiteral("CreateDate"), QStringLiteral("登记日期"), ChkCreateDate,
                 DtpCreateFrom, DtpCreateTo);
    addDateRange(QStringLiteral("ClaimDate"), QStringLiteral("认领日期"), ChkClaimDate,
                 DtpClaimFrom, DtpClaimTo);

    // Columns name fields of KF_FwLostProperty. The two Pick columns are given the code lists, so
    // a stored 'JD' is listed as 拾物 and a stored 'ZF' as 作废.
    RegisterGrid->setDataset(
        &qryLost,
        {{QStringLiteral("SwLxID"), QStringLiteral("类型"), GridColumn::Pick, true, 0, kSwKinds},
         {QStringLiteral("Status"), QStringLiteral("状态"), GridColumn::Pick, true, 0, kSwStates},
         {QStringLiteral("SWDH"), QStringLiteral("单据编号")},
         {QStringLiteral("SwOperator"), QStringLiteral("失物人")},
         {QStringLiteral("SwAdress"), QStringLiteral("失(拾)地点")},
         {QStringLiteral("SwTitle"), QStringLiteral("失(拾)物名称")},
         {QStringLiteral("SwGuJia"), QStringLiteral("估价"), GridColumn::Money},
         {QStringLiteral("LxPhone"), QStringLiteral("联系电话")},
         {QStringLiteral("JdDateTime"), QStringLiteral("拾获日期")},
         {QStringLiteral("JdOperator"), QStringLiteral("拾获人")},
         {QStringLiteral("BaoGuanQx"), QStringLiteral("保管期限")},
         {QStringLiteral("ClOperator"), QStringLiteral("处理|处理人")},
         {QStringLiteral("ClDateTime"), QStringLiteral("处理|处理时间")},
         {QStringLiteral("ClMemo"), QStringLiteral("处理|处理备注")},
         {QStringLiteral("RlOperator"), QStringLiteral("认领|认领人")},
         {QStringLiteral("RlDateTime"), QStringLiteral("认领|认领时间")},
         {QStringLiteral("RlPhone"), QStringLiteral("认领|联系电话")},
         {QStringLiteral("RlAuditor"), QStringLiteral("认领|经手人")},
         {QStringLiteral("CreateDate"), QStringLiteral("登记时间")},
         {QStringLiteral("Operator"), QStringLiteral("登记人")},
         {QStringLiteral("Memo"), QStringLiteral("备注")}});
}

// Opens the register on cases still in state 'DJ'. This filter is made by hand and not read from
// the controls, so the first list is narrowed to open cases whatever CbxStatus shows; the controls
// count from the first press of the search button.
void TFrmOv_LostWpGL::FormShow()
{
    TFrmOv_RegisterList::FormShow();
    guard([this] {
        resetDateRanges();
        LostFound::Filter f;
        f.status = QStringLiteral("DJ");
        m_cases.search(f);
    });
}

// Copies the search controls into a Filter. The combos give their stored code and not the caption,
// so picking 认领 yields 'OK'. The dates are formatted even when their box is unchecked, because
// search() looks at them only if createdRange or claimedRange is set.
LostFound::Filter TFrmOv_LostWpGL::filter() const
{
    LostFound::Filter f;
    f.kind = CbxKind->currentData().toString();
    f.status = CbxStatus->currentData().toString();
    f.createdRange = ChkCreateDate->isChecked();
    f.createdFrom = DtpCreateFrom->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.createdTo = DtpCreateTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.claimedRange = ChkClaimDate->isChecked();
    f.claimedFrom = DtpClaimFrom->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.claimedTo = DtpClaimTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.loser = EdtSwOperator->text();
    f.claimant = EdtRlOperator->text();
    f.claimAuditor = EdtRlAuditor->text();
    f.voidOperator = EdtClOperator->text();
    f.title = EdtSwTitle->text();
    return f;
}

void TFrmOv_LostWpGL::BtnSearchOkClick()
{
    m_cases.search(filter());
}

// The editor receives m_cases itself, so the row its startRecord() appends lands in the register's
// own dataset. Mode has to be set before exec() shows the window.
void TFrmOv_LostWpGL::BtnAppendClick()
{
    TFrmOv_LostWpDetail editor(ctx(), m_cases, this);
    editor.Mode = QStringLiteral("add");
    ctx().dialogs().exec(editor);
}

// Does nothing on an empty list, and turns away a claimed, voided or deleted case before an editor
// is built. The check uses the status this station last read; a move made elsewhere since then
// comes to light only when RegisterBook::postAs() posts the row.
void TFrmOv_LostWpGL::BtnEditClick()
{
    if (qryLost.isEmpty())
        return;
    if (const QString r = m_cases.editRefusal(); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    TFrmOv_LostWpDetail editor(ctx(), m_cases, this);
    editor.Mode = QStringLiteral("edit");
    ctx().dialogs().exec(editor);
}

// ---------------------------------------------------------------------------------------

TFrmOv_LostWpDetail::TFrmOv_LostWpDetail(AppContext& ctx, LostFound& cases, QWidget* parent)
    : TFrmOv_RegisterEditor(ctx, cases, parent), m_cases(cases)
{
    setObjectName(QStringLiteral("TFrmOv_LostWpDetail"));
    setWindowTitle(QStringLiteral("失(拾)物管理"));
    pgc->setTabText(0, QStringLiteral("失(拾)物"));
    BtnClaim = addButton(QStringLiteral("BtnClaim"), QStringLiteral("认领"));
    BtnVoid = addButton(QStringLiteral("BtnVoid"), QStringLiteral("作废"));

    EdtSWDH =
        addField(QStringLiteral("EdtSWDH"), QStringLiteral("单据编号"), QStringLiteral("SWDH"));
    CbxSwLxID = addComboField(QStringLiteral("CbxSwLxID"), QStringLiteral("类型"),
                              QStringLiteral("SwLxID"), kSwKinds);
    // No column name is given: the field shows a caption and not the stored code, and showState()
    // writes it.
    EdtStatus = addField(QStringLiteral("EdtStatus"), QStringLiteral("状态"), QString(), true);
    EdtSwTitle = addField(QStringLiteral("EdtSwTitle"), QStringLiteral("失(拾)物名称"),
                          QStringLiteral("SwTitle"));
    addField(QStringLiteral("EdtSwMemo"), QStringLiteral("失(拾)物特征"), QStringLiteral("SwMemo"),
             false, 2);
    addField(QStringLiteral("EdtSwAdress"), QStringLiteral("失(拾)物地点"),
             QStringLiteral("SwAdress"));
    addNumberField(QStringLiteral("EdtSwGuJia"), QStringLiteral("失(拾)物估价"),
                   QStringLiteral("SwGuJia"), true);
    addField(QStringLiteral("EdtSwOperator"), QStringLiteral("失物人"),
             QStringLiteral("SwOperator"));
    // Starts with no items, like CbxRlPaperLx below, because the paper kinds come from the
    // database; FormShow() fills both.
    CbxSwPaperLX = addComboField(QStringLiteral("CbxSwPaperLX"), QStringLiteral("失物人证件类型"),
                                 QStringLiteral("SwPaperLX"), {});
    addField(QStringLiteral("EdtSwPaperHm"), QStringLiteral("失物人证件号码"),
             QStringLiteral("SwPaperHm"));
    addField(QStringLiteral("EdtLxPhone"), QStringLiteral("联系电话"), QStringLiteral("LxPhone"));
    addField(QStringLiteral("EdtJdDateTime"), QStringLiteral("拾获时间"),
             QStringLiteral("JdDateTime"));
    addField(QStringLiteral("EdtJdOperator"), QStringLiteral("拾获人"),
             QStringLiteral("JdOperator"));
    addField(QStringLiteral("EdtBaoGuanQx"), QStringLiteral("保管期限"),
             QStringLiteral("BaoGuanQx"));
    // CreateDate and Operator are filled once, by LostFound::start().
    addField(QStringLiteral("EdtCreateDate"), QStringLiteral("登记时间"),
             QStringLiteral("CreateDate"), true);
    addField(QStringLiteral("EdtOperator"), QStringLiteral("登记操作员"),
             QStringLiteral("Operator"), true);
    // Has to be filled in before a claim: LostFound::claimRefusal() turns down a blank name.
    addField(QStringLiteral("EdtRlOperator"), QStringLiteral("认领人"),
             QStringLiteral("RlOperator"));
    CbxRlPaperLx = addComboField(QStringLiteral("CbxRlPaperLx"), QStringLiteral("认领人证件类型"),
                                 QStringLiteral("RlPaperLx"), {});
    addField(QStringLiteral("EdtRlPaperHm"), QStringLiteral("认领人证件号码"),
             QStringLiteral("RlPaperHm"));
    addField(QStringLiteral("EdtRlPhone"), QStringLiteral("认领人联系电话"),
             QStringLiteral("RlPhone"));
    addField(QStringLiteral("EdtRlAuditor"), QStringLiteral("认领经手人"),
             QStringLiteral("RlAuditor"));
    // RlDateTime and RlCreater are written by LostFound::claim(), from the clock and the signed-in
    // operator.
    addField(QStringLiteral("EdtRlDateTime"), QStringLiteral("认领时间"),
             QStringLiteral("RlDateTime"), true);
    addField(QStringLiteral("EdtRlCreater"), QStringLiteral("认领操作员"),
             QStringLiteral("RlCreater"), true);
    // Has to be filled in before voiding, as LostFound::voidRefusal() checks it; ClDateTime and
    // ClCreater below are written by voidCase().
    addField(QStringLiteral("EdtClOperator"), QStringLiteral("作废经手人"),
             QStringLiteral("ClOperator"));
    addField(QStringLiteral("EdtClMemo"), QStringLiteral("作废处理情况"), QStringLiteral("ClMemo"));
    addField(QStringLiteral("EdtClDateTime"), QStringLiteral("作废处理时间"),
             QStringLiteral("ClDateTime"), true);
    addField(QStringLiteral("EdtClCreater"), QStringLiteral("作废操作员"),
             QStringLiteral("ClCreater"), true);
    addField(QStringLiteral("EdtMemo"), QStringLiteral("备注"), QStringLiteral("Memo"), false, 2);

    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { BtnDeleteClick(); }); });
    connect(BtnClaim, &QPushButton::clicked, this, [this] { guard([this] { BtnClaimClick(); }); });
    connect(BtnVoid, &QPushButton::clicked, this, [this] { guard([this] { BtnVoidClick(); }); });
}

// Fills the paper combos before the record is shown. The order matters: a combo can select a
// stored kind only once its list holds that kind, so the binder is refreshed after filling, and
// the base class's FormShow() runs last, on complete lists.
void TFrmOv_LostWpDetail::FormShow()
{
    // The paper kinds are the stored names themselves.
    CodeItems kinds;
    guard([this, &kinds] {
        for (const QString& k : m_cases.paperKinds())
            kinds.append({k, k});
    });
    // Signals are blocked while the lists are filled, so that the index changes this causes are
    // not reported as if the user had picked a kind.
    for (QComboBox* c : {CbxSwPaperLX, CbxRlPaperLx}) {
        const QSignalBlocker block(c);
        fillCodeCombo(c, kinds);
    }
    binder()->refresh();
    TFrmOv_RegisterEditor::FormShow();
}

// start() gives the row its number, kind and state, so of the fields saveRefusal() demands only
// the title is left to type; the focus goes there.
void TFrmOv_LostWpDetail::startRecord()
{
    m_cases.start(ctx().operatorName(), ctx().clock().now());
    EdtSwTitle->setFocus();
}

// Fits the window to the case's state: only a 'DJ' case can be changed, claimed or voided here,
// and a case in another state is shown with its fields disabled. It must run again after a post,
// since that can change both the status and whether the row is still being inserted.
void TFrmOv_LostWpDetail::showState()
{
    const bool open = m_cases.isOpenCase();
    PnlFields->setEnabled(open);
    BtnClaim->setVisible(open);
    BtnVoid->setVisible(open);
    // The case number is typed only on a case not stored yet.
    EdtSWDH->setReadOnly(m_cases.rows().state() != Dataset::State::Insert);
    EdtStatus->setText(LostFound::statusCaption(m_cases.status()));
}

// Common end of claim, void and delete: reports the result and closes the window only when the
// move was stored. The duplicate text is needed here too, because a move made on a case not stored
// yet inserts it, and its typed number may be taken. movedMessage() words the case where another
// station was first.
bool TFrmOv_LostWpDetail::finish(const RegisterBook::Result& result, const QString& fail)
{
    const bool done =
        showRegisterResult(ctx(), m_cases, result, fail, QStringLiteral("单据编号重复,保存失败!"),
                           &LostFound::movedMessage);
    closeWhen(done);
    return done;
}

// Unlike the moves, saving leaves the window open. showState() runs whatever the result: after a
// new case is stored its row is no longer in Insert, and its number must become read-only.
void TFrmOv_LostWpDetail::BtnSaveClick()
{
    if (showRegisterResult(ctx(), m_cases, m_cases.save(), QStringLiteral("单据编号重复,保存失败!"),
                           QStringLiteral("单据编号重复,保存失败!"), &LostFound::movedMessage))
        ctx().prompt().info(QStringLiteral("保存成功!"));
    showState();
}

// The refusal is worked out before the question is asked, so the user is not asked to confirm a
// claim that cannot go ahead. claim() checks it again itself and does not rely on this caller.
void TFrmOv_LostWpDetail::BtnClaimClick()
{
    if (!confirmMove(m_cases.claimRefusal(), QStringLiteral("确认要被认领吗?")))
        return;
    finish(m_cases.claim(ctx().operatorName(), ctx().clock().now()), QStringLiteral("操作失败!"));
}

// Same course as BtnClaimClick(), but the name required is the one in ClOperator.
void TFrmOv_LostWpDetail::BtnVoidClick()
{
    if (!confirmMove(m_cases.voidRefusal(), QStringLiteral("确认要被作废吗?")))
        return;
    finish(m_cases.voidCase(ctx().operatorName(), ctx().clock().now()),
           QStringLiteral("操作失败!"));
}

// Requires no name, only an open case. The row is not removed: deleteCase() sets it to 'SC', and a
// search over all states still finds it.
void TFrmOv_LostWpDetail::BtnDeleteClick()
{
    if (!confirmMove(m_cases.deleteRefusal(), QStringLiteral("确认要删除吗?")))
        return;
    finish(m_cases.deleteCase(ctx().operatorName(), ctx().clock().now()),
           QStringLiteral("删除失败!"));
}

} // namespace korvane
