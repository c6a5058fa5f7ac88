/*
 * Plays four card readers in software, all working on the cards held by one SimulatedDevices
 * object. Cards come from an ini file or from the put and remove methods. Driver calls that run
 * sync() first pick up a changed file, and writes by the magnetic and contact readers are saved
 * back to it. The drivers keep a reference to the object that created them, so it must outlive
 * them.
 */
#include "SimulatedDevices.h"

#include "app/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

namespace korvane {

namespace {

// These three arrays share one index and must change together, along with the loops that run to 3.
// The zones lie back to back in the card memory: 48 + 16 = 64, 64 + 64 = 128, 128 + 16 = 144.
const char* const kSimZoneNames[] = {"CardCode", "CardClient", "CardMoney"};
const int kSimZoneAddress[] = {48, 64, 128};
const int kSimZoneLength[] = {16, 64, 16};

// An empty value gives the default. Otherwise only "y" or "Y" counts as true, so "yes" or "1"
// turns a flag off.
bool simFlag(const IniFile& ini, const char* section, const char* key, bool def)
{
    const QString v = ini.readString(QLatin1String(section), QLatin1String(key)).trimmed();
    if (v.isEmpty())
        return def;
    return v.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0;
}

QString simYesNo(bool on)
{
    return on ? QStringLiteral("y") : QStringLiteral("n");
}

QByteArray simZoneRead(const QByteArray& memory, int i)
{
    QByteArray bytes = memory.mid(kSimZoneAddress[i], kSimZoneLength[i]);
    // A zone's text ends at its first zero byte, or at the zone's full length if it has none.
    const int zero = bytes.indexOf('\0');
    return zero >= 0 ? bytes.left(zero) : bytes;
}

QImage simDefaultPhoto(const QString& name)
{
    QImage img(102, 126, QImage::Format_RGB32);
    img.fill(QColor(0xe8, 0xf0, 0xf8));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x6e, 0x88));
    p.drawEllipse(QPoint(51, 48), 22, 26);
    // The shape reaches down to 84 + 60 = 144, past the image height of 126, so its rounded lower
    // edge is cut off and it reads as shoulders.
    p.drawRoundedRect(QRect(14, 84, 74, 60), 30, 30);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 100, 102, 20), Qt::AlignCenter, name);
    return img;
}

} // namespace

// The handle of a card reader on a serial port: base + port once opened at the reader's
// own speed, valid until the exit call.
class SimReaderHandle {
public:
    int open(bool ready, int port, int baud, int readerBaud, int base)
    {
        // Ports count from 0 here, while the magnetic reader's settings string counts from 1. A
        // refused open leaves an earlier handle valid.
        if (!ready || port < 0 || port > 3 || baud != readerBaud)
            return -1;
        // The base tells the readers apart: port 2 gives 0x102 on the contact reader and 0x202 on
        // the contactless one, so neither accepts the other's handle.
        m_handle = base + port;
        return m_handle;
    }
    // Zero stands for closed in m_handle, so a caller's handle of 0 must be refused before the
    // comparison.
    bool valid(int handle) const { return handle > 0 && handle == m_handle; }
    int beep(int handle, SimulatedDevices& sim) const
    {
        if (!valid(handle))
            return -1;
        sim.beep();
        return 0;
    }
    int close(int handle)
    {
        if (!valid(handle))
            return -1;
        m_handle = 0;
        return 0;
    }

private:
    int m_handle = 0;
};

