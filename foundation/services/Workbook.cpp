/*
 * Writes one-sheet workbooks by calling libxlsxwriter through function pointers that are looked up
 * at run time. The first Workbook loads the library through xlsx(), and later ones share the same
 * table, including a failed load. A Workbook is built, formatted and filled, then closed once to
 * write the file; after that the object and its formats must not be used again.
 */
#include "Workbook.h"

#include "db/ErrorLog.h"

#include <QFile>
#include <QLibrary>
#include <QMutex>
#include <stdexcept>
#include <xlsxwriter.h>

namespace korvane {

namespace {

// The library's functions this program uses, resolved together once.
struct Xlsx {
    // decltype takes each type from the library's header without referring to the function itself,
    // so the compiler checks the calls while the program needs no link to the library.
    decltype(&workbook_new) newBook = nullptr;
    decltype(&workbook_add_worksheet) addSheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&workbook_close) closeBook = nullptr;
    decltype(&lxw_workbook_free) freeBook = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&format_set_num_format) setNumFormat = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&lxw_strerror) errorText = nullptr;
    QString failure;
};

// Keeps the text of the first failure only, so a later missing function does not hide the one that
// came before it.
template <typename F> bool resolve(QLibrary& lib, const char* name, F& f, QString& failure)
{
    f = reinterpret_cast<F>(lib.resolve(name));
    if (!f && failure.isEmpty())
        failure = lib.errorString();
    return f != nullptr;
}

const Xlsx& xlsx()
{
    static QMutex lock;
    static Xlsx* loaded = nullptr;
    // The lock covers loading as well as the lookup, so two threads starting their first workbooks
    // cannot both fill the table.
    QMutexLocker hold(&lock);
    if (loaded)
        return *loaded;
    // Set before the load is tried, so a failure is remembered too: it is logged once and the load
    // is not tried again in this run.
    loaded = new Xlsx;
    // Kept loaded for the rest of the run: the workbooks' functions live in it.
    auto* lib = new QLibrary(QStringLiteral("xlsxwriter"), 4);
    Xlsx& x = *loaded;
    if (!lib->load()) {
        x.failure = lib->errorString();
    } else {
        QString& f = x.failure;
        resolve(*lib, "workbook_new", x.newBook, f);
        resolve(*lib, "workbook_add_worksheet", x.addSheet, f);
        resolve(*lib, "workbook_add_format", x.addFormat, f);
        resolve(*lib, "workbook_close", x.closeBook, f);
        resolve(*lib, "lxw_workbook_free", x.freeBook, f);
        resolve(*lib, "format_set_bold", x.setBold, f);
        resolve(*lib, "format_set_num_format", x.setNumFormat, f);
        resolve(*lib, "worksheet_write_string", x.writeString, f);
        resolve(*lib, "worksheet_write_number", x.writeNumber, f);
        resolve(*lib, "worksheet_set_column", x.setColumn, f);
        resolve(*lib, "lxw_strerror", x.errorText, f);
    }
    if (!x.failure.isEmpty())
        qCWarning(lcKorvaneError, "the spreadsheet library cannot be used: %s",
                  qPrintable(x.failure));
    return x;
}

[[noreturn]] void cannotStart(const QString& path, const QString& why)
{
    throw std::runtime_error(
        QStringLiteral("不能写入文件 %1: %2").arg(path, why).toUtf8().toStdString());
}

} // namespace

Workbook::Workbook(const QString& path, const QByteArray& sheetName)
{
    const Xlsx& x = xlsx();
    // This check guards the whole class: after a failure some pointers are null, and as the
    // constructor throws, no object exists whose methods could call them.
    if (!x.failure.isEmpty())
        cannotStart(path, QStringLiteral("电子表格组件不可用 (%1)").arg(x.failure));
    m_book = x.newBook(QFile::encodeName(path).constData());
    if (!m_book)
        cannotStart(path, QStringLiteral("cannot start the workbook"));
    m_sheet = x.addSheet(m_book, sheetName.isEmpty() ? nullptr : sheetName.constData());
    // The destructor does not run for an object whose constructor throws, so the book has to be
    // freed here.
    if (!m_sheet) {
        x.freeBook(m_book);
        m_book = nullptr;
        cannotStart(path, QStringLiteral("cannot add the sheet"));
    }
}

Workbook::~Workbook()
{
    if (m_book)
        xlsx().freeBook(m_book);
}

lxw_format* Workbook::boldFormat()
{
    // Each call adds another format to the book, so a caller keeps the pointer and reuses it for
    // all cells of that look.
    lxw_format* f = xlsx().addFormat(m_book);
    xlsx().setBold(f);
    return f;
}

lxw_format* Workbook::numberFormat(const QByteArray& pattern)
{
    lxw_format* f = xlsx().addFormat(m_book);
    xlsx().setNumFormat(f, pattern.constData());
    return f;
}

void Workbook::writeString(qint64 row, qint64 column, const QByteArray& text, lxw_format* format)
{
    // Rows and columns count from 0. The casts narrow to the library's own index types, so the
    // caller keeps row below MaxRows and column below MaxColumns.
    xlsx().writeString(m_sheet, lxw_row_t(row), lxw_col_t(column), text.constData(), format);
}

void Workbook::writeNumber(qint64 row, qint64 column, double value, lxw_format* format)
{
    xlsx().writeNumber(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format);
}

void Workbook::setColumnWidth(qint64 column, double width)
{
    // The column is passed as both first and last of the range, so one column changes; the null
    // format sets no default look for it.
    xlsx().setColumn(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
}

QString Workbook::close()
{
    // The member is cleared before the call so that the destructor does not free the book a second
    // time, also when writing fails.
    lxw_workbook* book = m_book;
    m_book = nullptr; // closing frees it, written or not
    const lxw_error err = xlsx().closeBook(book);
    return err == LXW_NO_ERROR ? QString() : QString::fromUtf8(xlsx().errorText(err));
}

} // namespace korvane
