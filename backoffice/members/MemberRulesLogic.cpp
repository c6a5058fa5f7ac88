/*
 * Loads the rule tables into the window's datasets, checks edited rows and writes them back to two
 * databases: card types go to the head office, everything else to the branch. open() reads the
 * lists and then the items, tiers and discounts of the current card type, which loadTypeDetails()
 * must read again whenever that type changes. append() prepares a row, and save() posts it with
 * the configuration row and the baseline copy in one branch transaction. Grid rows and tiers can
 * also be posted on their own; a refused row raises RuleRefused before it reaches the database.
 */
#include "MemberRulesLogic.h"

#include "app/AppContext.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "services/DataServices.h"
#include "services/SerialNumbers.h"

namespace korvane::members {

namespace {

const QString kSaved = QStringLiteral("保存成功!");
const QString kFailed = QStringLiteral("保存失败!");

// Each dataset has its own try block, so a failure on the first is logged and the second still
// gets its edit back. It runs inside the catch block of save(), where an escaping exception would
// replace the Failed outcome the window expects.
void restoreAll(const QList<std::pair<Dataset*, Dataset::PendingEdit>>& pending)
{
    for (const auto& [ds, edit] : pending) {
        try {
            ds->restorePendingEdit(edit);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("keeping an unsaved member rule in edit"),
                           DbError(QString::fromUtf8(e.what())));
        }
    }
}

} // namespace

MemberRulesLogic::MemberRulesLogic(AppContext& ctx, Dataset& qryConfig, Dataset& qryYHK,
                                   Dataset& qryJiFen, Dataset& qryGifts, Dataset& qryCardType,
                                   Dataset& qryZsRate, Dataset& qryTcRate, Dataset& qryTypeItem,
                                   Dataset& qryTypeAgio)
    : m_ctx(ctx), m_config(qryConfig), m_yhk(qryYHK), m_jiFen(qryJiFen), m_gifts(qryGifts),
      m_cardType(qryCardType), m_zsRate(qryZsRate), m_tcRate(qryTcRate), m_items(qryTypeItem),
      m_agio(qryTypeAgio)
{
    Db& b = ctx.branch();
    m_config.setDb(&b);
    m_config.setUpdateTarget(QStringLiteral("CY_Config"), {QStringLiteral("MokuanID")});
    m_yhk.setDb(&b);
    m_yhk.setUpdateTarget(QStringLiteral("HY_YHK"), {QStringLiteral("YHKID")});
    m_jiFen.setDb(&b);
    m_jiFen.setUpdateTarget(QStringLiteral("HY_JiFen"), {QStringLiteral("JiFenID")});
    m_gifts.setDb(&b);
    m_gifts.setUpdateTarget(QStringLiteral("HY_CheckOutGifts"), {QStringLiteral("GiftsID")});
    // Card types are the only rows kept at the head office, so a branch transaction does not cover
    // them.
    m_cardType.setDb(&ctx.headOffice());
    m_cardType.setUpdateTarget(QStringLiteral("HY_CardType"), {QStringLiteral("CardTypeID")});
    m_zsRate.setDb(&b);
    m_zsRate.setUpdateTarget(QStringLiteral("HY_ZsCardValeRate"), {QStringLiteral("OpLsh")});
    m_tcRate.setDb(&b);
    m_tcRate.setUpdateTarget(QStringLiteral("HY_CardSaleTcRate"), {QStringLiteral("OpLsh")});
    m_items.setDb(&b);
    m_items.setUpdateTarget(QStringLiteral("HY_CardTypeItem"), {QStringLiteral("ItemLsh")});
    m_agio.setDb(&b);
    // A discount row has no serial key; these four columns together identify it when an edit is
    // written back.
    m_agio.setUpdateTarget(QStringLiteral("HY_CardTypeAgio"),
                           {QStringLiteral("CardTypeID"), QStringLiteral("MokuanID"),
                            QStringLiteral("ItemTypeFalg"), QStringLiteral("ItemTypeID")});
}

