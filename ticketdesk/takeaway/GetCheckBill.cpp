/*
 * Lists settled bills in the upper grid and the lines of the current one in the lower grid, and
 * returns the bill picked for a new checkout. FormShow builds the lookup from BusinessDate, so the
 * caller must set that date before the form is shown. The day's list and the search by number both
 * end in showBills, which replaces m_bills; grid row r is always m_bills[r], and the line view and
 * the choice depend on that. The caller reads Result and KTSN once the dialog has closed.
 */
#include "GetCheckBill.h"

#include "TakeawayBill.h"
#include "TakeawayRows.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "ui/KeyAudit.h"
#include "ui/TouchParts.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>

namespace korvane {

namespace {

// How a column shows: text as stored, an amount "0.00", or a number in its shortest form
// (the two databases store the same number differently).
enum class SettledShown { Text, Amount, Number };
struct SettledColumn {
    const char* field;
    const char* title;
    SettledShown shown;
};
// The order here is the column order on screen. Titles and cells are both taken from this table,
// so a column is added or moved in one place, but its field must exist in the rows that
// SettledBillLookup returns.
const SettledColumn kBillColumns[] = {
    {"CKSN", "结帐单号", SettledShown::Text},          {"DishCardSn", "卡座号", SettledShown::Text},
    {"RiceMarketName", "班次", SettledShown::Text},     {"RealMoney", "应收金额", SettledShown::Number},
    {"InGiftsMoney", "收赠劵", SettledShown::Number},   {"OutGiftsMoney", "免找赠券", SettledShown::Amount},
    {"InvoiceMoney", "发票", SettledShown::Number},     {"FeeMoney", "小费", SettledShown::Amount},
    {"Operator", "收银员", SettledShown::Text},         {"XFDateTime", "日期", SettledShown::Text},
    {"CheckoutTime", "时间", SettledShown::Text},       {"CheckOutTimes", "次数", SettledShown::Number},
    {"CurPosName", "Pos机", SettledShown::Text}};
const SettledColumn kLineColumns[] = {
    {"isCancel", "取消?", SettledShown::Text},     {"isGive", "赠送?", SettledShown::Text},
    {"isCheckOut", "结帐?", SettledShown::Text},   {"DishSN", "项目编码", SettledShown::Text},
    {"DishName", "项目名称", SettledShown::Text},  {"UnitID", "单位", SettledShown::Text},
    {"Price", "单价", SettledShown::Amount},       {"Number", "数量", SettledShown::Number},
    {"AgioRate", "折扣率", SettledShown::Number},  {"SalerName", "推销员", SettledShown::Text},
    {"Operator", "下单员", SettledShown::Text},    {"DishMemo", "备注", SettledShown::Text},
    {"BuyDishTime", "时间", SettledShown::Text}};

QTableWidget* settledGrid(QWidget* parent, const QString& name, const SettledColumn* columns, int count)
{
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QString::fromUtf8(columns[i].title);
    return readOnlyTouchTable(parent, name, titles);
}

// The columns and count must be those the grid was built with. setItem hands the new cell to the
// table, which deletes the one it replaces. A stored 12.5 shows as 12.50 in an Amount column,
// while a Number column drops needless zeros.
void fillSettled(QTableWidget* g, const QList<QVariantMap>& rows, const SettledColumn* columns, int count)
{
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < count; ++c) {
            const SettledColumn& col = columns[c];
            const QString v = col.shown == SettledShown::Amount ? rowMoney(rows[r], col.field).toString(2)
                              : col.shown == SettledShown::Number ? shortNumber(rowMoney(rows[r], col.field))
                                                           : rowText(rows[r], col.field);
            g->setItem(r, c, new QTableWidgetItem(v));
        }
}

} // namespace

