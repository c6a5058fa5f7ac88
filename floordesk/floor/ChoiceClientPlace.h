// The delivery place picker TFrmSN_ChoiceClientPlace ("传菜位置"): a place of an area, or a
// typed one, for the current line or for every line of the tag without a place.
#pragma once

#include "ChoiceClientPlaceLogic.h"
#include "ui/LogoForm.h"

class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmSN_ChoiceClientPlace : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSN_ChoiceClientPlace(AppContext& ctx, QWidget* parent = nullptr);

    // Outputs.
    QString Scope = QStringLiteral("CurItem");
    QString Place;

    QPushButton *btnCurrItem = nullptr, *btnHandItem = nullptr, *btnExit = nullptr;
    QLineEdit* EdtClientPlace = nullptr;
    QGroupBox *btnTree = nullptr, *btnPubGroup = nullptr;
    QList<QPushButton*> areaButtons, placeButtons;

    void btnCurrItemClick();
    void btnHandItemClick();
    void btnExitClick();
    void btnTreeChange(const QString& code, const QString& name);
    void placeClick(const QString& name);
    void EdtClientPlaceEnter();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void highlightScope();
    void buildPlaces(const QString& code, const QString& name);

    QGridLayout *m_areas = nullptr, *m_places = nullptr;
};

} // namespace korvane
