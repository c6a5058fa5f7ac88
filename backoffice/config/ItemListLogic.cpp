/*
 * Runs the queries behind the item list and the recipe window and keeps the results in datasets
 * that the windows show and edit. Data goes from parent to child: a class code opens its items,
 * and the current item row then opens its module rows or its recipe. The child query reads the
 * parent's current row, so the parent must be opened first. On the recipe side the unit
 * conversions have to be loaded before a row can be saved, and both the save and the posting of a
 * pending row end in saveIngredient.
 */
#include "ItemListLogic.h"

#include "ItemCatalog.h"
#include "app/AppContext.h"
#include "services/DataServices.h"
#include "services/Guid.h"

namespace korvane {

QList<ItemClass> activeItemClasses(Db& db)
{
    QList<ItemClass> r;
    QSqlQuery q = db.query(QStringLiteral("SELECT DishTypeSN, DishTypeName FROM CY_DishType "
                                          "WHERE isStop = 'n' ORDER BY ShowOrder, DishTypeSN"));
    // Columns are read by position, so the SELECT must keep the code first and the name second, as
    // ItemClass has them.
    while (q.next())
        r << ItemClass{q.value(0).toString(), q.value(1).toString()};
    return r;
}

ItemListLogic::ItemListLogic(AppContext& ctx)
    : qryItem(&ctx.branch()), qryMokuanItem(&ctx.branch()), m_ctx(ctx)
{
    qryItem.setUpdateTarget(QStringLiteral("CY_DishDetail"), {QStringLiteral("DishSN")});
}

void ItemListLogic::showItems(const QString& classCode)
{
    currentClass = classCode;
    qryItem.close();
    qryItem.open(QStringLiteral("SELECT * FROM CY_DishDetail WHERE DishTypeSN = :t ORDER BY "
                                "DishSN"),
                 {{QStringLiteral("t"), classCode}});
}

// Turns the "y" columns of the current item into a list of module codes and binds each as its own
// parameter. The order of the list does not reach the screen, since the query sorts by ShowOrder.
void ItemListLogic::showModuleRows()
{
    // The order the columns are tested in; MR (takeaway) counts too.
    static const QStringList order = {"CY", "SN", "QP",  "MR", "JSF", "YH",
                                      "HT", "KF", "XMB", "DT", "MZ"};
    QStringList codes;
    if (qryItem.row() >= 0)
        for (const QString& m : order)
            if (qryItem.text(items::moduleColumn(m)) == u"y")
                codes << m;
    qryMokuanItem.close();
    if (codes.isEmpty()) {
        // An IN list cannot be empty, so an item with nothing ticked, or no item, gets a query
        // that matches no row but still has the same columns for the grid.
        qryMokuanItem.open(QStringLiteral("SELECT M.*, B.BuziTypeName FROM "
                                          "CY_DishDetailOfMokuanID M JOIN Sys_BuziType B ON "
                                          "B.BusinessType = M.MokuanID WHERE 1 = 2"));
        return;
    }
    Params p{{QStringLiteral("sn"), qryItem.text(QStringLiteral("DishSN"))}};
    QStringList holders;
    // With CY and KF ticked, holders becomes ":m0, :m1" and the parameters are m0 = CY and m1 =
    // KF; only the placeholder names go into the SQL text.
    for (int i = 0; i < codes.size(); ++i) {
        holders << QStringLiteral(":m%1").arg(i);
        p.insert(QStringLiteral("m%1").arg(i), codes[i]);
    }
    qryMokuanItem.open(
        QStringLiteral("SELECT M.*, B.BuziTypeName FROM CY_DishDetailOfMokuanID M JOIN "
                       "Sys_BuziType B ON B.BusinessType = M.MokuanID WHERE M.DishSN = :sn AND "
                       "B.isStop = 'n' AND B.isMokuan = 'm' AND M.MokuanID IN (%1) ORDER BY "
                       "B.ShowOrder, M.MokuanID")
            .arg(holders.join(u", ")),
        p);
}

IngredientsLogic::IngredientsLogic(AppContext& ctx)
    : qryItemDetail(&ctx.branch()), qryDishDatum(&ctx.branch()), qryUnitTransform(&ctx.branch()),
      m_ctx(ctx)
{
    qryDishDatum.setUpdateTarget(QStringLiteral("CY_DishDatum"), {QStringLiteral("OpLsh")});
}

void IngredientsLogic::openUnits()
{
    // Has to run before saveIngredient, which looks up the unit name in these rows; with none
    // loaded each save is refused for lack of a unit.
    qryUnitTransform.open(
        QStringLiteral("SELECT * FROM Sys_UnitTransform ORDER BY LargeUnitName, SmallUnitName, "
                       "KeyID"));
}

void IngredientsLogic::showClassItems(const QString& classCode)
{
    qryItemDetail.close();
    qryItemDetail.open(QStringLiteral("SELECT DishSN, DishName, UnitID, Chengben, pinyinma FROM "
                                      "CY_DishDetail WHERE DishTypeSN = :t AND isCanCleft = 'y' "
                                      "ORDER BY DishSN"),
                       {{QStringLiteral("t"), classCode}});
    loadRecipe();
}

void IngredientsLogic::loadRecipe()
{
    qryDishDatum.close();
    // Runs even without a current item, then with a null string as the item, so the recipe of an
    // earlier item does not stay in the dataset.
    qryDishDatum.open(
        QStringLiteral("SELECT * FROM CY_DishDatum WHERE ItemID = :i AND "
                       "ItemTypeFlag = :k ORDER BY GoodsID, OpLsh"),
        {{QStringLiteral("i"),
          qryItemDetail.row() >= 0 ? qryItemDetail.text(QStringLiteral("DishSN")) : QString()},
         {QStringLiteral("k"), currentKind}});
}

// Leaves the new row unposted. Its KeyID is empty, so it cannot be posted until a conversion is
// chosen. An unknown good returns the same empty string as success.
QString IngredientsLogic::addIngredient(const QString& goodsId)
{
    // A row left pending is posted with the save's checks before the next one is added.
    if (const QString refused = postPending(); !refused.isEmpty())
        return refused;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT GoodsID, GoodsName FROM CK_Goods WHERE GoodsID = :g"),
        {{QStringLiteral("g"), goodsId}});
    if (!q.next())
        return {};
    qryDishDatum.append();
    const QVariantMap v{
        {"OpLsh", NewGuidKey()},
        {"ItemID", qryItemDetail.text(QStringLiteral("DishSN"))},
        {"ItemTypeFlag", "NOR"},
        {"GoodsID", q.value(0).toString()},
        {"GoodsName", q.value(1).toString()},
        {"MatchNum", 1},
        {"KeyID", ""},
        {"KeyUnitName", ""},
        {"ChengBen", 0},
        {"PeiLiaoTypeID", "JH"},
        {"isAutoDelKc", "n"},
        {"MokuanID", "CY"},
        {"HotelID", items::venueValue(m_ctx, QStringLiteral("HotelID"))},
        {"isBackup", "n"},
        {"isTransfer", "n"},
    };
    // QVariantMap is sorted by key, so the fields are set in that order (ChengBen, then GoodsID),
    // not in the order written above.
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        qryDishDatum.setValue(it.key(), it.value());
    return {};
}

