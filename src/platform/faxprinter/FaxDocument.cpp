/*
 * Turns a document into a multi-page G3 fax TIFF by running Ghostscript in a private temporary
 * folder, and prepares fax images from TIFF and other files. FaxDocumentConversion starts gs at a
 * fax page size and resolution and checks it on a timer. It stops gs when ProcessProgress reports
 * it stuck or when the work folder grows past the output limit; limits the system enforces back up
 * both checks. onFinished() or fail() settles the result once, through m_done, and emits finished.
 * run() drives the same steps without an event loop, and ConvertToFaxPages moves the result into
 * place.
 */
#include "platform/faxprinter/FaxDocument.h"

#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "platform/faxengine/FaxPages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace calvora {

namespace {

// How often the output's size is looked at; Ghostscript's processes only as often as its bound
// needs (ProcessProgress).
constexpr int kWatchMs = 200;

// The processor time after which the system ends Ghostscript: a while past the watch's bound, so that
// the watch's verdict comes first unless this program is too busy to look.
int ProcessorLimitMs(const ConversionLimits& limits) {
    // Cuts the timeout to whole seconds and adds 5: 30000 ms gives 35000, and 1500 ms gives 6000.
    return (limits.timeoutMs / 1000 + 5) * 1000;
}

// No file of Ghostscript's grows past the output limit, a killed one leaves no core, and one that
// runs on past its watch is ended by the system.
std::function<void()> GhostscriptLimits(const ConversionLimits& limits) {
    // Computed here and captured by value, so the returned function does not touch the conversion
    // object when it runs.
    const rlim_t fileLimit = rlim_t(limits.maxOutputBytes);
    const rlim_t seconds = rlim_t(ProcessorLimitMs(limits) / 1000);
    return [fileLimit, seconds] {
        const rlimit size{fileLimit, fileLimit};
        setrlimit(RLIMIT_FSIZE, &size);
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
        // SIGXCPU at the limit, which tells why it ended; SIGKILL a second later, should it go on.
        const rlimit cpu{seconds, seconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
    };
}

QString DidNotFinish(const QString& document, const QString& seen) {
    return QStringLiteral("Ghostscript did not finish %1: it %2").arg(document, seen);
}

bool Fail(const QString& outFsPath, QString* error, const QString& reason) {
    QFile::remove(outFsPath);
    if (error)
        *error = reason;
    return false;
}

} // namespace

FaxDocumentConversion::FaxDocumentConversion(bool fine, const ConversionLimits& limits,
                                             const QString& workParentFsFolder, QObject* parent)
    : QObject(parent), m_fine(fine), m_limits(limits), m_gs(nullptr, GhostscriptLimits(limits)) {
    // An empty work parent falls back to the system's temporary folder.
    const QString parentFolder = workParentFsFolder.isEmpty() ? QDir::tempPath() : workParentFsFolder;
    MakeFolders(parentFolder);
    // QTemporaryDir makes the folder readable by its owner only.
    m_work = std::make_unique<QTemporaryDir>(parentFolder + QStringLiteral("/calvora-print-XXXXXX"));
    connect(&m_gs, &HelperProcess::finished, this, &FaxDocumentConversion::onFinished);
    // Only a failure to start is handled here; crashes and kills arrive through finished and
    // onFinished().
    connect(&m_gs, &HelperProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            fail(QStringLiteral("Ghostscript (gs) could not be started: ") + m_gs.errorString());
    });
    connect(&m_watch, &Timer::timeout, this, &FaxDocumentConversion::watch);
}

FaxDocumentConversion::~FaxDocumentConversion() {
    m_watch.stop();
    // Kills gs and waits up to two seconds, so the process does not outlive the conversion.
    if (m_gs.state() != QProcess::NotRunning) {
        m_gs.kill();
        m_gs.waitForFinished(2000);
    }
}

QString FaxDocumentConversion::workFsPath(const QString& name) const {
    // Empty when the folder could not be made; start() then fails before running anything.
    return m_work->isValid() ? m_work->filePath(name) : QString();
}

QString FaxDocumentConversion::pagesFsPath() const {
    return workFsPath(QStringLiteral("pages.tif"));
}

