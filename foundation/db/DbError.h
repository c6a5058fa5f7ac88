// Database failures travel as exceptions: every caller either reports them with a
// message or lets them reach the operator through the window's own handler.
#pragma once

#include <QString>
#include <stdexcept>

namespace korvane {

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sql = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql)
    {
    }
    QString message() const { return m_message; }
    QString sql() const { return m_sql; }

private:
    QString m_message;
    QString m_sql;
};

// A row written or deleted only as it was read, which another station changed or deleted
// meanwhile. Its text is the operator's.
class StaleRow : public DbError {
public:
    StaleRow() : DbError(QStringLiteral("该记录已被其他站点修改或删除,请刷新后再操作!")) {}
};

} // namespace korvane
