/*
 * Exercises the window that lists coded tickets still waiting for entry and admits the ticked ones
 * by hand, and calls PendingTickets::admit directly for a race between two stations. Before every
 * test a fresh branch database is filled from kTickets, where K1, K2 and K3 qualify for the list
 * and the other four each miss it on one condition. The tests open the window, click its button,
 * then compare the prompts, the list as read again and the rows of CY_OpenDisk, where IsSnack =
 * 'y' marks a ticket as validated.
 */
#include "Race.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "TicketFixture.h"
#include "DemoTicketOffice.h"
#include "ticketdesk/tickets/NotYanPiaoDetail.h"
#include "ticketdesk/tickets/PendingTickets.h"

#include <QTableView>
#include <QTest>

using namespace korvane;
using test::rowsOf;

namespace {

// Holds the columns that decide whether and where a ticket is listed; validated goes into IsSnack
// and order into ShowOrder. The excluded rows of kTickets have orders 6 to 9, above the 3 to 5 of
// the listed ones, so one that slipped through would show at the top.
struct Ticket {
    const char* key;
    const char* kind;
    const char* module;
    const char* cancelled;
    const char* validated;
    int order;
};

// Coded tickets pending, and rows that are no pending coded ticket of the office.
const Ticket kTickets[] = {
    {"K1", "IDMP", "JSF", "n", "n", 3},
    {"K2", "TMMP", "JSF", "n", "n", 5},
    {"K3", "TMMP", "JSF", "n", "n", 4},
    {"K4", "YSMP", "JSF", "n", "n", 9},
    {"K5", "TMMP", "JSF", "y", "n", 8},
    {"K6", "IDMP", "SN", "n", "n", 7},
    {"K7", "IDMP", "JSF", "n", "y", 6},
};

void addTicket(Db& db, const Ticket& t)
{
    // isMulKTSN starts as 'y' so that admitTicked can notice if admitting alters it. The ticket
    // code is a fixed prefix plus the key: K2 gets 2612160000K2.
    db.exec(QStringLiteral("INSERT INTO CY_OpenDisk (YKSN, KTSN, MokuanID, DishCardSn, RoomDetailSN,"
                           " RoomDetailName, isCancel, IsSnack, isMulKTSN, Status, isCheckout,"
                           " ShowOrder, DepositaMoney, Operator) VALUES (:y, 'JS1', :m, :kind, :code,"
                           " '成人票', :c, :v, 'y', '3', 'y', :o, 20, '孙售票')"),
            {{QStringLiteral("y"), QString::fromLatin1(t.key)},
             {QStringLiteral("m"), QString::fromLatin1(t.module)},
             {QStringLiteral("kind"), QString::fromLatin1(t.kind)},
             {QStringLiteral("code"), QStringLiteral("2612160000") + QString::fromLatin1(t.key)},
             {QStringLiteral("c"), QString::fromLatin1(t.cancelled)},
             {QStringLiteral("v"), QString::fromLatin1(t.validated)},
             {QStringLiteral("o"), t.order}});
}

// Keeps the order of the dataset, so a comparison with the result checks the sorting as well as
// the selection.
QStringList listed(const Dataset& ds)
{
    QStringList keys;
    for (int r = 0; r < ds.rowCount(); ++r)
        keys << ds.valueAt(r, QStringLiteral("YKSN")).toString();
    return keys;
}

// Every column of the rows, for "nothing else changed".
QString rowsText(Db& db)
{
    Dataset ds(&db);
    // Sorting by key makes two snapshots comparable as text; without it the database may return
    // the rows in another order after an update.
    ds.open(QStringLiteral("SELECT * FROM CY_OpenDisk ORDER BY YKSN"));
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ds.fieldCount(); ++c)
            cells << ds.valueAt(r, c).toString();
        out << cells.join(u'|');
    }
    return out.join(u'\n');
}

// Asks the database, not the window. K7 is seeded as validated, so it appears in every expected
// result.
QString validated(Db& db)
{
    QStringList keys;
    Dataset ds(&db);
    ds.open(QStringLiteral("SELECT YKSN FROM CY_OpenDisk WHERE IsSnack = 'y' ORDER BY YKSN"));
    return listed(ds).join(u',');
}

} // namespace

class TstPendingTickets : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    // Usable only between init and cleanup, because app is empty outside them.
    Db& db() { return app->branch(); }

    // The caller owns the window and drops it at the end of its test function, before cleanup
    // destroys the app whose context the window was given.
    std::unique_ptr<TFrmJs_NotYanPiaoDetail> openList()
    {
        auto w = std::make_unique<TFrmJs_NotYanPiaoDetail>(app->ctx());
        w->resize(1280, 600);
        w->show();
        return w;
    }

