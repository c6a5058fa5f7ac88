// The venue row (Sys_System) and the ten module rows (CY_Config) as the system-parameters
// window edits them: opening (appending missing rows), the business-day checks, and the
// save that writes the changed columns of every row, each checked against what was read,
// and then copies the venue-wide keys from the stored CY row into the other rows, all in
// one transaction.
#pragma once

#include "db/Dataset.h"

#include <QByteArray>
#include <QHash>
#include <memory>
#include <optional>

namespace korvane::config {

// Module rows in the order the window opens them.
const QStringList& moduleRowCodes();
// The nine modules that have a tab, in the order the save checks their times.
const QStringList& tabModuleCodes();
// Rows that receive the venue-wide keys from the CY row, in posting order.
const QStringList& venueCopyTargets();
// The card, kitchen-printing and visual-card keys edited on the CY row.
const QStringList& venueWideKeys();

class SystemParamsLogic {
public:
    explicit SystemParamsLogic(Db& db);

    Dataset qrySystem;
    Dataset& config(const QString& code);

    // Opens the venue row and the module rows; a missing row is appended (in insert
    // state) and reaches the database only with the save.
    void open();
    void close();

    // Checks and normalises the start and end times of the given visible tabs, in the
    // order given ({module code, tab caption}); the first fault's message, or nothing.
    std::optional<QString> checkBusinessDays(const QList<QPair<QString, QString>>& visibleTabs);

    // A picture loaded since opening goes into the rows other than KF on save.
    void setNewLogo(const QByteArray& jpeg) { m_newLogo = jpeg; }
    void setNewCover(const QByteArray& jpeg) { m_newCover = jpeg; }
    // Empties the cover of the nine rows (written by the next save).
    void clearCover();

    // The venue name must not be empty: the warning's text, or nothing.
    std::optional<QString> checkVenueName() const;

    // Copies the venue-wide keys and writes the changed columns of every row in one
    // transaction. Raises DbError when anything fails, a column another back office
    // changed since opening included; nothing is written then and the rows keep their
    // edits.
    void save();

private:
    void putInEdit(Dataset& ds);
    // Sets the field only when the value differs from the row's.
    void setChanged(Dataset& ds, const QString& field, const QVariant& value);
    // The venue-wide keys of the stored CY row into the other rows, where they differ.
    void copyVenueWideKeys();

    Db& m_db;
    QHash<QString, std::shared_ptr<Dataset>> m_config;
    QByteArray m_newLogo, m_newCover;
};

} // namespace korvane::config
