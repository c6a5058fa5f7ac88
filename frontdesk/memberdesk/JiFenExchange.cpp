/*
 * Books the exchange of a card's points for a gift or for cash, and lists the exchanges booked.
 * The log window opens its rows into qryJiFenProduct and lends that same dataset to the editor,
 * which adds a row or edits the current one. In the editor a card is looked up into m_logic, the
 * boxes are gathered by form(), checked by saveProblem and written by save; the voucher and the
 * visual card follow once the booking stands. Both windows need the head office, and the editor
 * also needs an open business day.
 */
#include "JiFenExchange.h"

#include "ChoiceClient.h"
#include "DeskLogSearch.h"
#include "app/AppContext.h"
#include "app/Prompt.h"
#include "app/PubDM.h"
#include "backoffice/config/ItemChooser.h"
#include "db/DbError.h"
#include "db/ErrorLog.h"
#include "devices/VisualCard.h"
#include "services/CardRules.h"
#include "ui/DbGrid.h"
#include "ui/GridPrint.h"
#include "ui/TouchParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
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

using namespace memberdesk;

namespace {

bool headOfficeReady(AppContext& ctx)
{
    if (ctx.headOffice().isOpen() || ctx.pubDm().openHeadOffice())
        return true;
    ctx.prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
    return false;
}

// Amounts with no fraction lose their decimals: 120.00 is shown as 120, while 12.50 stays 12.50.
QString numberText(const Dataset& ds, const char* column)
{
    QString s = ds.money(QLatin1String(column)).toString(2);
    if (s.endsWith(QLatin1String(".00")))
        s.chop(3);
    return s;
}

} // namespace

