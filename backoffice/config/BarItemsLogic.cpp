/*
 * Loads, checks and stores one bar item across its goods row, a price row per module and its
 * bindings, and fills the goods list with the prices of its current row. The editor works on the
 * list's own goods dataset; LoadModulePrices follows that row and gives each module dataset a row,
 * which writeAll relies on. loadedCode and loadedName keep the identity the item had when read:
 * the cascade and the recovery after a failed save start from them, so rememberLoaded has to
 * follow a move. save captures the pending rows first, because a rollback restores the tables but
 * not the datasets.
 */
#include "BarItemsLogic.h"

#include "ItemCatalog.h"
#include "RoomsLogic.h"
#include "app/AppContext.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/Pinyin.h"

namespace korvane {

namespace bar {

// A code added here gets a dataset, a flag on new items and a write in writeAll, but kLoadOrder
// must list it too: LoadModulePrices goes by that list, and writeAll would otherwise edit a
// dataset that was never opened. CK_Goods also needs the matching isIn column.
const QStringList& modules()
{
    static const QStringList m = {"CY", "YH", "HT", "SN", "QP", "KF", "XMB", "JSF", "DT", "MZ"};
    return m;
}

const QStringList& tabModules()
{
    static const QStringList m = {"YH", "SN", "QP", "MZ", "XMB", "CY", "HT", "JSF", "DT"};
    return m;
}

const QStringList& bindingModules()
{
    static const QStringList m = {"MZ", "SN", "CY", "HT", "YH", "QP"};
    return m;
}

QString flagColumn(const QString& module)
{
    return QStringLiteral("isIn") + module;
}

// These values pass checkSave as they stand: AgioRate 1 and LowerAgioRate 0 are both within 1, and
// the lowest rate is not above the rate. GoodsID is not among them; LoadModulePrices sets it
// afterwards.
QVariantMap priceDefaults(const QString& module, const QString& hotelId)
{
    QVariantMap v{{"MokuanID", module},    {"HotelID", hotelId},   {"isGive", "n"},
                  {"IsAgio", "n"},         {"AgioRate", 1},        {"LowerAgioRate", 0},
                  {"isCpPrint", "n"},      {"ProducePartID", ""},  {"isDlPrint", "n"},
                  {"DlProducePartID", ""}, {"isSaleTc", "n"},      {"SaleTcMoney", 0},
                  {"SaleTcRate", 0},       {"isChoiceSaler", "n"}, {"isServerMoney", "n"},
                  {"isGifts", "n"},        {"IsMarketPrice", "n"}, {"isJoinLowerXF", "y"},
                  {"isJiFen", "y"},        {"isPhone", "n"},       {"isDoorTicket", "n"},
                  {"isBindItem", "n"},     {"ReportTypeID", "n"},  {"ReportTypeName", "n"},
                  {"isPriceByUnit", "n"},  {"isPercent", "0"},     {"IsServer", "0"},
                  {"PercentRate", 0},      {"PercentAge", 0},      {"ServerRate", 0},
                  {"ServerMoney", 0},      {"isTeaItem", "n"},     {"isEpiboly", "n"},
                  {"isStop", "n"},         {"isChoicePlace", "n"}, {"isChainShop", "n"},
                  {"isAttachFee", "n"},    {"isShowOnCMP", "y"},   {"QxkAgioCode", ""},
                  {"QxkAgioName", ""}};
    return v;
}

} // namespace bar

namespace {

// The module's name, put in front of a refusal about its rates. KF has no entry because kRateOrder
// leaves it out, so its rates are not checked.
const QHash<QString, QString> kRatePrefix = {{"YH", "夜总会"}, {"CY", "餐饮"},   {"HT", "酒吧茶楼"},
                                             {"SN", "桑拿"},   {"QP", "棋牌"},   {"XMB", "小卖部"},
                                             {"JSF", "健身"},  {"DT", "烧烤吧"}, {"MZ", "沐足"}};
// checkSave stops at the first bad module, so this order decides which one the operator hears
// about first.
const QStringList kRateOrder = {"YH", "CY", "HT", "SN", "QP", "XMB", "JSF", "DT", "MZ"};
// The same ten codes as bar::modules() in another order; the two lists must keep the same members.
const QStringList kLoadOrder = {"DT", "JSF", "CY", "YH", "HT", "SN", "QP", "KF", "XMB", "MZ"};

} // namespace

BarItemLogic::BarItemLogic(AppContext& ctx, Dataset& goods)
    : m_ctx(ctx), m_db(ctx.branch()), m_goods(goods)
{
    m_goods.setDb(&m_db);
    m_goods.setUpdateTarget(QStringLiteral("CK_Goods"), {QStringLiteral("GoodsID")});
    for (const QString& m : bar::modules()) {
        auto ds = std::make_unique<Dataset>(&m_db);
        ds->setUpdateTarget(QStringLiteral("CK_WaterPrice"),
                            {QStringLiteral("GoodsID"), QStringLiteral("MokuanID")});
        m_prices.emplace(m, std::move(ds));
    }
    for (const QString& m : bar::bindingModules()) {
        auto ds = std::make_unique<Dataset>(&m_db);
        ds->setUpdateTarget(QStringLiteral("CY_ItemBindDetail"), {QStringLiteral("BindLsh")});
        m_binds.emplace(m, std::move(ds));
    }
    for (Dataset* ds : {&qryUnit, &qryGoodsType, &qryProducePart, &qryDlProducePart})
        ds->setDb(&m_db);
}

// at() throws std::out_of_range for a code without a dataset, where operator[] would insert a null
// pointer. The same holds for bindings(), which knows only the six binding modules.
Dataset& BarItemLogic::price(const QString& module)
{
    return *m_prices.at(module);
}

Dataset& BarItemLogic::bindings(const QString& module)
{
    return *m_binds.at(module);
}

void BarItemLogic::openLookups()
{
    qryUnit.open(QStringLiteral("SELECT UnitID, UnitName FROM Sys_Unit ORDER BY UnitName, UnitID"));
    // Only type codes longer than four characters are offered: 0101 is left out, 010101 is kept.
    // ItemTypeTree uses the same filter and order, so the editor offers the types the list's tree
    // shows.
    qryGoodsType.open(QStringLiteral("SELECT GoodsTypeID, GoodsTypeName FROM CK_GoodsType WHERE"
                                     " TypeFlag = 'YJL' AND LENGTH(GoodsTypeID) > 4 AND"
                                     " isStop = 'n' ORDER BY ShowOrder, GoodsTypeID"));
    qryProducePart.open(QStringLiteral("SELECT producePartID, producePartName FROM CY_ProducePart"
                                       " ORDER BY producePartID"));
    qryDlProducePart.open(QStringLiteral("SELECT DlProducePartID, DlProducePartName FROM"
                                         " CY_DlProducePart ORDER BY DlProducePartID"));
}

// Without a current row both become empty, which save and writeAll take to mean that there is no
// earlier code or name to carry over.
void BarItemLogic::rememberLoaded()
{
    loadedCode = m_goods.row() < 0 ? QString() : m_goods.text(QStringLiteral("GoodsID")).trimmed();
    loadedName =
        m_goods.row() < 0 ? QString() : m_goods.text(QStringLiteral("GoodsName")).trimmed();
}

void BarItemLogic::NewBarItem()
{
    // Cleared so that the save treats the item as new: with no loaded code or name, writeAll skips
    // the cascade and save skips the stock check.
    loadedCode.clear();
    loadedName.clear();
    // The condition matches no row; the query only gives the dataset its columns, so that a row
    // can be appended.
    if (!m_goods.isOpen())
        m_goods.open(QStringLiteral("SELECT * FROM CK_Goods WHERE 1 = 0"));
    m_goods.append();
    QVariantMap v{
        {"GoodsID", ""},      {"GoodsName", ""},     {"GoodsTypeID", ""}, {"UnitID", ""},
        {"InUnitID", ""},     {"InToKcBL", 1},       {"ChengBen", 0},     {"pinyinma", ""},
        {"Memo", ""},         {"LowerNumber", 0},    {"HighNumber", 0},   {"NowBuyPrice", 0},
        {"NowAvgPrice", 0},   {"isWater", "y"},      {"Price", 0},        {"RealNumber", 0},
        {"NowSalePrice", 0},  {"UsefulLife", 0},     {"WasteRate", 0},    {"isStop", "n"},
        {"isChainShop", "n"}, {"isGoodsCleft", "n"}, {"isCanCleft", "n"}, {"isHalfGoods", "n"},
        {"isZdControl", "n"}, {"Specs", ""},         {"isBackup", "n"},   {"isTransfer", "n"},
        {"isInMR", "n"}};
    // A new item is sold in no module until its flag is set to y.
    for (const QString& m : bar::modules())
        v.insert(bar::flagColumn(m), QStringLiteral("n"));
    venue::setFields(m_goods, v);
    // Has to come after the append, since it takes the item code from the current row.
    LoadModulePrices();
}

void BarItemLogic::openPrice(const QString& module, const QString& code)
{
    Dataset& ds = price(module);
    ds.open(QStringLiteral("SELECT * FROM CK_WaterPrice WHERE GoodsID = :g AND MokuanID = :m"),
            {{QStringLiteral("g"), code}, {QStringLiteral("m"), module}});
}

void BarItemLogic::openBindings(const QString& module, const QString& code)
{
    bindings(module).open(
        QStringLiteral("SELECT * FROM CY_ItemBindDetail WHERE ItemCode = :c AND"
                       " ItemTypeFlag = 'WAT' AND MokuanID = :m ORDER BY BindLsh"),
        {{QStringLiteral("c"), code}, {QStringLiteral("m"), module}});
}

// Leaves every price dataset with a row: the stored one, or an appended one filled with defaults
// when the item has none in that module. Bindings get no such row, as an item may have none.
// Reopening drops unsaved edits, so move calls this only when nothing is pending.
void BarItemLogic::LoadModulePrices()
{
    const QString code = m_goods.row() < 0 ? QString() : m_goods.text(QStringLiteral("GoodsID"));
    const QString hotel = items::venueValue(m_ctx, QStringLiteral("HotelID"));
    for (const QString& m : kLoadOrder) {
        openPrice(m, code);
        Dataset& ds = price(m);
        if (ds.isEmpty()) {
            ds.append();
            venue::setFields(ds, bar::priceDefaults(m, hotel));
            ds.setValue(QStringLiteral("GoodsID"), code);
        }
    }
    for (const QString& m : bar::bindingModules())
        openBindings(m, code);
}

// Goods, prices and bindings are stored together, so a single unposted row in one of them is
// enough to count as pending.
bool BarItemLogic::anyPending() const
{
    if (m_goods.isEditing())
        return true;
    for (const auto* map : {&m_prices, &m_binds})
        for (const auto& [m, ds] : *map)
            if (ds->isEditing())
                return true;
    return false;
}

// Returns the first refusal only, and an empty string when the item may be saved. It reads the
// pending rows and changes nothing, so a refused save leaves the operator's input as it was.
QString BarItemLogic::checkSave() const
{
    if (m_goods.row() < 0)
        return QStringLiteral("请先输入项目编码!");
    if (m_goods.text(QStringLiteral("GoodsID")).trimmed().isEmpty())
        return QStringLiteral("请先输入项目编码!");
    if (m_goods.text(QStringLiteral("InUnitID")).isEmpty())
        return QStringLiteral("请选择进货单位!");
    if (m_goods.text(QStringLiteral("UnitID")).isEmpty())
        return QStringLiteral("请选择库存单位!");
    // The ratio must be present and above zero: null, blank, 0 and -1 are refused, while 0.5 and
    // 12 pass.
    if (m_goods.isNull(QStringLiteral("InToKcBL")) ||
        m_goods.text(QStringLiteral("InToKcBL")).trimmed().isEmpty() ||
        m_goods.money(QStringLiteral("InToKcBL")) <= Money())
        return QStringLiteral("换算比例不正确!");
    if (m_goods.text(QStringLiteral("GoodsName")).trimmed().isEmpty())
        return QStringLiteral("请输入项目名称!");
    if (m_goods.text(QStringLiteral("GoodsTypeID")).isEmpty())
        return QStringLiteral("请选择项目类别!");
    const Money one = Money::fromInt(1);
    for (const QString& m : kRateOrder) {
        // Rates of a module in which the item is not sold are not checked, so leftover values
        // there cannot block the save.
        if (m_goods.text(bar::flagColumn(m)) != u"y")
            continue;
        const Dataset& p = *m_prices.at(m);
        const Money lower = p.money(QStringLiteral("LowerAgioRate"));
        const Money rate = p.money(QStringLiteral("AgioRate"));
        // With rate 0.8, a lowest rate of 0.6 passes and 0.9 is refused by the second test; a rate
        // of 1.2 is refused here. Equal values pass, so 1 and 1 is allowed.
        if (lower > one || rate > one)
            return kRatePrefix.value(m) + QStringLiteral("项目折扣率或最低折扣率不能大于1!");
        if (lower > rate)
            return kRatePrefix.value(m) + QStringLiteral("项目最低折扣率不能大于折扣率!");
    }
    return {};
}

QString BarItemLogic::goodsTypeName(const QString& typeId) const
{
    return m_db
        .scalar(QStringLiteral("SELECT GoodsTypeName FROM CK_GoodsType WHERE GoodsTypeID = :t"),
                {{QStringLiteral("t"), typeId}})
        .toString();
}

// Writes into the current goods row, which is why writeAll calls it only after edit(). An item
// without a name gets an empty code instead of a conversion.
void BarItemLogic::makePinyin()
{
    const QString name = m_goods.text(QStringLiteral("GoodsName"));
    // Only the setting 0 selects flag 1; every other value, a missing one included, selects 2.
    const int flags = items::venueValue(m_ctx, QStringLiteral("PinyinmaMode")) == u"0" ? 1 : 2;
    venue::setFields(m_goods,
                     {{QStringLiteral("pinyinma"),
                       name.isEmpty() ? QString() : GetPinyinCode(name, flags, 255).toLower()}});
}

// Expects checkSave to have passed and save to hold the open transaction. Posts the goods row,
// then the prices, then the bindings, and last carries a new code or name into the other tables;
// an error at any step is thrown up to save, which undoes all of it.
void BarItemLogic::writeAll()
{
    const QString code = m_goods.text(QStringLiteral("GoodsID")).trimmed();
    const QString name = m_goods.text(QStringLiteral("GoodsName")).trimmed();
    if (!m_goods.isEditing())
        m_goods.edit();
    // Fills the code only when it is empty, so one typed by the operator is kept.
    if (m_goods.text(QStringLiteral("pinyinma")).isEmpty())
        makePinyin();
    // The goods row stores the type's name beside its code, so the name is looked up again to
    // match the type now chosen.
    venue::setFields(m_goods, {{QStringLiteral("Price"), 0},
                               {QStringLiteral("isBackup"), QStringLiteral("n")},
                               {QStringLiteral("isTransfer"), QStringLiteral("n")},
                               {QStringLiteral("GoodsTypeName"),
                                goodsTypeName(m_goods.text(QStringLiteral("GoodsTypeID")))}});
    m_goods.post();

    // Modules whose lowest rate becomes 1 instead of 0 when discounts are off. With IsAgio n,
    // rates typed as 0.8 and 0.6 are stored as 1 and 1 for CY, but as 1 and 0 for SN.
    static const QStringList fullAgio = {"CY", "YH", "HT"};
    for (const QString& m : bar::modules()) {
        Dataset& p = price(m);
        // A row that was only read must be put into edit before values are set; a default row is
        // still pending from its append. Either way each module's price row is written, touched or
        // not.
        if (!p.isEditing())
            p.edit();
        // KF has no tab in the editor, so its discount and SaleTcMoney fields are left as they
        // are.
        if (m != u"KF") {
            if (p.text(QStringLiteral("IsAgio")) != u"y") {
                p.setValue(QStringLiteral("AgioRate"), 1);
                p.setValue(QStringLiteral("LowerAgioRate"), fullAgio.contains(m) ? 1 : 0);
            }
            if (p.text(QStringLiteral("isSaleTc")) != u"y")
                p.setValue(QStringLiteral("SaleTcMoney"), 0);
        }
        // The code may have been typed or changed after the price row was filled, so it is copied
        // in at the last moment.
        p.setValue(QStringLiteral("GoodsID"), m_goods.text(QStringLiteral("GoodsID")));
        p.post();
    }
    for (const QString& m : bar::bindingModules())
        if (bindings(m).isEditing())
            bindings(m).post();

    // An empty loaded value means a new item, which has nothing to carry over.
    const bool codeChanged = !loadedCode.isEmpty() && loadedCode != code;
    const bool nameChanged = !loadedName.isEmpty() && loadedName != name;
    if (!codeChanged && !nameChanged)
        return;
    // One set of values serves all the statements below, each using the part it names. When only
    // the name changed, new and old are the same code, so the updates leave the codes alone and
    // refresh the copied names.
    const Params p{{QStringLiteral("new"), m_goods.text(QStringLiteral("GoodsID"))},
                   {QStringLiteral("old"), loadedCode},
                   {QStringLiteral("name"), m_goods.text(QStringLiteral("GoodsName"))},
                   {QStringLiteral("unit"), m_goods.text(QStringLiteral("UnitID"))},
                   {QStringLiteral("type"), m_goods.text(QStringLiteral("GoodsTypeID"))}};
    m_db.exec(
        QStringLiteral("UPDATE CK_GoodsStockByWarehouse SET GoodsID = :new WHERE GoodsID = :old"),
        p);
    // These lines hold their own copies of name, unit and type, so they are updated along with the
    // code.
    m_db.exec(QStringLiteral("UPDATE CK_GoodsChangeDetail SET GoodsID = :new, GoodsName = :name,"
                             " UnitID = :unit, GoodsTypeID = :type WHERE GoodsID = :old"),
              p);
    m_db.exec(QStringLiteral("UPDATE CK_GoodsChangeLog SET GoodsID = :new WHERE GoodsID = :old"),
              p);
    m_db.exec(QStringLiteral("UPDATE CY_PushItem SET ItemCode = :new, ItemName = :name, UnitID ="
                             " :unit WHERE ItemCode = :old AND ItemTypeFlg = 'WAT'"),
              p);
    // Lines not yet settled follow the code, so that settling stocks out the goods that
    // exist; settled lines keep the code they were sold under.
    if (codeChanged)
        m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET DishSN = :new WHERE DishSN = :old"
                                 " AND DishTypeFlag = 'WAT' AND isCheckOut = 'n'"),
                  p);
}

