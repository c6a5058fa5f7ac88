/*
 * Makes the databases of a simulated day and fills them with what the stations work on: tags,
 * stock, desks, operators, rooms and cards. The database settings come first; loadDayVenue then
 * sets up the head office with its first branch, and joinDayVenue attaches a further branch that
 * reuses the first one's cards. Both hand the branch's own rows to prepareDayBranch and its
 * discount rows to syncDiscountType. The DayVenue they return lists what was written, and
 * addChainCards and addProgramDesks extend it afterwards. Rows and lists have to stay in step,
 * since codes and operator numbers are worked out from positions in them.
 */
#include "DayVenue.h"

#include "VenueInit.h"
#include "backoffice/members/CardTypeRules.h"
#include "db/SchemaRunner.h"
#include "services/CardKinds.h"
#include "services/Operators.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace korvane::venueday {

namespace {

// Runs one statement while connected to the server's "postgres" database, because PostgreSQL
// cannot drop the database a session is connected to. No transaction is opened here: CREATE
// DATABASE and DROP DATABASE are refused inside a transaction block.
void adminExec(const ConnectionSettings& server, const QString& sql)
{
    // A copy, so that the caller's settings keep naming the day's own database.
    ConnectionSettings admin = server;
    admin.database = QStringLiteral("postgres");
    Db db;
    db.open(admin);
    db.exec(sql);
}

// Returns the name unchanged or throws DbError. The callers put it unquoted into SQL, where
// PostgreSQL folds upper case to lower, so a name with capitals would be created under another
// spelling than the one later connected to. "day_b" passes; "Day_b" and "9day_b" throw. At 51
// characters at most, a name also stays below PostgreSQL's limit of 63 bytes, past which it would
// be cut.
QString checkedName(const QString& name)
{
    // Database names cannot be bound, so only plain identifiers are taken.
    static const QRegularExpression ident(QStringLiteral("^[a-z_][a-z0-9_]{0,50}$"));
    // With the two-character suffix added by createDayDatabases, a prefix may have up to 49
    // characters.
    if (!ident.match(name).hasMatch())
        throw DbError(
            QStringLiteral("database name %1 is not a plain lower-case identifier").arg(name));
    return name;
}

// A card's opening top-up: the ledger row that makes its balance the ledger's sum.
void openCard(Db& ho, const QString& kind, const QString& code, Money value, const QString& hotel,
              const QDate& day, Money bonus = Money(), Money points = Money())
{
    // The card's own row has to be in the head office before this is called, since the ledger row
    // is completed from it.
    CardLedgerRow row;
    row.bonus = bonus;
    row.jiFenValue = points;
    // Kind and code together make the key, so a card has one opening row: card VD0001 of kind
    // IdCard gets VDOPENIdCardVD0001.
    row.key = QStringLiteral("VDOPEN") + kind + code;
    row.kind = kind;
    row.opType = QStringLiteral("CZ");
    row.cardCode = code;
    row.memo = QStringLiteral("开卡充值");
    row.cardValue = value;
    row.hotelId = hotel;
    row.mokuanId = QStringLiteral("SN");
    row.operatorName = QStringLiteral("系统管理员");
    // Dated the day before the simulated day, and so is the business date below, which keeps the
    // opening top-ups out of figures taken for the day itself.
    row.createDate = day.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    row.createTime = QStringLiteral("09:00");
    row.businessDate = row.createDate;
    // Throwing here stops the caller before its commit, so a card without its opening ledger row
    // is not committed.
    if (!FillLedgerRowFromCard(ho, row))
        throw DbError(QStringLiteral("day card %1 %2 was not created").arg(kind, code));
    InsertCardLedgerRow(ho, row);
}

} // namespace

