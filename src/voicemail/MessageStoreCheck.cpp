#include "voicemail/MessageStoreCheck.h"

#include "base/FoldersJudgedAhead.h"
#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/ProgramFolderCheck.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/GeneralSettings.h"
#include "core/StartProcedure.h"
#include "voicemail/MessageStore.h"
#include "voicemail/SetsToldWithoutContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <optional>
#include <sys/stat.h>

namespace calvora {

using namespace MessageStore;

namespace {
const QString kLog = QStringLiteral("dbcheck");
} // namespace

MessageStoreCheck::MessageStoreCheck(Database& voiceDb, const ProgramFolders& folders, Progress progress,
                                     FolderChecked folderChecked)
    : m_db(voiceDb), m_folders(folders), m_progress(std::move(progress)),
      m_folderChecked(std::move(folderChecked)) {}

MessageStoreCheck::Outcome MessageStoreCheck::CheckMessageStore() {
    const ProgramFolderContent content(m_folders.root());
    const auto found = [this](QString finding) {
        m_finding = std::move(finding);
        return !m_finding.isEmpty();
    };
    const std::optional<QStringList> rows = MailboxNumbers(m_db);
    if (!rows) {
        if (found(content.judgeAll(m_folders.messages())))
            return Outcome::ForeignContent;
        RemoveMailboxLeftovers(m_folders.messages());
        return Outcome::MailboxTableUnreadable;
    }
    // What the messages folder holds beside the mailbox folders first, and those folders
    // themselves; what they hold is judged ahead, while the folders before are being worked on.
    QSet<QString> mailboxFolders;
    QStringList toJudge;
    for (const QString& number : *rows)
        if (!number.isEmpty()) {
            toJudge << MailboxFolder(m_folders, number);
            mailboxFolders.insert(QFileInfo(toJudge.last()).fileName());
        }
    FoldersJudgedClean clean(m_folders.file(QStringLiteral("folders.judged")));
    if (!clean.refused().isEmpty())
        LogErrorOrStderr(kLog, 0,
                         clean.refused() +
                             QStringLiteral(": every folder is judged whole, and it is left where it is"),
                         QStringLiteral("MessageStoreCheck"));
    if (!clean.notKept().isEmpty())
        LogErrorOrStderr(kLog, 0,
                         clean.notKept() +
                             QStringLiteral(": the folders judged clean cannot be kept, so the next "
                                            "start judges every folder whole; it is left where it is"),
                         QStringLiteral("MessageStoreCheck"));
    FoldersJudgedAhead judged(content, toJudge, clean);
    SetsToldWithoutContent told(m_folders.file(QStringLiteral("orphans.told")));
    if (!told.refused().isEmpty())
        LogError(kLog, 0,
                 told.refused() + QStringLiteral(": sets without their content may be told again, and it "
                                                 "is left where it is"),
                 QStringLiteral("MessageStoreCheck"));
    if (found(content.judgeAll(m_folders.messages(), mailboxFolders, &clean)))
        return Outcome::ForeignContent;
    m_delete = GeneralSettings::read().deleteMessage;

    QList<MarkedFolder> marked;
    QSet<QString> listed;
    // One listing serves each folder in turn, so that the memory for thousands of names is asked
    // for once and not again for every mailbox.
    FolderListing folder;
    const qsizetype total = rows->size();
    for (qsizetype i = 0, judgedAt = 0; i < total; ++i) {
        if (m_progress)
            m_progress(int(RoundHalfEven(100.0 / double(total) * double(i + 1))));
        const QString& number = rows->at(i);
        if (number.isEmpty())
            continue;
        if (found(judged.finding(judgedAt++)))
            return Outcome::ForeignContent;
        const QString path = MailboxFolder(m_folders, number);
        MakeFolders(path);
        // Looked at before it is listed: a folder unchanged since its last judging holds the names
        // the check went through then.
        struct stat before {};
        const bool unchanged = ::stat(QFile::encodeName(path).constData(), &before) == 0 &&
                               S_ISDIR(before.st_mode) && clean.unchanged(before);
        // The folder is listed once; the leftovers and both kinds of set are looked up in the one
        // listing.
        folder.list(path);
        const QString name = QFileInfo(folder.folder()).fileName();
        listed.insert(name);
        removeLeftovers(folder);
        if (QList<MarkedSet> sets = markedSets(folder); !sets.isEmpty())
            marked.append({number, std::move(sets)});
        markUnmarkedMessages(folder);
        if (unchanged && !told.everyFolder())
            told.keepFolder(name);
        else
            tellSetsWithoutContent(folder, name, told);
        if (m_folderChecked)
            m_folderChecked(folder);
        EnsureGreeting(m_folders, number);
    }
    // Every folder is judged by now.
    if (QString error; !clean.keep(&error) && clean.refused().isEmpty() && clean.notKept().isEmpty())
        LogError(kLog, 0, error, QStringLiteral("MessageStoreCheck"));
    if (QString error; !told.keep(&error) && told.refused().isEmpty())
        LogError(kLog, 0, error, QStringLiteral("MessageStoreCheck"));
    m_entriesJudged = clean.entriesJudged();
    // Folders of no mailbox (the recycle bin among them) are listed for their leftovers alone.
    RemoveMailboxLeftovers(m_folders.messages(), listed);
    m_marked = MarkedSetDisposal(m_folders, m_delete, std::move(marked));
    if (m_defer)
        return Outcome::Done;
    const MarkedSetDisposal::Outcome disposed = m_marked.run();
    for (const QString& note : m_marked.notes())
        Trace(kLog, note);
    m_marked = MarkedSetDisposal();
    return disposed == MarkedSetDisposal::Outcome::RecycleBinFull ? Outcome::RecycleBinFull : Outcome::Done;
}

// No line runs yet: a work file is what a program that ended mid-way left. They go in the order a
// listing of the folder gives them.
void MessageStoreCheck::removeLeftovers(FolderListing& folder) {
    QStringList leftovers = folder.matchUnordered(QStringLiteral("*.part"));
    if (leftovers.isEmpty())
        return;
    std::sort(leftovers.begin(), leftovers.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : std::as_const(leftovers))
        if (IsMailboxLeftover(name) &&
            RemoveLeftover(QFileInfo(folder.folder() + u'/' + name).absoluteFilePath()))
            folder.removed(name);
}

// The marked sets of one folder, voice before fax, each with the files that go with it: under the
// delete policy every file of its base name, else its ".txt", ".vif" and content. A file belongs to
// one set only, also where base names differ only in case.
QList<MarkedSet> MessageStoreCheck::markedSets(const FolderListing& folder) const {
    QList<MarkedSet> sets;
    QSet<QString> taken;
    for (const bool fax : {false, true}) {
        for (const QString& marker :
             folder.match(fax ? QStringLiteral("f*.del") : QStringLiteral("v*.del"))) {
            if (taken.contains(marker.toLower()))
                continue;
            const QString base = marker.left(marker.size() - 3);
            MarkedSet set{marker, {}, fax};
            const QStringList files = m_delete ? folder.match(base + u'*')
                                               : QStringList{folder.find(base + QStringLiteral("txt")),
                                                             folder.find(base + QStringLiteral("vif")),
                                                             folder.find(base + ContentExtension(fax))};
            for (const QString& file : files)
                if (!file.isEmpty() && file.compare(marker, Qt::CaseInsensitive) != 0 &&
                    !taken.contains(file.toLower()))
                    set.files << file;
            for (const QString& file : std::as_const(set.files))
                taken.insert(file.toLower());
            taken.insert(marker.toLower());
            sets << set;
        }
    }
    return sets;
}

// A voice message is written whole before its marker: a program that ended between the two left
// a message nobody would hear. It is listed as new. A recording already joined to another message
// is heard in that message, and one the caller left unsaved was never a message: both stay unlisted.
void MessageStoreCheck::markUnmarkedMessages(FolderListing& folder) {
    // Few waves lack a marker: those are found in any order and marked in the order of their names.
    const QLatin1String markers[] = {QLatin1String("new"), QLatin1String("old"), QLatin1String("del"),
                                     kJoinedPartExtension, kUnsavedRecordingExtension};
    QStringList unmarked;
    folder.forEachMatch(QStringLiteral("v*.wav"), [&](const QString& wave) {
        if (std::none_of(std::begin(markers), std::end(markers),
                         [&](QLatin1String marker) { return folder.hasSibling(wave, marker); }))
            unmarked << wave;
    });
    std::sort(unmarked.begin(), unmarked.end());
    bool marked = false;
    for (const QString& wave : std::as_const(unmarked)) {
        const QString base = wave.left(wave.size() - 3);
        // Whatever stands at the marker's name already (a link, a FIFO) is neither written nor waited on.
        QFile marker;
        const QString markerPath = folder.folder() + u'/' + base + QStringLiteral("new");
        if (CreateNewFile(marker, markerPath) == NewName::Made) {
            marked = true;
            folder.added(base + QStringLiteral("new"));
            Trace(kLog, QStringLiteral("Message without marker listed as new: ") + markerPath);
        }
    }
    if (marked)
        SyncFolderOf(folder.folder() + QStringLiteral("/x"));
}

// A message's caller information and marker are written after its content; what stands without
// it (a program of old that wrote them first, content removed by hand) is no message, counted
// and listed nowhere. It is told once, and stays for its owner to see.
void MessageStoreCheck::tellSetsWithoutContent(const FolderListing& folder, const QString& name,
                                               SetsToldWithoutContent& told) {
    QStringList bases;
    folder.forEachSetWithoutContent([&](const QString& base) {
        if (told.told(name, base))
            bases << base;
    });
    std::sort(bases.begin(), bases.end());
    for (const QString& base : std::as_const(bases)) {
        const QString path = folder.folder() + u'/' + base;
        LogError(kLog, 0,
                 QStringLiteral("%1 has no %2: it is no message, and its files are left where they are")
                     .arg(path + u'*', ContentFile(path + QStringLiteral("txt"))),
                 QStringLiteral("MessageStoreCheck"));
    }
}

} // namespace calvora
