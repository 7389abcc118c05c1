#pragma once
// The libraries the program opens only when it first needs them (sound files, resampling, tones
// and fax, TIFF pages, ODBC, Qt's SQL drivers, speech and its recognition: the list of
// platform/loader/OpenedOnFirstUse.h): checked at start, in a process of their own so that this one
// still opens none of them before it needs them, and told in one message that names what to
// install. The process is a small program of its own (kLibraryCheckProgram, beside this one) that
// loads nothing but the C library and its unwinder, so that the check costs little more than
// opening them; a start
// whose libraries have not changed since a check found them all usable does not check again. A
// library that crashes the check as it loads, or holds it stuck past its bound, is named (or the
// library it needs that the crash or the hold is in), and the libraries after it are checked in
// another process. This process opens only the libraries a check has cleared (LibraryClearance);
// no check process, nor anything one started, outlives the check.
#include "base/ChildProcess.h"
#include "base/ProcessProgress.h"
#include "platform/loader/LazyLibrary.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace calvora {

// The file name of the check's program.
inline constexpr char kLibraryCheckProgram[] = "calvora-check-libraries";

// The program folder's record of a check that found every library usable.
inline constexpr char kLibrariesChecked[] = "libraries.checked";

// The bound of one library's loading. Opening one takes well under a second; a library whose
// start-up code never returns would otherwise hold the check, and all that waits for its answer,
// for good. A process of the check that has said no word for a while is taken for stuck only on
// what it did meanwhile (ProcessProgress): used that much processor time, or slept that long
// without using any; one that a busy machine keeps waiting is waited for. The library it was
// opening is refused, named with its package and with what was seen, and the libraries after it
// are checked in the next process.
inline constexpr int kLibraryCheckAnswerMs = 5000;

// Every library opened on first use, with what a check opens and looks up, in the order told.
std::vector<LazyLibraryNeeds> CheckedLibraries();

// The one message for the user; "" when there is nothing to tell.
QString UnusableLibrariesMessage(const QStringList& problems);

// Runs the check program `program` to its end: why each library cannot be used, one a line; empty
// when all can. `answerMs` is the bound of each library's loading.
QStringList UnusableLibraries(const QString& program, int answerMs = kLibraryCheckAnswerMs);

// The libraries checked that this process may open: each one a check has cleared. One needed
// while a process of the check is opening it waits for that process's answer; one that no process
// is opening (no check has told it yet, or the running one is held up by the libraries before it)
// is checked then, by itself, and others needing it wait for that. So no wait is longer than the
// check of one library, which a stuck process ends at its bound. A library that no check covers is
// refused.
class LibraryClearance : public LibraryGate {
public:
    explicit LibraryClearance(QString program, int answerMs = kLibraryCheckAnswerMs);
    LibraryRefusal refusal(const QString& fileName) override;
    // Takes the verdict kept in `verdictFile` (see LibraryCheck) while it holds: every library may
    // then be opened with no check. False when there is none that holds. The file is read once:
    // asked again, the answer stays.
    bool takeKeptVerdict(const QString& verdictFile);
    // A process of a check is opening `file`, or starts with it: what needs it waits for its answer.
    void opening(const QString& file);
    // What a check found, by file name.
    void record(const QHash<QString, LibraryRefusal>& verdicts);
    // The process that was opening `files` has ended, whether or not it answered for all of them.
    void ended(const QStringList& files);

private:
    QString m_program;
    int m_answerMs;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    QHash<QString, LibraryRefusal> m_verdicts;
    // The kept verdict looked at, and whether it held.
    std::optional<std::pair<QString, bool>> m_verdictLookedAt;
    // The libraries a process of the start's check is opening.
    QSet<QString> m_opening;
    // The libraries being checked by themselves.
    QSet<QString> m_alone;
};

// How a process of the check ended, as seen where it was watched: decided once, from what it did,
// never from the library it was opening.
struct CheckProcessEnd {
    enum class Kind {
        // It exited by itself: what it said is its whole answer where it said it was done (else
        // what it was opening ended it).
        Exited,
        // It could not be started.
        NotStarted,
        // What it was loading ended it: it crashed of a fault of its own, or it was stuck and, told
        // to end, ended (naming what held it).
        Faulted,
        // Nothing it was loading is to blame: it was stopped, it was stuck and did not end when told
        // to (frozen, say), or it was ended from outside (its keeper or itself killed).
        NotDone,
    };
    Kind kind;
    // What was seen, as the user reads it: the start's error (NotStarted), or after "it "
    // ("crashes the program (Bus error)", "was stopped and made no progress for 5 s").
    QString seen;
    // The exit code of one that exited.
    int exitCode = 0;
};

// A check run in as many processes as it takes: a process that crashes as it loads a library, or
// is stuck on it, names that library (or the one it needs that the crash was in), and the
// libraries after it are checked in the next one.
class LibraryCheckRounds {
public:
    LibraryCheckRounds(QString program, std::vector<LazyLibraryNeeds> libraries);
    // The arguments of the next process.
    QStringList arguments() const;
    // The library the next process opens first; "" when none is left.
    QString nextLibrary() const;
    // Takes what the ended process said and how it ended; true when another is to run.
    bool take(const QString& said, const CheckProcessEnd& end);

    // The user's message for each library that cannot be used, and for a check that could not run.
    const QStringList& problems() const { return m_problems; }
    // By file name: why a library may not be opened, no reason for one found usable.
    const QHash<QString, LibraryRefusal>& verdicts() const { return m_verdicts; }
    // The files the loader opened, when every library was usable.
    const QStringList& loaded() const { return m_loaded; }
    // Whether every library was found usable.
    bool allUsable() const { return m_allUsable; }
    // The verdicts to keep: all but those of the libraries a check that could not be done had not
    // answered for, which say only that; a check of one by itself may well answer for it.
    QHash<QString, LibraryRefusal> answered() const;

private:
    // The first `count` libraries left were answered for: each gets what was found of it (by file
    // name: the kind of finding and the reason), or is usable.
    void judgeAnswered(qsizetype count, const QHash<QString, QStringList>& found);
    // No process answers for the libraries left: the user is told `why`, once, for all of them;
    // `unreached`, they are checked again when needed, else it stands.
    void judgeUnknown(const QString& why, bool unreached);

    QString m_program;
    std::vector<LazyLibraryNeeds> m_left;
    QStringList m_problems;
    QHash<QString, LibraryRefusal> m_verdicts;
    QStringList m_loaded;
    QStringList m_unreached;
    bool m_allUsable = true;
};

class LibraryCheck : public QObject {
    Q_OBJECT
public:
    // `verdictFile` keeps a check that found every library usable, with the stamps of the files the
    // loader opened for them (and of what decides which files it opens): while all of them stay as
    // they were, a start takes that verdict instead of checking again. Empty: each start checks.
    // What the check finds goes to `clearance` too, when there is one, library by library as it is
    // found. `answerMs` is the bound of each library's loading.
    explicit LibraryCheck(QString program, QString verdictFile = QString(),
                          LibraryClearance* clearance = nullptr, int answerMs = kLibraryCheckAnswerMs);
    // A check still running is given up, its process killed, and told nowhere.
    ~LibraryCheck() override;
    // Runs the check on a thread of its own; what it finds goes to the error log (one entry each)
    // and into one message that waits for nobody.
    void start();

signals:
    void finished(const QStringList& problems);

private:
    void onFinished(const LibraryCheckRounds& rounds);

    QString m_program;
    QString m_verdictFile;
    LibraryClearance* m_clearance;
    int m_answerMs;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<QThread> m_thread;
};

} // namespace calvora
