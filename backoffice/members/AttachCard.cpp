/*
 * Lists, issues, edits and deletes supplementary cards that hang on a main recharge card. The list
 * and the editor share one dataset, qryAttachCard: the list opens it for a branch, and the editor
 * binds its boxes to the current record through a FieldBinder. AttachCardLogic works on that same
 * dataset, so values set in code need a binder refresh before the boxes show them. A main card's
 * number can be typed or read from a card; a reading goes through setMainChip(), which also looks
 * the main card up. Both windows delete through DeleteAttachedCard().
 */
#include "AttachCard.h"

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
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace korvane {

// Shared by both windows. True means that the card was deleted and the deletion logged; false
// covers an empty list, a new record not yet saved, a No to the question and a failed delete.
bool DeleteAttachedCard(TFrmPub_UntLogoForm& window, members::AttachCardLogic& logic, Dataset& rows)
{
    AppContext& ctx = window.ctx();
    if (rows.isEmpty() || rows.state() == Dataset::State::Insert)
        return false;
    if (!ctx.prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return false;
    // Pending edits are dropped first, so the log text below is built from the stored values and
    // not from something half typed.
    rows.cancel();
    // Put together before the delete, while the dataset still stands on the card's record.
    const QString memo = QStringLiteral("卡芯编号:") + rows.text(QStringLiteral("CardCode")) + u' ' +
                         QStringLiteral("卡面编号:") + rows.text(QStringLiteral("CardName")) + u' ' +
                         QStringLiteral("客户姓名:") + rows.text(QStringLiteral("ClientName")) +
                         QStringLiteral(" 充值副卡被删除");
    // A false result and a database error show the same message, but only the error goes to the
    // error log as well.
    try {
        if (!logic.DeleteCard()) {
            ctx.prompt().info(QStringLiteral("删除失败!"));
            return false;
        }
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("deleting an attached card"), e);
        ctx.prompt().info(QStringLiteral("删除失败!"));
        return false;
    }
    // Logged once the card is really gone.
    window.WriteOperateLog(QStringLiteral("HK"), memo, QStringLiteral("充值副卡"));
    return true;
}

// ---- editor

TFrmHY_AttachCardDetail::TFrmHY_AttachCardDetail(AppContext& ctx, QWidget* parent)
    : TFrmHY_CardEditorBase(ctx, QString::fromLatin1(cardkind::FuCard), parent),
      m_logic(ctx.cwDm().qryAttachCard, qryImage), m_binder(new FieldBinder(&ctx.cwDm().qryAttachCard, this))
{
    setObjectName(QStringLiteral("TFrmHY_AttachCardDetail"));
    setWindowTitle(QStringLiteral("充值卡副卡管理"));
    resize(1000, 640);
    // An edit of a stored card stays in the list's rows when the editor closes.
    setCloseKeepsEdits(true);
    buildToolbar(QString(), true, QStringLiteral("Esc 退出"));

    pgc->setTabText(0, QStringLiteral("基本信息"));
    auto* grid = new QGridLayout(TabSheet1);
    // Lays out three caption and field pairs to a row, in grid columns 0 to 5. The fourth field,
    // for example, starts row 1 in columns 0 and 1.
    int row = 0, col = 0;
    auto add = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
        if (++col == 3) {
            col = 0;
            ++row;
        }
        return w;
    };
    FieldBinder& b = *m_binder;
    auto text = [&](const QString& caption, const QString& name, const QString& field, bool ro = false) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(ro);
        b.bindText(e, field);
        add(caption, e);
        return e;
    };
    // The items are filled in before the combo is bound, so a code from the record can find its
    // entry.
    auto combo = [&](const QString& caption, const QString& name, const QString& field, const CodeItems& items) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        fillCodeCombo(c, items);
        b.bindCombo(c, field);
        add(caption, c);
        return c;
    };
    auto date = [&](const QString& caption, const QString& name, const QString& field) {
        auto* d = new QDateEdit;
        d->setObjectName(name);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        b.bindDate(d, field);
        add(caption, d);
    };
    EdtCardCode = text(QStringLiteral("副卡卡芯编号"), QStringLiteral("EdtCardCode"), QStringLiteral("CardCode"));
    EdtCardName = text(QStringLiteral("卡面编号"), QStringLiteral("EdtCardName"), QStringLiteral("CardName"));
    EdtSupCardCode = text(QStringLiteral("正卡卡芯编号"), QStringLiteral("EdtSupCardCode"), QStringLiteral("SupCardCode"));
    // Takes away the box's right-click menu, and with it the mouse way to paste a number.
    EdtSupCardCode->setContextMenuPolicy(Qt::NoContextMenu);
    // Created without a binding, unlike the other combos: FormShow() hands it to fillCardTypes()
    // together with the binder.
    CmbCardType = new QComboBox;
    CmbCardType->setObjectName(QStringLiteral("CmbCardType"));
    add(QStringLiteral("副卡类型"), CmbCardType);
    EdtClientName = text(QStringLiteral("客户姓名"), QStringLiteral("EdtClientName"), QStringLiteral("ClientName"));
    combo(QStringLiteral("性别"), QStringLiteral("CmbSex"), QStringLiteral("Sex"), PlainCodeItems({QStringLiteral("男"), QStringLiteral("女")}));
    date(QStringLiteral("出生日期"), QStringLiteral("EdtBirthday"), QStringLiteral("Birthday"));
    text(QStringLiteral("手机号码"), QStringLiteral("EdtPhone"), QStringLiteral("Phone"));
    text(QStringLiteral("座机电话"), QStringLiteral("EdtHomePhone"), QStringLiteral("HomePhone"));
    text(QStringLiteral("地址"), QStringLiteral("EdtAddress"), QStringLiteral("Address"));
    text(QStringLiteral("邮编"), QStringLiteral("EdtPostCode"), QStringLiteral("PostCode"));
    text(QStringLiteral("Email"), QStringLiteral("EdtEmailCode"), QStringLiteral("EmailCode"));
    combo(QStringLiteral("证件类型"), QStringLiteral("CmbPaperType"), QStringLiteral("PaperTypeID"), PlainCodeItems(CardPaperTypes()));
    text(QStringLiteral("证件号码"), QStringLiteral("EdtPaperTypeName"), QStringLiteral("PaperTypeName"));
    text(QStringLiteral("备注"), QStringLiteral("EdtMemo"), QStringLiteral("Memo"));
    date(QStringLiteral("办卡日期"), QStringLiteral("EdtCreateDate"), QStringLiteral("CreateDate"));
    date(QStringLiteral("有效日期"), QStringLiteral("EdtEndDate"), QStringLiteral("EndDate"));
    // The record holds a one-letter state: y for disabled, n for in use and g for reported lost.
    combo(QStringLiteral("卡状态"), QStringLiteral("CmbBlankOut"), QStringLiteral("isBlankOut"),
          {{QStringLiteral("禁用"), QStringLiteral("y")}, {QStringLiteral("使用"), QStringLiteral("n")},
           {QStringLiteral("挂失"), QStringLiteral("g")}});
    // The two password boxes aren't bound to the dataset. Their text reaches the logic only
    // through BtnSaveClick().
    EdtPassword = new QLineEdit;
    EdtPassword->setObjectName(QStringLiteral("EdtPassword"));
    EdtPassword->setEchoMode(QLineEdit::Password);
    add(QStringLiteral("副卡密码"), EdtPassword);
    EdtRepeatPassword = new QLineEdit;
    EdtRepeatPassword->setObjectName(QStringLiteral("EdtRepeatPassword"));
    EdtRepeatPassword->setEchoMode(QLineEdit::Password);
    add(QStringLiteral("副卡确认密码"), EdtRepeatPassword);
    text(QStringLiteral("操作员"), QStringLiteral("EdtOperator"), QStringLiteral("Operator"), true);

    auto* media = new QGridLayout;
    // Counts the buttons over both groups, four to a row. The four readers fill row 0, so the
    // first writer button lands in row 1, column 0.
    int m = 0;
    auto medium = [&](const QString& name, const QString& caption, std::function<void()> f) {
        media->addWidget(makeButton(name, caption, std::move(f)), m / 4, m % 4);
        ++m;
    };
    medium(QStringLiteral("btnCheckSuperCard"), QStringLiteral("验证正卡"), [this] { btnCheckSuperCardClick(); });
    medium(QStringLiteral("SpeedButton3"), QStringLiteral("读磁条卡"), [this] { SpeedButton3Click(); });
    medium(QStringLiteral("btnReadIcCard"), QStringLiteral("读IC卡  "), [this] { btnReadIcCardClick(); });
    medium(QStringLiteral("SpeedButton4"), QStringLiteral("读可视卡"), [this] { SpeedButton4Click(); });
    for (QPushButton* b : makeMediumWriters(QStringLiteral("写可视卡(TCP300)"))) {
        media->addWidget(b, m / 4, m % 4);
        ++m;
    }
    // The 21 fields above fill seven rows exactly, which leaves `row` at 7. The buttons go into
    // row 8 across all six columns, and row 9 takes the spare height.
    grid->addLayout(media, row + 1, 0, 1, 6);
    grid->setRowStretch(row + 2, 1);

    addPicturePage(QStringLiteral("客户照片"), false);
    addPicturePage(QStringLiteral("客户签名"), true);
    auto* person = new QWidget;
    person->setObjectName(QStringLiteral("TabSheet4"));
    auto* pg = new QGridLayout(person);
    // Two pairs to a row here: field 3 goes into row 1, columns 2 and 3. The 17 fields end in row
    // 8, so the stretch below falls on row 9.
    int n = 0;
    for (const auto& [caption, field] : QList<QPair<QString, QString>>{
             {QStringLiteral("身高/体重/身体"), QStringLiteral("HeightBMI")}, {QStringLiteral("三围"), QStringLiteral("SanWeiDu")},
             {QStringLiteral("血压"), QStringLiteral("XuYa")}, {QStringLiteral("脉搏"), QStringLiteral("MaiBo")},
             {QStringLiteral("QQ号码"), QStringLiteral("QQCode")}, {QStringLiteral("MSN号码"), QStringLiteral("MSNCode")},
             {QStringLiteral("职业"), QStringLiteral("ZhiYe")}, {QStringLiteral("生活习惯"), QStringLiteral("LifeXiGuan")},
             {QStringLiteral("籍贯"), QStringLiteral("JiGuan")}, {QStringLiteral("车牌号码"), QStringLiteral("CarCode")},
             {QStringLiteral("喜欢称呼"), QStringLiteral("ChengHu")}, {QStringLiteral("信仰"), QStringLiteral("XinYang")},
             {QStringLiteral("禁忌"), QStringLiteral("JinJi")}, {QStringLiteral("兴趣爱好"), QStringLiteral("XingQHH")},
             {QStringLiteral("星座"), QStringLiteral("XingZuo")}, {QStringLiteral("属相"), QStringLiteral("ShuXiang")},
             {QStringLiteral("血型"), QStringLiteral("XuXing")}}) {
        auto* e = new QLineEdit;
        // The object name is derived from the field, so HeightBMI becomes EdtHeightBMI. Renaming a
        // field here renames its box too.
        e->setObjectName(QStringLiteral("Edt") + field);
        b.bindText(e, field);
        pg->addWidget(new QLabel(caption), n / 2, (n % 2) * 2);
        pg->addWidget(e, n / 2, (n % 2) * 2 + 1);
        ++n;
    }
    pg->setRowStretch(n / 2 + 1, 1);
    pgc->addTab(person, QStringLiteral("相关信息"));
}

