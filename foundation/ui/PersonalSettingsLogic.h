// An operator's own settings, apart from the window (TFrmSys_ModPersonInfo): the password
// and the preferred input method of their Sys_Account row.
#pragma once

#include <QStringList>

namespace korvane {

class Dataset;

class PersonalSettingsLogic {
public:
    // qrySys_Account is the window's own dataset; qryLogin the program's logged-in row.
    PersonalSettingsLogic(Dataset& qrySys_Account, Dataset& qryLogin)
        : m_account(qrySys_Account), m_login(qryLogin)
    {
    }

    // Opens the operator's own row by its key.
    void open(const QString& opLsh);

    enum class PasswordChange { WrongOld, Mismatch, EmptyNew, Done };
    // Checks the old password, then that both new ones agree and are not empty; Done
    // stores the hash of the new one and refreshes the logged-in row. Database errors
    // reach the caller.
    PasswordChange changePassword(const QString& oldPassword, const QString& newPassword,
                                  const QString& confirm);
    // Stores the input method's name; it applies from the operator's next login.
    void setInputMethod(const QString& name);

private:
    Dataset& m_account;
    Dataset& m_login;
};

// Names of the input methods this computer offers, in the order the system lists them.
QStringList InstalledInputMethods();

} // namespace korvane
