// Wave prompts. play() returns at once; the prompt plays on while the caller goes on. A
// missing or unreadable file plays nothing at all (no stand-in beep) and is logged.
//
// [Devices] Sound=qt (default): the machine's sound output; sim: nothing is heard, every
// prompt is logged and kept in a list (demos and tests); none: nothing plays.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace korvane {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& waveFile) = 0;
};

class SimulatedSound : public SoundPlayer {
public:
    // The files played so far, missing ones included (marked by missed).
    QStringList played;
    QStringList missed;
    void play(const QString& waveFile) override;
};

std::unique_ptr<SoundPlayer> createQtSound();
std::unique_ptr<SoundPlayer> createNoSound();

} // namespace korvane
