/*
 * Converts the ID-card reader's fixed-offset record to an IdCardHolder and back, and puts a driver
 * library loaded at run time behind IdCardDriver. One field table serves both directions, so
 * decoding and encoding cannot drift apart in their offsets. The library backend needs a
 * successful load() first; until then its other calls return -1 without touching the library. The
 * bytes readMsg delivers have the layout fromRecord takes.
 */
#include "IdCardReader.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

namespace korvane {

namespace {

struct Field {
    int offset;
    int length;
    QString IdCardHolder::*member;
};

// Each field starts where the one before it ends, for example birth at 36 + 6 = 42 and address at
// 42 + 18 = 60. The last ends at 220 + 18 = 238; bytes 238 to 275 belong to no field and stay zero
// in toRecord().
const Field kFields[] = {
    {0, 32, &IdCardHolder::name},         {32, 4, &IdCardHolder::sexCode},
    {36, 6, &IdCardHolder::nation},       {42, 18, &IdCardHolder::birth},
    {60, 72, &IdCardHolder::address},     {132, 38, &IdCardHolder::number},
    {170, 32, &IdCardHolder::authority},  {202, 18, &IdCardHolder::validFrom},
    {220, 18, &IdCardHolder::validUntil},
};
// The photo path runs to the very end of the record: 276 + 255 = 531 = RecordSize.
constexpr int kPhotoOffset = 276;
constexpr int kPhotoLength = 255;

// The driver writes the machine's single-byte code page, which is GB18030 on the
// venues' machines.
QString decodeField(const QByteArray& record, int offset, int length)
{
    QByteArray bytes = record.mid(offset, length);
    // Text ends at the first zero byte; a field filled to its full width has none and is taken
    // whole.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QStringDecoder gb("GB18030");
    return QString(gb(bytes)).trimmed();
}

void encodeField(QByteArray& record, int offset, int length, const QByteArray& bytes)
{
    // Exactly as many bytes are replaced as are written, so the record keeps its size and later
    // offsets stay put. Shorter text leaves zeros behind it, which decodeField takes as the end.
    const QByteArray cut = bytes.left(length);
    record.replace(offset, cut.size(), cut);
}

// Resolved entry points of the reader library.
class LibraryIdCardDriver : public IdCardDriver {
public:
    LibraryIdCardDriver(QString programDir, QString name)
        : m_dir(std::move(programDir)), m_name(std::move(name))
    {
    }

    bool load() override
    {
        if (m_ready)
            return true;
        // Checked before the path is built, because filePath() would follow such a name out of the
        // folder. The colon rules out drive prefixes and the leading dot rules out names such as
        // "..".
        if (m_name.isEmpty() || m_name.contains(u'/') || m_name.contains(u'\\') ||
            m_name.contains(u':') || m_name.startsWith(u'.'))
            return false;
        m_lib.setFileName(QDir(m_dir).filePath(m_name));
        if (!m_lib.load())
            return false;
        m_open = reinterpret_cast<PortFn>(m_lib.resolve("Syn_OpenPort"));
        m_close = reinterpret_cast<PortFn>(m_lib.resolve("Syn_ClosePort"));
        m_find = reinterpret_cast<FindFn>(m_lib.resolve("Syn_StartFindIDCard"));
        m_select = reinterpret_cast<FindFn>(m_lib.resolve("Syn_SelectIDCard"));
        m_read = reinterpret_cast<ReadFn>(m_lib.resolve("Syn_ReadMsg"));
        m_sound = reinterpret_cast<PortFn>(m_lib.resolve("Syn_SendSound"));
        m_delPhoto = reinterpret_cast<VoidFn>(m_lib.resolve("Syn_DelPhotoFile"));
        // One missing entry point leaves the driver not ready, so the wrappers below need to test
        // m_ready alone and not their own pointer. A later load() then tries again.
        m_ready = m_open && m_close && m_find && m_select && m_read && m_sound && m_delPhoto;
        return m_ready;
    }
    int openPort(int port) override { return m_ready ? m_open(port) : -1; }
    int closePort(int port) override { return m_ready ? m_close(port) : -1; }
    int startFindIDCard(int port) override
    {
        // The library function is given somewhere to write; the interface does not pass those
        // bytes on.
        unsigned char buf[4] = {};
        return m_ready ? m_find(port, buf, 0) : -1;
    }
    int selectIDCard(int port) override
    {
        unsigned char buf[4] = {};
        return m_ready ? m_select(port, buf, 0) : -1;
    }
    int readMsg(int port, QByteArray& record) override
    {
        if (!m_ready)
            return -1;
        // Room beyond the record in case a driver writes a little more than it says.
        record = QByteArray(IdCardHolder::RecordSize + 512, '\0');
        const int rc = m_read(port, 0, reinterpret_cast<unsigned char*>(record.data()));
        // The size is cut to 531 whatever the driver returned, so a full-sized record is no sign
        // of success; only rc is.
        record.truncate(IdCardHolder::RecordSize);
        return rc;
    }
    int sendSound(int kind) override { return m_ready ? m_sound(kind) : -1; }
    int delPhotoFile() override { return m_ready ? m_delPhoto() : -1; }

private:
    using PortFn = int (*)(int);
    using FindFn = int (*)(int, unsigned char*, int);
    using ReadFn = int (*)(int, int, unsigned char*);
    using VoidFn = int (*)();

    QString m_dir, m_name;
    QLibrary m_lib;
    bool m_ready = false;
    PortFn m_open = nullptr, m_close = nullptr, m_sound = nullptr;
    FindFn m_find = nullptr, m_select = nullptr;
    ReadFn m_read = nullptr;
    VoidFn m_delPhoto = nullptr;
};

} // namespace

IdCardHolder IdCardHolder::fromRecord(const QByteArray& record)
{
    // A short record is filled up with zeros, so fields beyond its end come out empty. Bytes
    // beyond RecordSize are not looked at.
    QByteArray full = record;
    if (full.size() < RecordSize)
        full.append(QByteArray(RecordSize - full.size(), '\0'));
    IdCardHolder h;
    for (const Field& f : kFields)
        h.*f.member = decodeField(full, f.offset, f.length);
    QByteArray path = full.mid(kPhotoOffset, kPhotoLength);
    const int zero = path.indexOf('\0');
    if (zero >= 0)
        path.truncate(zero);
    // The path goes through the platform's file name encoding and not GB18030, matching encodeName
    // in toRecord().
    h.photoFile = QFile::decodeName(path).trimmed();
    return h;
}

QByteArray IdCardHolder::toRecord() const
{
    QByteArray record(RecordSize, '\0');
    QStringEncoder gb("GB18030");
    for (const Field& f : kFields)
        encodeField(record, f.offset, f.length, gb(this->*f.member));
    encodeField(record, kPhotoOffset, kPhotoLength, QFile::encodeName(photoFile));
    return record;
}

std::unique_ptr<IdCardDriver> createLibraryIdCardDriver(const QString& programDir,
                                                        const QString& libraryName)
{
    return std::make_unique<LibraryIdCardDriver>(programDir, libraryName);
}

} // namespace korvane
