// The business base lists window: twelve numbered tabs, one list (or a list and its
// detail list) each, edited in their grids.
#pragma once

#include "BaseListsLogic.h"
#include "db/DatasetModel.h"
#include "ui/RightMain.h"

#include <QHash>

class QPushButton;

namespace korvane {

class DbGrid;

class TFrmCY_Other : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCY_Other(AppContext& ctx, QWidget* parent = nullptr);

    config::BaseListsLogic logic;
    QTabWidget* pgcLists = nullptr;
    QHash<config::BaseList, DbGrid*> grids;
    // The tabs' own buttons (item categories, notes, places), by object name.
    QHash<QString, QPushButton*> tabButtons;

    // The list the base window's buttons act on for the current tab.
    config::BaseList currentList() const;
    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void addTo(config::BaseList list);
    void saveList(config::BaseList list);
    void deleteFrom(config::BaseList list);
    void pgcChange(int index);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QWidget* listTab(config::BaseList list, QList<GridColumn> columns);
    QWidget* twoListTab(config::BaseList master, QList<GridColumn> masterColumns,
                        config::BaseList detail, QList<GridColumn> detailColumns,
                        const QStringList& buttons);
    DbGrid* makeGrid(config::BaseList list, QList<GridColumn> columns, QWidget* parent);
    QString hotelId();
};

} // namespace korvane
