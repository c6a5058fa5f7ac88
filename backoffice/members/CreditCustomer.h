// Credit customers: the list (TFrmHY_Guazhang) and the editor (TFrmHY_GuazhangDetail)
// over TCW_Dm.qryGuazhang; reads and writes are CreditCustomerLogic's.
#pragma once

#include "CardEditorBase.h"
#include "CardListBase.h"
#include "CreditCustomerLogic.h"

class QLineEdit;

namespace korvane {

class FieldBinder;

class TFrmHY_GuazhangDetail : public TFrmHY_CardEditorBase {
    Q_OBJECT
public:
    explicit TFrmHY_GuazhangDetail(AppContext& ctx, QWidget* parent = nullptr);

    void btnAddClick() override;
    void BtnSaveClick() override;
    void btnDelClick() override;
    void InitNewCreditCustomer();
    void LoadCardImages();

    QLineEdit *EdtWldwID, *EdtUnitName, *EdtAgioRate;

protected:
    void FormShow() override;
    Dataset& cardRows() override;
    void showCurrentCard() override { LoadCardImages(); }
    QString chipNumber() const override;

private:
    members::CreditCustomerLogic m_logic;
    FieldBinder* m_binder;
};

class TFrmHY_Guazhang : public CardListWindow {
    Q_OBJECT
public:
    explicit TFrmHY_Guazhang(AppContext& ctx, QWidget* parent = nullptr);

    void btnDelClick() override;
    void ShowEditor(const QString& mode) override;
    void OpenList(const QString& sql, const Params& params);

protected:
    void FormShow() override;
    void btnQueryClick() override;

private:
    members::CreditCustomerLogic m_logic;
};

// Refuses a customer that owes or holds money, confirms, deletes it with its picture row
// and then logs the delete ("HK"); false when nothing was deleted.
bool DeleteCreditCustomer(TFrmPub_UntLogoForm& window, members::CreditCustomerLogic& logic, Dataset& rows);

} // namespace korvane