void FaxDocumentConversion::start(const QString& documentFsPath) {
    m_document = documentFsPath;
    if (!m_work->isValid()) {
        fail(QStringLiteral("No private folder can be made for Ghostscript: ") + m_work->errorString());
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Ghostscript's safe mode lets a document use the temporary folder: that is the private one.
    for (const char* name : {"TMPDIR", "TMP", "TEMP"})
        env.insert(QString::fromLatin1(name), m_work->path());
    // Options from the environment would join every gs run, so they are dropped.
    env.remove(QStringLiteral("GS_OPTIONS"));
    m_gs.setProcessEnvironment(env);
    m_gs.setWorkingDirectory(m_work->path());
    m_gs.setStandardOutputFile(QProcess::nullDevice());
    // Ghostscript's error output goes to a file in the work folder; onFinished() reads it back
    // when the result is unusable.
    m_gs.setStandardErrorFile(m_work->filePath(QStringLiteral("messages")));
    m_elapsed.start();
    // Pixel size and resolution give the same paper size: 1728 by 2156 at 204 by 196 and 1728 by
    // 1078 at 204 by 98 are both about 8.47 by 11 inches. FIXEDMEDIA and PDFFitPage fit each page
    // into that size.
    m_gs.start(QStringLiteral("gs"),
               {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                QStringLiteral("-dNOPAUSE"), QStringLiteral("-dNOPROMPT"), QStringLiteral("-sDEVICE=tiffg3"),
                m_fine ? QStringLiteral("-r204x196") : QStringLiteral("-r204x98"),
                m_fine ? QStringLiteral("-g1728x2156") : QStringLiteral("-g1728x1078"),
                QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-dPDFFitPage"),
                // One page more than allowed tells a document that is too long.
                QStringLiteral("-dLastPage=%1").arg(m_limits.maxPages + 1),
                QStringLiteral("-sOutputFile=") + pagesFsPath(), QStringLiteral("--"), documentFsPath});
    // Each tick asks the progress watch about the process, using the time since m_elapsed started.
    m_progress.emplace(m_gs.keeper(), m_limits.timeoutMs);
    m_watch.start(kWatchMs);
}

bool FaxDocumentConversion::run(const QString& documentFsPath, QString* error) {
    start(documentFsPath);
    // With no event loop the timer never fires, so this loop waits in 200 ms steps and calls
    // watch() itself. The finished signal, emitted inside waitForFinished, runs onFinished(),
    // which sets m_done.
    while (!m_done) {
        if (m_gs.waitForFinished(kWatchMs))
            continue;
        // Not finished and not running means the process never started, so the loop stops instead
        // of waiting forever.
        if (m_gs.state() == QProcess::NotRunning) {
            fail(QStringLiteral("Ghostscript (gs) could not be started: ") + m_gs.errorString());
            break;
        }
        watch();
    }
    if (error)
        *error = m_error;
    return m_ok;
}

qint64 FaxDocumentConversion::writtenBytes() const {
    qint64 total = 0;
    // Counts every file in the work folder, hidden ones and subfolders included, since
    // Ghostscript's temporary files land there too; the document is left out when it lies inside.
    QDirIterator it(m_work->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.filePath() != m_document)
            total += it.fileInfo().size();
    }
    return total;
}

void FaxDocumentConversion::watch() {
    if (m_done || m_gs.state() == QProcess::NotRunning)
        return;
    const QString name = QFileInfo(m_document).fileName();
    // The stuck check comes first, so a process that is both stuck and too large is reported as
    // stuck.
    if (const std::optional<NoProgress> stuck = m_progress->stuck(m_elapsed.elapsed()))
        stop(DidNotFinish(name, stuck->seen));
    else if (writtenBytes() > m_limits.maxOutputBytes)
        stop(QStringLiteral("Ghostscript wrote more than %1 KB for %2")
                 .arg(m_limits.maxOutputBytes / 1024)
                 .arg(name));
}

void FaxDocumentConversion::stop(const QString& reason) {
    m_stopReason = reason;
    // Killing leads to onFinished(), which reports this reason instead of blaming the document.
    m_gs.kill();
}

