/*
 * Converts between text and numbers and between text and Windows-1252 bytes, and filters text, all
 * as free functions with no shared state. Val reads the leading number of a text, and ValInt,
 * IsNumeric and the Str overloads build on the same number syntax. ToCp1252, FromCp1252 and
 * Cp1252Char share one table in which entry i stands for byte 0x80 + i. The filters keep only the
 * characters they allow and never throw.
 */
#include "base/Text.h"

#include <QRegularExpression>
#include <array>
#include <cmath>
#include <limits>

namespace calvora {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined bytes (read as the C1 control).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Byte for one UTF-16 unit, or -1 where Windows-1252 has none; each unit of a surrogate pair gives
// -1.
int cp1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return 0x80 + i;
    // The zero entries of the table (indices 1, 13, 15, 16, 29) map U+0081 back to 0x81 and the
    // like; any other unit from U+0080 to U+009F gives -1.
    if (c >= 0x80 && c <= 0x9F) // undefined bytes round-trip as their C1 control
        for (int i : {1, 13, 15, 16, 29})
            if (c == 0x80 + i)
                return c;
    return -1;
}

} // namespace

double Val(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s.append(c);
    // "&H1F" gives 31 and "&O17" gives 15; "&H" with no digits, or more digits than fit in 64
    // bits, fails toLongLong and gives 0. After any other letter, radix stays 0 and the decimal
    // reading below finds no digit at '&', so the result is 0.
    if (s.startsWith(u'&') && s.size() > 1) {
        const QChar base = s.at(1).toUpper();
        const int radix = base == u'H' ? 16 : base == u'O' ? 8 : 0;
        if (radix) {
            auto isDigit = [radix](QChar c) {
                bool ok = false;
                QString(c).toInt(&ok, radix);
                return ok;
            };
            int end = 2;
            while (end < s.size() && isDigit(s.at(end)))
                ++end;
            bool ok = false;
            const qint64 v = s.mid(2, end - 2).toLongLong(&ok, radix);
            return ok ? double(v) : 0.0;
        }
    }
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const int digitsStart = i;
    // isDigit alone would also accept other scripts' digits, so the check is limited to ASCII.
    while (i < n && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128)
            ++i;
    }
    // A lone sign, or "." with no digit around it, has no number: "-" and "." both give 0.
    if (i == digitsStart || (i == digitsStart + 1 && s[digitsStart] == u'.'))
        return 0.0;
    int end = i;
    // The exponent counts only when it has digits: "12.5e3x" reads as 12500, while "1e" and "1e+"
    // stop before the 'e' and read as 1.
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        int j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        const int expDigits = j;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128)
            ++j;
        if (j > expDigits)
            end = j;
    }
    QString number = s.left(end);
    // 'd' and 'D' can only stand at the exponent here, so "1d2" becomes "1e2", which is 100.
    number.replace(u'd', u'e').replace(u'D', u'e');
    bool ok = false;
    const double v = number.toDouble(&ok);
    // An exponent past the double range, as in "1e999", gives 0 rather than infinity.
    return ok && std::isfinite(v) ? v : 0.0;
}

int ValInt(const QString& text) {
    const double v = Val(text);
    // The clamp comes before the conversion because casting a double outside the int range is
    // undefined; "3e10" gives INT_MAX.
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(RoundHalfEven(v));
}

// Unlike Val, blanks inside the number are not allowed, so "1 2" is not numeric, and trimmed()
// removes every kind of whitespace around it, not only spaces.
bool IsNumeric(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?$|^&[Hh][0-9A-Fa-f]+$|^&[Oo][0-7]+$)"));
    return number.match(text.trimmed()).hasMatch();
}

QString Str(qint64 number) {
    return number < 0 ? QString::number(number) : u' ' + QString::number(number);
}

// With 15 significant digits, 1e20 prints "1E+20", 0.5 prints " .5" and -0.5 prints "-.5".
QString Str(double number) {
    QString digits = QString::number(number, 'g', 15);
    if (digits.contains(u'e')) {
        digits.replace(QStringLiteral("e+"), QStringLiteral("E+"))
            .replace(QStringLiteral("e-"), QStringLiteral("E-"));
    }
    if (digits.startsWith(QStringLiteral("0.")))
        digits.remove(0, 1);
    else if (digits.startsWith(QStringLiteral("-0.")))
        digits.remove(1, 1);
    return number < 0 ? digits : u' ' + digits;
}

QString LTrim(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i);
}

QString RTrim(const QString& text) {
    int n = int(text.size());
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

QString Trim(const QString& text) {
    return LTrim(RTrim(text));
}

// nearbyint follows the current rounding mode, which rounds half to even by default: 2.5 gives 2
// and 3.5 gives 4.
qint64 RoundHalfEven(double value) {
    return qint64(std::nearbyint(value));
}

QString MonthName3(int month) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

QByteArray ToCp1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const int b = cp1252Byte(c.unicode());
        // Characters Windows-1252 lacks become '?'.
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QChar Cp1252Char(unsigned char byte) {
    // A zero table entry gives the byte as its C1 control character.
    return byte >= 0x80 && byte <= 0x9F && kCp1252High[byte - 0x80] ? QChar(kCp1252High[byte - 0x80])
                                                                    : QChar(byte);
}

QString FromCp1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes)
        out.append(Cp1252Char(static_cast<unsigned char>(ch)));
    return out;
}

QString WithoutControlCharacters(const QString& text, bool keepLineBreaks) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Covers C0 controls, DEL and C1 controls; every other character is kept.
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        if (!control || (keepLineBreaks && (u == u'\r' || u == u'\n' || u == u'\t')))
            out += c;
    }
    return out;
}

bool IsMailAddress(const QString& address) {
    if (address.size() > 254)
        return false;
    const qsizetype at = address.indexOf(u'@');
    // Exactly one '@' is needed, and it may be neither the first nor the last character; an empty
    // text gives -1 here and is refused.
    if (at <= 0 || at == address.size() - 1 || address.indexOf(u'@', at + 1) >= 0)
        return false;
    for (const QChar c : address) {
        const ushort u = c.unicode();
        if (u <= 0x20 || u == 0x7f || u > 0x7e || c == u'<' || c == u'>' || c == u'(' || c == u')' ||
            c == u',' || c == u';' || c == u':' || c == u'\\' || c == u'"' || c == u'[' || c == u']')
            return false;
    }
    return true;
}

} // namespace calvora
