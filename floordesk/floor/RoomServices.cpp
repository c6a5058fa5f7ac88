/*
 * Lists the services of one room and ends the selected one by button or Enter. load() fills
 * m_services and the grid in the same order, so the grid's current row is the index of the service
 * to end. EndClick reloads after each attempt and closes the window once the list is empty. Enter
 * arrives through eventFilter while the grid has the focus and through keyPressEvent otherwise.
 */
#include "RoomServices.h"

#include "ui/TouchParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

TFrmSN_RoomServices::TFrmSN_RoomServices(AppContext& ctx, FloorBoardLogic& board,
                                         const QString& room, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_board(board), m_room(room)
{
    setObjectName(QStringLiteral("TFrmSN_RoomServices"));
    setWindowTitle(QStringLiteral("房床服务 - ") + room);
    // The floor's own type: read at arm's length, pressed by finger.
    useTouchFontStyled(this, 16);
    auto* title = new QLabel(QStringLiteral("房床 %1 的服务").arg(room), this);
    GrdServices = new QTableWidget(0, 5, this);
    GrdServices->setObjectName(QStringLiteral("GrdServices"));
    GrdServices->setHorizontalHeaderLabels({QStringLiteral("锁牌"), QStringLiteral("技师"),
                                            QStringLiteral("服务项目"), QStringLiteral("起钟"),
                                            QStringLiteral("落钟")});
    GrdServices->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdServices->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdServices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdServices->verticalHeader()->setDefaultSectionSize(kFingerHeight);
    GrdServices->verticalHeader()->hide();
    GrdServices->horizontalHeader()->setStretchLastSection(true);
    GrdServices->setColumnWidth(2, 200);
    // The list would take Enter for itself.
    GrdServices->installEventFilter(this);
    BtnEnd = touchButton(this, QStringLiteral("BtnEnd"), QStringLiteral("Enter 落钟"), 150,
                         kFingerHeight + 8);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 退出"), 150,
                          kFingerHeight + 8);
    connect(BtnEnd, &QPushButton::clicked, this, [this] { guard([this] { EndClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnEnd);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(GrdServices);
    layout->addLayout(buttons);
    resize(720, 420);
}

void TFrmSN_RoomServices::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    load();
    GrdServices->setFocus();
}

// Reads the room afresh and selects the first row, so Enter works without choosing a row first.
// With no services nothing is selected.
void TFrmSN_RoomServices::load()
{
    m_services = m_board.roomServices(m_room);
    GrdServices->setRowCount(int(m_services.size()));
    for (int r = 0; r < m_services.size(); ++r) {
        const FloorBoardLogic::RoomService& s = m_services[r];
        // Same order as the header labels set in the constructor; a new column has to be added in
        // both places and in the loop bound.
        const QString cells[] = {s.hand, s.waiter, s.item, s.start, s.end};
        for (int c = 0; c < 5; ++c)
            GrdServices->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!m_services.isEmpty())
        GrdServices->setCurrentCell(0, 0);
}

void TFrmSN_RoomServices::EndClick()
{
    const int row = GrdServices->currentRow();
    // The current row is -1 when nothing is selected, as in an empty list.
    if (row < 0 || row >= m_services.size())
        return;
    const FloorBoardLogic::RoomService s = m_services[row];
    if (m_board.endRoomService(s.buyItemLsh)) {
        // Set once and never taken back, so it stays "y" if a later attempt fails. Esc after an
        // ended service still rejects the dialog; Result, not the dialog code, tells whether
        // anything changed.
        Result = QStringLiteral("y");
        ctx().prompt().info(QStringLiteral("技师%1已落钟,床位已空出。").arg(s.waiter));
    } else {
        ctx().prompt().info(FloorBoardLogic::goneMessage());
    }
    // Reloaded after a failure too, so a service that is already gone leaves the list.
    load();
    if (m_services.isEmpty())
        accept();
}

bool TFrmSN_RoomServices::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the key from the grid, and from reaching keyPressEvent for a second
    // run.
    if (watched == GrdServices && isEnterKeyPress(event)) {
        guard([this] { EndClick(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

void TFrmSN_RoomServices::keyPressEvent(QKeyEvent* event)
{
    if (isEnterKeyPress(event)) {
        guard([this] { EndClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