// Magnetic reader: a swiped card is read or written on the track asked for.
class SimMag : public MagStripeDriver {
public:
    explicit SimMag(SimulatedDevices& sim) : m_sim(sim) {}
    int initCom(const QString& settings) override
    {
        m_sim.sync();
        static const QRegularExpression valid(QStringLiteral("^[1-4],9600,n,8,1$"));
        // Assigned on failure as well, so unsuitable settings also close a port that was open. A
        // string such as "2,9600,n,8,1" is accepted.
        m_open = (m_sim.connected.mag && m_sim.enabled.mag) && valid.match(settings).hasMatch();
        return m_open ? 1 : 0;
    }
    int writeCard(const QByteArray& text, int track) override
    {
        m_sim.sync();
        // The track number indexes the array directly, so its range has to be checked first.
        if (!m_open || !m_sim.m_mag.present || track < 1 || track > 5)
            return 0;
        m_sim.m_mag.tracks[track] = text;
        m_sim.saveMag();
        return 1;
    }
    int readCard(QByteArray& text, int track) override
    {
        m_sim.sync();
        // An empty track counts as a failed read, and text is then left as the caller passed it.
        if (!m_open || !m_sim.m_mag.present || track < 1 || track > 5 ||
            m_sim.m_mag.tracks[track].isEmpty())
            return 0;
        // Hands out at most 256 bytes, although writeCard stores its text uncut.
        text = m_sim.m_mag.tracks[track].left(256);
        return 1;
    }
    void closeCom() override { m_open = false; }

private:
    SimulatedDevices& m_sim;
    bool m_open = false;
};

// Contact reader with an SLE4442 card: reading is free, writing needs the presented code,
// three wrong codes lock the card.
class SimIc : public Sle4442Driver {
public:
    explicit SimIc(SimulatedDevices& sim) : m_sim(sim) {}
    int autoInit(int port, int baud) override
    {
        m_sim.sync();
        return m_handle.open(m_sim.connected.ic && m_sim.enabled.ic, port, baud, 9600, 0x100);
    }
    int getStatus(int handle, qint16& status) override
    {
        m_sim.sync();
        if (!valid(handle))
            return -1;
        // The status and the return value agree: 0 with a card, 1 without one. With an invalid
        // handle the result is -1 and status is not written.
        status = m_sim.m_ic.present ? 0 : 1;
        return m_sim.m_ic.present ? 0 : 1;
    }
    int chkCard(int handle) override
    {
        m_sim.sync();
        if (!valid(handle) || !m_sim.m_ic.present)
            return 0;
        // Gives the kind number of the card, of which is4442 accepts only 21; 0 means no card or
        // no valid handle.
        return m_sim.m_ic.kind;
    }
    int csc4442(int handle, int length, const QByteArray& code) override
    {
        SimulatedDevices::IcCard& c = m_sim.m_ic;
        // A used-up counter refuses even the right code.
        if (!is4442(handle) || length != 3 || c.errorCounter <= 0)
            return 1;
        if (code.left(3) == c.securityCode) {
            c.verified = true;
            // A right code restores all attempts. From 3, three wrong codes in a row count 2, 1, 0
            // and the card is then locked.
            c.errorCounter = 3;
            return 0;
        }
        // A wrong code also withdraws an earlier verification, so writing stops until the right
        // code is presented.
        c.verified = false;
        --c.errorCounter;
        return 1;
    }
    int srd4442(int handle, int address, int length, QByteArray& data) override
    {
        // The range must end within 256 bytes: address 250 with length 6 is read, with length 7 it
        // is refused.
        if (!is4442(handle) || address < 0 || length < 0 || address + length > 256)
            return 1;
        data = m_sim.m_ic.memory.mid(address, length);
        return 0;
    }
    int swr4442(int handle, int address, int length, const QByteArray& data) override
    {
        SimulatedDevices::IcCard& c = m_sim.m_ic;
        // The first 32 bytes cannot be written even after the right code. Data shorter than length
        // is refused because the replace below would then shrink the memory and shift all that
        // follows.
        if (!is4442(handle) || !c.verified || address < 32 || length < 0 ||
            address + length > 256 || data.size() < length)
            return 1;
        c.memory.replace(address, length, data.left(length));
        m_sim.saveIc();
        return 0;
    }
    int beep(int handle, int time) override { return m_handle.beep(handle, m_sim); }
    int icExit(int handle) override { return m_handle.close(handle); }

private:
    bool valid(int handle) const { return m_handle.valid(handle); }
    bool is4442(int handle) const
    {
        return valid(handle) && m_sim.m_ic.present && m_sim.m_ic.kind == 21;
    }
    SimulatedDevices& m_sim;
    SimReaderHandle m_handle;
};

