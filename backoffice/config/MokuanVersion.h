// The business modules and functions in use at this venue and the names they go by
// (Sys_BuziType). Rows are only renamed and stopped here, never added or deleted.
#pragma once

#include "ui/LogoForm.h"

class QPushButton;

namespace korvane {

class DbGrid;

class TFrmSys_MokuanVersion : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSys_MokuanVersion(AppContext& ctx, QWidget* parent = nullptr);

    // The longest name the column holds.
    static constexpr int NameLength = 12;

    Dataset qryMokuan;  // modules ('m')
    Dataset qryVersion; // functions ('y', FDSQ, FDPD)
    DbGrid* MuKuaiGrid = nullptr;
    DbGrid* VersionGrid = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnExit = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;
    void BtnSaveClick();
    void BtnExitClick();

private:
    bool nameFits(const QString& name, const QString& caption);
};

} // namespace korvane
