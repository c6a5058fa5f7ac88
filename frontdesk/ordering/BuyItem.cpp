#include "BuyItem.h"

#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "ui/EmployeePicker.h"
#include "ui/TouchParts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

const char* statusName(const QString& s)
{
    static const struct {
        const char *code, *name;
    } names[] = {{"3", "开牌"}, {"4", "结帐"}, {"5", "已清场"},     {"6", "空牌"},
                 {"7", "取消"}, {"8", "印单"}, {"9", "手工改空闲"}, {"10", "待开牌"}};
    for (const auto& n : names)
        if (s == QLatin1String(n.code))
            return n.name;
    return "";
}

QTableWidget* touchTable(QWidget* parent, const QString& name, const QStringList& headers)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(name);
    t->setColumnCount(int(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(40);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setMinimumSectionSize(36);
    return t;
}

QString number(const QVariant& v)
{
    return Money::fromVariant(v).toString(2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

} // namespace

TFrmOv_BuyItem::TFrmOv_BuyItem(FrontDesk& desk, QWidget* parent)
    : TFrmPub_UntLogoForm(desk.ctx(), parent), m_desk(desk), m_logic(desk.ctx())
{
    setObjectName(QStringLiteral("FrmOv_BuyItem"));
    setWindowTitle(QStringLiteral("下单"));
    setEnterMovesFocus(false);
    resize(1366, 768);
    useTouchFont(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(6);

    // Toolbar: the line operations of the window, the other operations, checkout, exit.
    auto* bar = new QHBoxLayout;
    BtnOther = touchButton(this, QStringLiteral("BtnOther"), QStringLiteral("其它"), 90, 56);
    bar->addWidget(BtnOther);
    const struct {
        const char *name, *caption;
    } ops[] = {{"BtnChangePrice", "F2 改单价"},  {"BtnFee", "F3 技师小费"},
               {"BtnCancelItem", "F4 单项取消"}, {"BtnGive", "F5 赠送确认"},
               {"BtnNumber", "F6 改数量"},       {"BtnSaler", "F8 选推销员"},
               {"BtnWaiter", "F9 选换技师"}};
    for (const auto& op : ops) {
        QPushButton* b =
            touchButton(this, QString::fromLatin1(op.name), QString::fromUtf8(op.caption), 110, 56);
        b->setEnabled(false); // the line operations come with their own dialogs
        bar->addWidget(b);
    }
    bar->addStretch();
    BtnCheckout =
        touchButton(this, QStringLiteral("BtnCheckout"), QStringLiteral("+ 结帐"), 110, 56);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 退出"), 110, 56);
    bar->addWidget(BtnCheckout);
    bar->addWidget(BtnExit);
    root->addLayout(bar);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    root->addLayout(body, 1);

    // Group buttons, two columns.
    auto* groups = new QGridLayout;
    groups->setSpacing(4);
    for (int i = 0; i < 12; ++i) {
        QPushButton* b = touchButton(this, QStringLiteral("T%1").arg(i + 1), QString(), 118, 64);
        b->setStyleSheet(QStringLiteral("QPushButton{background:#2f5d8a;color:white;"
                                        "border-radius:6px;font-weight:bold;}"
                                        "QPushButton:disabled{background:#c9d3dd;}"));
        connect(b, &QPushButton::clicked, this, [this, i] { guard([&] { GroupClick(i); }); });
        groups->addWidget(b, i / 2, i % 2);
        T << b;
    }
    auto* groupBox = new QVBoxLayout;
    groupBox->addLayout(groups);
    groupBox->addStretch();
    body->addLayout(groupBox);

    // Item buttons, eight columns, with the choice panel laid over them.
    auto* itemArea = new QWidget(this);
    auto* items = new QGridLayout(itemArea);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(4);
    for (int i = 0; i < 48; ++i) {
        QPushButton* b = touchButton(itemArea, QStringLiteral("D%1").arg(i + 1), QString(), 72, 64);
        b->setStyleSheet(QStringLiteral("QPushButton{background:#f4efe2;border:1px solid #b9a77a;"
                                        "border-radius:6px;}"));
        connect(b, &QPushButton::clicked, this, [this, i] { guard([&] { ItemClick(i); }); });
        items->addWidget(b, i / 8, i % 8);
        D << b;
    }
    body->addWidget(itemArea, 5);

    PnlChoice = new QFrame(itemArea);
    PnlChoice->setObjectName(QStringLiteral("PnlChoice"));
    PnlChoice->setFrameShape(QFrame::Box);
    PnlChoice->setStyleSheet(QStringLiteral("QFrame#PnlChoice{background:#fffbe8;}"));
    auto* choice = new QVBoxLayout(PnlChoice);
    ChoiceGrid = touchTable(
        PnlChoice, QStringLiteral("ChoiceGrid"),
        {QStringLiteral("项目编码"), QStringLiteral("项目名称"), QStringLiteral("拼音码")});
    ChoiceGrid->horizontalHeader()->setStretchLastSection(true);
    choice->addWidget(ChoiceGrid, 1);
    auto* choiceKeys = new QHBoxLayout;
    BtnUp = touchButton(PnlChoice, QStringLiteral("BtnUp"), QStringLiteral("↑"), 90, 56);
    BtnDown = touchButton(PnlChoice, QStringLiteral("BtnDown"), QStringLiteral("↓"), 90, 56);
    BtnChoiceOk =
        touchButton(PnlChoice, QStringLiteral("BtnChoiceOk"), QStringLiteral(" 确定"), 120, 56);
    BtnChoiceCancel =
        touchButton(PnlChoice, QStringLiteral("BtnChoiceCancel"), QStringLiteral(" 取消"), 120, 56);
    for (QPushButton* b : {BtnUp, BtnDown, BtnChoiceOk, BtnChoiceCancel})
        choiceKeys->addWidget(b);
    choice->addLayout(choiceKeys);
    useTouchFont(PnlChoice);
    PnlChoice->hide();

    PnlOther = new QFrame(itemArea);
    PnlOther->setObjectName(QStringLiteral("PnlOther"));
    PnlOther->setFrameShape(QFrame::Box);
    PnlOther->setStyleSheet(QStringLiteral("QFrame#PnlOther{background:#eef3f8;}"));
    auto* other = new QGridLayout(PnlOther);
    const char* otherOps[] = {"计时计价项目起钟",
                              "计时计价项目改起钟",
                              "计时计价项目落钟",
                              "计时计价项目改落钟",
                              "计时计价项目计时印单",
                              "取消赠送",
                              "手写单",
                              "换服务项目",
                              "换上钟类型",
                              ""};
    for (int i = 0; i < 10; ++i) {
        QPushButton* b = touchButton(PnlOther, QStringLiteral("BtnOther%1").arg(i + 1),
                                     QString::fromUtf8(otherOps[i]), 200, 60);
        b->setEnabled(false);
        other->addWidget(b, i / 2, i % 2);
    }
    useTouchFont(PnlOther);
    PnlOther->hide();
    PnlOther->installEventFilter(this);

    // Right: the tag, its lines and the total, always in view; the code and quantity boxes.
    auto* right = new QVBoxLayout;
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(new QLabel(QStringLiteral("锁牌号"), this));
    EdtHand = touchField(this, QStringLiteral("EdtHand"));
    tagRow->addWidget(EdtHand, 1);
    LblTag = new QLabel(this);
    LblTag->setObjectName(QStringLiteral("LblTag"));
    LblTag->setStyleSheet(QStringLiteral("font-size:22pt;font-weight:bold;color:#a33;"));
    tagRow->addWidget(LblTag);
    right->addLayout(tagRow);
    TagGrid = touchTable(this, QStringLiteral("TagGrid"),
                         {QStringLiteral("序号"), QStringLiteral("锁牌"), QStringLiteral("状态")});
    TagGrid->setMaximumHeight(150);
    TagGrid->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(TagGrid);
    LineGrid = touchTable(this, QStringLiteral("LineGrid"),
                          {QStringLiteral("序号"), QStringLiteral("锁牌"), QStringLiteral("赠送"),
                           QStringLiteral("项目编码"), QStringLiteral("项目名"),
                           QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                           QStringLiteral("折扣率"), QStringLiteral("技师"), QStringLiteral("小费"),
                           QStringLiteral("起钟"), QStringLiteral("落钟"), QStringLiteral("推销员"),
                           QStringLiteral("时间"), QStringLiteral("下单员")});
    right->addWidget(LineGrid, 1);
    LblTotal = new QLabel(this);
    LblTotal->setObjectName(QStringLiteral("LblTotal"));
    LblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblTotal->setStyleSheet(QStringLiteral("font-size:24pt;font-weight:bold;color:#a33;"));
    right->addWidget(LblTotal);
    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("数量"), this));
    EdtNumber = touchField(this, QStringLiteral("EdtNumber"));
    EdtNumber->setText(QStringLiteral("1"));
    EdtNumber->setMaximumWidth(90);
    entry->addWidget(EdtNumber);
    entry->addWidget(new QLabel(QStringLiteral("☆编码下单"), this));
    EdtCode = touchField(this, QStringLiteral("EdtCode"));
    EdtCode->setMaxLength(100);
    entry->addWidget(EdtCode, 1);
    right->addLayout(entry);
    body->addLayout(right, 6);

    for (QWidget* w : {static_cast<QWidget*>(EdtHand), static_cast<QWidget*>(EdtCode),
                       static_cast<QWidget*>(EdtNumber), static_cast<QWidget*>(ChoiceGrid),
                       static_cast<QWidget*>(LineGrid)})
        w->installEventFilter(this);

    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnOther, &QPushButton::clicked, this, [this] {
        hideChoice();
        PnlOther->setGeometry(PnlOther->parentWidget()->rect().adjusted(40, 40, -40, -40));
        PnlOther->show();
        PnlOther->raise();
    });
    // The checkout window comes with the cashier; until it is registered "+ 结帐" is off.
    BtnCheckout->setEnabled(m_desk.registry() &&
                            m_desk.registry()->contains(QStringLiteral("TFrmOv_Checkout")));
    connect(BtnCheckout, &QPushButton::clicked, this, [this] {
        guard([&] {
            if (!m_logic.tag())
                return;
            runDeskModal(m_desk, QStringLiteral("TFrmOv_Checkout"), this);
            reject();
        });
    });
    connect(BtnChoiceOk, &QPushButton::clicked, this, [this] { guard([&] { ChoiceOkClick(); }); });
    connect(BtnChoiceCancel, &QPushButton::clicked, this,
            [this] { guard([&] { ChoiceCancelClick(); }); });
    connect(BtnUp, &QPushButton::clicked, this, [this] {
        if (ChoiceGrid->currentRow() > 0)
            ChoiceGrid->selectRow(ChoiceGrid->currentRow() - 1);
    });
    connect(BtnDown, &QPushButton::clicked, this, [this] {
        if (ChoiceGrid->currentRow() + 1 < ChoiceGrid->rowCount())
            ChoiceGrid->selectRow(ChoiceGrid->currentRow() + 1);
    });
    connect(ChoiceGrid, &QTableWidget::cellDoubleClicked, this,
            [this] { guard([&] { ChoiceOkClick(); }); });
    connect(TagGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_loadingTags || row < 0)
            return;
        guard([&] {
            m_logic.selectTag(row);
            showLines();
        });
    });

    // Dialogs the builder opens.
    m_logic.builder.chooseSaler = [this] {
        TFrmHR_EmployeChoice picker(ctx(), this);
        picker.Caption = QStringLiteral("请选择推销员");
        ctx().dialogs().exec(picker);
        return std::pair<QString, QString>{picker.EmployeSN, picker.EmployeName};
    };
    // Front-desk ordering is deferred dispatch: the service line waits for the quick
    // dispatch, which names the technician.
    m_logic.builder.chooseWaiter = [](QVariantMap&) { return QStringLiteral("y"); };
}

