#include "TesterSettings.h"

#include "app/StoredSecret.h"
#include "db/ErrorLog.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcDoorTester, "korvane.doortester")

namespace korvane::doortester {

namespace {
const QString kCards = QStringLiteral("Card");
}

bool isSixDigits(const QString& text)
{
    return text.size() == 6 &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QList<ListedCard> readCardsIni(const IniFile& ini, const QString& keyFile)
{
    QList<ListedCard> out;
    bool ok = false;
    int count =
        ini.readString(QStringLiteral("Count"), QStringLiteral("Count"), QStringLiteral("-1"))
            .trimmed()
            .toInt(&ok);
    if (!ok || count < 0)
        return out;
    if (count > kMaxListedCards) {
        qCWarning(lcDoorTester, "Cards.Ini lists %d cards; only the first %d are read", count,
                  kMaxListedCards);
        count = kMaxListedCards;
    }
    for (int n = 1; n <= count; ++n) {
        const QString card = ini.readString(kCards, QStringLiteral("Card%1").arg(n)).trimmed();
        if (card == u"0")
            continue;
        const quint64 number = card.toULongLong(&ok);
        if (!ok || number < 1 || number > kMaxCard || card.size() > 10) {
            qCWarning(lcDoorTester, "Cards.Ini Card%d skipped: %s is no card number", n,
                      qPrintable(card.left(20)));
            continue;
        }
        const QString password = secrets::unprotect(
            ini.readString(kCards, QStringLiteral("Password%1").arg(n)).trimmed(), keyFile);
        if (!isSixDigits(password)) {
            qCWarning(lcDoorTester, "Cards.Ini Card%d skipped: its password is not six digits", n);
            continue;
        }
        const QString use =
            ini.readString(kCards, QStringLiteral("UsePassword%1").arg(n)).trimmed();
        out.append({QString::number(number), password, use == u"1"});
    }
    return out;
}

void writeCardsIni(IniFile& ini, const QString& keyFile, const QList<ListedCard>& cards)
{
    QList<QPair<QString, QString>> values;
    for (int i = 0; i < cards.size(); ++i) {
        const int n = i + 1;
        values.append({QStringLiteral("Card%1").arg(n), cards[i].card});
        values.append(
            {QStringLiteral("Password%1").arg(n), secrets::protect(cards[i].password, keyFile)});
        values.append({QStringLiteral("UsePassword%1").arg(n),
                       cards[i].usePassword ? QStringLiteral("1") : QStringLiteral("0")});
    }
    if (!values.isEmpty())
        ini.writeStrings(kCards, values);
    ini.writeString(QStringLiteral("Count"), QStringLiteral("Count"),
                    QString::number(cards.size()));
}

QString readExtraPassword(const IniFile& program, const QString& keyFile)
{
    const QString stored =
        program.readString(QStringLiteral("System"), QStringLiteral("ExtraPassword")).trimmed();
    if (stored.isEmpty())
        return {};
    const QString plain = secrets::unprotect(stored, keyFile);
    if (!isSixDigits(plain)) {
        qCWarning(lcDoorTester,
                  "program.Ini [System] ExtraPassword is not six digits (or its key is missing)");
        return {};
    }
    return plain;
}

void writeExtraPassword(IniFile& program, const QString& keyFile, const QString& password)
{
    program.writeString(QStringLiteral("System"), QStringLiteral("ExtraPassword"),
                        secrets::protect(password, keyFile));
}

void protectPlainExtraPassword(IniFile& program, const QString& keyFile)
{
    const QString stored =
        program.readString(QStringLiteral("System"), QStringLiteral("ExtraPassword")).trimmed();
    if (stored.isEmpty() || secrets::isProtected(stored))
        return;
    try {
        writeExtraPassword(program, keyFile, stored);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("protecting the extra password in program.Ini"), e);
    }
}

} // namespace korvane::doortester
