/*
 * Reads and writes the card list and the extra password, keeping passwords protected in the files
 * and clear only in memory. Cards go through readCardsFile, which sorts usable entries from those
 * whose password the key file cannot open; writeCardsIni takes both lists back, so a caller that
 * saves must pass on the unread list it was given. The extra password is read anew on each call,
 * and a clear one is replaced through the same writer.
 */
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

CardsFile readCardsFile(const IniFile& ini, const QString& keyFile)
{
    CardsFile out;
    bool ok = false;
    // The default "-1" makes a missing Count end like a negative or unreadable one: both lists
    // stay empty and nothing is logged.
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
        const QString stored =
            ini.readString(kCards, QStringLiteral("Password%1").arg(n)).trimmed();
        const QString use =
            ini.readString(kCards, QStringLiteral("UsePassword%1").arg(n)).trimmed();
        // Parsing in 64 bits keeps an overlong number from wrapping: 4294967297 stays above
        // kMaxCard and is skipped, where 32 bits would turn it into card 1. The size test also
        // refuses a number padded with zeros past ten characters.
        const quint64 number = card.toULongLong(&ok);
        if (!ok || number < 1 || number > kMaxCard || card.size() > 10) {
            qCWarning(lcDoorTester, "Cards.Ini Card%d skipped: %s is no card number", n,
                      qPrintable(card.left(20)));
            continue;
        }
        const QString password = secrets::unprotect(stored, keyFile);
        if (secrets::isProtected(stored) && password.isEmpty()) {
            // The key file is missing or another one: the card comes back with its key.
            qCWarning(lcDoorTester,
                      "Cards.Ini Card%d not listed: its password cannot be read with this key "
                      "file; the file keeps it",
                      n);
            // The number is stored without leading zeros, the same form as in the listed cards,
            // because writeCardsIni compares the two as text.
            out.unread.append({QString::number(number), stored, use});
            continue;
        }
        if (!isSixDigits(password)) {
            qCWarning(lcDoorTester, "Cards.Ini Card%d skipped: its password is not six digits", n);
            continue;
        }
        out.cards.append({QString::number(number), password, use == u"1"});
    }
    return out;
}

// Cards are numbered anew from 1 without gaps, listed ones first. The values are complete before
// the first write, so an exception while protecting a password leaves the file as it was. Count
// goes last and bounds what readCardsFile looks at, so entries with higher numbers are not read.
void writeCardsIni(IniFile& ini, const QString& keyFile, const QList<ListedCard>& cards,
                   const QList<UnreadCard>& unread)
{
    QList<QPair<QString, QString>> values;
    int n = 0;
    for (const ListedCard& c : cards) {
        ++n;
        values.append({QStringLiteral("Card%1").arg(n), c.card});
        values.append({QStringLiteral("Password%1").arg(n), secrets::protect(c.password, keyFile)});
        values.append({QStringLiteral("UsePassword%1").arg(n),
                       c.usePassword ? QStringLiteral("1") : QStringLiteral("0")});
    }
    for (const UnreadCard& u : unread) {
        // A card listed again replaces what could not be read of it.
        if (std::any_of(cards.cbegin(), cards.cend(),
                        [&u](const ListedCard& c) { return c.card == u.card; }))
            continue;
        ++n;
        values.append({QStringLiteral("Card%1").arg(n), u.card});
        values.append({QStringLiteral("Password%1").arg(n), u.password});
        values.append({QStringLiteral("UsePassword%1").arg(n), u.usePassword});
    }
    if (!values.isEmpty())
        ini.writeStrings(kCards, values);
    ini.writeString(QStringLiteral("Count"), QStringLiteral("Count"), QString::number(n));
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
    // A failure to protect or write is logged and ends here, so the caller carries on with the
    // setting unchanged.
    try {
        writeExtraPassword(program, keyFile, stored);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("protecting the extra password in program.Ini"), e);
    }
}

} // namespace korvane::doortester
