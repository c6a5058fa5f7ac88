/*
 * Checks reading an identity card and taking a camera picture, using simulated devices. Each test
 * starts with a fresh TestApp whose settings select the simulation; sim() then lays a card on the
 * reader, and a click in the scan window must fill its fields, set ReadFlag, save the photo under
 * the card code and, for certain kinds, fill the caller's row. The camera tests go through
 * CapturePhoto, with a handler that acts as the user while the capture dialog is open.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "devices/Devices.h"
#include "devices/SimulatedDevices.h"
#include "ui/VideoCap.h"
#include "ui/IdCardScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace korvane;
using korvane::test::TestApp;

class TstIdCardScan : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;
    // Counts just the tone of 2800 Hz for 200 ms; other beeps are ignored.
    int m_beeps = 0;
    // True once the beep hook is set on the current app's devices. It has to be reset with every
    // new app, or the new devices would beep uncounted.
    bool m_hooked = false;

    AppContext& ctx() { return m_app->ctx(); }
    void devices(const QList<QPair<QString, QString>>& values)
    {
        ctx().ini().writeStrings(QStringLiteral("Devices"), values);
    }
    // The devices are made from Korvane.ini on first use, so a test writes its settings first.
    Devices& dev()
    {
        // Asking for the devices is what creates them, so settings written after the first call to
        // this helper come too late for that app.
        Devices& d = ctx().devices();
        if (!m_hooked) {
            m_hooked = true;
            d.beep = [this](int hz, int ms) {
                if (hz == 2800 && ms == 200)
                    ++m_beeps;
            };
        }
        return d;
    }
    // Dereferences without a check, so it is for tests whose settings include a simulated device.
    // A test that switches to another reader asks for the pointer itself.
    SimulatedDevices& sim() { return *dev().simulation(); }

    // Fields hold the raw card form: dates as eight digits and sex as a code, where 2 is displayed
    // as 女. The end date is a parameter because validity is what tests vary.
    static IdCardHolder holder(const QString& validUntil = QStringLiteral("20340501"))
    {
        IdCardHolder h;
        h.name = QStringLiteral("王晓燕");
        h.sexCode = QStringLiteral("2");
        h.nation = QStringLiteral("汉");
        h.birth = QStringLiteral("19880612");
        h.address = QStringLiteral("浙江省杭州市西湖区文三路100号");
        h.number = QStringLiteral("330106198806120025");
        h.authority = QStringLiteral("杭州市公安局西湖分局");
        h.validFrom = QStringLiteral("20140501");
        h.validUntil = validUntil;
        return h;
    }
    static QImage portrait()
    {
        // The size of 102 by 126 is checked again on the saved JPEG.
        QImage img(102, 126, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setBrush(QColor(0x33, 0x66, 0x99));
        p.drawEllipse(QPoint(51, 50), 24, 28);
        p.drawRoundedRect(QRect(16, 86, 70, 60), 28, 28);
        return img;
    }
    QString screenshotDir() const
    {
        return test::screenshotDir();
    }
    // Finds a control by type and object name. It stops the whole run when there is none: QVERIFY
    // leaves a function with a bare return, which does not work in one that returns a value, and a
    // null pointer would crash the caller.
    template <class T> T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TestApp>();
        devices({{"IdCardReader", "sim"}, {"Camera", "sim"}});
        m_beeps = 0;
        m_hooked = false;
    }
    // The windows are locals of the tests, so they are gone before the app they use.
    void cleanup() { m_app.reset(); }

    void texts_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("until");
        QTest::addColumn<QString>("validity");
        QTest::addColumn<bool>("expired");
        QTest::newRow("valid") << "20140501"
                               << "20340501"
                               << "2014 年 05 月 01 日   至  2034 年 05 月 01 日 " << false;
        // Seen from 10 March 2024, a card that ends on the 9th has expired, while the next row
        // shows that one ending on the 10th is still good for that day.
        QTest::newRow("expired, own days")
            << "20040315"
            << "20240309"
            << "2004 年 03 月 15 日   至  2024 年 03 月 09 日 " << true;
        QTest::newRow("ends today") << "20040310"
                                    << "20240310"
                                    << "2004 年 03 月 10 日   至  2024 年 03 月 10 日 " << false;
        // The end date can be a word instead of eight digits. The word lands in the year's place,
        // month and day stay empty, and such a card never counts as expired.
        QTest::newRow("long-term card") << "20140501"
                                        << "长期"
                                        << "2014 年 05 月 01 日   至  长期 年  月  日 " << false;
    }
    void texts()
    {
        QFETCH(QString, from);
        QFETCH(QString, until);
        QFETCH(QString, validity);
        QFETCH(bool, expired);
        QCOMPARE(idcardscan::validityText(from, until), validity);
        // The day is passed in, so the expected results do not change with the calendar.
        QCOMPARE(idcardscan::isExpired(until, QDate(2024, 3, 10)), expired);
        QCOMPARE(idcardscan::birthText("19880612"), QString("1988-06-12"));
        // Both 0 and 9 give the text for unknown; 1 and 2 are the codes with a text of their own.
        QCOMPARE(idcardscan::sexText("0"), QString("未知"));
        QCOMPARE(idcardscan::sexText("1"), QString("男"));
        QCOMPARE(idcardscan::sexText("2"), QString("女"));
        QCOMPARE(idcardscan::sexText("9"), QString("未知"));
    }

    // The holder record as the reader fills it: code-page text, cut at each field's length.
    void holderRecord()
    {
        IdCardHolder h = holder();
        h.address = QString(40, QChar(u'路')); // 80 bytes in a 72-byte field
        h.photoFile = "/tmp/zp.bmp";
        const QByteArray record = h.toRecord();
        // The record has a fixed size whatever the length of the texts in it.
        QCOMPARE(record.size(), IdCardHolder::RecordSize);
        QCOMPARE(record.mid(0, 6), QByteArray("\xcd\xf5\xcf\xfe\xd1\xe0")); // 王晓燕 in GB18030
        const IdCardHolder back = IdCardHolder::fromRecord(record);
        QCOMPARE(back.name, h.name);
        // At two bytes per character a 72-byte field holds 36 of the 40 characters. The rest is
        // dropped and must not run into the next field.
        QCOMPARE(back.address, QString(36, QChar(u'路')));
        QCOMPARE(back.number, h.number);
        QCOMPARE(back.validUntil, h.validUntil);
        QCOMPARE(back.photoFile, QString("/tmp/zp.bmp"));
    }

    // The kind decides which column takes the holder's name: MemberName for IdCard, ClientName for
    // the three other card kinds.
    void readCardFillsRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("nameColumn"); // empty: no row filled
        QTest::newRow("IdCard") << "IdCard"
                                << "HY_Member"
                                << "MemberName";
        QTest::newRow("JiFenCard") << "JiFenCard"
                                   << "HY_JFAgioCardDetail"
                                   << "ClientName";
        QTest::newRow("FuCard") << "FuCard"
                                << "HY_AttachCard"
                                << "ClientName";
        QTest::newRow("JiCiCard") << "JiCiCard"
                                  << "HY_JiCiCardDetail"
                                  << "ClientName";
        // A kind without a mapping still reads the card and saves the photo, but leaves the row
        // alone.
        QTest::newRow("other kind") << "GuaZhang"
                                    << "HY_Member"
                                    << "";
    }
    void readCardFillsRow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, nameColumn);
        m_app->start();
        QVERIFY(ctx().pubDm().openHeadOffice());
        sim().putIdCard(holder(), portrait());
        Dataset row(&ctx().headOffice());
        // The condition is never true, so the query brings the columns without any rows, and
        // append starts the blank row that the window is to fill.
        row.open(QString("SELECT * FROM %1 WHERE 1 = 2").arg(table));
        row.append();

        TFrmPub_IdCardScan w(ctx());
        w.CardKind = kind;
        w.CardCode = "8000123";
        // The window keeps a plain pointer to the row. The row is declared first and so outlives
        // the window.
        w.CardRow = &row;
        w.show();
        // ReadFlag is how the caller learns the outcome: n until a card has been read, y
        // afterwards.
        QCOMPARE(w.ReadFlag, QString("n"));
        QCOMPARE(child<QLabel>(w, "StatusPanel1")->text(), QString("等待读卡！"));
        QTest::mouseClick(child<QPushButton>(w, "BtnRead"), Qt::LeftButton);

        QCOMPARE(w.ReadFlag, QString("y"));
        QCOMPARE(child<QLineEdit>(w, "EdtName")->text(), QString("王晓燕"));
        QCOMPARE(child<QLineEdit>(w, "EdtSex")->text(), QString("女"));
        QCOMPARE(child<QLineEdit>(w, "EdtBirthday")->text(), QString("1988-06-12"));
        QCOMPARE(child<QLineEdit>(w, "EdtIdCode")->text(), QString("330106198806120025"));
        QCOMPARE(child<QLineEdit>(w, "EdtDepartment")->text(), QString("杭州市公安局西湖分局"));
        QCOMPARE(child<QLineEdit>(w, "EdtValidity")->text(),
                 QString("2014 年 05 月 01 日   至  2034 年 05 月 01 日 "));
        QCOMPARE(child<QLabel>(w, "StatusPanel1")->text(), QString("身份信息显示完毕"));
        QVERIFY(m_app->prompt.texts().isEmpty());
        QCOMPARE(m_beeps, 1);

        // The file name is the card code, here 8000123, not anything taken from the card.
        const QString photo = ctx().tempImageDir() + "/8000123.jpg";
        QVERIFY(QFileInfo::exists(photo));
        QCOMPARE(QImage(photo).size(), QSize(102, 126));
        // The driver's own photo file is gone.
        QVERIFY(!QFileInfo::exists(m_app->programDir() + "/SimDevices/zp.bmp"));

        if (nameColumn.isEmpty()) {
            QVERIFY(row.text("MemberName").isEmpty());
            QVERIFY(row.text("sex").isEmpty());
            return;
        }
        // The window fills the row but does not post it; saving is left to the caller.
        QVERIFY(row.isEditing());
        QCOMPARE(row.text(nameColumn), QString("王晓燕"));
        // Some tables have both name columns. The one that does not belong to the kind has to stay
        // empty.
        if (nameColumn != u"MemberName" && row.hasField("MemberName"))
            QVERIFY(row.text("MemberName").isEmpty());
        QCOMPARE(row.text("Sex"), QString("女"));
        QCOMPARE(row.text("Birthday"), QString("1988-06-12"));
        QCOMPARE(row.text("Address"), QString("浙江省杭州市西湖区文三路100号"));
        // Despite the column names, PaperTypeID receives the kind of document as text and
        // PaperTypeName receives the number.
        QCOMPARE(row.text("PaperTypeID"), QString("身份证"));
        QCOMPARE(row.text("PaperTypeName"), QString("330106198806120025"));
        // The caller saves the row: it posts with the holder's data.
        row.setUpdateTarget(table, {nameColumn == u"MemberName" ? "MemberID" : "CardCode"});
        // The key is set by the test, in the caller's place, before posting: MemberID for the
        // member table, CardCode for the others.
        row.setValue(nameColumn == u"MemberName" ? "MemberID" : "CardCode", "8000123");
        row.post();
        QCOMPARE(ctx()
                     .headOffice()
                     .scalar(QString("SELECT %1 FROM %2").arg(nameColumn, table))
                     .toString(),
                 QString("王晓燕"));
    }

    // The app's clock stands at 10 March 2024, so a card ending on the 9th is one day past. The
    // warning does not stop the read: ReadFlag still becomes y and the fields are filled. CardRow
    // is left unset here, so a read must also work without a row.
    void expiredCardWarnsAndCopies()
    {
        sim().putIdCard(holder("20240309"), portrait());
        TFrmPub_IdCardScan w(ctx());
        w.CardKind = "IdCard";
        w.CardCode = "8000124";
        w.show();
        w.BtnReadClick();
        QCOMPARE(m_app->prompt.texts(), QStringList{"请注意：该身份证已过期！"});
        QCOMPARE(m_app->prompt.entries.first().icon, Prompt::Icon::Warning);
        QCOMPARE(w.ReadFlag, QString("y"));
        QCOMPARE(child<QLineEdit>(w, "EdtValidity")->text(),
                 QString("2014 年 05 月 01 日   至  2024 年 03 月 09 日 "));
    }

    void readerFailures_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("cardOn");
        QTest::addColumn<QString>("hint");
        // Two different hints: one for a reader that cannot be used at all, one for a working
        // reader with no card on it.
        const QString deviceError = "设备连接错误，请检查设备连接！";
        const QString waiting = "  请将二代省份证放置身份证阅读器读卡区！";
        QTest::newRow("reader unplugged") << "sim"
                                          << "" << false << true << deviceError;
        QTest::newRow("no library") << "library"
                                    << "" << true << true << deviceError;
        // A library path that leads out of its folder gives the same hint as a missing library.
        QTest::newRow("library outside the folder")
            << "library"
            << "../lib/Syn_IDCardRead" << true << true << deviceError;
        QTest::newRow("no card on the reader") << "sim"
                                               << "" << true << false << waiting;
    }
    void readerFailures()
    {
        QFETCH(QString, backend);
        QFETCH(QString, library);
        QFETCH(bool, connected);
        QFETCH(bool, cardOn);
        QFETCH(QString, hint);
        // This overwrites what init wrote. It takes effect because nothing has asked for the
        // devices yet.
        devices({{"IdCardReader", backend}, {"IdCardLibrary", library}});
        // The simulation may be absent for another reader setting, so the card and the plug state
        // are set only when there is one.
        if (SimulatedDevices* s = dev().simulation()) {
            s->connected.idCard = connected;
            if (cardOn)
                s->putIdCard(holder(), portrait());
        }
        TFrmPub_IdCardScan w(ctx());
        w.CardKind = "IdCard";
        w.CardCode = "8000125";
        w.show();
        w.BtnReadClick();
        // A failed read is reported by the label inside the window, without a message box, and
        // leaves no trace: the flag stays n, the name stays empty and no photo is written.
        QCOMPARE(child<QLabel>(w, "LblHint")->text(), hint);
        QCOMPARE(w.ReadFlag, QString("n"));
        QVERIFY(child<QLineEdit>(w, "EdtName")->text().isEmpty());
        QVERIFY(m_app->prompt.texts().isEmpty());
        QVERIFY(!QFileInfo::exists(ctx().tempImageDir() + "/8000125.jpg"));
    }

    void secondReadOverwritesPhoto()
    {
        TFrmPub_IdCardScan w(ctx());
        w.CardKind = "IdCard";
        w.CardCode = "8000126";
        w.show();
        sim().putIdCard(holder(), portrait());
        w.BtnReadClick();
        // A different size from the first portrait makes it plain which of the two photos ended up
        // in the file.
        QImage other(60, 80, QImage::Format_RGB32);
        other.fill(Qt::red);
        sim().putIdCard(holder(), other);
        w.BtnReadClick();
        QCOMPARE(QImage(ctx().tempImageDir() + "/8000126.jpg").size(), QSize(60, 80));
    }

    // A card code never leads the photo out of the temporary image folder.
    void cardCodeCannotNameAnotherFolder()
    {
        QCOMPARE(idcardscan::photoFile("/p/TempImage", "8000"), QString("/p/TempImage/8000.jpg"));
        // A leading minus is allowed, so the check is not limited to digits.
        QCOMPARE(idcardscan::photoFile("/p/TempImage", "-16"), QString("/p/TempImage/-16.jpg"));
        // Covers both kinds of slash, a bare parent folder, a drive prefix and an empty code. For
        // all of them the function returns an empty path instead of a cleaned-up name.
        for (const char* bad : {"../evil", "a/b", "..", "", "c:\\x"})
            QVERIFY2(idcardscan::photoFile("/p/TempImage", bad).isEmpty(), bad);
        sim().putIdCard(holder(), portrait());
        TFrmPub_IdCardScan w(ctx());
        w.CardKind = "IdCard";
        w.CardCode = "../outside";
        w.show();
        w.BtnReadClick();
        // The program folder is where this code would lead from a folder directly below it.
        QVERIFY(!QFileInfo::exists(m_app->programDir() + "/outside.jpg"));
    }

    // Two pictures while the window is open: four files, the second JPEG is the result.
    void cameraTwoCaptures()
    {
        // The simulated camera takes its picture from this file, so it must exist before the
        // dialog opens.
        const QString picture = m_app->programDir() + "/camera.jpg";
        QVERIFY(portrait().save(picture));
        QStringList messages;
        bool stayedOpen = false;
        // Runs while CapturePhoto waits for the dialog. It first presses OK without a picture,
        // which must bring a message and keep the dialog open, then takes one picture with the
        // button and one with the 0 key.
        m_app->dialogs.on("TFrmPub_VideoCap", [&](QDialog& d) {
            d.show();
            QTest::mouseClick(child<QPushButton>(d, "BtnOk"), Qt::LeftButton);
            // Copied at once, so the later check covers just the messages up to this click.
            messages = m_app->prompt.texts();
            stayedOpen = d.isVisible();
            QTest::mouseClick(child<QPushButton>(d, "BtnCapture"), Qt::LeftButton);
            // File names are built from the clock down to the millisecond. Moving it on by 1.25
            // seconds gives the second picture a name of its own.
            m_app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(12, 0, 1, 250)));
            QTest::keyClick(&d, Qt::Key_0);
            QTest::keyClick(&d, Qt::Key_Plus);
            return int(QDialog::Accepted);
        });
        const QString result = CapturePhoto(ctx());
        QCOMPARE(messages, QStringList{"请先点击[0] 拍像!"});
        QVERIFY(stayedOpen);
        const QString folder = dev().photoDir();
        // 12:00:01.250 on 10 March 2024 becomes 20240310120001250.
        QCOMPARE(result, folder + "/20240310120001250.Jpg");
        QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        // Each capture leaves a Bmp and a Jpg under the same time stamp. The capital letter in the
        // suffix counts on file systems that distinguish case.
        QCOMPARE(files, (QStringList{"20240310120000000.Bmp", "20240310120000000.Jpg",
                                     "20240310120001250.Bmp", "20240310120001250.Jpg"}));
        QVERIFY(!QImage(result).isNull());
    }

    void cameraGiveUpAndFailure_data()
    {
        QTest::addColumn<bool>("pictureExists");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("escape after a capture") << true << true << QStringList();
        // Two messages in order: the capture itself fails, and OK then finds that there is still
        // no picture.
        QTest::newRow("no picture written")
            << false << false << QStringList{"拍像失败,请检查摄像头!", "请先点击[0] 拍像!"};
    }
    void cameraGiveUpAndFailure()
    {
        QFETCH(bool, pictureExists);
        QFETCH(bool, escape);
        QFETCH(QStringList, messages);
        const QString picture = m_app->programDir() + "/camera.jpg";
        // The picture exists while the dialog opens and is removed afterwards in the failure case,
        // so it is the capture that fails, not the opening of the camera.
        QVERIFY(portrait().save(picture));
        m_app->dialogs.on("TFrmPub_VideoCap", [&](QDialog& d) {
            d.show();
            if (!pictureExists)
                QFile::remove(picture); // the camera stops delivering
            QTest::mouseClick(child<QPushButton>(d, "BtnCapture"), Qt::LeftButton);
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                QTest::mouseClick(child<QPushButton>(d, "BtnOk"), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        // The letter n stands for no picture and is returned after Escape even though one had been
        // taken.
        QCOMPARE(CapturePhoto(ctx()), QString("n"));
        QCOMPARE(m_app->prompt.texts(), messages);
        // Giving up does not delete anything: the Bmp and Jpg of the one capture remain, while a
        // failed capture leaves no file at all.
        QCOMPARE(QDir(dev().photoDir()).entryList(QDir::Files).size(), pictureExists ? 2 : 0);
    }

    // Compares nothing with a stored image; it saves pictures of both windows for people to look
    // at and fails only if a step or a save fails.
    void screenshots()
    {
        const QString out = screenshotDir();
        QVERIFY(QDir().mkpath(out));
        sim().putIdCard(holder(), portrait());
        TFrmPub_IdCardScan w(ctx());
        w.CardKind = "IdCard";
        w.CardCode = "8000127";
        w.show();
        w.BtnReadClick();
        // Lets the widgets finish their pending work before the picture is grabbed.
        test::settleWidgets();
        QVERIFY(w.grab().save(QDir(out).filePath("idcardscan.png")));

        QVERIFY(portrait().scaled(320, 240).save(m_app->programDir() + "/camera.jpg"));
        TFrmPub_VideoCap cap(ctx());
        cap.show();
        // The capture window is used directly here, not through CapturePhoto, so no dialog handler
        // has to be registered.
        cap.BtnCaptureClick();
        test::settleWidgets();
        QVERIFY(cap.grab().save(QDir(out).filePath("videocap.png")));
    }
};

KORVANE_TEST_CLASS(TstIdCardScan)
#include "tst_idcardscan.moc"
