/*
 * Drives the fixed-asset windows through their own widgets and checks what they show, ask and
 * write to the database. Before a test function or data row runs, init builds a fresh application,
 * loads the demo venue and logs in, so the category and card codes in the tests are demo data and
 * no test sees another's changes. A test then opens a list, an editor over it or both, sets
 * fields, clicks buttons, and reads the result from the widgets, the recorded prompts or SQL.
 * Lists and editors meet in the datasets held by the application context, so a row picked or
 * changed in one window is visible to the other.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/app/MainMenu.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/finance/assets/AssetBillWindows.h"
#include "backoffice/finance/assets/AssetWindows.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace korvane;

// The fixed-asset windows over the demo venue.
class TstAssetWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Reads through app, so it can be used only between init and cleanup.
    Db& db() { return app->branch(); }
    // Returns text whatever the column type, which is why counts are compared with strings such as
    // "0".
    QString value(const QString& sql) { return db().scalar(sql).toString(); }
    // Walks the whole tree, nested items included, and matches the code kept in the first column's
    // user data, not the label. Without a match it gives nullptr, which baseDataCategoryDelete
    // uses to prove that a category has gone.
    QTreeWidgetItem* node(QTreeWidget* tree, const QString& code)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                return *it;
        return nullptr;
    }
    // sendEvent delivers the key before it returns, so the derived field can be compared on the
    // next line. The event goes straight to the widget, which therefore needs no keyboard focus.
    static void enter(QWidget* w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The date is the real one and only the time is fixed; tests that write today's date with
        // QDate::currentDate() thus agree with the application's clock.
        app->clock.set(QDateTime(QDate::currentDate(), QTime(10, 30)));
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        // The login takes the account with the lowest EmployeSN from the database instead of
        // naming one, and comes last so that the query sees the loaded venue.
        app->loginAs(value("SELECT OpLsh FROM Sys_Account ORDER BY EmployeSN LIMIT 1"));
    }
    // Windows made inside a test are destroyed when its function returns, so they are gone before
    // the application they refer to.
    void cleanup() { app.reset(); }

    // The "固定资产" entries open what the program registers, behind their rights.
    void registeredEntries_data()
    {
        // The results window and the depreciation run share right 305; the other rows have a right
        // each.
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("right");
        QTest::newRow("cards") << "TFrmZc_Card" << 301;
        QTest::newRow("changes") << "TFrmZc_Change" << 302;
        QTest::newRow("reductions") << "TFrmZc_Reduce" << 303;
        QTest::newRow("base data") << "TFrmZc_Other" << 304;
        QTest::newRow("depreciation results") << "TFrmZc_ZcZheJiu" << 305;
        QTest::newRow("depreciation run") << "AccrueMonthlyDepreciation" << 305;
    }
    void registeredEntries()
    {
        QFETCH(QString, windowClass);
        QFETCH(int, right);
        WindowRegistry registry;
        registerBackofficeWindows(registry);
        const WindowFactory make = registry.lookup(windowClass);
        QVERIFY(make);
        // The run is registered like a window, but calling its factory would accrue the month, so
        // here it is only looked up.
        if (windowClass != u"AccrueMonthlyDepreciation") {
            std::unique_ptr<QWidget> w(make(app->ctx(), nullptr));
            QCOMPARE(w->objectName(), windowClass);
        }
        // Without this flag a class missing from the menu would pass, because the comparison in
        // the loop would not run. An entry may have a null windowClass, so that is tested before
        // the strings are compared.
        bool listed = false;
        for (const MainEntry& e : mainEntries())
            if (e.windowClass && windowClass == QLatin1String(e.windowClass)) {
                listed = true;
                QCOMPARE(e.right, right);
            }
        QVERIFY(listed);
    }

    void screenshots_data()
    {
        // The name does three jobs: it selects the branch in screenshots, labels the row, and is
        // handed to lookFaults.
        QTest::addColumn<QString>("name");
        for (const char* n : {"zc_other", "zc_card", "zc_carddetail", "zc_carddetail_zj",
                              "zc_zctypechoice", "zc_zcchoice", "zc_qryinfrm", "zc_zczhejiu",
                              "zc_change", "zc_changedetail", "zc_reduce", "zc_reducedetail"})
            QTest::newRow(n) << QString(n);
    }
    void screenshots()
    {
        QFETCH(QString, name);
        AppContext& ctx = app->ctx();
        // Declared in this order so that the dialog is destroyed before the list it stands over.
        std::unique_ptr<QWidget> list, dialog;
        const auto show = [](QWidget* w) {
            // Handling the pending events lets layout and painting finish before the window is
            // examined.
            w->show();
            QApplication::processEvents();
        };
        // Takes ownership of the list and gives it a fixed size, so the layout under test does not
        // depend on the window's own default.
        const auto docked = [&](QWidget* w) {
            list.reset(w);
            w->resize(1280, 720);
            show(w);
        };
        if (name == "zc_other") {
            docked(new TFrmZc_Other(ctx));
        } else if (name.startsWith("zc_card")) {
            // The prefix also matches both zc_carddetail names. The editor opened for them gets no
            // card as an argument, so one has to be picked in the list first; emitting itemClicked
            // runs the same slots as a user's click.
            auto* w = new TFrmZc_Card(ctx);
            docked(w);
            emit w->Tv->itemClicked(node(w->Tv, "002002"), 0);
            if (name != "zc_card") {
                dialog = std::make_unique<TFrmZc_CardDetail>(ctx, "mod");
            }
        } else if (name == "zc_zctypechoice") {
            dialog = std::make_unique<TFrmZc_ZcTypeChoice>(ctx);
        } else if (name == "zc_zcchoice") {
            dialog = std::make_unique<TFrmZc_ZcChoice>(ctx);
        } else if (name == "zc_qryinfrm") {
            dialog = std::make_unique<TFrmZc_QryInFrm>(ctx, "Change");
        } else if (name == "zc_zczhejiu") {
            docked(new TFrmZc_ZcZheJiu(ctx));
        } else if (name.startsWith("zc_change")) {
            docked(new TFrmZc_Change(ctx));
            if (name.endsWith("detail"))
                dialog = std::make_unique<TFrmZc_ChangeDetail>(ctx, "mod");
        } else if (name.startsWith("zc_reduce")) {
            // Unlike the card and change editors above, this one is shown in "add" mode, with an
            // empty bill.
            docked(new TFrmZc_Reduce(ctx));
            if (name.endsWith("detail"))
                dialog = std::make_unique<TFrmZc_ReduceDetail>(ctx, "add");
        }
        // When both exist the dialog is the one examined, while the list stays open behind it.
        QWidget* shot = dialog ? dialog.get() : list.get();
        show(shot);
        // Only zc_carddetail_zj has this ending, so the cast is to the type that was created. Its
        // second tab needs another round of events to be laid out.
        if (name.endsWith("_zj")) {
            static_cast<TFrmZc_CardDetail*>(shot)->pgc->setCurrentIndex(1);
            QApplication::processEvents();
        }
        const QStringList faults = test::lookFaults(shot, name);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The card list on the demo's kitchen equipment shows its three cards.
        if (name == "zc_card")
            QCOMPARE(test::gridColumnTexts(list->findChild<DbGrid*>(QStringLiteral("DBGrid1")),
                                           QStringLiteral("资产编号")),
                     QStringList({"ZC005", "ZC006", "ZC010"}));
    }

    // Enter in a value field computes its derived value from what is on screen; the
    // month's amount shows only for the cost basis.
    void cardEditorEnter()
    {
        // The list is declared first because the editor keeps to it as its list and must be
        // destroyed before it.
        TFrmZc_Card list(app->ctx());
        list.show();
        TFrmZc_CardDetail w(app->ctx(), "add", &list);
        w.show();
        // 12000 of cost less 2000 already depreciated gives 10000.00.
        w.EdtZcRzYz->setText("12000");
        w.EdtZcLjZj->setText("2000");
        enter(w.EdtZcLjZj);
        QCOMPARE(w.EdtZcJz->text(), QString("10000.00"));
        // An input method's full-width digits are the same figures.
        w.EdtYjJcz->setText("６００");
        // The residual rate is taken on the cost: 600 / 12000 = 0.05, where the net value of 10000
        // would give 0.06.
        enter(w.EdtYjJcz);
        QCOMPARE(w.EdtYjJczRate->text().toDouble(), 0.05);
        w.EdtYjJczRate->setText("０．０４");
        // The same relation backwards: 0.04 × 12000 = 480.00.
        enter(w.EdtYjJczRate);
        QCOMPARE(w.EdtYjJcz->text(), QString("480.00"));
        w.EdtYjJczRate->setText("0.05");
        w.EdtYjUseMonth->setText("60");
        // The monthly rate is (1 - 0.05) / 60, and times 12000 that is 190.00. An amount of 192.00
        // would mean that the former rate of 0.04 was still in use.
        enter(w.EdtYjUseMonth);
        QVERIFY(qAbs(w.EdtMonthZjRate->text().toDouble() - 0.95 / 60) < 1e-12);
        QCOMPARE(w.EdtMonthZjE->text(), QString("190.00"));
        QVERIFY(!w.EdtMonthZjE->isHidden());
        // Found by its stored value, "1", which is the net value basis. isHidden asks for the
        // widget's own flag, so the answer does not depend on which tab or window is showing.
        w.CmbZcZjMode->setCurrentIndex(w.CmbZcZjMode->findData("1"));
        QVERIFY(w.EdtMonthZjE->isHidden());
        QVERIFY(w.LblMonthZjE->isHidden());
        // No cost: Enter gives 0, not a division by zero.
        w.EdtZcRzYz->setText("0");
        w.EdtYjJcz->setText("600");
        enter(w.EdtYjJcz);
        QCOMPARE(w.EdtYjJczRate->text().toDouble(), 0.0);
    }

    // A card typed without pressing Enter is saved with its derived values; closing the
    // editor without saving keeps nothing.
    void cardEditorSavesAndDiscards()
    {
        TFrmZc_Card list(app->ctx());
        list.show();
        // The handler is found by the dialog's class name and plays the user: it picks category
        // 004 and confirms. It has to be in place before BtnZcType opens the dialog.
        app->dialogs.on("TFrmZc_ZcTypeChoice", [this](QDialog& d) {
            auto& p = static_cast<TFrmZc_ZcTypeChoice&>(d);
            p.show();
            p.TvClick(node(p.Tv, "004"));
            p.BtnOk->click();
            return int(p.result());
        });
        {
            TFrmZc_CardDetail w(app->ctx(), "add", &list);
            w.show();
            w.BtnSave->click();
            QCOMPARE(app->prompt.last(), QString("请输入固定资产编号!"));
            w.EdtZcCode->setText("ZC101");
            w.EdtZcName->setText("休息大厅沙发");
            w.BtnZcType->click();
            QCOMPARE(w.EdtZcTypename->text(), QString("家具用具"));
            w.CmbAddMode->setCurrentIndex(w.CmbAddMode->findText("购入"));
            // Month 13 has the right shape but is no date, so a check of the pattern alone would
            // let it through. The other fields are filled by now, which leaves the date as the
            // reason for the refusal.
            w.EdtAccountdate->setText("2024-13-01");
            w.EdtZcRzYz->setText("12000");
            w.EdtYjJczRate->setText("0.05");
            w.EdtYjUseMonth->setText("60");
            w.BtnSave->click();
            QCOMPARE(app->prompt.last(), QString("请输入正确的入帐日期(yyyy-mm-dd)!"));
            w.EdtAccountdate->setText(QDate::currentDate().toString("yyyy-MM-dd"));
            w.BtnSave->click();
            QCOMPARE(app->prompt.last(), QString("保存成功!"));
        }
        // Enter was not pressed in any field, so 12000 × 0.95 / 60 = 190.00 can only have been
        // worked out by the save.
        QCOMPARE(Money::fromVariant(db().scalar("SELECT MonthZjE FROM ZC_CardDetail WHERE ZcCode = 'ZC101'"))
                     .toString(),
                 QString("190.00"));
        QCOMPARE(value("SELECT ZcTypeCode FROM ZC_CardDetail WHERE ZcCode = 'ZC101'"), QString("004"));
        {
            TFrmZc_CardDetail w(app->ctx(), "add", &list);
            w.show();
            w.EdtZcCode->setText("ZC102");
            w.close();
        }
        // The dataset belongs to the context and outlives the editor. A row still being edited
        // would be waiting there for the next window.
        QVERIFY(!app->ctx().ckDm().qryZcCardDetail.isEditing());
        QCOMPARE(value("SELECT COUNT(*) FROM ZC_CardDetail WHERE ZcCode = 'ZC102'"), QString("0"));
    }

    // The list asks before it deletes, then applies the entry date.
    void listDeleteAsksFirst()
    {
        TFrmZc_Card list(app->ctx());
        list.show();
        emit list.Tv->itemClicked(node(list.Tv, "002001"), 0);
        // A reference to the list's own dataset, so its row count shows each deletion at once.
        Dataset& rows = app->ctx().ckDm().qryZcCardDetail;
        QCOMPARE(list.GrpCards->title(), QString("水疗设备资产卡片"));
        QCOMPARE(rows.rowCount(), 2);
        // Answers are given before the click that asks, because the question is answered while
        // click() is still running.
        app->prompt.answer(false);
        list.btnDel->click();
        QCOMPARE(app->prompt.entries.last().question, true);
        QCOMPARE(rows.rowCount(), 2);
        // With the question answered yes, the date rule is reached and refuses, as the demo card
        // was entered before today.
        app->prompt.answer(true);
        list.btnDel->click();
        QCOMPARE(app->prompt.last(), QString("当前日期大于入帐日期,不能删除!"));
        // Changes the current card's date in the table without touching the loaded rows. The
        // deletion passes only if its check sees the stored date.
        db().exec("UPDATE ZC_CardDetail SET Accountdate = :d WHERE ZcCode = :z",
                  {{"d", QDate::currentDate().toString("yyyy-MM-dd")}, {"z", rows.text("ZcCode")}});
        app->prompt.answer(true);
        list.btnDel->click();
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(value("SELECT COUNT(*) FROM ZC_CardDetail WHERE ZcTypeCode = '002001'"), QString("1"));
    }

    // Each mode's window gives its dates as text to the statement it builds; 取消 gives none.
    void queryWindowModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("Change") << "Change" << "2024-01-05" << "2024-02-06";
        QTest::newRow("Reduce") << "Reduce" << "2024-01-05" << "2024-02-06";
        QTest::newRow("Card") << "Card" << "2024-01-05" << "2024-02-06";
        // This mode works in months, not days. When its window has no date edits the test sets
        // nothing, and these two values are what the window offers by itself.
        QTest::newRow("ZheJiu") << "ZheJiu" << "2006-05" << "2008-12";
    }
    void queryWindowModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, from);
        QFETCH(QString, to);
        TFrmZc_QryInFrm w(app->ctx(), mode);
        w.show();
        // Only the page of the requested mode is left in the tab widget.
        QCOMPARE(w.pgc->count(), 1);
        if (w.dtpStart) {
            w.dtpStart->setDate(QDate::fromString(from, "yyyy-MM-dd"));
            w.dtpEnd->setDate(QDate::fromString(to, "yyyy-MM-dd"));
            QVERIFY(w.CmbKind->count() > 1);
        }
        // The blanks around the code must be trimmed, or the statement would look for a card that
        // does not exist.
        w.EdtZcCode->setText(" ZC002 ");
        w.BtnSave->click();
        QVERIFY(w.Applied);
        QCOMPARE(w.Result.params.value("fromDate").toString(), from);
        QCOMPARE(w.Result.params.value("toDate").toString(), to);
        QCOMPARE(w.Result.params.value("zcCode").toString(), QString("ZC002"));
        // Only the depreciation query comes with a second statement for the sums.
        QCOMPARE(w.Sums.sql.isEmpty(), mode != u"ZheJiu");
        TFrmZc_QryInFrm cancelled(app->ctx(), mode);
        cancelled.show();
        cancelled.BtnExit->click();
        QVERIFY(!cancelled.Applied);
    }

    // The change editor saves the bill and rewrites the card; a cost of 0 is refused.
    void changeEditor()
    {
        TFrmZc_Change list(app->ctx());
        list.show();
        // Counted beforehand, so the test does not depend on how many bills the demo has.
        const int before = app->ctx().ckDm().qryChangeDetail.rowCount();
        app->dialogs.on("TFrmZc_ZcChoice", [this](QDialog& d) {
            auto& p = static_cast<TFrmZc_ZcChoice&>(d);
            p.show();
            // The category comes first because locate searches the rows that are loaded for it.
            p.TvClick(node(p.Tv, "003"));
            p.qryZc.locate("ZcCode", "ZC009");
            p.BtnOk->click();
            return int(p.result());
        });
        TFrmZc_ChangeDetail w(app->ctx(), "add", &list);
        w.show();
        w.BtnZc->click();
        QCOMPARE(w.EdtZcName->text(), QString("监控录像系统"));
        QCOMPARE(w.EdtOldZcYz->text(), QString("12800.00"));
        w.CmbChangeType->setCurrentIndex(w.CmbChangeType->findText("原值变动"));
        w.EdtMemo->setText("扩容至32路");
        // The new cost has not been entered yet, so this save meets the rule against 0.
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("变动后原值不能为0!"));
        w.EdtNowZcYz->setText("15000");
        w.EdtNowJcz->setText("750");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        // A save has two effects, and both are checked: one more bill in the list and the new cost
        // on the card itself.
        QCOMPARE(app->ctx().ckDm().qryChangeDetail.rowCount(), before + 1);
        QCOMPARE(Money::fromVariant(db().scalar("SELECT ZcRzYz FROM ZC_CardDetail WHERE ZcCode = 'ZC009'"))
                     .toString(),
                 QString("15000.00"));
    }

    // With neither a mode nor an asset chosen, the mode is asked for first; the asset message
    // appears only once the mode is set.
    void reduceEditorChecks()
    {
        TFrmZc_Reduce list(app->ctx());
        list.show();
        TFrmZc_ReduceDetail w(app->ctx(), "add", &list);
        w.show();
        w.CmbReduceMode->setCurrentIndex(-1);
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("请选择减少方式!"));
        w.CmbReduceMode->setCurrentIndex(w.CmbReduceMode->findText("出售"));
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("请选择固定资产名称!"));
    }

    // Base data: a category with sub-categories or cards stays; a leaf goes.
    void baseDataCategoryDelete()
    {
        TFrmZc_Other w(app->ctx());
        w.show();
        for (const auto& [code, message] :
             {std::pair{"002", "该类别下有子类别,不能删除!"}, {"004", "该类别下有固定资产,不能删除!"}}) {
            w.TvClick(node(w.Tv, code));
            // The question is answered yes, so what keeps the category is the rule and not the
            // user.
            app->prompt.answer(true);
            w.btnDel->click();
            QCOMPARE(app->prompt.last(), QString(message));
        }
        w.TvClick(node(w.Tv, "002"));
        w.btnAdd->click();
        // The proposed code is the parent's followed by the next free number: 002001 and 002002
        // exist, so 002003 comes next.
        QCOMPARE(w.EdtZcTypeCode->text(), QString("002003"));
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("请输入资产类别名称!"));
        w.EdtZcTypename->setText("洗衣设备");
        w.BtnSave->click();
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        // The item is looked up again by its code, since a pointer from before the save might not
        // survive a rebuilt tree.
        w.TvClick(node(w.Tv, "002003"));
        app->prompt.answer(true);
        w.btnDel->click();
        QVERIFY(!node(w.Tv, "002003"));
        w.pgc->setCurrentIndex(1);
        QVERIFY(w.btnAddParent->isHidden());
    }
};

// The class is declared in a .cpp file, so its moc output is included below, where the full
// declaration is known.
KORVANE_TEST_CLASS(TstAssetWindows)
#include "tst_assetwindows.moc"
