/*
 * Holds the rules and SQL behind the room, desk and hand-tag windows: it reads the type trees,
 * opens one type's rows, gives new rows their defaults, and checks and saves them. Each logic
 * class works on a Dataset passed in by reference, and its constructor names the table and key for
 * changes. The tree is loaded first, as that sets currentType to the first type, and the list
 * query then filters by type. Saving runs the checks, fills in dependent fields such as the type's
 * name, posts, and returns one message text whether it succeeded or not.
 */
#include "RoomsLogic.h"

#include "services/DataServices.h"

namespace korvane {

namespace venue {

// Starts an edit if the row is not being edited yet, so callers may use it on a row that is only
// being browsed. A freshly appended row already counts as editing and stays an insert.
void setFields(Dataset& ds, const QVariantMap& values)
{
    if (!ds.isEditing())
        ds.edit();
    // An empty text is stored as empty text, not as NULL.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ds.setValue(it.key(), it.value().typeId() == QMetaType::QString && it.value().isNull()
                                  ? QVariant(QStringLiteral(""))
                                  : it.value());
}

// The flag and the three item fields are set together because they form one unit: clearBinding
// keeps the item while the flag is y and resets all four fields otherwise.
void bindItem(Dataset& ds, const QString& id, const QString& name, const QString& kind)
{
    setFields(ds, {{QStringLiteral("isBindItem"), QStringLiteral("y")},
                   {QStringLiteral("BindItemID"), id},
                   {QStringLiteral("BindItemName"), name},
                   {QStringLiteral("BindItemTypeFlag"), kind}});
}

// The database sorts and codes only filters, so the result follows ShowOrder whatever the order of
// codes. A code whose module is stopped or not marked 'm' is simply absent from the result.
CodeNames activeModulesOf(Db& db, const QStringList& codes)
{
    CodeNames result;
    QSqlQuery q = db.query(QStringLiteral("SELECT BusinessType, BuziTypeName FROM Sys_BuziType"
                                          " WHERE isMokuan = 'm' AND isStop = 'n'"
                                          " ORDER BY ShowOrder, BusinessType"));
    while (q.next())
        if (codes.contains(q.value(0).toString()))
            result.append({q.value(0).toString(), q.value(1).toString()});
    return result;
}

// Unlike activeModulesOf this does not look at isStop, so a code whose module has been stopped
// still yields its name.
QString moduleName(Db& db, const QString& code)
{
    return db
        .scalar(QStringLiteral("SELECT BuziTypeName FROM Sys_BuziType WHERE BusinessType = :c"),
                {{QStringLiteral("c"), code}})
        .toString();
}

void openFloors(Dataset& ds)
{
    ds.open(QStringLiteral("SELECT * FROM CY_DiningRoom ORDER BY ShowOrder, DiningRoomSN"));
}

// Builds one placeholder per code and binds the values separately: SN and MZ give "IN (:c0, :c1)"
// with c0 = SN and c1 = MZ. At least one code is needed, since an empty list would produce "IN
// ()", which standard SQL does not allow.
void openModules(Dataset& ds, const QStringList& codes)
{
    QStringList marks;
    Params params;
    for (int i = 0; i < codes.size(); ++i) {
        marks << QStringLiteral(":c%1").arg(i);
        params.insert(QStringLiteral("c%1").arg(i), codes[i]);
    }
    ds.open(QStringLiteral("SELECT * FROM Sys_BuziType WHERE isMokuan = 'm' AND isStop = 'n'"
                           " AND BusinessType IN (%1) ORDER BY ShowOrder, BusinessType")
                .arg(marks.join(u", ")),
            params);
}

void openHandTypes(Dataset& ds)
{
    ds.open(QStringLiteral("SELECT * FROM SN_HandType ORDER BY HandTypeID"));
}

} // namespace venue

