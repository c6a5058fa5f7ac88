// The bar's replenishment requests (BHSQ bills) and its stocktake (PD bills), the bar
// warehouse of this computer, and the goods look-ups of their quick input. Used by
// TFrmCK_WaterGoodsRq, TFrmCK_WaterGoodsRqDetail and TFrmCK_WaterPdDetail.
#pragma once

#include "db/Dataset.h"

#include <functional>

namespace korvane {

class AppContext;

struct MachineBar {
    QString warehouseId, warehouseName, curPosName;
};
// The bar warehouse of this computer's machine row (empty when it has none).
MachineBar machineBar(AppContext& ctx);

class BarRequestLogic {
public:
    // qryList holds the heads of the list (the bill works on it), qryLines the bill's lines.
    BarRequestLogic(AppContext& ctx, Dataset& qryList, Dataset& qryLines);

    // Every unaudited request.
    void openList();
    // A statement built by the bill query window.
    void openList(const QString& sql, const Params& params);
    // Lines of the current head, in insertion order.
    void loadLines();

    // Appends a new head (not yet stored) and an empty line list. Returns the refusal
    // when the current head is still being edited, or when a pending line cannot be
    // written first.
    QString newRequest();
    // Goods ids of active goods whose code, name or pinyin holds the text.
    QStringList searchGoods(const QString& text);
    // Writes a pending line first, then adds one line of the goods (quantity 1, cost
    // price) and recomputes the head totals; the message when the goods does not exist
    // or the bill refuses.
    QString addGoods(const QString& goodsId);
    // Sets the requested quantity of the current line (posted with the next post).
    void setQuantity(Money quantity);
    // Every write below is one transaction that first holds the stored head as not
    // audited: a head audited or deleted elsewhere refuses with its message, its pending
    // edits are dropped and nothing is written. Any other failure answers "保存失败!",
    // writes nothing and leaves the edits pending as they were, so the next write tries
    // them again with the same checks.
    //
    // Posts a pending line with its derived columns and recomputes the head totals.
    QString postLine();
    // postLine, then a pending head edit: what every move off the bill writes first.
    QString postPending();
    // Takes the current line's money off the head total and deletes the line.
    QString removeLine();
    // The save's message.
    QString save();
    // Drops unsaved edits of the head and the lines: the bill was closed.
    void dropPending();

private:
    bool holdHead();
    void writeLine();
    bool hasHead() const;
    QString write(const QString& doing, const std::function<QString()>& body);

    AppContext& m_ctx;
    Dataset& m_list;
    Dataset& m_lines;
};

// One line of a stocktake sheet: book and counted quantity of a goods.
struct StocktakeLine {
    QString opLsh, goodsId, goodsName, goodsTypeId, unitId, isGoodsCleft, memo;
    Money book, counted, price;
    Money difference() const { return counted - book; }
    // Price × difference × AgioRate (1) × (1 + TaxRate (0)).
    Money money() const { return price.times(difference()); }
};

// A stocktake sheet of the bar warehouse. Nothing is stored until save(): the head and
// every line are written together, so a sheet given up leaves no rows.
class BarStocktakeLogic {
public:
    explicit BarStocktakeLogic(AppContext& ctx);

    // Starts a sheet: the bill number and one line per stock row of the bar warehouse.
    // Returns the refusal when this computer has no bar warehouse.
    QString start();
    bool started() const { return !m_billId.isEmpty(); }
    bool stored() const { return m_stored; }
    QString billId() const { return m_billId; }
    // The stored head of this sheet, ready for the shared bill delete.
    void openHead(Dataset& head);
    const MachineBar& bar() const { return m_bar; }
    QString createDate() const { return m_createDate; }
    QString operatorName() const { return m_operator; }

    QList<StocktakeLine>& lines() { return m_lines; }
    void setCounted(int row, Money counted) { m_lines[row].counted = counted; }
    QString ysBillId, memo;

    // Writes (or rewrites) the head and all lines in one transaction; the message to show.
    QString save();
    // Forgets a stored sheet after the shared delete removed it.
    void forget();

private:
    AppContext& m_ctx;
    MachineBar m_bar;
    QString m_billId, m_createDate, m_createTime, m_operator, m_hotelId, m_hotelName;
    QList<StocktakeLine> m_lines;
    bool m_stored = false;
};

} // namespace korvane
