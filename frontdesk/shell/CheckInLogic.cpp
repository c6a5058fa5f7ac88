#include "CheckInLogic.h"

#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"

#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace korvane {

namespace {

// The live rows of a tag: number or card code, module SN, neither cancelled nor settled.
const char* const kLiveTag = "MokuanID = 'SN' AND isCancel = 'n' AND isCheckout = 'n'";

QString operatorField(AppContext& ctx, const QString& field)
{
    Dataset& op = ctx.pubDm().qryLogin;
    return op.isOpen() && !op.isEmpty() ? op.text(field) : QString();
}

} // namespace

QStringList checkInBillKinds()
{
    return {QStringLiteral("QD"), QStringLiteral("SK"), QStringLiteral("TT"), QStringLiteral("TS")};
}

QStringList checkInBillKindCaptions()
{
    return {QStringLiteral("QD 签单"), QStringLiteral("SK  散客"), QStringLiteral("TT  团体"),
            QStringLiteral("TS  团散")};
}

CheckInLogic::CheckInLogic(AppContext& ctx, Dataset& qryOpenHand) : m_ctx(ctx), m_list(qryOpenHand)
{
    m_list.setDb(&ctx.branch());
    m_list.setUpdateTarget(QStringLiteral("CY_OpenDisk"), {QStringLiteral("YKSN")});
}

// Pending rows are every desk's. A row another desk confirmed (it took its own key then) or
// removed since this list was read is not found by the save; the cashier is told as for
// any document moved on elsewhere.
void CheckInLogic::postPending()
{
    m_list.postListed(QStringLiteral("Status = '10' AND isCancel = 'n' AND isCheckout = 'n'"),
                      QStringLiteral("该单据已被其他站点审核,请刷新!"));
}

void CheckInLogic::LoadPendingHands()
{
    m_list.open(QStringLiteral("SELECT * FROM CY_OpenDisk WHERE Status = '10' AND isCancel = 'n'"
                               " AND MokuanID = 'SN' AND isCheckout = 'n'"
                               " ORDER BY YKSN"));
}

bool CheckInLogic::tagIsOpen(const QString& tag)
{
    return m_ctx.branch()
        .scalar(QStringLiteral("SELECT 1 FROM CY_OpenDisk WHERE RoomDetailSN = :t AND %1"
                               " AND Status IN ('3', '8') LIMIT 1")
                    .arg(QLatin1String(kLiveTag)),
                {{QStringLiteral("t"), tag}})
        .isValid();
}

