/*
 * Converts between typed or stored values and the fixed-position texts of the controller, and
 * builds the Chinese lines shown for them. The decoders check length and digits first, then cut
 * fields by position and return no value for a bad text; the line builders take the decoded
 * structs. The download builders pad numbers to the width their position needs but do not shorten
 * larger ones, so callers must keep values in range. The functions keep no state and can be called
 * in any order.
 */
#include "TesterTexts.h"

#include <algorithm>

namespace korvane::doortester {

namespace {

// An empty text passes, so callers have to check the length themselves.
bool allOf(const QString& text, bool hexDigits)
{
    return std::all_of(text.cbegin(), text.cend(), [hexDigits](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') ||
               (hexDigits && ((u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')));
    });
}

// mid() returns a shorter part when the text ends early, and the size comparison turns that into
// no value. The digits are checked beforehand, so the conversion needs no error flag; the longest
// field used here has eight digits.
std::optional<qint64> hexField(const QString& text, int from, int length)
{
    const QString part = text.mid(from, length);
    if (part.size() != length || !allOf(part, true))
        return std::nullopt;
    return part.toLongLong(nullptr, 16);
}

// The width is a minimum: hex(6213120, 6) gives 5ECE00, while a card above FFFFFF takes seven or
// eight digits.
QString hex(qint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString rule()
{
    return QStringLiteral("-------------------------------------------------------");
}

} // namespace

qint64 wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

QString GetRecordCodeStr(int code, qint64 card)
{
    switch (code) {
    case 0:
    case -1:
        return QStringLiteral("远程开门");
    case 1:
        return QStringLiteral("合法读卡");
    case 2:
        return QStringLiteral("无时间权限读卡");
    case 3:
        return QStringLiteral("非法读卡");
    case 4:
        return QStringLiteral("按钮开门");
    case 5:
        return QStringLiteral("系统初始化");
    case 6:
        return QStringLiteral("系统锁定");
    case 7:
        return QStringLiteral("密码开门");
    case 9:
    case 20:
        return QStringLiteral("消防报警");
    case 10:
        return QStringLiteral("卡片授权过期");
    case 11:
        return QStringLiteral("时间段无效读卡");
    case 12:
        return QStringLiteral("节假日无效读卡");
    case 13:
        return card != 0 ? QStringLiteral("解除报警") : QStringLiteral("报警");
    case 14:
        return QStringLiteral("端口无效");
    case 21:
        return QStringLiteral("门状态");
    case 22:
        return QStringLiteral("门磁报警");
    case 23:
        return QStringLiteral("破门\\超时");
    default:
        return QStringLiteral("未知类型 -> ") + QString::number(code);
    }
}

// Date and time are stored backwards, seconds first. 01050403161226005ECE000002 splits into code
// 01, then 05 04 03 16 12 26 for second, minute, hour, day, month and year, card 005ECE00
// (6213120) and reader 0002, which gives 2026-12-16 03:04:05. The date pairs must be decimal
// digits and are copied as text; the other fields are hexadecimal.
std::optional<Record> decodeRecord(const QString& text)
{
    if (text.size() != 26 || !allOf(text.mid(2, 12), false))
        return std::nullopt;
    const std::optional<qint64> code = hexField(text, 0, 2);
    const std::optional<qint64> card = hexField(text, 14, 8);
    const std::optional<qint64> reader = hexField(text, 22, 4);
    if (!code || !card || !reader)
        return std::nullopt;
    Record r;
    r.code = int(*code);
    r.card = quint32(*card);
    r.reader = int(*reader);
    r.dateTime = QStringLiteral("20%1-%2-%3 %4:%5:%6")
                     .arg(text.mid(12, 2), text.mid(10, 2), text.mid(8, 2), text.mid(6, 2),
                          text.mid(4, 2), text.mid(2, 2));
    return r;
}

// Each arg() call fills the lowest place markers still left, so the calls must stay in the order
// of the columns.
QString recordLine(int number, const Record& r)
{
    return QStringLiteral("%1>   %2  %3  %4    %5")
        .arg(number, 4, 10, QLatin1Char('0'))
        .arg(GetRecordCodeStr(r.code, r.card), r.dateTime)
        .arg(qint64(r.card), 10, 10, QLatin1Char('0'))
        .arg(r.reader, 4, 10, QLatin1Char('0'));
}

QStringList recordBlockHead()
{
    return {QString(), rule(),
            QStringLiteral(" 编号     类型      日期      时间      卡数据    读卡器地址"), rule()};
}

QString recordRule()
{
    return rule();
}

// Texts longer than 44 characters are accepted and the rest is ignored, as are the first two
// characters. The counters are six hexadecimal digits each; the twelve digits from position 8 must
// be decimal and are kept as text.
std::optional<FileInfo> decodeFileInfo(const QString& text)
{
    if (text.size() < 44 || !allOf(text.mid(8, 12), false))
        return std::nullopt;
    const auto maxRecords = hexField(text, 2, 6);
    const auto total = hexField(text, 20, 6);
    const auto fresh = hexField(text, 26, 6);
    const auto breakPoint = hexField(text, 32, 6);
    const auto last = hexField(text, 38, 6);
    if (!maxRecords || !total || !fresh || !breakPoint || !last)
        return std::nullopt;
    // The values follow the member order of FileInfo, so reordering the struct would mix up the
    // counters without a compile error.
    return FileInfo{*maxRecords, text.mid(8, 12), *total, *fresh, *breakPoint, *last};
}

// Writes the highest bit first, both ends included: for 0x0281, bits 15 to 8 give 00000010 and
// bits 7 to 0 give 10000001. The counter is signed so that the loop can end below bit 0.
QString bits(quint32 value, int high, int low)
{
    QString out;
    for (int b = high; b >= low; --b)
        out += (value >> b) & 1u ? u'1' : u'0';
    return out;
}

std::optional<QString> doorStateLine(const QString& hexText)
{
    const QString t = hexText.trimmed();
    // Eight hexadecimal digits are the most that fit in the 32-bit value below; only its lower 16
    // bits are shown.
    if (t.isEmpty() || t.size() > 8 || !allOf(t, true))
        return std::nullopt;
    const quint32 v = t.toUInt(nullptr, 16);
    return QStringLiteral("门状态：") + bits(v, 15, 8) + QStringLiteral("；报警状态：") +
           bits(v, 7, 0);
}

QStringList monitorHead()
{
    return {QString(), rule(),
            QStringLiteral("   类型    地址码   日期      时间      卡数据    读卡器地址"), rule()};
}

QString monitorLine(const gate::CardEvent& e)
{
    const QString when =
        QStringLiteral("%1 %2").arg(e.date.toString(u"yyyy-MM-dd"), e.time.toString(u"HH:mm:ss"));
    const quint32 card = quint32(e.card & 0xffffffffu);
    const QString head = QStringLiteral("%1 %2 %3  %4  ")
                             .arg(e.code, 2, 10, QLatin1Char('0'))
                             .arg(GetRecordCodeStr(e.code, card))
                             .arg(e.deviceAddress, 4, 10, QLatin1Char('0'))
                             .arg(when);
    // From code 21 on the card field is shown as two groups of state bits instead of a card
    // number.
    if (e.code >= 21)
        return head + bits(card, 15, 8) + QStringLiteral("  ") + bits(card, 7, 0);
    return head + QStringLiteral("%1    %2")
                      .arg(qint64(card), 10, 10, QLatin1Char('0'))
                      .arg(e.readerAddress, 4, 10, QLatin1Char('0'));
}

// Year, month and day take two digits each and the length one: 1 May of every year as a whole day
// is 0005013. The year 00 marks a holiday that repeats.
QString holidayCode(const QDate& date, bool everyYear, int length)
{
    const QString year = everyYear ? QStringLiteral("00") : two(date.year() - 2000);
    return year + two(date.month()) + two(date.day()) + QString::number(length);
}

// Only the first slice of each day is opened, from 0000 to 2359; the other three keep the 0000 to
// 0000 of Slice.
WeekSlices defaultWeekSlices()
{
    WeekSlices week;
    for (auto& day : week)
        day[0] = {QStringLiteral("0000"), QStringLiteral("2359")};
    return week;
}

// Each of the eight groups gives a heading text with its number and then seven weekday texts of 32
// digits, four slices of eight. Only group 1 carries the week passed in; the others are zeros.
// Monday with 0000-2359 and 1200-1330 becomes 0000235912001330 and sixteen zeros, at index 2.
QStringList timeSliceTexts(const WeekSlices& week)
{
    QStringList out;
    const QString zeros(32, u'0');
    for (int g = 1; g <= 8; ++g) {
        out.append(u'0' + QString::number(g) + QString(30, u'0'));
        for (int t = 1; t <= 7; ++t) {
            if (g != 1) {
                out.append(zeros);
                continue;
            }
            // Text 1 is Sunday, the last of the list's weekdays; texts 2-7 Monday on.
            const auto& day = week[t == 1 ? 6 : t - 2];
            QString text;
            for (const Slice& s : day)
                text += s.begin + s.end;
            out.append(text);
        }
    }
    return out;
}

// One text for each of five ports, with the seconds in the middle: 9 seconds gives 01020904 to
// 05020904.
QStringList lockPortTexts(int seconds)
{
    QStringList out;
    for (int i = 0; i < 5; ++i)
        out.append(QStringLiteral("0%1%2%3%4")
                       .arg(i + 1)
                       .arg(QStringLiteral("02"), two(seconds), QStringLiteral("04")));
    return out;
}

// All three forms are built at once and cardText picks one. Card 6213120 valid to 2025-01-05 with
// both limits gives a = FF5ECE0025010511; b has eight card digits and no day, FF005ECE00250111. In
// c a password of 0 is sent as FFFFFF, the filling for no password.
CardTexts cardTexts(quint32 card, const QDate& validTo, bool holidayLimit, bool timeLimit,
                    bool extraPassword, int password)
{
    const QString yy = two(validTo.year() - 2000);
    const QString mm = two(validTo.month());
    const QString dd = two(validTo.day());
    const QString flags =
        QString::number(holidayLimit ? 1 : 0) + QString::number(timeLimit ? 1 : 0);
    CardTexts t;
    t.a = QStringLiteral("FF") + hex(card, 6) + yy + mm + dd + flags;
    t.b = QStringLiteral("FF") + hex(card, 8) + yy + mm + flags;
    t.c = QStringLiteral("FFFFFFFF") + hex(card, 8) + yy + mm + dd + flags +
          QString::number(extraPassword ? 1 : 0) +
          (password == 0 ? QStringLiteral("FFFFFF") : sixDigits(password));
    return t;
}

QString cardText(const CardTexts& t, EquptType type)
{
    switch (type) {
    case EquptType::Dv2046M:
        return t.c;
    case EquptType::Dv2046L:
        return t.b;
    default:
        return t.a;
    }
}

// The date and group are fixed. decodeCardRecord reads F9100880 back as the holiday flag with year
// 79, month 10, day 08 and group byte 80; the DV2046L form leaves out the day.
QString singleCardText(EquptType type, quint32 card, const QString& extraPassword)
{
    switch (type) {
    case EquptType::Dv2046M:
        return QStringLiteral("FFFFFFFF") + hex(card, 8) + QStringLiteral("F9100880") +
               extraPassword + QStringLiteral("01");
    case EquptType::Dv2046L:
        return QStringLiteral("FF") + hex(card, 8) + QStringLiteral("F91080");
    default:
        return QStringLiteral("FF") + hex(card, 6) + QStringLiteral("F9100880");
    }
}

// Ask this before decodeCardRecord: a text of F digits is valid hexadecimal of the right length
// and would decode as a card.
bool isEmptyCardRecord(const QString& text, EquptType type)
{
    return text == QString(type == EquptType::Dv2046M ? 32 : 16, u'F');
}

std::optional<CardRecord> decodeCardRecord(const QString& text, EquptType type)
{
    if (!allOf(text, true))
        return std::nullopt;
    int doorsLength = 2, cardFrom = 2, cardLength = 6;
    if (type == EquptType::Dv2046M) {
        if (text.size() != 32)
            return std::nullopt;
        doorsLength = 8;
        cardFrom = 8;
        cardLength = 8;
    } else if (type == EquptType::Dv2046L) {
        if (text.size() != 16)
            return std::nullopt;
        cardLength = 8;
    } else {
        // The card takes at least six digits; the four dated bytes follow it.
        if (text.size() < 16 || text.size() > 18)
            return std::nullopt;
        // Two door digits and eight for date and group leave the rest to the card: 16 characters
        // give six card digits, 18 give eight.
        cardLength = int(text.size()) - 10;
    }
    const int p = cardFrom + cardLength;
    CardRecord r;
    r.doors = text.left(doorsLength);
    r.frozen = std::all_of(r.doors.cbegin(), r.doors.cend(), [](QChar c) { return c == u'0'; });
    r.card = quint32(text.mid(cardFrom, cardLength).toULongLong(nullptr, 16));
    // The year byte also carries the holiday flag: F9 is 249, so the flag is set and 249 - 128 =
    // 121 gives the year digits 79. The digits are shown as they stand, not converted to decimal.
    int yearByte = text.mid(p, 2).toInt(nullptr, 16);
    r.holiday = yearByte >= 129;
    if (r.holiday)
        yearByte -= 128;
    r.year = hex(yearByte, 2);
    r.month = text.mid(p + 2, 2);
    // The DV2046L record has no day, so its group byte comes directly after the month.
    if (type == EquptType::Dv2046L) {
        r.group = text.mid(p + 4, 2).toInt(nullptr, 16);
    } else {
        r.day = text.mid(p + 4, 2);
        r.group = text.mid(p + 6, 2).toInt(nullptr, 16);
    }
    if (type == EquptType::Dv2046M) {
        r.password = text.mid(24, 6);
        r.usesPassword = text.at(31) != u'0';
    }
    return r;
}

// One bit stands for one group, counted from the top: 128 is group one, 1 is group eight. A byte
// with several bits set, such as 3, gets the error name.
QString groupName(int byte)
{
    switch (byte) {
    case 0:
        return QStringLiteral("不受限");
    case 1:
        return QStringLiteral("八");
    case 2:
        return QStringLiteral("七");
    case 4:
        return QStringLiteral("六");
    case 8:
        return QStringLiteral("五");
    case 16:
        return QStringLiteral("四");
    case 32:
        return QStringLiteral("三");
    case 64:
        return QStringLiteral("二");
    case 128:
        return QStringLiteral("一");
    default:
        return QStringLiteral("错误");
    }
}

QStringList cardRecordLines(const CardRecord& r, EquptType type)
{
    const QString card = QString::number(r.card);
    // A frozen card, one whose door digits are all 0, gets a single line without rights or
    // validity.
    if (r.frozen)
        return {QStringLiteral("查询卡成功：") + card + QStringLiteral(" 此卡已被冻结")};
    QString validity = QStringLiteral(" 有效期：20") + r.year + QStringLiteral("年") + r.month +
                       QStringLiteral("月");
    if (type != EquptType::Dv2046L)
        validity += r.day + QStringLiteral("日");
    QStringList out{QStringLiteral("查询卡成功：") + card,
                    QStringLiteral("门权限：") + r.doors + validity + QStringLiteral(" 时间组：") +
                        groupName(r.group) + QStringLiteral(" 节假日有效：") +
                        QString::number(r.holiday ? 1 : 0)};
    if (type == EquptType::Dv2046M)
        out.append(QStringLiteral("卡片：") + card + QStringLiteral(" 的密码 -> ") +
                   masked(r.password) +
                   (r.usesPassword ? QStringLiteral("->启用附加密码！")
                                   : QStringLiteral("->未启用附加密码！")));
    return out;
}

QString passwordCode(int password)
{
    return QStringLiteral("FF") + sixDigits(password);
}

// The width is a minimum: 2468 becomes 002468, but a longer number is not cut.
QString sixDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 6, 10, QLatin1Char('0'));
}

QString masked(const QString& password)
{
    return QString(password.size(), u'*');
}

} // namespace korvane::doortester
