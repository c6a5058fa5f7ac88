/*
 * Makes new row keys from random UUIDs written as plain hexadecimal.
 */
#include "Guid.h"

#include <QUuid>

namespace korvane {

QString NewGuidKey()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

} // namespace korvane