// The log is held by reference, so the dataset must outlive this window; the log window runs the
// editor modally on its own member dataset.
TFrmCs_JiFenProductLogDetail::TFrmCs_JiFenProductLogDetail(AppContext& ctx, Dataset& log,
                                                           const QString& mode, QWidget* parent)
    : MemberMoneyWindow(ctx, parent), m_log(log), m_mode(mode), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCs_JiFenProductLogDetail"));
    setWindowTitle(QStringLiteral("积分兑换 "));
    pgc->setTabText(0, QStringLiteral("积分兑换"));
    btnHandAudit->hide();
    BtnSave->setText(QStringLiteral("保存"));
    BtnExit->setText(QStringLiteral("退出"));
    auto* grid = new QGridLayout(TabSheet1);
    grid->setVerticalSpacing(10);
    EdtCardCode = field(QStringLiteral("EdtCardCode"));
    btnChoiceClient = button(QStringLiteral("btnChoiceClient"), QStringLiteral("..."), 56);
    EdtClientName = field(QStringLiteral("EdtClientName"), true);
    EdtOperator = field(QStringLiteral("EdtOperator"), true);
    EdtCreateDate = field(QStringLiteral("EdtCreateDate"));
    EdtOldJiFen = field(QStringLiteral("EdtOldJiFen"), true);
    EdtJiFen = field(QStringLiteral("EdtJiFen"));
    EdtMemo = field(QStringLiteral("EdtMemo"));
    cbOperateMode = new QComboBox(TabSheet1);
    cbOperateMode->setObjectName(QStringLiteral("cbOperateMode"));
    cbOperateMode->setMinimumHeight(48);
    // Index 0 is the gift and index 1 the cash. cbOperateModeChange and FormShow rely on these
    // positions, while form() passes the text itself on as the mode.
    cbOperateMode->addItems({QString::fromUtf8(GiftMode), QString::fromUtf8(CashMode)});

    auto* groups = new QWidget(TabSheet1);
    auto* groupRow = new QHBoxLayout(groups);
    groupRow->setContentsMargins(0, 0, 0, 0);
    rgCardGroup = new QButtonGroup(this);
    int id = 0;
    for (const ExchangeGroup& g : ExchangeGroups()) {
        auto* r = new QRadioButton(QString::fromUtf8(g.caption), groups);
        r->setObjectName(QStringLiteral("rb") + QLatin1String(g.code));
        r->setMinimumHeight(44);
        // Button ids count up from 0 in the order of ExchangeGroups, which lets group() use the
        // checked id as an index into that list.
        rgCardGroup->addButton(r, id++);
        groupRow->addWidget(r);
    }

    int row = 0;
    // Adds one captioned line to the grid and moves row on. It captures row by reference, so the
    // calls must stay in the order the lines are to appear.
    auto place = [&](const QString& caption, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(caption, TabSheet1), row, 0);
        grid->addWidget(w, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    place(QStringLiteral("卡类"), groups);
    place(QStringLiteral("卡号(卡芯编号)"), EdtCardCode, btnChoiceClient);
    place(QStringLiteral("持卡姓名"), EdtClientName);
    place(QStringLiteral("原有积分"), EdtOldJiFen);
    place(QStringLiteral("减积分"), EdtJiFen);
    place(QStringLiteral("兑换类型"), cbOperateMode);

    gbGift = new QGroupBox(QStringLiteral("积分转礼品"), TabSheet1);
    gbGift->setObjectName(QStringLiteral("gbGift"));
    auto* gift = new QGridLayout(gbGift);
    EdtItemName = touchField(gbGift, QStringLiteral("EdtItemName"));
    EdtItemName->setReadOnly(true);
    btnChoiceItem = touchButton(gbGift, QStringLiteral("btnChoiceItem"), QStringLiteral("..."), 56);
    EdtNumber = touchField(gbGift, QStringLiteral("EdtNumber"));
    gift->addWidget(new QLabel(QStringLiteral("礼品"), gbGift), 0, 0);
    gift->addWidget(EdtItemName, 0, 1);
    gift->addWidget(btnChoiceItem, 0, 2);
    gift->addWidget(new QLabel(QStringLiteral("数量"), gbGift), 1, 0);
    gift->addWidget(EdtNumber, 1, 1);
    gbCash = new QGroupBox(QStringLiteral("积分转现金"), TabSheet1);
    gbCash->setObjectName(QStringLiteral("gbCash"));
    auto* cash = new QGridLayout(gbCash);
    EdtGiveMoney = touchField(gbCash, QStringLiteral("EdtGiveMoney"));
    cash->addWidget(new QLabel(QStringLiteral("金额"), gbCash), 0, 0);
    cash->addWidget(EdtGiveMoney, 0, 1);
    cash->addWidget(new QLabel(QStringLiteral("1:充值卡的积分转现金给充值卡充值"), gbCash), 1, 0, 1, 2);
    cash->addWidget(new QLabel(QStringLiteral("2:其它卡的积分转现金直接给客人"), gbCash), 2, 0, 1, 2);
    // Both boxes take the same grid row, and row advances only after the second. They do not
    // overlap because cbOperateModeChange shows one and hides the other.
    grid->addWidget(gbGift, row, 0, 1, 3);
    grid->addWidget(gbCash, row++, 0, 1, 3);
    place(QStringLiteral("登记日期"), EdtCreateDate);
    place(QStringLiteral("操作员"), EdtOperator);
    place(QStringLiteral("备注"), EdtMemo);

    // LookUpCard is handed over as the callback of the read buttons, so a card that is read takes
    // the same path as one that is typed or picked.
    addReadButtons(EdtCardCode, [this] { LookUpCard(); }, QString(), false);
    connect(EdtCardCode, &QLineEdit::returnPressed, this, [this] { guard([this] { EdtCardCodeKeyDown(); }); });
    connect(btnChoiceClient, &QPushButton::clicked, this, [this] { guard([this] { btnChoiceClientClick(); }); });
    connect(btnChoiceItem, &QPushButton::clicked, this, [this] { guard([this] { btnChoiceItemClick(); }); });
    connect(cbOperateMode, &QComboBox::currentIndexChanged, this, [this] { guard([this] { cbOperateModeChange(); }); });
    connect(rgCardGroup, &QButtonGroup::idClicked, this, [this] { guard([this] { rgCardGroupClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

void TFrmCs_JiFenProductLogDetail::FormShow()
{
    MemberMoneyWindow::FormShow();
    if (!InitBusinessDate()) {
        // Without a business day nothing can be booked; its message has been shown.
        reject();
        return;
    }
    if (!headOfficeReady(ctx())) {
        reject();
        return;
    }
    // Adding first puts a new row into the log's dataset. From here on both modes fill the boxes
    // from the current row, so a new exchange shows whatever appendExchange preset.
    if (m_mode == u"add")
        m_logic.appendExchange(m_log);
    // This blocker lasts to the end of the method, so the mode's signal does not fire and
    // cbOperateModeChange is called by hand further down.
    const QSignalBlocker q1(cbOperateMode);
    cbOperateMode->setCurrentIndex(m_log.text(QStringLiteral("OperateMode")) == QString::fromUtf8(CashMode) ? 1 : 0);
    // A group code that is not in the list falls back to the first group.
    int g = 0;
    for (int i = 0; i < ExchangeGroups().size(); ++i)
        if (m_log.text(QStringLiteral("CardGroupID")) == QLatin1String(ExchangeGroups()[i].code))
            g = i;
    // Checking a button from code does not raise idClicked, so rgCardGroupClick does not run and
    // clear the boxes.
    rgCardGroup->button(g)->setChecked(true);
    EdtCardCode->setText(m_log.text(QStringLiteral("CardCode")));
    EdtClientName->setText(m_log.text(QStringLiteral("ClientName")));
    EdtOperator->setText(m_log.text(QStringLiteral("Operator")));
    EdtCreateDate->setText(m_log.text(QStringLiteral("CreateDate")));
    EdtMemo->setText(m_log.text(QStringLiteral("Memo")));
    EdtOldJiFen->setText(numberText(m_log, "OldJiFen"));
    EdtJiFen->setText(numberText(m_log, "JiFen"));
    EdtItemName->setText(m_log.text(QStringLiteral("ItemName")));
    EdtNumber->setText(numberText(m_log, "Number"));
    EdtGiveMoney->setText(numberText(m_log, "GiveMoney"));
    // The item's code, flag and price have no box of their own. They are kept in members so that
    // form() can pass them on even when no new item is chosen.
    m_itemCode = m_log.text(QStringLiteral("ItemCode"));
    m_itemFlag = m_log.text(QStringLiteral("ItemTypeFlg"));
    m_price = m_log.money(QStringLiteral("Price"));
    cbOperateModeChange();
    EdtCardCode->setFocus();
}

QString TFrmCs_JiFenProductLogDetail::group() const
{
    const int i = rgCardGroup->checkedId();
    // With no button checked the id is -1, and an empty code is returned instead of indexing the
    // list.
    return i >= 0 ? QLatin1String(ExchangeGroups()[i].code) : QString();
}

void TFrmCs_JiFenProductLogDetail::cbOperateModeChange()
{
    const bool gift = cbOperateMode->currentIndex() == 0;
    gbGift->setVisible(gift);
    gbCash->setVisible(!gift);
}

void TFrmCs_JiFenProductLogDetail::rgCardGroupClick()
{
    // The card looked up belongs to the group it was found in.
    if (m_logic.card().found && m_logic.card().group != group()) {
        // The holder and the old points belonged to the dropped card, so they are cleared with it.
        // The typed number stays in the box and the focus returns there, so that Enter looks it up
        // in the new group.
        m_logic.dropCard();
        EdtClientName->clear();
        EdtOldJiFen->clear();
        EdtCardCode->setFocus();
    }
}

void TFrmCs_JiFenProductLogDetail::EdtCardCodeKeyDown()
{
    if (EdtCardCode->text().trimmed().isEmpty()) {
        ctx().prompt().warn(QStringLiteral("请输入卡号(卡芯编号)!"));
        EdtCardCode->setFocus();
        return;
    }
    // The empty check above serves Enter alone; the picker has made its own check before it calls
    // LookUpCard.
    LookUpCard();
}

void TFrmCs_JiFenProductLogDetail::LookUpCard()
{
    if (!headOfficeReady(ctx()))
        return;
    // The search covers the chosen group only, so the same number may be found under one group and
    // not under another. What was found is also kept in m_logic, where rgCardGroupClick compares
    // its group.
    const ExchangeCard c = m_logic.lookUp(group(), EdtCardCode->text());
    if (!c.found) {
        // The previous holder and points are removed before the warning, so they cannot be taken
        // for those of the number now in the box.
        EdtClientName->clear();
        EdtOldJiFen->clear();
        ctx().prompt().warn(QStringLiteral("该客户不存在!"));
        EdtCardCode->setFocus();
        return;
    }
    EdtClientName->setText(c.holder);
    QString points = c.jiFen.toString(2);
    if (points.endsWith(QLatin1String(".00")))
        points.chop(3);
    EdtOldJiFen->setText(points);
    // The points to deduct are the next entry; with the old figure selected, typing replaces it.
    EdtJiFen->setFocus();
    EdtJiFen->selectAll();
}

void TFrmCs_JiFenProductLogDetail::btnChoiceClientClick()
{
    if (!headOfficeReady(ctx()))
        return;
    TFrmCs_ChoiceClient dlg(ctx(), this);
    dlg.ChoiceMode = group();
    ctx().dialogs().exec(dlg);
    // A dialog left without a choice gives an empty code or name, and then the card already in the
    // window is kept.
    if (dlg.ChosenCode.trimmed().isEmpty() || dlg.ChosenName.trimmed().isEmpty())
        return;
    // The chosen code is looked up like a typed one, so the holder and points come from the card
    // and not from the dialog.
    EdtCardCode->setText(dlg.ChosenCode);
    LookUpCard();
}

void TFrmCs_JiFenProductLogDetail::btnChoiceItemClick()
{
    TFrmCY_DishChoice dlg(ctx(), this);
    dlg.Purpose = QStringLiteral("NorWat");
    dlg.MokuanID = ctx().moduleCode();
    ctx().dialogs().exec(dlg);
    // An item counts as chosen only with its code, name and type flag all present; otherwise the
    // earlier gift stays.
    if (dlg.ItemID.isEmpty() || dlg.ItemName.isEmpty() || dlg.ItemTypeFlg.isEmpty())
        return;
    m_itemCode = dlg.ItemID;
    m_itemFlag = dlg.ItemTypeFlg;
    m_price = Money::fromDouble(dlg.ItemPrice);
    EdtItemName->setText(dlg.ItemName);
    // Values can be set only while the row is being edited. A row already in that state is left in
    // it, so changes made to it earlier are kept. FormClose cancels them if the window is left
    // without saving.
    if (!m_log.isEditing())
        m_log.edit();
    m_log.setValue(QStringLiteral("ItemCode"), m_itemCode);
    m_log.setValue(QStringLiteral("ItemName"), dlg.ItemName);
    m_log.setValue(QStringLiteral("ItemTypeFlg"), m_itemFlag);
    m_log.setValue(QStringLiteral("Price"), m_price.toSqlValue());
}

// Collects the boxes as typed, without converting numbers, so that saveProblem can judge the texts
// themselves. The price comes from the chosen item or the log's row, since the window has no box
// for it.
ExchangeForm TFrmCs_JiFenProductLogDetail::form() const
{
    ExchangeForm f;
    f.cardText = EdtCardCode->text();
    f.group = group();
    f.mode = cbOperateMode->currentText();
    f.jiFenText = EdtJiFen->text();
    f.numberText = EdtNumber->text();
    f.cashText = EdtGiveMoney->text();
    f.createDate = EdtCreateDate->text().trimmed();
    f.memo = EdtMemo->text();
    f.itemCode = m_itemCode;
    f.itemName = EdtItemName->text();
    f.itemFlag = m_itemFlag;
    f.price = m_price;
    return f;
}

void TFrmCs_JiFenProductLogDetail::BtnSaveClick()
{
    if (!headOfficeReady(ctx()))
        return;
    // Saved is set back to n before each attempt and becomes y only after a successful booking, so
    // a refusal, a declined question or an error all leave n for the caller.
    Saved = QStringLiteral("n");
    // The boxes are read once, so the values checked, confirmed and booked are the same.
    const ExchangeForm f = form();
    const QString problem = m_logic.saveProblem(f);
    if (!problem.isEmpty()) {
        ctx().prompt().warn(problem);
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral(" 确认要对会员卡") + f.cardText.trimmed() +
                            QStringLiteral("进行积分兑换吗?")))
        return;
    // The business date and shift are the ones InitBusinessDate set when the window was shown.
    const ExchangeOutcome out = m_logic.save(m_log, f, CurBusinessDate, CurShiftName);
    if (!out.ok()) {
        // A failed save leaves the window open with its entries, and the operator can correct them
        // and try again.
        ctx().prompt().error(out.message);
        return;
    }
    ctx().prompt().info(out.message);
    Saved = QStringLiteral("y");
    // m_logic.saved() is read after the successful save and supplies the voucher with what was
    // booked, not with the texts in the boxes.
    PrintExchangeVoucher(m_logic.saved());
    accept();
}

void TFrmCs_JiFenProductLogDetail::PrintExchangeVoucher(const ExchangeInput& saved)
{
    // Printing comes after the commit: a printer or card fault leaves the exchange booked.
    if (!printJob(m_logic.slip(saved)))
        return;
    // The card is rewritten only after the voucher was printed, and then only if there are lines
    // for it and visual cards are in use.
    const QStringList lines = m_logic.cardLines(saved);
    if (!lines.isEmpty() && VisualCardInUse(ctx()))
        WriteVisualCard(ctx(), VisualCardText(ctx(), lines));
}

void TFrmCs_JiFenProductLogDetail::FormClose()
{
    // Changes still pending in the shared dataset are dropped, so an abandoned exchange does not
    // stay behind as a row in the log's grid.
    if (m_log.isEditing())
        m_log.cancel();
    MemberMoneyWindow::FormClose();
}

void TFrmCs_JiFenProductLogDetail::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through close(), so leaving by keyboard takes the same way out as closing the
    // window.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter belongs to the box it was typed in (the card look-up), never to a button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    MemberMoneyWindow::keyPressEvent(event);
}

// ---- the log

TFrmCs_JiFenProductLog::TFrmCs_JiFenProductLog(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCs_JiFenProductLog"));
    setWindowTitle(QStringLiteral("积分兑换"));
    useTouchFont(this);
    pgc->setTabText(0, QStringLiteral("积分兑换明细"));
    BtnSave->hide();
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    auto* layout = new QVBoxLayout(TabSheet1);
    const DeskLogSearch search = AddDeskLogSearch(TabSheet1, layout, QStringLiteral("btnFind"));
    dtpStart = search.start;
    dtpEnd = search.end;
    EdtCardCode = search.cardCode;
    btnFind = search.find;
    DBGrid = new DbGrid(TabSheet1);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    // The grid translates group codes with this list, so it shows the captions while the dataset
    // keeps the codes.
    CodeItems groups;
    for (const ExchangeGroup& g : ExchangeGroups())
        groups.append({QString::fromUtf8(g.caption), QLatin1String(g.code)});
    // The grid is bound once to the member dataset. btnFindClick reopens that same object for each
    // search, and the editor works on it too.
    DBGrid->setDataset(&qryJiFenProduct,
                       {{QStringLiteral("CardGroupID"), QStringLiteral("卡类"), GridColumn::Pick, true, 2, groups},
                        {QStringLiteral("CardFaceID"), QStringLiteral("卡面编号")},
                        {QStringLiteral("ClientName"), QStringLiteral("客户姓名")},
                        {QStringLiteral("OperateMode"), QStringLiteral("兑换类型")},
                        {QStringLiteral("ItemName"), QStringLiteral("项目名称")},
                        {QStringLiteral("Number"), QStringLiteral("项目数量"), GridColumn::Money},
                        {QStringLiteral("GiveMoney"), QStringLiteral("金额"), GridColumn::Money},
                        {QStringLiteral("OldJiFen"), QStringLiteral("原积分"), GridColumn::Money},
                        {QStringLiteral("JiFen"), QStringLiteral("减积分"), GridColumn::Money},
                        {QStringLiteral("Operator"), QStringLiteral("操作员")},
                        {QStringLiteral("CreateDate"), QStringLiteral("日期")},
                        {QStringLiteral("Memo"), QStringLiteral("备注")}});
    layout->addWidget(DBGrid, 1);
    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(DBGrid); }); });
    // A double click goes through btnEditClick and so meets the same test for an audited row as
    // the button.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { btnEditClick(); }); });
}

