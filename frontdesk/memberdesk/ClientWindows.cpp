/*
 * Lists clients and business cards by type and edits them one row at a time. The register window
 * owns the type and row datasets, and the editor works straight on the register's row dataset, so
 * cursor, edit state and unsaved values are common to both. Types must be loaded before rows,
 * because rows are opened for a type code. In the editor a change goes into the dataset as it is
 * typed, and saveChecked then checks and posts the row through ClientRegisterLogic. The concrete
 * windows supply layouts, columns, fields and new-row defaults, and the card editor adds a
 * picture.
 */
#include "ClientWindows.h"

#include "app/AppContext.h"
#include "app/Prompt.h"
#include "app/PubDM.h"
#include "db/DbError.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

using memberdesk::ClientRegisterLogic;
using memberdesk::TypeDelete;

// ---- the register

ClientRegisterWindow::ClientRegisterWindow(AppContext& ctx, QWidget* parent,
                                           const memberdesk::RegisterLayout& layout,
                                           const QString& rowsCaption, const QString& typesCaption,
                                           const QList<GridColumn>& rowColumns,
                                           const QString& typeCaption)
    : TFrmPub_UntRightMain(ctx, parent), m_logic(ctx, layout)
{
    useTouchFont(this);
    // The inherited save button opens the editor in this window. Types are saved by btnSaveType,
    // and pgcChange shows one of the two buttons depending on the page.
    BtnSave->setText(QStringLiteral("编辑"));
    btnSaveType = addToolButton(QStringLiteral("btnSaveType"), QStringLiteral("保存"));
    pgc->setTabText(0, rowsCaption);
    auto* split = new QSplitter(TabSheet1);
    (new QVBoxLayout(TabSheet1))->addWidget(split);
    tvType = new QTreeWidget(split);
    tvType->setObjectName(QStringLiteral("tvType"));
    tvType->setHeaderHidden(true);
    tvType->setMinimumWidth(220);
    RowsGrid = new DbGrid(split);
    RowsGrid->setObjectName(QStringLiteral("RowsGrid"));
    RowsGrid->setDataset(&qryRows, rowColumns);
    split->setStretchFactor(1, 1);
    TabSheet2 = new QWidget(pgc);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(TabSheet2, typesCaption);
    TypeGrid = new DbGrid(TabSheet2);
    TypeGrid->setObjectName(QStringLiteral("TypeGrid"));
    TypeGrid->setDataset(&qryType, {{QLatin1String(layout.typeName), typeCaption, GridColumn::Text, false}});
    (new QVBoxLayout(TabSheet2))->addWidget(TypeGrid);

    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnSaveType, &QToolButton::clicked, this, [this] { guard([this] { btnSaveTypeClick(); }); });
    connect(pgc, &QTabWidget::currentChanged, this, [this](int page) { guard([&] { pgcChange(page); }); });
    connect(tvType, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { guard([&] { tvTypeChange(item); }); });
    connect(RowsGrid, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

// Loads the types, and MakeTypeTree goes on from there to the rows. When the head office cannot be
// reached nothing is opened here, which is why the handlers below test isOpen before they touch a
// dataset.
void ClientRegisterWindow::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    btnSaveType->hide();
    if (!ctx().headOffice().isOpen() && !ctx().pubDm().openHeadOffice()) {
        ctx().prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
        return;
    }
    guard([this] {
        m_logic.openTypes(qryType);
        MakeTypeTree();
    });
}

// Rebuilds the tree from qryType and opens the rows of the type it selects. The operator's earlier
// selection is not kept.
void ClientRegisterWindow::MakeTypeTree()
{
    // clear() and setCurrentItem() would otherwise emit currentItemChanged and open the rows
    // through tvTypeChange. With the signals blocked, the single ShowRows at the end does it once.
    const QSignalBlocker quiet(tvType);
    tvType->clear();
    CurTypeCode.clear();
    for (const memberdesk::TypeNode& t : ClientRegisterLogic::typeNodes(qryType, m_logic.layout())) {
        auto* node = new QTreeWidgetItem(tvType, {t.name});
        node->setData(0, Qt::UserRole, t.code);
        // Selects the first type that has a code. With the codes "", "02" and "03", the first pass
        // selects the uncoded node, the second replaces it with "02", and the third leaves "02" in
        // place.
        if (CurTypeCode.isEmpty()) {
            CurTypeCode = t.code;
            tvType->setCurrentItem(node);
        }
    }
    // Runs even when there are no types, so the rows are then opened with an empty type code.
    ShowRows();
}

