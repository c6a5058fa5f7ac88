#include "Camera.h"

#include <QCamera>
#include <QFileInfo>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace korvane {

namespace {

void fillContainer(QWidget* container, QWidget* view)
{
    auto* layout = container->layout();
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(view);
}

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
        if (!img.isNull())
            m_view->setPixmap(QPixmap::fromImage(
                img.scaled(container->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        fillContainer(container, m_view);
        m_connected = true;
        return true;
    }
    QImage grabFrame() override { return m_connected ? QImage(m_file) : QImage(); }
    void disconnectDriver() override
    {
        m_connected = false;
        delete m_view.data();
    }

private:
    QString m_file;
    QPointer<QLabel> m_view;
    bool m_connected = false;
};

class QtCamera : public CameraDevice {
public:
    explicit QtCamera(const QCameraDevice& device) : m_device(device) {}
    ~QtCamera() override { disconnectDriver(); }

    bool connectDriver(QWidget* container) override
    {
        m_camera = std::make_unique<QCamera>(m_device);
        m_view = new QVideoWidget(container);
        m_view->setObjectName(QStringLiteral("CameraPreview"));
        fillContainer(container, m_view);
        m_session.setCamera(m_camera.get());
        m_session.setVideoOutput(m_view.data());
        // The frames go to the preview; the last one is kept for a capture.
        QObject::connect(m_view->videoSink(), &QVideoSink::videoFrameChanged, m_view,
                         [this](const QVideoFrame& frame) { m_frame = frame; });
        m_camera->start();
        return m_camera->error() == QCamera::NoError;
    }
    QImage grabFrame() override
    {
        if (!m_frame.isValid())
            return {};
        return m_frame.toImage();
    }
    void disconnectDriver() override
    {
        if (m_camera)
            m_camera->stop();
        m_session.setVideoOutput(nullptr);
        m_session.setCamera(nullptr);
        delete m_view.data();
        m_camera.reset();
        m_frame = QVideoFrame();
    }

private:
    QCameraDevice m_device;
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QVideoWidget> m_view;
    QVideoFrame m_frame;
};

} // namespace

std::unique_ptr<CameraDevice> createSimulatedCamera(const QString& pictureFile)
{
    return std::make_unique<SimulatedCamera>(pictureFile);
}

bool hasQtCamera()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

std::unique_ptr<CameraDevice> createQtCamera()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return nullptr;
    return std::make_unique<QtCamera>(device);
}

} // namespace korvane
