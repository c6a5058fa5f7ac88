/*
 * Builds the page on which this computer's settings row is edited. The constructor creates the
 * widgets, binds each input to a column of the same name through m_binder, and then connects the
 * buttons. Most values are entered directly in the bound widgets, while the warehouse and the
 * drawer program can also be chosen with a button that opens a picker. Saving, the warehouse
 * picker and the access to the row come from LocalSettingsWindow.
 */
#include "LocalConfig.h"

#include "CashDrawer.h"
#include "services/DataServices.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Caption first, stored code second, as in the other lists of this page. The pole display and the
// cash drawer questions share it, and the 'n' in the machine defaults selects its second item.
const CodeItems kLocalConfigYesNo{{QStringLiteral("是"), QStringLiteral("y")},
                                  {QStringLiteral("否"), QStringLiteral("n")}};

} // namespace

// The tool buttons, the tab page and m_binder are used without being created here, so the base
// constructor must have made them. The widgets need no deletion of their own, since their Qt
// parents own them.
TFrmOv_LocalConfig::TFrmOv_LocalConfig(AppContext& ctx, QWidget* parent)
    : LocalSettingsWindow(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmOv_LocalConfig"));
    setWindowTitle(QStringLiteral("本机参数"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    useTouchFont(this);
    // The page edits the one row that openMachineRow opened for this computer and module, so there
    // is nothing to add or delete.
    btnAdd->hide();
    btnDel->hide();
    for (QToolButton* b : {BtnSave, BtnExit})
        b->setMinimumSize(110, 56);

    pgc->setTabText(pgc->indexOf(TabSheet1), QStringLiteral("设置一"));
    // Tight enough to fit under the main window's tool bar on the desk's screen.
    auto* page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(16, 6, 16, 6);
    page->setSpacing(4);
    LabelHeader = new QLabel(QStringLiteral(">>本机系统变量设置，只对本计算机有效 "), TabSheet1);
    LabelHeader->setObjectName(QStringLiteral("LabelHeader"));
    QFont big = LabelHeader->font();
    big.setBold(true);
    LabelHeader->setFont(big);
    page->addWidget(LabelHeader);

    auto* checkout = new QGroupBox(QStringLiteral("结帐参数"), TabSheet1);
    checkout->setObjectName(QStringLiteral("GroupCheckout"));
    auto* form = new QVBoxLayout(checkout);
    // The codes are text, not widths to calculate with, as "A5" and "A4" show. A row created with
    // the shared defaults holds "75" and so starts on the second choice.
    ReportFormat = new RadioGroup(QStringLiteral("结帐单格式"),
                                  {{QStringLiteral("帐单纸宽度为58mm"), QStringLiteral("58")},
                                   {QStringLiteral("帐单纸宽度为75mm"), QStringLiteral("75")},
                                   {QStringLiteral("帐单纸宽度为82mm"), QStringLiteral("82")},
                                   {QStringLiteral("帐单纸宽度为114mm"), QStringLiteral("114")},
                                   {QStringLiteral("帐单纸宽度为A5(148mm)"), QStringLiteral("A5")},
                                   {QStringLiteral("帐单纸宽度为A4(210mm)"), QStringLiteral("A4")}},
                                  checkout, 3);
    ReportFormat->setObjectName(QStringLiteral("ReportFormat"));
    form->addWidget(ReportFormat);

    auto* fields = new QFormLayout;
    fields->setVerticalSpacing(10);
    CheckPrintZs = touchField(checkout, QStringLiteral("CheckPrintZs"));
    CheckPrintZs->setMaximumWidth(160);
    fields->addRow(QStringLiteral("本机打印结帐单时,打印份数"), CheckPrintZs);

    auto* warehouse = new QHBoxLayout;
    WarehouseName = touchField(checkout, QStringLiteral("WarehouseName"));
    // The name cannot be typed; it is chosen through BtnWarehouse. The row also has a WarehouseID
    // column, which a typed name would not change.
    WarehouseName->setReadOnly(true);
    BtnWarehouse =
        touchButton(checkout, QStringLiteral("BtnWarehouse"), QStringLiteral("选择"), 96, 48);
    warehouse->addWidget(WarehouseName, 1);
    warehouse->addWidget(BtnWarehouse);
    fields->addRow(QStringLiteral("本机库存商品对应的吧台仓库"), warehouse);
    form->addLayout(fields);

    // The column holds "0" for approval by right and "1" for approval by signature; the shared
    // defaults start with "0".
    KeyOperatorAuditMode = new RadioGroup(QStringLiteral("赠送项目、赠送签单、挂帐审核模式"),
                                          {{QStringLiteral("权限审核模式"), QStringLiteral("0")},
                                           {QStringLiteral("签字审核模式"), QStringLiteral("1")}},
                                          checkout, 2);
    KeyOperatorAuditMode->setObjectName(QStringLiteral("KeyOperatorAuditMode"));
    form->addWidget(KeyOperatorAuditMode);

    auto* devices = new QHBoxLayout;
    isClientShow =
        new RadioGroup(QStringLiteral("收银结帐是否支持顾显"), kLocalConfigYesNo, checkout, 2);
    isClientShow->setObjectName(QStringLiteral("isClientShow"));
    devices->addWidget(isClientShow);
    auto* display = new QFormLayout;
    ClientShowType = new QComboBox(checkout);
    ClientShowType->setObjectName(QStringLiteral("ClientShowType"));
    ClientShowType->setMinimumHeight(44);
    fillCodeCombo(ClientShowType,
                  {{QStringLiteral("川田科技DIY-POS PD-LED8"), QStringLiteral("DIYPOSPDLED8")}});
    ClientShowCom = new QComboBox(checkout);
    ClientShowCom->setObjectName(QStringLiteral("ClientShowCom"));
    ClientShowCom->setMinimumHeight(44);
    // The codes are lower case while the captions are upper case. The shared default "com1"
    // matches the first code, so keep the spelling when changing either side.
    fillCodeCombo(ClientShowCom, {{QStringLiteral("COM1"), QStringLiteral("com1")},
                                  {QStringLiteral("COM2"), QStringLiteral("com2")},
                                  {QStringLiteral("COM3"), QStringLiteral("com3")},
                                  {QStringLiteral("COM4"), QStringLiteral("com4")}});
    display->addRow(QStringLiteral("选择顾显型号"), ClientShowType);
    display->addRow(QStringLiteral("顾显接计算机的端口"), ClientShowCom);
    devices->addLayout(display, 1);
    form->addLayout(devices);

    auto* drawer = new QHBoxLayout;
    isCashbox =
        new RadioGroup(QStringLiteral("收银结帐是否支持钱箱操作"), kLocalConfigYesNo, checkout, 2);
    isCashbox->setObjectName(QStringLiteral("isCashbox"));
    drawer->addWidget(isCashbox);
    auto* program = new QFormLayout;
    auto* programRow = new QHBoxLayout;
    CashboxProgram = touchField(checkout, QStringLiteral("CashboxProgram"));
    BtnCashboxProgram =
        touchButton(checkout, QStringLiteral("BtnCashboxProgram"), QStringLiteral("浏览"), 96, 48);
    programRow->addWidget(CashboxProgram, 1);
    programRow->addWidget(BtnCashboxProgram);
    program->addRow(QStringLiteral("钱箱开箱程序"), programRow);
    drawer->addLayout(program, 1);
    form->addLayout(drawer);
    page->addWidget(checkout);
    page->addStretch();

    // Binding comes after all the widgets are built, because the member pointers are null until
    // then. The string is the column name in the machine row, so a renamed column must be changed
    // here as well as in the defaults. CheckPrintZs is the only one bound as an integer.
    m_binder->bindRadio(ReportFormat, QStringLiteral("ReportFormat"));
    m_binder->bindInteger(CheckPrintZs, QStringLiteral("CheckPrintZs"));
    m_binder->bindText(WarehouseName, QStringLiteral("WarehouseName"));
    m_binder->bindRadio(KeyOperatorAuditMode, QStringLiteral("KeyOperatorAuditMode"));
    m_binder->bindRadio(isClientShow, QStringLiteral("isClientShow"));
    m_binder->bindCombo(ClientShowType, QStringLiteral("ClientShowType"));
    m_binder->bindCombo(ClientShowCom, QStringLiteral("ClientShowCom"));
    m_binder->bindRadio(isCashbox, QStringLiteral("isCashbox"));
    m_binder->bindText(CashboxProgram, QStringLiteral("CashboxProgram"));

    // Kept as a replaceable function so that BtnCashboxProgramClick can run without a real dialog.
    // Qt returns an empty string when the dialog is cancelled. Inside the lambda this->ctx() is
    // needed, since plain ctx would name the constructor's parameter, which is not captured.
    chooseCashboxProgram = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("钱箱开箱程序"),
                                            CashDrawer(this->ctx()).driversDir(),
                                            QStringLiteral("钱箱驱动程序(*.exe)"));
    };
    // All three handlers run inside guard, and the lambdas drop the checked flag that clicked
    // carries. BtnSaveClick is inherited.
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnWarehouse, &QPushButton::clicked, this,
            [this] { guard([this] { BtnWarehouseClick(); }); });
    connect(BtnCashboxProgram, &QPushButton::clicked, this,
            [this] { guard([this] { BtnCashboxProgramClick(); }); });
}

TFrmOv_LocalConfig::~TFrmOv_LocalConfig() = default;

void TFrmOv_LocalConfig::BtnWarehouseClick()
{
    pickWarehouse();
}

void TFrmOv_LocalConfig::BtnCashboxProgramClick()
{
    // An empty function counts as a cancelled dialog; calling it would throw
    // std::bad_function_call.
    const QString file = chooseCashboxProgram ? chooseCashboxProgram() : QString();
    // Cancelling keeps the program already set, so this button cannot clear it. The bound
    // CashboxProgram field is not read-only and can be emptied by hand.
    if (file.isEmpty())
        return;
    // The path goes into the row's column, the same one the CashboxProgram field is bound to; it
    // is stored in the database when the row is saved.
    setRowValue(QStringLiteral("CashboxProgram"), file);
}

} // namespace korvane
