// Simulated card readers and ID-card reader that behave like the devices: a card is put
// on (or taken off) a reader by a test through the calls below, or by hand in a small
// INI file that the simulation reads again whenever it has changed:
//
//   [Readers]    Mag=y  Ic=y  Rf=y  IdCard=y        (n: the reader is not connected)
//   [MagCard]    Present=y  Track1=80001234  ...   Track5=
//   [IcCard]     Present=y  Kind=21  SecurityCode=FFFFFF  CardCode=  CardClient=  CardMoney=
//   [RfCard]     Present=y  Serial=FFFFFFF0  Key=FFFFFFFFFFFF
//   [IdCard]     Present=y  Name= Sex=1 Nation= Birth=yyyymmdd Address= Number= Authority=
//                ValidFrom=yyyymmdd ValidUntil=yyyymmdd Photo=picture file
//
// Kind is the card-kind code the contact reader reports (21 SLE4442, 2 AT24C02, ...).
// What the program writes onto a card is written back into the file.
#pragma once

#include "CardDrivers.h"
#include "IdCardReader.h"

#include <QDateTime>
#include <QImage>
#include <memory>
#include <optional>

namespace korvane {

class SimulatedDevices {
public:
    // cardFile: the watched file (empty: none); workDir: where the ID-card reader leaves
    // its photo file.
    SimulatedDevices(QString cardFile, QString workDir);
    ~SimulatedDevices();

    struct Readers {
        bool mag = true, ic = true, rf = true, idCard = true;
    } connected;
    // The readers the program's settings give to the simulation; the others never answer.
    Readers enabled;

    struct MagCard {
        bool present = false;
        QByteArray tracks[6]; // 1..5
    };
    struct IcCard {
        bool present = false;
        int kind = 21;
        QByteArray securityCode = QByteArray::fromHex("FFFFFF");
        int errorCounter = 3; // the card locks after three wrong codes
        bool verified = false;
        QByteArray memory = QByteArray(256, '\0');
    };
    struct RfCard {
        bool present = false;
        quint32 serial = 0;
        QByteArray key = QByteArray::fromHex("FFFFFFFFFFFF");
    };
    struct IdCard {
        bool present = false;
        IdCardHolder holder;
        QImage photo;
    };

    void putMagCard(int track, const QString& text);
    void removeMagCard();
    // securityCodeHex: six hex digits
    void putIcCard(int kind, const QString& securityCodeHex, const QString& cardCode = {});
    void removeIcCard();
    void putRfCard(quint32 serial, const QString& keyHex);
    void removeRfCard();
    void putIdCard(const IdCardHolder& holder, const QImage& photo);
    void removeIdCard();

    MagCard& magCard() { return m_mag; }
    IcCard& icCard() { return m_ic; }
    RfCard& rfCard() { return m_rf; }
    IdCard& idCard() { return m_id; }
    int beeps() const { return m_beeps; }

    // Reads the card file again when it changed since the last look.
    void sync();

    std::unique_ptr<MagStripeDriver> createMagDriver();
    std::unique_ptr<Sle4442Driver> createIcDriver();
    std::unique_ptr<MifareDriver> createRfDriver();
    std::unique_ptr<IdCardDriver> createIdCardDriver();

private:
    friend class SimMag;
    friend class SimIc;
    friend class SimRf;
    friend class SimReaderHandle;
    friend class SimIdCard;
    void load();
    void saveMag();
    void saveIc();
    void beep() { ++m_beeps; }

    QString m_file;
    QString m_workDir;
    // The file's bytes as last loaded: two writes within the clock's resolution leave the
    // same time and often the same size, so the content decides.
    std::optional<QByteArray> m_loaded;
    MagCard m_mag;
    IcCard m_ic;
    RfCard m_rf;
    IdCard m_id;
    int m_beeps = 0;
};

} // namespace korvane
