#include "base/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

namespace calvora {

namespace {

// The file QProcess would run for `program`: a bare name from the PATH, else (as a path, which
// it then passes on as it stands) from the working folder; "" when there is none it could run.
QString ExecutableFile(const QString& program, const QString& workingFolder) {
    if (!program.contains(u'/'))
        if (const QString found = QStandardPaths::findExecutable(program); !found.isEmpty())
            return found;
    const QFileInfo file(QDir(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder), program);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

} // namespace

HelperProcess::HelperProcess(QObject* parent, std::function<void()> inChild) : QProcess(parent) {
    const pid_t parentPid = ::getpid();
    setChildProcessModifier([parentPid, inChild = std::move(inChild)] {
        // The keeper ends all below it when told the program's thread is gone.
        ::prctl(PR_SET_PDEATHSIG, SIGHUP);
        // The program ended before the line above: nobody is left to be told.
        if (::getppid() != parentPid)
            ::_exit(127);
        // Its own session and group: no terminal's signals reach it.
        ::setsid();
        if (inChild)
            inChild();
    });
    // A keeper that cannot run is named: the helper is not at fault.
    connect(this, &QProcess::errorOccurred, this, [this](ProcessError error) {
        if (error == FailedToStart && m_viaKeeper)
            setErrorString(program() + QStringLiteral(" cannot be run (") + errorString() + u')');
    });
}

HelperProcess::~HelperProcess() {
    if (state() == NotRunning)
        return;
    kill();
    waitForFinished();
}

void HelperProcess::start(const QString& program, const QStringList& arguments) {
    const QString file = ExecutableFile(program, workingDirectory());
    m_viaKeeper = !file.isEmpty();
    const QString keeper =
        QCoreApplication::applicationDirPath() + u'/' + QLatin1String(kHelperKeeperProgram);
    QProcess::start(m_viaKeeper ? keeper : program, m_viaKeeper ? QStringList{file} + arguments : arguments);
    m_keeper = pid_t(processId());
}

void HelperProcess::terminate() {
    tellKeeper(SIGTERM);
}

void HelperProcess::kill() {
    tellKeeper(SIGHUP);
}

void HelperProcess::tellKeeper(int signal) {
    // Reaped, the keeper has ended all below it, and its number may be another's.
    if (state() == NotRunning || m_keeper <= 0)
        return;
    ::kill(m_keeper, SIGCONT);
    ::kill(m_keeper, signal);
}

} // namespace calvora
