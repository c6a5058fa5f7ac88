/*
 * Builds the system settings window from tables of keys and passes its checks and saves to
 * SystemParamsLogic. Each key names a field, a caption and a kind of control; sysAddKey() turns it
 * into a control bound either to the system dataset or to the dataset of one module. The
 * constructor creates the binders first and then the tabs that use them. FormShow() shows the tabs
 * of the venue's modules and loads the data, and BtnSaveClick() checks and stores it. Keys that
 * concern the whole venue, the kitchen, the visual card and the pictures share the CY module's
 * dataset.
 */
#include "SystemParams.h"

#include "services/DataServices.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using config::SystemParamsLogic;

namespace {

// Decides which control sysAddKey() creates. YesNoRadio brings its own two choices, Radio and
// Combo take theirs from Key::items, and Integer, Money, Time and Text are all line edits that
// differ in how they are bound.
enum class Kind { YesNoCheck, YesNoRadio, Radio, Integer, Money, Time, Text, Combo };

// One setting. The field name is a plain pointer that has to stay valid until sysAddKey() has
// copied it, which matters when the name is put together at run time. The items are empty for
// kinds that do not use them.
struct Key {
    const char* field;
    QString caption;
    Kind kind;
    CodeItems items = {};
};

// Which tabs carry a module key, in the order SN MZ CY HT YH QP XMB JSF DT.
const QStringList kMatrixOrder = {"SN", "MZ", "CY", "HT", "YH", "QP", "XMB", "JSF", "DT"};

// A setting together with the module tabs that show it. For example ".x......." has its mark in
// the second position of kMatrixOrder, so the key appears for MZ alone.
struct ModuleKey {
    const char* group; // tejia, tc, param, day, checkout, reason, audit, gifts
    const char* tabs;  // one 'x' or '.' per module of kMatrixOrder
    Key key;
};

// The pairs hold the caption first and the code stored in the field second.
CodeItems sysYesNo()
{
    return {{QStringLiteral("是"), QStringLiteral("y")},
            {QStringLiteral("否"), QStringLiteral("n")}};
}
// Stores 'y' for before the discount and 'n' for after it, so the yes/no codes here do not mean
// that something is switched on or off.
CodeItems sysBeforeAfter()
{
    return {{QStringLiteral("折扣前"), QStringLiteral("y")},
            {QStringLiteral("折扣后"), QStringLiteral("n")}};
}

// Words the second choice of the special-price rule after the way a module opens a bill: by tag
// for SN, by table for CY and HT, and by room for the others.
QString openingWord(const QString& code)
{
    if (code == u"SN")
        return QStringLiteral("以开牌时间为准");
    if (code == u"CY" || code == u"HT")
        return QStringLiteral("以开台时间为准");
    return QStringLiteral("以开房时间为准");
}

// The module keys with the caption a module's tab shows for them.
QList<ModuleKey> moduleKeys(const QString& code)
{
    // The table is built anew for each module because captions, choices and even the kind of
    // control depend on the code. MZ, for instance, offers isInputCardHao as three choices, where
    // the other modules have a check box for the same field.
    const bool mz = code == u"MZ";
    QList<ModuleKey> k = {
        {"tejia",
         "xxxxxx...",
         {"TeJiaFlag",
          QStringLiteral("项目特价判断标准"),
          Kind::Radio,
          {{QStringLiteral("以下单时间为准"), QStringLiteral("y")},
           {openingWord(code), QStringLiteral("n")}}}},
        {"tc",
         "xx.......",
         {"isJsTcZJEAgio",
          QStringLiteral("技师提成与（项目折扣率*总金额折扣率）的折扣关系"),
          Kind::Radio,
          {{QStringLiteral("技师提成不参与项目折扣率折扣"), QStringLiteral("0")},
           {QStringLiteral("技师提成参与项目折扣率折扣，但技师提成不变"), QStringLiteral("1")},
           {QStringLiteral("技师提成参与项目折扣率折扣，但技师提成也以相同折扣率折扣"),
            QStringLiteral("2")}}}},
        {"tc",
         "xx.......",
         {"WaiterTcRate", QStringLiteral("如果选择3，那么对技师提成折扣的折扣率不能低于(<=1)"),
          Kind::Money}},
        {"day", "xxxxxxxxx", {"DayStartTime", QStringLiteral("财务营业日开始时间从"), Kind::Time}},
        {"day", "xxxxxxxxx", {"DayEndTime", QStringLiteral("到"), Kind::Time}},
        {"param",
         "xxxxxx...",
         {"isPrintZSC", QStringLiteral("帐单打印是否打印赠送项目"), Kind::YesNoCheck}},
        {"param",
         "x........",
         {"isZkCancelHand", QStringLiteral("开牌多少分钟前咨客是否可以取消"), Kind::YesNoCheck}},
        {"param",
         "xx.......",
         {"ZkCancelHandMinute",
          mz ? QStringLiteral("开房多少分钟前楼面可以取消开房")
             : QStringLiteral("开牌多少分钟前咨客可以取消"),
          Kind::Integer}},
        {"param",
         "xx.......",
         {"isJzCanAgio", QStringLiteral("加钟下单项目在结帐时是否允许打折"), Kind::YesNoCheck}},
        {"param",
         "x........",
         {"OverXiaoFeiMoneyXz",
          QStringLiteral("开牌时,客户需交押金/人(元; -1表示开牌时不输押金，先消费后结帐; "
                         "大于0表示开牌时收押金，先给钱后消费，押金不能消费)"),
          Kind::Money}},
        {"param",
         "x........",
         {"isPrintYjd", QStringLiteral("交押金时，是否打印押金条"), Kind::YesNoCheck}},
        {"param", ".xxxxx...",
         mz ? Key{"isInputCardHao",
                  QStringLiteral("开房时是否必须输入卡单号"),
                  Kind::Radio,
                  {{QStringLiteral("不输卡号"), QStringLiteral("n")},
                   {QStringLiteral("一人一卡"), QStringLiteral("s")},
                   {QStringLiteral("多人一卡(一个消费实体一卡)"), QStringLiteral("m")}}}
            : Key{"isInputCardHao",
                  code == u"QP" ? QStringLiteral("开房时,是否必须输入开房卡号")
                                : QStringLiteral("开台时,是否须输入食品卡号"),
                  Kind::YesNoCheck}},
        {"param",
         ".x.......",
         {"isOpenHandXd", QStringLiteral("快速派工的房床未开房，是否同时开房下单"),
          Kind::YesNoCheck}},
        {"param", ".xxxxx...",
         mz ? Key{"isAutoClear",
                  QStringLiteral("结帐后房床状态开关"),
                  Kind::Radio,
                  {{QStringLiteral("空闲"), QStringLiteral("y")},
                   {QStringLiteral("脏房"), QStringLiteral("n")}}}
            : Key{"isAutoClear",
                  code == u"QP" ? QStringLiteral("结帐后是否立即清房")
                                : QStringLiteral("结帐后是否立即清台"),
                  Kind::YesNoCheck}},
        {"param",
         ".x.......",
         {"GCancelItemMinute",
          QStringLiteral("项目下单，多少分钟后没有权限的人不能取消("
                         "需技师未起钟或计时计价项目未起钟可直接取消)"),
          Kind::Integer}},
        {"param",
         ".xxxxx.xx",
         {"GNumberMinute", QStringLiteral("项目下单，多少分钟后没有权限的人不能修改数量"),
          Kind::Integer}},
        {"checkout",
         "..xxxx...",
         {"isPrintByGroup", QStringLiteral("帐单格式中,打印结帐单时,消费项目是否按类别分组"),
          Kind::YesNoCheck}},
        {"checkout",
         "xxxxxxxxx",
         {"IsDefaultLtAgio",
          QStringLiteral("抹零方式"),
          Kind::Radio,
          {{QStringLiteral("不抹零"), QStringLiteral("0")},
           {QStringLiteral("抹去小于10元的零头"), QStringLiteral("1")},
           {QStringLiteral("抹去小于5元的零头"), QStringLiteral("2")},
           {QStringLiteral("抹去小于1元的零头"), QStringLiteral("3")},
           {QStringLiteral("四舍五入到元"), QStringLiteral("4")},
           {QStringLiteral("向后取整到元"), QStringLiteral("5")},
           {QStringLiteral("四舍五入到角"), QStringLiteral("6")},
           {QStringLiteral("向后取整到角"), QStringLiteral("7")}}}},
        {"checkout",
         "xxxxxxxxx",
         {"isAppendMoneyAgio", QStringLiteral("附加费是否参与总金额折扣率折扣"), Kind::YesNoCheck}},
        {"checkout",
         "xxxxxx...",
         {"isCalServiceMoney", QStringLiteral("参与服务费率计算的项目费用标准"), Kind::Radio,
          sysBeforeAfter()}},
        {"checkout",
         "xxxxxx...",
         {"isServerMoneyAgio", QStringLiteral("服务费是否参与总金额折扣率折扣"), Kind::YesNoCheck}},
        {"checkout",
         "..xxxx...",
         {"isRoomMoneyAgio", QStringLiteral("房间费是否参与总金额折扣率折扣"), Kind::YesNoCheck}},
        {"reason",
         "xxxxxxxxx",
         {"isItemCancelAudit", QStringLiteral("单项取消是否选择取消原因"), Kind::YesNoCheck}},
        {"reason",
         ".xxxxxxxx",
         {"isAllCancelAudit", QStringLiteral("整单取消是否选择取消原因"), Kind::YesNoCheck}},
        {"reason",
         "xxxxxxxxx",
         {"isGiveReason", QStringLiteral("赠送是否选择赠送原因"), Kind::YesNoCheck}},
        {"audit", ".xxxxxxxx", {"isItemCancel", QStringLiteral("单项取消操作"), Kind::YesNoCheck}},
        {"audit", ".xxxxxxxx", {"isAllCancel", QStringLiteral("整单取消操作"), Kind::YesNoCheck}},
        {"audit",
         "xxxxxxxxx",
         {"isAgioAudit", QStringLiteral("结帐时卡类折扣率小于收银员的折扣率,是否要审核"),
          Kind::YesNoCheck}},
        {"audit",
         "xxxxxxxxx",
         {"isGuazhangAudit", QStringLiteral("挂帐结帐操作"), Kind::YesNoCheck}},
        {"audit", ".xxxxxxxx", {"isGiveAudit", QStringLiteral("项目赠送操作"), Kind::YesNoCheck}},
        {"audit",
         "xxxxxxxxx",
         {"isQianDanAudit", QStringLiteral("签单结帐操作"), Kind::YesNoCheck}},
        {"audit", "xxxxxxxxx", {"isPaoDanAudit", QStringLiteral("跑单结帐操作"), Kind::YesNoCheck}},
        {"audit",
         ".xxxxxxxx",
         {"isJingLiCanAudit", QStringLiteral("经理餐结帐操作"), Kind::YesNoCheck}},
        {"audit",
         "..xxxx.xx",
         {"isSubNumberAuditOfPrint",
          QStringLiteral("下单打印到出品部或传菜部后，改数量是否需要审核"), Kind::YesNoCheck}},
        {"gifts",
         "xxxxxxxxx",
         {"isGifts", QStringLiteral("结帐时是否根据消费金额计算现金赠劵"), Kind::YesNoCheck}},
        {"gifts",
         "xxxxxxxxx",
         {"isCalGiftsMoney", QStringLiteral("参与赠劵折扣计算的项目费用标准"), Kind::Radio,
          sysBeforeAfter()}},
        {"gifts", "xxxxxxxxx", {"isMemberClient", QStringLiteral("充值卡客户"), Kind::YesNoCheck}},
        {"gifts",
         "xxxxxxxxx",
         {"isJiFenCardClient", QStringLiteral("积分卡客户"), Kind::YesNoCheck}},
        {"gifts", "xxxxxxxxx", {"isNorClient", QStringLiteral("普通客户"), Kind::YesNoCheck}},
        {"gifts", "xxxxxxxxx", {"isGuaZhangClient", QStringLiteral("挂帐客户"), Kind::YesNoCheck}},
        {"gifts", "xxxxxxxxx", {"isYHKClient", QStringLiteral("优惠卡客户"), Kind::YesNoCheck}},
        {"gifts",
         "xxxxxxxxx",
         {"isJiCiCardClient", QStringLiteral("计次卡客户"), Kind::YesNoCheck}},
        {"gifts",
         "xxxxxxxxx",
         {"isGiveGifts", QStringLiteral("结帐时有现金赠劵参与结帐，是否还赠送赠劵"),
          Kind::YesNoCheck}},
        {"gifts",
         "xxxxxxxxx",
         {"isSwitchGiveGifts", QStringLiteral("有总金额折扣率折扣或现金折扣时是否还送赠券"),
          Kind::YesNoCheck}},
    };
    // The code has to be in kMatrixOrder, since indexOf() gives -1 otherwise and the text is
    // indexed with it; each pattern needs one character per module for the same reason. For CY the
    // column is 2: "..xxxx..." has an 'x' there and the key is kept, ".x......." has a '.' and it
    // is left out. Table order is kept and becomes the order on the tab.
    const int column = int(kMatrixOrder.indexOf(code));
    QList<ModuleKey> mine;
    for (const ModuleKey& m : k)
        if (m.tabs[column] == 'x')
            mine << m;
    return mine;
}

// buildModuleTab() collects keys by this title and not by the group name. For SN the groups
// "reason" and "audit" return the same title, so their keys end up in one frame. A group name not
// tested here gets the gift-voucher title.
QString groupTitle(const QString& group, const QString& code)
{
    const bool sn = code == u"SN";
    if (group == u"tejia")
        return QStringLiteral("项目特价判断标准");
    if (group == u"tc")
        return QStringLiteral("技师提成与（项目折扣率*总金额折扣率）的折扣关系");
    if (group == u"day")
        return QStringLiteral("营业日设置");
    if (group == u"param")
        return QStringLiteral("参数选择");
    if (group == u"checkout")
        return sn ? QStringLiteral("结帐参数") : QStringLiteral("结帐界面的关键设置");
    if (group == u"reason")
        return sn ? QStringLiteral("关键审核") : QStringLiteral("退单/赠送原因是否必填");
    if (group == u"audit")
        return sn ? QStringLiteral("关键审核") : QStringLiteral("签单等下列操作是否需要审核");
    return QStringLiteral("赠送赠券参数");
}

// Groups on the first inner page; the rest go on the second.
bool onFirstPage(const QString& group, const QString& code)
{
    // The voucher settings go to the first page for CY, HT, YH and QP, while for SN and MZ they
    // join the checkout and audit settings on the second. For modules without inner pages the
    // result is not used.
    if (group == u"tejia" || group == u"tc" || group == u"param" || group == u"day")
        return true;
    return group == u"gifts" && QStringList({"CY", "HT", "YH", "QP"}).contains(code);
}

const QString kDayNote =
    QStringLiteral("时间格式为24小时制\"HH:"
                   "mm\"；在开始与结束时间之间结帐算一个营业日，并决定所售项目的时间与班次；"
                   "时间以数据库服务器的时间为准。");

// The scroll area takes ownership of the content. Being resizable, it stretches the content to the
// full width of the tab and shows scroll bars when there is too little room.
QWidget* sysScrolled(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

// Places one key's control into a group's layout and binds it.
void sysAddKey(QGridLayout* grid, QWidget* parent, FieldBinder* binder, const Key& key,
               const QString& suffix)
{
    // Object names are made of a prefix, the field and the suffix, such as chkisGifts_CY. The
    // suffix keeps the names apart when several module tabs show the same field.
    const QString field = QString::fromLatin1(key.field);
    // QGridLayout reports one row even when it is empty, so the first key goes to row 1 and row 0
    // stays free. The business-day note in buildModuleTab() relies on that.
    const int row = grid->rowCount();
    switch (key.kind) {
    case Kind::YesNoCheck: {
        auto* box = new QCheckBox(key.caption, parent);
        box->setObjectName(QStringLiteral("chk") + field + suffix);
        grid->addWidget(box, row, 0, 1, 2);
        binder->bindCheck(box, field);
        break;
    }
    case Kind::YesNoRadio:
    case Kind::Radio: {
        // The last argument is 2 for a yes/no group and for more than three choices, such as the
        // eight rounding modes, and 1 for the shorter lists.
        auto* group = new RadioGroup(
            key.caption, key.kind == Kind::YesNoRadio ? sysYesNo() : key.items, parent,
            key.items.size() > 3 ? 2 : (key.kind == Kind::YesNoRadio ? 2 : 1));
        group->setObjectName(QStringLiteral("rg") + field + suffix);
        grid->addWidget(group, row, 0, 1, 2);
        binder->bindRadio(group, field);
        break;
    }
    case Kind::Combo: {
        auto* label = new QLabel(key.caption, parent);
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("cb") + field + suffix);
        fillCodeCombo(combo, key.items);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        binder->bindCombo(combo, field);
        break;
    }
    // Integer, Money, Time and Text arrive here. They look the same, a label beside a narrow edit,
    // and differ only in the bind call below. A new Kind without its own case would also land here
    // and be bound as text.
    default: {
        auto* label = new QLabel(key.caption, parent);
        label->setWordWrap(true);
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("Edt") + field + suffix);
        edit->setMaximumWidth(160);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (key.kind == Kind::Integer)
            binder->bindInteger(edit, field);
        else if (key.kind == Kind::Money)
            binder->bindMoney(edit, field, 2);
        else
            binder->bindText(edit, field, key.kind == Kind::Time ? 8 : 100);
        break;
    }
    }
}

