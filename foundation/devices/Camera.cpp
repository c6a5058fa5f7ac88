/*
 * Provides the still-picture cameras behind CameraDevice. The simulated one shows and returns a
 * picture file; the Qt one is made by a separate media module whose functions are looked up by
 * name, so a missing function simply means no camera.
 */
#include "Camera.h"

#include "CameraContainer.h"
#include "MediaModule.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>

namespace korvane {

namespace {

class SimulatedCamera : public CameraDevice {
public:
    explicit SimulatedCamera(QString file) : m_file(std::move(file)) {}
    ~SimulatedCamera() override { disconnectDriver(); }

    bool connectDriver(QWidget* container) override
    {
        if (!QFileInfo::exists(m_file))
            return false;
        m_view = new QLabel(container);
        m_view->setObjectName(QStringLiteral("CameraPreview"));
        m_view->setAlignment(Qt::AlignCenter);
        m_view->setScaledContents(false);
        const QImage img(m_file);
        // An existing file that is no readable picture still connects, with an empty preview and
        // null frames. Scaling happens once, to the container's size at this moment: 800x600 in a
        // 400x400 container shows as 400x300.
        if (!img.isNull())
            m_view->setPixmap(QPixmap::fromImage(
                img.scaled(container->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        fillCameraContainer(container, m_view);
        m_connected = true;
        return true;
    }
    // Gives the picture in its full size, not the scaled preview.
    QImage grabFrame() override { return m_connected ? QImage(m_file) : QImage(); }
    void disconnectDriver() override
    {
        m_connected = false;
        delete m_view.data();
    }

private:
    QString m_file;
    // The container is the label's parent and may delete it first; the QPointer then turns null
    // and the delete in disconnectDriver() does nothing.
    QPointer<QLabel> m_view;
    bool m_connected = false;
};

} // namespace

std::unique_ptr<CameraDevice> createSimulatedCamera(const QString& pictureFile)
{
    return std::make_unique<SimulatedCamera>(pictureFile);
}

bool hasQtCamera()
{
    // The cast must match the signature the module exports, as the compiler cannot check it.
    const auto has = reinterpret_cast<bool (*)()>(mediaModuleFunction("korvane_qtmedia_has_camera"));
    return has && has();
}

std::unique_ptr<CameraDevice> createQtCamera()
{
    const auto create =
        reinterpret_cast<CameraDevice* (*)()>(mediaModuleFunction("korvane_qtmedia_camera"));
    // The module hands over a raw pointer, which the caller owns from here on.
    return std::unique_ptr<CameraDevice>(create ? create() : nullptr);
}

} // namespace korvane
