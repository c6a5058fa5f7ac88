/*
 * Builds the rotation-rule window from a table: ruleKeys lists the settings fields with their
 * captions and choices, and the constructor turns the entries that apply to the module into number
 * boxes or radio groups spread over four tabs. The controls are bound by field name to one dataset
 * row, owned by the logic object. The row is fetched when the window is shown, edited through the
 * binder, written by the save button and closed with the window. The two classes at the end fix
 * the module code and the titles.
 */
#include "RotationRules.h"

#include "services/DataServices.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// One entry makes one control, and the field name serves both as the column it is bound to and as
// the tail of the control's object name. The table fills entries by position, so the order of
// these members must match the order used in ruleKeys.
struct RuleKey {
    const char* field;
    const char* modules; // "SM" both, "S" spa only, "M" foot massage only
    // Indexes grids, count and kPageNames in the constructor with no range check, so a fifth page
    // needs all three enlarged.
    int page;            // 0..3
    QString caption;
    CodeItems items;   // empty: a number box
    // The default lets an entry stop after its items; the few entries with a note give it as the
    // sixth value.
    QString note = {}; // the rule the engine follows, shown beside the key
};

// Pairs are the shown text first and the stored code second. These long codes belong to the keys
// that use this list; other keys store the same choice differently, for example 原牌 is YuanPai here
// but YP in OtherWaiterGroupOrder.
CodeItems rulePlacements()
{
    return {{QStringLiteral("头牌"), QStringLiteral("TouPai")},
            {QStringLiteral("尾牌"), QStringLiteral("WeiPai")},
            {QStringLiteral("原牌"), QStringLiteral("YuanPai")}};
}
// The caller decides what 'y' means, so the same wording can carry opposite codes: 'y' is 回原牌 for
// isToFirstOrLast but 尾牌 for isItemCancelShift. Swapping the two arguments would silently turn
// round the meaning of rows already stored.
CodeItems ruleYn(const QString& yes, const QString& no)
{
    return {{yes, QStringLiteral("y")}, {no, QStringLiteral("n")}};
}