// Returns the frame and hands its layout out through `grid`. Callers reuse one variable for
// several frames, so the keys of a frame have to be added before the next one is created.
QGroupBox* sysGroupBox(QWidget* parent, const QString& title, QGridLayout** grid)
{
    auto* box = new QGroupBox(title, parent);
    *grid = new QGridLayout(box);
    (*grid)->setColumnStretch(0, 1);
    return box;
}

// A file that cannot be opened gives empty bytes, the same as an empty file. loadPicture() notices
// either because no picture can be decoded from them.
QByteArray sysReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

TFrmZel_System::TFrmZel_System(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmZel_System"));
    setWindowTitle(QStringLiteral("系统设置"));
    btnAdd->hide();
    btnDel->hide();
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });

    // The binders have to exist before any tab is built, because the build methods fetch them with
    // binderFor() and use them at once. moduleRowCodes() therefore has to contain every code
    // passed to addModule below. Each binder is given the address of its dataset inside `logic`.
    m_systemBinder = new FieldBinder(&logic.qrySystem, this);
    for (const QString& code : config::moduleRowCodes())
        m_binders.insert(code, new FieldBinder(&logic.config(code), this));

    // The frame's page holds the header and the window's own page control.
    auto* header = new QLabel(
        QStringLiteral(">>全局系统变量设置，对局域网内安装了该软件的计算机有效 "), TabSheet1);
    header->setObjectName(QStringLiteral("lblHeader"));
    pgc->setTabText(0, QStringLiteral("系统参数"));
    pgcMain = new QTabWidget(TabSheet1);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(header);
    layout->addWidget(pgcMain, 1);

    QWidget* venue = buildVenueTab();
    venue->setObjectName(QStringLiteral("TabSheet1"));
    pgcMain->addTab(venue, QStringLiteral("全场参数"));
    const QList<QPair<QString, QString>> tabs = {{"SN", "tbSN"}, {"MZ", "tbMz"}, {"CY", "tbCY"}};
    // Registers the tab in moduleTabs, through which FormShow() and BtnSaveClick() find it again.
    // The caption given here lasts until FormShow() replaces it with the venue's name for the
    // module. Tabs added without this helper, such as the kitchen tab, are not hidden with the
    // modules.
    auto addModule = [&](const QString& code, const QString& name, const QString& caption) {
        QWidget* w = buildModuleTab(code);
        w->setObjectName(name);
        moduleTabs.insert(code, w);
        pgcMain->addTab(w, caption);
    };
    addModule("SN", "tbSN", QStringLiteral("温泉水疗"));
    addModule("MZ", "tbMz", QStringLiteral("沐足推拿"));
    addModule("CY", "tbCY", QStringLiteral("中西餐饮"));
    QWidget* kitchen = buildKitchenTab();
    kitchen->setObjectName(QStringLiteral("tbCpPrint"));
    pgcMain->addTab(kitchen, QStringLiteral("厨打设置"));
    QWidget* visual = buildVisualCardTab();
    visual->setObjectName(QStringLiteral("tbVisualCard"));
    pgcMain->addTab(visual, QStringLiteral("可视卡设置"));
    addModule("HT", "tbHT", QStringLiteral("酒吧茶楼"));
    addModule("YH", "tbYH", QStringLiteral("夜总会KTV"));
    addModule("QP", "tbQP", QStringLiteral("棋牌茶艺"));
    addModule("XMB", "tbXmb", QStringLiteral("小卖部"));
    addModule("JSF", "tbJSF", QStringLiteral("健身游乐园"));
    addModule("DT", "tbDT", QStringLiteral("烧烤吧"));
    tbLogo = buildLogoTab();
    tbLogo->setObjectName(QStringLiteral("tbLogo"));
    pgcMain->addTab(tbLogo, QStringLiteral("Logo"));
    Q_UNUSED(tabs);
    // Connected once the tabs are in place, because QTabWidget already emits currentChanged when
    // the first tab is added.
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int i) { pgcChange(i); });

    // Kept as a function member so that the file dialog can be replaced. It has to return an empty
    // string on cancel, which is what loadPicture() tests for. The filter offers JPEG files, the
    // format showPictures() decodes.
    choosePicture = [this](const QString& caption) {
        return QFileDialog::getOpenFileName(
            this, caption, QString(),
            QStringLiteral("JPEG Image File (*.jpg *.Jpg);;JPEG Image File (*.jpeg *.Jpeg)"));
    };
}

