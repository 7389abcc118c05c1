#include "core/LibraryCheck.h"

#include "base/ChildProcess.h"
#include "base/FileStamp.h"
#include "base/FileWriters.h"
#include "base/Paths.h"
#include "base/ProcessProgress.h"
#include "base/RegularFile.h"
#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "platform/loader/OpenedOnFirstUse.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace calvora {

namespace {

// The check program opens each library ("-l <file>") and looks up the functions named after it,
// as the first use in this process would.
QStringList CheckArguments(const std::vector<LazyLibraryNeeds>& libraries) {
    QStringList arguments;
    for (const LazyLibraryNeeds& needs : libraries)
        arguments << QStringLiteral("-l") << needs.library.fileName() << needs.functions;
    return arguments;
}

QStringList CheckArguments() {
    return CheckArguments(CheckedLibraries());
}

const QString kLoaded = QStringLiteral("loaded");
const QString kChecking = QStringLiteral("checking");
const QString kCrashed = QStringLiteral("crashed");
const QString kHanging = QStringLiteral("hanging");
const QString kDone = QStringLiteral("done");

// How often a wait for the check's answer looks whether it is still wanted.
constexpr int kStillWantedMs = 100;
// The bound of a process that did not answer, asked to name the library that holds it.
constexpr int kNamingMs = 2000;

// Waits for the process to end, or until `stop` is set, handing `heard` what it says as it says it;
// none when it ended (or never started) or the wait is no longer wanted; else what was seen of it
// once it is stuck, `boundMs` after its last word (ProcessProgress). It speaks before and after each
// library it opens, so the bound holds for one library; and a busy machine that keeps it waiting
// for a processor or the disk only makes the wait longer.
std::optional<NoProgress> WaitForAnswer(HelperProcess& process, int boundMs, const std::atomic<bool>* stop,
                                        const std::function<void(const QByteArray&)>& heard) {
    QElapsedTimer clock;
    clock.start();
    ProcessProgress progress(process.keeper(), boundMs);
    for (;;) {
        process.waitForReadyRead(kStillWantedMs);
        const bool ended = process.state() == QProcess::NotRunning;
        const QByteArray said = process.readAllStandardOutput();
        if (!said.isEmpty())
            progress.answered(clock.elapsed());
        heard(said);
        if (ended || (stop && stop->load()))
            return std::nullopt;
        if (std::optional<NoProgress> stuck = progress.stuck(clock.elapsed()))
            return stuck;
    }
}

// Signals a process gets for what it did itself: a fault the system found, or its own abort. Any
// other that ends it came from outside.
bool IsOwnFault(int signal) {
    for (const int own : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS})
        if (signal == own)
            return true;
    return false;
}

// How a process that ended by itself ended.
CheckProcessEnd EndedByItself(const HelperProcess& process) {
    using Kind = CheckProcessEnd::Kind;
    if (process.error() == QProcess::FailedToStart)
        return {Kind::NotStarted, process.errorString()};
    if (process.exitStatus() == QProcess::NormalExit)
        return {Kind::Exited, QString(), process.exitCode()};
    const int signal = process.exitCode();
    const QString name = QString::fromLocal8Bit(::strsignal(signal));
    if (IsOwnFault(signal))
        return {Kind::Faulted, QStringLiteral("crashes the program (%1)").arg(name)};
    return {Kind::NotDone, QStringLiteral("was ended from outside (%1)").arg(name)};
}

// Ends the process at once and takes what it said last. One that cannot end yet (frozen by the v1
// freezer, which holds even a kill until it thaws) is left to its keeper: the check goes on.
void EndNow(HelperProcess& process, const std::function<void(const QByteArray&)>& heard) {
    process.kill();
    process.waitForFinished(kNamingMs);
    heard(process.readAllStandardOutput());
}

