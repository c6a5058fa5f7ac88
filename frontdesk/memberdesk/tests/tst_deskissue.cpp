/*
 * Drives the desk window end to end against a test application with simulated readers: rows go
 * straight into the head office tables, a key press, click or direct call starts the look-up, and
 * the messages, opened dialogs and table contents are then compared. The editor is modal, so its
 * scripted handler has to be registered before the look-up that opens it. init builds a new
 * application for each test and cleanup drops it, so no test sees another's cards. The two-desk
 * race leaves the window out and runs the activation logic directly on the connection each station
 * is given.
 */
#include "Race.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/members/MemberDetail.h"
#include "backoffice/members/StoredCardLogic.h"
#include "devices/Devices.h"
#include "devices/SimulatedDevices.h"
#include "frontdesk/memberdesk/DeskIssue.h"
#include "tools/korvane-db/VenueInit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace korvane;
using namespace korvane::members;

// The desk's issue of pre-issued cards: the look-up by typed or read number, and the
// stored-value card editor's activation that it opens.
class TstDeskIssue : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> m_app;
    // These accessors reach through m_app, so they hold only between init and cleanup; a reference
    // kept past cleanup would dangle.
    AppContext& ctx() { return m_app->ctx(); }
    Db& ho() { return ctx().headOffice(); }
    Db& branch() { return m_app->branch(); }
    // Texts pile up over one test, which is why a second look-up is checked with last() and not
    // against the whole list.
    QStringList messages() const { return m_app->prompt.texts(); }
    // Queries passed without a WHERE rely on the test having put a single row in the table.
    QString column(const QString& sql, const Params& p = {}) { return ho().scalar(sql, p).toString(); }
    SimulatedDevices& sim() { return *ctx().devices().simulation(); }

    // A card the back office pre-issued, with the top-up row of the pre-issue.
    void addPreIssued(const QString& chip, const QString& state = "d")
    {
        // The chip number fills both MemberID and CardName. Tests find the card by MemberID,
        // because saving in the editor enters a separate face number as the card name. State d is
        // a card waiting to be issued, n one in use and g a lost one.
        ho().exec("INSERT INTO HY_Member (MemberID, CardName, MemberName, HotelID, CardTypeID, CardTypeName, "
                  "isBlankOut, SumMoney) VALUES (:c, :c, '预发卡', 'H1', 'T1', '金卡', :s, 1200)",
                  {{"c", chip}, {"s", state}});
        // The ledger key is L plus the chip number, so P1 gets LP1 and different chips never
        // collide. Shift, date and time here are the values an activation must replace, and the
        // memo expected in issueOnce is built from this date and time.
        ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardCode, CardTypeID, OpTypeFlag, CardValue, BanCiName, "
                  "CreateDate, CreateTime, CheckoutDate, Operator, HotelID) VALUES (:k, :c, 'IdCard', 'CZ', 1200, "
                  "'后台', '2024-03-01', '10:15', '2024-03-01', '系统管理员', 'H1')",
                  {{"k", "L" + chip}, {"c", chip}});
    }
    // The editor as the cashier fills it: a name and a face number, then saved or not.
    void handleEditor(bool save, QStringList* shown = nullptr)
    {
        // The handler runs later, inside the look-up, so a list passed as shown must outlive it.
        // It returns Rejected even after a save, so tests judge the outcome by the database and
        // not by the dialog's result.
        m_app->dialogs.on("TFrmHy_MemberDetail", [this, save, shown](QDialog& d) {
            auto& e = static_cast<TFrmHy_MemberDetail&>(d);
            d.show();
            if (shown)
                *shown << e.EdtCardCode->text();
            // The number is captured before any field is changed, so it is the one the window
            // passed to the editor.
            if (save) {
                e.EdtMemberName->setText("林雅婷");
                e.EdtCardName->setText("A9001");
                e.CmbCardType->setCurrentIndex(1);
                e.BtnSaveClick();
            }
            d.close();
            return int(QDialog::Rejected);
        });
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        // The devices are set before start() so that the application comes up with the simulated
        // reader; sim() dereferences the simulation and depends on this.
        ctx().ini().writeStrings("Devices", {{"CardReader", "sim"}});
        ctx().ini().writeStrings("Report", {{"JinCardCom", "COM1"}});
        m_app->start();
        m_app->loginAs(m_app->addOperator("0101", "王前台", "pw-0101", {999}));
        QVERIFY(ctx().pubDm().openHeadOffice());
        m_app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(14, 20)));
        // Cards from addPreIssued refer to type T1, so the type has to exist first.
        ho().exec("INSERT INTO HY_CardType (CardTypeID, CardTypeName) VALUES ('T1', '金卡')");
    }
    void cleanup() { m_app.reset(); }

    // Numbers the window answers itself: no editor opens and the card is not touched.
    void refusals_data()
    {
        // An empty state means no card is inserted at all, so X1 is looked up in an empty table.
        // The blank row does have a waiting card, which shows that two spaces are dropped silently
        // and match nothing.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("not pre-issued") << "" << "X1" << QStringList{"该卡没有预发卡!"};
        QTest::newRow("in use") << "n" << "P1" << QStringList{"该卡已发卡!"};
        QTest::newRow("lost") << "g" << "P1" << QStringList{"该卡已发卡!"};
        QTest::newRow("blank number") << "d" << "  " << QStringList{};
    }
    void refusals()
    {
        QFETCH(QString, state);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        if (!state.isEmpty())
            addPreIssued("P1", state);
        // No editor is expected, but with a handler in place one opened by mistake would be closed
        // again and still appear in dialogs.shown.
        handleEditor(false);
        TFrmHY_QianTaiDkFk w(ctx());
        w.show();
        w.EdtCardCode->setText(typed);
        QTest::keyClick(w.EdtCardCode, Qt::Key_Return);
        QCOMPARE(messages(), expected);
        QVERIFY(m_app->dialogs.shown.isEmpty());
        // The member query is shared through the context, so the window must not leave it open
        // after a refusal.
        QVERIFY(!ctx().cwDm().qryMember.isOpen());
        if (!state.isEmpty())
            QCOMPARE(column("SELECT isBlankOut FROM HY_Member"), state);
    }

    // Issued once: the card goes into use, its pre-issue top-up counts in this shift,
    // and the same card read again is already out.
    void issueOnce()
    {
        addPreIssued("P1");
        handleEditor(true);
        TFrmHY_QianTaiDkFk w(ctx());
        w.show();
        w.EdtCardCode->setText("P1");
        // The editor's handler runs within this key press, so the save is finished when the next
        // line executes.
        QTest::keyClick(w.EdtCardCode, Qt::Key_Return);
        QCOMPARE(m_app->dialogs.shown, QStringList{"TFrmHy_MemberDetail"});
        QCOMPARE(messages(), QStringList{"保存成功!"});
        QSqlQuery m = ho().query("SELECT isBlankOut, MemberName, SumMoney FROM HY_Member WHERE MemberID = 'P1'");
        QVERIFY(m.next());
        QCOMPARE(m.value(0).toString(), QString("n"));
        QCOMPARE(m.value(1).toString(), QString("林雅婷"));
        QCOMPARE(Money::fromVariant(m.value(2)), Money::fromInt(1200));
        // The activation rewrites the pre-issue row: its old moment, 2024-03-01 10:15, survives
        // only in the memo, while CreateDate and CreateTime take the time of issue.
        QSqlQuery l = ho().query("SELECT Memo, BanCiName, CreateDate, CreateTime, Operator FROM HY_CardValueOpLog");
        QVERIFY(l.next());
        QCOMPARE(l.value(0).toString(), QString("2024-03-01 10:15的预发卡被激活"));
        QVERIFY(l.value(1).toString() != "后台");
        // The editor set the clock to the server's when it opened.
        QCOMPARE(l.value(2).toString(), m_app->clock.now().date().toString("yyyy-MM-dd"));
        QCOMPARE(l.value(3).toString(), m_app->clock.now().time().toString("HH:mm"));
        QCOMPARE(l.value(4).toString(), QString("王前台"));
        QVERIFY(!ctx().cwDm().qryMember.isOpen());
        // The number stays for the next card; the same card again is out.
        QCOMPARE(w.EdtCardCode->text(), QString("P1"));
        // The saving handler is still registered, so the unchanged count of one dialog proves that
        // the state check stopped the card before the editor.
        QTest::keyClick(w.EdtCardCode, Qt::Key_Return);
        QCOMPARE(messages().last(), QString("该卡已发卡!"));
        QCOMPARE(m_app->dialogs.shown.size(), 1);
    }

    // The editor closed without saving: the card waits, its ledger untouched, and can be
    // issued later.
    void closeWithoutSaving()
    {
        addPreIssued("P1");
        handleEditor(false);
        TFrmHY_QianTaiDkFk w(ctx());
        w.show();
        w.EdtCardCode->setText("P1");
        w.FindPreIssuedCard();
        QCOMPARE(m_app->dialogs.shown, QStringList{"TFrmHy_MemberDetail"});
        QVERIFY(!ctx().cwDm().qryMember.isOpen());
        QCOMPARE(column("SELECT isBlankOut FROM HY_Member"), QString("d"));
        QCOMPARE(column("SELECT BanCiName FROM HY_CardValueOpLog"), QString("后台"));
        // This takes over from the handler that only closed the editor. The number is still in the
        // box, so the second look-up finds the same card.
        handleEditor(true);
        w.FindPreIssuedCard();
        QCOMPARE(column("SELECT isBlankOut FROM HY_Member"), QString("n"));
    }

    // The card readers put the number in and look it up; a contactless card is found by
    // its serial in decimal.
    void reads_data()
    {
        // An empty chip means the read must fail and no editor may open; otherwise it is the
        // number the editor must show.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("icType");
        QTest::addColumn<QString>("rfKey");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("expected");
        const QString transport = "FFFFFFFFFFFF";
        QTest::newRow("magnetic") << "btnWriteToCard"
                                  << "0" << transport << "P1" << QStringList{};
        QTest::newRow("contact chip") << "btnReadIcCard"
                                      << "1" << transport << "P1" << QStringList{};
        // The serial 0x1234 is 4096 + 512 + 48 + 4 = 4660, so the card has to be stored under 4660
        // to be found.
        QTest::newRow("contactless") << "btnReadIcCard"
                                     << "2" << transport << "4660" << QStringList{};
        // Only the card's key differs from the row above, so the message comes from the sector
        // check and not from the reader setting.
        QTest::newRow("contactless, sector refused") << "btnReadIcCard"
                                                     << "2"
                                                     << "A0A1A2A3A4A5"
                                                     << "" << QStringList{"效验M1感应IC卡出错!"};
        QTest::newRow("no chip reader")
            << "btnReadIcCard"
            << "0" << transport << "" << QStringList{"请在系统管理的系统设置中配置IC卡读卡器!"};
    }
    void reads()
    {
        QFETCH(QString, button);
        QFETCH(QString, icType);
        QFETCH(QString, rfKey);
        QFETCH(QString, chip);
        QFETCH(QStringList, expected);
        // The setting is changed behind the open dataset, so it must be refreshed or the window
        // would still see the old reader type.
        branch().exec("UPDATE Sys_System SET IcCardType = :k", {{"k", icType}});
        ctx().cyDm().qrySys_System.refresh();
        // Failing rows get a waiting P1 too, so an editor that stays shut is due to the read and
        // not to a missing card.
        addPreIssued(chip.isEmpty() ? "P1" : chip);
        // All three cards are present in every row; the button and the reader type alone decide
        // which one is read.
        sim().putMagCard(1, "P1");
        sim().putIcCard(21, "FFFFFF", "P1");
        sim().putRfCard(0x1234, rfKey);
        QStringList opened;
        handleEditor(false, &opened);
        TFrmHY_QianTaiDkFk w(ctx());
        w.show();
        QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(messages(), expected);
        QCOMPARE(opened, chip.isEmpty() ? QStringList{} : QStringList{chip});
    }

    // Two desks hand out one pre-issued card at once: one save wins, the other is told
    // the card was changed, and the pre-issue's top-up moves into one shift only.
    void twoDesksActivateOneCard()
    {
        const int rounds = 12;
        // Each round gets its own card, R plus the round number, inserted by the second function
        // before both stations compete for it and checked by the third.
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& db, int station, int round) {
                Dataset member(&db), image(&db);
                StoredCardLogic logic(member, image);
                logic.OpenQuery("SELECT * FROM HY_Member WHERE MemberID = :c", {{"c", QString("R%1").arg(round)}});
                OpenCardImage(image, member.text("MemberID"), "IdCard");
                // A station that finds the card already taken stops here; one that got past this
                // point can still lose at the save, which counts as refused.
                if (!logic.BeginActivation())
                    return QString("out");
                // Holder and shift both end in the station number, which lets the check tell whose
                // save reached each table.
                member.setValue("MemberName", QString("客人%1").arg(station));
                StoredCardLogic::Save s;
                s.chipNo = member.text("MemberID");
                s.activate = true;
                s.stamp.shiftName = QString("班%1").arg(station);
                s.stamp.operatorName = QString("收银%1").arg(station);
                s.stamp.businessDate = "2024-03-10";
                s.stamp.at = QDateTime(QDate(2024, 3, 10), QTime(14, 20));
                return logic.SaveCard(s) == CardSaveOutcome::Saved ? QString("issued") : QString("refused");
            },
            [&](int round) { addPreIssued(QString("R%1").arg(round)); },
            [&](int round) {
                const Params p{{"c", QString("R%1").arg(round)}};
                // The last character names the winner: holder 客人1 requires shift 班1. A mismatch
                // would mean that one desk's member data was stored with the other's ledger
                // change.
                const QString holder = column("SELECT MemberName FROM HY_Member WHERE MemberID = :c", p);
                // The ledger row carries the shift of the desk whose holder the card has.
                QCOMPARE(column("SELECT BanCiName FROM HY_CardValueOpLog WHERE CardCode = :c", p),
                         QString("班") + holder.right(1));
                QCOMPARE(column("SELECT isBlankOut FROM HY_Member WHERE MemberID = :c", p), QString("n"));
            });
        // Twelve rounds must give exactly twelve issues. The other twelve of the 24 results may be
        // refused or out in any mix, since that depends on timing.
        QCOMPARE(test::Race::count(results, "issued"), rounds);
        QCOMPARE(test::Race::count(results, "issued") + test::Race::count(results, "refused") +
                     test::Race::count(results, "out"),
                 2 * rounds);
    }

    void screenshot()
    {
        // The demo data replaces hand-made rows here; the number is only typed, never looked up,
        // so no editor handler is needed.
        dbtool::loadDemoVenue(branch(), ho(), {});
        TFrmHY_QianTaiDkFk w(ctx());
        w.show();
        w.EdtCardCode->setText("9000001");
        QVERIFY(test::saveScreenshot(&w, "desk-issue"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT parts to be built.
KORVANE_TEST_CLASS(TstDeskIssue)
#include "tst_deskissue.moc"
