/*
 * Builds the stock-bill editor window and turns its clicks and keys into calls on a logic object.
 * The logic works on the same two datasets, qryHead and qryDetail, that the header binder and the
 * line grid show, so a handler that changes the header calls binder->refresh() afterwards. When
 * the current bill or its audit state may have changed, RefreshBillState() has to follow as well.
 * The constructor makes what the bill kinds share, and the add... helpers append a kind's own
 * header fields and keys. Function keys and Enter arrive through eventFilter(), not through the
 * single widgets.
 */
#include "BillEditor.h"

#include "report/TFrmRpt_PubReport.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korvane {

using warehouse::BillEditorLogic;

namespace {

// A pair is a label and its editor, each in its own layout column, so a header row is eight
// columns wide.
constexpr int kHeadPairsPerRow = 4;
// Minimum height in pixels of the keys and quick-entry boxes; header fields take 8 less, which
// makes 40.
constexpr int kTouchHeight = 48;

// One arg() call replaces both %1 marks, so the text and the border get the same colour.
QLabel* stamp(QWidget* parent, const QString& name, const QString& text, const char* colour)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumSize(120, 56);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 3px solid %1; border-radius: 8px;"
                                    " font-size: 22px; font-weight: bold; padding: 4px; }")
                         .arg(QLatin1String(colour)));
    return l;
}

// Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter.
bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

