// Providers and their price lists, the business-partner picker and the purchase price
// history. Logic: ProvidersLogic, PartnerPickerLogic, PriceHistoryLogic (ProvidersLogic.h).
#pragma once

#include "ui/DoubleTable.h"
#include "ProvidersLogic.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

#include <QHash>

class QComboBox;
class QTabWidget;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace korvane {

// These two are declared inside korvane because they belong to that namespace; declared above it,
// the names would mean different, undefined global types.
class DbGrid;
class FieldBinder;

class TFrmCK_Provider : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCK_Provider(AppContext& ctx, QWidget* parent = nullptr);

    // The warehouse data module's provider query, shared with the editor.
    Dataset& qryProvider;
    warehouse::ProvidersLogic logic;
    DbGrid* ProviderGrid = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnPrint = nullptr;

    void ShowDetailFrom(const QString& mode);
    void btnAddClick();
    void btnEditClick();
    void btnDelClick();

protected:
    void FormShow() override;
};

// Works on the caller's provider query by reference, so an edit here happens on the caller's
// current row and the caller's dataset must outlive this window.
class TFrmCK_ProviderDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmCK_ProviderDetail(AppContext& ctx, Dataset& providers, QWidget* parent = nullptr);

    // Holds "add" until the opener assigns another mode, so an opener that edits an existing row
    // has to set it before the window is shown.
    QString Mode = QStringLiteral("add");
    Dataset& qryProvider;
    warehouse::ProvidersLogic logic;
    // Look fields up with value(): operator[] on a missing field inserts a null pointer under that
    // name.
    QHash<QString, QLineEdit*> edits; // by field
    QComboBox* EdtProviderTypeName = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* BtnPrior = nullptr;
    QPushButton* BtnNext = nullptr;

    void BtnSaveClick();
    void btnAddClick();
    void btnDelClick();
    void BtnPriorClick();
    void BtnNextClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    FieldBinder* m_binder = nullptr;
};

class TFrmCK_ProviderPrice : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCK_ProviderPrice(AppContext& ctx, QWidget* parent = nullptr);

    // Owned by value, unlike the provider list above, which refers to the data module's query. An
    // editor given this dataset must close before the list window is destroyed.
    Dataset qryPrice;
    warehouse::ProvidersLogic logic;
    DbGrid* PriceGrid = nullptr;
    QToolButton* btnEdit = nullptr;

    void ShowDetailFrom(const QString& mode);
    void btnAddClick();
    void btnEditClick();
    void btnDelClick();

protected:
    void FormShow() override;
};

class TFrmCK_ProviderPriceDetail : public TFrmPub_UntDoubleTable {
    Q_OBJECT
public:
    TFrmCK_ProviderPriceDetail(AppContext& ctx, Dataset& lists, QWidget* parent = nullptr);
    // Opened on its own (not from the list window): over the lists valid today.
    explicit TFrmCK_ProviderPriceDetail(AppContext& ctx, QWidget* parent = nullptr);

    QString Mode = QStringLiteral("add");

private:
    // Members are built in declaration order and destroyed in reverse, so this dataset exists
    // before qryHead, qryLines and logic and outlasts them. Keep it above qryHead.
    Dataset m_ownLists;

public:
    // A reference in both cases: to the list window's dataset, or to a dataset of this window when
    // it is opened on its own. Moving through qryHead therefore also moves the list window's row
    // in the first case.
    Dataset& qryHead;
    Dataset qryLines;
    warehouse::ProvidersLogic logic;
    QLineEdit* EdtBillID = nullptr;
    QLineEdit* EdtProviderName = nullptr;
    QPushButton* BtnProvider = nullptr;
    QLineEdit* EdtStartDate = nullptr;
    QLineEdit* EdtEndDate = nullptr;
    QComboBox* EdtBzOperator = nullptr;
    QLineEdit* EdtYsBillID = nullptr;
    QLineEdit* EdtMemo = nullptr;
    QLineEdit* EdtGoods = nullptr; // quick entry: code, pinyin or name
    QLineEdit* EdtPrice = nullptr;
    DbGrid* LineGrid = nullptr;
    QPushButton* BtnAddGoods = nullptr;
    QPushButton* BtnDelGoods = nullptr;
    QPushButton* BtnNew = nullptr;
    QPushButton* BtnDelBill = nullptr;
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnPrior = nullptr;
    QPushButton* BtnNext = nullptr;

    void BtnProviderClick();
    void BtnAddGoodsClick();
    bool AddPriceLine(const QString& goodsId);
    void BtnDelGoodsClick();
    void BtnNewClick();
    void BtnDelBillClick();
    void BtnSaveClick();
    void BtnPrintClick();
    void EdtGoodsEnter();
    void EdtPriceEnter();
    // Hides QWidget::move, so positioning this window through its own type needs the qualified
    // call QWidget::move(x, y).
    void move(int step);

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    // Sees a key before the watched widget does, while keyPressEvent gets just what the focused
    // widget leaves unhandled.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void postHeader();
    void reloadLines();
    FieldBinder* m_binder = nullptr;
};

// Modal picker: the caller sets Mode, runs the dialog, then reads ID and Name. An empty ID is how
// the caller recognises a cancelled choice, as BtnProviderClick in the purchase bills does.
class TFrmCK_ChoiceProviderClient : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCK_ChoiceProviderClient(AppContext& ctx, QWidget* parent = nullptr);

    // Input: "CGYFK" providers, "CKYSK" receivable customers, any other providers.
    QString Mode;
    // Result, all empty without a choice.
    QString ID, Name, Phone, Address;

    QTabWidget* pgc = nullptr;
    QLineEdit* EdtProvider = nullptr;
    QLineEdit* EdtClient = nullptr;
    QTableWidget* ProviderGrid = nullptr;
    QTableWidget* ClientGrid = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnClose = nullptr;

    void filter(const QString& text);
    void BtnOkClick();
    void BtnCloseClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* grid() const;
    warehouse::PartnerPickerLogic m_logic;
    // PartnerPickerLogic::filter returns positions in the list it was given. With m_shown = {0, 4,
    // 7} the third shown partner is m_rows[7], so reloading m_rows makes older positions
    // meaningless until the filter runs again.
    QList<warehouse::Partner> m_rows;
    QList<int> m_shown;
};

class TFrmCK_GoodsPriceAnalyse : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsPriceAnalyse(AppContext& ctx, QWidget* parent = nullptr);

    // PriceHistoryLogic::search opens this dataset anew with each search, so a row position from
    // the previous result does not carry over.
    Dataset qryPrice;
    warehouse::PriceHistoryLogic logic;
    QLineEdit* EdtGoods = nullptr;
    QDateEdit* EdtStartDate = nullptr;
    QDateEdit* EdtEndDate = nullptr;
    QComboBox* EdtProvider = nullptr;
    QLineEdit* EdtAuditor = nullptr;
    DbGrid* PriceGrid = nullptr;
    QPushButton* BtnFind = nullptr;
    QPushButton* BtnBill = nullptr;
    QPushButton* BtnExit = nullptr;

    void BtnFindClick();
    void BtnBillClick();

protected:
    void FormShow() override;
};

} // namespace korvane
