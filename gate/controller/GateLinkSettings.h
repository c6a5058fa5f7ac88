// Where each of the four controller ports leads, and the link key, from section [Gate] of
// Korvane.ini:
//
//   [Gate]
//   com1=tcp:192.168.1.50:4001   ; a network converter, or
//   com2=serial:/dev/ttyUSB0     ; a serial line (9600 baud unless ":baud" follows)
//   LinkKey=...                  ; the link key, stored protected (see StoredSecret.h); one
//                                ; typed in clear is protected at the gate server's start
//   Timeout=1000                 ; ms a controller has to answer
#pragma once

#include "GateFrame.h"

#include <QString>

namespace korvane {
class AppContext;
class IniFile;
}

namespace korvane::gate {

struct GateLinkSettings {
    QString endpoint; // empty: the port leads nowhere
    LinkKey key;
    int timeoutMs = 1000;
};

// The settings of port 1..4; other numbers read as port 1.
GateLinkSettings readGateLink(AppContext& ctx, int port);
// The same section of another INI file (the door tester's program.Ini), any port number.
GateLinkSettings readGateLink(const IniFile& ini, const QString& keyFile, int port);
// Stores the link key text protected in [Gate] LinkKey (raises when the key file cannot
// be made).
void writeLinkKey(AppContext& ctx, const QString& plainKey);
// A link key typed into Korvane.ini in clear is replaced by its protected form (the key
// stays the same); false when it was plain and could not be protected (logged).
bool protectPlainLinkKey(AppContext& ctx);
bool protectPlainLinkKey(IniFile& ini, const QString& keyFile);

} // namespace korvane::gate
