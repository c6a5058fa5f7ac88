/*
 * Shows the points cards in a list window and edits a single card in a tabbed dialog. Both work on
 * the shared dataset qryJFAgioCardDetail, so the row the editor changes is the row the list
 * displays. The editor binds most boxes to dataset columns, checks the input on save and hands the
 * row to PointsCardLogic, while typed points and the password travel separately in a Save struct.
 * FormShow has to run before the editor is used: it gets the row ready and then binds the rate
 * boxes. Deleting goes through one free function that both windows call.
 */
#include "PointsCard.h"

#include "CardFormLayout.h"
#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "devices/CardReaders.h"
#include "devices/VisualCard.h"
#include "services/CardRules.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/IdCardScan.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace korvane {

namespace {
// Captions paired with the codes kept in isBlankOut. The column says whether a card is blanked
// out, so "n" is the card in use and "y" the disabled one; AppendNewCard starts a card with "n".
const CodeItems kPointsStates{{QStringLiteral("禁用"), QStringLiteral("y")},
                          {QStringLiteral("使用"), QStringLiteral("n")},
                          {QStringLiteral("挂失"), QStringLiteral("g")}};
// Codes of isCalJiFenAndAgio; a new card starts with "1", taking part in points.
const CodeItems kPointsEarning{{QStringLiteral("不积分"), QStringLiteral("0")}, {QStringLiteral("参与积分"), QStringLiteral("1")}};
} // namespace

// Reports refusals and failures to the user itself, so callers need just the result. Value is
// checked twice: HoldsValue runs before the question to spare a pointless confirmation, and
// DeleteCard tests again inside its own statement because points may be booked while the question
// is open.
bool DeletePointsCard(TFrmPub_UntLogoForm& window, members::PointsCardLogic& logic, Dataset& rows)
{
    AppContext& ctx = window.ctx();
    // A row in Insert state has not been stored yet, so the table has nothing to delete.
    if (rows.isEmpty() || rows.state() == Dataset::State::Insert)
        return false;
    // Has to come before HoldsValue, which already queries the card's database.
    if (!ctx.pubDm().openHeadOffice()) {
        ctx.prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
        return false;
    }
    const QString chip = rows.text(QStringLiteral("CardCode"));
    const QString refusal = QStringLiteral("该卡有积分或消费记录,不能删除!");
    if (logic.HoldsValue(chip)) {
        ctx.prompt().info(refusal);
        return false;
    }
    if (!ctx.prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return false;
    // Pending edits are dropped first so that the face number and customer name in the memo are
    // the stored ones. The memo is put together before the delete because DeleteCard takes the row
    // out of the dataset when it succeeds.
    rows.cancel();
    const QString memo = QStringLiteral("卡芯编号:") + chip + u' ' + QStringLiteral("卡面编号:") +
                         rows.text(QStringLiteral("CardName")) + u' ' + QStringLiteral("客户姓名:") +
                         rows.text(QStringLiteral("ClientName")) + QStringLiteral(" 积分卡被删除");
    members::PointsCardLogic::DeleteOutcome outcome;
    // A database error goes to the error log and ends as a plain failure message; the operate log
    // gets no entry for it.
    try {
        outcome = logic.DeleteCard(chip);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("deleting a points card"), e);
        ctx.prompt().info(QStringLiteral("删除失败!"));
        return false;
    }
    // The card gained points or a ledger row after the first check, so the user sees the same
    // refusal as there.
    if (outcome == members::PointsCardLogic::DeleteOutcome::HoldsValue) {
        ctx.prompt().info(refusal);
        return false;
    }
    // No row with this chip number was left to delete, for instance because another station
    // removed it first.
    if (outcome == members::PointsCardLogic::DeleteOutcome::Gone) {
        ctx.prompt().info(QStringLiteral("删除失败!"));
        return false;
    }
    // Reached for Deleted alone, so a refused or failed delete leaves no entry.
    window.WriteOperateLog(QStringLiteral("HK"), memo, QStringLiteral("积分卡"));
    return true;
}

// ---- editor

