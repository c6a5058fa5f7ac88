/*
 * Drives the back office end to end against a demo venue: it logs in through the login form,
 * triggers the main window's entries, types and clicks in the windows they open, then checks the
 * messages shown and the rows stored. The table from mainEntries() ties this together, as an entry
 * names the object to trigger, the window class to expect and whether that window docks or runs as
 * a dialog. Docked windows are worked after the trigger returns, dialogs inside a handler
 * registered on app->dialogs beforehand. The cases share one TestApp, registry and database, so
 * what one case saves is still there for the next. The password change stands last, and Qt Test
 * runs slots in the order they are declared.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/app/MainMenu.h"
#include "backoffice/app/Registrations.h"
#include "backoffice/app/Startup.h"
#include "backoffice/app/WindowRegistry.h"
#include "backoffice/app/ZelFiliale.h"
#include "backoffice/config/DataClearing.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/CardLogo.h"
#include "ui/CodeEdit.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/RightMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

using namespace korvane;

namespace {

// Every row of a table as text, to see whether a save reached it.
QStringList tableRows(Db& db, const QString& table)
{
    // The table name is joined into the statement because SQL can't bind an identifier.
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM ") + table);
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(u'|');
    }
    // The query has no ORDER BY, so the database may return the rows in a different order each
    // time. Sorting the texts makes two snapshots differ only when some content differs.
    rows.sort();
    return rows;
}

// The first choice the operator can change on the window's shown page: a radio group
// whose other button is not yet checked.
QRadioButton* firstOtherChoice(QWidget* window)
{
    // isVisibleTo(window) asks whether a widget would show if the window did, so groups on tab
    // pages that are not in front are passed over.
    for (RadioGroup* g : window->findChildren<RadioGroup*>()) {
        if (!g->isVisibleTo(window) || !g->isEnabled())
            continue;
        for (QRadioButton* b : g->buttons())
            if (!b->isChecked() && b->isEnabled() && b->isVisibleTo(window))
                return b;
    }
    // Reached when no shown, enabled group has a free button left; the caller turns the null into
    // a failed check.
    return nullptr;
}

// Types text into a field as the input method hands it over (Chinese included), then
// leaves the field with Tab as the operator does.
void typeInto(QLineEdit* edit, const QString& value)
{
    edit->setFocus();
    // The committed text replaces the selection. Without selecting all first, it would be inserted
    // into the old value.
    edit->selectAll();
    QInputMethodEvent typed;
    typed.setCommitString(value);
    QCoreApplication::sendEvent(edit, &typed);
    // Losing the focus makes QLineEdit emit editingFinished, so code that takes the value on
    // leaving the field has run before anything is saved.
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Opens the cell's editor with F2, types the value and confirms it with Return.
bool typeInCell(DbGrid* grid, int row, const QString& field, const QString& value)
{
    // The grid column is the field's position in the dataset model's column list, matched without
    // regard to case. For an unknown field it stays -1 and the function returns false without
    // touching the grid.
    const QList<GridColumn> columns = grid->datasetModel()->columns();
    int column = -1;
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            column = c;
    if (column < 0 || row >= grid->model()->rowCount())
        return false;
    // The operator works in the window in front; a closed dialog may have left none.
    QApplication::setActiveWindow(grid->window());
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_F2);
    // The cell editor is a child of the viewport, and item views delete closed editors later
    // rather than at once. Taking only a visible one avoids typing into a leftover from an earlier
    // cell.
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    if (!editor)
        return false;
    editor->selectAll();
    QInputMethodEvent typed;
    typed.setCommitString(value);
    QCoreApplication::sendEvent(editor, &typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // True means that an editor opened and was sent the text and Return, not that the value was
    // stored. Callers look in the database for that.
    return true;
}

// Counts exact matches. The value is bound, but table and column become part of the statement, so
// they have to be plain identifiers. Callers expect 0 before a save and 1 after it, which shows
// that the save made the row.
int countWhere(Db& db, const QString& table, const QString& column, const QString& value)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") +
                         column + QStringLiteral(" = :v"),
                     {{QStringLiteral("v"), value}})
        .toInt();
}

} // namespace

// The back office as a person walks it over the demo venue: its own start-up and login,
// every usable entry of the main window opened, and a change saved in the settings windows.
class TstBackofficeRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Handed to the shared main window and to each extra one that everyEntryFitsTheDesk builds, so
    // it is made before them and released after them.
    std::unique_ptr<WindowRegistry> registry;
    std::unique_ptr<TFrmZelFiliale> main;

    // The checks read the branch database, the same one that loadDemoVenue fills.
    Db& db() { return app->branch(); }

    // Finds the entry's action or button by object name at any depth below the main window. The
    // result is null if there is none, which usable() reports as not usable.
    QObject* entryItem(const MainEntry& e)
    {
        return main->findChild<QObject*>(QString::fromLatin1(e.objectName));
    }
    // Actions and widgets need separate tests because QAction is not a QWidget. qobject_cast gives
    // null for a null or unrelated object, so a missing item falls through to false.
    bool usable(const MainEntry& e)
    {
        QObject* o = entryItem(e);
        if (auto* a = qobject_cast<QAction*>(o))
            return a->isVisible() && a->isEnabled();
        if (auto* w = qobject_cast<QWidget*>(o))
            return w->isVisibleTo(main.get()) && w->isEnabled();
        return false;
    }
    // A button gets a simulated mouse click, while an action, having no area of its own to click,
    // is triggered directly. Any other object is ignored, so callers ask usable() first and check
    // afterwards that a window came up.
    void trigger(const MainEntry& e)
    {
        QObject* o = entryItem(e);
        if (auto* a = qobject_cast<QAction*>(o))
            a->trigger();
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            QTest::mouseClick(b, Qt::LeftButton);
    }

    // Gives a pointer into the entry table, which the caller does not own, or null for an unknown
    // name.
    const MainEntry* entryNamed(const QString& name)
    {
        for (const MainEntry& m : mainEntries())
            if (name == QLatin1String(m.objectName))
                return &m;
        return nullptr;
    }
    // Opens the entry's modal window and lets `drive` work it as the operator would.
    void openModal(const QString& entry, const std::function<void(QDialog&)>& drive)
    {
        const MainEntry* e = entryNamed(entry);
        // A failed QVERIFY returns only from the function it stands in, here this helper and,
        // inside `drive`, the lambda. Qt Test still records the running case as failed.
        QVERIFY(e && usable(*e));
        bool driven = false;
        // The handler has to be in place before the trigger, because the dialog is worked while it
        // is open and not after control has come back here.
        app->dialogs.on(QString::fromLatin1(e->windowClass), [&](QDialog& d) {
            d.show();
            QCoreApplication::processEvents();
            drive(d);
            // Set once `drive` has returned, even if a check inside it ended it early. It proves
            // that the dialog came up, not that the work in it succeeded.
            driven = true;
            // The dialog ends as rejected whatever `drive` did, so a stored change must come from
            // the save button pressed inside it, not from accepting the dialog.
            d.close();
            return int(QDialog::Rejected);
        });
        trigger(*e);
        QCoreApplication::processEvents();
        QVERIFY(driven);
    }
    // Null stands for an unknown entry, one that can't be used, or a docked window that is not a
    // W, so callers verify the pointer before they work with it.
    template <class W> W* openDocked(const QString& entry)
    {
        const MainEntry* e = entryNamed(entry);
        if (!e || !usable(*e))
            return nullptr;
        trigger(*e);
        QCoreApplication::processEvents();
        return qobject_cast<W*>(main->dockedWindow());
    }

private Q_SLOTS:
    // Runs once before the first case. The order matters: the demo data and the operator must be
    // in the database before the login, and the login must have succeeded before the main window
    // is built for that operator.
    void initTestCase()
    {
        // The demo venue, then the program's own start and login.
        app = std::make_unique<test::TestApp>();
        app->start();
        // With the password `korvane-db init --demo` asks for: an operator without one
        // may not be saved.
        dbtool::VenueInitOptions demo;
        demo.password = QStringLiteral("demo");
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), demo);
        // The name `korvane-db init` gives the venue before it loads the demo.
        db().exec(QStringLiteral("UPDATE Sys_System SET HotelName = :n"),
                  {{QStringLiteral("n"), dbtool::VenueInitOptions().venueName}});
        // Collects the right each entry asks for, leaving out those marked NoRight, so that the
        // test operator holds every right named in the table.
        QList<int> rights;
        for (const MainEntry& e : mainEntries())
            if (e.right != MainEntry::NoRight)
                rights << e.right;
        rights << 991; // clearing business data
        // Number 9100 and password "bo" are what the login below types and what ownPasswordChanged
        // starts from. The name is compared after the login to show that this operator was signed
        // in.
        app->addOperator(QStringLiteral("9100"), QStringLiteral("后台主管"), QStringLiteral("bo"),
                         rights);
        // Closed after the operator was added, so that no result read before that is still open
        // when the login runs.
        app->ctx().pubDm().qryLogin.close();
        QVERIFY(startBackoffice(app->ctx()));
        TFrmCardLogo login(app->ctx());
        // Shown without exec(), so the test keeps control and can read result() straight after the
        // Return key.
        login.show();
        QTest::keyClicks(login.EdtCardNo, QStringLiteral("9100"));
        QTest::keyClicks(login.EdtPassWord, QStringLiteral("bo"));
        QTest::keyClick(login.EdtPassWord, Qt::Key_Return);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(app->ctx().operatorName(), QStringLiteral("后台主管"));

        registry = std::make_unique<WindowRegistry>();
        registerBackofficeWindows(*registry);
        main = std::make_unique<TFrmZelFiliale>(app->ctx(), *registry);
        main->resize(1366, 768);
        main->show();
        // A window has to be on screen before its picture and the clicks that follow mean
        // anything.
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QVERIFY(test::saveScreenshot(main.get(), QStringLiteral("backoffice-road-main")));
        // Drops messages from start-up and login, since the cases compare the complete list of
        // recorded messages.
        app->prompt.clear();
    }
    void cleanupTestCase()
    {
        // Released in the reverse order of creation, as the main window was built on the registry
        // and on the context held by app.
        main.reset();
        registry.reset();
        app.reset();
    }

    // Each usable entry opens its window, docked or as a dialog, without a message.
    void everyUsableEntryOpens_data()
    {
        QTest::addColumn<int>("index");
        WindowRegistry program;
        registerBackofficeWindows(program);
        // Counts skipped entries too, so the number stays a valid position in mainEntries(). If
        // the second of three entries is hidden, the rows carry 0 and 2.
        int i = 0;
        for (const MainEntry& e : mainEntries()) {
            // A hidden entry keeps its handling but is no way in for the operator.
            if (e.windowClass && !e.hidden && program.contains(QString::fromLatin1(e.windowClass)))
                QTest::newRow(e.objectName) << i;
            ++i;
        }
    }
    void everyUsableEntryOpens()
    {
        QFETCH(int, index);
        const MainEntry& e = mainEntries()[index];
        QVERIFY(usable(e));
        const QString windowClass = QString::fromLatin1(e.windowClass);
        app->prompt.clear();
        QString shownDialog;
        // Registered for docked entries as well, where shownDialog simply stays empty and is not
        // looked at.
        app->dialogs.on(windowClass, [&](QDialog& d) {
            d.show();
            QCoreApplication::processEvents();
            shownDialog = d.objectName();
            test::saveScreenshot(&d, QStringLiteral("backoffice-road-") + windowClass);
            // Rejecting closes the dialog without saving, so that opening each window leaves the
            // data as it was for the later cases.
            d.reject();
            return int(QDialog::Rejected);
        });
        trigger(e);
        QCoreApplication::processEvents();
        if (windowClass == u"AccrueMonthlyDepreciation") {
            // A routine, not a window: it answers with its message.
            QCOMPARE(app->prompt.texts(), QStringList{"本期计提折旧成功!"});
            return;
        }
        if (e.opens == MainEntry::Opens::Docked) {
            QVERIFY(main->dockedWindow());
            // A window docked by an earlier row could still be there, so its presence alone proves
            // nothing. The object name must be the class this entry names.
            QCOMPARE(main->dockedWindow()->objectName(), windowClass);
            QVERIFY(
                test::saveScreenshot(main.get(), QStringLiteral("backoffice-road-") + windowClass));
        } else {
            QCOMPARE(shownDialog, windowClass);
        }
        // On failure the recorded messages themselves are printed, which tells at once what the
        // window complained about.
        QVERIFY2(app->prompt.entries.isEmpty(), qPrintable(app->prompt.texts().join(" | ")));
    }

    // The main window as the program shows it, full screen on a desk's 1366x768, keeps
    // that size with each entry's window docked in it, and each window an entry opens as a
    // dialog fits too; their commands are all reachable, and their grids show captions,
    // not the names of columns.
    void everyEntryFitsTheDesk_data() { everyUsableEntryOpens_data(); }
    void everyEntryFitsTheDesk()
    {
        QFETCH(int, index);
        const MainEntry& e = mainEntries()[index];
        const QString windowClass = QString::fromLatin1(e.windowClass);
        // Skipped before the trigger, so the depreciation routine that everyUsableEntryOpens
        // already ran is not run a second time.
        if (windowClass == u"AccrueMonthlyDepreciation")
            QSKIP("a routine, not a window");
        // A main window of its own for each row, so its size can't be influenced by windows that
        // earlier rows docked in the shared one.
        TFrmZelFiliale own(app->ctx(), *registry);
        own.showAsMainWindow();
        const QString picture = QStringLiteral("backoffice-size-") + windowClass;
        QStringList faults;
        bool shown = false;
        app->dialogs.on(windowClass, [&](QDialog& d) {
            shown = true;
            // Measured while the dialog is open but judged only after the trigger has returned, so
            // the dialog is always rejected first, whatever was found.
            faults = test::deskScreenFaults(&d, picture) + test::rawGridHeaders(&d);
            d.reject();
            return int(QDialog::Rejected);
        });
        // entryItem() searches the shared main window, so the item has to be looked up in this one
        // here.
        QObject* item = own.findChild<QObject*>(QString::fromLatin1(e.objectName));
        if (auto* a = qobject_cast<QAction*>(item))
            a->trigger();
        else if (auto* b = qobject_cast<QAbstractButton*>(item))
            b->click(); // the group bar may hold it scrolled out of sight
        else
            QFAIL("no entry");
        QCoreApplication::processEvents();
        if (e.opens == MainEntry::Opens::Docked) {
            QVERIFY(own.dockedWindow());
            faults = test::deskScreenFaults(&own, picture) + test::rawGridHeaders(&own);
            // Closing the docked window gives the main window its own size back.
            own.dockedWindow()->close();
            test::settleWidgets();
            // expandedTo() takes the larger value for each side: a hint of 900x700 and a minimum
            // of 1024x600 give 1024x700. The height of that is what must not exceed the desk's;
            // the width appears only in the message.
            const QSize need = own.minimumSizeHint().expandedTo(own.minimumSize());
            QVERIFY2(need.height() <= test::kDeskScreen.height(),
                     qPrintable(QStringLiteral("%1x%2").arg(need.width()).arg(need.height())));
        } else {
            QVERIFY(shown);
        }
        // Puts each fault on a line of its own, so one run reports all of them for the window.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A settings window takes a change, a choice or a typed value, and its save button
    // stores it.
    void settingsWindowSavesAChange_data()
    {
        QTest::addColumn<QString>("entry");
        // Empty: the first choice that can change; "page|field" for a field on another page.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("table");
        QTest::newRow("系统设置") << "btnSysConfig"
                                  << ""
                                  << ""
                                  << "Sys_System";
        QTest::newRow("权限设置") << "btnQuanXian"
                                  << ""
                                  << ""
                                  << "Sys_Account";
        QTest::newRow("温泉排钟规则") << "grpWaiterOrderRule"
                                      << ""
                                      << ""
                                      << "CY_Config";
        QTest::newRow("沐足排钟规则") << "grpMzWaiterOrderRule"
                                      << ""
                                      << ""
                                      << "CY_Config";
        QTest::newRow("沐足消费规则") << "grpMzConsumeRule"
                                      << "EdtRuleGiveTeJiaMoney"
                                      << "50"
                                      << "CY_Config";
        QTest::newRow("计时计价项目") << "grpQpItemDetail"
                                      << "EdtPrice"
                                      << "66"
                                      << "CY_DishDetailOfMokuanID";
        QTest::newRow("营业基础资料") << "grpCyOther"
                                      << "2：库存项目类型|EdtGoodsTypeName"
                                      << "洋酒"
                                      << "CK_GoodsType";
    }
    void settingsWindowSavesAChange()
    {
        QFETCH(QString, entry);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, table);
        const MainEntry* e = nullptr;
        for (const MainEntry& m : mainEntries())
            if (entry == QLatin1String(m.objectName))
                e = &m;
        QVERIFY(e && usable(*e));
        trigger(*e);
        auto* w = qobject_cast<TFrmPub_UntRightMain*>(main->dockedWindow());
        QVERIFY(w);
        // Taken after the window has opened and before anything is changed, so rows written merely
        // by opening it don't count as a saved change.
        const QStringList before = tableRows(db(), table);
        app->prompt.clear();
        if (field.isEmpty()) {
            QRadioButton* choice = firstOtherChoice(w);
            QVERIFY2(choice, "no choice to change");
            // Unlike a mouse click at a position, click() on the button itself doesn't depend on
            // where the layout put it.
            choice->click();
        } else {
            if (field.contains(u'|')) {
                // For "2：库存项目类型|EdtGoodsTypeName" the part before the bar is the tab's full
                // caption and the rest becomes the field name. `page` must be read first, because
                // the next step overwrites `field`.
                const QString page = field.section(u'|', 0, 0);
                field = field.section(u'|', 1);
                // The tab is clicked before the field is looked at, since a field on a page that
                // is not in front fails the isVisibleTo() check below.
                for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
                    for (int t = 0; t < tabs->count(); ++t)
                        if (tabs->tabText(t) == page)
                            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                              tabs->tabBar()->tabRect(t).center());
            }
            auto* edit = w->findChild<QLineEdit*>(field);
            QVERIFY2(edit && edit->isVisibleTo(w) && edit->isEnabled() && !edit->isReadOnly(),
                     qPrintable(field));
            edit->setFocus();
            edit->selectAll();
            // Typed as the input method hands text over, Chinese included.
            QInputMethodEvent typed;
            typed.setCommitString(value);
            QCoreApplication::sendEvent(edit, &typed);
            QTest::keyClick(edit, Qt::Key_Tab);
            // Price fields may show two decimals after they are left: "50.00" becomes "50" here
            // and equals the value typed. text() returns a copy, so the field itself keeps its
            // decimals.
            QCOMPARE(edit->text().remove(QStringLiteral(".00")), value);
        }
        QTest::mouseClick(w->BtnSave, Qt::LeftButton);
        // Comparing the whole list demands exactly one message, so a warning shown beside the
        // success text fails the case too.
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("保存成功!")});
        QVERIFY(tableRows(db(), table) != before);
    }

    // A list window's 编辑 opens its editor on the current row; a changed field saved there
    // reaches the row in the database.
    void editorSavesAChange_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("editors"); // the editor's name, or one of them
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("普通项目") << "grpNorItem" << QStringList{"TFrmPub_NorItemDetail"}
                                  << "EdtDishName"
                                  << "路测足疗" << "CY_DishDetail"
                                  << "DishName";
        QTest::newRow("库存项目") << "grpWaterItem" << QStringList{"TFrmPub_WaterItemDetail"}
                                  << "EdtGoodsName"
                                  << "路测矿泉水" << "CK_Goods"
                                  << "GoodsName";
        // Two editors are named because which one opens depends on the package being edited; the
        // case accepts either.
        QTest::newRow("套餐项目")
            << "grpTaoCaiItem"
            << QStringList{"TFrmPub_TaoCaiItemYsDetail", "TFrmPub_TaoCaiItemYlDetail"}
            << "EdtTaoCaiName"
            << "路测套餐" << "CY_TaoCai"
            << "TaoCaiName";
        QTest::newRow("储物柜与锁牌") << "grpHandBrand" << QStringList{"TFrmSN_HandBrandDetail"}
                                      << "EdthandBrandName"
                                      << "路测锁牌" << "SN_handBrand"
                                      << "handBrandName";
        QTest::newRow("房床") << "grpRoomSet" << QStringList{"TFrmSN_RoomSetDetail"}
                              << "EdtRoomDetailName"
                              << "路测房床" << "SN_RoomDetail"
                              << "RoomDetailName";
        QTest::newRow("房台") << "grpDesktop" << QStringList{"TFrmPub_DesktopDetail"}
                              << "EdtRoomDetailName"
                              << "路测房台" << "CY_RoomDetail"
                              << "RoomDetailName";
    }
    void editorSavesAChange()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, editors);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QWidget* list = openDocked<TFrmPub_UntRightMain>(entry);
        QVERIFY(list);
        auto* edit = list->findChild<QToolButton*>(QStringLiteral("BtnEdit"));
        QVERIFY(edit && edit->isVisibleTo(list));
        // An empty type shows nothing to edit: the operator clicks on to one with rows.
        auto* tv = list->findChild<QTreeWidget*>(QStringLiteral("tv"));
        auto* rows = list->findChild<DbGrid*>(QStringLiteral("DBGridWater"));
        // Goes through the top-level types until the grid has a row, and does nothing if the first
        // view already has one. A window without this tree or grid skips the loop, as the null
        // pointers end it at once.
        for (int i = 0; tv && rows && rows->model()->rowCount() == 0 && i < tv->topLevelItemCount();
             ++i)
            QTest::mouseClick(tv->viewport(), Qt::LeftButton, {},
                              tv->visualItemRect(tv->topLevelItem(i)).center());
        // The value must not exist yet, otherwise finding it afterwards would say nothing about
        // this save.
        QCOMPARE(countWhere(db(), table, column, value), 0);
        app->prompt.clear();
        QString opened;
        // Each possible editor gets the same handler. The one that opens leaves its name in
        // `opened`, which stays empty if none did.
        for (const QString& name : editors)
            app->dialogs.on(name, [&](QDialog& d) {
                opened = d.objectName();
                d.show();
                QCoreApplication::processEvents();
                auto* e = d.findChild<QLineEdit*>(field);
                // A missing, hidden or read-only field is left alone. The save then stores no new
                // value, and the count at the end shows it.
                if (e && e->isVisibleTo(&d) && !e->isReadOnly())
                    typeInto(e, value);
                QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("BtnSave")),
                                  Qt::LeftButton);
                d.close();
                return int(QDialog::Rejected);
            });
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY2(editors.contains(opened), qPrintable(opened));
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("保存成功!")});
        // Exactly one row: 0 would mean the change was lost, 2 that it reached more rows than the
        // one edited.
        QCOMPARE(countWhere(db(), table, column, value), 1);
    }

    // 时段特价: a special price typed into the grid is stored by 保存.
    void specialPriceSaved()
    {
        const QString before =
            db().scalar(QStringLiteral("SELECT ItemCode FROM CY_PushItem WHERE Price = 18"))
                .toString();
        // No row may carry the price 18 beforehand, so the single match at the end can only come
        // from the cell typed into.
        QVERIFY(before.isEmpty());
        app->prompt.clear();
        openModal(QStringLiteral("grpPushItem"), [&](QDialog& d) {
            auto* grid = d.findChild<DbGrid*>(QStringLiteral("DataGrid"));
            QVERIFY(grid && grid->model()->rowCount() > 0);
            QVERIFY(typeInCell(grid, 0, QStringLiteral("Price"), QStringLiteral("18")));
            QTest::mouseClick(d.findChild<QToolButton*>(QStringLiteral("BtnSave")),
                              Qt::LeftButton);
        });
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CY_PushItem WHERE Price = 18"))
                     .toInt(),
                 1);
    }

    // 项目配料: a changed quantity of an ingredient is saved for the item's recipe.
    void recipeSaved()
    {
        app->prompt.clear();
        openModal(QStringLiteral("grpDishNum"), [&](QDialog& d) {
            auto* tv = d.findChild<QTreeWidget*>(QStringLiteral("tv"));
            // The search covers every level of the tree. Exactly one hit is required because the
            // click below goes to the first one.
            const QList<QTreeWidgetItem*> snacks =
                tv->findItems(QStringLiteral("小吃"), Qt::MatchExactly | Qt::MatchRecursive);
            QCOMPARE(snacks.size(), 1);
            QTest::mouseClick(tv->viewport(), Qt::LeftButton, {},
                              tv->visualItemRect(snacks.first()).center());
            auto* items = d.findChild<DbGrid*>(QStringLiteral("ItemGrid"));
            // Moves the item grid's dataset to XC002. The recipe grid is then expected to show the
            // one ingredient line of that item.
            QVERIFY(items->dataset()->locate(QStringLiteral("DishSN"), QStringLiteral("XC002")));
            auto* recipe = d.findChild<DbGrid*>(QStringLiteral("DatumGrid"));
            QCOMPARE(recipe->model()->rowCount(), 1);
            typeInto(d.findChild<QLineEdit*>(QStringLiteral("EdtMatchNum")),
                     QStringLiteral("0.25"));
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("SpeedButton3")),
                              Qt::LeftButton);
        });
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("保存成功!")});
        QSqlQuery q = db().query(QStringLiteral("SELECT MatchNum, KeyUnitName FROM CY_DishDatum"
                                                " WHERE ItemID = 'XC002' AND GoodsID = 'CF001'"));
        QVERIFY(q.next());
        // Both sides are turned into Money, so the comparison is one of amounts and not of how the
        // database writes 0.25.
        QCOMPARE(Money::fromVariant(q.value(0)), Money::fromString(QStringLiteral("0.25")));
        QCOMPARE(q.value(1).toString(), QStringLiteral("公斤"));
        // A second row would mean the save added a line beside the old one instead of changing it.
        QVERIFY(!q.next());
    }

    // 技师级别提成: a new level, named in the grid, is stored by 保存.
    void waiterLevelSaved()
    {
        auto* w = openDocked<TFrmPub_UntRightMain>(QStringLiteral("grpWaiterlevelRule"));
        QVERIFY(w);
        QCOMPARE(countWhere(db(), QStringLiteral("SN_WaiterLevel"),
                            QStringLiteral("WaiterLevelName"), QStringLiteral("路测级")),
                 0);
        app->prompt.clear();
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SpeedButton4")),
                          Qt::LeftButton);
        auto* grid = w->findChild<DbGrid*>(QStringLiteral("LevelGrid"));
        // After the add button the dataset's current row is taken as the new level, so its
        // position is asked for rather than assumed to be the last.
        QVERIFY(typeInCell(grid, grid->dataset()->row(), QStringLiteral("WaiterLevelName"),
                           QStringLiteral("路测级")));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SpeedButton5")),
                          Qt::LeftButton);
        // This window saves without a success message, so any recorded text here counts as a
        // failure.
        QVERIFY2(app->prompt.entries.isEmpty(), qPrintable(app->prompt.texts().join(" | ")));
        QCOMPARE(countWhere(db(), QStringLiteral("SN_WaiterLevel"),
                            QStringLiteral("WaiterLevelName"), QStringLiteral("路测级")),
                 1);
    }

    // 营业场所: a module renamed in the grid is stored by 保存.
    void moduleRenamed()
    {
        // Kept outside the lambda because the grid can't be asked for the module any more once the
        // dialog has closed.
        QString code;
        app->prompt.clear();
        openModal(QStringLiteral("btnVersion"), [&](QDialog& d) {
            auto* grid = d.findChild<DbGrid*>(QStringLiteral("MuKuaiGrid"));
            QVERIFY(grid && grid->model()->rowCount() > 0);
            QVERIFY(typeInCell(grid, 0, QStringLiteral("BuziTypeName"), QStringLiteral("路测场所")));
            // typeInCell made row 0 current, so this reads the key of the module just renamed. The
            // query below looks the row up by that key and not by its new name.
            code = grid->dataset()->text(QStringLiteral("BusinessType"));
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BtnSave")),
                              Qt::LeftButton);
        });
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(db().scalar(QStringLiteral("SELECT BuziTypeName FROM Sys_BuziType"
                                            " WHERE BusinessType = :c"),
                             {{QStringLiteral("c"), code}})
                     .toString(),
                 QStringLiteral("路测场所"));
    }

    // 数据备份: the typed file name lands in the backup folder as a whole database.
    void backupWritten()
    {
        auto* w = openDocked<TFrmPub_UntRightMain>(QStringLiteral("btnDataBase"));
        QVERIFY(w);
        app->prompt.clear();
        typeInto(w->findChild<QLineEdit*>(QStringLiteral("edtBackUpDirFile")),
                 QStringLiteral("road.dat"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SpeedButton3")),
                          Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("数据库备份成功!")});
        QFile file(QDir(app->programDir()).filePath(QStringLiteral("backup/road.dat")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A SQLite file starts with "SQLite format 3" and a PostgreSQL custom-format dump with
        // "PGDMP", so the check holds for either database.
        const QByteArray head = file.read(16);
        QVERIFY2(head.startsWith("SQLite format 3") || head.startsWith("PGDMP"), head.constData());
        // A file of 4096 bytes or less fails even with the right signature, so a backup that
        // stopped after its first bytes doesn't pass.
        QVERIFY(file.size() > 4096);
    }

    // 清机: one module's business data of one demo day goes; the other modules' stay.
    void clearingRemovesOneModulesDay()
    {
        // Module and day are taken from the data, so the case doesn't depend on which days the
        // demo fills. The ordering makes it pick the earliest day and lowest module code on every
        // run.
        QSqlQuery first = db().query(QStringLiteral(
            "SELECT MokuanID, BusinessDate FROM CY_BuyDish WHERE BusinessDate <> ''"
            " ORDER BY BusinessDate, MokuanID"));
        QVERIFY2(first.next(), "the demo has no order lines");
        const QString module = first.value(0).toString().trimmed();
        // The first ten characters are the yyyy-MM-dd part, so a time after it would not disturb
        // the parsing.
        const QDate day = QDate::fromString(first.value(1).toString().left(10), Qt::ISODate);
        const Params where{{QStringLiteral("m"), module},
                           {QStringLiteral("d"), day.toString(Qt::ISODate)}};
        // Only the operator changes between the two uses: "=" counts the chosen module's lines of
        // that day, "<>" those of the other modules on the same day.
        const auto lines = [&](const QString& op) {
            return db().scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE MokuanID ") +
                                   op + QStringLiteral(" :m AND BusinessDate = :d"),
                               where)
                .toInt();
        };
        const int others = lines(QStringLiteral("<>"));
        QVERIFY(lines(QStringLiteral("=")) > 0);
        auto* w = openDocked<TFrmSys_ClearData>(QStringLiteral("btnClearData"));
        QVERIFY(w);
        // Works the drop-down in its steps: open it, move its dataset to the module, then take the
        // current row as the choice.
        w->EdtBuziID->ButtonClick();
        QVERIFY(w->qryBuziType.locate(QStringLiteral("BusinessType"), module));
        w->EdtBuziID->dropDown()->choose();
        // Both ends of the period get the same day, which limits the clearing to that one day.
        for (QDateEdit* e : {w->EdtStartDate_1, w->EdtEndDate_1}) {
            e->setFocus();
            // Digits go where the year is selected, as after a click on it; with the
            // cursor merely placed there they are refused.
            e->setSelectedSection(QDateTimeEdit::YearSection);
            // The eight digits run through the sections, four for the year and two each for month
            // and day. The comparison below shows that they landed there.
            QTest::keyClicks(e, day.toString(QStringLiteral("yyyyMMdd")));
            QCOMPARE(e->date(), day);
        }
        app->prompt.clear();
        // The answer is set before the click because the confirmation is asked while the click is
        // still being handled.
        app->prompt.answer(true);
        QTest::mouseClick(w->btnClear, Qt::LeftButton);
        // Only the last message is compared, since the confirmation question comes before it.
        QCOMPARE(app->prompt.last(), QStringLiteral("清机结束!"));
        QCOMPARE(lines(QStringLiteral("=")), 0);
        QCOMPARE(lines(QStringLiteral("<>")), others);
    }

    // 个性设置: the operator's new password is the one the next login takes.
    void ownPasswordChanged()
    {
        app->prompt.clear();
        openModal(QStringLiteral("btnPersonInfo"), [&](QDialog& d) {
            // The old password is the one initTestCase gave the operator, so this case relies on
            // none before it having changed it.
            QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("EdtOldPassWord")), "bo");
            QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("EdtNewPassWord")), "road2");
            QTest::keyClicks(d.findChild<QLineEdit*>(QStringLiteral("EdtConfimPassWord")),
                             "road2");
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BtnModPassword")),
                              Qt::LeftButton);
        });
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("操作成功!")});
        // The old password must be refused as well as the new one taken. Trying only "road2" would
        // not show that "bo" stopped working.
        for (const char* password : {"bo", "road2"}) {
            app->prompt.clear();
            TFrmCardLogo login(app->ctx());
            login.show();
            QTest::keyClicks(login.EdtCardNo, QStringLiteral("9100"));
            QTest::keyClicks(login.EdtPassWord, QString::fromLatin1(password));
            QTest::keyClick(login.EdtPassWord, Qt::Key_Return);
            // Both sides are yes or no: for "bo" not accepted and not equal to "road2" give false
            // and false, for "road2" both are true. A login dialog that was never accepted keeps
            // the result Rejected.
            QCOMPARE(login.result() == QDialog::Accepted, qstrcmp(password, "road2") == 0);
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; without
// it the class would have no meta-object through which Qt Test finds the slots.
KORVANE_TEST_CLASS(TstBackofficeRoad)
#include "tst_backofficeroad.moc"
