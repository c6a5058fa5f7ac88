// A takeaway bill of the ticket office ready for its checkout: the takeaway fixture's
// menu, a bill of two dishes and a drink, this machine's checkout settings, the bill
// templates beside the program, and the window opened on the bill with a recording
// posting and printer.
#pragma once

#include "ticketdesk/checkout/XdCheckout.h"
#include "ticketdesk/takeaway/tests/TakeawayFixture.h"
#include "ui/NumKeypad.h"
#include "ui/SupervisorAuth.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace korvane::test {

struct CheckoutFixture : TakeawayFixture {
    QString ktsn;
    RecordingCheckoutPosting posting;
    RecordingBillPrinter printer;
    // Answers of the number pad, one per ask; "n" gives up.
    QStringList padAnswers;
    QList<double> padOffers;
    QStringList approvals; // kinds the approver was asked for

    void setUpBill()
    {
        posting = {};
        printer.jobs.clear();
        padAnswers.clear();
        padOffers.clear();
        approvals.clear();
        setUp();
        db().exec(QStringLiteral("UPDATE CY_Config SET DayStartTime = '06:00' WHERE MokuanID = 'JSF'"));
        auto bill = newBill();
        bill->StartNewBill();
        TakeawayItemsLogic items(app->ctx(), *bill);
        QVERIFY(items.AddItem(QStringLiteral("NOR"), QStringLiteral("WM001"))); // 28
        QVERIFY(items.AddItem(QStringLiteral("NOR"), QStringLiteral("WM002"))); // 26
        QVERIFY(items.AddItem(QStringLiteral("WAT"), QStringLiteral("YL101"))); // 6
        // As the centre's "+" leaves it for the checkout.
        bill->StoreForCheckout(QString());
        ktsn = bill->ktsn;
        for (const char* folder : {"58", "75", "A4"}) {
            const QString src = QDir(QCoreApplication::applicationDirPath())
                                    .filePath(QStringLiteral("../bin/ReportFile/%1/XmbCheckoutBill.kvr")
                                                  .arg(QLatin1String(folder)));
            const QString dst = app->ctx().programFile(
                QStringLiteral("ReportFile/%1/XmbCheckoutBill.kvr").arg(QLatin1String(folder)));
            QDir().mkpath(QFileInfo(dst).absolutePath());
            QFile::remove(dst);
            QVERIFY(QFile::copy(src, dst));
        }
        app->dialogs.on(QStringLiteral("TFrmPub_NumberKeyboard"), [this](QDialog& d) {
            auto& pad = static_cast<TFrmPub_NumberKeyboard&>(d);
            padOffers << pad.InputValue;
            pad.InputText = padAnswers.isEmpty() ? QStringLiteral("n") : padAnswers.takeFirst();
            return pad.InputText == u"n" ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        approve(true);
    }

    void approve(bool yes)
    {
        app->dialogs.on(QStringLiteral("TFrmSys_CardAuditLogin"), [this, yes](QDialog& d) {
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            approvals << a.AuditCode;
            a.AuditResult = yes ? QStringLiteral("y") : QStringLiteral("n");
            a.AuditOperator = yes ? QStringLiteral("王经理") : QString();
            return yes ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    // This machine's settings, "column=value" pairs, with the open row read again.
    void local(const QStringList& pairs)
    {
        for (const QString& p : pairs)
            db().exec(QStringLiteral("UPDATE CY_LocalConfig SET %1 = :v WHERE CurPosName = "
                                     "'TICKET1' AND MokuanID = 'JSF'")
                          .arg(p.section(u'=', 0, 0)),
                      {{QStringLiteral("v"), p.section(u'=', 1)}});
        app->ctx().cyDm().qrySys_LocalConfig.refresh();
    }

    std::unique_ptr<TFrmXD_Checkout> open()
    {
        auto w = std::make_unique<TFrmXD_Checkout>(app->ctx());
        w->BillKey = ktsn;
        w->setPosting(&posting);
        w->setPrinter(&printer);
        w->show();
        return w;
    }

    static QPushButton* kindButton(TFrmXD_Checkout& w, const QString& kind)
    {
        for (QPushButton* b : w.btnGcheck) {
            if (b->objectName() == kind)
                return b;
        }
        return nullptr;
    }
    static int kindRow(TFrmXD_Checkout& w, const QString& kind) { return w.logic().rowOf(kind); }
    // Pays in a kind through its button with the pad answering.
    void pay(TFrmXD_Checkout& w, const QString& kind, const QString& typed)
    {
        padAnswers << typed;
        w.btnGcheckClick(kindRow(w, kind));
    }
};

} // namespace korvane::test
