/*
 * Builds the technician board window and keeps it current. Showing the form reads the settings,
 * runs the release and leave steps, fills the group tree and starts the timer. Each refresh then
 * goes through TimerRoutine: BuildWaiterBoard loads the chosen group's entries and sets the
 * pager's count, and ShowWaiterBoardPage paints one page of them onto a fixed set of buttons.
 * CurrentGroupID, BoardEntries and the pager carry the state between these steps. RefreshEnabled
 * holds TimerRoutine back until the form is set up and while a card swipe is being handled.
 */
#include "StatusBoard.h"

#include "Swipes.h"
#include "WaiterRotation.h"
#include "db/Db.h"
#include "frontdesk/shell/DeskServices.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Setting a style sheet replaces the button's earlier one, so border, font and padding are
// repeated here with each colour.
void paintBoardButton(QPushButton* b, const QColor& c)
{
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; border: 1px "
                                    "solid #606060; border-radius: 4px; font-size: 13px; "
                                    "font-weight: bold; padding: 0px; }")
                         .arg(c.name()));
}

// Errors of the steps the board may skip are logged with their text and the board goes on.
void logged(const char* step, const std::function<void()>& f)
{
    // Catches std::exception and what derives from it; a throw of another type still reaches the
    // caller. The rest of f after the throw is skipped.
    try {
        f();
    } catch (const std::exception& e) {
        qWarning("technician board: %s: %s", step, e.what());
    }
}

} // namespace

