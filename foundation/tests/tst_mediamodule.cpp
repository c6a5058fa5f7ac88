#include "TestApp.h"
#include "TestMain.h"
#include "devices/Camera.h"
#include "devices/Devices.h"
#include "devices/MediaModule.h"
#include "devices/Sound.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QUrl>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;
using korvane::test::TestApp;

// The camera and the wave prompts live in a module loaded on first use; a program whose
// module cannot be found or lacks a function would go silent or lose its camera.
class TstMediaModule : public QObject {
    Q_OBJECT

    static void writeWave(const QString& path)
    {
        // 0.1 s of 8 kHz 8-bit mono silence.
        const QByteArray samples(800, char(0x80));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("RIFF", 4);
        out << quint32(36 + samples.size());
        out.writeRawData("WAVEfmt ", 8);
        out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000)
            << quint16(1) << quint16(8);
        out.writeRawData("data", 4);
        out << quint32(samples.size());
        out.writeRawData(samples.constData(), samples.size());
    }

private Q_SLOTS:
    void moduleHasItsFunctions_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("camera present") << QByteArray("korvane_qtmedia_has_camera");
        QTest::newRow("camera") << QByteArray("korvane_qtmedia_camera");
        QTest::newRow("sound") << QByteArray("korvane_qtmedia_sound");
    }
    void moduleHasItsFunctions()
    {
        QFETCH(QByteArray, name);
        QVERIFY(mediaModuleFunction(name.constData()) != nullptr);
    }

    void promptsPlayThroughTheModule()
    {
        TestApp app;
        QTemporaryDir dir;
        const QString wave = dir.filePath(QStringLiteral("ok.wav"));
        writeWave(wave);
        // The default backend, as the desks get it.
        SoundPlayer& sound = app.ctx().devices().sound();
        sound.play(wave);
        sound.play(wave);
        sound.play(dir.filePath(QStringLiteral("missing.wav")));
        // The module's output holds one effect for the wave, played on it; the missing file
        // never reaches it.
        QObject* prompts = QCoreApplication::instance()->findChild<QObject*>(
            QStringLiteral("WavePrompts"), Qt::FindDirectChildrenOnly);
        QVERIFY(prompts);
        const QObjectList effects = prompts->children();
        QCOMPARE(effects.size(), 1);
        QObject* effect = effects.first();
        QCOMPARE(effect->property("source").toUrl().toLocalFile(), wave);
        QTRY_VERIFY(effect->property("playing").toBool());
    }

    void cameraSettingWithoutADevice_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("camera");
        QTest::newRow("auto falls back to the picture") << QStringLiteral("auto") << true;
        QTest::newRow("qt has none") << QStringLiteral("qt") << false;
        QTest::newRow("none") << QStringLiteral("none") << false;
    }
    void cameraSettingWithoutADevice()
    {
        if (hasQtCamera())
            QSKIP("this machine has a camera");
        QFETCH(QString, setting);
        QFETCH(bool, camera);
        TestApp app;
        app.ctx().ini().writeStrings(QStringLiteral("Devices"), {{QStringLiteral("Camera"), setting}});
        QCOMPARE(app.ctx().devices().createCamera() != nullptr, camera);
    }
};

KORVANE_TEST_CLASS(TstMediaModule)
#include "tst_mediamodule.moc"
