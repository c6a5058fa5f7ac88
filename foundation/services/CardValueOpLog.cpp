/*
 * Books one card movement in the head-office ledger and stamps the card's last-use date with it.
 * What needs no card data (kind, login row, module, clock) is settled first, then the transaction
 * opens, the row is completed from the card, and both writes run before the single commit.
 */
#include "CardValueOpLog.h"
#include "CardKinds.h"

#include "app/AppContext.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// Gives an empty string when the data modules are absent or the configuration is closed or has no
// row, so the booking goes on without a module.
QString ledgerModule(AppContext& ctx)
{
    if (!ctx.hasDataModules())
        return {};
    const Dataset& config = ctx.cyDm().qrySys_Config;
    return config.isOpen() && !config.isEmpty() ? config.text(QStringLiteral("MokuanID"))
                                                : QString();
}

} // namespace

// Branch "H1" at 14:07:09.042 on 5 March 2024 gives "H1240305140709042".
QString CardOpLshFor(const QString& hotelId, const QDateTime& at)
{
    return hotelId + at.toString(QStringLiteral("yyMMdd")) +
           at.toString(QStringLiteral("HHmmsszzz"));
}

bool WriteCardValueOpLog(AppContext& ctx, const CardValueOp& op)
{
    if (!ctx.headOffice().isOpen() && !ctx.pubDm().openHeadOffice()) {
        ctx.prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
        return false;
    }
    const CardKindTable* table = CardKindTableFor(op.kind);
    if (!table)
        return false;

    const Dataset& login = ctx.pubDm().qryLogin;
    const bool loggedIn = login.isOpen() && !login.isEmpty();
    const QString hotelId = loggedIn ? login.text(QStringLiteral("HotelID")) : QString();
    // One clock reading serves the date, the time and the PrvRealDate stamp, so they cannot fall
    // on two sides of midnight.
    const QDateTime now = ctx.clock().now();

    CardLedgerRow row;
    row.kind = QString::fromLatin1(table->kind);
    row.opType = op.opType;
    row.billNo = op.billNo;
    row.cardCode = op.cardCode;
    row.memo = op.memo;
    // The caller's change is booked as given; the value columns follow the card.
    row.cardValue = op.cardValue;
    row.jiFenValue = op.jiFenValue;
    row.hotelId = hotelId;
    row.hotelName = loggedIn ? login.text(QStringLiteral("HotelName")) : QString();
    row.mokuanId = ledgerModule(ctx);
    row.operatorName = ctx.operatorName();
    row.createDate = now.toString(QStringLiteral("yyyy-MM-dd"));
    row.createTime = now.toString(QStringLiteral("HH:mm"));
    row.businessDate = op.businessDate;
    row.shiftName = op.shiftName;

    Db& ho = ctx.headOffice();
    Db::Transaction tx(ho);
    // The card row is taken before it is read, so "before" and "now" of the row are the
    // card's own values and no other station's movement falls between them.
    if (!FillLedgerRowFromCard(ho, row))
        return false;
    AppendCardLedgerRow(ho, row, now);
    // SQL cannot bind table or column names, so these come from the kind's table entry while the
    // values are bound.
    ho.exec(QStringLiteral("UPDATE %1 SET PrvRealDate = :d, isTransfer = 'n', isBackup = 'n' "
                           "WHERE %2 = :code")
                .arg(QLatin1String(table->table), QLatin1String(table->key)),
            {{QStringLiteral("d"), row.createDate}, {QStringLiteral("code"), op.cardCode}});
    tx.commit();
    return true;
}

} // namespace korvane
