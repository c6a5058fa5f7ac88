/*
 * Stored-value cards and attached cards are listed, created, saved and deleted here through
 * datasets that the caller owns. Both kinds save through SaveCardRow, which writes the card row, a
 * change of points and the pictures in one transaction; each class adds its own checks and
 * follow-up work as steps that run inside it. A card dataset and its picture dataset must both be
 * open on a row before a save, the latter through OpenCardImage. Refusals come back as outcomes,
 * other database errors as exceptions.
 */
#include "StoredCardLogic.h"

#include "backoffice/config/ConfigRows.h"
#include "services/CardRules.h"
#include "services/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace korvane::members {

namespace {

// PreIssueLogic.cpp marks its ledger rows with the same text; activatePreIssued depends on the two
// being equal.
const QString kBackOfficeShift = QStringLiteral("后台");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file is raised as a DbError, so that during a save it takes the same way out
    // as a failed statement and the card is not saved without its picture.
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("picture file %1 cannot be read: %2").arg(path, f.errorString()));
    return f.readAll();
}

// Puts the picture changes into the (edited) picture row.
void applyPictures(Dataset& image, const CardPictures& p)
{
    // Clearing wins over a chosen file, and with neither the stored picture stays. The cleared
    // value is a null of byte array type, not an empty picture.
    if (p.clearPhoto)
        image.setValue(QStringLiteral("PhotoImg"), QVariant(QMetaType::fromType<QByteArray>()));
    else if (!p.photoFile.isEmpty())
        image.setValue(QStringLiteral("PhotoImg"), readFile(p.photoFile));
    if (p.clearSignature)
        image.setValue(QStringLiteral("UnderWriteImg"), QVariant(QMetaType::fromType<QByteArray>()));
    else if (!p.signatureFile.isEmpty())
        image.setValue(QStringLiteral("UnderWriteImg"), readFile(p.signatureFile));
    static const char* fingers[3] = {"ZhiWenOneImg", "ZhiWenTwoImg", "ZhiWenThreeImg"};
    // Fingerprint files can replace a stored image but not clear it; an empty file name leaves the
    // column alone.
    for (int k = 0; k < 3; ++k)
        if (!p.fingerFiles[k].isEmpty())
            image.setValue(QString::fromLatin1(fingers[k]), readFile(p.fingerFiles[k]));
}

} // namespace

// The key columns are written again because the chip number may have changed since OpenCardImage
// put the row under the earlier one.
void PostCardImage(Dataset& image, const QString& chipNo, const QString& cardGroup, const CardPictures& p)
{
    image.setValue(QStringLiteral("CardCode"), chipNo);
    image.setValue(QStringLiteral("CardGroupID"), cardGroup);
    if (image.state() == Dataset::State::Insert) {
        image.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
        image.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    }
    applyPictures(image, p);
    image.post();
}

// Table and column names become part of the statement's text while the face number is bound, so
// callers pass fixed names for the first two.
bool FaceNumberTaken(Db& ho, const QString& table, const QString& keyColumn, const QString& face,
                     const QString& chipNo, bool isNew)
{
    QSqlQuery q = ho.query(QStringLiteral("SELECT %2 FROM %1 WHERE CardName = :f ORDER BY %2").arg(table, keyColumn),
                           {{QStringLiteral("f"), face.trimmed()}});
    QStringList owners;
    while (q.next())
        owners << q.value(0).toString();
    // A new card may have no namesake at all. An existing one may be the sole owner: with owners
    // {A}, saving card A is fine, but {A, B} or {B} counts as taken.
    return !owners.isEmpty() && (isNew || owners.size() != 1 || owners.first() != chipNo.trimmed());
}

// Two kinds of error are ordinary results of several stations working at once and become outcomes;
// the rest is thrown on to the caller.
CardSaveOutcome SaveOutcomeOf(const DbError& e)
{
    if (config::isUniqueViolation(e))
        return CardSaveOutcome::DuplicateKey;
    if (IsChangedElsewhere(e))
        return CardSaveOutcome::ChangedElsewhere;
    throw e;
}

