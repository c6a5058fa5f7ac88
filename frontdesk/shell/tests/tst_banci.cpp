/*
 * Tests the shift login at two levels. The first class feeds plain lists of shift times to the
 * preselection rule; the second opens the real login window on a test application and drives it
 * with keys and clicks. There a try is judged by the dialog's result, the tries left, the messages
 * shown, the login dataset and the shift name written to the ini file. Each test starts from a
 * fresh application, so the count of tries begins at 3.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/shell/BanCiLogin.h"
#include "frontdesk/shell/BanCiLoginLogic.h"
#include "ui/CodeEdit.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;

// Which shift the clock preselects.
class TstShiftPreselect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows give a clock time and the shift expected for it; an empty name means that no shift is
    // preselected.
    void preselect_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("expected");
        // 早班 08:00-16:00, 晚班 22:00-06:00 over midnight, 空班 12:00-12:00, 加班 14:00-18:00
        // after 早班 in the order.
        QTest::newRow("over midnight late") << "23:30"
                                            << "晚班";
        // The start, 22:00, is later than the end, 06:00, so the shift covers the time from 22:00
        // on and the time before 06:00. 01:00 falls in the second part.
        QTest::newRow("over midnight early") << "01:00"
                                             << "晚班";
        // The end minute no longer belongs to the shift, and 早班 begins only at 08:00, so nothing
        // holds.
        QTest::newRow("over midnight end excluded") << "06:00"
                                                    << "";
        QTest::newRow("before over-midnight start") << "21:59"
                                                    << "";
        QTest::newRow("day start included") << "08:00"
                                            << "早班";
        // 空班 stands after 早班 in the list. If a shift with equal start and end held at all, it
        // would win here as the later row, so 早班 shows that it does not.
        QTest::newRow("equal times never hold") << "12:00"
                                                << "早班";
        // 早班 runs to 16:00 and 加班 from 14:00, so both hold at 15:00 and the one further down the
        // list is taken.
        QTest::newRow("last holding row wins") << "15:00"
                                               << "加班";
        QTest::newRow("after the first ends") << "16:30"
                                              << "加班";
        // 加班 ended at 18:00 and 晚班 starts at 22:00.
        QTest::newRow("none holds") << "19:00"
                                    << "";
    }
    void preselect()
    {
        QFETCH(QString, now);
        QFETCH(QString, expected);
        // The order of this list is part of the test, because it settles which of two overlapping
        // shifts wins.
        const QList<ShiftTimes> shifts{
            {QStringLiteral("早班"), QStringLiteral("08:00"), QStringLiteral("16:00")},
            {QStringLiteral("晚班"), QStringLiteral("22:00"), QStringLiteral("06:00")},
            {QStringLiteral("空班"), QStringLiteral("12:00"), QStringLiteral("12:00")},
            {QStringLiteral("加班"), QStringLiteral("14:00"), QStringLiteral("18:00")}};
        QCOMPARE(preselectShift(shifts, now), expected);
    }

    // An unreadable start must rule the shift out, not be treated as some number. Read as
    // midnight, the empty start would hold at 05:00; taken as a late hour, 25:00 to 06:00 would
    // look like a shift over midnight and hold too.
    void unreadableTimesNeverHold()
    {
        QVERIFY(!shiftHoldsAt(QString(), QStringLiteral("06:00"), QStringLiteral("05:00")));
        QVERIFY(!shiftHoldsAt(QStringLiteral("25:00"), QStringLiteral("06:00"),
                              QStringLiteral("05:00")));
        // An hour of one digit is readable. Times compared as text would fail here, since "09:00"
        // sorts before "8:00".
        QVERIFY(
            shiftHoldsAt(QStringLiteral("8:00"), QStringLiteral("9:30"), QStringLiteral("09:00")));
    }
};

namespace {
// Compared with the prompts in full, so these must match the window's wording exactly.
const QString kRetry = QStringLiteral("卡号或密码不正确,请重输!");
const QString kNoShift = QStringLiteral("请选择班次!");
} // namespace

// Operators: 甲 staff 8001 (password a1) holding card 5501; 乙 staff 8002 (b2);
// 丙 staff 8003, stopped. Shifts of SN: 早班 08:00-16:00 (order 1), 中班 15:00-23:00 (2),
// 夜班 23:00-08:00 (3); a JSF shift 全天 that the desk never offers.
class TstBanCiLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Declared after the application, so it is destroyed first; the window uses the application's
    // context.
    std::unique_ptr<TFrmBanCiLogo> login;

    // Adds one shift row. The order number sets its place in the list, and so which of two
    // overlapping shifts is preselected.
    void addShift(const QString& id, const QString& module, const QString& name,
                  const QString& start, const QString& end, int order)
    {
        app->branch().exec(
            QStringLiteral("INSERT INTO Sys_BanCi (BanCiID, MokuanID, BanCiName,"
                           " StartTime, EndTime, ShowOrder)"
                           " VALUES (:id, :m, :n, :s, :e, :o)"),
            {{"id", id}, {"m", module}, {"n", name}, {"s", start}, {"e", end}, {"o", order}});
    }
    // Sets the clock before the window is built, because the shift is preselected from the time.
    // The window must be active before a test goes on, as focus checks and key presses depend on
    // it.
    void openAt(const QTime& time)
    {
        app->clock.set(QDateTime(QDate(2024, 3, 10), time));
        login = std::make_unique<TFrmBanCiLogo>(app->ctx());
        login->show();
        QApplication::setActiveWindow(login.get());
        QVERIFY(QTest::qWaitForWindowActive(login.get()));
    }
    // The shift name saved by a login. It is empty until a login succeeds, so the tests also use
    // it to show that a failed try wrote nothing.
    QString iniShift() const
    {
        return app->ctx().ini().readString(QStringLiteral("Report"), QStringLiteral("BanCiName"));
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so tries used up or settings changed by
    // one row do not reach the next.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        app->addOperator(QStringLiteral("8001"), QStringLiteral("甲"), QStringLiteral("a1"), {},
                         QStringLiteral("5501"));
        app->addOperator(QStringLiteral("8002"), QStringLiteral("乙"), QStringLiteral("b2"));
        app->addOperator(QStringLiteral("8003"), QStringLiteral("丙"), QStringLiteral("c3"), {},
                         QStringLiteral("5503"));
        // The operator is added like the others and then stopped, so being stopped is what makes
        // card 5503 fail.
        app->branch().exec(
            QStringLiteral("UPDATE Sys_Account SET isStop = 'y' WHERE EmployeSN = '8003'"));
        // Clears whatever shifts the started application has, so that the row counts and the
        // preselection depend only on the rows below.
        app->branch().exec(QStringLiteral("DELETE FROM Sys_BanCi"));
        addShift("B1", "SN", "早班", "08:00", "16:00", 1);
        addShift("B2", "SN", "中班", "15:00", "23:00", 2);
        addShift("B3", "SN", "夜班", "23:00", "08:00", 3);
        // Covers nearly the whole day and has the highest order. If shifts of other modules were
        // let in, it would win the preselection and the list would hold four rows.
        addShift("B4", "JSF", "全天", "00:00", "23:59", 4);
    }
    // The window goes before the application it was built on.
    void cleanup()
    {
        login.reset();
        app.reset();
    }

    void shiftPreselectedFromTheModule_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("shift");
        QTest::newRow("morning") << QTime(9, 0) << "早班";
        // At 15:30 早班 still runs until 16:00 and 中班 has begun at 15:00; 中班 has the higher order.
        QTest::newRow("both hold, later wins") << QTime(15, 30) << "中班";
        QTest::newRow("over midnight") << QTime(2, 0) << "夜班";
    }
    void shiftPreselectedFromTheModule()
    {
        QFETCH(QTime, time);
        QFETCH(QString, shift);
        openAt(time);
        QCOMPARE(login->EdtBanCiName->text(), shift);
        // Three of the four stored shifts belong to SN.
        QCOMPARE(login->qryBanCi.rowCount(), 3);
        QCOMPARE(login->focusWidget(), login->EdtCardNo);
    }

    // How a try ends: who is logged in, or how many tries are left and what was said.
    void attempts_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        // Names the way the try is sent: the 确定 button, Enter in the password field, or Enter in
        // the number field. Enter in the number field behaves differently, as it also takes a card
        // without a password.
        QTest::addColumn<QString>("how"); // "ok", "enterPassword", "enterNumber"
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("triesLeft");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("staff number and password") << "8001"
                                                   << "a1"
                                                   << "ok"
                                                   << "甲" << 3 << ""
                                                   << "";
        QTest::newRow("Enter in the password") << "8002"
                                               << "b2"
                                               << "enterPassword"
                                               << "乙" << 3 << ""
                                               << "";
        // A card number is enough by itself when sent with Enter in the number field.
        QTest::newRow("card alone by Enter") << "5501"
                                             << ""
                                             << "enterNumber"
                                             << "甲" << 3 << ""
                                             << "";
        QTest::newRow("staff number and password by Enter") << "8002"
                                                            << "b2"
                                                            << "enterNumber"
                                                            << "乙" << 3 << ""
                                                            << "";
        // A known staff number without a password is not a failure: the focus moves to the
        // password and all three tries remain.
        QTest::newRow("staff number by Enter asks for the password") << "8002"
                                                                     << ""
                                                                     << "enterNumber"
                                                                     << "" << 3 << ""
                                                                     << "EdtPassWord";
        QTest::newRow("wrong password by Enter counts") << "8002"
                                                        << "zz"
                                                        << "enterNumber"
                                                        << "" << 2 << kRetry << "EdtPassWord";
        // Unlike a known staff number, an unknown one sent with Enter costs a try at once.
        QTest::newRow("unknown number by Enter counts") << "9999"
                                                        << ""
                                                        << "enterNumber"
                                                        << "" << 2 << kRetry << "EdtPassWord";
        QTest::newRow("stopped operator's card counts") << "5503"
                                                        << ""
                                                        << "enterNumber"
                                                        << "" << 2 << kRetry << "EdtPassWord";
        QTest::newRow("wrong password") << "8001"
                                        << "zz"
                                        << "ok"
                                        << "" << 2 << kRetry << "EdtPassWord";
        // The same card that logs in by Enter is refused by the button, which asks for a number
        // and a password.
        QTest::newRow("card number needs the password with 确定")
            << "5501"
            << ""
            << "ok"
            << "" << 2 << kRetry << "EdtPassWord";
        QTest::newRow("unknown number") << "9999"
                                        << "a1"
                                        << "ok"
                                        << "" << 2 << kRetry << "EdtPassWord";
        QTest::newRow("empty number") << ""
                                      << ""
                                      << "ok"
                                      << "" << 2 << kRetry << "EdtPassWord";
        // A blank number sent with Enter only moves the focus, while the button with an empty
        // number, in the row above, uses up a try.
        QTest::newRow("empty number by Enter") << " "
                                               << ""
                                               << "enterNumber"
                                               << "" << 3 << ""
                                               << "EdtPassWord";
    }
    void attempts()
    {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QString, how);
        QFETCH(QString, who);
        QFETCH(int, triesLeft);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        openAt(QTime(9, 0));
        login->EdtCardNo->setText(number);
        login->EdtPassWord->setText(password);
        // Any other value of the column means Enter in the number field.
        if (how == u"ok")
            QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("btnKeyOk")),
                              Qt::LeftButton);
        else if (how == u"enterPassword")
            QTest::keyClick(login->EdtPassWord, Qt::Key_Return);
        else
            QTest::keyClick(login->EdtCardNo, Qt::Key_Return);

        Dataset& op = app->ctx().pubDm().qryLogin;
        QCOMPARE(login->LoginTriesLeft(), triesLeft);
        // Compares the whole list of prompts, so an extra message fails the test as much as a
        // missing one.
        QCOMPARE(app->prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // A named operator marks a row that should log in. At 09:00 the preselected shift is 早班,
        // and that is the name the login must save.
        if (!who.isEmpty()) {
            QCOMPARE(login->result(), int(QDialog::Accepted));
            QCOMPARE(op.text(QStringLiteral("EmployeName")), who);
            QCOMPARE(iniShift(), QStringLiteral("早班"));
            return;
        }
        // After a failed try the window stays open, nobody is logged in, no shift is saved, and
        // both fields keep what was typed.
        QVERIFY(login->isVisible());
        QVERIFY(!op.isOpen());
        QVERIFY(iniShift().isEmpty());
        QCOMPARE(login->focusWidget()->objectName(), focus);
        QCOMPARE(login->EdtCardNo->text(), number);
        QCOMPARE(login->EdtPassWord->text(), password);
    }

    void noShiftAsksWithoutUsingATry_data()
    {
        QTest::addColumn<bool>("byCard");
        QTest::newRow("确定") << false;
        QTest::newRow("card by Enter") << true;
    }
    // Number, password and card are all valid, so the missing shift is the only thing that can
    // stop the login.
    void noShiftAsksWithoutUsingATry()
    {
        QFETCH(bool, byCard);
        openAt(QTime(9, 0));
        // Must come after openAt, which has just preselected 早班 for 09:00.
        login->EdtBanCiName->setText(QString());
        login->EdtCardNo->setText(byCard ? QStringLiteral("5501") : QStringLiteral("8001"));
        login->EdtPassWord->setText(byCard ? QString() : QStringLiteral("a1"));
        if (byCard)
            QTest::keyClick(login->EdtCardNo, Qt::Key_Return);
        else
            QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("btnKeyOk")),
                              Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList{kNoShift});
        QCOMPARE(login->LoginTriesLeft(), 3);
        QVERIFY(login->isVisible());
        QVERIFY(iniShift().isEmpty());
    }

    // The drop-down lists the module's shifts by name alone, in their order.
    void shiftsPickedByName()
    {
        openAt(QTime(9, 0));
        login->EdtBanCiName->setFocus();
        // The plus key opens the drop-down of a code field.
        QTest::keyClick(login->EdtBanCiName, Qt::Key_Plus);
        TFrmSelDialog* drop = login->EdtBanCiName->dropDown();
        QVERIFY(drop && drop->isVisible());
        QAbstractItemModel* list = drop->ChoiceDbGrid->model();
        QCOMPARE(list->columnCount(), 1);
        QStringList shown;
        for (int r = 0; r < list->rowCount(); ++r)
            shown << list->index(r, 0).data().toString();
        QCOMPARE(shown, (QStringList{"早班", "中班", "夜班"}));
        QVERIFY(test::saveScreenshot(drop, "TFrmBanCiLogo_shifts"));
        // Row 2 is the third shift, 夜班. It differs from the 早班 preselected at 09:00, so the final
        // check proves that the click changed the field.
        QTest::mouseClick(drop->ChoiceDbGrid->viewport(), Qt::LeftButton, {},
                          drop->ChoiceDbGrid->visualRect(list->index(2, 0)).center());
        QCOMPARE(login->EdtBanCiName->CodeText(), QString("夜班"));
    }

    void chosenShiftIsWritten()
    {
        openAt(QTime(9, 0));
        // 09:00 preselects 早班, so 夜班 in the ini file can only come from the field as it stood at
        // login.
        login->EdtBanCiName->setText(QStringLiteral("夜班"));
        login->EdtCardNo->setText(QStringLiteral("5501"));
        QTest::keyClick(login->EdtCardNo, Qt::Key_Return);
        QCOMPARE(login->result(), int(QDialog::Accepted));
        QCOMPARE(iniShift(), QStringLiteral("夜班"));
    }

    // The third failure ends the login at once, also when it comes from Enter in the number
    // field, and without a message.
    void thirdFailureEndsWithoutMessage()
    {
        openAt(QTime(9, 0));
        // Mixes unknown numbers with a known number and a wrong password: all count against the
        // same three tries. Both fields are set anew each time because a failed try leaves them
        // filled.
        for (const char* number : {"9999", "8001", "9998"}) {
            login->EdtCardNo->setText(QString::fromLatin1(number));
            login->EdtPassWord->setText(QStringLiteral("wrong"));
            QTest::keyClick(login->EdtCardNo, Qt::Key_Return);
        }
        QCOMPARE(login->result(), int(QDialog::Rejected));
        QVERIFY(!login->isVisible());
        // Two messages for three failures: the last one closes the window without a prompt.
        QCOMPARE(app->prompt.texts(), QStringList({kRetry, kRetry}));
        // The count is also kept in the application's context, where it can be read after the
        // window has closed.
        QCOMPARE(app->ctx().loginTriesLeft(), 0);
    }

    // Clicking a key of the pad must not take the focus from the field being filled. The number
    // field holds "80" so that a digit landing in the wrong field would show.
    void keypadTypesIntoTheFocusedField()
    {
        openAt(QTime(9, 0));
        login->EdtCardNo->setText(QStringLiteral("80"));
        login->EdtPassWord->setFocus();
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("btnKey5")),
                          Qt::LeftButton);
        QCOMPARE(login->EdtPassWord->text(), QStringLiteral("5"));
        QCOMPARE(login->EdtCardNo->text(), QStringLiteral("80"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("btnKeyClear")),
                          Qt::LeftButton);
        QVERIFY(login->EdtPassWord->text().isEmpty());
        QCOMPARE(login->focusWidget(), login->EdtPassWord);
    }

    void keypadOffBySetting()
    {
        // Written before the window is opened, so the setting is already in place when the window
        // is built.
        app->ctx().ini().writeString(QStringLiteral("Report"),
                                     QStringLiteral("isNotInputLoginCode"), QStringLiteral("y"));
        openAt(QTime(9, 0));
        QVERIFY(!login->btnInputControl->isEnabled());
        // The setting disables only the pad's button; the number can still be typed on the
        // keyboard.
        QTest::keyClicks(login->EdtCardNo, QStringLiteral("8001"));
        QCOMPARE(login->EdtCardNo->text(), QStringLiteral("8001"));
    }

    // Giving up ends with the same result as three failures, and the tries left tell the two
    // apart: they stay at 3 here.
    void escGivesUp()
    {
        openAt(QTime(9, 0));
        QTest::keyClick(login.get(), Qt::Key_Escape);
        QCOMPARE(login->result(), int(QDialog::Rejected));
        QCOMPARE(login->LoginTriesLeft(), 3);
    }
};

// Both classes declare Q_OBJECT in a .cpp file, so the moc output has to be included at its end.
KORVANE_TEST_CLASS(TstShiftPreselect)
KORVANE_TEST_CLASS(TstBanCiLogin)
#include "tst_banci.moc"
