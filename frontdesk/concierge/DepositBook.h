// The concierge deposit book: the register TFrmOv_JiCunBu and the ticket editor
// TFrmOv_JiCunBuDetail over the register's own rows. Logic: DepositBook.
#pragma once

#include "DepositBookLogic.h"
#include "RegisterWindows.h"

namespace korvane {

// Two windows over one set of deposit rows: the register holds the dataset and the DepositBook,
// and the editor receives that same book by reference. A ticket changed in the editor is therefore
// changed in the register's own rows, with no copy to carry back. The rules on what may be saved,
// taken back or voided sit in DepositBook, so both windows answer to the same refusals.
class TFrmOv_JiCunBu : public TFrmOv_RegisterList {
    Q_OBJECT
public:
    explicit TFrmOv_JiCunBu(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryJiCun;
    QToolButton* BtnTakeBack = nullptr;
    QComboBox* CbxStatus = nullptr;
    QCheckBox *ChkInDate = nullptr, *ChkOutDate = nullptr;
    QDateEdit *DtpInFrom = nullptr, *DtpInTo = nullptr, *DtpOutFrom = nullptr, *DtpOutTo = nullptr;
    QLineEdit *EdtLabel = nullptr, *EdtInOperator = nullptr, *EdtOutOperator = nullptr,
              *EdtTicket = nullptr, *EdtRoom = nullptr;

    DepositBook& book() { return m_book; }
    DepositBook::Filter filter() const;

    void BtnAppendClick() override;
    void BtnEditClick() override;
    void BtnSearchOkClick() override;
    void BtnTakeBackClick();

protected:
    void FormShow() override;
    QString printTitle() const override { return QStringLiteral("礼宾寄存明细表"); }

private:
    void openEditor(const QString& mode);
    // Declared after qryJiCun because the book needs a Dataset at construction and members are
    // built in declaration order.
    DepositBook m_book;
};

class TFrmOv_JiCunBuDetail : public TFrmOv_RegisterEditor {
    Q_OBJECT
public:
    TFrmOv_JiCunBuDetail(AppContext& ctx, DepositBook& book, QWidget* parent = nullptr);

    QPushButton *BtnTakeBack = nullptr, *BtnVoid = nullptr;
    QLineEdit *EdtJcDhID = nullptr, *EdtStatus = nullptr, *EdtJcLabel = nullptr,
              *EdtOutOperator = nullptr, *EdtOutDateTime = nullptr;
    QTabWidget* Pages() const { return pgc; }

    void BtnSaveClick();
    void BtnTakeBackClick();
    void BtnVoidClick();

protected:
    void startRecord() override;
    void showState() override;

private:
    // Borrowed, not owned: the book has to outlive the editor.
    DepositBook& m_deposits;
};

} // namespace korvane
