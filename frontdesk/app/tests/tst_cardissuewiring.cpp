/*
 * Checks that the window registry hands the front desk its card windows: three editors that come
 * up ready to add one new card, and the desk issue of pre-issued cards. Before each case an
 * operator is logged in, the head office database is opened and given one member, and the registry
 * is filled. The cases then look a window class up, build it on the desk and inspect the window
 * and the data set behind it.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/members/AttachCard.h"
#include "backoffice/members/MemberDetail.h"
#include "backoffice/members/PointsCard.h"
#include "frontdesk/memberdesk/DeskIssue.h"
#include "frontdesk/shell/DeskCommands.h"
#include "frontdesk/app/Registrations.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"

#include <QPushButton>
#include <QTest>

using namespace korvane;

// The member page's card issue opens the back office's editors as a desk issue.
class TstCardIssueWiring : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<FrontDesk> desk;
    DeskRegistry registry;

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        app->loginAs(app->addOperator("0101", "王前台", "pw", {999}));
        QVERIFY(app->ctx().pubDm().openHeadOffice());
        // This row gives the empty-set check something to catch: were stored members loaded beside
        // the new card, the member set would count 2 rows, not 1.
        app->ctx().headOffice().exec("INSERT INTO HY_Member (MemberID, CardName) VALUES ('M1', 'F1')");
        // The registry belongs to the test object, not to the single case, so the same classes are
        // registered again before every data row.
        registerFrontdeskWindows(registry);
        desk = std::make_unique<FrontDesk>(app->ctx());
    }
    void cleanup()
    {
        // The desk is built on the context that the app owns, so it goes first.
        desk.reset();
        app.reset();
    }

    void editorsIssueNewCards_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::newRow("stored-value card") << "TFrmHy_MemberDetail";
        QTest::newRow("attached card") << "TFrmHY_AttachCardDetail";
        QTest::newRow("points card") << "TFrmHY_JFAgioCardDetail";
    }
    void editorsIssueNewCards()
    {
        QFETCH(QString, windowClass);
        QVERIFY(registry.contains(windowClass));
        // The lookup gives a factory; with a null parent the window belongs to the unique_ptr
        // alone.
        std::unique_ptr<TFrmPub_UntLogoForm> w(registry.lookup(windowClass)(*desk, nullptr));
        auto* editor = qobject_cast<TFrmHY_CardEditorBase*>(w.get());
        QVERIFY(editor);
        QCOMPARE(editor->OpenedFrom, QString("Pre"));
        QCOMPARE(editor->EditMode, QString("add"));
        w->show();
        // A fresh, empty set to add into: the back office's rows stay out of reach.
        Dataset& rows = windowClass == "TFrmHy_MemberDetail"        ? app->ctx().cwDm().qryMember
                        : windowClass == "TFrmHY_AttachCardDetail" ? app->ctx().cwDm().qryAttachCard
                                                                   : app->ctx().cwDm().qryJFAgioCardDetail;
        // The one row is the new card itself, still being inserted and not yet posted.
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.state(), Dataset::State::Insert);
        // This means something only after show(): in a window that is not shown, every button
        // counts as invisible.
        QVERIFY(!w->findChild<QPushButton*>("btnPre")->isVisible());
        QVERIFY(!w->findChild<QPushButton*>("btnNext")->isVisible());
    }

    // The member page's "* 调卡发卡" opens the desk issue of pre-issued cards.
    void deskIssueIsRegistered()
    {
        QVERIFY(registry.contains("TFrmHY_QianTaiDkFk"));
        std::unique_ptr<TFrmPub_UntLogoForm> w(registry.lookup("TFrmHY_QianTaiDkFk")(*desk, nullptr));
        QVERIFY(qobject_cast<TFrmHY_QianTaiDkFk*>(w.get()));
        // The compare in the loop runs only for a matching entry, so without this flag a missing
        // command would pass unnoticed.
        bool listed = false;
        for (const DeskCommand& c : csIndexEntries())
            if (c.windowClass && QLatin1String(c.windowClass) == u"TFrmHY_QianTaiDkFk") {
                listed = true;
                QCOMPARE(c.right, 999);
            }
        QVERIFY(listed);
    }
};

KORVANE_TEST_CLASS(TstCardIssueWiring)
#include "tst_cardissuewiring.moc"
