// The preparation notes of one order line: the notes chosen for it (CY_DishMemoTmp), the
// venue's note types and public notes, and the confirmation that bills each charged note
// once as a line of its own and writes the joined note text into the line. Used by
// TFrmPub_ChangeItemMemo.
#pragma once

#include "db/Money.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace korvane {

class AppContext;

struct ChosenNote {
    QString lsh, memo;
    bool charged = false, added = false;
    Money price;
};

struct NoteEntry {
    QString id, caption;
};

// The note text of a line: "  ." before the first note, ";  ." before each further one.
QString joinedNotes(const QList<ChosenNote>& notes);

class ChangeItemMemoLogic {
public:
    ChangeItemMemoLogic(AppContext& ctx, QString lineKey);
    // A line not written yet (its builder is still asking its dialogs): the notes wait in
    // memory, confirm() writes nothing, and writeWithLine() stores and bills them once the
    // line is in, inside the line's transaction. A line abandoned leaves nothing behind.
    ChangeItemMemoLogic(AppContext& ctx, const QVariantMap& newLine);

    bool pending() const { return m_pending; }

    QString lineKey() const { return m_line; }
    // The line's item name, empty when the line is gone.
    QString itemName();

    QList<NoteEntry> types();
    QList<NoteEntry> notesOf(const QString& typeId);
    QList<ChosenNote> chosen();

    // Chooses a public note; false when it is gone.
    bool pick(const QString& memoSn);
    // A typed note: the refusal, empty when it was added. Rates left empty take 1 and 0.
    QString addTyped(const QString& text, bool charged, const QString& price, bool agio,
                     const QString& agioRate, const QString& lowerRate);
    // F10: the note and, for a charged one, its charge line.
    void removeWithCharge(const QString& lsh);
    // The left arrow: the note alone; a charge line already written stays on the bill.
    void removeNote(const QString& lsh);

    // F12: one transaction. Each charged note not yet billed becomes its charge line; the
    // line takes the joined text and is marked for printing again when it was printed.
    // Refuses a line that is gone, cancelled or settled.
    QString confirm(const QString& businessDate);
    // The notes of a pending line, stored and confirmed now that the line is written.
    void writeWithLine(const QString& businessDate);

private:
    struct Held {
        ChosenNote note;
        QString agio = QStringLiteral("n");
        Money agioRate = Money::fromInt(1), lowerRate;
        QVariant chengBen;
        QString createDate;
    };
    void hold(const Held& h);

    AppContext& m_ctx;
    QString m_line;
    bool m_pending = false;
    QString m_itemName;
    QList<Held> m_held;
};

} // namespace korvane