void ClientRegisterWindow::ShowRows()
{
    m_logic.openRows(qryRows, CurTypeCode);
}

void ClientRegisterWindow::tvTypeChange(QTreeWidgetItem* item)
{
    // Qt passes a null item when the tree no longer has a current one; the rows shown stay as they
    // are.
    if (!item)
        return;
    CurTypeCode = item->data(0, Qt::UserRole).toString();
    ShowRows();
}

void ClientRegisterWindow::pgcChange(int page)
{
    const bool types = page == 1;
    BtnSave->setVisible(!types);
    btnSaveType->setVisible(types);
    // Types may have been added, renamed or deleted on the other page, so going back to the rows
    // rebuilds the tree, which also returns the selection to the first type.
    if (!types && qryType.isOpen())
        MakeTypeTree();
}

void ClientRegisterWindow::btnAddClick()
{
    if (pgc->currentIndex() == 1) {
        if (!qryType.isOpen())
            return;
        if (qryType.isEditing())
            btnSaveTypeClick();
        // btnSaveTypeClick handles a failed post itself and leaves the row in edit. Testing the
        // state again keeps a new type from being appended over the one that could not be saved.
        if (!qryType.isEditing())
            m_logic.appendType(qryType);
        return;
    }
    openEditor(QStringLiteral("add"));
}

// Deletes a type or a client, depending on the page that is open.
void ClientRegisterWindow::btnDelClick()
{
    if (pgc->currentIndex() == 1) {
        if (!qryType.isOpen() || qryType.isEmpty())
            return;
        // A type that was appended but not posted yet is only cancelled, with no delete sent
        // through the logic.
        if (qryType.state() == Dataset::State::Insert) {
            qryType.cancel();
            return;
        }
        try {
            const TypeDelete done = m_logic.deleteType(qryType.text(QLatin1String(m_logic.layout().typeKey)));
            if (done == TypeDelete::InUse) {
                ctx().prompt().warn(QString::fromUtf8(m_logic.layout().typeInUse));
                return;
            }
            // deleteType is given the key and not the dataset, so the row has to be dropped from
            // qryType here. When the type is in use or the delete throws, this line is not reached
            // and the row stays in the grid.
            qryType.forgetCurrentRow();
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("删除类型"), e);
            ctx().prompt().error(QStringLiteral("删除失败!"));
        }
        return;
    }
    if (!qryRows.isOpen() || qryRows.isEmpty())
        return;
    try {
        qryRows.remove();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("删除客户"), e);
        ctx().prompt().error(QStringLiteral("删除失败!"));
    }
}

// Opens the editor on the current row, for the edit button and for a double click in the grid. An
// empty list does nothing here; a first row is started with the add button.
void ClientRegisterWindow::BtnSaveClick()
{
    if (pgc->currentIndex() != 0 || !qryRows.isOpen() || qryRows.isEmpty())
        return;
    openEditor(QStringLiteral("mod"));
}

void ClientRegisterWindow::btnSaveTypeClick()
{
    if (!qryType.isEditing())
        return;
    try {
        m_logic.postType(qryType);
    } catch (const DbError& e) {
        // The row stays in edit, so the operator can correct it and save again.
        LogCaughtError(QStringLiteral("保存类型"), e);
        ctx().prompt().error(QStringLiteral("保存失败!"));
    }
}

// ---- the editor

namespace {

// Gives the value to store for an editor widget. A combo item with data gives that data, so a type
// shown by its name yields its code, while the fixed choices carry no data and yield their visible
// text. A widget of another kind yields an empty string.
QString widgetText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentData().isValid() ? c->currentData().toString() : c->currentText();
    return {};
}

} // namespace

