/*
 * Shows rooms and group bills on two tabs and leaves the confirmed pick in Choice. The constructor
 * only builds widgets and connects signals; FormShow loads the lists afresh at each showing.
 * Typing a number rebuilds m_shown, a list of indexes into m_rooms, and the room grid is filled in
 * that order, so a grid row leads to its room only through m_shown. Selecting a room refreshes its
 * details and picture, and confirming asks a question before Choice is set.
 */
#include "TransferToKF.h"

#include "TakeawayRows.h"
#include "app/AppContext.h"
#include "app/Prompt.h"
#include "db/ErrorLog.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>

namespace korvane {

namespace {

// Amount cells go through rowMoney and show two decimals; Text cells show the trimmed text.
enum class Shown { Text, Amount };
struct Column {
    const char* field;
    const char* title;
    Shown shown;
};
// The order here is the grid's column order, and the count is taken from the array, so a new
// column needs just one entry. Field names may keep mixed case because the row readers lower them.
const Column kRoomColumns[] = {
    {"RoomID", "房号", Shown::Text},          {"RoomTypeID", "房类", Shown::Text},
    {"Price", "房价", Shown::Amount},         {"KTSN", "客单号", Shown::Text},
    {"StartDateTime", "抵店时间", Shown::Text}, {"EndDateTime", "离店时间", Shown::Text},
    {"ClientName", "客人姓名", Shown::Text},   {"YuEShu", "余额", Shown::Amount},
    {"Sex", "性别", Shown::Text}};
const Column kGroupColumns[] = {
    {"TuanDuiID", "团体编号", Shown::Text},     {"TuanDuiTypeID", "类型", Shown::Text},
    {"TuanDuiName", "团体名称", Shown::Text},   {"StartDateTime", "抵店时间", Shown::Text},
    {"EndDateTime", "离店时间", Shown::Text},   {"ClientName", "跟团人", Shown::Text},
    {"Phone", "联系电话", Shown::Text},         {"YuEShu", "余额", Shown::Amount},
    {"Operator", "登记人", Shown::Text},        {"Memo", "备注", Shown::Text}};

// The selected room's details: column, caption, what follows the value.
struct Detail {
    const char* field;
    const char* caption;
    const char* suffix;
};
// The field is the key of the details hash and, after "Lbl", the label's object name. showRoom
// appends the suffix for XingYongEd only; on another entry it would not appear.
const Detail kDetails[] = {
    {"RoomID", "房号", ""},          {"CheckTypeID", "结算方式", ""}, {"BankName", "开户银行", ""},
    {"BankCardCode", "信用卡号", ""}, {"XingYongEd", "信用额度", " 元"}, {"BankEndDate", "有效期限", ""},
    {"BankDanBaoFs", "担保方式", ""}, {"WLDWID", "合约号", ""},     {"CardFaceID", "会员卡号", ""},
    {"AcceptID", "应收帐号", ""}};

QTableWidget* readOnlyGrid(QWidget* parent, const QString& name, const Column* columns, int count)
{
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QString::fromUtf8(columns[i].title);
    return readOnlyTouchTable(parent, name, titles);
}

// The grid owns its items and deletes the one a new item replaces, so refilling needs no clearing
// first. Selecting row 0 can emit currentCellChanged, which the room grid's caller has to hold
// back.
void fillGrid(QTableWidget* g, const QList<QVariantMap>& rows, const Column* columns, int count)
{
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < count; ++c) {
            const Column& col = columns[c];
            g->setItem(r, c,
                       new QTableWidgetItem(col.shown == Shown::Amount
                                                ? rowMoney(rows[r], col.field).toString(2)
                                                : rowText(rows[r], col.field)));
        }
    if (!rows.isEmpty())
        g->selectRow(0);
}

} // namespace

