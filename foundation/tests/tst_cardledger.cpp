/*
 * Tests the head office card ledger from both ends: WriteCardValueOpLog books one movement as a
 * row and stamps the card, and BalanceMemberCards brings stored card totals back to the sums of
 * their rows. init() gives each data row its own TestApp, a login, an open head office database
 * and a clock held at one instant. The writing tests insert a card, call the service and read the
 * row back. The balance tests insert cards and rows directly through card() and ledger(), so their
 * expected sums do not depend on the writing service.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "services/CardValueOpLog.h"
#include "services/MemberCardBalance.h"

#include <QSqlQuery>
#include <QTest>

using namespace korvane;
using korvane::test::TestApp;

class TstCardLedger : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;
    QString m_branch; // the operator's
    // Must differ from the branch of the login. Rows booked under it show whether a total spans
    // branches, and cards homed there show whether the two branch columns of a ledger row are kept
    // apart.
    const QString m_other = QStringLiteral("B9");

    AppContext& ctx() { return m_app->ctx(); }
    // Cards and ledger live in this database, not in the branch's. Tests close it and change its
    // settings in place, and the services meet the same object through the context.
    Db& ho() { return ctx().headOffice(); }

    // Builds the INSERT from the map, using each column name as its own placeholder. With key
    // MemberID and the values SumMoney and JiFen the text ends in "(MemberID,JiFen,SumMoney)
    // VALUES (:k,:JiFen,:SumMoney)", as the map is sorted. The name "k" is taken by the key, so no
    // column in values may be called that. Columns left out get the table's defaults.
    void card(const QString& table, const QString& key, const QString& code,
              const QVariantMap& values)
    {
        QString cols = key, marks = QStringLiteral(":k");
        Params p{{QStringLiteral("k"), code}};
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols += u',' + it.key();
            marks += QStringLiteral(",:") + it.key();
            p.insert(it.key(), it.value());
        }
        ho().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, marks), p);
    }
    // Inserts a ledger row without the service, so a test can book for any branch and with any
    // sign. value and points go in exactly as given: whether a payment is negative depends on the
    // card kind, and the caller has to follow that.
    void ledger(const QString& kind, const QString& flag, const QString& hotel, const QString& code,
                const QString& value, const QString& points = "0", const QString& zs = "0",
                const QString& gz = "0")
    {
        // Static, so it keeps counting across test rows. Only the uniqueness of the T1, T2, ...
        // keys matters, not their values.
        static int n = 0;
        ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, HotelID, "
                  "CardCode, CardValue, JiFenValue, ZsCardValue, GzCheckMoney) VALUES (:k, :t, "
                  ":f, :h, :c, :v, :j, :z, :g)",
                  {{"k", QString("T%1").arg(++n)},
                   {"t", kind},
                   {"f", flag},
                   {"h", hotel},
                   {"c", code},
                   {"v", value},
                   {"j", points},
                   {"z", zs},
                   {"g", gz}});
    }
    // Reads one total and formats it through Money with two decimals, so a column that returns 500
    // and one that returns 500.00 both compare equal to "500.00".
    QString money(const QString& table, const QString& key, const QString& code,
                  const QString& column)
    {
        return Money::fromVariant(
                   ho().scalar(
                       QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k").arg(column, table, key),
                       {{"k", code}}))
            .toString(2);
    }
    // Replaces the settings of the head office connection, so a caller that wants to look at the
    // data afterwards must save ho().settings() first and reopen with them.
    void makeHeadOfficeUnreachable()
    {
        // An open connection would go on working whatever the new settings say, so it is closed
        // first.
        ho().close();
        ConnectionSettings bad;
        bad.driver = DbDriver::Sqlite;
        // SQLite creates a missing file but not a missing folder, so opening this path fails.
        bad.database = m_app->programDir() + "/no/such/folder/hq.db";
        ho().configure(bad);
    }

    // Cards of every kind at two branches, their stored totals wrong, and their ledger.
    void balanceFixture()
    {
        card("HY_Member", "MemberID", "M1",
             {{"HotelID", m_other},
              {"SumMoney", "999"},
              {"JiFen", "1"},
              {"XFSumMoney", "0"},
              {"QtdXfMoney", "0"}});
        // For IdCard, XF rows carry negative values and CZ rows positive ones. M1 has both flags
        // at both branches, so a sum limited to one branch comes out wrong for each of its money
        // totals.
        ledger("IdCard", "CZ", m_branch, "M1", "500", "50");
        ledger("IdCard", "XF", m_branch, "M1", "-120", "12");
        ledger("IdCard", "XF", m_other, "M1", "-80", "8");
        ledger("IdCard", "CZ", m_other, "M1", "200");
        // A movement of points alone: the money value is 0, so it must change JiFen and leave the
        // money totals as they are.
        ledger("IdCard", "JF", m_branch, "M1", "0", "-20");
        // Already right: never written.
        card("HY_Member", "MemberID", "M2",
             {{"SumMoney", "30"},
              {"JiFen", "0"},
              {"XFSumMoney", "20"},
              {"QtdXfMoney", "50"},
              {"isTransfer", "y"}});
        // These rows give 50 - 20 = 30 as balance, 20 spent and 50 credited, just what M2 already
        // stores. Its isTransfer starts as "y", so a needless write would show as "n".
        ledger("IdCard", "CZ", m_branch, "M2", "50");
        ledger("IdCard", "XF", m_branch, "M2", "-20");
        // No ledger rows: keeps its totals.
        card("HY_Member", "MemberID", "M3", {{"SumMoney", "77"}, {"JiFen", "7"}});

        card("HY_JFAgioCardDetail", "CardCode", "J1",
             {{"XFSumMoney", "1"}, {"QtdXfMoney", "55"}, {"JiFen", "0"}});
        // Points cards book XF with a positive value, unlike IdCard, so their spent total is
        // summed without turning the sign.
        ledger("JiFenCard", "XF", m_branch, "J1", "300", "30");
        ledger("JiFenCard", "XF", m_other, "J1", "100", "10");
        ledger("JiFenCard", "JF", m_branch, "J1", "0", "-10");

        card("HY_JiCiCardDetail", "CardCode", "C1",
             {{"CanXfTimes", "0"}, {"JiFen", "0"}, {"SumMoney", "0"}});
        // For count cards the value is a number of uses, and the money paid travels in
        // ZsCardValue: ten uses for 500 here, five more for 250 at the other branch.
        ledger("JiCiCard", "CZ", m_branch, "C1", "10", "0", "500");
        ledger("JiCiCard", "XF", m_branch, "C1", "-1", "3");
        ledger("JiCiCard", "CZ", m_other, "C1", "5", "0", "250");

        card("HY_QianYueKF", "WldwID", "G1",
             {{"GuazhangMoney", "0"}, {"JiFen", "0"}, {"XFSumMoney", "0"}});
        // A charge is positive here and raises the debt. The -30 in GzCheckMoney is the settled
        // part of this charge and lowers what is owed, but not what was consumed.
        ledger("GuaZhang", "XF", m_branch, "G1", "80", "8", "0", "-30");
        ledger("GuaZhang", "XF", m_other, "G1", "40", "4");
        // A decoy: neither its -1000 nor its 100 points may enter a total of G1, since those are
        // built from the XF rows.
        ledger("GuaZhang", "CZ", m_branch, "G1", "-1000", "100");
    }

private Q_SLOTS:
    // QtTest runs this before each data row, so every expected total starts from newly inserted
    // cards and rows.
    void init()
    {
        m_app = std::make_unique<TestApp>();
        m_app->start();
        // Goes in before the login, because m_branch and the branch name expected in ledgerRow()
        // are both read from qryLogin afterwards.
        m_app->branch().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('B1', '东湖分店')");
        m_app->loginAs(m_app->addOperator("0101", "陈收银", "pw-0101"));
        m_branch = ctx().pubDm().qryLogin.text("HotelID");
        // With an empty branch code the HotelID and key comparisons would prove nothing, so the
        // setup stops here.
        QVERIFY(!m_branch.isEmpty());
        // card() and ledger() write straight to the head office, so it has to be open before a
        // test body begins.
        QVERIFY(ctx().pubDm().openHeadOffice());
        // Set last, so that no earlier setup step can move it. The single-digit parts and the 42
        // milliseconds show whether the key is padded with zeros.
        m_app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 5, 7, 42)));
    }
    void cleanup() { m_app.reset(); }

    // The row as the service writes it, for each card kind; the card already holds its
    // value after the movement.
    void ledgerRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("holderColumn");
        QTest::addColumn<QString>("valueColumn");
        QTest::addColumn<QString>("opType");
        QTest::addColumn<QString>("nowValue");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("nowPoints");
        QTest::addColumn<QString>("pointsChange");
        QTest::addColumn<QString>("bookedKind");
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QString>("bookedNow");
        QTest::addColumn<QString>("oldPoints");
        // The card already holds the result, so the old figures are worked backwards as now minus
        // change: 150 - (-50) = 200 in money and 25 - 5 = 20 in points.
        QTest::newRow("payment of 50 leaves 150") << "IdCard"
                                                  << "HY_Member"
                                                  << "MemberID"
                                                  << "MemberName"
                                                  << "SumMoney"
                                                  << "XF"
                                                  << "150"
                                                  << "-50"
                                                  << "25"
                                                  << "5"
                                                  << "IdCard"
                                                  << "200.00"
                                                  << "150.00"
                                                  << "20.00";
        // 250 - 100 = 150. The points change is 0, so old and new points are both 20.
        QTest::newRow("top-up of 100") << "IdCard"
                                       << "HY_Member"
                                       << "MemberID"
                                       << "MemberName"
                                       << "SumMoney"
                                       << "CZ"
                                       << "250"
                                       << "100"
                                       << "20"
                                       << "0"
                                       << "IdCard"
                                       << "150.00"
                                       << "250.00"
                                       << "20.00";
        // GiveCard shares HY_Member with IdCard and is booked under that kind, so its rows count
        // in the IdCard sums that BalanceMemberCards uses. The old value is 80 - 30 = 50.
        QTest::newRow("GiveCard booked as IdCard") << "GiveCard"
                                                   << "HY_Member"
                                                   << "MemberID"
                                                   << "MemberName"
                                                   << "SumMoney"
                                                   << "CZ"
                                                   << "80"
                                                   << "30"
                                                   << "0"
                                                   << "0"
                                                   << "IdCard"
                                                   << "50.00"
                                                   << "80.00"
                                                   << "0.00";
        // This kind has no value column, so the old and new values stay 0.00 although the change
        // of 60 is booked in CardValue. The points still work backwards: 130 - 30 = 100.
        QTest::newRow("points card moves points only") << "JiFenCard"
                                                       << "HY_JFAgioCardDetail"
                                                       << "CardCode"
                                                       << "ClientName"
                                                       << ""
                                                       << "XF"
                                                       << "0"
                                                       << "60"
                                                       << "130"
                                                       << "30"
                                                       << "JiFenCard"
                                                       << "0.00"
                                                       << "0.00"
                                                       << "100.00";
        // The value counts uses: nine are left after one was taken, so the old value is 9 - (-1) =
        // 10.
        QTest::newRow("count card use") << "JiCiCard"
                                        << "HY_JiCiCardDetail"
                                        << "CardCode"
                                        << "ClientName"
                                        << "CanXfTimes"
                                        << "XF"
                                        << "9"
                                        << "-1"
                                        << "0"
                                        << "0"
                                        << "JiCiCard"
                                        << "10.00"
                                        << "9.00"
                                        << "0.00";
        // The value is a debt, so a charge is positive: 300 - 80 = 220 was owed before. All 8
        // points come from this charge, which leaves 0 as the old points.
        QTest::newRow("credit charge of 80 now owing 300") << "GuaZhang"
                                                           << "HY_QianYueKF"
                                                           << "WldwID"
                                                           << "UnitName"
                                                           << "GuazhangMoney"
                                                           << "XF"
                                                           << "300"
                                                           << "80"
                                                           << "8"
                                                           << "8"
                                                           << "GuaZhang"
                                                           << "220.00"
                                                           << "300.00"
                                                           << "0.00";
    }
    void ledgerRow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, holderColumn);
        QFETCH(QString, valueColumn);
        QFETCH(QString, opType);
        QFETCH(QString, nowValue);
        QFETCH(QString, change);
        QFETCH(QString, nowPoints);
        QFETCH(QString, pointsChange);
        QFETCH(QString, bookedKind);
        QFETCH(QString, oldValue);
        QFETCH(QString, bookedNow);
        QFETCH(QString, oldPoints);
        // The card's home is the other branch, so FkHotelID and HotelID must come out different.
        // isTransfer starts as "y" so that the last check can see the service turn it to "n".
        QVariantMap values{{"HotelID", m_other},     {"CardTypeID", "VIP01"},
                           {"CardTypeName", "金卡"}, {holderColumn, "林小姐"},
                           {"JiFen", nowPoints},     {"isTransfer", "y"}};
        // The credit table gets no CardName. For that kind CardFaceID must fall back to the card
        // code.
        if (key != u"WldwID")
            values.insert("CardName", "F-0001");
        // An empty column name would break the INSERT that card() builds, and the points card has
        // no value column to fill.
        if (!valueColumn.isEmpty())
            values.insert(valueColumn, nowValue);
        card(table, key, "C-77", values);

        CardValueOp op;
        op.billNo = "KP24030900012";
        op.cardCode = "C-77";
        op.memo = "结帐";
        op.kind = kind;
        op.opType = opType;
        op.cardValue = Money::fromString(change);
        op.jiFenValue = Money::fromString(pointsChange);
        // One day before the clock's date, so a mix-up of business date and calendar date shows in
        // CheckoutDate, CreateDate or PrvRealDate.
        op.businessDate = "2024-03-09";
        op.shiftName = "早班";
        QVERIFY(WriteCardValueOpLog(ctx(), op));
        QVERIFY(m_app->prompt.texts().isEmpty());

        QSqlQuery q = ho().query("SELECT * FROM HY_CardValueOpLog");
        QVERIFY(q.next());
        // toString() turns NULL into an empty string, so the checks for empty columns further down
        // accept either.
        auto text = [&](const char* c) { return q.value(c).toString(); };
        auto amount = [&](const char* c) { return Money::fromVariant(q.value(c)).toString(2); };
        // The key is the branch code, six digits of date and nine of time down to the millisecond:
        // 2024-03-10 09:05:07.042 gives 240310 and 090507042.
        QCOMPARE(text("CardOpLsh"), m_branch + "240310" + "090507042");
        QCOMPARE(text("FkHotelID"), m_other);
        QCOMPARE(text("HotelID"), m_branch);
        QCOMPARE(text("HotelName"), ctx().pubDm().qryLogin.text("HotelName"));
        QCOMPARE(text("MokuanID"), QString("SN"));
        QCOMPARE(text("CardTypeID"), bookedKind);
        QCOMPARE(text("OpTypeFlag"), opType);
        QCOMPARE(text("CKSN"), QString("KP24030900012"));
        QCOMPARE(text("CardCode"), QString("C-77"));
        QCOMPARE(text("CardFaceID"), key == u"WldwID" ? QString("C-77") : QString("F-0001"));
        QCOMPARE(text("ClientName"), QString("林小姐"));
        QCOMPARE(text("CardGroupID"), QString("VIP01"));
        QCOMPARE(text("CardGroupName"), QString("金卡"));
        QCOMPARE(amount("CardValue"), Money::fromString(change).toString(2));
        QCOMPARE(amount("JiFenValue"), Money::fromString(pointsChange).toString(2));
        QCOMPARE(amount("OldCardValue"), oldValue);
        QCOMPARE(amount("NowCardValue"), bookedNow);
        QCOMPARE(amount("OldJiFenValue"), oldPoints);
        QCOMPARE(amount("NowJiFenValue"), Money::fromString(nowPoints).toString(2));
        // The operation sets none of these amounts, so they must be booked as zero. The rate below
        // is the exception: it must be 1.
        QCOMPARE(amount("ZsCardValue"), QString("0.00"));
        QCOMPARE(amount("GzCheckMoney"), QString("0.00"));
        QCOMPARE(amount("SaleTcMoney"), QString("0.00"));
        QCOMPARE(amount("ToRmbRate"), QString("1.00"));
        QCOMPARE(text("Operator"), QString("陈收银"));
        QCOMPARE(text("CreateDate"), QString("2024-03-10"));
        QCOMPARE(text("CreateTime"), QString("09:05"));
        QCOMPARE(text("CheckoutDate"), QString("2024-03-09"));
        QCOMPARE(text("BanCiName"), QString("早班"));
        QCOMPARE(text("Memo"), QString("结帐"));
        for (const char* c : {"isAudit", "isChoiced"})
            QCOMPARE(text(c), QString("y"));
        for (const char* c : {"isTransfer", "isGzCheck", "isInvoice", "isSend", "isBackup"})
            QCOMPARE(text(c), QString("n"));
        for (const char* c : {"AccountID", "CheckTypeID", "KeMuID", "ZhaiYaoID", "SalerCode",
                              "Auditor", "BankCardCode", "EndDate", "GzCheckDate"})
            QCOMPARE(text(c), QString(""));
        // One movement gives exactly one ledger row.
        QVERIFY(!q.next());
        // Ends the SELECT so that no result set stays open while the same connection reads the
        // card.
        q.finish();

        // The card is stamped with the calendar date, not the business date.
        QCOMPARE(
            ho().scalar(QString("SELECT PrvRealDate FROM %1 WHERE %2 = 'C-77'").arg(table, key))
                .toString(),
            QString("2024-03-10"));
        QCOMPARE(ho().scalar(QString("SELECT isTransfer FROM %1 WHERE %2 = 'C-77'").arg(table, key))
                     .toString(),
                 QString("n"));
    }

    // Two rows in one millisecond (two stations of the branch, or one quick caller) get
    // two keys of the same form.
    void ledgerKeysStayUnique()
    {
        card("HY_Member", "MemberID", "M1", {{"SumMoney", "100"}});
        CardValueOp op;
        op.cardCode = "M1";
        op.kind = "IdCard";
        op.opType = "XF";
        op.cardValue = Money::fromInt(-1);
        // A row another station wrote at this very millisecond.
        ledger("IdCard", "XF", m_branch, "X", "0");
        // Needs no WHERE because the row just inserted is the only one in the table. Its T key is
        // replaced by the very key the service would form first at the clock's instant.
        ho().exec("UPDATE HY_CardValueOpLog SET CardOpLsh = :k",
                  {{"k", m_branch + "240310090507042"}});
        // The clock stands still, so both calls start from the taken key ending in 042. The first
        // has to move on to 043 and the second past that to 044.
        QVERIFY(WriteCardValueOpLog(ctx(), op));
        QVERIFY(WriteCardValueOpLog(ctx(), op));
        // The keys share one prefix and one length, so sorting them as text also sorts them by
        // number.
        QSqlQuery q = ho().query("SELECT CardOpLsh FROM HY_CardValueOpLog WHERE CardCode = 'M1' "
                                 "ORDER BY CardOpLsh");
        QStringList keys;
        while (q.next())
            keys << q.value(0).toString();
        QCOMPARE(keys, (QStringList{m_branch + "240310090507043", m_branch + "240310090507044"}));
        // Six digits of date and nine of time. A clash is solved by counting up, not by adding a
        // suffix, so the length stays the same.
        for (const QString& k : keys)
            QCOMPARE(k.size() - m_branch.size(), 15);
    }

    void ledgerWritesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QStringList>("messages");
        // A card that cannot be found makes the call return false without a message. The user is
        // told something only when the connection fails.
        QTest::newRow("no such card") << "IdCard"
                                      << "NOPE" << true << QStringList();
        // M1 does exist, but in HY_Member. JiCiCard is looked up in HY_JiCiCardDetail, so the code
        // alone must not be enough to match.
        QTest::newRow("card of another kind") << "JiCiCard"
                                              << "M1" << true << QStringList();
        QTest::newRow("kind not in the table") << "FuCard"
                                               << "M1" << true << QStringList();
        // M1 is a valid card here, so the lost connection is the only reason for the failure, and
        // it must bring exactly this one message.
        QTest::newRow("head office unreachable")
            << "IdCard"
            << "M1" << false << QStringList{"网络问题,不能连接总店数据库!"};
    }
    void ledgerWritesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(bool, reachable);
        QFETCH(QStringList, messages);
        card("HY_Member", "MemberID", "M1", {{"SumMoney", "100"}});
        // Taken before the connection is broken, as makeHeadOfficeUnreachable() overwrites the
        // settings.
        const ConnectionSettings good = ho().settings();
        if (!reachable)
            makeHeadOfficeUnreachable();
        CardValueOp op;
        op.cardCode = code;
        op.kind = kind;
        op.opType = "XF";
        op.cardValue = Money::fromInt(-5);
        QVERIFY(!WriteCardValueOpLog(ctx(), op));
        QCOMPARE(m_app->prompt.texts(), messages);
        // Done in every row, reachable or not, so that the checks below read the real database.
        // The card inserted above is still in it after the reopening.
        ho().close();
        ho().open(good);
        QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_CardValueOpLog").toInt(), 0);
        // The card must not be stamped when no ledger row was written, otherwise the two would
        // disagree about its last movement.
        QCOMPARE(ho().scalar("SELECT PrvRealDate FROM HY_Member").toString(), QString());
    }

    // The nine corrections: each total comes back to the sum of its ledger rows.
    void balanceCorrections_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        // All money rows of both branches are added with their signs: 500 - 120 - 80 + 200 = 500,
        // which replaces the stored 999.
        QTest::newRow("1 member balance, both branches") << "HY_Member"
                                                         << "MemberID"
                                                         << "M1"
                                                         << "SumMoney"
                                                         << "500.00";
        // Points come from every kind of row: 50 + 12 + 8 - 20 = 50. The CZ row of the other
        // branch adds 0.
        QTest::newRow("1 member points") << "HY_Member"
                                         << "MemberID"
                                         << "M1"
                                         << "JiFen"
                                         << "50.00";
        // Takes the XF rows alone and turns the sign: -120 and -80 become 200 spent.
        QTest::newRow("2 member spent at every branch, positive") << "HY_Member"
                                                                  << "MemberID"
                                                                  << "M1"
                                                                  << "XFSumMoney"
                                                                  << "200.00";
        // Takes the CZ rows alone: 500 + 200 = 700. Payments do not reduce this total.
        QTest::newRow("3 member credited at every branch") << "HY_Member"
                                                           << "MemberID"
                                                           << "M1"
                                                           << "QtdXfMoney"
                                                           << "700.00";
        // No rows is not the same as a sum of zero: with nothing to add up, M3 must keep its 77
        // rather than drop to 0.
        QTest::newRow("no ledger rows: balance kept") << "HY_Member"
                                                      << "MemberID"
                                                      << "M3"
                                                      << "SumMoney"
                                                      << "77.00";
        QTest::newRow("no ledger rows: points kept") << "HY_Member"
                                                     << "MemberID"
                                                     << "M3"
                                                     << "JiFen"
                                                     << "7.00";
        // 300 + 100 = 400. The rows are positive already, so turning the sign as for members would
        // give -400.
        QTest::newRow("4 points card spent at every branch") << "HY_JFAgioCardDetail"
                                                             << "CardCode"
                                                             << "J1"
                                                             << "XFSumMoney"
                                                             << "400.00";
        // The stored 55 must be cleared when the points card is corrected.
        QTest::newRow("4 points card second total zeroed") << "HY_JFAgioCardDetail"
                                                           << "CardCode"
                                                           << "J1"
                                                           << "QtdXfMoney"
                                                           << "0.00";
        // 30 + 10 from the XF rows, less 10 from the JF row, gives 30.
        QTest::newRow("5 points card points") << "HY_JFAgioCardDetail"
                                              << "CardCode"
                                              << "J1"
                                              << "JiFen"
                                              << "30.00";
        // 10 - 1 + 5 = 14 uses over both branches.
        QTest::newRow("6 count card uses") << "HY_JiCiCardDetail"
                                           << "CardCode"
                                           << "C1"
                                           << "CanXfTimes"
                                           << "14.00";
        QTest::newRow("6 count card points") << "HY_JiCiCardDetail"
                                             << "CardCode"
                                             << "C1"
                                             << "JiFen"
                                             << "3.00";
        // Summed from ZsCardValue, not from CardValue: 500 + 250 = 750.
        QTest::newRow("7 count card money of every branch") << "HY_JiCiCardDetail"
                                                            << "CardCode"
                                                            << "C1"
                                                            << "SumMoney"
                                                            << "750.00";
        // Charges of 80 + 40 less the 30 settled leave 90. Adding the CZ row as well would give
        // -910.
        QTest::newRow("8 credit owed, settlements counted") << "HY_QianYueKF"
                                                            << "WldwID"
                                                            << "G1"
                                                            << "GuazhangMoney"
                                                            << "90.00";
        // 8 + 4 = 12 from the two charges. The 100 points of the CZ row stay out.
        QTest::newRow("8 credit points of charges") << "HY_QianYueKF"
                                                    << "WldwID"
                                                    << "G1"
                                                    << "JiFen"
                                                    << "12.00";
        // 80 + 40 = 120. Settling part of a charge lowers the debt but not the consumption.
        QTest::newRow("9 credit consumption") << "HY_QianYueKF"
                                              << "WldwID"
                                              << "G1"
                                              << "XFSumMoney"
                                              << "120.00";
    }
    void balanceCorrections()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, code);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        // Each data row checks one total but runs the whole correction on its own fixture, so a
        // failing row points to a single total.
        balanceFixture();
        BalanceMemberCards(ctx());
        QCOMPARE(money(table, key, code, column), expected);
    }

    // The card totals are the head office's, shared by the branches: whichever branch's
    // back office starts last, the totals come out the same.
    void balanceFromEitherBranch()
    {
        balanceFixture();
        // Picks six totals whose ledger rows come from both branches. A sum that kept to the
        // caller's branch would change at least one of them between runs.
        const auto totals = [&] {
            QStringList t;
            for (const char* c : {"SumMoney", "XFSumMoney", "QtdXfMoney"})
                t << money("HY_Member", "MemberID", "M1", QLatin1String(c));
            t << money("HY_JFAgioCardDetail", "CardCode", "J1", "XFSumMoney")
              << money("HY_JiCiCardDetail", "CardCode", "C1", "SumMoney")
              << money("HY_QianYueKF", "WldwID", "G1", "GuazhangMoney");
            return t;
        };
        // This overload takes the database and the branch code, so a run from the other branch
        // needs no second login.
        BalanceMemberCards(ho(), m_branch);
        const QStringList first = totals();
        BalanceMemberCards(ho(), m_other);
        QCOMPARE(totals(), first);
        // Going back to the first branch shows that the totals have settled and do not swing with
        // the caller.
        BalanceMemberCards(ho(), m_branch);
        QCOMPARE(totals(), first);
    }

    void balanceTouchesOnlyCardsThatDiffer()
    {
        balanceFixture();
        BalanceMemberCards(ctx());
        // M2 was right from the start. Had it been rewritten with the same figures, its flag would
        // now be "n".
        QCOMPARE(ho().scalar("SELECT isTransfer FROM HY_Member WHERE MemberID = 'M2'").toString(),
                 QString("y"));
        QCOMPARE(ho().scalar("SELECT isTransfer FROM HY_Member WHERE MemberID = 'M1'").toString(),
                 QString("n"));
        // A second run finds nothing to do.
        ho().exec("UPDATE HY_Member SET isTransfer = 'y'");
        BalanceMemberCards(ctx());
        QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_Member WHERE isTransfer = 'n'").toInt(), 0);
    }

    // A hand-edited balance returns to its ledger; kinds without any ledger row keep theirs.
    void balanceKindWithoutRowsUntouched()
    {
        // Rows exist here and cancel out, 100 - 100 = 0, so the balance must become 0.00. That
        // differs from a card without rows, which keeps what it has.
        card("HY_Member", "MemberID", "M1", {{"SumMoney", "5000"}, {"JiFen", "0"}});
        ledger("IdCard", "CZ", m_branch, "M1", "100");
        ledger("IdCard", "XF", m_branch, "M1", "-100");
        // The ledger holds IdCard rows only, so the other three tables must stay as inserted. Each
        // total has its own number, 11 to 16, so a value copied into the wrong column would show.
        card("HY_JFAgioCardDetail", "CardCode", "J1", {{"XFSumMoney", "11"}, {"JiFen", "12"}});
        card("HY_JiCiCardDetail", "CardCode", "C1", {{"CanXfTimes", "13"}, {"SumMoney", "14"}});
        card("HY_QianYueKF", "WldwID", "G1", {{"GuazhangMoney", "15"}, {"XFSumMoney", "16"}});
        BalanceMemberCards(ctx());
        QCOMPARE(money("HY_Member", "MemberID", "M1", "SumMoney"), QString("0.00"));
        QCOMPARE(money("HY_JFAgioCardDetail", "CardCode", "J1", "XFSumMoney"), QString("11.00"));
        QCOMPARE(money("HY_JFAgioCardDetail", "CardCode", "J1", "JiFen"), QString("12.00"));
        QCOMPARE(money("HY_JiCiCardDetail", "CardCode", "C1", "CanXfTimes"), QString("13.00"));
        QCOMPARE(money("HY_JiCiCardDetail", "CardCode", "C1", "SumMoney"), QString("14.00"));
        QCOMPARE(money("HY_QianYueKF", "WldwID", "G1", "GuazhangMoney"), QString("15.00"));
        QCOMPARE(money("HY_QianYueKF", "WldwID", "G1", "XFSumMoney"), QString("16.00"));
    }

    void balanceHeadOfficeUnreachable()
    {
        balanceFixture();
        // Saved first, because the next step replaces them and the last check needs the real
        // database again.
        const ConnectionSettings good = ho().settings();
        makeHeadOfficeUnreachable();
        BalanceMemberCards(ctx()); // neither raises nor asks
        QVERIFY(m_app->prompt.texts().isEmpty());
        ho().open(good);
        // Still the wrong total of the fixture, where a correction would have given 500.00: the
        // run without a connection changed nothing.
        QCOMPARE(money("HY_Member", "MemberID", "M1", "SumMoney"), QString("999.00"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the .moc file has to be included after it to
// supply the meta-object code.
KORVANE_TEST_CLASS(TstCardLedger)
#include "tst_cardledger.moc"
