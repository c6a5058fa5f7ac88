/*
 * Looks cards up and changes their passwords through one table of names per card kind, so the same
 * SQL text serves all four kinds. tableOf picks the entry, dbOf the connection, and search turns
 * the first matching row into caption and value lines. A password change passes through
 * ChangeCardPassword, which finds the card by CardRules, checks the old password and writes the
 * new hash conditionally. Fingerprints are matched here one template at a time against candidates
 * from CheckByCardLogic.
 */
#include "FindCardLogic.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "db/Money.h"
#include "devices/Fingerprint.h"
#include "frontdesk/checkout/CheckByCardLogic.h"
#include "services/CardRules.h"
#include "services/PasswordHash.h"

#include <QSqlRecord>

namespace korvane::memberdesk {

namespace {

// Table and column names cannot be bound as SQL parameters, so they are inserted into the
// statement text. They must therefore remain constants from this file and not come from input; the
// typed number is bound as a value.
struct KindTable {
    const char* table;
    const char* key;
    const char* face;
    const char* password; // empty: no password change
    // Shown lines: caption and column ("" shows the caption alone).
    QList<std::pair<const char*, const char*>> lines;
};

// The entries are built at the first call and live as long as the program, so the returned
// reference stays valid. Staff is returned after the switch, which also covers a value outside the
// enum.
const KindTable& tableOf(LookupKind kind)
{
    static const KindTable member{"HY_Member", "MemberID", "CardName", "MemberPassword",
                                  {{"  发 卡 店:", "HotelID"}, {"  卡 类 型:", "CardTypeName"},
                                   {"  持 卡 人:", "MemberName"}, {"  发卡日期:", "CreateDate"},
                                   {"  卡中积分:", "JiFen"}, {"  卡折扣率:", "AgioRate"},
                                   {"  卡中余额:", "SumMoney"}, {"  有效日期:", "EndDate"}}};
    static const KindTable count{"HY_JiCiCardDetail", "CardCode", "CardName", "CardPassword",
                                 {{"  发 卡 店:", "HotelID"}, {"  卡 类 型:", "CardTypeName"},
                                  {"  持 卡 人:", "ClientName"}, {"  发卡日期:", "CreateDate"},
                                  {"  卡中积分:", "JiFen"}, {"  卡折扣率:", "AgioRate"},
                                  {"  卡中次数:", "CanXfTimes"}, {"  有效日期:", "EndDate"}}};
    static const KindTable points{"HY_JFAgioCardDetail", "CardCode", "CardName", "",
                                  {{"  卡 类 型:", "CardTypeName"}, {"  持 卡 人:", "ClientName"},
                                   {"  发卡日期:", "CreateDate"}, {"  卡中积分:", "JiFen"},
                                   {"  卡折扣率:", "AgioRate"}}};
    static const KindTable staff{"HR_Employe", "EmployeSN", "ShiftCardCode", "",
                                 {{"  卡 类 型:员工卡", ""}, {"  持 卡 人:", "EmployeName"},
                                  {"  卡中金额:", "ShiftCardMoney"}}};
    switch (kind) {
    case LookupKind::Member:
        return member;
    case LookupKind::JiCiCard:
        return count;
    case LookupKind::JiFenCard:
        return points;
    case LookupKind::Staff:
        break;
    }
    return staff;
}

// Figures as the desk reads them: money with two decimals, counts and rates without
// trailing zeros.
QString figure(const QString& column, const QVariant& v)
{
    if (column == u"SumMoney" || column == u"ShiftCardMoney")
        return Money::fromVariant(v).toString(2);
    if (column == u"JiFen" || column == u"AgioRate" || column == u"CanXfTimes") {
        // Four decimals are written and then cut back: 12.5 goes from 12.5000 to 12.5, and 100
        // from 100.0000 through 100. to 100. The test for a point ends the loop there, so the
        // zeros of 100 itself survive.
        QString s = Money::fromVariant(v).toString(4);
        while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
            s.chop(1);
        return s;
    }
    return v.toString();
}

Db& dbOf(AppContext& ctx, LookupKind kind)
{
    // Staff records are kept in the branch database, the three customer card kinds at the head
    // office.
    return kind == LookupKind::Staff ? ctx.branch() : ctx.headOffice();
}

// The stored credential against the typed text: a hash is verified; a plain value left
// by an earlier installation is compared as it stands.
bool passwordMatches(const QString& stored, const QString& typed)
{
    return passwords::isHashed(stored) ? passwords::verifyHash(stored, typed) : stored == typed;
}

} // namespace

FindCardLogic::FindCardLogic(AppContext& ctx) : m_ctx(ctx) {}

FoundCard FindCardLogic::search(LookupKind kind, const QString& number)
{
    const KindTable& t = tableOf(kind);
    // The number is compared with both the face and the key column, exactly as typed. When it fits
    // several rows, the sort by key makes the choice repeatable: the lowest key is shown.
    // ChangeCardPassword is stricter and refuses such a number.
    QSqlQuery q = dbOf(m_ctx, kind).query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = :n OR %3 = :n ORDER BY %3")
            .arg(QLatin1String(t.table), QLatin1String(t.face), QLatin1String(t.key)),
        {{QStringLiteral("n"), number}});
    FoundCard out;
    if (!q.next())
        return out;
    out.found = true;
    out.key = q.value(QLatin1String(t.key)).toString();
    for (const auto& [caption, column] : t.lines) {
        const QString c = QLatin1String(column);
        // A caption without a column already carries its value, as the staff card type does, so no
        // field is read for it.
        out.lines << QString::fromUtf8(caption) + (c.isEmpty() ? QString() : figure(c, q.value(c)));
        // The blank line spaces the display, so the eight entries of a stored-value card give
        // sixteen lines.
        out.lines << QString();
    }
    return out;
}

