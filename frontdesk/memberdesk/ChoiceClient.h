// The client picker TFrmCs_ChoiceClient: one list per client group, the groups the
// caller's ChoiceMode allows. The shell opens it by class name through the desk registry
// and reads its outputs as properties. Logic: ChoiceClientLogic.
#pragma once

#include "db/Dataset.h"
#include "ui/LogoForm.h"

class QPushButton;
class QTabWidget;

namespace korvane {

class DbGrid;

class TFrmCs_ChoiceClient : public TFrmPub_UntLogoForm {
    Q_OBJECT
    Q_PROPERTY(QString ChoiceMode MEMBER ChoiceMode)
    Q_PROPERTY(QString ChosenGroup MEMBER ChosenGroup)
    Q_PROPERTY(QString ChosenCode MEMBER ChosenCode)
    Q_PROPERTY(QString ChosenName MEMBER ChosenName)
public:
    explicit TFrmCs_ChoiceClient(AppContext& ctx, QWidget* parent = nullptr);

    QString ChoiceMode;
    QString ChosenGroup, ChosenCode, ChosenName;

    Dataset qryList;
    QTabWidget* pgc = nullptr;
    QList<DbGrid*> grids; // one per tab, in the tabs' order
    QPushButton *btnClient = nullptr, *btnClientCancel = nullptr;

    void PgcChange();
    void btnClientClick();
    void btnClientCancelClick();
    // The group of the tab shown.
    QString activeGroup() const;

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvane
