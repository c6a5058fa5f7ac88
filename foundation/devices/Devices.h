// The devices of one program, made from section [Devices] of Korvane.ini when first used:
//
//   [Devices]
//   CardReader=sim          ; sim: the simulated readers; none (default): no reader answers
//   IdCardReader=library    ; library (default): the reader library in the program folder;
//                           ; sim; none
//   IdCardLibrary=Syn_IDCardRead   ; file name of that library, without a folder
//   Camera=auto             ; auto (default): the camera when there is one, else sim;
//                           ; qt; sim; none
//   CameraPicture=camera.jpg       ; the simulated camera's frame, beside the program
//   SimFile=SimDevices.ini  ; cards on the simulated readers, edited by hand in a demo
//   PhotoDir=KorvaneSoft    ; the camera's photo folder, beside the program
//   Sle4442DefaultCode=FFFFFF          ; factory security code of SLE4442 cards
//   MifareTransportKey=FFFFFFFFFFFF    ; factory key of Mifare sector 0
//   VisualCard=sim          ; sim: the simulated rewritable-card device; none (default)
//   Fingerprint=sim         ; sim: the simulated fingerprint engine; none (default)
//   Sound=qt                ; qt (default): wave prompts on the sound output; sim; none
//   PoleDisplay=serial      ; serial (default): the customer display on a serial port;
//                           ; sim; none (see PoleDisplay.h for its port keys)
#pragma once

#include "CardReaders.h"
#include "Fingerprint.h"
#include "PoleDisplay.h"
#include "Sound.h"
#include "VisualCard.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace korvane {

class AppContext;
class IdCardDriver;
class CameraDevice;
class SimulatedDevices;

class Devices {
public:
    explicit Devices(AppContext& ctx);
    ~Devices();
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;

    MagCardReader& magReader() { return *m_mag; }
    IcCardReader& icReader() { return *m_ic; }
    RfCardReader& rfReader() { return *m_rf; }
    IdCardDriver& idCardReader() { return *m_idCard; }
    // The rewritable visual-card device and the fingerprint engine, made on first use.
    VisualCardDriver& visualCard();
    FingerprintEngine& fingerprint();
    // The wave-prompt player, made on first use.
    SoundPlayer& sound();
    // The customer pole display, made on first use.
    PoleDisplayDriver& poleDisplay();
    // The simulated display when it is the configured one, else null.
    SimulatedPoleDisplay* poleDisplaySimulation()
    {
        return dynamic_cast<SimulatedPoleDisplay*>(&poleDisplay());
    }
    void setPoleDisplay(std::unique_ptr<PoleDisplayDriver> d) { m_poleDisplay = std::move(d); }
    // The simulated player when it is the configured one, else null.
    SimulatedSound* soundSimulation() { return dynamic_cast<SimulatedSound*>(&sound()); }
    // Tests put their own (or a simulated one they drive) in.
    void setVisualCard(std::unique_ptr<VisualCardDriver> device) { m_visualCard = std::move(device); }
    void setFingerprint(std::unique_ptr<FingerprintEngine> engine) { m_fingerprint = std::move(engine); }

    // A camera for one capture window; null when none is configured.
    std::unique_ptr<CameraDevice> createCamera();

    // The simulated readers when they are the configured backend, else null.
    SimulatedDevices* simulation() { return m_simulated ? m_sim.get() : nullptr; }

    // Tests put drivers of their own in (a driver that throws, a library backend).
    void setMagDriver(std::unique_ptr<MagStripeDriver> driver);
    void setIcDriver(std::unique_ptr<Sle4442Driver> driver);
    void setRfDriver(std::unique_ptr<MifareDriver> driver);
    void setIdCardDriver(std::unique_ptr<IdCardDriver> driver);
    void setCameraFactory(std::function<std::unique_ptr<CameraDevice>()> factory);

    // The machine's beep (frequency in Hz, duration in ms); tests count the calls.
    std::function<void(int hz, int ms)> beep;

    QString photoDir() const;
    QString setting(const QString& key, const QString& defaultValue = {}) const;

private:
    AppContext& m_ctx;
    std::unique_ptr<SimulatedDevices> m_sim;
    bool m_simulated = false;
    std::unique_ptr<MagStripeDriver> m_magDriver;
    std::unique_ptr<Sle4442Driver> m_icDriver;
    std::unique_ptr<MifareDriver> m_rfDriver;
    std::unique_ptr<IdCardDriver> m_idCard;
    std::unique_ptr<MagCardReader> m_mag;
    std::unique_ptr<IcCardReader> m_ic;
    std::unique_ptr<RfCardReader> m_rf;
    std::function<std::unique_ptr<CameraDevice>()> m_cameraFactory;
    std::unique_ptr<VisualCardDriver> m_visualCard;
    std::unique_ptr<FingerprintEngine> m_fingerprint;
    std::unique_ptr<SoundPlayer> m_sound;
    std::unique_ptr<PoleDisplayDriver> m_poleDisplay;
};

} // namespace korvane