// Gives the connection settings for a fresh branch and head-office pair, removing what an earlier
// run left under the same names. SQLite uses only dir, PostgreSQL only prefix and server. On
// SQLite the files are just cleared away and get created when first opened; on PostgreSQL both
// databases exist, empty, on return.
DayDatabases createDayDatabases(DbDriver driver, const QString& dir, const QString& prefix,
                                const ConnectionSettings& server)
{
    DayDatabases dbs;
    if (driver == DbDriver::Sqlite) {
        QDir().mkpath(dir);
        // The pairs hold pointers into dbs, so writing through s fills the result although the
        // loop variable is itself a copy.
        for (auto [s, file] : {std::pair{&dbs.branch, QStringLiteral("venueday.db")},
                               std::pair{&dbs.headOffice, QStringLiteral("venueday_hq.db")}}) {
            s->driver = DbDriver::Sqlite;
            s->database = QDir(dir).absoluteFilePath(file);
            // The write-ahead log and shared-memory files go together with the database file: a
            // log left from an earlier run does not belong to the new database.
            for (const QString& suffix :
                 {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(s->database + suffix);
            // The file has just been removed, so opening it must be allowed to create it.
            s->createIfMissing = true;
        }
        return dbs;
    }
    for (auto [s, suffix] : {std::pair{&dbs.branch, QStringLiteral("_b")},
                             std::pair{&dbs.headOffice, QStringLiteral("_h")}}) {
        *s = server;
        // Driver and database are set after the whole of the server's settings is copied, since
        // the copy would overwrite them.
        s->driver = DbDriver::Postgres;
        s->database = checkedName(prefix + suffix);
        // FORCE ends sessions still connected from an earlier run; without it one open connection
        // makes the drop fail.
        adminExec(server,
                  QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(s->database));
        // Starting from template0 allows the encoding to be named freely; template1 may hold local
        // additions or another encoding, and then the server refuses.
        adminExec(server, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                              .arg(s->database));
    }
    return dbs;
}

// Drops only PostgreSQL databases; SQLite files stay on disk until createDayDatabases next clears
// them. IF EXISTS lets it be called again after the databases are gone.
void dropDayDatabases(const DayDatabases& dbs)
{
    for (const ConnectionSettings* s : {&dbs.branch, &dbs.headOffice}) {
        // The name is checked again because the settings come from the caller and the name goes
        // into the SQL as text.
        if (s->driver == DbDriver::Postgres)
            adminExec(*s, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                              .arg(checkedName(s->database)));
    }
}

// Hands out the four rules in turn, so any four neighbouring stations cover them all: stations 0
// and 4 get "n", station 6 gets "b". The index must not be negative, as the remainder would then
// point before the array.
QString stationCardRateRule(int index)
{
    // Always, only to a used-up card, only to one with uses left, never.
    static const char* const rules[] = {"n", "e", "b", "y"};
    return QLatin1String(rules[index % 4]);
}

// Index 0 gives 0901 and index 10 gives 0911. The prefix 09 matters: the updates that grant the
// desk cashiers their permissions find them by LIKE '09%'.
QString stationOperator(int index)
{
    return QStringLiteral("09%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

namespace {

// The branch's own rows of the day: tags, stock, desks and their operators, race rooms.
void prepareDayBranch(Db& branch, DayVenue& v, int stations, int tags)
{
    // One transaction covers all the branch's rows, so a failure on the way commits none of them.
    // The caller must already have set openingStock, barWarehouse, operatorPassword and hotelId in
    // v, because the rows below are written from them.
    Db::Transaction tx(branch);
    // More tags, made like the demo's: bound to the admission ticket the first tag carries.
    for (int i = 201; i <= tags; ++i)
        branch.exec(QStringLiteral(
                        "INSERT INTO SN_handBrand (handBrandSN, handBrandName, HandTypeID, "
                        "HandTypeName, HandSex, HandCardCode, isBindItem, BindItemID, "
                        "BindItemName, BindItemTypeFlag) SELECT :sn, :n, HandTypeID, HandTypeName, "
                        "HandSex, :card, isBindItem, BindItemID, BindItemName, BindItemTypeFlag "
                        "FROM SN_handBrand WHERE handBrandSN = '001'"),
                    {{QStringLiteral("sn"), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))},
                     {QStringLiteral("n"), QStringLiteral("%1号牌").arg(i)},
                     {QStringLiteral("card"), QStringLiteral("C%1").arg(900000 + i)}});
    // The insert loop starts at 201, so tags 001 to 200 are taken to be there already; with tags =
    // 250 it adds 201 to 250, and with 200 or fewer it adds nothing. This list runs from 001 in
    // both cases.
    for (int i = 1; i <= tags; ++i)
        v.tags << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    // The demo's open parties are not the day's: their tags stay out of its hands.
    QSqlQuery open = branch.query(QStringLiteral(
        "SELECT DISTINCT RoomDetailSN FROM CY_OpenDisk WHERE isCheckout = 'n' AND isCancel = 'n' "
        "AND Status IN ('3', '8', '10') ORDER BY RoomDetailSN"));
    while (open.next())
        v.tags.removeAll(open.value(0).toString());
    // Taken only after the open parties' tags are out, so no race gets a tag in use. Taking from
    // the end and prepending keeps ascending order: a list ending in 248, 249, 250 gives those
    // three here and 246, 247 to the bed races. The size checks leave ordinary parties some tags:
    // of five, two go here and one below, and two remain.
    for (int i = 0; i < 3 && v.tags.size() > 3; ++i)
        v.raceTags.prepend(v.tags.takeLast());
    for (int i = 0; i < 2 && v.tags.size() > 2; ++i)
        v.bedRaceTags.prepend(v.tags.takeLast());

    // Sorted by code, so that a position in the list means the same item in each run on the same
    // data.
    QSqlQuery timed = branch.query(QStringLiteral(
        "SELECT DishSN FROM CY_DishDetail WHERE DishTypeSN = 'TIM' AND isStop = 'n' ORDER BY "
        "DishSN"));
    while (timed.next())
        v.timedItems << timed.value(0).toString();
    // The sweep that hands technicians back, and dispatch that writes the service's clock.
    branch.exec(QStringLiteral("UPDATE CY_Config SET isAuotChangJsStatus = 'y', "
                               "isAutoWriteShiftTime = 'y' WHERE MokuanID = 'SN'"));
    // The demo's own sales took their recipe goods before the day: closing consumes the
    // day's lines only, as the stock invariant counts them.
    branch.exec(QStringLiteral("UPDATE CY_BuyDish SET isCpbAudit = 'y' WHERE isCpbAudit = 'n'"));
    // Bar stock that a day cannot empty; the stock invariant counts from here.
    branch.exec(QStringLiteral("UPDATE CK_Goods SET RealNumber = :n, SumMoney = :n * NowAvgPrice"),
                {{QStringLiteral("n"), v.openingStock.toSqlValue()}});
    // The stock steps depend on their order: existing warehouse rows are filled, missing kitchen
    // rows are added, each goods' total is summed from its warehouses, its value is worked out,
    // and only then are the totals read into openingGoods.
    branch.exec(QStringLiteral("UPDATE CK_GoodsStockByWarehouse SET RealNumber = :n"),
                {{QStringLiteral("n"), v.openingStock.toSqlValue()}});
    // The kitchens that recipes take their goods from start with the same stock.
    branch.exec(
        QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) "
                       "SELECT DISTINCT D.GoodsID, M.ProducePartID, CAST(:n AS NUMERIC(18,4)) FROM "
                       "CY_DishDatum D JOIN "
                       "CY_DishDetailOfMokuanID M ON M.DishSN = D.ItemID WHERE D.ItemTypeFlag = "
                       "'NOR' AND M.ProducePartID <> '' AND NOT EXISTS (SELECT 1 FROM "
                       "CK_GoodsStockByWarehouse S WHERE S.GoodsID = D.GoodsID AND S.WarehouseID = "
                       "M.ProducePartID)"),
        {{QStringLiteral("n"), v.openingStock.toSqlValue()}});
    // A goods' total is the sum of its warehouses: a warehouse bill's audit writes it so.
    branch.exec(
        QStringLiteral("UPDATE CK_Goods SET RealNumber = COALESCE((SELECT SUM(S.RealNumber) FROM "
                       "CK_GoodsStockByWarehouse S WHERE S.GoodsID = CK_Goods.GoodsID), 0)"));
    // A statement of its own, because an UPDATE works out its expressions from the row's old
    // values: set together with RealNumber, the value would still be based on the quantity before
    // the summing.
    branch.exec(QStringLiteral("UPDATE CK_Goods SET SumMoney = RealNumber * NowAvgPrice"));
    {
        // Read after the last stock change. A goods held in the bar and one kitchen opens at
        // 2000000, not at openingStock's 1000000, and one without any warehouse row opens at 0.
        QSqlQuery g = branch.query(
            QStringLiteral("SELECT GoodsID, RealNumber FROM CK_Goods ORDER BY GoodsID"));
        while (g.next())
            v.openingGoods.insert(g.value(0).toString(), Money::fromVariant(g.value(1)));
    }

    for (int i = 0; i < stations; ++i)
        v.stationNames << QStringLiteral("ST%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    // These three follow the numbered stations in the same list, and a desk's place in it is also
    // its operator's index. With 8 stations, ST01 to ST08 have operators 0901 to 0908, RACE1 has
    // 0909, RACE2 0910 and CLOSE 0911.
    v.stationNames << QStringLiteral("RACE1") << QStringLiteral("RACE2") << QStringLiteral("CLOSE");
    for (int i = 0; i < v.stationNames.size(); ++i) {
        branch.exec(
            QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID, "
                           "WarehouseName, CheckPrintZs, isLeaveHandBrand) VALUES (:p, "
                           "'SN', :w, '前台吧台', 0, 'n')"),
            {{QStringLiteral("p"), v.stationNames[i]}, {QStringLiteral("w"), v.barWarehouse}});
        // The list of numbers is written out again in addProgramDesks, so a change meant for all
        // the operators has to be made in both places.
        createOperator(branch, {stationOperator(i),
                                QStringLiteral("收银%1").arg(i + 1),
                                QString(),
                                v.operatorPassword,
                                v.hotelId,
                                {3, 4, 5, 13, 14, 28, 29, 676, 706, 907}});
    }
    // Desk cashiers may cancel and give away without a supervisor.
    branch.exec(QStringLiteral("UPDATE Sys_Account SET isNorAudit = 'y', isGiveItemAudit = 'y' "
                               "WHERE EmployeSN LIKE '09%'"));
    // Rooms of one bed that two stations race to dispatch to, one a round; stopped, so no
    // ordinary dispatch takes them before their round opens them.
    QSqlQuery race = branch.query(
        QStringLiteral("SELECT RoomDetailSN FROM SN_RoomDetail WHERE MokuanID = 'SN' AND "
                       "isStop = 'n' AND UseBedNumber = 0 AND Status = '0' ORDER BY "
                       "RoomDetailSN"));
    // Takes the first three free rooms by code, or fewer if the branch has fewer, so raceRooms can
    // be shorter than three or empty.
    while (v.raceRooms.size() < 3 && race.next())
        v.raceRooms << race.value(0).toString();
    // The loop usually stops with rows still unread; this ends the query before the table it reads
    // from is updated.
    race.finish();
    for (const QString& room : std::as_const(v.raceRooms))
        branch.exec(QStringLiteral("UPDATE SN_RoomDetail SET BedNumber = 1, isStop = 'y' WHERE "
                                   "RoomDetailSN = :r"),
                    {{QStringLiteral("r"), room}});
    tx.commit();
}

// Run for each branch, since the discount and member-price rows live in the branch's database. It
// needs v.cards.discountType and v.hotelId to be set.
void syncDiscountType(Db& branch, const DayVenue& v)
{
    // The type's discount rows made as the member rule window makes them, 0.8 for every
    // category the ticket office sells; a member price for the first item of each of its
    // categories.
    members::SyncCardTypeDiscounts(branch, {v.cards.discountType}, v.hotelId);
    // Opened after the sync, because the update below only changes rows that exist: run earlier,
    // it would miss those the sync adds.
    Db::Transaction rx(branch);
    branch.exec(QStringLiteral("UPDATE HY_CardTypeAgio SET ItemAgio = 0.8 WHERE CardTypeID = :t "
                               "AND MokuanID = 'JSF'"),
                {{QStringLiteral("t"), v.cards.discountType}});
    // The member price is three quarters of the list price, rounded to one decimal: 98 becomes
    // 73.5, while the 0.8 rate would give 78.4, so the two rules give different amounts. The inner
    // query repeats the outer conditions on purpose: if its minimum could be a stopped or unpriced
    // item, the outer filter would drop that item and the category would get no member price.
    branch.exec(
        QStringLiteral(
            "INSERT INTO HY_CardTypeItem (CardTypeID, MokuanID, ItemCode, ItemName, UnitID, "
            "ItemTypeFlg, OpFlag, ItemPrice, ItemNumber) SELECT :t, 'JSF', D.DishSN, "
            "D.DishName, D.UnitID, 'NOR', 'TJ', ROUND(M.Price * 0.75, 1), 99 FROM CY_DishDetail D "
            "JOIN CY_DishDetailOfMokuanID M ON M.DishSN = D.DishSN AND M.MokuanID = 'JSF' WHERE "
            "D.isStop = 'n' AND M.Price > 0 AND D.DishSN = (SELECT MIN(E.DishSN) FROM "
            "CY_DishDetail E JOIN CY_DishDetailOfMokuanID N ON N.DishSN = E.DishSN AND "
            "N.MokuanID = 'JSF' WHERE E.DishTypeSN = D.DishTypeSN AND E.isStop = 'n' AND "
            "N.Price > 0) ORDER BY D.DishSN"),
        {{QStringLiteral("t"), v.cards.discountType}});
    rx.commit();
}

} // namespace