TFrmHY_JFAgioCardDetail::TFrmHY_JFAgioCardDetail(AppContext& ctx, QWidget* parent)
    : TFrmHY_CardEditorBase(ctx, QString::fromLatin1(cardkind::JiFenCard), parent),
      m_logic(ctx.cwDm().qryJFAgioCardDetail, qryImage),
      m_binder(new FieldBinder(&ctx.cwDm().qryJFAgioCardDetail, this))
{
    setObjectName(QStringLiteral("TFrmHY_JFAgioCardDetail"));
    setWindowTitle(QStringLiteral("积分卡管理"));
    resize(1000, 700);
    buildToolbar(QStringLiteral("    >> 所有的输入不能包含 | 字符 "), true, QStringLiteral("Esc 退出"));

    pgc->setTabText(0, QStringLiteral("基本信息"));
    // The row helpers take caption, object name and column, and tie the box to that column through
    // m_binder. Boxes built by hand and passed to f.add, such as CmbCardType, EdtJiFen and the
    // rates, get no column here and are filled or bound later.
    CardFormLayout f(TabSheet1, *m_binder);
    EdtCardCode = f.text(QStringLiteral("卡芯编号"), QStringLiteral("EdtCardCode"), QStringLiteral("CardCode"));
    EdtCardCode->setContextMenuPolicy(Qt::NoContextMenu);
    EdtCardName = f.text(QStringLiteral("卡面编号"), QStringLiteral("EdtCardName"), QStringLiteral("CardName"));
    EdtClientName = f.text(QStringLiteral("客户姓名"), QStringLiteral("EdtClientName"), QStringLiteral("ClientName"));
    // Filled by fillCardTypes in FormShow. Saving reads the item data as the type's ID and the
    // item text as its name, so both must be set for an entry.
    CmbCardType = new QComboBox;
    CmbCardType->setObjectName(QStringLiteral("CmbCardType"));
    f.add(QStringLiteral("卡类型"), CmbCardType);
    f.radio(QStringLiteral("性别"), QStringLiteral("RgSex"), QStringLiteral("Sex"),
            PlainCodeItems({QStringLiteral("男"), QStringLiteral("女")}));
    f.date(QStringLiteral("出生日期"), QStringLiteral("EdtBirthday"), QStringLiteral("Birthday"));
    f.text(QStringLiteral("手机号码"), QStringLiteral("EdtPhone"), QStringLiteral("Phone"));
    f.text(QStringLiteral("座机电话"), QStringLiteral("EdtHomePhone"), QStringLiteral("HomePhone"));
    f.text(QStringLiteral("传真"), QStringLiteral("EdtFax"), QStringLiteral("Fax"));
    f.text(QStringLiteral("Email"), QStringLiteral("EdtEmailCode"), QStringLiteral("EmailCode"));
    f.text(QStringLiteral("地址"), QStringLiteral("EdtAddress"), QStringLiteral("Address"));
    f.text(QStringLiteral("邮编"), QStringLiteral("EdtPostCode"), QStringLiteral("PostCode"));
    f.combo(QStringLiteral("证件类型"), QStringLiteral("CmbPaperType"), QStringLiteral("PaperTypeID"),
            PlainCodeItems(CardPaperTypes()));
    f.text(QStringLiteral("证件号码"), QStringLiteral("EdtPaperTypeName"), QStringLiteral("PaperTypeName"));
    // Points are shown from the row but never written into it: a change is a movement.
    EdtJiFen = new QLineEdit;
    // setUpPointsBox prepares this box in FormShow, and readTypedPoints takes its value on save.
    EdtJiFen->setObjectName(QStringLiteral("EdtJiFen"));
    f.add(QStringLiteral("当前积分"), EdtJiFen);
    f.money(QStringLiteral("本店累计消费"), QStringLiteral("EdtXFSumMoney"), QStringLiteral("XFSumMoney"), true);
    f.date(QStringLiteral("办卡日期"), QStringLiteral("EdtCreateDate"), QStringLiteral("CreateDate"));
    f.date(QStringLiteral("有效日期"), QStringLiteral("EdtEndDate"), QStringLiteral("EndDate"));
    f.text(QStringLiteral("最近消费日期"), QStringLiteral("EdtPrvRealDate"), QStringLiteral("PrvRealDate"), true);
    f.text(QStringLiteral("介绍人卡号"), QStringLiteral("EdtGdCardNo"), QStringLiteral("GdCardNo"));
    // f.picker hands its button back through the last argument; the pointers are valid for the
    // connects below.
    QPushButton* saler = nullptr;
    QPushButton* adviser = nullptr;
    f.picker(QStringLiteral("推销员"), QStringLiteral("EdtSalerName"), QStringLiteral("SalerName"),
             QStringLiteral("btnChoiceSaler"), &saler);
    f.picker(QStringLiteral("会籍顾问"), QStringLiteral("EdtAdviserName"), QStringLiteral("AdviserName"),
             QStringLiteral("btnAdviserName"), &adviser);
    connect(saler, &QPushButton::clicked, this, [this] { guard([this] { btnChoiceSalerClick(); }); });
    connect(adviser, &QPushButton::clicked, this, [this] { guard([this] { btnAdviserNameClick(); }); });
    // The password boxes name no column, so typed text does not reach the row through the binder;
    // BtnSaveClick copies both into the Save struct.
    EdtPassword = f.password(QStringLiteral("积分卡密码"), QStringLiteral("EdtPassword"));
    EdtRepeatPassword = f.password(QStringLiteral("积分卡确认密码"), QStringLiteral("EdtRepeatPassword"));
    f.text(QStringLiteral("操作员"), QStringLiteral("EdtOperator"), QStringLiteral("Operator"), true);
    f.text(QStringLiteral("备注"), QStringLiteral("EdtMemo"), QStringLiteral("Memo"));
    f.radio(QStringLiteral("卡状态"), QStringLiteral("RgBlankOut"), QStringLiteral("isBlankOut"), kPointsStates);
    f.radio(QStringLiteral("积分"), QStringLiteral("RgCalJiFen"), QStringLiteral("isCalJiFenAndAgio"), kPointsEarning);
    f.newRow();
    // Object names count from 1 but the lists from 0: EdtRate1 is RateEdits[0]. bindRates uses one
    // index for both lists, so an edit and its label must be appended together.
    for (int i = 1; i <= 10; ++i) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("EdtRate%1").arg(i));
        e->setToolTip(QStringLiteral("<=1"));
        f.add(QStringLiteral("折扣率"), e);
        // Its caption names the module once the modules are read.
        f.lastLabel()->setObjectName(QStringLiteral("LblRate%1").arg(i));
        RateEdits << e;
        RateLabels << f.lastLabel();
    }
    f.newRow();
    auto* media = new QHBoxLayout;
    for (QPushButton* b : makeMediumWriters(QStringLiteral("写可视卡(Star TCP300)")))
        media->addWidget(b);
    // The buttons sit below the last form row across six columns. The stretch on the row after
    // them takes the spare height, which keeps the form rows packed at the top.
    f.grid()->addLayout(media, f.row() + 1, 0, 1, 6);
    f.grid()->setRowStretch(f.row() + 2, 1);
    // The pairs stay hidden until bindRates shows one per module; with three modules, pairs four
    // to ten remain out of sight.
    for (QLineEdit* e : RateEdits)
        e->hide();
    for (QLabel* l : RateLabels)
        l->hide();

    addPicturePage(QStringLiteral("客户照片"), false);
    addPicturePage(QStringLiteral("客户签名"), true);
    auto* person = new QWidget;
    person->setObjectName(QStringLiteral("TabSheet4"));
    BuildPersonalPage(person, *m_binder);
    pgc->addTab(person, QStringLiteral("相关信息"));
}

