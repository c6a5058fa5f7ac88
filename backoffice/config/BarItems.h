// The bar-item list TFrmPub_WaterItem and the bar-item editor TFrmPub_WaterItemDetail.
// Logic: BarItemListLogic and BarItemLogic (BarItemsLogic.h).
#pragma once

#include "BarItemsLogic.h"
#include "ui/LogoForm.h"
#include "ui/RightMain.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;
class FieldBinder;

class TFrmPub_WaterItem : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmPub_WaterItem(AppContext& ctx, QWidget* parent = nullptr);

    // Held by value, so its datasets qryItem and qryPrice live exactly as long as this window, and
    // nothing that keeps a reference to them may outlast it.
    BarItemListLogic logic;
    QTreeWidget* tv = nullptr;
    QGroupBox* GoodsBox = nullptr;
    DbGrid* DBGridWater = nullptr;
    DbGrid* DBGridPrice = nullptr;
    QToolButton* BtnEdit = nullptr;
    QToolButton* btnPrintBar = nullptr;
    QToolButton* btnSingleItem = nullptr;
    QToolButton* btnPrintItem = nullptr;
    QMenu* PrintMenu = nullptr;

    void ItemTypeTree();
    void tvChange(QTreeWidgetItem* item);
    void ShowWaterItemForm(const QString& mode);
    void BtnSaveClick();
    void btnPrintBarClick();
    void btnSingleItemClick();
    void PrintModulePrices(const QString& module);

protected:
    void FormShow() override;
    void FormClose() override;
};

class TFrmPub_WaterItemDetail : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    // `goods` is not copied: BarItemLogic stores the reference, sets the dataset's connection and
    // update target, and appends to, edits and moves that same dataset. It has to outlive the
    // editor, and a step to the previous or next item moves the current row for everyone who shows
    // it.
    TFrmPub_WaterItemDetail(AppContext& ctx, Dataset& goods, const QString& mode,
                            QWidget* parent = nullptr);
    ~TFrmPub_WaterItemDetail() override;

    QString Mode;
    // Hands out the member itself, so callers work on the same pending rows as the window, and the
    // reference is valid only while the window exists.
    BarItemLogic& logic() { return m_logic; }

    QPushButton* btnAdd = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnPrv = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* BtnExit = nullptr;
    QPushButton* btnPinyinma = nullptr;
    QTabWidget* pgc = nullptr;
    QComboBox* cbGoodsType = nullptr;
    QComboBox* cbUnit = nullptr;
    QComboBox* cbInUnit = nullptr;
    QHash<QString, QCheckBox*> moduleBoxes;
    QHash<QString, QWidget*> moduleTabs;

    void btnAddClick();
    void BtnSaveClick();
    void btnPrvClick();
    void btnNextClick();
    void BtnExitClick();
    void btnPinyinmaClick();
    void PickReportSubject(const QString& module);
    void AddBinding(const QString& module);
    void DelBinding(const QString& module);
    bool isTabShown(const QString& module) const;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildBasicPage();
    QWidget* buildModulePage(const QString& module);
    void updateTabs();
    void refreshAll();

    // Creates the price and binding datasets once in its constructor and afterwards only reopens
    // them, so their addresses stay the same while the item shown changes.
    BarItemLogic m_logic;
    FieldBinder* m_goodsBinder = nullptr;
    QHash<QString, FieldBinder*> m_priceBinders;
    QSet<QString> m_active;
    QHash<QString, QString> m_tabCaption;
};

} // namespace korvane