// The tier dataset is never returned here: tiers go through postTier() and its companions, while
// CardType stands for the card type row itself.
Dataset& MemberRulesLogic::rows(RuleTab tab)
{
    switch (tab) {
    case RuleTab::Yhk:
        return m_yhk;
    case RuleTab::JiFen:
        return m_jiFen;
    case RuleTab::Gifts:
        return m_gifts;
    case RuleTab::CardType:
        return m_cardType;
    case RuleTab::TcRate:
        return m_tcRate;
    case RuleTab::Items:
        return m_items;
    case RuleTab::Agio:
        return m_agio;
    }
    return m_yhk;
}

// The configuration row is looked up under this key and new YHK rows are stamped with it. The
// fallback applies when the data modules are absent, or their configuration is closed, empty or
// has a blank MokuanID.
QString MemberRulesLogic::module() const
{
    if (m_ctx.hasDataModules()) {
        const Dataset& own = m_ctx.cyDm().qrySys_Config;
        if (own.isOpen() && !own.isEmpty() && !own.text(QStringLiteral("MokuanID")).isEmpty())
            return own.text(QStringLiteral("MokuanID"));
    }
    return QStringLiteral("SN");
}

// Gives an empty string when no login row is loaded, and new rows then carry that empty value.
QString MemberRulesLogic::hotelId() const
{
    const Dataset& login = m_ctx.pubDm().qryLogin;
    return login.isOpen() && !login.isEmpty() ? login.text(QStringLiteral("HotelID")) : QString();
}

void MemberRulesLogic::open()
{
    m_config.open(QStringLiteral("SELECT * FROM CY_Config WHERE MokuanID = :m"),
                  {{QStringLiteral("m"), module()}});
    m_yhk.open(QStringLiteral("SELECT * FROM HY_YHK ORDER BY YHKID"));
    m_jiFen.open(QStringLiteral("SELECT * FROM HY_JiFen ORDER BY XfDownLimit, JiFenID"));
    m_gifts.open(QStringLiteral("SELECT * FROM HY_CheckOutGifts ORDER BY XfDownLimit, GiftsID"));
    m_tcRate.open(QStringLiteral("SELECT * FROM HY_CardSaleTcRate ORDER BY EndMoney, OpLsh"));
    // Card types have to be open before the details are loaded, because the detail queries filter
    // on the current card type.
    m_cardType.open(QStringLiteral("SELECT * FROM HY_CardType ORDER BY ShowOrder, CardTypeID"));
    loadTypeDetails();
}

// Edits still open are discarded here, so postAllForClosing() has to run first if they are to be
// kept.
void MemberRulesLogic::close()
{
    for (Dataset* ds :
         {&m_items, &m_agio, &m_zsRate, &m_tcRate, &m_cardType, &m_gifts, &m_jiFen, &m_yhk,
          &m_config}) {
        if (ds->isEditing())
            ds->cancel();
        ds->close();
    }
}

void MemberRulesLogic::loadTypeDetails()
{
    // Pending rows are posted before the queries below replace the datasets' contents. If one is
    // refused, the exception leaves before any query runs, and the three datasets still show the
    // previous type.
    if (m_items.isEditing())
        postGridRow(RuleTab::Items);
    if (m_agio.isEditing())
        postGridRow(RuleTab::Agio);
    if (m_zsRate.isEditing())
        postTier();
    const QString type = m_cardType.isOpen() && !m_cardType.isEmpty()
                             ? m_cardType.text(QStringLiteral("CardTypeID"))
                             : QString();
    // postTier() reads this parameter back by the name t to learn which type the tiers were loaded
    // for, so renaming it here means renaming it there.
    const Params p{{QStringLiteral("t"), type}};
    m_items.open(QStringLiteral("SELECT * FROM HY_CardTypeItem WHERE CardTypeID = :t ORDER BY "
                                "ItemLsh"),
                 p);
    m_zsRate.open(QStringLiteral("SELECT * FROM HY_ZsCardValeRate WHERE CardTypeID = :t ORDER "
                                 "BY EndMoney, OpLsh"),
                  p);
    m_agio.open(QStringLiteral("SELECT * FROM HY_CardTypeAgio WHERE CardTypeID = :t ORDER BY "
                               "MokuanID, ItemTypeFalg, ItemTypeID"),
                p);
}

