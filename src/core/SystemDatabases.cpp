#include "core/SystemDatabases.h"

#include "base/Paths.h"
#include "core/AutoRun.h"
#include "core/DebugLog.h"
#include "core/DeliveredSchema.h"
#include "core/ProgramContext.h"
#include "platform/tapi/sim/SimulatedExchange.h"

#include <QFile>
#include <QFileInfo>

namespace calvora {

namespace {

// A fresh installation answers on its first line with the shipped answering machine, so the first
// call already leaves a message in mailbox 100. The user changes or removes the entry in the
// auto-run window.
bool addFirstAutoRunEntry(Database& db, const QString& appFolder, QString* reason) {
    AutoRunEntry entry;
    entry.filename = ToStoredPath(appFolder + QStringLiteral("scripts/samples/answermachine.cfe"));
    entry.tapidevice = tapi::SimulatedExchange::ConfiguredLineName(1);
    entry.autoload = 1;
    entry.autoactivate = 1;
    if (AutoRunTable(db).insert(entry))
        return true;
    *reason = db.lastError();
    return false;
}

// A new database is made whole under a temporary name and only then renamed into place: a start
// that is cut short leaves no half-made database, and the next start makes it again.
bool createWhole(const QString& path, DeliveredSchema::Which which, QString* error) {
    const QString temporary = path + QStringLiteral(".new");
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(temporary + suffix);
    QString reason;
    {
        Database db;
        if (!db.open(temporary, Database::OpenMode::CreateIfMissing))
            reason = db.lastError();
        else if (!DeliveredSchema::create(db, which, &reason) ||
                 (which == DeliveredSchema::Which::Voice &&
                  !addFirstAutoRunEntry(db, FolderOfPath(path), &reason)))
            db.close();
    }
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (reason.isEmpty() && RenameToNewName(temporary, path) != NewName::Made)
        reason = QStringLiteral("it cannot be renamed into place");
    if (!reason.isEmpty()) {
        QFile::remove(temporary);
        *error =
            NamingAFullDisk(path, QStringLiteral("The database %1 cannot be created: %2").arg(path, reason));
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool openOne(const QString& path, DeliveredSchema::Which which, std::unique_ptr<Database>& target,
             QString* error) {
    if (!QFileInfo::exists(path) && !createWhole(path, which, error))
        return false;
    auto db = std::make_unique<Database>();
    if (!db->open(path, Database::OpenMode::CheckedExisting)) {
        *error = db->lastError();
        return false;
    }
    target = std::move(db);
    return true;
}

// Brings one database up to the delivered schema on a connection of its own; a statement that
// fails is skipped and traced, and the others still run.
void upgradeOne(Database& db, DeliveredSchema::Which which) {
    for (const QString& failure : DeliveredSchema::upgrade(db, which))
        Trace(QStringLiteral("main"), QStringLiteral("Schema upgrade skipped %1").arg(failure));
}

// Upgrades through the program's own connection to the file where it has one: a database opened on
// a full disk admits no other connection.
void upgradeFile(const QString& path, Database* programs, DeliveredSchema::Which which) {
    if (programs && programs->isOpen() && programs->path() == path) {
        upgradeOne(*programs, which);
        return;
    }
    Database own;
    if (own.open(path, Database::OpenMode::CheckedExisting))
        upgradeOne(own, which);
    else
        TraceError(QStringLiteral("main"), 3044, own.lastError(),
                   QStringLiteral("tq7311:UpgradeDatabaseSchema"));
}

} // namespace

QString CheckSystemDatabases(const QString& appFolder) {
    // Every database of the program, however old, has its first table (the mailboxes, the fax
    // jobs). One without it (an empty one, or another program's) would be filled with empty tables:
    // no mailbox 100, no line answering. It counts as damaged.
    for (const auto& [name, which] : {std::pair{"voice.mdb", DeliveredSchema::Which::Voice},
                                      std::pair{"fax.mdb", DeliveredSchema::Which::Fax}}) {
        const QString path = appFolder + QString::fromLatin1(name);
        if (QFileInfo::exists(path))
            if (QString problem = Database::checkFile(path, DeliveredSchema::tables(which).first().name);
                !problem.isEmpty())
                return problem;
    }
    return QString();
}

bool OpenSystemDatabases(const ProgramFolders& folders, SystemDatabases& databases, QString* error) {
    return openOne(folders.file(QStringLiteral("voice.mdb")), DeliveredSchema::Which::Voice, databases.voice,
                   error) &&
           openOne(folders.file(QStringLiteral("fax.mdb")), DeliveredSchema::Which::Fax, databases.fax,
                   error);
}

void UpgradeDatabaseSchema(const ProgramFolders& folders, SystemDatabases& databases) {
    upgradeFile(folders.file(QStringLiteral("voice.mdb")), databases.voice.get(),
                DeliveredSchema::Which::Voice);
    const QString faxPath = folders.file(QStringLiteral("fax.mdb"));
    // Only a look at the folder: opening and closing the file ourselves would drop the locks our own
    // open connection holds on it, and another program's reader could then delete its journal.
    if (QFileInfo(faxPath).isFile())
        upgradeFile(faxPath, databases.fax.get(), DeliveredSchema::Which::Fax);
}

} // namespace calvora
