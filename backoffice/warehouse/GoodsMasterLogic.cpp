/*
 * Keeps the goods catalogue in the branch database: code trees, goods, warehouses, units,
 * conversions and provider types. A caller opens a Dataset through an open method, which also sets
 * the table and key that posting relies on, then appends or edits a row and hands it to the
 * matching save. Types and warehouses post through postWithFreshCode, which draws another code
 * when a new one is already stored, while goods carry codes typed by the operator and refuse
 * duplicates. Deletions come in pairs: a refusal text to show first, then a delete that tests the
 * condition again as it runs.
 */
#include "GoodsMasterLogic.h"

#include "app/AppContext.h"
#include "services/Pinyin.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"

#include <QSqlQuery>

namespace korvane::warehouse {

namespace {

// The LIKE pattern for a code and everything below it: "0001" becomes "0001%", which matches 0001
// itself and 00010002. An empty code gives "%" and so matches the whole tree. The literal is
// escaped for '!', so each query using it must say ESCAPE '!'.
QString prefix(const QString& code)
{
    return LikeLiteral(code) + QLatin1Char('%');
}

// Takes the highest direct child of `parent` and adds one. With width 4 and parent "0001", a
// highest child "00010007" yields 7, then "00010008"; with no child the result is "00010001". A
// gap below the highest child is not refilled. Nothing is reserved here, so two stations can draw
// the same code; postWithFreshCode settles that on saving.
QString nextTreeCode(Db& db, const QString& table, const QString& field, const QString& parent,
                     int width, int levels, const QString& tooDeep, const QString& full)
{
    // A parent already at full depth can have no child: with width 4 and 4 levels, a 12-digit
    // parent passes and a 16-digit one is refused.
    if (parent.size() >= width * levels)
        throw Refused(tooDeep);
    // The length condition keeps grandchildren and the parent itself out of the maximum. Codes of
    // one length are zero-padded, so the greatest text is also the greatest number. Table and
    // field names cannot be bound as values, hence the arg() calls, which get fixed names from the
    // two callers.
    const QVariant max = db.scalar(
        QStringLiteral("SELECT MAX(%2) FROM %1 WHERE %2 LIKE :p ESCAPE '!' AND LENGTH(%2) = :n")
            .arg(table, field),
        {{QStringLiteral("p"), prefix(parent)},
         {QStringLiteral("n"), int(parent.size() + width)}});
    const int n = max.isNull() ? 0 : max.toString().right(width).toInt();
    // Becomes 10 to the power of width, the first number that no longer fits: 10000 for width 4,
    // so 9999 is the last code of a level, and 999 for width 3.
    int limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    if (n + 1 >= limit)
        throw Refused(full);
    return parent + QStringLiteral("%1").arg(n + 1, width, 10, QLatin1Char('0'));
}

// A tree code the trees can place: digits only, whole levels.
bool showableCode(const QString& code, int width, int levels)
{
    // For width 3 and 3 levels, "001002" passes, while "" and "0012" fail, the latter because 4 is
    // not a multiple of 3.
    if (code.isEmpty() || code.size() % width != 0 || code.size() > width * levels)
        return false;
    for (const QChar c : code)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

// Four digits a level and four levels, so a code has at most 16 digits. saveType cuts the parent
// off with the same width of 4; the two must change together.
QString NextGoodsTypeCode(Db& db, const QString& parent)
{
    return nextTreeCode(db, QStringLiteral("CK_GoodsType"), QStringLiteral("GoodsTypeID"), parent,
                        4, 4, QStringLiteral("货品类别最多只能有四级!"),
                        QStringLiteral("该级货品类别的编码已用完!"));
}

// Three digits a level and three levels, so at most 9 digits. saveWarehouse relies on the same
// figures for its code check and for finding the parent.
QString NextWarehouseCode(Db& db, const QString& parent)
{
    return nextTreeCode(db, QStringLiteral("CK_Warehouse"), QStringLiteral("WarehouseID"), parent,
                        3, 3, QStringLiteral("仓库最多只能有三级!"),
                        QStringLiteral("该级仓库的编码已用完!"));
}

QString postWithFreshCode(Db& db, Dataset& rows, const QString& codeField,
                          const std::function<QString()>& next,
                          const std::function<void()>& writes)
{
    // Read before the first post, because a successful post ends the insert state and a later
    // failure of the commit could no longer be told apart from an edit.
    const bool inserting = rows.state() == Dataset::State::Insert;
    for (int attempt = 0;; ++attempt) {
        // Taken anew on each round, so that after a redraw the snapshot already holds the new
        // code.
        const Dataset::PendingEdit pending = rows.pendingEdit();
        try {
            Db::Transaction tx(db);
            // `writes` runs again on each attempt, so it must read the code from the row when
            // called rather than capture it beforehand.
            if (writes)
                writes();
            rows.post();
            tx.commit();
            return rows.text(codeField);
        } catch (const DbError&) {
            // If the post went through and the commit then failed, the row has left its editing
            // state; the snapshot brings the operator's input back so it can be posted again or
            // corrected.
            if (!rows.isEditing())
                rows.restorePendingEdit(pending);
            // The transaction object is already destroyed when this handler runs, so the count
            // below is made outside the failed transaction.
            const QString code = rows.text(codeField);
            // Only a new row whose code is now found in the table counts as a collision. An edited
            // row, or a new one that failed for another reason, passes its error on to the caller.
            const bool taken =
                inserting &&
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c")
                              .arg(rows.updateTable(), codeField),
                          {{QStringLiteral("c"), code}})
                        .toInt() > 0;
            // Another station stored the same new code first: this one takes the next.
            if (!taken || attempt >= 4)
                throw;
            // Example: two stations both drew 00010008 and the other one saved first; next() now
            // finds 00010008 as the highest and gives 00010009. At most four redraws follow the
            // first attempt, five posts in all. A Refused raised by next(), such as for a full
            // level, leaves this function at once.
            rows.setValue(codeField, next());
        }
    }
}

GoodsCatalogLogic::GoodsCatalogLogic(AppContext& ctx) : m_ctx(ctx), m_db(ctx.branch()) {}

// The HotelID of the login row, or an empty string when that query is closed or lacks the field,
// so serial codes built on it then start without a branch part.
QString GoodsCatalogLogic::hotelId() const
{
    const Dataset& login = m_ctx.pubDm().qryLogin;
    return login.isOpen() && login.hasField(QStringLiteral("HotelID"))
               ? EmptyIfNull(login.text(QStringLiteral("HotelID")))
               : QStringLiteral("");
}

QString GoodsCatalogLogic::today() const
{
    return m_ctx.clock().today().toString(QStringLiteral("yyyy-MM-dd"));
}

// The full tree is loaded first and the first-level nodes flagged YJL are then taken out by code,
// which spares the shared picker loader a special case.
QList<GoodsTypeNode> GoodsCatalogLogic::LoadGoodsTypeTree(bool withBarGoods)
{
    QList<GoodsTypeNode> nodes = GoodsPickersLogic(m_db).LoadGoodsTypeTree(QStringLiteral("0"));
    if (withBarGoods)
        return nodes;
    QSet<QString> bar;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT GoodsTypeID FROM CK_GoodsType WHERE"
                                            " LENGTH(GoodsTypeID) = 4 AND TypeFlag = 'YJL'"
                                            " ORDER BY GoodsTypeID"));
    while (q.next())
        bar.insert(q.value(0).toString());
    nodes.removeIf([&](const GoodsTypeNode& n) { return bar.contains(n.code); });
    return nodes;
}

