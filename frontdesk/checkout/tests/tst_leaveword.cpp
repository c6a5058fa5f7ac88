/*
 * Tests the leave-word notes first through LeaveWordLogic alone and then through the list, editor
 * and viewer windows that work on the same table, and finally the continue-hand window. Each test
 * starts from a fresh app with tags on three bills, writes notes and compares the whole rows that
 * rows() reads back. Windows are driven by clicks, so answers to questions and handlers for nested
 * dialogs must be registered before the click that needs them. Several tests let another desk
 * settle or delete a note in between, to show that a stale view writes nothing.
 */
#include "Screenshots.h"
#include "DeskTakeover.h"
#include "TestApp.h"
#include "TestMain.h"
#include "db/Db.h"
#include "frontdesk/checkout/LeaveHandBrand.h"
#include "frontdesk/checkout/LeaveWord.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace korvane;

// Leave-word notes between the tags of a party, their windows, and the continue-hand
// window of the settlement.
class TstLeaveWord : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }

    // Puts one tag on bill `ktsn`. Its YKSN is built from both, so tag 013 of KP1 gets "KP1-013"
    // and the guest name "客013", which the expected rows below spell out.
    void tag(const QString& ktsn, const QString& number, const QString& status = "3")
    {
        db().exec("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, Status, MokuanID, isCancel,"
                  " Linkman, RealDate, OpenTime) VALUES (:k, :y, :t, :s, 'SN', 'n', :l,"
                  " '2024-03-10', '18:00')",
                  {{"k", ktsn},
                   {"y", ktsn + u'-' + number},
                   {"t", number},
                   {"s", status},
                   {"l", QString::fromUtf8("客") + number}});
    }
    // Reads every note as text, settled and cancelled ones included, in order of creation. The tag
    // number only decides between notes of the same minute, so the order of the result also tells
    // which creation time a note was given.
    QList<QStringList> rows()
    {
        QSqlQuery q =
            db().query("SELECT HandBrandSN, AimHandBrandSN, KTSN, AimKTSN, YKSN, AimYKSN,"
                       " LeaveWordLog, ClientName, Operator, isCheckout, isCancel, MokuanID"
                       " FROM SN_HandLeaveWordLog ORDER BY CreateDate, CreateTime,"
                       " HandBrandSN");
        QList<QStringList> out;
        while (q.next()) {
            QStringList r;
            // Has to match the twelve columns selected above; the expected lists in the tests
            // follow the same order.
            for (int c = 0; c < 12; ++c)
                r << q.value(c).toString();
            out << r;
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        app->ctx().setMachineName(QStringLiteral("DESK1"));
        app->loginAs(app->addOperator("0101", QString::fromUtf8("王收银"), "pw", {37}));
        // The editor window fills in its time from this clock, which is why it shows 20:30 below.
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(20, 30)));
        for (const char* t : {"013", "016", "214"})
            tag("KP1", t);
        tag("KP1", "777", "2"); // pending counts as open here
        // A second bill, needed for the refusals of notes that would cross from one party to
        // another.
        tag("KP2", "500");
        tag("KP3", "900", "4"); // settled
    }
    void cleanup() { app.reset(); }

    // An empty message means the pair is accepted.
    void validate_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("no leaving tag") << " "
                                        << "214"
                                        << "请输入留言锁牌!";
        QTest::newRow("no target") << "013"
                                   << ""
                                   << "请输入被留言锁牌!";
        // Each leaving tag is looked up, and the refusal names the one that failed, 999, not the
        // whole input.
        QTest::newRow("leaving tag not open") << "013+999"
                                              << "214"
                                              << "999未开牌!";
        QTest::newRow("settled target") << "013"
                                        << "900"
                                        << "900未开牌!";
        QTest::newRow("leaving tags of two bills") << "013+500"
                                                   << "214"
                                                   << "留言锁牌与被留言锁牌必须是一个团队";
        QTest::newRow("target of another bill") << "013"
                                                << "500"
                                                << "留言锁牌与被留言锁牌必须是一个团队";
        QTest::newRow("target among the leaving") << "013+214"
                                                  << "214"
                                                  << "留言锁牌里不能包含214!";
        // The input is split at the plus signs and empty pieces are ignored, so this reads as 013
        // and 016.
        QTest::newRow("empty pieces dropped") << "013++016+"
                                              << "214"
                                              << "";
        QTest::newRow("a pending tag is open") << "777"
                                               << "214"
                                               << "";
    }
    void validate()
    {
        QFETCH(QString, leaving);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QCOMPARE(LeaveWordLogic(app->ctx()).validate(leaving, target).message, message);
    }

    // Two leaving tags give two rows; only the first carries the signature. A note left
    // for a leaving tag earlier travels on in front of the new words.
    void notesOfSeveralTags()
    {
        LeaveWordLogic logic(app->ctx());
        // The return value is the number of notes written, one per leaving tag.
        QCOMPARE(logic.saveAdd("013", "016", "A", "OP", "2024-03-10", "20:00"), 1);
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(20, 40)));
        // 016 is typed first, so its note gets the signature and the time passed in. The trailing
        // plus adds no third tag.
        QCOMPARE(logic.saveAdd("016+013+", "214", "B", "OP", "2024-03-10", "20:30"), 2);
        const QList<QStringList> r = rows();
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0], (QStringList{"013", "016", "KP1", "", "KP1-013", "KP1-016",
                                    "A(OP 03-10 20:00)", "客013", "OP", "n", "n", "SN"}));
        // Note A was left for 016, so it goes along when 016 leaves for 214, joined in front of B
        // by a comma. Nothing was left for 013, so its note below holds B alone.
        QCOMPARE(r[1], (QStringList{"016", "214", "KP1", "", "KP1-016", "KP1-214",
                                    "A(OP 03-10 20:00),B(OP 03-10 20:30)", "客016", "OP", "n", "n",
                                    "SN"}));
        // The second note carries the logged-in operator instead of the one passed in. It was also
        // created later than 20:30, otherwise 013 would sort ahead of 016.
        QCOMPARE(r[2], (QStringList{"013", "214", "KP1", "", "KP1-013", "KP1-214", "B", "客013",
                                    QString::fromUtf8("王收银"), "n", "n", "SN"}));
        QCOMPARE(LeaveWordLogic::standardText("", "013+016", "214"),
                 QString::fromUtf8("013+016留给214买单"));
    }

    void singleTagNoteEditAndDelete()
    {
        LeaveWordLogic logic(app->ctx());
        // Tag 900 is settled, status 4, so no note can be left on it and nothing is written.
        QVERIFY(!logic.saveSingle("900", "x", "OP", "2024-03-10", "20:00"));
        QVERIFY(logic.saveSingle("214", QString::fromUtf8("要发票"), "OP", "2024-03-10", "20:00"));
        // A note on a single tag has that tag on both sides and fills AimKTSN too, which saveAdd
        // leaves empty.
        QCOMPARE(rows().first(), (QStringList{"214", "214", "KP1", "KP1", "KP1-214", "KP1-214",
                                              QString::fromUtf8("要发票(OP 03-10 20:00)"), "客214",
                                              "OP", "n", "n", "SN"}));
        const QString id = logic.activeNotes().first().id;
        // An edit replaces the words, the operator and the time together. It takes no date, and
        // the signature still reads 03-10.
        QVERIFY(logic.saveEdit(id, "C", "OP2", "20:15"));
        QCOMPARE(logic.note(id)->leaveWordLog, QStringLiteral("C(OP2 03-10 20:15)"));
        QCOMPARE(logic.notesOfBill("KP1", "KP1-214").size(), 1);
        QCOMPARE(logic.notesOfBill("KP2", "KP2-500").size(), 0);
        QVERIFY(logic.remove(id));
        // The note leaves the table altogether; rows() would also show one that was merely marked
        // cancelled. What remains of it is the LY log entry with its last text.
        QVERIFY(rows().isEmpty());
        QSqlQuery q = db().query("SELECT OpTypeID, OpMemo FROM Sys_OperateLog");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("LY"));
        QCOMPARE(q.value(1).toString(), QString::fromUtf8("C(OP2 03-10 20:15) 被取消"));
    }

    // A note another desk settled with its bill or deleted since this desk read it: the
    // edit and the delete write nothing, and no cancel goes into the log.
    void writeAfterNoteMovedOn_data()
    {
        // Crosses both ways a note can move on with both writes, giving four rows such as
        // "settled, edit".
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("write");
        for (const char* e : {"settled", "deleted"})
            for (const char* w : {"edit", "delete"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(e, w))) << e << w;
    }
    void writeAfterNoteMovedOn()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, write);
        LeaveWordLogic logic(app->ctx());
        QVERIFY(logic.saveSingle("013", "A", "OP", "2024-03-10", "20:00"));
        const QString id = logic.activeNotes().first().id;
        if (elsewhere == u"settled") {
            QCOMPARE(test::deskTakesOver(app->ctx(), "013", true), QStringLiteral("settled"));
        } else {
            // A second logic object plays the other desk; the first one goes on with the id it
            // read before.
            LeaveWordLogic other(app->ctx());
            QVERIFY(other.remove(id));
        }
        const QList<QStringList> before = rows();
        // The delete at the other desk may have logged a cancel of its own, so the count is
        // compared with this one and not with zero.
        const QVariant logs = db().scalar("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'LY'");
        if (write == u"edit")
            QVERIFY(!logic.saveEdit(id, "B", "OP2", "21:10"));
        else
            QVERIFY(!logic.remove(id));
        QCOMPARE(rows(), before);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'LY'"), logs);
    }

    // The list window over a note whose bill another desk settled after the list showed
    // it: its edit and its delete are refused in a message, nothing written, and the list
    // shows what is left.
    void listWindowAfterNoteSettled_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("edit") << "edit";
        QTest::newRow("delete") << "delete";
    }
    void listWindowAfterNoteSettled()
    {
        QFETCH(QString, write);
        LeaveWordLogic logic(app->ctx());
        QVERIFY(logic.saveSingle("013", "A", "OP", "2024-03-10", "20:00"));
        QVERIFY(logic.saveSingle("500", "B", "OP", "2024-03-10", "20:05"));
        TFrmSN_LeaveHandLog list(app->ctx());
        list.resize(1366, 768);
        list.show();
        list.LoadNotes();
        QCOMPARE(list.GrdLeaveWord->rowCount(), 2);
        list.GrdLeaveWord->selectRow(0);
        // The window is not reloaded after this, so its selected row still shows the note of a
        // bill that is now settled.
        QCOMPARE(test::deskTakesOver(app->ctx(), "013", true), QStringLiteral("settled"));
        // Read after the settlement, so that the comparison at the end covers only what the
        // refused write did.
        const QList<QStringList> before = rows();
        QWidget* shown = &list;
        if (write == u"edit") {
            // Has to be registered before the click on BtnEdit, since that click opens the editor.
            // The handler plays the cashier in it and hands its result back to the list window.
            app->dialogs.on("TFrmSN_LeaveHandLogDetail", [&](QDialog& d) {
                auto& dlg = static_cast<TFrmSN_LeaveHandLogDetail&>(d);
                dlg.show();
                dlg.MemLeaveWordLog->setPlainText("C");
                QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
                // With no message recorded, entries.last() would read from an empty list; the
                // check of the prompt after the click reports that failure instead.
                if (!app->prompt.entries.isEmpty())
                    test::saveScreenshotWithMessage(&dlg, app->prompt.last(),
                                                    app->prompt.entries.last().icon,
                                                    "checkout-leaveword-edit-settled");
                return dlg.result();
            });
            QTest::mouseClick(list.BtnEdit, Qt::LeftButton);
            QCOMPARE(app->dialogs.shown.count("TFrmSN_LeaveHandLogDetail"), 1);
            // The edit case took its picture inside the editor, so the one below is for the delete
            // only.
            shown = nullptr;
        } else {
            // The delete question is answered Yes, so the refusal that follows comes from the
            // write and not from the cashier.
            app->prompt.answer(true);
            QTest::mouseClick(list.BtnDel, Qt::LeftButton);
        }
        QCOMPARE(app->prompt.last(), QString::fromUtf8("该单据已被其他站点审核,请刷新!"));
        QCOMPARE(app->prompt.unexpectedQuestions, 0);
        if (shown)
            QVERIFY(test::saveScreenshotWithMessage(shown, app->prompt.last(),
                                                    app->prompt.entries.last().icon,
                                                    "checkout-leaveword-delete-settled"));
        QCOMPARE(rows(), before);
        // The refusal also reloaded the list: the note of tag 013 is gone from it and the one of
        // tag 500 remains.
        QCOMPARE(list.GrdLeaveWord->rowCount(), 1);
        QVERIFY(list.isVisible() && list.BtnEdit->isEnabled());
    }

    // The editor as the cashier uses it: refusals shown, the standard text, saving.
    void editorWindow()
    {
        // In "add" mode the operator and the time are already filled in from the login and the
        // clock.
        TFrmSN_LeaveHandLogDetail dlg(app->ctx(), "add");
        QCOMPARE(dlg.EdtOperator->text(), QString::fromUtf8("王收银"));
        QCOMPARE(dlg.EdtCreateTime->text(), QStringLiteral("20:30"));
        dlg.EdtHandBrandSN->setText("013+016");
        dlg.EdtAimHandBrandSN->setText("500");
        QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString::fromUtf8("留言锁牌与被留言锁牌必须是一个团队"));
        QVERIFY(rows().isEmpty());
        // Only the target is corrected; the leaving tags typed before the refusal must still be in
        // their field, as the standard text shows.
        dlg.EdtAimHandBrandSN->setText("214");
        QTest::mouseClick(dlg.BtnStandard, Qt::LeftButton);
        QCOMPARE(dlg.MemLeaveWordLog->toPlainText(), QString::fromUtf8("013+016留给214买单"));
        QVERIFY(test::saveScreenshot(&dlg, "checkout-leavewordeditor"));
        QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        QCOMPARE(app->prompt.last(), QString::fromUtf8("保存成功!"));
        QCOMPARE(rows().size(), 2);

        // In "mod" mode the leaving tag is fixed: its field is disabled and its label loses the
        // bold type.
        TFrmSN_LeaveHandLogDetail mod(app->ctx(), "mod",
                                      LeaveWordLogic(app->ctx()).activeNotes().first().id);
        QVERIFY(!mod.EdtHandBrandSN->isEnabled());
        QVERIFY(!mod.LabHandBrandSN->font().bold());
    }

    void listAndViewerWindows()
    {
        LeaveWordLogic logic(app->ctx());
        logic.saveAdd("013+016", "214", QString::fromUtf8("016留给214买单"), "OP", "2024-03-10",
                      "20:00");
        logic.saveSingle("500", QString::fromUtf8("客人要发票"), "OP", "2024-03-10", "20:05");
        TFrmSN_LeaveHandLog list(app->ctx());
        list.LoadNotes();
        QCOMPARE(list.GrdLeaveWord->rowCount(), 3);
        // Matches 013 and 016 but not 500. The filter hides rows and removes none, so the loop
        // below counts the visible ones among the same three.
        list.EdtFilter->setText("01");
        int shown = 0;
        for (int r = 0; r < 3; ++r)
            shown += list.GrdLeaveWord->isRowHidden(r) ? 0 : 1;
        QCOMPARE(shown, 2);
        list.EdtFilter->clear();
        QVERIFY(test::saveScreenshot(&list, "checkout-leavewordlist"));
        // Delete asks first; No keeps the note.
        list.GrdLeaveWord->selectRow(0);
        app->prompt.answer(false);
        QTest::mouseClick(list.BtnDel, Qt::LeftButton);
        QCOMPARE(rows().size(), 3);
        // No row is selected again: the selection has to survive the refused question for this
        // second click to hit the same note.
        app->prompt.answer(true);
        QTest::mouseClick(list.BtnDel, Qt::LeftButton);
        QCOMPARE(rows().size(), 2);
        QCOMPARE(list.GrdLeaveWord->rowCount(), 2);

        // Asks for the notes that concern one tag of a bill, here the target 214, by its KTSN and
        // YKSN.
        const QList<LeaveWordNote> notes = logic.notesOfBill("KP1", "KP1-214");
        TFrmSN_ShowLeaveHandLog viewer(app->ctx(), notes);
        QCOMPARE(viewer.MemLog->toPlainText(), TFrmSN_ShowLeaveHandLog::NotesText(notes));
        QVERIFY(viewer.MemLog->toPlainText().startsWith(QStringLiteral("\n  ")));
        QVERIFY(test::saveScreenshot(&viewer, "checkout-leavewordviewer"));
    }

    // The continue-hand window: emptied tags are not offered, every tick starts cleared,
    // a tap on the row ticks it.
    void continueHandWindow()
    {
        // Y2 has status 6 and is left out, so row 0 is Y1 and row 1 is Y3. Y1 comes with its flag
        // set and must still start unticked.
        const QList<SettleTag> tags{
            {"Y1", "013", "3", true}, {"Y2", "016", "6", false}, {"Y3", "214", "3", false}};
        TFrmSN_LeaveHandBrand w(app->ctx(), tags);
        QCOMPARE(w.windowTitle(), QString::fromUtf8("续牌=客人留场继续消费"));
        QCOMPARE(w.GrdHand->rowCount(), 2);
        QCOMPARE(w.GrdHand->item(0, 1)->checkState(), Qt::Unchecked);
        w.setTicked(1, true);
        QVERIFY(test::saveScreenshot(&w, "checkout-continuehand"));
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
        // The result holds the first field of each ticked SettleTag, not the tag number on
        // display.
        QCOMPARE(w.Continuing, QStringList{"Y3"});

        // The chooser opens the window itself, so the handler ticks a row and runs the OK code
        // inside it; the chooser then returns what was ticked.
        app->dialogs.on("TFrmSN_LeaveHandBrand", [](QDialog& d) {
            auto& dlg = static_cast<TFrmSN_LeaveHandBrand&>(d);
            dlg.setTicked(0, true);
            dlg.BtnOkClick();
            return int(QDialog::Accepted);
        });
        QCOMPARE(LeaveHandBrandChooser(app->ctx(), nullptr)(tags), QStringList{"Y1"});
    }
};

KORVANE_TEST_CLASS(TstLeaveWord)
#include "tst_leaveword.moc"
