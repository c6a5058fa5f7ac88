// This machine's printers for the production (出品部) and runner (传菜部) departments: the
// rows of CY_ProducePartPrn and CY_DlProducePartPrn whose CurMachine is this machine, never
// another's. Used by TFrmCY_ProducePrn.
#pragma once

#include "LineEditsLogic.h"

#include <QList>
#include <QString>

namespace korvane {

class AppContext;

struct Department {
    QString id, name;
};

// The production departments and the runner departments, by code.
QList<Department> producePartList(AppContext& ctx);
QList<Department> dlProducePartList(AppContext& ctx);

class ProducePrnLogic {
public:
    enum Kind { Produce, Runner };

    struct Row {
        QString part, partName, printer, backup, paper = QStringLiteral("0");
        bool stored = false;         // written before: the key below names it
        QString keyPart, keyPrinter; // the stored key
    };

    ProducePrnLogic(AppContext& ctx, QString machine);

    QList<Row> rows(Kind kind);
    // Saves the row (new or changed); refuses an empty department or printer and a
    // department that holds the printer already. The row takes its new key.
    EditOutcome save(Kind kind, Row& row);
    void remove(Kind kind, const Row& row);

private:
    AppContext& m_ctx;
    QString m_machine;
};

} // namespace korvane
