/*
 * Starts the external program that opens the cash drawer when the local settings row asks for it.
 * open reads the row, checkedProgram resolves the configured name to an executable inside the
 * drivers folder, and m_launch starts it. A drawer that is not switched on gives false silently,
 * while a refused or unstarted program is also logged.
 */
#include "CashDrawer.h"

#include "app/AppContext.h"
#include "services/DataServices.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace korvane {

CashDrawer::CashDrawer(AppContext& ctx) : m_ctx(ctx)
{
    // The program runs detached, so the caller does not wait for it; true means it was started,
    // not that the drawer opened.
    m_launch = [](const QString& program) {
        QProcess p;
        p.setProgram(program);
        p.setArguments({});
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        return p.startDetached();
    };
}

QString CashDrawer::driversDir() const
{
    return m_ctx.programFile(QStringLiteral("drivers"));
}

QString CashDrawer::checkedProgram(const QString& setting, QString* reason) const
{
    const auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return QString();
    };
    const QString typed = setting.trimmed();
    if (typed.isEmpty())
        return refuse(QStringLiteral("no drawer program set"));
    const QFileInfo dir(driversDir());
    if (!dir.isDir())
        return refuse(QStringLiteral("no drivers folder ") + dir.absoluteFilePath());
    // A bare name is looked for in the drivers folder; a path must resolve into it.
    const QFileInfo given(QDir(dir.absoluteFilePath()), typed);
    // Resolves links and ".." parts, and is empty when the file does not exist.
    const QString file = given.canonicalFilePath();
    // The closing slash makes the prefix test stop at the folder's name; without it a file in a
    // neighbouring "drivers2" would pass.
    const QString folder = dir.canonicalFilePath() + u'/';
    if (file.isEmpty())
        return refuse(QStringLiteral("drawer program not found: ") + typed);
    if (!file.startsWith(folder))
        return refuse(QStringLiteral("drawer program outside the drivers folder: ") + typed);
    const QFileInfo info(file);
    if (!info.isFile() || !info.isExecutable())
        return refuse(QStringLiteral("drawer program is not an executable file: ") + typed);
    return file;
}

bool CashDrawer::open()
{
    if (!m_ctx.hasDataModules())
        return false;
    Dataset& row = m_ctx.cyDm().qrySys_LocalConfig;
    if (!row.isOpen() || row.isEmpty() || row.text(QStringLiteral("isCashbox")) != u"y")
        return false;
    QString reason;
    const QString program = checkedProgram(row.text(QStringLiteral("CashboxProgram")), &reason);
    if (program.isEmpty()) {
        qCWarning(lcKorvaneError, "cash drawer skipped: %s", qPrintable(reason));
        return false;
    }
    if (!m_launch(program)) {
        qCWarning(lcKorvaneError, "cash drawer program did not start: %s", qPrintable(program));
        return false;
    }
    return true;
}

} // namespace korvane
