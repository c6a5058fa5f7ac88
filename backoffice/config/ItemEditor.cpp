#include "ItemEditor.h"

#include "ItemEditorParts.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

enum class Edit { Check, Money, Rate, Number };

// A column a module tab edits, and the tabs that show it ("*" all nine).
struct ModuleField {
    const char* column;
    const char* caption;
    Edit kind;
    const char* modules;
    // 0 general, 1 the SN/MZ price frame, 2 the SN/MZ technician frame
    int frame = 0;
};

const ModuleField kModuleFields[] = {
    {"Price", "单价", Edit::Money, "*"},
    {"isMarketPrice", "结帐时是否可以改项目单价", Edit::Check, "*"},
    {"isAgio", "是否折扣", Edit::Check, "*"},
    {"AgioRate", "缺省折扣率(<=1)", Edit::Rate, "*"},
    {"LowerAgioRate", "最低折扣率(<=1)", Edit::Rate, "*"},
    {"isGive", "是否可以赠送", Edit::Check, "*"},
    {"isCpPrint", "是否打印到出品部", Edit::Check, "YH SN QP MZ CY HT JSF DT"},
    {"isDlPrint", "是否打印到传菜部", Edit::Check, "YH SN QP MZ CY HT JSF DT"},
    {"isMulDemo", "下单时是否弹出做法窗体", Edit::Check, "YH QP CY HT DT"},
    {"isSaleTc", "是否推销提成", Edit::Check, "*"},
    {"SaleTcMoney", "提成现金", Edit::Money, "*"},
    {"isServerMoney", "结帐时是否按服务费率收服务费", Edit::Check, "YH SN QP MZ CY HT"},
    {"isGifts", "结帐时是否参与赠劵折扣", Edit::Check, "*"},
    {"isNeedRoom", "是否需要房床/场地/房台茶座", Edit::Check, "SN"},
    {"isPhone", "是否可电话或刷卡器下单", Edit::Check, "SN MZ"},
    {"isJoinLowerXF", "是否参与房间的最低消费计算", Edit::Check, "YH QP CY HT"},
    {"isShowOnCMP", "在楼面下单上能否操作(下单/改数量/取消等)", Edit::Check, "SN MZ"},
    {"isChoiceSaler", "下单时自动弹出选推销员", Edit::Check, "*"},
    {"isJiFen", "是否参与积分", Edit::Check, "*"},
    {"isAttachFee", "是否私教项目", Edit::Check, "SN"},
    {"isDoorTicket", "是否作为门票", Edit::Check, "JSF"},
    {"Price", "轮钟/留牌/跳牌/点钟/Call钟单价(元)", Edit::Money, "SN MZ", 1},
    {"JzPrice", "加钟单价(元)", Edit::Money, "SN MZ", 1},
    {"Percentage", "轮钟/跳牌提成", Edit::Money, "SN MZ", 2},
    {"DzPercentage", "点钟提成", Edit::Money, "SN MZ", 2},
    {"KzPercentage", "Call钟提成", Edit::Money, "SN MZ", 2},
    {"CnLpPercentage", "场内留牌提成", Edit::Money, "SN MZ", 2},
    {"CwLpPercentage", "场外留牌提成", Edit::Money, "SN MZ", 2},
    {"JzPercentage", "轮钟/跳牌加钟提成", Edit::Money, "SN MZ", 2},
    {"DzJzPercentage", "点钟加钟提成", Edit::Number, "SN MZ", 2},
    {"KzJzPercentage", "CALL钟加钟提成", Edit::Number, "SN MZ", 2},
    {"CnLpJzPercentage", "场内留牌加钟提成", Edit::Money, "SN MZ", 2},
    {"CwLpJzPercentage", "场外留牌加钟提成", Edit::Money, "SN MZ", 2},
    {"isTime", "是否计时消费", Edit::Check, "SN MZ", 2},
    {"TimeMuch", "计时时长(分钟)", Edit::Number, "SN MZ", 2},
    {"ShiftNumber", "头钟钟数(个钟)", Edit::Number, "SN MZ", 2},
    {"AddClockMinute", "加钟时长(分钟)", Edit::Number, "SN MZ", 2},
    {"isShiftRule", "参与软件排钟规则", Edit::Check, "SN MZ", 2},
};

bool fieldOnTab(const ModuleField& f, const QString& module)
{
    const QString list = QString::fromLatin1(f.modules);
    return list == u"*" || list.split(u' ').contains(module);
}