// The update target set here is what saveType needs later: postWithFreshCode asks the dataset for
// its table name when it looks for a collision.
void GoodsCatalogLogic::openTypes(Dataset& types)
{
    types.setDb(&m_db);
    types.setUpdateTarget(QStringLiteral("CK_GoodsType"), {QStringLiteral("GoodsTypeID")});
    types.open(QStringLiteral("SELECT * FROM CK_GoodsType ORDER BY GoodsTypeID"));
}

void GoodsCatalogLogic::appendType(Dataset& types, const QString& parent)
{
    // Drawn before append(), so a refusal for depth or a full level leaves the dataset without a
    // half-made row. The row reaches the database only when saveType posts it.
    const QString code = NextGoodsTypeCode(m_db, parent);
    types.append();
    types.setValue(QStringLiteral("GoodsTypeID"), code);
    types.setValue(QStringLiteral("GoodsTypeName"), QStringLiteral(""));
    types.setValue(QStringLiteral("HpHlpCode"), QStringLiteral(""));
    types.setValue(QStringLiteral("isSystem"), QStringLiteral("n"));
    types.setValue(QStringLiteral("TypeFlag"), QStringLiteral("CK"));
    types.setValue(QStringLiteral("isStop"), QStringLiteral("n"));
    types.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
}

