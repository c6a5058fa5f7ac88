/*
 * Drives the order window with simulated keys and clicks on a test database, then checks the grid,
 * the recorded dialogs and messages, and the stored CY_BuyDish rows. A dialog is answered by a
 * handler registered under its name in fx.app->dialogs, so it must be registered before the key or
 * click that opens the dialog. withWindow uses the same mechanism for the order window itself: the
 * test body runs inside its handler, while openOrderWindow has not yet returned. Rows a test needs
 * at opening, such as permissions and order lines, are therefore inserted before withWindow is
 * called.
 */
#include "OrderingFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "frontdesk/ordering/BuyItem.h"
#include "frontdesk/ordering/ChangeShiftType.h"
#include "frontdesk/ordering/HandWrite.h"
#include "frontdesk/shell/FrontDesk.h"
#include "services/Guid.h"
#include "ui/NumKeypad.h"
#include "ui/SupervisorAuth.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QKeySequence>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

using namespace korvane;

// The order window's line operations: their keys and buttons reach the current line,
// the quantity box, the hand-written bill and its dialog, the timed slip and the dialogs
// it opens for the technician and the shift kind.
class TstLineEditsWindow : public QObject {
    Q_OBJECT
    test::OrderingFixture fx;
    // Built on the context of fx.app, so it is created after fx.setUp and released before
    // fx.tearDown.
    std::unique_ptr<FrontDesk> desk;

