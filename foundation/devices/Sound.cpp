#include "Sound.h"

#include "services/DataServices.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>
#include <map>

namespace korvane {

namespace {

bool readable(const QString& waveFile)
{
    if (QFileInfo(waveFile).isReadable())
        return true;
    qCWarning(lcKorvaneError, "wave prompt %s not found; nothing played", qPrintable(waveFile));
    return false;
}

class QtSound : public SoundPlayer {
public:
    void play(const QString& waveFile) override
    {
        if (!readable(waveFile))
            return;
        // One effect per file, kept: loading a wave anew for every card would lag the door.
        std::unique_ptr<QSoundEffect>& effect = m_effects[waveFile];
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl::fromLocalFile(waveFile));
        }
        effect->play();
    }

private:
    std::map<QString, std::unique_ptr<QSoundEffect>> m_effects;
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