void TFrmCs_JiFenProductLog::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // Today comes from the application's clock, and the first search therefore shows the current
    // day's exchanges.
    const QDate today = ctx().clock().today();
    dtpStart->setDate(today);
    dtpEnd->setDate(today);
    btnFindClick();
}

void TFrmCs_JiFenProductLog::btnFindClick()
{
    if (!headOfficeReady(ctx()))
        return;
    // The dates go over as yyyy-MM-dd text and the card number as typed, so an empty box is passed
    // on as empty text.
    OpenExchangeLog(ctx().headOffice(), qryJiFenProduct, dtpStart->date().toString(QStringLiteral("yyyy-MM-dd")),
                    dtpEnd->date().toString(QStringLiteral("yyyy-MM-dd")), EdtCardCode->text());
}

void TFrmCs_JiFenProductLog::OpenExchangeEditor(const QString& mode)
{
    // The editor needs an open dataset to work on. It is closed when the head office could not be
    // reached for the search; an open but empty log is enough for adding.
    if (!qryJiFenProduct.isOpen())
        return;
    TFrmCs_JiFenProductLogDetail dlg(ctx(), qryJiFenProduct, mode, this);
    // The printer settings are handed down only where this window has them; otherwise the editor
    // keeps its own.
    if (Printer)
        dlg.Printer = Printer;
    if (printerName)
        dlg.printerName = printerName;
    ctx().dialogs().exec(dlg);
}