QString BarItemLogic::save()
{
    // Reset first, so that every early return, refusal or failure, leaves lastSaveOk() false.
    m_lastSaveOk = false;
    if (const QString refusal = checkSave(); !refusal.isEmpty())
        return refusal;
    const QString code = m_goods.text(QStringLiteral("GoodsID")).trimmed();
    // The cascade would move this item's stock rows onto a code that already has some and mix two
    // goods under one code. New items and unchanged codes skip the query.
    if (!loadedCode.isEmpty() && loadedCode != code &&
        m_db.scalar(
                QStringLiteral("SELECT COUNT(*) FROM CK_GoodsStockByWarehouse WHERE GoodsID = :g"),
                {{QStringLiteral("g"), code}})
                .toInt() > 0)
        return QStringLiteral("新项目编码已有库存记录,不能改为该编码!");

    // Taken before the first write, because post() ends the pending state that putBack needs to
    // restore.
    QList<items::PendingRow> pending{items::capture(m_goods)};
    for (const QString& m : bar::modules())
        pending << items::capture(price(m));
    for (const QString& m : bar::bindingModules())
        pending << items::capture(bindings(m));
    try {
        // If writeAll throws, tx is destroyed uncommitted before the handler runs, so putBack
        // already reads the tables as they were before the save.
        Db::Transaction tx(m_db);
        writeAll();
        tx.commit();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving bar item %1").arg(code), e);
        putBack(pending, loadedCode);
        return QStringLiteral("保存失败!");
    }
    // The stored code and name become the starting point for the next change; without this a
    // second save would run the cascade again from the old code.
    rememberLoaded();
    m_lastSaveOk = true;
    return QStringLiteral("保存成功!");
}

