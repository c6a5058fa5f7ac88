// The preparation-notes dialog TFrmPub_ChangeItemMemo ("项目做法") of one order line: notes
// picked by type or typed, free or charged. Result "y" after "F12 确定", empty after Esc;
// the caller reloads its lines on "y". Logic: ChangeItemMemoLogic.
#pragma once

#include "ChangeItemMemoLogic.h"
#include "ui/LogoForm.h"

#include <memory>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace korvane {

class TFrmPub_ChangeItemMemo : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_ChangeItemMemo(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs: the module (the program's own is used), the kind ("NorItem") and the line.
    QString MokuanID, ItemKind = QStringLiteral("NorItem"), BuyItemLsh;
    // Set for a line its builder has not written yet: the notes then wait in the logic,
    // which the caller takes after a "y" and writes with the line.
    const QVariantMap* NewLine = nullptr;
    QString Result;

    QPushButton *btnPageMemo = nullptr, *btnPageHand = nullptr;
    QStackedWidget* Pages = nullptr;
    QGroupBox *GroupType = nullptr, *GroupMemo = nullptr;
    QList<QPushButton*> typeButtons, memoButtons;
    QComboBox *CmbIsMoney = nullptr, *CmbIsAgio = nullptr;
    QLineEdit *EdtPrice = nullptr, *EdtMemo = nullptr, *EdtAgioRate = nullptr,
              *EdtLowerAgioRate = nullptr;
    QPushButton *btnAddHand = nullptr, *btnRemoveHand = nullptr;
    QTableWidget* ChosenGrid = nullptr;
    QLabel* LabelItemName = nullptr;
    QPushButton *btnOk = nullptr, *btnDelete = nullptr, *btnExit = nullptr;

    ChangeItemMemoLogic* logic() { return m_logic.get(); }
    std::unique_ptr<ChangeItemMemoLogic> takeLogic() { return std::move(m_logic); }
    void showType(const QString& id, const QString& name);
    void btnAddHandClick();
    void btnRemoveHandClick();
    void btnDeleteClick();
    void btnOkClick();
    void btnExitClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showChosen();
    QString selectedLsh() const;

    std::unique_ptr<ChangeItemMemoLogic> m_logic;
    QGridLayout *m_types = nullptr, *m_memos = nullptr;
    QList<ChosenNote> m_chosen;
};

} // namespace korvane
