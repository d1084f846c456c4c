/*
 * Writes a JSON object as indented text by appending to a single QByteArray. appendObject and
 * appendArray hand each element to appendValue, which calls them again for nested containers, with
 * the level passed down setting the indentation. Numbers are either printed as 64-bit integers or
 * laid out from their shortest digits by appendNumber, and strings are encoded to UTF-8 as they
 * are copied.
 */
#include "settings/jsontext.h"

#include <QJsonArray>
#include <QJsonValue>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ov {

namespace {

// A number as Qt's JSON writer forms it: the shortest digits that read back to the same
// double, laid out as QByteArray::number(v, 'g', QLocale::FloatingPointShortest) does (an
// exponent below 1e-4, and above 1e6 where it is shorter), or with `wholeDigits` as 'f' does
// (digits and zeros); zero without a sign; not finite as null.
void appendNumber(QByteArray& out, double v, bool wholeDigits)
{
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == 0) {
        out += '0';
        return;
    }
    char sci[32];
    // Without a precision, to_chars gives the shortest digits that round-trip: 1234.5 becomes
    // 1.2345e+03. It writes no terminating zero, so the scans below stop at r.ptr.
    const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    const char* p = sci;
    // A sign, 17 digits, a point and an exponent such as e-308 take 24 characters at most.
    char text[40];
    char* o = text;
    if (*p == '-') {
        *o++ = '-';
        ++p;
    }
    char digits[20] = {};
    int n = 0;
    const char* e = p;
    for (; e < r.ptr && *e != 'e'; ++e)
        if (*e != '.')
            digits[n++] = *e;
    // The exponent after 'e': a sign and two or three digits.
    int exp10 = 0;
    const bool negativeExp = e + 1 < r.ptr && e[1] == '-';
    for (const char* d = e + 2; d < r.ptr; ++d)
        exp10 = exp10 * 10 + (*d - '0');
    if (negativeExp)
        exp10 = -exp10;
    // Counts the digits before the decimal point: 1234.5 has exponent 3, so 4. Zero or less means
    // leading zeros: 0.00012 gives -3 and stays positional, 0.000012 gives -4 and takes an
    // exponent.
    const int decpt = exp10 + 1;
    const int absExp = std::abs(exp10);
    bool useExp;
    if (decpt <= 0) {
        useExp = decpt < -3;
    } else {
        // Compares the lengths of both forms. 1234567.5 needs 9 characters as a decimal and 13
        // with an exponent, so it stays decimal; 1e20 needs 21 against 5 and becomes 1e+20.
        const int decLen = decpt > n ? decpt : n + (n > decpt ? 1 : 0);
        const int expLen = n + (n > 1 ? 1 : 0) + 2 + (absExp >= 100 ? 3 : 2);
        useExp = !wholeDigits && decpt > 6 && expLen < decLen;
    }
    if (useExp) {
        *o++ = digits[0];
        if (n > 1) {
            *o++ = '.';
            for (int i = 1; i < n; ++i)
                *o++ = digits[i];
        }
        *o++ = 'e';
        *o++ = exp10 < 0 ? '-' : '+';
        int a = absExp;
        // The exponent has at least two digits, as in 1e-05; a third appears only from 100
        // upwards.
        if (a >= 100) {
            *o++ = char('0' + a / 100);
            a %= 100;
        }
        *o++ = char('0' + a / 10);
        *o++ = char('0' + a % 10);
    } else if (decpt <= 0) {
        *o++ = '0';
        *o++ = '.';
        for (int i = 0; i < -decpt; ++i)
            *o++ = '0';
        for (int i = 0; i < n; ++i)
            *o++ = digits[i];
    } else {
        // Positions past the last significant digit are filled with zeros: 2^60 has 16 shortest
        // digits and decpt 19, so it ends in three zeros.
        for (int i = 0; i < decpt; ++i)
            *o++ = i < n ? digits[i] : '0';
        if (n > decpt) {
            *o++ = '.';
            for (int i = decpt; i < n; ++i)
                *o++ = digits[i];
        }
    }
    out.append(text, int(o - text));
}

const char kHex[] = "0123456789abcdef";

char* putEscape(char* o, ushort u)
{
    *o++ = '\\';
    *o++ = 'u';
    *o++ = kHex[u >> 12];
    *o++ = kHex[(u >> 8) & 15];
    *o++ = kHex[(u >> 4) & 15];
    *o++ = kHex[u & 15];
    return o;
}

