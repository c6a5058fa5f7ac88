/*
 * Loads, edits and stores set meals over one branch database. An editor works on the list's
 * current meal row and on two further datasets: groups, used by food meals, and lines, which hang
 * on the current group for food and on the meal itself for leisure. Rows stay pending in the
 * datasets until a step needs them posted; save() checks the meal, then posts what is pending and
 * carries its code to dependent tables in one transaction. rememberLoaded() has to run when a
 * stored meal is opened, because dependent rows are found by the old code it keeps.
 */
#include "SetMealsLogic.h"

#include "ItemCatalog.h"
#include "RoomsLogic.h"
#include "app/AppContext.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/Pinyin.h"

namespace korvane {

SetMealListLogic::SetMealListLogic(Db& db)
{
    qryTaoCai.setDb(&db);
    // The list query joins a second table, so the update target names the one table and the key
    // column by which a changed row is written back.
    qryTaoCai.setUpdateTarget(QStringLiteral("CY_TaoCai"), {QStringLiteral("TaoCaiID")});
}

void SetMealListLogic::open()
{
    // The left join keeps a meal in the list, without a type name, when its MokuanID has no row in
    // Sys_BuziType.
    qryTaoCai.open(
        QStringLiteral("SELECT t.*, b.BuziTypeName FROM CY_TaoCai t LEFT JOIN"
                       " Sys_BuziType b ON b.BusinessType = t.MokuanID ORDER BY t.TaoCaiID"));
}

SetMealLogic::SetMealLogic(AppContext& ctx, Dataset& meal, bool food)
    : m_ctx(ctx), m_db(ctx.branch()), m_meal(meal), m_food(food)
{
    // The meal, groups and lines share the Db that the transactions here are opened on, so posted
    // rows and the direct statements succeed or fail together.
    m_meal.setDb(&m_db);
    m_meal.setUpdateTarget(QStringLiteral("CY_TaoCai"), {QStringLiteral("TaoCaiID")});
    qryTaoCaiHead.setDb(&m_db);
    qryTaoCaiHead.setUpdateTarget(QStringLiteral("CY_TaoCaiHead"),
                                  {QStringLiteral("TaoCaiTypeID")});
    qryTaoCaiDetail.setDb(&m_db);
    // ShowOrder alone identifies a line when it is written back, so it has to be unique in the
    // whole table and not just within one meal. addLine() does not set it.
    qryTaoCaiDetail.setUpdateTarget(QStringLiteral("CY_TaoCaiDetail"),
                                    {QStringLiteral("ShowOrder")});
    qryMokuan.setDb(&m_db);
    qryUnit.setDb(&m_db);
}

void SetMealLogic::openLookups()
{
    // Both lists name the modules to leave out, not those to show. Of the codes named here, food
    // keeps CY, HT, QP and YH and leisure keeps MZ and SN, in line with
    // SetMealListLogic::isLeisure(). A new module row marked 'm' would therefore appear in both
    // editors until it is added to one of the exclusions.
    qryMokuan.open(
        m_food ? QStringLiteral("SELECT BusinessType, BuziTypeName FROM Sys_BuziType WHERE"
                                " isMokuan = 'm' AND BusinessType NOT IN ('KF', 'DT', 'XMB',"
                                " 'JSF', 'MZ', 'SN') ORDER BY ShowOrder, BusinessType")
               : QStringLiteral("SELECT BusinessType, BuziTypeName FROM Sys_BuziType WHERE"
                                " isMokuan = 'm' AND BusinessType NOT IN ('KF', 'DT', 'XMB',"
                                " 'JSF', 'CY', 'HT', 'QP', 'YH') ORDER BY ShowOrder,"
                                " BusinessType"));
    qryUnit.open(QStringLiteral("SELECT UnitID, UnitName FROM Sys_Unit ORDER BY UnitName, UnitID"));
}

// Keeps the code and name as stored, before the user changes them. If both are not filled,
// writeAll() takes the meal for a new one and leaves groups, lines and special prices under their
// old code.
void SetMealLogic::rememberLoaded()
{
    loadedCode = m_meal.row() < 0 ? QString() : m_meal.text(QStringLiteral("TaoCaiID")).trimmed();
    loadedName = m_meal.row() < 0 ? QString() : m_meal.text(QStringLiteral("TaoCaiName")).trimmed();
}

// Starts a new meal in the shared dataset. The loaded code and name are cleared first, so that
// saving the new row does not rewrite the dependents of the meal that was open before.
void SetMealLogic::NewSetMeal()
{
    loadedCode.clear();
    loadedName.clear();
    // The condition 1 = 0 returns no rows but still gives the dataset its columns, which append()
    // needs.
    if (!m_meal.isOpen())
        m_meal.open(QStringLiteral("SELECT * FROM CY_TaoCai WHERE 1 = 0"));
    m_meal.append();
    // The default module is one that openLookups() offers for the same kind of meal. UnitID is not
    // among the defaults, and checkSave() refuses a meal without a unit, so the user has to choose
    // one.
    venue::setFields(m_meal, {{"TaoCaiID", ""},
                              {"TaoCaiName", ""},
                              {"MokuanID", m_food ? "CY" : "SN"},
                              {"HotelID", items::venueValue(m_ctx, QStringLiteral("HotelID"))},
                              {"Price", 0},
                              {"Pinyinma", ""},
                              {"IsAgio", "y"},
                              {"AgioRate", 1},
                              {"LowerAgioRate", 0},
                              {"isGive", "n"},
                              {"isSaleTc", "n"},
                              {"SaleTcMoney", 0},
                              {"isChoiceSaler", "n"},
                              {"isServerMoney", "y"},
                              {"isGifts", "y"},
                              {"isStop", "n"},
                              {"isJoinLowerXF", "y"},
                              {"isJiFen", "y"},
                              {"isAttachFee", "n"},
                              {"isShowOnCMP", "y"},
                              {"IsMarketPrice", "n"},
                              {"ReportTypeID", ""},
                              {"ReportTypeName", ""},
                              {"Chengben", 0},
                              {"isWithOut", "2"},
                              {"WithOutNumber", 0},
                              {"isShowImg", "n"},
                              {"isZdControl", "n"},
                              {"isChoicePlace", "n"},
                              {"isPhone", "n"},
                              {"isPriceByUnit", "n"},
                              {"Memo", ""},
                              {"HotKey", ""},
                              {"QxkAgioCode", ""},
                              {"QxkAgioName", ""},
                              {"isTransfer", "n"},
                              {"isBackup", "n"}});
    LoadSetMealLines();
}

// Reads the groups first and the lines second, because showLines() takes the current group's key
// from the group dataset. A meal still being inserted is queried with the key \x01, which opens
// the groups with their columns but no rows as long as no stored code equals that character.
void SetMealLogic::LoadSetMealLines()
{
    const QString code = m_meal.row() < 0 ? QString() : m_meal.text(QStringLiteral("TaoCaiID"));
    if (m_food)
        qryTaoCaiHead.open(
            QStringLiteral("SELECT * FROM CY_TaoCaiHead WHERE TaoCaiID = :c"
                           " ORDER BY TaoCaiTypeID"),
            {{QStringLiteral("c"),
              m_meal.state() == Dataset::State::Insert ? QStringLiteral("\x01") : code}});
    showLines();
}

void SetMealLogic::showLines()
{
    // The pending line belongs to the group or meal shown so far, so it is posted before the query
    // is opened for another one. Callers that want to drop it must cancel it before they get here,
    // as deleteGroup() does.
    if (qryTaoCaiDetail.isEditing())
        postLine();
    if (m_food) {
        // With no current group the key \x01 is used, so the grid becomes empty and does not keep
        // the lines of the previous group.
        const QString group = qryTaoCaiHead.row() < 0
                                  ? QStringLiteral("\x01")
                                  : qryTaoCaiHead.text(QStringLiteral("TaoCaiTypeID"));
        qryTaoCaiDetail.open(QStringLiteral("SELECT * FROM CY_TaoCaiDetail WHERE TaoCaiTypeID = :g"
                                            " ORDER BY ShowOrder"),
                             {{QStringLiteral("g"), group}});
    } else {
        const QString code = m_meal.row() < 0 || m_meal.state() == Dataset::State::Insert
                                 ? QStringLiteral("\x01")
                                 : m_meal.text(QStringLiteral("TaoCaiID"));
        qryTaoCaiDetail.open(QStringLiteral("SELECT * FROM CY_TaoCaiDetail WHERE TaoCaiID = :c"
                                            " ORDER BY ShowOrder"),
                             {{QStringLiteral("c"), code}});
    }
}

bool SetMealLogic::anyPending() const
{
    return m_meal.isEditing() || qryTaoCaiHead.isEditing() || qryTaoCaiDetail.isEditing();
}

// Returns the first refusal, or an empty string when the meal may be saved. The rates are checked
// before the required fields, so a meal with several mistakes reports them one save at a time.
QString SetMealLogic::checkSave() const
{
    if (m_meal.row() < 0)
        return QStringLiteral("请输入套餐编码!");
    // Rates are fractions with 1 as the upper limit. The defaults 1 and 0 pass; a rate of 0.8 with
    // a lowest rate of 0.9 passes the first test, since neither exceeds 1, and is refused by the
    // second.
    const Money one = Money::fromInt(1);
    const Money lower = m_meal.money(QStringLiteral("LowerAgioRate"));
    const Money rate = m_meal.money(QStringLiteral("AgioRate"));
    if (lower > one || rate > one)
        return QStringLiteral("折扣率或最低折扣率不能大于1!");
    if (lower > rate)
        return QStringLiteral("最低折扣率不能大于折扣率!");
    if (m_meal.text(QStringLiteral("TaoCaiID")).trimmed().isEmpty())
        return QStringLiteral("请输入套餐编码!");
    if (m_meal.text(QStringLiteral("TaoCaiName")).trimmed().isEmpty())
        return QStringLiteral("请输入套餐名称!");
    if (m_meal.text(QStringLiteral("UnitID")).isEmpty())
        return QStringLiteral("请选择单位!");
    if (m_meal.text(QStringLiteral("MokuanID")).isEmpty())
        return QStringLiteral("请选择营业场所!");
    return {};
}

// Builds the search code from the trimmed name and overwrites the one present; a meal without a
// name keeps what it has. PinyinmaMode "0", full pinyin in the system settings, gives flag 1, and
// any other value, an empty one included, gives flag 2.
void SetMealLogic::makePinyin()
{
    const QString name = m_meal.text(QStringLiteral("TaoCaiName")).trimmed();
    if (name.isEmpty())
        return;
    const int flags = items::venueValue(m_ctx, QStringLiteral("PinyinmaMode")) == u"0" ? 1 : 2;
    venue::setFields(m_meal,
                     {{QStringLiteral("Pinyinma"), GetPinyinCode(name, flags, 255).toLower()}});
}

void SetMealLogic::setSubject(const QString& id, const QString& name)
{
    // Id and name are stored as a pair. If either is empty both stay as they were, so this method
    // cannot be used to clear the subject.
    if (id.isEmpty() || name.isEmpty())
        return;
    venue::setFields(
        m_meal, {{QStringLiteral("ReportTypeID"), id}, {QStringLiteral("ReportTypeName"), name}});
}

// Has to run inside the transaction save() opens, since it posts up to three datasets and then
// updates three tables. An exception from any step leaves the method at once and is handled in
// save().
void SetMealLogic::writeAll()
{
    if (m_food) {
        if (m_meal.text(QStringLiteral("Pinyinma")).isEmpty())
            makePinyin();
        if (qryTaoCaiHead.isEditing())
            qryTaoCaiHead.post();
    }
    if (qryTaoCaiDetail.isEditing())
        qryTaoCaiDetail.post();
    venue::setFields(m_meal, {{QStringLiteral("isBackup"), QStringLiteral("n")},
                              {QStringLiteral("isTransfer"), QStringLiteral("n")}});
    m_meal.post();
    // A new meal has no loaded code, so there are no stored rows to carry over and the work ends
    // here.
    if (loadedCode.isEmpty() || loadedName.isEmpty())
        return;
    // For a meal loaded as A01 and saved as A02, :old is A01 and :new is A02, so groups, lines and
    // 'SET' special prices move to A02. With an unchanged code the statements still run: they
    // bring the new name and unit into CY_PushItem and set the isBackup and isTransfer flags back
    // to 'n'.
    const Params p{{QStringLiteral("new"), m_meal.text(QStringLiteral("TaoCaiID"))},
                   {QStringLiteral("old"), loadedCode},
                   {QStringLiteral("name"), m_meal.text(QStringLiteral("TaoCaiName"))},
                   {QStringLiteral("unit"), m_meal.text(QStringLiteral("UnitID"))}};
    m_db.exec(QStringLiteral("UPDATE CY_PushItem SET ItemCode = :new, ItemName = :name, UnitID ="
                             " :unit, isBackup = 'n', isTransfer = 'n' WHERE ItemCode = :old AND"
                             " ItemTypeFlg = 'SET'"),
              p);
    m_db.exec(QStringLiteral("UPDATE CY_TaoCaiHead SET TaoCaiID = :new, isBackup = 'n',"
                             " isTransfer = 'n' WHERE TaoCaiID = :old"),
              p);
    m_db.exec(QStringLiteral("UPDATE CY_TaoCaiDetail SET TaoCaiID = :new, isBackup = 'n',"
                             " isTransfer = 'n' WHERE TaoCaiID = :old"),
              p);
}

// Returns the text to show in every case, refusal, failure or success. Callers have to ask
// lastSaveOk() for the outcome; it is reset first, so an early return leaves it false.
QString SetMealLogic::save()
{
    m_lastSaveOk = false;
    if (const QString refusal = checkSave(); !refusal.isEmpty())
        return refusal;
    // Posting ends the editing state of a dataset, so the typed values and states are copied
    // before writeAll() touches them.
    const QList<items::PendingRow> pending{items::capture(m_meal), items::capture(qryTaoCaiHead),
                                           items::capture(qryTaoCaiDetail)};
    const QString oldCode = loadedCode;
    try {
        // The transaction object lives inside the try block, so it is already gone when the
        // handler below reads the rows again.
        Db::Transaction tx(m_db);
        writeAll();
        tx.commit();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving set meal %1").arg(m_meal.text("TaoCaiID")), e);
        // Nothing was stored: read the rows again and put the pending ones back.
        for (const items::PendingRow& s : pending) {
            // A dataset still in its captured state was not posted before the failure, so what the
            // user typed is still in it.
            if (s.dataset->isEditing() && s.dataset->state() == s.state)
                continue;
            if (s.dataset->isEditing())
                s.dataset->cancel();
            if (s.dataset == &m_meal) {
                m_meal.refresh();
                if (s.state == Dataset::State::Insert)
                    m_meal.append();
                else if (!m_meal.locate(QStringLiteral("TaoCaiID"), oldCode) ||
                         s.state == Dataset::State::Browse)
                    continue;
                else
                    m_meal.edit();
            } else {
                s.dataset->refresh();
                if (s.state == Dataset::State::Insert)
                    s.dataset->append();
                else
                    continue;
            }
            for (auto it = s.values.cbegin(); it != s.values.cend(); ++it)
                s.dataset->setValue(it.key(), it.value());
        }
        return QStringLiteral("保存失败!");
    }
    // From here on the saved code is the old code, so a second rename in the same window finds the
    // dependent rows.
    rememberLoaded();
    m_lastSaveOk = true;
    return QStringLiteral("保存成功!");
}

QString SetMealLogic::addGroup()
{
    const QString code =
        m_meal.row() < 0 ? QString() : m_meal.text(QStringLiteral("TaoCaiID")).trimmed();
    if (code.isEmpty())
        return QStringLiteral("请先输入套餐编码!");
    // A pending line belongs to the group that is current now, so it is posted before append()
    // moves on to the new group.
    if (qryTaoCaiDetail.isEditing())
        qryTaoCaiDetail.post();
    if (!qryTaoCaiHead.isOpen())
        LoadSetMealLines();
    qryTaoCaiHead.append();
    // The key is generated here and not by the database, so lines can refer to the group at once.
    // With mode BX and Number 1, prepareAddLine() accepts one line for this group and refuses the
    // second until Number is raised.
    venue::setFields(qryTaoCaiHead, {{QStringLiteral("TaoCaiID"), code},
                                     {QStringLiteral("TaoCaiTypeID"), NewGuidKey()},
                                     {QStringLiteral("TaoCaiTypeName"), QStringLiteral("必选项目")},
                                     {QStringLiteral("ChoiceMode"), QStringLiteral("BX")},
                                     {QStringLiteral("Number"), 1},
                                     {QStringLiteral("isTransfer"), QStringLiteral("n")},
                                     {QStringLiteral("isBackup"), QStringLiteral("n")}});
    showLines();
    return {};
}

void SetMealLogic::deleteGroup()
{
    if (qryTaoCaiHead.row() < 0)
        return;
    // Cancelled and not posted, because showLines() at the end would otherwise write this line for
    // a group that no longer exists.
    if (qryTaoCaiDetail.isEditing())
        qryTaoCaiDetail.cancel();
    // A group still being inserted has no stored lines, since prepareAddLine() posts the group
    // before a line can be added. Cancelling it is enough.
    if (qryTaoCaiHead.state() == Dataset::State::Insert) {
        qryTaoCaiHead.cancel();
    } else {
        if (qryTaoCaiHead.isEditing())
            qryTaoCaiHead.cancel();
        // The lines are deleted before the group, while the current row still supplies the key,
        // and both go in one transaction so that no lines remain without their group.
        Db::Transaction tx(m_db);
        m_db.exec(QStringLiteral("DELETE FROM CY_TaoCaiDetail WHERE TaoCaiTypeID = :g"),
                  {{QStringLiteral("g"), qryTaoCaiHead.text(QStringLiteral("TaoCaiTypeID"))}});
        qryTaoCaiHead.remove();
        tx.commit();
    }
    showLines();
}

QString SetMealLogic::prepareAddLine()
{
    const QString code =
        m_meal.row() < 0 ? QString() : m_meal.text(QStringLiteral("TaoCaiID")).trimmed();
    if (code.isEmpty())
        return QStringLiteral("请先输入套餐编码!");
    if (m_food) {
        if (qryTaoCaiHead.row() < 0)
            return QStringLiteral("请先增加套餐类别!");
        // The meal and the group are posted before a line is added, so the line refers to rows
        // that are already stored.
        if (m_meal.isEditing())
            m_meal.post();
        if (qryTaoCaiHead.isEditing())
            qryTaoCaiHead.post();
        const QString mode = qryTaoCaiHead.text(QStringLiteral("ChoiceMode"));
        const int number = qryTaoCaiHead.integer(QStringLiteral("Number"));
        // A DX group is held at Number 1, so a larger value is corrected and stored here. A BX
        // group takes at most Number lines: with Number 2 and two lines present, 2 >= 2 refuses a
        // third.
        if (mode == u"DX" && number > 1) {
            qryTaoCaiHead.edit();
            qryTaoCaiHead.setValue(QStringLiteral("Number"), 1);
            qryTaoCaiHead.post();
        }
        if (mode == u"BX" && qryTaoCaiDetail.rowCount() >= number)
            return QStringLiteral("必选套餐明细记录数大于等于该类数量!");
    } else if (m_meal.isEditing()) {
        m_meal.post();
    }
    if (m_meal.text(QStringLiteral("MokuanID")).isEmpty())
        return QStringLiteral("请先选择营业场所!");
    return {};
}

// Appends one line and leaves it pending; postLine() or save() stores it. prepareAddLine() has to
// have succeeded first. Without an id or kind nothing happens, and a missing name is accepted only
// for leisure meals.
void SetMealLogic::addLine(const QString& id, const QString& name, const QString& kind,
                           const QString& unit)
{
    if (id.isEmpty() || kind.isEmpty() || (m_food && name.isEmpty()))
        return;
    if (qryTaoCaiDetail.isEditing())
        postLine();
    qryTaoCaiDetail.append();
    QVariantMap v{{QStringLiteral("TaoCaiID"), m_meal.text(QStringLiteral("TaoCaiID")).trimmed()},
                  {QStringLiteral("ItemID"), id},
                  {QStringLiteral("ItemName"), name},
                  {QStringLiteral("ItemTypeFlg"), kind},
                  {QStringLiteral("UnitID"), unit},
                  {QStringLiteral("Number"), 1},
                  {QStringLiteral("isTransfer"), QStringLiteral("n")},
                  {QStringLiteral("isBackup"), QStringLiteral("n")}};
    // A food line is tied to its group and carries the module. A leisure line has an empty group
    // key and starts with all its percentage columns at 0.
    if (m_food) {
        v.insert(QStringLiteral("TaoCaiTypeID"),
                 qryTaoCaiHead.text(QStringLiteral("TaoCaiTypeID")));
        v.insert(QStringLiteral("MokuanID"), m_meal.text(QStringLiteral("MokuanID")));
    } else {
        v.insert(QStringLiteral("TaoCaiTypeID"), QStringLiteral(""));
        for (const char* c : {"Percentage", "DzPercentage", "KzPercentage", "CnLpPercentage",
                              "CwLpPercentage", "XsePercent"})
            v.insert(QString::fromLatin1(c), 0);
        v.insert(QStringLiteral("isPercent"), QStringLiteral("n"));
    }
    venue::setFields(qryTaoCaiDetail, v);
}

void SetMealLogic::postLine()
{
    if (!qryTaoCaiDetail.isEditing())
        return;
    if (!m_food && m_meal.isEditing())
        m_meal.post();
    qryTaoCaiDetail.post();
}

void SetMealLogic::deleteLine()
{
    if (qryTaoCaiDetail.row() >= 0)
        qryTaoCaiDetail.remove();
}

void SetMealLogic::deleteSetMeal()
{
    if (m_meal.row() < 0)
        return;
    if (m_meal.state() == Dataset::State::Insert) {
        m_meal.cancel();
        return;
    }
    // Cancelling first brings back the stored code. If A01 was changed to A02 without saving, the
    // deletes below must look for A01.
    if (m_meal.isEditing())
        m_meal.cancel();
    const Params p{{QStringLiteral("c"), m_meal.text(QStringLiteral("TaoCaiID"))}};
    Db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM CY_TaoCaiHead WHERE TaoCaiID = :c"), p);
    m_db.exec(QStringLiteral("DELETE FROM CY_TaoCaiDetail WHERE TaoCaiID = :c"), p);
    // CY_PushItem also has rows of other item types, so the 'SET' condition keeps the special
    // price of an item that happens to have the same code.
    m_db.exec(QStringLiteral("DELETE FROM CY_PushItem WHERE ItemCode = :c AND ItemTypeFlg = 'SET'"),
              p);
    m_meal.remove();
    tx.commit();
}

} // namespace korvane
