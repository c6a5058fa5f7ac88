/*
 * Drives the three door ticket sale windows the way a seller does: choosing a ticket by button or
 * letter, typing a count or cards and the money received, and selling with PgDn. What happened is
 * read from the window's fields, the recorded prompts, lastOutcome() and the rows added to
 * CY_OpenDisk. Each test starts from a new demo venue; changes to its tables are made before the
 * window is opened, because the tickets are loaded then.
 */
#include "DemoTicketOffice.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "ticketdesk/tickets/DoorTicketSale.h"
#include "ui/CodeEdit.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace korvane;

namespace {

QString zh(const char* s)
{
    return QString::fromUtf8(s);
}

// Returns the base class pointer for each window type, so that the three branches in open() have
// one type, as a conditional expression needs.
template <class Window> std::unique_ptr<TicketSaleWindow> make(AppContext& ctx)
{
    return std::make_unique<Window>(ctx);
}

} // namespace

// The three sale windows over the demo venue.
class TstDoorTicketWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Makes and shows the window of a kind; anything but Barcode and IdCard gives the printed one.
    // The caller owns it as a local, so it goes before cleanup drops the app behind it.
    std::unique_ptr<TicketSaleWindow> open(TicketSaleKind kind)
    {
        std::unique_ptr<TicketSaleWindow> w =
            kind == TicketSaleKind::Barcode  ? make<TFrmQT_TMDoorMpXs>(app->ctx())
            : kind == TicketSaleKind::IdCard ? make<TFrmQT_IdDoorMpXs>(app->ctx())
                                             : make<TFrmQT_SaleDoorTicket>(app->ctx());
        w->show();
        test::settleWidgets();
        return w;
    }
    // Counts rows, not tickets: a printed sale of 1000 adds one row, while barcode and ID card
    // sales add one per ticket. Tests take the difference to an earlier count, so sales already in
    // the database do not matter.
    int rowsOf(const char* kind)
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE DishCardSn = :k"),
                    {{QStringLiteral("k"), QString::fromLatin1(kind)}})
            .toInt();
    }
    // The button of an item, by its ticket identity.
    int buttonOf(TicketSaleWindow& w, const QString& id)
    {
        // The property starts with the item's number and a '#'. Comparing the '#' as well keeps
        // MP001 from matching a longer number that begins the same way.
        for (int i = 0; i < w.ticketButtons.size(); ++i)
            if (w.ticketButtons[i]->property("helpKeyword").toString().startsWith(id + u'#'))
                return i;
        return -1;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app);
    }
    void cleanup() { app.reset(); }

    void screenshots_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        // The kind travels as an int and is cast back in the test. The name serves twice, as the
        // window's expected object name and as the name of the picture.
        QTest::newRow("printed") << int(TicketSaleKind::Printed) << "TFrmQT_SaleDoorTicket";
        QTest::newRow("barcode") << int(TicketSaleKind::Barcode) << "TFrmQT_TMDoorMpXs";
        QTest::newRow("id card") << int(TicketSaleKind::IdCard) << "TFrmQT_IdDoorMpXs";
    }
    void screenshots()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        auto w = open(TicketSaleKind(kind));
        QCOMPARE(w->objectName(), name);
        // The demo's door tickets, the goods ticket among them, each on a button.
        for (const char* id : {"MP001", "MP002", "MP003", "MP004", "YL010"})
            QVERIFY2(buttonOf(*w, QString::fromLatin1(id)) >= 0, id);
        QVERIFY(w->ticketButtons.first()->text().contains(zh("[A] ")));
        QCOMPARE(w->EdtCheckType->text(), zh("现金"));
        // The ID card window gets its count from the cards read, here one; the other two have it
        // typed, here 2.
        if (TicketSaleKind(kind) == TicketSaleKind::IdCard) {
            QTest::keyClicks(w->EdtCardCode, QStringLiteral("87654321"));
            QTest::keyClick(w->EdtCardCode, Qt::Key_Return);
        } else {
            QTest::keyClicks(w->EdtXsNumber, QStringLiteral("2"));
            QTest::keyClick(w->EdtXsNumber, Qt::Key_Return);
        }
        QTest::keyClicks(w->EdtXsGetMoney, QStringLiteral("300"));
        QTest::keyClick(w->EdtXsGetMoney, Qt::Key_Return);
        QVERIFY(app->prompt.texts().isEmpty());
        // The change from 300 at 128 a ticket: one card leaves 300 - 128 = 172, two tickets leave
        // 300 - 256 = 44.
        QCOMPARE(Money::fromString(w->EdtXsLtMoney->text()),
                 Money::fromInt(TicketSaleKind(kind) == TicketSaleKind::IdCard ? 172 : 44));
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isVisible() && !b->text().isEmpty())
                QVERIFY2(b->height() >= 48, qPrintable(b->objectName()));
        QVERIFY(test::saveScreenshot(w.get(), name));
        // The window has to fit a screen of 1366 by 768. The minimum size hint is checked too, as
        // a layout that needs more room would force the window larger.
        QVERIFY(w->width() <= 1366 && w->height() <= 768);
        QVERIFY2(w->minimumSizeHint().width() <= 1366 && w->minimumSizeHint().height() <= 768,
                 qPrintable(QStringLiteral("%1x%2").arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height())));
    }

    // The letters choose tickets from whichever field has the focus; V to Z choose nothing.
    void lettersFromAnyField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("button");
        // The letters count from A as button 0, in either case. A button of -1 stands for a letter
        // that chooses nothing.
        QTest::newRow("count, b") << "EdtXsNumber" << "b" << 1;
        QTest::newRow("payment kind, C") << "EdtCheckType" << "C" << 2;
        QTest::newRow("client type, a") << "EdtCardTypeName" << "a" << 0;
        QTest::newRow("client source, D") << "EdtCardTypeID" << "D" << 3;
        QTest::newRow("money, Z") << "EdtXsGetMoney" << "Z" << -1;
    }
    void lettersFromAnyField()
    {
        QFETCH(QString, field);
        QFETCH(QString, letter);
        QFETCH(int, button);
        auto w = open(TicketSaleKind::Printed);
        // Starts on button 4, which none of the rows expects from its letter, so a choice that did
        // not happen cannot pass for one that did.
        w->chooseButton(4);
        auto* target = w->findChild<QLineEdit*>(field);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClicks(target, letter);
        // For a letter without a button the earlier choice must still stand, both in the pressed
        // button and in the item to be sold.
        const int pressed = button < 0 ? 4 : button;
        QVERIFY(w->ticketButtons[pressed]->isChecked());
        QCOMPARE(w->CurItemID, w->ticketButtons[pressed]->property("helpKeyword").toString().section(u'#', 0, 0));
    }

    // With more tickets than buttons the window shows the first 21, one for each letter from A to
    // U, and leaves the others in the query without a button.
    void twentyFiveTicketsTwentyOneButtons()
    {
        // Adds ZZ00 to ZZ24. A ticket takes two rows: the item itself and its price for module
        // JSF, where it is also marked as a door ticket.
        for (int i = 0; i < 25; ++i) {
            const QString id = QStringLiteral("ZZ%1").arg(i, 2, 10, QLatin1Char('0'));
            app->branch().exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN,"
                                              " isInJSF) VALUES (:id, :id, '99', 'y')"),
                               {{QStringLiteral("id"), id}});
            app->branch().exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID,"
                                              " Price, isDoorTicket) VALUES (:id, 'JSF', 10, 'y')"),
                               {{QStringLiteral("id"), id}});
        }
        auto w = open(TicketSaleKind::Printed);
        QCOMPARE(w->ticketButtons.size(), 21);
        QVERIFY(w->qryDoorTicket.rowCount() >= 25);
        for (QPushButton* b : w->ticketButtons)
            QVERIFY(!b->text().isEmpty());
        // Index 20 is the letter U, counted from A as 0. Seven spaces and the four characters of
        // "[U] " make the 11 compared.
        QCOMPARE(w->ticketButtons[20]->text().left(11), QStringLiteral("       [U] "));
        w->chooseButton(20);
        const QString chosen = w->CurItemID;
        // V would be index 21, one past the last button; it must neither change the ticket nor
        // release the pressed button.
        QTest::keyClick(w->EdtXsNumber, Qt::Key_V);
        QCOMPARE(w->CurItemID, chosen);
        QVERIFY(w->ticketButtons[20]->isChecked());
    }

    // A client type belongs to the ticket priced by it; the rate reads against its price.
    void clientTypeFollowsTheTicket()
    {
        // The mark makes the price of MP003 editable, which the typed 29 below needs. It is set
        // before the window opens and loads its tickets.
        app->branch().exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET isMarketPrice = 'y'"
                                          " WHERE DishSN = 'MP003' AND MokuanID = 'JSF'"));
        auto w = open(TicketSaleKind::Printed);
        w->chooseButton(buttonOf(*w, QStringLiteral("MP003")));
        QCOMPARE(w->EdtCardTypeName->text(), zh("学生"));
        QCOMPARE(Money::fromString(w->EdtXsPrice->text()), Money::fromInt(58));
        QCOMPARE(w->EdtAgioRate->text(), QStringLiteral("100.00%"));
        // Half of the 58 this client type pays, so the rate reads 50%. It follows the text at
        // once, without Enter.
        w->EdtXsPrice->setText(QStringLiteral("29"));
        QCOMPARE(w->EdtAgioRate->text(), QStringLiteral("50.00%"));
        w->chooseButton(buttonOf(*w, QStringLiteral("MP001")));
        // MP001 is not priced by client type: the type left from the ticket before is cleared, and
        // the price and rate are those of the new ticket.
        QCOMPARE(w->EdtCardTypeName->text(), QString());
        QCOMPARE(Money::fromString(w->EdtXsPrice->text()), Money::fromInt(128));
        QCOMPARE(w->EdtAgioRate->text(), QStringLiteral("100.00%"));
        QVERIFY(!w->EdtXsPrice->isEnabled());
        w->chooseButton(buttonOf(*w, QStringLiteral("MP004")));
        QVERIFY(w->EdtXsPrice->isEnabled());
    }

    // A count and then a price whose product no amount holds: the shown money says so as
    // the price is typed, rather than wrap or end the program.
    void shownMoneyBeyondRange()
    {
        app->branch().exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET isMarketPrice = 'y'"
                                          " WHERE DishSN = 'MP003' AND MokuanID = 'JSF'"));
        auto w = open(TicketSaleKind::Printed);
        w->chooseButton(buttonOf(*w, QStringLiteral("MP003")));
        // Fourteen nines times 300 is about 3 followed by 16 zeros. The last prompt is read, so
        // the check is on what the price brought, whatever the count alone did before.
        w->EdtXsNumber->setText(QStringLiteral("99999999999999"));
        w->EdtXsPrice->setText(QStringLiteral("300"));
        QCOMPARE(app->prompt.last(), MoneyOutOfRange::text());
    }

    // A count no desk sells at once is asked before it is taken (No by default): at Enter
    // in the count, and at the sale unless Enter asked it already.
    void largeCount_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("enterFirst");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("asked");
        QTest::newRow("999 sold") << "999" << true << false << 0;
        // No at Enter settles nothing, so PgDn asks a second time: two questions. After a Yes at
        // Enter, in the next row, PgDn sells without asking again.
        QTest::newRow("Enter, No") << "1000" << true << false << 2;
        QTest::newRow("Enter, Yes") << "1000" << true << true << 1;
        QTest::newRow("PgDn, No") << "1000" << false << false << 1;
        QTest::newRow("PgDn, Yes") << "1000" << false << true << 1;
    }
    void largeCount()
    {
        QFETCH(QString, count);
        QFETCH(bool, enterFirst);
        QFETCH(bool, yes);
        QFETCH(int, asked);
        const int before = rowsOf("YSMP");
        auto w = open(TicketSaleKind::Printed);
        w->chooseButton(buttonOf(*w, QStringLiteral("MP002")));
        // The one answer holds for each question of the first sale, at Enter as well as at PgDn.
        app->prompt.answer(yes);
        w->EdtXsNumber->setFocus();
        w->EdtXsNumber->selectAll();
        QTest::keyClicks(w->EdtXsNumber, count);
        if (enterFirst) {
            QTest::keyClick(w->EdtXsNumber, Qt::Key_Return);
            // No keeps the focus in the count so it can be corrected; without a question, or after
            // a Yes, Enter moves on.
            QCOMPARE(w->focusWidget() == w->EdtXsNumber, asked > 0 && !yes);
        }
        // Plenty of money for the sale, so that the answer about the count alone decides whether
        // it goes through.
        w->EdtXsGetMoney->setText(QStringLiteral("100000"));
        QTest::keyClick(w.get(), Qt::Key_PageDown);
        QStringList questions;
        for (int i = 0; i < asked; ++i)
            questions << zh("数量%1过大,确认是否继续?").arg(count);
        // Compares the first messages only, as many as there should be questions; a sale may be
        // followed by others.
        QCOMPARE(app->prompt.texts().mid(0, asked), questions);
        if (asked > 0 && !enterFirst && !yes)
            QVERIFY(test::saveScreenshotWithMessage(w.get(), questions.first(), Prompt::Icon::Warning,
                                                    QStringLiteral("ticket-sale-large-count")));
        const bool sold = asked == 0 || yes;
        QCOMPARE(w->lastOutcome().sold, sold);
        QCOMPARE(rowsOf("YSMP") - before, sold ? 1 : 0);
        if (sold && asked > 0) {
            // The next sale of as many is asked again.
            app->prompt.clear();
            // The Yes counted for the sale just made. Clearing the prompt also took back the set
            // answer, so this question gets the default No and the row count stays where it was.
            w->EdtXsNumber->setText(count);
            w->EdtXsGetMoney->setText(QStringLiteral("100000"));
            QTest::keyClick(w.get(), Qt::Key_PageDown);
            QCOMPARE(app->prompt.texts().mid(0, 1), questions.mid(0, 1));
            QCOMPARE(rowsOf("YSMP") - before, 1); // answered No: not sold
        }
    }

    // PgDn through the window: the sale is written and the fields are reset.
    void sellByPgDn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("rows");
        // The tag is the DishCardSn under which each window writes its sale, and rows is both the
        // count sold and the number of rows expected.
        QTest::newRow("printed") << int(TicketSaleKind::Printed) << "YSMP" << 1;
        QTest::newRow("barcode") << int(TicketSaleKind::Barcode) << "TMMP" << 2;
        QTest::newRow("id card") << int(TicketSaleKind::IdCard) << "IDMP" << 2;
    }
    void sellByPgDn()
    {
        QFETCH(int, kind);
        QFETCH(QString, tag);
        QFETCH(int, rows);
        const QByteArray t = tag.toLatin1();
        const int before = rowsOf(t.constData());
        auto w = open(TicketSaleKind(kind));
        w->chooseButton(buttonOf(*w, QStringLiteral("MP002")));
        // Just the ID card window has this field; in the others the pointer is null and the count
        // is typed.
        if (w->EdtCardCode) {
            // A reader's "+" end mark goes; a card read twice counts once; a letter is no card.
            QTest::keyClicks(w->EdtCardCode, QStringLiteral("6213120+"));
            QTest::keyClick(w->EdtCardCode, Qt::Key_Return);
            // The same card once more, now with its leading zeros: numbers are filled up to ten
            // digits before they are compared, so 6213120 and 0006213120 are one card.
            QTest::keyClicks(w->EdtCardCode, QStringLiteral("0006213120"));
            QTest::keyClick(w->EdtCardCode, Qt::Key_Return);
            QTest::keyClicks(w->EdtCardCode, QStringLiteral("12WX"));
            QTest::keyClick(w->EdtCardCode, Qt::Key_Return);
            QCOMPARE(app->prompt.texts().size(), 1);
            // The refused "12WX" left one message. It is removed so that the check for no messages
            // at the end speaks of the sale alone.
            app->prompt.entries.clear();
            // Emptied so that nothing of the refused text can stand in front of the 7.
            w->EdtCardCode->clear();
            QTest::keyClicks(w->EdtCardCode, QStringLiteral("7"));
            QTest::keyClick(w->EdtCardCode, Qt::Key_Return);
            QCOMPARE(w->RzIdCardCheck->count(), 2);
            QCOMPARE(w->RzIdCardCheck->item(0)->text(), QStringLiteral("0006213120"));
            // The count follows the list: two different cards, two tickets.
            QCOMPARE(w->EdtXsNumber->text(), QStringLiteral("2"));
        } else {
            w->EdtXsNumber->setText(QString::number(rows));
        }
        w->EdtXsGetMoney->setText(QStringLiteral("200"));
        QTest::keyClick(w.get(), Qt::Key_PageDown);
        QVERIFY2(w->lastOutcome().sold, qPrintable(w->lastOutcome().message));
        QCOMPARE(rowsOf(t.constData()) - before, rows);
        // After the sale the amount is back to zero and the card list empty, so the next client
        // does not start with this one's cards.
        QCOMPARE(Money::fromString(w->EdtXsRealMoney->text()), Money());
        if (w->RzIdCardCheck)
            QCOMPARE(w->RzIdCardCheck->count(), 0);
        QVERIFY(app->prompt.texts().isEmpty());
    }

    // A day start the business-day service cannot read ends the program once its message
    // is shown, from each of the three windows; the window still opens meanwhile.
    void badDayStartEndsTheProgram_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("printed") << int(TicketSaleKind::Printed);
        QTest::newRow("barcode") << int(TicketSaleKind::Barcode);
        QTest::newRow("id card") << int(TicketSaleKind::IdCard);
    }
    void badDayStartEndsTheProgram()
    {
        QFETCH(int, kind);
        app->branch().exec(QStringLiteral("UPDATE CY_Config SET DayStartTime = '25:99'"));
        // The configuration row is held in memory, so the changed day start must be read again
        // before a window can meet it.
        app->ctx().cyDm().qrySys_Config.refresh();
        std::unique_ptr<TicketSaleWindow> w;
        // Opened from inside the event loop, because a call to exit() before exec() has no effect.
        // The pointer lives outside the lambda, so the window can still be looked at once the loop
        // has ended.
        QTimer::singleShot(0, qApp, [&] { w = open(TicketSaleKind(kind)); });
        // A program that went on would keep running: the guard ends the wait.
        QTimer guard;
        guard.setSingleShot(true);
        // The return value tells the two endings apart: 1 is the program ending itself, 0 is this
        // guard after five seconds.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(0); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 1);
        QCOMPARE(app->prompt.texts(), QStringList{zh("系统管理的系统设置\"营业日开始时间\"不正确!")});
        QVERIFY(w && !w->ticketButtons.first()->text().isEmpty());
    }

    // The client-type ticket without price rows is refused by PgDn as by Enter.
    void noClientTypePrice()
    {
        // MP003 takes its price from these rows by client type. Without them the window still
        // opens and offers the ticket, at a price of zero.
        app->branch().exec(QStringLiteral("DELETE FROM CY_DishPriceByUnit WHERE DishSN = 'MP003'"));
        auto w = open(TicketSaleKind::Printed);
        w->chooseButton(buttonOf(*w, QStringLiteral("MP003")));
        QCOMPARE(Money::fromString(w->EdtXsPrice->text()), Money());
        // Count and money are filled in, so the missing price is all that stands in the way of the
        // sale, and its message is the one shown.
        w->EdtXsNumber->setText(QStringLiteral("1"));
        w->EdtXsGetMoney->setText(QStringLiteral("10"));
        QTest::keyClick(w.get(), Qt::Key_PageDown);
        QCOMPARE(app->prompt.texts(), QStringList{zh("请在项目管理中设置门票单价!")});
        QVERIFY(!w->lastOutcome().sold);
    }
};

KORVANE_TEST_CLASS(TstDoorTicketWindows)
#include "tst_doorticketsale.moc"