// Watches the process of the check to its end, ending it once it is stuck: how it ended; none when
// `stop` was set meanwhile (it is then ended, and told nowhere).
std::optional<CheckProcessEnd> WatchToTheEnd(HelperProcess& process, int answerMs,
                                             const std::atomic<bool>* stop,
                                             const std::function<void(const QByteArray&)>& heard) {
    const auto wanted = [stop] { return !stop || !stop->load(); };
    const std::optional<NoProgress> stuck = WaitForAnswer(process, answerMs, stop, heard);
    if (!stuck && process.state() == QProcess::NotRunning)
        return wanted() ? std::optional(EndedByItself(process)) : std::nullopt;
    // Asked first to name the library that holds it (one the opened one needs, maybe), which it does
    // as it ends; one that was stopped holds nothing of its own, and one that does not end when told
    // to (frozen, say) is held by nothing it was loading.
    bool answered = false;
    if (stuck && stuck->how != NoProgress::How::Stopped) {
        process.terminate();
        answered = !WaitForAnswer(process, kNamingMs, stop, heard) && process.state() == QProcess::NotRunning;
    }
    EndNow(process, heard);
    if (!wanted())
        return std::nullopt;
    if (answered)
        return CheckProcessEnd{CheckProcessEnd::Kind::Faulted, stuck->seen};
    return CheckProcessEnd{CheckProcessEnd::Kind::NotDone,
                           stuck->how == NoProgress::How::Stopped
                               ? stuck->seen
                               : stuck->seen + QStringLiteral(", and did not end when told to")};
}

// Whether the file at `path` is the library `fileName` ("libsndfile.so.1" for
// ".../libsndfile.so.1.2.2", the file its link leads to).
bool IsFileOf(const QString& path, const QString& fileName) {
    const QString name = QFileInfo(path).fileName();
    const QString library = QFileInfo(fileName).fileName();
    return name == library || name.startsWith(library + u'.');
}

// What a verdict holds for: the libraries and functions checked, the check program, what decides
// which files the loader opens (its path variables, its cache, the folders on its path with the
// subfolders it looks into first), and each file it opened ("loaded" lines), each with its stamp.
// None when the loader's path has an empty entry (the working folder, which changes).
std::optional<QString> VerdictText(const QString& program, const QStringList& loaded) {
    const QString path = qEnvironmentVariable("LD_LIBRARY_PATH");
    const QStringList folders = path.split(u':');
    if (!path.isEmpty() && folders.contains(QString()))
        return std::nullopt;
    QStringList lines{QStringLiteral("checked ") + CheckArguments().join(u' '),
                      QStringLiteral("LD_LIBRARY_PATH=") + path,
                      QStringLiteral("LD_PRELOAD=") + qEnvironmentVariable("LD_PRELOAD")};
    QStringList looked{program, QStringLiteral("/etc/ld.so.cache"), QStringLiteral("/etc/ld.so.preload")};
    for (const QString& folder : folders)
        if (!folder.isEmpty())
            for (const char* sub :
                 {"", "/glibc-hwcaps/x86-64-v4", "/glibc-hwcaps/x86-64-v3", "/glibc-hwcaps/x86-64-v2"})
                looked << folder + QLatin1String(sub);
    const auto stamped = [&lines](const QString& kind, const QString& file) {
        const std::optional<FileStamp> stamp = StampOf(file);
        lines << kind + u' ' + (stamp ? stamp->text() : QStringLiteral("-")) + u'\t' + file;
    };
    for (const QString& file : looked)
        stamped(QStringLiteral("looked"), file);
    for (const QString& file : loaded)
        stamped(kLoaded, file);
    return lines.join(u'\n') + u'\n';
}

// Whether the verdict kept in the file still holds: every file and setting it names is as it was.
bool KeptVerdictHolds(const QString& verdictFile, const QString& program) {
    QFile file;
    // Anything but a regular file at the name is told once and checked past, never read.
    if (verdictFile.isEmpty() || !RegularFileOrNothingTold(verdictFile, QStringLiteral("main")) ||
        !OpenRegularFile(file, verdictFile, QIODevice::ReadOnly))
        return false;
    const QString kept = QString::fromUtf8(file.readAll());
    QStringList loaded;
    for (const QString& line : kept.split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(kLoaded + u' ') && line.contains(u'\t'))
            loaded << line.section(u'\t', 1);
    return !loaded.isEmpty() && VerdictText(program, loaded) == kept;
}

