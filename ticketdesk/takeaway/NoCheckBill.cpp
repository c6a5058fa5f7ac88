/*
 * Lets the operator pick one unsettled bill and hands its number back to the caller. Showing the
 * window loads the bills once into m_rows; typing a seat then filters those rows in memory,
 * without another query. Enter, a double click or btnDel takes the current grid row, while Escape
 * gives up. The caller reads the outcome from Result ("y" or "n") and the chosen number from KTSN.
 */
#include "NoCheckBill.h"

#include "TakeawayBillLists.h"
#include "TakeawayRows.h"
#include "ui/TouchParts.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>

namespace korvane {

namespace {

struct OpenBillColumn {
    const char* field;
    const char* title;
};
// KTSN must stay the first entry: btnDelClick and shownBills read the bill number from column 0 of
// the grid.
const OpenBillColumn kOpenBillColumns[] = {{"KTSN", "流水号"},      {"DishCardSn", "卡座号"},
                           {"RiceMarketName", "班次"}, {"RealDate", "开单日期"},
                           {"OpenTime", "开单时间"}, {"Operator", "开单人"},
                           {"CurPosName", "Pos机"}};

} // namespace

TFrmXD_NoCheckBill::TFrmXD_NoCheckBill(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmXD_NoCheckBill"));
    setWindowTitle(QStringLiteral("取单"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    useTouchFont(this);
    btnDel->setText(QStringLiteral("Enter 下单"));
    BtnExit->setText(QStringLiteral("Esc 放弃"));
    BtnSave->setText(QString());
    BtnSave->hide();
    // One page: no tab to choose.
    pgc->tabBar()->hide();
    for (QPushButton* b : {btnDel, BtnExit})
        b->setMinimumSize(150, 56);

    auto* page = new QVBoxLayout(TabSheet1);
    auto* seat = new QHBoxLayout;
    seat->addWidget(new QLabel(QStringLiteral("卡座号"), TabSheet1));
    EdtDishCardSn = touchField(TabSheet1, QStringLiteral("EdtDishCardSn"));
    // With no input method, typed keys reach the field directly, so the filter follows each one
    // instead of waiting for a composition to be committed.
    EdtDishCardSn->setAttribute(Qt::WA_InputMethodEnabled, false);
    seat->addWidget(EdtDishCardSn);
    seat->addStretch();
    page->addLayout(seat);
    GroupBills = new QGroupBox(QStringLiteral("未结帐"), TabSheet1);
    GroupBills->setObjectName(QStringLiteral("GroupBills"));
    auto* group = new QVBoxLayout(GroupBills);
    BillGrid = new QTableWidget(GroupBills);
    BillGrid->setObjectName(QStringLiteral("BillGrid"));
    BillGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BillGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    BillGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    BillGrid->verticalHeader()->hide();
    BillGrid->verticalHeader()->setDefaultSectionSize(44);
    // Set before the labels, because setHorizontalHeaderLabels fills only columns that already
    // exist.
    BillGrid->setColumnCount(int(std::size(kOpenBillColumns)));
    QStringList titles;
    for (const OpenBillColumn& c : kOpenBillColumns)
        titles << QString::fromUtf8(c.title);
    BillGrid->setHorizontalHeaderLabels(titles);
    BillGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    BillGrid->horizontalHeader()->setStretchLastSection(true);
    group->addWidget(BillGrid);
    page->addWidget(GroupBills, 1);
    resize(1000, 620);

    connect(EdtDishCardSn, &QLineEdit::textChanged, this, [this] { EdtDishCardSnChange(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(BillGrid, &QTableWidget::cellDoubleClicked, this, [this] { btnDelClick(); });
}

void TFrmXD_NoCheckBill::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // Reset on each showing, so an earlier "y" and its number cannot be read as a new choice.
    Result = QStringLiteral("n");
    KTSN.clear();
    guard([this] {
        m_rows = loadUnsettledBills(ctx().branch(), ctx().moduleCode());
        // Called directly because textChanged fires only on a change: seat text kept from an
        // earlier showing would otherwise leave the old rows in the grid.
        EdtDishCardSnChange();
    });
    BillGrid->setFocus();
}

void TFrmXD_NoCheckBill::EdtDishCardSnChange()
{
    // Holds indexes into m_rows, not rows: with {2, 5}, grid row 1 shows m_rows[5].
    const QList<int> shown = rowsWithSeat(m_rows, EdtDishCardSn->text().trimmed());
    BillGrid->setRowCount(int(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        const QVariantMap& row = m_rows[shown[r]];
        for (int c = 0; c < int(std::size(kOpenBillColumns)); ++c)
            BillGrid->setItem(r, c, new QTableWidgetItem(rowText(row, kOpenBillColumns[c].field)));
    }
    // Preselects the first match, so Enter can take it without an arrow key.
    if (!shown.isEmpty())
        BillGrid->selectRow(0);
}

// Reads the grid, so the numbers follow the current filter and display order.
QStringList TFrmXD_NoCheckBill::shownBills() const
{
    QStringList out;
    for (int r = 0; r < BillGrid->rowCount(); ++r)
        out << BillGrid->item(r, 0)->text();
    return out;
}

void TFrmXD_NoCheckBill::btnDelClick()
{
    // With no bill listed the window stays open and Result is untouched.
    if (BillGrid->rowCount() == 0)
        return;
    // currentRow is -1 when no cell is current; that becomes 0, the first bill.
    const int row = qMax(0, BillGrid->currentRow());
    KTSN = BillGrid->item(row, 0)->text();
    Result = QStringLiteral("y");
    accept();
}

void TFrmXD_NoCheckBill::BtnExitClick()
{
    Result = QStringLiteral("n");
    KTSN.clear();
    reject();
}

bool TFrmXD_NoCheckBill::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys of other windows, and those pressed while a popup is open, go to the base class.
    if (event->type() == QEvent::KeyPress && w && w->window() == this &&
        !QApplication::activePopupWidget()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (!BillGrid->hasFocus())
                BillGrid->setFocus();
            // The key still goes to the widget it was sent to, so a press in the seat field only
            // moves the focus and the next one changes the row.
            return false;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnDelClick();
            // Consumed, so Enter takes the bill even when BtnExit has the focus.
            return true;
        }
        // Handled ahead of QDialog's own Escape, so that Result and KTSN are reset before the
        // window closes.
        if (key == Qt::Key_Escape) {
            BtnExitClick();
            return true;
        }
    }
    return TFrmPub_UntPopWin::eventFilter(watched, event);
}

} // namespace korvane