// The order of construction matters: the logic, the binder and the header layout must exist before
// the first addHeaderEdit(), which places a widget and binds it, and the key layout before the
// first keyButton().
TFrmCK_BillDetail::TFrmCK_BillDetail(AppContext& ctx, const warehouse::BillKind& kind,
                                     QWidget* parent, const LogicFactory& makeLogic)
    : TFrmPub_UntDoubleTable(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCK_BillDetail"));
    setWindowTitle(kind.caption);
    // Enter belongs to the quick entry and the discount box only.
    setEnterMovesFocus(false);
    // A kind with rules of its own passes a factory; without one the common logic is used. Either
    // way it gets the window's own datasets, so the logic and the widgets see the same rows.
    m_logic = makeLogic ? makeLogic(ctx, kind, qryHead, qryDetail)
                        : std::make_unique<BillEditorLogic>(ctx, kind, qryHead, qryDetail);
    binder = new FieldBinder(&qryHead, this);
    PageControl1->setTabText(0, kind.caption);

    auto* page = new QVBoxLayout(TabSheet1);
    auto* top = new QHBoxLayout;
    PanelHead = new QWidget(TabSheet1);
    PanelHead->setObjectName(QStringLiteral("PanelHead"));
    m_head = new QGridLayout(PanelHead);
    m_head->setContentsMargins(0, 0, 0, 0);
    top->addWidget(PanelHead, 1);
    auto* stamps = new QVBoxLayout;
    // RefreshBillState() shows at most one of the two stamps, and neither when there is no bill.
    ImgAudited =
        stamp(TabSheet1, QStringLiteral("ImgAudited"), QStringLiteral("已审核"), "#c0392b");
    ImgOpen = stamp(TabSheet1, QStringLiteral("ImgOpen"), QStringLiteral("未审核"), "#2471a3");
    stamps->addWidget(ImgAudited);
    stamps->addWidget(ImgOpen);
    stamps->addStretch();
    top->addLayout(stamps);
    page->addLayout(top);

    // These six fields take places 0 to 5 of the header grid, so the first field a kind adds lands
    // at place 6, the third pair of the second row.
    EdtBillID = addHeaderEdit(QStringLiteral("单号"), QStringLiteral("BillID"),
                              QStringLiteral("EdtBillID"), true);
    EdtCreateDate = addHeaderEdit(QStringLiteral("日期"), QStringLiteral("CreateDate"),
                                  QStringLiteral("EdtCreateDate"));
    EdtOperator = addHeaderEdit(QStringLiteral("制单人"), QStringLiteral("Operator"),
                                QStringLiteral("EdtOperator"), true);
    EdtMemo =
        addHeaderEdit(QStringLiteral("备注"), QStringLiteral("memo"), QStringLiteral("EdtMemo"));
    EdtAuditor = addHeaderEdit(QStringLiteral("审核人"), QStringLiteral("Auditor"),
                               QStringLiteral("EdtAuditor"), true);
    EdtAuditDate = addHeaderEdit(QStringLiteral("审核日期"), QStringLiteral("AuditDate"),
                                 QStringLiteral("EdtAuditDate"), true);

    DBGridGoods = new DbGrid(TabSheet1);
    DBGridGoods->setObjectName(QStringLiteral("DBGridGoods"));
    DBGridGoods->setEditTriggers(QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    DBGridGoods->setDataset(&qryDetail, defaultLineColumns());
    // Lines typed in the grid are posted through the logic, as are those changed by quick entry.
    DBGridGoods->setRowPoster([this] { m_logic->postLine(); });
    // The failure arrives as plain text and is wrapped in a DbError for the log. this->ctx() is
    // written out because the constructor's parameter hides the method of that name.
    DBGridGoods->setErrorHandler([this](const QString& message) {
        LogCaughtError(QStringLiteral("posting a bill line"), DbError(message));
        this->ctx().prompt().error(message);
    });
    connect(DBGridGoods, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnAddGoodsClick(); }); });
    page->addWidget(DBGridGoods, 1);

    GrpQuickEntry = new QGroupBox(QStringLiteral("★快捷输入"), TabSheet1);
    GrpQuickEntry->setObjectName(QStringLiteral("GrpQuickEntry"));
    auto* quick = new QHBoxLayout(GrpQuickEntry);
    auto quickEdit = [&](const QString& label, const QString& name, int stretch) {
        quick->addWidget(new QLabel(label, GrpQuickEntry));
        auto* e = new QLineEdit(GrpQuickEntry);
        e->setObjectName(name);
        e->setMinimumHeight(kTouchHeight);
        quick->addWidget(e, stretch);
        return e;
    };
    EdtGoodsText = quickEdit(QStringLiteral("编码/拼音码/品名"), QStringLiteral("EdtGoodsText"), 3);
    EdtQuantity = quickEdit(QStringLiteral("数量"), QStringLiteral("EdtQuantity"), 1);
    // The quantity starts at 1, and the quick-entry handlers put it back to 1 for the next goods.
    EdtQuantity->setText(QStringLiteral("1"));
    EdtPrice = quickEdit(QStringLiteral("单价"), QStringLiteral("EdtPrice"), 1);
    page->addWidget(GrpQuickEntry);

    PanelKeys = new QWidget(TabSheet1);
    PanelKeys->setObjectName(QStringLiteral("PanelKeys"));
    m_keys = new QHBoxLayout(PanelKeys);
    m_keys->setContentsMargins(0, 0, 0, 0);
    // Makes a callable without arguments from a member function. The handler is captured by value,
    // because the result is stored in a connection and outlives this constructor.
    auto run = [this](void (TFrmCK_BillDetail::*handler)()) {
        return [this, handler] { guard([this, handler] { (this->*handler)(); }); };
    };
    using Self = TFrmCK_BillDetail;
    // The rows stand in the order of the buttons from left to right. Each holds the address of the
    // member to fill, and key 0 means a button without a shortcut.
    const struct {
        QPushButton** button;
        const char* name;
        QString caption;
        int key;
        void (Self::*handler)();
    } keys[] = {
        {&BtnPrior, "BtnPrior", QStringLiteral("◀ 上一单"), 0, &Self::BtnPriorClick},
        {&BtnNext, "BtnNext", QStringLiteral("下一单 ▶"), 0, &Self::BtnNextClick},
        {&BtnAddGoods, "BtnAddGoods", QStringLiteral("F1 加货"), Qt::Key_F1,
         &Self::BtnAddGoodsClick},
        {&BtnDelGoods, "BtnDelGoods", QStringLiteral("F2 减货"), Qt::Key_F2,
         &Self::BtnDelGoodsClick},
        {&BtnSum, "BtnSum", QStringLiteral("F3 合计"), Qt::Key_F3, &Self::BtnSumClick},
        {&BtnNew, "BtnNew", QStringLiteral("F4 新增"), Qt::Key_F4, &Self::BtnNewClick},
        {&BtnDelete, "BtnDelete", QStringLiteral("F5 删除"), Qt::Key_F5, &Self::BtnDeleteClick},
        {&BtnSaveBill, "BtnSaveBill", QStringLiteral("F6 保存"), Qt::Key_F6,
         &Self::BtnSaveBillClick},
        {&BtnPrint, "BtnPrint", QStringLiteral("F7 打印"), Qt::Key_F7, &Self::BtnPrintClick},
        // F12 is the save key too; it only shows to an operator who may audit.
        {&BtnAudit, "BtnAudit", QStringLiteral("F12 审核"), Qt::Key_F12, &Self::BtnSaveBillClick},
        {&BtnClose, "BtnClose", QStringLiteral("Esc 退出"), Qt::Key_Escape, &Self::BtnExitClick},
    };
    for (const auto& k : keys)
        *k.button = keyButton(QString::fromLatin1(k.name), k.caption, k.key, run(k.handler));
    // Keys a kind adds go before the exit button.
    m_keys->addStretch();
    // The loop placed the exit button before the stretch; taking it out and adding it again puts
    // it behind, at the far end. addKeyButton() counts on the stretch standing directly before it.
    m_keys->removeWidget(BtnClose);
    m_keys->addWidget(BtnClose);
    page->addWidget(PanelKeys);

    // The tool panel's own buttons are the second delete, save and exit.
    connect(btnDel, &QPushButton::clicked, this, run(&TFrmCK_BillDetail::BtnDeleteClick));
    connect(BtnSave, &QPushButton::clicked, this, run(&TFrmCK_BillDetail::BtnSaveBillClick));
}

