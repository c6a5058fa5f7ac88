/*
 * Issues tree codes and ids, and opens, checks and saves the rows of four finance tables through
 * one dataset each. An add fills a new row in memory with a free code and default values; the
 * refusal methods then judge the current row, and a save posts it. A code is not reserved when it
 * is issued, so saving a new tree row or payment kind looks it up again and moves to a free one if
 * it has been taken. The caller is expected to ask for the refusal before it saves or deletes,
 * because the save and delete steps do not repeat those checks.
 */
#include "BamOtherLogic.h"

#include "app/AppContext.h"

namespace korvane {

namespace {

// SQL cannot bind table and column names as parameters, so they are put into the statement text
// from these literals, while codes are bound as values.
struct TreeTable {
    const char* table;
    const char* key;
};

// Whatever is not Subjects falls to the summary table, so a third tree would need its own case
// here.
TreeTable tableOf(BaseDataTree tree)
{
    return tree == BaseDataTree::Subjects ? TreeTable{"CW_CwKm", "KeMuTreeID"}
                                          : TreeTable{"CW_zhaiYaoBiao", "ZhaiYaoID"};
}

// Four digits a level and sixteen in total allow four levels, as in "0001000200030004". Four
// digits could count to 9999, but a level stops at 999.
constexpr int levelWidth = 4;
constexpr int deepestCode = 16;
constexpr int lastSibling = 999;

bool codeTaken(Db& db, BaseDataTree tree, const QString& code)
{
    const TreeTable t = tableOf(tree);
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c")
                         .arg(QLatin1String(t.table), QLatin1String(t.key)),
                     {{QStringLiteral("c"), code}})
               .toInt() > 0;
}

// Finds descendants at any depth: for "0001" both "00010001" and "000100010001" match, and the
// length test leaves out "0001" itself. An empty code is answered first, as its pattern "%" would
// match every coded row.
bool hasChildren(Db& db, BaseDataTree tree, const QString& code)
{
    const TreeTable t = tableOf(tree);
    return !code.isEmpty() &&
           db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 LIKE :p AND LENGTH(%2) > :n")
                         .arg(QLatin1String(t.table), QLatin1String(t.key)),
                     {{QStringLiteral("p"), code + u'%'}, {QStringLiteral("n"), code.size()}})
                   .toInt() > 0;
}

// "00010002" gives "0001", and "0003" gives an empty string, the top level. The code must have at
// least four characters, because QString::left returns the whole string for a negative count.
QString parentOf(const QString& code)
{
    return code.left(code.size() - levelWidth);
}

} // namespace

// Takes the greatest code among the direct children and adds one. Under "0001" with children
// "00010001" and "00010003" the result is "00010004": gaps are not filled, though the number of a
// deleted last child is issued again. This just reads the table, so two stations can get the same
// code; saveTreeRow deals with that.
BaseDataCode NextBaseDataCode(Db& db, const QString& current, BaseDataTree tree)
{
    // A parent of 12 characters still gets a child of 16; a parent of 16 would need 20 and is
    // refused.
    if (current.size() + levelWidth > deepestCode)
        return {{}, QStringLiteral("已是第四级,不能再新增下级!")};
    const TreeTable t = tableOf(tree);
    // The exact length keeps deeper levels out. Otherwise "000100030001" would sort after
    // "00010003", and its last four digits would be taken for a child number. MAX on text gives
    // the highest number because the codes are padded to equal length.
    const QString greatest =
        db.scalar(QStringLiteral("SELECT MAX(%2) FROM %1 WHERE %2 LIKE :p AND LENGTH(%2) = :n")
                      .arg(QLatin1String(t.table), QLatin1String(t.key)),
                  {{QStringLiteral("p"), current + u'%'},
                   {QStringLiteral("n"), current.size() + levelWidth}})
            .toString();
    // MAX over no rows is NULL, which becomes an empty string here, so the first child gets number
    // 1.
    const int n = greatest.isEmpty() ? 0 : greatest.right(levelWidth).toInt();
    // The greatest number decides, not the count of siblings: once 999 is in use the level is
    // closed even if lower numbers are free.
    if (n >= lastSibling)
        return {{}, QStringLiteral("同一级最多999项,不能再新增!")};
    return {current + QStringLiteral("%1").arg(n + 1, levelWidth, 10, QLatin1Char('0')), {}};
}

