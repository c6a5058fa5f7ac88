// The three card-reader drivers as the readers' units call them: one interface per reader
// family, with the calls, result codes and buffers of the vendor drivers. A backend
// implements them (the simulated readers here); the units in CardReaders.h put the
// settings, card kinds, zones and messages on top. A driver may throw; the units treat an
// exception as the failure of that call.
#pragma once

#include <QByteArray>
#include <QString>

namespace korvane {

// Magnetic-stripe reader/writer on a serial port. Results: 1 success, anything else failure.
class MagStripeDriver {
public:
    virtual ~MagStripeDriver() = default;
    // settings: "<port>,9600,n,8,1"
    virtual int initCom(const QString& settings) = 0;
    virtual int writeCard(const QByteArray& text, int track) = 0;
    // Fills text with the track's bytes (at most 256).
    virtual int readCard(QByteArray& text, int track) = 0;
    virtual void closeCom() = 0;
};

// Contact memory-card reader (SLE4442 and other memory cards). Results: 0 success.
class Sle4442Driver {
public:
    virtual ~Sle4442Driver() = default;
    // A handle greater than 0, or a negative error.
    virtual int autoInit(int port, int baud) = 0;
    // 0 when a card sits in the reader.
    virtual int getStatus(int handle, qint16& status) = 0;
    // The card-kind code of the inserted card; 0 unknown (or no card).
    virtual int chkCard(int handle) = 0;
    // Presents the three-byte programmable security code.
    virtual int csc4442(int handle, int length, const QByteArray& code) = 0;
    virtual int srd4442(int handle, int address, int length, QByteArray& data) = 0;
    // Needs a presented security code.
    virtual int swr4442(int handle, int address, int length, const QByteArray& data) = 0;
    virtual int beep(int handle, int time) = 0;
    virtual int icExit(int handle) = 0;
};

// Contactless Mifare reader. Results: 0 success.
class MifareDriver {
public:
    virtual ~MifareDriver() = default;
    virtual int rfInit(int port, int baud) = 0;
    // Selects one card in the field and gives its 32-bit serial number.
    virtual int rfCard(int handle, int mode, quint32& serial) = 0;
    virtual int rfLoadKeyHex(int handle, int mode, int sector, const QString& keyHex) = 0;
    virtual int rfAuthentication(int handle, int mode, int sector) = 0;
    virtual int rfBeep(int handle, int time) = 0;
    virtual int rfHalt(int handle) = 0;
    virtual int rfReset(int handle, int ms) = 0;
    virtual int rfExit(int handle) = 0;
};

} // namespace korvane