namespace {

// The query must return the code in its first column and the name in its second. With skipBlank a
// name made only of spaces drops the node; a name that is kept is not trimmed.
QList<venue::TypeNode> typeNodes(Db& db, const QString& sql, bool skipBlank)
{
    QList<venue::TypeNode> nodes;
    QSqlQuery q = db.query(sql);
    while (q.next()) {
        const QString name = q.value(1).toString();
        if (skipBlank && name.trimmed().isEmpty())
            continue;
        nodes.append({q.value(0).toString(), name});
    }
    return nodes;
}

QString diningRoomName(Db& db, const QString& code)
{
    return db
        .scalar(QStringLiteral("SELECT DiningRoomName FROM CY_DiningRoom WHERE DiningRoomSN = :c"),
                {{QStringLiteral("c"), code}})
        .toString();
}

// Run by the room and desk saves before posting. If the flag was unticked after an item had been
// chosen, the item's id and name would otherwise remain in the row; a flag of y leaves the fields
// untouched.
void clearBinding(Dataset& ds)
{
    if (ds.text(QStringLiteral("isBindItem")) == u"y")
        return;
    venue::setFields(ds, {{QStringLiteral("isBindItem"), QStringLiteral("n")},
                          {QStringLiteral("BindItemID"), QString()},
                          {QStringLiteral("BindItemName"), QString()},
                          {QStringLiteral("BindItemTypeFlag"), QStringLiteral("NOR")}});
}

// Turns a DbError from the post into the caller's failure text and logs the details, so the user
// sees one fixed sentence whatever the database reported. Other exceptions pass through to the
// caller.
QString postOr(Dataset& ds, const QString& failure)
{
    try {
        ds.post();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving %1").arg(ds.updateTable()), e);
        return failure;
    }
    return QStringLiteral("保存成功!");
}

} // namespace

// ---- rooms and beds ----

RoomsLogic::RoomsLogic(Db& db, Dataset& qryRoomDetail) : m_db(db), m_rows(qryRoomDetail)
{
    m_rows.setDb(&db);
    // The list query joins a second table and adds computed columns, so the table and key for
    // changes are named explicitly.
    m_rows.setUpdateTarget(QStringLiteral("SN_RoomDetail"), {QStringLiteral("RoomDetailSN")});
}

// Types without a name stay in this tree, unlike in the desk tree. currentType becomes the first
// node's code, matching the item that the window selects without a signal, or empty if there are
// no types.
QList<venue::TypeNode> RoomsLogic::RoomTypeTree()
{
    const auto nodes = typeNodes(m_db,
                                 QStringLiteral("SELECT DiningRoomSN, DiningRoomName FROM"
                                                " CY_DiningRoom ORDER BY ShowOrder, DiningRoomSN"),
                                 false);
    currentType = nodes.isEmpty() ? QString() : nodes.first().code;
    return nodes;
}

// The left join keeps rooms whose MokuanID matches no module, with an empty ModuleName. The CASE
// yields 餐台茶座 for every isSNRoomBed other than 'y', NULL included.
void RoomsLogic::ShowRoomDetail()
{
    m_rows.open(QStringLiteral("SELECT r.*, b.BuziTypeName AS ModuleName, CASE WHEN"
                               " r.isSNRoomBed = 'y' THEN '按摩沐足' ELSE '餐台茶座' END AS UseName"
                               " FROM SN_RoomDetail r LEFT JOIN Sys_BuziType b ON"
                               " b.BusinessType = r.MokuanID WHERE r.DiningRoomSN = :t"
                               " ORDER BY r.RoomDetailSN"),
                {{QStringLiteral("t"), currentType}});
}

// DiningRoomSN is not preset, so checkSave refuses the new row until a type is picked. isPhone
// starts as n, so no phone number is demanded, and no bed counts as used.
void RoomsLogic::AppendRoomDefaults()
{
    m_rows.append();
    venue::setFields(m_rows, {{QStringLiteral("MokuanID"), QStringLiteral("SN")},
                              {QStringLiteral("isPhone"), QStringLiteral("n")},
                              {QStringLiteral("Phone"), QString()},
                              {QStringLiteral("Status"), QStringLiteral("0")},
                              {QStringLiteral("isStop"), QStringLiteral("n")},
                              {QStringLiteral("BedNumber"), 1},
                              {QStringLiteral("UseBedNumber"), 0},
                              {QStringLiteral("isSNRoomBed"), QStringLiteral("y")},
                              {QStringLiteral("isBindItem"), QStringLiteral("n")},
                              {QStringLiteral("BindItemID"), QString()},
                              {QStringLiteral("BindItemName"), QString()},
                              {QStringLiteral("BindItemTypeFlag"), QStringLiteral("NOR")},
                              {QStringLiteral("isDkxControl"), QStringLiteral("n")},
                              {QStringLiteral("DkxLightNo"), 0},
                              {QStringLiteral("Width"), 50},
                              {QStringLiteral("Hight"), 50},
                              {QStringLiteral("Width800"), 50},
                              {QStringLiteral("Hight800"), 50}});
}