// The body creates and wires the widgets. The tree stays empty and the timer stopped until
// FormShow, which needs the business date and the settings first.
TFrmSN_WaiterStatus::TFrmSN_WaiterStatus(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx.branch(), ctx.clock()),
      m_engine(ctx.branch(), ctx.clock(), ctx.moduleCode())
{
    setObjectName(QStringLiteral("TFrmSN_WaiterStatus"));
    setWindowTitle(QStringLiteral("技师排钟"));
    // Enter has its own meaning in the code and swipe fields, where eventFilter turns it into a
    // look-up or a swipe.
    setEnterMovesFocus(false);
    useTouchFont(this);

    tvGroup = new QTreeWidget(this);
    tvGroup->setObjectName(QStringLiteral("tvGroup"));
    tvGroup->setHeaderHidden(true);
    tvGroup->setFixedWidth(170);
    tvGroup->setStyleSheet(QStringLiteral("QTreeWidget { font-size: 18px; }"));
    connect(tvGroup, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guard([&] { groupChanged(item); }); });

    boxBoard = new QGroupBox(QStringLiteral("排钟队列"), this);
    boxBoard->setObjectName(QStringLiteral("boxBoard"));
    // The filter sees mouse releases on the box itself, such as in the gaps between the buttons;
    // eventFilter treats them as a refresh.
    boxBoard->installEventFilter(this);
    auto* grid = new QGridLayout(boxBoard);
    grid->setSpacing(3);
    grid->setContentsMargins(3, 3, 3, 3);
    // Buttons are laid out seven to a row and named from 1: index 8 is D9, in the second row and
    // second column. Their order in the list is the slot order PaintWaiterButton relies on.
    for (int i = 0; i < StatusBoardLogic::PageSize; ++i) {
        auto* b = new QPushButton(boxBoard);
        b->setObjectName(QStringLiteral("D%1").arg(i + 1));
        // Without focus a tapped button leaves the cursor in the swipe or code field, where the
        // next input is expected.
        b->setFocusPolicy(Qt::NoFocus);
        // The board is a fixed grid on the desk's screen: a long caption never widens it.
        b->setMinimumSize(118, 76);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        paintBoardButton(b, StatusBoardLogic::legendColour(QStringLiteral("空闲")));
        grid->addWidget(b, i / 7, i % 7);
        buttons << b;
    }

    // Runs parallel to StatusBoardLogic::legends(), eleven entries in the same order. A legend
    // added there needs a name here too, or the loop below would read past the end of this array.
    static const char* legendNames[] = {
        "btnNull",    "btnDaoPai", "btnLunZhong",    "btnDianZhong",  "btnCallZhong", "btnJiaZhong",
        "btnTiaoPai", "btnLiuPai", "btnQuanPaiFlag", "btnStopStatus", "btnLock"};
    auto* legend = new QGroupBox(QStringLiteral("图例"), this);
    auto* legendGrid = new QGridLayout(legend);
    const QStringList legends = StatusBoardLogic::legends();
    for (int i = 0; i < legends.size(); ++i) {
        auto* b = new QPushButton(legends[i], legend);
        b->setObjectName(QString::fromLatin1(legendNames[i]));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(76, 40);
        paintBoardButton(b, StatusBoardLogic::legendColour(legends[i]));
        legendGrid->addWidget(b, i / 3, i % 3);
        legendButtons << b;
    }

    lblWaiterCode =
        touchButton(this, QStringLiteral("lblWaiterCode"), QStringLiteral("技师工号"), 100, 48);
    lblWaiterCode->setFlat(true);
    EdtWaiterCode = touchField(this, QStringLiteral("EdtWaiterCode"));
    EdtWaiterCode->installEventFilter(this);
    MemoStatus = new QPlainTextEdit(this);
    MemoStatus->setObjectName(QStringLiteral("MemoStatus"));
    MemoStatus->setReadOnly(true);
    MemoStatus->setStyleSheet(QStringLiteral("QPlainTextEdit { font-size: 17px; }"));
    lblSwipe = new QLabel(QStringLiteral("刷卡挂落牌"), this);
    lblSwipe->setObjectName(QStringLiteral("lblSwipe"));
    EdtSwipe = touchField(this, QStringLiteral("EdtSwipe"));
    EdtSwipe->setToolTip(QStringLiteral("提示：在上钟、被锁定、被预约的技师刷卡不能落牌下班"));
    EdtSwipe->installEventFilter(this);
    MemoSwipe = new QPlainTextEdit(this);
    MemoSwipe->setObjectName(QStringLiteral("MemoSwipe"));
    MemoSwipe->setReadOnly(true);
    MemoSwipe->setStyleSheet(
        QStringLiteral("QPlainTextEdit { font-size: 17px; background: #fff8d0; }"));
    MemoSwipe->setVisible(false);
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setStyleSheet(QStringLiteral("QLabel { font-size: 18px; color: #a00000; }"));

    btnRefresh = touchButton(this, QStringLiteral("btnAdd"), QStringLiteral("刷新|"), 110, 56);
    btnExit = touchButton(this, QStringLiteral("btnExit"), QStringLiteral("Esc 退出"), 110, 56);
    btnUp = touchButton(this, QStringLiteral("btnUp"), QStringLiteral("▲"), 80, 56);
    btnDown = touchButton(this, QStringLiteral("btnDown"), QStringLiteral("▼"), 80, 56);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnUp, &QPushButton::clicked, this, [this] { pageUp(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { pageDown(); });
    // An empty input or n from the keypad leaves the field as it was. The look-up runs either way,
    // with whatever the field then holds.
    connect(lblWaiterCode, &QPushButton::clicked, this, [this] {
        guard([this] {
            TFrmPub_NumberKeyboard kb(this->ctx(), this);
            this->ctx().dialogs().exec(kb);
            if (!kb.InputText.isEmpty() && kb.InputText != u"n")
                EdtWaiterCode->setText(kb.InputText);
            WaiterStatusText(EdtWaiterCode->text());
        });
    });

    WaiterTimer = new QTimer(this);
    WaiterTimer->setObjectName(QStringLiteral("WaiterTimer"));
    connect(WaiterTimer, &QTimer::timeout, this, [this] { TimerRoutine(); });

    auto* side = new QVBoxLayout;
    side->addWidget(legend);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(lblWaiterCode);
    codeRow->addWidget(EdtWaiterCode, 1);
    side->addLayout(codeRow);
    side->addWidget(MemoStatus, 1);
    side->addWidget(lblSwipe);
    side->addWidget(EdtSwipe);
    side->addWidget(MemoSwipe, 1);
    // The tool buttons stand beside the board so its eight rows get the whole height.
    auto* tools = new QGridLayout;
    tools->addWidget(btnRefresh, 0, 0);
    tools->addWidget(btnExit, 0, 1);
    tools->addWidget(btnUp, 1, 0);
    tools->addWidget(btnDown, 1, 1);
    side->addLayout(tools);
    auto* body = new QHBoxLayout;
    body->addWidget(tvGroup);
    body->addWidget(boxBoard, 1);
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(290);
    body->addWidget(sideBox);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(body, 1);
    layout->addWidget(lblHint);
    fillDeskScreen(this);
}

