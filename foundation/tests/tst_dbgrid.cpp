/*
 * Drives a DbGrid bound to a Dataset through its model, header and selection, then checks three
 * places: what the view shows, what the dataset holds and what the table stores. QTest calls init
 * before each test function and each data row, so a case starts from a newly created T_GridRow
 * with rows a, b and c, and cleanup takes everything down again. Edits enter through the model's
 * setData or a cell editor, reach the dataset's current row, and get to the database on a post.
 * The footer and amount-range cases create tables, datasets and grids of their own on the same
 * connection.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTest>

using namespace korvane;

// The grid over a small table of its own, so the cases do not depend on any subsystem.
class TstDbGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Keeps a pointer to the Db inside app, and grid is handed a raw pointer to this dataset, so
    // the three have to be released in the order grid, ds, app.
    std::unique_ptr<Dataset> ds;
    std::unique_ptr<DbGrid> grid;

    // Opens the dataset on all three rows in key order, so view rows 0, 1 and 2 are a, b and c
    // until a header click sorts them. Name and Flag pass false as their fourth column value and
    // take edits; K leaves that value at its default, and the model refuses to write it.
    void openGrid()
    {
        ds = std::make_unique<Dataset>(&app->branch());
        ds->setUpdateTarget(QStringLiteral("T_GridRow"), {QStringLiteral("K")});
        ds->open(QStringLiteral("SELECT K, Name, Flag FROM T_GridRow ORDER BY K"));
        grid = std::make_unique<DbGrid>();
        grid->setDataset(
            ds.get(), {{QStringLiteral("K"), QStringLiteral("键")},
                       {QStringLiteral("Name"), QStringLiteral("名称"), GridColumn::Text, false},
                       {QStringLiteral("Flag"), QStringLiteral("标志"), GridColumn::Check, false}});
    }
    // Queries the table directly instead of asking the dataset, so a value still waiting in an
    // unposted edit does not show up here. The column name is put into the SQL text because a name
    // cannot be a bound parameter; the key is bound.
    QString stored(const QString& key, const QString& field)
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT %1 FROM T_GridRow WHERE K = :k").arg(field),
                    {{QStringLiteral("k"), key}})
            .toString();
    }

private Q_SLOTS:
    // The table must exist and be filled before openGrid, since the dataset reads its rows when it
    // is opened.
    void init()
    {
        app = std::make_unique<test::TestApp>(false);
        app->start();
        Db& db = app->branch();
        db.exec(QStringLiteral("CREATE TABLE T_GridRow (K VARCHAR(10) NOT NULL PRIMARY KEY,"
                               " Name VARCHAR(20), Flag CHAR(1))"));
        const QStringList rows = {QStringLiteral("a|赵|n"), QStringLiteral("b|钱|y"),
                                  QStringLiteral("c|孙|n")};
        for (const QString& r : rows) {
            // "b|钱|y" gives K = b, Name = 钱 and Flag = y, so b is the one row that starts out
            // ticked.
            const QStringList f = r.split(u'|');
            db.exec(QStringLiteral("INSERT INTO T_GridRow (K, Name, Flag) VALUES (:k, :n, :f)"),
                    {{QStringLiteral("k"), f[0]},
                     {QStringLiteral("n"), f[1]},
                     {QStringLiteral("f"), f[2]}});
        }
        openGrid();
    }
    void cleanup()
    {
        // Users go before what they use: the grid points at the dataset, and the dataset at the
        // application's database.
        grid.reset();
        ds.reset();
        app.reset();
    }

    void currentRowFollowsBothWays()
    {
        // Binding alone already gives the grid a current cell on the dataset's first row.
        QCOMPARE(grid->currentIndex().row(), 0);
        grid->setCurrentIndex(grid->model()->index(2, 1));
        QCOMPARE(ds->text(QStringLiteral("K")), QString("c"));
        ds->setRow(1);
        QCOMPARE(grid->currentIndex().row(), 1);
        // Reopening the dataset puts the view back on the dataset's row.
        ds->refresh();
        QCOMPARE(grid->currentIndex().row(), ds->row());
    }

    // Header clicks: ascending, descending, none; the dataset row stays the one shown.
    void headerCyclesSortAndKeepsRow()
    {
        // The query already returns a, b, c, so the first click changes only the indicator and the
        // second one reverses the rows. Record a then sits at view row 2 while the dataset still
        // reads K = a, which shows that sorting moves the view and not the record.
        ds->setRow(0); // "a"
        QHeaderView* header = grid->horizontalHeader();
        // Reads column 0 through the view's model, so the string gives the order on screen and not
        // the dataset's.
        auto keys = [&] {
            QStringList k;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                k << grid->model()->index(r, 0).data().toString();
            return k.join(u',');
        };
        Q_EMIT header->sectionClicked(0);
        QCOMPARE(keys(), QString("a,b,c"));
        QVERIFY(header->isSortIndicatorShown());
        Q_EMIT header->sectionClicked(0);
        QCOMPARE(keys(), QString("c,b,a"));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(ds->text(QStringLiteral("K")), QString("a"));
        Q_EMIT header->sectionClicked(0);
        QCOMPARE(keys(), QString("a,b,c"));
        QVERIFY(!header->isSortIndicatorShown());
        // Picking a row in the sorted view moves the dataset to that record.
        Q_EMIT header->sectionClicked(0);
        // The third click cleared the sort, so two more are needed to get back to descending. View
        // row 0 is then c, and selecting it has to be translated to c's record, not to the
        // dataset's first one.
        Q_EMIT header->sectionClicked(0);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(ds->text(QStringLiteral("K")), QString("c"));
    }

    // The column names here must match the QFETCH names in the test function. Both tick cases
    // carry a check state as an int under CheckStateRole and expect the y or n code that ends up
    // in the field.
    void editsWriteIntoDataset_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << 0 << 1 << int(Qt::EditRole) << QVariant("周") << "Name"
                              << "周";
        QTest::newRow("tick") << 0 << 2 << int(Qt::CheckStateRole) << QVariant(int(Qt::Checked))
                              << "Flag"
                              << "y";
        QTest::newRow("untick") << 1 << 2 << int(Qt::CheckStateRole) << QVariant(int(Qt::Unchecked))
                                << "Flag"
                                << "n";
    }
    void editsWriteIntoDataset()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The key is read before the edit, so the stored value can still be looked up after the
        // grid has moved elsewhere.
        const QString key = grid->model()->index(row, 0).data().toString();
        // Makes sure the case has something to change: a starts with Flag n for the tick, b with y
        // for the untick. Without it a setData that did nothing could pass.
        QVERIFY(stored(key, field) != expected);
        QVERIFY(grid->model()->setData(grid->model()->index(row, column), value, role));
        QCOMPARE(ds->state(), Dataset::State::Edit);
        // setData on a row other than the current one moves the dataset there first; the untick
        // case edits row 1 while the dataset stands on row 0.
        QCOMPARE(ds->text(QStringLiteral("K")), key);
        QCOMPARE(ds->text(field), expected);
        const QVariant shown = grid->model()->index(row, column).data(role);
        if (role == Qt::EditRole)
            QCOMPARE(shown.toString(), expected);
        else
            QCOMPARE(shown.toInt(), value.toInt());
        // Moving to another row posts the edit, as a bound grid does.
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(stored(key, field), expected);
    }

    void readOnlyColumnAndValidatorRefuse()
    {
        QVERIFY(!grid->model()->setData(grid->model()->index(0, 0), "z", Qt::EditRole));
        QString refused;
        // The validator gets the field name and the proposed value, and returning false makes
        // setData fail. The dataset is still in Browse afterwards, so a refused value does not
        // leave an edit open.
        grid->setCellValidator([&](const QString& field, const QVariant& v) {
            refused = field + u'=' + v.toString();
            return false;
        });
        QVERIFY(!grid->model()->setData(grid->model()->index(0, 1), "长名", Qt::EditRole));
        QCOMPARE(refused, QString("Name=长名"));
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(ds->text(QStringLiteral("Name")), QString("赵"));
    }

    // A row that cannot be posted keeps the grid on it and tells the window why.
    void failedPostStaysOnRow()
    {
        QStringList errors;
        grid->setErrorHandler([&](const QString& m) { errors << m; });
        QVERIFY(grid->model()->setData(grid->model()->index(0, 1), "周", Qt::EditRole));
        // Deletes the record behind the dataset's back, so the pending update of a has no row left
        // to change and the post fails.
        app->branch().exec(QStringLiteral("DELETE FROM T_GridRow WHERE K = 'a'"));
        grid->setCurrentIndex(grid->model()->index(2, 1));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(ds->row(), 0);
        // The dataset's row is right at once, but the view may be put back only later;
        // QTRY_COMPARE keeps the event loop running until it is.
        QTRY_COMPARE(grid->currentIndex().row(), 0);
    }

    // Footers are worked out again as rows are read, edited and removed.
    void footersFollowRows()
    {
        Db& db = app->branch();
        db.exec(QStringLiteral("CREATE TABLE T_GridSum (K VARCHAR(10) NOT NULL PRIMARY KEY,"
                               " Amount NUMERIC(18,4), Cnt INTEGER)"));
        for (const auto& [k, a, n] :
             {std::tuple{"a", "0.1", 1}, std::tuple{"b", "0.2", 2}, std::tuple{"c", "10.005", 3}})
            db.exec(QStringLiteral("INSERT INTO T_GridSum VALUES (:k, :a, :n)"),
                    {{QStringLiteral("k"), QString::fromLatin1(k)},
                     {QStringLiteral("a"), QString::fromLatin1(a)},
                     {QStringLiteral("n"), n}});
        // Declared before the grid so that it is destroyed after it, as the grid holds a pointer
        // to it.
        Dataset sums(&db);
        sums.setUpdateTarget(QStringLiteral("T_GridSum"), {QStringLiteral("K")});
        sums.open(QStringLiteral("SELECT K, Amount, Cnt FROM T_GridSum ORDER BY K"));
        DbGrid g;
        g.setDataset(&sums,
                     {{QStringLiteral("K"), QStringLiteral("键")},
                      {QStringLiteral("Amount"), QStringLiteral("金额"), GridColumn::Money, false},
                      {QStringLiteral("Cnt"), QStringLiteral("数量"), GridColumn::Integer}});
        // The window has not been shown yet, so isVisible would be false for any bar; isHidden
        // tells whether the bar itself is hidden.
        QVERIFY(!g.footerBar() || g.footerBar()->isHidden());
        g.setFooter(QStringLiteral("K"), {GridFooter::Count, QStringLiteral("笔数:")});
        g.setFooter(QStringLiteral("Amount"), {GridFooter::Sum});
        g.setFooter(QStringLiteral("Cnt"), {GridFooter::Sum});
        DatasetModel* m = g.datasetModel();
        QCOMPARE(m->footerText(0), QString("笔数:3"));
        // Ten-thousandths are kept while adding; SQLite's floating point does not leak.
        QCOMPARE(m->footerText(1), QString("10.31"));
        // The amounts add up to 0.1 + 0.2 + 10.005 = 10.305, shown to two places as 10.31; the
        // counts give 1 + 2 + 3 = 6.
        QCOMPARE(m->footerText(2), QString("6"));
        g.resize(400, 300);
        g.show();
        QVERIFY(g.footerBar() && g.footerBar()->isVisible());
        QVERIFY(g.footerBar()->geometry().top() >= g.viewport()->geometry().bottom());

        int changes = 0;
        connect(m, &DatasetModel::footersChanged, this, [&] { ++changes; });
        // Replacing 0.1 by 5 gives 5 + 0.2 + 10.005 = 15.205, shown as 15.21 while the edit is
        // still unposted.
        QVERIFY(m->setData(m->index(0, 1), QStringLiteral("5"), Qt::EditRole));
        QCOMPARE(m->footerText(1), QString("15.21"));
        QVERIFY(changes > 0);
        sums.post();
        // The edit left the dataset on a, so a is the row removed. What remains is two rows, 0.2 +
        // 10.005 = 10.205 shown as 10.21, and 2 + 3 = 5.
        sums.remove();
        QCOMPARE(m->footerText(0), QString("笔数:2"));
        QCOMPARE(m->footerText(1), QString("10.21"));
        QCOMPARE(m->footerText(2), QString("5"));
    }

    // An amount no money column holds is refused with the range message and never enters
    // the row; a row holding one anyway shows it as it is, its sum says why it has none.
    void amountBeyondRange()
    {
        Db& db = app->branch();
        db.exec(QStringLiteral("CREATE TABLE T_GridBig (K VARCHAR(10) NOT NULL PRIMARY KEY, Amount NUMERIC(18,4))"));
        db.exec(QStringLiteral("INSERT INTO T_GridBig VALUES ('a', 1)"));
        Dataset rows(&db);
        rows.setUpdateTarget(QStringLiteral("T_GridBig"), {QStringLiteral("K")});
        rows.open(QStringLiteral("SELECT K, Amount FROM T_GridBig ORDER BY K"));
        DbGrid g;
        QStringList errors;
        g.setErrorHandler([&](const QString& m) { errors << m; });
        g.setDataset(&rows, {{QStringLiteral("K"), QStringLiteral("键")},
                             {QStringLiteral("Amount"), QStringLiteral("金额"), GridColumn::Money, false}});
        g.setFooter(QStringLiteral("Amount"), {GridFooter::Sum});
        DatasetModel* m = g.datasetModel();
        // The figure has 15 digits before the point, while NUMERIC(18,4) leaves room for 18 - 4 =
        // 14.
        QVERIFY(!m->setData(m->index(0, 1), QStringLiteral("922337203685477"), Qt::EditRole));
        QCOMPARE(errors, QStringList{MoneyOutOfRange::text()});
        QCOMPARE(rows.state(), Dataset::State::Browse);
        QCOMPARE(rows.money(QStringLiteral("Amount")), Money::fromInt(1));
        rows.edit();
        // Writing to the dataset directly goes round the model's check, which is how a row comes
        // to hold such an amount here.
        rows.setValue(QStringLiteral("Amount"), QStringLiteral("922337203685477"));
        QCOMPARE(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QString("922337203685477"));
        QCOMPARE(m->footerText(1), MoneyOutOfRange::text());
        // Drops the oversized amount, so it is never posted.
        rows.cancel();
    }

    // A pick-list column shows the caption of the stored code and stores only codes.
    void pickListColumn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("expected");
        // Row a starts with n. An accepted entry must therefore turn it into y, and a refused one
        // must leave n both in the row and in the table.
        QTest::newRow("code") << "y" << true << "y";
        QTest::newRow("caption stands for its code") << "启用" << true << "y";
        QTest::newRow("not in the list") << "x" << false << "n";
        QTest::newRow("empty is no code") << "" << false << "n";
    }
    void pickListColumn()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, expected);
        const CodeItems states{{QStringLiteral("启用"), QStringLiteral("y")},
                               {QStringLiteral("停用"), QStringLiteral("n")}};
        app->branch().exec(QStringLiteral("UPDATE T_GridRow SET Flag = 'q' WHERE K = 'c'"));
        // The update went straight to the table, so the dataset has to read it again before the
        // grid can show q.
        ds->refresh();
        // Binding again replaces the column set: Flag is now model column 1, where it was column 2
        // in openGrid.
        grid->setDataset(ds.get(), {{QStringLiteral("K"), QStringLiteral("键")},
                                    {QStringLiteral("Flag"), QStringLiteral("状态"),
                                     GridColumn::Pick, false, 2, states}});
        QAbstractItemModel* m = grid->model();
        QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("停用"));
        QCOMPARE(m->data(m->index(0, 1), Qt::EditRole).toString(), QString("n"));
        // A code the list does not know is shown as it is stored.
        QCOMPARE(m->data(m->index(2, 1)).toString(), QString("q"));
        QCOMPARE(m->setData(m->index(0, 1), typed, Qt::EditRole), taken);
        // Runs for the refused entries too, where no edit is open and the stored code stays n.
        ds->post();
        QCOMPARE(stored(QStringLiteral("a"), QStringLiteral("Flag")), expected);
    }

    // The drop-down lists the captions and choosing one stores its code.
    void pickListEditor()
    {
        const CodeItems ops{{QStringLiteral("赠送"), QStringLiteral("Give")},
                            {QStringLiteral("减少"), QStringLiteral("Cancel")},
                            {QStringLiteral("销售"), QStringLiteral("Sale")}};
        app->branch().exec(QStringLiteral("UPDATE T_GridRow SET Name = 'Give'"));
        ds->refresh();
        grid->setDataset(ds.get(), {{QStringLiteral("K"), QStringLiteral("键")},
                                    {QStringLiteral("Name"), QStringLiteral("绑定操作"),
                                     GridColumn::Pick, false, 2, ops}});
        grid->resize(400, 300);
        grid->show();
        const QModelIndex cell = grid->model()->index(1, 1);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        // An item view makes its cell editors children of the viewport, so the combo box is looked
        // up there by object name.
        auto* combo = grid->viewport()->findChild<QComboBox*>(QStringLiteral("PickList"));
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QStringLiteral("销售"));
        QCOMPARE(combo->currentText(), QStringLiteral("赠送"));
        combo->setCurrentIndex(2);
        // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so
        // the signal is sent by hand. The code reaches the dataset at that moment, before any
        // post.
        Q_EMIT combo->activated(2);
        QCOMPARE(ds->text(QStringLiteral("Name")), QString("Sale"));
        QCOMPARE(grid->model()->data(cell).toString(), QStringLiteral("销售"));
        ds->post();
        QCOMPARE(stored(QStringLiteral("b"), QStringLiteral("Name")), QString("Sale"));
    }

    // Moving off an edited row lets the window post it its own way.
    void rowPosterPostsTheLeftRow()
    {
        int posted = 0;
        // With a poster set, the posting is left to this function, so it has to call post itself
        // once it has added its own values.
        grid->setRowPoster([&] {
            ++posted;
            ds->setValue(QStringLiteral("Flag"), QStringLiteral("y"));
            ds->post();
        });
        grid->setCurrentIndex(grid->model()->index(1, 1));
        // Going from a to b with nothing edited does not call the poster; only the later move off
        // the changed row b does.
        QCOMPARE(posted, 0);
        QVERIFY(grid->model()->setData(grid->model()->index(1, 1), "吴", Qt::EditRole));
        grid->setCurrentIndex(grid->model()->index(2, 1));
        QCOMPARE(posted, 1);
        QCOMPARE(ds->row(), 2);
        QCOMPARE(stored(QStringLiteral("b"), QStringLiteral("Name")), QStringLiteral("吴"));
        QCOMPARE(stored(QStringLiteral("b"), QStringLiteral("Flag")), QString("y"));
    }
};

KORVANE_TEST_CLASS(TstDbGrid)
#include "tst_dbgrid.moc"
