// The finance base data without its window: tree codes of subjects and summary phrases,
// the four lists and what each page may save or delete. Window: BamOther.h.
#pragma once

#include "db/Dataset.h"

namespace korvane {

class AppContext;
class Db;

// The two trees whose codes are four digits a level.
enum class BaseDataTree { Subjects, Summaries };

struct BaseDataCode {
    QString code;    // empty when refused
    QString refusal; // why no code can be issued
};

// The code of a new child of `current`, or of a new top-level node when `current` is
// empty. A fifth level or a thousandth sibling is refused: no tree would show it.
BaseDataCode NextBaseDataCode(Db& db, const QString& current, BaseDataTree tree);

namespace finance {

class BamOtherLogic {
public:
    explicit BamOtherLogic(AppContext& ctx);

    Dataset qryKm, qryZy, qryInOutType, qryCheckType;

    // The row of one node (no row for an empty code).
    void openSubject(const QString& treeCode);
    void openSummary(const QString& treeCode);
    void openTypes();
    void openCheckTypes();

    // A subject the system or the guest rooms defined: code and name are locked.
    bool subjectLocked() const;
    static bool systemRow(const Dataset& rows, const QString& field);

    // Appends the new row; the refusal when no code can be issued.
    QString addSubject(const QString& parent);
    QString addSummary(const QString& parent);
    void addType();
    void addCheckType();

    // The refusal of saving or deleting the current row; empty when it may.
    QString subjectSaveRefusal() const;
    QString subjectDeleteRefusal() const;
    QString summaryDeleteRefusal() const;
    static QString typeDeleteRefusal(const Dataset& types);
    QString typeSaveRefusal() const;
    static QString checkTypeDeleteRefusal(const Dataset& kinds);

    // Posts the current row of the page. A new tree code or id taken meanwhile by another
    // station moves on to a free one first. Raises DbError when the database refuses.
    void saveSubject();
    void saveSummary();
    void saveType();
    void saveCheckType();

    // An id made of the time of day that no row holds yet: "A" + `format`.
    QString freeTimeId(const QString& table, const QString& key, const QString& format);

private:
    QString addTreeRow(Dataset& rows, BaseDataTree tree, const QString& parent);
    void saveTreeRow(Dataset& rows, BaseDataTree tree);
    static void stampUpload(Dataset& rows);

    AppContext& m_ctx;
};

} // namespace finance
} // namespace korvane
