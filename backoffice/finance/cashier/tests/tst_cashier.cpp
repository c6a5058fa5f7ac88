/*
 * Drives the cashier windows and their logic classes on a test application and compares what the
 * tables, prompts and widgets hold afterwards. init() builds an application with the few rows the
 * cases share and cleanup() drops it, so a case has to insert everything else it needs. A typical
 * case logs in with certain rights, queues the answers for prompts and pickers, clicks, and then
 * reads the database. The race cases put one document through two station contexts with
 * executeOrSave() and judge the outcome with checkRaceRows().
 */
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/finance/cashier/BamOther.h"
#include "backoffice/finance/cashier/BookOfAccount.h"
#include "backoffice/finance/cashier/EmpInOutRec.h"
#include "backoffice/finance/cashier/QryInFrm.h"
#include "backoffice/warehouse/ProviderWindows.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"
#include "ui/KuZhaiYaoChoice.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane;
using finance::DocumentKind;
using finance::InOutRecLogic;

// The cashier's base data, income and expense documents with their list, query and
// journal, and staff loans, over the seeded subjects, types and payment kinds.
class TstCashier : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Set by login(), so a case has to log in before it hands hotel to insertDocument() or logs a
    // station in with opLsh.
    QString hotel, opLsh;
    Db& db() { return app->branch(); }
    // Head office's database, where the credit customers of HY_QianYueKF are kept; documents,
    // accounts and the journal are in db().
    Db& ho() { return app->ctx().headOffice(); }
    static Money m(const char* t) { return Money::fromString(QString::fromLatin1(t)); }
    // Rounding to four decimals keeps digits beyond the fourth from deciding a comparison with an
    // amount parsed from text.
    Money money(Db& d, const QString& sql) { return Money::fromVariant(d.scalar(sql)).roundedTo(4); }
    Money money(const QString& sql) { return money(db(), sql); }
    QString text(const QString& sql) { return db().scalar(sql).toString(); }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    // Creates an operator with exactly these rights and makes it the current one. The number comes
    // from the count of rights, 201 plus the count after a zero: one right gives "0202", two give
    // "0203". Two logins with equally many rights in one case would therefore ask for the same
    // number.
    void login(const QList<int>& rights)
    {
        opLsh = app->addOperator(QStringLiteral("0%1").arg(rights.size() + 201), QStringLiteral("王会计"),
                                 "pw", rights);
        app->loginAs(opLsh);
        hotel = text(QStringLiteral("SELECT HotelID FROM Sys_Account WHERE OpLsh = '%1'").arg(opLsh));
    }

    // Walks the whole tree at any depth and compares the code kept in UserRole, not the caption.
    // The result is null when the code is absent, which the delete cases use to see that a node is
    // gone.
    static QTreeWidgetItem* node(QTreeWidget* tv, const QString& code)
    {
        for (QTreeWidgetItemIterator it(tv); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                return *it;
        return nullptr;
    }

    // A document filled as the operator would before saving.
    void fill(Dataset& d, const QString& type, const char* amount, const QString& client = {})
    {
        // A document the caller has already started is filled as it stands; a row that is merely
        // being viewed has to be opened for editing first.
        if (!d.isEditing())
            d.edit();
        d.setValue("AccountID", "A1");
        d.setValue("InOutTypeID", type);
        d.setValue("CheckTypeID", "XianJin");
        // CGYFK gets the expense subject and every other type the income subject. The subject's
        // YeFxFlag, set in init(), decides whether executing raises or lowers the account's
        // balance.
        d.setValue("KeMuID", type == u"CGYFK" ? "KM_OUT" : "KM_IN");
        d.setValue("KeMuName", type == u"CGYFK" ? QStringLiteral("支出") : QStringLiteral("收入"));
        d.setValue("SumMoney", QString::fromLatin1(amount));
        if (!client.isEmpty()) {
            d.setValue("ClientID", client);
            d.setValue("ClientName", QStringLiteral("往来") + client);
        }
    }

    // Writes the row straight into the table, past the checks of the logic, so a case can have
    // documents of another branch or date. A status of "y" leaves the account and the journal
    // untouched. The type id doubles as the type name, and the counterpart is derived from the
    // document: L1 gets the id "EL1" and the name "员工L1". The amount is 10 on the income subject.
    void insertDocument(const QString& id, const QString& type, const QString& date,
                        const QString& hotelId, const char* status = "n")
    {
        db().exec("INSERT INTO CW_InOutRec (BillID, HotelID, CreateDate, InOutTypeID, InOutTypeName,"
                  " AccountID, AccountName, KeMuID, SumMoney, ClientID, ClientName, Status) VALUES"
                  " (:b, :h, :d, :t, :t, 'A1', '前台现金', 'KM_IN', 10, :c, :cn, :s)",
                  {{"b", id}, {"h", hotelId}, {"d", date}, {"t", type}, {"c", "E" + id},
                   {"cn", QStringLiteral("员工") + id}, {"s", QString::fromLatin1(status)}});
    }

    // Keeps the dataset's row order, so comparing the result with a list checks the sorting as
    // well as the selection.
    QStringList billIds(const Dataset& d)
    {
        QStringList ids;
        for (int r = 0; r < d.rowCount(); ++r)
            ids << d.valueAt(r, "BillID").toString();
        return ids;
    }

    // Station 0 executes document `bill` at 10, station 1 saves a change of it to 25; both
    // from the row as they read it. `read` runs between the reading and the writing.
    QString executeOrSave(int s, const QString& bill, const std::function<void()>& read = {})
    {
        // Each station works in a context of its own and has to log in there too; both use the
        // operator that login() created.
        test::StationContext station(*app, QStringLiteral("PC%1").arg(s));
        station.loginAs(opLsh);
        Dataset docs(&station.ctx().branch());
        InOutRecLogic logic(station.ctx(), docs, DocumentKind::InOut);
        // From here on the station holds its own copy of the row, which goes stale as soon as the
        // other station writes.
        docs.open("SELECT * FROM CW_InOutRec WHERE BillID = :b", {{"b", bill}});
        docs.edit();
        docs.setValue("SumMoney", s == 0 ? "10" : "25");
        // A caller that blocks in this hook holds the station on a row it has already read, which
        // is how executeAndSaveInOrder() makes the second station's row stale.
        if (read)
            read();
        try {
            // The answer words are part of the contract with checkRaceRows(), which accepts
            // "executed", "not executed" and "refused" from station 0 and "saved" and "refused"
            // from station 1.
            if (s == 0)
                return logic.execute(station.ctx().machineName()).ok() ? QStringLiteral("executed")
                                                                       : QStringLiteral("not executed");
            logic.postDraft();
            return QStringLiteral("saved");
        } catch (const StaleRow&) {
            // Only the refusals of a row changed since the read; anything else is a failure.
            return QStringLiteral("refused");
        } catch (const DbError& e) {
            // The refusal of an executed document arrives as a general DbError, so it is told
            // apart by its text. Any other database error is thrown on instead of being counted as
            // a refusal, and a change of that wording would turn refusals into errors here.
            if (e.message().contains(u"is executed"))
                return QStringLiteral("refused");
            throw;
        }
    }

    // The draft starts at 1, an amount neither station writes (they write 10 and 25), so a
    // document still holding 1.00 shows that no write came through.
    void draftForRace(const QString& bill)
    {
        insertDocument(bill, "SR", "2024-03-10", hotel);
        db().exec("UPDATE CW_InOutRec SET SumMoney = 1 WHERE BillID = :b", {{"b", bill}});
    }

    // What holds of one document after the two stations, whatever their order: the
    // document holds the amount of the station that wrote last, it is executed exactly when
    // the executing station says so, and the journal carries the amount it holds.
    void checkRaceRows(const QString& bill, const QStringList& answers)
    {
        // The position is the station number: 0 executes, 1 saves. value() yields an empty string
        // for a missing answer, which the next check rejects.
        const QString executor = answers.value(0), saver = answers.value(1);
        QVERIFY2(QStringList({"executed", "not executed", "refused"}).contains(executor) &&
                     QStringList({"saved", "refused"}).contains(saver),
                 qPrintable(bill + QStringLiteral(": ") + answers.join(QStringLiteral(", "))));
        // The one who wrote first always got its write in.
        QVERIFY2(executor == u"executed" || saver == u"saved",
                 qPrintable(bill + QStringLiteral(": ") + answers.join(QStringLiteral(", "))));
        const Params b{{"b", bill}};
        const bool executed = executor == u"executed";
        const QString stored =
            Money::fromVariant(db().scalar("SELECT SumMoney FROM CW_InOutRec WHERE BillID = :b", b)).toString(2);
        // When both wrote, either came last: the saver between the executor's draft and its
        // execution, or the executor after reading the saved change.
        const QString amount = !executed ? QStringLiteral("25.00")
                               : saver != u"saved" || stored != u"25.00" ? QStringLiteral("10.00")
                                                                         : stored;
        // Status, stored amount, number of journal lines and journal amount in one string. A
        // document executed at 10 reads "y/10.00/1/10.00" and a saved draft "n/25.00/0/-". When
        // both stations wrote and 25.00 is stored, "y/25.00/1/25.00" is expected, so the journal
        // has to follow the document.
        const QString expected = QStringList{executed ? "y" : "n", amount, executed ? "1" : "0",
                                             executed ? amount : "-"}.join(u'/');
        // The journal amount is compared only when there is exactly one line; a document posted
        // twice shows as "2/-" and fails.
        const int lines = db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount WHERE LinkBillID = :b", b).toInt();
        // MoneyIn is the side to read, because draftForRace() takes its row from insertDocument(),
        // which uses the income subject.
        const QString actual =
            QStringList{db().scalar("SELECT Status FROM CW_InOutRec WHERE BillID = :b", b).toString(), stored,
                        QString::number(lines),
                        lines == 1 ? Money::fromVariant(db().scalar("SELECT MoneyIn FROM CW_BookOfAccount"
                                                                    " WHERE LinkBillID = :b", b))
                                         .toString(2)
                                   : QStringLiteral("-")}
                .join(u'/');
        QVERIFY2(actual == expected, qPrintable(bill + QStringLiteral(": ") + answers.join(QStringLiteral(", ")) +
                                                QStringLiteral(": ") + actual + QStringLiteral(", not ") + expected));
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each test function and again before each of its data rows,
        // so rows of one table do not share an application.
        app = std::make_unique<test::TestApp>(true);
        app->start();
        // The operator's branch, which the lists keep to.
        db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '总店')");
        // The expected balances start from this 1000: 1100 after an income of 100, 990 after an
        // expense of 10, 800 after a loan of 200.
        db().exec("INSERT INTO CW_Account (AccountID, AccountName, YeMoney, MokuanID) VALUES"
                  " ('A1', '前台现金', 1000, 'CW')");
        // Codes off the four-digit levels, so the trees' codes stay the seed's.
        db().exec("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode) VALUES"
                  " ('KM_IN', 'KM_IN', '收入', 'in', 'y'), ('KM_OUT', 'KM_OUT', '支出', 'out', 'y')");
        // The provider here and the client below are the counterparts of counterpartBalances(): a
        // prepayment of 40 turns 100/0 into 60/40 and 300/0 into 260/40.
        db().exec("INSERT INTO CK_Provider (ProviderID, ProviderName, NowMoney, YfkTxkMoney) VALUES"
                  " ('P1', '鲜达', 100, 0)");
        db().exec("INSERT INTO CK_Client (ClientID, ClientName, NowMoney, YskTxkMoney) VALUES"
                  " ('C1', '东湖酒店', 300, 0)");
    }
    // Qt Test also runs this after a failed check, so a broken case does not leave its application
    // to the next one.
    void cleanup() { app.reset(); }

    // ---- base data

    void treeCodes_data()
    {
        QTest::addColumn<QString>("extra"); // a subject added first
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("code"); // empty: refused
        // Four digits make one level, and a new code is one past the last sibling: below 0003,
        // whose last child is 00030004, it is 00030005. An empty current node asks for a new top
        // level.
        QTest::newRow("after 00030004") << "" << "0003" << "00030005";
        QTest::newRow("new top level after 0006") << "" << "" << "0007";
        QTest::newRow("first child") << "" << "00030001" << "000300010001";
        // The current code has sixteen digits, four levels, and a child would need twenty; the
        // tree stops at four levels.
        QTest::newRow("a fifth level") << "0003000100010001" << "0003000100010001" << "";
        // With 00020999 present the next sibling would be number 1000, which is refused although
        // four digits could hold it.
        QTest::newRow("a thousandth sibling") << "00020999" << "0002" << "";
    }
    void treeCodes()
    {
        QFETCH(QString, extra);
        QFETCH(QString, current);
        QFETCH(QString, code);
        if (!extra.isEmpty())
            db().exec("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName) VALUES (:c, :c, '子')",
                      {{"c", extra}});
        const BaseDataCode next = NextBaseDataCode(db(), current, BaseDataTree::Subjects);
        QCOMPARE(next.code, code);
        // Code and refusal exclude each other: a result with a code carries no refusal text, and
        // one without a code has to explain itself.
        QCOMPARE(next.refusal.isEmpty(), !code.isEmpty());
        // The summary tree follows the same steps.
        if (current.isEmpty())
            QCOMPARE(NextBaseDataCode(db(), {}, BaseDataTree::Summaries).code, QString("0001"));
    }

    void baseDataDelete_data()
    {
        QTest::addColumn<int>("page");
        // The tree code on the two tree pages, the record's own id on the types and payment kinds
        // pages.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("refusal"); // empty: asked and deleted
        using W = TFrmCW_BamOther;
        QTest::newRow("system subject") << int(W::PageSubjects) << "00030001" << "系统定义,不能删除!";
        QTest::newRow("guest-room subject") << int(W::PageSubjects) << "0008" << "客房定义,不能删除!";
        QTest::newRow("subject with children") << int(W::PageSubjects) << "0009"
                                               << "该科目有下级科目,不能删除!";
        QTest::newRow("plain subject") << int(W::PageSubjects) << "00090001" << "";
        QTest::newRow("summary with children") << int(W::PageSummaries) << "0001"
                                               << "该摘要有下级摘要,不能删除!";
        QTest::newRow("plain summary") << int(W::PageSummaries) << "00010001" << "";
        QTest::newRow("system type") << int(W::PageTypes) << "CGYFK" << "系统定义,不能删除!";
        QTest::newRow("own type") << int(W::PageTypes) << "QT1" << "";
        QTest::newRow("system kind") << int(W::PageKinds) << "XianJin" << "系统定义,不能删除!";
        QTest::newRow("own kind") << int(W::PageKinds) << "AK1" << "";
    }
    void baseDataDelete()
    {
        QFETCH(int, page);
        QFETCH(QString, key);
        QFETCH(QString, refusal);
        login({206});
        // IsSystem 'KF' marks the guest-room subject, which has a refusal text of its own. 0009
        // gets the child 00090001, so the parent is refused while the child, having no children,
        // can be deleted.
        db().exec("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, IsSystem) VALUES"
                  " ('0008', 'KF', '客房', 'KF'), ('0009', '09', '其他', 'n'),"
                  " ('00090001', '0901', '杂项', 'n')");
        db().exec("INSERT INTO CW_zhaiYaoBiao (ZhaiYaoID, ZhaiYaoName) VALUES ('0001', '日常'),"
                  " ('00010001', '零星收入')");
        db().exec("INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isSystem)"
                  " VALUES ('QT1', '其他收入', 99, 'n')");
        db().exec("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, IsSystem,"
                  " MokuanID) VALUES ('AK1', '支付宝', 20, 'n', 'Bam')");
        TFrmCW_BamOther w(app->ctx());
        w.show();
        w.pgc->setCurrentIndex(page);
        // The tree pages take their current record from a clicked node, the two grid pages from
        // the dataset's current row, so the record is selected in a different way on each side.
        if (page == TFrmCW_BamOther::PageSubjects)
            w.TvKmClick(node(w.TvKm, key));
        else if (page == TFrmCW_BamOther::PageSummaries)
            w.TvZyClick(node(w.TvZy, key));
        else
            QVERIFY((page == TFrmCW_BamOther::PageTypes ? w.logic.qryInOutType : w.logic.qryCheckType)
                        .locate(page == TFrmCW_BamOther::PageTypes ? "InOutTypeID" : "CheckTypeID", key));
        // Indexed by the page, so the four entries have to keep the order of the window's page
        // constants. Each entry ends in the key column, to which the query below adds the value.
        const QString table = QStringList{"CW_CwKm WHERE KeMuTreeID", "CW_zhaiYaoBiao WHERE ZhaiYaoID",
                                          "CW_InOutType WHERE InOutTypeID",
                                          "CW_CheckoutType WHERE CheckTypeID"}[page];
        // Queued before the click because the question is asked while click() is still running.
        app->prompt.answer(true);
        w.btnDel->click();
        const int left = count(QStringLiteral("SELECT COUNT(*) FROM %1 = '%2'").arg(table, key));
        // For a refusal the row has to be there still, so both the message and the table are
        // checked.
        if (!refusal.isEmpty()) {
            QCOMPARE(app->prompt.last(), refusal);
            QCOMPARE(left, 1);
            return;
        }
        QCOMPARE(app->prompt.entries.value(0).text, QStringLiteral("要删除该记录吗?"));
        QCOMPARE(left, 0);
        if (page <= TFrmCW_BamOther::PageSummaries) // the tree is read again
            QVERIFY(!node(page == 0 ? w.TvKm : w.TvZy, key));
    }

    // Takes one new subject through a missing code, a code already in use and a tree code lost to
    // another station, up to the stored row. The window stays open throughout, so each step works
    // on the state the previous one left.
    void subjectSave()
    {
        login({206});
        TFrmCW_BamOther w(app->ctx());
        w.show();
        // A child of the first top-level node before any click.
        w.btnAddClick(false);
        // The seeded children of 0001 end at 00010030, so the new child gets 00010031.
        QCOMPARE(w.logic.qryKm.text("KeMuTreeID"), QString("00010031"));
        QVERIFY(w.EdtKeMuID->isEnabled() && w.EdtKeMuName->isEnabled());
        w.EdtKeMuName->setText(QStringLiteral("温泉门票"));
        w.BtnSaveClick();
        // A missing code and a duplicate one give the same message, which is why the next step
        // expects this text again.
        QCOMPARE(app->prompt.last(), QStringLiteral("请输入科目代码,科目代码不能重复!"));
        w.EdtKeMuID->setText("00010008"); // another subject's code
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("请输入科目代码,科目代码不能重复!"));
        w.EdtKeMuID->setText("1031");
        w.ChkIsLastNode->setChecked(true);
        // The balance direction has to be on offer once the subject is marked as a last node. The
        // case leaves the choice alone, and "in" is what gets stored.
        QVERIFY(w.RgYeFxFlag->isVisible());
        // Another station took the code meanwhile: the new subject moves on.
        db().exec("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName) VALUES ('00010031', 'X', '别处')");
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("保存成功!"));
        // The stored fields run together: code 1031, the name, direction "in", last node "y", then
        // "n" for both IsSystem and isTransfer. The row is looked up under 00010032, since
        // 00010031 went to the other station just before the save.
        QCOMPARE(text("SELECT KeMuID || KeMuName || YeFxFlag || isLastNode || IsSystem || isTransfer"
                      " FROM CW_CwKm WHERE KeMuTreeID = '00010032'"),
                 QStringLiteral("1031温泉门票inynn"));
        QVERIFY(node(w.TvKm, "00010032"));
        // A system subject's code and name are locked.
        w.TvKmClick(node(w.TvKm, "00030001"));
        QVERIFY(!w.EdtKeMuID->isEnabled() && !w.EdtKeMuName->isEnabled());
        test::saveScreenshot(&w, QStringLiteral("TFrmCW_BamOther"));
    }

    void typeAndKindSave()
    {
        login({206});
        // New ids are made from the clock, so it is fixed. At 09:30:15.250 a type would get
        // A093015250 and a payment kind, without the milliseconds, A093015. The two rows inserted
        // next occupy both, which forces A093015251 and A093016.
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 30, 15, 250)));
        db().exec("INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName) VALUES ('A093015250', '旧')");
        db().exec("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, IsSystem) VALUES"
                  " ('A093015', '旧', 'n')");
        TFrmCW_BamOther w(app->ctx());
        w.show();
        w.pgc->setCurrentIndex(TFrmCW_BamOther::PageTypes);
        // On the types page the add button changes its caption and the button for adding a parent
        // is disabled.
        QCOMPARE(w.btnAdd->text(), QStringLiteral("新增"));
        QVERIFY(!w.btnAddParent->isEnabled());
        w.btnAdd->click();
        // The id made of the time moves past one already taken.
        QCOMPARE(w.logic.qryInOutType.text("InOutTypeID"), QString("A093015251"));
        w.logic.qryInOutType.setValue("InOutTypeName", QStringLiteral("押金收入"));
        // The proposed id may be overwritten by hand, so the save has to catch an id that exists
        // already; CGYFK is a seeded one.
        w.logic.qryInOutType.setValue("InOutTypeID", "CGYFK");
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("收支类别代码不能重复!"));
        w.logic.qryInOutType.setValue("InOutTypeID", "YJSR");
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("保存成功!"));
        QCOMPARE(text("SELECT InOutTypeName || isSystem || isStop FROM CW_InOutType WHERE"
                      " InOutTypeID = 'YJSR'"),
                 QStringLiteral("押金收入nn"));
        // A system type's name is kept.
        QVERIFY(w.logic.qryInOutType.locate("InOutTypeID", "CGYFK"));
        const QModelIndex name = w.TypeGrid->model()->index(w.logic.qryInOutType.row(), 1);
        // Passes when the grid refuses the edit, or when it takes the edit but the name reads as
        // before. The message is checked separately below, so a silent refusal fails too.
        QVERIFY(!w.TypeGrid->model()->setData(name, QStringLiteral("改名"), Qt::EditRole) ||
                w.logic.qryInOutType.text("InOutTypeName") == QStringLiteral("采购预付款"));
        QCOMPARE(app->prompt.last(), QStringLiteral("系统定义,不能修改!"));
        test::saveScreenshot(&w, QStringLiteral("TFrmCW_BamOther-types"));

        w.pgc->setCurrentIndex(TFrmCW_BamOther::PageKinds);
        QStringList listed;
        for (int r = 0; r < w.logic.qryCheckType.rowCount(); ++r)
            listed << w.logic.qryCheckType.valueAt(r, "CheckTypeID").toString();
        // The seeded kinds have to be listed before one is added; the order is not checked here.
        QVERIFY(listed.contains("XianJin") && listed.contains("ShuaKa"));
        w.btnAdd->click();
        QCOMPARE(w.logic.qryCheckType.text("CheckTypeID"), QString("A093016"));
        w.logic.qryCheckType.setValue("CheckTypeName", QStringLiteral("微信支付"));
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("保存成功!"));
        // The defaults of a new kind follow its name: MokuanID "Bam", then "n" for IsSystem,
        // isStop and isDeposit, and ShowOrder 1, cast to text so that it can be joined.
        QCOMPARE(text("SELECT CheckTypeName || MokuanID || IsSystem || isStop || isDeposit ||"
                      " CAST(ShowOrder AS VARCHAR(4)) FROM CW_CheckoutType WHERE CheckTypeID = 'A093016'"),
                 QStringLiteral("微信支付Bamnnn1"));
        test::saveScreenshot(&w, QStringLiteral("TFrmCW_BamOther-kinds"));
    }

    // Two stations add a child under one node at once: both are stored, under two codes.
    void twoStationsAddChildren()
    {
        login({206});
        // Two stations over three rounds make six additions. Together with the one child 0004 has
        // from the seed that is seven rows, and a highest code of 00040007 shows that no number
        // was skipped.
        const auto results = test::Race(app->databases().branch(), 2).run(3, [&](Db&, int s, int) {
            test::StationContext station(*app, QStringLiteral("PC%1").arg(s));
            station.loginAs(opLsh);
            finance::BamOtherLogic logic(station.ctx());
            logic.openSubject({});
            QString refusal = logic.addSubject("0004");
            // A refusal is returned as the station's answer, so it is missing from the count of
            // "saved" below and fails the case.
            if (!refusal.isEmpty())
                return refusal;
            logic.qryKm.setValue("KeMuID", QStringLiteral("S%1").arg(s));
            logic.saveSubject();
            return QStringLiteral("saved");
        });
        QCOMPARE(test::Race::count(results, "saved"), 6);
        // The length of eight leaves out 0004 itself, which the LIKE pattern matches as well.
        QCOMPARE(count("SELECT COUNT(*) FROM CW_CwKm WHERE KeMuTreeID LIKE '0004%' AND"
                       " LENGTH(KeMuTreeID) = 8"),
                 7);
        QCOMPARE(text("SELECT MAX(KeMuTreeID) FROM CW_CwKm WHERE KeMuTreeID LIKE '0004%'"),
                 QString("00040007"));
    }

    // ---- documents

    void documentSaveChecks_data()
    {
        QTest::addColumn<QString>("blank"); // the field left empty
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no account") << "AccountID" << "SR" << "10" << "请选择收/付款去向!";
        QTest::newRow("no type") << "InOutTypeID" << "SR" << "10" << "请选择单据类型!";
        QTest::newRow("no payment kind") << "CheckTypeID" << "SR" << "10" << "请选择收/付款方式!";
        QTest::newRow("no subject") << "KeMuID" << "SR" << "10" << "请选择科目!";
        QTest::newRow("amount 0") << "" << "SR" << "0" << "请输入收/付款金额!";
        // The prepayment needs a counterpart; the plain income two rows on passes without one.
        QTest::newRow("prepayment without counterpart") << "ClientName" << "CGYFK" << "10"
                                                        << "请选择往来单位!";
        QTest::newRow("plain income without counterpart") << "ClientName" << "SR" << "10" << "";
        // An amount of zero is refused, but a negative one passes the same check.
        QTest::newRow("negative amount") << "" << "SR" << "-5" << "";
    }
    void documentSaveChecks()
    {
        QFETCH(QString, blank);
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        login({202});
        // The dataset is given no database: the case fills the fields and asks saveRefusal() for
        // its verdict, and nothing is posted.
        Dataset docs;
        InOutRecLogic logic(app->ctx(), docs, DocumentKind::InOut);
        logic.NewFinanceDocument();
        // The document is filled completely first and then loses a single field, so the refusal
        // can be put down to that field.
        fill(docs, type, amount.toLatin1().constData(), "P1");
        if (!blank.isEmpty())
            docs.setValue(blank, QString());
        QCOMPARE(logic.saveRefusal(), refusal);
    }

    void draftOrExecution_data()
    {
        QTest::addColumn<bool>("right207");
        QTest::addColumn<int>("answer"); // -1 not asked
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("balance");
        // Right 207 decides whether the save asks about executing at all. Without it the document
        // is stored as a draft and the balance stays at 1000.
        QTest::newRow("without the right") << false << -1 << "n" << "1000";
        QTest::newRow("No: a draft") << true << 0 << "n" << "1000";
        // The income of 100 is added to the account only when the question is answered with Yes:
        // 1000 + 100 = 1100.
        QTest::newRow("Yes: executed") << true << 1 << "y" << "1100";
    }
    void draftOrExecution()
    {
        QFETCH(bool, right207);
        QFETCH(int, answer);
        QFETCH(QString, status);
        QFETCH(QString, balance);
        login(right207 ? QList<int>{202, 207} : QList<int>{202});
        // ShowOrder 0 and an id of its own give the case a type that needs no counterpart, next to
        // the seeded prepayment types.
        db().exec("INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder) VALUES"
                  " ('SR', '杂项收入', 0)");
        TFrmCW_InOutRecDetail w(app->ctx(), "add");
        w.show();
        QCOMPARE(w.BtnAudit->isVisible(), right207);
        QVERIFY(w.LblDraft->isVisible() && !w.LblExecuted->isVisible());
        const QString billId = w.logic.documents().text("BillID");
        // The number is built from the branch, the day as yyMMdd and a four-digit serial: 240310
        // and 0001 for the first document of 2024-03-10.
        QCOMPARE(billId, hotel + "2403100001");
        QCOMPARE(w.EdtOperator->text(), QStringLiteral("王会计"));
        w.CmbAccount->setCurrentIndex(w.CmbAccount->findData("A1"));
        w.CmbInOutType->setCurrentIndex(w.CmbInOutType->findData("CKYSK"));
        QVERIFY(w.BtnClient->isVisible());
        // Types that other windows write are not offered.
        QCOMPARE(w.CmbInOutType->findData("YGJK"), -1);
        QCOMPARE(w.CmbInOutType->findData("CGFK"), -1);
        // Goes through a type that needs a counterpart and on to one that does not, so the button
        // has to be hidden again after having been shown.
        w.CmbInOutType->setCurrentIndex(w.CmbInOutType->findData("CGYFK"));
        w.CmbInOutType->setCurrentIndex(w.CmbInOutType->findData("SR"));
        QVERIFY(!w.BtnClient->isVisible());
        w.CmbCheckType->setCurrentIndex(w.CmbCheckType->findData("XianJin"));
        // The handler answers for the subject picker: it fills the two result fields and returns
        // 1, the value of an accepted dialog. It has to be registered before the click, which does
        // not return until the picker is done.
        app->dialogs.on("TFrmCW_KuZhaiYaoChoice", [](QDialog& d) {
            auto& p = static_cast<TFrmCW_KuZhaiYaoChoice&>(d);
            p.ResultID = "KM_IN";
            p.ResultName = QStringLiteral("收入");
            return 1;
        });
        w.BtnKeMu->click();
        QCOMPARE(w.EdtKeMuName->text(), QStringLiteral("收入"));
        w.EdtSumMoney->setText("100");
        // An answer is queued only for the rows that expect a question, so a question asked
        // without the right would be counted in unexpectedQuestions.
        if (answer >= 0)
            app->prompt.answer(answer == 1);
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("保存成功!"));
        QCOMPARE(app->prompt.unexpectedQuestions, 0);
        // With the right the log holds the question and the success message; without it, the
        // message alone.
        QCOMPARE(app->prompt.entries.size(), answer >= 0 ? 2 : 1);
        if (answer >= 0)
            QCOMPARE(app->prompt.entries[0].text, QStringLiteral("现在马上要审核出入帐吗?"));
        // The save stores the chosen names beside the ids. The expected text is the status
        // followed by the type, payment kind and account names.
        QCOMPARE(text("SELECT Status || InOutTypeName || CheckTypeName || AccountName FROM CW_InOutRec"),
                 status + QStringLiteral("杂项收入现金前台现金"));
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), Money::fromString(balance));
        QCOMPARE(w.LblExecuted->isVisible(), status == u"y");
        // Executing locks the fields in the window that is still open, while a stored draft stays
        // editable.
        QCOMPARE(w.PnlFields->isEnabled(), status == u"n");
        test::saveScreenshot(&w, QStringLiteral("TFrmCW_InOutRecDetail-") + status);
    }

    // The counterpart button opens the picker of the document's type and executing moves
    // that counterpart's balance.
    void counterpartBalances_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("balanceSql");
        QTest::addColumn<QString>("after");
        // The expected text is what is owed, a slash, and the prepayment. 40 paid to a provider
        // who was owed 100 leaves 60, and the prepayment grows from 0 to 40.
        QTest::newRow("CGYFK") << "CGYFK" << "TFrmCK_ChoiceProviderClient" << "P1"
                               << "SELECT NowMoney || '/' || YfkTxkMoney FROM CK_Provider" << "60/40";
        QTest::newRow("CKYSK") << "CKYSK" << "TFrmCK_ChoiceProviderClient" << "C1"
                               << "SELECT NowMoney || '/' || YskTxkMoney FROM CK_Client" << "260/40";
        // A credit customer's advance waits as its prepayment; what it owes stays.
        QTest::newRow("GZYSK") << "GZYSK" << "TFrmCW_GuaZhangChoice" << "GZ1"
                               << "SELECT GuazhangMoney || '/' || YFKMoney FROM HY_QianYueKF WHERE"
                                  " WldwID = 'GZ1'"
                               << "500/40";
    }
    void counterpartBalances()
    {
        QFETCH(QString, type);
        QFETCH(QString, picker);
        QFETCH(QString, id);
        QFETCH(QString, balanceSql);
        QFETCH(QString, after);
        login({202, 207});
        // Credit customers are inserted at head office. GZ2 is cancelled right after, so the
        // picker has a row to leave out.
        ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, GuazhangMoney, LimitMoney) VALUES"
                  " ('GZ1', '云泉商贸', 500, 1000), ('GZ2', '已注销', 0, 0)");
        ho().exec("UPDATE HY_QianYueKF SET isBlankOut = 'y' WHERE WldwID = 'GZ2'");
        TFrmCW_InOutRecDetail w(app->ctx(), "add");
        w.show();
        // Filled without a counterpart, so the ClientID checked later can come only from the
        // picker.
        fill(w.logic.documents(), type, "40");
        w.CmbInOutType->setCurrentIndex(w.CmbInOutType->findData(type));
        QStringList offered;
        QString seenMode;
        // One handler serves both picker classes. The cast tells them apart, and the mode or the
        // offered rows are copied out because the dialog is gone when they are compared.
        app->dialogs.on(picker, [&](QDialog& d) {
            d.show();
            if (auto* p = qobject_cast<TFrmCK_ChoiceProviderClient*>(&d)) {
                // The provider and client picker gets the document type as its mode, which the
                // case compares below for CGYFK and CKYSK.
                seenMode = p->Mode;
                (type == u"CKYSK" ? p->ClientGrid : p->ProviderGrid)->setCurrentCell(0, 0);
                p->BtnOkClick();
            } else {
                auto& g = static_cast<TFrmCW_GuaZhangChoice&>(d);
                for (int r = 0; r < g.CustomerGrid->rowCount(); ++r)
                    offered << g.CustomerGrid->item(r, 0)->text();
                // Confirms without choosing a row, so the picker has to come up with its first
                // customer already current.
                g.BtnOkClick();
            }
            return 1;
        });
        QVERIFY(w.BtnClient->isVisible());
        w.BtnClient->click();
        QCOMPARE(w.logic.documents().text("ClientID"), id);
        if (type != u"GZYSK")
            QCOMPARE(seenMode, type);
        else
            QCOMPARE(offered, QStringList{"GZ1"}); // a cancelled customer is not offered
        app->prompt.answer(true);
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("保存成功!"));
        // The balance of a credit customer is at head office, those of providers and clients in
        // the branch, so the query has to run on the matching database.
        Db& where = type == u"GZYSK" ? ho() : db();
        QSqlQuery q = where.query(balanceSql);
        QVERIFY(q.next());
        QStringList parts = q.value(0).toString().split('/');
        // Each part is cut to whole units, so that a value such as 60.00 compares as "60" whatever
        // scale the column returns.
        for (QString& p : parts)
            p = Money::fromString(p).toString(0);
        QCOMPARE(parts.join('/'), after);
    }

    void executedDocumentIsReadOnly()
    {
        login({202, 207});
        // Inserted with status "y", so the document counts as executed without a journal line or a
        // change of the balance.
        insertDocument("D1", "CGYFK", "2024-03-10", hotel, "y");
        TFrmCW_InOutRec list(app->ctx());
        list.show();
        QVERIFY(list.logic.documents().locate("BillID", "D1"));
        list.btnDel->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("已经执行,不能删除!"));
        // The handler returns int, so it cannot hold a QVERIFY, which leaves its function with a
        // plain return. The findings are collected here and checked once the editor has closed.
        bool readOnly = false;
        app->dialogs.on("TFrmCW_InOutRecDetail", [&](QDialog& d) {
            auto& e = static_cast<TFrmCW_InOutRecDetail&>(d);
            e.show();
            readOnly = !e.PnlFields->isEnabled() && !e.BtnSave->isEnabled() && !e.btnDel->isEnabled() &&
                       !e.BtnAudit->isVisible() && !e.BtnClient->isVisible() && e.LblExecuted->isVisible();
            // Called directly because the button is disabled, so the method's own check is tested
            // and not just the button's state.
            e.btnDelClick();
            e.BtnSaveClick(); // does nothing on an executed document
            test::saveScreenshot(&e, QStringLiteral("TFrmCW_InOutRecDetail-executed"));
            return 0;
        });
        list.btnEditClick();
        QVERIFY(readOnly);
        // The save came after the delete in the editor, so the delete's refusal still being the
        // last prompt shows that the save said nothing.
        QCOMPARE(app->prompt.last(), QStringLiteral("已经执行,不能删除!"));
        QCOMPARE(count("SELECT COUNT(*) FROM CW_InOutRec WHERE Status = 'y'"), 1);
        // Executed by another station after it was read: the draft save is refused.
        insertDocument("D2", "CGYFK", "2024-03-10", hotel);
        // The refresh makes the list read D2 as a draft. The status is then changed directly in
        // the table, so the list's row is out of date when it is posted.
        list.logic.documents().refresh();
        QVERIFY(list.logic.documents().locate("BillID", "D2"));
        db().exec("UPDATE CW_InOutRec SET Status = 'y' WHERE BillID = 'D2'");
        list.logic.documents().edit();
        list.logic.documents().setValue("Memo", QStringLiteral("改"));
        QVERIFY_THROWS_EXCEPTION(DbError, list.logic.postDraft());
        // Drops the edit that the refused post left open; the Memo in the table has to be empty
        // still.
        list.logic.documents().cancel();
        QCOMPARE(text("SELECT Memo FROM CW_InOutRec WHERE BillID = 'D2'"), QString(""));
    }

    // Opened on the first day of a month, the list shows that day's documents of the first
    // type, of the branch.
    void listByTypeAndMonth()
    {
        login({202});
        // Set before the window is built, because the list takes its period from the clock. On the
        // first of March the document of 29 February falls just outside.
        app->clock.set(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
        // Moves the seeded types back by ten, so SR with ShowOrder 1 is the first node and
        // therefore the type the list opens with.
        db().exec("UPDATE CW_InOutType SET ShowOrder = ShowOrder + 10");
        db().exec("INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop) VALUES"
                  " ('SR', '杂项收入', 1, 'y')");
        insertDocument("D0229", "SR", "2024-02-29", hotel);
        insertDocument("D0301", "SR", "2024-03-01", hotel);
        // Same type and day but another branch, so only the branch condition can keep it out.
        insertDocument("DOTHER", "SR", "2024-03-01", "ZZ");
        insertDocument("DCG", "CGYFK", "2024-03-01", hotel);
        TFrmCW_InOutRec list(app->ctx());
        list.show();
        QCOMPARE(list.TvType->topLevelItem(0)->text(0), QStringLiteral("杂项收入")); // stopped too
        // The loan type must not be among the nodes; loans have a list of their own.
        for (int i = 0; i < list.TvType->topLevelItemCount(); ++i)
            QVERIFY(list.TvType->topLevelItem(i)->data(0, Qt::UserRole).toString() != u"YGJK");
        QCOMPARE(billIds(list.logic.documents()), QStringList{"D0301"});
        list.TvTypeClick(node(list.TvType, "CGYFK"));
        QCOMPARE(billIds(list.logic.documents()), QStringList{"DCG"});
        // The first column shows the status "n" as the word for a draft.
        QCOMPARE(list.DocGrid->model()->index(0, 0).data().toString(), QStringLiteral("草稿"));
        test::saveScreenshot(&list, QStringLiteral("TFrmCW_InOutRec"));
    }

    void querySearches_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("choice"); // combo object name
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        // The range set below is 9 to 10 March, so D3 of the 11th falls out. The newest comes
        // first, which puts D2 ahead of D1.
        QTest::newRow("documents of the dates") << "inOutRec" << "" << "" << QStringList{"D2", "D1"};
        QTest::newRow("documents of a type") << "inOutRec" << "CmbType" << "CGYFK" << QStringList{"D2"};
        // J1 of 8 March lies before the range, and the two remaining lines come newest first as
        // well.
        QTest::newRow("journal of the dates") << "RiJiZhang" << "" << ""
                                              << QStringList{"J3", "J2"};
        QTest::newRow("journal of an account") << "RiJiZhang" << "CmbJournalAccount"
                                               << QStringLiteral("银行") << QStringList{"J3"};
    }
    void querySearches()
    {
        QFETCH(QString, mode);
        QFETCH(QString, choice);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        login({202, 205});
        db().exec("INSERT INTO CW_Account (AccountID, AccountName) VALUES ('A2', '银行')");
        insertDocument("D1", "SR", "2024-03-09", hotel);
        insertDocument("D2", "CGYFK", "2024-03-10", hotel);
        insertDocument("D3", "SR", "2024-03-11", hotel);
        db().exec("INSERT INTO CW_BookOfAccount (OpLsh, AccountID, AccountName, CreateDate) VALUES"
                  " ('J1', 'A1', '前台现金', '2024-03-08'), ('J2', 'A1', '前台现金', '2024-03-09'),"
                  " ('J3', 'A2', '银行', '2024-03-10')");
        TFrmCW_QryInFrm dlg(app->ctx(), mode);
        dlg.show();
        // The first tab is hidden in both modes, and the mode decides which of the dialog's two
        // pages is current.
        QVERIFY(!dlg.pgc->isTabVisible(0));
        QCOMPARE(dlg.pgc->currentWidget(), mode == u"inOutRec" ? dlg.tbInOut : dlg.tbJournal);
        // The dates of both pages are set whatever the mode, since only the visible page makes the
        // search.
        for (QDateEdit* d : {dlg.DateFrom, dlg.JournalFrom})
            d->setDate(QDate(2024, 3, 9));
        for (QDateEdit* d : {dlg.DateTo, dlg.JournalTo})
            d->setDate(QDate(2024, 3, 10));
        if (!choice.isEmpty()) {
            // Found by object name, so the combo boxes have to keep the names used in the data
            // table.
            auto* combo = dlg.findChild<QComboBox*>(choice);
            const QString name = choice == u"CmbType"
                                     ? text(QStringLiteral("SELECT InOutTypeName FROM CW_InOutType"
                                                           " WHERE InOutTypeID = '%1'").arg(value))
                                     : value;
            combo->setCurrentIndex(combo->findText(name));
            // Rejects -1, a name that is not in the list, and also the first entry, which the
            // search must not be left on.
            QVERIFY(combo->currentIndex() > 0);
            // The document rows carry the type id as their name in this fixture.
            if (choice == u"CmbType")
                db().exec("UPDATE CW_InOutRec SET InOutTypeName = :n WHERE InOutTypeID = 'CGYFK'",
                          {{"n", name}});
        }
        test::saveScreenshot(&dlg, QStringLiteral("TFrmCW_QryInFrm-") + mode);
        // The dialog does not run the search itself: the button leaves the text and parameters in
        // Result, which the case then opens on a dataset of its own, as a calling window would.
        dlg.BtnSave->click();
        QVERIFY(!dlg.Result.isEmpty());
        Dataset rows(&db());
        rows.open(dlg.Result.sql, dlg.Result.params);
        QStringList ids;
        for (int r = 0; r < rows.rowCount(); ++r)
            ids << rows.valueAt(r, mode == u"inOutRec" ? "BillID" : "OpLsh").toString();
        QCOMPARE(ids, found);
    }

    void journalByDatesAndType_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("lines");
        // Both days of the range count, so a range of one day finds that day's lines. They come in
        // journal order, J2 before J3, the reverse of the query dialog's.
        QTest::newRow("today") << QDate(2024, 3, 10) << QDate(2024, 3, 10) << "" << QStringList{"J2", "J3"};
        QTest::newRow("range of a type") << QDate(2024, 3, 1) << QDate(2024, 3, 10) << "CGYFK"
                                         << QStringList{"J1", "J3"};
        // A range that ends before it starts gives an empty list.
        QTest::newRow("start after end") << QDate(2024, 3, 10) << QDate(2024, 3, 1) << ""
                                         << QStringList{};
    }
    void journalByDatesAndType()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, type);
        QFETCH(QStringList, lines);
        login({205});
        db().exec("INSERT INTO CW_BookOfAccount (OpLsh, AccountName, InOutTypeID, CreateDate, MoneyIn,"
                  " Balance, OpLog) VALUES ('J1', '前台现金', 'CGYFK', '2024-03-09', 5, 5, '采购预付款:鲜达'),"
                  " ('J2', '前台现金', 'CKYSK', '2024-03-10', 6, 11, '销售预收款:东湖'),"
                  " ('J3', '前台现金', 'CGYFK', '2024-03-10', 7, 18, '采购预付款:鲜达')");
        TFrmCW_BookOfAccount w(app->ctx());
        w.show();
        // The window opens on the current day of the test clock, so the "today" row sets the dates
        // to what they already are.
        QCOMPARE(w.DateFrom->date(), QDate(2024, 3, 10));
        w.DateFrom->setDate(from);
        w.DateTo->setDate(to);
        // A click on a type node searches by itself with the dates just set; without a type the
        // search button does it.
        if (type.isEmpty())
            w.BtnSearch->click();
        else
            w.TvTypeClick(node(w.TvType, type));
        QStringList got;
        for (int r = 0; r < w.qryBook.rowCount(); ++r)
            got << w.qryBook.valueAt(r, "OpLsh").toString();
        QCOMPARE(got, lines);
        // The three data rows would write the same screenshot name, so only one of them takes it.
        if (QTest::currentDataTag() == QByteArray("today"))
            test::saveScreenshot(&w, QStringLiteral("TFrmCW_BookOfAccount"));
    }

    // ---- loans

    // A loan executes in its subject's direction and keeps the direction it was made with.
    void loanExecution_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("journal"); // MoneyIn/MoneyOut
        // The loan of 200 lowers the account from 1000 to 800 and is journaled as MoneyOut. With
        // the subject turned to "in" it raises it to 1200 and is journaled as MoneyIn.
        QTest::newRow("seed subject: out") << "out" << "800" << "0/200";
        QTest::newRow("subject changed to in") << "in" << "1200" << "200/0";
    }
    void loanExecution()
    {
        QFETCH(QString, direction);
        QFETCH(QString, balance);
        QFETCH(QString, journal);
        login({202, 207});
        // 00030001 is the subject loans are booked on. It is changed before the editor opens, so
        // the whole loan is made under the changed subject.
        db().exec("UPDATE CW_CwKm SET YeFxFlag = :d WHERE KeMuTreeID = '00030001'", {{"d", direction}});
        TFrmCW_EmpInOutRecDetail w(app->ctx(), "add");
        w.show();
        // A loan has a fixed type and payment kind, so this editor leaves both combo boxes null;
        // code shared with the document editor has to allow for that.
        QVERIFY(!w.CmbInOutType && !w.CmbCheckType);
        QCOMPARE(w.EdtKeMuName->text(), QStringLiteral("员工借款"));
        // The checks stop at the first thing missing: account, then employee, then amount. Each
        // save below supplies one more.
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("请选择付款帐户!"));
        w.CmbAccount->setCurrentIndex(w.CmbAccount->findData("A1"));
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("请选择员工!"));
        app->dialogs.on("TFrmHR_EmployeChoice", [](QDialog& d) {
            auto& p = static_cast<TFrmHR_EmployeChoice&>(d);
            p.EmployeSN = "1001";
            p.EmployeName = QStringLiteral("李娜");
            return 1;
        });
        w.BtnClient->click();
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("请输入借款金额!"));
        w.EdtSumMoney->setText("200");
        app->prompt.answer(true);
        w.BtnSaveClick();
        // The question comes second to last, followed by the success message. The earlier entries
        // are the three refusals, so the position is counted from the end.
        QCOMPARE(app->prompt.entries.value(app->prompt.entries.size() - 2).text,
                 QStringLiteral("现在马上要审核出帐吗?"));
        QCOMPARE(app->prompt.last(), QStringLiteral("保存成功!"));
        QCOMPARE(money("SELECT YeMoney FROM CW_Account WHERE AccountID = 'A1'"), Money::fromString(balance));
        // Reads as status "y", mode "out", type YGJK, payment kind 现金 and employee 1001. The mode
        // is "out" in both data rows, even where the subject says "in" and the balance rises, so
        // the booking follows the subject and not this field.
        QCOMPARE(text("SELECT Status || InOutMode || InOutTypeID || CheckTypeName || ClientID FROM"
                      " CW_InOutRec"),
                 QStringLiteral("youtYGJK现金1001"));
        QSqlQuery j = db().query("SELECT MoneyIn, MoneyOut, OpLog, InOutTypeName FROM CW_BookOfAccount");
        QVERIFY(j.next());
        QCOMPARE(Money::fromVariant(j.value(0)).toString(0) + '/' + Money::fromVariant(j.value(1)).toString(0),
                 journal);
        // The journal's log text is the type name, a colon and the employee's name; the type name
        // is stored in a column of its own too.
        QCOMPARE(j.value(2).toString() + j.value(3).toString(), QStringLiteral("员工借款:李娜员工借款"));
        test::saveScreenshot(&w, QStringLiteral("TFrmCW_EmpInOutRecDetail"));
    }

    void loanListAndSearch()
    {
        login({202});
        insertDocument("L1", "YGJK", "2024-03-02", hotel);
        insertDocument("L2", "YGJK", "2024-02-20", hotel);
        insertDocument("L3", "YGJK", "2024-03-05", "ZZ"); // another branch
        insertDocument("L4", "YGJK", "2024-03-06", hotel, "y");
        insertDocument("S1", "SR", "2024-03-06", hotel);
        TFrmCW_EmpInOutRec list(app->ctx());
        list.show();
        // The period starts out covering March without 20 February, so L2 is missing. L3 belongs
        // to another branch and S1 is no loan. Executed loans such as L4 are listed along with
        // drafts.
        QCOMPARE(billIds(list.logic.documents()), (QStringList{"L1", "L4"}));
        list.DateFrom->setDate(QDate(2024, 2, 15));
        list.BtnSearch->click();
        QCOMPARE(billIds(list.logic.documents()), (QStringList{"L2", "L1", "L4"}));
        // The one search box takes the employee's name or id: "员工L1" finds L1 by name, "EL2"
        // further down finds L2 by id.
        list.EdtEmploye->setText(QStringLiteral("员工L1"));
        list.BtnSearch->click();
        QCOMPARE(billIds(list.logic.documents()), QStringList{"L1"});
        list.EdtEmploye->setText("EL2");
        list.BtnSearch->click();
        QCOMPARE(billIds(list.logic.documents()), QStringList{"L2"});
        // The box keeps its text between searches, so it has to be emptied before L4 can be found
        // again.
        list.EdtEmploye->clear();
        list.BtnSearch->click();
        QVERIFY(list.logic.documents().locate("BillID", "L4"));
        list.btnDel->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("已经执行,不能删除!"));
        test::saveScreenshot(&list, QStringLiteral("TFrmCW_EmpInOutRec"));
        // A search without a match empties the list, so that the edit button has no row to open
        // and has to say so.
        list.EdtEmploye->setText("nobody");
        list.BtnSearch->click();
        list.btnEdit->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("资料为空!"));
    }

    // ---- voucher

    void voucher_data()
    {
        QTest::addColumn<bool>("loan");
        QTest::addColumn<bool>("printer");
        QTest::newRow("document") << false << true;
        QTest::newRow("loan") << true << true;
        QTest::newRow("no printer") << false << false;
    }
    void voucher()
    {
        QFETCH(bool, loan);
        QFETCH(bool, printer);
        login({202});
        db().exec("UPDATE Sys_System SET HotelName = '云泉温泉'");
        // The application context holds the system row in a dataset it has already read, so the
        // new hotel name reaches the voucher only after a refresh.
        app->ctx().cyDm().qrySys_System.refresh();
        insertDocument("D1", loan ? "YGJK" : "CGYFK", "2024-03-10", hotel);
        // There is no WHERE because the case has a single document. The auditor differs from the
        // other two names, so swapped lines on the voucher would show.
        db().exec("UPDATE CW_InOutRec SET YSDH = 'Y9', Operator = '王会计', Assessor = '王会计',"
                  " Auditor = '赵出纳', CheckTypeID = 'XianJin', CheckTypeName = '现金'");
        Dataset docs(&db());
        docs.open("SELECT * FROM CW_InOutRec");
        // Both editors are held through the document editor's type, the loan editor's base class,
        // so the printing steps are the same for both.
        std::unique_ptr<TFrmCW_InOutRecDetail> w;
        if (loan)
            w = std::make_unique<TFrmCW_EmpInOutRecDetail>(app->ctx(), "mod", docs);
        else
            w = std::make_unique<TFrmCW_InOutRecDetail>(app->ctx(), "mod", docs);
        RecordingTicketPrinter rec;
        // Without a default name the recording printer counts as not installed, and the print
        // button has to refuse without leaving a job.
        if (printer)
            rec.defaultName = "POS58";
        w->Printer = &rec;
        w->show();
        w->BtnPrint->click();
        if (!printer) {
            QCOMPARE(app->prompt.last(), QStringLiteral("本机没有安装打印机,不能印单!"));
            QVERIFY(rec.jobs.isEmpty());
            return;
        }
        QCOMPARE(rec.jobs.size(), 1);
        const QStringList lines = rec.jobs[0].texts();
        const QString dashes(52, '-');
        // The loan voucher has twelve lines and the document voucher thirteen, because a loan
        // prints no type line; the amount, account and counterpart captions differ too. The
        // inserted row carries CGYFK as its type name, yet the voucher has to show 采购预付款.
        if (loan)
            QCOMPARE(lines, (QStringList{QStringLiteral("  云泉温泉"), QStringLiteral("  员工借款凭证"), dashes,
                                         "流水单号:D1", "原始单号:Y9", "借款金额:10.00", "结算方式:现金",
                                         "支出帐户:前台现金", "员工姓名:员工D1", "操 作 员:王会计",
                                         "审 核 员:王会计", "经 手 人:赵出纳"}));
        else
            QCOMPARE(lines, (QStringList{QStringLiteral("  云泉温泉"), QStringLiteral("  业务收支凭证"), dashes,
                                         "流水单号:D1", "原始单号:Y9", "单据类型:采购预付款",
                                         "收支金额:10.00", "结算方式:现金", "收支帐户:前台现金",
                                         "往来单位:员工D1", "操 作 员:王会计", "审 核 员:王会计",
                                         "经 手 人:赵出纳"}));
        QCOMPARE(rec.jobs[0].printer, QString("POS58"));
        // Only the text was compared above; this checks the placing as well, with the second line
        // on row 2.
        QCOMPARE(rec.jobs[0].lines[1].row, 2);
    }

    // ---- the program's wiring and races

    // The pending-audit centre opens the editors by name on the finance query's current row.
    void pendingAuditCentreOpensTheEditors_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("type");
        QTest::newRow("document") << "TFrmCW_InOutRecDetail" << "SR";
        QTest::newRow("loan") << "TFrmCW_EmpInOutRecDetail" << "YGJK";
    }
    void pendingAuditCentreOpensTheEditors()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, type);
        login({202, 207});
        insertDocument("D1", type, "2024-03-10", hotel);
        insertDocument("D2", type, "2024-03-10", hotel);
        // Adds what insertDocument() leaves out or sets differently but executing needs here: the
        // payment kind, and the expense subject so that the balance falls.
        db().exec("UPDATE CW_InOutRec SET CheckTypeID = 'XianJin', KeMuID = 'KM_OUT', ClientID = 'E1',"
                  " ClientName = '李娜'");
        // The editors take their document from this shared dataset of the context, so it has to be
        // open and placed on the row before the window is created.
        Dataset& centre = app->ctx().cwDm().qryInOutRec;
        centre.setDb(&db());
        centre.open("SELECT * FROM CW_InOutRec ORDER BY BillID");
        // The second row is chosen on purpose: an editor that ignored the current row would open
        // D1, and D1 is checked to be a draft still at the end.
        QVERIFY(centre.locate("BillID", "D2"));
        WindowRegistry registry;
        registerBackofficeWindows(registry);
        // lookup() returns a factory, which is called at once. The window has no parent, so the
        // unique_ptr owns it and deletes it.
        std::unique_ptr<TFrmPub_UntLogoForm> win(registry.lookup(windowClass)(app->ctx(), nullptr));
        auto* editor = qobject_cast<TFrmCW_InOutRecDetail*>(win.get());
        QVERIFY(editor);
        // The mode is set by the registered factory, not by the case.
        QCOMPARE(editor->Mode, QString("DBXAudit"));
        QCOMPARE(editor->objectName(), windowClass);
        editor->show();
        QCOMPARE(editor->EdtBillID->text(), QString("D2"));
        QVERIFY(editor->BtnAudit->isVisible());
        app->prompt.answer(true);
        editor->BtnAudit->click();
        QCOMPARE(app->prompt.last(), QStringLiteral("保存成功!"));
        QCOMPARE(text("SELECT Status FROM CW_InOutRec WHERE BillID = 'D2'"), QString("y"));
        QCOMPARE(text("SELECT Status FROM CW_InOutRec WHERE BillID = 'D1'"), QString("n"));
        // One expense of 10 from 1000; 980 would mean that both documents had been executed.
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), m("990"));
        QVERIFY(editor->LblExecuted->isVisible());
    }

    // One station executes a draft while another saves a change to it, in whatever order
    // the database lets them in: the journal always carries the amount the document holds,
    // and a change never turns an executed document back into a draft.
    void executeWhileAnotherSaves()
    {
        login({202, 207});
        constexpr int rounds = 8;
        const auto billOf = [](int round) { return QStringLiteral("R%1").arg(round); };
        // Each round has a bill of its own, R0 to R7, which the second function inserts as a draft
        // of 1 for the two stations to work on.
        const auto results = test::Race(app->databases().branch(), 2)
                                 .run(
                                     rounds, [&](Db&, int s, int round) { return executeOrSave(s, billOf(round)); },
                                     [&](int round) { draftForRace(billOf(round)); });
        // The outcome may differ from round to round, so each is judged by the answers its
        // stations gave and not against a fixed result.
        for (int round = 0; round < rounds; ++round)
            checkRaceRows(billOf(round), results.at(round));
        // The journal's balances follow each other.
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"),
                 m("1000") + Money::fromVariant(db().scalar("SELECT COALESCE(SUM(MoneyIn), 0) FROM CW_BookOfAccount")));
    }

    // The same two stations with the order forced: both have read the draft, then the
    // first writes and commits, then the second writes from its stale row and is refused.
    void executeAndSaveInOrder_data()
    {
        QTest::addColumn<int>("first"); // the station let in first
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("balance");
        // Executing first books the 10 on the account. Saving first leaves a draft of 25, which is
        // refused to the executor, so the account stays at 1000.
        QTest::newRow("execute first") << 0 << QStringList{"executed", "refused"} << "1010";
        QTest::newRow("save first") << 1 << QStringList{"refused", "saved"} << "1000";
    }
    void executeAndSaveInOrder()
    {
        QFETCH(int, first);
        QFETCH(QStringList, answers);
        QFETCH(QString, balance);
        login({202, 207});
        draftForRace("R0");
        // The meeting lets both stations go on once both have read; the gate then holds back the
        // second writer until the first is through.
        test::Meeting bothRead(2);
        test::Gate written;
        const auto results = test::Race(app->databases().branch(), 2).run(1, [&](Db&, int s, int) {
            bool ordered = true;
            const QString answer = executeOrSave(s, "R0", [&] {
                // Runs in each station between its read and its write. The order of the conditions
                // matters: s == first ends the test early, so the first station does not wait for
                // the gate that it has to open itself.
                ordered = bothRead.arrive() && (s == first || written.wait());
            });
            // Opened after executeOrSave() has returned, when the first station's write is
            // finished, and whatever its answer was, so that the other station is let go.
            if (s == first)
                written.open();
            // If a wait fails the order was not forced, and the prefix makes the comparison below
            // fail even when the answers happen to be right.
            return ordered ? answer : QStringLiteral("order not forced: ") + answer;
        });
        QCOMPARE(results.value(0), answers);
        // The fixed answers are also held against the rows, so the same rules on status, amount
        // and journal apply as in the free race.
        checkRaceRows("R0", results.value(0));
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), Money::fromString(balance));
    }
};

KORVANE_TEST_CLASS(TstCashier)
#include "tst_cashier.moc"
