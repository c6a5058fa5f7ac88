// What the receivables and payables windows share: the list of what is owed (a tree of
// kinds, a date range, a grid) and the pop-up that settles the chosen bills of one party.
#pragma once

#include "devices/TicketPrinter.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

#include <QList>
#include <QPair>
#include <memory>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace korvane {

class DbGrid;

namespace finance {

// The list: the tree on the left, the date bar and what the window adds on the right.
class DueListWindow : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    DueListWindow(AppContext& ctx, const QString& treeHeader, QWidget* parent);

    QTreeWidget* Tv = nullptr;
    QDateEdit* DtBegin = nullptr;
    QDateEdit* DtEnd = nullptr;

protected:
    // The dates from the first of this month to today.
    void FormShow() override;
    // Puts a widget on the date bar, after the dates.
    void addToBar(QWidget* w);

    QVBoxLayout* m_right = nullptr;

private:
    QHBoxLayout* m_bar = nullptr;
};

// The settlement's captions and names, which differ between a receipt and a payment.
struct SettleTexts {
    QString title, saveCaption;
    const char* numberName;
    QString numberCaption, kindCaption, singleCaption, prepaymentCaption;
    const char* dueName;
    QString dueCaption;
    const char* todayName;
    QString todayCaption;
    QString sumCaption;
    QString note; // under the form when not empty
    const char* gridName;
    // The subject chosen at first, added when the venue has not set it up.
    QString subjectId, subjectName;
};

// The settlement of one party: its document number and date, how and under which subject
// it is settled, the totals and what is settled today, over the party's open bills.
class SettleWindow : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    SettleWindow(AppContext& ctx, const SettleTexts& texts, QWidget* parent);
    ~SettleWindow() override;

    QString Result = QStringLiteral("n");
    TicketPrinter* Printer = nullptr;
    QLineEdit* EdtCreateDate = nullptr;
    QComboBox* CbCheckType = nullptr;
    QComboBox* CbKeMu = nullptr;
    QComboBox* CbZhaiYao = nullptr;
    QLineEdit* EdtSingle = nullptr;
    QLineEdit* EdtPrepayment = nullptr;
    QPushButton* BtnSum = nullptr;
    QPushButton* BtnPrint = nullptr;

    virtual void BtnSaveClick() = 0;
    virtual void BtnPrintClick() = 0;

protected:
    virtual void sumChosen() = 0;
    // The payment kinds, the subjects (the settlement's own chosen) and the summaries.
    void fillChoices();
    // Prints the voucher on the printer the user picks; a failure is shown and logged.
    void printVoucher(const QString& title, const QList<QPair<QString, QString>>& lines);

    QLineEdit* m_number = nullptr;
    QLineEdit* m_due = nullptr;
    QLineEdit* m_today = nullptr;
    DbGrid* m_grid = nullptr;

private:
    QString m_subjectId, m_subjectName;
    std::unique_ptr<TicketPrinter> m_systemPrinter;
};

} // namespace finance
} // namespace korvane
