// The system-parameters window: the venue row, a tab per active business module, the
// kitchen-printing, visual-card and logo tabs.
#pragma once

#include "SystemParamsLogic.h"
#include "ui/RightMain.h"

#include <QHash>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvane {

class FieldBinder;

class TFrmZel_System : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmZel_System(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmZel_System() override;

    config::SystemParamsLogic logic;

    QLineEdit* EdtHotelName = nullptr;
    QTabWidget* pgcMain = nullptr;
    QHash<QString, QWidget*> moduleTabs;    // tbSN, tbMz, ... by module code
    QHash<QString, QTabWidget*> innerPages; // PgcSN, PgcMz, ... by module code
    QWidget* tbLogo = nullptr;
    QLabel* SoftLogoImg = nullptr;
    QLabel* SoftCoverImg = nullptr;
    QPushButton* btnLogoImg = nullptr;
    QPushButton* btnLogo = nullptr;
    QPushButton* btnClearLogoImg = nullptr;
    // Files chosen in the picture dialogs (tests set them in place of the dialogs).
    std::function<QString(const QString& caption)> choosePicture;

    void BtnSaveClick();
    void btnLogoImgClick();
    void btnLogoClick();
    void btnClearLogoImgClick();
    void pgcChange(int index);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QWidget* buildVenueTab();
    QWidget* buildModuleTab(const QString& code);
    QWidget* buildKitchenTab();
    QWidget* buildVisualCardTab();
    QWidget* buildLogoTab();
    FieldBinder* binderFor(const QString& code);
    void showPictures();
    // The picture chosen under `caption`, shown in `preview`; nothing when none or unreadable.
    std::optional<QByteArray> loadPicture(const QString& caption, QLabel* preview);

    QHash<QString, FieldBinder*> m_binders;
    FieldBinder* m_systemBinder = nullptr;
};

} // namespace korvane