// The order inside matters: the card row must exist before points are moved on it, and the
// follow-up step comes last, so it sees everything written so far. Ways out that do not commit
// restore the pending rows first.
CardSaveOutcome SaveCardRow(Dataset& card, Dataset& image, const CardRowKind& kind, const CardRowSave& s,
                            const CardSaveSteps& steps)
{
    Db& ho = *card.db();
    const QString chip = s.chipNo.trimmed();
    // This is the balance the operator saw, and the base for the difference booked below.
    const Money pointsRead = card.money(QStringLiteral("JiFen"));
    if (s.points && *s.points < Money())
        return CardSaveOutcome::PointsBelowZero;
    card.edit();
    card.setValue(kind.keyColumn, chip);
    card.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    card.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    // A kind without a password column also skips the isAttach flag and the card type's name.
    if (!kind.passwordColumn.isEmpty()) {
        card.setValue(QStringLiteral("isAttach"), s.cardWritten ? QStringLiteral("y") : QStringLiteral("n"));
        card.setValue(QStringLiteral("CardTypeName"), s.cardTypeName);
        const QString stored = card.text(kind.passwordColumn);
        const QString pw = PasswordToStore(s.password, stored);
        // Both password columns are written together and only on a change, so a save with an empty
        // password field leaves them untouched.
        if (pw != stored) {
            card.setValue(kind.passwordColumn, pw);
            card.setValue(QStringLiteral("RepeatPassword"), pw);
        }
    }
    image.edit();
    // Created once both rows are being edited and before anything is posted, so that after a
    // rollback the datasets do not pass for saved.
    PendingRows pending(card, image);
    bool pointsMoved = false;
    try {
        Db::Transaction tx(ho);
        // The check runs inside the transaction, so locks it takes last until the commit, and
        // before the post, so it can still set fields of the card row.
        if (steps.beforePost) {
            if (const std::optional<CardSaveOutcome> refused = steps.beforePost(ho)) {
                pending.restore();
                return *refused;
            }
        }
        card.post();
        if (s.points && *s.points != pointsRead) {
            CardMovement m;
            m.kind = kind.cardGroup;
            m.cardCode = chip;
            m.opType = QString::fromLatin1(cardop::Points);
            // The difference is booked, not the new total, so movements made in the meantime
            // survive. If 100 was read and 130 typed, 30 is added; had a desk taken 20 meanwhile,
            // the card ends at 110.
            m.points = *s.points - pointsRead;
            // A desk may have taken points since the card was read: the floor holds at the
            // moment of the movement.
            m.overdraft = Overdraft::Refuse;
            m.mustBeInUse = false;
            m.memo = QStringLiteral("后台修改积分");
            m.businessDate = s.stamp.businessDate;
            m.shiftName = s.stamp.shiftName;
            m.hotelId = s.stamp.hotelId;
            m.hotelName = s.stamp.hotelName;
            m.mokuanId = s.stamp.mokuanId;
            m.operatorName = s.stamp.operatorName;
            m.at = s.stamp.at;
            const MoveStatus moved = MoveCardValue(ho, m).status;
            if (moved == MoveStatus::Insufficient) {
                pending.restore();
                return CardSaveOutcome::PointsBelowZero;
            }
            // Any other status is unexpected at this point, and throwing undoes the card row
            // posted just before.
            if (moved != MoveStatus::Done)
                throw DbError(QStringLiteral("the points of card %1 were not moved").arg(chip));
            pointsMoved = true;
        }
        PostCardImage(image, chip, kind.cardGroup, s.pictures);
        // A step that throws StaleRow here undoes card, points and pictures together, and the save
        // reports ChangedElsewhere.
        if (steps.afterPictures)
            steps.afterPictures(ho);
        tx.commit();
    } catch (const DbError& e) {
        // The restore comes first because SaveOutcomeOf may throw, and nothing after it would run
        // then.
        pending.restore();
        return SaveOutcomeOf(e);
    }
    // The movement changed the balance in the table behind the dataset, which would otherwise go
    // on showing the figure from before.
    if (pointsMoved)
        card.refresh();
    return CardSaveOutcome::Saved;
}

