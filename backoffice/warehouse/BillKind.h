// What sets one kind of stock bill apart in the shared bill editor: its codes, captions,
// rights, how its audit moves stock, and which places and units its lines use.
#pragma once

#include <QList>
#include <QString>

namespace korvane::warehouse {

struct BillKind {
    enum class Posting { None, In, Out, Transfer, Replenish };

    QString code;       // BillType
    QString name;       // as the bill finder lists it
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
    // The approver's name is typed into Auditor ("批准人"): the audit keeps it.
    bool approverTyped = false;
    QString auditQuestion = QStringLiteral("马上修改对应仓库的货品库存吗?");
};

// The fifteen kinds that have an editor, in the finder's order; the editors, the bill
// finder and the pending-audit centre read them from here.
const QList<BillKind>& billKinds();
// The kind of a BillType; nullptr for a code that has no editor.
const BillKind* billKind(const QString& code);

} // namespace korvane::warehouse
