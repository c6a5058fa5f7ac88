/*
 * Writes the demo's card types to the head office database and the rules that hang on them to the
 * branch database. Each database has its own transaction, and the branch work starts only after
 * head office has committed. The types array feeds both sides: it is inserted at head office, and
 * its IDs are later passed to the discount sync in the branch. The top-up tiers, item rules and
 * discounts refer to the types by ID, so a renamed type must be changed in all of them.
 */
#include "MemberRulesDemo.h"

#include "backoffice/members/CardTypeRules.h"
#include "db/Db.h"

#include <QString>

namespace korvane {

void loadMemberRulesDemoRows(Db& branch, Db& headOffice, const QString& hotelId)
{
    // The order number stands last, after the four texts, and the initialisers below rely on that
    // sequence. The two bind flags agree with the rows further down: VIP and SVIP have item rules,
    // SVIP and TIMES have changed discounts.
    struct Type {
        const char *id, *name, *bindItems, *bindAgio;
        int order;
    };
    // VIP is the type the demo's cards already carry.
    const Type types[] = {{"VIP", "金卡", "y", "n", 1},
                          {"SVIP", "钻石卡", "y", "y", 2},
                          {"SILVER", "银卡", "n", "n", 3},
                          {"TIMES", "足疗次卡", "n", "y", 4}};
    {
        // The enclosing block ends this transaction object before the branch transaction of the
        // same name is opened.
        Db::Transaction tx(headOffice);
        for (const Type& t : types)
            headOffice.exec(QStringLiteral("INSERT INTO HY_CardType (CardTypeID, CardTypeName, "
                                           "isBindGiveItem, isBindAgioItem, ShowOrder, HotelID) "
                                           "VALUES (:i, :n, :g, :a, :o, :h)"),
                            {{QStringLiteral("i"), QString::fromUtf8(t.id)},
                             {QStringLiteral("n"), QString::fromUtf8(t.name)},
                             {QStringLiteral("g"), QString::fromUtf8(t.bindItems)},
                             {QStringLiteral("a"), QString::fromUtf8(t.bindAgio)},
                             {QStringLiteral("o"), t.order},
                             {QStringLiteral("h"), hotelId}});
        tx.commit();
    }
    Db::Transaction tx(branch);
    // Amounts are kept and bound as text, leaving the conversion to the database. Each tier sets
    // either a rate or a fixed sum and leaves the other at 0: VIP has 0.05 at 500 and a sum of 100
    // at 1000.
    const char* const tiers[][5] = {
        {"090000001", "VIP", "500", "0.05", "0"},   {"090000002", "VIP", "1000", "0", "100"},
        {"090000003", "SVIP", "2000", "0.1", "0"},  {"090000004", "SVIP", "5000", "0", "800"},
        {"090000005", "SILVER", "300", "0", "20"},  {"090000006", "TIMES", "1000", "0.05", "0"}};
    for (const auto& t : tiers)
        branch.exec(QStringLiteral("INSERT INTO HY_ZsCardValeRate (OpLsh, CardTypeID, EndMoney, "
                                   "ZsRate, ZsMoney) VALUES (:k, :t, :e, :r, :m)"),
                    {{QStringLiteral("k"), QString::fromLatin1(t[0])},
                     {QStringLiteral("t"), QString::fromLatin1(t[1])},
                     {QStringLiteral("e"), QString::fromLatin1(t[2])},
                     {QStringLiteral("r"), QString::fromLatin1(t[3])},
                     {QStringLiteral("m"), QString::fromLatin1(t[4])}});
    // Item codes, names and units repeat the catalogue written by loadItemDemoRows and must stay
    // equal to it. TJ rows carry a price of their own, 98 for a ticket listed at 128 and 108 for a
    // foot bath listed at 138; ZS rows carry 0.
    const char* const items[][8] = {
        {"VIP", "SN", "MP001", "成人门票", "位", "NOR", "TJ", "98"},
        {"VIP", "MZ", "ZL001", "中药足浴", "钟", "NOR", "ZS", "0"},
        {"SVIP", "SN", "MP001", "成人门票", "位", "NOR", "ZS", "0"},
        {"SVIP", "MZ", "ZL002", "泰式足疗", "钟", "NOR", "TJ", "108"}};
    for (const auto& i : items)
        branch.exec(QStringLiteral("INSERT INTO HY_CardTypeItem (CardTypeID, MokuanID, ItemCode, "
                                   "ItemName, UnitID, ItemTypeFlg, OpFlag, ItemPrice, ItemNumber) "
                                   "VALUES (:t, :m, :c, :n, :u, :k, :o, :p, 1)"),
                    {{QStringLiteral("t"), QString::fromUtf8(i[0])},
                     {QStringLiteral("m"), QString::fromUtf8(i[1])},
                     {QStringLiteral("c"), QString::fromUtf8(i[2])},
                     {QStringLiteral("n"), QString::fromUtf8(i[3])},
                     {QStringLiteral("u"), QString::fromUtf8(i[4])},
                     {QStringLiteral("k"), QString::fromUtf8(i[5])},
                     {QStringLiteral("o"), QString::fromUtf8(i[6])},
                     {QStringLiteral("p"), QString::fromUtf8(i[7])}});
    // Each bracket starts where the one before it ends, so amounts from 0 to 100000 are covered
    // without a gap. When a limit moves, its neighbour has to move with it.
    const char* const coupons[][4] = {{"SYS0001", "0", "180", "10"}, {"SYS0002", "180", "360", "20"},
                                      {"SYS0003", "360", "100000", "50"}};
    for (const auto& c : coupons)
        branch.exec(QStringLiteral("INSERT INTO HY_CheckOutGifts (GiftsID, XfDownLimit, "
                                   "XfUpLimit, GiftsMoney, HotelID) VALUES (:i, :lo, :hi, :g, :h)"),
                    {{QStringLiteral("i"), QString::fromLatin1(c[0])},
                     {QStringLiteral("lo"), QString::fromLatin1(c[1])},
                     {QStringLiteral("hi"), QString::fromLatin1(c[2])},
                     {QStringLiteral("g"), QString::fromLatin1(c[3])},
                     {QStringLiteral("h"), hotelId}});
    // Unlike the top-up tiers, these rows set a rate and a fixed sum together.
    const char* const commission[][4] = {{"SYS0001", "500", "0.02", "10"},
                                         {"SYS0002", "2000", "0.03", "20"}};
    for (const auto& c : commission)
        branch.exec(QStringLiteral("INSERT INTO HY_CardSaleTcRate (OpLsh, EndMoney, TcRate, "
                                   "TcMoney, HotelID) VALUES (:i, :e, :r, :m, :h)"),
                    {{QStringLiteral("i"), QString::fromLatin1(c[0])},
                     {QStringLiteral("e"), QString::fromLatin1(c[1])},
                     {QStringLiteral("r"), QString::fromLatin1(c[2])},
                     {QStringLiteral("m"), QString::fromLatin1(c[3])},
                     {QStringLiteral("h"), hotelId}});
    // The points rule stays one point per yuan (the checkout's default); coupons by
    // brackets, commission at every top-up.
    branch.exec(QStringLiteral("UPDATE CY_Config SET JiFenPercent = 0.5, isGiftsNorm = '2', "
                               "GiftsNormPercent = 0.1, isEmpTxTcOne = 'n'"));
    QStringList ids;
    for (const Type& t : types)
        ids << QString::fromUtf8(t.id);
    // Runs inside the open branch transaction and before the two updates below, which can change
    // existing discount rows but never add one.
    members::SyncCardTypeDiscounts(branch, ids, hotelId);
    // No module is named, so 0.8 applies to every discount row of SVIP.
    branch.exec(QStringLiteral("UPDATE HY_CardTypeAgio SET ItemAgio = 0.8 WHERE CardTypeID = "
                               "'SVIP'"));
    // Narrowed to one module: TIMES gets 0.7 in MZ, and its rows for other modules stay as the
    // sync left them.
    branch.exec(QStringLiteral("UPDATE HY_CardTypeAgio SET ItemAgio = 0.7 WHERE CardTypeID = "
                               "'TIMES' AND MokuanID = 'MZ'"));
    // Covers everything written to the branch since the tiers, so the rules become visible
    // together.
    tx.commit();
}

} // namespace korvane