void BarItemLogic::putBack(const QList<items::PendingRow>& pending, const QString& oldCode)
{
    // Nothing was stored: every dataset is read again and its pending row put back.
    for (const items::PendingRow& kept : pending) {
        Dataset* ds = kept.dataset;
        const QVariantMap& values = kept.values;
        const Dataset::State state = kept.state;
        // The state is compared too, because a row captured as browsing may since have been put
        // into edit by writeAll; that one has to be read again.
        if (ds->isEditing() && ds->state() == state)
            continue; // the write never reached it
        if (ds == &m_goods) {
            if (ds->isEditing())
                ds->cancel();
            ds->refresh();
            if (state == Dataset::State::Insert) {
                ds->append();
            } else {
                // The refresh read the table after the rollback, where the row still stands under
                // its old code, not under the one just typed.
                ds->locate(QStringLiteral("GoodsID"), oldCode);
                if (state == Dataset::State::Browse)
                    continue;
                ds->edit();
            }
        } else {
            if (ds->isEditing())
                ds->cancel();
            // A dataset does not know its module, so it is found by comparing addresses, first
            // among the prices. No match there means that it holds bindings.
            QString module;
            for (const auto& [m, p] : m_prices)
                if (p.get() == ds)
                    module = m;
            if (!module.isEmpty()) {
                // The stored price row, if there is one, is edited; if the item had none, a row is
                // appended as LoadModulePrices did. Both ways leave a pending row for the values
                // below.
                openPrice(module, oldCode);
                if (ds->isEmpty())
                    ds->append();
                else
                    ds->edit();
            } else {
                for (const auto& [m, b] : m_binds)
                    if (b.get() == ds)
                        module = m;
                openBindings(module, values.value(QStringLiteral("ItemCode")).toString());
                if (state != Dataset::State::Insert)
                    continue;
                ds->append();
            }
        }
        // Comes last because the row has to be in insert or edit before its fields can be set.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ds->setValue(it.key(), it.value());
    }
}

