/*
 * Provides the common frame of the windows that list debts and of those that settle them. The list
 * base lays out a tree, a date range and a right-hand column, to which the derived window adds its
 * grid. The settlement base builds its form from a set of captions and names, then leaves saving,
 * printing and summing to virtual methods behind its buttons. A derived settlement calls
 * fillChoices when it is shown and printVoucher when it has lines to print.
 */
#include "SettleWindows.h"

#include "Gathering.h"
#include "app/AppContext.h"
#include "app/Prompt.h"
#include "app/PubDM.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane::finance {

DueListWindow::DueListWindow(AppContext& ctx, const QString& treeHeader, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent)
{
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    auto* page = new QHBoxLayout(TabSheet1);
    Tv = new QTreeWidget(TabSheet1);
    Tv->setObjectName(QStringLiteral("Tv"));
    Tv->setHeaderLabel(treeHeader);
    Tv->setMaximumWidth(220);
    page->addWidget(Tv);
    m_right = new QVBoxLayout;
    m_bar = new QHBoxLayout;
    DtBegin = new QDateEdit(TabSheet1);
    DtBegin->setObjectName(QStringLiteral("DtBegin"));
    DtEnd = new QDateEdit(TabSheet1);
    DtEnd->setObjectName(QStringLiteral("DtEnd"));
    for (QDateEdit* d : {DtBegin, DtEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_bar->addWidget(new QLabel(QStringLiteral("日期"), TabSheet1));
    m_bar->addWidget(DtBegin);
    m_bar->addWidget(new QLabel(QStringLiteral("至"), TabSheet1));
    m_bar->addWidget(DtEnd);
    // The stretch has to stay the last item of the bar, because addToBar counts on it.
    m_bar->addStretch();
    m_right->addLayout(m_bar);
    // The stretch factor gives spare width to the right column; the tree stops at 220 pixels.
    page->addLayout(m_right, 1);
}

void DueListWindow::addToBar(QWidget* w)
{
    // Inserts just before the closing stretch. The bar starts with five items, so the first widget
    // goes in at index 4, right after the end date, and the next at index 5, after the first.
    m_bar->insertWidget(m_bar->count() - 1, w);
}

// Runs on each show and so discards a range picked earlier. Shown on 17 March, it gives 1 March to
// 17 March; on the first of a month both dates are the same.
void DueListWindow::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    const QDate today = ctx().clock().now().date();
    DtBegin->setDate(QDate(today.year(), today.month(), 1));
    DtEnd->setDate(today);
}

SettleWindow::SettleWindow(AppContext& ctx, const SettleTexts& t, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), m_subjectId(t.subjectId), m_subjectName(t.subjectName),
      m_systemPrinter(std::make_unique<SystemTicketPrinter>())
{
    setWindowTitle(t.title);
    resize(760, 620);
    // Printer only points at the object m_systemPrinter owns. A caller may point it at another
    // printer, which this window will not delete, but it must not be null when a voucher is
    // printed.
    Printer = m_systemPrinter.get();
    pgc->setTabText(0, t.title);
    btnDel->hide();
    BtnSave->setText(t.saveCaption);
    BtnPrint = new QPushButton(QStringLiteral("印单"), Panel1);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    Panel1->layout()->addWidget(BtnPrint);
    auto* page = new QVBoxLayout(TabSheet1);
    auto* form = new QFormLayout;
    m_number = NamedEdit(TabSheet1, t.numberName, true);
    EdtCreateDate = NamedEdit(TabSheet1, "EdtCreateDate", true);
    CbCheckType = new QComboBox(TabSheet1);
    CbCheckType->setObjectName(QStringLiteral("CbCheckType"));
    CbKeMu = new QComboBox(TabSheet1);
    CbKeMu->setObjectName(QStringLiteral("CbKeMu"));
    CbZhaiYao = new QComboBox(TabSheet1);
    CbZhaiYao->setObjectName(QStringLiteral("CbZhaiYao"));
    EdtSingle = NamedEdit(TabSheet1, "EdtSingle", true);
    EdtPrepayment = NamedEdit(TabSheet1, "EdtPrepayment", true);
    m_due = NamedEdit(TabSheet1, t.dueName, true);
    m_today = NamedEdit(TabSheet1, t.todayName, false);
    form->addRow(t.numberCaption, m_number);
    form->addRow(QStringLiteral("日期"), EdtCreateDate);
    form->addRow(t.kindCaption, CbCheckType);
    form->addRow(QStringLiteral("记帐科目"), CbKeMu);
    form->addRow(QStringLiteral("摘要"), CbZhaiYao);
    form->addRow(t.singleCaption, EdtSingle);
    form->addRow(t.prepaymentCaption, EdtPrepayment);
    form->addRow(t.dueCaption, m_due);
    form->addRow(t.todayCaption, m_today);
    page->addLayout(form);
    if (!t.note.isEmpty())
        page->addWidget(new QLabel(t.note, TabSheet1));
    BtnSum = new QPushButton(t.sumCaption, TabSheet1);
    BtnSum->setObjectName(QStringLiteral("BtnSum"));
    page->addWidget(BtnSum);
    m_grid = new DbGrid(TabSheet1);
    // The grid and three of the edits take their object names from the texts, so each derived
    // window can keep names of its own.
    m_grid->setObjectName(QLatin1String(t.gridName));
    page->addWidget(m_grid, 1);
    // The three handlers are pure virtual here. Calling them from lambdas delays the call until a
    // click, when the derived object exists.
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnSum, &QPushButton::clicked, this, [this] { guard([this] { sumChosen(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
}

SettleWindow::~SettleWindow() = default;

void SettleWindow::fillChoices()
{
    FillChoices(CbCheckType, PaymentKinds(ctx().branch()), QStringLiteral("XianJin"));
    FillChoices(CbKeMu, Subjects(ctx().branch()), m_subjectId);
    // A subject that is not set up gives findData -1, is inserted at row 0 and is then selected
    // there. One already at row 3 is not inserted again, and row 3 is selected.
    if (CbKeMu->findData(m_subjectId) < 0)
        CbKeMu->insertItem(0, m_subjectName, m_subjectId);
    CbKeMu->setCurrentIndex(CbKeMu->findData(m_subjectId));
    FillChoices(CbZhaiYao, Summaries(ctx().branch()));
    // The blank first row makes "no summary" the starting choice.
    CbZhaiYao->insertItem(0, QString(), QString());
    CbZhaiYao->setCurrentIndex(0);
}

void SettleWindow::printVoucher(const QString& title, const QList<QPair<QString, QString>>& lines)
{
    TicketJob job = VoucherJob(ctx().pubDm().qryLogin.text(QStringLiteral("HotelName")), title, lines);
    // The choice stands outside the try, so only a failure of the printing itself is reported
    // below; anything thrown here goes to the caller.
    job.printer = Printer->choose({});
    try {
        Printer->print(job);
    } catch (const std::runtime_error& e) {
        LogCaughtError(title, e);
        ctx().prompt().error(QString::fromUtf8(e.what()));
    }
}

} // namespace korvane::finance
