/*
 * Builds the window with twelve tabs for the base lists and passes its buttons and row moves on to
 * `logic`, which reads and writes them. addPanel gives each list edit boxes and a grid over one
 * shared dataset, so both always show the same row. Saving answers in two ways: a refusal comes
 * back as text for the operator, a database failure as DbError. An edited entry is saved by its
 * button, or before its grid or its master list moves to another row. The tab order is shared
 * knowledge: kTabLists and pgcChange both go by tab index.
 */
#include "BaseLists.h"

#include "services/DataServices.h"
#include "ui/DbGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using config::BaseList;
using Box = TFrmCY_Other::Box;

namespace {

// Tabs whose lists come in pairs have their own buttons; the base window's act on the
// others, by tab index.
const QList<BaseList> kTabLists = {
    BaseList::MajorType,  BaseList::GoodsType, BaseList::RoomType,      BaseList::CancelReason,
    BaseList::GiveReason, BaseList::Unit,      BaseList::DlProducePart, BaseList::ProducePart,
    BaseList::MemoType,   BaseList::HandType,  BaseList::BanCi,         BaseList::PlaceType};

// Minor categories use the same field names as major ones, so without this their widgets would
// share names and lookup keys: EdtDishTypeName for major, EdtDishTypeNameXL for minor.
QString suffix(BaseList list)
{
    return list == BaseList::MinorType ? QStringLiteral("XL") : QString();
}

// What the grid of a list shows: the fields of its edit boxes, read-only.
QList<GridColumn> listColumns(BaseList list, const QList<Box>& boxes)
{
    // The module box edits the code in MokuanID, while the grid shows the readable MokuanName, so
    // this list's columns cannot be derived from its boxes.
    if (list == BaseList::BanCi)
        return {{QStringLiteral("MokuanName"), QStringLiteral("营业场所")},
                {QStringLiteral("BanCiName"), QStringLiteral("班次名称")},
                {QStringLiteral("StartTime"), QStringLiteral("开始时间")},
                {QStringLiteral("EndTime"), QStringLiteral("结束时间")}};
    QList<GridColumn> columns;
    // Text, Code and Module boxes keep the column's default kind; only checks, money and integers
    // need their own.
    for (const Box& b : boxes) {
        GridColumn c{QString::fromLatin1(b.field), b.label};
        if (b.kind == Box::Check)
            c.kind = GridColumn::Check;
        else if (b.kind == Box::Money)
            c.kind = GridColumn::Money;
        else if (b.kind == Box::Integer)
            c.kind = GridColumn::Integer;
        columns << c;
    }
    return columns;
}

} // namespace

