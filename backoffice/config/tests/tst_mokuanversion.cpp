/*
 * Tests the two lists of business types in Sys_BuziType, first through BusinessTypes on bare
 * datasets and then through the window with its two grids. Both classes start a new TestApp for
 * each test and insert the same seven rows before anything opens the table, so that the lists find
 * them. Edits wait in the datasets until a save. The tests therefore read the table by SQL beside
 * the datasets, which tells a pending edit from a stored one. Failure is provoked by deleting a
 * row while it is being edited.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/BusinessTypes.h"
#include "backoffice/config/MokuanVersion.h"
#include "ui/DbGrid.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace korvane;

namespace {

// Rows of its own (no seeds), so the choice of rows and their order are visible: show
// orders that disagree with the codes, a function, the two extra rows and a row that
// belongs to neither list.
void insertBusinessTypes(Db& db)
{
    // Each string packs code, name, isMokuan, isStop and ShowOrder. The three "m" rows have orders
    // 2, 1, 3, so they must come out as MZ, SN, CY, where sorting by code would give CY, MZ, SN.
    // ZZZ has order 0 and would stand first in any list that wrongly took it in.
    const QStringList rows = {
        QStringLiteral("SN|温泉水疗|m|n|2"),   QStringLiteral("MZ|沐足推拿|m|y|1"),
        QStringLiteral("CY|中西餐饮|m|n|3"),   QStringLiteral("AKQGL|考勤管理|y|n|1"),
        QStringLiteral("FDSQ|分店申请|n|n|2"), QStringLiteral("FDPD|分店配送|n|n|3"),
        QStringLiteral("ZZZ|其它|n|n|0"),
    };
    for (const QString& r : rows) {
        // The five parts are used by position, so a name must not contain the separator. ShowOrder
        // is bound as a number, the rest as text.
        const QStringList f = r.split(u'|');
        db.exec(QStringLiteral("INSERT INTO Sys_BuziType (BusinessType, BuziTypeName,"
                               " isMokuan, isStop, ShowOrder)"
                               " VALUES (:c, :n, :m, :s, :o)"),
                {{QStringLiteral("c"), f[0]},
                 {QStringLiteral("n"), f[1]},
                 {QStringLiteral("m"), f[2]},
                 {QStringLiteral("s"), f[3]},
                 {QStringLiteral("o"), f[4].toInt()}});
    }
}

// Reads the rows by index in the dataset's own order, so one comparison checks both which rows
// were chosen and how they are sorted. No rows give an empty list.
QStringList columnOf(const Dataset& d, const QString& field)
{
    QStringList r;
    for (int i = 0; i < d.rowCount(); ++i)
        r << d.valueAt(i, field).toString();
    return r;
}

} // namespace

// The lists and the save without the window.
class TstBusinessTypes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // BusinessTypes works on these two datasets from outside, so they must outlive it. They in
    // turn point to the branch database of the app and must go before it.
    std::unique_ptr<Dataset> modules, functions;

    // Asks the table itself, so an edit not yet saved does not show here. A column name cannot be
    // bound as a parameter and is put into the SQL text, so the field must be a fixed name from
    // the test; the code is bound.
    QString stored(const QString& code, const QString& field)
    {
        return app->branch()
            .scalar(
                QStringLiteral("SELECT %1 FROM Sys_BuziType WHERE BusinessType = :c").arg(field),
                {{QStringLiteral("c"), code}})
            .toString();
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(false);
        app->start();
        insertBusinessTypes(app->branch());
        modules = std::make_unique<Dataset>(&app->branch());
        functions = std::make_unique<Dataset>(&app->branch());
    }
    void cleanup()
    {
        // The datasets go first because they were made with a pointer to the app's database.
        modules.reset();
        functions.reset();
        app.reset();
    }

    void lists()
    {
        BusinessTypes types(*modules, *functions);
        types.open();
        // MZ is stopped ("y") and still listed: the stop flag is a value to edit here, not a
        // filter.
        QCOMPARE(columnOf(*modules, "BusinessType"), QStringList({"MZ", "SN", "CY"}));
        // AKQGL has isMokuan "y" while FDSQ and FDPD have "n", and ZZZ with the same "n" is
        // absent. That flag alone therefore does not decide who belongs to this list.
        QCOMPARE(columnOf(*functions, "BusinessType"), QStringList({"AKQGL", "FDSQ", "FDPD"}));
        types.close();
        QVERIFY(!modules->isOpen() && !functions->isOpen());
    }

    void saveWritesBothLists()
    {
        BusinessTypes types(*modules, *functions);
        types.open();
        // locate() makes CY the current row, and edit() and setValue() then work on it. Both
        // datasets are left in edit on purpose, so that save() has to finish the two of them.
        QVERIFY(modules->locate("BusinessType", "CY"));
        modules->edit();
        modules->setValue("BuziTypeName", QStringLiteral("餐厅"));
        modules->setValue("isStop", QStringLiteral("y"));
        QVERIFY(functions->locate("BusinessType", "FDPD"));
        functions->edit();
        functions->setValue("isStop", QStringLiteral("y"));
        QVERIFY(types.tooLongNameCaption().isEmpty());
        types.save();
        QVERIFY(!modules->isEditing() && !functions->isEditing());
        QCOMPARE(stored("CY", "BuziTypeName"), QString("餐厅"));
        QCOMPARE(stored("CY", "isStop"), QString("y"));
        QCOMPARE(stored("FDPD", "isStop"), QString("y"));
        // SN was not edited, so its unchanged flag shows that the stop of CY did not spread to
        // other rows.
        QCOMPARE(stored("SN", "isStop"), QString("n"));
    }

    void saveFailureRaisesAndKeepsTheEdit()
    {
        BusinessTypes types(*modules, *functions);
        types.open();
        // No locate() is needed: after open() the first row, MZ, is current, and it is the one
        // deleted below.
        modules->edit();
        modules->setValue("BuziTypeName", QStringLiteral("足浴"));
        app->branch().exec(QStringLiteral("DELETE FROM Sys_BuziType WHERE BusinessType = 'MZ'"));
        // SQL itself treats an UPDATE that matches no row as a success. The lost row has to be
        // noticed and raised as DbError, or the operator would be told that the save worked.
        QVERIFY_THROWS_EXCEPTION(DbError, types.save());
        // The row stays in edit with the typed name, so a failed save does not cost the operator
        // the input.
        QVERIFY(modules->isEditing());
        QCOMPARE(modules->text("BuziTypeName"), QString("足浴"));
    }

    void tooLongName_data()
    {
        QTest::addColumn<bool>("module");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("caption");
        // Twelve is the last length accepted and gives an empty caption. Thirteen gives the
        // caption of the name column in the list at fault, which differs between the two lists.
        QTest::newRow("module, twelve") << true << 12 << "";
        QTest::newRow("module, thirteen") << true << 13 << "场所名称";
        QTest::newRow("function, thirteen") << false << 13 << "业务类型";
    }
    void tooLongName()
    {
        QFETCH(bool, module);
        QFETCH(int, length);
        QFETCH(QString, caption);
        BusinessTypes types(*modules, *functions);
        types.open();
        Dataset& d = module ? *modules : *functions;
        d.edit();
        // Repeats one Chinese character, so the limit is tested in characters: twelve of them
        // would already be 36 bytes in UTF-8.
        d.setValue("BuziTypeName", QString(length, u'浴'));
        // The row is still in edit at this point, so the check has to see the pending name and not
        // just posted rows.
        QCOMPARE(types.tooLongNameCaption(), caption);
    }
};

KORVANE_TEST_CLASS(TstBusinessTypes)

// The window over the rows of insertBusinessTypes.
class TstMokuanVersion : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Declared after the app, so it is destroyed before it even without cleanup().
    std::unique_ptr<TFrmSys_MokuanVersion> win;

    // Takes the display text from the grid's model, as the operator would read it, from the top
    // row down.
    QStringList column(DbGrid* grid, int c)
    {
        QStringList r;
        for (int i = 0; i < grid->model()->rowCount(); ++i)
            r << grid->model()->index(i, c).data().toString();
        return r;
    }
    QString stored(const QString& code, const QString& field)
    {
        return app->branch()
            .scalar(
                QStringLiteral("SELECT %1 FROM Sys_BuziType WHERE BusinessType = :c").arg(field),
                {{QStringLiteral("c"), code}})
            .toString();
    }
    // The name stands in column 1 of MuKuaiGrid, after the code, but in column 0 of VersionGrid,
    // which shows no code. A name that is not found gives -1.
    int row(DbGrid* grid, const QString& name)
    {
        return int(column(grid, grid == win->MuKuaiGrid ? 1 : 0).indexOf(name));
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(false);
        app->start();
        insertBusinessTypes(app->branch());
        win = std::make_unique<TFrmSys_MokuanVersion>(app->ctx());
        win->show();
    }
    void cleanup()
    {
        win.reset();
        app.reset();
    }

    void lists()
    {
        QCOMPARE(win->windowTitle(), QString("营业场所"));
        QCOMPARE(column(win->MuKuaiGrid, 0), QStringList({"MZ", "SN", "CY"}));
        QCOMPARE(column(win->MuKuaiGrid, 1), QStringList({"沐足推拿", "温泉水疗", "中西餐饮"}));
        // Row 0 is MZ, whose isStop is "y", so its box must be ticked.
        QCOMPARE(win->MuKuaiGrid->model()->index(0, 2).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(column(win->VersionGrid, 0), QStringList({"考勤管理", "分店申请", "分店配送"}));
        QStringList captions;
        // Collects the headers of the first grid and then the second, so the expected list is
        // three captions followed by two.
        for (DbGrid* g : {win->MuKuaiGrid, win->VersionGrid})
            for (int c = 0; c < g->model()->columnCount(); ++c)
                captions << g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(captions,
                 QStringList({"场所代号", "场所名称", "是否停用", "业务类型", "是否停用"}));
        // The code cannot be changed.
        QVERIFY(!(win->MuKuaiGrid->model()->flags(win->MuKuaiGrid->model()->index(0, 0)) &
                  Qt::ItemIsEditable));
    }

    void saveWritesBothGrids()
    {
        QAbstractItemModel* modules = win->MuKuaiGrid->model();
        QAbstractItemModel* functions = win->VersionGrid->model();
        // The row number is looked up before the edit, since the next line changes the name it is
        // found by.
        const int cy = row(win->MuKuaiGrid, QStringLiteral("中西餐饮"));
        QVERIFY(modules->setData(modules->index(cy, 1), QStringLiteral("餐厅"), Qt::EditRole));
        QVERIFY(modules->setData(modules->index(cy, 2), int(Qt::Checked), Qt::CheckStateRole));
        const int fdpd = row(win->VersionGrid, QStringLiteral("分店配送"));
        QVERIFY(
            functions->setData(functions->index(fdpd, 1), int(Qt::Checked), Qt::CheckStateRole));
        // The edits were accepted by the model but the table still has the old name: nothing is
        // written before the click on save.
        QCOMPARE(stored("CY", "BuziTypeName"), QString("中西餐饮"));

        QTest::mouseClick(win->BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"保存成功!"}));
        QCOMPARE(stored("CY", "BuziTypeName"), QString("餐厅"));
        QCOMPARE(stored("CY", "isStop"), QString("y"));
        QCOMPARE(stored("FDPD", "isStop"), QString("y"));
        QCOMPARE(stored("SN", "isStop"), QString("n"));
    }

    void saveFailureReported()
    {
        QAbstractItemModel* modules = win->MuKuaiGrid->model();
        // Row 0 is MZ, the row that is deleted next.
        QVERIFY(modules->setData(modules->index(0, 1), QStringLiteral("足浴"), Qt::EditRole));
        // Another station removed the row meanwhile.
        app->branch().exec(QStringLiteral("DELETE FROM Sys_BuziType WHERE BusinessType = 'MZ'"));
        // The operator sees the message; the log keeps the driver's reason.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("saving the business modules failed: .+"));
        // The expected warning is announced before the click because Qt Test matches only messages
        // that come later, and it fails the test if none comes.
        QTest::mouseClick(win->BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"保存失败!"}));
    }

    // SQLite would store any length; the column holds twelve characters.
    void nameLongerThanTwelveRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("twelve") << QString(12, u'浴') << true;
        QTest::newRow("thirteen") << QString(13, u'浴') << false;
    }
    void nameLongerThanTwelveRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        QAbstractItemModel* functions = win->VersionGrid->model();
        // A long name is refused while it is entered, before any save: setData() returns false and
        // one message appears.
        QCOMPARE(functions->setData(functions->index(0, 0), name, Qt::EditRole), taken);
        // Counted before the click on save, which can add a message of its own.
        QCOMPARE(app->prompt.entries.size(), taken ? 0 : 1);
        if (!taken)
            QCOMPARE(app->prompt.last(), QString("业务类型最多12个字,请改短!"));
        // Saving after a refusal must leave the old name, which shows that the refused text did
        // not stay behind as a pending edit.
        QTest::mouseClick(win->BtnSave, Qt::LeftButton);
        QCOMPARE(stored("AKQGL", "BuziTypeName"), taken ? name : QString("考勤管理"));
    }

    void closingDropsUnsavedEdit()
    {
        QAbstractItemModel* modules = win->MuKuaiGrid->model();
        QVERIFY(modules->setData(modules->index(0, 1), QStringLiteral("足浴"), Qt::EditRole));
        // MZ is stored as stopped, so clearing the box is a real change that could be lost or
        // written.
        QVERIFY(modules->setData(modules->index(0, 2), int(Qt::Unchecked), Qt::CheckStateRole));
        QTest::mouseClick(win->findChild<QPushButton*>(QStringLiteral("BtnExit")), Qt::LeftButton);
        QVERIFY(!win->isVisible());
        // The pending edit is cancelled, not just hidden with the window. The table keeps both old
        // values, and no question is asked on the way.
        QVERIFY(!win->qryMokuan.isEditing());
        QCOMPARE(stored("MZ", "BuziTypeName"), QString("沐足推拿"));
        QCOMPARE(stored("MZ", "isStop"), QString("y"));
        QVERIFY(app->prompt.entries.isEmpty());
    }
};

KORVANE_TEST_CLASS(TstMokuanVersion)
#include "tst_mokuanversion.moc"
