// A camera for still pictures: connected while a capture window is open, showing its
// live picture inside a widget of that window, and handing over the current frame.
#pragma once

#include <QImage>
#include <QString>
#include <memory>

class QWidget;

namespace korvane {

class CameraDevice {
public:
    virtual ~CameraDevice() = default;
    // Connects the driver and shows the live picture filling the container; false when
    // there is no camera to connect.
    virtual bool connectDriver(QWidget* container) = 0;
    // The current frame; a null image when there is none.
    virtual QImage grabFrame() = 0;
    virtual void disconnectDriver() = 0;
};

// The frame is the picture in this file, read at every grab (a missing file: no frame).
std::unique_ptr<CameraDevice> createSimulatedCamera(const QString& pictureFile);
// The machine's first camera through Qt Multimedia; null when the machine has none.
std::unique_ptr<CameraDevice> createQtCamera();
bool hasQtCamera();

} // namespace korvane