Dataset& TFrmHY_AttachCardDetail::cardRows()
{
    return ctx().cwDm().qryAttachCard;
}

QString TFrmHY_AttachCardDetail::chipNumber() const
{
    return EdtCardCode->text().trimmed();
}

void TFrmHY_AttachCardDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    guard([this] {
        fillCardTypes(CmbCardType, *m_binder);
        pgc->setCurrentIndex(0);
        applyNumberSettings({EdtCardCode, EdtSupCardCode}, EdtCardName);
        // Opened this way, the editor has no list behind it, so there are no neighbours to step
        // to. It reopens the shared dataset empty and sets the table and key itself, so that a new
        // card can be saved. FormClose() closes the dataset again.
        if (OpenedFrom == QLatin1String("Pre")) {
            btnPre->hide();
            btnNext->hide();
            Dataset& rows = ctx().cwDm().qryAttachCard;
            rows.close();
            rows.setUpdateTarget(QStringLiteral("HY_AttachCard"), {QStringLiteral("CardCode")});
            rows.openEmpty(QStringLiteral("HY_AttachCard"));
        }
        if (EditMode == QLatin1String("add"))
            InitNewAttachCard();
        else
            LoadAttachCardImages();
    });
}

// Used when the editor opens in "add" mode and again by the add button, so it must bring the form
// from any earlier card to a blank one.
void TFrmHY_AttachCardDetail::InitNewAttachCard()
{
    pgc->setCurrentIndex(0);
    m_logic.AppendNewCard(saveStamp(), ctx().clock().now());
    // The new record was appended in the dataset, so the boxes still show the previous one until
    // this refresh.
    m_binder->refresh();
    // With this setting at "r" the chip number can't be typed, so the box is disabled and the
    // focus goes to the face number.
    if (ReadIniValue(QStringLiteral("Member"), QStringLiteral("isCardCodeChange")) == QLatin1String("r")) {
        EdtCardCode->setEnabled(false);
        EdtCardName->setFocus();
    } else {
        EdtCardCode->setEnabled(true);
        EdtCardCode->setFocus();
    }
    LoadAttachCardImages();
}

