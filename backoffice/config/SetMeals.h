// The set-meal list TFrmPub_TaoCaiItem and its two editors, food (TFrmPub_TaoCaiItemYsDetail)
// and leisure (TFrmPub_TaoCaiItemYlDetail), on the bill base window's frame.
// Logic: SetMealListLogic and SetMealLogic (SetMealsLogic.h).
#pragma once

#include "SetMealsLogic.h"
#include "ui/DoubleTable.h"
#include "ui/RightMain.h"

class QComboBox;
class QLineEdit;

namespace korvane {

class DbGrid;
class FieldBinder;

class TFrmPub_TaoCaiItem : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmPub_TaoCaiItem(AppContext& ctx, QWidget* parent = nullptr);

    // Owns the dataset of set meals. SetMealLogic works on that same dataset through its `meal`
    // reference, so a row added, changed or deleted in an editor is the list's own current row.
    SetMealListLogic logic;
    DbGrid* DbGridTaoCai = nullptr;
    QToolButton* btnYlAdd = nullptr;
    QToolButton* BtnEdit = nullptr;

    void btnAddClick();
    void btnYlAddClick();
    void BtnSaveClick();
    // Food or leisure editor by the row's module (adding: by the button).
    void OpenSetMealEditor(bool leisure, const QString& mode);

protected:
    void FormShow() override;
    void FormClose() override;
};

// Common base of the two editors. The `food` flag selects the rules inside SetMealLogic, while the
// food class adds a second grid and the group buttons, since leisure meals have no groups.
class TFrmPub_TaoCaiItemDetail : public TFrmPub_UntDoubleTable {
    Q_OBJECT
public:
    // SetMealLogic keeps a reference to the dataset it is built with and does not copy it, so
    // `meal` has to outlive this window.
    TFrmPub_TaoCaiItemDetail(AppContext& ctx, Dataset& meal, const QString& mode, bool food,
                             QWidget* parent);
    ~TFrmPub_TaoCaiItemDetail() override;

    QString Mode;
    SetMealLogic& logic() { return m_logic; }
    QPushButton* btnAdd = nullptr;
    QPushButton* btnPinyinma = nullptr;
    QPushButton* btnKeMu = nullptr;
    QPushButton* btnAddItem = nullptr;
    QPushButton* btnDelItem = nullptr;
    QComboBox* cbMokuan = nullptr;
    QComboBox* cbUnit = nullptr;
    DbGrid* DetailGrid = nullptr;

    void btnAddClick();
    void BtnSaveClick();
    void btnPinyinmaClick();
    void btnKeMuClick();
    void btnAddItemClick();
    void btnDelItemClick();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    QWidget* linesBox();
    FieldBinder* binder = nullptr;
    // Members are destroyed before the QWidget base deletes its child widgets, so grids and
    // binders on these datasets must not read them during that deletion.
    SetMealLogic m_logic;
};

class TFrmPub_TaoCaiItemYsDetail : public TFrmPub_TaoCaiItemDetail {
    Q_OBJECT
public:
    TFrmPub_TaoCaiItemYsDetail(AppContext& ctx, Dataset& meal, const QString& mode,
                               QWidget* parent = nullptr);

    DbGrid* HeadGrid = nullptr;
    QPushButton* btnAddType = nullptr;
    QPushButton* btnDelType = nullptr;

    void btnAddTypeClick();
    void btnDelTypeClick();
    // The visible lines depend on the current row of logic().qryTaoCaiHead;
    // SetMealLogic::showLines() reads them again for that group, after posting a pending line.
    void qryTaoCaiHeadAfterScroll();
};

class TFrmPub_TaoCaiItemYlDetail : public TFrmPub_TaoCaiItemDetail {
    Q_OBJECT
public:
    TFrmPub_TaoCaiItemYlDetail(AppContext& ctx, Dataset& meal, const QString& mode,
                               QWidget* parent = nullptr);

    void btnDelClick();
};

} // namespace korvane