// The list's order decides which message the operator sees first; an empty result means that
// nothing is missing. Outer blanks do not count, neither in required fields nor when the passwords
// are compared.
QString MissingOrMismatched(const QList<QPair<QString, QString>>& required, const CardSaveInput& in)
{
    for (const auto& [value, message] : required)
        if (value.trimmed().isEmpty())
            return message;
    if (in.password.trimmed() != in.repeat.trimmed())
        return QStringLiteral("两次密码输入不等,请重输!");
    return {};
}

// The face number test here gives an early message without holding a lock. SaveCard repeats it
// under one, and that second test is what decides between two stations.
QString MemberSaveCheck(Db& ho, const CardSaveInput& in, bool isNew, bool isEditing)
{
    const QString missing = MissingOrMismatched({{in.holder, QStringLiteral("请输入客户姓名!")},
                                                 {in.faceNo, QStringLiteral("请输入卡面编号!")},
                                                 {in.chipNo, QStringLiteral("请输入卡芯编号!")},
                                                 {in.cardTypeId, QStringLiteral("请选择卡类型!")}},
                                                in);
    if (!missing.isEmpty())
        return missing;
    if ((isNew || isEditing) &&
        FaceNumberTaken(ho, QStringLiteral("HY_Member"), QStringLiteral("MemberID"), in.faceNo, in.chipNo, isNew))
        return QStringLiteral("卡面编号重复,请重输!");
    return {};
}

QString AttachSaveCheck(const CardSaveInput& in)
{
    return MissingOrMismatched({{in.holder, QStringLiteral("请输入客户姓名!")},
                                {in.mainChipNo, QStringLiteral("请输入正卡卡号!")},
                                {in.faceNo, QStringLiteral("请输入卡面编号!")},
                                {in.chipNo, QStringLiteral("请输入副卡卡芯编号!")},
                                {in.cardTypeId, QStringLiteral("请选择卡类型!")}},
                               in);
}

// An empty entry means no change. A value already in hashed form is kept as it is, since hashing
// it again would give something the password no longer matches.
QString PasswordToStore(const QString& typed, const QString& stored)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return stored;
    if (passwords::isHashed(t))
        return t;
    return passwords::hash(t);
}

// The chip number becomes a file name, so it may have 1 to 32 letters, digits, underscores or
// hyphens; with a slash, a dot or anything else the result is empty and the caller has no file to
// use.
QString CardImageFile(const QString& folder, const QString& chipNo, const QString& suffix)
{
    const QString chip = chipNo.trimmed();
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    if (!plain.match(chip).hasMatch())
        return {};
    // The extension's case depends on the suffix and matters on case-sensitive file systems: A12
    // gives A12.jpg, and with the suffix _1 it gives A12_1.Jpg.
    return QDir(folder).filePath(chip + suffix + (suffix.isEmpty() ? QStringLiteral(".jpg")
                                                                  : QStringLiteral(".Jpg")));
}

bool IsChangedElsewhere(const DbError& e)
{
    return dynamic_cast<const StaleRow*>(&e) != nullptr;
}

// Card number and group together identify a picture row, as a stored-value card and an attached
// card may carry the same number.
void OpenCardImage(Dataset& image, const QString& chipNo, const QString& cardGroup)
{
    image.setUpdateTarget(QStringLiteral("HY_CardImage"),
                          {QStringLiteral("CardCode"), QStringLiteral("CardGroupID")});
    image.open(QStringLiteral("SELECT * FROM HY_CardImage WHERE CardCode = :c AND CardGroupID = :g"),
               {{QStringLiteral("c"), chipNo.trimmed()}, {QStringLiteral("g"), cardGroup}});
    // A card without pictures gets a pending new row, so the caller finds a row to edit either
    // way. PostCardImage recognises it by its Insert state and fills in the transfer and backup
    // flags.
    if (image.isEmpty()) {
        image.append();
        image.setValue(QStringLiteral("CardCode"), chipNo.trimmed());
        image.setValue(QStringLiteral("CardGroupID"), cardGroup);
    }
}

