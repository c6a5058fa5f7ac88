/*
 * Lets the desk choose a technician and a shift kind for an order line. The form collects the
 * typed or highlighted number, the kind, the approver and the operator into a ChoiceRequest and
 * leaves the decision to m_logic.assign. A refusal keeps the form open; success stores the edited
 * line and sets Result to "y". Pending writes are run separately through ApplyWrites, which
 * CommitWithLine places in one transaction with the caller's own line write before it prints the
 * slips.
 */
#include "ChoiceJsHlp.h"

#include "app/Prompt.h"
#include "db/DbError.h"
#include "frontdesk/rotation/WaiterRotationPort.h"
#include "frontdesk/shell/DeskServices.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/KeyAudit.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The reason box of a change of technician; its offered text is also the reason when the
// box is left.
class ChangeWaiterReasonBox : public TFrmPub_UntLogoForm {
public:
    explicit ChangeWaiterReasonBox(AppContext& ctx, QWidget* parent)
        : TFrmPub_UntLogoForm(ctx, parent)
    {
        setObjectName(QStringLiteral("TFrmSN_ChangeWaiterReason"));
        setWindowTitle(QStringLiteral("请输入换技师原因"));
        useTouchFont(this);
        auto* label = new QLabel(QStringLiteral("请输入换技师原因"), this);
        EdtReason = touchField(this, QStringLiteral("EdtReason"));
        EdtReason->setText(QStringLiteral("客人要求换技师"));
        auto* ok = touchButton(this, QStringLiteral("btnOk"), QStringLiteral("确定"), 120, 56);
        connect(ok, &QPushButton::clicked, this, [this] { accept(); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(EdtReason);
        layout->addWidget(ok, 0, Qt::AlignRight);
        resize(480, 200);
    }
    QLineEdit* EdtReason = nullptr;
};

} // namespace

// Counts from F1, as Qt numbers the function keys in sequence: F3 gives index 2, the third kind.
// Other keys give an empty string, which keyPressEvent reads as "not a shift key".
QString shiftKindOfKey(int key)
{
    const int i = key - Qt::Key_F1;
    return i >= 0 && i < ChoiceJsHlpLogic::fiveKinds().size() ? ChoiceJsHlpLogic::fiveKinds().at(i)
                                                              : QString();
}

// The buttons must be passed in the order of fiveKinds. A kind outside that list, such as an
// add-clock one, leaves them all unchecked.
void checkShiftButton(const QList<QPushButton*>& buttons, const QString& kind)
{
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->setChecked(kind == ChoiceJsHlpLogic::fiveKinds().value(i));
}

TFrmSN_ChoiceJsHlp::TFrmSN_ChoiceJsHlp(AppContext& ctx, QVariantMap& line,
                                       const QString& dispatchFlag, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryWaiter(&ctx.branch()), m_line(line),
      m_flag(dispatchFlag.isEmpty() ? QStringLiteral("n") : dispatchFlag),
      m_systemPrinter(ctx.programFile(QStringLiteral("PrintOut"))),
      m_engine(ctx.branch(), ctx.clock(), ctx.moduleCode()),
      m_logic(ctx.branch(), ctx.clock(), m_engine, ctx.moduleCode())
{
    setObjectName(QStringLiteral("TFrmSN_ChoiceJsHlp"));
    setWindowTitle(QStringLiteral("请选择技师"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    // PrintSlips uses whatever Printer points at, so it must never be null; the form's own printer
    // is the default.
    Printer = &m_systemPrinter;
    m_engine.setOperatorName(ctx.operatorName());
    // The text is read whichever way the box was closed, and blank text falls back to the standard
    // reason. The lambda outlives the constructor, so it goes through this->ctx() instead of the
    // ctx parameter.
    ReasonAsker = [this] {
        ChangeWaiterReasonBox box(this->ctx(), this);
        this->ctx().dialogs().exec(box);
        const QString reason = box.EdtReason->text().trimmed();
        return reason.isEmpty() ? QStringLiteral("客人要求换技师") : reason;
    };

    Tv = new QTreeWidget(this);
    Tv->setObjectName(QStringLiteral("Tv"));
    Tv->setHeaderLabel(QStringLiteral("队列"));
    Tv->setMinimumWidth(180);
    // Bound to the click and not to a change of the current item, so the setCurrentItem calls in
    // FormShow do not load the list an extra time.
    connect(Tv, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guard([&] { TvChange(item); }); });

    boxGroup = new QGroupBox(this);
    boxGroup->setObjectName(QStringLiteral("boxGroup"));
    NoAlertGrid = new DbGrid(boxGroup);
    NoAlertGrid->setObjectName(QStringLiteral("NoAlertGrid"));
    NoAlertGrid->setDataset(
        &qryWaiter, {{QString(), QStringLiteral("顺序"), GridColumn::RowNumber},
                     {QStringLiteral("WaiterCode"), QStringLiteral("工号")},
                     {QStringLiteral("Sex"), QStringLiteral("性别")},
                     {QStringLiteral("SvrShift"), QStringLiteral("状态")},
                     {QStringLiteral("WaiterMemo"), QStringLiteral("备注")}});
    NoAlertGrid->verticalHeader()->setDefaultSectionSize(44);
    connect(NoAlertGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { NoAlertGridDblClick(); }); });
    connect(NoAlertGrid, &QTableView::clicked, this, [this] { NoAlertGridCellClick(); });
    auto* gl = new QVBoxLayout(boxGroup);
    gl->addWidget(NoAlertGrid);

    boxShift = new QGroupBox(QStringLiteral("上钟类型"), this);
    boxShift->setObjectName(QStringLiteral("boxShift"));
    auto* sl = new QHBoxLayout(boxShift);
    const auto shiftButton = [&](const char* name, const QString& caption, const QString& kind) {
        QPushButton* b = touchButton(boxShift, QString::fromLatin1(name), caption, 110, 56);
        // A checkable button toggles itself on a click; setShiftKind then sets all five states, so
        // pressing the active kind again does not leave it unchecked.
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, kind] { setShiftKind(kind); });
        sl->addWidget(b);
        return b;
    };
    btnLunZhong = shiftButton("btnLunZhong", QStringLiteral("[F1]轮钟"), QStringLiteral("轮钟"));
    btnDianZhong = shiftButton("btnDianZhong", QStringLiteral("[F2]点钟"), QStringLiteral("点钟"));
    btnTiaoPai = shiftButton("btnTiaoPai", QStringLiteral("[F3]跳牌"), QStringLiteral("跳牌"));
    btnLiuPai = shiftButton("btnLiuPai", QStringLiteral("[F4]留牌"), QStringLiteral("留牌"));
    btnCallZhong =
        shiftButton("btnCallZhong", QStringLiteral("[F5]Call钟"), QStringLiteral("Call钟"));

    LabelWaiter =
        touchButton(this, QStringLiteral("LabelWaiter"), QStringLiteral("请输入工号"), 140, 56);
    LabelWaiter->setFlat(true);
    EdtWaiterID = touchField(this, QStringLiteral("EdtWaiterID"));
    connect(EdtWaiterID, &QLineEdit::returnPressed, this,
            [this] { guard([this] { btnOkClick(); }); });
    // "+" is a command, not part of a number.
    connect(EdtWaiterID, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.endsWith(u'+') && !text.endsWith(u'*'))
            return;
        EdtWaiterID->setText(text.left(text.size() - 1));
        if (text.endsWith(u'+'))
            guard([this] { btnOkClick(); });
        else
            btnSHXClick();
    });
    EdtAdminor = touchField(this, QStringLiteral("EdtAdminor"));
    EdtAdminor->setReadOnly(true);
    btnChoiceAdminor =
        touchButton(this, QStringLiteral("btnChoiceAdminor"), QStringLiteral("Home 审核"), 130, 56);
    btnBbWaiter =
        touchButton(this, QStringLiteral("btnBbWaiter"), QStringLiteral("白板技师"), 130, 56);
    btnSHX = touchButton(this, QStringLiteral("btnSHX"), QStringLiteral("* 稍后选"), 130, 60);
    btnOk = touchButton(this, QStringLiteral("btnOk"), QStringLiteral(" + 确定"), 130, 60);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 放弃"), 130, 60);
    connect(LabelWaiter, &QPushButton::clicked, this,
            [this] { guard([this] { LabelWaiterClick(); }); });
    connect(btnChoiceAdminor, &QPushButton::clicked, this,
            [this] { guard([this] { btnChoiceAdminorClick(); }); });
    connect(btnBbWaiter, &QPushButton::clicked, this,
            [this] { guard([this] { btnBbWaiterClick(); }); });
    connect(btnSHX, &QPushButton::clicked, this, [this] { btnSHXClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { guard([this] { btnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });

    auto* entry = new QHBoxLayout;
    entry->addWidget(LabelWaiter);
    entry->addWidget(EdtWaiterID, 1);
    entry->addWidget(new QLabel(QStringLiteral("审核人"), this));
    entry->addWidget(EdtAdminor, 1);
    entry->addWidget(btnChoiceAdminor);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnBbWaiter);
    buttons->addStretch();
    buttons->addWidget(btnSHX);
    buttons->addWidget(btnOk);
    buttons->addWidget(BtnExit);
    auto* right = new QVBoxLayout;
    right->addWidget(boxGroup, 1);
    right->addWidget(boxShift);
    right->addLayout(entry);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Tv);
    layout->addLayout(right, 1);
    resize(1000, 680);
}