// Returns the text of the first rule broken, or an empty string if the row may be saved. The phone
// number matters only while isPhone is y: a Phone of two spaces is refused then, but accepted with
// n.
QString RoomsLogic::checkSave() const
{
    if (m_rows.text(QStringLiteral("RoomDetailSN")).trimmed().isEmpty())
        return QStringLiteral("请输入房床号!");
    if (m_rows.text(QStringLiteral("RoomDetailName")).trimmed().isEmpty())
        return QStringLiteral("请输入房床名!");
    if (m_rows.text(QStringLiteral("DiningRoomSN")).isEmpty())
        return QStringLiteral("请输入房床类型!");
    if (m_rows.text(QStringLiteral("isPhone")) == u"y" &&
        m_rows.text(QStringLiteral("Phone")).trimmed().isEmpty())
        return QStringLiteral("请输入正确的电话号码!");
    return {};
}

QString RoomsLogic::save()
{
    if (const QString refusal = checkSave(); !refusal.isEmpty())
        return refusal;
    clearBinding(m_rows);
    // The type's name is stored in the room row beside its code, and the grid shows this stored
    // copy. It is looked up again on each save so that it follows a changed type.
    venue::setFields(m_rows, {{QStringLiteral("DiningRoomName"),
                               diningRoomName(m_db, m_rows.text(QStringLiteral("DiningRoomSN")))}});
    return postOr(m_rows, QStringLiteral("保存失败,房间号重复!"));
}

// Returns the reason against deleting the current room, or an empty string. Both counts are read
// from the database instead of the loaded row, so use that began after the list was opened is
// noticed.
QString RoomsLogic::removeCheck() const
{
    const QString room = m_rows.text(QStringLiteral("RoomDetailSN"));
    const int open = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE RoomID = :r"
                                                " AND isCheckOut = 'n'"),
                                 {{QStringLiteral("r"), room}})
                         .toInt();
    if (open > 0)
        return QStringLiteral("该房间有未结帐的消费,不能删除!");
    // Either condition is enough: UseBedNumber 2 with Status '0' counts 1 and refuses, and so does
    // UseBedNumber 0 with Status 'YD'. With 0 and '0' the count is 0 and the room may go.
    const QVariant used =
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SN_RoomDetail WHERE RoomDetailSN = :r"
                                   " AND (UseBedNumber > 0 OR Status = 'YD')"),
                    {{QStringLiteral("r"), room}});
    if (used.toInt() > 0)
        return QStringLiteral("该房间有床位在使用或已预订,不能删除!");
    return {};
}

// Deletes the current row without any check of its own, so removeCheck has to be asked first.
void RoomsLogic::remove()
{
    m_rows.remove();
}

// An item without id or name is ignored and the row keeps its earlier binding. kind may be empty
// here, whereas desks and hand-tags require it and accept an empty name.
void RoomsLogic::bindItem(const QString& id, const QString& name, const QString& kind)
{
    if (id.isEmpty() || name.isEmpty())
        return;
    venue::bindItem(m_rows, id, name, kind);
}

// ---- desks and booths ----

DesksLogic::DesksLogic(Db& db, Dataset& qryRoomDetail) : m_db(db), m_rows(qryRoomDetail)
{
    m_rows.setDb(&db);
    m_rows.setUpdateTarget(QStringLiteral("CY_RoomDetail"), {QStringLiteral("RoomDetailSN")});
}

// Types with a blank name are skipped, so currentType is the first type that has a name, or empty
// if there is none.
QList<venue::TypeNode> DesksLogic::DishTypeTree()
{
    const auto nodes = typeNodes(m_db,
                                 QStringLiteral("SELECT DiningRoomSN, DiningRoomName FROM"
                                                " CY_DiningRoom ORDER BY ShowOrder, DiningRoomSN"),
                                 true);
    currentType = nodes.isEmpty() ? QString() : nodes.first().code;
    return nodes;
}

// Takes the type as an argument and records it in currentType, so the two always agree after a
// call. Only desks of the four listed modules appear; a desk of this type with MokuanID 'SN', for
// instance, is left out.
void DesksLogic::ShowRoomItem(const QString& type)
{
    currentType = type;
    m_rows.open(
        QStringLiteral("SELECT r.*, b.BuziTypeName AS ModuleName FROM CY_RoomDetail r"
                       " LEFT JOIN Sys_BuziType b ON b.BusinessType = r.MokuanID"
                       " WHERE r.DiningRoomSN = :t AND r.MokuanID IN ('CY', 'QP', 'HT', 'YH')"
                       " ORDER BY r.RoomDetailSN"),
        {{QStringLiteral("t"), type}});
}