TFrmXD_GetCheckBill::TFrmXD_GetCheckBill(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmXD_GetCheckBill"));
    setWindowTitle(QStringLiteral("查单"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Enter searches or chooses in eventFilter, so it must not also move the focus.
    setEnterMovesFocus(false);
    useTouchFont(this);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    BtnOK = touchButton(this, QStringLiteral("BtnOK"), QStringLiteral("调单重结帐"), 160, 56);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("取消"), 120, 56);
    EdtCKSN = touchField(this, QStringLiteral("EdtCKSN"));
    EdtCKSN->setAttribute(Qt::WA_InputMethodEnabled, false);
    top->addWidget(BtnOK);
    top->addWidget(BtnExit);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("结帐单号"), this));
    top->addWidget(EdtCKSN, 1);
    root->addLayout(top);
    GroupBills = new QGroupBox(QStringLiteral("查单"), this);
    GroupBills->setObjectName(QStringLiteral("GroupBills"));
    auto* bills = new QVBoxLayout(GroupBills);
    billGrid = settledGrid(GroupBills, QStringLiteral("billGrid"), kBillColumns, int(std::size(kBillColumns)));
    bills->addWidget(billGrid);
    root->addWidget(GroupBills, 1);
    GroupLines = new QGroupBox(this);
    GroupLines->setObjectName(QStringLiteral("GroupLines"));
    auto* lines = new QVBoxLayout(GroupLines);
    lineGrid = settledGrid(GroupLines, QStringLiteral("lineGrid"), kLineColumns, int(std::size(kLineColumns)));
    lines->addWidget(lineGrid);
    root->addWidget(GroupLines, 1);
    resize(1240, 700);

    connect(BtnOK, &QPushButton::clicked, this, [this] { guard([this] { BtnOKClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    connect(billGrid, &QTableWidget::cellDoubleClicked, this, [this] { guard([this] { BtnOKClick(); }); });
    // The signal also comes while the grid is being filled, when rows and m_bills are not ready
    // for a line query; m_loading holds it back until showBills is done.
    connect(billGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_loading)
            guard([this, row] { showLinesOf(row); });
    });
}

void TFrmXD_GetCheckBill::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // The outcome is reset at each showing, so a form shown again cannot report the bill chosen
    // last time.
    Result = QStringLiteral("n");
    KTSN.clear();
    QString operatorName;
    Dataset& op = ctx().pubDm().qryLogin;
    if (op.isOpen() && !op.isEmpty())
        operatorName = op.text(QStringLiteral("EmployeName")).trimmed();
    // A new lookup at each showing takes up the current BusinessDate. The operator's name stays
    // empty when no login row is open.
    m_lookup = std::make_unique<SettledBillLookup>(ctx().branch(), ctx().moduleCode(),
                                                   operatorName, BusinessDate);
    guard([this] { showBills(m_lookup->loadDay()); });
}

void TFrmXD_GetCheckBill::showBills(QList<QVariantMap> bills)
{
    m_bills = std::move(bills);
    m_loading = true;
    fillSettled(billGrid, m_bills, kBillColumns, int(std::size(kBillColumns)));
    if (!m_bills.isEmpty())
        billGrid->selectRow(0);
    m_loading = false;
    // The lines are loaded once here because the selection made above was silenced. An empty list
    // passes -1, which clears the title and the lower grid.
    showLinesOf(m_bills.isEmpty() ? -1 : 0);
}

void TFrmXD_GetCheckBill::showLinesOf(int row)
{
    if (row < 0 || row >= m_bills.size()) {
        GroupLines->setTitle(QString());
        lineGrid->setRowCount(0);
        return;
    }
    GroupLines->setTitle(QStringLiteral("当前单号:") + rowText(m_bills[row], "CKSN"));
    fillSettled(lineGrid, m_lookup->linesOf(rowText(m_bills[row], "KTSN")), kLineColumns,
         int(std::size(kLineColumns)));
}

void TFrmXD_GetCheckBill::EdtCKSNEnter()
{
    // The result replaces the day's list, so a number without a match leaves both grids empty.
    showBills(m_lookup->findByNumber(EdtCKSN->text().trimmed()));
}

void TFrmXD_GetCheckBill::BtnOKClick()
{
    if (m_bills.isEmpty()) {
        ctx().prompt().warn(QStringLiteral("单据为空!"));
        return;
    }
    // With no current cell currentRow is -1, and the clamp then takes row 0. The empty list was
    // turned away above, so the upper bound is never negative.
    const QVariantMap& bill = m_bills[qBound(0, billGrid->currentRow(), int(m_bills.size()) - 1)];
    // Another cashier's bill, or another day's, is settled again only with an approval.
    if (m_lookup->needsApproval(bill) &&
        !RequestKeyAudit(ctx(), QStringLiteral("ReCheckout"), this).approved())
        return;
    // Set after the approval, so a refused one leaves the dialog open with Result still "n".
    KTSN = rowText(bill, "KTSN");
    Result = QStringLiteral("y");
    accept();
}

void TFrmXD_GetCheckBill::BtnExitClick()
{
    KTSN.clear();
    Result = QStringLiteral("n");
    reject();
}

// Handles key presses for widgets of this window, and stands back while a popup is open. Returning
// true swallows the key; whatever is not handled goes to the base form.
bool TFrmXD_GetCheckBill::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && w && w->window() == this &&
        !QApplication::activePopupWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // False lets the arrow go on to the widget it was sent to; once the grid has the focus,
        // arrows move its current row and the lines follow.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            if (!billGrid->hasFocus())
                billGrid->setFocus();
            return false;
        }
        // This test must come before the general Enter below, or Enter in the number field would
        // take the current bill instead of searching.
        if (enter && w == EdtCKSN) {
            guard([this] { EdtCKSNEnter(); });
            return true;
        }
        // A plus sign chooses the bill from the number field too, so it is never typed there.
        if (enter || key->text() == u"+") {
            guard([this] { BtnOKClick(); });
            return true;
        }
        // Escape takes the same way out as the button, which clears KTSN as well as closing the
        // dialog.
        if (key->key() == Qt::Key_Escape) {
            BtnExitClick();
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