// Builds one widget per field, in the order of the list. One field has to be the layout's rowType
// column: it becomes cbType, which FormShow uses without a null test.
ClientEditorWindow::ClientEditorWindow(AppContext& ctx, QWidget* parent, ClientRegisterWindow& list,
                                       const QString& title, const QList<EditorField>& fields,
                                       const QString& typeCaption)
    : TFrmPub_UntPopWin(ctx, parent), m_list(list)
{
    useTouchFont(this);
    setWindowTitle(title);
    pgc->setTabText(0, title);
    btnDel->setText(QStringLiteral("F6 删除"));
    BtnSave->setText(QStringLiteral("F7 保存"));
    BtnExit->setText(QStringLiteral("Esc 退出"));
    // The cast is unchecked, so Panel1 must keep a QHBoxLayout for the inserts below to work.
    auto* tools = static_cast<QHBoxLayout*>(Panel1->layout());
    btnAdd = touchButton(Panel1, QStringLiteral("btnAdd"), QStringLiteral("F5 新增"), 110);
    btnPre = touchButton(Panel1, QStringLiteral("btnPre"), QStringLiteral("◀"), 70);
    btnNext = touchButton(Panel1, QStringLiteral("btnNext"), QStringLiteral("▶"), 70);
    tools->insertWidget(0, btnAdd);
    // The index of BtnExit is looked up again for the second arrow, because the first insert has
    // moved it by one. The order becomes back, forward, exit.
    tools->insertWidget(tools->indexOf(BtnExit), btnPre);
    tools->insertWidget(tools->indexOf(BtnExit), btnNext);

    m_page = new QWidget(TabSheet1);
    auto* outer = new QHBoxLayout(TabSheet1);
    outer->addWidget(m_page, 1);
    auto* grid = new QGridLayout(m_page);
    grid->setVerticalSpacing(8);
    int at = 0;
    auto place = [&](const QString& caption, QWidget* w) {
        // Two fields share a grid row, each taking a caption column and a widget column. The sixth
        // field has at = 5, which gives row 2, caption column 2 and widget column 3.
        const int row = at / 2, col = (at % 2) * 2;
        grid->addWidget(new QLabel(caption, m_page), row, col);
        grid->addWidget(w, row, col + 1);
        ++at;
    };
    for (const EditorField& f : fields) {
        const QString column = QLatin1String(f.column);
        QWidget* w = nullptr;
        if (column == QLatin1String(list.logic().layout().rowType)) {
            cbType = new QComboBox(m_page);
            cbType->setObjectName(QStringLiteral("cbType"));
            cbType->setMinimumHeight(44);
            w = cbType;
            // activated is emitted for a choice by the user only, so filling the combo or setting
            // its index in code does not put the row in edit. The same holds for textEdited on the
            // line edits below.
            connect(cbType, &QComboBox::activated, this,
                    [this, column] { fieldEdited(column, cbType->currentData()); });
            place(typeCaption, w);
            m_editors.insert(column, w);
            continue;
        }
        if (!f.choices.isEmpty()) {
            auto* c = new QComboBox(m_page);
            c->addItems(f.choices);
            c->setMinimumHeight(44);
            connect(c, &QComboBox::activated, this, [this, column, c] { fieldEdited(column, c->currentText()); });
            w = c;
        } else {
            auto* e = touchField(m_page, QString());
            connect(e, &QLineEdit::textEdited, this, [this, column](const QString& t) { fieldEdited(column, t); });
            // The key can be seen but not typed; saveChecked leaves this column out as well.
            e->setReadOnly(column == QLatin1String(list.logic().layout().rowKey));
            w = e;
        }
        w->setObjectName(QStringLiteral("Edt") + column);
        place(QString::fromUtf8(f.caption), w);
        m_editors.insert(column, w);
    }

    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnPre, &QPushButton::clicked, this, [this] { guard([this] { btnPreClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { guard([this] { btnNextClick(); }); });
}

void ClientEditorWindow::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // Copied from the register's type dataset at each show. The list fills the combo and is later
    // handed to saveProblem for the checks.
    m_types = ClientRegisterLogic::typeNodes(m_list.qryType, m_list.logic().layout());
    cbType->clear();
    for (const memberdesk::TypeNode& t : m_types)
        cbType->addItem(t.name, t.code);
    // Asking to modify in an empty register also starts a new row, as there is nothing to edit.
    if (EditMode == u"add" || rows().isEmpty())
        guard([this] { InitNewRow(); });
    showRow();
}

// Writes one change by the user into the row at once, so the dataset's edit state tells the other
// methods whether something is unsaved.
void ClientEditorWindow::fieldEdited(const QString& column, const QVariant& value)
{
    if (m_showing || !rows().isOpen())
        return;
    guard([&] {
        // The first change switches the row into edit. Without a row there is nothing to write to,
        // and the input is ignored.
        if (!rows().isEditing()) {
            if (rows().isEmpty())
                return;
            rows().edit();
        }
        rows().setValue(column, value);
    });
}

// Copies the current row into the widgets, or blanks them when there is no row. m_showing stays
// set meanwhile, so fieldEdited ignores any signal raised by the filling.
void ClientEditorWindow::showRow()
{
    m_showing = true;
    const bool any = rows().isOpen() && !rows().isEmpty();
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        const QString v = any ? rows().text(it.key()) : QString();
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setText(v);
        else if (auto* c = qobject_cast<QComboBox*>(it.value())) {
            // The type combo is searched by the code kept as item data, the others by their text.
            // A type code that is not in the list gives index -1 and a blank combo, a state
            // saveChecked recognises in order to keep the stored code.
            const int i = c == cbType ? c->findData(v) : c->findText(v);
            c->setCurrentIndex(i);
        }
    }
    m_showing = false;
}

