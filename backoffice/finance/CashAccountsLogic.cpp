/*
 * Runs the cashier accounts against the CW_Account table of the branch database. openAccounts()
 * loads the caller's Dataset and the row methods work on its current row, so no account data is
 * kept here between calls. A status command is split into refusal() and question(), which write
 * nothing, and apply(), which updates the table by SQL and then rereads the Dataset. A new account
 * takes another path: appendAccount() fills a row in the Dataset, saveRefusal() checks it and
 * save() posts it.
 */
#include "CashAccountsLogic.h"

#include "app/AppContext.h"
#include "app/PubDM.h"

namespace korvane::finance {

namespace {

struct CommandText {
    const char* status;
    const char* stop;
    const char* verb;
};

// Delete leaves the switch and takes the final return, which also gives the function a result for
// a value outside the enum. Deleting is a status like the others: the row stays in the table as
// 'SC'.
CommandText textOf(CashAccountsLogic::Command c)
{
    using C = CashAccountsLogic::Command;
    switch (c) {
    case C::Cancel:
        return {"ZX", "y", "注销"};
    case C::Stop:
        return {"TY", "y", "停用"};
    case C::Restore:
        return {"ZC", "n", "恢复"};
    case C::Delete:
        break;
    }
    return {"SC", "y", "删除"};
}

bool accountExists(Db& db, const QString& id)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM CW_Account WHERE AccountID = :id"),
                     {{QStringLiteral("id"), id}})
               .toInt() > 0;
}

} // namespace

CashAccountsLogic::CashAccountsLogic(AppContext& ctx) : m_ctx(ctx) {}

// A closed login query, an absent field and a null value all come back as a non-null empty string,
// so callers have one case to handle.
QString CashAccountsLogic::login(const QString& field) const
{
    const Dataset& l = m_ctx.pubDm().qryLogin;
    const QString v = l.isOpen() && l.hasField(field) ? l.text(field) : QString();
    return v.isNull() ? QStringLiteral("") : v;
}

void CashAccountsLogic::openAccounts(Dataset& accounts)
{
    accounts.setDb(&m_ctx.branch());
    // The SELECT adds the computed StatusName, which is no column of CW_Account, so the table and
    // key for writing back are named here. A status other than SC, TY or ZX, NULL included, shows
    // as 正常.
    accounts.setUpdateTarget(QStringLiteral("CW_Account"), {QStringLiteral("AccountID")});
    accounts.open(QStringLiteral(
        "SELECT A.*, CASE Status WHEN 'SC' THEN '删除' WHEN 'TY' THEN '停用 ' WHEN 'ZX'"
        " THEN '注销' ELSE '正常' END AS StatusName FROM CW_Account A WHERE MokuanID = 'CW'"
        " ORDER BY AccountID"));
}

QString CashAccountsLogic::refusal(Command command, const Dataset& accounts)
{
    // Judges by the balance loaded in the Dataset, which may be old by now; apply() tests the
    // stored balance again in its UPDATE.
    if (command == Command::Delete && !accounts.money(QStringLiteral("YeMoney")).isZero())
        return QStringLiteral("帐户余额不等于0,不能删除!");
    return {};
}

QString CashAccountsLogic::question(Command command, const QString& accountId)
{
    if (command == Command::Restore)
        return QStringLiteral("确认要恢复%1帐号吗?").arg(accountId);
    // The two-argument arg() fills both places in one pass, so a '%1' inside an account number
    // would not be replaced.
    return QStringLiteral("确认要%1%2帐号吗?").arg(QString::fromUtf8(textOf(command).verb), accountId);
}