QString BarItemLogic::checkAddBinding() const
{
    if (m_goods.row() < 0 || m_goods.text(QStringLiteral("GoodsID")).trimmed().isEmpty())
        return QStringLiteral("请先输入项目编码!");
    return {};
}

// Appends a pending row that writeAll posts with the rest. Call checkAddBinding first: the item's
// code is copied into the binding here, so it must already be entered.
void BarItemLogic::addBinding(const QString& module, const QString& id, const QString& name,
                              const QString& kind, const QString& unit)
{
    if (id.isEmpty() || kind.isEmpty())
        return;
    Dataset& ds = bindings(module);
    ds.append();
    // BindLsh is the key the dataset updates by, so the row gets a fresh one at once. WAT and the
    // module are what openBindings filters on; a row without them would not be found again.
    venue::setFields(
        ds, {{QStringLiteral("BindLsh"), NewGuidKey()},
             {QStringLiteral("ItemCode"), m_goods.text(QStringLiteral("GoodsID")).trimmed()},
             {QStringLiteral("ItemTypeFlag"), QStringLiteral("WAT")},
             {QStringLiteral("BindItemID"), id},
             {QStringLiteral("BindItemName"), name},
             {QStringLiteral("BindItemTypeFlag"), kind},
             {QStringLiteral("UnitID"), unit},
             {QStringLiteral("BindNumber"), 1},
             {QStringLiteral("BindOpFlag"), QStringLiteral("Give")},
             {QStringLiteral("MokuanID"), module},
             {QStringLiteral("HotelID"), items::venueValue(m_ctx, QStringLiteral("HotelID"))}});
}