// The list covers both modules; the constructor drops the entries that do not apply. The mz flag
// changes nothing but the wording of isWaiterEndTimeOrder and isLmZfRule. Entries of one page
// appear in the order they have here, so moving one moves its control on the screen.
QList<RuleKey> ruleKeys(bool mz)
{
    const QString isNo = QStringLiteral("否"), isYes = QStringLiteral("是");
    return {
        {"ChoiceWaitorNumber",
         "SM",
         0,
         QStringLiteral("轮钟中供客人选择的技师数（1）技师上钟时，前面有几个轮钟后的上钟算跳牌"),
         {}},
        {"isToFirstOrLast", "SM", 0, QStringLiteral("已上钟技师被反弹规则"),
         ruleYn(QStringLiteral("回原牌"), QStringLiteral("回尾牌"))},
        {"isNoShiftComeback", "SM", 0, QStringLiteral("已派工但没上钟技师被反弹规则"),
         ruleYn(QStringLiteral("回原牌"), QStringLiteral("回尾牌")),
         QStringLiteral("注：点钟、场内留牌、场外留牌、Call钟(及其加钟)的技师被反弹时一律回原牌；"
                        "轮钟、跳牌(及其加钟)的技师被反弹时遵循以上两条规则。")},
        {"LiuPaiShift", "SM", 0, QStringLiteral("场内留牌回牌规则"), rulePlacements()},
        {"DianZhongShift", "SM", 0, QStringLiteral("点钟回牌规则"), rulePlacements()},
        {"CallZhongShift", "SM", 0, QStringLiteral("Call钟回牌规则"), rulePlacements()},
        {"CwLiuPaiShift", "SM", 0, QStringLiteral("场外留牌回牌规则"), rulePlacements()},
        {"DelayTimeMuch", "SM", 0, QStringLiteral("技师派工通知后，多少分钟后没起钟算延迟"), {}},
        {"TouZhongTimeMuch", "SM", 0, QStringLiteral("技师提前多少分钟落钟回牌算偷钟"), {}},
        {"PaoZhongTimeMuch",
         "SM",
         0,
         QStringLiteral("技师到钟后，多少分钟后没有落钟回牌算跑钟"),
         {}},
        {"OtherWaiterGroupOrder",
         "SM",
         1,
         QStringLiteral("技师在多个队列时，其它队列的回牌规则"),
         {{QStringLiteral("原牌"), QStringLiteral("YP")},
          {QStringLiteral("当前上钟队列的排钟规则"), QStringLiteral("FP")}}},
        {"isWaiterEndTimeOrder",
         "SM",
         1,
         mz ? QStringLiteral("技师落钟的回牌时间标准（* 本系统回牌规则强烈推荐以落钟时间为准）")
            : QStringLiteral("技师落钟的回牌时间标准"),
         {{QStringLiteral("派工时间"), QStringLiteral("p")},
          {QStringLiteral("起钟时间"), QStringLiteral("y")},
          {QStringLiteral("落钟时间"), QStringLiteral("n")}}},
        {"isChangeWaiterTime", "SM", 1, QStringLiteral("技师反弹上钟计时规则：是否重新开始计时"),
         ruleYn(isYes, isNo)},
        {"isChoiceWaiterRule",
         "SM",
         1,
         QStringLiteral("选技师下单派工规则"),
         {{QStringLiteral("由项目绑定队列来筛选技师"), QStringLiteral("DL")},
          {QStringLiteral("由项目绑定技师来筛选技师"), QStringLiteral("XM")}}},
        {"isAutoModJsByQjXj", "SM", 1, QStringLiteral("技师请假/休假后是否自动销假"),
         ruleYn(isYes, isNo)},
        {"isItemCancelShift", "SM", 1, QStringLiteral("项目取消，已经上钟技师的回牌规则"),
         ruleYn(QStringLiteral("尾牌"), QStringLiteral("原牌"))},
        {"isItemCancelNoShift", "SM", 1, QStringLiteral("项目取消，已经派工但没上钟技师的回牌规则"),
         ruleYn(QStringLiteral("尾牌"), QStringLiteral("原牌")),
         QStringLiteral(
             "注：以上两条只对轮钟、跳牌及其加钟有效，其它类型的项目取消后技师回原牌。")},
        {"isBbOfDianZhong", "SM", 1, QStringLiteral("点钟/点钟加钟上钟后是否算白板技师"),
         ruleYn(isYes, isNo)},
        {"isBbOfCallZhong", "SM", 1, QStringLiteral("Call钟/Call钟加钟上钟后是否算白板技师"),
         ruleYn(isYes, isNo)},
        {"isBbOfCwlp", "SM", 1, QStringLiteral("场外留牌/场外留牌加钟上钟后是否算白板技师"),
         ruleYn(isYes, isNo)},
        {"isBbOfCnlp", "SM", 1, QStringLiteral("场内留牌/场内留牌加钟上钟后是否算白板技师"),
         ruleYn(isYes, isNo)},
        {"isAuotChangJsStatus", "SM", 2,
         QStringLiteral("服务到钟后，技师是否由软件系统自动下钟空闲"), ruleYn(isYes, isNo)},
        {"isHandEndtimeNullRoombed",
         "S",
         2,
         QStringLiteral("手工落钟后，房床状态开关"),
         {{QStringLiteral("脏房"), QStringLiteral("y")},
          {QStringLiteral("空闲"), QStringLiteral("n")},
          {QStringLiteral("占用"), QStringLiteral("z")}}},
        {"isCheckWaiterEndTime", "M", 2, QStringLiteral("结帐时，不续房并在上钟的技师是否自动空闲"),
         ruleYn(isYes, isNo)},
        {"isShangZhongAudit", "SM", 2,
         QStringLiteral("技师点钟/跳牌/Call钟上钟是否需要钟房管理员审核"), ruleYn(isYes, isNo)},
        {"isWaiterCxGrade", "SM", 2, QStringLiteral("技师在客服中心能否查询自己的业绩"),
         ruleYn(isYes, isNo)},
        {"WaiterOrderTime",
         "SM",
         2,
         QStringLiteral("预约技师在预约时间内的多少分钟内不能上钟"),
         {}},
        {"WaiterShuKaSzXzMinute",
         "SM",
         2,
         QStringLiteral("技师刷卡上钟后，距下钟前多少分钟后才能刷卡下钟"),
         {}},
        {"isLmZfRule", "SM", 2,
         mz ? QStringLiteral("下单派工时，是否需要钟房确认才打印派工单和派房单（多台电脑或手持机派"
                             "工须钟房确认，以免派工冲突）")
            : QStringLiteral("下单派工时，是否需要钟房确认才打印派工单和派房单（只对参与排钟的项目"
                             "且不自动起钟时有效）"),
         ruleYn(isYes, isNo)},
        {"isAutoWriteShiftTime", "SM", 2,
         QStringLiteral("需要技师并计时的项目下单时是否自动起钟(下单时填写起钟和落钟时间)"
                        "；选\"是\"时回牌时间标准应为派工或落钟时间，且钟房确认应为\"否\""),
         ruleYn(isYes, isNo)},
        {"isGuaPaiOrder",
         "SM",
         3,
         QStringLiteral("挂牌操作时，待挂牌技师与挂牌技师的位置关系"),
         {{QStringLiteral("待挂牌技师在挂牌技师前面"), QStringLiteral("y")},
          {QStringLiteral("待挂牌技师在挂牌技师后面"), QStringLiteral("n")},
          {QStringLiteral("待挂牌技师与挂牌技师交替"), QStringLiteral("m")},
          {QStringLiteral("待挂牌技师在未上过钟的挂牌技师后面"), QStringLiteral("p")}}},
        {"isWaiterSkGlp",
         "SM",
         3,
         QStringLiteral("技师挂牌规则"),
         {{QStringLiteral("刷卡时,遵循上次的落牌顺序挂牌,未到圈牌"), QStringLiteral("y")},
          {QStringLiteral("刷卡时,遵循先到挂前面,未到不挂牌"), QStringLiteral("t")},
          {QStringLiteral("刷卡时,牌位不挂,到上班时间由钟房统一挂牌,先到排前面,未到圈牌"),
           QStringLiteral("c")},
          {QStringLiteral(
               "刷卡时,牌位不挂,到上班时间由钟房统一挂牌,遵循上次的落牌顺序挂牌,未到圈牌"),
           QStringLiteral("d")},
          {QStringLiteral("不采用刷卡挂牌"), QStringLiteral("n")}}},
        {"isChangeWaiterAddClock",
         "SM",
         3,
         QStringLiteral("加钟：换技师的回牌规则(头钟技师的落钟遵循头钟回牌规则)"),
         {{QStringLiteral("(TP)无论多少个加钟，加钟回牌-->置第一个非加钟回牌技师的前面"),
           QStringLiteral("TP")},
          {QStringLiteral("(YP)无论多少个加钟，加钟回牌-->回原牌"), QStringLiteral("YP")},
          {QStringLiteral(
               "(PD)1个加钟回牌-->回原牌；1个以上加钟回牌-->置第一个非加钟回牌技师的前面"),
           QStringLiteral("PD")},
          {QStringLiteral("(LZ)1个加钟回牌->回原牌；1个以上加钟回牌-->回尾牌"),
           QStringLiteral("LZ")},
          {QStringLiteral("(WP)1个加钟回牌->回尾牌；1个以上加钟回牌-->回原牌"),
           QStringLiteral("WP")},
          {QStringLiteral("(TZ)加钟回牌，遵循头钟回牌规则 "), QStringLiteral("TZ")}}},
        {"isJiaZhongRule",
         "SM",
         3,
         QStringLiteral("加钟：不换技师的回牌规则"),
         {{QStringLiteral("(FL)无论头钟类型和多少个加钟，加钟回牌-->回尾牌"), QStringLiteral("FL")},
          {QStringLiteral("(YP)无论头钟类型和多少个加钟，加钟回牌-->回原牌"), QStringLiteral("YP")},
          {QStringLiteral("(TP)无论头钟类型和多少个加钟，加钟回牌-->置第一个非加钟回牌技师的前面"),
           QStringLiteral("TP")},
          {QStringLiteral("(WP)无论多少个加钟，以轮钟/"
                          "跳牌加钟时回牌-->回尾牌；其它类型的加钟遵循头钟回牌规则"),
           QStringLiteral("WP")},
          {QStringLiteral("(PD)无论头钟类型，1个加钟回牌-->回原牌；1个以上加钟回牌-->"
                          "置第一个非加钟回牌技师的前面"),
           QStringLiteral("PD")},
          {QStringLiteral(
               "(YY)无论头钟类型，1个加钟回牌-->遵循头钟回牌规则回牌；1个以上加钟回牌-->回原牌"),
           QStringLiteral("YY")},
          {QStringLiteral("(LZ)1个轮钟加钟回牌-->回原牌；1个以上轮钟加钟回牌-->"
                          "回尾牌；其它类型的加钟遵循头钟回牌规则"),
           QStringLiteral("LZ")},
          {QStringLiteral("(LP)1个轮钟/跳牌加钟回牌-->回原牌；1个以上轮钟/"
                          "跳牌加钟回牌-->回尾牌；其它类型的加钟遵循头钟回牌规则"),
           QStringLiteral("LP")},
          {QStringLiteral("(TZ)加钟回牌，遵循头钟回牌规则    "), QStringLiteral("TZ")}}},
        {"VipWaiterHpGz",
         "M",
         3,
         QStringLiteral("VIP派工反弹的回牌规则"),
         {{QStringLiteral("原牌"), QStringLiteral("YP")},
          {QStringLiteral("尾牌"), QStringLiteral("WP")}}},
        {"VipCardMoney", "M", 3, QStringLiteral("VIP技师的卡中金额少于多少元后，圈牌不能派工"), {}},
        {"isVipPrintPGD", "M", 3, QStringLiteral("VIP派工是否打印派工单"), ruleYn(isYes, isNo)},
        {"isVipPrintPFD", "M", 3, QStringLiteral("VIP派工是否打印领位单"), ruleYn(isYes, isNo)},
    };
}

