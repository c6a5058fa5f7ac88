// The main data module: the two connections, the logged-in operator's row and the query
// of the rights check. Created first at start-up and kept for the whole run.
#pragma once

#include "db/Dataset.h"
#include "db/Db.h"
#include "db/SchemaRunner.h"

#include <functional>

namespace korvane {

class AppContext;
class IniFile;

class TPubDM {
public:
    explicit TPubDM(AppContext& ctx);
    ~TPubDM();
    TPubDM(const TPubDM&) = delete;
    TPubDM& operator=(const TPubDM&) = delete;

    Db AdoConn;   // branch database
    Db ZdAdoConn; // head-office database, opened on first use
    Dataset qryLogin;
    Dataset qrySys_popedom;
    bool ConnectOk = false;
    // Set before connect() by a program that settles bills: their checkout numbers are
    // drawn on the branch connection's companion (PostgreSQL), opened with it. The other
    // programs would only pay its connect at every start.
    bool opensCompanion = false;

    // Shown when the branch database cannot be opened; true when the operator saved new
    // settings and wants another try, false when the operator gave up.
    std::function<bool(const QString& error)> askConnectionSettings;

    // Reads Korvane.ini and opens the branch connection, asking for new settings after
    // every failure until it opens or the operator gives up, then brings the branch
    // database up to date (SchemaRunner::upgrade) and gives an SQLite file never analyzed
    // its planner statistics. A failed upgrade is shown and gives false without asking:
    // the program ends. Sets and returns ConnectOk.
    bool connect();
    // Opens the head-office connection when it is closed, and brings that database up to
    // date the first time it opens; false when either fails. A failed upgrade is shown,
    // and the head office stays closed for the rest of the run: the program ends.
    bool openHeadOffice();
    bool headOfficeUpgradeFailed() const { return m_headOfficeUpgradeFailed; }

    // The connection values of one INI section ("Korvane" or "ZongDian").
    static ConnectionSettings readSettings(const IniFile& ini, const QString& section,
                                           const QString& programDir, const QString& keyFile);

    QString lastConnectError() const { return m_lastError; }

private:
    bool upgradeSchema(Db& db, DatabaseKind kind, const QString& which);

    AppContext& m_ctx;
    QString m_lastError;
    bool m_headOfficeChecked = false;
    bool m_headOfficeUpgradeFailed = false;
};

} // namespace korvane
