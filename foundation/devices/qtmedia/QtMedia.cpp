// The camera and the wave prompts through Qt Multimedia, built as a module of its own and
// loaded on first use (MediaModule): linking Qt Multimedia into the programs made every
// one of them load the sound system's libraries at its start, camera or not.
#include "devices/Camera.h"
#include "devices/CameraContainer.h"
#include "devices/Sound.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QCoreApplication>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtGlobal>
#include <map>
#include <memory>

namespace {

using korvane::CameraDevice;
using korvane::SoundPlayer;

class QtCamera : public CameraDevice {
public:
    explicit QtCamera(const QCameraDevice& device) : m_device(device) {}
    ~QtCamera() override { disconnectDriver(); }

    bool connectDriver(QWidget* container) override
    {
        m_camera = std::make_unique<QCamera>(m_device);
        m_view = new QVideoWidget(container);
        m_view->setObjectName(QStringLiteral("CameraPreview"));
        korvane::fillCameraContainer(container, m_view);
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

class QtSound : public SoundPlayer {
public:
    // The effects hang under one object of the application ("WavePrompts"), so what plays
    // can be seen from outside the module.
    QtSound() : m_effects(new QObject(QCoreApplication::instance()))
    {
        m_effects->setObjectName(QStringLiteral("WavePrompts"));
    }
    ~QtSound() override { delete m_effects.data(); }

    void play(const QString& waveFile) override
    {
        // One effect per file, kept: loading a wave anew for every card would lag the door.
        QSoundEffect*& effect = m_byFile[waveFile];
        if (!effect) {
            effect = new QSoundEffect(m_effects);
            effect->setObjectName(waveFile);
            effect->setSource(QUrl::fromLocalFile(waveFile));
        }
        effect->play();
    }

private:
    QPointer<QObject> m_effects;
    std::map<QString, QSoundEffect*> m_byFile;
};

} // namespace

// The caller owns what these return.
extern "C" Q_DECL_EXPORT bool korvane_qtmedia_has_camera()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

extern "C" Q_DECL_EXPORT CameraDevice* korvane_qtmedia_camera()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    return device.isNull() ? nullptr : new QtCamera(device);
}

extern "C" Q_DECL_EXPORT SoundPlayer* korvane_qtmedia_sound()
{
    return new QtSound;
}