void BarItemLogic::removeBinding(const QString& module)
{
    Dataset& ds = bindings(module);
    if (!ds.isEmpty())
        ds.remove();
}

void BarItemLogic::setSubject(const QString& module, const QString& id, const QString& name)
{
    // Both parts are needed; a half-made choice leaves the old pair, so the stored id and name
    // stay together.
    if (id.isEmpty() || name.isEmpty())
        return;
    venue::setFields(price(module), {{QStringLiteral("ReportTypeID"), id},
                                     {QStringLiteral("ReportTypeName"), name}});
}

// At either end it does nothing and returns no message: from row 0 a step of -1 gives target -1,
// and from row 4 of 5 a step of 1 gives 5.
QString BarItemLogic::move(int step)
{
    if (anyPending())
        return QStringLiteral("请先保存，再操作!");
    const int target = m_goods.row() + step;
    if (target < 0 || target >= m_goods.rowCount())
        return {};
    // The order matters: the prices are read for the row now current, and the loaded code and name
    // must be this item's before it can be saved.
    m_goods.setRow(target);
    LoadModulePrices();
    rememberLoaded();
    return {};
}

// ---- the list ----

BarItemListLogic::BarItemListLogic(Db& db) : m_db(db)
{
    qryItem.setDb(&db);
    qryItem.setUpdateTarget(QStringLiteral("CK_Goods"), {QStringLiteral("GoodsID")});
    qryPrice.setDb(&db);
}

