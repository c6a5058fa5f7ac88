/*
 * Shows one of two finance trees and returns the node the operator confirms. Each showing builds a
 * new SubjectPickerLogic for the current Mode, so Mode must be set before that. Clicks pass the
 * node's code and text to this logic, and only a successful confirm copies its choice to ResultID
 * and ResultName.
 */
#include "KuZhaiYaoChoice.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Builds a node and then recurses into its children, so the depth follows the data. A null parent
// marks the top level, where items hang on the tree itself; the code is kept in Qt::UserRole for
// NodeClick to read.
void fillFinanceTree(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<FinanceNode>& nodes)
{
    for (const FinanceNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.text);
        item->setData(0, Qt::UserRole, n.code);
        fillFinanceTree(item, tree, n.children);
    }
}

QWidget* financePage(QWidget* parent, const QString& caption, QTreeWidget* tree)
{
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    auto* title = new QLabel(caption, w);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    l->addWidget(title);
    // The stretch gives the tree all spare height; adding it to the layout also makes the page its
    // parent.
    l->addWidget(tree, 1);
    l->addWidget(new QLabel(QStringLiteral(">> 双击选中的图标，关闭窗体"), w));
    return w;
}

} // namespace

TFrmCW_KuZhaiYaoChoice::TFrmCW_KuZhaiYaoChoice(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCW_KuZhaiYaoChoice"));
    setWindowTitle(QStringLiteral("请选择"));
    resize(420, 560);
    tvKm = new QTreeWidget(this);
    tvKm->setObjectName(QStringLiteral("tvKm"));
    tvZy = new QTreeWidget(this);
    tvZy->setObjectName(QStringLiteral("tvZy"));
    for (QTreeWidget* t : {tvKm, tvZy}) {
        t->header()->hide();
        t->setStyleSheet(QStringLiteral("font-size: 15px;"));
        connect(t, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* i) { guard([this, i] { NodeClick(i); }); });
        connect(t, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) {
            guard([this, i] {
                // The node is handed over first, so that the confirmation applies to the item
                // under the double click.
                NodeClick(i);
                BtnOkClick();
            });
        });
    }
    m_pages = new QStackedWidget(this);
    // The page order matters: FormShow selects by index, 0 for subjects, 1 for phrases and 2 for
    // the blank page.
    m_pages->addWidget(financePage(this, QStringLiteral(">> 科目选择"), tvKm));
    m_pages->addWidget(financePage(this, QStringLiteral(">> 摘要选择"), tvZy));
    m_pages->addWidget(new QWidget(this));

    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnExit = new QPushButton(QStringLiteral("退 出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    for (QPushButton* b : {BtnOk, BtnExit}) {
        b->setMinimumSize(110, 48);
        b->setAutoDefault(false);
    }
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
}

void TFrmCW_KuZhaiYaoChoice::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Cleared on each showing so that an earlier choice cannot be taken for a new one.
    ResultID.clear();
    ResultName.clear();
    m_logic = std::make_unique<SubjectPickerLogic>(ctx().branch(), Mode);
    // Both trees are emptied, since the window may be shown again with another mode and the fill
    // only appends.
    tvKm->clear();
    tvZy->clear();
    if (Mode == u"km") {
        fillFinanceTree(nullptr, tvKm, LoadSubjectTree(ctx().branch(), false));
        m_pages->setCurrentIndex(0);
    } else if (Mode == u"zy") {
        fillFinanceTree(nullptr, tvZy, LoadSummaryTree(ctx().branch()));
        m_pages->setCurrentIndex(1);
    } else {
        // An unknown mode shows the blank page, with no tree to choose from.
        m_pages->setCurrentIndex(2);
    }
}

void TFrmCW_KuZhaiYaoChoice::NodeClick(QTreeWidgetItem* item)
{
    // The logic exists only once the window has been shown.
    if (!item || !m_logic)
        return;
    item->setExpanded(true);
    m_logic->click(item->data(0, Qt::UserRole).toString(), item->text(0));
}

void TFrmCW_KuZhaiYaoChoice::BtnOkClick()
{
    if (!m_logic)
        return;
    // An empty text means the choice is accepted; otherwise it is the reason, shown to the
    // operator while the window stays open for another choice.
    const QString refused = m_logic->confirm();
    if (!refused.isEmpty()) {
        ctx().prompt().warn(refused);
        return;
    }
    ResultID = m_logic->chosenCode;
    ResultName = m_logic->chosenText;
    accept();
}

void TFrmCW_KuZhaiYaoChoice::BtnExitClick()
{
    // Drops the clicked node as well, so leaving after a click still returns nothing.
    if (m_logic)
        m_logic->clear();
    ResultID.clear();
    ResultName.clear();
    reject();
}

} // namespace korvane