bool ClientEditorWindow::saveChecked()
{
    // Counts as success, so move can call this without knowing whether a change is pending.
    if (!rows().isEditing())
        return true;
    // What the operator typed last, also when no key left the editor yet.
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        if (it.key() != QLatin1String(m_list.logic().layout().rowKey) &&
            rows().text(it.key()) != widgetText(it.value()) &&
            !(it.value() == cbType && cbType->currentIndex() < 0))
            rows().setValue(it.key(), widgetText(it.value()));
    // The checks read the dataset, so they come after the widgets have been copied into it. A
    // problem leaves the row in edit with the operator's input intact.
    const QString problem = m_list.logic().saveProblem(rows(), m_types);
    if (!problem.isEmpty()) {
        ctx().prompt().warn(problem);
        return false;
    }
    try {
        // Runs after the checks, so values set in beforePost are not checked. Being inside the
        // try, a DbError thrown there is reported like a failed post.
        beforePost();
        m_list.logic().postRow(rows());
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("保存客户"), e);
        ctx().prompt().error(QStringLiteral("保存失败!"));
        return false;
    }
    // Shows the row as the dataset holds it after the post. The call is virtual, so the card
    // editor also redraws its picture.
    showRow();
    return true;
}

void ClientEditorWindow::BtnSaveClick()
{
    // With nothing pending saveChecked would return true, and the success message would appear
    // without a save.
    if (!rows().isEditing())
        return;
    if (saveChecked())
        ctx().prompt().info(QStringLiteral("保存成功!"));
}

void ClientEditorWindow::btnAddClick()
{
    // A new row is refused while the current one is pending. The operator has to save first, or
    // leave the editor and lose the change.
    if (rows().isEditing()) {
        ctx().prompt().warn(QStringLiteral("请先保存，再新增!"));
        return;
    }
    InitNewRow();
    showRow();
}

void ClientEditorWindow::btnDelClick()
{
    if (!rows().isOpen() || rows().isEmpty())
        return;
    // A new row that was never posted only needs a cancel. For a stored row, pending changes are
    // dropped first and the row itself is then removed.
    if (rows().state() == Dataset::State::Insert)
        rows().cancel();
    else {
        if (rows().isEditing())
            rows().cancel();
        try {
            rows().remove();
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("删除客户"), e);
            ctx().prompt().error(QStringLiteral("删除失败!"));
        }
    }
    // Shows whichever row is current now, or blank editors when none is left. After a failed
    // delete it brings back the stored values in place of the cancelled input.
    showRow();
}

void ClientEditorWindow::move(bool forward)
{
    // A pending row goes through the save's checks before the move.
    if (!saveChecked())
        return;
    // At either end the cursor stays where it is. With three rows and the cursor on row 2, forward
    // tests 3 < 3 and stays, while back tests 2 > 0 and goes to row 1.
    if (forward ? rows().row() + 1 < rows().rowCount() : rows().row() > 0)
        rows().setRow(rows().row() + (forward ? 1 : -1));
    showRow();
}

