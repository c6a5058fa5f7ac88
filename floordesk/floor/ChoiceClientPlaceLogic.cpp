/*
 * Reads the delivery areas and their places as trimmed code and name pairs in code order, and
 * writes a chosen place into RoomID of order lines. ApplyDeliveryPlace gets the lines as the
 * caller read them earlier, so it tests each one against the database again while writing.
 */
#include "ChoiceClientPlaceLogic.h"

#include "db/Db.h"
#include "frontdesk/ordering/LineEditsLogic.h"

#include <QSqlQuery>

namespace korvane {

QList<PlaceEntry> clientPlaceAreas(Db& db)
{
    QList<PlaceEntry> out;
    QSqlQuery q = db.query(QStringLiteral(
        "SELECT PlaceTypeCode, PlaceTypeName FROM SN_ClientPlaceType ORDER BY PlaceTypeCode"));
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return out;
}

QList<PlaceEntry> clientPlacesOf(Db& db, const QString& areaCode)
{
    QList<PlaceEntry> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT PlaceID, PlaceName FROM SN_ClientPlace WHERE "
                                          "PlaceTypeCode = :a ORDER BY PlaceID"),
                           {{QStringLiteral("a"), areaCode}});
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return out;
}

int ApplyDeliveryPlace(Db& db, const QList<QVariantMap>& lines, const QString& currentKey,
                       const ClientPlaceChoice& choice, const QString& station)
{
    if (choice.scope == u"n" || choice.place.isEmpty())
        return 0;
    const bool all = choice.scope == u"HandItem";
    // One transaction spans all lines: an exception on the third leaves before the commit, so the
    // first two are not kept either.
    Db::Transaction tx(db);
    int written = 0;
    for (const QVariantMap& l : lines) {
        const QString key = lineText(l, "BuyItemLsh");
        if (lineText(l, "isNeedRoom") == u"y")
            continue;
        // "HandItem" skips lines that already have a place; with another scope just the line whose
        // key is currentKey passes.
        if (all ? !lineText(l, "RoomID").isEmpty() : key != currentKey)
            continue;
        // The tag is held before its line is written. In the update, COALESCE on both sides makes
        // a null RoomID equal to an empty one.
        holdOrderTag(db, lineText(l, "KTSN"), lineText(l, "RoomDetailSN"), station);
        // Only a line still open and as it was read; one that moved on refuses the lot.
        if (db.exec(QStringLiteral("UPDATE CY_BuyDish SET RoomID = :p WHERE BuyItemLsh = :k AND "
                                   "isCancel = 'n' AND COALESCE(isCheckOut, 'n') = 'n' AND "
                                   "COALESCE(isNeedRoom, 'n') <> 'y' AND COALESCE(RoomID, '') = "
                                   "COALESCE(:old, '')"),
                    {{QStringLiteral("p"), choice.place},
                     {QStringLiteral("k"), key},
                     {QStringLiteral("old"), lineText(l, "RoomID")}}) != 1)
            throw LineChangedError();
        ++written;
    }
    tx.commit();
    return written;
}

} // namespace korvane
