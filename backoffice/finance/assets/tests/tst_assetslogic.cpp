/*
 * Runs the register's logic classes against the branch database of a test application, without a
 * window. A typical case seeds rows with addType, addCard or plain SQL, drives a logic object
 * through its Dataset and then reads the tables back, so that what was stored is compared and not
 * just what the Dataset shows. Functions ending in _data supply the rows for the test of the same
 * name. The application is built anew around each row, and the expected first codes, counters and
 * row counts depend on starting with empty tables.
 */
#include "AssetTestHelp.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/finance/assets/AssetsLogic.h"

#include <QTest>

using namespace korvane;

// The register's rules without windows: category codes and the tree, deleting
// categories and cards, the card's derived values, the query statements and the change
// bill's rewrite of its card.
class TstAssetsLogic : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Fixed so that serial numbers can be written out (it appears in them as 240310) and so that
    // the entry dates around it stay today, tomorrow and yesterday.
    const QDate today = QDate(2024, 3, 10);

    // Looked up through app on each call, because init replaces the application and a kept
    // reference would dangle.
    Db& db() { return app->branch(); }
    // Gives text whatever the column type, which is why the counts below are compared with "0" and
    // "1".
    QString value(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }
    Money money(const QString& sql) { return Money::fromVariant(db().scalar(sql)); }
    void addType(const QString& code)
    {
        db().exec("INSERT INTO ZC_ZcType (ZcTypeCode, ZcTypename) VALUES (:c, :n)",
                  {{"c", code}, {"n", "类" + code}});
    }

