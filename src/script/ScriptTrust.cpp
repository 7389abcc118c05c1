#include "script/ScriptTrust.h"

#include "base/Paths.h"
#include "base/TrustedFiles.h"
#include "script/ScriptFile.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace calvora {

namespace {

// "" when the file `path` is no other user's to write; else the finding, which calls it `what`.
QString JudgedFile(const QString& path, const QString& what, const QString& folder) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st {};
    if (::stat(encoded.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    switch (TrustOf(encoded, st)) {
    case Trust::Trusted:
        break;
    case Trust::AnotherUsers:
        return QStringLiteral(
                   "%1 in the folder %2 belongs to the user %3, who could change it. Put a copy of "
                   "your own in its place.")
            .arg(what, folder, UserName(st.st_uid));
    case Trust::OthersMayWrite:
        return QStringLiteral("%1 in the folder %2 (of the user %3) can be changed by other users. Have it "
                              "closed to them (chmod go-w).")
            .arg(what, folder, UserName(st.st_uid));
    }
    return QString();
}

} // namespace

QString UntrustedAutoRunScript(const QString& scriptPath) {
    const QFileInfo script(scriptPath);
    if (!script.exists())
        return QString();
    // Whoever may write to a folder may put a script or a schedule of his own in its place, or
    // beside it where it has none yet; a sticky folder too. What is read is what a link leads to.
    const QString folder = script.absolutePath();
    for (const QString& holding : {folder, QFileInfo(script.canonicalFilePath()).absolutePath()}) {
        const QByteArray encoded = QFile::encodeName(holding);
        struct stat st {};
        if (::stat(encoded.constData(), &st) != 0)
            continue;
        switch (TrustOf(encoded, st)) {
        case Trust::Trusted:
            break;
        case Trust::AnotherUsers:
            return QStringLiteral("The folder %1 of the auto-run script %2 belongs to the user %3, who could "
                                  "change what it holds. Keep the script in a folder of your own.")
                .arg(holding, scriptPath, UserName(st.st_uid));
        case Trust::OthersMayWrite:
            return QStringLiteral(
                       "The folder %1 of the auto-run script %2 (of the user %3) can be changed by "
                       "other users. Have it closed to them (chmod go-w).")
                .arg(holding, scriptPath, UserName(st.st_uid));
        }
    }
    if (const QString found =
            JudgedFile(scriptPath, QStringLiteral("The auto-run script ") + scriptPath, folder);
        !found.isEmpty())
        return found;
    const QString schedule = SchedulePathFor(scriptPath);
    return JudgedFile(
        schedule,
        QStringLiteral("The answer schedule %1 of the auto-run script %2").arg(schedule, scriptPath), folder);
}

} // namespace calvora
