#include "network/FaxJobStatement.h"

#include "base/DialKeys.h"
#include "base/Text.h"
#include "core/FaxSettings.h"
#include "fax/FaxJobColumns.h"
#include "network/WorkstationProtocol.h"

namespace calvora {

namespace {

// Column widths of `faxes` for the texts; the memo columns take longer texts.
constexpr qsizetype kTextWidth = 255;
constexpr qsizetype kMemoWidth = 64 * 1024;

// Reads the statement left to right; any surprise ends the reading.
class Reader {
public:
    explicit Reader(const QString& text) : m_text(text) {}
    bool literal(const QString& expected) {
        if (!m_text.mid(m_at).startsWith(expected))
            return false;
        m_at += expected.size();
        return true;
    }
    // A quoted value with doubled apostrophes, followed by ",".
    std::optional<QString> quoted(qsizetype width = kTextWidth) {
        if (!literal(QStringLiteral("'")))
            return std::nullopt;
        QString value;
        for (;;) {
            if (m_at >= m_text.size())
                return std::nullopt;
            const QChar c = m_text.at(m_at++);
            if (c == u'\'') {
                if (m_at < m_text.size() && m_text.at(m_at) == u'\'') {
                    value += c;
                    ++m_at;
                    continue;
                }
                break;
            }
            if (c.unicode() < 0x20 && c != u'\r' && c != u'\n' && c != u'\t')
                return std::nullopt;
            value += c;
        }
        if (value.size() > width || !literal(QStringLiteral(",")))
            return std::nullopt;
        return value;
    }
    // Digits followed by ",".
    std::optional<QString> number(qsizetype maxDigits) {
        qsizetype n = 0;
        while (m_at + n < m_text.size() && m_text.at(m_at + n).unicode() >= '0' &&
               m_text.at(m_at + n).unicode() <= '9')
            ++n;
        if (n == 0 || n > maxDigits)
            return std::nullopt;
        const QString digits = m_text.mid(m_at, n);
        m_at += n;
        if (!literal(QStringLiteral(",")))
            return std::nullopt;
        return digits;
    }
    bool atEnd() const { return m_at == m_text.size(); }

private:
    const QString& m_text;
    qsizetype m_at = 0;
};

// A fax number as dialled: digits, blanks, the usual punctuation and the dial modifiers. Nothing
// that would end the dial command or add one of its own (";", line breaks, other letters).
bool IsFaxNumber(const QString& number) {
    static const QString allowed = QStringLiteral("0123456789 +-().,/*#!@WwPpTt");
    bool digit = false;
    for (const QChar c : number) {
        if (!allowed.contains(c))
            return false;
        digit = digit || c.isDigit();
    }
    return digit && number.size() <= 64;
}

bool IsScheduleValue(const QString& v) {
    if (v.size() > 4)
        return false;
    for (const QChar c : v)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

} // namespace

std::optional<FaxJobValues> FaxJobValues::parse(const QString& statement) {
    Reader r(statement);
    FaxJobValues job;
    // The mailbox the workstation names is read and replaced by the one it logged in to.
    if (!r.literal(FaxJobInsertHead()) || !r.number(25))
        return std::nullopt;
    const auto take = [&r](QString& into, qsizetype width = kTextWidth) {
        const auto v = r.quoted(width);
        if (v)
            into = *v;
        return v.has_value();
    };
    if (!take(job.tofax) || !take(job.toname) || !take(job.tocompany) || !take(job.resolution) ||
        !take(job.sendType))
        return std::nullopt;
    if (!IsFaxNumber(job.tofax))
        return std::nullopt;
    if (job.resolution != QLatin1String("fine") && job.resolution != QLatin1String("standard"))
        return std::nullopt;
    if (job.sendType != QLatin1String("asap") && job.sendType != QLatin1String("timed"))
        return std::nullopt;
    for (int i = 0; i < 10; ++i) {
        QString v;
        if (!take(v) || !IsScheduleValue(v))
            return std::nullopt;
        job.schedule.append(v);
    }
    if (!take(job.subject) || !take(job.coverpage) || !take(job.comments, kMemoWidth) || !take(job.fromfax) ||
        !take(job.fromphone) || !take(job.fromname) || !take(job.fromcompany))
        return std::nullopt;
    const auto card = r.number(1);
    const auto tries = r.number(3);
    if (!card || !tries || (*card != QLatin1String("0") && *card != QLatin1String("1")) ||
        !r.literal(QStringLiteral("0,'pending','?','")) || !r.atEnd())
        return std::nullopt;
    job.useCallingCard = card->toInt();
    job.totalTries = std::max(1, tries->toInt());
    if (job.totalTries > kMaxFaxRetries + 1)
        return std::nullopt;
    // Texts stay on one line; only the comments may have line breaks.
    for (QString* text : {&job.toname, &job.tocompany, &job.subject, &job.coverpage, &job.fromfax,
                          &job.fromphone, &job.fromname, &job.fromcompany})
        *text = WithoutControlCharacters(*text);
    job.comments = WithoutControlCharacters(job.comments, true);
    job.tofax = DialKeysOf(job.tofax);
    return job;
}

} // namespace calvora