TFrmPub_TransferToKF::TFrmPub_TransferToKF(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_TransferToKF"));
    setWindowTitle(QStringLiteral("客房代收:转帐到下面客单或团单"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    btnOK = touchButton(this, QStringLiteral("btnOK"), QStringLiteral("PgDn 确定"), 150, 56);
    btnClose = touchButton(this, QStringLiteral("btnClose"), QStringLiteral("Esc 放弃"), 150, 56);
    LblRoomID = new QLabel(QStringLiteral("房团号"), this);
    LblRoomID->setObjectName(QStringLiteral("LblRoomID"));
    EdtRoomID = touchField(this, QStringLiteral("EdtRoomID"));
    // Without an input method, keys reach the field directly rather than through a composition, so
    // the filter follows each key.
    EdtRoomID->setAttribute(Qt::WA_InputMethodEnabled, false);
    top->addWidget(LblRoomID);
    top->addWidget(EdtRoomID, 1);
    top->addSpacing(20);
    // The buttons keep their place at the right when the group page hides the field.
    for (QPushButton* b : {btnOK, btnClose})
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(btnOK);
    top->addWidget(btnClose);
    // Takes the room the hidden field leaves on the group page.
    top->insertStretch(0, 0);
    root->addLayout(top);

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    buildRoomsPage();
    buildGroupPage();
    root->addWidget(pgcMain, 1);
    resize(1280, 680);

    connect(btnOK, &QPushButton::clicked, this, [this] { guard([this] { btnOKClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    // textChanged also fires when code changes the text, which is why FormShow blocks the field's
    // signals while clearing it.
    connect(EdtRoomID, &QLineEdit::textChanged, this, [this] { guard([this] { EdtRoomIDChange(); }); });
    // The number filters rooms only, so its label and field are hidden on the group page.
    // Connected after both pages were added, this does not run during construction, when the field
    // is visible anyway.
    connect(pgcMain, &QTabWidget::currentChanged, this, [this] {
        const bool rooms = pgcMain->currentWidget() == tsRoom;
        LblRoomID->setVisible(rooms);
        EdtRoomID->setVisible(rooms);
    });
    // Only the first argument, the new row, is used; it is -1 when the grid has no current cell.
    connect(grdRoom, &QTableWidget::currentCellChanged, this,
            [this](int row) { guard([this, row] { showRoom(row); }); });
    connect(grdRoom, &QTableWidget::cellDoubleClicked, this, [this] { guard([this] { btnOKClick(); }); });
    connect(grdGroup, &QTableWidget::cellDoubleClicked, this, [this] { guard([this] { btnOKClick(); }); });
}

TFrmPub_TransferToKF::~TFrmPub_TransferToKF() = default;

void TFrmPub_TransferToKF::buildRoomsPage()
{
    tsRoom = new QWidget(pgcMain);
    tsRoom->setObjectName(QStringLiteral("tsRoom"));
    auto* row = new QHBoxLayout(tsRoom);
    grdRoom = readOnlyGrid(tsRoom, QStringLiteral("grdRoom"), kRoomColumns, int(std::size(kRoomColumns)));
    row->addWidget(grdRoom, 3);
    auto* side = new QVBoxLayout;
    ImgGuest = new QLabel(tsRoom);
    ImgGuest->setObjectName(QStringLiteral("ImgGuest"));
    ImgGuest->setFixedSize(180, 220);
    ImgGuest->setFrameShape(QFrame::Box);
    ImgGuest->setAlignment(Qt::AlignCenter);
    side->addWidget(ImgGuest, 0, Qt::AlignHCenter);
    auto* grid = new QGridLayout;
    buildDetails(tsRoom, grid);
    side->addLayout(grid);
    side->addStretch(1);
    row->addLayout(side, 1);
    pgcMain->addTab(tsRoom, QStringLiteral("散客单"));
}

void TFrmPub_TransferToKF::buildDetails(QWidget* parent, QGridLayout* grid)
{
    int r = 0;
    for (const Detail& d : kDetails) {
        grid->addWidget(new QLabel(QString::fromUtf8(d.caption), parent), r, 0);
        auto* value = new QLabel(parent);
        value->setObjectName(QStringLiteral("Lbl") + QLatin1String(d.field));
        value->setMinimumWidth(230);
        grid->addWidget(value, r, 1);
        // showRoom looks up a label for each entry of kDetails without a null check, so both must
        // walk the same array.
        details.insert(QLatin1String(d.field), value);
        ++r;
    }
}

void TFrmPub_TransferToKF::buildGroupPage()
{
    tsGroup = new QWidget(pgcMain);
    tsGroup->setObjectName(QStringLiteral("tsGroup"));
    auto* col = new QVBoxLayout(tsGroup);
    grdGroup = readOnlyGrid(tsGroup, QStringLiteral("grdGroup"), kGroupColumns, int(std::size(kGroupColumns)));
    col->addWidget(grdGroup);
    pgcMain->addTab(tsGroup, QStringLiteral("团体单"));
}

// Choice is reset first, so an answer from an earlier showing cannot remain. m_shown still indexes
// the former m_rooms until fillRooms rebuilds it; nothing between the loading and that call may
// use it.
void TFrmPub_TransferToKF::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    Choice = RoomTransferChoice();
    m_opened = false;
    guard([this] {
        m_logic = std::make_unique<TransferToKFLogic>(ctx().branch());
        m_rooms = m_logic->loadRooms();
        m_groups = m_logic->loadGroups();
        m_banks = m_logic->loadBanks();
        m_guarantees = m_logic->loadGuarantees();
        m_kinds = m_logic->loadPaymentKinds();
    });
    {
        // Clearing would otherwise run the filter here, ahead of the one fillRooms call below.
        const QSignalBlocker quiet(EdtRoomID);
        EdtRoomID->clear();
    }
    // No blocker is needed here: the group grid has no handler for a changed selection.
    fillGrid(grdGroup, m_groups, kGroupColumns, int(std::size(kGroupColumns)));
    // If the group page was left open, this switch also makes the number field visible again,
    // which it must be to take the focus below.
    pgcMain->setCurrentWidget(tsRoom);
    // The lists are in: the picture may follow the selection.
    m_opened = true;
    fillRooms();
    EdtRoomID->setFocus();
}

// With m_shown holding 2 and 5, the result is rooms 2 and 5 of m_rooms, as grid rows 0 and 1.
QList<QVariantMap> TFrmPub_TransferToKF::shownRooms() const
{
    QList<QVariantMap> out;
    for (int i : m_shown)
        out << m_rooms.at(i);
    return out;
}

void TFrmPub_TransferToKF::fillRooms()
{
    m_shown = TransferToKFLogic::roomsStartingWith(m_rooms, EdtRoomID->text());
    {
        // The selection made by fillGrid must not call showRoom by itself. After a new filter the
        // current cell may still be row 0 while another room stands there, and no signal would
        // come; the explicit call below covers both cases and runs once.
        const QSignalBlocker quiet(grdRoom);
        fillGrid(grdRoom, shownRooms(), kRoomColumns, int(std::size(kRoomColumns)));
    }
    showRoom(m_shown.isEmpty() ? -1 : 0);
}

void TFrmPub_TransferToKF::EdtRoomIDChange()
{
    if (pgcMain->currentWidget() == tsRoom)
        fillRooms();
}

// The row is a grid row, not an index into m_rooms. A row outside m_shown, such as -1 for an empty
// list, blanks the details.
void TFrmPub_TransferToKF::showRoom(int row)
{
    const bool has = row >= 0 && row < m_shown.size();
    const QVariantMap room = has ? m_rooms.at(m_shown.at(row)) : QVariantMap();
    // An id missing from the list is shown as the id itself, so an unknown code stays visible.
    auto through = [](const QMap<QString, QString>& list, const QString& id) {
        return list.value(id, id);
    };
    // Codes are replaced by their names, the credit limit gets two decimals and its unit, and
    // BankEndDate keeps its first ten characters: yyyy-MM-ddTHH:mm:ss becomes yyyy-MM-dd. Without
    // a room the limit stays empty instead of showing a bare unit.
    for (const Detail& d : kDetails) {
        const QString field = QLatin1String(d.field);
        QString v = rowText(room, d.field);
        if (field == u"CheckTypeID")
            v = through(m_kinds, v);
        else if (field == u"BankName")
            v = through(m_banks, v);
        else if (field == u"BankDanBaoFs")
            v = through(m_guarantees, v);
        else if (field == u"XingYongEd")
            v = has ? rowMoney(room, d.field).toString(2) + QString::fromUtf8(d.suffix) : QString();
        else if (field == u"BankEndDate")
            v = v.left(10);
        details.value(field)->setText(v.trimmed());
    }
    if (!m_opened || !has || !m_logic)
        return;
    // The picture is read at each selection, by the bill number KTSN rather than by the room
    // number.
    const QByteArray bytes = m_logic->guestPicture(rowText(room, "KTSN"));
    // A guest without a picture must not appear beside the former guest's.
    if (bytes.isEmpty()) {
        ImgGuest->clear();
        return;
    }
    QImage image;
    // Not a JPEG: the picture stays as it was.
    if (!image.loadFromData(bytes, "JPEG")) {
        qCWarning(lcKorvaneError, "guest picture of %s is not a JPEG",
                  qPrintable(rowText(room, "KTSN")));
        return;
    }
    // The proportions are kept within the label's 180 by 220: a 360 by 220 picture is halved to
    // 180 by 110.
    ImgGuest->setPixmap(QPixmap::fromImage(image).scaled(ImgGuest->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
}

void TFrmPub_TransferToKF::btnOKClick()
{
    // The pick is built in a local, so answering no leaves Choice untouched and the window open.
    RoomTransferChoice c;
    QString question;
    if (pgcMain->currentWidget() == tsRoom) {
        const int row = grdRoom->currentRow();
        if (m_shown.isEmpty())
            return;
        // The row is held within the list: with three rooms, -1 becomes 0 and 5 becomes 2. No
        // current row therefore means the first room.
        const QVariantMap& room = m_rooms.at(m_shown.at(qBound(0, row, int(m_shown.size()) - 1)));
        c = m_logic->chooseRoom(room);
        question = QStringLiteral("确认转给客单:") + c.ktsn + QStringLiteral(" 房号:") + c.roomId +
                   QStringLiteral("吗?");
    } else {
        if (m_groups.isEmpty())
            return;
        // The group grid is never filtered, so its row is directly an index into m_groups.
        const int row = qBound(0, grdGroup->currentRow(), int(m_groups.size()) - 1);
        c = TransferToKFLogic::chooseGroup(m_groups.at(row));
        question = QStringLiteral("确认转给团单:") + c.gktsn + QStringLiteral("吗?");
    }
    if (!ctx().prompt().ask(question, Prompt::Icon::Warning))
        return;
    // Choice must be set before accept closes the window, because the checkout window reads it
    // afterwards.
    Choice = c;
    accept();
}

void TFrmPub_TransferToKF::btnCloseClick()
{
    Choice = RoomTransferChoice();
    reject();
}

void TFrmPub_TransferToKF::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown) {
        guard([this] { btnOKClick(); });
        return;
    }
    // Escape is taken before the base class sees it, so giving up by key resets Choice just as the
    // button does.
    if (event->key() == Qt::Key_Escape) {
        btnCloseClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