TFrmOv_BuyItem::~TFrmOv_BuyItem()
{
    m_logic.releaseParty();
}

void TFrmOv_BuyItem::info(const QString& text)
{
    ctx().prompt().info(text);
}

void TFrmOv_BuyItem::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    if (!InitBusinessDate()) {
        reject();
        return;
    }
    m_logic.builder.businessDate = CurBusinessDate;
    m_logic.builder.shiftName = CurShiftName;
    m_logic.kind = QStringLiteral("NOR");
    m_logic.groupPage = 1;
    m_logic.itemPage = 1;
    m_logic.LoadItemGroups();
    showGroupPage();
    if (!m_logic.groups.isEmpty())
        m_logic.SelectItemGroup(m_logic.groups.first().key);
    showItemPage();
    if (!KTSN.isEmpty()) {
        const QString refused = m_logic.takeParty(KTSN, HandCode);
        if (!refused.isEmpty()) {
            info(refused);
            reject();
            return;
        }
        m_logic.loadTags(HandCode.isEmpty() ? QStringLiteral("\x01") : HandCode);
        showTags();
        EdtCode->setFocus();
    } else {
        showTags();
        EdtHand->setFocus();
    }
}

void TFrmOv_BuyItem::FormClose()
{
    m_logic.releaseParty();
    TFrmPub_UntLogoForm::FormClose();
}

