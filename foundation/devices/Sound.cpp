/*
 * Plays wave prompts, or stands in for playing them, behind the one SoundPlayer interface. The
 * audible player is a front: it turns away unreadable files, fetches the real player from the
 * media module when the first readable prompt arrives, and forwards to it from then on. The
 * simulated one only records and logs.
 */
#include "Sound.h"

#include "MediaModule.h"
#include "services/DataServices.h"

#include <QFileInfo>
#include <memory>

namespace korvane {

namespace {

bool readable(const QString& waveFile)
{
    if (QFileInfo(waveFile).isReadable())
        return true;
    qCWarning(lcKorvaneError, "wave prompt %s not found; nothing played", qPrintable(waveFile));
    return false;
}

// The sound output of the media module, created when the first prompt plays.
class QtSound : public SoundPlayer {
public:
    void play(const QString& waveFile) override
    {
        if (!readable(waveFile))
            return;
        // A failed load is remembered in m_unavailable, so later prompts stay silent without
        // asking for the module again.
        if (!m_player && !m_unavailable) {
            const auto create = reinterpret_cast<SoundPlayer* (*)()>(
                mediaModuleFunction("korvane_qtmedia_sound"));
            m_player.reset(create ? create() : nullptr);
            m_unavailable = !m_player; // said once, by the module's loader
        }
        if (m_player)
            m_player->play(waveFile);
    }

private:
    std::unique_ptr<SoundPlayer> m_player;
    bool m_unavailable = false;
};

class NoSound : public SoundPlayer {
public:
    void play(const QString&) override {}
};

} // namespace

void SimulatedSound::play(const QString& waveFile)
{
    played.append(waveFile);
    if (!QFileInfo(waveFile).isReadable())
        missed.append(waveFile);
    qInfo().noquote() << "wave prompt (simulated):" << waveFile;
}

std::unique_ptr<SoundPlayer> createQtSound()
{
    return std::make_unique<QtSound>();
}

std::unique_ptr<SoundPlayer> createNoSound()
{
    return std::make_unique<NoSound>();
}

} // namespace korvane
