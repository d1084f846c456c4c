#include "base/ovpassword.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

namespace ov {

namespace {

const QLatin1String kPrefix("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored iteration count comes from the database: keep it to a sane range.
constexpr int kMaxIterations = 10000000;

// PBKDF2-HMAC-SHA256 of the UTF-8 password; an empty result when the library fails.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), utf8.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                          salt.size(), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        return QByteArray();
    return key;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString& stored, Parsed* out)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPrefix)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    out->iterations = iterations;
    out->salt = salt.decoded;
    out->hash = hash.decoded;
    return true;
}

} // namespace

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    // Length is not secret here (hash lengths are fixed); the content compare is.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString hashPassword(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = derive(password, salt, kPasswordIterations);
    if (hash.isEmpty())
        return QString(); // never a stored form that anything matches
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPrefix)
        .arg(kPasswordIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isHashedPassword(const QString& stored) { return stored.startsWith(kPrefix + QLatin1Char('$')); }

bool checkPassword(const QString& password, const QString& stored)
{
    if (isHashedPassword(stored)) {
        Parsed p;
        if (!parse(stored, &p))
            return false; // damaged hash: never falls back to a clear-text compare
        const QByteArray key = derive(password, p.salt, p.iterations);
        return !key.isEmpty() && constantTimeEquals(key, p.hash);
    }
    // Clear text from an earlier version; an empty stored password never matches.
    if (stored.isEmpty())
        return false;
    const QByteArray a = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256);
    return constantTimeEquals(a, b);
}

} // namespace ov
