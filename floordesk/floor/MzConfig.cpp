/*
 * Edits this computer's settings row, held in the shared qrySys_LocalConfig dataset, and this
 * machine's printer for each rest room. The constructor builds both pages and then binds their
 * controls to the settings row; FormShow fills the lists and opens the printer rows at each show.
 * Two combo boxes both follow and write the current printer row, and m_showing keeps one direction
 * from setting off the other. Checks, posting and the joint save belong to MzConfigLogic, which
 * hands a refusal back as text for the prompt.
 */
#include "MzConfig.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "devices/TicketPrinter.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GoodsPickers.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Decodes a literal as UTF-8 whatever the system locale is, so the Chinese captions depend on the
// compiler storing narrow literals as UTF-8 too.
QString mzT(const char* s)
{
    return QString::fromUtf8(s);
}

// Each pair is the caption shown and the value stored, so a group built on this list keeps y or n
// in the settings row. Changing a caption is harmless to stored data; changing a value is not.
const CodeItems MzYesNo{{QStringLiteral("是"), QStringLiteral("y")},
                        {QStringLiteral("否"), QStringLiteral("n")}};

// The fixed width keeps a number from stretching across the form row. The unit stands only in the
// caption beside the field, as the row holds a bare integer.
QLineEdit* numberField(QWidget* parent, const QString& name)
{
    QLineEdit* e = touchField(parent, name);
    e->setFixedWidth(110);
    return e;
}

// Wrapping matters here: the notes are long sentences, and on one line they would force their
// whole column wider.
QLabel* note(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #8a4b00;"));
    return l;
}

} // namespace

