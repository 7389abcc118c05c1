/*
 * Makes a test's temporary folder in the first place whose file system is not mounted noexec,
 * comparing places as canonical paths so each counts once.
 */
#include "support/RunnableFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <sys/statvfs.h>

namespace calvora::test {

QStringList PlacesToRunFrom(QStringList* noexec) {
    QStringList places;
    for (const QString& place : {QDir::tempPath(), QStringLiteral("/var/tmp"), QStringLiteral("/tmp"),
                                 QCoreApplication::applicationDirPath()}) {
        const QString clean = QDir(place).canonicalPath();
        // A missing place canonicalises to empty and is skipped, and one the caller already listed
        // as noexec is not checked again.
        if (clean.isEmpty() || places.contains(clean) || (noexec && noexec->contains(clean)))
            continue;
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(clean).constData(), &fs) != 0)
            continue;
        if (fs.f_flag & ST_NOEXEC) {
            if (noexec)
                *noexec << clean;
            continue;
        }
        places << clean;
    }
    return places;
}

std::unique_ptr<QTemporaryDir> RunnableTemporaryDir(QString* why) {
    QStringList noexec;
    for (const QString& place : PlacesToRunFrom(&noexec)) {
        auto folder = std::make_unique<QTemporaryDir>(place + "/calvora-test-XXXXXX");
        // If the folder cannot be made in this place, the next place is tried.
        if (folder->isValid())
            return folder;
    }
    // `why` names only the noexec places, not those skipped for other reasons.
    if (why)
        *why =
            "no temporary folder can be made where programs may run (mounted noexec: " + noexec.join(", ") +
            ")";
    return nullptr;
}

} // namespace calvora::test
