/*
 * Builds and runs the queries behind the six client lists and behind one client's view, filling
 * datasets that the caller passes in. Static tables drive both: a CentreTab names what a list
 * selects, and a ClientViewShape gives ClientViewLogic its table, key and group. Each open call
 * points the dataset at its database before running the query. Bill lines need the KTSN of an
 * opened bill head, so the heads come first. PrefixSearch filters rows already loaded, without
 * going back to the database.
 */
#include "ClientInfoLogic.h"

#include "app/AppContext.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "db/Db.h"

#include <QBuffer>
#include <QImageReader>

namespace korvane::memberdesk {

namespace {

using K = InfoColumn::Kind;

// Puts the shown columns first, then the search columns not among them yet, compared without
// letter case so that none is selected twice. The IdCard tab already shows CardName, MemberID,
// MemberName and Phone, so its search adds just Fax and HomePhone.
QString fieldList(const CentreTab& tab)
{
    QStringList fields;
    for (const InfoColumn& c : tab.columns)
        fields << QLatin1String(c.field);
    for (const QString& s : tab.search)
        if (!fields.contains(s, Qt::CaseInsensitive))
            fields << s;
    return fields.join(QStringLiteral(", "));
}

Params range(const QString& key, const QString& group, const QString& from, const QString& to)
{
    return {{QStringLiteral("k"), key}, {QStringLiteral("g"), group}, {QStringLiteral("f"), from},
            {QStringLiteral("t"), to}};
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference. A
// tab's place here is also its place in the window's array of six datasets. Hidden columns are
// still loaded; here they are the keys of their tables.
const QList<CentreTab>& CentreTabs()
{
    static const QList<CentreTab> tabs{
        {"充值卡会员", "IdCard", "HY_Member", "MemberID", "充值卡会员明细表",
         {{"HotelID", "店号"}, {"CardTypeName", "卡类型"}, {"CardName", "卡面编号"},
          {"MemberID", "卡芯编号", K::Hidden}, {"MemberName", "客户姓名"}, {"AgioRate", "折扣率"},
          {"SumMoney", "卡中余额", K::Money}, {"JiFen", "积分", K::Money}, {"QtdXfMoney", "本店累计充值", K::Money},
          {"Birthday", "客户生日"}, {"Sex", "性别"}, {"Phone", "联系电话"}, {"CreateDate", "发卡日期"}},
         {"CardName", "MemberID", "MemberName", "Phone", "Fax", "HomePhone"}, true},
        {"积分卡会员", "JiFenCard", "HY_JFAgioCardDetail", "CardCode", "积分卡会员明细表",
         {{"HotelID", "店号"}, {"CardTypeName", "卡类型"}, {"CardName", "卡面编号"},
          {"CardCode", "卡芯编号", K::Hidden}, {"ClientName", "客户姓名"}, {"Birthday", "客户生日"},
          {"Sex", "性别"}, {"Phone", "电话"}, {"AgioRate", "折扣率"}, {"XFSumMoney", "本店累计消费", K::Money},
          {"JiFen", "积分", K::Money}, {"CreateDate", "发卡日期"}},
         {"CardName", "CardCode", "ClientName", "Phone", "Fax", "HomePhone"}, true},
        {"挂帐客户", "GuaZhang", "HY_QianYueKF", "WldwID", "挂帐客户明细表",
         {{"HotelID", "店号"}, {"WldwID", "挂帐卡号"}, {"UnitName", "单位名称/个人姓名"},
          {"Birthday", "挂帐个人生日"}, {"Phone", "电话"}, {"Linkman", "联系人"},
          {"LimitMoney", "挂帐上限", K::Money}, {"AgioRate", "折扣率"}, {"XFSumMoney", "本店累计消费", K::Money},
          {"GuazhangMoney", "挂帐金额", K::Money}, {"JiFen", "积分", K::Money}, {"CreateDate", "签约日期"}},
         {"WldwID", "UnitName", "Phone", "Fax", "HomePhone"}, true},
        {"计次卡会员", "JiCiCard", "HY_JiCiCardDetail", "CardCode", "计次时段卡明细表",
         {{"HotelID", "店号"}, {"CardName", "卡面编号"}, {"CardCode", "卡芯编号", K::Hidden},
          {"ClientName", "客户姓名"}, {"Sex", "性别"}, {"Birthday", "出生日期"}, {"Phone", "电话"},
          {"JiFen", "积分", K::Money}, {"CanXfTimes", "余下次数", K::Integer},
          {"SumMoney", "本店累计充值", K::Money}, {"Address", "地址"}, {"CreateDate", "发卡日期"}},
         {"CardName", "CardCode", "ClientName", "Phone", "Fax", "HomePhone"}, true},
        {"非会员客户", "NorClient", "HY_ClientService", "ClientServiceID", "非会员客户明细表",
         {{"ClientName", "姓名"}, {"Sex", "性别"}, {"Birthday", "生日"}, {"ClientServiceType", "客服类型"},
          {"Mobile", "手机号码"}, {"Phone", "办公电话"}, {"Email", "邮件地址"}, {"Address", "地址"},
          {"PostCode", "邮编"}, {"ClientServiceID", "客户编号", K::Hidden}},
         {"ClientName", "Phone", "Mobile"}, false},
        {"名片客户", "CallCard", "HY_CallingCard", "CardCode", "名片客户明细表",
         {{"Name", "姓名"}, {"Sex", "性别"}, {"CorpName", "公司名称"}, {"Mobile", "手机"},
          {"Phone", "办公电话"}, {"Fax", "传真"}, {"Email", "邮件"}, {"Address", "地址"}, {"Postcode", "邮编"},
          {"CardCode", "名片编号", K::Hidden}},
         {"Name", "Phone", "Fax", "Mobile"}, false},
    };
    return tabs;
}

// Table and column names can't be bound as parameters, so they come from the tab's constants.
// There is no WHERE: the whole table is loaded for the search to work on.
QString CentreListSql(const CentreTab& tab)
{
    // The shown and searched columns only: the card tables carry pictures and templates.
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(fieldList(tab), QLatin1String(tab.table), QLatin1String(tab.key));
}

void OpenCentreList(Db& ho, Dataset& list, const CentreTab& tab)
{
    list.setDb(&ho);
    list.open(CentreListSql(tab));
}

// Looks the names up once, so that keeps doesn't repeat it for each row; a name the dataset lacks
// is left out. The dataset is held by reference and must outlive the search, and after a reopen
// with other columns the stored positions no longer fit.
PrefixSearch::PrefixSearch(const Dataset& rows, const QStringList& columns) : m_rows(rows)
{
    for (const QString& c : columns) {
        const int i = rows.fieldIndex(c);
        if (i >= 0)
            m_columns << i;
    }
}

bool PrefixSearch::keeps(int row, const QString& text) const
{
    if (text.isEmpty())
        return true;
    // One matching column is enough. With "138" a Phone of "1380000" keeps the row and "0138000"
    // doesn't. A null reads as an empty string and can't match.
    for (int c : m_columns)
        if (m_rows.valueAt(row, c).toString().startsWith(text, Qt::CaseInsensitive))
            return true;
    return false;
}

// The values are positional: after the pictures come ledger, billsPaid, introduced and exchanges,
// and the bool before them is connectionCheck. A field added in the middle of ClientViewShape
// shifts the values in all six of these functions.
const ClientViewShape& MemberView()
{
    static const ClientViewShape s{"TFrmCs_MemberFx", "充值卡会员", "IdCard", "HY_Member", "MemberID", "MemberName",
                            true, ClientViewShape::CardImage, true, true, true, true};
    return s;
}
const ClientViewShape& JiCiCardView()
{
    static const ClientViewShape s{"TFrmCs_JiCiCardFx", "计次卡会员", "JiCiCard", "HY_JiCiCardDetail", "CardCode",
                            "ClientName", true, ClientViewShape::CardImage, true, true, true, true};
    return s;
}
// billsPaid is off, so openBillHeads lists the bills that name this card for their discount, not
// payments made with it.
const ClientViewShape& JiFenCardView()
{
    static const ClientViewShape s{"TFrmCs_JiFenCardFx", "积分卡会员", "JiFenCard", "HY_JFAgioCardDetail", "CardCode",
                            "ClientName", true, ClientViewShape::CardImage, true, false, true, true};
    return s;
}
const ClientViewShape& GuaZhangView()
{
    static const ClientViewShape s{"TFrmCs_GuaZhangFx", "挂帐会员", "GuaZhang", "HY_QianYueKF", "WldwID", "UnitName",
                            false, ClientViewShape::CardImage, true, true, false, true};
    return s;
}
// A false billsPaid doesn't mean no bills: it picks the discount query in openBillHeads.
const ClientViewShape& ClientServiceView()
{
    static const ClientViewShape s{"TFrmCs_ClientServiceFx", "非会员顾客", "NorClient", "HY_ClientService",
                            "ClientServiceID", "ClientName", false, ClientViewShape::NoPictures, false, false, false, false};
    return s;
}
const ClientViewShape& CallingCardView()
{
    static const ClientViewShape s{"TFrmCs_CallingCardFx", "名片客户", "CallCard", "HY_CallingCard", "CardCode", "Name",
                            false, ClientViewShape::OwnImage, false, false, false, false};
    return s;
}

// The comparison is exact, letter case included: "IdCard" finds the member view, "idcard" gives
// nullptr. The result points at a static shape and must not be deleted.
const ClientViewShape* ViewForGroup(const QString& group)
{
    for (const ClientViewShape* s : {&MemberView(), &JiCiCardView(), &JiFenCardView(), &GuaZhangView(),
                              &ClientServiceView(), &CallingCardView()})
        if (group == QLatin1String(s->group))
            return s;
    return nullptr;
}

QImage DecodeJpeg(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    // The buffer must outlive the reader, which reads through a pointer to it. A read that fails
    // returns a null image.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "JPEG");
    return reader.read();
}

ClientViewLogic::ClientViewLogic(AppContext& ctx, const ClientViewShape& shape) : m_ctx(ctx), m_shape(shape) {}

void ClientViewLogic::openCard(Dataset& card, const QString& key)
{
    card.setDb(&m_ctx.headOffice());
    card.open(QStringLiteral("SELECT * FROM %1 WHERE %2 = :k").arg(QLatin1String(m_shape.table), QLatin1String(m_shape.key)),
              {{QStringLiteral("k"), key}});
}

ViewImages ClientViewLogic::ShowViewImages(const QString& key)
{
    ViewImages out;
    Db& ho = m_ctx.headOffice();
    if (m_shape.pictures == ClientViewShape::CardImage) {
        // The picture table is keyed by group as well as code, so a picture filed under the same
        // code for another group isn't taken. The values are read by position, in the order of the
        // SELECT.
        QSqlQuery q = ho.query(QStringLiteral("SELECT PhotoImg, UnderWriteImg FROM HY_CardImage WHERE CardCode = :k "
                                              "AND CardGroupID = :g"),
                               {{QStringLiteral("k"), key}, {QStringLiteral("g"), QLatin1String(m_shape.group)}});
        if (q.next()) {
            out.photo = DecodeJpeg(q.value(0).toByteArray());
            out.signature = DecodeJpeg(q.value(1).toByteArray());
        }
    } else if (m_shape.pictures == ClientViewShape::OwnImage) {
        QSqlQuery q = ho.query(QStringLiteral("SELECT mpImage FROM HY_CallingCard WHERE CardCode = :k"),
                               {{QStringLiteral("k"), key}});
        if (q.next())
            out.photo = DecodeJpeg(q.value(0).toByteArray());
    }
    return out;
}

void ClientViewLogic::openLedger(Dataset& ledger, const QString& key, const QString& from, const QString& to)
{
    ledger.setDb(&m_ctx.headOffice());
    ledger.open(QStringLiteral("SELECT * FROM HY_CardValueOpLog WHERE CreateDate BETWEEN :f AND :t AND "
                               "CardTypeID = :g AND CardCode = :k ORDER BY CreateDate, CardOpLsh"),
                range(key, QLatin1String(m_shape.group), from, to));
}

// Both statements return the same six columns, with Operator renamed to KeyOperator in the second,
// so one grid can show either and openBillLines gets its KTSN from both.
void ClientViewLogic::openBillHeads(Dataset& heads, const QString& key, const QString& from, const QString& to)
{
    heads.setDb(&m_ctx.branch());
    // Paid bills give a row for each payment detail: a bill with two details on this card appears
    // twice, each with its own RealMoney. The LEFT JOIN keeps a payment whose bill isn't found;
    // its KTSN is then empty, and openBillLines returns nothing for it.
    if (m_shape.billsPaid)
        heads.open(QStringLiteral("SELECT d.HotelID, d.CKSN, d.RealMoney, d.BillJiFen, d.KeyOperator, "
                                  "COALESCE(c.KTSN, '') AS KTSN FROM CY_CheckOutDetail d LEFT JOIN CY_CheckOut c "
                                  "ON c.CKSN = d.CKSN WHERE d.CheckDate BETWEEN :f AND :t AND d.VipType = :g AND "
                                  "d.VipID = :k ORDER BY d.CheckDate, d.CKSN, d.CheckOutDetailID"),
                   range(key, QLatin1String(m_shape.group), from, to));
    else
        heads.open(QStringLiteral("SELECT HotelID, CKSN, RealMoney, BillJiFen, Operator AS KeyOperator, KTSN "
                                  "FROM CY_CheckOut WHERE CheckoutDate BETWEEN :f AND :t AND AgioVipType = :g AND "
                                  "AgioVipID = :k AND isCheckOut = 'y' ORDER BY CheckoutDate, CKSN"),
                   range(key, QLatin1String(m_shape.group), from, to));
}

// Without KTSN <> '' an empty argument would bring up every settled line whose own KTSN is blank.
// The other flags leave out cancelled lines and the items of a set.
void ClientViewLogic::openBillLines(Dataset& lines, const QString& ktsn)
{
    lines.setDb(&m_ctx.branch());
    lines.open(QStringLiteral("SELECT DishName, UnitID, Number, Price, Operator, WaiterCode, RoomID, BuyDishDate, "
                              "BuyDishTime, isGive FROM CY_BuyDish WHERE KTSN = :k AND KTSN <> '' AND "
                              "isCheckout = 'y' AND isItemOfSet = 'n' AND isCancel = 'n' ORDER BY ShowOrder, "
                              "BuyItemLsh"),
               {{QStringLiteral("k"), ktsn}});
}

void ClientViewLogic::openIntroduced(Dataset& introduced, const QString& key)
{
    introduced.setDb(&m_ctx.headOffice());
    // One pattern serves three tables that differ in the name column, MemberName or ClientName;
    // the alias evens that out. UNION pairs columns by position, so each part needs the same list.
    const QString part = QStringLiteral("SELECT CardName AS CardFaceCode, %1 AS ClientName, Sex, CardTypeName, "
                                        "Birthday, JiFen, Phone, Address, CreateDate FROM %2 WHERE GdCardNo = :k");
    // UNION also folds rows alike in all nine columns into one. The ORDER BY goes by position:
    // face code, client name, CreateDate (9), then CardTypeName (4), so moving a column means
    // renumbering. The single :k serves all three parts.
    introduced.open(part.arg(QStringLiteral("MemberName"), QStringLiteral("HY_Member")) + QStringLiteral(" UNION ") +
                        part.arg(QStringLiteral("ClientName"), QStringLiteral("HY_JiCiCardDetail")) +
                        QStringLiteral(" UNION ") +
                        part.arg(QStringLiteral("ClientName"), QStringLiteral("HY_JFAgioCardDetail")) +
                        QStringLiteral(" ORDER BY 1, 2, 9, 4"),
                    {{QStringLiteral("k"), key}});
}

// Code and group are matched together and both end dates count. OpLsh settles the order of
// complaints with the same CreateDate.
void ClientViewLogic::openComplaints(Dataset& complaints, const QString& key, const QString& from, const QString& to)
{
    complaints.setDb(&m_ctx.headOffice());
    complaints.open(QStringLiteral("SELECT * FROM Cs_ClientPlaintVisiter WHERE CardCode = :k AND CardGroupID = :g "
                                   "AND CreateDate BETWEEN :f AND :t ORDER BY CreateDate, OpLsh"),
                    range(key, QLatin1String(m_shape.group), from, to));
}

void ClientViewLogic::openExchanges(Dataset& exchanges, const QString& key, const QString& from, const QString& to)
{
    exchanges.setDb(&m_ctx.headOffice());
    exchanges.open(QStringLiteral("SELECT * FROM Cs_JiFenProductLog WHERE CardCode = :k AND CardGroupID = :g AND "
                                  "CreateDate BETWEEN :f AND :t ORDER BY CreateDate, OpLsh"),
                   range(key, QLatin1String(m_shape.group), from, to));
}

// SendDateTime carries a time, so the range is widened to whole days: an end day of 3 May becomes
// 3 May 24:00. With the bare date, a message sent at 18:20 that day would be missed.
void ClientViewLogic::openSent(Dataset& sent, const QString& key, const QString& from, const QString& to)
{
    sent.setDb(&m_ctx.branch());
    sent.open(QStringLiteral("SELECT ShortMsg, SendDateTime, SendOperator FROM Sms_SendLog WHERE CardCode = :k AND "
                             "CardGroupID = :g AND SendDateTime BETWEEN :f AND :t ORDER BY SendDateTime, OpLsh"),
              range(key, QLatin1String(m_shape.group), from + QStringLiteral(" 00:00"), to + QStringLiteral(" 24:00")));
}

void ClientViewLogic::openReceived(Dataset& received, const QString& key, const QString& from, const QString& to)
{
    received.setDb(&m_ctx.branch());
    received.open(QStringLiteral("SELECT ShortMsg, CreateDateTime, Operator FROM Sms_ReceiveLog WHERE CardCode = :k "
                                 "AND CardGroupID = :g AND SendDateTime BETWEEN :f AND :t ORDER BY SendDateTime, "
                                 "OpLsh"),
                  range(key, QLatin1String(m_shape.group), from + QStringLiteral(" 00:00"),
                        to + QStringLiteral(" 24:00")));
}

// An id without a type gives an empty string, since an invalid value converts to one.
QString ClientViewLogic::callingCardTypeName(const QString& typeId)
{
    return m_ctx.headOffice()
        .scalar(QStringLiteral("SELECT CallingCardTypeName FROM HY_CallingCardType WHERE CallingCardTypeID = :t"),
                {{QStringLiteral("t"), typeId}})
        .toString();
}

} // namespace korvane::memberdesk
