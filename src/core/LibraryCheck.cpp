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
#include <optional>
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
QStringList CheckArguments() {
    QStringList arguments;
    for (const LazyLibraryNeeds& needs : CheckedLibraries())
        arguments << QStringLiteral("-l") << needs.library.fileName() << needs.functions;
    return arguments;
}

void StartCheck(QProcess& process, const QString& program) {
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, CheckArguments());
}

const QString kLoaded = QStringLiteral("loaded");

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
void KeepVerdict(const QString& verdictFile, const QString& program, const QString& said, bool allUsable) {
    if (verdictFile.isEmpty())
        return;
    QStringList loaded;
    for (const QString& line : said.split(u'\n', Qt::SkipEmptyParts))
        if (const QStringList fields = line.split(u'\t'); fields.size() == 2 && fields[0] == kLoaded)
            loaded << fields[1];
    const std::optional<QString> text = VerdictText(program, loaded);
    // Not kept is no harm: the next start checks again.
    if (!allUsable || loaded.isEmpty() || !text || !WriteFileAtomically(verdictFile, text->toUtf8()))
        QFile::remove(verdictFile);
}

// What the finished check found, in the words the first use would have had: the program says
// "<file>\tloader\t<the loader's reason>" or "<file>\tfunction\t<missing name>" for each library
// that cannot be used. A check that could not run is told too: the libraries are then unknown.
QStringList ProblemsOf(const QString& said, QProcess& process, const QString& program) {
    QStringList problems;
    const std::vector<LazyLibraryNeeds> libraries = CheckedLibraries();
    for (const QString& line : said.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3)
            continue;
        for (const LazyLibraryNeeds& needs : libraries)
            if (needs.library.fileName() == fields[0])
                problems << needs.library.failure(
                    fields[1] == QLatin1String("function") ? needs.library.noFunction(fields[2]) : fields[2]);
    }
    if (process.error() == QProcess::FailedToStart || process.exitStatus() == QProcess::CrashExit)
        problems << QStringLiteral("The libraries the program opens when first needed could not be checked "
                                   "(%1: %2); the program's packages need to be installed again.")
                        .arg(program, process.errorString());
    return problems;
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
    QProcess process;
    StartCheck(process, program);
    process.waitForFinished(-1);
    return ProblemsOf(QString::fromLocal8Bit(process.readAllStandardOutput()), process, program);
}

LibraryCheck::LibraryCheck(QString program, QString verdictFile, QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_verdictFile(std::move(verdictFile)) {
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
        emit finished({});
        return;
    }
    StartCheck(m_process, m_program);
}

void LibraryCheck::onFinished() {
    const QString said = QString::fromLocal8Bit(m_process.readAllStandardOutput());
    const QStringList problems = ProblemsOf(said, m_process, m_program);
    KeepVerdict(m_verdictFile, m_program, said,
                problems.isEmpty() && m_process.exitStatus() == QProcess::NormalExit &&
                    m_process.exitCode() == 0);
    for (const QString& problem : problems)
        LogError(QStringLiteral("main"), 0, problem, QStringLiteral("Main:Libraries"));
    if (!problems.isEmpty())
        Notify(UnusableLibrariesMessage(problems));
    emit finished(problems);
}

} // namespace calvora
