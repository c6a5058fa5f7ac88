/*
 * Checks the approval dialog, in which a supervisor enters a number and password to permit an
 * operation. A test typically grants an authority column to an account, opens the dialog for an
 * operation code, confirms, and reads AuditResult, AuditOperator and AuditAgioRate. A refusal is
 * "n" with no operator; an approval is "y", the approver's name or a reason text, depending on the
 * code. The database, the recorded prompts and the scripted dialogs come from the fixture, which
 * init and cleanup set up and tear down around each test and each data row.
 */
#include "ApproverFixture.h"
#include "TestMain.h"
#include "services/PasswordHash.h"
#include "ui/CancelReason.h"
#include "ui/SupervisorAuth.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;

namespace {
// Expected both for a wrong password and for a missing authority, so the prompt does not tell the
// user which of the two failed.
const QString kNoRight = QStringLiteral("密码不正确或该卡没有该操作权限!");
}

// QObject has to stay the first base class, as moc requires. The fixture is a private base and
// supplies app, db(), grant() and setConfig().
class TstSupervisorAuth : public QObject, private test::ApproverFixture {
    Q_OBJECT

    // Shows the dialog for the code, types and confirms; returns the dialog for reading.
    std::unique_ptr<TFrmSys_CardAuditLogin> approve(const QString& code, const QString& number,
                                                    const QString& password)
    {
        // The dialog is shown with show(), not exec(), so control returns at once and the helper
        // can type and confirm itself. The caller owns the returned dialog and can still read its
        // result fields after it has closed.
        auto dlg = std::make_unique<TFrmSys_CardAuditLogin>(app->ctx());
        dlg->AuditCode = code;
        dlg->show();
        dlg->EdtCardNo->setText(number);
        dlg->EdtPassWord->setText(password);
        dlg->BtnOkClick();
        return dlg;
    }
    // Fills both reason tables for the pickers. Each also gets a reason named "n", the same text
    // that AuditResult uses for a refusal; the tests pick only the first reason of each table.
    void addReasons()
    {
        db().exec(QStringLiteral("INSERT INTO Sys_CanReason (ReasonID, cancelReason) VALUES"
                                 " ('01', '点错项目'), ('02', 'n')"));
        db().exec(QStringLiteral("INSERT INTO Sys_GiveReason (GiveReasonID, GiveReasonName) VALUES"
                                 " ('01', '生日赠送'), ('02', 'n')"));
    }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Each code is approved by a holder of its authority flag and refused to one without.
    void authorityPerCode_data()
    {
        // Each row names the operation code, the account column that authorises it, the value
        // stored there, and the AuditResult expected from a successful approval.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::newRow("ChangeTime") << "ChangeTime"
                                    << "isChangeTime"
                                    << "y"
                                    << "y";
        QTest::newRow("ChangeNumber") << "ChangeNumber"
                                      << "XdhChangeItemNumber"
                                      << "y"
                                      << "y";
        // Cancelling an item accepts "y" as well as "s" in isNorAudit. This test switches on no
        // reason setting, so the result is the fixed text for "no reason given" instead of a
        // picked reason.
        QTest::newRow("ItemCancel y") << "ItemCancel"
                                      << "isNorAudit"
                                      << "y"
                                      << "没说明原因";
        QTest::newRow("ItemCancel s") << "ItemCancel"
                                      << "isNorAudit"
                                      << "s"
                                      << "没说明原因";
        QTest::newRow("BillCancel") << "BillCancel"
                                    << "isNorAudit"
                                    << "y"
                                    << "没说明原因";
        QTest::newRow("GuaZhang") << "GuaZhang"
                                  << "isKeyAudit"
                                  << "y"
                                  << "y";
        QTest::newRow("QianDan") << "QianDan"
                                 << "isKeyAudit"
                                 << "y"
                                 << "y";
        QTest::newRow("JinLiCan") << "JinLiCan"
                                  << "isKeyAudit"
                                  << "y"
                                  << "y";
        QTest::newRow("PaoDan") << "PaoDan"
                                << "isKeyAudit"
                                << "y"
                                << "y";
        QTest::newRow("PaiZhong") << "PaiZhong"
                                  << "isZhongFang"
                                  << "y"
                                  << "y";
        QTest::newRow("ChangeWaiter") << "ChangeWaiter"
                                      << "isZhongFang"
                                      << "y"
                                      << "y";
        // For a discount rate the result is the approver's name, not "y".
        QTest::newRow("AgioRate") << "AgioRate"
                                  << "isAgioAudit"
                                  << "y"
                                  << "经理甲";
        QTest::newRow("GiveItem") << "GiveItem"
                                  << "isGiveItemAudit"
                                  << "y"
                                  << "没说明原因";
        QTest::newRow("ChangeBanCi") << "ChangeBanCi"
                                     << "isChangBanCiAudit"
                                     << "y"
                                     << "y";
        QTest::newRow("ReCheckout") << "ReCheckout"
                                    << "ReCheckout"
                                    << "y"
                                    << "y";
        QTest::newRow("SubToAgio") << "SubToAgio"
                                   << "SubToAgio"
                                   << "y"
                                   << "y";
        QTest::newRow("CardAudit") << "CardAudit"
                                   << "isCardTimesAuit"
                                   << "y"
                                   << "y";
    }
    void authorityPerCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, result);
        // Only 9001 receives the authority. The same code is then tried with 9002 and 9001, each
        // with its correct password, so the differing outcome comes from the authority column.
        grant(QStringLiteral("9001"), column, value);
        // 乙 has the right password but not the authority: refused like a wrong password.
        auto refused = approve(code, QStringLiteral("9002"), QStringLiteral("p2"));
        QCOMPARE(refused->AuditResult, QStringLiteral("n"));
        QCOMPARE(app->prompt.last(), kNoRight);
        QVERIFY(refused->AuditOperator.isEmpty());

        // The second attempt uses a new dialog, so nothing carries over from the refused one.
        auto ok = approve(code, QStringLiteral("9001"), QStringLiteral("p1"));
        QCOMPARE(ok->AuditResult, result);
        QCOMPARE(ok->AuditOperator, QStringLiteral("经理甲"));
        QCOMPARE(ok->result(), int(QDialog::Accepted));
    }

    void everyCodeHasAnAuthority()
    {
        // A code added to operationCodes() without a matching condition fails here. The unknown
        // code shows that the condition is really looked up and does not hold for just anything.
        for (const QString& code : SupervisorAuthLogic::operationCodes())
            QVERIFY(SupervisorAuthLogic::authorityCondition(code, nullptr));
        QVERIFY(!SupervisorAuthLogic::authorityCondition(QStringLiteral("Unknown"), nullptr));
        // An unknown code finds no approver, not everybody.
        auto dlg = approve(QStringLiteral("Unknown"), QStringLiteral("9001"), QStringLiteral("p1"));
        QCOMPARE(dlg->AuditResult, QStringLiteral("n"));
    }

    void billCancelNeedsFullAuthority()
    {
        // With "s" the same person may cancel a single item, as the "ItemCancel s" row shows, but
        // not a whole bill, which needs "y".
        grant(QStringLiteral("9001"), QStringLiteral("isNorAudit"), QStringLiteral("s"));
        auto dlg =
            approve(QStringLiteral("BillCancel"), QStringLiteral("9001"), QStringLiteral("p1"));
        QCOMPARE(dlg->AuditResult, QStringLiteral("n"));
        QCOMPARE(app->prompt.last(), kNoRight);
    }

    void agioRateReturnsTheApproversLowestRate()
    {
        grant(QStringLiteral("9001"), QStringLiteral("isAgioAudit"), QStringLiteral("y"));
        db().exec(
            QStringLiteral("UPDATE Sys_Account SET AgioRate = 0.75 WHERE EmployeSN = '9001'"));
        // The number typed here is not the staff number used in the update, yet it leads to the
        // same account: the result carries that account's name and its rate of 0.75.
        auto dlg =
            approve(QStringLiteral("AgioRate"), QStringLiteral("C9001"), QStringLiteral("p1"));
        QCOMPARE(dlg->AuditResult, QStringLiteral("经理甲"));
        QCOMPARE(dlg->AuditAgioRate, 0.75);
    }

    // The reason is asked only when the setting requires it; leaving the picker refuses.
    void reasonBySetting_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("authority");
        // The class name of the reason dialog that has to open; the scripted answer is registered
        // under it.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("pick"); // "" give up, else the reason button caption
        QTest::addColumn<QString>("result");
        QTest::newRow("item cancel picked") << "ItemCancel"
                                            << "isItemCancelAudit"
                                            << "isNorAudit"
                                            << "TFrmPub_CancelReason"
                                            << "点错项目"
                                            << "点错项目";
        QTest::newRow("bill cancel given up") << "BillCancel"
                                              << "isAllCancelAudit"
                                              << "isNorAudit"
                                              << "TFrmPub_CancelReason"
                                              << ""
                                              << "n";
        QTest::newRow("give item picked") << "GiveItem"
                                          << "isGiveReason"
                                          << "isGiveItemAudit"
                                          << "TFrmPub_GiveReason"
                                          << "生日赠送"
                                          << "生日赠送";
    }
    void reasonBySetting()
    {
        QFETCH(QString, code);
        QFETCH(QString, flag);
        QFETCH(QString, authority);
        QFETCH(QString, picker);
        QFETCH(QString, pick);
        QFETCH(QString, result);
        addReasons();
        grant(QStringLiteral("9001"), authority, QStringLiteral("y"));
        setConfig(flag, QStringLiteral("y"));
        // The answer must be registered before approve(), because the picker opens while
        // BtnOkClick is still running. Both picker classes are handled through their common base
        // TFrmPub_ReasonPicker, and the returned value stands for how the dialog was closed.
        app->dialogs.on(picker, [pick](QDialog& d) {
            auto& p = static_cast<TFrmPub_ReasonPicker&>(d);
            p.show();
            if (pick.isEmpty()) {
                p.btnCloseClick();
                return int(QDialog::Rejected);
            }
            // The button is found by its caption. If none matches, nothing is clicked and the
            // picker's result stays Rejected, so the row fails on AuditResult.
            for (QPushButton* b : p.reasonButtons()) {
                if (b->text() == pick)
                    b->click();
            }
            return p.result();
        });
        auto dlg = approve(code, QStringLiteral("9001"), QStringLiteral("p1"));
        // Exactly one dialog may have opened, and it must be the picker that belongs to the code.
        QCOMPARE(app->dialogs.shown, QStringList{picker});
        QCOMPARE(dlg->AuditResult, result);
        // Giving up in the picker cancels an approval whose number, password and authority were
        // all right, so no operator may remain either.
        QCOMPARE(dlg->AuditOperator.isEmpty(), result == u"n");
    }

    void threeFailuresCloseRefused()
    {
        grant(QStringLiteral("9001"), QStringLiteral("isKeyAudit"), QStringLiteral("y"));
        // One dialog serves the whole test instead of approve(), because the count of failed tries
        // belongs to the dialog and a new one would start again.
        TFrmSys_CardAuditLogin dlg(app->ctx());
        dlg.AuditCode = QStringLiteral("GuaZhang");
        dlg.show();
        dlg.EdtCardNo->setText(QStringLiteral("9001"));
        // After the first and second wrong password the dialog stays open and the count reads 1,
        // then 2.
        for (int i = 1; i <= 2; ++i) {
            dlg.EdtPassWord->setText(QStringLiteral("wrong"));
            dlg.BtnOkClick();
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.FailedTries(), i);
        }
        // an empty number is no try
        dlg.EdtCardNo->setText(QStringLiteral("  "));
        dlg.BtnOkClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("卡号不能为空!"));
        // The blank number brings its own prompt and leaves the count at 2, so the next wrong
        // password is the third try and closes the dialog.
        QCOMPARE(dlg.FailedTries(), 2);
        dlg.EdtCardNo->setText(QStringLiteral("9001"));
        dlg.EdtPassWord->setText(QStringLiteral("wrong"));
        dlg.BtnOkClick();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.AuditResult, QStringLiteral("n"));
    }

    void cardNumberBeforeStaffNumber()
    {
        // 乙's card number is 甲's staff number, and both know their own password "x".
        grant(QStringLiteral("9002"), QStringLiteral("AuditKaHao"), QStringLiteral("9001"));
        // Both accounts now match the typed "9001", one by card number and one by staff number,
        // and both have the authority and the password. Only the order of the lookup can decide,
        // and the card holder must win.
        for (const char* sn : {"9001", "9002"}) {
            grant(QString::fromLatin1(sn), QStringLiteral("isKeyAudit"), QStringLiteral("y"));
            db().exec(QStringLiteral("UPDATE Sys_Account SET Password = :p WHERE EmployeSN = :sn"),
                      {{QStringLiteral("p"), passwords::hash(QStringLiteral("x"))},
                       {QStringLiteral("sn"), QString::fromLatin1(sn)}});
        }
        auto dlg = approve(QStringLiteral("QianDan"), QStringLiteral("9001"), QStringLiteral("x"));
        QCOMPARE(dlg->AuditOperator, QStringLiteral("收银乙"));
    }

    // Nobody approves without a password: a holder with one is asked for it, a holder with
    // none stored (plain empty or the hash of an empty one) is told to get one first,
    // whatever is typed and however the dialog is confirmed.
    void emptyPassword_data()
    {
        QTest::addColumn<QString>("stored"); // "hash" = the hash of "x"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enterInNumber");
        QTest::addColumn<QString>("message");
        // The first message concerns the account, which has no password at all; the second
        // concerns the entry, where a password exists but none was typed.
        const QString noPassword = QStringLiteral("该操作员还没有设置密码,请先由管理员设置密码!");
        const QString ask = QStringLiteral("密码不正确,请输入密码!");
        QTest::newRow("has one, none typed") << "hash"
                                             << "" << false << ask;
        // An empty message means that no prompt is expected: Enter in the number field only moves
        // on to the password field.
        QTest::newRow("has one, Enter in number") << "hash"
                                                  << "" << true << QString();
        QTest::newRow("hash of empty, none typed") << "empty hash"
                                                   << "" << false << noPassword;
        QTest::newRow("hash of empty, Enter in number") << "empty hash"
                                                        << "" << true << QString();
        QTest::newRow("plain empty, none typed") << ""
                                                 << "" << false << noPassword;
        QTest::newRow("plain empty, one typed") << ""
                                                << "x" << false << noPassword;
        // Blanks must not count as a password that matches an empty stored value.
        QTest::newRow("plain empty, blanks typed") << ""
                                                   << "  " << false << noPassword;
    }
    void emptyPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, enterInNumber);
        QFETCH(QString, message);
        grant(QStringLiteral("9002"), QStringLiteral("isKeyAudit"), QStringLiteral("y"));
        // Translates the row's marker into the value to store: the hash of "x", the hash of an
        // empty string, or an empty string itself.
        const QString value = stored == u"hash"         ? passwords::hash(QStringLiteral("x"))
                              : stored == u"empty hash" ? passwords::hash(QString())
                                                        : QString();
        db().exec(QStringLiteral("UPDATE Sys_Account SET Password = :p WHERE EmployeSN = '9002'"),
                  {{QStringLiteral("p"), value}});
        TFrmSys_CardAuditLogin dlg(app->ctx());
        dlg.AuditCode = QStringLiteral("PaoDan");
        dlg.show();
        dlg.EdtCardNo->setText(QStringLiteral("9002"));
        dlg.EdtPassWord->setText(typed);
        if (enterInNumber)
            dlg.EdtCardNoEnter();
        else
            dlg.BtnOkClick();
        QCOMPARE(dlg.AuditResult, QStringLiteral("n"));
        QVERIFY(dlg.AuditOperator.isEmpty());
        if (message.isEmpty()) {
            // focusWidget() reports the child that holds the focus within the dialog, even when
            // the window itself is not the active one, so the check does not depend on the
            // desktop.
            QVERIFY(app->prompt.entries.isEmpty());
            QCOMPARE(dlg.focusWidget(), dlg.EdtPassWord);
        } else {
            QCOMPARE(app->prompt.last(), message);
        }
        // a plain empty value is never rewritten as if it had been confirmed
        if (stored.isEmpty())
            QCOMPARE(db().scalar(QStringLiteral(
                                     "SELECT Password FROM Sys_Account WHERE EmployeSN = '9002'"))
                         .toString(),
                     QString());
    }

    void screenSetMakesTheApproverTheOperator()
    {
        // loginAs takes the account's OpLsh key, not its staff number, so the key is read first.
        const QString key =
            db().scalar(QStringLiteral("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '9002'"))
                .toString();
        // The session starts as 9002, so finding 9001's name in the context afterwards proves that
        // the approval switched the operator.
        app->loginAs(key);
        auto dlg =
            approve(QStringLiteral("ScreenSet"), QStringLiteral("9001"), QStringLiteral("p1"));
        QCOMPARE(dlg->AuditResult, QStringLiteral("y"));
        QCOMPARE(app->ctx().operatorName(), QStringLiteral("经理甲"));
    }

    void exitRefuses()
    {
        TFrmSys_CardAuditLogin dlg(app->ctx());
        dlg.AuditCode = QStringLiteral("ChangeTime");
        dlg.show();
        // A real mouse click is sent here, so the connection from the button to its handler is
        // tested as well.
        QTest::mouseClick(dlg.BtnExit, Qt::LeftButton);
        QCOMPARE(dlg.AuditResult, QStringLiteral("n"));
        QVERIFY(dlg.AuditOperator.isEmpty());
        QCOMPARE(dlg.AuditAgioRate, 0.0);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class.
KORVANE_TEST_CLASS(TstSupervisorAuth)
#include "tst_supervisorauth.moc"
