#include "core/LibraryCheck.h"

#include "base/FileStamp.h"
#include "base/Paths.h"
#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "platform/db/Odbc.h"
#include "platform/faxengine/FaxPages.h"
#include "platform/media/Dtmf.h"
#include "platform/media/Resampler.h"
#include "platform/media/WaveFile.h"

#include <QFile>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace calvora {

namespace {

// The libraries checked, in the order they are told.
std::vector<LazyLibraryNeeds> CheckedLibraries() {
    return {media::SoundFileLibraryNeeds(), media::ResamplingLibraryNeeds(), media::ToneLibraryNeeds(),
            faxengine::TiffLibraryNeeds(), OdbcLibraryNeeds()};
}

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

void StartCheck(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
}

const QString kLoaded = QStringLiteral("loaded");
const QString kChecking = QStringLiteral("checking");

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
    QFile file(verdictFile);
    if (verdictFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QString kept = QString::fromUtf8(file.readAll());
    QStringList loaded;
    for (const QString& line : kept.split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(kLoaded + u' ') && line.contains(u'\t'))
            loaded << line.section(u'\t', 1);
    return !loaded.isEmpty() && VerdictText(program, loaded) == kept;
}

// Keeps the verdict of a check that found every library usable; forgets it otherwise.
void KeepVerdict(const QString& verdictFile, const QString& program, const QStringList& loaded,
                 bool allUsable) {
    if (verdictFile.isEmpty())
        return;
    const std::optional<QString> text = VerdictText(program, loaded);
    // Not kept is no harm: the next start checks again.
    if (!allUsable || loaded.isEmpty() || !text || !WriteFileAtomically(verdictFile, text->toUtf8()))
        QFile::remove(verdictFile);
}

// The check's whole run, to its end.
LibraryCheckRounds CheckToTheEnd(const QString& program, std::vector<LazyLibraryNeeds> libraries) {
    LibraryCheckRounds rounds(program, std::move(libraries));
    bool again = true;
    while (again) {
        QProcess process;
        StartCheck(process, program, rounds.arguments());
        process.waitForFinished(-1);
        again = rounds.take(QString::fromLocal8Bit(process.readAllStandardOutput()), process);
    }
    return rounds;
}

} // namespace

QString UnusableLibrariesMessage(const QStringList& problems) {
    if (problems.isEmpty())
        return {};
    return QStringLiteral("Some libraries the program needs cannot be used; what needs them does not "
                          "work until they are installed:\n\n") +
           problems.join(u'\n');
}

QStringList UnusableLibraries(const QString& program) {
    return CheckToTheEnd(program, CheckedLibraries()).problems();
}

LibraryClearance::LibraryClearance(QString program) : m_program(std::move(program)) {}

QString LibraryClearance::refusal(const QString& fileName) {
    const std::lock_guard lock(m_mutex);
    if (const auto known = m_verdicts.constFind(fileName); known != m_verdicts.cend())
        return *known;
    for (const LazyLibraryNeeds& needs : CheckedLibraries())
        if (needs.library.fileName() == fileName) {
            const LibraryCheckRounds rounds = CheckToTheEnd(m_program, {needs});
            m_verdicts.insert(rounds.verdicts());
            return m_verdicts.value(fileName);
        }
    return {};
}

void LibraryClearance::record(const QHash<QString, QString>& verdicts) {
    const std::lock_guard lock(m_mutex);
    m_verdicts.insert(verdicts);
}

LibraryCheckRounds::LibraryCheckRounds(QString program, std::vector<LazyLibraryNeeds> libraries)
    : m_program(std::move(program)), m_left(std::move(libraries)) {}

QStringList LibraryCheckRounds::arguments() const {
    return CheckArguments(m_left);
}