TFrmZel_System::~TFrmZel_System() = default;

// Gives null for a code without a binder. The build methods use the result without testing it.
FieldBinder* TFrmZel_System::binderFor(const QString& code)
{
    return m_binders.value(code);
}

QWidget* TFrmZel_System::buildVenueTab()
{
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    // This tab mixes two sources: keys bound with m_systemBinder belong to the system dataset,
    // those bound with `cy` to the CY module's dataset. A key moved between the two would be read
    // from and written to another table row.
    FieldBinder* cy = binderFor("CY");

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("注册公司名称"), content));
    EdtHotelName = new QLineEdit(content);
    EdtHotelName->setObjectName(QStringLiteral("EdtHotelName"));
    m_systemBinder->bindText(EdtHotelName, QStringLiteral("HotelName"), 100);
    nameRow->addWidget(EdtHotelName, 1);
    grid->addLayout(nameRow, 0, 0, 1, 2);

    QGridLayout* g = nullptr;
    QGroupBox* store = sysGroupBox(content, QStringLiteral("仓库参数"), &g);
    sysAddKey(g, store, m_systemBinder,
              {"IsAvgPriceWriteToChengBen",
               QStringLiteral("货品库存的移动加权价是否作为对应货品的成本价(采购价)"),
               Kind::YesNoRadio},
              {});
    // SetMealLogic::makePinyin() reads this value: "0" gives the full pinyin and "1" the initials,
    // as in the two examples of the captions.
    sysAddKey(g, store, m_systemBinder,
              {"PinyinmaMode",
               QStringLiteral("助记码方式"),
               Kind::Radio,
               {{QStringLiteral("全拼(例:jiroudanfan)"), QStringLiteral("0")},
                {QStringLiteral("声母(例:jrdf)"), QStringLiteral("1")}}},
              {});
    grid->addWidget(store, 1, 0);

    QGroupBox* limit = sysGroupBox(content, QStringLiteral("一个营业日内卡类消费次数限制"), &g);
    sysAddKey(g, limit, cy,
              {"isCardUseLimit",
               QStringLiteral("一个营业日内一张卡消费是否有次数限制(充值卡、积分卡、计次卡)"),
               Kind::YesNoCheck},
              {});
    sysAddKey(g, limit, cy,
              {"isCardUseLimitTimes", QStringLiteral("一个营业日内一张卡被消费的最高次数"),
               Kind::Integer},
              {});
    grid->addWidget(limit, 1, 1);

    QGroupBox* card = sysGroupBox(content, QStringLiteral("会员卡参数"), &g);
    sysAddKey(g, card, m_systemBinder,
              {"IcCardType",
               QStringLiteral("IC会员读卡器"),
               Kind::Radio,
               {{QStringLiteral("不采用IC卡"), QStringLiteral("0")},
                {QStringLiteral("明华接触式RD系列读卡器"), QStringLiteral("1")},
                {QStringLiteral("明华感应式RF系列读卡器"), QStringLiteral("2")}}},
              {});
    sysAddKey(g, card, m_systemBinder,
              {"isLsMemberInFd",
               QStringLiteral("是否启用指纹会员卡"),
               Kind::Radio,
               {{QStringLiteral("不启用"), QStringLiteral("n")},
                {QStringLiteral("指纹会员卡"), QStringLiteral("k")},
                {QStringLiteral("指纹密码"), QStringLiteral("m")}}},
              {});
    sysAddKey(g, card, m_systemBinder,
              {"isPrintImg", QStringLiteral("会员卡充值时,印充值单"), Kind::YesNoRadio}, {});
    // The card frame starts at row 2 of the left column and spans three rows, beside the reminder
    // frames that the loop below puts in the right column from the same row on.
    grid->addWidget(card, 2, 0, 3, 1);

    // Each reminder is a switch and the limit that goes with it, so one entry here makes a whole
    // frame with two controls.
    const struct {
        const char* title;
        const char* flag;
        const char* flagCaption;
        const char* value;
        const char* valueCaption;
        Kind kind;
    } hints[] = {
        {"余额提醒", "isCardMoneyLimitHint", "是否启用余额提醒功能", "CardMoneyLimitHintCash",
         "卡内余额小于多少的提醒功能", Kind::Money},
        {"流失预警", "isCardLastHint", "是否启用流失预警提醒功能", "CardLastDays",
         "多少天没消费的提醒功能", Kind::Integer},
        {"会员卡到期", "isCardEndDateHint", "是否启用会员卡到期提醒功能", "CardEndDateDays",
         "多少天内快到期客户提醒", Kind::Integer},
        {"积分超限", "isCardJiFenHint", "是否启用积分超限提醒功能", "CardJiFenNumber",
         "积分超出多少提醒", Kind::Money},
    };
    int row = 2;
    for (const auto& h : hints) {
        QGroupBox* box = sysGroupBox(content, QString::fromUtf8(h.title), &g);
        sysAddKey(g, box, cy, {h.flag, QString::fromUtf8(h.flagCaption), Kind::YesNoCheck}, {});
        sysAddKey(g, box, cy, {h.value, QString::fromUtf8(h.valueCaption), h.kind}, {});
        grid->addWidget(box, row++, 1);
    }
    // After four reminder frames in rows 2 to 5 the counter stands at 6; that empty row takes the
    // spare height and keeps the frames together at the top.
    grid->setRowStretch(row, 1);
    return sysScrolled(content);
}

