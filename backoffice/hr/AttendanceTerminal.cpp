/*
 * Offers attendance terminals through one interface with two backends: one that refuses each
 * command, and one that plays terminals described in a JSON file. The factory picks between them
 * by a setting in the ini file. With the simulated backend a link must be opened first; it fixes
 * the link text and machine number that later reads and changes must match. Those commands look
 * the terminal up in the file again, and a change writes the whole file back. Punch records are
 * fetched in two steps, a load that takes a snapshot and then one call per record until false. A
 * card number is handed over before the user it belongs to.
 */
#include "AttendanceTerminal.h"

#include "app/AppContext.h"
#include "db/ErrorLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

namespace korvane {

namespace {

// A key that is blank or holds only spaces counts as not set, so the default applies to it as
// well.
QString terminalSetting(AppContext& ctx, const QString& key, const QString& defaultValue)
{
    const QString v = ctx.ini().readString(QStringLiteral("Devices"), key).trimmed();
    return v.isEmpty() ? defaultValue : v;
}

// Several machines can share one serial line, so a serial link needs the machine number too:
// machines 1 and 2 on the same port are two terminals. For other links the link text alone decides
// and the machine number is ignored.
bool isSameTerminal(const QJsonObject& t, const QString& link, int machine)
{
    if (t.value(QStringLiteral("link")).toString() != link)
        return false;
    return !link.startsWith(QStringLiteral("serial:")) || t.value(QStringLiteral("machine")).toInt() == machine;
}

// A terminal that never answers: the backend when none is configured.
class AbsentTerminal : public AttendanceTerminal {
public:
    bool OpenSerialLink(int, int, int) override { return false; }
    bool OpenTcpLink(const QString&, int) override { return false; }
    bool SyncDeviceTime(int) override { return false; }
    bool ClearDeviceLogs(int) override { return false; }
    bool ClearDeviceData(int) override { return false; }
    bool RestartDevice(int) override { return false; }
    // The output argument is left untouched here, so callers may use it only after true.
    bool ReadDeviceStatus(int, int, int&) override { return false; }
    bool ReadProductModel(int, QString&) override { return false; }
    bool ReadFirmwareVersion(int, QString&) override { return false; }
    bool ReadSerialNumber(int, QString&) override { return false; }
    bool LoadDeviceLogs(int) override { return false; }
    bool NextDeviceLog(int, qint64&, QString&, int&, int&) override { return false; }
    bool SetCardForNextUser(int, qint64) override { return false; }
    bool WriteDeviceUser(int, qint64, const QString&, const QString&, int, bool) override { return false; }
};

class SimulatedTerminalDevice : public AttendanceTerminal {
public:
    SimulatedTerminalDevice(AppContext& ctx, const QString& file) : m_ctx(ctx), m_sims(file) {}