void TFrmOv_BuyItem::showGroupPage()
{
    const int count = int(m_logic.groups.size());
    const QVector<PageSlot> s = groupPageSlots(count, m_logic.groupPage);
    for (int i = 0; i < 12; ++i) {
        QPushButton* b = T[i];
        switch (s[i].kind) {
        case PageSlot::Entry:
            b->setText(m_logic.groups[s[i].entry - 1].caption);
            b->setToolTip(m_logic.groups[s[i].entry - 1].key);
            break;
        case PageSlot::Back:
            b->setText(QStringLiteral("◀ 上页"));
            b->setToolTip(QString());
            break;
        case PageSlot::Next:
            b->setText(QStringLiteral("下页 ▶"));
            b->setToolTip(QString());
            break;
        default:
            b->setText(QString());
            b->setToolTip(QString());
        }
    }
}

void TFrmOv_BuyItem::showItemPage()
{
    const int count = int(m_logic.items.size());
    const QVector<PageSlot> s = itemPageSlots(count, m_logic.itemPage);
    for (int i = 0; i < 48; ++i) {
        QPushButton* b = D[i];
        switch (s[i].kind) {
        case PageSlot::Entry:
            b->setText(m_logic.items[s[i].entry - 1].caption);
            b->setToolTip(m_logic.items[s[i].entry - 1].key);
            break;
        case PageSlot::Back:
            b->setText(QStringLiteral("◀ 上页"));
            b->setToolTip(QString());
            break;
        case PageSlot::Next:
            b->setText(QStringLiteral("下页 ▶"));
            b->setToolTip(QString());
            break;
        default:
            b->setText(QString());
            b->setToolTip(QString());
        }
    }
}

