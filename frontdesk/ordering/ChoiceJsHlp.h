// The technician choice TFrmSN_ChoiceJsHlp ("请选择技师"): puts a technician with a shift
// kind on one service line. Logic: ChoiceJsHlpLogic.
//
// How a caller uses it:
//
//     QVariantMap line = ...;  // the CY_BuyDish row, column -> value (any case of the
//                              // names; a new line as the order-line builder makes it)
//     TFrmSN_ChoiceJsHlp dlg(ctx, line, QStringLiteral("y"), this); // 'y' front desk,
//                              // 'n' / empty: dispatch now through the rotation
//     ctx.dialogs().exec(dlg);
//     if (dlg.Result == u"y") {
//         // the line is edited in place; nothing is written yet
//         dlg.CommitWithLine([&] { post the line from `line` });
//     }
//
// CommitWithLine opens a Db::Transaction on the branch connection (joining one the caller
// already holds), runs the pending writes (rotation rows, shift-card charges, the change
// log), calls the caller's post, commits, and then prints the dispatch slip when one is
// due. A caller that manages its own transaction calls ApplyWrites() inside it and
// PrintSlips() after its commit. Without the commit nothing of the choice is kept.
// With the dispatch flag 'y' (front-desk ordering) there are no pending writes: only the
// line changes. Result 'y' also after "* 稍后选" (the line keeps no technician), 'n' after
// "Esc 放弃", empty when closed otherwise.
//
// Approvals go through RequestKeyAudit (kind "PaiZhong"); tests answer
// "TFrmSys_CardAuditLogin" or "TFrmSys_ChoiceKeyOperator". The change-of-technician
// reason is asked in the box "TFrmSN_ChangeWaiterReason" (see ReasonAsker), whose offered
// "客人要求换技师" is kept when the box is left.
#pragma once

#include "ChoiceJsHlpLogic.h"
#include "db/Dataset.h"
#include "devices/TicketPrinter.h"
#include "frontdesk/rotation/WaiterRotation.h"
#include "ui/LogoForm.h"

#include <QVariantMap>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;

// The five kinds' keys F1..F5 and buttons (given in that order), as the dispatch windows
// share them; the kind is empty for any other key.
QString shiftKindOfKey(int key);
void checkShiftButton(const QList<QPushButton*>& buttons, const QString& kind);

class TFrmSN_ChoiceJsHlp : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    TFrmSN_ChoiceJsHlp(AppContext& ctx, QVariantMap& line, const QString& dispatchFlag = {},
                       QWidget* parent = nullptr);

    QString Result;
    QString ShiftKind = QStringLiteral("轮钟");
    QString AdminCode, AdminName;
    QString CurrentGroupID, CurrentGroupName;

    // The change-of-technician reason; default: a text box offering "客人要求换技师".
    std::function<QString()> ReasonAsker;
    // The slip printer; the system printer unless a test or the program sets one.
    TicketPrinter* Printer = nullptr;

    // Pending writes in the caller's transaction, the slip after its commit.
    void ApplyWrites();
    void PrintSlips();
    void CommitWithLine(const std::function<void()>& postLine);

    Dataset qryWaiter;
    QTreeWidget* Tv = nullptr;
    QGroupBox* boxShift = nullptr;
    QGroupBox* boxGroup = nullptr;
    DbGrid* NoAlertGrid = nullptr;
    QPushButton *btnLunZhong = nullptr, *btnDianZhong = nullptr, *btnTiaoPai = nullptr,
                *btnLiuPai = nullptr, *btnCallZhong = nullptr;
    QPushButton *btnChoiceAdminor = nullptr, *btnBbWaiter = nullptr, *btnSHX = nullptr,
                *btnOk = nullptr, *BtnExit = nullptr, *LabelWaiter = nullptr;
    QLineEdit* EdtWaiterID = nullptr;
    QLineEdit* EdtAdminor = nullptr;

    void setShiftKind(const QString& kind);
    void btnChoiceAdminorClick();
    void btnOkClick();
    void NoAlertGridDblClick();
    void NoAlertGridCellClick();
    void LabelWaiterClick();
    void TvChange(QTreeWidgetItem* item);
    void btnBbWaiterClick();
    void btnSHXClick();
    void BtnExitClick();
    void loadList();
    ChoiceJsHlpLogic& logic() { return m_logic; }

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVariantMap& m_line;
    QString m_flag;
    SystemTicketPrinter m_systemPrinter;
    WaiterRotation m_engine;
    ChoiceJsHlpLogic m_logic;
};

} // namespace korvane
