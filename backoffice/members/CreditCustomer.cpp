/*
 * Edits, lists and deletes credit customers, whose rows both windows share through the one dataset
 * ctx.cwDm().qryGuazhang. The list opens rows by branch or by query and starts the editor on the
 * current one; the editor binds its boxes to that row, so a new customer is appended there too.
 * Saving goes from a check of name and rate to CreditCustomerLogic, which works on the same
 * dataset and on qryImage. Both windows delete through one free function, which needs the head
 * office connection and writes the operate log after success.
 */
#include "CreditCustomer.h"

#include "CardFormLayout.h"
#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "services/CardRules.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace korvane {

// The amounts are tested twice: here on the loaded row, to spare the operator a pointless
// question, and again inside DeleteCustomer on the database, since the loaded row may be old. Each
// early return leaves the customer in place and, after the first one, comes with a message or the
// operator's own refusal.
bool DeleteCreditCustomer(TFrmPub_UntLogoForm& window, members::CreditCustomerLogic& logic, Dataset& rows)
{
    AppContext& ctx = window.ctx();
    // A row still being inserted has nothing stored to delete, so it is left to the editor.
    if (rows.isEmpty() || rows.state() == Dataset::State::Insert)
        return false;
    // One text serves both refusals, the one from the loaded row and the one from the database, so
    // the operator sees the same reason either way.
    const QString owes = QStringLiteral("挂帐金额不等于零,不能删除!");
    // An advance paid is money the customer holds, as a negative debt once was.
    if (!rows.money(QStringLiteral("GuazhangMoney")).isZero() ||
        !rows.money(QStringLiteral("YFKMoney")).isZero()) {
        ctx.prompt().info(owes);
        return false;
    }
    if (!ctx.prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return false;
    // The customer is deleted on the head office database, so without that connection the row and
    // its pending edit are left untouched.
    if (!ctx.pubDm().openHeadOffice()) {
        ctx.prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
        return false;
    }
    // Pending edits are dropped before the key and name are read, so the delete and the log text
    // use the row's own values and not something typed but never saved.
    rows.cancel();
    const QString key = rows.text(QStringLiteral("WldwID"));
    const QString memo = QStringLiteral("挂帐卡号:") + key + u' ' + QStringLiteral("挂帐客户:") +
                         rows.text(QStringLiteral("UnitName")) + QStringLiteral(" 被删除");
    members::CreditCustomerLogic::DeleteOutcome outcome;
    // Only DbError is handled here; it is logged with its context and becomes a plain failure
    // message. Any other exception passes to the caller.
    try {
        outcome = logic.DeleteCustomer(key);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("deleting a credit customer"), e);
        ctx.prompt().info(QStringLiteral("删除失败!"));
        return false;
    }
    // Reached when the loaded row showed zero amounts but the database no longer does, for example
    // after a charge booked at a checkout in the meantime.
    if (outcome == members::CreditCustomerLogic::DeleteOutcome::OwesMoney) {
        ctx.prompt().info(owes);
        return false;
    }
    // The customer was already missing from the database. This counts as a failed delete, so no
    // log entry is written and the editor stays open.
    if (outcome == members::CreditCustomerLogic::DeleteOutcome::Gone) {
        ctx.prompt().info(QStringLiteral("删除失败!"));
        return false;
    }
    // Logged once the customer is really gone.
    window.WriteOperateLog(QStringLiteral("HK"), memo, QStringLiteral("挂帐客户"));
    return true;
}

// ---- editor

