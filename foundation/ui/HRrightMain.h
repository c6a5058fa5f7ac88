// Frame of the staff, attendance and payroll list windows: the list frame plus a tree of
// the operator's branch, its sub-branches and their departments (CorpDepartmentTree).
// Each node carries its key in Qt::UserRole: a branch's HotelID followed by "Corp", a
// department's DepartmentSN; descendants filter their lists by the key of the selected
// node.
#pragma once

#include "RightMain.h"

class QGroupBox;
class QTreeWidget;

namespace korvane {

class TFrmPub_UntHRrightMain : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmPub_UntHRrightMain(AppContext& ctx, QWidget* parent = nullptr);

    QToolButton* btnFind = nullptr;
    QToolButton* btnPrintGrid = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    // Where descendants put their list, left of the tree.
    QWidget* pnlList = nullptr;
    QWidget* Panel2 = nullptr;
    QTreeWidget* Tv = nullptr;

    void LoadCorpDepartmentTree();

protected:
    void FormShow() override;
    virtual void ShowHrQueryDialog(const QString& pageKey) {}
};

} // namespace korvane
