// A door controller (or a line of them behind one converter) as the gate programs use it.
// The operations keep the names the venue's installers know from their controllers' tool;
// results follow one rule: opening the port succeeds with 1, everything else above 0.
// The gate server uses the first group; the door-controller tester uses all of them.
#pragma once

#include "GateFrame.h"

#include <QString>
#include <QStringList>

namespace korvane::gate {

// The device operations besides the gate server's own, by their number on the wire.
enum class DoorOp : quint8 {
    ResetEqupt = 1, ClearAddr, SearchEquptEx, WriteAddr, FormatEqupt1, Format2046,
    CloseFireBuzzer, SetOverTime, ReadSysTime, GetDoorState, OpenDoor, OpenLockDoor,
    StartWatch, CloseWatch, ReadSysRecordEx, Read2046SysRecordEx, GetRecordCount,
    Get2046RecordCount, ReadNewRecord2046, GetFileProperty2046, GetIndexData2046,
    WriteLockPortEx, Write2046LockPortEx, WriteHolidayEx, Write2046HolidayEx, WriteWtptEx,
    Write2046WtptEx, IniSmst, WriteSmstEx, Write2046SmstEx, WriteUserCardEx,
    Write2046UserCardEx, AddSingleCard2046, DeleteCardPower2046, SelectCardPower2046,
    Read2046WtptEx, WriteEquptSysInfo2046, StartTimeAlarm2046, StartDoorAlarm2046,
    Last = StartDoorAlarm2046
};

class DoorController {
public:
    virtual ~DoorController() = default;

    // --- the gate server's operations ---
    virtual int DV2000_Close_COM() = 0;
    // Opens "com1".."com4" (port 1-4) as Korvane.ini maps it; 1 when open.
    virtual int DV2000_Ini_COM(int& port, bool flag) = 0;
    // Takes the controller's buffered events; their count, or -1 when the call failed.
    virtual int SaveBufferToValues() = 0;
    // Field 0 event code, 1 device address, 2 reader address, 3 card, 4 time HHMMSS,
    // 5 date YYYYMMDD of event i of the last SaveBufferToValues; 0 out of range.
    qint64 GetEventBuffer_Ex(int i, int field) const;
    const QList<CardEvent>& events() const { return m_events; }
    // The controller's clock when it handed out the last batch (the clock its events are
    // stamped by); null when the read failed.
    QDateTime eventsClock() const { return m_eventsClock; }
    // Sets the controller's clock to the computer's.
    virtual int DV2000_Write_SysTime(int address) = 0;
    // Set at exit: the object lets go of the line.
    void setIUnloadClass(bool unload);
    bool iUnloadClass() const { return m_unload; }
    // Why the last failed call failed, for the log.
    QString lastError() const { return m_lastError; }

    // --- the tester's operations ---
    // Asks the controller at a (0: the one on the line) who it is: sets lngOldEquptAddr
    // (its address + 256, 0 when none answered) and equptKey (its 16-character key).
    int DV2000_ResetEqupt(int a);
    int DV2000_Clear_Addr() { return simple(DoorOp::ClearAddr, -1) > 0 ? 1 : -1; }
    // The devices without an address: their count; GetReadValue(k) is device k's row,
    // its name in hexadecimal ASCII (1-16) and its key (17-32).
    int DV2000_SearchEqupt_Ex();
    // Gives the device of that key the address a.
    int DV2000_Write_Addr(int& a, const QString& key);
    int lngOldEquptAddr = 0;
    QString equptKey;
    int DV2000_Format_Equpt_1(int& a) { return simple(DoorOp::FormatEqupt1, a); }
    int DV2046_Format_Equpt(int& a, int kind) { return simple(DoorOp::Format2046, a, kind); }
    int DV2000_CloseFireBuzzer(int a) { return simple(DoorOp::CloseFireBuzzer, a); }
    int SetOverTime(int& n) { return simple(DoorOp::SetOverTime, -1, n); }
    int DV2000_Read_SysTime(int& a, QString& text) { return withText(DoorOp::ReadSysTime, a, text); }
    // The door and alarm state as eight hexadecimal digits.
    int DV2000_GetDoorState(int& a, QString& text) { return withText(DoorOp::GetDoorState, a, text); }
    int DV2000_OpenDoor(int& a) { return simple(DoorOp::OpenDoor, a); }
    int DV2022_OpenLockDoor(int& a, int door) { return simple(DoorOp::OpenLockDoor, a, door); }
    int DV2000_StartWatch(int a) { return simple(DoorOp::StartWatch, a); }
    int DV2000_CloseWatch(int a) { return simple(DoorOp::CloseWatch, a); }
    // Records as 26-character texts, GetReadValue(0 .. count-1); count going in is unused.
    int DV2000_Read_SysRecord_Ex(int& a, int& count, int& lost, bool& newOnly);
    int DV2046_Read_SysRecord_Ex(int& a, int& count, int& lost, bool& newOnly);
    int DV2000_GetRecordCount(int& a) { return simple(DoorOp::GetRecordCount, a); }
    int DV2046_GetRecordCount(int& a) { return simple(DoorOp::Get2046RecordCount, a); }
    int DV2046_Read_NewRecord(int& a, int& left, QString& text);
    int DV2046_GetFileProperty(int& a, int file, QString& text);
    int DV2046_GetIndexData(int& a, int file, int size, int& index, QString& text);
    // Row i of the last record, search or time-group read; empty out of range.
    QString GetReadValue(int i) const { return m_readValues.value(i); }

