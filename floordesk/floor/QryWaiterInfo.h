// The technician analysis dialog TFrmJs_QryWaiterInfo ("技师分析"): shows the page of the
// kind its caller names and builds that page's statement with its header texts and
// ranking kind (WaiterQueryLogic).
#pragma once

#include "WaiterQueryLogic.h"
#include "ui/QryWin.h"

#include <QHash>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class RadioGroup;

class TFrmJs_QryWaiterInfo : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    explicit TFrmJs_QryWaiterInfo(AppContext& ctx, QWidget* parent = nullptr);

    // Input: one of the page keys (WaiterQueryPages).
    QString Kind;
    // Outputs, as last built.
    floor::WaiterStatement Statement;
    QString LeftHeader, RightHeader, RankingKind = QStringLiteral("0");

    struct Page {
        QWidget* sheet = nullptr;
        QDateEdit *start = nullptr, *end = nullptr;
        QLineEdit *waiter = nullptr, *admin = nullptr, *taker = nullptr, *item = nullptr;
        QComboBox *shift = nullptr, *group = nullptr, *employeType = nullptr, *leaveType = nullptr;
        RadioGroup *dateBasis = nullptr, *settlement = nullptr, *ranking = nullptr, *dispatchBy = nullptr,
                   *handled = nullptr;
        QPushButton* query = nullptr;
    };
    Page page(const QString& key) const { return m_pages.value(key); }

    // Builds the shown page's statement into the outputs.
    void BuildStatement();
    void BtnSaveClick();

protected:
    void FormShow() override;

private:
    void addPage(const QString& key, const QString& caption);
    QHash<QString, Page> m_pages;
};

} // namespace korvane
