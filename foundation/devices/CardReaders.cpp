/*
 * Reads and writes card numbers on magnetic, contact and contactless readers and tells the
 * operator when that fails. ReadMagCardNumber and its siblings run a whole exchange of open, use
 * and close on a reader taken from ctx.devices(), closing it after a failure too. The magnetic
 * reader's methods catch driver exceptions themselves, while card access on the other two lets
 * them through to the calling function's try block. On the contact reader, opening and then
 * detecting must come before any zone access, because m_handle and m_cardKind carry over between
 * those calls.
 */
#include "CardReaders.h"

#include "DeviceErrors.h"
#include "Devices.h"
#include "app/AppContext.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace korvane {

namespace {

QString reportSetting(AppContext& ctx, const char* key)
{
    return ReadIniString(ctx, QStringLiteral("Report"), QLatin1String(key)).trimmed();
}

// Gives 1 to 4 for "com1" to "com4" in either case, and 0 for anything else, including "com5".
int comIndex(const QString& jinCardCom)
{
    const QString v = jinCardCom.trimmed().toLower();
    for (int i = 1; i <= 4; ++i) {
        if (v == QStringLiteral("com%1").arg(i))
            return i;
    }
    return 0;
}

// JinCardPwd wins when it is filled in and is not "n"; otherwise the device setting under
// defaultKey applies, with the given text as its fallback. The contact and contactless readers
// share the one JinCardPwd entry.
QString configuredSecret(AppContext& ctx, const char* defaultKey, const char* published)
{
    const QString v = reportSetting(ctx, "JinCardPwd");
    if (!v.isEmpty() && v != u"n")
        return v;
    return ctx.devices().setting(QLatin1String(defaultKey), QLatin1String(published)).trimmed();
}

struct IcKindEntry {
    int code;
    const char* text;
};

// The codes have gaps (code 10 is the eighth entry), so the table is searched by code and never
// indexed. Code 0 has a text of its own, whereas a code not listed gives an empty one.
const IcKindEntry kIcKinds[] = {
    {0, "未知卡型"},       {1, "AT24C01A卡"},    {2, "AT24C02卡"},  {3, "AT24C04卡"},
    {4, "AT24C08卡"},      {5, "AT24C16卡"},     {6, "AT24C64卡"},  {10, "AT45D041卡"},
    {12, "SSF1101卡"},     {13, "AT88SC1608卡"}, {20, "SLE4432卡"}, {21, "SLE4442卡"},
    {22, "SLE2042卡"},     {30, "SLE4418卡"},    {31, "SLE4428卡"}, {40, "SLE4404卡"},
    {41, "SLE4406卡"},     {50, "AT88SC101"},    {51, "AT88SC102"}, {52, "AT88SC1604卡"},
    {53, "AT88SC1604B卡"}, {60, "AT93C46A卡"},   {61, "AT93C46卡"}, {62, "AT93C57卡"},
};

} // namespace

namespace cardsettings {

// "COM3" becomes "3,9600,n,8,1". Text that is not com1 to com4 is passed on trimmed, so a complete
// settings string can be entered instead.
QString magPortSettings(const QString& jinCardCom)
{
    const int i = comIndex(jinCardCom);
    return i > 0 ? QStringLiteral("%1,9600,n,8,1").arg(i) : jinCardCom.trimmed();
}

// The port number counts from zero here: "COM3" gives 2. A blank or unknown name gives 0, the same
// as "COM1".
int icPort(const QString& jinCardCom)
{
    const int i = comIndex(jinCardCom);
    return i > 0 ? i - 1 : 0;
}

// Only the exact digits 1 to 5 count; blank, "6" or "01" fall back to track 1.
int magTrack(const QString& jinCardTrack)
{
    const QString v = jinCardTrack.trimmed();
    for (int t = 1; t <= 5; ++t) {
        if (v == QString::number(t))
            return t;
    }
    return 1;
}

QString sle4442Code(AppContext& ctx)
{
    return configuredSecret(ctx, "Sle4442DefaultCode", "FFFFFF");
}

QString mifareKey(AppContext& ctx)
{
    return configuredSecret(ctx, "MifareTransportKey", "FFFFFFFFFFFF");
}

} // namespace cardsettings

// ---- magnetic stripe

