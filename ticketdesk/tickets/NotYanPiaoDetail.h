// 待验票明细 (TFrmJs_NotYanPiaoDetail): the ticket office's barcode and ID-card tickets not
// yet validated, newest first, each with a tick the operator may clear; "手工入场" admits the
// ticked ones after asking. The ticks live in the window, never in the tickets' rows.
// Logic: PendingTickets.
#pragma once

#include "db/Dataset.h"
#include "ui/LogoForm.h"

#include <QSet>

class QPushButton;
class QTableView;

namespace korvane {

class DatasetModel;

class TFrmJs_NotYanPiaoDetail : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmJs_NotYanPiaoDetail(AppContext& ctx, QWidget* parent = nullptr);

    QWidget* TopPanel = nullptr;
    QPushButton* btnHandIn = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnExit = nullptr;
    QTableView* GridNotYanPiao = nullptr;
    Dataset qryNotYanPiao;

    // The list again, every ticket ticked.
    void LoadList();
    void btnHandInClick();
    void btnPrintClick();
    void btnExportClick();

    // The tick of a listed row (the list's order).
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    DatasetModel* m_model = nullptr;
    QSet<QString> m_ticked; // YKSN of the ticked rows
};

} // namespace korvane