void MemberRulesLogic::append(RuleTab tab)
{
    Db& b = m_ctx.branch();
    const QDate today = m_ctx.clock().now().date();
    Dataset& ds = rows(tab);
    switch (tab) {
    case RuleTab::Yhk:
        ds.append();
        ds.setValue(QStringLiteral("YHKID"), nextSerial(b, QStringLiteral("SYS"), today, 4));
        ds.setValue(QStringLiteral("MokuanID"), module());
        ds.setValue(QStringLiteral("HotelID"), hotelId());
        ds.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
        break;
    case RuleTab::JiFen:
        ds.append();
        ds.setValue(QStringLiteral("JiFenID"), nextSerial(b, QStringLiteral("SYS"), today, 4));
        ds.setValue(QStringLiteral("HotelID"), hotelId());
        break;
    case RuleTab::Gifts:
        ds.append();
        ds.setValue(QStringLiteral("GiftsID"), nextSerial(b, QStringLiteral("SYS"), today, 4));
        ds.setValue(QStringLiteral("HotelID"), hotelId());
        break;
    case RuleTab::CardType:
        // Appending moves the card type dataset to the new row, so the tier of the old type is
        // stored first. If that tier is refused, no card type is appended.
        if (m_zsRate.isEditing())
            postTier();
        ds.append();
        ds.setValue(QStringLiteral("CardTypeID"),
                    FreeCardTypeId(b, m_ctx.headOffice(), today));
        ds.setValue(QStringLiteral("CardTypeName"), QString());
        ds.setValue(QStringLiteral("isBindGiveItem"), QStringLiteral("n"));
        ds.setValue(QStringLiteral("isBindAgioItem"), QStringLiteral("n"));
        ds.setValue(QStringLiteral("ShowOrder"), 0);
        ds.setValue(QStringLiteral("HotelID"), hotelId());
        break;
    case RuleTab::TcRate:
        ds.append();
        ds.setValue(QStringLiteral("OpLsh"), nextSerial(b, QStringLiteral("SYS"), today, 4));
        // The amounts start at zero, so an untouched field is a number and not null.
        for (const char* f : {"StartMoney", "EndMoney", "TcRate", "TcMoney"})
            ds.setValue(QLatin1String(f), Money().toSqlValue());
        ds.setValue(QStringLiteral("HotelID"), hotelId());
        break;
    // Items are added through addItem() and discounts are handled by syncDiscounts(), so there is
    // no blank row to prepare.
    case RuleTab::Items:
    case RuleTab::Agio:
        break;
    }
}

void MemberRulesLogic::postRow(RuleTab tab)
{
    Dataset& ds = rows(tab);
    if (!ds.isEditing())
        return;
    // The table name goes along with the row so that one check can serve all rule tables. A
    // refusal is thrown before anything is changed, which leaves the row in edit as the operator
    // typed it.
    const QString problem = RuleRowProblem(ds.updateTable(), ds);
    if (!problem.isEmpty())
        throw RuleRefused(problem);
    // Items get the flag only if their query returned that column; the other tabs set it without
    // asking. Each posted change therefore puts the flag back to n, whatever it was before.
    if (ds.hasField(QStringLiteral("isTransfer")) || tab != RuleTab::Items)
        ds.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    if (tab == RuleTab::Agio)
        ds.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    ds.post();
}

void MemberRulesLogic::postTier()
{
    if (!m_zsRate.isEditing())
        return;
    const QString problem = RuleRowProblem(m_zsRate.updateTable(), m_zsRate);
    if (!problem.isEmpty())
        throw RuleRefused(problem);
    // appendTier() leaves the key blank, so it is drawn here, after the range check; a stored tier
    // keeps the key it has.
    if (m_zsRate.text(QStringLiteral("OpLsh")).isEmpty())
        m_zsRate.setValue(QStringLiteral("OpLsh"),
                          FreeTierKey(m_ctx.branch(), m_ctx.clock().now().time()));
    // The tier belongs to the type it was shown with, even when the operator has chosen
    // another type meanwhile.
    if (m_zsRate.text(QStringLiteral("CardTypeID")).isEmpty())
        m_zsRate.setValue(QStringLiteral("CardTypeID"), m_zsRate.params()
                                                            .value(QStringLiteral("t"))
                                                            .toString());
    m_zsRate.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    m_zsRate.post();
}