// Builds the tab of one module from moduleKeys(). Frames are created as their first key turns up,
// so a group without keys for this module leaves no empty frame. Larger modules get two inner
// pages, the others a single scrolled page.
QWidget* TFrmZel_System::buildModuleTab(const QString& code)
{
    FieldBinder* binder = binderFor(code);
    const QString suffix = u'_' + code;
    const bool paged = QStringList({"SN", "MZ", "CY", "HT", "YH", "QP"}).contains(code);
    // The second page and its layout are null for a module without inner pages. The page index
    // below stays 0 in that case, and the loop that sets the stretch tests for null.
    QWidget* pages[2] = {new QWidget, paged ? new QWidget : nullptr};
    QHash<QString, QGridLayout*> groups;
    QGridLayout* pageGrid[2] = {new QGridLayout(pages[0]),
                                paged ? new QGridLayout(pages[1]) : nullptr};
    int count[2] = {0, 0};
    for (const ModuleKey& m : moduleKeys(code)) {
        const QString group = QString::fromLatin1(m.group);
        const QString title = groupTitle(group, code);
        const int page = paged && !onFirstPage(group, code) ? 1 : 0;
        // Frames are looked up by title, so keys whose groups share a title share a frame. Such
        // groups also have to be on the same page, because the frame stays on the page of its
        // first key.
        QGridLayout* g = groups.value(title);
        if (!g) {
            QGroupBox* box = sysGroupBox(pages[page], title, &g);
            groups.insert(title, g);
            // Fills the page two frames to a row: the first goes to row 0, column 0, the second to
            // row 0, column 1, and the third, with a count of 2, to row 1, column 0.
            pageGrid[page]->addWidget(box, count[page] / 2, count[page] % 2);
            ++count[page];
            // The note takes row 0, which sysAddKey() leaves free, so it stands above the start
            // and end times.
            if (group == u"day") {
                auto* note = new QLabel(kDayNote, box);
                note->setWordWrap(true);
                g->addWidget(note, 0, 0, 1, 2);
            }
        }
        Key key = m.key;
        // A radio group alone in a frame of the same caption needs no caption of its own.
        if (key.caption == title && key.kind == Kind::Radio)
            key.caption.clear();
        // The two times get object names without the "Day" of their field, for example
        // EdtStartTime_CY for DayStartTime. sysAddKey() knows one naming pattern, so the control
        // is created first, found by that name and renamed. The field it is bound to does not
        // change.
        if (QString::fromLatin1(key.field) == u"DayStartTime") {
            sysAddKey(g, pages[page], binder, key, suffix);
            pages[page]
                ->findChild<QLineEdit*>(QStringLiteral("EdtDayStartTime") + suffix)
                ->setObjectName(QStringLiteral("EdtStartTime") + suffix);
        } else if (QString::fromLatin1(key.field) == u"DayEndTime") {
            sysAddKey(g, pages[page], binder, key, suffix);
            pages[page]
                ->findChild<QLineEdit*>(QStringLiteral("EdtDayEndTime") + suffix)
                ->setObjectName(QStringLiteral("EdtEndTime") + suffix);
        } else {
            sysAddKey(g, pages[page], binder, key, suffix);
        }
    }
    // The row after the last frame takes the spare height, so the frames are not pulled apart on a
    // tall window.
    for (int p = 0; p < 2; ++p)
        if (pageGrid[p])
            pageGrid[p]->setRowStretch(pageGrid[p]->rowCount(), 1);
    if (!paged)
        return sysScrolled(pages[0]);
    // Has to name the same modules as the `paged` list above; a module added there but not here
    // would get an inner tab widget with an empty object name.
    static const QHash<QString, QString> names = {{"SN", "PgcSN"}, {"MZ", "PgcMz"},
                                                  {"CY", "PgcCY"}, {"HT", "PgcHT"},
                                                  {"YH", "PgcYH"}, {"QP", "PgcQP"}};
    auto* inner = new QTabWidget;
    inner->setObjectName(names.value(code));
    inner->addTab(sysScrolled(pages[0]), QStringLiteral(" (1)"));
    inner->addTab(sysScrolled(pages[1]), QStringLiteral(" (2)"));
    // Recorded so that pgcChange() can return this module to its first page.
    innerPages.insert(code, inner);
    return inner;
}