// ---- stored-value cards

StoredCardLogic::StoredCardLogic(Dataset& qryMember, Dataset& qryImage)
    : m_member(qryMember), m_image(qryImage)
{
}

void StoredCardLogic::OpenList(const QString& hotelId)
{
    // The branch's own cards: branch "01" must not list those of "101".
    OpenQuery(QStringLiteral("SELECT * FROM HY_Member WHERE HotelID = :h ORDER BY MemberID"),
              {{QStringLiteral("h"), hotelId}});
}

// The statement has to return MemberID, because changes are written back to HY_Member by that key.
void StoredCardLogic::OpenQuery(const QString& sql, const Params& params)
{
    m_member.close();
    m_member.setUpdateTarget(QStringLiteral("HY_Member"), {QStringLiteral("MemberID")});
    m_member.open(sql, params);
}

void StoredCardLogic::OpenEmpty()
{
    m_member.close();
    m_member.setUpdateTarget(QStringLiteral("HY_Member"), {QStringLiteral("MemberID")});
    m_member.openEmpty(QStringLiteral("HY_Member"));
}

void StoredCardLogic::OpenCardTypes(Dataset& types)
{
    types.open(QStringLiteral("SELECT CardTypeID, CardTypeName FROM HY_CardType ORDER BY CardTypeID"));
}

// The row exists in the dataset alone until SaveCard. Its MemberID is a placeholder made from the
// clock, 240506070809 for 2024-05-06 07:08:09, which SaveCard replaces with the chip number.
void StoredCardLogic::AppendNewCard(const SaveStamp& stamp, const QDateTime& now)
{
    // A new card can be entered without a list on screen: a condition that is never true opens the
    // table's columns without any row.
    if (!m_member.isOpen())
        OpenQuery(QStringLiteral("SELECT * FROM HY_Member WHERE 1 = 2"), {});
    m_member.append();
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    auto set = [&](const char* f, const QVariant& v) { m_member.setValue(QString::fromLatin1(f), v); };
    set("MemberID", now.toString(QStringLiteral("yyMMddHHmmss")));
    set("MokuanID", stamp.mokuanId);
    // Balances and totals begin at zero; values are put on the card by movements, which leave
    // ledger rows.
    for (const char* f : {"SumMoney", "XFSumMoney", "JiFen", "QtdXfMoney", "QtdJiFen"})
        set(f, 0);
    for (const char* f : {"AgioRate", "SNRate", "MZRate", "CYRate", "HTRate", "YHRate", "QPRate",
                          "XMBRate", "JSFRate", "DTRate", "KFRate"})
        set(f, 1);
    set("Sex", QStringLiteral("男"));
    set("isBlankOut", QStringLiteral("n"));
    set("isCalJiFenAndAgio", QStringLiteral("1"));
    set("isQianZhangXiaoFei", QStringLiteral("否"));
    set("CreateDate", today);
    set("EndDate", now.date().addDays(365).toString(QStringLiteral("yyyy-MM-dd")));
    set("CalTimes", 1);
    set("isAttach", QStringLiteral("n"));
    set("Birthday", today);
    set("PaperTypeID", QStringLiteral("身份证"));
    set("HotelID", stamp.hotelId);
    set("HotelName", stamp.hotelName);
    set("Operator", stamp.operatorName);
    set("isBackup", QStringLiteral("n"));
    set("isTransfer", QStringLiteral("n"));
}

