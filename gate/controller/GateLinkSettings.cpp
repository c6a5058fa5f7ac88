/*
 * Reads a port's endpoint, timeout and link key from the [Gate] section and stores the key in
 * protected form, with the AppContext overloads supplying the program's INI and key file to the
 * IniFile overloads that do the work.
 */
#include "GateLinkSettings.h"

#include "app/AppContext.h"
#include "services/DataServices.h"
#include "app/StoredSecret.h"

namespace korvane::gate {

namespace {
const QString kSection = QStringLiteral("Gate");
}

GateLinkSettings readGateLink(AppContext& ctx, int port)
{
    if (port < 1 || port > 4)
        port = 1;
    return readGateLink(ctx.ini(), ctx.secretKeyFile(), port);
}

GateLinkSettings readGateLink(const IniFile& ini, const QString& keyFile, int port)
{
    GateLinkSettings s;
    s.endpoint = ini.readString(kSection, QStringLiteral("com%1").arg(port)).trimmed();
    s.key = LinkKey::fromText(secrets::unprotect(ini.readString(kSection, QStringLiteral("LinkKey")), keyFile));
    bool ok = false;
    const int timeout = ini.readString(kSection, QStringLiteral("Timeout")).toInt(&ok);
    // A missing, non-numeric or out-of-range Timeout leaves the default of 1000 ms in place: 50
    // and 30000 are taken, 49 and 30001 are not, and neither is a value with a unit such as 500ms.
    if (ok && timeout >= 50 && timeout <= 30000)
        s.timeoutMs = timeout;
    return s;
}

void writeLinkKey(AppContext& ctx, const QString& plainKey)
{
    ctx.ini().writeStrings(kSection, {{QStringLiteral("LinkKey"),
                                       secrets::protect(plainKey, ctx.secretKeyFile())}});
}

} // namespace korvane::gate

namespace korvane::gate {

bool protectPlainLinkKey(AppContext& ctx)
{
    return protectPlainLinkKey(ctx.ini(), ctx.secretKeyFile());
}

bool protectPlainLinkKey(IniFile& ini, const QString& keyFile)
{
    return secrets::protectPlainValue(ini, kSection, QStringLiteral("LinkKey"), keyFile);
}

} // namespace korvane::gate
