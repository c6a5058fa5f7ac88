// The resident-ID-card reader: the entry points of its driver library as one interface,
// the holder record the driver fills, and a backend that loads the library, only ever
// from the program's own folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace korvane {

// The port number every call of the reader takes first.
constexpr int IdCardPort = 1001;

class IdCardDriver {
public:
    virtual ~IdCardDriver() = default;
    // Loads the driver and resolves its entry points; false when that is not possible.
    // Once loaded it stays loaded.
    virtual bool load() = 0;
    virtual int openPort(int port) = 0; // 0 success
    virtual int closePort(int port) = 0;
    virtual int startFindIDCard(int port) = 0;
    virtual int selectIDCard(int port) = 0;
    // Fills the holder record (HolderRecordSize bytes); 0 success.
    virtual int readMsg(int port, QByteArray& record) = 0;
    virtual int sendSound(int kind) = 0;
    virtual int delPhotoFile() = 0;
};

// The holder record: single-byte text fields at fixed offsets.
struct IdCardHolder {
    QString name;
    QString sexCode;
    QString nation;
    QString birth; // yyyymmdd
    QString address;
    QString number;
    QString authority;
    QString validFrom;  // yyyymmdd
    QString validUntil; // yyyymmdd, or a word for a card without end
    QString photoFile;  // written by the driver

    static constexpr int RecordSize = 531;
    static IdCardHolder fromRecord(const QByteArray& record);
    QByteArray toRecord() const;
};

// Loads <program folder>/<name> (the platform's library suffix added). A name holding a
// folder is refused, so no library is ever taken from elsewhere.
std::unique_ptr<IdCardDriver> createLibraryIdCardDriver(const QString& programDir,
                                                        const QString& libraryName);

} // namespace korvane