namespace finance {

BamOtherLogic::BamOtherLogic(AppContext& ctx) : m_ctx(ctx)
{
    Db* db = &ctx.branch();
    // The second name is the key column for writing. For subjects it is the generated KeMuTreeID,
    // not the KeMuID the user types, so the user's code can change without losing the row.
    const QList<QPair<Dataset*, QPair<const char*, const char*>>> targets{
        {&qryKm, {"CW_CwKm", "KeMuTreeID"}},
        {&qryZy, {"CW_zhaiYaoBiao", "ZhaiYaoID"}},
        {&qryInOutType, {"CW_InOutType", "InOutTypeID"}},
        {&qryCheckType, {"CW_CheckoutType", "CheckTypeID"}}};
    for (const auto& [ds, target] : targets) {
        ds->setDb(db);
        ds->setUpdateTarget(QString::fromLatin1(target.first), {QString::fromLatin1(target.second)});
    }
}

void BamOtherLogic::openSubject(const QString& treeCode)
{
    qryKm.open(QStringLiteral("SELECT * FROM CW_CwKm WHERE KeMuTreeID = :c"),
               {{QStringLiteral("c"), treeCode}});
}

void BamOtherLogic::openSummary(const QString& treeCode)
{
    qryZy.open(QStringLiteral("SELECT * FROM CW_zhaiYaoBiao WHERE ZhaiYaoID = :c"),
               {{QStringLiteral("c"), treeCode}});
}

void BamOtherLogic::openTypes()
{
    qryInOutType.open(QStringLiteral("SELECT * FROM CW_InOutType ORDER BY ShowOrder, InOutTypeID"));
}

// COALESCE keeps rows whose IsSystem or MokuanID is NULL; a comparison with NULL is not true in
// SQL and would drop them. Rows made by addCheckType carry "n" and "Bam" and so pass this filter.
void BamOtherLogic::openCheckTypes()
{
    // Package and coupon kinds and the guest rooms' own are kept elsewhere.
    qryCheckType.open(QStringLiteral(
        "SELECT * FROM CW_CheckoutType WHERE COALESCE(IsSystem, '') NOT IN ('P1', 'P2', 'P3',"
        " 'Q1', 'Q2', 'Q3') AND COALESCE(MokuanID, '') <> 'KF' ORDER BY ShowOrder, CheckTypeID"));
}

bool BamOtherLogic::subjectLocked() const
{
    const QString s = qryKm.text(QStringLiteral("IsSystem"));
    return !qryKm.isEmpty() && (s == u"y" || s == u"KF");
}

// The field name is passed in because the two list tables spell it differently, isSystem and
// IsSystem. Without a row the answer is false.
bool BamOtherLogic::systemRow(const Dataset& rows, const QString& field)
{
    return !rows.isEmpty() && rows.text(field) == u"y";
}

// The code is fetched before the dataset is touched, so a refusal leaves an edit in progress as it
// was. After that an open edit is cancelled, unlike in addType and addCheckType, which post it.
// The new row stays in memory until saveTreeRow posts it.
QString BamOtherLogic::addTreeRow(Dataset& rows, BaseDataTree tree, const QString& parent)
{
    const BaseDataCode next = NextBaseDataCode(m_ctx.branch(), parent, tree);
    if (next.code.isEmpty())
        return next.refusal;
    if (rows.isEditing())
        rows.cancel();
    rows.append();
    rows.setValue(QLatin1String(tableOf(tree).key), next.code);
    // A new subject starts as a group, not a posting detail, so the window hides its balance
    // direction; "in" is already set for when the box is ticked. IsSystem "n" keeps it editable
    // and deletable.
    if (tree == BaseDataTree::Subjects) {
        rows.setValue(QStringLiteral("YeFxFlag"), QStringLiteral("in"));
        rows.setValue(QStringLiteral("isLastNode"), QStringLiteral("n"));
        rows.setValue(QStringLiteral("isStop"), QStringLiteral("n"));
        rows.setValue(QStringLiteral("IsSystem"), QStringLiteral("n"));
    }
    stampUpload(rows);
    return {};
}

QString BamOtherLogic::addSubject(const QString& parent)
{
    return addTreeRow(qryKm, BaseDataTree::Subjects, parent);
}

QString BamOtherLogic::addSummary(const QString& parent)
{
    return addTreeRow(qryZy, BaseDataTree::Summaries, parent);
}

// At 14:05:09 the format "HHmmss" gives "A140509"; if a row holds that, "A140510" is tried next.
// The letter is added outside the format, where Qt would read it as an AM/PM mark. The id is free
// when looked up but not reserved.
QString BamOtherLogic::freeTimeId(const QString& table, const QString& key, const QString& format)
{
    QTime t = m_ctx.clock().now().time();
    // Two rows made within the same tick, or on two stations, would share the id.
    const int step = format.contains(u'z') ? 1 : 1000;
    // 86400 steps of one second try each second of the day once, wrapping past midnight. With
    // milliseconds in the format the same count covers the next 86.4 seconds.
    for (int i = 0; i < 86400; ++i, t = t.addMSecs(step)) {
        const QString id = u'A' + t.toString(format);
        if (m_ctx.branch()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(table, key),
                        {{QStringLiteral("id"), id}})
                .toInt() == 0)
            return id;
    }
    throw DbError(QStringLiteral("no free id in %1").arg(table));
}

