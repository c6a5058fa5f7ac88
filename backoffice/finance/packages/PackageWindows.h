// The package and coupon type editors, the package window with its registration and sale
// windows. Logic: PackagesLogic; the coupon window is in CouponWindows.
#pragma once

#include "PackagesLogic.h"
#include "db/Dataset.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;
class FieldBinder;

// The type editor both kinds share: the type list, its fields, and the bound items of
// the two goods modes.
class PackageTypeWindow : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    PackageTypeWindow(AppContext& ctx, packages::Kind kind, QWidget* parent = nullptr);
    ~PackageTypeWindow() override;

    Dataset qryType, qryBind2, qryBind3;
    DbGrid* DBGrid1 = nullptr;
    DbGrid *GrdBind2 = nullptr, *GrdBind3 = nullptr;
    QLineEdit *EdtCheckTypeID = nullptr, *EdtCheckTypeName = nullptr, *EdtSaleValue = nullptr;
    QLineEdit *EdtCheckValue1 = nullptr, *EdtCheckValue3 = nullptr;
    QComboBox *CmbIsSystem = nullptr, *CmbIsStop = nullptr;
    QPushButton *btnAddBind2 = nullptr, *btnDelBind2 = nullptr;
    QPushButton *btnAddBind3 = nullptr, *btnDelBind3 = nullptr;

    packages::PackageTypes& logic() { return *m_logic; }

    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    // grid: 2 or 3.
    void btnAddBindClick(int grid);
    void btnDelBindClick(int grid);

protected:
    void FormShow() override;

private:
    void typeChanged();
    std::unique_ptr<packages::PackageTypes> m_logic;
    FieldBinder* m_binder = nullptr;
    packages::Kind m_kind;
    QString m_shownType;
};

class TFrmTP_TaoPiaoType : public PackageTypeWindow {
    Q_OBJECT
public:
    explicit TFrmTP_TaoPiaoType(AppContext& ctx, QWidget* parent = nullptr);
};

class TFrmTP_TaoQuanType : public PackageTypeWindow {
    Q_OBJECT
public:
    explicit TFrmTP_TaoQuanType(AppContext& ctx, QWidget* parent = nullptr);
};

// The two-tab list window of both kinds: registration (type tree and grid) and sales.
class PackageListWindow : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    PackageListWindow(AppContext& ctx, packages::Kind kind, QWidget* parent = nullptr);

    Dataset qryList, qrySale;
    QTreeWidget* TvType = nullptr;
    QGroupBox* GrpList = nullptr;
    DbGrid* DBGrid1 = nullptr;
    DbGrid* DBGridSale = nullptr;
    QWidget* TabSheet2 = nullptr;
    QDateEdit *DtpFrom = nullptr, *DtpTo = nullptr;
    QComboBox* CmbSaleType = nullptr;
    QLineEdit* EdtOperator = nullptr;
    QPushButton* btnSearch = nullptr;
    QToolButton *btnFind = nullptr, *btnSale = nullptr, *btnPrint = nullptr, *btnExport = nullptr;

    QString currentType() const { return m_type; }

    void TvTypeClick(QTreeWidgetItem* item);
    void pgcChange(int page);
    void btnFindClick();
    void btnSearchClick();
    void btnPrintClick();
    void btnExportClick();
    virtual void btnSaleClick() = 0;

protected:
    void FormShow() override;
    virtual void openList() = 0;
    virtual void showFirstTabButtons(bool first);
    void openSalesOfPeriod();
    packages::Kind m_kind;
    QString m_type;
};

class TFrmTP_TaoPiao : public PackageListWindow {
    Q_OBJECT
public:
    explicit TFrmTP_TaoPiao(AppContext& ctx, QWidget* parent = nullptr);

    void btnAddClick();
    void btnDelClick();
    void btnSaleClick() override;

protected:
    void openList() override;
};

class TFrmTP_TaoPiaoDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    // Registers into the package window's ticket grid, which it reloads.
    TFrmTP_TaoPiaoDetail(AppContext& ctx, Dataset& tickets, QWidget* parent = nullptr);

    // Input: "add"; the type first chosen.
    QString Mode, TypeID;

    QLineEdit *EdtStartNo = nullptr, *EdtEndNo = nullptr;
    QComboBox* CmbType = nullptr;
    QLineEdit *EdtStartDate = nullptr, *EdtEndDate = nullptr;
    QPushButton* btnAdd = nullptr;

    void btnAddClick();
    void BtnSaveClick();

protected:
    void FormShow() override;

private:
    Dataset& m_tickets;
};

// What the two sale windows share: the document's defaults, the account, payment kind,
// subject and summary fields, and the close when the business date cannot be set.
class PackageSaleWindow : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    PackageSaleWindow(AppContext& ctx, packages::Kind kind, QWidget* parent = nullptr);

    QComboBox* CmbType = nullptr;
    QLineEdit *EdtBillID = nullptr, *EdtCount = nullptr, *EdtSumMoney = nullptr;
    QComboBox *CmbAccount = nullptr, *CmbCheckType = nullptr;
    QLineEdit *EdtKeMuID = nullptr, *EdtKeMuName = nullptr;
    QLineEdit *EdtZhaiYaoID = nullptr, *EdtZhaiYaoName = nullptr;
    QPushButton *btnKeMu = nullptr, *btnZhaiYao = nullptr;
    QLineEdit* EdtCreateDate = nullptr;
    QPushButton* BtnExit = nullptr;

    // True once a sale or refund was written.
    bool saved() const { return m_saved; }

protected:
    void FormShow() override;
    // The document as the fields hold it.
    packages::SaleDocument document() const;
    // The first failing common check's message (subject, account, payment kind).
    QString checkCommon(const QString& accountMessage, const QString& kindMessage) const;
    packages::TypeRow chosenType() const;
    QList<packages::TypeRow> m_types;
    packages::Kind m_kind;
    bool m_saved = false;
};

class TFrmTP_TaoPiaoSaleDetail : public PackageSaleWindow {
    Q_OBJECT
public:
    explicit TFrmTP_TaoPiaoSaleDetail(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit *EdtStartNo = nullptr, *EdtEndNo = nullptr;
    QPushButton *btnSaleTotal = nullptr, *btnRefundTotal = nullptr;
    QPushButton *btnSaleOk = nullptr, *btnRefundOk = nullptr;

    void btnTotalClick(bool refund);
    void btnSaleOkClick();
    void btnRefundOkClick();

private:
    void confirm(bool refund);
    // Totals belong to the type and range they were counted on.
    void rangeEdited();
};

} // namespace korvane