void TFrmCs_JiFenProductLog::btnAddClick()
{
    OpenExchangeEditor(QStringLiteral("add"));
}

void TFrmCs_JiFenProductLog::btnEditClick()
{
    if (!qryJiFenProduct.isOpen() || qryJiFenProduct.isEmpty())
        return;
    // An audited exchange is final. The test reads the row as it was last loaded, and the editor
    // is not opened for it.
    if (qryJiFenProduct.text(QStringLiteral("isAudit")).trimmed() == u"y") {
        ctx().prompt().warn(QStringLiteral("已审核,不能编辑!"));
        return;
    }
    OpenExchangeEditor(QStringLiteral("edit"));
}

void TFrmCs_JiFenProductLog::btnDelClick()
{
    if (!qryJiFenProduct.isOpen() || qryJiFenProduct.isEmpty())
        return;
    if (qryJiFenProduct.text(QStringLiteral("isAudit")).trimmed() == u"y") {
        ctx().prompt().warn(QStringLiteral("已审核,不能删除!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("确认要删除吗?")))
        return;
    try {
        // The row on screen may be older than the table, so DeleteExchange has the last word. Its
        // refusal is told with the same message as the check above, while a database error is
        // logged and reported as a failed deletion.
        if (!DeleteExchange(ctx().headOffice(), qryJiFenProduct))
            ctx().prompt().warn(QStringLiteral("已审核,不能删除!"));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("删除积分兑换"), e);
        ctx().prompt().error(QStringLiteral("删除失败!"));
    }
}

void TFrmCs_JiFenProductLog::btnPrintClick()
{
    PrintGridWithTitle(ctx(), DBGrid, QStringLiteral("会员积分兑换明细表"));
}

void TFrmCs_JiFenProductLog::FormClose()
{
    // The log's rows are released before the base class finishes closing; FormShow searches again
    // when the window is next shown.
    qryJiFenProduct.close();
    TFrmPub_UntRightMain::FormClose();
}

} // namespace korvane