void TFrmSN_ChoiceJsHlp::setShiftKind(const QString& kind)
{
    ShiftKind = kind;
    checkShiftButton({btnLunZhong, btnDianZhong, btnTiaoPai, btnLiuPai, btnCallZhong}, kind);
}

// Settings and board refresh come before the list is read, so that it shows the queue as it stands
// now. A failed refresh is logged and the form still opens with the board as it was.
void TFrmSN_ChoiceJsHlp::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Only a starting value: a NowShift stored on the line replaces it at the end of this method.
    setShiftKind(QStringLiteral("轮钟"));
    EdtWaiterID->setFocus();
    m_logic.loadSettings(ctx().machineName());
    try {
        WaiterRotationPort port(ctx().branch(), ctx().clock(), ctx().moduleCode());
        AutoEndExpiredServices(ctx(), port);
        m_engine.RefreshWaiterBoard();
    } catch (const DbError& e) {
        // The board is brought up to date again by its next refresh.
        LogCaughtError(QStringLiteral("TFrmSN_ChoiceJsHlp: board refresh"), e);
    }
    CurrentGroupID = ChoiceJsHlpLogic::lineText(m_line, "WaiterGroupID");
    Tv->clear();
    const QList<WaiterGroupNode> groups = m_logic.groups();
    for (const WaiterGroupNode& g : groups) {
        auto* node = new QTreeWidgetItem(Tv, {g.name});
        node->setData(0, Qt::UserRole, g.id);
        if (g.id == CurrentGroupID) {
            CurrentGroupName = g.name;
            Tv->setCurrentItem(node);
        }
    }
    // The name is filled in only when a node matches the line's group, so an empty one means the
    // group is not in the tree. The first group is then shown instead.
    if ((CurrentGroupID.isEmpty() || CurrentGroupName.isEmpty()) && !groups.isEmpty()) {
        CurrentGroupID = groups.first().id;
        CurrentGroupName = groups.first().name;
        Tv->setCurrentItem(Tv->topLevelItem(0));
    }
    loadList();
    const QString nowShift = ChoiceJsHlpLogic::lineText(m_line, "NowShift");
    if (!nowShift.isEmpty()) {
        setShiftKind(nowShift);
        // An add-clock line keeps its kind.
        boxShift->setVisible(ChoiceJsHlpLogic::isFiveKind(nowShift));
    }
}