bool MagCardReader::OpenMagCardReader()
{
    // Success is 1 for this driver, so 0 stands for failure, also after an exception.
    int rc = 0;
    try {
        rc = m_driver->initCom(cardsettings::magPortSettings(reportSetting(m_ctx, "JinCardCom")));
    } catch (...) {
        LogDeviceFailure(QStringLiteral("opening the magnetic card reader"));
        rc = 0;
    }
    if (rc == 1)
        return true;
    // A port half opened by the failed call is not left to the next window.
    CloseMagCardReader();
    m_ctx.prompt().info(QStringLiteral("刷卡器初始化失败!"));
    return false;
}

bool MagCardReader::WriteMagCard(const QString& text)
{
    int rc = 0;
    try {
        // Written as Latin-1, one byte per character, which is how ReadMagCard() decodes it.
        rc = m_driver->writeCard(text.toLatin1(),
                                 cardsettings::magTrack(reportSetting(m_ctx, "JinCardTrack")));
    } catch (...) {
        LogDeviceFailure(QStringLiteral("writing the magnetic card"));
        rc = 0;
    }
    if (rc == 1)
        return true;
    m_ctx.prompt().info(QStringLiteral("写卡失败!"));
    return false;
}

QString MagCardReader::ReadMagCard()
{
    int rc = 0;
    QByteArray buffer;
    try {
        rc = m_driver->readCard(buffer,
                                cardsettings::magTrack(reportSetting(m_ctx, "JinCardTrack")));
    } catch (...) {
        LogDeviceFailure(QStringLiteral("reading the magnetic card"));
        rc = 0;
    }
    if (rc != 1) {
        m_ctx.prompt().info(QStringLiteral("读卡失败!"));
        return {};
    }
    // At most 256 bytes count, and the text ends at the first zero byte, so padding after it does
    // not become part of the card number.
    buffer.truncate(256);
    const int zero = buffer.indexOf('\0');
    if (zero >= 0)
        buffer.truncate(zero);
    return QString::fromLatin1(buffer);
}

// Never lets a driver exception out, so callers can close after a failed call and still return
// their own result.
void MagCardReader::CloseMagCardReader()
{
    try {
        m_driver->closeCom();
    } catch (...) {
        LogDeviceFailure(QStringLiteral("closing the magnetic card reader"));
    }
}

// ---- contact SLE4442

QString IcCardReader::cardKindText(int code)
{
    for (const IcKindEntry& e : kIcKinds) {
        if (e.code == code)
            return QString::fromUtf8(e.text);
    }
    return {};
}

// The zones do not overlap: bytes 48 to 63, 64 to 127 and 128 to 143. Any name other than the two
// tested, "CardCode" among them, means the first of these.
IcZone IcCardReader::zone(const QString& zoneName)
{
    if (zoneName == u"CardClient")
        return {64, 64};
    if (zoneName == u"CardMoney")
        return {128, 16};
    return {48, 16};
}

// Always returns exactly length bytes, as the driver is told to write that many. "8001" in a
// 16-byte zone becomes 4 bytes and 12 zeros, which also wipe the rest of a longer old value.
QByteArray IcCardReader::zoneBytes(const QString& text, int length)
{
    QStringEncoder gb("GB18030");
    QByteArray bytes = QByteArray(gb(text)).left(length);
    if (bytes.size() < length)
        bytes.append(QByteArray(length - bytes.size(), '\0'));
    return bytes;
}

// The counterpart of zoneBytes(): the padding is cut at the first zero byte before decoding, so a
// zone that begins with zero reads as empty text.
QString IcCardReader::zoneText(const QByteArray& bytes, int length)
{
    QByteArray b = bytes.left(length);
    const int zero = b.indexOf('\0');
    if (zero >= 0)
        b.truncate(zero);
    QStringDecoder gb("GB18030");
    return gb(b);
}

bool IcCardReader::OpenIcReader()
{
    m_handle = 0;
    try {
        m_handle =
            m_driver->autoInit(cardsettings::icPort(reportSetting(m_ctx, "JinCardCom")), 9600);
    } catch (...) {
        LogDeviceFailure(QStringLiteral("opening the IC card reader"));
        m_handle = 0;
    }
    // The driver reports errors as negative handles, so only a positive one counts as open.
    return m_handle > 0;
}

bool IcCardReader::IcReaderStatus()
{
    qint16 status = 0;
    m_lastStatus = m_driver->getStatus(m_handle, status);
    return m_lastStatus == 0;
}

