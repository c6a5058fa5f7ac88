/*
 * Chooses a backend for each device from the settings and owns the result. The constructor makes
 * the card readers, the ID card driver and the camera factory; the visual card, pole display,
 * sound and fingerprint backends are made by their first accessor call and then kept, so a later
 * settings change does not replace them. Card readers borrow their drivers, so a driver swap here
 * must also repoint its reader.
 */
#include "Devices.h"

#include "Camera.h"
#include "IdCardReader.h"
#include "SimulatedDevices.h"
#include "app/AppContext.h"

#include <QApplication>
#include <QDir>

namespace korvane {

Devices& AppContext::devices()
{
    if (!m_devices)
        m_devices = std::make_shared<Devices>(*this);
    return *m_devices;
}

Devices::Devices(AppContext& ctx) : m_ctx(ctx)
{
    beep = [](int, int) { QApplication::beep(); };

    const QString cardReader =
        setting(QStringLiteral("CardReader"), QStringLiteral("none")).toLower();
    const QString idReader =
        setting(QStringLiteral("IdCardReader"), QStringLiteral("library")).toLower();
    // One "sim" of the two is enough for simulation() to return the simulation.
    m_simulated = cardReader == u"sim" || idReader == u"sim";
    // A backend of "none" is the simulation with nothing connected: every call fails as
    // with an unplugged reader.
    const QString simFile = setting(QStringLiteral("SimFile"), QStringLiteral("SimDevices.ini"));
    // Made even when neither kind is "sim", because the card drivers below come from it; the empty
    // path then keeps the card file out of play.
    m_sim = std::make_unique<SimulatedDevices>(
        m_simulated ? QDir(ctx.programDir()).filePath(simFile) : QString(),
        QDir(ctx.programDir()).filePath(QStringLiteral("SimDevices")));
    // With CardReader=none and IdCardReader=sim, the three card units are switched off here while
    // the ID card unit is left on.
    if (cardReader != u"sim")
        m_sim->enabled.mag = m_sim->enabled.ic = m_sim->enabled.rf = false;
    if (idReader != u"sim")
        m_sim->enabled.idCard = false;

    m_magDriver = m_sim->createMagDriver();
    m_icDriver = m_sim->createIcDriver();
    m_rfDriver = m_sim->createRfDriver();
    if (idReader == u"library")
        m_idCard =
            createLibraryIdCardDriver(ctx.programDir(), setting(QStringLiteral("IdCardLibrary"),
                                                                QStringLiteral("Syn_IDCardRead")));
    else
        m_idCard = m_sim->createIdCardDriver();
    // The drivers must exist by now: each reader keeps a pointer to its driver without owning it.
    m_mag = std::make_unique<MagCardReader>(ctx, *m_magDriver);
    m_ic = std::make_unique<IcCardReader>(ctx, *m_icDriver);
    m_rf = std::make_unique<RfCardReader>(ctx, *m_rfDriver);

    const QString camera = setting(QStringLiteral("Camera"), QStringLiteral("auto")).toLower();
    const QString picture =
        QDir(ctx.programDir())
            .filePath(setting(QStringLiteral("CameraPicture"), QStringLiteral("camera.jpg")));
    // Both strings are captured by value because the factory outlives this constructor. Camera
    // settings are therefore fixed here, not read at each capture.
    m_cameraFactory = [camera, picture]() -> std::unique_ptr<CameraDevice> {
        if (camera == u"none")
            return nullptr;
        if (camera == u"sim")
            return createSimulatedCamera(picture);
        std::unique_ptr<CameraDevice> qt = createQtCamera();
        if (qt || camera == u"qt")
            return qt;
        return createSimulatedCamera(picture);
    };
}

// Defined here because the header only forward-declares SimulatedDevices, IdCardDriver and
// CameraDevice, and unique_ptr needs the complete types to delete them.
Devices::~Devices() = default;

std::unique_ptr<CameraDevice> Devices::createCamera()
{
    // Calling an empty std::function would throw, so a cleared factory counts as no camera.
    return m_cameraFactory ? m_cameraFactory() : nullptr;
}

VisualCardDriver& Devices::visualCard()
{
    if (!m_visualCard) {
        if (setting(QStringLiteral("VisualCard"), QStringLiteral("none")).toLower() == u"sim")
            m_visualCard = std::make_unique<SimulatedVisualCard>(QDir(m_ctx.programDir()).filePath(
                setting(QStringLiteral("SimFile"), QStringLiteral("SimDevices.ini"))));
        else
            m_visualCard = createNoVisualCard();
    }
    return *m_visualCard;
}

PoleDisplayDriver& Devices::poleDisplay()
{
    if (!m_poleDisplay) {
        const QString kind = setting(QStringLiteral("PoleDisplay"), QStringLiteral("serial")).toLower();
        if (kind == u"sim") {
            m_poleDisplay = std::make_unique<SimulatedPoleDisplay>();
        } else if (kind == u"none") {
            // A do-nothing kind has to be named: a misspelt value falls through to the serial
            // display.
            m_poleDisplay = createNoPoleDisplay();
        } else {
            QList<QString> ports;
            // PoleDisplayCom1 defaults to /dev/ttyS0 and PoleDisplayCom4 to /dev/ttyS3; the key
            // counts from 1, the device name from 0.
            for (int n = 1; n <= 4; ++n)
                ports << setting(QStringLiteral("PoleDisplayCom%1").arg(n),
                                 QStringLiteral("/dev/ttyS%1").arg(n - 1));
            bool ok = false;
            const int timeout = setting(QStringLiteral("PoleDisplayTimeoutMs")).toInt(&ok);
            // "500" gives 500; a missing value, "abc", "0" or "-5" gives 300.
            m_poleDisplay = std::make_unique<SerialPoleDisplay>(ports, ok && timeout > 0 ? timeout : 300);
        }
    }
    return *m_poleDisplay;
}

SoundPlayer& Devices::sound()
{
    if (!m_sound) {
        const QString kind = setting(QStringLiteral("Sound"), QStringLiteral("qt")).toLower();
        if (kind == u"sim")
            m_sound = std::make_unique<SimulatedSound>();
        else if (kind == u"none")
            m_sound = createNoSound();
        else
            m_sound = createQtSound();
    }
    return *m_sound;
}

FingerprintEngine& Devices::fingerprint()
{
    if (!m_fingerprint) {
        if (setting(QStringLiteral("Fingerprint"), QStringLiteral("none")).toLower() == u"sim")
            m_fingerprint = std::make_unique<SimulatedFingerprint>(QDir(m_ctx.programDir()).filePath(
                setting(QStringLiteral("SimFile"), QStringLiteral("SimDevices.ini"))));
        else
            m_fingerprint = createNoFingerprint();
    }
    return *m_fingerprint;
}

void Devices::setMagDriver(std::unique_ptr<MagStripeDriver> driver)
{
    // The assignment destroys the old driver, so the reader must be repointed before its next use.
    // The new driver must not be null, as it is dereferenced at once.
    m_magDriver = std::move(driver);
    m_mag->setDriver(*m_magDriver);
}

void Devices::setIcDriver(std::unique_ptr<Sle4442Driver> driver)
{
    m_icDriver = std::move(driver);
    m_ic->setDriver(*m_icDriver);
}

void Devices::setRfDriver(std::unique_ptr<MifareDriver> driver)
{
    m_rfDriver = std::move(driver);
    m_rf->setDriver(*m_rfDriver);
}

void Devices::setIdCardDriver(std::unique_ptr<IdCardDriver> driver)
{
    // No reader object holds this driver, but references obtained earlier from idCardReader() end
    // here.
    m_idCard = std::move(driver);
}

void Devices::setCameraFactory(std::function<std::unique_ptr<CameraDevice>()> factory)
{
    m_cameraFactory = std::move(factory);
}

QString Devices::photoDir() const
{
    const QString dir = setting(QStringLiteral("PhotoDir"), QStringLiteral("KorvaneSoft"));
    // An absolute PhotoDir is returned as it stands; a relative one is placed under the program
    // folder. The folder is not created here.
    return QDir(m_ctx.programDir()).absoluteFilePath(dir);
}

QString Devices::setting(const QString& key, const QString& defaultValue) const
{
    // A blank value counts as missing, so a key cannot be set to empty to override its default.
    const QString v = m_ctx.ini().readString(QStringLiteral("Devices"), key).trimmed();
    return v.isEmpty() ? defaultValue : v;
}

} // namespace korvane