TFrmHY_GuazhangDetail::TFrmHY_GuazhangDetail(AppContext& ctx, QWidget* parent)
    : TFrmHY_CardEditorBase(ctx, QString::fromLatin1(cardkind::GuaZhang), parent),
      m_logic(ctx.cwDm().qryGuazhang, qryImage), m_binder(new FieldBinder(&ctx.cwDm().qryGuazhang, this))
{
    setObjectName(QStringLiteral("TFrmHY_GuazhangDetail"));
    setWindowTitle(QStringLiteral("签约挂帐管理"));
    resize(1000, 640);
    buildToolbar(QStringLiteral("    >> 所有的输入不能包含 | 字符 "), false, QStringLiteral("退出"));

    pgc->setTabText(0, QStringLiteral("基本信息"));
    CardFormLayout f(TabSheet1, *m_binder);
    EdtWldwID = f.text(QStringLiteral("挂帐卡号"), QStringLiteral("EdtWldwID"), QStringLiteral("WldwID"));
    // Without its own context menu the box offers no right-click paste for the card number.
    EdtWldwID->setContextMenuPolicy(Qt::NoContextMenu);
    EdtWldwID->setToolTip(QStringLiteral("*卡号要唯一,编号为字母和数字"));
    EdtUnitName = f.text(QStringLiteral("挂帐姓名"), QStringLiteral("EdtUnitName"), QStringLiteral("UnitName"));
    f.text(QStringLiteral("联系人"), QStringLiteral("EdtLinkman"), QStringLiteral("Linkman"));
    f.text(QStringLiteral("手机号码"), QStringLiteral("EdtPhone"), QStringLiteral("Phone"));
    f.text(QStringLiteral("座机电话"), QStringLiteral("EdtHomePhone"), QStringLiteral("HomePhone"));
    f.text(QStringLiteral("传真"), QStringLiteral("EdtFax"), QStringLiteral("Fax"));
    f.text(QStringLiteral("电子邮件"), QStringLiteral("EdtEmail"), QStringLiteral("Email"));
    f.text(QStringLiteral("地址"), QStringLiteral("EdtAddress"), QStringLiteral("Address"));
    f.text(QStringLiteral("邮编"), QStringLiteral("EdtPostCode"), QStringLiteral("PostCode"));
    EdtAgioRate = f.money(QStringLiteral("折扣率"), QStringLiteral("EdtAgioRate"), QStringLiteral("AgioRate"));
    EdtAgioRate->setToolTip(QStringLiteral("<=1"));
    f.money(QStringLiteral("挂帐上限"), QStringLiteral("EdtLimitMoney"), QStringLiteral("LimitMoney"));
    f.money(QStringLiteral("挂帐金额"), QStringLiteral("EdtGuazhangMoney"), QStringLiteral("GuazhangMoney"), true);
    f.money(QStringLiteral("累计消费"), QStringLiteral("EdtXFSumMoney"), QStringLiteral("XFSumMoney"), true);
    f.money(QStringLiteral("积分"), QStringLiteral("EdtJiFen"), QStringLiteral("JiFen"), true);
    // The choice is stored as the text "0" or "1"; AppendNewCustomer starts a customer with "1",
    // which selects the second button.
    f.radio(QStringLiteral("积分"), QStringLiteral("RgCalJiFen"), QStringLiteral("isCalJiFenAndAgio"),
            {{QStringLiteral("不积分"), QStringLiteral("0")}, {QStringLiteral("参与积分"), QStringLiteral("1")}});
    f.date(QStringLiteral("签约日期"), QStringLiteral("EdtCreateDate"), QStringLiteral("CreateDate"));
    f.date(QStringLiteral("挂帐个人生日"), QStringLiteral("EdtBirthday"), QStringLiteral("Birthday"));
    f.text(QStringLiteral("担保人"), QStringLiteral("EdtGdCardNo"), QStringLiteral("GdCardNo"));
    f.text(QStringLiteral("开户银行"), QStringLiteral("EdtBankName"), QStringLiteral("BankName"));
    f.text(QStringLiteral("银行帐号"), QStringLiteral("EdtBankAccount"), QStringLiteral("BankAccount"));
    // The bank's address lives in the column MoneyInOut, so that column holds text here and must
    // not be read as an amount.
    f.text(QStringLiteral("开户银行地址"), QStringLiteral("EdtMoneyInOut"), QStringLiteral("MoneyInOut"));
    f.text(QStringLiteral("税号"), QStringLiteral("EdtShuihao"), QStringLiteral("Shuihao"));
    f.text(QStringLiteral("币种"), QStringLiteral("EdtMoneyType"), QStringLiteral("MoneyType"));
    f.combo(QStringLiteral("证件类型"), QStringLiteral("CmbPaperType"), QStringLiteral("PaperTypeID"),
            PlainCodeItems(CardPaperTypes()));
    f.text(QStringLiteral("证件号码"), QStringLiteral("EdtPaperTypeName"), QStringLiteral("PaperTypeName"));
    f.text(QStringLiteral("最近消费日期"), QStringLiteral("EdtPrvRealDate"), QStringLiteral("PrvRealDate"), true);
    // The picker call fills this pointer with its button, so the connect has to come after it.
    QPushButton* adviser = nullptr;
    f.picker(QStringLiteral("会籍顾问"), QStringLiteral("EdtAdviserName"), QStringLiteral("AdviserName"),
             QStringLiteral("btnAdviserName"), &adviser);
    connect(adviser, &QPushButton::clicked, this, [this] { guard([this] { btnAdviserNameClick(); }); });
    f.text(QStringLiteral("操作员"), QStringLiteral("EdtOperator"), QStringLiteral("Operator"), true);
    f.text(QStringLiteral("备注"), QStringLiteral("EdtMemo"), QStringLiteral("Memo"));
    f.newRow();
    // The sign matters: a negative GuazhangMoney is money the customer has paid ahead. The delete
    // therefore tests for zero and not for a positive debt.
    auto* hint = new QLabel(QStringLiteral("★挂帐金额为负，表示客户已经预交了消费的预付款★"));
    hint->setObjectName(QStringLiteral("LblPrepaid"));
    // The hint goes below the last field row and spans six columns. The row after it takes the
    // spare height, which keeps the fields together at the top.
    f.grid()->addWidget(hint, f.row() + 1, 0, 1, 6);
    f.grid()->setRowStretch(f.row() + 2, 1);

    addPicturePage(QStringLiteral("客户照片"), false);
    addPicturePage(QStringLiteral("客户签名"), true);
    auto* person = new QWidget;
    person->setObjectName(QStringLiteral("TabSheet4"));
    // The personal page uses the same binder as the first page, so one refresh fills both.
    BuildPersonalPage(person, *m_binder);
    pgc->addTab(person, QStringLiteral("相关信息"));
}

