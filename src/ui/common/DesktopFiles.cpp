#include "ui/common/DesktopFiles.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace calvora {

bool OpenWithDesktop(const QString& fsPath, const QString& mimeType) {
    // The desktop's opener starts even where no program takes the type, and then fails unseen:
    // ask first which program it would use.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!query.isEmpty()) {
        QProcess which;
        which.start(query, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
        if (which.waitForFinished(3000) && which.exitStatus() == QProcess::NormalExit &&
            which.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fsPath));
}

} // namespace calvora