Dataset& TFrmHY_JFAgioCardDetail::cardRows()
{
    return ctx().cwDm().qryJFAgioCardDetail;
}

QString TFrmHY_JFAgioCardDetail::chipNumber() const
{
    return EdtCardCode->text().trimmed();
}

// The order matters: card types and number settings first, then the row, then the images, and the
// rate boxes last.
void TFrmHY_JFAgioCardDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    if (!InitBusinessDate()) {
        // Queued so that the dialog closes once this handler has returned; a direct reject would
        // run while the form is still being shown.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    guard([this] {
        fillCardTypes(CmbCardType, *m_binder);
        pgc->setCurrentIndex(0);
        applyNumberSettings({EdtCardCode}, EdtCardName);
        setUpPointsBox(EdtJiFen);
        // Opened as "Pre" there are no other cards to step through, so the browse buttons go.
        // OpenEmpty leaves the dataset open without rows, which lets AppendNewCard skip its own
        // query.
        if (OpenedFrom == QLatin1String("Pre")) {
            btnPre->hide();
            btnNext->hide();
            m_logic.OpenEmpty();
        }
        m_binder->refresh();
        if (EditMode == QLatin1String("add"))
            InitNewPointsCard();
        else
            LoadCardImages();
        // The refresh has to be repeated because the earlier one ran before the rate boxes had
        // their bindings.
        bindRates();
        m_binder->refresh();
    });
}

