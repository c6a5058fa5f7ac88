/*
 * Describes the client groups a picker can offer, works out which of them a mode text shows, and
 * fills a list from a group's table. PickerTabs is the one table the rest works from:
 * PickerLayoutFor matches the mode against its group codes, and OpenPickerList takes one of its
 * entries. The two combined modes spell their group codes out, so a code renamed in the table must
 * be renamed there too.
 */
#include "ChoiceClientLogic.h"

#include "db/Dataset.h"
#include "db/Db.h"

namespace korvane::memberdesk {

const QList<PickerTab>& PickerTabs()
{
    // Built on the first call and kept for the life of the program, so references to its entries
    // stay valid. The order here is also the tab order of the ALL layout.
    static const QList<PickerTab> tabs{
        {"充值卡会员", "IdCard", "HY_Member", "MemberID", "MemberName",
         {{"CardName", "卡面编号"}, {"MemberName", "持卡人"}, {"Sex", "性别"},
          {"Birthday", "出生日期"}, {"SumMoney", "卡中余额"}, {"JiFen", "积分"},
          {"AgioRate", "折扣率"}, {"PrvRealDate", "最近消费日期"}, {"AdviserName", "会籍顾问"}}},
        {"积分卡会员", "JiFenCard", "HY_JFAgioCardDetail", "CardCode", "ClientName",
         {{"CardName", "卡面编号"}, {"ClientName", "持卡人"}, {"Sex", "性别"},
          {"Birthday", "出生日期"}, {"AgioRate", "折扣率"}, {"JiFen", "积分"},
          {"PrvRealDate", "最近消费日期"}, {"AdviserName", "会籍顾问"}}},
        {"非会员客户", "NorClient", "HY_ClientService", "ClientServiceID", "ClientName",
         {{"ClientName", "姓名"}, {"Sex", "性别"}, {"Birthday", "生日"},
          {"ClientServiceType", "客服类型"}, {"Mobile", "手机"}, {"Phone", "办公电话"},
          {"Email", "邮件地址"}}},
        {"挂帐会员", "GuaZhang", "HY_QianYueKF", "WldwID", "UnitName",
         {{"UnitName", "挂帐单位或个人"}, {"Birthday", "出生日期"}, {"Phone", "联系电话"},
          {"LimitMoney", "挂帐上限"}, {"GuazhangMoney", "挂帐金额"}, {"JiFen", "积分"},
          {"AgioRate", "折扣率"}}},
        {"计次卡会员", "JiCiCard", "HY_JiCiCardDetail", "CardCode", "ClientName",
         {{"CardName", "卡面编号"}, {"ClientName", "持卡人"}, {"Sex", "性别"},
          {"Birthday", "出生日期"}, {"CanXFTimes", "卡中次数"}, {"AgioRate", "折扣率"},
          {"JiFen", "积分"}, {"PrvRealDate", "最近消费日期"}, {"AdviserName", "会籍顾问"}}},
        {"名片客户", "CallCard", "HY_CallingCard", "CardCode", "Name",
         {{"Name", "姓名"}, {"Sex", "性别"}, {"Birthday", "生日"}, {"Duty", "职务"},
          {"Mobile", "手机"}, {"Phone", "办公电话"}, {"Email", "邮件地址"}}},
    };
    return tabs;
}

PickerLayout PickerLayoutFor(const QString& choiceMode)
{
    // Outer blanks are dropped but case counts: " ALL " shows the six groups, while "all" matches
    // nothing and ends as IdCard alone.
    const QString mode = choiceMode.trimmed();
    PickerLayout l;
    if (mode.isEmpty() || mode == u"ALL") {
        for (const PickerTab& t : PickerTabs())
            l.groups << QLatin1String(t.group);
        l.active = QStringLiteral("IdCard");
        return l;
    }
    if (mode == u"JiFenProduct") {
        l.groups = {QStringLiteral("IdCard"), QStringLiteral("JiFenCard"), QStringLiteral("JiCiCard")};
        l.active = QStringLiteral("IdCard");
        return l;
    }
    if (mode == u"NorClientCallCard") {
        l.groups = {QStringLiteral("NorClient"), QStringLiteral("CallCard")};
        l.active = QStringLiteral("CallCard");
        return l;
    }
    // A single group needs no tab headers. "GuaZhang", for example, gives groups {GuaZhang} with
    // the same code active.
    l.headers = false;
    for (const PickerTab& t : PickerTabs())
        if (mode == QLatin1String(t.group))
            l.active = mode;
    // Any other text shows the stored-value cards alone.
    if (l.active.isEmpty())
        l.active = QStringLiteral("IdCard");
    l.groups = {l.active};
    return l;
}

void OpenPickerList(Db& ho, Dataset& list, const PickerTab& tab)
{
    // The dataset gets its database before the open that runs on it. Table and key names are
    // substituted into the SQL text because identifiers cannot be bound as parameters, so pass
    // entries made of fixed names.
    list.setDb(&ho);
    list.open(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                  .arg(QLatin1String(tab.table), QLatin1String(tab.key)));
}

} // namespace korvane::memberdesk
