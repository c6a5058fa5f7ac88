/*
 * Opens the front desk's windows on a demo venue and measures them: whether they fit the screen,
 * whether grid headers and button captions read properly, and whether controls are high enough for
 * a finger. A lookup in the command tables decides if a window is measured alone or inside the
 * main window, as a page or docked in an index page. The database, desk and registry are made once
 * and shared by all cases, so what one window changes stays for the next. Most cases collect their
 * faults in a list that has to end empty, so a failure names them all at once.
 */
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
#include "frontdesk/checkout/LeaveHandBrand.h"
#include "frontdesk/checkout/ProscenimLogic.h"
#include "ui/GridPrint.h"
#include "ui/LogoForm.h"
#include "ui/TouchParts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTableView>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

using namespace korvane;

namespace {

// A window of exactly the screen's size still fits.
bool fits(const QSize& s)
{
    return s.width() <= test::kDeskScreen.width() && s.height() <= test::kDeskScreen.height();
}

QString sizeText(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Where the desk shows a window: a page of the main window's work area, a page docked
// into an index page, or a window of its own (the dialogs, and the windows other windows
// open).
struct Opening {
    // The defaults matter: an empty Opening means a window of its own, with no index page.
    enum Kind { Page, InIndex, Own } kind = Own;
    QString index;
};

// Finds how a class is opened by searching the main commands first, then the two index pages; the
// first match wins. A class in none of these tables, such as a dialog opened by another window,
// falls through to Own.
Opening openingOf(const QString& windowClass)
{
    // A command may have no window class, so the pointer is tested before it is compared.
    auto is = [&](const DeskCommand& c) {
        return c.windowClass && windowClass == QLatin1String(c.windowClass);
    };
    for (const DeskCommand& c : mainCommands())
        if (is(c))
            return {c.opens == DeskCommand::Opens::Page ? Opening::Page : Opening::Own, {}};
    // The index name travels with its entries because a docked window can only be reached by
    // showing that index page first.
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
    // Runs once, before the data functions and all cases. The registry is filled before the desk
    // receives its address.
    void initTestCase()
    {
        registerFrontdeskWindows(registry);
        app = std::make_unique<test::TestApp>();
        test::openDemoDesk(*app, {3,   4,   5,   6,   8,   9,   12,  13,  14,  15,  17,  18,  19,
                                  20,  27,  28,  29,  30,  31,  37,  38,  41,  42,  112, 116, 162,
                                  270, 519, 520, 706, 901, 902, 903, 904, 906, 907, 8888});
        rotation = makeFrontdeskRotation(app->ctx());
        desk = std::make_unique<FrontDesk>(app->ctx(), &registry);
        // The desk gets a plain pointer; the unique_ptr here keeps ownership, so the port has to
        // outlive the desk.
        desk->setRotation(rotation.get());
    }
    void cleanupTestCase()
    {
        // Reverse order of building: the desk was handed the rotation port, and both were made on
        // the app's context.
        desk.reset();
        rotation.reset();
        app.reset();
    }

    // The rows come from the registration itself, so a newly registered window is measured without
    // any change here.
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
        const QString picture = QStringLiteral("desk-") + windowClass;
        QStringList faults;
        if (opening.kind == Opening::Own) {
            std::unique_ptr<TFrmPub_UntLogoForm> w(registry.lookup(windowClass)(*desk, nullptr));
            QVERIFY(w);
            faults = test::deskScreenFaults(w.get(), picture);
        } else {
            // A page takes the work area of the main window, which fills the screen.
            TFrmZongTaiMain main(*desk);
            main.showAsMainWindow();
            // A docked window is not a page itself: its index page is shown first and then told to
            // dock it.
            main.ShowMdiPage(opening.kind == Opening::Page ? windowClass : opening.index);
            if (opening.kind == Opening::InIndex) {
                auto* index = qobject_cast<TFrmPub_MdiMain*>(main.mdiPage());
                QVERIFY(index);
                index->OpenDocked(windowClass);
            }
            // Without a page the main window would be measured empty and could pass.
            QVERIFY(main.mdiPage());
            faults = test::deskScreenFaults(&main, picture);
            main.CloseMdiPages();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    // The member desk's money windows, opened from its registered top-up list by the
    // buttons a cashier taps there, fit with every caption whole.
    void memberMoneyWindowFits_data()
    {
        // Each row pairs the object name of a button in the top-up list with the dialog its click
        // has to open.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("top-up") << "btnAdd"
                                << "TFrmHY_MemberAddMoney";
        QTest::newRow("count card") << "btnJiCiCard"
                                    << "TFrmHY_JiCiCardAddMoney";
        QTest::newRow("card to card") << "btnTransfer"
                                      << "TFrmHY_CardZhuanZhang";
    }
    void memberMoneyWindowFits()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        std::unique_ptr<TFrmPub_UntLogoForm> list(
            registry.lookup(QStringLiteral("TFrmHY_AddMoney"))(*desk, nullptr));
        QVERIFY(list);
        list->show();
        test::settleWidgets();
        QStringList faults;
        bool shown = false;
        // Stands in for the cashier when the dialog opens: it runs during the click below, and the
        // locals it captures carry its findings back.
        app->dialogs.on(window, [&](QDialog& d) {
            shown = true;
            // This assignment replaces the list, so it has to come before the caption check adds
            // to it. That check leaves 8 px for the edges: on a 100 px button a caption of 92 px
            // passes and one of 93 px is a fault.
            faults = test::deskScreenFaults(&d, QStringLiteral("desk-") + window);
            // A caption is read whole: none runs into its button's edges.
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->isVisibleTo(&d) && b->width() > 0 &&
                    b->fontMetrics().horizontalAdvance(b->text()) > b->width() - 8)
                    faults << QStringLiteral("%1 \"%2\" is cut at %3 px")
                                  .arg(b->objectName(), b->text())
                                  .arg(b->width());
            // Leaves the dialog as cancelled, so that measuring it does not go on to a top-up or
            // transfer.
            return int(QDialog::Rejected);
        });
        auto* b = list->findChild<QAbstractButton*>(button);
        QVERIFY(b);
        b->click();
        // If the click opened nothing, the fault list would be empty too; the messages shown so
        // far help tell why.
        QVERIFY2(shown, qPrintable(app->prompt.texts().join(QStringLiteral(" | "))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    // A grid's header shows captions, never the names of the columns behind them.
    void registeredWindowGridsHaveCaptions_data() { registeredWindowFits_data(); }
    void registeredWindowGridsHaveCaptions()
    {
        QFETCH(QString, windowClass);
        QStringList raw;
        // The same choice of root as in the size check: the window alone, or the main window
        // around it.
        if (openingOf(windowClass).kind == Opening::Own) {
            std::unique_ptr<TFrmPub_UntLogoForm> w(registry.lookup(windowClass)(*desk, nullptr));
            QVERIFY(w);
            w->show();
            test::settleWidgets();
            raw = test::rawGridHeaders(w.get());
        } else {
            TFrmZongTaiMain main(*desk);
            main.showAsMainWindow();
            const Opening opening = openingOf(windowClass);
            main.ShowMdiPage(opening.kind == Opening::Page ? windowClass : opening.index);
            if (opening.kind == Opening::InIndex)
                qobject_cast<TFrmPub_MdiMain*>(main.mdiPage())->OpenDocked(windowClass);
            // Pending layout and events are settled before the headers are read.
            test::settleWidgets();
            raw = test::rawGridHeaders(&main);
            main.CloseMdiPages();
        }
        QVERIFY2(raw.isEmpty(), qPrintable(raw.join(QStringLiteral("\n"))));
    }

    // What a cashier taps at the handover, in the continue-tag dialog and in the print
    // dialog is finger-sized, like the desk's buttons.
    void controlsAreFingerSized_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("handover") << "TFrmOv_ChangeClass";
        QTest::newRow("continue tags") << "TFrmSN_LeaveHandBrand";
        QTest::newRow("print dialog") << "PrintDialog";
    }
    void controlsAreFingerSized()
    {
        QFETCH(QString, window);
        QStringList small;
        // Shows the root and notes each visible control lower than kFingerHeight. Combo and spin
        // boxes are always measured; buttons and free-standing line edits only when everyControl
        // is set.
        auto check = [&](QWidget* root, bool everyControl) {
            root->show();
            test::settleWidgets();
            for (QWidget* w : root->findChildren<QWidget*>()) {
                // Direct children of an item view are its own parts, such as a table's corner
                // button, and not controls to tap.
                if (!w->isVisibleTo(root) || qobject_cast<QAbstractItemView*>(w->parentWidget()))
                    continue;
                const bool box = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
                // The line edit inside a combo or spin box is lower than the box around it, so
                // only the box is measured.
                const bool other = qobject_cast<QAbstractButton*>(w) ||
                                   (qobject_cast<QLineEdit*>(w) &&
                                    !qobject_cast<QComboBox*>(w->parentWidget()) &&
                                    !qobject_cast<QAbstractSpinBox*>(w->parentWidget()));
                if ((box || (everyControl && other)) && w->height() < kFingerHeight)
                    small << QStringLiteral("%1 %2 is %3 high")
                                 .arg(QLatin1String(w->metaObject()->className()),
                                      w->objectName())
                                 .arg(w->height());
            }
        };
        if (window == u"TFrmOv_ChangeClass") {
            std::unique_ptr<TFrmPub_UntLogoForm> w(registry.lookup(window)(*desk, nullptr));
            QVERIFY(w);
            // At the handover only the combo and spin boxes are held to the height.
            check(w.get(), false);
        } else if (window == u"TFrmSN_LeaveHandBrand") {
            TFrmSN_LeaveHandBrand w(app->ctx(), {{"Y1", "011", "3"}, {"Y2", "012", "3"}});
            check(&w, true);
            // Table rows are not widgets, so the check above cannot see them and their heights are
            // read from the grid.
            for (int r = 0; r < w.GrdHand->rowCount(); ++r)
                if (w.GrdHand->rowHeight(r) < kFingerHeight)
                    small << QStringLiteral("row %1 is %2 high").arg(r).arg(w.GrdHand->rowHeight(r));
        } else {
            // A bare grid is enough, since the print dialog is measured and not what it would
            // print.
            QTableView grid;
            bool shown = false;
            app->dialogs.on(window, [&](QDialog& d) {
                shown = true;
                check(&d, true);
                test::saveScreenshot(&d, QStringLiteral("desk-print-dialog"));
                return int(QDialog::Rejected);
            });
            PrintGridWithTitle(app->ctx(), &grid, QStringLiteral("交班表"));
            // Had the dialog never opened, nothing would have been measured and the list would be
            // empty.
            QVERIFY(shown);
        }
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QLatin1Char('\n'))));
    }

