/*
 * Sets up the demo branch's JSF checkout: it updates the JSF rows of CY_LocalConfig and CY_Config,
 * then adds two HY_CardTypeItem rows for the VIP card type.
 */
#include "XdCheckoutDemo.h"

#include "db/Db.h"

namespace korvane::dbtool {

void addXdCheckoutDemoRows(Db& branch)
{
    // An UPDATE that matches no row still succeeds in SQL, so the JSF rows of both config tables
    // must exist before this call or the settings are silently not made.
    branch.exec(QStringLiteral(
        "UPDATE CY_LocalConfig SET isClientShow = 'y', ClientShowType = 'DIYPOSPDLED8', "
        "ClientShowCom = 'com1', ReportFormat = '75', CheckPrintZs = '1', "
        "isAutoWriteGetMoney = 'y' WHERE MokuanID = 'JSF'"));
    branch.exec(QStringLiteral(
        "UPDATE CY_Config SET IsDefaultLtAgio = '4', isGifts = 'y', isSwitchGiveGifts = 'n', "
        "isGiftsNorm = '1', GiftsNormPercent = 0.1, isNorClient = 'y', isMemberClient = 'y' "
        "WHERE MokuanID = 'JSF'"));
    const struct {
        const char *op, *code, *name, *unit;
        int number;
        double price;
    } items[] = {{"TJ", "WM005", "扬州炒饭", "份", 2, 15}, {"ZS", "WM007", "例汤", "碗", 1, 0}};
    // The loop adds two 扬州炒饭 at 15 under TJ and one 例汤 at 0 under ZS. The names are UTF-8
    // literals, hence fromUtf8 before binding.
    for (const auto& i : items)
        branch.exec(QStringLiteral("INSERT INTO HY_CardTypeItem (CardTypeID, MokuanID, ItemCode, "
                                   "ItemName, UnitID, ItemTypeFlg, OpFlag, ItemNumber, ItemPrice) "
                                   "VALUES ('VIP', 'JSF', :c, :n, :u, 'NOR', :o, :q, :p)"),
                    {{QStringLiteral("c"), QString::fromUtf8(i.code)},
                     {QStringLiteral("n"), QString::fromUtf8(i.name)},
                     {QStringLiteral("u"), QString::fromUtf8(i.unit)},
                     {QStringLiteral("o"), QString::fromUtf8(i.op)},
                     {QStringLiteral("q"), i.number},
                     {QStringLiteral("p"), i.price}});
}

} // namespace korvane::dbtool
