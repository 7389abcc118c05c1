#include "base/FoldersJudgedClean.h"

#include "base/FileWriters.h"
#include "base/RegularFile.h"
#include "base/TrustedFiles.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace calvora {

namespace {

// Which user's judgement a record holds: another user trusts other owners.
QByteArray Heading() {
    return QByteArrayLiteral("folders judged clean, for the user ") + QByteArray::number(::geteuid());
}

// Far more than a line for each folder of any store; a larger file is no record of ours.
constexpr qint64 kLargestRecord = 16 * 1024 * 1024;

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

FoldersJudgedClean::FoldersJudgedClean(QString recordFile) : m_recordFile(std::move(recordFile)) {
    read();
    // What a killed start left is made anew: its time would not be this judging's.
    auto next = std::make_unique<FileReplacement>(m_recordFile, RecordOptions());
    struct stat made {};
    if (next->descriptor() >= 0 && ::fstat(next->descriptor(), &made) == 0) {
        m_device = made.st_dev;
        m_begun = made.st_ctim;
        m_next = std::move(next);
    } else if (m_refused.isEmpty()) {
        m_notKept = next->error();
    }
}

FoldersJudgedClean::~FoldersJudgedClean() = default;

FoldersJudgedClean::Key FoldersJudgedClean::keyOf(const struct stat& folder) {
    return {qint64(folder.st_dev), qint64(folder.st_ino), qint64(folder.st_ctim.tv_sec),
            qint64(folder.st_ctim.tv_nsec)};
}

bool FoldersJudgedClean::unchanged(const struct stat& folder) const {
    return m_recorded.count(keyOf(folder)) != 0;
}

void FoldersJudgedClean::judgedClean(const struct stat& folder) {
    // A folder on another device is stamped by another clock; one changed since the judging began
    // may have changed again in the same tick after it was looked at.
    if (!m_next || folder.st_dev != m_device || !Before(folder.st_ctim, m_begun))
        return;
    const std::lock_guard lock(m_mutex);
    m_judged.insert(keyOf(folder));
}

void FoldersJudgedClean::read() {
    const int fd = OpenRegularDescriptor(m_recordFile, O_RDONLY, &m_refused);
    if (fd < 0) {
        if (NothingStandsAt(m_recordFile))
            m_refused.clear();
        return;
    }
    QFile file;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        !OwnerAloneMayWrite(st) || st.st_size > kLargestRecord ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The record ends with a line break: one cut short lacks it.
    if (lines.size() < 2 || lines.first() != Heading() || !lines.last().isEmpty())
        return;
    std::set<Key> recorded;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        if (fields.size() != 4)
            return;
        Key key{};
        for (size_t f = 0; f < key.size(); ++f) {
            bool ok = false;
            key[f] = fields.at(qsizetype(f)).toLongLong(&ok);
            if (!ok)
                return;
        }
        recorded.insert(key);
    }
    m_recorded = std::move(recorded);
}

bool FoldersJudgedClean::keep(QString* error) {
    if (!m_next) {
        if (error)
            *error = m_refused.isEmpty() ? m_notKept : m_refused;
        return false;
    }
    QByteArray text = Heading() + '\n';
    {
        const std::lock_guard lock(m_mutex);
        for (const Key& key : m_judged)
            text += QByteArray::number(key[0]) + ' ' + QByteArray::number(key[1]) + ' ' +
                    QByteArray::number(key[2]) + ' ' + QByteArray::number(key[3]) + '\n';
    }
    // Unsynced: a record a power cut leaves short or empty is refused, and everything judged anew.
    const bool kept = m_next->commit(text, FileReplacement::Sync::No, error);
    m_next.reset();
    return kept;
}

} // namespace calvora