TFrmCK_BillDetail::~TFrmCK_BillDetail()
{
    // The grid and binder go before the datasets they show.
    DBGridGoods->setDataset(nullptr);
    // Left to Qt, the binder would be deleted with the window's children, after the dataset
    // members it refers to are gone. Deleting it here also takes it off the parent's list, so it
    // isn't deleted twice.
    delete binder;
    binder = nullptr;
}

// Connects the handler as it is given, so callers wrap it in guard() themselves: the constructor
// through run(), a kind's keys through addKeyButton().
QPushButton* TFrmCK_BillDetail::keyButton(const QString& name, const QString& caption, int key,
                                          const std::function<void()>& handler)
{
    auto* b = new QPushButton(caption, PanelKeys);
    b->setObjectName(name);
    b->setMinimumSize(96, kTouchHeight);
    // Without focus of its own, a pressed key leaves the cursor in the box where the operator was
    // typing.
    b->setFocusPolicy(Qt::NoFocus);
    m_keys->addWidget(b);
    connect(b, &QPushButton::clicked, this, handler);
    bindKey(b, key);
    return b;
}

// Keeps two maps in step: m_keyHandlers is what eventFilter() looks up, and m_keyButtons lets
// setKey() find the keys of a button.
void TFrmCK_BillDetail::bindKey(QPushButton* b, int key)
{
    if (!key)
        return;
    m_keyButtons.insert(key, b);
    // The shortcut goes through click() and not straight to the handler, so a hidden or disabled
    // button can't be worked from the keyboard. With BtnAudit hidden, F12 does nothing.
    m_keyHandlers.insert(key, [b] {
        if (!b->isHidden() && b->isEnabled())
            b->click();
    });
}

void TFrmCK_BillDetail::setKey(QPushButton* button, const QString& caption, int key)
{
    // The old shortcut must go first, or it would still press the button beside the new one.
    // keys() returns a list of its own, so removing entries inside the loop is fine. Key 0 leaves
    // the button without a shortcut.
    for (const int k : m_keyButtons.keys(button)) {
        m_keyButtons.remove(k);
        m_keyHandlers.remove(k);
    }
    button->setText(caption);
    bindKey(button, key);
}

QPushButton* TFrmCK_BillDetail::addKeyButton(const QString& name, const QString& caption, int key,
                                             const std::function<void()>& handler)
{
    QPushButton* b = keyButton(name, caption, key, [this, handler] { guard(handler); });
    m_keys->removeWidget(b);
    // The place before the exit button belongs to the stretch, so inserting at its index pushes
    // both to the right. With ten buttons at 0 to 9, the stretch is at 10 and the exit at 11; the
    // new button takes 10. Keys added later therefore follow in the order of their calls.
    m_keys->insertWidget(m_keys->indexOf(BtnClose) - 1, b);
    return b;
}

// m_headCount is the next free place in the header. At 6 the row is 6 / 4 = 1 and the column (6 %
// 4) * 2 = 4, so the label goes to column 4 and the editor to column 5.
QLineEdit* TFrmCK_BillDetail::headerPair(const QString& label, const QString& name, bool readOnly)
{
    const int row = m_headCount / kHeadPairsPerRow, col = (m_headCount % kHeadPairsPerRow) * 2;
    ++m_headCount;
    auto* l = new QLabel(label, PanelHead);
    // Drops the three letters "Edt", so EdtSumMoney gets the label LblSumMoney, which
    // addAmountFields() finds by that name. Names passed in need a prefix of that length.
    l->setObjectName(QStringLiteral("Lbl") + name.mid(3));
    auto* e = new QLineEdit(PanelHead);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    e->setMinimumHeight(kTouchHeight - 8);
    m_head->addWidget(l, row, col);
    m_head->addWidget(e, row, col + 1);
    return e;
}