TFrmCY_Other::TFrmCY_Other(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCY_Other"));
    setWindowTitle(QStringLiteral("营业基础资料"));
    pgc->setTabText(0, QStringLiteral("营业基础资料"));
    pgcLists = new QTabWidget(TabSheet1);
    pgcLists->setObjectName(QStringLiteral("pgcLists"));
    // Twelve tabs fit side by side on a 1280-wide screen.
    pgcLists->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 5px 6px; margin-right: 1px; border: 1px solid #b8b8b8;"
        " border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px;"
        " background: #e6e6e6; }"
        "QTabBar::tab:selected { background: #ffffff; color: #1f5fa8; }"));
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(pgcLists);

    const QString sortLabel = QStringLiteral("排列顺序");
    // The tabs must be added in the order of kTabLists, since currentList looks up the list by tab
    // index. A tab inserted here without its entry there would make the base buttons act on the
    // wrong list.
    pgcLists->addTab(twoListTab(BaseList::MajorType,
                                {{"DishTypeSN", QStringLiteral("编码(2位)")},
                                 {"DishTypeName", QStringLiteral("大类名称")},
                                 {"ShowOrder", QStringLiteral("排序"), Box::Integer},
                                 {"isStop", QStringLiteral("停用"), Box::Check}},
                                BaseList::MinorType,
                                {{"DishTypeSN", QStringLiteral("编码(2位)")},
                                 {"DishTypeName", QStringLiteral("小类名称")},
                                 {"ShowOrder", QStringLiteral("排序"), Box::Integer},
                                 {"isStop", QStringLiteral("停用"), Box::Check}},
                                {"新增大类", "保存", "删除", "新增小类", "保存", "删除"}),
                     QStringLiteral("1：普通项目类型"));
    pgcLists->addTab(
        listTab(BaseList::GoodsType, {{"GoodsTypeID", QStringLiteral("类别编码"), Box::Code},
                                      {"GoodsTypeName", QStringLiteral("类别名称")},
                                      {"ShowOrder", sortLabel, Box::Integer},
                                      {"isStop", QStringLiteral("是否停用"), Box::Check}}),
        QStringLiteral("2：库存项目类型"));
    pgcLists->addTab(
        listTab(BaseList::RoomType, {{"DiningRoomSN", QStringLiteral("类型编码"), Box::Text, 0,
                                      QStringLiteral("点菜宝要求2位长度")},
                                     {"DiningRoomName", QStringLiteral("房台类型")},
                                     {"ShowOrder", sortLabel, Box::Integer}}),
        QStringLiteral("3：房台床位类型"));
    pgcLists->addTab(
        listTab(BaseList::CancelReason, {{"ReasonID", QStringLiteral("取消原因编码"), Box::Text, 0,
                                          QStringLiteral("点菜宝要求2位长度")},
                                         {"cancelReason", QStringLiteral("取消原因")}}),
        QStringLiteral("4：下单取消原因"));
    pgcLists->addTab(
        listTab(BaseList::GiveReason, {{"GiveReasonID", QStringLiteral("赠送原因编码"), Box::Code},
                                       {"GiveReasonName", QStringLiteral("赠送原因")}}),
        QStringLiteral("5：下单赠送原因"));
    pgcLists->addTab(listTab(BaseList::Unit, {{"UnitID", QStringLiteral("单位编码"), Box::Code},
                                              {"UnitName", QStringLiteral("单位名称")}}),
                     QStringLiteral("6：项目单位"));
    pgcLists->addTab(listTab(BaseList::DlProducePart,
                             {{"DlProducePartID", QStringLiteral("传菜部编码"), Box::Code},
                              {"DlProducePartName", QStringLiteral("传菜部名称")}}),
                     QStringLiteral("7：传菜部"));
    pgcLists->addTab(
        listTab(BaseList::ProducePart, {{"producePartID", QStringLiteral("出品部编码"), Box::Code},
                                        {"producePartName", QStringLiteral("出品部名称")}}),
        QStringLiteral("8：出品部"));
    pgcLists->addTab(
        twoListTab(BaseList::MemoType, {{"DishMemoTypeName", QStringLiteral("做法类别")}},
                   BaseList::Memo,
                   {{"DishMemoSN", QStringLiteral("做法编码(3位)")},
                    {"DishMemo", QStringLiteral("项目具体做法")},
                    {"Price", QStringLiteral("单价"), Box::Money},
                    {"ChengBen", QStringLiteral("成本"), Box::Money},
                    {"AgioRate", QStringLiteral("缺省折扣率"), Box::Money},
                    {"LowerAgioRate", QStringLiteral("最低折扣率"), Box::Money},
                    {"isMoney", QStringLiteral("收费"), Box::Check},
                    {"isAgio", QStringLiteral("折扣"), Box::Check}},
                   {"新增类", "保存类", "删除类", "新增项目做法", "保存项目做法", "删除项目做法"}),
        QStringLiteral("9：项目做法"));
    pgcLists->addTab(
        listTab(BaseList::HandType, {{"HandTypeID", QStringLiteral("锁牌类型编码"), Box::Code},
                                     {"HandTypeName", QStringLiteral("锁牌类型名称")}}),
        QStringLiteral("10：锁牌类型"));
    // The times are entered as text; five characters are exactly enough for 08:30.
    pgcLists->addTab(listTab(BaseList::BanCi,
                             {{"MokuanID", QStringLiteral("营业场所"), Box::Module},
                              {"BanCiName", QStringLiteral("收银班次名称"), Box::Text, 64},
                              {"StartTime", QStringLiteral("开始时间"), Box::Text, 5,
                               QStringLiteral("时间格式为:HH:mm")},
                              {"EndTime", QStringLiteral("结束时间"), Box::Text, 5,
                               QStringLiteral("例如: 08:30 ") + QStringLiteral("请采用24小时制")},
                              {"ShowOrder", sortLabel, Box::Integer}}),
                     QStringLiteral("11：收银班次"));
    pgcLists->addTab(
        twoListTab(
            BaseList::PlaceType, {{"PlaceTypeName", QStringLiteral("休闲区域名称")}},
            BaseList::Place, {{"PlaceName", QStringLiteral("休闲区传菜位置名称")}},
            {"新增区域", "保存区域", "删除区域", "新增传菜位置", "保存传菜位置", "删除传菜位置"}),
        QStringLiteral("12：休闲区传菜位置"));

    // The detail lists follow their master's current row; the frames name the master.
    auto follow = [this](BaseList master, std::function<void()> reload) {
        // `reload` is captured by value because the handler runs long after `follow` and its
        // arguments are gone.
        connect(&logic.list(master), &Dataset::rowChanged, this, [this, reload] {
            guard(reload);
            showCaptions();
        });
        // A change within the master's row, such as a new name being typed, needs new frame titles
        // only; the detail rows stay as they are.
        connect(&logic.list(master), &Dataset::rowDataChanged, this, [this] { showCaptions(); });
    };
    follow(BaseList::MajorType, [this] {
        // A minor category being edited is written before the list shows another major's.
        if (logic.list(BaseList::MinorType).isEditing()) {
            try {
                logic.save(BaseList::MinorType, hotelId());
            } catch (const DbError& e) {
                LogCaughtError(QStringLiteral("saving a minor item category"), e);
                // Inside the constructor the plain name ctx is the parameter, so the member
                // function is reached through this.
                this->ctx().prompt().info(QStringLiteral("保存失败!"));
            }
        }
        logic.openMinorTypes();
    });
    follow(BaseList::MemoType, [this] {
        // The master has already moved, but the old detail rows are still loaded; an edited one is
        // written before openMemos replaces them.
        saveBeforeLeaving(BaseList::Memo);
        logic.openMemos();
    });
    follow(BaseList::PlaceType, [this] {
        // Same order as for the memos: openPlaces replaces the rows, so the edited one has to be
        // written first.
        saveBeforeLeaving(BaseList::Place);
        logic.openPlaces();
    });

    // The grid shows the module's name; a module chosen in the box shows there at once.
    binders.value(BaseList::BanCi)->onFieldChanged = [this](const QString& field, const QVariant&) {
        if (field.compare(QStringLiteral("MokuanID"), Qt::CaseInsensitive) == 0)
            logic.list(BaseList::BanCi)
                .setValue(QStringLiteral("MokuanName"), EdtBanCiMokuan->currentText());
    };

    // Connected only after the tabs are in place, because QTabWidget already emits currentChanged
    // when the first tab is added. FormShow sets the button state for the first tab itself.
    connect(pgcLists, &QTabWidget::currentChanged, this, [this](int i) { pgcChange(i); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

// Called once per list, with the list's dataset still closed. It registers the binder, boxes and
// grid under the list, where editFor, syncEnabled, eventFilter and FormShow find them again.
// `layout` must be a box layout, and `parent` the widget that carries it.
void TFrmCY_Other::addPanel(BaseList list, const QList<Box>& boxes, QLayout* layout,
                            QWidget* parent)
{
    Dataset& ds = logic.list(list);
    auto* binder = new FieldBinder(&ds, this);
    binders.insert(list, binder);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(10);
    // Two boxes a row, each with its label and note.
    const int perRow = boxes.size() > 2 ? 2 : 1;
    int slot = 0;
    for (const Box& b : boxes) {
        const QString field = QString::fromLatin1(b.field);
        // Built exactly as editFor builds it; change one and addTo no longer finds the box to
        // focus.
        const QString name = QStringLiteral("Edt") + field + suffix(list);
        QWidget* w = nullptr;
        if (b.kind == Box::Check) {
            auto* c = new QCheckBox(b.label, parent);
            binder->bindCheck(c, field);
            w = c;
        } else if (b.kind == Box::Module) {
            auto* c = new QComboBox(parent);
            // Remembered for fillModules and for copying the module's name. There is one such box,
            // on the BanCi tab; a second Module box would replace the pointer.
            EdtBanCiMokuan = c;
            binder->bindCombo(c, field);
            w = c;
        } else {
            auto* e = new QLineEdit(parent);
            e->setMinimumWidth(160);
            if (b.kind == Box::Money)
                binder->bindMoney(e, field);
            else if (b.kind == Box::Integer)
                binder->bindInteger(e, field);
            else
                binder->bindText(e, field, b.maxLength);
            // Codes made by the window are shown, not typed.
            e->setReadOnly(b.kind == Box::Code);
            w = e;
        }
        w->setObjectName(name);
        w->setMinimumHeight(30);
        // Some names occur in several lists, EdtShowOrder for instance, and a lookup then gives
        // the last one added. Enabling therefore goes by m_panelEdits, which keeps each list's own
        // boxes.
        edits.insert(name, w);
        m_panelEdits[list] << w;
        // Each box takes three grid columns: label, box, note. With two a row, slot 3 goes to row
        // 3 / 2 = 1 and starts at column (3 % 2) * 3 = 3, so its label is in column 3, the box in
        // 4 and the note in 5.
        const int row = slot / perRow, col = (slot % perRow) * 3;
        // A check box shows its label itself.
        if (b.kind != Box::Check) {
            auto* label = new QLabel(b.label, parent);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            form->addWidget(label, row, col);
        }
        form->addWidget(w, row, col + 1);
        if (!b.note.isEmpty()) {
            auto* note = new QLabel(b.note, parent);
            note->setStyleSheet(QStringLiteral("color: #1f5fa8;"));
            form->addWidget(note, row, col + 2);
        }
        ++slot;
    }
    // Only the columns with boxes take spare width: 1 and 4 with two boxes a row, 1 alone with
    // one.
    for (int c = 1; c < perRow * 3; c += 3)
        form->setColumnStretch(c, 1);

    auto* g = new DbGrid(parent);
    g->setObjectName(config::baseListSpec(list).table + QStringLiteral("Grid") + suffix(list));
    g->setErrorHandler([this](const QString& m) { ctx().prompt().info(m); });
    g->setDataset(&ds, listColumns(list, boxes));
    // However the list moves off an edited entry, the entry is saved as its button saves
    // it; refused or failed, the list stays on it.
    g->setRowPoster([this, list] {
        std::optional<QString> refusal;
        try {
            refusal = logic.save(list, hotelId());
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("saving a base list"), e);
            // The details go to the log; the operator gets the short message in their place.
            throw DbError(QStringLiteral("保存失败!"));
        }
        // A refusal is thrown as well, since the poster returns nothing and an exception is its
        // only way to tell the grid not to move.
        if (refusal)
            throw DbError(*refusal);
    });
    // Entries are changed in the boxes above, never in the grid's cells.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Qt delivers key presses to the grid itself but mouse presses to its viewport, so eventFilter
    // has to watch both.
    g->installEventFilter(this);
    g->viewport()->installEventFilter(this);
    grids.insert(list, g);

    // Both callers pass a QVBoxLayout. The cast is needed for addLayout and for the stretch that
    // lets the grid fill the rest of the height; another kind of layout would give null here.
    auto* box = qobject_cast<QBoxLayout*>(layout);
    box->addLayout(form);
    box->addWidget(g, 1);

    auto sync = [this, list] { syncEnabled(list); };
    connect(&ds, &Dataset::rowChanged, this, sync);
    connect(&ds, &Dataset::rowsReset, this, sync);
    connect(&ds, &Dataset::opened, this, sync);
    connect(&ds, &Dataset::closed, this, sync);
    // No signal has come yet, so the starting state is set by hand.
    syncEnabled(list);
}

QWidget* TFrmCY_Other::listTab(BaseList list, const QList<Box>& boxes)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    addPanel(list, boxes, l, w);
    return w;
}

