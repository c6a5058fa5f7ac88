// Reads and writes of the stored-value card and attached card editors and lists: the
// save checks, the save of a card with its picture row in one head-office transaction,
// the hand-out of a pre-issued card, the deletes, and the list statements.
//
// Money and points never change through the card row the editor posts: the row keeps
// them as read (a desk's top-up made meanwhile stays), and a points change typed into
// the editor goes through the card rules as a "JF" movement of the same transaction.
#pragma once

#include "db/Dataset.h"
#include "db/Money.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {
class AppContext;
}

namespace korvane::members {

// What the operator typed that the save checks look at (already read from the controls).
struct CardSaveInput {
    QString holder, faceNo, chipNo, cardTypeId, password, repeat;
    // Attached cards only.
    QString mainChipNo;
};

// The message of the first value (in the card kind's own order) left empty, then of two
// passwords that differ; empty when neither.
QString MissingOrMismatched(const QList<QPair<QString, QString>>& required, const CardSaveInput& in);

// The first failing check of a stored-value card's save, or empty. `isNew` and
// `isEditing` describe the card row (insert, edit, or neither).
QString MemberSaveCheck(Db& ho, const CardSaveInput& in, bool isNew, bool isEditing);
// The same for an attached card (no face-number uniqueness: two attached cards may share one).
QString AttachSaveCheck(const CardSaveInput& in);

// The password column's new value: two empty entries keep what is stored; a typed value
// that is already a hash is kept as it is; anything else is hashed.
QString PasswordToStore(const QString& typed, const QString& stored);

// The picture file of a chip number in the image folder (suffix "" for the photo, "One",
// "Two", "Three" for fingerprints); empty when the chip number cannot name a file.
QString CardImageFile(const QString& folder, const QString& chipNo, const QString& suffix = {});

// Picture changes of one save: a file to load, or a cleared picture. Only files this
// window chose, took or wrote reach the row.
struct CardPictures {
    QString photoFile, signatureFile;
    bool clearPhoto = false, clearSignature = false;
    QString fingerFiles[3];
};

enum class CardSaveOutcome {
    Saved,
    DuplicateKey,     // the chip number (or another unique key) is taken
    ChangedElsewhere, // another station changed or removed the card since it was read
    MainCardMissing,  // attached card: no stored-value card of that main chip number
    FaceNumberTaken,  // stored-value card: another card has the face number
    PointsBelowZero   // the points typed would take the card below 0
};

// Stamp of a save: who, when, in which business day and shift.
struct SaveStamp {
    QString operatorName, hotelId, hotelName, mokuanId, businessDate, shiftName;
    QDateTime at;
};

// The picture row of a card, opened on the chip number shown; a missing row is appended
// in memory only and stored by the next save.
void OpenCardImage(Dataset& image, const QString& chipNo, const QString& cardGroup);

// True when the error is the refused post of a row that another station changed.
bool IsChangedElsewhere(const DbError& e);

// ---- shared by the card editors' logic classes
// Stores the (edited) picture row under the chip number with the picture changes.
void PostCardImage(Dataset& image, const QString& chipNo, const QString& cardGroup, const CardPictures& p);
// True when a card other than `chipNo` has the face number (a new card: any card). The
// table and key column are the card kind's own (HY_Member/MemberID, HY_JFAgioCardDetail/CardCode).
bool FaceNumberTaken(Db& ho, const QString& table, const QString& keyColumn, const QString& face,
                     const QString& chipNo, bool isNew);
// The outcome of a refused save; any other database error is raised again.
CardSaveOutcome SaveOutcomeOf(const DbError& e);
// The edits of two rows taken before a save's transaction, put back when it rolls back.
struct PendingRows {
    Dataset& a;
    Dataset& b;
    Dataset::PendingEdit pa, pb;
    PendingRows(Dataset& x, Dataset& y) : a(x), b(y), pa(x.pendingEdit()), pb(y.pendingEdit()) {}
    void restore()
    {
        a.restorePendingEdit(pa);
        b.restorePendingEdit(pb);
    }
};

// What a card editor's save carries.
struct CardRowSave {
    QString chipNo, password, repeat, cardTypeName;
    bool cardWritten = false;
    // The points the operator typed, when points are editable.
    std::optional<Money> points;
    CardPictures pictures;
    SaveStamp stamp;
};

// What differs between the kinds of card rows one save stores.
struct CardRowKind {
    QString keyColumn;
    // The card's written flag, type name and password; empty for an account without them
    // (a credit customer).
    QString passwordColumn;
    // The picture row's group and the kind of the points movement.
    QString cardGroup;
};

// The steps a kind adds inside the save's transaction. `beforePost` may refuse the save
// with an outcome; `afterPictures` runs once the card and picture rows are stored.
struct CardSaveSteps {
    std::function<std::optional<CardSaveOutcome>(Db&)> beforePost;
    std::function<void(Db&)> afterPictures;
};

// The card row, a typed points change as a "JF" movement and the picture row in one
// head-office transaction. Money and points never change through the row itself. A
// refusal or failure leaves both rows in edit as they were, so the operator can save again.
CardSaveOutcome SaveCardRow(Dataset& card, Dataset& image, const CardRowKind& kind, const CardRowSave& s,
                            const CardSaveSteps& steps = {});

class StoredCardLogic {
public:
    // qryMember: the shared card rows (update target HY_Member); qryImage: the shown card's
    // picture row (update target HY_CardImage).
    StoredCardLogic(Dataset& qryMember, Dataset& qryImage);

