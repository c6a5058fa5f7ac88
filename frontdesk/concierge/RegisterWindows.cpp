/*
 * Builds the list window and the record editor that the registers derive from, with helpers that
 * report how a move ended and print a grid as HTML. The list's buttons run virtual handlers
 * through guard(), and the subclass fills the search box with the add methods, which share one
 * running cell counter. The editor binds its widgets to the RegisterBook's own dataset, so
 * stepping, adding and cancelling act on the book's rows and not on a copy. Mode must be set
 * before the editor is shown, because FormShow() reads it to choose between a new record and the
 * current one.
 */
#include "RegisterWindows.h"

#include "services/DataServices.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/TouchParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

bool showRegisterResult(AppContext& ctx, RegisterBook& book, const RegisterBook::Result& result,
                        const QString& failMessage, const QString& duplicateMessage,
                        QString (*movedMessage)(const QString&))
{
    // Done is silent, as the caller goes on to show its own success; each other case shows one
    // message and returns false. Only Moved and Failed write result.error to the log.
    switch (result.outcome) {
    case RegisterBook::Outcome::Done:
        return true;
    case RegisterBook::Outcome::Refused:
        ctx.prompt().info(result.message);
        return false;
    case RegisterBook::Outcome::Moved:
        // Another station moved the row on: show it as it stands now.
        LogCaughtError(QStringLiteral("register ") + book.table(), DbError(result.error));
        book.discard();
        ctx.prompt().info(movedMessage(result.status));
        return false;
    case RegisterBook::Outcome::Duplicate:
        ctx.prompt().info(duplicateMessage);
        return false;
    case RegisterBook::Outcome::Failed:
        LogCaughtError(QStringLiteral("register ") + book.table(), DbError(result.error));
        ctx.prompt().info(failMessage);
        return false;
    }
    // Reached only by a value outside the cases above, which then counts as not stored.
    return false;
}

// ---------------------------------------------------------------------------------------

