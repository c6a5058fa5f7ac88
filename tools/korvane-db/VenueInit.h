// Creating a venue's databases: the schema of both, the settings rows, the root branch
// and a first operator holding every right; optionally the demo venue. A chain: further
// branches join the head office the first one created.
#pragma once

#include "db/Db.h"

#include <QDateTime>

namespace korvane::dbtool {

struct VenueInitOptions {
    QString venueName = QStringLiteral("Korvane");
    QString operatorStaffNo = QStringLiteral("0001");
    QString operatorName = QStringLiteral("系统管理员");
    QString password;         // the first operator's password; stored hashed
    bool withOperator = true; // false: schema and static rows only (test templates)
    // When the demo venue is made: its rows of today happened before it. Invalid: now.
    QDateTime demoMadeAt;
};

// Both databases must be empty; a database that holds a schema is refused before either
// is written. Runs in one transaction per database. The branch is the chain's first,
// rootHotelId(), and the head office's register of branches names it.
void initVenue(Db& branch, Db& headOffice, const VenueInitOptions& options);

// The code of the chain's first branch, the root of its branch tree.
QString rootHotelId();

// Adds a branch to an existing head office: the branch database (empty) gets the schema,
// its settings rows and its first operator under a code of its own, which the head
// office's register of branches holds from then on; the head office's cards, types and
// ledger are not touched. Refused, with nothing written, when the head office holds no
// schema of this release, the branch database holds a schema, or a branch of the same
// name is registered already. Returns the new branch's HotelID.
QString joinBranch(Db& branch, Db& headOffice, const VenueInitOptions& options);

// Draws the next branch code and registers the branch under it, inside the caller's
// transaction on the head office. Codes are three digits, one past the highest registered.
QString registerBranch(Db& headOffice, const QString& name);

// A living venue to look around in: branches, departments, operators with a few rights,
// the venue's logo. Each subsystem adds its demo rows here as it is built.
void loadDemoVenue(Db& branch, Db& headOffice, const VenueInitOptions& options);

// The branch rows of the demo venue for a branch that joined the demo's head office: its
// items, rooms, tags, staff and day under its own HotelID; the shared cards stay as the
// first branch made them.
void loadDemoBranch(Db& branch, const VenueInitOptions& options);

// Korvane.ini's [Devices] section for the simulated readers and camera, the cards lying on
// them (SimDevices.ini) and the camera's picture, beside the demo's programs. The
// attendance terminals hold the punches of `today`, the day the demo venue was made.
void writeDemoDeviceFiles(const QString& dir, const QDate& today);

} // namespace korvane::dbtool
