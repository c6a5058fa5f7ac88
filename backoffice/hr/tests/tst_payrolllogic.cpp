/*
 * Runs the payroll classes against a test database and checks the rows and columns they leave
 * behind. The fixture starts before each test function and data row, and the many checks on
 * whole-table counts depend on that. Pay items are saved through PayItemLogic, because saving one
 * also adds its column to the base and month tables; base rows and dish lines go in by plain SQL.
 * Generation turns these into month rows, whose totals the recompute and the bank file then work
 * with. Two tests run the same step on two stations at once and count the rows left after each
 * round.
 */
#include "HrTestHelp.h"
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "backoffice/hr/PayrollLogic.h"

#include <QSqlRecord>
#include <QStringDecoder>
#include <QTest>

using namespace korvane;

// Pay items as columns, base salaries, the month's generation and totals, the bank file
// and the policy row.
class TstPayrollLogic : public QObject {
    Q_OBJECT

    test::HrFixture f;

    // Saves a new item and returns its code.
    QString addItem(const QString& name, const QString& flag = QStringLiteral("加项"),
                    int order = 0)
    {
        Dataset items;
        PayItemLogic logic(f.app->ctx(), items);
        logic.open();
        logic.append();
        items.setValue("FieldName", name);
        items.setValue("OpFlag", flag);
        items.setValue("ShowOrder", order);
        // append() has already given the row its code, so it can be read before the save.
        const QString code = items.text("FieldCode");
        // QVERIFY returns without a value, which a function returning QString can't do, so a
        // failed save ends the whole run here.
        if (logic.save() != PayItemLogic::SaveResult::Saved)
            qFatal("item not saved");
        return code;
    }

    // The account is derived from the staff number: "0001" gets "62220001", which generation()
    // expects to find again in the month row. The department name is the same whatever dept is.
    // Pass "y" for isWaiter to get a technician.
    void addBase(const QString& sn, const QString& name, const QString& dept,
                 const QString& isWaiter = "n")
    {
        f.db().exec("INSERT INTO GZ_BaseStandard (EmployeSN, EmployeName, DepartmentSN,"
                    " DepartmentName, BankAccount, isWaiter) VALUES (:sn, :n, :d, '前厅部', :acc, :w)",
                    {{"sn", sn}, {"n", name}, {"d", dept}, {"acc", "6222" + sn}, {"w", isWaiter}});
    }
    void setAmount(const QString& sn, const QString& code, const QString& amount)
    {
        // A column name can't be a bound parameter, so the code is joined into the statement; pass
        // one that addItem() returned.
        f.db().exec("UPDATE GZ_BaseStandard SET " + code + " = :a WHERE EmployeSN = :sn",
                    {{"a", amount}, {"sn", sn}});
    }
    void addLine(const QString& saler, const QString& number, const QString& tc,
                 const QString& checkout, const QString& cancel, const QString& date)
    {
        // Static, so it runs on across tests and no two lines of a run share a BuyItemLsh.
        static int n = 0;
        f.db().exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, SalerCode, Number, SaleTcMoney,"
                    " isSaleTc, isCheckOut, isCancel, CheckoutDate)"
                    " VALUES (:id, 'K1', :s, :n, :tc, 'y', :c, :x, :d)",
                    {{"id", QString("L%1").arg(++n)}, {"s", saler}, {"n", number}, {"tc", tc},
                     {"c", checkout}, {"x", cancel}, {"d", date}});
    }
    // Looks up by staff number alone, so the table may hold one month per employee when this is
    // used. Going through Money gives two decimals however the database stores the amount.
    QString monthValue(const QString& sn, const QString& column)
    {
        return Money::fromVariant(f.db().scalar("SELECT " + column + " FROM GZ_PutoutByMonth"
                                                " WHERE EmployeSN = :sn", {{"sn", sn}}))
            .toString(2);
    }