QString CheckInLogic::AddPendingHand(const QString& text, const CheckInChoices& choices)
{
    Db& db = m_ctx.branch();
    if (text.isEmpty())
        return QStringLiteral("请输入锁牌号!");
    const Params byText{{QStringLiteral("t"), text}};
    const QString taken =
        QStringLiteral("SELECT 1 FROM CY_OpenDisk WHERE (RoomDetailSN = :t OR HandCardCode = :t)"
                       " AND %1 AND Status IN ('3', '8', '10') LIMIT 1")
            .arg(QLatin1String(kLiveTag));
    // The tag and whether a live row holds it, in one read that is done with before the
    // transaction: on SQLite a statement left open keeps its snapshot, and a write from a
    // stale snapshot waits for a lock it can never get.
    struct Tag {
        QVariant sn;
        QString name, card, type, sex, bind, bindId, bindName, bindKind;
        bool taken = false;
    };
    std::optional<Tag> tag;
    db.eachRow(QStringLiteral("SELECT handBrandSN, handBrandName, HandCardCode, HandTypeID,"
                              " HandSex, isBindItem, BindItemID, BindItemName, BindItemTypeFlag,"
                              " CASE WHEN EXISTS (%1) THEN 1 ELSE 0 END FROM SN_handBrand"
                              " WHERE handBrandSN = :t OR HandCardCode = :t"
                              " ORDER BY handBrandSN LIMIT 1")
                   .arg(taken),
               byText, [&](const QSqlQuery& q) {
                   tag = Tag{q.value(0),
                             q.value(1).toString(),
                             q.value(2).toString(),
                             q.value(3).toString(),
                             q.value(4).toString(),
                             q.value(5).toString(),
                             q.value(6).toString(),
                             q.value(7).toString(),
                             q.value(8).toString(),
                             q.value(9).toInt() != 0};
               });
    // A live row of a tag no longer listed still holds its number.
    if (tag ? tag->taken : db.scalar(taken, byText).isValid())
        return QStringLiteral("该锁牌已开,请重新输入锁牌号!");
    if (!tag)
        return QStringLiteral("该锁牌不存在,请重新输入锁牌号!");

    // Appending to the list posts its pending edit; it is posted before the tag is written.
    if (m_list.isEditing())
        postPending();
    const QDateTime now = m_ctx.clock().now();
    // The temporary serial and its row are written together.
    Db::Transaction tx(db);
    const QString serial = NextSerialToday(m_ctx, QStringLiteral("LS"));
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.time().toString(QStringLiteral("HH:mm"));
    Params p{
        {QStringLiteral("ls"), serial},
        {QStringLiteral("tag"), tag->sn},
        {QStringLiteral("name"), tag->name},
        {QStringLiteral("card"), tag->card},
        {QStringLiteral("type"), tag->type},
        {QStringLiteral("sex"), tag->sex},
        {QStringLiteral("bind"), tag->bind},
        {QStringLiteral("bindId"), tag->bindId},
        {QStringLiteral("bindName"), tag->bindName},
        {QStringLiteral("bindKind"), tag->bindKind},
        {QStringLiteral("bdate"), m_businessDate.isEmpty() ? today : m_businessDate},
        {QStringLiteral("today"), today},
        {QStringLiteral("time"), time},
        {QStringLiteral("shift"), m_shiftName},
        {QStringLiteral("op"), operatorField(m_ctx, QStringLiteral("EmployeName"))},
        {QStringLiteral("saler"), choices.saler},
        {QStringLiteral("src"), choices.source},
        {QStringLiteral("kind2"), choices.type},
        {QStringLiteral("kind"), choices.billKind},
        {QStringLiteral("hotel"), operatorField(m_ctx, QStringLiteral("HotelID"))},
        {QStringLiteral("pos"), m_ctx.machineName()},
    };
    // Written only while no desk holds the tag, so two desks adding it at once keep one row.
    QSqlRecord stored;
    int n = 0;
    db.eachRow(
        QStringLiteral(
            "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, HandCardCode,"
            " DiningRoomSN, HandSex, Status, OpenDate, OpenTime, OrderDay, OrderTime, RealDate,"
            " LastEatDate, LastEatTime, CheckoutDate, RiceMarketName, Operator, OpenRoomer,"
            " Deliver, DeliverTime, Memo, Phone, DishCardSn, LeaveDateTime, KeyAuditOperator,"
            " KeyAuditMemo, Linkman, MemberCode, CardGroupID, CardFaceID, CardCreateDate,"
            " CardLimitDate, PrvRealDate, CardValue, CardJiFen, CardTypeID, CardTypeName,"
            " isInphase, isBindItem, BindItemID, BindItemName, BindItemTypeFlag, DepositaMoney,"
            " PersonNum, RoomMoney, LowerMoney, ServerAgioRate, isShengxiao, isLock, IsToGo,"
            " isAddDisk, IsSnack, isMulKTSN, isLeaveHand, isHideBill, isCancel, isCheckout,"
            " HotelID, MokuanID, CurPosName, isBackup, isTransfer)"
            " SELECT :ls, :ls, CAST(:tag AS VARCHAR(32)), :name, :card, :type, :sex, '10', :bdate, "
            ":time, :today,"
            " :time, :today, :today, :time, :bdate, :shift, :op, :op, :saler, '', '', '', '',"
            " '', '', '', '', '', 'IdCard', '', '', '', '', 0, 0, :src, :kind2, :kind, :bind,"
            " :bindId, :bindName, :bindKind, 0, 1, 0, 0, 0, 'y', 'n', 'n', 'n', 'n', 'n', 'n',"
            " 'n', 'n', 'n', :hotel, 'SN', :pos, 'n', 'n'"
            " WHERE NOT EXISTS (SELECT 1 FROM CY_OpenDisk WHERE RoomDetailSN = :tag AND %1"
            " AND Status IN ('3', '8', '10')) RETURNING *")
            .arg(QLatin1String(kLiveTag)),
        p, [&](const QSqlQuery& q) {
            stored = q.record();
            ++n;
        });
    if (n == 0)
        return QStringLiteral("该锁牌已开,请重新输入锁牌号!");
    tx.commit();
    // The row as stored joins the list; other desks' rows show at the next load.
    if (m_list.isOpen()) {
        m_list.appendStored(stored);
    } else {
        LoadPendingHands();
        m_list.locate(QStringLiteral("YKSN"), serial);
    }
    return {};
}

