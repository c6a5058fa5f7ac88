#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/hr/HrRecords.h"
#include "backoffice/warehouse/AuditCentre.h"
#include "backoffice/warehouse/BillEditor.h"
#include "backoffice/warehouse/WorkFlow.h"

#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane;

// The pending-audit centre and the workflow diagram as the back office registers them:
// each document opens in its own editor, each image its window, through the registry.
class TstWarehouseFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    WindowRegistry registry;
    Db& db() { return app->branch(); }

    template <class W> std::unique_ptr<W> open(const QString& cls)
    {
        const WindowFactory factory = registry.lookup(cls);
        if (!factory)
            return nullptr;
        return std::unique_ptr<W>(static_cast<W*>(factory(app->ctx(), nullptr)));
    }
    void login(const QList<int>& rights)
    {
        app->loginAs(app->addOperator("0009", "库管", "1", rights));
    }
    void choose(TFrmHC_BzNotAuitBill& w, const QString& type)
    {
        for (int i = 0; i < w.TvType->topLevelItemCount(); ++i)
            if (w.TvType->topLevelItem(i)->data(0, Qt::UserRole).toString() == type)
                w.TvType->setCurrentItem(w.TvType->topLevelItem(i));
        QCOMPARE(w.CurType, type);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        registry = WindowRegistry();
        registerBackofficeWindows(registry);
        db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '总店')");
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, HotelID, isAudit, CreateDate)"
                  " VALUES ('CG-A', 'CG', '001', 'n', '2024-03-10'),"
                  " ('CG-B', 'CG', '001', 'n', '2024-03-10'),"
                  " ('BH-A', 'BHSQ', '001', 'n', '2024-03-10'),"
                  " ('TJ-A', 'TJ', '001', 'n', '2024-03-10')");
        db().exec("INSERT INTO HR_AwardPunish (JcLsh, EmployeSN, EmployeName, HotelID, isAudit,"
                  " jcTitle) VALUES ('JC-A', '0001', '李四', '001', 'n', '迟到')");
    }
    void cleanup() { app.reset(); }

    // A stock bill opens in its kind's editor on the chosen bill; an award in the award
    // editor in mode "DBXAudit" on the centre's row; the list is read again afterwards.
    void centreOpensEditors()
    {
        login({103, 402});
        auto w = open<TFrmHC_BzNotAuitBill>("TFrmHC_BzNotAuitBill");
        QVERIFY(w);
        w->show();
        choose(*w, "CG");
        w->currentList().setRow(1);
        QString shown;
        app->dialogs.on("TFrmCK_GoodsCgDetail", [&](QDialog& d) {
            auto& editor = static_cast<TFrmCK_BillDetail&>(d);
            editor.show();
            shown = editor.qryHead.text("BillID");
            db().exec("UPDATE CK_GoodsChange SET isAudit = 'y' WHERE BillID = :b", {{"b", shown}});
            return int(QDialog::Accepted);
        });
        w->btnEdit->click();
        QCOMPARE(shown, QString("CG-B"));
        QCOMPARE(w->currentList().rowCount(), 1);

        choose(*w, "EmpJC");
        QString mode, row;
        app->dialogs.on("TFrmHR_AwardPunishDetail", [&](QDialog& d) {
            auto& editor = static_cast<TFrmHR_AwardPunishDetail&>(d);
            mode = editor.Mode;
            row = w->currentList().text("JcLsh");
            return int(QDialog::Rejected);
        });
        w->btnEdit->click();
        QCOMPARE(mode, QString("DBXAudit"));
        QCOMPARE(row, QString("JC-A"));
        QCOMPARE(app->prompt.entries.size(), 0);
    }

    // Without the editor's right the list shows but nothing opens; a type without an
    // editor, or whose editor is not registered, keeps "编辑" disabled.
    void centreRefusals()
    {
        login({103});
        auto w = open<TFrmHC_BzNotAuitBill>("TFrmHC_BzNotAuitBill");
        w->show();
        choose(*w, "BHSQ");
        QCOMPARE(w->currentList().rowCount(), 1);
        w->btnEdit->click();
        QCOMPARE(app->prompt.texts(), QStringList{"没有权限,请与系统管理员联系!"});
        choose(*w, "TJ");
        QCOMPARE(w->currentList().rowCount(), 1);
        QVERIFY(!w->btnEdit->isEnabled());
        choose(*w, "CwInOut");
        QCOMPARE(w->btnEdit->isEnabled(), registry.contains("TFrmCW_InOutRecDetail"));
        QVERIFY(app->dialogs.shown.isEmpty());
    }

    // One docked window at a time: the second closes and frees the first.
    void diagramDocksOneWindow()
    {
        login({116, 160});
        auto w = open<TFrmCK_WorkFlow>("TFrmCK_WorkFlow");
        QVERIFY(w);
        w->show();
        w->images.value("btnHpkcImg")->click();
        QPointer<TFrmPub_UntLogoForm> first = w->dockedWindow();
        QVERIFY(first);
        QCOMPARE(first->objectName(), QString("TFrmCK_Stockpile"));
        w->images.value("btnFckcImg")->click();
        QVERIFY(!first);
        QCOMPARE(w->dockedWindow()->objectName(), QString("TFrmCK_StockpileByWarehouse"));
        QCOMPARE(w->DockPanel->findChildren<TFrmPub_UntLogoForm*>().size(), 1);
        // The pending-audit centre checks no right.
        w->images.value("btnShhhImg")->click();
        QCOMPARE(w->dockedWindow()->objectName(), QString("TFrmHC_BzNotAuitBill"));
        QCOMPARE(app->prompt.entries.size(), 0);
        // Images whose window is not registered yet stay disabled.
        QCOMPARE(w->images.value("btnYfkImg")->isEnabled(), registry.contains("TFrmCW_Playment"));
    }

    void diagramChecksRights_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("dialog"); // opened modally with the right
        QTest::newRow("requisition") << "btnLlckImg" << "TFrmCK_GoodsNlDetail";
        QTest::newRow("material return") << "btnTlrkImg" << "TFrmCK_GoodsTlDetail";
        QTest::newRow("loss") << "btnBmbsImg" << "TFrmCK_GoodsBsDetail";
        QTest::newRow("consumption") << "Image2" << "TFrmCK_GoodsXhDetail";
    }
    void diagramChecksRights()
    {
        QFETCH(QString, image);
        QFETCH(QString, dialog);
        login({103});
        auto w = open<TFrmCK_WorkFlow>("TFrmCK_WorkFlow");
        w->show();
        w->images.value(image)->click();
        QCOMPARE(app->prompt.texts(), QStringList{"没有权限!请与系统管理员联系!"});
        QVERIFY(app->dialogs.shown.isEmpty());
        // With the right the editor opens as from its own entry.
        app->loginAs(app->addOperator("0010", "库管二", "1", {105}));
        app->dialogs.on(dialog, [](QDialog&) { return int(QDialog::Rejected); });
        w->images.value(image)->click();
        QCOMPARE(app->dialogs.shown, QStringList{dialog});
    }

    void screenshots()
    {
        // The demo venue on a database of its own, without this class's rows.
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        app->clock.set(QDateTime::currentDateTime());
        app->loginAs(
            db().scalar("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0003'").toString());
        auto centre = open<TFrmHC_BzNotAuitBill>("TFrmHC_BzNotAuitBill");
        centre->resize(1280, 760);
        centre->show();
        choose(*centre, "BHSQ");
        QVERIFY2(centre->currentList().rowCount() > 0, "the demo holds a pending replenishment");
        QVERIFY(test::saveScreenshot(centre.get(), "warehouse-TFrmHC_BzNotAuitBill"));
        auto flow = open<TFrmCK_WorkFlow>("TFrmCK_WorkFlow");
        flow->resize(1280, 760);
        flow->show();
        QVERIFY(test::saveScreenshot(flow.get(), "warehouse-TFrmCK_WorkFlow"));
    }
};

KORVANE_TEST_CLASS(TstWarehouseFlow)
#include "tst_warehouseflow.moc"