// `buttons` holds six captions, add, save and delete for the master and then the same for the
// detail. The index is i * 3 + b, so the detail's delete button takes caption 1 * 3 + 2 = 5. Fewer
// than six would read past the end of the list.
QWidget* TFrmCY_Other::twoListTab(BaseList master, const QList<Box>& masterBoxes, BaseList detail,
                                  const QList<Box>& detailBoxes, const QStringList& buttons)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    const BaseList lists[2] = {master, detail};
    const QList<Box> boxes[2] = {masterBoxes, detailBoxes};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(w);
        box->setObjectName(QStringLiteral("grp") + config::baseListSpec(lists[i]).table +
                           suffix(lists[i]));
        // These two frames are kept because showCaptions puts the master's name in their titles.
        if (lists[i] == BaseList::MinorType)
            grpMinorType = box;
        if (lists[i] == BaseList::Memo)
            grpMemo = box;
        auto* v = new QVBoxLayout(box);
        auto* row = new QHBoxLayout;
        for (int b = 0; b < 3; ++b) {
            auto* btn = new QPushButton(buttons[i * 3 + b], box);
            const QString name = QStringLiteral("btn%1_%2")
                                     .arg(config::baseListSpec(lists[i]).table)
                                     .arg(QStringList({"Add", "Save", "Del"})[b]) +
                                 suffix(lists[i]);
            btn->setObjectName(name);
            btn->setMinimumHeight(40);
            btn->setMinimumWidth(96);
            tabButtons.insert(name, btn);
            // Copied into the handler, which runs after the loop and its arrays are gone.
            const BaseList target = lists[i];
            connect(btn, &QPushButton::clicked, this, [this, b, target] {
                guard([this, b, target] {
                    if (b == 0)
                        addTo(target);
                    else if (b == 1)
                        saveList(target);
                    else
                        deleteFrom(target);
                });
            });
            row->addWidget(btn);
        }
        row->addStretch();
        v->addLayout(row);
        addPanel(lists[i], boxes[i], v, box);
        // The spare width is shared 2 to 3, so the detail list gets the larger part.
        l->addWidget(box, i == 0 ? 2 : 3);
    }
    return w;
}

