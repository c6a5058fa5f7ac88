#include "ChoiceKeyOperator.h"

namespace korvane {

TFrmSys_ChoiceKeyOperator::TFrmSys_ChoiceKeyOperator(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmSys_ChoiceKeyOperator"));
    setWindowTitle(QStringLiteral("选择审核员"));
}

} // namespace korvane