QLineEdit* TFrmCK_BillDetail::addHeaderEdit(const QString& label, const QString& field,
                                            const QString& name, bool readOnly)
{
    QLineEdit* e = headerPair(label, name, readOnly);
    binder->bindText(e, field);
    return e;
}

QLineEdit* TFrmCK_BillDetail::addHeaderMoney(const QString& label, const QString& field,
                                             const QString& name, bool readOnly)
{
    QLineEdit* e = headerPair(label, name, readOnly);
    binder->bindMoney(e, field);
    return e;
}

// Makes an ordinary header field, then moves the editor into a box together with its button and
// puts the box into the same cell. The field name has to end in "Name", because the button's name
// is made by cutting four letters. With a null click the caller connects the button itself.
QPushButton* TFrmCK_BillDetail::addPickedField(const QString& label, const QString& field,
                                               QLineEdit** edit, void (TFrmCK_BillDetail::*click)())
{
    // Set by its button only: the name is read-only.
    *edit = addHeaderEdit(label, field, QStringLiteral("Edt") + field, true);
    auto* button = new QPushButton(QStringLiteral("..."), PanelHead);
    button->setObjectName(QStringLiteral("Btn") +
                          field.chopped(4)); // "WarehouseName" -> BtnWarehouse
    button->setMinimumSize(kTouchHeight, kTouchHeight - 8);
    auto* box = new QHBoxLayout;
    m_head->removeWidget(*edit);
    box->addWidget(*edit, 1);
    box->addWidget(button);
    // headerPair() has already counted this field, so its place is one below the counter.
    const int i = m_headCount - 1;
    m_head->addLayout(box, i / kHeadPairsPerRow, (i % kHeadPairsPerRow) * 2 + 1);
    if (click)
        connect(button, &QPushButton::clicked, this,
                [this, click] { guard([this, click] { (this->*click)(); }); });
    return button;
}

QPushButton* TFrmCK_BillDetail::addButtonField(const QString& label, const QString& field,
                                               QLineEdit** edit, const QString& buttonName,
                                               const std::function<void()>& click, bool typed)
{
    // Passes no member function, because the click here is a callable connected below; a second
    // connection would run two pickers. The button name derived from the field is then replaced by
    // the caller's, and typed lets the operator write the text by hand as well.
    QPushButton* button = addPickedField(label, field, edit, nullptr);
    (*edit)->setReadOnly(!typed);
    button->setObjectName(buttonName);
    connect(button, &QPushButton::clicked, this, [this, click] { guard(click); });
    return button;
}

// Takes one whole place and spans its two columns, so the label and editor pairs that follow stay
// aligned.
QPushButton* TFrmCK_BillDetail::addHeaderButton(const QString& name, const QString& caption,
                                                const std::function<void()>& click)
{
    const int i = m_headCount++;
    auto* button = new QPushButton(caption, PanelHead);
    button->setObjectName(name);
    button->setMinimumHeight(kTouchHeight - 8);
    m_head->addWidget(button, i / kHeadPairsPerRow, (i % kHeadPairsPerRow) * 2, 1, 2);
    connect(button, &QPushButton::clicked, this, [this, click] { guard(click); });
    return button;
}

// Kinds that don't call this leave BtnWarehouse null, which is why RefreshBillState() tests it;
// the same goes for the provider button.
void TFrmCK_BillDetail::addWarehouseField(const QString& label)
{
    BtnWarehouse = addPickedField(label, QStringLiteral("WarehouseName"), &EdtWarehouseName,
                                  &TFrmCK_BillDetail::BtnWarehouseClick);
}

void TFrmCK_BillDetail::addProviderField(const QString& label)
{
    BtnProvider = addPickedField(label, QStringLiteral("ProviderName"), &EdtProviderName,
                                 &TFrmCK_BillDetail::BtnProviderClick);
}

void TFrmCK_BillDetail::addClerkField(const QString& label)
{
    const int i = m_headCount++;
    auto* l = new QLabel(label, PanelHead);
    l->setObjectName(QStringLiteral("LblBzOperator"));
    CbBzOperator = new QComboBox(PanelHead);
    CbBzOperator->setObjectName(QStringLiteral("CbBzOperator"));
    CbBzOperator->setMinimumHeight(kTouchHeight - 8);
    m_head->addWidget(l, i / kHeadPairsPerRow, (i % kHeadPairsPerRow) * 2);
    m_head->addWidget(CbBzOperator, i / kHeadPairsPerRow, (i % kHeadPairsPerRow) * 2 + 1);
    // The combo is bound while still empty; FormShow() fills in the names before the binder is
    // refreshed.
    binder->bindCombo(CbBzOperator, QStringLiteral("BzOperator"));
}