TFrmOv_MzConfig::TFrmOv_MzConfig(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryWaiterRoomPrn(&ctx.branch()), m_logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmOv_MzConfig"));
    setWindowTitle(mzT("本机参数"));
    setEnterMovesFocus(true);
    useTouchFont(this);
    // The list is read once, at construction. FormShow refills both printer boxes from this copy,
    // so a printer installed while the window exists does not appear by showing it again.
    Printers = SystemTicketPrinter().installedPrinters();
    // Held as a replaceable function, so SpeedButton3Click depends only on the returned path. Qt
    // returns an empty string when the dialog is cancelled, which the handler takes as no change.
    chooseSoundFile = [this] {
        return QFileDialog::getOpenFileName(this, mzT("到钟提醒的声音文件"), QString(),
                                            mzT("声音文件(*.wav)"));
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(4);
    LabelHeader = new QLabel(mzT(">>本机系统变量设置，只对本计算机有效 "), this);
    LabelHeader->setObjectName(QStringLiteral("LabelHeader"));
    QFont big = LabelHeader->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    LabelHeader->setFont(big);
    LabelHeader->setStyleSheet(QStringLiteral("color: #174a72;"));
    // The buttons share the banner's row, so both pages fit a 768-pixel screen.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LabelHeader);
    buttons->addStretch(1);
    BtnSave = touchButton(this, QStringLiteral("BtnSave"), mzT("保存"), 130, 56);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), mzT("退出"), 130, 56);
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);

    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    pgc->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 10px 28px; }"));
    // The pages scroll where a desk's screen is lower than their settings.
    for (auto [page, caption] : {std::pair{pageOne(), mzT("设置一")}, {pageTwo(), mzT("设置二")}}) {
        // The page builders have already run when the loop body starts, as the list is evaluated
        // first, page one before page two. Each page is then handed to its scroll area, which
        // becomes its owner.
        auto* scroll = new QScrollArea(pgc);
        scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // Without this the page would keep its own size inside the scroll area instead of filling
        // the tab when there is room to spare.
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        pgc->addTab(scroll, caption);
    }
    layout->addWidget(pgc, 1);

    // This must follow the page builders: the control pointers are null until pageOne and pageTwo
    // set them. The field names are the column names of the settings row, so the odd spellings,
    // such as ServiceEndVoiveFile, must match the column exactly.
    m_binder = new FieldBinder(&row(), this);
    m_binder->bindRadio(isAutoWriteSaler, QStringLiteral("isAutoWriteSaler"));
    // Only the name is bound. Its WarehouseID has no control and is written by btnWarehouseIDClick
    // together with the name.
    m_binder->bindText(WarehouseName, QStringLiteral("WarehouseName"));
    m_binder->bindRadio(KeyOperatorAuditMode, QStringLiteral("KeyOperatorAuditMode"));
    m_binder->bindInteger(NullWaiterRoomSxPl, QStringLiteral("NullWaiterRoomSxPl"));
    m_binder->bindInteger(WorkWaiterRoomSxPl, QStringLiteral("WorkWaiterRoomSxPl"));
    m_binder->bindInteger(OpenHandSxPl, QStringLiteral("OpenHandSxPl"));
    m_binder->bindInteger(QzfRoomSxPl, QStringLiteral("QzfRoomSxPl"));
    m_binder->bindRadio(isHideWaiterNoTimeRecord, QStringLiteral("isHideWaiterNoTimeRecord"));
    m_binder->bindInteger(WaiterStatusShuaXinRate, QStringLiteral("WaiterStatusShuaXinRate"));
    m_binder->bindRadio(isServiceEndHint, QStringLiteral("isServiceEndHint"));
    m_binder->bindInteger(RefurbishWaitorFrequency, QStringLiteral("RefurbishWaitorFrequency"));
    m_binder->bindInteger(AlertNumber, QStringLiteral("AlertNumber"));
    m_binder->bindRadio(isServiceEndVoiceHint, QStringLiteral("isServiceEndVoiceHint"));
    m_binder->bindText(ServiceEndVoiveFile, QStringLiteral("ServiceEndVoiveFile"));
    m_binder->bindRadio(isPrintWaiterPFD, QStringLiteral("isPrintWaiterPFD"));
    m_binder->bindCombo(WaiterPFDPrintName, QStringLiteral("WaiterPFDPrintName"));
    m_binder->bindRadio(isPrintCGDAfterXd, QStringLiteral("isPrintCGDAfterXd"));
    m_binder->bindRadio(isPrtCGDAfterChangeWaiter, QStringLiteral("isPrtCGDAfterChangeWaiter"));
    m_binder->bindRadio(isAutoConfimWaiter, QStringLiteral("isAutoConfimWaiter"));

    // The handlers that touch data run inside guard, while BtnExit below calls close directly. A
    // new button that reads or writes a dataset should follow the guarded form.
    connect(btnWarehouseID, &QPushButton::clicked, this,
            [this] { guard([this] { btnWarehouseIDClick(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton3Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton2Click(); }); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton4Click(); }); });
    connect(SpeedButton5, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton5Click(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
    resize(1200, 720);
}

TFrmOv_MzConfig::~TFrmOv_MzConfig() = default;

// Returns the data module's own dataset, not a copy, so an edit made here is seen by whatever else
// uses that dataset. The constructor already calls this for the binder, so the data module has to
// be there before the window is.
Dataset& TFrmOv_MzConfig::row() const
{
    return ctx().cyDm().qrySys_LocalConfig;
}

// Builds the first tab and sets the member pointers the constructor binds afterwards. The left
// column holds the machine's own settings and the service-end reminder, the right one the refresh
// rates.
QWidget* TFrmOv_MzConfig::pageOne()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* grid = new QHBoxLayout(page);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setSpacing(12);

    auto* left = new QVBoxLayout;
    auto* local = new QGroupBox(mzT("本机参数"), page);
    auto* lv = new QVBoxLayout(local);
    isAutoWriteSaler = new RadioGroup(mzT("是否自动填写推销员为下单员"), MzYesNo, local, 2);
    isAutoWriteSaler->setObjectName(QStringLiteral("isAutoWriteSaler"));
    lv->addWidget(isAutoWriteSaler);
    auto* wh = new QHBoxLayout;
    wh->addWidget(new QLabel(mzT("本机库存商品对应的吧台仓库"), local));
    WarehouseName = touchField(local, QStringLiteral("WarehouseName"));
    // Typing is blocked because the name has to agree with a WarehouseID that is not on screen;
    // the picker behind btnWarehouseID replaces both at once.
    WarehouseName->setReadOnly(true);
    wh->addWidget(WarehouseName, 1);
    btnWarehouseID = touchButton(local, QStringLiteral("btnWarehouseID"), mzT("选择"), 90, 48);
    wh->addWidget(btnWarehouseID);
    lv->addLayout(wh);
    // This group stores 0 or 1 rather than y or n, so it cannot share MzYesNo.
    KeyOperatorAuditMode = new RadioGroup(mzT("单项取消、赠送项目的审核模式"),
                                          {{mzT("权限审核模式"), QStringLiteral("0")},
                                           {mzT("签字审核模式"), QStringLiteral("1")}},
                                          local, 2);
    KeyOperatorAuditMode->setObjectName(QStringLiteral("KeyOperatorAuditMode"));
    lv->addWidget(KeyOperatorAuditMode);
    left->addWidget(local);

    auto* alert = new QGroupBox(mzT("到钟提醒"), page);
    auto* av = new QVBoxLayout(alert);
    isServiceEndHint = new RadioGroup(mzT("前台是否需要技师服务到钟提醒"), MzYesNo, alert, 2);
    isServiceEndHint->setObjectName(QStringLiteral("isServiceEndHint"));
    av->addWidget(isServiceEndHint);
    auto* af = new QFormLayout;
    RefurbishWaitorFrequency = numberField(alert, QStringLiteral("RefurbishWaitorFrequency"));
    AlertNumber = numberField(alert, QStringLiteral("AlertNumber"));
    // These two fields count minutes, while the refresh rates on the right count seconds. By the
    // captions, a 5 here means a scan every five minutes, but a 5 in OpenHandSxPl means a refresh
    // every five seconds.
    af->addRow(mzT("扫描技师服务到钟的间隔时间(分钟)"), RefurbishWaitorFrequency);
    af->addRow(mzT("技师服务到钟提前提醒时间(分钟)"), AlertNumber);
    av->addLayout(af);
    isServiceEndVoiceHint = new RadioGroup(mzT("到钟提醒是否需要声音提示"), MzYesNo, alert, 2);
    isServiceEndVoiceHint->setObjectName(QStringLiteral("isServiceEndVoiceHint"));
    av->addWidget(isServiceEndVoiceHint);
    auto* sound = new QHBoxLayout;
    sound->addWidget(new QLabel(mzT("到钟提醒的声音文件"), alert));
    ServiceEndVoiveFile = touchField(alert, QStringLiteral("ServiceEndVoiveFile"));
    sound->addWidget(ServiceEndVoiveFile, 1);
    SpeedButton3 = touchButton(alert, QStringLiteral("SpeedButton3"), mzT("浏览"), 90, 48);
    sound->addWidget(SpeedButton3);
    av->addLayout(sound);
    left->addWidget(alert);
    left->addStretch(1);
    grid->addLayout(left, 1);

    auto* state = new QGroupBox(mzT("状态控制"), page);
    auto* sv = new QVBoxLayout(state);
    auto* sf = new QFormLayout;
    sf->setVerticalSpacing(8);
    NullWaiterRoomSxPl = numberField(state, QStringLiteral("NullWaiterRoomSxPl"));
    WorkWaiterRoomSxPl = numberField(state, QStringLiteral("WorkWaiterRoomSxPl"));
    OpenHandSxPl = numberField(state, QStringLiteral("OpenHandSxPl"));
    QzfRoomSxPl = numberField(state, QStringLiteral("QzfRoomSxPl"));
    WaiterStatusShuaXinRate = numberField(state, QStringLiteral("WaiterStatusShuaXinRate"));
    sf->addRow(mzT("钟房：空闲技师与预约技师状态的刷新频率(秒)"), NullWaiterRoomSxPl);
    sf->addRow(mzT("钟房：提醒前、已提醒、已到钟表格的刷新频率(秒)"), WorkWaiterRoomSxPl);
    sf->addRow(mzT("钟房和排钟：待确认表格的刷新频率(秒)"), OpenHandSxPl);
    sf->addRow(mzT("楼面下单：房态、待起钟表格的刷新频率(秒)"), QzfRoomSxPl);
    sv->addLayout(sf);
    isHideWaiterNoTimeRecord =
        new RadioGroup(mzT("钟房的提醒前表格 是否隐藏掉不计时已派工记录"), MzYesNo, state, 2);
    isHideWaiterNoTimeRecord->setObjectName(QStringLiteral("isHideWaiterNoTimeRecord"));
    sv->addWidget(isHideWaiterNoTimeRecord);
    auto* sf2 = new QFormLayout;
    sf2->addRow(mzT("技师状态/房间状态的刷新频率(秒)"), WaiterStatusShuaXinRate);
    sv->addLayout(sf2);
    sv->addStretch(1);
    grid->addWidget(state, 1);
    return page;
}