// True means that the caller may move on: either nothing was being edited or the entry is now
// stored. On false the operator has already been told why, so callers show no message of their
// own.
bool TFrmCY_Other::saveBeforeLeaving(BaseList list)
{
    if (!logic.list(list).isEditing())
        return true;
    std::optional<QString> refusal;
    try {
        refusal = logic.save(list, hotelId());
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a base list"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return false;
    }
    if (refusal) {
        ctx().prompt().info(*refusal);
        return false;
    }
    return true;
}

// Saves an edited entry before the grid sees the key or click that may move its row. Only keys
// that change the row count, so Tab or a letter passes without a save, while every mouse press on
// a grid counts.
bool TFrmCY_Other::eventFilter(QObject* watched, QEvent* event)
{
    bool moves = event->type() == QEvent::MouseButtonPress;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
    }
    if (moves) {
        for (auto it = grids.cbegin(); it != grids.cend(); ++it) {
            // The filter sees events of all the grids; this finds the list whose grid or viewport
            // received this one.
            if (watched != it.value() && watched != it.value()->viewport())
                continue;
            // Starts as false, so a call that ends early inside guard holds the event back just as
            // a refusal does.
            bool saved = false;
            guard([&] { saved = saveBeforeLeaving(it.key()); });
            // Returning true swallows the event: the grid never handles it and the refused entry
            // stays current.
            if (!saved)
                return true;
            break;
        }
    }
    return TFrmPub_UntRightMain::eventFilter(watched, event);
}

