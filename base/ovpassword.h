#pragma once
// Stored passwords: "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>", salted per
// password with 16 system-random bytes. Older databases hold clear text; those rows still
// check, compared in constant time as well.

#include <QString>

namespace ov {

constexpr int kPasswordIterations = 100000;

// Empty when the hash could not be made (the library failed); nothing matches an empty form.
QString hashPassword(const QString& password);
bool isHashedPassword(const QString& stored);
// True when password matches the stored form (hashed or clear text).
bool checkPassword(const QString& password, const QString& stored);
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace ov
