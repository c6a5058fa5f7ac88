#include "PasswordHash.h"

#include <sodium.h>
#include <stdexcept>

namespace korvane::passwords {

namespace {
void initSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}
// Argon2id with 2 passes over 19 MiB: strong enough for a desk login and quick enough
// that a login or supervisor approval does not make the operator wait.
constexpr unsigned long long kOps = 2;
constexpr size_t kMem = 19u * 1024u * 1024u;
} // namespace

bool isHashed(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

QString hash(const QString& plain)
{
    initSodium();
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, p.constData(), size_t(p.size()), kOps, kMem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyHash(const QString& stored, const QString& typed)
{
    if (!isHashed(stored))
        return false;
    initSodium();
    const QByteArray s = stored.toLatin1(), t = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), t.constData(), size_t(t.size())) == 0;
}

} // namespace korvane::passwords