CheckInResult CheckInLogic::Confirm(const CheckInChoices& choices, const QString& businessDate,
                                    const QString& shiftName, BoundAdmission* bound,
                                    const BoundAdmission::RoomChooser& chooseRoom)
{
    CheckInResult result;
    if (m_list.isEditing())
        postPending();
    if (!m_list.isOpen() || m_list.isEmpty())
        return result;
    result.ran = true;
    Db& db = m_ctx.branch();
    result.cursorTag = m_list.text(QStringLiteral("RoomDetailSN"));

    struct Pending {
        QString yksn, tag, bindFlag, bindId;
    };
    QList<Pending> rows;
    for (int i = 0; i < m_list.rowCount(); ++i) {
        if (m_list.valueAt(i, QStringLiteral("isShengxiao")).toString() != u"y")
            continue;
        rows.append({m_list.valueAt(i, QStringLiteral("YKSN")).toString(),
                     m_list.valueAt(i, QStringLiteral("RoomDetailSN")).toString(),
                     m_list.valueAt(i, QStringLiteral("isBindItem")).toString(),
                     m_list.valueAt(i, QStringLiteral("BindItemID")).toString()});
    }
    const QDateTime now = m_ctx.clock().now();
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.time().toString(QStringLiteral("HH:mm"));
    QStringList roomLines;
    for (int attempt = 1;; ++attempt) {
        CheckInResult r = result;
        roomLines.clear();
        try {
            // The lines of one press are priced once per item, at the press's instant.
            BoundAdmission::Press press(now);
            Db::Transaction tx(db);
            r.ktsn = NextSerialForDate(m_ctx, QStringLiteral("KP"), businessDate);
            for (const Pending& row : rows) {
                // Pending to open only while the row is still pending and the tag open
                // nowhere: of two desks confirming the same tag, the second finds no row to
                // change. The unique index on open rows of a tag backs this up for two
                // pending rows of one tag.
                std::optional<BoundAdmission::OpenedTag> opened;
                db.eachRow(
                    QStringLiteral(
                        "UPDATE CY_OpenDisk SET KTSN = :ktsn, YKSN = :yksn, Status = '3',"
                        " OpenDate = :bdate, OpenTime = :time, OrderDay = :today,"
                        " OrderTime = :time, CheckoutDate = :bdate, RiceMarketName = :shift,"
                        " isInphase = :kind,"
                        " CardTypeID = CASE WHEN CAST(:src AS VARCHAR(100)) = '' THEN CardTypeID"
                        " ELSE CAST(:src AS VARCHAR(100)) END,"
                        " CardTypeName = CASE WHEN CAST(:type AS VARCHAR(100)) = ''"
                        " THEN CardTypeName ELSE CAST(:type AS VARCHAR(100)) END"
                        " WHERE YKSN = :old AND Status = '10' AND isCancel = 'n'"
                        " AND isCheckout = 'n' AND NOT EXISTS (SELECT 1 FROM CY_OpenDisk O"
                        " WHERE O.RoomDetailSN = :tag AND O.MokuanID = 'SN' AND O.isCancel = 'n'"
                        " AND O.isCheckout = 'n' AND O.Status IN ('3', '8')) RETURNING %1")
                        .arg(BoundAdmission::OpenedTag::columns()),
                    {{QStringLiteral("ktsn"), r.ktsn},
                     {QStringLiteral("yksn"), NewGuidKey()},
                     {QStringLiteral("bdate"), businessDate},
                     {QStringLiteral("time"), time},
                     {QStringLiteral("today"), today},
                     {QStringLiteral("shift"), shiftName},
                     {QStringLiteral("kind"), choices.billKind},
                     {QStringLiteral("src"), choices.source},
                     {QStringLiteral("type"), choices.type},
                     {QStringLiteral("old"), row.yksn},
                     {QStringLiteral("tag"), row.tag}},
                    [&](const QSqlQuery& q) {
                        opened = BoundAdmission::OpenedTag::read(r.ktsn, q);
                    });
                if (!opened) {
                    r.refused.append(row.tag);
                    continue;
                }
                ++r.confirmed;
                r.openedTags.append(row.tag);
                if (row.bindFlag == u"y" && !row.bindId.isEmpty() && bound) {
                    bool needsRoom = false;
                    const QString key = bound->InsertBoundItem(*opened, press, &needsRoom);
                    if (needsRoom)
                        roomLines << key;
                }
            }
            if (m_beforeCommit)
                m_beforeCommit();
            tx.commit();
            result = r;
            break;
        } catch (const DbError& e) {
            // A desk that opened one of these tags in the same instant made the unique index
            // refuse it, which undoes the whole confirmation; confirmed afresh, the tag is
            // refused by the update's own check.
            const bool raced = std::any_of(rows.cbegin(), rows.cend(), [this](const Pending& row) {
                return tagIsOpen(row.tag);
            });
            if (!raced || attempt > int(rows.size()))
                throw;
            LogCaughtError(QStringLiteral("confirming a check-in (confirmed afresh)"), e);
        }
    }
    // The check-in is committed: what fails after it (the server going while a room is
    // chosen, the list's reload) is logged and the bill still handed back. Thrown, it would
    // read as a failed check-in, and the cashier would open the guests again on a second bill.
    for (const QString& key : roomLines) {
        try {
            bound->ChooseRoom(key, chooseRoom);
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("choosing the room of check-in %1").arg(result.ktsn), e);
        }
    }
    try {
        LoadPendingHands();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("reloading the check-in list after bill %1").arg(result.ktsn),
                       e);
    }
    return result;
}