// Runs when a stored card is opened, at the end of preparing a new one and as the follow-up step
// handed to runSave(), so pictures, number boxes and password boxes are brought in line with the
// record each time.
void TFrmHY_AttachCardDetail::LoadAttachCardImages()
{
    EdtClientName->setFocus();
    loadCardImages();
    showCardBoxes({EdtCardCode, EdtSupCardCode}, EdtPassword, EdtRepeatPassword);
}

// Returns true if the main card exists. An empty box is no error and returns false without a
// message.
bool TFrmHY_AttachCardDetail::btnCheckSuperCardClick()
{
    const QString main = EdtSupCardCode->text().trimmed();
    if (main.isEmpty())
        return false;
    // An empty optional means that there is no such card, which is different from a card whose
    // name is blank.
    const std::optional<QString> name = m_logic.MainCardName(main);
    if (!name) {
        ctx().prompt().info(QStringLiteral("充值卡中不存在该正卡卡号!"));
        return false;
    }
    Dataset& rows = ctx().cwDm().qryAttachCard;
    // The findings are only placed in the record, which has to be in edit state for that; they are
    // stored when the card is saved.
    rows.edit();
    rows.setValue(QStringLiteral("CardMode"), QString::fromLatin1(cardkind::IdCard));
    rows.setValue(QStringLiteral("SupCardName"), *name);
    return true;
}

