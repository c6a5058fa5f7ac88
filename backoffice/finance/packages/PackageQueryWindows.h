// The ticket and coupon query dialog and the analysis window. Logic: PackageQueries.
#pragma once

#include "PackageQueries.h"
#include "PackagesLogic.h"
#include "db/Dataset.h"
#include "ui/QryWin.h"
#include "ui/RightMain.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class DbGrid;
class RadioGroup;

// The members are the dialog's interface: the caller assigns Mode before executing it and reads
// result afterwards, as PackageListWindow::btnFindClick does, which leaves its list alone when
// result is empty.
class TFrmTP_QryTiaoPiaoInfo : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    explicit TFrmTP_QryTiaoPiaoInfo(AppContext& ctx, QWidget* parent = nullptr);

    // Input: "TaoPiao" or "TaoQuan". Output: the query, empty after 取消.
    QString Mode;
    packages::Query result;

    QWidget *tbTaoPiao = nullptr, *tbTaoQuan = nullptr;
    QDateEdit *DtpTpFrom = nullptr, *DtpTpTo = nullptr, *DtpTqFrom = nullptr, *DtpTqTo = nullptr;
    QLineEdit *EdtNoFrom = nullptr, *EdtNoTo = nullptr;
    QComboBox *CmbTpType = nullptr, *CmbTqType = nullptr;
    RadioGroup *RgTpMode = nullptr, *RgTpStatus = nullptr, *RgTqMode = nullptr, *RgTqStatus = nullptr;

    void BtnSaveClick();

protected:
    void FormShow() override;
};

// Three searches sit side by side, each with its own Dataset, its own Page of controls and its own
// search method, so the three results can be held at once.
class TFrmTP_TaoPiaoChaXun : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmTP_TaoPiaoChaXun(AppContext& ctx, QWidget* parent = nullptr);

    // The pointers start null, so a Page is usable only after its controls have been created and
    // assigned.
    struct Page {
        QDateEdit *from = nullptr, *to = nullptr;
        QComboBox* type = nullptr;
        QLineEdit* operatorName = nullptr;
        QPushButton* search = nullptr;
        DbGrid* grid = nullptr;
    };
    Dataset qryUse, qrySale, qryTicketUse;
    Page use, sale, ticketUse;
    QToolButton *btnExport = nullptr, *btnPrint = nullptr;

    void searchUse();
    void searchSale();
    void searchTicketUse();
    void btnExportClick();
    void btnPrintClick();

protected:
    void FormShow() override;

private:
    // Takes the Page as a parameter, so one conversion from controls to filter can serve whichever
    // search runs.
    packages::AnalysisFilter filterOf(const Page& page) const;
};

} // namespace korvane