void TFrmSN_WaiterStatus::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // A failed business date closes the board (with the service's message), not the program.
    if (!InitBusinessDate()) {
        // Closing is queued so that it runs from the event loop, after this function has returned.
        // Returning here also leaves the timer unstarted.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    guard([this] {
        // Read before the other steps, because autoRelease, swipeMode and refreshSeconds decide
        // what they do. The release and leave steps are wrapped in logged, so one that fails does
        // not keep the board from opening.
        settings = m_logic.readSettings(ctx().machineName(), ctx().moduleCode());
        if (settings.autoRelease == u"y")
            logged("release returned", [this] { ReleaseReturnedWaiters(ctx()); });
        logged("mark on leave", [this] { MarkWaitersOnLeave(ctx()); });
        const bool swipes = settings.swipeMode != u"n";
        lblSwipe->setVisible(swipes);
        EdtSwipe->setVisible(swipes);
        const int interval = StatusBoardLogic::timerIntervalMs(settings.refreshSeconds);
        // Stopped first, so that an interval of 0 leaves no timer running from an earlier showing
        // of the form.
        WaiterTimer->stop();
        if (interval > 0) {
            WaiterTimer->setInterval(interval);
            WaiterTimer->start();
        }
        logged("release finished", [this] {
            WaiterRotation(ctx().branch(), ctx().clock(), ctx().moduleCode())
                .ReleaseFinishedWaiters(CurBusinessDate);
        });
        tvGroup->clear();
        for (const WaiterGroupItem& g : m_logic.groups()) {
            auto* node = new QTreeWidgetItem(tvGroup, {g.name});
            node->setData(0, Qt::UserRole, g.id);
        }
        // setCurrentItem does not emit itemClicked, so groupChanged is not called and the group
        // and title are set by hand. Without any group the board is built for the CurrentGroupID
        // already held.
        if (tvGroup->topLevelItemCount() > 0) {
            QTreeWidgetItem* first = tvGroup->topLevelItem(0);
            tvGroup->setCurrentItem(first);
            CurrentGroupID = first->data(0, Qt::UserRole).toString();
            boxBoard->setTitle(first->text(0));
        }
        // Must be set before the call below, since TimerRoutine returns at once while it is false.
        RefreshEnabled = true;
        MemoSwipe->setVisible(false);
        TimerRoutine();
    });
}

// A new group starts on its first page. This path skips TimerRoutine, so the focus and the hint
// line stay as they are.
void TFrmSN_WaiterStatus::groupChanged(QTreeWidgetItem* item)
{
    if (!item)
        return;
    CurrentGroupID = item->data(0, Qt::UserRole).toString();
    boxBoard->setTitle(item->text(0));
    BuildWaiterBoard();
    ShowWaiterBoardPage(1);
}

// A failing engine refresh is logged and the stored rows are shown as they stand. A failure while
// reading those rows passes to the caller and leaves the previous BoardEntries in place. The count
// has to reach the pager before a page is shown, because the page range is derived from it.
void TFrmSN_WaiterStatus::BuildWaiterBoard()
{
    logged("board refresh", [this] { m_engine.RefreshWaiterBoard(); });
    BoardEntries = m_logic.BuildWaiterBoard(CurrentGroupID);
    BoardCount = int(BoardEntries.size());
    pager.setCount(BoardCount);
}

void TFrmSN_WaiterStatus::ShowWaiterBoardPage(int page)
{
    // Every slot is blanked first, so a short page leaves no technician from the page before. The
    // key 0# gives the idle colour and an empty tool tip.
    for (int i = 0; i < buttons.size(); ++i)
        PaintWaiterButton(i + 1, QStringLiteral("0#"), QString());
    pager.reset();
    // Steps down from the reset pager and stops at the last page, so a page number beyond the end
    // shows the last one. With 60 entries and pages of 56, page 2 paints the last four entries
    // into slots 1 to 4.
    while (pager.page() < page && pager.down()) {
    }
    int slot = 0;
    for (int i = pager.first(); i < pager.last(); ++i)
        PaintWaiterButton(++slot, BoardEntries[i].key, BoardEntries[i].caption);
    btnDown->setEnabled(pager.canDown());
    btnUp->setEnabled(pager.canUp());
}

// Slots count from 1, and one outside the list is ignored because value() then gives a null
// pointer. For the key 1#105 the part before the sign picks the colour and 105 becomes the tool
// tip.
void TFrmSN_WaiterStatus::PaintWaiterButton(int slot, const QString& key, const QString& caption)
{
    QPushButton* b = buttons.value(slot - 1);
    if (!b)
        return;
    paintBoardButton(b, StatusBoardLogic::colourOfKey(key));
    b->setToolTip(key.section(u'#', 1));
    QString text = caption;
    // Captions arrive with character 13 between their lines, while the button breaks its text at a
    // newline.
    text.replace(QChar(13), u'\n');
    b->setText(text);
}

