/*
 * Two touch windows that let the operator choose from lists in HR_InitData and hand the choice
 * back in Result, with accept or reject telling the outcome. Both open their datasets through
 * GuestAttributeLogic in FormShow and close them in FormClose. The first draws a button for each
 * surname and rebuilds them all after a change. The second edits its rows in a grid, so its
 * handlers first settle a row still being edited, by posting or cancelling it.
 */
#include "GuestAttributePickers.h"

#include "CodeEdit.h"
#include "DbGrid.h"
#include "GuestAttributeLogic.h"
#include "TouchParts.h"

#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
const QString kSurnameList = QStringLiteral("BJX");
const QString kSalutationList = QStringLiteral("KRCH");
constexpr int kSurnamesPerRow = 10;
// blue B3, green D9, red BB
const QColor kSurnameColour(0xBB, 0xD9, 0xB3);
} // namespace

// Creates the controls and connections only; the datasets are bound to the branch database here
// but stay closed until FormShow.
TFrmPub_BaiJiaXing::TFrmPub_BaiJiaXing(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qrySurname(&ctx.branch()), qrySalutation(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmPub_BaiJiaXing"));
    setWindowTitle(QStringLiteral("选百家姓"));
    setEnterMovesFocus(false);
    useTouchFont(this);

    btnGroup = new QWidget(this);
    btnGroup->setObjectName(QStringLiteral("btnGroup"));
    m_grid = new QGridLayout(btnGroup);
    m_grid->setSpacing(5);

    EdtSurname = touchField(this, QStringLiteral("EdtSurname"));
    BtnAddSurname =
        touchButton(this, QStringLiteral("BtnAddSurname"), QStringLiteral("增加"), 80, 48);
    BtnDelSurname =
        touchButton(this, QStringLiteral("BtnDelSurname"), QStringLiteral("删除"), 80, 48);
    EdtSalutation = new TCodeEdMlt(ctx.prompt(), this);
    EdtSalutation->setObjectName(QStringLiteral("EdtSalutation"));
    EdtSalutation->setMinimumHeight(40);
    // The box takes its choices from qrySalutation and returns the ItemName of the chosen row.
    EdtSalutation->setCodeQuery(&qrySalutation);
    EdtSalutation->setReturnFieldName(QStringLiteral("ItemName"));
    EdtNewSalutation = touchField(this, QStringLiteral("EdtNewSalutation"));
    BtnAddSalutation =
        touchButton(this, QStringLiteral("BtnAddSalutation"), QStringLiteral("增加"), 80, 48);
    BtnDelSalutation =
        touchButton(this, QStringLiteral("BtnDelSalutation"), QStringLiteral("删除"), 80, 48);
    BtnClose = touchButton(this, QStringLiteral("BtnClose"), QStringLiteral("放弃"), 110, 52);
    connect(BtnAddSurname, &QPushButton::clicked, this,
            [this] { guard([this] { BtnAddSurnameClick(); }); });
    connect(BtnDelSurname, &QPushButton::clicked, this,
            [this] { guard([this] { BtnDelSurnameClick(); }); });
    connect(BtnAddSalutation, &QPushButton::clicked, this,
            [this] { guard([this] { BtnAddSalutationClick(); }); });
    connect(BtnDelSalutation, &QPushButton::clicked, this,
            [this] { guard([this] { BtnDelSalutationClick(); }); });
    // Not wrapped in guard like the others: this handler touches no dataset.
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });

    auto* surnameRow = new QHBoxLayout;
    surnameRow->addWidget(new QLabel(QStringLiteral("百家姓"), this));
    surnameRow->addWidget(EdtSurname, 1);
    surnameRow->addWidget(BtnAddSurname);
    surnameRow->addWidget(BtnDelSurname);
    auto* salutationRow = new QHBoxLayout;
    salutationRow->addWidget(new QLabel(QStringLiteral("称呼"), this));
    salutationRow->addWidget(EdtSalutation, 1);
    salutationRow->addWidget(EdtNewSalutation, 1);
    salutationRow->addWidget(BtnAddSalutation);
    salutationRow->addWidget(BtnDelSalutation);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(btnGroup, 1);
    layout->addLayout(surnameRow);
    layout->addLayout(salutationRow);
    layout->addWidget(BtnClose, 0, Qt::AlignRight);
    setMinimumWidth(900);
}