TFrmOv_RegisterList::TFrmOv_RegisterList(AppContext& ctx, QWidget* parent,
                                         const QString& statusLine)
    : TFrmPub_UntRightMain(ctx, parent)
{
    useTouchFont(this);
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    BtnAppend = addToolButton(QStringLiteral("BtnAppend"), QStringLiteral("新增"));
    BtnEdit = addToolButton(QStringLiteral("BtnEdit"), QStringLiteral("编辑"));
    BtnQuery = addToolButton(QStringLiteral("BtnQuery"), QStringLiteral("查询"));
    BtnExport = addToolButton(QStringLiteral("BtnExport"), QStringLiteral("导出"));
    BtnPrint = addToolButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"));
    BtnExit->setText(QStringLiteral("关闭"));
    // Runs after the buttons are added, since findChildren() sees only the children that exist at
    // this moment.
    for (QToolButton* b : Panel1->findChildren<QToolButton*>())
        b->setMinimumSize(96, 56);

    auto* page = new QVBoxLayout(TabSheet1);
    LblStatusLine = new QLabel(statusLine, TabSheet1);
    LblStatusLine->setObjectName(QStringLiteral("LblStatusLine"));
    page->addWidget(LblStatusLine);

    PnlSearch = new QFrame(TabSheet1);
    PnlSearch->setObjectName(QStringLiteral("PnlSearch"));
    PnlSearch->setFrameShape(QFrame::StyledPanel);
    auto* searchBox = new QVBoxLayout(PnlSearch);
    // Stays empty here: the subclass adds its search fields later, and this inner grid keeps them
    // above the row with BtnSearchOk.
    m_searchForm = new QGridLayout;
    searchBox->addLayout(m_searchForm);
    BtnSearchOk =
        touchButton(PnlSearch, QStringLiteral("BtnSearchOk"), QStringLiteral("确定"), 120);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(BtnSearchOk);
    searchBox->addLayout(okRow);
    PnlSearch->hide();
    page->addWidget(PnlSearch);

    RegisterGrid = new DbGrid(TabSheet1);
    RegisterGrid->setObjectName(QStringLiteral("RegisterGrid"));
    RegisterGrid->verticalHeader()->setDefaultSectionSize(40);
    page->addWidget(RegisterGrid, 1);

    // The handlers are pure virtual, so they are called from lambdas at click time, when the
    // subclass is complete, and never from this constructor.
    connect(BtnAppend, &QToolButton::clicked, this,
            [this] { guard([this] { BtnAppendClick(); }); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { guard([this] { BtnEditClick(); }); });
    connect(RegisterGrid, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnEditClick(); }); });
    connect(BtnQuery, &QToolButton::clicked, this, [this] { guard([this] { BtnQueryClick(); }); });
    connect(BtnExport, &QToolButton::clicked, this,
            [this] { guard([this] { BtnExportClick(); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] { guard([this] { BtnPrintClick(); }); });
    // The box is hidden after the search. If BtnSearchOkClick() throws, the hide is skipped and
    // the conditions stay on screen.
    connect(BtnSearchOk, &QPushButton::clicked, this, [this] {
        guard([this] {
            BtnSearchOkClick();
            PnlSearch->hide();
        });
    });
}

QLineEdit* TFrmOv_RegisterList::addSearchField(const QString& name, const QString& caption)
{
    auto* edit = touchField(PnlSearch, name);
    // Three caption and editor pairs fill a row of six columns. Cell 4 gives row 1, caption in
    // column 2 and editor in column 3.
    const int r = m_searchCell / 3, c = (m_searchCell % 3) * 2;
    m_searchForm->addWidget(new QLabel(caption, PnlSearch), r, c);
    m_searchForm->addWidget(edit, r, c + 1);
    ++m_searchCell;
    return edit;
}

QComboBox* TFrmOv_RegisterList::addSearchCombo(const QString& name, const QString& caption,
                                               const CodeItems& items)
{
    auto* combo = new QComboBox(PnlSearch);
    combo->setObjectName(name);
    combo->setMinimumHeight(44);
    fillCodeCombo(combo, items);
    const int r = m_searchCell / 3, c = (m_searchCell % 3) * 2;
    m_searchForm->addWidget(new QLabel(caption, PnlSearch), r, c);
    m_searchForm->addWidget(combo, r, c + 1);
    ++m_searchCell;
    return combo;
}

// The three pointers are outputs that receive the new widgets. No date is set here, so the edits
// hold Qt's default date until resetDateRanges() runs, which must come after the last range is
// added.
void TFrmOv_RegisterList::addDateRange(const QString& name, const QString& caption,
                                       QCheckBox*& check, QDateEdit*& from, QDateEdit*& to)
{
    // A range takes a whole row of the box.
    if (m_searchCell % 3)
        m_searchCell += 3 - m_searchCell % 3;
    // With 4 cells used, the skip above goes to 6, so the range lands in row 2 and the next field
    // starts at cell 9, row 3.
    const int r = m_searchCell / 3;
    check = new QCheckBox(caption, PnlSearch);
    check->setObjectName(QStringLiteral("Chk") + name);
    from = new QDateEdit(PnlSearch);
    from->setObjectName(QStringLiteral("Dtp") + name + QStringLiteral("From"));
    to = new QDateEdit(PnlSearch);
    to->setObjectName(QStringLiteral("Dtp") + name + QStringLiteral("To"));
    for (QDateEdit* d : {from, to}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumHeight(44);
    }
    m_searchForm->addWidget(check, r, 0);
    m_searchForm->addWidget(from, r, 1);
    m_searchForm->addWidget(new QLabel(QStringLiteral("至"), PnlSearch), r, 2, Qt::AlignCenter);
    m_searchForm->addWidget(to, r, 3);
    m_searchCell += 3;
    // Remembered so that resetDateRanges() reaches this range without knowing the subclass's
    // members.
    m_ranges.append({check, {from, to}});
}

void TFrmOv_RegisterList::resetDateRanges()
{
    // Read once, so that all ranges get the same day even when midnight passes during the loop.
    const QDate today = ctx().clock().today();
    for (auto& [check, dates] : m_ranges) {
        check->setChecked(false);
        for (QDateEdit* d : dates)
            d->setDate(today);
    }
}

void TFrmOv_RegisterList::BtnQueryClick()
{
    PnlSearch->show();
}

void TFrmOv_RegisterList::BtnExportClick()
{
    ExportGrid(RegisterGrid);
}

// Walks the model and not the view, so a column hidden only in the grid is still printed. A model
// without rows gives the header row alone. Each text is escaped and put into its own small
// fragment before it is appended, so a "<" or a "%1" inside a cell stays plain text.
QString gridTableHtml(const QAbstractItemModel* m)
{
    QString html = QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    for (int c = 0; c < m->columnCount(); ++c)
        html +=
            QStringLiteral("<th>%1</th>")
                .arg(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int r = 0; r < m->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < m->columnCount(); ++c)
            html +=
                QStringLiteral("<td>%1</td>").arg(m->index(r, c).data().toString().toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString TFrmOv_RegisterList::printHtml() const
{
    QString html = QStringLiteral("<html><body><h2 align=\"center\">%1</h2>")
                       .arg(printTitle().toHtmlEscaped());
    html += QStringLiteral("<p align=\"right\">打印时间: %1</p>")
                .arg(ctx().clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return html + gridTableHtml(RegisterGrid->model()) + QStringLiteral("</body></html>");
}

// html is called only after the printer is accepted. Giving up therefore builds nothing, and a
// time written by the callback is that of the acceptance, not of the click.
void printHtmlPage(AppContext& ctx, QWidget* parent, const std::function<QString()>& html)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (ctx.dialogs().exec(dialog) != QDialog::Accepted)
        return;
    // Without a page size of its own the document prints page numbers under each page.
    QTextDocument doc;
    doc.setHtml(html());
    doc.print(&printer);
}

void TFrmOv_RegisterList::BtnPrintClick()
{
    printHtmlPage(ctx(), this, [this] { return printHtml(); });
}

// Function keys work only when the subclass sets m_functionKeys. They press the real button, so a
// key takes the same guarded path as a click. A disabled button ignores click(), yet the key is
// still accepted and does not reach the base class.
void TFrmOv_RegisterList::keyPressEvent(QKeyEvent* event)
{
    if (m_functionKeys) {
        QToolButton* b = nullptr;
        switch (event->key()) {
        case Qt::Key_F2:
            b = BtnAppend;
            break;
        case Qt::Key_F3:
            b = BtnEdit;
            break;
        case Qt::Key_F5:
            b = BtnQuery;
            break;
        case Qt::Key_F6:
            b = BtnExport;
            break;
        case Qt::Key_F7:
            b = BtnPrint;
            break;
        case Qt::Key_Escape:
            b = BtnExit;
            break;
        default:
            break;
        }
        if (b) {
            b->click();
            event->accept();
            return;
        }
    }
    TFrmPub_UntRightMain::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------

TFrmOv_RegisterEditor::TFrmOv_RegisterEditor(AppContext& ctx, RegisterBook& book, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), m_book(book)
{
    useTouchFont(this);
    // The editor holds the book by reference and the binder points into its rows, so the book must
    // outlive this window.
    m_binder = new FieldBinder(&book.rows(), this);
    BtnExit->setText(QStringLiteral("关闭"));
    BtnNew = addButton(QStringLiteral("BtnNew"), QStringLiteral("新增"));
    BtnPrior = addButton(QStringLiteral("BtnPrior"), QStringLiteral("上一条"));
    BtnNext = addButton(QStringLiteral("BtnNext"), QStringLiteral("下一条"));
    auto* page = new QVBoxLayout(TabSheet1);
    PnlFields = new QWidget(TabSheet1);
    PnlFields->setObjectName(QStringLiteral("PnlFields"));
    m_form = new QGridLayout(PnlFields);
    m_form->setHorizontalSpacing(12);
    page->addWidget(PnlFields);
    page->addStretch();
    connect(BtnNew, &QPushButton::clicked, this, [this] { guard([this] { BtnNewClick(); }); });
    connect(BtnPrior, &QPushButton::clicked, this, [this] { guard([this] { BtnPriorClick(); }); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { guard([this] { BtnNextClick(); }); });
    // Having this as the context object ends the connection with the editor, while the dataset
    // lives on. A step may run showState() from here and again from move(), so overrides must bear
    // repeated calls.
    connect(&book.rows(), &Dataset::rowChanged, this, [this] { showState(); });
}

TFrmOv_RegisterEditor::~TFrmOv_RegisterEditor() = default;

// Changes no data itself: the subclass works out the refusal beforehand and carries out the move
// only after true.
bool TFrmOv_RegisterEditor::confirmMove(const QString& refusal, const QString& question)
{
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return false;
    }
    return ctx().prompt().ask(question, Prompt::Icon::Warning);
}

void TFrmOv_RegisterEditor::closeWhen(bool stored)
{
    if (stored)
        close();
    else
        showState();
}

QPushButton* TFrmOv_RegisterEditor::addButton(const QString& name, const QString& caption)
{
    auto* b = touchButton(Panel1, name, caption, 96);
    // The cast relies on Panel1 having a horizontal box layout. Inserting at the place of BtnExit
    // keeps that button last, with the added ones before it in the order of the calls.
    auto* tools = static_cast<QHBoxLayout*>(Panel1->layout());
    tools->insertWidget(tools->indexOf(BtnExit), b);
    return b;
}

QLineEdit* TFrmOv_RegisterEditor::addField(const QString& name, const QString& caption,
                                           const QString& field, bool readOnly, int span)
{
    auto* edit = touchField(PnlFields, name);
    edit->setReadOnly(readOnly);
    // Without a field name the edit stays unbound, and the subclass has to fill and read it
    // itself.
    if (!field.isEmpty())
        m_binder->bindText(edit, field);
    // A wide field must start at the left. With m_cell at 3 it moves to 4, takes row 2 with the
    // edit across columns 1 to 3, and leaves m_cell at 6.
    if (span > 1 && m_cell % 2)
        ++m_cell;
    const int r = m_cell / 2, c = (m_cell % 2) * 2;
    m_form->addWidget(new QLabel(caption, PnlFields), r, c);
    m_form->addWidget(edit, r, c + 1, 1, span > 1 ? 3 : 1);
    m_cell += span > 1 ? 2 : 1;
    return edit;
}

QLineEdit* TFrmOv_RegisterEditor::addNumberField(const QString& name, const QString& caption,
                                                 const QString& field, bool money, bool readOnly)
{
    auto* edit = touchField(PnlFields, name);
    edit->setReadOnly(readOnly);
    // The same widget serves both kinds; the binding alone decides whether the text is handled as
    // money or as a whole number.
    if (money)
        m_binder->bindMoney(edit, field);
    else
        m_binder->bindInteger(edit, field);
    const int r = m_cell / 2, c = (m_cell % 2) * 2;
    m_form->addWidget(new QLabel(caption, PnlFields), r, c);
    m_form->addWidget(edit, r, c + 1);
    ++m_cell;
    return edit;
}

QComboBox* TFrmOv_RegisterEditor::addComboField(const QString& name, const QString& caption,
                                                const QString& field, const CodeItems& items)
{
    auto* combo = new QComboBox(PnlFields);
    combo->setObjectName(name);
    combo->setMinimumHeight(44);
    // The codes are filled in before binding, so the binder finds them in place.
    fillCodeCombo(combo, items);
    m_binder->bindCombo(combo, field);
    const int r = m_cell / 2, c = (m_cell % 2) * 2;
    m_form->addWidget(new QLabel(caption, PnlFields), r, c);
    m_form->addWidget(combo, r, c + 1);
    ++m_cell;
    return combo;
}

// Takes a widget the caller made, such as one of several lines, and gives it a whole row. Adding
// it to the layout also makes PnlFields its parent, which then owns it.
void TFrmOv_RegisterEditor::addWide(QWidget* w, const QString& caption)
{
    if (m_cell % 2)
        ++m_cell;
    const int r = m_cell / 2;
    m_form->addWidget(new QLabel(caption, PnlFields), r, 0);
    m_form->addWidget(w, r, 1, 1, 3);
    m_cell += 2;
}

void TFrmOv_RegisterEditor::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // A new record goes through BtnNewClick(), so it meets the same check for unsaved edits as the
    // button does.
    guard([this] {
        if (Mode == u"add")
            BtnNewClick();
        else
            showState();
    });
}

// The dataset belongs to the book, so an edit left open here would outlast the window and block
// the next one from adding or stepping.
void TFrmOv_RegisterEditor::FormClose()
{
    // What was not saved is dropped.
    if (m_book.rows().isEditing())
        m_book.rows().cancel();
    TFrmPub_UntPopWin::FormClose();
}

void TFrmOv_RegisterEditor::BtnNewClick()
{
    if (m_book.rows().isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存,再新增!"));
        return;
    }
    // The order matters: startRecord() sets up the row, refresh() then brings its values into the
    // widgets, and showState() last adjusts them to the new row's state.
    startRecord();
    m_binder->refresh();
    showState();
}

// Stepping is refused during an edit, so typed values cannot be left behind on another row.
// showState() runs even when the dataset did not move, for instance at the first or last row.
bool TFrmOv_RegisterEditor::move(bool forward)
{
    Dataset& rows = m_book.rows();
    if (rows.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存,再新增!"));
        return false;
    }
    const bool moved = forward ? rows.next() : rows.prior();
    showState();
    return moved;
}

void TFrmOv_RegisterEditor::BtnPriorClick()
{
    move(false);
}

void TFrmOv_RegisterEditor::BtnNextClick()
{
    move(true);
}

} // namespace korvane
