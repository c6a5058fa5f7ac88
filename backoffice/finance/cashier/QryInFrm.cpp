/*
 * Asks for the conditions of an income and expense search or of a journal search and leaves the
 * finished search in Result. The constructor builds a tab for each, and FormShow fills the choices
 * and shows the tab that Mode names. Confirming builds Result from the tab in front; leaving by
 * the exit button empties it, so the caller reads Result once the window has closed.
 */
#include "QryInFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace korvane {

namespace {

QDateEdit* queryDate(QWidget* parent, const QString& name)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setMinimumHeight(40);
    return e;
}

QComboBox* choice(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumHeight(40);
    return c;
}

// A blank first entry: no condition.
void fillChoice(QComboBox* combo, const QStringList& names)
{
    combo->clear();
    combo->addItem(QString());
    combo->addItems(names);
}

} // namespace

// Both tabs are built whatever the mode, so FormShow can fill all fields without checking which
// exist.
TFrmCW_QryInFrm::TFrmCW_QryInFrm(AppContext& ctx, const QString& mode, QWidget* parent)
    : TFrmPub_UntQryWin(ctx, parent), Mode(mode)
{
    setObjectName(QStringLiteral("TFrmCW_QryInFrm"));
    setWindowTitle(QStringLiteral("查询"));
    tbInOut = new QWidget(pgc);
    tbInOut->setObjectName(QStringLiteral("tbInOut"));
    pgc->addTab(tbInOut, QStringLiteral("收支查询"));
    auto* f = new QFormLayout(tbInOut);
    DateFrom = queryDate(tbInOut, QStringLiteral("DateFrom"));
    DateTo = queryDate(tbInOut, QStringLiteral("DateTo"));
    CmbType = choice(tbInOut, QStringLiteral("CmbType"));
    CmbAccount = choice(tbInOut, QStringLiteral("CmbAccount"));
    CmbCheckType = choice(tbInOut, QStringLiteral("CmbCheckType"));
    EdtClient = new QLineEdit(tbInOut);
    EdtClient->setObjectName(QStringLiteral("EdtClient"));
    EdtClient->setMinimumHeight(40);
    f->addRow(QStringLiteral("开始日期"), DateFrom);
    f->addRow(QStringLiteral("结束日期"), DateTo);
    f->addRow(QStringLiteral("单据类型"), CmbType);
    f->addRow(QStringLiteral("帐户"), CmbAccount);
    f->addRow(QStringLiteral("结算方式"), CmbCheckType);
    f->addRow(QStringLiteral("客户"), EdtClient);

    tbJournal = new QWidget(pgc);
    tbJournal->setObjectName(QStringLiteral("tbJournal"));
    pgc->addTab(tbJournal, QStringLiteral("日记帐查询"));
    auto* j = new QFormLayout(tbJournal);
    JournalFrom = queryDate(tbJournal, QStringLiteral("JournalFrom"));
    JournalTo = queryDate(tbJournal, QStringLiteral("JournalTo"));
    CmbJournalAccount = choice(tbJournal, QStringLiteral("CmbJournalAccount"));
    j->addRow(QStringLiteral("开始日期"), JournalFrom);
    j->addRow(QStringLiteral("结束日期"), JournalTo);
    j->addRow(QStringLiteral("帐户"), CmbJournalAccount);

    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

void TFrmCW_QryInFrm::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    const QDate today = ctx().clock().today();
    // Every range starts as today to today, so an untouched form asks for a single day.
    for (QDateEdit* d : {DateFrom, DateTo, JournalFrom, JournalTo})
        d->setDate(today);
    Db& db = ctx().branch();
    fillChoice(CmbCheckType, finance::CheckTypeNames(db));
    // Read once and used for the account choice on both tabs.
    const QStringList accounts = finance::AccountNames(db);
    fillChoice(CmbAccount, accounts);
    fillChoice(CmbJournalAccount, accounts);
    fillChoice(CmbType, finance::InOutTypeNames(db));
    const bool journal = Mode == u"RiJiZhang";
    // Must come before the next two lines: they set the visibility of this window's own tabs, and
    // would show one again if it stood at index 0.
    pgc->setTabVisible(0, false);
    // Mode is compared exactly, capitals included; a value that is neither "inOutRec" nor
    // "RiJiZhang" leaves both tabs hidden.
    pgc->setTabVisible(pgc->indexOf(tbInOut), Mode == u"inOutRec");
    pgc->setTabVisible(pgc->indexOf(tbJournal), journal);
    pgc->setCurrentWidget(journal ? tbJournal : tbInOut);
}

// Decides by the current tab, which FormShow has set from Mode. The choices are passed on as
// names, not ids, and the blank first entry arrives as empty text. Result has to be set before
// accept, which ends the dialog.
void TFrmCW_QryInFrm::BtnSaveClick()
{
    if (pgc->currentWidget() == tbJournal)
        Result = finance::JournalSearch(
            {JournalFrom->date(), JournalTo->date(), CmbJournalAccount->currentText()});
    else
        Result = finance::InOutSearch({DateFrom->date(), DateTo->date(), CmbType->currentText(),
                                       CmbAccount->currentText(), CmbCheckType->currentText(),
                                       EdtClient->text()});
    accept();
}

// Cleared before the base class handles the exit, so no search is left over for the caller to run.
void TFrmCW_QryInFrm::BtnExitClick()
{
    Result = {};
    TFrmPub_UntQryWin::BtnExitClick();
}

} // namespace korvane
