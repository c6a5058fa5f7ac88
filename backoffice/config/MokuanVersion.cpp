/*
 * Shows two grids side by side, one on the module list and one on the function list, where names
 * are edited and entries marked stopped. Both datasets are handed to m_types, which opens them on
 * show, closes them on close and writes them on save. Name length is tested twice against the same
 * limit: in the grids' cell validators, and again over both lists just before saving. Either test
 * ends in the same warning.
 */
#include "MokuanVersion.h"

#include "services/DataServices.h"
#include "ui/DbGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Both grids' column lists and both validators compare against this one name, so the length check
// cannot drift from the column it guards.
const QString kBuziTypeName = QStringLiteral("BuziTypeName");

// Adding the grid to the box's layout makes the box its parent, in place of the form it was
// created on.
QGroupBox* gridBox(QWidget* parent, const QString& title, QWidget* grid)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(grid);
    return box;
}

} // namespace

TFrmSys_MokuanVersion::TFrmSys_MokuanVersion(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryMokuan(&ctx.branch()), qryVersion(&ctx.branch()),
      m_types(qryMokuan, qryVersion)
{
    setObjectName(QStringLiteral("TFrmSys_MokuanVersion"));
    setWindowTitle(QStringLiteral("营业场所"));
    resize(720, 460);

    // The constructor's parameter hides the ctx() method, so the lambda has to reach it through
    // this.
    auto reportError = [this](const QString& message) { this->ctx().prompt().error(message); };

    MuKuaiGrid = new DbGrid(this);
    MuKuaiGrid->setObjectName(QStringLiteral("MuKuaiGrid"));
    MuKuaiGrid->setErrorHandler(reportError);
    // Only the name column is tested; a change of the stop mark passes straight through. A refusal
    // has already been explained to the user by nameFits.
    MuKuaiGrid->setCellValidator([this](const QString& field, const QVariant& value) {
        return field != kBuziTypeName || nameFits(value.toString(), QStringLiteral("场所名称"));
    });
    MuKuaiGrid->setDataset(
        &qryMokuan,
        {{QStringLiteral("BusinessType"), QStringLiteral("场所代号")},
         {kBuziTypeName, QStringLiteral("场所名称"), GridColumn::Text, false},
         {QStringLiteral("isStop"), QStringLiteral("是否停用"), GridColumn::Check, false}});

    VersionGrid = new DbGrid(this);
    VersionGrid->setObjectName(QStringLiteral("VersionGrid"));
    VersionGrid->setErrorHandler(reportError);
    VersionGrid->setCellValidator([this](const QString& field, const QVariant& value) {
        return field != kBuziTypeName || nameFits(value.toString(), QStringLiteral("业务类型"));
    });
    VersionGrid->setDataset(
        &qryVersion,
        {{kBuziTypeName, QStringLiteral("业务类型"), GridColumn::Text, false},
         {QStringLiteral("isStop"), QStringLiteral("是否停用"), GridColumn::Check, false}});
    for (DbGrid* g : {MuKuaiGrid, VersionGrid})
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    BtnSave = new QPushButton(QStringLiteral("保存"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    // An auto-default button in a dialog answers the Enter key; turned off, Enter pressed in a
    // cell cannot save or leave.
    BtnSave->setAutoDefault(false);
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setAutoDefault(false);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });

    auto* grids = new QHBoxLayout;
    grids->addWidget(gridBox(this, QStringLiteral("营业场所"), MuKuaiGrid), 3);
    grids->addWidget(gridBox(this, QStringLiteral("业务类型"), VersionGrid), 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
}

void TFrmSys_MokuanVersion::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    m_types.open();
}

void TFrmSys_MokuanVersion::FormClose()
{
    m_types.close();
    TFrmPub_UntLogoForm::FormClose();
}

// Silent when the name fits; otherwise warns with the caption of the column concerned and returns
// false, which the grids take as a refusal.
bool TFrmSys_MokuanVersion::nameFits(const QString& name, const QString& caption)
{
    if (BusinessTypes::nameFits(name))
        return true;
    warnTooLong(caption);
    return false;
}

void TFrmSys_MokuanVersion::warnTooLong(const QString& caption)
{
    ctx().prompt().warn(QStringLiteral("%1最多%2个字,请改短!").arg(caption).arg(NameLength));
}

void TFrmSys_MokuanVersion::BtnSaveClick()
{
    // The grids refuse long names as they are typed; this catches any set another way.
    const QString tooLong = m_types.tooLongNameCaption();
    // An empty caption means that no name is too long. Otherwise the method leaves before the
    // save.
    if (!tooLong.isEmpty()) {
        warnTooLong(tooLong);
        return;
    }
    try {
        m_types.save();
    } catch (const DbError& e) {
        // The database error goes to the log only; the user is told just that saving failed.
        LogCaughtError(QStringLiteral("saving the business modules"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmSys_MokuanVersion::BtnExitClick()
{
    close();
}

} // namespace korvane
