/*
 * Holds the fixed table of stock-bill kinds that the rest of the module looks up by code or walks
 * through. Each row gives a kind's texts, stock posting, check code and rights, and makeKinds then
 * derives the remaining flags from the code. The table is built once, on first use, and only read
 * afterwards.
 */
#include "BillKind.h"

namespace korvane::warehouse {

namespace {

using P = BillKind::Posting;

// The arguments are positional, and swapping two texts or the two rights still compiles. The
// serial code may differ from the kind's own: ZBD uses NL and XH uses BS.
BillKind kind(const char* code, const char* name, const char* caption, const char* serial,
              const char* memo, P posting, const char* check, int open, int audit)
{
    BillKind k;
    k.code = QString::fromUtf8(code);
    k.name = QString::fromUtf8(name);
    k.caption = QString::fromUtf8(caption);
    k.serialCode = QString::fromUtf8(serial);
    k.memo = QString::fromUtf8(memo);
    k.posting = posting;
    k.checkCode = QString::fromUtf8(check);
    k.openRight = open;
    k.auditRight = audit;
    return k;
}

QList<BillKind> makeKinds()
{
    QList<BillKind> kinds{
        kind("CGDD", "订单", "采购订单", "CGDD", "订单", P::None, "", 103, 0),
        kind("CG", "采购单", "采购入库单", "CG", "采购单", P::In, "", 103, 106),
        kind("ZBD", "直拨单", "直拨入库单", "NL", "直拨单", P::In, "", 103, 106),
        kind("CT", "退货单", "采购退货单", "CT", "退货单", P::Out, "CS", 103, 106),
        kind("NL", "领料单", "领料出库单", "NL", "领料单", P::Out, "NL", 105, 107),
        kind("TL", "退料单", "退料入库单", "TL", "退料单", P::In, "", 105, 107),
        kind("BS", "报损单", "报损单", "BS", "报损单", P::Out, "", 105, 107),
        kind("XH", "消耗单", "消耗单", "BS", "消耗单", P::Out, "XH", 105, 107),
        kind("PD", "盘点单", "盘点单", "PD", "盘点单", P::In, "", 112, 127),
        kind("TJ", "调价单", "加权价调价单", "TJ", "调价单", P::None, "", 113, 126),
        kind("DB", "调拨单", "调拨单", "DB", "调拨单", P::Transfer, "DB", 111, 125),
        kind("BHSQ", "吧台补货", "吧台补货申请审核单", "BHSQ", "补货单", P::Replenish, "BaTai",
             162, 125),
        kind("FDSQ", "总店配送", "分店向总店申请货品单", "SQ", "申请单", P::In, "", 162, 125),
        kind("FDBR", "分店调拨", "分店调拨单", "FDDB", "分店拨入", P::Out, "DB", 111, 125),
        // Goods arriving need no stock in the warehouse.
        kind("FDBC", "分店调拨", "分店调拨单", "FDDB", "分店拨入", P::In, "", 111, 125),
    };
    // needsProvider builds on purchaseUnits, so that one is set first. CT, for example, ends with
    // purchaseUnits false but needsProvider, needsWarehouse and cashPayment true. Kinds not named
    // in the question chain keep BillKind's default question.
    for (BillKind& k : kinds) {
        k.purchaseUnits = k.code == u"CG" || k.code == u"CGDD" || k.code == u"ZBD";
        k.needsProvider = k.purchaseUnits || k.code == u"CT";
        k.needsWarehouse = k.code != u"CGDD" && k.code != u"TJ";
        k.cashPayment = k.code == u"CG" || k.code == u"ZBD" || k.code == u"CT";
        k.approverTyped = k.code == u"BHSQ";
        // A department's stock, a direct purchase and a new price each have their own
        // question; every other kind changes a warehouse's stock.
        if (k.code == u"ZBD")
            k.auditQuestion = QStringLiteral("马上直拨审核吗?");
        else if (k.code == u"BS" || k.code == u"XH" || k.code == u"FDBR" || k.code == u"FDBC")
            k.auditQuestion = QStringLiteral("马上修改对应部门的货品库存吗?");
        else if (k.code == u"TJ")
            k.auditQuestion = QStringLiteral("马上调价吗?");
    }
    return kinds;
}

} // namespace

const QList<BillKind>& billKinds()
{
    static const QList<BillKind> kinds = makeKinds();
    return kinds;
}

// The pointer leads into the shared table, so it stays valid while the program runs and is not the
// caller's to delete. An unknown code gives null, and the comparison is case-sensitive.
const BillKind* billKind(const QString& code)
{
    for (const BillKind& k : billKinds())
        if (k.code == code)
            return &k;
    return nullptr;
}

} // namespace korvane::warehouse
