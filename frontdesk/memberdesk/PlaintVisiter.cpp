/*
 * Lists complaint and follow-up records in a grid and edits them in a popup that works directly on
 * the list's own dataset. The list hands qryPlaintVisiter to the popup by reference, so stepping,
 * editing, saving and deleting there act on the rows the grid shows, and nothing is copied back.
 * One-line fields go through a FieldBinder, while the rich-text content is carried by hand between
 * memContent and the Content field. The dataset's editing state marks unsaved work: adding and
 * stepping refuse while it is set, and closing the popup cancels it.
 */
#include "PlaintVisiter.h"

#include "ChoiceClient.h"
#include "DeskLogSearch.h"
#include "HeadOfficeReady.h"
#include "db/DbError.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GridPrint.h"
#include "ui/TouchParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {


// ---- the editor

TFrmCs_PlaintVisiterLogDetail::TFrmCs_PlaintVisiterLogDetail(AppContext& ctx, Dataset& log, const QString& mode,
                                                             QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), m_log(log), m_mode(mode), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCs_PlaintVisiterLogDetail"));
    setWindowTitle(QStringLiteral("客户投诉与回访"));
    pgc->setTabText(0, QStringLiteral("客户投诉与回访"));
    auto* bar = Panel1->layout();
    btnAdd = touchButton(Panel1, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    btnPriov = touchButton(Panel1, QStringLiteral("btnPriov"), QStringLiteral("前项"));
    btnNext = touchButton(Panel1, QStringLiteral("btnNext"), QStringLiteral("后项"));
    // The position of BtnExit is looked up again for each insert, which keeps the order btnPriov,
    // btnNext, BtnExit. With BtnExit at 3, btnPriov takes 3 and pushes it to 4, then btnNext takes
    // 4 and pushes it to 5.
    if (auto* row = qobject_cast<QHBoxLayout*>(bar)) {
        row->insertWidget(0, btnAdd);
        row->insertWidget(row->indexOf(BtnExit), btnPriov);
        row->insertWidget(row->indexOf(BtnExit), btnNext);
    }

    auto* grid = new QGridLayout(TabSheet1);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(TabSheet1);
        e->setObjectName(QLatin1String(name));
        e->setMinimumHeight(36);
        return e;
    };
    cbCpTypeID = new QComboBox(TabSheet1);
    cbCpTypeID->setObjectName(QStringLiteral("cbCpTypeID"));
    cbCpTypeID->setMinimumHeight(36);
    fillCodeCombo(cbCpTypeID, {{QStringLiteral("投诉"), QStringLiteral("投诉")}, {QStringLiteral("回访"), QStringLiteral("回访")}});
    EdtCardFaceID = edit("EdtCardFaceID");
    btnChoiceClient = touchButton(TabSheet1, QStringLiteral("btnChoiceClient"), QStringLiteral("..."), 48, 36);
    EdtClientName = edit("EdtClientName");
    EdtPhone = edit("EdtPhone");
    EdtWaiterName = edit("EdtWaiterName");
    EdtCreateDate = edit("EdtCreateDate");
    EdtTitle = edit("EdtTitle");
    EdtAuditor = edit("EdtAuditor");
    EdtAuditDate = edit("EdtAuditDate");
    for (QLineEdit* d : {EdtCreateDate, EdtAuditDate})
        d->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    chkIsAudit = new QCheckBox(QStringLiteral("是否已处理"), TabSheet1);
    chkIsAudit->setObjectName(QStringLiteral("chkIsAudit"));
    memContent = new QTextEdit(TabSheet1);
    memContent->setObjectName(QStringLiteral("memContent"));
    memContent->setMinimumHeight(160);

    int row = 0;
    // Puts the caption in column col and the box in col + 1, so a line with two fields uses
    // columns 0 and 2. It captures row by reference: the ++row between calls is what moves to the
    // next line.
    auto place = [&](const QString& caption, QWidget* w, int col, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(caption, TabSheet1), row, col);
        if (extra) {
            auto* pair = new QHBoxLayout;
            pair->addWidget(w, 1);
            pair->addWidget(extra);
            grid->addLayout(pair, row, col + 1);
        } else {
            grid->addWidget(w, row, col + 1);
        }
    };
    place(QStringLiteral("登记类型"), cbCpTypeID, 0);
    place(QStringLiteral("投诉或回访会员号"), EdtCardFaceID, 2, btnChoiceClient);
    ++row;
    place(QStringLiteral("投诉或回访客户"), EdtClientName, 0);
    place(QStringLiteral("联系电话"), EdtPhone, 2);
    ++row;
    place(QStringLiteral("被投诉员工/回访人"), EdtWaiterName, 0);
    place(QStringLiteral("登记日期"), EdtCreateDate, 2);
    ++row;
    place(QStringLiteral("投诉或回访标题"), EdtTitle, 0);
    // Moves the title box out of the single cell place() has just given it, so that it spans
    // columns 1 to 3.
    grid->addWidget(EdtTitle, row, 1, 1, 3);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("投诉或回访及处理内容"), TabSheet1), row++, 0, 1, 4);
    grid->addWidget(memContent, row++, 0, 1, 4);
    // The row++ calls above leave row at 6 here: 0 to 3 hold the fields, 4 the content caption, 5
    // the content. The check box takes column 0, so the auditor's caption and box shift to columns
    // 1 and 2.
    grid->addWidget(chkIsAudit, row, 0);
    place(QStringLiteral("处理人或审核员"), EdtAuditor, 1);
    grid->addWidget(new QLabel(QStringLiteral("处理或审核日期"), TabSheet1), ++row, 0);
    grid->addWidget(EdtAuditDate, row, 1);

    m_binder = new FieldBinder(&m_log, this);
    m_binder->bindCombo(cbCpTypeID, QStringLiteral("CpTypeID"));
    m_binder->bindText(EdtCardFaceID, QStringLiteral("CardFaceID"), 64);
    m_binder->bindText(EdtClientName, QStringLiteral("ClientName"), 100);
    m_binder->bindText(EdtPhone, QStringLiteral("Phone"), 50);
    m_binder->bindText(EdtWaiterName, QStringLiteral("WaiterName"), 50);
    m_binder->bindText(EdtCreateDate, QStringLiteral("CreateDate"), 10);
    m_binder->bindText(EdtTitle, QStringLiteral("Title"), 200);
    m_binder->bindCheck(chkIsAudit, QStringLiteral("isAudit"));
    m_binder->bindText(EdtAuditor, QStringLiteral("Auditor"), 50);
    m_binder->bindText(EdtAuditDate, QStringLiteral("AuditDate"), 10);
    // The content box is not bound through m_binder, so these two signals refill it when the
    // current row changes or the rows are reloaded. Passing this as context ends the connections
    // with the popup, which the dataset outlives.
    connect(&m_log, &Dataset::rowChanged, this, [this] { showContent(); });
    connect(&m_log, &Dataset::rowsReset, this, [this] { showContent(); });
    // The first change typed into the content puts the row into editing, which is what makes
    // pending() true. The text is stored as HTML even if the row held plain text before. Changes
    // made by showContent() are skipped through m_loadingContent.
    connect(memContent, &QTextEdit::textChanged, this, [this] {
        if (m_loadingContent || !m_log.isOpen() || m_log.isEmpty())
            return;
        if (!m_log.isEditing())
            m_log.edit();
        m_log.setValue(QStringLiteral("Content"), memContent->toHtml());
    });

    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnPriov, &QPushButton::clicked, this, [this] { guard([this] { btnPriovClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { guard([this] { btnNextClick(); }); });
    connect(btnChoiceClient, &QPushButton::clicked, this, [this] { guard([this] { btnChoiceClientClick(); }); });
}

// In "add" mode the new row must exist before the boxes are filled. In any other mode the record
// shown is the one the list's cursor stands on; no key is passed.
void TFrmCs_PlaintVisiterLogDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    if (m_mode == u"add")
        InitNewComplaint();
    m_binder->refresh();
    showContent();
    EdtClientName->setFocus();
}

