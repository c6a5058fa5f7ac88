// The desk's audit windows of the report page: cancelled lines and tags
// (TFrmQT_CancelItemDetail), given-away lines (TFrmQT_GiveItemDetail), the order search
// (TFrmQT_XiaoFeiXiaDanHeCha), the key-operation log (TFrmQT_KeyOperateLog) and the
// re-checkout monitor (TFrmQT_ReCheckBill). All read only. Logic: AuditQueryLogic.
#pragma once

#include "AuditQueryLogic.h"
#include "ui/RightMain.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvane {

class DbGrid;

// The three line reports: one search panel, hidden until "查询".
class TFrmQT_LineReport : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    // The report kind is fixed here for the life of the window, since it decides which widgets get
    // built.
    TFrmQT_LineReport(AppContext& ctx, LineReport report, QWidget* parent);

    // Reopened by each search; GridItem displays it.
    Dataset qryItem;

    QGroupBox* PnlSearch = nullptr;
    // EdtRoom is null except in the order search.
    QLineEdit *EdtOperator = nullptr, *EdtItem = nullptr, *EdtHand = nullptr,
              *EdtDishCard = nullptr, *EdtWaiter = nullptr, *EdtSaler = nullptr, *EdtRoom = nullptr;
    // CbxGive and CbxCancel are null except in the order search.
    QComboBox *CbxCheckout = nullptr, *CbxGive = nullptr, *CbxCancel = nullptr;
    QDateEdit *EdtStartDate = nullptr, *EdtEndDate = nullptr;
    QPushButton *BtnOk = nullptr, *BtnGiveUp = nullptr;
    // BtnPrint and BtnExport are null in the order search.
    QToolButton *BtnQuery = nullptr, *BtnPrint = nullptr, *BtnExport = nullptr;
    DbGrid* GridItem = nullptr;

    // Reads the boxes afresh on each call and changes nothing.
    LineFilter filter() const;
    void BtnQueryClick();
    // Virtual so that a window with further lists can refresh them after the same confirmation.
    virtual void BtnOkClick();
    void BtnPrintClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    // The empty default serves the order search, which has no print button.
    virtual QStringList printHeading() const { return {}; }
    AuditQueryLogic m_logic;
    LineReport m_report;
    // Empty when the dates are free; filter() then reads the boxes.
    QString m_lockedDay; // the day the locked date boxes were opened on
};

class TFrmQT_CancelItemDetail : public TFrmQT_LineReport {
    Q_OBJECT
public:
    explicit TFrmQT_CancelItemDetail(AppContext& ctx, QWidget* parent = nullptr);

    // Master list of cancelled tags; its current row selects what qryOpenDiskItem holds.
    Dataset qryOpenDisk;
    Dataset qryOpenDiskItem;
    DbGrid* GridOpenDisk = nullptr;
    DbGrid* GridOpenDiskItem = nullptr;
    // Its title names the room or tag whose lines are listed inside.
    QGroupBox* BoxOpenDiskItem = nullptr;
    QWidget* TabSheet2 = nullptr;

    void BtnOkClick() override;

protected:
    void FormShow() override;
    QStringList printHeading() const override;

private:
    // Must follow every reopening of qryOpenDisk.
    void showTagLines();
};

class TFrmQT_GiveItemDetail : public TFrmQT_LineReport {
    Q_OBJECT
public:
    explicit TFrmQT_GiveItemDetail(AppContext& ctx, QWidget* parent = nullptr);

protected:
    QStringList printHeading() const override;
};

// Needs no overrides: the base form handles the differences through the report kind.
class TFrmQT_XiaoFeiXiaDanHeCha : public TFrmQT_LineReport {
    Q_OBJECT
public:
    explicit TFrmQT_XiaoFeiXiaDanHeCha(AppContext& ctx, QWidget* parent = nullptr);
};

class TFrmQT_KeyOperateLog : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmQT_KeyOperateLog(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryLog;
    QComboBox* CbxType = nullptr;
    QDateEdit *EdtStartDate = nullptr, *EdtEndDate = nullptr;
    QToolButton *BtnFind = nullptr, *BtnPrint = nullptr, *BtnExport = nullptr;
    DbGrid* GridLog = nullptr;

    void BtnFindClick();

protected:
    void FormShow() override;

private:
    AuditQueryLogic m_logic;
    // False until FormShow() has run once; until then a type change starts no search.
    bool m_ready = false;
};

class TFrmQT_ReCheckBill : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmQT_ReCheckBill(AppContext& ctx, QWidget* parent = nullptr);

    // Master list of bills; its current CKSN selects the entries in qryReCheckLog.
    Dataset qryCheckOut;
    Dataset qryReCheckLog;
    QDateEdit* EdtCheckDate = nullptr;
    QToolButton* BtnFind = nullptr;
    DbGrid *GridCheckOut = nullptr, *GridLog = nullptr;

    // Reopens the bills, then the log, in that order.
    void BtnFindClick();

protected:
    void FormShow() override;

private:
    // Reads the current row, so qryCheckOut has to be loaded first.
    void showLog();
    AuditQueryLogic m_logic;
};

} // namespace korvane