QString IngredientsLogic::beforePost()
{
    if (qryDishDatum.text(QStringLiteral("KeyUnitName")).isEmpty())
        return QStringLiteral("请输入配料单位!");
    qryDishDatum.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    qryDishDatum.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    return {};
}

namespace {

// The small unit of a conversion of the list, empty for none.
QString smallUnitOf(const Dataset& units, const QString& keyId)
{
    if (keyId.isEmpty())
        return {};
    for (int r = 0; r < units.rowCount(); ++r)
        if (units.valueAt(r, QStringLiteral("KeyID")).toString() == keyId)
            return units.valueAt(r, QStringLiteral("SmallUnitName")).toString();
    return {};
}

} // namespace

// Success is recognised by its text, so the literal compared here and the one saveIngredient
// returns must stay identical.
QString IngredientsLogic::postPending()
{
    if (!qryDishDatum.isEditing())
        return {};
    const QStringList messages = saveIngredient(qryDishDatum.text(QStringLiteral("KeyID")));
    return messages.value(0) == u"保存成功!" ? QString() : messages.value(0);
}

QStringList IngredientsLogic::saveIngredient(const QString& keyId)
{
    if (qryDishDatum.row() < 0)
        return {QStringLiteral("保存失败!")};
    qryDishDatum.edit();
    qryDishDatum.setValue(QStringLiteral("KeyID"), keyId);
    // An empty or unknown keyId gives an empty unit name here, which beforePost then refuses. The
    // name must therefore be set before that check.
    qryDishDatum.setValue(QStringLiteral("KeyUnitName"), smallUnitOf(qryUnitTransform, keyId));
    const QString refused = beforePost();
    // The reason comes first because postPending passes on only the first message, while the save
    // button shows both.
    if (!refused.isEmpty())
        return {refused, QStringLiteral("保存失败!")};
    try {
        qryDishDatum.post();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a recipe row"), e);
        return {QStringLiteral("保存失败!")};
    }
    return {QStringLiteral("保存成功!")};
}

} // namespace korvane
