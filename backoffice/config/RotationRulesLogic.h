// The rotation and placement keys of one technician module's settings row (SN or MZ).
#pragma once

#include "db/Dataset.h"

namespace korvane::config {

class RotationRulesLogic {
public:
    RotationRulesLogic(Db& db, QString moduleCode);

    QString moduleCode() const { return m_code; }
    Dataset qrySys_Config;

    void open();
    void close() { qrySys_Config.close(); }
    // Posts the row; an automatic clock start leaves no dispatch confirmation. Raises
    // DbError when there is no row or the write fails.
    void save();

private:
    QString m_code;
};

} // namespace korvane::config
