/*
 * Three independent helpers with no shared state: a host name cut down to a key, a time-of-day
 * check and a path builder.
 */
#include "MachineName.h"

#include <QDir>
#include <QRegularExpression>
#include <QTime>
#include <unistd.h>

namespace korvane {

QString GetMachineName()
{
    // The last byte is never offered to gethostname, so the zero fill still ends the text when a
    // long name is cut.
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    // The name is kept to the 15 characters a per-machine key has always held.
    QString name = QString::fromLocal8Bit(buf).section(u'.', 0, 0).toUpper();
    return name.left(15);
}

bool IsValidTime(const QString& text)
{
    // The pattern settles only the shape; "24:00" passes it and is turned down by QTime::isValid.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
    int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    return QTime::isValid(h, mi, s);
}

QString SkinFilePath(const QString& programDir, const QString& fileName)
{
    return QDir(programDir).filePath(QStringLiteral("SkinEngine/") + fileName);
}

} // namespace korvane