// These are plain char literals, so they are decoded with fromUtf8 when the tabs are made;
// fromLatin1, used for the ASCII field names, would garble them.
const char* const kPageNames[] = {"设置一", "设置二", "设置三", "设置四"};

} // namespace

TFrmPub_WaiterOrderRule::TFrmPub_WaiterOrderRule(AppContext& ctx, const QString& moduleCode,
                                                 QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch(), moduleCode),
      qrySys_Config(logic.qrySys_Config)
{
    // The window edits a single settings row that must already exist, so adding and deleting have
    // no place here.
    btnAdd->hide();
    btnDel->hide();
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    // The binder is tied to the dataset before any row is open; the values arrive later, when
    // FormShow opens it.
    m_binder = new FieldBinder(&qrySys_Config, this);

    // Just this exact code selects the foot-massage wording and keys; whatever else is passed is
    // treated as the spa.
    const bool mz = moduleCode == u"MZ";
    auto* header = new QLabel(
        QStringLiteral(">>全局系统变量设置，对局域网内安装了该软件的计算机有效 "), TabSheet1);
    pgc->setTabText(0, mz ? QStringLiteral("沐足排钟规则") : QStringLiteral("温泉排钟规则"));
    pgcRules = new QTabWidget(TabSheet1);
    pgcRules->setObjectName(QStringLiteral("pgcRules"));
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(header);
    layout->addWidget(pgcRules, 1);

    // The pages come first because the loop below picks its grid by page number. Each grid belongs
    // to an inner widget inside a scroll area, so a long page scrolls instead of squeezing its
    // controls.
    QGridLayout* grids[4];
    for (int p = 0; p < 4; ++p) {
        auto* page = new QWidget;
        grids[p] = new QGridLayout(page);
        auto* area = new QScrollArea;
        area->setObjectName(QStringLiteral("TabSheet%1").arg(p + 1));
        area->setWidgetResizable(true);
        area->setWidget(page);
        pgcRules->addTab(area, QString::fromUtf8(kPageNames[p]));
    }
    // Cells already used on each page. Controls and notes draw from the same counter, so neither
    // can land on the other.
    int count[4] = {0, 0, 0, 0};
    const QChar mine = mz ? u'M' : u'S';
    for (const RuleKey& k : ruleKeys(mz)) {
        // Skipping happens before a cell is counted, so a left-out key leaves no gap. On the third
        // page the spa's isHandEndtimeNullRoombed and the foot-massage isCheckWaiterEndTime both
        // take cell 1, and isShangZhongAudit follows in cell 2 for either module.
        if (!QString::fromLatin1(k.modules).contains(mine))
            continue;
        const QString field = QString::fromLatin1(k.field);
        QGridLayout* grid = grids[k.page];
        // Cells run left to right in two columns: number 5 gives row 5 / 2 = 2 and column 5 % 2 =
        // 1.
        const int at = count[k.page]++;
        // An empty choice list is the sign for a typed number, so a radio key whose list is left
        // out would turn into an edit box.
        if (k.items.isEmpty()) {
            auto* box = new QGroupBox(k.caption, grid->parentWidget());
            auto* row = new QHBoxLayout(box);
            auto* edit = new QLineEdit(box);
            edit->setObjectName(QStringLiteral("Edt") + field);
            edit->setMaximumWidth(140);
            row->addWidget(edit);
            row->addStretch();
            // The card balance limit is an amount and is bound as money; the remaining typed keys
            // are counts or minutes and take whole numbers.
            if (field == u"VipCardMoney")
                m_binder->bindMoney(edit, field);
            else
                m_binder->bindInteger(edit, field);
            grid->addWidget(box, at / 2, at % 2);
        } else {
            // Up to three choices stand side by side when the first text is under ten characters;
            // otherwise they are stacked in one column. The three placements start with 头牌 (2
            // characters) and get 3 columns, isChoiceWaiterRule starts with a 12-character text
            // and gets 1, and isGuaPaiOrder gets 1 because it has four choices. The length of the
            // later texts is not looked at.
            const int columns =
                k.items.size() <= 3 && k.items.first().first.size() < 10 ? int(k.items.size()) : 1;
            auto* group = new RadioGroup(k.caption, k.items, grid->parentWidget(), columns);
            group->setObjectName(QStringLiteral("rg") + field);
            m_binder->bindRadio(group, field);
            grid->addWidget(group, at / 2, at % 2);
        }
        // The note takes the next free cell after its control. On the first page isNoShiftComeback
        // sits in cell 2, its note in cell 3, and LiuPaiShift moves on to cell 4, the start of the
        // third row.
        if (!k.note.isEmpty()) {
            auto* note = new QLabel(k.note, grid->parentWidget());
            note->setObjectName(QStringLiteral("lblNote") + field);
            note->setWordWrap(true);
            note->setStyleSheet(QStringLiteral("color: #b03030;"));
            const int noteAt = count[k.page]++;
            grid->addWidget(note, noteAt / 2, noteAt % 2);
        }
    }
    // rowCount() is the index of the row just past the last one used; giving that empty row the
    // stretch pushes the controls to the top of the page.
    for (QGridLayout* g : grids)
        g->setRowStretch(g->rowCount(), 1);
}

