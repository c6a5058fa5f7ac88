/*
 * Lets the cashier empty a hand-tag or take that back, and shows four watch lists on tabs. In the
 * tag dialog the buttons and function keys lead to changeTag, which checks the typed tag, asks the
 * user and then changes it through EmptyTagLogic. The monitor reads a list through
 * BusinessMonitorLogic when its tab is selected, so the rows on screen are as old as that
 * selection. Two tabs show datasets in grids, the other two are filled with computed rows.
 */
#include "KongHand.h"

#include "DeskAuditParts.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

TFrmSN_KongHand::TFrmSN_KongHand(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmSN_KongHand"));
    setWindowTitle(QStringLiteral("空牌与反空牌"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    // A flat button serving as the caption of the field: touching it opens the number pad for
    // EdtHand.
    LabHand = touchButton(this, QStringLiteral("LabHand"),
                          QStringLiteral("被空牌或被反空牌的锁牌号"), 280, 50);
    LabHand->setFlat(true);
    EdtHand = touchField(this, QStringLiteral("EdtHand"));
    auto* note1 = new QLabel(QStringLiteral("1：被空牌的锁牌号不能是散客牌"), this);
    auto* note2 = new QLabel(QStringLiteral("2：被反空牌的锁牌号当前没有开牌"), this);
    BtnKong = touchButton(this, QStringLiteral("BtnKong"), QStringLiteral("F8 空牌"), 150, 64);
    BtnFanKong =
        touchButton(this, QStringLiteral("BtnFanKong"), QStringLiteral("F12 反空牌"), 150, 64);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 取消"), 150, 64);
    connect(LabHand, &QPushButton::clicked, this, [this] { guard([this] { LabHandClick(); }); });
    connect(BtnKong, &QPushButton::clicked, this, [this] { guard([this] { BtnKongClick(); }); });
    connect(BtnFanKong, &QPushButton::clicked, this,
            [this] { guard([this] { BtnFanKongClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabHand);
    layout->addWidget(EdtHand);
    layout->addWidget(note1);
    layout->addWidget(note2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnKong);
    buttons->addWidget(BtnFanKong);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);
    resize(560, 340);
}

void TFrmSN_KongHand::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtHand->setFocus();
}

void TFrmSN_KongHand::LabHandClick()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    // An empty text or "n" from the pad counts as no entry and leaves the field as it was.
    if (!pad.InputText.isEmpty() && pad.InputText != u"n")
        EdtHand->setText(pad.InputText);
}

void TFrmSN_KongHand::BtnKongClick()
{
    changeTag(&EmptyTagLogic::checkEmpty, &EmptyTagLogic::empty, QStringLiteral("确认要空牌吗?"),
              QStringLiteral("emptying a hand-tag"), QStringLiteral("空牌失败!"));
}

void TFrmSN_KongHand::BtnFanKongClick()
{
    changeTag(&EmptyTagLogic::checkTakeBack, &EmptyTagLogic::takeBack,
              QStringLiteral("确认要反空牌吗?"), QStringLiteral("taking back an emptied hand-tag"),
              QStringLiteral("反空牌失败!"));
}

// Runs a check and its change, passed as member pointers so that both buttons keep the same order
// of steps. A refusal, a declined question or a failure leaves the dialog open with the typed tag
// in place; here only a completed change closes it.
void TFrmSN_KongHand::changeTag(TagStep check, TagStep change, const QString& question,
                                const QString& what, const QString& failed)
{
    const QString tag = EdtHand->text().trimmed();
    const QString refused = (m_logic.*check)(tag);
    if (!refused.isEmpty()) {
        ctx().prompt().warn(refused);
        return;
    }
    if (!ctx().prompt().ask(question, Prompt::Icon::Warning))
        return;
    QString outcome;
    // The catch covers the change alone: a DbError is logged with the text in what, and the user
    // sees the general message. One raised by the check goes up to the guard around the handler.
    try {
        outcome = (m_logic.*change)(tag);
    } catch (const DbError& e) {
        LogCaughtError(what, e);
        ctx().prompt().warn(failed);
        return;
    }
    // The check had passed, yet the change was refused, for instance because the party was locked
    // while the question stood on screen.
    if (!outcome.isEmpty()) {
        ctx().prompt().warn(outcome);
        return;
    }
    // Set before accept, so the caller finds "y" once the dialog has closed. Leaving by Esc or
    // BtnExit gives "n".
    Result = QStringLiteral("y");
    accept();
}

// Qt passes a key up to the dialog when the focused widget ignores it, so the function keys also
// work while the cursor is in EdtHand.
void TFrmSN_KongHand::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F8:
        guard([this] { BtnKongClick(); });
        return;
    case Qt::Key_F12:
        guard([this] { BtnFanKongClick(); });
        return;
    case Qt::Key_Escape:
        Result = QStringLiteral("n");
        reject();
        return;
    default:
        TFrmPub_UntLogoForm::keyPressEvent(event);
    }
}

