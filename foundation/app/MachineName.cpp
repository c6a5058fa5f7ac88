#include "MachineName.h"

#include <QDir>
#include <unistd.h>

namespace korvane {

QString GetMachineName()
{
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    // The name is kept to the 15 characters a per-machine key has always held.
    QString name = QString::fromLocal8Bit(buf).section(u'.', 0, 0).toUpper();
    return name.left(15);
}

QString SkinFilePath(const QString& programDir, const QString& fileName)
{
    return QDir(programDir).filePath(QStringLiteral("SkinEngine/") + fileName);
}

} // namespace korvane