void GoodsCatalogLogic::saveType(Dataset& types)
{
    const QString name = types.text(QStringLiteral("GoodsTypeName")).trimmed();
    if (name.isEmpty())
        throw Refused(QStringLiteral("货品类别名称不能为空!"));
    // A row that is merely being browsed is put into edit state first, since the field changes and
    // the post below need it.
    if (!types.isEditing())
        types.edit();
    if (types.text(QStringLiteral("GoodsTypeName")) != name)
        types.setValue(QStringLiteral("GoodsTypeName"), name);
    // The code without its last level: "00010002" gives "0001", and a top-level "0001" gives the
    // empty parent, so a redraw stays on the same branch of the tree.
    const QString parent = types.text(QStringLiteral("GoodsTypeID")).chopped(4);
    // The goods' copy of the type name is rewritten in the same transaction as the type row. The
    // COALESCE lets goods with a NULL name be updated too, while goods that already have the name
    // are left untouched.
    postWithFreshCode(
        m_db, types, QStringLiteral("GoodsTypeID"),
        [&] { return NextGoodsTypeCode(m_db, parent); },
        [&] {
            // Goods of the subtypes keep the names of their own types.
            m_db.exec(QStringLiteral("UPDATE CK_Goods SET GoodsTypeName = :n, isTransfer = 'n'"
                                     " WHERE GoodsTypeID = :c AND COALESCE(GoodsTypeName, '') <> :n"),
                      {{QStringLiteral("n"), name},
                       {QStringLiteral("c"), types.text(QStringLiteral("GoodsTypeID"))}});
        });
}

// The system flag is looked at on this type alone, the goods on the whole subtree: goods under
// 00010002 also block deleting 0001. The answer may be outdated by the time the operator confirms,
// which is why deleteType repeats the goods test.
QString GoodsCatalogLogic::typeDeleteRefusal(const QString& code)
{
    if (m_db.scalar(QStringLiteral("SELECT isSystem FROM CK_GoodsType WHERE GoodsTypeID = :c"),
                    {{QStringLiteral("c"), code}})
            .toString() == u"y")
        return QStringLiteral("系统定义类别,不能删除!");
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CK_Goods WHERE GoodsTypeID LIKE :p"
                                   " ESCAPE '!'"),
                    {{QStringLiteral("p"), prefix(code)}})
            .toInt() > 0)
        return QStringLiteral("该类别下有货品项目,不能删除!");
    return {};
}

// The goods test sits inside the DELETE itself, so test and removal are one statement. Subtypes
// marked as system are passed over even when their parent goes. No result is returned when goods
// stop the deletion.
void GoodsCatalogLogic::deleteType(const QString& code)
{
    // A goods added under the type meanwhile keeps the whole subtree.
    m_db.exec(QStringLiteral("DELETE FROM CK_GoodsType WHERE GoodsTypeID LIKE :p ESCAPE '!'"
                             " AND isSystem <> 'y' AND NOT EXISTS (SELECT 1 FROM CK_Goods g"
                             " WHERE g.GoodsTypeID LIKE :p ESCAPE '!')"),
              {{QStringLiteral("p"), prefix(code)}});
}

// An empty typeCode turns the pattern into "%" and lists the goods of all types.
void GoodsCatalogLogic::openGoods(Dataset& goods, const QString& typeCode)
{
    goods.setDb(&m_db);
    goods.setUpdateTarget(QStringLiteral("CK_Goods"), {QStringLiteral("GoodsID")});
    goods.open(QStringLiteral("SELECT * FROM CK_Goods WHERE GoodsTypeID LIKE :p ESCAPE '!'"
                              " ORDER BY GoodsID"),
               {{QStringLiteral("p"), prefix(typeCode)}});
}

