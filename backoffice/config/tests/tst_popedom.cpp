/*
 * Drives the window for operator accounts and their rights, and checks what reaches Sys_Account
 * and Sys_popedom. Every test starts with one branch and one logged-in administrator, then works
 * through the window, PopedomLogic or the catalogue of boxes. The add and delete buttons change
 * their meaning with the page: on the page shown first they act on accounts, on page 1 of pgc they
 * tick and clear rights, so the page has to be set before they are clicked. Passwords are judged
 * by trying to log in, since the stored text differs from the typed one.
 */
#include "ConfigTestHelp.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/Popedom.h"
#include "backoffice/config/RightCatalog.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"
#include "ui/LoginLookup.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane;

class TstPopedom : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Key of the account 0001 made in init(). It is the one account present at the start, so the
    // counts below begin at 1, and its number serves as the duplicate.
    QString admin;

    // Reads the ids of one edition, "Bam" unless another is named, because saving touches that
    // edition alone. They are sorted by the query, so they can be compared with a plain list; no
    // rights give an empty one.
    QList<int> stored(const QString& opLsh, const QString& edition = "Bam")
    {
        QList<int> ids;
        QSqlQuery q = app->branch().query(
            "SELECT ModuleID FROM Sys_popedom WHERE OpLsh = :k AND MokuanID = :m ORDER BY ModuleID",
            {{"k", opLsh}, {"m", edition}});
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
    // Finds a box by its object name. A box for two ids joins them with an underscore, so "73_132"
    // looks for chk73_132. An unknown name gives null, which the callers do not test for.
    QCheckBox* box(TFrmZel_Popedom& w, const QString& ids)
    {
        return w.findChild<QCheckBox*>("chk" + ids);
    }
    // Uses a new dataset on each call, so no row from an earlier attempt can influence the result.
    bool logsIn(const QString& number, const QString& password)
    {
        Dataset login(&app->branch());
        return LoginLookup(login).find(number, password);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The test of a new operator expects this branch number on the account it creates.
        app->branch().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '云泉')");
        admin = app->addOperator("0001", "管理员", "pw", {2});
        app->loginAs(admin);
    }
    void cleanup() { app.reset(); }

    // The catalogue holds every module id of the rights window once, with its boxes.
    void catalogue()
    {
        const QList<config::RightBox>& boxes = config::rightBoxes();
        QCOMPARE(boxes.size(), 143);
        // There are 148 ids on 143 boxes, so five more ids than boxes: the double boxes account
        // for the difference.
        QCOMPARE(config::allModuleIds().size(), 148);
        QMap<QString, int> perPage;
        for (const config::RightBox& b : boxes)
            ++perPage[b.page];
        // The five pages add up to 44 + 24 + 41 + 21 + 13 = 143, all the boxes, so none can sit
        // under another page title.
        QCOMPARE(perPage.value("(一)前台权限"), 44);
        QCOMPARE(perPage.value("(二)后台权限"), 24);
        QCOMPARE(perPage.value("(三)后台权限"), 41);
        QCOMPARE(perPage.value("(四)仓库权限"), 21);
        QCOMPARE(perPage.value("(五)报表权限"), 13);
    }

    // Ticking writes one row per id (two for a double box); reloading ticks from any
    // edition's rows; saving replaces only the "Bam" rows.
    void rightsSaveAndReload()
    {
        const QString op = app->addOperator("0002", "李收银", "pw", {3});
        // Puts just one id of the double box 73_132 into another edition, to show below that this
        // is enough to tick it.
        app->branch().exec("INSERT INTO Sys_popedom (PopedomSN, OpLsh, MokuanID, ModuleID)"
                           " VALUES ('x1', :k, 'Old', 132)",
                           {{"k", op}});
        TFrmZel_Popedom w(app->ctx());
        w.show();
        w.pgc->setCurrentIndex(1);
        QCOMPARE(w.btnAdd->text(), QString("全选|"));
        // value(0) gives null when nobody has this name, and the check below then stops the test
        // before the item is used.
        QTreeWidgetItem* item = w.tv->findItems("李收银", Qt::MatchExactly).value(0);
        QVERIFY(item);
        // Making the item current loads the rights of that operator into the boxes.
        w.tv->setCurrentItem(item);
        QCOMPARE(w.currentOperator(), op);
        QVERIFY(box(w, "3")->isChecked());
        // Ticked although 73 is stored nowhere and 132 only under "Old".
        QVERIFY(box(w, "73_132")->isChecked());
        box(w, "3")->setChecked(false);
        box(w, "5")->setChecked(true);
        box(w, "207_900")->setChecked(true);
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"保存成功!"}));
        // The boxes began as 3 and 73_132. Dropping 3 and adding 5 and 207_900 leaves three boxes
        // and five rows. Id 132 is now stored under "Bam" as well, since the box was ticked when
        // it was saved.
        QCOMPARE(stored(op), QList<int>({5, 73, 132, 207, 900}));
        QCOMPARE(stored(op, "Old"), QList<int>({132}));
        // Select all ticks only the boxes of the page shown.
        w.PgcDetail->setCurrentIndex(4);
        // On the rights page this button ticks boxes. Id 676 is on the page shown and 2 is not.
        // Nothing is saved after this, so the clicks change only the window.
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        QVERIFY(box(w, "676")->isChecked());
        QVERIFY(!box(w, "2")->isChecked());
        QTest::mouseClick(w.btnDel, Qt::LeftButton);
        QVERIFY(!box(w, "676")->isChecked());
        // Another operator's rights are untouched.
        QCOMPARE(stored(admin), QList<int>({2}));
    }

    // A failing insert leaves the operator's rows as they were.
    void rightsSaveIsOneTransaction()
    {
        const QString op = app->addOperator("0002", "李收银", "pw", {3, 4});
        config::PopedomLogic logic(app->branch());
        // Makes the database refuse id 900 while id 5 would pass, so the save breaks off inside
        // its work.
        test::refuseWritesWhere(app->branch(), "Sys_popedom", "INSERT", "NEW.ModuleID = 900");
        QVERIFY_THROWS_EXCEPTION(DbError, logic.saveRights(op, {5, 900}));
        // The old ids 3 and 4 are back and 5 is absent: removing the old rows and adding the new
        // ones must succeed or fail together.
        QCOMPARE(stored(op), QList<int>({3, 4}));
        // An empty set is a valid save that takes away every right. It inserts nothing, so the
        // refusal set up above does not stop it.
        logic.saveRights(op, {});
        QCOMPARE(stored(op), QList<int>());
    }

    // A new operator gets a key and the logged-in operator's branch, and logs in with its
    // password; a stopped one does not.
    void newOperatorLogsIn()
    {
        TFrmZel_Popedom w(app->ctx());
        w.show();
        // The accounts page is in front, so the click starts a new account instead of ticking
        // boxes.
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        QVERIFY(w.DbEmployeSN->isEnabled());
        w.DbEmployeSN->setText("0009");
        w.DbEmployeName->setText("周经理");
        w.EdtPassword->setText("s3cret");
        w.findChild<RadioGroup*>("dbrisKeyAudit")->button("y")->click();
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"保存成功!"}));
        // The key is created by the window and not typed, so it has to be looked up by the staff
        // number.
        const QString key = app->branch()
                                .scalar("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0009'")
                                .toString();
        QCOMPARE(key.size(), 32);
        QCOMPARE(app->branch()
                     .scalar("SELECT HotelID FROM Sys_Account WHERE OpLsh = :k", {{"k", key}})
                     .toString(),
                 QString("001"));
        QCOMPARE(app->branch()
                     .scalar("SELECT isKeyAudit FROM Sys_Account WHERE OpLsh = :k", {{"k", key}})
                     .toString(),
                 QString("y"));
        // The password must not be stored as it was typed; the two logins below show that it still
        // works and that a wrong one is refused.
        QVERIFY(app->branch()
                    .scalar("SELECT Password FROM Sys_Account WHERE OpLsh = :k", {{"k", key}})
                    .toString() != "s3cret");
        QVERIFY(logsIn("0009", "s3cret"));
        QVERIFY(!logsIn("0009", "wrong"));
        config::PopedomLogic rights(app->branch());
        rights.saveRights(key, {3, 5});
        // Compared as sets, since the order of the ids has no meaning.
        QCOMPARE(rights.rightsOf(key), QSet<int>({3, 5}));

        // A save with the box left empty keeps the password; stopping the operator locks
        // the login.
        w.findChild<RadioGroup*>("dbrisStop")->button("y")->click();
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QVERIFY(!logsIn("0009", "s3cret"));
        // The stop is lifted by SQL and not through the window, so that no second save comes in
        // between. The login that follows then proves that the save with the empty box kept the
        // password.
        app->branch().exec("UPDATE Sys_Account SET isStop = 'n' WHERE OpLsh = :k", {{"k", key}});
        QVERIFY(logsIn("0009", "s3cret"));
    }

    void operatorChecks_data()
    {
        QTest::addColumn<QString>("staffNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Each case has one thing wrong and the rest valid, so the message shows which check
        // spoke.
        QTest::newRow("no staff number") << ""
                                         << "周"
                                         << "pw"
                                         << "请输入工号!";
        QTest::newRow("no name") << "0009"
                                 << ""
                                 << "pw"
                                 << "请输入姓名!";
        // An operator saved without a password could log in and approve with none.
        QTest::newRow("no password") << "0009"
                                     << "周"
                                     << ""
                                     << "请输入密码!";
        // Blanks count as no password, so a test for an empty string alone would let this case
        // through.
        QTest::newRow("blanks for a password") << "0009"
                                               << "周"
                                               << "   "
                                               << "请输入密码!";
        // 0001 belongs to the administrator from init().
        QTest::newRow("duplicate") << "0001"
                                   << "周"
                                   << "pw"
                                   << "工号重复,保存失败!";
    }
    void operatorChecks()
    {
        QFETCH(QString, staffNo);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        TFrmZel_Popedom w(app->ctx());
        w.show();
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        w.DbEmployeSN->setText(staffNo);
        w.DbEmployeName->setText(name);
        w.EdtPassword->setText(password);
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        // Exactly one message: a refused save stops there and does not go on to report success.
        QCOMPARE(app->prompt.texts(), QStringList({message}));
        // Only the administrator is stored, so the refused row never reached the table.
        QCOMPARE(app->branch().scalar("SELECT COUNT(*) FROM Sys_Account").toInt(), 1);
        // The row stays in insert with what was typed.
        QCOMPARE(w.qryAccount.state(), Dataset::State::Insert);
        QCOMPARE(w.DbEmployeName->text(), name);
    }

    // A new operator left by "新增" or by a move in the list is saved as "保存" saves it:
    // the checks refuse what is missing and keep the row, a complete one is stored with
    // its password hashed.
    void newOperatorLeftByEveryPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("staffNo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Crosses two ways of leaving the row with four inputs, eight cases in all. An empty
        // message stands for a row that is complete and must be stored silently.
        for (const char* path : {"新增", "list moved"}) {
            QTest::addRow("%s, no staff number", path) << path << "" << "pw" << "请输入工号!";
            QTest::addRow("%s, no password", path) << path << "0009" << "" << "请输入密码!";
            QTest::addRow("%s, duplicate", path) << path << "0001" << "pw" << "工号重复,保存失败!";
            QTest::addRow("%s, complete", path) << path << "0009" << "s3cret" << "";
        }
    }
    void newOperatorLeftByEveryPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, staffNo);
        QFETCH(QString, password);
        QFETCH(QString, message);
        TFrmZel_Popedom w(app->ctx());
        w.show();
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        w.DbEmployeSN->setText(staffNo);
        w.DbEmployeName->setText("周经理");
        w.EdtPassword->setText(password);
        // Either action leaves the new row without a click on save.
        if (path == u"新增")
            QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        else
            w.DBGridEh1->selectRow(0);
        // Counts stored accounts only. With "新增" a further new row is already open after a good
        // save, but it is not in the table yet.
        const int accounts = app->branch().scalar("SELECT COUNT(*) FROM Sys_Account").toInt();
        if (message.isEmpty()) {
            QCOMPARE(app->prompt.texts(), QStringList());
            QCOMPARE(accounts, 2);
            QVERIFY(logsIn("0009", "s3cret"));
            // The checks below are for a refused row and would not hold here.
            return;
        }
        QCOMPARE(app->prompt.texts(), QStringList({message}));
        QCOMPARE(accounts, 1);
        QCOMPARE(w.qryAccount.state(), Dataset::State::Insert);
        // One stored row and one pending: the refused click on "新增" did not open a second new row,
        // and the refused move did not drop the first.
        QCOMPARE(w.qryAccount.rowCount(), 2);
        QCOMPARE(w.DbEmployeName->text(), QString("周经理"));
    }

    // Without discount authority the lowest rate is 1, at once and on save.
    void discountRate()
    {
        TFrmZel_Popedom w(app->ctx());
        w.show();
        // The window opens on the administrator, the only account, so no row has to be chosen
        // first.
        w.dbrIsAgioAudit->button("y")->click();
        w.dbAgioRate->setText("0.8");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        // Compared as Money, so the form in which the database returns the rate does not matter.
        QCOMPARE(Money::fromVariant(app->branch().scalar(
                     "SELECT AgioRate FROM Sys_Account WHERE OpLsh = :k", {{"k", admin}})),
                 Money::fromString("0.8"));
        w.dbrIsAgioAudit->button("n")->click();
        // The field goes from 0.8 to 1 as soon as the authority is taken away, before any save, so
        // the operator sees the value that will be stored.
        QCOMPARE(w.dbAgioRate->text(), QString("1"));
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(Money::fromVariant(app->branch().scalar(
                     "SELECT AgioRate FROM Sys_Account WHERE OpLsh = :k", {{"k", admin}})),
                 Money::fromInt(1));
    }

    // Deleting asks, then removes the operator with its rights of every edition.
    void deleteOperator()
    {
        const QString op = app->addOperator("0002", "李收银", "pw", {3});
        app->branch().exec("INSERT INTO Sys_popedom (PopedomSN, OpLsh, MokuanID, ModuleID) VALUES "
                           "('x1', :k, 'Old', 5)",
                           {{"k", op}});
        TFrmZel_Popedom w(app->ctx());
        w.show();
        // Delete works on the current row of qryAccount, so it is moved to this operator and away
        // from the administrator.
        QVERIFY(w.qryAccount.locate("OpLsh", op));
        // The answer is given in advance because the question is asked and answered within the
        // click.
        app->prompt.answer(true);
        QTest::mouseClick(w.btnDel, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"工号:0002,确认要删除录吗?"}));
        // Counts without naming an edition, so the row under "Old" would be found if it had been
        // left behind.
        QCOMPARE(app->branch()
                     .scalar("SELECT COUNT(*) FROM Sys_popedom WHERE OpLsh = :k", {{"k", op}})
                     .toInt(),
                 0);
        QCOMPARE(app->branch()
                     .scalar("SELECT COUNT(*) FROM Sys_Account WHERE OpLsh = :k", {{"k", op}})
                     .toInt(),
                 0);
    }

    // A stopped warehouse function hides its page and the goods box.
    void stoppedFunctionsHideRights()
    {
        // Set before the window is made, so that it finds the two functions stopped when it
        // decides what to show.
        app->branch().exec(
            "UPDATE Sys_BuziType SET isStop = 'y' WHERE BusinessType IN ('ACKGL', 'AKQGL')");
        TFrmZel_Popedom w(app->ctx());
        w.show();
        QVERIFY(!w.PgcDetail->isTabVisible(3));
        // isHidden() asks about the box itself. isVisible() would be false here in any case, as
        // the rights page is not in front.
        QVERIFY(box(w, "23")->isHidden());
        QVERIFY(w.rightGroups.value("考勤管理")->isHidden());
        w.pgc->setCurrentIndex(1);
        w.PgcDetail->setCurrentIndex(1);
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        // Box 23 is hidden and still ticked: select all goes by the page and does not leave out
        // what cannot be seen.
        QVERIFY(box(w, "23")->isChecked());
        QVERIFY(box(w, "781")->isChecked());
    }

    void screenshot()
    {
        // Gives the pictures a second operator with some rights, so the list shows more than the
        // administrator.
        app->addOperator("0002", "李收银", "pw", {3, 4, 5});
        TFrmZel_Popedom w(app->ctx());
        // Clears a maximised or full screen state, so that the size set next takes effect.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1280, 800);
        w.show();
        QVERIFY(test::saveScreenshot(&w, "operators"));
        w.pgc->setCurrentIndex(1);
        QVERIFY(test::saveScreenshot(&w, "operator-rights"));
        w.PgcDetail->setCurrentIndex(2);
        QVERIFY(test::saveScreenshot(&w, "operator-rights-page3"));
        // The size is checked at the end because a layout that needs more room would have forced
        // the window to grow; the pages must fit into 1280 by 800.
        QCOMPARE(w.size(), QSize(1280, 800));
    }
};

KORVANE_TEST_CLASS(TstPopedom)
#include "tst_popedom.moc"
