// The consumption check of a hand-tag (TFrmOv_XiaoFeiChaDan): a tag is looked up, the
// tree shows the tags of its bill, four pages show the lines, payments, rentals and leave
// words of the chosen tag or the whole bill with a summary line, and a line can be
// cancelled, given or have its gift taken back. The floor opens it with no tag; the
// counters give a bill, a tag and perhaps the mode "VIEW", which hides the three actions.
#pragma once

#include "XiaoFeiChaDanLogic.h"
#include "db/Dataset.h"
#include "ui/LogoForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class TFrmOv_XiaoFeiChaDan : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmOv_XiaoFeiChaDan(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs.
    QString KTSN;
    QString RoomDetailSN; // a tag, or XiaoFeiChaDanLogic::WholeBill
    QString Mode;
    // Output: "y" when a line was changed.
    QString Changed = QStringLiteral("n");

    Dataset qryItem, qryCheck, qryRent, qryWord;

    QPushButton* Label1 = nullptr; // "锁牌号", opens the number pad
    QLineEdit* EdtOpenHand = nullptr;
    QWidget* RightPanel = nullptr;
    QPushButton *btnGiveItem = nullptr, *btnDelItem = nullptr, *btnCancelGive = nullptr,
                *btnClose = nullptr;
    QTreeWidget* tv = nullptr;
    QTabWidget* Pages = nullptr;
    QTableView *ItemGrid = nullptr, *CheckGrid = nullptr, *RentGrid = nullptr,
               *WordGrid = nullptr;
    QLabel* SummaryPanel = nullptr;

    XiaoFeiChaDanLogic& logic() { return m_logic; }
    ConsumptionSummary summary() const { return m_summary; }

    void FindOpenTag();
    void BuildBillTagTree();
    void LoadTagConsumption();
    void Label1Click();
    void tvChange(QTreeWidgetItem* node);
    void btnDelItemClick();
    void btnGiveItemClick();
    void btnCancelGiveClick();
    void btnCloseClick() { close(); }

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString currentLineKey();
    void act(EditOutcome (XiaoFeiChaDanLogic::*action)(const QString&));

    XiaoFeiChaDanLogic m_logic;
    ConsumptionSummary m_summary;
    bool m_building = false;
};

} // namespace korvane
