#include "SystemParamsLogic.h"

#include "ConfigRows.h"

namespace korvane::config {

namespace {

const QString kMokuanID = QStringLiteral("MokuanID");
const QStringList kIntegerKeys = {QStringLiteral("isCardUseLimitTimes"),
                                  QStringLiteral("CardLastDays"), QStringLiteral("CardEndDateDays"),
                                  QStringLiteral("PdaPrintTime")};
const QStringList kNumberKeys = {QStringLiteral("CardMoneyLimitHintCash"),
                                 QStringLiteral("CardJiFenNumber")};

} // namespace

const QStringList& moduleRowCodes()
{
    static const QStringList codes = {"SN", "MZ", "CY", "HT", "YH", "QP", "XMB", "KF", "JSF", "DT"};
    return codes;
}

const QStringList& tabModuleCodes()
{
    static const QStringList codes = {"SN", "MZ", "QP", "CY", "YH", "HT", "XMB", "JSF", "DT"};
    return codes;
}

const QStringList& venueCopyTargets()
{
    static const QStringList codes = {"SN", "MZ", "HT", "YH", "QP", "KF", "XMB", "DT", "JSF"};
    return codes;
}

const QStringList& venueWideKeys()
{
    static const QStringList keys = [] {
        QStringList k = {"isCardUseLimit",
                         "isCardUseLimitTimes",
                         "isCardMoneyLimitHint",
                         "CardMoneyLimitHintCash",
                         "isCardLastHint",
                         "CardLastDays",
                         "isCardEndDateHint",
                         "CardEndDateDays",
                         "isCardJiFenHint",
                         "CardJiFenNumber",
                         "isBillFormat",
                         "isPrintToCF",
                         "isOnBill",
                         "isPrintItemSet",
                         "isPrintByCancel",
                         "isPrintToDL",
                         "PdaPrintTime",
                         "isCpPrintPrice",
                         "isDlPrintPrice",
                         "isToDeskCpPrint",
                         "isToDeskDlPrint",
                         "isVisualCard",
                         "VisualCardCom"};
        for (int i = 1; i <= 10; ++i)
            k << QStringLiteral("CardFoot%1").arg(i);
        return k;
    }();
    return keys;
}

SystemParamsLogic::SystemParamsLogic(Db& db) : qrySystem(&db), m_db(db)
{
    qrySystem.setUpdateTarget(QStringLiteral("Sys_System"), {kMokuanID});
    for (const QString& code : moduleRowCodes()) {
        auto ds = std::make_shared<Dataset>(&db);
        ds->setUpdateTarget(QStringLiteral("CY_Config"), {kMokuanID});
        m_config.insert(code, ds);
    }
}

Dataset& SystemParamsLogic::config(const QString& code)
{
    return *m_config.value(code);
}

void SystemParamsLogic::open()
{
    m_newLogo.clear();
    m_newCover.clear();
    qrySystem.open(QStringLiteral("SELECT * FROM Sys_System WHERE MokuanID = 'CY'"));
    if (qrySystem.isEmpty()) {
        qrySystem.append();
        qrySystem.setValue(kMokuanID, QStringLiteral("CY"));
    }
    for (const QString& code : moduleRowCodes()) {
        Dataset& ds = config(code);
        ds.open(QStringLiteral("SELECT * FROM CY_Config WHERE MokuanID = :m"),
                {{QStringLiteral("m"), code}});
        if (ds.isEmpty()) {
            ds.append();
            ds.setValue(kMokuanID, code);
        }
    }
}

void SystemParamsLogic::close()
{
    qrySystem.close();
    for (const QString& code : moduleRowCodes())
        config(code).close();
}

void SystemParamsLogic::putInEdit(Dataset& ds)
{
    if (!ds.isEditing())
        ds.edit();
}

std::optional<QString>
SystemParamsLogic::checkBusinessDays(const QList<QPair<QString, QString>>& visibleTabs)
{
    for (const auto& [code, caption] : visibleTabs) {
        Dataset& ds = config(code);
        const struct {
            const char* field;
            const char* message;
        } checks[] = {{"DayStartTime", "营业日开始时间设置不正确!"},
                      {"DayEndTime", "营业日结束时间设置不正确!"}};
        for (const auto& c : checks) {
            const QString field = QString::fromLatin1(c.field);
            const auto time = readTimeOfDay(ds.text(field));
            if (!time)
                return caption + QString::fromUtf8(c.message);
            if (*time != ds.text(field)) {
                putInEdit(ds);
                ds.setValue(field, *time);
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> SystemParamsLogic::checkVenueName() const
{
    if (qrySystem.text(QStringLiteral("HotelName")).trimmed().isEmpty())
        return QStringLiteral("注册公司名称不能为空!");
    return std::nullopt;
}

void SystemParamsLogic::clearCover()
{
    for (const QString& code : tabModuleCodes()) {
        Dataset& ds = config(code);
        putInEdit(ds);
        ds.setValue(QStringLiteral("SoftCoverImg"), QVariant(QMetaType::fromType<QByteArray>()));
    }
}

void SystemParamsLogic::save()
{
    putInEdit(qrySystem);
    for (const QString& code : moduleRowCodes())
        putInEdit(config(code));
    for (const QString& code : tabModuleCodes()) {
        Dataset& ds = config(code);
        if (!m_newLogo.isEmpty())
            ds.setValue(QStringLiteral("SoftLogoImg"), m_newLogo);
        if (!m_newCover.isEmpty())
            ds.setValue(QStringLiteral("SoftCoverImg"), m_newCover);
    }
    Dataset& cy = config(QStringLiteral("CY"));
    for (const QString& code : venueCopyTargets()) {
        Dataset& ds = config(code);
        for (const QString& key : venueWideKeys()) {
            const QVariant v = cy.value(key);
            if (kIntegerKeys.contains(key))
                ds.setValue(key, v.isNull() ? 0 : v.toInt());
            else if (kNumberKeys.contains(key))
                ds.setValue(key, QVariant::fromValue(Money::fromVariant(v)));
            else
                ds.setValue(key, v.toString());
        }
        ds.setValue(QStringLiteral("isPrintWithDl"), QStringLiteral("y"));
    }

    {
        Db::Transaction tx(m_db);
        writeCurrentRow(m_db, QStringLiteral("Sys_System"), kMokuanID, qrySystem);
        for (const QString& code : {"SN", "MZ", "CY", "HT", "YH", "QP", "KF", "XMB", "DT", "JSF"})
            writeCurrentRow(m_db, QStringLiteral("CY_Config"), kMokuanID, config(code));
        tx.commit();
    }
    // Written: the rows are read back, so what the window shows is what is stored.
    m_newLogo.clear();
    m_newCover.clear();
    qrySystem.cancel();
    qrySystem.open();
    for (const QString& code : moduleRowCodes()) {
        config(code).cancel();
        config(code).open();
    }
}

} // namespace korvane::config
