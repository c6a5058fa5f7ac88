// The door tester's window as the program makes it, over the simulated controller on the
// authenticated link, with program.Ini and Cards.Ini in a folder of its own.
#include "app/StoredSecret.h"
#include "gate/controller/tests/ServedController.h"
#include "gate/tester/DoorTester.h"
#include "gate/tester/TesterSettings.h"
#include "testsupport/Screenshots.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace korvane;
using gate::DoorOp;

namespace {

// The served controller and the LinkKey in program.Ini both take their key from this text; they
// must agree for the window's link to be accepted.
const QString kLinkText = QStringLiteral("door-tester-link");
// The window's timers and the served controller's thread run late on a loaded machine; a
// passing test waits no longer than it takes.
constexpr int kTimersMs = 60000;

// A complete tester setup: a temporary folder with its settings, scripted prompts, a set clock, a
// simulated controller and the window. Members are built in the order of declaration, so dir,
// prompt, dialogs and clock must stay above ctx, which takes them. The window is declared last and
// is therefore destroyed first, while the context and the controller still exist.
class TesterFixture {
public:
    TesterFixture()
        : served(gate::LinkKey::fromText(kLinkText)), ctx(dir.path(), prompt, dialogs, clock)
    {
        // A known date and time, so that tests can compare shown times literally.
        clock.set(QDateTime(QDate(2026, 12, 16), QTime(14, 30, 5)));
        program.setPath(ctx.programFile(QStringLiteral("program.Ini")));
        // Port 1 leads to the simulated controller, port 3 to an address where the tests expect no
        // listener, and port 2 has no entry at all. The ports test relies on all three cases.
        program.writeStrings(
            QStringLiteral("Gate"),
            {{QStringLiteral("com1"), served.endpoint},
             {QStringLiteral("com3"), QStringLiteral("tcp:127.0.0.1:1")},
             {QStringLiteral("LinkKey"), secrets::protect(kLinkText, ctx.secretKeyFile())},
             {QStringLiteral("Timeout"), QStringLiteral("5000")}});
        program.writeStrings(QStringLiteral("System"),
                             {{QStringLiteral("Caption"), QStringLiteral("门禁控制器测试")},
                              {QStringLiteral("CommNum"), QStringLiteral("1")}});
    }
    // The window is made on the first call, so a test that needs other settings must write them
    // before it. After closeWindow() the next call makes a new window, which starts from the files
    // the old one left.
    TFrmTest& window()
    {
        if (!m_window)
            m_window = std::make_unique<TFrmTest>(ctx);
        return *m_window;
    }
    // Needs a window made by window() before, as the pointer is not checked. Tests look at the
    // saved files after this call.
    void closeWindow()
    {
        m_window->close();
        m_window.reset();
    }
    // The window's lines from the first one that starts with `from`.
    QStringList linesFrom(int from) { return window().lines().mid(from); }
    // Taken before a command and handed to linesFrom() afterwards, this cuts out the lines that
    // command added.
    int lineCount() { return int(window().lines().size()); }
    // The index is the value of EquptType: 0 is DV2000, 1 is DV2046, 2 is DV2046L and 3 is
    // DV2046M.
    void type(int type) { window().CmbEquptType->setCurrentIndex(type); }
    // Leaves exactly one device on the line and lets the window read its address, which commands
    // such as writing an address or the automatic test ask for first.
    void getInfo(int address)
    {
        served.controller.setDevices({{address, QStringLiteral("534E303030303035")}});
        window().CmdGetAddr->click();
    }

    QTemporaryDir dir;
    test::RecordingPrompt prompt;
    test::ScriptedDialogs dialogs;
    test::FakeClock clock;
    test::ServedController served;
    AppContext ctx;
    IniFile program;

private:
    std::unique_ptr<TFrmTest> m_window;
};

} // namespace

