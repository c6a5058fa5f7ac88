// The client information centre and the client views: the six client lists with their
// columns and search columns, the prefix search over loaded rows, and, for one client
// and a date range, every tab of its view (card record, pictures, ledger, bills and
// their lines, introduced cards, complaints, points exchanges, short messages). Nothing
// here writes. Client tables, pictures, ledger, complaints and exchanges are read on the
// head office; bills and messages on the branch.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvane {

class AppContext;
class Dataset;
class Db;

namespace memberdesk {

// A shown column: field, caption, and how it reads.
struct InfoColumn {
    enum Kind { Text, Money, Integer, Hidden };
    const char* field;
    const char* caption;
    Kind kind = Text;
};

// One tab of the centre.
struct CentreTab {
    const char* caption;
    const char* group; // client group code
    const char* table;
    const char* key;
    const char* printTitle;
    QList<InfoColumn> columns;
    QStringList search; // the columns the search matches, in order
    bool footer;        // the card tabs show 小计, the count and the sums
};
// The six tabs in their order.
const QList<CentreTab>& CentreTabs();
// The shown and searched columns of every row of the tab's table, by its key.
QString CentreListSql(const CentreTab& tab);
// Every row of the tab's table, by its key.
void OpenCentreList(Db& ho, Dataset& list, const CentreTab& tab);

// The search of the centre: a row stays when one of the columns begins with the text,
// taken literally (letter case aside); an empty text keeps every row.
class PrefixSearch {
public:
    PrefixSearch(const Dataset& rows, const QStringList& columns);
    bool keeps(int row, const QString& text) const;

private:
    const Dataset& m_rows;
    QList<int> m_columns;
};

// One kind of client view.
struct ClientViewShape {
    const char* className;
    const char* caption;
    const char* group;
    const char* table;
    const char* key;
    const char* nameColumn;
    bool connectionCheck; // opens the head office first and stops when it cannot
    enum Pictures { NoPictures, CardImage, OwnImage } pictures;
    bool ledger;
    bool billsPaid; // bills paid by the card (CY_CheckOutDetail); else bills that took its discount
    bool introduced;
    bool exchanges;
};
const ClientViewShape& MemberView();
const ClientViewShape& JiCiCardView();
const ClientViewShape& JiFenCardView();
const ClientViewShape& GuaZhangView();
const ClientViewShape& ClientServiceView();
const ClientViewShape& CallingCardView();
// The view of a client group code; nullptr for an unknown one.
const ClientViewShape* ViewForGroup(const QString& group);

struct ViewImages {
    QImage photo, signature;
};

class ClientViewLogic {
public:
    ClientViewLogic(AppContext& ctx, const ClientViewShape& shape);
    const ClientViewShape& shape() const { return m_shape; }

    void openCard(Dataset& card, const QString& key);
    // The photo and signature (a business card: its own picture as the photo); a null
    // field, a missing row or bytes that are no JPEG leave the picture null.
    ViewImages ShowViewImages(const QString& key);
    void openLedger(Dataset& ledger, const QString& key, const QString& from, const QString& to);
    // Bill heads with their bill's KTSN.
    void openBillHeads(Dataset& heads, const QString& key, const QString& from, const QString& to);
    // The settled lines of one bill, none for an empty KTSN.
    void openBillLines(Dataset& lines, const QString& ktsn);
    void openIntroduced(Dataset& introduced, const QString& key);
    void openComplaints(Dataset& complaints, const QString& key, const QString& from, const QString& to);
    void openExchanges(Dataset& exchanges, const QString& key, const QString& from, const QString& to);
    void openSent(Dataset& sent, const QString& key, const QString& from, const QString& to);
    void openReceived(Dataset& received, const QString& key, const QString& from, const QString& to);
    // The relation a business card is filed under, by its name.
    QString callingCardTypeName(const QString& typeId);

private:
    AppContext& m_ctx;
    const ClientViewShape& m_shape;
};

// A JPEG picture, null when the bytes are none or no JPEG.
QImage DecodeJpeg(const QByteArray& bytes);

} // namespace memberdesk
} // namespace korvane