void TFrmPub_BaiJiaXing::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    GuestAttributeLogic::openList(qrySalutation, kSalutationList);
    // Preset so that one tap on a surname completes the choice: the button "王" gives "王先生".
    EdtSalutation->setText(QStringLiteral("先生"));
    BuildSurnameButtons();
}

void TFrmPub_BaiJiaXing::FormClose()
{
    qrySurname.close();
    qrySalutation.close();
}

// Rereads the list and makes all buttons anew, so an added surname appears at its place in key
// order. Also reopens qrySurname, which drops anything not yet posted.
void TFrmPub_BaiJiaXing::BuildSurnameButtons()
{
    // Hidden during the rebuild so that the panel is not redrawn for every button.
    btnGroup->hide();
    // Deletes the buttons at once, which also takes them out of the grid layout. It must therefore
    // not run from a surname button's own click. The list is cleared next, as its pointers are no
    // longer valid.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    GuestAttributeLogic::openList(qrySurname, kSurnameList);
    for (int r = 0; r < qrySurname.rowCount(); ++r) {
        QPushButton* b =
            touchButton(btnGroup, QStringLiteral("btnSurname%1").arg(r + 1),
                        qrySurname.valueAt(r, QStringLiteral("ItemName")).toString(), 72, 56);
        b->setToolTip(qrySurname.valueAt(r, QStringLiteral("ItemCode")).toString());
        setButtonColour(b, kSurnameColour);
        // The button is captured by pointer; the connection ends when the button is deleted.
        connect(b, &QPushButton::clicked, this,
                [this, b] { guard([this, b] { SurnameClick(b); }); });
        // Fills row by row: the entry at r = 23 goes to row 2, column 3, counted from 0.
        m_grid->addWidget(b, r / kSurnamesPerRow, r % kSurnamesPerRow);
        m_buttons << b;
    }
    btnGroup->show();
    // Empties the field after a successful add or delete, ready for the next name.
    EdtSurname->clear();
}

void TFrmPub_BaiJiaXing::SurnameClick(QPushButton* button)
{
    ChosenSurname = button->text().trimmed();
    // A button without text chooses nothing and leaves the window open.
    if (ChosenSurname.isEmpty())
        return;
    // The salutation is taken as it stands in the box; if that is empty, the result is the surname
    // alone.
    Result = ChosenSurname + EdtSalutation->text();
    accept();
}

void TFrmPub_BaiJiaXing::BtnAddSurnameClick()
{
    const QString name = EdtSurname->text().trimmed();
    if (name.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请输入百家姓!"));
        return;
    }
    GuestAttributeLogic::appendEntry(qrySurname, kSurnameList, name, ctx().clock().now());
    // Must come before the rebuild, which closes the dataset and reads the table again.
    qrySurname.post();
    BuildSurnameButtons();
}

void TFrmPub_BaiJiaXing::BtnDelSurnameClick()
{
    // The rebuild runs only when an entry was removed. Without a match the typed text stays in the
    // field for correction.
    if (GuestAttributeLogic::removeByName(qrySurname, EdtSurname->text().trimmed()))
        BuildSurnameButtons();
}

void TFrmPub_BaiJiaXing::BtnAddSalutationClick()
{
    const QString name = EdtNewSalutation->text().trimmed();
    if (name.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请输入称呼!"));
        return;
    }
    // An entry can be appended only to an open dataset.
    if (!qrySalutation.isOpen())
        GuestAttributeLogic::openList(qrySalutation, kSalutationList);
    GuestAttributeLogic::appendEntry(qrySalutation, kSalutationList, name, ctx().clock().now());
    qrySalutation.post();
}