void CheckInLogic::removeCurrent()
{
    if (m_list.isOpen() && !m_list.isEmpty())
        m_list.remove();
}

void CheckInLogic::tickAll(bool on)
{
    if (!m_list.isOpen())
        return;
    for (int i = 0; i < m_list.rowCount(); ++i) {
        m_list.setRow(i);
        m_list.edit();
        m_list.setValue(QStringLiteral("isShengxiao"),
                        on ? QStringLiteral("y") : QStringLiteral("n"));
        postPending();
    }
    if (m_list.rowCount() > 0)
        m_list.first();
}

void CheckInLogic::setBoundItem(const QString& itemId, const QString& itemName, const QString& kind)
{
    m_list.edit();
    m_list.setValue(QStringLiteral("isBindItem"), QStringLiteral("y"));
    m_list.setValue(QStringLiteral("BindItemID"), itemId);
    m_list.setValue(QStringLiteral("BindItemName"), itemName);
    m_list.setValue(QStringLiteral("BindItemTypeFlag"), kind);
}

void CheckInLogic::setGuest(const QString& name, const QString& code, const QString& kind)
{
    m_list.edit();
    m_list.setValue(QStringLiteral("Linkman"), name);
    m_list.setValue(QStringLiteral("MemberCode"), code);
    m_list.setValue(QStringLiteral("CardGroupID"), kind);
    postPending();
}

void CheckInLogic::setLinkman(const QString& name)
{
    m_list.edit();
    m_list.setValue(QStringLiteral("Linkman"), name);
    postPending();
}

} // namespace korvane