// An open row is posted before the new one is appended, so its id is in the table when freeTimeId
// looks for a free one. If that post fails, the exception leaves before anything is appended.
void BamOtherLogic::addType()
{
    if (qryInOutType.isEditing())
        qryInOutType.post();
    qryInOutType.append();
    qryInOutType.setValue(QStringLiteral("InOutTypeID"),
                          freeTimeId(QStringLiteral("CW_InOutType"), QStringLiteral("InOutTypeID"),
                                     QStringLiteral("HHmmsszzz")));
    qryInOutType.setValue(QStringLiteral("isSystem"), QStringLiteral("n"));
    qryInOutType.setValue(QStringLiteral("isStop"), QStringLiteral("n"));
    qryInOutType.setValue(QStringLiteral("ShowOrder"), 0);
    stampUpload(qryInOutType);
}

void BamOtherLogic::addCheckType()
{
    if (qryCheckType.isEditing())
        qryCheckType.post();
    qryCheckType.append();
    const QList<QPair<QString, QVariant>> values{
        {QStringLiteral("CheckTypeID"),
         freeTimeId(QStringLiteral("CW_CheckoutType"), QStringLiteral("CheckTypeID"),
                    QStringLiteral("HHmmss"))},
        {QStringLiteral("CheckTypeEnID"), QString()},
        {QStringLiteral("CheckTypeEnName"), QString()},
        {QStringLiteral("ShowOrder"), 1},
        {QStringLiteral("ToRmbRate"), 1},
        {QStringLiteral("isWaiBi"), QStringLiteral("n")},
        {QStringLiteral("isBankCard"), QStringLiteral("n")},
        {QStringLiteral("isDeposit"), QStringLiteral("n")},
        {QStringLiteral("SaleValue"), 0},
        {QStringLiteral("CheckValue"), 0},
        {QStringLiteral("CheckGroupID"), QString()},
        {QStringLiteral("MokuanID"), QStringLiteral("Bam")},
        {QStringLiteral("IsSystem"), QStringLiteral("n")},
        {QStringLiteral("isStop"), QStringLiteral("n")}};
    // A null value is written as an empty string, not as NULL.
    for (const auto& [field, value] : values)
        qryCheckType.setValue(field, value.isNull() ? QVariant(QStringLiteral("")) : value);
    stampUpload(qryCheckType);
}

// A blank code and a duplicate get the same text, as it names both rules.
QString BamOtherLogic::subjectSaveRefusal() const
{
    const QString refusal = QStringLiteral("请输入科目代码,科目代码不能重复!");
    const QString code = qryKm.text(QStringLiteral("KeMuID")).trimmed();
    if (code.isEmpty())
        return refusal;
    // The second condition leaves out the row itself; without it, saving an existing subject again
    // would count its own code as a duplicate.
    const int others = m_ctx.branch()
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM CW_CwKm WHERE KeMuID = :k"
                                                  " AND KeMuTreeID <> :t"),
                                   {{QStringLiteral("k"), code},
                                    {QStringLiteral("t"), qryKm.text(QStringLiteral("KeMuTreeID"))}})
                           .toInt();
    return others > 0 ? refusal : QString();
}

// The two flags are tested first, as they need no query.
QString BamOtherLogic::subjectDeleteRefusal() const
{
    const QString s = qryKm.text(QStringLiteral("IsSystem"));
    if (s == u"y")
        return QStringLiteral("系统定义,不能删除!");
    if (s == u"KF")
        return QStringLiteral("客房定义,不能删除!");
    // Its children would drop out of every tree.
    if (hasChildren(m_ctx.branch(), BaseDataTree::Subjects, qryKm.text(QStringLiteral("KeMuTreeID"))))
        return QStringLiteral("该科目有下级科目,不能删除!");
    return {};
}

// Summaries have no system flag to test, so children are the one obstacle; a branch has to be
// deleted from its lowest level up.
QString BamOtherLogic::summaryDeleteRefusal() const
{
    if (hasChildren(m_ctx.branch(), BaseDataTree::Summaries, qryZy.text(QStringLiteral("ZhaiYaoID"))))
        return QStringLiteral("该摘要有下级摘要,不能删除!");
    return {};
}

