/*
 * Lays out the touch version of this machine's settings on top of LocalSettingsWindow. The
 * constructor adapts the inherited toolbar and tabs, has the two build methods create the
 * controls, and then connects the buttons. Both build methods tie their controls to named settings
 * through the inherited m_binder, so a setting's name links its control with its stored value. The
 * two pick buttons fill in the warehouse and the cash-drawer program; the drawer program is
 * written into the settings row and not into the field.
 */
#include "XdLocalConfig.h"

#include "frontdesk/shell/CashDrawer.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Caption first, stored code second: choosing 是 stands for "y". The yes/no questions of both tabs
// share this list, so changing a code here changes it for every one of them.
const CodeItems kYesNo{{QStringLiteral("是"), QStringLiteral("y")},
                       {QStringLiteral("否"), QStringLiteral("n")}};

QLabel* note(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #3a5670;"));
    return l;
}

// A drop-down of caption/code pairs, tall enough for a finger. The object name is set here, while
// the binding to a setting is made separately at the end of the tab.
QComboBox* codeCombo(QWidget* parent, const QString& name, const CodeItems& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumHeight(48);
    c->setMinimumWidth(260);
    fillCodeCombo(c, items);
    return c;
}

} // namespace

TFrmXD_LocalConfig::TFrmXD_LocalConfig(AppContext& ctx, QWidget* parent)
    : LocalSettingsWindow(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmXD_LocalConfig"));
    setWindowTitle(QStringLiteral("本机参数"));
    // No system title bar or frame, so closing relies on the window's own buttons. Changing the
    // flags of a visible widget hides it, which is why this belongs in the constructor, before the
    // window is shown.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    useTouchFont(this);
    // Hidden and not deleted, because the buttons belong to the base window, which may still use
    // its pointers. Save and exit remain and are enlarged for touch.
    btnAdd->hide();
    btnDel->hide();
    for (QToolButton* b : {BtnSave, BtnExit})
        b->setMinimumSize(120, 56);

    LabelHeader = new QLabel(QStringLiteral(">>本机系统变量设置，只对本计算机有效 "), Panel1);
    LabelHeader->setObjectName(QStringLiteral("LabelHeader"));
    QFont big = LabelHeader->font();
    big.setBold(true);
    LabelHeader->setFont(big);
    // The cast is unchecked: it holds only while Panel1 has a QHBoxLayout. Position 0 puts the
    // heading ahead of whatever the base window placed in that row.
    static_cast<QHBoxLayout*>(Panel1->layout())->insertWidget(0, LabelHeader);

    // Flat tabs, pressed like buttons.
    pgc->setDocumentMode(true);
    pgc->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { min-width: 140px; min-height: 44px; margin-right: 6px; border: 1px solid"
        " #8aa3b8; border-radius: 4px; background: #e8eef3; }"
        "QTabBar::tab:selected { background: #2b6a8c; color: white; }"));
    // The first page comes from the base window and only gets a new caption. It is looked up by
    // its widget, so the caption lands on the right tab whatever its position.
    pgc->setTabText(pgc->indexOf(TabSheet1), QStringLiteral("设置一"));
    TabSheet2 = new QWidget(pgc);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(TabSheet2, QStringLiteral("设置二"));
    // Choices a finger can hit.
    for (QWidget* tab : {TabSheet1, TabSheet2})
        tab->setStyleSheet(QStringLiteral("QWidget { font-size: 14pt; }"
                                          " QRadioButton { min-height: 40px; }"
                                          " QRadioButton::indicator { width: 26px; height: 26px; }"));
    // Both tabs must be built before the connections below: BtnWarehouse and BtnCashboxProgram are
    // created in buildSecondTab, and connect needs existing buttons.
    buildFirstTab();
    buildSecondTab();

    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnWarehouse, &QPushButton::clicked, this,
            [this] { guard([this] { BtnWarehouseClick(); }); });
    connect(BtnCashboxProgram, &QPushButton::clicked, this,
            [this] { guard([this] { BtnCashboxProgramClick(); }); });
}

TFrmXD_LocalConfig::~TFrmXD_LocalConfig() = default;

