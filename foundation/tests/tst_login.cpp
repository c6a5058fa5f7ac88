/*
 * Checks the operator login on three levels: the window TFrmCardLogo, the LoginLookup that finds
 * the account for a number and password, and CheckOperatorPassword, which compares one account's
 * password and replaces a plain one by its hash. Both test classes build a new TestApp for every
 * row and fill it through addLoginOperators. The window tests type into the fields, act, and read
 * the outcome from the dialog result, the recorded prompts, the dataset qryLogin and the count of
 * tries left. That count lives in the application context, so it outlasts a window.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "services/OperatorPassword.h"
#include "services/PasswordHash.h"
#include "ui/CardLogo.h"
#include "ui/LoginLookup.h"

#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using namespace korvane;

namespace {
// One text for a wrong password, a stopped account, an unknown number and an empty one, so the
// message does not tell them apart.
const QString kRetry = QStringLiteral("工号卡号或密码不正确,请重输!");
const QString kNoPassword = QStringLiteral("该操作员还没有设置密码,请先由管理员设置密码!");

// Operators of the fixture: 甲 staff 8001; 乙 staff 8002 whose card number is 甲's staff
// number; 丙 stopped; 丁 with an empty password and an empty card number.
void addLoginOperators(test::TestApp& app)
{
    app.addOperator(QStringLiteral("8001"), QStringLiteral("甲"), QStringLiteral("a1"));
    // The last argument is the card number. With it 8001 fits two accounts, and the password has
    // to decide: a1 is 甲, b2 is 乙.
    app.addOperator(QStringLiteral("8002"), QStringLiteral("乙"), QStringLiteral("b2"), {},
                    QStringLiteral("8001"));
    app.addOperator(QStringLiteral("8003"), QStringLiteral("丙"), QStringLiteral("c3"));
    app.branch().exec(
        QStringLiteral("UPDATE Sys_Account SET isStop = 'y' WHERE EmployeSN = '8003'"));
    app.addOperator(QStringLiteral("8004"), QStringLiteral("丁"), QString());
    // Set to an empty string so that a search by card number with empty input would match this row
    // if empty input were not ruled out.
    app.branch().exec(
        QStringLiteral("UPDATE Sys_Account SET AuditKaHao = '' WHERE EmployeSN = '8004'"));
}
} // namespace

class TstLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<TFrmCardLogo> login;

    void openLogin()
    {
        // A second call replaces the window but not the application, so the tries already used
        // still count. The new window is constructed before the old one is destroyed.
        login = std::make_unique<TFrmCardLogo>(app->ctx());
        login->show();
        QApplication::setActiveWindow(login.get());
        // The focus checks and typed keys rely on an active window, which the window system may
        // deliver late.
        QVERIFY(QTest::qWaitForWindowActive(login.get()));
    }
    // Sets the texts directly, with no key events, so nothing is submitted until act() runs.
    void type(const QString& number, const QString& password)
    {
        login->EdtCardNo->setText(number);
        login->EdtPassWord->setText(password);
    }
    // "ok" clicks the confirm button and "enter" presses Return in the password field. Any other
    // word, "number" in these tests, presses Return in the number field, which follows rules of
    // its own; see enterInNumberField.
    void act(const QString& how)
    {
        if (how == u"ok")
            QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("btnKeyOk")),
                              Qt::LeftButton);
        else if (how == u"enter")
            QTest::keyClick(login->EdtPassWord, Qt::Key_Return);
        else
            QTest::keyClick(login->EdtCardNo, Qt::Key_Return);
    }
    QPushButton* key(const char* name)
    {
        return login->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString storedPassword(const QString& staffNo)
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT Password FROM Sys_Account WHERE EmployeSN = :sn"),
                    {{QStringLiteral("sn"), staffNo}})
            .toString();
    }
    // Writes the column as given, without hashing, so a test can store a plain text, a ready hash
    // or NULL.
    void setPassword(const QString& staffNo, const QVariant& stored)
    {
        app->branch().exec(
            QStringLiteral("UPDATE Sys_Account SET Password = :p WHERE EmployeSN = :sn"),
            {{QStringLiteral("p"), stored}, {QStringLiteral("sn"), staffNo}});
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        // Order matters: the database must be up before operators are added, and the window opens
        // last.
        app->start();
        addLoginOperators(*app);
        openLogin();
    }
    void cleanup()
    {
        // The window goes before the application whose context it was built on.
        login.reset();
        app.reset();
    }

    void confirm_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("message"); // of a refusal
        QTest::newRow("staff number") << "8001"
                                      << "a1"
                                      << "ok"
                                      << "甲" << QString();
        QTest::newRow("same number as card") << "8001"
                                             << "b2"
                                             << "enter"
                                             << "乙" << QString();
        // 丁 has no password: nothing logs in as 丁 until one is set.
        QTest::newRow("no password set") << "8004"
                                         << ""
                                         << "ok"
                                         << "" << kNoPassword;
        QTest::newRow("no password set, one typed") << "8004"
                                                    << "x"
                                                    << "enter"
                                                    << "" << kNoPassword;
        QTest::newRow("wrong password") << "8001"
                                        << "zz"
                                        << "ok"
                                        << "" << kRetry;
        // c3 is the right password; the stop flag alone turns it down.
        QTest::newRow("stopped operator") << "8003"
                                          << "c3"
                                          << "enter"
                                          << "" << kRetry;
        QTest::newRow("unknown number") << "9999"
                                        << "a1"
                                        << "ok"
                                        << "" << kRetry;
        // 丁's card number is empty too; an empty number must still find nobody.
        QTest::newRow("empty number") << ""
                                      << ""
                                      << "ok"
                                      << "" << kRetry;
    }
    void confirm()
    {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QString, how);
        QFETCH(QString, who);
        QFETCH(QString, message);
        type(number, password);
        act(how);
        Dataset& op = app->ctx().pubDm().qryLogin;
        if (!who.isEmpty()) {
            QCOMPARE(login->result(), int(QDialog::Accepted));
            QVERIFY(!login->isVisible());
            QCOMPARE(op.text(QStringLiteral("EmployeName")), who);
            QVERIFY(op.hasField(QStringLiteral("HotelName")));
            QVERIFY(op.hasField(QStringLiteral("HotelHpCode")));
            QCOMPARE(login->LoginTriesLeft(), 3);
            QVERIFY(app->prompt.entries.isEmpty());
        } else {
            QVERIFY(login->isVisible());
            // Every refusal here costs one try, 3 - 1 = 2, the account without a password
            // included. Enter in the number field is milder with that account.
            QCOMPARE(login->LoginTriesLeft(), 2);
            QCOMPARE(app->prompt.texts(), QStringList({message}));
            QCOMPARE(app->prompt.entries[0].icon, Prompt::Icon::Information);
            // The focus moves to the password and both texts stay, so the operator can correct the
            // entry in place.
            QCOMPARE(login->focusWidget(), login->EdtPassWord);
            QCOMPARE(login->EdtCardNo->text(), number);
            QCOMPARE(login->EdtPassWord->text(), password);
            QVERIFY(!op.isOpen());
        }
    }

    // The third failure ends the login without a message; the count lives for the run,
    // so a new login window does not start again at three.
    void threeFailuresEndWithCancel()
    {
        // Stands in for the user while exec() below runs; the visibility check ends the loop if
        // the window closes before three tries.
        app->dialogs.on(QStringLiteral("TFrmCardLogo"), [this](QDialog& dlg) {
            auto& w = static_cast<TFrmCardLogo&>(dlg);
            w.show();
            for (int i = 0; i < 3 && w.isVisible(); ++i) {
                w.EdtCardNo->setText(QStringLiteral("8001"));
                w.EdtPassWord->setText(QStringLiteral("no"));
                QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnKeyOk")),
                                  Qt::LeftButton);
            }
            return w.result();
        });
        login = std::make_unique<TFrmCardLogo>(app->ctx());
        QCOMPARE(app->ctx().dialogs().exec(*login), int(QDialog::Rejected));
        // Three failures, two messages: the last one closes the window silently.
        QCOMPARE(app->prompt.texts(), QStringList({kRetry, kRetry}));
        QCOMPARE(app->ctx().loginTriesLeft(), 0);

        // loginTriesLeft() returns a reference, so the test can set the count. From 2, the failure
        // in the first window leaves 1 and shows the message; the one in the second window leaves
        // 0 and cancels.
        app->ctx().loginTriesLeft() = 2;
        app->prompt.clear();
        openLogin();
        type(QStringLiteral("8001"), QStringLiteral("no"));
        act(QStringLiteral("ok"));
        QCOMPARE(app->prompt.texts(), QStringList({kRetry}));
        openLogin();
        type(QStringLiteral("8001"), QStringLiteral("no"));
        act(QStringLiteral("enter"));
        QCOMPARE(login->result(), int(QDialog::Rejected));
        QVERIFY(!login->isVisible());
        QCOMPARE(app->prompt.texts(), QStringList({kRetry}));
    }

    void acceptedThroughDialogRunner()
    {
        app->dialogs.on(QStringLiteral("TFrmCardLogo"), [](QDialog& dlg) {
            auto& w = static_cast<TFrmCardLogo&>(dlg);
            w.show();
            w.EdtCardNo->setText(QStringLiteral("8002"));
            w.EdtPassWord->setText(QStringLiteral("b2"));
            // Key_Enter is the numeric keypad's key; act() sends Key_Return, and both must submit.
            QTest::keyClick(w.EdtPassWord, Qt::Key_Enter);
            return w.result();
        });
        TFrmCardLogo other(app->ctx());
        QCOMPARE(app->ctx().dialogs().exec(other), int(QDialog::Accepted));
        // The name proves that the operator was loaded into the context, not just that the window
        // closed.
        QCOMPARE(app->ctx().operatorName(), QString("乙"));
    }

    // The fault mended here: the quick try from the number field used to be free, so a
    // password could be guessed without limit.
    void enterInNumberField_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("triesLeft");
        QTest::newRow("right password") << "8001"
                                        << "a1" << true << 3;
        // Nothing typed and no password stored: no message and no lost try, whereas the same input
        // through the confirm button costs one.
        QTest::newRow("operator without password") << "8004"
                                                   << "" << false << 3;
        // An empty password with a known number only moves the focus to the password field, the
        // normal way of filling in the form.
        QTest::newRow("password not typed yet") << "8001"
                                                << "" << false << 3;
        QTest::newRow("wrong password counts") << "8001"
                                               << "zz" << false << 2;
        // The password is empty here too, but the number matches no account, so this is a failure
        // and not a step to the next field.
        QTest::newRow("unknown number counts") << "9999"
                                               << "" << false << 2;
    }
    void enterInNumberField()
    {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(int, triesLeft);
        type(number, password);
        act(QStringLiteral("number"));
        // result() is 0, Rejected, for a window still open as well, so the visibility on the next
        // line is what tells a refusal from a cancel.
        QCOMPARE(login->result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(login->isVisible(), !accepted);
        QCOMPARE(login->LoginTriesLeft(), triesLeft);
        QCOMPARE(app->prompt.texts(), triesLeft < 3 ? QStringList({kRetry}) : QStringList());
        if (!accepted)
            QCOMPARE(login->focusWidget(), login->EdtPassWord);
    }

    void enterInNumberFieldCannotGuessForever()
    {
        // Tries left go 3, 2, 1, 0: the first two guesses bring the message, the third closes the
        // window. The pointer stays valid, because login still owns the closed window.
        for (const char* guess : {"1", "2", "3"}) {
            type(QStringLiteral("8001"), QString::fromLatin1(guess));
            act(QStringLiteral("number"));
        }
        QCOMPARE(login->result(), int(QDialog::Rejected));
        QVERIFY(!login->isVisible());
        QCOMPARE(app->prompt.texts(), QStringList({kRetry, kRetry}));
    }

    void checkOperatorPassword_data()
    {
        QTest::addColumn<QVariant>("stored"); // "#" + text: stored as the hash of text
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("rehashed");
        QTest::newRow("hash, right") << QVariant("#s3cret") << "s3cret" << true << false;
        QTest::newRow("hash, wrong") << QVariant("#s3cret") << "S3cret" << false << false;
        // The one case that rewrites the column: a plain password that matches is replaced by its
        // hash.
        QTest::newRow("plain, equal") << QVariant("old") << "old" << true << true;
        // Plain passwords are compared exactly; neither case nor a trailing blank is forgiven.
        QTest::newRow("plain, other case") << QVariant("old") << "OLD" << false << false;
        QTest::newRow("plain, trailing blank") << QVariant("old") << "old " << false << false;
        // An empty password is no password: never accepted, never stored as a hash.
        QTest::newRow("empty, empty") << QVariant("") << "" << false << false;
        // A null QVariant of type QString is bound as SQL NULL, unlike the empty string in the row
        // before.
        QTest::newRow("null, empty")
            << QVariant(QMetaType::fromType<QString>()) << "" << false << false;
        // The stored value is a real hash, made from empty text. An empty entry would fit it, so
        // the refusal has to rest on the entry being empty, not on the hash.
        QTest::newRow("hash of empty, empty") << QVariant("#") << "" << false << false;
        QTest::newRow("empty, typed") << QVariant("") << "x" << false << false;
    }
    void checkOperatorPassword()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(bool, rehashed);
        QVariant value = stored;
        // "#s3cret" becomes the hash of s3cret: mid(1) drops the mark. Values without it are
        // stored as they are.
        if (stored.toString().startsWith(u'#'))
            value = passwords::hash(stored.toString().mid(1));
        setPassword(QStringLiteral("8001"), value);
        const QString before = storedPassword(QStringLiteral("8001"));
        Dataset row(&app->branch());
        // Opened after setPassword, because the check is handed the row as loaded here.
        row.open(QStringLiteral("SELECT * FROM Sys_Account WHERE EmployeSN = '8001'"));
        QCOMPARE(CheckOperatorPassword(app->branch(), row, typed), ok);
        const QString after = storedPassword(QStringLiteral("8001"));
        if (rehashed) {
            QVERIFY(passwords::isHashed(after));
            QVERIFY(passwords::verifyHash(after, typed));
        } else {
            QCOMPARE(after, before);
        }
    }

    // A plain password of an old installation logs in once; from then on the hash does.
    void plainPasswordMigratesAtLogin()
    {
        setPassword(QStringLiteral("8001"), QStringLiteral("old"));
        type(QStringLiteral("8001"), QStringLiteral("old"));
        act(QStringLiteral("ok"));
        QCOMPARE(login->result(), int(QDialog::Accepted));
        const QString hashed = storedPassword(QStringLiteral("8001"));
        QVERIFY(passwords::isHashed(hashed));

        openLogin();
        type(QStringLiteral("8001"), QStringLiteral("old"));
        act(QStringLiteral("enter"));
        QCOMPARE(login->result(), int(QDialog::Accepted));
        // The second login finds a hash and must not write a new one.
        QCOMPARE(storedPassword(QStringLiteral("8001")), hashed);

        openLogin();
        // The stored text itself is typed: a hash must never be compared as if it were a plain
        // password.
        type(QStringLiteral("8001"), hashed);
        act(QStringLiteral("ok"));
        QVERIFY(login->isVisible());
    }

    void keypad()
    {
        QGridLayout* grid = qobject_cast<QGridLayout*>(login->btnInputControl->layout());
        QVERIFY(grid);
        QStringList captions;
        // Reads the grid row by row. Every cell must hold a button, since itemAtPosition returns
        // null for an empty one.
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                auto* b = qobject_cast<QPushButton*>(grid->itemAtPosition(r, c)->widget());
                // A digit goes to the field that has the focus, so a keypad button that took the
                // focus on a click would lose its target.
                QCOMPARE(b->focusPolicy(), Qt::NoFocus);
                captions << b->text();
            }
        QCOMPARE(captions.join(u' '), QString("7 8 9 4 5 6 1 2 3 确定 0 清除"));

        QCOMPARE(login->focusWidget(), login->EdtCardNo);
        // 1 and 2 go to the number field, 5 to the password after the focus moves, and clear then
        // empties the password alone.
        QTest::mouseClick(key("btnKey1"), Qt::LeftButton);
        QTest::mouseClick(key("btnKey2"), Qt::LeftButton);
        login->EdtPassWord->setFocus();
        QTest::mouseClick(key("btnKey5"), Qt::LeftButton);
        QCOMPARE(login->EdtCardNo->text(), QString("12"));
        QCOMPARE(login->EdtPassWord->text(), QString("5"));
        QCOMPARE(login->focusWidget(), login->EdtPassWord);
        QTest::mouseClick(key("btnKeyClear"), Qt::LeftButton);
        QCOMPARE(login->EdtPassWord->text(), QString());
        QCOMPARE(login->EdtCardNo->text(), QString("12"));
        // Neither field has the focus: the digit goes nowhere.
        login->BtnExit->setFocus();
        QTest::mouseClick(key("btnKey7"), Qt::LeftButton);
        QTest::mouseClick(key("btnKeyClear"), Qt::LeftButton);
        QCOMPARE(login->EdtCardNo->text() + u'|' + login->EdtPassWord->text(), QString("12|"));
    }

    void keypadSwitchedOffByIni_data()
    {
        QTest::addColumn<QString>("value"); // empty: no key at all
        QTest::addColumn<bool>("enabled");
        // The switch works in reverse: "y" turns the keypad off, while "n" and a missing key leave
        // it on.
        QTest::newRow("y") << "y" << false;
        QTest::newRow("n") << "n" << true;
        QTest::newRow("missing") << "" << true;
    }
    void keypadSwitchedOffByIni()
    {
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        if (!value.isEmpty())
            app->ctx().ini().writeString(QStringLiteral("Report"),
                                         QStringLiteral("isNotInputLoginCode"), value);
        // The window from init was opened before the key was written, so a new one is needed to
        // pick it up.
        openLogin();
        QCOMPARE(login->btnInputControl->isEnabled(), enabled);
        QCOMPARE(key("btnKey5")->isEnabled(), enabled);
        // The keyboard (and a card reader typing into the field) still works.
        QTest::keyClicks(login->EdtCardNo, QStringLiteral("8001"));
        QTest::keyClicks(login->EdtPassWord, QStringLiteral("a1"));
        act(QStringLiteral("enter"));
        QCOMPARE(login->result(), int(QDialog::Accepted));
    }

    // Both fields show "*" for each character, as the venue's staff are used to.
    void fieldsMaskedWithStars()
    {
        for (QLineEdit* e : {login->EdtCardNo, login->EdtPassWord}) {
            QCOMPARE(e->echoMode(), QLineEdit::Password);
            // The style is asked with the field as its widget, so an answer set for that field
            // counts; a style's default is often a dot.
            QCOMPARE(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e),
                     int(u'*'));
        }
    }

    void lookupErrorKeepsWindowUsable_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("confirm") << "ok";
        QTest::newRow("enter in password") << "enter";
        QTest::newRow("enter in number") << "number";
    }
    void lookupErrorKeepsWindowUsable()
    {
        QFETCH(QString, how);
        Db& db = app->branch();
        // With the table gone each query on it fails, which gives a database error without closing
        // the connection.
        db.exec(QStringLiteral("ALTER TABLE Sys_Account RENAME TO Sys_Account_Away"));
        type(QStringLiteral("8001"), QStringLiteral("a1"));
        act(how);
        QCOMPARE(app->prompt.entries.size(), 1);
        QCOMPARE(app->prompt.entries[0].icon, Prompt::Icon::Error);
        QVERIFY(login->isVisible());
        // A database error is not the operator's fault and costs no try.
        QCOMPARE(login->LoginTriesLeft(), 3);

        db.exec(QStringLiteral("ALTER TABLE Sys_Account_Away RENAME TO Sys_Account"));
        // The texts are still in the fields, so confirming again is enough once the table is back.
        act(QStringLiteral("ok"));
        QCOMPARE(login->result(), int(QDialog::Accepted));
        QCOMPARE(app->ctx().operatorName(), QString("甲"));
    }

    void giveUp_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc on the window") << "esc";
        QTest::newRow("Esc in a field") << "escField";
        QTest::newRow("退出") << "exit";
    }
    void giveUp()
    {
        QFETCH(QString, how);
        // Valid credentials are typed first, so the test would notice if leaving the window logged
        // in.
        type(QStringLiteral("8001"), QStringLiteral("a1"));
        if (how == u"esc")
            QTest::keyClick(login.get(), Qt::Key_Escape);
        else if (how == u"escField")
            QTest::keyClick(login->EdtPassWord, Qt::Key_Escape);
        else
            QTest::mouseClick(login->BtnExit, Qt::LeftButton);
        QVERIFY(!login->isVisible());
        QCOMPARE(login->result(), int(QDialog::Rejected));
        QCOMPARE(login->LoginTriesLeft(), 3);
        QVERIFY(app->prompt.entries.isEmpty());
    }

    void captionAndLogo_data()
    {
        QTest::addColumn<QString>("logo"); // jpeg, garbage or null
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("caption");
        QTest::newRow("jpeg") << "jpeg" << true << "云泉汤屋"
                              << "云泉汤屋";
        QTest::newRow("not a picture") << "garbage" << false << "云泉汤屋"
                                       << "云泉汤屋";
        QTest::newRow("none, venue not named") << "null" << false << ""
                                               << "登录";
    }
    void captionAndLogo()
    {
        QFETCH(QString, logo);
        QFETCH(bool, shown);
        QFETCH(QString, venue);
        QFETCH(QString, caption);
        // A typed null QVariant, stored as NULL unless one of the branches below fills it.
        QVariant bytes(QMetaType::fromType<QByteArray>());
        if (logo == u"jpeg") {
            QImage img(48, 24, QImage::Format_RGB32);
            img.fill(Qt::darkCyan);
            QByteArray jpeg;
            QBuffer buf(&jpeg);
            buf.open(QIODevice::WriteOnly);
            QVERIFY(img.save(&buf, "JPEG"));
            bytes = jpeg;
        } else if (logo == u"garbage") {
            // Starts with FF D8 like a JPEG, so looking at the first two bytes does not unmask it;
            // decoding has to fail.
            bytes = QByteArray("\xff\xd8 not really a picture", 24);
        }
        Db& db = app->branch();
        db.exec(QStringLiteral("UPDATE CY_Config SET SoftLogoImg = :img WHERE MokuanID = :m"),
                {{QStringLiteral("img"), bytes}, {QStringLiteral("m"), app->ctx().moduleCode()}});
        db.exec(QStringLiteral("UPDATE Sys_System SET HotelName = :n"),
                {{QStringLiteral("n"), venue}});
        // The updates went straight to the tables, so the datasets have to be reloaded before a
        // window takes its picture and caption from them.
        app->ctx().cyDm().qrySys_Config.refresh();
        app->ctx().cyDm().qrySys_System.refresh();

        login = std::make_unique<TFrmCardLogo>(app->ctx());
        // Until it is shown the window has the neutral title; the venue's name comes with show().
        QCOMPARE(login->windowTitle(), QString("登录"));
        openLogin();
        QCOMPARE(login->windowTitle(), caption);
        QCOMPARE(login->focusWidget(), login->EdtCardNo);
        // A picture that cannot be decoded leaves the label empty, and the next line shows that it
        // raises no message.
        QCOMPARE(login->SoftLogoImg->pixmap().isNull(), !shown);
        QVERIFY(app->prompt.entries.isEmpty());
    }
};

KORVANE_TEST_CLASS(TstLogin)

// The lookup alone, without the window, over the same fixture.
class TstLoginLookup : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        addLoginOperators(*app);
    }
    void cleanup() { app.reset(); }

    void find_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("who"); // empty: nobody, qryLogin closed
        // Active accounts whose staff or card number fits, counted whatever the password: 2 for
        // 8001, 1 for 8002, 0 for the stopped 8003. A count of 0 tells an unknown number from a
        // wrong password.
        QTest::addColumn<int>("candidates");
        QTest::newRow("staff number") << "8001"
                                      << "a1"
                                      << "甲" << 2;
        QTest::newRow("card number of another") << "8001"
                                                << "b2"
                                                << "乙" << 2;
        QTest::newRow("own staff number") << "8002"
                                          << "b2"
                                          << "乙" << 1;
        QTest::newRow("no password set") << "8004"
                                         << ""
                                         << "" << 1;
        QTest::newRow("no password set, one typed") << "8004"
                                                    << "x"
                                                    << "" << 1;
        QTest::newRow("wrong password") << "8001"
                                        << "zz"
                                        << "" << 2;
        QTest::newRow("no password typed") << "8001"
                                           << ""
                                           << "" << 2;
        QTest::newRow("stopped operator") << "8003"
                                          << "c3"
                                          << "" << 0;
        QTest::newRow("unknown number") << "9999"
                                        << "a1"
                                        << "" << 0;
        QTest::newRow("empty number") << ""
                                      << ""
                                      << "" << 0;
    }
    void find()
    {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QString, who);
        QFETCH(int, candidates);
        Dataset& qryLogin = app->ctx().pubDm().qryLogin;
        // A row left from before must not survive a failed lookup.
        app->loginAs(app->addOperator(QStringLiteral("8009"), QStringLiteral("戊"), "x"));
        LoginLookup lookup(qryLogin);
        QCOMPARE(lookup.find(number, password), !who.isEmpty());
        QCOMPARE(lookup.candidates(), candidates);
        // A failed find() must leave the dataset closed: if it stayed open, 戊 would still be taken
        // for the operator.
        QCOMPARE(qryLogin.isOpen(), !who.isEmpty());
        QCOMPARE(app->ctx().operatorName(), who);
    }
};

KORVANE_TEST_CLASS(TstLoginLookup)
#include "tst_login.moc"
