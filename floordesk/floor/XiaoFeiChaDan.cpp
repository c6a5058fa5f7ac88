/*
 * Shows what was consumed, paid, rented and noted on a tag or a whole bill, and lets the operator
 * cancel, give or un-give one consumption line. A number from the box or the keypad goes through
 * FindOpenTag, which sets KTSN and RoomDetailSN, rebuilds the tag tree and loads the grids;
 * choosing a tree node changes RoomDetailSN and loads again. Those two fields say what is on
 * screen, so they must be set before the tree or the grids are filled. The edit buttons share act,
 * which hands the current line's key to m_logic, and m_logic asks back for an audit or a reason
 * through callbacks set in the constructor.
 */
#include "XiaoFeiChaDan.h"

#include "app/AppContext.h"
#include "services/DataServices.h"
#include "ui/CancelReason.h"
#include "ui/DbGrid.h"
#include "ui/KeyAudit.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

QString xcT(const char* s)
{
    return QString::fromUtf8(s);
}

// Holds a node's tag apart from its visible text, which may be a name instead. tvChange reads the
// tag from here.
constexpr int TagRole = Qt::UserRole + 1;

// Gives the four grids one look and makes them read-only, with a single whole row selected,
// because changes go through the buttons and those work on one line at a time.
DbGrid* checkGrid(QWidget* parent, const QString& name, Dataset* data,
                  const QList<GridColumn>& columns)
{
    auto* grid = new DbGrid(parent);
    grid->setObjectName(name);
    grid->setDataset(data, columns);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(34);
    grid->horizontalHeader()->setDefaultSectionSize(76);
    return grid;
}

// Pairs run caption first, then stored value. A stored n shows as a blank cell, so the flagged
// lines stand out in the cancel and gift columns.
const CodeItems YesShown{{QStringLiteral("是"), QStringLiteral("y")},
                         {QString(), QStringLiteral("n")}};

} // namespace

