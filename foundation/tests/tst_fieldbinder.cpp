/*
 * Checks that FieldBinder keeps seven controls and the current row of a dataset in step in both
 * directions. Opening, moving, refreshing, cancelling and closing push values into the controls; a
 * change in a control puts the dataset into edit, and post then writes it to the table. The init
 * slot builds database, dataset, widgets and binder in that order, and cleanup takes them down in
 * reverse. Tests read the controls through shown() and the table through stored(), so what is
 * displayed and what is saved are checked apart.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace korvane;

// Bound controls over a small table of their own: two rows whose values differ in every
// column, so a control that fails to follow the row shows.
class TstFieldBinder : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<Dataset> ds;
    std::unique_ptr<QWidget> form;
    std::unique_ptr<FieldBinder> binder;
    // These plain pointers belong to the form through Qt's parent relation. They dangle after
    // cleanup until init sets them again.
    QLineEdit* name = nullptr;
    QLineEdit* amount = nullptr;
    QLineEdit* count = nullptr;
    QDateEdit* day = nullptr;
    QCheckBox* flag = nullptr;
    QComboBox* kind = nullptr;
    RadioGroup* mode = nullptr;

    // Asks the database directly, past the dataset, so a value that was never posted is not
    // mistaken for a saved one. The column is pasted into the SQL because a bound parameter cannot
    // stand for a column name; the key is bound.
    QString stored(const QString& key, const QString& field)
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT %1 FROM T_BindRow WHERE K = :k").arg(field),
                    {{QStringLiteral("k"), key}})
            .toString();
    }
    // Joins the seven controls into one string so that a single comparison covers the row. The
    // combo gives its label and the radio group its code: row b ends in 项目技师|2.
    QString shown()
    {
        return QStringList({name->text(), amount->text(), count->text(),
                            day->date().toString(QStringLiteral("yyyy-MM-dd")),
                            flag->isChecked() ? QStringLiteral("y") : QStringLiteral("n"),
                            kind->currentText(), mode->code()})
            .join(u'|');
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(false);
        app->start();
        Db& db = app->branch();
        // Amount keeps four decimals although its box displays two, and the date is plain text in
        // ISO form.
        db.exec(QStringLiteral("CREATE TABLE T_BindRow (K VARCHAR(10) NOT NULL PRIMARY KEY,"
                               " Name VARCHAR(20), Amount NUMERIC(18,4), Cnt INTEGER,"
                               " D VARCHAR(10), Flag CHAR(1), Kind VARCHAR(2), Mode VARCHAR(1))"));
        db.exec(QStringLiteral("INSERT INTO T_BindRow VALUES ('a', '赵', 12.5, 3, '2024-05-01',"
                               " 'y', 'DL', '1')"));
        db.exec(QStringLiteral("INSERT INTO T_BindRow VALUES ('b', '钱', 0.1, 0, '2024-06-30',"
                               " 'n', 'XM', '2')"));
        ds = std::make_unique<Dataset>(&db);
        // Names the table and key that post uses to find the row it updates.
        ds->setUpdateTarget(QStringLiteral("T_BindRow"), {QStringLiteral("K")});
        // The ordering makes a the current row after opening and b the next one, which the tests
        // rely on.
        ds->open(QStringLiteral("SELECT * FROM T_BindRow ORDER BY K"));

        form = std::make_unique<QWidget>();
        name = new QLineEdit(form.get());
        amount = new QLineEdit(form.get());
        count = new QLineEdit(form.get());
        day = new QDateEdit(form.get());
        flag = new QCheckBox(QStringLiteral("停用"), form.get());
        kind = new QComboBox(form.get());
        // Pairs are label and stored code, so index 0 stands for DL and index 1 for XM.
        fillCodeCombo(kind, {{QStringLiteral("项目队列"), QStringLiteral("DL")},
                             {QStringLiteral("项目技师"), QStringLiteral("XM")}});
        mode = new RadioGroup(QStringLiteral("模式"),
                              {{QStringLiteral("不采用"), QStringLiteral("0")},
                               {QStringLiteral("接触式"), QStringLiteral("1")},
                               {QStringLiteral("感应式"), QStringLiteral("2")}},
                              form.get());
        // The dataset is already open on row a when the controls are bound, and the tests expect
        // that row in them without any further step.
        binder = std::make_unique<FieldBinder>(ds.get());
        // The limit of 20 matches the width of the Name column.
        binder->bindText(name, QStringLiteral("Name"), 20);
        binder->bindMoney(amount, QStringLiteral("Amount"));
        binder->bindInteger(count, QStringLiteral("Cnt"));
        binder->bindDate(day, QStringLiteral("D"));
        binder->bindCheck(flag, QStringLiteral("Flag"));
        binder->bindCombo(kind, QStringLiteral("Kind"));
        binder->bindRadio(mode, QStringLiteral("Mode"));
    }
    // The binder works on both the form's controls and the dataset, and the dataset uses the app's
    // database, so the one that depends goes before what it depends on.
    void cleanup()
    {
        binder.reset();
        form.reset();
        ds.reset();
        app.reset();
    }

    // Showing a row, moving, re-reading and closing never put the dataset into edit.
    void controlsFollowTheRow()
    {
        // Stored 12.5 is displayed as 12.50, and the code DL as its label.
        QCOMPARE(shown(), QString("赵|12.50|3|2024-05-01|y|项目队列|1"));
        ds->next();
        QCOMPARE(shown(), QString("钱|0.10|0|2024-06-30|n|项目技师|2"));
        // Filling a text box from code raises the same textChanged signal as typing. If the binder
        // took that for user input, merely moving to a row would start an edit.
        QCOMPARE(ds->state(), Dataset::State::Browse);
        ds->refresh();
        // Reading again stays on row b instead of jumping back to the first row.
        QCOMPARE(shown(), QString("钱|0.10|0|2024-06-30|n|项目技师|2"));
        QCOMPARE(ds->state(), Dataset::State::Browse);
        // A value set by code shows in its control.
        ds->edit();
        ds->setValue(QStringLiteral("Mode"), QStringLiteral("0"));
        QCOMPARE(mode->code(), QString("0"));
        ds->cancel();
        QCOMPARE(mode->code(), QString("2"));
        // Without a row the text goes empty and the choices go to none, so nothing of the last row
        // lingers.
        ds->close();
        QCOMPARE(name->text(), QString());
        QCOMPARE(kind->currentIndex(), -1);
        QCOMPARE(mode->code(), QString());
    }

    // The input means something different per control: text for the boxes, an ISO date for the
    // day, y or n for the check, and a position for combo and radio.
    void editsStoreCodes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "name"
                              << "孙"
                              << "Name"
                              << "孙";
        // The third decimal has to reach the table even though a row is displayed with two.
        QTest::newRow("money") << "amount"
                               << "99.125"
                               << "Amount"
                               << "99.125";
        // An emptied amount is saved as zero, not as NULL.
        QTest::newRow("money empty is 0") << "amount"
                                          << ""
                                          << "Amount"
                                          << "0";
        QTest::newRow("integer") << "count"
                                 << "42"
                                 << "Cnt"
                                 << "42";
        QTest::newRow("date") << "day"
                              << "2025-01-31"
                              << "D"
                              << "2025-01-31";
        // Row a starts with y, so n is a real change; setting the value it already has would raise
        // no signal and start no edit.
        QTest::newRow("check off") << "flag"
                                   << "n"
                                   << "Flag"
                                   << "n";
        // Position 1 in the list is saved as its code XM, not as 1 and not as the label.
        QTest::newRow("combo code") << "kind"
                                    << "1"
                                    << "Kind"
                                    << "XM";
        QTest::newRow("radio code") << "mode"
                                    << "2"
                                    << "Mode"
                                    << "2";
    }
    void editsStoreCodes()
    {
        QFETCH(QString, control);
        QFETCH(QString, input);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        if (control == u"name")
            name->setText(input);
        else if (control == u"amount")
            amount->setText(input);
        else if (control == u"count")
            count->setText(input);
        else if (control == u"day")
            day->setDate(QDate::fromString(input, Qt::ISODate));
        else if (control == u"flag")
            flag->setChecked(input == u"y");
        else if (control == u"kind")
            kind->setCurrentIndex(input.toInt());
        else
            QTest::mouseClick(mode->buttons()[input.toInt()], Qt::LeftButton);
        // No test step calls edit(), so the change in the control alone must have put the dataset
        // into this state.
        QCOMPARE(ds->state(), Dataset::State::Edit);
        ds->post();
        const QString got = stored(QStringLiteral("a"), field);
        // Compared as amounts because the database may return the same value with a different
        // number of trailing zeros.
        if (field == u"Amount")
            QCOMPARE(Money::fromString(got), Money::fromString(expected));
        else
            QCOMPARE(got, expected);
    }

    // An amount box takes the largest amount and refuses the key that would go beyond it,
    // so what it shows is what its field keeps.
    void amountBoxStopsAtTheRange()
    {
        amount->clear();
        amount->setFocus();
        // Fourteen digits before the point and four after it use up all 18 digits of
        // NUMERIC(18,4).
        QTest::keyClicks(amount, QStringLiteral("99999999999999.9999"));
        // Tries a fifth decimal at the end. After Home, the next 9 tries a fifteenth digit in
        // front, so both sides of the point are covered.
        QTest::keyClick(amount, Qt::Key_9);
        QTest::keyClick(amount, Qt::Key_Home);
        QTest::keyClick(amount, Qt::Key_9);
        QCOMPARE(amount->text(), QString("99999999999999.9999"));
        ds->post();
        QCOMPARE(Money::fromVariant(
                     app->branch().scalar(QStringLiteral("SELECT Amount FROM T_BindRow WHERE K = 'a'"))),
                 Money::fromString("99999999999999.9999"));
    }

    // Half-typed or wrong numbers write nothing; stored codes that the control does not
    // list show as no choice rather than as some other choice.
    void badInputAndUnknownCodes()
    {
        // Setting text from code gets past a box's input checks, so the binder itself has to
        // reject 12.5x as a whole and not save the leading 12.5.
        amount->setText(QStringLiteral("12.5x"));
        count->setText(QStringLiteral("abc"));
        QCOMPARE(ds->state(), Dataset::State::Browse);
        // Changes the row behind the dataset's back, so the refresh is what brings the unknown
        // codes in.
        app->branch().exec(
            QStringLiteral("UPDATE T_BindRow SET Kind = 'ZZ', Mode = '9' WHERE K = 'a'"));
        ds->refresh();
        QCOMPARE(kind->currentIndex(), -1);
        QCOMPARE(mode->code(), QString());
        // Looks at the buttons too, because an empty code alone would not reveal one that still
        // appears checked.
        for (QRadioButton* b : mode->buttons())
            QVERIFY(!b->isChecked());
        QCOMPARE(ds->state(), Dataset::State::Browse);
    }
};

KORVANE_TEST_CLASS(TstFieldBinder)
#include "tst_fieldbinder.moc"
