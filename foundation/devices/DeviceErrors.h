// Failures of the device drivers, logged with their text under korvane.error. The devices
// sit below the services in the foundation and catch whatever a vendor driver throws (not
// only std::exception), so they log through a category of their own.
#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcDeviceError)

namespace korvane {

// Inside a catch: the text of the exception being handled ("unknown exception" for one
// that is no std::exception).
QString CurrentExceptionText();

// Inside a catch: logs "<doing> failed: <text>" under korvane.error.
void LogDeviceFailure(const QString& doing);

} // namespace korvane
