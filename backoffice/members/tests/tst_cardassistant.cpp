/*
 * Drives the card service windows through real key and mouse events and checks what reaches the
 * widgets, the prompts, the database and a simulated card device. Each test function, and each
 * data row of one, gets its own application, a logged-in operator, a fixed clock and one card M1,
 * so no state passes between them. The editor and the log list share the dataset qryCardAssistant:
 * the editor appends its row there on show, and the list shows that row after a save. Dialogs
 * opened from the main window are handled by callbacks the test registers beforehand, which return
 * the dialog result to the caller.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/members/CardAssistant.h"
#include "devices/Devices.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/DbGrid.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QLayout>
#include <QLineEdit>
#include <QSqlQuery>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace korvane;
using namespace korvane::members;

// The helpers below go through m_app, so they work only between init() and cleanup().
class TstCardAssistant : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> m_app;
    AppContext& ctx() { return m_app->ctx(); }
    Db& ho() { return ctx().headOffice(); }
    Db& branch() { return m_app->branch(); }
    QStringList messages() const { return m_app->prompt.texts(); }
    int count(const QString& sql) { return ho().scalar(sql).toInt(); }
    QString text(const QString& sql) { return ho().scalar(sql).toString(); }

    // Branch, card type and expiry are the same for every card added here; the tests compare the
    // expiry 2025-12-31 and the card type name with what the editor shows and the device prints.
    void addCard(const QString& chip, const QString& face, const QString& name, int money = 0, int points = 0)
    {
        ho().exec("INSERT INTO HY_Member (MemberID, CardName, MemberName, HotelID, CardTypeID, CardTypeName, "
                  "SumMoney, JiFen, EndDate) VALUES (:c, :f, :n, 'H1', 'T1', '金卡', :m, :p, '2025-12-31')",
                  {{"c", chip}, {"f", face}, {"n", name}, {"m", money}, {"p", points}});
    }
    // Ownership of the simulated card moves to the application's devices; the raw pointer is taken
    // before the move and must not be used once the application is gone. The CardFoot1 text is
    // expected later as the first printed line.
    SimulatedVisualCard* useVisualCard(const QString& inUse)
    {
        auto sim = std::make_unique<SimulatedVisualCard>();
        SimulatedVisualCard* raw = sim.get();
        ctx().devices().setVisualCard(std::move(sim));
        branch().exec("UPDATE CY_Config SET isVisualCard = :v, CardFoot1 = '云泉会所'", {{"v", inUse}});
        // The settings row was changed by plain SQL, so the dataset has to read it again before a
        // window looks at it.
        ctx().cyDm().qrySys_Config.refresh();
        return raw;
    }
    // A missing child ends the run at once with its name, so callers use the result without a null
    // check.
    template <class W> W* child(QWidget* w, const QString& name)
    {
        W* c = w->findChild<W*>(name);
        if (!c)
            qFatal("no child %s", qPrintable(name));
        return c;
    }
    // Captions in layout order, which is the order the operator sees, not the order of creation.
    QStringList toolOrder(QWidget* w)
    {
        QStringList names;
        auto* panel = w->findChild<QWidget*>("Panel1");
        // Spacers have no widget and are passed over, as are buttons hidden within the window. The
        // cast below relies on the visible widgets of Panel1 being tool buttons.
        for (int i = 0; i < panel->layout()->count(); ++i)
            if (QWidget* b = panel->layout()->itemAt(i)->widget(); b && b->isVisibleTo(w))
                names << static_cast<QToolButton*>(b)->text();
        return names;
    }

private Q_SLOTS:
    // The order matters: the operator's key is needed to set the branch, and both come before the
    // login. When the head-office check fails, Qt Test does not run the test function.
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        m_app->start();
        branch().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('H1', '总店')");
        const QString op = m_app->addOperator("0101", "陈经理", "pw-0101", {806});
        branch().exec("UPDATE Sys_Account SET HotelID = 'H1' WHERE OpLsh = :k", {{"k", op}});
        m_app->loginAs(op);
        QVERIFY(ctx().pubDm().openHeadOffice());
        // The fixed day is what the tests expect in dates and in bill numbers: 2024-03-10 appears
        // as 240310 in JF2403100001.
        m_app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
        addCard("M1", "F1", "王丽", 100, 20);
    }
    // The windows are locals of the test functions, so they are destroyed before the application
    // they refer to.
    void cleanup() { m_app.reset(); }

    // The editor shows the page of its operation only, with the new log row appended.
    void editorShowsItsPage_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("caption");
        // Rows come from the page table itself, so a page added there is tested without a change
        // here.
        for (const ServicePage& p : ServicePages())
            QTest::newRow(p.opFlag) << p.opFlag << p.caption;
    }
    void editorShowsItsPage()
    {
        QFETCH(QString, op);
        QFETCH(QString, caption);
        TFrmHY_CardAssistantDetail w(ctx());
        // The operation code is set before show(), because the page and the new log row are
        // expected to match it right afterwards.
        w.OpFlag = op;
        w.show();
        int visible = 0;
        for (int i = 0; i < w.pgc->count(); ++i)
            visible += w.pgc->isTabVisible(i) ? 1 : 0;
        QCOMPARE(visible, 1);
        QCOMPARE(w.pgc->tabText(w.pgc->currentIndex()), caption);
        Dataset& log = ctx().cwDm().qryCardAssistant;
        QCOMPARE(log.state(), Dataset::State::Insert);
        // Four fields are compared as one string; for GuaShi it reads GuaShiIdCard陈经理2024-03-10.
        QCOMPARE(log.text("OpFlag") + log.text("CardTypeID") + log.text("Operator") + log.text("CreateDate"),
                 op + "IdCard陈经理2024-03-10");
        QCOMPARE(w.page().EdtOperator->text(), QString("陈经理"));
        // Button 0 goes with the default kind IdCard just checked in the log row.
        QCOMPARE(w.page().kinds->checkedId(), 0);
        QVERIFY(!w.btnDel->isVisibleTo(&w));
        w.close();
        QVERIFY(!log.isEditing()); // closed without a save: the row goes
    }

    // Enter in the card field looks the card up; the save reports, lists and closes.
    void editorLooksUpAndSaves()
    {
        // The list window is opened first and stays open, so the save in the editor has a list to
        // appear in.
        TFrmHY_CardAssistant listWindow(ctx());
        auto* list = &listWindow;
        list->show();
        TFrmHY_CardAssistantDetail w(ctx());
        w.OpFlag = "GuaShi";
        w.show();
        QLineEdit* number = w.page().EdtCardCode;
        number->setFocus();
        QTest::keyClicks(number, "F7");
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(messages().value(0), QString("不存在该卡!"));
        // Key clicks add to the text already there; without the clear the second lookup would be
        // for F7F1.
        number->clear();
        // F1 is the face number of the card whose chip number is M1, and the update is checked on
        // M1 below.
        QTest::keyClicks(number, "F1");
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(w.page().EdtClientName->text(), QString("王丽"));
        QCOMPARE(w.page().EdtEndDate->text(), QString("2025-12-31"));
        QCOMPARE(w.focusWidget(), number); // Enter does not move on
        w.page().EdtMemo->setText("客人来电");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(messages().last(), QString("保存成功!"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(text("SELECT isBlankOut FROM HY_Member WHERE MemberID = 'M1'"), QString("g"));
        // The list holds the saved row without a new search.
        Dataset& log = ctx().cwDm().qryCardAssistant;
        // The log table was empty, so the single row can only be the one just saved.
        QCOMPARE(log.rowCount(), 1);
        QCOMPARE(log.text("Memo"), QString("客人来电"));
        // The grid shows captions instead of the stored codes: GuaShi in column 4 and IdCard in
        // column 1.
        QCOMPARE(list->GridAssistant->model()->index(0, 4).data().toString(), QString("卡挂失"));
        QCOMPARE(list->GridAssistant->model()->index(0, 1).data().toString(), QString("充值卡"));
        list->close();
    }

    // The replacement page moves on with Enter through the new card's fields; its save
    // writes the new card onto the rewritable card only when the venue uses one.
    void replacementPage_data()
    {
        QTest::addColumn<QString>("visualCard");
        QTest::newRow("rewritable card") << "y";
        QTest::newRow("none") << "n";
    }
    void replacementPage()
    {
        QFETCH(QString, visualCard);
        // The simulated card is installed in both data rows, so only the venue setting decides
        // whether it is used.
        SimulatedVisualCard* card = useVisualCard(visualCard);
        card->putCard("OLD");
        TFrmHY_CardAssistantDetail w(ctx());
        w.OpFlag = "BuKa";
        w.show();
        TFrmHY_CardAssistantDetail::Page& p = w.page();
        QTest::keyClicks(p.EdtCardCode, "F1");
        QTest::keyClick(p.EdtCardCode, Qt::Key_Return);
        QCOMPARE(p.EdtClientName->text(), QString("王丽"));
        // Key events are sent straight to a widget, focused or not; focus is set here because the
        // following checks trace where Enter moves it.
        p.EdtNewCardCode->setFocus();
        QTest::keyClicks(p.EdtNewCardCode, "N1");
        QTest::keyClick(p.EdtNewCardCode, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), p.EdtNewCardName);
        QTest::keyClicks(p.EdtNewCardName, "NF1");
        QTest::keyClick(p.EdtNewCardName, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), p.EdtCreateDate);
        QTest::keyClick(p.EdtCreateDate, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), p.EdtMemo);
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(messages().last(), QString("保存成功!"));
        // The new card N1 has taken over the 100 that init() put on M1.
        QCOMPARE(text("SELECT SumMoney FROM HY_Member WHERE MemberID = 'N1'").toDouble(), 100.0);
        if (visualCard == "y") {
            QVERIFY(card->sent().contains("57:N1"));
            // The printed points 20 and balance 100 are those of the old card, while the face
            // number is the new one.
            QVERIFY(card->printed().startsWith("云泉会所\n\r\n\r会员卡种:金卡\n\r卡面编号:NF1\n\r原有积分:20\n\r"));
            QVERIFY(card->printed().contains("当前余额:100\n\r操作日期:2024-03-10\n\r卡有效期:2025-12-31\n\r"));
        } else {
            // An empty command list shows that the device was not addressed at all, not merely
            // that nothing was printed.
            QVERIFY(card->commands().isEmpty());
        }
    }

    // The medium writes of the replacement page want the new chip number first.
    void replacementMediumNeedsNewChip()
    {
        // The medium setting is changed and read again before the editor is built.
        branch().exec("UPDATE Sys_System SET IcCardType = '1'");
        ctx().cyDm().qrySys_System.refresh();
        TFrmHY_CardAssistantDetail w(ctx());
        w.OpFlag = "BuKa";
        w.show();
        // Two blanks must count as no chip number.
        w.page().EdtNewCardCode->setText("  ");
        QTest::mouseClick(child<QPushButton>(&w, "btnWriteIc"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "btnWriteMag"), Qt::LeftButton);
        // Comparing the whole list, one message per button, also shows that no other prompt came
        // up.
        QCOMPARE(messages(), QStringList({"请输入新卡的卡芯编号!", "请输入新卡的卡芯编号!"}));
    }

    // The service window: its buttons, both lists searched on show, and the operations
    // opened with their codes.
    void windowOpensServices()
    {
        // A1 is of today but of another branch, A2 of the operator's own branch but of the day
        // before. The first search must therefore find A1 alone.
        ho().exec("INSERT INTO HY_CardAssistant (OpLsh, HotelID, CardTypeID, CardCode, CardName, OpFlag, CreateDate) "
                  "VALUES ('A1', 'H2', 'JiCiCard', 'C1', 'CF1', 'EndDate', '2024-03-10'), "
                  "('A2', 'H1', 'IdCard', 'M1', 'F1', 'GuaShi', '2024-03-09')");
        TFrmHY_CardAssistant window(ctx());
        auto* w = &window;
        w->show();
        QCOMPARE(toolOrder(w), QStringList({"改有效期", "加减积分", "积分归零", "卡挂失", "挂失激活", "补卡", "卡禁用",
                                            "卡解禁", "退出", "导出", "打印"}));
        QCOMPARE(w->pgc->currentIndex(), 0);
        QCOMPARE(w->DateJiFenStart->date(), QDate(2024, 3, 10));
        QCOMPARE(ctx().cwDm().qryCardAssistant.rowCount(), 1); // today's, of every branch
        QCOMPARE(w->GridAssistant->model()->index(0, 1).data().toString(), QString("计次卡"));
        QCOMPARE(w->GridAssistant->model()->index(0, 4).data().toString(), QString("有效期"));

        QStringList opened;
        // The callback takes the place of the operator: it shows the dialog, notes its code and
        // hands back its result. Only JinYong is saved; the other five return unsaved.
        m_app->dialogs.on("TFrmHY_CardAssistantDetail", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmHY_CardAssistantDetail&>(d);
            dlg.show();
            opened << dlg.OpFlag;
            if (dlg.OpFlag == "JinYong") {
                dlg.page().EdtCardCode->setText("M1");
                dlg.BtnSaveClick();
            }
            return dlg.result();
        });
        for (const char* b : {"btnEndDate", "btnGuaShi", "btnJiHuo", "btnBuKa", "btnJinYong", "btnJieJing"})
            QTest::mouseClick(child<QToolButton>(w, b), Qt::LeftButton);
        QCOMPARE(opened, QStringList({"EndDate", "GuaShi", "JiHuo", "BuKa", "JinYong", "JieJing"}));
        // A1 and the new JinYong row are listed; A2, dated the 9th, stays outside the range.
        QCOMPARE(ctx().cwDm().qryCardAssistant.rowCount(), 2);
        QCOMPARE(text("SELECT isBlankOut FROM HY_Member WHERE MemberID = 'M1'"), QString("y"));
        w->close();
        // Closing the window also closes the shared log dataset, which is why the row count is
        // checked before.
        QVERIFY(!ctx().cwDm().qryCardAssistant.isOpen());
    }

    // After an adjustment the points list is searched again with its filters.
    void adjustmentThenListed()
    {
        TFrmHY_CardAssistant window(ctx());
        auto* w = &window;
        w->show();
        QCOMPARE(w->qryJiFen.rowCount(), 0);
        QStringList seen;
        // The values are collected in a list and compared after the click, so one comparison
        // covers the whole course of the dialog.
        m_app->dialogs.on("TFrmHY_AddReduceJiFen", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmHY_AddReduceJiFen&>(d);
            dlg.show();
            seen << QString::number(int(dlg.EdtCardCode->echoMode()));
            QTest::keyClicks(dlg.EdtCardCode, "F1");
            QTest::keyClick(dlg.EdtCardCode, Qt::Key_Return);
            seen << dlg.EdtOldJiFen->text() << QString(dlg.focusWidget() == dlg.EdtJiFenValue ? "on change" : "elsewhere");
            QTest::keyClicks(dlg.EdtJiFenValue, "-50");
            QTest::keyClick(dlg.EdtJiFenValue, Qt::Key_Return);
            // A date edit holds an inner line edit that may be the focused widget, so its parent
            // is accepted too.
            seen << QString(dlg.focusWidget() == dlg.EdtCreateDate || dlg.focusWidget()->parent() == dlg.EdtCreateDate
                                ? "on date" : "elsewhere");
            QTest::mouseClick(dlg.BtnSave, Qt::LeftButton);
            seen << dlg.BillNo;
            return dlg.result();
        });
        QTest::mouseClick(w->btnAddReduceJiFen, Qt::LeftButton);
        QCOMPARE(seen, QStringList({QString::number(int(QLineEdit::Password)), "20", "on change", "on date",
                                    "JF2403100001"}));
        QCOMPARE(messages().last(), QString("操作成功!"));
        QCOMPARE(w->qryJiFen.rowCount(), 1);
        // 20 points less 50 gives -30.00: the list shows the balance after the change, and an
        // adjustment may take it below zero.
        QCOMPARE(w->GridJiFen->model()->index(0, 5).data().toString(), QString("-30.00"));
        w->close();
    }

    // The reset asks twice per kind; a No skips to the next kind; an error ends it all.
    void resetQuestions_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("reset"); // kinds reset
        // Traced: No skips the first kind, Yes and Yes reset the second (JiFenCard), No skips the
        // third, Yes and No stop the fourth at its second question. That makes 1 + 2 + 1 + 2 = 6
        // questions.
        QTest::newRow("no to the first still asks the rest")
            << QList<bool>{false, true, true, false, true, false} << false << 6 << "JiFenCard";
        // Four kinds with two questions each give 8, yet only the two kinds that have a card with
        // points here, M1 and J1, leave log rows.
        QTest::newRow("all") << QList<bool>{true, true, true, true, true, true, true, true} << false << 8
                             << "IdCard,JiFenCard";
        // Four answers are queued but two are used: the error strikes in the first kind, so the
        // second is not asked about and no log row remains.
        QTest::newRow("an error ends the reset") << QList<bool>{true, true, true, true} << true << 2 << "";
    }
    void resetQuestions()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(bool, fails);
        QFETCH(int, questions);
        QFETCH(QString, reset);
        // A points card with 9 points gives the reset a second kind to work on besides M1.
        ho().exec("INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, ClientName, JiFen) VALUES ('J1', 'JF1', '周', 9)");
        TFrmHY_CardAssistant window(ctx());
        auto* w = &window;
        w->show();
        // The hook is told whether a transaction is open and throws only inside one, so the
        // failure hits work already begun.
        if (fails)
            w->logic().setResetHook([](const QString&, bool inTransaction) {
                if (inTransaction)
                    throw DbError("磁盘已满");
            });
        // Answers are queued before the click, since the questions are asked while the click is
        // being handled.
        for (bool a : answers)
            m_app->prompt.answer(a);
        QTest::mouseClick(w->btnResetJiFen, Qt::LeftButton);
        const QStringList shown = messages();
        // The error text is shown as a prompt as well and adds one to the count.
        QCOMPARE(shown.size(), questions + (fails ? 1 : 0));
        QCOMPARE(shown.value(0), QString("充值卡的积分全部归零吗"));
        if (fails)
            QCOMPARE(shown.last(), QString("磁盘已满"));
        QStringList kinds;
        // The kinds really reset are read from the movement log, not from what the window
        // reported.
        QSqlQuery q = ho().query("SELECT DISTINCT CardTypeID FROM HY_CardValueOpLog ORDER BY CardTypeID");
        while (q.next())
            kinds << q.value(0).toString();
        QCOMPARE(kinds.join(","), reset);
        w->close();
    }

    // Every page of the editor, the points dialog and both tabs of the window over the
    // demo venue.
    void screenshots()
    {
        // The card from init() goes first, so that the pictures show demo cards only.
        ho().exec("DELETE FROM HY_Member");
        dbtool::loadDemoVenue(branch(), ho(), {});
        const QString op = m_app->addOperator("0102", "林店长", "pw-0102", {806});
        branch().exec("UPDATE Sys_Account SET HotelID = :h WHERE OpLsh = :k", {{"h", dbtool::rootHotelId()}, {"k", op}});
        m_app->loginAs(op);
        // The date ranges below are taken from the real current day, so the application clock
        // leaves its fixed day.
        m_app->clock.set(QDateTime::currentDateTime());
        TFrmHY_CardAssistant window(ctx());
        auto* w = &window;
        w->resize(1366, 768);
        w->show();
        // Both ranges start yesterday, and each list must hold at least two rows before its
        // picture is taken.
        w->DateJiFenStart->setDate(QDate::currentDate().addDays(-1));
        w->DateAssistantStart->setDate(QDate::currentDate().addDays(-1));
        w->SearchJiFen();
        w->SearchAssistant();
        QVERIFY(w->qryJiFen.rowCount() >= 2);
        QVERIFY(ctx().cwDm().qryCardAssistant.rowCount() >= 2);
        QVERIFY(test::saveScreenshot(w, "card-assistant-points"));
        w->pgc->setCurrentIndex(1);
        QVERIFY(test::saveScreenshot(w, "card-assistant-log"));
        for (const ServicePage& p : ServicePages()) {
            TFrmHY_CardAssistantDetail d(ctx());
            d.OpFlag = p.opFlag;
            d.show();
            d.page().EdtCardCode->setText("A0002");
            d.Lookup();
            // The new-card fields are null on pages that have none, so they are filled only where
            // they exist.
            if (d.page().EdtNewCardCode) {
                d.page().EdtNewCardCode->setText("8000021");
                d.page().EdtNewCardName->setText("A0021");
            }
            QVERIFY(test::saveScreenshot(&d, QString("card-service-") + p.opFlag));
            // Closing without a save drops the pending log row before the next editor appends its
            // own to the same dataset.
            d.close();
        }
        TFrmHY_AddReduceJiFen a(ctx());
        a.show();
        a.EdtCardCode->setText("A0002");
        a.Lookup();
        // The change is typed but not saved, so the picture shows a filled dialog and the points
        // stay as they are.
        a.EdtJiFenValue->setText("50");
        QVERIFY(test::saveScreenshot(&a, "card-points-adjust"));
        w->close();
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be included
// after it.
KORVANE_TEST_CLASS(TstCardAssistant)
#include "tst_cardassistant.moc"
