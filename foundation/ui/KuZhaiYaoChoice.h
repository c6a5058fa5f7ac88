// The subject and summary-phrase picker: a posting subject (mode "km") or a summary
// phrase (mode "zy"), returned as its tree code and text, both empty when the operator
// leaves without choosing.
#pragma once

#include "SubjectPickerLogic.h"
#include "ui/LogoForm.h"

class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class TFrmCW_KuZhaiYaoChoice : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCW_KuZhaiYaoChoice(AppContext& ctx, QWidget* parent = nullptr);

    // Input.
    QString Mode;
    // Output.
    QString ResultID, ResultName;

    QTreeWidget* tvKm = nullptr;
    QTreeWidget* tvZy = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnExit = nullptr;

    void BtnOkClick();
    void BtnExitClick();
    void NodeClick(QTreeWidgetItem* item);

protected:
    void FormShow() override;

private:
    std::unique_ptr<SubjectPickerLogic> m_logic;
    QStackedWidget* m_pages = nullptr;
};

} // namespace korvane
