#include "voicemail/SetsToldWithoutContent.h"

#include "base/FileWriters.h"
#include "base/RegularFile.h"

namespace calvora {

namespace {
const QByteArray kHeading = QByteArrayLiteral("sets told without their content");
// Far more than a line for each set of any store; a larger file is no record of ours.
constexpr qsizetype kLargestRecord = 16 * 1024 * 1024;
} // namespace

SetsToldWithoutContent::SetsToldWithoutContent(QString recordFile) : m_recordFile(std::move(recordFile)) {
    QString why;
    const std::optional<QByteArray> content = ReadRegularFile(m_recordFile, &why);
    if (!content) {
        if (!NothingStandsAt(m_recordFile) && !RegularFileOrNothingAt(m_recordFile))
            m_refused = why;
        return;
    }
    const QList<QByteArray> lines = content->split('\n');
    // The record ends with a line break: one cut short lacks it, and is no record.
    if (content->size() > kLargestRecord || lines.size() < 2 || lines.first() != kHeading ||
        !lines.last().isEmpty())
        return;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        const qsizetype slash = line.indexOf(u'/');
        if (slash <= 0 || slash + 1 == line.size())
            return;
        m_last[line.left(slash)].insert(line.mid(slash + 1));
    }
    m_read = true;
}

bool SetsToldWithoutContent::told(const QString& folder, const QString& base) {
    const QString key = base.toLower();
    m_next[folder].insert(key);
    const auto last = m_last.find(folder);
    return last == m_last.end() || last->second.count(key) == 0;
}

void SetsToldWithoutContent::keepFolder(const QString& folder) {
    if (const auto last = m_last.find(folder); last != m_last.end())
        m_next[folder].insert(last->second.cbegin(), last->second.cend());
}

bool SetsToldWithoutContent::keep(QString* error) {
    // Folders without a told set hold no line.
    std::erase_if(m_next, [](const auto& folder) { return folder.second.empty(); });
    if (m_read && m_next == m_last)
        return true;
    QByteArray text = kHeading + '\n';
    for (const auto& [folder, bases] : m_next)
        for (const QString& base : bases)
            text += (folder + u'/' + base).toUtf8() + '\n';
    // Unsynced: a record lost to a power cut tells its sets once more, no message is lost.
    return WriteRecord(m_recordFile, text, FileReplacement::Sync::No, error);
}

} // namespace calvora