// Sets up a new head office and its first branch, with tags numbered up to the given count. The
// branch's rows are committed first, then the cards in one head-office transaction, then the
// discount rows in the branch again. The returned venue is what joinDayVenue, addChainCards and
// addProgramDesks build on.
DayVenue loadDayVenue(Db& branch, Db& headOffice, int stations, int tags)
{
    DayVenue v;
    // The clock is read once and kept in v.day, so a run that passes midnight still works on one
    // date.
    v.day = QDate::currentDate().addDays(1); // the demo's own rows are today's
    v.operatorPassword = QStringLiteral("day");
    v.barWarehouse = QStringLiteral("002");
    v.openingStock = Money::fromInt(1000000);
    dbtool::VenueInitOptions init;
    init.password = QStringLiteral("admin");
    dbtool::initVenue(branch, headOffice, init);
    dbtool::loadDemoVenue(branch, headOffice, init);
    const QString root = dbtool::rootHotelId();
    v.hotelId = root;

    // Comes after hotelId is set, because the operators are created under it.
    prepareDayBranch(branch, v, stations, tags);

    // The day's cards: stored value (a few nearly empty), points, credit with a limit.
    Db::Transaction hx(headOffice);
    // Cards start 30 days before the day, so the opening top-up dated the day before falls within
    // their term.
    const QString created = v.day.addDays(-30).toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 1; i <= 40; ++i) {
        const QString id = QStringLiteral("VD%1").arg(i, 4, 10, QLatin1Char('0'));
        headOffice.exec(
            QStringLiteral("INSERT INTO HY_Member (MemberID, CardName, CardTypeID, CardTypeName, "
                           "MokuanID, HotelID, Operator, SumMoney, JiFen, XFSumMoney, QtdXfMoney, "
                           "CreateDate, StartDate, EndDate, MemberName, Sex, isAttach) VALUES "
                           "(:id, :id, 'VIP', '金卡', 'SN', :h, '系统管理员', 0, 0, 0, 0, :d, :d, "
                           "'2099-12-31', :name, '女', 'n')"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("h"), root},
             {QStringLiteral("d"), created},
             {QStringLiteral("name"), QStringLiteral("会员%1").arg(i)}});
        // Cards 8, 16, 24, 32 and 40 open with 300, and the other 35 with 20000, so some card
        // payments meet a balance that soon runs out.
        const Money opening = Money::fromInt(i % 8 == 0 ? 300 : 20000);
        headOffice.exec(QStringLiteral("UPDATE HY_Member SET SumMoney = :m WHERE MemberID = :id"),
                        {{QStringLiteral("m"), opening.toSqlValue()}, {QStringLiteral("id"), id}});
        // The same amount goes to the card's SumMoney and to its ledger row. Changing one alone
        // would break the rule that a balance is the sum of its ledger.
        openCard(headOffice, QStringLiteral("IdCard"), id, opening, root, v.day);
        v.cards.storedValue << id;
    }
    // Kept in a field of its own and not in the storedValue list, so a payment that picks from
    // that list cannot change the 1000 the race starts from.
    v.cards.raceCard = QStringLiteral("VDRACE");
    v.cards.raceCardBalance = Money::fromInt(1000);
    headOffice.exec(
        QStringLiteral("INSERT INTO HY_Member (MemberID, CardName, CardTypeID, CardTypeName, "
                       "MokuanID, HotelID, Operator, SumMoney, JiFen, XFSumMoney, QtdXfMoney, "
                       "CreateDate, StartDate, EndDate, MemberName, Sex, isAttach) VALUES "
                       "(:id, :id, 'VIP', '金卡', 'SN', :h, '系统管理员', :m, 0, 0, 0, :d, :d, "
                       "'2099-12-31', '抢卡', '男', 'n')"),
        {{QStringLiteral("id"), v.cards.raceCard},
         {QStringLiteral("h"), root},
         {QStringLiteral("m"), v.cards.raceCardBalance.toSqlValue()},
         {QStringLiteral("d"), created}});
    openCard(headOffice, QStringLiteral("IdCard"), v.cards.raceCard, v.cards.raceCardBalance, root,
             v.day);
    // Points cards and credit accounts both open at zero, so neither needs an opening ledger row,
    // unlike the other cards here.
    for (int i = 1; i <= 10; ++i) {
        const QString code = QStringLiteral("VDJF%1").arg(i, 2, 10, QLatin1Char('0'));
        headOffice.exec(
            QStringLiteral(
                "INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, CardTypeID, "
                "CardTypeName, ClientName, Sex, JiFen, XFSumMoney, HotelID, CreateDate, "
                "EndDate, AgioRate, SNRate) VALUES (:c, :c, 'JF', '积分卡', :n, '男', 0, "
                "0, :h, :d, '2099-12-31', 1, 1)"),
            {{QStringLiteral("c"), code},
             {QStringLiteral("n"), QStringLiteral("积分%1").arg(i)},
             {QStringLiteral("h"), root},
             {QStringLiteral("d"), created}});
        v.cards.points << code;
        // Credit accounts 5 and 10 have a limit of 800 and the other eight 50000, so a large bill
        // can go over the limit on some of them.
        const QString gz = QStringLiteral("VDGZ%1").arg(i, 2, 10, QLatin1Char('0'));
        headOffice.exec(
            QStringLiteral("INSERT INTO HY_QianYueKF (WldwID, UnitName, Linkman, "
                           "LimitMoney, GuazhangMoney, XFSumMoney, JiFen, HotelID, "
                           "CreateDate) VALUES (:c, :n, '经理', :lim, 0, 0, 0, :h, :d)"),
            {{QStringLiteral("c"), gz},
             {QStringLiteral("n"), QStringLiteral("协议单位%1").arg(i)},
             {QStringLiteral("lim"), i % 5 == 0 ? 800 : 50000},
             {QStringLiteral("h"), root},
             {QStringLiteral("d"), created}});
        v.cards.credit << gz;
    }
    // Count cards: rates of their own, every third one used up (issued, nothing bought yet).
    static const char* const rates[] = {"0.8", "0.85", "0.9", "0.95"};
    // Rates repeat every four cards and used-up cards come every three, so each rate falls on two
    // cards with uses and one without: 0.85 is on cards 1, 5 and 9, and card 9 is used up.
    for (int i = 1; i <= 12; ++i) {
        const QString code = QStringLiteral("VDJC%1").arg(i, 2, 10, QLatin1Char('0'));
        const bool usedUp = i % 3 == 0;
        const Money uses = Money::fromInt(usedUp ? 0 : 10), paid = Money::fromInt(usedUp ? 0 : 980),
                    points = Money::fromInt(usedUp ? 0 : 50);
        headOffice.exec(
            QStringLiteral("INSERT INTO HY_JiCiCardDetail (CardCode, CardName, CardTypeID, "
                           "CardTypeName, ClientName, Sex, CanXfTimes, SumMoney, JiFen, AgioRate, "
                           "HotelID, CreateDate, StartDate, EndDate, isBlankOut) VALUES (:c, :c, "
                           "'JC', '足疗十次卡', :n, '女', :t, :m, :p, :r, :h, :d, :d, "
                           "'2099-12-31', 'n')"),
            {{QStringLiteral("c"), code},
             {QStringLiteral("n"), QStringLiteral("次卡%1").arg(i)},
             {QStringLiteral("t"), uses.toSqlValue()},
             {QStringLiteral("m"), paid.toSqlValue()},
             {QStringLiteral("p"), points.toSqlValue()},
             {QStringLiteral("r"), QString::fromLatin1(rates[i % 4])},
             {QStringLiteral("h"), root},
             {QStringLiteral("d"), created}});
        // For a count card the ledger's value is the number of uses, 10, and the 980 paid goes in
        // as the bonus. A used-up card still gets its row, with zeros.
        openCard(headOffice, QStringLiteral("JiCiCard"), code, uses, root, v.day, paid, points);
        v.cards.count << code;
    }
    // A card type that discounts by category and sells members a price of their own, and
    // stored-value cards of it; and cards of the usual type whose own rate at the ticket
    // office discounts the whole bill.
    v.cards.discountType = QStringLiteral("VDZK");
    headOffice.exec(QStringLiteral("INSERT INTO HY_CardType (CardTypeID, CardTypeName, "
                                   "isBindGiveItem, isBindAgioItem, ShowOrder, HotelID) VALUES "
                                   "(:t, '折扣卡', 'y', 'y', 9, :h)"),
                    {{QStringLiteral("t"), v.cards.discountType}, {QStringLiteral("h"), root}});
    for (int i = 1; i <= 8; ++i) {
        // Cards 1 to 4 become VDJR01 to VDJR04 of the usual type with their own rate of 0.9; cards
        // 5 to 8 become VDZK05 to VDZK08 of the discount type. Those carry rate 1, so what they
        // save comes from their type's rows and not from the card.
        const bool typed = i > 4;
        const QString id = QStringLiteral("%1%2")
                               .arg(typed ? QStringLiteral("VDZK") : QStringLiteral("VDJR"))
                               .arg(i, 2, 10, QLatin1Char('0'));
        const Money opening = Money::fromInt(20000);
        headOffice.exec(
            QStringLiteral("INSERT INTO HY_Member (MemberID, CardName, CardTypeID, CardTypeName, "
                           "MokuanID, HotelID, Operator, SumMoney, JiFen, XFSumMoney, QtdXfMoney, "
                           "CreateDate, StartDate, EndDate, MemberName, Sex, isAttach, JSFRate) "
                           "VALUES (:id, :id, :t, :tn, 'SN', :h, '系统管理员', :m, 0, 0, 0, :d, "
                           ":d, '2099-12-31', :name, '女', 'n', :r)"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("t"), typed ? v.cards.discountType : QStringLiteral("VIP")},
             {QStringLiteral("tn"), typed ? QStringLiteral("折扣卡") : QStringLiteral("金卡")},
             {QStringLiteral("h"), root},
             {QStringLiteral("m"), opening.toSqlValue()},
             {QStringLiteral("d"), created},
             {QStringLiteral("name"), QStringLiteral("折扣会员%1").arg(i)},
             {QStringLiteral("r"), typed ? QStringLiteral("1") : QStringLiteral("0.9")}});
        openCard(headOffice, QStringLiteral("IdCard"), id, opening, root, v.day);
        (typed ? v.cards.typed : v.cards.rated) << id;
    }
    // The cards commit together. The discount rows are in the other database, so they follow in a
    // transaction of their own.
    hx.commit();
    syncDiscountType(branch, v);
    return v;
}