QWidget* TFrmZel_System::buildKitchenTab()
{
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    // The kitchen settings have no dataset of their own and are kept with the CY module, so their
    // object names need no module suffix.
    FieldBinder* cy = binderFor("CY");
    QGridLayout* g = nullptr;
    QGroupBox* format = sysGroupBox(content, QStringLiteral("厨打单据格式"), &g);
    // The stored codes start at 0 while the captions count from one: format one is "0" and format
    // four is "3". The note below shows the order of the columns for each format.
    sysAddKey(g, format, cy,
              {"isBillFormat",
               QStringLiteral("格式"),
               Kind::Radio,
               {{QStringLiteral("格式一"), QStringLiteral("0")},
                {QStringLiteral("格式二 "), QStringLiteral("1")},
                {QStringLiteral("格式三"), QStringLiteral("2")},
                {QStringLiteral("格式四"), QStringLiteral("3")}}},
              {});
    auto* note = new QLabel(
        QStringLiteral("格式一: 数量 单位 名称\n格式二: 名称 单位 数量\n格式三: 名称 数量 单位\n"
                       "格式四: 名称\n        数量 单位"),
        format);
    g->addWidget(note, g->rowCount(), 0, 1, 2);
    grid->addWidget(format, 0, 0);
    QGroupBox* print = sysGroupBox(content, QStringLiteral("厨房印单"), &g);
    const Key keys[] = {
        {"isPrintToCF", QStringLiteral("点菜出单是否打印到厨房"), Kind::YesNoCheck},
        {"isOnBill", QStringLiteral("一个出品部的菜是否打印在同一张单上"), Kind::YesNoCheck},
        {"isPrintItemSet", QStringLiteral("套菜打印到厨房是否只是套菜名称"), Kind::YesNoCheck},
        {"isPrintByCancel", QStringLiteral("单菜取消是否自动打印到厨房/传菜部"), Kind::YesNoCheck},
        {"isPrintToDL", QStringLiteral("点菜出单是否打印到传菜部"), Kind::YesNoCheck},
        {"PdaPrintTime", QStringLiteral("KTV/PDA点单厨打扫描打印任务的时间间隔(秒)"),
         Kind::Integer},
        {"isCpPrintPrice", QStringLiteral("厨房印单是否打印项目单价"), Kind::YesNoCheck},
        {"isDlPrintPrice", QStringLiteral("传菜印单是否打印项目单价"), Kind::YesNoCheck},
        {"isToDeskCpPrint", QStringLiteral("项目已厨打印后转台，是否还通知厨房"), Kind::YesNoCheck},
        {"isToDeskDlPrint", QStringLiteral("项目已传菜打印后转台，是否还通知传菜部"),
         Kind::YesNoCheck},
    };
    for (const Key& k : keys)
        sysAddKey(g, print, cy, k, {});
    grid->addWidget(print, 0, 1);
    grid->setRowStretch(1, 1);
    return sysScrolled(content);
}

