#pragma once

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace korvane {

// A camera's preview fills the frame the window gave it. Inline: the Qt Multimedia
// module builds apart from the devices library and shares only headers with it.
inline void fillCameraContainer(QWidget* container, QWidget* view)
{
    auto* layout = container->layout();
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(view);
}

} // namespace korvane