// Adds a branch under the head office that loadDayVenue set up. Day, password, bar warehouse,
// opening stock and cards come from the first venue, so all branches use the same cards on the
// same date; tags, rooms, stations and stock figures are the branch's own. The cards are copied as
// they stand at the call, so chain cards added to the first venue later are not in this copy.
DayVenue joinDayVenue(Db& branch, Db& headOffice, const DayVenue& first, const QString& name,
                      int stations, int tags)
{
    DayVenue v;
    v.day = first.day;
    v.operatorPassword = first.operatorPassword;
    v.barWarehouse = first.barWarehouse;
    v.openingStock = first.openingStock;
    v.cards = first.cards;
    dbtool::VenueInitOptions init;
    init.venueName = name;
    init.password = QStringLiteral("admin");
    // The branch's own identifier, needed by both calls that follow the demo data.
    v.hotelId = dbtool::joinBranch(branch, headOffice, init);
    dbtool::loadDemoBranch(branch, init);
    prepareDayBranch(branch, v, stations, tags);
    syncDiscountType(branch, v);
    return v;
}

// Adds stored-value cards to the head office and lists them in first.cards.chain, each opening
// with first.cards.chainBalance. Numbering starts at VDCH01 on each call, so a second call on the
// same head office would repeat the codes. A count of 0 adds nothing.
void addChainCards(Db& headOffice, DayVenue& first, int count)
{
    Db::Transaction hx(headOffice);
    const QString created = first.day.addDays(-30).toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 1; i <= count; ++i) {
        const QString id = QStringLiteral("VDCH%1").arg(i, 2, 10, QLatin1Char('0'));
        headOffice.exec(
            QStringLiteral("INSERT INTO HY_Member (MemberID, CardName, CardTypeID, CardTypeName, "
                           "MokuanID, HotelID, Operator, SumMoney, JiFen, XFSumMoney, QtdXfMoney, "
                           "CreateDate, StartDate, EndDate, MemberName, Sex, isAttach) VALUES "
                           "(:id, :id, 'VIP', '金卡', 'SN', :h, '系统管理员', :m, 0, 0, 0, :d, "
                           ":d, '2099-12-31', :name, '女', 'n')"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("h"), first.hotelId},
             {QStringLiteral("m"), first.cards.chainBalance.toSqlValue()},
             {QStringLiteral("d"), created},
             {QStringLiteral("name"), QStringLiteral("连锁会员%1").arg(i)}});
        openCard(headOffice, QStringLiteral("IdCard"), id, first.cards.chainBalance, first.hotelId,
                 first.day);
        first.cards.chain << id;
    }
    hx.commit();
}