void TFrmOv_BuyItem::GroupClick(int slot)
{
    const QVector<PageSlot> s = groupPageSlots(int(m_logic.groups.size()), m_logic.groupPage);
    if (s[slot].kind == PageSlot::Entry) {
        m_logic.SelectItemGroup(m_logic.groups[s[slot].entry - 1].key);
        showItemPage();
        return;
    }
    m_logic.groupPage = groupPageAfter(int(m_logic.groups.size()), m_logic.groupPage, slot);
    showGroupPage();
}

void TFrmOv_BuyItem::ItemClick(int slot)
{
    const QVector<PageSlot> s = itemPageSlots(int(m_logic.items.size()), m_logic.itemPage);
    if (s[slot].kind == PageSlot::Back || s[slot].kind == PageSlot::Next) {
        m_logic.itemPage = itemPageAfter(int(m_logic.items.size()), m_logic.itemPage, slot);
        showItemPage();
        return;
    }
    const QString code =
        s[slot].kind == PageSlot::Entry ? m_logic.items[s[slot].entry - 1].key : QString();
    const QString message = m_logic.AddItemByCode(code);
    if (!message.isEmpty()) {
        info(message);
        return;
    }
    showLines();
}

void TFrmOv_BuyItem::showTags()
{
    m_loadingTags = true;
    TagGrid->setRowCount(int(m_logic.tags.size()));
    for (int i = 0; i < m_logic.tags.size(); ++i) {
        const auto& t = m_logic.tags[i];
        TagGrid->setItem(i, 0, new QTableWidgetItem(QStringLiteral(" %1").arg(i + 1)));
        TagGrid->setItem(i, 1, new QTableWidgetItem(t.tag.RoomDetailSN));
        TagGrid->setItem(i, 2, new QTableWidgetItem(QString::fromUtf8(statusName(t.status))));
    }
    if (m_logic.currentTag >= 0)
        TagGrid->selectRow(m_logic.currentTag);
    m_loadingTags = false;
    showLines();
}