// Identifies the card, then presents the security code, without which WriteIcZone() would be
// refused by the card. The kind stays in m_cardKind for the zone calls that follow.
bool IcCardReader::DetectIcCard()
{
    m_lastStatus = m_driver->chkCard(m_handle);
    const QString kind = cardKindText(m_lastStatus);
    if (!kind.isEmpty())
        m_cardKind = kind;
    if (m_cardKind == unknownKind())
        return false;
    // Six hex digits make the three bytes that csc4442 expects.
    const QByteArray code =
        QByteArray::fromHex(cardsettings::sle4442Code(m_ctx).left(6).toLatin1()).left(3);
    // The code is presented to an SLE4442 only; other kinds stop here.
    if (m_cardKind != sle4442Kind())
        return false;
    return m_driver->csc4442(m_handle, 3, code) == 0;
}

QString IcCardReader::ReadIcZone(const QString& zoneName)
{
    if (m_cardKind == unknownKind())
        return unknownKind();
    if (m_cardKind != sle4442Kind())
        return {};
    const IcZone z = zone(zoneName);
    QByteArray data;
    m_lastStatus = m_driver->srd4442(m_handle, z.address, z.length, data);
    if (m_lastStatus != 0)
        return QStringLiteral("读卡失败");
    // The beep tells the operator that the card was read; its result does not matter.
    m_driver->beep(m_handle, 10);
    return zoneText(data, z.length);
}

bool IcCardReader::WriteIcZone(const QString& zoneName, const QString& text)
{
    if (m_cardKind != sle4442Kind())
        return false;
    const IcZone z = zone(zoneName);
    m_lastStatus = m_driver->swr4442(m_handle, z.address, z.length, zoneBytes(text, z.length));
    if (m_lastStatus != 0)
        return false;
    m_driver->beep(m_handle, 10);
    return true;
}

bool IcCardReader::CloseIcReader()
{
    return m_driver->icExit(m_handle) == 0;
}

// ---- contactless Mifare

bool RfCardReader::OpenRfReader()
{
    // The reader is closed first so that a connection left by an earlier use does not block the
    // new one.
    try {
        CloseRfReader();
    } catch (...) {
        // Closing a reader that was not open may fail; the opening below is what counts.
        LogDeviceFailure(QStringLiteral("closing the contactless reader before opening it"));
    }
    try {
        m_handle =
            m_driver->rfInit(cardsettings::icPort(reportSetting(m_ctx, "JinCardCom")), 115200);
    } catch (...) {
        LogDeviceFailure(QStringLiteral("opening the contactless reader"));
        m_handle = 0;
        m_ctx.prompt().info(QStringLiteral("IC卡读写器初始化失败!"));
        return false;
    }
    return m_handle > 0;
}

// Returns the serial number, or -1 when no card was selected, -2 when the key could not be loaded
// and -3 when the card refused it. The order is fixed: authentication needs both a selected card
// and a loaded key.
qint32 RfCardReader::RfSelectCard()
{
    quint32 serial = 0;
    const int rc = m_driver->rfCard(m_handle, 1, serial);
    const QString key = cardsettings::mifareKey(m_ctx);
    if (rc != 0)
        return -1;
    if (m_driver->rfLoadKeyHex(m_handle, 0, 0, key) != 0)
        return -2;
    if (m_driver->rfAuthentication(m_handle, 0, 0) != 0)
        return -3;
    m_driver->rfBeep(m_handle, 10);
    return static_cast<qint32>(serial);
}

void RfCardReader::CloseRfReader()
{
    m_driver->rfHalt(m_handle);
    m_driver->rfReset(m_handle, 10);
    m_driver->rfExit(m_handle);
}

// The number is the serial read as signed 32 bits, the same form ReadRfCardNumber() returns.
// Serial 3000000000 gives "-1294967296", so a comparison with the unsigned form would not match.
QString MifareCardNumber(quint32 serial)
{
    return QString::number(static_cast<qint32>(serial));
}

// ---- the windows' calling orders

int ConfiguredIcReader(AppContext& ctx)
{
    if (!ctx.hasDataModules())
        return 0;
    const Dataset& sys = ctx.cyDm().qrySys_System;
    const QString v = sys.isOpen() && !sys.isEmpty()
                          ? sys.text(QStringLiteral("IcCardType")).trimmed()
                          : QString();
    if (v == u"1")
        return 1;
    if (v == u"2")
        return 2;
    return 0;
}

