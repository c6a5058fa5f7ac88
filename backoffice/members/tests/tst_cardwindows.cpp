/*
 * Drives the stored-value and attached-card editors, their lists and the card query dialog as real
 * widgets, then compares database rows, prompts and simulated device traffic. init() builds a
 * fresh application with one card, M1, for each test row, and cleanup() destroys it. Cards, images
 * and the value ledger sit in the head office database; settings, hotels and the operation log sit
 * in the branch database. Settings are also held in open datasets, so a test that updates a
 * settings table refreshes the dataset before it builds a window. The main card editor works on
 * the current row of the shared qryMember dataset, so tests that edit an existing card position
 * that dataset first.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/members/AttachCard.h"
#include "backoffice/members/CardQuery.h"
#include "backoffice/members/MemberDetail.h"
#include "backoffice/members/MemberList.h"
#include "backoffice/members/QryInFrm.h"
#include "devices/Devices.h"
#include "devices/Fingerprint.h"
#include "devices/SimulatedDevices.h"
#include "devices/VisualCard.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/SupervisorAuth.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace korvane;
using namespace korvane::members;

// A slot ending in _data supplies the rows for the slot of the same stem. Qt Test runs init() and
// cleanup() around each row, not just around each function, so cards added for one row are gone in
// the next.
class TstCardWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> m_app;
    // The accessors go through m_app at each call because init() replaces the application for each
    // row. They are valid only between init() and cleanup(), so a reference must not be kept
    // across tests.
    AppContext& ctx() { return m_app->ctx(); }
    Db& ho() { return ctx().headOffice(); }
    Db& branch() { return m_app->branch(); }
    // Prompt texts in the order they were shown, so last() is the latest. A test that compares the
    // whole list also proves that no further prompt appeared.
    QStringList messages() const { return m_app->prompt.texts(); }
    int count(Db& db, const QString& sql) { return db.scalar(sql).toInt(); }

    // Inserts the row directly, so nothing the editor does at a save happens here: the card counts
    // as not yet written. The state goes to isBlankOut, where "y" makes a disabled card. The hotel
    // comes from the login, so an operator must be logged in first.
    void addCard(const QString& chip, const QString& face, const QString& name, const QString& created,
                 const QString& state = "n")
    {
        ho().exec("INSERT INTO HY_Member (MemberID, CardName, MemberName, HotelID, CardTypeID, CardTypeName, "
                  "isBlankOut, CreateDate) VALUES (:c, :f, :n, :h, 'T1', '金卡', :s, :d)",
                  {{"c", chip}, {"f", face}, {"n", name}, {"h", hotel()}, {"s", state}, {"d", created}});
    }
    // One key serves as ledger number, chip number and face number, so it must be unique for each
    // call and is enough to recognise the row in a result. The flag, card kind, shift and date are
    // what the query pages filter on.
    void addLedger(const QString& key, const QString& flag, const QString& kind, const QString& shift,
                   const QString& date)
    {
        ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardCode, CardFaceID, ClientName, OpTypeFlag, "
                  "CardTypeID, BanCiName, CheckoutDate, HotelID, FkHotelID) VALUES (:k, :k, :k, '王丽', :f, :t, "
                  ":b, :d, 'H1', 'H1')",
                  {{"k", key}, {"f", flag}, {"t", kind}, {"b", shift}, {"d", date}});
    }
    QString hotel() { return ctx().pubDm().qryLogin.text("HotelID"); }
    // Taken from the application's settable clock, not the machine's. init() fixes it at
    // 2024-03-10, which keeps the date-dependent expectations stable.
    QString today() { return m_app->clock.now().date().toString("yyyy-MM-dd"); }
    // Searches the whole widget tree by object name and type. A missing child ends the test
    // program through qFatal, since a function that returns a value cannot use QVERIFY and a null
    // pointer would only crash later with no name to go by.
    template <class W> W* child(QWidget* w, const QString& name)
    {
        W* c = w->findChild<W*>(name);
        if (!c)
            qFatal("no child %s", qPrintable(name));
        return c;
    }
    // Sends a mouse press and release instead of calling the handler, so the button's connection
    // is tested as well and a disabled button does nothing. Tests that call a ...Click() method
    // directly skip that part.
    void click(QWidget* w, const QString& name) { QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton); }
    void useContactlessReader(quint32 serial)
    {
        // The UPDATE changes only the table; the refresh brings the new value into the open
        // qrySys_System dataset. The simulated reader is there because init() sets CardReader to
        // "sim".
        branch().exec("UPDATE Sys_System SET IcCardType = '2'");
        ctx().cyDm().qrySys_System.refresh();
        ctx().devices().simulation()->putRfCard(serial, "FFFFFFFFFFFF");
    }
    // The stored-value card list of the branch, opened on a card.
    void openList(const QString& chip)
    {
        // Closing and reopening makes rows stored since the last open visible. The update target
        // names the table and key that edits of this SELECT are written back to.
        Dataset& m = ctx().cwDm().qryMember;
        m.close();
        m.setUpdateTarget("HY_Member", {"MemberID"});
        m.open("SELECT * FROM HY_Member ORDER BY MemberID");
        // Leaves the dataset on the card the next editor will open. A failed check marks the test
        // as failed but returns only from this helper, so the caller still runs on.
        QVERIFY(m.locate("MemberID", chip));
    }

private Q_SLOTS:
    // The order matters: the reader setting is written before start() so the application comes up
    // with it, and the head office is opened before rows are inserted there through ho().
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        ctx().ini().writeStrings("Devices", {{"CardReader", "sim"}});
        m_app->start();
        branch().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('H1', '总店')");
        m_app->loginAs(m_app->addOperator("0101", "陈经理", "pw-0101", {800, 801}));
        QVERIFY(ctx().pubDm().openHeadOffice());
        // The same day as M1's CreateDate below, so M1 counts as a card issued today in the query
        // tests.
        m_app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
        ho().exec("INSERT INTO HY_CardType (CardTypeID, CardTypeName) VALUES ('T1', '金卡')");
        addCard("M1", "F1", "王丽", "2024-03-10");
    }
    // The tests hold their windows as locals, so these are already destroyed when the application
    // they refer to goes away.
    void cleanup() { m_app.reset(); }

    // Every page of the editors, the lists and the query dialog over the demo venue.
    void screenshots()
    {
        // Takes out the rows init() made, so that the demo venue is loaded without M1 and T1 among
        // its own cards and types.
        ho().exec("DELETE FROM HY_Member");
        ho().exec("DELETE FROM HY_CardType");
        dbtool::loadDemoVenue(branch(), ho(), {});
        // The account is moved to the demo venue's root hotel before the login. In the other order
        // the login would still carry the old HotelID.
        const QString op = m_app->addOperator("0102", "林店长", "pw-0102", {800, 801});
        branch().exec("UPDATE Sys_Account SET HotelID = :h WHERE OpLsh = :k", {{"h", dbtool::rootHotelId()}, {"k", op}});
        m_app->loginAs(op);
        // Checks the demo data before pictures are taken: without the 30 stored photos the images
        // would still be saved, but with empty photo pages.
        QCOMPARE(count(ho(), "SELECT COUNT(*) FROM HY_CardImage WHERE CardGroupID = 'IdCard' AND PhotoImg IS NOT NULL"), 30);
        TFrmHY_Member list(ctx());
        list.resize(1366, 768);
        list.show();
        QVERIFY(list.rows.rowCount() >= 30);
        QVERIFY(test::saveScreenshot(&list, "stored-card-list"));
        // The editor gets no card argument. It shows the current row of qryMember, so this locate
        // decides which card appears in the pictures.
        QVERIFY(ctx().cwDm().qryMember.locate("MemberID", "8100002"));
        {
            TFrmHy_MemberDetail w(ctx());
            w.EditMode = "mod";
            w.show();
            // The names follow the order of the tabs, because the same index selects the tab and
            // the file name. A tab that is added or moved needs the same change here.
            const char* pages[] = {"basic", "photo", "signature", "person", "fingerprints"};
            for (int i = 0; i < 5; ++i) {
                w.pgc->setCurrentIndex(i);
                QVERIFY(test::saveScreenshot(&w, QString("stored-card-editor-%1").arg(pages[i])));
            }
            w.close();
        }
        {
            // Opened only after the first editor is closed and destroyed, since both work on the
            // same qryMember dataset and this one starts a new record in it.
            TFrmHy_MemberDetail w(ctx());
            w.EditMode = "add";
            w.show();
            QVERIFY(test::saveScreenshot(&w, "stored-card-editor-new"));
            w.close();
        }
        TFrmHY_AttachCard attached(ctx());
        attached.resize(1366, 768);
        attached.show();
        QCOMPARE(attached.rows.rowCount(), 6);
        QVERIFY(test::saveScreenshot(&attached, "attached-card-list"));
        QVERIFY(attached.rows.locate("CardCode", "8200001"));
        {
            TFrmHY_AttachCardDetail w(ctx());
            w.EditMode = "mod";
            w.show();
            const char* pages[] = {"basic", "photo", "signature", "person"};
            for (int i = 0; i < 4; ++i) {
                w.pgc->setCurrentIndex(i);
                QVERIFY(test::saveScreenshot(&w, QString("attached-card-editor-%1").arg(pages[i])));
            }
            w.close();
        }
        for (const char* key : {"Member", "tbHYFX", "AddMoney"}) {
            TFrmHY_QryInFrm q(ctx());
            q.PageKey = key;
            q.show();
            QVERIFY(test::saveScreenshot(&q, QString("card-query-%1").arg(key)));
        }
    }

    // Once a medium was written, every further write is refused: right after the write,
    // after saving and reopening, and on a main card that got an attached card.
    void writtenCardRefusesWrites_data()
    {
        // Three situations and three buttons give nine rows, so each way of writing a card is
        // refused in each situation.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("button");
        for (const char* s : {"written", "reopened", "attached"})
            for (const char* b : {"btnWriteToCard", "btnIcWrite", "btnVisualCard"})
                QTest::newRow(qPrintable(QString("%1 %2").arg(s, b))) << QString(s) << QString(b);
    }
    void writtenCardRefusesWrites()
    {
        QFETCH(QString, situation);
        QFETCH(QString, button);
        useContactlessReader(0x00000010);
        openList("M1");
        // Goes through AttachCardLogic instead of a plain INSERT, so that whatever its save does
        // to the main card M1 happens here too. The second openList() rereads M1, because the
        // dataset still holds the row from before that save.
        if (situation == "attached") {
            Dataset card(&ho()), image(&ho());
            AttachCardLogic logic(card, image);
            // SaveCard() works on the two datasets given to the constructor, so the new card row
            // must be appended and the image row opened before it is called.
            logic.AppendNewCard({}, QDateTime::currentDateTime());
            OpenCardImage(image, "A1", "FuCard");
            AttachCardLogic::Save s;
            s.chipNo = "A1";
            s.mainChipNo = "M1";
            QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
            openList("M1");
        }
        auto w = std::make_unique<TFrmHy_MemberDetail>(ctx());
        w->EditMode = situation == "attached" ? "mod" : "add";
        w->show();
        if (situation != "attached") {
            w->EdtMemberName->setText("李");
            w->EdtCardName->setText("F9");
            // Index 1 is T1, the only card type init() creates; editorSave confirms it by the
            // stored name 金卡.
            w->CmbCardType->setCurrentIndex(1);
            w->btnIcWriteClick();
            QCOMPARE(w->CardWritten, QString("y"));
            // No chip number was typed. The serial 0x10 put on the reader arrives as decimal text,
            // 16, which is also the key used to find the card again after the save.
            QCOMPARE(w->EdtCardCode->text(), QString("16"));
        }
        if (situation == "reopened") {
            w->BtnSaveClick();
            QCOMPARE(messages().last(), QString("保存成功!"));
            w->close();
            // The assignment below builds the new editor before it destroys the old one, so the
            // old one has to be closed and the dataset placed on card 16 beforehand.
            openList("16");
            w = std::make_unique<TFrmHy_MemberDetail>(ctx());
            w->EditMode = "mod";
            w->show();
        }
        // Drops the messages of the first write and the save, so the comparison below sees only
        // what this click causes: one refusal and nothing after it.
        m_app->prompt.clear();
        click(w.get(), button);
        QCOMPARE(messages(), QStringList{"已发卡,不能重发!"});
    }

    // A contactless card's serial, read as a signed 32-bit number, replaces the typed chip
    // number, also on the attached card's editor.
    void contactlessSerialReplacesChip_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::newRow("stored-value card") << false;
        QTest::newRow("attached card") << true;
    }
    void contactlessSerialReplacesChip()
    {
        QFETCH(bool, attached);
        // As an unsigned number this is 4294967280; read as signed 32-bit it is 4294967280 -
        // 4294967296 = -16. A serial below 0x80000000 would look the same either way and prove
        // nothing about the sign.
        useContactlessReader(0xFFFFFFF0);
        if (!attached) {
            TFrmHy_MemberDetail w(ctx());
            w.EditMode = "add";
            w.show();
            w.EdtCardCode->setText("TYPED");
            w.EdtMemberName->setText("李");
            w.EdtCardName->setText("F9");
            w.CmbCardType->setCurrentIndex(1);
            w.btnIcWriteClick();
            QCOMPARE(w.EdtCardCode->text(), QString("-16"));
            // The serial must reach the record as well as the edit field, since the save stores
            // the record.
            QCOMPARE(ctx().cwDm().qryMember.text("MemberID"), QString("-16"));
            QCOMPARE(w.CardWritten, QString("y"));
            QCOMPARE(messages(), QStringList{"发卡成功!"});
            w.BtnSaveClick();
            // Looks the card up under the serial, which shows that the row was not stored under
            // "TYPED". The written mark of the window ends up in isAttach.
            QCOMPARE(ho().scalar("SELECT isAttach FROM HY_Member WHERE MemberID = '-16'").toString(), QString("y"));
        } else {
            TFrmHY_AttachCardDetail w(ctx());
            w.EditMode = "add";
            w.show();
            w.EdtCardCode->setText("TYPED");
            w.EdtClientName->setText("李");
            w.CmbCardType->setCurrentIndex(1);
            w.btnIcWriteClick();
            QCOMPARE(w.EdtCardCode->text(), QString("-16"));
            QCOMPARE(w.CardWritten, QString("y"));
        }
    }

    // The print button of the stored-value and attached-card editors drives the card printer
    // only at a venue that has one; without it the card stays unwritten and the attached
    // card keeps the face number typed.
    void printButtonFollowsTheVenuesPrinter_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("inUse");
        for (const char* e : {"stored", "attached"})
            for (const char* v : {"y", "n"})
                QTest::newRow(qPrintable(QString("%1, isVisualCard %2").arg(e, v))) << QString(e) << QString(v);
    }
    // Runs the same steps in either editor and compares at the end, with printed as the one
    // condition that the expectations follow.
    void printButtonFollowsTheVenuesPrinter()
    {
        QFETCH(QString, editor);
        QFETCH(QString, inUse);
        auto sim = std::make_unique<SimulatedVisualCard>();
        // setVisualCard() takes over the ownership, so the plain pointer is fetched before the
        // move. It is valid as long as the application keeps this device.
        SimulatedVisualCard* card = sim.get();
        card->putCard("OLD");
        ctx().devices().setVisualCard(std::move(sim));
        branch().exec("UPDATE CY_Config SET isVisualCard = :v", {{"v", inUse}});
        // Needed after the UPDATE, as the open qrySys_Config dataset would otherwise still hold
        // the former isVisualCard.
        ctx().cyDm().qrySys_Config.refresh();
        const bool printed = inUse == "y";
        QString written, face;
        if (editor == "stored") {
            TFrmHy_MemberDetail w(ctx());
            w.EditMode = "add";
            w.show();
            w.EdtCardCode->setText("N5");
            w.EdtMemberName->setText("李");
            w.EdtCardName->setText("F5");
            w.CmbCardType->setCurrentIndex(1);
            click(&w, "btnVisualCard");
            // Both results are copied out here because the editor is destroyed at the end of its
            // block, before the comparisons.
            written = w.CardWritten;
            face = w.EdtCardName->text();
        } else {
            TFrmHY_AttachCardDetail w(ctx());
            w.EditMode = "add";
            w.show();
            w.EdtCardCode->setText("A5");
            w.EdtClientName->setText("李");
            w.EdtCardName->setText("F5");
            w.CmbCardType->setCurrentIndex(1);
            click(&w, "btnVisualCard");
            written = w.CardWritten;
            face = w.EdtCardName->text();
        }
        QCOMPARE(written, QString(printed ? "y" : "n"));
        // With "n" the device must not have received a single command, which is stronger than
        // checking that nothing was printed.
        QCOMPARE(card->commands().isEmpty(), !printed);
        QCOMPARE(card->sent().contains(editor == "stored" ? "57:N5" : "57:A5"), printed);
        // Typed was F5 in both editors. Printing an attached card replaces it with the chip number
        // A5; a stored-value card keeps F5 whether it is printed or not.
        QCOMPARE(face, QString(printed && editor == "attached" ? "A5" : "F5"));
        QVERIFY(messages().isEmpty());
    }

    // A stored card keeps its chip number: a contactless card with another serial is refused.
    void contactlessOtherSerialOnStoredCard()
    {
        // Serial 0x10 reads as 16, while the opened card has chip number M1, so the two cannot
        // match.
        useContactlessReader(0x00000010);
        openList("M1");
        TFrmHy_MemberDetail w(ctx());
        // EditMode is left at its default, with which the editor opens the current card instead of
        // starting a new one.
        w.show();
        w.CmbCardType->setCurrentIndex(1);
        w.btnIcWriteClick();
        QCOMPARE(messages(), QStringList{"感应卡的卡号与该卡的卡芯编号不同,不能发卡!"});
        QCOMPARE(w.CardWritten, QString("n"));
        // The refusal must come before the serial is put into the record; otherwise a later save
        // would change the card's key.
        QCOMPARE(ctx().cwDm().qryMember.text("MemberID"), QString("M1"));
    }

    // Enrolment takes the same finger twice and stores what this window wrote; files left
    // in the image folder by earlier runs stay out of the card.
    void fingerprintEnrolment()
    {
        auto engine = std::make_unique<SimulatedFingerprint>();
        // Fetched before the move below, because the device list takes over the engine and the
        // test still has to place fingers on it.
        SimulatedFingerprint* fp = engine.get();
        ctx().devices().setFingerprint(std::move(engine));
        branch().exec("UPDATE Sys_System SET isLsMemberInFd = 'm'");
        ctx().cyDm().qrySys_System.refresh();
        QDir().mkpath(ctx().tempImageDir());
        // These follow the window's own naming by chip number, as in N7Two.Jpg below. A save that
        // collected files by name instead of by what this window recorded would pick them up.
        for (const char* stale : {"N7.jpg", "N7One.Jpg"}) {
            QFile f(QDir(ctx().tempImageDir()).filePath(stale));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("STALE");
        }
        TFrmHy_MemberDetail w(ctx());
        w.EditMode = "add";
        w.show();
        w.EdtCardCode->setText("N7");
        w.EdtMemberName->setText("李");
        w.EdtCardName->setText("F7");
        w.CmbCardType->setCurrentIndex(1);
        fp->placeFinger("F001"); // no enrolment running
        // Index 1 selects the second finger, which is why the results appear in fingerFiles[1],
        // N7Two.Jpg and ZkZhiWenTwo.
        w.EdtZhiWenType->setCurrentIndex(1);
        w.btnRecondClick();
        fp->placeFinger("F001");
        fp->placeFinger("F002"); // another finger: nothing enrolled
        QVERIFY(w.pendingPictures().fingerFiles[1].isEmpty());
        // A mismatch ends the enrolment, so it has to be started again, and the earlier F001 does
        // not count towards the new pair.
        w.btnRecondClick();
        fp->placeFinger("F001");
        fp->placeFinger("F001");
        QCOMPARE(w.pendingPictures().fingerFiles[1], QDir(ctx().tempImageDir()).filePath("N7Two.Jpg"));
        w.BtnSaveClick();
        QCOMPARE(messages().last(), QString("保存成功!"));
        // The template goes into the card's row and the picture into HY_CardImage, so both tables
        // are checked.
        QCOMPARE(ho().scalar("SELECT ZkZhiWenTwo FROM HY_Member WHERE MemberID = 'N7'").toString(),
                 SimulatedFingerprint::templateOf("F001"));
        QSqlQuery q = ho().query("SELECT PhotoImg, ZhiWenOneImg, ZhiWenTwoImg FROM HY_CardImage WHERE CardCode = 'N7'");
        QVERIFY(q.next());
        // Photo and first finger stay null although files for them lay in the folder. Only the
        // second finger, enrolled in this window, has a picture.
        QVERIFY(q.value(0).isNull());
        QVERIFY(q.value(1).isNull());
        QVERIFY(!q.value(2).toByteArray().isEmpty());
    }

    // The editor's save: a taken chip number, and the points field that a missing key
    // leaves editable.
    void editorSave()
    {
        TFrmHy_MemberDetail w(ctx());
        w.EditMode = "add";
        w.show();
        QVERIFY(!w.EdtJiFen->isReadOnly()); // [Member] isJiFenReadOnly is missing
        // init() has already stored M1, so this save runs into the duplicate. The window stays
        // usable afterwards: the next save changes only the chip number and the points, and
        // succeeds.
        w.EdtCardCode->setText("M1");
        w.EdtMemberName->setText("李");
        w.EdtCardName->setText("F9");
        w.CmbCardType->setCurrentIndex(1);
        w.BtnSaveClick();
        QCOMPARE(messages().last(), QString("保存失败,卡号重复!"));
        w.EdtCardCode->setText("N9");
        w.EdtJiFen->setText("２０"); // an input method's full-width digits
        w.BtnSaveClick();
        QCOMPARE(messages().last(), QString("保存成功!"));
        // Points entered on a new card are also booked: one "JF" ledger row goes with the 20
        // points on the card. Comparing as Money keeps the check independent of how the database
        // returns the number.
        QCOMPARE(count(ho(), "SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardCode = 'N9' AND OpTypeFlag = 'JF'"), 1);
        QCOMPARE(
            Money::fromVariant(ho().scalar("SELECT JiFen FROM HY_Member WHERE MemberID = 'N9'")),
            Money::fromInt(20));
        QCOMPARE(ho().scalar("SELECT CardTypeName FROM HY_Member WHERE MemberID = 'N9'").toString(), QString("金卡"));
    }

    // The counterpart of the missing key in editorSave: with "y" the points field is locked. The
    // setting is written before the editor is built, so it is there when the field is set up.
    void pointsReadOnlySetting()
    {
        ctx().ini().writeStrings("Member", {{"isJiFenReadOnly", "y"}});
        openList("M1");
        TFrmHy_MemberDetail w(ctx());
        w.show();
        QVERIFY(w.EdtJiFen->isReadOnly());
    }

    // A day-start setting that cannot be read closes the editor with its message.
    void businessDateFailureClosesEditor()
    {
        branch().exec("UPDATE CY_Config SET DayStartTime = 'xx'");
        ctx().cyDm().qrySys_Config.refresh();
        TFrmHy_MemberDetail w(ctx());
        w.EditMode = "add";
        w.show();
        // Polls while events are processed, because the editor need not be closed yet when show()
        // returns.
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // Joined, so the check does not depend on how many prompts appear or which one names the
        // day-start setting.
        QVERIFY(messages().join("").contains("营业日开始时间"));
    }

    // The desk's card issue asks an approver once; a refusal closes the editor unsaved.
    void issueApproval_data()
    {
        QTest::addColumn<bool>("approved");
        QTest::newRow("approved") << true;
        QTest::newRow("refused") << false;
    }
    void issueApproval()
    {
        QFETCH(bool, approved);
        ctx().ini().writeStrings("Member", {{"isNeedZhuKaAudit", "y"}});
        int asked = 0;
        // Stands in for the modal login, which would otherwise wait for a user. The handler is
        // registered by class name, and that is what makes the cast below valid.
        m_app->dialogs.on("TFrmSys_CardAuditLogin", [&](QDialog& d) {
            ++asked;
            auto& login = static_cast<TFrmSys_CardAuditLogin&>(d);
            // A wrong audit code is turned down here, so the "approved" row fails if the editor
            // asks for a different permission.
            if (login.AuditCode != "CardAudit")
                return int(QDialog::Rejected);
            login.AuditResult = approved ? "y" : "n";
            return approved ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        TFrmHy_MemberDetail w(ctx());
        w.OpenedFrom = "Pre";
        w.EditMode = "add";
        w.show();
        QVERIFY(w.TimerFaKaAuit->isActive());
        // Calls the timer's handler directly instead of waiting. The second call stands for a
        // further tick, which must not ask again: asked stays at 1.
        w.TimerFaKaAuitTimer();
        w.TimerFaKaAuitTimer();
        QCOMPARE(asked, 1);
        QCOMPARE(w.isVisible(), approved);
        // An approval leaves the new record open for entry. A refusal must also take the started
        // record out of the shared dataset, not just close the window.
        QCOMPARE(ctx().cwDm().qryMember.state() == Dataset::State::Insert, approved);
        // Carries weight only in the approved row; after a refusal the window itself is hidden,
        // and its button with it.
        QVERIFY(!w.btnPre->isVisible());
    }

    // Deletes log their "HK" row only once the card is gone.
    void deleteLogsAfterSuccess_data()
    {
        // The blocker is SQL run once the list is on screen, and an empty message means the delete
        // must succeed. An empty blocker leaves the data as it was.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("message");
        QTest::newRow("stored-value card") << "member" << "" << "";
        QTest::newRow("stored-value card with money") << "member" << "UPDATE HY_Member SET SumMoney = 1"
                                                      << "该卡有余额、积分、消费记录或副卡,不能删除!";
        QTest::newRow("attached card") << "attached" << "" << "";
        QTest::newRow("attached card gone meanwhile") << "attached" << "DELETE FROM HY_AttachCard" << "删除失败!";
    }
    void deleteLogsAfterSuccess()
    {
        QFETCH(QString, window);
        QFETCH(QString, blocker);
        QFETCH(QString, message);
        // The attached card belongs to M9, not to M1. Under M1 it would make the plain
        // stored-value row fail, since a card with attached cards may not be deleted.
        ho().exec("INSERT INTO HY_AttachCard (CardCode, CardName, ClientName, SupCardCode, HotelID) VALUES "
                  "('A1', 'FA1', '李', 'M9', :h)",
                  {{"h", hotel()}});
        std::unique_ptr<CardListWindow> list;
        if (window == "member")
            list = std::make_unique<TFrmHY_Member>(ctx());
        else
            list = std::make_unique<TFrmHY_AttachCard>(ctx());
        list->show();
        QCOMPARE(list->rows.rowCount(), 1);
        // Runs after the list has loaded its rows, so the window still shows the card as it was
        // and the delete itself has to notice the change.
        if (!blocker.isEmpty())
            ho().exec(blocker);
        m_app->prompt.answer(true);
        click(list.get(), "btnDel");
        // The first message is the confirmation question, answered with yes in advance; mid(1)
        // leaves what followed it.
        QCOMPARE(messages().mid(1), message.isEmpty() ? QStringList{} : QStringList{message});
        // The log is in the branch database and the card in the head office, so a row logged too
        // early would remain after a refused delete.
        const int logs = count(branch(), "SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'HK'");
        QCOMPARE(logs, message.isEmpty() ? 1 : 0);
        if (message.isEmpty())
            QVERIFY(branch().scalar("SELECT OpMemo FROM Sys_OperateLog WHERE OpTypeID = 'HK'").toString().startsWith("卡芯编号:"));
    }

    // The list's search field: literal prefixes of several columns, the hidden chip number
    // included; a header click cycles the sort.
    void listSearchAndSort_data()
    {
        // The expected counts are for three cards: M1 王丽, M2 王芳 and M3 李雷. So "王" finds two, and
        // "丽" none, being only the second character of a name. A quote or percent sign must be
        // taken as itself, not as SQL or as a wildcard.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("hidden chip number") << "M2" << 1;
        QTest::newRow("face number prefix") << "F" << 3;
        QTest::newRow("name prefix") << "王" << 2;
        QTest::newRow("quote") << "'" << 0;
        QTest::newRow("wildcard") << "%" << 0;
        QTest::newRow("inside, not a prefix") << "丽" << 0;
    }
    void listSearchAndSort()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        addCard("M2", "F2", "王芳", "2024-03-10");
        addCard("M3", "F3", "李雷", "2024-03-10");
        TFrmHY_Member list(ctx());
        list.show();
        list.EdtCardCode->setText(text);
        QCOMPARE(list.visibleRowCount(), rows);
        QVERIFY(messages().isEmpty());
        DatasetModel* model = list.DataGrid->datasetModel();
        // Three clicks on the same header go through ascending, descending and unsorted, where the
        // model reports column -1.
        list.DataGridTitleClick(2);
        QCOMPARE(model->sortColumn(), 2);
        QCOMPARE(model->sortOrder(), Qt::AscendingOrder);
        list.DataGridTitleClick(2);
        QCOMPARE(model->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(list.visibleRowCount(), rows); // the search holds through the sort
        list.DataGridTitleClick(2);
        QCOMPARE(model->sortColumn(), -1);
    }

    // Each page of the analysis dialog over a small set of cards and ledger rows.
    void queryPages_data()
    {
        // The keys column lists the expected rows in text order, hence Q12 before Q3. choice is
        // passed both as state and as kind, and queryPages holds the cards and ledger rows these
        // expectations are based on.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("choice"); // state, kind
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<QString>("keys");
        QTest::newRow("cards of today only") << "Member" << "" << "" << 0 << 0 << 0 << "M1 Q12 Q3 Q4 Q6";
        QTest::newRow("and yesterday") << "Member" << "" << "" << 0 << 0 << 1 << "M1 Q12 Q3 Q4 Q5 Q6";
        QTest::newRow("exact face number") << "Member" << "F1" << "" << 0 << 0 << 0 << "M1";
        QTest::newRow("exact chip number") << "Member" << " Q12 " << "" << 0 << 0 << 0 << "Q12";
        QTest::newRow("name prefix") << "Member" << "" << "王丽" << 0 << 0 << 0 << "M1 Q12";
        QTest::newRow("name with a quote") << "Member" << "" << "O'" << 0 << 0 << 0 << "Q3";
        // Q4 is 50%折 and Q6 is 50元. If the percent sign worked as a wildcard, Q6 would be found as
        // well.
        QTest::newRow("name with a percent") << "Member" << "" << "50%" << 0 << 0 << 0 << "Q4";
        QTest::newRow("disabled") << "Member" << "" << "" << 1 << 0 << 0 << "Q12";
        // Of the day's "CZ" rows L1, L2, L4 and L6, the default kind leaves out L6, a points card.
        // L7 is from yesterday, and L3 and L5 are other operations.
        QTest::newRow("top-ups") << "AddMoney" << "" << "" << 0 << 0 << 0 << "L1 L2 L4";
        QTest::newRow("pre-issue top-ups") << "AddMoney" << "" << "" << 4 << 0 << 0 << "L1 L6";
        // Here the default kind means IdCard alone, so L2 and L4 drop out, while payments count
        // and L3 comes in. Choice 4 goes by the shift 后台 instead of the card kind, which gives L1
        // and L6.
        QTest::newRow("analysis limits the kind") << "tbHYFX" << "" << "" << 0 << 0 << 0 << "L1 L3";
        QTest::newRow("analysis of points cards") << "tbHYFX" << "" << "" << 3 << 0 << 0 << "L5 L6";
        QTest::newRow("analysis of pre-issue") << "tbHYFX" << "" << "" << 4 << 0 << 0 << "L1 L6";
        QTest::newRow("analysis, payments") << "tbHYFX" << "" << "" << 0 << 2 << 0 << "L3";
        QTest::newRow("unknown page") << "Nothing" << "" << "" << 0 << 0 << 0 << "";
    }
    void queryPages()
    {
        QFETCH(QString, page);
        QFETCH(QString, card);
        QFETCH(QString, name);
        QFETCH(int, choice);
        QFETCH(int, operation);
        QFETCH(int, daysBack);
        QFETCH(QString, keys);
        const QDate day = m_app->clock.now().date();
        const QString yesterday = day.addDays(-1).toString("yyyy-MM-dd");
        addCard("Q12", "F12", "王丽华", today(), "y");
        addCard("Q3", "F3", "O'Neil", today());
        addCard("Q4", "F4", "50%折", today());
        addCard("Q5", "F5", "王五", yesterday);
        addCard("Q6", "F6", "50元", today());
        addLedger("L1", "CZ", "IdCard", "后台", today());
        addLedger("L2", "CZ", "JiCiCard", "早班", today());
        addLedger("L3", "XF", "IdCard", "早班", today());
        addLedger("L4", "CZ", "GuaZhang", "早班", today());
        addLedger("L5", "JF", "JiFenCard", "早班", today());
        addLedger("L6", "CZ", "JiFenCard", "后台", today());
        addLedger("L7", "CZ", "IdCard", "早班", yesterday);
        CardQueryInput in;
        in.pageKey = page;
        in.from = day.addDays(-daysBack);
        in.to = day;
        in.cardText = card;
        in.nameText = name;
        in.state = choice;
        in.kind = choice;
        in.operation = operation;
        const BuiltQuery q = BuildCardQuery(in);
        // Text typed by the user must travel as a bound value, never inside the statement. An
        // empty string is contained in any string, so a character that the SQL does not hold
        // stands in when the name is empty.
        QVERIFY(!q.sql.contains(name.isEmpty() ? QString("\x01") : name));
        if (keys.isEmpty()) {
            QVERIFY(q.isEmpty());
            return;
        }
        QSqlQuery rows = ho().query(q.sql, q.params);
        QStringList found;
        while (rows.next())
            found << rows.value(page == "Member" ? "MemberID" : "CardOpLsh").toString();
        found.sort();
        QCOMPARE(found.join(' '), keys);
    }

    // "查询" builds without closing and "取消" keeps what it built; a branch that the list
    // does not hold is refused.
    void queryDialogButtons()
    {
        branch().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('B2', '西湖分店')");
        TFrmHY_QryInFrm q(ctx());
        q.PageKey = "Member";
        q.show();
        const auto page = q.page("Member");
        QVERIFY(page.sheet->isVisibleTo(&q));
        QVERIFY(!q.page("tbHYFX").sheet->isVisibleTo(&q));
        QCOMPARE(page.start->date(), m_app->clock.now().date());
        // Types into the combo box without choosing an entry, so the dialog has to look the name
        // up itself.
        page.hotel->setEditText("不存在的店");
        click(&q, "BtnQuery_Member");
        QCOMPARE(messages(), QStringList{"店名不存在,请重新选择!"});
        QVERIFY(q.ResultQuery.isEmpty());
        page.hotel->setEditText("西湖分店");
        page.name->setText("王");
        click(&q, "BtnQuery_Member");
        QVERIFY(q.isVisible());
        // The branch name was resolved to its HotelID, and that went into the bound values.
        QCOMPARE(q.ResultQuery.params.values().contains(QVariant("B2")), true);
        click(&q, "BtnExit");
        QVERIFY(!q.ResultQuery.isEmpty());

        // The analysis page also hands back the chosen branch and start date, as separate results
        // next to the statement. BtnSave accepts the dialog, unlike the query button above.
        TFrmHY_QryInFrm a(ctx());
        a.PageKey = "tbHYFX";
        a.show();
        a.page("tbHYFX").hotel->setEditText("西湖分店");
        click(&a, "BtnSave");
        QCOMPARE(a.ResultHotelID, QString("B2"));
        QCOMPARE(a.ResultStartDate, today());
        QCOMPARE(a.result(), int(QDialog::Accepted));
    }

    // The list runs the dialog's statement; a cancelled dialog leaves its rows.
    void listRunsQuery()
    {
        // One day older than M1, so the opening list shows both cards, while the dialog's default
        // range, today only, keeps M1.
        addCard("Q5", "F5", "王五", "2024-03-09");
        TFrmHY_Member list(ctx());
        list.show();
        QCOMPARE(list.rows.rowCount(), 2);
        m_app->dialogs.on("TFrmHY_QryInFrm", [](QDialog&) { return int(QDialog::Rejected); });
        list.SpeedButton3Click();
        QCOMPARE(list.rows.rowCount(), 2);
        // Registering the same class name again replaces the rejecting handler. The dialog is
        // shown first so that its page is set up with the default dates, then saved as a user
        // would do it.
        m_app->dialogs.on("TFrmHY_QryInFrm", [](QDialog& d) {
            auto& q = static_cast<TFrmHY_QryInFrm&>(d);
            q.show();
            q.BtnSaveClick();
            return d.result();
        });
        list.SpeedButton3Click();
        QCOMPARE(list.rows.rowCount(), 1);
        QCOMPARE(list.rows.text("MemberID"), QString("M1"));
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output is included below,
// after the complete class.
KORVANE_TEST_CLASS(TstCardWindows)
#include "tst_cardwindows.moc"
