// The business modules and functions in use at this venue and the names they go by
// (Sys_BuziType). Rows are only renamed and stopped here, never added or deleted; the
// lists and the save are BusinessTypes'.
#pragma once

#include "BusinessTypes.h"
#include "ui/LogoForm.h"

class QPushButton;

namespace korvane {

class DbGrid;

class TFrmSys_MokuanVersion : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSys_MokuanVersion(AppContext& ctx, QWidget* parent = nullptr);

    static constexpr int NameLength = BusinessTypes::NameLength;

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
    void warnTooLong(const QString& caption);

    BusinessTypes m_types; // after the datasets it is handed
};

} // namespace korvane
