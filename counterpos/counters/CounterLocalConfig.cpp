/*
 * Turns the general local settings window into a touch page with three groups: the bar warehouse,
 * the approval mode and the quantity field switch. One constructor does the whole work: it
 * restyles the inherited widgets, builds the groups on TabSheet1, binds them to columns through
 * m_binder and connects the buttons. The two window classes at the end add no behaviour and pass
 * only a class name, a caption and the frame choice.
 */
#include "CounterLocalConfig.h"

#include "app/DataModules.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

CounterLocalConfig::CounterLocalConfig(AppContext& ctx, const QString& className,
                                       const QString& auditCaption, bool framed, QWidget* parent)
    : LocalSettingsWindow(ctx, parent)
{
    setObjectName(className);
    setWindowTitle(QStringLiteral("本机参数"));
    // setWindowFlags() replaces the whole set, so Qt::Window is named again; without it a window
    // with a parent would be embedded in that parent.
    if (!framed)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    useTouchFont(this);
    btnAdd->hide();
    btnDel->hide();
    BtnSave->setText(QStringLiteral("保存"));
    BtnExit->setText(QStringLiteral("退出"));
    for (QToolButton* b : {BtnSave, BtnExit})
        b->setMinimumSize(120, 56);

    LabelHeader = new QLabel(QStringLiteral(">>本机系统变量设置，只对本计算机有效 "), Panel1);
    LabelHeader->setObjectName(QStringLiteral("LabelHeader"));
    QFont big = LabelHeader->font();
    big.setBold(true);
    LabelHeader->setFont(big);
    // The cast is unchecked: it relies on Panel1 being laid out by a QHBoxLayout. Index 0 puts the
    // header ahead of the items already there.
    static_cast<QHBoxLayout*>(Panel1->layout())->insertWidget(0, LabelHeader);
    pgc->setTabText(pgc->indexOf(TabSheet1), QStringLiteral("设置一"));
    // Set on the tab, the style reaches the groups and radio buttons created on it further down.
    TabSheet1->setStyleSheet(QStringLiteral("QWidget { font-size: 14pt; }"
                                            " QRadioButton { min-height: 48px; }"
                                            " QRadioButton::indicator { width: 28px; height: 28px; }"));

    auto* page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(16, 12, 16, 12);
    page->setSpacing(14);

    auto* wh = new QGroupBox(QStringLiteral("本机库存商品对应的吧台仓库"), TabSheet1);
    auto* whRow = new QHBoxLayout(wh);
    dbWarehouseID = touchField(wh, QStringLiteral("dbWarehouseID"));
    // Read-only because the name is picked through btnWarehouseID and not typed.
    dbWarehouseID->setReadOnly(true);
    whRow->addWidget(dbWarehouseID, 1);
    btnWarehouseID = new QPushButton(QStringLiteral("选择..."), wh);
    btnWarehouseID->setObjectName(QStringLiteral("btnWarehouseID"));
    btnWarehouseID->setMinimumSize(120, 52);
    whRow->addWidget(btnWarehouseID);
    page->addWidget(wh);

    auto* audit = new QGroupBox(auditCaption, TabSheet1);
    auto* auditBox = new QVBoxLayout(audit);
    // Each pair is the caption shown and the value stored, so choosing the second button stands
    // for "1" in KeyOperatorAuditMode.
    DBRadioGroup7 = new RadioGroup(QString(),
                                   {{QStringLiteral("权限审核模式"), QStringLiteral("0")},
                                    {QStringLiteral("签字审核模式"), QStringLiteral("1")}},
                                   audit, 2);
    DBRadioGroup7->setObjectName(QStringLiteral("DBRadioGroup7"));
    auditBox->addWidget(DBRadioGroup7);
    page->addWidget(audit);

    auto* number = new QGroupBox(QStringLiteral("下单界面：输入项目编码后，是否进入数量输入框"),
                                 TabSheet1);
    auto* numberBox = new QVBoxLayout(number);
    DBRadioGroup1 = new RadioGroup(QString(),
                                   {{QStringLiteral("是"), QStringLiteral("y")},
                                    {QStringLiteral("否"), QStringLiteral("n")}},
                                   number, 2);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    numberBox->addWidget(DBRadioGroup1);
    page->addWidget(number);
    // Takes up the spare height, so the groups stay together at the top.
    page->addStretch();

    // Binding comes after the widgets exist, since the binder is given their pointers. The field
    // shows WarehouseName, while CounterLogic::warehouse() reads WarehouseID from the row.
    m_binder->bindText(dbWarehouseID, QStringLiteral("WarehouseName"));
    m_binder->bindRadio(DBRadioGroup7, QStringLiteral("KeyOperatorAuditMode"));
    m_binder->bindRadio(DBRadioGroup1, QStringLiteral("isEnterNumberInput"));

    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnWarehouseID, &QPushButton::clicked, this,
            [this] { guard([this] { btnWarehouseIDClick(); }); });
    resize(760, 520);
}

CounterLocalConfig::~CounterLocalConfig() = default;

void CounterLocalConfig::btnWarehouseIDClick()
{
    pickWarehouse();
}

// The hall's window keeps the normal frame, and its caption speaks of gifts alone.
TFrmDT_LocalConfig::TFrmDT_LocalConfig(AppContext& ctx, QWidget* parent)
    : CounterLocalConfig(ctx, QStringLiteral("TFrmDT_LocalConfig"),
                         QStringLiteral("  赠送项目的审核模式"), true, parent)
{
}

// The kiosk's window is frameless, and its caption covers cancelling as well as gifts.
TFrmXmb_LocalConfig::TFrmXmb_LocalConfig(AppContext& ctx, QWidget* parent)
    : CounterLocalConfig(ctx, QStringLiteral("TFrmXmb_LocalConfig"),
                         QStringLiteral(" 项目取消与赠送的审核模式"), false, parent)
{
}

} // namespace korvane