// Contactless reader: a card in the field answers with its serial number once sector 0
// has accepted the loaded key.
class SimRf : public MifareDriver {
public:
    explicit SimRf(SimulatedDevices& sim) : m_sim(sim) {}
    int rfInit(int port, int baud) override
    {
        m_sim.sync();
        // Opens only at 115200 baud, where the contact reader wants 9600.
        return m_handle.open(m_sim.connected.rf && m_sim.enabled.rf, port, baud, 115200, 0x200);
    }
    int rfCard(int handle, int mode, quint32& serial) override
    {
        m_sim.sync();
        if (!valid(handle) || !m_sim.m_rf.present)
            return 1;
        serial = m_sim.m_rf.serial;
        // Finding the card marks it as selected, which rfAuthentication requires; rfHalt takes the
        // mark away, so the card must be found again before the next authentication.
        m_selected = true;
        return 0;
    }
    int rfLoadKeyHex(int handle, int mode, int sector, const QString& keyHex) override
    {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{12}$"));
        if (!valid(handle) || sector != 0 || !hex.match(keyHex).hasMatch())
            return 1;
        // Twelve hex digits make 6 bytes, so a card whose key has another length refuses every
        // loaded key. Loading needs no card; the comparison happens in rfAuthentication.
        m_key = QByteArray::fromHex(keyHex.toLatin1());
        return 0;
    }
    int rfAuthentication(int handle, int mode, int sector) override
    {
        if (!valid(handle) || !m_selected || !m_sim.m_rf.present || sector != 0 ||
            m_key != m_sim.m_rf.key)
            return 1;
        return 0;
    }
    int rfBeep(int handle, int time) override { return m_handle.beep(handle, m_sim); }
    int rfHalt(int handle) override
    {
        m_selected = false;
        return valid(handle) ? 0 : -1;
    }
    int rfReset(int handle, int ms) override { return valid(handle) ? 0 : -1; }
    int rfExit(int handle) override { return m_handle.close(handle); }

private:
    bool valid(int handle) const { return m_handle.valid(handle); }
    SimulatedDevices& m_sim;
    SimReaderHandle m_handle;
    bool m_selected = false;
    QByteArray m_key;
};

// ID-card reader: the holder record, and the photo as a bitmap file the driver owns.
class SimIdCard : public IdCardDriver {
public:
    explicit SimIdCard(SimulatedDevices& sim) : m_sim(sim) {}
    bool load() override { return true; }
    int openPort(int port) override
    {
        m_sim.sync();
        // The outcome is reported but not stored: the calls below look at the card and not at
        // whether a port was opened.
        return (m_sim.connected.idCard && m_sim.enabled.idCard) && port == IdCardPort ? 0 : 1;
    }
    int closePort(int port) override { return 0; }
    int startFindIDCard(int port) override { return m_sim.m_id.present ? 0 : 1; }
    int selectIDCard(int port) override { return m_sim.m_id.present ? 0 : 1; }
    int readMsg(int port, QByteArray& record) override
    {
        m_sim.sync();
        if (!m_sim.m_id.present || !QDir().mkpath(m_sim.m_workDir))
            return 1;
        // Works on a copy, so the path of the photo file does not end up in the simulated card.
        IdCardHolder h = m_sim.m_id.holder;
        h.photoFile = QDir(m_sim.m_workDir).filePath(QStringLiteral("zp.bmp"));
        const QImage photo = m_sim.m_id.photo.isNull() ? simDefaultPhoto(h.name) : m_sim.m_id.photo;
        if (!photo.save(h.photoFile, "BMP"))
            return 1;
        // Remembered only after the file was written, for delPhotoFile to remove.
        m_photo = h.photoFile;
        // Going through the record cuts long values to their field, so a name keeps at most 32
        // bytes.
        record = h.toRecord();
        return 0;
    }
    int sendSound(int kind) override
    {
        m_sim.beep();
        return 0;
    }
    int delPhotoFile() override
    {
        if (!m_photo.isEmpty())
            QFile::remove(m_photo);
        // Forgotten after the removal, so a second call does nothing and still reports success.
        m_photo.clear();
        return 0;
    }

private:
    SimulatedDevices& m_sim;
    QString m_photo;
};

SimulatedDevices::SimulatedDevices(QString cardFile, QString workDir)
    : m_file(std::move(cardFile)), m_workDir(std::move(workDir))
{
    // Loads the file's cards at once. Without a file name this does nothing, and cards then come
    // from the put methods alone.
    sync();
}

