// Checking a stored password (PBKDF2-HMAC-SHA256) against calling OpenSSL's
// PKCS5_PBKDF2_HMAC directly with the same salt and count; the keys must be the same before
// timing. The counts: 1000, 10 000 and the 100 000 the program stores.
#include "base/ovpassword.h"
#include "bench/sidebyside.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <openssl/evp.h>

namespace {

struct Input {
    QString stored;
    QByteArray salt, key;
    int iterations = 0;

    bool ours() const { return ov::checkPassword(QStringLiteral("operator-password"), stored); }
    QByteArray theirs() const
    {
        QByteArray out(32, Qt::Uninitialized);
        const QByteArray pw("operator-password");
        PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                          salt.size(), iterations, EVP_sha256(), 32, reinterpret_cast<unsigned char*>(out.data()));
        return out;
    }
};

void registerAll()
{
    sidebyside::add({"password/check",
                     "OpenSSL PBKDF2",
                     {1000, 10000, 100000},
                     [](long n) {
                         auto in = std::make_shared<Input>();
                         // the stored form at this count: salt and key as the program writes them
                         QStringList parts =
                             ov::hashPassword(QStringLiteral("operator-password")).split(QLatin1Char('$'));
                         in->iterations = int(n);
                         in->salt = QByteArray::fromBase64(parts[2].toLatin1());
                         in->key = in->theirs();
                         parts[1] = QString::number(n);
                         parts[3] = QString::fromLatin1(in->key.toBase64());
                         in->stored = parts.join(QLatin1Char('$'));
                         sidebyside::Sized s{[in] { benchmark::DoNotOptimize(in->ours()); },
                                             [in] { benchmark::DoNotOptimize(in->theirs()); },
                                             [in](std::string& summary) {
                                                 summary = "same key, " + std::to_string(in->iterations) + " rounds";
                                                 return in->ours() ? std::string() : std::string("keys differ");
                                             }};
                         return s;
                     },
                     1.0});
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    return sidebyside::run(argc, argv);
}
