#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "app/Clock.h"
#include "db/DbError.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "ticketdesk/takeaway/ChangeItemMemo.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

using namespace korvane;
static QString U(const char* s) { return QString::fromUtf8(s); }

// The notes of one line of three dishes: two charged notes and a free one on offer, the
// charge lines they become, their removal, and the line's text and print marks.
class TstChangeItemMemo : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }

    QString charges()
    {
        QStringList out;
        QSqlQuery q = db().query(QStringLiteral(
            "SELECT DishName, Number, Price, ParentBuyItemSN, isAddMemo, UnitID, RoomDetailSN "
            "FROM CY_BuyDish WHERE DishSN = 'ZF' ORDER BY DishName"));
        while (q.next())
            out << QStringLiteral("%1 %2x%3 %4 %5 %6 %7")
                       .arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(0),
                            Money::fromVariant(q.value(2)).toString(), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).toString(), q.value(6).toString());
        return out.join(u'|');
    }
    QString line(const QString& columns)
    {
        QSqlQuery q = db().query(
            QStringLiteral("SELECT %1 FROM CY_BuyDish WHERE BuyItemLsh = 'L1'").arg(columns));
        QStringList out;
        if (q.next())
            for (int i = 0; i <= int(columns.count(u',')); ++i)
                out << q.value(i).toString();
        return out.join(u'/');
    }

    // A bill of its own: its tag row held by this station, as the order window holds it,
    // and a line of three dishes.
    void bill(const QString& ktsn, const QString& tag, const QString& lsh)
    {
        db().exec(
            QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, "
                           "HandCardCode, DiningRoomSN, Status, MokuanID, isCancel, isCheckout, "
                           "RealDate, OpenTime, isToGo, isLock, LockPosName, Linkman, PersonNum) "
                           "VALUES (:k, :y, :t, :t, :t, 'T1', '3', 'SN', 'n', 'n', '2024-03-10', "
                           "'09:00', 'n', 'y', :st, :t, 1)"),
            {{QStringLiteral("k"), ktsn},
             {QStringLiteral("y"), QStringLiteral("Y") + tag},
             {QStringLiteral("t"), tag},
             {QStringLiteral("st"), app->ctx().machineName()}});
        if (lsh == u"L1")
            return;
        db().exec(
            QStringLiteral(
                "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, RoomDetailName, "
                "MokuanID, DishSN, DishName, Number, Price, AgioRate, DishTypeFlag, isCancel, "
                "isCheckOut, isItemOfSet, isCpPrintEd, isDlPrintEd, isCpOutBill, isDlOutBill, "
                "Status, BuyDishDate, CheckoutDate) VALUES (:l, :k, :y, :t, :t, 'SN', 'F01', "
                "'牛肉面', 3, 20, 1, 'NOR', 'n', 'n', 'n', 'n', 'n', 'y', 'y', '0', "
                "'2024-03-10', '2024-03-10')"),
            {{QStringLiteral("l"), lsh},
             {QStringLiteral("k"), ktsn},
             {QStringLiteral("y"), QStringLiteral("Y") + tag},
             {QStringLiteral("t"), tag}});
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        app->loginAs(app->addOperator(QStringLiteral("0101"), U("王点单"), QStringLiteral("pw")));
        db().exec(QStringLiteral("INSERT INTO CY_DishMemoType (DishMemoTypeID, DishMemoTypeName) "
                                 "VALUES ('01', '口味'), ('02', '加料')"));
        db().exec(QStringLiteral(
            "INSERT INTO CY_DishMemo (DishMemoSN, DishMemo, DishMemoTypeID, isPublic, isMoney, "
            "Price, isAgio, AgioRate, LowerAgioRate, ChengBen) VALUES "
            "('M1', '少辣', '01', 'y', 'n', 0, 'n', 1, 0, 0), "
            "('M2', '加蛋', '02', 'y', 'y', 3, 'y', 0.9, 0.5, 1), "
            "('M3', '加牛肉', '02', 'y', 'y', 8, 'n', 1, 0, 4), "
            "('M4', '私房', '02', 'n', 'y', 9, 'n', 1, 0, 0)"));
        db().exec(QStringLiteral(
            "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, RoomDetailName, "
            "MokuanID, DishSN, DishName, Number, Price, isCpPrintEd, isDlPrintEd, isCpOutBill, "
            "isDlOutBill, Status, BuyDishDate, CheckoutDate) VALUES ('L1', 'KP1', 'Y1', '001', "
            "'001房', 'SN', 'F01', '牛肉面', 3, 20, 'n', 'n', 'y', 'y', '0', '2024-03-10', "
            "'2024-03-10')"));
    }
    void cleanup() { app.reset(); }

    // Two charged notes and a free one: a charge line of one unit per charged note,
    // whatever the line's quantity, and the three notes in the line's text. A second
    // confirmation bills nothing more and writes the same text.
    void confirmBillsEachChargeOnce()
    {
        ChangeItemMemoLogic notes(app->ctx(), QStringLiteral("L1"));
        QCOMPARE(notes.notesOf(QStringLiteral("02")).size(), 2); // not the private note
        QVERIFY(notes.pick(QStringLiteral("M1")));
        QVERIFY(notes.pick(QStringLiteral("M2")));
        QVERIFY(notes.pick(QStringLiteral("M3")));
        QVERIFY(!notes.pick(QStringLiteral("XX")));
        QCOMPARE(notes.confirm(QStringLiteral("2024-03-10")), QString());
        const QString billed = U("加牛肉 1x8.00 L1 y 做法 001|加蛋 1x3.00 L1 y 做法 001");
        QCOMPARE(charges(), billed);
        const QString text = U("  .少辣;  .加蛋;  .加牛肉");
        QCOMPARE(line(QStringLiteral("DishMemo, Operator, Status")), text + U("/王点单/0"));
        QCOMPARE(notes.confirm(QStringLiteral("2024-03-10")), QString());
        QCOMPARE(charges(), billed);
        QCOMPARE(line(QStringLiteral("DishMemo")), text);
    }

    // The notes of a line not written yet wait in memory; written with the line they bill
    // as those of a written line, and a line whose transaction fails takes them with it.
    void notesOfALineNotWrittenYet_data()
    {
        QTest::addColumn<bool>("lineCommits");
        QTest::newRow("line written") << true;
        QTest::newRow("line's transaction fails") << false;
    }
    void notesOfALineNotWrittenYet()
    {
        QFETCH(bool, lineCommits);
        db().exec(QStringLiteral("DELETE FROM CY_BuyDish"));
        const QVariantMap newLine{{QStringLiteral("BuyItemLsh"), QStringLiteral("L1")},
                                  {QStringLiteral("DishName"), U("牛肉面")}};
        ChangeItemMemoLogic notes(app->ctx(), newLine);
        QCOMPARE(notes.itemName(), U("牛肉面"));
        QVERIFY(notes.pick(QStringLiteral("M1")));
        QVERIFY(notes.pick(QStringLiteral("M3")));
        QCOMPARE(notes.addTyped(U("加葱"), true, QStringLiteral("2"), false, {}, {}), QString());
        QCOMPARE(notes.chosen().size(), 3);
        notes.removeWithCharge(notes.chosen().at(1).lsh);
        QCOMPARE(notes.confirm(QStringLiteral("2024-03-10")), QString());
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CY_DishMemoTmp")).toInt(), 0);
        try {
            Db::Transaction tx(db());
            db().exec(QStringLiteral(
                "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, MokuanID, DishSN, "
                "DishName, Number, Price, isCpPrintEd, isDlPrintEd, Status, BuyDishDate) VALUES "
                "('L1', 'KP1', 'Y1', '001', 'SN', 'F01', '牛肉面', 3, 20, 'n', 'n', '0', "
                "'2024-03-10')"));
            notes.writeWithLine(QStringLiteral("2024-03-10"));
            if (!lineCommits)
                throw DbError(QStringLiteral("the line's insert failed"));
            tx.commit();
        } catch (const DbError&) {
            QVERIFY(!lineCommits);
        }
        if (!lineCommits) {
            QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CY_DishMemoTmp")).toInt(), 0);
            QCOMPARE(charges(), QString());
            return;
        }
        QCOMPARE(charges(), U("加葱 1x2.00 L1 y 做法 001"));
        QCOMPARE(line(QStringLiteral("DishMemo")), U("  .少辣;  .加葱"));
        ChangeItemMemoLogic again(app->ctx(), QStringLiteral("L1"));
        QCOMPARE(again.chosen().size(), 2);
        QVERIFY(again.chosen().at(1).added);
    }

    void typedNote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("charged");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("free") << U("葱花另放") << false << "" << "" << "";
        QTest::newRow("charged") << U("打包盒") << true << "2" << "0.8" << "";
        QTest::newRow("no text") << " " << false << "" << "" << U("请输入项目做法!");
        QTest::newRow("charged without price") << U("打包盒") << true << "" << "" << U("请输入项目做法价格!");
        QTest::newRow("charged at 0") << U("打包盒") << true << "0" << "" << U("请输入项目做法价格!");
        QTest::newRow("rate not a number") << U("打包盒") << true << "2" << "x" << U("折扣率必须是0到1之间的数!");
        // An input method's full-width forms are the same digits; other scripts' are no price.
        QTest::newRow("full-width price and rate")
            << U("打包盒") << true << U("２．５") << U("０．８") << "";
        QTest::newRow("Arabic-Indic price")
            << U("打包盒") << true << U("\u0662") << "" << U("请输入项目做法价格!");
    }
    void typedNote()
    {
        QFETCH(QString, text);
        QFETCH(bool, charged);
        QFETCH(QString, price);
        QFETCH(QString, rate);
        ChangeItemMemoLogic notes(app->ctx(), QStringLiteral("L1"));
        QTEST(notes.addTyped(text, charged, price, false, rate, QString()), "refusal");
        QFETCH(QString, refusal);
        const QList<ChosenNote> chosen = notes.chosen();
        QCOMPARE(chosen.size(), refusal.isEmpty() ? 1 : 0);
        if (!chosen.isEmpty())
            QCOMPARE(chosen.first().price, charged ? Money::fromString(price) : Money());
    }

    // F10 takes a billed note's charge line with it at once; the left arrow leaves the
    // charge line on the bill. The line's text follows at the next confirmation.
    void removal_data()
    {
        QTest::addColumn<bool>("withCharge");
        QTest::addColumn<QString>("charges");
        QTest::newRow("F10") << true << "";
        QTest::newRow("left arrow") << false << U("加蛋 1x3.00 L1 y 做法 001");
    }
    void removal()
    {
        QFETCH(bool, withCharge);
        ChangeItemMemoLogic notes(app->ctx(), QStringLiteral("L1"));
        QVERIFY(notes.pick(QStringLiteral("M2")));
        QCOMPARE(notes.confirm(QStringLiteral("2024-03-10")), QString());
        const QString lsh = notes.chosen().first().lsh;
        if (withCharge)
            notes.removeWithCharge(lsh);
        else
            notes.removeNote(lsh);
        QTEST(charges(), "charges");
        QCOMPARE(line(QStringLiteral("DishMemo")), U("  .加蛋"));
        QCOMPARE(notes.confirm(QStringLiteral("2024-03-10")), QString());
        QCOMPARE(line(QStringLiteral("DishMemo")), QString());
    }

    void printedLine_data()
    {
        QTest::addColumn<QString>("printed"); // isCpPrintEd, isDlPrintEd
        QTest::addColumn<QString>("after");   // Status, isCpOutBill, isDlOutBill
        QTest::newRow("not printed") << "n n" << "0/y/y";
        QTest::newRow("kitchen printed") << "y n" << "10/n/y";
        QTest::newRow("bar printed") << "n y" << "10/y/n";
    }
    // A printed line is marked to print again, even when its notes did not change.
    void printedLine()
    {
        QFETCH(QString, printed);
        db().exec(QStringLiteral("UPDATE CY_BuyDish SET isCpPrintEd = :c, isDlPrintEd = :d"),
                  {{QStringLiteral("c"), printed.section(u' ', 0, 0)},
                   {QStringLiteral("d"), printed.section(u' ', 1)}});
        ChangeItemMemoLogic notes(app->ctx(), QStringLiteral("L1"));
        QCOMPARE(notes.confirm(QStringLiteral("2024-03-10")), QString());
        QTEST(line(QStringLiteral("Status, isCpOutBill, isDlOutBill")), "after");
    }

    // A cancelled or settled line takes no notes.
    void refusedLine_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("cancelled") << "isCancel = 'y'" << U("该项目已取消,不能加做法!");
        QTest::newRow("settled") << "isCheckOut = 'y'" << U("该项目已结帐,不能加做法!");
    }
    void refusedLine()
    {
        QFETCH(QString, set);
        db().exec(QStringLiteral("UPDATE CY_BuyDish SET %1").arg(set));
        ChangeItemMemoLogic notes(app->ctx(), QStringLiteral("L1"));
        QVERIFY(notes.pick(QStringLiteral("M2")));
        QTEST(notes.confirm(QStringLiteral("2024-03-10")), "refusal");
        QCOMPARE(charges(), QString());
    }

    // The notes window open, the desk frees the tag and takes it (or settles it); then
    // this window confirms or removes a charged note: refused, nothing written.
    void notesAfterDeskTookBill_data()
    {
        QTest::addColumn<bool>("settle");
        QTest::addColumn<bool>("removal");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("confirm, held at the desk")
            << false << false << U("该单据已被其他站点审核,请刷新!");
        QTest::newRow("confirm, settled at the desk")
            << true << false << U("该项目已结帐,不能加做法!");
        QTest::newRow("removal, held at the desk") << false << true << QString();
    }
    void notesAfterDeskTookBill()
    {
        QFETCH(bool, settle);
        QFETCH(bool, removal);
        QFETCH(QString, refusal);
        db().exec(
            QStringLiteral("UPDATE CY_BuyDish SET AgioRate = 1, DishTypeFlag = 'NOR', isCancel = "
                           "'n', isCheckOut = 'n', isItemOfSet = 'n' WHERE BuyItemLsh = 'L1'"));
        bill(QStringLiteral("KP1"), QStringLiteral("001"), QStringLiteral("L1"));
        ChangeItemMemoLogic notes(app->ctx(), QStringLiteral("L1"));
        QVERIFY(notes.pick(QStringLiteral("M2")));
        if (removal)
            QCOMPARE(notes.confirm(QStringLiteral("2024-03-10")), QString());
        test::StationContext desk(*app, QStringLiteral("DESK2"));
        desk.loginAs(app->ctx().operatorKey());
        QCOMPARE(test::deskTakesOver(desk.ctx(), QStringLiteral("001"), settle),
                 settle ? QStringLiteral("settled") : QStringLiteral("held"));
        const QString before = charges() + u'#' + line(QStringLiteral("DishMemo, isCheckOut"));
        if (removal)
            QVERIFY_THROWS_EXCEPTION(OrderBillMovedOn,
                                     notes.removeWithCharge(notes.chosen().value(0).lsh));
        else
            QCOMPARE(notes.confirm(QStringLiteral("2024-03-10")), refusal);
        QCOMPARE(charges() + u'#' + line(QStringLiteral("DishMemo, isCheckOut")), before);
    }

    // The notes confirmed while the desk frees the tag and settles the bill: whatever the
    // order, no line of the settled bill is left open, and the charge lines exist exactly
    // when the notes were confirmed.
    void confirmAgainstSettlement()
    {
        const int rounds = 8;
        const QString op = app->ctx().operatorKey();
        std::vector<std::unique_ptr<ChangeItemMemoLogic>> windows(rounds);
        QStringList said(rounds), desk(rounds);
        test::Race(app->databases().branch(), 2)
            .run(
                rounds,
                [&](Db&, int station, int round) {
                    const QString tag = QStringLiteral("R%1").arg(round);
                    if (station == 1) {
                        test::StationContext d(*app, QStringLiteral("DESK2"));
                        d.loginAs(op);
                        return desk[round] = test::deskTakesOver(d.ctx(), tag, true);
                    }
                    test::StationContext mine(*app, app->ctx().machineName());
                    mine.loginAs(op);
                    ChangeItemMemoLogic notes(mine.ctx(), QStringLiteral("L") + tag);
                    const QString r = notes.confirm(QStringLiteral("2024-03-10"));
                    return said[round] = r.isEmpty() ? QStringLiteral("confirmed") : r;
                },
                [&](int round) {
                    const QString tag = QStringLiteral("R%1").arg(round);
                    bill(QStringLiteral("K") + tag, tag, QStringLiteral("L") + tag);
                    windows[round] = std::make_unique<ChangeItemMemoLogic>(
                        app->ctx(), QStringLiteral("L") + tag);
                    QVERIFY(windows[round]->pick(QStringLiteral("M2")));
                    QVERIFY(windows[round]->pick(QStringLiteral("M3")));
                },
                [&](int round) {
                    const Params k{{QStringLiteral("k"), QStringLiteral("KR%1").arg(round)}};
                    const bool settled =
                        db().scalar(QStringLiteral(
                                        "SELECT isCheckout FROM CY_OpenDisk WHERE KTSN = :k"),
                                    k)
                            .toString() == u"y";
                    const int open =
                        db().scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = "
                                                   ":k AND isCancel = 'n' AND "
                                                   "COALESCE(isCheckOut, 'n') <> 'y'"),
                                    k)
                            .toInt();
                    const int charged =
                        db().scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE "
                                                   "KTSN = :k AND DishSN = 'ZF'"),
                                    k)
                            .toInt();
                    QCOMPARE(settled, desk[round] == u"settled");
                    if (settled)
                        QCOMPARE(open, 0);
                    QCOMPARE(charged, said[round] == u"confirmed" ? 2 : 0);
                    if (said[round] != u"confirmed")
                        QVERIFY2(said[round] == U("该单据已被其他站点审核,请刷新!") ||
                                     said[round] == U("该项目已结帐,不能加做法!"),
                                 qPrintable(said[round]));
                });
    }

    // Two stations confirming the same notes at once bill each charge once.
    void twoStationsConfirm()
    {
        ChangeItemMemoLogic notes(app->ctx(), QStringLiteral("L1"));
        const QList<QStringList> results =
            test::Race(app->databases().branch(), 2)
                .run(
                    4,
                    [&](Db&, int s, int) {
                        test::StationContext station(*app, QStringLiteral("ST%1").arg(s));
                        ChangeItemMemoLogic mine(station.ctx(), QStringLiteral("L1"));
                        return mine.confirm(QStringLiteral("2024-03-10"));
                    },
                    [&](int) {
                        db().exec(QStringLiteral("DELETE FROM CY_BuyDish WHERE DishSN = 'ZF'"));
                        db().exec(QStringLiteral("DELETE FROM CY_DishMemoTmp"));
                        QVERIFY(notes.pick(QStringLiteral("M2")));
                        QVERIFY(notes.pick(QStringLiteral("M3")));
                    },
                    [&](int) {
                        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish "
                                                            "WHERE DishSN = 'ZF'"))
                                     .toInt(),
                                 2);
                    });
        for (const QStringList& r : results)
            QCOMPARE(r, (QStringList{QString(), QString()}));
    }

    // The dialog as the operator sees it: a type's notes as buttons, a note touched, F12.
    void dialog()
    {
        TFrmPub_ChangeItemMemo w(app->ctx());
        w.BuyItemLsh = QStringLiteral("L1");
        w.show();
        QCOMPARE(w.typeButtons.size(), 2);
        QTest::mouseClick(w.typeButtons[1], Qt::LeftButton);
        QCOMPARE(w.memoButtons.size(), 2);
        QTest::mouseClick(w.memoButtons[0], Qt::LeftButton);
        QTest::mouseClick(w.memoButtons[1], Qt::LeftButton);
        QCOMPARE(w.ChosenGrid->rowCount(), 2);
        QCOMPARE(w.LabelItemName->text(), U("牛肉面"));
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("takeaway_changeitemmemo")));
        QTest::keyClick(&w, Qt::Key_F12);
        QCOMPARE(w.Result, QStringLiteral("y"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE DishSN = 'ZF'")).toInt(), 2);
    }
};

KORVANE_TEST_CLASS(TstChangeItemMemo)
#include "tst_changeitemmemo.moc"
