/*
 * Provides an engine that refuses to start and a simulated one driven by a card file. The
 * simulation must be initialised before it delivers or matches a finger; its captures and stored
 * templates share one text form, so matching is a plain comparison.
 */
#include "Fingerprint.h"

#include "app/IniFile.h"

#include <QFileInfo>

namespace korvane {

namespace {

const char* const kSimFingerPrefix = "SIMFP:";

class NoFingerprint : public FingerprintEngine {
public:
    int initEngine() override { return -1; }
    void endEngine() override {}
    int createTemplateCache() override { return 0; }
    void freeTemplateCache(int) override {}
    bool isRegister() const override { return false; }
    void cancelEnroll() override {}
    void beginCapture() override {}
    bool verify(const QString&, const QString&) override { return false; }
};

} // namespace

std::unique_ptr<FingerprintEngine> createNoFingerprint()
{
    return std::make_unique<NoFingerprint>();
}

SimulatedFingerprint::SimulatedFingerprint(QString cardFile) : m_file(std::move(cardFile)) {}

QString SimulatedFingerprint::templateOf(const QString& finger)
{
    return QLatin1String(kSimFingerPrefix) + finger.trimmed();
}

int SimulatedFingerprint::initEngine()
{
    if (!m_file.isEmpty() && QFileInfo::exists(m_file)) {
        const QString c =
            IniFile(m_file).readString(QStringLiteral("Fingerprint"), QStringLiteral("Connected"));
        // A missing or blank entry keeps the current flag; otherwise "y" or "Y" connects and other
        // text disconnects.
        if (!c.trimmed().isEmpty())
            connected = c.trimmed().compare(QLatin1String("y"), Qt::CaseInsensitive) == 0;
    }
    m_running = connected;
    return connected ? 0 : 1;
}

void SimulatedFingerprint::placeFinger(const QString& finger)
{
    // The handler runs inside this call, so it must be set beforehand; a finger placed earlier is
    // dropped, not queued.
    if (m_running && OnCapture)
        OnCapture(true, templateOf(finger));
}

void SimulatedFingerprint::beginCapture()
{
    // The file is read again at each capture, so an edited finger name takes effect without a
    // restart.
    if (m_file.isEmpty() || !QFileInfo::exists(m_file))
        return;
    const QString finger = IniFile(m_file)
                               .readString(QStringLiteral("Fingerprint"), QStringLiteral("Finger"))
                               .trimmed();
    if (!finger.isEmpty())
        placeFinger(finger);
}

bool SimulatedFingerprint::verify(const QString& storedTemplate, const QString& capturedTemplate)
{
    const QString stored = storedTemplate.trimmed();
    // "SIMFP:F001" matches only itself, ignoring outer spaces. The prefix test keeps two empty
    // templates from matching.
    return m_running && stored.startsWith(QLatin1String(kSimFingerPrefix)) &&
           stored == capturedTemplate.trimmed();
}

} // namespace korvane
