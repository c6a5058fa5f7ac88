/*
 * The database side of both corrections, working on the branch database. A tag counts as open
 * while its CY_OpenDisk row of module SN is neither cancelled nor checked out and has status 3 or
 * 8; the lookup, the update and the post all repeat that condition, so change them together.
 * Moving a tag checks first, repeats the conditions inside the UPDATE, and checks again to name
 * the reason when nothing was changed. Editing a party works directly on the caller's dataset,
 * which must outlive the logic object.
 */
#include "ChangeHandLogic.h"

#include "app/AppContext.h"
#include "services/OperateLog.h"

namespace korvane {

namespace {

// Column order matters: loadParty takes the bill number as the first column through scalar(), and
// checkChange reads isLock as the second. Should several rows match, the lowest YKSN wins.
const char* const kOpenRowOf = "SELECT KTSN, isLock FROM CY_OpenDisk WHERE RoomDetailSN = :t"
                               " AND MokuanID = 'SN' AND isCancel = 'n' AND isCheckout = 'n'"
                               " AND Status IN ('3', '8') ORDER BY YKSN LIMIT 1";

} // namespace

ChangeHandLogic::ChangeHandLogic(AppContext& ctx) : m_ctx(ctx) {}

// The new tag is examined before the old one. Entering the same open tag twice therefore ends at
// the first test, with the message that the new tag is already open.
ChangeHandLogic::Check ChangeHandLogic::checkChange(const QString& oldTag, const QString& newTag)
{
    Db& db = m_ctx.branch();
    Check c;
    if (db.query(QLatin1String(kOpenRowOf), {{QStringLiteral("t"), newTag}}).next()) {
        c.message = QStringLiteral("现锁牌处于开牌状态!");
        return c;
    }
    // An invalid value means that no row came back, so an unknown tag and a stopped one share this
    // message.
    if (!db.scalar(
               QStringLiteral("SELECT 1 FROM SN_handBrand WHERE handBrandSN = :t AND isStop = 'n'"),
               {{QStringLiteral("t"), newTag}})
             .isValid()) {
        c.message = QStringLiteral("现锁牌不存在或被停用!");
        return c;
    }
    QSqlQuery old = db.query(QLatin1String(kOpenRowOf), {{QStringLiteral("t"), oldTag}});
    if (!old.next()) {
        c.message = QStringLiteral("原锁牌未处于开牌状态!");
        return c;
    }
    // Filled before the lock test, so the refusal for a locked bill carries its number too. That
    // refusal alone sets the warning flag.
    c.ktsn = old.value(0).toString();
    if (old.value(1).toString() == u"y") {
        c.message = QStringLiteral("原锁牌正在下单或结帐,请稍候!");
        c.warning = true;
    }
    return c;
}

ChangeHandLogic::Check ChangeHandLogic::changeTag(const QString& oldTag, const QString& newTag)
{
    Db& db = m_ctx.branch();
    Check c = checkChange(oldTag, newTag);
    if (!c.message.isEmpty())
        return c;
    // The open row and the order lines keep their own copies of the tag's name and type, and the
    // open row its card code too, so these must move along with the number.
    QSqlQuery tag = db.query(QStringLiteral("SELECT handBrandName, HandTypeID, HandCardCode FROM"
                                            " SN_handBrand WHERE handBrandSN = :t"),
                             {{QStringLiteral("t"), newTag}});
    tag.next();
    const QString name = tag.value(0).toString();
    const QString type = tag.value(1).toString();
    const QString card = tag.value(2).toString();

    // One transaction: the row (only while its bill is unlocked at this moment), the log
    // row and the lines. A refusal or failure leaves nothing written.
    auto attempt = [&]() -> bool {
        Db::Transaction tx(db);
        // The bill number from the check is part of the condition: if the old tag was settled and
        // opened again under another bill meanwhile, nothing matches. The memo is replaced, not
        // extended; moving tag 12 leaves "原锁牌:12" and the operator's name.
        const int n = db.exec(
            QStringLiteral("UPDATE CY_OpenDisk SET RoomDetailSN = :new, RoomDetailName = :name,"
                           " DiningRoomSN = :type, HandCardCode = :card, KeyAuditMemo = :memo"
                           " WHERE RoomDetailSN = :old AND KTSN = :k AND MokuanID = 'SN'"
                           " AND isCancel = 'n' AND isCheckout = 'n' AND Status IN ('3', '8')"
                           " AND isLock = 'n'"),
            {{QStringLiteral("new"), newTag},
             {QStringLiteral("name"), name},
             {QStringLiteral("type"), type},
             {QStringLiteral("card"), card},
             {QStringLiteral("memo"),
              QStringLiteral("原锁牌:") + oldTag + u' ' + m_ctx.operatorName()},
             {QStringLiteral("old"), oldTag},
             {QStringLiteral("k"), c.ktsn}});
        // Leaves without commit, before the log row and the lines are touched.
        if (n == 0)
            return false;
        WriteOperateLog(m_ctx, QStringLiteral("HP"),
                        QStringLiteral("锁牌:") + oldTag + u' ' + QStringLiteral("单号:") + c.ktsn +
                            QStringLiteral(" 被换锁牌") + u' ' + oldTag + QStringLiteral("->") +
                            newTag,
                        QString());
        // Limited to the old tag's lines of this bill, so other tags of the same party keep
        // theirs.
        db.exec(QStringLiteral("UPDATE CY_BuyDish SET RoomDetailSN = :new, RoomDetailName = :name,"
                               " DiningRoomSN = :type WHERE RoomDetailSN = :old AND KTSN = :k"),
                {{QStringLiteral("new"), newTag},
                 {QStringLiteral("name"), name},
                 {QStringLiteral("type"), type},
                 {QStringLiteral("old"), oldTag},
                 {QStringLiteral("k"), c.ktsn}});
        tx.commit();
        return true;
    };
    bool changed = false;
    try {
        changed = attempt();
    } catch (const DbError&) {
        // The unique index on open tags: another desk opened the new tag meanwhile.
        Check again = checkChange(oldTag, newTag);
        // If the recheck finds no refusal, the error had another cause, and the bare throw passes
        // the original one on to the dialog.
        if (again.message.isEmpty())
            throw;
        return again;
    }
    // No row matched, so the tags are checked again to find out why. If that check passes, the
    // obstacle has gone in the meantime, and the operator is asked to wait and retry.
    if (!changed) {
        Check again = checkChange(oldTag, newTag);
        if (again.message.isEmpty()) {
            again.message = QStringLiteral("原锁牌正在下单或结帐,请稍候!");
            again.warning = true;
        }
        return again;
    }
    return c;
}

ModOpenHandLogic::ModOpenHandLogic(AppContext& ctx, Dataset& qryOpenHand)
    : m_ctx(ctx), m_list(qryOpenHand)
{
    m_list.setDb(&ctx.branch());
    m_list.setUpdateTarget(QStringLiteral("CY_OpenDisk"), {QStringLiteral("YKSN")});
    // The list holds open tags only: a row settled or cancelled since is not written.
    m_list.setGuardColumns({QStringLiteral("isCheckout"), QStringLiteral("isCancel"), QStringLiteral("Status")});
}

// Uses the condition loadParty lists by, so a row that has since dropped out of that set is
// refused.
void ModOpenHandLogic::post()
{
    m_list.postListed(
        QStringLiteral("isCancel = 'n' AND isCheckout = 'n' AND Status IN ('3', '8')"),
        QStringLiteral("该单据已被其他站点审核,请刷新!"));
}

// Goes from the tag to its bill and from the bill to all its open rows. The list is reopened only
// once the bill is found.
bool ModOpenHandLogic::loadParty(const QString& tag)
{
    const QVariant ktsn =
        m_ctx.branch().scalar(QLatin1String(kOpenRowOf), {{QStringLiteral("t"), tag}});
    if (!ktsn.isValid())
        return false;
    m_list.open(QStringLiteral("SELECT * FROM CY_OpenDisk WHERE KTSN = :k AND MokuanID = 'SN'"
                               " AND isCancel = 'n' AND isCheckout = 'n' AND Status IN ('3', '8')"
                               " ORDER BY RoomDetailSN, YKSN"),
                {{QStringLiteral("k"), ktsn.toString()}});
    // Puts the cursor on the entered tag, so edits go to it: for a party of 11, 12 and 13 entered
    // as 12, the current row is 12, not 11.
    m_list.locate(QStringLiteral("RoomDetailSN"), tag);
    return true;
}

void ModOpenHandLogic::setField(const QString& field, const QString& value)
{
    if (!m_list.isOpen() || m_list.isEmpty())
        return;
    // An edit already begun is continued, so typed values not yet posted are written in the same
    // post.
    if (!m_list.isEditing())
        m_list.edit();
    m_list.setValue(field, value);
    post();
}

// The name, member code and group go out in one post, so the row does not end up with one guest's
// name and another's code.
void ModOpenHandLogic::setGuest(const QString& name, const QString& code, const QString& kind)
{
    if (!m_list.isOpen() || m_list.isEmpty())
        return;
    m_list.edit();
    m_list.setValue(QStringLiteral("Linkman"), name);
    m_list.setValue(QStringLiteral("MemberCode"), code);
    m_list.setValue(QStringLiteral("CardGroupID"), kind);
    post();
}

QStringList ModOpenHandLogic::attributeNames(const QString& kind)
{
    QStringList out;
    QSqlQuery q =
        m_ctx.branch().query(QStringLiteral("SELECT ItemName FROM HR_InitData WHERE ItemTypeID = :k"
                                            " ORDER BY ItemCode, ItemName"),
                             {{QStringLiteral("k"), kind}});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace korvane
