#include "platform/faxprinter/FaxPrinterSpool.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "base/TrustedFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

namespace {

// The largest printed document taken.
constexpr qint64 kMaxJobBytes = 64 * 1024 * 1024;

const QRegularExpression& JobName() {
    // Anchored at the very end: "$" alone lets a name end in a line break.
    static const QRegularExpression name(
        QRegularExpression::anchoredPattern(QStringLiteral("calvorafax-job-([0-9]{1,9})-[0-9]{1,9}")));
    return name;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

QString Identity(const QString& name, const struct stat& st) {
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(name)
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_ctim.tv_sec))
        .arg(qint64(st.st_ctim.tv_nsec));
}

// Copies what `in` holds into a new file; false when it is more than `limit` bytes.
bool CopyInto(int in, const QString& toFsPath, qint64 limit) {
    QFile out;
    if (CreateNewFile(out, toFsPath) != NewName::Made)
        return false;
    char buffer[65536];
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return out.flush();
        total += n;
        if (total > limit || out.write(buffer, n) != n)
            return false;
    }
}

} // namespace

QString DefaultFaxPrinterFolder() {
    return QStringLiteral("/var/spool/calvora-fax/") + UserName(::geteuid());
}

FaxPrinterSpool::FaxPrinterSpool(QString spoolFsFolder, QString workFsFolder,
                                 std::function<QString()> outputFileRequest, const ConversionLimits& limits,
                                 QObject* parent)
    : QObject(parent), m_folder(std::move(spoolFsFolder)), m_workFolder(std::move(workFsFolder)),
      m_outputFileRequest(std::move(outputFileRequest)), m_limits(limits) {
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { scan(); });
}

FaxPrinterSpool::~FaxPrinterSpool() = default;

bool FaxPrinterSpool::IsJobName(const QString& name) {
    return JobName().match(name).hasMatch();
}

void FaxPrinterSpool::RemoveLeftovers(const QString& workFsFolder) {
    QDir work(workFsFolder);
    for (const QFileInfo& folder : work.entryInfoList({QStringLiteral("calvora-print-*")},
                                                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!folder.isSymLink() && folder.ownerId() == geteuid())
            QDir(folder.absoluteFilePath()).removeRecursively();
}

bool FaxPrinterSpool::start(QString* error) {
    const auto refuse = [&](const QString& why) {
        // The folder's name comes from the settings: one message stays one line of the log.
        if (error)
            *error =
                QStringLiteral("The fax printer folder \"") + WithoutControlCharacters(m_folder) + u'"' + why;
        return false;
    };
    // A relative name (an empty one too) would be a folder of whatever the working folder is.
    if (!QDir::isAbsolutePath(m_folder))
        return refuse(QStringLiteral(" is not a full path; printed documents are not taken from it"));
    const QByteArray path = QFile::encodeName(m_folder);
    struct stat st {};
    // The folder itself, never what a link there points to: in the shared print folder another
    // user could have put a link to a folder of theirs, or one that all may write to, under this
    // user's name.
    if (::lstat(path.constData(), &st) != 0) {
        if (!MakeFolders(m_folder) || ::lstat(path.constData(), &st) != 0 ||
            (S_ISDIR(st.st_mode) && ::chmod(path.constData(), 0700) != 0) ||
            ::lstat(path.constData(), &st) != 0)
            return refuse(QStringLiteral(" cannot be made"));
    }
    if (S_ISLNK(st.st_mode))
        return refuse(QStringLiteral(" is a link; printed documents are not taken from it"));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral(" is not a folder"));
    if (st.st_uid != geteuid())
        return refuse(QStringLiteral(" belongs to another user (%1); printed documents are not taken from it")
                          .arg(UserName(st.st_uid)));
    // Where others may write, only the sticky bit keeps them from renaming or removing this user's
    // jobs and putting files of their own under those names.
    if (OthersMayChange(st))
        return refuse(QStringLiteral(" can be changed by other users and is not sticky; printed documents "
                                     "are not taken from it"));
    if (!m_watcher.addPath(m_folder))
        return refuse(QStringLiteral(" cannot be watched"));
    RemoveLeftovers(m_workFolder);
    scan();
    return true;
}

