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
    GateLinkSettings s;
    IniFile& ini = ctx.ini();
    s.endpoint = ini.readString(kSection, QStringLiteral("com%1").arg(port)).trimmed();
    s.key = LinkKey::fromText(
        secrets::unprotect(ini.readString(kSection, QStringLiteral("LinkKey")), ctx.secretKeyFile()));
    bool ok = false;
    const int timeout = ini.readString(kSection, QStringLiteral("Timeout")).toInt(&ok);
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
    const QString stored = ctx.ini().readString(kSection, QStringLiteral("LinkKey"));
    if (stored.isEmpty() || secrets::isProtected(stored))
        return true;
    try {
        writeLinkKey(ctx, stored);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("protecting the door-controller link key"), e);
        return false;
    }
    return true;
}

} // namespace korvane::gate