std::optional<QString> ReadMagCardNumber(AppContext& ctx)
{
    MagCardReader& r = ctx.devices().magReader();
    // A failed opening has already shown its message and closed the port.
    if (!r.OpenMagCardReader())
        return std::nullopt;
    const QString text = r.ReadMagCard();
    r.CloseMagCardReader();
    // A card that reads as empty text counts as no number, just like a failed read.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool WriteMagCardNumber(AppContext& ctx, const QString& number)
{
    MagCardReader& r = ctx.devices().magReader();
    if (!r.OpenMagCardReader())
        return false;
    const bool ok = r.WriteMagCard(number);
    r.CloseMagCardReader();
    return ok;
}

namespace {

// Opens the contact reader and checks the card; false after the window's message.
bool openIcCard(AppContext& ctx, IcCardReader& r)
{
    if (!r.OpenIcReader()) {
        ctx.prompt().info(QStringLiteral("IC卡读写器初始化失败!"));
        return false;
    }
    // The status comes first, so an empty reader is never asked for a card kind. Either failure
    // gives the same request to insert a card.
    if (!r.IcReaderStatus() || !r.DetectIcCard()) {
        ctx.prompt().info(QStringLiteral("请插入SLE4442接触式IC卡!"));
        return false;
    }
    return true;
}

// Swallows a driver exception so that a failed close does not undo a finished read or write.
void closeIc(IcCardReader& r)
{
    try {
        r.CloseIcReader();
    } catch (...) {
        LogDeviceFailure(QStringLiteral("closing the IC card reader"));
    }
}

void closeRf(RfCardReader& r)
{
    try {
        r.CloseRfReader();
    } catch (...) {
        LogDeviceFailure(QStringLiteral("closing the contactless reader"));
    }
}

} // namespace

std::optional<QString> ReadIcCardNumber(AppContext& ctx)
{
    IcCardReader& r = ctx.devices().icReader();
    std::optional<QString> result;
    try {
        if (openIcCard(ctx, r))
            result = r.ReadIcZone(QStringLiteral("CardCode"));
    } catch (...) {
        // A driver fault is the failure of the read; the reader is still closed below.
        LogDeviceFailure(QStringLiteral("reading the IC card"));
        ctx.prompt().info(QStringLiteral("读卡失败!"));
        result.reset();
    }
    // Reached on every path, also when the reader did not open or the driver threw.
    closeIc(r);
    return result;
}

bool WriteIcCardNumber(AppContext& ctx, const QString& number)
{
    IcCardReader& r = ctx.devices().icReader();
    bool ok = false;
    try {
        if (openIcCard(ctx, r)) {
            ok = r.WriteIcZone(QStringLiteral("CardCode"), number);
            if (!ok)
                ctx.prompt().info(QStringLiteral("写卡失败!"));
        }
    } catch (...) {
        LogDeviceFailure(QStringLiteral("writing the IC card"));
        ctx.prompt().info(QStringLiteral("写卡失败!"));
        ok = false;
    }
    closeIc(r);
    return ok;
}

std::optional<QString> ReadRfCardNumber(AppContext& ctx, RfAuthText authText)
{
    RfCardReader& r = ctx.devices().rfReader();
    std::optional<QString> result;
    if (!r.OpenRfReader()) {
        ctx.prompt().info(QStringLiteral("IC卡读写器初始化失败!"));
    } else {
        qint32 serial = 0;
        // A separate flag, because serial still holds 0 after an exception and would otherwise
        // pass for a card number.
        bool fault = false;
        try {
            serial = r.RfSelectCard();
        } catch (...) {
            LogDeviceFailure(QStringLiteral("reading the contactless card"));
            fault = true;
        }
        // The fault is tested first, then the codes of RfSelectCard(); only what is left is a
        // serial number.
        if (fault)
            ctx.prompt().info(QStringLiteral("读卡失败!"));
        else if (serial == -1)
            ctx.prompt().info(QStringLiteral("请把M1感应IC卡放在感应机上!"));
        else if (serial == -2)
            ctx.prompt().info(QStringLiteral("装载M1感应IC卡密码出错!"));
        else if (serial == -3)
            ctx.prompt().info(authText == RfAuthText::Card
                                  ? QStringLiteral("效验M1感应IC卡出错!")
                                  : QStringLiteral("效验M1感应IC卡密码出错!"));
        else
            result = QString::number(serial);
    }
    closeRf(r);
    return result;
}

std::optional<QString> ReadIcOrRfCardNumber(AppContext& ctx, RfAuthText authText)
{
    // The values are those of ConfiguredIcReader(); with no reader configured no device is touched
    // and the operator is sent to the settings.
    switch (ConfiguredIcReader(ctx)) {
    case 1:
        return ReadIcCardNumber(ctx);
    case 2:
        return ReadRfCardNumber(ctx, authText);
    default:
        ctx.prompt().info(QStringLiteral("请在系统管理的系统设置中配置IC卡读卡器!"));
        return std::nullopt;
    }
}

} // namespace korvane