void FaxPrinterSpool::scan() {
    QList<std::pair<qint64, QString>> jobs;
    const QStringList names =
        QDir(m_folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = JobName().match(name);
        if (match.hasMatch())
            jobs.append({match.captured(1).toLongLong(), name});
    }
    std::sort(jobs.begin(), jobs.end());
    QSet<QString> present;
    for (const auto& job : jobs) {
        take(job.second);
        struct stat st {};
        if (::lstat(QFile::encodeName(m_folder + u'/' + job.second).constData(), &st) == 0)
            present.insert(Identity(job.second, st));
    }
    // What is gone from the folder need not be remembered.
    m_passed.intersect(present);
    convertNext();
}

bool FaxPrinterSpool::take(const QString& name) {
    const QString fsPath = m_folder + u'/' + name;
    const QByteArray path = QFile::encodeName(fsPath);
    struct stat before {};
    if (::lstat(path.constData(), &before) != 0)
        return false;
    const QString identity = Identity(name, before);
    if (m_passed.contains(identity))
        return false;
    const auto pass = [&](const char* why) {
        m_passed.insert(identity);
        // A file name may hold line breaks: one warning stays one line of the log.
        qWarning("The fax printer folder holds %s, which %s; it is not taken and left as it is.",
                 qPrintable(WithoutControlCharacters(fsPath)), why);
        return false;
    };
    if (!S_ISREG(before.st_mode))
        return pass("is not a regular file");
    // Not following a link, and not waiting for a writer should the name have become a pipe.
    Fd in{OpenRegularDescriptor(fsPath, O_RDONLY)};
    if (in.fd < 0)
        return pass("cannot be opened");
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != before.st_dev ||
        st.st_ino != before.st_ino)
        return pass("changed while it was opened");
    if (st.st_uid != geteuid())
        return pass("belongs to another user");
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        return pass("other users may read or change");
    if (st.st_nlink != 1)
        return pass("has further names");
    if (st.st_size > kMaxJobBytes)
        return pass("is larger than a printed document may be");
    auto conversion = std::make_unique<FaxDocumentConversion>(true, m_limits, m_workFolder);
    const QString copy = conversion->workFsPath(name);
    if (copy.isEmpty() || !CopyInto(in.fd, copy, kMaxJobBytes))
        return pass("cannot be read");
    // Removed only while the name still is the file that was read.
    struct stat now {};
    const bool removed = ::lstat(path.constData(), &now) == 0 && now.st_dev == st.st_dev &&
                         now.st_ino == st.st_ino && ::unlink(path.constData()) == 0;
    if (!removed) {
        // Taken once all the same; it is not taken again while the program runs.
        m_passed.insert(identity);
        qWarning("The printed document %s cannot be removed from the fax printer folder.",
                 qPrintable(WithoutControlCharacters(fsPath)));
    }
    m_waiting.push_back({std::move(conversion), copy});
    return true;
}

void FaxPrinterSpool::convertNext() {
    if (m_running.conversion || m_waiting.empty())
        return;
    m_running = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Queued: the job is handed on from the event loop, not from inside the finished process.
    connect(m_running.conversion.get(), &FaxDocumentConversion::finished, this, &FaxPrinterSpool::finish,
            Qt::QueuedConnection);
    m_running.conversion->start(m_running.document);
}

void FaxPrinterSpool::finish(bool ok, const QString& error) {
    if (!m_running.conversion)
        return;
    QString output;
    QString reason;
    if (!ok) {
        reason = QStringLiteral("The printed document could not be made into fax pages: ") + error;
    } else {
        output = QString(m_outputFileRequest()).replace(u'\\', u'/');
        if (output.isEmpty())
            reason = QStringLiteral("There is no free name for a fax page file in the faxout folder");
        else if (!MoveFaxPages(m_running.conversion->pagesFsPath(), output))
            reason = QStringLiteral("The fax page file ") + output + QStringLiteral(" cannot be written");
    }
    // The private folder goes before the owner hears of the job.
    m_running = Job();
    emit PrintJobDone(output, reason.isEmpty() ? 0 : 1, reason);
    convertNext();
}

} // namespace calvora
