/*
 * Runs card service operations, points adjustments, points resets and their search lists against a
 * freshly started test application, and checks the rows they leave in the head office and branch
 * databases. A case seeds cards by direct SQL through addCard, sends a request through
 * CardServiceLogic or CardPointsLogic, and reads the tables back. A service save needs BeginLogRow
 * on its log dataset before Save, which the save helpers take care of. Failures, late changes and
 * races are brought about with step, stage and reset hooks and with test::Race, and snapshot()
 * gives the before and after pictures.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/members/CardPointsLogic.h"
#include "backoffice/members/CardServiceLogic.h"
#include "backoffice/members/StoredCardLogic.h"
#include "services/CardKinds.h"
#include "services/CardPosting.h"
#include "services/MemberCardBalance.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace korvane;
using namespace korvane::members;

// Qt Test calls init and cleanup around each row of a _data table, so no card survives from one
// row to the next. The column names and types declared in a _data slot have to match the QFETCH
// lines of the slot it feeds.
class TstCardServiceLogic : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> m_app;
    // The service log editor, bound to the head office connection inside m_app. It must go before
    // m_app does, both in cleanup and in destruction, which is why it is declared after it.
    std::unique_ptr<Dataset> m_log;
    // Looked up through m_app at each call, because init replaces the application and a stored
    // reference would outlive it.
    Db& ho() { return m_app->ctx().headOffice(); }
    Db& branch() { return m_app->branch(); }
    QString text(const QString& sql, const Params& p = {}) { return ho().scalar(sql, p).toString(); }
    int count(Db& db, const QString& sql, const Params& p = {}) { return db.scalar(sql, p).toInt(); }
    int count(const QString& sql, const Params& p = {}) { return count(ho(), sql, p); }
    // Reads an amount as Money, so a comparison does not depend on how the database writes the
    // number as text.
    Money money(const QString& sql, const Params& p = {}) { return Money::fromVariant(ho().scalar(sql, p)); }

    static ServiceStamp stamp()
    {
        ServiceStamp s;
        s.hotelId = "H1";
        s.hotelName = "总店";
        s.operatorName = "陈经理";
        s.station = "ST1";
        // A fixed moment down to the millisecond, because ledger keys are built from it: H1,
        // 240310, 093015 and 123 give the H1240310093015123 expected further down.
        s.at = QDateTime(QDate(2024, 3, 10), QTime(9, 30, 15, 123));
        return s;
    }
    static QString tableOf(const QString& kind) { return CardTableOf(kind); }
    // The chip number column differs by kind: HY_Member keeps it in MemberID, the other card
    // tables in CardCode.
    static QString chipOf(const QString& kind) { return CardChipColumn(kind); }

    // A card of the kind, held by 王丽 unless named, with a value (balance or uses) and points.
    void addCard(const QString& kind, const QString& chip, const QString& face, const QString& state = "n",
                 int value = 0, int points = 0, const QString& holder = "王丽", const QString& hotel = "H1")
    {
        // The holder's name also sits in a column that depends on the kind, so it is asked for and
        // not written out.
        const QString holderColumn = CardHolderColumn(kind);
        // Table and column names cannot be bound as parameters, so they go in through arg() and
        // the values are bound. isTransfer and isBackup start as 'y' so that a later 'n' proves
        // the service wrote them.
        ho().exec(QString("INSERT INTO %1 (%2, CardName, %3, HotelID, CardTypeID, CardTypeName, isBlankOut, "
                          "EndDate, CreateDate, Memo, isTransfer, isBackup) VALUES (:c, :f, :h, :hotel, 'T1', "
                          "'金卡', :s, '2025-12-31', '2024-01-05', '老客户', 'y', 'y')")
                      .arg(tableOf(kind), chipOf(kind), holderColumn),
                  {{"c", chip}, {"f", face}, {"h", holder}, {"s", state}, {"hotel", hotel}});
        if (kind != "FuCard")
            ho().exec(QString("UPDATE %1 SET SalerName = '周销售' WHERE %2 = :c").arg(tableOf(kind), chipOf(kind)),
                      {{"c", chip}});
        // Each kind keeps its value elsewhere: a balance in SumMoney, remaining uses in
        // CanXfTimes. QtdXfMoney is the balance plus the 30 in XFSumMoney, so a value of 100 gives
        // 130. A points card ignores the value argument, and an attached card ignores both value
        // and points.
        if (kind == "IdCard")
            ho().exec("UPDATE HY_Member SET SumMoney = :v, JiFen = :p, SNRate = 0.8, KFRate = 0.9, "
                      "XFSumMoney = 30, QtdXfMoney = :q, AgioRate = 0.95 WHERE MemberID = :c",
                      {{"v", value}, {"p", points}, {"q", value + 30}, {"c", chip}});
        else if (kind == "JiFenCard")
            ho().exec("UPDATE HY_JFAgioCardDetail SET JiFen = :p, SNRate = 0.7, AgioRate = 0.9, "
                      "CardPassword = 'pw' WHERE CardCode = :c",
                      {{"p", points}, {"c", chip}});
        else if (kind == "JiCiCard")
            ho().exec("UPDATE HY_JiCiCardDetail SET CanXfTimes = :v, JiFen = :p, SumMoney = 980, XfTimes = 2 "
                      "WHERE CardCode = :c",
                      {{"v", value}, {"p", points}, {"c", chip}});
        else if (kind == "FuCard")
            ho().exec("UPDATE HY_AttachCard SET SupCardCode = 'M9', SupCardName = 'F9', CardMode = 'IdCard' "
                      "WHERE CardCode = :c",
                      {{"c", chip}});
    }
    // Finds the card by chip number, not by face number. The state is one letter in isBlankOut:
    // GuaShi leaves 'g', JinYong leaves 'y', a usable card has 'n' and a pre-issued one 'd'.
    QString stateOf(const QString& kind, const QString& chip)
    {
        return text(QString("SELECT isBlankOut FROM %1 WHERE %2 = :c").arg(tableOf(kind), chipOf(kind)), {{"c", chip}});
    }
    // The column name is pasted into the statement, so pass a literal name. The place numbers
    // decide what goes where, not their order in the text: %3 is the column although it comes
    // first.
    QString column(const QString& kind, const QString& chip, const QString& col)
    {
        return text(QString("SELECT %3 FROM %1 WHERE %2 = :c").arg(tableOf(kind), chipOf(kind), col), {{"c", chip}});
    }
    // Like column(), but for amounts, which are compared as Money and not as text.
    Money amount(const QString& kind, const QString& chip, const QString& col)
    {
        return Money::fromVariant(
            ho().scalar(QString("SELECT %3 FROM %1 WHERE %2 = :c").arg(tableOf(kind), chipOf(kind), col), {{"c", chip}}));
    }
    // Fills in a valid date and a new end date whatever the operation, so a case changes just the
    // field it is about.
    ServiceRequest request(const QString& op, const QString& kind, const QString& number)
    {
        ServiceRequest rq;
        rq.opFlag = op;
        rq.kind = kind;
        rq.number = number;
        rq.createDate = "2024-03-10";
        rq.newEndDate = QDate(2026, 6, 30);
        return rq;
    }
    // A request to replace the card found by number; the new chip and face numbers default to N1
    // and NF1, which the expected values below rely on.
    ServiceRequest replacement(const QString& kind, const QString& number, const QString& newChip = "N1",
                               const QString& newFace = "NF1")
    {
        ServiceRequest rq = request("BuKa", kind, number);
        rq.newChip = newChip;
        rq.newFace = newFace;
        return rq;
    }
    // Takes the logic from the caller so that hooks can be set before the save. BeginLogRow puts
    // the log dataset into insert state, and Save then completes that row.
    ServiceResult save(CardServiceLogic& logic, const ServiceRequest& rq)
    {
        logic.BeginLogRow(rq.opFlag, stamp());
        return logic.Save(rq, stamp());
    }
    // The logic object lives for this one call, but the log row it opened stays in m_log, where a
    // test can still look at its state.
    ServiceResult save(const ServiceRequest& rq)
    {
        CardServiceLogic logic(branch(), ho(), *m_log);
        return save(logic, rq);
    }
    // Puts one payment detail into the branch database. VipType and VipID together name the card,
    // so the same number under another kind is another card.
    void addPayment(const QString& id, const QString& kind, const QString& code)
    {
        branch().exec("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, CKSN, VipType, VipID, RealMoney) "
                      "VALUES (:i, 'KP1', 'CK1', :k, :c, 10)",
                      {{"i", id}, {"k", kind}, {"c", code}});
    }
    // Every row of the card tables and the ledger, for "nothing changed".
    QString snapshot()
    {
        QStringList rows;
        // The branch's HY_CardCodeMovePending and the credit customers' HY_QianYueKF are not
        // covered, so tests that care about those count or read them separately.
        for (const QString& t : {"HY_Member", "HY_AttachCard", "HY_JFAgioCardDetail", "HY_JiCiCardDetail",
                                 "HY_CardImage", "HY_CardValueOpLog", "HY_CardAssistant"}) {
            QSqlQuery q = ho().query(QString("SELECT * FROM %1").arg(t));
            while (q.next()) {
                QStringList v;
                const QSqlRecord r = q.record();
                for (int i = 0; i < r.count(); ++i) {
                    // Whatever parses as a number is written through Money with the same
                    // precision, so 100 and 100.0 give the same text and a change of storage form
                    // is not taken for a change of value.
                    const QVariant value = r.value(i);
                    bool number = false;
                    value.toString().toDouble(&number);
                    // Picture bytes are written as hex, since raw bytes need not be valid text and
                    // could contain the separators used here.
                    if (value.typeId() == QMetaType::QByteArray)
                        v << value.toByteArray().toHex();
                    else
                        v << (number ? Money::fromVariant(value).toString(4) : value.toString());
                }
                // The table name in front keeps equal values from two tables apart once the lines
                // are sorted together.
                rows << t + ":" + v.join(",");
            }
        }
        // Of the branch's payments just the id and the card number are taken, the latter being
        // what a replacement rewrites.
        QSqlQuery b = branch().query("SELECT CheckOutDetailID, VipID FROM CY_CheckOutDetail ORDER BY CheckOutDetailID");
        while (b.next())
            rows << "detail:" + b.value(0).toString() + "=" + b.value(1).toString();
        // The card tables are read without an ORDER BY, so their row order is not defined. Sorting
        // makes two snapshots with the same content equal.
        rows.sort();
        return rows.join("\n");
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        m_app->start();
        // The head office has to be open before ho() can serve the dataset created next and the
        // seeding in the tests.
        QVERIFY(m_app->ctx().pubDm().openHeadOffice());
        m_log = std::make_unique<Dataset>(&ho());
    }
    void cleanup()
    {
        // The dataset holds a pointer to a database owned by m_app, so it is released first.
        m_log.reset();
        m_app.reset();
    }

    // Every operation from every state of a stored-value card: the state it leaves, or why
    // it is refused. A pre-issued card is put into use only by its issue at the desk.
    void operationsByState_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("after");   // the card's state; empty: refused
        QTest::addColumn<QString>("message"); // when refused
        const QString preIssued = "此卡是待发的预发卡,请到前台发卡!";
        // Each row gives the state after the operation for a card starting in n, y, g and d, in
        // that order. JiHuo on a 'g' card ends in 'n', while on a 'd' card the empty text means it
        // is refused and the card stays 'd'.
        const struct {
            const char* op;
            const char* after[4]; // from n, y, g, d
        } table[] = {
            {"GuaShi", {"g", "g", "g", "g"}},  {"JiHuo", {"n", "n", "n", ""}}, {"JinYong", {"y", "y", "y", "y"}},
            {"JieJing", {"n", "n", "n", ""}},  {"EndDate", {"n", "y", "g", "d"}}, {"BuKa", {"g", "g", "g", "g"}},
        };
        // The order must match the positions in after[], as both are read with the same index.
        const char* states[] = {"n", "y", "g", "d"};
        for (const auto& row : table)
            for (int s = 0; s < 4; ++s)
                QTest::addRow("%s from %s", row.op, states[s])
                    << row.op << states[s] << row.after[s] << (*row.after[s] ? QString() : preIssued);
    }
    void operationsByState()
    {
        QFETCH(QString, op);
        QFETCH(QString, state);
        QFETCH(QString, after);
        QFETCH(QString, message);
        addCard("IdCard", "M1", "F1", state, 100, 20);
        // A replacement also needs a new chip number, or it would stop at the input check before
        // the state mattered.
        ServiceRequest rq = op == "BuKa" ? replacement("IdCard", "F1") : request(op, "IdCard", "F1");
        const ServiceResult r = save(rq);
        QCOMPARE(r.message, after.isEmpty() ? message : QString());
        QCOMPARE(r.saved(), !after.isEmpty());
        // A refused operation must leave the starting state as it was, so the expected value falls
        // back to it.
        QCOMPARE(stateOf("IdCard", "M1"), after.isEmpty() ? state : after);
        // A log row belongs to a completed operation; a refusal leaves none.
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardAssistant WHERE OpFlag = :o", {{"o", op}}), after.isEmpty() ? 0 : 1);
        if (!after.isEmpty()) {
            // addCard set both flags to 'y', so "nn" shows that the operation reset them,
            // whichever state it started from.
            QCOMPARE(column("IdCard", "M1", "isTransfer") + column("IdCard", "M1", "isBackup"), QString("nn"));
            // The new card is usable whatever the old one's state: replacing a blocked 'y' card
            // gives N1 in 'n' and leaves M1 in 'g'.
            if (op == "BuKa")
                QCOMPARE(stateOf("IdCard", "N1"), QString("n"));
        }
    }

    // The checks before anything is looked at, in their order, and the look-ups' answers.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("newChip");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        // Rows with a message are refusals; the last two rows have none and must save, once by
        // face number and once by chip number.
        QTest::newRow("no number") << "GuaShi" << "" << "" << "2024-03-10" << "请输入卡面编号/卡芯编号!";
        QTest::newRow("blank number") << "JinYong" << "   " << "" << "2024-03-10" << "请输入卡面编号/卡芯编号!";
        QTest::newRow("no old card") << "BuKa" << " " << "N1" << "2024-03-10" << "请输入原卡的卡面编号/卡芯编号!";
        QTest::newRow("no new chip") << "BuKa" << "F1" << "  " << "2024-03-10" << "请输入新卡的卡芯编号!";
        QTest::newRow("date not a date") << "GuaShi" << "F1" << "" << "3月10日"
                                         << "日期格式不正确,请按yyyy-mm-dd输入日期!";
        // A readable date is not enough: the month needs two digits, so 2024-3-10 is refused where
        // 2024-03-10 passes.
        QTest::newRow("date short") << "GuaShi" << "F1" << "" << "2024-3-10" << "日期格式不正确,请按yyyy-mm-dd输入日期!";
        QTest::newRow("no such card") << "GuaShi" << "F7" << "" << "2024-03-10" << "此卡不存在!";
        // Blanks pass the input check; the look-up takes the number as entered.
        QTest::newRow("blanks around") << "GuaShi" << " F1 " << "" << "2024-03-10" << "此卡不存在!";
        QTest::newRow("new chip in use") << "BuKa" << "F1" << "M2" << "2024-03-10"
                                         << "新卡的卡号(卡芯编号)重复,请重输新卡号(卡芯编号)!";
        // The new chip number is compared without its surrounding blanks, unlike the old card's
        // number in the row above: " M2 " still clashes with card M2.
        QTest::newRow("new chip in use, blanks") << "BuKa" << "F1" << " M2 " << "2024-03-10"
                                                 << "新卡的卡号(卡芯编号)重复,请重输新卡号(卡芯编号)!";
        QTest::newRow("face number") << "GuaShi" << "F1" << "" << "2024-03-10" << "";
        QTest::newRow("chip number") << "GuaShi" << "M1" << "" << "2024-03-10" << "";
    }
    void saveChecks()
    {
        QFETCH(QString, op);
        QFETCH(QString, number);
        QFETCH(QString, newChip);
        QFETCH(QString, date);
        QFETCH(QString, message);
        addCard("IdCard", "M1", "F1", "n", 100, 20);
        // A second card whose chip number the two "new chip in use" rows try to take.
        addCard("IdCard", "M2", "F2");
        const QString before = snapshot();
        ServiceRequest rq = request(op, "IdCard", number);
        rq.newChip = newChip;
        rq.createDate = date;
        const ServiceResult r = save(rq);
        QCOMPARE(r.message, message);
        // After a refusal no card, ledger, log or payment row may differ, and the log row must
        // still be open so the user can correct the input and save again.
        if (!message.isEmpty()) {
            QCOMPARE(snapshot(), before);
            QCOMPARE(m_log->state(), Dataset::State::Insert);
        }
    }

    // A number that is one card's chip and another's face number lists both and writes nothing.
    void ambiguousNumber_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* k : {"IdCard", "JiFenCard", "FuCard", "JiCiCard"})
            QTest::newRow(k) << k;
    }
    void ambiguousNumber()
    {
        QFETCH(QString, kind);
        addCard(kind, "M1", "F1", "n", 10, 5, "王丽");
        // The second card's face number equals the first card's chip number, so looking up M1
        // matches one card by chip and the other by face.
        addCard(kind, "M2", "M1", "n", 10, 5, "李强");
        const QString before = snapshot();
        // A replacement has to stop at the same point as an ordinary operation, before it creates
        // the new card.
        for (const QString& op : {"GuaShi", "BuKa"}) {
            const ServiceResult r = save(op == "BuKa" ? replacement(kind, "M1") : request(op, kind, "M1"));
            QCOMPARE(r.status, ServiceStatus::Ambiguous);
            // One line per matching card, face number then holder, parted by carriage returns,
            // followed by the instruction. The first card is therefore shown as F1, although it
            // was matched by its chip M1.
            QCOMPARE(r.message, QString("F1 王丽\rM1 李强\r卡面编号重复,请修改以上卡的卡面编号!"));
        }
        QCOMPARE(snapshot(), before);
    }

    void receiptAndRemark_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("printLog");
        QTest::addColumn<QString>("memo");
        // Each receipt ends with the operator from the stamp and a place for the customer's
        // signature.
        const QString tail = ";操 作 员:陈经理;客户签字:";
        QTest::newRow("GuaShi") << "GuaShi" << "卡挂失凭证" + tail << "丢在更衣室";
        QTest::newRow("JiHuo") << "JiHuo" << "卡激活凭证" + tail << "丢在更衣室";
        QTest::newRow("JinYong") << "JinYong" << "卡禁用凭证" + tail << "丢在更衣室";
        QTest::newRow("JieJing") << "JieJing" << "卡解禁凭证" + tail << "丢在更衣室";
        // A change of end date has no receipt title, just the tail. Its remark is built from the
        // old and new dates and takes the place of the memo entered.
        QTest::newRow("EndDate") << "EndDate" << tail << "原有效期:2025-12-31-->现有效期:2026-06-30";
        // The receipt shows the stamp's time to the minute. As with the end date, the entered memo
        // is not kept; the remark names the old card instead.
        QTest::newRow("BuKa") << "BuKa"
                              << "补卡凭证;补卡日期:2024-03-10 09:30;原芯卡号:F1;新芯卡号:N1;持卡姓名:王丽" + tail
                              << "原卡:F1";
    }
    void receiptAndRemark()
    {
        QFETCH(QString, op);
        QFETCH(QString, printLog);
        QFETCH(QString, memo);
        // The card starts blocked, so the end date case can also show that changing the date does
        // not unblock it.
        addCard("IdCard", "M1", "F1", "y", 100, 20);
        ServiceRequest rq = op == "BuKa" ? replacement("IdCard", "F1") : request(op, "IdCard", "F1");
        rq.memo = "丢在更衣室";
        QVERIFY(save(rq).saved());
        QSqlQuery q = ho().query("SELECT PrintLog, Memo, CardCode, OldCardCode, CardName, CardTypeID, HotelID, "
                                 "Operator, CreateDate FROM HY_CardAssistant");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), printLog);
        QCOMPARE(q.value(1).toString(), memo);
        const bool replacing = op == "BuKa";
        // An ordinary operation logs F1 in CardCode, not the chip M1. A replacement logs the new
        // chip N1 there and puts F1 into OldCardCode.
        QCOMPARE(q.value(2).toString(), QString(replacing ? "N1" : "F1"));
        QCOMPARE(q.value(3).toString(), QString(replacing ? "F1" : ""));
        QCOMPARE(q.value(4).toString(), QString(replacing ? "NF1" : "F1"));
        // CardTypeID in the service log holds the kind, IdCard, and not the card's own type T1.
        // The other three values come from the stamp and the request's date.
        QCOMPARE(q.value(5).toString() + q.value(6).toString() + q.value(7).toString() + q.value(8).toString(),
                 QString("IdCardH1陈经理2024-03-10"));
        if (op == "EndDate") {
            QCOMPARE(column("IdCard", "M1", "EndDate"), QString("2026-06-30"));
            QCOMPARE(stateOf("IdCard", "M1"), QString("y"));
        }
    }

    // The replacement of each kind: the new card takes the holder, type, dates, seller,
    // module discounts and carried value; the old card is emptied and marked lost.
    void replacementByKind_data()
    {
        QTest::addColumn<QString>("kind");
        // Two ledger rows are expected where value or points move, one out of the old card and one
        // into the new. Attached cards carry neither and get none.
        QTest::addColumn<int>("ledgerRows");
        QTest::newRow("stored-value") << "IdCard" << 2;
        QTest::newRow("points") << "JiFenCard" << 2;
        QTest::newRow("attached") << "FuCard" << 0;
        QTest::newRow("count") << "JiCiCard" << 2;
    }
    void replacementByKind()
    {
        QFETCH(QString, kind);
        QFETCH(int, ledgerRows);
        addCard(kind, "M1", "F1", "g", 100, 20);
        const ServiceResult r = save(replacement(kind, "F1"));
        QCOMPARE(r.status, ServiceStatus::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), ledgerRows);
        // Null for a kind without points or value, here the attached card, so the amount checks
        // below are guarded by it.
        const CardKindTable* t = CardKindTableFor(kind);
        QCOMPARE(column(kind, "N1", "CardName"), QString("NF1"));
        QCOMPARE(column(kind, "N1", CardHolderColumn(kind)), QString("王丽"));
        // Compared with the old card after the replacement, which holds because the old card keeps
        // its type, dates and branch.
        for (const QString& c : {"CardTypeID", "CreateDate", "EndDate", "HotelID"})
            QCOMPARE(column(kind, "N1", c), column(kind, "M1", c));
        if (kind != "FuCard")
            QCOMPARE(column(kind, "N1", "SalerName"), QString("周销售"));
        // The new card's memo puts a reference to the old face number before the old text. The old
        // card's own memo is replaced by the new face number.
        QCOMPARE(column(kind, "N1", "Memo"), QString("原卡F1;老客户"));
        QCOMPARE(column(kind, "M1", "Memo"), QString("补卡:NF1"));
        QCOMPARE(stateOf(kind, "N1"), QString("n"));
        QCOMPARE(column(kind, "N1", "isTransfer") + column(kind, "M1", "isTransfer"), QString("nn"));
        if (t) {
            // The 20 points move and are not copied: the new card has them and the old one is left
            // with zero.
            QCOMPARE(amount(kind, "N1", "JiFen"), Money::fromInt(20));
            QCOMPARE(amount(kind, "M1", "JiFen"), Money());
            QCOMPARE(amount(kind, "M1", "AgioRate"), Money::fromInt(1));
            // The value column is null for a kind that has points but no value, so there is
            // nothing further to compare for it.
            if (t->value) {
                QCOMPARE(amount(kind, "N1", t->value), Money::fromInt(100));
                QCOMPARE(amount(kind, "M1", t->value), Money());
            }
        }
        // These two kinds were seeded with different rates, so a rate taken from the wrong place
        // would show.
        if (kind == "IdCard" || kind == "JiFenCard") {
            QCOMPARE(amount(kind, "N1", "SNRate"), Money::fromString(kind == "IdCard" ? "0.8" : "0.7"));
            QCOMPARE(amount(kind, "N1", "AgioRate"), Money::fromString(kind == "IdCard" ? "0.95" : "0.9"));
        }
        if (kind == "IdCard")
            QCOMPARE(amount(kind, "N1", "KFRate"), Money::fromString("0.9"));
        if (kind == "JiFenCard")
            QCOMPARE(column(kind, "N1", "CardPassword"), QString("pw"));
        // A count card's SumMoney stays on the old card and is copied to the new one, while the 2
        // used times move over and leave zero behind.
        if (kind == "JiCiCard") {
            QCOMPARE(amount(kind, "M1", "SumMoney"), Money::fromInt(980));
            QCOMPARE(amount(kind, "N1", "SumMoney"), Money::fromInt(980));
            QCOMPARE(amount(kind, "N1", "XfTimes"), Money::fromInt(2));
            QCOMPARE(amount(kind, "M1", "XfTimes"), Money());
        }
        // The link to the main card is copied, so both the lost card and its replacement still
        // name M9.
        if (kind == "FuCard") {
            QCOMPARE(column(kind, "N1", "SupCardCode"), QString("M9"));
            QCOMPARE(column(kind, "M1", "SupCardCode"), QString("M9"));
        }
        // The result must carry the new card's row and not the old one's, because the caller goes
        // on with the card just issued.
        QCOMPARE(r.card.text(chipOf(kind).toLatin1().constData()), QString("N1"));
    }

    // Entering the old card's face number: attached cards, pictures and the branch's
    // payments follow the new chip number; other kinds' rows stay.
    void replacementMovesReferences()
    {
        addCard("IdCard", "M1", "F1", "n", 100, 20);
        addCard("FuCard", "A1", "FA1");
        ho().exec("UPDATE HY_AttachCard SET SupCardCode = 'M1', SupCardName = 'F1'");
        ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID, PhotoImg) VALUES ('M1', 'IdCard', :p)",
                  {{"p", QByteArray("photo")}});
        // Same number, other kind: this picture belongs to a count card and has to stay under M1.
        ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID) VALUES ('M1', 'JiCiCard')");
        ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID) VALUES ('N1', 'IdCard')"); // left behind
        // D1 is the payment that must follow the card. D2 has the same number under another kind
        // and D3 another number, so both must stay.
        addPayment("D1", "IdCard", "M1");
        addPayment("D2", "JiCiCard", "M1");
        addPayment("D3", "IdCard", "M7");
        QCOMPARE(save(replacement("IdCard", "F1")).status, ServiceStatus::Saved);
        QCOMPARE(text("SELECT SupCardCode || '/' || SupCardName FROM HY_AttachCard"), QString("N1/NF1"));
        // The picture row left under N1 had no photo, so finding these bytes there shows that the
        // old card's picture took its place.
        QCOMPARE(ho().scalar("SELECT PhotoImg FROM HY_CardImage WHERE CardCode = 'N1' AND CardGroupID = 'IdCard'")
                     .toByteArray(),
                 QByteArray("photo"));
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardImage WHERE CardCode = 'M1'"), 1); // the count card's
        QCOMPARE(branch().scalar("SELECT VipID FROM CY_CheckOutDetail WHERE CheckOutDetailID = 'D1'").toString(), QString("N1"));
        QCOMPARE(branch().scalar("SELECT VipID FROM CY_CheckOutDetail WHERE CheckOutDetailID = 'D2'").toString(), QString("M1"));
        QCOMPARE(branch().scalar("SELECT VipID FROM CY_CheckOutDetail WHERE CheckOutDetailID = 'D3'").toString(), QString("M7"));
        // With both databases committed, no note of an unfinished move may remain in the branch.
        QCOMPARE(count(branch(), "SELECT COUNT(*) FROM HY_CardCodeMovePending"), 0);
    }

    // Balance 100 and 20 points: the old card's row takes them away, the new card's brings them.
    void replacementLedgerRows()
    {
        addCard("IdCard", "M1", "F1", "n", 100, 20);
        QCOMPARE(save(replacement("IdCard", "M1")).status, ServiceStatus::Saved);
        // Ordered by the balance afterwards, so the emptied old card (0) comes before the new card
        // (100), as in the expected rows.
        QSqlQuery q = ho().query("SELECT CardCode, CardFaceID, OldCardValue, CardValue, NowCardValue, OldJiFenValue, "
                                 "JiFenValue, NowJiFenValue, CardOpLsh, CKSN, CheckTypeID, CheckTypeName, MokuanID, "
                                 "ToRmbRate, Memo, ClientName, FkHotelID, HotelID, CheckoutDate, CreateTime, isSend "
                                 "FROM HY_CardValueOpLog ORDER BY NowCardValue");
        // In each row the old value plus the change gives the new one: 100 - 100 = 0 for the old
        // card and 0 + 100 = 100 for the new, and the same with 20 points.
        const QStringList expected[] = {
            {"M1", "F1", "100", "-100", "0", "20", "-20", "0", "补卡:新卡面号NF1"},
            {"N1", "NF1", "0", "100", "100", "0", "20", "20", "补卡:旧卡面号F1"},
        };
        for (const QStringList& e : expected) {
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), e[0]);
            QCOMPARE(q.value(1).toString(), e[1]);
            // Columns 2 to 7 are the three value and three points figures; the texts around them
            // are compared as they are.
            for (int i = 2; i < 8; ++i)
                QCOMPARE(Money::fromVariant(q.value(i)), Money::fromString(e[i]));
            // A replacement's ledger key is 32 hex digits and not the time-based key that points
            // adjustments use, so its two rows can share one moment.
            QVERIFY(QRegularExpression("^[0-9A-Fa-f]{32}$").match(q.value(8).toString()).hasMatch());
            QCOMPARE(q.value(9).toString(), QString("补卡"));
            QCOMPARE(q.value(10).toString() + q.value(11).toString(), QString("XianJin现金"));
            QCOMPARE(q.value(12).toString(), QString("MZ"));
            QCOMPARE(Money::fromVariant(q.value(13)), Money::fromInt(1));
            QCOMPARE(q.value(14).toString(), e[8]);
            QCOMPARE(q.value(15).toString() + q.value(16).toString() + q.value(17).toString(), QString("王丽H1H1"));
            // The stamp's time is split into a date and a time to the minute; the seconds are
            // dropped.
            QCOMPARE(q.value(18).toString() + " " + q.value(19).toString(), QString("2024-03-10 09:30"));
            QCOMPARE(q.value(20).toString(), QString("n"));
        }
        // With two rows, the smallest and largest key differ exactly when the keys are different.
        QVERIFY(text("SELECT MIN(CardOpLsh) FROM HY_CardValueOpLog") != text("SELECT MAX(CardOpLsh) FROM HY_CardValueOpLog"));
    }

    // Card balancing right after a replacement finds nothing to correct on either card.
    void balancingAfterReplacementChangesNothing()
    {
        addCard("IdCard", "M1", "F1", "n", 100, 20);
        addCard("JiCiCard", "C1", "CF1", "n", 8, 0);
        // The history adds up to the seeded cards: 150 - 50 = 100 and 20 points for M1, 10 - 2 = 8
        // uses for C1, and the 980 in ZsCardValue matches the count card's SumMoney.
        const char* history[][7] = {
            {"K1", "IdCard", "CZ", "M1", "150", "0", "0"},  {"K2", "IdCard", "XF", "M1", "-50", "20", "0"},
            {"K3", "JiCiCard", "CZ", "C1", "10", "0", "980"}, {"K4", "JiCiCard", "XF", "C1", "-2", "0", "0"},
        };
        for (const auto& h : history)
            ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, CardCode, CardValue, "
                      "JiFenValue, ZsCardValue, HotelID) VALUES (:k, :t, :f, :c, :v, :p, :z, 'H1')",
                      {{"k", h[0]}, {"t", h[1]}, {"f", h[2]}, {"c", h[3]}, {"v", h[4]}, {"p", h[5]}, {"z", h[6]}});
        // Replaces the 30 and 130 set by addCard with totals that fit the history above: 50 spent
        // and 150 charged.
        ho().exec("UPDATE HY_Member SET XFSumMoney = 50, QtdXfMoney = 150");
        // The first run may still adjust the fixture. The second must change nothing, or a later
        // difference could not be blamed on the replacement.
        BalanceMemberCards(ho(), "H1");
        const QString settled = snapshot();
        BalanceMemberCards(ho(), "H1");
        QCOMPARE(snapshot(), settled); // the fixture agrees with its ledger

        QCOMPARE(save(replacement("IdCard", "F1")).status, ServiceStatus::Saved);
        QCOMPARE(save(replacement("JiCiCard", "CF1", "C2", "CF2")).status, ServiceStatus::Saved);
        const QString replaced = snapshot();
        BalanceMemberCards(ho(), "H1");
        QCOMPARE(snapshot(), replaced);
        // The running total is carried over as well, so N1 keeps the 150 that was built up on M1.
        QCOMPARE(amount("IdCard", "N1", "QtdXfMoney"), Money::fromInt(150));
        QCOMPARE(amount("JiCiCard", "C2", "SumMoney"), Money::fromInt(980));
    }

    // The card another station deletes between the look-up and the write: refused as not
    // found, no log row, and the editor keeps its row for another try.
    void cardDeletedBeforeWrite_data()
    {
        QTest::addColumn<QString>("op");
        for (const char* op : {"GuaShi", "JiHuo", "JinYong", "JieJing", "EndDate"})
            QTest::newRow(op) << op;
    }
    void cardDeletedBeforeWrite()
    {
        QFETCH(QString, op);
        // A starting state the operation is meant for: a lost card to reactivate, a blocked one to
        // unblock, otherwise a usable one. That way the missing card is the sole reason for
        // refusal.
        addCard("IdCard", "M1", "F1", op == "JiHuo" ? "g" : op == "JieJing" ? "y" : "n");
        CardServiceLogic logic(branch(), ho(), *m_log);
        Dataset members(&ho()), image(&ho());
        StoredCardLogic other(members, image);
        // The "found" step is reported once the card has been looked up, so deleting it there
        // leaves Save holding a card that is gone.
        logic.setStepHook([&](const QString& s) {
            if (s == "found")
                QCOMPARE(other.DeleteCard("M1"), StoredCardLogic::DeleteOutcome::Deleted);
        });
        const ServiceResult r = save(logic, request(op, "IdCard", "F1"));
        QCOMPARE(r.status, ServiceStatus::NotFound);
        QCOMPARE(r.message, QString("此卡不存在!"));
        QCOMPARE(count("SELECT COUNT(*) FROM HY_Member"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardAssistant"), 0);
        QCOMPARE(m_log->state(), Dataset::State::Insert);
    }

    // A failure at any write of the replacement leaves both databases as they were.
    void failureAtEachWriteRollsBack_data()
    {
        QTest::addColumn<QString>("step");
        // The names must match the steps Save reports. With a name it does not report, the hook
        // would not throw and the check for Failed would fail.
        for (const char* s : {"newCard", "oldCard", "attached", "images", "ledger", "log"})
            QTest::newRow(s) << s;
    }
    void failureAtEachWriteRollsBack()
    {
        QFETCH(QString, step);
        // An attached card, a picture and a payment are seeded too, so that the later steps have
        // rows to move and then to put back.
        addCard("IdCard", "M1", "F1", "n", 100, 20);
        addCard("FuCard", "A1", "FA1");
        ho().exec("UPDATE HY_AttachCard SET SupCardCode = 'M1'");
        ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID) VALUES ('M1', 'IdCard')");
        addPayment("D1", "IdCard", "M1");
        const QString before = snapshot();
        CardServiceLogic logic(branch(), ho(), *m_log);
        logic.setStepHook([&](const QString& s) {
            // The text of the error reappears in the message, after the words for a failed save.
            if (s == step)
                throw DbError("磁盘已满");
        });
        const ServiceResult r = save(logic, replacement("IdCard", "F1"));
        QCOMPARE(r.status, ServiceStatus::Failed);
        QCOMPARE(r.message, QString("保存失败!磁盘已满"));
        QCOMPARE(snapshot(), before);
        QCOMPARE(count(branch(), "SELECT COUNT(*) FROM HY_CardCodeMovePending"), 0);
        QCOMPARE(m_log->state(), Dataset::State::Insert);
        // The same editor saves once the fault is gone.
        logic.setStepHook({});
        // Save is called directly, without a new BeginLogRow, because the failed attempt left the
        // first log row open.
        QCOMPARE(logic.Save(replacement("IdCard", "F1"), stamp()).status, ServiceStatus::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardAssistant"), 1);
    }

    // Each commit failing in turn: the head office's leaves nothing anywhere; the branch's
    // leaves the replacement standing and its payments moved by the next completion.
    void commitsFailInTurn_data()
    {
        QTest::addColumn<int>("stage");
        // Stages are passed as int so the data table can hold them without declaring the enum as a
        // meta type.
        QTest::newRow("head office") << int(CardPosting::Stage::HeadOfficeCommit);
        QTest::newRow("branch") << int(CardPosting::Stage::BranchCommit);
    }
    void commitsFailInTurn()
    {
        QFETCH(int, stage);
        addCard("IdCard", "M1", "F1", "n", 100, 20);
        addPayment("D1", "IdCard", "M1");
        const QString before = snapshot();
        CardServiceLogic logic(branch(), ho(), *m_log);
        // Throws in place of the chosen commit, after the writes leading up to it have been made.
        logic.posting().setStageHook([&](CardPosting::Stage s) {
            if (int(s) == stage)
                throw DbError("连接中断");
        });
        const ServiceResult r = save(logic, replacement("IdCard", "F1"));
        const QString vip = "SELECT VipID FROM CY_CheckOutDetail WHERE CheckOutDetailID = 'D1'";
        if (stage == int(CardPosting::Stage::HeadOfficeCommit)) {
            QCOMPARE(r.status, ServiceStatus::Failed);
            QCOMPARE(r.message, QString("保存失败!连接中断"));
            QCOMPARE(snapshot(), before);
            // Nothing was committed at the head office, so there is no move left for the branch to
            // catch up on.
            QCOMPARE(PendingCardPostings(branch(), "ST1"), 0);
            return;
        }
        // The head office commits first, so a failing branch commit can no longer undo the
        // replacement. That is why this status still counts as saved.
        QCOMPARE(r.status, ServiceStatus::BranchPending);
        QVERIFY(r.saved());
        QCOMPARE(stateOf("IdCard", "N1"), QString("n"));
        QCOMPARE(branch().scalar(vip).toString(), QString("M1"));
        // Unfinished postings are kept by station: ST1 comes from the stamp, and ST2 must not see
        // them.
        QCOMPARE(PendingCardPostings(branch(), "ST1"), 1);
        QCOMPARE(PendingCardPostings(branch(), "ST2"), 0);
        // Returns 0 although it moves D1, so the result is not the number of payments moved.
        QCOMPARE(CompletePendingCardPostings(branch(), ho(), "ST1"), 0);
        QCOMPARE(branch().scalar(vip).toString(), QString("N1"));
        QCOMPARE(PendingCardPostings(branch(), "ST1"), 0);
        // A completion with nothing left to do changes nothing.
        QCOMPARE(CompletePendingCardPostings(branch(), ho(), "ST1"), 0);
        // Completing the branch side must not post the value again: the two rows of the
        // replacement are still all there is.
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), 2);
    }

    // A unique key refused by the database is the one failure told as a duplicate.
    void duplicateKeyMessage()
    {
        addCard("IdCard", "M1", "F1");
        CardServiceLogic logic(branch(), ho(), *m_log);
        logic.BeginLogRow("GuaShi", stamp());
        // Another row takes the key that BeginLogRow gave the open one, so writing the log row
        // runs into the unique key.
        ho().exec("INSERT INTO HY_CardAssistant (OpLsh) VALUES (:k)", {{"k", m_log->text("OpLsh")}});
        // The save helper would begin another log row, so Save is called directly to keep the key
        // that clashes.
        const ServiceResult r = logic.Save(request("GuaShi", "IdCard", "F1"), stamp());
        QCOMPARE(r.status, ServiceStatus::Duplicate);
        QCOMPARE(r.message, QString("保存失败,卡号重复!"));
        // The log row's failure also takes back the change of state already made to the card.
        QCOMPARE(stateOf("IdCard", "M1"), QString("n"));
    }

    // A payment on the old card while it is replaced: paid before, it leaves with the rest;
    // after, it is refused (the card is lost). Nothing is lost or carried twice.
    void paymentDuringReplacement()
    {
        const int rounds = 30;
        // Station 0 replaces the card while station 1 pays with it. The second function rebuilds
        // the data for a round, the third checks it.
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& own, int station, int) -> QString {
                if (station == 0) {
                    // This station opens its own branch connection and its own log dataset,
                    // because the fixture's belong to another connection.
                    Db ownBranch;
                    test::openStation(ownBranch, branch().settings());
                    Dataset log(&own);
                    CardServiceLogic logic(ownBranch, own, log);
                    logic.BeginLogRow("BuKa", stamp());
                    return logic.Save(replacement("IdCard", "F1"), stamp()).saved() ? "replaced" : "refused";
                }
                CardMovement pay;
                pay.kind = cardkind::IdCard;
                pay.cardCode = "M1";
                pay.opType = cardop::Payment;
                pay.value = Money::fromInt(-30);
                pay.points = Money::fromInt(3);
                pay.hotelId = "H1";
                return MoveCardValue(own, pay).status == MoveStatus::Done ? "paid" : "refused";
            },
            [&](int) {
                // Emptied for each round, because N1 from the round before would make the new chip
                // number a duplicate.
                ho().exec("DELETE FROM HY_CardValueOpLog");
                ho().exec("DELETE FROM HY_CardAssistant");
                ho().exec("DELETE FROM HY_Member");
                addCard("IdCard", "M1", "F1", "n", 100, 20);
            },
            [&](int) {
                // What is missing from both cards together is what was paid. Paid first: 100 - 0 -
                // 70 = 30. Replaced first: 100 - 0 - 100 = 0, as the payment is refused.
                const Money paid = Money::fromInt(100) - amount("IdCard", "M1", "SumMoney") -
                                   amount("IdCard", "N1", "SumMoney");
                QVERIFY(paid == Money() || paid == Money::fromInt(30));
                QCOMPARE(amount("IdCard", "M1", "SumMoney"), Money());
                QCOMPARE(amount("IdCard", "M1", "JiFen"), Money());
                // The 100 on M1 was seeded without a ledger row, so it is added here. If the
                // payment came first, M1 has 100 - 30 - 70 = 0 and N1 has 70, both matching their
                // balances.
                for (const QString& chip : {"M1", "N1"})
                    QCOMPARE(money("SELECT COALESCE(SUM(CardValue), 0) FROM HY_CardValueOpLog WHERE CardCode = :c",
                                   {{"c", chip}}) + (chip == "M1" ? Money::fromInt(100) : Money()),
                             amount("IdCard", chip, "SumMoney"));
            });
        // The replacement must succeed in each round; a payment in between changes the amount it
        // carries and not whether it goes through.
        QCOMPARE(test::Race::count(results, "replaced"), rounds);
    }

    // ---- points adjustment

    void adjustment_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("now");
        // Points may go below zero: 30 - 50 = -20 is saved without a message.
        QTest::newRow("take 50 of 30") << "F1" << "-50" << "" << "-20";
        QTest::newRow("add by chip") << "M1" << "12.5" << "" << "42.5";
        // An adjustment of 0 is still written to the ledger, which the row count below checks.
        QTest::newRow("zero still books") << "F1" << "0" << "" << "30";
        QTest::newRow("empty change") << "F1" << " " << "加减积分必须是数字!" << "30";
        QTest::newRow("not a number") << "F1" << "十" << "加减积分必须是数字!" << "30";
        QTest::newRow("no number") << "" << "5" << "请输入卡面编号/卡芯编号!" << "30";
        QTest::newRow("blank number counts as entered") << " " << "5" << "不存在该卡!" << "30";
        // M2 and M3 share the face number F2, so both are listed and M1 keeps its 30 points.
        QTest::newRow("ambiguous") << "F2" << "5" << "F2 李强\rF2 王丽\r卡面编号重复,请修改以上卡的卡面编号!" << "30";
    }
    void adjustment()
    {
        QFETCH(QString, number);
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, now);
        // The card is marked lost, so the successful rows also show that points can be adjusted in
        // that state.
        addCard("JiFenCard", "M1", "F1", "g", 0, 30);
        addCard("JiFenCard", "M2", "F2", "n", 0, 0, "李强");
        addCard("JiFenCard", "M3", "F2");
        CardPointsLogic logic(ho());
        PointsAdjustRequest rq;
        rq.kind = "JiFenCard";
        rq.number = number;
        rq.change = change;
        rq.billNo = "JF2403100001";
        rq.createDate = QDate(2024, 3, 9);
        rq.memo = "生日赠送";
        const PointsAdjustResult r = logic.Adjust(rq, stamp());
        QCOMPARE(r.message, message);
        // M1 is read in the refused rows too, where it must still have its 30 points.
        QCOMPARE(amount("JiFenCard", "M1", "JiFen"), Money::fromString(now));
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty())
            return;
        QSqlQuery q = ho().query("SELECT CardCode, CardFaceID, ClientName, OldJiFenValue, JiFenValue, NowJiFenValue, "
                                 "CKSN, OpTypeFlag, BanCiName, CreateDate, CheckoutDate, ToRmbRate, FkHotelID, Memo, "
                                 "CardOpLsh, CardGroupID, CardGroupName FROM HY_CardValueOpLog");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString() + q.value(1).toString() + q.value(2).toString(), QString("M1F1王丽"));
        QCOMPARE(Money::fromVariant(q.value(3)), Money::fromInt(30));
        QCOMPARE(Money::fromVariant(q.value(4)), Money::fromString(change));
        QCOMPARE(Money::fromVariant(q.value(5)), amount("JiFenCard", "M1", "JiFen"));
        QCOMPARE(q.value(6).toString() + q.value(7).toString() + q.value(8).toString(), QString("JF2403100001JF加减积分"));
        // CreateDate is the date entered in the request, 9 March, while CheckoutDate is the
        // stamp's date, 10 March; the two differ so a mix-up would show.
        QCOMPARE(q.value(9).toString() + q.value(10).toString(), QString("2024-03-092024-03-10"));
        QCOMPARE(Money::fromVariant(q.value(11)), Money::fromInt(1));
        QCOMPARE(q.value(12).toString() + q.value(13).toString(), QString("H1生日赠送"));
        // The ledger key is the hotel followed by the stamp's time to the millisecond, with
        // nothing added for a single adjustment.
        QCOMPARE(q.value(14).toString(), QString("H1240310093015123"));
        // The card's own type, T1, goes into CardGroupID and CardGroupName.
        QCOMPARE(q.value(15).toString() + q.value(16).toString(), QString("T1金卡"));
    }

    // Two adjustments of one card at once: both land, each row's before and after its own.
    void adjustmentsAtOnce()
    {
        addCard("IdCard", "M1", "F1", "n", 0, 0);
        const int rounds = 25;
        test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& own, int station, int) {
                PointsAdjustRequest rq;
                rq.kind = "IdCard";
                rq.number = "F1";
                // A round adds 10 and takes 3, so it is worth 7 points whichever station comes
                // first.
                rq.change = station ? "10" : "-3";
                ServiceStamp s = stamp();
                // The ledger key comes from the time, so the fixed stamp would ask for the same
                // key in each round.
                s.at = QDateTime::currentDateTime();
                return CardPointsLogic(own).Adjust(rq, s).status == AdjustStatus::Done ? QString("done") : QString("no");
            },
            {},
            [&](int round) {
                // Rounds count from zero: after the third, round is 2 and the card has 21 points.
                QCOMPARE(amount("IdCard", "M1", "JiFen"), Money::fromInt(7 * (round + 1)));
            });
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), 2 * rounds);
        // The small tolerance allows for rounding in the database's own arithmetic.
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE ABS(OldJiFenValue + JiFenValue - NowJiFenValue) > 0.001"), 0);
        // No balance can occur twice here. Rounds end on multiples of 7, and the step between is
        // 10 above or 3 below one, leaving 3 or 4 when divided by 7. A repeated value means two
        // rows started from the same points.
        QCOMPARE(count("SELECT COUNT(DISTINCT NowJiFenValue) FROM HY_CardValueOpLog"), 2 * rounds);
    }

    // ---- points reset

    // Every card with points, in every state and branch, and the credit customers.
    void resetEveryCard_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* k : {"IdCard", "JiFenCard", "JiCiCard", "GuaZhang"})
            QTest::newRow(k) << k;
    }
    void resetEveryCard()
    {
        QFETCH(QString, kind);
        if (kind == "GuaZhang") {
            // W1 has 15 points and belongs to H2, W2 has none, so one customer is to be reset
            // although the stamp is from H1.
            ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, GuazhangMoney, JiFen, HotelID) VALUES "
                      "('W1', '云泉商贸', 1280, 15, 'H2'), ('W2', '东湖旅行社', 0, 0, 'H1')");
        } else {
            int i = 0;
            for (const char* state : {"n", "y", "g", "d"}) {
                // State 'd' is tried for stored-value cards alone, so they give four cards with
                // points and the other two kinds three.
                if (QString(state) == "d" && kind != "IdCard")
                    continue;
                ++i;
                // Cards get 10, 20, 30 and 40 points and alternate between H1 and H2, so a reset
                // limited to one branch would miss some.
                addCard(kind, QString("M%1").arg(i), QString("F%1").arg(i), state, 50, 10 * i, "王丽",
                        i % 2 ? "H1" : "H2");
            }
            addCard(kind, "M9", "F9"); // no points: not touched
        }
        const CardKindTable* t = CardKindTableFor(kind);
        // Counted before the reset, as afterwards there is nothing left to count.
        const int withPoints = count(QString("SELECT COUNT(*) FROM %1 WHERE JiFen <> 0").arg(t->table));
        CardPointsLogic logic(ho());
        QCOMPARE(logic.ResetCardPoints(kind, stamp()), withPoints);
        QCOMPARE(count(QString("SELECT COUNT(*) FROM %1 WHERE JiFen <> 0").arg(t->table)), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), withPoints);
        QCOMPARE(count("SELECT COUNT(DISTINCT CardOpLsh) FROM HY_CardValueOpLog"), withPoints);
        // All rows share the stamp's time and its hotel, even for cards of H2. The keys start
        // alike and must differ in what follows.
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardOpLsh LIKE 'H1240310093015123%'"), withPoints);
        // Counts rows that break a rule: the change must cancel the old points exactly, the new
        // points must be zero and the card's value must stay as it was.
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE ABS(OldJiFenValue + JiFenValue) > 0.001 OR "
                       "NowJiFenValue <> 0 OR CardValue <> 0 OR ABS(OldCardValue - NowCardValue) > 0.001 OR "
                       "ToRmbRate <> 1 OR OpTypeFlag <> 'JF' OR BanCiName <> '积分归零' OR CardTypeID <> :k",
                       {{"k", kind}}),
                 0);
        if (kind == "GuaZhang") {
            // A credit customer has no face number, so the customer's id stands in both columns.
            // FkHotelID is the customer's branch, H2, not the stamp's.
            QCOMPARE(text("SELECT CardCode || CardFaceID || ClientName || FkHotelID FROM HY_CardValueOpLog"),
                     QString("W1W1云泉商贸H2"));
            // For a credit customer the amount owed on account, 1280, is recorded as the value.
            QCOMPARE(money("SELECT OldCardValue FROM HY_CardValueOpLog"), Money::fromInt(1280));
            QCOMPARE(text("SELECT CardGroupID FROM HY_CardValueOpLog"), QString("GuaZhang"));
        } else if (t->value) {
            QCOMPARE(money("SELECT MIN(OldCardValue) FROM HY_CardValueOpLog"), Money::fromInt(50));
        }
        // A second reset finds no card with points.
        QCOMPARE(logic.ResetCardPoints(kind, stamp()), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), withPoints);
    }

    // A card whose points changed after the selection is reset from its new points.
    void resetRereadsChangedCard()
    {
        addCard("JiFenCard", "M1", "F1", "n", 0, 10);
        addCard("JiFenCard", "M2", "F2", "n", 0, 20);
        CardPointsLogic logic(ho());
        // The hook is called for a card before its transaction and again inside it. Changing the
        // points at the first call puts the change between selection and reset.
        logic.setResetHook([&](const QString& code, bool inTransaction) {
            if (code == "M2" && !inTransaction)
                ho().exec("UPDATE HY_JFAgioCardDetail SET JiFen = 25 WHERE CardCode = 'M2'");
            if (code == "M1" && !inTransaction)
                ho().exec("UPDATE HY_JFAgioCardDetail SET JiFen = 0 WHERE CardCode = 'M1'");
        });
        // M1 has dropped to zero by its turn, so it is passed over, gets no ledger row and is not
        // counted. M2 is reset from 25 and not from the 20 first selected.
        QCOMPARE(logic.ResetCardPoints("JiFenCard", stamp()), 1);
        QCOMPARE(money("SELECT OldJiFenValue FROM HY_CardValueOpLog WHERE CardCode = 'M2'"), Money::fromInt(25));
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardCode = 'M1'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM HY_JFAgioCardDetail WHERE JiFen <> 0"), 0);
    }

    // An error ends the reset: that card's row and zeroing go back, earlier cards stay reset.
    void resetStopsAtError()
    {
        for (int i = 1; i <= 3; ++i)
            addCard("JiCiCard", QString("M%1").arg(i), QString("F%1").arg(i), "n", 5, 10);
        CardPointsLogic logic(ho());
        logic.setResetHook([](const QString& code, bool inTransaction) {
            // Thrown inside the second card's transaction, so there is work on that card to take
            // back.
            if (code == "M2" && inTransaction)
                throw DbError("磁盘已满");
        });
        bool stopped = false;
        try {
            // The error reaches the caller as an exception and not as a returned count, so a
            // caller has to catch it.
            logic.ResetCardPoints("JiCiCard", stamp());
        } catch (const DbError&) {
            stopped = true;
        }
        QVERIFY(stopped);
        // Each card has its own transaction: M1 was committed before the error, M2 is rolled back
        // to 10 and M3 was not reached.
        QCOMPARE(amount("JiCiCard", "M1", "JiFen"), Money());
        QCOMPARE(amount("JiCiCard", "M2", "JiFen"), Money::fromInt(10));
        QCOMPARE(amount("JiCiCard", "M3", "JiFen"), Money::fromInt(10));
        QCOMPARE(count("SELECT COUNT(*) FROM HY_CardValueOpLog"), 1);
    }

    // A payment's points arriving while the reset runs are either reset or kept, never lost
    // in between: the card's points always equal its ledger's.
    void resetRacesPoints()
    {
        const int rounds = 25;
        test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& own, int station, int) {
                if (station == 0)
                    return QString::number(CardPointsLogic(own).ResetCardPoints("IdCard", stamp()));
                // Adds 5 points from another branch while the other station resets the card.
                CardMovement m;
                m.kind = cardkind::IdCard;
                m.cardCode = "M1";
                m.opType = cardop::Points;
                m.points = Money::fromInt(5);
                m.hotelId = "H2";
                return MoveCardValue(own, m).ok() ? QString("moved") : QString("no");
            },
            [&](int) {
                ho().exec("DELETE FROM HY_CardValueOpLog");
                ho().exec("DELETE FROM HY_Member");
                addCard("IdCard", "M1", "F1", "n", 0, 0);
                // Seeds a ledger row for the 40 points, so the sum checked below needs no
                // correction for the starting amount.
                ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, CardCode, JiFenValue) "
                          "VALUES ('K0', 'IdCard', 'JF', 'M1', 40)");
                ho().exec("UPDATE HY_Member SET JiFen = 40");
            },
            [&](int) {
                const Money points = amount("IdCard", "M1", "JiFen");
                // Reset first: 40 becomes 0 and then 5. Points first: 45 is reset to 0. A result
                // of 40 or 45 would mean that a reset was lost.
                QVERIFY(points == Money() || points == Money::fromInt(5));
                QCOMPARE(money("SELECT SUM(JiFenValue) FROM HY_CardValueOpLog"), points);
            });
    }

    // ---- the window's lists

    void searches()
    {
        // One row for each reason to be left out: K3 is another branch's, K4 is not a points row
        // and K5 falls after the first search's end date.
        const char* rows[][6] = {
            {"K1", "H1", "JF", "2024-03-09", "M1", "王丽"}, {"K2", "H1", "JF", "2024-03-10", "M2", "李强"},
            {"K3", "H2", "JF", "2024-03-10", "M1", "王丽"}, {"K4", "H1", "CZ", "2024-03-10", "M1", "王丽"},
            {"K5", "H1", "JF", "2024-03-11", "M1", "王丽"},
        };
        for (const auto& r : rows)
            ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, HotelID, OpTypeFlag, CheckoutDate, CardCode, "
                      "CardFaceID, ClientName) VALUES (:k, :h, :f, :d, :c, :face, :n)",
                      {{"k", r[0]}, {"h", r[1]}, {"f", r[2]}, {"d", r[3]}, {"c", r[4]},
                       {"face", QString(r[4]) + "F"}, {"n", r[5]}});
        ho().exec("INSERT INTO HY_CardAssistant (OpLsh, HotelID, CardCode, CardName, CreateDate) VALUES "
                  "('A1', 'H1', 'M1', 'F1', '2024-03-10'), ('A2', 'H2', 'M2', 'F2', '2024-03-10'), "
                  "('A3', 'H1', 'M1', 'F1', '2024-03-12')");
        CardPointsLogic logic(ho());
        Dataset points(&ho());
        // Joins the keys in row order, so the comparisons below check the order of the list as
        // well as its content.
        const auto keys = [](Dataset& d, const char* key) {
            QStringList k;
            for (int i = 0; i < d.rowCount(); ++i)
                k << d.valueAt(i, key).toString();
            return k.join(",");
        };
        // Both end dates count: K1 lies on the first day and K2 on the last.
        logic.SearchPoints(points, "H1", QDate(2024, 3, 9), QDate(2024, 3, 10), "");
        QCOMPARE(keys(points, "CardOpLsh"), QString("K1,K2"));
        // The card text may be a chip number, a face number or the holder's name, with blanks
        // around it ignored. K2 belongs to another card and drops out.
        for (const char* card : {"M1", "M1F", "王丽", " M1 "}) {
            logic.SearchPoints(points, "H1", QDate(2024, 3, 9), QDate(2024, 3, 11), card);
            QCOMPARE(keys(points, "CardOpLsh"), QString("K1,K5"));
        }
        // Unlike the points list, the service log takes no hotel, so the rows of H1 and H2 both
        // appear.
        logic.SearchServiceLog(*m_log, QDate(2024, 3, 10), QDate(2024, 3, 10), "");
        QCOMPARE(keys(*m_log, "OpLsh"), QString("A1,A2"));
        // Here F1 is matched against the face number in CardName, and the wider dates bring in A3.
        logic.SearchServiceLog(*m_log, QDate(2024, 3, 1), QDate(2024, 3, 31), "F1");
        QCOMPARE(keys(*m_log, "OpLsh"), QString("A1,A3"));
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc output has
// to be included after it, as done below.
KORVANE_TEST_CLASS(TstCardServiceLogic)
#include "tst_cardservicelogic.moc"