// Each test makes its own fixture, so folder, controller and window are fresh and the tests can
// run in any order.
class TstDoorTester : public QObject {
    Q_OBJECT
private slots:
    void startsNarrowOnTheSavedPort()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        QCOMPARE(w.windowTitle(), QStringLiteral("门禁控制器测试"));
        // The saved CommNum of 1 is opened at start without a click, and this is the only line it
        // leaves.
        QCOMPARE(w.lines(), QStringList{QStringLiteral("打开串口成功！串口 1")});
        QCOMPARE(w.TxtCommName->text(), QStringLiteral("串口1"));
        QVERIFY(w.CmdGetAddr->isEnabled());
        QVERIFY(!w.extended());
        QCOMPARE(w.width(), 570);
        const int x = w.x();
        w.CmdExtend->click();
        QCOMPARE(w.width(), 1017);
        // The window grows by 1017 - 570 = 447 pixels and moves left by 224, about half of that,
        // so its middle stays nearly where it was.
        QCOMPARE(w.x(), x - 224);
        QCOMPARE(w.CmdExtend->text(), QStringLiteral("精简  <<"));
        w.TabSet->setCurrentIndex(2);
        QVERIFY(w.TabPanels[2]->isVisibleTo(&w));
        QVERIFY(!w.TabPanels[0]->isVisibleTo(&w));
    }

    // The first three inputs are refused before the open port is touched, so it stays open. Ports
    // 2 and 3 are valid numbers that cannot be opened: the old port is closed by then and the
    // commands stay disabled.
    void ports_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("open");
        QTest::newRow("99") << "99"
                            << "请输入正确的端口号!" << true;
        QTest::newRow("0") << "0"
                           << "请输入正确的端口号!" << true;
        QTest::newRow("no number") << "com1"
                                   << "请输入正确的端口号!" << true;
        QTest::newRow("leads nowhere") << "2"
                                       << "打开串口失败！串口 2 无法打开" << false;
        QTest::newRow("nobody listens") << "3"
                                        << "打开串口失败！串口 3 无法打开" << false;
        QTest::newRow("the simulator") << "1"
                                       << "打开串口成功！串口 1" << true;
    }

    void ports()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(bool, open);
        TesterFixture f;
        TFrmTest& w = f.window();
        // Only a port that opens is remembered.
        f.program.writeString(QStringLiteral("System"), QStringLiteral("CommNum"),
                              QStringLiteral("7"));
        // The window is already open on port 1 here, so a refused input has an open port to keep.
        w.TxtValue->setText(typed);
        w.CmdPort->click();
        QCOMPARE(w.lines().last(), line);
        QCOMPARE(w.CmdGetAddr->isEnabled(), open);
        // Whatever the outcome, the port button, the exit and the input field stay usable, so that
        // another port can be tried.
        QVERIFY(w.CmdPort->isEnabled());
        QVERIFY(w.CmdExit->isEnabled());
        QVERIFY(!w.TxtValue->isReadOnly());
        if (!open)
            QCOMPARE(w.TxtCommName->text(), QStringLiteral("关闭中"));
        // A refusal is shown in the input field as well as in the list.
        if (line.startsWith(u"请输入"))
            QCOMPARE(w.TxtValue->text(), line);
        // The fixture itself saves port 1, so the 7 written above is what tells a saved port from
        // an untouched one: it gives way only in the row that opens port 1.
        QCOMPARE(f.program.readString(QStringLiteral("System"), QStringLiteral("CommNum")),
                 typed == u"1" ? QStringLiteral("1") : QStringLiteral("7"));
    }

    // The accepted times are those that fit two digits without being zero: 1 and 99 are sent, 0,
    // 100 and 127 are refused. The seconds are digits 5 and 6 of each text, and digits 1 and 2
    // count the ports from 01 to 05.
    void doorHoldTime_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        const QString refused =
            QStringLiteral("请输入正确的开门保存时间，正确的开门保持时间为0—127秒！");
        QTest::newRow("9 s, DV2000")
            << 0 << "9" << QStringList{"01020904", "02020904", "03020904", "04020904", "05020904"};
        QTest::newRow("99 s, DV2046M")
            << 3 << "99" << QStringList{"01029904", "02029904", "03029904", "04029904", "05029904"};
        QTest::newRow("100 s") << 0 << "100" << QStringList();
        QTest::newRow("127 s") << 3 << "127" << QStringList();
        QTest::newRow("0 s") << 0 << "0" << QStringList();
        QTest::newRow("1 s") << 0 << "1" << QStringList{"01020104", "02020104", "03020104", "04020104", "05020104"};
    }

    void doorHoldTime()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        TesterFixture f;
        TFrmTest& w = f.window();
        f.type(type);
        w.TxtValue->setText(typed);
        w.CmdOpenDoorTime->click();
        // DV2000 has an operation of its own; the other types share the 2046 one. The texts are
        // the same for both.
        const DoorOp op = type ? DoorOp::Write2046LockPortEx : DoorOp::WriteLockPortEx;
        // For the refused times the expected list is empty, so this also shows that nothing was
        // downloaded.
        QCOMPARE(f.served.controller.downloaded(op), sent);
        if (sent.isEmpty()) {
            QCOMPARE(w.lines().last(),
                     QStringLiteral("请输入正确的开门保存时间，正确的开门保持时间为0—127秒！"));
            QCOMPARE(w.TxtValue->text(), w.lines().last());
            QCOMPARE(f.served.controller.callCount(DoorOp::WriteLockPortEx), 0);
        } else {
            QCOMPARE(w.lines().last(), QStringLiteral("更新设备锁开门保持时间成功！"));
        }
    }

    // Doors 3-5 exist on the DV2046 types only: the DV2000 series sends nothing and the line
    // repeats how the command before it went.
    void remoteDoors_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("door");
        QTest::addColumn<bool>("previousFailed");
        QTest::addColumn<int>("lockCalls");
        QTest::addColumn<QString>("line");
        // The column previousFailed sets the result that a door command without a call can repeat.
        // Index 0, no port, reports success even after a failure, while door 1 on DV2000 and door
        // 3 on DV2046 make one call and report its own result.
        QTest::newRow("door 3, DV2000, after a success")
            << 0 << 3 << false << 0 << "远程开门成功！";
        QTest::newRow("door 3, DV2000, after a failure") << 0 << 3 << true << 0 << "远程开门失败！";
        QTest::newRow("door 3, DV2046") << 1 << 3 << true << 1 << "远程开门成功！";
        QTest::newRow("door 1, DV2000") << 0 << 1 << true << 1 << "远程开门成功！";
        QTest::newRow("no port") << 0 << 0 << true << 0 << "远程开门成功！";
    }

    void remoteDoors()
    {
        QFETCH(int, type);
        QFETCH(int, door);
        QFETCH(bool, previousFailed);
        QFETCH(int, lockCalls);
        QFETCH(QString, line);
        TesterFixture f;
        TFrmTest& w = f.window();
        f.type(type);
        // Reading the controller's time serves as the earlier command. failNext() makes just the
        // next call of that operation fail, so the door command that follows is not affected.
        if (previousFailed)
            f.served.controller.failNext(DoorOp::ReadSysTime);
        w.CmdReadST->click();
        // Makes sure the earlier result is really the one the row asks for before the door command
        // is tried.
        QCOMPARE(w.succeeded(), !previousFailed);
        w.CmbDoorPort->setCurrentIndex(door);
        w.CmdOpenDoor->click();
        // The number of calls separates a door that was opened from a line that repeats the
        // earlier result, since both can read the same.
        QCOMPARE(f.served.controller.callCount(DoorOp::OpenLockDoor), lockCalls);
        QCOMPARE(w.lines().last(), line);
    }

    void addresses()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        // No device information has been read yet, so writing an address is refused although 12
        // itself is accepted further down.
        w.TxtValue->setText(QStringLiteral("12"));
        w.CmdWriteAddr->click();
        QCOMPARE(w.lines().last(), QStringLiteral("请先获得设备信息！"));
        // Only the low byte of the reported address is kept: 300 - 256 = 44.
        f.served.controller.setReportedAddress(300);
        w.CmdGetAddr->click();
        QCOMPARE(w.TxtEquptAddr->text(), QStringLiteral("44"));
        QCOMPARE(w.deviceAddress(), 44);

        f.getInfo(5);
        QCOMPARE(w.TxtEquptAddr->text(), QStringLiteral("5"));
        // An address out of range is refused with a line of its own, and the device keeps 5 until
        // the valid 12 is written.
        w.TxtValue->setText(QStringLiteral("65000"));
        w.CmdWriteAddr->click();
        QCOMPARE(w.lines().last(), QStringLiteral("请输入设备的地址码!"));
        w.TxtValue->setText(QStringLiteral("12"));
        w.CmdWriteAddr->click();
        QCOMPARE(w.lines().last(), QStringLiteral("写地址码成功，地址码为:12"));
        // Checked on both sides: the controller has taken the new address and the window uses it
        // for the commands that follow.
        QCOMPARE(f.served.controller.devices().first().address, 12);
        QCOMPARE(w.deviceAddress(), 12);
        // A write the controller never answers is no success.
        f.served.controller.failNext(DoorOp::WriteAddr);
        w.TxtValue->setText(QStringLiteral("13"));
        w.CmdWriteAddr->click();
        QCOMPARE(w.lines().last(), QStringLiteral("写地址码失败!请重试!"));
        // The window must keep 12 after the failed write, because the device still answers to that
        // address.
        QCOMPARE(w.deviceAddress(), 12);
    }

    // The devices start with addresses 7 and 9 and end with 1 and 2: the search gives out
    // addresses in the order in which it finds them.
    void searchNumbersTheDevices()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        f.served.controller.setDevices(
            {{7, QStringLiteral("534E303030303031")}, {9, QStringLiteral("534E303030303032")}});
        w.CmdSearchEqupt->click();
        const QStringList lines = w.lines();
        QVERIFY(
            lines.contains(QStringLiteral("---------------------第0次搜索---------------------")));
        QVERIFY(lines.contains(QStringLiteral("DV-2046 SN000001")));
        QVERIFY(lines.contains(QStringLiteral("DV-2046 SN000002")));
        QCOMPARE(lines.count(QStringLiteral("---------------------------------------------------")),
                 3);
        const QList<gate::SimulatedController::Device> d = f.served.controller.devices();
        QCOMPARE(d[0].address, 1);
        QCOMPARE(d[1].address, 2);
    }

    void recordLines()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        f.type(3);
        // With the box off only records not yet fetched are read, which the second read below
        // depends on.
        w.ChkReaordAll->setChecked(false);
        // Three records for three outcomes: a known code, code 8, which has no name, and one with
        // an X in its year digits, which decodeRecord refuses.
        f.served.controller.addRecord(QStringLiteral("01050403161226005ECE000002"));
        f.served.controller.addRecord(QStringLiteral("08050403161226005ECE000002"));
        f.served.controller.addRecord(QStringLiteral("0105040316122X005ECE000002"));
        const int from = f.lineCount();
        w.CmdReadSRF->click();
        const QString rule =
            QStringLiteral("-------------------------------------------------------");
        // The bad record gives a failure line in its place and does not stop the read; it still
        // counts among the three in the summary. The lines before the first record are those of
        // recordBlockHead, and the rule after the last one is recordRule.
        QCOMPARE(
            f.linesFrom(from),
            (QStringList{
                QString(), rule,
                QStringLiteral(" 编号     类型      日期      时间      卡数据    读卡器地址"),
                rule, QStringLiteral("0001>   合法读卡  2026-12-16 03:04:05  0006213120    0002"),
                QStringLiteral("0002>   未知类型 -> 8  2026-12-16 03:04:05  0006213120    0002"),
                QStringLiteral("读系统打卡记录数据失败!"), rule,
                QStringLiteral("读系统打卡记录数据成功！一共提取了3条记录。丢失了0条记录！")}));
        // The list follows its newest line.
        QCOMPARE(w.LstValue->currentRow(), w.LstValue->count() - 1);
        // New records only: the second read finds none; all records: the three again.
        w.CmdReadSRF->click();
        QCOMPARE(w.lines().last(), QStringLiteral("没有新的系统打卡记录！"));
        // The click turns the box on and saves the choice at once, without waiting for the window
        // to close.
        w.ChkReaordAll->click();
        QCOMPARE(f.program.readString(QStringLiteral("ReadData"), QStringLiteral("ReadDataAll")),
                 QStringLiteral("true"));
        w.CmdReadSRF->click();
        QCOMPARE(w.lines().last(),
                 QStringLiteral("读系统打卡记录数据成功！一共提取了3条记录。丢失了0条记录！"));

        w.CmdGetRecordCount->click();
        // Reading all records again has not made them new: the count of unread ones is still 0.
        QCOMPARE(w.lines().last(), QStringLiteral("设备当前未提取的记录数为：0"));
        w.txtRecordIndex->setText(QStringLiteral("2"));
        w.CmdGetIndexRecord->click();
        // Index 2 picks the second stored record, but the line is numbered 0001, since the number
        // counts the lines shown and not the position in the log.
        QCOMPARE(w.lines().at(w.lines().size() - 2),
                 QStringLiteral("0001>   未知类型 -> 8  2026-12-16 03:04:05  0006213120    0002"));
        // Only three records are stored, so index 100 finds none.
        w.txtRecordIndex->setText(QStringLiteral("100"));
        w.CmdGetIndexRecord->click();
        QCOMPARE(w.lines().last(), QStringLiteral("获得指定的记录信息失败！"));
        w.cmdReadNew->click();
        QCOMPARE(w.lines().last(), QStringLiteral("没有信息记录！"));
        // Presenting a card stores one more record. The window fetches it as the only new one,
        // which leaves 0 remaining.
        f.served.controller.presentCard(6213120);
        w.cmdReadNew->click();
        QCOMPARE(w.lines().last(), QStringLiteral("剩余的新记录：0"));
        w.CmdGetRecordInfo->click();
        QCOMPARE(w.lines().last(), QStringLiteral("获得记录文件信息成功！"));
        // The total is the three added records plus the one from the presented card.
        QCOMPARE(w.LstFileInfo->topLevelItem(0)->text(2), QStringLiteral("4"));
    }

    // A short or bad text from the controller gives the command's failure line.
    void badTextsGiveFailureLines_data()
    {
        // Each row pairs an operation with the button that uses its answer. The operation travels
        // as an int and is cast back to DoorOp in the test.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("line");
        QTest::newRow("new record cut") << int(DoorOp::ReadNewRecord2046) << "0105040316"
                                        << "cmdReadNew"
                                        << "获得新记录失败！";
        QTest::newRow("indexed record bad")
            << int(DoorOp::GetIndexData2046) << "ZZ050403161226005ECE000002"
            << "CmdGetIndexRecord"
            << "获得指定的记录信息失败！";
        QTest::newRow("file information short") << int(DoorOp::GetFileProperty2046) << "070007D0"
                                                << "CmdGetRecordInfo"
                                                << "获得记录文件信息失败！";
        QTest::newRow("card record bad") << int(DoorOp::SelectCardPower2046) << "FF5ECE"
                                         << "CmdSelectCard"
                                         << "查询一张卡失败！";
        QTest::newRow("time groups short") << int(DoorOp::Read2046WtptEx) << "0000"
                                           << "CmdGetTimePise"
                                           << "获得时间组信息失败！";
        QTest::newRow("door state no hex") << int(DoorOp::GetDoorState) << "open"
                                           << "CmdGetDoorState"
                                           << "获得门状态信息失败！";
    }

    void badTextsGiveFailureLines()
    {
        QFETCH(int, op);
        QFETCH(QString, text);
        QFETCH(QString, button);
        QFETCH(QString, line);
        TesterFixture f;
        TFrmTest& w = f.window();
        f.type(1);
        // With a record waiting, the new-record command gets as far as reading its text; without
        // one it would stop at the line for no records.
        f.served.controller.presentCard(1);
        f.served.controller.overrideText(DoorOp(op), text);
        // Valid input in both fields, so that the replaced answer is the only thing that can fail.
        w.TxtValue->setText(QStringLiteral("6213120"));
        w.txtRecordIndex->setText(QStringLiteral("1"));
        // Buttons are found by object name, so the names in the rows must match those the window
        // sets.
        w.findChild<QPushButton*>(button)->click();
        QCOMPARE(w.lines().last(), line);
        // The failure must also reach succeeded(), which is what a command without a call of its
        // own repeats.
        QVERIFY(!w.succeeded());
    }

    void dv2046OnlyCommandsOnTheDv2000Series()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        f.type(0);
        // A card is waiting and the input is valid, so a command that does nothing does so because
        // of the device type and not for lack of data.
        f.served.controller.presentCard(1);
        w.TxtValue->setText(QStringLiteral("6213120"));
        const int lines = f.lineCount();
        for (QPushButton* b :
             {w.CmdGetTimePise, w.cmdReadNew, w.CmdGetRecordInfo, w.CmdGetIndexRecord,
              w.CmdSetNewCount, w.CmdAnnunciatorOut, w.CmdAddCard, w.CmdDeleteCard, w.CmdSelectCard,
              w.CmdTimeAlarm, w.CmdDoorAlarm})
            b->click();
        // These commands are silent on this type: no call, and no line to say so.
        QCOMPARE(f.lineCount(), lines);
        for (DoorOp op :
             {DoorOp::Read2046WtptEx, DoorOp::ReadNewRecord2046, DoorOp::GetFileProperty2046,
              DoorOp::GetIndexData2046, DoorOp::WriteEquptSysInfo2046, DoorOp::AddSingleCard2046,
              DoorOp::DeleteCardPower2046, DoorOp::SelectCardPower2046, DoorOp::StartTimeAlarm2046,
              DoorOp::StartDoorAlarm2046})
            QCOMPARE(f.served.controller.callCount(op), 0);
    }

    void downloads()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        f.type(0);
        // Holidays.
        w.CmdHolidayDown->click();
        QCOMPARE(w.lines().last(), QStringLiteral("你还没有添加节假日，没有节假日可下载！"));
        // A date in 2005 is refused with a message, while the one in 2026 is taken.
        w.DtpHoliday->setDate(QDate(2005, 5, 1));
        w.CmdHolidayAdd->click();
        QCOMPARE(f.prompt.last(), QStringLiteral("您设置的时间无效，请重新设置！"));
        w.DtpHoliday->setDate(QDate(2026, 5, 1));
        w.ChkEveryYear->setChecked(true);
        w.CmbHolidayLength->setCurrentIndex(2);
        w.CmdHolidayAdd->click();
        // The second click adds the same holiday again and must be refused; the download below
        // then holds it once.
        w.CmdHolidayAdd->click();
        QCOMPARE(f.prompt.last(), QStringLiteral("您已经设置了此节假日！"));
        QCOMPARE(w.LstHoliday->topLevelItem(0)->text(0), QStringLiteral("001"));
        w.CmdHolidayDown->click();
        QCOMPARE(w.lines().last(), QStringLiteral("下载节假日成功！"));
        // Year 00 for every year, 05 and 01 for the date, 3 for the whole day.
        QCOMPARE(f.served.controller.downloaded(DoorOp::WriteHolidayEx),
                 QStringList{QStringLiteral("0005013")});

        // Time slices: Monday's second slice edited, all 64 texts sent.
        w.CmbWeekday->setCurrentIndex(0);
        // The boxes come in pairs of hour and minute, so 2 and 3 belong to the second slice: 12:00
        // to 13:30.
        w.CmbSliceBegin[2]->setCurrentIndex(12);
        w.CmbSliceEnd[2]->setCurrentIndex(13);
        w.CmbSliceEnd[3]->setCurrentIndex(30);
        w.CmdSliceAdd->click();
        // Going to Sunday and back shows that the edit was stored for Monday alone and is loaded
        // again with the weekday.
        w.CmbWeekday->setCurrentIndex(6);
        QCOMPARE(w.CmbSliceBegin[2]->currentText(), QStringLiteral("00"));
        w.CmbWeekday->setCurrentIndex(0);
        QCOMPARE(w.CmbSliceEnd[3]->currentText(), QStringLiteral("30"));
        w.CmdSliceDown->click();
        QCOMPARE(w.lines().last(), QStringLiteral("下载时间段设置成功！"));
        const QStringList slices = f.served.controller.downloaded(DoorOp::WriteWtptEx);
        QCOMPARE(slices.size(), 64);
        // The texts are sent with group and number in front and sit at group * 8 + number: index 2
        // is text 2 of group 0, Monday, and index 63 is text 7 of group 7.
        QCOMPARE(slices[2], QStringLiteral("0,2,0000235912001330") + QString(16, u'0'));
        QCOMPARE(slices[63], QStringLiteral("7,7,") + QString(32, u'0'));

        // Cards: the text of the chosen type.
        w.CmdCardDown->click();
        QCOMPARE(w.lines().last(), QStringLiteral("你还没有添加用户卡片，没有卡片数据可下载！"));
        w.TxtCard->setText(QStringLiteral("6213120"));
        w.DtpValid->setDate(QDate(2025, 1, 5));
        w.CmdCardAdd->click();
        // A card added without a password still shows six stars, and the column beside it says
        // that there is none.
        QCOMPARE(w.LstCards->topLevelItem(0)->text(4), QStringLiteral("******"));
        QCOMPARE(w.LstCards->topLevelItem(0)->text(5), QStringLiteral("无"));
        QVERIFY(w.TxtCard->text().isEmpty());
        w.CmdCardDown->click();
        // FF, card 5ECE00, valid to 25 01 05, then 1 and 1 for the holiday and time limits.
        QCOMPARE(f.served.controller.downloaded(DoorOp::WriteUserCardEx),
                 QStringList{QStringLiteral("FF5ECE0025010511")});
        // The same listed card is sent in another form once the type changes: eight door digits,
        // eight card digits, and after the limits a 0 for no extra password and FFFFFF in place of
        // the password.
        f.type(3);
        w.CmdCardDown->click();
        QCOMPARE(f.served.controller.downloaded(DoorOp::Write2046UserCardEx),
                 QStringList{QStringLiteral("FFFFFFFF005ECE00250105110FFFFFF")});

        // Door passwords.
        w.TxtDoorPassword->setText(QStringLiteral("999"));
        w.CmdPasswordAdd->click();
        QCOMPARE(f.prompt.last(), QStringLiteral("密码长度最为4位"));
        w.TxtDoorPassword->setText(QStringLiteral("2468"));
        w.CmdPasswordAdd->click();
        // 2468 and 002468 are the same password once filled up to six digits, so the second one
        // counts as a duplicate.
        w.TxtDoorPassword->setText(QStringLiteral("002468"));
        w.CmdPasswordAdd->click();
        QCOMPARE(f.prompt.last(), QStringLiteral("你已经添加了这个密码！"));
        QCOMPARE(w.LstPasswords->topLevelItem(0)->text(1), QStringLiteral("******"));
        w.CmdPasswordDown->click();
        QCOMPARE(w.lines().last(), QStringLiteral("下载密码成功！"));
        QCOMPARE(f.served.controller.downloaded(DoorOp::Write2046SmstEx),
                 QStringList{QStringLiteral("FF002468")});
    }

    void cardListRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // 4294967297 is 2^32 + 1 and would become card 1 if cut to 32 bits; 4294967295 is the
        // first number above kMaxCard. Text that is no number counts as 0 and so gets the message
        // for too small.
        QTest::newRow("past 32 bits, would be card 1") << "4294967297"
                                                       << "卡数据超过最大限制！";
        QTest::newRow("the limit") << "4294967295"
                                   << "卡数据超过最大限制！";
        QTest::newRow("ten nines") << "9999999999"
                                   << "卡数据超过最大限制！";
        QTest::newRow("zero") << "0"
                              << "卡数据低于最小限制！";
        QTest::newRow("no number") << "12ab"
                                   << "卡数据低于最小限制！";
        QTest::newRow("listed") << "6213120"
                                << "你已经添加了这张卡片！";
    }

    void cardListRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TesterFixture f;
        TFrmTest& w = f.window();
        // One card is listed first, both for the duplicate row and to show that a refusal leaves
        // the list as it was.
        w.TxtCard->setText(QStringLiteral("6213120"));
        w.CmdCardAdd->click();
        QCOMPARE(w.LstCards->topLevelItemCount(), 1);
        w.TxtCard->setText(typed);
        w.CmdCardAdd->click();
        QCOMPARE(f.prompt.last(), message);
        QCOMPARE(w.LstCards->topLevelItemCount(), 1);
        QCOMPARE(w.LstCards->topLevelItem(0)->text(0), QStringLiteral("6213120"));
    }

    void cardsIniOnCloseAndStart()
    {
        TesterFixture f;
        IniFile cards(f.ctx.programFile(QStringLiteral("Cards.Ini")));
        // Count is 6 but only five entries follow, so the sixth has no values and has to be
        // skipped.
        cards.writeStrings(QStringLiteral("Count"),
                           {{QStringLiteral("Count"), QStringLiteral("6")}});
        // Entry 1 is usable with a clear password, entry 2 is past the largest card, entry 3 is
        // the silent "0", entry 4 has a password of five digits, and entry 5 is usable and
        // protected. Two cards remain.
        cards.writeStrings(
            QStringLiteral("Card"),
            {{QStringLiteral("Card1"), QStringLiteral("6213120")},
             {QStringLiteral("Password1"), QStringLiteral("123456")}, // plain, from an old file
             {QStringLiteral("UsePassword1"), QStringLiteral("1")},
             {QStringLiteral("Card2"), QStringLiteral("4294967297")},
             {QStringLiteral("Password2"), QStringLiteral("000000")},
             {QStringLiteral("Card3"), QStringLiteral("0")},
             {QStringLiteral("Card4"), QStringLiteral("12345678")},
             {QStringLiteral("Password4"), QStringLiteral("12345")},
             {QStringLiteral("Card5"), QStringLiteral("87654321")},
             {QStringLiteral("Password5"),
              secrets::protect(QStringLiteral("000042"), f.ctx.secretKeyFile())},
             {QStringLiteral("UsePassword5"), QStringLiteral("0")}});
        f.program.writeString(QStringLiteral("System"), QStringLiteral("EquptType"),
                              QStringLiteral("3"));
        TFrmTest& w = f.window();
        QCOMPARE(w.LstCards->topLevelItemCount(), 2);
        QCOMPARE(w.LstCards->topLevelItem(0)->text(0), QStringLiteral("6213120"));
        // The last column shows UsePassword as stored: 1 for the first card and 0 for the second.
        QCOMPARE(w.LstCards->topLevelItem(0)->text(5), QStringLiteral("使用"));
        QCOMPARE(w.LstCards->topLevelItem(1)->text(0), QStringLiteral("87654321"));
        QCOMPARE(w.LstCards->topLevelItem(1)->text(5), QStringLiteral("不使用"));
        QVERIFY(w.ChkExtraPassword->isChecked());
        w.TxtTestCard->setText(QStringLiteral("0006213120"));
        w.CmbDoorPort->setCurrentIndex(2);
        f.closeWindow();

        // The file is rewritten with the listed cards only, numbered without gaps: the card that
        // was entry 5 is now entry 2.
        QCOMPARE(cards.readString(QStringLiteral("Count"), QStringLiteral("Count")),
                 QStringLiteral("2"));
        const QString stored =
            cards.readString(QStringLiteral("Card"), QStringLiteral("Password1"));
        // The password that stood in the file in clear has been protected by the save, and still
        // reads back as 123456.
        QVERIFY(secrets::isProtected(stored));
        QCOMPARE(secrets::unprotect(stored, f.ctx.secretKeyFile()), QStringLiteral("123456"));
        QCOMPARE(cards.readString(QStringLiteral("Card"), QStringLiteral("Card2")),
                 QStringLiteral("87654321"));
        QCOMPARE(f.program.readString(QStringLiteral("OpenDoor"), QStringLiteral("PortNum")),
                 QStringLiteral("2"));
        // The test card is kept as typed, leading zeros included.
        QCOMPARE(f.program.readString(QStringLiteral("AutomatismTest"), QStringLiteral("TestCard")),
                 QStringLiteral("0006213120"));
        // Read back with the same key file, both cards keep their order, and the password 000042
        // keeps its zeros.
        const QList<doortester::ListedCard> again =
            doortester::readCardsIni(cards, f.ctx.secretKeyFile());
        QCOMPARE(again.size(), 2);
        QCOMPARE(again[0].password, QStringLiteral("123456"));
        QVERIFY(again[0].usePassword);
        QCOMPARE(again[1].password, QStringLiteral("000042"));

        // A list without rows is not written: the file keeps its cards.
        TFrmTest& next = f.window();
        QCOMPARE(next.LstCards->topLevelItemCount(), 2);
        // Clearing the list asks first, so the answer has to be queued before the click.
        f.prompt.answer(true);
        next.CmdCardClear->click();
        f.closeWindow();
        QCOMPARE(doortester::readCardsIni(cards, f.ctx.secretKeyFile()).size(), 2);
    }

    // Cards.Ini written under a key file this tester does not have (it went missing): the
    // cards are not listed, and a close keeps them in the file for when the key is back.
    void cardsWithoutTheirKeyAreKept_data()
    {
        QTest::addColumn<bool>("addOne");
        QTest::newRow("list left empty") << false;
        QTest::newRow("a card added meanwhile") << true;
    }
    void cardsWithoutTheirKeyAreKept()
    {
        QFETCH(bool, addOne);
        TesterFixture f;
        // A second key file in the same folder stands for the lost one; the window works with the
        // context's own key file and cannot read what this one protected.
        const QString oldKey = f.dir.filePath(QStringLiteral("old.key"));
        IniFile cards(f.ctx.programFile(QStringLiteral("Cards.Ini")));
        cards.writeStrings(QStringLiteral("Count"), {{QStringLiteral("Count"), QStringLiteral("2")}});
        cards.writeStrings(
            QStringLiteral("Card"),
            {{QStringLiteral("Card1"), QStringLiteral("6213120")},
             {QStringLiteral("Password1"), secrets::protect(QStringLiteral("123456"), oldKey)},
             {QStringLiteral("UsePassword1"), QStringLiteral("1")},
             {QStringLiteral("Card2"), QStringLiteral("87654321")},
             {QStringLiteral("Password2"), secrets::protect(QStringLiteral("000042"), oldKey)},
             {QStringLiteral("UsePassword2"), QStringLiteral("0")}});
        TFrmTest& w = f.window();
        // Neither card can be listed, but the window has to hold on to both entries for the save
        // on closing.
        QCOMPARE(w.LstCards->topLevelItemCount(), 0);
        // With a card added the list is written, and the unread entries must follow it; without
        // one the list is empty and the file must still keep them.
        if (addOne) {
            w.TxtCard->setText(QStringLiteral("12345678"));
            w.TxtPassword->setText(QStringLiteral("111111"));
            w.CmdCardAdd->click();
            QCOMPARE(w.LstCards->topLevelItemCount(), 1);
        }
        f.closeWindow();

        // The old key reads just the two old cards. The added one is protected under the current
        // key, so with the old key it counts as unread and the size is 2 in both rows.
        const QList<doortester::ListedCard> back = doortester::readCardsIni(cards, oldKey);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].card, QStringLiteral("6213120"));
        QCOMPARE(back[0].password, QStringLiteral("123456"));
        QVERIFY(back[0].usePassword);
        QCOMPARE(back[1].card, QStringLiteral("87654321"));
        QCOMPARE(back[1].password, QStringLiteral("000042"));
        // With the current key it is the other way round: the added card is listed and the two old
        // ones are unread.
        const doortester::CardsFile here = doortester::readCardsFile(cards, f.ctx.secretKeyFile());
        QCOMPARE(here.cards.size(), addOne ? 1 : 0);
        QCOMPARE(here.unread.size(), 2);
        if (addOne)
            QCOMPARE(here.cards[0].password, QStringLiteral("111111"));
    }

    void cardsIniCountIsBounded()
    {
        TesterFixture f;
        IniFile cards(f.ctx.programFile(QStringLiteral("Cards.Ini")));
        // A count far above the limit is cut to kMaxListedCards, so the read ends soon and still
        // finds the one card present. A negative count lists nothing, although the card is still
        // in the file.
        cards.writeStrings(QStringLiteral("Count"),
                           {{QStringLiteral("Count"), QStringLiteral("2000000000")}});
        cards.writeStrings(QStringLiteral("Card"),
                           {{QStringLiteral("Card1"), QStringLiteral("6213120")},
                            {QStringLiteral("Password1"), QStringLiteral("000001")}});
        QCOMPARE(doortester::readCardsIni(cards, f.ctx.secretKeyFile()).size(), 1);
        cards.writeString(QStringLiteral("Count"), QStringLiteral("Count"), QStringLiteral("-5"));
        QCOMPARE(doortester::readCardsIni(cards, f.ctx.secretKeyFile()).size(), 0);
    }

    // The single test card of the DV2046M type carries the extra password of program.Ini;
    // without one the command is refused and nothing is sent.
    void singleCards()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        f.type(3);
        w.TxtValue->setText(QStringLiteral("6213120"));
        // The type is DV2046M and no extra password is set yet, so the command must stop before it
        // calls the controller.
        w.CmdAddCard->click();
        QCOMPARE(
            w.lines().last(),
            QStringLiteral("未设置附加密码(program.Ini [System] ExtraPassword)，不能添加此卡！"));
        QCOMPARE(f.served.controller.callCount(DoorOp::AddSingleCard2046), 0);
        // Written while the window is open: the next click already uses it, without a restart.
        doortester::writeExtraPassword(f.program, f.ctx.secretKeyFile(), QStringLiteral("135790"));
        QVERIFY(secrets::isProtected(
            f.program.readString(QStringLiteral("System"), QStringLiteral("ExtraPassword"))));
        w.CmdAddCard->click();
        QCOMPARE(w.lines().last(), QStringLiteral("添加一张卡成功！"));
        w.CmdSelectCard->click();
        // Validity and group come from the fixed part of singleCardText, F9100880: year 79 with
        // the holiday flag, month 10, day 08 and group byte 80, which is group one. The password
        // appears only as stars.
        QCOMPARE(
            w.lines().mid(w.lines().size() - 3),
            (QStringList{
                QStringLiteral("查询卡成功：6213120"),
                QStringLiteral("门权限：FFFFFFFF 有效期：2079年10月08日 时间组：一 节假日有效：1"),
                QStringLiteral("卡片：6213120 的密码 -> ******->启用附加密码！")}));
        w.CmdDeleteCard->click();
        QCOMPARE(w.lines().last(), QStringLiteral("删除一张卡成功！"));
        // The same query after the deletion tells a missing card apart from a failed query.
        w.CmdSelectCard->click();
        QCOMPARE(w.lines().last(), QStringLiteral("设备中无此卡！"));
        // A number past 32 bits is refused with a message, and the count of calls stays at the one
        // successful add.
        w.TxtValue->setText(QStringLiteral("4294967297"));
        w.CmdAddCard->click();
        QCOMPARE(f.prompt.last(), QStringLiteral("卡数据超过最大限制！"));
        QCOMPARE(f.served.controller.callCount(DoorOp::AddSingleCard2046), 1);
        // Five digits are treated like no password at all, so the add is refused again and the
        // count stays at 1.
        f.program.writeString(QStringLiteral("System"), QStringLiteral("ExtraPassword"),
                              QStringLiteral("12345"));
        w.TxtValue->setText(QStringLiteral("6213120"));
        w.CmdAddCard->click();
        QCOMPARE(f.served.controller.callCount(DoorOp::AddSingleCard2046), 1);
    }

    // An extra password typed into program.Ini in clear is protected at start and used.
    void plainExtraPasswordIsProtected()
    {
        TesterFixture f;
        // Written before the window is made, since the protection happens at its start.
        f.program.writeString(QStringLiteral("System"), QStringLiteral("ExtraPassword"),
                              QStringLiteral("024680"));
        f.program.writeString(QStringLiteral("System"), QStringLiteral("EquptType"),
                              QStringLiteral("3"));
        TFrmTest& w = f.window();
        const QString stored =
            f.program.readString(QStringLiteral("System"), QStringLiteral("ExtraPassword"));
        // The stored text must be marked as protected and must not contain the clear digits
        // anywhere.
        QVERIFY(secrets::isProtected(stored));
        QVERIFY(!stored.contains(QStringLiteral("024680")));
        w.TxtValue->setText(QStringLiteral("6213120"));
        w.CmdAddCard->click();
        QCOMPARE(w.lines().last(), QStringLiteral("添加一张卡成功！"));
        w.CmdSelectCard->click();
        // Neither adding the card nor querying it may show the password in the list.
        QVERIFY(!w.lines().join(u'\n').contains(QStringLiteral("024680")));
    }

    void monitorShowsEvents()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        // The monitor sets the controller's clock on its 1202nd tick, then counts again.
        for (int i = 0; i < 1201; ++i)
            w.TmrWatchTimer();
        QCOMPARE(f.served.controller.clockWrites(), 0);
        w.TmrWatchTimer();
        QCOMPARE(f.served.controller.clockWrites(), 1);
        w.LstValue->clear();

        w.CmdWatch->click();
        QVERIFY(w.TmrWatch->isActive());
        QCOMPARE(w.TmrWatch->interval(), 500);
        QCOMPARE(w.CmdWatch->text(), QStringLiteral("关闭监控"));
        // The second event has code 22, for which monitorLine shows the card field as state bits:
        // 0x0281 gives 00000010 and 10000001.
        f.served.controller.presentCard(6213120, 1, 0);
        f.served.controller.presentCard(0x0281, 22, 0);
        // Four heading lines and one line for each of the two events.
        QTRY_VERIFY_WITH_TIMEOUT(w.lines().size() >= 6, kTimersMs);
        const QStringList lines = w.lines();
        QCOMPARE(lines[2],
                 QStringLiteral("   类型    地址码   日期      时间      卡数据    读卡器地址"));
        // The time is compared up to the minute only, and the rest of the line from its end.
        QVERIFY2(lines[4].startsWith(QStringLiteral("01 合法读卡 0000  2026-12-16 14:30:")) &&
                     lines[4].endsWith(QStringLiteral("  0006213120    0001")),
                 qPrintable(lines[4]));
        QVERIFY2(lines[5].startsWith(QStringLiteral("22 门磁报警 0000  ")) &&
                     lines[5].endsWith(QStringLiteral("  00000010  10000001")),
                 qPrintable(lines[5]));
        w.CmdWatch->click();
        QVERIFY(!w.TmrWatch->isActive());

        // The automatic read: the log every second until it is switched off.
        w.CmdBeginRead->click();
        QVERIFY(w.TmrReadLog->isActive());
        QCOMPARE(w.TmrReadLog->interval(), 1000);
        QCOMPARE(w.CmdBeginRead->text(), QStringLiteral("已开启自动提取"));
        // The two events presented above are also in the log, so the first automatic read fetches
        // both.
        QTRY_VERIFY_WITH_TIMEOUT(w.lines().last().startsWith(
                                     QStringLiteral("读系统打卡记录数据成功！一共提取了2条记录")),
                                 kTimersMs);
        // The same button switches the reading off again, and its text tells which state is on.
        w.CmdBeginRead->click();
        QVERIFY(!w.TmrReadLog->isActive());
        QCOMPARE(w.CmdBeginRead->text(), QStringLiteral("未开启自动提取"));
    }

    // The DV2046 settings commands send what the options say.
    void dv2046Settings()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        f.type(1);
        w.CmdAnnunciatorOut->click();
        QCOMPARE(f.served.controller.downloaded(DoorOp::WriteEquptSysInfo2046),
                 QStringList{QStringLiteral("106,03")});
        QCOMPARE(w.lines().last(), QStringLiteral("设定报警输出模式成功！"));
        // Clearing this one option changes the value sent from 03 to 01. In these checks
        // downloaded() holds the text of the latest call alone, while callCount() further down
        // adds up all three calls.
        w.ChkFireHost->setChecked(false);
        w.CmdAnnunciatorOut->click();
        QCOMPARE(f.served.controller.downloaded(DoorOp::WriteEquptSysInfo2046),
                 QStringList{QStringLiteral("106,01")});
        w.CmdSetNewCount->click();
        QCOMPARE(f.served.controller.downloaded(DoorOp::WriteEquptSysInfo2046),
                 QStringList{QStringLiteral("241,000001000001")});
        // A character that is no digit makes the whole entry invalid: the failure line appears and
        // the number of calls stays at 3.
        w.txtSetNewRecordCount->setText(QStringLiteral("0000010000'1"));
        w.CmdSetNewCount->click();
        QCOMPARE(w.lines().last(), QStringLiteral("获得记录文件信息失败！"));
        QCOMPARE(f.served.controller.callCount(DoorOp::WriteEquptSysInfo2046), 3);
        w.CmdTimeAlarm->click();
        QCOMPARE(w.lines().last(), QStringLiteral("设定门超时报警功能成功！"));
        f.served.controller.failNext(DoorOp::StartDoorAlarm2046);
        w.CmdDoorAlarm->click();
        QCOMPARE(w.lines().last(), QStringLiteral("设定破门报警功能失败！"));

        // The slices are downloaded first so that the controller has time groups to return.
        w.CmdSliceDown->click();
        const int from = f.lineCount();
        w.CmdGetTimePise->click();
        const QStringList groups = f.linesFrom(from);
        // Eight groups with seven weekday texts each make 56 lines; the eight heading texts are
        // left out. The first line is Sunday of group 1 with the default slice.
        QCOMPARE(groups.size(), 56);
        QCOMPARE(groups.first(), QStringLiteral("00002359") + QString(24, u'0'));

        // Formatting asks first; No sends nothing.
        f.prompt.answer(false);
        w.CmdFormat->click();
        QCOMPARE(f.served.controller.callCount(DoorOp::Format2046), 0);
        f.prompt.answer(true);
        w.CmdFormat->click();
        QCOMPARE(f.served.controller.callCount(DoorOp::Format2046), 1);
        QCOMPARE(w.lines().last(), QStringLiteral("格式化设备成功!"));
    }

    // Two controllers in turn, "递增" 1, from address 5: the test writes 6, then 7, asking
    // before each, and asks whether to go on after each.
    void automaticTestWritesTheNextAddresses()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        f.getInfo(5);
        // The test card is set to the same number that is presented to the controller below.
        w.TxtTestCard->setText(QStringLiteral("0006213120"));
        f.served.controller.presentCard(6213120);
        // Empties the record of prompts, so that the questions collected below come from the
        // automatic test alone.
        f.prompt.clear();
        // The answers are used in order: write 6, go on, write 7, stop. The No at the end is what
        // ends the test after two runs.
        for (bool yes : {true, true, true, false})
            f.prompt.answer(yes);
        w.CmdBeginTest->click();
        QCOMPARE(w.CmdBeginTest->text(), QStringLiteral("暂停测试"));
        // The steps run on a timer, so the test waits for the run count and then for the button to
        // return to its first text.
        QTRY_COMPARE_WITH_TIMEOUT(w.autoTestRuns(), 2, kTimersMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.CmdBeginTest->text(), QStringLiteral("自动测试"), kTimersMs);
        QCOMPARE(f.served.controller.devices().first().address, 7);
        QCOMPARE(w.deviceAddress(), 7);
        // No question came up beyond the four answers prepared.
        QCOMPARE(f.prompt.unexpectedQuestions, 0);
        QStringList questions;
        // The entries also hold plain messages, such as the request to press the door buttons, so
        // only the questions are compared.
        for (const auto& e : f.prompt.entries)
            if (e.question)
                questions << e.text;
        QCOMPARE(questions,
                 (QStringList{QStringLiteral("是否写入地址码 6 ?"),
                              QStringLiteral("是否继续测试？如果继续测试请更换机器。"),
                              QStringLiteral("是否写入地址码 7 ?"),
                              QStringLiteral("是否继续测试？如果继续测试请更换机器。")}));
        QVERIFY(f.prompt.texts().contains(QStringLiteral("请在每个开门按钮上都按一下！")));
        const QStringList lines = w.lines();
        QVERIFY(lines.contains(QStringLiteral("写地址码成功，地址码为:7")));
        QVERIFY(lines.contains(QStringLiteral("格式化设备成功!")));
        QVERIFY(lines.contains(QStringLiteral("下载用户卡片成功！")));
        QVERIFY(lines.contains(QStringLiteral("电脑时间：2026-12-16 14:30:05")));
        // The memory test formatted the controller and downloaded the test card and a
        // door-hold time of 3 seconds.
        QCOMPARE(f.served.controller.downloaded(DoorOp::WriteLockPortEx).first(),
                 QStringLiteral("01020304"));
        // The card download holds the test card alone.
        QCOMPARE(f.served.controller.downloaded(DoorOp::WriteUserCardEx).size(), 1);
        // After the run the commands are enabled again and the timer has stopped.
        QVERIFY(w.CmdGetAddr->isEnabled());
        QVERIFY(!w.TrmAutTest->isActive());
    }

    // A step that fails asks whether to try again: yes repeats it, no goes on without it.
    void automaticTestRetries_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::newRow("retried") << true;
        QTest::newRow("given up") << false;
    }

    void automaticTestRetries()
    {
        QFETCH(bool, retry);
        TesterFixture f;
        TFrmTest& w = f.window();
        // Every other step is switched off, so that the memory test is the only one that can ask a
        // question.
        for (QCheckBox* box : {w.ChkCreatAddr, w.ChkWriteTime, w.ChkOpenDoorBut, w.ChkCompareTime,
                               w.ChkReadData, w.ChkNext})
            box->setChecked(false);
        w.ChkMemorizer->setChecked(true);
        w.TxtTestCard->setText(QStringLiteral("0006213120"));
        f.getInfo(5);
        // Only the first format call fails, so a repeated one succeeds.
        f.served.controller.failNext(DoorOp::FormatEqupt1);
        f.prompt.clear();
        f.prompt.answer(retry);
        w.CmdBeginTest->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.CmdBeginTest->text(), QStringLiteral("自动测试"), kTimersMs);
        QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("通讯出错是否重试?")});
        // Yes leads to a second format call; No leaves it at the failed one.
        QCOMPARE(f.served.controller.callCount(DoorOp::FormatEqupt1), retry ? 2 : 1);
        const QStringList lines = w.lines();
        const int failed = int(lines.indexOf(QStringLiteral("格式化设备出错!请重试!")));
        QVERIFY(failed >= 0);
        QCOMPARE(lines.contains(QStringLiteral("格式化设备成功!")), retry);
        // The line right after the failure shows the way taken: the format step announced again,
        // or the next step, the time groups.
        QCOMPARE(lines.at(failed + 1), retry ? QStringLiteral("正在 测试存储器 -- 格式化设备...")
                                             : QStringLiteral("正在 测试存储器 -- 下载时间组..."));
        // Both ways reach the time slices: giving up on one step does not end the test.
        QVERIFY(lines.contains(QStringLiteral("下载时间段设置成功！")));
    }

    void automaticTestNeedsDeviceInformation()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        // No device information was read beforehand, so the test stops by itself, says so in the
        // list and in the input field, and counts no run.
        w.CmdBeginTest->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.CmdBeginTest->text(), QStringLiteral("自动测试"), kTimersMs);
        QCOMPARE(w.lines().last(), QStringLiteral("未获得设备信息，自动暂停！"));
        QCOMPARE(w.TxtValue->text(), QStringLiteral("未获得设备信息，自动暂停！"));
        QCOMPARE(w.autoTestRuns(), 0);
    }

    // Both widths of the tester fit a 1366x768 screen with every command reachable.
    void screenshots()
    {
        TesterFixture f;
        TFrmTest& w = f.window();
        // Fills the window with records, a time and a command's result first, so that the layout
        // is checked with real content.
        f.getInfo(5);
        f.served.controller.addRecord(QStringLiteral("01050403161226005ECE000002"));
        f.served.controller.addRecord(QStringLiteral("04100403161226000000000001"));
        w.CmdReadSRF->click();
        w.CmdReadST->click();
        w.TxtValue->setText(QStringLiteral("9"));
        w.CmdOpenDoorTime->click();
        QStringList faults = test::deskScreenFaults(&w, QStringLiteral("gate_doortester_narrow"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The wide form is checked separately, with two listed cards and the third tab open.
        w.CmdExtend->click();
        w.TxtCard->setText(QStringLiteral("6213120"));
        w.CmdCardAdd->click();
        w.TxtCard->setText(QStringLiteral("12345678"));
        w.TxtPassword->setText(QStringLiteral("2468"));
        w.CmdCardAdd->click();
        w.TabSet->setCurrentIndex(2);
        faults = test::deskScreenFaults(&w, QStringLiteral("gate_doortester_wide"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated moc code has to be
// included at the end.
KORVANE_TEST_CLASS(TstDoorTester)
#include "tst_doortester.moc"
