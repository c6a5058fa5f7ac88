/*
 * Checks how a second person approves an operation: which accounts are offered for a kind, how the
 * choice dialog takes the approver's credential, and what RequestKeyAudit hands back to the
 * caller. The fixture base supplies the application, the database and the helper that grants
 * rights. Rights, settings and the machine's mode have to be in place and the dialog answers
 * registered in app->dialogs beforehand, because RequestKeyAudit runs its dialogs to the end
 * before it returns. The other tests drive the dialog or the query directly.
 */
#include "ApproverFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "ui/CancelReason.h"
#include "ui/ChoiceKeyOperator.h"
#include "ui/DbGrid.h"
#include "ui/KeyAudit.h"
#include "ui/KeyOperatorChoice.h"
#include "ui/SupervisorAuth.h"

#include <QLineEdit>
#include <QTest>

using namespace korvane;

class TstKeyAudit : public QObject, private test::ApproverFixture {
    Q_OBJECT

    void auditMode(const QString& mode)
    {
        db().exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, "
                                 "KeyOperatorAuditMode) VALUES ('DESK1', 'SN', :m)"),
                  {{QStringLiteral("m"), mode}});
        // Opened after the insert so that the dataset holds the new row. Mode "1" leads to the
        // choice dialog, "0" to the supervisor login.
        app->ctx().cyDm().qrySys_LocalConfig.open(
            QStringLiteral("SELECT * FROM CY_LocalConfig WHERE CurPosName = 'DESK1'"));
    }
    // Answers the choice dialog: picks the staff number's row and types the credential.
    void answerChoice(const QString& staffNo, const QStringList& typed)
    {
        // The lambda copies staffNo and typed: it runs when the dialog is shown, after this helper
        // has returned, so references would dangle.
        app->dialogs.on(QStringLiteral("TFrmSys_ChoiceKeyOperator"), [=](QDialog& d) {
            auto& dlg = static_cast<TFrmSys_ChoiceKeyOperator&>(d);
            // The window must be visible before typing, since the loop below takes a hidden window
            // as a finished one.
            dlg.show();
            if (!dlg.qryAuditor.locate(QStringLiteral("EmployeSN"), staffNo))
                return int(QDialog::Rejected);
            for (const QString& t : typed) {
                if (!dlg.isVisible())
                    break;
                dlg.EdtPassWord->setText(t);
                dlg.GridAuditorDblClick();
            }
            // If the entries run out while the dialog is open, result() is still QDialog's initial
            // 0, which is Rejected.
            return dlg.result();
        });
    }

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Each kind lists the active accounts that hold its right, and no others.
    void approversPerKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("listed");
        const auto row = [](const char* name, const char* kind, const char* column,
                            const char* value, bool listed) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(column)
                                << QString::fromLatin1(value) << listed;
        };
        row("ChangeTime", "ChangeTime", "isChangeTime", "y", true);
        row("ChangeNumber", "ChangeNumber", "XdhChangeItemNumber", "y", true);
        // An "s" in isNorAudit is enough to cancel an item but not a whole bill, which takes "y".
        // That "y" covers items too is shown in requestAnswers.
        row("ItemCancel s", "ItemCancel", "isNorAudit", "s", true);
        row("BillCancel s", "BillCancel", "isNorAudit", "s", false);
        row("BillCancel y", "BillCancel", "isNorAudit", "y", true);
        row("GuaZhang", "GuaZhang", "isKeyAudit", "y", true);
        row("PaoDan", "PaoDan", "isKeyAudit", "y", true);
        // PaiZhong and ChangeWaiter share one right, as GuaZhang and PaoDan do above; the row with
        // isChangeTime shows that a different right does not open the kind.
        row("PaiZhong", "PaiZhong", "isZhongFang", "y", true);
        row("ChangeWaiter", "ChangeWaiter", "isZhongFang", "y", true);
        row("PaiZhong other right", "PaiZhong", "isChangeTime", "y", false);
        row("AgioRate", "AgioRate", "isAgioAudit", "y", true);
        row("GiveItem", "GiveItem", "isGiveItemAudit", "y", true);
        row("ChangeBanCi", "ChangeBanCi", "isChangBanCiAudit", "y", true);
        row("ReCheckout", "ReCheckout", "ReCheckout", "y", true);
        row("SubToAgio", "SubToAgio", "SubToAgio", "y", true);
        row("CardAudit", "CardAudit", "isCardTimesAuit", "y", true);
        // A kind that is not known lists nobody, instead of dropping the filter and listing
        // everybody.
        row("unknown kind", "Whatever", "isZhongFang", "y", false);
    }
    void approversPerKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, listed);
        grant(QStringLiteral("9001"), column, value);
        // A stopped account never appears, whatever it may approve.
        app->addOperator(QStringLiteral("9003"), QStringLiteral("停用丙"), QStringLiteral("p3"));
        // 9003 gets the same right as 9001, so the stop flag alone keeps it off the list.
        grant(QStringLiteral("9003"), column, value);
        grant(QStringLiteral("9003"), QStringLiteral("isStop"), QStringLiteral("y"));
        Dataset q(&db());
        KeyOperatorChoice(q).openApprovers(kind);
        QStringList names;
        for (int r = 0; r < q.rowCount(); ++r)
            names << q.valueAt(r, QStringLiteral("EmployeSN")).toString();
        // The whole list is compared, so 9002 slipping in without the right, or 9001 appearing
        // twice, fails as well.
        QCOMPARE(names, listed ? QStringList{QStringLiteral("9001")} : QStringList{});
    }

    // The cashier's pick counts only once the approver confirms it himself.
    void confirmation_data()
    {
        // An empty answer stands for a dialog that is still open after the last entry.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("failures");
        QTest::newRow("password") << QStringList{"p1"} << "y"
                                  << "9001" << 0;
        QTest::newRow("card") << QStringList{"C9001"} << "y"
                              << "9001" << 0;
        QTest::newRow("second try") << QStringList{"x", "p1"} << "y"
                                    << "9001" << 1;
        // Confirming with nothing typed counts as a failed try, just as a wrong password does.
        QTest::newRow("no credential") << QStringList{""} << ""
                                       << "" << 1;
        // p2 is not the password of the row picked, 9001, so it approves nothing.
        QTest::newRow("another's password") << QStringList{"p2"} << ""
                                            << "" << 1;
        // The dialog closes at "c", so the correct p1 behind it is never typed.
        QTest::newRow("three failures refuse") << QStringList{"a", "b", "c", "p1"} << "n"
                                               << "" << 3;
    }
    void confirmation()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, answer);
        QFETCH(QString, code);
        QFETCH(int, failures);
        grant(QStringLiteral("9001"), QStringLiteral("isZhongFang"), QStringLiteral("y"));
        TFrmSys_ChoiceKeyOperator dlg(app->ctx());
        // Set before show(), so that the window opens with the approvers of this kind. 9001 is the
        // only one granted the right, so no row has to be picked.
        dlg.OperationKind = QStringLiteral("PaiZhong");
        dlg.show();
        for (const QString& t : typed) {
            if (!dlg.isVisible())
                break;
            dlg.EdtPassWord->setText(t);
            dlg.GridAuditorDblClick();
        }
        QCOMPARE(dlg.FailedTries(), failures);
        if (answer.isEmpty()) {
            // Still open, nothing approved.
            QVERIFY(dlg.isVisible());
            // The answer stands at "n" while nothing is decided, so code that reads it early sees
            // a refusal.
            QCOMPARE(dlg.ApprovalAnswer, QStringLiteral("n"));
            QVERIFY(dlg.ApproverName.isEmpty());
            return;
        }
        QCOMPARE(dlg.ApprovalAnswer, answer);
        QCOMPARE(dlg.ApproverCode, code);
        QCOMPARE(dlg.ApproverName, code.isEmpty() ? QString() : QStringLiteral("经理甲"));
        QCOMPARE(dlg.result(), int(answer == u"y" ? QDialog::Accepted : QDialog::Rejected));
        // Each failure shows one message, the third included.
        QCOMPARE(int(app->prompt.entries.size()), failures);
    }

    // The request: the machine's mode picks the dialog, the kind shapes the answer, and
    // the approver's staff number comes back for the operation to store.
    void requestAnswers_data()
    {
        // config names a setting to switch to "y", or none if empty. An empty answer means that
        // the request must come back refused.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("reasonGiven");
        QTest::addColumn<QString>("answer");
        QTest::newRow("PaiZhong") << "PaiZhong"
                                  << "isZhongFang"
                                  << "" << false << "y";
        // With isGiveReason off no reason is asked for, and the approval carries a fixed text in
        // its place.
        QTest::newRow("gift without reason") << "GiveItem"
                                             << "isGiveItemAudit"
                                             << "" << false << QString::fromUtf8("没说明原因");
        // The credential is right, yet leaving the reason out refuses the whole request.
        QTest::newRow("gift reason left") << "GiveItem"
                                          << "isGiveItemAudit"
                                          << "isGiveReason" << false << "";
        QTest::newRow("gift reason") << "GiveItem"
                                     << "isGiveItemAudit"
                                     << "isGiveReason" << true << QString::fromUtf8("生日赠送");
        // isItemCancelAudit belongs to ItemCancel. BillCancel ignores it, so the reason the picker
        // would give does not reach the answer.
        QTest::newRow("bill cancel asks only its own setting")
            << "BillCancel"
            << "isNorAudit"
            << "isItemCancelAudit" << true << QString::fromUtf8("没说明原因");
        QTest::newRow("item cancel reason")
            << "ItemCancel"
            << "isNorAudit"
            << "isItemCancelAudit" << true << QString::fromUtf8("点错项目");
        // Here the answer is the approver's name, and the rate travels separately in agioRate.
        QTest::newRow("AgioRate") << "AgioRate"
                                  << "isAgioAudit"
                                  << "" << false << QString::fromUtf8("经理甲");
    }
    void requestAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, column);
        QFETCH(QString, config);
        QFETCH(bool, reasonGiven);
        QFETCH(QString, answer);
        grant(QStringLiteral("9001"), column, QStringLiteral("y"));
        // Granted in every row, so that the 0.0 expected at the end for other kinds proves the
        // rate is held back, not merely absent.
        grant(QStringLiteral("9001"), QStringLiteral("AgioRate"), QStringLiteral("0.8"));
        if (!config.isEmpty())
            setConfig(config, QStringLiteral("y"));
        auditMode(QStringLiteral("1"));
        answerChoice(QStringLiteral("9001"), {QStringLiteral("p1")});
        // One answer for both reason windows. The handler keeps a copy of the pointer name, which
        // stays valid because it points to a string literal.
        for (const char* name : {"TFrmPub_GiveReason", "TFrmPub_CancelReason"})
            app->dialogs.on(QString::fromLatin1(name), [=](QDialog& d) {
                auto& picker = static_cast<TFrmPub_ReasonPicker&>(d);
                picker.ChosenReason = reasonGiven
                                          ? (QString::fromLatin1(name) == u"TFrmPub_GiveReason"
                                                 ? QStringLiteral("生日赠送")
                                                 : QStringLiteral("点错项目"))
                                          : QStringLiteral("n");
                // Accepted even when ChosenReason is "n": the refusal has to come from the reason,
                // not from the dialog's result.
                return int(QDialog::Accepted);
            });
        const KeyAuditResult r = RequestKeyAudit(app->ctx(), kind);
        QCOMPARE(app->dialogs.shown.first(), QStringLiteral("TFrmSys_ChoiceKeyOperator"));
        QVERIFY(!app->dialogs.shown.contains(QStringLiteral("TFrmSys_CardAuditLogin")));
        if (answer.isEmpty()) {
            QVERIFY(!r.approved());
            QVERIFY(r.approverCode.isEmpty());
            return;
        }
        QVERIFY(r.approved());
        QCOMPARE(r.answer, answer);
        QCOMPARE(r.approverName, QStringLiteral("经理甲"));
        QCOMPARE(r.approverCode, QStringLiteral("9001"));
        QCOMPARE(r.agioRate, kind == u"AgioRate" ? 0.8 : 0.0);
    }

    void modeZeroOpensTheSupervisorLogin()
    {
        auditMode(QStringLiteral("0"));
        grant(QStringLiteral("9001"), QStringLiteral("isZhongFang"), QStringLiteral("y"));
        app->dialogs.on(QStringLiteral("TFrmSys_CardAuditLogin"), [](QDialog& d) {
            auto& auth = static_cast<TFrmSys_CardAuditLogin&>(d);
            auth.show();
            auth.EdtCardNo->setText(QStringLiteral("9001"));
            auth.EdtPassWord->setText(QStringLiteral("p1"));
            auth.BtnOkClick();
            return auth.result();
        });
        const KeyAuditResult r = RequestKeyAudit(app->ctx(), QStringLiteral("PaiZhong"));
        QCOMPARE(app->dialogs.shown, QStringList{QStringLiteral("TFrmSys_CardAuditLogin")});
        QVERIFY(r.approved());
        QCOMPARE(r.approverCode, QStringLiteral("9001"));
    }

    void refusedRequestNamesNobody()
    {
        auditMode(QStringLiteral("1"));
        grant(QStringLiteral("9001"), QStringLiteral("isZhongFang"), QStringLiteral("y"));
        // Three wrong entries close the dialog. 9001 was the row picked, but a refusal must not
        // carry its name or code.
        answerChoice(QStringLiteral("9001"),
                     {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        const KeyAuditResult r = RequestKeyAudit(app->ctx(), QStringLiteral("PaiZhong"));
        QVERIFY(!r.approved());
        QCOMPARE(r.answer, QStringLiteral("n"));
        QVERIFY(r.approverName.isEmpty());
        QVERIFY(r.approverCode.isEmpty());
    }

    void screenshot()
    {
        grant(QStringLiteral("9001"), QStringLiteral("isZhongFang"), QStringLiteral("y"));
        grant(QStringLiteral("9002"), QStringLiteral("isZhongFang"), QStringLiteral("y"));
        TFrmSys_ChoiceKeyOperator dlg(app->ctx());
        dlg.OperationKind = QStringLiteral("PaiZhong");
        dlg.show();
        QVERIFY(test::saveScreenshot(&dlg, QStringLiteral("TFrmSys_ChoiceKeyOperator")));
        // Both accounts were granted the right above, hence two rows.
        QCOMPARE(dlg.GridAuditor->model()->rowCount(), 2);
    }
};

KORVANE_TEST_CLASS(TstKeyAudit)
#include "tst_keyaudit.moc"