// Builds the second tab: the printer rows with their editor on the left, the print and
// confirmation switches on the right. The grid is tied to qryWaiterRoomPrn here, but rows come
// only when FormShow opens it.
QWidget* TFrmOv_MzConfig::pageTwo()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(10, 8, 10, 8);
    h->setSpacing(12);

    auto* printers = new QGroupBox(mzT("派工单/领位单打印机"), page);
    auto* pv = new QVBoxLayout(printers);
    PrnGrid = new DbGrid(printers);
    PrnGrid->setObjectName(QStringLiteral("PrnGrid"));
    PrnGrid->setDataset(&qryWaiterRoomPrn,
                        {{QStringLiteral("WaiterRoomName"), mzT("技师休息室")},
                         {QStringLiteral("PrnName"), mzT("本机对应的派工打印机")}});
    // In-place editing is off so that a row changes only through the two boxes below. They write
    // the room's ID along with its name; a name typed into a cell would leave the old ID behind.
    PrnGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PrnGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PrnGrid->horizontalHeader()->setStretchLastSection(true);
    PrnGrid->horizontalHeader()->setDefaultSectionSize(200);
    PrnGrid->verticalHeader()->setDefaultSectionSize(38);
    PrnGrid->setMinimumHeight(120);
    pv->addWidget(PrnGrid, 1);
    auto* edit = new QFormLayout;
    cbWaiterRoom = new QComboBox(printers);
    cbWaiterRoom->setObjectName(QStringLiteral("cbWaiterRoom"));
    cbWaiterRoom->setMinimumHeight(44);
    cbPrnName = new QComboBox(printers);
    cbPrnName->setObjectName(QStringLiteral("cbPrnName"));
    cbPrnName->setMinimumHeight(44);
    // An editable box can show and accept a name that is not in its list. A stored printer that is
    // no longer installed here therefore still appears, where setCurrentText on a fixed list would
    // leave the selection as it was.
    cbPrnName->setEditable(true);
    edit->addRow(mzT("技师休息室"), cbWaiterRoom);
    edit->addRow(mzT("派工打印机"), cbPrnName);
    pv->addLayout(edit);
    auto* rowButtons = new QHBoxLayout;
    SpeedButton2 = touchButton(printers, QStringLiteral("SpeedButton2"), mzT("[+] 新增"), 120, 52);
    SpeedButton4 = touchButton(printers, QStringLiteral("SpeedButton4"), mzT("[-] 删除"), 120, 52);
    SpeedButton5 = touchButton(printers, QStringLiteral("SpeedButton5"), mzT("[+] 保存"), 120, 52);
    rowButtons->addWidget(SpeedButton2);
    rowButtons->addWidget(SpeedButton4);
    rowButtons->addWidget(SpeedButton5);
    pv->addLayout(rowButtons);

    auto* right = new QVBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(printers, 1);
    auto* seat = new QGroupBox(mzT("派工单/领位单打印机"), page);
    auto* pv2 = new QVBoxLayout(seat);
    isPrintWaiterPFD = new RadioGroup(mzT("印派工单时是否印领位单"), MzYesNo, seat, 2);
    isPrintWaiterPFD->setObjectName(QStringLiteral("isPrintWaiterPFD"));
    pv2->addWidget(isPrintWaiterPFD);
    auto* pfd = new QFormLayout;
    WaiterPFDPrintName = new QComboBox(seat);
    WaiterPFDPrintName->setObjectName(QStringLiteral("WaiterPFDPrintName"));
    WaiterPFDPrintName->setMinimumHeight(44);
    pfd->addRow(mzT("不需要钟房确认的本机领位单打印机"), WaiterPFDPrintName);
    pv2->addLayout(pfd);
    left->addWidget(seat);
    auto* afterOrder = new QGroupBox(mzT("散客下单、派工确认：打印派工单开关"), page);
    auto* ov = new QVBoxLayout(afterOrder);
    isPrintCGDAfterXd =
        new RadioGroup(mzT("本机散客下单、派工确认 后是否马上打印派工单"), MzYesNo, afterOrder, 2);
    isPrintCGDAfterXd->setObjectName(QStringLiteral("isPrintCGDAfterXd"));
    ov->addWidget(isPrintCGDAfterXd);
    // This note and the one under isAutoConfimWaiter name opposite settings of the same
    // back-office rule: this switch counts when the rule is 否, the other when it is 是.
    ov->addWidget(note(afterOrder, mzT("注：只在后台排钟规则\"楼面派工单需钟房确认后才打印\"设为\"否\"时有效。")));
    right->addWidget(afterOrder);
    auto* change = new QGroupBox(mzT("换技师：打印派工单"), page);
    auto* cv = new QVBoxLayout(change);
    isPrtCGDAfterChangeWaiter =
        new RadioGroup(mzT("本机换技师后是否马上打印派工单"), MzYesNo, change, 2);
    isPrtCGDAfterChangeWaiter->setObjectName(QStringLiteral("isPrtCGDAfterChangeWaiter"));
    cv->addWidget(isPrtCGDAfterChangeWaiter);
    right->addWidget(change);
    auto* confirm = new QGroupBox(mzT("下单派工：本机钟房是否自动确认(防止派工冲突)"), page);
    auto* fv = new QVBoxLayout(confirm);
    // Three answers, so MzYesNo does not fit: y confirms automatically on this machine, o on other
    // machines, and n leaves confirmation to hand everywhere.
    isAutoConfimWaiter = new RadioGroup(
        mzT("下单派工需要钟房确认时，是否自动确认(异常的需要手工确认)?"),
        {{mzT("本机运行的钟房模块，上钟控制界面中自动确认楼面派工"), QStringLiteral("y")},
         {mzT("其它机运行的钟房模块，上钟控制界面中自动确认楼面派工"), QStringLiteral("o")},
         {mzT("所有机运行的钟房模块，上钟控制界面中手工确认楼面派工"), QStringLiteral("n")}},
        confirm, 1);
    isAutoConfimWaiter->setObjectName(QStringLiteral("isAutoConfimWaiter"));
    fv->addWidget(isAutoConfimWaiter);
    fv->addWidget(note(confirm, mzT("注：只在后台排钟规则\"楼面派工单需钟房确认后才打印\"设为\"是\"时有效。")));
    right->addWidget(confirm);
    right->addStretch(1);
    h->addLayout(left, 1);
    h->addLayout(right, 1);

    // The dataset drives the boxes and the boxes drive the dataset. Both slots test m_showing,
    // because these combo signals also fire when code changes the selection, not only when the
    // operator does.
    connect(&qryWaiterRoomPrn, &Dataset::rowChanged, this, [this] { showPrinterRow(); });
    connect(cbWaiterRoom, &QComboBox::currentIndexChanged, this, [this] { editPrinterRow(); });
    connect(cbPrnName, &QComboBox::currentTextChanged, this, [this] { editPrinterRow(); });
    return page;
}

