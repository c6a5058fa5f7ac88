// A desk with member cards on the head office for the tests of the card dialog, the
// payment dialog and the card charge: one stored-value card with an attached card, a
// points card, a count card and a credit customer, all with the password "123456".
#pragma once

#include "TestApp.h"
#include "app/AppContext.h"
#include "db/Db.h"
#include "frontdesk/rotation/PartyLock.h"
#include "services/PasswordHash.h"
#include "ui/SupervisorAuth.h"

#include <QTest>
#include <memory>

namespace korvane::test {

// Starts a TestApp and seeds two databases: the branch gets the desk, its operator and, on
// request, a bill, while the head office gets the cards. setUp() has to run first, since db(),
// ho() and ctx() all go through app, and it opens the head office before writing rows to it. A
// test then adds a bill with billAtCheckout(), changes settings or the operator's trust flag, and
// reads results back with the count and money helpers. The approval dialog is answered by a
// handler that shares approve and approvals with the test.
struct CardTestFixture {
    std::unique_ptr<TestApp> app;
    QString operatorKey;
    int approvals = 0;    // approval dialogs shown
    bool approve = false; // what the approver answers

    Db& db() { return app->branch(); }
    Db& ho() { return app->ctx().headOffice(); }
    AppContext& ctx() { return app->ctx(); }