QWidget* TFrmZel_System::buildVisualCardTab()
{
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    FieldBinder* cy = binderFor("CY");
    QGridLayout* g = nullptr;
    QGroupBox* box = sysGroupBox(content, QStringLiteral("可视卡"), &g);
    sysAddKey(g, box, cy,
              {"isVisualCard", QStringLiteral("会员卡是否采用可视卡"), Kind::YesNoCheck}, {});
    sysAddKey(g, box, cy,
              {"VisualCardCom",
               QStringLiteral("可视卡接电脑的COM端口"),
               Kind::Combo,
               {{"com1", "com1"}, {"com2", "com2"}, {"com3", "com3"}, {"com4", "com4"}}},
              {});
    static const char* const numbers[] = {"一", "二", "三", "四", "五"};
    // The ten fields are five header lines followed by five footer lines. For i = 7 the field is
    // CardFoot7, the caption is the footer one, and (7 - 1) % 5 = 1 picks the second numeral, so
    // it reads as footer line two.
    for (int i = 1; i <= 10; ++i) {
        const QString caption =
            (i <= 5 ? QStringLiteral("可视卡头注") : QStringLiteral("可视卡脚注")) +
            QString::fromUtf8(numbers[(i - 1) % 5]) + u':';
        // Key holds only a pointer to the name, so the bytes need a variable that lives until
        // sysAddKey() returns.
        const QByteArray field = QStringLiteral("CardFoot%1").arg(i).toLatin1();
        sysAddKey(g, box, cy, {field.constData(), caption, Kind::Text}, {});
    }
    grid->addWidget(box, 0, 0);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    return sysScrolled(content);
}