// Reloads everything the window shows, each time it is shown. The order counts: the lists are
// filled before the values that select from them, and MachineName is set before the query that
// filters on it.
void TFrmOv_MzConfig::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Held until the lists and rows are loaded. Clearing a box or adding the first item to an
    // empty one changes its selection and signals; unheld, editPrinterRow could write the first
    // room of the list into a row still open from an earlier show.
    m_showing = true;
    WaiterPFDPrintName->clear();
    // The blank first entry lets the operator choose no printer, as this box, unlike cbPrnName,
    // cannot be typed in.
    WaiterPFDPrintName->addItem(QString(), QString());
    cbPrnName->clear();
    for (const QString& p : std::as_const(Printers)) {
        WaiterPFDPrintName->addItem(p, p);
        cbPrnName->addItem(p);
    }
    MachineName = ctx().machineName();
    pgc->setCurrentIndex(0);
    cbWaiterRoom->clear();
    // restRooms gives the ID first and the name second; the box takes them the other way round,
    // with the name as text and the ID as data. showPrinterRow and editPrinterRow both rely on the
    // ID being the data.
    for (const auto& r : m_logic.restRooms())
        cbWaiterRoom->addItem(r.second, r.first);
    m_logic.openPrinters(qryWaiterRoomPrn, MachineName);
    m_binder->refresh();
    m_showing = false;
    // Row changes during the load were ignored because of m_showing, so the boxes are brought to
    // the current row by hand once it is cleared.
    showPrinterRow();
}