// Fills a new row so that numbers are zero and texts empty rather than NULL. The code, name, type
// and units stay blank on purpose: goodsSaveRefusal asks for them one after another.
void GoodsCatalogLogic::appendGoods(Dataset& goods)
{
    goods.append();
    const Money zero;
    for (const char* f : {"ChengBen", "Price", "HighNumber", "LowerNumber", "RealNumber",
                          "NowBuyPrice", "NowSalePrice", "NowAvgPrice", "HighPrice", "LowerPrice",
                          "WasteRate", "SumMoney", "SaleSumMoney"})
        goods.setValue(QString::fromLatin1(f), zero.toSqlValue());
    goods.setValue(QStringLiteral("UsefulLife"), 0);
    // The ratio starts at 1, not 0 like the other numbers, because goodsSaveRefusal turns down a
    // ratio of 0 and one purchase unit to one stock unit is a valid start.
    goods.setValue(QStringLiteral("InToKcBL"), Money::fromInt(1).toSqlValue());
    for (const char* f : {"isWater", "isStop", "isGoodsCleft", "isCanCleft", "isHalfGoods",
                          "isTransfer"})
        goods.setValue(QString::fromLatin1(f), QStringLiteral("n"));
    goods.setValue(QStringLiteral("isZdControl"), QStringLiteral("y"));
    goods.setValue(QStringLiteral("isChainShop"), QStringLiteral("y"));
    for (const char* f : {"GoodsID", "GoodsName", "GoodsTypeID", "GoodsTypeName", "UnitID",
                          "InUnitID", "pinyinma", "Memo"})
        goods.setValue(QString::fromLatin1(f), QStringLiteral(""));
}

// Stops at the first failing check, so the order below is the order in which the operator is
// asked. It only reads the row; uniqueness of the code is tested later, inside saveGoods.
QString GoodsCatalogLogic::goodsSaveRefusal(const Dataset& goods)
{
    if (goods.text(QStringLiteral("GoodsID")).trimmed().isEmpty())
        return QStringLiteral("请输入货品编码!");
    if (goods.text(QStringLiteral("GoodsName")).trimmed().isEmpty())
        return QStringLiteral("请输入货品名称!");
    if (goods.text(QStringLiteral("GoodsTypeName")).trimmed().isEmpty())
        return QStringLiteral("请选择货品类别!");
    if (goods.text(QStringLiteral("InUnitID")).trimmed().isEmpty())
        return QStringLiteral("请选择进货单位!");
    if (goods.text(QStringLiteral("UnitID")).trimmed().isEmpty())
        return QStringLiteral("请选择库存单位!");
    // Recipe consumption divides by the ratio and by 1 - WasteRate.
    const QString ratio = goods.text(QStringLiteral("InToKcBL")).trimmed();
    if (ratio.isEmpty() || goods.money(QStringLiteral("InToKcBL")) <= Money())
        return QStringLiteral("换算比例不正确!");
    // Zero is allowed and 1 is not: a rate of 0.2 leaves a divisor of 0.8, whereas 1 would leave
    // 0.
    const Money waste = goods.money(QStringLiteral("WasteRate"));
    if (waste < Money() || waste >= Money::fromInt(1))
        return QStringLiteral("损耗率要大于等于0并小于1!");
    return {};
}

// Only the setting "0" picks whole syllables; any other value, including a missing one, takes the
// other mode. The result is lower-cased in both cases.
QString GoodsCatalogLogic::pinyinOf(const QString& name)
{
    const QString mode =
        m_db.scalar(QStringLiteral("SELECT pinyinmaMode FROM Sys_System")).toString();
    return (mode == u"0" ? GetPinyinCode(name, PinyinWholeSyllables, 255)
                         : GetPinyinCode(name, PinyinMarkUnknown, 255))
        .toLower();
}

