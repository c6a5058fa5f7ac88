/*
 * Runs the card readers against simulated devices, or against drivers that fault on purpose, and
 * checks returned numbers, card memory, messages shown to the user and logged lines. Each test
 * works on a fresh TestApp whose ini selects the simulated backend. A test typically writes the
 * Report settings, puts a card on the simulation, calls a reader class or one of the free read and
 * write functions, and then compares the messages the prompt has collected. Fault tests hand a
 * throwing driver to ctx().devices() before they ask for the reader. Slots ending in _data supply
 * the rows for the slot of the same name.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "devices/Devices.h"
#include "devices/SimulatedDevices.h"
#include "devices/VisualCard.h"

#include <QFile>
#include <QTest>
#include <stdexcept>

using namespace korvane;
using korvane::test::TestApp;

namespace {

// A magnetic driver whose every call throws, as a crashing vendor driver would.
class ThrowingMag : public MagStripeDriver {
public:
    // Opening, writing, reading and closing all throw, so a test can also see what happens when
    // the closing that follows a failed opening faults in its turn.
    int initCom(const QString&) override { throw std::runtime_error("driver fault"); }
    int writeCard(const QByteArray&, int) override { throw std::runtime_error("driver fault"); }
    int readCard(QByteArray&, int) override { throw std::runtime_error("driver fault"); }
    void closeCom() override { throw std::runtime_error("driver fault"); }
};

// Faults in rfInit and rfHalt; the other calls return plain codes, so a test that opens the reader
// meets the exception in the initialisation.
class ThrowingRf : public MifareDriver {
public:
    int rfInit(int, int) override { throw std::runtime_error("driver fault"); }
    int rfCard(int, int, quint32&) override { return 1; }
    int rfLoadKeyHex(int, int, int, const QString&) override { return 1; }
    int rfAuthentication(int, int, int) override { return 1; }
    int rfBeep(int, int) override { return 0; }
    int rfHalt(int) override { throw std::runtime_error("driver fault"); }
    int rfReset(int, int) override { return 0; }
    int rfExit(int) override { return 0; }
};

// A contact reader that opens and finds an SLE4442 card, then faults on reading it.
class FaultyReadIc : public Sle4442Driver {
public:
    // Number of icExit calls. A test requires exactly one for an operation, which rules out both a
    // reader left open and a second closing.
    int exits = 0;
    int autoInit(int, int) override { return 1; }
    int getStatus(int, qint16&) override { return 0; }
    // 21 is the kind code that cardKindText names SLE4442卡, so detection accepts the card and the
    // operation goes on until it reaches the throwing read or write.
    int chkCard(int) override { return 21; }
    // The code check has to pass: a write without a verified code is refused, and swr4442 would
    // then not be reached.
    int csc4442(int, int, const QByteArray&) override { return 0; }
    int srd4442(int, int, int, QByteArray&) override { throw std::runtime_error("driver fault"); }
    int swr4442(int, int, int, const QByteArray&) override
    {
        throw std::runtime_error("driver fault");
    }
    int beep(int, int) override { return 0; }
    // The comma expression counts the call first and then yields 0 as the driver's result.
    int icExit(int) override { return ++exits, 0; }
};

// A visual-card device whose port opens and whose reading command faults.
class FaultyVisualCard : public VisualCardDriver {
public:
    // Belongs to the test, not to the driver. The driver itself is handed over to the devices by
    // unique_ptr, so the test watches the port through this flag instead of through the object.
    bool* open_;
    explicit FaultyVisualCard(bool* open) : open_(open) {}
    // Sets the flag and returns true in one step, since the value of the assignment is the result.
    bool open(int) override { return *open_ = true; }
    void command(int code, const QString&) override
    {
        // Other codes pass quietly, so the fault strikes in the middle of a reading, when the port
        // is already open and has to be closed again.
        if (code == 34)
            throw std::runtime_error("driver fault");
    }
    int state() override { return 0; }
    QString rxString() override { return {}; }
    void close() override { *open_ = false; }
};

// Lives at namespace scope because qInstallMessageHandler takes a plain function pointer, which
// cannot carry a list of its own.
QStringList g_logged;
// While this handler is installed, messages go into the list and are not printed, as the previous
// handler is not called.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    g_logged << msg;
}

} // namespace

// Qt Test runs init and cleanup around each row of a data-driven slot too, so cards, settings,
// replaced drivers and shown messages of one row do not reach the next.
class TstCardReaders : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;

    // Valid between init and cleanup, as m_app is null outside them.
    AppContext& ctx() { return m_app->ctx(); }
    // Writes the section that holds JinCardCom, JinCardTrack and JinCardPwd. Some tests call it
    // again between two operations to change the code that is presented to the card.
    void report(const QList<QPair<QString, QString>>& values)
    {
        ctx().ini().writeStrings(QStringLiteral("Report"), values);
    }
    SimulatedDevices& sim()
    {
        SimulatedDevices* s = ctx().devices().simulation();
        // The pointer is null when no simulated backend is configured, which magneticNotConfigured
        // relies on. Throwing here ends a test with a readable text instead of a null access.
        if (!s)
            throw std::runtime_error("simulation not configured");
        return *s;
    }
    // Texts in the order they were shown since the app was built or the prompt last cleared;
    // comparing the whole list therefore also catches surplus messages.
    QStringList messages() const { return m_app->prompt.texts(); }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TestApp>();
        // Selects the backend before a test first asks for the devices; sim() would throw without
        // it.
        ctx().ini().writeStrings(QStringLiteral("Devices"),
                                 {{QStringLiteral("CardReader"), QStringLiteral("sim")}});
    }
    void cleanup() { m_app.reset(); }

    // Names are matched without regard to case or surrounding blanks. The magnetic settings begin
    // with the port number as written, while the IC port counts from zero: " com4 " gives
    // "4,9600,n,8,1" and 3.
    void portAndTrackSettings_data()
    {
        QTest::addColumn<QString>("com");
        QTest::addColumn<QString>("magSettings");
        QTest::addColumn<int>("icPort");
        QTest::newRow("COM2 upper case") << "COM2"
                                         << "2,9600,n,8,1" << 1;
        QTest::newRow("com1") << "com1"
                              << "1,9600,n,8,1" << 0;
        QTest::newRow("com4 padded") << " com4 "
                                     << "4,9600,n,8,1" << 3;
        // A name that is not translated comes back unchanged, case included. Its IC port is 0, the
        // same value as for com1, so the number alone does not tell the two apart.
        QTest::newRow("com9 handed over") << "com9"
                                          << "com9" << 0;
        QTest::newRow("Com9 keeps case") << "Com9"
                                         << "Com9" << 0;
        QTest::newRow("empty") << ""
                               << "" << 0;
    }
    void portAndTrackSettings()
    {
        QFETCH(QString, com);
        QFETCH(QString, magSettings);
        QFETCH(int, icPort);
        QCOMPARE(cardsettings::magPortSettings(com), magSettings);
        QCOMPARE(cardsettings::icPort(com), icPort);
    }

    // 3 and 5 are taken as they are, while 6, 0, an empty setting and a word all fall back to
    // track 1.
    void trackSetting_data()
    {
        QTest::addColumn<QString>("track");
        QTest::addColumn<int>("used");
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("5") << "5" << 5;
        QTest::newRow("6") << "6" << 1;
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("word") << "two" << 1;
    }
    void trackSetting()
    {
        QFETCH(QString, track);
        QFETCH(int, used);
        QCOMPARE(cardsettings::magTrack(track), used);
    }

    // Open, write, read back and close on the configured track of a swiped card.
    void magneticWriteAndRead()
    {
        // Track 2 differs from the fallback track 1, so a setting that was ignored would show in
        // the two track checks below.
        report({{"JinCardCom", "COM2"}, {"JinCardTrack", "2"}});
        sim().putMagCard(1, QString());
        MagCardReader& r = ctx().devices().magReader();
        QVERIFY(r.OpenMagCardReader());
        QVERIFY(r.WriteMagCard("80001234"));
        // The tracks are indexed by track number without an offset: track 2 is tracks[2].
        QCOMPARE(QString::fromLatin1(sim().magCard().tracks[2]), QString("80001234"));
        // The card was put on with an empty track 1, so any text here would mean the write had
        // gone to the wrong track.
        QVERIFY(sim().magCard().tracks[1].isEmpty());
        QCOMPARE(r.ReadMagCard(), QString("80001234"));
        r.CloseMagCardReader();
        QVERIFY(messages().isEmpty());
    }

    void magneticFailures_data()
    {
        QTest::addColumn<QString>("com");
        QTest::addColumn<bool>("cardSwiped");
        QTest::addColumn<bool>("throwing");
        QTest::addColumn<QStringList>("expected"); // open, write, read messages
        // Opening com1 succeeds even without a card, so this list has no opening message and two
        // entries; the other two rows already fail at the opening and have three.
        QTest::newRow("no card") << "com1" << false << false
                                 << QStringList{"写卡失败!", "读卡失败!"};
        // A card is swiped in this row, so the port remains as the one cause of the three
        // failures.
        QTest::newRow("port com9") << "com9" << true << false
                                   << QStringList{"刷卡器初始化失败!", "写卡失败!", "读卡失败!"};
        QTest::newRow("driver throws")
            << "com1" << true << true << QStringList{"刷卡器初始化失败!", "写卡失败!", "读卡失败!"};
    }
    void magneticFailures()
    {
        QFETCH(QString, com);
        QFETCH(bool, cardSwiped);
        QFETCH(bool, throwing);
        QFETCH(QStringList, expected);
        report({{"JinCardCom", com}});
        if (cardSwiped)
            sim().putMagCard(1, "123");
        // The driver has to be replaced before magReader() is called, so that the reader used
        // below works with the throwing one.
        if (throwing)
            ctx().devices().setMagDriver(std::make_unique<ThrowingMag>());
        MagCardReader& r = ctx().devices().magReader();
        // The result is not checked here because the message list shows it. Writing and reading
        // follow even after a failed opening: each has to fail with its own message.
        r.OpenMagCardReader();
        QVERIFY(!r.WriteMagCard("999"));
        // Failure is reported as an empty text. QString treats null and empty as equal, so the
        // comparison accepts both.
        QCOMPARE(r.ReadMagCard(), QString());
        r.CloseMagCardReader(); // a throwing close is logged, not raised
        QCOMPARE(messages(), expected);
    }

    // A driver that faults is logged with its text, the operation fails with the window's
    // message, and the reader or port is closed again.
    void driverFaultsAreLoggedAndClosed_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QStringList>("shown");
        // Two lines are logged because closing is attempted even though the opening failed, and
        // ThrowingMag faults there too. The user still sees one message, the one for the opening.
        QTest::newRow("magnetic reader")
            << "mag"
            << QStringList{"opening the magnetic card reader failed: driver fault",
                           "closing the magnetic card reader failed: driver fault"}
            << QStringList{"刷卡器初始化失败!"};
        // One line is enough for the IC rows, since icExit of the faulting driver succeeds.
        QTest::newRow("IC card read") << "ic-read"
                                      << QStringList{"reading the IC card failed: driver fault"}
                                      << QStringList{"读卡失败!"};
        QTest::newRow("IC card write") << "ic-write"
                                       << QStringList{"writing the IC card failed: driver fault"}
                                       << QStringList{"写卡失败!"};
        // This device fails without a message to the user; the log line is the visible trace. The
        // double space belongs to the expected text, which is compared as a whole.
        QTest::newRow("visual card")
            << "visual" << QStringList{"reading the visual card on  failed: driver fault"}
            << QStringList{};
    }
    void driverFaultsAreLoggedAndClosed()
    {
        QFETCH(QString, device);
        QFETCH(QStringList, logged);
        QFETCH(QStringList, shown);
        // Has to be set up before the operation runs. It works as a check as well: Qt Test fails
        // the slot if an announced message does not arrive.
        for (const QString& line : std::as_const(logged))
            QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        if (device == "mag") {
            ctx().devices().setMagDriver(std::make_unique<ThrowingMag>());
            QVERIFY(!ReadMagCardNumber(ctx()).has_value());
        } else if (device.startsWith("ic")) {
            auto driver = std::make_unique<FaultyReadIc>();
            // Taken before the move empties the unique_ptr. The driver then belongs to the
            // devices, and the pointer may be used as long as they keep it.
            FaultyReadIc* ic = driver.get();
            ctx().devices().setIcDriver(std::move(driver));
            if (device == "ic-read")
                QVERIFY(!ReadIcCardNumber(ctx()).has_value());
            else
                QVERIFY(!WriteIcCardNumber(ctx(), "8000777"));
            // The exception leaves the operation halfway, yet the reader has to be closed, and
            // closed once.
            QCOMPARE(ic->exits, 1);
        } else {
            bool open = false;
            ctx().devices().setVisualCard(std::make_unique<FaultyVisualCard>(&open));
            // Unlike the optional results of the other readers, a failed visual card reading is an
            // empty string.
            QCOMPARE(ReadVisualCardNumber(ctx()), QString());
            // An exception out of the reading must not leave the port open; close() of the driver
            // sets the flag back.
            QVERIFY(!open);
        }
        QCOMPARE(messages(), shown);
    }

    void magneticNotConfigured()
    {
        // Without a backend in Korvane.ini no reader answers.
        ctx().ini().writeStrings(QStringLiteral("Devices"),
                                 {{QStringLiteral("CardReader"), QString()}});
        QVERIFY(!ctx().devices().simulation());
        QVERIFY(!ctx().devices().magReader().OpenMagCardReader());
        // Compared straight after the magnetic opening, so whatever the IC and RF openings below
        // may show is not part of this check.
        QCOMPARE(messages(), QStringList{"刷卡器初始化失败!"});
        QVERIFY(!ctx().devices().icReader().OpenIcReader());
        QVERIFY(!ctx().devices().rfReader().OpenRfReader());
    }

    void icKindTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "未知卡型";
        QTest::newRow("2") << 2 << "AT24C02卡";
        QTest::newRow("21") << 21 << "SLE4442卡";
        // Codes 50 and 51 carry no 卡 at the end, unlike the other named kinds in these rows, so
        // the suffix cannot simply be appended to each name.
        QTest::newRow("50 no suffix") << 50 << "AT88SC101";
        QTest::newRow("51 no suffix") << 51 << "AT88SC102";
        QTest::newRow("53") << 53 << "AT88SC1604B卡";
        QTest::newRow("62") << 62 << "AT93C57卡";
        // A code that is not in the table gives an empty text, which differs from 0 with its own
        // text 未知卡型.
        QTest::newRow("outside") << 7 << "";
    }
    void icKindTable()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(IcCardReader::cardKindText(code), text);
    }

    // Detection verifies the security code; writing needs the verified code, reading not.
    void icDetectReadWrite_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("cardCode"); // security code on the card
        QTest::addColumn<QString>("pwd");      // JinCardPwd
        QTest::addColumn<QString>("factory");  // [Devices] Sle4442DefaultCode, empty: unset
        QTest::addColumn<bool>("detected");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("written");
        // With JinCardPwd empty and no default in [Devices], the built-in default is presented,
        // and it matches this card.
        QTest::newRow("factory code, empty pwd") << 21 << "FFFFFF"
                                                 << ""
                                                 << "" << true << "8000001" << true;
        // A lone n counts as no code, so this row ends like the one with the empty setting.
        QTest::newRow("pwd n as empty") << 21 << "FFFFFF"
                                        << "n"
                                        << "" << true << "8000001" << true;
        // The configured code is compared without regard to letter case.
        QTest::newRow("configured code") << 21 << "A1B2C3"
                                         << "a1b2c3"
                                         << "" << true << "8000001" << true;
        // Only the first six digits count: A1B2C3FF is presented as A1B2C3.
        QTest::newRow("code longer than six") << 21 << "A1B2C3"
                                              << "A1B2C3FF"
                                              << "" << true << "8000001" << true;
        // Detection fails and the write is refused, but the stored number can still be read,
        // because reading does not depend on the code.
        QTest::newRow("wrong code") << 21 << "A1B2C3"
                                    << "123456"
                                    << "" << false << "8000001" << false;
        // An entry in [Devices] takes the place of the built-in default when JinCardPwd is empty.
        QTest::newRow("factory default is a setting") << 21 << "445566"
                                                      << ""
                                                      << "445566" << true << "8000001" << true;
        // With a card of another kind the zone reads as empty text; without any card the same call
        // returns the kind text, as icNoCardAfterDetection shows.
        QTest::newRow("AT24C02 card") << 2 << "FFFFFF"
                                      << ""
                                      << "" << false << "" << false;
    }
    void icDetectReadWrite()
    {
        QFETCH(int, kind);
        QFETCH(QString, cardCode);
        QFETCH(QString, pwd);
        QFETCH(QString, factory);
        QFETCH(bool, detected);
        QFETCH(QString, read);
        QFETCH(bool, written);
        report({{"JinCardCom", "com2"}, {"JinCardPwd", pwd}});
        // Written when the row names a default, so the other rows run with the key absent rather
        // than present and empty.
        if (!factory.isEmpty())
            ctx().ini().writeString("Devices", "Sle4442DefaultCode", factory);
        sim().putIcCard(kind, cardCode, "8000001");
        IcCardReader& r = ctx().devices().icReader();
        QVERIFY(r.OpenIcReader());
        QVERIFY(r.IcReaderStatus());
        QCOMPARE(r.DetectIcCard(), detected);
        QCOMPARE(r.ReadIcZone("CardCode"), read);
        QCOMPARE(r.WriteIcZone("CardCode", "8000002"), written);
        // After a refused write the zone must still hold what it held before: the row with the
        // wrong code reads 8000001 again.
        QCOMPARE(r.ReadIcZone("CardCode"), written ? QString("8000002") : read);
        QVERIFY(r.CloseIcReader());
    }

    void icNoCardAfterDetection()
    {
        sim().putIcCard(21, "FFFFFF", "8000001");
        IcCardReader& r = ctx().devices().icReader();
        QVERIFY(r.OpenIcReader());
        QVERIFY(r.DetectIcCard());
        // The card is taken away while the reader stays open, so a result kept from the earlier
        // detection would be noticed in the calls that follow.
        sim().removeIcCard();
        QVERIFY(!r.IcReaderStatus());
        QVERIFY(!r.DetectIcCard());
        QCOMPARE(r.lastStatus(), 0);
        QCOMPARE(r.cardKind(), QString("未知卡型"));
        // Without a card the zone read returns the kind text instead of an empty string, so a
        // caller has to look at the detection before it takes the result for a number.
        QCOMPARE(r.ReadIcZone("CardCode"), QString("未知卡型"));
        QVERIFY(!r.WriteIcZone("CardCode", "1"));
    }

    void icLocksAfterThreeWrongCodes()
    {
        sim().putIcCard(21, "A1B2C3", "8000001");
        IcCardReader& r = ctx().devices().icReader();
        QVERIFY(r.OpenIcReader());
        report({{"JinCardPwd", "000000"}});
        // Each failed detection uses up one of the tries the card allows.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!r.DetectIcCard());
        report({{"JinCardPwd", "A1B2C3"}});
        // The right code is presented now and still refused: the state of the card decides, not
        // the setting.
        QVERIFY(!r.DetectIcCard());
    }

    void icZoneCutAndPadding_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        // The zones adjoin: CardCode takes bytes 48 to 63, CardClient 64 to 127 and CardMoney 128
        // to 143. A text one byte too long would thus damage the next zone, which is why 20
        // characters are cut to 16.
        QTest::newRow("20 chars cut to 16") << "CardCode" << 48 << 16 << "12345678901234567890"
                                            << "1234567890123456";
        QTest::newRow("10 chars padded") << "CardCode" << 48 << 16 << "8000123456"
                                         << "8000123456";
        // A zone name that is not known is handled as CardCode, with the same address and length.
        QTest::newRow("unknown zone is CardCode") << "Other" << 48 << 16 << "77"
                                                  << "77";
        QTest::newRow("CardClient")
            << "CardClient" << 64 << 64 << QString(70, 'c') << QString(64, 'c');
        QTest::newRow("CardMoney") << "CardMoney" << 128 << 16 << "150.00"
                                   << "150.00";
    }
    void icZoneCutAndPadding()
    {
        QFETCH(QString, zone);
        QFETCH(int, address);
        QFETCH(int, length);
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        sim().putIcCard(21, "FFFFFF");
        // Bytes around the zone show that nothing outside it changes.
        sim().icCard().memory.replace(address - 1, 1, "\x5A");
        // Skips the marker for a zone that ends with the 256-byte memory; the rows above end at
        // byte 143 at the latest.
        if (address + length < 256)
            sim().icCard().memory.replace(address + length, 1, "\x5B");
        IcCardReader& r = ctx().devices().icReader();
        QVERIFY(r.OpenIcReader());
        QVERIFY(r.DetectIcCard());
        QVERIFY(r.WriteIcZone(zone, text));
        const QByteArray mem = sim().icCard().memory;
        QByteArray expected = readBack.toLatin1();
        // The rest of the zone has to be zero bytes: "77" is stored as two characters and 14
        // zeros, so nothing of a longer earlier text remains.
        expected.append(QByteArray(length - expected.size(), '\0'));
        QCOMPARE(mem.mid(address, length), expected);
        QCOMPARE(mem.at(address - 1), '\x5A');
        if (address + length < 256)
            QCOMPARE(mem.at(address + length), '\x5B');
        // Reading drops the padding again, so the caller gets the text without trailing zeros.
        QCOMPARE(r.ReadIcZone(zone), readBack);
    }

    void icWindowOrder_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("kind"); // -1: no card
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("number");
        // A suitable card is present in this row, so the message can come from the missing reader
        // alone.
        QTest::newRow("not connected") << false << 21 << "IC卡读写器初始化失败!"
                                       << "";
        QTest::newRow("no card") << true << -1 << "请插入SLE4442接触式IC卡!"
                                 << "";
        // A card of another kind is answered like an empty slot, with the request for an SLE4442
        // card.
        QTest::newRow("AT24C02") << true << 2 << "请插入SLE4442接触式IC卡!"
                                 << "";
        QTest::newRow("SLE4442") << true << 21 << ""
                                 << "8000777";
    }
    void icWindowOrder()
    {
        QFETCH(bool, connected);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, number);
        sim().connected.ic = connected;
        if (kind >= 0)
            sim().putIcCard(kind, "FFFFFF", "8000777");
        const std::optional<QString> got = ReadIcCardNumber(ctx());
        QCOMPARE(got.value_or(QString()), number);
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // The reader is closed again after every operation.
        QCOMPARE(ctx().devices().icReader().CloseIcReader(), false);
    }

    void mifareSerialSigned_data()
    {
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<QString>("number");
        // The serial is read as a signed 32-bit number: 0xFFFFFFF0 is 4294967280, and minus
        // 4294967296 that gives -16. Printing it unsigned would yield a different card number.
        QTest::newRow("FFFFFFF0") << quint32(0xFFFFFFF0) << "-16";
        QTest::newRow("top bit only") << quint32(0x80000000) << "-2147483648";
        QTest::newRow("largest positive") << quint32(0x7FFFFFFF) << "2147483647";
        QTest::newRow("small") << quint32(12345) << "12345";
    }
    void mifareSerialSigned()
    {
        QFETCH(quint32, serial);
        QFETCH(QString, number);
        // Checks the conversion by itself first, then the same number by way of a card on the
        // simulated reader.
        QCOMPARE(MifareCardNumber(serial), number);
        sim().putRfCard(serial, "FFFFFFFFFFFF");
        QCOMPARE(ReadRfCardNumber(ctx()).value_or(QString()), number);
        QVERIFY(messages().isEmpty());
    }

    void mifareSelect_data()
    {
        QTest::addColumn<bool>("cardInField");
        QTest::addColumn<QString>("cardKey");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // Negative results name the step that failed: -1 no card, -2 loading the key, -3 the check
        // of the key. A success returns the serial, here 0x1234, which is 4660.
        QTest::newRow("no card") << false << "FFFFFFFFFFFF"
                                 << "" << -1 << "请把M1感应IC卡放在感应机上!";
        // A card lies in the field, so the search succeeds and the failure comes from loading the
        // key.
        QTest::newRow("key not hex") << true << "FFFFFFFFFFFF"
                                     << "NOTAKEY" << -2 << "装载M1感应IC卡密码出错!";
        QTest::newRow("wrong key") << true << "A0A1A2A3A4A5"
                                   << "" << -3 << "效验M1感应IC卡密码出错!";
        QTest::newRow("configured key") << true << "A0A1A2A3A4A5"
                                        << "A0A1A2A3A4A5" << 4660 << "";
        QTest::newRow("pwd n: transport key") << true << "FFFFFFFFFFFF"
                                              << "n" << 4660 << "";
    }
    void mifareSelect()
    {
        QFETCH(bool, cardInField);
        QFETCH(QString, cardKey);
        QFETCH(QString, pwd);
        QFETCH(int, result);
        QFETCH(QString, message);
        report({{"JinCardPwd", pwd}, {"JinCardCom", "com3"}});
        if (cardInField)
            sim().putRfCard(0x1234, cardKey);
        RfCardReader& r = ctx().devices().rfReader();
        QVERIFY(r.OpenRfReader());
        QCOMPARE(r.RfSelectCard(), result);
        // Closed before ReadRfCardNumber, which opens the reader for itself.
        r.CloseRfReader();
        QCOMPARE(ReadRfCardNumber(ctx()).value_or(QString()),
                 message.isEmpty() ? QString::number(result) : QString());
        // The card is selected twice, once directly and once through ReadRfCardNumber, yet the
        // message may appear once.
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void mifareInitFailures()
    {
        sim().connected.rf = false;
        QVERIFY(!ReadRfCardNumber(ctx()).has_value());
        QCOMPARE(messages(), QStringList{"IC卡读写器初始化失败!"});
        // Both halves of the test expect the same text, so without clearing the second list would
        // hold two entries.
        m_app->prompt.clear();
        // A driver fault in the initialisation is reported by the reader itself.
        ctx().devices().setRfDriver(std::make_unique<ThrowingRf>());
        QVERIFY(!ctx().devices().rfReader().OpenRfReader());
        QCOMPARE(messages(), QStringList{"IC卡读写器初始化失败!"});
    }

    void noIcReaderConfigured()
    {
        // The branch database is used below, so this test starts the app, which init does not do.
        m_app->start();
        m_app->branch().exec("UPDATE Sys_System SET IcCardType = '0'");
        // The query holds rows it has already read; after a direct UPDATE it has to be refreshed
        // for the new type to be seen.
        ctx().cyDm().qrySys_System.refresh();
        QVERIFY(!ReadIcOrRfCardNumber(ctx()).has_value());
        QCOMPARE(messages(), QStringList{"请在系统管理的系统设置中配置IC卡读卡器!"});
        m_app->branch().exec("UPDATE Sys_System SET IcCardType = '2'");
        ctx().cyDm().qrySys_System.refresh();
        // No IC card is put on, so the number -16 can come from the RF reader alone, which type 2
        // selects.
        sim().putRfCard(0xFFFFFFF0, "FFFFFFFFFFFF");
        QCOMPARE(ReadIcOrRfCardNumber(ctx()).value_or(QString()), QString("-16"));
    }

    // A demo puts cards on the readers by editing a file; cards written come back to it.
    void cardFileIsWatched()
    {
        const QString file = m_app->programDir() + "/SimDevices.ini";
        {
            // The inner block closes the file at its end, so its content is written out before a
            // reader looks at it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[IcCard]\nPresent=y\nKind=21\nSecurityCode=FFFFFF\nCardCode=8000555\n"
                    "[RfCard]\nPresent=n\n");
        }
        QCOMPARE(ReadIcCardNumber(ctx()).value_or(QString()), QString("8000555"));
        QVERIFY(WriteIcCardNumber(ctx(), "8000666"));
        // Read through a new IniFile, to show that the written number has reached the file itself.
        QCOMPARE(IniFile(file).readString("IcCard", "CardCode"), QString("8000666"));
        QVERIFY(!ReadRfCardNumber(ctx()).has_value());

        // The file changes between two operations of a running app, and the next reading has to
        // notice. Serial is hexadecimal, so FFFFFFF0 reads as -16.
        IniFile(file).writeStrings("RfCard", {{"Present", "y"}, {"Serial", "FFFFFFF0"}});
        QCOMPARE(ReadRfCardNumber(ctx()).value_or(QString()), QString("-16"));
        IniFile(file).writeStrings("IcCard", {{"Present", "n"}});
        QVERIFY(!ReadIcCardNumber(ctx()).has_value());
    }

    void secretsAreNotLogged()
    {
        const QString key = "C0FFEE123456";
        report({{"JinCardPwd", key}});
        sim().putRfCard(77, key);
        // The IC code is the first half of the RF key, so one search text covers both cards.
        sim().putIcCard(21, "C0FFEE");
        g_logged.clear();
        const QtMessageHandler old = qInstallMessageHandler(captureLog);
        ReadRfCardNumber(ctx());
        // The IC card is now offered a code other than its own, so the lines logged for a refusal
        // are searched as well.
        report({{"JinCardPwd", "000000"}});
        ReadIcCardNumber(ctx());
        // Put back before the checks, so that their own output takes the usual way and does not
        // land in the list being searched.
        qInstallMessageHandler(old);
        for (const QString& line : g_logged) {
            QVERIFY2(!line.contains(key, Qt::CaseInsensitive), qPrintable(line));
            // Also finds a key that was logged in shortened form; letter case is ignored because
            // hexadecimal digits may be printed either way.
            QVERIFY2(!line.contains("C0FFEE", Qt::CaseInsensitive), qPrintable(line));
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below,
// or its meta-object would be missing at link time.
KORVANE_TEST_CLASS(TstCardReaders)
#include "tst_cardreaders.moc"
