/*
 * Shows modal pickers over the company tree and leaves the choice in public fields. Each show
 * reloads the tree for the logged-in operator's branch, and confirming looks up typed text first
 * and falls back on the selection. The department picker only remembers the selected node until
 * confirm, while the employee picker reloads its grid at each node change. A failed lookup keeps
 * the dialog open; the close button and Escape clear the result before rejecting.
 */
#include "EmployeePicker.h"

#include "DbGrid.h"
#include "NumKeypad.h"
#include "TouchParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Adds the nodes depth first. A null parent puts them at the top level of the tree; each recursive
// call passes the new item, so its children hang under it.
void addOrgItems(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<OrgNode>& nodes)
{
    for (const OrgNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.name);
        item->setData(0, Qt::UserRole, n.key);
        addOrgItems(item, tree, n.children);
    }
}

} // namespace

void fillOrgTree(QTreeWidget* tree, const QList<OrgNode>& nodes)
{
    tree->clear();
    addOrgItems(nullptr, tree, nodes);
    tree->expandAll();
}

QString pickerLoginHotel(AppContext& ctx)
{
    Dataset& login = ctx.pubDm().qryLogin;
    return login.isOpen() ? login.text(QStringLiteral("HotelID")) : QString();
}

// ---- company tree picker

OrgTreePicker::OrgTreePicker(AppContext& ctx, QWidget* parent, const Texts& texts)
    : TFrmPub_UntLogoForm(ctx, parent), m_chooseFirst(texts.chooseFirst), m_notFound(texts.notFound)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.title);
    // Enter in the help-code field is handled by eventFilter, which also confirms.
    setEnterMovesFocus(false);
    useTouchFont(this);

    Tv = new QTreeWidget(this);
    Tv->setObjectName(QStringLiteral("Tv"));
    Tv->setHeaderHidden(true);
    connect(Tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TvChange(item); });
    // A double click also changes the current item first, so m_selected is already set when
    // BtnOkClick runs. On a branch node it ends in the choose-first message unless a help code is
    // typed.
    connect(Tv, &QTreeWidget::itemDoubleClicked, this, [this] { guard([this] { BtnOkClick(); }); });

    EdtHlpCode = touchField(this, QStringLiteral("EdtHlpCode"));
    EdtHlpCode->installEventFilter(this);
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("确定"), 110, 52);
    BtnClose = touchButton(this, QStringLiteral("BtnClose"), QStringLiteral("关闭"), 110, 52);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(texts.helpLabel, this));
    bottom->addWidget(EdtHlpCode, 1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tv, 1);
    layout->addLayout(bottom);
    resize(520, 560);
}

// The tree is loaded here and not in the constructor, because loadTree is virtual and the derived
// class, with its logic member, does not exist yet while the base is being built.
void OrgTreePicker::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    {
        // Clearing and filling can change the current item; with the signals blocked, TvChange
        // does not take such a change for the operator's choice.
        const QSignalBlocker quiet(Tv);
        fillOrgTree(Tv, loadTree(pickerLoginHotel(ctx())));
    }
    // A node chosen in an earlier show must not count as chosen in this one.
    m_selected.clear();
    EdtHlpCode->setFocus();
}

// The item is null when the tree loses its current item; m_selected then keeps its last value.
void OrgTreePicker::TvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    m_selected = item->data(0, Qt::UserRole).toString();
}

void OrgTreePicker::BtnOkClick()
{
    const QString help = EdtHlpCode->text().trimmed();
    // With no help code, an empty selection or a branch such as "01Corp" is refused. With a help
    // code typed, the selection is not checked, since the code decides.
    if (help.isEmpty() && (m_selected.isEmpty() || EmployeePickerLogic::isBranchNode(m_selected))) {
        ctx().prompt().info(m_chooseFirst);
        return;
    }
    if (!take(help, m_selected)) {
        ctx().prompt().info(m_notFound);
        return;
    }
    accept();
}

// The result is cleared before reject, so a caller that reads the fields finds no department from
// an earlier confirm.
void OrgTreePicker::BtnCloseClick()
{
    clearResult();
    reject();
}