void TFrmCK_BillDetail::addAmountFields(const QString& sumLabel)
{
    EdtSumMoney =
        addHeaderMoney(sumLabel, QStringLiteral("SumMoney"), QStringLiteral("EdtSumMoney"));
    // headerPair() returns only the editor, so its label is fetched by name. A QLabel has no
    // clicked signal; the mouse release is caught in eventFilter().
    LblSumMoney = PanelHead->findChild<QLabel*>(QStringLiteral("LblSumMoney"));
    // A click on the caption derives the price of a single line from the amount typed.
    LblSumMoney->setCursor(Qt::PointingHandCursor);
    EdtCashMoney = addHeaderMoney(QStringLiteral("金额折扣"), QStringLiteral("CashMoney"),
                                  QStringLiteral("EdtCashMoney"));
}

// Replaces the default columns set by the constructor; the dataset stays the same.
void TFrmCK_BillDetail::setLineColumns(const QList<GridColumn>& columns)
{
    DBGridGoods->setDataset(&qryDetail, columns);
}

QList<GridColumn> TFrmCK_BillDetail::defaultLineColumns() const
{
    using C = GridColumn;
    // A bill in purchase units shows two quantities per line, InRealNumber in the purchase unit
    // and RealNumber in the stock unit; the other kinds have only the latter.
    if (kind().purchaseUnits)
        return {{QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
                {QStringLiteral("GoodsName"), QStringLiteral("品名规格")},
                {QStringLiteral("InUnitID"), QStringLiteral("进货单位")},
                {QStringLiteral("InRealNumber"), QStringLiteral("进货数量"), C::Money, false, 4},
                {QStringLiteral("InPrice"), QStringLiteral("进货单价"), C::Money, false, 4},
                {QStringLiteral("AgioRate"), QStringLiteral("折扣率"), C::Money, false, 4},
                {QStringLiteral("SumMoney"), QStringLiteral("金额"), C::Money, true, 4},
                {QStringLiteral("UnitID"), QStringLiteral("库存单位")},
                {QStringLiteral("RealNumber"), QStringLiteral("库存数量"), C::Money, true, 2},
                {QStringLiteral("memo"), QStringLiteral("备注"), C::Text, false}};
    return {{QStringLiteral("GoodsID"), QStringLiteral("货品编码")},
            {QStringLiteral("GoodsName"), QStringLiteral("品名规格")},
            {QStringLiteral("UnitID"), QStringLiteral("库存单位")},
            {QStringLiteral("RealNumber"), QStringLiteral("数量"), C::Money, false, 4},
            {QStringLiteral("Price"), QStringLiteral("单价"), C::Money, false, 4},
            {QStringLiteral("SumMoney"), QStringLiteral("金额"), C::Money, true, 4},
            {QStringLiteral("memo"), QStringLiteral("备注"), C::Text, false}};
}

// The clerk names go in before the bill is opened and the binder refreshed, so that the bill's
// clerk can be found in the list. ShowBillID must be set before the window is shown.
void TFrmCK_BillDetail::FormShow()
{
    TFrmPub_UntDoubleTable::FormShow();
    if (CbBzOperator) {
        // Clearing and filling a combo changes its current item; with signals blocked, that can't
        // pass for a choice made by the operator.
        const QSignalBlocker quiet(CbBzOperator);
        CbBzOperator->clear();
        // The blank entry stands for a bill without a clerk.
        CbBzOperator->addItem(QString(), QString());
        for (const QString& name : m_logic->clerkNames())
            CbBzOperator->addItem(name, name);
    }
    m_logic->openBills(ShowBillID);
    billShown();
    binder->refresh();
    RefreshBillState();
}

void TFrmCK_BillDetail::FormClose()
{
    if (CbBzOperator) {
        // Emptying the list must not look like picking a blank clerk for the bill still shown.
        const QSignalBlocker quiet(CbBzOperator);
        CbBzOperator->clear();
    }
    TFrmPub_UntDoubleTable::FormClose();
}

void TFrmCK_BillDetail::showBillInfo(const QString& text)
{
    ctx().prompt().info(text);
}

// Derives the whole state of the window from two facts, whether there is a bill and whether it is
// audited, so it can be called at any time and repeated without harm. Audited and missing bills
// lock the same controls and differ only in the stamp.
void TFrmCK_BillDetail::RefreshBillState()
{
    const bool open = m_logic->hasBill() && !m_logic->isAudited();
    // Disabling the panel disables the widgets inside it too, including the fields a kind has
    // added.
    PanelHead->setEnabled(open);
    for (QWidget* w : {static_cast<QWidget*>(BtnAddGoods), static_cast<QWidget*>(BtnDelGoods),
                       static_cast<QWidget*>(BtnSum), static_cast<QWidget*>(GrpQuickEntry)})
        w->setVisible(open);
    if (BtnWarehouse)
        BtnWarehouse->setVisible(open);
    if (BtnProvider)
        BtnProvider->setVisible(open);
    for (QPushButton* b : {BtnDelete, BtnSaveBill, btnDel, BtnSave})
        b->setEnabled(open);
    // A kind whose auditRight is 0 has no audit key. Hiding the button also silences F12, while F6
    // still reaches the same handler, which checks the right again.
    BtnAudit->setVisible(open && kind().auditRight > 0 && HasRight(kind().auditRight));
    ImgOpen->setVisible(open);
    ImgAudited->setVisible(!open && m_logic->hasBill());
    DBGridGoods->setEditTriggers(open ? QAbstractItemView::SelectedClicked |
                                            QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
    // Comes last, so that a kind can adjust what was set above.
    refreshKindState(open);
}

// Returns true only when the line was added; quickEntryDone() uses this to decide where the cursor
// goes. Unknown goods and a bill audited meanwhile are told to the operator, a database error is
// logged, and other exceptions go on to the caller.
bool TFrmCK_BillDetail::AddBillGoodsLine(const QString& goodsId)
{
    try {
        if (m_logic->AddBillGoodsLine(goodsId) == BillEditorLogic::AddResult::NoGoods) {
            showBillInfo(NoGoodsText);
            return false;
        }
    } catch (const warehouse::BillAudited& e) {
        showBillInfo(e.message());
        return false;
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("adding a goods line"), e);
        return false;
    }
    binder->refresh();
    return true;
}

// A double click on the grid leads here as well, and the grid stays visible on an audited bill
// while the F1 button is hidden, so the state is tested again.
void TFrmCK_BillDetail::BtnAddGoodsClick()
{
    if (!m_logic->hasBill() || m_logic->isAudited())
        return;
    const QString refusal = m_logic->addGoodsRefusal(true);
    if (!refusal.isEmpty()) {
        showBillInfo(refusal);
        return;
    }
    // Through the logic, so the header is written only while the bill is still open.
    if (m_logic->headerEditing())
        m_logic->postPending();
    pickGoods();
}

// An empty GoodsID after the dialog means that nothing was picked, and the bill stays as it is.
void TFrmCK_BillDetail::pickGoods()
{
    TFrmCK_GoodsChoice picker(ctx(), this);
    picker.Mode = QStringLiteral("0");
    picker.ControlFlag = GoodsControlFlag;
    if (!PickerWarehouseField.isEmpty()) {
        picker.InWarehouseID = qryHead.text(PickerWarehouseField);
        // Cuts "ID" and appends "Name", so "WarehouseID" leads to "WarehouseName".
        // PickerWarehouseField must therefore end in those two letters.
        picker.InWarehouseName = qryHead.text(PickerWarehouseField.chopped(2) + QStringLiteral("Name"));
    }
    ctx().dialogs().exec(picker);
    if (!picker.GoodsID.isEmpty())
        AddBillGoodsLine(picker.GoodsID);
}

void TFrmCK_BillDetail::BtnDelGoodsClick()
{
    if (m_logic->isAudited())
        return;
    m_logic->removeLine();
    binder->refresh();
}

void TFrmCK_BillDetail::BtnSumClick()
{
    if (!m_logic->hasBill() || m_logic->isAudited())
        return;
    m_logic->totals();
    binder->refresh();
}

// Refuses while header input is pending, so that unsaved values aren't left behind by moving to
// another bill. The new bill then needs the same three steps as any change of the current one.
void TFrmCK_BillDetail::BtnNewClick()
{
    if (m_logic->headerEditing()) {
        showBillInfo(NewWhileEditingText);
        return;
    }
    m_logic->NewBillHeader();
    billShown();
    binder->refresh();
    RefreshBillState();
}

// Only a completed deletion closes the window; otherwise the bill stays on show.
void TFrmCK_BillDetail::BtnDeleteClick()
{
    if (DeleteWarehouseBill(qryHead))
        close();
}

// Serves F6, F12 and the tool panel's save button. It posts the pending input first and goes on to
// the audit only for an operator who holds the kind's audit right; anyone else is done after the
// save.
void TFrmCK_BillDetail::BtnSaveBillClick()
{
    if (!m_logic->hasBill() || m_logic->isAudited())
        return;
    const QString refusal = m_logic->saveRefusal();
    if (!refusal.isEmpty()) {
        showBillInfo(refusal);
        return;
    }
    // Posted before the question, so answering no still leaves a saved bill.
    m_logic->postPending();
    binder->refresh();
    const int right = kind().auditRight;
    if (right <= 0 || !HasRight(right)) {
        showBillInfo(QStringLiteral("保存成功!"));
        return;
    }
    if (!ctx().prompt().ask(kind().auditQuestion, Prompt::Icon::Warning))
        return;
    // Checked only after the operator has agreed, so that as little time as possible lies between
    // this look at the stock and the audit.
    const QString stock = m_logic->stockRefusal();
    if (!stock.isEmpty()) {
        showBillInfo(stock);
        return;
    }
    try {
        // The two expected outcomes carry a message for the operator and are caught ahead of the
        // general case, which is logged with the bill number. Each branch refreshes the header and
        // the state, because the bill may no longer be what the window shows.
        m_logic->audit();
    } catch (const warehouse::StockShortage& e) {
        // Another station took the stock between the check above and the audit.
        binder->refresh();
        RefreshBillState();
        showBillInfo(e.message());
        return;
    } catch (const warehouse::BillAudited& e) {
        // Another station audited it first; its stock is posted once, by that station.
        binder->refresh();
        RefreshBillState();
        showBillInfo(e.message());
        return;
    } catch (const std::exception& e) {
        LogCaughtError(
            QStringLiteral("auditing stock bill %1").arg(qryHead.text(QStringLiteral("BillID"))),
            e);
        binder->refresh();
        RefreshBillState();
        showBillInfo(QStringLiteral("审核失败!"));
        return;
    }
    binder->refresh();
    RefreshBillState();
    showBillInfo(QStringLiteral("审核成功!"));
}

void TFrmCK_BillDetail::BtnPrintClick()
{
    if (!m_logic->hasBill())
        return;
    // An open bill gets fresh totals before it is printed; an audited one is printed with the
    // figures it has.
    if (!m_logic->isAudited())
        m_logic->totals();
    binder->refresh();
    TFrmRpt_PubReport report(ctx(), this);
    report.ReportCode = reportCode();
    report.ReportKey = qryHead.text(QStringLiteral("BillID"));
    ctx().dialogs().exec(report);
}

void TFrmCK_BillDetail::BtnPriorClick()
{
    // When there is no bill to move to, the window is left untouched.
    if (m_logic->moveBill(-1)) {
        billShown();
        binder->refresh();
        RefreshBillState();
    }
}

void TFrmCK_BillDetail::BtnNextClick()
{
    if (m_logic->moveBill(1)) {
        billShown();
        binder->refresh();
        RefreshBillState();
    }
}

void TFrmCK_BillDetail::BtnExitClick()
{
    close();
}

// An empty id means the picker was closed without a choice, and the header keeps its warehouse.
void TFrmCK_BillDetail::BtnWarehouseClick()
{
    TFrmCK_WarehouseChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.WarehouseID.isEmpty())
        return;
    // An edit already under way is continued, so that other header input not yet posted stays part
    // of it.
    if (!qryHead.isEditing())
        qryHead.edit();
    // The header holds both the id and the name, so the two must be set together. They stay
    // pending until the header is posted.
    qryHead.setValue(QStringLiteral("WarehouseID"), picker.WarehouseID);
    qryHead.setValue(QStringLiteral("WarehouseName"), picker.WarehouseName);
    binder->refresh();
}