    bool OpenSerialLink(int port, int machine, int) override
    {
        // Dropped before any check, so a failed opening leaves no link and later commands cannot
        // reach the previous terminal.
        m_link.clear();
        // SerialPortNumber gives 0 for a name it cannot use, which ends here as a failed opening.
        if (port <= 0)
            return false;
        const QString link = SimulatedTerminals::serialLink(SerialPortDevice(m_ctx, port));
        const QJsonObject t = find(link, machine);
        if (t.isEmpty() || failing(t, u"link"))
            return false;
        m_link = link;
        m_machine = machine;
        return true;
    }
    bool OpenTcpLink(const QString& address, int tcpPort) override
    {
        m_link.clear();
        const QString link = SimulatedTerminals::tcpLink(address, tcpPort);
        // The 1 has no effect on the search, because isSameTerminal compares machine numbers on
        // serial links only.
        const QJsonObject t = find(link, 1);
        if (t.isEmpty() || failing(t, u"link"))
            return false;
        m_link = link;
        m_machine = 1; // a network terminal answers as machine 1
        return true;
    }
    bool SyncDeviceTime(int machine) override
    {
        return change(machine, [](QJsonObject& t) { t.insert(QStringLiteral("clockOffsetSecs"), 0); return true; });
    }
    bool ClearDeviceLogs(int machine) override
    {
        return change(machine, [](QJsonObject& t) {
            // Returning false makes change() skip the write, so a refused clear leaves the stored
            // records as they were.
            if (failing(t, u"clear"))
                return false;
            t.insert(QStringLiteral("records"), QJsonArray());
            return true;
        });
    }
    bool ClearDeviceData(int machine) override
    {
        return change(machine, [](QJsonObject& t) {
            if (failing(t, u"clear"))
                return false;
            t.insert(QStringLiteral("records"), QJsonArray());
            t.insert(QStringLiteral("users"), QJsonArray());
            t.insert(QStringLiteral("fingerprints"), 0);
            return true;
        });
    }
    bool RestartDevice(int machine) override
    {
        return change(machine, [](QJsonObject& t) {
            // A terminal without this field reads as 0, so its first restart stores 1.
            t.insert(QStringLiteral("restarts"), t.value(QStringLiteral("restarts")).toInt() + 1);
            return true;
        });
    }
    bool ReadDeviceStatus(int machine, int index, int& value) override
    {
        const QJsonObject t = connected(machine);
        if (t.isEmpty())
            return false;
        // An index that matches none of the cases leaves the switch and ends in false, with value
        // unchanged.
        switch (TerminalCounter(index)) {
        case TerminalCounter::Users: value = int(t.value(QStringLiteral("users")).toArray().size()); return true;
        case TerminalCounter::Records: value = int(t.value(QStringLiteral("records")).toArray().size()); return true;
        case TerminalCounter::Fingerprints: value = t.value(QStringLiteral("fingerprints")).toInt(); return true;
        case TerminalCounter::UserCapacity: value = t.value(QStringLiteral("userCapacity")).toInt(); return true;
        case TerminalCounter::RecordCapacity: value = t.value(QStringLiteral("recordCapacity")).toInt(); return true;
        case TerminalCounter::FingerprintCapacity:
            value = t.value(QStringLiteral("fingerprintCapacity")).toInt();
            return true;
        }
        return false;
    }
    bool ReadProductModel(int machine, QString& text) override { return readText(machine, u"model", text); }
    bool ReadFirmwareVersion(int machine, QString& text) override { return readText(machine, u"firmware", text); }
    bool ReadSerialNumber(int machine, QString& text) override { return readText(machine, u"serial", text); }
    // False means either that the terminal did not answer or that it holds no records; the caller
    // gets the same result for both.
    bool LoadDeviceLogs(int machine) override
    {
        // Reset before the terminal is looked up, so that after a failed load NextDeviceLog cannot
        // hand out records of an earlier one.
        m_loaded = QJsonArray();
        m_next = 0;
        const QJsonObject t = connected(machine);
        if (t.isEmpty())
            return false;
        // This is a copy: records added to the file later appear only after another load.
        m_loaded = t.value(QStringLiteral("records")).toArray();
        m_breakAfterFirst = failing(t, u"read");
        return !m_loaded.isEmpty();
    }
    bool NextDeviceLog(int machine, qint64& enrollNumber, QString& timeText, int& verifyMode,
                       int& inOutMode) override
    {
        if (machine != m_machine || m_link.isEmpty() || m_next >= m_loaded.size())
            return false;
        // Plays a connection lost midway. With three records loaded the first call delivers one
        // and the second throws; with a single record the end check above comes first and the
        // reading finishes normally.
        if (m_breakAfterFirst && m_next >= 1)
            throw AttendanceTerminalError("the terminal stopped answering while its records were read");
        const QJsonObject r = m_loaded.at(m_next++).toObject();
        // Goes through a variant because QJsonValue::toInt falls back to its default for numbers
        // outside the int range, while enroll numbers are 64 bits wide.
        enrollNumber = r.value(QStringLiteral("enroll")).toVariant().toLongLong();
        timeText = r.value(QStringLiteral("time")).toString();
        // The file keeps no such values per record, so each one reports the same pair.
        verifyMode = 1;
        inOutMode = 0;
        return true;
    }
    bool SetCardForNextUser(int, qint64 cardNumber) override
    {
        // Kept in memory only, until the next WriteDeviceUser picks it up.
        m_nextCard = cardNumber;
        return true;
    }
    bool WriteDeviceUser(int machine, qint64 enrollNumber, const QString& name, const QString& password,
                         int privilege, bool enabled) override
    {
        const qint64 card = m_nextCard;
        // Cleared before the write is tried, so the card is used up even if that write fails and
        // cannot slip onto the next user, who gets 0 unless a new card is set.
        m_nextCard = 0;
        return change(machine, [&](QJsonObject& t) {
            QJsonArray users = t.value(QStringLiteral("users")).toArray();
            // Walks backwards so that removing an entry does not shift those still to be visited;
            // duplicates of the number all go.
            for (qsizetype i = users.size() - 1; i >= 0; --i)
                if (users.at(i).toObject().value(QStringLiteral("enroll")).toVariant().toLongLong() == enrollNumber)
                    users.removeAt(i);
            // Checked after the old entry is removed, so a full terminal still accepts an update.
            // With a capacity of 3000 and 3000 users, rewriting a known user leaves 2999 and
            // passes, while a new number finds 3000 and is refused.
            if (users.size() >= t.value(QStringLiteral("userCapacity")).toInt())
                return false;
            users.append(QJsonObject{{QStringLiteral("enroll"), enrollNumber},
                                     {QStringLiteral("name"), name},
                                     {QStringLiteral("card"), card},
                                     {QStringLiteral("password"), password},
                                     {QStringLiteral("privilege"), privilege},
                                     {QStringLiteral("enabled"), enabled}});
            t.insert(QStringLiteral("users"), users);
            return true;
        });
    }

private:
    // The field holds one word, so a terminal plays one kind of failure at a time.
    static bool failing(const QJsonObject& t, QStringView what)
    {
        return t.value(QStringLiteral("fail")).toString() == what;
    }
    // Reads the file on each call, so edits made to it between two commands take effect. The first
    // match wins, and an empty object means not found.
    QJsonObject find(const QString& link, int machine) const
    {
        for (const QJsonValue v : m_sims.read().value(QStringLiteral("terminals")).toArray())
            if (isSameTerminal(v.toObject(), link, machine))
                return v.toObject();
        return {};
    }
    // The terminal of the open link when the command addresses it and it answers.
    QJsonObject connected(int machine) const
    {
        if (m_link.isEmpty() || machine != m_machine)
            return {};
        // Looked up anew rather than remembered from the opening, so a terminal set to fail after
        // that stops answering on an open link.
        const QJsonObject t = find(m_link, m_machine);
        return failing(t, u"link") ? QJsonObject() : t;
    }
    bool readText(int machine, QStringView key, QString& text) const
    {
        const QJsonObject t = connected(machine);
        if (t.isEmpty())
            return false;
        // A missing key gives an empty text and still counts as success.
        text = t.value(key).toString();
        return true;
    }
    // Read, modify, write: f edits a copy, and the copy reaches the file only if f returns true.
    // It must leave link and machine alone, since putTerminal finds the entry to replace by them.
    // A file that cannot be written raises AttendanceTerminalError.
    template <typename F>
    bool change(int machine, F&& f)
    {
        QJsonObject t = connected(machine);
        if (t.isEmpty() || !f(t))
            return false;
        m_sims.putTerminal(t);
        return true;
    }