void OrgTreePicker::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same path as the close button, so that the result is cleared as well.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        BtnCloseClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool OrgTreePicker::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the help-code field moves the focus on and confirms at once. Returning true keeps
    // the key from reaching the field or the dialog's own key handling.
    if (watched == EdtHlpCode && isEnterKeyPress(event)) {
        focusNextChild();
        guard([this] { BtnOkClick(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// ---- department picker

TFrmHR_DepartmentChoice::TFrmHR_DepartmentChoice(AppContext& ctx, QWidget* parent)
    : OrgTreePicker(ctx, parent,
                    {QStringLiteral("TFrmHR_DepartmentChoice"), QStringLiteral("人事部门"),
                     QStringLiteral("★部门助记码"), QStringLiteral("请选定一个部门!"),
                     QStringLiteral("部门不存在!")}),
      m_logic(ctx.branch())
{
}

QList<OrgNode> TFrmHR_DepartmentChoice::loadTree(const QString& operatorHotelId)
{
    return m_logic.LoadCorpDepartmentTree(operatorHotelId);
}

// The fields are written only after a row is found, so a failed lookup leaves the earlier result
// as it was. HotelID comes from the department's row and can differ from the operator's branch.
bool TFrmHR_DepartmentChoice::take(const QString& helpCode, const QString& node)
{
    const auto found = m_logic.findDepartment(helpCode, node);
    if (!found)
        return false;
    HotelID = found->HotelID;
    DepartmentSN = found->DepartmentSN;
    DepartmentName = found->DepartmentName;
    return true;
}

// HotelID keeps its value; an empty DepartmentSN is what tells the caller that nothing was chosen.
void TFrmHR_DepartmentChoice::clearResult()
{
    DepartmentSN.clear();
    DepartmentName.clear();
}

// ---- employee picker

TFrmHR_EmployeChoice::TFrmHR_EmployeChoice(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryEmploye(&ctx.branch()), m_logic(ctx.branch()),
      m_found(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmHR_EmployeChoice"));
    setWindowTitle(QStringLiteral("员工选择"));
    setEnterMovesFocus(false);
    useTouchFont(this);

    Tv = new QTreeWidget(this);
    Tv->setObjectName(QStringLiteral("Tv"));
    Tv->setHeaderHidden(true);
    Tv->setMaximumWidth(260);
    // TvChange runs under guard here, unlike in the department picker, because it queries the
    // database.
    connect(Tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { guard([this, item] { TvChange(item); }); });

    EmployeGrid = new DbGrid(this);
    EmployeGrid->setObjectName(QStringLiteral("EmployeGrid"));
    EmployeGrid->setDataset(&qryEmploye,
                            {{QStringLiteral("EmployeSN"), QStringLiteral("工号")},
                             {QStringLiteral("EmployeName"), QStringLiteral("姓名")},
                             {QStringLiteral("DepartmentSN"), QStringLiteral("部门编号")},
                             {QStringLiteral("DepartmentName"), QStringLiteral("部门名称")},
                             {QStringLiteral("HotelID"), QStringLiteral("公司编号")},
                             {QStringLiteral("Sex"), QStringLiteral("性别")}});
    // With editing off, a double click on a cell confirms the row and opens no editor.
    EmployeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EmployeGrid->verticalHeader()->setDefaultSectionSize(36);
    connect(EmployeGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { BtnOkClick(); }); });

    LblEmployeSN = new QLabel(QStringLiteral("★输工号"), this);
    LblEmployeSN->setObjectName(QStringLiteral("LblEmployeSN"));
    // A QLabel has no clicked signal, so eventFilter turns the mouse release into
    // LblEmployeSNClick.
    LblEmployeSN->installEventFilter(this);
    EdtEmployeSN = touchField(this, QStringLiteral("EdtEmployeSN"));
    EdtEmployeSN->installEventFilter(this);
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("确定"), 110, 52);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("退 出"), 110, 52);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });

    auto* center = new QHBoxLayout;
    center->addWidget(Tv);
    center->addWidget(EmployeGrid, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LblEmployeSN);
    bottom->addWidget(EdtEmployeSN, 1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(center, 1);
    layout->addLayout(bottom);
    resize(900, 600);
}

