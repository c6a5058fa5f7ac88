/*
 * Keeps the fifteen base lists as updatable datasets and runs adding, saving and deleting on them.
 * The constructor builds one dataset per list from the spec table, open() fills them, and the
 * detail lists are queried again by the code of their parent's current row. An entry passes
 * through add(), which appends a row with defaults but does not post it, then save(), which checks
 * it, updates the tables that copy its code or name, and posts. Deleting takes two calls,
 * deleteRefusal() and then remove(). Refusals come back as message texts; an empty optional means
 * the step went through.
 */
#include "BaseListsLogic.h"

#include "ConfigRows.h"

namespace korvane::config {

namespace {

// The constructor and close() walk this list, so a BaseList value left out of it would get no
// dataset from the constructor.
const QList<BaseList> kAllLists = {
    BaseList::MajorType,    BaseList::MinorType,  BaseList::GoodsType, BaseList::RoomType,
    BaseList::CancelReason, BaseList::GiveReason, BaseList::Unit,      BaseList::DlProducePart,
    BaseList::ProducePart,  BaseList::MemoType,   BaseList::Memo,      BaseList::HandType,
    BaseList::BanCi,        BaseList::PlaceType,  BaseList::Place};

} // namespace

// Gives table, key column, name column and the message for a blank name. The two dish category
// levels share one table and differ only in the rows their queries select. An empty message means
// that save() does not check the name.
const BaseListSpec& baseListSpec(BaseList list)
{
    // Built once on the first call and kept for the life of the program, so callers may hold the
    // returned reference.
    static const QHash<BaseList, BaseListSpec> specs = {
        {BaseList::MajorType, {"CY_DishType", "DishTypeSN", "DishTypeName", {}}},
        {BaseList::MinorType, {"CY_DishType", "DishTypeSN", "DishTypeName", {}}},
        {BaseList::GoodsType,
         {"CK_GoodsType", "GoodsTypeID", "GoodsTypeName", QStringLiteral("请输入类别名称!")}},
        {BaseList::RoomType,
         {"CY_DiningRoom", "DiningRoomSN", "DiningRoomName",
          QStringLiteral("请输入房台床位类型名!")}},
        {BaseList::CancelReason,
         {"Sys_CanReason", "ReasonID", "cancelReason", QStringLiteral("请输入取消原因!")}},
        {BaseList::GiveReason,
         {"Sys_GiveReason", "GiveReasonID", "GiveReasonName", QStringLiteral("请输入赠送原因!")}},
        {BaseList::Unit, {"Sys_Unit", "UnitID", "UnitName", QStringLiteral("请输入单位名称!")}},
        {BaseList::DlProducePart,
         {"CY_DlProducePart", "DlProducePartID", "DlProducePartName",
          QStringLiteral("请输入传菜部名称!")}},
        {BaseList::ProducePart,
         {"CY_ProducePart", "producePartID", "producePartName",
          QStringLiteral("请输入出品部名称!")}},
        {BaseList::MemoType, {"CY_DishMemoType", "DishMemoTypeID", "DishMemoTypeName", {}}},
        {BaseList::Memo, {"CY_DishMemo", "DishMemoSN", "DishMemo", {}}},
        {BaseList::HandType,
         {"SN_HandType", "HandTypeID", "HandTypeName", QStringLiteral("请输入手牌类型名称!")}},
        {BaseList::BanCi,
         {"Sys_BanCi", "BanCiID", "BanCiName", QStringLiteral("请输入收银班次名称!")}},
        {BaseList::PlaceType, {"SN_ClientPlaceType", "PlaceTypeCode", "PlaceTypeName", {}}},
        {BaseList::Place, {"SN_ClientPlace", "PlaceID", "PlaceName", {}}},
    };
    // The result of find() is dereferenced unchecked, so each BaseList value needs an entry above.
    return *specs.find(list);
}

// Numbers bar goods categories as "0000" plus four digits, one above the highest such code:
// "00000041" is followed by "00000042". Gaps left by deleted codes below the highest are not
// reused.
QString NextBarGoodsTypeCode(Db& db)
{
    // With the length fixed at 8, the greatest text is also the greatest number; codes of other
    // lengths or prefixes would upset that order and are filtered out.
    const QVariant top =
        db.scalar(QStringLiteral("SELECT MAX(GoodsTypeID) FROM CK_GoodsType WHERE GoodsTypeID LIKE "
                                 "'0000%' AND LENGTH(GoodsTypeID) = 8"));
    // MAX over no rows gives null, so the first category of this kind gets number 1.
    if (top.isNull() || top.toString().isEmpty())
        return QStringLiteral("00000001");
    const int next = top.toString().right(4).toInt() + 1;
    // A fifth digit would make a nine-character code, which the length filter above would no
    // longer find. The exception leaves add() before a row is appended.
    if (next > 9999)
        throw DbError(QStringLiteral("所有酒水类别编码已用完!"));
    return QStringLiteral("0000") + QStringLiteral("%1").arg(next, 4, 10, QChar(u'0'));
}

// Creates the datasets without querying; they hold no rows until open(). The handlers connected
// here capture this, so the object must stay at its address for as long as the datasets can emit
// signals.
BaseListsLogic::BaseListsLogic(Db& db) : m_db(db)
{
    for (BaseList l : kAllLists) {
        auto ds = std::make_shared<Dataset>(&db);
        const BaseListSpec& s = baseListSpec(l);
        ds->setUpdateTarget(s.table, {s.key});
        m_lists.insert(l, ds);
        // The code a row had when it was read, for the cascades of a recode.
        auto remember = [this, l] {
            // Only the browsing and inactive states refresh the remembered code. While a row is
            // edited the old value stays, so typing 07 over 05 still leaves 05 for cascade() to
            // search by.
            Dataset& d = list(l);
            if (d.state() == Dataset::State::Browse || d.state() == Dataset::State::Inactive)
                m_oldCode.insert(l, d.text(baseListSpec(l).key));
        };
        // Both signals are needed: moving to another row changes the code without a change of
        // state, and a finished post can change the state without moving the row.
        QObject::connect(ds.get(), &Dataset::rowChanged, ds.get(), remember);
        QObject::connect(ds.get(), &Dataset::stateChanged, ds.get(), remember);
    }
}

// Asked before touching tables that belong to other modules, so that a database without them can
// still save and delete base entries.
bool BaseListsLogic::exists(const QString& table)
{
    return tableExists(m_db, table);
}

// Masters are opened before their details, because openMinorTypes() and openMemos() read the code
// of the master's current row.
void BaseListsLogic::open()
{
    list(BaseList::MajorType)
        .open(QStringLiteral(
            "SELECT * FROM CY_DishType WHERE isSystem = 'DL' ORDER BY ShowOrder, DishTypeSN"));
    openMinorTypes();
    // Codes of four characters or fewer are left out; the eight-character codes made by
    // NextBarGoodsTypeCode() pass.
    list(BaseList::GoodsType)
        .open(QStringLiteral("SELECT * FROM CK_GoodsType WHERE TypeFlag = 'YJL' AND "
                             "LENGTH(GoodsTypeID) > 4 ORDER BY ShowOrder, GoodsTypeID"));
    list(BaseList::RoomType)
        .open(QStringLiteral("SELECT * FROM CY_DiningRoom ORDER BY ShowOrder, DiningRoomSN"));
    list(BaseList::CancelReason)
        .open(QStringLiteral("SELECT * FROM Sys_CanReason ORDER BY ReasonID"));
    list(BaseList::GiveReason)
        .open(QStringLiteral("SELECT * FROM Sys_GiveReason ORDER BY GiveReasonID"));
    list(BaseList::Unit).open(QStringLiteral("SELECT * FROM Sys_Unit ORDER BY UnitID"));
    list(BaseList::DlProducePart)
        .open(QStringLiteral("SELECT * FROM CY_DlProducePart ORDER BY DlProducePartID"));
    list(BaseList::ProducePart)
        .open(QStringLiteral("SELECT * FROM CY_ProducePart ORDER BY producePartID"));
    list(BaseList::MemoType)
        .open(QStringLiteral("SELECT * FROM CY_DishMemoType ORDER BY DishMemoTypeID"));
    openMemos();
    list(BaseList::HandType).open(QStringLiteral("SELECT * FROM SN_HandType ORDER BY HandTypeID"));
    // The inner join supplies the module's name and also hides shifts whose module has no row in
    // Sys_BuziType, is stopped, or is not marked 'm'.
    list(BaseList::BanCi)
        .open(QStringLiteral("SELECT b.*, t.BuziTypeName AS MokuanName FROM Sys_BanCi b"
                             " JOIN Sys_BuziType t ON t.BusinessType = b.MokuanID"
                             " WHERE b.MokuanID NOT IN ('SNJS', 'MZJS', 'KF') AND t.isStop = 'n'"
                             " AND t.isMokuan = 'm' ORDER BY b.MokuanID, b.ShowOrder, b.BanCiID"));
    list(BaseList::PlaceType)
        .open(QStringLiteral("SELECT * FROM SN_ClientPlaceType ORDER BY PlaceTypeCode"));
    // Places are shown once an area is chosen.
    list(BaseList::Place).open(QStringLiteral("SELECT * FROM SN_ClientPlace WHERE 1 = 0"));
}

void BaseListsLogic::close()
{
    for (BaseList l : kAllLists)
        list(l).close();
}

// Binds the major category's code as it is at the time of the call. The result does not follow the
// master by itself, so this has to run again after the master's current row changes.
void BaseListsLogic::openMinorTypes()
{
    list(BaseList::MinorType)
        .open(
            QStringLiteral(
                "SELECT * FROM CY_DishType WHERE isSystem = 'XL' AND ParentDishTypeSN = :p"
                " ORDER BY ShowOrder, DishTypeSN"),
            {{QStringLiteral("p"), list(BaseList::MajorType).text(QStringLiteral("DishTypeSN"))}});
}

// Shows only the public notes of the current note type; add() fills in both columns so that a new
// note belongs to this selection.
void BaseListsLogic::openMemos()
{
    list(BaseList::Memo)
        .open(
            QStringLiteral("SELECT * FROM CY_DishMemo WHERE isPublic = 'y' AND DishMemoTypeID = :p"
                           " ORDER BY DishMemoSN"),
            {{QStringLiteral("p"),
              list(BaseList::MemoType).text(QStringLiteral("DishMemoTypeID"))}});
}

// Replaces the empty result that open() leaves for places with those of the current area.
void BaseListsLogic::openPlaces()
{
    list(BaseList::Place)
        .open(QStringLiteral("SELECT * FROM SN_ClientPlace WHERE PlaceTypeCode = :p ORDER BY "
                             "PlaceName, PlaceID"),
              {{QStringLiteral("p"),
                list(BaseList::PlaceType).text(QStringLiteral("PlaceTypeCode"))}});
}

// Starts a new entry and leaves it unposted for save() to write. A returned text means that
// nothing was appended, either because the pending entry was refused or because a detail list has
// no parent to hang the entry on.
std::optional<QString> BaseListsLogic::add(BaseList l, const QTime& now, const QString& hotelId)
{
    const BaseListSpec& s = baseListSpec(l);
    // An entry still being edited is saved first, checks and cascades included, as its
    // save button would save it; refused, nothing is added.
    if (list(l).isEditing())
        if (auto refusal = save(l, hotelId))
            return refusal;
    Dataset& parentMajor = list(BaseList::MajorType);
    if (l == BaseList::MinorType && parentMajor.isEmpty())
        return QStringLiteral("请先增加父类!");
    if (l == BaseList::Memo && list(BaseList::MemoType).isEmpty())
        return QStringLiteral("请先增做法类别!");
    if (l == BaseList::Place && list(BaseList::PlaceType).isEmpty())
        return QStringLiteral("请先增区域位置!");
    // The parents' codes are taken before the append, while their datasets still stand on the rows
    // the user chose.
    const QString parentMemoType = list(BaseList::MemoType).text(QStringLiteral("DishMemoTypeID"));
    const QString parentPlace = list(BaseList::PlaceType).text(QStringLiteral("PlaceTypeCode"));
    const QString parentType = parentMajor.text(QStringLiteral("DishTypeSN"));
    QString code;
    // This reads the highest code from the table, so it relies on the pending entry having been
    // saved above; otherwise two new categories could be given the same number.
    if (l == BaseList::GoodsType)
        code = NextBarGoodsTypeCode(m_db);
    else if (l != BaseList::Place)
        code = freeTimeCode(m_db, s.table, s.key, now);
    // Places reach this point with an empty code, so their key is left unset here.
    Dataset& ds = list(l);
    ds.append();
    if (!code.isEmpty())
        ds.setValue(s.key, code);
    auto set = [&ds](const char* f, const QVariant& v) { ds.setValue(QString::fromLatin1(f), v); };
    switch (l) {
    case BaseList::MajorType:
    // isSystem and ParentDishTypeSN must match the filters of open() and openMinorTypes(): 'DL'
    // with no parent for a major category, 'XL' with the parent's code for a minor one. With other
    // values the entry would be missing from its list after the next query.
    case BaseList::MinorType:
        set("ParentDishTypeSN", l == BaseList::MinorType ? parentType : QString());
        set("MokuanID", QStringLiteral("CY"));
        set("isSystem", l == BaseList::MinorType ? QStringLiteral("XL") : QStringLiteral("DL"));
        set("ShowOrder", 1);
        set("isStop", QStringLiteral("n"));
        set("KeMuTreeID", QString());
        set("isBackup", QStringLiteral("n"));
        set("isTransfer", QStringLiteral("n"));
        break;
    // TypeFlag 'YJL' is what open() selects by, so the new category shows up again when the list
    // is reloaded.
    case BaseList::GoodsType:
        set("isSystem", QStringLiteral("n"));
        set("TypeFlag", QStringLiteral("YJL"));
        set("isStop", QStringLiteral("n"));
        set("ShowOrder", 1);
        break;
    case BaseList::RoomType:
    case BaseList::CancelReason:
    case BaseList::GiveReason:
        set("MokuanID", QStringLiteral("SN"));
        break;
    case BaseList::ProducePart:
        set("HotelID", hotelId);
        set("MokuanID", QStringLiteral("SN"));
        break;
    // isPublic 'y' and the parent's type code are the two conditions of openMemos(). The price
    // starts at 0 and the rate at 1.
    case BaseList::Memo:
        set("DishSN", QString());
        set("DishTypeFlag", QString());
        set("isPublic", QStringLiteral("y"));
        set("isMoney", QStringLiteral("n"));
        set("isAgio", QStringLiteral("n"));
        set("Price", 0);
        set("AgioRate", 1);
        set("LowerAgioRate", 0);
        set("ChengBen", 0);
        set("DishMemoTypeID", parentMemoType);
        break;
    case BaseList::BanCi:
        set("HotelID", hotelId);
        set("MokuanID", QStringLiteral("SN"));
        set("ShowOrder", 1);
        break;
    case BaseList::Place:
        set("PlaceTypeCode", parentPlace);
        break;
    // Units, pass departments, note types, hand tag types and area types start with their code
    // alone.
    default:
        break;
    }
    return std::nullopt;
}

// Carries a changed code or name into the tables that hold copies of it. It must run while the
// entry is still in edit, since both the dataset's state and the remembered old code are lost to
// it after the post.
void BaseListsLogic::cascade(BaseList l)
{
    Dataset& ds = list(l);
    const BaseListSpec& s = baseListSpec(l);
    const QString code = ds.text(s.key), name = ds.text(s.name);
    const QString old = oldCode(l);
    // True for any existing row being edited, even if its code was not touched; old and new code
    // are then equal and the updates by old code merely refresh the name. A newly appended row is
    // not in the Edit state and has no old code to follow.
    const bool recoded = ds.state() == Dataset::State::Edit;
    const Params p{{QStringLiteral("code"), code},
                   {QStringLiteral("name"), name},
                   {QStringLiteral("old"), old}};
    switch (l) {
    case BaseList::MajorType:
    case BaseList::MinorType:
        // Only major categories are parents. Recoding 05 to 07 moves the minor categories with
        // ParentDishTypeSN 05 to 07, so they stay under the same entry.
        if (recoded && l == BaseList::MajorType)
            m_db.exec(QStringLiteral("UPDATE CY_DishType SET ParentDishTypeSN = :code WHERE "
                                     "ParentDishTypeSN = :old"),
                      {{QStringLiteral("code"), code}, {QStringLiteral("old"), old}});
        if (exists(QStringLiteral("CY_DishDetail"))) {
            if (recoded)
                m_db.exec(QStringLiteral(
                              "UPDATE CY_DishDetail SET DishTypeSN = :code, DishTypeName = :name"
                              " WHERE DishTypeSN = :old"),
                          p);
            // Also runs for a new entry, giving its name to dishes that already carry the code.
            m_db.exec(QStringLiteral(
                          "UPDATE CY_DishDetail SET DishTypeName = :name WHERE DishTypeSN = :code"),
                      {{QStringLiteral("code"), code}, {QStringLiteral("name"), name}});
        }
        break;
    case BaseList::GoodsType:
        if (recoded && exists(QStringLiteral("CK_Goods")))
            m_db.exec(QStringLiteral(
                          "UPDATE CK_Goods SET GoodsTypeName = :name WHERE GoodsTypeID = :old"),
                      {{QStringLiteral("name"), name}, {QStringLiteral("old"), old}});
        if (exists(QStringLiteral("CK_Goods")))
            m_db.exec(QStringLiteral(
                          "UPDATE CK_Goods SET GoodsTypeName = :name WHERE GoodsTypeID = :code"),
                      {{QStringLiteral("code"), code}, {QStringLiteral("name"), name}});
        break;
    case BaseList::RoomType:
        // Either table may be absent, so each is tested by itself and skipped without stopping the
        // other.
        for (const QString table :
             {QStringLiteral("CY_RoomDetail"), QStringLiteral("SN_RoomDetail")}) {
            if (!exists(table))
                continue;
            if (recoded)
                m_db.exec(
                    QStringLiteral("UPDATE %1 SET DiningRoomSN = :code, DiningRoomName = :name"
                                   " WHERE DiningRoomSN = :old")
                        .arg(table),
                    p);
            if (table == u"CY_RoomDetail")
                m_db.exec(QStringLiteral("UPDATE CY_RoomDetail SET DiningRoomName = :name WHERE "
                                         "DiningRoomSN = :code"),
                          {{QStringLiteral("code"), code}, {QStringLiteral("name"), name}});
        }
        break;
    case BaseList::HandType:
        if (exists(QStringLiteral("SN_HandBrand")))
            m_db.exec(QStringLiteral(
                          "UPDATE SN_HandBrand SET HandTypeName = :name WHERE HandTypeID = :code"),
                      {{QStringLiteral("code"), code}, {QStringLiteral("name"), name}});
        break;
    default:
        break;
    }
}

// Keeps the warehouse of a production department in step with it; for other lists it does nothing.
// save() calls it just before the post, inside the same transaction, so it reads the values from
// the dataset and not from the table.
void BaseListsLogic::afterPost(BaseList l, const QString& hotelId)
{
    if (l != BaseList::ProducePart || !exists(QStringLiteral("CK_Warehouse")))
        return;
    // Each production department keeps its stock in a warehouse of its own.
    Dataset& ds = list(l);
    const Params p{{QStringLiteral("id"), ds.text(QStringLiteral("producePartID"))},
                   {QStringLiteral("n"), ds.text(QStringLiteral("producePartName"))}};
    // The warehouse takes the department's code as its own ID, and the flag keeps an ordinary
    // warehouse with the same ID from being renamed.
    const int n = m_db.exec(QStringLiteral("UPDATE CK_Warehouse SET WarehouseName = :n"
                                           " WHERE WarehouseID = :id AND isProducePartCK = 'y'"),
                            p);
    // An update count of zero is taken to mean that the department has no warehouse yet.
    if (n == 0) {
        Params ins = p;
        ins.insert(QStringLiteral("h"), hotelId);
        m_db.exec(
            QStringLiteral(
                "INSERT INTO CK_Warehouse (WarehouseID, WarehouseName, CkHlpCode, Place, isSystem,"
                " isPosWater, isStop, isBackup, isTransfer, isProducePartCK, HotelID)"
                " VALUES (:id, :n, '', '', 'n', 'n', 'n', 'n', 'n', 'y', :h)"),
            ins);
    }
}

// Checks and writes the current entry. A returned text is a refusal made before the transaction
// starts, so the database is unchanged and the entry can be corrected.
std::optional<QString> BaseListsLogic::save(BaseList l, const QString& hotelId)
{
    Dataset& ds = list(l);
    const BaseListSpec& s = baseListSpec(l);
    // With no current row there is nothing to write, which counts as success.
    if (ds.isEmpty())
        return std::nullopt;
    // A name of blanks alone is refused too, but only for lists whose spec has a message.
    if (!s.emptyNameMessage.isEmpty() && ds.text(s.name).trimmed().isEmpty())
        return s.emptyNameMessage;
    // Both times are read before either is stored, so a bad end time does not leave the start time
    // already rewritten.
    if (l == BaseList::BanCi) {
        const auto start = readTimeOfDay(ds.text(QStringLiteral("StartTime")));
        if (!start)
            return QStringLiteral("开始时间输入不正确!");
        const auto end = readTimeOfDay(ds.text(QStringLiteral("EndTime")));
        if (!end)
            return QStringLiteral("结束时间输入不正确!");
        if (!ds.isEditing())
            ds.edit();
        ds.setValue(QStringLiteral("StartTime"), *start);
        ds.setValue(QStringLiteral("EndTime"), *end);
    }
    // An untouched row is put into edit as well, since the flags below are set on it and cascade()
    // tells an existing row from a new one by its Edit state.
    if (!ds.isEditing())
        ds.edit();
    // Not each list's table has these two columns, hence the test; where they exist, a save sets
    // them back to 'n'.
    if (ds.hasField(QStringLiteral("isBackup")))
        ds.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    if (ds.hasField(QStringLiteral("isTransfer")))
        ds.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    Db::Transaction tx(m_db);
    // Posting first would also let the constructor's handler replace the remembered code with the
    // new one, and the rows still carrying the old code could no longer be found.
    cascade(l);
    // The post comes last: when it fails, the cascade is rolled back with it and the row
    // stays in edit.
    afterPost(l, hotelId);
    ds.post();
    tx.commit();
    return std::nullopt;
}

// Tells why the current entry may not be deleted, or returns nothing if it may. remove() does not
// repeat these checks, so this has to be called before it.
std::optional<QString> BaseListsLogic::deleteRefusal(BaseList l)
{
    Dataset& ds = list(l);
    const QString code = ds.text(baseListSpec(l).key);
    auto count = [&](const QString& sql) {
        return m_db.scalar(sql, {{QStringLiteral("c"), code}}).toInt();
    };
    switch (l) {
    case BaseList::MajorType:
        // Minor categories are asked about first. A major category without any goes on to the dish
        // check below, because a dish can carry the code of either level in DishTypeSN.
        if (count(QStringLiteral("SELECT COUNT(*) FROM CY_DishType WHERE ParentDishTypeSN = :c")) >
            0)
            return QStringLiteral("先删除完该类型下的小类!");
        [[fallthrough]];
    case BaseList::MinorType:
        if (exists(QStringLiteral("CY_DishDetail")) &&
            count(QStringLiteral("SELECT COUNT(*) FROM CY_DishDetail WHERE DishTypeSN = :c")) > 0)
            return QStringLiteral("先删除完该类型下的项目,才能删除该类型!");
        break;
    case BaseList::GoodsType:
        if (exists(QStringLiteral("CK_Goods")) &&
            count(QStringLiteral("SELECT COUNT(*) FROM CK_Goods WHERE GoodsTypeID = :c")) > 0)
            return QStringLiteral("先删除完该类型下的商品,才能删除该类型!");
        break;
    case BaseList::RoomType:
        if (exists(QStringLiteral("CY_RoomDetail")) &&
            count(QStringLiteral("SELECT COUNT(*) FROM CY_RoomDetail WHERE DiningRoomSN = :c")) > 0)
            return QStringLiteral("先删除完该类型的房床!");
        break;
    case BaseList::HandType:
        if (exists(QStringLiteral("SN_HandBrand")) &&
            count(QStringLiteral("SELECT COUNT(*) FROM SN_HandBrand WHERE HandTypeID = :c")) > 0)
            return QStringLiteral("先删除完该类型下的手牌,才能删除该类型!");
        break;
    // The other lists are not checked here; for note types and area types, remove() deletes the
    // dependent rows along with the entry.
    default:
        break;
    }
    return std::nullopt;
}

// Deletes the current entry together with the rows that hang on it, in one transaction, so a
// failure partway does not leave the entry without its details or the reverse.
void BaseListsLogic::remove(BaseList l)
{
    Dataset& ds = list(l);
    // Read up front, because the dataset no longer stands on this row once it has been removed.
    const QString code = ds.text(baseListSpec(l).key);
    Db::Transaction tx(m_db);
    // Card discounts of a category live with the member cards, in the head office when
    // the member subsystem keeps them there.
    if ((l == BaseList::MajorType || l == BaseList::MinorType || l == BaseList::GoodsType) &&
        exists(QStringLiteral("HY_CardTypeAgio")))
        m_db.exec(QStringLiteral(
                      "DELETE FROM HY_CardTypeAgio WHERE ItemTypeID = :c AND ItemTypeFalg = :f"),
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("f"),
                    l == BaseList::GoodsType ? QStringLiteral("WAT") : QStringLiteral("NOR")}});
    if (l == BaseList::MemoType)
        m_db.exec(QStringLiteral("DELETE FROM CY_DishMemo WHERE DishMemoTypeID = :c"),
                  {{QStringLiteral("c"), code}});
    if (l == BaseList::PlaceType)
        m_db.exec(QStringLiteral("DELETE FROM SN_ClientPlace WHERE PlaceTypeCode = :c"),
                  {{QStringLiteral("c"), code}});
    ds.remove();
    tx.commit();
    // The detail lists still show rows of the deleted parent, so they are queried again for
    // whichever master row is current now. This waits for the commit, when the deletion is final.
    if (l == BaseList::MemoType)
        openMemos();
    if (l == BaseList::PlaceType)
        openPlaces();
    if (l == BaseList::MajorType)
        openMinorTypes();
}

} // namespace korvane::config
