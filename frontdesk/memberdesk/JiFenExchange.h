// The points exchange at the desk: the editor TFrmCs_JiFenProductLogDetail on the log's
// current row, and the log TFrmCs_JiFenProductLog. Logic: JiFenExchangeLogic.
#pragma once

#include "JiFenExchangeLogic.h"
#include "MemberDeskWindows.h"
#include "db/Dataset.h"
#include "ui/RightMain.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace korvane {

class DbGrid;

// Works on a row owned by the caller: the log dataset is held by reference and must outlive this
// window.
class TFrmCs_JiFenProductLogDetail : public MemberMoneyWindow {
    Q_OBJECT
public:
    TFrmCs_JiFenProductLogDetail(AppContext& ctx, Dataset& log, const QString& mode,
                                 QWidget* parent = nullptr);

    QLineEdit *EdtCardCode = nullptr, *EdtClientName = nullptr, *EdtOperator = nullptr,
              *EdtCreateDate = nullptr, *EdtMemo = nullptr, *EdtOldJiFen = nullptr,
              *EdtJiFen = nullptr, *EdtItemName = nullptr, *EdtNumber = nullptr,
              *EdtGiveMoney = nullptr;
    QComboBox* cbOperateMode = nullptr;
    QButtonGroup* rgCardGroup = nullptr;
    QGroupBox *gbGift = nullptr, *gbCash = nullptr;
    QPushButton *btnChoiceItem = nullptr, *btnChoiceClient = nullptr;

    memberdesk::JiFenExchangeLogic& logic() { return m_logic; }
    QString group() const;

    void EdtCardCodeKeyDown();
    void LookUpCard();
    void btnChoiceItemClick();
    void btnChoiceClientClick();
    void cbOperateModeChange();
    void rgCardGroupClick();
    void BtnSaveClick();
    // JiFenExchangeLogic::slip and cardLines read card.jiFen as the balance before the exchange,
    // which is how save() leaves the input it keeps.
    void PrintExchangeVoucher(const memberdesk::ExchangeInput& saved);

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    memberdesk::ExchangeForm form() const;
    Dataset& m_log;
    QString m_mode;
    // Remembers the card last looked up. saveProblem compares it with the card text and group in
    // the form, so a lookup has to come before a save.
    memberdesk::JiFenExchangeLogic m_logic;
    // Held apart from the edit boxes, as the widgets above have a place for the item's name but
    // none for its code or flag.
    QString m_itemCode, m_itemFlag;
    Money m_price;
};

class TFrmCs_JiFenProductLog : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCs_JiFenProductLog(AppContext& ctx, QWidget* parent = nullptr);

    // Owned by this window. An editor given this dataset keeps a reference to it and so has to be
    // gone before the window is.
    Dataset qryJiFenProduct;
    DbGrid* DBGrid = nullptr;
    QDateEdit *dtpStart = nullptr, *dtpEnd = nullptr;
    QLineEdit* EdtCardCode = nullptr;
    QToolButton *btnFind = nullptr, *btnEdit = nullptr, *btnPrint = nullptr, *btnExport = nullptr;
    // How the editor is shown; a test may run it in place.
    TicketPrinter* Printer = nullptr;
    // Empty until assigned, and calling an empty std::function throws, so test it first.
    std::function<QString()> printerName;

    void btnFindClick();
    void btnAddClick();
    void btnEditClick();
    void btnDelClick();
    void btnPrintClick();
    void OpenExchangeEditor(const QString& mode);

protected:
    void FormShow() override;
    void FormClose() override;
};

} // namespace korvane
