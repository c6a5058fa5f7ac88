#include "WindowRegistry.h"

#include <algorithm>

namespace korvane {

void WindowRegistry::registerWindow(const QString& windowClass, WindowFactory factory)
{
    m_factories.insert(windowClass, std::move(factory));
}

WindowFactory WindowRegistry::lookup(const QString& windowClass) const
{
    return m_factories.value(windowClass);
}

QStringList WindowRegistry::windowClasses() const
{
    QStringList names = m_factories.keys();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace korvane
