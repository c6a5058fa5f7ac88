/*
 * Tests the card logic against real tables: init starts the application anew, opens the head
 * office and adds two cards, and cleanup drops it again. A typical test binds one dataset to the
 * card row and one to the picture row, lets a logic class open or append them, changes them as the
 * editor would, and saves or deletes. The result is mostly read back with plain SQL, because a
 * dataset could still show values that never reached the table. The race tests give each station a
 * connection of its own and check after a round that the tables agree. A slot ending in _data
 * supplies the rows for the test it is named after.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/members/CardQuery.h"
#include "backoffice/members/CreditCustomerLogic.h"
#include "backoffice/members/PointsCardLogic.h"
#include "backoffice/members/StoredCardLogic.h"
#include "services/CardRules.h"
#include "services/PasswordHash.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace korvane;
using namespace korvane::members;

// QtTest runs init before and cleanup after each data row, not just each function, so no row sees
// the cards another row has saved or deleted.
class TstStoredCardLogic : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> m_app;
    // Looked up through m_app at each call, because init replaces the application and a reference
    // kept from an earlier test would dangle.
    Db& ho() { return m_app->ctx().headOffice(); }

    QString column(const QString& sql, const Params& p = {}) { return ho().scalar(sql, p).toString(); }
    // toInt gives 0 for a value that is no number, so an expected 0 is only meaningful when the
    // statement is a COUNT, which returns a row in any case.
    int count(const QString& sql, const Params& p = {}) { return ho().scalar(sql, p).toInt(); }

    // The state goes into isBlankOut: n is a card in use, y a disabled one, d a pre-issued one not
    // yet handed out. The amount is written to two columns, SumMoney and QtdXfMoney, through the
    // one placeholder. No ledger row is written, so a test that needs the credit's history inserts
    // it itself.
    void addCard(const QString& chip, const QString& face, const QString& state = "n",
                 const QString& money = "0", const QString& points = "0")
    {
        ho().exec("INSERT INTO HY_Member (MemberID, CardName, MemberName, HotelID, CardTypeID, "
                  "isBlankOut, SumMoney, JiFen, QtdXfMoney) VALUES (:c, :f, '王丽', 'H1', 'T1', :s, :m, :p, :m)",
                  {{"c", chip}, {"f", face}, {"s", state}, {"m", money}, {"p", points}});
    }
    // Takes the connection as an argument so that a test can book from a second connection, or
    // from a race station, while ho() is busy with the editor's side.
    MoveResult topUp(Db& db, const QString& chip, const QString& amount)
    {
        CardMovement m;
        m.kind = cardkind::IdCard;
        m.cardCode = chip;
        m.opType = cardop::Credit;
        m.value = Money::fromString(amount);
        m.hotelId = "H1";
        m.at = QDateTime::currentDateTime();
        return MoveCardValue(db, m);
    }
    // An existing file of that name is truncated. The content is complete for the caller because
    // the QFile is closed when it goes out of scope on return.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_app->programDir() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The date, time, shift and operator are fixed, so activation can compare the ledger columns
    // with literal values.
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
    // The list of the branch opened on one card, in edit, as the editor leaves it.
    void openOn(Dataset& member, Dataset& image, const QString& chip)
    {
        // The logic object is a temporary. What it leaves behind is in the two datasets, and the
        // test builds its own logic object over the same rows afterwards.
        StoredCardLogic(member, image).OpenList("H1");
        // A failing QVERIFY returns from this helper only. The calling test goes on, with the
        // failure recorded and the picture row not opened.
        QVERIFY(member.locate("MemberID", chip));
        OpenCardImage(image, chip, "IdCard");
    }
    // Fields that are not set here keep their defaults, so each test sets just the password,
    // points, pictures or activation it is about.
    StoredCardLogic::Save saveOf(const QString& chip)
    {
        StoredCardLogic::Save s;
        s.chipNo = chip;
        s.cardTypeName = "金卡";
        s.stamp = stamp();
        return s;
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        m_app->start();
        // The connection must be open before the first addCard, which writes through it.
        QVERIFY(m_app->ctx().pubDm().openHeadOffice());
        addCard("M1", "F1");
        // The disabled card holds face number F2, so the face checks can meet a number that is
        // taken by a card no longer in use.
        addCard("M2", "F2", "y");
    }
    // Runs after a failed test too. The datasets are locals of the test and are gone by now, so
    // none of them outlives the connection it points to.
    void cleanup() { m_app.reset(); }

    // Each list shows the operator's branch and no other, also not a branch whose code
    // contains this one's.
    void listsOneBranch_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("stored-value cards") << "HY_Member"
                                            << "MemberID";
        QTest::newRow("attached cards") << "HY_AttachCard"
                                        << "CardCode";
        QTest::newRow("points cards") << "HY_JFAgioCardDetail"
                                      << "CardCode";
        QTest::newRow("credit customers") << "HY_QianYueKF"
                                          << "WldwID";
    }
    void listsOneBranch()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        // 101 ends in 01 and 010 begins with it. A condition that looks for 01 anywhere in the
        // code would list K01, K101 and K010, where only K01 is expected.
        for (const char* branch : {"01", "101", "010"}) {
            // The table and key names come from the rows above.
            const QString sql = "INSERT INTO " + table + " (" + key + ", HotelID" +
                                (table == "HY_QianYueKF" ? ", MokuanID) VALUES (:k, :h, 'Bam')"
                                                         : ") VALUES (:k, :h)");
            ho().exec(sql, {{"k", QString("K") + branch}, {"h", branch}});
        }
        Dataset list(&ho()), image(&ho());
        // The last branch takes whatever table was not named before it, so a new data row needs
        // its own branch here or it would be run as credit customers.
        if (table == "HY_Member")
            StoredCardLogic(list, image).OpenList("01");
        else if (table == "HY_AttachCard")
            AttachCardLogic(list, image).OpenList("01");
        else if (table == "HY_JFAgioCardDetail")
            PointsCardLogic(list, image).OpenList("01");
        else
            CreditCustomerLogic(list, image).OpenList("01");
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.text(key), QString("K01"));
    }

    // The save checks in their order: the first failing one speaks.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<int>("mode"); // 0 new, 1 edited, 2 neither
        QTest::addColumn<QString>("message");
        // Every field is at fault here, so the message shows that the holder is checked first. The
        // next rows fill one field more each and meet the next check.
        QTest::newRow("all empty") << " " << "" << "" << "" << "" << "" << 0 << "请输入客户姓名!";
        QTest::newRow("no face") << "李" << " " << "" << "" << "" << "" << 0 << "请输入卡面编号!";
        QTest::newRow("no chip") << "李" << "F9" << " " << "" << "" << "" << 0 << "请输入卡芯编号!";
        // The passwords differ as well, but the missing card type is reported because its check
        // comes before theirs.
        QTest::newRow("no type") << "李" << "F9" << "N9" << "" << "1" << "2" << 0 << "请选择卡类型!";
        QTest::newRow("passwords differ") << "李" << "F9" << "N9" << "T1" << "1" << "2" << 0
                                          << "两次密码输入不等,请重输!";
        // Both entries are 1 once trimmed. An empty message means the card may be saved.
        QTest::newRow("passwords equal trimmed") << "李" << "F9" << "N9" << "T1" << " 1" << "1 " << 0 << "";
        QTest::newRow("new, face in use") << "李" << "F1" << "N9" << "T1" << "" << "" << 0
                                          << "卡面编号重复,请重输!";
        // M2 is disabled and still keeps its face number, and the trailing space does not make F2
        // a different number.
        QTest::newRow("new, face of a disabled card") << "李" << "F2 " << "N9" << "T1" << "" << "" << 0
                                                      << "卡面编号重复,请重输!";
        // F1 is found in the table, but on the edited card itself, which is no conflict. In the
        // next row F2 is found on M2 and is refused.
        QTest::newRow("edited, own face") << "李" << "F1" << "M1" << "T1" << "" << "" << 1 << "";
        QTest::newRow("edited, other card's face") << "李" << "F2" << "M1" << "T1" << "" << "" << 1
                                                   << "卡面编号重复,请重输!";
        // The same input as the row before passes, because the face number is looked up only for a
        // new or an edited card.
        QTest::newRow("neither new nor edited") << "李" << "F2" << "M1" << "T1" << "" << "" << 2 << "";
    }
    void saveChecks()
    {
        QFETCH(QString, holder);
        QFETCH(QString, face);
        QFETCH(QString, chip);
        QFETCH(QString, type);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(int, mode);
        QFETCH(QString, message);
        // The struct is filled by position, and its last member is the main card's number, which
        // only attached cards have. Mode 2 makes both flags false.
        CardSaveInput in{holder, face, chip, type, password, repeat, {}};
        QCOMPARE(MemberSaveCheck(ho(), in, mode == 0, mode == 1), message);
    }

    void editedFaceShared()
    {
        // Two cards already sharing a face number: editing either is refused.
        addCard("M3", "F1");
        // Unlike the row for a card's own face, F1 now stands on two cards. That M1 is one of them
        // does not excuse the other, so leaving the number as it was is refused too.
        CardSaveInput in{"李", "F1", "M1", "T1", "", "", {}};
        QCOMPARE(MemberSaveCheck(ho(), in, false, true), QString("卡面编号重复,请重输!"));
    }

    void attachChecks_data()
    {
        // Each refused row has one fault, so these rows fix the message of each check but not the
        // order of the checks.
        QTest::addColumn<QStringList>("fields"); // holder, main, face, chip, type, pw, repeat
        QTest::addColumn<QString>("message");
        QTest::newRow("holder") << QStringList{"", "M1", "A", "A1", "T1", "", ""} << "请输入客户姓名!";
        QTest::newRow("main") << QStringList{"李", " ", "A", "A1", "T1", "", ""} << "请输入正卡卡号!";
        QTest::newRow("face") << QStringList{"李", "M1", "", "A1", "T1", "", ""} << "请输入卡面编号!";
        QTest::newRow("chip") << QStringList{"李", "M1", "A", "", "T1", "", ""} << "请输入副卡卡芯编号!";
        QTest::newRow("type") << QStringList{"李", "M1", "A", "A1", "", "", ""} << "请选择卡类型!";
        QTest::newRow("passwords") << QStringList{"李", "M1", "A", "A1", "T1", "1", ""}
                                   << "两次密码输入不等,请重输!";
        // F1 is the face number of M1 and passes: AttachSaveCheck is given no database and cannot
        // look for duplicates.
        QTest::newRow("ok, face shared") << QStringList{"李", "M1", "F1", "A1", "T1", "", ""} << "";
    }
    void attachChecks()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        // The order differs from the list above. The main card's number is second there and last
        // in the struct.
        CardSaveInput in{fields[0], fields[2], fields[3], fields[4], fields[5], fields[6], fields[1]};
        QCOMPARE(AttachSaveCheck(in), message);
    }

    void passwords_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expect"); // keep, hash, same
        // QtTest calls a data function before init, when there is no application yet, so the rows
        // may use only code that works without the database. Hashing does.
        const QString h = passwords::hash("1234");
        // Two blanks count as no entry, so the stored hash stays.
        QTest::newRow("empty keeps") << h << "  " << "keep";
        QTest::newRow("typed is hashed") << h << "5678" << "hash";
        // The typed text is itself a hash and must come back unchanged. Hashing it once more would
        // give a value against which 1234 no longer verifies.
        QTest::newRow("a hash is not hashed again") << "" << h << "same";
    }
    void passwords()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, expect);
        const QString result = PasswordToStore(typed, stored);
        if (expect == "keep")
            QCOMPARE(result, stored);
        else if (expect == "same")
            QCOMPARE(result, typed);
        else
            QVERIFY(passwords::verifyHash(result, typed.trimmed()));
    }

    // Saved through the editor's rows: the password typed twice, then kept by two empty entries.
    void passwordKeptOnSave()
    {
        Dataset member(&ho()), image(&ho());
        openOn(member, image, "M1");
        StoredCardLogic logic(member, image);
        auto s = saveOf("M1");
        s.password = s.repeat = "8888";
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
        const QString stored = column("SELECT MemberPassword FROM HY_Member WHERE MemberID = 'M1'");
        QVERIFY(passwords::verifyHash(stored, "8888"));
        // Two empty entries are equal, so they mean no new password rather than an empty one.
        s.password = s.repeat = "";
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
        // The stored text must be identical, not just still valid for 8888, which shows that the
        // hash was left alone.
        QCOMPARE(column("SELECT MemberPassword FROM HY_Member WHERE MemberID = 'M1'"), stored);
    }

    void cardImageFileNames_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("name");
        // The extension is .jpg without a suffix and .Jpg with one. The difference matters where
        // file names are case-sensitive.
        QTest::newRow("photo") << "240310093000" << "" << "/tmp/img/240310093000.jpg";
        QTest::newRow("finger") << " -12345 " << "Two" << "/tmp/img/-12345Two.Jpg";
        // The name would lead out of the image directory: /tmp/img/../x.jpg is /tmp/x.jpg. An
        // empty result tells the caller that there is no usable file name for this number.
        QTest::newRow("path in the number") << "../x" << "" << "";
        QTest::newRow("drive") << "C:\\x" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void cardImageFileNames()
    {
        QFETCH(QString, chip);
        QFETCH(QString, suffix);
        QFETCH(QString, name);
        QCOMPARE(CardImageFile("/tmp/img", chip, suffix), name);
    }

    // A new card whose chip number was typed after the photo was chosen: the picture row
    // is stored under the final number, and nothing under the proposal.
    void picturesFollowLateChip()
    {
        Dataset member(&ho()), image(&ho());
        StoredCardLogic logic(member, image);
        logic.AppendNewCard(stamp(), QDateTime(QDate(2024, 3, 10), QTime(9, 30, 5)));
        // The proposed number is the given time as yyMMddHHmmss: 2024-03-10 09:30:05 becomes
        // 240310093005.
        QCOMPARE(member.text("MemberID"), QString("240310093005"));
        // The picture row is opened under the proposal, as happens when the photo is chosen first.
        // The save below must therefore move two rows to N9, the card's and the picture's.
        OpenCardImage(image, member.text("MemberID"), "IdCard");
        member.setValue("MemberName", "李");
        member.setValue("CardName", "F9");
        auto s = saveOf("N9");
        s.pictures.photoFile = writeFile("chosen.jpg", "PHOTO");
        // The finger files are indexed from 0, so index 1 is the second finger and ends up in
        // ZhiWenTwoImg.
        s.pictures.fingerFiles[1] = writeFile("N9Two.Jpg", "FINGER2");
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardImage WHERE CardCode = '240310093005'"), 0);
        QCOMPARE(ho().scalar("SELECT PhotoImg FROM HY_CardImage WHERE CardCode = 'N9' AND CardGroupID = 'IdCard'")
                     .toByteArray(),
                 QByteArray("PHOTO"));
        QCOMPARE(ho().scalar("SELECT ZhiWenTwoImg FROM HY_CardImage WHERE CardCode = 'N9'").toByteArray(),
                 QByteArray("FINGER2"));
        QCOMPARE(column("SELECT MemberName FROM HY_Member WHERE MemberID = 'N9'"), QString("李"));
    }

    // The picture row fails after the card row was written: nothing of the card is stored,
    // and the rows stay in edit for another try.
    void failureAfterCardRowSavesNothing()
    {
        // A picture row left under N9 without a card. The card row itself can be inserted, and the
        // collision comes only with the picture.
        ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID) VALUES ('N9', 'IdCard')");
        Dataset member(&ho()), image(&ho());
        StoredCardLogic logic(member, image);
        logic.AppendNewCard(stamp(), QDateTime(QDate(2024, 3, 10), QTime(9, 30, 5)));
        OpenCardImage(image, member.text("MemberID"), "IdCard");
        member.setValue("MemberName", "李");
        auto s = saveOf("N9");
        // Points on the new card would book a ledger row, so the empty ledger below shows that
        // this part of the save left nothing behind either.
        s.points = Money::fromString("50");
        // The outcome is the same as for a chip number already used by a card, so the caller
        // cannot tell from it which of the two tables refused.
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::DuplicateKey);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_Member WHERE MemberID = 'N9'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), 0);
        // If the dataset had left insert mode, the second SaveCard would have no new row to store
        // and the operator's entries would be lost.
        QCOMPARE(member.state(), Dataset::State::Insert);
        // Removing the stale row lets the same save through.
        ho().exec("DELETE FROM HY_CardImage WHERE CardCode = 'N9'");
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_Member WHERE MemberID = 'N9'"), 1);
    }

    void duplicateChipNumber()
    {
        Dataset member(&ho()), image(&ho());
        StoredCardLogic logic(member, image);
        logic.AppendNewCard(stamp(), QDateTime::currentDateTime());
        OpenCardImage(image, member.text("MemberID"), "IdCard");
        // Neither holder nor face number is set, and the save still gets as far as the key:
        // SaveCard does not repeat the checks for empty fields, which MemberSaveCheck makes
        // beforehand.
        QCOMPARE(logic.SaveCard(saveOf("M1")), CardSaveOutcome::DuplicateKey);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_Member"), 2);
    }

    // A desk tops the card up while the back office edits the holder: the save keeps the
    // money, and is refused when the same column was changed elsewhere.
    void topUpDuringEditSurvives()
    {
        Dataset member(&ho()), image(&ho());
        openOn(member, image, "M1");
        member.edit();
        // Only Phone is changed. The dataset still holds SumMoney as it was read, 0, and does not
        // learn of the top-up that follows.
        member.setValue("Phone", "13900000000");
        // A second connection stands for the desk, so the top-up goes past the editor's dataset.
        Db other;
        other.open(ho().settings());
        QVERIFY(topUp(other, "M1", "300").ok());
        StoredCardLogic logic(member, image);
        QCOMPARE(logic.SaveCard(saveOf("M1")), CardSaveOutcome::Saved);
        QCOMPARE(column("SELECT Phone FROM HY_Member WHERE MemberID = 'M1'"), QString("13900000000"));
        // Writing the whole row back would have reset the 300 to the 0 read earlier, so the save
        // may write only the columns that were edited.
        QCOMPARE(Money::fromVariant(ho().scalar("SELECT SumMoney FROM HY_Member WHERE MemberID = 'M1'")),
                 Money::fromString("300"));

        // After the first save the dataset knows Phone as 13900000000. The other station makes it
        // 2, so the value on which this edit is based is no longer in the table, and the save must
        // not overwrite it with 1.
        member.edit();
        member.setValue("Phone", "1");
        other.exec("UPDATE HY_Member SET Phone = '2' WHERE MemberID = 'M1'");
        QCOMPARE(logic.SaveCard(saveOf("M1")), CardSaveOutcome::ChangedElsewhere);
        QCOMPARE(column("SELECT Phone FROM HY_Member WHERE MemberID = 'M1'"), QString("2"));
    }

    // Points typed into the editor move through the card rules with their ledger row, and
    // add to points a desk booked meanwhile.
    void pointsChangeBooksLedger()
    {
        ho().exec("UPDATE HY_Member SET JiFen = 10 WHERE MemberID = 'M1'");
        Dataset member(&ho()), image(&ho());
        // The card has to be read between the two updates: the editor then knows 10 while the
        // table holds 15.
        openOn(member, image, "M1");
        ho().exec("UPDATE HY_Member SET JiFen = 15 WHERE MemberID = 'M1'"); // a desk, meanwhile
        StoredCardLogic logic(member, image);
        auto s = saveOf("M1");
        s.points = Money::fromString("25"); // read 10, typed 25: +15
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
        // The change of 15 is added to the 15 now in the table. Storing the typed 25 instead would
        // lose the 5 points booked by the desk.
        QCOMPARE(Money::fromVariant(ho().scalar("SELECT JiFen FROM HY_Member WHERE MemberID = 'M1'")),
                 Money::fromString("30"));
        // The ledger holds the change, not the new total. The direct updates above wrote no ledger
        // row, so this is the only one.
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardCode = 'M1' AND OpTypeFlag = 'JF' "
                       "AND JiFenValue = 15"),
                 1);
        // The dataset has to take over the new total, as the next change is measured from it. With
        // the old 10 still in it, the next save with 30 typed would book another 20.
        QCOMPARE(member.money("JiFen"), Money::fromString("30"));
        // An unchanged points field writes nothing more.
        s.points = member.money("JiFen");
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), 1);
    }

    // The points of a card never go below 0: neither typed so nor after a desk took some
    // since the editor read the card. A refused save writes nothing.
    void pointsNeverBelowZero_data()
    {
        QTest::addColumn<QString>("deskLeft"); // points after a desk's exchange, meanwhile
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("points"); // the card's afterwards
        QTest::newRow("typed below 0") << "10" << "-5" << false << "10";
        // The editor has read 10, so this is a change of -10, and exactly 0 is still allowed.
        QTest::newRow("typed 0") << "10" << "0" << true << "0";
        // Typing 3 over the 10 that was read is a change of -7. On the 2 left by the desk that
        // would give -5, although the typed number itself is not negative.
        QTest::newRow("desk took more than the cut") << "2" << "3" << false << "2";
        // The same change of -7 on 8 leaves 1, not the typed 3.
        QTest::newRow("desk took less than the cut") << "8" << "3" << true << "1";
    }
    void pointsNeverBelowZero()
    {
        QFETCH(QString, deskLeft);
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(QString, points);
        ho().exec("UPDATE HY_Member SET JiFen = 10 WHERE MemberID = 'M1'");
        Dataset member(&ho()), image(&ho());
        openOn(member, image, "M1");
        // Written after the card was opened, so the editor goes on measuring from 10.
        ho().exec("UPDATE HY_Member SET JiFen = :p WHERE MemberID = 'M1'", {{"p", deskLeft}});
        StoredCardLogic logic(member, image);
        auto s = saveOf("M1");
        s.points = Money::fromString(typed);
        QCOMPARE(logic.SaveCard(s), saved ? CardSaveOutcome::Saved : CardSaveOutcome::PointsBelowZero);
        QCOMPARE(Money::fromVariant(ho().scalar("SELECT JiFen FROM HY_Member WHERE MemberID = 'M1'")),
                 Money::fromString(points));
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), saved ? 1 : 0);
    }

    // Two stations issue a new card with one face number at once: one card keeps it and
    // the other save is refused, in whichever order they come.
    void faceNumberRace()
    {
        // The stations use different card types, so a guard tied to the type would not hold them
        // apart. The face number itself has to be guarded.
        ho().exec("INSERT INTO HY_CardType (CardTypeID, CardTypeName) VALUES ('T1', '金卡'), ('T2', '银卡')");
        const int rounds = 30;
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& own, int station, int round) {
                Dataset member(&own), image(&own);
                StoredCardLogic logic(member, image);
                logic.OpenEmpty();
                logic.AppendNewCard(stamp(), QDateTime::currentDateTime());
                // Each station has its own chip number, so the two saves can collide only on the
                // face number.
                const QString chip = QString("R%1-%2").arg(round).arg(station);
                // Each round has a fresh face number, so cards of earlier rounds do not matter and
                // the race needs no clearing step before a round.
                member.setValue("CardName", QString("FACE%1").arg(round));
                member.setValue("MemberName", "李");
                member.setValue("CardTypeID", station == 0 ? "T1" : "T2");
                OpenCardImage(image, chip, "IdCard");
                // MemberSaveCheck is not called here, and could not see a card that the other
                // station has yet to store. SaveCard has to find the taken number itself.
                switch (logic.SaveCard(saveOf(chip))) {
                case CardSaveOutcome::Saved:
                    return QString("saved");
                case CardSaveOutcome::FaceNumberTaken:
                    return QString("taken");
                // A save that fails for another reason, such as a duplicate key, must not pass for
                // a refused face number. It makes the counts at the end come out short.
                default:
                    return QString("other");
                }
            },
            {},
            [&](int round) {
                QCOMPARE(count("SELECT COUNT(*) FROM HY_Member WHERE CardName = :f",
                               {{"f", QString("FACE%1").arg(round)}}),
                         1);
            });
        // The 30 rounds give 60 results. With one card per face number in each round, 30 saved and
        // 30 taken means that no round ended with two refusals.
        QCOMPARE(test::Race::count(results, "saved"), rounds);
        QCOMPARE(test::Race::count(results, "taken"), rounds);
    }

    // Handing out a pre-issued card moves its back-office credit into the desk's shift
    // once; a card pre-issued without money saves with no ledger row.
    void activation_data()
    {
        QTest::addColumn<bool>("withCredit");
        QTest::newRow("pre-issued with credit") << true;
        QTest::newRow("pre-issued without money") << false;
    }
    void activation()
    {
        QFETCH(bool, withCredit);
        addCard("P1", "FP1", "d", withCredit ? "100" : "0");
        // The credit was booked in the back office's shift on 2024-03-01, nine days before the
        // date in stamp(), so moved values can be told from the old ones.
        if (withCredit)
            ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardCode, CardTypeID, OpTypeFlag, "
                      "CardValue, BanCiName, CreateDate, CreateTime, CheckoutDate) VALUES "
                      "('K1', 'P1', 'IdCard', 'CZ', 100, '后台', '2024-03-01', '10:00', '2024-03-01')");
        Dataset member(&ho()), image(&ho());
        openOn(member, image, "P1");
        StoredCardLogic logic(member, image);
        QVERIFY(logic.BeginActivation());
        auto s = saveOf("P1");
        s.activate = true;
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
        // The card is no longer pre-issued once saved, so it cannot be handed out a second time.
        QVERIFY(!logic.BeginActivation());
        QCOMPARE(column("SELECT isBlankOut FROM HY_Member WHERE MemberID = 'P1'"), QString("n"));
        if (withCredit) {
            // The row is looked up by its old key K1: the credit row is changed in place and not
            // copied.
            QSqlQuery q = ho().query("SELECT BanCiName, Memo, CreateDate, CreateTime, CheckoutDate, Operator "
                                     "FROM HY_CardValueOpLog WHERE CardOpLsh = 'K1'");
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString("早班"));
            // The date and time columns are overwritten with those of the handing out, so the memo
            // is the place where the original 2024-03-01 10:00 is kept.
            QCOMPARE(q.value(1).toString(), QString("2024-03-01 10:00的预发卡被激活"));
            QCOMPARE(q.value(2).toString(), QString("2024-03-10"));
            QCOMPARE(q.value(3).toString(), QString("09:30"));
            QCOMPARE(q.value(4).toString(), QString("2024-03-10"));
            QCOMPARE(q.value(5).toString(), QString("陈经理"));
        }
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), withCredit ? 1 : 0);
        // A second save of the handed-out card leaves the ledger alone.
        s.activate = false;
        // A different shift name makes a second move visible, as the row would then carry this
        // name.
        s.stamp.shiftName = "晚班";
        QCOMPARE(logic.SaveCard(s), CardSaveOutcome::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE BanCiName = '晚班'"), 0);
    }

    // Two desks hand out the same pre-issued card at once: one wins, the credit row moves once.
    void activationRace()
    {
        const int rounds = 60;
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& own, int station, int) {
                Dataset member(&own), image(&own);
                StoredCardLogic logic(member, image);
                logic.OpenQuery("SELECT * FROM HY_Member WHERE MemberID = 'P1'", {});
                OpenCardImage(image, "P1", "IdCard");
                // The station that comes late may find the card already handed out and stops here.
                // If both read it in time, both get past this point and the save has to decide.
                if (!logic.BeginActivation())
                    return QString("refused");
                auto s = saveOf("P1");
                s.activate = true;
                // The station's number goes into the shift name, so the moved row is recognised by
                // its first character, while a row that has not moved still carries the back
                // office's name.
                s.stamp.shiftName = QString("班%1").arg(station);
                return logic.SaveCard(s) == CardSaveOutcome::Saved ? QString("saved") : QString("refused");
            },
            [&](int) {
                // Both stations work on P1 in each round, so the card, its picture and the ledger
                // are put back to the pre-issued state before the next one.
                ho().exec("DELETE FROM HY_CardValueOpLog");
                ho().exec("DELETE FROM HY_CardImage");
                ho().exec("DELETE FROM HY_Member WHERE MemberID = 'P1'");
                addCard("P1", "FP1", "d", "100");
                ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardCode, CardTypeID, OpTypeFlag, "
                          "CardValue, BanCiName, CreateDate, CreateTime) VALUES ('K1', 'P1', 'IdCard', 'CZ', "
                          "100, '后台', '2024-03-01', '10:00')");
            },
            [&](int round) {
                QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE BanCiName LIKE '班%'"), 1);
                Q_UNUSED(round);
            });
        // One winner in each round gives 60 saved and 60 refused. Two refusals in a round would
        // leave the card with nobody and show up here.
        QCOMPARE(test::Race::count(results, "saved"), rounds);
        QCOMPARE(test::Race::count(results, "refused"), rounds);
    }

    void deleteCard_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("clean card") << "" << true;
        // Half a unit is enough to keep the card, so the amount must not be cut to a whole number
        // before it is compared with 0.
        QTest::newRow("money") << "UPDATE HY_Member SET SumMoney = 0.5 WHERE MemberID = 'M1'" << false;
        // Negative points keep the card too: the balance has to be exactly 0, not just no more
        // than 0.
        QTest::newRow("points") << "UPDATE HY_Member SET JiFen = -1 WHERE MemberID = 'M1'" << false;
        // The balances are 0 here, but a card with booked movements stays, since its ledger rows
        // would otherwise refer to no card.
        QTest::newRow("ledger rows") << "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardCode) VALUES ('K', 'M1')"
                                     << false;
        QTest::newRow("attached card") << "INSERT INTO HY_AttachCard (CardCode, SupCardCode) VALUES ('A1', 'M1')"
                                       << false;
    }
    void deleteCard()
    {
        QFETCH(QString, setup);
        QFETCH(bool, deleted);
        if (!setup.isEmpty())
            ho().exec(setup);
        // An attached card's picture may be stored under the same number, in group FuCard.
        // Deleting the stored-value card may take only the IdCard picture.
        ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID) VALUES ('M1', 'IdCard'), ('M1', 'FuCard')");
        Dataset member(&ho()), image(&ho());
        openOn(member, image, "M1");
        StoredCardLogic logic(member, image);
        QCOMPARE(logic.DeleteCard("M1"), deleted ? StoredCardLogic::DeleteOutcome::Deleted
                                                 : StoredCardLogic::DeleteOutcome::HoldsValue);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_Member WHERE MemberID = 'M1'"), deleted ? 0 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardImage WHERE CardGroupID = 'IdCard'"), deleted ? 0 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardImage WHERE CardGroupID = 'FuCard'"), 1);
        // The open list has to follow the table without being read again: the row leaves it on a
        // delete and stays on a refusal.
        QCOMPARE(member.locate("MemberID", "M1"), !deleted);
        // A number without a card is reported apart from a refusal, so the caller can tell a card
        // that is gone from one that still holds value.
        QCOMPARE(logic.DeleteCard("NONE"), StoredCardLogic::DeleteOutcome::Gone);
    }

    // A delete and a desk's top-up of the same card at once: never a top-up booked on a
    // card that is gone.
    void deleteRacesTopUp()
    {
        const int rounds = 80;
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& own, int station, int) {
                // Station 1 is the desk and station 0 the back office. If the top-up comes first,
                // the card holds money and is kept. If the delete comes first, the top-up finds no
                // card.
                if (station == 1)
                    return topUp(own, "R1", "10").ok() ? QString("topped") : QString("nocard");
                Dataset member(&own), image(&own);
                return StoredCardLogic(member, image).DeleteCard("R1") == StoredCardLogic::DeleteOutcome::Deleted
                           ? QString("deleted")
                           : QString("kept");
            },
            [&](int) {
                ho().exec("DELETE FROM HY_CardValueOpLog");
                ho().exec("DELETE FROM HY_Member WHERE MemberID = 'R1'");
                addCard("R1", "FR1");
            },
            [&](int) {
                const int cards = count("SELECT COUNT(*) FROM HY_Member WHERE MemberID = 'R1'");
                const int rows = count("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardCode = 'R1'");
                // Either order is right, so the check does not ask who won. The one forbidden end
                // is no card together with a ledger row.
                QVERIFY2(cards == 1 || rows == 0, "a top-up was booked on a deleted card");
            });
        // The split between the two depends on timing. Only the sum is certain, one result of the
        // deleting station per round.
        QCOMPARE(test::Race::count(results, "deleted") + test::Race::count(results, "kept"), rounds);
    }

    // ---- attached cards

    void attachMainCard_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<bool>("saved");
        QTest::newRow("main card") << "M1" << true;
        QTest::newRow("disabled main card") << "M2" << true;
        QTest::newRow("missing") << "NONE" << false;
        QTest::newRow("only an attached card") << "A0" << false;
    }
    void attachMainCard()
    {
        QFETCH(QString, main);
        QFETCH(bool, saved);
        // A0 exists as an attached card only. The last data row names it as the main card and must
        // be refused, because a main card has to be in HY_Member.
        ho().exec("INSERT INTO HY_AttachCard (CardCode, CardName, SupCardCode) VALUES ('A0', 'FA0', 'M1')");
        Dataset card(&ho()), image(&ho());
        AttachCardLogic logic(card, image);
        logic.OpenList("H1");
        logic.AppendNewCard(stamp(), QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
        OpenCardImage(image, card.text("CardCode"), "FuCard");
        card.setValue("ClientName", "李");
        AttachCardLogic::Save s;
        s.chipNo = "A1";
        s.mainChipNo = main;
        s.cardTypeName = "副卡";
        QCOMPARE(logic.SaveCard(s), saved ? CardSaveOutcome::Saved : CardSaveOutcome::MainCardMissing);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_AttachCard WHERE CardCode = 'A1'"), saved ? 1 : 0);
        if (saved) {
            QCOMPARE(column("SELECT isAttach FROM HY_Member WHERE MemberID = :m", {{"m", main}}), QString("y"));
            // The save copies the main card's face number into the attached card's row, so for M1
            // this is F1. The operator enters only the chip number.
            QCOMPARE(column("SELECT SupCardName FROM HY_AttachCard WHERE CardCode = 'A1'"),
                     column("SELECT CardName FROM HY_Member WHERE MemberID = :m", {{"m", main}}));
            QCOMPARE(count("SELECT COUNT(*) FROM HY_CardImage WHERE CardCode = 'A1' AND CardGroupID = 'FuCard'"), 1);
        }
        // M1 is marked only if it was the main card of this save. A refused save, or one under M2,
        // leaves it at n, and the row A0 inserted directly above did not mark it.
        QCOMPARE(column("SELECT isAttach FROM HY_Member WHERE MemberID = 'M1'"), QString(main == "M1" ? "y" : "n"));
    }

    // An attached card saved while its main card is deleted: never an attached card whose
    // main card is gone.
    void attachRacesMainDelete()
    {
        const int rounds = 60;
        // The results are not kept, as both orders are right: an attached card saved first keeps
        // the main card from being deleted, and a main card deleted first makes the save fail.
        test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& own, int station, int) {
                Dataset card(&own), image(&own);
                if (station == 0)
                    return StoredCardLogic(card, image).DeleteCard("R1") == StoredCardLogic::DeleteOutcome::Deleted
                               ? QString("deleted")
                               : QString("kept");
                AttachCardLogic logic(card, image);
                logic.AppendNewCard(stamp(), QDateTime::currentDateTime());
                OpenCardImage(image, "RA", "FuCard");
                AttachCardLogic::Save s;
                s.chipNo = "RA";
                s.mainChipNo = "R1";
                return logic.SaveCard(s) == CardSaveOutcome::Saved ? QString("saved") : QString("refused");
            },
            [&](int) {
                // RA is used again in each round, so the attached card and its picture must go, or
                // the next save would meet its own leftovers.
                ho().exec("DELETE FROM HY_AttachCard");
                ho().exec("DELETE FROM HY_CardImage");
                ho().exec("DELETE FROM HY_Member WHERE MemberID = 'R1'");
                addCard("R1", "FR1");
            },
            [&](int) {
                // Counts the attached cards whose SupCardCode matches no row in HY_Member.
                QCOMPARE(count("SELECT COUNT(*) FROM HY_AttachCard a WHERE NOT EXISTS (SELECT 1 FROM HY_Member m "
                               "WHERE m.MemberID = a.SupCardCode)"),
                         0);
            });
    }

    void attachDelete()
    {
        // HotelID is set because OpenList shows only the branch's own cards, and the card must be
        // in the list to be located.
        ho().exec("INSERT INTO HY_AttachCard (CardCode, CardName, SupCardCode, HotelID) VALUES ('A0', 'FA0', 'M1', 'H1')");
        ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID) VALUES ('A0', 'FuCard')");
        Dataset card(&ho()), image(&ho());
        AttachCardLogic logic(card, image);
        logic.OpenList("H1");
        QVERIFY(card.locate("CardCode", "A0"));
        ho().exec("DELETE FROM HY_AttachCard WHERE CardCode = 'A0'"); // another station
        // DeleteCard takes no number and works on the current row of the list, which still shows
        // A0. The result has to come from the table, where nothing was left to delete.
        QVERIFY(!logic.DeleteCard());
        // When the card row was not there to delete, its picture stays as well.
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardImage"), 1);
    }

    // ---- the lists' branch condition

    void listBranchIsLiteral()
    {
        ho().exec("UPDATE HY_Member SET HotelID = 'XH1X' WHERE MemberID = 'M2'");
        addCard("Q1", "FQ1");
        // As a LIKE pattern this code would match H1 too, H followed by at least one character,
        // and list two cards instead of one.
        ho().exec("UPDATE HY_Member SET HotelID = 'H_%' WHERE MemberID = 'Q1'");
        Dataset member(&ho()), image(&ho());
        StoredCardLogic logic(member, image);
        logic.OpenList("H1");
        QCOMPARE(member.rowCount(), 1); // H1 only, not XH1X
        logic.OpenList("H_%");
        QCOMPARE(member.rowCount(), 1);
        QCOMPARE(member.text("MemberID"), QString("Q1"));
        // Compared as a value, this text is the code of no branch. Pasted into the statement it
        // would end the string and let all three cards through.
        logic.OpenList("' OR 1=1 --");
        QCOMPARE(member.rowCount(), 0);
    }
};

KORVANE_TEST_CLASS(TstStoredCardLogic)
#include "tst_storedcardlogic.moc"