SimulatedDevices::~SimulatedDevices() = default;

void SimulatedDevices::putMagCard(int track, const QString& text)
{
    // Starts from a new card, so tracks of the previous one do not show through. The card is
    // placed in memory only, and the next load() replaces it with what the file says.
    m_mag = MagCard();
    m_mag.present = true;
    if (track >= 1 && track <= 5)
        m_mag.tracks[track] = text.toLatin1();
}

void SimulatedDevices::removeMagCard()
{
    m_mag = MagCard();
}

void SimulatedDevices::putIcCard(int kind, const QString& securityCodeHex, const QString& cardCode)
{
    m_ic = IcCard();
    m_ic.present = true;
    m_ic.kind = kind;
    // Six hex digits make the 3 bytes csc4442 compares; further digits are dropped.
    m_ic.securityCode = QByteArray::fromHex(securityCodeHex.toLatin1()).left(3);
    const QByteArray code = cardCode.toLatin1().left(16);
    // Writes the card code into the zone at 48, cut to its 16 bytes. As many bytes are replaced as
    // inserted, so the memory keeps its size.
    m_ic.memory.replace(48, code.size(), code);
}

void SimulatedDevices::removeIcCard()
{
    m_ic = IcCard();
}

void SimulatedDevices::putRfCard(quint32 serial, const QString& keyHex)
{
    m_rf = RfCard();
    m_rf.present = true;
    m_rf.serial = serial;
    m_rf.key = QByteArray::fromHex(keyHex.toLatin1());
}

void SimulatedDevices::removeRfCard()
{
    m_rf = RfCard();
}

void SimulatedDevices::putIdCard(const IdCardHolder& holder, const QImage& photo)
{
    // Unlike the other put methods this sets each of the three members itself, so a member added
    // to IdCard would keep its old value here.
    m_id.present = true;
    m_id.holder = holder;
    m_id.photo = photo;
}

void SimulatedDevices::removeIdCard()
{
    m_id = IdCard();
}

void SimulatedDevices::sync()
{
    if (m_file.isEmpty())
        return;
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    // Compares the content and not a time stamp, so saving the file unchanged does not reset the
    // cards. A file that cannot be read leaves the cards as they are.
    if (m_loaded == bytes)
        return;
    m_loaded = bytes;
    load();
}

