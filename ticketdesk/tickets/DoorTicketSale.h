// The three door-ticket sale windows of the ticket office, one design: 21 ticket buttons
// chosen by click or by the letters A to U from any field, the count, the amounts, the
// payment kind, the client type and source, and PgDn to sell (TicketSalePosting). The
// barcode window draws a code per ticket; the ID-card window collects the cards read.
#pragma once

#include "TicketSale.h"
#include "db/Dataset.h"
#include "ui/LogoForm.h"

#include <QList>
#include <QString>
#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvane {

class TCodeEdMlt;

class TicketSaleWindow : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 21;

    TicketSaleKind kind() const { return m_kind; }

    QWidget* CheckBoxEditBtnGroup = nullptr;
    QList<QPushButton*> ticketButtons; // btnMp1 .. btnMp21
    QLineEdit* EdtXsPrice = nullptr;
    QLineEdit* EdtXsNumber = nullptr;
    QLineEdit* EdtXsRealMoney = nullptr;
    QLineEdit* EdtXsGetMoney = nullptr;
    QLineEdit* EdtXsLtMoney = nullptr;
    TCodeEdMlt* EdtCheckType = nullptr;
    QLineEdit* EdtAgioRate = nullptr;
    TCodeEdMlt* EdtCardTypeName = nullptr;
    TCodeEdMlt* EdtCardTypeID = nullptr;
    QPushButton* LabelComeFrom = nullptr;
    QLineEdit* EdtOldPrice = nullptr;
    QPushButton* btnOkMpXs = nullptr;
    QPushButton* btnClose = nullptr;
    // ID-card window only.
    QLineEdit* EdtCardCode = nullptr;
    QListWidget* RzIdCardCheck = nullptr;

    Dataset qryDoorTicket, qryCheckType, qryComeFrom, qryClientType;

    // The current ticket.
    QString CurItemID, CurItemName, CurItemTypeFlag;

    void ApplyTicketChoice();
    // Presses the button (0-based) and takes its ticket, as a click does.
    void chooseButton(int index);
    void btnOkMpXsClick();
    void btnCloseClick();
    void LabelComeFromClick();
    void EdtXsNumberEnter();
    void EdtXsGetMoneyEnterKey();
    void EdtCardCodeEnter();
    // The outcome of the last sale, for the window's owner and tests.
    const TicketSaleOutcome& lastOutcome() const { return m_last; }

protected:
    TicketSaleWindow(AppContext& ctx, TicketSaleKind kind, QWidget* parent);
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillButtons();
    void takeButtonTicket(QPushButton* button);
    void priceChanged();
    void clientTypeScrolled();
    void moneyEntered();
    void cardCodeChanged();
    void focusField(SaleFocus focus);
    bool letterKey(const QString& text);
    TicketSaleInput input() const;
    Money fieldMoney(QLineEdit* field) const;

    TicketSaleKind m_kind;
    QButtonGroup* m_group = nullptr;
    bool m_clientTypeReaction = true;
    QString m_machine;
    TicketSaleOutcome m_last;
    // The large count the seller confirmed at Enter; the sale does not ask it again.
    QString m_confirmedCount;
};

// 散客售票-->印刷门票,入场人工验票
class TFrmQT_SaleDoorTicket : public TicketSaleWindow {
    Q_OBJECT
public:
    explicit TFrmQT_SaleDoorTicket(AppContext& ctx, QWidget* parent = nullptr);
};

// 条码门票打印销售
class TFrmQT_TMDoorMpXs : public TicketSaleWindow {
    Q_OBJECT
public:
    explicit TFrmQT_TMDoorMpXs(AppContext& ctx, QWidget* parent = nullptr);
};

// ID卡门票感应销售
class TFrmQT_IdDoorMpXs : public TicketSaleWindow {
    Q_OBJECT
public:
    explicit TFrmQT_IdDoorMpXs(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace korvane
