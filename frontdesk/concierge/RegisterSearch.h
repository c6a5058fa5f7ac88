// Conditions of the registers' searches, built from fixed fragments with bound values.
#pragma once

#include "db/Db.h"

#include <QStringList>

namespace korvane {

class RegisterSearch {
public:
    // column = value, when the (trimmed) value is not empty.
    void equals(const QString& column, const QString& value);
    // The first ten characters of a date-time column within [from, to] ("yyyy-MM-dd").
    void dateRange(const QString& column, const QString& from, const QString& to);
    // column contains the text as typed: % and _ in it are plain characters.
    void contains(const QString& column, const QString& text);

    QString where() const;
    const Params& params() const { return m_params; }

private:
    QString next();
    QStringList m_terms;
    Params m_params;
};

} // namespace korvane