bool CashAccountsLogic::apply(Command command, Dataset& accounts)
{
    if (accounts.isEmpty())
        return false;
    const CommandText t = textOf(command);
    // Taken before refresh(), because the number is needed afterwards to find the same row again.
    const QString id = accounts.text(QStringLiteral("AccountID"));
    // Makes the balance test part of the UPDATE itself. If the grid shows 0 but 50 has been posted
    // since, no row matches, n is 0 and apply() returns false.
    const QString balanceCheck = command == Command::Delete ? QStringLiteral(" AND YeMoney = 0")
                                                            : QString();
    const int n = m_ctx.branch().exec(
        QStringLiteral("UPDATE CW_Account SET Status = :s, isStop = :stop, isTransfer = 'n'"
                       " WHERE AccountID = :id") + balanceCheck,
        {{QStringLiteral("s"), QString::fromLatin1(t.status)},
         {QStringLiteral("stop"), QString::fromLatin1(t.stop)},
         {QStringLiteral("id"), id}});
    // Runs even when nothing was written, so after a refused delete the list shows the balance
    // that stopped it.
    accounts.refresh();
    accounts.locate(QStringLiteral("AccountID"), id);
    return n == 1;
}

QString CashAccountsLogic::freeAccountId()
{
    QTime t = m_ctx.clock().now().time();
    // Two accounts made within one millisecond, or on two stations, would share a number.
    for (int i = 0; i < 100000; ++i, t = t.addMSecs(1)) {
        const QString id = t.toString(QStringLiteral("HHmmsszzz"));
        if (!accountExists(m_ctx.branch(), id))
            return id;
    }
    throw DbError(QStringLiteral("no free account number"));
}

void CashAccountsLogic::appendAccount(Dataset& accounts)
{
    const QDate today = m_ctx.clock().today();
    const auto date = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    const QString zero = QStringLiteral("0");
    accounts.append();
    const QList<QPair<QString, QVariant>> values{
        {QStringLiteral("AccountID"), freeAccountId()},
        {QStringLiteral("AccountType"), QStringLiteral("现金帐户")},
        {QStringLiteral("LimitShu"), zero},
        {QStringLiteral("YaJinShu"), zero},
        {QStringLiteral("XiaoFeiShu"), zero},
        {QStringLiteral("YiFuShu"), zero},
        {QStringLiteral("YeMoney"), zero},
        {QStringLiteral("Status"), QStringLiteral("ZC")},
        {QStringLiteral("StatusName"), QStringLiteral("正常")},
        {QStringLiteral("isStop"), QStringLiteral("n")},
        {QStringLiteral("EndDate"), date(today.addDays(365))},
        {QStringLiteral("CreateDate"), date(today)},
        {QStringLiteral("Operator"), login(QStringLiteral("EmployeName"))},
        {QStringLiteral("MokuanID"), QStringLiteral("CW")},
        {QStringLiteral("HotelID"), login(QStringLiteral("HotelID"))},
        {QStringLiteral("isTransfer"), QStringLiteral("n")},
        {QStringLiteral("isBackup"), QStringLiteral("n")}};
    for (const auto& [field, value] : values)
        accounts.setValue(field, value);
}

QString CashAccountsLogic::saveRefusal(const Dataset& accounts)
{
    // Trimming makes a field of blanks count as empty. The order of the tests decides which
    // message comes first when several fields are missing.
    if (accounts.text(QStringLiteral("AccountID")).trimmed().isEmpty())
        return QStringLiteral("请输入出纳帐号!");
    if (accounts.text(QStringLiteral("AccountType")).trimmed().isEmpty())
        return QStringLiteral("请选择帐户类型!");
    if (accounts.text(QStringLiteral("AccountName")).trimmed().isEmpty())
        return QStringLiteral("请输入帐户名称!");
    return {};
}

void CashAccountsLogic::save(Dataset& accounts)
{
    if (!accounts.isEditing())
        return;
    // Looked up for a new row alone: an existing account would find its own number in the table
    // and be renumbered.
    if (accounts.state() == Dataset::State::Insert &&
        accountExists(m_ctx.branch(), accounts.text(QStringLiteral("AccountID"))))
        accounts.setValue(QStringLiteral("AccountID"), freeAccountId());
    accounts.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    accounts.post();
}

} // namespace korvane::finance