    // A member card puts its long summary into the status caption: the checkout keeps
    // the screen's size.
    void checkoutKeepsItsSizeWithACard()
    {
        // Takes the first open bill in tag order; its tag and bill number are read further down.
        QSqlQuery bill = app->branch().query(
            QStringLiteral("SELECT RoomDetailSN, KTSN FROM CY_OpenDisk WHERE isCancel = 'n' AND "
                           "isCheckout = 'n' AND MokuanID = 'SN' ORDER BY RoomDetailSN"));
        // Plays the cashier in the card dialog: card number with Enter, then password and OK. The
        // dialog's own result is returned, so a refused card is not passed off as accepted.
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
        QVERIFY(bill.next());
        // The tag and bill are set before the window is shown.
        w.HandCode = bill.value(0).toString();
        w.KTSN = bill.value(1).toString();
        // The cashier's window takes the bill before it opens the checkout.
        Dataset list;
        ProscenimLogic cashier(app->ctx(), list);
        QCOMPARE(cashier.lockBill(cashier.findTag(w.HandCode)), QString());
        w.show();
        QCoreApplication::processEvents();
        // The size is read only after pending events have run, so that it is the settled one to
        // compare with.
        const QSize before = w.size();
        QVERIFY2(fits(before), qPrintable(sizeText(before)));
        QTest::keyClick(&w, Qt::Key_F6);
        QCoreApplication::processEvents();
        // Proves that the card was really taken; otherwise an unchanged size would say nothing.
        QVERIFY2(w.card.chosen(), qPrintable(app->prompt.texts().join(" | ")));
        QVERIFY2(w.LblStatus->text().contains(QStringLiteral("林雅婷")), qPrintable(w.LblStatus->text() + " / " + app->prompt.texts().join(" | ")));
        QCOMPARE(w.size(), before);
        // The size alone is not enough: the long caption could raise the smallest size the layout
        // asks for beyond the screen, so that is checked as well.
        QVERIFY2(fits(w.minimumSizeHint()), qPrintable(sizeText(w.minimumSizeHint())));
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("TFrmOv_Checkout_card")));
    }
};

KORVANE_TEST_CLASS(TstDeskWindowSizes)
#include "tst_deskwindowsizes.moc"
