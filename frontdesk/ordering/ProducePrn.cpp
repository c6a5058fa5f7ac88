/*
 * Edits which printers the departments of this machine print to, on two pages built alike.
 * FormShow loads departments, printers and rows; from then on the rows list of a page is its
 * working copy, the grid mirrors it by row index and the boxes edit the current row. A change in
 * the boxes stays there until BtnSaveClick has the logic write it and puts the row back into the
 * list; moving to another row first overwrites the boxes. The tab index decides which page and
 * which department kind a button or key acts on.
 */
#include "ProducePrn.h"

#include "devices/TicketPrinter.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

TFrmCY_ProducePrn::TFrmCY_ProducePrn(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx, ctx.machineName())
{
    setObjectName(QStringLiteral("TFrmCY_ProducePrn"));
    setWindowTitle(QStringLiteral("本机打印机设置"));
    setEnterMovesFocus(false);
    resize(900, 620);
    auto* root = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Runs once for each editable page. Both pages give their widgets the same object names, so a
    // lookup by name has to start from the page's own tab to find the right one.
    auto build = [&](Page& p, const QString& title, const QString& partLabel, bool runner) {
        auto* w = new QWidget(Pages);
        auto* v = new QVBoxLayout(w);
        auto* form = new QFormLayout;
        p.CmbPart = new QComboBox(w);
        p.CmbPart->setObjectName(QStringLiteral("CmbPart"));
        p.CmbPrinter = new QComboBox(w);
        p.CmbPrinter->setObjectName(QStringLiteral("CmbPrinter"));
        p.CmbBkPrinter = new QComboBox(w);
        p.CmbBkPrinter->setObjectName(QStringLiteral("CmbBkPrinter"));
        p.CmbPaper = new QComboBox(w);
        p.CmbPaper->setObjectName(QStringLiteral("CmbPaper"));
        // The item data is what gets stored, while rowToBoxes selects by index, so 75mm has to
        // stay first and 58mm second.
        p.CmbPaper->addItem(QStringLiteral("75mm"), QStringLiteral("0"));
        p.CmbPaper->addItem(QStringLiteral("58mm"), QStringLiteral("1"));
        for (QComboBox* c : {p.CmbPart, p.CmbPrinter, p.CmbBkPrinter, p.CmbPaper})
            c->setMinimumHeight(48);
        form->addRow(partLabel, p.CmbPart);
        form->addRow(QStringLiteral("打印机"), p.CmbPrinter);
        form->addRow(QStringLiteral("纸张宽度"), p.CmbPaper);
        // The backup printer is shown in the grid but not chosen here.
        p.CmbBkPrinter->hide();
        v->addLayout(form);
        p.Grid = new QTableWidget(w);
        p.Grid->setObjectName(QStringLiteral("Grid"));
        const QStringList heads =
            runner ? QStringList{QStringLiteral("打印机"), QStringLiteral("备用打印机")}
                   : QStringList{QStringLiteral("出品部"), QStringLiteral("打印机"),
                                 QStringLiteral("备用打印机")};
        p.Grid->setColumnCount(int(heads.size()));
        p.Grid->setHorizontalHeaderLabels(heads);
        p.Grid->verticalHeader()->setVisible(false);
        p.Grid->verticalHeader()->setDefaultSectionSize(40);
        p.Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        p.Grid->setSelectionMode(QAbstractItemView::SingleSelection);
        p.Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        p.Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        v->addWidget(p.Grid, 1);
        Pages->addTab(w, title);
        // Here p is the member Produce or Runner, not a local of build, so the captured reference
        // stays valid as long as the dialog. Row is -1 when the grid loses its current cell, and
        // then the boxes keep what they show.
        connect(p.Grid, &QTableWidget::currentCellChanged, this, [this, &p](int row) {
            if (row >= 0)
                rowToBoxes(p);
        });
    };
    // The order of these calls fixes the tab indexes that page, kind and pageChanged rely on: 0
    // production, 1 runners, and 2 for the help page added after them.
    build(Produce, QStringLiteral("本机出品部打印机设置"), QStringLiteral("出品部"), false);
    build(Runner, QStringLiteral("本机传菜部打印机设置"), QStringLiteral("传菜部"), true);
    auto* help = new QLabel(
        QStringLiteral(
            "出品部打印可以一菜一单,也可以一单多菜,按出品部归类打印。\n"
            "多个出品部可以共用一台打印机。\n"
            "每张出品单带有厨打单号,按出品部和营业日分别计数;单号不连续说明有打印失败的单,"
            "可在厨打监控中查看。\n"
            "常见的打印失败:打印机缺纸、卡纸、网络断开、打印机故障。"),
        Pages);
    help->setObjectName(QStringLiteral("LblHelp"));
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    help->setMargin(16);
    Pages->addTab(help, QStringLiteral("打印机设置帮助"));
    root->addWidget(Pages, 1);

    auto* keys = new QHBoxLayout;
    btnAdd = touchButton(this, QStringLiteral("btnAdd"), QStringLiteral("[+] 新增"), 120, 56);
    btnDel = touchButton(this, QStringLiteral("btnDel"), QStringLiteral("[-] 删除"), 120, 56);
    btnSave = touchButton(this, QStringLiteral("btnSave"), QStringLiteral("[*] 保存"), 120, 56);
    btnExit = touchButton(this, QStringLiteral("btnExit"), QStringLiteral("[Esc] 退出"), 120, 56);
    for (QPushButton* b : {btnAdd, btnDel, btnSave, btnExit})
        keys->addWidget(b);
    keys->addStretch();
    root->addLayout(keys);
    LblStatus = new QLabel(QStringLiteral(">> 此设置只对本计算机有效 "), this);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    root->addWidget(LblStatus);
    useTouchFont(this);

    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([&] { btnAddClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([&] { btnDelClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { guard([&] { BtnSaveClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Connected last because adding the first tab already changes the current index, and
    // pageChanged would then use buttons that did not exist yet.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
}

// Null stands for the help page; the add, delete and save handlers return at once on it.
TFrmCY_ProducePrn::Page* TFrmCY_ProducePrn::page()
{
    switch (Pages->currentIndex()) {
    case 0:
        return &Produce;
    case 1:
        return &Runner;
    default:
        return nullptr;
    }
}

// The help page also yields Produce here, so callers check page() for null before they use the
// kind.
ProducePrnLogic::Kind TFrmCY_ProducePrn::kind() const
{
    return Pages->currentIndex() == 1 ? ProducePrnLogic::Runner : ProducePrnLogic::Produce;
}

void TFrmCY_ProducePrn::pageChanged()
{
    const bool editing = Pages->currentIndex() < 2;
    for (QPushButton* b : {btnAdd, btnDel, btnSave})
        b->setEnabled(editing);
}

void TFrmCY_ProducePrn::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    Pages->setCurrentIndex(0);
    pageChanged();
    // A list given from outside is kept; otherwise the printers are asked for again on each show,
    // so one installed in the meantime appears.
    if (!printersGiven)
        Printers = SystemTicketPrinter().installedPrinters();
    const QList<Department> parts = producePartList(ctx());
    const QList<Department> runners = dlProducePartList(ctx());
    for (Page* p : {&Produce, &Runner}) {
        p->CmbPart->clear();
        for (const Department& d : (p == &Produce ? parts : runners))
            p->CmbPart->addItem(d.name, d.id);
        // Qt selects the first item added to an empty box. Setting -1 undoes that, so a department
        // nobody picked is not taken for a choice.
        p->CmbPart->setCurrentIndex(-1);
        for (QComboBox* c : {p->CmbPrinter, p->CmbBkPrinter}) {
            c->clear();
            c->addItems(Printers);
            c->setCurrentIndex(-1);
        }
    }
    // Read after the boxes are filled, because showRows ends in rowToBoxes, which looks up the
    // row's department and printer in them. Rows added but never saved are dropped here.
    Produce.rows = m_logic.rows(ProducePrnLogic::Produce);
    Runner.rows = m_logic.rows(ProducePrnLogic::Runner);
    showRows(Produce, 0);
    showRows(Runner, 0);
}

void TFrmCY_ProducePrn::showRows(Page& p, int current)
{
    const bool runner = &p == &Runner;
    // The rows list must already have its new content: shrinking the grid can move the current
    // row, which calls rowToBoxes at once.
    p.Grid->setRowCount(int(p.rows.size()));
    for (int r = 0; r < p.rows.size(); ++r) {
        const auto& row = p.rows[r];
        QStringList cells{row.printer, row.backup};
        if (!runner)
            cells.prepend(row.partName);
        for (int c = 0; c < cells.size(); ++c)
            p.Grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!p.rows.isEmpty()) {
        // The clamp serves deletion: with three rows and the last one (index 2) deleted, 2 is
        // limited to 1 and the new last row is selected.
        p.Grid->selectRow(qBound(0, current, int(p.rows.size()) - 1));
        // Called directly as well, since the grid signals nothing when the current row number
        // stays the same although another row now sits there.
        rowToBoxes(p);
    }
}

void TFrmCY_ProducePrn::rowToBoxes(Page& p)
{
    const int r = p.Grid->currentRow();
    if (r < 0 || r >= p.rows.size())
        return;
    const auto& row = p.rows[r];
    // findData gives -1 for a department that is no longer in the list, which leaves the box
    // without a choice, so saving the row asks for a department.
    p.CmbPart->setCurrentIndex(p.CmbPart->findData(row.part));
    p.CmbPrinter->setCurrentIndex(p.CmbPrinter->findText(row.printer));
    // A printer since removed from the machine still shows in its row.
    if (p.CmbPrinter->currentIndex() < 0 && !row.printer.isEmpty()) {
        p.CmbPrinter->addItem(row.printer);
        p.CmbPrinter->setCurrentIndex(p.CmbPrinter->count() - 1);
    }
    p.CmbPaper->setCurrentIndex(row.paper == u"1" ? 1 : 0);
}

void TFrmCY_ProducePrn::btnAddClick()
{
    Page* p = page();
    if (!p)
        return;
    // The new row exists only in the list and the grid; the database learns of it when it is
    // saved.
    p->rows.append(ProducePrnLogic::Row{});
    showRows(*p, int(p->rows.size()) - 1);
    p->CmbPart->setCurrentIndex(-1);
    p->CmbPrinter->setCurrentIndex(-1);
    p->CmbPaper->setCurrentIndex(0);
}

void TFrmCY_ProducePrn::btnDelClick()
{
    Page* p = page();
    if (!p)
        return;
    const int r = p->Grid->currentRow();
    if (r < 0 || r >= p->rows.size()) {
        ctx().prompt().info(QStringLiteral("资料库为空，不可删!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?")))
        return;
    // Must run before the row leaves the list, as it needs the stored key kept in that row.
    m_logic.remove(kind(), p->rows[r]);
    p->rows.removeAt(r);
    showRows(*p, r);
}

void TFrmCY_ProducePrn::BtnSaveClick()
{
    Page* p = page();
    if (!p)
        return;
    // With no current row, as on an empty page, saving takes the boxes as a new row, so pressing
    // add first is not required.
    int r = p->Grid->currentRow();
    if (r < 0 || r >= p->rows.size()) {
        p->rows.append(ProducePrnLogic::Row{});
        r = int(p->rows.size()) - 1;
    }
    // Working on a copy leaves the listed row as it was when the save is refused. It also carries
    // along what the boxes do not edit: the backup printer, the stored flag and the key the row
    // was read with.
    ProducePrnLogic::Row row = p->rows[r];
    row.part = p->CmbPart->currentIndex() >= 0 ? p->CmbPart->currentData().toString() : QString();
    row.partName = p->CmbPart->currentText();
    row.printer = p->CmbPrinter->currentText();
    row.paper = p->CmbPaper->currentData().toString();
    const EditOutcome out = m_logic.save(kind(), row);
    if (!out.message.isEmpty())
        ctx().prompt().info(out.message);
    if (out.changed) {
        // The copy must go back: save has updated its key and stored flag, and the next save or
        // delete finds the database row by them.
        p->rows[r] = row;
        showRows(*p, r);
    }
}

void TFrmCY_ProducePrn::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    // Compares the typed text rather than key codes, so the number pad and the main keys both
    // work.
    if (t == u"+" || t == u"-" || t == u"*") {
        // On the help page the keys do nothing, as its buttons.
        if (!page())
            return;
        guard([&] {
            if (t == u"+")
                btnAddClick();
            else if (t == u"-")
                btnDelClick();
            else
                BtnSaveClick();
        });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