// Paging repaints the entries already loaded and runs no query. The next refresh goes back to page
// 1.
void TFrmSN_WaiterStatus::pageDown()
{
    if (!pager.canDown())
        return;
    ShowWaiterBoardPage(pager.page() + 1);
}

void TFrmSN_WaiterStatus::pageUp()
{
    if (!pager.canUp())
        return;
    ShowWaiterBoardPage(pager.page() - 1);
}

// Shared by the timer, the refresh button, the opening of the form and the end of a swipe. If a
// step throws, the remaining ones are skipped for this round and the timer keeps running.
void TFrmSN_WaiterStatus::TimerRoutine()
{
    if (!RefreshEnabled)
        return;
    logged("timer", [this] {
        BuildWaiterBoard();
        ShowWaiterBoardPage(1);
        MemoSwipe->setVisible(!MemoSwipe->toPlainText().isEmpty());
        // Modes y, t, d and c put the cursor into the swipe field for the next card; in other
        // modes it goes to the technician code.
        const QString m = settings.swipeMode;
        if (m == u"y" || m == u"t" || m == u"d" || m == u"c")
            EdtSwipe->setFocus();
        else
            EdtWaiterCode->setFocus();
        lblHint->setText(m_logic.leaveHintLine());
    });
}

// A timer tick keeps the lines of the last swipe on show; a refresh by hand drops them.
void TFrmSN_WaiterStatus::RefreshClick()
{
    TimerRoutine();
    MemoSwipe->clear();
    MemoSwipe->setVisible(false);
}

// A blank code just clears the status text. The field is emptied after a look-up so the next code
// starts fresh, but keeps its text if the look-up throws.
void TFrmSN_WaiterStatus::WaiterStatusText(const QString& code)
{
    MemoStatus->clear();
    if (!code.trimmed().isEmpty())
        MemoStatus->setPlainText(m_logic.WaiterStatusText(code).join(u'\n'));
    EdtWaiterCode->clear();
    EdtWaiterCode->setFocus();
}

void TFrmSN_WaiterStatus::SwipeEnter()
{
    if (EdtSwipe->text().trimmed().isEmpty()) {
        EdtSwipe->setFocus();
        return;
    }
    MemoSwipe->clear();
    MemoSwipe->setVisible(false);
    // A timer tick arriving while the swipe is handled, for instance through a nested event loop,
    // then leaves the board and the focus alone.
    RefreshEnabled = false;
    const QString card = EdtSwipe->text();
    guard([&] {
        WaiterSwipes swipes(ctx().branch(), ctx().clock(), CurBusinessDate, ctx().machineName(),
                            ctx().operatorName());
        const QStringList lines = swipes.swipe(settings.swipeMode, card);
        MemoSwipe->setPlainText(lines.join(u'\n'));
        MemoSwipe->setVisible(!lines.isEmpty());
    });
    EdtSwipe->clear();
    EdtSwipe->setFocus();
    // Set back before TimerRoutine, which would otherwise do nothing. That call reloads the board
    // after the swipe and keeps MemoSwipe visible if it has lines.
    RefreshEnabled = true;
    TimerRoutine();
}

// A release on the box returns false so the box still handles it. Enter in either field returns
// true, which keeps it from the line edit and from the base class filter.
bool TFrmSN_WaiterStatus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == boxBoard && event->type() == QEvent::MouseButtonRelease) {
        RefreshClick();
        return false;
    }
    if (isEnterKeyPress(event)) {
        if (watched == EdtSwipe) {
            SwipeEnter();
            return true;
        }
        if (watched == EdtWaiterCode) {
            guard([this] { WaiterStatusText(EdtWaiterCode->text()); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

void TFrmSN_WaiterStatus::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    const QString m = settings.swipeMode;
    const QString text = event->text();
    // Applies when neither field has the focus. For a card number starting with 7, that digit
    // replaces the field's text and the cursor goes behind it, so the characters that follow are
    // appended in the field itself. Control keys are left out by the isPrint test.
    if ((m == u"y" || m == u"t" || m == u"c") && !text.isEmpty() && text.at(0).isPrint() &&
        !EdtSwipe->hasFocus() && !EdtWaiterCode->hasFocus() && EdtSwipe->isVisible()) {
        // A card reader typing into the window lands in the swipe field.
        EdtSwipe->setText(text);
        EdtSwipe->setFocus();
        EdtSwipe->setCursorPosition(int(text.size()));
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