Dataset& TFrmHY_GuazhangDetail::cardRows()
{
    return ctx().cwDm().qryGuazhang;
}

// Taken from the box and not from the row, so a number just typed already counts; surrounding
// blanks are removed.
QString TFrmHY_GuazhangDetail::chipNumber() const
{
    return EdtWldwID->text().trimmed();
}

// Any EditMode other than "add" shows the row that is current in the shared dataset. The binder is
// refreshed before the branch for that row and again after it, because adding a customer moves to
// a different row.
void TFrmHY_GuazhangDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    guard([this] {
        pgc->setCurrentIndex(0);
        m_binder->refresh();
        if (EditMode == QLatin1String("add"))
            InitNewCreditCustomer();
        else
            LoadCardImages();
        m_binder->refresh();
    });
}

void TFrmHY_GuazhangDetail::InitNewCreditCustomer()
{
    // The first page comes to the front first, since the number box that gets the focus at the end
    // sits on it.
    pgc->setCurrentIndex(0);
    // The row has to exist before the refresh and the picture loading, which both work from the
    // current row.
    m_logic.AppendNewCustomer(saveStamp(), ctx().clock().now());
    m_binder->refresh();
    LoadCardImages();
    EdtWldwID->setFocus();
}

// The two null arguments stand where the member editor passes its password boxes; a credit
// customer has none.
void TFrmHY_GuazhangDetail::LoadCardImages()
{
    loadCardImages();
    showCardBoxes({EdtWldwID}, nullptr, nullptr);
}

// Checks run from cheap to costly: connection, a row to save, then name and rate. Nothing is
// written until all of them pass, and a refusal leaves the operator in the window with the focus
// on the box to correct.
void TFrmHY_GuazhangDetail::BtnSaveClick()
{
    if (!headOfficeOpen())
        return;
    Dataset& rows = ctx().cwDm().qryGuazhang;
    if (rows.isEmpty())
        return;
    const QString refusal = members::CreditSaveCheck(EdtUnitName->text(), rows);
    // The box to focus is chosen by the wording: a refusal starting with "折扣率" belongs to the
    // rate, anything else to the name. Rewording the rate message would send the focus to the
    // wrong box.
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        (refusal.startsWith(QStringLiteral("折扣率")) ? EdtAgioRate : EdtUnitName)->setFocus();
        return;
    }
    // Only the number and the pictures travel in this struct; the remaining fields are already in
    // the dataset row through the binder.
    members::CreditCustomerLogic::Save s;
    s.cardNo = EdtWldwID->text();
    s.pictures = pendingPictures();
    // The save lambda holds s by reference, so it must run before this method returns. The second
    // lambda reloads pictures and boxes from the row as saved.
    runSave(
        QStringLiteral("saving a credit customer"), [&] { return m_logic.SaveCustomer(s); },
        [this] {
            LoadCardImages();
            m_binder->refresh();
        },
        QStringLiteral("保存失败,卡号重复!"));
}

// The window closes only after a real delete; a refusal, a "no" or a failure keeps it open on the
// customer.
void TFrmHY_GuazhangDetail::btnDelClick()
{
    if (DeleteCreditCustomer(*this, m_logic, ctx().cwDm().qryGuazhang))
        accept();
}

