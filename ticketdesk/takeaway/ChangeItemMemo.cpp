/*
 * Builds a touch dialog whose left side offers notes as buttons or as a typed form, and whose
 * right side lists what the order line carries so far. FormShow creates the ChangeItemMemoLogic,
 * and the handlers for adding, removing and confirming go through it, so no SQL is issued here.
 * After a change they call showChosen, which reloads m_chosen and the grid together; selectedLsh
 * relies on the two matching row by row. FormShow must run before these handlers, since m_logic is
 * null until then. A refusal from the logic is shown as a message and leaves the dialog open.
 */
#include "ChangeItemMemo.h"

#include "app/AppContext.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

// Only builds widgets and wires signals. The caller can set BuyItemLsh or NewLine only after
// construction, so everything that depends on the line waits for FormShow.
TFrmPub_ChangeItemMemo::TFrmPub_ChangeItemMemo(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_ChangeItemMemo"));
    setWindowTitle(QStringLiteral("项目做法"));
    // Works together with keyPressEvent, which swallows Enter.
    setEnterMovesFocus(false);
    fillDeskScreen(this);
    useTouchFont(this);

    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* switcher = new QHBoxLayout;
    btnPageMemo = touchButton(this, QStringLiteral("btnPageMemo"), QStringLiteral("项目做法"), 160, 56);
    btnPageHand = touchButton(this, QStringLiteral("btnPageHand"), QStringLiteral("手写做法"), 160, 56);
    switcher->addWidget(btnPageMemo);
    switcher->addWidget(btnPageHand);
    switcher->addStretch(1);
    left->addLayout(switcher);
    Pages = new QStackedWidget(this);
    auto* memoPage = new QWidget(Pages);
    auto* mp = new QVBoxLayout(memoPage);
    GroupType = new QGroupBox(QStringLiteral("做法类别"), memoPage);
    m_types = new QGridLayout(GroupType);
    m_types->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mp->addWidget(GroupType);
    GroupMemo = new QGroupBox(memoPage);
    m_memos = new QGridLayout(GroupMemo);
    m_memos->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mp->addWidget(GroupMemo, 1);
    // The order of the addWidget calls fixes the page numbers: this page is 0 and the handwriting
    // page is 1, which the two page buttons and FormShow use as literals.
    Pages->addWidget(memoPage);

    auto* handPage = new QWidget(Pages);
    auto* hp = new QVBoxLayout(handPage);
    auto* form = new QFormLayout;
    CmbIsMoney = new QComboBox(handPage);
    CmbIsMoney->setObjectName(QStringLiteral("CmbIsMoney"));
    // The order matters: btnAddHandClick reads index 1 as yes, here and in CmbIsAgio.
    CmbIsMoney->addItems({QStringLiteral("否"), QStringLiteral("是")});
    CmbIsMoney->setMinimumHeight(48);
    EdtPrice = touchField(handPage, QStringLiteral("EdtPrice"));
    EdtMemo = touchField(handPage, QStringLiteral("EdtMemo"));
    CmbIsAgio = new QComboBox(handPage);
    CmbIsAgio->setObjectName(QStringLiteral("CmbIsAgio"));
    CmbIsAgio->addItems({QStringLiteral("否"), QStringLiteral("是")});
    CmbIsAgio->setMinimumHeight(48);
    EdtAgioRate = touchField(handPage, QStringLiteral("EdtAgioRate"));
    // The starting rates 1 and 0 equal what addTyped falls back to when a rate field is left
    // blank.
    EdtAgioRate->setText(QStringLiteral("1"));
    EdtLowerAgioRate = touchField(handPage, QStringLiteral("EdtLowerAgioRate"));
    EdtLowerAgioRate->setText(QStringLiteral("0"));
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(EdtPrice);
    priceRow->addWidget(new QLabel(QStringLiteral("元"), handPage));
    form->addRow(QStringLiteral("是否加收费用"), CmbIsMoney);
    form->addRow(QStringLiteral("做法价格"), priceRow);
    form->addRow(QStringLiteral("做法"), EdtMemo);
    form->addRow(QStringLiteral("是否折扣"), CmbIsAgio);
    form->addRow(QStringLiteral("缺省折扣率"), EdtAgioRate);
    form->addRow(QStringLiteral("最低折扣率"), EdtLowerAgioRate);
    hp->addLayout(form);
    auto* arrows = new QHBoxLayout;
    btnAddHand = touchButton(handPage, QStringLiteral("btnAddHand"), QStringLiteral("→"), 100, 56);
    btnRemoveHand = touchButton(handPage, QStringLiteral("btnRemoveHand"), QStringLiteral("←"), 100, 56);
    arrows->addWidget(btnAddHand);
    arrows->addWidget(btnRemoveHand);
    arrows->addStretch(1);
    hp->addLayout(arrows);
    hp->addStretch(1);
    Pages->addWidget(handPage);
    left->addWidget(Pages, 1);
    root->addLayout(left, 3);

    auto* right = new QGroupBox(QStringLiteral("被选定的做法"), this);
    auto* rp = new QVBoxLayout(right);
    ChosenGrid = new QTableWidget(right);
    ChosenGrid->setObjectName(QStringLiteral("ChosenGrid"));
    ChosenGrid->setColumnCount(2);
    ChosenGrid->setHorizontalHeaderLabels({QStringLiteral("做法"), QStringLiteral("费用")});
    ChosenGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ChosenGrid->verticalHeader()->hide();
    ChosenGrid->verticalHeader()->setDefaultSectionSize(36);
    ChosenGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row, single selection fits selectedLsh, which resolves exactly one row to one note.
    ChosenGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ChosenGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    rp->addWidget(ChosenGrid, 1);
    LabelItemName = new QLabel(right);
    LabelItemName->setObjectName(QStringLiteral("LabelItemName"));
    LabelItemName->setStyleSheet(QStringLiteral("color: blue; font-size: 28px; font-weight: bold;"));
    LabelItemName->setWordWrap(true);
    rp->addWidget(LabelItemName);
    auto* buttons = new QHBoxLayout;
    btnOk = touchButton(right, QStringLiteral("btnOk"), QStringLiteral("F12 确定"), 120, 60);
    btnDelete = touchButton(right, QStringLiteral("btnDelete"), QStringLiteral("F10 删除"), 120, 60);
    btnExit = touchButton(right, QStringLiteral("btnExit"), QStringLiteral("Esc 放弃"), 120, 60);
    for (QPushButton* b : {btnOk, btnDelete, btnExit})
        buttons->addWidget(b);
    rp->addLayout(buttons);
    root->addWidget(right, 2);

    connect(btnPageMemo, &QPushButton::clicked, this, [this] { Pages->setCurrentIndex(0); });
    connect(btnPageHand, &QPushButton::clicked, this, [this] { Pages->setCurrentIndex(1); });
    connect(btnAddHand, &QPushButton::clicked, this, [this] { guard([this] { btnAddHandClick(); }); });
    connect(btnRemoveHand, &QPushButton::clicked, this, [this] { guard([this] { btnRemoveHandClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { guard([this] { btnDeleteClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { guard([this] { btnOkClick(); }); });
    // Runs without guard, unlike its neighbours: it only clears Result and rejects, without
    // calling the logic.
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
}

void TFrmPub_ChangeItemMemo::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    MokuanID = ctx().moduleCode();
    // Each show starts with a new logic object, so notes still held by an earlier one are dropped.
    // With NewLine set, picks are held in memory; otherwise they are written against BuyItemLsh as
    // they are made.
    m_logic = NewLine ? std::make_unique<ChangeItemMemoLogic>(ctx(), *NewLine)
                      : std::make_unique<ChangeItemMemoLogic>(ctx(), BuyItemLsh);
    // Buttons from an earlier show go first, or the dialog would pile up duplicates. Deleting a
    // widget also takes it out of its layout.
    qDeleteAll(typeButtons);
    typeButtons.clear();
    const QList<NoteEntry> types = m_logic->types();
    for (int i = 0; i < types.size(); ++i) {
        const NoteEntry t = types[i];
        QPushButton* b = touchButton(GroupType, QStringLiteral("type_") + t.id, t.caption, 150, 52);
        // Five buttons to a row: index 7 lands in row 1, column 2.
        m_types->addWidget(b, i / 5, i % 5);
        typeButtons.append(b);
        // The entry is captured by value because the loop variable is gone by the time of the
        // click.
        connect(b, &QPushButton::clicked, this, [this, t] { guard([&] { showType(t.id, t.caption); }); });
    }
    if (!types.isEmpty())
        showType(types.first().id, types.first().caption);
    Pages->setCurrentIndex(0);
    LabelItemName->setText(m_logic->itemName());
    showChosen();
}

void TFrmPub_ChangeItemMemo::showType(const QString& id, const QString& name)
{
    // Only note buttons are deleted here. The type button whose click led here lives in
    // typeButtons and must survive its own handler.
    qDeleteAll(memoButtons);
    memoButtons.clear();
    GroupMemo->setTitle(name + QStringLiteral("类的做法"));
    const QList<NoteEntry> notes = m_logic->notesOf(id);
    for (int i = 0; i < notes.size(); ++i) {
        const NoteEntry n = notes[i];
        QPushButton* b = touchButton(GroupMemo, QStringLiteral("memo_") + n.id, n.caption, 110, 52);
        // Seven to a row, so index 9 lands in row 1, column 2.
        m_memos->addWidget(b, i / 7, i % 7);
        memoButtons.append(b);
        connect(b, &QPushButton::clicked, this, [this, n] {
            guard([&] {
                // pick returns false when no note was added, for example because its catalogue row
                // is gone; the grid then needs no reload.
                if (m_logic->pick(n.id))
                    showChosen();
            });
        });
    }
}

void TFrmPub_ChangeItemMemo::showChosen()
{
    // This copy supplies the keys for selectedLsh, because the grid itself stores only text and
    // price. Refresh both together, or a removal could hit the wrong note.
    m_chosen = m_logic->chosen();
    ChosenGrid->setRowCount(int(m_chosen.size()));
    for (int r = 0; r < m_chosen.size(); ++r) {
        ChosenGrid->setItem(r, 0, new QTableWidgetItem(m_chosen[r].memo));
        ChosenGrid->setItem(r, 1, new QTableWidgetItem(m_chosen[r].price.toString()));
    }
    // Preselecting the last row lets a remove button work straight after a pick without touching
    // the grid.
    if (!m_chosen.isEmpty())
        ChosenGrid->selectRow(int(m_chosen.size()) - 1);
}

// Returns an empty string when no row is current; the remove handlers take that as nothing to do.
QString TFrmPub_ChangeItemMemo::selectedLsh() const
{
    const int row = ChosenGrid->currentRow();
    return row >= 0 && row < m_chosen.size() ? m_chosen[row].lsh : QString();
}

void TFrmPub_ChangeItemMemo::btnAddHandClick()
{
    // The texts go over unparsed; addTyped does the checking and returns a message, or an empty
    // string once the note is added.
    const QString refused = m_logic->addTyped(EdtMemo->text(), CmbIsMoney->currentIndex() == 1,
                                              EdtPrice->text(), CmbIsAgio->currentIndex() == 1,
                                              EdtAgioRate->text(), EdtLowerAgioRate->text());
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        return;
    }
    showChosen();
}

// Goes through removeNote, which deletes just the note row; btnDeleteClick also takes the charge
// line billed for it.
void TFrmPub_ChangeItemMemo::btnRemoveHandClick()
{
    const QString lsh = selectedLsh();
    if (lsh.isEmpty())
        return;
    m_logic->removeNote(lsh);
    showChosen();
}

void TFrmPub_ChangeItemMemo::btnDeleteClick()
{
    const QString lsh = selectedLsh();
    if (lsh.isEmpty())
        return;
    m_logic->removeWithCharge(lsh);
    showChosen();
}

void TFrmPub_ChangeItemMemo::btnOkClick()
{
    // The business date is settled first because confirm stamps it on the charge lines. On failure
    // the dialog stays open with its notes.
    if (!InitBusinessDate())
        return;
    // For a line not yet written this returns empty at once, and the notes stay in the logic for
    // the caller to collect.
    const QString refused = m_logic->confirm(CurBusinessDate);
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        return;
    }
    Result = QStringLiteral("y");
    accept();
}

void TFrmPub_ChangeItemMemo::btnExitClick()
{
    Result.clear();
    reject();
}

void TFrmPub_ChangeItemMemo::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Routed through btnExitClick so that Result is cleared as with the button.
    case Qt::Key_Escape:
        btnExitClick();
        return;
    case Qt::Key_F12:
        guard([this] { btnOkClick(); });
        return;
    case Qt::Key_F10:
        guard([this] { btnDeleteClick(); });
        return;
    // Enter is consumed so that it does not reach the base class handler; confirming takes F12 or
    // the button.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    default:
        TFrmPub_UntLogoForm::keyPressEvent(event);
    }
}

} // namespace korvane
