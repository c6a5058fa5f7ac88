// The HR base lists in one window: the company tree, the department tree and the eight
// lists of types and names. Logic: HrOtherLogic.
#pragma once

#include "HrOtherLogic.h"
#include "ui/RightMain.h"

#include <memory>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;
class FieldBinder;

class TFrmHR_Other : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmHR_Other(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmHR_Other() override;

    Dataset qryCorp, qryDepartment;
    HrOtherLogic logic;
    QTreeWidget *CropTv = nullptr, *Tv = nullptr;
    QLineEdit *EdtHotelID = nullptr, *EdtHotelName = nullptr, *EdtHotelHpCode = nullptr;
    QLineEdit *EdtDepartmentSN = nullptr, *EdtDepartmentName = nullptr, *EdtBmHlpCode = nullptr;
    // One per list page, in page order after the two tree pages.
    std::vector<std::unique_ptr<Dataset>> lists;
    QList<DbGrid*> listGrids;

    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void pgcChange(int page);
    void CropTvClick(QTreeWidgetItem* item);
    void TvClick(QTreeWidgetItem* item);
    // The department "新增" makes a child of (empty: a top-level one).
    QString selectedDepartment() const { return m_selected; }

protected:
    void FormShow() override;

private:
    void loadCorpTree();
    void loadDepartmentTree();

    FieldBinder *m_corpBinder = nullptr, *m_deptBinder = nullptr;
    QString m_selected;
};

} // namespace korvane