void TFrmHY_AttachCardDetail::BtnSaveClick()
{
    // Nothing is checked or changed unless the head office connection is open.
    if (!headOfficeOpen())
        return;
    // The values are matched by position and are all strings, so a swapped pair would still
    // compile. The order is client name, face number, chip number, type code, password, repeated
    // password, main chip number.
    members::CardSaveInput in{EdtClientName->text(), EdtCardName->text(), EdtCardCode->text(),
                              CmbCardType->currentData().toString(), EdtPassword->text(),
                              EdtRepeatPassword->text(), EdtSupCardCode->text()};
    const QString refusal = members::AttachSaveCheck(in);
    if (!refusal.isEmpty()) {
        // Each message is paired with the box it concerns. The pairing goes by the text, so the
        // wording here must stay equal to what AttachSaveCheck() returns.
        showRefusal(refusal, {{QStringLiteral("请输入卡面编号!"), EdtCardCode},
                              {QStringLiteral("请输入副卡卡芯编号!"), EdtCardCode},
                              {QStringLiteral("两次密码输入不等,请重输!"), EdtRepeatPassword}});
        return;
    }
    members::AttachCardLogic::Save s;
    s.chipNo = EdtCardCode->text();
    s.mainChipNo = EdtSupCardCode->text();
    s.password = EdtPassword->text();
    s.repeat = EdtRepeatPassword->text();
    // The check above takes the type's code, while the save takes its displayed name.
    s.cardTypeName = CmbCardType->currentText();
    s.cardWritten = CardWritten == QLatin1String("y");
    s.pictures = pendingPictures();
    // The save step refers to `s` by reference, so it has to run before this method returns. The
    // last argument is the message for a card number that is already taken.
    runSave(
        QStringLiteral("saving an attached card"), [&] { return m_logic.SaveCard(s); },
        [this] { LoadAttachCardImages(); }, QStringLiteral("保存失败,副卡号重复!"));
}