// Builds the widgets, ties each grid to its dataset and gives m_logic its callbacks. The first
// look-up waits for FormShow, when the opener has had the chance to set KTSN, RoomDetailSN and
// Mode.
TFrmOv_XiaoFeiChaDan::TFrmOv_XiaoFeiChaDan(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryItem(&ctx.branch()), qryCheck(&ctx.branch()),
      qryRent(&ctx.branch()), qryWord(&ctx.branch()), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmOv_XiaoFeiChaDan"));
    setWindowTitle(xcT("消费核单"));
    // Enter starts a look-up in this dialog, see eventFilter, instead of moving on to the next
    // field.
    setEnterMovesFocus(false);
    QFont f = font();
    f.setPointSize(13);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    Label1 = new QPushButton(xcT("锁牌号"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFlat(true);
    // Without a focus policy of its own the label leaves the keyboard focus in the tag box when it
    // is clicked.
    Label1->setFocusPolicy(Qt::NoFocus);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setStyleSheet(QStringLiteral(
        "color: blue; text-decoration: underline; font-size: 22px; font-weight: bold;"));
    connect(Label1, &QPushButton::clicked, this, [this] { guard([this] { Label1Click(); }); });
    top->addWidget(Label1);
    EdtOpenHand = touchField(this, QStringLiteral("EdtOpenHand"));
    EdtOpenHand->setFixedWidth(220);
    // Lets eventFilter see the box's keys before the box does; Enter would not start a look-up
    // without it.
    EdtOpenHand->installEventFilter(this);
    top->addWidget(EdtOpenHand);
    top->addStretch(1);
    // The three edit buttons sit in a widget of their own so that FormShow can hide them in one
    // step. btnClose is placed outside it and stays visible.
    RightPanel = new QWidget(this);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    auto* actions = new QHBoxLayout(RightPanel);
    actions->setContentsMargins(0, 0, 0, 0);
    btnGiveItem = touchButton(RightPanel, QStringLiteral("btnGiveItem"), xcT("赠送确认"), 120, 56);
    btnDelItem = touchButton(RightPanel, QStringLiteral("btnDelItem"), xcT("消费取消"), 120, 56);
    btnCancelGive =
        touchButton(RightPanel, QStringLiteral("btnCancelGive"), xcT("取消赠送"), 120, 56);
    for (QPushButton* b : {btnGiveItem, btnDelItem, btnCancelGive})
        actions->addWidget(b);
    for (QPushButton* b : {btnGiveItem, btnDelItem, btnCancelGive})
        b->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: bold;"));
    top->addWidget(RightPanel);
    btnClose = touchButton(this, QStringLiteral("btnClose"), xcT("Esc 关闭"), 120, 56);
    top->addWidget(btnClose);
    btnClose->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: bold;"));
    layout->addLayout(top);
    connect(btnGiveItem, &QPushButton::clicked, this, [this] { guard([this] { btnGiveItemClick(); }); });
    connect(btnDelItem, &QPushButton::clicked, this, [this] { guard([this] { btnDelItemClick(); }); });
    connect(btnCancelGive, &QPushButton::clicked, this,
            [this] { guard([this] { btnCancelGiveClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    auto* body = new QHBoxLayout;
    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setFixedWidth(210);
    tv->setIconSize(QSize(22, 22));
    QFont tf = tv->font();
    tf.setPointSize(15);
    tv->setFont(tf);
    connect(tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { tvChange(node); });
    body->addWidget(tv);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    using C = GridColumn;
    ItemGrid = checkGrid(Pages, QStringLiteral("ItemGrid"), &qryItem,
                         {{QString(), xcT("序号"), C::RowNumber},
                          {QStringLiteral("MokuanID"), xcT("场所")},
                          {QStringLiteral("isCancel"), xcT("取消"), C::Pick, true, 2, YesShown},
                          {QStringLiteral("isGive"), xcT("赠送"), C::Pick, true, 2, YesShown},
                          {QStringLiteral("RoomDetailSN"), xcT("锁牌号")},
                          {QStringLiteral("DishCardSn"), xcT("卡单号")},
                          {QStringLiteral("DishName"), xcT("项目名")},
                          {QStringLiteral("UnitID"), xcT("单位")},
                          {QStringLiteral("Number"), xcT("数量"), C::Money},
                          {QStringLiteral("Price"), xcT("单价"), C::Money},
                          {QStringLiteral("AgioRate"), xcT("折扣率"), C::Money},
                          {QStringLiteral("RoomID"), xcT("位置")},
                          {QStringLiteral("WaiterCode"), xcT("技师")},
                          {QStringLiteral("FeeMoney"), xcT("小费"), C::Money},
                          {QStringLiteral("NowShift"), xcT("类型")},
                          {QStringLiteral("SalerName"), xcT("推销员")},
                          {QStringLiteral("Operator"), xcT("下单员")},
                          {QStringLiteral("BuyDishDate"), xcT("日期")},
                          {QStringLiteral("BuyDishTime"), xcT("时间")}});
    ItemGrid->horizontalHeader()->resizeSection(0, 52);
    // Sections are addressed by position: 0 is the row number and 6 is DishName. A column inserted
    // before DishName shifts that index.
    ItemGrid->horizontalHeader()->resizeSection(6, 150);
    CheckGrid = checkGrid(Pages, QStringLiteral("CheckGrid"), &qryCheck,
                          {{QString(), xcT("序号"), C::RowNumber},
                           {QStringLiteral("MokuanID"), xcT("场所")},
                           {QStringLiteral("RoomDetailSN"), xcT("锁牌号")},
                           {QStringLiteral("CheckTypeName"), xcT("结算方式")},
                           {QStringLiteral("RealMoney"), xcT("金额"), C::Money},
                           {QStringLiteral("ToRmbRate"), xcT("汇率"), C::Money, true, 4},
                           {QStringLiteral("BankLsh"), xcT("信用卡流水号")},
                           {QStringLiteral("Operator"), xcT("收银员")},
                           {QStringLiteral("CKSN"), xcT("结帐单号")},
                           {QStringLiteral("YSDH"), xcT("收据单号")},
                           {QStringLiteral("CheckoutTime"), xcT("时间")},
                           {QStringLiteral("CurPosName"), xcT("收银机")}});
    // Caption first, then the Status code as stored, so OUT is shown as 借出.
    const CodeItems rentStates{{xcT("借出"), QStringLiteral("OUT")},
                               {xcT("归还"), QStringLiteral("IN")},
                               {xcT("赔偿"), QStringLiteral("PC")},
                               {xcT("作废"), QStringLiteral("SC")}};
    RentGrid = checkGrid(Pages, QStringLiteral("RentGrid"), &qryRent,
                         {{QStringLiteral("Status"), xcT("状态"), C::Pick, true, 2, rentStates},
                          {QStringLiteral("RoomID"), xcT("锁牌")},
                          {QStringLiteral("BiaoQianLabel"), xcT("标签号码")},
                          {QStringLiteral("GoodsName"), xcT("租借物品")},
                          {QStringLiteral("WpJiaZhi"), xcT("物品价值"), C::Money},
                          {QStringLiteral("ZhuJieFY"), xcT("租借费用"), C::Money},
                          {QStringLiteral("OutAuditor"), xcT("租借经办人")},
                          {QStringLiteral("OutCreateDate"), xcT("租借时间")},
                          {QStringLiteral("PeiChangFY"), xcT("赔偿费用"), C::Money},
                          {QStringLiteral("InAuditor"), xcT("归还经办人")},
                          {QStringLiteral("InCreateDate"), xcT("归还时间")},
                          {QStringLiteral("DelOperator"), xcT("作废操作员")},
                          {QStringLiteral("DelDateTime"), xcT("作废时间")}});
    WordGrid = checkGrid(Pages, QStringLiteral("WordGrid"), &qryWord,
                         {{QStringLiteral("HandBrandSN"), xcT("留言锁牌")},
                          {QStringLiteral("AimHandBrandSN"), xcT("被留言锁牌")},
                          {QStringLiteral("LeaveWordLog"), xcT("留言内容")}});
    // The message text is the last column and takes the width that is left.
    WordGrid->horizontalHeader()->setStretchLastSection(true);
    Pages->addTab(ItemGrid, xcT("消费明细"));
    Pages->addTab(CheckGrid, xcT("支付明细"));
    Pages->addTab(RentGrid, xcT("物品租借"));
    Pages->addTab(WordGrid, xcT("锁牌留言"));
    Pages->setStyleSheet(QStringLiteral("QTabBar::tab { font-size: 17px; padding: 10px 22px; }"));
    // The tree has a fixed width of 210, so the stretch of 1 gives all further width to the pages.
    body->addWidget(Pages, 1);
    layout->addLayout(body, 1);

    SummaryPanel = new QLabel(this);
    SummaryPanel->setObjectName(QStringLiteral("SummaryPanel"));
    QFont sf = SummaryPanel->font();
    sf.setPointSize(18);
    sf.setBold(true);
    SummaryPanel->setFont(sf);
    SummaryPanel->setStyleSheet(
        QStringLiteral("background: #fff6d5; color: #7a2e00; padding: 8px; border: 1px solid "
                       "#e0c080;"));
    layout->addWidget(SummaryPanel);

    // The logic opens no window for these questions itself but calls back here, which makes this
    // dialog the parent of what appears. Within the constructor a plain ctx would name the
    // parameter, which the lambdas do not capture, hence this->ctx().
    m_logic.requestKeyAudit = [this](const QString& kind) {
        return RequestKeyAudit(this->ctx(), kind, this);
    };
    // The result of exec is not looked at: whatever ChosenReason holds once the picker is closed
    // goes back to the logic, also when the operator dismissed it. The picker lives on the stack,
    // so the reason has to be returned by value. The gift picker below works the same way.
    m_logic.cancelReason = [this] {
        TFrmPub_CancelReason picker(this->ctx(), this);
        this->ctx().dialogs().exec(picker);
        return picker.ChosenReason;
    };
    m_logic.giveReason = [this] {
        TFrmPub_GiveReason picker(this->ctx(), this);
        this->ctx().dialogs().exec(picker);
        return picker.ChosenReason;
    };
    resize(1280, 720);
}

// Settles the business date first and then, if the opener gave a bill, looks it up as though its
// number had been typed. With a blank KTSN the dialog starts with an empty box and waits for a
// number.
void TFrmOv_XiaoFeiChaDan::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // The gift limits count in the business day of the window that opened this one.
    if (auto* owner = qobject_cast<TFrmPub_UntLogoForm*>(parentWidget());
        owner && !owner->CurBusinessDate.isEmpty())
        CurBusinessDate = owner->CurBusinessDate;
    // Runs after the owner's date has been copied, and m_logic gets its own copy only after that.
    // A later change to CurBusinessDate would not reach the logic by itself.
    EnsureBusinessDate();
    m_logic.businessDate = CurBusinessDate;
    if (!KTSN.trimmed().isEmpty()) {
        // Has to be noted now, because FindOpenTag overwrites RoomDetailSN with the tag it finds.
        const bool wholeBill = RoomDetailSN == XiaoFeiChaDanLogic::WholeBill;
        // Puts the bill's tags on screen even if the look-up below finds no open tag; a successful
        // look-up builds the tree again.
        BuildBillTagTree();
        // For a whole bill the box gets KTSN, since WholeBill is a marker and not a number to look
        // up. If the look-up opens a tag and KTSN still equals the box, selecting the root fires
        // tvChange, which sets RoomDetailSN back to WholeBill and loads the bill.
        EdtOpenHand->setText(wholeBill ? KTSN : RoomDetailSN);
        FindOpenTag();
        // A caller that asks for the whole bill gets it, not the bill's first tag.
        if (wholeBill && tv->topLevelItemCount() > 0 && KTSN == EdtOpenHand->text().trimmed())
            tv->setCurrentItem(tv->topLevelItem(0));
    }
    Pages->setCurrentIndex(0);
    EdtOpenHand->setFocus();
    // Mode VIEW leaves look-up, tree and grids usable and takes away only the edit buttons.
    RightPanel->setVisible(Mode != u"VIEW");
}

// Escape is accepted and closes the dialog here, so the base form never gets it; other keys are
// passed on.
void TFrmOv_XiaoFeiChaDan::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Returning true swallows Enter even when the box is blank, so the key has no further effect. A
// blank box starts no look-up and therefore brings up no message.
bool TFrmOv_XiaoFeiChaDan::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtOpenHand && isEnterKeyPress(event)) {
        if (!EdtOpenHand->text().trimmed().isEmpty())
            guard([this] { FindOpenTag(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// An empty result and the text "n" both count as no entry and leave the box and the shown tag as
// they were. Any other result is looked up at once, without a press of Enter.
void TFrmOv_XiaoFeiChaDan::Label1Click()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    if (pad.InputText.isEmpty() || pad.InputText == u"n")
        return;
    EdtOpenHand->setText(pad.InputText);
    FindOpenTag();
}

// If nothing is found, only the message appears: KTSN, RoomDetailSN, the tree and the grids keep
// the previous tag.
void TFrmOv_XiaoFeiChaDan::FindOpenTag()
{
    const auto found = m_logic.FindOpenTag(EdtOpenHand->text());
    if (!found) {
        ctx().prompt().info(xcT("锁牌未开牌!"));
    } else {
        // Both fields must be set before the two calls below, which read them. The load is called
        // outright because selecting a node during the rebuild is ignored by tvChange.
        KTSN = found->ktsn;
        RoomDetailSN = found->tag;
        tv->show();
        BuildBillTagTree();
        LoadTagConsumption();
    }
    // Runs in both cases, so the next number can be typed straight away.
    EdtOpenHand->setFocus();
}

// Rebuilds the tree for KTSN with the root as the whole bill and one child per tag, then selects
// the node that matches RoomDetailSN. It changes neither field and loads no grid; that is left to
// the caller.
void TFrmOv_XiaoFeiChaDan::BuildBillTagTree()
{
    // Clearing the tree and setting its current item both fire currentItemChanged, and tvChange
    // would then overwrite RoomDetailSN in the middle of the rebuild. Done resets the flag on
    // every way out, also when the tag query throws; a flag left set would make the tree ignore
    // later clicks.
    m_building = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_building};
    tv->clear();
    auto* root = new QTreeWidgetItem(tv, {xcT("总单(All)")});
    // The root carries WholeBill as its tag, so tvChange can treat it like any other node.
    root->setData(0, TagRole, XiaoFeiChaDanLogic::WholeBill);
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
    // Stays the root when no tag equals RoomDetailSN, as is the case for a whole bill.
    QTreeWidgetItem* current = root;
    for (const BillTag& t : m_logic.BuildBillTagTree(KTSN)) {
        auto* node = new QTreeWidgetItem(root, {t.name.isEmpty() ? t.tag : t.name});
        node->setData(0, TagRole, t.tag);
        // Status 6 is tested first and wins over the tick for the current tag. With tags 101 and
        // 102 and RoomDetailSN 102, node 102 is selected either way, but shows the trash icon
        // instead of the tick if its status is 6.
        QStyle::StandardPixmap image = QStyle::SP_FileIcon;
        if (t.status == u"6")
            image = QStyle::SP_TrashIcon;
        else if (t.tag == RoomDetailSN)
            image = QStyle::SP_DialogApplyButton;
        node->setIcon(0, style()->standardIcon(image));
        if (t.tag == RoomDetailSN)
            current = node;
    }
    tv->expandAll();
    tv->setCurrentItem(current);
}

// Follows a selection made by the operator or by FormShow; the tree passes a null node when
// nothing is current. The signal is connected without guard, so a failed load is caught and logged
// here, as an exception must not escape into Qt's event handling.
void TFrmOv_XiaoFeiChaDan::tvChange(QTreeWidgetItem* node)
{
    if (m_building || !node)
        return;
    RoomDetailSN = node->data(0, TagRole).toString();
    try {
        LoadTagConsumption();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("loading the consumption of a tag"), e);
    }
}

// One call fills all four datasets and returns the summary, so grids and panel describe the same
// tag. RoomDetailSN may be WholeBill here.
void TFrmOv_XiaoFeiChaDan::LoadTagConsumption()
{
    m_summary = m_logic.LoadTagConsumption(KTSN, RoomDetailSN, qryItem, qryCheck, qryRent, qryWord);
    SummaryPanel->setText(m_summary.text());
}

// Gives the BuyItemLsh of the current row, a field the grid does not show. The result is empty
// when there are no lines or none is current, and act then does nothing.
QString TFrmOv_XiaoFeiChaDan::currentLineKey()
{
    if (qryItem.isEmpty() || qryItem.row() < 0)
        return {};
    return qryItem.text(QStringLiteral("BuyItemLsh"));
}

// Common path of the three edit buttons, which pass the logic method to run. A message may come
// with or without a change: it is shown in both cases, but only a change marks the dialog and
// reads the lines again.
void TFrmOv_XiaoFeiChaDan::act(EditOutcome (XiaoFeiChaDanLogic::*action)(const QString&))
{
    const QString key = currentLineKey();
    if (key.isEmpty())
        return;
    // Noted before the refresh so the operator stays on the same line. With row 4 and five rows
    // afterwards the cursor returns to 4; with four rows left, 4 is out of range and the position
    // is not touched.
    const int row = qryItem.row();
    const EditOutcome out = (m_logic.*action)(key);
    if (!out.message.isEmpty()) {
        if (out.warning)
            ctx().prompt().warn(out.message);
        else
            ctx().prompt().info(out.message);
    }
    if (!out.changed)
        return;
    // Set before the refresh, so an edit already made stays on record even if reading the lines
    // again fails.
    Changed = QStringLiteral("y");
    // The grid shows the edited line at once; the summary waits for the next look-up.
    qryItem.refresh();
    if (row < qryItem.rowCount())
        qryItem.setRow(row);
}

// The three click handlers differ only in the method they pass on; the line key, messages and
// refresh are left to act.
void TFrmOv_XiaoFeiChaDan::btnDelItemClick()
{
    act(&XiaoFeiChaDanLogic::CancelLine);
}

void TFrmOv_XiaoFeiChaDan::btnGiveItemClick()
{
    act(&XiaoFeiChaDanLogic::GiveLine);
}

void TFrmOv_XiaoFeiChaDan::btnCancelGiveClick()
{
    act(&XiaoFeiChaDanLogic::UnGiveLine);
}

} // namespace korvane