// Keeps the verdict of a check that found every library usable; forgets it otherwise. What else
// stands at the name (a link, a pipe, a folder) was told when the start looked, as left where it
// is: it is neither written nor removed. A verdict that cannot be kept is told: not kept is no
// harm, the next start checks again.
void KeepVerdict(const QString& verdictFile, const QString& program, const QStringList& loaded,
                 bool allUsable) {
    if (verdictFile.isEmpty() || !RegularFileOrNothingTold(verdictFile, QStringLiteral("main")))
        return;
    const std::optional<QString> text = VerdictText(program, loaded);
    QString error;
    if (allUsable && !loaded.isEmpty() && text) {
        if (WriteRecord(verdictFile, text->toUtf8(), FileReplacement::Sync::Yes, &error))
            return;
        LogError(QStringLiteral("main"), 0,
                 error + QStringLiteral(": the libraries found usable are checked again at the next start"),
                 QStringLiteral("Main:Libraries"));
    }
    // Only this name of a file goes, never what another name holds.
    if (RegularFileAt(verdictFile))
        QFile::remove(verdictFile);
}

// What the caller of a check hears as it goes: each library a process is about to open (the first
// one of each process before it starts), and the end of each process, with what the check has found
// so far and the libraries that process opened.
struct CheckProgress {
    std::function<void(const QString& file)> opening;
    std::function<void(const LibraryCheckRounds& rounds, const QStringList& opened)> ended;
};

// The check's whole run, to its end or until `stop` is set. A process stuck on a library past
// `answerMs` is ended, with all it started.
LibraryCheckRounds CheckToTheEnd(const QString& program, std::vector<LazyLibraryNeeds> libraries,
                                 int answerMs, const std::atomic<bool>* stop = nullptr,
                                 const CheckProgress& progress = {}) {
    LibraryCheckRounds rounds(program, std::move(libraries));
    const auto opening = [&progress](const QString& file) {
        if (progress.opening)
            progress.opening(file);
    };
    opening(rounds.nextLibrary());
    bool again = true;
    while (again) {
        QStringList opened{rounds.nextLibrary()};
        QByteArray said;
        qsizetype told = 0;
        const auto heard = [&](const QByteArray& more) {
            said += more;
            for (qsizetype end; (end = said.indexOf('\n', told)) >= 0; told = end + 1) {
                const QStringList fields = QString::fromLocal8Bit(said.mid(told, end - told)).split(u'\t');
                if (fields.size() == 2 && fields[0] == kChecking && !opened.contains(fields[1])) {
                    opened << fields[1];
                    opening(fields[1]);
                }
            }
        };
        HelperProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, rounds.arguments());
        const std::optional<CheckProcessEnd> end = WatchToTheEnd(process, answerMs, stop, heard);
        if (end) {
            again = rounds.take(QString::fromLocal8Bit(said), *end);
            // Told before this process's end, so that what waits for the next library keeps waiting.
            if (again)
                opening(rounds.nextLibrary());
        }
        if (progress.ended)
            progress.ended(rounds, opened);
        if (!end)
            break;
    }
    return rounds;
}

// What a process of the check said (see LibraryCheckRounds::take).
struct CheckSaid {
    // The library it named last, as it was about to open it.
    QString opening;
    // The file a crash or a hold was in.
    QString faultIn;
    // By file name: the kind of finding and the reason.
    QHash<QString, QStringList> found;
    QStringList loaded;
    // Whether it said it had checked every library it was given.
    bool done = false;
};

CheckSaid ReadCheckSaid(const QString& said) {
    CheckSaid heard;
    for (const QString& line : said.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() == 2 && fields[0] == kChecking)
            heard.opening = fields[1];
        else if (fields.size() == 2 && fields[0] == kLoaded)
            heard.loaded << fields[1];
        else if (fields.size() == 2 && (fields[0] == kCrashed || fields[0] == kHanging))
            heard.faultIn = fields[1];
        else if (line == kDone)
            heard.done = true;
        else if (fields.size() == 3)
            heard.found.insert(fields[0], fields.mid(1));
    }
    return heard;
}

