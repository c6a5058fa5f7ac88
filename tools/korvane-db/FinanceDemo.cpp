/*
 * Fills the finance tables of a demo database in an order set by references: lookup rows first,
 * then documents that repeat the ids and names of those lookups. Each document is inserted as
 * status 'n', and those flagged as executed are then handed to ExecuteFinanceDocument under their
 * serial number. Dates count back from the given day, so the data looks recent whenever it is
 * loaded. A document that fails to execute throws DbError and ends the load at that point.
 */
#include "FinanceDemo.h"

#include "backoffice/finance/FinanceDocument.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "services/CardPosting.h"
#include "services/SerialNumbers.h"

namespace korvane {

namespace {

// Year-first, zero-padded text sorts in date order when compared as a string. An invalid date
// gives an empty string.
QString isoDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Only the subject and client inserts skip rows that are already there. The phrases, document
// types and payment kinds are inserted plainly, so the load expects tables without them.
void loadFinanceDemoRows(Db& db, const QString& root, const QDate& today)
{
    // The SQL literals hold Chinese text in narrow strings, so they are decoded as UTF-8 before
    // they reach the database.
    const auto run = [&db](const char* sql, const Params& p = {}) { db.exec(QString::fromUtf8(sql), p); };
    // Ids grow by four digits per level: '00010001' is the first child of '0001'. The documents
    // below point at the eight-digit leaves.
    run("INSERT INTO CW_zhaiYaoBiao (ZhaiYaoID, ZhaiYaoName) VALUES ('0001', '日常收支'),"
        " ('00010001', '场地出租'), ('00010002', '废品变卖'), ('00010003', '水电费'),"
        " ('0002', '往来款项'), ('00020001', '预付货款'), ('00020002', '预收团体款'),"
        " ('0003', '员工事务'), ('00030001', '备用金借支')");
    // The tree id follows the same four-digit levels, with '0005' as a branch (isLastNode 'n') and
    // its children as leaves. Documents store the tree id in their KeMuID column, so rent income
    // is '00050001' there and not '501'.
    run("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES"
        " ('0005', '5', '其他收支', 'in', 'n', 'n'), ('00050001', '501', '场地租金收入', 'in', 'y', 'n'),"
        " ('00050002', '502', '废品收入', 'in', 'y', 'n'), ('00050003', '503', '水电费', 'out', 'y', 'n'),"
        " ('00050004', '504', '往来预付', 'out', 'y', 'n'), ('00050005', '505', '往来预收', 'in', 'y', 'n')"
        " ON CONFLICT (KeMuTreeID) DO NOTHING");
    // JYSR is stopped and no document below uses it. CGYFK, CKYSK and YGJK are used below but not
    // added here.
    run("INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem, Memo)"
        " VALUES ('QTSR', '其他收入', 20, 'n', 'n', '场地出租、废品等'),"
        " ('QTZC', '其他支出', 21, 'n', 'n', '水电、杂费'), ('JYSR', '旧业务收入', 22, 'y', 'n', '已停用')");
    run("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, MokuanID,"
        " IsSystem, isStop, Memo) VALUES ('WeiXin', '微信支付', 10, 1, 'Bam', 'n', 'n', '扫码收款'),"
        " ('ZhiFuBao', '支付宝', 11, 1, 'Bam', 'n', 'n', '扫码收款')");
    // Both CKYSK documents name KH001 and repeat this client name, so the texts must stay equal. A
    // client already stored under that id keeps its own values.
    run("INSERT INTO CK_Client (ClientID, HotelID, ClientName, Phone, Address, NowMoney) VALUES"
        " ('KH001', :h, '东湖会展中心', '0571-86001234', '杭州市东湖路1号', 6800)"
        " ON CONFLICT (ClientID) DO NOTHING",
        {{"h", root}});
    // The lowest provider id serves as counterpart of the purchase prepayment. With no provider
    // the id is empty and that document is left out.
    const QString provider =
        db.scalar(QStringLiteral("SELECT ProviderID FROM CK_Provider ORDER BY ProviderID LIMIT 1")).toString();
    const QString providerName =
        db.scalar(QStringLiteral("SELECT ProviderName FROM CK_Provider WHERE ProviderID = :p"),
                  {{QStringLiteral("p"), provider}})
            .toString();
    const QString hotelName =
        db.scalar(QStringLiteral("SELECT HotelName FROM HR_Corp WHERE HotelID = :h"),
                  {{QStringLiteral("h"), root}})
            .toString();
    const QString cash = QStringLiteral("080000001");

    // The strings are borrowed UTF-8 pointers, so whatever they point to must outlive the table.
    struct Doc {
        // Subtracted from today: with today on the 28th, 27 lands on the 1st of the same month.
        int daysAgo;
        const char *type, *typeName, *account, *accountName, *checkType, *checkTypeName;
        const char *keMu, *keMuName, *zhaiYao, *zhaiYaoName;
        int amount;
        const char *clientId, *clientName, *memo;
        bool executed;
    };
    // Named variables keep these bytes alive for the whole loop. Calling constData() on a
    // temporary would leave the table with dangling pointers.
    const QByteArray prov = provider.toUtf8(), provName = providerName.toUtf8();
    // Oldest first, so serial numbers are drawn in date order. The four oldest are executed and
    // the last three stay drafts.
    const Doc docs[] = {
        {27, "QTSR", "其他收入", "080000001", "前台现金", "XianJin", "现金", "00050001", "场地租金收入",
         "00010001", "场地出租", 3000, "", "", "大堂展位出租", true},
        {22, "CGYFK", "采购预付款", "080000002", "工商银行", "XianJin", "现金", "00050004", "往来预付",
         "00020001", "预付货款", 5000, prov.constData(), provName.constData(), "春节备货预付", true},
        {18, "QTZC", "其他支出", "080000002", "工商银行", "WeiXin", "微信支付", "00050003", "水电费",
         "00010003", "水电费", 1860, "", "", "上月水电", true},
        {12, "CKYSK", "销售预收款", "080000002", "工商银行", "ZhiFuBao", "支付宝", "00050005", "往来预收",
         "00020002", "预收团体款", 4200, "KH001", "东湖会展中心", "年会团体预收", true},
        {6, "QTSR", "其他收入", "080000001", "前台现金", "XianJin", "现金", "00050002", "废品收入",
         "00010002", "废品变卖", 260, "", "", "纸箱变卖", false},
        {2, "QTZC", "其他支出", "080000001", "前台现金", "XianJin", "现金", "00050003", "水电费",
         "00010003", "水电费", 320, "", "", "桶装水", false},
        {1, "CKYSK", "销售预收款", "080000002", "工商银行", "WeiXin", "微信支付", "00050005", "往来预收",
         "00020002", "预收团体款", 1500, "KH001", "东湖会展中心", "追加预收", false},
    };
    const QString op = QStringLiteral("系统管理员");
    CardPosting cards;
    // The execution time is 10:30 on the document's own day, not the present moment, so the
    // booking falls on the same day as the document.
    const auto execute = [&](const QString& billId, const QDate& when, bool counterpart) {
        const ExecuteOutcome out = ExecuteFinanceDocument(
            db, db, cards, billId, {root, hotelName, op, QDateTime(when, QTime(10, 30))}, counterpart);
        // Rows inserted before the failure are not undone here; that is left to the caller.
        if (!out.ok())
            throw DbError(QStringLiteral("demo finance document %1 not executed: %2").arg(billId, out.error));
    };
    for (const Doc& d : docs) {
        // The QByteArray makes this a comparison of text; two bare const char pointers would
        // compare addresses. The check comes before nextSerial, so a skipped document uses up no
        // number.
        if (QByteArray(d.type) == "CGYFK" && provider.isEmpty())
            continue;
        const QDate when = today.addDays(-d.daysAgo);
        const QString billId = nextSerial(db, root, when, 4);
        // Executed documents also start as 'n', because the change of state belongs to
        // ExecuteFinanceDocument. One :op value fills operator, auditor and assessor, and one :d
        // fills both dates.
        db.exec(QStringLiteral(
                    "INSERT INTO CW_InOutRec (BillID, HotelID, HotelName, CreateDate, InOutTypeID,"
                    " InOutTypeName, AccountID, AccountName, CheckTypeID, CheckTypeName, KeMuID, KeMuName,"
                    " ZhaiYaoID, ZhaiYaoName, SumMoney, ClientID, ClientName, YSDH, Operator, Auditor,"
                    " Assessor, AuditDate, Status, Memo) VALUES (:b, :h, :hn, :d, :t, :tn, :a, :an, :c,"
                    " :cn, :k, :kn, :z, :zn, :s, :ci, :cin, '', :op, :op, :op, :d, 'n', :m)"),
                {{"b", billId}, {"h", root}, {"hn", hotelName}, {"d", isoDay(when)},
                 {"t", QString::fromUtf8(d.type)}, {"tn", QString::fromUtf8(d.typeName)},
                 {"a", QString::fromUtf8(d.account)}, {"an", QString::fromUtf8(d.accountName)},
                 {"c", QString::fromUtf8(d.checkType)}, {"cn", QString::fromUtf8(d.checkTypeName)},
                 {"k", QString::fromUtf8(d.keMu)}, {"kn", QString::fromUtf8(d.keMuName)},
                 {"z", QString::fromUtf8(d.zhaiYao)}, {"zn", QString::fromUtf8(d.zhaiYaoName)},
                 {"s", d.amount}, {"ci", QString::fromUtf8(d.clientId)},
                 {"cin", QString::fromUtf8(d.clientName)}, {"op", op}, {"m", QString::fromUtf8(d.memo)}});
        // Must follow the insert, since the execution is told only the bill id and not the
        // document's contents.
        if (d.executed)
            execute(billId, when, true);
    }
    // Two staff loans from the cash box, one executed, one waiting for its audit.
    const struct {
        int daysAgo;
        const char *sn, *memo;
        int amount;
        bool executed;
    } loans[] = {{15, "1003", "家中急用", 800, true}, {3, "2002", "预支房租", 1500, false}};
    for (const auto& l : loans) {
        // The name is read from the staff table and not written in the list, so a loan appears
        // only for an employee who exists. An unknown number skips the loan before a serial is
        // drawn.
        const QString name = db.scalar(QStringLiteral("SELECT EmployeName FROM HR_Employe WHERE EmployeSN = :sn"),
                                       {{QStringLiteral("sn"), QString::fromLatin1(l.sn)}})
                                 .toString();
        if (name.isEmpty())
            continue;
        const QDate when = today.addDays(-l.daysAgo);
        const QString billId = nextSerial(db, root, when, 4);
        // ClientID and ClientName carry the employee's number and name here. Type, subject and
        // phrase are the same for both loans and stand in the SQL; '00030001' appears twice, once
        // as subject and once as phrase, which are separate lists.
        db.exec(QStringLiteral(
                    "INSERT INTO CW_InOutRec (BillID, HotelID, HotelName, CreateDate, InOutTypeID,"
                    " InOutTypeName, InOutMode, AccountID, AccountName, CheckTypeID, CheckTypeName, KeMuID,"
                    " KeMuName, ZhaiYaoID, ZhaiYaoName, SumMoney, ClientID, ClientName, Operator, Auditor,"
                    " Assessor, AuditDate, Status, Memo) VALUES (:b, :h, :hn, :d, 'YGJK', '员工借款', 'out',"
                    " :a, '前台现金', 'XianJin', '现金', '00030001', '员工借款', '00030001', '备用金借支', :s,"
                    " :sn, :n, :op, :op, :op, :d, 'n', :m)"),
                {{"b", billId}, {"h", root}, {"hn", hotelName}, {"d", isoDay(when)}, {"a", cash},
                 {"s", l.amount}, {"sn", QString::fromLatin1(l.sn)}, {"n", name}, {"op", op},
                 {"m", QString::fromUtf8(l.memo)}});
        // The counterpart flag is false, unlike for the documents above: ClientID holds a staff
        // number, not a client or provider id.
        if (l.executed)
            execute(billId, when, false);
    }
}

} // namespace korvane