// `oldCode` and `oldName` are the values before editing; an empty oldCode means new goods.
// Required fields are not checked here, so goodsSaveRefusal has to run first. On failure the
// exception goes on to the caller with the row still open for editing.
void GoodsCatalogLogic::saveGoods(Dataset& goods, const QString& oldCode, const QString& oldName,
                                  const QByteArray& picture)
{
    const QString code = goods.text(QStringLiteral("GoodsID")).trimmed();
    const QString name = goods.text(QStringLiteral("GoodsName")).trimmed();
    if (!goods.isEditing())
        goods.edit();
    // Writes a field only if its value differs, so fields that already match are not touched.
    const auto set = [&](const QString& field, const QVariant& v) {
        if (goods.value(field) != v)
            goods.setValue(field, v);
    };
    set(QStringLiteral("GoodsID"), code);
    set(QStringLiteral("GoodsName"), name);
    // A mnemonic typed by the operator is kept; one is made from the name only when the field is
    // blank.
    if (goods.text(QStringLiteral("pinyinma")).trimmed().isEmpty())
        set(QStringLiteral("pinyinma"), pinyinOf(name));
    // Without a positive moving average the reference cost takes its place: with NowAvgPrice 0 and
    // ChengBen 12.50 the average becomes 12.50. An average above zero stays as it is.
    if (goods.text(QStringLiteral("NowAvgPrice")).trimmed().isEmpty() ||
        goods.money(QStringLiteral("NowAvgPrice")) <= Money())
        set(QStringLiteral("NowAvgPrice"), goods.money(QStringLiteral("ChengBen")).toSqlValue());
    // An empty picture means "no change", so the stored image survives a save that brings none.
    if (!picture.isEmpty())
        goods.setValue(QStringLiteral("GoodsImg"), picture);
    set(QStringLiteral("isTransfer"), QStringLiteral("n"));

    // New goods have nothing to carry over. When the old name is not known, only a change of code
    // counts as a rename.
    const bool renamed = !oldCode.isEmpty() && (oldCode != code || (!oldName.isEmpty() && oldName != name));
    const Dataset::PendingEdit pending = goods.pendingEdit();
    try {
        Db::Transaction tx(m_db);
        if (!oldCode.isEmpty())
            // Postings of this goods wait until its stock rows carry the new code.
            m_db.lockRows(QStringLiteral("SELECT GoodsID FROM CK_Goods WHERE GoodsID = :g"),
                          {{QStringLiteral("g"), oldCode}});
        // Tested only when the code differs from the old one, as the goods' own row would
        // otherwise be counted as a duplicate. For new goods oldCode is empty, so the test takes
        // place. Refused leaves through the catch below like any other failure.
        if (code != oldCode &&
            m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CK_Goods WHERE GoodsID = :g"),
                        {{QStringLiteral("g"), code}})
                    .toInt() > 0)
            throw Refused(QStringLiteral("货品编码重复,保存失败!"));
        // The goods row goes first and the rows that refer to it follow in the same transaction,
        // so goods and references change together.
        goods.post();
        if (renamed) {
            // Unit and type come from the row just saved, so the bill lines take them over along
            // with the name. After a change of name alone, `old` and `g` are equal and the code
            // assignments below change nothing.
            const Params p{{QStringLiteral("old"), oldCode},
                           {QStringLiteral("g"), code},
                           {QStringLiteral("n"), name},
                           {QStringLiteral("u"), EmptyIfNull(goods.text(QStringLiteral("UnitID")))},
                           {QStringLiteral("t"),
                            EmptyIfNull(goods.text(QStringLiteral("GoodsTypeID")))}};
            m_db.exec(QStringLiteral("UPDATE CK_GoodsStockByWarehouse SET GoodsID = :g"
                                     " WHERE GoodsID = :old"),
                      p);
            m_db.exec(QStringLiteral("UPDATE CK_GoodsChangeDetail SET GoodsID = :g, GoodsName = :n,"
                                     " UnitID = :u, GoodsTypeID = :t WHERE GoodsID = :old"),
                      p);
            m_db.exec(QStringLiteral("UPDATE CK_GoodsChangeLog SET GoodsID = :g WHERE GoodsID = :old"),
                      p);
            m_db.exec(QStringLiteral("UPDATE CY_DishDatum SET GoodsID = :g, GoodsName = :n,"
                                     " UnitID = :u, isWater = 'y' WHERE GoodsID = :old"),
                      p);
        }
        tx.commit();
    } catch (...) {
        // A failure after post() finds the row closed, and the snapshot reopens it with the
        // operator's input. A failure before or within post() may leave it still in editing, and
        // then it must not be overwritten.
        if (!goods.isEditing())
            goods.restorePendingEdit(pending);
        throw;
    }
}

