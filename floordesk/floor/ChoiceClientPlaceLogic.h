// Delivery places: the venue's areas and their places, and how a chosen place is put on
// the lines of a call-up. Used by TFrmSN_ChoiceClientPlace and the in-room order window.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace korvane {

class Db;

struct PlaceEntry {
    QString code, name; // hint and caption of a button
};

QList<PlaceEntry> clientPlaceAreas(Db& db);
QList<PlaceEntry> clientPlacesOf(Db& db, const QString& areaCode);

struct ClientPlaceChoice {
    QString scope = QStringLiteral("CurItem"); // "CurItem", "HandItem", "n" abandoned
    QString place;
};

// Puts the place on the current line (scope "CurItem") or on every line of the call-up
// without a place ("HandItem"); lines that need a room keep their room. An empty place or
// an abandoned choice changes nothing. Each line is written only while it is open and
// still holds the place it was read with; one that moved on refuses them all
// (LineChangedError, nothing written), as does a tag no longer open and held by
// `station` (OrderBillMovedOn). Returns the lines written.
int ApplyDeliveryPlace(Db& db, const QList<QVariantMap>& lines, const QString& currentKey,
                       const ClientPlaceChoice& choice, const QString& station);

} // namespace korvane