CardSaveOutcome StoredCardLogic::SaveCard(const Save& s)
{
    const QString chip = s.chipNo.trimmed();
    // State and face number are taken before SaveCardRow, whose edit and post change the dataset's
    // state.
    const bool isNew = m_member.state() == Dataset::State::Insert;
    const QString face = m_member.text(QStringLiteral("CardName")).trimmed();
    // An empty face number is the editor's own refusal ("请输入卡面编号!").
    const bool checkFace = (isNew || m_member.state() == Dataset::State::Edit) && !face.isEmpty();
    CardSaveSteps steps;
    // The steps capture locals by reference, which is sound because SaveCardRow runs them before
    // it returns.
    steps.beforePost = [&](Db& ho) -> std::optional<CardSaveOutcome> {
        if (!checkFace)
            return std::nullopt;
        // Every save that checks a face number queues on the card types' rows (a card
        // is never saved without its type), so the second of two stations issuing one
        // face number reads the first one's card here.
        ho.lockRows(QStringLiteral("SELECT CardTypeID FROM HY_CardType ORDER BY CardTypeID"));
        if (FaceNumberTaken(ho, QStringLiteral("HY_Member"), QStringLiteral("MemberID"), face, chip, isNew))
            return CardSaveOutcome::FaceNumberTaken;
        return std::nullopt;
    };
    // Both the request and an earlier BeginActivation are needed, so a plain save does not rewrite
    // a ledger row.
    if (s.activate && m_activating)
        steps.afterPictures = [&](Db& ho) { activatePreIssued(ho, chip, s.stamp); };
    const CardSaveOutcome outcome = SaveCardRow(
        m_member, m_image,
        {QStringLiteral("MemberID"), QStringLiteral("MemberPassword"), QString::fromLatin1(cardkind::IdCard)}, s,
        steps);
    // The mark survives a refused or failed save, so the next try still carries out the
    // activation.
    if (outcome == CardSaveOutcome::Saved)
        m_activating = false;
    return outcome;
}

// Turns the pre-issue's ledger row into one of the activating shift, with its date, time and
// operator. The amount is not touched, so the card's balance still agrees with its ledger.
void StoredCardLogic::activatePreIssued(Db& ho, const QString& chip, const SaveStamp& stamp)
{
    QSqlQuery q = ho.query(QStringLiteral("SELECT CardOpLsh, CreateDate, CreateTime FROM HY_CardValueOpLog "
                                          "WHERE CardCode = :c AND BanCiName = :b ORDER BY CardOpLsh LIMIT 1"),
                           {{QStringLiteral("c"), chip}, {QStringLiteral("b"), kBackOfficeShift}});
    // A card pre-issued without a value has no ledger row, and its activation is complete without
    // this step.
    if (!q.next())
        return;
    const QString key = q.value(0).toString();
    // The old date and time are kept in the memo because the update below overwrites both columns.
    const QString memo = q.value(1).toString() + u' ' + q.value(2).toString() + QStringLiteral("的预发卡被激活");
    q.finish();
    const int n = ho.exec(QStringLiteral("UPDATE HY_CardValueOpLog SET Memo = :m, BanCiName = :s, "
                                         "CreateDate = :d, CreateTime = :t, Operator = :o, CheckoutDate = :bd "
                                         "WHERE CardOpLsh = :k AND BanCiName = :b"),
                          {{QStringLiteral("m"), memo},
                           {QStringLiteral("s"), stamp.shiftName},
                           {QStringLiteral("d"), stamp.at.date().toString(QStringLiteral("yyyy-MM-dd"))},
                           {QStringLiteral("t"), stamp.at.time().toString(QStringLiteral("HH:mm"))},
                           {QStringLiteral("o"), stamp.operatorName},
                           {QStringLiteral("bd"), stamp.businessDate},
                           {QStringLiteral("k"), key},
                           {QStringLiteral("b"), kBackOfficeShift}});
    // The update repeats the shift condition, so it hits no row if another station activated the
    // card in between; the exception then undoes the whole save.
    if (n != 1)
        throw StaleRow();
}

