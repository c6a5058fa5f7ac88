/*
 * Builds the services a program's windows share. Construction sets up the INI file and TPubDM;
 * createDataModules() must run before cyDm(), hrDm() and their siblings, which dereference
 * pointers that are null until then. The operator getters read the login query on each call, so
 * nothing is cached.
 */
#include "AppContext.h"

#include "app/MachineName.h"

#include <QDir>

namespace korvane {

// Members initialise in declaration order: m_programDir is ready for m_ini, and both are ready
// before TPubDM receives this half-built context.
AppContext::AppContext(QString programDir, Prompt& prompt, DialogRunner& dialogs, Clock& clock)
    : m_programDir(QDir(programDir).absolutePath()),
      m_ini(QDir(m_programDir).filePath(QStringLiteral("Korvane.ini"))), m_prompt(prompt),
      m_dialogs(dialogs), m_clock(clock), m_pub(std::make_unique<TPubDM>(*this))
{
}

AppContext::~AppContext() = default;

QString AppContext::programFile(const QString& name) const
{
    return QDir(m_programDir).filePath(name);
}

QString AppContext::machineName() const
{
    // Null, not empty, means unset: a non-null empty name is returned as it is.
    return m_machineName.isNull() ? GetMachineName() : m_machineName;
}

void AppContext::createDataModules()
{
    // The order of creation matches the start-up sequence; none of them opens a query.
    m_hr = std::make_unique<THR_Dm>(*m_pub);
    m_cy = std::make_unique<TCY_Dm>(*m_pub);
    m_ck = std::make_unique<TCK_Dm>(*m_pub);
    m_cw = std::make_unique<TCW_Dm>(*m_pub);
    m_kq = std::make_unique<TKQ_DM>(*m_pub);
}

QString AppContext::operatorKey() const
{
    return m_pub->qryLogin.isOpen() ? m_pub->qryLogin.text(QStringLiteral("OpLsh")) : QString();
}

QString AppContext::operatorName() const
{
    return m_pub->qryLogin.isOpen() ? m_pub->qryLogin.text(QStringLiteral("EmployeName"))
                                    : QString();
}

QString ReadIniString(AppContext& ctx, const QString& section, const QString& key)
{
    return ctx.ini().readString(section, key);
}

QString ReadIniValue(AppContext& ctx, const QString& section, const QString& key)
{
    // The default covers a missing key only; a key present without a value still reads as empty
    // text.
    return ctx.ini().readString(section, key, QStringLiteral("n"));
}

} // namespace korvane
