/*
 * Applies an operator's password and input method changes to their account row, and lists the
 * input methods to choose from. open loads the row and must come before either change.
 */
#include "PersonalSettingsLogic.h"

#include "db/Dataset.h"
#include "services/OperatorPassword.h"

#include <QFileInfo>

namespace korvane {

void PersonalSettingsLogic::open(const QString& opLsh)
{
    m_account.close();
    m_account.setUpdateTarget(QStringLiteral("Sys_Account"), {QStringLiteral("OpLsh")});
    m_account.open(QStringLiteral("SELECT * FROM Sys_Account WHERE OpLsh = :OpLsh"),
                   {{QStringLiteral("OpLsh"), opLsh}});
}

PersonalSettingsLogic::PasswordChange
PersonalSettingsLogic::changePassword(const QString& oldPassword, const QString& newPassword,
                                      const QString& confirm)
{
    // The order decides the answer: two different entries give Mismatch even if one is empty, so
    // EmptyNew means both were. The isEmpty test comes first because without a row there is no
    // password to compare.
    if (m_account.isEmpty() || !CheckOperatorPassword(*m_account.db(), m_account, oldPassword))
        return PasswordChange::WrongOld;
    if (newPassword != confirm)
        return PasswordChange::Mismatch;
    if (newPassword.isEmpty())
        return PasswordChange::EmptyNew;
    const QString key = m_account.text(QStringLiteral("OpLsh"));
    WriteOperatorPassword(*m_account.db(), key, newPassword);
    // The password was written past the dataset, so the loaded row is reread, and the login
    // dataset too if it holds the same operator.
    m_account.refresh();
    if (m_login.isOpen() && m_login.text(QStringLiteral("OpLsh")) == key)
        m_login.refresh();
    return PasswordChange::Done;
}

void PersonalSettingsLogic::setInputMethod(const QString& name)
{
    m_account.edit();
    m_account.setValue(QStringLiteral("ShuRuFa"), name);
    m_account.post();
}

QStringList InstalledInputMethods()
{
    // The keyboard layout is always there; the Chinese input frameworks when installed.
    QStringList names{QStringLiteral("中文(简体) - 美式键盘")};
    struct Framework {
        const char* binary;
        const char* name;
    };
    const Framework frameworks[] = {{"/usr/bin/ibus-daemon", "中文(简体) - 智能拼音"},
                                    {"/usr/bin/fcitx5", "中文(简体) - 拼音"},
                                    {"/usr/bin/fcitx", "中文(简体) - 搜狗拼音"}};
    // With only fcitx5 present the result has two entries, the keyboard layout and the fcitx5 one.
    for (const Framework& f : frameworks) {
        if (QFileInfo::exists(QString::fromLatin1(f.binary)))
            names << QString::fromUtf8(f.name);
    }
    return names;
}

} // namespace korvane