    // Staging of a download, then its sending (in as many calls as the rows need). Rows
    // past kMaxStagedRows are not staged: a caller keeps its lists within it.
    static constexpr int kMaxStagedRows = 1000;
    void SaveAddValueCount(int n);
    void SaveDownValue(int i, const QString& text);
    void SaveAddValueCount_WTPT();
    void SaveDownValue_WTPT(int group, int segment, const QString& text);
    int DV2000_Write_LockPort_Ex(int& a) { return sendStaged(DoorOp::WriteLockPortEx, a); }
    int DV2046_Write_LockPort_Ex(int& a) { return sendStaged(DoorOp::Write2046LockPortEx, a); }
    int DV2000_Write_Holiday_Ex(int& a) { return sendStaged(DoorOp::WriteHolidayEx, a); }
    int DV2046_Write_Holiday_Ex(int& a) { return sendStaged(DoorOp::Write2046HolidayEx, a); }
    int DV2000_Write_WTPT_Ex(int& a) { return sendStaged(DoorOp::WriteWtptEx, a, m_wtpt); }
    int DV2046_Write_WTPT_Ex(int& a) { return sendStaged(DoorOp::Write2046WtptEx, a, m_wtpt); }
    int DV2000_Ini_SMST(int& a) { return simple(DoorOp::IniSmst, a); }
    int DV2000_Write_SMST_Ex(int& a) { return sendStaged(DoorOp::WriteSmstEx, a); }
    int DV2046_Write_SMST_Ex(int& a) { return sendStaged(DoorOp::Write2046SmstEx, a); }
    int DV2000_Write_UserCard_Ex(int& a) { return sendStaged(DoorOp::WriteUserCardEx, a); }
    int DV2046_Write_UserCard_Ex(int& a, int kind) { return sendStaged(DoorOp::Write2046UserCardEx, a, m_staged, kind); }
    int DV2046_AddSingleCard(int& a, QString& text) { return withText(DoorOp::AddSingleCard2046, a, text); }
    // The card as decimal text.
    int DV2046_DeleteCardPower(int& a, QString& card) { return withText(DoorOp::DeleteCardPower2046, a, card); }
    int DV2046_SelectCardPower(int& a, QString& card, QString& text);
    int DV2046_Read_WTPT_Ex(int& a);
    // Writes `length` bytes, given as hexadecimal digits, at `place` of the system area.
    int DV2046_Write_EquptSysInfo(int& a, int place, int length, QString& text, bool flag);
    int DV2046_StartTimeAlarm(int& a, bool b1, bool b2, bool b3, bool b4, bool b5)
    {
        return simple(DoorOp::StartTimeAlarm2046, a, alarmBits(b1, b2, b3, b4, b5));
    }
    int DV2046_StartDoorAlarm(int& a, bool b1, bool b2, bool b3, bool b4, bool b5)
    {
        return simple(DoorOp::StartDoorAlarm2046, a, alarmBits(b1, b2, b3, b4, b5));
    }

    // Helpers of the tester: a hexadecimal text as a number (0 when it is none), a
    // character code as its character, and a text of hexadecimal ASCII codes as its
    // characters (what is not printable shows as ".").
    static qint64 HexToLong(const QString& text);
    static QString AscToStr(int value);
    static QString AscToStr(const QString& hexCodes);

protected:
    // One device operation on the line; a failed call gives result 0 and sets lastError.
    virtual CallReply call(const CallRequest& request) = 0;
    void setEvents(QList<CardEvent> events, const QDateTime& clock = {})
    {
        m_events = std::move(events);
        m_eventsClock = clock;
    }
    void setLastError(const QString& error) { m_lastError = error; }

private:
    int simple(DoorOp op, int address, int a = 0, int b = 0);
    int withText(DoorOp op, int address, QString& text);
    // Rows travel in chunks that fit a call: a = all rows, b = the chunk's first row * 16
    // + kind.
    int sendStaged(DoorOp op, int address, const QStringList& rows, int kind = 0);
    static int alarmBits(bool b1, bool b2, bool b3, bool b4, bool b5);
    int sendStaged(DoorOp op, int address) { return sendStaged(op, address, m_staged); }
    int readRecords(DoorOp op, int address, int& count, int& lost, bool& newOnly);

    QList<CardEvent> m_events;
    QDateTime m_eventsClock;
    QStringList m_staged;
    QStringList m_wtpt;
    QStringList m_readValues;
    QString m_lastError;
    bool m_unload = false;
};

} // namespace korvane::gate
