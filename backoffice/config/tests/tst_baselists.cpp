/*
 * Drives the window TFrmCY_Other through its own widgets and checks what reaches the branch
 * database. Before a test, init builds a new TestApp with a fixed clock and a few seed rows. Tests
 * put further rows in the database before they construct the window. They then use type() to fill
 * the edit boxes, click buttons or grid rows, and compare three things: the prompts shown, the
 * state held by w.logic, and the stored rows read with scalar(). Prompts pile up within a test, so
 * texts() is compared with the whole list so far and last() with the newest one.
 */
#include "ConfigTestHelp.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/BaseLists.h"
#include "ui/DbGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace korvane;
using config::BaseList;

class TstBaseLists : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Reads one value as text. An invalid or null value becomes an empty string, which
    // cashierShiftTimes uses to show that no shift was stored, and counts have to be compared as
    // text such as "1".
    QString scalar(const QString& sql, const Params& p = {})
    {
        return app->branch().scalar(sql, p).toString();
    }
    // Types a value into the edit box of a field, as the operator does.
    static void type(TFrmCY_Other& w, BaseList list, const QString& field, const QVariant& value)
    {
        // The checks here return from this helper only. After a failed one the test is marked as
        // failed, but the calling test still runs on to its next line.
        QWidget* box = w.editFor(list, field);
        QVERIFY2(box, qPrintable(field));
        QVERIFY2(box->isEnabled(), qPrintable(field));
        if (auto* e = qobject_cast<QLineEdit*>(box)) {
            // setText would change a read-only box too, so this check is what proves that an
            // operator could type here.
            QVERIFY(!e->isReadOnly());
            e->setText(value.toString());
        } else if (auto* c = qobject_cast<QCheckBox*>(box)) {
            c->setChecked(value.toBool());
        } else if (auto* c = qobject_cast<QComboBox*>(box)) {
            // The value is matched against the item data, which holds the code, and not against
            // the shown text. For "DT" the entry shown as 烧烤吧 is found. A code that is not offered
            // gives -1 and fails on the next line instead of clearing the choice.
            const int i = c->findData(value);
            QVERIFY2(i >= 0, qPrintable(value.toString()));
            c->setCurrentIndex(i);
        }
    }
    // The texts a grid shows in one column, row by row.
    static QStringList shownColumn(TFrmCY_Other& w, BaseList list, const QString& field)
    {
        DatasetModel* m = w.grids.value(list)->datasetModel();
        // Stays -1 when the grid has no column for the field. The row loop then does not run and
        // the result is an empty list, the same as for a grid without rows.
        int column = -1;
        for (int c = 0; c < m->columns().size(); ++c)
            if (m->columns()[c].field == field)
                column = c;
        QStringList r;
        for (int row = 0; column >= 0 && row < m->rowCount(); ++row)
            r << m->data(m->index(row, column)).toString();
        return r;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a data-driven one, so no
    // test sees rows or prompts left by another.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // The time matters to timeCodesAreFree: 09:41:05.120 gives the code 094105120.
        app->clock.set(QDateTime(QDate(2025, 3, 1), QTime(9, 41, 5, 120)));
        Db& db = app->branch();
        // The type 0000 is the root above 00000001. The goods-type list does not show it:
        // renameCascadeAllOrNothing expects one row although two are stored.
        db.exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag, ShowOrder) VALUES "
                "('0000', '酒水', 'YJL', 0)");
        db.exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag, ShowOrder) VALUES "
                "('00000001', '啤酒', 'YJL', 1)");
        // Goods keep a copy of the type's name beside its code, which is why a rename has to be
        // carried over to them.
        db.exec("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName) VALUES "
                "('G1', '青岛', '00000001', '啤酒')");
        // Major categories carry 'DL' in isSystem and minor ones 'XL' with the code of their major
        // in ParentDishTypeSN. A101 therefore hangs below A1.
        db.exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isSystem, ShowOrder) VALUES "
                "('A1', '足疗', 'DL', 1)");
        db.exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isSystem, ParentDishTypeSN, "
                "ShowOrder) VALUES ('A101', '中式', 'XL', 'A1', 1)");
        // D1 belongs directly to the major category A1 and copies both its code and its name, so a
        // recode has to change two columns here.
        db.exec("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, DishTypeName) VALUES "
                "('D1', '足浴', 'A1', '足疗')");
    }
    // The window is a local variable of each test and is destroyed before this runs, so it does
    // not outlive the application whose context it was given.
    void cleanup() { app.reset(); }

    // A rename reaches the goods in the same save; when the save fails, neither the type
    // nor its goods change and the operator hears so.
    void renameCascadeAllOrNothing()
    {
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(1);
        QCOMPARE(w.logic.list(BaseList::GoodsType).rowCount(), 1);
        type(w, BaseList::GoodsType, "GoodsTypeName", "洋酒");
        // Only the update of the type row is refused; the goods row could still be written. The
        // old name on G1 after the failed save therefore shows that the two changes stand or fall
        // together.
        test::refuseWrites(app->branch(), "CK_GoodsType", "UPDATE", "GoodsTypeID", "00000001");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"保存失败!"}));
        QCOMPARE(scalar("SELECT GoodsTypeName FROM CK_Goods WHERE GoodsID = 'G1'"),
                 QString("啤酒"));
        QCOMPARE(scalar("SELECT GoodsTypeName FROM CK_GoodsType WHERE GoodsTypeID = '00000001'"),
                 QString("啤酒"));
        // The entry stays in editing with the typed name, which is what allows the second save
        // below without typing again.
        QVERIFY(w.logic.list(BaseList::GoodsType).isEditing());

        // PostgreSQL names the table when a trigger is dropped, SQLite takes the trigger's name
        // alone.
        const QString drop = app->branch().driver() == DbDriver::Sqlite
                                 ? "DROP TRIGGER kv_refuse_ck_goodstype_update"
                                 : "DROP TRIGGER kv_refuse_ck_goodstype_update ON CK_GoodsType";
        app->branch().exec(drop);
        // The same edit is saved again now that nothing refuses it, and the new name reaches G1 as
        // well.
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QCOMPARE(scalar("SELECT GoodsTypeName FROM CK_Goods WHERE GoodsID = 'G1'"),
                 QString("洋酒"));
    }

    // Recoding a major category moves its minor categories and its items in one save.
    void recodeMajorCategory()
    {
        TFrmCY_Other w(app->ctx());
        w.show();
        // The one row is A101, the minor category of A1, which is the current major category when
        // the window opens.
        QCOMPARE(w.logic.list(BaseList::MinorType).rowCount(), 1);
        // Code and name are both changed before a single save, so the cascade must find the
        // dependent rows by the old code A1 while writing the new values.
        type(w, BaseList::MajorType, "DishTypeSN", "B1");
        type(w, BaseList::MajorType, "DishTypeName", "推拿");
        // This tab has save, add and delete buttons of its own, looked up by name in tabButtons. A
        // successful save with them shows no prompt, unlike BtnSave, which reports 保存成功!.
        QTest::mouseClick(w.tabButtons.value("btnCY_DishType_Save"), Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList());
        QCOMPARE(scalar("SELECT ParentDishTypeSN FROM CY_DishType WHERE DishTypeSN = 'A101'"),
                 QString("B1"));
        // D1 held A1 and 足疗 before the save, so both of its copied columns have followed.
        QCOMPARE(scalar("SELECT DishTypeSN || DishTypeName FROM CY_DishDetail WHERE DishSN = 'D1'"),
                 QString("B1推拿"));
        // Deleting is refused while minor categories or items use it.
        QTest::mouseClick(w.tabButtons.value("btnCY_DishType_Del"), Qt::LeftButton);
        // After the recode both A101 and D1 use B1. The prompt speaks of the minor categories, so
        // their check is the one that answers when both apply.
        QCOMPARE(app->prompt.last(), QString("先删除完该类型下的小类!"));
    }

    // Codes made of the time of day move on past codes already taken.
    void timeCodesAreFree()
    {
        // The clock stands at 09:41:05.120, so these two rows occupy the code of this very moment
        // and the one after it. The search goes 120, 121, 122 and stops at the first free code.
        app->branch().exec("INSERT INTO Sys_Unit (UnitID, UnitName) VALUES ('094105120', '份')");
        app->branch().exec("INSERT INTO Sys_Unit (UnitID, UnitName) VALUES ('094105121', '瓶')");
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(5);
        // The code is given when the entry is added, before it is saved. It has to stay the same
        // through the refused save that follows.
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        QCOMPARE(w.logic.list(BaseList::Unit).text("UnitID"), QString("094105122"));
        // A missing name is refused, but the new entry remains open. The name can then be typed
        // and the entry stored under 094105122.
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"请输入单位名称!"}));
        type(w, BaseList::Unit, "UnitName", "壶");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString("保存成功!"));
        QCOMPARE(scalar("SELECT UnitName FROM Sys_Unit WHERE UnitID = '094105122'"), QString("壶"));
    }

    // Each row gives the greatest existing code, or an empty text for none, and the code that must
    // follow it. The carry is the point of the last two: 00000009 becomes 00000010 and 00000999
    // becomes 00001000, with the width kept at eight digits.
    void barGoodsCodes_data()
    {
        QTest::addColumn<QString>("greatest");
        QTest::addColumn<QString>("next");
        QTest::newRow("first") << ""
                               << "00000001";
        QTest::newRow("0009") << "00000009"
                              << "00000010";
        QTest::newRow("0999") << "00000999"
                              << "00001000";
    }
    void barGoodsCodes()
    {
        QFETCH(QString, greatest);
        QFETCH(QString, next);
        Db& db = app->branch();
        // The seed rows have to go, as 00000001 would otherwise count as an existing code in the
        // "first" row.
        db.exec("DELETE FROM CK_Goods");
        db.exec("DELETE FROM CK_GoodsType");
        if (!greatest.isEmpty())
            db.exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag) VALUES (:c, "
                    "'x', 'YJL')",
                    {{"c", greatest}});
        // Longer codes of the same root are not bar-goods types of this level.
        db.exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag) VALUES "
                "('000099990001', 'y', 'YJL')");
        // Compared as text, 000099990001 is greater than each of the codes under test. A search
        // that did not look at the length would take it as the greatest and miss the expected
        // result.
        QCOMPARE(config::NextBarGoodsTypeCode(db), next);
    }

    // A time may leave out the leading zero but needs a colon, and its minutes must exist: 8:30 is
    // taken, while 8.30 and 17:60 are refused. In "bad end" the start is valid, so the prompt has
    // to come from the check of the end time.
    void cashierShiftTimes_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("colon") << "8:30"
                               << "17:00"
                               << "保存成功!";
        QTest::newRow("full stop") << "8.30"
                                   << "17:00"
                                   << "开始时间输入不正确!";
        QTest::newRow("bad end") << "08:30"
                                 << "17:60"
                                 << "结束时间输入不正确!";
    }
    void cashierShiftTimes()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(10);
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        // The name is filled in so that only the times can cause a refusal.
        type(w, BaseList::BanCi, "BanCiName", "夜宵班");
        type(w, BaseList::BanCi, "StartTime", start);
        type(w, BaseList::BanCi, "EndTime", end);
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({message}));
        // An accepted 8:30 is stored with two digits for the hour as 08:30. After a refusal no row
        // has this name, and the value reads as empty.
        const QString stored = scalar("SELECT StartTime FROM Sys_BanCi WHERE BanCiName = '夜宵班'");
        QCOMPARE(stored, QString(message == "保存成功!" ? "08:30" : ""));
    }

    // The shift list names each shift's module; shifts of KF, of the desk-audit codes and
    // of stopped modules are not listed, and the module box offers the active modules but
    // KF. A module chosen in the box is stored by its code and named in the list at once.
    void cashierShiftModules()
    {
        Db& db = app->branch();
        // The module is stopped before the window is constructed, so both the shift list and the
        // module box must leave it out.
        db.exec("UPDATE Sys_BuziType SET isStop = 'y' WHERE BusinessType = 'QP'");
        db.exec("DELETE FROM Sys_BanCi");
        // One shift for each case: SN and MZ are to be listed, KF is excluded by its code, QP
        // because it was just stopped, and SNJS as a desk-audit code. Three of the five therefore
        // drop out.
        const char* shifts[][3] = {{"B1", "SN", "早班"},
                                   {"B2", "MZ", "晚班"},
                                   {"B3", "KF", "客房班"},
                                   {"B4", "QP", "棋牌班"},
                                   {"B5", "SNJS", "技师班"}};
        for (const auto& r : shifts)
            db.exec("INSERT INTO Sys_BanCi (BanCiID, MokuanID, BanCiName, StartTime, EndTime) "
                    "VALUES (:i, :m, :n, '08:00', '16:00')",
                    {{"i", r[0]}, {"m", r[1]}, {"n", r[2]}});
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(10);
        // The order is checked too. The shift of MZ comes before that of SN although its BanCiID
        // is the greater one, so the list does not simply follow the shift codes.
        QCOMPARE(shownColumn(w, BaseList::BanCi, "MokuanName"),
                 QStringList({"沐足推拿", "温泉水疗"}));
        QCOMPARE(shownColumn(w, BaseList::BanCi, "BanCiName"), QStringList({"晚班", "早班"}));
        // The codes are read from the item data, since the box shows names. The comparison fixes
        // their order as well as which ones are offered.
        QStringList offered;
        for (int i = 0; i < w.EdtBanCiMokuan->count(); ++i)
            offered << w.EdtBanCiMokuan->itemData(i).toString();
        QCOMPARE(offered, QStringList({"SN", "MZ", "CY", "HT", "YH", "XMB", "JSF", "DT"}));

        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        // A new shift starts with the first module offered, and the name shown in the list is
        // filled in for it before anything is chosen.
        QCOMPARE(w.EdtBanCiMokuan->currentData().toString(), QString("SN"));
        QCOMPARE(w.logic.list(BaseList::BanCi).text("MokuanName"), QString("温泉水疗"));
        type(w, BaseList::BanCi, "MokuanID", "DT");
        type(w, BaseList::BanCi, "BanCiName", "夜宵班");
        type(w, BaseList::BanCi, "StartTime", "22:00");
        // The shift runs past midnight: an end of 2:00 after a start of 22:00 must be accepted,
        // and is stored padded as 02:00.
        type(w, BaseList::BanCi, "EndTime", "2:00");
        // The name follows the chosen code while the entry is still unsaved.
        QCOMPARE(w.logic.list(BaseList::BanCi).text("MokuanName"), QString("烧烤吧"));
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"保存成功!"}));
        // The module code and the end time are joined into one text, so one query checks both: DT
        // followed by 02:00.
        QCOMPARE(scalar("SELECT MokuanID || EndTime FROM Sys_BanCi WHERE BanCiName = '夜宵班'"),
                 QString("DT02:00"));
        QVERIFY(shownColumn(w, BaseList::BanCi, "MokuanName").contains("烧烤吧"));
    }

    // Codes the window makes are shown in read-only boxes; the boxes of an empty list
    // take no typing until an entry is added.
    void editBoxes_data()
    {
        // The list travels as an int and is cast back to BaseList in the test. The tab number is
        // the page of pgcLists that holds the list, and the two must match, because btnAdd and
        // BtnSave work on the page that is open.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("codeReadOnly");
        QTest::newRow("goods types") << 1 << int(BaseList::GoodsType) << "GoodsTypeID" << true;
        // Room types and cancel reasons are the two lists here whose code the operator may change.
        QTest::newRow("room types") << 2 << int(BaseList::RoomType) << "DiningRoomSN" << false;
        QTest::newRow("cancel reasons") << 3 << int(BaseList::CancelReason) << "ReasonID" << false;
        QTest::newRow("give reasons") << 4 << int(BaseList::GiveReason) << "GiveReasonID" << true;
        QTest::newRow("units") << 5 << int(BaseList::Unit) << "UnitID" << true;
        QTest::newRow("pass-dish")
            << 6 << int(BaseList::DlProducePart) << "DlProducePartID" << true;
        QTest::newRow("production") << 7 << int(BaseList::ProducePart) << "producePartID" << true;
        QTest::newRow("hand-tag types") << 9 << int(BaseList::HandType) << "HandTypeID" << true;
    }
    void editBoxes()
    {
        QFETCH(int, tab);
        QFETCH(int, list);
        QFETCH(QString, code);
        QFETCH(bool, codeReadOnly);
        const auto l = BaseList(list);
        Db& db = app->branch();
        // Seeded goods types would leave their tab with a current entry and enabled boxes. The
        // test needs each list to start empty.
        db.exec("DELETE FROM CK_Goods");
        db.exec("DELETE FROM CK_GoodsType");
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(tab);
        auto* codeBox = qobject_cast<QLineEdit*>(w.editFor(l, code));
        // The name field differs from list to list, so it is taken from baseListSpec and not from
        // the data row.
        auto* nameBox = qobject_cast<QLineEdit*>(w.editFor(l, config::baseListSpec(l).name));
        QVERIFY(codeBox && nameBox);
        QCOMPARE(codeBox->isReadOnly(), codeReadOnly);
        // Without an entry there is nothing to write into. Adding one is what enables the box.
        QVERIFY(!nameBox->isEnabled());
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        QVERIFY(nameBox->isEnabled());
        // The box has to show the same code that the logic holds for the new entry.
        QCOMPARE(codeBox->text(), w.logic.list(l).text(code));
        // A code is proposed even in the two lists where it may be changed, so the entry can be
        // saved with only a name typed.
        QVERIFY(!codeBox->text().isEmpty());
        type(w, l, config::baseListSpec(l).name, "新的");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"保存成功!"}));
        // Table and column names cannot be bound as parameters, so they are put into the text from
        // the list's own description, while the code is bound as :c.
        QCOMPARE(scalar(QString("SELECT %1 FROM %2 WHERE %3 = :c")
                            .arg(config::baseListSpec(l).name, config::baseListSpec(l).table, code),
                        {{"c", codeBox->text()}}),
                 QString("新的"));
    }

    // Moving to another major category writes the minor category being edited, with its
    // name carried into its items, before the other major's minor categories show.
    void minorEditsWrittenOnScroll()
    {
        Db& db = app->branch();
        // A2 is a second major category without minor ones, and its ShowOrder of 2 puts it in grid
        // row 1.
        db.exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isSystem, ShowOrder) VALUES "
                "('A2', '推拿', 'DL', 2)");
        // This item belongs to the minor category A101 and copies its name, so it shows whether
        // the save on leaving also runs the cascade.
        db.exec("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, DishTypeName) VALUES "
                "('D2', '中式足浴', 'A101', '中式')");
        TFrmCY_Other w(app->ctx());
        w.show();
        type(w, BaseList::MinorType, "DishTypeName", "港式");
        // No save button is pressed. Changing the major category is the only thing that can write
        // the new name 港式.
        w.grids.value(BaseList::MajorType)->selectRow(1);
        QCOMPARE(app->prompt.texts(), QStringList());
        QCOMPARE(scalar("SELECT DishTypeName FROM CY_DishType WHERE DishTypeSN = 'A101'"),
                 QString("港式"));
        QCOMPARE(scalar("SELECT DishTypeName FROM CY_DishDetail WHERE DishSN = 'D2'"),
                 QString("港式"));
        // Zero rows show that the list has moved on to A2; A101 would still be there if it had
        // stayed on A1.
        QCOMPARE(w.logic.list(BaseList::MinorType).rowCount(), 0);
    }

    // Clicking another entry in the list saves the one being edited first, recode
    // cascades included; a save the checks refuse keeps the list on the edited entry.
    void leavingAnEditedEntrySavesIt()
    {
        app->branch().exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isSystem, "
                           "ShowOrder) VALUES ('A2', '推拿', 'DL', 2)");
        TFrmCY_Other w(app->ctx());
        // A definite size before the window is shown gives the grid a layout in which the row can
        // be clicked.
        w.resize(1280, 800);
        w.show();
        type(w, BaseList::MajorType, "DishTypeSN", "B1");
        DbGrid* majors = w.grids.value(BaseList::MajorType);
        // Item views take mouse events on their viewport, and visualRect gives coordinates within
        // it. The click goes to the middle of row 1, which is A2.
        QTest::mouseClick(majors->viewport(), Qt::LeftButton, {},
                          majors->visualRect(majors->model()->index(1, 1)).center());
        QCOMPARE(app->prompt.texts(), QStringList());
        // The move is checked by code: the entry left behind is now B1, and the current one must
        // be the A2 that was clicked.
        QCOMPARE(w.logic.list(BaseList::MajorType).text("DishTypeSN"), QString("A2"));
        QCOMPARE(scalar("SELECT DishTypeSN FROM CY_DishDetail WHERE DishSN = 'D1'"), QString("B1"));
        QCOMPARE(scalar("SELECT ParentDishTypeSN FROM CY_DishType WHERE DishTypeSN = 'A101'"),
                 QString("B1"));

        w.pgcLists->setCurrentIndex(5);
        // The new unit has no name, so the save that the click sets off must be refused. The
        // prompt is the same one BtnSave gives, and the entry stays in editing.
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        DbGrid* units = w.grids.value(BaseList::Unit);
        QTest::mouseClick(units->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(app->prompt.texts(), QStringList({"请输入单位名称!"}));
        QVERIFY(w.logic.list(BaseList::Unit).isEditing());
    }

    // An entry being edited is saved, checks and cascades included, when "新增" is
    // pressed or the list is moved by the program rather than by a click: a recode or a
    // rename reaches what copies it, a missing name is refused and nothing is stored.
    void editedEntrySavedByEveryPath_data()
    {
        // The path column says how the entry is left: "move" selects another row from code,
        // "btnAdd" clicks the common add button, and other values name a button in tabButtons. The
        // check column is a query whose single value must equal the expected text.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("messages");
        // Puts both dependents into one text: the parent code of A101, a slash, then the code and
        // name of D1. After A1 becomes B1 this reads B1/B1足疗, with the name unchanged.
        const QString moved = "SELECT ParentDishTypeSN || '/' || (SELECT DishTypeSN || DishTypeName"
                              " FROM CY_DishDetail WHERE DishSN = 'D1') FROM CY_DishType WHERE"
                              " DishTypeSN = 'A101'";
        QTest::newRow("major recoded, 新增大类")
            << 0 << int(BaseList::MajorType) << "DishTypeSN" << "B1" << "btnCY_DishType_Add"
            << moved << "B1/B1足疗" << QStringList();
        QTest::newRow("major recoded, list moved")
            << 0 << int(BaseList::MajorType) << "DishTypeSN" << "B1" << "move" << moved
            << "B1/B1足疗" << QStringList();
        // The room T1 copies the name of its type R1, so it shows whether a rename was carried
        // over.
        const QString desk = "SELECT DiningRoomName FROM CY_RoomDetail WHERE RoomDetailSN = 'T1'";
        QTest::newRow("room type renamed, 新增") << 2 << int(BaseList::RoomType) << "DiningRoomName"
                                             << "豪华包房" << "btnAdd" << desk << "豪华包房"
                                             << QStringList();
        QTest::newRow("room type renamed, list moved")
            << 2 << int(BaseList::RoomType) << "DiningRoomName" << "豪华包房" << "move" << desk
            << "豪华包房" << QStringList();
        // S1 copies the name of the hand-tag type H1 in the same way.
        const QString tag = "SELECT HandTypeName FROM SN_handBrand WHERE handBrandSN = 'S1'";
        QTest::newRow("hand-tag type renamed, 新增")
            << 9 << int(BaseList::HandType) << "HandTypeName" << "女宾" << "btnAdd" << tag
            << "女宾" << QStringList();
        // A single blank counts as no name. The expected 2/包房 means that there are still just two
        // room types, so the add did not go through, and that R1 kept its old name.
        QTest::newRow("room type without name, 新增")
            << 2 << int(BaseList::RoomType) << "DiningRoomName" << " " << "btnAdd"
            << "SELECT COUNT(*) || '/' || (SELECT DiningRoomName FROM CY_DiningRoom WHERE"
               " DiningRoomSN = 'R1') FROM CY_DiningRoom"
            << "2/包房"
            << QStringList{"请输入房台床位类型名!"};
    }
    void editedEntrySavedByEveryPath()
    {
        QFETCH(int, tab);
        QFETCH(int, list);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, path);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QFETCH(QStringList, messages);
        Db& db = app->branch();
        // Each list gets a second entry, since "move" selects row 1 and must have somewhere to go.
        // The same rows are inserted whichever list the data row tests.
        db.exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isSystem, ShowOrder) VALUES "
                "('A2', '推拿', 'DL', 2)");
        db.exec("INSERT INTO CY_DiningRoom (DiningRoomSN, DiningRoomName, ShowOrder) VALUES "
                "('R1', '包房', 1), ('R2', '大厅', 2)");
        db.exec("INSERT INTO CY_RoomDetail (RoomDetailSN, DiningRoomSN, DiningRoomName) VALUES "
                "('T1', 'R1', '包房')");
        db.exec("INSERT INTO SN_HandType (HandTypeID, HandTypeName) VALUES ('H1', '男宾'), "
                "('H2', '贵宾')");
        db.exec("INSERT INTO SN_handBrand (handBrandSN, handBrandName, HandTypeID, HandTypeName)"
                " VALUES ('S1', '001', 'H1', '男宾')");
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(tab);
        const auto l = BaseList(list);
        type(w, l, field, value);
        // Typing alone has to put the list into editing; otherwise there would be nothing to save
        // on leaving and the test would prove little.
        QVERIFY(w.logic.list(l).isEditing());
        if (path == u"move")
            w.grids.value(l)->selectRow(1);
        else if (path == u"btnAdd")
            QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        else
            QTest::mouseClick(w.tabButtons.value(path), Qt::LeftButton);
        // Saving on the way out is silent when it succeeds, so the list of prompts is empty except
        // where the name is refused.
        QCOMPARE(app->prompt.texts(), messages);
        QCOMPARE(scalar(check), expected);
    }

    // The minor categories' and the notes' frames name the entry they belong to.
    void detailCaptions()
    {
        app->branch().exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isSystem, "
                           "ShowOrder) VALUES ('A2', '推拿', 'DL', 2)");
        app->branch().exec(
            "INSERT INTO CY_DishMemoType (DishMemoTypeID, DishMemoTypeName) VALUES ('M1', '口味')");
        TFrmCY_Other w(app->ctx());
        w.show();
        // The caption is the name of the current entry followed by a fixed text, here 足疗 and 的小类.
        QCOMPARE(w.grpMinorType->title(), QString("足疗的小类"));
        QCOMPARE(w.grpMemo->title(), QString("口味的具体做法"));
        w.grids.value(BaseList::MajorType)->selectRow(1);
        QCOMPARE(w.grpMinorType->title(), QString("推拿的小类"));
        QCOMPARE(w.logic.list(BaseList::MinorType).rowCount(), 0);
        // A2 has no minor categories, so the boxes for them must be disabled after the move.
        QVERIFY(!w.editFor(BaseList::MinorType, "DishTypeName")->isEnabled());
        // Nothing is saved after this line: the caption follows the name as it is typed, not as it
        // is stored.
        type(w, BaseList::MajorType, "DishTypeName", "按摩");
        QCOMPARE(w.grpMinorType->title(), QString("按摩的小类"));
    }

    // A production department has a warehouse of its own, renamed with it.
    void productionDepartmentWarehouse()
    {
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(7);
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        // The code is kept because the department's warehouse is stored under the same one.
        const QString code = w.logic.list(BaseList::ProducePart).text("producePartID");
        type(w, BaseList::ProducePart, "producePartName", "厨房");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        // The name and the flag are read together, so 厨房y means a warehouse named 厨房 with
        // isProducePartCK set to y.
        QCOMPARE(
            scalar(
                "SELECT WarehouseName || isProducePartCK FROM CK_Warehouse WHERE WarehouseID = :c",
                {{"c", code}}),
            QString("厨房y"));
        type(w, BaseList::ProducePart, "producePartName", "西厨");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(
            scalar("SELECT WarehouseName FROM CK_Warehouse WHERE WarehouseID = :c", {{"c", code}}),
            QString("西厨"));
        // The second save must rename the existing warehouse. A count of 2 would mean that it had
        // added another.
        QCOMPARE(scalar("SELECT COUNT(*) FROM CK_Warehouse"), QString("1"));
    }

    // Notes need a group; deleting a group asks and takes its notes along.
    void notesAndGroups()
    {
        TFrmCY_Other w(app->ctx());
        w.show();
        w.pgcLists->setCurrentIndex(8);
        // The notes tab holds two lists, each with its own buttons, so the common add button is
        // disabled here.
        QVERIFY(!w.btnAdd->isEnabled());
        // There is no group yet. The attempt is answered with a prompt, and the group has to be
        // saved before a note can be added.
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemo_Add"), Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"请先增做法类别!"}));
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemoType_Add"), Qt::LeftButton);
        type(w, BaseList::MemoType, "DishMemoTypeName", "口味");
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemoType_Save"), Qt::LeftButton);
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemo_Add"), Qt::LeftButton);
        type(w, BaseList::Memo, "DishMemo", "少辣");
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemo_Save"), Qt::LeftButton);
        // The new note was given only a text, so y for isPublic and n for isMoney are the values
        // it starts with.
        QCOMPARE(scalar("SELECT isPublic || isMoney || DishMemo FROM CY_DishMemo"),
                 QString("yn少辣"));
        // The reply is set before the click because the question is asked while the click is being
        // handled.
        app->prompt.answer(true);
        QTest::mouseClick(w.tabButtons.value("btnCY_DishMemoType_Del"), Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString("要删除该做法类别和该类别下的做法吗?"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM CY_DishMemo"), QString("0"));
        // The notes list in the window must be emptied too, not only the table.
        QCOMPARE(w.logic.list(BaseList::Memo).rowCount(), 0);
    }

    void screenshot()
    {
        Db& db = app->branch();
        db.exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isSystem, ShowOrder) VALUES "
                "('A2', '推拿', 'DL', 2)");
        db.exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isSystem, ParentDishTypeSN, "
                "ShowOrder) VALUES ('A102', '泰式', 'XL', 'A1', 2)");
        db.exec("INSERT INTO CY_DishMemoType (DishMemoTypeID, DishMemoTypeName) VALUES "
                "('M1', '口味')");
        // The third value is the price. A note with a price of 0 gets isMoney n further down and
        // one with another price gets y, so only 加冰 at 2 is marked.
        const char* notes[][3] = {{"001", "少辣", "0"}, {"002", "加冰", "2"}, {"003", "走葱", "0"}};
        for (const auto& n : notes)
            db.exec(
                "INSERT INTO CY_DishMemo (DishMemoSN, DishMemo, Price, isMoney, isPublic, "
                "DishMemoTypeID, AgioRate) VALUES (:s, :m, :p, :y, 'y', 'M1', 1)",
                {{"s", n[0]}, {"m", n[1]}, {"p", n[2]}, {"y", QString(n[2]) == "0" ? "n" : "y"}});
        const char* shifts[][5] = {{"B1", "SN", "早班", "08:00", "16:00"},
                                   {"B2", "SN", "晚班", "16:00", "02:00"},
                                   {"B3", "MZ", "全天班", "10:00", "22:00"}};
        db.exec("DELETE FROM Sys_BanCi");
        for (const auto& r : shifts)
            db.exec("INSERT INTO Sys_BanCi (BanCiID, MokuanID, BanCiName, StartTime, EndTime) "
                    "VALUES (:i, :m, :n, :s, :e)",
                    {{"i", r[0]}, {"m", r[1]}, {"n", r[2]}, {"s", r[3]}, {"e", r[4]}});
        TFrmCY_Other w(app->ctx());
        // The window state is reset before resizing so that the pictures are taken at the given
        // size and not at that of a maximized window.
        w.setWindowState(Qt::WindowNoState);
        w.resize(1280, 800);
        w.show();
        QVERIFY(test::saveScreenshot(&w, "base-lists"));
        w.pgcLists->setCurrentIndex(1);
        QVERIFY(test::saveScreenshot(&w, "base-lists-goods-types"));
        w.pgcLists->setCurrentIndex(8);
        QVERIFY(test::saveScreenshot(&w, "base-lists-notes"));
        w.pgcLists->setCurrentIndex(10);
        QVERIFY(test::saveScreenshot(&w, "base-lists-shifts"));
        // Checked after the last page has been shown: no page may have forced the window to grow
        // beyond 1280 by 800.
        QCOMPARE(w.size(), QSize(1280, 800));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after the class
// definition for the test to link.
KORVANE_TEST_CLASS(TstBaseLists)
#include "tst_baselists.moc"