// Grid of the page: row 0 is the number question across both columns; rows 1 and 2 hold the audit
// mode and the automatic amount on the left, with the bill format beside them; row 3 is the
// customer display across both columns.
void TFrmXD_LocalConfig::buildFirstTab()
{
    auto* page = new QGridLayout(TabSheet1);
    page->setContentsMargins(16, 10, 16, 10);
    page->setHorizontalSpacing(16);
    page->setVerticalSpacing(10);

    auto* number = new QGroupBox(TabSheet1);
    number->setObjectName(QStringLiteral("GroupNumberInput"));
    auto* numberRow = new QHBoxLayout(number);
    numberRow->addWidget(new QLabel(QStringLiteral("下单界面：输入项目编码后，是否进入数量输入框"), number), 1);
    isEnterNumberInput = new RadioGroup(QString(), kYesNo, number, 2);
    isEnterNumberInput->setObjectName(QStringLiteral("isEnterNumberInput"));
    numberRow->addWidget(isEnterNumberInput);
    page->addWidget(number, 0, 0, 1, 2);

    auto* audit = new QGroupBox(QStringLiteral("关键操作的审核模式"), TabSheet1);
    audit->setObjectName(QStringLiteral("GroupAuditMode"));
    auto* auditBox = new QVBoxLayout(audit);
    // Stored as "0" for the permission check and "1" for the signature check. The note below the
    // choice lists the operations concerned.
    KeyOperatorAuditMode = new RadioGroup(QStringLiteral("关键操作审核模式"),
                                          {{QStringLiteral("权限审核模式"), QStringLiteral("0")},
                                           {QStringLiteral("签字审核模式"), QStringLiteral("1")}},
                                          audit, 2);
    KeyOperatorAuditMode->setObjectName(QStringLiteral("KeyOperatorAuditMode"));
    auditBox->addWidget(KeyOperatorAuditMode);
    auditBox->addWidget(note(audit, QStringLiteral("单项取消、整单取消、赠送项目、赠送签单、经理\n"
                                                   "餐、挂帐、收差转折、结帐折扣审核等关键性操作!")));
    page->addWidget(audit, 1, 0);

    auto* bill = new QGroupBox(QStringLiteral("结帐单格式"), TabSheet1);
    bill->setObjectName(QStringLiteral("GroupBillFormat"));
    auto* billBox = new QVBoxLayout(bill);
    // The codes are text, not widths: "58" to "114" stand beside "A5" and "A4". That is why the
    // setting is bound as a radio choice and not as an integer.
    ReportFormat = new RadioGroup(QString(),
                                  {{QStringLiteral("帐单纸宽度为58mm"), QStringLiteral("58")},
                                   {QStringLiteral("帐单纸宽度为75mm"), QStringLiteral("75")},
                                   {QStringLiteral("帐单纸宽度为82mm"), QStringLiteral("82")},
                                   {QStringLiteral("帐单纸宽度为114mm"), QStringLiteral("114")},
                                   {QStringLiteral("帐单纸宽度为A5(148mm)"), QStringLiteral("A5")},
                                   {QStringLiteral("帐单纸宽度为A4(210mm)"), QStringLiteral("A4")}},
                                  bill, 2);
    ReportFormat->setObjectName(QStringLiteral("ReportFormat"));
    billBox->addWidget(ReportFormat);
    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("本机打印结帐单时,打印份数"), bill));
    CheckPrintZs = touchField(bill, QStringLiteral("CheckPrintZs"));
    CheckPrintZs->setMaximumWidth(120);
    copies->addWidget(CheckPrintZs);
    copies->addStretch();
    billBox->addLayout(copies);
    // Spans rows 1 and 2, so the tall list of paper widths sits beside two groups and does not
    // stretch the row of one.
    page->addWidget(bill, 1, 1, 2, 1);

    auto* amount = new QGroupBox(QStringLiteral("结账窗体自动填写实收金额"), TabSheet1);
    amount->setObjectName(QStringLiteral("GroupAutoAmount"));
    auto* amountRow = new QHBoxLayout(amount);
    // The stretch of 1 gives the question the spare width and keeps the two choices together at
    // the right edge.
    amountRow->addWidget(
        new QLabel(QStringLiteral("结帐窗体的实收金额是否系统\n自动填写为应收金额的值"), amount), 1);
    isAutoWriteGetMoney = new RadioGroup(QString(), kYesNo, amount, 2);
    isAutoWriteGetMoney->setObjectName(QStringLiteral("isAutoWriteGetMoney"));
    amountRow->addWidget(isAutoWriteGetMoney);
    page->addWidget(amount, 2, 0);

    auto* display = new QGroupBox(QStringLiteral("收银结帐是否支持顾显"), TabSheet1);
    display->setObjectName(QStringLiteral("GroupClientShow"));
    auto* displayRow = new QHBoxLayout(display);
    auto* show = new QVBoxLayout;
    show->addWidget(new QLabel(QStringLiteral("收银结帐是否支持顾显"), display));
    isClientShow = new RadioGroup(QString(), kYesNo, display, 2);
    isClientShow->setObjectName(QStringLiteral("isClientShow"));
    show->addWidget(isClientShow);
    displayRow->addLayout(show);
    auto* device = new QFormLayout;
    device->setVerticalSpacing(8);
    // Caption and code differ here: the setting receives "DIYPOSPDLED8", not the model name shown.
    // A further model needs a pair of its own.
    ClientShowType = codeCombo(display, QStringLiteral("ClientShowType"),
                               {{QStringLiteral("川田科技DIY-POS PD-LED8"),
                                 QStringLiteral("DIYPOSPDLED8")}});
    // The port codes are lower case: choosing COM2 gives "com2". Code that reads the setting has
    // to compare with that form.
    ClientShowCom = codeCombo(display, QStringLiteral("ClientShowCom"),
                              {{QStringLiteral("COM1"), QStringLiteral("com1")},
                               {QStringLiteral("COM2"), QStringLiteral("com2")},
                               {QStringLiteral("COM3"), QStringLiteral("com3")},
                               {QStringLiteral("COM4"), QStringLiteral("com4")}});
    device->addRow(QStringLiteral("选择顾显型号"), ClientShowType);
    device->addRow(QStringLiteral("顾显接计算机的端口"), ClientShowCom);
    displayRow->addLayout(device, 1);
    page->addWidget(display, 3, 0, 1, 2);
    // Row 4 holds nothing; its stretch takes the spare height, so the groups above keep their
    // natural size.
    page->setRowStretch(4, 1);

    // The bindings come last because they need the finished controls. The kind of binding follows
    // the control: radio and combo by code, the number of copies as an integer. A new control
    // needs a line here besides its place in the layout, or m_binder does not know it.
    m_binder->bindRadio(isEnterNumberInput, QStringLiteral("isEnterNumberInput"));
    m_binder->bindRadio(KeyOperatorAuditMode, QStringLiteral("KeyOperatorAuditMode"));
    m_binder->bindRadio(ReportFormat, QStringLiteral("ReportFormat"));
    m_binder->bindInteger(CheckPrintZs, QStringLiteral("CheckPrintZs"));
    m_binder->bindRadio(isAutoWriteGetMoney, QStringLiteral("isAutoWriteGetMoney"));
    m_binder->bindRadio(isClientShow, QStringLiteral("isClientShow"));
    m_binder->bindCombo(ClientShowType, QStringLiteral("ClientShowType"));
    m_binder->bindCombo(ClientShowCom, QStringLiteral("ClientShowCom"));
}

