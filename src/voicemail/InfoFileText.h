#pragma once
// The information file beside a wave (a message's caller lines and comment, a greeting's
// description): Windows-1252 lines each ended in CR LF, shown and edited in a box.
#include <QByteArray>
#include <QString>

namespace calvora {

// The file as the box shows it: without the line end that closes its last line.
QString BoxTextOfFile(const QByteArray& content);
// The box's text as the file: every line, the last one too, ends in one CR LF, whatever line ends
// the box gave; line ends at the end of the text are not kept. Saving the text BoxTextOfFile gave
// writes the file back byte for byte.
QByteArray FileOfBoxText(const QString& text);

} // namespace calvora
