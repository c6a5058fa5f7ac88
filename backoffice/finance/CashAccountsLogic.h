// The cashier accounts without their windows: the account list and its status commands,
// a new account's number and defaults, and the editor's checks before saving.
// Windows: CashAccounts.h.
#pragma once

#include "db/Dataset.h"

namespace korvane {

class AppContext;

namespace finance {

class CashAccountsLogic {
public:
    enum class Command { Cancel, Stop, Restore, Delete }; // 注销, 停用, 恢复, 删除

    explicit CashAccountsLogic(AppContext& ctx);

    // The accounts made in finance (MokuanID "CW"), with StatusName for the grid.
    void openAccounts(Dataset& accounts);
    // Why the command may not run on the current account (删除 with a balance); empty
    // when it may.
    static QString refusal(Command command, const Dataset& accounts);
    static QString question(Command command, const QString& accountId);
    // Writes the command's status; 删除 only while the stored balance is 0, so a posting
    // that lands meanwhile keeps the account. False when nothing was written.
    bool apply(Command command, Dataset& accounts);

    // A number made of the time of day ("HHmmsszzz") that no account holds yet.
    QString freeAccountId();
    // A new account with the creation defaults.
    void appendAccount(Dataset& accounts);
    // The first refusal of saving ("请输入出纳帐号!" ...); empty when it may be saved.
    static QString saveRefusal(const Dataset& accounts);
    // Posts the row; a number taken meanwhile by another account is moved on to a free one
    // first. Raises DbError when the database refuses it.
    void save(Dataset& accounts);

private:
    QString login(const QString& field) const;

    AppContext& m_ctx;
};

} // namespace finance
} // namespace korvane
