// The warehouse bill query window TFrmCK_QryFrm (查询窗体): the page of its mode collects
// the filters and builds the statement its caller opens. Logic: BillQueryLogic.
#pragma once

#include "BillQueryLogic.h"
#include "ui/QryWin.h"

#include <QHash>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmCK_QryFrm : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    explicit TFrmCK_QryFrm(AppContext& ctx, QWidget* parent = nullptr);

    // Set by the caller before showing: a bill type or the name of an analysis.
    QString Mode;

    // The statement built by the last search; empty until one was built.
    const BuiltQuery& result() const { return m_result; }
    BillQueryLogic& logic() { return m_logic; }
    QString StartDate, EndDate;

    // The page shown, and a control of it by its box name ("EdtOperator", "EdtBillID", ...).
    QWidget* page(const QString& name) const { return m_pages.value(name); }
    QLineEdit* box(const QString& page, const QString& name) const;

    void BtnSaveClick();
    void BtnFindClick();
    void PickWarehouse(const QString& page, bool receiving);
    void PickGoodsType(const QString& page);
    void PickDepartment(const QString& page);

protected:
    void FormShow() override;

private:
    void buildPages();
    BillQueryFilters filters() const;
    QHash<QString, QWidget*> m_pages;
    BillQueryLogic m_logic;
    BuiltQuery m_result;
    // picker slots
    QString m_warehouseId, m_warehouseName, m_inWarehouseId, m_departmentId, m_goodsTypeId;
    QString m_warehouseText, m_inWarehouseText, m_departmentText, m_goodsTypeText;
};

} // namespace korvane