// Both the total passed in and the single warehouses must be zero, since a total can hide opposite
// amounts: 5 in one warehouse and -5 in another add up to 0 but still block the deletion. `editor`
// changes only the wording of the first refusal.
QString GoodsCatalogLogic::goodsDeleteRefusal(const QString& code, Money bookStock, bool editor)
{
    if (!bookStock.isZero())
        return editor ? QStringLiteral("货品库存不为0,不能删除!")
                      : QStringLiteral("库存不为0,不能删除!");
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CK_GoodsStockByWarehouse WHERE"
                                   " GoodsID = :g AND RealNumber <> 0"),
                    {{QStringLiteral("g"), code}})
            .toInt() > 0)
        return QStringLiteral("货品在分仓库的库存不等于0,不能删除!");
    return {};
}

bool GoodsCatalogLogic::deleteGoods(const QString& code, bool withPairs)
{
    const Params g{{QStringLiteral("g"), code}};
    Db::Transaction tx(m_db);
    // The goods row held, no posting can bring stock while the rows go.
    m_db.lockRows(QStringLiteral("SELECT GoodsID FROM CK_Goods WHERE GoodsID = :g"), g);
    // The total is read again under the lock instead of trusting the figure the window showed.
    // Only whether there is a refusal matters here, so the text is dropped and the editor flag has
    // no effect.
    if (!goodsDeleteRefusal(
             code, Money::fromVariant(m_db.scalar(
                       QStringLiteral("SELECT RealNumber FROM CK_Goods WHERE GoodsID = :g"), g)),
             false)
             .isEmpty())
        return false;
    // The goods can stand on either side of a pair, so both columns are searched.
    if (withPairs)
        m_db.exec(QStringLiteral("DELETE FROM CK_GoodsCleft WHERE SelfGoodsID = :g OR GoodsID = :g"),
                  g);
    m_db.exec(QStringLiteral("DELETE FROM CY_DishDatum WHERE GoodsID = :g"), g);
    m_db.exec(QStringLiteral("DELETE FROM CK_Goods WHERE GoodsID = :g"), g);
    tx.commit();
    return true;
}

// Lists warehouses without a condition on the branch, whereas LoadWarehouseTree passes the login's
// HotelID to the picker loader.
void GoodsCatalogLogic::openWarehouses(Dataset& warehouses)
{
    warehouses.setDb(&m_db);
    warehouses.setUpdateTarget(QStringLiteral("CK_Warehouse"), {QStringLiteral("WarehouseID")});
    warehouses.open(QStringLiteral("SELECT * FROM CK_Warehouse ORDER BY WarehouseID"));
}

QList<OrgNode> GoodsCatalogLogic::LoadWarehouseTree()
{
    return GoodsPickersLogic(m_db).LoadWarehouseTree(hotelId());
}

// The parameter hides the member function hotelId(): the new warehouse belongs to the branch the
// caller names, not necessarily to that of the login.
void GoodsCatalogLogic::appendWarehouse(Dataset& warehouses, const QString& parentCode,
                                        const QString& hotelId)
{
    const QString code = NextWarehouseCode(m_db, parentCode);
    warehouses.append();
    warehouses.setValue(QStringLiteral("WarehouseID"), code);
    for (const char* f : {"WarehouseName", "Place", "CkHlpCode"})
        warehouses.setValue(QString::fromLatin1(f), QStringLiteral(""));
    for (const char* f : {"isSystem", "isPosWater", "isTransfer", "isProducePartCK", "isStop"})
        warehouses.setValue(QString::fromLatin1(f), QStringLiteral("n"));
    warehouses.setValue(QStringLiteral("HotelID"), EmptyIfNull(hotelId));
}