void TFrmHR_EmployeChoice::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    setWindowTitle(Caption.isEmpty() ? QStringLiteral("请选择员工") : Caption);
    const QString hotel = pickerLoginHotel(ctx());
    {
        // Without the blocker, a current item change during filling would run TvChange and query
        // employees for a node nobody picked.
        const QSignalBlocker quiet(Tv);
        fillOrgTree(Tv, m_logic.LoadCorpDepartmentTree(hotel));
    }
    // Until a node is picked, the grid lists the employees of the operator's whole branch.
    m_logic.openBranchEmployees(qryEmploye, hotel);
    EdtEmployeSN->setFocus();
}

void TFrmHR_EmployeChoice::TvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    // The node's data selects the query: "01Corp" is a branch and is cut to "01", while "0102" is
    // taken as a department code as it stands.
    const QString data = item->data(0, Qt::UserRole).toString();
    if (EmployeePickerLogic::isBranchNode(data))
        m_logic.openBranchEmployees(qryEmploye, EmployeePickerLogic::branchOf(data));
    else
        m_logic.openDepartmentEmployees(qryEmploye, data);
}

void TFrmHR_EmployeChoice::LblEmployeSNClick()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    // An InputText of "n" leaves the typed number alone; any other text replaces it, an empty one
    // included.
    if (pad.InputText != u"n")
        EdtEmployeSN->setText(pad.InputText);
}

// Copies the result from either source, the looked-up row or the grid's current row. ShiftCardCode
// is taken although the grid has no column for it.
void TFrmHR_EmployeChoice::takeRow(const Dataset& row)
{
    HotelID = row.text(QStringLiteral("HotelID"));
    EmployeSN = row.text(QStringLiteral("EmployeSN"));
    EmployeName = row.text(QStringLiteral("EmployeName"));
    ShiftCardCode = row.text(QStringLiteral("ShiftCardCode"));
    DepartmentSN = row.text(QStringLiteral("DepartmentSN"));
    DepartmentName = row.text(QStringLiteral("DepartmentName"));
}

void TFrmHR_EmployeChoice::clearResult()
{
    HotelID.clear();
    EmployeSN.clear();
    EmployeName.clear();
    ShiftCardCode.clear();
    DepartmentSN.clear();
    DepartmentName.clear();
}

void TFrmHR_EmployeChoice::BtnOkClick()
{
    // A typed staff number wins over the grid row and is looked up in any branch, so it can name
    // an employee the grid does not list.
    const QString typed = EdtEmployeSN->text().trimmed();
    if (!typed.isEmpty()) {
        // The lookup uses its own dataset, m_found, so the grid keeps its rows and position when
        // the number is not found.
        if (!m_logic.findEmployee(m_found, typed)) {
            ctx().prompt().info(QStringLiteral("工号没有对应员工!"));
            EdtEmployeSN->setFocus();
            return;
        }
        takeRow(m_found);
        accept();
        return;
    }
    // With nothing typed, the current grid row is the choice, and an empty list has none to take.
    if (qryEmploye.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请选定一个员工!"));
        EdtEmployeSN->setFocus();
        return;
    }
    takeRow(qryEmploye);
    accept();
}

void TFrmHR_EmployeChoice::BtnExitClick()
{
    clearResult();
    reject();
}

void TFrmHR_EmployeChoice::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        BtnExitClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmHR_EmployeChoice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LblEmployeSN && event->type() == QEvent::MouseButtonRelease) {
        guard([this] { LblEmployeSNClick(); });
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // isAncestorOf does not cross into another window, so a key meant for a separate window
        // opened from here does not confirm this dialog.
        if (w && isAncestorOf(w)) {
            auto* k = static_cast<QKeyEvent*>(event);
            // "+" confirms from anywhere on the dialog
            if (k->text() == u"+") {
                guard([this] { BtnOkClick(); });
                return true;
            }
            // Checked on the staff number field alone; Enter on another widget goes on to the base
            // class.
            if (w == EdtEmployeSN && isEnterKeyPress(event)) {
                focusNextChild();
                guard([this] { BtnOkClick(); });
                return true;
            }
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
