// The card service: the window (TFrmHY_CardAssistant) with the branch's points rows and
// the service log, the service editor (TFrmHY_CardAssistantDetail) for loss, reactivation,
// replacement, disabling, re-enabling and expiry, and the points dialog
// (TFrmHY_AddReduceJiFen). Reads and writes are CardServiceLogic's and CardPointsLogic's.
#pragma once

#include "CardPointsLogic.h"
#include "CardServiceLogic.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

#include <QMap>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korvane {

class DbGrid;

// The operator and moment of a service.
members::ServiceStamp CardServiceStamp(AppContext& ctx);

class TFrmHY_CardAssistantDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    explicit TFrmHY_CardAssistantDetail(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmHY_CardAssistantDetail() override;

    // Input: the operation (GuaShi, JiHuo, BuKa, JinYong, JieJing, EndDate).
    QString OpFlag = QString::fromLatin1(members::cardservice::GuaShi);

    // One page's controls; the replacement page's old card number is its EdtCardCode.
    struct Page {
        QWidget* sheet = nullptr;
        QButtonGroup* kinds = nullptr;
        QLineEdit *EdtCardCode = nullptr, *EdtNewCardCode = nullptr, *EdtNewCardName = nullptr;
        QLineEdit *EdtCreateDate = nullptr, *EdtMemo = nullptr, *EdtOperator = nullptr;
        QLineEdit *EdtClientName = nullptr, *EdtEndDate = nullptr;
        QDateEdit* EdtNewEndDate = nullptr;
    };
    Page& page() { return m_pages[OpFlag]; }
    QString kind();

    void BtnSaveClick();
    void Lookup();
    void btnReadMagClick();
    void btnReadIcClick();
    void btnReadVisualClick();
    void btnWriteIcClick();
    void btnWriteMagClick();

    QPushButton *btnReadMag, *btnReadIc, *btnReadVisual;
    members::CardServiceLogic& logic() { return m_logic; }

protected:
    void FormShow() override;
    void FormClose() override;
    // Closed without a save (Esc, 退出, the opener's exec ending): the new log row goes.
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildPage(const members::ServicePage& p);
    bool headOfficeOpen();
    void cancelLogRow();

    QMap<QString, Page> m_pages;
    members::CardServiceLogic m_logic;
};

class TFrmHY_AddReduceJiFen : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    explicit TFrmHY_AddReduceJiFen(AppContext& ctx, QWidget* parent = nullptr);

    QButtonGroup* kinds = nullptr;
    QLineEdit *EdtCardCode, *EdtOperator, *EdtMemo, *EdtJiFenValue;
    QLineEdit *EdtOldJiFen, *EdtClientName, *EdtCardName, *EdtEndDate;
    QDateEdit* EdtCreateDate;
    QPushButton *btnAdd, *btnReadMag, *btnReadIc, *btnReadVisual;
    // The row's CKSN, taken by 新增.
    QString BillNo;

    QString kind();
    void btnAddClick();
    void Lookup();
    void BtnSaveClick();
    void btnReadMagClick();
    void btnReadIcClick();
    void btnReadVisualClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    members::CardPointsLogic m_logic;
    CardRecord m_card; // as the look-up showed it
};

class TFrmHY_CardAssistant : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmHY_CardAssistant(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryJiFen;
    DbGrid *GridJiFen, *GridAssistant;
    QLineEdit *EdtJiFenCard, *EdtAssistantCard;
    QDateEdit *DateJiFenStart, *DateJiFenEnd, *DateAssistantStart, *DateAssistantEnd;
    QToolButton *btnEndDate, *btnAddReduceJiFen, *btnResetJiFen, *btnGuaShi, *btnJiHuo, *btnBuKa,
        *btnJinYong, *btnJieJing, *btnExport, *btnPrint;

    void SearchJiFen();
    void SearchAssistant();
    void OpenService(const QString& opFlag);
    void btnAddReduceJiFenClick();
    void btnResetJiFenClick();
    void btnExportClick();
    void btnPrintClick();
    DbGrid* activeGrid() const;
    members::CardPointsLogic& logic() { return m_logic; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    members::CardPointsLogic m_logic;
};

} // namespace korvane