    // The list of the operator's branch (its code is matched as contained text, bound).
    void OpenList(const QString& hotelId);
    // The statement the query dialog built.
    void OpenQuery(const QString& sql, const Params& params);
    // No rows: the card being issued is the only one.
    void OpenEmpty();
    // The card types for the editor's drop-down.
    static void OpenCardTypes(Dataset& types);

    // Defaults of a new card appended to qryMember.
    void AppendNewCard(const SaveStamp& stamp, const QDateTime& now);

    // A pre-issued card shown for hand-out goes into state 'n'; false when the card read is
    // not (or no longer) pre-issued. The save then stores it only while it is still 'd'.
    bool BeginActivation();

    struct Save : CardRowSave {
        // After BeginActivation: the card's back-office credit moves into this shift.
        bool activate = false;
    };
    // Card row, picture row, points movement and hand-out in one transaction. A new or
    // edited card's face number is checked inside it, so two stations never both issue
    // one. A refusal or failure leaves both rows in edit as they were, so the operator can
    // save again.
    CardSaveOutcome SaveCard(const Save& s);

    enum class DeleteOutcome { Deleted, HoldsValue, Gone };
    // Refused while the card holds money, points, ledger rows or attached cards.
    DeleteOutcome DeleteCard(const QString& chipNo);

private:
    // The card's back-office credit moves into the shift that hands the card out.
    static void activatePreIssued(Db& ho, const QString& chip, const SaveStamp& stamp);

    Dataset& m_member;
    Dataset& m_image;
    bool m_activating = false;
};

class AttachCardLogic {
public:
    AttachCardLogic(Dataset& qryAttachCard, Dataset& qryImage);

    void OpenList(const QString& hotelId);
    void AppendNewCard(const SaveStamp& stamp, const QDateTime& now);

    // The main card's face number, nothing when no stored-value card has that chip number.
    std::optional<QString> MainCardName(const QString& mainChipNo);

    struct Save : CardRowSave {
        QString mainChipNo;
    };
    // The attached row, the main card's written flag and the picture row together; the
    // main card is looked up (and held) inside the transaction.
    CardSaveOutcome SaveCard(const Save& s);

    // Deletes the current attached card with its picture row; false when it was gone.
    bool DeleteCard();

private:
    Dataset& m_card;
    Dataset& m_image;
};

} // namespace korvane::members

namespace korvane::members {
// The active business modules whose rate columns (BusinessType + "Rate") the editor shows.
struct RateModule {
    QString businessType, name;
};
QList<RateModule> RateModules(Db& branch);
} // namespace korvane::members
