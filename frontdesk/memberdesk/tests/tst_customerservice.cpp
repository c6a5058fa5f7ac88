/*
 * Drives the customer-service windows and their logic classes against the fixture's two
 * connections, db() and ho(), then compares what the screens show with what the tables hold.
 * Before each test init() sets up the desk and puts the clock on 10 March 2024; the inserted rows
 * and expected dates are built around that day. Most slots are fed by a _data twin, whose rows
 * give the input and the expected result as comma-separated keys. Messages are read back from
 * app->prompt, and dialogs opened by a window are answered by handlers registered by name in
 * app->dialogs. A handler must therefore be registered, and the rows inserted, before the window
 * that needs them is used.
 */
#include "MemberDeskFixture.h"
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestMain.h"
#include "devices/Devices.h"
#include "devices/Fingerprint.h"
#include "frontdesk/memberdesk/ChoiceClient.h"
#include "frontdesk/memberdesk/ClientInfo.h"
#include "frontdesk/memberdesk/ClientRegistrations.h"
#include "frontdesk/memberdesk/FindCardInfo.h"
#include "frontdesk/memberdesk/PlaintVisiter.h"
#include "frontdesk/memberdesk/TodayAwoke.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "frontdesk/shell/ZongTaiMain.h"
#include "services/PasswordHash.h"
#include "ui/DbGrid.h"
#include "ui/TouchParts.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QDateEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

using namespace korvane;
using namespace korvane::memberdesk;

// The desk's customer service: complaints and follow-up visits, the client centre and its
// views, the card look-up and today's reminders.
class TstCustomerService : public QObject {
    Q_OBJECT
    test::MemberDeskFixture f;

    // Only the day varies: at(10) is 2024-03-10 10:00, the day on which addBills() places the
    // bills that the views are expected to find.
    static QDateTime at(int day) { return QDateTime(QDate(2024, 3, day), QTime(10, 0)); }
    // Gives real encoded bytes, as an image column would hold them. JPEG is lossy, so a pixel read
    // back may differ slightly from the fill colour; viewPictures() tests for a strong red and not
    // for an exact value.
    static QByteArray jpeg(QColor colour)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(colour);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPEG");
        return bytes;
    }
    // Reads the rows in dataset order without moving the current row, so a comparison with a list
    // checks the order as well as the content.
    static QStringList column(const Dataset& ds, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.valueAt(r, field).toString();
        return out;
    }
    // An empty expectation has to become an empty list. QString().split(',') would give one empty
    // string, which never equals the result of a query without rows.
    static QStringList split(const QString& list) { return list.isEmpty() ? QStringList() : list.split(u','); }
    // Reads what the grid displays and not what the query fetched: the model's rows are the
    // filtered ones, and datasetRow() maps each back to its row in the tab's dataset, where the
    // key field named by CentreTabs() is read.
    QStringList shownKeys(TFrmCs_ClientInfoCenter& w, int tab)
    {
        QStringList out;
        DatasetModel* m = w.grids[tab]->datasetModel();
        for (int v = 0; v < m->rowCount(); ++v)
            out << w.qryLists[tab].valueAt(m->datasetRow(v), QLatin1String(CentreTabs()[tab].key)).toString();
        return out;
    }
    // Adds one non-member and one business card. Their numbers matter to centreSearch(): the
    // mobile begins with 13, while the card's phone has 13 only after the dash, so a prefix search
    // for 13 must find CS1 and miss MP1.
    void addClients()
    {
        f.ho().exec("INSERT INTO HY_ClientService (ClientServiceID, ClientName, Mobile) VALUES ('CS1', '张三', '13500000001')");
        f.ho().exec("INSERT INTO HY_CallingCard (CardCode, Name, Phone) VALUES ('MP1', '李四', '0571-1300')");
    }

    // Bills of every kind of client, on the 10th, with one line each and a bill of
    // cancelled and set-member lines only.
    void addBills()
    {
        // Inserts a bill head. AgioVipType and AgioVipID name the client whose discount the bill
        // took, which is separate from who paid; payments are added by paid().
        auto head = [&](const char* cksn, const char* ktsn, const char* agioType, const char* agioId,
                        const char* checkout, const char* date) {
            f.db().exec("INSERT INTO CY_CheckOut (CKSN, KTSN, RealMoney, AgioVipType, AgioVipID, isCheckOut, "
                        "CheckoutDate, Operator, HotelID) VALUES (:c, :k, 100, :t, :i, :o, :d, '李收银', 'H')",
                        {{"c", cksn}, {"k", ktsn}, {"t", agioType}, {"i", agioId}, {"o", checkout}, {"d", date}});
        };
        // Inserts a payment of a bill. Its KTSN is the constant X, so a view that took the KTSN
        // from the payment and not from the bill head would show X and fail viewBills().
        auto paid = [&](const char* id, const char* cksn, const char* vipType, const char* vipId, const char* date) {
            f.db().exec("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, CKSN, KTSN, RealMoney, VipType, VipID, "
                        "KeyOperator, CheckDate, HotelID) VALUES (:id, :c, 'X', 50, :t, :v, '李收银', :d, 'H')",
                        {{"id", id}, {"c", cksn}, {"t", vipType}, {"v", vipId}, {"d", date}});
        };
        // Inserts a dish line. The line's key is also bound as its DishName, so the names in a
        // result tell directly which lines were picked.
        auto line = [&](const char* lsh, const char* ktsn, const char* cancel, const char* ofSet, const char* done) {
            f.db().exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishName, Number, Price, isCancel, isItemOfSet, "
                        "isCheckout) VALUES (:l, :k, :l, 1, 10, :c, :s, :d)",
                        {{"l", lsh}, {"k", ktsn}, {"c", cancel}, {"s", ofSet}, {"d", done}});
        };
        // CK1 to CK3 each carry the discount of a different client group, while CK4 and CK8 carry
        // none and can be found only through their payments. There is no head for CK7.
        head("CK1", "KT1", "JiFenCard", "J001", "y", "2024-03-10"); // a points discount, paid in cash
        head("CK2", "KT2", "NorClient", "CS1", "y", "2024-03-10");
        head("CK3", "KT3", "CallCard", "MP1", "y", "2024-03-10");
        head("CK4", "KT4", "", "", "y", "2024-03-10");
        head("CK5", "KT5", "JiFenCard", "J001", "n", "2024-03-10"); // not settled
        head("CK6", "KT6", "JiFenCard", "J001", "y", "2024-03-09"); // before the range
        head("CK8", "KT8", "", "", "y", "2024-03-10");
        paid("D1", "CK4", "IdCard", "M001", "2024-03-10");
        paid("D2", "CK4", "JiCiCard", "C001", "2024-03-10");
        // A payment naming no client. J001 still has to find CK1, because the points view goes by
        // the discount on the head.
        paid("D3", "CK1", "", "", "2024-03-10");
        // M001 paid this one a day before the range the tests ask for, so it must not appear
        // beside CK4 and CK8.
        paid("D4", "CK6", "IdCard", "M001", "2024-03-09");
        paid("D5", "CK7", "GuaZhang", "G001", "2024-03-10"); // no bill head
        paid("D6", "CK8", "IdCard", "M001", "2024-03-10");
        // Of the four lines of KT4 only A qualifies: B is cancelled, C belongs to a set and D is
        // not checked out. KT8 has just a cancelled line and a set member, so its list is empty.
        line("A", "KT4", "n", "n", "y");
        line("B", "KT4", "y", "n", "y");
        line("C", "KT4", "n", "y", "y");
        line("D", "KT4", "n", "n", "n");
        line("E", "KT8", "y", "n", "y");
        line("F", "KT8", "n", "y", "y");
    }

