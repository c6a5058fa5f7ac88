// Payroll: pay items are columns of GZ_BaseStandard and GZ_PutoutByMonth, named by the
// generated FieldCode of their GZ_Item / GZ_Expression row. Only the pay-item logic
// changes those tables' shape, and only ever with a code of the fixed shape.
#pragma once

#include "db/Dataset.h"
#include "db/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace korvane {

class AppContext;
class Db;

// Raised with a message for the operator.
class PayrollError : public std::runtime_error {
public:
    explicit PayrollError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

inline QString AdditionFlag() { return QStringLiteral("加项"); }
inline QString DeductionFlag() { return QStringLiteral("减项"); }

// "Field" followed by ten digits: the only text run-time DDL ever names.
bool IsPayFieldCode(const QString& code);

struct PayItem {
    QString code, name, opFlag;
};

// The columns the payroll windows show: the used basic items in ShowOrder order and
// (for the monthly payroll) all computed items in FieldCode order. Rows whose code is
// not of the fixed shape are left out, so no stored text can reach SQL.
struct PayColumns {
    QList<PayItem> items, computed;
    static PayColumns load(Db& db);
    // The code of the item (basic first, then computed) of that name; empty when none.
    QString codeOf(const QString& name) const;
};

// The pay-item window's rows and their columns.
class PayItemLogic {
public:
    PayItemLogic(AppContext& ctx, Dataset& items);

    void open();
    // A new item with the next code of the day and the defaults; not yet saved.
    void append();

    enum class SaveResult { Saved, NameMissing, Failed };
    // The item row and, for a new item, its column in both tables: one transaction.
    SaveResult save();
    enum class DeleteResult { Deleted, System, Failed };
    // Drops the item's column from both tables and deletes its row: one transaction.
    DeleteResult remove();

    Dataset& items;

private:
    AppContext& m_ctx;
};

// Whether the table has the column (case-blind, as both databases fold names).
bool TableHasColumn(Db& db, const QString& table, const QString& column);

// The base-salary list: all rows, or those of a department and below, with quick finds
// on staff number and name (contains).
class BaseStandardLogic {
public:
    BaseStandardLogic(Db& db, Dataset& rows);
    void open(const QString& departmentPrefix, const QString& snFind = {},
              const QString& nameFind = {});
    // Posts the current row the window's way: upload flags back to 'n'.
    void postRow();
    PayColumns columns;
    Dataset& rows;

private:
    Db& m_db;
};

enum class MonthCheck { Ok, NoYear, NoMonth, BadYear, BadMonth, BadDate };
MonthCheck CheckYearMonth(const QString& year, const QString& month);
QString MonthCheckMessage(MonthCheck check);

class PayrollMonthLogic {
public:
    PayrollMonthLogic(AppContext& ctx, Dataset& rows);

    void OpenMonthPayroll(const QString& year, const QString& month,
                          const QString& departmentPrefix, const QString& snFind = {},
                          const QString& nameFind = {});
    bool monthHasRows(const QString& year, const QString& month);
    // Deletes the month and builds it again from the base-salary rows of non-technicians,
    // with the month's sales commission and the totals: one transaction. Returns the
    // number of rows. Raises PayrollError when a total's column is missing.
    int GenerateMonthPayroll(const QString& year, const QString& month);
    // The three totals of every row of the month from the used basic items: one
    // transaction.
    void recompute(const QString& year, const QString& month);
    void postRow();

    PayColumns columns;
    Dataset& rows;

private:
    struct Totals {
        QString gross, deductions, net;
    };
    Totals totalColumns();

    AppContext& m_ctx;
};

// The bank's text file: GBK, CR LF, the chosen separator and quote, values unescaped.
struct BankFileOptions {
    QString separator = QStringLiteral(" ");
    QString quote;
    QStringList items;
    QDate today;
};
// The separator and quoting choices in the window's order, caption and text.
const QList<QPair<QString, QString>>& BankSeparators();
const QList<QPair<QString, QString>>& BankQuotes();
// Names of the used basic items, then of all computed items.
QStringList BankAvailableItems(Db& db);

struct BankFile {
    QByteArray bytes;
    // False when a chosen item names no item: the file then holds the header only.
    bool ok = true;
};
BankFile BuildBankFile(Db& db, const QString& year, const QString& month,
                       const BankFileOptions& options);

// The payroll policy: the one settings row (appended, unsaved, when there is none), the
// three charge-band lists and the leave types.
class PayrollConfigLogic {
public:
    explicit PayrollConfigLogic(Db& db);
    void open();
    // Posts what is pending in the settings row, the bands and the leave types, in that
    // order; raises on failure.
    void saveAll();
    void appendBand(int page);
    static QStringList bandTypes() { return {QStringLiteral("CD"), QStringLiteral("ZT"), QStringLiteral("KG")}; }

    Dataset config, leaveTypes;
    Dataset bands[3];

private:
    Db& m_db;
};

} // namespace korvane
