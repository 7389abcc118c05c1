#pragma once
// A helper program this one runs and may give up on (a check, a conversion, a query). It runs below
// a keeper of its own (kHelperKeeperProgram, beside this program), which is the reaper of all the
// helper's processes leave behind: whatever process group or session a process the helper started
// moved to, it stays below the keeper, and it ends when the helper ends or is given up, also when
// this program ends. The system ends the keeper, with all below it, when the thread that started it
// ends, also when the program is killed and can tidy nothing up.
#include <QProcess>
#include <functional>
#include <sys/types.h>

namespace calvora {

// The file name of the keeper's program.
inline constexpr char kHelperKeeperProgram[] = "calvora-keeper";

class HelperProcess : public QProcess {
public:
    // `inChild` runs in the child too, before the keeper is started there (limits and the like,
    // which the helper and all it starts inherit), as a child process modifier would.
    explicit HelperProcess(QObject* parent = nullptr, std::function<void()> inChild = {});
    // Ends all of it: the helper if it still runs, and what it started that is still there.
    ~HelperProcess() override;

    // The only start: the helper below its keeper. A program that cannot be found is handed to
    // QProcess as it is, which fails to start it and says so in its own words: no keeper runs then.
    void start(const QString& program, const QStringList& arguments);
    // Passes SIGTERM to every process of the helper, continuing each, so that a stopped one acts on
    // it too.
    void terminate();
    // Ends every process of the helper at once; the keeper then ends as the helper did (killed).
    void kill();
    // The keeper's process number from the start on: the root of the helper's processes (its group's
    // and its session's too); 0 before the start. Only its own while it has not been reaped
    // (state() is not NotRunning).
    pid_t keeper() const { return m_keeper; }

private:
    // Tells the keeper `signal`, continuing it first should it have been stopped.
    void tellKeeper(int signal);

    pid_t m_keeper = 0;
    bool m_viaKeeper = false;
};

} // namespace calvora
