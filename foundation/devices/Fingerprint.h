// The fingerprint engine of the member-card windows: initialise it with a template cache,
// let it capture a finger (OnCapture with the result and the template), verify a captured
// template against the templates stored for a card holder, end it. Templates travel and
// are stored as text (HY_Member.ZkZhiWenOne .. ZkZhiWenThree); how a template becomes text
// and how two are compared belongs to the engine.
//
// [Devices] Fingerprint=sim uses the simulated engine below; anything else: an engine
// whose initialisation fails, so the windows work on without fingerprints.
// Simulated finger, in the simulation's card file (SimDevices.ini):
//   [Fingerprint]  Connected=y  Finger=F001     (the finger on the reader, by its name)
// A simulated template is "SIMFP:" followed by the finger's name.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace korvane {

class FingerprintEngine {
public:
    virtual ~FingerprintEngine() = default;
    // 0 when the engine is ready.
    virtual int initEngine() = 0;
    virtual void endEngine() = 0;
    virtual int createTemplateCache() = 0;
    virtual void freeTemplateCache(int handle) = 0;
    // True while an enrolment is in progress.
    virtual bool isRegister() const = 0;
    virtual void cancelEnroll() = 0;
    // Asks the reader for the next finger; OnCapture follows when one is placed.
    virtual void beginCapture() = 0;
    // True when the captured template is a finger of the stored one.
    virtual bool verify(const QString& storedTemplate, const QString& capturedTemplate) = 0;

    // The engine's capture event: the action result and the captured template as text.
    std::function<void(bool actionResult, const QString& templateText)> OnCapture;
};

class SimulatedFingerprint : public FingerprintEngine {
public:
    explicit SimulatedFingerprint(QString cardFile = {});

    bool connected = true;
    bool enrolling = false;

    // The template text of a named finger, as enrolment stores it.
    static QString templateOf(const QString& finger);
    // A finger is placed on the reader: OnCapture fires at once when the engine runs.
    void placeFinger(const QString& finger);

    int initEngine() override;
    void endEngine() override { m_running = false; }
    int createTemplateCache() override { return ++m_caches; }
    void freeTemplateCache(int) override {}
    bool isRegister() const override { return enrolling; }
    void cancelEnroll() override { enrolling = false; }
    // Captures the finger named in the card file, if any.
    void beginCapture() override;
    bool verify(const QString& storedTemplate, const QString& capturedTemplate) override;

    bool running() const { return m_running; }

private:
    QString m_file;
    bool m_running = false;
    int m_caches = 0;
};

std::unique_ptr<FingerprintEngine> createNoFingerprint();

} // namespace korvane