// The module CY is one of those ShowRoomItem lists, so a desk saved with it can appear there. The
// empty DiningRoomSN makes checkSave insist on a type.
void DesksLogic::AppendDeskDefaults()
{
    m_rows.append();
    venue::setFields(m_rows, {{QStringLiteral("MokuanID"), QStringLiteral("CY")},
                              {QStringLiteral("DiningRoomSN"), QString()},
                              {QStringLiteral("Status"), QStringLiteral("0")},
                              {QStringLiteral("RoomMoney"), 0},
                              {QStringLiteral("LowerMoney"), 0},
                              {QStringLiteral("ServerAgioRate"), 0},
                              {QStringLiteral("isBindItem"), QStringLiteral("n")},
                              {QStringLiteral("BindItemID"), QString()},
                              {QStringLiteral("BindItemName"), QString()},
                              {QStringLiteral("BindItemTypeFlag"), QStringLiteral("NOR")},
                              {QStringLiteral("isStop"), QStringLiteral("n")},
                              {QStringLiteral("isDkxControl"), QStringLiteral("n")},
                              {QStringLiteral("DkxLightNo"), 0},
                              {QStringLiteral("Width"), 50},
                              {QStringLiteral("Hight"), 50},
                              {QStringLiteral("Width800"), 50},
                              {QStringLiteral("Hight800"), 50}});
}

// Returns the first missing entry's text, or an empty string. The name is trimmed before the test,
// so spaces alone do not count; the two codes are tested as they are.
QString DesksLogic::checkSave() const
{
    if (m_rows.text(QStringLiteral("RoomDetailName")).trimmed().isEmpty())
        return QStringLiteral("请输入房台名!");
    if (m_rows.text(QStringLiteral("DiningRoomSN")).isEmpty())
        return QStringLiteral("请选择房台类型!");
    if (m_rows.text(QStringLiteral("MokuanID")).isEmpty())
        return QStringLiteral("请选择营业场所!");
    return {};
}

// typeText is stored as the type's name without a lookup, unlike in RoomsLogic::save, so the
// caller must pass the text that belongs to the row's DiningRoomSN.
QString DesksLogic::save(const QString& typeText)
{
    if (const QString refusal = checkSave(); !refusal.isEmpty())
        return refusal;
    clearBinding(m_rows);
    venue::setFields(m_rows, {{QStringLiteral("DiningRoomName"), typeText}});
    return postOr(m_rows, QStringLiteral("保存失败!"));
}

void DesksLogic::remove()
{
    m_rows.remove();
}

// An item without id or type flag changes nothing, so an earlier binding survives.
void DesksLogic::bindItem(const QString& id, const QString& name, const QString& kind)
{
    if (id.isEmpty() || kind.isEmpty())
        return;
    venue::bindItem(m_rows, id, name, kind);
}

// Joins the module code and a fixed ending: CY gives CYBindItem.
QString DesksLogic::bindPurpose(const QString& module)
{
    return module + QStringLiteral("BindItem");
}

// ---- hand-tags ----

HandTagsLogic::HandTagsLogic(Db& db, Dataset& qryhandBrand) : m_db(db), m_rows(qryhandBrand)
{
    m_rows.setDb(&db);
    m_rows.setUpdateTarget(QStringLiteral("SN_handBrand"), {QStringLiteral("handBrandSN")});
    // The number the current row is stored under, so a tag whose number is being changed
    // is not taken for another tag.
    auto remember = [this] {
        // Outside an edit the key follows the current row; during an insert it is empty; during an
        // edit of an existing row it is left alone. So when tag 101 is renumbered to 105,
        // m_storedKey stays 101 until the edit is over.
        if (!m_rows.isEditing())
            m_storedKey = m_rows.isEmpty() ? QString() : m_rows.text(QStringLiteral("handBrandSN"));
        else if (m_rows.state() == Dataset::State::Insert)
            m_storedKey.clear();
    };
    // Three signals are needed because the row can change by moving, by new data or by a reload.
    // The connections end with the dataset, not with this object, which must therefore exist as
    // long as the dataset can emit them.
    QObject::connect(&m_rows, &Dataset::rowChanged, &m_rows, remember);
    QObject::connect(&m_rows, &Dataset::rowDataChanged, &m_rows, remember);
    QObject::connect(&m_rows, &Dataset::rowsReset, &m_rows, remember);
}