    // Adds one permission row per module for the operator of the current context, each under a
    // fresh key. The tests call it before they open the window.
    void grant(const QList<int>& modules)
    {
        for (int m : modules)
            fx.db().exec("INSERT INTO Sys_popedom (PopedomSN, OpLsh, ModuleID) VALUES (:k, :o, :m)",
                         {{"k", NewGuidKey()}, {"o", fx.app->ctx().operatorKey()}, {"m", m}});
    }
    // Opens the window on tag 001 and runs the body with it.
    void withWindow(const std::function<void(TFrmOv_BuyItem&)>& body)
    {
        // Without this flag a window that never opened would skip every check in the body and the
        // test would still pass.
        bool ran = false;
        // The handler captures body and ran by reference, so it is usable only while this call is
        // running; each call registers its own.
        fx.app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            auto& w = static_cast<TFrmOv_BuyItem&>(d);
            w.show();
            ran = true;
            body(w);
            return int(QDialog::Rejected);
        });
        openOrderWindow(*desk, "001", "KP1");
        // A failed check returns only from the function it stands in. Here that is withWindow, and
        // in a body it is the lambda, so the test function itself goes on after the call.
        QVERIFY(ran);
    }
    static void selectLine(TFrmOv_BuyItem& w, int row) { w.LineGrid->selectRow(row); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // lines of another.
    void init()
    {
        fx.setUp(false);
        desk = std::make_unique<FrontDesk>(fx.app->ctx());
        // The one department the hand-written bill can offer: handWritten picks index 0 and
        // expects P1 to be stored.
        fx.db().exec("INSERT INTO CY_ProducePart (producePartID, producePartName) VALUES "
                     "('P1', '热菜')");
    }
    void cleanup()
    {
        desk.reset();
        fx.tearDown();
    }

    // F7 gives the current line away, "取消赠送" takes it back; the line stays current.
    void giveByKeyAndPanel()
    {
        fx.account("UpLimit=1000");
        // Two lines are on the order and row 0 is selected explicitly, so a key that reached the
        // other line would leave this one's fields unchanged and fail the test.
        const QString first = fx.orderLine("Price=30");
        fx.orderLine("Price=5");
        withWindow([&](TFrmOv_BuyItem& w) {
            QCOMPARE(w.LineGrid->rowCount(), 2);
            selectLine(w, 0);
            QCOMPARE(w.currentLineKey(), first);
            QTest::keyClick(w.EdtCode, Qt::Key_F7);
            // lineField joins the columns with a slash: the give flag, then the reason stored when
            // none was entered.
            QCOMPARE(fx.lineField(first, "isGive, KeyAuditMemo"), QString("y/没说明原因"));
            QCOMPARE(w.LineGrid->item(0, 2)->text(), QString("是"));
            // The grid must show the change and still have the same line current, as the next
            // operation works on whatever line is current.
            QCOMPARE(w.currentLineKey(), first);
            // Focus can only be demanded of an active window, and some test platforms never
            // activate one.
            QVERIFY(w.EdtCode->hasFocus() || !w.isActiveWindow());
            w.BtnOther->click();
            QVERIFY(w.PnlOther->isVisible());
            QVERIFY(test::saveScreenshot(&w, "order-window-other-operations"));
            w.Other[5]->click(); // 取消赠送
            QVERIFY(!w.PnlOther->isVisible());
            QCOMPARE(fx.lineField(first, "isGive, GiveNumber"), QString("n/0"));
            QTest::keyClick(w.EdtCode, Qt::Key_Home); // Home gives too
            QCOMPARE(fx.lineField(first, "isGive"), QString("y"));
        });
    }

    // Each key of the window reaches its operation on the current line: the first dialog
    // it opens (an approval shows its kind).
    void keys_data()
    {
        // The last column holds the expected first dialog, with the approval's AuditCode after a
        // colon; "technician" stands for the chooseTechnician hook, and an empty string for no
        // dialog at all.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("opened");
        // A key on a button does what the button does.
        QTest::newRow("F3 tip") << int(Qt::Key_F3) << "WaiterCode=J01"
                                << "TFrmPub_NumberKeyboard";
        QTest::newRow("F4 cancel") << int(Qt::Key_F4) << ""
                                   << "TFrmSys_CardAuditLogin:ItemCancel";
        QTest::newRow("F6 quantity") << int(Qt::Key_F6) << ""
                                     << "TFrmPub_NumberKeyboard";
        QTest::newRow("F8 salesman") << int(Qt::Key_F8) << "isSaleTc=y"
                                     << "TFrmHR_EmployeChoice";
        QTest::newRow("F9 technician") << int(Qt::Key_F9) << "isNeedWaiter=y"
                                       << "technician";
        // The operations no button names, on keys no button names.
        QTest::newRow("F10 shift kind") << int(Qt::Key_F10) << "isNeedWaiter=y WaiterCode=J01"
                                        << "TFrmSN_ChangeShiftType";
        QTest::newRow("F11 item swap") << int(Qt::Key_F11) << "isNeedWaiter=y"
                                       << "TFrmSys_CardAuditLogin:PaiZhong";
        QTest::newRow("PgDn cancel") << int(Qt::Key_PageDown) << ""
                                     << "TFrmSys_CardAuditLogin:ItemCancel";
        QTest::newRow("F12 quantity") << int(Qt::Key_F12) << ""
                                      << "TFrmPub_NumberKeyboard";
        QTest::newRow("F1 nothing") << int(Qt::Key_F1) << "WaiterCode=J01"
                                    << "";
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(QString, pairs);
        QFETCH(QString, opened);
        grant({519, 701});
        // The only line on the order, and nothing in the body selects it: the window has to make
        // it current on opening.
        fx.orderLine(pairs);
        // Stays empty unless an approval dialog opens, which is how the body tells the two cases
        // apart.
        QString kind;
        fx.app->dialogs.on("TFrmSys_CardAuditLogin", [&](QDialog& d) {
            kind = static_cast<TFrmSys_CardAuditLogin&>(d).AuditCode;
            return int(QDialog::Rejected);
        });
        withWindow([&](TFrmOv_BuyItem& w) {
            bool chose = false;
            // Replaces the technician choice, which would not appear in dialogs.shown. Returning
            // "n" declines it, so the line is not edited.
            w.chooseTechnician = [&](QVariantMap&) {
                chose = true;
                return QString("n");
            };
            // Drops what was recorded up to here, so that entry 0 is the first dialog the key
            // itself opened.
            fx.app->dialogs.shown.clear();
            QTest::keyClick(w.EdtCode, Qt::Key(key));
            // value(0) gives an empty string on an empty list, which is what the F1 row expects.
            QString first = fx.app->dialogs.shown.value(0);
            // For F4 this turns "TFrmSys_CardAuditLogin" into "TFrmSys_CardAuditLogin:ItemCancel".
            if (!kind.isEmpty())
                first += u':' + kind;
            if (chose)
                first = "technician";
            QCOMPARE(first, opened);
        });
    }

    // Every toolbar button's key does what a click on the button does: on a line alike, the
    // same first dialog, the same message and the same line afterwards.
    void buttonKeysDoWhatTheButtonsDo()
    {
        grant({270, 519, 701});
        fx.account("UpLimit=1000");
        QString kind;
        fx.app->dialogs.on("TFrmSys_CardAuditLogin", [&](QDialog& d) {
            kind = static_cast<TFrmSys_CardAuditLogin&>(d).AuditCode;
            return int(QDialog::Rejected);
        });
        // A first pass only collects the captions from the window, so the comparison below follows
        // the buttons that are really there.
        QStringList captions;
        fx.orderLine("");
        withWindow([&](TFrmOv_BuyItem& w) {
            // Matches captions such as "F9 选换技师": F, one or two digits, then a space.
            for (QPushButton* b : w.findChildren<QPushButton*>())
                if (QRegularExpression("^F[0-9]{1,2} ").match(b->text()).hasMatch())
                    captions << b->text();
        });
        // Guards the loop below, which would pass without comparing anything if no caption
        // matched. A button added or removed with such a caption changes this count.
        QCOMPARE(captions.size(), 7);
        // Runs one operation by key or by click and returns its outcome as one string: first
        // dialog, last message and line fields, separated by bars. Equal strings mean equal
        // behaviour.
        const auto what = [&](const QString& caption, bool byKey) {
            // An earlier run may have changed its line, so each run starts from a newly ordered
            // one with the same fields.
            fx.db().exec("DELETE FROM CY_BuyDish");
            const QString line =
                fx.orderLine("isNeedWaiter=y WaiterCode=J01 isSaleTc=y Price=30");
            QString seen;
            withWindow([&](TFrmOv_BuyItem& w) {
                bool chose = false;
                w.chooseTechnician = [&](QVariantMap&) {
                    chose = true;
                    return QString("n");
                };
                fx.app->dialogs.shown.clear();
                fx.app->prompt.clear();
                kind.clear();
                if (byKey) {
                    // The part before the first space, "F9" for "F9 选换技师", is parsed into the key
                    // code to send.
                    const QKeySequence key(caption.section(u' ', 0, 0));
                    QTest::keyClick(w.EdtCode, Qt::Key(key[0].key()));
                } else {
                    for (QPushButton* b : w.findChildren<QPushButton*>())
                        if (b->text() == caption)
                            b->click();
                }
                seen = fx.app->dialogs.shown.value(0);
                if (!kind.isEmpty())
                    seen += u':' + kind;
                if (chose)
                    seen = "technician";
                seen += u'|' + fx.app->prompt.last();
            });
            // Read after the window has closed, so the fields compared are the stored ones.
            return seen + u'|' +
                   fx.lineField(line, "isGive, Number, Price, FeeMoney, SalerName, WaiterCode");
        };
        for (const QString& caption : std::as_const(captions))
            QCOMPARE(what(caption, true), what(caption, false));
    }

    // The quantity box writes to the current line, refuses nothing-numbers and resets to 1.
    void quantityBox()
    {
        fx.dish("XM01", "足浴", "100");
        withWindow([&](TFrmOv_BuyItem& w) {
            w.EdtCode->setText("XM01");
            QTest::keyClick(w.EdtCode, Qt::Key_Return);
            const QString key = w.currentLineKey();
            QVERIFY(!key.isEmpty());
            // "0" is a valid number but breaks the greater-than-zero rule, while the empty text
            // below is no number at all; each has its own message.
            w.EdtNumber->setText("0");
            QTest::keyClick(w.EdtNumber, Qt::Key_Return);
            QCOMPARE(fx.app->prompt.last(), QString("数量必须大于0!"));
            w.EdtNumber->setText("");
            QTest::keyClick(w.EdtNumber, Qt::Key_Return);
            QCOMPARE(fx.app->prompt.last(), QString("输入不合法,须输入合法的实数!"));
            w.EdtNumber->setText("3");
            QTest::keyClick(w.EdtNumber, Qt::Key_Return);
            QCOMPARE(fx.lineField(key, "Number"), QString("3"));
            // Only an accepted quantity resets the box, so the next item is not ordered three
            // times by accident.
            QCOMPARE(w.EdtNumber->text(), QString("1"));
            QCOMPARE(w.LineGrid->item(0, 6)->text(), QString("3"));
        });
    }

    // A quantity beyond what one order at a desk can mean is asked about first (a reflex
    // No keeps the line as it was); the typed number replaces the box's 1.
    void largeQuantityAsks_data()
    {
        // "number" is the quantity stored afterwards: a refused 99999999 leaves the 1 the item was
        // ordered with.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("questions");
        QTest::newRow("999 taken") << "999" << false << "999" << 0;
        QTest::newRow("99999999 refused") << "99999999" << false << "1" << 1;
        QTest::newRow("99999999 confirmed") << "99999999" << true << "99999999" << 1;
    }
    void largeQuantityAsks()
    {
        QFETCH(QString, typed);
        QFETCH(bool, yes);
        QFETCH(QString, number);
        QFETCH(int, questions);
        fx.dish("XM01", "足浴", "100");
        withWindow([&](TFrmOv_BuyItem& w) {
            w.EdtCode->setText("XM01");
            QTest::keyClick(w.EdtCode, Qt::Key_Return);
            const QString key = w.currentLineKey();
            QVERIFY(!key.isEmpty());
            // Drops messages from ordering the item, so the count below covers only the Enter in
            // the quantity box.
            fx.app->prompt.clear();
            // With no answer queued the question counts as refused, which is the case of the
            // second row.
            if (yes)
                fx.app->prompt.answer(true);
            // Typed key by key rather than set, because appending to the box's 1 would give "1999"
            // instead of "999".
            QTest::keyClicks(w.EdtNumber, typed);
            QCOMPARE(w.EdtNumber->text(), typed);
            QTest::keyClick(w.EdtNumber, Qt::Key_Return);
            QCOMPARE(fx.lineField(key, "Number"), number);
            int asked = 0;
            // Plain messages are skipped; only entries that asked for a decision count.
            for (const auto& e : fx.app->prompt.entries)
                if (e.question) {
                    ++asked;
                    QCOMPARE(e.text, "数量" + typed + "过大,确认是否继续?");
                }
            QCOMPARE(asked, questions);
        });
    }

    // "abc" in the quantity box and then a click on an item: the box's message, titled
    // 警告, and nothing ordered.
    void noNumberBeforeAnItem()
    {
        fx.db().exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, isStop, ShowOrder) "
                     "VALUES ('XM', '项目', 'n', 1)");
        fx.dish("XM01", "足浴", "100");
        withWindow([&](TFrmOv_BuyItem& w) {
            w.T[0]->click();
            QVERIFY(!w.D[0]->text().isEmpty());
            const int before = w.LineGrid->rowCount();
            w.EdtNumber->setText("abc");
            fx.app->prompt.clear();
            w.D[0]->click();
            QCOMPARE(w.LineGrid->rowCount(), before);
            QCOMPARE(fx.app->prompt.last(), QString("输入不合法,须输入合法的实数!"));
            QCOMPARE(fx.app->prompt.entries.last().title, QString("警告"));
            // The same click with a valid number adds a row, which shows that the text "abc" was
            // what stopped the order before.
            w.EdtNumber->setText("1");
            w.D[0]->click();
            QCOMPARE(w.LineGrid->rowCount(), before + 1);
        });
    }

    // "手写单": the dialog edits the appended line; confirmed it is written, left it is
    // dropped; a tag without lines opens nothing.
    void handWritten()
    {
        grant({6});
        // The tag has no lines yet, so this pass checks that the dialog stays closed; the line is
        // added only afterwards.
        withWindow([&](TFrmOv_BuyItem& w) {
            w.BtnOther->click();
            w.Other[6]->click();
            QVERIFY(!fx.app->dialogs.shown.contains("TFrmPub_HandWrite"));
        });
        fx.orderLine("");
        fx.app->dialogs.on("TFrmPub_HandWrite", [&](QDialog& d) {
            auto& h = static_cast<TFrmPub_HandWrite&>(d);
            h.show();
            // The check macros leave with a plain return, which does not compile in a handler
            // returning int, so they run in a void lambda called on the spot.
            [&] {
                QCOMPARE(h.EdtDishName->text(), QString("手写单"));
                QCOMPARE(h.CmbProducePart->currentIndex(), -1); // the placeholder
                h.btnChangNum->click();
                QCOMPARE(fx.app->prompt.last(), QString("请选择出品部!"));
                // Answer is still empty after a refused press; it becomes "y" only once the input
                // passes.
                QVERIFY(h.Answer.isEmpty());
                h.CmbProducePart->setCurrentIndex(0);
                // The department is chosen by now, so the price is the one bad field left and its
                // message is the one to expect.
                h.EdtPrice->setText("-5");
                h.btnChangNum->click();
                QCOMPARE(fx.app->prompt.last(), QString("单价必须是不小于0的数字!"));
                h.EdtDishName->setText("自带红酒开瓶费");
                h.EdtPrice->setText("50");
                h.EdtNumber->setText("2");
                h.ChkCpPrint->setChecked(false);
                h.ChkAgio->setChecked(true);
                QVERIFY(test::saveScreenshot(&h, "hand-written-bill"));
                h.btnChangNum->click();
                QCOMPARE(h.Answer, QString("y"));
            }();
            // Passes on the result the dialog set for itself, so the window sees a real
            // confirmation.
            return h.result();
        });
        withWindow([&](TFrmOv_BuyItem& w) {
            w.BtnOther->click();
            w.Other[6]->click();
            // The seeded line plus the hand-written one.
            QCOMPARE(w.LineGrid->rowCount(), 2);
        });
        // The typed name replaces DishName while DishSN keeps "手写单", which is how the row is
        // found.
        QCOMPARE(fx.field("SELECT DishName || '/' || ProducePartID || '/' || isCpPrint || '/' || "
                          "IsAgio FROM CY_BuyDish WHERE DishSN = '手写单'"),
                 QString("自带红酒开瓶费/P1/n/y"));
        // 50 times 2, compared as a number so the database's text form does not matter.
        QCOMPARE(
            fx.field("SELECT Price * Number FROM CY_BuyDish WHERE DishSN = '手写单'").toDouble(),
            100.0);

        // Left with Esc: nothing is written.
        fx.app->dialogs.on("TFrmPub_HandWrite", [&](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        withWindow([&](TFrmOv_BuyItem& w) {
            w.BtnOther->click();
            w.Other[6]->click();
            // Still the seeded line and the earlier hand-written one: the line appended for this
            // dialog is gone again.
            QCOMPARE(w.LineGrid->rowCount(), 2);
        });
        QCOMPARE(fx.field("SELECT COUNT(*) FROM CY_BuyDish WHERE DishSN = '手写单'").toInt(), 1);
    }

    // The number pad of the hand-written bill: its cancel leaves the price alone.
    void handWrittenNumberPad()
    {
        // The dialog is used directly, without the order window, so it is given its line by
        // pointer before it is shown.
        TFrmPub_HandWrite h(fx.app->ctx());
        QVariantMap line{{"Price", "12"}, {"Number", "1"}};
        h.Line = &line;
        h.show();
        fx.app->dialogs.on("TFrmPub_NumberKeyboard", [](QDialog& d) {
            auto& pad = static_cast<TFrmPub_NumberKeyboard&>(d);
            // A cancelled pad reports "n" and 0; taking the value without checking would turn the
            // price 12 into 0.
            pad.InputText = "n";
            pad.InputValue = 0;
            return int(QDialog::Rejected);
        });
        h.BtnPricePad->click();
        QCOMPARE(h.EdtPrice->text(), QString("12"));
        fx.app->dialogs.on("TFrmPub_NumberKeyboard", [](QDialog& d) {
            auto& pad = static_cast<TFrmPub_NumberKeyboard&>(d);
            pad.InputText = "8.5";
            pad.InputValue = 8.5;
            return int(QDialog::Accepted);
        });
        // The second pad button must fill the quantity box, and the fraction in 8.5 must survive.
        h.BtnNumberPad->click();
        QCOMPARE(h.EdtNumber->text(), QString("8.5"));
    }

    // The timed slip goes to the default printer, titled with the party bill.
    void timedSlip()
    {
        fx.orderLine("DishTypeFlag=TIM RoomID=R2 SvrStartTime=10:00");
        // Declared outside the window's body so its jobs can still be read after the window has
        // closed.
        RecordingTicketPrinter printer;
        printer.defaultName = "前台打印机";
        withWindow([&](TFrmOv_BuyItem& w) {
            w.Printer = &printer;
            w.BtnOther->click();
            w.Other[4]->click();
        });
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs[0].title, QString("KP1"));
        QCOMPARE(printer.jobs[0].printer, QString("前台打印机"));
        // The room comes from the line's RoomID and is the second line of the slip.
        QCOMPARE(printer.jobs[0].lines[1].text, QString("房间:R2"));
    }

    // F10 opens the shift-kind change on the line, keeping the rotation rows; F9 (the button
    // "F9 选换技师") the technician choice, whose edited line is written back.
    void technicianDialogs()
    {
        grant({701});
        const QString key = fx.orderLine("isNeedWaiter=y WaiterCode=J01 NowShift=轮钟");
        // Stays empty if the dialog never opens, so the comparison with "y" also proves that it
        // did.
        QString skip;
        fx.app->dialogs.on("TFrmSN_ChangeShiftType", [&](QDialog& d) {
            skip = static_cast<TFrmSN_ChangeShiftType&>(d).SkipRotation;
            return int(QDialog::Rejected);
        });
        withWindow([&](TFrmOv_BuyItem& w) {
            QTest::keyClick(w.EdtCode, Qt::Key_F10);
            QCOMPARE(skip, QString("y"));
            w.chooseTechnician = [&](QVariantMap& line) {
                // Copied before the edits below, since PostLine is given both the changed line and
                // the line as it was read.
                const QVariantMap asRead = line;
                line["waitercode"] = "J02";
                line["waitername"] = "技师二";
                w.edits().PostLine(line, asRead);
                // "y" reports a choice made, in contrast to the "n" the other tests return.
                return QString("y");
            };
            QTest::keyClick(w.EdtCode, Qt::Key_F9);
            // The grid has to show the new technician at once; the stored row is checked after the
            // window closes.
            QCOMPARE(w.LineGrid->item(0, 9)->text(), QString("J02"));
        });
        QCOMPARE(fx.lineField(key, "WaiterCode, WaiterName"), QString("J02/技师二"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output included below is needed for it to
// link.
KORVANE_TEST_CLASS(TstLineEditsWindow)
#include "tst_lineeditswindow.moc"