// Set CurrentGroupID and CurrentGroupName together before calling this: one selects the rows, the
// other becomes the title.
void TFrmSN_ChoiceJsHlp::loadList()
{
    boxGroup->setTitle(CurrentGroupName);
    m_logic.loadList(qryWaiter, CurrentGroupID, m_line, m_flag);
}

void TFrmSN_ChoiceJsHlp::TvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    CurrentGroupID = item->data(0, Qt::UserRole).toString();
    CurrentGroupName = item->text(0);
    loadList();
}

// Fills the same dataset as loadList, so the grid switches to this list until a group is clicked
// in the tree.
void TFrmSN_ChoiceJsHlp::btnBbWaiterClick()
{
    if (CurrentGroupID.isEmpty())
        return;
    m_logic.loadBlankBoard(qryWaiter, CurrentGroupID,
                           ChoiceJsHlpLogic::lineText(m_line, "CheckoutDate"));
}

void TFrmSN_ChoiceJsHlp::btnChoiceAdminorClick()
{
    // A declined audit returns early and keeps an approver obtained before.
    const KeyAuditResult audit = RequestKeyAudit(ctx(), QStringLiteral("PaiZhong"), this);
    if (!audit.approved())
        return;
    AdminName = audit.approverName;
    AdminCode = audit.approverCode;
    EdtAdminor->setText(AdminName);
}

void TFrmSN_ChoiceJsHlp::LabelWaiterClick()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    // Empty text or "n" from the pad leaves the number already in the box.
    if (!pad.InputText.isEmpty() && pad.InputText != u"n")
        EdtWaiterID->setText(pad.InputText);
}

