#include "TestApp.h"
#include "TestMain.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/Rights.h"
#include "services/TextServices.h"
#include "ui/LogoForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace korvane;
using korvane::test::TestApp;

class TstServices : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;

    TestApp& app()
    {
        if (!m_app) {
            m_app = std::make_unique<TestApp>();
            m_app->start();
        }
        return *m_app;
    }
    Db& db() { return app().branch(); }

    // Counter rows serve as a plain keyed table for the dataset services.
    void addCounter(const QString& code, const QString& last)
    {
        db().exec("INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay, CurLsh) "
                  "VALUES (:id, :c, '2024', '03', '09', :n)",
                  {{"id", NewGuidKey()}, {"c", code}, {"n", last}});
    }
    void openCounters(Dataset& ds)
    {
        ds.setDb(&db());
        ds.setUpdateTarget("Sys_Maxlsh", {"lshID"});
        ds.open("SELECT * FROM Sys_Maxlsh ORDER BY LshCode, lshID");
    }
    int count(const QString& sql, const Params& params = {})
    {
        return db().scalar(sql, params).toInt();
    }

    void addBill(const QString& billId, const QString& audit, int lines)
    {
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, isAudit) VALUES (:b, 'CG', :a)",
                  {{"b", billId}, {"a", audit}});
        for (int i = 0; i < lines; ++i)
            db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID) VALUES (:k, :b)",
                      {{"k", NewGuidKey()}, {"b", billId}});
    }
    void openBills(Dataset& ds)
    {
        ds.setDb(&db());
        ds.setUpdateTarget("CK_GoodsChange", {"BillID"});
        ds.open("SELECT * FROM CK_GoodsChange ORDER BY BillID");
    }
    int linesOf(const QString& billId)
    {
        return count("SELECT COUNT(*) FROM CK_GoodsChangeDetail WHERE BillID = :b",
                     {{"b", billId}});
    }

