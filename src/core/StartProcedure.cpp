#include "core/StartProcedure.h"

#include "base/FolderLock.h"
#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/ProgramFolderCheck.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "base/TrustedFiles.h"
#include "core/DebugLog.h"
#include "core/GeneralSettings.h"
#include "core/LibraryCheck.h"
#include "core/MessageBox.h"
#include "core/PhonebookSourceSettings.h"
#include "core/ProgramContext.h"
#include "core/SystemDatabases.h"
#include "platform/db/SqlDrivers.h"
#include "platform/loader/OpenedOnFirstUse.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace calvora {

namespace {

// The speech recognition engine counts as installed when its acoustic model is on the machine.
bool speechModelInstalled() {
    return QFileInfo(SystemDirectory() + QStringLiteral("../share/pocketsphinx/model/en-us/en-us")).isDir() ||
           QFileInfo(QStringLiteral("/usr/share/pocketsphinx/model/en-us/en-us")).isDir();
}

} // namespace

// No line runs yet, so what lies in temp/ was left by a program that ended without finishing its
// calls (partial recordings, play-back work files). Kept are a greeting that waits in the copy
// queue for its move and the mail files that wait for the mail server, with their counts of tries.
void RemoveTemporaryLeftovers(const ProgramFolders& folders, Database& voiceDb, MailboxLeftovers mailboxes) {
    QSet<QString> queued;
    const Recordset rows = voiceDb.query(QStringLiteral("SELECT Source FROM FilesToCopy"));
    for (int i = 0; i < rows.count(); ++i)
        queued.insert(QFileInfo(ToFsPath(rows.text(i, QStringLiteral("Source")))).absoluteFilePath());
    const QDir temp(folders.temp());
    const QStringList mailFiles = temp.entryList({QStringLiteral("email*.tme")}, QDir::Files);
    // A mail file's count of failed tries ("email<N>.try") stays with it.
    const auto mailKept = [&](const QFileInfo& file) {
        return mailFiles.contains(file.fileName()) || (file.suffix() == QLatin1String("try") &&
                                                       mailFiles.contains(file.completeBaseName() + ".tme"));
    };
    for (const QFileInfo& file : temp.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (!queued.contains(file.absoluteFilePath()) && !mailKept(file))
            RemoveLeftover(file.absoluteFilePath());
    if (mailboxes == MailboxLeftovers::RemovedByTheStart)
        RemoveMailboxLeftovers(folders.messages());
}

bool IsMailboxLeftover(const QString& fileName) {
    return fileName.size() >= 6 && (fileName.front() == u'~' || fileName.front() == u'.') &&
           fileName.endsWith(QLatin1String(".part"), Qt::CaseInsensitive);
}

bool RemoveLeftover(const QString& fsPath) {
    if (!QFile::remove(fsPath))
        return false;
    Trace(QStringLiteral("main"), QStringLiteral("Removed the leftover ") + fsPath);
    return true;
}

void RemoveMailboxLeftovers(const QString& messagesFsFolder, const QSet<QString>& listed) {
    const QDir messages(messagesFsFolder);
    for (const QString& box : messages.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (listed.contains(box))
            continue;
        const QDir folder(messages.filePath(box));
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (IsMailboxLeftover(file.fileName()))
                RemoveLeftover(file.absoluteFilePath());
    }
}

StartProcedure::StartProcedure(QString editionCode, int maxPorts)
    : m_editionCode(std::move(editionCode)), m_maxPorts(maxPorts) {}

StartProcedure::~StartProcedure() = default;

QString StartProcedure::alreadyRunningMessage() {
    const QString& title = G().edition.ProductTitle;
    return title + QStringLiteral(" is already started. You can only run 1 instance of ") + title +
           QStringLiteral(" at the same time.");
}

StartProcedure::Outcome StartProcedure::failed(const QString& message) {
    // A start that ends holds the folder no longer; it leaves no lock file behind.
    m_instanceLock.reset();
    m_failure = message;
    MsgBoxFinal(message, Icon::Critical);
    return Outcome::Failed;
}

StartProcedure::Outcome StartProcedure::run() {
    ProgramContext& g = G();
    g.edition = Edition::forCode(m_editionCode, m_maxPorts);
    SetMessageBoxTitle(g.edition.ProductTitle);
    SetSettingsApplicationNames(g.edition.RegAppName, g.edition.ProductTitle);

    // Before anything is opened or written: a second instance leaves the first untouched.
    const QString appFolder = ProgramFolderPath();
    if (const QString refused = RefusedProgramFolder(appFolder); !refused.isEmpty())
        return failed(refused);
    // The settings are trusted as the program folder is, and no setting is read before its file is.
    const QString settingsFolder = SettingsFolderPath();
    if (const QString refused = RefusedSettingsFolder(settingsFolder); !refused.isEmpty())
        return failed(refused);
    if (const QString refused = UntrustedSettingsFile(settingsFolder); !refused.isEmpty())
        return failed(refused);
    m_instanceLock = std::make_unique<FolderLock>(appFolder);
    switch (m_instanceLock->tryLock(&m_failure)) {
    case FolderLock::Result::Held:
        break;
    case FolderLock::Result::HeldByAnother:
        m_failure = alreadyRunningMessage();
        MsgBoxFinal(m_failure);
        return Outcome::AlreadyRunning;
    case FolderLock::Result::Failed:
        return failed(m_failure);
    }
    // Once closed to others' changes, nothing they left in it while it could be reached is trusted.
    // The mailbox folders are judged by the message store check that follows, as it lists them; a
    // folder found open to others is closed with all it holds, so all of it is judged first.
    const QSet<QString> judgedByTheStoreCheck =
        m_mailboxLeftovers == MailboxLeftovers::RemovedByTheStoreCheck && !OpenToOthers(appFolder)
            ? QSet<QString>{QStringLiteral("messages")}
            : QSet<QString>{};
    if (const QString refused = ProgramFolderContent(appFolder).judgeAll(appFolder, judgedByTheStoreCheck);
        !refused.isEmpty())
        return failed(refused);
    // Before the databases are opened and before a folder open to others is closed with what it holds.
    for (const QString& refused : {UntrustedProgramFile(appFolder), UntrustedShippedFile(appFolder)})
        if (!refused.isEmpty())
            return failed(refused);

    g.calls.speechRecAvailable = speechModelInstalled();
    g.folders = ProgramFolders(appFolder);
    ConfigureLogs(g.folders.debug(), false);
    rereadDebugLines();

    // The databases are read through Qt's SQLite driver, a library opened on first use as the others
    // are: cleared by the verdict a check kept while it holds, else checked now, in a process of its
    // own, waited for while it gets on (a busy machine only makes that longer). One that cannot be
    // used ends the start, named with its package.
    if (m_libraries)
        m_libraries->takeKeptVerdict(g.folders.file(QLatin1String(kLibrariesChecked)));
    if (const QString refused = SqliteDriver().refusal(); !refused.isEmpty()) {
        // Kept in the error log as the other libraries' are, also on a first start.
        MakeFolders(g.folders.debug());
        LogError(QStringLiteral("main"), 0, refused, QStringLiteral("Main:Libraries"));
        // A driver that no check could look at was seen to be neither missing nor unusable.
        if (m_libraries && m_libraries->refusal(first_use::SqliteDriver().library.fileName()).unchecked)
            return failed(refused);
        return failed(
            refused +
            QStringLiteral(" The program cannot open its databases without the SQLite driver of Qt."));
    }

    // A damaged database ends start-up before any file is touched.
    if (const QString problem = CheckSystemDatabases(appFolder); !problem.isEmpty())
        return failed(problem);

    // Every start returns the phone book to its own table, also for this run where the settings
    // cannot keep it.
    SaveField<&PhonebookSourceSettings::Book>(BookKind::Internal, Refused::KeptForThisRun);

    QString error;
    if (!PrepareProgramFolder(appFolder, &error)) {
        // Kept in the error log too: a shipped file the user cannot read is found again at every start.
        LogError(QStringLiteral("main"), 0, error, QStringLiteral("Main:PrepareProgramFolder"));
        return failed(error);
    }
    if (!OpenSystemDatabases(g.folders, g.databases, &error))
        return failed(error);
    // The folder is in use from here on; its lock file stays for the starts that follow.
    m_instanceLock->keepFile();
    // Databases on a disk without room still serve the lines; only what needs room fails, each
    // where it is needed (a recording, a changed row). Told from the room that is left: a database
    // that a killed run left open is read as usual even on a full disk.
    if (DiskIsFull(appFolder)) {
        const QString notice =
            DiskFullText(appFolder) +
            QStringLiteral(". The lines answer calls, but no message is recorded and no change "
                           "is stored until there is room again.");
        LogError(QStringLiteral("main"), 61, notice, QStringLiteral("tq7311:Main"));
        Notify(notice);
    }
    UpgradeDatabaseSchema(g.folders, g.databases);
    RemoveTemporaryLeftovers(g.folders, *g.databases.voice, m_mailboxLeftovers);

    const GeneralSettings settings = GeneralSettings::read();
    if (g.edition.ExternalCallerIdEnabled && !settings.callerIdFromLine())
        g.calls.externalCidSource = settings.externalSource;
    else
        g.calls.externalCidSource = -1;
    return Outcome::Ready;
}

void StartProcedure::rereadDebugLines() {
    SetTracing(GeneralSettings::read().debugLines);
}

} // namespace calvora