// Escape is handled before the base class sees the key and does the same as BtnExit.
void TFrmOv_MzConfig::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Copies the current printer row into the two boxes. With no current row both go blank, and a room
// ID missing from the list gives -1 from findData, which also clears the room box.
void TFrmOv_MzConfig::showPrinterRow()
{
    if (m_showing)
        return;
    // Setting the boxes below raises their change signals; the flag makes editPrinterRow ignore
    // them, so merely moving through the grid does not put a row into edit.
    m_showing = true;
    const bool any = !qryWaiterRoomPrn.isEmpty() && qryWaiterRoomPrn.row() >= 0;
    cbWaiterRoom->setCurrentIndex(
        any ? cbWaiterRoom->findData(qryWaiterRoomPrn.text(QStringLiteral("WaiterRoomID"))) : -1);
    cbPrnName->setCurrentText(any ? qryWaiterRoomPrn.text(QStringLiteral("PrnName")) : QString());
    m_showing = false;
}

// Writes both boxes into the current row whichever of them changed. The change stays pending until
// SpeedButton5, SpeedButton2 or BtnSave posts it.
void TFrmOv_MzConfig::editPrinterRow()
{
    if (m_showing || qryWaiterRoomPrn.isEmpty() || qryWaiterRoomPrn.row() < 0)
        return;
    // A row just added by SpeedButton2 is already being edited and must stay in its Insert state,
    // since SpeedButton4Click and the duplicate check both look for that state.
    if (!qryWaiterRoomPrn.isEditing())
        qryWaiterRoomPrn.edit();
    qryWaiterRoomPrn.setValue(QStringLiteral("WaiterRoomID"), cbWaiterRoom->currentData());
    qryWaiterRoomPrn.setValue(QStringLiteral("WaiterRoomName"), cbWaiterRoom->currentText());
    qryWaiterRoomPrn.setValue(QStringLiteral("PrnName"), cbPrnName->currentText());
}

