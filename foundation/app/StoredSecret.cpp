/*
 * Seals a password with libsodium's secretbox and stores it as marked base64 text, so it can sit
 * in an INI file. protectPlainValue() reads a value, passes a plain one through protect() and
 * writes the result back. protect() makes the key file on first need, while unprotect() only reads
 * it, so a missing key yields an empty password and not a new key. The mark at the front of the
 * text decides which path a value takes.
 */
#include "StoredSecret.h"

#include "IniFile.h"
#include "db/ErrorLog.h"

#include <QFile>
#include <QSaveFile>
#include <sodium.h>
#include <stdexcept>

namespace korvane::secrets {

namespace {
// Values already stored begin with this text; with another mark they would be taken for plain
// passwords.
const QLatin1String kMark("kvenc1:");

QByteArray readKey(const QString& keyFile)
{
    QFile f(keyFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One byte more than a key is asked for, so that a longer file shows: with 32-byte keys, a
    // 33-byte file gives 33 and is refused.
    QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
    return key.size() == crypto_secretbox_KEYBYTES ? key : QByteArray();
}

QByteArray makeKey(const QString& keyFile)
{
    // An existing key is used again, since values sealed under it open with no other.
    QByteArray key = readKey(keyFile);
    if (!key.isEmpty())
        return key;
    key.resize(crypto_secretbox_KEYBYTES);
    randombytes_buf(key.data(), size_t(key.size()));
    // QSaveFile puts the file in place only at commit(), so a failed write leaves no partial key
    // behind.
    QSaveFile f(keyFile);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot create the key file " + keyFile).toStdString());
    f.write(key);
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.commit())
        throw std::runtime_error(("cannot create the key file " + keyFile).toStdString());
    return key;
}
} // namespace

bool isProtected(const QString& stored)
{
    return stored.startsWith(kMark);
}

QString protect(const QString& plain, const QString& keyFile)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    const QByteArray key = makeKey(keyFile);
    const QByteArray msg = plain.toUtf8();
    // Nonce (24 bytes), authentication tag (16), then the encrypted text: an 8-byte password makes
    // 48 bytes, or 64 base64 characters.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + msg.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under one key; a fresh one also makes the same password look
    // different each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(msg.constData()),
                          size_t(msg.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return kMark + QString::fromLatin1(box.toBase64());
}

QString unprotect(const QString& stored, const QString& keyFile)
{
    if (!isProtected(stored))
        return stored;
    if (sodium_init() < 0)
        return {};
    const QByteArray key = readKey(keyFile);
    const QByteArray box = QByteArray::fromBase64(stored.mid(kMark.size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Without the size check a short box would give msg a negative length. Exactly 40 bytes is an
    // empty password.
    if (key.isEmpty() || box.size() < overhead)
        return {};
    QByteArray msg(box.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(msg.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return {};
    return QString::fromUtf8(msg);
}

bool protectPlainValue(IniFile& ini, const QString& section, const QString& key,
                       const QString& keyFile)
{
    const QString stored = ini.readString(section, key);
    // Leaving protected values alone lets this run at every start without sealing a value twice.
    if (stored.isEmpty() || isProtected(stored))
        return true;
    try {
        ini.writeString(section, key, protect(stored, keyFile));
    } catch (const std::exception& e) {
        // When protect() raises, nothing has been written yet, and unprotect() still returns the
        // plain value.
        LogCaughtError(QStringLiteral("protecting [%1] %2 in %3").arg(section, key, ini.path()), e);
        return false;
    }
    return true;
}

} // namespace korvane::secrets