QList<BarItemListLogic::Type> BarItemListLogic::ItemTypeTree()
{
    QList<Type> types;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT GoodsTypeID, GoodsTypeName FROM CK_GoodsType"
                                            " WHERE TypeFlag = 'YJL' AND LENGTH(GoodsTypeID) > 4"
                                            " AND isStop = 'n' ORDER BY ShowOrder, GoodsTypeID"));
    while (q.next())
        types.append({q.value(0).toString(), q.value(1).toString()});
    // The first type is made current here, but its goods are read only by LoadTypeGoods.
    currentType = types.isEmpty() ? QString() : types.first().code;
    currentTypeName = types.isEmpty() ? QString() : types.first().name;
    return types;
}

void BarItemListLogic::LoadTypeGoods(const QString& type)
{
    loaded = false;
    currentType = type;
    qryItem.open(QStringLiteral("SELECT * FROM CK_Goods WHERE GoodsTypeID = :t ORDER BY GoodsID"),
                 {{QStringLiteral("t"), type}});
    // Row changes during the open above are not followed while loaded is false, so the prices of
    // the first row are read here.
    LoadModulePriceList();
    loaded = true;
}

void BarItemListLogic::LoadModulePriceList()
{
    // MR is listed here although the editor keeps no price row for it; its isInMR flag is a plain
    // goods column, set to n on new items.
    static const QStringList order = {"CY", "SN", "QP",  "MR", "JSF", "YH",
                                      "HT", "KF", "XMB", "DT", "MZ"};
    QStringList holders;
    Params p{{QStringLiteral("g"), QString()}};
    if (!qryItem.isEmpty() && qryItem.row() >= 0) {
        p.insert(QStringLiteral("g"), qryItem.text(QStringLiteral("GoodsID")));
        for (const QString& m : order)
            if (qryItem.text(bar::flagColumn(m)) == u"y") {
                // An item sold in CY and SN gives the holders ":CY, :SN" and binds each name to
                // its own code, so the query ends up with IN (:CY, :SN).
                holders << u':' + m;
                p.insert(m, m);
            }
    }
    // SQL does not allow an empty IN (), so a literal is put there when no module is flagged or no
    // row is current. The query still runs and replaces the previous item's prices.
    if (holders.isEmpty())
        holders << QStringLiteral("''");
    // The placeholders are the fixed module codes; only their values are bound.
    qryPrice.open(QStringLiteral("SELECT w.MokuanID, b.BuziTypeName, w.Price FROM CK_WaterPrice w"
                                 " JOIN Sys_BuziType b ON b.BusinessType = w.MokuanID"
                                 " WHERE w.GoodsID = :g AND b.isStop = 'n' AND b.isMokuan = 'm'"
                                 " AND w.MokuanID IN (%1) ORDER BY b.ShowOrder, w.MokuanID")
                      .arg(holders.join(u", ")),
                  p);
}

} // namespace korvane
