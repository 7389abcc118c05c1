#pragma once
// A helper program this one runs and may give up on (a check, a conversion, a query). It runs below
// a keeper of its own (kHelperKeeperProgram, beside this program), which is the reaper of all the
// helper's processes leave behind: whatever process group or session a process the helper started
// moved to, it stays below the keeper, and it ends when the helper ends or is given up, also when
// this program ends. The system ends the keeper, with all below it, when the thread that started it
// ends, also when the program is killed and can tidy nothing up.
//
// The helper holds nothing of this program but its standard channels. One that cannot be run (an
// empty file, one of no format the system runs, its interpreter missing, no right to run it) fails
// to start, as a program that cannot be found does, naming the file: its keeper says so on a channel
// of its own, so that no exit code of the keeper is ever taken for the helper's answer.
//
// The process itself is this class's own: it is started, signalled and waited for only as said here.
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace calvora {

// The file name of the keeper's program.
inline constexpr char kHelperKeeperProgram[] = "calvora-keeper";

// How long a helper that was given up is waited for before it is let go: one that cannot end now
// (frozen, say) ends once it can, and no one waits for it.
inline constexpr int kHelperLetGoMs = 2000;

class HelperProcess : public QObject {
    Q_OBJECT
public:
    // `inChild` runs in the child too, before the keeper is started there (limits and the like,
    // which the helper and all it starts inherit), as a child process modifier would.
    explicit HelperProcess(QObject* parent = nullptr, std::function<void()> inChild = {});
    // Ends all of it: the helper if it still runs, and what it started that is still there; waits
    // for that no longer than kHelperLetGoMs.
    ~HelperProcess() override;

    // Set before the start, as for a QProcess.
    void setProcessEnvironment(const QProcessEnvironment& environment);
    void setWorkingDirectory(const QString& folder);
    void setProcessChannelMode(QProcess::ProcessChannelMode mode);
    void setStandardOutputFile(const QString& fsPath);
    void setStandardErrorFile(const QString& fsPath);

    // The only start: the helper below its keeper. A program that cannot be found is handed to
    // QProcess as it is, which fails to start it and says so in its own words: no keeper runs then.
    void start(const QString& program, const QStringList& arguments);
    // Passes SIGTERM to every process of the helper, continuing each, so that a stopped one acts on
    // it too.
    void terminate();
    // Gives the helper up: ends every process of it at once; the keeper then ends as the helper did
    // (killed). Its end comes within kHelperLetGoMs, waited for or in the event loop: past that the
    // helper is let go and its end is heard as killed.
    void kill();

    // As QProcess's, with the helper's start and end: the keeper's report of the start is heard
    // before the helper counts as started, and one that could not be run is FailedToStart, never an
    // end with an exit code.
    bool waitForStarted(int msecs = 30000);
    bool waitForFinished(int msecs = 30000);
    bool waitForReadyRead(int msecs = 30000);
    QProcess::ProcessState state() const;
    QProcess::ProcessError error() const;
    QString errorString() const;
    QProcess::ExitStatus exitStatus() const;
    int exitCode() const;

    QByteArray readAllStandardOutput();
    QByteArray readLine();
    bool canReadLine() const;
    qint64 write(const QByteArray& data);

    // The keeper's process number from the start on: the root of the helper's processes (its group's
    // and its session's too); 0 before the start. Only its own while it has not been reaped
    // (state() is not NotRunning).
    pid_t keeper() const { return m_keeper; }

signals:
    // As QProcess's.
    void finished(int exitCode, QProcess::ExitStatus exitStatus);
    void errorOccurred(QProcess::ProcessError error);

private:
    class Keeper;

    // Tells the keeper `signal`, continuing it first should it have been stopped.
    void tellKeeper(int signal);
    // Reads what the keeper has said of the start so far; whether it has said all.
    bool readReport();
    // Waits until `deadline` for the keeper's report of the start; whether it came whole.
    bool waitForReport(QDeadlineTimer deadline);
    // The keeper's word that the helper could not be run, once it has said all.
    std::optional<QString> cannotRun() const;
    void onKeeperFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onKeeperError(QProcess::ProcessError error);
    void failToStart(const QString& why);
    void letGo();

    std::unique_ptr<Keeper> m_process;
    pid_t m_keeper = 0;
    // The file run below the keeper; "" when none is.
    QString m_file;
    // The keeper's report of the start: the ends of its pipe (-1 when closed; the reading end once
    // the keeper has said all) and what it said.
    int m_reportRead = -1;
    int m_reportWrite = -1;
    QByteArray m_reported;
    // Why the helper could not be started, once that is known; its start and end are then no
    // longer the keeper's.
    std::optional<QString> m_failedToStart;
    // Once given up, when it is let go; and whether it was. The timer lets it go in the event loop:
    // a real one, as the process's own end is real whatever clock the logic runs on.
    QDeadlineTimer m_letGoAt{QDeadlineTimer::Forever};
    QTimer m_letGoTimer;
    bool m_letGo = false;
};

} // namespace calvora