QString BamOtherLogic::typeDeleteRefusal(const Dataset& types)
{
    return systemRow(types, QStringLiteral("isSystem")) ? QStringLiteral("系统定义,不能删除!")
                                                        : QString();
}

QString BamOtherLogic::typeSaveRefusal() const
{
    const QString id = qryInOutType.text(QStringLiteral("InOutTypeID")).trimmed();
    // The id the row was read with: keeping it is no duplicate.
    const Dataset::PendingEdit pending = qryInOutType.pendingEdit();
    const int idx = qryInOutType.fieldIndex(QStringLiteral("InOutTypeID"));
    // A new row has no earlier id, so whatever is typed is looked up. An existing row read as
    // "A140509123" passes without a query while it keeps that id, and is looked up once it is
    // changed.
    const QString was = pending.state == Dataset::State::Edit ? pending.original.value(idx).toString()
                                                              : QString();
    if (id.isEmpty())
        return QStringLiteral("请输入收支类别代码!");
    if (id != was && m_ctx.branch()
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM CW_InOutType WHERE"
                                                    " InOutTypeID = :id"),
                                     {{QStringLiteral("id"), id}})
                             .toInt() > 0)
        return QStringLiteral("收支类别代码不能重复!");
    return {};
}

QString BamOtherLogic::checkTypeDeleteRefusal(const Dataset& kinds)
{
    return systemRow(kinds, QStringLiteral("IsSystem")) ? QStringLiteral("系统定义,不能删除!")
                                                        : QString();
}

// Runs on adds and saves alike, so a row that is edited later goes back to "n" in both fields.
void BamOtherLogic::stampUpload(Dataset& rows)
{
    rows.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
}

// An existing row keeps its key and is posted directly. A new row is checked first: if "00010002"
// has been taken, its parent "0001" is asked for the next code, say "00010003", and that is
// posted.
void BamOtherLogic::saveTreeRow(Dataset& rows, BaseDataTree tree)
{
    if (!rows.isEditing())
        return;
    const QString key = QLatin1String(tableOf(tree).key);
    stampUpload(rows);
    if (rows.state() != Dataset::State::Insert) {
        rows.post();
        return;
    }
    // Another station may take the code between the look and the insert: take the next.
    for (int attempt = 0;; ++attempt) {
        if (codeTaken(m_ctx.branch(), tree, rows.text(key))) {
            const BaseDataCode next = NextBaseDataCode(m_ctx.branch(), parentOf(rows.text(key)), tree);
            // There is no return value to carry the refusal, so it travels as a DbError, which the
            // window's save handler catches.
            if (next.code.isEmpty())
                throw DbError(next.refusal);
            rows.setValue(key, next.code);
        }
        try {
            rows.post();
            return;
        } catch (const DbError&) {
            // A retry makes sense just when the code was taken during the post. Another cause is
            // passed on at once, and so is the fifth failed try, which keeps the loop finite.
            if (attempt >= 4 || !codeTaken(m_ctx.branch(), tree, rows.text(key)))
                throw;
        }
    }
}

void BamOtherLogic::saveSubject()
{
    saveTreeRow(qryKm, BaseDataTree::Subjects);
}

void BamOtherLogic::saveSummary()
{
    saveTreeRow(qryZy, BaseDataTree::Summaries);
}

// The id is not checked for duplicates here; the window calls typeSaveRefusal first. The stamp has
// to come before the post to be written with the row.
void BamOtherLogic::saveType()
{
    if (!qryInOutType.isEditing())
        return;
    stampUpload(qryInOutType);
    qryInOutType.post();
}

void BamOtherLogic::saveCheckType()
{
    if (!qryCheckType.isEditing())
        return;
    // Just new rows are tested, since an existing one would find itself. Ids of this table go down
    // to the second, so two stations adding in the same second get the same one. The replacement
    // starts from the present time, not from the old id.
    if (qryCheckType.state() == Dataset::State::Insert &&
        m_ctx.branch()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM CW_CheckoutType WHERE CheckTypeID = :id"),
                        {{QStringLiteral("id"), qryCheckType.text(QStringLiteral("CheckTypeID"))}})
                .toInt() > 0)
        qryCheckType.setValue(QStringLiteral("CheckTypeID"),
                              freeTimeId(QStringLiteral("CW_CheckoutType"),
                                         QStringLiteral("CheckTypeID"), QStringLiteral("HHmmss")));
    stampUpload(qryCheckType);
    qryCheckType.post();
}

} // namespace finance
} // namespace korvane