// A new row is started only when refuseUnsaved lets it through, so unsaved input is not lost to
// the append.
void TFrmHY_GuazhangDetail::btnAddClick()
{
    if (!refuseUnsaved(QStringLiteral("请先保存，再新增!")))
        InitNewCreditCustomer();
}

// ---- list

namespace {
// The footers set in the list's constructor name their columns by these field names, so a field
// renamed or removed here needs the same change there.
QList<GridColumn> creditColumns()
{
    return {{QStringLiteral("HotelID"), QStringLiteral("店号")},
            {QStringLiteral("WldwID"), QStringLiteral("挂帐卡号")},
            {QStringLiteral("UnitName"), QStringLiteral("单位名称/个人姓名")},
            {QStringLiteral("Birthday"), QStringLiteral("挂帐个人生日")},
            {QStringLiteral("Phone"), QStringLiteral("联系电话")},
            {QStringLiteral("Linkman"), QStringLiteral("联系人")},
            {QStringLiteral("LimitMoney"), QStringLiteral("挂帐上限"), GridColumn::Money},
            {QStringLiteral("AgioRate"), QStringLiteral("折扣率"), GridColumn::Money},
            {QStringLiteral("XFSumMoney"), QStringLiteral("累计消费"), GridColumn::Money},
            {QStringLiteral("GuazhangMoney"), QStringLiteral("挂帐金额"), GridColumn::Money},
            {QStringLiteral("JiFen"), QStringLiteral("积分"), GridColumn::Money},
            {QStringLiteral("CreateDate"), QStringLiteral("签约日期")}};
}
} // namespace

// Fax and HomePhone are in the second field list although the grid has no column for them.
TFrmHY_Guazhang::TFrmHY_Guazhang(AppContext& ctx, QWidget* parent)
    : CardListWindow(ctx, ctx.cwDm().qryGuazhang, creditColumns(),
                     {QStringLiteral("WldwID"), QStringLiteral("UnitName"), QStringLiteral("Phone"), QStringLiteral("Fax"),
                      QStringLiteral("HomePhone")},
                     QStringLiteral("签约挂帐客户明细表"), parent),
      m_logic(ctx.cwDm().qryGuazhang, qryImage)
{
    setObjectName(QStringLiteral("TFrmHY_Guazhang"));
    setWindowTitle(QStringLiteral("挂帐客户管理"));
    pgc->setTabText(0, QStringLiteral("挂帐管理"));
    // The caption, the count and the first sum sit in neighbouring columns (Phone, Linkman,
    // LimitMoney) and read as one line. AgioRate gets no sum, since adding up rates means nothing.
    DataGrid->setFooter(QStringLiteral("Phone"), {GridFooter::Caption, QStringLiteral("小计:")});
    DataGrid->setFooter(QStringLiteral("Linkman"), {GridFooter::Count});
    DataGrid->setFooter(QStringLiteral("LimitMoney"), {GridFooter::Sum});
    DataGrid->setFooter(QStringLiteral("XFSumMoney"), {GridFooter::Sum});
    DataGrid->setFooter(QStringLiteral("GuazhangMoney"), {GridFooter::Sum});
    DataGrid->setFooter(QStringLiteral("JiFen"), {GridFooter::Sum});
}

void TFrmHY_Guazhang::FormShow()
{
    CardListWindow::FormShow();
    openBranchList([this](const QString& hotelId) { m_logic.OpenList(hotelId); });
}

// The number box is emptied because the rows about to appear come from the query and not from a
// number typed there.
void TFrmHY_Guazhang::OpenList(const QString& sql, const Params& params)
{
    EdtCardCode->clear();
    m_logic.OpenQuery(sql, params);
}

// The editor lives on the stack, so runEditor has to be finished with it on return. It works on
// the list's own dataset, which is why its changes need no copying back.
void TFrmHY_Guazhang::ShowEditor(const QString& mode)
{
    TFrmHY_GuazhangDetail dlg(ctx(), this);
    runEditor(dlg, mode, OpenedFrom);
}

// The result is ignored because the list stays open whether or not the row went.
void TFrmHY_Guazhang::btnDelClick()
{
    DeleteCreditCustomer(*this, m_logic, rows);
}

void TFrmHY_Guazhang::btnQueryClick()
{
    runQuery(QStringLiteral("GuaZhang"), [this](const QString& sql, const Params& p) { OpenList(sql, p); });
}

} // namespace korvane