// Changes the pending row only; the new state reaches the table with SaveCard. Without a current
// row, or with a card in any other state, it does nothing and returns false.
bool StoredCardLogic::BeginActivation()
{
    if (m_member.isEmpty() || m_member.text(QStringLiteral("isBlankOut")) != QString(QChar(cardstate::PreIssued)))
        return false;
    m_member.edit();
    m_member.setValue(QStringLiteral("isBlankOut"), QString(QChar(cardstate::InUse)));
    m_activating = true;
    return true;
}

StoredCardLogic::DeleteOutcome StoredCardLogic::DeleteCard(const QString& chipNo)
{
    Db& ho = *m_member.db();
    const Params p{{QStringLiteral("c"), chipNo}};
    // The early returns below leave without a commit, so the row lock is given up and nothing is
    // changed.
    Db::Transaction tx(ho);
    // Held first, so the delete's own statement sees every movement or attached card
    // committed while it waited.
    QSqlQuery held = ho.selectForUpdate(
        QStringLiteral("SELECT MemberID FROM HY_Member WHERE MemberID = :c ORDER BY MemberID"), p);
    if (!held.next())
        return DeleteOutcome::Gone;
    held.finish();
    // The conditions sit in the delete itself. A card whose balance has gone back to zero still
    // stays if it has any ledger row or attached card; a missing balance counts as zero.
    const int n = ho.exec(
        QStringLiteral("DELETE FROM HY_Member WHERE MemberID = :c AND COALESCE(SumMoney, 0) = 0 "
                       "AND COALESCE(JiFen, 0) = 0 "
                       "AND NOT EXISTS (SELECT 1 FROM HY_CardValueOpLog WHERE CardCode = :c) "
                       "AND NOT EXISTS (SELECT 1 FROM HY_AttachCard WHERE SupCardCode = :c)"),
        p);
    // The row is locked and known to exist, so a count of 0 can only mean that one of the
    // conditions kept it.
    if (n != 1)
        return DeleteOutcome::HoldsValue;
    ho.exec(QStringLiteral("DELETE FROM HY_CardImage WHERE CardCode = :c AND CardGroupID = 'IdCard'"), p);
    tx.commit();
    // The table row is already gone, so the dataset merely drops its copy, and only after the
    // commit has succeeded. A card outside the current list needs nothing here.
    if (m_member.locate(QStringLiteral("MemberID"), chipNo))
        m_member.forgetCurrentRow();
    return DeleteOutcome::Deleted;
}

// ---- attached cards

AttachCardLogic::AttachCardLogic(Dataset& qryAttachCard, Dataset& qryImage)
    : m_card(qryAttachCard), m_image(qryImage)
{
}

void AttachCardLogic::OpenList(const QString& hotelId)
{
    m_card.close();
    m_card.setUpdateTarget(QStringLiteral("HY_AttachCard"), {QStringLiteral("CardCode")});
    m_card.open(QStringLiteral("SELECT * FROM HY_AttachCard WHERE HotelID = :h ORDER BY CardCode"),
                {{QStringLiteral("h"), hotelId}});
}

// The placeholder number follows the same pattern as for a stored-value card. The main card is
// left open here and is filled in by SaveCard.
void AttachCardLogic::AppendNewCard(const SaveStamp& stamp, const QDateTime& now)
{
    if (!m_card.isOpen()) {
        m_card.setUpdateTarget(QStringLiteral("HY_AttachCard"), {QStringLiteral("CardCode")});
        m_card.open(QStringLiteral("SELECT * FROM HY_AttachCard WHERE 1 = 2"));
    }
    m_card.append();
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    auto set = [&](const char* f, const QVariant& v) { m_card.setValue(QString::fromLatin1(f), v); };
    set("CardCode", now.toString(QStringLiteral("yyMMddHHmmss")));
    set("Sex", QStringLiteral("男"));
    set("isBlankOut", QStringLiteral("n"));
    set("CreateDate", today);
    set("EndDate", now.date().addDays(365).toString(QStringLiteral("yyyy-MM-dd")));
    set("Birthday", today);
    set("PaperTypeID", QStringLiteral("身份证"));
    set("HotelID", stamp.hotelId);
    set("HotelName", stamp.hotelName);
    set("Operator", stamp.operatorName);
    set("isBackup", QStringLiteral("n"));
    set("isTransfer", QStringLiteral("n"));
    set("isAttach", QStringLiteral("n"));
}