// Pairs module i with box i and builds the column name from the module's code: businessType "CY"
// gives "CYRate". The limit of 10 is the number of boxes the constructor made, and indexing past
// it would run off both lists.
void TFrmHY_JFAgioCardDetail::bindRates()
{
    const QList<members::RateModule> modules = members::RateModules(ctx().branch());
    Dataset& rows = ctx().cwDm().qryJFAgioCardDetail;
    for (int i = 0; i < modules.size() && i < 10; ++i) {
        RateLabels[i]->setText(modules[i].name + QStringLiteral("折扣率"));
        RateLabels[i]->show();
        RateEdits[i]->show();
        const QString column = modules[i].businessType + QStringLiteral("Rate");
        // A module without a rate column of its own has nothing to edit.
        if (rows.hasField(column))
            m_binder->bindMoney(RateEdits[i], column);
        else
            RateEdits[i]->setEnabled(false);
    }
}

// Serves both FormShow and btnAddClick, so it also resets what a previous card left behind: the
// written flag and the open page. The refresh must follow the append for the boxes to show the new
// row's defaults.
void TFrmHY_JFAgioCardDetail::InitNewPointsCard()
{
    CardWritten = QStringLiteral("n");
    pgc->setCurrentIndex(0);
    m_logic.AppendNewCard(saveStamp(), ctx().clock().now());
    m_binder->refresh();
    // The setting "r" locks the chip number box; with any other value the number proposed by
    // AppendNewCard can be overwritten.
    EdtCardCode->setEnabled(ReadIniValue(QStringLiteral("Member"), QStringLiteral("isCardCodeChange")) !=
                            QLatin1String("r"));
    LoadCardImages();
}

// Also runs when the user steps to another card. The focus moves only while the first page is in
// front, because the name box lies on that page.
void TFrmHY_JFAgioCardDetail::LoadCardImages()
{
    if (pgc->currentIndex() == 0)
        EdtClientName->setFocus();
    loadCardImages();
    showCard();
}

void TFrmHY_JFAgioCardDetail::showCard()
{
    showCardBoxes({EdtCardCode}, EdtPassword, EdtRepeatPassword);
}

