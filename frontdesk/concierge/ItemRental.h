// Item rentals: the register TFrmOv_WpInOutGL and the loan editor TFrmOv_WpInOutDetail
// over the register's own rows. Logic: ItemRentals.
#pragma once

#include "ItemRentalLogic.h"
#include "RegisterWindows.h"

#include <optional>

namespace korvane {

// A register of rentals and the editor for one loan, sharing a single ItemRentals book. The
// register owns the dataset and the book built on it; the editor gets the book by reference and
// acts on whichever row is current there. Widgets only gather input and show state, while the book
// decides whether a move is allowed and writes it.
class TFrmOv_WpInOutGL : public TFrmOv_RegisterList {
    Q_OBJECT
public:
    explicit TFrmOv_WpInOutGL(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryWpInOut;
    QComboBox* CbxStatus = nullptr;
    QCheckBox* ChkOutDate = nullptr;
    QDateEdit *DtpOutFrom = nullptr, *DtpOutTo = nullptr;
    QLineEdit *EdtGoodsName = nullptr, *EdtJcDh = nullptr, *EdtRoomID = nullptr,
              *EdtLabel = nullptr, *EdtOutAuditor = nullptr, *EdtInAuditor = nullptr;

    ItemRentals& rentals() { return m_rentals; }
    ItemRentals::Filter filter() const;

    void BtnAppendClick() override;
    void BtnEditClick() override;
    void BtnSearchOkClick() override;

protected:
    void FormShow() override;
    QString printTitle() const override { return QStringLiteral("物品租借明细表"); }

private:
    // Holds on to qryWpInOut, so it must stay declared after it: built later, destroyed earlier.
    ItemRentals m_rentals;
};

// Offers one button per move. The editor does not keep the loan itself: it reads the status from
// the book whenever showState() runs.
class TFrmOv_WpInOutDetail : public TFrmOv_RegisterEditor {
    Q_OBJECT
public:
    TFrmOv_WpInOutDetail(AppContext& ctx, ItemRentals& rentals, QWidget* parent = nullptr);

    QPushButton *BtnLend = nullptr, *BtnReturn = nullptr, *BtnCompensate = nullptr,
                *BtnVoid = nullptr;
    QLineEdit *EdtStatus = nullptr, *EdtGoodsName = nullptr;

    void BtnLendClick();
    void BtnReturnClick();
    void BtnCompensateClick();
    void BtnVoidClick();

protected:
    void startRecord() override;
    void showState() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The number pad's amount; nothing when the operator gave up.
    std::optional<Money> padAmount();
    // The register's book, which must live longer than this window.
    ItemRentals& m_rentals;
};

} // namespace korvane