// Adds five desks with an operator each, and four member-service cards. Call it after loadDayVenue
// or joinDayVenue, since the numbering goes on from the length of stationNames: with 8 stations
// that is 11, so MEMBER gets operator 0912 and FLOOR 0916.
void addProgramDesks(Db& branch, Db& headOffice, DayVenue& v)
{
    // After the front desk's stations, RACE1, RACE2 and CLOSE: operators go on from there.
    const int first = int(v.stationNames.size());
    const QStringList names{QStringLiteral("MEMBER"), QStringLiteral("TICKET"),
                            QStringLiteral("HALL"), QStringLiteral("KIOSK"),
                            QStringLiteral("FLOOR")};
    {
        Db::Transaction tx(branch);
        for (int i = 0; i < names.size(); ++i) {
            // Kept apart from stationNames, whose length is the starting point of the numbering.
            // The two lists here run in parallel: entry i of programOperators is the operator
            // index of desk i.
            v.programStations << names[i];
            v.programOperators << first + i;
            createOperator(branch, {stationOperator(first + i),
                                    QStringLiteral("收银%1").arg(first + i + 1),
                                    QString(),
                                    v.operatorPassword,
                                    v.hotelId,
                                    {3, 4, 5, 13, 14, 28, 29, 676, 706, 907}});
        }
        // Repeated because the update in prepareDayBranch ran before these operators existed; the
        // earlier cashiers just get the same values again.
        branch.exec(QStringLiteral("UPDATE Sys_Account SET isNorAudit = 'y', isGiveItemAudit = "
                                   "'y' WHERE EmployeSN LIKE '09%'"));
        // The ticket office's cashier may give the members' discounts herself: no approver
        // stands by there.
        branch.exec(QStringLiteral("UPDATE Sys_Account SET isAgioAudit = 'y', AgioRate = 0.5 "
                                   "WHERE EmployeSN = :op"),
                    {{QStringLiteral("op"),
                      stationOperator(first + int(names.indexOf(QStringLiteral("TICKET"))))}});
        // The branch's transaction ends here, before the one for the head office's cards begins.
        tx.commit();
    }
    // Stored-value cards with points, which the member desk tops up, transfers between and
    // exchanges points of.
    Db::Transaction hx(headOffice);
    const QString created = v.day.addDays(-30).toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 1; i <= 4; ++i) {
        const QString id = QStringLiteral("VDMS%1").arg(i, 2, 10, QLatin1Char('0'));
        const Money opening = Money::fromInt(5000), points = Money::fromInt(2000);
        headOffice.exec(
            QStringLiteral("INSERT INTO HY_Member (MemberID, CardName, CardTypeID, CardTypeName, "
                           "MokuanID, HotelID, Operator, SumMoney, JiFen, XFSumMoney, QtdXfMoney, "
                           "CreateDate, StartDate, EndDate, MemberName, Sex, isAttach) VALUES "
                           "(:id, :id, 'VIP', '金卡', 'SN', :h, '系统管理员', :m, :p, 0, 0, :d, "
                           ":d, '2099-12-31', :name, '男', 'n')"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("h"), v.hotelId},
             {QStringLiteral("m"), opening.toSqlValue()},
             {QStringLiteral("p"), points.toSqlValue()},
             {QStringLiteral("d"), created},
             {QStringLiteral("name"), QStringLiteral("会员服务%1").arg(i)}});
        // The empty Money stands in the bonus position so that the points can be passed: the
        // ledger row then carries 5000 in value and 2000 points, matching the card's SumMoney and
        // JiFen.
        openCard(headOffice, QStringLiteral("IdCard"), id, opening, v.hotelId, v.day, Money(),
                 points);
        // Listed apart from cards.storedValue, so payments picked from that list do not change the
        // balances the member desk works with.
        v.memberCards << id;
    }
    hx.commit();
}

} // namespace korvane::venueday
