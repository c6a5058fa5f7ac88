// What sets one kind of stock bill apart in the shared bill editor: its codes, captions,
// rights, how its audit moves stock, and which places and units its lines use.
#pragma once

#include <QString>

namespace korvane::warehouse {

struct BillKind {
    enum class Posting { None, In, Out, Transfer, Replenish };

    QString code;       // BillType
    QString serialCode; // counter code after the branch's HotelID
    QString memo;       // BillMemo of the header and the lines
    QString caption;    // window caption
    int openRight = 0;
    int auditRight = 0; // 0: the kind is saved, never audited
    Posting posting = Posting::In;
    QString checkCode; // stock check before posting; empty: none
    // Lines entered in purchase units and prices (InRealNumber x InToKcBL, InPrice).
    bool purchaseUnits = false;
    bool needsProvider = false;
    bool needsWarehouse = true;
    // Cash paid at once: a paid amount needs a payment kind and an account.
    bool cashPayment = false;
    QString auditQuestion = QStringLiteral("马上修改对应仓库的货品库存吗?");
};

} // namespace korvane::warehouse