// The library a crash or a hold is laid to: the one opened, or another one it needs that the fault
// was in.
QString Culprit(const CheckSaid& heard) {
    return heard.faultIn.isEmpty() || IsFileOf(heard.faultIn, heard.opening) ? heard.opening : heard.faultIn;
}

enum class Reinstall { No, Yes };

// The user's message for libraries no process answered for: `why` names what was seen of the check;
// only a check program that could not run, or failed before any library, is the packages' to mend.
QString CouldNotBeChecked(const QString& program, const QString& why, Reinstall reinstall) {
    return QStringLiteral(
               "The libraries the program opens when first needed could not be checked (%1: %2)%3.")
        .arg(program, why,
             reinstall == Reinstall::Yes
                 ? QStringLiteral("; the program's packages need to be installed again")
                 : QString());
}

std::optional<LazyLibraryNeeds> CheckedLibrary(const QString& fileName) {
    for (const LazyLibraryNeeds& needs : CheckedLibraries())
        if (needs.library.fileName() == fileName)
            return needs;
    return std::nullopt;
}

// Every library checked, found usable.
QHash<QString, LibraryRefusal> AllUsable() {
    QHash<QString, LibraryRefusal> usable;
    for (const LazyLibraryNeeds& needs : CheckedLibraries())
        usable.insert(needs.library.fileName(), LibraryRefusal{});
    return usable;
}

} // namespace

std::vector<LazyLibraryNeeds> CheckedLibraries() {
#define CALVORA_CHECKED_NEEDS(name) first_use::name(),
    return {CALVORA_LIBRARIES_OPENED_ON_FIRST_USE(CALVORA_CHECKED_NEEDS)};
#undef CALVORA_CHECKED_NEEDS
}

QString UnusableLibrariesMessage(const QStringList& problems) {
    if (problems.isEmpty())
        return {};
    return QStringLiteral("Some libraries the program needs cannot be used; what needs them does not "
                          "work until they are installed:\n\n") +
           problems.join(u'\n');
}

QStringList UnusableLibraries(const QString& program, int answerMs) {
    return CheckToTheEnd(program, CheckedLibraries(), answerMs).problems();
}

LibraryClearance::LibraryClearance(QString program, int answerMs)
    : m_program(std::move(program)), m_answerMs(answerMs) {}

LibraryRefusal LibraryClearance::refusal(const QString& fileName) {
    const std::optional<LazyLibraryNeeds> needs = CheckedLibrary(fileName);
    // What no check covers is not opened: it could be the very file the check is there to keep out.
    // Only a fault of the program asks for one (a library made outside its entry of the list), which
    // no package mends.
    if (!needs) {
        const QString why = fileName + QStringLiteral(" is not opened: the library check of the program "
                                                      "does not cover it, a fault of the program.");
        LogError(QStringLiteral("main"), 0, why, QStringLiteral("Main:Libraries"));
        ErrorToStderr(QStringLiteral("main"), why);
        return {why, true};
    }
    std::unique_lock lock(m_mutex);
    // A process opening it answers, or is ended once it is stuck: a busy machine only makes this
    // wait longer.
    m_answered.wait(lock, [&] {
        return m_verdicts.contains(fileName) ||
               (!m_opening.contains(fileName) && !m_alone.contains(fileName));
    });
    if (const auto known = m_verdicts.constFind(fileName); known != m_verdicts.cend())
        return *known;
    // No check has reached it: none runs, or the one running is held up by libraries before it.
    // Checked now, by itself, so that no wait is longer than one process's bound; what else needs
    // it waits for that.
    m_alone.insert(fileName);
    lock.unlock();
    const LibraryCheckRounds rounds = CheckToTheEnd(m_program, {*needs}, m_answerMs);
    lock.lock();
    m_verdicts.insert(rounds.answered());
    m_alone.remove(fileName);
    lock.unlock();
    m_answered.notify_all();
    return rounds.verdicts().value(fileName);
}

