#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/app/Registrations.h"
#include "frontdesk/checkout/CheckByCard.h"
#include "frontdesk/checkout/Checkout.h"
#include "frontdesk/checkout/tests/DemoDesk.h"
#include "frontdesk/shell/DeskCommands.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "frontdesk/shell/IndexPages.h"
#include "frontdesk/shell/RotationPort.h"
#include "frontdesk/shell/ZongTaiMain.h"
#include "ui/LogoForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

using namespace korvane;

namespace {

// The desk's touch screens.
const QSize kDeskScreen(1366, 768);

bool fits(const QSize& s)
{
    return s.width() <= kDeskScreen.width() && s.height() <= kDeskScreen.height();
}

QString sizeText(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Where the desk shows a window: a page of the main window's work area, a page docked
// into an index page, or a window of its own (the dialogs, and the windows other windows
// open).
struct Opening {
    enum Kind { Page, InIndex, Own } kind = Own;
    QString index;
};

Opening openingOf(const QString& windowClass)
{
    auto is = [&](const DeskCommand& c) {
        return c.windowClass && windowClass == QLatin1String(c.windowClass);
    };
    for (const DeskCommand& c : mainCommands())
        if (is(c))
            return {c.opens == DeskCommand::Opens::Page ? Opening::Page : Opening::Own, {}};
    for (const auto& [index, entries] :
         {std::pair{"TFrmOv_CsIndex", csIndexEntries()}, {"TFrmOv_RptIndex", rptIndexEntries()}})
        for (const DeskCommand& c : entries)
            if (is(c))
                return {c.opens == DeskCommand::Opens::Docked ? Opening::InIndex : Opening::Own,
                        QLatin1String(index)};
    return {};
}

} // namespace

// Every window the front desk registers, built the way its commands build it over the
// demo venue, fits the desk's screen when shown.
class TstDeskWindowSizes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<RotationPort> rotation;
    std::unique_ptr<FrontDesk> desk;
    DeskRegistry registry;

private Q_SLOTS:
    void initTestCase()
    {
        registerFrontdeskWindows(registry);
        app = std::make_unique<test::TestApp>();
        test::openDemoDesk(*app, {3,   4,   5,   6,   8,   9,   12,  13,  14,  15,  17,  18,  19,
                                  20,  27,  28,  29,  30,  31,  37,  38,  41,  42,  112, 116, 162,
                                  270, 519, 520, 706, 901, 902, 903, 904, 906, 907, 8888});
        rotation = makeFrontdeskRotation(app->ctx());
        desk = std::make_unique<FrontDesk>(app->ctx(), &registry);
        desk->setRotation(rotation.get());
    }
    void cleanupTestCase()
    {
        desk.reset();
        rotation.reset();
        app.reset();
    }

    void registeredWindowFits_data()
    {
        QTest::addColumn<QString>("windowClass");
        DeskRegistry all;
        registerFrontdeskWindows(all);
        for (const QString& name : all.windowClasses())
            QTest::newRow(qPrintable(name)) << name;
    }
    void registeredWindowFits()
    {
        QFETCH(QString, windowClass);
        const Opening opening = openingOf(windowClass);
        QSize shown, least;
        if (opening.kind == Opening::Own) {
            std::unique_ptr<TFrmPub_UntLogoForm> w(registry.lookup(windowClass)(*desk, nullptr));
            QVERIFY(w);
            w->show();
            QCoreApplication::processEvents();
            // A maximised window takes the screen it is on, whatever that is.
            const bool maximised = w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
            shown = maximised ? kDeskScreen : w->size();
            least = w->minimumSizeHint();
            QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("desk-") + windowClass));
        } else {
            // A page takes the work area; the main window must keep the screen's size.
            TFrmZongTaiMain main(*desk);
            main.resize(kDeskScreen);
            main.show();
            main.ShowMdiPage(opening.kind == Opening::Page ? windowClass : opening.index);
            if (opening.kind == Opening::InIndex) {
                auto* index = qobject_cast<TFrmPub_MdiMain*>(main.mdiPage());
                QVERIFY(index);
                index->OpenDocked(windowClass);
            }
            QVERIFY(main.mdiPage());
            QCoreApplication::processEvents();
            shown = main.size();
            least = main.minimumSizeHint();
            QVERIFY(test::saveScreenshot(&main, QStringLiteral("desk-") + windowClass));
            main.CloseMdiPages();
        }
        qInfo("%s (%d) shown %s least %s", qPrintable(windowClass), int(opening.kind),
              qPrintable(sizeText(shown)), qPrintable(sizeText(least)));
        QVERIFY2(
            fits(shown) && fits(least),
            qPrintable(QStringLiteral("shown %1, least %2").arg(sizeText(shown), sizeText(least))));
    }

    // A member card puts its long summary into the status caption: the checkout keeps
    // the screen's size.
    void checkoutKeepsItsSizeWithACard()
    {
        QSqlQuery bill = app->branch().query(
            QStringLiteral("SELECT RoomDetailSN, KTSN FROM CY_OpenDisk WHERE isCancel = 'n' AND "
                           "isCheckout = 'n' AND MokuanID = 'SN' ORDER BY RoomDetailSN"));
        app->dialogs.on(QStringLiteral("TFrmCY_CheckByCard"), [&](QDialog& d) {
            auto& dlg = static_cast<TFrmCY_CheckByCard&>(d);
            dlg.show();
            QTest::keyClicks(dlg.IdPage.EdtCardNo, QStringLiteral("8000001"));
            QTest::keyClick(dlg.IdPage.EdtCardNo, Qt::Key_Return);
            dlg.IdPage.EdtPassword->setText(QStringLiteral("123456"));
            dlg.BtnOkClick();
            return dlg.result();
        });
        TFrmOv_Checkout w(*desk);
        if (bill.next()) {
            w.HandCode = bill.value(0).toString();
            w.KTSN = bill.value(1).toString();
        }
        w.show();
        QCoreApplication::processEvents();
        const QSize before = w.size();
        QVERIFY2(fits(before), qPrintable(sizeText(before)));
        QTest::keyClick(&w, Qt::Key_F6);
        QCoreApplication::processEvents();
        QVERIFY2(w.card.chosen(), qPrintable(app->prompt.texts().join(" | ")));
        QVERIFY(w.LblStatus->text().contains(QStringLiteral("林雅婷")));
        QCOMPARE(w.size(), before);
        QVERIFY2(fits(w.minimumSizeHint()), qPrintable(sizeText(w.minimumSizeHint())));
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("TFrmOv_Checkout_card")));
    }
};

KORVANE_TEST_CLASS(TstDeskWindowSizes)
#include "tst_deskwindowsizes.moc"