// Gives null when the list has no box for the field, so callers have to test the result.
QWidget* TFrmCY_Other::editFor(BaseList list, const QString& field) const
{
    return edits.value(QStringLiteral("Edt") + field + suffix(list));
}

void TFrmCY_Other::syncEnabled(BaseList list)
{
    // Boxes of an empty list would take typing that goes nowhere.
    const bool on = logic.list(list).row() >= 0;
    for (QWidget* w : m_panelEdits.value(list))
        w->setEnabled(on);
}

QString TFrmCY_Other::hotelId()
{
    return ctx().pubDm().qryLogin.text(QStringLiteral("HotelID"));
}

void TFrmCY_Other::fillModules()
{
    ctx().cyDm().openMokuan();
    const Dataset& modules = ctx().cyDm().qryMokuan;
    // Clearing and refilling the box changes its index several times. Blocked, those signals do
    // not reach the listeners as if the operator had chosen a module.
    const QSignalBlocker quiet(EdtBanCiMokuan);
    EdtBanCiMokuan->clear();
    for (int r = 0; r < modules.rowCount(); ++r) {
        const QString code =
            modules.valueAt(r, QStringLiteral("BusinessType")).toString().trimmed();
        // The box shows the name and carries the code as item data. KF is left out, so no shift
        // can be entered for it here.
        if (code != u"KF")
            EdtBanCiMokuan->addItem(modules.valueAt(r, QStringLiteral("BuziTypeName")).toString(),
                                    code);
    }
}

// Sets both titles whichever master changed, and blanks a title when its master has no current
// row. The frames exist only once the tabs are built.
void TFrmCY_Other::showCaptions()
{
    const Dataset& major = logic.list(BaseList::MajorType);
    grpMinorType->setTitle(major.row() >= 0 ? major.text(QStringLiteral("DishTypeName")) +
                                                  QStringLiteral("的小类")
                                            : QString());
    const Dataset& group = logic.list(BaseList::MemoType);
    grpMemo->setTitle(group.row() >= 0 ? group.text(QStringLiteral("DishMemoTypeName")) +
                                             QStringLiteral("的具体做法")
                                       : QString());
}

