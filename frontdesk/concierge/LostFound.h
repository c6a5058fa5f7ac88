// Lost and found: the register TFrmOv_LostWpGL and the case editor TFrmOv_LostWpDetail
// over the register's own rows. Logic: LostFound.
#pragma once

#include "LostFoundLogic.h"
#include "RegisterWindows.h"

namespace korvane {

// Owns the dataset and the LostFound working on it, and lends that LostFound to the editor, so
// both windows share the rows and the current position.
class TFrmOv_LostWpGL : public TFrmOv_RegisterList {
    Q_OBJECT
public:
    explicit TFrmOv_LostWpGL(AppContext& ctx, QWidget* parent = nullptr);

    // Must stay declared before m_cases: m_cases connects to this dataset when constructed and
    // disconnects from it when destroyed, so the dataset has to exist first and go last.
    Dataset qryLost;
    QComboBox *CbxKind = nullptr, *CbxStatus = nullptr;
    QCheckBox *ChkCreateDate = nullptr, *ChkClaimDate = nullptr;
    QDateEdit *DtpCreateFrom = nullptr, *DtpCreateTo = nullptr, *DtpClaimFrom = nullptr,
              *DtpClaimTo = nullptr;
    QLineEdit *EdtSwOperator = nullptr, *EdtRlOperator = nullptr, *EdtRlAuditor = nullptr,
              *EdtClOperator = nullptr, *EdtSwTitle = nullptr;

    LostFound& cases() { return m_cases; }
    LostFound::Filter filter() const;

    void BtnAppendClick() override;
    void BtnEditClick() override;
    void BtnSearchOkClick() override;

protected:
    void FormShow() override;
    QString printTitle() const override { return QStringLiteral("失(拾)物管理明细表"); }

private:
    LostFound m_cases;
};

// Edits the current row of the LostFound it is given; it opens no dataset of its own.
class TFrmOv_LostWpDetail : public TFrmOv_RegisterEditor {
    Q_OBJECT
public:
    TFrmOv_LostWpDetail(AppContext& ctx, LostFound& cases, QWidget* parent = nullptr);

    QPushButton *BtnClaim = nullptr, *BtnVoid = nullptr;
    QLineEdit *EdtSWDH = nullptr, *EdtStatus = nullptr, *EdtSwTitle = nullptr;
    QComboBox *CbxSwLxID = nullptr, *CbxSwPaperLX = nullptr, *CbxRlPaperLx = nullptr;

    void BtnSaveClick();
    void BtnDeleteClick();
    void BtnClaimClick();
    void BtnVoidClick();

protected:
    void FormShow() override;
    void startRecord() override;
    void showState() override;

private:
    // Returns true when the move was stored, which is also when the window closes.
    bool finish(const RegisterBook::Result& result, const QString& fail);
    // Belongs to the register window and must outlive this editor.
    LostFound& m_cases;
};

} // namespace korvane
