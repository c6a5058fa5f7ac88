// How the grids show stored codes to the operator.
#pragma once

#include <QString>

namespace korvane {

// A yes/no flag as the grids show it: "y" 是, "n" 否, anything else as it is.
inline QString flagCaption(const QString& flag)
{
    const QString f = flag.trimmed();
    if (f.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("是");
    if (f.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("否");
    return flag;
}

} // namespace korvane
