/*
 * Keeps the chat transcript in two forms at once. append() escapes the text and adds one rich-text
 * paragraph to the body. It also stores the raw entry in a list, and html() rebuilds its markup
 * from that list on each call. Once the body passes the length limit, the same append call drops
 * the body's first paragraph and the list's first entry. document() wraps the body in a header
 * whose colour table gives the cf1 and cf2 colours the paragraphs use. The two static helpers
 * supply the names that callers pass to append().
 */
#include "dialer/ChatTranscript.h"

namespace calvora {

namespace {
// Counts the body alone; the header that document() adds is not included.
constexpr qsizetype kMaxLength = 10000;
const QString kPar = QStringLiteral("\\par");
const QString kCrLf = QStringLiteral("\r\n");

// Characters with a meaning in rich text stand for themselves in a chat line or a name.
QString RtfEscaped(const QString& text) {
    QString out;
    // Only backslash and the two braces get a leading backslash, so "a{b}" becomes "a\{b\}"; every
    // other character passes through unchanged.
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}
} // namespace

bool ChatTranscript::append(const QString& updateType, const QString& data, const QString& ownName,
                            const QString& otherName) {
    // A line break inside a line ends its control word with a blank, so the next line's text stays.
    const QString text = RtfEscaped(data).replace(kCrLf, kPar + QLatin1Char(' '));
    // The entry keeps the raw text, not the escaped one, because html() escapes it again for HTML.
    Entry entry{updateType, QString(), data};
    QString rtf;
    if (updateType == QLatin1String("local")) {
        entry.name = ownName;
        // With own name "Ann" and text "hi", this gives "\b Ann : \b0 hi\par", a bold name in the
        // default colour.
        rtf = "\\b " + RtfEscaped(ownName) + " : \\b0 " + text + kPar;
    } else if (updateType == QLatin1String("remote")) {
        entry.name = otherName;
        // \cf1 is the first colour-table entry of document(), blue (0,0,255); \cf0 restores the
        // default colour before the text.
        rtf = "\\b \\cf1 " + RtfEscaped(otherName) + " : \\cf0 \\b0 " + text + kPar;
    } else if (updateType == QLatin1String("dialermissed") || updateType == QLatin1String("dialerrejected")) {
        // Call-log entries show a fixed label rather than a person's name; the caller's details
        // arrive in the data text.
        entry.name = updateType == QLatin1String("dialermissed") ? QStringLiteral("Missed Call")
                                                                 : QStringLiteral("Rejected Call");
        // The whole line, text included, is in \cf2, red (255,0,0). The label is not escaped
        // because it is one of the two fixed strings above.
        rtf = "\\cf2 \\b " + entry.name + " : \\b0 " + text + "\\cf0 " + kPar;
    } else {
        // An unknown type changes neither the body nor the entry list.
        return false;
    }
    m_body += rtf;
    m_entries.append(entry);
    // Only one entry goes per append, so a body kept long by one very long line can stay over the
    // limit.
    if (m_body.size() > kMaxLength) {
        const qsizetype end = m_body.indexOf(kPar);
        if (end >= 0)
            m_body.remove(0, end + kPar.size());
        if (!m_entries.isEmpty())
            m_entries.removeFirst();
    }
    return true;
}

QString ChatTranscript::document() const {
    // The colour table opens with an empty entry, so cf0 is the default colour, cf1 blue and cf2
    // red. \fs18 is in half-points (9 pt), matching the 9pt of html().
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset0 arial;}}{\\colortbl "
                          ";\\red0\\green0\\blue255;\\red255\\green0\\blue0;}\\fs18 ") +
           m_body + QLatin1Char('}');
}

QString ChatTranscript::html() const {
    QString html = QStringLiteral("<div style=\"font-family: Arial; font-size: 9pt\">");
    for (const Entry& e : m_entries) {
        // The text is HTML-escaped first, then CR LF pairs become <br>; a lone CR or LF is left as
        // it is.
        const QString data = e.data.toHtmlEscaped().replace(kCrLf, QStringLiteral("<br>"));
        const QString name = e.name.toHtmlEscaped();
        // Any type other than local and remote is drawn red, and append() lets only the two
        // call-log types through to this case.
        if (e.type == QLatin1String("local"))
            html += "<p><b>" + name + " : </b>" + data + "</p>";
        else if (e.type == QLatin1String("remote"))
            html += "<p><b><span style=\"color:#0000ff\">" + name + " : </span></b>" + data + "</p>";
        else
            html += "<p style=\"color:#ff0000\"><b>" + name + " : </b>" + data + "</p>";
    }
    return html + QStringLiteral("</div>");
}

QString ChatTranscript::OwnName(const QString& salutation, const QString& firstName,
                                const QString& lastName) {
    // No separator is inserted, only the ends are trimmed: " Mr ", "Ann", "Lee" give "MrAnnLee".
    const QString name = ((salutation.trimmed() + firstName).trimmed() + lastName).trimmed();
    return name.isEmpty() ? QStringLiteral("You") : name;
}

QString ChatTranscript::OtherPartyName(const QString& numberBox) {
    QString text = numberBox.trimmed();
    // Each pass drops everything up to and including the first CR LF, so "1234\r\nAnn Lee" gives
    // "Ann Lee" and "a\r\nb\r\nc" gives "c".
    for (qsizetype at = text.indexOf(kCrLf); at >= 0; at = text.indexOf(kCrLf)) {
        if (text.mid(at + 2).trimmed().isEmpty())
            break;
        text = text.mid(at + 2);
    }
    text.remove(kCrLf);
    return text.isEmpty() ? QStringLiteral("Other party") : text;
}

} // namespace calvora