void GoodsCatalogLogic::saveWarehouse(Dataset& warehouses)
{
    const QString code = warehouses.text(QStringLiteral("WarehouseID")).trimmed();
    const QString name = warehouses.text(QStringLiteral("WarehouseName")).trimmed();
    if (code.isEmpty())
        throw Refused(QStringLiteral("仓库代号不能为空!"));
    if (name.isEmpty())
        throw Refused(QStringLiteral("仓库名称不能为空!"));
    const bool inserting = warehouses.state() == Dataset::State::Insert;
    // Only new codes must fit the tree. Existing rows skip the test, so a warehouse with an older
    // irregular code can still be edited.
    if (inserting && !showableCode(code, 3, 3))
        throw Refused(QStringLiteral("仓库代号只能是三位、六位或九位数字!"));
    if (!warehouses.isEditing())
        warehouses.edit();
    if (warehouses.text(QStringLiteral("WarehouseID")) != code)
        warehouses.setValue(QStringLiteral("WarehouseID"), code);
    if (warehouses.text(QStringLiteral("WarehouseName")) != name)
        warehouses.setValue(QStringLiteral("WarehouseName"), name);
    if (warehouses.text(QStringLiteral("isTransfer")) != u"n")
        warehouses.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    // "001002" gives "001" and "001" gives the empty parent. If a new code, even a typed one, is
    // already taken, the warehouse is stored under the next code of that parent.
    const QString parent = code.chopped(3);
    postWithFreshCode(
        m_db, warehouses, QStringLiteral("WarehouseID"),
        [&] { return NextWarehouseCode(m_db, parent); },
        [&] {
            // Reads the code at the moment of the call, so after a redraw the bills of the new
            // code are addressed. A bill names a warehouse in two places, the second for incoming
            // transfers, hence two updates.
            const Params p{{QStringLiteral("w"), warehouses.text(QStringLiteral("WarehouseID"))},
                           {QStringLiteral("n"), name}};
            m_db.exec(QStringLiteral("UPDATE CK_GoodsChange SET WarehouseName = :n WHERE"
                                     " WarehouseID = :w AND COALESCE(WarehouseName, '') <> :n"),
                      p);
            m_db.exec(QStringLiteral("UPDATE CK_GoodsChange SET InWarehouseName = :n WHERE"
                                     " InWarehouseID = :w AND COALESCE(InWarehouseName, '') <> :n"),
                      p);
        });
}

// Looks at the whole subtree for both tests: a system warehouse or any non-zero stock in 001002
// also blocks deleting 001. A negative stock counts as well.
QString GoodsCatalogLogic::warehouseDeleteRefusal(const QString& code)
{
    const Params p{{QStringLiteral("p"), prefix(code)}};
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CK_Warehouse WHERE WarehouseID LIKE :p"
                                   " ESCAPE '!' AND isSystem = 'y'"),
                    p)
            .toInt() > 0)
        return QStringLiteral("该仓库是系统定义仓库，不能删除!");
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CK_GoodsStockByWarehouse WHERE"
                                   " WarehouseID LIKE :p ESCAPE '!' AND RealNumber <> 0"),
                    p)
            .toInt() > 0)
        return QStringLiteral("该仓库下有货品,不能删除,请先将该仓库下的所有物品库存置为0!");
    return {};
}

bool GoodsCatalogLogic::deleteWarehouse(const QString& code)
{
    const Params p{{QStringLiteral("p"), prefix(code)}};
    // The ordered lock makes two deletions that overlap request the shared rows in the same
    // sequence.
    Db::Transaction tx(m_db);
    // The stock rows held, a posting into these warehouses waits and then finds them gone.
    m_db.lockRows(QStringLiteral("SELECT GoodsID FROM CK_GoodsStockByWarehouse WHERE WarehouseID"
                                 " LIKE :p ESCAPE '!' ORDER BY GoodsID, WarehouseID"),
                  p);
    // Repeated under the lock, because stock may have arrived since the operator was asked.
    // Returning here leaves the transaction uncommitted.
    if (!warehouseDeleteRefusal(code).isEmpty())
        return false;
    m_db.exec(QStringLiteral("DELETE FROM CK_Warehouse WHERE WarehouseID LIKE :p ESCAPE '!'"), p);
    tx.commit();
    return true;
}

