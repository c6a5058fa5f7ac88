// The member rule window: anonymous discount cards, points and coupon rules, card types
// with their bonus tiers, card-sale commission, member-price items and type discounts.
// What it reads and writes is MemberRulesLogic's.
#pragma once

#include "MemberRulesLogic.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "ui/FieldBinder.h"
#include "ui/RightMain.h"

#include <QHash>

// The widget classes are used here only through pointers, so forward declarations are enough and
// the Qt widget headers stay out of this one.
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvane {

class DbGrid;

class TFrmHY_Other : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmHY_Other(AppContext& ctx, QWidget* parent = nullptr);

    // These must stay declared above logic: members are built in declaration order, and the
    // constructor of logic already sets a database and an update target on each of them.
    // Destruction runs the other way round, so logic goes before the datasets it refers to.
    // qryZsRate has no RuleTab of its own; its rows are saved together with the card type tab.
    Dataset qryConfig, qryYHK, qryJiFen, qryGifts, qryCardType, qryZsRate, qryTcRate,
        qryTypeItem, qryTypeAgio;
    members::MemberRulesLogic logic;

    // The widget pointers start as null, so code that can run before the pages are built has to
    // test them first.
    QTabWidget* pgcRules = nullptr;
    RadioGroup* rgJiFenNorm = nullptr;
    RadioGroup* rgGiftsNorm = nullptr;
    RadioGroup* rgEmpTxTcOne = nullptr;
    QGroupBox* grpJiFen = nullptr;
    QGroupBox* grpGiftsPercent = nullptr;
    QGroupBox* grpGifts = nullptr;
    QGroupBox* grpTypeItem = nullptr;
    QGroupBox* grpTypeAgio = nullptr;
    QComboBox* EdtMokuanID = nullptr;
    QHash<QString, QWidget*> edits; // by object name
    QHash<QString, DbGrid*> grids;  // by object name
    QHash<QString, QPushButton*> buttons;

    // The result selects the dataset that logic appends to or saves, so a wrong mapping would
    // write to another table.
    members::RuleTab currentTab() const;
    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void pgcRulesChange(int index);
    void btnAddItemClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* yhkTab();
    QWidget* jiFenTab();
    QWidget* giftsTab();
    QWidget* cardTypeTab();
    QWidget* tcRateTab();
    QWidget* itemsTab();
    QWidget* agioTab();
    FieldBinder* binderFor(Dataset& ds);
    QLineEdit* edit(FieldBinder* b, const QString& field, bool money, QWidget* parent,
                    int decimals = 2);
    DbGrid* grid(const QString& name, Dataset& ds, const QList<GridColumn>& columns,
                 QWidget* parent);
    QPushButton* button(const QString& name, const QString& caption, QWidget* parent);
    void showRuleBoxes();
    void showTypeCaptions();
    void refreshBinders();

    QList<FieldBinder*> m_binders;
    bool m_closing = false;
};

} // namespace korvane