void MemberRulesLogic::appendTier()
{
    // An unsaved card type may still be given another key by postCardType(), and a tier stamped
    // with the first key would then belong to no type. Tiers can be added once the type is stored.
    if (m_cardType.isEmpty() || m_cardType.state() == Dataset::State::Insert)
        return;
    // A tier already in edit is stored first; if it is refused, the exception stops the new one
    // from being appended.
    postTier();
    m_zsRate.append();
    m_zsRate.setValue(QStringLiteral("CardTypeID"), m_cardType.text(QStringLiteral("CardTypeID")));
    for (const char* f : {"EndMoney", "ZsRate", "ZsMoney"})
        m_zsRate.setValue(QLatin1String(f), Money().toSqlValue());
}

void MemberRulesLogic::deleteTier()
{
    // A tier that was never posted has no stored row to delete, so cancelling the insert is
    // enough.
    if (m_zsRate.state() == Dataset::State::Insert)
        m_zsRate.cancel();
    else if (!m_zsRate.isEmpty())
        m_zsRate.remove();
}

void MemberRulesLogic::postCardType()
{
    if (!m_cardType.isEditing())
        return;
    // The key was drawn when the row was appended and may have been taken since then. If the head
    // office already has it, a new one is drawn just before posting. An edited row skips this
    // test, because the query would find the row itself.
    if (m_cardType.state() == Dataset::State::Insert &&
        m_ctx.headOffice()
            .scalar(QStringLiteral("SELECT 1 FROM HY_CardType WHERE CardTypeID = :t"),
                    {{QStringLiteral("t"), m_cardType.text(QStringLiteral("CardTypeID"))}})
            .isValid())
        m_cardType.setValue(QStringLiteral("CardTypeID"),
                            FreeCardTypeId(m_ctx.branch(), m_ctx.headOffice(),
                                           m_ctx.clock().now().date()));
    m_cardType.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    m_cardType.post();
}

SaveOutcome MemberRulesLogic::save(RuleTab tab)
{
    SaveOutcome out;
    // Rows of these two grids are posted by postGridRow(), so nothing is written here and the
    // outcome stays Saved with an empty message.
    if (tab == RuleTab::Items || tab == RuleTab::Agio)
        return out;
    Dataset* table = &rows(tab);
    if (tab == RuleTab::CardType) {
        if (m_cardType.isEmpty() ||
            m_cardType.text(QStringLiteral("CardTypeName")).trimmed().isEmpty()) {
            out.kind = SaveOutcome::Refused;
            out.message = QStringLiteral("请先输入卡类型名称!");
            return out;
        }
        // From here on, table means the tier dataset for this tab: it is the one checked, posted
        // and restored, while the card type goes through postCardType().
        table = &m_zsRate;
    }
    // Checking before any write keeps a bad tier from being refused after its card type was
    // already stored. It also reports Refused with the reason; a RuleRefused thrown inside the
    // transaction is a DbError and would come out as Failed.
    if (table->isEditing()) {
        const QString problem = RuleRowProblem(table->updateTable(), *table);
        if (!problem.isEmpty()) {
            out.kind = SaveOutcome::Refused;
            out.message = problem;
            return out;
        }
    }
    // This post goes to the head office, outside the branch transaction below. If the branch part
    // then fails, the card type stays stored and only the tier returns to edit; a second save
    // finds the type no longer in edit and goes straight on to the tier.
    try {
        if (tab == RuleTab::CardType)
            postCardType();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a card type"), e);
        out.kind = SaveOutcome::Failed;
        out.message = kFailed;
        out.error = e.message();
        return out;
    }
    // Posting ends the edit state, so the operator's values are captured before the transaction
    // starts. The copy also predates the key that postTier() fills in.
    const QList<std::pair<Dataset*, Dataset::PendingEdit>> pending{
        {&m_config, m_config.pendingEdit()}, {table, table->pendingEdit()}};
    try {
        Db::Transaction tx(m_ctx.branch());
        if (m_config.isEditing())
            m_config.post();
        if (tab == RuleTab::CardType)
            postTier();
        else
            postRow(tab);
        // The baseline is taken from the configuration row after its post, so the copy carries the
        // values just saved. Without a configuration row only the tab's own row is written.
        if (!m_config.isEmpty())
            CopyCardRuleBaseline(m_ctx.branch(), CardRuleBaseline::of(m_config));
        tx.commit();
    } catch (const DbError& e) {
        // The transaction object has already been destroyed when this handler runs, so the edits
        // are put back after the transaction has ended.
        restoreAll(pending);
        LogCaughtError(QStringLiteral("saving the member rules"), e);
        out.kind = SaveOutcome::Failed;
        out.message = kFailed;
        out.error = e.message();
        return out;
    }
    out.message = kSaved;
    return out;
}

