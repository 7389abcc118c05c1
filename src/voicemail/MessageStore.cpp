#include "voicemail/MessageStore.h"

#include "base/Paths.h"
#include "base/ProgramFolders.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace calvora::MessageStore {

namespace {
constexpr int kMaxMailboxDigits = 25;
} // namespace

QString CheckMailboxNumber(const QString& number) {
    if (number.isEmpty())
        return QStringLiteral("Please enter a mailbox number");
    if (!IsDigits(number))
        return QStringLiteral("Mailboxnumber may only contain digits");
    if (number.size() > kMaxMailboxDigits)
        return QStringLiteral("A mailbox number may have at most %1 digits").arg(kMaxMailboxDigits);
    return {};
}

bool IsDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsMailboxNumber(const QString& number) {
    return CheckMailboxNumber(number).isEmpty();
}

QString MailboxFolder(const ProgramFolders& folders, const QString& number) {
    return folders.messages(QStringLiteral("box") + number);
}

QString RecycleBinFolder(const ProgramFolders& folders) {
    return folders.messages(QStringLiteral("recycle bin"));
}

QString RecycleFolder(const ProgramFolders& folders, const QString& number) {
    return RecycleBinFolder(folders) + QStringLiteral("/box") + number;
}

QString GreetingFile(const ProgramFolders& folders, const QString& number) {
    return folders.uservox(QStringLiteral("grt") + number + QStringLiteral(".wav"));
}

QString GreetingTemplate(const ProgramFolders& folders) {
    return folders.sysvox(QStringLiteral("grt.wav"));
}

std::optional<QStringList> MailboxNumbers(Database& voiceDb) {
    const Recordset rows = voiceDb.query(QStringLiteral("SELECT mailboxnr FROM Userinfo"));
    if (!voiceDb.lastError().isEmpty())
        return std::nullopt;
    QStringList numbers;
    for (int i = 0; i < rows.count(); ++i) {
        const QString number = Trim(rows.text(i, QStringLiteral("mailboxnr")));
        if (!rows.value(i, QStringLiteral("mailboxnr")).isNull() && !IsMailboxNumber(number))
            Trace(
                QStringLiteral("dbcheck"),
                QStringLiteral("Mailbox number \"%1\" skipped: %2").arg(number, CheckMailboxNumber(number)));
        numbers << (IsMailboxNumber(number) ? number : QString());
    }
    return numbers;
}

bool EnsureGreeting(const ProgramFolders& folders, const QString& number) {
    const QString greeting = GreetingFile(folders, number);
    if (FileExistsB(greeting))
        return true;
    QDir().mkpath(folders.uservox());
    // QFile::copy writes a temporary file and renames it, so the greeting appears whole or not at
    // all; an existing file (even an unreadable one) is never replaced.
    if (!QFile::copy(GreetingTemplate(folders), greeting))
        return false;
    SyncFolderOf(greeting);
    return true;
}

bool MoveFile(const QString& from, const QString& to) {
    if (QFileInfo::exists(to))
        return false;
    return QFile::rename(from, to);
}

FolderListing::FolderListing(const QString& folder) : m_folder(folder) {
    const QDir dir(folder);
    m_exists = dir.exists();
    if (!m_exists)
        return;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        m_byLower.insert(name.toLower(), name);
}

QStringList FolderListing::match(const QString& pattern) const {
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern.toLower()));
    QStringList found;
    for (auto it = m_byLower.cbegin(); it != m_byLower.cend(); ++it)
        if (re.match(it.key()).hasMatch())
            found << it.value();
    std::sort(found.begin(), found.end());
    return found;
}

QString FolderListing::find(const QString& name) const {
    return m_byLower.value(name.toLower());
}

void FolderListing::added(const QString& name) {
    m_byLower.insert(name.toLower(), name);
}

void FolderListing::removed(const QString& name) {
    m_byLower.remove(name.toLower());
}

} // namespace calvora::MessageStore
