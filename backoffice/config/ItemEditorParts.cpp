/*
 * Runs choosers and the report window as dialogs on the stack: inputs are set as fields, the
 * dialog is executed, and results are copied out before it is destroyed. The print menu takes two
 * calls: modulePrintMenu builds every action hidden, then showActiveModules reveals and names
 * those of the active modules. The module code kept in each action's data links the two.
 */
#include "ItemEditorParts.h"

#include "ItemCatalog.h"
#include "ItemChooser.h"
#include "ui/KuZhaiYaoChoice.h"
#include "report/TFrmRpt_PubReport.h"

#include <QMenu>

namespace korvane::items {

ChosenItem chooseItem(AppContext& ctx, QWidget* parent, const QString& module,
                      const QString& purpose)
{
    TFrmCY_DishChoice chooser(ctx, parent);
    // An empty purpose leaves the chooser's own default in place.
    if (!purpose.isEmpty())
        chooser.Purpose = purpose;
    chooser.MokuanID = module;
    ctx.dialogs().exec(chooser);
    // MokuanID is read back, not echoed from the argument, since it may differ after the dialog
    // has run.
    return {chooser.ItemID, chooser.ItemName, chooser.ItemTypeFlg, chooser.UnitID,
            chooser.MokuanID};
}

std::pair<QString, QString> chooseReportSubject(AppContext& ctx, QWidget* parent)
{
    TFrmCW_KuZhaiYaoChoice picker(ctx, parent);
    picker.Mode = QStringLiteral("km");
    ctx.dialogs().exec(picker);
    return {picker.ResultID, picker.ResultName};
}

QList<GridColumn> bindingColumns(bool withCancel)
{
    CodeItems ops{{QStringLiteral("赠送"), QStringLiteral("Give")}};
    // Added between the other two so the pick list keeps its order: 赠送, 减少, 销售.
    if (withCancel)
        ops << CodeItem{QStringLiteral("减少"), QStringLiteral("Cancel")};
    ops << CodeItem{QStringLiteral("销售"), QStringLiteral("Sale")};
    return {{QStringLiteral("BindItemID"), QStringLiteral("项目编码")},
            {QStringLiteral("BindItemName"), QStringLiteral("项目名称")},
            {QStringLiteral("UnitID"), QStringLiteral("单位")},
            {QStringLiteral("BindNumber"), QStringLiteral("数量"), GridColumn::Money, false},
            {QStringLiteral("BindOpFlag"), QStringLiteral("绑定操作"), GridColumn::Pick, false, 2,
             ops}};
}

void showReport(AppContext& ctx, QWidget* parent, const QString& code, const QString& key)
{
    TFrmRpt_PubReport report(ctx, parent);
    report.ReportCode = code;
    report.ReportKey = key;
    ctx.dialogs().exec(report);
}

QMenu* modulePrintMenu(QWidget* owner, const std::function<void(const QString& module)>& print)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("PrintMenu"));
    for (const char* code : {"CY", "HT", "YH", "QP", "SN", "MZ", "JSF", "DT", "XMB", "KF"}) {
        QAction* a = menu->addAction(QString::fromLatin1(code));
        a->setObjectName(QStringLiteral("mnuPrint") + QString::fromLatin1(code));
        // The code lives in the data because showActiveModules replaces the text with the module's
        // name.
        a->setData(QString::fromLatin1(code));
        a->setVisible(false);
        QObject::connect(a, &QAction::triggered, owner,
                         [print, a] { print(a->data().toString()); });
    }
    return menu;
}

void showActiveModules(Db& db, QMenu* menu)
{
    // Matches by code, so an active module without an action is skipped; nothing is hidden again
    // here.
    for (const auto& [code, name] : activeModules(db))
        for (QAction* a : menu->actions())
            if (a->data().toString() == code) {
                a->setVisible(true);
                a->setText(name);
            }
}

} // namespace korvane::items
