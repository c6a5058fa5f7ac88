#include "MemberList.h"

#include "MemberDetail.h"
#include "QryInFrm.h"
#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"

namespace korvane {

namespace {
QList<GridColumn> memberColumns()
{
    return {{QStringLiteral("HotelID"), QStringLiteral("店号")},
            {QStringLiteral("CardTypeName"), QStringLiteral("卡类型")},
            {QStringLiteral("CardName"), QStringLiteral("卡面编号")},
            {QStringLiteral("MemberID"), QStringLiteral("卡芯编号")},
            {QStringLiteral("MemberName"), QStringLiteral("客户姓名")},
            {QStringLiteral("JiFen"), QStringLiteral("积分"), GridColumn::Money},
            {QStringLiteral("SumMoney"), QStringLiteral("卡中余额"), GridColumn::Money},
            {QStringLiteral("QtdXfMoney"), QStringLiteral("累计充值"), GridColumn::Money},
            {QStringLiteral("Birthday"), QStringLiteral("客户生日")},
            {QStringLiteral("Sex"), QStringLiteral("性别")},
            {QStringLiteral("Phone"), QStringLiteral("联系电话")},
            {QStringLiteral("CreateDate"), QStringLiteral("发卡日期")},
            {QStringLiteral("AdviserName"), QStringLiteral("会籍顾问")},
            {QStringLiteral("PrvRealDate"), QStringLiteral("最近抵店")},
            {QStringLiteral("EndDate"), QStringLiteral("有效日期")}};
}
} // namespace

TFrmHY_Member::TFrmHY_Member(AppContext& ctx, QWidget* parent)
    : CardListWindow(ctx, ctx.cwDm().qryMember, memberColumns(),
                     {QStringLiteral("CardName"), QStringLiteral("MemberID"), QStringLiteral("MemberName"),
                      QStringLiteral("Phone"), QStringLiteral("Fax"), QStringLiteral("HomePhone")},
                     QStringLiteral("充值卡会员资料明细表"), parent),
      qryImage(&ctx.headOffice()), m_logic(ctx.cwDm().qryMember, qryImage)
{
    setObjectName(QStringLiteral("TFrmHY_Member"));
    setWindowTitle(QStringLiteral("充值卡管理"));
    pgc->setTabText(0, QStringLiteral("充值卡"));
    DataGrid->setColumnHidden(3, true);
    DataGrid->setFooter(QStringLiteral("CardName"), {GridFooter::Caption, QStringLiteral("小计")});
    DataGrid->setFooter(QStringLiteral("MemberName"), {GridFooter::Count});
    DataGrid->setFooter(QStringLiteral("JiFen"), {GridFooter::Sum});
    DataGrid->setFooter(QStringLiteral("SumMoney"), {GridFooter::Sum});
    DataGrid->setFooter(QStringLiteral("QtdXfMoney"), {GridFooter::Sum});
}

void TFrmHY_Member::FormShow()
{
    CardListWindow::FormShow();
    guard([this] {
        if (!ctx().pubDm().openHeadOffice()) {
            ctx().prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
            return;
        }
        Dataset& login = ctx().pubDm().qryLogin;
        m_logic.OpenList(login.isOpen() ? login.text(QStringLiteral("HotelID")) : QString());
    });
}

void TFrmHY_Member::FormClose()
{
    CardListWindow::FormClose();
    rows.close();
}

void TFrmHY_Member::ShowMemberDetail(const QString& mode)
{
    TFrmHy_MemberDetail dlg(ctx(), this);
    dlg.OpenedFrom = OpenedFrom;
    dlg.EditMode = mode;
    ctx().dialogs().exec(dlg);
    EdtCardCodeChange();
}

void TFrmHY_Member::DataGridDblClick()
{
    if (!rows.isEmpty())
        ShowMemberDetail(QStringLiteral("mod"));
}

void TFrmHY_Member::btnDelClick()
{
    if (rows.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    const QString chip = rows.text(QStringLiteral("MemberID"));
    const QString memo = QStringLiteral("卡芯编号:") + chip + u' ' + QStringLiteral("卡面编号:") +
                         rows.text(QStringLiteral("CardName")) + u' ' + QStringLiteral("客户姓名:") +
                         rows.text(QStringLiteral("MemberName")) + QStringLiteral(" 充值卡被删除");
    members::StoredCardLogic::DeleteOutcome outcome;
    try {
        outcome = m_logic.DeleteCard(chip);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("deleting a stored-value card"), e);
        ctx().prompt().info(QStringLiteral("删除失败!"));
        return;
    }
    if (outcome == members::StoredCardLogic::DeleteOutcome::HoldsValue) {
        ctx().prompt().info(QStringLiteral("该卡有余额、积分、消费记录或副卡,不能删除!"));
        return;
    }
    if (outcome == members::StoredCardLogic::DeleteOutcome::Deleted)
        WriteOperateLog(QStringLiteral("HK"), memo, QStringLiteral("充值卡"));
}

void TFrmHY_Member::btnQueryClick()
{
    TFrmHY_QryInFrm dlg(ctx(), this);
    dlg.PageKey = QStringLiteral("Member");
    ctx().dialogs().exec(dlg);
    if (dlg.ResultQuery.isEmpty())
        return;
    m_logic.OpenQuery(dlg.ResultQuery.sql, dlg.ResultQuery.params);
}

} // namespace korvane
