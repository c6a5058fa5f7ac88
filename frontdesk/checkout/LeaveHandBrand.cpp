/*
 * Asks which tags of a settlement continue and hands back their YKSN values. The constructor
 * copies the tags that are not emptied into m_tags and builds one grid row for each, so row r of
 * the grid and m_tags[r] must stay the same tag. Ticks live only in the grid until BtnOkClick()
 * reads them into Continuing and closes the window. LeaveHandBrandChooser() wraps the dialog in a
 * callable that runs it and passes the list on.
 */
#include "LeaveHandBrand.h"

#include "app/AppContext.h"
#include "app/DialogRunner.h"
#include "ui/TouchParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

TFrmSN_LeaveHandBrand::TFrmSN_LeaveHandBrand(AppContext& ctx, const QList<SettleTag>& tags,
                                             QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmSN_LeaveHandBrand"));
    setWindowTitle(QString::fromUtf8("续牌=客人留场继续消费"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    for (const SettleTag& t : tags)
        if (t.status != u"6")
            m_tags.append(t);

    LabNote =
        new QLabel(QString::fromUtf8("团队或联单结帐时,先走的客人已结帐,其他客人可能还要继续消费,"
                                     "将这些客人的锁牌续牌,锁牌仍为占用状态。"),
                   this);
    LabNote->setObjectName(QStringLiteral("LabNote"));
    LabNote->setWordWrap(true);
    GrdHand = new QTableWidget(int(m_tags.size()), 2, this);
    GrdHand->setObjectName(QStringLiteral("GrdHand"));
    GrdHand->setHorizontalHeaderLabels(
        {QString::fromUtf8("锁牌号"), QString::fromUtf8("是否续牌")});
    GrdHand->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    GrdHand->verticalHeader()->setDefaultSectionSize(kFingerHeight);
    // This stops text editing only; the tick in column 1 still reacts, through its
    // ItemIsUserCheckable flag.
    GrdHand->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdHand->setStyleSheet(
        QStringLiteral("QTableWidget::indicator { width: 40px; height: 40px; }"));
    for (int r = 0; r < m_tags.size(); ++r) {
        auto* number = new QTableWidgetItem(m_tags[r].roomDetailSN);
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        GrdHand->setItem(r, 0, number);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        GrdHand->setItem(r, 1, tick);
    }
    // A tap anywhere on the row toggles its tick: the box alone is too small for a finger.
    connect(GrdHand, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // A click on the box in column 1 is toggled by Qt itself, so handling that column here too
        // would flip it back.
        if (column == 0)
            setTicked(row, GrdHand->item(row, 1)->checkState() != Qt::Checked);
    });
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QString::fromUtf8("Enter 确 定"), 160, 64);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabNote);
    layout->addWidget(GrdHand, 1);
    layout->addLayout(buttons);
    resize(520, 480);
}

void TFrmSN_LeaveHandBrand::setTicked(int row, bool ticked)
{
    if (QTableWidgetItem* tick = GrdHand->item(row, 1))
        tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TFrmSN_LeaveHandBrand::BtnOkClick()
{
    // Cleared first so that a second call cannot list a tag twice.
    Continuing.clear();
    for (int r = 0; r < m_tags.size(); ++r)
        if (GrdHand->item(r, 1)->checkState() == Qt::Checked)
            Continuing << m_tags[r].yksn;
    accept();
}

void TFrmSN_LeaveHandBrand::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter confirms only when BtnOk already has the focus; pressed elsewhere it just moves
        // the focus there, so confirming from the grid takes two presses.
        if (focusWidget() == BtnOk)
            guard([this] { BtnOkClick(); });
        else
            BtnOk->setFocus();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

std::function<QStringList(const QList<SettleTag>&)> LeaveHandBrandChooser(AppContext& ctx,
                                                                          QWidget* parent)
{
    // The callable keeps a reference to ctx and the bare parent pointer, so both must outlive it.
    return [&ctx, parent](const QList<SettleTag>& tags) {
        TFrmSN_LeaveHandBrand dlg(ctx, tags, parent);
        ctx.dialogs().exec(dlg);
        // The result of exec() is not needed: only BtnOkClick() fills Continuing, so leaving the
        // window another way gives an empty list and no tag continues.
        return dlg.Continuing;
    };
}

} // namespace korvane