void TFrmCK_BillDetail::LblSumMoneyClick()
{
    if (m_logic->isAudited())
        return;
    if (m_logic->priceFromAmount())
        binder->refresh();
}

// Enter in the goods box looks the text up: no hit clears the box, one hit is taken at once, and
// several open a picker. The line is added straight away, and the quantity and price boxes then
// change it.
void TFrmCK_BillDetail::EdtGoodsTextEnter()
{
    const QString refusal = m_logic->addGoodsRefusal(false);
    if (!refusal.isEmpty()) {
        showBillInfo(refusal);
        return;
    }
    const QString text = EdtGoodsText->text().trimmed();
    if (text.isEmpty()) {
        EdtGoodsText->setFocus();
        return;
    }
    const QList<warehouse::GoodsHit> hits = m_logic->findGoods(text);
    if (hits.isEmpty()) {
        EdtGoodsText->clear();
        EdtGoodsText->setFocus();
        return;
    }
    QString chosen;
    if (hits.size() == 1) {
        chosen = hits.first().id;
    } else {
        TFrmCK_GoodsChoiceByPinYingMa picker(ctx(), this);
        picker.ControlFlag = GoodsControlFlag;
        picker.GoodsID = text;
        ctx().dialogs().exec(picker);
        // The picker hands the typed text back when nothing was chosen.
        const bool isHit = std::any_of(hits.begin(), hits.end(), [&](const warehouse::GoodsHit& h) {
            return h.id == picker.GoodsID;
        });
        // Closing the picker after typing "kl" returns "kl", which is no hit and equals the text,
        // so nothing is chosen. Picking "1001" returns an id that differs from the text. A code
        // typed in full equals the text, and is accepted because it is among the hits.
        if (isHit || picker.GoodsID != text)
            chosen = picker.GoodsID;
    }
    // The && keeps AddBillGoodsLine() from being called with an empty id; the boxes are reset
    // either way.
    quickEntryDone(!chosen.isEmpty() && AddBillGoodsLine(chosen));
}

