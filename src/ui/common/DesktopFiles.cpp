#include "ui/common/DesktopFiles.h"

#include "base/ChildProcess.h"
#include "base/Timer.h"
#include "core/DebugLog.h"

#include <QDesktopServices>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace calvora {

void OpenWithDesktop(const QString& fsPath, const QString& mimeType, QObject* context,
                     const std::function<void()>& cannot) {
    const auto open = [fsPath, cannot] {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fsPath)))
            cannot();
    };
    // The desktop's opener starts even where no program takes the type, and then fails unseen:
    // ask first which program it would use, without holding up the event loop (and the lines) for
    // the answer.
    // Without the desktop's tools there is no opener to ask (the desktop itself would only say so
    // on the error output): the caller shows the file.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return cannot();
    auto* which = new HelperProcess(context);
    QObject::connect(
        which, &HelperProcess::finished, context, [which, open, cannot](int, QProcess::ExitStatus status) {
            which->deleteLater();
            if (status == QProcess::NormalExit && which->readAllStandardOutput().trimmed().isEmpty())
                return cannot();
            open();
        });
    QObject::connect(
        which, &HelperProcess::errorOccurred, context, [which, cannot](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            which->deleteLater();
            // Found but not run: no answer, and a fault of the desktop's tools worth mending.
            LogError(QStringLiteral("main"), 0,
                     QStringLiteral("The desktop's type list could not be started: ") + which->errorString() +
                         QStringLiteral("; the program shows the file itself"),
                     QStringLiteral("Desktop:OpenWithDesktop"));
            cannot();
        });
    which->start(query, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // Killed with all it started, it ends as one that failed: the opener is asked.
    Timer::singleShot(kDesktopAnswerMs, which, [which] { which->kill(); });
}

} // namespace calvora
