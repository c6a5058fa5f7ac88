/*
 * Exercises the saving, listing and deleting of points cards and credit customers against a
 * head-office database. The tests seed rows with raw SQL, drive PointsCardLogic or
 * CreditCustomerLogic over two datasets, one for the card or customer row and one for its picture
 * row, and read the outcome back from the tables. Where a save is tested, the main row is listed
 * or appended first, then OpenCardImage opens the picture row, then the save runs. The last two
 * tests set a delete against a booking on the same code and compare what survives with the ledger.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/finance/FinanceDocument.h"
#include "backoffice/members/CreditCustomerLogic.h"
#include "backoffice/members/PointsCardLogic.h"
#include "services/CardRules.h"
#include "services/PasswordHash.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace korvane;
using namespace korvane::members;

// Qt Test calls init before and cleanup after each data row, so m_app is new for each of them. The
// counts over whole tables rely on that: rows left by an earlier test would break them.
class TstPointsCreditLogic : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> m_app;
    Db& ho() { return m_app->ctx().headOffice(); }
    // toInt turns a NULL or non-numeric result into 0 without an error, so a query that is
    // expected to yield 0 should not be able to return NULL by accident.
    int count(const QString& sql, const Params& p = {}) { return ho().scalar(sql, p).toInt(); }
    QString column(const QString& sql, const Params& p = {}) { return ho().scalar(sql, p).toString(); }

    // The chip number goes into CardCode, by which the logic finds the card, and the face number
    // into CardName. The insert bypasses PointsSaveCheck, so two cards with one face number can be
    // seeded. The branch is H1, the one the tests open their lists for.
    void addPointsCard(const QString& chip, const QString& face, int points = 0)
    {
        ho().exec("INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, ClientName, HotelID, CardTypeID, JiFen) "
                  "VALUES (:c, :f, '周美玲', 'H1', 'JF', :p)",
                  {{"c", chip}, {"f", face}, {"p", points}});
    }
    // The amount owed stays text, so 0.01 reaches the database without passing through a double.
    // MokuanID is left to the table's default, with which listFilters expects the customer to be
    // listed. The limit of 100000 is far above the 80 that checkoutMovement charges.
    void addCustomer(const QString& id, const QString& owed)
    {
        ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, HotelID, GuazhangMoney, LimitMoney) "
                  "VALUES (:i, '云泉商贸', 'H1', :o, 100000)",
                  {{"i", id}, {"o", owed}});
    }
    // The QFile goes out of scope on return, which flushes and closes it, so the bytes are on disk
    // before a caller hands the path on.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_app->programDir() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The moment is fixed so that numbers and dates derived from it are the same on each run. The
    // branch must stay H1 to agree with the seeded rows.
    SaveStamp stamp()
    {
        SaveStamp s;
        s.operatorName = "陈经理";
        s.hotelId = "H1";
        s.hotelName = "总店";
        s.mokuanId = "SN";
        s.businessDate = "2024-03-10";
        s.shiftName = "早班";
        s.at = QDateTime(QDate(2024, 3, 10), QTime(9, 30));
        return s;
    }
    // A movement of the checkout on the card: points on a points card, a charge on a
    // credit customer.
    MoveResult checkoutMovement(Db& db, const QString& kind, const QString& code)
    {
        // Runs on the connection passed in and not on ho(), because the race test calls it from a
        // station with its own Db.
        CardMovement m;
        m.kind = kind;
        m.cardCode = code;
        m.hotelId = "H1";
        m.at = QDateTime::currentDateTime();
        // Any kind other than the points card is booked as a charge of 80. Either movement leaves
        // something that must block a delete: points or a debt, besides the ledger row.
        if (kind == cardkind::JiFenCard) {
            m.opType = cardop::Points;
            m.points = Money::fromInt(5);
        } else {
            m.opType = cardop::Payment;
            m.value = Money::fromInt(80);
        }
        return MoveCardValue(db, m);
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        m_app->start();
        // A failed check in init makes Qt Test skip the test function, so no test runs against a
        // head office that did not open.
        QVERIFY(m_app->ctx().pubDm().openHeadOffice());
    }
    // Runs after a failed row too, so the next init does not meet the old application.
    void cleanup() { m_app.reset(); }

    // The face number belongs to one points card: a new card may not take it, a card keeps
    // its own, and a card changed onto another's number is refused.
    void faceNumberUniqueness_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("message");
        QTest::newRow("new card, taken face") << "N1" << "J0001" << true << false << "卡面编号重复,请重输!";
        QTest::newRow("new card, free face") << "N1" << "J0009" << true << false << "";
        // P1 already holds J0001 in the seed, so the look-up must leave out the card being edited.
        QTest::newRow("own face kept") << "P1" << "J0001" << false << true << "";
        QTest::newRow("changed to another's face") << "P1" << "J0002" << false << true << "卡面编号重复,请重输!";
        // P3 keeps its own J0003 here, but P4 is seeded with the same face. Leaving out the edited
        // card still finds P4, so the save is refused.
        QTest::newRow("face shared by two others") << "P3" << "J0003" << false << true << "卡面编号重复,请重输!";
        QTest::newRow("trimmed before the look-up") << "N1" << " J0002 " << true << false << "卡面编号重复,请重输!";
    }
    void faceNumberUniqueness()
    {
        QFETCH(QString, chip);
        QFETCH(QString, face);
        QFETCH(bool, isNew);
        QFETCH(bool, editing);
        QFETCH(QString, message);
        addPointsCard("P1", "J0001");
        addPointsCard("P2", "J0002");
        // P3 and P4 share a face on purpose; the check itself would not let this state arise.
        addPointsCard("P3", "J0003");
        addPointsCard("P4", "J0003");
        // The initializer is positional: holder, face, chip, type, password, repeated password.
        // The face and chip come in the opposite order to addPointsCard, and both are strings, so
        // a swap would compile.
        const CardSaveInput in{"李", face, chip, "JF", "", "", {}};
        QCOMPARE(PointsSaveCheck(ho(), in, isNew, editing), message);
    }

    // The checks before the face number, in the order the operator meets them.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        // Each row spoils one entry and leaves the others good, so the message can only come from
        // that entry. A single space counts as empty for face, chip and holder.
        QTest::newRow("no face") << " " << "N1" << "李" << "JF" << "" << "请输入卡面编号!";
        QTest::newRow("no chip") << "F1" << " " << "李" << "JF" << "" << "请输入卡芯编号!";
        QTest::newRow("no holder") << "F1" << "N1" << " " << "JF" << "" << "请输入客户姓名!";
        QTest::newRow("no type") << "F1" << "N1" << "李" << "" << "" << "请选择卡类型!";
        // The first password is fixed as empty in the input below, so a repeat of "x" alone makes
        // the two differ.
        QTest::newRow("passwords differ") << "F1" << "N1" << "李" << "JF" << "x" << "两次密码输入不等,请重输!";
    }
    void saveChecks()
    {
        QFETCH(QString, face);
        QFETCH(QString, chip);
        QFETCH(QString, holder);
        QFETCH(QString, type);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        const CardSaveInput in{holder, face, chip, type, "", repeat, {}};
        // No card is seeded, so the duplicate face message cannot get in the way of the one
        // expected.
        QCOMPARE(PointsSaveCheck(ho(), in, true, false), message);
    }

    // Discount rates lie within 0..1, whether typed as text or stored as numbers.
    void rateRange_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("refused");
        // Both ends of the range are allowed: 1 and 0 pass, while 1.01 and -0.1 are refused.
        QTest::newRow("1 is no discount") << "SNRate" << QVariant(1) << false;
        QTest::newRow("0 is free") << "KFRate" << QVariant("0") << false;
        QTest::newRow("0.85 typed") << "MZRate" << QVariant("0.85") << false;
        QTest::newRow("above 1") << "SNRate" << QVariant("1.5") << true;
        QTest::newRow("below 0") << "DTRate" << QVariant(-0.1) << true;
        QTest::newRow("general rate above 1") << "AgioRate" << QVariant("1.01") << true;
        // Text that is no number has to be refused; read as 0 it would pass as a valid rate.
        QTest::newRow("not a number") << "CYRate" << QVariant("abc") << true;
    }
    void rateRange()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, refused);
        Dataset card(&ho()), image(&ho());
        // The logic object is a temporary, but the row it appends stays in the dataset. The test
        // needs only that unsaved row to hold a rate, and nothing is written to the table.
        PointsCardLogic(card, image).AppendNewCard(stamp(), stamp().at);
        card.setValue(column, value);
        QCOMPARE(RateProblem(card, PointsRateColumns()).isEmpty(), !refused);
        // The credit check looks at AgioRate alone among the columns tried here. An SNRate of 1.5
        // is refused for a points card yet passes for a customer, while an AgioRate of 1.01 is
        // refused by both.
        QCOMPARE(CreditSaveCheck("云泉", card).isEmpty(), !(refused && column == "AgioRate"));
    }

    // Two empty password entries keep the stored one; a password typed twice is stored as
    // its hash.
    void passwordKeep()
    {
        addPointsCard("P1", "J0001");
        const QString stored = passwords::hash("123456");
        // There is no WHERE because P1 is the only card; the column reads further down rely on the
        // same.
        ho().exec("UPDATE HY_JFAgioCardDetail SET CardPassword = :p, RepeatPassword = :p", {{"p", stored}});
        Dataset card(&ho()), image(&ho());
        PointsCardLogic logic(card, image);
        logic.OpenList("H1");
        OpenCardImage(image, "P1", "JiFenCard");
        card.edit();
        // The changed phone shows that the save did write the row, so an unchanged password cannot
        // be explained by a save that did nothing.
        card.setValue("Phone", "13900000001");
        PointsCardLogic::Save s;
        s.chipNo = "P1";
        s.cardTypeName = "积分卡";
        s.stamp = stamp();
        // The password and repeat of the save are still unset here, which is the case of two empty
        // entries.
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
        QCOMPARE(column("SELECT CardPassword FROM HY_JFAgioCardDetail"), stored);
        QCOMPARE(column("SELECT Phone FROM HY_JFAgioCardDetail"), QString("13900000001"));
        // The same save is sent again with only the passwords filled in, so the changed hash comes
        // from them.
        s.password = s.repeat = "654321";
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
        const QString now = column("SELECT CardPassword FROM HY_JFAgioCardDetail");
        QVERIFY(now != stored && passwords::isHashed(now));
        QVERIFY(passwords::verifyHash(now, "654321"));
        // The repeat column must hold the very same text as the password column, not another hash
        // that would merely verify as well.
        QCOMPARE(column("SELECT RepeatPassword FROM HY_JFAgioCardDetail"), now);
    }

    // Points typed into the editor are a movement with its ledger row, not a column write;
    // points that would take the card below 0 leave card and ledger as they were.
    void typedPointsAreAMovement_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("fewer") << 25 << true;
        QTest::newRow("to zero") << 0 << true;
        // The seeded card has 40 points, so -1 asks for a movement of -41, one more than the card
        // can give.
        QTest::newRow("below zero") << -1 << false;
    }
    void typedPointsAreAMovement()
    {
        QFETCH(int, typed);
        QFETCH(bool, saved);
        addPointsCard("P1", "J0001", 40);
        Dataset card(&ho()), image(&ho());
        PointsCardLogic logic(card, image);
        logic.OpenList("H1");
        OpenCardImage(image, "P1", "JiFenCard");
        PointsCardLogic::Save s;
        s.chipNo = "P1";
        // This is the balance the card should end with, not the change: 25 typed on a card of 40
        // asks for a movement of -15.
        s.points = Money::fromInt(typed);
        s.stamp = stamp();
        QCOMPARE(logic.SaveCard(s), saved ? CardSaveOutcome::Saved : CardSaveOutcome::PointsBelowZero);
        QCOMPARE(count("SELECT JiFen FROM HY_JFAgioCardDetail"), saved ? typed : 40);
        // COALESCE gives a real 0 when no ledger row exists, as after the refused save. After a
        // good one the sum is the difference: 25 - 40 = -15, or 0 - 40 = -40.
        QCOMPARE(count("SELECT COALESCE(SUM(JiFenValue), 0) FROM HY_CardValueOpLog WHERE CardCode = 'P1' "
                       "AND OpTypeFlag = 'JF' AND CardTypeID = 'JiFenCard'"),
                 saved ? typed - 40 : 0);
    }

    // New rows of both kinds: a number typed after the pictures were chosen takes the
    // picture row with it, and the row the proposal named is never written.
    void picturesFollowLateNumber_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("points card") << QString(cardkind::JiFenCard);
        QTest::newRow("credit customer") << QString(cardkind::GuaZhang);
    }
    void picturesFollowLateNumber()
    {
        QFETCH(QString, kind);
        Dataset rows(&ho()), image(&ho());
        // Both logic objects share the two datasets, but each data row uses only the one that
        // matches its kind.
        PointsCardLogic points(rows, image);
        CreditCustomerLogic credit(rows, image);
        CardPictures pictures;
        // The three files have different contents, so a picture stored in the wrong column shows
        // up in the comparisons at the end.
        pictures.photoFile = writeFile("chosen.jpg", "PHOTO");
        pictures.signatureFile = writeFile("sign.jpg", "SIGN");
        pictures.fingerFiles[0] = writeFile("N9One.Jpg", "FINGER1");
        // The proposed number is this moment written as year, month, day, hour, minute and second
        // in two digits each: 24 03 10 09 30 05. The seconds are set so that the last pair is
        // tested as well.
        const QDateTime at(QDate(2024, 3, 10), QTime(9, 30, 5));
        CardSaveOutcome outcome;
        if (kind == cardkind::JiFenCard) {
            points.AppendNewCard(stamp(), at);
            QCOMPARE(rows.text("CardCode"), QString("240310093005"));
            // The picture row is opened under the proposed number before N9 is given, which is the
            // order the test is about. Opening it after the number was known would prove nothing.
            OpenCardImage(image, rows.text("CardCode"), kind);
            rows.setValue("ClientName", "李");
            PointsCardLogic::Save s;
            s.chipNo = "N9";
            s.pictures = pictures;
            s.stamp = stamp();
            outcome = points.SaveCard(s);
        } else {
            credit.AppendNewCustomer(stamp(), at);
            QCOMPARE(rows.text("WldwID"), QString("240310093005"));
            OpenCardImage(image, rows.text("WldwID"), kind);
            rows.setValue("UnitName", "云泉");
            outcome = credit.SaveCustomer({"N9", pictures});
        }
        QCOMPARE(outcome, CardSaveOutcome::Saved);
        // The picture row must have moved to N9, leaving none behind under the proposed number.
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardImage WHERE CardCode = '240310093005'"), 0);
        // Filtering by CardGroupID as well checks that the row was stored under the right kind,
        // since a picture row is identified by code and kind together.
        QSqlQuery q = ho().query("SELECT PhotoImg, UnderWriteImg, ZhiWenOneImg FROM HY_CardImage "
                                 "WHERE CardCode = 'N9' AND CardGroupID = :g",
                                 {{"g", kind}});
        // The query has to be moved onto its first row before value() can be read.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toByteArray(), QByteArray("PHOTO"));
        QCOMPARE(q.value(1).toByteArray(), QByteArray("SIGN"));
        QCOMPARE(q.value(2).toByteArray(), QByteArray("FINGER1"));
    }

    // A taken number refuses the save as a duplicate; the card row and the picture row
    // are one transaction, and the rows stay in insert for another number.
    void duplicateNumber_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("points card") << QString(cardkind::JiFenCard);
        QTest::newRow("credit customer") << QString(cardkind::GuaZhang);
    }
    void duplicateNumber()
    {
        QFETCH(QString, kind);
        const bool isPoints = kind == cardkind::JiFenCard;
        const QString table = isPoints ? "HY_JFAgioCardDetail" : "HY_QianYueKF";
        if (isPoints)
            addPointsCard("K1", "J0001");
        else
            addCustomer("K1", "0");
        Dataset rows(&ho()), image(&ho());
        PointsCardLogic points(rows, image);
        CreditCustomerLogic credit(rows, image);
        // Each call sends a new save with just another number, while the datasets keep their state
        // from one call to the next. No holder name is given for a points card: the entry checks
        // are in PointsSaveCheck, and SaveCard does not repeat them.
        auto save = [&](const QString& number) {
            if (isPoints) {
                PointsCardLogic::Save s;
                s.chipNo = number;
                s.stamp = stamp();
                return points.SaveCard(s);
            }
            return credit.SaveCustomer({number, {}});
        };
        if (isPoints)
            points.AppendNewCard(stamp(), stamp().at);
        else
            credit.AppendNewCustomer(stamp(), stamp().at);
        // The picture row is opened under the taken number K1, so the later save as K2 must also
        // carry it over to the new number.
        OpenCardImage(image, "K1", kind);
        QCOMPARE(save("K1"), CardSaveOutcome::DuplicateKey);
        // The second save depends on this: it runs without another append, so the row must still
        // be waiting for insert.
        QCOMPARE(rows.state(), Dataset::State::Insert);
        QCOMPARE(count(QString("SELECT COUNT(*) FROM %1").arg(table)), 1);
        // The seeded K1 has no picture row, so any row found here would have been left by the
        // refused save.
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardImage"), 0);
        QCOMPARE(save("K2"), CardSaveOutcome::Saved);
        QCOMPARE(count(QString("SELECT COUNT(*) FROM %1").arg(table)), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardImage WHERE CardCode = 'K2' AND CardGroupID = :g", {{"g", kind}}),
                 1);
    }

    // A saved new customer is one of the back office's customers in use: the list and the
    // checkouts find it.
    void newCustomerIsListed()
    {
        Dataset rows(&ho()), image(&ho());
        CreditCustomerLogic logic(rows, image);
        logic.AppendNewCustomer(stamp(), stamp().at);
        OpenCardImage(image, "GZ9", cardkind::GuaZhang);
        rows.setValue("UnitName", "江城建设");
        QCOMPARE(logic.SaveCustomer({"GZ9", {}}), CardSaveOutcome::Saved);
        // The stamp passed to the append carries the module SN, yet the stored value must not
        // contain it. The list filters on MokuanID, so a customer stored under SN would be saved
        // but not shown.
        QCOMPARE(column("SELECT MokuanID || isBlankOut FROM HY_QianYueKF WHERE WldwID = 'GZ9'"), QString("Bamn"));
        // Opening the list again replaces the row just saved in memory with what the database
        // returns through the list's filter.
        logic.OpenList("H1");
        QVERIFY(rows.locate("WldwID", "GZ9"));
        const QList<CreditCustomerRecord> inUse = CreditCustomersInUse(ho());
        // This look-up takes no branch and runs a query of its own, so it is checked apart from
        // the list.
        QVERIFY(std::any_of(inUse.begin(), inUse.end(), [](const auto& c) { return c.wldwId == "GZ9"; }));
    }

    // The list shows the back office's customers of the operator's branch only.
    void listFilters()
    {
        addCustomer("A1", "0");
        addCustomer("A2", "0");
        addCustomer("A3", "0");
        // A2 and A3 each differ from A1 in one column only, so dropping either condition from the
        // list would give two rows instead of one.
        ho().exec("UPDATE HY_QianYueKF SET MokuanID = 'SN' WHERE WldwID = 'A2'");
        ho().exec("UPDATE HY_QianYueKF SET HotelID = 'H2' WHERE WldwID = 'A3'");
        Dataset rows(&ho()), image(&ho());
        CreditCustomerLogic(rows, image).OpenList("H1");
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.text("WldwID"), QString("A1"));
    }

    // The delete's own condition decides: a debt of any size, an advance paid, points or a
    // ledger row keep the row; otherwise it goes with its picture row.
    void deleteConditions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("customer at 0") << QString(cardkind::GuaZhang) << "0" << true;
        QTest::newRow("customer owes 0.01") << QString(cardkind::GuaZhang) << "0.01" << false;
        // Money in the customer's favour blocks the delete just as a debt does, and is reported
        // with the same OwesMoney outcome.
        QTest::newRow("customer paid 2000 in advance") << QString(cardkind::GuaZhang) << "advance" << false;
        QTest::newRow("points card empty") << QString(cardkind::JiFenCard) << "0" << true;
        QTest::newRow("points card with points") << QString(cardkind::JiFenCard) << "12" << false;
        QTest::newRow("points card with ledger") << QString(cardkind::JiFenCard) << "ledger" << false;
    }
    void deleteConditions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, setup);
        QFETCH(bool, deleted);
        Dataset rows(&ho()), image(&ho());
        // The picture row is put in for every case, so the count at the end can tell a delete that
        // took it along from one that left it.
        ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID) VALUES ('K1', :g)", {{"g", kind}});
        if (kind == cardkind::GuaZhang) {
            addCustomer("K1", setup == "advance" ? "0" : setup);
            // The customer has to exist before the advance is booked, and starts at 0 so that only
            // the advance can hold the row.
            if (setup == "advance")
                MoveCreditPrepayment(ho(), "CWD1", "K1", Money::fromInt(2000));
            CreditCustomerLogic logic(rows, image);
            logic.OpenList("H1");
            QCOMPARE(logic.DeleteCustomer("K1"), deleted ? CreditCustomerLogic::DeleteOutcome::Deleted
                                                        : CreditCustomerLogic::DeleteOutcome::OwesMoney);
            QCOMPARE(count("SELECT COUNT(*) FROM HY_QianYueKF"), deleted ? 0 : 1);
            // A number that no customer has is reported as Gone, so a caller can tell it from a
            // delete that did its work.
            QCOMPARE(logic.DeleteCustomer("GONE"), CreditCustomerLogic::DeleteOutcome::Gone);
        } else {
            // The ledger case starts with 0 points, so only the ledger row added next can keep the
            // card.
            addPointsCard("K1", "J1", setup == "ledger" ? 0 : setup.toInt());
            if (setup == "ledger")
                ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardCode, CardTypeID, OpTypeFlag) "
                          "VALUES ('L1', 'K1', 'JiFenCard', 'XF')");
            PointsCardLogic logic(rows, image);
            logic.OpenList("H1");
            // Asked before the delete, while the card still exists; the answer must agree with
            // what the delete then decides.
            QCOMPARE(logic.HoldsValue("K1"), !deleted);
            QCOMPARE(logic.DeleteCard("K1"), deleted ? PointsCardLogic::DeleteOutcome::Deleted
                                                    : PointsCardLogic::DeleteOutcome::HoldsValue);
            QCOMPARE(count("SELECT COUNT(*) FROM HY_JFAgioCardDetail"), deleted ? 0 : 1);
        }
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardImage"), deleted ? 0 : 1);
        // The open list must follow the delete without being opened again.
        QCOMPARE(rows.rowCount(), deleted ? 0 : 1);
    }

    // A checkout books on the card while the back office deletes it: either the movement
    // lands and the card stays, or the card goes and the movement finds nothing. Never a
    // ledger row of a deleted card.
    void deleteRacesCheckout_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("points card") << QString(cardkind::JiFenCard);
        QTest::newRow("credit customer") << QString(cardkind::GuaZhang);
    }
    void deleteRacesCheckout()
    {
        QFETCH(QString, kind);
        const int rounds = 20;
        const bool isPoints = kind == cardkind::JiFenCard;
        // The first function is the work of each station in a round, the second seeds the round
        // and the third checks it once both stations are done.
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& db, int station, int round) -> QString {
                const QString code = QString("R%1").arg(round);
                // Station 0 is the checkout and the other station the back office.
                if (station == 0)
                    return checkoutMovement(db, kind, code).ok() ? "moved" : "no card";
                // The datasets are built on the station's own connection, so the two sides meet
                // only in the database. No list is opened: the delete works from the code alone.
                Dataset rows(&db), image(&db);
                if (isPoints)
                    return PointsCardLogic(rows, image).DeleteCard(code) == PointsCardLogic::DeleteOutcome::Deleted
                               ? "deleted"
                               : "kept";
                return CreditCustomerLogic(rows, image).DeleteCustomer(code) ==
                               CreditCustomerLogic::DeleteOutcome::Deleted
                           ? "deleted"
                           : "kept";
            },
            [&](int round) {
                // Each round has a code of its own, R0 to R19, so ledger rows of earlier rounds do
                // not enter its counts.
                const QString code = QString("R%1").arg(round);
                if (isPoints)
                    addPointsCard(code, "F" + code);
                else
                    addCustomer(code, "0");
            },
            [&](int round) {
                const QString code = QString("R%1").arg(round);
                const int cards = isPoints ? count("SELECT COUNT(*) FROM HY_JFAgioCardDetail WHERE CardCode = :c",
                                                   {{"c", code}})
                                           : count("SELECT COUNT(*) FROM HY_QianYueKF WHERE WldwID = :c", {{"c", code}});
                const int ledger = count("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardCode = :c", {{"c", code}});
                // Both counts are 1 when the movement won and 0 when the delete won. A ledger of 1
                // with no card is the orphan the test looks for; a card without a ledger row means
                // that neither side did its work.
                QCOMPARE(ledger, cards);
            });
        QCOMPARE(test::Race::count(results, "moved") + test::Race::count(results, "no card"), rounds);
        // Each movement that landed must pair with a refused delete. If 13 of the 20 rounds moved,
        // 13 deletes were refused and the other 7 removed the card.
        QCOMPARE(test::Race::count(results, "moved"), test::Race::count(results, "kept"));
    }

    // Finance books an advance while the back office deletes the customer: either the
    // advance lands and the customer stays, or the customer goes and the advance finds
    // nobody. Never an advance of a deleted customer.
    void deleteRacesAdvance()
    {
        const int rounds = 20;
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& db, int station, int round) -> QString {
                const QString code = QString("R%1").arg(round);
                if (station == 0) {
                    try {
                        // The advance is booked inside a transaction opened here, and counts as
                        // paid only after the commit. When the booking throws, the commit is
                        // skipped.
                        Db::Transaction tx(db);
                        // The document number is built from the code, such as CWR3 for round 3, so
                        // it differs from round to round. A missing customer is reported by an
                        // exception here, whereas MoveCardValue returns a result to be asked.
                        MoveCreditPrepayment(db, "CW" + code, code, Money::fromInt(2000));
                        tx.commit();
                        return "paid";
                    } catch (const DbError&) {
                        return "no customer";
                    }
                }
                Dataset rows(&db), image(&db);
                return CreditCustomerLogic(rows, image).DeleteCustomer(code) ==
                               CreditCustomerLogic::DeleteOutcome::Deleted
                           ? "deleted"
                           : "kept";
            },
            [&](int round) { addCustomer(QString("R%1").arg(round), "0"); },
            [&](int round) {
                const Params c{{"c", QString("R%1").arg(round)}};
                const int customers = count("SELECT COUNT(*) FROM HY_QianYueKF WHERE WldwID = :c", c);
                // Advances are logged in a table other than the card ledger, with the customer's
                // number in ChargeLsh.
                const int advances = count("SELECT COUNT(*) FROM HY_CardGzCheckLog WHERE ChargeLsh = :c", c);
                QCOMPARE(advances, customers);
            });
        QCOMPARE(test::Race::count(results, "paid") + test::Race::count(results, "no customer"), rounds);
        // As with the checkout, the number of advances that landed must equal the number of
        // deletes refused.
        QCOMPARE(test::Race::count(results, "paid"), test::Race::count(results, "kept"));
    }
};

KORVANE_TEST_CLASS(TstPointsCreditLogic)
#include "tst_pointscreditlogic.moc"