void TFrmOv_MzConfig::btnWarehouseIDClick()
{
    TFrmCK_WarehouseChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    // The picker's result counts only if it is neither empty nor n; otherwise the stored warehouse
    // stays as it was.
    const auto given = [](const QString& v) { return !v.isEmpty() && v != u"n"; };
    if (!given(picker.WarehouseID))
        return;
    Dataset& r = row();
    if (!r.isEditing())
        r.edit();
    r.setValue(QStringLiteral("WarehouseID"), picker.WarehouseID);
    r.setValue(QStringLiteral("WarehouseName"), picker.WarehouseName);
    // The row was changed from code, so the bound controls are refreshed to show the new name. The
    // change is posted only by BtnSave.
    m_binder->refresh();
}

void TFrmOv_MzConfig::SpeedButton3Click()
{
    // An unset function is treated like a cancelled dialog: the path is empty and the row is not
    // put into edit.
    const QString file = chooseSoundFile ? chooseSoundFile() : QString();
    if (file.isEmpty())
        return;
    Dataset& r = row();
    if (!r.isEditing())
        r.edit();
    r.setValue(QStringLiteral("ServiceEndVoiveFile"), file);
    m_binder->refresh();
}

// Posts a row still being edited before adding another, so at most one is unfinished. Pressed
// twice without choosing a room, the second press gets the refusal for a blank room, and the first
// new row stays open.
void TFrmOv_MzConfig::SpeedButton2Click()
{
    if (qryWaiterRoomPrn.isEditing()) {
        const QString refused = m_logic.postPrinter(qryWaiterRoomPrn, MachineName);
        if (!refused.isEmpty()) {
            ctx().prompt().info(refused);
            return;
        }
    }
    m_logic.appendPrinter(qryWaiterRoomPrn, MachineName);
    showPrinterRow();
}

void TFrmOv_MzConfig::SpeedButton4Click()
{
    if (qryWaiterRoomPrn.isEmpty() || qryWaiterRoomPrn.row() < 0)
        return;
    // A row in Insert state has not been posted, so dropping the edit is enough; a row that has
    // been posted needs a real removal.
    if (qryWaiterRoomPrn.state() == Dataset::State::Insert)
        qryWaiterRoomPrn.cancel();
    else
        qryWaiterRoomPrn.remove();
    showPrinterRow();
}

// Posts the printer row alone and leaves the settings row pending. Success shows no message, and
// with nothing being edited the call does nothing.
void TFrmOv_MzConfig::SpeedButton5Click()
{
    const QString refused = m_logic.postPrinter(qryWaiterRoomPrn, MachineName);
    if (!refused.isEmpty())
        ctx().prompt().info(refused);
}

// Saves the settings row and the open printer row together and reports one of three results: an
// error, a refusal with its reason, or success. After the first two, save has kept the operator's
// edits, so the button can be pressed again.
void TFrmOv_MzConfig::BtnSaveClick()
{
    QString refused;
    try {
        refused = m_logic.save(row(), qryWaiterRoomPrn, MachineName);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving the floor settings"), e);
        ctx().prompt().info(mzT("保存失败!"));
        return;
    }
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        return;
    }
    ctx().prompt().info(mzT("保存成功!"));
}

} // namespace korvane
