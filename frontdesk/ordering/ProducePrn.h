// This machine's production and runner printer settings TFrmCY_ProducePrn: a page per
// department kind with its rows, and a help page. Logic: ProducePrnLogic.
#pragma once

#include "ProducePrnLogic.h"
#include "ui/LogoForm.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace korvane {

class TFrmCY_ProducePrn : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCY_ProducePrn(AppContext& ctx, QWidget* parent = nullptr);

    // The printers installed on this machine; filled on show unless set before.
    QStringList Printers;
    bool printersGiven = false;

    struct Page {
        QComboBox *CmbPart = nullptr, *CmbPrinter = nullptr, *CmbBkPrinter = nullptr,
                  *CmbPaper = nullptr;
        QTableWidget* Grid = nullptr;
        QList<ProducePrnLogic::Row> rows;
    };
    QTabWidget* Pages = nullptr;
    Page Produce, Runner;
    QLabel* LblStatus = nullptr;
    QPushButton *btnAdd = nullptr, *btnDel = nullptr, *btnSave = nullptr, *btnExit = nullptr;

    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Page* page();
    ProducePrnLogic::Kind kind() const;
    void showRows(Page& p, int current);
    void rowToBoxes(Page& p);
    void pageChanged();

    ProducePrnLogic m_logic;
};

} // namespace korvane