// Rebuilds every card whichever section changed, so cards placed by the put methods are replaced
// as well. Only a verified contact card carries state over.
void SimulatedDevices::load()
{
    const IniFile ini(m_file);
    // An empty entry counts as connected for a reader but as absent for a card.
    connected.mag = simFlag(ini, "Readers", "Mag", true);
    connected.ic = simFlag(ini, "Readers", "Ic", true);
    connected.rf = simFlag(ini, "Readers", "Rf", true);
    connected.idCard = simFlag(ini, "Readers", "IdCard", true);

    m_mag = MagCard();
    m_mag.present = simFlag(ini, "MagCard", "Present", false);
    for (int t = 1; t <= 5; ++t)
        m_mag.tracks[t] =
            ini.readString(QStringLiteral("MagCard"), QStringLiteral("Track%1").arg(t)).toLatin1();

    const bool icPresent = simFlag(ini, "IcCard", "Present", false);
    // The same card stays verified across a reload caused by its own write-back.
    const bool keepVerified = m_ic.present && icPresent && m_ic.verified;
    // Has to be taken before the card is replaced on the next line.
    const int counter = m_ic.errorCounter;
    m_ic = IcCard();
    m_ic.present = icPresent;
    bool ok = false;
    const int kind = ini.readString(QStringLiteral("IcCard"), QStringLiteral("Kind")).toInt(&ok);
    // Without a readable number the card is of kind 21, the one the SLE4442 calls work on.
    m_ic.kind = ok ? kind : 21;
    const QString code = ini.readString(QStringLiteral("IcCard"), QStringLiteral("SecurityCode"));
    // A blank entry keeps the code a new IcCard starts with.
    if (!code.trimmed().isEmpty())
        m_ic.securityCode = QByteArray::fromHex(code.trimmed().toLatin1()).left(3);
    for (int i = 0; i < 3; ++i) {
        // Cut to the zone's length so that a long text cannot run into the next zone.
        const QByteArray text =
            ini.readString(QStringLiteral("IcCard"), QLatin1String(kSimZoneNames[i]))
                .toLatin1()
                .left(kSimZoneLength[i]);
        m_ic.memory.replace(kSimZoneAddress[i], text.size(), text);
    }
    // Restored last, onto the finished card. A card that was not verified starts with the counter
    // of a new IcCard instead.
    if (keepVerified) {
        m_ic.verified = true;
        m_ic.errorCounter = counter;
    }

    m_rf = RfCard();
    m_rf.present = simFlag(ini, "RfCard", "Present", false);
    // Read as hexadecimal: "1A2B" gives 6699. Text that is no hex number gives 0; ok is not looked
    // at here.
    m_rf.serial = ini.readString(QStringLiteral("RfCard"), QStringLiteral("Serial"))
                      .trimmed()
                      .toUInt(&ok, 16);
    const QString key = ini.readString(QStringLiteral("RfCard"), QStringLiteral("Key")).trimmed();
    if (!key.isEmpty())
        m_rf.key = QByteArray::fromHex(key.toLatin1());

    m_id = IdCard();
    m_id.present = simFlag(ini, "IdCard", "Present", false);
    auto id = [&](const char* k) {
        return ini.readString(QStringLiteral("IdCard"), QLatin1String(k)).trimmed();
    };
    m_id.holder.name = id("Name");
    m_id.holder.sexCode = id("Sex");
    m_id.holder.nation = id("Nation");
    m_id.holder.birth = id("Birth");
    m_id.holder.address = id("Address");
    m_id.holder.number = id("Number");
    m_id.holder.authority = id("Authority");
    m_id.holder.validFrom = id("ValidFrom");
    m_id.holder.validUntil = id("ValidUntil");
    const QString photo = id("Photo");
    // A relative path is taken from the ini file's folder and not from the working directory. An
    // image that cannot be loaded stays null, and readMsg then draws the default photo.
    if (!photo.isEmpty())
        m_id.photo =
            QImage(QFileInfo(photo).isAbsolute() ? photo
                                                 : QFileInfo(m_file).absoluteDir().filePath(photo));
}

void SimulatedDevices::saveMag()
{
    if (m_file.isEmpty())
        return;
    IniFile ini(m_file);
    // The values are collected and handed over in one call. The file's bytes then differ from
    // m_loaded if something changed, and the next sync() reads the card back from it.
    QList<QPair<QString, QString>> values{{QStringLiteral("Present"), simYesNo(m_mag.present)}};
    for (int t = 1; t <= 5; ++t)
        values.append({QStringLiteral("Track%1").arg(t), QString::fromLatin1(m_mag.tracks[t])});
    ini.writeStrings(QStringLiteral("MagCard"), values);
}

void SimulatedDevices::saveIc()
{
    if (m_file.isEmpty())
        return;
    IniFile ini(m_file);
    QList<QPair<QString, QString>> values;
    // Saves the text of the three zones, bytes 48 to 143. Other bytes written to the card exist in
    // memory only, until the next load() builds a new card.
    for (int i = 0; i < 3; ++i)
        values.append(
            {QLatin1String(kSimZoneNames[i]), QString::fromLatin1(simZoneRead(m_ic.memory, i))});
    ini.writeStrings(QStringLiteral("IcCard"), values);
}

std::unique_ptr<MagStripeDriver> SimulatedDevices::createMagDriver()
{
    // Each call makes a driver with its own open state, while the cards are shared through this
    // object. The same goes for the contact and contactless readers below.
    return std::make_unique<SimMag>(*this);
}

std::unique_ptr<Sle4442Driver> SimulatedDevices::createIcDriver()
{
    return std::make_unique<SimIc>(*this);
}

std::unique_ptr<MifareDriver> SimulatedDevices::createRfDriver()
{
    return std::make_unique<SimRf>(*this);
}

std::unique_ptr<IdCardDriver> SimulatedDevices::createIdCardDriver()
{
    // The driver remembers its own photo file, so delPhotoFile on one driver does not act on a
    // photo another has written.
    return std::make_unique<SimIdCard>(*this);
}

} // namespace korvane
