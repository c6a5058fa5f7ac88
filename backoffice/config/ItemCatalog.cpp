/*
 * Keeps one catalogue item together with its settings per business module, its per-unit prices and
 * its bound items, and saves them as a unit. The item row comes from the caller; the other
 * datasets are owned here in maps keyed by module code and are reloaded when the item changes.
 * Saving checks the input, captures the pending rows, then posts everything and carries a changed
 * code or name into related tables within one transaction. If that fails, the captured rows are
 * put back as unsaved edits. The code and name remembered at load time decide whether related
 * tables need changing, so they are renewed only after a load or a successful commit.
 */
#include "ItemCatalog.h"

#include "app/AppContext.h"
#include "db/Money.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/Pinyin.h"

#include <QSqlDatabase>

namespace korvane {

namespace items {

namespace {
// Decodes UTF-8 bytes held in a const char*, for the Chinese messages returned to the user.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

const QStringList& moduleCodes()
{
    // The constructor makes a settings dataset for these codes only. moduleRow looks them up with
    // at(), which throws for a code missing here.
    static const QStringList codes = {"DT", "JSF", "CY", "YH", "HT", "SN", "QP", "KF", "XMB", "MZ"};
    return codes;
}

const QStringList& priceByUnitModules()
{
    // SN, DT, KF, XMB and MZ have no per-unit prices, so priceByUnit must not be called with them.
    static const QStringList codes = {"CY", "YH", "HT", "QP", "JSF"};
    return codes;
}

const QStringList& bindingModules()
{
    // JSF, KF and XMB take no bindings; calling bindings with one of them throws.
    static const QStringList codes = {"MZ", "SN", "CY", "HT", "YH", "QP", "DT"};
    return codes;
}

const QStringList& tabModules()
{
    // The same codes as moduleCodes without KF, in a different order.
    static const QStringList codes = {"YH", "SN", "QP", "MZ", "XMB", "CY", "HT", "JSF", "DT"};
    return codes;
}

QString moduleColumn(const QString& module)
{
    // For example "CY" gives "isInCY", the item's y/n column that checkSave reads.
    return QStringLiteral("isIn") + module;
}

QVariantMap moduleRowDefaults(const QString& module)
{
    const bool technician = module == u"SN" || module == u"MZ";
    // DishSN and HotelID are not in the map; loadModuleRows sets them itself. The default rates, 1
    // for AgioRate and 0 for LowerAgioRate, pass the limits in checkSave.
    QVariantMap m{
        {"MokuanID", module},
        {"Price", 0},
        {"JzPrice", 0},
        {"isMarketPrice", "n"},
        {"ProducePartID", ""},
        {"DlProducePartID", ""},
        {"isAgio", "y"},
        {"LowerAgioRate", 0},
        {"AgioRate", 1},
        {"isGive", "n"},
        {"isWithOut", "2"},
        {"isCpPrint", "n"},
        {"isDlPrint", "n"},
        {"isPriceByUnit", "n"},
        {"isMulDemo", "n"},
        {"isSaleTc", "n"},
        {"SaleTcMoney", 0},
        {"isServerMoney", "y"},
        {"WithOutNumber", 0},
        {"isEpiboly", "n"},
        {"isGifts", "y"},
        {"isTeaItem", "n"},
        {"isNeedWaiter", "n"},
        {"isNeedRoom", "n"},
        {"isTime", "n"},
        {"TimeMuch", 0},
        {"isPercent", "n"},
        {"Percentage", 0},
        {"DzPercentage", 0},
        {"KzPercentage", 0},
        {"JzPercentage", 0},
        {"isPhone", "n"},
        {"isShowImg", "n"},
        {"isJoinLowerXF", "y"},
        {"HotKey", ""},
        {"DzJzPercentage", 0},
        {"KzJzPercentage", 0},
        {"isChoiceWaiter", technician ? "y" : "n"},
        {"isChoiceRoomBed", technician ? "y" : "n"},
        {"ReportTypeID", ""},
        {"ReportTypeName", ""},
        {"isShowOnCMP", "y"},
        {"isBindItem", "n"},
        {"isChoicePlace", "n"},
        {"WaiterGroupID", ""},
        {"isShiftRule", "n"},
        {"isZdControl", "n"},
        {"isChoiceSaler", "n"},
        {"ShiftNumber", 0},
        {"isBackup", "n"},
        {"AddClockMinute", 0},
        {"QxkAgioCode", ""},
        {"QxkAgioName", ""},
        {"isJiFen", "y"},
        {"isAttachFee", "n"},
        {"isDoorTicket", "n"},
    };
    // The held-clock commissions are left empty on the rows of modules without technicians
    // that the editor creates first.
    const bool leftEmpty = module == u"DT" || module == u"JSF" || module == u"CY";
    // An invalid QVariant stands for an empty field, which is not the same as 0: DT, JSF and CY
    // get empty values here, the other modules get zeros.
    for (const char* c :
         {"CnLpPercentage", "CwLpPercentage", "CnLpJzPercentage", "CwLpJzPercentage"})
        m.insert(QString::fromLatin1(c), leftEmpty ? QVariant() : QVariant(0));
    return m;
}

bool tableExists(Db& db, const QString& table)
{
    return db.hasTable(table);
}

// Prefers the Sys_System row already open in memory and queries the branch database only when that
// is closed, empty or lacks the field. With no row in the table the result is an empty string.
QString venueValue(AppContext& ctx, const QString& field)
{
    if (ctx.hasDataModules()) {
        Dataset& sys = ctx.cyDm().qrySys_System;
        if (sys.isOpen() && !sys.isEmpty() && sys.hasField(field))
            return sys.text(field);
    }
    // A column name cannot be a bound parameter, so it is written into the SQL text and must be a
    // real column of Sys_System.
    return ctx.branch()
        .scalar(QStringLiteral("SELECT %1 FROM Sys_System ORDER BY MokuanID LIMIT 1").arg(field))
        .toString();
}

QList<QPair<QString, QString>> activeModules(Db& db)
{
    QList<QPair<QString, QString>> r;
    QSqlQuery q = db.query(QStringLiteral(
        "SELECT BusinessType, BuziTypeName FROM Sys_BuziType WHERE isMokuan = 'm' AND isStop = "
        "'n' ORDER BY ShowOrder, BusinessType"));
    while (q.next())
        r << qMakePair(q.value(0).toString(), q.value(1).toString());
    return r;
}

// Copies the field values as well as the state, because posting changes both and a rollback of the
// database does not undo changes in memory. With no current row, values stays empty and row is
// negative.
PendingRow capture(Dataset& ds)
{
    PendingRow p;
    p.dataset = &ds;
    p.state = ds.state();
    p.row = ds.row();
    if (ds.row() >= 0)
        for (const QString& f : ds.fieldNames())
            p.values.insert(f, ds.value(f));
    return p;
}

// Puts a dataset back to its captured state after a rollback. A captured insert is rebuilt from
// its values, an edit that was never posted is left alone, and anything else is read again with
// its edited values laid over the fresh row.
void restore(const PendingRow& p, const std::function<void()>& reopen,
             const std::function<bool()>& locate)
{
    Dataset& ds = *p.dataset;
    if (p.state == Dataset::State::Insert) {
        if (ds.state() != Dataset::State::Insert) {
            // Posted inside the rolled-back transaction: the row is in memory only.
            ds.forgetCurrentRow();
            ds.append();
            for (auto it = p.values.cbegin(); it != p.values.cend(); ++it)
                ds.setValue(it.key(), it.value());
        }
        return;
    }
    // The post was never reached, so the edit is still open with the user's values and reopening
    // would lose them.
    if (p.state == Dataset::State::Edit && ds.state() == Dataset::State::Edit)
        return;
    reopen();
    // When locate finds nothing the old row index is used instead, provided the reopened dataset
    // still has that many rows.
    if (!locate() && p.row >= 0 && p.row < ds.rowCount())
        ds.setRow(p.row);
    // The reread row holds the stored values; putting it in edit and writing the captured ones
    // makes the user's changes pending again.
    if (p.state == Dataset::State::Edit && ds.row() >= 0) {
        ds.edit();
        for (auto it = p.values.cbegin(); it != p.values.cend(); ++it)
            ds.setValue(it.key(), it.value());
    }
}

} // namespace items

using namespace items;

ItemEditorLogic::ItemEditorLogic(AppContext& ctx, Dataset& item)
    : qryDishType(&ctx.branch()), qryUnit(&ctx.branch()), qryProducePart(&ctx.branch()),
      qryDlProducePart(&ctx.branch()), qrySnWaiterGroup(&ctx.branch()),
      qryMzWaiterGroup(&ctx.branch()), m_ctx(ctx), m_db(ctx.branch()), m_item(item)
{
    for (const QString& m : moduleCodes()) {
        auto ds = std::make_unique<Dataset>(&m_db);
        // The target names the table to write and the columns that identify a row, so one item has
        // one settings row per module.
        ds->setUpdateTarget(QStringLiteral("CY_DishDetailOfMokuanID"),
                            {QStringLiteral("DishSN"), QStringLiteral("MokuanID")});
        m_module[m] = std::move(ds);
    }
    for (const QString& m : priceByUnitModules()) {
        auto ds = std::make_unique<Dataset>(&m_db);
        // UnitID belongs to the key because an item can have several prices in one module, one for
        // each unit.
        ds->setUpdateTarget(QStringLiteral("CY_DishPriceByUnit"),
                            {QStringLiteral("DishSN"), QStringLiteral("DishTypeFlag"),
                             QStringLiteral("MokuanID"), QStringLiteral("UnitID")});
        m_prices[m] = std::move(ds);
    }
    for (const QString& m : bindingModules()) {
        auto ds = std::make_unique<Dataset>(&m_db);
        ds->setUpdateTarget(QStringLiteral("CY_ItemBindDetail"), {QStringLiteral("BindLsh")});
        m_binds[m] = std::move(ds);
    }
}

Dataset& ItemEditorLogic::moduleRow(const QString& module)
{
    return *m_module.at(module);
}

Dataset& ItemEditorLogic::priceByUnit(const QString& module)
{
    return *m_prices.at(module);
}

Dataset& ItemEditorLogic::bindings(const QString& module)
{
    return *m_binds.at(module);
}

void ItemEditorLogic::openLookups()
{
    qryUnit.open(QStringLiteral("SELECT * FROM Sys_Unit ORDER BY UnitName, UnitID"));
    qryDlProducePart.open(
        QStringLiteral("SELECT * FROM CY_DlProducePart ORDER BY DlProducePartID"));
    qryDishType.open(QStringLiteral(
        "SELECT * FROM CY_DishType WHERE isStop = 'n' ORDER BY ShowOrder, DishTypeSN"));
    // One statement serves both queues; only the bound module code differs between SN and MZ.
    const QString groups = QStringLiteral("SELECT * FROM SN_WaiterGroup WHERE MokuanID = :m"
                                          " ORDER BY GroupOrder, WaiterGroupID");
    qrySnWaiterGroup.open(groups, {{QStringLiteral("m"), QStringLiteral("SN")}});
    qryMzWaiterGroup.open(groups, {{QStringLiteral("m"), QStringLiteral("MZ")}});
    qryProducePart.open(QStringLiteral("SELECT * FROM CY_ProducePart ORDER BY producePartID"));
}

// These trimmed copies are what writeAll compares with to notice a changed code or name. Without a
// current row they are emptied, which turns the comparison off.
void ItemEditorLogic::rememberLoaded()
{
    if (m_item.row() < 0) {
        loadedCode.clear();
        loadedName.clear();
        return;
    }
    loadedCode = m_item.text(QStringLiteral("DishSN")).trimmed();
    loadedName = m_item.text(QStringLiteral("DishName")).trimmed();
}

void ItemEditorLogic::initNewItem()
{
    // An item that was never stored has no references to carry along; empty values keep writeAll
    // from calling cascade.
    loadedCode.clear();
    loadedName.clear();
    m_item.append();
    const QVariantMap values{
        {"DishSN", ""},
        {"DishName", ""},
        {"DishTypeSN", ""},
        {"DishTypeName", ""},
        {"pinyinma", ""},
        {"UnitID", ""},
        {"Chengben", 0},
        {"memo", ""},
        {"isStop", "n"},
        {"isCanCleft", "n"},
        {"isInYH", "n"},
        {"isInQP", "n"},
        {"isInSN", "n"},
        {"isInXMB", "n"},
        {"isInMZ", "n"},
        {"isInCY", "n"},
        {"isInHT", "n"},
        {"isInKF", "n"},
        {"isInJSF", "n"},
        {"isInDT", "n"},
        {"isInMR", "n"},
        {"isZdControl", "n"},
        {"isTransfer", "n"},
        {"isBackup", "n"},
        {"HotelID", venueValue(m_ctx, QStringLiteral("HotelID"))},
    };
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_item.setValue(it.key(), it.value());
    // Must follow the append: loadModuleRows creates default rows only when the item has a current
    // row.
    loadModuleRows();
}

void ItemEditorLogic::reopenModuleRow(const QString& module, const QString& code)
{
    Dataset& ds = moduleRow(module);
    ds.close();
    ds.open(QStringLiteral("SELECT * FROM CY_DishDetailOfMokuanID WHERE DishSN = :sn AND "
                           "MokuanID = :m ORDER BY DishSN, MokuanID"),
            {{QStringLiteral("sn"), code}, {QStringLiteral("m"), module}});
}

void ItemEditorLogic::loadModuleRows()
{
    const QString code = m_item.row() >= 0 ? m_item.text(QStringLiteral("DishSN")) : QString();
    const QString hotel = venueValue(m_ctx, QStringLiteral("HotelID"));
    for (const QString& m : moduleCodes()) {
        reopenModuleRow(m, code);
        Dataset& ds = moduleRow(m);
        // An item without a settings row for this module gets a default one in memory. It stays
        // pending until writeAll posts it.
        if (ds.isEmpty() && m_item.row() >= 0) {
            ds.append();
            ds.setValue(QStringLiteral("DishSN"), code);
            ds.setValue(QStringLiteral("HotelID"), hotel);
            const QVariantMap d = moduleRowDefaults(m);
            for (auto it = d.cbegin(); it != d.cend(); ++it)
                ds.setValue(it.key(), it.value());
        }
    }
    loadPricesAndBindings(code);
}

void ItemEditorLogic::loadPricesAndBindings(const QString& code)
{
    for (const QString& m : priceByUnitModules()) {
        Dataset& ds = priceByUnit(m);
        ds.close();
        // Only rows flagged 'NOR' are read, the same flag that addPriceByUnit writes and cascade
        // filters on.
        ds.open(QStringLiteral("SELECT * FROM CY_DishPriceByUnit WHERE DishSN = :sn AND "
                               "DishTypeFlag = 'NOR' AND MokuanID = :m ORDER BY Price, UnitID"),
                {{QStringLiteral("sn"), code}, {QStringLiteral("m"), m}});
    }
    for (const QString& m : bindingModules()) {
        Dataset& ds = bindings(m);
        ds.close();
        ds.open(QStringLiteral("SELECT * FROM CY_ItemBindDetail WHERE ItemCode = :sn AND "
                               "ItemTypeFlag = 'NOR' AND MokuanID = :m ORDER BY BindItemID, "
                               "BindLsh"),
                {{QStringLiteral("sn"), code}, {QStringLiteral("m"), m}});
    }
}

// Looks at the item and at the datasets in the three maps, and stops at the first one in edit or
// insert. move relies on it to avoid dropping unsaved input.
bool ItemEditorLogic::anyPending() const
{
    if (m_item.isEditing())
        return true;
    for (const auto* map : {&m_module, &m_prices, &m_binds})
        for (const auto& [code, ds] : *map)
            if (ds->isEditing())
                return true;
    return false;
}

QString ItemEditorLogic::className(const QString& dishTypeSN)
{
    return m_db
        .scalar(QStringLiteral("SELECT DishTypeName FROM CY_DishType WHERE DishTypeSN = :t"),
                {{QStringLiteral("t"), dishTypeSN}})
        .toString();
}

// Returns the message for the first rule that is broken, or an empty string when the item may be
// saved. It changes nothing, so save can call it before opening a transaction.
QString ItemEditorLogic::checkSave()
{
    if (m_item.text(QStringLiteral("DishSN")).trimmed().isEmpty())
        return s("请先输入项目编码!");
    if (m_item.text(QStringLiteral("UnitID")).isEmpty())
        return s("请选择单位!");
    if (m_item.text(QStringLiteral("DishTypeSN")).isEmpty())
        return s("请选择项目类别!");
    if (m_item.text(QStringLiteral("DishName")).trimmed().isEmpty())
        return s("请输入项目名称!");
    // Pairs a module with its own two messages. KF has no entry and so no rate check.
    struct Rates {
        const char* module;
        const char* aboveOne;
        const char* lowAboveDefault;
    };
    static const Rates rates[] = {
        {"YH", "夜总会项目折扣率或最低折扣率不能大于1!", "夜总会项目最低折扣率不能大于折扣率!"},
        {"CY", "餐饮项目折扣率或最低折扣率不能大于1!", "餐饮项目最低折扣率不能大于折扣率!"},
        {"HT", "酒吧茶楼项目折扣率或最低折扣率不能大于1!", "酒吧茶楼项目最低折扣率不能大于折扣率!"},
        {"SN", "洗浴项目折扣率或最低折扣率不能大于1!", "洗浴项目最低折扣率不能大于折扣率!"},
        {"QP", "棋牌项目折扣率或最低折扣率不能大于1!", "棋牌项目最低折扣率不能大于折扣率!"},
        {"XMB", "小卖部项目折扣率或最低折扣率不能大于1!", "小卖部项目最低折扣率不能大于折扣率!"},
        {"JSF", "健身项目折扣率或最低折扣率不能大于1!", "健身项目最低折扣率不能大于折扣率!"},
        {"DT", "烧烤吧项目折扣率或最低折扣率不能大于1!", "烧烤吧项目最低折扣率不能大于折扣率!"},
        {"MZ", "沐足项目折扣率或最低折扣率不能大于1!", "沐足项目最低折扣率不能大于折扣率!"},
    };
    const Money one = Money::fromInt(1);
    for (const Rates& r : rates) {
        const QString m = QString::fromLatin1(r.module);
        // Settings of a module the item is not ticked for are not checked, although writeAll still
        // posts them.
        if (m_item.text(moduleColumn(m)) != u"y")
            continue;
        Dataset& row = moduleRow(m);
        if (row.row() < 0)
            continue;
        // In SN and MZ, an item that needs a waiter must also name the default waiter group.
        if ((m == u"SN" || m == u"MZ") && row.text(QStringLiteral("isNeedWaiter")) == u"y" &&
            row.text(QStringLiteral("WaiterGroupID")).isEmpty())
            return m == u"SN" ? s("请在洗浴场所选择缺省排钟队列!")
                              : s("请在沐足场所选择缺省排钟队列!");
        const Money low = row.money(QStringLiteral("LowerAgioRate"));
        const Money def = row.money(QStringLiteral("AgioRate"));
        // The upper limit is tested first. Rates of 0.5 low and 1.2 normal give the first message;
        // 0.9 low and 0.8 normal give the second. Equal rates, such as 1 and 1, pass.
        if (low > one || def > one)
            return QString::fromUtf8(r.aboveOne);
        if (low > def)
            return QString::fromUtf8(r.lowAboveDefault);
    }
    return {};
}

void ItemEditorLogic::makePinyin()
{
    const QString name = m_item.text(QStringLiteral("DishName"));
    if (name.isEmpty())
        return;
    // Only the stored value "0" selects whole syllables; any other value, including an empty one,
    // marks unknown characters.
    const int flags = venueValue(m_ctx, QStringLiteral("PinyinmaMode")) == u"0"
                          ? PinyinWholeSyllables
                          : PinyinMarkUnknown;
    m_item.edit();
    m_item.setValue(QStringLiteral("pinyinma"), GetPinyinCode(name, flags, 255).toLower());
}

// Posts the item, its module rows, prices and bindings, then updates related tables. It opens no
// transaction and lets DbError pass through, so it has to run inside the one in save.
void ItemEditorLogic::writeAll()
{
    const QString code = m_item.text(QStringLiteral("DishSN")).trimmed();
    m_item.edit();
    // Fills the code only when it is blank, so one typed by hand is kept.
    if (m_item.text(QStringLiteral("pinyinma")).isEmpty())
        makePinyin();
    m_item.setValue(QStringLiteral("DishSN"), code);
    m_item.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    m_item.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    // The type name is stored in the item as a copy, so it is looked up again from the chosen type
    // before posting.
    m_item.setValue(QStringLiteral("DishTypeName"),
                    className(m_item.text(QStringLiteral("DishTypeSN"))));
    m_item.post();

    for (const QString& m : {"CY", "YH", "HT", "SN", "QP", "KF", "XMB", "JSF", "DT", "MZ"}) {
        Dataset& row = moduleRow(m);
        if (row.row() < 0)
            continue;
        row.edit();
        if (m != u"KF") {
            // With discounts off, the rates are reset to neutral values: 0.8 and 0.5 would be
            // stored as 1 and 0. KF rows skip this step.
            if (row.text(QStringLiteral("isAgio")) != u"y") {
                row.setValue(QStringLiteral("AgioRate"), 1);
                row.setValue(QStringLiteral("LowerAgioRate"), 0);
            }
            if (row.text(QStringLiteral("isSaleTc")) != u"y")
                row.setValue(QStringLiteral("SaleTcMoney"), 0);
        }
        // Settings rows take a changed item code here, through their own post, which is why
        // cascade does not touch their table.
        row.setValue(QStringLiteral("DishSN"), code);
        row.post();
    }
    // Loaded prices and bindings still carry the old code when posted. They must be written before
    // cascade re-keys them, or their updates would look for rows under a key that is gone.
    for (const auto& [m, ds] : m_prices)
        ds->post();
    for (const auto& [m, ds] : m_binds)
        ds->post();

    const QString name = m_item.text(QStringLiteral("DishName")).trimmed();
    // Changing A01 to A02 calls cascade with both codes and the current name, so a name changed at
    // the same time is covered. Changing only the name passes A01 twice. A new item has both
    // remembered values empty and skips both branches.
    if (!loadedCode.isEmpty() && loadedCode != code)
        cascade(loadedCode, code, name, m_item.text(QStringLiteral("UnitID")));
    else if (!loadedName.isEmpty() && loadedName != name)
        cascade(loadedCode, loadedCode, name, m_item.text(QStringLiteral("UnitID")));
}

// Rewrites references to an item in other tables, limited to rows flagged 'NOR'. It runs in the
// caller's transaction, so an error in one statement undoes the earlier ones too.
void ItemEditorLogic::cascade(const QString& oldCode, const QString& newCode,
                              const QString& newName, const QString& unit)
{
    const Params p{{QStringLiteral("old"), oldCode},
                   {QStringLiteral("new"), newCode},
                   {QStringLiteral("name"), newName},
                   {QStringLiteral("unit"), unit}};
    // Set meals, package items and consumption rules come with their own subsystems.
    if (tableExists(m_db, QStringLiteral("CY_TaoCaiDetail")))
        m_db.exec(QStringLiteral("UPDATE CY_TaoCaiDetail SET ItemID = :new, ItemName = :name "
                                 "WHERE ItemID = :old AND ItemTypeFlg = 'NOR'"),
                  p);
    m_db.exec(QStringLiteral("UPDATE CY_DishDatum SET ItemID = :new WHERE ItemID = :old AND "
                             "ItemTypeFlag = 'NOR'"),
              p);
    m_db.exec(QStringLiteral("UPDATE CY_PushItem SET ItemCode = :new, ItemName = :name, UnitID = "
                             ":unit WHERE ItemCode = :old AND ItemTypeFlg = 'NOR'"),
              p);
    // This table may be absent from a database; updating it unasked would raise an error and undo
    // the whole save.
    if (tableExists(m_db, QStringLiteral("TPQ_BindItem")))
        m_db.exec(QStringLiteral("UPDATE TPQ_BindItem SET BindItemID = :new, BindItemName = "
                                 ":name WHERE BindItemID = :old AND BindItemTypeFlag = 'NOR'"),
                  p);
    if (tableExists(m_db, QStringLiteral("CY_ConsumeRule")))
        m_db.exec(QStringLiteral("UPDATE CY_ConsumeRule SET ItemCode = :new, ItemName = :name "
                                 "WHERE ItemCode = :old AND ItemTypeFlag = 'NOR'"),
                  p);
    // The item's own per-unit prices and bindings, and its place in other items'
    // bindings, follow the code too.
    m_db.exec(QStringLiteral("UPDATE CY_ItemBindDetail SET BindItemID = :new, BindItemName = "
                             ":name WHERE BindItemID = :old AND BindItemTypeFlag = 'NOR'"),
              p);
    // These tables need only the code, so a change of name alone has nothing to do here. The
    // bindings update above matched the item as the bound one; this one matches it as the owner.
    if (oldCode != newCode) {
        m_db.exec(QStringLiteral("UPDATE CY_DishPriceByUnit SET DishSN = :new WHERE DishSN = "
                                 ":old AND DishTypeFlag = 'NOR'"),
                  p);
        m_db.exec(QStringLiteral("UPDATE CY_ItemBindDetail SET ItemCode = :new WHERE ItemCode = "
                                 ":old AND ItemTypeFlag = 'NOR'"),
                  p);
    }
}

// Returns the text to show in every case, so success has to be read from m_lastSaveOk rather than
// from the result.
QString ItemEditorLogic::save()
{
    // Cleared first, so a refusal or a failed transaction leaves it false.
    m_lastSaveOk = false;
    const QString refused = checkSave();
    if (!refused.isEmpty())
        return refused;

    QList<PendingRow> pending;
    // Taken before anything is posted; afterwards the datasets could no longer tell which rows
    // were pending.
    pending << capture(m_item);
    for (const auto* map : {&m_module, &m_prices, &m_binds})
        for (const auto& [code, ds] : *map)
            pending << capture(*ds);
    const QString oldCode = loadedCode;
    try {
        // Declared inside the try block, so an exception destroys the uncommitted transaction
        // before the handler starts reading the rows again.
        Db::Transaction tx(m_db);
        writeAll();
        tx.commit();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving item %1").arg(m_item.text("DishSN")), e);
        // Nothing was stored: put every row back as it was, still pending.
        for (const PendingRow& p : pending) {
            Dataset* ds = p.dataset;
            if (ds == &m_item) {
                restore(
                    p, [ds] { ds->refresh(); },
                    [ds, oldCode] {
                        // A new item has no old code to look for, and an existing one is sought
                        // under the code it still has in the database.
                        return !oldCode.isEmpty() && ds->locate(QStringLiteral("DishSN"), oldCode);
                    });
                continue;
            }
            // The module is found by comparing dataset addresses. It stays empty for prices and
            // bindings, which are restored further down.
            QString module;
            for (const auto& [m, d] : m_module)
                if (d.get() == ds)
                    module = m;
            if (!module.isEmpty()) {
                // Reads under oldCode because the rollback also undid a change of code. The query
                // is for a single item and module, so there is nothing to locate.
                restore(
                    p, [this, module, oldCode] { reopenModuleRow(module, oldCode); },
                    [] { return false; });
                if (moduleRow(module).isEmpty()) {
                    // The row was new and its insert rolled back with the rest.
                    PendingRow again = p;
                    // Changing the state to Insert sends restore down its append path, which
                    // rebuilds the row from the captured values.
                    again.state = Dataset::State::Insert;
                    restore(
                        again, [] {}, [] { return false; });
                }
                continue;
            }
            // Price and binding rows have no locate step here, so the captured row index decides
            // which one is selected again.
            restore(
                p,
                [ds] {
                    ds->close();
                    ds->open();
                },
                [] { return false; });
        }
        return s("保存失败!");
    }
    // Must come after the commit and before the reload, which uses the new code. The reload is
    // needed because cascade changes these tables by direct SQL, unseen by the open datasets.
    rememberLoaded();
    loadPricesAndBindings(loadedCode);
    m_lastSaveOk = true;
    return s("保存成功!");
}

// Adds an unposted price row with a blank unit for the user to fill in. It returns an empty string
// on success and a message otherwise; writeAll stores the row later.
QString ItemEditorLogic::addPriceByUnit(const QString& module)
{
    if (m_item.text(QStringLiteral("DishSN")).trimmed().isEmpty())
        return s("请先输入项目编码!");
    if (m_item.text(QStringLiteral("DishTypeSN")).isEmpty())
        return s("请先选择项目类别!");
    Dataset& ds = priceByUnit(module);
    try {
        ds.append();
        ds.setValue(QStringLiteral("DishSN"), m_item.text(QStringLiteral("DishSN")).trimmed());
        ds.setValue(QStringLiteral("UnitID"), QString());
        ds.setValue(QStringLiteral("DishTypeFlag"), QStringLiteral("NOR"));
        ds.setValue(QStringLiteral("Price"), 0);
        ds.setValue(QStringLiteral("ChengBen"), 0);
        ds.setValue(QStringLiteral("HotelID"), venueValue(m_ctx, QStringLiteral("HotelID")));
        ds.setValue(QStringLiteral("MokuanID"), module);
        ds.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
        ds.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("adding a unit price"), e);
        // A half-filled insert is dropped, otherwise it would stay pending and be posted with the
        // next save.
        if (ds.state() == Dataset::State::Insert)
            ds.cancel();
        return s("请先点击新增按钮!");
    }
    return {};
}

QString ItemEditorLogic::checkAddBinding(const QString& module)
{
    // For these four modules a code made only of spaces counts as missing. For the others the text
    // is tested as typed.
    const bool trimmed = module == u"SN" || module == u"MZ" || module == u"YH" || module == u"QP";
    QString code = m_item.text(QStringLiteral("DishSN"));
    if (trimmed)
        code = code.trimmed();
    if (code.isEmpty())
        return s("请先输入项目编码!");
    if ((module == u"SN" || module == u"MZ") && m_item.text(QStringLiteral("DishTypeSN")).isEmpty())
        return s("请先选择项目类别!");
    return {};
}

void ItemEditorLogic::addBinding(const QString& module, const QString& id, const QString& name,
                                 const QString& kind, const QString& unit)
{
    // With no id or no kind there is nothing to bind, so no row is started.
    if (id.isEmpty() || kind.isEmpty())
        return;
    Dataset& ds = bindings(module);
    ds.append();
    // The generated key is the only update key of a binding, so two bindings to the same item
    // remain separate rows.
    ds.setValue(QStringLiteral("BindLsh"), NewGuidKey());
    ds.setValue(QStringLiteral("ItemCode"), m_item.text(QStringLiteral("DishSN")));
    ds.setValue(QStringLiteral("ItemTypeFlag"), QStringLiteral("NOR"));
    ds.setValue(QStringLiteral("BindItemID"), id);
    ds.setValue(QStringLiteral("BindItemName"), name);
    ds.setValue(QStringLiteral("BindItemTypeFlag"), kind);
    ds.setValue(QStringLiteral("UnitID"), unit);
    ds.setValue(QStringLiteral("BindNumber"), 1);
    ds.setValue(QStringLiteral("BindOpFlag"), QStringLiteral("Give"));
    ds.setValue(QStringLiteral("MokuanID"), module);
    ds.setValue(QStringLiteral("HotelID"), venueValue(m_ctx, QStringLiteral("HotelID")));
}

void ItemEditorLogic::setSubject(const QString& module, const QString& id, const QString& name)
{
    // Only a wholly empty choice is ignored; if either part is filled, both fields are
    // overwritten.
    if (id.isEmpty() && name.isEmpty())
        return;
    Dataset& row = moduleRow(module);
    row.edit();
    row.setValue(QStringLiteral("ReportTypeID"), id);
    row.setValue(QStringLiteral("ReportTypeName"), name);
}

// Only the sign of step counts: -5 goes back one row, while 0 and 3 both go forward one. Pending
// edits block the move with a message; a database error is logged and still returns an empty
// string.
QString ItemEditorLogic::move(int step)
{
    if (anyPending())
        return s("请先保存，再操作!");
    try {
        if (step < 0)
            m_item.prior();
        else
            m_item.next();
        // Runs after the cursor has moved, since it takes the item code from the current row.
        loadModuleRows();
        rememberLoaded();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("moving to another item"), e);
    }
    return {};
}

} // namespace korvane
