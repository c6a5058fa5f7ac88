/*
 * Turns the named door operations into CallRequests and hands them to the virtual call(), which a
 * subclass carries out on the line. Record, search and time-group reads leave their rows in
 * m_readValues for GetReadValue, so a caller must fetch them before the next such read. Downloads
 * take two steps: rows are staged in m_staged or m_wtpt, then sendStaged cuts them into calls. A
 * result above 0 counts as success, and a reply's text is passed on only then.
 */
#include "DoorController.h"

namespace korvane::gate {

qint64 DoorController::GetEventBuffer_Ex(int i, int field) const
{
    if (i < 0 || i >= m_events.size())
        return 0;
    const CardEvent& e = m_events[i];
    switch (field) {
    case 0: return e.code;
    case 1: return e.deviceAddress;
    case 2: return e.readerAddress;
    case 3: return qint64(e.card);
    // Packed as decimal digits without leading zeros: 09:05:07 gives 90507.
    case 4: return e.time.hour() * 10000 + e.time.minute() * 100 + e.time.second();
    case 5: return e.date.year() * 10000 + e.date.month() * 100 + e.date.day();
    default: return 0;
    }
}

void DoorController::setIUnloadClass(bool unload)
{
    // Passing false only clears the flag; it does not open the line again.
    m_unload = unload;
    if (unload)
        DV2000_Close_COM();
}

int DoorController::simple(DoorOp op, int address, int a, int b)
{
    return call({int(op), address, a, b, {}}).result;
}

int DoorController::withText(DoorOp op, int address, QString& text)
{
    // The text goes out with the request and is overwritten by the reply, so after a failure the
    // caller still holds what it sent.
    const CallReply r = call({int(op), address, 0, 0, text});
    if (r.result > 0)
        text = r.text;
    return r.result;
}

int DoorController::DV2000_ResetEqupt(int a)
{
    const CallReply r = call({int(DoorOp::ResetEqupt), a, 0, 0, {}});
    // Both fields are set on failure too, so the address and key of a device found earlier never
    // pass for this call's answer.
    lngOldEquptAddr = r.result > 0 ? r.out : 0;
    equptKey = r.result > 0 ? r.text : QString();
    return r.result;
}

int DoorController::DV2000_SearchEqupt_Ex()
{
    const CallReply r = call({int(DoorOp::SearchEquptEx), -1, 0, 0, {}});
    // Splitting an empty text would give one empty row, hence the test for it. Unlike the record
    // reads, a failed search also clears the rows.
    m_readValues = r.result > 0 && !r.text.isEmpty() ? r.text.split(u'\n') : QStringList();
    return r.result;
}

int DoorController::DV2000_Write_Addr(int& a, const QString& key)
{
    return call({int(DoorOp::WriteAddr), -1, a, 0, key}).result;
}

int DoorController::readRecords(DoorOp op, int address, int& count, int& lost, bool& newOnly)
{
    const CallReply r = call({int(op), address, count, newOnly ? 1 : 0, {}});
    // A failed read leaves count, lost and the rows of the previous read as they were.
    if (r.result <= 0)
        return r.result;
    m_readValues = r.text.isEmpty() ? QStringList() : r.text.split(u'\n');
    count = int(m_readValues.size());
    lost = r.out;
    return r.result;
}

int DoorController::DV2000_Read_SysRecord_Ex(int& a, int& count, int& lost, bool& newOnly)
{
    return readRecords(DoorOp::ReadSysRecordEx, a, count, lost, newOnly);
}

int DoorController::DV2046_Read_SysRecord_Ex(int& a, int& count, int& lost, bool& newOnly)
{
    return readRecords(DoorOp::Read2046SysRecordEx, a, count, lost, newOnly);
}

int DoorController::DV2046_Read_NewRecord(int& a, int& left, QString& text)
{
    const CallReply r = call({int(DoorOp::ReadNewRecord2046), a, 0, 0, {}});
    if (r.result > 0) {
        left = r.out;
        text = r.text;
    }
    return r.result;
}

int DoorController::DV2046_GetFileProperty(int& a, int file, QString& text)
{
    const CallReply r = call({int(DoorOp::GetFileProperty2046), a, file, 0, {}});
    if (r.result > 0)
        text = r.text;
    return r.result;
}

int DoorController::DV2046_GetIndexData(int& a, int file, int size, int& index, QString& text)
{
    // The file and the index take up both number fields, so the size travels as decimal text. On
    // success index is replaced by the number in the reply.
    const CallReply r = call({int(DoorOp::GetIndexData2046), a, file, index, QString::number(size)});
    if (r.result > 0) {
        index = r.out;
        text = r.text;
    }
    return r.result;
}

void DoorController::SaveAddValueCount(int n)
{
    // Clearing first drops the rows of an earlier download; resizing alone would keep them. Rows
    // not filled in later stay empty but are still sent, so n should be the exact number.
    m_staged.clear();
    if (n > 0)
        m_staged.resize(qMin(n, kMaxStagedRows));
}

void DoorController::SaveDownValue(int i, const QString& text)
{
    if (i >= 0 && i < m_staged.size())
        m_staged[i] = text;
}

void DoorController::SaveAddValueCount_WTPT()
{
    // No count is given here because SaveDownValue_WTPT appends; without this call the new rows
    // would follow those of the last download.
    m_wtpt.clear();
}

void DoorController::SaveDownValue_WTPT(int group, int segment, const QString& text)
{
    if (m_wtpt.size() < kMaxStagedRows)
        m_wtpt.append(QStringLiteral("%1,%2,%3").arg(group).arg(segment).arg(text));
}

int DoorController::sendStaged(DoorOp op, int address, const QStringList& rows, int kind)
{
    // Stops at the first chunk the controller refuses: the rest would land on a list
    // the controller did not start.
    int result = 0;
    int first = 0;
    do {
        int bytes = 0;
        int end = first;
        // Counts UTF-8 bytes, as the call limit does, plus one for each row's line break. The last
        // break is counted but not sent, so a chunk stays at least one byte under the limit.
        while (end < rows.size() && bytes + rows[end].toUtf8().size() + 1 <= kMaxCallText) {
            bytes += int(rows[end].toUtf8().size()) + 1;
            ++end;
        }
        // Not even one row fitted. Without this exit first would not advance and the loop would
        // not end.
        if (end == first && first < rows.size()) {
            setLastError(QStringLiteral("a download row is longer than a call"));
            return 0;
        }
        const QStringList chunk = rows.mid(first, end - first);
        // Row 40 with kind 3 gives 40 * 16 + 3 = 643. An empty list still makes one call, with a
        // row total of 0 and no text, because the loop tests at its end.
        result = call({int(op), address, int(rows.size()), first * 16 + (kind & 15), chunk.join(u'\n')}).result;
        if (result <= 0)
            return result;
        first = end;
    } while (first < rows.size());
    return result;
}

int DoorController::alarmBits(bool b1, bool b2, bool b3, bool b4, bool b5)
{
    // b1 is the lowest bit: b1 and b3 together give 1 + 4 = 5.
    return (b1 ? 1 : 0) | (b2 ? 2 : 0) | (b3 ? 4 : 0) | (b4 ? 8 : 0) | (b5 ? 16 : 0);
}

int DoorController::DV2046_SelectCardPower(int& a, QString& card, QString& text)
{
    const CallReply r = call({int(DoorOp::SelectCardPower2046), a, 0, 0, card});
    if (r.result > 0)
        text = r.text;
    return r.result;
}

int DoorController::DV2046_Read_WTPT_Ex(int& a)
{
    const CallReply r = call({int(DoorOp::Read2046WtptEx), a, 0, 0, {}});
    if (r.result > 0)
        m_readValues = r.text.isEmpty() ? QStringList() : r.text.split(u'\n');
    return r.result;
}

int DoorController::DV2046_Write_EquptSysInfo(int& a, int place, int length, QString& text, bool flag)
{
    // Length 8 with the flag set gives (8 << 1) | 1 = 17, and the text is cut to 16 digits. A
    // shorter text is sent as it is, without padding.
    return call({int(DoorOp::WriteEquptSysInfo2046), a, place, (length << 1) | (flag ? 1 : 0),
                 text.left(qMax(0, length) * 2)})
        .result;
}

qint64 DoorController::HexToLong(const QString& text)
{
    bool ok = false;
    // "1F" gives 31. A value too large for 64 signed bits also fails the conversion and returns 0.
    const qint64 v = text.trimmed().toLongLong(&ok, 16);
    return ok ? v : 0;
}

QString DoorController::AscToStr(int value)
{
    if (value < 0 || value > 0x10ffff)
        return {};
    const char32_t c = char32_t(value);
    // A code above 0xffff becomes a surrogate pair, so the result can be two QChars long.
    return QString::fromUcs4(&c, 1);
}

QString DoorController::AscToStr(const QString& hexCodes)
{
    QString out;
    // Takes two digits at a time: "41420A" gives "AB.". A single digit left at the end is ignored.
    for (int i = 0; i + 1 < hexCodes.size(); i += 2) {
        bool ok = false;
        const int c = hexCodes.mid(i, 2).toInt(&ok, 16);
        out += ok && c >= 0x20 && c < 0x7f ? QChar(c) : QChar(u'.');
    }
    return out;
}

} // namespace korvane::gate
