// The hand-written bill dialog TFrmPub_HandWrite (手写单): edits a new order line the
// caller has appended and prefilled, and answers 'y' when confirmed, empty when left. The
// caller writes or drops the line.
#pragma once

#include "ui/LogoForm.h"

#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmPub_HandWrite : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_HandWrite(AppContext& ctx, QWidget* parent = nullptr);

    // The caller's line, edited in place on confirm.
    QVariantMap* Line = nullptr;
    QString Answer;

    QLineEdit *EdtDishSN = nullptr, *EdtDishName = nullptr, *EdtPrice = nullptr,
              *EdtNumber = nullptr, *EdtUnitID = nullptr, *EdtChengBen = nullptr,
              *EdtDishMemo = nullptr;
    QPushButton *BtnPricePad = nullptr, *BtnNumberPad = nullptr;
    QComboBox *CmbProducePart = nullptr, *CmbDlProducePart = nullptr;
    QCheckBox *ChkCpPrint = nullptr, *ChkDlPrint = nullptr, *ChkAgio = nullptr,
              *ChkCanGive = nullptr, *ChkGifts = nullptr, *ChkServerMoney = nullptr;
    QPushButton *btnChangNum = nullptr, *btnCancel = nullptr;

    void btnChangNumClick();
    void NumberPadClick(QLineEdit* field);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace korvane