// Stacks two groups, the warehouse and the cash drawer, and binds their three settings. The layout
// and the bindings follow the same pattern as the first tab.
void TFrmXD_LocalConfig::buildSecondTab()
{
    auto* page = new QVBoxLayout(TabSheet2);
    page->setContentsMargins(16, 10, 16, 10);
    page->setSpacing(12);

    auto* warehouse = new QGroupBox(QStringLiteral("本机下单对应的吧台仓库"), TabSheet2);
    warehouse->setObjectName(QStringLiteral("GroupWarehouse"));
    auto* warehouseRow = new QHBoxLayout(warehouse);
    warehouseRow->addWidget(new QLabel(QStringLiteral("本机下单消费库存类食品对应的吧台仓库"), warehouse));
    WarehouseName = touchField(warehouse, QStringLiteral("WarehouseName"));
    // The name cannot be typed: it changes through the button beside it, so a misspelt warehouse
    // cannot be entered.
    WarehouseName->setReadOnly(true);
    warehouseRow->addWidget(WarehouseName, 1);
    BtnWarehouse =
        touchButton(warehouse, QStringLiteral("BtnWarehouse"), QStringLiteral("选择"), 100, 52);
    warehouseRow->addWidget(BtnWarehouse);
    page->addWidget(warehouse);

    auto* drawer = new QGroupBox(QStringLiteral("收银结帐是否支持钱箱操作"), TabSheet2);
    drawer->setObjectName(QStringLiteral("GroupCashbox"));
    auto* drawerBox = new QGridLayout(drawer);
    drawerBox->setVerticalSpacing(10);
    drawerBox->addWidget(new QLabel(QStringLiteral("收银结帐是否支持钱箱操作"), drawer), 0, 0);
    isCashbox = new RadioGroup(QString(), kYesNo, drawer, 2);
    isCashbox->setObjectName(QStringLiteral("isCashbox"));
    drawerBox->addWidget(isCashbox, 0, 1, Qt::AlignLeft);
    drawerBox->addWidget(new QLabel(QStringLiteral("钱箱开箱程序"), drawer), 1, 0);
    auto* programRow = new QHBoxLayout;
    // Unlike the warehouse name this field stays editable, so a path can be typed as well as
    // picked with the browse button.
    CashboxProgram = touchField(drawer, QStringLiteral("CashboxProgram"));
    programRow->addWidget(CashboxProgram, 1);
    BtnCashboxProgram =
        touchButton(drawer, QStringLiteral("BtnCashboxProgram"), QStringLiteral("浏览"), 100, 52);
    programRow->addWidget(BtnCashboxProgram);
    drawerBox->addLayout(programRow, 1, 1);
    drawerBox->addWidget(
        note(drawer, QStringLiteral("   钱箱打开是由打印机驱动打开的，所以如果您收银需要钱箱功能，\n\n"
                                    "那么您的打印机必须支持钱箱才行；否则，请您选择\"否\"!")),
        2, 0, 1, 2);
    // Column 1, with the choice and the program path, takes the extra width; the captions in
    // column 0 keep theirs.
    drawerBox->setColumnStretch(1, 1);
    page->addWidget(drawer);
    page->addStretch();

    // Of the warehouse, only its name is bound in this tab.
    m_binder->bindText(WarehouseName, QStringLiteral("WarehouseName"));
    m_binder->bindRadio(isCashbox, QStringLiteral("isCashbox"));
    m_binder->bindText(CashboxProgram, QStringLiteral("CashboxProgram"));
}