namespace {

// The note column is for the emptied tags; openWithoutService does not select KeyAuditMemo, so its
// grid has to leave the column out.
QList<GridColumn> monitorTagColumns(bool withNote)
{
    QList<GridColumn> c{{QStringLiteral("DishCardSn"), QStringLiteral("卡单号")},
                        {QStringLiteral("RoomDetailName"), QStringLiteral("锁牌号")},
                        {QStringLiteral("KTSN"), QStringLiteral("开牌单号")},
                        {QStringLiteral("Linkman"), QStringLiteral("客姓名")},
                        {QStringLiteral("RealDate"), QStringLiteral("开牌日期")},
                        {QStringLiteral("OpenTime"), QStringLiteral("时间")},
                        {QStringLiteral("Operator"), QStringLiteral("开单员")}};
    if (withNote)
        c << GridColumn{QStringLiteral("KeyAuditMemo"), QStringLiteral("空牌操作")};
    c << GridColumn{QStringLiteral("Deliver"), QStringLiteral("销售员")}
      << GridColumn{QStringLiteral("PersonNum"), QStringLiteral("人数"), GridColumn::Integer}
      << GridColumn{QStringLiteral("DepositaMoney"), QStringLiteral("押金"), GridColumn::Money};
    return c;
}

} // namespace

// m_logic refers to the two datasets. They are declared before it in the class and so are
// constructed earlier and destroyed later; that order must stay.
TFrmSN_KongPaiDetail::TFrmSN_KongPaiDetail(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx, qryKongPai, qryNoService)
{
    setObjectName(QStringLiteral("TFrmSN_KongPaiDetail"));
    setWindowTitle(QStringLiteral("空牌*超额监控"));
    useTouchFont(this);
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));

    auto* kong = new QWidget(pgc);
    GridKongPai =
        auditGrid(kong, QStringLiteral("GridKongPai"), &qryKongPai, monitorTagColumns(true));
    GridKongPai->setFooter(QStringLiteral("DishCardSn"), {GridFooter::Count, {}});
    hideColumns(GridKongPai, {QStringLiteral("PersonNum"), QStringLiteral("DepositaMoney")});
    auto* kongLayout = new QVBoxLayout(kong);
    kongLayout->addWidget(GridKongPai, 1);
    pgc->addTab(kong, QStringLiteral("* 空牌监控"));

    // The computed lists have no dataset behind them. pgcChange supplies their cells by position,
    // so a change to the captions needs the same change there.
    GridOverMoney =
        listTable(pgc, QStringLiteral("GridOverMoney"),
                  {QStringLiteral("开牌单号"), QStringLiteral("消费额"), QStringLiteral("锁牌号")});
    pgc->addTab(GridOverMoney, QStringLiteral("* 消费超额"));

    auto* noService = new QWidget(pgc);
    GridNoService = auditGrid(noService, QStringLiteral("GridNoService"), &qryNoService,
                              monitorTagColumns(false));
    hideColumns(GridNoService, {QStringLiteral("PersonNum"), QStringLiteral("DepositaMoney")});
    auto* nsLayout = new QVBoxLayout(noService);
    nsLayout->addWidget(GridNoService, 1);
    pgc->addTab(noService, QStringLiteral("* 未上钟锁牌"));

    GridTimeLeft =
        listTable(pgc, QStringLiteral("GridTimeLeft"),
                  {QStringLiteral("卡单号"), QStringLiteral("工号"), QStringLiteral("锁牌"),
                   QStringLiteral("位置"), QStringLiteral("派工时间"), QStringLiteral("起钟"),
                   QStringLiteral("落钟"), QStringLiteral("余 时"), QStringLiteral("类型"),
                   QStringLiteral("技师延时"), QStringLiteral("服务项目"), QStringLiteral("下单员"),
                   QStringLiteral("备注")});
    pgc->addTab(GridTimeLeft, QStringLiteral("* 上钟余时"));

    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 关闭"), 150, 60);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
    // Connected after the tabs are added, because QTabWidget emits currentChanged when the first
    // tab goes in, which would start a query during construction.
    connect(pgc, &QTabWidget::currentChanged, this,
            [this](int i) { guard([this, i] { pgcChange(i); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgc, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnExit);
    layout->addLayout(bottom);
    resize(1200, 700);
}

// The first list has to be read at each showing. Coming from another tab, setCurrentIndex emits
// currentChanged and so reads it; if tab 0 is already current no signal follows, and pgcChange is
// called directly.
void TFrmSN_KongPaiDetail::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    if (pgc->currentIndex() != 0)
        pgc->setCurrentIndex(0);
    else
        guard([this] { pgcChange(0); });
}

// The index follows the order of the addTab calls in the constructor, so moving a tab means moving
// its case too. Qt reports -1 when there is no current tab, which ends in the default branch.
void TFrmSN_KongPaiDetail::pgcChange(int index)
{
    switch (index) {
    case 0:
        m_logic.openEmptied();
        break;
    case 1: {
        QList<QStringList> rows;
        for (const OverspentBill& b : m_logic.overspent())
            rows << QStringList{b.ktsn, b.total.toString(2), b.tags};
        fillTable(GridOverMoney, rows);
        break;
    }
    case 2:
        m_logic.openWithoutService();
        break;
    case 3: {
        // A blank cell means the minutes could not be computed, while "0" is a computed result.
        auto minutes = [](const std::optional<int>& m) {
            return m ? QString::number(*m) : QString();
        };
        QList<QStringList> rows;
        // Thirteen values in the order of the captions of GridTimeLeft, with minutesLeft under 余 时
        // and waiterDelay under 技师延时.
        for (const RunningService& s : m_logic.runningServices())
            rows << QStringList{s.dishCardSn,   s.waiterCode,
                                s.tagNo,        s.roomId,
                                s.dispatchTime, s.startTime,
                                s.endTime,      minutes(s.minutesLeft),
                                s.shift,        minutes(s.waiterDelay),
                                s.dishName,     s.orderOperator,
                                s.memo};
        fillTable(GridTimeLeft, rows);
        break;
    }
    default:
        break;
    }
}

void TFrmSN_KongPaiDetail::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
