/*
 * Turns an action's text into what the speech engine reads: tokens expanded, the first spelled
 * part split into characters, the result trimmed and never left empty.
 */
#include "telephony/SpokenText.h"

#include "base/Text.h"

namespace calvora {

QString SpellFirstPart(const QString& text) {
    static const QString open = QStringLiteral("<SPELL>");
    static const QString close = QStringLiteral("</SPELL>");
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return text;
    // The closing marker is looked for only after the opening one, so a closing marker standing
    // before it does not count.
    const qsizetype end = text.indexOf(close, start + open.size());
    if (end < 0)
        return text;
    QString spelled;
    for (qsizetype i = start + open.size(); i < end; ++i)
        spelled += text[i] + QStringLiteral(", ");
    // Example: "PIN <SPELL>42</SPELL>." becomes "PIN 4, 2, .".
    return text.left(start) + spelled + text.mid(end + close.size());
}

QString SpokenText(const QString& text, const std::function<QString(const QString&)>& expandTokens) {
    QString spoken = text;
    if (spoken.contains(QLatin1Char('~')) && expandTokens)
        spoken = expandTokens(spoken);
    spoken = Trim(SpellFirstPart(spoken));
    return spoken.isEmpty() ? QStringLiteral("I have got nothing to say.") : spoken;
}

} // namespace calvora