private slots:
    // QTest calls init() and cleanup() around each row of a data-driven test too, so the rows
    // can't affect one another.
    void init() { f.start(); }
    void cleanup() { f.app.reset(); }

    void itemCodesCountPerDay()
    {
        Dataset items;
        PayItemLogic logic(f.app->ctx(), items);
        logic.open();
        QStringList codes;
        // The code is "Field", the date as yymmdd and a four-digit count: 5 March 2026 gives
        // Field2603050001, then 0002, and the next day starts at 0001 again.
        for (const QDate& d : {QDate(2026, 3, 5), QDate(2026, 3, 5), QDate(2026, 3, 6)}) {
            f.app->clock.set(QDateTime(d, QTime(9, 0)));
            logic.append();
            codes << items.text("FieldCode");
            // The row is thrown away, yet the next code that day is 0002: a number is used up by
            // append(), not by the save.
            items.cancel();
        }
        QCOMPARE(codes, QStringList({"Field2603050001", "Field2603050002", "Field2603060001"}));
        for (const QString& c : codes)
            QVERIFY(IsPayFieldCode(c));
    }

    // The item's column comes with it in both tables and goes, amounts and all, with it.
    void columnAddedAndDropped()
    {
        const QString code = addItem("基本工资");
        for (const char* t : {"GZ_BaseStandard", "GZ_PutoutByMonth"})
            QVERIFY(TableHasColumn(f.db(), t, code));
        // An employee with an amount in the column, to show further down that dropping the column
        // keeps the row.
        addBase("0001", "王一", "001");
        setAmount("0001", code, "2000");
        QCOMPARE(Money::fromVariant(f.db().scalar("SELECT " + code + " FROM GZ_BaseStandard")).toString(2),
                 "2000.00");

        Dataset items;
        PayItemLogic logic(f.app->ctx(), items);
        logic.open();
        // remove() works on the dataset's current row, so the item has to be located first.
        QVERIFY(items.locate("FieldCode", code));
        QCOMPARE(logic.remove(), PayItemLogic::DeleteResult::Deleted);
        for (const char* t : {"GZ_BaseStandard", "GZ_PutoutByMonth"})
            QVERIFY(!TableHasColumn(f.db(), t, code));
        QCOMPARE(f.count("GZ_Item", "1=1"), 0);
        QCOMPARE(f.count("GZ_BaseStandard", "EmployeSN = '0001'"), 1);

        // The same name again is a new, empty column.
        const QString again = addItem("基本工资");
        // GZ_Item is empty again at this point, but the count has moved on and the old code isn't
        // handed out a second time.
        QVERIFY(again != code);
        QVERIFY(f.db().scalar("SELECT " + again + " FROM GZ_BaseStandard").isNull());
    }

    // An empty code means the test keeps the one append() gave. The first name is two blanks,
    // which must count as no name at all. The second name is fine, so there the refusal comes from
    // the code, which would otherwise become a column name.
    void itemSaveRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("result");
        QTest::newRow("no name") << "  " << QString() << int(PayItemLogic::SaveResult::NameMissing);
        QTest::newRow("code not of its shape")
            << "奖金" << "Field1 NUMERIC; DROP TABLE GZ_Item" << int(PayItemLogic::SaveResult::Failed);
    }
    // Nothing is half-written: no row without its column, no column without its row.
    void itemSaveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(int, result);
        Dataset items;
        PayItemLogic logic(f.app->ctx(), items);
        logic.open();
        logic.append();
        items.setValue("FieldName", name);
        if (!code.isEmpty())
            items.setValue("FieldCode", code);
        QCOMPARE(int(logic.save()), result);
        QCOMPARE(f.count("GZ_Item", "1=1"), 0);
        // Postgres folds unquoted names to lower case, and record() needs the name as the database
        // holds it. Ten is the column count of GZ_BaseStandard with no pay items, so a new fixed
        // column in that table changes this number.
        QCOMPARE(f.db().handle().record(f.db().driver() == DbDriver::Postgres ? "gz_basestandard" : "GZ_BaseStandard").count(), 10);
    }

    // A failed column change rolls the item row back with it.
    void failedDdlLeavesNoItem()
    {
        const QString code = addItem("餐补");
        // Another column already has the name the next drop needs, in one table only.
        Dataset items;
        PayItemLogic logic(f.app->ctx(), items);
        logic.open();
        QVERIFY(items.locate("FieldCode", code));
        // The view uses the item's column in GZ_PutoutByMonth only. A database that refuses to
        // drop a column in use fails on that table, while GZ_BaseStandard alone would have let its
        // column go.
        f.db().exec("CREATE VIEW GZ_ItemHold AS SELECT " + code + " FROM GZ_PutoutByMonth");
        const auto result = logic.remove();
        // Dropped before the result is looked at, because a failed check or a skip leaves the
        // function at once.
        f.db().exec("DROP VIEW GZ_ItemHold");
        if (result == PayItemLogic::DeleteResult::Deleted)
            QSKIP("this database drops a column a view uses");
        QCOMPARE(result, PayItemLogic::DeleteResult::Failed);
        // The item row and both columns must all still be there; any one missing means part of the
        // removal was kept.
        QCOMPARE(f.count("GZ_Item", "FieldCode = :c", {{"c", code}}), 1);
        QVERIFY(TableHasColumn(f.db(), "GZ_BaseStandard", code));
        QVERIFY(TableHasColumn(f.db(), "GZ_PutoutByMonth", code));
    }

    void systemItemIsKept()
    {
        const QString code = addItem("基本工资");
        // Set before open(), so that the dataset loads the flag. With a single item in the table
        // no locate() is needed.
        f.db().exec("UPDATE GZ_Item SET IsSystem = 'y'");
        Dataset items;
        PayItemLogic logic(f.app->ctx(), items);
        logic.open();
        QCOMPARE(logic.remove(), PayItemLogic::DeleteResult::System);
        QVERIFY(TableHasColumn(f.db(), "GZ_BaseStandard", code));
        QCOMPARE(f.count("GZ_Item", "1=1"), 1);
    }

    void baseQuickFind_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QStringList>("shown");
        // A match anywhere in the number: "01" is in 0012 and 1013 but not in 0210.
        QTest::newRow("staff number contains 01") << "01" << "" << "" << QStringList{"0012", "1013"};
        QTest::newRow("name") << "" << "李" << "" << QStringList{"1013"};
        // As a LIKE wildcard "_" would stand for any character and bring up all three employees.
        QTest::newRow("like characters are plain") << "_" << "" << "" << QStringList{};
        // 1013 belongs to 002001, so the department is matched as the start of the code.
        QTest::newRow("department and below") << "" << "" << "002" << QStringList{"0210", "1013"};
        QTest::newRow("company node") << "" << "" << "K01Corp" << QStringList{};
        QTest::newRow("everything, technicians too") << "" << "" << "" << QStringList{"0012", "0210", "1013"};
    }
    void baseQuickFind()
    {
        QFETCH(QString, sn);
        QFETCH(QString, name);
        QFETCH(QString, department);
        QFETCH(QStringList, shown);
        // Inserted out of staff number order; the expected lists are sorted, so the comparison
        // checks the order of the query as well.
        addBase("0210", "王二", "002");
        addBase("1013", "李三", "002001", "y");
        addBase("0012", "赵四", "001");
        Dataset rows;
        BaseStandardLogic logic(f.db(), rows);
        logic.open(department, sn, name);
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.valueAt(r, "EmployeSN").toString();
        QCOMPARE(got, shown);
    }

    // An empty message means the input is good. The format messages go with a wrong length: "1" is
    // too short for a month, while "13" and "20x6" have the right length and get the later, shared
    // message.
    void monthChecks_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("message");
        QTest::newRow("good") << "2026" << "03" << "";
        QTest::newRow("no year") << "" << "03" << "请输入年份!";
        QTest::newRow("no month") << "2026" << "" << "请输入月份!";
        QTest::newRow("two-digit year") << "26" << "03" << "年份格式不正确!";
        QTest::newRow("month 1") << "2026" << "1" << "月份格式不正确!";
        QTest::newRow("month 13") << "2026" << "13" << "年份或月份输入不正确!";
        QTest::newRow("letters") << "20x6" << "03" << "年份或月份输入不正确!";
    }
    void monthChecks()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, message);
        QCOMPARE(MonthCheckMessage(CheckYearMonth(year, month)), message);
    }

    // Commission from the month's settled lines, totals by direction, unused items and
    // technicians left out.
    void generation()
    {
        const QString basic = addItem("基本工资", "加项", 1);
        // This item gets no base amount in the test; its value has to come from the dish lines.
        const QString tc = addItem("推销提成", "加项", 2);
        const QString fine = addItem("罚款", "减项", 3);
        const QString unused = addItem("旧补贴", "加项", 4);
        f.db().exec("UPDATE GZ_Item SET IsUse = 'n' WHERE FieldCode = :c", {{"c", unused}});
        addBase("0001", "王一", "001");
        addBase("0002", "李二", "001");
        addBase("0009", "技师", "002", "y");
        setAmount("0001", basic, "2000");
        setAmount("0001", fine, "150");
        // An amount on the item that is out of use. If it were counted, the additions below would
        // be 2317.50.
        setAmount("0001", unused, "300");
        addLine("0001", "3", "5.00", "y", "n", "2026-03-02");
        // The last day of the month has to be counted in.
        addLine("0001", "1", "2.50", "y", "n", "2026-03-31");
        addLine("0001", "4", "9.00", "y", "y", "2026-03-02"); // cancelled
        addLine("0001", "4", "9.00", "n", "n", "");           // not settled
        addLine("0001", "4", "9.00", "y", "n", "2026-04-01"); // next month
        addLine("0002", "1", "1.25", "y", "n", "2026-03-10");

        Dataset rows;
        PayrollMonthLogic logic(f.app->ctx(), rows);
        // The return value is the number of employees written: 0001 and 0002, without the
        // technician 0009.
        QCOMPARE(logic.GenerateMonthPayroll("2026", "03"), 2);
        // Number times commission per piece: 3 × 5.00 + 1 × 2.50 = 17.50. With the base salary the
        // additions are 2017.50, the deductions 150.00, and the net pay 2017.50 − 150.00 =
        // 1867.50.
        QCOMPARE(monthValue("0001", tc), "17.50");
        QCOMPARE(monthValue("0001", "Field0000000001"), "2017.50");
        QCOMPARE(monthValue("0001", "Field0000000002"), "150.00");
        QCOMPARE(monthValue("0001", "Field0000000003"), "1867.50");
        // 0002 has no base amounts, so the commission on one line is the whole net pay.
        QCOMPARE(monthValue("0002", "Field0000000003"), "1.25");
        QCOMPARE(f.count("GZ_PutoutByMonth", "EmployeSN = '0009'"), 0);
        QVERIFY(f.db().scalar("SELECT " + unused + " FROM GZ_PutoutByMonth WHERE EmployeSN = '0001'").isNull());
        // Joining with || gives NULL if one part is NULL, so this also checks that all four are
        // filled. Date and operator are what the fixture starts with; account and isWaiter match
        // the base row.
        QCOMPARE(f.value("SELECT CreateDate || Operator || BankAccount || isWaiter FROM GZ_PutoutByMonth"
                         " WHERE EmployeSN = '0001'"),
                 "2026-03-05张经理62220001n");

        logic.OpenMonthPayroll("2026", "03", "");
        QCOMPARE(rows.rowCount(), 2);
        // The column is still in the table, as the query above shows, but an item out of use isn't
        // among the fields of the opened month.
        QVERIFY(!rows.hasField(unused));
        QVERIFY(rows.hasField(tc));
    }

    // Edited amounts count at the recompute; regenerating rebuilds from the base rows.
    void recomputeAndRegenerate()
    {
        const QString basic = addItem("基本工资", "加项", 1);
        const QString fine = addItem("罚款", "减项", 2);
        addBase("0001", "王一", "001");
        setAmount("0001", basic, "2000");
        Dataset rows;
        PayrollMonthLogic logic(f.app->ctx(), rows);
        QVERIFY(!logic.monthHasRows("2026", "03"));
        logic.GenerateMonthPayroll("2026", "03");
        QVERIFY(logic.monthHasRows("2026", "03"));
        logic.OpenMonthPayroll("2026", "03", "");
        rows.edit();
        rows.setValue(fine, Money::fromInt(200).toSqlValue());
        logic.postRow();
        // Posting stores the edited amount and leaves the totals as they were; they follow only at
        // the recompute, where 2000 − 200 gives 1800.00.
        QCOMPARE(monthValue("0001", "Field0000000003"), "2000.00");
        logic.recompute("2026", "03");
        QCOMPARE(monthValue("0001", "Field0000000002"), "200.00");
        QCOMPARE(monthValue("0001", "Field0000000003"), "1800.00");

        // The old row is replaced, not joined by a second one, and the fine of 200 typed in above
        // is lost with it.
        logic.GenerateMonthPayroll("2026", "03");
        QCOMPARE(f.count("GZ_PutoutByMonth", "1=1"), 1);
        QCOMPARE(monthValue("0001", fine), "0.00");
        QCOMPARE(monthValue("0001", "Field0000000003"), "2000.00");
    }

    void missingTotalColumn()
    {
        addBase("0001", "王一", "001");
        // GZ_Expression ties a total's name to its data column; without this row generation has
        // nowhere to put the deductions.
        f.db().exec("DELETE FROM GZ_Expression WHERE FieldName = '应扣工资'");
        Dataset rows;
        PayrollMonthLogic logic(f.app->ctx(), rows);
        try {
            logic.GenerateMonthPayroll("2026", "03");
            QFAIL("generated without a total column");
        } catch (const PayrollError& e) {
            QCOMPARE(e.message(), "缺少工资项目\"应扣工资\"的数据列,不能计算工资!");
        }
        // The refusal has to leave no month rows behind, not even for the employee already in the
        // base table.
        QCOMPARE(f.count("GZ_PutoutByMonth", "1=1"), 0);
    }

    // Two stations generating one month at once leave one row per employee.
    void generationRace()
    {
        addItem("基本工资");
        for (int i = 1; i <= 5; ++i)
            addBase(QString("000%1").arg(i), "员工", "001");
        int doubled = 0;
        // No clean-up between rounds, so from the second round on both stations also have rows to
        // replace.
        test::Race(f.app->databases().branch(), 2).run(
            20,
            [&](Db&, int station, int) {
                // Each station has its own context, login and dataset; only the application and
                // its database are shared.
                test::StationContext st(*f.app, QString("PC%1").arg(station));
                st.loginAs(f.opLsh);
                Dataset rows(&st.ctx().branch());
                PayrollMonthLogic own(st.ctx(), rows);
                try {
                    return QString::number(own.GenerateMonthPayroll("2026", "03"));
                } catch (const std::exception& e) {
                    // A station may fail here without failing the test, since the returned texts
                    // aren't compared; what counts is the rows left.
                    return QString("error: ") + e.what();
                }
            },
            {},
            [&](int) {
                // Catches missing employees as well as doubled ones.
                if (f.count("GZ_PutoutByMonth", "1=1") != 5)
                    ++doubled;
            });
        QCOMPARE(doubled, 0);
    }

    // Separator and quote are positions in BankSeparators() and BankQuotes(), so reordering those
    // lists breaks these rows. The header stays unquoted, and an empty account or amount still
    // keeps its place: 0002 ends in three bars, for account, basic and net pay.
    void bankFile_data()
    {
        QTest::addColumn<int>("separator");
        QTest::addColumn<int>("quote");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma, double quotes")
            << 2 << 2 << QStringList{"实发工资"}
            << "工号,当前日期,工资帐号,实发工资\r\n"
               "\"0001\",\"2026-03-05\",\"62220001\",\"1867.50\"\r\n"
               "\"0002\",\"2026-03-05\",\"\",\"\"\r\n";
        QTest::newRow("three blanks, single quotes, no items")
            << 1 << 1 << QStringList{}
            << "工号   当前日期   工资帐号\r\n"
               "'0001'   '2026-03-05'   '62220001'\r\n"
               "'0002'   '2026-03-05'   ''\r\n";
        QTest::newRow("no quoting, basic and computed")
            << 3 << 0 << QStringList{"基本工资", "实发工资"}
            << "工号|当前日期|工资帐号|基本工资|实发工资\r\n"
               "0001|2026-03-05|62220001|2000.00|1867.50\r\n"
               "0002|2026-03-05|||\r\n";
    }
    void bankFile()
    {
        QFETCH(int, separator);
        QFETCH(int, quote);
        QFETCH(QStringList, items);
        QFETCH(QString, expected);
        const QString basic = addItem("基本工资");
        // The basic amount is stored in all cases but shows up only where the item is asked for.
        // 1867.5 must come out as 1867.50.
        f.db().exec("INSERT INTO GZ_PutoutByMonth (PutoutID, ByYear, ByMonth, EmployeSN, BankAccount, "
                    + basic + ", Field0000000003) VALUES ('A', '2026', '03', '0001', '62220001', 2000, 1867.5)");
        f.db().exec("INSERT INTO GZ_PutoutByMonth (PutoutID, ByYear, ByMonth, EmployeSN, BankAccount,"
                    " Field0000000003) VALUES ('B', '2026', '03', '0002', '', NULL)");
        // A row of the month before, which must stay out of the March file.
        f.db().exec("INSERT INTO GZ_PutoutByMonth (PutoutID, ByYear, ByMonth, EmployeSN)"
                    " VALUES ('C', '2026', '02', '0003')");
        BankFileOptions o;
        o.separator = BankSeparators()[separator].second;
        o.quote = BankQuotes()[quote].second;
        o.items = items;
        o.today = QDate(2026, 3, 5);
        const BankFile file = BuildBankFile(f.db(), "2026", "03", o);
        QVERIFY(file.ok);
        QStringEncoder gbk("GB18030");
        // Compared as bytes, so the encoding is checked along with the text; GB18030 keeps the
        // two-byte codes of GBK.
        const QByteArray want = gbk.encode(expected);
        QCOMPARE(file.bytes, want);
        // 工 in GBK.
        QCOMPARE(file.bytes.left(2), QByteArray("\xb9\xa4"));
    }

    void bankFileUnknownItem()
    {
        BankFileOptions o;
        o.items = {"不存在"};
        o.today = QDate(2026, 3, 5);
        // The month does have a row, so the header-only file below is due to the unknown item and
        // not to an empty month.
        f.db().exec("INSERT INTO GZ_PutoutByMonth (PutoutID, ByYear, ByMonth, EmployeSN) VALUES ('A', '2026', '03', '0001')");
        const BankFile file = BuildBankFile(f.db(), "2026", "03", o);
        QVERIFY(!file.ok);
        QCOMPARE(QStringDecoder("GB18030").decode(file.bytes), QString("工号 当前日期 工资帐号 不存在\r\n"));
    }

    void policyRowCreatedOnSave()
    {
        PayrollConfigLogic logic(f.db());
        logic.open();
        // Opening an empty table writes nothing; the row comes with the first save, which also
        // fills in isTransfer.
        QCOMPARE(f.count("Gz_Config", "1=1"), 0);
        logic.config.setValue("CalGzStartHour0", "2");
        logic.saveAll();
        QCOMPARE(f.count("Gz_Config", "CalGzStartHour0 = 2 AND isTransfer = 'n'"), 1);
        PayrollConfigLogic again(f.db());
        again.open();
        // Browse shows that the stored row was loaded and no new one begun, so saving again can't
        // add a second.
        QCOMPARE(again.config.state(), Dataset::State::Browse);
        again.saveAll();
        QCOMPARE(f.count("Gz_Config", "1=1"), 1);
    }

    // Two stations opening an empty policy table and saving: one row. The one that comes
    // second is refused by the fixed key, or, when it read after the first committed,
    // finds the row there and saves; either way at least one station saved each round.
    void policyRowRace()
    {
        int rowsWrong = 0;
        const auto results = test::Race(f.app->databases().branch(), 2).run(
            20,
            [&](Db& db, int, int) {
                PayrollConfigLogic logic(db);
                logic.open();
                try {
                    logic.saveAll();
                    return QString("saved");
                } catch (const DbError&) {
                    // Only a database error counts as a refusal; other exceptions aren't caught
                    // here.
                    return QString("refused");
                }
            },
            [&](int) { f.db().exec("DELETE FROM Gz_Config"); },
            [&](int) {
                if (f.count("Gz_Config", "1=1") != 1)
                    ++rowsWrong;
            });
        QCOMPARE(rowsWrong, 0);
        // Saved twice or saved and refused both pass. Refused twice fails, and so does a text that
        // is neither.
        for (const QStringList& round : results)
            QVERIFY2(round.count("saved") >= 1 && round.count("saved") + round.count("refused") == 2,
                     qPrintable(round.join(", ")));
    }

    void bandsAndLeaveTypes()
    {
        PayrollConfigLogic logic(f.db());
        logic.open();
        // The index picks the kind of band: rows of bands[1] are stored under ConfigTypeID 'ZT'.
        logic.appendBand(1);
        logic.bands[1].setValue("StartValue", "1");
        logic.bands[1].setValue("ItemValue", "20");
        // No leave type is added in this test, so edit() relies on open() having a current row.
        // One matching row afterwards shows that the others kept their amounts.
        logic.leaveTypes.edit();
        logic.leaveTypes.setValue("SubHourMoney", "15.5");
        logic.saveAll();
        QCOMPARE(f.count("Gz_ConfigDetail", "ConfigTypeID = 'ZT' AND ItemValue = 20"), 1);
        QCOMPARE(f.count("HR_LeaveType", "SubHourMoney = 15.5 AND isTransfer = 'n'"), 1);
    }
};

// The moc include has to stay below the class: with Q_OBJECT in a .cpp file, the generated code
// needs to see the class definition.
KORVANE_TEST_CLASS(TstPayrollLogic)
#include "tst_payrolllogic.moc"