bool LibraryClearance::takeKeptVerdict(const QString& verdictFile) {
    // The start looks before it opens the databases, and the check once the lines serve: the
    // files it names are looked at once.
    if (m_verdictLookedAt && m_verdictLookedAt->first == verdictFile)
        return m_verdictLookedAt->second;
    const bool holds = KeptVerdictHolds(verdictFile, m_program);
    m_verdictLookedAt = {verdictFile, holds};
    if (holds)
        record(AllUsable());
    return holds;
}

void LibraryClearance::opening(const QString& file) {
    const std::lock_guard lock(m_mutex);
    m_opening.insert(file);
}

void LibraryClearance::record(const QHash<QString, LibraryRefusal>& verdicts) {
    {
        const std::lock_guard lock(m_mutex);
        m_verdicts.insert(verdicts);
    }
    m_answered.notify_all();
}

void LibraryClearance::ended(const QStringList& files) {
    {
        const std::lock_guard lock(m_mutex);
        for (const QString& file : files)
            m_opening.remove(file);
    }
    m_answered.notify_all();
}

LibraryCheckRounds::LibraryCheckRounds(QString program, std::vector<LazyLibraryNeeds> libraries)
    : m_program(std::move(program)), m_left(std::move(libraries)) {}

QStringList LibraryCheckRounds::arguments() const {
    return CheckArguments(m_left);
}

QString LibraryCheckRounds::nextLibrary() const {
    return m_left.empty() ? QString() : m_left.front().library.fileName();
}

QHash<QString, LibraryRefusal> LibraryCheckRounds::answered() const {
    QHash<QString, LibraryRefusal> answered = m_verdicts;
    for (const QString& file : m_unreached)
        answered.remove(file);
    return answered;
}

// The program says "checking\t<file>" before it opens each library, then "<file>\tloader\t<the
// loader's reason>" or "<file>\tfunction\t<missing name>" for each one that cannot be used, in the
// words the first use would have had, and "done" once it has checked them all. What ended a process
// that was opening a library is laid to that library only where the process's own doing ended it
// (CheckProcessEnd::Faulted, or an exit before "done"): to the file it said the fault was in
// ("crashed\t<path>") or the start-up code that held it ("hanging\t<path>") where that is another
// library, one the named one needs; the libraries after it are checked in the next process. A check
// program that could not run, or failed so before naming any library, leaves every library unknown;
// a check that could not be done leaves those from the one it was opening on unknown until each is
// checked by itself.
bool LibraryCheckRounds::take(const QString& said, const CheckProcessEnd& ended) {
    CheckSaid heard = ReadCheckSaid(said);
    using Kind = CheckProcessEnd::Kind;
    // One that exited before its last word was ended by what it was opening: a library's start-up
    // code that ends the process, as it would end the program.
    const CheckProcessEnd end =
        ended.kind == Kind::Exited && !heard.done
            ? CheckProcessEnd{Kind::Faulted,
                              QStringLiteral("ends the program (exit code %1)").arg(ended.exitCode)}
            : ended;
    m_loaded << heard.loaded;
    const auto named = std::find_if(m_left.begin(), m_left.end(), [&](const LazyLibraryNeeds& needs) {
        return needs.library.fileName() == heard.opening;
    });
    const qsizetype opening = named - m_left.begin();
    switch (end.kind) {
    case Kind::Exited:
        judgeAnswered(qsizetype(m_left.size()), heard.found);
        break;
    case Kind::NotStarted:
        judgeUnknown(CouldNotBeChecked(m_program, end.seen, Reinstall::Yes), false);
        break;
    case Kind::Faulted:
        if (named == m_left.end()) {
            judgeUnknown(CouldNotBeChecked(m_program, QStringLiteral("it ") + end.seen, Reinstall::Yes),
                         false);
            break;
        }
        heard.found.insert(heard.opening,
                           {QString(), Culprit(heard) + QStringLiteral(": loading it ") + end.seen});
        judgeAnswered(opening + 1, heard.found);
        break;
    case Kind::NotDone:
        // Answered for are the libraries before the one it was opening (none before it named one),
        // and that one only where it said so.
        judgeAnswered(named == m_left.end()                 ? 0
                      : heard.found.contains(heard.opening) ? opening + 1
                                                            : opening,
                      heard.found);
        judgeUnknown(CouldNotBeChecked(m_program, QStringLiteral("it ") + end.seen, Reinstall::No), true);
        break;
    }
    m_allUsable = m_allUsable && end.kind == Kind::Exited && end.exitCode == 0 && m_problems.isEmpty();
    return !m_left.empty();
}

