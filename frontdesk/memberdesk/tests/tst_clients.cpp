/*
 * Drives the client registers and the client picker through their real windows and logic, then
 * reads the head office tables to see what was stored. Each test gets a freshly set up desk with
 * the clock at a fixed morning, which makes the daily serials predictable. Dialogs are answered by
 * handlers registered under their class name, so a handler has to be in place before the click
 * that opens its dialog. Messages to the user are read back from the prompt. The concurrency tests
 * run two stations against one head office and judge them by the keys that end up in the tables.
 */
#include "MemberDeskFixture.h"
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "frontdesk/memberdesk/ChoiceClient.h"
#include "frontdesk/memberdesk/ChoiceClientLogic.h"
#include "frontdesk/memberdesk/ClientRegistrations.h"
#include "frontdesk/memberdesk/ClientWindows.h"
#include "frontdesk/rotation/WaiterReservationLogic.h"
#include "frontdesk/shell/CheckIn.h"
#include "frontdesk/shell/DeskCommands.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "services/HeadOfficeSerials.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/DbGrid.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane;

// The client registers (non-member clients, business cards), their serial keys, the
// client picker and how check-in reaches it.
class TstClients : public QObject {
    Q_OBJECT
    test::MemberDeskFixture f;

    // This date is part of the expected keys: 10 March 2024 gives 240310, so the first client of
    // the day is CS2403100001. Changing it means changing the literals in the tests.
    static const QDateTime& morning()
    {
        static const QDateTime t(QDate(2024, 3, 10), QTime(10, 0));
        return t;
    }
    // Only the first column is kept, in the order the query returns it. A test that compares the
    // list therefore needs an ORDER BY in its SQL.
    QStringList hoColumn(const QString& sql)
    {
        QStringList out;
        QSqlQuery q = f.ho().query(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Client types are rows of the general table HY_InitInfo, told apart by InfoTypeID 'FHY'.
    // Business-card types have a table of their own and are inserted by the tests directly.
    void addClientType(const QString& code, const QString& name)
    {
        f.ho().exec("INSERT INTO HY_InitInfo (InfoTypeID, InfoCode, InfoName) VALUES ('FHY', :c, :n)",
                    {{"c", code}, {"n", name}});
    }
    // Writes the row under the key given, without drawing from the branch counter. That is how a
    // test plays another branch: the number is taken while this branch's counter knows nothing of
    // it.
    void addClient(const QString& key, const QString& name, const QString& type)
    {
        f.ho().exec("INSERT INTO HY_ClientService (ClientServiceID, ClientName, ClientTypeID) "
                    "VALUES (:k, :n, :t)",
                    {{"k", key}, {"n", name}, {"t", type}});
    }
    // Encodes in memory, so the bytes can be both written to a file and compared with what the
    // database returns. Two colours give two pictures that can be told apart.
    static QByteArray jpeg(QColor colour)
    {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(colour);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPEG");
        return bytes;
    }

private Q_SLOTS:
    void init()
    {
        f.setUpDesk();
        // The clock has to be set after setUpDesk and before the test body, since the windows take
        // the day for their serials from the application.
        f.app->clock.set(morning());
    }
    void cleanup() { f.tearDown(); }

    // ---- serials

    // The editor's clients and the reservation's take one daily counter, which starts
    // again the next day.
    void clientSerialsFollowTheReservations()
    {
        addClientType("T1", "宴会客户");
        TFrmHY_ClientService w(f.ctx());
        w.show();
        // The handler stays registered, so it answers all three btnAddClick calls below, and each
        // one saves a client of its own.
        f.app->dialogs.on("TFrmHY_ClientServiceDetail", [&](QDialog& d) {
            auto& e = static_cast<TFrmHY_ClientServiceDetail&>(d);
            e.show();
            static_cast<QLineEdit*>(e.editor("ClientName"))->setText("王建国");
            e.rows().setValue("ClientName", "王建国");
            e.rows().setValue("ClientTypeID", "T1");
            e.BtnSaveClick();
            return int(QDialog::Accepted);
        });
        w.btnAddClick();
        // The reservation draws with the same prefix and the same branch database as the editor,
        // which is what makes the two share a counter.
        WaiterReservationLogic::saveClient(
            f.ho(), BranchDailySerials(f.db(), "CS", morning().date()), "13800000077", "张先生", "H",
            morning().date());
        w.btnAddClick();
        f.app->clock.set(morning().addDays(1));
        w.btnAddClick();
        // In order: the editor draws 0001, the reservation 0002 and the editor 0003. With the
        // clock on 11 March the date part changes and the count is back at 0001.
        QCOMPARE(hoColumn("SELECT ClientServiceID FROM HY_ClientService ORDER BY ClientServiceID"),
                 QStringList({"CS2403100001", "CS2403100002", "CS2403100003", "CS2403110001"}));
    }

    // A number another branch wrote on the head office is passed over, before the write
    // and when it is taken between the test and the write.
    void anotherBranchsNumberIsSkipped()
    {
        addClient("CS2403100001", "东店客户", "Order");
        // One draw serves both writes below, so the count runs on. The first insert meets 0001 in
        // use and takes 0002, and the post starts from 0003.
        const SerialDraw counter = BranchDailySerials(f.db(), "CS", morning().date());
        QCOMPARE(InsertUnderFreeSerial(f.ho(), counter, "HY_ClientService", "ClientServiceID",
                                       {{"ClientName", "本店客户"}}),
                 QString("CS2403100002"));
        Dataset ds(&f.ho());
        // The condition is never true, so the dataset opens with the table's columns and no rows,
        // and the appended row is the only one it holds.
        ds.open("SELECT * FROM HY_ClientService WHERE 1 = 0");
        ds.setUpdateTarget("HY_ClientService", {"ClientServiceID"});
        ds.append();
        ds.setValue("ClientName", "本店新客户");
        // The other branch writes the number just found free before this post lands.
        bool written = false;
        // The hook waits until the row has received a key and then inserts a client under that
        // very key. The flag lets this happen once. Without it the next number would be taken as
        // well, and so on for each new draw.
        connect(&ds, &Dataset::rowDataChanged, this, [&] {
            if (!written && ds.text("ClientServiceID").startsWith("CS")) {
                written = true;
                addClient(ds.text("ClientServiceID"), "东店客户二", "Order");
            }
        });
        PostUnderFreeSerial(ds, f.ho(), counter, "ClientServiceID");
        QVERIFY(written);
        // 0003 was free when it was tested but taken by the hook before the write, so the post had
        // to draw again.
        QCOMPARE(ds.text("ClientServiceID"), QString("CS2403100004"));
        // All four names are still there in key order, so neither write replaced a row of the
        // other branch.
        QCOMPARE(hoColumn("SELECT ClientName FROM HY_ClientService ORDER BY ClientServiceID"),
                 QStringList({"东店客户", "本店客户", "东店客户二", "本店新客户"}));
    }

    // Two branches, each with its own counter, add clients to one head office at once:
    // every client is written, none over another.
    void twoBranchesNeverCollide()
    {
        const int rounds = 20;
        const QList<QStringList> results = test::Race(f.ho().settings(), 2).run(
            rounds, [&](Db& ho, int station, int) {
                // The variable is thread-local so that each station counts for itself. Both start
                // at 1 and so offer CS2403100001 first, which makes them compete for the same
                // numbers on purpose.
                thread_local int counter = 0;
                const SerialDraw own = [&] {
                    return QString("CS240310%1").arg(++counter, 4, 10, QChar('0'));
                };
                // An exception is turned into a result string, so a failure shows up in the count
                // below instead of leaving the worker's function.
                try {
                    InsertUnderFreeSerial(ho, own, "HY_ClientService", "ClientServiceID",
                                          {{"ClientName", QString("分店%1").arg(station)},
                                           {"HotelID", QString("H%1").arg(station)}});
                    return QString("added");
                } catch (const std::exception& e) {
                    return QString("error: ") + e.what();
                }
            });
        QCOMPARE(test::Race::count(results, "added"), 2 * rounds);
        // The results only say that no insert reported an error. Forty different keys in the table
        // show that no client was written over another.
        QCOMPARE(f.hoCount("SELECT COUNT(DISTINCT ClientServiceID) FROM HY_ClientService"), 2 * rounds);
    }

    // Two branches of one head office, each drawing from its own daily counters (both at
    // 0001 this morning), save at the same moment through the registers: every type and
    // every row is written under a key of its own, none over another, for each of the
    // four keys the branches share.
    void twoBranchesDrawEachKey_data()
    {
        // The two flags together choose the key: cards selects the register's layout, types
        // selects its type table or its row table. The row's tag names the key that this
        // combination draws.
        QTest::addColumn<bool>("cards");
        QTest::addColumn<bool>("types");
        QTest::newRow("ClientServiceID") << false << false;
        QTest::newRow("InfoCode") << false << true;
        QTest::newRow("CardCode") << true << false;
        QTest::newRow("CallingCardTypeID") << true << true;
    }
    void twoBranchesDrawEachKey()
    {
        QFETCH(bool, cards);
        QFETCH(bool, types);
        const memberdesk::RegisterLayout& layout =
            cards ? memberdesk::BusinessCards() : memberdesk::NonMemberClients();
        const QString table = QLatin1String(types ? layout.typeTable : layout.rowTable);
        const QString key = QLatin1String(types ? layout.typeKey : layout.rowKey);
        test::TestDatabases otherBranch;
        // The station number is the index here, so station 0 works on the application's own branch
        // database and station 1 on the second one. Separate branch databases are what give the
        // two their separate counters.
        const ConnectionSettings branches[] = {f.app->databases().branch(), otherBranch.branch()};
        // Only the settings go to the workers. A Qt database connection may be used only in the
        // thread that created it, so each station opens its own.
        const ConnectionSettings ho = f.ho().settings();
        // The table may hold rows already, so the final check counts what was added rather than
        // the total.
        const int before = f.hoCount(QString("SELECT COUNT(*) FROM %1").arg(table));
        const int rounds = 10;
        const QList<QStringList> results = test::Race(ho, 2).run(
            rounds, [&](Db&, int station, int round) {
                // The station is built on the first round inside its own thread and kept for the
                // later ones, so its connections stay in the thread that opened them.
                thread_local std::unique_ptr<test::StationContext> desk;
                if (!desk) {
                    desk = std::make_unique<test::StationContext>(
                        *f.app, QString("BRANCH%1").arg(station), branches[station]);
                    desk->ctx().headOffice().open(ho);
                }
                const QString name = QString("分店%1-%2").arg(station).arg(round);
                try {
                    memberdesk::ClientRegisterLogic logic(desk->ctx(), layout);
                    Dataset ds;
                    if (types) {
                        logic.openTypes(ds);
                        logic.appendType(ds);
                        ds.setValue(QLatin1String(layout.typeName), name);
                        logic.postType(ds);
                    } else {
                        logic.openRows(ds, "T1");
                        logic.appendRow(ds, {{QLatin1String(layout.rowName), name},
                                             {QLatin1String(layout.rowType), "T1"}});
                        logic.postRow(ds);
                    }
                    // The key is read after the post, so it is the one the row was finally written
                    // under, even if an earlier number had to be passed over.
                    return ds.text(key);
                } catch (const std::exception& e) {
                    return QString("error: ") + e.what();
                }
            });
        QSet<QString> keys;
        for (const QStringList& round : results)
            for (const QString& k : round) {
                QVERIFY2(!k.startsWith("error"), qPrintable(k));
                keys.insert(k);
            }
        // Two stations over ten rounds must report 20 different keys. The table is then checked
        // for the same increase, since a reported key alone does not prove that the row is still
        // there.
        QCOMPARE(keys.size(), 2 * rounds);
        QCOMPARE(f.hoCount(QString("SELECT COUNT(DISTINCT %1) FROM %2").arg(key, table)),
                 before + 2 * rounds);
    }

    // ---- registers

    void typeDeleteRefusedWhileUsed_data()
    {
        QTest::addColumn<bool>("cards");
        QTest::newRow("client types") << false;
        QTest::newRow("business-card types") << true;
    }
    void typeDeleteRefusedWhileUsed()
    {
        QFETCH(bool, cards);
        if (cards) {
            f.ho().exec("INSERT INTO HY_CallingCardType (CallingCardTypeID, CallingCardTypeName) VALUES "
                        "('T1', '合作伙伴'), ('T2', '供应商')");
            f.ho().exec("INSERT INTO HY_CallingCard (CardCode, Name, CallingCardTypeID) VALUES ('MP1', '周文斌', 'T1')");
        } else {
            addClientType("T1", "宴会客户");
            addClientType("T2", "团队客户");
            addClient("CS1", "王建国", "T1");
        }
        // Both registers share a base window, so the steps below run unchanged for either. Only
        // the table, the key column and the message differ.
        std::unique_ptr<ClientRegisterWindow> w;
        if (cards)
            w = std::make_unique<TFrmHY_CallingCard>(f.ctx());
        else
            w = std::make_unique<TFrmHY_ClientService>(f.ctx());
        w->show();
        // The delete button acts on the page shown. Page 1 holds the types, so without this step
        // the click would concern a client or card.
        w->pgc->setCurrentIndex(1);
        QVERIFY(w->qryType.locate(cards ? "CallingCardTypeID" : "InfoCode", "T1"));
        w->btnDelClick();
        QCOMPARE(f.app->prompt.last(),
                 cards ? QString("该类型下有名片,不能删除!") : QString("类型下有客户,不能删除!"));
        const QString table = cards ? "HY_CallingCardType" : "HY_InitInfo";
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM " + table), 2);
        // There is a single client or card, so the update without WHERE moves it to T2 and leaves
        // T1 unused. It bypasses the window, so the repeated click succeeds only if the window
        // asks the database again.
        f.ho().exec(cards ? "UPDATE HY_CallingCard SET CallingCardTypeID = 'T2'"
                          : "UPDATE HY_ClientService SET ClientTypeID = 'T2'");
        w->btnDelClick();
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM " + table), 1);
        QCOMPARE(w->qryType.rowCount(), 1);
    }

    // The tree offers named types only; the types page keeps the blank one. A new type
    // gets its serial, and a type that cannot be saved says so.
    void typeTreeAndTypePage()
    {
        addClientType("T1", "宴会客户");
        // A name of spaces counts as blank: the tree leaves T2 out and shows one entry, while the
        // types page lists both.
        addClientType("T2", "  ");
        addClient("CS1", "王建国", "T1");
        TFrmHY_ClientService w(f.ctx());
        w.show();
        QCOMPARE(w.tvType->topLevelItemCount(), 1);
        QCOMPARE(w.CurTypeCode, QString("T1"));
        QCOMPARE(w.qryRows.rowCount(), 1);
        w.pgc->setCurrentIndex(1);
        QCOMPARE(w.qryType.rowCount(), 2);
        // isHidden reports that the button itself was hidden. isVisible would also be false if
        // merely a parent were not shown.
        QVERIFY(w.BtnSave->isHidden());
        w.btnAddClick();
        // Types are numbered under the prefix MPType with the same date and four-digit pattern,
        // starting at 0001.
        QCOMPARE(w.qryType.text("InfoCode"), QString("MPType2403100001"));
        w.qryType.setValue("InfoName", "团队客户");
        w.btnSaveTypeClick();
        QVERIFY(!w.qryType.isEditing());
        w.btnAddClick();
        w.qryType.setValue("InfoName", "散客");
        w.qryType.setValue("InfoTypeID", QVariant()); // a row the table refuses
        w.btnSaveTypeClick();
        QCOMPARE(f.app->prompt.last(), QString("保存失败!"));
        // After a failed save the row stays in edit, so the user can correct it. The test has to
        // cancel it before going on.
        QVERIFY(w.qryType.isEditing());
        w.qryType.cancel();
        w.pgc->setCurrentIndex(0);
        // The tree now shows T1 and the type saved above. The blank T2 is still left out and the
        // refused row was cancelled.
        QCOMPARE(w.tvType->topLevelItemCount(), 2);
    }

    // The editor's save and its arrows check name and type; Esc leaves no new row.
    void editorChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        // Spaces do not pass as a name. T9 in the last row is a key that no type has, so a value
        // in the field is not enough: the type must exist.
        QTest::newRow("no name") << "  " << "T1" << "请输入姓名!";
        QTest::newRow("no type") << "李晓燕" << "" << "请选择客户类型!";
        QTest::newRow("a type that is gone") << "李晓燕" << "T9" << "请选择客户类型!";
    }
    void editorChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, message);
        addClientType("T1", "宴会客户");
        addClient("CS1", "王建国", "T1");
        addClient("CS2", "赵志远", "T1");
        TFrmHY_ClientService w(f.ctx());
        w.show();
        f.app->dialogs.on("TFrmHY_ClientServiceDetail", [&](QDialog& d) {
            // QCOMPARE and QVERIFY leave the function with a plain return when they fail, which
            // does not compile in a lambda returning int. The inner lambda returns nothing, and
            // the outer one still gives the dialog its result.
            [&] {
            auto& e = static_cast<TFrmHY_ClientServiceDetail&>(d);
            e.show();
            QTest::keyClick(&e, Qt::Key_F5);
            QCOMPARE(f.app->prompt.last(), QString("请先保存，再新增!"));
            auto* box = static_cast<QLineEdit*>(e.editor("ClientName"));
            // Typed whole: keyClicks cannot type Chinese.
            box->setText(name);
            // setText does not emit textEdited, so the signal is sent by hand to make the change
            // look like typing.
            Q_EMIT box->textEdited(name);
            e.rows().setValue("ClientTypeID", type);
            for (QPushButton* b : {e.btnPre, e.btnNext, e.BtnSave}) {
                // Clearing first makes sure that the message read below comes from this button and
                // not from the one before.
                f.app->prompt.clear();
                QTest::mouseClick(b, Qt::LeftButton);
                QCOMPARE(f.app->prompt.last(), message);
                QVERIFY(e.rows().isEditing());
            }
            QTest::keyClick(&e, Qt::Key_Escape);
            }();
            return int(QDialog::Rejected);
        });
        w.btnAddClick();
        // Neither the register's dataset nor the table keeps anything of the abandoned entry: the
        // two clients from the start are all there is.
        QVERIFY(!w.qryRows.isEditing());
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM HY_ClientService"), 2);
        QCOMPARE(w.qryRows.rowCount(), 2);
    }

    // A picture picked for one card is stored with that card only; 清除 leaves none.
    void cardPictureKeptPerCard()
    {
        f.ho().exec("INSERT INTO HY_CallingCardType (CallingCardTypeID, CallingCardTypeName) VALUES ('T1', '合作伙伴')");
        const QByteArray own = jpeg(Qt::blue);
        f.ho().exec("INSERT INTO HY_CallingCard (CardCode, Name, CallingCardTypeID) VALUES ('MP1', '周文斌', 'T1')");
        f.ho().exec("INSERT INTO HY_CallingCard (CardCode, Name, CallingCardTypeID, mpImage) VALUES "
                    "('MP2', '孙丽华', 'T1', :i)",
                    {{"i", own}});
        QTemporaryDir dir;
        const QString file = dir.filePath("card.jpg");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray picked = jpeg(Qt::red);
        out.write(picked);
        out.close();
        TFrmHY_CallingCard w(f.ctx());
        w.show();
        // The editor works on the register's current row, so MP1 has to be selected before it
        // opens.
        QVERIFY(w.qryRows.locate("CardCode", "MP1"));
        f.app->dialogs.on("TFrmHY_CallingCardDetail", [&](QDialog& d) {
            [&] {
            auto& e = static_cast<TFrmHY_CallingCardDetail&>(d);
            // Replaces the file chooser, which would otherwise wait for a user.
            e.pickImageFile = [&] { return file; };
            e.show();
            QVERIFY(e.imgCard->pixmap().isNull());
            e.btnLoadImgClick();
            QVERIFY(!e.imgCard->pixmap().isNull());
            QTest::keyClick(&e, Qt::Key_F7);
            QCOMPARE(f.app->prompt.last(), QString("保存成功!"));
            // The comparison is byte for byte, so the picture has to be stored as it was read from
            // the file. Encoding it again could change the bytes.
            QCOMPARE(f.ho().scalar("SELECT mpImage FROM HY_CallingCard WHERE CardCode = 'MP1'").toByteArray(),
                     picked);
            e.btnNextClick();
            QCOMPARE(e.rows().text("CardCode"), QString("MP2"));
            QVERIFY(!e.imgCard->pixmap().isNull());
            static_cast<QLineEdit*>(e.editor("Duty"))->setText("市场总监");
            // A real key press emits textEdited with the whole text of the box, so the single "!"
            // also carries the text set before it into the row. The value stored is therefore
            // "市场总监!".
            QTest::keyClicks(static_cast<QLineEdit*>(e.editor("Duty")), "!");
            // Saves MP2 with only the duty changed, right after a picture was picked for MP1. If
            // that picture were carried along, the check of MP2 at the end would find the red one.
            QTest::keyClick(&e, Qt::Key_F7);
            e.btnPreClick();
            e.btnDelImgClick();
            QTest::keyClick(&e, Qt::Key_F7);
            }();
            return int(QDialog::Accepted);
        });
        w.ShowDetailFrom("mod");
        // A removed picture is stored as NULL, not as empty data.
        QVERIFY(f.ho().scalar("SELECT mpImage FROM HY_CallingCard WHERE CardCode = 'MP1'").isNull());
        QCOMPARE(f.ho().scalar("SELECT mpImage FROM HY_CallingCard WHERE CardCode = 'MP2'").toByteArray(), own);
        QCOMPARE(f.ho().scalar("SELECT Duty FROM HY_CallingCard WHERE CardCode = 'MP2'").toString(),
                 QString("市场总监!"));
    }

    // ---- the picker

    void pickerModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("headers");
        // The order matters, because the test compares the visible tabs from left to right.
        const QStringList all{"充值卡会员", "积分卡会员", "非会员客户", "挂帐会员", "计次卡会员", "名片客户"};
        QTest::newRow("empty") << "" << all << "充值卡会员" << true;
        QTest::newRow("ALL") << "ALL" << all << "充值卡会员" << true;
        QTest::newRow("JiFenProduct") << "JiFenProduct" << QStringList{"充值卡会员", "积分卡会员", "计次卡会员"}
                                      << "充值卡会员" << true;
        QTest::newRow("IdCard") << "IdCard" << QStringList{"充值卡会员"} << "充值卡会员" << false;
        QTest::newRow("JiFenCard") << "JiFenCard" << QStringList{"积分卡会员"} << "积分卡会员" << false;
        QTest::newRow("NorClient") << "NorClient" << QStringList{"非会员客户"} << "非会员客户" << false;
        QTest::newRow("GuaZhang") << "GuaZhang" << QStringList{"挂帐会员"} << "挂帐会员" << false;
        QTest::newRow("JiCiCard") << "JiCiCard" << QStringList{"计次卡会员"} << "计次卡会员" << false;
        QTest::newRow("CallCard") << "CallCard" << QStringList{"名片客户"} << "名片客户" << false;
        // The page shown first need not be the leftmost: here it is the second of the two.
        QTest::newRow("NorClientCallCard") << "NorClientCallCard" << QStringList{"非会员客户", "名片客户"}
                                           << "名片客户" << true;
        // A text that is no known mode falls back to the stored-value cards alone, unlike the
        // empty text, which offers all pages.
        QTest::newRow("other text") << "Vip" << QStringList{"充值卡会员"} << "充值卡会员" << false;
    }
    void pickerModes()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, tabs);
        QFETCH(QString, active);
        QFETCH(bool, headers);
        TFrmCs_ChoiceClient w(f.ctx());
        // The mode is set before show, as the window is expected to have its pages arranged by the
        // time it appears.
        w.ChoiceMode = mode;
        w.show();
        QStringList shown;
        // count() includes hidden tabs, so each one is asked whether it is visible.
        for (int i = 0; i < w.pgc->count(); ++i)
            if (w.pgc->isTabVisible(i))
                shown << w.pgc->tabText(i);
        QCOMPARE(shown, tabs);
        QCOMPARE(w.pgc->tabText(w.pgc->currentIndex()), active);
        // The tab headers appear only when there is more than one page to choose from.
        QCOMPARE(w.pgc->tabBar()->isVisible(), headers);
        QVERIFY(w.qryList.isOpen());
    }

    // Enter picks the row of the tab shown; an empty list answers "客户为空!"; Esc and the
    // close box return nothing.
    void pickerChooses()
    {
        {
            TFrmCs_ChoiceClient w(f.ctx());
            w.ChoiceMode = "GuaZhang";
            w.show();
            QTest::keyClick(&w, Qt::Key_Return);
            // The extra parentheses keep the commas inside the braces from being read as separate
            // macro arguments.
            QCOMPARE((QStringList{w.ChosenGroup, w.ChosenCode, w.ChosenName}),
                     (QStringList{"GuaZhang", "G001", "云泉商贸"}));
        }
        {
            TFrmCs_ChoiceClient w(f.ctx());
            w.show();
            // The index counts all six pages from 0, so 4 is the page of the count cards.
            w.pgc->setCurrentIndex(4);
            QTest::keyClick(&w, Qt::Key_Return);
            QCOMPARE((QStringList{w.ChosenGroup, w.ChosenCode, w.ChosenName}),
                     (QStringList{"JiCiCard", "C001", "吴建华"}));
        }
        {
            TFrmCs_ChoiceClient w(f.ctx());
            w.ChoiceMode = "CallCard";
            w.show();
            QTest::keyClick(&w, Qt::Key_Return);
            QCOMPARE(f.app->prompt.last(), QString("客户为空!"));
            // With nothing to pick, the window stays open and the choice stays empty, so the user
            // can turn to another page or leave.
            QVERIFY(w.isVisible());
            QCOMPARE(w.ChosenCode, QString());
        }
        for (bool closeBox : {false, true}) {
            TFrmCs_ChoiceClient w(f.ctx());
            w.show();
            if (closeBox)
                w.close();
            else
                QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(!w.isVisible());
            QCOMPARE((QStringList{w.ChosenGroup, w.ChosenCode, w.ChosenName}), (QStringList{"", "", ""}));
        }
        // Rows come by key, so the first row is the same on both databases.
        f.ho().exec("INSERT INTO HY_Member (MemberID, MemberName) VALUES ('A000', '首位')");
        TFrmCs_ChoiceClient w(f.ctx());
        w.show();
        w.btnClientClick();
        QCOMPARE(w.ChosenCode, QString("A000"));
    }

    // Check-in reaches the picker by its class name in the registry the program fills.
    void checkInOpensThePickerThroughTheRegistry()
    {
        DeskRegistry registry;
        FrontDesk desk(f.ctx(), &registry);
        // The registry is still empty, so the picker cannot be found and check-in gets no client
        // instead of an error.
        QVERIFY(!ChooseClient(desk, nullptr));
        registerClientWindows(registry);
        f.app->dialogs.on("TFrmCs_ChoiceClient", [](QDialog& d) {
            d.show();
            // The handler only knows a QDialog, so the tab widget is found by its object name.
            // Renaming "pgc" in the window would break this lookup.
            auto* tabs = d.findChild<QTabWidget*>("pgc");
            tabs->setCurrentIndex(1);
            QTest::keyClick(&d, Qt::Key_Return);
            return d.result();
        });
        const std::optional<PickedClient> c = ChooseClient(desk, nullptr);
        QVERIFY(c);
        QCOMPARE((QStringList{c->kind, c->code, c->name}), (QStringList{"JiFenCard", "J001", "周美玲"}));
        // Registering the same class name again replaces the handler that picked a client.
        f.app->dialogs.on("TFrmCs_ChoiceClient", [](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        QVERIFY(!ChooseClient(desk, nullptr));
        // The member page's entries open these windows once they are registered.
        for (const char* cls : {"TFrmHY_ClientService", "TFrmHY_CallingCard", "TFrmCs_JiFenProductLog"}) {
            bool listed = false;
            // An entry may have no window class, so the pointer is tested before it is compared.
            for (const DeskCommand& cmd : csIndexEntries())
                listed = listed || (cmd.windowClass && QLatin1String(cmd.windowClass) == QLatin1String(cls));
            QVERIFY2(listed && registry.contains(cls), cls);
        }
    }

    void screenshots()
    {
        // The desk prepared by init is dropped and a new application started, so the pictures show
        // the demo venue without the fixture's rows. cleanup then tears down the new one.
        f.tearDown();
        f.app = std::make_unique<test::TestApp>();
        f.app->start();
        f.app->clock.set(QDateTime(QDate::currentDate(), QTime(11, 20)));
        dbtool::loadDemoVenue(f.db(), f.ho(), {});
        f.app->loginAs(f.app->addOperator("0101", "王前台", "pw", {2000, 2003}));
        {
            TFrmHY_ClientService w(f.ctx());
            w.resize(1200, 640);
            w.show();
            QVERIFY(w.qryRows.rowCount() > 0);
            QVERIFY(test::saveScreenshot(&w, "memberdesk-clients"));
            f.app->dialogs.on("TFrmHY_ClientServiceDetail", [](QDialog& d) {
                d.resize(1000, 640);
                d.show();
                return test::saveScreenshot(&d, "memberdesk-client-editor") ? 1 : 0;
            });
            // On the register window this call opens the detail editor, whereas in the editor the
            // method of the same name saves.
            w.BtnSaveClick();
        }
        {
            TFrmHY_CallingCard w(f.ctx());
            w.resize(1200, 640);
            w.show();
            QVERIFY(test::saveScreenshot(&w, "memberdesk-business-cards"));
            f.app->dialogs.on("TFrmHY_CallingCardDetail", [](QDialog& d) {
                d.resize(1200, 640);
                d.show();
                return test::saveScreenshot(&d, "memberdesk-business-card-editor") ? 1 : 0;
            });
            w.BtnSaveClick();
        }
        {
            TFrmCs_ChoiceClient w(f.ctx());
            w.show();
            QVERIFY(test::saveScreenshot(&w, "memberdesk-client-picker"));
        }
        // A handler that never ran would not fail by itself. The count shows that both editors
        // were opened.
        QCOMPARE(f.app->dialogs.shown.size(), 2);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so moc's output has to be included after it. Without
// that include the program would not link.
KORVANE_TEST_CLASS(TstClients)
#include "tst_clients.moc"
