/*
 * Rethrows the exception being handled to learn its type and text, then logs that text as a
 * warning.
 */
#include "DeviceErrors.h"

#include <exception>

Q_LOGGING_CATEGORY(lcDeviceError, "korvane.error")

namespace korvane {

QString CurrentExceptionText()
{
    const std::exception_ptr current = std::current_exception();
    // Outside a catch there is nothing to rethrow, and rethrow_exception needs a non-null pointer.
    if (!current)
        return QStringLiteral("no exception");
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

void LogDeviceFailure(const QString& doing)
{
    qCWarning(lcDeviceError, "%s failed: %s", qPrintable(doing), qPrintable(CurrentExceptionText()));
}

} // namespace korvane
