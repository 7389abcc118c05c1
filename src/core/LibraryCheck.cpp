#include "core/LibraryCheck.h"

#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "platform/db/Odbc.h"
#include "platform/faxengine/FaxPages.h"
#include "platform/media/Dtmf.h"
#include "platform/media/Resampler.h"
#include "platform/media/WaveFile.h"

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
void StartCheck(QProcess& process, const QString& program) {
    QStringList arguments;
    for (const LazyLibraryNeeds& needs : CheckedLibraries())
        arguments << QStringLiteral("-l") << needs.library.fileName() << needs.functions;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
}

// What the finished check found, in the words the first use would have had: the program says
// "<file>\tloader\t<the loader's reason>" or "<file>\tfunction\t<missing name>" for each library
// that cannot be used. A check that could not run is told too: the libraries are then unknown.
QStringList ProblemsOf(QProcess& process, const QString& program) {
    QStringList problems;
    const std::vector<LazyLibraryNeeds> libraries = CheckedLibraries();
    const QString said = QString::fromLocal8Bit(process.readAllStandardOutput());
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
    return ProblemsOf(process, program);
}

LibraryCheck::LibraryCheck(QString program, QObject* parent)
    : QObject(parent), m_program(std::move(program)) {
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
    StartCheck(m_process, m_program);
}

void LibraryCheck::onFinished() {
    const QStringList problems = ProblemsOf(m_process, m_program);
    for (const QString& problem : problems)
        LogError(QStringLiteral("main"), 0, problem, QStringLiteral("Main:Libraries"));
    if (!problems.isEmpty())
        Notify(UnusableLibrariesMessage(problems));
    emit finished(problems);
}

} // namespace calvora