    AppContext& m_ctx;
    SimulatedTerminals m_sims;
    // Empty while no link is open.
    QString m_link;
    int m_machine = 0;
    QJsonArray m_loaded;
    // Index in m_loaded of the record that NextDeviceLog returns next.
    qsizetype m_next = 0;
    bool m_breakAfterFirst = false;
    qint64 m_nextCard = 0;
};

} // namespace

// Accepts COM1 to COM999 in any letter case, with spaces around it: " com3 " gives 3. COM0, COM03
// and COM1000 do not match and give 0, which stands for no port.
int SerialPortNumber(const QString& comNumber)
{
    static const QRegularExpression re(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(comNumber.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The default device counts from zero while COM names count from one, so port 3 becomes /dev/ttyS2
// unless the AttendanceTerminalCom3 setting names another device. The port must be at least 1.
QString SerialPortDevice(AppContext& ctx, int port)
{
    return terminalSetting(ctx, QStringLiteral("AttendanceTerminalCom%1").arg(port),
                          QStringLiteral("/dev/ttyS%1").arg(port - 1));
}

std::unique_ptr<AttendanceTerminal> createAttendanceTerminal(AppContext& ctx)
{
    // Only "sim", in any letter case, selects the simulation; other values end in the backend that
    // refuses everything. A relative file name is taken from the program directory, an absolute
    // one is used as it is.
    if (terminalSetting(ctx, QStringLiteral("AttendanceTerminal"), QStringLiteral("none")).toLower() == u"sim")
        return createSimulatedTerminal(
            ctx, QDir(ctx.programDir())
                     .filePath(terminalSetting(ctx, QStringLiteral("AttendanceSimFile"),
                                              QStringLiteral("SimTerminals.json"))));
    return createNoTerminal();
}

std::unique_ptr<AttendanceTerminal> createSimulatedTerminal(AppContext& ctx, const QString& file)
{
    return std::make_unique<SimulatedTerminalDevice>(ctx, file);
}

std::unique_ptr<AttendanceTerminal> createNoTerminal()
{
    return std::make_unique<AbsentTerminal>();
}

// ---- Simulation file ----------------------------------------------------------------

SimulatedTerminals::SimulatedTerminals(QString file) : m_file(std::move(file)) {}

// Builds the text by which terminals are matched, so the address must be spelled as in the file: "
// gate " with port 5000 gives "tcp:gate:5000".
QString SimulatedTerminals::tcpLink(const QString& address, int port)
{
    return QStringLiteral("tcp:%1:%2").arg(address.trimmed()).arg(port);
}

// A file that cannot be opened gives an empty object without a message. Broken JSON is logged and
// gives an empty object too, so callers see no terminals in both cases.
QJsonObject SimulatedTerminals::read() const
{
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        qCWarning(lcKorvaneError, "simulated terminals %s: %s", qUtf8Printable(m_file),
                  qUtf8Printable(error.errorString()));
    return doc.object();
}

void SimulatedTerminals::write(const QJsonObject& all) const
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the previous content in place.
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(all).toJson()) < 0 || !f.commit())
        throw AttendanceTerminalError("the simulated terminals cannot be written to " + m_file.toStdString());
}

// Matches by link alone, so on a serial line shared by several machines it returns the first one
// listed.
QJsonObject SimulatedTerminals::terminal(const QString& link) const
{
    for (const QJsonValue v : read().value(QStringLiteral("terminals")).toArray())
        if (v.toObject().value(QStringLiteral("link")).toString() == link)
            return v.toObject();
    return {};
}

// Replaces the entry of the same terminal or appends a new one. Other terminals and other
// top-level keys are carried over from the file as just read.
void SimulatedTerminals::putTerminal(const QJsonObject& terminal)
{
    QJsonObject all = read();
    QJsonArray list = all.value(QStringLiteral("terminals")).toArray();
    const QString link = terminal.value(QStringLiteral("link")).toString();
    const int machine = terminal.value(QStringLiteral("machine")).toInt();
    qsizetype i = 0;
    while (i < list.size() && !isSameTerminal(list.at(i).toObject(), link, machine))
        ++i;
    if (i < list.size())
        list.replace(i, terminal);
    else
        list.append(terminal);
    // The list is a copy of the stored array, so it has to be put back before writing.
    all.insert(QStringLiteral("terminals"), list);
    write(all);
}

// Only builds the object; it reaches the file through putTerminal.
QJsonObject SimulatedTerminals::newTerminal(const QString& link, int machine, const QString& serial)
{
    return QJsonObject{{QStringLiteral("link"), link},
                       {QStringLiteral("machine"), machine},
                       {QStringLiteral("model"), QStringLiteral("KV-F300")},
                       {QStringLiteral("firmware"), QStringLiteral("Ver 6.60 2026")},
                       {QStringLiteral("serial"), serial},
                       {QStringLiteral("userCapacity"), 3000},
                       {QStringLiteral("recordCapacity"), 100000},
                       {QStringLiteral("fingerprints"), 0},
                       {QStringLiteral("fingerprintCapacity"), 3000},
                       {QStringLiteral("clockOffsetSecs"), 0},
                       {QStringLiteral("fail"), QString()},
                       {QStringLiteral("users"), QJsonArray()},
                       {QStringLiteral("records"), QJsonArray()}};
}

// Changes only the object passed in, and checks neither duplicates nor capacity as WriteDeviceUser
// does.
void SimulatedTerminals::addUser(QJsonObject& terminal, qint64 enroll, const QString& name, qint64 card)
{
    QJsonArray users = terminal.value(QStringLiteral("users")).toArray();
    users.append(QJsonObject{{QStringLiteral("enroll"), enroll},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("card"), card},
                             {QStringLiteral("privilege"), 0},
                             {QStringLiteral("enabled"), true}});
    terminal.insert(QStringLiteral("users"), users);
}

// The time text is stored as given and NextDeviceLog returns it unchanged, in the order the
// records were added.
void SimulatedTerminals::addRecord(QJsonObject& terminal, qint64 enroll, const QString& timeText)
{
    QJsonArray records = terminal.value(QStringLiteral("records")).toArray();
    records.append(QJsonObject{{QStringLiteral("enroll"), enroll}, {QStringLiteral("time"), timeText}});
    terminal.insert(QStringLiteral("records"), records);
}

} // namespace korvane