// No value means that there is no such main card, while an empty string means that the card exists
// without a face number.
std::optional<QString> AttachCardLogic::MainCardName(const QString& mainChipNo)
{
    QSqlQuery q = m_card.db()->query(QStringLiteral("SELECT CardName FROM HY_Member WHERE MemberID = :m"),
                                     {{QStringLiteral("m"), mainChipNo.trimmed()}});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

CardSaveOutcome AttachCardLogic::SaveCard(const Save& s)
{
    const QString main = s.mainChipNo.trimmed();
    m_card.edit();
    // SaveCardRow does not know these two columns, so they are set on the row before it is handed
    // over.
    m_card.setValue(QStringLiteral("SupCardCode"), main);
    m_card.setValue(QStringLiteral("CardMode"), QString::fromLatin1(cardkind::IdCard));
    CardSaveSteps steps;
    steps.beforePost = [&](Db& ho) -> std::optional<CardSaveOutcome> {
        // The main card stays locked until the commit. StoredCardLogic::DeleteCard locks the same
        // row first, so it either finds this attached card and refuses, or has removed the main
        // card and this save reports MainCardMissing.
        QSqlQuery q = ho.selectForUpdate(
            QStringLiteral("SELECT MemberID, CardName FROM HY_Member WHERE MemberID = :m ORDER BY MemberID"),
            {{QStringLiteral("m"), main}});
        if (!q.next())
            return CardSaveOutcome::MainCardMissing;
        // The name is copied from the locked row and not from the form, and in time for the post
        // that follows this step.
        m_card.setValue(QStringLiteral("SupCardName"), q.value(1).toString());
        q.finish();
        return std::nullopt;
    };
    steps.afterPictures = [&](Db& ho) {
        // The main card is marked in the same transaction, so the mark and the attached card
        // appear together or not at all.
        if (ho.exec(QStringLiteral("UPDATE HY_Member SET isAttach = 'y' WHERE MemberID = :m"),
                    {{QStringLiteral("m"), main}}) != 1)
            throw StaleRow();
    };
    return SaveCardRow(m_card, m_image,
                       {QStringLiteral("CardCode"), QStringLiteral("Password"), QString::fromLatin1(cardkind::FuCard)},
                       s, steps);
}

bool AttachCardLogic::DeleteCard()
{
    Db& ho = *m_card.db();
    // Read before the removal, after which the dataset no longer stands on this card.
    const QString chip = m_card.text(QStringLiteral("CardCode"));
    Db::Transaction tx(ho);
    try {
        m_card.remove();
    } catch (const DbError& e) {
        // A row that another station changed or removed gives false, and the pictures stay; other
        // errors go on to the caller.
        if (IsChangedElsewhere(e))
            return false;
        throw;
    }
    // The group limits the delete, so pictures of a stored-value card with the same number are
    // kept.
    ho.exec(QStringLiteral("DELETE FROM HY_CardImage WHERE CardCode = :c AND CardGroupID = 'FuCard'"),
            {{QStringLiteral("c"), chip}});
    tx.commit();
    return true;
}

} // namespace korvane::members

namespace korvane::members {
// Stopped entries are left out, and BusinessType settles the order among equal ShowOrder values,
// so the list comes out the same each time. Without a match it is empty.
QList<RateModule> RateModules(Db& branch)
{
    QList<RateModule> list;
    QSqlQuery q = branch.query(QStringLiteral("SELECT BusinessType, BuziTypeName FROM Sys_BuziType WHERE "
                                              "isMokuan = 'm' AND isStop = 'n' ORDER BY ShowOrder, BusinessType"));
    while (q.next())
        list << RateModule{q.value(0).toString(), q.value(1).toString()};
    return list;
}
} // namespace korvane::members
