// The empty-tag dialog TFrmSN_KongHand (空牌与反空牌) and the business monitor
// TFrmSN_KongPaiDetail (空牌*超额监控) of the cashier window. Logic: EmptyTagLogic,
// BusinessMonitorLogic.
#pragma once

#include "EmptyTagLogic.h"
#include "ui/LogoForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace korvane {

class DbGrid;

class TFrmSN_KongHand : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_KongHand(AppContext& ctx, QWidget* parent = nullptr);

    // "y" after a change, "n" after Esc.
    QString Result = QStringLiteral("n");

    QLineEdit* EdtHand = nullptr;
    QPushButton *LabHand = nullptr, *BtnKong = nullptr, *BtnFanKong = nullptr, *BtnExit = nullptr;

    void LabHandClick();
    void BtnKongClick();
    void BtnFanKongClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A check that answers why the tag may not change, then the change, which answers why
    // it did not happen; both empty when all went well.
    using TagStep = QString (EmptyTagLogic::*)(const QString&);
    void changeTag(TagStep check, TagStep change, const QString& question, const QString& what,
                   const QString& failed);
    EmptyTagLogic m_logic;
};

class TFrmSN_KongPaiDetail : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_KongPaiDetail(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryKongPai;
    Dataset qryNoService;

    QTabWidget* pgc = nullptr;
    DbGrid* GridKongPai = nullptr;
    QTableWidget* GridOverMoney = nullptr;
    DbGrid* GridNoService = nullptr;
    QTableWidget* GridTimeLeft = nullptr;
    QPushButton* BtnExit = nullptr;

    // Reads the list of the selected tab again.
    void pgcChange(int index);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BusinessMonitorLogic m_logic;
};

} // namespace korvane
