// The back office's start-up: the connection settings window offered after every failed
// connect, up to the settings rows.
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/app/Startup.h"
#include "ui/DBconfig.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;
using korvane::test::TestApp;

class TstStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each step of the script answers one showing of the settings window: "close" gives
    // up, "ok" retries unchanged, "fix" puts the right database in and retries.
    void connectLoop_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("connected");
        QTest::newRow("give up") << QStringList{"close"} << 1 << false;
        QTest::newRow("retry unchanged, then give up")
            << QStringList{"ok", "ok", "close"} << 3 << false;
        QTest::newRow("fix") << QStringList{"fix"} << 1 << true;
        QTest::newRow("retry unchanged, then fix") << QStringList{"ok", "fix"} << 2 << true;
    }
    void connectLoop()
    {
        QFETCH(QStringList, script);
        QFETCH(int, shown);
        QFETCH(bool, connected);
        TestApp app;
        const QString good = app.databases().branch().database;
        app.ctx().ini().writeString(QStringLiteral("Korvane"), QStringLiteral("dbname"),
                                    QStringLiteral("kv_no_such_db"));
        QStringList seen;
        app.dialogs.on(QStringLiteral("TFrmPub_UntDBconfig"), [&](QDialog& d) {
            auto& w = static_cast<TFrmPub_UntDBconfig&>(d);
            seen << w.EdtDBName->text();
            const QString step =
                seen.size() <= script.size() ? script[seen.size() - 1] : QStringLiteral("close");
            if (step == u"fix")
                w.EdtDBName->setText(good);
            (step == u"close" ? w.BtnClose : w.BtnOk)->click();
            return w.result();
        });

        QCOMPARE(startBackoffice(app.ctx()), connected);
        QCOMPARE(app.ctx().pubDm().ConnectOk, connected);
        QCOMPARE(app.dialogs.shown.size(), shown);
        // Every showing reads the file again: after "ok" it still holds the wrong name.
        QCOMPARE(seen, QStringList(shown, QStringLiteral("kv_no_such_db")));
        QVERIFY(app.prompt.entries.isEmpty());
        QCOMPARE(app.ctx().hasDataModules(), connected);
        QCOMPARE(app.ctx().branch().isOpen(), connected);
        if (connected) {
            QCOMPARE(ReadIniString(app.ctx(), QStringLiteral("Korvane"), QStringLiteral("dbname")),
                     good);
            QVERIFY(app.ctx().cyDm().qrySys_System.isOpen());
            QCOMPARE(app.ctx().cyDm().qrySys_Config.text(QStringLiteral("MokuanID")),
                     QStringLiteral("SN"));
        }
    }
};

KORVANE_TEST_CLASS(TstStartup)
#include "tst_startup.moc"
