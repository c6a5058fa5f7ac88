/*
 * Carries a CW_InOutRec document from a fresh row with defaults, through a saved draft, to its
 * execution, and fills the lists and the printed voucher from the same rows. The methods share the
 * current row of m_docs, a dataset the caller owns, so opening a month or a search also changes
 * what the document methods see. saveRefusal only reports and copyNames only fills the row; both
 * belong before postDraft or execute, which write it. The kind is fixed at construction and
 * selects defaults, checks and queries.
 */
#include "InOutRecLogic.h"

#include "app/AppContext.h"
#include "services/CardPosting.h"
#include "services/SerialNumbers.h"

namespace korvane::finance {

namespace {

// Zero-padded text, so the first seven characters of a stored CreateDate are its month: 2024-03-05
// gives 2024-03.
QString docDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Has to match SUBSTR(CreateDate, 1, 7) exactly. The padding makes text order equal date order,
// which the BETWEEN in searchLoans relies on: 2024-09 sorts before 2024-10.
QString docMonth(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM"));
}

// The statement must name its parameter :id and select the name as its value.
QString nameOf(Db& db, const QString& sql, const QString& id)
{
    return db.scalar(sql, {{QStringLiteral("id"), id}}).toString();
}

} // namespace

// The comparison is exact and case-sensitive. saveRefusal asks for a client name on these types
// alone.
bool HasCounterpart(const QString& typeId)
{
    return typeId == u"CGYFK" || typeId == u"CKYSK" || typeId == u"GZYSK";
}

// The ids come quoted and comma-separated because openLookups splices them straight into NOT IN
// (...); a new entry needs its own quotes. YGJK is among them, so the loan type is not offered as
// an ordinary document type.
QString TypesWrittenElsewhere()
{
    return QStringLiteral("'CGFK','CGTXK','CKSK','GZSK','IdCard','JiCiCard','XSTXK','YGJK','YGJC',"
                          "'TaoPiao','TaoQuan'");
}

InOutRecLogic::InOutRecLogic(AppContext& ctx, Dataset& documents, DocumentKind kind)
    : m_ctx(ctx), m_docs(documents), m_kind(kind)
{
    // A dataset that already has a connection or an update table keeps it, so a list and an editor
    // can work on one dataset without resetting each other.
    if (!m_docs.db())
        m_docs.setDb(&ctx.branch());
    // BillID is the key by which saved rows are found again.
    if (m_docs.updateTable().isEmpty())
        m_docs.setUpdateTarget(QStringLiteral("CW_InOutRec"), {QStringLiteral("BillID")});
    for (Dataset* d : {&qryAccount, &qryCheckType, &qryInOutType})
        d->setDb(&ctx.branch());
}

// Gives an empty string, not a null one, when the login query is closed or lacks the field, so the
// document columns and query parameters built from it hold text.
QString InOutRecLogic::login(const QString& field) const
{
    const Dataset& l = m_ctx.pubDm().qryLogin;
    const QString v = l.isOpen() && l.hasField(field) ? l.text(field) : QString();
    return v.isNull() ? QStringLiteral("") : v;
}

// Built anew on each call, so its time is the moment of that call: a document executed later than
// it was created gets a later stamp.
FinanceStamp InOutRecLogic::stamp() const
{
    return {login(QStringLiteral("HotelID")), login(QStringLiteral("HotelName")),
            login(QStringLiteral("EmployeName")), m_ctx.clock().now()};
}

void InOutRecLogic::openLookups()
{
    qryAccount.open(
        QStringLiteral("SELECT AccountID, AccountName FROM CW_Account ORDER BY AccountID"));
    // A loan has its type and payment kind set by NewFinanceDocument, so those two look-ups stay
    // closed.
    if (m_kind == DocumentKind::Loan)
        return;
    // Cash is named separately so that it is offered even where its IsSystem flag is not 'n'.
    qryCheckType.open(QStringLiteral(
        "SELECT CheckTypeID, CheckTypeName FROM CW_CheckoutType WHERE IsSystem = 'n' OR"
        " CheckTypeID = 'XianJin' ORDER BY ShowOrder, CheckTypeID"));
    qryInOutType.open(QStringLiteral("SELECT InOutTypeID, InOutTypeName FROM CW_InOutType WHERE"
                                     " InOutTypeID NOT IN (%1) AND isStop = 'n' ORDER BY ShowOrder,"
                                     " InOutTypeID")
                          .arg(TypesWrittenElsewhere()));
}

// Fills the row but does not post it; nothing of the document is in the table until postDraft or
// execute runs.
void InOutRecLogic::NewFinanceDocument()
{
    // Appending needs the table's columns; a condition that is never true opens them without
    // reading a row.
    if (!m_docs.isOpen())
        m_docs.open(QStringLiteral("SELECT * FROM CW_InOutRec WHERE 1 = 0"));
    // One stamp serves the whole row, so CreateDate and AuditDate fall on the same day even when
    // the clock passes midnight meanwhile.
    const FinanceStamp s = stamp();
    const QString today = docDay(s.when.date());
    const QString empty = QStringLiteral("");
    const bool loan = m_kind == DocumentKind::Loan;
    m_docs.append();
    // The number is given now, before the first save, because execute finds the document by it.
    // Unchosen text columns start as '' and the amount as 0, which saveRefusal turns down until
    // the operator fills them in. A loan starts with its type, payment kind, subject and direction
    // "out" already chosen.
    const QList<QPair<QString, QVariant>> values{
        {QStringLiteral("BillID"), NextSerialToday(m_ctx, s.hotelId)},
        {QStringLiteral("HotelID"), s.hotelId},
        {QStringLiteral("HotelName"), s.hotelName},
        {QStringLiteral("CreateDate"), today},
        {QStringLiteral("SumMoney"), 0},
        {QStringLiteral("Operator"), s.operatorName},
        {QStringLiteral("Auditor"), s.operatorName},
        {QStringLiteral("Assessor"), s.operatorName},
        {QStringLiteral("AuditDate"), today},
        {QStringLiteral("Status"), QStringLiteral("n")},
        {QStringLiteral("isBackup"), QStringLiteral("n")},
        {QStringLiteral("isTransfer"), QStringLiteral("n")},
        {QStringLiteral("YSDH"), empty},
        {QStringLiteral("ZhaiYaoID"), empty},
        {QStringLiteral("ZhaiYaoName"), empty},
        {QStringLiteral("Memo"), empty},
        {QStringLiteral("AccountID"), empty},
        {QStringLiteral("AccountName"), empty},
        {QStringLiteral("ClientID"), empty},
        {QStringLiteral("ClientName"), empty},
        {QStringLiteral("ClientLinkValue"), 0},
        {QStringLiteral("BkSumMoney"), 0},
        {QStringLiteral("InOutTypeID"), loan ? QStringLiteral("YGJK") : empty},
        {QStringLiteral("InOutTypeName"), loan ? QStringLiteral("员工借款") : empty},
        {QStringLiteral("CheckTypeID"), loan ? QStringLiteral("XianJin") : empty},
        {QStringLiteral("CheckTypeName"), loan ? QStringLiteral("现金") : empty},
        {QStringLiteral("KeMuID"), loan ? QStringLiteral("00030001") : empty},
        {QStringLiteral("KeMuName"), loan ? QStringLiteral("员工借款") : empty},
        {QStringLiteral("InOutMode"), loan ? QStringLiteral("out") : empty}};
    for (const auto& [field, value] : values)
        m_docs.setValue(field, value);
}

// False on an empty dataset, and for a status other than 'y'.
bool InOutRecLogic::executed() const
{
    return !m_docs.isEmpty() && m_docs.text(QStringLiteral("Status")) == u"y";
}

// Checks run from top to bottom and the first failure is returned, so their order is the order of
// the messages.
QString InOutRecLogic::saveRefusal() const
{
    // Spaces count as nothing entered.
    const auto blank = [this](const char* field) {
        return m_docs.text(QLatin1String(field)).trimmed().isEmpty();
    };
    // Null and zero both count as missing: 0.00 is refused, while -50.00 passes.
    const bool noAmount = m_docs.isNull(QStringLiteral("SumMoney")) ||
                          m_docs.money(QStringLiteral("SumMoney")).isZero();
    if (m_kind == DocumentKind::Loan) {
        if (blank("AccountID"))
            return QStringLiteral("请选择付款帐户!");
        if (blank("KeMuID"))
            return QStringLiteral("请选择科目!");
        // Both are required, since searchLoans matches an employee by either the number or the
        // name.
        if (blank("ClientID") || blank("ClientName"))
            return QStringLiteral("请选择员工!");
        if (noAmount)
            return QStringLiteral("请输入借款金额!");
        return {};
    }
    if (blank("AccountID"))
        return QStringLiteral("请选择收/付款去向!");
    if (blank("InOutTypeID"))
        return QStringLiteral("请选择单据类型!");
    if (blank("CheckTypeID"))
        return QStringLiteral("请选择收/付款方式!");
    if (blank("KeMuID"))
        return QStringLiteral("请选择科目!");
    // A negative amount is taken: it moves the balance the other way.
    if (noAmount)
        return QStringLiteral("请输入收/付款金额!");
    if (HasCounterpart(m_docs.text(QStringLiteral("InOutTypeID"))) && blank("ClientName"))
        return QStringLiteral("请选择往来单位!");
    return {};
}

// Stores the names beside the ids, so the document keeps them as they were when saved. The row is
// left in edit state for the caller to post.
void InOutRecLogic::copyNames()
{
    if (!m_docs.isEditing())
        m_docs.edit();
    Db& db = m_ctx.branch();
    m_docs.setValue(
        QStringLiteral("AccountName"),
        nameOf(db, QStringLiteral("SELECT AccountName FROM CW_Account WHERE AccountID = :id"),
               m_docs.text(QStringLiteral("AccountID"))));
    // The loan names are constants that match the defaults of NewFinanceDocument, so no table is
    // asked.
    if (m_kind == DocumentKind::Loan) {
        m_docs.setValue(QStringLiteral("InOutTypeName"), QStringLiteral("员工借款"));
        m_docs.setValue(QStringLiteral("CheckTypeName"), QStringLiteral("现金"));
        return;
    }
    m_docs.setValue(
        QStringLiteral("InOutTypeName"),
        nameOf(db, QStringLiteral("SELECT InOutTypeName FROM CW_InOutType WHERE InOutTypeID = :id"),
               m_docs.text(QStringLiteral("InOutTypeID"))));
    m_docs.setValue(
        QStringLiteral("CheckTypeName"),
        nameOf(db,
               QStringLiteral("SELECT CheckTypeName FROM CW_CheckoutType WHERE CheckTypeID = :id"),
               m_docs.text(QStringLiteral("CheckTypeID"))));
}

void InOutRecLogic::postDraft()
{
    // A row read after another station executed it is no draft to save.
    const QString readStatus =
        m_docs.isEditing() ? m_docs.pendingEdit()
                                 .original.value(m_docs.fieldIndex(QStringLiteral("Status")))
                                 .toString()
                           : m_docs.text(QStringLiteral("Status"));
    // A row under edit is judged by the status it was read with, not by what the edit buffer now
    // holds. A newly appended row has no earlier status and passes.
    if (m_docs.state() != Dataset::State::Insert && readStatus == u"y")
        throw DbError(QStringLiteral("finance document %1 is executed")
                          .arg(m_docs.text(QStringLiteral("BillID"))));
    if (!m_docs.isEditing())
        m_docs.edit();
    // Written with the status as read: a document executed meanwhile refuses the update.
    m_docs.setValue(QStringLiteral("Status"), QStringLiteral("n"));
    m_docs.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    m_docs.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    m_docs.post();
}

// The fallback replaces the dataset's statement with a single-document one, so a list that shares
// the dataset needs restore with its earlier View afterwards.
void InOutRecLogic::reread(const QString& billId)
{
    m_docs.refresh();
    // A document its list does not show (another type, or a list not yet read) stays the
    // editor's row on its own.
    if (!m_docs.locate(QStringLiteral("BillID"), billId))
        m_docs.open(QStringLiteral("SELECT * FROM CW_InOutRec WHERE BillID = :b"),
                    {{QStringLiteral("b"), billId}});
}

// Saves first, then executes by number, then reads the row back. A DbError from the save leaves
// before anything is executed.
ExecuteOutcome InOutRecLogic::execute(const QString& station)
{
    const QString billId = m_docs.text(QStringLiteral("BillID"));
    // What the execution posts is saved only while the row still holds it as read: the
    // columns are set again so the save's WHERE carries them.
    static const char* const shownColumns[] = {"SumMoney", "InOutTypeID", "AccountID", "KeMuID",
                                               "ClientID"};
    // A new row has no stored values to compare with, so only an existing one gets its columns set
    // again.
    if (m_docs.state() != Dataset::State::Insert) {
        if (!m_docs.isEditing())
            m_docs.edit();
        for (const char* c : shownColumns)
            m_docs.setValue(QLatin1String(c), m_docs.value(QLatin1String(c)));
    }
    postDraft();
    // Taken after the post, so these are the values just saved.
    const DraftAsShown shown{
        m_docs.money(QStringLiteral("SumMoney")), m_docs.text(QStringLiteral("InOutTypeID")),
        m_docs.text(QStringLiteral("AccountID")), m_docs.text(QStringLiteral("KeMuID")),
        m_docs.text(QStringLiteral("ClientID"))};
    const bool counterpart = m_kind == DocumentKind::InOut;
    // Only an ordinary document of type GZYSK needs the head-office database; a loan never does.
    const bool viaHeadOffice =
        counterpart && m_docs.text(QStringLiteral("InOutTypeID")) == u"GZYSK";
    // The draft is already posted here, so a failed connection leaves it saved with status 'n' and
    // not executed.
    if (viaHeadOffice && !m_ctx.pubDm().openHeadOffice())
        return {ExecuteResult::Failed, QStringLiteral("head-office database not reachable")};
    CardPosting cards;
    const ExecuteOutcome out = ExecuteFinanceDocument(m_ctx.branch(), m_ctx.headOffice(), cards,
                                                      billId, stamp(), counterpart, station, shown);
    // The execution works on the database and not on this dataset, so the row in memory is out of
    // date until it is read again.
    reread(billId);
    return out;
}

// An empty statement means the list had not been opened when the view was taken, and the current
// rows stay.
void InOutRecLogic::restore(const View& v)
{
    if (v.sql.isEmpty())
        return;
    // Read before closing, as the current row is gone afterwards; it puts the cursor back on the
    // same document.
    const QString billId = m_docs.text(QStringLiteral("BillID"));
    m_docs.close();
    m_docs.open(v.sql, v.params);
    m_docs.locate(QStringLiteral("BillID"), billId);
}

QString InOutRecLogic::deleteRefusal() const
{
    return executed() ? QStringLiteral("已经执行,不能删除!") : QString();
}

// The branch is matched as a prefix, so 01 also lists documents of 0102. For loans typeId is
// ignored and YGJK used.
void InOutRecLogic::openMonth(const QString& typeId, const QDate& d)
{
    m_docs.close();
    m_docs.open(
        QStringLiteral("SELECT * FROM CW_InOutRec WHERE HotelID LIKE :h AND InOutTypeID = :t"
                       " AND SUBSTR(CreateDate, 1, 7) = :m ORDER BY CreateDate, BillID"),
        {{QStringLiteral("h"), login(QStringLiteral("HotelID")) + u'%'},
         {QStringLiteral("t"), m_kind == DocumentKind::Loan ? QStringLiteral("YGJK") : typeId},
         {QStringLiteral("m"), docMonth(d)}});
}

// Works in whole months: from 2024-03-20 to 2024-04-02 lists everything from the first of March to
// the end of April. A start month after the end month finds nothing.
void InOutRecLogic::searchLoans(const QDate& from, const QDate& to, const QString& employee)
{
    Params p{{QStringLiteral("h"), login(QStringLiteral("HotelID")) + u'%'},
             {QStringLiteral("a"), docMonth(from)},
             {QStringLiteral("b"), docMonth(to)}};
    QString sql = QStringLiteral("SELECT * FROM CW_InOutRec WHERE HotelID LIKE :h AND InOutTypeID ="
                                 " 'YGJK' AND SUBSTR(CreateDate, 1, 7) BETWEEN :a AND :b");
    // The condition and its parameter are added together, so the statement never names :e without
    // a value. The match is on the full number or name, not on a part.
    if (!employee.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND (ClientID = :e OR ClientName = :e)");
        p.insert(QStringLiteral("e"), employee.trimmed());
    }
    m_docs.close();
    m_docs.open(sql + QStringLiteral(" ORDER BY CreateDate, BillID"), p);
}

// Only builds the job; printing is left to the caller. The three names come in as arguments, the
// other values from the current row.
TicketJob InOutRecLogic::voucher(const QString& typeName, const QString& checkTypeName,
                                 const QString& accountName) const
{
    const auto f = [this](const char* field) { return m_docs.text(QLatin1String(field)); };
    const QString hotel = m_ctx.cyDm().qrySys_System.isOpen()
                              ? m_ctx.cyDm().qrySys_System.text(QStringLiteral("HotelName"))
                              : QString();
    const QString amount = m_docs.money(QStringLiteral("SumMoney")).toString(2);
    const bool loan = m_kind == DocumentKind::Loan;
    QStringList body{QStringLiteral("流水单号:") + f("BillID"),
                     QStringLiteral("原始单号:") + f("YSDH")};
    // A loan is printed with cash as a fixed text, so checkTypeName and typeName go unused.
    if (loan)
        body << QStringLiteral("借款金额:") + amount << QStringLiteral("结算方式:现金")
             << QStringLiteral("支出帐户:") + accountName
             << QStringLiteral("员工姓名:") + f("ClientName");
    else
        body << QStringLiteral("单据类型:") + typeName << QStringLiteral("收支金额:") + amount
             << QStringLiteral("结算方式:") + checkTypeName
             << QStringLiteral("收支帐户:") + accountName
             << QStringLiteral("往来单位:") + f("ClientName");
    body << QStringLiteral("操 作 员:") + f("Operator")
         << QStringLiteral("审 核 员:") + f("Assessor")
         << QStringLiteral("经 手 人:") + f("Auditor");
    TicketJob job;
    job.title = loan ? QStringLiteral("员工借款凭证") : QStringLiteral("业务收支凭证");
    job.bold = true;
    job.bodyPointSize = 12;
    job.evenRows = true;
    job.leftMargin = 10;
    job.lines.append({0, 13, QStringLiteral("  ") + hotel});
    job.lines.append({2, 12, QStringLiteral("  ") + job.title});
    job.lines.append({4, 0, QString(52, u'-')});
    // The heading takes rows 0, 2 and 4, and the body follows on every second row: the nine lines
    // of a loan end on row 22, the ten of an ordinary document on row 24.
    int row = 6;
    for (const QString& line : body) {
        job.lines.append({row, 0, line});
        row += 2;
    }
    return job;
}

} // namespace korvane::finance
