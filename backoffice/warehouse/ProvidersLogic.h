// Providers and their price lists without the windows, the business-partner picker's rows
// and the purchase price history. Windows: Providers.h.
#pragma once

#include "db/Dataset.h"

namespace korvane {
class AppContext;
}

namespace korvane::warehouse {

class ProvidersLogic {
public:
    explicit ProvidersLogic(AppContext& ctx);

    // Every provider, by code.
    void openProviders(Dataset& providers);
    // A new provider with its number drawn and its balances at 0.
    void appendProvider(Dataset& providers);
    // "请输入供应商名称!" or empty; then the row is posted with isTransfer 'n'.
    QString saveProvider(Dataset& providers);
    // Why the provider cannot go (bills or a balance), empty when it may.
    QString providerDeleteRefusal(const QString& providerId);
    // Deletes the provider while it still has no bill and no balance; false otherwise.
    bool deleteProvider(const QString& providerId);
    QStringList providerTypeNames();
    QStringList clerkNames();

    // Price lists valid on the day, by provider and number.
    void openPriceLists(Dataset& lists, const QString& day);
    // A new list of the operator, valid from today for 30 days.
    void appendPriceList(Dataset& lists);
    void openPriceLines(Dataset& lines, const QString& billId);
    // The first refusal of saving the list, empty when it may be saved.
    static QString priceListSaveRefusal(const Dataset& list);
    // One line of the goods at price 0 in the goods' stock unit; false without the goods.
    bool AddPriceLine(Dataset& lines, const QString& billId, const QString& goodsId);
    // The list with its lines, in one transaction.
    void deletePriceList(const QString& billId);

private:
    QString login(const QString& field) const;
    QString today() const;

    AppContext& m_ctx;
    Db& m_db;
};

// The partner picker's rows: providers ("CGYFK" and any other mode) or receivable
// customers ("CKYSK"), each as id, name, phone and address.
struct Partner {
    QString id, name, phone, address, type;
};
class PartnerPickerLogic {
public:
    explicit PartnerPickerLogic(Db& db) : m_db(db) {}
    static bool customers(const QString& mode) { return mode == u"CKYSK"; }
    QList<Partner> load(const QString& mode);
    // Rows whose id or name contains the text; with no text, rows with an id.
    static QList<int> filter(const QList<Partner>& rows, const QString& text);

private:
    Db& m_db;
};

// The purchase price history: lines of audited purchases and direct purchases.
struct PriceHistoryFilter {
    QString goods;     // code or name prefix
    QString from, to;  // "yyyy-MM-dd", both included
    QString provider;  // ProviderID, empty for any
    QString auditor;   // empty for any
};
class PriceHistoryLogic {
public:
    explicit PriceHistoryLogic(Db& db) : m_db(db) {}
    void search(Dataset& rows, const PriceHistoryFilter& filter);
    // Providers for the provider box: {ProviderID, ProviderName}.
    QList<std::pair<QString, QString>> providers();

private:
    Db& m_db;
};

} // namespace korvane::warehouse
