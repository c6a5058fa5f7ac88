// The start and end time dialogs of a timed line: TFrmCY_ChangeStartTime (改起始时间) and
// TFrmCY_ChangeEndTime (改结束时间), a date picker and an "HH:mm" box each. Logic:
// ChangeTimeLogic.
#pragma once

#include "ChangeTimeLogic.h"
#include "ui/LogoForm.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmCY_ChangeTimeBase : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    QString BuyItemLsh;
    bool Saved = false;

    QDateEdit* DtpDate = nullptr;
    QLineEdit* EdtTime = nullptr;
    QLabel* LblHelp = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    void btnOKClick();

protected:
    TFrmCY_ChangeTimeBase(AppContext& ctx, bool end, QWidget* parent);
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChangeTimeLogic m_logic;
    bool m_end;
};

class TFrmCY_ChangeStartTime : public TFrmCY_ChangeTimeBase {
    Q_OBJECT
public:
    explicit TFrmCY_ChangeStartTime(AppContext& ctx, QWidget* parent = nullptr);
};

class TFrmCY_ChangeEndTime : public TFrmCY_ChangeTimeBase {
    Q_OBJECT
public:
    explicit TFrmCY_ChangeEndTime(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace korvane
