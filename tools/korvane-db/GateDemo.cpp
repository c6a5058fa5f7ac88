/*
 * Prepares a ticket gate demo in two independent halves. One writes settled ticket sales for the
 * demo cards and this machine's gate settings into the branch database; the other writes the ini
 * files, prompt tones and tester card list into a directory. The link key and the tester passwords
 * are random on every run and are both protected through the same Korvane.key file, so the ini
 * files are of use only together with it.
 */
#include "GateDemo.h"

#include "app/IniFile.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "gate/server/GateStart.h"
#include "gate/server/GateTickets.h"
#include "gate/tester/TesterSettings.h"
#include "app/MachineName.h"
#include "app/StoredSecret.h"

#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtMath>

namespace korvane::dbtool {

namespace {

// A short tone as a 16-bit mono PCM wave: high for a valid card, low for an invalid one.
bool writeTone(const QString& path, double hz, int ms)
{
    const int rate = 16000;
    // Multiplying before dividing keeps the integer result exact: 250 ms gives 4000 samples, which
    // is 8000 data bytes.
    const int samples = rate * ms / 1000;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&f);
    // QDataStream writes big-endian by default, while WAV numbers are little-endian. The tags go
    // through writeRawData because the stream operator would put a length before them.
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = quint32(samples * 2);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. A 250 ms tone stores 8036.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // In order: chunk size, PCM, one channel, sample rate, bytes per second, bytes per frame, bits
    // per sample. The rate * 2 and the 2 follow from 16-bit mono and must change with it.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    // A peak of 8000 stays well inside the 16-bit range. 880 Hz for 250 ms is 220 whole cycles and
    // 220 Hz for 500 ms is 110, so both tones end near zero without a click.
    for (int i = 0; i < samples; ++i)
        out << qint16(8000 * qSin(2 * M_PI * hz * i / rate));
    // The stream keeps its error status after a failed write, so one check at the end covers them
    // all.
    return out.status() == QDataStream::Ok;
}

} // namespace

void addGateDemoRows(Db& branch, const DemoDay& day)
{
    // Sold a little before the demo was made.
    auto soldAgo = [&day](int minutes) { return DemoDay::time(day.ago(minutes)); };
    const QString today = DemoDay::date(day.made());
    // Minutes before the demo was made, oldest first. The first card gets two sales, which shows
    // one card holding several tickets.
    const QList<QPair<quint64, int>> sold{{kGateDemoCards[0], 50}, {kGateDemoCards[0], 45},
                                          {kGateDemoCards[1], 30}, {kGateDemoCards[2], 10}};
    // Ends the key as three digits, so two sales in the same minute still differ. A third sale at
    // 09:15 has a key ending in 091500003.
    int sale = 0;
    for (const auto& [card, ago] : sold) {
        // Written settled, as the ticket office sells them; the sale key is "JS" + the clock.
        const QString key = QStringLiteral("JS%1%2%3")
                                .arg(day.made().date().toString(QStringLiteral("yyMMdd")),
                                     QTime::fromString(soldAgo(ago), QStringLiteral("HH:mm"))
                                         .toString(QStringLiteral("HHmmss")))
                                .arg(++sale, 3, 10, QChar(u'0'));
        // gateCardCode(card) in RoomDetailSN ties the ticket to its card. The same key fills KTSN
        // and YKSN.
        branch.exec(QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, Status,"
                                   " DishCardSn, DiningRoomSN, MokuanID, isCancel, isCheckout, IsSnack, isMulKTSN,"
                                   " PersonNum, RealDate, RealTime, OpenDate, OpenTime) VALUES (:k, :k, :code,"
                                   " '成人票', '3', 'IDMP', 'IDMP', 'JSF', 'n', 'y', 'n', 'y', 1, :day, :time, :day,"
                                   " :time)"),
                    {{QStringLiteral("k"), key}, {QStringLiteral("code"), gateCardCode(card)},
                     {QStringLiteral("day"), today}, {QStringLiteral("time"), soldAgo(ago)}});
    }
    // The settings row is found by machine name, so without a name only the sales are written.
    const QString machine = GetMachineName();
    if (machine.isEmpty())
        return;
    Dataset row(&branch);
    // Has to come before the UPDATE, which changes nothing when no row matches this machine and
    // JSF.
    LocalConfigLogic(row).openMachineRow(machine, QStringLiteral("JSF"), gateMachineDefaults());
    branch.exec(QStringLiteral("UPDATE CY_LocalConfig SET isSkFaileVoice = 'y', isSkSuccessVoice = 'y'"
                               " WHERE CurPosName = :p AND MokuanID = 'JSF'"),
                {{QStringLiteral("p"), machine}});
}

void writeGateDemoFiles(const QString& dir)
{
    IniFile ini(QDir(dir).filePath(QStringLiteral("Korvane.ini")));
    // 24 bytes are six 32-bit words, the count given to fillRange, so both numbers must change
    // together. The fill overwrites every byte, so the buffer needs no initial value.
    QByteArray key(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), 6);
    ini.writeStrings(QStringLiteral("Gate"),
                     {{QStringLiteral("com1"), QStringLiteral("tcp:127.0.0.1:47001")},
                      {QStringLiteral("LinkKey"),
                       secrets::protect(QString::fromLatin1(key.toBase64()),
                                        QDir(dir).filePath(QStringLiteral("Korvane.key")))},
                      {QStringLiteral("Timeout"), QStringLiteral("1000")}});
    ini.writeStrings(QStringLiteral("Devices"), {{QStringLiteral("Sound"), QStringLiteral("sim")}});
    const QString prompts = QDir(dir).filePath(QStringLiteral("刷卡提示"));
    // Opening a file for writing does not create its folder, so this comes before the tones. An
    // existing folder is fine.
    QDir().mkpath(prompts);
    writeTone(QDir(prompts).filePath(QStringLiteral("有效卡.wav")), 880, 250);
    writeTone(QDir(prompts).filePath(QStringLiteral("无效卡.wav")), 220, 500);

    // The door tester's card list: the cards the simulator presents to it, each with a
    // password of its own, stored protected.
    const auto password = [] {
        // Draws 0 to 999999 and pads to six digits, so 42 becomes 000042. Each call gives a new
        // value.
        return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10,
                                        QChar(u'0'));
    };
    IniFile cards(QDir(dir).filePath(QStringLiteral("Cards.Ini")));
    doortester::writeCardsIni(cards, QDir(dir).filePath(QStringLiteral("Korvane.key")),
                              {{QString::number(kDoorTesterDemoCards[0]), password(), true},
                               {QString::number(kDoorTesterDemoCards[1]), password(), false}});
}

} // namespace korvane::dbtool
