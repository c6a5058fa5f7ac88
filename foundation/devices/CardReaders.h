// The card readers as the member-card windows use them: open a reader for one operation,
// read or write the card number, close it. Port, track and card secret come from section
// [Report] of Korvane.ini at every call; the chip makers' factory secrets, used when no
// secret is configured, are settings of section [Devices]. The secrets are never logged.
#pragma once

#include "CardDrivers.h"

#include <QString>
#include <optional>

namespace korvane {

class AppContext;

// Settings shared by the three units.
namespace cardsettings {
// "com1".."com4" (any case) -> "1,9600,n,8,1".."4,9600,n,8,1"; anything else unchanged.
QString magPortSettings(const QString& jinCardCom);
// "com1".."com4" -> 0..3; anything else 0.
int icPort(const QString& jinCardCom);
// "1".."5" -> that track; anything else 1.
int magTrack(const QString& jinCardTrack);
// The configured secret, or the factory default (setting) when it is empty or "n".
QString sle4442Code(AppContext& ctx);
QString mifareKey(AppContext& ctx);
} // namespace cardsettings

class MagCardReader {
public:
    MagCardReader(AppContext& ctx, MagStripeDriver& driver) : m_ctx(ctx), m_driver(&driver) {}
    void setDriver(MagStripeDriver& driver) { m_driver = &driver; }

    bool OpenMagCardReader();
    bool WriteMagCard(const QString& text);
    QString ReadMagCard();
    void CloseMagCardReader();

private:
    AppContext& m_ctx;
    MagStripeDriver* m_driver;
};

// Zones of the SLE4442 main memory.
struct IcZone {
    int address;
    int length;
};

class IcCardReader {
public:
    IcCardReader(AppContext& ctx, Sle4442Driver& driver) : m_ctx(ctx), m_driver(&driver) {}
    void setDriver(Sle4442Driver& driver) { m_driver = &driver; }

    bool OpenIcReader();
    bool IcReaderStatus();
    bool DetectIcCard();
    QString ReadIcZone(const QString& zoneName);
    bool WriteIcZone(const QString& zoneName, const QString& text);
    bool CloseIcReader();

    int handle() const { return m_handle; }
    int lastStatus() const { return m_lastStatus; }
    // Empty until the first detection.
    QString cardKind() const { return m_cardKind; }

    // The text recorded for a chk_card code; empty for a code outside the table.
    static QString cardKindText(int code);
    // "CardCode" (also any unknown name), "CardClient", "CardMoney".
    static IcZone zone(const QString& zoneName);
    // Text in the card's single-byte code page, cut or zero-padded to the length.
    static QByteArray zoneBytes(const QString& text, int length);
    // The zone's text up to its first zero byte.
    static QString zoneText(const QByteArray& bytes, int length);

    static QString sle4442Kind() { return QStringLiteral("SLE4442卡"); }
    static QString unknownKind() { return QStringLiteral("未知卡型"); }

private:
    AppContext& m_ctx;
    Sle4442Driver* m_driver;
    int m_handle = 0;
    int m_lastStatus = 0;
    QString m_cardKind;
};

class RfCardReader {
public:
    RfCardReader(AppContext& ctx, MifareDriver& driver) : m_ctx(ctx), m_driver(&driver) {}
    void setDriver(MifareDriver& driver) { m_driver = &driver; }

    bool OpenRfReader();
    // The card's serial number as a signed 32-bit value; -1 no card, -2 the key could
    // not be loaded, -3 sector 0 refused the key.
    qint32 RfSelectCard();
    void CloseRfReader();

    int handle() const { return m_handle; }

private:
    AppContext& m_ctx;
    MifareDriver* m_driver;
    int m_handle = 0;
};

// The card number a Mifare serial stands for: signed 32-bit decimal text.
QString MifareCardNumber(quint32 serial);

// The reader a window uses for IC cards (Sys_System.IcCardType): 1 contact, 2 contactless,
// 0 none configured.
int ConfiguredIcReader(AppContext& ctx);

// The windows' calling orders, with the windows' messages. Each opens the reader, does
// one operation and closes it again. nullopt (or false) after a message was shown.
std::optional<QString> ReadMagCardNumber(AppContext& ctx);
bool WriteMagCardNumber(AppContext& ctx, const QString& number);
// The text of zone "CardCode" as ReadIcZone gives it.
std::optional<QString> ReadIcCardNumber(AppContext& ctx);
bool WriteIcCardNumber(AppContext& ctx, const QString& number);
// How a contactless card that fails to authenticate (−3) is reported: most windows name the
// key, the member desk's money windows name the card.
enum class RfAuthText { Key, Card };
std::optional<QString> ReadRfCardNumber(AppContext& ctx, RfAuthText authText = RfAuthText::Key);
// By the configured IC reader; "请在系统管理的系统设置中配置IC卡读卡器!" when there is none.
std::optional<QString> ReadIcOrRfCardNumber(AppContext& ctx, RfAuthText authText = RfAuthText::Key);

} // namespace korvane