// After a success the cursor goes on to the quantity, with the 1 selected so that the first digit
// typed replaces it. After a failure it returns to the goods box.
void TFrmCK_BillDetail::quickEntryDone(bool added)
{
    EdtGoodsText->clear();
    if (added) {
        EdtQuantity->setText(QStringLiteral("1"));
        EdtQuantity->setFocus();
        EdtQuantity->selectAll();
    } else {
        EdtGoodsText->setFocus();
    }
}

// Applies to the line already in the bill. An empty box leaves the line's quantity alone, and the
// text goes to the logic as typed.
void TFrmCK_BillDetail::EdtQuantityEnter()
{
    if (m_logic->hasLines() && !EdtQuantity->text().trimmed().isEmpty())
        m_logic->setLineQuantity(EdtQuantity->text());
    EdtQuantity->setText(QStringLiteral("1"));
    EdtPrice->clear();
    // Kinds without a price box go back to the goods.
    (EdtPrice->isHidden() ? EdtGoodsText : EdtPrice)->setFocus();
}

// The last step of quick entry: a blank box keeps the line's price, and the cursor returns to the
// goods box for the next item.
void TFrmCK_BillDetail::EdtPriceEnter()
{
    if (m_logic->hasLines() && !EdtPrice->text().trimmed().isEmpty())
        m_logic->setLinePrice(EdtPrice->text());
    EdtPrice->clear();
    EdtGoodsText->setFocus();
}

