/*
 * Keeps the time each workstation address last logged in, both in memory and in a record file. The
 * constructor reads the file once, and any failed check leaves the table empty and sets
 * `m_problem`. Each `loggedIn` updates the table, trims it to `MaxAddresses` and rewrites the
 * whole file: a heading line, then one "address seconds" line per address, each ending in a line
 * break.
 */
#include "network/KnownWorkstations.h"

#include "base/FileWriters.h"
#include "base/RegularFile.h"
#include "base/TrustedFiles.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace calvora {

namespace {

const QByteArray kHeading = QByteArrayLiteral("workstations that logged in");

// A line for each address the record may hold, the longest an address is written with its scope,
// and room for twice that: a larger file is no record of ours.
constexpr qint64 kLargestRecord = 2 * KnownWorkstations::MaxAddresses * 80;

QString Reason(const QString& fsPath) {
    return fsPath + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

KnownWorkstations::KnownWorkstations(QString recordFile) : m_recordFile(std::move(recordFile)) {
    read();
}

void KnownWorkstations::read() {
    struct stat st {};
    // A missing record is no problem: the table stays empty and `m_problem` stays "". Any other
    // lstat failure falls through to `OpenRegularFile`, which gives the reason.
    if (::lstat(QFile::encodeName(m_recordFile).constData(), &st) != 0 && errno == ENOENT)
        return;
    QFile file;
    if (!OpenRegularFile(file, m_recordFile, QIODevice::ReadOnly, &m_problem))
        return;
    // The checks below use the open handle, so they concern the very file that is read.
    if (::fstat(file.handle(), &st) != 0) {
        m_problem = Reason(m_recordFile);
        return;
    }
    if (st.st_uid != ::geteuid()) {
        m_problem = m_recordFile + QStringLiteral(" belongs to another user");
        return;
    }
    if (!OwnerAloneMayWrite(st)) {
        m_problem = m_recordFile + QStringLiteral(" may be changed by other users");
        return;
    }
    if (st.st_size > kLargestRecord) {
        m_problem = m_recordFile + QStringLiteral(" is larger than such a record can be");
        return;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The record ends with a line break: one cut short lacks it.
    if (lines.size() < 2 || lines.first() != kHeading || !lines.last().isEmpty()) {
        m_problem = m_recordFile + QStringLiteral(" is damaged");
        return;
    }
    QHash<QString, qint64> found;
    // Skips the heading and the empty piece after the final line break.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        const QHostAddress address =
            fields.size() == 2 ? QHostAddress(QString::fromLatin1(fields.at(0))) : QHostAddress();
        bool ok = false;
        const qint64 secs = fields.size() == 2 ? fields.at(1).toLongLong(&ok) : 0;
        if (address.isNull() || !ok) {
            m_problem = m_recordFile + QStringLiteral(" is damaged at line %1").arg(i + 1);
            return;
        }
        // The key is the address in `QHostAddress`'s own text form, and a later line for the same
        // address replaces an earlier one.
        found.insert(address.toString(), secs);
    }
    // The table is replaced only after every line has parsed, so a damaged line leaves it empty.
    m_lastLogin = std::move(found);
    forgetOldest();
}

void KnownWorkstations::forgetOldest() {
    if (m_lastLogin.size() <= MaxAddresses)
        return;
    std::vector<std::pair<qint64, QString>> byLogin;
    byLogin.reserve(size_t(m_lastLogin.size()));
    for (auto it = m_lastLogin.cbegin(); it != m_lastLogin.cend(); ++it)
        byLogin.emplace_back(it.value(), it.key());
    // The pairs order by seconds and then by address, so the entries before `kept` are the oldest,
    // size minus `MaxAddresses` of them. With five entries and a maximum of three, the two oldest
    // are removed.
    const auto kept = byLogin.end() - MaxAddresses;
    std::nth_element(byLogin.begin(), kept, byLogin.end());
    for (auto it = byLogin.begin(); it != kept; ++it)
        m_lastLogin.remove(it->second);
}

bool KnownWorkstations::loggedIn(const QString& address, qint64 secsSinceEpoch, QString* error) {
    // This replaces an earlier time for the same address.
    m_lastLogin.insert(address, secsSinceEpoch);
    forgetOldest();
    return write(error);
}

bool KnownWorkstations::write(QString* error) const {
    QByteArray text = kHeading + '\n';
    for (auto it = m_lastLogin.cbegin(); it != m_lastLogin.cend(); ++it)
        text += it.key().toLatin1() + ' ' + QByteArray::number(it.value()) + '\n';
    // Owner-only: which addresses logged in, and when, is the owner's to know.
    return WriteRecord(m_recordFile, text, FileReplacement::Sync::Yes, error, Readers::OwnerAlone);
}

} // namespace calvora
