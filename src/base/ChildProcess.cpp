#include "base/ChildProcess.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

namespace calvora {

// The keeper's process, which no one but its HelperProcess starts, signals or waits for.
class HelperProcess::Keeper : public QProcess {
public:
    using QProcess::QProcess;
    // Its end is waited for no more: QProcess's destructor would wait for it up to 30 s.
    void letGo() { setProcessState(NotRunning); }
};

namespace {

// The file QProcess would run for `program`: a bare name from the PATH, else (as a path, which
// it then passes on as it stands) from the working folder; "" when there is none. One that cannot
// be run is the keeper's to tell.
QString ExecutableFile(const QString& program, const QString& workingFolder) {
    if (!program.contains(u'/'))
        if (const QString found = QStandardPaths::findExecutable(program); !found.isEmpty())
            return found;
    const QFileInfo file(QDir(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder), program);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

const QByteArray kStarted = "started\n";
const QByteArray kCannotRun = "cannot run: ";

} // namespace

HelperProcess::HelperProcess(QObject* parent, std::function<void()> inChild)
    : QObject(parent), m_process(std::make_unique<Keeper>(this)) {
    const pid_t parentPid = ::getpid();
    m_process->setChildProcessModifier([this, parentPid, inChild = std::move(inChild)] {
        // The keeper ends all below it when told the program's thread is gone.
        ::prctl(PR_SET_PDEATHSIG, SIGHUP);
        // The program ended before the line above: nobody is left to be told.
        if (::getppid() != parentPid)
            ::_exit(127);
        // Its own session and group: no terminal's signals reach it.
        ::setsid();
        // The keeper's report goes through the exec to it, as its first argument says.
        if (m_reportWrite >= 0)
            ::fcntl(m_reportWrite, F_SETFD, 0);
        if (inChild)
            inChild();
    });
    connect(m_process.get(), &QProcess::finished, this, &HelperProcess::onKeeperFinished);
    connect(m_process.get(), &QProcess::errorOccurred, this, &HelperProcess::onKeeperError);
    m_letGoTimer.setSingleShot(true);
    // Stopped by the keeper's end and by a let-go through a wait: it fires only while the keeper runs.
    connect(&m_letGoTimer, &QTimer::timeout, this, &HelperProcess::letGo);
}

HelperProcess::~HelperProcess() {
    // Its owner is going: nothing is told any more.
    blockSignals(true);
    if (m_process->state() != QProcess::NotRunning) {
        kill();
        if (!m_process->waitForFinished(int(m_letGoAt.remainingTime())))
            m_process->letGo();
    }
    if (m_reportRead >= 0)
        ::close(m_reportRead);
}

void HelperProcess::setProcessEnvironment(const QProcessEnvironment& environment) {
    m_process->setProcessEnvironment(environment);
}

void HelperProcess::setWorkingDirectory(const QString& folder) {
    m_process->setWorkingDirectory(folder);
}

void HelperProcess::setProcessChannelMode(QProcess::ProcessChannelMode mode) {
    m_process->setProcessChannelMode(mode);
}

void HelperProcess::setStandardOutputFile(const QString& fsPath) {
    m_process->setStandardOutputFile(fsPath);
}

void HelperProcess::setStandardErrorFile(const QString& fsPath) {
    m_process->setStandardErrorFile(fsPath);
}

void HelperProcess::start(const QString& program, const QStringList& arguments) {
    m_file = ExecutableFile(program, m_process->workingDirectory());
    if (m_file.isEmpty()) {
        m_process->start(program, arguments);
        m_keeper = pid_t(m_process->processId());
        return;
    }
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        failToStart(m_file + QStringLiteral(" cannot be started: ") +
                    QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    ::fcntl(report[0], F_SETFL, O_NONBLOCK);
    m_reportRead = report[0];
    m_reportWrite = report[1];
    const QString keeper =
        QCoreApplication::applicationDirPath() + u'/' + QLatin1String(kHelperKeeperProgram);
    m_process->start(keeper, QStringList{QString::number(m_reportWrite), m_file} + arguments);
    // The keeper alone writes the report: its end (or the keeper's) is the report's end.
    ::close(m_reportWrite);
    m_reportWrite = -1;
    m_keeper = pid_t(m_process->processId());
}

void HelperProcess::terminate() {
    tellKeeper(SIGTERM);
}

void HelperProcess::kill() {
    if (m_process->state() != QProcess::NotRunning && m_letGoAt.isForever()) {
        m_letGoAt.setRemainingTime(kHelperLetGoMs);
        // Also heard in the event loop, where the thread has one; a thread without one waits for it.
        if (QAbstractEventDispatcher::instance())
            m_letGoTimer.start(kHelperLetGoMs);
    }
    tellKeeper(SIGHUP);
}

void HelperProcess::tellKeeper(int signal) {
    // Reaped, the keeper has ended all below it, and its number may be another's.
    if (m_process->state() == QProcess::NotRunning || m_keeper <= 0)
        return;
    ::kill(m_keeper, SIGCONT);
    ::kill(m_keeper, signal);
}

bool HelperProcess::waitForStarted(int msecs) {
    const QDeadlineTimer deadline(msecs);
    if (m_failedToStart || !m_process->waitForStarted(msecs))
        return false;
    if (m_file.isEmpty())
        return true;
    if (!waitForReport(deadline))
        return false;
    if (const std::optional<QString> why = cannotRun()) {
        failToStart(*why);
        return false;
    }
    return !m_failedToStart;
}

bool HelperProcess::waitForFinished(int msecs) {
    if (m_failedToStart || m_letGo)
        return false;
    const QDeadlineTimer asked(msecs);
    for (;;) {
        if (m_process->waitForFinished(int(std::min(asked, m_letGoAt).remainingTime())))
            return !m_failedToStart;
        if (m_process->state() == QProcess::NotRunning)
            return false;
        if (m_letGoAt.hasExpired()) {
            letGo();
            return true;
        }
        if (asked.hasExpired())
            return false;
    }
}

bool HelperProcess::waitForReadyRead(int msecs) {
    return !m_failedToStart && !m_letGo && m_process->waitForReadyRead(msecs);
}

QProcess::ProcessState HelperProcess::state() const {
    return m_failedToStart || m_letGo ? QProcess::NotRunning : m_process->state();
}

QProcess::ProcessError HelperProcess::error() const {
    return m_failedToStart ? QProcess::FailedToStart : m_process->error();
}

QString HelperProcess::errorString() const {
    return m_failedToStart ? *m_failedToStart : m_process->errorString();
}

// One that never ran has no end: as QProcess says of a start that failed.
QProcess::ExitStatus HelperProcess::exitStatus() const {
    return m_failedToStart ? QProcess::NormalExit : m_letGo ? QProcess::CrashExit : m_process->exitStatus();
}

int HelperProcess::exitCode() const {
    return m_failedToStart ? 0 : m_letGo ? SIGKILL : m_process->exitCode();
}

QByteArray HelperProcess::readAllStandardOutput() {
    return m_process->readAllStandardOutput();
}

QByteArray HelperProcess::readLine() {
    return m_process->readLine();
}

bool HelperProcess::canReadLine() const {
    return m_process->canReadLine();
}

qint64 HelperProcess::write(const QByteArray& data) {
    return m_process->write(data);
}

bool HelperProcess::readReport() {
    if (m_reportRead < 0)
        return true;
    char buffer[256];
    for (;;) {
        const ssize_t size = ::read(m_reportRead, buffer, sizeof buffer);
        if (size > 0) {
            m_reported.append(buffer, size);
            continue;
        }
        if (size < 0 && errno == EINTR)
            continue;
        if (size < 0 && errno == EAGAIN)
            return false;
        ::close(m_reportRead);
        m_reportRead = -1;
        return true;
    }
}

bool HelperProcess::waitForReport(QDeadlineTimer deadline) {
    while (!readReport()) {
        pollfd report{m_reportRead, POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0 || (::poll(&report, 1, int(std::min<qint64>(left, INT_MAX))) < 0 && errno != EINTR))
            return false;
    }
    return true;
}

std::optional<QString> HelperProcess::cannotRun() const {
    if (m_reportRead >= 0 || !m_reported.startsWith(kCannotRun))
        return std::nullopt;
    return m_file + QStringLiteral(" cannot be run: ") +
           QString::fromLocal8Bit(m_reported.mid(kCannotRun.size()).trimmed());
}

void HelperProcess::onKeeperFinished(int exitCode, QProcess::ExitStatus exitStatus) {
    m_letGoTimer.stop();
    // The keeper has ended: all it said is there. One that ended before it said anything (killed
    // from outside) ended as it is told.
    readReport();
    if (const std::optional<QString> why = cannotRun(); why && !m_failedToStart)
        failToStart(*why);
    if (!m_failedToStart)
        emit finished(exitCode, exitStatus);
}

void HelperProcess::onKeeperError(QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
        // A keeper that cannot run is named: the helper is not at fault.
        failToStart(m_file.isEmpty() ? m_process->errorString()
                                     : m_process->program() + QStringLiteral(" cannot be run (") +
                                           m_process->errorString() + u')');
        return;
    }
    if (!m_failedToStart)
        emit errorOccurred(error);
}

void HelperProcess::failToStart(const QString& why) {
    m_failedToStart = why;
    emit errorOccurred(QProcess::FailedToStart);
}

void HelperProcess::letGo() {
    m_letGo = true;
    m_letGoTimer.stop();
    disconnect(m_process.get(), nullptr, this, nullptr);
    m_process->letGo();
    emit finished(SIGKILL, QProcess::CrashExit);
}

} // namespace calvora