void GoodsCatalogLogic::openUnits(Dataset& units)
{
    units.setDb(&m_db);
    units.setUpdateTarget(QStringLiteral("Sys_Unit"), {QStringLiteral("UnitID")});
    units.open(QStringLiteral("SELECT * FROM Sys_Unit WHERE MokuanID = 'CK' ORDER BY UnitID"));
}

// The id is drawn before the row is appended, so a failing counter leaves no empty row behind.
// appendConversion uses the same counter code, so the two kinds of row share one number series.
void GoodsCatalogLogic::appendUnit(Dataset& units)
{
    const QString id = NextSerialToday(m_ctx, hotelId() + QStringLiteral("DW"));
    units.append();
    units.setValue(QStringLiteral("UnitID"), id);
    units.setValue(QStringLiteral("UnitName"), QStringLiteral(""));
    units.setValue(QStringLiteral("MokuanID"), QStringLiteral("CK"));
    units.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
}

void GoodsCatalogLogic::openConversions(Dataset& conversions)
{
    conversions.setDb(&m_db);
    conversions.setUpdateTarget(QStringLiteral("Sys_UnitTransform"), {QStringLiteral("KeyID")});
    conversions.open(QStringLiteral("SELECT * FROM Sys_UnitTransform ORDER BY KeyID"));
}

void GoodsCatalogLogic::appendConversion(Dataset& conversions)
{
    const QString id = NextSerialToday(m_ctx, hotelId() + QStringLiteral("DW"));
    conversions.append();
    conversions.setValue(QStringLiteral("KeyID"), id);
    // Starts at 1 because saveConversion refuses 0.
    conversions.setValue(QStringLiteral("TransformNumber"), Money::fromInt(1).toSqlValue());
    conversions.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
}

void GoodsCatalogLogic::saveConversion(Dataset& conversions)
{
    // Recipe consumption divides by it.
    if (conversions.money(QStringLiteral("TransformNumber")) <= Money())
        throw Refused(QStringLiteral("转换数量必须大于0!"));
    if (!conversions.isEditing())
        conversions.edit();
    // The window chooses units by name, while the row also stores ids. If several units share the
    // name, the lowest UnitID is taken, so the result is the same each time; a name not found
    // stores an empty id.
    for (const auto& [idField, nameField] :
         {std::pair{QStringLiteral("LargeUnitID"), QStringLiteral("LargeUnitName")},
          std::pair{QStringLiteral("SmallUnitID"), QStringLiteral("SmallUnitName")}}) {
        const QString id = EmptyIfNull(
            m_db.scalar(QStringLiteral("SELECT MIN(UnitID) FROM Sys_Unit WHERE UnitName = :n"),
                        {{QStringLiteral("n"), conversions.text(nameField)}})
                .toString());
        if (conversions.text(idField) != id)
            conversions.setValue(idField, id);
    }
    conversions.post();
}

void GoodsCatalogLogic::openProviderTypes(Dataset& types)
{
    types.setDb(&m_db);
    types.setUpdateTarget(QStringLiteral("CK_ProviderType"), {QStringLiteral("ProviderTypeID")});
    types.open(QStringLiteral("SELECT * FROM CK_ProviderType ORDER BY ProviderTypeID"));
}

// Like the units, the key comes from the daily serial counter with the branch in front, but under
// its own code, and it is drawn before the row is appended.
void GoodsCatalogLogic::appendProviderType(Dataset& types)
{
    const QString id = NextSerialToday(m_ctx, hotelId() + QStringLiteral("Sys"));
    types.append();
    types.setValue(QStringLiteral("ProviderTypeID"), id);
    types.setValue(QStringLiteral("ProviderTypeName"), QStringLiteral(""));
    types.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
}

// DISTINCT folds units of the same name into one entry, which fits saveConversion, where a name
// leads back to a single id.
QStringList GoodsCatalogLogic::unitNames()
{
    QStringList names;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT DISTINCT UnitName FROM Sys_Unit WHERE"
                                            " COALESCE(UnitName, '') <> '' ORDER BY UnitName"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace korvane::warehouse
