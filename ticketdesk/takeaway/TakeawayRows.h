// Rows of the takeaway centre as column -> value maps with lower-case names (the two
// databases report names in different cases), and the refusal a bill write raises.
#pragma once

#include "db/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <stdexcept>

class QSqlQuery;

namespace korvane {

class Db;

// Raised inside a bill write that must not go on (another station holds the bill, it was
// settled meanwhile); its transaction rolls back, the window shows the text.
class TakeawayRefusal : public std::runtime_error {
public:
    explicit TakeawayRefusal(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text)
    {
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

QVariantMap rowOf(const QSqlQuery& q);
// Every row the query has left.
QList<QVariantMap> rowsOf(QSqlQuery q);
QString rowText(const QVariantMap& row, const char* column);
Money rowMoney(const QVariantMap& row, const char* column);

// INSERT of the row's columns but those skipped.
void insertRow(Db& db, const QString& table, const QVariantMap& row, const QStringList& skip);
// UPDATE of the row's columns but the key and those skipped, by the key's value, with an
// extra condition when given (its parameters bound from conditionParams); returns the rows
// changed.
int updateRow(Db& db, const QString& table, const QString& key, const QVariantMap& row,
              const QStringList& skip, const QString& condition = {},
              const QVariantMap& conditionParams = {});

} // namespace korvane