void TFrmXD_LocalConfig::BtnWarehouseClick()
{
    pickWarehouse();
}

// Lets the user pick the program that opens the drawer and stores its path in the settings row.
// Leaving the dialog without a choice returns early and keeps the old path.
void TFrmXD_LocalConfig::BtnCashboxProgramClick()
{
    QString file;
    {
        // The inner block ends the dialog's life before the row is changed. It starts in the
        // folder the cash-drawer code names for its drivers and lists *.exe files.
        QFileDialog dialog(this, QStringLiteral("钱箱开箱程序"), CashDrawer(ctx()).driversDir(),
                           QStringLiteral("钱箱驱动程序(*.exe)"));
        dialog.setObjectName(QStringLiteral("CashboxProgramDialog"));
        // Uses Qt's own file dialog in place of the platform's.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Limits the choice to a single file that exists, so taking the first selected name below
        // loses nothing.
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (ctx().dialogs().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        file = dialog.selectedFiles().constFirst();
    }
    if (file.isEmpty())
        return;
    // Written to the row under the same name the field is bound to. The full path, with forward
    // slashes as Qt writes them, does not depend on the folder the program was started from.
    setRowValue(QStringLiteral("CashboxProgram"), QFileInfo(file).absoluteFilePath());
}

} // namespace korvane