void ClientEditorWindow::btnPreClick() { move(false); }
void ClientEditorWindow::btnNextClick() { move(true); }

void ClientEditorWindow::BtnExitClick()
{
    close();
}

void ClientEditorWindow::FormClose()
{
    // The dataset belongs to the register and outlives this window. Cancelling gives up unsaved
    // input and keeps the register from being left with a row in edit or a half-filled new one.
    if (rows().isEditing())
        rows().cancel();
    TFrmPub_UntPopWin::FormClose();
}

void ClientEditorWindow::keyPressEvent(QKeyEvent* event)
{
    // The function keys run the same handlers as the buttons, including their checks. Esc closes
    // without asking or saving.
    switch (event->key()) {
    case Qt::Key_F5:
        guard([this] { btnAddClick(); });
        return;
    case Qt::Key_F6:
        guard([this] { btnDelClick(); });
        return;
    case Qt::Key_F7:
        guard([this] { BtnSaveClick(); });
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        TFrmPub_UntPopWin::keyPressEvent(event);
    }
}

// ---- non-member clients

namespace {

const QList<GridColumn> kClientColumns{
    {QStringLiteral("ClientName"), QStringLiteral("姓名")},
    {QStringLiteral("Sex"), QStringLiteral("性别")},
    {QStringLiteral("Birthday"), QStringLiteral("生日")},
    {QStringLiteral("ClientServiceType"), QStringLiteral("客服类型")},
    {QStringLiteral("Mobile"), QStringLiteral("手机号码")},
    {QStringLiteral("Phone"), QStringLiteral("办公电话")},
    {QStringLiteral("Email"), QStringLiteral("邮箱")},
    {QStringLiteral("Address"), QStringLiteral("地址")}};

const QList<GridColumn> kCardColumns{
    {QStringLiteral("Name"), QStringLiteral("姓名")},
    {QStringLiteral("Sex"), QStringLiteral("性别")},
    {QStringLiteral("CorpName"), QStringLiteral("公司名称")},
    {QStringLiteral("Mobile"), QStringLiteral("手机")},
    {QStringLiteral("Phone"), QStringLiteral("办公电话")},
    {QStringLiteral("Fax"), QStringLiteral("传真")},
    {QStringLiteral("Email"), QStringLiteral("邮箱")},
    {QStringLiteral("Address"), QStringLiteral("地址")}};

// Used by both editors. The chosen text itself is stored, so changing an entry here would leave
// rows saved with the old text without a match in the combo.
const QStringList kSexes{QStringLiteral("男"), QStringLiteral("女")};

} // namespace

TFrmHY_ClientService::TFrmHY_ClientService(AppContext& ctx, QWidget* parent)
    : ClientRegisterWindow(ctx, parent, memberdesk::NonMemberClients(), QStringLiteral(">> 非会员客户"),
                           QStringLiteral(">> 非会员客户类型"), kClientColumns, QStringLiteral("类型名称"))
{
    setWindowTitle(QStringLiteral("非会员客户"));
}

void TFrmHY_ClientService::openEditor(const QString& mode)
{
    TFrmHY_ClientServiceDetail dlg(ctx(), *this, this);
    // Has to be set before exec, since FormShow reads it to decide between a new row and the
    // current one.
    dlg.EditMode = mode;
    ctx().dialogs().exec(dlg);
}

// The key date to be reminded of is edited in CreateDateTime, which InitNewClient fills with
// today. Service type and level are stored as the texts listed here.
TFrmHY_ClientServiceDetail::TFrmHY_ClientServiceDetail(AppContext& ctx, ClientRegisterWindow& list,
                                                       QWidget* parent)
    : ClientEditorWindow(
          ctx, parent, list, QStringLiteral("非会员客户管理"),
          {{"顾客编号", "ClientServiceID"},
           {"姓名", "ClientName"},
           {"性别", "Sex", kSexes},
           {"客户生日", "Birthday"},
           {"需要提醒的关键日", "CreateDateTime"},
           {"身份证号", "CardNumber"},
           {"职位", "ZhiWei"},
           {"客服类型", "ClientServiceType",
            {QStringLiteral("生日宴"), QStringLiteral("婚宴"), QStringLiteral("寿宴"),
             QStringLiteral("节日宴"), QStringLiteral("旅游宴"), QStringLiteral("其它")}},
           {"客户级别", "ClientLevel", {QStringLiteral("普通"), QStringLiteral("常客"), QStringLiteral("贵宾")}},
           {"客户类型", "ClientTypeID"},
           {"手机号码", "Mobile"},
           {"电话", "Phone"},
           {"传真", "Fax"},
           {"邮编", "PostCode"},
           {"地址", "Address"},
           {"邮件地址", "Email"},
           {"备注", "Memo"}},
          QStringLiteral("客户类型"))
{
    setObjectName(QStringLiteral("TFrmHY_ClientServiceDetail"));
}