void TFrmHY_AttachCardDetail::btnDelClick()
{
    // The editor closes only after a real deletion; a No or a failure leaves it open on the same
    // card.
    if (DeleteAttachedCard(*this, m_logic, ctx().cwDm().qryAttachCard))
        accept();
}

void TFrmHY_AttachCardDetail::btnAddClick()
{
    // A card with unsaved changes stays on screen with the message, because starting a new one
    // would replace it in the boxes.
    if (!refuseUnsaved(QStringLiteral("请先保存，再新增!")))
        InitNewAttachCard();
}

void TFrmHY_AttachCardDetail::btnCardScanClick()
{
    scanIdCard(cardkind::FuCard, *m_binder);
}

void TFrmHY_AttachCardDetail::btnIcWriteClick()
{
    // Each pair holds a required value and the message for when it is missing: a client name and a
    // card type are needed before a card is written.
    icWriteInto({{EdtClientName->text(), QStringLiteral("请输入持卡客户姓名!")},
                 {CmbCardType->currentData().toString(), QStringLiteral("请选择卡类型!")}},
                QStringLiteral("CardCode"), *m_binder);
}

void TFrmHY_AttachCardDetail::btnVisualCardClick()
{
    Dataset& rows = ctx().cwDm().qryAttachCard;
    const bool printed = printVisualCard(
        {{chipNumber(), QStringLiteral("请先输入卡号!")},
         {EdtClientName->text(), QStringLiteral("请先输入客户姓名!")},
         {EdtCardName->text(), QStringLiteral("请先输入卡面编号!")},
         {CmbCardType->currentData().toString(), QStringLiteral("请先选择卡类型!")}},
        [&] {
            // The printed lines are built in a callback, so they are read from the form when
            // printVisualCard() asks for them. The names come from the boxes, the two dates from
            // the record.
            return QStringList{QStringLiteral("客户姓名:") + EdtClientName->text().trimmed(),
                               QStringLiteral("会员卡种:") + CmbCardType->currentText(),
                               QStringLiteral("卡面编号:") + EdtCardName->text().trimmed(), QString(23, u'*'),
                               QStringLiteral("发卡时间:") + rows.text(QStringLiteral("CreateDate")),
                               QStringLiteral("卡有效期:") + rows.text(QStringLiteral("EndDate"))};
        });
    // Only a printed card takes its chip number as face number. The change is made in the record,
    // hence the refresh, and still has to be saved.
    if (printed) {
        rows.edit();
        rows.setValue(QStringLiteral("CardName"), chipNumber());
        m_binder->refresh();
    }
}

// The common end of the three card readers. The refresh has to come before the check, because
// btnCheckSuperCardClick() takes the number from the box and not from the record.
void TFrmHY_AttachCardDetail::setMainChip(const QString& number)
{
    Dataset& rows = ctx().cwDm().qryAttachCard;
    rows.edit();
    rows.setValue(QStringLiteral("SupCardCode"), number);
    m_binder->refresh();
    btnCheckSuperCardClick();
}

void TFrmHY_AttachCardDetail::SpeedButton3Click()
{
    // No value means that no number was read, and the main card already entered is then left
    // alone.
    if (const std::optional<QString> number = ReadMagCardNumber(ctx()))
        setMainChip(number->trimmed());
}