// Each showing starts on the first tab and reads the row again, so values changed elsewhere since
// the last showing appear.
void TFrmPub_WaiterOrderRule::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    pgcRules->setCurrentIndex(0);
    logic.open();
}

void TFrmPub_WaiterOrderRule::FormClose()
{
    logic.close();
    TFrmPub_UntRightMain::FormClose();
}

// A database error is logged and reported, and the return keeps the success message from following
// it. Logic.save leaves the row in edit after a failed post, so the operator's choices stay on
// screen for another try. Exceptions of other types pass on to the guard around the click.
void TFrmPub_WaiterOrderRule::BtnSaveClick()
{
    try {
        logic.save();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving the rotation rules"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

// The code passed here is both the MokuanID of the row to load and, being other than MZ, the
// choice of the spa's keys and captions.
TFrmOv_WaiterOrderRule::TFrmOv_WaiterOrderRule(AppContext& ctx, QWidget* parent)
    : TFrmPub_WaiterOrderRule(ctx, QStringLiteral("SN"), parent)
{
    setObjectName(QStringLiteral("TFrmOv_WaiterOrderRule"));
    setWindowTitle(QStringLiteral("温泉排钟规则"));
}

TFrmMz_WaiterOrderRule::TFrmMz_WaiterOrderRule(AppContext& ctx, QWidget* parent)
    : TFrmPub_WaiterOrderRule(ctx, QStringLiteral("MZ"), parent)
{
    setObjectName(QStringLiteral("TFrmMz_WaiterOrderRule"));
    setWindowTitle(QStringLiteral("沐足排钟规则"));
}

} // namespace korvane
