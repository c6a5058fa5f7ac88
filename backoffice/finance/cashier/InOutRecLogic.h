// Income and expense documents and staff loans without their windows: a new document,
// the checks of saving, a draft or its execution, deleting, the lists of one type or of
// the loans, and the printed voucher. Windows: InOutRec.h, EmpInOutRec.h.
#pragma once

#include "backoffice/finance/FinanceDocument.h"
#include "db/Dataset.h"
#include "devices/TicketPrinter.h"

#include <QDate>

namespace korvane {

class AppContext;

namespace finance {

// The documents whose counterpart is a provider, a receivable or a credit customer.
bool HasCounterpart(const QString& typeId);

// The document types that other windows write; the income and expense windows leave them
// out.
QString TypesWrittenElsewhere();

enum class DocumentKind { InOut, Loan };

class InOutRecLogic {
public:
    InOutRecLogic(AppContext& ctx, Dataset& documents, DocumentKind kind);

    DocumentKind kind() const { return m_kind; }
    Dataset& documents() { return m_docs; }

    // The editor's look-ups: accounts, payment kinds (the venue's own and cash) and the
    // document types the editor may write.
    Dataset qryAccount, qryCheckType, qryInOutType;
    void openLookups();

    // Appends a new document with its defaults (a loan's type, subject and payment kind).
    void NewFinanceDocument();

    bool executed() const;
    // The first refusal of saving, in the order the operator fixes them; empty when it
    // may be saved.
    QString saveRefusal() const;
    // Copies the names of the chosen account, type and payment kind into the document.
    void copyNames();

    // Posts the draft (Status 'n'): only while it still is one, so an execution on another
    // station is never overwritten. Raises DbError.
    void postDraft();
    // Posts what was typed, then executes the document; the row is re-read either way.
    ExecuteOutcome execute(const QString& station);

    QString deleteRefusal() const;

    // The list: the branch's documents of one type (or its loans) in the month of `day`.
    void openMonth(const QString& typeId, const QDate& day);
    // The loan search: months from `from` to `to`, the employee's number or name when
    // given, in the operator's branch.
    void searchLoans(const QDate& from, const QDate& to, const QString& employee);

    // The voucher of the current document with the names as shown.
    TicketJob voucher(const QString& typeName, const QString& checkTypeName,
                      const QString& accountName) const;

    FinanceStamp stamp() const;

    // The list's view, put back once an editor that may have narrowed it closes.
    struct View {
        QString sql;
        Params params;
    };
    View view() const { return {m_docs.sql(), m_docs.params()}; }
    void restore(const View& v);

private:
    QString login(const QString& field) const;
    void reread(const QString& billId);

    AppContext& m_ctx;
    Dataset& m_docs;
    DocumentKind m_kind;
};

} // namespace finance
} // namespace korvane