void FaxDocumentConversion::onFinished() {
    // A conversion that already failed, for example because gs could not start, ignores a later
    // end.
    if (m_done)
        return;
    m_watch.stop();
    const QString name = QFileInfo(m_document).fileName();
    // Past the output limit a write of Ghostscript's fails and ends it.
    if (m_stopReason.isEmpty() && writtenBytes() >= m_limits.maxOutputBytes)
        m_stopReason = QStringLiteral("Ghostscript wrote more than %1 KB for %2")
                           .arg(m_limits.maxOutputBytes / 1024)
                           .arg(name);
    // Ended by the system at its processor limit, before the watch saw it: no fault of the document.
    if (m_stopReason.isEmpty() && m_gs.exitStatus() == QProcess::CrashExit && m_gs.exitCode() == SIGXCPU)
        m_stopReason = DidNotFinish(name, QStringLiteral("used %1 of processor time without ending")
                                              .arg(SecondsText(ProcessorLimitMs(m_limits))));
    if (!m_stopReason.isEmpty())
        return fail(m_stopReason);
    const QString pages = pagesFsPath();
    // A missing or empty pages file counts as 0 pages without being opened.
    const int count = QFileInfo(pages).size() > 0 ? faxengine::TiffPageCount(pages) : 0;
    if (m_gs.exitStatus() != QProcess::NormalExit || m_gs.exitCode() != 0 || count == 0) {
        QFile messages;
        const QString said =
            OpenRegularFile(messages, m_work->filePath(QStringLiteral("messages")), QIODevice::ReadOnly)
                ? QString::fromLocal8Bit(messages.read(300)).trimmed()
                : QString();
        // Adds up to the first 300 bytes of Ghostscript's messages to the reason.
        return fail(name + QStringLiteral(" is not a document that can be faxed") +
                    (said.isEmpty() ? QString() : QStringLiteral(": ") + said));
    }
    // LastPage is maxPages + 1, so with maxPages 50 gs stops at 51 pages, and 51 > 50 shows the
    // document is too long.
    if (count > m_limits.maxPages)
        return fail(
            name +
            QStringLiteral(" has more than %1 pages, more than one fax may have").arg(m_limits.maxPages));
    m_done = true;
    m_ok = true;
    emit finished(true, QString());
}

void FaxDocumentConversion::fail(const QString& reason) {
    if (m_done)
        return;
    m_watch.stop();
    m_done = true;
    m_ok = false;
    m_error = reason;
    // A failed conversion leaves no pages file behind.
    QFile::remove(pagesFsPath());
    emit finished(false, reason);
}

bool MoveFaxPages(const QString& fromFsPath, const QString& toFsPath) {
    // The target is removed first, because QFile's rename and copy do not replace an existing
    // file; the copy covers a move across file systems.
    QFile::remove(toFsPath);
    if (QFile::rename(fromFsPath, toFsPath))
        return true;
    if (!QFile::copy(fromFsPath, toFsPath)) {
        QFile::remove(toFsPath);
        return false;
    }
    QFile::remove(fromFsPath);
    return true;
}

bool ConvertToFaxPages(const QString& documentFsPath, const QString& outFsPath, bool fine, QString* error,
                       const ConversionLimits& limits) {
    QFile::remove(outFsPath);
    // The work folder is made beside the output, so the move is usually a rename within one file
    // system.
    FaxDocumentConversion conversion(fine, limits, QFileInfo(outFsPath).absolutePath());
    if (!conversion.run(documentFsPath, error))
        return false;
    if (!MoveFaxPages(conversion.pagesFsPath(), outFsPath))
        return Fail(outFsPath, error, QStringLiteral("Cannot write ") + outFsPath);
    return true;
}

bool IsTiffFile(const QString& fsPath) {
    QFile file;
    if (!OpenRegularFile(file, fsPath, QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    // The two TIFF byte-order headers: "II" for little-endian and "MM" for big-endian, each
    // followed by 42.
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4);
}

bool PrepareFaxImage(const QString& outFsPath, const QString& sourceFsPath, QString* error) {
    QString reason;
    if (IsTiffFile(sourceFsPath)) {
        // A TIFF source is rewritten as one G3 fax file with page numbers; any other file goes
        // through Ghostscript at fine resolution.
        if (faxengine::JoinFaxPages({sourceFsPath}, outFsPath, &reason))
            return true;
        return Fail(outFsPath, error, reason);
    }
    return ConvertToFaxPages(sourceFsPath, outFsPath, true, error);
}

} // namespace calvora
