/*
 * Tests the base windows and the helpers around them against a running TestApp: grid printing,
 * frames and their exit keys, skins, the organisation tree and message boxes. Before each data row
 * init() starts a new application and logs in one operator, and cleanup() drops it, so rows
 * written by one case do not reach the next. Cases that depend on the operator's branch or skin
 * change the account row first, log in again and then build or reload the window. Several also
 * check that the recorded prompt entries stay empty, so a window that complains fails even when it
 * looks right.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "ui/CorpDepartmentTree.h"
#include "ui/GridPrint.h"
#include "ui/HRrightMain.h"
#include "ui/LogoForm.h"
#include "ui/MessageBoxPrompt.h"
#include "ui/PopWin.h"
#include "ui/QryWin.h"
#include "ui/RightMain.h"
#include "ui/Skin.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using namespace korvane;

// Each slot ending in _data fills the table for the slot of the same name without the suffix. The
// helpers above the slots section are plain members, so QtTest does not run them as tests.
class TstBaseWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Key of the operator added in init(), matched against OpLsh when a case changes that account.
    QString opKey;

    // Any kind other than "right", "pop" and "qry" gives the staff list window, so a misspelt kind
    // in a data row would not fail here but test that window.
    std::unique_ptr<TFrmPub_UntLogoForm> make(const QString& kind)
    {
        if (kind == u"right")
            return std::make_unique<TFrmPub_UntRightMain>(app->ctx());
        if (kind == u"pop")
            return std::make_unique<TFrmPub_UntPopWin>(app->ctx());
        if (kind == u"qry")
            return std::make_unique<TFrmPub_UntQryWin>(app->ctx());
        return std::make_unique<TFrmPub_UntHRrightMain>(app->ctx());
    }
    // The login follows the update so that the session starts from the changed row. A window that
    // is already open shows the new branch only after it loads its tree again.
    void operatorAt(const QString& hotelId)
    {
        app->branch().exec(QStringLiteral("UPDATE Sys_Account SET HotelID = :h WHERE OpLsh = :k"),
                           {{QStringLiteral("h"), hotelId}, {QStringLiteral("k"), opKey}});
        app->loginAs(opKey);
    }
    // Each row is "a|b|c", bound to :a, :b and :c in that order. The first two fields must be
    // there.
    void insert(const QString& sql, const QStringList& rows)
    {
        for (const QString& r : rows) {
            const QStringList f = r.split(u'|');
            // value(2) gives an empty string where f[2] would be out of range: the branch rows
            // have two fields and their statement does not name :c.
            app->branch().exec(sql, {{QStringLiteral("a"), f[0]},
                                     {QStringLiteral("b"), f[1]},
                                     {QStringLiteral("c"), f.value(2)}});
        }
    }
    // Writes one line per node, parent before children, indented two spaces a level: a department
    // under the root becomes "  前厅[101]". The key comes from the item's UserRole data, so the
    // hidden key is compared along with the visible text.
    static void dump(QTreeWidgetItem* item, int depth, QStringList& out)
    {
        out << QString(depth * 2, u' ') + item->text(0) + u'[' +
                   item->data(0, Qt::UserRole).toString() + u']';
        for (int i = 0; i < item->childCount(); ++i)
            dump(item->child(i), depth + 1, out);
    }
    static QStringList dump(QTreeWidget* tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            dump(tree->topLevelItem(i), 0, out);
        return out;
    }
    // Gives the same line format as the overload for tree items, so the loader and the window can
    // both be compared with wholeTree().
    static void dump(const OrgNode& node, int depth, QStringList& out)
    {
        out << QString(depth * 2, u' ') + node.name + u'[' + node.key + u']';
        for (const OrgNode& child : node.children)
            dump(child, depth + 1, out);
    }
    static QStringList dump(const QList<OrgNode>& roots)
    {
        QStringList out;
        for (const OrgNode& root : roots)
            dump(root, 0, out);
        return out;
    }
    // Branches three levels deep, departments 3/6/9 characters deep; everything deeper,
    // of another length, of another company or without its parent stays out.
    void insertOrganisation()
    {
        const QString corpSql =
            QStringLiteral("INSERT INTO HR_Corp (HotelID, HotelName) VALUES (:a, :b)");
        // The rows are out of code order on purpose of the comparison: 900002 goes in before
        // 900001, yet the expected tree has 900001 first. "9000" has a length that fits no level,
        // "901" is another company, and "777001" has no "777" above it.
        insert(corpSql,
               {"900|总店", "900002|西区", "900001|东区", "900001001|东一", "900001001001|东一甲",
                "9000|四位店", "901|别店", "800900|外店", "777001|子店"});
        const QString deptSql = QStringLiteral("INSERT INTO HR_Department (DepartmentSN, "
                                               "DepartmentName, HotelID) VALUES (:a, :b, :c)");
        // 102 goes in before 101 to test the order. 1010 and 10100 have lengths between the
        // levels, 999001 has no parent 999, and 101002 belongs to branch 901 while its parent 101
        // belongs to 900.
        insert(deptSql,
               {"102|客房|900", "101|前厅|900", "101001|前台|900", "101001001|收银组|900",
                "101001001001|收银一班|900", "1010|四位部门|900", "10100|五位部门|900",
                "999001|无上级|900", "101002|别店前台|901", "103|别店客房|901", "201|东前厅|900001",
                "301|东一前厅|900001001", "401|东一甲部|900001001001", "501|无店部门|777"});
    }
    // What branch 900 must show after insertOrganisation(). In each branch the departments come
    // before the sub-branches, both by code. Branch keys end in "Corp", which keeps them apart
    // from department keys. Branch 900001001001 and department 101001001001 are missing because
    // they lie a level too deep.
    static QStringList wholeTree()
    {
        return {
            "总店[900Corp]",       "  前厅[101]",
            "    前台[101001]",    "      收银组[101001001]",
            "  客房[102]",         "  东区[900001Corp]",
            "    东前厅[201]",     "    东一[900001001Corp]",
            "      东一前厅[301]", "  西区[900002Corp]",
        };
    }
    // mkpath also succeeds when the folder is already there, so one case can write several skins.
    // It must run before the window that uses the skin is built.
    void writeSkin(const QString& name, const QByteArray& bytes)
    {
        QDir(app->programDir()).mkpath(QStringLiteral("SkinEngine"));
        QFile f(QDir(app->programDir()).filePath(QStringLiteral("SkinEngine/") + name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    // The order matters: the account can be added only once the application has started, and the
    // login needs the key that adding it returns.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        opKey =
            app->addOperator(QStringLiteral("7001"), QStringLiteral("测试员"), QStringLiteral("x"));
        app->loginAs(opKey);
    }
    void cleanup() { app.reset(); }

    // A printed grid carries on each page's foot the print time on the left and the page
    // count and number on the right, read back from the page itself.
    void gridPrintFooter_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("severalPages");
        QTest::newRow("one page") << 3 << false;
        // 200 rows are meant to overflow one page, so the page count and page number in the foot
        // differ on all pages but the last.
        QTest::newRow("several pages") << 200 << true;
    }
    void gridPrintFooter()
    {
        QFETCH(int, rows);
        QFETCH(bool, severalPages);
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // The clock is fixed so that the foot's time is known in advance; the seconds and the
        // padded minute in 14:07:09 show the exact format.
        app->clock.set(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
        QStandardItemModel model(rows, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("卡号"), QStringLiteral("姓名")});
        for (int r = 0; r < rows; ++r) {
            model.setItem(r, 0,
                          new QStandardItem(QStringLiteral("M%1").arg(r, 4, 10, QLatin1Char('0'))));
            model.setItem(r, 1, new QStandardItem(QStringLiteral("王丽")));
        }
        QTableView grid;
        grid.setModel(&model);
        const QString pdf = QDir(app->programDir()).filePath(QStringLiteral("grid.pdf"));
        // Stands in for the operator at the print dialog: it turns the dialog's printer into a PDF
        // writer and accepts. It has to be registered before PrintGridWithTitle opens the dialog.
        app->dialogs.on(QStringLiteral("PrintDialog"), [&](QDialog& d) {
            QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        PrintGridWithTitle(app->ctx(), &grid, QStringLiteral("充值卡会员资料明细表"));
        QProcess text;
        // The -layout option keeps the columns of the page in the text, so the left and right
        // parts of the foot stay on one line. The "-" sends the text to standard output.
        text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        QCOMPARE(text.exitCode(), 0);
        QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
        // pdftotext ends each page with a form feed, so the split leaves an empty piece after the
        // last one. Left in, it would count as a page and make the one-page case fail.
        while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        QCOMPARE(pages.size() > 1, severalPages);
        QVERIFY(pages.first().contains(QStringLiteral("充值卡会员资料明细表")));
        for (int p = 0; p < pages.size(); ++p) {
            QStringList lines = pages[p].split(u'\n');
            while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
                lines.removeLast();
            // The foot is the last line with text. value() gives an empty string for a page
            // without lines, which then fails the match below instead of reading out of range.
            const QString foot = lines.value(lines.size() - 1).trimmed();
            // The anchors make the foot the whole line, and the gap of at least two spaces
            // separates its left part from its right. On page 2 of 5 the right part must read 共 5
            // 页 第 2 页, give or take blanks.
            const QRegularExpression shape(
                QStringLiteral(
                    "^打印时间: 2026年3月5日 14:07:09\\s{2,}共\\s*%1\\s*页\\s+第\\s*%2\\s*页$")
                    .arg(pages.size())
                    .arg(p + 1));
            QVERIFY2(shape.match(foot).hasMatch(), qPrintable(foot));
        }
    }

    // The buttons of the top panel in their order, the first page, and the show step
    // bringing page 0 forward.
    void frames_data()
    {
        // The buttons column lists "objectName:text" pairs separated by one blank, in panel order.
        // The same name can carry another text: BtnSave reads 保存, 确定 or 编辑 depending on the
        // window.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("firstPage");
        QTest::newRow("list") << "right"
                              << "btnAdd:新增 btnDel:删除 BtnSave:保存 BtnExit:退出"
                              << "TabSheet1";
        QTest::newRow("pop-up") << "pop"
                                << "btnDel:删除 BtnSave:保存 BtnExit:退出"
                                << "TabSheet1";
        QTest::newRow("query") << "qry"
                               << "BtnSave:确定 BtnExit:取消"
                               << "tbFirst";
        QTest::newRow("staff list")
            << "hr"
            << "btnAdd:新增 btnDel:删除 BtnSave:编辑 btnFind:查询 btnPrintGrid:打印 BtnExit:退出"
            << "TabSheet1";
    }
    void frames()
    {
        QFETCH(QString, kind);
        QFETCH(QString, buttons);
        QFETCH(QString, firstPage);
        auto w = make(kind);
        auto* panel = w->findChild<QFrame*>(QStringLiteral("Panel1"));
        QVERIFY(panel);
        QStringList shown;
        // Walks the layout rather than the child list, because the layout holds the order on
        // screen. Items that are not buttons, such as spacers, are passed over.
        for (int i = 0; i < panel->layout()->count(); ++i)
            if (auto* b = qobject_cast<QAbstractButton*>(panel->layout()->itemAt(i)->widget()))
                shown << b->objectName() + u':' + b->text();
        QCOMPARE(shown.join(u' '), buttons);
        auto* pgc = w->findChild<QTabWidget*>(QStringLiteral("pgc"));
        QCOMPARE(pgc->widget(0)->objectName(), firstPage);
        if (kind == u"qry")
            QVERIFY(pgc->widget(0)->findChild<QGroupBox*>(QStringLiteral("GroupBox7")));
        // A second page is added and made current first; otherwise page 0 would be current anyway
        // and the check after show() would prove nothing.
        pgc->addTab(new QWidget, QStringLiteral("2"));
        pgc->setCurrentIndex(1);
        w->show();
        QCOMPARE(pgc->currentIndex(), 0);
        QVERIFY(app->prompt.entries.isEmpty());
    }

    void exitKeys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Esc in a query dialog") << "qry"
                                               << "esc" << true;
        QTest::newRow("取消 in a query dialog") << "qry"
                                                << "exit" << true;
        // The pop-up editor must stay open on Esc, unlike the query dialog, so a stray key does
        // not close a record being edited; its exit button still closes it.
        QTest::newRow("Esc in a pop-up editor") << "pop"
                                                << "esc" << false;
        QTest::newRow("退出 in a pop-up editor") << "pop"
                                                 << "exit" << true;
        QTest::newRow("退出 in a list") << "right"
                                        << "exit" << true;
    }
    void exitKeys()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        QFETCH(bool, closes);
        auto w = make(kind);
        w->setModal(true); // as when shown with exec(), where QDialog itself would close on Esc
        w->show();
        if (how == u"esc")
            QTest::keyClick(w.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("BtnExit")),
                              Qt::LeftButton);
        // Checks both directions: the window is gone when it should close and still visible when
        // it should not. The result is read only after closing, as it says nothing about an open
        // dialog.
        QCOMPARE(w->isVisible(), !closes);
        if (closes)
            QCOMPARE(w->result(), int(QDialog::Rejected));
    }

    void skins_data()
    {
        QTest::addColumn<QString>("popStyle");
        QTest::addColumn<QString>("qryStyle");
        QTest::addColumn<QString>("popSheet"); // a piece of the expected sheet; empty: none
        QTest::addColumn<QString>("qrySheet");
        QTest::newRow("plain pop-up, skinned query") << ""
                                                     << "Blue.qss"
                                                     << ""
                                                     << "#123456";
        QTest::newRow("zlib skin") << "Packed.skn"
                                   << ""
                                   << "#654321"
                                   << "";
        // No case writes Gone.qss, so the window must come up without a sheet and, by the check at
        // the end of skins(), without a message. The query window beside it still gets its own
        // skin.
        QTest::newRow("missing file") << "Gone.qss"
                                      << "Blue.qss"
                                      << ""
                                      << "#123456";
        QTest::newRow("blank name") << "  "
                                    << "Packed.skn"
                                    << ""
                                    << "#654321";
    }
    void skins()
    {
        QFETCH(QString, popStyle);
        QFETCH(QString, qryStyle);
        QFETCH(QString, popSheet);
        QFETCH(QString, qrySheet);
        writeSkin(QStringLiteral("Blue.qss"), "QDialog { background: #123456; }");
        // qCompress puts four bytes with the uncompressed length before the zlib stream; mid(4)
        // cuts them off, leaving the bare stream that a packed skin file holds.
        writeSkin(QStringLiteral("Packed.skn"),
                  qCompress(QByteArray("QDialog { background: #654321; }")).mid(4));
        app->branch().exec(
            QStringLiteral(
                "UPDATE Sys_Account SET PopWinStyle = :p, QryWinStyle = :q WHERE OpLsh = :k"),
            {{QStringLiteral("p"), popStyle},
             {QStringLiteral("q"), qryStyle},
             {QStringLiteral("k"), opKey}});
        // Both windows are built after this login, since the skin names were changed in the
        // account row after init() had logged in.
        app->loginAs(opKey);
        auto pop = make(QStringLiteral("pop"));
        auto qry = make(QStringLiteral("qry"));
        // An empty piece must mean an empty sheet. contains() alone would be true for an empty
        // piece with any sheet, and an unwanted skin would pass.
        auto check = [](const QString& sheet, const QString& piece) {
            return piece.isEmpty() ? sheet.isEmpty() : sheet.contains(piece);
        };
        QVERIFY2(check(pop->styleSheet(), popSheet), qPrintable(pop->styleSheet()));
        QVERIFY2(check(qry->styleSheet(), qrySheet), qPrintable(qry->styleSheet()));
        QVERIFY(app->prompt.entries.isEmpty());
    }

    void decodeSkin_data()
    {
        // A zlib stream starts with two bytes that, read as one big-endian number, divide by 31.
        // 0x789C is 30876 = 31 * 996, but the letters "HK" are 0x484B = 18507 = 31 * 597, so the
        // header alone cannot tell a packed skin from a plain one.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("sheet");
        const QByteArray sheet = QStringLiteral("QLabel { color: red; } /* 红 */").toUtf8();
        QTest::newRow("plain") << sheet << true << QString::fromUtf8(sheet);
        QTest::newRow("zlib") << qCompress(sheet, 9).mid(4) << true << QString::fromUtf8(sheet);
        // "HK" passes the zlib header check but is the start of a class name.
        QTest::newRow("looks like zlib")
            << QByteArray("HKLabel { color: red; }") << true << "HKLabel { color: red; }";
        // The header is valid but what follows does not unpack, and the bytes are not UTF-8
        // either, so reading them as plain text cannot rescue them. The length is given because
        // the data is raw bytes.
        QTest::newRow("broken zlib") << QByteArray("\x78\x9c\xff\xfe\xfd", 5) << false << "";
        QTest::newRow("not UTF-8") << QByteArray("QLabel { \xff }") << false << "";
    }
    void decodeSkin()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, sheet);
        QString out;
        // The korvane:: prefix is needed: inside the class the plain name means this test slot,
        // which hides the free function.
        QCOMPARE(korvane::decodeSkin(bytes, &out), ok);
        if (ok)
            QCOMPARE(out, sheet);
    }

    // The tree without its window, from the branch of the operator down.
    void corpDepartmentTree_data()
    {
        QTest::addColumn<QString>("hotelId");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("head branch") << "900" << wholeTree();
        // Depth counts from the operator's branch, not from the head: 900001001001 is too deep
        // seen from 900 but two levels below 900001, so here it appears with its department 401.
        QTest::newRow("sub-branch: its own two levels down")
            << "900001"
            << QStringList{"东区[900001Corp]",
                           "  东前厅[201]",
                           "  东一[900001001Corp]",
                           "    东一前厅[301]",
                           "    东一甲[900001001001Corp]",
                           "      东一甲部[401]"};
        // Department 101002 stays out although it is in branch 901, because its parent 101 is a
        // department of 900.
        QTest::newRow("leaf branch") << "901" << QStringList{"别店[901Corp]", "  别店客房[103]"};
        // Sub-branches and departments of a branch that has no row of its own stay out.
        QTest::newRow("no branch row") << "777" << QStringList{};
        QTest::newRow("no branch") << "" << QStringList{};
    }
    void corpDepartmentTree()
    {
        QFETCH(QString, hotelId);
        QFETCH(QStringList, expected);
        insertOrganisation();
        // Indentation and order are part of the compared lines, so a node under the wrong parent
        // or in the wrong place fails as well as a missing one.
        QCOMPARE(dump(CorpDepartmentTree(app->branch()).load(hotelId)), expected);
    }

    // The window shows the operator's tree, opened out, and reads it afresh on each load.
    void corpDepartmentTreeWindow()
    {
        insertOrganisation();
        operatorAt(QStringLiteral("900"));
        TFrmPub_UntHRrightMain w(app->ctx());
        w.show();
        QCOMPARE(dump(w.Tv), wholeTree());
        // Child 2 of the root is 东区, after the departments 前厅 and 客房; it has children of its own,
        // so being expanded shows that the tree opens below its root too.
        QVERIFY(w.Tv->topLevelItem(0)->child(2)->isExpanded());
        // A right click selects the node it lands on, before any menu.
        QTreeWidgetItem* west = w.Tv->topLevelItem(0)->child(3);
        // The click goes to the viewport because visualItemRect() gives viewport coordinates and
        // the tree receives its mouse events there.
        QTest::mouseClick(w.Tv->viewport(), Qt::RightButton, {},
                          w.Tv->visualItemRect(west).center());
        QCOMPARE(w.Tv->currentItem(), west);
        // Loading again starts from an empty tree.
        w.LoadCorpDepartmentTree();
        QCOMPARE(dump(w.Tv), wholeTree());

        // Branch 777 has no row of its own, so the reload must leave the tree empty. The same
        // window is used, which shows that the branch is read at each load and that the old nodes
        // are removed.
        operatorAt(QStringLiteral("777"));
        w.LoadCorpDepartmentTree();
        QCOMPARE(w.Tv->topLevelItemCount(), 0);
        QVERIFY(app->prompt.entries.isEmpty());
    }

    // The standard buttons speak Chinese (Qt's own translation, loaded at start) and a
    // short message still leaves its title room.
    void messageBox_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("message") << false << QStringList{"确定"};
        QTest::newRow("question") << true << QStringList{"是", "否"};
    }
    void messageBox()
    {
        QFETCH(bool, question);
        QFETCH(QStringList, buttons);
        auto box = makeMessageBox(
            question ? QStringLiteral("要删除该记录吗?") : QStringLiteral("保存成功!"),
            question ? Prompt::Icon::Question : Prompt::Icon::Information,
            question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, nullptr);
        QCOMPARE(box->windowTitle(), QString("提示"));
        QStringList texts;
        // Drops the shortcut marks before comparing: both "是(&Y)" and "&是" become "是".
        for (QAbstractButton* b : box->buttons())
            texts << b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
        // Both lists are sorted because the order of the buttons in a message box depends on the
        // platform's style.
        texts.sort();
        buttons.sort();
        QCOMPARE(texts, buttons);
        QVERIFY(test::saveScreenshot(box.get(), question ? "messagebox-question" : "messagebox"));
        // The box must be as wide as its title text plus 160 pixels for the rest of the title bar,
        // which a short message such as 保存成功! would not reach by itself.
        const int titleRoom = box->fontMetrics().horizontalAdvance(box->windowTitle()) + 160;
        QVERIFY2(box->width() >= titleRoom, qPrintable(QString::number(box->width())));
        for (QAbstractButton* b : box->buttons())
            QVERIFY2(b->width() >= 100 && b->height() >= 44,
                     qPrintable(QStringLiteral("%1x%2").arg(b->width()).arg(b->height())));
    }

    // Enter answers a message box with its default button, also over a window whose Enter
    // moves the focus (the front desk's main window with a page docked in it); a question's
    // default is No, so a reflex Enter lets no money through.
    void messageBoxEnter_data() { messageBox_data(); }
    void messageBoxEnter()
    {
        QFETCH(bool, question);
        TFrmPub_UntLogoForm frame(app->ctx());
        // This is the setting that could take the Enter away from the box, so it is switched on
        // for the frame behind it.
        frame.setEnterMovesFocus(true);
        // The page is built as a window and then docked: setParent with Qt::Widget clears its
        // window flags, so it lies inside the frame. The frame owns it and deletes it.
        auto* page = new TFrmPub_UntLogoForm(app->ctx(), &frame);
        page->setParent(&frame, Qt::Widget);
        frame.show();
        auto box = makeMessageBox(QStringLiteral("保存成功!"), Prompt::Icon::Information,
                                  question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                                  &frame);
        // show() returns at once, unlike exec(), so the test can send the key itself and read the
        // result afterwards.
        box->show();
        QWidget* focus = box->focusWidget() ? box->focusWidget() : box.get();
        QTest::keyClick(focus, Qt::Key_Return);
        QVERIFY(!box->isVisible());
        QCOMPARE(box->result(), int(question ? QMessageBox::No : QMessageBox::Ok));
    }

    // The desks' own prompt asks with No as the default and the Esc answer.
    void promptQuestionDefaultsToNo()
    {
        MessageBoxPrompt prompt;
        // Starts as true so that the false checked at the end can only come from ask().
        bool answered = true;
        // ask() does not return until the box is answered, so the timer is set beforehand and
        // fires in the event loop that the box runs. There the box is found as the active modal
        // widget, checked and answered with Enter.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(box->defaultButton() == box->button(QMessageBox::No));
            QVERIFY(box->escapeButton() == box->button(QMessageBox::No));
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });
        answered = prompt.ask(QStringLiteral("实收金额100000000.00过大,确认是否继续?"),
                              Prompt::Icon::Question);
        QVERIFY(!answered);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its generated moc code is included here
// at the end, where the class is fully defined.
KORVANE_TEST_CLASS(TstBaseWindows)
#include "tst_basewindows.moc"