// The designed names of the controls that have behaviour of their own.
const QHash<QString, QString> kUnitBoxNames = {{"YH", "EdtYhChoicePrice"},
                                               {"QP", "EdtQpChoicePrice"},
                                               {"CY", "EdtCYChoicePrice"},
                                               {"HT", "EdtHTChoicePrice"},
                                               {"JSF", "EdtJsChoicePrice"}};
const QHash<QString, QPair<QString, QString>> kUnitButtons = {
    {"YH", {"SpeedButton1", "SpeedButton2"}},
    {"QP", {"SpeedButton3", "SpeedButton4"}},
    {"CY", {"SpeedButton5", "SpeedButton6"}},
    {"HT", {"SpeedButton7", "SpeedButton8"}},
    {"JSF", {"btnJsAdd", "btnJsDel"}}};
const QHash<QString, QPair<QString, QString>> kBindButtons = {
    {"SN", {"SpeedButton9", "SpeedButton10"}},
    {"MZ", {"SpeedButton11", "SpeedButton12"}},
    {"YH", {"SpeedButton13", "SpeedButton14"}},
    {"QP", {"SpeedButton15", "SpeedButton16"}},
    {"CY", {"SpeedButton17", "SpeedButton18"}},
    {"HT", {"SpeedButton19", "SpeedButton20"}},
    {"DT", {"btnDtAdd", "btnDtDel"}}};
const QHash<QString, QString> kSubjectButtons = {
    {"YH", "btnYhKeMu"}, {"SN", "btnSnKeMu"},     {"QP", "btnQpKeMu"},
    {"MZ", "btnMzKeMu"}, {"XMB", "btnXmbKeMu"},   {"CY", "btnCYKeMu"},
    {"HT", "btnHtKeMu"}, {"JSF", "btnChoiceJSF"}, {"DT", "SpeedButton21"}};
const QHash<QString, QString> kBoxNames = {
    {"YH", "dbisInYH"},   {"QP", "dbisInQP"}, {"SN", "dbisInSN"}, {"XMB", "dbisInXMB"},
    {"MZ", "DBisInMZ"},   {"CY", "dbisInCY"}, {"HT", "DBisInHT"}, {"KF", "EdtInKF"},
    {"JSF", "DBisInJSF"}, {"DT", "DBisInDT"}};

struct ModuleCaption {
    const char* code;
    const char* box;
    const char* tab;
};
const ModuleCaption kModuleCaptions[] = {
    {"YH", "夜总会KTV中心", "夜总会"},  {"QP", "棋牌茶艺中心", "棋牌茶艺"},
    {"SN", "桑拿洗浴中心", "桑拿洗浴"}, {"XMB", "小卖部", "小卖部"},
    {"MZ", "沐足棋牌中心", "沐足推拿"}, {"CY", "餐饮中心", "中西餐饮"},
    {"HT", "酒吧茶楼中心", "酒吧茶楼"}, {"KF", "客房中心", ""},
    {"JSF", "健身游乐园", "门票健身"},  {"DT", "烧烤吧", "烧烤吧"},
};

QPushButton* editorButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumSize(96, 44);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* editorEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumHeight(34);
    return e;
}

QComboBox* editorCombo(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumHeight(34);
    return c;
}

} // namespace