void TFrmOv_BuyItem::showLines()
{
    const OrderTag* t = m_logic.tag();
    LblTag->setText(t ? t->RoomDetailSN : QString());
    if (t)
        EdtHand->setText(t->RoomDetailSN);
    static const char* cols[] = {"roomdetailsn", "isgive",      "dishsn",       "dishname",
                                 "unitid",       "number",      "price",        "agiorate",
                                 "waitercode",   "feemoney",    "svrstarttime", "svrendtime",
                                 "salername",    "buydishtime", "operator"};
    LineGrid->setRowCount(int(m_logic.lines.size()));
    for (int r = 0; r < m_logic.lines.size(); ++r) {
        const QVariantMap& l = m_logic.lines[r];
        LineGrid->setItem(r, 0, new QTableWidgetItem(QStringLiteral(" %1").arg(r + 1)));
        for (int c = 0; c < 15; ++c) {
            const QString key = QString::fromLatin1(cols[c]);
            const bool numeric = c == 5 || c == 6 || c == 7 || c == 9;
            QString text = numeric ? number(l.value(key)) : l.value(key).toString();
            if (c == 1)
                text = text == u"y" ? QStringLiteral("赠") : QString();
            auto* item = new QTableWidgetItem(text);
            if (numeric)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            LineGrid->setItem(r, c + 1, item);
        }
    }
    LineGrid->resizeColumnsToContents();
    if (!m_logic.lines.isEmpty())
        LineGrid->selectRow(int(m_logic.lines.size()) - 1);
    LblTotal->setText(t ? QStringLiteral("%1 项  合计 ¥%2")
                              .arg(m_logic.lines.size())
                              .arg(m_logic.lineTotal().toString(2))
                        : QStringLiteral("请先输入锁牌号调单"));
}

void TFrmOv_BuyItem::EdtHandEnter()
{
    const QString text = EdtHand->text().trimmed();
    if (text.isEmpty())
        return;
    const QString refused = m_logic.OpenTagForOrdering(text);
    if (!refused.isEmpty()) {
        info(refused);
        return;
    }
    showTags();
    EdtCode->setFocus();
}

bool TFrmOv_BuyItem::addFoundRow(const BuyItemLogic::Found& f)
{
    const bool added = m_logic.addFound(f.ItemTypeFlag, f.ItemTypeID, f.ItemID);
    showLines();
    return added;
}

void TFrmOv_BuyItem::EdtCodeEnter()
{
    if (!m_logic.tag()) {
        EdtCode->setFocus();
        return;
    }
    const QString code = EdtCode->text().trimmed();
    if (code.isEmpty()) {
        EdtNumber->setFocus();
        return;
    }
    m_found = m_logic.SearchItemsByCode(code);
    if (m_found.isEmpty()) {
        info(QStringLiteral("项目不存在,请重输!"));
        EdtCode->clear();
        EdtCode->setFocus();
        return;
    }
    if (m_found.size() == 1) {
        const bool added = addFoundRow(m_found.first());
        hideChoice();
        EdtCode->clear();
        if (added) {
            EdtNumber->setFocus();
        } else {
            info(QStringLiteral("请重新输入!"));
            EdtCode->setFocus();
        }
        return;
    }
    PnlOther->hide();
    ChoiceGrid->setRowCount(int(m_found.size()));
    for (int i = 0; i < m_found.size(); ++i) {
        ChoiceGrid->setItem(i, 0, new QTableWidgetItem(m_found[i].ItemID));
        ChoiceGrid->setItem(i, 1, new QTableWidgetItem(m_found[i].ItemName));
        ChoiceGrid->setItem(i, 2, new QTableWidgetItem(m_found[i].PinYinMa));
    }
    ChoiceGrid->resizeColumnsToContents();
    ChoiceGrid->selectRow(0);
    PnlChoice->setGeometry(PnlChoice->parentWidget()->rect().adjusted(20, 20, -20, -20));
    PnlChoice->show();
    PnlChoice->raise();
    ChoiceGrid->setFocus();
}