void TFrmCK_BillDetail::EdtCashMoneyEnter()
{
    if (m_logic->isAudited())
        return;
    // The discount is set through the logic and not only through the bound field, and the refresh
    // then shows the header as the logic left it.
    m_logic->setCashDiscount(EdtCashMoney->text());
    binder->refresh();
}

// The right is checked against the opening window before the editor appears, and an openRight of 0
// asks for none. The result says whether the editor was shown, not whether anything was saved.
bool ShowBillEditor(TFrmPub_UntLogoForm& opener, TFrmCK_BillDetail& editor, const QString& billId)
{
    const int right = editor.kind().openRight;
    if (right > 0 && !opener.CheckRight(right))
        return false;
    // Must be set before exec(), because FormShow() reads it to decide which bill to open.
    editor.ShowBillID = billId;
    opener.ctx().dialogs().exec(editor);
    return true;
}

// Handles the click on the amount caption, then the shortcut keys, then Enter in the four boxes
// that act on it; everything else goes to the base class.
bool TFrmCK_BillDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LblSumMoney && event->type() == QEvent::MouseButtonRelease) {
        guard([this] { LblSumMoneyClick(); });
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return TFrmPub_UntDoubleTable::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys pressed in another window, such as an open goods picker, belong to that window and must
    // not press this editor's buttons.
    if (!w || w->window() != this)
        return TFrmPub_UntDoubleTable::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The window sees every key first, so the function keys work wherever the focus is.
    if (const auto handler = m_keyHandlers.find(key->key()); handler != m_keyHandlers.end()) {
        // The key is used up even when its button is hidden or disabled, so F5 on an audited bill
        // neither deletes nor reaches the focused widget.
        handler.value()();
        return true;
    }
    if (isEnter(key)) {
        if (w == EdtGoodsText) {
            guard([this] { EdtGoodsTextEnter(); });
            return true;
        }
        if (w == EdtQuantity) {
            guard([this] { EdtQuantityEnter(); });
            return true;
        }
        if (w == EdtPrice) {
            guard([this] { EdtPriceEnter(); });
            return true;
        }
        // Only kinds that call addAmountFields() have this box; for the others the pointer is
        // null.
        if (EdtCashMoney && w == EdtCashMoney) {
            guard([this] { EdtCashMoneyEnter(); });
            return true;
        }
    }
    return TFrmPub_UntDoubleTable::eventFilter(watched, event);
}

} // namespace korvane