void TFrmPub_BaiJiaXing::BtnDelSalutationClick()
{
    // Removes the current row of the dataset; the text in EdtNewSalutation plays no part.
    if (qrySalutation.isOpen() && !qrySalutation.isEmpty())
        qrySalutation.remove();
}

void TFrmPub_BaiJiaXing::BtnCloseClick()
{
    // A choice left from an earlier showing must not reach the caller after giving up.
    Result.clear();
    reject();
}

void TFrmPub_BaiJiaXing::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        BtnCloseClick();
        return;
    }
    // Enter is swallowed here, so that it neither reaches the base form nor presses a default
    // button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// The caller sets ItemTypeID after construction and before showing the window, since FormShow
// opens the list by it.
TFrmPub_ClientInfo::TFrmPub_ClientInfo(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryItems(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmPub_ClientInfo"));
    setWindowTitle(QStringLiteral("选百家姓"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    ItemGrid = new DbGrid(this);
    ItemGrid->setObjectName(QStringLiteral("ItemGrid"));
    ItemGrid->setDataset(
        &qryItems, {{QStringLiteral("ItemName"), QStringLiteral("名称"), GridColumn::Text, false}});
    ItemGrid->horizontalHeader()->setStretchLastSection(true);
    ItemGrid->verticalHeader()->setDefaultSectionSize(40);
    // A double click on a row does the same as BtnOk.
    connect(ItemGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { BtnOkClick(); }); });
    BtnAdd = touchButton(this, QStringLiteral("BtnAdd"), QStringLiteral("新 增"), 110, 52);
    BtnDel = touchButton(this, QStringLiteral("BtnDel"), QStringLiteral("删 除"), 110, 52);
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("选中确定"), 120, 52);
    BtnClose = touchButton(this, QStringLiteral("BtnClose"), QStringLiteral("[Esc]关闭"), 120, 52);
    connect(BtnAdd, &QPushButton::clicked, this, [this] { guard([this] { BtnAddClick(); }); });
    connect(BtnDel, &QPushButton::clicked, this, [this] { guard([this] { BtnDelClick(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { guard([this] { BtnCloseClick(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnAdd);
    buttons->addWidget(BtnDel);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ItemGrid, 1);
    layout->addLayout(buttons);
    resize(520, 560);
}

void TFrmPub_ClientInfo::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    GuestAttributeLogic::openList(qryItems, ItemTypeID);
}

void TFrmPub_ClientInfo::FormClose()
{
    // Keeps a row still being edited when the window closes by a way other than its own buttons.
    if (qryItems.isEditing())
        qryItems.post();
    qryItems.close();
}

void TFrmPub_ClientInfo::BtnAddClick()
{
    // The row in progress is stored before another is begun.
    if (qryItems.isEditing())
        qryItems.post();
    // Starts with an empty name, which the operator types into the grid; the row is posted by
    // whichever handler next finds it being edited, unless that is BtnDelClick.
    GuestAttributeLogic::appendEntry(qryItems, ItemTypeID, QString(), ctx().clock().now());
}

void TFrmPub_ClientInfo::BtnDelClick()
{
    // The one handler here that discards pending input instead of posting it.
    if (qryItems.isEditing())
        qryItems.cancel();
    if (!qryItems.isEmpty())
        qryItems.remove();
}

void TFrmPub_ClientInfo::BtnOkClick()
{
    // Posted before the name is read, so that a name just typed is stored in the list as well as
    // returned.
    if (qryItems.isEditing())
        qryItems.post();
    // With nothing to choose, the window stays open.
    if (qryItems.isEmpty())
        return;
    Result = qryItems.text(QStringLiteral("ItemName"));
    accept();
}

void TFrmPub_ClientInfo::BtnCloseClick()
{
    Result.clear();
    // Giving up the choice does not give up the edits: a row in progress is still saved to the
    // list.
    if (qryItems.isEditing())
        qryItems.post();
    reject();
}

void TFrmPub_ClientInfo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Guarded, unlike Escape in the surname window, because closing may post a row here.
        guard([this] { BtnCloseClick(); });
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