private Q_SLOTS:
    // Typed text searches for itself: its wildcards and the escape character match only
    // themselves, on both databases.
    void likePatternsTakeTextLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "%" << QStringList{"G1"};
        QTest::newRow("underscore") << "_" << QStringList{"G2"};
        QTest::newRow("escape character") << "!" << QStringList{"G3"};
        QTest::newRow("plain") << "b" << QStringList{"G1", "G2", "G3", "G4"};
    }
    void likePatternsTakeTextLiterally()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        const char* names[][2] = {{"G1", "a%b"}, {"G2", "a_b"}, {"G3", "a!b"}, {"G4", "axb"}};
        for (const auto& n : names)
            db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName) VALUES (:i, :n)",
                      {{"i", n[0]}, {"n", n[1]}});
        QSqlQuery q = db().query("SELECT GoodsID FROM CK_Goods WHERE GoodsName LIKE :p ESCAPE '!'"
                                 " ORDER BY GoodsID",
                                 {{"p", LikeContaining(typed)}});
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        QCOMPARE(ids, found);
        QCOMPARE(LikeLiteral("a%_!"), QString("a!%!_!!"));
    }

    void cleanup() { m_app.reset(); }

    void moneyInWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << "0"
                              << "零元零角零分";
        QTest::newRow("ten") << "10"
                             << "壹拾零元零角零分";
        QTest::newRow("zeros keep their units") << "100.50"
                                                << "壹佰零拾零元伍角零分";
        QTest::newRow("cents only") << "0.05"
                                    << "零元零角伍分";
        QTest::newRow("thousands use 千") << "1234"
                                          << "壹千贰佰叁拾肆元零角零分";
        QTest::newRow("place 10 uses 十") << "1000000000"
                                          << "壹十零亿零千零佰零拾零万零千零佰零拾零元零角零分";
        QTest::newRow("beyond place 12 repeats 千")
            << "1234567890123.45"
            << "壹千贰千叁佰肆十伍亿陆千柒佰捌拾玖万零千壹佰贰拾叁元肆角伍分";
        QTest::newRow("rounded to cents") << "12.345"
                                          << "壹拾贰元叁角伍分";
        QTest::newRow("negative") << "-12.5"
                                  << "负壹拾贰元伍角零分";
        QTest::newRow("negative rounding to zero") << "-0.004"
                                                   << "零元零角零分";
    }
    void moneyInWords()
    {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        bool ok = false;
        const Money m = Money::fromString(amount, &ok);
        QVERIFY(ok);
        QCOMPARE(MoneyInWords(m), words);
    }

    // The one table of "HH:mm" cases: settings, the day start and shift times all read
    // times of day through normalizeTimeOfDay.
    void timeOfDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized"); // null: rejected
        QTest::addColumn<int>("minutes");        // of TimeToMinutes; -1: raises
        QTest::newRow("plain") << "08:30"
                               << "08:30" << 510;
        QTest::newRow("midnight") << "00:00"
                                  << "00:00" << 0;
        QTest::newRow("last minute") << "23:59"
                                     << "23:59" << 1439;
        QTest::newRow("blanks around") << "  06:00 "
                                       << "06:00" << 360;
        QTest::newRow("one-digit hour") << "8:30"
                                        << "08:30" << 510;
        QTest::newRow("one-digit hour, blanks") << " 6:00"
                                                << "06:00" << 360;
        // Blank is "not set": no time of day, but zero minutes for the durations.
        QTest::newRow("empty") << "" << QString() << 0;
        QTest::newRow("blank") << "   " << QString() << 0;
        QTest::newRow("hour 25") << "25:00" << QString() << -1;
        QTest::newRow("hour 24") << "24:00" << QString() << -1;
        QTest::newRow("minute 60") << "06:60" << QString() << -1;
        QTest::newRow("dash") << "06-00" << QString() << -1;
        QTest::newRow("one-digit minute") << "6:0" << QString() << -1;
        QTest::newRow("three-digit hour") << "008:30" << QString() << -1;
        QTest::newRow("seconds") << "06:00:00" << QString() << -1;
        QTest::newRow("letters") << "ab:cd" << QString() << -1;
        QTest::newRow("full-width digits") << "０８:３０" << QString() << -1;
        QTest::newRow("sign") << "+8:30" << QString() << -1;
    }
    void timeOfDay()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QFETCH(int, minutes);
        const std::optional<QString> read = normalizeTimeOfDay(text);
        QCOMPARE(read.has_value(), !normalized.isNull());
        if (read)
            QCOMPARE(*read, normalized);
        if (minutes < 0)
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TimeToMinutes(text));
        else
            QCOMPARE(TimeToMinutes(text), minutes);
    }

    void minutesBetween_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("minutes");
        QTest::newRow("across midnight") << "23:30"
                                         << "00:15" << 45;
        QTest::newRow("equal") << "08:00"
                               << "08:00" << 0;
        QTest::newRow("same day") << "08:00"
                                  << "09:30" << 90;
        QTest::newRow("evening to night") << "22:00"
                                          << "02:00" << 240;
        QTest::newRow("one-digit hour") << "8:30"
                                        << "10:00" << 90;
    }
    void minutesBetween()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, minutes);
        QCOMPARE(MinutesBetween(start, end), minutes);
    }

    void newGuidKey()
    {
        const QRegularExpression form("^[0-9A-F]{32}$");
        QSet<QString> seen;
        for (int i = 0; i < 100; ++i) {
            const QString key = NewGuidKey();
            QVERIFY2(form.match(key).hasMatch(), qPrintable(key));
            seen.insert(key);
        }
        QCOMPARE(seen.size(), 100);
    }

    void hasRight_data()
    {
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<bool>("paddedKey"); // the login row's key comes with trailing blanks
        QTest::addColumn<int>("moduleId");
        QTest::addColumn<bool>("granted");
        QTest::newRow("held") << QList<int>{101, 205} << false << 205 << true;
        QTest::newRow("not held") << QList<int>{101} << false << 205 << false;
        QTest::newRow("no rights rows") << QList<int>{} << false << 101 << false;
        QTest::newRow("padded key") << QList<int>{101} << true << 101 << true;
    }
    void hasRight()
    {
        QFETCH(QList<int>, rights);
        QFETCH(bool, paddedKey);
        QFETCH(int, moduleId);
        QFETCH(bool, granted);
        app().addOperator("0001", "甲", "pw", {moduleId}); // another operator's right
        const QString key = app().addOperator("0002", "乙", "pw", rights);
        app().ctx().pubDm().qryLogin.open(
            paddedKey
                ? "SELECT OpLsh || '   ' AS OpLsh, EmployeName FROM Sys_Account WHERE OpLsh = :k"
                : "SELECT OpLsh, EmployeName FROM Sys_Account WHERE OpLsh = :k",
            {{"k", key}});
        QCOMPARE(HasRight(app().ctx(), moduleId), granted);
        QVERIFY(!app().ctx().pubDm().qrySys_popedom.isOpen());
    }

    void hasRightErrorClosesQuery()
    {
        app().loginAs(app().addOperator("0001", "甲", "pw", {101}));
        db().exec("DROP TABLE Sys_popedom");
        QVERIFY_THROWS_EXCEPTION(DbError, HasRight(app().ctx(), 101));
        QVERIFY(!app().ctx().pubDm().qrySys_popedom.isOpen());
    }

    void checkRight()
    {
        app().loginAs(app().addOperator("0001", "甲", "pw", {101}));
        TFrmPub_UntLogoForm form(app().ctx());
        QVERIFY(form.CheckRight(101));
        QVERIFY(app().prompt.entries.isEmpty());
        QVERIFY(!form.CheckRight(102));
        QCOMPARE(app().prompt.texts(), QStringList{"没有权限,请与系统管理员联系!"});
        QCOMPARE(app().prompt.entries.first().icon, Prompt::Icon::Warning);
    }

    void postWithMessage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("new row") << "NEW"
                                 << "保存成功!";
        QTest::newRow("duplicate code and day") << "OLD"
                                                << "保存失败!";
    }
    void postWithMessage()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        addCounter("OLD", "7");
        Dataset ds;
        openCounters(ds);
        ds.append();
        for (auto [field, value] : {std::pair{"lshID", NewGuidKey()},
                                    {"LshCode", code},
                                    {"CurYear", QString("2024")},
                                    {"CurMonth", QString("03")},
                                    {"CurDay", QString("09")},
                                    {"CurLsh", QString("1")}})
            ds.setValue(field, value);
        PostWithMessage(app().ctx(), ds);
        QCOMPARE(app().prompt.texts(), QStringList{message});
        QCOMPARE(app().prompt.entries.first().icon, Prompt::Icon::Information);
        const bool saved = message == "保存成功!";
        QCOMPARE(ds.state(), saved ? Dataset::State::Browse : Dataset::State::Insert);
        QCOMPARE(ds.text("LshCode"), code); // a failed row keeps what the operator typed
        QCOMPARE(count("SELECT COUNT(*) FROM Sys_Maxlsh"), saved ? 2 : 1);
    }

    void postWithMessageFromBrowse()
    {
        addCounter("OLD", "7");
        Dataset ds;
        openCounters(ds);
        PostWithMessage(app().ctx(), ds);
        QCOMPARE(app().prompt.texts(), QStringList{"保存成功!"});
        QCOMPARE(ds.state(), Dataset::State::Browse);
    }

    void execSqlWithMessage_data()
    {
        QTest::addColumn<QString>("show");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("shown success") << "y" << true << QStringList{"操作成功!"};
        QTest::newRow("shown failure") << "y" << false << QStringList{"操作失败!"};
        QTest::newRow("silent success") << "n" << true << QStringList{};
        QTest::newRow("silent failure") << "n" << false << QStringList{};
        QTest::newRow("upper-case Y is silent") << "Y" << false << QStringList{};
    }
    void execSqlWithMessage()
    {
        QFETCH(QString, show);
        QFETCH(bool, valid);
        QFETCH(QStringList, messages);
        addCounter("OLD", "7");
        const QString sql = valid ? "UPDATE Sys_Maxlsh SET CurLsh = :n WHERE LshCode = :c"
                                  : "UPDATE NoSuchTable SET CurLsh = :n WHERE LshCode = :c";
        if (!valid) // the driver's own text reaches the log
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression("command failed: .*(no such table|does not "
                                                 "exist).*NoSuchTable",
                                                 QRegularExpression::DotMatchesEverythingOption));
        ExecSqlWithMessage(app().ctx(), sql, {{"n", "8"}, {"c", "OLD"}}, show);
        QCOMPARE(app().prompt.texts(), messages);
        QCOMPARE(db().scalar("SELECT CurLsh FROM Sys_Maxlsh").toString(),
                 QString(valid ? "8" : "7"));
    }

    void confirmDelete_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("aborted");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("empty: message, no question") << 0 << QList<bool>{} << false << 0;
        QTest::newRow("yes deletes") << 2 << QList<bool>{true} << false << 1;
        QTest::newRow("no aborts silently") << 2 << QList<bool>{false} << true << 2;
    }
    void confirmDelete()
    {
        QFETCH(int, rows);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, aborted);
        QFETCH(int, rowsLeft);
        for (int i = 0; i < rows; ++i)
            addCounter(QString("C%1").arg(i), "1");
        Dataset ds;
        openCounters(ds);
        for (bool a : answers)
            app().prompt.answer(a);
        bool threw = false;
        try {
            ConfirmDelete(app().ctx(), ds);
        } catch (const SilentAbort&) {
            threw = true;
        }
        QCOMPARE(threw, aborted);
        QCOMPARE(app().prompt.unexpectedQuestions, 0);
        QCOMPARE(app().prompt.entries.size(), 1);
        const auto& entry = app().prompt.entries.first();
        QCOMPARE(entry.text, QString(rows == 0 ? "资料库为空，不可删!" : "要删除该记录吗?"));
        QCOMPARE(entry.question, rows != 0);
        QCOMPARE(entry.icon, rows == 0 ? Prompt::Icon::Information : Prompt::Icon::None);
        QCOMPARE(count("SELECT COUNT(*) FROM Sys_Maxlsh"), rowsLeft);
        QCOMPARE(ds.rowCount(), rowsLeft);
    }

    void deleteWarehouseBill_data()
    {
        QTest::addColumn<QString>("audit");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("audited: refused unasked")
            << "y" << QList<bool>{} << QStringList{"单据为执行状态，不能删除!"} << false;
        QTest::newRow("no keeps") << "n" << QList<bool>{false} << QStringList{"要删除该单据吗?"}
                                  << false;
        QTest::newRow("yes deletes")
            << "n" << QList<bool>{true} << QStringList{"要删除该单据吗?"} << true;
    }
    void deleteWarehouseBill()
    {
        QFETCH(QString, audit);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, texts);
        QFETCH(bool, deleted);
        addBill("B1", audit, 3);
        addBill("B2", "n", 2);
        Dataset header;
        openBills(header);
        for (bool a : answers)
            app().prompt.answer(a);
        QCOMPARE(DeleteWarehouseBill(app().ctx(), header), deleted);
        QCOMPARE(app().prompt.texts(), texts);
        QCOMPARE(app().prompt.unexpectedQuestions, 0);
        QCOMPARE(app().prompt.entries.first().icon,
                 audit == "y" ? Prompt::Icon::Information : Prompt::Icon::Warning);
        QCOMPARE(linesOf("B1"), deleted ? 0 : 3);
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange WHERE BillID = 'B1'"), deleted ? 0 : 1);
        QCOMPARE(linesOf("B2"), 2);
        QCOMPARE(header.rowCount(), deleted ? 1 : 2);
        QCOMPARE(header.text("BillID"), QString(deleted ? "B2" : "B1"));
    }

    // The window read the bill unaudited; another station changed it before the delete.
    void deleteWarehouseBillChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("headersLeft");
        QTest::newRow("audited") << "UPDATE CK_GoodsChange SET isAudit = 'y' WHERE BillID = 'B1'"
                                 << "单据为执行状态，不能删除!" << 1;
        QTest::newRow("deleted") << "DELETE FROM CK_GoodsChange WHERE BillID = 'B1'"
                                 << "该记录已被其他站点修改,请核查!" << 0;
    }
    void deleteWarehouseBillChangedMeanwhile()
    {
        QFETCH(QString, other);
        QFETCH(QString, text);
        QFETCH(int, headersLeft);
        addBill("B1", "n", 3);
        Dataset header;
        openBills(header);
        db().exec(other);
        app().prompt.answer(true);
        QVERIFY(!DeleteWarehouseBill(app().ctx(), header));
        QCOMPARE(app().prompt.texts(), (QStringList{"要删除该单据吗?", text}));
        QCOMPARE(count("SELECT COUNT(*) FROM CK_GoodsChange WHERE BillID = 'B1'"), headersLeft);
        QCOMPARE(linesOf("B1"), 3);
        QCOMPARE(header.rowCount(), 1);
    }

    void deleteWarehouseBillEmpty()
    {
        Dataset header;
        openBills(header);
        QVERIFY(!DeleteWarehouseBill(app().ctx(), header));
        QCOMPARE(app().prompt.texts(), QStringList{"资料库为空，不可删!"});
        QCOMPARE(app().prompt.unexpectedQuestions, 0);
    }

    // When the header cannot be deleted, its lines must survive too.
    void deleteWarehouseBillIsAtomic()
    {
        addBill("B1", "n", 3);
        if (db().driver() == DbDriver::Sqlite) {
            db().exec("CREATE TRIGGER KeepBill BEFORE DELETE ON CK_GoodsChange "
                      "BEGIN SELECT RAISE(ABORT, 'bill is locked'); END");
        } else {
            db().exec("CREATE FUNCTION keep_bill() RETURNS trigger AS $$ BEGIN "
                      "RAISE EXCEPTION 'bill is locked'; END $$ LANGUAGE plpgsql");
            db().exec("CREATE TRIGGER KeepBill BEFORE DELETE ON CK_GoodsChange "
                      "FOR EACH ROW EXECUTE FUNCTION keep_bill()");
        }
        Dataset header;
        openBills(header);
        app().prompt.answer(true);
        QVERIFY_THROWS_EXCEPTION(DbError, DeleteWarehouseBill(app().ctx(), header));
        QCOMPARE(linesOf("B1"), 3);
        QCOMPARE(header.rowCount(), 1);
    }

    void applyInputMethod_data()
    {
        QTest::addColumn<QString>("shuRuFa");
        QTest::newRow("none") << "";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("set") << " 拼音 ";
    }
    void applyInputMethod()
    {
        QFETCH(QString, shuRuFa);
        const QString key = app().addOperator("0001", "甲", "pw");
        db().exec("UPDATE Sys_Account SET ShuRuFa = :s WHERE OpLsh = :k",
                  {{"s", shuRuFa}, {"k", key}});
        app().loginAs(key);

        TFrmPub_UntLogoForm form(app().ctx());
        auto* panel = new QFrame(&form); // controls inside panels belong to the window too
        auto* edit = new QLineEdit(panel);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        auto* memo = new QTextEdit(&form);
        auto* grid = new QTableView(panel);
        grid->setProperty("inputMethodName", "old");
        auto* combo = new QComboBox(&form);
        combo->setEditable(true);
        auto* spin = new QSpinBox(&form);
        auto* date = new QDateEdit(panel);
        auto* radio = new QRadioButton(&form);
        radio->setAttribute(Qt::WA_InputMethodEnabled, true);
        auto* button = new QPushButton(&form);
        const bool gridBefore = grid->testAttribute(Qt::WA_InputMethodEnabled);
        const bool buttonBefore = button->testAttribute(Qt::WA_InputMethodEnabled);

        form.ApplyInputMethod(&form);

        auto ime = [](QWidget* w) { return w->testAttribute(Qt::WA_InputMethodEnabled); };
        auto name = [](QWidget* w) { return w->property("inputMethodName"); };
        if (shuRuFa.trimmed().isEmpty()) { // nothing changes, not even the grids
            QVERIFY(!ime(edit));
            QVERIFY(!name(edit).isValid());
            QCOMPARE(ime(grid), gridBefore);
            QCOMPARE(name(grid).toString(), QString("old"));
            QVERIFY(ime(radio));
            return;
        }
        for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(memo)}) {
            QVERIFY(ime(w));
            QCOMPARE(name(w).toString(), QString("拼音"));
        }
        for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(combo),
                           static_cast<QWidget*>(spin), static_cast<QWidget*>(date),
                           static_cast<QWidget*>(radio)}) {
            QVERIFY2(!ime(w), w->metaObject()->className());
            QVERIFY2(!name(w).isValid(), w->metaObject()->className());
        }
        // A combo's own line edit belongs to the combo, not to the window's edits.
        QVERIFY(!name(combo->lineEdit()).isValid());
        QCOMPARE(ime(button), buttonBefore);
        QVERIFY(!name(button).isValid());
    }
};

KORVANE_TEST_CLASS(TstServices)
#include "tst_services.moc"