// The program says "checking\t<file>" before it opens each library, then "<file>\tloader\t<the
// loader's reason>" or "<file>\tfunction\t<missing name>" for each one that cannot be used, in the
// words the first use would have had. A process that crashed did so on the last library it named;
// one that could not run, or crashed before naming any, leaves the libraries unknown, and so not
// usable.
bool LibraryCheckRounds::take(const QString& said, const QProcess& process) {
    QString opening;
    QHash<QString, QStringList> found;
    for (const QString& line : said.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() == 2 && fields[0] == kChecking)
            opening = fields[1];
        else if (fields.size() == 2 && fields[0] == kLoaded)
            m_loaded << fields[1];
        else if (fields.size() == 3)
            found.insert(fields[0], fields.mid(1));
    }
    const bool crashed = process.exitStatus() == QProcess::CrashExit;
    QString unknown;
    if (process.error() == QProcess::FailedToStart || (crashed && opening.isEmpty())) {
        m_problems << QStringLiteral("The libraries the program opens when first needed could not be checked "
                                     "(%1: %2); the program's packages need to be installed again.")
                          .arg(m_program, process.errorString());
        unknown = m_program + QStringLiteral(": ") + process.errorString();
    } else if (crashed) {
        found.insert(opening, {QString(),
                               opening + QStringLiteral(": loading it crashes the program (%1)")
                                             .arg(QString::fromLocal8Bit(::strsignal(process.exitCode())))});
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !unknown.isEmpty())
        m_allUsable = false;
    std::vector<LazyLibraryNeeds> next;
    bool pastTheCrash = false;
    for (const LazyLibraryNeeds& needs : m_left) {
        const QString& file = needs.library.fileName();
        if (pastTheCrash) {
            next.push_back(needs);
            continue;
        }
        QString verdict = unknown;
        if (const auto why = found.constFind(file); why != found.cend()) {
            verdict =
                why->at(0) == QLatin1String("function") ? needs.library.noFunction(why->at(1)) : why->at(1);
            m_problems << needs.library.failure(verdict);
        }
        m_verdicts.insert(file, verdict);
        pastTheCrash = crashed && file == opening;
    }
    m_allUsable = m_allUsable && m_problems.isEmpty();
    m_left = std::move(next);
    return !m_left.empty();
}

LibraryCheck::LibraryCheck(QString program, QString verdictFile, LibraryClearance* clearance)
    : m_program(std::move(program)), m_verdictFile(std::move(verdictFile)), m_clearance(clearance) {
    connect(&m_process, &QProcess::finished, this, &LibraryCheck::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            onFinished();
    });
}

LibraryCheck::~LibraryCheck() {
    // A check still running when the program ends is given up, and told nowhere.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void LibraryCheck::start() {
    if (KeptVerdictHolds(m_verdictFile, m_program)) {
        if (m_clearance) {
            QHash<QString, QString> usable;
            for (const LazyLibraryNeeds& needs : CheckedLibraries())
                usable.insert(needs.library.fileName(), QString());
            m_clearance->record(usable);
        }
        emit finished({});
        return;
    }
    m_rounds.emplace(m_program, CheckedLibraries());
    startRound();
}

void LibraryCheck::startRound() {
    StartCheck(m_process, m_program, m_rounds->arguments());
}

void LibraryCheck::onFinished() {
    if (m_rounds->take(QString::fromLocal8Bit(m_process.readAllStandardOutput()), m_process)) {
        // Not from within the process's own signal.
        QMetaObject::invokeMethod(this, &LibraryCheck::startRound, Qt::QueuedConnection);
        return;
    }
    const LibraryCheckRounds rounds = *std::exchange(m_rounds, std::nullopt);
    if (m_clearance)
        m_clearance->record(rounds.verdicts());
    KeepVerdict(m_verdictFile, m_program, rounds.loaded(), rounds.allUsable());
    for (const QString& problem : rounds.problems())
        LogError(QStringLiteral("main"), 0, problem, QStringLiteral("Main:Libraries"));
    if (!rounds.problems().isEmpty())
        Notify(UnusableLibrariesMessage(rounds.problems()));
    emit finished(rounds.problems());
}

} // namespace calvora