QWidget* TFrmZel_System::buildLogoTab()
{
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    SoftLogoImg = new QLabel(w);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    // The previews keep the proportions named in the captions: 220 by 104 is twice 110 by 52, and
    // 384 by 288 is three eighths of 1024 by 768. Scaled contents stretch a picture to the label
    // whatever its shape, so one with other proportions looks distorted here.
    SoftLogoImg->setFixedSize(220, 104);
    SoftLogoImg->setFrameShape(QFrame::Box);
    SoftLogoImg->setScaledContents(true);
    SoftCoverImg = new QLabel(w);
    SoftCoverImg->setObjectName(QStringLiteral("SoftCoverImg"));
    SoftCoverImg->setFixedSize(384, 288);
    SoftCoverImg->setFrameShape(QFrame::Box);
    SoftCoverImg->setScaledContents(true);
    btnLogoImg = new QPushButton(QStringLiteral("载入公司标志"), w);
    btnLogoImg->setObjectName(QStringLiteral("btnLogoImg"));
    btnLogo = new QPushButton(QStringLiteral("载入软件封面图片"), w);
    btnLogo->setObjectName(QStringLiteral("btnLogo"));
    btnClearLogoImg = new QPushButton(QStringLiteral("清除封面"), w);
    btnClearLogoImg->setObjectName(QStringLiteral("btnClearLogoImg"));
    grid->addWidget(SoftLogoImg, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("(公司标志大小：110*52象素)"), w), 1, 0);
    grid->addWidget(btnLogoImg, 2, 0);
    grid->addWidget(SoftCoverImg, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("(软件封面图片大小：1024*768象素)"), w), 1, 1);
    auto* coverButtons = new QHBoxLayout;
    coverButtons->addWidget(btnLogo);
    coverButtons->addWidget(btnClearLogoImg);
    grid->addLayout(coverButtons, 2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    connect(btnLogoImg, &QPushButton::clicked, this,
            [this] { guard([this] { btnLogoImgClick(); }); });
    connect(btnLogo, &QPushButton::clicked, this, [this] { guard([this] { btnLogoClick(); }); });
    connect(btnClearLogoImg, &QPushButton::clicked, this,
            [this] { guard([this] { btnClearLogoImgClick(); }); });
    return w;
}

