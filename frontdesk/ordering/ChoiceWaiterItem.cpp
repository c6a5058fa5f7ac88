/*
 * Shows the services in a read-only grid and hands the chosen one to the logic object, which does
 * the reading and the writing. BuyItemLsh must be set before the dialog is shown, because FormShow
 * builds the title from it and btnOkClick passes it on as the line to change. Grid row r stands
 * for m_items[r], so the two are filled together and the grid must stay unsorted. Button, double
 * click and keys meet in btnOkClick, and Saved tells the caller afterwards whether the line
 * changed.
 */
#include "ChoiceWaiterItem.h"

#include "ui/TouchParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

TFrmSN_ChoiceWaiterItem::TFrmSN_ChoiceWaiterItem(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmSN_ChoiceWaiterItem"));
    setWindowTitle(QStringLiteral("换服务项目"));
    // Enter confirms in this dialog (see keyPressEvent), so it must not be spent on moving the
    // focus.
    setEnterMovesFocus(false);
    resize(900, 600);
    auto* root = new QVBoxLayout(this);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(7);
    Grid->setHorizontalHeaderLabels({QStringLiteral("项目编码"), QStringLiteral("项目名称"),
                                     QStringLiteral("项目类型"), QStringLiteral("头钟价"),
                                     QStringLiteral("加钟价"), QStringLiteral("时长"),
                                     QStringLiteral("钟数")});
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(44);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without cell editors a double click is free to mean "take this row".
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->horizontalHeader()->setMinimumHeight(40);
    Grid->setStyleSheet(QStringLiteral("QHeaderView::section{font-size:14pt;}"));
    root->addWidget(Grid, 1);
    auto* keys = new QHBoxLayout;
    keys->addStretch();
    btnOk = touchButton(this, QStringLiteral("btnOk"), QStringLiteral("+  确定"), 140, 60);
    btnCancel = touchButton(this, QStringLiteral("btnCancel"), QStringLiteral("Esc 放弃"), 140, 60);
    keys->addWidget(btnOk);
    keys->addWidget(btnCancel);
    root->addLayout(keys);
    useTouchFont(this);
    connect(btnOk, &QPushButton::clicked, this, [this] { guard([&] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { guard([&] { btnOkClick(); }); });
}

void TFrmSN_ChoiceWaiterItem::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    setWindowTitle(m_logic.caption(BuyItemLsh));
    m_items = m_logic.candidates();
    // The rows must exist before setItem can place cells in them.
    Grid->setRowCount(int(m_items.size()));
    for (int r = 0; r < m_items.size(); ++r) {
        const auto& c = m_items[r];
        const QStringList cells{c.DishSN,
                                c.DishName,
                                c.DishTypeName,
                                c.Price.toString(2),
                                c.JzPrice.toString(2),
                                QString::number(c.TimeMuch),
                                plainNumber(c.ShiftNumber)};
        for (int i = 0; i < cells.size(); ++i) {
            auto* item = new QTableWidgetItem(cells[i]);
            if (i >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(r, i, item);
        }
    }
    if (!m_items.isEmpty())
        Grid->selectRow(0);
    Grid->setFocus();
}

void TFrmSN_ChoiceWaiterItem::btnOkClick()
{
    if (m_items.isEmpty()) {
        reject();
        return;
    }
    // currentRow() is -1 when no row is current, which qBound turns into 0. The empty check above
    // keeps the upper bound from becoming -1.
    const int row = qBound(0, Grid->currentRow(), int(m_items.size()) - 1);
    const EditOutcome r = m_logic.swap(BuyItemLsh, m_items[row].DishSN);
    // Any message keeps the dialog open, so the operator can pick another service or give up.
    if (!r.message.isEmpty()) {
        r.warning ? ctx().prompt().warn(r.message) : ctx().prompt().info(r.message);
        return;
    }
    Saved = r.changed;
    accept();
}

void TFrmSN_ChoiceWaiterItem::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the number pad, so both are tested.
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        guard([&] { btnOkClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
