/*
 * Checks the pre-issue of stored-value cards, both through the window and directly through
 * PreIssueLogic. The window turns the amount into a card value, has the medium written and books
 * the card; the card and its ledger row go to head office, the cash posting to the branch. Because
 * these are two databases with separate commits, further tests refuse commits through a stage hook
 * and let two stations compete for one chip. A shared check then compares the card with its ledger
 * and the account with its book.
 */
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/members/PreIssue.h"
#include "devices/CardReaders.h"
#include "devices/Devices.h"
#include "devices/SimulatedDevices.h"
#include "services/CardPosting.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/FieldBinder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

using namespace korvane;
using namespace korvane::members;

class TstPreIssue : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> m_app;
    AppContext& ctx() { return m_app->ctx(); }
    Db& ho() { return ctx().headOffice(); }
    Db& branch() { return m_app->branch(); }
    QStringList messages() const { return m_app->prompt.texts(); }
    int hoCount(const QString& sql, const Params& p = {}) { return ho().scalar(sql, p).toInt(); }
    int branchCount(const QString& sql) { return branch().scalar(sql).toInt(); }
    Money hoMoney(const QString& sql, const Params& p = {}) { return Money::fromVariant(ho().scalar(sql, p)); }
    // Depends on the "sim" reader configured by init(), since the pointer is dereferenced without
    // a check.
    SimulatedDevices& sim() { return *ctx().devices().simulation(); }
    void useIcReader(const QString& kind)
    {
        branch().exec("UPDATE Sys_System SET IcCardType = :k", {{"k", kind}});
        // The dataset holds the row as it was read earlier, so without the refresh the new reader
        // kind would stay unnoticed. Call this before the window is built.
        ctx().cyDm().qrySys_System.refresh();
    }
    // Builds a request without the window, so the caller supplies the credited value itself. The
    // difference is the bonus: 1000 received and 1200 credited make 200. The station BO1 is also
    // the key under which a pending reversal is looked up later.
    PreIssueRequest request(const QString& chip, const QString& received, const QString& credited)
    {
        PreIssueRequest rq;
        rq.chipNo = chip;
        rq.cardTypeId = "T1";
        rq.cardTypeName = "金卡";
        rq.received = Money::fromString(received);
        rq.credited = Money::fromString(credited);
        rq.cksn = "H1-1";
        rq.station = "BO1";
        rq.stamp.operatorName = "陈经理";
        rq.stamp.hotelId = "H1";
        rq.stamp.hotelName = "总店";
        rq.stamp.mokuanId = "SN";
        // The business date is a day behind the moment of booking, as it is when a venue's day has
        // not been closed yet.
        rq.stamp.businessDate = "2024-03-09";
        rq.stamp.at = QDateTime(QDate(2024, 3, 10), QTime(9, 30));
        return rq;
    }
    // Card, ledger and cash book tell one story: the balance is the ledger's sum and the
    // account's balance the book's.
    void checkAgreement(const QString& chip)
    {
        QCOMPARE(hoMoney("SELECT COALESCE(SUM(CardValue), 0) FROM HY_CardValueOpLog WHERE CardCode = :c", {{"c", chip}}),
                 hoMoney("SELECT COALESCE(SUM(SumMoney), 0) FROM HY_Member WHERE MemberID = :c", {{"c", chip}}));
        // This half covers the whole IdCard account and not just the given chip, so earlier
        // postings in the same test count on both sides.
        QCOMPARE(Money::fromVariant(branch().scalar("SELECT COALESCE(SUM(YeMoney), 0) FROM CW_Account WHERE "
                                                    "AccountID = 'IdCard'")),
                 Money::fromVariant(branch().scalar("SELECT COALESCE(SUM(MoneyIn - MoneyOut), 0) FROM "
                                                    "CW_BookOfAccount WHERE AccountID = 'IdCard'")));
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        ctx().ini().writeStrings("Devices", {{"CardReader", "sim"}});
        ctx().ini().writeStrings("Report", {{"JinCardCom", "COM1"}});
        m_app->start();
        m_app->loginAs(m_app->addOperator("0101", "陈经理", "pw-0101", {800}));
        QVERIFY(ctx().pubDm().openHeadOffice());
        m_app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
        ho().exec("INSERT INTO HY_CardType (CardTypeID, CardTypeName) VALUES ('T1', '金卡')");
        // The tier reached by the amount gives a percentage plus a fixed sum. 1000 received gives
        // 1000 * 0.1 + 100 = 200 and a value of 1200; 500 gives 0 + 20 and 520; 300 reaches no
        // tier and stays 300.
        branch().exec("INSERT INTO HY_ZsCardValeRate (OpLsh, CardTypeID, EndMoney, ZsRate, ZsMoney) VALUES "
                      "('Z1', 'T1', 1000, 0.1, 100), ('Z2', 'T1', 500, 0, 20)");
    }
    void cleanup() { m_app.reset(); }

    // The window from the amount to the booked card, on each medium: the card value the
    // tiers give (Enter) or the operator types, the medium written, and the card, its
    // ledger row and the cash posting.
    void preIssue_data()
    {
        QTest::addColumn<QString>("medium");  // IC, ID, CT
        QTest::addColumn<QString>("icType");  // Sys_System.IcCardType
        QTest::addColumn<QString>("chip");    // typed
        QTest::addColumn<QString>("received");
        // A value typed after Enter replaces the computed one.
        QTest::addColumn<QString>("typedValue"); // empty: Enter computes it
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("card");    // the chip number booked, empty: none
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("bonus");   // ledger ZsCardValue, empty: no ledger row
        QTest::addColumn<QString>("cashIn");  // book MoneyIn, empty: no cash posting
        QTest::newRow("tier 1000") << "ID" << "0" << "P1" << "1000" << "" << "预发卡成功!" << "P1" << "1200" << "200"
                                   << "1000";
        QTest::newRow("below the smallest tier") << "ID" << "0" << "P1" << "300" << "" << "预发卡成功!" << "P1" << "300"
                                                 << "0" << "300";
        // Enter computes without a complaint, and the refusal comes on booking: a single message
        // is expected, with no card, ledger row or posting.
        QTest::newRow("negative refused after computing") << "ID" << "0" << "P1" << "-600" << "" << "卡预收金额输入不正确!"
                                                          << "" << "" << "" << "";
        // With nothing received the whole 50 is bonus. The ledger gets a row, but no money came
        // in, so the cash book gets none.
        QTest::newRow("0 received, 50 typed") << "ID" << "0" << "P1" << "0" << "50" << "预发卡成功!" << "P1" << "50"
                                              << "50" << "";
        // A card worth nothing is still issued, but there is no movement to record in the ledger
        // or in the book.
        QTest::newRow("nothing received, nothing credited") << "ID" << "0" << "P1" << "0" << "0" << "预发卡成功!" << "P1"
                                                            << "0" << "" << "";
        QTest::newRow("no chip typed") << "ID" << "0" << "" << "100" << "" << "请先在卡芯编号输入框中刷卡!" << "" << ""
                                       << "" << "";
        QTest::newRow("chip in use") << "ID" << "0" << "M1" << "100" << "" << "该卡已发卡,请核查!" << "" << "" << ""
                                     << "";
        QTest::newRow("magnetic stripe") << "CT" << "0" << "P2" << "500" << "" << "预发卡成功!" << "P2" << "520" << "20"
                                         << "500";
        QTest::newRow("contact chip") << "IC" << "1" << "P3" << "500" << "" << "预发卡成功!" << "P3" << "520"
                                      << "20" << "500";
        // No chip is typed: the number is the serial of the card on the reader. preIssue() places
        // 0x10 there, which is 16 in decimal.
        QTest::newRow("contactless chip") << "IC" << "2" << "" << "500" << "" << "预发卡成功!" << "16" << "520" << "20"
                                          << "500";
        // The same serial 16 is read, but preIssue() has already stored a member with it for this
        // row.
        QTest::newRow("contactless serial in use") << "IC" << "2" << "" << "500" << "" << "该卡已发卡,请核查!" << "" << ""
                                                   << "" << "";
        // Reader kind 0 means none is configured, so the IC medium is refused before anything is
        // booked.
        QTest::newRow("chip card without a reader") << "IC" << "0" << "P4" << "500" << ""
                                                    << "请在系统管理的系统设置中配置IC卡读卡器!" << "" << "" << "" << "";
    }
    void preIssue()
    {
        QFETCH(QString, medium);
        QFETCH(QString, icType);
        QFETCH(QString, chip);
        QFETCH(QString, received);
        QFETCH(QString, typedValue);
        QFETCH(QString, message);
        QFETCH(QString, card);
        QFETCH(QString, balance);
        QFETCH(QString, bonus);
        QFETCH(QString, cashIn);
        // M1 is an ordinary issued member and the number that the "chip in use" row runs into.
        ho().exec("INSERT INTO HY_Member (MemberID, CardName, MemberName, isBlankOut) VALUES ('M1', 'M1', '王丽', 'n')");
        // Tied to the row's name: renaming the row in preIssue_data() without changing it here
        // would leave serial 16 free.
        if (QString(QTest::currentDataTag()) == "contactless serial in use")
            ho().exec("INSERT INTO HY_Member (MemberID, CardName, MemberName, isBlankOut) VALUES ('16', '16', '李', 'n')");
        useIcReader(icType);
        // A card lies ready on each of the three simulated devices, so the medium and the reader
        // kind decide which one is used.
        sim().putMagCard(1, QString());
        sim().putIcCard(21, "FFFFFF");
        sim().putRfCard(0x10, "FFFFFFFFFFFF");
        TFrmHY_TiQianYuFaKa w(ctx());
        w.show();
        QCOMPARE(w.EdtKaJieZhi->code(), QString("ID"));
        w.EdtKaJieZhi->button(medium)->click();
        // The number field is closed for the contactless reader alone, where the serial comes from
        // the card itself.
        QCOMPARE(w.EdtCardCode->isEnabled(), !(medium == "IC" && icType == "2"));
        w.CmbCardType->setCurrentIndex(1);
        w.EdtCardCode->setText(chip);
        w.EdtAddMoney->setText(received);
        QTest::keyClick(w.EdtAddMoney, Qt::Key_Return);
        // Set after Enter, because Enter would overwrite the typed value with the computed one.
        if (!typedValue.isEmpty())
            w.EdtCardValue->setText(typedValue);
        // Page Down sent to the window triggers the booking, so the shortcut is tested along with
        // it.
        QTest::keyClick(&w, Qt::Key_PageDown);
        // Joining the prompts makes an unexpected second message show up in the comparison.
        QCOMPARE(messages().join('|'), message);
        if (card.isEmpty()) {
            // M1 and 16 are left out because this test may have stored them itself; another member
            // would be a card booked in spite of the refusal.
            QCOMPARE(hoCount("SELECT COUNT(*) FROM HY_Member WHERE MemberID NOT IN ('M1', '16')"), 0);
            QCOMPARE(hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog"), 0);
            QCOMPARE(branchCount("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
            return;
        }
        QSqlQuery m = ho().query("SELECT isBlankOut, MemberName, SumMoney, CardTypeID, CardName FROM HY_Member "
                                 "WHERE MemberID = :c",
                                 {{"c", card}});
        QVERIFY(m.next());
        // A pre-issued card carries "d" where the issued members above carry "n", and a
        // placeholder name until it gets a holder.
        QCOMPARE(m.value(0).toString(), QString("d"));
        QCOMPARE(m.value(1).toString(), QString("预发卡"));
        QCOMPARE(Money::fromVariant(m.value(2)), Money::fromString(balance));
        QCOMPARE(m.value(3).toString(), QString("T1"));
        QCOMPARE(m.value(4).toString(), card);
        QCOMPARE(hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardCode = :c", {{"c", card}}),
                 bonus.isEmpty() ? 0 : 1);
        if (!bonus.isEmpty()) {
            QSqlQuery l = ho().query("SELECT CardValue, ZsCardValue, BanCiName, OpTypeFlag, ZhaiYaoID, KeMuID, "
                                     "CheckoutDate, ClientName FROM HY_CardValueOpLog WHERE CardCode = :c",
                                     {{"c", card}});
            QVERIFY(l.next());
            // CardValue is the full credited amount with the bonus included: 1200 with a bonus of
            // 200 for the first row, not 1000.
            QCOMPARE(Money::fromVariant(l.value(0)), Money::fromString(balance));
            QCOMPARE(Money::fromVariant(l.value(1)), Money::fromString(bonus));
            QCOMPARE(l.value(2).toString(), QString("后台"));
            QCOMPARE(l.value(3).toString(), QString("CZ"));
            QCOMPARE(l.value(4).toString(), QString("YuCz"));
            QCOMPARE(l.value(5).toString(), QString("00010008"));
            QCOMPARE(l.value(6).toString(), m_app->clock.now().date().toString("yyyy-MM-dd"));
            QCOMPARE(l.value(7).toString(), QString("预发卡"));
        }
        // The posting follows the money received, not the value credited, so a card with a bonus
        // alone has a ledger row and no posting.
        QCOMPARE(branchCount("SELECT COUNT(*) FROM CW_BookOfAccount"), cashIn.isEmpty() ? 0 : 1);
        if (!cashIn.isEmpty())
            QCOMPARE(Money::fromVariant(branch().scalar("SELECT MoneyIn FROM CW_BookOfAccount")),
                     Money::fromString(cashIn));
        checkAgreement(card);
        if (medium == "CT")
            QCOMPARE(QString::fromLatin1(sim().magCard().tracks[1]), card);
        // The number is read back from the 16 bytes at offset 48 of the chip's memory, so a write
        // to another place fails here.
        if (medium == "IC" && icType == "1")
            QCOMPARE(IcCardReader::zoneText(sim().icCard().memory.mid(48, 16), 16), card);
        // The next card is typed or swiped into an empty field; a contactless number stays.
        QCOMPARE(w.EdtCardCode->text(), icType == "2" && medium == "IC" ? card : QString());
    }

    // Each commit refused in turn: nothing stays booked on either database, or, when the
    // give-back itself fails, the station's pending row gives it back later.
    void commitFails_data()
    {
        // The stage is passed as an int so that -1, which is no stage, can stand for several
        // refusals in one booking.
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("outcome");
        QTest::newRow("head office") << int(CardPosting::Stage::HeadOfficeCommit) << int(PreIssueOutcome::Failed);
        QTest::newRow("branch") << int(CardPosting::Stage::BranchCommit) << int(PreIssueOutcome::Failed);
        QTest::newRow("branch and give-back") << -1 << int(PreIssueOutcome::ReversalPending);
    }
    void commitFails()
    {
        QFETCH(int, stage);
        QFETCH(int, outcome);
        PreIssueLogic logic(branch(), ho());
        // With -1 the hook lets the head office commit pass and throws at the other stages. Head
        // office then already has the card when the branch fails, and giving it back fails too.
        logic.posting().setStageHook([&](CardPosting::Stage s) {
            if (int(s) == stage || (stage == -1 && s != CardPosting::Stage::HeadOfficeCommit))
                throw std::runtime_error("commit refused");
        });
        QCOMPARE(int(logic.Issue(request("P1", "1000", "1200"))), outcome);
        // The cash posting must be absent in all three rows, including the one where head office
        // has committed.
        QCOMPARE(branchCount("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
        if (outcome == int(PreIssueOutcome::ReversalPending)) {
            // The pending row is what lets the station finish the reversal later. Once completed,
            // the card's balance is back at zero.
            QCOMPARE(PendingCardPostings(branch(), "BO1"), 1);
            QCOMPARE(CompletePendingCardPostings(branch(), ho(), "BO1"), 0);
            QCOMPARE(hoMoney("SELECT SumMoney FROM HY_Member WHERE MemberID = 'P1'"), Money());
        } else {
            QCOMPARE(hoCount("SELECT COUNT(*) FROM HY_Member"), 0);
            QCOMPARE(hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog"), 0);
        }
        // Checked after the reversal as well: the ledger must then sum to zero like the card,
        // though its rows may remain.
        checkAgreement("P1");
        // The same card pre-issued again once the databases answer.
        logic.posting().setStageHook({});
        // Repeated where the failure left no member and no ledger row, which shows that the
        // refused attempt does not block the chip.
        if (outcome != int(PreIssueOutcome::ReversalPending)) {
            QCOMPARE(logic.Issue(request("P1", "1000", "1200")), PreIssueOutcome::Issued);
            QCOMPARE(hoMoney("SELECT SumMoney FROM HY_Member WHERE MemberID = 'P1'"), Money::fromInt(1200));
            checkAgreement("P1");
        }
    }

    // Two back offices pre-issue one chip at the same moment: one card, one ledger row and
    // one cash posting; the other station is told the chip is taken.
    void twoBackOfficesOneChip()
    {
        const int rounds = 12;
        // Copied before the threads start, so they do not have to touch the test's own branch
        // connection.
        const ConnectionSettings branchSettings = branch().settings();
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& hoDb, int station, int round) {
                // A Qt SQL connection may be used only in the thread that created it, so each
                // station thread opens its own branch connection once and keeps it for the later
                // rounds.
                thread_local std::unique_ptr<Db> b;
                if (!b) {
                    b = std::make_unique<Db>();
                    b->open(branchSettings);
                }
                PreIssueLogic logic(*b, hoDb);
                // Both stations ask for the same chip within a round, and the next round uses a
                // new one.
                PreIssueRequest rq = request(QString("C%1").arg(round), "500", "520");
                rq.station = QString("BO%1").arg(station);
                switch (logic.Issue(rq)) {
                case PreIssueOutcome::Issued:
                    return QString("issued");
                case PreIssueOutcome::ChipTaken:
                    return QString("taken");
                // Another outcome, such as a commit lost to a conflict, is counted apart and makes
                // the totals below fall short.
                default:
                    return QString("failed");
                }
            },
            {},
            [&](int round) {
                const QString chip = QString("C%1").arg(round);
                // Run after the round, so a double booking is reported with its own chip instead
                // of surfacing in the totals.
                QCOMPARE(hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardCode = :c", {{"c", chip}}), 1);
                checkAgreement(chip);
            });
        // Two stations in 12 rounds make 24 attempts. 12 issued and 12 taken account for them all,
        // so none failed, and 12 postings mean the losers booked no cash.
        QCOMPARE(test::Race::count(results, "issued"), rounds);
        QCOMPARE(test::Race::count(results, "taken"), rounds);
        QCOMPARE(branchCount("SELECT COUNT(*) FROM CW_BookOfAccount"), rounds);
    }

    // Enter in the amount without a card type: the amount is reset.
    void valueNeedsACardType()
    {
        TFrmHY_TiQianYuFaKa w(ctx());
        w.show();
        w.EdtAddMoney->setText("1000");
        // Calls the handler that Enter leads to. Without a card type there is no tier to look up,
        // so it warns and puts the amount back to 0.
        w.EdtAddMoneyKeyDown();
        QCOMPARE(messages(), QStringList{"请先选卡类型!"});
        QCOMPARE(w.EdtAddMoney->text(), QString("0"));
        w.btnOKClick();
        // Booking makes its own check for the card type, with a different message from the one
        // given on Enter.
        QCOMPARE(messages().last(), QString("请选择卡类型!"));
    }

    void screenshot()
    {
        dbtool::loadDemoVenue(branch(), ho(), {});
        TFrmHY_TiQianYuFaKa w(ctx());
        w.show();
        w.CmbCardType->setCurrentIndex(1);
        w.EdtCardCode->setText("9000010");
        w.EdtAddMoney->setText("1000");
        // Fills in the card value from the demo venue's tiers, so the picture shows a computed
        // amount.
        w.EdtAddMoneyKeyDown();
        QVERIFY(test::saveScreenshot(&w, "pre-issue"));
    }
};

KORVANE_TEST_CLASS(TstPreIssue)
#include "tst_preissue.moc"
