/*
 * Tests the system-parameters window and the SystemParamsLogic that loads and saves its rows in
 * CY_Config and Sys_System. Some tests work the controls and press save, others call the logic
 * directly, and both kinds read the stored rows back with SQL. The central rules are that a save
 * is written completely or not at all, that venue-wide keys of the CY row are copied into the
 * other rows, and that two offices saving different keys do not undo each other. Every test gets
 * its own TestApp from init.
 */
#include "ConfigTestHelp.h"
#include "Race.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/SystemParams.h"
#include "ui/FieldBinder.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace korvane;

// The system-parameters window over a new venue's rows (every module active).
class TstSystemParams : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Table and field are spliced into the SQL, since identifiers cannot be bound, and the module
    // code is bound. The result is converted to text, so NULL and an empty string look alike; the
    // picture tests query directly and use isNull instead.
    QString stored(const QString& table, const QString& code, const QString& field)
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE MokuanID = :m").arg(field, table),
                    {{QStringLiteral("m"), code}})
            .toString();
    }
    QString config(const QString& code, const QString& field)
    {
        return stored("CY_Config", code, field);
    }

    // Every bound control of the window by name, with what it shows.
    static QMap<QString, QString> snapshot(TFrmZel_System& w)
    {
        // The map keeps one entry for each object name, so two controls with the same name would
        // hide one another here.
        QMap<QString, QString> s;
        for (RadioGroup* g : w.findChildren<RadioGroup*>())
            s.insert(g->objectName(), g->code());
        for (QCheckBox* c : w.findChildren<QCheckBox*>())
            s.insert(c->objectName(), c->isChecked() ? "y" : "n");
        for (QComboBox* c : w.findChildren<QComboBox*>())
            s.insert(c->objectName(), c->currentData().toString());
        // A spin box owns an inner line edit that findChildren also returns. It is left out
        // because it is not a field of its own.
        for (QLineEdit* e : w.findChildren<QLineEdit*>())
            if (!e->objectName().isEmpty() && !e->parent()->inherits("QAbstractSpinBox"))
                s.insert(e->objectName(), e->text());
        return s;
    }
    static QByteArray jpeg(QColor color)
    {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(color);
        QByteArray bytes;
        // The buffer writes straight into bytes, which is declared first so that it outlives the
        // buffer.
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPG");
        return bytes;
    }
    void click(TFrmZel_System& w) { QTest::mouseClick(w.BtnSave, Qt::LeftButton); }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The save refuses a blank venue name, so a known one is stored before any window loads
        // it.
        app->branch().exec("UPDATE Sys_System SET HotelName = '云泉温泉'");
    }
    void cleanup() { app.reset(); }

    // Every radio group, check box, list and box of every page is changed, saved and read
    // back by a window opened afresh; the stored values are the codes.
    void everyPageRoundTrips()
    {
        // Held by pointer so that this window can be destroyed before the second one opens.
        auto win = std::make_unique<TFrmZel_System>(app->ctx());
        win->show();
        const QMap<QString, QString> before = snapshot(*win);
        // Guards against an empty search: if findChildren matched nothing, the loops below would
        // pass without testing anything.
        QVERIFY(before.size() > 150);
        int n = 0;
        for (RadioGroup* g : win->findChildren<RadioGroup*>()) {
            const int at = g->buttons().indexOf(g->button(g->code()));
            // Moves to the next button and wraps at the end: in a group of three with index 2
            // selected, (2 + 1) % 3 gives 0. A group with a single button could not change and
            // would fail the comparison below.
            g->buttons()[(at + 1) % g->buttons().size()]->click();
        }
        for (QCheckBox* c : win->findChildren<QCheckBox*>())
            c->setChecked(!c->isChecked());
        // Takes the last entry, so a list that already stands on its last entry would not change
        // and would be reported below.
        for (QComboBox* c : win->findChildren<QComboBox*>())
            c->setCurrentIndex(c->count() - 1);
        // The branches go from special to general: times and the venue name need particular
        // values, right-aligned edits are treated as numbers, and other named edits get a numbered
        // text. Numbers stay between 3 and 7, since 3 + n % 5 with n = 7 gives 5. The times are
        // typed without a leading zero to test that they are normalised.
        for (QLineEdit* e : win->findChildren<QLineEdit*>()) {
            const QString name = e->objectName();
            if (name.startsWith("EdtStartTime"))
                e->setText("8:30");
            else if (name.startsWith("EdtEndTime"))
                e->setText("7:05");
            else if (name == "EdtHotelName")
                e->setText("云泉温泉度假村");
            else if (e->alignment() & Qt::AlignRight)
                e->setText(QString::number(3 + n++ % 5));
            else if (!name.isEmpty())
                e->setText("注" + QString::number(n++));
        }
        click(*win);
        QCOMPARE(app->prompt.texts(), QStringList({"保存成功!"}));
        // Taken after the save, so it includes anything the save itself reformatted. The second
        // window has to show exactly this.
        const QMap<QString, QString> saved = snapshot(*win);
        // Every control must differ from its first state; one that kept its value would prove
        // nothing about being stored. The message names the control.
        for (auto it = saved.begin(); it != saved.end(); ++it)
            QVERIFY2(it.value() != before.value(it.key()),
                     qPrintable(it.key() + ": " + it.value()));
        // With the first window gone, the second can take its values from nowhere but the stored
        // rows.
        win.reset();

        TFrmZel_System again(app->ctx());
        again.show();
        QCOMPARE(snapshot(again), saved);
        // What is stored are the codes, and times in their one form.
        QCOMPARE(config("SN", "DayStartTime"), QString("08:30"));
        // The window was given 7:05, and the stored form has two digits for the hour.
        QCOMPARE(config("DT", "DayEndTime"), QString("07:05"));
        QCOMPARE(config("MZ", "isInputCardHao"), QString("s"));
        QCOMPARE(config("SN", "TeJiaFlag"), QString("y"));
        QCOMPARE(config("SN", "isJsTcZJEAgio"), QString("1"));
        QCOMPARE(config("CY", "isBillFormat"), QString("1"));
        QCOMPARE(config("JSF", "IsDefaultLtAgio"), QString("1"));
        QCOMPARE(config("CY", "VisualCardCom"), QString("com4"));
        QCOMPARE(stored("Sys_System", "CY", "IcCardType"), QString("1"));
        QCOMPARE(stored("Sys_System", "CY", "isLsMemberInFd"), QString("k"));
        QCOMPARE(stored("Sys_System", "CY", "HotelName"), QString("云泉温泉度假村"));
    }

    // The card, kitchen and visual-card keys of the CY row reach the nine other rows;
    // pictures go to the rows other than KF; isPrintWithDl is set outside CY.
    void venueKeysCopiedIntoEveryRow()
    {
        config::SystemParamsLogic logic(app->branch());
        logic.open();
        Dataset& cy = logic.config("CY");
        cy.edit();
        cy.setValue("isCardUseLimit", "y");
        cy.setValue("isCardUseLimitTimes", 3);
        cy.setValue("CardMoneyLimitHintCash", QVariant::fromValue(Money::fromString("12.5")));
        cy.setValue("isBillFormat", "2");
        cy.setValue("PdaPrintTime", 15);
        cy.setValue("VisualCardCom", "com3");
        cy.setValue("CardFoot7", "谢谢光临");
        cy.setValue("isPrintWithDl", "n");
        Dataset& sn = logic.config("SN");
        sn.edit();
        // SN gets its own value for a venue-wide key and for a module key in the same edit. The
        // first is overwritten by the y from CY, while the second survives as 07:00 and does not
        // reach MZ, which stays at 06:00.
        sn.setValue("isCardUseLimit", "n");
        sn.setValue("DayStartTime", "07:00");
        const QByteArray logo = jpeg(Qt::red);
        // The picture is handed over apart from the datasets, and save spreads it over the rows.
        logic.setNewLogo(logo);
        logic.save();
        for (const QString& code : config::venueCopyTargets()) {
            QCOMPARE(config(code, "isCardUseLimit"), QString("y"));
            QCOMPARE(config(code, "isCardUseLimitTimes").toInt(), 3);
            // Compared as Money, so the way the database formats the amount does not matter.
            QCOMPARE(Money::fromString(config(code, "CardMoneyLimitHintCash")),
                     Money::fromString("12.5"));
            QCOMPARE(config(code, "isBillFormat"), QString("2"));
            QCOMPARE(config(code, "PdaPrintTime").toInt(), 15);
            QCOMPARE(config(code, "VisualCardCom"), QString("com3"));
            QCOMPARE(config(code, "CardFoot7"), QString("谢谢光临"));
            // This key is not copied. CY was given n, yet the other rows hold y, because the save
            // sets it there whatever CY says.
            QCOMPARE(config(code, "isPrintWithDl"), QString("y"));
        }
        QCOMPARE(config("CY", "isPrintWithDl"), QString("n"));
        QCOMPARE(config("SN", "DayStartTime"), QString("07:00"));
        QCOMPARE(config("MZ", "DayStartTime"), QString("06:00"));
        // The logo must arrive byte for byte, without being encoded again.
        for (const QString& code : config::tabModuleCodes())
            QCOMPARE(
                app->branch()
                    .scalar("SELECT SoftLogoImg FROM CY_Config WHERE MokuanID = :m", {{"m", code}})
                    .toByteArray(),
                logo);
        QVERIFY(app->branch()
                    .scalar("SELECT SoftLogoImg FROM CY_Config WHERE MokuanID = 'KF'")
                    .isNull());
    }

    // The last column is the start time expected in the row afterwards. An accepted entry is
    // stored as two-digit hours and minutes, so 8:30 and 08:30:15 both become 08:30. A refused
    // entry leaves the initial 06:00.
    void businessDayTimes_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("one-digit hour") << "8:30"
                                        << "05:59"
                                        << "保存成功!"
                                        << "08:30";
        QTest::newRow("seconds") << "08:30:15"
                                 << "05:59"
                                 << "保存成功!"
                                 << "08:30";
        QTest::newRow("hour 25") << "25:00"
                                 << "05:59"
                                 << "温泉水疗营业日开始时间设置不正确!"
                                 << "06:00";
        QTest::newRow("empty") << ""
                               << "05:59"
                               << "温泉水疗营业日开始时间设置不正确!"
                               << "06:00";
        QTest::newRow("full stop") << "8.30"
                                   << "05:59"
                                   << "温泉水疗营业日开始时间设置不正确!"
                                   << "06:00";
        // The start time is valid here but is still not stored, because the refused end time stops
        // the whole save.
        QTest::newRow("bad end") << "08:00"
                                 << "24:00"
                                 << "温泉水疗营业日结束时间设置不正确!"
                                 << "06:00";
    }
    // A bad time stops the save before anything is written, the other rows included.
    void businessDayTimes()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        // This local hides the member function of the same name for the rest of the test, so rows
        // are read through config.
        QFETCH(QString, stored);
        TFrmZel_System win(app->ctx());
        win.show();
        win.findChild<QLineEdit*>("EdtStartTime_SN")->setText(start);
        win.findChild<QLineEdit*>("EdtEndTime_SN")->setText(end);
        // A change in another module's row, which shows whether a refused time in SN also holds
        // back CY.
        win.findChild<QCheckBox*>("chkisPrintZSC_CY")->setChecked(true);
        click(win);
        QCOMPARE(app->prompt.texts(), QStringList({message}));
        QCOMPARE(config("SN", "DayStartTime"), stored);
        QCOMPARE(config("CY", "isPrintZSC"), QString(message == "保存成功!" ? "y" : "n"));
    }

    // A stopped module has no tab and its times are not checked; its row still gets the
    // venue-wide keys. An empty venue name is refused.
    void stoppedModuleAndName()
    {
        // The module is stopped before the window is created, so the window sees that state from
        // its start.
        app->branch().exec("UPDATE Sys_BuziType SET isStop = 'y' WHERE BusinessType = 'MZ'");
        app->branch().exec(
            "UPDATE Sys_BuziType SET BuziTypeName = '水会' WHERE BusinessType = 'SN'");
        // This is no valid time, so the later save can succeed only if the times of stopped
        // modules are skipped. It must also come through that save unchanged.
        app->branch().exec("UPDATE CY_Config SET DayStartTime = 'x' WHERE MokuanID = 'MZ'");
        TFrmZel_System win(app->ctx());
        win.show();
        QVERIFY(!win.pgcMain->isTabVisible(win.pgcMain->indexOf(win.moduleTabs.value("MZ"))));
        QCOMPARE(win.pgcMain->tabText(win.pgcMain->indexOf(win.moduleTabs.value("SN"))),
                 QString("水会"));
        win.findChild<QCheckBox*>("chkisPrintToCF")->setChecked(true);
        // Two spaces have to count as an empty name.
        win.EdtHotelName->setText("  ");
        click(win);
        QCOMPARE(app->prompt.texts(), QStringList({"注册公司名称不能为空!"}));
        win.EdtHotelName->setText("云泉");
        click(win);
        // Prompts pile up in the list, and the refusal is still its first entry, so the newest one
        // is compared.
        QCOMPARE(app->prompt.texts().last(), QString("保存成功!"));
        QCOMPARE(config("MZ", "isPrintToCF"), QString("y"));
        QCOMPARE(config("MZ", "DayStartTime"), QString("x"));
    }

    // Two back offices open the parameters; A saves first, then B. B writes only what it
    // changed, so A's keys stay; a key both changed is refused to B, whose whole save
    // is then left unwritten and still pending for another try.
    void twoBackOffices_data()
    {
        // A key is written as a row code and a field joined by a full stop; the code Sys means the
        // row of Sys_System instead of one in CY_Config.
        QTest::addColumn<QString>("aKey"); // "CODE.Field"
        QTest::addColumn<QString>("aValue");
        QTest::addColumn<QString>("bKey");
        QTest::addColumn<QString>("bValue");
        QTest::addColumn<bool>("bSaved");
        QTest::newRow("different rows") << "SN.DayStartTime"
                                        << "07:00"
                                        << "MZ.isPrintZSC"
                                        << "y" << true;
        QTest::newRow("one row, different keys") << "SN.isPrintZSC"
                                                 << "y"
                                                 << "SN.DayEndTime"
                                                 << "04:30" << true;
        // The save of A also writes com2 into the SN row, the row B changes next. B's copy of that
        // row is out of date by then, but the keys differ, so B must still succeed.
        QTest::newRow("a venue-wide key, then a module key") << "CY.VisualCardCom"
                                                             << "com2"
                                                             << "SN.isPrintZSC"
                                                             << "y" << true;
        // The reverse case: B's venue-wide key is copied into the SN row that A has changed in the
        // meantime, and A's value there must survive.
        QTest::newRow("a module key, then a venue-wide key") << "SN.isPrintZSC"
                                                             << "y"
                                                             << "CY.isCardUseLimit"
                                                             << "y" << true;
        QTest::newRow("the venue name, then a module key") << "Sys.HotelName"
                                                           << "云泉二号"
                                                           << "QP.isAutoClear"
                                                           << "y" << true;
        // Both offices loaded the same start time, and A has replaced it before B saves. B would
        // overwrite a value it has never seen, so it is refused.
        QTest::newRow("the same key") << "SN.DayStartTime"
                                      << "07:00"
                                      << "SN.DayStartTime"
                                      << "08:00" << false;
        QTest::newRow("the same venue-wide key") << "CY.VisualCardCom"
                                                 << "com2"
                                                 << "CY.VisualCardCom"
                                                 << "com3" << false;
    }
    void twoBackOffices()
    {
        QFETCH(QString, aKey);
        QFETCH(QString, aValue);
        QFETCH(QString, bKey);
        QFETCH(QString, bValue);
        QFETCH(bool, bSaved);
        Db other;
        // A second connection to the same database plays the other back office.
        other.open(app->databases().branch());
        config::SystemParamsLogic a(app->branch()), b(other);
        // Both offices load before either saves, so B works from old values when its turn comes.
        // Opening b after the save of a would remove the conflict under test.
        a.open();
        b.open();
        const auto change = [](config::SystemParamsLogic& office, const QString& key,
                               const QString& value) {
            // Splits at the full stop: SN.DayStartTime gives the row SN and the field
            // DayStartTime.
            const QString code = key.section(u'.', 0, 0);
            Dataset& row = code == u"Sys" ? office.qrySystem : office.config(code);
            row.edit();
            row.setValue(key.section(u'.', 1), value);
        };
        // What a key holds: for a venue-wide key, in every row it is copied into.
        const auto holds = [&](const QString& key) {
            const QString code = key.section(u'.', 0, 0), field = key.section(u'.', 1);
            if (code == u"Sys")
                return stored("Sys_System", "CY", field);
            QStringList values{config(code, field)};
            if (config::venueWideKeys().contains(field))
                for (const QString& target : config::venueCopyTargets())
                    values << config(target, field);
            // Equal values collapse into one, so com2 in every row yields just com2. A single
            // differing row would yield something like com2|com3, which matches no expected value.
            values.removeDuplicates();
            return values.join(u'|');
        };
        const QString bBefore = holds(bKey);
        change(a, aKey, aValue);
        a.save();
        change(b, bKey, bValue);
        bool saved = true;
        // A refusal arrives as a DbError. It is turned into a flag so that the stored rows and the
        // pending edit can still be examined.
        try {
            b.save();
        } catch (const DbError& e) {
            qInfo("refused: %s", qPrintable(e.message()));
            saved = false;
        }
        QCOMPARE(saved, bSaved);
        if (aKey != bKey)
            QCOMPARE(holds(aKey), aValue);
        // If B was saved, its value is stored. If it was refused on the key A had changed, A's
        // value stays, such as 07:00 against B's 08:00; on another key, the value from before both
        // saves would stay.
        QCOMPARE(holds(bKey), bSaved ? bValue : aKey == bKey ? aValue : bBefore);
        if (!bSaved) {
            const QString code = bKey.section(u'.', 0, 0);
            // The refused value is still in B's open edit, so nothing has to be typed again.
            QVERIFY(b.config(code).isEditing());
            QCOMPARE(b.config(code).text(bKey.section(u'.', 1)), bValue);
        }
    }

    // Two back offices save at the same moment, each its own key of one row: neither
    // key is lost, round after round.
    void twoBackOfficesAtOnce()
    {
        constexpr int rounds = 20;
        // Each round and station has its own time: round 3 gives 03:15 for station 0 and 03:45 for
        // station 1. With 20 rounds the hour never wraps at 24, so a value left over from an
        // earlier round is always noticed.
        const auto time = [](int round, int station) {
            return QStringLiteral("%1:%2")
                .arg(round % 24, 2, 10, QChar(u'0'))
                .arg(station == 0 ? 15 : 45);
        };
        int lost = 0;
        const QList<QStringList> results =
            test::Race(app->databases().branch(), 2)
                .run(
                    rounds,
                    [&](Db& own, int station, int round) {
                        // A new logic object is opened in every round, so each station loads the
                        // row as the last round left it and then changes one key.
                        config::SystemParamsLogic office(own);
                        office.open();
                        Dataset& sn = office.config("SN");
                        sn.edit();
                        sn.setValue(station == 0 ? "DayStartTime" : "DayEndTime",
                                    time(round, station));
                        office.save();
                        return QStringLiteral("saved");
                    },
                    {},
                    [&](int round) {
                        // Both keys are checked, since a save that wrote back the whole row could
                        // restore the other station's old time.
                        if (config("SN", "DayStartTime") != time(round, 0) ||
                            config("SN", "DayEndTime") != time(round, 1))
                            ++lost;
                    });
        // Two stations over 20 rounds have to report 40 saves. Without this count, a refused save
        // would show up merely as a lost key.
        QCOMPARE(test::Race::count(results, "saved"), 2 * rounds);
        QCOMPARE(lost, 0);
    }

    // One row that cannot be written leaves every row as it was, and says so.
    void failedSaveWritesNothing()
    {
        TFrmZel_System win(app->ctx());
        win.show();
        win.findChild<QLineEdit*>("EdtStartTime_SN")->setText("09:00");
        // A venue-wide key, so the save has to write it into the JSF row too, which is the row
        // made to fail next.
        win.findChild<QCheckBox*>("chkisPrintToCF")->setChecked(true);
        test::refuseWrites(app->branch(), "CY_Config", "UPDATE", "MokuanID", "JSF");
        click(win);
        QCOMPARE(app->prompt.texts(), QStringList({"保存失败!"}));
        QCOMPARE(config("SN", "DayStartTime"), QString("06:00"));
        QCOMPARE(config("CY", "isPrintToCF"), QString("n"));
        // A successful save sets this key to y outside CY, so the n shows that the automatic
        // changes were undone as well.
        QCOMPARE(config("SN", "isPrintWithDl"), QString("n"));
        // The operator's input is still there for the next try, and that try writes it.
        QCOMPARE(win.findChild<QLineEdit*>("EdtStartTime_SN")->text(), QString("09:00"));
        // Removes the trigger that refuseWrites installed, so the name has to match the one built
        // there. SQLite drops a trigger by name alone, while the other driver also needs the
        // table.
        app->branch().exec(app->branch().driver() == DbDriver::Sqlite
                               ? "DROP TRIGGER kv_refuse_cy_config_update"
                               : "DROP TRIGGER kv_refuse_cy_config_update ON CY_Config");
        // The same window saves again without any new input, so what reaches the rows is the input
        // kept from the failed attempt.
        click(win);
        QCOMPARE(app->prompt.texts().last(), QString("保存成功!"));
        QCOMPARE(config("SN", "DayStartTime"), QString("09:00"));
        QCOMPARE(config("JSF", "isPrintToCF"), QString("y"));
    }

    // Pictures: a loaded logo goes into the nine rows on save; clearing the cover and
    // closing without saving changes nothing.
    void pictures()
    {
        const QString file = QDir(app->programDir()).filePath("logo.jpg");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jpeg(Qt::blue));
        // Closing flushes the picture to disk before the window reads it.
        f.close();
        // No WHERE clause, so every row gets a cover, KF included. The last check of this test
        // depends on that.
        app->branch().exec("UPDATE CY_Config SET SoftCoverImg = :c", {{"c", jpeg(Qt::green)}});
        {
            // The inner block destroys this window before the next one opens, so the cleared cover
            // cannot carry over.
            TFrmZel_System win(app->ctx());
            win.show();
            QVERIFY(!win.SoftCoverImg->pixmap().isNull());
            // Despite its name this handler clears the cover picture. The logo is untouched, as
            // the second window shows by calling it after loading a logo and still storing that
            // logo.
            win.btnClearLogoImgClick();
            QVERIFY(win.SoftCoverImg->pixmap().isNull());
            win.close();
        }
        QVERIFY(!app->branch()
                     .scalar("SELECT SoftCoverImg FROM CY_Config WHERE MokuanID = 'SN'")
                     .isNull());
        TFrmZel_System win(app->ctx());
        win.show();
        // Replaces the question for a file with a fixed answer, so that the test does not wait for
        // an operator. The lambda holds file by reference, which works because file is declared
        // earlier in the same function and outlives the window.
        win.choosePicture = [&](const QString&) { return file; };
        QTest::mouseClick(win.btnLogoImg, Qt::LeftButton);
        QVERIFY(!win.SoftLogoImg->pixmap().isNull());
        win.btnClearLogoImgClick();
        click(win);
        QCOMPARE(app->prompt.texts(), QStringList({"保存成功!"}));
        // Ten rows exist and KF takes no pictures, which leaves nine with the new logo and nine
        // without a cover.
        QCOMPARE(app->branch()
                     .scalar("SELECT COUNT(*) FROM CY_Config WHERE SoftLogoImg IS NOT NULL")
                     .toInt(),
                 9);
        QCOMPARE(app->branch()
                     .scalar("SELECT COUNT(*) FROM CY_Config WHERE SoftCoverImg IS NULL")
                     .toInt(),
                 9);
        // KF keeps its green cover, so clearing a picture skips that row just as loading one does.
        QVERIFY(!app->branch()
                     .scalar("SELECT SoftCoverImg FROM CY_Config WHERE MokuanID = 'KF'")
                     .isNull());
    }

    void screenshot()
    {
        TFrmZel_System win(app->ctx());
        // Clears any maximised state first, so that the size set next is the one the window really
        // has.
        win.setWindowState(Qt::WindowNoState);
        win.resize(1280, 800);
        win.show();
        QVERIFY(test::saveScreenshot(&win, "system-params-venue"));
        win.pgcMain->setCurrentWidget(win.moduleTabs.value("SN"));
        QVERIFY(test::saveScreenshot(&win, "system-params"));
        win.pgcMain->setCurrentWidget(win.moduleTabs.value("MZ"));
        // Index 1 is the second inner page of the module.
        win.innerPages.value("MZ")->setCurrentIndex(1);
        QVERIFY(test::saveScreenshot(&win, "system-params-mz-page2"));
        win.pgcMain->setCurrentWidget(win.moduleTabs.value("XMB"));
        QVERIFY(test::saveScreenshot(&win, "system-params-xmb"));
        win.pgcMain->setCurrentWidget(win.findChild<QWidget*>("tbCpPrint"));
        QVERIFY(test::saveScreenshot(&win, "system-params-kitchen"));
        win.pgcMain->setCurrentWidget(win.findChild<QWidget*>("tbLogo"));
        QVERIFY(test::saveScreenshot(&win, "system-params-logo"));
        // No page needs more room than the window was given.
        QCOMPARE(win.size(), QSize(1280, 800));
    }
};

KORVANE_TEST_CLASS(TstSystemParams)
#include "tst_systemparams.moc"
