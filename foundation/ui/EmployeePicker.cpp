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

void addOrgItems(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<OrgNode>& nodes)
{
    for (const OrgNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.name);
        item->setData(0, Qt::UserRole, n.key);
        addOrgItems(item, tree, n.children);
    }
}

bool staffIsEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QString orgPickerLoginHotel(AppContext& ctx)
{
    Dataset& login = ctx.pubDm().qryLogin;
    return login.isOpen() ? login.text(QStringLiteral("HotelID")) : QString();
}

} // namespace

void fillOrgTree(QTreeWidget* tree, const QList<OrgNode>& nodes)
{
    tree->clear();
    addOrgItems(nullptr, tree, nodes);
    tree->expandAll();
}

TFrmHR_DepartmentChoice::TFrmHR_DepartmentChoice(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmHR_DepartmentChoice"));
    setWindowTitle(QStringLiteral("人事部门"));
    setEnterMovesFocus(false);
    useTouchFont(this);

    Tv = new QTreeWidget(this);
    Tv->setObjectName(QStringLiteral("Tv"));
    Tv->setHeaderHidden(true);
    Tv->viewport()->installEventFilter(this);
    connect(Tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TvChange(item); });
    connect(Tv, &QTreeWidget::itemDoubleClicked, this, [this] { guard([this] { BtnOkClick(); }); });

    EdtHlpCode = touchField(this, QStringLiteral("EdtHlpCode"));
    EdtHlpCode->installEventFilter(this);
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("确定"), 110, 52);
    BtnClose = touchButton(this, QStringLiteral("BtnClose"), QStringLiteral("关闭"), 110, 52);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("★部门助记码"), this));
    bottom->addWidget(EdtHlpCode, 1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tv, 1);
    layout->addLayout(bottom);
    resize(520, 560);
}

void TFrmHR_DepartmentChoice::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    fillOrgTree(Tv, m_logic.LoadCorpDepartmentTree(orgPickerLoginHotel(ctx())));
    m_selected.clear();
    EdtHlpCode->setFocus();
}

void TFrmHR_DepartmentChoice::TvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    // The result is taken only on confirm, so leaving the dialog never returns a node.
    m_selected = item->data(0, Qt::UserRole).toString();
}

void TFrmHR_DepartmentChoice::BtnOkClick()
{
    const QString help = EdtHlpCode->text().trimmed();
    if (help.isEmpty() && (m_selected.isEmpty() || EmployeePickerLogic::isBranchNode(m_selected))) {
        ctx().prompt().info(QStringLiteral("请选定一个部门!"));
        return;
    }
    const auto found = m_logic.findDepartment(help, m_selected);
    if (!found) {
        ctx().prompt().info(QStringLiteral("部门不存在!"));
        return;
    }
    HotelID = found->HotelID;
    DepartmentSN = found->DepartmentSN;
    DepartmentName = found->DepartmentName;
    accept();
}

void TFrmHR_DepartmentChoice::BtnCloseClick()
{
    DepartmentSN.clear();
    DepartmentName.clear();
    reject();
}

void TFrmHR_DepartmentChoice::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        BtnCloseClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmHR_DepartmentChoice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtHlpCode && staffIsEnter(event)) {
        focusNextChild();
        guard([this] { BtnOkClick(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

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
    EmployeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EmployeGrid->verticalHeader()->setDefaultSectionSize(36);
    connect(EmployeGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { BtnOkClick(); }); });

    LblEmployeSN = new QLabel(QStringLiteral("★输工号"), this);
    LblEmployeSN->setObjectName(QStringLiteral("LblEmployeSN"));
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
    const QString hotel = orgPickerLoginHotel(ctx());
    {
        const QSignalBlocker quiet(Tv);
        fillOrgTree(Tv, m_logic.LoadCorpDepartmentTree(hotel));
    }
    m_logic.openBranchEmployees(qryEmploye, hotel);
    EdtEmployeSN->setFocus();
}

void TFrmHR_EmployeChoice::TvChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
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
    if (pad.InputText != u"n")
        EdtEmployeSN->setText(pad.InputText);
}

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
    const QString typed = EdtEmployeSN->text().trimmed();
    if (!typed.isEmpty()) {
        if (!m_logic.findEmployee(m_found, typed)) {
            ctx().prompt().info(QStringLiteral("工号没有对应员工!"));
            EdtEmployeSN->setFocus();
            return;
        }
        takeRow(m_found);
        accept();
        return;
    }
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
        if (w && isAncestorOf(w)) {
            auto* k = static_cast<QKeyEvent*>(event);
            // "+" confirms from anywhere on the dialog
            if (k->text() == u"+") {
                guard([this] { BtnOkClick(); });
                return true;
            }
            if (w == EdtEmployeSN && staffIsEnter(event)) {
                focusNextChild();
                guard([this] { BtnOkClick(); });
                return true;
            }
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