PasswordChange FindCardLogic::changePassword(LookupKind kind, const QString& number, const QString& oldPassword,
                                             const QString& newPassword, const QString& confirmation,
                                             QString* ambiguous)
{
    return ChangeCardPassword(m_ctx.headOffice(), kind, number, oldPassword, newPassword, confirmation,
                              ambiguous);
}

PasswordChange ChangeCardPassword(Db& ho, LookupKind kind, const QString& number, const QString& oldPassword,
                                  const QString& newPassword, const QString& confirmation, QString* ambiguous)
{
    const KindTable& t = tableOf(kind);
    // Points and staff cards have no password column and stop here. That leaves two kinds, which
    // is why the choice between IdCard and JiCiCard below is complete.
    if (QLatin1String(t.password).isEmpty())
        return PasswordChange::NoCard;
    // The password belongs to one card: a number that is one card's face and another's
    // chip, or a face two cards share, changes none of them.
    const QList<CardRecord> cards = FindCardsByNumber(
        ho, QLatin1String(kind == LookupKind::Member ? cardkind::IdCard : cardkind::JiCiCard), number);
    if (cards.isEmpty())
        return PasswordChange::NoCard;
    if (cards.size() > 1) {
        if (ambiguous)
            *ambiguous = AmbiguousCardsText(cards);
        return PasswordChange::Ambiguous;
    }
    const QString key = cards.first().text(t.key);
    // The stored text is kept as read, since it serves twice: for checking the old password and as
    // the condition of the update.
    const QString stored = cards.first().text(t.password);
    if (!passwordMatches(stored, oldPassword))
        return PasswordChange::WrongOld;
    // The old password has been verified by now, so a wrong one is reported before any complaint
    // about the new one. Two empty new passwords agree with each other and are caught by the next
    // check. Blanks around a new password are dropped, here and before hashing.
    if (newPassword.trimmed() != confirmation.trimmed())
        return PasswordChange::Mismatch;
    if (newPassword.trimmed().isEmpty())
        return PasswordChange::EmptyNew;
    // The confirmation column follows, so the card record keeps one password.
    const int n = ho.exec(QStringLiteral("UPDATE %1 SET %2 = :h, RepeatPassword = :h, isTransfer = 'n', "
                                         "isBackup = 'n' WHERE %3 = :k AND COALESCE(%2, '') = :old")
                              .arg(QLatin1String(t.table), QLatin1String(t.password), QLatin1String(t.key)),
                          {{QStringLiteral("h"), passwords::hash(newPassword.trimmed())},
                           {QStringLiteral("k"), key},
                           {QStringLiteral("old"), stored}});
    // No row is updated when the stored password changed after it was read, and that is reported
    // as a wrong old password. COALESCE lets a card with a NULL password compare as empty text,
    // since NULL equals nothing in SQL.
    return n == 1 ? PasswordChange::Changed : PasswordChange::WrongOld;
}

// Candidates and their templates are tried in the order fingerCandidates returns them, and the
// first one the engine accepts ends the search. An unknown finger costs one verify call for each
// stored template.
QString FindCardLogic::memberOfFinger(FingerprintEngine& engine, const QString& captured)
{
    CheckByCardLogic cards(m_ctx);
    for (const FingerCandidate& c : cards.fingerCandidates(QStringLiteral("k"), QString()))
        for (const QString& t : c.templates)
            if (engine.verify(t, captured))
                return c.memberId;
    return {};
}

} // namespace korvane::memberdesk