private Q_SLOTS:
    // Qt Test calls this before each data row, not once per test function, so rows of one table
    // cannot see each other's records.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
    }
    // Also runs after a failed test. Without it the assignment in init would build the new
    // application while the old one still exists.
    void cleanup() { app.reset(); }

    // The existing codes are inserted as they stand; parents matter only through the code's prefix
    // and length.
    void categoryCode_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("first top level") << QStringList{} << "" << "001";
        // 002001 is a child and must not count among the top-level codes, so the highest is 002
        // and the next 003.
        QTest::newRow("next top level") << QStringList{"001", "002", "002001"} << "" << "003";
        QTest::newRow("first child") << QStringList{"001"} << "001" << "001001";
        // Guards the padding: 009 must be followed by 010, still three characters, or the level
        // could no longer be told from the code's length.
        QTest::newRow("after 009") << QStringList{"001", "001001", "001009"} << "001" << "001010";
        // The grandchild 001099001 shares the prefix but is longer; the next child comes from 099
        // alone.
        QTest::newRow("after 099") << QStringList{"001", "001099", "001099001"} << "001" << "001100";
        QTest::newRow("parent full") << QStringList{"001", "001999"} << "001" << "";
    }
    void categoryCode()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, parent);
        QFETCH(QString, expected);
        for (const QString& c : existing)
            addType(c);
        // A refusal arrives as an empty optional and is turned into the empty text that the table
        // uses for it.
        QCOMPARE(NextCategoryCode(db(), parent).value_or(QString()), expected);
    }

    // Four levels are shown, each by code under its parent; a fifth is not.
    void treeOfFourLevels()
    {
        // Inserted out of order, so the order checked below must come from the loading and not
        // from the insertion.
        for (const char* c : {"002", "001", "001002", "001001", "001001001", "001001001001",
                              "001001001001001"})
            addType(c);
        const QList<GdzcNode> roots = LoadGdzcTree(db());
        QCOMPARE(roots.size(), 2);
        QCOMPARE(roots[0].code, QString("001"));
        QCOMPARE(roots[0].children.size(), 2);
        QCOMPARE(roots[0].children[0].code, QString("001001"));
        const GdzcNode& third = roots[0].children[0].children.at(0);
        QCOMPARE(third.children.at(0).code, QString("001001001001"));
        // The fifth-level code of 15 characters was inserted under this node and must be left out.
        QVERIFY(third.children.at(0).children.isEmpty());
    }

    void categoryDelete_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("result");
        QTest::newRow("with a sub-category") << "001" << int(AssetBaseData::DeleteResult::HasChildren);
        QTest::newRow("with a card") << "002" << int(AssetBaseData::DeleteResult::HasCards);
        QTest::newRow("empty leaf") << "001001" << int(AssetBaseData::DeleteResult::Deleted);
    }
    void categoryDelete()
    {
        QFETCH(QString, code);
        QFETCH(int, result);
        // 001 has the child 001001, and 002 has no child but receives the card below, so each
        // refusal has one cause.
        for (const char* c : {"001", "001001", "002"})
            addType(c);
        test::CardRow card{"A01"};
        card.typeCode = "002";
        test::addCard(db(), card);
        Dataset type;
        AssetBaseData logic(db(), type);
        QCOMPARE(int(logic.deleteCategory(code)), result);
        // The result alone is not enough: a refused category must still be in the table, and a
        // deleted one gone.
        QCOMPARE(value("SELECT COUNT(*) FROM ZC_ZcType WHERE ZcTypeCode = :c", {{"c", code}}),
                 result == int(AssetBaseData::DeleteResult::Deleted) ? "0" : "1");
    }

    void baseListCodes()
    {
        Dataset rows;
        Dataset type;
        AssetBaseData logic(db(), type);
        // The first list is the one of acquisition modes, whose code field is addModeCode.
        const ZcList& modes = AssetBaseData::lists()[0];
        logic.openList(rows, modes);
        logic.appendListRow(rows, modes, "001", today);
        // Made of the hotel 001, "Sys", the day 240310 and the counter 0001.
        QCOMPARE(rows.text("addModeCode"), QString("001Sys2403100001"));
        // The test does not post in between, so the counter must already take the first row into
        // account.
        logic.appendListRow(rows, modes, "001", today);
        QCOMPARE(rows.text("addModeCode"), QString("001Sys2403100002"));
    }

    // Deleting a card follows its entry date: not after it, and never without one.
    void cardDeletionByEntryDate_data()
    {
        // Entry dates are seen from 2024-03-10: that day and the next allow deletion, the day
        // before does not.
        QTest::addColumn<QString>("accountDate");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("today") << "2024-03-10" << true;
        QTest::newRow("tomorrow") << "2024-03-11" << true;
        QTest::newRow("yesterday") << "2024-03-09" << false;
        QTest::newRow("empty") << "" << false;
    }
    void cardDeletionByEntryDate()
    {
        QFETCH(QString, accountDate);
        QFETCH(bool, deleted);
        test::CardRow card{"A01"};
        card.accountDate = accountDate;
        test::addCard(db(), card);
        Dataset cards;
        AssetCards logic(db(), cards);
        // remove acts on the row the Dataset stands on, so the category must be opened first; 001
        // is the category CardRow gives the card.
        logic.openCategory("001");
        QCOMPARE(logic.remove(today), deleted ? AssetCards::DeleteResult::Deleted
                                              : AssetCards::DeleteResult::AfterEntryDate);
        // Table and opened Dataset must agree: a refused deletion keeps the row in both.
        QCOMPARE(value("SELECT COUNT(*) FROM ZC_CardDetail"), deleted ? "0" : "1");
        QCOMPARE(cards.rowCount(), deleted ? 0 : 1);
    }

    // The derived values are computed on save from what the card holds, whichever field
    // was typed last; expected months of 0 give a rate of 0.
    void cardSaveComputesDerivedValues_data()
    {
        QTest::addColumn<int>("months");
        QTest::addColumn<double>("monthlyRate");
        QTest::addColumn<QString>("monthlyAmount");
        // With a cost of 12000 and a residual rate of 0.05 the monthly rate is 0.95 / 60, and
        // 12000 times that is 190.00.
        QTest::newRow("60 months") << 60 << 0.95 / 60 << "190.00";
        QTest::newRow("no months") << 0 << 0.0 << "0.00";
    }
    void cardSaveComputesDerivedValues()
    {
        QFETCH(int, months);
        QFETCH(double, monthlyRate);
        QFETCH(QString, monthlyAmount);
        Dataset cards;
        AssetCards logic(db(), cards);
        logic.append("001", "王会计", today);
        // Same scheme as the list codes, with "Zc" between hotel and day.
        QCOMPARE(cards.text("CardCode"), QString("001Zc2403100001"));
        QCOMPARE(cards.text("ZcZjType"), QString("不计提折旧"));
        // The blanks around the number are deliberate: the stored value is expected as A01, so
        // saving has to trim it.
        cards.setValue("ZcCode", " A01 ");
        cards.setValue("ZcName", "按摩椅");
        cards.setValue("addModeName", "购入");
        // Cost and accumulated value give the net value expected below, 12000 - 2000 = 10000; the
        // test does not set it itself.
        cards.setValue("ZcRzYz", "12000");
        cards.setValue("ZcLjZj", "2000");
        cards.setValue("YjJczRate", 0.05);
        cards.setValue("YjUseMonth", months);
        QCOMPARE(logic.check(), QString());
        logic.save();
        // Read from the table instead of the Dataset, so a value computed but not posted would
        // fail here.
        QSqlQuery q = db().query("SELECT ZcCode, ZcJz, MonthZjRate, MonthZjE, isTransfer, Operator"
                                 " FROM ZC_CardDetail");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("A01"));
        QCOMPARE(Money::fromVariant(q.value(1)).toString(), QString("10000.00"));
        // Rates are doubles and get a tolerance; amounts are compared exactly as text with two
        // decimals.
        QVERIFY(qAbs(q.value(2).toDouble() - monthlyRate) < 1e-12);
        QCOMPARE(Money::fromVariant(q.value(3)).toString(), monthlyAmount);
        QCOMPARE(q.value(4).toString(), QString("n"));
        QCOMPARE(q.value(5).toString(), QString("王会计"));
    }

    // The first three rows leave the later fields blank as well, so they fix the order of the
    // checks and not just their messages. Blanks count as empty.
    void cardChecks_data()
    {
        QTest::addColumn<QString>("cardCode");
        QTest::addColumn<QString>("zcCode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("addMode");
        QTest::addColumn<QString>("message");
        QTest::newRow("card number") << " " << "" << "" << "" << "请输入卡片编号!";
        QTest::newRow("asset number") << "K9" << "  " << "" << "" << "请输入固定资产编号!";
        QTest::newRow("name") << "K9" << "A09" << " " << "" << "请输入固定资产名称!";
        QTest::newRow("acquisition mode") << "K9" << "A09" << "椅" << "" << "请选择增加方式!";
        // With the required fields filled, this row gets as far as the comparison with the card
        // A01 seeded in the test.
        QTest::newRow("number taken") << "K9" << "A01" << "椅" << "购入" << "固定资产编号已存在!";
        QTest::newRow("complete") << "K9" << "A09" << "椅" << "购入" << "";
    }
    void cardChecks()
    {
        QFETCH(QString, cardCode);
        QFETCH(QString, zcCode);
        QFETCH(QString, name);
        QFETCH(QString, addMode);
        QFETCH(QString, message);
        test::addCard(db(), {"A01"});
        Dataset cards;
        AssetCards logic(db(), cards);
        logic.append("001", "王会计", today);
        // Overwrites the serial number that append has filled in; otherwise the missing card
        // number could not be tested.
        cards.setValue("CardCode", cardCode);
        cards.setValue("ZcCode", zcCode);
        cards.setValue("ZcName", name);
        cards.setValue("addModeName", addMode);
        QCOMPARE(logic.check(), message);
    }

    // Each mode's statement, its dates compared as text, the optional fields only when
    // filled.
    void queryModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("zcCode");
        QTest::addColumn<QStringList>("found");
        // Both ends of the range count: C1 lies on the first day and C2 on the last, while C3 on
        // April 1 stays out.
        QTest::newRow("changes in range") << "Change" << "2024-03-01" << "2024-03-31" << "" << ""
                                          << QStringList{"C1", "C2"};
        // C3 has the same kind but lies outside the range, so kind and dates must apply together.
        QTest::newRow("changes of a kind") << "Change" << "2024-03-01" << "2024-03-31" << "原值变动"
                                           << "" << QStringList{"C1"};
        QTest::newRow("changes of an asset") << "Change" << "2024-01-01" << "2024-12-31" << ""
                                             << "A02" << QStringList{"C2", "C3"};
        // A range of a single day; R2 has the same date and is left out by its mode alone.
        QTest::newRow("reductions") << "Reduce" << "2024-03-10" << "2024-03-10" << "报废" << ""
                                    << QStringList{"R1"};
        QTest::newRow("cards by entry date") << "Card" << "2024-02-01" << "2024-03-10" << "" << ""
                                             << QStringList{"A01", "A02"};
        // For cards the kind is compared with the acquisition mode.
        QTest::newRow("cards by mode") << "Card" << "2024-01-01" << "2024-12-31" << "捐赠" << ""
                                       << QStringList{"A02"};
        // Months go through the same text comparison as dates; 2024-01 of A01 falls before the
        // range.
        QTest::newRow("log by months") << "ZheJiu" << "2024-02" << "2024-03" << "" << ""
                                       << QStringList{"A01/2024-02", "A01/2024-03", "A02/2024-03"};
        QTest::newRow("log of an asset") << "ZheJiu" << "2024-01" << "2024-12" << "" << "A02"
                                         << QStringList{"A02/2024-03"};
    }
    void queryModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, kind);
        QFETCH(QString, zcCode);
        QFETCH(QStringList, found);
        test::CardRow a{"A01"}, b{"A02"};
        a.accountDate = "2024-02-15";
        b.accountDate = "2024-03-10";
        test::addCard(db(), a);
        test::addCard(db(), b);
        // addCard gives both cards the mode 购入; A02 needs another one for the filter to tell them
        // apart.
        db().exec("UPDATE ZC_CardDetail SET addModeName = '捐赠' WHERE ZcCode = 'A02'");
        db().exec("INSERT INTO ZC_ChangeDetail (OpLsh, ZcCode, ChangeType, ChangeDate) VALUES"
                  " ('C1', 'A01', '原值变动', '2024-03-01'), ('C2', 'A02', '使用状况变动', '2024-03-31'),"
                  " ('C3', 'A02', '原值变动', '2024-04-01')");
        db().exec("INSERT INTO ZC_ReduceDetail (OpLsh, ZcCode, ReduceMode, ReduceDate) VALUES"
                  " ('R1', 'A01', '报废', '2024-03-10'), ('R2', 'A02', '出售', '2024-03-10')");
        // The amounts 1 to 4 differ, so a lost or doubled row shows in the total: February and
        // March together give 2 + 3 + 4 = 9.
        db().exec("INSERT INTO ZC_ZheJiuLog (ZcCode, ZJMonth, ZJMoney, DepartmentName, ZJKeMuName)"
                  " VALUES ('A01', '2024-01', 1, '财务部', '累计折旧'), ('A01', '2024-02', 2, '财务部',"
                  " '累计折旧'), ('A01', '2024-03', 3, '财务部', '累计折旧'), ('A02', '2024-03', 4,"
                  " '财务部', '累计折旧')");
        const AssetQueryInput in{mode, from, to, kind, zcCode};
        const AssetStatement st = AssetQuery::build(in);
        Dataset rows(&db());
        rows.open(st.sql, st.params);
        QStringList keys;
        // Bills are identified by their serial and cards by their asset number; log rows need
        // asset and month, since an asset has one row per month.
        for (int i = 0; i < rows.rowCount(); ++i)
            keys << (mode == u"ZheJiu"
                         ? rows.valueAt(i, "ZcCode").toString() + u'/' + rows.valueAt(i, "ZJMonth").toString()
                     : mode == u"Card" ? rows.valueAt(i, "ZcCode").toString()
                                       : rows.valueAt(i, "OpLsh").toString());
        // The order of the statement is not tested here; the expected lists must therefore be
        // written in sorted order.
        keys.sort();
        QCOMPARE(keys, found);
        if (mode == u"ZheJiu") {
            // The sums are built from the same input, so their total must equal that of the log
            // rows found above.
            const AssetStatement sums = AssetQuery::sums(in);
            Dataset summed(&db());
            summed.open(sums.sql, sums.params);
            Money total;
            for (int i = 0; i < summed.rowCount(); ++i)
                total += Money::fromVariant(summed.valueAt(i, "ZJMoney"));
            Money expected;
            for (int i = 0; i < rows.rowCount(); ++i)
                expected += Money::fromVariant(rows.valueAt(i, "ZJMoney"));
            QCOMPARE(total, expected);
            QSet<QString> months;
            // Takes the part after the slash, so A01/2024-02 counts as 2024-02.
            for (const QString& f : found)
                months << f.section(u'/', 1);
            // The seeded log rows share one department and one subject, which leaves one sum per
            // month: three log rows over February and March give two.
            QCOMPARE(summed.rowCount(), int(months.size()));
        }
    }

    // A change bill rewrites its card by its kind: a new cost takes the bill's cost and
    // residual value, a residual change the residual value alone, the other kinds keep
    // both; the derived values follow.
    void changeRewritesCard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("residual");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("amount");
        // Cost 12000 less 2000 accumulated leaves 10000; 600 / 12000 is 0.05, and 12000 * 0.95 /
        // 60 is 190.00.
        QTest::newRow("cost") << "原值变动" << "12000.00" << "10000.00" << "600.00" << 0.05 << "190.00";
        // The cost stays at 10000, so the residual rate rises to 600 / 10000 = 0.06 and the amount
        // becomes 10000 * 0.94 / 60 = 156.67.
        QTest::newRow("residual") << "净残值(率)调整" << "10000.00" << "8000.00" << "600.00" << 0.06
                                  << "156.67";
        // Neither value of the bill is taken over; the amount is that of the old values, 10000 *
        // 0.95 / 60 = 158.33.
        QTest::newRow("usage state") << "使用状况变动" << "10000.00" << "8000.00" << "500.00" << 0.05
                                     << "158.33";
    }
    void changeRewritesCard()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cost);
        QFETCH(QString, net);
        QFETCH(QString, residual);
        QFETCH(double, rate);
        QFETCH(QString, amount);
        test::CardRow card{"A01"};
        // The monthly rate is left at 0 and the monthly amount is not set, so the values expected
        // below can only come from the rewrite.
        card.cost = 10000;
        card.lj = 2000;
        card.net = 8000;
        card.residual = 500;
        card.residualRate = 0.05;
        card.months = 60;
        test::addCard(db(), card);
        // The test puts no usage state on the bill, and the card must still hold this one
        // afterwards.
        db().exec("UPDATE ZC_CardDetail SET UseStatusName = '在用'");
        Dataset bill;
        AssetBills logic(db(), bill);
        logic.appendChange("001", "王会计", today);
        QCOMPARE(bill.text("OpLsh"), QString("001BD2403100001"));
        logic.pickAsset("A01", "资产A01", Money::fromInt(10000), Money::fromInt(500));
        bill.setValue("ChangeType", kind);
        // Both new values are entered for each kind, so a kind that should ignore one of them is
        // really put to the test.
        bill.setValue("NowZcYz", "12000");
        bill.setValue("NowJcz", "600");
        bill.setValue("Memo", "加装设备");
        QCOMPARE(logic.checkChange(), QString());
        QCOMPARE(logic.saveChange(), AssetBills::ChangeResult::Saved);
        QSqlQuery q = db().query("SELECT ZcRzYz, ZcJz, YjJcz, YjJczRate, MonthZjRate, MonthZjE,"
                                 " ZcLjZj, UseStatusName FROM ZC_CardDetail");
        QVERIFY(q.next());
        QCOMPARE(Money::fromVariant(q.value(0)).toString(), cost);
        QCOMPARE(Money::fromVariant(q.value(1)).toString(), net);
        QCOMPARE(Money::fromVariant(q.value(2)).toString(), residual);
        QVERIFY(qAbs(q.value(3).toDouble() - rate) < 1e-12);
        QVERIFY(qAbs(q.value(4).toDouble() - (1 - rate) / 60) < 1e-12);
        QCOMPARE(Money::fromVariant(q.value(5)).toString(), amount);
        // A change leaves the accumulated depreciation alone; only the net value moves with the
        // cost.
        QCOMPARE(Money::fromVariant(q.value(6)).toString(), QString("2000.00"));
        QCOMPARE(q.value(7).toString(), QString("在用"));
        // The bill keeps the cost from before the change, as handed over by pickAsset.
        QCOMPARE(money("SELECT OldZcYz FROM ZC_ChangeDetail"), Money::fromInt(10000));
    }

    // What a change may not do: take a cost of 0; save its bill when the card's rewrite
    // fails. A bill whose asset has no card is saved alone.
    void changeRefusals()
    {
        // By position: cost 10000, accumulated 2000, net 8000, residual rate 0.05, monthly rate
        // 0.95 / 60, 60 months expected and 10 used.
        test::addCard(db(), {"A01", "平均年限法", "0", 10000, 2000, 8000, 0.05, 0.95 / 60, 60, 10});
        Dataset bill;
        AssetBills logic(db(), bill);
        logic.appendChange("001", "王会计", today);
        logic.pickAsset("A01", "资产A01", Money::fromInt(10000), Money());
        bill.setValue("ChangeType", "原值变动");
        bill.setValue("Memo", "重估");
        // The new cost still has the 0 it got from appendChange, and this kind would write it to
        // the card.
        QCOMPARE(logic.saveChange(), AssetBills::ChangeResult::ZeroCost);
        QCOMPARE(value("SELECT COUNT(*) FROM ZC_ChangeDetail"), QString("0"));

        bill.setValue("NowZcYz", "12000");
        {
            // The trigger sits on the card table, so the bill's own insert is not what fails. The
            // inner block ends its life before the retry below.
            test::FailingStatement fail(db(), "UPDATE", "ZC_CardDetail", "A01");
            QVERIFY_THROWS_EXCEPTION(DbError, logic.saveChange());
        }
        // The bill must have been rolled back together with the failed card update.
        QCOMPARE(value("SELECT COUNT(*) FROM ZC_ChangeDetail"), QString("0"));
        // The bill is still a new row with its entries, which is why saveChange can simply be
        // called again below.
        QCOMPARE(bill.state(), Dataset::State::Insert);
        QCOMPARE(money("SELECT ZcRzYz FROM ZC_CardDetail").toString(), QString("10000.00"));
        QCOMPARE(logic.saveChange(), AssetBills::ChangeResult::Saved);
        QCOMPARE(money("SELECT ZcRzYz FROM ZC_CardDetail").toString(), QString("12000.00"));

        // Now A01 has no card, so there is nothing to rewrite. The new cost is 0 again, but this
        // kind does not take it over and the bill is saved.
        db().exec("DELETE FROM ZC_CardDetail");
        logic.appendChange("001", "王会计", today);
        logic.pickAsset("A01", "资产A01", Money::fromInt(12000), Money());
        bill.setValue("ChangeType", "使用状况变动");
        bill.setValue("Memo", "闲置");
        QCOMPARE(logic.saveChange(), AssetBills::ChangeResult::Saved);
        // Counts the retried bill and this one; the two refused attempts have left nothing.
        QCOMPARE(value("SELECT COUNT(*) FROM ZC_ChangeDetail"), QString("2"));
    }

    // Each row blanks one field of an otherwise filled bill, so the message must come from that
    // field.
    void billChecks_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("blank"); // the field left blank
        QTest::addColumn<QString>("message");
        QTest::newRow("change number") << true << "OpLsh" << "请输入变动单号!";
        QTest::newRow("change kind") << true << "ChangeType" << "请选择变动类型!";
        QTest::newRow("change asset") << true << "ZcName" << "请选择固定资产名称!";
        QTest::newRow("change reason") << true << "Memo" << "请输入变动原因!";
        QTest::newRow("reduction number") << false << "OpLsh" << "请输入减少单号!";
        QTest::newRow("reduction mode") << false << "ReduceMode" << "请选择减少方式!";
        QTest::newRow("reduction asset") << false << "ZcName" << "请选择固定资产名称!";
        QTest::newRow("reduction reason") << false << "Memo" << "请输入清理原因!";
    }
    void billChecks()
    {
        QFETCH(bool, change);
        QFETCH(QString, blank);
        QFETCH(QString, message);
        Dataset bill;
        AssetBills logic(db(), bill);
        if (change)
            logic.appendChange("001", "王会计", today);
        else
            logic.appendReduction("001", "王会计", today);
        // Supplies the asset name for both kinds of bill; the amounts play no part in these
        // checks.
        logic.pickAsset("A01", "资产A01", Money(), Money());
        // One loop serves both bills, so each is also given the other's kind field.
        for (const char* f : {"ChangeType", "ReduceMode", "Memo"})
            bill.setValue(f, "x");
        // Has to come last, as it overwrites a value filled in above, for OpLsh the generated
        // serial. Two blanks instead of an empty text show that the checks trim.
        bill.setValue(blank, "  ");
        QCOMPARE(change ? logic.checkChange() : logic.checkReduction(), message);
    }
};

// The moc file is included after it because the Q_OBJECT class is declared in a .cpp; without it
// the class's meta-object code would be undefined at link time.
KORVANE_TEST_CLASS(TstAssetsLogic)
#include "tst_assetslogic.moc"
