/*
 * Checks the employee, department, warehouse, goods and goods-type pickers at two levels: the
 * query classes that fill trees and lists, and the dialogs driven by setting their fields and
 * calling their click handlers. QtTest runs init() before a test function or data row, so the
 * cases start from a newly built app, a logged-in operator and the rows from fixture(). The
 * expected lists follow directly from those rows, so a change to the seed data usually means
 * changing expectations too. Handlers registered on app->dialogs answer nested dialogs, and
 * app->prompt holds the messages shown to the user.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "ui/EmployeePicker.h"
#include "ui/GoodsPickers.h"
#include "ui/NumKeypad.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace korvane;

// Fixture: branch R (the operator's) with sub-branch R+"001"; departments 001 > 001001 >
// 001001001 and 002; warehouses 001 > 001001 > 001001001, 002 of R and 003 of the
// sub-branch; goods types 0000 (bar) > 00000001, 0001 > 00010001 > 000100010001, 0002
// stopped; goods A01 (type 0001, stock in warehouse 001), A02 (type 00010001, no stock
// row), B01 (bar goods, not supplied by the head office), S01 stopped.
class TstPickers : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Lowest HotelID in HR_Corp, read by fixture(). Expected keys are built from it, so the tests
    // do not depend on which branch code the database starts with.
    QString hotel;

    // Goes through app, so it is usable only between init() and cleanup().
    Db& db() { return app->branch(); }
    void exec(const QString& sql, const Params& p = {}) { db().exec(sql, p); }
    // Needs a row in HR_Corp beforehand, because the other rows hang on the branch code read from
    // it. Children carry no parent column; their place in a tree comes from the code alone, as
    // 001001 extends 001.
    void fixture()
    {
        // Read before the sub-branch is inserted. The sub-branch code is this one plus "001", for
        // example KV and KV001, so the operator's branch also sorts first afterwards.
        hotel = db().scalar(QStringLiteral("SELECT HotelID FROM HR_Corp ORDER BY HotelID LIMIT 1"))
                    .toString();
        const QString sub = hotel + QStringLiteral("001");
        exec(QStringLiteral("INSERT INTO HR_Corp (HotelID, HotelName) VALUES (:h, '分店')"),
             {{QStringLiteral("h"), sub}});
        // Number, name and help code. departmentConfirm() looks up 002 through its help code SL.
        const char* depts[][3] = {{"001", "前厅部", "QT"},
                                  {"001001", "收银组", "SY"},
                                  {"001001001", "夜班", "YB"},
                                  {"002", "水疗部", "SL"}};
        for (auto& d : depts)
            exec(
                QStringLiteral("INSERT INTO HR_Department (DepartmentSN, DepartmentName, BmHlpCode,"
                               " HotelID) VALUES (:sn, :n, :c, :h)"),
                {{QStringLiteral("sn"), QString::fromUtf8(d[0])},
                 {QStringLiteral("n"), QString::fromUtf8(d[1])},
                 {QStringLiteral("c"), QString::fromUtf8(d[2])},
                 {QStringLiteral("h"), hotel}});
        // Number, name, department and showOrder. The order values differ from the insertion
        // order, so a list sorted by showOrder gives E2, E1, E3, E4 and cannot be mistaken for one
        // sorted by number.
        const char* staff[][4] = {{"E1", "甲", "001", "2"},
                                  {"E2", "乙", "001001", "1"},
                                  {"E3", "丙", "001001001", "3"},
                                  {"E4", "丁", "002", "4"}};
        for (auto& e : staff)
            exec(QStringLiteral(
                     "INSERT INTO HR_Employe (EmployeSN, EmployeName, DepartmentSN,"
                     " HotelID, showOrder, ShiftCardCode) VALUES (:sn, :n, :d, :h, :o, :c)"),
                 {{QStringLiteral("sn"), QString::fromUtf8(e[0])},
                  {QStringLiteral("n"), QString::fromUtf8(e[1])},
                  {QStringLiteral("d"), QString::fromUtf8(e[2])},
                  {QStringLiteral("h"), hotel},
                  {QStringLiteral("o"), QString::fromUtf8(e[3]).toInt()},
                  {QStringLiteral("c"), QStringLiteral("K") + QString::fromUtf8(e[0])}});
        // X1 belongs to a branch that is not the operator's. It must stay out of the lists yet be
        // accepted when its number is typed.
        exec(QStringLiteral("INSERT INTO HR_Employe (EmployeSN, EmployeName, HotelID) VALUES "
                            "('X1', '外店', 'OTHER')"));
        // The last column is a flag: any non-empty text puts the warehouse in the sub-branch, an
        // empty one in the operator's branch.
        const char* whs[][4] = {{"001", "总仓", "ZC", ""},
                                {"001001", "酒水仓", "JS", ""},
                                {"001001001", "冷柜", "LG", ""},
                                {"002", "吧台", "BT", ""},
                                {"003", "分店仓", "FD", "sub"}};
        for (auto& w : whs)
            exec(QStringLiteral(
                     "INSERT INTO CK_Warehouse (WarehouseID, WarehouseName, CkHlpCode, HotelID)"
                     " VALUES (:id, :n, :c, :h)"),
                 {{QStringLiteral("id"), QString::fromUtf8(w[0])},
                  {QStringLiteral("n"), QString::fromUtf8(w[1])},
                  {QStringLiteral("c"), QString::fromUtf8(w[2])},
                  {QStringLiteral("h"), *w[3] ? sub : hotel}});
        // Code, name, TypeFlag and isStop. Two types are stopped on purpose: 0002 at the top level
        // and 000100010001 below a running parent, so the tests can tell whether a tree drops
        // stopped types at the top or at any depth.
        const char* types[][4] = {
            {"0000", "前台", "YJL", "n"},        {"00000001", "饮料", "YJL", "n"},
            {"0001", "耗材", "CK", "n"},         {"00010001", "精油", "CK", "n"},
            {"000100010001", "玫瑰", "CK", "y"}, {"0002", "停用类", "CK", "y"}};
        for (auto& t : types)
            exec(QStringLiteral(
                     "INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag, isStop)"
                     " VALUES (:id, :n, :f, :s)"),
                 {{QStringLiteral("id"), QString::fromUtf8(t[0])},
                  {QStringLiteral("n"), QString::fromUtf8(t[1])},
                  {QStringLiteral("f"), QString::fromUtf8(t[2])},
                  {QStringLiteral("s"), QString::fromUtf8(t[3])}});
        // Number, name, type, isStop, isZdControl and pinyinma. RealNumber is 9 for all of them, a
        // value absent from the warehouse stock rows, so a 9 in a list shows that the figure came
        // from CK_Goods.
        const char* goods[][6] = {{"A01", "浴巾", "0001", "n", "y", "yj"},
                                  {"A02", "精油", "00010001", "n", "y", "jy"},
                                  {"B01", "可乐", "00000001", "n", "n", ""},
                                  {"S01", "旧货", "0001", "y", "y", "jh"}};
        for (auto& g : goods)
            exec(QStringLiteral(
                     "INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, isStop, isZdControl,"
                     " pinyinma, UnitID, RealNumber) VALUES (:id, :n, :t, :s, :z, :py, '个', 9)"),
                 {{QStringLiteral("id"), QString::fromUtf8(g[0])},
                  {QStringLiteral("n"), QString::fromUtf8(g[1])},
                  {QStringLiteral("t"), QString::fromUtf8(g[2])},
                  {QStringLiteral("s"), QString::fromUtf8(g[3])},
                  {QStringLiteral("z"), QString::fromUtf8(g[4])},
                  {QStringLiteral("py"), QString::fromUtf8(g[5])}});
        // A02 has a row in warehouse 002 with quantity zero. The goods picker still lists it for
        // that warehouse, while the stock-by-warehouse list leaves it out.
        exec(QStringLiteral(
            "INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES"
            " ('A01', '001', 4), ('A01', '003', 2), ('A02', '002', 0)"));
    }
    // Flattens a tree in preorder, parent before children, with one dot per level. 001 with child
    // 001001 under a company node becomes ".001", "..001001", so one list comparison checks keys,
    // nesting and sibling order together.
    static QStringList codes(const QList<OrgNode>& nodes, int depth = 0)
    {
        QStringList out;
        for (const OrgNode& n : nodes)
            out << QString(depth, u'.') + n.key << codes(n.children, depth + 1);
        return out;
    }
    // Same flattening for goods types, which carry their identifier in code instead of key.
    static QStringList codes(const QList<GoodsTypeNode>& nodes, int depth = 0)
    {
        QStringList out;
        for (const GoodsTypeNode& n : nodes)
            out << QString(depth, u'.') + n.code << codes(n.children, depth + 1);
        return out;
    }
    // Values are taken in row order, so comparing the result checks the sorting as well as the
    // content. An empty dataset gives an empty list.
    static QStringList column(const Dataset& ds, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.valueAt(r, field).toString();
        return out;
    }
    // Searches the whole tree, at any depth, for an exact match on the key stored under
    // Qt::UserRole in column 0. Returns null when there is none; callers hand the result straight
    // to setCurrentItem, so a mistyped key shows up as a missing selection further on.
    static QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& data)
    {
        QTreeWidgetItemIterator it(tree);
        for (; *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == data)
                return *it;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // fixture() takes its branch code from HR_Corp, so an empty table gets one company row
        // first.
        if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM HR_Corp")).toInt() == 0)
            db().exec(
                QStringLiteral("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('KV', '总店')"));
        app->loginAs(app->addOperator(QStringLiteral("8001"), QStringLiteral("操作员"),
                                      QStringLiteral("a")));
        fixture();
    }
    // QtTest calls this after a failed comparison too, so one case's app does not live on into the
    // next.
    void cleanup() { app.reset(); }

    void treesByCodeLength()
    {
        // Company nodes are keyed by the branch code plus "Corp", which keeps them apart from
        // department and warehouse codes in the same tree.
        const QString c = hotel + QStringLiteral("Corp");
        const QString s = hotel + QStringLiteral("001Corp");
        // The sub-branch follows the departments of its parent and appears although it has no
        // departments itself.
        QCOMPARE(codes(EmployeePickerLogic(db()).LoadCorpDepartmentTree(hotel)),
                 (QStringList{c, ".001", "..001001", "...001001001", ".002", "." + s}));
        // Warehouse 003 has a three-digit code like 001 and 002 but sits one level deeper, because
        // it hangs under its own branch's node.
        QCOMPARE(codes(GoodsPickersLogic(db()).LoadWarehouseTree(hotel)),
                 (QStringList{c, ".001", "..001001", "...001001001", ".002", "." + s, "..003"}));
        // An unknown branch gives no nodes, not even a company node.
        QVERIFY(GoodsPickersLogic(db()).LoadWarehouseTree(QStringLiteral("NOPE")).isEmpty());
        GoodsPickersLogic goods(db());
        // Mode 0 keeps the bar types and also the stopped ones.
        QCOMPARE(codes(goods.LoadGoodsTypeTree(QStringLiteral("0"))),
                 (QStringList{"0000", ".00000001", "0001", ".00010001", "..000100010001", "0002"}));
        // Mode PL drops 0000 and its child, the types flagged YJL, but still keeps the stopped
        // 0002.
        QCOMPARE(codes(goods.LoadGoodsTypeTree(QStringLiteral("PL"))),
                 (QStringList{"0001", ".00010001", "..000100010001", "0002"}));
        // the type picker leaves out stopped top levels only, and in mode CK the bar types
        QCOMPARE(codes(goods.LoadTypeChoiceTree(QStringLiteral("CK"))),
                 (QStringList{"0001", ".00010001", "..000100010001"}));
        // Without a mode the bar types stay. 0002 is gone as a stopped top level, while
        // 000100010001 is stopped too and remains under its parent.
        QCOMPARE(codes(goods.LoadTypeChoiceTree(QString())),
                 (QStringList{"0000", ".00000001", "0001", ".00010001", "..000100010001"}));
    }

    void employeeListsByNode()
    {
        TFrmHR_EmployeChoice dlg(app->ctx());
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("请选择员工"));
        // On opening, the list covers the staff of the branch in showOrder, whatever their
        // department; X1 is missing.
        QCOMPARE(column(dlg.qryEmploye, QStringLiteral("EmployeSN")),
                 (QStringList{"E2", "E1", "E3", "E4"}));
        // a level-2 department lists its own staff and its level-3 staff
        dlg.Tv->setCurrentItem(findItem(dlg.Tv, QStringLiteral("001001")));
        // E1 belongs to the parent 001 and is left out. E2 has showOrder 1 and E3 has 3, which
        // gives the order.
        QCOMPARE(column(dlg.qryEmploye, QStringLiteral("EmployeSN")), (QStringList{"E2", "E3"}));
        // With no number typed, OK takes the first row of the narrowed list.
        dlg.BtnOkClick();
        QCOMPARE(dlg.EmployeSN, QStringLiteral("E2"));
        QCOMPARE(dlg.ShiftCardCode, QStringLiteral("KE2"));
    }

    void employeeTypedNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");
        // X1 is not in the list shown, so a typed number is looked up beyond the operator's
        // branch.
        QTest::newRow("another branch's employee") << "X1"
                                                   << "X1"
                                                   << "";
        QTest::newRow("unknown") << "ZZ"
                                 << ""
                                 << "工号没有对应员工!";
    }
    void employeeTypedNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(QString, message);
        TFrmHR_EmployeChoice dlg(app->ctx());
        dlg.show();
        dlg.EdtEmployeSN->setText(typed);
        dlg.BtnOkClick();
        QCOMPARE(dlg.EmployeSN, result);
        // An empty expected message means that nothing was prompted.
        QCOMPARE(app->prompt.last(), message);
        // The dialog closes on a found employee and stays open after the message, so visibility is
        // the reverse of having a result.
        QCOMPARE(dlg.isVisible(), result.isEmpty());
    }

    void employeeNumberFromKeypad()
    {
        TFrmHR_EmployeChoice dlg(app->ctx());
        dlg.show();
        // Stands in for the user at the nested keypad and returns what the pad reports after Esc.
        // It has to be registered before the label click that opens the pad.
        app->dialogs.on(QStringLiteral("TFrmPub_NumberKeyboard"), [](QDialog& d) {
            auto& pad = static_cast<TFrmPub_NumberKeyboard&>(d);
            pad.show();
            pad.pressKey(QStringLiteral("esc"));
            return pad.result();
        });
        // Filled in beforehand so that an untouched field can be told from a cleared one.
        dlg.EdtEmployeSN->setText(QStringLiteral("E4"));
        dlg.LblEmployeSNClick();
        QCOMPARE(dlg.EdtEmployeSN->text(), QStringLiteral("E4")); // "n" leaves the field alone
        // Leaving by Exit returns no employee although E4 is still typed in the field.
        dlg.BtnExitClick();
        QVERIFY(dlg.EmployeSN.isEmpty());
    }

    void departmentConfirm_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");
        // "Corp" is a placeholder. QtTest calls the data function before init(), when hotel is not
        // yet read, so departmentConfirm() puts the branch code in front of it.
        QTest::newRow("company node") << "Corp"
                                      << ""
                                      << ""
                                      << "请选定一个部门!";
        QTest::newRow("nothing chosen") << ""
                                        << ""
                                        << ""
                                        << "请选定一个部门!";
        QTest::newRow("department node") << "001001"
                                         << ""
                                         << "001001"
                                         << "";
        // Node 001 is selected and SL belongs to 002; the result 002 shows that the help code
        // takes precedence over the tree.
        QTest::newRow("help code wins") << "001"
                                        << "SL"
                                        << "002"
                                        << "";
        // A help code without a match gives its own message, different from the one for choosing
        // nothing.
        QTest::newRow("unknown help code") << ""
                                           << "??"
                                           << ""
                                           << "部门不存在!";
    }
    void departmentConfirm()
    {
        QFETCH(QString, node);
        QFETCH(QString, help);
        QFETCH(QString, result);
        QFETCH(QString, message);
        TFrmHR_DepartmentChoice dlg(app->ctx());
        dlg.show();
        // With an empty node the tree stays as the dialog opened it, which the "nothing chosen"
        // row relies on. "Corp" turns into a key such as KVCorp.
        if (!node.isEmpty())
            dlg.Tv->setCurrentItem(findItem(dlg.Tv, node == u"Corp" ? hotel + node : node));
        dlg.EdtHlpCode->setText(help);
        dlg.BtnOkClick();
        QCOMPARE(dlg.DepartmentSN, result);
        QCOMPARE(app->prompt.last(), message);
        // Close has to wipe a result that OK has already set, as with 001001 in the "department
        // node" row.
        dlg.BtnCloseClick();
        QVERIFY(dlg.DepartmentSN.isEmpty());
    }

    void warehouseConfirm()
    {
        TFrmCK_WarehouseChoice dlg(app->ctx());
        dlg.show();
        dlg.BtnOkClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("请选定一个仓库!"));
        dlg.EdtHlpCode->setText(QStringLiteral("FD")); // a sub-branch's warehouse by help code
        dlg.BtnOkClick();
        QCOMPARE(dlg.WarehouseID, QStringLiteral("003"));
        // HotelID is that of the chosen warehouse, not that of the operator.
        QCOMPARE(dlg.HotelID, hotel + QStringLiteral("001"));
    }

    // The goods picker's modes, warehouse and control flag.
    void goodsModes_data()
    {
        // An empty warehouse stands for all of them and an empty control for no filtering by
        // isZdControl. The stock column holds the expected RealNumber values in the order of the
        // goods.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("goods");
        QTest::addColumn<QStringList>("stock");
        // A02 is of type 00010001 and still listed under 0001, so a type includes its subtypes.
        // S01 has type 0001 itself but is stopped and stays out.
        QTest::newRow("all warehouses, book stock")
            << "0"
            << ""
            << ""
            << "0001" << QStringList{"A01", "A02"} << QStringList{"9", "9"};
        // The quantity now comes from the warehouse row, 4 instead of 9. A02 drops out because its
        // one row is for warehouse 002.
        QTest::newRow("a warehouse: only goods held there")
            << "0"
            << ""
            << "001"
            << "0001" << QStringList{"A01"} << QStringList{"4"};
        QTest::newRow("mode d ignores the warehouse")
            << "d"
            << ""
            << "001"
            << "0001" << QStringList{"A01", "A02"} << QStringList{"9", "9"};
        // B01 has isZdControl n, so control y leaves nothing of the bar type; the next row repeats
        // the query without the flag and finds it.
        QTest::newRow("control flag") << "0"
                                      << "y"
                                      << ""
                                      << "0000" << QStringList{} << QStringList{};
        QTest::newRow("no control flag") << "0"
                                         << ""
                                         << ""
                                         << "0000" << QStringList{"B01"} << QStringList{"9"};
    }
    void goodsModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, control);
        QFETCH(QString, warehouse);
        QFETCH(QString, type);
        QFETCH(QStringList, goods);
        QFETCH(QStringList, stock);
        Dataset list(&db());
        // The argument order differs from the column order of the data table: type, control,
        // warehouse, then mode.
        GoodsPickersLogic(db()).openGoods(list, type, control, warehouse, mode);
        QCOMPARE(column(list, QStringLiteral("GoodsID")), goods);
        QStringList numbers;
        // Going through double makes the comparison independent of how the database returns the
        // number; 9 and 9.0 both become "9".
        for (int r = 0; r < list.rowCount(); ++r)
            numbers << QString::number(list.valueAt(r, QStringLiteral("RealNumber")).toDouble());
        QCOMPARE(numbers, stock);
    }

    void goodsPickerWindow()
    {
        TFrmCK_GoodsChoice dlg(app->ctx());
        // Mode and the In... fields are inputs and must be set before show(), after which the
        // window is already filled from them.
        dlg.Mode = QStringLiteral("PL");
        dlg.InWarehouseID = QStringLiteral("001");
        dlg.InWarehouseName = QStringLiteral("总仓");
        dlg.show();
        QCOMPARE(dlg.EdtWarehouse->text(), QStringLiteral("总仓"));
        // PL removes the bar types, so 0001 is the first type left and becomes the current one.
        QCOMPARE(dlg.currentType(), QStringLiteral("0001"));
        QCOMPARE(column(dlg.qryGoods, QStringLiteral("GoodsID")), QStringList{"A01"});
        // the warehouse picker's choice reloads
        app->dialogs.on(QStringLiteral("TFrmCK_WarehouseChoice"), [](QDialog& d) {
            auto& w = static_cast<TFrmCK_WarehouseChoice&>(d);
            w.WarehouseID = QStringLiteral("002");
            w.WarehouseName = QStringLiteral("吧台");
            return int(QDialog::Accepted);
        });
        // The handler above fills in the warehouse picker's result fields and returns Accepted, as
        // a user's choice would.
        dlg.BtnWarehouseClick();
        // A02 is listed with a quantity of zero: having a stock row for the warehouse is what
        // counts.
        QCOMPARE(column(dlg.qryGoods, QStringLiteral("GoodsID")), QStringList{"A02"});
        // This text means "all warehouses"; writing it into the edit lifts the warehouse filter
        // and reloads the list.
        dlg.EdtWarehouse->setText(QStringLiteral("所有仓库"));
        QCOMPARE(column(dlg.qryGoods, QStringLiteral("GoodsID")), (QStringList{"A01", "A02"}));
        // the edit typed in last decides the filter
        dlg.EdtGoodsName->setText(QStringLiteral("精"));
        // Row numbers refer to the loaded list, A01 at 0 and A02 at 1. Only A02's name contains
        // the typed character.
        QCOMPARE(dlg.visibleRows(), QList<int>{1});
        dlg.EdtGoodsID->setText(QStringLiteral("01"));
        // A01 matches by the end of its number, so the text may stand anywhere in it. Its name
        // does not contain the character typed before.
        QCOMPARE(dlg.visibleRows(), QList<int>{0});
        // With no visible row, OK must neither return a hidden one nor close the window.
        dlg.EdtGoodsID->setText(QStringLiteral("nothing"));
        dlg.BtnOkClick();
        QVERIFY(dlg.GoodsID.isEmpty());
        QVERIFY(dlg.isVisible());
        // The stored code is lower-case jy, so this match ignores case.
        dlg.EdtPinyinma->setText(QStringLiteral("JY"));
        dlg.BtnOkClick();
        QCOMPARE(dlg.GoodsID, QStringLiteral("A02"));
        QCOMPARE(dlg.UnitID, QStringLiteral("个"));
    }

    void goodsByTypedText()
    {
        Dataset list(&db());
        GoodsPickersLogic logic(db());
        // Lower-case a0 finds A01 and A02, so case does not matter here either.
        logic.openGoodsByText(list, QStringLiteral("a0"), QString());
        QCOMPARE(column(list, QStringLiteral("GoodsID")), (QStringList{"A01", "A02"}));
        // wildcards are matched literally
        logic.openGoodsByText(list, QStringLiteral("%"), QString());
        // As an SQL wildcard the percent sign would match any goods; taken literally it matches
        // none.
        QVERIFY(list.isEmpty());
        TFrmCK_GoodsChoiceByPinYingMa dlg(app->ctx());
        // GoodsID works in both directions: the typed text goes in before show(), and the result
        // is read from the same field.
        dlg.GoodsID = QStringLiteral("可");
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.GoodsID, QStringLiteral("可")); // Esc keeps the typed text
        dlg.BtnCancelClick();
        QVERIFY(dlg.GoodsID.isEmpty());
    }

    void goodsTypePicker()
    {
        TFrmCK_GoodsTypeChoice dlg(app->ctx());
        dlg.Mode = QStringLiteral("CK");
        dlg.show();
        // Nothing is preselected on opening, so OK at once has to ask for a type.
        dlg.BtnOkClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("请先选择一个类别!"));
        dlg.Tv->setCurrentItem(findItem(dlg.Tv, QStringLiteral("00010001")));
        dlg.BtnOkClick();
        QCOMPARE(dlg.GoodsTypeID, QStringLiteral("00010001"));
        QCOMPARE(dlg.GoodsTypeName, QStringLiteral("精油"));
        dlg.BtnExitClick();
        // Exit clears the number and name that the earlier OK had set.
        QVERIFY(dlg.GoodsTypeID.isEmpty() && dlg.GoodsTypeName.isEmpty());
    }

    void stockByWarehouse()
    {
        Dataset list(&db());
        GoodsPickersLogic logic(db());
        logic.openStockByWarehouse(list, QStringLiteral("A01"), hotel);
        // The list reaches into the sub-branch: A01 has 4 in warehouse 001 and 2 in 003, which
        // belongs to the sub-branch.
        QCOMPARE(column(list, QStringLiteral("WarehouseName")), (QStringList{"总仓", "分店仓"}));
        logic.openStockByWarehouse(list, QStringLiteral("A02"), hotel); // only a zero row
        QVERIFY(list.isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it.
KORVANE_TEST_CLASS(TstPickers)
#include "tst_pickers.moc"
