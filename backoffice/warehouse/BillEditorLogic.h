// The work of a stock-bill editor without its window: the open bills of one kind and
// branch, a new bill's header, goods lines added, priced, changed and removed, the bill's
// totals, the quick-entry search, the checks before saving and the audit in one
// transaction. Each kind derives from it and overrides what its bill does differently.
#pragma once

#include "BillKind.h"
#include "StockPosting.h"

#include <functional>

class QString;

namespace korvane {
class AppContext;
}

namespace korvane::warehouse {

// A write to a bill that another station audited since this one read it (or that is gone):
// nothing of the write was stored.
class BillAudited : public DbError {
public:
    BillAudited();
};

struct GoodsHit {
    QString id;
    QString name;
};

class BillEditorLogic {
public:
    enum class AddResult { Added, NoGoods };

    // The header and line datasets belong to the window; this class opens and writes them.
    BillEditorLogic(AppContext& ctx, BillKind kind, Dataset& header, Dataset& lines);
    virtual ~BillEditorLogic();
    BillEditorLogic(const BillEditorLogic&) = delete;
    BillEditorLogic& operator=(const BillEditorLogic&) = delete;

    const BillKind& kind() const { return m_kind; }
    Dataset& header() { return m_header; }
    Dataset& lines() { return m_lines; }
    AppContext& ctx() { return m_ctx; }

    // Opens the open bills of the kind and branch and shows `billId` (the first open bill
    // when it is empty or not among them); starts a new bill when there is none. True
    // when a new bill was started.
    bool openBills(const QString& billId);
    // False for the editors that only work on bills made elsewhere: an empty list stays
    // empty.
    virtual bool startsNewBill() const { return true; }
    // Goods offered by the quick entry: all, or only those the head office supplies.
    virtual bool headOfficeGoodsOnly() const { return false; }
    // Appends a header with a newly drawn number; it is stored with its first line or at
    // saving. The lines are emptied.
    void NewBillHeader();
    // The current bill's lines, in the order they were added.
    void ReloadBillLines();
    // Moves to the previous (-1) or next (+1) open bill and reloads its lines; false at
    // either end.
    bool moveBill(int step);

    bool hasBill() const;
    bool isAudited() const;
    bool isNewBill() const;
    bool hasLines() const { return !m_lines.isEmpty(); }
    bool headerEditing() const { return m_header.isEditing(); }

    // Every write below to a stored bill runs in one transaction that first takes the
    // bill's header as still open, else raises BillAudited; on any failure nothing is
    // written and the datasets are back as they were before the call.

    // Adds one line of the goods, posts it and recomputes the totals. Database errors
    // reach the caller with the line dropped.
    AddResult AddBillGoodsLine(const QString& goodsId);
    // Applies the line rules to a pending line edit, posts it and recomputes the totals.
    // False when no line edit was pending.
    bool postLine();
    // Posts the header and a pending line edit.
    void postPending();
    // F3: posts a pending line edit (which runs the totals), else runs the totals.
    Money totals();
    // Deletes the line; the header's totals follow the remaining lines.
    void removeLine();
    // Names of the purchasing clerks, for the "业务员" list.
    QStringList clerkNames();
    // Goods not stopped whose code, name or pinyin code contains the text.
    QList<GoodsHit> findGoods(const QString& text);
    // Quick entry: the current line's quantity or price, left pending. False when the
    // bill has no line or the text is empty or no number.
    bool setLineQuantity(const QString& text);
    bool setLinePrice(const QString& text);
    // With exactly one line of a quantity other than 0: its price is derived from the
    // amount payable and the line is posted.
    bool priceFromAmount();
    // Header's CashMoney as typed (empty is 0), then the totals.
    Money setCashDiscount(const QString& text);

    // The first refusal before goods are added (picker: the picker's texts, else quick
    // entry's); empty when goods may be added.
    virtual QString addGoodsRefusal(bool picker) const;
    // The first refusal before saving; a paid amount of 0 or empty is set to 0.
    virtual QString saveRefusal();
    // The stock check's list of lines over stock; empty when the bill passes or the kind
    // checks nothing.
    QString stockRefusal();
    // Posts the bill in one transaction (audit mark with the auditing operator and day,
    // stock, header flags, line stamp); everything is rolled back and the error reaches
    // the caller on any failure, with the bill as it was before. Lines over the stock
    // raise StockShortage.
    void audit();

    // The line fields the quick entry's quantity and price go to.
    virtual QString quantityField() const;
    virtual QString priceField() const;
    // The stock check the audit runs on the bill on screen; empty: none.
    virtual QString stockCheckCode() const { return m_kind.checkCode; }

protected:
    // The bill types the editor lists and moves between.
    virtual QStringList listedTypes() const { return {m_kind.code}; }
    // The kind's own header values on a new bill, after the common ones.
    virtual void fillNewHeader() {}
    // Units, quantities and prices of a new line from the goods row (lower-case keys).
    virtual void fillNewLine(const QVariantMap& goods);
    // The goods' stock-unit prices (lower-case fields) a purchase line without a price
    // list takes, the first above 0.
    virtual QStringList fallbackPriceFields() const;
    // What every post of a line recomputes (money, stock quantity, stock price).
    virtual void applyLineRules();
    // The header's totals from the stored lines, after a line was posted; the new SumMoney.
    virtual Money recomputeTotals();
    // The stock movement of the audit.
    virtual void postStock(StockPosting& engine);
    // Header flags of the audit beyond isAudit, and any further writes in the audit's
    // transaction (finance postings).
    virtual void auditExtras() {}

    bool setLineNumber(const QString& field, const QString& text);
    // Runs the writes in one transaction that holds the stored bill as open first (see
    // above); the outermost call puts the datasets back when the transaction fails.
    void writeBill(const std::function<void()>& write);
    // Takes the header row for the current transaction; raises BillAudited when the bill
    // is no longer open. Nothing for a bill not stored yet.
    void holdOpenBill();
    QString today() const;
    QString operatorValue(const QString& field) const;
    StockPosting engine();

private:
    QString openBillsSql() const;

    AppContext& m_ctx;
    BillKind m_kind;
    Dataset& m_header;
    Dataset& m_lines;
};

} // namespace korvane::warehouse