void TFrmCY_Other::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // The module box is filled before the shifts are opened, so that a row's module code finds its
    // entry when the binders refresh.
    fillModules();
    logic.open();
    for (FieldBinder* b : std::as_const(binders))
        b->refresh();
    showCaptions();
    pgcLists->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when the first tab is already current,
    // and the base buttons would keep their old state.
    pgcChange(0);
}

void TFrmCY_Other::FormClose()
{
    logic.close();
    TFrmPub_UntRightMain::FormClose();
}

BaseList TFrmCY_Other::currentList() const
{
    // The fallback applies when no tab is current and the index is -1. On a two-list tab this
    // yields the master, but the base buttons are disabled there.
    return kTabLists.value(pgcLists->currentIndex(), BaseList::GoodsType);
}

void TFrmCY_Other::pgcChange(int index)
{
    // Tabs 0, 8 and 11 are the ones built by twoListTab, with buttons of their own. These numbers
    // have to follow if a tab is added or moved.
    const bool own = index == 0 || index == 8 || index == 11;
    for (QToolButton* b : {btnAdd, btnDel, BtnSave})
        b->setEnabled(!own);
}

void TFrmCY_Other::btnAddClick()
{
    addTo(currentList());
}

void TFrmCY_Other::btnDelClick()
{
    deleteFrom(currentList());
}

void TFrmCY_Other::BtnSaveClick()
{
    saveList(currentList());
}

// Adding can first save the entry being edited, so it may fail or be refused like a save; then no
// new row is prepared and the focus stays where it is.
void TFrmCY_Other::addTo(BaseList list)
{
    std::optional<QString> refusal;
    try {
        refusal = logic.add(list, ctx().clock().now().time(), hotelId());
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a base list before adding"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    if (refusal) {
        ctx().prompt().info(*refusal);
        return;
    }
    // The name is not bound to the box, and the new row is made without a choice in it, so the
    // name shown there is copied to keep the grid's column filled.
    if (list == BaseList::BanCi && EdtBanCiMokuan->currentIndex() >= 0)
        logic.list(list).setValue(QStringLiteral("MokuanName"), EdtBanCiMokuan->currentText());
    if (QWidget* name = editFor(list, config::baseListSpec(list).name))
        name->setFocus();
}

// The save button's path. Unlike saveBeforeLeaving it calls the logic even when nothing is being
// edited, and it confirms success.
void TFrmCY_Other::saveList(BaseList list)
{
    std::optional<QString> refusal;
    try {
        refusal = logic.save(list, hotelId());
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a base list"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    if (refusal) {
        ctx().prompt().info(*refusal);
        return;
    }
    if (list == BaseList::Place)
        logic.openPlaces();
    // Item categories save without a message, as they always have.
    if (list != BaseList::MajorType && list != BaseList::MinorType)
        ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmCY_Other::deleteFrom(BaseList list)
{
    Dataset& ds = logic.list(list);
    // For the other lists an empty one ends quietly here. The eight named go on, because the
    // default branch below tells the operator that there is nothing to delete.
    if (ds.isEmpty() && list != BaseList::CancelReason && list != BaseList::GiveReason &&
        list != BaseList::Unit && list != BaseList::DlProducePart &&
        list != BaseList::ProducePart && list != BaseList::BanCi && list != BaseList::RoomType &&
        list != BaseList::HandType)
        return;
    // Asked before any confirmation, so the operator is not made to confirm a deletion that will
    // then be refused.
    if (const auto refusal = logic.deleteRefusal(list)) {
        ctx().prompt().info(*refusal);
        return;
    }
    switch (list) {
    case BaseList::MemoType:
        // A question of its own, because the entries below this one go with it.
        if (!ctx().prompt().ask(QStringLiteral("要删除该做法类别和该类别下的做法吗?"),
                                Prompt::Icon::Warning))
            return;
        break;
    case BaseList::PlaceType:
        if (!ctx().prompt().ask(QStringLiteral("要删除该区域和该区域下的传菜位置吗?"),
                                Prompt::Icon::Warning))
            return;
        break;
    // Removed without a question. They are named one by one, so a list added later falls to the
    // default branch and is confirmed.
    case BaseList::MajorType:
    case BaseList::MinorType:
    case BaseList::GoodsType:
    case BaseList::Memo:
    case BaseList::Place:
        break;
    default:
        if (ds.isEmpty()) {
            ConfirmDelete(ds); // tells the operator there is nothing to delete
            return;
        }
        if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
            return;
        break;
    }
    // Reached only when the logic had no objection and any question was answered with yes.
    logic.remove(list);
}

} // namespace korvane
