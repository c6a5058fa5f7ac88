#include "ItemChooserLogic.h"

#include "ItemCatalog.h"
#include "app/AppContext.h"

namespace korvane {

namespace {

const QStringList kChooserItemModules = {"SN", "CY", "HT", "YH", "QP", "MZ", "XMB", "DT", "JSF"};
const QStringList kChooserGoodsModules = {"SN", "MZ", "CY", "YH", "HT", "XMB", "DT", "JSF"};

const QString kItemColumns = QStringLiteral(
    "M.MokuanID AS MokuanID, D.DishSN AS ItemID, D.DishName AS ItemName, D.UnitID AS UnitID, "
    "%1 AS ItemPrice, M.isPriceByUnit AS isPriceByUnit");
const QString kGoodsColumns = QStringLiteral(
    "W.MokuanID AS MokuanID, G.GoodsID AS ItemID, G.GoodsName AS ItemName, G.UnitID AS UnitID, "
    "%1 AS ItemPrice, W.isPriceByUnit AS isPriceByUnit");

// (M.MokuanID = 'SN' AND D.isInSN = 'y') OR … over fixed module codes.
QString chooserPairs(const QStringList& modules, const QString& rowAlias, const QString& flagAlias)
{
    QStringList parts;
    for (const QString& m : modules)
        parts << QStringLiteral("(%1.MokuanID = '%2' AND %3.isIn%2 = 'y')")
                     .arg(rowAlias, m, flagAlias);
    return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

} // namespace

ItemChooserLogic::ItemChooserLogic(AppContext& ctx, const QString& purpose, const QString& module)
    : list(&ctx.branch()), m_ctx(ctx), m_purpose(purpose),
      m_module(module.isEmpty() ? ctx.moduleCode() : module)
{
}

bool ItemChooserLogic::offersGoods() const
{
    static const QStringList noGoods = {"CYBindItem", "HTBindItem", "YHBindItem",   "QPBindItem",
                                        "SNBindItem", "MZBindItem", "SNMZBindItem", "JiCiCard"};
    return !noGoods.contains(m_purpose);
}

bool ItemChooserLogic::offersSets() const
{
    return offersGoods() && m_purpose != u"DishSet";
}

bool ItemChooserLogic::offersTimed() const
{
    return m_purpose != u"JiCiCard" && m_purpose != u"DishSet" && m_purpose != u"TePrice";
}

QString ItemChooserLogic::filterModule() const
{
    if (m_module == u"Public")
        return {};
    if (m_purpose == u"JiCiCard" || m_purpose == u"TaoPiao" || m_module == u"SNMZ")
        return QStringLiteral("SNMZ");
    return kChooserItemModules.contains(m_module) ? m_module : QString();
}

QString ItemChooserLogic::itemFilter(const QString& alias) const
{
    const QString f = filterModule();
    if (f.isEmpty())
        return {};
    if (f == u"SNMZ")
        return QStringLiteral(" AND (%1.isInSN = 'y' OR %1.isInMZ = 'y')").arg(alias);
    return QStringLiteral(" AND %1.isIn%2 = 'y'").arg(alias, f);
}

QList<ChooserNode> ItemChooserLogic::loadTree()
{
    Db& db = m_ctx.branch();
    QList<ChooserNode> tree;
    ChooserNode items{QStringLiteral("普通消费项目"), QStringLiteral("NOR"), {}};
    QSqlQuery q = db.query(
        QStringLiteral("SELECT T.DishTypeSN, T.DishTypeName FROM CY_DishType T WHERE T.isStop = "
                       "'n'%1 ORDER BY T.ShowOrder, T.DishTypeSN")
            .arg(filterModule().isEmpty()
                     ? QString()
                     : QStringLiteral(" AND EXISTS (SELECT 1 FROM CY_DishDetail D WHERE "
                                      "D.DishTypeSN = T.DishTypeSN AND D.isStop = 'n'%1)")
                           .arg(itemFilter(QStringLiteral("D")))));
    while (q.next())
        items.children << ChooserNode{
            q.value(1).toString(), q.value(0).toString() + QStringLiteral("NOR"), {}};
    m_firstClass = items.children.isEmpty() ? QString() : items.children.first().data.chopped(3);
    kind = QStringLiteral("NOR");
    tree << items;

    if (offersGoods()) {
        ChooserNode goods{QStringLiteral("库存类商品"), QStringLiteral("WAT"), {}};
        QSqlQuery g = db.query(
            QStringLiteral("SELECT T.GoodsTypeID, T.GoodsTypeName FROM CK_GoodsType T WHERE "
                           "T.TypeFlag = 'YJL' AND LENGTH(T.GoodsTypeID) > 4 AND T.isStop = "
                           "'n'%1 ORDER BY T.ShowOrder, T.GoodsTypeID")
                .arg(filterModule().isEmpty()
                         ? QString()
                         : QStringLiteral(" AND EXISTS (SELECT 1 FROM CK_Goods G WHERE "
                                          "G.GoodsTypeID = T.GoodsTypeID AND G.isStop = 'n'%1)")
                               .arg(itemFilter(QStringLiteral("G")))));
        while (g.next())
            goods.children << ChooserNode{
                g.value(1).toString(), g.value(0).toString() + QStringLiteral("WAT"), {}};
        if (!goods.children.isEmpty())
            tree << goods;
    }
    if (offersSets())
        tree << ChooserNode{QStringLiteral("套餐项目"), QStringLiteral("SETSET"), {}};
    if (offersTimed())
        tree << ChooserNode{QStringLiteral("计时计价类"), QStringLiteral("TIMTIM"), {}};
    loadNormalItems(m_firstClass);
    return tree;
}

void ItemChooserLogic::select(const QString& nodeData)
{
    if (nodeData == u"NOR" || nodeData == u"WAT" || nodeData.size() < 3)
        return;
    const QString k = nodeData.right(3);
    const QString code = nodeData.chopped(3);
    if (k == u"NOR")
        loadNormalItems(code);
    else if (k == u"WAT")
        loadStockGoods(code);
    else if (k == u"SET")
        loadSets();
    else if (k == u"TIM")
        loadTimed();
}

void ItemChooserLogic::loadNormalItems(const QString& classCode)
{
    kind = QStringLiteral("NOR");
    const QString base = QStringLiteral("SELECT ") + kItemColumns +
                         QStringLiteral(" FROM CY_DishDetail D JOIN CY_DishDetailOfMokuanID M ON "
                                        "M.DishSN = D.DishSN WHERE D.DishTypeSN = :t AND "
                                        "D.isStop = 'n' AND ");
    const QString order = QStringLiteral(" ORDER BY D.DishSN, M.MokuanID");
    Params p{{QStringLiteral("t"), classCode}};
    QString sql;
    const QString f = filterModule();
    if (m_module == u"Public")
        sql = base.arg(QStringLiteral("0")) +
              chooserPairs(kChooserItemModules, QStringLiteral("M"), QStringLiteral("D"));
    else if (f == u"SNMZ")
        sql = base.arg(QStringLiteral("M.Price")) +
              chooserPairs({"SN", "MZ"}, QStringLiteral("M"), QStringLiteral("D"));
    else if (!f.isEmpty())
        sql = base.arg(QStringLiteral("M.Price")) +
              chooserPairs({f}, QStringLiteral("M"), QStringLiteral("D"));
    else
        sql = base.arg(QStringLiteral("M.Price")) + QStringLiteral("1 = 2");
    list.close();
    list.open(sql + order, p);
}

void ItemChooserLogic::loadStockGoods(const QString& typeCode)
{
    kind = QStringLiteral("WAT");
    const QString base = QStringLiteral("SELECT ") + kGoodsColumns +
                         QStringLiteral(" FROM CK_Goods G JOIN CK_WaterPrice W ON W.GoodsID = "
                                        "G.GoodsID WHERE G.GoodsTypeID = :t AND G.isStop = 'n' "
                                        "AND ");
    QString sql;
    if (m_module == u"Public")
        sql = base.arg(QStringLiteral("0")) +
              chooserPairs(kChooserGoodsModules, QStringLiteral("W"), QStringLiteral("G"));
    else if (filterModule() == u"SNMZ")
        sql = base.arg(QStringLiteral("W.Price")) +
              chooserPairs({"SN", "MZ"}, QStringLiteral("W"), QStringLiteral("G"));
    else if (kChooserGoodsModules.contains(m_module))
        sql = base.arg(QStringLiteral("W.Price")) +
              chooserPairs({m_module}, QStringLiteral("W"), QStringLiteral("G"));
    else
        sql = base.arg(QStringLiteral("W.Price")) + QStringLiteral("1 = 2");
    list.close();
    list.open(sql + QStringLiteral(" ORDER BY G.GoodsID, W.MokuanID"),
              {{QStringLiteral("t"), typeCode}});
}

void ItemChooserLogic::loadSets()
{
    kind = QStringLiteral("SET");
    list.close();
    if (!items::tableExists(m_ctx.branch(), QStringLiteral("CY_TaoCai"))) {
        list.open(QStringLiteral("SELECT ") + kItemColumns.arg(QStringLiteral("M.Price")) +
                  QStringLiteral(" FROM CY_DishDetail D JOIN CY_DishDetailOfMokuanID M ON "
                                 "M.DishSN = D.DishSN WHERE 1 = 2"));
        return;
    }
    const bool all = m_purpose == u"ALLITEM";
    list.open(QStringLiteral("SELECT MokuanID, TaoCaiID AS ItemID, TaoCaiName AS ItemName, UnitID, "
                             "Price AS ItemPrice, 'n' AS isPriceByUnit FROM CY_TaoCai WHERE "
                             "isStop = 'n'%1 ORDER BY TaoCaiID, MokuanID")
                  .arg(all ? QString() : QStringLiteral(" AND MokuanID = :m")),
              all ? Params{} : Params{{QStringLiteral("m"), m_ctx.moduleCode()}});
}

void ItemChooserLogic::loadTimed()
{
    kind = QStringLiteral("TIM");
    list.close();
    list.open(QStringLiteral("SELECT ") + kItemColumns.arg(QStringLiteral("M.Price")) +
              QStringLiteral(" FROM CY_DishDetail D JOIN CY_DishDetailOfMokuanID M ON M.DishSN = "
                             "D.DishSN WHERE D.DishTypeSN = 'TIM' AND D.isInQP = 'y' AND "
                             "D.isStop = 'n' AND M.MokuanID = 'QP' ORDER BY D.DishSN"));
}

void openPricesByUnit(Dataset& ds, const QString& module, const QString& dishSN,
                      const QString& kind)
{
    ds.close();
    ds.open(QStringLiteral("SELECT * FROM CY_DishPriceByUnit WHERE DishSN = :sn AND DishTypeFlag "
                           "= :k AND MokuanID = :m ORDER BY Price, UnitID"),
            {{QStringLiteral("sn"), dishSN},
             {QStringLiteral("k"), kind},
             {QStringLiteral("m"), module}});
}

void openProduceParts(Dataset& ds)
{
    ds.close();
    ds.open(QStringLiteral("SELECT * FROM CY_ProducePart ORDER BY producePartID"));
}

} // namespace korvane