// The flag keeps the textChanged handler from writing back what is only being displayed; without
// it, stepping onto a row would put it into editing and block the next step. Text that does not
// look like rich text is set as plain text, since setHtml would run its line breaks together. A
// closed or empty dataset clears the box.
void TFrmCs_PlaintVisiterLogDetail::showContent()
{
    m_loadingContent = true;
    const QString html = m_log.isOpen() && !m_log.isEmpty() ? m_log.text(QStringLiteral("Content")) : QString();
    if (Qt::mightBeRichText(html))
        memContent->setHtml(html);
    else
        memContent->setPlainText(html);
    m_loadingContent = false;
}

// Reads the dataset's state and compares no values, so typing a letter into the content and
// deleting it again still counts as unsaved.
bool TFrmCs_PlaintVisiterLogDetail::pending() const
{
    return m_log.isEditing();
}

void TFrmCs_PlaintVisiterLogDetail::InitNewComplaint()
{
    m_logic.InitNewComplaint(m_log);
    m_binder->refresh();
    showContent();
}

// The row has to be in editing before applyClient writes to it. The content box is left alone, so
// only the binder is refreshed.
void TFrmCs_PlaintVisiterLogDetail::FillComplaintClient(const QString& group, const QString& chosenCode,
                                                        const QString& chosenName)
{
    const memberdesk::ComplaintClient c = m_logic.FillComplaintClient(group, chosenCode, chosenName);
    if (!m_log.isEditing())
        m_log.edit();
    memberdesk::PlaintVisiterLogic::applyClient(m_log, c);
    m_binder->refresh();
}