// Hides all module tabs and then shows those found in the module list, so that reopening the
// window also drops a module that has gone from the list. Module rows without a tab are passed
// over.
void TFrmZel_System::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // Only the active modules have a tab, captioned by the venue's name for them.
    for (const QString& code : config::tabModuleCodes())
        pgcMain->setTabVisible(pgcMain->indexOf(moduleTabs.value(code)), false);
    ctx().cyDm().openMokuan();
    Dataset& modules = ctx().cyDm().qryMokuan;
    for (int r = 0; r < modules.rowCount(); ++r) {
        const QString code =
            modules.valueAt(r, QStringLiteral("BusinessType")).toString().trimmed();
        QWidget* tab = moduleTabs.value(code);
        if (!tab || code == u"KF")
            continue;
        const int i = pgcMain->indexOf(tab);
        pgcMain->setTabVisible(i, true);
        pgcMain->setTabText(i, modules.valueAt(r, QStringLiteral("BuziTypeName")).toString());
    }
    // The data has to be open before showPictures(), which reads the two pictures from the CY
    // dataset.
    logic.open();
    showPictures();
    pgcMain->setCurrentIndex(0);
    // The Logo tab is hidden when this ini value is "y" in either case; any other value, or none,
    // leaves it visible.
    const QString keep =
        ReadIniValue(QStringLiteral("Report"), QStringLiteral("NotChangeCorpLogo"));
    pgcMain->setTabVisible(pgcMain->indexOf(tbLogo), keep.compare(u"y", Qt::CaseInsensitive) != 0);
}

void TFrmZel_System::FormClose()
{
    // The datasets are closed before the base window runs its own closing steps.
    logic.close();
    TFrmPub_UntRightMain::FormClose();
}

// Fills both previews from the CY dataset, not from the files chosen, so it is called after
// opening and again after a successful save. The "JPG" argument limits decoding to that format.
void TFrmZel_System::showPictures()
{
    Dataset& cy = logic.config(QStringLiteral("CY"));
    const struct {
        QLabel* label;
        const char* field;
    } pictures[] = {{SoftLogoImg, "SoftLogoImg"}, {SoftCoverImg, "SoftCoverImg"}};
    for (const auto& p : pictures) {
        QPixmap pix;
        const QVariant v = cy.value(QString::fromLatin1(p.field));
        // A picture that cannot be read leaves the preview empty, without a message.
        if (!v.isNull() && pix.loadFromData(v.toByteArray(), "JPG"))
            p.label->setPixmap(pix);
        else
            p.label->clear();
    }
}

void TFrmZel_System::pgcChange(int index)
{
    // Opening a module's tab starts on its first inner page, whichever page was shown last. Tabs
    // without inner pages are not in innerPages, so nothing happens for them.
    for (QTabWidget* inner : std::as_const(innerPages))
        if (pgcMain->widget(index) == inner)
            inner->setCurrentIndex(0);
}

// Returns the file's bytes unchanged, or nothing when the user cancels or the file cannot be read
// or decoded as a picture. The preview is replaced only after decoding succeeded, so a failed
// attempt leaves the old picture in view, without a message.
std::optional<QByteArray> TFrmZel_System::loadPicture(const QString& caption, QLabel* preview)
{
    const QString file = choosePicture(caption);
    if (file.isEmpty())
        return std::nullopt;
    QByteArray bytes = sysReadFile(file);
    QPixmap pix;
    if (!pix.loadFromData(bytes))
        return std::nullopt;
    preview->setPixmap(pix);
    return bytes;
}

void TFrmZel_System::btnLogoImgClick()
{
    // The condition tests whether a picture was returned, so a cancelled dialog does not overwrite
    // a logo chosen earlier.
    if (const auto bytes = loadPicture(QStringLiteral("载入公司标志"), SoftLogoImg))
        logic.setNewLogo(*bytes);
}

void TFrmZel_System::btnLogoClick()
{
    if (const auto bytes = loadPicture(QStringLiteral("载入软件封面图片"), SoftCoverImg))
        logic.setNewCover(*bytes);
}

void TFrmZel_System::btnClearLogoImgClick()
{
    // A cover chosen earlier in this window is replaced by empty bytes before the stored one is
    // cleared, so that both sources of a cover are dealt with. The preview is emptied directly,
    // without reading the dataset again.
    logic.setNewCover({});
    logic.clearCover();
    SoftCoverImg->clear();
}

// Checks first and writes last: the venue name, then the business days, then the save. The first
// warning ends the method with nothing saved, and the values typed stay in the window for
// correction.
void TFrmZel_System::BtnSaveClick()
{
    if (const auto warning = logic.checkVenueName()) {
        ctx().prompt().warn(*warning);
        return;
    }
    // Hidden tabs are left out, so the business-day times of a module the venue does not use
    // cannot block the save. Each code goes with its current caption, which FormShow() took from
    // the module list.
    QList<QPair<QString, QString>> visible;
    for (const QString& code : config::tabModuleCodes()) {
        const int i = pgcMain->indexOf(moduleTabs.value(code));
        if (pgcMain->isTabVisible(i))
            visible.append({code, pgcMain->tabText(i)});
    }
    if (const auto warning = logic.checkBusinessDays(visible)) {
        ctx().prompt().warn(*warning);
        return;
    }
    // Only database errors are turned into the failure message; any other exception leaves this
    // method. After a failure the previews are not reloaded, so newly chosen pictures stay in
    // view.
    try {
        logic.save();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving the system parameters"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    // Reads the previews back from the dataset, so they show what it holds after the save.
    showPictures();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

} // namespace korvane
