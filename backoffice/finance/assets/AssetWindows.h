// The fixed-asset register's windows: base data, the category and asset pickers, the asset
// list with its card editor, and the query window the asset, change, reduction and
// depreciation windows share. Logic: AssetsLogic.
#pragma once

#include "AssetWidgets.h"
#include "AssetsLogic.h"
#include "ui/PopWin.h"
#include "ui/QryWin.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;
class FieldBinder;

class TFrmZc_Other : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmZc_Other(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmZc_Other() override;

    Dataset qryZcType;
    AssetBaseData logic;
    QTreeWidget* Tv = nullptr;
    QLineEdit *EdtZcTypeCode = nullptr, *EdtZcTypename = nullptr;
    QToolButton* btnAddParent = nullptr;
    // One per list page, in page order after the category page.
    std::vector<std::unique_ptr<Dataset>> lists;
    QList<DbGrid*> listGrids;
    QList<QLineEdit*> listCodes, listNames;

    // The category 新增 adds under (the first top-level one until a node is chosen).
    QString currentCode() const { return m_current; }

    void btnAddClick();
    void btnAddParentClick();
    void btnDelClick();
    void BtnSaveClick();
    void pgcChange(int page);
    void TvClick(QTreeWidgetItem* item);

protected:
    void FormShow() override;

private:
    void loadTree();
    void addCategory(const QString& parent);
    FieldBinder* m_typeBinder = nullptr;
    QList<FieldBinder*> m_listBinders;
    QString m_current;
};

class TFrmZc_ZcTypeChoice : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmZc_ZcTypeChoice(AppContext& ctx, QWidget* parent = nullptr);

    // Result; the caller takes it only when the caption is not empty.
    QString ZcTypeCode, ZcTypename;

    QTreeWidget* Tv = nullptr;
    QPushButton *BtnOk = nullptr, *BtnExit = nullptr;

    void TvClick(QTreeWidgetItem* item);
    void BtnOkClick();
    void BtnExitClick();

protected:
    void FormShow() override;

private:
    QString m_code, m_caption;
};

class TFrmZc_ZcChoice : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmZc_ZcChoice(AppContext& ctx, QWidget* parent = nullptr);

    // Result, all empty without a choice.
    QString ZcCode, ZcName, ZcTypeCode, ZcTypename;
    Money ZcRzYz, YjJcz;

    Dataset qryZc;
    QTreeWidget* Tv = nullptr;
    DbGrid* ZcGrid = nullptr;
    QPushButton *BtnOk = nullptr, *BtnExit = nullptr;

    void TvClick(QTreeWidgetItem* item);
    void BtnOkClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TFrmZc_Card : public AssetListWindow {
    Q_OBJECT
public:
    explicit TFrmZc_Card(AppContext& ctx, QWidget* parent = nullptr);

    AssetCards logic;
    QTreeWidget* Tv = nullptr;
    QGroupBox* GrpCards = nullptr;

    QString currentCode() const { return m_current; }

    void btnAddClick() override;
    void btnDelClick() override;
    void btnEditClick() override;
    void TvClick(QTreeWidgetItem* item);

protected:
    void FormShow() override;

private:
    void openEditor(const QString& mode);
    QString m_current;
};

class TFrmZc_CardDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    // Edits the asset list's current card ("mod") or a new one ("add").
    TFrmZc_CardDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);

    QString Mode;
    Dataset& qryZcCardDetail;
    AssetCards logic;

    QLineEdit *EdtCardCode = nullptr, *EdtZcCode = nullptr, *EdtZcName = nullptr,
              *EdtZcTypename = nullptr, *EdtSpecs = nullptr, *EdtSetupPlace = nullptr,
              *EdtProduceArea = nullptr, *EdtMaker = nullptr, *EdtProviderName = nullptr,
              *EdtAccountdate = nullptr, *EdtKeMuName = nullptr, *EdtZJKeMuName = nullptr,
              *EdtDepartmentName = nullptr;
    QComboBox *CmbAddMode = nullptr, *CmbUseStatus = nullptr, *CmbZcZjType = nullptr,
              *CmbZcZjMode = nullptr;
    QLineEdit *EdtZcRzYz = nullptr, *EdtZcLjZj = nullptr, *EdtZcJz = nullptr, *EdtYjJcz = nullptr,
              *EdtYjJczRate = nullptr, *EdtYjUseMonth = nullptr, *EdtUseMonth = nullptr,
              *EdtMonthZjRate = nullptr, *EdtMonthZjE = nullptr;
    QLabel* LblMonthZjE = nullptr;
    QPushButton *BtnZcType = nullptr, *BtnProvider = nullptr, *BtnKeMu = nullptr,
                *BtnZJKeMu = nullptr, *BtnDepartment = nullptr;

    void btnDelClick();
    void BtnSaveClick();
    void BtnZcTypeClick();
    void BtnProviderClick();
    // zj: the accumulated-depreciation subject, else the asset subject.
    void BtnKeMuClick(bool zj);
    void BtnDepartmentClick();
    // Enter in one of the value fields: its derived value from what is on screen.
    void valueEntered(QLineEdit* field);

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMode();
    void set(const QString& field, const QVariant& value);
    FieldBinder* m_binder = nullptr;
};

class TFrmZc_QryInFrm : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    TFrmZc_QryInFrm(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);

    QString Mode;
    // After 确定: the mode's statement (and for "ZheJiu" the sums too).
    bool Applied = false;
    AssetStatement Result, Sums;

    QDateEdit *dtpStart = nullptr, *dtpEnd = nullptr;
    QLineEdit *EdtStartMonth = nullptr, *EdtEndMonth = nullptr, *EdtZcCode = nullptr;
    QComboBox* CmbKind = nullptr;

    AssetQueryInput input() const;
    void BtnSaveClick();

protected:
    void FormShow() override;
};

} // namespace korvane