// Quoted and escaped as Qt escapes: the two-letter escapes, other controls and lone
// surrogates as \u with lower-case digits, everything else as UTF-8.
void appendString(QByteArray& out, const QString& s)
{
    const ushort* u = reinterpret_cast<const ushort*>(s.constData());
    const int n = s.size();
    const int start = out.size();
    // Sizing for the worst case up front lets the loop write through a raw pointer without bounds
    // checks; out must not be resized until the end, or that pointer would dangle.
    out.resize(start + 2 + 6 * n); // the longest form: every unit escaped
    char* const begin = out.data() + start;
    char* o = begin;
    *o++ = '"';
    for (int i = 0; i < n; ++i) {
        const ushort c = u[i];
        if (c >= 0x20 && c < 0x80) {
            if (c == '"' || c == '\\')
                *o++ = '\\';
            *o++ = char(c);
            continue;
        }
        switch (c) {
        case '\b': *o++ = '\\', *o++ = 'b'; continue;
        case '\f': *o++ = '\\', *o++ = 'f'; continue;
        case '\n': *o++ = '\\', *o++ = 'n'; continue;
        case '\r': *o++ = '\\', *o++ = 'r'; continue;
        case '\t': *o++ = '\\', *o++ = 't'; continue;
        default: break;
        }
        if (c < 0x20) {
            o = putEscape(o, c);
        } else if (c < 0x800) {
            *o++ = char(0xc0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            // Both halves form one code point of four UTF-8 bytes: D83D DE00 becomes F0 9F 98 80.
            const uint cp = QChar::surrogateToUcs4(c, u[i + 1]);
            *o++ = char(0xf0 | (cp >> 18));
            *o++ = char(0x80 | ((cp >> 12) & 0x3f));
            *o++ = char(0x80 | ((cp >> 6) & 0x3f));
            *o++ = char(0x80 | (cp & 0x3f));
            // Skips the low half, which would otherwise be escaped as a lone surrogate.
            ++i;
        } else if (QChar::isSurrogate(c)) {
            o = putEscape(o, c);
        } else {
            *o++ = char(0xe0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3f));
            *o++ = char(0x80 | (c & 0x3f));
        }
    }
    *o++ = '"';
    // Drops the unused part of the worst-case size.
    out.resize(start + int(o - begin));
}

void appendIndent(QByteArray& out, int level) { out.append(4 * level, ' '); }

void appendObject(QByteArray& out, const QJsonObject& o, int level);
void appendArray(QByteArray& out, const QJsonArray& a, int level);

void appendValue(QByteArray& out, const QJsonValue& v, int level)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out += "null"; break;
    case QJsonValue::Bool: out += v.toBool() ? "true" : "false"; break;
    case QJsonValue::Double: {
        // Whole numbers up to 2^64 in digits and zeros, the rest as 'g' (Qt's writer).
        const double d = v.toDouble();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= 18446744073709551616.0) {
            // Up to 2^53 the conversion to qint64 is exact and integer printing gives the same
            // digits; negative zero comes out as 0.
            if (std::fabs(d) <= 9007199254740992.0) {
                char b[24];
                out.append(b, int(std::to_chars(b, b + sizeof b, qint64(d)).ptr - b));
            } else {
                appendNumber(out, d, true);
            }
        } else {
            appendNumber(out, d, false);
        }
        break;
    }
    case QJsonValue::String: appendString(out, v.toString()); break;
    case QJsonValue::Array: appendArray(out, v.toArray(), level); break;
    case QJsonValue::Object: appendObject(out, v.toObject(), level); break;
    }
}

// "{", one member a line one level deeper, and "}" at this level.
void appendObject(QByteArray& out, const QJsonObject& o, int level)
{
    out += "{\n";
    for (auto it = o.constBegin(); it != o.constEnd();) {
        appendIndent(out, level + 1);
        appendString(out, it.key());
        out += ": ";
        appendValue(out, it.value(), level + 1);
        // The iterator advances here, not in the loop header, so the last member gets no comma. An
        // empty object skips the loop and keeps its line break between the braces.
        out += ++it == o.constEnd() ? "\n" : ",\n";
    }
    appendIndent(out, level);
    out += '}';
}

void appendArray(QByteArray& out, const QJsonArray& a, int level)
{
    out += "[\n";
    for (auto it = a.constBegin(); it != a.constEnd();) {
        appendIndent(out, level + 1);
        appendValue(out, *it, level + 1);
        // Same stepping as in appendObject; an empty array also spans two lines.
        out += ++it == a.constEnd() ? "\n" : ",\n";
    }
    appendIndent(out, level);
    out += ']';
}

} // namespace

QByteArray indentedJson(const QJsonObject& top)
{
    QByteArray out;
    appendObject(out, top, 0);
    out += '\n';
    return out;
}

} // namespace ov
