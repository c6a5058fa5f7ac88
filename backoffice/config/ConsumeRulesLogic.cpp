/*
 * Keeps the MZ settings row and three item lists that share the table CY_ConsumeRule and differ
 * only by RuleTypeID. The constructor sets the update targets, open() loads the rows, addItem()
 * leaves a new row in edit, and save() posts what is being edited once checkSave() passes. The
 * datasets belong to the caller and must outlive this object.
 */
#include "ConsumeRulesLogic.h"

#include "services/DataServices.h"

namespace korvane {

ConsumeRulesLogic::ConsumeRulesLogic(Db& db, Dataset& config, Dataset& give, Dataset& giveItem,
                                     Dataset& addItem)
    : qryConfig(config), m_db(db), m_give(give), m_giveItem(giveItem), m_addItem(addItem)
{
    qryConfig.setDb(&db);
    qryConfig.setUpdateTarget(QStringLiteral("CY_Config"), {QStringLiteral("MokuanID")});
    for (Dataset* ds : {&m_give, &m_giveItem, &m_addItem}) {
        ds->setDb(&db);
        ds->setUpdateTarget(QStringLiteral("CY_ConsumeRule"), {QStringLiteral("RuleLsh")});
    }
}

Dataset& ConsumeRulesLogic::list(const QString& ruleType)
{
    if (ruleType == u"GiveTeJia")
        return m_give;
    if (ruleType == u"GiveTeJiaItem")
        return m_giveItem;
    // Any other text lands here too, so a misspelt type gives the AddItemTime list, not an error.
    return m_addItem;
}

void ConsumeRulesLogic::open()
{
    qryConfig.open(QStringLiteral("SELECT * FROM CY_Config WHERE MokuanID = 'MZ'"));
    for (const char* type : {"GiveTeJia", "GiveTeJiaItem", "AddItemTime"})
        list(QString::fromLatin1(type))
            .open(QStringLiteral("SELECT * FROM CY_ConsumeRule WHERE RuleTypeID = :t AND"
                                 " MokuanID = 'MZ' ORDER BY RuleLsh"),
                  {{QStringLiteral("t"), QString::fromLatin1(type)}});
}

void ConsumeRulesLogic::close()
{
    // Rows still in edit are cancelled before closing, so unsaved list changes are discarded.
    for (Dataset* ds : {&m_give, &m_giveItem, &m_addItem}) {
        if (ds->isEditing())
            ds->cancel();
        ds->close();
    }
    qryConfig.close();
}

void ConsumeRulesLogic::addItem(const QString& ruleType, const QString& code, const QString& name,
                                const QString& kind, const QString& unit)
{
    if (code.isEmpty())
        return;
    Dataset& ds = list(ruleType);
    ds.append();
    ds.setValue(QStringLiteral("RuleTypeID"), ruleType);
    ds.setValue(QStringLiteral("MokuanID"), QStringLiteral("MZ"));
    ds.setValue(QStringLiteral("ItemCode"), code);
    ds.setValue(QStringLiteral("ItemName"), name);
    ds.setValue(QStringLiteral("ItemTypeFlag"), kind);
    ds.setValue(QStringLiteral("UnitID"), unit);
    // A new item starts as one unit at price 0.
    ds.setValue(QStringLiteral("Number"), 1);
    ds.setValue(QStringLiteral("Price"), 0);
    const bool add = ruleType == u"AddItemTime";
    // "GiveTeJiaItem" gives "ZS" with "all", "AddItemTime" gives "Add" with "所有", and "GiveTeJia"
    // gives empty text with "all".
    ds.setValue(QStringLiteral("OpFlag"), ruleType == u"GiveTeJiaItem" ? QStringLiteral("ZS")
                                          : add                        ? QStringLiteral("Add")
                                                                       : QStringLiteral(""));
    ds.setValue(QStringLiteral("HandTypeID"), add ? QStringLiteral("所有") : QStringLiteral("all"));
}

QString ConsumeRulesLogic::checkSave() const
{
    // Without an MZ row there are no switches to test, so nothing is refused.
    if (qryConfig.isEmpty())
        return {};
    if (qryConfig.text(QStringLiteral("isUseRuleGiveTeJia")) == u"y") {
        if (m_giveItem.isEmpty())
            return QStringLiteral("特价/赠送项目不能为空!");
        // A null and an amount of 0 are both refused; 0.01 passes.
        if (qryConfig.isNull(QStringLiteral("RuleGiveTeJiaMoney")) ||
            qryConfig.money(QStringLiteral("RuleGiveTeJiaMoney")) <= Money())
            return QStringLiteral("请输入项目消费金额!");
    }
    if (qryConfig.text(QStringLiteral("isUseRuleAddItemTime")) == u"y") {
        if (m_addItem.isEmpty())
            return QStringLiteral("自动加收项目不能为空!");
        if (qryConfig.isNull(QStringLiteral("RuleAddItemHour")) ||
            qryConfig.integer(QStringLiteral("RuleAddItemHour")) <= 0)
            return QStringLiteral("请输入消费小时数!");
    }
    return {};
}

QString ConsumeRulesLogic::save()
{
    if (const QString refusal = checkSave(); !refusal.isEmpty())
        return refusal;
    try {
        // The settings row goes last: when posting a list raises, the loop ends before the
        // switches are written.
        for (Dataset* ds : {&m_give, &m_giveItem, &m_addItem, &qryConfig})
            if (ds->isEditing())
                ds->post();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving the consumption rules"), e);
        return QStringLiteral("保存失败!");
    }
    return QStringLiteral("保存成功!");
}

} // namespace korvane
