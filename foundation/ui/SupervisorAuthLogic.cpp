/*
 * Decides who may approve an operation. An operation code is looked up in a fixed table of SQL
 * conditions, openCandidates loads the active accounts that meet it, and findApprover searches
 * those rows by number and password. The dataset's current row is the shared result: a match
 * leaves it on the approver for the caller to read. TakeOverLogin works on a different dataset,
 * the program's login.
 */
#include "SupervisorAuthLogic.h"

#include "LoginLookup.h"
#include "db/Dataset.h"
#include "services/OperatorPassword.h"

namespace korvane {

namespace {

// Pairs an operation code with the condition an account must meet to approve it.
struct AuditAuthority {
    const char* code;
    // fixed SQL fragments only; nothing typed reaches them
    const char* condition;
};

// An empty condition admits every account that is not stopped, as for ScreenSet. An isNorAudit of
// s is enough for ItemCancel but not for BillCancel, which takes only y.
constexpr AuditAuthority kAuditAuthorities[] = {
    {"ScreenSet", ""},
    {"ChangeTime", "A.isChangeTime = 'y'"},
    {"ChangeNumber", "A.XdhChangeItemNumber = 'y'"},
    {"ItemCancel", "A.isNorAudit IN ('y', 's')"},
    {"BillCancel", "A.isNorAudit = 'y'"},
    {"GuaZhang", "A.isKeyAudit = 'y'"},
    {"QianDan", "A.isKeyAudit = 'y'"},
    {"JinLiCan", "A.isKeyAudit = 'y'"},
    {"PaoDan", "A.isKeyAudit = 'y'"},
    {"PaiZhong", "A.isZhongFang = 'y'"},
    {"ChangeWaiter", "A.isZhongFang = 'y'"},
    {"AgioRate", "A.isAgioAudit = 'y'"},
    {"GiveItem", "A.isGiveItemAudit = 'y'"},
    {"ChangeBanCi", "A.isChangBanCiAudit = 'y'"},
    {"ReCheckout", "A.ReCheckout = 'y'"},
    {"SubToAgio", "A.SubToAgio = 'y'"},
    {"CardAudit", "A.isCardTimesAuit = 'y'"},
    // cash paid out of the till as commission: the approvers of money leaving it
    {"RakeOff", "A.isKeyAudit = 'y'"},
};

// Compares whole numbers without regard to case and trims neither side, so a1 matches A1 but not
// A1 followed by a space.
bool sameNumber(const QString& stored, const QString& typed)
{
    return stored.compare(typed, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList SupervisorAuthLogic::operationCodes()
{
    QStringList codes;
    for (const AuditAuthority& a : kAuditAuthorities)
        codes << QString::fromLatin1(a.code);
    return codes;
}

// The return value tells whether the code is known. An empty condition does not, because ScreenSet
// is known and has one. The condition pointer may be null when only that answer is wanted.
bool SupervisorAuthLogic::authorityCondition(const QString& code, QString* condition)
{
    for (const AuditAuthority& a : kAuditAuthorities) {
        if (code == QLatin1String(a.code)) {
            if (condition)
                *condition = QString::fromLatin1(a.condition);
            return true;
        }
    }
    return false;
}

bool SupervisorAuthLogic::isReasonCode(const QString& code)
{
    return code == u"ItemCancel" || code == u"BillCancel" || code == u"GiveItem";
}

void SupervisorAuthLogic::openCandidates(const QString& code)
{
    QString condition;
    // An unknown code must open no rows. Left empty, the condition would be skipped by
    // openAccounts and every active account would become a candidate.
    if (!authorityCondition(code, &condition))
        condition = QStringLiteral("1 = 0");
    openAccounts(m_qry, condition, QStringLiteral("A.OpLsh"));
}

// Both strings are pasted into the statement, so they must be fixed SQL and never typed text. A
// condition with a top-level OR needs its own parentheses, or it would escape the isStop test. The
// left join keeps accounts that have no HR_Corp row.
void SupervisorAuthLogic::openAccounts(Dataset& qry, const QString& condition,
                                       const QString& orderBy)
{
    QString sql = QStringLiteral("SELECT A.*, B.HotelName, B.HotelHpCode FROM Sys_Account A"
                                 " LEFT JOIN HR_Corp B ON B.HotelID = A.HotelID"
                                 " WHERE A.isStop = 'n'");
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition;
    sql += QStringLiteral(" ORDER BY ") + orderBy;
    qry.close();
    qry.open(sql);
}

// Searches all rows by AuditKaHao before any by EmployeSN. If row 0 has EmployeSN 12 and row 3 has
// AuditKaHao 12, typing 12 gives row 3. A miss returns -1 and leaves the current row where it was.
int SupervisorAuthLogic::locateByNumber(const QString& number)
{
    for (const char* field : {"AuditKaHao", "EmployeSN"}) {
        for (int r = 0; r < m_qry.rowCount(); ++r) {
            if (sameNumber(m_qry.valueAt(r, QString::fromLatin1(field)).toString(), number)) {
                m_qry.setRow(r);
                return r;
            }
        }
    }
    return -1;
}

// Uses the current row as a cursor, so it points to the approver only after Approved; after
// NotFound it may rest on some other candidate. Without a password the answer is never Approved.
SupervisorAuthLogic::Match SupervisorAuthLogic::findApprover(const QString& number,
                                                             const QString& password)
{
    // An empty number would equal the blank number of an account that has none.
    if (number.isEmpty())
        return Match::NotFound;
    if (!password.isEmpty()) {
        // Several accounts may share a number, so a wrong password moves on to the next match. If
        // rows 1 and 4 both carry 12 and the password fits only row 4, row 4 approves.
        for (const char* field : {"AuditKaHao", "EmployeSN"}) {
            for (int r = 0; r < m_qry.rowCount(); ++r) {
                if (!sameNumber(m_qry.valueAt(r, QString::fromLatin1(field)).toString(), number))
                    continue;
                // The password check is given the dataset and no row index, so the row has to be
                // current first.
                m_qry.setRow(r);
                if (CheckOperatorPassword(*m_qry.db(), m_qry, password))
                    return Match::Approved;
            }
        }
        // Nobody matched, so this second pass only picks the refusal: NoPassword if an account
        // with this number has no password set, otherwise NotFound.
        for (int r = 0; r < m_qry.rowCount(); ++r) {
            const bool named =
                sameNumber(m_qry.valueAt(r, QStringLiteral("AuditKaHao")).toString(), number) ||
                sameNumber(m_qry.valueAt(r, QStringLiteral("EmployeSN")).toString(), number);
            if (!named)
                continue;
            m_qry.setRow(r);
            if (OperatorHasNoPassword(m_qry))
                return Match::NoPassword;
        }
        return Match::NotFound;
    }
    if (locateByNumber(number) < 0)
        return Match::NotFound;
    return OperatorHasNoPassword(m_qry) ? Match::NoPassword : Match::NeedPassword;
}

// First tries the ordinary login lookup with what was typed, then checks by key that the approver
// is among the rows it found. Numbers need not be unique, so the key decides; if it is absent, the
// approver's row is opened directly by OpLsh.
void SupervisorAuthLogic::TakeOverLogin(Dataset& qryLogin, const QString& number,
                                        const QString& password, const QString& approverKey)
{
    LoginLookup lookup(qryLogin);
    lookup.find(number, password);
    if (qryLogin.isOpen() && qryLogin.locate(QStringLiteral("OpLsh"), approverKey))
        return;
    // An approver found by an empty password the login would not take still takes over.
    qryLogin.open(QStringLiteral("SELECT A.*, B.HotelName, B.HotelHpCode FROM Sys_Account A"
                                 " LEFT JOIN HR_Corp B ON B.HotelID = A.HotelID"
                                 " WHERE A.OpLsh = :OpLsh"),
                  {{QStringLiteral("OpLsh"), approverKey}});
}

} // namespace korvane
