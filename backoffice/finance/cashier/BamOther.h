// The finance base data window: accounting subjects, summary phrases, document types and
// payment kinds on four pages. Logic: BamOtherLogic.
#pragma once

#include "BamOtherLogic.h"
#include "ui/RightMain.h"

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;
class FieldBinder;
class RadioGroup;

class TFrmCW_BamOther : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCW_BamOther(AppContext& ctx, QWidget* parent = nullptr);

    enum Page { PageSubjects, PageSummaries, PageTypes, PageKinds };

    finance::BamOtherLogic logic;
    QToolButton* btnAddParent = nullptr; // 新增父类
    QTreeWidget* TvKm = nullptr;
    QTreeWidget* TvZy = nullptr;
    QLineEdit* EdtKeMuID = nullptr;
    QLineEdit* EdtKeMuName = nullptr;
    QCheckBox* ChkIsLastNode = nullptr;
    QCheckBox* ChkKmStop = nullptr;
    RadioGroup* RgYeFxFlag = nullptr;
    QLineEdit* EdtZhaiYaoID = nullptr;
    QLineEdit* EdtZhaiYaoName = nullptr;
    DbGrid* TypeGrid = nullptr;
    DbGrid* KindGrid = nullptr;
    // The tree code new children go under on each tree page.
    QString CurKmCode, CurZyCode;

    void showPage(int page);
    void btnAddClick(bool parentLevel);
    void btnDelClick();
    void BtnSaveClick();
    void TvKmClick(QTreeWidgetItem* item);
    void TvZyClick(QTreeWidgetItem* item);

protected:
    void FormShow() override;

private:
    void loadTrees();
    void followSubject();
    void afterTreeAdd(QLineEdit* focus);
    FieldBinder* m_kmBinder = nullptr;
    FieldBinder* m_zyBinder = nullptr;
};

} // namespace korvane
