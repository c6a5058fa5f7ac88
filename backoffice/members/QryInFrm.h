// The card analysis dialog (TFrmHY_QryInFrm, "卡类分析"): shows the condition page its
// caller names and returns the statement with its bound values (CardQuery).
#pragma once

#include "CardQuery.h"
#include "ui/QryWin.h"

#include <QHash>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class RadioGroup;

class TFrmHY_QryInFrm : public TFrmPub_UntQryWin {
    Q_OBJECT
public:
    explicit TFrmHY_QryInFrm(AppContext& ctx, QWidget* parent = nullptr);

    // Input: Member, GuaZhang, JiFenCard, JiCiCard, tbHYFX, AddMoney, EmpCardFx.
    QString PageKey;
    // Outputs.
    members::BuiltQuery ResultQuery;
    QString ResultStartDate, ResultEndDate, ResultHotelID;

    // Builds the shown page's query; false (with a message) when a condition names nothing.
    bool BuildQuery();
    void BtnSaveClick();

    struct Page {
        QWidget* sheet = nullptr;
        QDateEdit *start = nullptr, *end = nullptr;
        QLineEdit *card = nullptr, *name = nullptr, *handler = nullptr;
        QComboBox *hotel = nullptr, *cardType = nullptr;
        RadioGroup *state = nullptr, *branchRule = nullptr, *kind = nullptr, *operation = nullptr;
        QPushButton* query = nullptr;
    };
    Page page(const QString& key) const { return m_pages.value(key); }

protected:
    void FormShow() override;

private:
    void addPage(const QString& key, const QString& title);

    QHash<QString, Page> m_pages;
};

} // namespace korvane
