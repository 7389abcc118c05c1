/*
 * Translates an information file between its Windows-1252 bytes with CR LF line ends and the text
 * its edit box shows.
 */
#include "voicemail/InfoFileText.h"

#include "base/Text.h"

namespace calvora {

QString BoxTextOfFile(const QByteArray& content) {
    QString text = FromCp1252(content);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

QByteArray FileOfBoxText(const QString& text) {
    QString lines = text;
    // Every CR LF, bare CR and bare LF becomes LF first, so "a\rb\n\n" turns into "a\nb\n\n",
    // loses its trailing LFs, and is written as "a\r\nb\r\n".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    while (lines.endsWith(u'\n'))
        lines.chop(1);
    lines.replace(u'\n', QStringLiteral("\r\n"));
    return ToCp1252(lines + QStringLiteral("\r\n"));
}

} // namespace calvora
