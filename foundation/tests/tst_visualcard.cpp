/*
 * Checks the text composed for a visual card and the commands that printing, writing and reading
 * send to the device. Before each test a simulated device is handed to the application context and
 * the card settings are written to the database. The tests then call the card routines through
 * that context and read back from the simulated device what arrived. The failure tests make the
 * device break down, stay busy or be absent, and compare the result, the log and the operator's
 * prompt.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "devices/Devices.h"
#include "devices/VisualCard.h"

#include <QTest>

using namespace korvane;
using korvane::test::TestApp;

class TstVisualCard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;
    // Not owned: the context's devices hold the object, so this pointer is valid only until
    // cleanup() destroys the application.
    SimulatedVisualCard* m_device = nullptr;

    AppContext& ctx() { return m_app->ctx(); }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TestApp>();
        m_app->start();
        auto device = std::make_unique<SimulatedVisualCard>();
        // Taken before the move below, which leaves the local pointer empty.
        m_device = device.get();
        m_device->putCard("80001234");
        ctx().devices().setVisualCard(std::move(device));
        // CardFoot2 is left empty between two filled lines so that textFromSettings() can show the
        // gap being closed.
        m_app->branch().exec("UPDATE CY_Config SET isVisualCard = 'y', VisualCardCom = 'com2', "
                             "CardFoot1 = '东湖温泉', CardFoot2 = '', CardFoot3 = '欢迎光临'");
        // The update goes straight to the table, so the settings dataset has to be read again
        // before the card routines use it.
        ctx().cyDm().qrySys_Config.refresh();
    }
    void cleanup() { m_app.reset(); }

    // Header and footer lines of the settings around the window's body, each line ended
    // by line feed then carriage return.
    void text_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("footer");
        QTest::addColumn<QString>("text");
        const QString body = "客户姓名:王丽\n\r卡面编号:A0001\n\r";
        // Empty header lines vanish, but the blank line before and after the body stays. Without
        // any footer line the row of stars is missing too.
        QTest::newRow("no footer, no stars")
            << QStringList{"东湖温泉", "", "", "", ""} << QStringList{"", "", "", "", ""}
            << "东湖温泉\n\r\n\r" + body + "\n\r";
        // The third footer entry is CardFoot8, since five header settings come first. One filled
        // footer line is enough to bring the row of stars, and the blank line above the body
        // remains even with no header.
        QTest::newRow("only CardFoot8")
            << QStringList{"", "", "", "", ""} << QStringList{"", "", "凭卡消费", "", ""}
            << "\n\r" + body + "\n\r**********************\n\r凭卡消费\n\r";
        QTest::newRow("empty settings lines left out")
            << QStringList{"", "东湖温泉", "", "欢迎光临", ""}
            << QStringList{"遗失不补", "", "", "", "热线 8888"}
            << "东湖温泉\n\r欢迎光临\n\r\n\r" + body +
                   "\n\r**********************\n\r遗失不补\n\r热线 8888\n\r";
    }
    void text()
    {
        QFETCH(QStringList, header);
        QFETCH(QStringList, footer);
        QFETCH(QString, text);
        QCOMPARE(VisualCardText(header, {"客户姓名:王丽", "卡面编号:A0001"}, footer), text);
    }

    // The text takes the program's own settings rows.
    void textFromSettings()
    {
        // CardFoot1 and CardFoot3 from init() become the header and the empty CardFoot2 is
        // skipped. No footer setting was filled, so no stars appear.
        QCOMPARE(VisualCardText(ctx(), {"累计积分:12"}),
                 QString("东湖温泉\n\r欢迎光临\n\r\n\r累计积分:12\n\r\n\r"));
        QVERIFY(VisualCardInUse(ctx()));
    }

    // What reaches the device, in order, and on which port.
    void commands_data()
    {
        // Each entry is a command number, a colon and its argument, such as "57:80001234". The
        // argument is empty where the command has none.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("card editor") << "print"
                                     << QStringList{"95:", "57:80001234", "49:2", "65:正文\n\r",
                                                    "70:1"};
        // Writing sends the text without the card number, so commands 57 and 49, which the card
        // editor sends, do not appear.
        QTest::newRow("top-up") << "write" << QStringList{"95:", "65:正文\n\r", "70:1"};
        QTest::newRow("read-back") << "read" << QStringList{"95:", "34:", "71:1"};
    }
    void commands()
    {
        QFETCH(QString, routine);
        QFETCH(QStringList, sent);
        // The blanks around the number must not reach the device: command 57 carries "80001234".
        if (routine == "print")
            QVERIFY(PrintVisualCard(ctx(), " 80001234 ", "正文\n\r"));
        else if (routine == "write")
            QVERIFY(WriteVisualCard(ctx(), "正文\n\r"));
        else
            QCOMPARE(ReadVisualCardNumber(ctx()), QString("80001234"));
        // Compares the whole list, so an extra, missing or reordered command fails the test.
        QCOMPARE(m_device->sent(), sent);
        if (routine != "read")
            QCOMPARE(m_device->printed(), QString("正文\n\r"));
    }

    // A device that fails or stays busy: no success, the fault logged with the device's
    // text, a busy printer said to the operator, the port closed.
    void failures_data()
    {
        // For failAfter, -1 means that no fault occurs. For busyPolls, 0 means ready at once and
        // -1 means never ready.
        QTest::addColumn<int>("failAfter");
        QTest::addColumn<int>("busyPolls");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QStringList>("shown");
        // A device fault is only logged, with the device's own text at the end; the operator is
        // prompted only when the printer stays busy.
        QTest::newRow("fault while printing")
            << 3 << 0
            << "writing visual card 80001234 failed: visual card printer: ribbon jammed"
            << QStringList{};
        QTest::newRow("printer stays busy")
            << -1 << -1 << "writing visual card 80001234 failed: the printer stayed busy"
            << QStringList{"可视卡打印机无响应,请检查后重试!"};
    }
    void failures()
    {
        QFETCH(int, failAfter);
        QFETCH(int, busyPolls);
        QFETCH(QString, logged);
        QFETCH(QStringList, shown);
        m_device->failAfter = failAfter;
        m_device->busyPolls = busyPolls;
        // Must be announced before the call. Qt Test also fails the test if the message never
        // comes, so this checks the log as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
        QVERIFY(!PrintVisualCard(ctx(), "80001234", "正文", 50));
        QCOMPARE(m_app->prompt.texts(), shown);
        // Command 70 ends a successful print, so it must not be sent after a fault or while the
        // printer is busy.
        QVERIFY(!m_device->commands().contains(70));
        // The port is free again for the next try.
        m_device->failAfter = -1;
        m_device->busyPolls = 0;
        QVERIFY(WriteVisualCard(ctx(), "正文"));
    }

    void noPort()
    {
        // The port cannot be opened now. The log names com2 from the settings and no card number,
        // as WriteVisualCard() is not given one.
        m_device->connected = false;
        QTest::ignoreMessage(QtWarningMsg,
                             "printing on the visual card failed: port com2 could not be opened");
        QVERIFY(!WriteVisualCard(ctx(), "正文"));
    }
};

KORVANE_TEST_CLASS(TstVisualCard)
#include "tst_visualcard.moc"