TFrmPub_NorItemDetail::TFrmPub_NorItemDetail(AppContext& ctx, Dataset& items, const QString& mode,
                                             QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), Mode(mode), m_logic(ctx, items)
{
    setObjectName(QStringLiteral("TFrmPub_NorItemDetail"));
    setWindowTitle(QStringLiteral("普通项目设置"));
    resize(1024, 720);
    setStyleSheet(QStringLiteral("QWidget { font-size: 15px; }"));

    auto* bar = new QHBoxLayout;
    btnAdd = editorButton(this, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    BtnSave = editorButton(this, QStringLiteral("BtnSave"), QStringLiteral("保存"));
    btnDel = editorButton(this, QStringLiteral("btnDel"), QStringLiteral("删除"));
    btnPrv = editorButton(this, QStringLiteral("btnPrv"), QStringLiteral("前项"));
    btnNext = editorButton(this, QStringLiteral("btnNext"), QStringLiteral("后项"));
    BtnExit = editorButton(this, QStringLiteral("BtnExit"), QStringLiteral("退出"));
    for (QPushButton* b : {btnAdd, BtnSave, btnDel, btnPrv, btnNext, BtnExit})
        bar->addWidget(b);
    bar->addStretch();
    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnPrv, &QPushButton::clicked, this, [this] { guard([this] { btnPrvClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { guard([this] { btnNextClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });

    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    pgc->addTab(buildBasicPage(), QStringLiteral("基本信息"));
    for (const QString& m : items::tabModules()) {
        QWidget* page = buildModulePage(m);
        moduleTabs.insert(m, page);
        QString caption;
        for (const ModuleCaption& c : kModuleCaptions)
            if (m == QLatin1String(c.code))
                caption = QString::fromUtf8(c.tab);
        pgc->addTab(page, caption);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(pgc, 1);
}

TFrmPub_NorItemDetail::~TFrmPub_NorItemDetail() = default;

QWidget* TFrmPub_NorItemDetail::buildBasicPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    m_itemBinder = new FieldBinder(&m_logic.item(), this);
    auto* form = new QFormLayout;
    EdtDishSN = editorEdit(page, QStringLiteral("EdtDishSN"));
    EdtDishSN->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_itemBinder->bindText(EdtDishSN, QStringLiteral("DishSN"), 16);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(EdtDishSN);
    codeRow->addWidget(
        new QLabel(QStringLiteral("*点菜宝要求5位,编号要唯一,编号为字母和数字,不能是中文"), page));
    form->addRow(QStringLiteral("项目编码"), codeRow);
    EdtDishName = editorEdit(page, QStringLiteral("EdtDishName"));
    m_itemBinder->bindText(EdtDishName, QStringLiteral("DishName"), 100);
    form->addRow(QStringLiteral("项目名称"), EdtDishName);
    cbDishType = editorCombo(page, QStringLiteral("cbDishType"));
    form->addRow(QStringLiteral("项目类别"), cbDishType);
    EdtPinyinma = editorEdit(page, QStringLiteral("EdtPinyinma"));
    EdtPinyinma->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_itemBinder->bindText(EdtPinyinma, QStringLiteral("pinyinma"), 50);
    btnPinyinma = editorButton(page, QStringLiteral("btnPinyinma"), QStringLiteral("生成拼音码"));
    connect(btnPinyinma, &QPushButton::clicked, this,
            [this] { guard([this] { btnPinyinmaClick(); }); });
    auto* pyRow = new QHBoxLayout;
    pyRow->addWidget(EdtPinyinma);
    pyRow->addWidget(btnPinyinma);
    form->addRow(QStringLiteral("拼音码"), pyRow);
    cbUnit = editorCombo(page, QStringLiteral("cbUnit"));
    form->addRow(QStringLiteral("单位"), cbUnit);
    auto* cost = editorEdit(page, QStringLiteral("EdtChengben"));
    m_itemBinder->bindMoney(cost, QStringLiteral("Chengben"), 4);
    form->addRow(QStringLiteral("成本"), cost);
    auto* memo = editorEdit(page, QStringLiteral("EdtMemo"));
    m_itemBinder->bindText(memo, QStringLiteral("memo"), 200);
    form->addRow(QStringLiteral("备注"), memo);
    auto* stop = new QCheckBox(QStringLiteral("是否停用"), page);
    stop->setObjectName(QStringLiteral("dbisStop"));
    m_itemBinder->bindCheck(stop, QStringLiteral("isStop"));
    auto* cleft = new QCheckBox(QStringLiteral("是否计算配料"), page);
    cleft->setObjectName(QStringLiteral("dbisCanCleft"));
    m_itemBinder->bindCheck(cleft, QStringLiteral("isCanCleft"));
    auto* flags = new QHBoxLayout;
    flags->addWidget(stop);
    flags->addWidget(cleft);
    flags->addStretch();
    form->addRow(QString(), flags);

    auto* places = new QGroupBox(QStringLiteral("消费场所"), page);
    auto* grid = new QGridLayout(places);
    int i = 0;
    for (const ModuleCaption& c : kModuleCaptions) {
        const QString code = QString::fromLatin1(c.code);
        auto* box = new QCheckBox(QString::fromUtf8(c.box), places);
        box->setObjectName(kBoxNames.value(code));
        box->setMinimumHeight(34);
        box->setVisible(false);
        m_itemBinder->bindCheck(box, items::moduleColumn(code));
        moduleBoxes.insert(code, box);
        grid->addWidget(box, i / 5, i % 5);
        ++i;
    }
    m_itemBinder->onFieldChanged = [this](const QString& field, const QVariant&) {
        if (field.startsWith(QStringLiteral("isIn")))
            updateTabs();
    };
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(places);
    layout->addStretch();
    return page;
}

// What the parts of one module's page share while it is built.
struct TFrmPub_NorItemDetail::ModulePage {
    QString module;
    QString prefix;
    bool technician = false;
    QWidget* page = nullptr;
    QVBoxLayout* layout = nullptr;
    FieldBinder* binder = nullptr;
    QGroupBox* priceFrame = nullptr;
    QGroupBox* waiterFrame = nullptr;
    QGridLayout* priceGrid = nullptr;
    QGridLayout* waiterGrid = nullptr;
};

QWidget* TFrmPub_NorItemDetail::buildModulePage(const QString& module)
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    ModulePage p;
    p.module = module;
    p.prefix = QStringLiteral("db") + module;
    p.technician = module == u"SN" || module == u"MZ";
    p.page = new QWidget(scroll);
    scroll->setWidget(p.page);
    Dataset& row = m_logic.moduleRow(module);
    p.binder = new FieldBinder(&row, this);
    m_moduleBinders.insert(module, p.binder);
    p.layout = new QVBoxLayout(p.page);

    if (p.technician)
        addTechnicianFrames(p);
    addModuleFields(p);
    addModuleLookups(p);
    if (items::priceByUnitModules().contains(module))
        addUnitPrices(p);
    if (items::bindingModules().contains(module))
        addBindings(p);
    p.layout->addStretch();

    p.binder->onFieldChanged = [this, module](const QString& field, const QVariant&) {
        if (field == u"isPriceByUnit" || field == u"isNeedWaiter" || field == u"isAttachFee")
            updateFrames(module);
    };
    connect(&row, &Dataset::rowChanged, this, [this, module] { updateFrames(module); });
    return scroll;
}

// The technician switch and the frames of the technician's price and commission fields.
void TFrmPub_NorItemDetail::addTechnicianFrames(ModulePage& p)
{
    auto* needWaiter = new QCheckBox(QStringLiteral("是否需要技师"), p.page);
    needWaiter->setObjectName(p.module == u"SN" ? QStringLiteral("dbSNisNeedWaiter")
                                                : QStringLiteral("dbMzIsNeedWaiter"));
    p.binder->bindCheck(needWaiter, QStringLiteral("isNeedWaiter"));
    p.layout->addWidget(needWaiter);
    p.priceFrame = new QGroupBox(QStringLiteral("技师服务单价"), p.page);
    p.priceFrame->setObjectName(p.prefix + QStringLiteral("PriceFrame"));
    p.priceGrid = new QGridLayout(p.priceFrame);
    p.waiterFrame = new QGroupBox(QStringLiteral("技师提成与排钟"), p.page);
    p.waiterFrame->setObjectName(p.prefix + QStringLiteral("WaiterFrame"));
    p.waiterGrid = new QGridLayout(p.waiterFrame);
    m_priceFrames.insert(p.module, p.priceFrame);
    m_waiterFrames.insert(p.module, p.waiterFrame);
}

// The module's fields of the field table: the general ones on the page, the technician's
// in their frames.
void TFrmPub_NorItemDetail::addModuleFields(ModulePage& p)
{
    auto* general = new QGridLayout;
    int checks = 0, edits = 0, priceRow = 0, waiterEdits = 0, waiterChecks = 0;
    for (const ModuleField& f : kModuleFields) {
        if (!fieldOnTab(f, p.module))
            continue;
        const QString column = QString::fromLatin1(f.column);
        const QString caption = QString::fromUtf8(f.caption);
        const QString name =
            p.prefix + column + (f.frame ? QStringLiteral("_%1").arg(f.frame) : QString());
        QGridLayout* target = f.frame == 1 ? p.priceGrid : f.frame == 2 ? p.waiterGrid : general;
        if (f.kind == Edit::Check) {
            auto* box = new QCheckBox(caption, p.page);
            box->setObjectName(name);
            box->setMinimumHeight(32);
            p.binder->bindCheck(box, column);
            if (f.frame == 2)
                target->addWidget(box, 10 + waiterChecks / 2, waiterChecks % 2 * 2, 1, 2),
                    ++waiterChecks;
            else
                target->addWidget(box, 10 + checks / 2, checks % 2 * 2, 1, 2), ++checks;
            continue;
        }
        auto* edit = editorEdit(p.page, name);
        if (f.kind == Edit::Number)
            p.binder->bindInteger(edit, column);
        else
            p.binder->bindMoney(edit, column, f.kind == Edit::Rate ? 4 : 2);
        auto* label = new QLabel(caption, p.page);
        if (f.frame == 1) {
            target->addWidget(label, priceRow, 0);
            target->addWidget(edit, priceRow++, 1);
        } else if (f.frame == 2) {
            target->addWidget(label, waiterEdits / 2, waiterEdits % 2 * 2);
            target->addWidget(edit, waiterEdits / 2, waiterEdits % 2 * 2 + 1);
            ++waiterEdits;
        } else {
            target->addWidget(label, edits / 2, edits % 2 * 2);
            target->addWidget(edit, edits / 2, edits % 2 * 2 + 1);
            ++edits;
        }
    }
    p.layout->addLayout(general);
}

// Production and runner departments, the accounting subject, and the technician's queue
// with the technician frames below.
void TFrmPub_NorItemDetail::addModuleLookups(ModulePage& p)
{
    const QString& module = p.module;
    auto* lookups = new QFormLayout;
    if (module != u"XMB") {
        auto* produce = editorCombo(p.page, p.prefix + QStringLiteral("ProducePartID"));
        auto* runner = editorCombo(p.page, p.prefix + QStringLiteral("DlProducePartID"));
        m_produceCombos.insert(module, produce);
        m_dlProduceCombos.insert(module, runner);
        lookups->addRow(QStringLiteral("出品部"), produce);
        lookups->addRow(QStringLiteral("传菜部"), runner);
    }
    auto* subject = editorEdit(p.page, p.prefix + QStringLiteral("ReportTypeName"));
    subject->setReadOnly(true);
    p.binder->bindText(subject, QStringLiteral("ReportTypeName"));
    auto* subjectButton = editorButton(p.page, kSubjectButtons.value(module),
                                       module == u"DT" ? QString() : QStringLiteral("..."));
    subjectButton->setMinimumWidth(48);
    connect(subjectButton, &QPushButton::clicked, this,
            [this, module] { guard([this, module] { PickSubject(module); }); });
    auto* subjectRow = new QHBoxLayout;
    subjectRow->addWidget(subject);
    subjectRow->addWidget(subjectButton);
    lookups->addRow(QStringLiteral("记帐科目"), subjectRow);
    p.layout->addLayout(lookups);

    if (p.technician) {
        auto* queue = editorCombo(p.page, p.prefix + QStringLiteral("WaiterGroupID"));
        m_queueCombos.insert(module, queue);
        p.waiterGrid->addWidget(new QLabel(QStringLiteral("缺省排钟队列"), p.page), 9, 0);
        p.waiterGrid->addWidget(queue, 9, 1);
        p.layout->addWidget(p.priceFrame);
        p.layout->addWidget(p.waiterFrame);
    }
}

// A grid in its frame (<prefix><part>Frame, <prefix><part>Grid) with its add and remove
// buttons beside it.
std::pair<QGroupBox*, DbGrid*>
TFrmPub_NorItemDetail::addGridFrame(ModulePage& p, const QString& caption, const QString& part,
                                    const QPair<QString, QString>& buttonNames,
                                    const std::function<void()>& onAdd,
                                    const std::function<void()>& onRemove)
{
    auto* frame = new QGroupBox(caption, p.page);
    frame->setObjectName(p.prefix + part + QStringLiteral("Frame"));
    auto* grid = new DbGrid(frame);
    grid->setObjectName(p.prefix + part + QStringLiteral("Grid"));
    grid->setErrorHandler([this](const QString& m) { this->ctx().prompt().error(m); });
    grid->setMinimumHeight(150);
    auto* add = editorButton(frame, buttonNames.first, QStringLiteral("加项"));
    auto* del = editorButton(frame, buttonNames.second, QStringLiteral("减项"));
    connect(add, &QPushButton::clicked, this, [this, onAdd] { guard(onAdd); });
    connect(del, &QPushButton::clicked, this, [this, onRemove] { guard(onRemove); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    auto* fl = new QHBoxLayout(frame);
    fl->addWidget(grid, 1);
    fl->addLayout(buttons);
    p.layout->addWidget(frame);
    return {frame, grid};
}

void TFrmPub_NorItemDetail::addUnitPrices(ModulePage& p)
{
    const QString module = p.module;
    auto* box = new QCheckBox(QStringLiteral("是否不同单位价格不同"), p.page);
    box->setObjectName(kUnitBoxNames.value(module));
    p.binder->bindCheck(box, QStringLiteral("isPriceByUnit"));
    p.layout->addWidget(box);
    const auto [frame, grid] = addGridFrame(
        p, QStringLiteral("不同单位的价格"), QStringLiteral("Unit"), kUnitButtons.value(module),
        [this, module] { AddPriceByUnit(module); }, [this, module] { DelPriceByUnit(module); });
    grid->setDataset(
        &m_logic.priceByUnit(module),
        {{QStringLiteral("UnitID"), QStringLiteral("单位"), GridColumn::Text, false},
         {QStringLiteral("Price"), QStringLiteral("单价"), GridColumn::Money, false},
         {QStringLiteral("ChengBen"), QStringLiteral("成本"), GridColumn::Money, false}});
    m_unitFrames.insert(module, frame);
}

void TFrmPub_NorItemDetail::addBindings(ModulePage& p)
{
    const QString module = p.module;
    auto* sw = new QCheckBox(module == u"SN" ? QStringLiteral("下单时是否绑定赠送或取消以下项目")
                                             : QStringLiteral("下单时是否绑定赠送以下项目"),
                             p.page);
    sw->setObjectName(p.prefix + QStringLiteral("isBindItem"));
    p.binder->bindCheck(sw, QStringLiteral("isBindItem"));
    p.layout->addWidget(sw);
    DbGrid* grid =
        addGridFrame(
            p, QStringLiteral("绑定项目"), QStringLiteral("Bind"), kBindButtons.value(module),
            [this, module] { AddBinding(module); }, [this, module] { DelBinding(module); })
            .second;
    grid->setDataset(&m_logic.bindings(module), items::bindingColumns(p.technician));
}

void TFrmPub_NorItemDetail::refreshLookups()
{
    auto fill = [](QComboBox* combo, Dataset& ds, const QString& code, const QString& name,
                   bool blank) {
        CodeItems list;
        if (blank)
            list << CodeItem{QString(), QString()};
        for (int r = 0; r < ds.rowCount(); ++r)
            list << CodeItem{ds.valueAt(r, name).toString(), ds.valueAt(r, code).toString()};
        fillCodeCombo(combo, list);
    };
    fill(cbDishType, m_logic.qryDishType, QStringLiteral("DishTypeSN"),
         QStringLiteral("DishTypeName"), true);
    fill(cbUnit, m_logic.qryUnit, QStringLiteral("UnitName"), QStringLiteral("UnitName"), true);
    m_itemBinder->bindCombo(cbDishType, QStringLiteral("DishTypeSN"));
    m_itemBinder->bindCombo(cbUnit, QStringLiteral("UnitID"));
    for (auto it = m_produceCombos.cbegin(); it != m_produceCombos.cend(); ++it) {
        fill(it.value(), m_logic.qryProducePart, QStringLiteral("producePartID"),
             QStringLiteral("producePartName"), true);
        m_moduleBinders.value(it.key())->bindCombo(it.value(), QStringLiteral("ProducePartID"));
    }
    for (auto it = m_dlProduceCombos.cbegin(); it != m_dlProduceCombos.cend(); ++it) {
        fill(it.value(), m_logic.qryDlProducePart, QStringLiteral("DlProducePartID"),
             QStringLiteral("DlProducePartName"), true);
        m_moduleBinders.value(it.key())->bindCombo(it.value(), QStringLiteral("DlProducePartID"));
    }
    for (auto it = m_queueCombos.cbegin(); it != m_queueCombos.cend(); ++it) {
        fill(it.value(), it.key() == u"SN" ? m_logic.qrySnWaiterGroup : m_logic.qryMzWaiterGroup,
             QStringLiteral("WaiterGroupID"), QStringLiteral("WaiterGroupName"), true);
        m_moduleBinders.value(it.key())->bindCombo(it.value(), QStringLiteral("WaiterGroupID"));
    }
}

void TFrmPub_NorItemDetail::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    pgc->setCurrentIndex(0);
    m_available.clear();
    for (const auto& [code, name] : items::activeModules(ctx().branch())) {
        if (!moduleBoxes.contains(code))
            continue;
        m_available.insert(code);
        QCheckBox* box = moduleBoxes.value(code);
        box->setVisible(true);
        if (code == u"KF")
            continue;
        box->setText(name);
        if (QWidget* tab = moduleTabs.value(code))
            pgc->setTabText(pgc->indexOf(tab), name);
    }
    m_logic.openLookups();
    refreshLookups();
    if (Mode == u"add")
        m_logic.initNewItem();
    else {
        m_logic.loadModuleRows();
        m_logic.rememberLoaded();
    }
    m_itemBinder->refresh();
    updateTabs();
}

bool TFrmPub_NorItemDetail::isTabShown(const QString& module) const
{
    QWidget* tab = moduleTabs.value(module);
    return tab && pgc->isTabVisible(pgc->indexOf(tab));
}

void TFrmPub_NorItemDetail::updateTabs()
{
    Dataset& item = m_logic.item();
    for (auto it = moduleTabs.cbegin(); it != moduleTabs.cend(); ++it) {
        const bool on = m_available.contains(it.key()) && item.row() >= 0 &&
                        item.text(items::moduleColumn(it.key())) == u"y";
        pgc->setTabVisible(pgc->indexOf(it.value()), on);
        updateFrames(it.key());
    }
}

void TFrmPub_NorItemDetail::updateFrames(const QString& module)
{
    Dataset& row = m_logic.moduleRow(module);
    const bool hasRow = row.row() >= 0;
    if (QWidget* f = m_unitFrames.value(module))
        f->setVisible(hasRow && row.text(QStringLiteral("isPriceByUnit")) == u"y");
    const bool waiter = hasRow && row.text(QStringLiteral("isNeedWaiter")) == u"y";
    if (QWidget* f = m_priceFrames.value(module))
        f->setVisible(waiter);
    if (QWidget* f = m_waiterFrames.value(module))
        f->setVisible(waiter);
}

void TFrmPub_NorItemDetail::btnAddClick()
{
    if (m_logic.item().isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再新增!"));
        return;
    }
    m_logic.initNewItem();
    pgc->setCurrentIndex(0);
    updateTabs();
}

void TFrmPub_NorItemDetail::BtnSaveClick()
{
    const QString message = m_logic.save();
    ctx().prompt().info(message);
    m_itemBinder->refresh();
    updateTabs();
}

void TFrmPub_NorItemDetail::btnPrvClick()
{
    const QString refused = m_logic.move(-1);
    if (!refused.isEmpty())
        ctx().prompt().info(refused);
    updateTabs();
}

void TFrmPub_NorItemDetail::btnNextClick()
{
    const QString refused = m_logic.move(1);
    if (!refused.isEmpty())
        ctx().prompt().info(refused);
    updateTabs();
}

void TFrmPub_NorItemDetail::BtnExitClick()
{
    close();
}

void TFrmPub_NorItemDetail::btnPinyinmaClick()
{
    m_logic.makePinyin();
}

void TFrmPub_NorItemDetail::PickSubject(const QString& module)
{
    const auto [id, name] = items::chooseReportSubject(ctx(), this);
    m_logic.setSubject(module, id, name);
}

void TFrmPub_NorItemDetail::AddPriceByUnit(const QString& module)
{
    const QString refused = m_logic.addPriceByUnit(module);
    if (!refused.isEmpty())
        ctx().prompt().info(refused);
}

void TFrmPub_NorItemDetail::DelPriceByUnit(const QString& module)
{
    Dataset& ds = m_logic.priceByUnit(module);
    if (!ds.isEmpty())
        ds.remove();
}

void TFrmPub_NorItemDetail::AddBinding(const QString& module)
{
    const QString refused = m_logic.checkAddBinding(module);
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        return;
    }
    const items::ChosenItem item = items::chooseItem(ctx(), this, module);
    m_logic.addBinding(module, item.id, item.name, item.typeFlag, item.unit);
}

void TFrmPub_NorItemDetail::DelBinding(const QString& module)
{
    Dataset& ds = m_logic.bindings(module);
    if (!ds.isEmpty())
        ds.remove();
}

void TFrmPub_NorItemDetail::FormClose()
{
    // A new item that was not saved leaves the list's dataset again.
    try {
        m_logic.item().cancel();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("leaving the item editor"), e);
    }
    TFrmPub_UntLogoForm::FormClose();
}

} // namespace korvane