void TFrmSN_ChoiceJsHlp::NoAlertGridCellClick()
{
    if (!qryWaiter.isOpen() || qryWaiter.isEmpty())
        return;
    // The dataset cursor has to follow the grid, because btnOkClick takes the highlighted code
    // from qryWaiter and not from the grid.
    const int row = NoAlertGrid->currentIndex().row();
    if (row >= 0)
        qryWaiter.setRow(row);
    // A row whose status maps to a reserved kind switches the buttons to it; other rows leave the
    // chosen kind alone.
    if (const QString kind =
            ChoiceJsHlpLogic::reservedKind(qryWaiter.integer(QStringLiteral("SvrStatus")));
        !kind.isEmpty())
        setShiftKind(kind);
}

// The click that precedes a double click has already moved the dataset to the row. Clearing the
// box sends an empty typed code, so only the highlighted one is left in the request.
void TFrmSN_ChoiceJsHlp::NoAlertGridDblClick()
{
    EdtWaiterID->clear();
    btnOkClick();
}

void TFrmSN_ChoiceJsHlp::btnOkClick()
{
    ChoiceRequest r;
    r.dispatchFlag = m_flag;
    r.typedCode = EdtWaiterID->text();
    if (qryWaiter.isOpen() && !qryWaiter.isEmpty())
        r.highlightedCode = qryWaiter.text(QStringLiteral("WaiterCode"));
    r.shift = ShiftKind;
    r.approverCode = AdminCode;
    r.approverName = AdminName;
    Dataset& login = ctx().pubDm().qryLogin;
    // With no login row the operator fields of the request keep their defaults.
    if (login.isOpen() && !login.isEmpty()) {
        r.operatorCode = login.text(QStringLiteral("EmployeSN"));
        r.operatorName = login.text(QStringLiteral("EmployeName"));
    }
    r.machine = ctx().machineName();
    r.askReason = ReasonAsker;
    // assign works on a copy, so a refusal leaves m_line as it was.
    QVariantMap edited = m_line;
    const ChoiceOutcome outcome = m_logic.assign(edited, qryWaiter, r);
    if (!outcome.ok()) {
        ctx().prompt().info(outcome.message);
        // A refusal can name another kind; it is preselected, and the next OK is sent with it.
        if (!outcome.switchShift.isEmpty())
            setShiftKind(outcome.switchShift);
        EdtWaiterID->setFocus();
        return;
    }
    m_line = edited;
    Result = QStringLiteral("y");
    accept();
}

// Result is "y" here too although no technician was assigned and m_line is unchanged, so "y" alone
// does not tell the caller that one was chosen.
void TFrmSN_ChoiceJsHlp::btnSHXClick()
{
    m_logic.clearPending();
    Result = QStringLiteral("y");
    accept();
}

// Pending work is dropped as in btnSHXClick, but "n" and reject tell the caller that the choice
// was abandoned.
void TFrmSN_ChoiceJsHlp::BtnExitClick()
{
    m_logic.clearPending();
    Result = QStringLiteral("n");
    reject();
}

// Opens no transaction itself; CommitWithLine wraps it in one together with the line.
void TFrmSN_ChoiceJsHlp::ApplyWrites()
{
    m_logic.applyWrites();
}

// Meant to run after the commit: the assignment is stored by then, so a printer failure becomes a
// warning instead of an exception that would look like a failed save.
void TFrmSN_ChoiceJsHlp::PrintSlips()
{
    try {
        m_logic.printSlips(*Printer, ctx().operatorName());
    } catch (const std::runtime_error& e) {
        ctx().prompt().warn(QStringLiteral("派工单打印失败:") + QString::fromUtf8(e.what()));
    }
}

// The inner block ends the transaction before printing, so a slow printer does not hold it open.
// If postLine throws, neither the commit nor the printing is reached, which keeps the assignment
// and the line together.
void TFrmSN_ChoiceJsHlp::CommitWithLine(const std::function<void()>& postLine)
{
    {
        Db::Transaction t(ctx().branch());
        ApplyWrites();
        postLine();
        t.commit();
    }
    PrintSlips();
}

void TFrmSN_ChoiceJsHlp::keyPressEvent(QKeyEvent* event)
{
    const auto run = [this](const std::function<void()>& f) { guard(f); };
    if (const QString kind = shiftKindOfKey(event->key()); !kind.isEmpty()) {
        setShiftKind(kind);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Home:
        run([this] { btnChoiceAdminorClick(); });
        return;
    case Qt::Key_End:
        EdtWaiterID->setFocus();
        return;
    // Plus and asterisk arrive here when the focus is outside the number box; inside it the
    // textEdited handler deals with them.
    case Qt::Key_Plus:
        run([this] { btnOkClick(); });
        return;
    case Qt::Key_Asterisk:
        btnSHXClick();
        return;
    case Qt::Key_Escape:
        BtnExitClick();
        return;
    // Swallowed here so that the base form does not act on them.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return;
    default:
        break;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