private Q_SLOTS:
    // Qt Test runs init and cleanup around each data row too, so both rows of admitTicked start
    // from the seven seeded tickets.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->ctx().setModuleCode(QStringLiteral("JSF"));
        app->start();
        for (const Ticket& t : kTickets)
            addTicket(db(), t);
        app->loginAs(app->addOperator(QStringLiteral("0006"), QStringLiteral("孙售票"),
                                      QStringLiteral("pw"), {9}));
    }
    void cleanup() { app.reset(); }

    // Pending ID-card and barcode tickets of the office, newest first; printed, cancelled,
    // other modules' and validated tickets never show. All ticked at load.
    void whichRowsShow()
    {
        auto w = openList();
        QCOMPARE(listed(w->qryNotYanPiao), (QStringList{"K2", "K3", "K1"}));
        for (int r = 0; r < 3; ++r)
            QVERIFY(w->isTicked(r));
        const QAbstractItemModel* m = w->GridNotYanPiao->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("选择"));
        QCOMPARE(m->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(m->flags(m->index(0, 0)) & Qt::ItemIsUserCheckable);
        QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("2612160000K2"));
    }

    // Untick one and admit: only the ticked tickets change, and only their isSnack; the
    // operator is asked first, and No changes nothing.
    void admitTicked_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("after");
        QTest::newRow("yes") << true << "K1,K2,K7";
        QTest::newRow("no") << false << "K7";
    }
    void admitTicked()
    {
        QFETCH(bool, yes);
        QFETCH(QString, after);
        auto w = openList();
        // The rows stand as K2, K3, K1, so index 1 is K3, and K2 and K1 remain as the 2 tickets
        // named in the question.
        w->setTicked(1, false); // K3
        QVERIFY(!w->isTicked(1));
        QString before = rowsText(db());
        // The answer has to be set before the click, since the question is asked and acted on
        // before click() returns.
        app->prompt.answer(yes);
        w->btnHandIn->click();
        QCOMPARE(app->prompt.entries.first().text, QStringLiteral("确定将选中的 2 张门票手工入场吗?"));
        QCOMPARE(validated(db()), after);
        if (yes) {
            QCOMPARE(app->prompt.last(), QStringLiteral("已手工入场 2 张门票!"));
            QCOMPARE(listed(w->qryNotYanPiao), QStringList{"K3"});
            // K3 was unticked before the click; its tick here shows that the list was loaded
            // afresh.
            QVERIFY(w->isTicked(0));
            // Takes back the one expected change by hand, so the snapshot comparison below fails
            // on any other difference.
            db().exec(QStringLiteral("UPDATE CY_OpenDisk SET IsSnack = 'n' WHERE YKSN IN ('K1', 'K2')"));
        } else {
            QCOMPARE(app->prompt.entries.size(), 1);
            QCOMPARE(listed(w->qryNotYanPiao), (QStringList{"K2", "K3", "K1"}));
        }
        // The mark isMulKTSN and every other column are as they were.
        QCOMPARE(rowsText(db()), before);
    }

    // A gate validates a listed ticket before the operator admits: it is not counted
    // again, the others are admitted.
    void gateValidatesMeanwhile()
    {
        auto w = openList();
        // Done behind the open window, which still shows K1 as pending and ticked: of 3 ticked
        // tickets, 2 are admitted and 1 is reported.
        db().exec(QStringLiteral("UPDATE CY_OpenDisk SET IsSnack = 'y' WHERE YKSN = 'K1'"));
        app->prompt.answer(true);
        w->btnHandIn->click();
        QCOMPARE(app->prompt.last(),
                 QStringLiteral("已手工入场 2 张门票!\n另有 1 张已验票,未重复入场。"));
        QCOMPARE(validated(db()), QStringLiteral("K1,K2,K3,K7"));
        QVERIFY(w->qryNotYanPiao.isEmpty());
    }

    // Nothing ticked: nothing asked or changed, the list read again.
    void nothingTicked()
    {
        auto w = openList();
        for (int r = 0; r < 3; ++r)
            w->setTicked(r, false);
        w->btnHandIn->click();
        QVERIFY(app->prompt.entries.isEmpty());
        QCOMPARE(validated(db()), QStringLiteral("K7"));
        // The loop above cleared this tick, so only a reload can have set it again.
        QVERIFY(w->isTicked(0));
    }

    void withoutRight9()
    {
        // Replaces the operator logged in by init, who holds right 9.
        app->loginAs(app->addOperator(QStringLiteral("0007"), QStringLiteral("钱售票"),
                                      QStringLiteral("pw"), {5}));
        auto w = openList();
        w->btnHandIn->click();
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("没有权限,请与系统管理员联系!")});
        QCOMPARE(app->prompt.entries.first().icon, Prompt::Icon::Warning);
        QCOMPARE(validated(db()), QStringLiteral("K7"));
    }

    // Two stations admitting the same tickets at once admit each ticket once.
    void twoStationsAdmitOnce()
    {
        int round = 0;
        // Ten rounds with two stations; the first callback is what a station does, the second
        // inserts the two tickets of the round. Both stations pass the same keys.
        const QList<QStringList> results = test::Race(app->databases().branch(), 2).run(
            10,
            [&](Db& station, int, int r) {
                const PendingTickets::Admitted a = PendingTickets::admit(
                    station, QStringLiteral("JSF"),
                    {QStringLiteral("R%1a").arg(r), QStringLiteral("R%1b").arg(r)});
                return QString::number(a.admitted);
            },
            [&](int r) {
                round = r;
                for (const char* suffix : {"a", "b"}) {
                    // Ticket stores a bare pointer, so the bytes need a named variable that lives
                    // until addTicket returns.
                    const QByteArray key = QStringLiteral("R%1%2").arg(r).arg(QLatin1String(suffix)).toLatin1();
                    addTicket(db(), {key.constData(), "TMMP", "JSF", "n", "n", 100 + r});
                }
            });
        // Rounds count from 0, so the last of ten is 9.
        QCOMPARE(round, 9);
        for (const QStringList& r : results) {
            QCOMPARE(r.size(), 2);
            // How the two tickets are shared is left to chance: 2+0, 1+1 and 0+2 all pass, while a
            // ticket counted twice would push the sum above 2.
            QCOMPARE(r[0].toInt() + r[1].toInt(), 2);
        }
    }

    void screenshot()
    {
        // Released first, because the assignment alone would build the new TestApp while the old
        // one is still alive.
        app.reset();
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app);
        auto w = openList();
        QVERIFY(w->qryNotYanPiao.rowCount() > 0);
        w->setTicked(0, false);
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("TFrmJs_NotYanPiaoDetail")));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file.
KORVANE_TEST_CLASS(TstPendingTickets)
#include "tst_pendingtickets.moc"