void TFrmOv_BuyItem::ChoiceOkClick()
{
    if (!m_logic.tag())
        return;
    if (m_found.isEmpty() || ChoiceGrid->rowCount() == 0) {
        info(QStringLiteral("没有供选择的项目!"));
        EdtCode->clear();
        return;
    }
    const int row = qMax(0, ChoiceGrid->currentRow());
    const bool added = addFoundRow(m_found.value(row));
    EdtCode->clear();
    hideChoice();
    (added ? EdtNumber : EdtCode)->setFocus();
}

void TFrmOv_BuyItem::ChoiceCancelClick()
{
    hideChoice();
    EdtCode->clear();
    EdtCode->setFocus();
}

void TFrmOv_BuyItem::hideChoice()
{
    PnlChoice->hide();
    ChoiceGrid->setRowCount(0);
    m_found.clear();
}

void TFrmOv_BuyItem::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::AltModifier &&
        (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Up ||
         event->key() == Qt::Key_Down))
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (PnlChoice->isVisible())
            ChoiceCancelClick();
        else
            reject();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        (PnlChoice->isVisible() ? static_cast<QWidget*>(ChoiceGrid) : LineGrid)->setFocus();
        return;
    case Qt::Key_Plus:
        if (PnlChoice->isVisible())
            guard([&] { ChoiceOkClick(); });
        return;
    default:
        // The keys of the line operations belong to their dialogs; nothing else acts.
        return;
    }
}

bool TFrmOv_BuyItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PnlOther && event->type() == QEvent::MouseButtonPress) {
        PnlOther->hide();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            return true;
        }
        if (watched == EdtHand && enter) {
            guard([&] { EdtHandEnter(); });
            return true;
        }
        if (watched == ChoiceGrid && enter) {
            guard([&] { ChoiceOkClick(); });
            return true;
        }
        if (watched == LineGrid && enter) {
            EdtCode->setFocus();
            return true;
        }
        const QString t = key->text();
        const bool op = t == u"+" || t == u"-" || t == u"/" || t == u"*";
        if (watched == EdtCode) {
            if (enter) {
                guard([&] { EdtCodeEnter(); });
                return true;
            }
            if (op) {
                if (t == u"+" && PnlChoice->isVisible()) {
                    guard([&] { ChoiceOkClick(); });
                    return true;
                }
                EdtCode->clear();
                return t == u"+";
            }
        }
        if (watched == EdtNumber && op) {
            EdtNumber->setText(QStringLiteral("1"));
            return t == u"+";
        }
        if (watched == ChoiceGrid && t == u"+") {
            guard([&] { ChoiceOkClick(); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

void openOrderWindow(FrontDesk& desk, const QString& tag, const QString& ktsn, QWidget* parent)
{
    QPointer<TFrmOv_BuyItem> w = new TFrmOv_BuyItem(desk, parent);
    w->HandCode = tag;
    w->KTSN = ktsn;
    struct FreeAfter {
        QPointer<TFrmOv_BuyItem>& w;
        ~FreeAfter() { delete w.data(); } // releases the lock also when exec raised
    } freeAfter{w};
    desk.ctx().dialogs().exec(*w);
}

void registerOrderingWindows(DeskRegistry& registry)
{
    registry.registerWindow<TFrmOv_BuyItem>(QStringLiteral("TFrmOv_BuyItem"));
}

} // namespace korvane