void TFrmCs_PlaintVisiterLogDetail::btnChoiceClientClick()
{
    if (!m_log.isOpen())
        return;
    TFrmCs_ChoiceClient dlg(ctx(), this);
    ctx().dialogs().exec(dlg);
    // An empty code or name means no usable choice was made, and the record stays as it was.
    if (dlg.ChosenCode.isEmpty() || dlg.ChosenName.isEmpty())
        return;
    // With no row to write to, the chosen client starts a new record.
    if (m_log.isEmpty())
        InitNewComplaint();
    if (!m_log.isEditing())
        m_log.edit();
    m_log.setValue(QStringLiteral("CardFaceID"), dlg.ChosenCode);
    // Keeps the part of the name before the first '#': "Li#0012" gives "Li", and a name without
    // '#' is kept whole.
    m_log.setValue(QStringLiteral("ClientName"), dlg.ChosenName.section(u'#', 0, 0));
    FillComplaintClient(dlg.ChosenGroup, dlg.ChosenCode, dlg.ChosenName.section(u'#', 0, 0));
}

// The record is checked before it is posted, so a refused one only brings the warning. A database
// error is logged and reported here. The popup stays open in each case, also after a successful
// save.
void TFrmCs_PlaintVisiterLogDetail::BtnSaveClick()
{
    if (!m_log.isOpen() || m_log.isEmpty())
        return;
    const QString problem = memberdesk::PlaintVisiterLogic::saveProblem(m_log);
    if (!problem.isEmpty()) {
        ctx().prompt().warn(problem);
        return;
    }
    try {
        m_logic.post(m_log);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("保存投诉回访"), e);
        ctx().prompt().error(QStringLiteral("保存失败!"));
        return;
    }
    m_binder->refresh();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmCs_PlaintVisiterLogDetail::btnAddClick()
{
    if (pending()) {
        ctx().prompt().warn(QStringLiteral("请先保存后再新增!"));
        return;
    }
    InitNewComplaint();
}

