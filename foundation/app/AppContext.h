// Everything a window of a program needs: connections and data modules, the INI file,
// the prompt, the dialog runner, the clock and the program's folders. Each program (and
// each test) builds its own; there are no global singletons.
#pragma once

#include "Clock.h"
#include "DataModules.h"
#include "DialogRunner.h"
#include "IniFile.h"
#include "Prompt.h"
#include "PubDM.h"

#include <memory>

namespace korvane {

class Devices;

class AppContext {
public:
    AppContext(QString programDir, Prompt& prompt, DialogRunner& dialogs, Clock& clock);
    ~AppContext();

    QString programDir() const { return m_programDir; }
    QString programFile(const QString& name) const;
    IniFile& ini() { return m_ini; }
    Prompt& prompt() { return m_prompt; }
    DialogRunner& dialogs() { return m_dialogs; }
    Clock& clock() { return m_clock; }

    // Key file that protects the database passwords stored in Korvane.ini.
    QString secretKeyFile() const { return programFile(QStringLiteral("Korvane.key")); }
    // Where card and ID-card windows leave their pictures; cleaned at back-office start.
    QString tempImageDir() const { return programFile(QStringLiteral("TempImage")); }

    // The program's business module code ("SN" for the back office and the desks).
    QString moduleCode() const { return m_moduleCode; }
    void setModuleCode(const QString& code) { m_moduleCode = code; }

    // Computer name as the per-machine rows key it; tests may fix it.
    QString machineName() const;
    void setMachineName(const QString& name) { m_machineName = name; }

    TPubDM& pubDm() { return *m_pub; }
    Db& branch() { return m_pub->AdoConn; }
    Db& headOffice() { return m_pub->ZdAdoConn; }

    // The domain data modules, created after the connect step.
    void createDataModules();
    bool hasDataModules() const { return bool(m_cy); }
    TCY_Dm& cyDm() { return *m_cy; }
    THR_Dm& hrDm() { return *m_hr; }
    TKQ_DM& kqDm() { return *m_kq; }
    TCK_Dm& ckDm() { return *m_ck; }
    TCW_Dm& cwDm() { return *m_cw; }

    // Card readers, ID-card reader and camera, made from Korvane.ini on first use.
    Devices& devices();

    // Login attempts left for the rest of the run: every failed login lowers it and
    // nothing raises it again, so closing and reopening the login gains no tries.
    int& loginTriesLeft() { return m_loginTriesLeft; }

    // The logged-in operator (TPubDM.qryLogin), empty values before login.
    QString operatorKey() const;
    QString operatorName() const;

private:
    QString m_programDir;
    IniFile m_ini;
    Prompt& m_prompt;
    DialogRunner& m_dialogs;
    Clock& m_clock;
    QString m_moduleCode = QStringLiteral("SN");
    QString m_machineName;
    int m_loginTriesLeft = 3;
    std::unique_ptr<TPubDM> m_pub;
    std::unique_ptr<THR_Dm> m_hr;
    std::unique_ptr<TCY_Dm> m_cy;
    std::unique_ptr<TCK_Dm> m_ck;
    std::unique_ptr<TCW_Dm> m_cw;
    std::unique_ptr<TKQ_DM> m_kq;
    std::shared_ptr<Devices> m_devices;
};

// Korvane.ini beside the program: a missing key reads as empty text here and as "n"
// through ReadIniValue, which is what the switches of the windows compare against.
QString ReadIniString(AppContext& ctx, const QString& section, const QString& key);
QString ReadIniValue(AppContext& ctx, const QString& section, const QString& key);

} // namespace korvane