    void setUp()
    {
        approvals = 0;
        approve = false;
        // The new TestApp is built before the assignment destroys an old one, so tearDown()
        // between two setUp() calls keeps them from overlapping.
        app = std::make_unique<TestApp>();
        app->start();
        ctx().setMachineName(QStringLiteral("DESK1"));
        operatorKey = app->addOperator(QStringLiteral("0101"), QStringLiteral("王前台"),
                                       QStringLiteral("pw"), {4, 5, 28});
        app->loginAs(operatorKey);
        db().exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, "
                                 "KeyOperatorAuditMode) VALUES ('DESK1', 'SN', '0')"));
        ctx().cyDm().qrySys_LocalConfig.refresh();
        // On failure QVERIFY returns from setUp() alone: no cards are seeded and no dialog handler
        // is set, while the calling test runs on unless it checks for the failure itself.
        QVERIFY(ctx().pubDm().openHeadOffice());
        const QString pw = passwords::hash(QStringLiteral("123456"));
        ho().exec(QStringLiteral(
                      "INSERT INTO HY_Member (MemberID, CardName, MemberName, Phone, SumMoney, "
                      "XFSumMoney, JiFen, CardTypeID, isQianZhangXiaoFei, SNRate, EndDate, "
                      "MemberPassword, isBlankOut, HotelID) VALUES ('M001', 'F001', '林雅婷', "
                      "'13800000001', 500, 0, 0, 'VIP', '否', 0.8, '2030-12-31', :p, 'n', 'H')"),
                  {{QStringLiteral("p"), pw}});
        ho().exec(QStringLiteral(
                      "INSERT INTO HY_Member (MemberID, CardName, MemberName, Phone, SumMoney, "
                      "SNRate, EndDate, MemberPassword, isBlankOut) VALUES ('M002', 'F002', "
                      "'陈志强', '', 100, 0.9, '2030-12-31', :p, 'n')"),
                  {{QStringLiteral("p"), pw}});
        // Tied to M001 through SupCardCode, but with its own password, 654321, and an earlier end
        // date, so a test can tell which of the two cards was checked.
        ho().exec(QStringLiteral(
                      "INSERT INTO HY_AttachCard (CardCode, CardName, ClientName, Password, "
                      "CardTypeID, SupCardCode, CardMode, isBlankOut, EndDate) VALUES ('A001', "
                      "'F001-1', '林小雅', :p, 'FU', 'M001', 'IdCard', 'n', '2029-06-30')"),
                  {{QStringLiteral("p"), passwords::hash(QStringLiteral("654321"))}});
        ho().exec(QStringLiteral(
                      "INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, ClientName, Phone, "
                      "JiFen, XFSumMoney, SNRate, EndDate, CardPassword, isBlankOut) VALUES "
                      "('J001', 'JF01', '周美玲', '13900000009', 10, 100, 0.9, '2030-12-31', :p, "
                      "'n')"),
                  {{QStringLiteral("p"), pw}});
        ho().exec(QStringLiteral(
                      "INSERT INTO HY_JiCiCardDetail (CardCode, CardName, ClientName, CanXfTimes, "
                      "XfTimes, AgioRate, EndDate, CardPassword, isBlankOut) VALUES ('C001', "
                      "'JC01', '吴建华', 8, 2, 1, '2030-12-31', :p, 'n')"),
                  {{QStringLiteral("p"), pw}});
        // GuazhangMoney stands 100 below LimitMoney (1000 - 900), which equals one line of
        // billAtCheckout() at full price. The row is inserted without a password.
        ho().exec(QStringLiteral(
            "INSERT INTO HY_QianYueKF (WldwID, UnitName, AgioRate, LimitMoney, GuazhangMoney, "
            "XFSumMoney, isBlankOut, MokuanID) VALUES ('G001', '云泉商贸', 0.95, 1000, 900, 900, "
            "'n', 'Bam')"));
        // approve is read when the dialog comes up, so a test may change it after setUp(), and
        // refusals are counted as well. The lambda captures this, so the fixture must stay at its
        // address while the app lives. The cast relies on the handler being registered under the
        // name of that dialog class.
        app->dialogs.on(QStringLiteral("TFrmSys_CardAuditLogin"), [this](QDialog& d) {
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            ++approvals;
            if (approve) {
                a.AuditResult = QStringLiteral("y");
                a.AuditOperator = QStringLiteral("领班乙");
                a.AuditOperatorCode = QStringLiteral("7002");
            }
            return approve ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    void tearDown() { app.reset(); }

    // Bill `ktsn` of one open tag with a line of 100, as a desk opened and ordered it, and
    // (take) held by this station as the cashier's window takes it when the checkout opens:
    // payments land only on a bill the paying station holds.
    void billAtCheckout(const QString& ktsn = QStringLiteral("KP1"),
                        const QString& tag = QStringLiteral("001"), bool take = true)
    {
        db().exec(QStringLiteral(
                      "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, "
                      "HandCardCode, DiningRoomSN, Status, MokuanID, isCancel, isCheckout, "
                      "RealDate, OpenTime, isToGo, isLock, PersonNum) VALUES (:k, :y, :t, :t, :c, "
                      "'T1', '3', 'SN', 'n', 'n', '2024-03-10', '09:00', 'n', 'n', 1)"),
                  {{QStringLiteral("k"), ktsn},
                   {QStringLiteral("y"), ktsn + u'-' + tag},
                   {QStringLiteral("t"), tag},
                   {QStringLiteral("c"), QStringLiteral("CARD") + tag}});
        // The line key has no tag in it (KP1-L), so a second call for the same bill would write
        // the same key again.
        db().exec(QStringLiteral(
                      "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, DishSN, "
                      "DishName, UnitID, Price, AgioRate, Number, DishTypeFlag, MokuanID, "
                      "CurPosName, Status, isCancel, isCheckOut, isItemOfSet, isHideBill) VALUES "
                      "(:l, :k, :y, :t, 'X1', '项目', '位', 100, 1, 1, 'NOR', 'SN', 'DESK1', '1', "
                      "'n', 'n', 'n', 'n')"),
                  {{QStringLiteral("l"), ktsn + QStringLiteral("-L")},
                   {QStringLiteral("k"), ktsn},
                   {QStringLiteral("y"), ktsn + u'-' + tag},
                   {QStringLiteral("t"), tag}});
        // Taken through PartyLock under the machine name of ctx(), so the hold belongs to the
        // station the tested code runs as.
        if (take)
            QCOMPARE(PartyLock(db(), ctx().clock(), ctx().machineName()).lock(ktsn, tag),
                     PartyLockResult::Locked);
    }

    Money hoMoney(const QString& sql) { return Money::fromVariant(ho().scalar(sql)); }
    int hoCount(const QString& sql) { return ho().scalar(sql).toInt(); }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    void setConfig(const QString& assignment)
    {
        // The assignment is pasted in as SQL without a WHERE, so the caller quotes text values
        // itself and all rows change. The refresh makes the dataset read what was written behind
        // it.
        db().exec(QStringLiteral("UPDATE CY_Config SET ") + assignment);
        ctx().cyDm().qrySys_Config.refresh();
    }
    void setSystem(const QString& assignment)
    {
        db().exec(QStringLiteral("UPDATE Sys_System SET ") + assignment);
        ctx().cyDm().qrySys_System.refresh();
    }
    void trustOperator(bool on)
    {
        db().exec(QStringLiteral("UPDATE Sys_Account SET isCardTimesAuit = :f WHERE OpLsh = :k"),
                  {{QStringLiteral("f"), on ? QStringLiteral("y") : QStringLiteral("n")},
                   {QStringLiteral("k"), operatorKey}});
        // Login follows the update so that the session starts with the changed flag already in the
        // account row.
        app->loginAs(operatorKey);
    }
};

} // namespace korvane::test
