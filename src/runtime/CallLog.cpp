#include "runtime/CallLog.h"

#include "base/RegularFile.h"
#include "base/Text.h"

#include <QFile>
#include <QLocale>

namespace calvora {

namespace {

QString oneLine(QString text) {
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

} // namespace

QString CallLogFileName(const QString& tag, const QDate& day) {
    return QStringLiteral("Line ") + tag.mid(5) + u' ' + day.toString(QStringLiteral("yyyy_MM_dd")) +
           QStringLiteral(".kxl");
}

QString CallLogLine(const QDateTime& when, const QString& description, const QString& variableName,
                    const QString& value) {
    const QLocale locale = QLocale::system();
    QString stamp = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() != QTime(0, 0))
        stamp += u' ' + locale.toString(when.time(), QLocale::LongFormat);
    return oneLine(stamp) + u',' + oneLine(description) + u',' + oneLine(variableName) + u',' +
           oneLine(value);
}

bool AppendCallLogLine(const QString& fsPath, const QString& line, const QString& tag) {
    // Never through a link or to another name of the file, and a FIFO put at the name does not
    // hold the call: told once, and left where it is.
    QFile file;
    if (!OwnFileOrNothingTold(fsPath, tag) ||
        !OpenRegularFile(file, fsPath, QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = ToCp1252(line) + "\r\n";
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace calvora
