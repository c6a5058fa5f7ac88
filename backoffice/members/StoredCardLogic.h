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
#include <QString>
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
    PointsBelowZero   // stored-value card: the points typed would take the card below 0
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
// The LIKE pattern (escape '!') of rows whose column contains the text.
QString ContainsPattern(const QString& text);
// Stores the (edited) picture row under the chip number with the picture changes.
void PostCardImage(Dataset& image, const QString& chipNo, const QString& cardGroup, const CardPictures& p);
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

    struct Save {
        QString chipNo, password, repeat, cardTypeName;
        bool cardWritten = false;
        // The points the operator typed, when points are editable.
        std::optional<Money> points;
        CardPictures pictures;
        // After BeginActivation: the card's back-office credit moves into this shift.
        bool activate = false;
        SaveStamp stamp;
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

    struct Save {
        QString chipNo, mainChipNo, password, repeat, cardTypeName;
        bool cardWritten = false;
        CardPictures pictures;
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
