// The texts the door-controller tester exchanges with a controller: what it downloads
// (holidays, time slices, cards, passwords, door-hold times) and what it reads back
// (records, the record file's counters, card records, door states, events), and the
// lines it shows for them. Everything read from a controller is checked for length and
// digits before it is used; a text that fails gives no value.
#pragma once

#include "gate/controller/GateFrame.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace korvane::doortester {

// The device-type list's indexes.
enum class EquptType { Dv2000 = 0, Dv2046 = 1, Dv2046L = 2, Dv2046M = 3 };

// A typed number as the commands take it: text that is no number counts as 0.
qint64 wholeNumber(const QString& text);

// The name of an event kind; code 13 with a card of its own is the alarm's end.
QString GetRecordCodeStr(int code, qint64 card = 0);

// One stored record (26 characters).
struct Record {
    int code = 0;
    QString dateTime; // "20YY-MM-DD HH:MM:SS"
    quint32 card = 0;
    int reader = 0;
};
std::optional<Record> decodeRecord(const QString& text);
QString recordLine(int number, const Record& r);
// The heading and closing rule around record lines.
QStringList recordBlockHead();
QString recordRule();

// The record file's counters (DV2046 types).
struct FileInfo {
    qint64 maxRecords = 0;
    QString changed;
    qint64 total = 0;
    qint64 fresh = 0;
    qint64 breakPoint = 0;
    qint64 last = 0;
};
std::optional<FileInfo> decodeFileInfo(const QString& text);

// "门状态：…；报警状态：…" of the door-state text (hexadecimal).
std::optional<QString> doorStateLine(const QString& hexText);

// The monitor's heading and the line of one event.
QStringList monitorHead();
QString monitorLine(const gate::CardEvent& e);

// Eight 0/1 digits of bits 15-8 and of bits 7-0.
QString bits(quint32 value, int high, int low);

// Holiday download code; length 1 morning, 2 afternoon, 3 whole day.
QString holidayCode(const QDate& date, bool everyYear, int length);

// One weekday's four slices, each begin and end as HHMM.
struct Slice {
    QString begin = QStringLiteral("0000");
    QString end = QStringLiteral("0000");
};
using WeekSlices = std::array<std::array<Slice, 4>, 7>; // Monday .. Sunday
WeekSlices defaultWeekSlices();
// The 64 texts, group g's text t at g * 8 + t.
QStringList timeSliceTexts(const WeekSlices& week);

// The five door-hold texts for s seconds (1-99).
QStringList lockPortTexts(int seconds);

// A listed card's three download texts.
struct CardTexts {
    QString a; // DV2000 and DV2046 series
    QString b; // DV2046L
    QString c; // DV2046M
};
CardTexts cardTexts(quint32 card, const QDate& validTo, bool holidayLimit, bool timeLimit,
                    bool extraPassword, int password);
QString cardText(const CardTexts& t, EquptType type);

// The text that adds the single test card; the extra password only for DV2046M.
QString singleCardText(EquptType type, quint32 card, const QString& extraPassword);

// A card record as DV2046_SelectCardPower returns it, and the lines the query shows.
struct CardRecord {
    QString doors;
    quint32 card = 0;
    QString year, month, day; // hexadecimal digits as stored
    int group = 0;
    bool holiday = false;
    bool frozen = false;
    QString password;
    bool usesPassword = false;
};
// Null for a text of the wrong length or with other than hexadecimal digits.
std::optional<CardRecord> decodeCardRecord(const QString& text, EquptType type);
bool isEmptyCardRecord(const QString& text, EquptType type);
QStringList cardRecordLines(const CardRecord& r, EquptType type);
QString groupName(int byte);

QString passwordCode(int password);
QString sixDigits(qint64 value);
QString masked(const QString& password);

} // namespace korvane::doortester
