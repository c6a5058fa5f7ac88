// The pending-audit centre: the documents of every kind that wait for their audit, each
// opened in its own editor. Logic: AuditCentreLogic.
#pragma once

#include "AuditCentreLogic.h"
#include "WindowOpener.h"
#include "ui/RightMain.h"

#include <map>
#include <memory>

class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;

class TFrmHC_BzNotAuitBill : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    TFrmHC_BzNotAuitBill(AppContext& ctx, WindowOpener opener, QWidget* parent = nullptr);

    warehouse::AuditCentreLogic logic;
    QTreeWidget* TvType = nullptr;
    QStackedWidget* GridPanel = nullptr;
    QToolButton* btnEdit = nullptr;
    // The grids by object name, and the list each shows; rows of a kind without a grid
    // are kept in the list under the empty name.
    std::map<QString, DbGrid*> grids;
    std::map<QString, std::unique_ptr<Dataset>> lists;
    QString CurType;

    // The current type's list.
    Dataset& currentList();
    void TvTypeChange(QTreeWidgetItem* item);
    void LoadList();
    void btnEditClick();

protected:
    void FormShow() override;

private:
    WindowOpener m_opener;
};

} // namespace korvane