private Q_SLOTS:
    // Runs before every data row as well as every plain test, so changes to cards, settings or the
    // clock do not carry over. Default dates depend on the clock set here; complaintSave() expects
    // a new record to be dated 2024-03-10.
    void init()
    {
        f.setUpDesk();
        f.app->clock.set(at(10));
    }
    void cleanup() { f.tearDown(); }

    // ---- the centre

    void centreSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("shown");
        // M003 matches by its home phone, 13912345678. M004 has the phone 02113000000, where 13
        // stands in the middle, so it must stay out.
        QTest::newRow("13: phone and home phone prefixes, not a middle 13") << "13" << 0 << "M001,M003";
        QTest::newRow("13 on the points cards") << "13" << 1 << "J001";
        QTest::newRow("13 on the count cards") << "13" << 3 << "";
        QTest::newRow("13 on the non-members' mobiles") << "13" << 4 << "CS1";
        // MP1 has the phone 0571-1300, which contains 13 but does not begin with it.
        QTest::newRow("13 not in a business card's middle") << "13" << 5 << "";
        // The quote must reach the filter as text. If it ended a string early, the search would
        // fail or find something other than M005.
        QTest::newRow("a quote is a character") << "O'" << 0 << "M005";
        QTest::newRow("letter case aside") << "o'n" << 0 << "M005";
        // Taken as a wildcard, the percent sign would match every member; no member here has one
        // in its data, so the right answer is an empty list.
        QTest::newRow("a percent sign is a character") << "%" << 0 << "";
        // The fixture's two members have the faces F001 and F002, and the test adds F003 to F005,
        // so the prefix F00 finds all five.
        QTest::newRow("face number") << "F00" << 0 << "M001,M002,M003,M004,M005";
        QTest::newRow("empty shows all") << "" << 0 << "M001,M002,M003,M004,M005";
    }
    void centreSearch()
    {
        QFETCH(QString, text);
        QFETCH(int, tab);
        QFETCH(QString, shown);
        // Each added member serves one case: M003 a home phone beginning with 13, M004 a 13 inside
        // the phone, and M005 a quote in the name, doubled here because it is an SQL literal.
        f.ho().exec("INSERT INTO HY_Member (MemberID, CardName, MemberName, Phone, HomePhone) VALUES "
                    "('M003', 'F003', '赵六', '', '13912345678'), ('M004', 'F004', '钱七', '02113000000', ''), "
                    "('M005', 'F005', 'O''Neil', '', '')");
        addClients();
        TFrmCs_ClientInfoCenter w(f.ctx());
        w.show();
        // Setting the text is enough to filter. No button is pressed and the tab is not changed,
        // yet the list of the requested tab is read straight away.
        w.EdtCardCode->setText(text);
        QCOMPARE(shownKeys(w, tab), split(shown));
    }

    // Changing tabs keeps the text and every list filtered; the footer counts what is shown.
    void centreTabsKeepTheSearch()
    {
        addClients();
        TFrmCs_ClientInfoCenter w(f.ctx());
        w.show();
        QCOMPARE(w.pgc->count(), 6);
        QCOMPARE(w.pgc->tabText(3), QString("计次卡会员"));
        // The text is entered on the first tab, then the tabs are changed there and back. List 4
        // is checked while tab 0 is current, which shows that the filter reaches lists that are
        // not in front.
        w.EdtCardCode->setText("13");
        w.pgc->setCurrentIndex(4);
        w.pgc->setCurrentIndex(0);
        QCOMPARE(w.EdtCardCode->text(), QString("13"));
        QCOMPARE(shownKeys(w, 0), QStringList{"M001"});
        QCOMPARE(shownKeys(w, 4), QStringList{"CS1"});
        // The footer columns are addressed by position: 0 holds the caption, 1 the number of shown
        // rows and 6 the sum of the balances. With M002 filtered out the count is 1 and the sum is
        // M001's 500.00; a change in column order breaks these checks.
        QCOMPARE(w.grids[0]->datasetModel()->footerText(0), QString("小计"));
        QCOMPARE(w.grids[0]->datasetModel()->footerText(1), QString("1"));
        QCOMPARE(w.grids[0]->datasetModel()->footerText(6), QString("500.00")); // 卡中余额 of M001 alone
        QVERIFY(w.grids[0]->isColumnHidden(3));                                 // 卡芯编号
        QVERIFY(test::saveScreenshot(&w, "cs-clientinfocenter"));
    }

    // "明细" opens the view of the tab's group for the selected row; an empty list nothing.
    void centreOpensTheViewOfTheTab()
    {
        addClients();
        QStringList opened;
        // One handler answers for both window names and returns the dialog's result. It reads Key
        // at that moment, so the centre must have set it before running the dialog. The
        // static_cast holds only while both names belong to ClientViewWindow classes.
        for (const char* name : {"TFrmCs_MemberFx", "TFrmCs_ClientServiceFx"})
            f.app->dialogs.on(name, [&](QDialog& d) {
                opened << d.objectName() + ":" + static_cast<ClientViewWindow&>(d).Key;
                return int(QDialog::Rejected);
            });
        TFrmCs_ClientInfoCenter w(f.ctx());
        w.show();
        w.btnAddClick();
        w.pgc->setCurrentIndex(4);
        w.btnAddClick();
        // No client matches this text, so the third click has no selected row. The expected list
        // still has two entries, which proves that no window was opened without a key.
        w.EdtCardCode->setText("nobody");
        w.btnAddClick();
        QCOMPARE(opened, (QStringList{"TFrmCs_MemberFx:M001", "TFrmCs_ClientServiceFx:CS1"}));
    }

    // ---- the views

    void viewBills_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("heads"); // CKSN:KTSN
        // M001 paid CK4 (D1) and CK8 (D6) on the 10th. D4 paid CK6 on the 9th, outside the range,
        // so two heads remain.
        QTest::newRow("stored value: the bills it paid") << "IdCard" << "M001" << "CK4:KT4,CK8:KT8";
        QTest::newRow("count card: the bills it paid") << "JiCiCard" << "C001" << "CK4:KT4";
        // D5 names CK7, which has no row in CY_CheckOut. The payment is still listed, with an
        // empty KTSN, which gives the text "CK7:".
        QTest::newRow("credit: a payment without a head") << "GuaZhang" << "G001" << "CK7:";
        // Three heads carry J001's discount. CK5 is not settled and CK6 is from the 9th, which
        // leaves CK1, although its payment names no client.
        QTest::newRow("points: the bill that took its discount") << "JiFenCard" << "J001" << "CK1:KT1";
        QTest::newRow("non-member discount") << "NorClient" << "CS1" << "CK2:KT2";
        QTest::newRow("business-card discount") << "CallCard" << "MP1" << "CK3:KT3";
    }
    void viewBills()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QString, heads);
        addBills();
        // The group text selects the view's definition, and the result is dereferenced at once, so
        // each data row must use a group that ViewForGroup() knows.
        ClientViewLogic logic(f.ctx(), *ViewForGroup(group));
        Dataset ds;
        // The same day as both ends means that one whole day is asked for; both bounds are
        // inclusive.
        logic.openBillHeads(ds, key, "2024-03-10", "2024-03-10");
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r)
            got << ds.valueAt(r, "CKSN").toString() + ":" + ds.valueAt(r, "KTSN").toString();
        QCOMPARE(got, split(heads));
    }

    // Moving through the heads refreshes the lines; a bill of cancelled and set-member lines
    // shows none.
    void viewLinesFollowTheHeads()
    {
        addBills();
        TFrmCs_MemberFx w(f.ctx());
        // Key has to be set before show(), because the rows are expected to be loaded for this
        // client as soon as the window is up.
        w.Key = "M001";
        w.show();
        // CK4 and CK8, both of the 10th. The range the window starts with must take in today and
        // leave out CK6 of the 9th, which M001 paid as well.
        QCOMPARE(w.qryHeads.rowCount(), 2);
        QCOMPARE(column(w.qryLines, "DishName"), QStringList{"A"});
        // The second head is CK8, whose two lines are both excluded. Going back to row 0 must
        // bring A back, so the lines are read again on each move and not just cleared.
        w.qryHeads.setRow(1);
        QCOMPARE(w.qryLines.rowCount(), 0);
        w.qryHeads.setRow(0);
        QCOMPARE(column(w.qryLines, "DishName"), QStringList{"A"});
    }

    // openIntroduced() takes no dates, so a card created in 2001 and one created in 2024 must both
    // be listed for the introducer M001. The count card names another introducer, X, and stays
    // out.
    void viewIntroducedWhateverTheDate()
    {
        f.ho().exec("UPDATE HY_Member SET GdCardNo = 'M001', CreateDate = '2001-01-01' WHERE MemberID = 'M002'");
        f.ho().exec("UPDATE HY_JFAgioCardDetail SET GdCardNo = 'M001', CreateDate = '2024-03-10'");
        f.ho().exec("UPDATE HY_JiCiCardDetail SET GdCardNo = 'X'");
        ClientViewLogic logic(f.ctx(), MemberView());
        Dataset ds;
        logic.openIntroduced(ds, "M001");
        // The order is part of the check: the stored-value card comes first, then the points card.
        QCOMPARE(column(ds, "CardFaceCode"), (QStringList{"F002", "JF01"}));
        QCOMPARE(column(ds, "ClientName"), (QStringList{"陈志强", "周美玲"}));
    }

    // The same number, M001, is used as a card code in three groups, so a query that matched on
    // the code alone would mix up the rows of different clients.
    void viewComplaintsAndExchangesByGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("complaints");
        QTest::addColumn<QString>("exchanges");
        // For IdCard between the 10th and the 11th, P1 (10th) and E1 (11th) fall inside. P3 on the
        // 12th and E3 on the 9th each miss the range by one day.
        QTest::newRow("stored value") << "IdCard" << "P1" << "E1";
        QTest::newRow("points card of the same number") << "JiFenCard" << "P2" << "";
        QTest::newRow("count card of the same number") << "JiCiCard" << "" << "E2";
    }
    void viewComplaintsAndExchangesByGroup()
    {
        QFETCH(QString, group);
        QFETCH(QString, complaints);
        QFETCH(QString, exchanges);
        // The first element spells out std::tuple so that the list has a type; the braces after it
        // are converted to that same tuple.
        for (const auto& [k, g, d] : {std::tuple{"P1", "IdCard", "2024-03-10"}, {"P2", "JiFenCard", "2024-03-11"},
                                      {"P3", "IdCard", "2024-03-12"}})
            f.ho().exec("INSERT INTO Cs_ClientPlaintVisiter (OpLsh, CardCode, CardGroupID, CreateDate, ClientName, "
                        "Title) VALUES (:k, 'M001', :g, :d, '林雅婷', '水温')",
                        {{"k", k}, {"g", g}, {"d", d}});
        for (const auto& [k, g, d] : {std::tuple{"E1", "IdCard", "2024-03-11"}, {"E2", "JiCiCard", "2024-03-10"},
                                      {"E3", "IdCard", "2024-03-09"}})
            f.ho().exec("INSERT INTO Cs_JiFenProductLog (OpLsh, CardCode, CardGroupID, CreateDate) VALUES (:k, "
                        "'M001', :g, :d)",
                        {{"k", k}, {"g", g}, {"d", d}});
        ClientViewLogic logic(f.ctx(), *ViewForGroup(group));
        Dataset c, e;
        logic.openComplaints(c, "M001", "2024-03-10", "2024-03-11");
        logic.openExchanges(e, "M001", "2024-03-10", "2024-03-11");
        QCOMPARE(column(c, "OpLsh"), split(complaints));
        QCOMPARE(column(e, "OpLsh"), split(exchanges));
    }

    // From the first day's 00:00 to the last day's 24:00, whatever seconds the service writes.
    void viewMessagesCoverWholeDays()
    {
        // The four times lie on either side of the two bounds. For the range 10 to 11 March, S1 is
        // a second too early, S2 is the first moment inside, S3 the last second inside and S4 the
        // first moment after.
        const char* times[] = {"2024-03-09 23:59:59", "2024-03-10 00:00:00", "2024-03-11 23:59:59",
                               "2024-03-12 00:00:00"};
        int i = 0;
        for (const char* t : times) {
            // The counter is raised before use, giving S1 to S4. The key is stored as the message
            // text too, so the ShortMsg column shows which rows were found.
            const QString k = QString("S%1").arg(++i);
            f.db().exec("INSERT INTO Sms_SendLog (OpLsh, CardCode, CardGroupID, ShortMsg, SendDateTime) VALUES "
                        "(:k, 'M001', 'IdCard', :k, :t)",
                        {{"k", k}, {"t", t}});
            f.db().exec("INSERT INTO Sms_ReceiveLog (OpLsh, CardCode, CardGroupID, ShortMsg, SendDateTime) VALUES "
                        "(:k, 'M001', 'IdCard', :k, :t)",
                        {{"k", k}, {"t", t}});
        }
        // This message has the right code and a time within the range, so only its group can keep
        // it out of the member's list.
        f.db().exec("INSERT INTO Sms_SendLog (OpLsh, CardCode, CardGroupID, ShortMsg, SendDateTime) VALUES "
                    "('X', 'M001', 'JiFenCard', 'X', '2024-03-10 12:00:00')");
        ClientViewLogic logic(f.ctx(), MemberView());
        Dataset sent, received;
        logic.openSent(sent, "M001", "2024-03-10", "2024-03-11");
        logic.openReceived(received, "M001", "2024-03-10", "2024-03-11");
        QCOMPARE(column(sent, "ShortMsg"), (QStringList{"S2", "S3"}));
        QCOMPARE(column(received, "ShortMsg"), (QStringList{"S2", "S3"}));
    }

    // The photo of the card's own group shows; another group's row, a broken picture and a
    // missing one stay blank.
    void viewPictures()
    {
        // The signature holds bytes that do not decode as an image. It must come back as a null
        // picture without spoiling the photo of the same row.
        f.ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID, PhotoImg, UnderWriteImg) VALUES "
                    "('M001', 'IdCard', :p, :s)",
                    {{"p", jpeg(Qt::red)}, {"s", QByteArray("not a picture")}});
        // A second row with the same card code but another group, and in blue: had it been picked,
        // the red part of the pixel would be near 0 and the check for more than 200 would fail.
        f.ho().exec("INSERT INTO HY_CardImage (CardCode, CardGroupID, PhotoImg) VALUES ('M001', 'JiCiCard', :p)",
                    {{"p", jpeg(Qt::blue)}});
        addClients();
        const ViewImages member = ClientViewLogic(f.ctx(), MemberView()).ShowViewImages("M001");
        QVERIFY(!member.photo.isNull());
        QVERIFY(qRed(member.photo.pixel(5, 5)) > 200);
        QVERIFY(member.signature.isNull());
        // M001 has image rows for IdCard and JiCiCard but none for the points group, so this view
        // must not borrow one of them. MP1 has no picture stored at all.
        QVERIFY(ClientViewLogic(f.ctx(), JiFenCardView()).ShowViewImages("M001").photo.isNull());
        QVERIFY(ClientViewLogic(f.ctx(), CallingCardView()).ShowViewImages("MP1").photo.isNull());
        // The window shows the same and loads the rest.
        TFrmCs_MemberFx w(f.ctx());
        w.Key = "M001";
        w.show();
        QVERIFY(w.imgPhoto->pixmap().toImage().width() > 0);
        QVERIFY(w.imgSign->pixmap().isNull());
        QCOMPARE(w.infoField("MemberName")->text(), QString("林雅婷"));
        // The field shows a word for the blank-out flag and not the stored letter.
        QCOMPARE(w.infoField("isBlankOut")->text(), QString("使用"));
    }

    // Each kind of view over the same client rows, as the desk sees it.
    void viewScreenshots_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tab");
        // The row's tag doubles as the expected object name of the window, and the last value is
        // the exact caption of the page to show, star and space included. Renaming a window or a
        // page means changing its row here.
        QTest::newRow("TFrmCs_MemberFx") << "IdCard" << "M001" << "* 帐单明细";
        QTest::newRow("TFrmCs_JiCiCardFx") << "JiCiCard" << "C001" << "* 充值消费";
        QTest::newRow("TFrmCs_JiFenCardFx") << "JiFenCard" << "J001" << "* 积分明细";
        QTest::newRow("TFrmCs_GuaZhangFx") << "GuaZhang" << "G001" << "* 基本信息";
        QTest::newRow("TFrmCs_ClientServiceFx") << "NorClient" << "CS1" << "* 基本信息";
        QTest::newRow("TFrmCs_CallingCardFx") << "CallCard" << "MP1" << "* 基本信息";
    }
    void viewScreenshots()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QString, tab);
        addClients();
        addBills();
        // The picture of a business card is kept in its own table and not in HY_CardImage, so it
        // is added here for that view's screenshot.
        f.ho().exec("UPDATE HY_CallingCard SET mpImage = :p, CorpName = '云泉商贸'", {{"p", jpeg(Qt::darkCyan)}});
        // The group decides which window class is built. The unique_ptr owns the window, which is
        // destroyed when this data row ends.
        std::unique_ptr<ClientViewWindow> w = MakeClientView(f.ctx(), group, nullptr);
        QVERIFY(w);
        QCOMPARE(w->objectName(), QString(QTest::currentDataTag()));
        w->Key = key;
        w->show();
        // The page is looked up by caption because its position differs from view to view. The
        // value -1 remains when no caption matches, and the check after the loop then names the
        // missing tab.
        int page = -1;
        for (int i = 0; i < w->pgc->count(); ++i)
            if (w->pgc->tabText(i) == tab)
                page = i;
        QVERIFY2(page >= 0, qPrintable(tab));
        w->pgc->setCurrentIndex(page);
        // Neither loading the client nor changing the page may have raised a message.
        QVERIFY(f.app->prompt.entries.isEmpty());
        QVERIFY(test::saveScreenshot(w.get(), QString("cs-") + w->objectName()));
    }

    // ---- the card look-up

    void lookUp_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line"); // one of the lines shown
        // The kind is the value cast to LookupKind: 0 for stored value, 1 for count cards, 2 for
        // points cards and 3 for staff. A card is found by face number or by chip number, but the
        // key returned is the chip number in both cases.
        QTest::newRow("stored value by face number") << 0 << "F001" << "M001" << "  卡中余额:500.00";
        QTest::newRow("stored value by chip number") << 0 << "M001" << "M001" << "  持 卡 人:林雅婷";
        QTest::newRow("count card by face number") << 1 << "JC01" << "C001" << "  卡中次数:8";
        QTest::newRow("points card by chip number") << 2 << "J001" << "J001" << "  卡中积分:10";
        // For staff the key is the staff number, 0101, even when the search used the shift card
        // SC88. The stored amount 35.5 is shown with two decimals.
        QTest::newRow("staff card") << 3 << "SC88" << "0101" << "  卡中金额:35.50";
        QTest::newRow("staff by staff number") << 3 << "0101" << "0101" << "  卡 类 型:员工卡";
        // F001 is a stored-value face number, so a search among the count cards must not find it.
        // An empty key stands for "not found", and with no line expected the text check is
        // skipped.
        QTest::newRow("face number of another kind") << 1 << "F001" << "" << "";
    }
    void lookUp()
    {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QString, key);
        QFETCH(QString, line);
        f.db().exec("INSERT INTO HR_Employe (EmployeSN, EmployeName, ShiftCardCode, ShiftCardMoney) VALUES "
                    "('0101', '王前台', 'SC88', 35.5)");
        const FoundCard card = FindCardLogic(f.ctx()).search(LookupKind(kind), number);
        QCOMPARE(card.found, !key.isEmpty());
        QCOMPARE(card.key, key);
        // The list must hold the whole line, leading spaces included; a part of a line does not
        // count as a match.
        if (!line.isEmpty())
            QVERIFY2(card.lines.contains(line), qPrintable(card.lines.join('|')));
    }

    // A staff card never offers the view or the password change; a card does, and
    // successive searches stack up in the panel.
    void lookUpWindowButtons()
    {
        f.db().exec("INSERT INTO HR_Employe (EmployeSN, EmployeName, ShiftCardCode) VALUES ('0101', '王前台', 'SC88')");
        TFrmCs_FindCardInfo w(f.ctx());
        w.show();
        QCOMPARE(w.cbCardType->currentText(), QString("充值卡"));
        w.EdtCardCode->setText("F001");
        w.btnFindClick();
        w.EdtCardCode->setText("F002");
        w.btnFindClick();
        QVERIFY(w.btnDetail->isVisible() && w.btnModPwd->isVisible());
        // Both clients are in the panel, so the second search added to the text and did not
        // replace it.
        QVERIFY(w.memInfo->toPlainText().contains("林雅婷") && w.memInfo->toPlainText().contains("陈志强"));
        QVERIFY(test::saveScreenshot(&w, "cs-findcardinfo"));
        // Points cards have no password change, and the button goes as soon as the kind is chosen,
        // before any search.
        w.cbCardType->setCurrentIndex(2);
        QVERIFY(!w.btnModPwd->isVisible());
        w.cbCardType->setCurrentIndex(3);
        // By the time staff is chosen the panel has been emptied and the card found earlier no
        // longer counts, so asking for the details brings the request to search first and does not
        // open the previous client.
        QVERIFY(w.memInfo->toPlainText().isEmpty());
        w.btnDetailClick();
        QCOMPARE(f.app->prompt.last(), QString("请先点查询按钮!"));
        w.EdtCardCode->setText("SC88");
        w.btnFindClick();
        QVERIFY(!w.btnDetail->isVisible());
        QVERIFY(!w.btnModPwd->isVisible());
        w.EdtCardCode->setText("nobody");
        w.btnFindClick();
        QCOMPARE(f.app->prompt.last(), QString("卡不存在!"));
    }

    // Covers the outcomes of the password change. An empty message means success, as the window
    // then says nothing; with each refusal but the missing card, the stored password must still be
    // the old one.
    void passwordChange_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // the password that opens the card afterwards
        // The new password is typed with blanks around it and confirmed without them, and 888 is
        // what opens the card, so both entries are trimmed before they are compared and stored.
        QTest::newRow("changed") << 0 << "F001" << "123456" << " 888 " << "888" << "" << "888";
        // A card with an empty password could never be a transfer source.
        QTest::newRow("an empty new one is refused") << 0 << "M001"
                                                     << "123456"
                                                     << ""
                                                     << "  "
                                                     << "新密码不能为空!"
                                                     << "123456";
        // Blanks alone are trimmed to nothing, so this ends like an empty entry.
        QTest::newRow("blanks are empty") << 1 << "JC01"
                                          << "123456"
                                          << "  "
                                          << " "
                                          << "新密码不能为空!"
                                          << "123456";
        QTest::newRow("count card") << 1 << "JC01" << "123456" << "777" << "777" << "" << "777";
        // Unlike the new password, the old one is compared as typed; the leading blank makes it
        // wrong.
        QTest::newRow("old one not trimmed") << 0 << "F001" << " 123456" << "1" << "1" << "旧密码不正确!" << "123456";
        QTest::newRow("wrong old one") << 0 << "F001" << "000000" << "1" << "1" << "旧密码不正确!" << "123456";
        QTest::newRow("new ones differ") << 1 << "JC01" << "123456" << "1" << "2" << "新密码两次输入不一样!"
                                         << "123456";
        QTest::newRow("no such card") << 0 << "F999" << "123456" << "1" << "1" << "此会员卡不存在!" << "";
    }
    void passwordChange()
    {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TFrmCs_FindCardInfo w(f.ctx());
        w.show();
        // The kind is chosen before the fields are filled, as changing it later clears what an
        // earlier search left in the window.
        w.cbCardType->setCurrentIndex(kind);
        w.EdtCardCode->setText(number);
        w.EdtPassword->setText(oldPassword);
        w.EdtNewPassword->setText(newPassword);
        w.EdtNewPasswordOk->setText(confirmation);
        w.btnModPwdClick();
        QCOMPARE(f.app->prompt.last(), message);
        // There is no card whose password could be read back, so the check of the table is
        // skipped.
        if (message == "此会员卡不存在!")
            return;
        // Table and column names cannot be bound as parameters, so they go into the text through
        // arg(). Only kinds 0 and 1 are handled, and the card is read by its face number, F001 or
        // JC01, even when the row entered a chip number.
        const QString table = kind == 0 ? "HY_Member" : "HY_JiCiCardDetail";
        const QString column = kind == 0 ? "MemberPassword" : "CardPassword";
        QSqlQuery q = f.ho().query(QString("SELECT %1, RepeatPassword FROM %2 WHERE CardName = :n").arg(column, table),
                                   {{"n", kind == 0 ? "F001" : "JC01"}});
        QVERIFY(q.next());
        // The stored value is a hash, so it is checked with verifyHash() and not compared with the
        // plain text.
        QVERIFY(passwords::verifyHash(q.value(0).toString(), stored));
        if (message.isEmpty())
            QCOMPARE(q.value(1).toString(), q.value(0).toString()); // the confirmation follows
    }

    // A password belongs to one card: a number that is one card's chip number and another's
    // face number, or a face number two cards share, is refused with the cards it names,
    // and no card's password changes.
    void passwordChangeFindsOneCard_data()
    {
        QTest::addColumn<QString>("clash"); // what makes the number name two cards
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // After the update M001 is the chip number of the first member and the face number of the
        // second. The message lists each card as face number and name, with a carriage return
        // between the entries.
        QTest::newRow("chip of one, face of another")
            << "UPDATE HY_Member SET CardName = 'M001' WHERE MemberID = 'M002'"
            << "M001" << "F001 林雅婷\rM001 陈志强\r卡面编号重复,请修改以上卡的卡面编号!";
        QTest::newRow("a shared face number")
            << "UPDATE HY_Member SET CardName = 'F001' WHERE MemberID = 'M002'"
            << "F001" << "F001 林雅婷\rF001 陈志强\r卡面编号重复,请修改以上卡的卡面编号!";
    }
    void passwordChangeFindsOneCard()
    {
        QFETCH(QString, clash);
        QFETCH(QString, number);
        QFETCH(QString, message);
        f.ho().exec(clash);
        TFrmCs_FindCardInfo w(f.ctx());
        w.show();
        w.cbCardType->setCurrentIndex(0);
        w.EdtCardCode->setText(number);
        w.EdtPassword->setText("123456");
        w.EdtNewPassword->setText("888");
        w.EdtNewPasswordOk->setText("888");
        w.btnModPwdClick();
        QCOMPARE(f.app->prompt.last(), message);
        // Both members are read, because the password could have been changed on either one. The
        // count guards the loop: without it, a query returning no rows would pass unnoticed.
        QSqlQuery q = f.ho().query("SELECT MemberPassword FROM HY_Member ORDER BY MemberID");
        int cards = 0;
        while (q.next()) {
            QVERIFY(passwords::verifyHash(q.value(0).toString(), "123456"));
            ++cards;
        }
        QCOMPARE(cards, 2);
    }

    // Two desks change one card's password from the same old one at once: one wins, the
    // other is told its old password no longer holds, and the card opens with the winner's.
    void passwordRace()
    {
        // The hash of the old password is made once and written back for each round, so that both
        // stations again start from the same valid old password.
        const int rounds = 12;
        const QString old = passwords::hash("123456");
        const QList<QStringList> results = test::Race(f.ho().settings(), 2).run(
            rounds,
            [&](Db& ho, int station, int) {
                // Each station writes its own new password, new0 or new1, so the stored hash later
                // tells which one won. The work uses the connection handed in and not the
                // fixture's own.
                const PasswordChange r = ChangeCardPassword(ho, LookupKind::Member, "F001", "123456",
                                                            QString("new%1").arg(station), QString("new%1").arg(station));
                return r == PasswordChange::Changed ? QString("changed") : QString("refused");
            },
            [&](int) { f.ho().exec("UPDATE HY_Member SET MemberPassword = :p WHERE MemberID = 'M001'", {{"p", old}}); },
            [&](int round) {
                const QString stored = f.ho().scalar("SELECT MemberPassword FROM HY_Member WHERE MemberID = 'M001'").toString();
                // The two results must differ: exactly one of the new passwords opens the card. If
                // neither did, the change was lost, although a station may have reported success.
                QVERIFY2(passwords::verifyHash(stored, "new0") != passwords::verifyHash(stored, "new1"),
                         qPrintable(QString("round %1").arg(round)));
            });
        // One winner and one loser in each of the 12 rounds gives 12 of each. The totals alone
        // could hide a round with two winners and one with none, so the stored password is checked
        // for each round as well.
        QCOMPARE(test::Race::count(results, "changed"), rounds);
        QCOMPARE(test::Race::count(results, "refused"), rounds);
    }

    // A fingerprint always finds a stored-value member, even while "计次卡" is chosen.
    void fingerprintFindsTheMemberWhateverTheKind()
    {
        // This setting turns on fingerprints for members and must be in place before the window is
        // opened. Without it the button only gives a message, as fingerprintNotInUse() shows.
        f.setSystem("isLsMemberInFd = 'k'");
        auto sim = std::make_unique<SimulatedFingerprint>();
        // Ownership moves to the device set in the next statement, so this plain pointer is kept
        // to place fingers on the reader later. It is valid only while the devices hold that
        // reader.
        SimulatedFingerprint* finger = sim.get();
        f.ctx().devices().setFingerprint(std::move(sim));
        f.ho().exec("UPDATE HY_Member SET ZkZhiWenTwo = :t WHERE MemberID = 'M002'",
                    {{"t", SimulatedFingerprint::templateOf("CHEN")}});
        TFrmCs_FindCardInfo w(f.ctx());
        w.show();
        QVERIFY(f.app->prompt.entries.isEmpty());
        w.cbCardType->setCurrentIndex(1);
        w.btnFingerClick();
        // The print belongs to M002, a stored-value member, while the count cards are chosen. The
        // window must switch back to kind 0, enter the number and run the search by itself.
        finger->placeFinger("CHEN");
        QCOMPARE(w.cbCardType->currentIndex(), 0);
        QCOMPARE(w.EdtCardCode->text(), QString("M002"));
        QVERIFY(w.memInfo->toPlainText().contains("陈志强"));
        // An unknown finger leaves the last number in place.
        finger->placeFinger("NOBODY");
        QCOMPARE(w.EdtCardCode->text(), QString("M002"));
        // Closing the window must also stop the reader, or it would go on delivering prints to a
        // window that is gone from the screen.
        w.close();
        QVERIFY(!finger->running());
    }

    // Nothing switches fingerprints on here, so the button answers with a message and no reader is
    // needed.
    void fingerprintNotInUse()
    {
        TFrmCs_FindCardInfo w(f.ctx());
        w.show();
        w.btnFingerClick();
        QCOMPARE(f.app->prompt.last(), QString("本场不支持指纹会员卡!"));
    }

    // "9" types a 9 into the card number and the keypad; on a button it closes the window.
    void keyNine()
    {
        TFrmCs_FindCardInfo w(f.ctx());
        w.show();
        // The key events depend on focus, and a widget gets the focus only in the active window,
        // so the window is activated first.
        QApplication::setActiveWindow(&w);
        w.EdtCardCode->setFocus();
        QTest::keyClick(w.EdtCardCode, Qt::Key_9, Qt::NoModifier);
        QCOMPARE(w.EdtCardCode->text(), QString("9"));
        // The text goes from 9 to 91 with key 1, back to 9 with KeypadLeft, which removes the last
        // character, and to 99 with key 9. The window must stay open throughout.
        w.keys->button(1)->click();
        w.keys->button(KeypadLeft)->click();
        w.keys->button(9)->click();
        QCOMPARE(w.EdtCardCode->text(), QString("99"));
        QVERIFY(w.isVisible());
        w.btnFind->setFocusPolicy(Qt::StrongFocus);
        w.btnFind->setFocus();
        // The same key now goes to a button, which has no use for the digit, so the window takes
        // it as its signal to close.
        QTest::keyClick(w.btnFind, Qt::Key_9, Qt::NoModifier);
        QVERIFY(!w.isVisible());
    }

    // ---- today's reminders

    void reminders_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("cards");
        // On the 31st only F001 and JF01 have their day. JC01 on the 15th has passed and F002
        // falls on 1 April. JF01 is blanked out but still listed, unlike in the other lists.
        QTest::newRow("birthdays on the last day: today's only, disabled card too") << 31 << 0 << "F001,JF01";
        // From the 10th the list runs to the end of the month: JC01 on the 15th and the two cards
        // of the 31st are in, F002 in April is not.
        QTest::newRow("birthdays mid-month: from today on") << 10 << 0 << "F001,JC01,JF01";
        QTest::newRow("low balances") << 31 << 1 << "F002";
        // With 30 days, the last use must lie before the start of March. JC01 was used on 1
        // January and F002 has no date at all, so both count as lost. F001 was used on 20 March,
        // and JF01 is blanked out.
        QTest::newRow("lost clients, a card never used among them") << 31 << 2 << "F002,JC01";
        // Ten days after 31 March is 10 April. JC01 ends on the 5th and F002 ended on 1 March;
        // F001 runs until 2030, and JF01 is left out as blanked out in spite of its old end date.
        QTest::newRow("expiring, the expired included") << 31 << 3 << "F002,JC01";
        // The limit is 50. F001 has 60 points; JF01 has 100 but is blanked out.
        QTest::newRow("many points, no disabled card") << 31 << 4 << "F001";
    }
    void reminders()
    {
        QFETCH(int, day);
        QFETCH(int, list);
        QFETCH(QString, cards);
        // The limits the data rows are worked out from: 200 for the balance, 30 days without use,
        // 10 days to the end date and 50 points.
        f.setConfig("isCardMoneyLimitHint = 'y', CardMoneyLimitHintCash = 200, isCardLastHint = 'y', "
                    "CardLastDays = 30, isCardEndDateHint = 'y', CardEndDateDays = 10, isCardJiFenHint = 'y', "
                    "CardJiFenNumber = 50");
        // The stored-value card's birthday is written by the card editor's date field.
        f.ho().exec("UPDATE HY_Member SET Birthday = '1990-03-31', JiFen = 60, PrvRealDate = '2024-03-20', "
                    "EndDate = '2030-12-31' WHERE MemberID = 'M001'");
        f.ho().exec("UPDATE HY_Member SET Birthday = '1985-04-01', PrvRealDate = '', EndDate = '2024-03-01' "
                    "WHERE MemberID = 'M002'");
        f.ho().exec("UPDATE HY_JFAgioCardDetail SET Birthday = '1992-03-31', JiFen = 100, isBlankOut = 'y', "
                    "PrvRealDate = '2023-01-01', EndDate = '2024-03-01'");
        f.ho().exec("UPDATE HY_JiCiCardDetail SET Birthday = '1980-03-15', PrvRealDate = '2024-01-01', "
                    "EndDate = '2024-04-05'");
        TodayAwokeLogic logic(f.ho());
        // The limits are taken from the config dataset, so the values set above must be in it
        // before this call.
        const AwokeSettings s = TodayAwokeLogic::settings(f.ctx().cyDm().qrySys_Config);
        const QDate today(2024, 3, day);
        Dataset ds;
        // The numbers are those of the list column in reminders_data(). Birthdays need only the
        // day and points only the settings, while lost and expiring cards need both.
        switch (list) {
        case 0: logic.openBirthdays(ds, today); break;
        case 1: logic.openLowBalances(ds, s); break;
        case 2: logic.openLost(ds, today, s); break;
        case 3: logic.openExpiring(ds, today, s); break;
        default: logic.openPoints(ds, s); break;
        }
        QStringList got = column(ds, "CardName");
        // The queries return the cards in an order this test does not fix, so the expected keys
        // are written in alphabetical order.
        got.sort();
        QCOMPARE(got, split(cards));
    }

    // Birthdays have no switch, so one tab is left when the other four are off.
    void reminderTabsFollowTheSwitches_data()
    {
        QTest::addColumn<QString>("switches");
        QTest::addColumn<int>("shown");
        QTest::newRow("all on") << "y" << 5;
        QTest::newRow("all off: birthdays only") << "n" << 1;
    }
    void reminderTabsFollowTheSwitches()
    {
        QFETCH(QString, switches);
        QFETCH(int, shown);
        // The single arg() fills all four places marked %1, so the switches are turned on or off
        // together.
        f.setConfig(QString("isCardMoneyLimitHint = '%1', isCardLastHint = '%1', isCardEndDateHint = '%1', "
                            "isCardJiFenHint = '%1', CardMoneyLimitHintCash = 200")
                        .arg(switches));
        f.ho().exec("UPDATE HY_Member SET Birthday = '1990-03-12'");
        TFrmCs_TodayAwoke w(f.ctx());
        w.show();
        int visible = 0;
        for (int i = 0; i < w.pgc->count(); ++i)
            visible += w.pgc->isTabVisible(i) ? 1 : 0;
        QCOMPARE(visible, shown);
        QCOMPARE(w.pgc->currentIndex(), 0);
        // Both members have their birthday on 12 March, two days after the clock's date, so the
        // list holds two rows whether the other tabs are shown or not.
        QCOMPARE(w.qryBirthday.rowCount(), 2);
        if (shown == 5) {
            // Only M002 is below the limit of 200; M001 has 500.
            QCOMPARE(w.qryMoney.rowCount(), 1);
            QVERIFY(test::saveScreenshot(&w, "cs-todayawoke"));
        }
    }

    // The main window opens the reminders through the desk's registry when this machine
    // asks for them.
    void remindersOpenAtStart_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("opened");
        QTest::newRow("hint on") << "y" << 1;
        QTest::newRow("hint off") << "n" << 0;
    }
    void remindersOpenAtStart()
    {
        QFETCH(QString, hint);
        QFETCH(int, opened);
        f.db().exec("UPDATE CY_LocalConfig SET isClientServiceHint = :h", {{"h", hint}});
        // The update went straight to the table. The desk reads its local settings from this
        // dataset, which would otherwise still hold the old hint.
        f.ctx().cyDm().qrySys_LocalConfig.refresh();
        int shown = 0;
        f.app->dialogs.on("TFrmCs_TodayAwoke", [&](QDialog& d) {
            // The cast confirms that the registry built the real reminder window and not merely a
            // dialog of that name.
            shown += qobject_cast<TFrmCs_TodayAwoke*>(&d) ? 1 : 0;
            return int(QDialog::Accepted);
        });
        DeskRegistry registry;
        // The windows are registered before the main window is shown, since the reminders are
        // opened from there. The registry is declared before the desk that gets a pointer to it,
        // so it is destroyed after the desk.
        registerClientWindows(registry);
        FrontDesk desk(f.ctx(), &registry);
        TFrmZongTaiMain main(desk);
        main.show();
        QCOMPARE(shown, opened);
    }

    // ---- complaints and follow-up visits

    void complaintClient_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cardCode");
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("storedGroup");
        QTest::newRow("stored value") << "IdCard" << "M001" << "林雅婷" << "M001" << "F001" << "林雅婷" << "IdCard";
        QTest::newRow("points") << "JiFenCard" << "J001" << "周美玲" << "J001" << "JF01" << "周美玲" << "JiFenCard";
        QTest::newRow("count") << "JiCiCard" << "C001" << "吴建华" << "C001" << "JC01" << "吴建华" << "JiCiCard";
        // For credit clients, non-members and business cards the code is stored as the face number
        // too, as the expected values have no separate one.
        QTest::newRow("credit") << "GuaZhang" << "G001" << "云泉商贸" << "G001" << "G001" << "云泉商贸" << "GuaZhang";
        // The picker's name may carry a remark after a # sign; only the part before it is stored
        // as the client.
        QTest::newRow("non-member") << "NorClient" << "CS1" << "张三#常客" << "CS1" << "CS1" << "张三" << "NorClient";
        QTest::newRow("business card") << "CallCard" << "MP1" << "李四" << "MP1" << "MP1" << "李四" << "CallCard";
        // The code leads to no card, so the card code and the group stay empty. The number chosen
        // is kept as the face number and the name is still cut at the #.
        QTest::newRow("a card gone from its table") << "IdCard" << "M999" << "某人#1" << "" << "M999" << "某人" << "";
    }
    void complaintClient()
    {
        QFETCH(QString, group);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, cardCode);
        QFETCH(QString, face);
        QFETCH(QString, client);
        QFETCH(QString, storedGroup);
        addClients();
        // Starts with a value the window would not set, so that an empty mode afterwards proves
        // the picker was really opened and given an empty one.
        QString mode = "unset";
        f.app->dialogs.on("TFrmCs_ChoiceClient", [&](QDialog& d) {
            auto& picker = static_cast<TFrmCs_ChoiceClient&>(d);
            mode = picker.ChoiceMode;
            picker.ChosenGroup = group;
            // Fills in the choice as a user would by selecting a row; returning Accepted makes the
            // editor take it over.
            picker.ChosenCode = code;
            picker.ChosenName = name;
            return int(QDialog::Accepted);
        });
        TFrmCs_PlaintVisiterLog log(f.ctx());
        log.show();
        // The editor works on the log window's own dataset and not on a copy, so the log has to
        // live longer than the editor.
        TFrmCs_PlaintVisiterLogDetail w(f.ctx(), log.qryPlaintVisiter, "add");
        w.show();
        w.btnChoiceClientClick();
        QVERIFY2(mode.isEmpty(), "the picker offers every client group");
        w.EdtTitle->setText("回访");
        w.BtnSaveClick();
        QCOMPARE(f.app->prompt.last(), QString("保存成功!"));
        QSqlQuery q = f.ho().query("SELECT CardCode, CardFaceID, ClientName, CardGroupID, isAudit, CpTypeID, Operator "
                                   "FROM Cs_ClientPlaintVisiter");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), cardCode);
        QCOMPARE(q.value(1).toString(), face);
        QCOMPARE(q.value(2).toString(), client);
        QCOMPARE(q.value(3).toString(), storedGroup);
        // The client and the title are all this test enters. The record must start as not handled,
        // with the complaint type and the logged-in operator filled in.
        QCOMPARE(q.value(4).toString(), QString("n"));
        QCOMPARE(q.value(5).toString(), QString("投诉"));
        QCOMPARE(q.value(6).toString(), QString("王前台"));
        // The client's view lists it.
        if (!storedGroup.isEmpty()) {
            Dataset c;
            // The record is dated by the clock, so the view has to be asked for the 10th. An empty
            // group has no view to look in, hence the condition.
            ClientViewLogic(f.ctx(), *ViewForGroup(storedGroup)).openComplaints(c, cardCode, "2024-03-10", "2024-03-10");
            QCOMPARE(c.rowCount(), 1);
        }
    }

    // A record needs a client, a title and dates in the exact form yyyy-mm-dd. The handling date
    // may be empty, and a client made of blanks counts as none.
    void complaintSave_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("createDate");
        QTest::addColumn<QString>("auditDate");
        QTest::addColumn<QString>("message");
        QTest::newRow("saved") << "林雅婷" << "水温" << "2024-03-10" << "" << "保存成功!";
        QTest::newRow("handled on a date") << "林雅婷" << "水温" << "2024-03-10" << "2024-03-11" << "保存成功!";
        QTest::newRow("no client") << " " << "水温" << "2024-03-10" << "" << "请输入投诉或回访客户!";
        QTest::newRow("no title") << "林雅婷" << "" << "2024-03-10" << "" << "请输入投诉或回访标题!";
        // The date would be understood without its zeros but is refused all the same. A calendar
        // check is needed as well, since 2024-02-30 has the right form and yet no such day exists.
        QTest::newRow("registered without zeros") << "林雅婷" << "水温" << "2024-3-1" << ""
                                                  << "登记日期不正确,请按 yyyy-mm-dd 输入!";
        QTest::newRow("no such day") << "林雅婷" << "水温" << "2024-02-30" << ""
                                     << "登记日期不正确,请按 yyyy-mm-dd 输入!";
        QTest::newRow("handled with slashes") << "林雅婷" << "水温" << "2024-03-10" << "2024/03/11"
                                              << "处理或审核日期不正确,请按 yyyy-mm-dd 输入!";
    }
    void complaintSave()
    {
        QFETCH(QString, client);
        QFETCH(QString, title);
        QFETCH(QString, createDate);
        QFETCH(QString, auditDate);
        QFETCH(QString, message);
        TFrmCs_PlaintVisiterLog log(f.ctx());
        log.show();
        TFrmCs_PlaintVisiterLogDetail w(f.ctx(), log.qryPlaintVisiter, "add");
        w.show();
        QCOMPARE(w.EdtCreateDate->text(), QString("2024-03-10"));
        w.EdtClientName->setText(client);
        w.EdtTitle->setText(title);
        w.EdtCreateDate->setText(createDate);
        w.EdtAuditDate->setText(auditDate);
        w.chkIsAudit->setChecked(!auditDate.isEmpty());
        w.memContent->setPlainText("客人反映水温偏低,已处理。");
        w.BtnSaveClick();
        QCOMPARE(f.app->prompt.last(), message);
        const bool saved = message == "保存成功!";
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM Cs_ClientPlaintVisiter"), saved ? 1 : 0);
        // After a refusal the record must still be open for editing, so the entries can be
        // corrected and saved again; a successful save ends the editing.
        QCOMPARE(log.qryPlaintVisiter.isEditing(), !saved);
        if (saved) {
            QVERIFY(f.ho().scalar("SELECT Content FROM Cs_ClientPlaintVisiter").toString().contains("水温偏低"));
            QCOMPARE(f.ho().scalar("SELECT isAudit FROM Cs_ClientPlaintVisiter").toString(),
                     QString(auditDate.isEmpty() ? "n" : "y"));
        }
    }

    // An unsaved record blocks moving and starting another; closing drops it.
    void complaintEditorGuardsUnsavedRows()
    {
        f.ho().exec("INSERT INTO Cs_ClientPlaintVisiter (OpLsh, CreateDate, ClientName, Title, isAudit) VALUES "
                    "('K1', '2024-03-01', '林雅婷', '水温', 'n'), ('K2', '2024-03-02', '陈志强', '毛巾', 'n')");
        TFrmCs_PlaintVisiterLog log(f.ctx());
        log.show();
        QCOMPARE(log.qryPlaintVisiter.rowCount(), 2);
        {
            // The block ends the first editor's life before the second one is opened on the same
            // dataset.
            TFrmCs_PlaintVisiterLogDetail w(f.ctx(), log.qryPlaintVisiter, "add");
            w.show();
            w.EdtClientName->setText("新客人");
            // The move must be refused and the typed name kept; a move that went ahead would
            // replace the entry with another row's data.
            w.btnNextClick();
            QCOMPARE(f.app->prompt.last(), QString("请先保存后再操作!"));
            QCOMPARE(w.EdtClientName->text(), QString("新客人"));
            w.btnAddClick();
            QCOMPARE(f.app->prompt.last(), QString("请先保存后再新增!"));
            w.close();
        }
        // The new row was never saved, so closing must take it out of the dataset again: two rows,
        // as before.
        QCOMPARE(log.qryPlaintVisiter.rowCount(), 2);
        log.qryPlaintVisiter.first();
        TFrmCs_PlaintVisiterLogDetail w(f.ctx(), log.qryPlaintVisiter, "edit");
        w.show();
        QCOMPARE(w.EdtClientName->text(), QString("林雅婷"));
        // Nothing has been changed yet, so the move is allowed and the editor follows to K2, the
        // record that is then marked as handled and saved.
        w.btnNextClick();
        QCOMPARE(w.EdtClientName->text(), QString("陈志强"));
        w.chkIsAudit->setChecked(true);
        w.EdtAuditor->setText("陈经理");
        w.BtnSaveClick();
        QCOMPARE(f.ho().scalar("SELECT isAudit FROM Cs_ClientPlaintVisiter WHERE OpLsh = 'K2'").toString(),
                 QString("y"));
        // The list keeps showing it until it is read again.
        QCOMPARE(log.qryPlaintVisiter.rowCount(), 2);
        QVERIFY(test::saveScreenshot(&w, "cs-plaintvisiterlogdetail"));
    }

    // The search takes a date range and a text. The text may match the face number, the name or
    // the card code, and handled records are included.
    void complaintSearch_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("keys");
        QTest::newRow("empty client: every record of the range") << "2024-03-01" << "2024-03-10" << "" << "K1,K2,K3";
        // F001 also matches the face number F001X of K2, and K2 is already handled, so both come
        // back.
        QTest::newRow("by face number, handled or not") << "2024-03-01" << "2024-03-31" << "F001" << "K1,K2";
        QTest::newRow("by name inside") << "2024-03-01" << "2024-03-31" << "雅" << "K1";
        QTest::newRow("by card code, letter case aside") << "2024-03-01" << "2024-03-31" << "c00" << "K3";
        // As a wildcard the sign would return all four records; only K4, with the face number
        // 100%, really contains it.
        QTest::newRow("a percent sign is literal") << "2024-03-01" << "2024-03-31" << "%" << "K4";
        QTest::newRow("bounds inclusive") << "2024-03-10" << "2024-03-10" << "" << "K3";
    }
    void complaintSearch()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, client);
        QFETCH(QString, keys);
        f.ho().exec("INSERT INTO Cs_ClientPlaintVisiter (OpLsh, CreateDate, CardCode, CardFaceID, ClientName, Title, "
                    "isAudit) VALUES ('K1', '2024-03-01', 'M001', 'F001', '林雅婷', 'a', 'n'), ('K2', '2024-03-05', "
                    "'M002', 'F001X', '陈志强', 'b', 'y'), ('K3', '2024-03-10', 'C001', 'JC01', '吴建华', 'c', 'n'), "
                    "('K4', '2024-03-11', 'X', '100%', '周美玲', 'd', 'y')");
        TFrmCs_PlaintVisiterLog log(f.ctx());
        log.show();
        // On opening, the log lists only records not yet handled: K1 and K3. K2 and K4 are marked
        // y and appear only after a search.
        QCOMPARE(column(log.qryPlaintVisiter, "OpLsh"), (QStringList{"K1", "K3"}));
        log.dtpStart->setDate(QDate::fromString(from, "yyyy-MM-dd"));
        log.dtpEnd->setDate(QDate::fromString(to, "yyyy-MM-dd"));
        log.EdtCardCode->setText(client);
        log.btnSearchClick();
        QCOMPARE(column(log.qryPlaintVisiter, "OpLsh"), split(keys));
        // One screenshot is enough, so it is taken for this data row alone.
        if (QTest::currentDataTag() == QByteArray("empty client: every record of the range"))
            QVERIFY(test::saveScreenshot(&log, "cs-plaintvisiterlog"));
    }

    // Deleting asks first. The answer is set before each click: a no must leave the row in place
    // and a yes must remove it. The last message is still the question, so the deletion itself
    // reports nothing.
    void complaintDeleteFromTheLog()
    {
        f.ho().exec("INSERT INTO Cs_ClientPlaintVisiter (OpLsh, CreateDate, ClientName, Title, isAudit) VALUES "
                    "('K1', '2024-03-01', '林雅婷', '水温', 'n')");
        TFrmCs_PlaintVisiterLog log(f.ctx());
        log.show();
        f.app->prompt.answer(false);
        log.btnDelClick();
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM Cs_ClientPlaintVisiter"), 1);
        f.app->prompt.answer(true);
        log.btnDelClick();
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM Cs_ClientPlaintVisiter"), 0);
        QCOMPARE(f.app->prompt.entries.last().text, QString("确认要删除吗?"));
    }

    // Two desks start a record in the same millisecond: both are kept, under two keys.
    void complaintKeysOfOneMoment()
    {
        const int rounds = 8;
        // The settings are copied out so that each worker can open a connection of its own; a Qt
        // SQL connection may be used only in the thread that created it.
        const ConnectionSettings hoSettings = f.ho().settings();
        const QList<QStringList> results = test::Race(f.ho().settings(), 2).run(rounds, [&](Db&, int station, int round) {
            // Each thread builds its desk on its first round and keeps it for later rounds. Login
            // and connecting then do not have to be repeated, which keeps the two stations closer
            // together when they take their keys.
            thread_local std::unique_ptr<test::StationContext> desk;
            if (!desk) {
                desk = std::make_unique<test::StationContext>(*f.app, QString("DESK%1").arg(station));
                desk->ctx().headOffice().open(hoSettings);
                desk->loginAs(f.operatorKey);
            }
            PlaintVisiterLogic logic(desk->ctx());
            Dataset log;
            // No record has this date, so the search gives an empty but open dataset to which the
            // new record can be added.
            logic.openSearch(log, "9999-01-01", "9999-01-01", QString());
            logic.InitNewComplaint(log);
            log.setValue("ClientName", QString("客人%1-%2").arg(station).arg(round));
            log.setValue("Title", "回访");
            logic.post(log);
            return QString("saved");
        });
        QCOMPARE(test::Race::count(results, "saved"), 2 * rounds);
        // Two stations and 8 rounds make 16 records. Counting distinct keys shows that no two were
        // given the same one; a clash would leave fewer than 16.
        QCOMPARE(f.hoCount("SELECT COUNT(DISTINCT OpLsh) FROM Cs_ClientPlaintVisiter"), 2 * rounds);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
KORVANE_TEST_CLASS(TstCustomerService)
#include "tst_customerservice.moc"
