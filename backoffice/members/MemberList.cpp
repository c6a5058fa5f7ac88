/*
 * Sets up a list window for stored-value cards and connects its actions to one logic object. The
 * constructor gives the base window the shared rows, the columns and the search fields. Showing
 * the window and running a query each hand the base a callback, and the read itself goes through
 * m_logic. Editing and deleting then work on those same shared rows.
 */
#include "MemberList.h"

#include "MemberDetail.h"
#include "app/AppContext.h"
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

// The base is built before m_logic, which matters because m_logic is given qryImage, and this
// class does not declare that itself.
TFrmHY_Member::TFrmHY_Member(AppContext& ctx, QWidget* parent)
    : CardListWindow(ctx, ctx.cwDm().qryMember, memberColumns(),
                     {QStringLiteral("CardName"), QStringLiteral("MemberID"), QStringLiteral("MemberName"),
                      QStringLiteral("Phone"), QStringLiteral("Fax"), QStringLiteral("HomePhone")},
                     QStringLiteral("充值卡会员资料明细表"), parent),
      m_logic(ctx.cwDm().qryMember, qryImage)
{
    setObjectName(QStringLiteral("TFrmHY_Member"));
    setWindowTitle(QStringLiteral("充值卡管理"));
    pgc->setTabText(0, QStringLiteral("充值卡"));
    // Index 3 counts from zero in memberColumns(): HotelID 0, CardTypeName 1, CardName 2, MemberID
    // 3. Inserting or moving a column before it would hide a different one. MemberID stays in the
    // search fields although its column is hidden.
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
    openBranchList([this](const QString& hotelId) { m_logic.OpenList(hotelId); });
}

void TFrmHY_Member::ShowEditor(const QString& mode)
{
    // The editor lives on the stack, so it is gone once runEditor() returns.
    TFrmHy_MemberDetail dlg(ctx(), this);
    runEditor(dlg, mode, OpenedFrom);
}

void TFrmHY_Member::btnDelClick()
{
    DeleteStoredCard(*this, m_logic, rows);
}

void TFrmHY_Member::btnQueryClick()
{
    runQuery(QStringLiteral("Member"), [this](const QString& sql, const Params& p) { m_logic.OpenQuery(sql, p); });
}

} // namespace korvane