void TFrmHY_ClientServiceDetail::InitNewClient()
{
    const QString today = m_list.logic().today();
    QVariantMap v{{QStringLiteral("Sex"), QStringLiteral("男")},
                  {QStringLiteral("Birthday"), today},
                  {QStringLiteral("CreateDateTime"), today},
                  {QStringLiteral("ClientLevel"), QStringLiteral("普通")}};
    // Some of these columns, such as AreaName and SalesMan, have no editor in this window, so a
    // client entered here keeps the empty text in them. ClientTypeID starts empty too, and the
    // type has to be picked by the operator.
    for (const char* f : {"ClientName", "CardNumber", "ZhiWei", "AreaName", "ClientServiceType",
                          "ClientTypeID", "Mobile", "Phone", "Fax", "Address", "PostCode", "Email",
                          "SalesMan", "JiangKangZk", "ShengHeXG", "GongZuoHJ", "ClientAiHao", "Memo"})
        v.insert(QLatin1String(f), QString());
    m_list.logic().appendRow(rows(), v);
}

// ---- business cards

TFrmHY_CallingCard::TFrmHY_CallingCard(AppContext& ctx, QWidget* parent)
    : ClientRegisterWindow(ctx, parent, memberdesk::BusinessCards(), QStringLiteral(">> 名片夹"),
                           QStringLiteral(">> 名片夹类型"), kCardColumns, QStringLiteral("名片类型"))
{
    setWindowTitle(QStringLiteral("名片管理"));
}

void TFrmHY_CallingCard::openEditor(const QString& mode)
{
    TFrmHY_CallingCardDetail dlg(ctx(), *this, this);
    dlg.EditMode = mode;
    ctx().dialogs().exec(dlg);
}

