// Creating a venue's databases: the schema of both, the settings rows, the root branch
// and a first operator holding every right; optionally the demo venue.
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

// Both databases must be empty. Runs in one transaction per database.
void initVenue(Db& branch, Db& headOffice, const VenueInitOptions& options);

// The code of the venue's own branch row, the root of the branch tree.
QString rootHotelId();

// A living venue to look around in: branches, departments, operators with a few rights,
// the venue's logo. Each subsystem adds its demo rows here as it is built.
void loadDemoVenue(Db& branch, Db& headOffice, const VenueInitOptions& options);

// Korvane.ini's [Devices] section for the simulated readers and camera, the cards lying on
// them (SimDevices.ini) and the camera's picture, beside the demo's programs. The
// attendance terminals hold the punches of `today`, the day the demo venue was made.
void writeDemoDeviceFiles(const QString& dir, const QDate& today);

} // namespace korvane::dbtool
