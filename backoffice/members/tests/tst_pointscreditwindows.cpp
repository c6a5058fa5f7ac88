/*
 * Drives the points card and credit customer windows with clicks and typed values, then checks the
 * prompts, the widgets and two databases. Cards, customers and card images are kept at head
 * office; module types, accounts and the operation log are kept in the branch. A list is opened
 * first and the editor then works on the row the list stands on, while EditMode "add" starts a new
 * record instead. Lists and editors meet in datasets owned by the AppContext, so what one changes
 * the other sees. Prompt texts are captured by the TestApp and serve as the evidence of a refusal.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/finance/FinanceDocument.h"
#include "backoffice/members/CreditCustomer.h"
#include "backoffice/members/PointsCard.h"
#include "backoffice/members/QryInFrm.h"
#include "devices/Devices.h"
#include "devices/SimulatedDevices.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace korvane;

// QtTest runs init() and cleanup() around each data row, so every row gets its own TestApp and no
// card, prompt or simulated device state carries over to the next.
class TstPointsCreditWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> m_app;
    // Dereferences m_app, so this and the helpers built on it work only between init() and
    // cleanup().
    AppContext& ctx() { return m_app->ctx(); }
    Db& ho() { return ctx().headOffice(); }
    Db& branch() { return m_app->branch(); }
    QStringList messages() const { return m_app->prompt.texts(); }
    int count(Db& db, const QString& sql) { return db.scalar(sql).toInt(); }
    // Read from the login row, so the helpers that store this hotel need a logged-in operator.
    // After init() it is H1.
    QString hotel() { return ctx().pubDm().qryLogin.text("HotelID"); }
    void click(QWidget* w, const QString& name)
    {
        // The lookup goes by object name. QVERIFY2 returns from this helper alone: after a missing
        // button the caller still runs on, with the failure already recorded.
        auto* b = w->findChild<QAbstractButton*>(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The attach flag "y" stands for a card whose medium is already written. The client name is
    // fixed, and deletes() and closeCancelsUnsaved() compare against it, so changing it here
    // breaks them.
    void addPointsCard(const QString& chip, const QString& face, const QString& attach = "n")
    {
        ho().exec("INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, ClientName, HotelID, CardTypeID, CardTypeName, "
                  "isAttach) VALUES (:c, :f, '周美玲', :h, 'JF', '积分卡', :a)",
                  {{"c", chip}, {"f", face}, {"h", hotel()}, {"a", attach}});
    }
    // The amount owed is passed as text and bound to GuazhangMoney. With "0" the customer can be
    // deleted; deletes() moves the balance away from that to provoke the refusal.
    void addCustomer(const QString& id, const QString& owed)
    {
        ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, HotelID, GuazhangMoney) VALUES (:i, '云泉商贸', :h, :o)",
                  {{"i", id}, {"h", hotel()}, {"o", owed}});
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        // The simulated reader is configured before start(), so it is in place when the
        // application comes up. Tests reach it through devices().simulation().
        ctx().ini().writeStrings("Devices", {{"CardReader", "sim"}});
        ctx().ini().writeStrings("Report", {{"JinCardCom", "COM1"}});
        m_app->start();
        branch().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('H1', '总店')");
        m_app->loginAs(m_app->addOperator("0101", "陈经理", "pw-0101", {804, 805}));
        // The statements below and the test bodies use ho(), so the connection is opened and
        // checked here. If this fails, QtTest skips the test function and still calls cleanup().
        QVERIFY(ctx().pubDm().openHeadOffice());
        m_app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
        // The one card type in the table, which editorSave() picks at combo index 1 and expects
        // back by name in the stored card.
        ho().exec("INSERT INTO HY_CardType (CardTypeID, CardTypeName) VALUES ('JF', '积分卡')");
    }
    void cleanup() { m_app.reset(); }

    void screenshots()
    {
        // Takes out the type added by init(), so the card types shown are those loadDemoVenue()
        // brings.
        ho().exec("DELETE FROM HY_CardType");
        dbtool::loadDemoVenue(branch(), ho(), {});
        const QString op = m_app->addOperator("0102", "林店长", "pw-0102", {804, 805});
        // The operator is moved to the demo venue's root hotel before logging in, because the
        // login row carries the HotelID that the session works with.
        branch().exec("UPDATE Sys_Account SET HotelID = :h WHERE OpLsh = :k", {{"h", dbtool::rootHotelId()}, {"k", op}});
        m_app->loginAs(op);
        {
            // The inner scope destroys the points card list and editor before the credit customer
            // windows are opened.
            TFrmHY_JFAgioCard list(ctx());
            list.resize(1366, 768);
            list.show();
            QCOMPARE(list.rows.rowCount(), 20);
            QVERIFY(test::saveScreenshot(&list, "points-card-list"));
            TFrmHY_JFAgioCardDetail w(ctx());
            w.EditMode = "mod";
            w.show();
            const char* pages[] = {"basic", "photo", "signature", "person"};
            // The names follow the tab order: index 1, for example, is saved as
            // points-card-editor-photo. Reordering the tabs would mislabel the pictures without
            // failing the test.
            for (int i = 0; i < 4; ++i) {
                w.pgc->setCurrentIndex(i);
                QVERIFY(test::saveScreenshot(&w, QString("points-card-editor-%1").arg(pages[i])));
            }
        }
        TFrmHY_Guazhang list(ctx());
        list.resize(1366, 768);
        list.show();
        // The count depends on the demo venue's data, as does the 20 for points cards, so a change
        // to that data has to be matched here.
        QCOMPARE(list.rows.rowCount(), 5);
        QVERIFY(test::saveScreenshot(&list, "credit-customer-list"));
        TFrmHY_GuazhangDetail w(ctx());
        w.EditMode = "mod";
        w.show();
        const char* pages[] = {"basic", "photo", "signature", "person"};
        for (int i = 0; i < 4; ++i) {
            w.pgc->setCurrentIndex(i);
            QVERIFY(test::saveScreenshot(&w, QString("credit-customer-editor-%1").arg(pages[i])));
        }
    }

    // A card already written refuses every further medium write, whether the flag comes
    // from the stored row or from a write in this showing.
    void writtenCardRefusesWrites_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("stored");
        // Three buttons crossed with two origins of the flag give six rows.
        for (const char* b : {"btnWriteToCard", "btnIcWrite", "btnVisualCard"}) {
            QTest::newRow(qPrintable(QString("%1 stored").arg(b))) << QString(b) << true;
            QTest::newRow(qPrintable(QString("%1 after a write").arg(b))) << QString(b) << false;
        }
    }
    void writtenCardRefusesWrites()
    {
        QFETCH(QString, button);
        QFETCH(bool, stored);
        addPointsCard("P1", "J0001", stored ? "y" : "n");
        // The list is shown before the editor so that the editor has P1 as its current row.
        TFrmHY_JFAgioCard list(ctx());
        list.show();
        TFrmHY_JFAgioCardDetail w(ctx());
        w.show();
        if (!stored) {
            // A card is placed in the simulated reader so the first write can succeed. Reading P1
            // back from the track shows that the medium was written, beyond the flag in
            // CardWritten turning to "y".
            ctx().devices().simulation()->putMagCard(1, QString());
            w.btnWriteToCardClick();
            QCOMPARE(w.CardWritten, QString("y"));
            QCOMPARE(QString::fromLatin1(ctx().devices().simulation()->magCard().tracks[1]), QString("P1"));
        }
        // Drops the prompts of the first write. The comparison below is for the whole list, so a
        // leftover message would fail it, as would a second prompt after the refusal.
        m_app->prompt.clear();
        click(&w, button);
        QCOMPARE(messages(), QStringList{"已发卡,不能重发!"});
    }

    // The editor's save: its refusals with the focus where the fault is, a rate out of
    // range, and the new card stored with its type's name.
    void editorSave_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::newRow("saved") << "J0009" << "李" << "0.9" << "保存成功!";
        // J0001 is the face number of the card that editorSave() stores beforehand as P1, so this
        // row collides on the face number and not on the card code.
        QTest::newRow("face of another card") << "J0001" << "李" << "1" << "卡面编号重复,请重输!";
        QTest::newRow("no name") << "J0009" << "" << "1" << "请输入客户姓名!";
        // The accepted range ends at 1: 1.2 is refused, while 0.9 in the first row is saved.
        QTest::newRow("rate above 1") << "J0009" << "李" << "1.2" << "折扣率必须在0到1之间!";
    }
    void editorSave()
    {
        QFETCH(QString, face);
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        addPointsCard("P1", "J0001");
        TFrmHY_JFAgioCardDetail w(ctx());
        w.EditMode = "add";
        // Opened from "Pre", the editor hides btnPre, which is checked once the window is shown.
        w.OpenedFrom = "Pre";
        w.show();
        QVERIFY(w.btnPre->isHidden());
        // Opening set the clock to the server's: the card is numbered by that moment.
        QCOMPARE(w.EdtCardCode->text(), m_app->clock.now().toString("yyMMddHHmmss"));
        // Replaces the number generated from the clock with a fixed one, so the queries below can
        // find the card.
        w.EdtCardCode->setText("N9");
        w.EdtCardName->setText(face);
        w.EdtClientName->setText(name);
        w.CmbCardType->setCurrentIndex(1);
        // The edit must be visible first: a rate belongs to an active module, and edits without a
        // module stay hidden.
        QLineEdit* sn = w.RateEdits.first();
        QVERIFY(sn->isVisibleTo(&w));
        sn->setText(rate);
        w.BtnSaveClick();
        QCOMPARE(messages().last(), message);
        // Success is derived from the expected text, so the wording in editorSave_data() also
        // decides whether the card must exist. A refusal has to leave no N9 row behind.
        const bool saved = message == "保存成功!";
        QCOMPARE(count(ho(), "SELECT COUNT(*) FROM HY_JFAgioCardDetail WHERE CardCode = 'N9'"), saved ? 1 : 0);
        if (saved) {
            QSqlQuery q = ho().query("SELECT CardTypeName, Operator, HotelID, isBlankOut, EndDate FROM "
                                     "HY_JFAgioCardDetail WHERE CardCode = 'N9'");
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString("积分卡"));
            QCOMPARE(q.value(1).toString(), QString("陈经理"));
            QCOMPARE(q.value(2).toString(), QString("H1"));
            QCOMPARE(q.value(3).toString(), QString("n"));
            // The card runs for 365 days: from 2024-03-10 that gives 2025-03-10. The date is taken
            // from the clock rather than written out, because opening the window may have moved
            // the clock.
            QCOMPARE(q.value(4).toString(), m_app->clock.now().date().addDays(365).toString("yyyy-MM-dd"));
        } else if (message == "请输入客户姓名!") {
            // focusWidget() gives the child that holds or would receive the focus within this
            // window, so the check does not depend on the desktop activating it.
            QCOMPARE(w.focusWidget(), w.EdtClientName);
        }
    }

    // Eleven active modules: ten rate edits, named after the first ten, each bound to its
    // module's column.
    void elevenModulesTenRates()
    {
        // Clears the module types already present, so that the order and number of rate edits come
        // from the list below alone. This has to happen before the editor is built.
        branch().exec("DELETE FROM Sys_BuziType");
        const char* codes[] = {"SN", "MZ", "CY", "HT", "YH", "QP", "XMB", "JSF", "DT", "KF", "ZZ"};
        int order = 0;
        // ShowOrder runs from 0 to 10 in the order of the array. KF lands at 9 and gets the last
        // edit; ZZ at 10 is the eleventh and gets none.
        for (const char* c : codes)
            branch().exec("INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) "
                          "VALUES (:c, :n, 'm', 'n', :o)",
                          {{"c", QString(c)}, {"n", QString("模块%1").arg(c)}, {"o", order++}});
        addPointsCard("P1", "J0001");
        TFrmHY_JFAgioCard list(ctx());
        list.show();
        TFrmHY_JFAgioCardDetail w(ctx());
        w.show();
        int shown = 0;
        // isVisibleTo() asks whether the edit would show together with its window, which separates
        // the used edits from the hidden spare ones.
        for (QLineEdit* e : w.RateEdits)
            shown += e->isVisibleTo(&w) ? 1 : 0;
        QCOMPARE(shown, 10);
        QCOMPARE(w.RateLabels[9]->text(), QString("模块KF折扣率"));
        QCOMPARE(w.RateEdits[9]->toolTip(), QString("<=1"));
        // Index 1 is MZ, so 0.8 must arrive in MZRate. An edit bound to a neighbouring column
        // would leave that value elsewhere.
        w.RateEdits[1]->setText("0.8");
        w.BtnSaveClick();
        QCOMPARE(messages().last(), QString("保存成功!"));
        QCOMPARE(Money::fromVariant(ho().scalar("SELECT MZRate FROM HY_JFAgioCardDetail")), Money::fromString("0.8"));
    }

    // Closing the editor drops what was typed and not saved, on a new and on a shown card.
    void closeCancelsUnsaved()
    {
        addPointsCard("P1", "J0001");
        TFrmHY_JFAgioCard list(ctx());
        list.show();
        {
            TFrmHY_JFAgioCardDetail w(ctx());
            w.show();
            w.EdtClientName->setText("改名");
            // Typing alone puts the shared dataset into edit mode. If close() left it there, the
            // next window would inherit the unsaved name.
            QVERIFY(ctx().cwDm().qryJFAgioCardDetail.isEditing());
            w.close();
        }
        // The dataset belongs to the context and outlives the editor, so it can be examined after
        // the window is gone.
        Dataset& rows = ctx().cwDm().qryJFAgioCardDetail;
        QVERIFY(!rows.isEditing());
        QCOMPARE(rows.text("ClientName"), QString("周美玲"));
        {
            TFrmHY_JFAgioCardDetail w(ctx());
            w.EditMode = "add";
            w.show();
            w.close();
        }
        // A cancelled new card must not leave an appended row in the dataset either; the count in
        // the database alone would not show that.
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(count(ho(), "SELECT COUNT(*) FROM HY_JFAgioCardDetail"), 1);
        QCOMPARE(ho().scalar("SELECT ClientName FROM HY_JFAgioCardDetail").toString(), QString("周美玲"));
    }

    // Deleting from the lists: refusals come before the question, the "HK" row after the
    // delete, and a charge booked after the list was read keeps the customer.
    void deletes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("setup");    // statement before the list opens
        QTest::addColumn<QString>("meanwhile"); // statement after it opened
        QTest::addColumn<QStringList>("expected");
        // A row whose only expected prompt is this question is one where the delete goes through;
        // deletes() derives its other expectations from that.
        const QString ask = "要删除该记录吗?";
        QTest::newRow("points card") << "points" << "" << "" << QStringList{ask};
        QTest::newRow("points card with points") << "points" << "UPDATE HY_JFAgioCardDetail SET JiFen = 3" << ""
                                                 << QStringList{"该卡有积分或消费记录,不能删除!"};
        // The card's own points are left untouched here: a ledger row for K1 under JiFenCard is
        // enough to refuse the delete.
        QTest::newRow("points card with ledger rows")
            << "points"
            << "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardCode, CardTypeID, OpTypeFlag) VALUES ('L1', 'K1', "
               "'JiFenCard', 'JF')"
            << "" << QStringList{"该卡有积分或消费记录,不能删除!"};
        QTest::newRow("customer at 0") << "credit" << "" << "" << QStringList{ask};
        QTest::newRow("customer owes 0.01") << "credit" << "UPDATE HY_QianYueKF SET GuazhangMoney = 0.01" << ""
                                            << QStringList{"挂帐金额不等于零,不能删除!"};
        // "advance" is no SQL but a word that the run helper in deletes() turns into a booking of
        // 2000. The customer owes nothing, yet the balance is no longer zero.
        QTest::newRow("customer paid 2000 in advance") << "credit" << "advance" << ""
                                                       << QStringList{"挂帐金额不等于零,不能删除!"};
        // The list still shows 0 when the button is pressed, so the question is asked. The balance
        // of 80 is found afterwards, which shows that the check is made again against the
        // database.
        QTest::newRow("charge after the list opened") << "credit" << "" << "UPDATE HY_QianYueKF SET GuazhangMoney = 80"
                                                      << QStringList{ask, "挂帐金额不等于零,不能删除!"};
        QTest::newRow("advance paid after the list opened") << "credit" << "" << "advance"
                                                            << QStringList{ask, "挂帐金额不等于零,不能删除!"};
    }
    void deletes()
    {
        QFETCH(QString, window);
        QFETCH(QString, setup);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, expected);
        const bool points = window == "points";
        if (points)
            addPointsCard("K1", "J0001");
        else
            addCustomer("K1", "0");
        // Gives the card an image under its group, so a successful delete has to remove it and a
        // refused one has to keep it.
        ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID) VALUES ('K1', :g)",
                  {{"g", points ? "JiFenCard" : "GuaZhang"}});
        // Finance's booking of an advance of 2,000.
        auto run = [&](const QString& step) {
            if (step == "advance")
                MoveCreditPrepayment(ho(), "CWD1", "K1", Money::fromInt(2000));
            else if (!step.isEmpty())
                ho().exec(step);
        };
        run(setup);
        std::unique_ptr<CardListWindow> list;
        if (points)
            list = std::make_unique<TFrmHY_JFAgioCard>(ctx());
        else
            list = std::make_unique<TFrmHY_Guazhang>(ctx());
        list->show();
        QCOMPARE(list->rows.rowCount(), 1);
        run(meanwhile);
        // The answer is set before the click, because the question is raised while the click is
        // still being handled. Rows refused beforehand never reach it.
        m_app->prompt.answer(true);
        click(list.get(), "btnDel");
        QCOMPARE(messages(), expected);
        const bool deleted = expected == QStringList{"要删除该记录吗?"};
        const QString table = points ? "HY_JFAgioCardDetail" : "HY_QianYueKF";
        // The record, its image and the log entry are checked together: after a delete 0, 0 and 1,
        // after a refusal 1, 1 and 0. The first two are at head office, the log in the branch.
        QCOMPARE(count(ho(), "SELECT COUNT(*) FROM " + table), deleted ? 0 : 1);
        QCOMPARE(count(ho(), "SELECT COUNT(*) FROM HY_CardImage"), deleted ? 0 : 1);
        QCOMPARE(count(branch(), "SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'HK'"), deleted ? 1 : 0);
        if (deleted) {
            QSqlQuery q = branch().query("SELECT OpMemo, OpReason FROM Sys_OperateLog WHERE OpTypeID = 'HK'");
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), points ? QString("卡芯编号:K1 卡面编号:J0001 客户姓名:周美玲 积分卡被删除")
                                                   : QString("挂帐卡号:K1 挂帐客户:云泉商贸 被删除"));
            QCOMPARE(q.value(1).toString(), points ? QString("积分卡") : QString("挂帐客户"));
        }
    }

    // The credit customer editor: a new customer saved under a taken number is refused as
    // a duplicate and can be saved under another; after a delete the editor closes.
    void creditEditor()
    {
        addCustomer("GZ1", "0");
        TFrmHY_Guazhang list(ctx());
        list.show();
        {
            TFrmHY_GuazhangDetail w(ctx());
            w.EditMode = "add";
            w.show();
            // The number can be typed while the customer is new and is locked after the save,
            // since it is then the key of the stored row.
            QVERIFY(!w.EdtWldwID->isReadOnly());
            w.EdtWldwID->setText("GZ1");
            w.EdtUnitName->setText("江城建设");
            w.BtnSaveClick();
            // The refusal leaves the editor open on the same new record, so the following saves
            // need nothing but the corrected field.
            QCOMPARE(messages().last(), QString("保存失败,卡号重复!"));
            w.EdtWldwID->setText("GZ2");
            w.EdtAgioRate->setText("1.5");
            w.BtnSaveClick();
            QCOMPARE(messages().last(), QString("折扣率必须在0到1之间!"));
            w.EdtAgioRate->setText("0.9");
            w.BtnSaveClick();
            QCOMPARE(messages().last(), QString("保存成功!"));
            QVERIFY(w.EdtWldwID->isReadOnly());
        }
        // Joins three columns into one comparison: "Bam", "n" and the unit name. A NULL in one of
        // them would make the whole expression NULL and fail the check.
        QCOMPARE(ho().scalar("SELECT MokuanID || isBlankOut || UnitName FROM HY_QianYueKF WHERE WldwID = 'GZ2'").toString(),
                 QString("Bamn江城建设"));
        // The saved customer is found without reopening the list. Moving to it also decides which
        // record the next editor shows and deletes.
        QVERIFY(list.rows.locate("WldwID", "GZ2"));
        TFrmHY_GuazhangDetail w(ctx());
        w.show();
        m_app->prompt.answer(true);
        w.btnDelClick();
        // An untouched dialog has the result Rejected, so Accepted shows that the delete itself
        // closed the editor.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(count(ho(), "SELECT COUNT(*) FROM HY_QianYueKF WHERE WldwID = 'GZ2'"), 0);
    }

    // The lists' query buttons open the card analysis on their own pages.
    void queryPages_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("page");
        QTest::newRow("points cards") << "points" << "JiFenCard";
        QTest::newRow("credit customers") << "credit" << "GuaZhang";
    }
    void queryPages()
    {
        QFETCH(QString, window);
        QFETCH(QString, page);
        QString shown;
        // The handler stands in for running the dialog: it notes the page and returns Rejected at
        // once, so the test does not wait for input. If the dialog is not opened, shown stays
        // empty and the comparison fails.
        m_app->dialogs.on("TFrmHY_QryInFrm", [&](QDialog& d) {
            shown = static_cast<TFrmHY_QryInFrm&>(d).PageKey;
            return int(QDialog::Rejected);
        });
        std::unique_ptr<CardListWindow> list;
        if (window == "points")
            list = std::make_unique<TFrmHY_JFAgioCard>(ctx());
        else
            list = std::make_unique<TFrmHY_Guazhang>(ctx());
        list->show();
        click(list.get(), "SpeedButton3");
        QCOMPARE(shown, page);
    }
};

KORVANE_TEST_CLASS(TstPointsCreditWindows)
#include "tst_pointscreditwindows.moc"
