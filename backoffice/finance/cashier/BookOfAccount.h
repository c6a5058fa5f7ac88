// The cash journal ("日记帐薄"): the lines of a date range, of one document type when a
// node of the type tree is clicked. Logic: BookOfAccountLogic.
#pragma once

#include "BookOfAccountLogic.h"
#include "ui/RightMain.h"

class QDateEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;

class TFrmCW_BookOfAccount : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCW_BookOfAccount(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryBook;
    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    QPushButton* BtnSearch = nullptr;
    QTreeWidget* TvType = nullptr;
    DbGrid* BookGrid = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnFind = nullptr;

    void BtnSearchClick();
    void TvTypeClick(QTreeWidgetItem* item);
    void btnFindClick();

protected:
    void FormShow() override;
};

} // namespace korvane