TFrmHY_CallingCardDetail::TFrmHY_CallingCardDetail(AppContext& ctx, ClientRegisterWindow& list,
                                                   QWidget* parent)
    : ClientEditorWindow(ctx, parent, list, QStringLiteral("名片夹管理"),
                         {{"姓名", "Name"},
                          {"性别", "Sex", kSexes},
                          {"生日", "Birthday"},
                          {"关系", "CallingCardTypeID"},
                          {"职位", "Duty"},
                          {"公司名称", "CorpName"},
                          {"手机", "Mobile"},
                          {"电话", "Phone"},
                          {"传真", "Fax"},
                          {"网址", "Http"},
                          {"邮编", "Postcode"},
                          {"地址", "Address"},
                          {"邮件地址", "Email"},
                          {"备注", "Memo"}},
                         QStringLiteral("关系"))
{
    setObjectName(QStringLiteral("TFrmHY_CallingCardDetail"));
    auto* side = new QVBoxLayout;
    imgCard = new QLabel(TabSheet1);
    imgCard->setObjectName(QStringLiteral("imgCard"));
    imgCard->setFixedSize(360, 220);
    imgCard->setAlignment(Qt::AlignCenter);
    imgCard->setFrameShape(QFrame::Box);
    btnLoadImg = touchButton(TabSheet1, QStringLiteral("btnLoadImg"), QStringLiteral("装入"), 110);
    btnDelImg = touchButton(TabSheet1, QStringLiteral("btnDelImg"), QStringLiteral("清除"), 110);
    side->addWidget(imgCard);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLoadImg);
    buttons->addWidget(btnDelImg);
    side->addLayout(buttons);
    side->addStretch();
    // The base constructor gave TabSheet1 a QHBoxLayout with the fields in it; the picture column
    // goes to their right. The cast depends on that.
    static_cast<QHBoxLayout*>(TabSheet1->layout())->addLayout(side);
    // The filter offers JPEG files only, because the file's bytes are stored unchanged and
    // ShowCardPicture decodes them as JPEG.
    pickImageFile = [this] {
        return QFileDialog::getOpenFileName(
            this, QString(), QString(),
            QStringLiteral("JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
    };
    connect(btnLoadImg, &QPushButton::clicked, this, [this] { guard([this] { btnLoadImgClick(); }); });
    connect(btnDelImg, &QPushButton::clicked, this, [this] { guard([this] { btnDelImgClick(); }); });
}

void TFrmHY_CallingCardDetail::InitNewCallingCard()
{
    const QString today = m_list.logic().today();
    QVariantMap v{{QStringLiteral("Sex"), QStringLiteral("男")},
                  {QStringLiteral("Birthday"), today},
                  {QStringLiteral("CreateDate"), today}};
    for (const char* f : {"Name", "CallingCardTypeID", "Duty", "CorpName", "Mobile", "Phone",
                          "Http", "Postcode", "Address", "Email"})
        v.insert(QLatin1String(f), QString());
    m_list.logic().appendRow(rows(), v);
    // A picture picked for another card must not be saved with this one.
    m_picked.clear();
    if (QWidget* name = editor(QStringLiteral("Name")))
        name->setFocus();
}

// The base class calls this after a save, a delete, a move and a new row, so a picked file is
// forgotten as soon as another row may be showing.
void TFrmHY_CallingCardDetail::showRow()
{
    ClientEditorWindow::showRow();
    m_picked.clear();
    ShowCardPicture();
}

void TFrmHY_CallingCardDetail::ShowCardPicture()
{
    QPixmap picture;
    if (rows().isOpen() && !rows().isEmpty() && !rows().isNull(QStringLiteral("mpImage")))
        picture.loadFromData(rows().value(QStringLiteral("mpImage")).toByteArray(), "JPEG");
    // Fits the picture into the label without distorting it: 1000 by 500 pixels become 360 by 180
    // in the 360 by 220 frame. Missing or undecodable data clears the label.
    imgCard->setPixmap(picture.isNull() ? QPixmap()
                                        : picture.scaled(imgCard->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
}

// Shows the chosen file and remembers its path. The bytes are not put into the row until
// beforePost reads the file, so it must still be there at the save.
void TFrmHY_CallingCardDetail::btnLoadImgClick()
{
    const QString file = pickImageFile ? pickImageFile() : QString();
    if (file.isEmpty())
        return;
    QPixmap picture;
    // A file that cannot be read leaves the picture as it was.
    if (!picture.load(file))
        return;
    imgCard->setPixmap(picture.scaled(imgCard->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_picked = file;
    // Picking a picture changes no column yet. Without the switch to edit, saveChecked would find
    // nothing pending and the picture would not be saved.
    if (rows().isOpen() && !rows().isEmpty() && !rows().isEditing())
        rows().edit();
}

void TFrmHY_CallingCardDetail::btnDelImgClick()
{
    if (!rows().isOpen() || rows().isEmpty())
        return;
    if (!rows().isEditing())
        rows().edit();
    // A null value that still has the byte array type, so the column is emptied and
    // ShowCardPicture finds it null.
    rows().setValue(QStringLiteral("mpImage"), QVariant(QMetaType(QMetaType::QByteArray)));
    imgCard->setPixmap(QPixmap());
    // Otherwise beforePost would read the file picked earlier and put the picture back.
    m_picked.clear();
}

void TFrmHY_CallingCardDetail::beforePost()
{
    if (!m_picked.isEmpty()) {
        QFile f(m_picked);
        // A file that can no longer be read is logged and the save goes on with the image column
        // as it was.
        if (f.open(QIODevice::ReadOnly))
            rows().setValue(QStringLiteral("mpImage"), f.readAll());
        else
            LogCaughtError(QStringLiteral("名片图片"), DbError(f.errorString()));
        // Cleared whether or not the file could be read. If the post then fails, the bytes are
        // already in the pending row and the next try posts them without the file.
        m_picked.clear();
    }
    // Both flags go back to "n" with each save, for new and changed cards alike.
    rows().setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    rows().setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
}

} // namespace korvane