void TFrmCs_PlaintVisiterLogDetail::btnDelClick()
{
    if (!m_log.isOpen() || m_log.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?")))
        return;
    // A row still being inserted has nothing stored to delete, so cancelling it is enough. For an
    // existing row, open edits are cancelled first and then the row itself is removed.
    if (m_log.state() == Dataset::State::Insert) {
        m_log.cancel();
    } else {
        if (m_log.isEditing())
            m_log.cancel();
        m_log.remove();
    }
    m_binder->refresh();
    showContent();
}

void TFrmCs_PlaintVisiterLogDetail::btnPriovClick()
{
    if (pending()) {
        ctx().prompt().warn(QStringLiteral("请先保存后再操作!"));
        return;
    }
    // No showContent() call is needed, because the move reaches it through rowChanged.
    m_log.prior();
}

void TFrmCs_PlaintVisiterLogDetail::btnNextClick()
{
    if (pending()) {
        ctx().prompt().warn(QStringLiteral("请先保存后再操作!"));
        return;
    }
    m_log.next();
}

// Drops unsaved changes without asking. The dataset belongs to the list and lives on, so it must
// not be left in editing when the popup goes.
void TFrmCs_PlaintVisiterLogDetail::FormClose()
{
    if (m_log.isEditing())
        m_log.cancel();
    TFrmPub_UntPopWin::FormClose();
}

// ---- the log

TFrmCs_PlaintVisiterLog::TFrmCs_PlaintVisiterLog(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCs_PlaintVisiterLog"));
    setWindowTitle(QStringLiteral("投诉回访"));
    useTouchFont(this);
    pgc->setTabText(0, QStringLiteral("客户投诉回访"));
    // The save button inherited from the base window serves as the edit button here; a double
    // click on a grid row runs the same handler.
    BtnSave->setText(QStringLiteral("编辑"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    auto* layout = new QVBoxLayout(TabSheet1);
    const DeskLogSearch search = AddDeskLogSearch(TabSheet1, layout, QStringLiteral("btnSearch"));
    dtpStart = search.start;
    dtpEnd = search.end;
    EdtCardCode = search.cardCode;
    btnSearch = search.find;
    DBGrid = new DbGrid(TabSheet1);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setDataset(&qryPlaintVisiter, PlaintVisiterColumns(true));
    layout->addWidget(DBGrid, 1);
    connect(btnSearch, &QToolButton::clicked, this, [this] { guard([this] { btnSearchClick(); }); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { btnExportClick(); }); });
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

// Builds the columns in display order; without withClient the card number, name and phone are left
// out. The yesNo pairs give caption first, then stored code, so "y" in isAudit reads as 是.
QList<GridColumn> PlaintVisiterColumns(bool withClient)
{
    const CodeItems yesNo{{QStringLiteral("是"), QStringLiteral("y")}, {QStringLiteral("否"), QStringLiteral("n")}};
    QList<GridColumn> c{{QStringLiteral("CpTypeID"), QStringLiteral("类型")},
                        {QStringLiteral("isAudit"), QStringLiteral("处理"), GridColumn::Pick, true, 2, yesNo}};
    if (withClient)
        c << GridColumn{QStringLiteral("CardFaceID"), QStringLiteral("卡面编号")}
          << GridColumn{QStringLiteral("ClientName"), QStringLiteral("客户姓名")}
          << GridColumn{QStringLiteral("Phone"), QStringLiteral("联系电话")};
    c << GridColumn{QStringLiteral("WaiterName"), QStringLiteral("责任人")}
      << GridColumn{QStringLiteral("Title"), QStringLiteral("标题")}
      << GridColumn{QStringLiteral("Operator"), QStringLiteral("操作员")}
      << GridColumn{QStringLiteral("CreateDate"), QStringLiteral("登记日期")}
      << GridColumn{QStringLiteral("Auditor"), QStringLiteral("审核员")}
      << GridColumn{QStringLiteral("AuditDate"), QStringLiteral("审核日期")}
      << GridColumn{QStringLiteral("Memo"), QStringLiteral("备注")};
    return c;
}

void TFrmCs_PlaintVisiterLog::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    const QDate today = ctx().clock().today();
    // Goes back to the first of the month: on the 17th it adds 1 - 17 = -16 days, on the 1st it
    // adds 0.
    dtpStart->setDate(today.addDays(1 - today.day()));
    dtpEnd->setDate(today);
    // The dates above only preset the search boxes; this first list is opened without them. When
    // the head office is not ready the query stays closed, and the edit, add and delete handlers
    // then do nothing.
    if (HeadOfficeReady(ctx()))
        m_logic.openOpen(qryPlaintVisiter);
}

void TFrmCs_PlaintVisiterLog::btnSearchClick()
{
    if (!HeadOfficeReady(ctx()))
        return;
    m_logic.openSearch(qryPlaintVisiter, DateText(dtpStart->date()), DateText(dtpEnd->date()),
                       EdtCardCode->text().trimmed());
}

// Needs an open query but accepts an empty one, so that a first record can be added. The caller
// for "edit" checks for a row itself. No reload follows, since the popup has worked on this same
// dataset.
void TFrmCs_PlaintVisiterLog::openEditor(const QString& mode)
{
    if (!qryPlaintVisiter.isOpen())
        return;
    TFrmCs_PlaintVisiterLogDetail dlg(ctx(), qryPlaintVisiter, mode, this);
    ctx().dialogs().exec(dlg);
}

void TFrmCs_PlaintVisiterLog::btnAddClick()
{
    openEditor(QStringLiteral("add"));
}

void TFrmCs_PlaintVisiterLog::BtnSaveClick()
{
    if (qryPlaintVisiter.isOpen() && !qryPlaintVisiter.isEmpty())
        openEditor(QStringLiteral("edit"));
}

void TFrmCs_PlaintVisiterLog::btnDelClick()
{
    if (!qryPlaintVisiter.isOpen() || qryPlaintVisiter.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("确认要删除吗?")))
        return;
    try {
        qryPlaintVisiter.remove();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("删除投诉回访"), e);
        ctx().prompt().error(QStringLiteral("删除失败!"));
    }
}

void TFrmCs_PlaintVisiterLog::btnPrintClick()
{
    PrintGridWithTitle(ctx(), DBGrid, QStringLiteral("客户投诉回访明细表"));
}

void TFrmCs_PlaintVisiterLog::btnExportClick()
{
    ExportGrid(DBGrid);
}

// Closes the query with the window; FormShow opens it afresh the next time.
void TFrmCs_PlaintVisiterLog::FormClose()
{
    qryPlaintVisiter.close();
    TFrmPub_UntRightMain::FormClose();
}

} // namespace korvane