void LibraryCheckRounds::judgeAnswered(qsizetype count, const QHash<QString, QStringList>& found) {
    const auto answered = m_left.begin() + count;
    for (auto needs = m_left.begin(); needs != answered; ++needs) {
        const QString& file = needs->library.fileName();
        LibraryRefusal verdict;
        if (const auto why = found.constFind(file); why != found.cend()) {
            verdict.why =
                why->at(0) == QLatin1String("function") ? needs->library.noFunction(why->at(1)) : why->at(1);
            m_problems << needs->library.failure(verdict.why);
        }
        m_verdicts.insert(file, verdict);
    }
    m_left = std::vector<LazyLibraryNeeds>(answered, m_left.end());
}

void LibraryCheckRounds::judgeUnknown(const QString& why, bool unreached) {
    if (m_left.empty())
        return;
    m_problems << why;
    for (const LazyLibraryNeeds& needs : m_left) {
        m_verdicts.insert(needs.library.fileName(), LibraryRefusal{why, true});
        if (unreached)
            m_unreached << needs.library.fileName();
    }
    m_left.clear();
}

LibraryCheck::LibraryCheck(QString program, QString verdictFile, LibraryClearance* clearance, int answerMs)
    : m_program(std::move(program)), m_verdictFile(std::move(verdictFile)), m_clearance(clearance),
      m_answerMs(answerMs) {}

LibraryCheck::~LibraryCheck() {
    m_stop = true;
    if (m_thread)
        m_thread->wait();
}

void LibraryCheck::start() {
    if (m_clearance ? m_clearance->takeKeptVerdict(m_verdictFile)
                    : KeptVerdictHolds(m_verdictFile, m_program)) {
        emit finished({});
        return;
    }
    std::vector<LazyLibraryNeeds> libraries = CheckedLibraries();
    CheckProgress progress;
    if (m_clearance) {
        // What needs the first library from now on waits for this check rather than making its own.
        m_clearance->opening(libraries.front().library.fileName());
        progress.opening = [this](const QString& file) { m_clearance->opening(file); };
        progress.ended = [this](const LibraryCheckRounds& rounds, const QStringList& opened) {
            // What a check that could not be done left (stopped, frozen, ended from outside) is
            // checked by itself when first needed: the process that checks it then may well run.
            m_clearance->record(rounds.answered());
            m_clearance->ended(opened);
        };
    }
    // Beside the event loop, so that no line waits for the check longer than for the library it needs.
    m_thread.reset(QThread::create([this, progress, libraries = std::move(libraries)]() mutable {
        const LibraryCheckRounds rounds =
            CheckToTheEnd(m_program, std::move(libraries), m_answerMs, &m_stop, progress);
        if (!m_stop)
            QMetaObject::invokeMethod(
                this, [this, rounds] { onFinished(rounds); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void LibraryCheck::onFinished(const LibraryCheckRounds& rounds) {
    m_thread->wait();
    KeepVerdict(m_verdictFile, m_program, rounds.loaded(), rounds.allUsable());
    for (const QString& problem : rounds.problems())
        LogError(QStringLiteral("main"), 0, problem, QStringLiteral("Main:Libraries"));
    if (!rounds.problems().isEmpty())
        Notify(UnusableLibrariesMessage(rounds.problems()));
    emit finished(rounds.problems());
}

} // namespace calvora