// The head office connection comes first because PointsSaveCheck looks up the face number there.
// Checks and the reading of typed points all precede SaveCard, so a refusal returns before
// anything is written.
void TFrmHY_JFAgioCardDetail::BtnSaveClick()
{
    if (!headOfficeOpen())
        return;
    Dataset& rows = ctx().cwDm().qryJFAgioCardDetail;
    if (rows.isEmpty())
        return;
    const members::CardSaveInput in{EdtClientName->text(),  EdtCardName->text(),       EdtCardCode->text(),
                                    CmbCardType->currentData().toString(), EdtPassword->text(),
                                    EdtRepeatPassword->text(), {}};
    // When the row is neither new nor being edited, both flags are false and the face number
    // lookup is skipped.
    QString refusal = members::PointsSaveCheck(ctx().headOffice(), in, rows.state() == Dataset::State::Insert,
                                               rows.state() == Dataset::State::Edit);
    // Rates are tested in the row rather than in the boxes, so columns without a visible box are
    // covered too.
    if (refusal.isEmpty())
        refusal = members::RateProblem(rows, members::PointsRateColumns());
    if (!refusal.isEmpty()) {
        // Refusals are matched by their text to find the box concerned, so these strings must stay
        // identical to the ones the checks return.
        showRefusal(refusal, {{QStringLiteral("请输入客户姓名!"), EdtClientName},
                              {QStringLiteral("两次密码输入不等,请重输!"), EdtRepeatPassword},
                              {QStringLiteral("卡面编号重复,请重输!"), EdtCardName}});
        return;
    }
    members::PointsCardLogic::Save s;
    s.chipNo = EdtCardCode->text();
    s.password = EdtPassword->text();
    s.repeat = EdtRepeatPassword->text();
    s.cardTypeName = CmbCardType->currentText();
    // InitNewPointsCard sets CardWritten to "n" for a new card; a value of "y" is passed on as
    // true.
    s.cardWritten = CardWritten == QLatin1String("y");
    if (!readTypedPoints(s.points))
        return;
    s.pictures = pendingPictures();
    s.stamp = saveStamp();
    // The save lambda captures the local s by reference, so runSave has to call it before this
    // method returns.
    runSave(
        QStringLiteral("saving a points card"), [&] { return m_logic.SaveCard(s); },
        [this] {
            showCard();
            m_binder->refresh();
        },
        QStringLiteral("保存失败,卡号重复!"));
}

// The dialog closes after a real delete; on a refusal it stays open with the card.
void TFrmHY_JFAgioCardDetail::btnDelClick()
{
    if (DeletePointsCard(*this, m_logic, ctx().cwDm().qryJFAgioCardDetail))
        accept();
}

// A true result from refuseUnsaved means the current card still has to be saved, and no new row is
// appended.
void TFrmHY_JFAgioCardDetail::btnAddClick()
{
    if (!refuseUnsaved(QStringLiteral("请先保存，再新增!")))
        InitNewPointsCard();
}

void TFrmHY_JFAgioCardDetail::btnCardScanClick()
{
    scanIdCard(cardkind::JiFenCard, *m_binder);
}

// Name, face number and card type must be filled before the card is written. The chip number is
// not demanded here, unlike in btnVisualCardClick; its column is passed along instead.
void TFrmHY_JFAgioCardDetail::btnIcWriteClick()
{
    icWriteInto({{EdtClientName->text(), QStringLiteral("请先输入客户姓名!")},
                 {EdtCardName->text(), QStringLiteral("请先输入卡面编号!")},
                 {CmbCardType->currentData().toString(), QStringLiteral("请先选择卡类型!")}},
                QStringLiteral("CardCode"), *m_binder);
}

void TFrmHY_JFAgioCardDetail::btnVisualCardClick()
{
    printVisualCard({{chipNumber(), QStringLiteral("请先输入卡号!")},
                     {EdtCardName->text(), QStringLiteral("请先输入卡面编号!")},
                     {EdtClientName->text(), QStringLiteral("请先输入客户姓名!")},
                     {CmbCardType->currentData().toString(), QStringLiteral("请先选择卡类型!")}},
                    [this] {
                        // Points come from the box and both dates from the row, so points typed
                        // but not yet saved are the ones printed. The two date lines are appended
                        // after those built by VisualCardPointsLines.
                        Dataset& rows = ctx().cwDm().qryJFAgioCardDetail;
                        const QString points = EdtJiFen->text().trimmed();
                        return VisualCardPointsLines(EdtClientName->text(), CmbCardType->currentText(),
                                                     EdtCardName->text(), points)
                               << QStringList{QStringLiteral("发卡日期:") + rows.text(QStringLiteral("CreateDate")),
                                           QStringLiteral("卡有效期:") + rows.text(QStringLiteral("EndDate"))};
                    });
}

// Closes the rows just for "Pre"; in the other case the list window still displays the same
// dataset.
void TFrmHY_JFAgioCardDetail::FormClose()
{
    TFrmHY_CardEditorBase::FormClose();
    if (OpenedFrom == QLatin1String("Pre"))
        ctx().cwDm().qryJFAgioCardDetail.close();
}

