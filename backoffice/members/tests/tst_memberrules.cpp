/*
 * Tests the member rules window: its tabs for discounts, points, coupons, card types, items and
 * commission, and how their rows are stored. A typical test shows the window, selects a tab, adds
 * a row, enters values without posting them, then saves, closes or switches and compares prompts,
 * dataset states and tables. Card types are in the head office database, while the other rule rows
 * and the member keys in CY_Config are in the branch, so several tests check that both sides agree
 * after a failure. init() creates the card types T1 and T2 afresh for each test row.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/tests/ConfigTestHelp.h"
#include "backoffice/config/ItemChooser.h"
#include "backoffice/members/MemberRules.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/DbGrid.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace korvane;
using namespace korvane::members;

// baselines() reads what is stored, while editOwnKeys() and type() only leave unposted edits in
// the window. Comparing baselines() before and after a save therefore shows whether the edits were
// copied.
class TstMemberRules : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> m_app;

    AppContext& ctx() { return m_app->ctx(); }
    Db& branch() { return m_app->branch(); }
    Db& ho() { return ctx().headOffice(); }

    // The seven member keys of every CY_Config row, one text per row.
    QStringList baselines()
    {
        // MokuanID serves only for the order and is left out of the text. The percentages are
        // written with two decimals, so 0.5 and 0.50 compare equal; after editOwnKeys() and a save
        // a row reads 2|1|1|y|0.50|0.10|0.30.
        QStringList rows;
        QSqlQuery q = branch().query(
            "SELECT MokuanID, isJiFenNorm, isGiftsNorm, isGdJiFenNorm, isEmpTxTcOne, "
            "JiFenPercent, GiftsNormPercent, GdJiFenPercent FROM CY_Config ORDER BY MokuanID");
        while (q.next()) {
            QStringList r;
            for (int i = 1; i < 5; ++i)
                r << q.value(i).toString();
            for (int i = 5; i < 8; ++i)
                r << Money::fromVariant(q.value(i)).toString(2);
            rows << r.join('|');
        }
        return rows;
    }
    // The back office's own row changed as an operator would, not yet posted.
    void editOwnKeys(TFrmHY_Other& w)
    {
        Dataset& c = w.qryConfig;
        // The dataset must be in edit state before values are set. The three percentages differ,
        // so a copy that mixes up those columns shows in the comparison.
        c.edit();
        c.setValue("isJiFenNorm", "2");
        c.setValue("JiFenPercent", "0.5");
        c.setValue("isGiftsNorm", "1");
        c.setValue("GiftsNormPercent", "0.1");
        c.setValue("isGdJiFenNorm", "1");
        c.setValue("GdJiFenPercent", "0.3");
        c.setValue("isEmpTxTcOne", "y");
    }
    void type(TFrmHY_Other& w, const QString& edit, const QString& text)
    {
        // setText() does not emit textEdited, which Qt reserves for user input, so the signal is
        // sent by hand. Without it, code that listens for typing would never learn of the new
        // text.
        auto* e = w.findChild<QLineEdit*>(edit);
        QVERIFY2(e, qPrintable(edit));
        e->setText(text);
        emit e->textEdited(text);
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        m_app->start();
        branch().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('B1', '东湖分店')");
        m_app->loginAs(m_app->addOperator("0101", "陈经理", "pw-0101", {803}));
        QVERIFY(ctx().pubDm().openHeadOffice());
        // The time down to the millisecond matters: keys are built from it, and
        // tierPostedWhenTheTypeChanges expects 090507042.
        m_app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 5, 7, 42)));
        ho().exec("INSERT INTO HY_CardType (CardTypeID, CardTypeName, ShowOrder) VALUES ('T1', "
                  "'金卡', 1), ('T2', '银卡', 2)");
    }
    void cleanup() { m_app.reset(); }

    // Whatever tab is saved, its row and the member keys of every module row are stored
    // together.
    void saveCopiesTheBaseline_data()
    {
        // Tabs are passed as int, a type Qt Test can carry in its data table without further
        // registration, and turned back into RuleTab where needed.
        QTest::addColumn<int>("tab");
        QTest::newRow("anonymous discount cards") << int(RuleTab::Yhk);
        QTest::newRow("points") << int(RuleTab::JiFen);
        QTest::newRow("coupons") << int(RuleTab::Gifts);
        QTest::newRow("card types") << int(RuleTab::CardType);
        QTest::newRow("commission") << int(RuleTab::TcRate);
    }
    void saveCopiesTheBaseline()
    {
        QFETCH(int, tab);
        TFrmHY_Other w(ctx());
        w.show();
        w.pgcRules->setCurrentIndex(tab);
        // The card type tab gets no new row, because a type without a name is refused and nothing
        // would be saved. The other tabs accept the row that btnAdd starts.
        if (RuleTab(tab) != RuleTab::CardType)
            w.btnAdd->click();
        editOwnKeys(w);
        const int before = branch().scalar("SELECT COUNT(*) FROM CY_Config").toInt();
        w.BtnSave->click();
        QCOMPARE(m_app->prompt.last(), QString("保存成功!"));
        const QStringList rows = baselines();
        QCOMPARE(rows.size(), before);
        // Ten module rows, as many as before the save: the keys are copied into existing rows and
        // no row is added. The loop then expects the same text in each, although only one row was
        // edited.
        QCOMPARE(rows.size(), 10);
        for (const QString& r : rows)
            QCOMPARE(r, QString("2|1|1|y|0.50|0.10|0.30"));
        if (RuleTab(tab) != RuleTab::CardType)
            QCOMPARE(w.logic.rows(RuleTab(tab)).state(), Dataset::State::Browse);
    }

    // A post that fails copies nothing, says so and keeps the operator's edits for the
    // next try.
    void failedSaveCopiesNothing()
    {
        TFrmHY_Other w(ctx());
        w.show();
        const QStringList before = baselines();
        w.btnAdd->click();
        type(w, "EdtYHKName", "传单卡");
        // Makes the database itself reject this one insert, so the failure comes after the
        // window's own checks have passed.
        test::refuseWrites(branch(), "HY_YHK", "INSERT", "YHKName", "传单卡");
        editOwnKeys(w);
        w.BtnSave->click();
        QCOMPARE(m_app->prompt.last(), QString("保存失败!"));
        QCOMPARE(baselines(), before);
        QCOMPARE(branch().scalar("SELECT COUNT(*) FROM HY_YHK").toInt(), 0);
        // The new row is still in insert state and the member keys still hold the edits, so
        // pressing save again needs no retyping.
        QCOMPARE(w.qryYHK.state(), Dataset::State::Insert);
        QCOMPARE(w.qryConfig.text("isJiFenNorm"), QString("2"));
        QCOMPARE(w.findChild<QLineEdit*>("EdtYHKName")->text(), QString("传单卡"));
    }

    void refusals_data()
    {
        // Each row enters one bad value in a new record. The limits belong to the range, so 1.2
        // and 1.5 are refused where 1 would pass.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("card type without a name") << int(RuleTab::CardType) << "EdtCardTypeName"
                                                  << "" << "请先输入卡类型名称!";
        QTest::newRow("discount above 1") << int(RuleTab::Yhk) << "EdtAgioRate" << "1.2"
                                          << "折扣率超出范围: 0<=折扣率<=1";
        QTest::newRow("commission rate above 1") << int(RuleTab::TcRate) << "EdtTcRate" << "1.5"
                                                 << "提成比率超出范围: 0<=提成比率<=1";
        QTest::newRow("negative commission limit") << int(RuleTab::TcRate) << "EdtEndMoney"
                                                   << "-500" << "金额和上下限不能小于0!";
    }
    // A refused save stores nothing and copies no member keys.
    void refusals()
    {
        QFETCH(int, tab);
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TFrmHY_Other w(ctx());
        w.show();
        w.pgcRules->setCurrentIndex(tab);
        w.btnAdd->click();
        type(w, edit, text);
        editOwnKeys(w);
        const QStringList before = baselines();
        w.BtnSave->click();
        QCOMPARE(m_app->prompt.last(), message);
        QCOMPARE(baselines(), before);
        // The rejected row stays open for correction instead of being dropped.
        QVERIFY(w.logic.rows(RuleTab(tab)).isEditing());
    }

    // A bonus tier being edited when another card type is chosen is stored with the type
    // it was entered for, under a key of the tier's form.
    void tierPostedWhenTheTypeChanges()
    {
        TFrmHY_Other w(ctx());
        w.show();
        w.pgcRules->setCurrentIndex(int(RuleTab::CardType));
        QCOMPARE(w.qryCardType.text("CardTypeID"), QString("T1"));
        w.findChild<QPushButton*>("btnTierInsert")->click();
        w.qryZsRate.setValue("EndMoney", "500");
        w.qryZsRate.setValue("ZsRate", "0.05");
        // Moving to T2 is what triggers the post. The tier must be written before the tier list
        // switches to the new type, or it would be lost or land under T2.
        w.qryCardType.setRow(1);
        QSqlQuery q = branch().query("SELECT OpLsh, CardTypeID, EndMoney FROM HY_ZsCardValeRate");
        QVERIFY(q.next());
        // The key is the clock's time run together: 09:05:07.042 gives 090507042.
        QCOMPARE(q.value(0).toString(), QString("090507042"));
        QCOMPARE(q.value(1).toString(), QString("T1"));
        QCOMPARE(Money::fromVariant(q.value(2)).toString(2), QString("500.00"));
        QCOMPARE(w.qryZsRate.rowCount(), 0); // T2 shows its own (none)
        // The top-up of 800 reaches the 500 tier with its rate of 0.05, so 800 + 800 x 0.05 = 840.
        QCOMPARE(CreditedForTopUp(branch(), "T1", Money::fromInt(800)).toString(2),
                 QString("840.00"));
    }

    // Tabs show the boxes of the chosen rules and offer 新增/删除 only where rows apply.
    void tabsFollowTheRules_data()
    {
        // Points show their brackets for rule 1 and 2, coupons only for rule 2. The rows pair the
        // settings so that the second one tells the two tabs apart.
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("gifts");
        QTest::addColumn<bool>("pointBrackets");
        QTest::addColumn<bool>("giftBrackets");
        QTest::newRow("per yuan, rounded to yuan") << "0" << "0" << false << false;
        QTest::newRow("brackets, rounded to tens") << "1" << "1" << true << false;
        QTest::newRow("percentage, coupon brackets") << "2" << "2" << true << true;
    }
    void tabsFollowTheRules()
    {
        QFETCH(QString, points);
        QFETCH(QString, gifts);
        QFETCH(bool, pointBrackets);
        QFETCH(bool, giftBrackets);
        // Has to run before the window is built, which reads the rules from CY_Config.
        branch().exec("UPDATE CY_Config SET isJiFenNorm = :p, isGiftsNorm = :g",
                      {{"p", points}, {"g", gifts}});
        TFrmHY_Other w(ctx());
        w.show();
        w.pgcRules->setCurrentIndex(int(RuleTab::Items));
        // Items are stored as soon as they are picked, see addItemStoresAtOnce, so this tab has
        // nothing to save.
        QVERIFY(!w.BtnSave->isEnabled());
        w.pgcRules->setCurrentIndex(int(RuleTab::JiFen));
        QCOMPARE(w.grpJiFen->isVisibleTo(&w), pointBrackets);
        QCOMPARE(w.btnAdd->isEnabled(), pointBrackets);
        QVERIFY(w.BtnSave->isEnabled());
        w.pgcRules->setCurrentIndex(int(RuleTab::Gifts));
        QCOMPARE(w.grpGifts->isVisibleTo(&w), giftBrackets);
        QCOMPARE(w.grpGiftsPercent->isVisibleTo(&w), !giftBrackets);
        QCOMPARE(w.btnDel->isEnabled(), giftBrackets);
        QVERIFY(w.BtnSave->isEnabled());
    }

    // Entering the discount tab creates the rows and leaves the last type current.
    void discountTabSyncs()
    {
        branch().exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName) VALUES ('01', '足浴')");
        branch().exec("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, isInSN, isInMZ) "
                      "VALUES ('D1', '泡脚', '01', 'y', 'y')");
        TFrmHY_Other w(ctx());
        w.show();
        w.pgcRules->setCurrentIndex(int(RuleTab::Agio));
        // Two rows for each of the two card types. The single dish is marked in both isInSN and
        // isInMZ, and T2 alone shows two rows below.
        QCOMPARE(branch().scalar("SELECT COUNT(*) FROM HY_CardTypeAgio").toInt(), 4);
        QCOMPARE(w.qryCardType.text("CardTypeID"), QString("T2"));
        QCOMPARE(w.qryTypeAgio.rowCount(), 2);
        QCOMPARE(w.grpTypeAgio->title(), QString("银卡"));
    }

    // Deleting a card type asks first; a database that refuses leaves both sides whole.
    void deleteCardType_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("deleted") << false;
        QTest::newRow("head office refuses") << true;
    }
    void deleteCardType()
    {
        QFETCH(bool, refused);
        branch().exec("INSERT INTO HY_ZsCardValeRate (OpLsh, CardTypeID, EndMoney) VALUES "
                      "('1', 'T1', 500)");
        // The type is in the head office and its tier in the branch. Refusing the head office
        // delete shows whether the tier survives along with its type.
        if (refused)
            test::refuseWrites(ho(), "HY_CardType", "DELETE", "CardTypeID", "T1");
        TFrmHY_Other w(ctx());
        w.show();
        w.pgcRules->setCurrentIndex(int(RuleTab::CardType));
        m_app->prompt.answer(true);
        w.btnDel->click();
        QCOMPARE(m_app->prompt.entries.first().text, QString("要删除该记录吗?"));
        // If nothing went wrong, the question is still the latest prompt, so success is silent.
        QCOMPARE(m_app->prompt.last(), refused ? QString("删除失败!") : QString("要删除该记录吗?"));
        QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_CardType").toInt(), refused ? 2 : 1);
        QCOMPARE(branch().scalar("SELECT COUNT(*) FROM HY_ZsCardValeRate").toInt(),
                 refused ? 1 : 0);
        QCOMPARE(w.qryCardType.rowCount(), refused ? 2 : 1);
    }

    // Rows still being entered are stored when the window closes; one that cannot be
    // stored keeps the window open on it.
    void closingStoresOpenRows_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("stored") << false;
        QTest::newRow("refused by its range") << true;
    }
    void closingStoresOpenRows()
    {
        QFETCH(bool, refused);
        // Rule 1 offers the bracket rows; under rule 0 btnAdd would be disabled and the click
        // would do nothing.
        branch().exec("UPDATE CY_Config SET isJiFenNorm = '1'");
        TFrmHY_Other w(ctx());
        w.show();
        w.pgcRules->setCurrentIndex(int(RuleTab::JiFen));
        w.btnAdd->click();
        type(w, "EdtXfUpLimit", "180");
        type(w, "EdtJiFen", refused ? "-1" : "1");
        // close() returns false when the window rejects the request, here because -1 points cannot
        // be stored.
        QCOMPARE(w.close(), !refused);
        QCOMPARE(branch().scalar("SELECT COUNT(*) FROM HY_JiFen").toInt(), refused ? 0 : 1);
        if (refused) {
            QVERIFY(w.isVisible());
            QCOMPARE(m_app->prompt.last(), QString("金额和上下限不能小于0!"));
            QVERIFY(w.qryJiFen.isEditing());
        }
    }

    // "添加" stores the picked item at once: given away, one, price 0.
    void addItemStoresAtOnce()
    {
        QString asked;
        m_app->dialogs.on("TFrmCY_DishChoice", [&asked](QDialog& d) {
            auto& c = static_cast<TFrmCY_DishChoice&>(d);
            // Read before the fields are overwritten below: MokuanID carries the requested scope
            // in, Public, and the item's module out, MZ.
            asked = c.MokuanID + ' ' + c.Purpose;
            c.ItemID = "ZL001";
            c.ItemName = "中药足浴";
            c.UnitID = "钟";
            c.ItemTypeFlg = "NOR";
            c.MokuanID = "MZ";
            return int(QDialog::Accepted);
        });
        TFrmHY_Other w(ctx());
        w.show();
        w.pgcRules->setCurrentIndex(int(RuleTab::Items));
        w.buttons.value("btnAddItem")->click();
        QCOMPARE(asked, QString("Public ALLITEM"));
        QSqlQuery q = branch().query("SELECT CardTypeID, MokuanID, ItemCode, ItemName, UnitID, "
                                     "ItemTypeFlg, OpFlag, ItemNumber, ItemPrice FROM "
                                     "HY_CardTypeItem");
        QVERIFY(q.next());
        QStringList row;
        for (int i = 0; i < 7; ++i)
            row << q.value(i).toString();
        row << Money::fromVariant(q.value(7)).toString(2) << Money::fromVariant(q.value(8)).toString(2);
        // T1 is the current card type, the next five values come from the dialog, and ZS, 1.00 and
        // 0.00 are filled in by the window. BtnSave was never clicked.
        QCOMPARE(row.join('|'), QString("T1|MZ|ZL001|中药足浴|钟|NOR|ZS|1.00|0.00"));
        QCOMPARE(w.qryTypeItem.rowCount(), 1);
        QCOMPARE(w.grpTypeItem->title(), QString("金卡"));
    }

    void screenshot()
    {
        // Removes T1 and T2 so that the pictures show only the card types of the demo venue.
        ho().exec("DELETE FROM HY_CardType");
        dbtool::loadDemoVenue(branch(), ho(), {});
        TFrmHY_Other w(ctx());
        w.resize(1366, 768);
        w.show();
        w.pgcRules->setCurrentIndex(int(RuleTab::CardType));
        QVERIFY(test::saveScreenshot(&w, "member-rules-card-types"));
        w.pgcRules->setCurrentIndex(int(RuleTab::Agio));
        QVERIFY(test::saveScreenshot(&w, "member-rules-discounts"));
        w.pgcRules->setCurrentIndex(int(RuleTab::Gifts));
        QVERIFY(test::saveScreenshot(&w, "member-rules-coupons"));
        // Entering the discount tab left the last card type current, as discountTabSyncs shows, so
        // the items picture goes back to the first one.
        w.qryCardType.first();
        w.pgcRules->setCurrentIndex(int(RuleTab::Items));
        QVERIFY(test::saveScreenshot(&w, "member-rules-items"));
        w.pgcRules->setCurrentIndex(int(RuleTab::TcRate));
        QVERIFY(test::saveScreenshot(&w, "member-rules-commission"));
    }
};

KORVANE_TEST_CLASS(TstMemberRules)
#include "tst_memberrules.moc"
