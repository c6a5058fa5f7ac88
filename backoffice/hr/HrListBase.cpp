#include "HrListBase.h"

#include "QryInFrm.h"
#include "ui/DbGrid.h"
#include "ui/GridPrint.h"

#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

HrListWindow::HrListWindow(AppContext& ctx, Dataset& ds, const QString& queryKey,
                           const QString& printTitle, QWidget* parent)
    : TFrmPub_UntHRrightMain(ctx, parent), rows(ds), m_queryKey(queryKey), m_printTitle(printTitle)
{
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出数据"));
    DBGrid1 = new DbGrid(pnlList);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* box = new QVBoxLayout(pnlList);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(DBGrid1);

    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    connect(btnPrintGrid, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(DBGrid1); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        guard([this] {
            if (!rows.isEmpty())
                btnEditClick();
        });
    });
    connect(Tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        guard([this, item] { TvClick(item ? item->data(0, Qt::UserRole).toString() : QString()); });
    });
    resize(1100, 640);
}

QString HrListWindow::selectedNode() const
{
    QTreeWidgetItem* item = Tv->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

QString HrListWindow::selectedNodeText() const
{
    QTreeWidgetItem* item = Tv->currentItem();
    return item ? item->text(0) : QString();
}

void HrListWindow::btnFindClick()
{
    ShowHrQueryDialog(m_queryKey);
}

void HrListWindow::btnPrintClick()
{
    PrintGridWithTitle(ctx(), DBGrid1, m_printTitle);
}

void HrListWindow::ShowHrQueryDialog(const QString& pageKey)
{
    TFrmHR_QryInFrm dialog(ctx(), pageKey, this);
    ctx().dialogs().exec(dialog);
    if (dialog.Applied)
        queryApplied();
}

void HrListWindow::FormClose()
{
    rows.close();
    TFrmPub_UntHRrightMain::FormClose();
}

} // namespace korvane