void TFrmHY_AttachCardDetail::SpeedButton4Click()
{
    // This reader reports a missing number as an empty string, not as an empty optional like the
    // other two.
    const QString number = ReadVisualCardNumber(ctx());
    if (!number.isEmpty())
        setMainChip(number.trimmed());
}

void TFrmHY_AttachCardDetail::btnReadIcCardClick()
{
    if (const std::optional<QString> number = ReadIcOrRfCardNumber(ctx()))
        setMainChip(number->trimmed());
}

void TFrmHY_AttachCardDetail::FormClose()
{
    TFrmHY_CardEditorBase::FormClose();
    // The dataset is closed only when FormShow() opened it for this editor. Otherwise it belongs
    // to the list, which goes on showing its rows.
    if (OpenedFrom == QLatin1String("Pre"))
        ctx().cwDm().qryAttachCard.close();
}

// ---- list

namespace {
// The order matters, because the list's constructor hides columns by position.
QList<GridColumn> attachColumns()
{
    return {{QStringLiteral("HotelID"), QStringLiteral("店号")},
            {QStringLiteral("CardTypeName"), QStringLiteral("卡类型")},
            {QStringLiteral("CardName"), QStringLiteral("副卡名(卡面编号)")},
            {QStringLiteral("CardCode"), QStringLiteral("副卡号(卡芯编号)")},
            {QStringLiteral("SupCardName"), QStringLiteral("正卡名(卡面编号)")},
            {QStringLiteral("SupCardCode"), QStringLiteral("正卡号(卡芯编号)")},
            {QStringLiteral("ClientName"), QStringLiteral("客户姓名")},
            {QStringLiteral("Birthday"), QStringLiteral("客户生日")},
            {QStringLiteral("Sex"), QStringLiteral("性别")},
            {QStringLiteral("Phone"), QStringLiteral("联系电话")},
            {QStringLiteral("CreateDate"), QStringLiteral("发卡日期")},
            {QStringLiteral("EndDate"), QStringLiteral("有效日期")},
            {QStringLiteral("Operator"), QStringLiteral("操作员")}};
}
} // namespace

TFrmHY_AttachCard::TFrmHY_AttachCard(AppContext& ctx, QWidget* parent)
    : CardListWindow(ctx, ctx.cwDm().qryAttachCard, attachColumns(),
                     {QStringLiteral("CardName"), QStringLiteral("CardCode"), QStringLiteral("ClientName"),
                      QStringLiteral("SupCardCode"), QStringLiteral("SupCardName"), QStringLiteral("Phone"),
                      QStringLiteral("Fax"), QStringLiteral("HomePhone")},
                     QStringLiteral("会员副卡明细表"), parent),
      m_logic(ctx.cwDm().qryAttachCard, qryImage)
{
    setObjectName(QStringLiteral("TFrmHY_AttachCard"));
    setWindowTitle(QStringLiteral("充值副卡管理"));
    pgc->setTabText(0, QStringLiteral("充值副卡"));
    // The export button gets a new object name, so a lookup by name has to use "SpeedButton2".
    btnExport->setObjectName(QStringLiteral("SpeedButton2"));
    btnQuery->hide();
    // Columns 3 and 5 are the chip numbers of the supplementary and the main card. They stay in
    // the column list but out of sight, and a column inserted before them would shift what is
    // hidden.
    DataGrid->setColumnHidden(3, true);
    DataGrid->setColumnHidden(5, true);
}

void TFrmHY_AttachCard::FormShow()
{
    CardListWindow::FormShow();
    // The callback receives the branch and loads that branch's cards into the shared dataset.
    openBranchList([this](const QString& hotelId) { m_logic.OpenList(hotelId); });
}

void TFrmHY_AttachCard::ShowEditor(const QString& mode)
{
    // The editor lives only for this call and works on the same dataset as the list, so it starts
    // on the row selected there.
    TFrmHY_AttachCardDetail dlg(ctx(), this);
    runEditor(dlg, mode, OpenedFrom);
}

void TFrmHY_AttachCard::btnDelClick()
{
    // The result isn't needed here, as the list stays open whether or not the card was deleted.
    DeleteAttachedCard(*this, m_logic, rows);
}

} // namespace korvane
