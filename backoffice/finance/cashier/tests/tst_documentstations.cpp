/*
 * Sets two stations against the same CW_InOutRec draft and checks which write gets through. Each
 * test inserts the draft, opens one Editor per station on it, and only then lets either of them
 * write, because the second write must rest on an outdated reading. staleEditor() plays the writes
 * in a fixed order taken from its data table, while executeAgainstSave() lets them race in two
 * threads. Afterwards the document, the journal lines in CW_BookOfAccount and the account balance
 * are read back and must agree.
 */
#include "Race.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/finance/cashier/InOutRecLogic.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace korvane;
using finance::DocumentKind;
using finance::InOutRecLogic;

// A finance document open in one editor while another station executes or saves it: the
// execution posts exactly what the document holds, and a write that relies on what its
// editor read is refused, with nothing written, once the document moved on.
class TstDocumentStations : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Returned by addOperator() in init(). Both stations log in with it, so the two editors differ
    // by station and not by operator.
    QString opLsh;
    Db& db() { return app->branch(); }
    static Money m(const char* t) { return Money::fromString(QString::fromLatin1(t)); }
    // Rounding to four places lets QCOMPARE test amounts for plain equality.
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }

    // Status 'n' marks the document as not yet executed. Account A1 and subject KM_IN must exist
    // already, which init() sees to, and the empty Memo is what staleEditor() compares with at the
    // end.
    void draft(const QString& id)
    {
        db().exec(
            "INSERT INTO CW_InOutRec (BillID, HotelID, CreateDate, InOutTypeID, InOutTypeName,"
            " AccountID, AccountName, CheckTypeID, KeMuID, SumMoney, ClientID, ClientName,"
            " Memo, Status) VALUES (:b, '001', '2024-03-10', 'SR', '收入', 'A1', '前台现金',"
            " 'XianJin', 'KM_IN', 100, '', '', '', 'n')",
            {{"b", id}});
    }

    // One station's editor on the document, as the list opens it.
    struct Editor {
        // Has to stay ahead of logic: members are initialised in declaration order, and logic is
        // constructed with docs.
        Dataset docs;
        InOutRecLogic logic;
        Editor(AppContext& ctx, const QString& id)
            : docs(&ctx.branch()), logic(ctx, docs, DocumentKind::InOut)
        {
            // The only place where the struct opens the row, so the moment an Editor is
            // constructed decides what its station has read.
            docs.open("SELECT * FROM CW_InOutRec WHERE BillID = :b", {{"b", id}});
        }
        // "executed", "saved" or "refused" (the window's 保存失败!).
        QString run(const QString& what, const QString& station)
        {
            // Two kinds of failure end as "refused": a result that is not ok() and a thrown
            // DbError. Any value of what other than "execute" takes the saving path.
            try {
                if (what == u"execute")
                    return logic.execute(station).ok() ? QStringLiteral("executed")
                                                       : QStringLiteral("refused");
                // A refused save shows itself only by an exception; returning normally counts as
                // saved.
                logic.postDraft();
                return QStringLiteral("saved");
            } catch (const DbError&) {
                return QStringLiteral("refused");
            }
        }
    };

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. The balance checks start
    // from the 1000 inserted here.
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '总店')");
        db().exec("INSERT INTO CW_Account (AccountID, AccountName, YeMoney, MokuanID) VALUES"
                  " ('A1', '前台现金', 1000, 'CW')");
        db().exec("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode) VALUES"
                  " ('KM_IN', 'KM_IN', '收入', 'in', 'y')");
        opLsh = app->addOperator("0203", QStringLiteral("王会计"), "pw", {202, 207});
        app->loginAs(opLsh);
    }
    void cleanup() { app.reset(); }

    // Status, amount and lines describe what the other station leaves behind, since this editor's
    // write is refused in every row. Executed elsewhere gives 'y', 100 and one journal line; saved
    // elsewhere gives 'n', 200 and none.
    void staleEditor_data()
    {
        QTest::addColumn<QString>("other"); // what the other station does first
        QTest::addColumn<QString>("mine");  // then this editor's write
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("lines");
        QTest::newRow("executed elsewhere, then executed here") << "execute"
                                                                << "execute"
                                                                << "y"
                                                                << "100" << 1;
        QTest::newRow("executed elsewhere, then saved here") << "execute"
                                                             << "save"
                                                             << "y"
                                                             << "100" << 1;
        QTest::newRow("amount saved elsewhere, then executed here") << "save"
                                                                    << "execute"
                                                                    << "n"
                                                                    << "200" << 0;
    }
    void staleEditor()
    {
        QFETCH(QString, other);
        QFETCH(QString, mine);
        QFETCH(QString, status);
        QFETCH(QString, amount);
        QFETCH(int, lines);
        draft("D1");
        Editor here(app->ctx(), "D1");
        // Gives this editor a pending change of its own. If a refused write still let something
        // through, the Memo check below would find 本站 instead of an empty text.
        here.docs.edit();
        here.docs.setValue("Memo", QStringLiteral("本站"));

        test::StationContext station(*app, "PC2");
        station.loginAs(opLsh);
        Editor there(station.ctx(), "D1");
        // Only the saving case changes the amount; an executing station leaves its copy alone and
        // so posts the draft's 100.
        if (other == u"save") {
            there.docs.edit();
            there.docs.setValue("SumMoney", "200");
        }
        // The first write must succeed, otherwise the refusal that follows would prove nothing
        // about stale data.
        QCOMPARE(there.run(other, "PC2"),
                 other == u"save" ? QString("saved") : QString("executed"));

        QCOMPARE(here.run(mine, "PC1"), QString("refused"));
        const Params d1{{"b", "D1"}};
        QCOMPARE(db().scalar("SELECT Status FROM CW_InOutRec WHERE BillID = :b", d1).toString(),
                 status);
        QCOMPARE(money("SELECT SumMoney FROM CW_InOutRec WHERE BillID = :b", d1),
                 Money::fromString(amount));
        QCOMPARE(db().scalar("SELECT Memo FROM CW_InOutRec WHERE BillID = :b", d1).toString(),
                 QString(""));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), lines);
        // The line count doubles as a switch: one line means 1000 + 100 = 1100, no line means the
        // balance is still 1000.
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), m("1000") + (lines ? m("100") : Money()));
    }

    // One station executes the draft as its editor shows it (100) while another saves 200:
    // whatever the order, an executed document holds what its journal line posted, and a
    // draft holds the saved amount with no line at all.
    void executeAgainstSave()
    {
        const int rounds = 20;
        // A document of its own for each round, R3 for round 3, keeps the journal lines of
        // different rounds apart.
        const auto id = [](int round) { return QStringLiteral("R%1").arg(round); };
        // Both editors read the draft before either writes.
        std::atomic<int> read{0};
        const auto results =
            test::Race(app->databases().branch(), 2)
                .run(
                    rounds,
                    [&](Db&, int s, int round) {
                        // Station 0 is the one that executes, station 1 the one that saves 200.
                        test::StationContext station(*app, QStringLiteral("PC%1").arg(s));
                        station.loginAs(opLsh);
                        Editor e(station.ctx(), id(round));
                        ++read;
                        // Waits until both editors are open, but for no more than 4000 sleeps of a
                        // millisecond, roughly four seconds or somewhat longer. If the other
                        // thread fails before it counts itself, this one goes on instead of
                        // hanging.
                        for (int i = 0; i < 4000 && read < 2; ++i)
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        if (s == 0)
                            return e.run("execute", station.ctx().machineName());
                        e.docs.edit();
                        e.docs.setValue("SumMoney", "200");
                        return e.run("save", station.ctx().machineName());
                    },
                    [&](int round) {
                        draft(id(round));
                        // Without the reset, read would still stand at 2 from the round before and
                        // the wait would end at once.
                        read = 0;
                    },
                    [&](int round) {
                        const Params b{{"b", id(round)}};
                        const QString status =
                            db().scalar("SELECT Status FROM CW_InOutRec WHERE BillID = :b", b)
                                .toString();
                        const Money stored =
                            money("SELECT SumMoney FROM CW_InOutRec WHERE BillID = :b", b);
                        const int lines = db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount"
                                                      " WHERE LinkBillID = :b",
                                                      b)
                                              .toInt();
                        // The stored status tells which write won, and the two branches spell out
                        // the only outcomes accepted.
                        if (status == u"y") {
                            QCOMPARE(lines, 1);
                            QCOMPARE(stored, m("100"));
                            QCOMPARE(money("SELECT MoneyIn FROM CW_BookOfAccount WHERE"
                                           " LinkBillID = :b",
                                           b),
                                     stored);
                        } else {
                            QCOMPARE(lines, 0);
                            // Also rules out that both were refused: the draft would then still
                            // hold 100.
                            QCOMPARE(stored, m("200"));
                        }
                    });
        for (const QStringList& round : results) {
            // value() yields an empty string for a missing entry, which fails here with a message
            // rather than reading past the list.
            QVERIFY2(round.value(0) == u"executed" || round.value(0) == u"refused",
                     qPrintable(round.value(0)));
            QVERIFY2(round.value(1) == u"saved" || round.value(1) == u"refused",
                     qPrintable(round.value(1)));
            // The save never lands on a document executed as it was before.
            QVERIFY(!(round.value(0) == u"executed" && round.value(1) == u"saved"));
        }
        // Covers all rounds together: if 12 of them were executed at 100 each, the balance must be
        // 2200. COALESCE turns the sum into 0 when no round left a journal line.
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"),
                 m("1000") + Money::fromVariant(db().scalar("SELECT COALESCE(SUM(MoneyIn), 0) FROM"
                                                            " CW_BookOfAccount")));
    }
};

KORVANE_TEST_CLASS(TstDocumentStations)
#include "tst_documentstations.moc"
