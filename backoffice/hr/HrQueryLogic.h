// The statements of the HR query dialog: one per page, built from fixed fragments with
// every typed or chosen value bound.
#pragma once

#include "db/Db.h"

#include <QDate>

namespace korvane {

class AppContext;
class Dataset;

struct HrQueryPage {
    QString key, caption, table, dateColumn, order;
};

struct HrQueryInput {
    QString pageKey;
    QDate from, to;
    QString nameOrSn, departmentSn;
    // Employee page.
    QString zhiWei, zhiCheng, kulturLevel, employeTypeName, zzmm;
    // "y", "n" or empty (no choice).
    QString isSaler, isOnline;
    // Leave page: the chosen entry "id(name)".
    QString leaveType;
    // Award page: "奖励", "惩罚" or empty.
    QString jcType;
};

struct HrStatement {
    QString sql;
    Params params;
};

class HrQueryLogic {
public:
    static const QList<HrQueryPage>& pages();
    static const HrQueryPage* page(const QString& key);
    // Raises std::invalid_argument for an unknown page key.
    static HrStatement build(const HrQueryInput& input);
    // The data-module query the page replaces; nullptr for an unknown key.
    static Dataset* target(AppContext& ctx, const QString& key);
};

} // namespace korvane
