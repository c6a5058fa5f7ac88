// The gate server's part of the demo venue: ID-card tickets sold this morning for the
// cards the simulated controller presents (scripts/run gateserver passes it the same
// list), this machine's gate settings with both prompts on, and the link settings.
#pragma once

#include <QList>
#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

class DemoDay;

// Cards with a ticket: one with two tickets, one of ten digits above 2^31; the last card
// has none, so the invalid prompt is heard too.
inline const QList<quint64> kGateDemoCards{6213120, 12345678, 3000000000ull, 87654321};

// The cards scripts/run doortester has the simulator present to the door tester.
inline const QList<quint64> kDoorTesterDemoCards{6213120, 12345678};

void addGateDemoRows(Db& branch, const DemoDay& day);
// [Gate] (the simulator's address on com1, a new link key stored protected), the sound
// simulation, the two wave prompts in 刷卡提示/ and the door tester's Cards.Ini.
void writeGateDemoFiles(const QString& dir);

} // namespace korvane::dbtool