bool MemberRulesLogic::deleteCardType()
{
    if (m_cardType.isEmpty())
        return false;
    // A card type still being inserted exists only in the dataset, so cancelling it is enough. The
    // current type changes with that, which is why the details are read again.
    if (m_cardType.state() == Dataset::State::Insert) {
        m_cardType.cancel();
        loadTypeDetails();
        return true;
    }
    if (m_cardType.isEditing())
        m_cardType.cancel();
    // A tier left in edit would be posted by loadTypeDetails() below and stored under the type
    // just deleted.
    if (m_zsRate.isEditing())
        m_zsRate.cancel();
    DeleteCardType(m_ctx.branch(), m_ctx.headOffice(),
                   m_cardType.text(QStringLiteral("CardTypeID")));
    // The deletion goes straight to the databases, so the dataset must be read again before the
    // details of its new current row are loaded.
    m_cardType.refresh();
    loadTypeDetails();
    return true;
}

void MemberRulesLogic::addItem(const QString& module, const QString& code, const QString& name,
                               const QString& unit, const QString& kind)
{
    // An item without a code, a kind or a card type to belong to is ignored without a message.
    if (code.isEmpty() || kind.isEmpty() || m_cardType.isEmpty())
        return;
    // If the row already in edit is refused, it is cancelled and the exception leaves before the
    // new item is appended.
    if (m_items.isEditing())
        postGridRow(RuleTab::Items);
    m_items.append();
    m_items.setValue(QStringLiteral("CardTypeID"), m_cardType.text(QStringLiteral("CardTypeID")));
    m_items.setValue(QStringLiteral("MokuanID"), module);
    m_items.setValue(QStringLiteral("ItemCode"), code);
    m_items.setValue(QStringLiteral("ItemName"), name);
    m_items.setValue(QStringLiteral("UnitID"), unit);
    m_items.setValue(QStringLiteral("ItemTypeFlg"), kind);
    m_items.setValue(QStringLiteral("OpFlag"), QStringLiteral("ZS"));
    m_items.setValue(QStringLiteral("ItemPrice"), Money().toSqlValue());
    m_items.setValue(QStringLiteral("ItemNumber"), Money::fromInt(1).toSqlValue());
    postGridRow(RuleTab::Items);
}

void MemberRulesLogic::postGridRow(RuleTab tab)
{
    Dataset& ds = rows(tab);
    if (!ds.isEditing())
        return;
    // A refused discount stays in edit for correction, unlike an item. The exception is passed on
    // in both cases, so callers stop before moving to other rows.
    try {
        postRow(tab);
    } catch (...) {
        // An item that cannot be stored is not kept: a new one goes, an edit is undone.
        if (tab == RuleTab::Items)
            ds.cancel();
        throw;
    }
}

int MemberRulesLogic::syncDiscounts()
{
    // A discount being typed is stored first, so the synchronisation works on the branch table
    // with that change in it. The type keys come from the head office, while the discounts are
    // written in the branch.
    if (m_agio.isEditing())
        postGridRow(RuleTab::Agio);
    const int written = SyncCardTypeDiscounts(m_ctx.branch(), CardTypeIds(m_ctx.headOffice()),
                                              hotelId());
    m_cardType.last();
    loadTypeDetails();
    return written;
}

// Each row is posted on its own, with no transaction around them: if the fourth is refused, the
// first three stay stored and the later ones stay in edit. Card types come before tiers, so a new
// type is in place before its tier is written.
void MemberRulesLogic::postAllForClosing()
{
    postGridRow(RuleTab::Items);
    postGridRow(RuleTab::Agio);
    postRow(RuleTab::TcRate);
    postCardType();
    postRow(RuleTab::Gifts);
    postRow(RuleTab::Yhk);
    postRow(RuleTab::JiFen);
    postTier();
}

} // namespace korvane::members