// ---- list

namespace {
// The order counts: the list's constructor hides a column by its position here.
QList<GridColumn> pointsColumns()
{
    return {{QStringLiteral("HotelID"), QStringLiteral("店号")},
            {QStringLiteral("CardTypeName"), QStringLiteral("卡类型")},
            {QStringLiteral("CardName"), QStringLiteral("卡面编号")},
            {QStringLiteral("CardCode"), QStringLiteral("卡芯编号")},
            {QStringLiteral("ClientName"), QStringLiteral("客户姓名")},
            {QStringLiteral("Birthday"), QStringLiteral("客户生日")},
            {QStringLiteral("Sex"), QStringLiteral("性别")},
            {QStringLiteral("Phone"), QStringLiteral("电话")},
            {QStringLiteral("XFSumMoney"), QStringLiteral("累计消费"), GridColumn::Money},
            {QStringLiteral("JiFen"), QStringLiteral("积分"), GridColumn::Money},
            {QStringLiteral("CreateDate"), QStringLiteral("发卡日期")},
            {QStringLiteral("AdviserName"), QStringLiteral("会籍顾问")},
            {QStringLiteral("PrvRealDate"), QStringLiteral("最近抵店")},
            {QStringLiteral("EndDate"), QStringLiteral("有效日期")}};
}
} // namespace

TFrmHY_JFAgioCard::TFrmHY_JFAgioCard(AppContext& ctx, QWidget* parent)
    : CardListWindow(ctx, ctx.cwDm().qryJFAgioCardDetail, pointsColumns(),
                     {QStringLiteral("CardName"), QStringLiteral("CardCode"), QStringLiteral("ClientName"),
                      QStringLiteral("Phone"), QStringLiteral("Fax"), QStringLiteral("HomePhone")},
                     QStringLiteral("积分折扣卡明细表"), parent),
      m_logic(ctx.cwDm().qryJFAgioCardDetail, qryImage)
{
    setObjectName(QStringLiteral("TFrmHY_JFAgioCard"));
    setWindowTitle(QStringLiteral("积分卡管理"));
    pgc->setTabText(0, QStringLiteral("积分卡管理"));
    // Index 3 is CardCode, counted from 0 in pointsColumns; moving a column there means changing
    // this number.
    DataGrid->setColumnHidden(3, true);
    // The subtotal caption borrows the Birthday column so that it stands right beside the row
    // count under Sex.
    DataGrid->setFooter(QStringLiteral("Birthday"), {GridFooter::Caption, QStringLiteral("小计:")});
    DataGrid->setFooter(QStringLiteral("Sex"), {GridFooter::Count});
    DataGrid->setFooter(QStringLiteral("XFSumMoney"), {GridFooter::Sum});
    DataGrid->setFooter(QStringLiteral("JiFen"), {GridFooter::Sum});
}

void TFrmHY_JFAgioCard::FormShow()
{
    CardListWindow::FormShow();
    // The branch code arrives through the callback, and the rows are opened from there.
    openBranchList([this](const QString& hotelId) { m_logic.OpenList(hotelId); });
}

void TFrmHY_JFAgioCard::OpenList(const QString& sql, const Params& params)
{
    EdtCardCode->clear();
    m_logic.OpenQuery(sql, params);
}

// "Pre" is replaced by an empty string on the way to the editor. Passed on, it would make the
// editor empty and later close the very rows this list is showing.
void TFrmHY_JFAgioCard::ShowEditor(const QString& mode)
{
    TFrmHY_JFAgioCardDetail dlg(ctx(), this);
    runEditor(dlg, mode, OpenedFrom == QLatin1String("Pre") ? QString() : OpenedFrom);
}

void TFrmHY_JFAgioCard::btnDelClick()
{
    // The result can be ignored because the messages have already been shown and the list stays
    // open either way.
    DeletePointsCard(*this, m_logic, rows);
}

void TFrmHY_JFAgioCard::btnQueryClick()
{
    runQuery(QStringLiteral("JiFenCard"), [this](const QString& sql, const Params& p) { OpenList(sql, p); });
}

} // namespace korvane
