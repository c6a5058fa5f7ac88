/*
 * Keeps the window factories in a hash by class name, where registering a name again replaces its
 * earlier factory.
 */
#include "WindowRegistry.h"

namespace korvane {

void WindowRegistry::registerWindow(const QString& windowClass, WindowFactory factory)
{
    m_factories.insert(windowClass, std::move(factory));
}

WindowFactory WindowRegistry::lookup(const QString& windowClass) const
{
    return m_factories.value(windowClass);
}

} // namespace korvane
