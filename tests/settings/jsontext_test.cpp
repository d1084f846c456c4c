// The configuration files' JSON text is byte for byte what QJsonDocument writes.
#include "settings/jsontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

QByteArray qtText(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Indented); }

// Where the first difference is, for a readable failure.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    int i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "at " + std::to_string(i) + ": ours \"" + a.mid(std::max(0, i - 30), 60).toPercentEncoding().toStdString()
        + "\" Qt's \"" + b.mid(std::max(0, i - 30), 60).toPercentEncoding().toStdString() + "\"";
}

} // namespace

TEST(JsonText, NumbersAsQtFormsThem)
{
    // Random bit patterns (every magnitude), decimal-looking values, whole numbers on both
    // sides of where the layout switches to an exponent, and the values that are no number.
    QRandomGenerator rng(91);
    QJsonArray numbers;
    for (int i = 0; i < 100000; ++i) {
        const quint64 bits = rng.generate64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        numbers.append(v);
        numbers.append(std::round((rng.generateDouble() - 0.5) * std::pow(10.0, int(rng.bounded(40)) - 20) * 1000)
                       / 1000);
    }
    for (int e = -330; e <= 310; ++e)
        for (double m : {1.0, 5.0, 1.25, 123456789012345.6, 12345678901234567.0})
            numbers.append(m * std::pow(10.0, e));
    for (double v : {0.0, -0.0, 1e5, 6e5, 999999.0, 1e6, 1e15, 0.0001, 0.00012, 1.5e-5, 5e-324,
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(), std::nan("")})
        numbers.append(v);
    // Integers, which Qt writes without an exponent, also beyond 2^53.
    for (int i = 0; i < 20000; ++i) {
        qint64 v = qint64(rng.generate64());
        for (int k = int(rng.bounded(19)); k > 0; --k)
            v -= v % 10 == 0 ? 0 : v % 10, v /= 10, v *= 10; // trailing zeros, as round numbers have
        numbers.append(QJsonValue(v));
        numbers.append(QJsonValue(v % 100000000));
    }
    numbers.append(qint64(1152921504606846977LL));
    numbers.append(std::numeric_limits<qint64>::min());
    numbers.append(std::numeric_limits<qint64>::max());
    // Around 2^64, where whole doubles change to the exponent form.
    for (double v : {1.8e19, 18446744073709551616.0, std::nextafter(18446744073709551616.0, 0.0),
                     std::nextafter(18446744073709551616.0, 1e20), 1.85e19, 9.3e18, 2e19})
        numbers << v << -v;
    const QJsonObject o{{"n", numbers}};
    const QByteArray ours = ov::indentedJson(o), qt = qtText(o);
    EXPECT_TRUE(ours == qt) << firstDifference(ours, qt);
}

TEST(JsonText, StringsNestingAndEmptyContainersAsQtWritesThem)
{
    // Every control, the escapes, ASCII, two- and three-byte characters, pairs and lone
    // surrogates of both kinds, in keys as in values.
    QRandomGenerator rng(7);
    auto randomText = [&rng] {
        QString s;
        const int n = int(rng.bounded(12));
        for (int i = 0; i < n; ++i) {
            switch (rng.bounded(6)) {
            case 0: s += QChar(ushort(rng.bounded(0x20))); break;
            case 1: s += QChar(ushort(0x20 + rng.bounded(0x60))); break;
            case 2: s += QChar(ushort(0x80 + rng.bounded(0x780))); break;
            case 3: s += QChar(ushort(0x800 + rng.bounded(0xf800))); break; // surrogates included
            case 4: s += QString::fromUtf8("😀名\"\\/"); break;
            default: s += QChar(ushort(0xd800 + rng.bounded(0x800))); break;
            }
        }
        return s;
    };
    QJsonArray strings;
    QJsonObject keyed;
    for (int i = 0; i < 2000; ++i) {
        strings.append(randomText());
        keyed.insert(randomText(), i % 3 == 0 ? QJsonValue(true) : QJsonValue(randomText()));
    }
    const QJsonObject o{{"strings", strings},
                        {"keyed", keyed},
                        {"emptyObject", QJsonObject()},
                        {"emptyArray", QJsonArray()},
                        {"nested",
                         QJsonArray{QJsonArray{}, QJsonObject{{"a", QJsonArray{QJsonObject{}, false}}}, QJsonValue(),
                                    QJsonArray{QJsonArray{1}}}},
                        {"", "empty key"},
                        // Each edge between the one-, two- and three-byte forms and the surrogates.
                        {"edges", QString::fromUtf16(u"\u007f\u0080\u07ff\u0800\ud7ff\ue000\ufffe\uffff")},
                        {QString::fromUtf16(u"\u07ff\u0800\uffff"), 1}};
    for (const QJsonObject& c : {o, QJsonObject()}) {
        const QByteArray ours = ov::indentedJson(c), qt = qtText(c);
        EXPECT_TRUE(ours == qt) << firstDifference(ours, qt);
    }
}