// Sets currentType to the first type with a non-blank name; ShowhandBrand filters by it and so has
// to run afterwards.
QList<venue::TypeNode> HandTagsLogic::LoadHandTypeTree()
{
    const auto nodes = typeNodes(
        m_db,
        QStringLiteral("SELECT HandTypeID, HandTypeName FROM SN_HandType ORDER BY HandTypeID"),
        true);
    currentType = nodes.isEmpty() ? QString() : nodes.first().code;
    return nodes;
}

void HandTagsLogic::ShowhandBrand()
{
    m_rows.open(QStringLiteral("SELECT * FROM SN_handBrand WHERE HandTypeID = :t"
                               " ORDER BY handBrandSN"),
                {{QStringLiteral("t"), currentType}});
}

// HandTypeID is not preset, so checkSave asks for a type before the tag can be saved. Memo gets
// its n only if fromNewButton is true, and is otherwise not set here.
void HandTagsLogic::appendTag(bool fromNewButton)
{
    m_rows.append();
    QVariantMap v{{QStringLiteral("status"), QStringLiteral("0")},
                  {QStringLiteral("HandSex"), QStringLiteral("男宾")},
                  {QStringLiteral("isStop"), QStringLiteral("n")},
                  {QStringLiteral("isBindItem"), QStringLiteral("n")}};
    if (fromNewButton)
        v.insert(QStringLiteral("Memo"), QStringLiteral("n"));
    venue::setFields(m_rows, v);
}

QString HandTagsLogic::checkSave() const
{
    if (m_rows.text(QStringLiteral("handBrandName")).isEmpty())
        return QStringLiteral("请输入锁牌名称!");
    if (m_rows.text(QStringLiteral("HandTypeID")).isEmpty())
        return QStringLiteral("请选择锁牌类型!");
    return {};
}

// Tells whether the card code or number of this tag is already used by another one. Both queries
// leave out rows numbered :sn or :self, which are the tag's new and stored numbers. If 101 with
// card 9001 becomes 105, the table still holds 101 with that card; without :self it would count as
// a clash.
bool HandTagsLogic::duplicateCode() const
{
    const QString sn = m_rows.text(QStringLiteral("handBrandSN")).trimmed();
    const QString card = m_rows.text(QStringLiteral("HandCardCode")).trimmed();
    // The empty text for an insert is deliberately not null: comparing with NULL in SQL is never
    // true, so a null :self would make both counts 0.
    const QString self =
        m_rows.state() == Dataset::State::Insert ? QStringLiteral("") : m_storedKey;
    const Params p{
        {QStringLiteral("sn"), sn}, {QStringLiteral("card"), card}, {QStringLiteral("self"), self}};
    int hits = 0;
    // The card must match neither the number nor the card of another tag. An empty card is
    // skipped, so tags without a card do not clash with each other.
    if (!card.isEmpty())
        hits +=
            m_db.scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM SN_handBrand WHERE"
                            " handBrandSN <> :sn AND handBrandSN <> :self AND (handBrandSN = :card"
                            " OR HandCardCode = :card)"),
                        p)
                .toInt();
    // The reverse case: this tag's number may be another tag's card. If a tag 200 has card 105,
    // saving a tag numbered 105 gives one hit and is refused.
    if (!sn.isEmpty())
        hits +=
            m_db.scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM SN_handBrand WHERE"
                            " handBrandSN <> :sn AND handBrandSN <> :self AND HandCardCode = :sn"),
                        p)
                .toInt();
    return hits > 0;
}

// Both checks come before the first write to the row, so a refusal leaves the user's input as it
// was. The type's name is then looked up from HandTypeID and stored with the tag.
QString HandTagsLogic::save()
{
    if (const QString refusal = checkSave(); !refusal.isEmpty())
        return refusal;
    if (duplicateCode())
        return QStringLiteral("锁牌号或感应卡号与其他锁牌重复,保存失败!");
    venue::setFields(
        m_rows,
        {{QStringLiteral("HandTypeName"),
          m_db.scalar(QStringLiteral("SELECT HandTypeName FROM SN_HandType WHERE HandTypeID = :t"),
                      {{QStringLiteral("t"), m_rows.text(QStringLiteral("HandTypeID"))}})
              .toString()}});
    return postOr(m_rows, QStringLiteral("保存失败!"));
}

void HandTagsLogic::remove()
{
    m_rows.remove();
}

// Follows the desk rule: without an id or a type flag nothing is written. Otherwise the flag
// becomes y and the item is held in the edited row until save posts it.
void HandTagsLogic::bindItem(const QString& id, const QString& name, const QString& kind)
{
    if (id.isEmpty() || kind.isEmpty())
        return;
    venue::bindItem(m_rows, id, name, kind);
}

} // namespace korvane
